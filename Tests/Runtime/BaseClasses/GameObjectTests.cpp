// Game objects and components: activation walks over a hierarchy, the
// active lists, adding and removing components, layers, names, the
// supported-messages mask, consistency repair and the stored form.
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Tests/Runtime/BaseClasses/SceneTestSupport.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"
#include "Tests/Support/LogCapture.h"

using Vexel::GameObject;
using Events = std::vector<std::string>;

namespace
{
// Index 0 of a node made by MakeNode holds its transform, so the first recorder added sits at
// index 1. Tests below rely on that when they use fixed indices. The four pointers stay null
// unless a test calls BuildTree.
class GameObjectTest : public SceneTest
{
protected:
    // R (root) with children A (own flag set, with child A1) and B (own
    // flag clear); every node has a recorder, R and A1 also a script.
    void BuildTree()
    {
        // The third argument is the node's own flag. The root starts with it clear, so A and A1
        // are inactive although their flags are set, and nothing wakes until the root is
        // activated.
        root = &MakeNode("R", nullptr, false);
        a = &MakeNode("A", root, true);
        a1 = &MakeNode("A1", a, true);
        b = &MakeNode("B", root, false);
        // The order of these calls fixes the list order on each node, and the expected logs depend
        // on it: on R and A1 the script comes before the component.
        AddRecorder<RecordingScript>(*root, "Rs");
        AddRecorder<RecordingComponent>(*root, "R");
        AddRecorder<RecordingComponent>(*a, "A");
        AddRecorder<RecordingScript>(*a1, "A1s");
        AddRecorder<RecordingComponent>(*a1, "A1");
        AddRecorder<RecordingComponent>(*b, "B");
        // Adding components logs events too. Dropping them here lets a test compare the whole log
        // with just what it triggers.
        SceneEventLog().clear();
    }

    GameObject* root = nullptr;
    GameObject* a = nullptr;
    GameObject* a1 = nullptr;
    GameObject* b = nullptr;
};

// The awake hook below captures nothing, so it reads the root and reports its finding through
// these two globals.
bool gRootActiveSeenByAwake = false;
GameObject* gRoot = nullptr;
}

// The recording script is a component of its own class as far as the
// awake order goes (only the script component class itself, 114, wakes
// last): every component wakes after the walk, in walk order.
TEST_F(GameObjectTest, ActivationWalksChildrenFirstAndAwakesAfterTheWalk)
{
    BuildTree();
    gRoot = root;
    gRootActiveSeenByAwake = false;
    // Index 2 is the component recorder of A1: the transform is 0 and the script 1. The cast is
    // unchecked, so a changed order in BuildTree would make it treat the script as a
    // RecordingComponent. A1 is the deepest node and its component the first to wake, which makes
    // this the earliest moment to look at the root.
    static_cast<RecordingComponent*>(a1->GetComponentPtrAtIndex(2))->onAwake = [](RecordingComponent&) {
        gRootActiveSeenByAwake = gRoot->IsActive();
    };
    root->Activate();
    // The digit after awake is the mode passed in, 8 for an activation. Children come before
    // parents and list order holds within a node. B is missing because its own flag is clear, so
    // the walk leaves it inactive.
    EXPECT_EQ((Events{"A1s:add", "A1:awake8", "A:awake8", "Rs:add", "R:awake8"}), SceneEventLog());
    EXPECT_TRUE(gRootActiveSeenByAwake);  // the root's state was settled before any awake
    EXPECT_TRUE(a1->IsActive());
    EXPECT_FALSE(b->IsActive());
    EXPECT_TRUE(b->IsSelfActive() == false);
}

bool gScriptAwokeBeforeComponent = false;
MonoBehaviour* gWatchedScript = nullptr;
std::vector<Object*> gOrderAsked;

// Gives the two scripts different orders, 10 and -5, and notes every object it is asked about, so
// the test can tell that both were consulted.
int RecordedExecutionOrder(Object& behaviour)
{
    gOrderAsked.push_back(&behaviour);
    return &behaviour == gWatchedScript ? 10 : -5;
}

// Script components wake after the walk's other components, whatever their
// place in the list, sorted by their scripts' execution order: the script
// listed first is not awake yet when the component listed after it wakes,
// and the orders of both scripts are asked for.
TEST_F(GameObjectTest, ScriptComponentsWakeLastInExecutionOrder)
{
    GameObject& node = MakeNode("N", nullptr, false);
    // Plain MonoBehaviour objects are used here instead of RecordingScript, because only the
    // script component class itself gets the late wake-up. They write no log, so their state is
    // read through IsAddedToManager.
    MonoBehaviour* script = NewObject<MonoBehaviour>();
    node.AddComponentInternal(script);
    RecordingComponent& recorder = AddRecorder<RecordingComponent>(node, "N");
    MonoBehaviour* other = NewObject<MonoBehaviour>();
    node.AddComponentInternal(other);
    gWatchedScript = script;
    // Starts as true, the failing value, so the test also fails if the recorder's hook never runs.
    gScriptAwokeBeforeComponent = true;
    gOrderAsked.clear();
    SetScriptExecutionOrderFunction(&RecordedExecutionOrder);
    recorder.onAwake = [](RecordingComponent&) {
        // Runs while the recorder wakes. The script stands before the recorder in the list, so
        // plain list order would already have added it to its manager by now.
        gScriptAwokeBeforeComponent = gWatchedScript->IsAddedToManager();
    };
    node.Activate();
    // The function is global state; left installed, it would still be there for tests that run
    // later in the same process.
    SetScriptExecutionOrderFunction(nullptr);
    EXPECT_FALSE(gScriptAwokeBeforeComponent);
    EXPECT_TRUE(script->IsAddedToManager());
    EXPECT_TRUE(other->IsAddedToManager());
    EXPECT_NE(gOrderAsked.end(), std::find(gOrderAsked.begin(), gOrderAsked.end(), script));
    EXPECT_NE(gOrderAsked.end(), std::find(gOrderAsked.begin(), gOrderAsked.end(), other));
}

// The walk down has the same order as the walk up: A1, then A, then R, with list order inside each
// node. B was never active, so it has nothing to log.
TEST_F(GameObjectTest, DeactivationCallsDeepestComponentsFirstEachOnce)
{
    BuildTree();
    root->Activate();
    SceneEventLog().clear();
    root->Deactivate(Vexel::kNormalDeactivate);
    EXPECT_EQ((Events{"A1s:remove", "A1:deactivate0", "A:deactivate0", "Rs:remove", "R:deactivate0"}),
              SceneEventLog());
    EXPECT_FALSE(a->IsActive());
    // Deactivating a parent changes only the computed state of its children. Their own flag
    // survives, so activating the parent again can bring them back.
    EXPECT_TRUE(a->IsSelfActive());
}

// The digit after deactivate is the reason: 0 for the normal one, 3 for the coming destruction of
// the game object. Components on child nodes receive the same reason as those on the root.
TEST_F(GameObjectTest, DeactivateWithAReasonPassesItToEveryComponent)
{
    BuildTree();
    root->Activate();
    SceneEventLog().clear();
    root->Deactivate(Vexel::kWillDestroyGameObjectDeactivate);
    EXPECT_EQ((Events{"A1s:remove", "A1:deactivate3", "A:deactivate3", "Rs:remove", "R:deactivate3"}),
              SceneEventLog());
}

TEST_F(GameObjectTest, ChildOfInactiveParentStaysInactiveUntilTheParentIsActivated)
{
    GameObject& parent = MakeNode("P", nullptr, false);
    GameObject& child = MakeNode("C", &parent, false);
    AddRecorder<RecordingComponent>(child, "C");
    SceneEventLog().clear();
    // Only the flag is stored here. The active state needs the own flag and an active parent, so
    // no component hears of it yet.
    child.SetSelfActive(true);
    EXPECT_TRUE(child.IsSelfActive());
    EXPECT_FALSE(child.IsActive());
    EXPECT_EQ((Events{}), SceneEventLog());
    parent.SetSelfActive(true);
    EXPECT_TRUE(child.IsActive());
    // The parent logs nothing because it has no recorder. The child wakes from the flag stored
    // earlier, without another call on it.
    EXPECT_EQ((Events{"C:awake8"}), SceneEventLog());
}

TEST_F(GameObjectTest, ReparentingUnderAnInactiveParentDeactivates)
{
    GameObject& inactive = MakeNode("P", nullptr, false);
    GameObject& node = MakeNode("N", nullptr, true);
    AddRecorder<RecordingComponent>(node, "N");
    SceneEventLog().clear();
    // SetParent has to recompute the active state. The node was active as a root, and under P it
    // no longer can be, so its components get the normal reason, 0.
    TransformOf(node).SetParent(&TransformOf(inactive), Transform::kNoParentOptions);
    EXPECT_FALSE(node.IsActive());
    EXPECT_EQ((Events{"N:deactivate0"}), SceneEventLog());
}

TEST_F(GameObjectTest, ActivatingItselfInsideDeactivateIsRefusedWithAnError)
{
    GameObject& go = MakeNode("G");
    RecordingComponent& c = AddRecorder<RecordingComponent>(go, "G");
    // The hook runs while the deactivation walk is still in progress, so this call re-enters the
    // same game object in the middle of its change.
    c.onDeactivate = [](RecordingComponent& self) { self.GetGameObject().Activate(); };
    ScopedLogCapture log;
    go.Deactivate(Vexel::kNormalDeactivate);
    EXPECT_EQ(1, log.Count("GameObject is already being activated or deactivated."));
    // The refusal concerns the walk, not the flag: after the nested call the own flag reads true
    // while the object stays inactive.
    EXPECT_TRUE(go.IsSelfActive());
    EXPECT_FALSE(go.IsActive());
}

TEST_F(GameObjectTest, DeactivatingItselfInsideAwakeRunsItsOwnWalkWithoutError)
{
    GameObject& go = MakeNode("G", nullptr, false);
    RecordingComponent& c = AddRecorder<RecordingComponent>(go, "G");
    SceneEventLog().clear();
    // Unlike the deactivate hook in the test above, awake runs after the walk has finished. The
    // object is no longer marked as being changed, so a second walk may start from here.
    c.onAwake = [](RecordingComponent& self) {
        if (self.GetGameObject().IsActive())
            self.GetGameObject().Deactivate(Vexel::kNormalDeactivate);
    };
    ScopedLogCapture log;
    go.Activate();
    EXPECT_EQ(0u, log.lines.size());
    EXPECT_EQ((Events{"G:awake8", "G:deactivate0"}), SceneEventLog());
    EXPECT_FALSE(go.IsActive());
}

TEST_F(GameObjectTest, NeverComputedStateCountsAsChanged)
{
    // Created without MakeNode, so that no activation walk has run and the state is still the
    // initial unknown one.
    GameObject& go = *NewObject<GameObject>();
    RecordingComponent& c = *NewObject<RecordingComponent>();
    c.tag = "C";
    GameObject::AddComponentInternal(go, c);  // list entry only: the state is still unknown
    // The state goes from unknown to inactive. That counts as a change, so the component is told
    // with reason 2 although it was never active.
    go.ActivateAwakeRecursively(Vexel::kWillDestroySingleComponentDeactivate);
    EXPECT_EQ((Events{"C:deactivate2"}), SceneEventLog());
}

TEST_F(GameObjectTest, PersistentGameObjectIsNeverActive)
{
    GameObject& go = *NewObject<GameObject>();
    go.SetIsPersistent(true);
    go.Activate();
    // The own flag is set as usual; being persistent blocks only the computed state.
    EXPECT_TRUE(go.IsSelfActive());
    EXPECT_FALSE(go.IsActive());
}

TEST_F(GameObjectTest, ActiveListsHoldTaggedAndUntaggedActiveObjects)
{
    Vexel::GameObjectManager& manager = Vexel::GetGameObjectManager();
    GameObject& untagged = MakeNode("U");
    GameObject& tagged = MakeNode("T", nullptr, false);
    // The tag is set before activation, because activation chooses the list: a nonzero tag leads
    // to the tagged nodes, zero to the active ones.
    tagged.m_Tag = 5;
    GameObject& inactive = MakeNode("I", nullptr, false);
    tagged.Activate();
    // The exact counts hold only if no active object is left over from an earlier test, as the
    // manager is shared.
    EXPECT_EQ(1u, manager.m_ActiveNodes.size());
    EXPECT_EQ(&untagged, manager.m_ActiveNodes.front().GetData());
    EXPECT_EQ(1u, manager.m_TaggedNodes.size());
    EXPECT_EQ(&tagged, manager.m_TaggedNodes.front().GetData());
    EXPECT_FALSE(inactive.GetActiveGONode().IsInList());
    tagged.Deactivate(Vexel::kNormalDeactivate);
    EXPECT_TRUE(manager.m_TaggedNodes.empty());
}

TEST_F(GameObjectTest, SetLayerChecksTheRangeAndAlwaysSends)
{
    GameObject& go = MakeNode("G");
    AddRecorder<RecordingComponent>(go, "G");
    struct Case
    {
        int layer;
        int expectedLayer;
        int errors;
        size_t messages;
    };
    // The rows run on one object, so each builds on the one before. 32 and -1 are refused with an
    // error and leave the 5 in place, without a message. The repeated 5 still sends one, and 31
    // and 0 are the two ends of the range.
    const Case cases[] = {{5, 5, 0, 1}, {5, 5, 0, 1}, {32, 5, 1, 0}, {-1, 5, 1, 0}, {31, 31, 0, 1}, {0, 0, 0, 1}};
    for (const Case& c : cases)
    {
        SceneEventLog().clear();
        ScopedLogCapture log;
        go.SetLayer(c.layer);
        EXPECT_EQ(c.expectedLayer, go.GetLayer()) << c.layer;
        EXPECT_EQ(c.errors,
                  log.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]"))
            << c.layer;
        EXPECT_EQ(c.messages, SceneEventLog().size()) << c.layer;
    }
    // The log is cleared at the start of each row, so this is the message of the last one. There
    // is a single entry because only the recorder logs.
    EXPECT_EQ((Events{"G:OnLayersChanged(0)"}), SceneEventLog());
}

TEST_F(GameObjectTest, AddingToAnInactiveObjectAwakesWithModeZeroAndStillSendsDidAdd)
{
    GameObject& go = MakeNode("G", nullptr, false);
    RecordingComponent& c = *NewObject<RecordingComponent>();
    c.tag = "C";
    go.AddComponentInternal(&c);
    // The message carries the new component's address, and the log prints it as a decimal integer.
    const std::string pointer = std::to_string(reinterpret_cast<intptr_t>(&c));
    // On an inactive object the component still gets an awake call, but with mode 0 instead of the
    // 8 of an activation.
    EXPECT_EQ((Events{"C:awake0", "C:OnDidAddComponent(" + pointer + ")"}), SceneEventLog());
    EXPECT_EQ(&go, c.GetGameObjectPtr());
    EXPECT_EQ(1, go.GetComponentIndex(&c));
}

TEST_F(GameObjectTest, AddingToAnActiveObjectTellsEveryComponentInOrder)
{
    GameObject& go = MakeNode("G");
    AddRecorder<RecordingComponent>(go, "first");
    SceneEventLog().clear();
    RecordingComponent& second = AddRecorder<RecordingComponent>(go, "second");
    const std::string pointer = std::to_string(reinterpret_cast<intptr_t>(&second));
    // The new component wakes before anybody hears of it. The message then goes through the list
    // in order and reaches the newcomer as well.
    EXPECT_EQ((Events{"second:awake8", "first:OnDidAddComponent(" + pointer + ")",
                      "second:OnDidAddComponent(" + pointer + ")"}),
              SceneEventLog());
}

TEST_F(GameObjectTest, RemovedComponentStaysAliveAndDetached)
{
    GameObject& go = MakeNode("G");
    RecordingComponent& c = AddRecorder<RecordingComponent>(go, "C");
    const int id = c.GetInstanceID();
    go.RemoveComponentAtIndex(1);
    EXPECT_EQ(1, go.GetComponentCount());
    EXPECT_EQ(nullptr, c.GetGameObjectPtr());
    // Removal only cuts the link between the two; the object can still be found by its instance id
    // and is not deleted.
    EXPECT_EQ(&c, Object::IDToPointerNoThreadCheck(id));
    // With no game object to ask, the name falls back to the class name.
    EXPECT_STREQ("RecordingComponent", c.GetName());
}

TEST_F(GameObjectTest, QueriesFindTheFirstMatchInListOrder)
{
    GameObject& go = MakeNode("G");
    RecordingComponent& plain = AddRecorder<RecordingComponent>(go, "P");
    DerivedRecordingComponent& derived = AddRecorder<DerivedRecordingComponent>(go, "D");
    // The exact query passes over the plain recorder, although it comes first. The query below
    // also accepts derived classes and so stops at the plain one.
    EXPECT_EQ(&derived, go.QueryComponentExactTypeImplementation(DerivedRecordingComponent::kClassID));
    EXPECT_EQ(&plain, go.QueryComponentImplementation(RecordingComponent::kClassID));
    EXPECT_EQ(2, go.CountDerivedComponents(RecordingComponent::kClassID));
    // The two recorders and the transform all derive from Component, which makes three.
    EXPECT_EQ(3, go.CountDerivedComponents(Vexel::Component::kClassID));
    EXPECT_EQ(go.GetComponentPtrAtIndex(0), go.QueryComponentTransform());
    EXPECT_EQ(nullptr, go.QueryComponentImplementation(Behaviour::kClassID));
}

TEST_F(GameObjectTest, SupportedMessagesMaskIsTheUnionAndChangesAreAnnounced)
{
    GameObject& go = MakeNode("G");
    RecordingComponent& first = AddRecorder<RecordingComponent>(go, "first");
    RecordingComponent& second = *NewObject<RecordingComponent>();
    second.tag = "second";
    // Set before the component is added, so that adding it brings the new bit, 8, into the union.
    // The first recorder contributes nothing at this point.
    second.supportedMessages = Vexel::kTransformChangedMessage;
    SceneEventLog().clear();
    go.AddComponentInternal(&second);
    EXPECT_EQ(8, go.GetSupportedMessages());
    // The mask announcements are the last two entries of the log, after the events of the adding
    // itself, hence the count from the end.
    EXPECT_EQ("first:mask8", SceneEventLog()[SceneEventLog().size() - 2]);
    EXPECT_EQ("second:mask8", SceneEventLog().back());
    first.supportedMessages = Vexel::kHasOnWillRenderObject;
    // Writing the field is not noticed by the game object; the union is rebuilt only on this call.
    // The first recorder now gives 16 and the second 8, together 24.
    go.SetSupportedMessagesDirty();
    EXPECT_EQ(24, go.GetSupportedMessages());
    SceneEventLog().clear();
    go.SetSupportedMessagesDirty();  // unchanged: nobody is told
    EXPECT_TRUE(SceneEventLog().empty());
}

TEST_F(GameObjectTest, AfterWillDestroyTheMaskStaysZero)
{
    GameObject& go = MakeNode("G");
    RecordingComponent& c = AddRecorder<RecordingComponent>(go, "C");
    c.supportedMessages = 1;
    go.SetSupportedMessagesDirty();
    EXPECT_EQ(1, go.GetSupportedMessages());
    SceneEventLog().clear();
    go.WillDestroyGameObject();
    EXPECT_EQ((Events{"C:willDestroy"}), SceneEventLog());
    EXPECT_TRUE(go.IsDestroying());
    RecordingComponent& added = *NewObject<RecordingComponent>();
    added.supportedMessages = 2;
    // The added component supports message 2, so a normal rebuild of the union would give 2. Once
    // destruction has begun the mask stays 0, and the removal below does not bring it back either.
    go.AddComponentInternal(&added);
    EXPECT_EQ(0, go.GetSupportedMessages());
    go.RemoveComponentAtIndex(1);
    EXPECT_EQ(0, go.GetSupportedMessages());
}

TEST_F(GameObjectTest, ComponentNamesComeFromTheGameObject)
{
    GameObject& go = MakeNode("Hero");
    RecordingComponent& c = AddRecorder<RecordingComponent>(go, "C");
    Vexel::Component& bare = *NewObject<Vexel::Component>();
    EXPECT_STREQ("Hero", c.GetName());
    // A component keeps no name of its own. The call goes through to the game object, so the
    // transform reports the new name too.
    c.SetName("Villain");
    EXPECT_STREQ("Villain", go.GetName());
    EXPECT_STREQ("Villain", go.GetComponentPtrAtIndex(0)->GetName());
    EXPECT_STREQ("Component", bare.GetName());
    // Without a game object there is nowhere to store a name, so the call has no effect and the
    // class name is still returned.
    bare.SetName("ignored");
    EXPECT_STREQ("Component", bare.GetName());
}

TEST_F(GameObjectTest, DetachedComponentSendsNothing)
{
    RecordingComponent& c = *NewObject<RecordingComponent>();
    MessageData data;
    // There is no game object to send through; the call must return without following the null
    // link.
    c.SendMessageAny(kLayerChanged, data);
    EXPECT_TRUE(SceneEventLog().empty());
}

TEST_F(GameObjectTest, ConsistencyCheckAppendsAComponentTheListLacks)
{
    GameObject& go = MakeNode("G");
    AddRecorder<RecordingComponent>(go, "first");
    RecordingComponent& stray = *NewObject<RecordingComponent>();
    stray.tag = "stray";
    // Sets only the component's side of the link. The game object's list does not know the
    // component, which is the mismatch the check repairs.
    stray.SetGameObjectInternal(&go);
    SceneEventLog().clear();
    ScopedLogCapture log;
    stray.CheckConsistency();
    EXPECT_EQ(1, log.Count("CheckConsistency: GameObject does not reference component RecordingComponent. Fixing."));
    EXPECT_EQ(2, go.GetComponentIndex(&stray));
    const std::string pointer = std::to_string(reinterpret_cast<intptr_t>(&stray));
    // The repair behaves like a normal add: the stray wakes with mode 8 because the object is
    // active, and then every recorder gets the message.
    EXPECT_EQ((Events{"stray:awake8", "first:OnDidAddComponent(" + pointer + ")",
                      "stray:OnDidAddComponent(" + pointer + ")"}),
              SceneEventLog());
    stray.CheckConsistency();  // now listed: nothing more
    EXPECT_EQ(1u, log.lines.size());
}

TEST_F(GameObjectTest, HideFlagsReachEveryComponent)
{
    GameObject& go = MakeNode("G");
    RecordingComponent& c = AddRecorder<RecordingComponent>(go, "C");
    // The flags are copied to the components present now, the transform included. One added later
    // takes them over when it is added.
    go.SetHideFlags(5);
    EXPECT_EQ(5, c.GetHideFlags());
    EXPECT_EQ(5, go.GetComponentPtrAtIndex(0)->GetHideFlags());
    RecordingComponent& later = AddRecorder<RecordingComponent>(go, "L");
    EXPECT_EQ(5, later.GetHideFlags());
}

// The type tree of a game object, version 4: the component list as a
// vector of (class id, component) pairs, then layer, name, tag and flag.
TEST_F(GameObjectTest, TypeTreeDescribesTheStoredFieldsInOrder)
{
    GameObject& go = MakeNode("Described", nullptr, false);
    TypeTree tree;
    GenerateTypeTree(go, &tree);
    EXPECT_EQ("Base", tree.m_Name);
    EXPECT_EQ("GameObject", tree.m_Type);
    EXPECT_EQ(4, tree.m_Version);
    std::vector<std::pair<std::string, std::string>> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back({child.m_Type, child.m_Name});
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"vector", "m_Component"},
                                                                {"unsigned int", "m_Layer"},
                                                                {"string", "m_Name"},
                                                                {"UInt16", "m_Tag"},
                                                                {"bool", "m_IsActive"}}),
              fields);
    const TypeTree& components = tree.m_Children.front();
    // Compares only these bits, so further bits in the flag do not fail the test.
    EXPECT_EQ(0x10041u, components.m_MetaFlag & 0x10041u);
    // The path goes from the vector through its array to the element, whose node describes one
    // pair.
    const TypeTree* pair = FindAttributeInTypeTreeNoArrays(tree, "m_Component.Array.data");
    ASSERT_NE(nullptr, pair);
    EXPECT_EQ("pair", pair->m_Type);
    ASSERT_EQ(2u, pair->m_Children.size());
    EXPECT_EQ("int", pair->m_Children.front().m_Type);
    EXPECT_EQ("first", pair->m_Children.front().m_Name);
    EXPECT_EQ("PPtr<Component>", pair->m_Children.back().m_Type);
    EXPECT_EQ("second", pair->m_Children.back().m_Name);
}

TEST_F(GameObjectTest, StoredFormRoundTripsWithUnresolvedComponentPointers)
{
    GameObject& go = MakeNode("Hero");
    RecordingComponent& c = AddRecorder<RecordingComponent>(go, "C");
    go.SetLayer(5);
    go.m_Tag = 3;
    MemoryBinaryWrite writer;
    // The expected bytes are built by hand below, in the order of the type tree: 4 for the count,
    // 12 for each of the two entries, 4 for the layer, 8 for the name, 2 for the tag and 1 for the
    // flag, 43 in all.
    go.Transfer(writer);

    std::vector<uint8_t> expected;
    auto put32 = [&expected](int32_t v) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
        expected.insert(expected.end(), p, p + 4);
    };
    put32(2);
    // One entry is the class id followed by the pointer, which takes two words: the instance id
    // and a zero. The transform has class id 4, the recorder 226.
    put32(4), put32(go.GetComponentPtrAtIndex(0)->GetInstanceID()), put32(0);
    put32(226), put32(c.GetInstanceID()), put32(0);
    put32(5);
    // The length comes before the characters. Four characters fill a whole word, so no padding
    // follows.
    put32(4);
    for (char ch : std::string("Hero"))
        expected.push_back(static_cast<uint8_t>(ch));
    expected.push_back(3), expected.push_back(0);  // m_Tag
    expected.push_back(1);                          // m_IsActive
    EXPECT_EQ(expected, writer.buffer);

    GameObject& copy = *NewObject<GameObject>();
    MemoryBinaryRead reader(writer.buffer);
    copy.Transfer(reader);
    ASSERT_EQ(2, copy.GetComponentCount());
    // This check has to come before the component is fetched below, because fetching it turns the
    // stored id into a pointer.
    EXPECT_FALSE(copy.GetComponentContainerInternal()[1].component.IsResolved());
    EXPECT_EQ(226, copy.GetComponentClassIDAtIndex(1));
    // The id leads to the live component of the first object. Reading the list creates no new
    // components.
    EXPECT_EQ(&c, copy.GetComponentPtrAtIndex(1));
    EXPECT_STREQ("Hero", copy.GetName());
    EXPECT_EQ(5, copy.GetLayer());
    EXPECT_EQ(3, copy.GetTag());
    EXPECT_TRUE(copy.IsSelfActive());

    // Reading into a game object that has a list replaces the list.
    MemoryBinaryRead again(writer.buffer);
    copy.Transfer(again);
    // Still two entries, not four: the stored list takes the place of the old one.
    ASSERT_EQ(2, copy.GetComponentCount());
    EXPECT_EQ(&c, copy.GetComponentPtrAtIndex(1));
}

TEST_F(GameObjectTest, CloningPassSkipsComponentListAndGameObjectLink)
{
    GameObject& go = MakeNode("G");
    RecordingComponent& c = AddRecorder<RecordingComponent>(go, "C");
    // With this flag the component list is left out entirely, not even a count is written. That
    // leaves 4 bytes of layer, 8 of name (length 4, one character, 3 of padding), 2 of tag and 1
    // of flag, 15 in all.
    MemoryBinaryWrite goWriter(Vexel::Component::kCloningTransferFlag);
    go.Transfer(goWriter);
    // layer, name "G" padded to 4, tag, active
    EXPECT_EQ(4u + 8u + 3u, goWriter.buffer.size());
    MemoryBinaryWrite componentWriter(Vexel::Component::kCloningTransferFlag);
    c.Transfer(componentWriter);
    EXPECT_TRUE(componentWriter.buffer.empty());
    // The same component written without the flag. Its only stored field is the link to its game
    // object, 8 bytes, which shows that the empty buffer above comes from the flag.
    MemoryBinaryWrite linkWriter;
    c.Transfer(linkWriter);
    EXPECT_EQ(8u, linkWriter.buffer.size());
}
