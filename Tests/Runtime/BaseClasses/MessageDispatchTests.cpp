// Message identifiers and dispatch: ids in byte-wise name order, handler
// inheritance and hiding, parameter checks, the script catch-all with its
// option filters, and the data record passed from receiver to receiver.
#include <gtest/gtest.h>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/BaseClasses/SceneTestSupport.h"
#include "Tests/Support/LogCapture.h"

using Vexel::GameObject;
using Events = std::vector<std::string>;

namespace
{
// Sets up three handler situations for the tests below: a base class handler that takes an int, a
// derived handler that replaces it for the same message, and a derived handler with the wrong
// parameter type that must be refused.
class MessageDispatchTest : public SceneTest
{
protected:
    void RegisterTestHandlers() override
    {
        // The base fixture's registrations are kept; the layer message that the recorders hear in
        // several tests comes from there and not from this class.
        SceneTest::RegisterTestHandlers();
        GameObject::RegisterMessageHandler(RecordingComponent::kClassID, kTransformChanged,
                                           &RecordingComponent::OnMessage, kMessageParamInt);
        // The derived class hides the base's handler of this one message.
        GameObject::RegisterMessageHandler(DerivedRecordingComponent::kClassID, kTransformChanged,
                                           &DerivedRecordingComponent::OnOwnMessage, 0);
        // A handler whose parameter does not match the message's.
        GameObject::RegisterMessageHandler(DerivedRecordingComponent::kClassID, kBecameVisible,
                                           &DerivedRecordingComponent::OnOwnMessage, 56);
    }
};
}

// Ids are positions in the sorted list of message names, so adding or renaming a message shifts
// the ids after it. A name sorts before its own extensions: OnCollisionEnter is 12,
// OnCollisionEnter2D is 13, and only then comes OnCollisionExit with 14. The constants' names play
// no part, as kEnterContact shows.
TEST_F(MessageDispatchTest, IdsFollowByteWiseNameOrder)
{
    struct Case
    {
        int id;
        // A reference, so the id is read from the registered identifier itself and not from a
        // copy.
        const MessageIdentifier& message;
        const char* name;
    };
    const Case cases[] = {
        {0, kForceRecreateCollider, "ForceRecreateCollider"},
        {1, kAnimatorIK, "OnAnimatorIK"},
        {2, kAnimatorMove, "OnAnimatorMove"},
        {3, kAnimatorMoveBuiltin, "OnAnimatorMoveBuiltin"},
        {4, kPlayerFocus, "OnApplicationFocus"},
        {5, kPlayerPause, "OnApplicationPause"},
        {6, kPlayerQuit, "OnApplicationQuit"},
        {7, kBecameInvisible, "OnBecameInvisible"},
        {8, kBecameVisible, "OnBecameVisible"},
        {9, kBeforeTransformParentChanged, "OnBeforeTransformParentChanged"},
        {10, kCanvasGroupChanged, "OnCanvasGroupChanged"},
        {11, kCanvasHierarchyChanged, "OnCanvasHierarchyChanged"},
        {12, kEnterContact, "OnCollisionEnter"},
        {13, kCollisionEnter2D, "OnCollisionEnter2D"},
        {14, kExitContact, "OnCollisionExit"},
        {15, kCollisionExit2D, "OnCollisionExit2D"},
        {16, kStayContact, "OnCollisionStay"},
        {17, kCollisionStay2D, "OnCollisionStay2D"},
        {18, kConnectedToServer, "OnConnectedToServer"},
        {19, kControllerColliderHit, "OnControllerColliderHit"},
        {20, kDidAddComponent, "OnDidAddComponent"},
        {21, kDidModifyAnimatorController, "OnDidModifyAnimatorController"},
        {22, kDidModifyAvatar, "OnDidModifyAvatar"},
        {23, kDidModifyMesh, "OnDidModifyMesh"},
        {24, kDidModifyBounds, "OnDidModifyMeshBounds"},
        {25, kDidDeleteMesh, "OnDidModifyMeshDelete"},
        {26, kDidModifyValidity, "OnDidModifyMeshValidity"},
        {27, kDidModifyMotion, "OnDidModifyMotion"},
        {28, kDidVelocityChange, "OnDidVelocityChange"},
        {29, kDisconnectedFromMasterServer, "OnDisconnectedFromMasterServer"},
        {30, kDisconnectedFromServer, "OnDisconnectedFromServer"},
        {31, kConnectionAttemptFailed, "OnFailedToConnect"},
        {32, kMasterServerConnectionAttemptFailed, "OnFailedToConnectToMasterServer"},
        {33, kJointBreak, "OnJointBreak"},
        {34, kLayerChanged, "OnLayersChanged"},
        {35, kLevelWasLoaded, "OnLevelWasLoaded"},
        {36, kMasterServerEvent, "OnMasterServerEvent"},
        {37, kParticleCollisionEvent, "OnParticleCollision"},
        {38, kPlayerConnected, "OnPlayerConnected"},
        {39, kPlayerDisconnected, "OnPlayerDisconnected"},
        {40, kPostRender, "OnPostRender"},
        {41, kPreCull, "OnPreCull"},
        {42, kPreRender, "OnPreRender"},
        {43, kOnRectTransformDimensionsChange, "OnRectTransformDimensionsChange"},
        {44, kOnRectTransformRemoved, "OnRectTransformRemoved"},
        {45, kServerInitialized, "OnServerInitialized"},
        {46, kTerrainChanged, "OnTerrainChanged"},
        {47, kTransformChanged, "OnTransformChanged"},
        {48, kTransformChildrenChanged, "OnTransformChildrenChanged"},
        {49, kTransformParentChanged, "OnTransformParentChanged"},
        {50, kEnterTrigger, "OnTriggerEnter"},
        {51, kTriggerEnter2D, "OnTriggerEnter2D"},
        {52, kExitTrigger, "OnTriggerExit"},
        {53, kTriggerExit2D, "OnTriggerExit2D"},
        {54, kStayTrigger, "OnTriggerStay"},
        {55, kTriggerStay2D, "OnTriggerStay2D"},
        {56, kOnWillRenderObject, "OnWillRenderObject"},
        {57, kRecreateRigidBodyDependencies2D, "RecreateRigidBodyDependencies2D"},
        {58, kSetLightmapIndex, "SetLightmapIndex"},
        {59, kShiftLightmapIndex, "ShiftLightmapIndex"},
    };
    const MessageHandler& handler = GameObject::GetMessageHandler();
    // Ids run from 0 to 59 without gaps, so the table above covers the whole range.
    EXPECT_EQ(60, handler.GetMessageCount());
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.id, c.message.messageID) << c.name;
        EXPECT_STREQ(c.name, c.message.messageName);
        EXPECT_STREQ(c.name, handler.MessageIDToName(c.id));
        EXPECT_EQ(c.message.parameterClassID, handler.MessageIDToParameter(c.id));
    }
    // This notification has no id, and a name lookup for it also gives -1. Such an id must not be
    // used as a table index.
    EXPECT_EQ(-1, kDestroyedComponentNotification.messageID);
    EXPECT_EQ(-1, handler.MessageNameToID("OnDestroyedComponent"));
    EXPECT_STREQ("NetworkPlayer", handler.MessageIDToMessageIdentifier(38).scriptParameterName);
    // Id 41 is OnPreCull. Its value 5 combines the options 1 and 4, whose effect on scripts is
    // tested further down.
    EXPECT_EQ(5, handler.MessageIDToMessageIdentifier(41).options);
}

// Each recorder logs the int it receives and then hands on a value one higher. Starting from 10,
// the first hears 10, the second 11, and the sender reads back 12, so all of them work on the
// sender's own record and not on copies.
TEST_F(MessageDispatchTest, SendMessageAnyPassesOneDataRecordAlongTheList)
{
    GameObject& go = MakeNode("G");
    AddRecorder<RecordingComponent>(go, "a");
    // Placed between the two recorders to show that a receiver that takes no part neither stops
    // the walk nor changes the count.
    AddRecorder<RecordingScript>(go, "script");
    AddRecorder<RecordingComponent>(go, "b");
    SceneEventLog().clear();
    MessageData data;
    data.SetInt(10);
    go.SendMessageAny(kTransformChanged, data);
    // The script has no such method and the message is not for scripts anyway.
    EXPECT_EQ((Events{"a:OnTransformChanged(10)", "b:OnTransformChanged(11)"}), SceneEventLog());
    EXPECT_EQ(12, data.GetInt());
}

// A receiver that destroys its own game object ends the walk: the
// receivers after it went with the object (the address pass sees a read of
// the freed component list otherwise).
TEST_F(MessageDispatchTest, AReceiverDestroyingItsGameObjectEndsTheWalk)
{
    GameObject& go = MakeNode("G");
    RecordingComponent& first = AddRecorder<RecordingComponent>(go, "a");
    AddRecorder<RecordingComponent>(go, "b");
    // The callback destroys the object whose component list is being walked at that moment. The
    // dispatcher must notice this and not touch the list again.
    first.onMessage = [](RecordingComponent& self, int) { Vexel::DestroyObjectHighLevel(&self.GetGameObject()); };
    // Kept because the reference is no longer valid after the send; the id can still be looked up
    // and must then give null.
    const int id = go.GetInstanceID();
    SceneEventLog().clear();
    MessageData data;
    data.SetInt(1);
    go.SendMessageAny(kTransformChanged, data);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(id));
    ASSERT_FALSE(SceneEventLog().empty());
    // Destruction may add entries of its own to the log, so only the first entry is compared
    // exactly and the rest is searched for the second recorder.
    EXPECT_EQ("a:OnTransformChanged(1)", SceneEventLog().front());
    for (const std::string& event : SceneEventLog())
        EXPECT_EQ(std::string::npos, event.find("b:OnTransformChanged")) << event;
}

// A move walks the moved transform's children; a child's receiver that
// destroys its own game object, or the moved one with every child, ends
// the walk below what it destroyed, and the rest is walked as before.
TEST_F(MessageDispatchTest, AReceiverDestroyingATransformOfTheMoveEndsItsPartOfTheWalk)
{
    struct Case
    {
        bool destroyParent;
        Events heard;
    };
    // When A destroys itself, its sibling B is still there and hears the move. When A destroys the
    // parent P, B goes with it and must hear nothing.
    const Case cases[] = {
        {false, {"a:OnTransformChanged(257)", "b:OnTransformChanged(257)"}},
        {true, {"a:OnTransformChanged(257)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.destroyParent ? "the parent" : "its own");
        GameObject& parent = MakeNode("P");
        GameObject& first = MakeNode("A", &parent);
        GameObject& second = MakeNode("B", &parent);
        // Gives A a child of its own, so there is something below the destroyed transform that the
        // walk must skip.
        MakeNode("C", &first);
        // A static can be used in the callback without being captured; it is set anew for each
        // case.
        static GameObject* victim;
        victim = c.destroyParent ? &parent : &first;
        AddRecorder<RecordingComponent>(first, "a").onMessage = [](RecordingComponent&, int)
        {
            if (GameObject* doomed = victim)
            {
                // Cleared before the destruction, because destroying an object sends messages that
                // may reach this callback again. A second entry then finds null and does nothing.
                victim = nullptr;
                Vexel::DestroyObjectHighLevel(doomed);
            }
        };
        AddRecorder<RecordingComponent>(second, "b");
        // Both ids are taken before the move, since either object may be gone after it.
        const int parentID = parent.GetInstanceID(), firstID = first.GetInstanceID();
        SceneEventLog().clear();
        // The move is made on the parent, which has no recorder; the message gets to A and B
        // through the walk over its children.
        TransformOf(parent).SetLocalPosition(Vector3f(1, 0, 0));
        EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(firstID));
        EXPECT_EQ(c.destroyParent, Object::IDToPointerNoThreadCheck(parentID) == nullptr);
        // The move's own mask (the destruction sends its own messages).
        Events heard;
        for (const std::string& event : SceneEventLog())
            if (event.find(":OnTransformChanged(257)") != std::string::npos)
                heard.push_back(event);
        EXPECT_EQ(c.heard, heard);
    }
}

namespace
{
// Also hears the warning before a transform gets a new parent.
class ParentingDispatchTest : public MessageDispatchTest
{
protected:
    void RegisterTestHandlers() override
    {
        // The handlers of the parent fixture stay registered, and the two messages used below are
        // added to them. Both carry no parameter, hence the 0.
        MessageDispatchTest::RegisterTestHandlers();
        GameObject::RegisterMessageHandler(RecordingComponent::kClassID, kBeforeTransformParentChanged,
                                           &RecordingComponent::OnMessage, 0);
        GameObject::RegisterMessageHandler(RecordingComponent::kClassID, kCanvasGroupChanged,
                                           &RecordingComponent::OnMessage, 0);
    }
};
}

// A receiver of the warning before a new parent, or of a broadcast, that
// destroys the moved object (from its own or a child's receiver) or the
// new parent: the change is refused and nothing touches what went.
TEST_F(ParentingDispatchTest, AReceiverDestroyingAnObjectOfAParentChangeEndsIt)
{
    // The two operations that are interrupted: a change of parent, which warns its receivers
    // first, and a plain broadcast down the hierarchy.
    enum class Do
    {
        SetParent,
        Broadcast
    };
    // Says which object is destroyed and from where. The last value destroys the moved object too,
    // but from a receiver on its child, so the walk is one level deeper when its root disappears.
    enum class Victim
    {
        Moved,
        NewParent,
        MovedFromItsChild
    };
    struct Case
    {
        const char* name;
        Do what;
        Victim victim;
        bool movedSurvives;
    };
    // The moved object survives only when the new parent is the victim. A broadcast has no new
    // parent, so that combination does not occur.
    const Case cases[] = {
        {"set parent, the moved object", Do::SetParent, Victim::Moved, false},
        {"set parent, the new parent", Do::SetParent, Victim::NewParent, true},
        {"set parent, from a child", Do::SetParent, Victim::MovedFromItsChild, false},
        {"broadcast, the object", Do::Broadcast, Victim::Moved, false},
        {"broadcast, from a child", Do::Broadcast, Victim::MovedFromItsChild, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& oldParent = MakeNode("Old");
        GameObject& newParent = MakeNode("New");
        GameObject& moved = MakeNode("M", &oldParent);
        GameObject& child = MakeNode("C", &moved);
        // A second child after C: when C's receiver destroys M, this sibling goes as well and the
        // walk must not step on to it.
        MakeNode("D", &moved);
        static GameObject* victim;
        victim = c.victim == Victim::NewParent ? &newParent : &moved;
        auto destroyVictim = [](RecordingComponent&, int)
        {
            if (GameObject* doomed = victim)
            {
                // Emptied first so that messages from the destruction cannot trigger it again; the
                // null also serves below as proof that the receiver ran.
                victim = nullptr;
                Vexel::DestroyObjectHighLevel(doomed);
            }
        };
        GameObject& listener = c.victim == Victim::MovedFromItsChild ? child : moved;
        AddRecorder<RecordingComponent>(listener, "l").onMessage = destroyVictim;
        const int movedID = moved.GetInstanceID(), newParentID = newParent.GetInstanceID();
        // Valid after the operation only if the moved object survived, so the checks at the end
        // use it under that condition alone.
        Transform& movedTransform = TransformOf(moved);
        // The old parent is not a victim in these cases, so its transform can be read at the end
        // each time.
        Transform& oldParentTransform = TransformOf(oldParent);
        if (c.what == Do::SetParent)
        {
            // The call has to return false even when the object it was called on is destroyed
            // during the call.
            EXPECT_FALSE(movedTransform.SetParent(&TransformOf(newParent), Transform::kWorldPositionStays));
        }
        else
        {
            MessageData data;
            movedTransform.BroadcastMessageAny(kCanvasGroupChanged, data);
        }
        // Without this check a case in which the message never arrived could pass some of the
        // checks below by accident.
        EXPECT_EQ(nullptr, victim) << "the receiver ran";
        EXPECT_EQ(c.movedSurvives, Object::IDToPointerNoThreadCheck(movedID) != nullptr);
        EXPECT_EQ(c.victim != Victim::NewParent, Object::IDToPointerNoThreadCheck(newParentID) != nullptr);
        // The moved object stays where it was, or is gone from there.
        EXPECT_EQ(c.movedSurvives ? 1 : 0, oldParentTransform.GetChildrenCount());
        if (c.movedSurvives)
        {
            // A refused change leaves the old link intact from both sides: the parent still counts
            // one child, and the child still points to that parent.
            EXPECT_EQ(&oldParentTransform, movedTransform.GetParent());
        }
    }
}

// A receiver that destroys some other object lets the walk go on: the
// list is still there, and the receivers after it hear the message.
TEST_F(MessageDispatchTest, AReceiverDestroyingAnotherObjectLetsTheWalkGoOn)
{
    GameObject& go = MakeNode("G");
    GameObject& other = MakeNode("Other");
    RecordingComponent& first = AddRecorder<RecordingComponent>(go, "a");
    AddRecorder<RecordingComponent>(go, "b");
    static GameObject* victim;
    victim = &other;
    first.onMessage = [](RecordingComponent&, int) { Vexel::DestroyObjectHighLevel(victim); };
    // Read before the send, as the reference to the other object is not valid after it.
    const int otherID = other.GetInstanceID();
    SceneEventLog().clear();
    MessageData data;
    data.SetInt(1);
    go.SendMessageAny(kTransformChanged, data);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(otherID));
    EXPECT_EQ((Events{"a:OnTransformChanged(1)", "b:OnTransformChanged(2)"}), SceneEventLog());
}

// A class switched deaf to a message hears nothing until switched back.
TEST_F(MessageDispatchTest, AClassSwitchedDeafHearsNothingUntilSwitchedBack)
{
    GameObject& go = MakeNode("G");
    AddRecorder<RecordingComponent>(go, "a");
    MessageHandler& handler = GameObject::GetMessageHandler();
    // The handler's tables are addressed by message id and class ID, so the switch affects a whole
    // class and not a single component.
    const int message = kTransformChanged.messageID;
    struct Step
    {
        bool handled;
        Events heard;
    };
    // The deaf step comes first and the hearing step last, so the test also leaves the shared
    // handler with the class switched on again.
    const Step steps[] = {
        {false, {}},
        {true, {"a:OnTransformChanged(5)"}},
    };
    for (const Step& step : steps)
    {
        handler.SetMessageHandled(message, RecordingComponent::kClassID, step.handled);
        EXPECT_EQ(step.handled, handler.HasMessageCallback(message, RecordingComponent::kClassID));
        // The callback itself is hidden while the class is deaf, and it returns without a new
        // registration, so switching off does not lose it.
        EXPECT_EQ(step.handled, handler.GetMessageCallback(message, RecordingComponent::kClassID) != nullptr);
        SceneEventLog().clear();
        MessageData data;
        data.SetInt(5);
        go.SendMessageAny(kTransformChanged, data);
        EXPECT_EQ(step.heard, SceneEventLog()) << "handled " << step.handled;
    }
}

// The engine's clean-up, then a start again in the same process: the
// identifiers are statics constructed once, yet the new tables know every
// one of them under its old number and the messages reach their handlers.
TEST_F(MessageDispatchTest, MessagesReachTheirHandlersAfterACleanUpAndAStartAgain)
{
    // The ids are saved because the clean-up resets them in the identifiers themselves.
    const int transformChanged = kTransformChanged.messageID;
    const int layerChanged = kLayerChanged.messageID;
    // If the id were already -1, the comparisons after the restart would prove nothing.
    ASSERT_NE(-1, transformChanged);
    MessageIdentifier::Cleanup();
    EXPECT_EQ(-1, kTransformChanged.messageID) << "no id outlives the tables it indexed";
    // The order matters: first the identifiers get their ids, then the handlers are registered for
    // them, and last the dispatch tables are built from both.
    GameObject::InitializeMessageIdentifiers();
    RegisterTestHandlers();
    GameObject::InitializeMessageHandlers();
    // The names are the same as before, so sorting them again gives the same numbers.
    EXPECT_EQ(transformChanged, kTransformChanged.messageID);
    EXPECT_EQ(layerChanged, kLayerChanged.messageID);

    GameObject& go = MakeNode("G");
    AddRecorder<RecordingComponent>(go, "a");
    SceneEventLog().clear();
    MessageData data;
    data.SetInt(3);
    go.SendMessageAny(kTransformChanged, data);
    EXPECT_EQ((Events{"a:OnTransformChanged(3)"}), SceneEventLog());
    EXPECT_TRUE(go.WillHandleMessage(kTransformChanged));
}

// The derived class has no layer handler of its own and so uses the inherited one. For the
// transform message its own handler runs instead of the base's, not in addition to it: one entry
// is logged, without the base's value in brackets.
TEST_F(MessageDispatchTest, HandlersAreInheritedAndOwnHandlersHideThem)
{
    GameObject& go = MakeNode("G");
    AddRecorder<DerivedRecordingComponent>(go, "d");
    SceneEventLog().clear();
    MessageData data;
    go.SendMessageAny(kLayerChanged, data);
    data.SetInt(1);
    go.SendMessageAny(kTransformChanged, data);
    EXPECT_EQ((Events{"d:OnLayersChanged(0)", "d:own OnTransformChanged"}), SceneEventLog());
}

// A handler whose declared parameter type differs from the message's is left out when the tables
// are built. The class then counts as not handling the message, so the handler is never called
// with data of the wrong kind. Its other handlers keep working.
TEST_F(MessageDispatchTest, MismatchedParameterIsLoggedAndLeavesTheBitClear)
{
    const MessageHandler& handler = GameObject::GetMessageHandler();
    EXPECT_FALSE(handler.HasMessageCallback(kBecameVisible.messageID, DerivedRecordingComponent::kClassID));
    EXPECT_TRUE(handler.HasMessageCallback(kLayerChanged.messageID, DerivedRecordingComponent::kClassID));

    // Building the tables again reports the mismatch with its numbers.
    ScopedLogCapture log;
    // The fixture built the tables before this capture began, so they are built once more to bring
    // the report out while it can be seen.
    GameObject::InitializeMessageIdentifiers();
    RegisterTestHandlers();
    GameObject::InitializeMessageHandlers();
    EXPECT_EQ(1, log.Count("The message: OnBecameVisible in the class with classID: 227 uses a parameter type that "
                           "is different from the message's parameter type: 56 != 0."));
    // The total is checked as well, so a repeated report or one about another handler would fail
    // the test.
    EXPECT_EQ(1u, log.lines.size());

    GameObject& go = MakeNode("G");
    AddRecorder<DerivedRecordingComponent>(go, "d");
    SceneEventLog().clear();
    MessageData data;
    // Sending must do nothing here, although a handler for the message was registered.
    go.SendMessageAny(kBecameVisible, data);
    EXPECT_TRUE(SceneEventLog().empty());
}

// Three conditions decide whether a script hears a message: the message must be meant for scripts,
// the script must have a method of that name, and for some messages the script must also be
// enabled. OnPreCull and OnAnimatorMove skip a disabled script, while OnBecameVisible reaches it.
TEST_F(MessageDispatchTest, ScriptCatchAllHonoursOptionsOneAndFour)
{
    GameObject& go = MakeNode("G");
    RecordingScript& script = AddRecorder<RecordingScript>(go, "s");
    // The layer and transform methods are listed although those messages must not arrive. Their
    // absence from the log is then due to the message's options and not to a missing method.
    script.methods = {"OnPreCull", "OnAnimatorMove", "OnBecameVisible", "OnLayersChanged", "OnTransformChanged",
                      "OnWillRenderObject"};
    struct Case
    {
        const MessageIdentifier& message;
        bool enabled;
        bool delivered;
    };
    const Case cases[] = {
        {kPreCull, true, true},           {kPreCull, false, false},
        {kAnimatorMove, true, true},      {kAnimatorMove, false, false},
        {kOnWillRenderObject, false, false},
        {kBecameVisible, true, true},     {kBecameVisible, false, true},
        {kLayerChanged, true, false},     {kTransformChanged, true, false},
        {kPostRender, true, false},  // no such method
    };
    for (const Case& c : cases)
    {
        // The state is changed before the log is cleared, so anything that the change itself
        // records does not count as a delivery.
        script.SetEnabled(c.enabled);
        SceneEventLog().clear();
        MessageData data;
        go.SendMessageAny(c.message, data);
        const Events expected = c.delivered ? Events{std::string("s:script ") + c.message.messageName} : Events{};
        EXPECT_EQ(expected, SceneEventLog()) << c.message.messageName << " enabled " << c.enabled;
    }
}

TEST_F(MessageDispatchTest, WillHandleAsksTheScriptWhetherItHasTheMethod)
{
    GameObject& go = MakeNode("G");
    RecordingScript& script = AddRecorder<RecordingScript>(go, "s");
    // The script has no methods yet, so being a script is not enough for a positive answer.
    EXPECT_FALSE(go.WillHandleMessage(kBecameVisible));
    script.methods = {"OnBecameVisible"};
    // The answer follows the method list as it is now; the component was not added again after the
    // change.
    EXPECT_TRUE(go.WillHandleMessage(kBecameVisible));
    EXPECT_FALSE(go.WillHandleMessage(kBecameInvisible));
    EXPECT_FALSE(go.WillHandleMessage(kDidModifyMesh));
    // A component with a registered handler makes the object handle the message even though the
    // script beside it does not.
    AddRecorder<RecordingComponent>(go, "r");
    EXPECT_TRUE(go.WillHandleMessage(kLayerChanged));
}

// Sends to one object without going through a game object's component list. Of the three sends
// only the first is logged: the recorder has no handler for the mesh message, and the bare
// component has none for the transform message. Both are passed over silently.
TEST_F(MessageDispatchTest, SendMessageDirectReachesOnlyAnAcceptingObject)
{
    RecordingComponent& c = *NewObject<RecordingComponent>();
    c.tag = "c";
    MessageData data;
    data.SetInt(7);
    Vexel::SendMessageDirect(c, kTransformChanged, data);
    Vexel::SendMessageDirect(c, kDidModifyMesh, data);
    Vexel::Component& bare = *NewObject<Vexel::Component>();
    Vexel::SendMessageDirect(bare, kTransformChanged, data);
    EXPECT_EQ((Events{"c:OnTransformChanged(7)"}), SceneEventLog());
}

TEST_F(MessageDispatchTest, ConflictingDefinitionsAreReportedAndTheFirstKept)
{
    std::vector<MessageIdentifier*>& registered = MessageIdentifier::GetRegisteredMessages();
    // The locals below add themselves to this list when they are constructed; the old length is
    // what the list is cut back to.
    const size_t before = registered.size();
    {
        MessageIdentifier first("OnTestConflict", MessageIdentifier::kSendToScripts, kMessageParamInt);
        // Differs from the first in both options and parameter, so it should cause both reports.
        // The third definition matches the first and must cause none.
        MessageIdentifier second("OnTestConflict", MessageIdentifier::kNoOptions, kMessageParamFloat);
        MessageIdentifier same("OnTestConflict", MessageIdentifier::kSendToScripts, kMessageParamInt);
        ScopedLogCapture log;
        const MessageIdentifier::SortedMessages sorted = MessageIdentifier::GetSortedMessages(false);
        registered.resize(before);  // the locals must not outlive their registration
        EXPECT_EQ(1, log.Count("There are conflicting definitions of the message: OnTestConflict. The parameter of one "
                               "message has to be the same across all definitions of that message."));
        EXPECT_EQ(1, log.Count("There are conflicting options of the message: OnTestConflict"));
        EXPECT_EQ(2u, log.lines.size());
        // The definition registered first wins; the float of the second is dropped.
        EXPECT_EQ(kMessageParamInt, sorted.at("OnTestConflict").parameterClassID);
        // The 60 regular messages plus the test name, which counts once despite its three
        // definitions.
        EXPECT_EQ(61u, sorted.size());
    }
    // With true the call returns a set of just one message, and the test name, already cut from
    // the list, does not appear in it.
    EXPECT_EQ(1u, MessageIdentifier::GetSortedMessages(true).size());
}

// The record holds one argument at a time together with a type tag. Each setter replaces what was
// there, so the same record can be reused for different kinds.
TEST(MessageDataTest, KeepsEachKindOfArgument)
{
    MessageData data;
    data.SetFloat(2.5f);
    EXPECT_EQ(kMessageParamFloat, data.type);
    EXPECT_FLOAT_EQ(2.5f, data.GetFloat());
    data.SetBool(true);
    EXPECT_TRUE(data.GetBool());
    int target = 3;
    // The caller supplies the tag, and it need not match the pointer's C++ type: an int's address
    // is stored under the velocity tag and still comes back unchanged.
    data.SetPointer(&target, kMessageParamVelocity);
    EXPECT_EQ(&target, data.GetPointer<int>());
    data.SetInt(-4);
    EXPECT_EQ(-4, data.GetInt());
}
