// Destroying objects: the component and game-object refusals, whole
// hierarchies deepest first, the batch that must hold everything the
// second pass collects, the level managers; and the game-object queries
// and descriptions.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/GameCode/DestroyDelayed.h"
#include "Tests/Runtime/Misc/GameObjectUtilityTestSupport.h"

using Vexel::AddComponent;
using Vexel::AddComponentUnchecked;
using Vexel::DestroyObjectHighLevel;
using Vexel::GameObject;
// Names or recorded events in order; most comparisons below are about sequence as much as content.
typedef std::vector<std::string> Names;

namespace
{
// Labels of watched objects in the order they died. Kept apart from SceneEventLog, which holds
// what the recording components were told.
std::vector<std::string> gDeaths;

// The label travels as the user data. Other events can arrive through the same callback, so the
// code is checked before anything is recorded.
void RecordDeath(void* userData, Object*, int eventCode)
{
    if (eventCode == kEventWillDestroy)
        gDeaths.push_back(static_cast<const char*>(userData));
}

// Just the pointer is handed over, so the label must outlive the object; the tests pass string
// literals. The cast drops const for the callback's signature, and RecordDeath puts it back.
void WatchDeath(Object& object, const char* label)
{
    object.AddEvent(&RecordDeath, const_cast<char*>(label));
}

// The game object that a recording component destroys from its Deactivate.
int gDestroyOnDeactivate = 0;
void DestroyTargetOnDeactivate(RecordingComponent&)
{
    // The target is looked up by id at the moment of the call, so no pointer to an object that may
    // have died is kept between setup and callback.
    DestroyObjectHighLevel(Object::IDToPointerNoThreadCheck(gDestroyOnDeactivate), false);
}
// What a recorder's callback does when it needs the fixture.
std::function<void()> gSceneAction;
// Id of the game object made by the scene action, kept for the clean-up; 0 while there is none.
int gAgainID = 0;
// What a recorder's callback moves, and where to.
GameObject* gMoved = nullptr;
GameObject* gOutside = nullptr;
// Once only: the destruction deactivates the component again.
void DestroySelfOnDeactivate(RecordingComponent& self)
{
    self.onDeactivate = nullptr;
    DestroyObjectHighLevel(&self, false);
}
} // namespace

// Starts each destruction test with no recorded deaths and no target, since those globals outlive
// a test.
class DestroyObjectTest : public GameObjectUtilityTest
{
protected:
    void SetUp() override
    {
        GameObjectUtilityTest::SetUp();
        gDeaths.clear();
        gDestroyOnDeactivate = 0;
    }
    void TearDown() override
    {
        // The switch is global. Left on, it would make later destructions refuse, so it is reset
        // even for tests that did not touch it, and before the base fixture tears down.
        SetDisableImmediateDestruction(false);
        GameObjectUtilityTest::TearDown();
    }
};

TEST_F(DestroyObjectTest, TransformAndRectTransformComponentsCannotBeDestroyed)
{
    GameObject& plain = MakeNode("Plain");
    Vexel::Component* transform = plain.QueryComponentTransform();
    ScopedLogCapture log;
    // The second argument skips the dependency check. It is false here and true for the
    // RectTransform below, and both are refused: the flag does not lift the rule for transforms.
    DestroyObjectHighLevel(transform, false);
    EXPECT_EQ(1, log.Count("Can't destroy Transform component of 'Plain'. If you want to destroy the game object, "
                           "please call 'Destroy' on the game object instead. Destroying the transform component is "
                           "not allowed."));
    EXPECT_EQ(transform, plain.QueryComponentTransform());

    GameObject& panel = MakeEmpty("Panel");
    Vexel::Component* rect = AddComponent(panel, RectTransform::kClassID, nullptr, nullptr);
    DestroyObjectHighLevel(rect, true);
    EXPECT_EQ(1, log.Count("Can't destroy RectTransform component of 'Panel'. If you want to destroy the game "
                           "object, please call 'Destroy' on the game object instead. Destroying the RectTransform "
                           "component is not allowed."));
    // The same component is still in place, not a replacement made after the refusal.
    EXPECT_EQ(rect, panel.QueryComponentTransform());
}

TEST_F(DestroyObjectTest, ARequiredComponentStaysUntilASecondOfItsKindIsThere)
{
    GameObject& eye = MakeEmpty("Eye");
    AddComponent(eye, FlareLayer::kClassID, nullptr, nullptr);
    Vexel::Component* camera = eye.QueryComponentExactTypeImplementation(Camera::kClassID);
    // A marker that a refusal has to overwrite.
    std::string error = "untouched";
    EXPECT_FALSE(Vexel::CanReplaceComponent(*camera, 0, &error));
    EXPECT_EQ("Can't remove Camera because FlareLayer depends on it", error);

    ScopedLogCapture log;
    // The destruction asks the same question as CanReplaceComponent, and logs the text that the
    // direct call returned.
    DestroyObjectHighLevel(camera, false);
    EXPECT_EQ(1, log.Count("Can't remove Camera because FlareLayer depends on it"));
    EXPECT_EQ((Names{"Transform", "Camera", "FlareLayer"}), ComponentNames(eye));

    // Each dependent component is named, one name per component.
    AddComponentUnchecked(eye, FlareLayer::kClassID, nullptr, nullptr);
    EXPECT_FALSE(Vexel::CanReplaceComponent(*camera, 0, &error));
    EXPECT_EQ("Can't remove Camera because FlareLayer, FlareLayer depends on it", error);

    // The checked path would refuse a second Camera. With two present, either one can go and the
    // layers still have what they need.
    AddComponentUnchecked(eye, Camera::kClassID, nullptr, nullptr);
    EXPECT_TRUE(Vexel::CanReplaceComponent(*camera, 0, &error));
    // Success empties the text left by the earlier refusal.
    EXPECT_EQ("", error);
    // The id is read first because the pointer is no longer usable after the destruction.
    const int cameraID = camera->GetInstanceID();
    DestroyObjectHighLevel(camera, false);
    EXPECT_FALSE(IsAlive(cameraID));
    // The old Camera in slot 1 is the one that went; the new one keeps its place at the end.
    EXPECT_EQ((Names{"Transform", "FlareLayer", "FlareLayer", "Camera"}), ComponentNames(eye));
}

TEST_F(DestroyObjectTest, TheDependencyCheckCanBeSkipped)
{
    GameObject& eye = MakeEmpty("Eye");
    AddComponent(eye, FlareLayer::kClassID, nullptr, nullptr);
    Vexel::Component* camera = eye.QueryComponentExactTypeImplementation(Camera::kClassID);
    const int cameraID = camera->GetInstanceID();
    ScopedLogCapture log;
    // With the check skipped the FlareLayer is left without its Camera, and nothing is logged
    // about it.
    DestroyObjectHighLevel(camera, true);
    EXPECT_FALSE(IsAlive(cameraID));
    EXPECT_EQ((Names{"Transform", "FlareLayer"}), ComponentNames(eye));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(DestroyObjectTest, AComponentIsDeactivatedToldAndRemovedBeforeItDies)
{
    GameObject& go = MakeNode("Host");
    RecordingComponent& recorder = AddRecorder<RecordingComponent>(go, "rec");
    const int id = recorder.GetInstanceID();
    // Drops what adding the recorder wrote, so the comparison covers the destruction alone.
    SceneEventLog().clear();
    DestroyObjectHighLevel(&recorder, false);
    // The component is deactivated while still complete, and told of its end afterwards. The
    // number is the kind of deactivation: 2 for a single component, 3 where a whole game object is
    // destroyed.
    EXPECT_EQ((Names{"rec:deactivate2", "rec:willDestroy"}), SceneEventLog());
    EXPECT_FALSE(IsAlive(id));
    EXPECT_EQ((Names{"Transform"}), ComponentNames(go));
}

TEST_F(DestroyObjectTest, AComponentThatDestroysItselfWhileDeactivatedEndsTheOperationQuietly)
{
    GameObject& go = MakeNode("Host");
    RecordingComponent& recorder = AddRecorder<RecordingComponent>(go, "rec");
    // The nested call destroys the recorder while the outer call is still deactivating it. After
    // the callback returns, the outer call must find that its object is gone before touching it
    // again.
    recorder.onDeactivate = &DestroySelfOnDeactivate;
    const int id = recorder.GetInstanceID();
    ScopedLogCapture log;
    DestroyObjectHighLevel(&recorder, false);
    EXPECT_FALSE(IsAlive(id));
    EXPECT_EQ((Names{"Transform"}), ComponentNames(go));
    // Finding the component already removed must not be reported as a failed removal.
    EXPECT_EQ(0, log.Count("Component Removing internal failure"));
}

TEST_F(DestroyObjectTest, AComponentWithoutGameObjectIsDestroyedOnItsOwn)
{
    RecordingComponent& loose = *NewObject<RecordingComponent>();
    loose.tag = "loose";
    const int id = loose.GetInstanceID();
    DestroyObjectHighLevel(&loose, false);
    // There is no game object to leave, so no deactivation is recorded, just the notice of the
    // end.
    EXPECT_EQ((Names{"loose:willDestroy"}), SceneEventLog());
    EXPECT_FALSE(IsAlive(id));
    // Null is accepted and does nothing.
    DestroyObjectHighLevel(nullptr, false);
}

TEST_F(DestroyObjectTest, ImmediateDestructionCanBeSwitchedOff)
{
    GameObject& go = MakeNode("Busy");
    RecordingComponent& recorder = AddRecorder<RecordingComponent>(go, "rec");
    // Both calls below are refused before any step is taken, each with a text for its own kind of
    // object.
    SetDisableImmediateDestruction(true);
    ScopedLogCapture log;
    DestroyObjectHighLevel(&recorder, false);
    DestroyObjectHighLevel(&go, false);
    EXPECT_EQ(1, log.Count("Destroying components immediately is not permitted during physics trigger/contact, "
                           "animation event callbacks or OnValidate. You must use Destroy instead."));
    EXPECT_EQ(1, log.Count("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                           "animation event callbacks or OnValidate. You must use Destroy instead."));
    EXPECT_TRUE(IsAlive(go.GetInstanceID()));
    EXPECT_EQ((Names{"Transform", "RecordingComponent"}), ComponentNames(go));
}

TEST_F(DestroyObjectTest, AGameObjectAlreadyBeingDestroyedIsNotDestroyedAgain)
{
    GameObject& go = MakeNode("Doomed");
    RecordingComponent& recorder = AddRecorder<RecordingComponent>(go, "rec");
    // Marks the game object as being destroyed without freeing it, the state in which OnDisable or
    // OnDestroy code would find it.
    go.WillDestroyGameObject();
    ScopedLogCapture log;
    DestroyObjectHighLevel(&recorder, false);
    DestroyObjectHighLevel(&go, false);
    // Counted twice: once for the component, whose game object carries the mark, and once for the
    // game object itself.
    EXPECT_EQ(2, log.Count("Destroying object multiple times. Don't use DestroyImmediate on the same object in "
                           "OnDisable or OnDestroy."));
    EXPECT_TRUE(IsAlive(go.GetInstanceID()));
    EXPECT_TRUE(IsAlive(recorder.GetInstanceID()));
}

TEST_F(DestroyObjectTest, NothingIsDestroyedWhileItsGameObjectIsBeingActivated)
{
    GameObject& parent = MakeNode("Parent");
    GameObject& child = MakeNode("Child", &parent);
    RecordingComponent& recorder = AddRecorder<RecordingComponent>(child, "rec");
    AddRecorder<RecordingComponent>(child, "other");

    // While the child deactivates, the recorder tries to destroy its own
    // game object, then itself.
    recorder.onDeactivate = &DestroyTargetOnDeactivate;
    // The callback is aimed at the game object that is deactivating, so the request arrives while
    // its own flag is set.
    gDestroyOnDeactivate = child.GetInstanceID();
    ScopedLogCapture log;
    child.Deactivate(Vexel::kNormalDeactivate);
    EXPECT_EQ(1, log.Count("Cannot destroy GameObject while it is being activated or deactivated."));

    recorder.onDeactivate = &DestroySelfOnDeactivate;
    // The callback runs on deactivation, so the child has to be active again before the second
    // attempt.
    child.Activate();
    SceneEventLog().clear();
    child.Deactivate(Vexel::kNormalDeactivate);
    EXPECT_EQ(1, log.Count("Cannot destroy Component while GameObject is being activated or deactivated."));

    // A game object whose parent is being activated is refused too.
    child.Activate();
    // Replaces the callback that cleared itself when it ran.
    recorder.onDeactivate = &DestroyTargetOnDeactivate;
    GameObject& sibling = MakeNode("Sibling", &parent);
    gDestroyOnDeactivate = sibling.GetInstanceID();
    // The parent's walk reaches the child (and the recorder) before the
    // sibling, with the parent's flag set.
    parent.Deactivate(Vexel::kNormalDeactivate);
    // The capture spans the whole test, so this is the refusal from the child's own attempt plus
    // one new refusal for the sibling. The sibling is not being deactivated yet; its parent's flag
    // is what stops the request.
    EXPECT_EQ(2, log.Count("Cannot destroy GameObject while it is being activated or deactivated."));
    EXPECT_TRUE(IsAlive(child.GetInstanceID()));
    EXPECT_TRUE(IsAlive(sibling.GetInstanceID()));
    EXPECT_TRUE(IsAlive(recorder.GetInstanceID()));
}

TEST_F(DestroyObjectTest, AHierarchyDiesDeepestFirstComponentsBeforeTheirGameObject)
{
    GameObject& root = MakeNode("Root");
    GameObject& a = MakeNode("A", &root);
    GameObject& leaf = MakeNode("Leaf", &a);
    GameObject& b = MakeNode("B", &root);
    AddRecorder<RecordingComponent>(root, "root");
    AddRecorder<RecordingComponent>(leaf, "leaf");
    GameObject& outside = MakeNode("Outside");
    // Pairs each game object with labels for itself and its Transform, so the order between the
    // two can be seen.
    const struct
    {
        GameObject* go;
        const char* name;
        const char* transform;
    } watched[] = {{&root, "Root", "Root.T"}, {&a, "A", "A.T"}, {&leaf, "Leaf", "Leaf.T"}, {&b, "B", "B.T"}};
    for (const auto& w : watched)
    {
        WatchDeath(*w.go, w.name);
        WatchDeath(TransformOf(*w.go), w.transform);
    }
    // Slot 0 holds the Transform, so the recorder is in slot 1.
    WatchDeath(root.GetComponentAtIndex(1), "Root.rec");
    WatchDeath(leaf.GetComponentAtIndex(1), "Leaf.rec");
    SceneEventLog().clear();

    DestroyObjectHighLevel(&root, false);
    // Leaf goes before its parent A, then B, then Root. Within one game object the components die
    // in slot order and the object itself last, so a dying component still has its game object.
    EXPECT_EQ((Names{"Leaf.T", "Leaf.rec", "Leaf", "A.T", "A", "B.T", "B", "Root.T", "Root.rec", "Root"}), gDeaths);
    // Every component was told first, after the walk deactivated it.
    EXPECT_EQ((Names{"leaf:deactivate3", "root:deactivate3", "root:willDestroy", "leaf:willDestroy"}),
              SceneEventLog());
    EXPECT_TRUE(IsAlive(outside.GetInstanceID()));
}

TEST_F(DestroyObjectTest, AChildHierarchyIsDetachedFromItsSurvivingParent)
{
    GameObject& root = MakeNode("Root");
    GameObject& child = MakeNode("Child", &root);
    MakeNode("Grandchild", &child);
    const int childID = child.GetInstanceID();
    DestroyObjectHighLevel(&child, false);
    EXPECT_FALSE(IsAlive(childID));
    // The parent survives, so its list must not keep an entry for the destroyed child.
    EXPECT_EQ(0, TransformOf(root).GetChildrenCount());
}

TEST_F(DestroyObjectTest, TheBatchHoldsWhatTheSecondPassAddsBelowAGameObjectBeingActivated)
{
    // Root > Kept > Below. While Kept deactivates (Below is done by then),
    // its recorder destroys Root: the first pass stops at Kept, the second
    // still collects Below.
    GameObject& root = MakeNode("Root");
    GameObject& kept = MakeNode("Kept", &root);
    GameObject& below = MakeNode("Below", &kept);
    MakeNode("BelowChild", &below);
    RecordingComponent& recorder = AddRecorder<RecordingComponent>(kept, "kept");
    recorder.onDeactivate = &DestroyTargetOnDeactivate;
    // The request for Root comes from inside the deactivation of Kept, so Root is free to go while
    // Kept, in the middle of the walk, is not.
    gDestroyOnDeactivate = root.GetInstanceID();
    // Ids are taken beforehand because the references to Root and Below are dead after the call.
    const int rootID = root.GetInstanceID();
    const int belowID = below.GetInstanceID();

    ScopedLogCapture log;
    kept.Deactivate(Vexel::kNormalDeactivate);
    EXPECT_FALSE(IsAlive(rootID));
    EXPECT_FALSE(IsAlive(belowID));
    EXPECT_TRUE(IsAlive(kept.GetInstanceID()));
    // Kept loses its parent and stands as a root of its own.
    EXPECT_EQ(nullptr, TransformOf(kept).GetParent());
    // The survivor does not keep its destroyed child.
    EXPECT_EQ(0, TransformOf(kept).GetChildrenCount());
    // A lower bound: at least one refusal has to be logged for Kept, and the test does not fix how
    // many.
    EXPECT_LE(1, log.Count("Cannot destroy GameObject while it is being activated or deactivated."));
}

TEST_F(DestroyObjectTest, ASurvivorLeavingItsParentDuringTheDestructionMakesTheWalkSkipNoSibling)
{
    // Root > Kept, Next, Last. While Kept deactivates, its recorder
    // destroys Root: Kept survives and leaves Root's list in the second
    // pass, and its siblings still go with Root.
    GameObject& root = MakeNode("Root");
    GameObject& kept = MakeNode("Kept", &root);
    GameObject& next = MakeNode("Next", &root);
    GameObject& last = MakeNode("Last", &root);
    RecordingComponent& recorder = AddRecorder<RecordingComponent>(kept, "kept");
    recorder.onDeactivate = &DestroyTargetOnDeactivate;
    gDestroyOnDeactivate = root.GetInstanceID();
    // The Transforms are listed beside their game objects, so a Next or Last that was only half
    // destroyed would be noticed.
    const int ids[] = {root.GetInstanceID(), next.GetInstanceID(), TransformOf(next).GetInstanceID(),
                       last.GetInstanceID(), TransformOf(last).GetInstanceID()};

    ScopedLogCapture log;
    kept.Deactivate(Vexel::kNormalDeactivate);
    // Next directly follows Kept, so it is the one that would be passed over if Kept's leaving
    // shifted the list under the walk.
    for (int id : ids)
        EXPECT_FALSE(IsAlive(id)) << id;
    EXPECT_TRUE(IsAlive(kept.GetInstanceID()));
    EXPECT_EQ(nullptr, TransformOf(kept).GetParent());
}

TEST_F(DestroyObjectTest, AReceiverReorderingOrMovingSiblingsMakesTheFirstPassSkipNoChild)
{
    // Root > A, B, C; while A is told of its destruction it changes the
    // children of Root. Every child still under Root must be told once, and
    // one moved out must be left alone.
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture; they reach their objects
        // through gMoved and gOutside.
        void (*onWillDestroy)(RecordingComponent&);
        // Index of the child that gMoved will point to.
        int moved;
        // Expected notices in sorted order, matching the sort applied to the recorded ones.
        Names told;
        bool movedSurvives;
    };
    // In the first case the list turns from A, B, C into C, A, B while A is told. A walk by plain
    // index would go on at index 1, meet A again and then B, and miss C. In the second the list
    // shrinks to A, C, and index 1 would still be right while the old count would not. In the
    // third B is told by its own destruction, and must not be told again.
    const Case cases[] = {
        {"the last child made the first", [](RecordingComponent&) { TransformOf(*gMoved).SetAsFirstSibling(); }, 2,
         {"A:willDestroy", "B:willDestroy", "C:willDestroy"}, false},
        {"the next child moved under another root",
         [](RecordingComponent&) { TransformOf(*gMoved).SetParent(&TransformOf(*gOutside), 0); }, 1,
         {"A:willDestroy", "C:willDestroy"}, true},
        {"the next child destroyed", [](RecordingComponent&) { DestroyObjectHighLevel(gMoved, false); }, 1,
         {"A:willDestroy", "B:willDestroy", "C:willDestroy"}, false},
    };
    const char* const names[] = {"A", "B", "C"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject& root = MakeNode("Root");
        int ids[3];
        RecordingComponent* first = nullptr;
        for (int i = 0; i < 3; ++i)
        {
            GameObject& child = MakeNode(names[i], &root);
            RecordingComponent& recorder = AddRecorder<RecordingComponent>(child, names[i]);
            // Keeps the recorder of A, the child that is told first and so changes the list for
            // those after it.
            first = first != nullptr ? first : &recorder;
            ids[i] = child.GetInstanceID();
            if (i == c.moved)
                gMoved = &child;
        }
        gOutside = &MakeNode("Outside");
        // Set once the children exist, because the callback works on gMoved and gOutside.
        first->onWillDestroy = c.onWillDestroy;

        SceneEventLog().clear();
        DestroyObjectHighLevel(&root, false);
        Names told;
        for (const std::string& event : SceneEventLog())
            if (event.find("willDestroy") != std::string::npos)
                told.push_back(event);
        // The order is not compared: after a reordering the walk may reach the remaining children
        // in another sequence. Repeated or absent notices still show.
        std::sort(told.begin(), told.end());
        EXPECT_EQ(c.told, told);
        // The one survivor is the child moved out in the second case; the rest must be gone.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.movedSurvives && i == c.moved, IsAlive(ids[i])) << names[i];
        // Takes the moved child along in the second case, so the next case starts without
        // leftovers.
        DestroyObjectHighLevel(gOutside, false);
    }
}

// A root with more children than the destruction's walks read ahead of:
// while the first child is told, its receiver destroys children within
// those distances, and later each of them once as well. Every child left
// is told once and goes with the root; a game object with more components
// than fit its copy on the stack tells every one.
TEST_F(DestroyObjectTest, ReceiversDestroyingChildrenAheadOfAWideWalkMakeItSkipOrRevisitNone)
{
    constexpr int kChildren = 40;
    GameObject& root = MakeNode("Root");
    std::vector<int> ids;
    std::vector<std::string> names;
    std::vector<GameObject*> children;
    RecordingComponent* first = nullptr;
    for (int i = 0; i < kChildren; ++i)
        names.push_back("C" + std::to_string(i));
    for (int i = 0; i < kChildren; ++i)
    {
        GameObject& child = MakeNode(names[static_cast<size_t>(i)].c_str(), &root);
        RecordingComponent& recorder = AddRecorder<RecordingComponent>(child, names[static_cast<size_t>(i)]);
        first = first != nullptr ? first : &recorder;
        ids.push_back(child.GetInstanceID());
        children.push_back(&child);
    }
    // The widest game object: ten recorders, past the eight a copy of its
    // list holds on the stack.
    GameObject& wide = *children[20];
    // Nine recorders join the one every child already has.
    for (int k = 0; k < 9; ++k)
        AddRecorder<RecordingComponent>(wide, "W" + std::to_string(k));
    // Static because the callback below is a lambda without captures, which can still name a
    // static local. Its contents last beyond one run, hence the clear.
    static std::vector<int> gVictims;
    gVictims.clear();
    // Picks 2, 5, 8 and so on up to 38. Child 20 falls into that series and is left out, so its
    // many components are told by the walk and not by a destruction of their own.
    for (int i = 2; i < kChildren; i += 3)
        if (i != 20)
            gVictims.push_back(ids[static_cast<size_t>(i)]);
    // Runs while C0 is told. Each victim is looked up by id, and one that no longer exists is
    // passed over.
    first->onWillDestroy = [](RecordingComponent&) {
        for (int id : gVictims)
            if (Object* victim = Object::IDToPointerNoThreadCheck(id))
                DestroyObjectHighLevel(victim, false);
    };

    SceneEventLog().clear();
    DestroyObjectHighLevel(&root, false);
    std::map<std::string, int> told;
    // Counts notices by the tag before the colon: "C5:willDestroy" adds one to C5. A count tells a
    // missing notice (0) from a repeated one (2).
    for (const std::string& event : SceneEventLog())
        if (event.find("willDestroy") != std::string::npos)
            ++told[event.substr(0, event.find(':'))];
    for (int i = 0; i < kChildren; ++i)
    {
        const std::string& name = names[static_cast<size_t>(i)];
        SCOPED_TRACE(name);
        // A victim is told by its own destruction, once.
        EXPECT_EQ(1, told[name]);
        EXPECT_FALSE(IsAlive(ids[static_cast<size_t>(i)]));
    }
    // The recorders on the wide child have tags of their own, so one dropped from the copied list
    // would show by name.
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(1, told["W" + std::to_string(k)]) << k;
}

TEST_F(DestroyObjectTest, ABatchGrowsPastTheCountItWasMadeFor)
{
    // Room is asked for one object and five are added, so the later additions have to enlarge the
    // batch.
    Vexel::BatchDelete batch = Vexel::CreateBatchDelete(1);
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i)
    {
        RecordingComponent& object = *NewObject<RecordingComponent>();
        ids.push_back(object.GetInstanceID());
        // Alternating labels make the order visible: indices 0 to 4 give even, odd, even, odd,
        // even.
        WatchDeath(object, i % 2 ? "odd" : "even");
        Vexel::AddToBatchDeleteAndMakeUnpersistent(object, batch);
    }
    Vexel::CommitBatchDelete(batch);
    for (int id : ids)
        EXPECT_FALSE(IsAlive(id));
    // Growing must lose none of the entries nor change their order.
    EXPECT_EQ((Names{"even", "odd", "even", "odd", "even"}), gDeaths);
}

TEST_F(DestroyObjectTest, PersistentObjectsAreMadeUnpersistentBeforeTheyDie)
{
    GameObject& go = MakeNode("Stored");
    go.SetIsPersistent(true);
    const int id = go.GetInstanceID();
    DestroyObjectHighLevel(&go, false);
    EXPECT_FALSE(IsAlive(id));
    const std::pair<int, int> call(id, 1);
    // Exactly one such call is recorded for the game object, so it was neither left out nor
    // repeated.
    EXPECT_EQ(1, std::count(persistentManager.unpersistCalls.begin(), persistentManager.unpersistCalls.end(), call));
}

TEST_F(DestroyObjectTest, AssetBundlesAreRefusedOtherObjectsDestroyedOnTheirOwn)
{
    AssetBundle& bundle = *NewObject<AssetBundle>();
    ScopedLogCapture log;
    DestroyObjectHighLevel(&bundle, false);
    EXPECT_EQ(1, log.Count("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
                           "destroy an asset bundle."));
    EXPECT_TRUE(IsAlive(bundle.GetInstanceID()));

    // Neither a component nor a game object nor an asset bundle, so no refusal applies and it is
    // destroyed alone.
    TagManager& other = *NewObject<TagManager>();
    const int otherID = other.GetInstanceID();
    DestroyObjectHighLevel(&other, false);
    EXPECT_FALSE(IsAlive(otherID));
}

TEST_F(DestroyObjectTest, DelayedDestructionTakesTheHighLevelPath)
{
    GameObject& eye = MakeEmpty("Eye");
    AddComponent(eye, FlareLayer::kClassID, nullptr, nullptr);
    Vexel::Component* camera = eye.QueryComponentExactTypeImplementation(Camera::kClassID);
    ScopedLogCapture log;
    // The callback meets the same dependency refusal as a direct call, so a delay is no way around
    // the check.
    DelayedDestroyCallback(camera, nullptr);
    EXPECT_EQ(1, log.Count("Can't remove Camera because FlareLayer depends on it"));
    EXPECT_TRUE(IsAlive(camera->GetInstanceID()));

    GameObject& root = MakeNode("Root");
    const int childID = MakeNode("Child", &root).GetInstanceID();
    // The child goes too: the callback destroys the hierarchy and not just the object it was
    // given.
    DelayedDestroyCallback(&root, nullptr);
    EXPECT_FALSE(IsAlive(childID));
}

TEST_F(DestroyObjectTest, LevelManagersAreDestroyedAndLeaveTheirSlotsEmpty)
{
    LevelManagerTest& level = *NewObject<LevelManagerTest>();
    // Sits in a manager slot but is not a level manager, so it serves as the counterexample that
    // must survive.
    TagManager& tags = *NewObject<TagManager>();
    const int levelID = level.GetInstanceID();
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, &level);
    SetManagerPtrInContext(ManagerContext::kTagManager, &tags);
    DestroyLevelManagers();
    EXPECT_FALSE(IsAlive(levelID));
    // The slot has to be emptied along with the object, or later lookups would return a dead
    // pointer.
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kLightmapSettings));
    EXPECT_EQ(&tags, GetManagerPtrFromContext(ManagerContext::kTagManager));
}

// --- queries and descriptions ---

TEST_F(GameObjectUtilityTest, TaggedGameObjectsAreFoundInListOrderAndTheMainCameraMustBeEnabled)
{
    // Builds the game object inactive, gives it its tag and camera, and activates it last, so it
    // becomes active with its tag already in place.
    auto tagged = [&](const char* name, int tag, bool withCamera) -> GameObject& {
        GameObject& go = MakeNode(name, nullptr, false);
        go.m_Tag = static_cast<uint16_t>(tag);
        if (withCamera)
            AddComponent(go, Camera::kClassID, nullptr, nullptr);
        go.Activate();
        return go;
    };
    GameObject& disabledCamera = tagged("Disabled", 5, true);
    GameObject& noCamera = tagged("NoCamera", 5, false);
    GameObject& other = tagged("Other", 7, false);
    GameObject& main = tagged("Main", 5, true);
    tagged("Untagged", 0, true);
    GameObject& inactive = tagged("Inactive", 5, true);
    // It has the right tag and a camera, so its inactive state alone has to keep it out of the
    // results.
    inactive.Deactivate(Vexel::kNormalDeactivate);

    std::vector<GameObject*> found;
    Vexel::FindGameObjectsWithTag(5, found);
    // The results follow the order in which the game objects were activated, whether or not they
    // have a camera.
    EXPECT_EQ((std::vector<GameObject*>{&disabledCamera, &noCamera, &main}), found);
    found.clear();
    Vexel::FindGameObjectsWithTag(0, found);
    // Tag 0 finds nothing although an active game object carries it.
    EXPECT_TRUE(found.empty());
    Vexel::FindGameObjectsWithTag(7, found);
    EXPECT_EQ((std::vector<GameObject*>{&other}), found);

    Behaviour* first = static_cast<Behaviour*>(disabledCamera.QueryComponentExactTypeImplementation(Camera::kClassID));
    // The first camera is still enabled here, so it wins over the later one.
    EXPECT_EQ(first, Vexel::FindMainCamera());
    first->SetEnabled(false);
    // The search goes past the disabled camera and past the tagged game object that has none.
    EXPECT_EQ(main.QueryComponentExactTypeImplementation(Camera::kClassID), Vexel::FindMainCamera());
    main.Deactivate(Vexel::kNormalDeactivate);
    // What is left is a disabled camera and two on inactive game objects, and neither kind counts.
    EXPECT_EQ(nullptr, Vexel::FindMainCamera());
}

TEST_F(GameObjectUtilityTest, ComponentsInChildrenFollowTheHierarchyAndTheActiveState)
{
    GameObject& root = MakeNode("Root");
    GameObject& off = MakeNode("Off", &root);
    GameObject& underOff = MakeNode("UnderOff", &off);
    GameObject& on = MakeNode("On", &root);
    Vexel::Component* rootSource = AddComponent(root, AudioSource::kClassID, nullptr, nullptr);
    Vexel::Component* offListener = AddComponent(off, AudioListener::kClassID, nullptr, nullptr);
    Vexel::Component* underOffSource = AddComponent(underOff, AudioSource::kClassID, nullptr, nullptr);
    Vexel::Component* onSource = AddComponent(on, AudioSource::kClassID, nullptr, nullptr);
    off.Deactivate(Vexel::kNormalDeactivate);

    typedef std::vector<Vexel::Component*> Components;
    Components found;
    // AudioBehaviour is a base class, so sources and listeners both match. Without inactive
    // objects the whole branch under Off is left out, UnderOff included.
    Vexel::GetComponentsInChildren(root, false, AudioBehaviour::kClassID, found);
    EXPECT_EQ((Components{rootSource, onSource}), found);
    found.clear();
    Vexel::GetComponentsInChildren(root, true, AudioBehaviour::kClassID, found);
    // The order is depth first: everything below Off comes before On.
    EXPECT_EQ((Components{rootSource, offListener, underOffSource, onSource}), found);
    found.clear();
    Vexel::GetComponentsInChildrenImpl(root, AudioSource::kClassID, found);
    // This form matches the exact class, so the listener is missing, and it takes inactive game
    // objects without being asked.
    EXPECT_EQ((Components{rootSource, underOffSource, onSource}), found);

    EXPECT_EQ(offListener, Vexel::FindAncestorComponentExactTypeImpl(underOff, AudioListener::kClassID));
    // The search starts at the game object itself, so its own source is found before the one on
    // Root.
    EXPECT_EQ(underOffSource, Vexel::FindAncestorComponentExactTypeImpl(underOff, AudioSource::kClassID));
    EXPECT_EQ(nullptr, Vexel::FindAncestorComponentExactTypeImpl(underOff, Camera::kClassID));
    // Without a Transform there is no parent to climb to, and the result is null instead of a
    // failure.
    EXPECT_EQ(nullptr, Vexel::FindAncestorComponentExactTypeImpl(MakeEmpty("NoTransform"), AudioSource::kClassID));
}

TEST_F(GameObjectUtilityTest, MessagesToEveryoneReachOnlyActiveGameObjectsStillAlive)
{
    GameObject& first = MakeNode("First");
    GameObject& second = MakeNode("Second");
    GameObject& off = MakeNode("Off", nullptr, false);
    AddRecorder<RecordingComponent>(first, "first");
    AddRecorder<RecordingComponent>(second, "second");
    AddRecorder<RecordingComponent>(off, "off");
    SceneEventLog().clear();
    MessageData data;
    Vexel::SendMessageToEveryone(kLayerChanged, data);
    // In ascending instance id order: the later game object has the lower id.
    EXPECT_EQ((Names{"second:OnLayersChanged(0)", "first:OnLayersChanged(0)"}), SceneEventLog());
}

namespace
{
// Sends the layer change to every game object and returns the receivers'
// records of it, in the order they came.
Names LayerChangesSentToEveryone()
{
    SceneEventLog().clear();
    MessageData data;
    // Starts the payload at integer 0. The expected records count up from there, so with three
    // receivers they read 0, 1, 2, and a receiver that is left out leaves no gap.
    data.SetInt(0);
    Vexel::SendMessageToEveryone(kLayerChanged, data);
    Names messages;
    for (const std::string& event : SceneEventLog())
        if (event.find("OnLayersChanged") != std::string::npos)
            messages.push_back(event);
    return messages;
}
}  // namespace

// A send to everyone is skipped when no object of a class that takes the
// message is alive: it must still reach every receiver after others of
// the same classes came and went, a receiver of a derived class alone,
// and reach nothing but the live ones.
TEST_F(GameObjectUtilityTest, MessagesToEveryoneFindReceiversAfterOthersCameAndWent)
{
    struct Case
    {
        const char* name;
        // A std::function, since the steps capture the fixture to build their scene.
        std::function<void()> build;
        Names expected;
    };
    const Case cases[] = {
        {"nobody listens", [this] { MakeNode("Plain"); }, {}},
        {"the only receiver destroyed",
         [this] {
             GameObject& gone = MakeNode("Gone");
             AddRecorder<RecordingComponent>(gone, "gone");
             DestroyObjectHighLevel(&gone, false);
         },
         {}},
        {"a receiver destroyed, another made after it",
         [this] {
             GameObject& gone = MakeNode("Gone");
             AddRecorder<RecordingComponent>(gone, "gone");
             DestroyObjectHighLevel(&gone, false);
             AddRecorder<RecordingComponent>(MakeNode("Later"), "later");
         },
         {"later:OnLayersChanged(0)"}},
        {"a receiver removed from its game object, another left",
         [this] {
             GameObject& holder = MakeNode("Holder");
             RecordingComponent& removed = AddRecorder<RecordingComponent>(holder, "removed");
             AddRecorder<RecordingComponent>(MakeNode("Left"), "left");
             // Takes away the component but leaves its game object alive, so a live game object
             // without a receiver stands beside one that has a receiver.
             DestroyObjectHighLevel(&removed, false);
         },
         {"left:OnLayersChanged(0)"}},
        {"only a receiver of a derived class",
         [this] { AddRecorder<DerivedRecordingComponent>(MakeNode("Derived"), "derived"); },
         {"derived:OnLayersChanged(0)"}},
        {"only a receiver on a switched off game object",
         [this] { AddRecorder<RecordingComponent>(MakeNode("Off", nullptr, false), "off"); },
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.build();
        EXPECT_EQ(c.expected, LayerChangesSentToEveryone());
        std::vector<Object*> left;
        // Clears the scene so receivers of one case cannot answer in the next. The cases build no
        // hierarchies, so destroying one entry does not kill another still waiting in the list.
        Object::FindObjectsOfType(GameObject::kClassID, &left, false);
        for (Object* object : left)
            DestroyObjectHighLevel(object, false);
    }
}

// The first receiver (in id order) changes the scene; the list taken
// before the send must not reach what it destroyed or switched off, nor
// miss what stays.
TEST_F(GameObjectUtilityTest, MessagesToEveryoneFollowWhatAReceiverDestroysOrSwitchesOff)
{
    struct Case
    {
        const char* name;
        // A plain function pointer. The case that needs the fixture therefore goes through
        // gSceneAction, which can capture it.
        void (*onMessage)(RecordingComponent&, int);
        Names expected;
    };
    // The callback sits on Third, which hears first, and gMoved is Second, the next in line. When
    // Second is destroyed or switched off, First receives 1 instead of 2. When Third destroys its
    // own game object or an unrelated one, both others are still reached.
    const Case cases[] = {
        {"the next game object destroyed",
         [](RecordingComponent&, int) { DestroyObjectHighLevel(gMoved, false); },
         {"third:OnLayersChanged(0)", "first:OnLayersChanged(1)"}},
        {"the next game object destroyed and another made, maybe where it was",
         [](RecordingComponent&, int) { gSceneAction(); },
         {"third:OnLayersChanged(0)", "first:OnLayersChanged(1)"}},
        {"the next game object switched off",
         [](RecordingComponent&, int) { gMoved->Deactivate(Vexel::kNormalDeactivate); },
         {"third:OnLayersChanged(0)", "first:OnLayersChanged(1)"}},
        {"the receiver's own game object destroyed",
         [](RecordingComponent& self, int) { DestroyObjectHighLevel(&self.GetGameObject(), false); },
         {"third:OnLayersChanged(0)", "second:OnLayersChanged(1)", "first:OnLayersChanged(2)"}},
        {"an unrelated object destroyed",
         [](RecordingComponent&, int) { DestroyObjectHighLevel(gOutside, false); },
         {"third:OnLayersChanged(0)", "second:OnLayersChanged(1)", "first:OnLayersChanged(2)"}},
    };
    // Made after the list was taken, a new game object is not sent to, even
    // where it takes the memory of the one destroyed.
    gSceneAction = [this] {
        DestroyObjectHighLevel(gMoved, false);
        GameObject& again = MakeNode("Again");
        AddRecorder<RecordingComponent>(again, "again");
        // Remembered so that the loop can remove this extra game object after the case.
        gAgainID = again.GetInstanceID();
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made in this order, so the last made has the lowest id and hears
        // first: third, then second, then first.
        GameObject& first = MakeNode("First");
        GameObject& second = MakeNode("Second");
        GameObject& third = MakeNode("Third");
        gMoved = &second;
        gOutside = &MakeEmpty("Outside");
        // Taken before the send, because a callback may destroy these objects and leave the
        // references unusable.
        const int ids[] = {first.GetInstanceID(), second.GetInstanceID(), third.GetInstanceID(),
                           gOutside->GetInstanceID()};
        AddRecorder<RecordingComponent>(first, "first");
        AddRecorder<RecordingComponent>(second, "second");
        AddRecorder<RecordingComponent>(third, "third").onMessage = c.onMessage;
        EXPECT_EQ(c.expected, LayerChangesSentToEveryone());
        // Looks each id up again and destroys what the case left alive, so the next round starts
        // from an empty scene.
        for (int id : ids)
            if (Object* left = Object::IDToPointerNoThreadCheck(id))
                DestroyObjectHighLevel(left, false);
        if (Object* again = Object::IDToPointerNoThreadCheck(gAgainID))
            DestroyObjectHighLevel(again, false);
        // Reset so that a later case without the scene action does not look for an old game
        // object.
        gAgainID = 0;
    }
}

TEST_F(GameObjectUtilityTest, DescriptionsNameTheObjectAndItsType)
{
    GameObject& main = MakeEmpty("Main");
    Vexel::Component* camera = AddComponent(main, Camera::kClassID, nullptr, nullptr);
    // A component is described by the name of its game object, followed by its own class with the
    // prefix.
    EXPECT_EQ("Main (VexelEngine.Camera)", Vexel::VexelObjectToString(camera));
    EXPECT_EQ("Main (VexelEngine.GameObject)", Vexel::VexelObjectToString(&main));
    EXPECT_EQ("null", Vexel::VexelObjectToString(nullptr));
    // The name alone, without the prefix that the description carries.
    EXPECT_EQ("Camera", Vexel::GetComponentOrScriptName(*camera));
}
