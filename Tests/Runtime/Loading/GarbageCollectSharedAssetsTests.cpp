// Unused-asset collection over small object graphs, and batch deletion.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Runtime/Loading/StoredTestClass.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

namespace gctest
{
// Registered under the ids of the engine classes they stand for; each
// holds a list of references that the reference visitor walks.
VX_STORED_TEST_CLASS(Material, NamedObject, 21, std::vector<PPtr<Object>>, m_Refs)
VX_STORED_TEST_CLASS(Texture2D, NamedObject, 28, std::vector<PPtr<Object>>, m_Refs)
VX_STORED_TEST_CLASS(MonoBehaviour, Vexel::Component, 114, std::vector<PPtr<Object>>, m_Refs)
VX_STORED_TEST_CLASS(AssetBundle, NamedObject, 142, std::vector<PPtr<Object>>, m_Refs)
VX_STORED_TEST_CLASS(PreloadData, NamedObject, 150, std::vector<PPtr<Object>>, m_Refs)
VX_STORED_TEST_CLASS(TestRenderer, Vexel::Component, 200, std::vector<PPtr<Object>>, m_Refs)
} // namespace gctest

namespace
{
// The script heap: the wrappers that script statics hold, and the notices.
class FakeScriptHeap : public GarbageCollectorScriptingHook
{
public:
    // Returns the fake itself as the handle for the walk, which lets the statics step check that
    // it gets the same handle back. Callback and state are kept because the statics step reports
    // through them later.
    void* LivenessCalculationBegin(int capacity, FilteredObjectCallback* callback, void* state) override
    {
        m_Callback = callback;
        m_State = state;
        capacities.push_back(capacity);
        return this;
    }
    // Hands over the wrappers in one callback call. The call is made even when nothing is held,
    // then with a count of 0.
    void LivenessCalculationFromStatics(void* liveness) override
    {
        EXPECT_EQ(liveness, this);
        // Runs before the wrappers are reported, so a test can change the object table in the
        // middle of the marking.
        if (onStatics)
            onStatics();
        // These pointers lead into heldByStatics itself, so that vector must not grow or shrink
        // until the callback returns.
        std::vector<ScriptingWrapperPtr> reached;
        for (ScriptingObject& wrapper : heldByStatics)
            reached.push_back(&wrapper);
        m_Callback(reached.data(), static_cast<int>(reached.size()), m_State);
    }
    // Notes the id and reports nothing through the callback, so this step by itself never keeps an
    // object alive in these tests.
    void LivenessCalculationFromBehaviour(Object& behaviour, void*) override
    {
        behavioursWalked.push_back(behaviour.GetInstanceID());
    }
    void LivenessCalculationEnd(void*) override { ++ends; }
    // Stores the id, not the object, because the tests compare the notices after the collection,
    // when the object is gone.
    void WillUnloadScriptableObject(Object& behaviour) override { unloadNotices.push_back(behaviour.GetInstanceID()); }

    std::vector<ScriptingObject> heldByStatics;
    std::function<void()> onStatics;
    // One entry for each walk begun, so its size also tells how many walks there were.
    std::vector<int> capacities;
    std::vector<int> behavioursWalked;
    std::vector<int> unloadNotices;
    int ends = 0;

private:
    FilteredObjectCallback* m_Callback = nullptr;
    void* m_State = nullptr;
};

// The values index the table in ClassOf, so a new kind needs its class id at the same position
// there.
enum Kind
{
    kTexture,
    kMaterial,
    kRenderer,
    kScript,
    kBundle,
    kPreload,
    kGameObject,
};

// Filled by position in the test tables: the order of the fields matters, and the ones with
// defaults may be left off at the end of a row.
struct GraphNode
{
    // Key of the node in ids and in the refs of other nodes; it must be unique within a graph, or
    // the later node replaces the earlier one's id.
    const char* name;
    Kind kind;
    bool persistent;
    std::vector<const char*> refs;
    // The expected outcome. Build does not read it; only the table test checks it, and the other
    // tests state their expectations themselves.
    bool kept;
    int hideFlags = 0;
    // For a script: the game object it is attached to.
    const char* gameObject = nullptr;
};

struct GraphCase
{
    const char* name;
    std::vector<GraphNode> nodes;
    bool traceScriptReferences = false;
    std::vector<const char*> heldByStatics = {};
    // Expected notices in the order they must arrive, since the lists are compared element by
    // element.
    std::vector<const char*> unloadNotices = {};
};

class GarbageCollectTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        gctest::Material::RegisterClass();
        gctest::Texture2D::RegisterClass();
        gctest::MonoBehaviour::RegisterClass();
        gctest::AssetBundle::RegisterClass();
        gctest::PreloadData::RegisterClass();
        gctest::TestRenderer::RegisterClass();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetGarbageCollectorScriptingHook(&heap);
    }
    void TearDown() override
    {
        // The hook points at a member of this fixture, so it has to be cleared before the fixture
        // goes away.
        SetGarbageCollectorScriptingHook(nullptr);
        ObjectModelTest::TearDown();
    }

    static int ClassOf(Kind kind)
    {
        // In the order of Kind: kScript is 3 and gives 114, kGameObject is 6 and gives 1.
        static const int classes[] = {28, 21, 200, 114, 142, 150, 1};
        return classes[kind];
    }

    // Persistent objects get ids firstPersistentID, +2, ...; the others
    // run-time ids.
    void Build(const std::vector<GraphNode>& nodes, int firstPersistentID)
    {
        // Creates all nodes first and links them in a second pass, because a node may refer to one
        // further down the list or two nodes to each other. With a first id of 2, a persistent, a
        // run-time and another persistent node get 2, a run-time id and 4.
        ids.clear();
        int nextPersistentID = firstPersistentID;
        for (const GraphNode& node : nodes)
        {
            Object* object;
            if (node.persistent)
            {
                object = Object::Produce(ClassOf(node.kind), nextPersistentID, kMemBaseObject, kCreateObjectDefault);
                nextPersistentID += 2;
                object->SetIsPersistent(true);
            }
            else
                object = Object::Produce(ClassOf(node.kind), 0, kMemBaseObject, kCreateObjectDefault);
            // ASSERT_NE returns from the function it stands in, which is why Build returns void;
            // it does not end the calling test.
            ASSERT_NE(object, nullptr) << node.name;
            object->SetHideFlags(node.hideFlags);
            ids[node.name] = object->GetInstanceID();
        }
        for (const GraphNode& node : nodes)
        {
            Object* object = Object::IDToPointerNoThreadCheck(ids[node.name]);
            std::vector<PPtr<Object>>* refs = References(*object);
            // Names are looked up with at(), which throws for a name that no node has, where the
            // index operator would quietly add it with id 0.
            for (const char* ref : node.refs)
                refs->push_back(PPtr<Object>(ids.at(ref)));
            // The cast holds only for kinds built on Component, which are kScript and kRenderer;
            // no other kind may name a game object.
            if (node.gameObject != nullptr)
                static_cast<Vexel::Component*>(object)->SetGameObjectInternal(
                    static_cast<Vexel::GameObject*>(Object::IDToPointerNoThreadCheck(ids.at(node.gameObject))));
        }
    }

    static std::vector<PPtr<Object>>* References(Object& object)
    {
        // The casts rely on the class ids, so these cases must agree with the ids the test classes
        // are registered under.
        switch (object.GetClassID())
        {
            case 21: return &static_cast<gctest::Material&>(object).m_Refs;
            case 28: return &static_cast<gctest::Texture2D&>(object).m_Refs;
            case 114: return &static_cast<gctest::MonoBehaviour&>(object).m_Refs;
            case 142: return &static_cast<gctest::AssetBundle&>(object).m_Refs;
            case 150: return &static_cast<gctest::PreloadData&>(object).m_Refs;
            case 200: return &static_cast<gctest::TestRenderer&>(object).m_Refs;
            // A game object has no list of its own. This one is shared and static, so references
            // given to such a node would link nothing and would stay in it for later graphs.
            default: return &m_NoRefs;
        }
    }

    // Counts everything in the object table, whether Build made it or not, so the tests compare
    // differences and not fixed totals.
    static int CountObjects() { return static_cast<int>(Object::GetIDToPointerMap()->size()); }

    FakeScriptHeap heap;
    std::map<std::string, int> ids;
    static inline std::vector<PPtr<Object>> m_NoRefs;
};
} // namespace

TEST_F(GarbageCollectTest, GraphsKeepWhatRootsReach)
{
    // A row reads: name, kind, persistent, references, expected to stay, hide flags, game object.
    // After the nodes come the tracing switch, the names held by statics and the expected notices.
    const GraphCase cases[] = {
        {"a texture used through a scene renderer's material stays, an orphan texture goes",
         {{"renderer", kRenderer, false, {"material"}, true},
          {"material", kMaterial, true, {"texture"}, true},
          {"texture", kTexture, true, {}, true},
          {"orphan", kTexture, true, {}, false}}},
        {"a run-time material nothing holds goes; one marked DontSave stays with what it holds",
         {{"loose", kMaterial, false, {"texture1"}, false},
          {"texture1", kTexture, true, {}, false},
          {"kept", kMaterial, false, {"texture2"}, true, 4},
          {"texture2", kTexture, true, {}, true}}},
        {"a scriptable object no script holds goes, after its notice",
         {{"scriptable", kScript, false, {"texture"}, false}, {"texture", kTexture, true, {}, false}},
         true,
         {},
         {"scriptable"}},
        {"a scriptable object held by a script static stays when script references are traced",
         {{"scriptable", kScript, false, {"texture"}, true}, {"texture", kTexture, true, {}, true}},
         true,
         {"scriptable"}},
        {"script statics are not consulted when script references are not traced",
         {{"scriptable", kScript, false, {}, false}},
         false,
         {"scriptable"},
         {"scriptable"}},
        {"a script attached to a scene game object is a root; the game object is never collected",
         {{"go", kGameObject, false, {}, true},
          {"script", kScript, false, {"texture"}, true, 0, "go"},
          {"texture", kTexture, true, {}, true}},
         true},
        {"an asset bundle always stays and keeps nothing",
         {{"bundle", kBundle, true, {"texture"}, true}, {"texture", kTexture, true, {}, false}}},
        {"preload data keeps none of the assets it lists",
         {{"renderer", kRenderer, false, {"preload"}, true},
          {"preload", kPreload, true, {"texture"}, true},
          {"texture", kTexture, true, {}, false}}},
        {"assets that only hold each other go together",
         {{"a", kMaterial, true, {"b"}, false}, {"b", kMaterial, true, {"a"}, false}}},
        {"a stored component is a candidate like any asset",
         {{"renderer", kRenderer, true, {"texture"}, false}, {"texture", kTexture, true, {}, false}}},
    };
    // Positive ids below 64000 map through the direct table, from 64000 on
    // through the hash map: the outcome must not change.
    for (const int firstPersistentID : {2, 64000})
    {
        for (const GraphCase& c : cases)
        {
            // The checks below are shared by all cases, so a failure needs the case name and the
            // id range to be traced to its row.
            SCOPED_TRACE(std::string(c.name) + ", ids from " + std::to_string(firstPersistentID));
            Build(c.nodes, firstPersistentID);
            // The fake heap lives for the whole test, so what the last case left in it would
            // otherwise count for this one.
            heap.heldByStatics.clear();
            heap.unloadNotices.clear();
            // Filled even when the case does not trace script references, which is how the table
            // shows that the statics are then left alone.
            for (const char* held : c.heldByStatics)
                heap.heldByStatics.push_back(MakeWrapper(Object::IDToPointerNoThreadCheck(ids[held])));

            // Taken after Build and before the collection, since the logged total is checked
            // against it.
            const int before = CountObjects();
            ScopedLogCapture capture;
            GarbageCollectSharedAssets(c.traceScriptReferences);

            int unloaded = 0;
            for (const GraphNode& node : c.nodes)
            {
                // Looked up by id because a pointer kept from Build could lead to a freed object.
                const bool alive = Object::IDToPointerNoThreadCheck(ids[node.name]) != nullptr;
                EXPECT_EQ(alive, node.kept) << node.name;
                unloaded += node.kept ? 0 : 1;
            }
            // In the first case only the orphan goes: with 4 objects before, the line must say 1
            // unloaded and 3 loaded now.
            const std::string line = "Unloading " + std::to_string(unloaded) +
                                     " unused Assets to reduce memory usage. Loaded Objects now: " +
                                     std::to_string(before - unloaded) + ".";
            EXPECT_EQ(capture.Count(line), 1) << line;
            EXPECT_EQ(capture.Count("Total: "), 1);
            EXPECT_EQ(capture.Count("incorrect caused some assets to load"), 0);

            std::vector<int> notices;
            for (const char* name : c.unloadNotices)
                notices.push_back(ids[name]);
            // A case that lists no notices expects an empty list, so an unexpected notice fails as
            // well.
            EXPECT_EQ(heap.unloadNotices, notices);
            // Objects that were kept still occupy their ids, and the next graph starts again from
            // the same first id.
            DestroyAllObjects();
        }
    }
}

TEST_F(GarbageCollectTest, ScriptHeapWalkIsBracketedAndSizedForTheList)
{
    Build({{"go", kGameObject, false, {}, true},
           {"script", kScript, false, {}, true, 0, "go"},
           {"texture", kTexture, true, {}, true}},
          2);
    // No node refers to the texture, so this wrapper is all that can keep it.
    heap.heldByStatics.push_back(MakeWrapper(Object::IDToPointerNoThreadCheck(ids["texture"])));
    GarbageCollectSharedAssets(true);
    // Two objects in the list (the scene game object is left out).
    EXPECT_EQ(heap.capacities, std::vector<int>{4});
    EXPECT_EQ(heap.ends, 1);
    // Only the script is walked as a behaviour, and just once; the texture in the same list is
    // not.
    EXPECT_EQ(heap.behavioursWalked, std::vector<int>{ids["script"]});
    EXPECT_NE(Object::IDToPointerNoThreadCheck(ids["texture"]), nullptr);

    // Without tracing, the heap must not be touched: the three records stay at one entry from the
    // first run, and the texture goes because only a static held it.
    GarbageCollectSharedAssets(false);
    EXPECT_EQ(heap.capacities.size(), 1u);
    EXPECT_EQ(heap.ends, 1);
    EXPECT_EQ(heap.behavioursWalked.size(), 1u);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(ids["texture"]), nullptr);
}

TEST_F(GarbageCollectTest, ManagersAreRootsAndTraced)
{
    Build({{"manager", kMaterial, true, {"texture"}, true},
           {"texture", kTexture, true, {}, true},
           {"orphan", kTexture, true, {}, false}},
          2);
    // An ordinary material serves as the manager. Nothing refers to it, so only its place in the
    // slot can make it a root.
    SetManagerPtrInContext(ManagerContext::kResourceManager,
                           Object::IDToPointerNoThreadCheck(ids["manager"]));
    GarbageCollectSharedAssets(false);
    // Emptied before the fixture destroys the objects, so the slot does not keep a pointer to a
    // freed one.
    SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
    EXPECT_NE(Object::IDToPointerNoThreadCheck(ids["manager"]), nullptr);
    EXPECT_NE(Object::IDToPointerNoThreadCheck(ids["texture"]), nullptr);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(ids["orphan"]), nullptr);
}

TEST_F(GarbageCollectTest, ObjectsLoadedDuringMarkingAreReportedAndTheCollectionCompletes)
{
    Build({{"orphan", kTexture, true, {}, false}}, 2);
    int loaded = 0;
    // Called from the statics step, which runs only when script references are traced; hence the
    // true passed to the collection below.
    heap.onStatics = [&] {
        loaded = Object::Produce(28, 1000, kMemBaseObject, kCreateObjectDefault)->GetInstanceID();
    };
    ScopedLogCapture capture;
    GarbageCollectSharedAssets(true);
    EXPECT_EQ(capture.Count("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause "
                            "deadlocks or crashes."),
              1);
    // The late object causes a log message but does not stop the collection: the orphan still
    // goes.
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(ids["orphan"]), nullptr);
    // Not in the list, so neither marked nor deleted.
    EXPECT_NE(Object::IDToPointerNoThreadCheck(loaded), nullptr);
}

TEST_F(GarbageCollectTest, LeafClassesAreTheListedIds)
{
    // Includes 142 and 150, the bundle and preload ids whose references keep nothing in the graph
    // cases above.
    const int leaves[] = {27, 28, 43, 78, 84, 89, 94, 115, 117, 142, 147, 149, 150, 158, 171};
    // Goes through the whole id range, so a class wrongly treated as a leaf fails just like a
    // listed one that is not.
    for (int classID = 0; classID < Object::kMaxClassIDCount; ++classID)
    {
        const bool listed = std::find(std::begin(leaves), std::end(leaves), classID) != std::end(leaves);
        EXPECT_EQ(IsGarbageCollectorLeafClass(classID), listed) << classID;
    }
}

TEST_F(GarbageCollectTest, BatchDeleteSkipsMissingObjectsAndDeletesTheRest)
{
    Build({{"a", kTexture, true, {}, false}, {"b", kMaterial, false, {}, false}, {"c", kTexture, true, {}, true}},
          2);
    const int before = CountObjects();
    // Two ids of live objects with two between them that belong to none, 0 and 999998, so the
    // batch has to carry on past them to reach the last.
    const int batch[] = {ids["a"], 0, 999998, ids["b"]};
    BatchDeleteObjectInternal(batch, 4);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(ids["a"]), nullptr);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(ids["b"]), nullptr);
    EXPECT_NE(Object::IDToPointerNoThreadCheck(ids["c"]), nullptr);
    // Four ids were passed but only two had objects, so the table shrinks by two.
    EXPECT_EQ(CountObjects(), before - 2);
    // An empty batch may come with a null pointer and must change nothing.
    BatchDeleteObjectInternal(nullptr, 0);
    EXPECT_EQ(CountObjects(), before - 2);
}
