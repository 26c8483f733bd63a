// Loaded scenes whose links are damaged, awoken and then destroyed as the
// player does: hierarchy loops (a transform its own child, circles of
// parents), children that name another parent, components listed by two
// game objects or twice, a second transform, a component whose game object
// does not list it, a list entry naming the wrong class. Awaking repairs
// the links before anything walks them, so every walk ends, and destroying
// the scene deletes each object once and leaves no survivor pointing at a
// deleted one.
#include <algorithm>
#include <map>

#include "Tests/Runtime/BaseClasses/DamagedLinks.h"
#include "Tests/Runtime/Misc/GameObjectUtilityTestSupport.h"

using Vexel::DestroyObjectHighLevel;
using Vexel::GameObject;
// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Misc_LoadedSceneTests
{
using namespace DamagedLinks;

namespace
{
std::map<int, int> gDeathCounts;

void CountDeath(void*, Object* object, int eventCode)
{
    if (eventCode == kEventWillDestroy)
        ++gDeathCounts[object->GetInstanceID()];
}

class LoadedSceneTest : public GameObjectUtilityTest
{
protected:
    void SetUp() override
    {
        GameObjectUtilityTest::SetUp();
        gDeathCounts.clear();
    }

    // The game objects and every object they list or own, watched for
    // their deaths.
    std::vector<Object*> Watch(const std::vector<GameObject*>& gameObjects, const std::vector<Object*>& extra = {})
    {
        std::vector<Object*> objects;
        for (GameObject* go : gameObjects)
        {
            objects.push_back(go);
            // By id: resolving the list is the awake's work.
            for (const GameObject::ComponentPair& pair : go->GetComponentContainerInternal())
                if (Object* component = Object::IDToPointerNoThreadCheck(pair.component.GetInstanceID()))
                    objects.push_back(component);
        }
        objects.insert(objects.end(), extra.begin(), extra.end());
        // Once each, in instance id order (as the loader awakes them).
        std::sort(objects.begin(), objects.end(), CompareInstanceID);
        objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
        for (Object* object : objects)
            object->AddEvent(&CountDeath, nullptr);
        return objects;
    }

    // Destroys every game object still alive, by id.
    static void DestroyAll(const std::vector<int>& gameObjectIDs)
    {
        for (int id : gameObjectIDs)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroyObjectHighLevel(object, false);
    }

    // Every listed component points back at its game object, once; every
    // component with a game object is listed by it; every transform's
    // parent lists it and every child names it; parents end.
    static void ExpectConsistent(const std::vector<int>& ids)
    {
        std::map<const Object*, int> listings;
        for (int id : ids)
        {
            Object* object = Object::IDToPointerNoThreadCheck(id);
            if (GameObject* go = dynamic_cast<GameObject*>(object))
                for (int i = 0; i < go->GetComponentCount(); ++i)
                    if (Vexel::Component* component = go->GetComponentPtrAtIndex(i))
                    {
                        EXPECT_EQ(go, component->GetGameObjectPtr()) << go->GetName();
                        EXPECT_EQ(1, ++listings[component]) << go->GetName();
                    }
        }
        for (int id : ids)
        {
            Object* object = Object::IDToPointerNoThreadCheck(id);
            Vexel::Component* component = dynamic_cast<Vexel::Component*>(object);
            if (component != nullptr && component->GetGameObjectPtr() != nullptr)
            {
                EXPECT_EQ(1, listings[component]) << component->GetClassName();
            }
            Transform* transform = dynamic_cast<Transform*>(object);
            if (transform == nullptr)
                continue;
            int depth = 0;
            for (Transform* t = transform->GetParent(); t != nullptr && depth <= 64; t = t->GetParent())
                ++depth;
            EXPECT_LE(depth, 64) << "the parents of a transform loop";
            if (Transform* father = transform->GetParent())
            {
                int slots = 0;
                for (int i = 0; i < father->GetChildrenCount(); ++i)
                    slots += father->GetChild(i) == transform ? 1 : 0;
                EXPECT_EQ(1, slots) << "a parent lists its child once";
            }
            for (int i = 0; i < transform->GetChildrenCount(); ++i)
                EXPECT_EQ(transform, transform->GetChild(i)->GetParent());
        }
    }
};

struct HierarchyCase
{
    const char* what;
    // Per node A, B, C, D: its parent (-1 none) and its children.
    int fathers[4];
    std::vector<int> children[4];
    bool damaged;
};

const HierarchyCase kHierarchyCases[] = {
    {"a transform its own child", {0, -1, -1, -1}, {{0}, {}, {}, {}}, true},
    {"two parents of each other", {1, 0, -1, -1}, {{1}, {0}, {}, {}}, true},
    {"a circle of three with a child hanging off it", {1, 2, 0, 0}, {{2, 3}, {0}, {1}, {}}, true},
    {"children in a circle, parents fine", {-1, 0, -1, -1}, {{1}, {0}, {}, {}}, true},
    {"a child listed by a stranger too", {-1, -1, 1, -1}, {{2}, {2}, {}, {}}, true},
    {"a parent that does not list its child", {-1, -1, 0, -1}, {{}, {}, {}, {}}, false},
    {"a child listed twice", {-1, 0, -1, -1}, {{1, 1}, {}, {}, {}}, true},
    {"an undamaged chain", {-1, 0, 1, 2}, {{1}, {2}, {3}, {}}, false},
};
}  // namespace

TEST_F(LoadedSceneTest, DamagedHierarchiesAreRepairedOnLoadSoEveryWalkEnds)
{
    for (const HierarchyCase& c : kHierarchyCases)
        for (bool reversed : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (reversed ? ", awoken last to first" : ""));
            std::vector<GameObject*> nodes = {&MakeNode("A"), &MakeNode("B"), &MakeNode("C"), &MakeNode("D")};
            std::vector<Transform*> transforms;
            for (GameObject* node : nodes)
                transforms.push_back(&TransformOf(*node));
            for (int n = 0; n < 4; ++n)
            {
                std::vector<const Transform*> children;
                for (int child : c.children[n])
                    children.push_back(transforms[child]);
                SetLinks(*transforms[n], children, c.fathers[n] >= 0 ? transforms[c.fathers[n]] : nullptr);
            }
            std::vector<Object*> objects = Watch(nodes);
            std::vector<int> ids;
            for (Object* object : objects)
                ids.push_back(object->GetInstanceID());
            if (reversed)
                std::reverse(objects.begin(), objects.end());

            ScopedLogCapture log;
            AwakeAsLoaded(objects);
            EXPECT_EQ(c.damaged, !log.lines.empty());
            ExpectConsistent(ids);
            // The walks up and down: world values, a change announced
            // from every transform, the depth.
            for (Transform* transform : transforms)
            {
                transform->GetPosition();
                transform->GetLocalToWorldMatrix();
                transform->SetLocalPosition(Vector3f(1, 0, 0));
                EXPECT_LE(GetTransformDepth(*transform), 3);
            }

            std::vector<int> gameObjectIDs;
            for (GameObject* node : nodes)
                gameObjectIDs.push_back(node->GetInstanceID());
            DestroyAll(gameObjectIDs);
            for (int id : ids)
            {
                EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(id));
                EXPECT_EQ(1, gDeathCounts[id]);
            }
            gDeathCounts.clear();
        }
}

TEST_F(LoadedSceneTest, ComponentsOwnedElsewhereListedTwiceOrSurplusAreDroppedFromLoadedLists)
{
    struct Case
    {
        const char* what;
        const char* error;
    };
    const Case cases[] = {
        {"two game objects list one transform", "belongs to another game object"},
        {"two game objects list one component", "belongs to another game object"},
        {"a component listed twice", "is listed twice"},
        {"a second transform", "is a second transform"},
        {"a component its game object does not list", "does not list its component"},
        {"an entry naming the wrong class", "the entry reads as null"},
    };
    for (size_t k = 0; k < sizeof(cases) / sizeof(cases[0]); ++k)
    {
        SCOPED_TRACE(cases[k].what);
        GameObject& first = MakeNode("First");
        GameObject& second = MakeNode("Second");
        Transform& firstTransform = TransformOf(first);
        Transform& secondTransform = TransformOf(second);
        RecordingComponent& recorder = AddRecorder<RecordingComponent>(first, "recorder");
        // A transform without a game object, with a child of its own;
        // First lists it as its second transform in one case.
        Transform& extra = *NewObject<Transform>();
        extra.Reset();
        GameObject& below = MakeNode("Below");
        TransformOf(below).SetParent(&extra, Transform::kNoParentOptions);
        if (k == 3)
            SetOwner(extra, &first);
        switch (k)
        {
        case 0: SetComponents(second, {{4, &firstTransform}}); break;
        case 1: SetComponents(second, {{4, &secondTransform}, {recorder.GetClassID(), &recorder}}); break;
        case 2:
            SetComponents(first, {{4, &firstTransform}, {recorder.GetClassID(), &recorder},
                                  {recorder.GetClassID(), &recorder}});
            break;
        case 3: SetComponents(first, {{4, &firstTransform}, {4, &extra}, {recorder.GetClassID(), &recorder}}); break;
        case 4: SetComponents(first, {{4, &firstTransform}}); break;
        default: SetComponents(first, {{4, &firstTransform}, {4, &recorder}}); break;
        }
        const std::vector<Object*> objects =
            Watch({&first, &second, &below}, {&recorder, &extra, &secondTransform});
        std::vector<int> ids;
        for (Object* object : objects)
            ids.push_back(object->GetInstanceID());

        ScopedLogCapture log;
        AwakeAsLoaded(objects);
        EXPECT_EQ(1, log.Count(cases[k].error)) << testing::PrintToString(log.Lines());
        ExpectConsistent(ids);

        const std::vector<int> gameObjectIDs = {first.GetInstanceID(), second.GetInstanceID()};
        const int recorderID = recorder.GetInstanceID();
        const bool recorderListed =
            first.GetComponentIndex(&recorder) != -1 || second.GetComponentIndex(&recorder) != -1;
        std::map<int, Object*> before;
        for (int id : ids)
            before[id] = Object::IDToPointerNoThreadCheck(id);
        DestroyAll(gameObjectIDs);
        // Each object died at most once; the unlisted ones live on, owned
        // by nobody, and no survivor points at a destroyed object.
        std::vector<const Object*> destroyed;
        for (int id : ids)
        {
            EXPECT_GE(1, gDeathCounts[id]);
            if (Object::IDToPointerNoThreadCheck(id) == nullptr)
                destroyed.push_back(before[id]);
        }
        auto isDestroyed = [&](const Object* object) {
            return std::find(destroyed.begin(), destroyed.end(), object) != destroyed.end();
        };
        EXPECT_EQ(recorderListed ? 1 : 0, gDeathCounts[recorderID]);
        for (int id : ids)
            if (Vexel::Component* component = dynamic_cast<Vexel::Component*>(Object::IDToPointerNoThreadCheck(id)))
            {
                EXPECT_FALSE(isDestroyed(component->GetGameObjectPtr())) << component->GetClassName();
                if (Transform* transform = dynamic_cast<Transform*>(component))
                {
                    EXPECT_FALSE(isDestroyed(transform->GetParent()));
                }
            }
        DestroyAll({below.GetInstanceID()});
        for (int id : ids)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroySingleObject(object);
        gDeathCounts.clear();
    }
}

TEST_F(LoadedSceneTest, ATransformWithoutGameObjectIsDetachedWhenItsParentIsDestroyed)
{
    GameObject& parent = MakeNode("Parent");
    GameObject& child = MakeNode("Child", &parent);
    Transform& orphan = TransformOf(child);
    // The child's game object lists no transform, so its transform ends up
    // without a game object, still under Parent.
    SetComponents(child, {});
    ScopedLogCapture log;
    AwakeAsLoaded({&child, &orphan});
    ASSERT_EQ(nullptr, orphan.GetGameObjectPtr());
    ASSERT_EQ(&TransformOf(parent), orphan.GetParent());

    DestroyObjectHighLevel(&parent, false);
    EXPECT_EQ(nullptr, orphan.GetParent());
    EXPECT_NE(nullptr, Object::IDToPointerNoThreadCheck(orphan.GetInstanceID()));
}
}  // namespace file_Runtime_Misc_LoadedSceneTests
