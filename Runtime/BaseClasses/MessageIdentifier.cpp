// The engine's message identifiers and their registration list.
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
std::vector<MessageIdentifier*>* gRegisteredMessages = nullptr;

constexpr int kSend = MessageIdentifier::kSendToScripts;
constexpr int kSendEnabled = MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled;
constexpr int kComponentClass = 2;
constexpr int kGameObjectClass = 1;
constexpr int kMeshClass = 43;
constexpr int kColliderClass = 56;
constexpr int kCollider2DClass = 53;
constexpr int kRigidbody2DClass = 50;
}

std::vector<MessageIdentifier*>& MessageIdentifier::GetRegisteredMessages()
{
    if (gRegisteredMessages == nullptr)
        gRegisteredMessages = new std::vector<MessageIdentifier*>();
    return *gRegisteredMessages;
}

MessageIdentifier::MessageIdentifier(const char* name, int options_, int parameterClassID_, const char* scriptParameterName_)
    : messageName(name), scriptParameterName(scriptParameterName_), messageID(-1), parameterClassID(parameterClassID_),
      options(options_)
{
    GetRegisteredMessages().push_back(this);
}

MessageIdentifier::SortedMessages MessageIdentifier::GetSortedMessages(bool notInIDTable)
{
    SortedMessages sorted;
    for (MessageIdentifier* message : GetRegisteredMessages())
    {
        if (((message->options & kNotInIDTable) != 0) != notInIDTable)
            continue;
        SortedMessages::iterator found = sorted.find(message->messageName);
        if (found == sorted.end())
        {
            sorted.emplace(message->messageName, *message);
            continue;
        }
        const MessageIdentifier& first = found->second;
        const std::string firstScriptName = first.scriptParameterName ? first.scriptParameterName : "";
        const std::string scriptName = message->scriptParameterName ? message->scriptParameterName : "";
        if (first.parameterClassID != message->parameterClassID || firstScriptName != scriptName)
            ErrorString(std::string("There are conflicting definitions of the message: ") + message->messageName +
                        ". The parameter of one message has to be the same across all definitions of that message.");
        if (first.options != message->options)
            ErrorString(std::string("There are conflicting options of the message: ") + message->messageName);
    }
    return sorted;
}

// The identifiers are statics, constructed (and so registered) once per
// process: a list dropped here would leave an engine started again in the
// same process with no messages at all, and every component message, the
// transform changes among them, would reach nobody. The list stays; only
// the ids, which the next start's tables number anew, are forgotten.
void MessageIdentifier::Cleanup()
{
    if (gRegisteredMessages == nullptr)
        return;
    for (MessageIdentifier* message : *gRegisteredMessages)
        message->messageID = -1;
}

// Constructed, and so registered, in this order; the ids depend only on the names.
MessageIdentifier kEnterTrigger("OnTriggerEnter", kSend, kColliderClass);
MessageIdentifier kExitTrigger("OnTriggerExit", kSend, kColliderClass);
MessageIdentifier kStayTrigger("OnTriggerStay", kSend, kColliderClass);
MessageIdentifier kEnterContact("OnCollisionEnter", kSend, kMessageParamCollision);
MessageIdentifier kExitContact("OnCollisionExit", kSend, kMessageParamCollision);
MessageIdentifier kStayContact("OnCollisionStay", kSend, kMessageParamCollision);
MessageIdentifier kCollisionEnter2D("OnCollisionEnter2D", kSend, kMessageParamCollision2D);
MessageIdentifier kCollisionExit2D("OnCollisionExit2D", kSend, kMessageParamCollision2D);
MessageIdentifier kCollisionStay2D("OnCollisionStay2D", kSend, kMessageParamCollision2D);
MessageIdentifier kTriggerEnter2D("OnTriggerEnter2D", kSend, kCollider2DClass);
MessageIdentifier kTriggerExit2D("OnTriggerExit2D", kSend, kCollider2DClass);
MessageIdentifier kTriggerStay2D("OnTriggerStay2D", kSend, kCollider2DClass);
MessageIdentifier kJointBreak("OnJointBreak", kSend, kMessageParamFloat);
MessageIdentifier kTransformChanged("OnTransformChanged", MessageIdentifier::kNoOptions, kMessageParamInt);
MessageIdentifier kBeforeTransformParentChanged("OnBeforeTransformParentChanged", kSend);
MessageIdentifier kTransformParentChanged("OnTransformParentChanged", kSend);
MessageIdentifier kTransformChildrenChanged("OnTransformChildrenChanged", kSend);
MessageIdentifier kParticleCollisionEvent("OnParticleCollision", kSend, kGameObjectClass);
MessageIdentifier kDidModifyValidity("OnDidModifyMeshValidity");
MessageIdentifier kDidDeleteMesh("OnDidModifyMeshDelete", MessageIdentifier::kNoOptions, kMeshClass);
MessageIdentifier kDidModifyBounds("OnDidModifyMeshBounds");
MessageIdentifier kDidModifyMesh("OnDidModifyMesh");
MessageIdentifier kLayerChanged("OnLayersChanged");
MessageIdentifier kDestroyedComponentNotification("OnDestroyedComponent", MessageIdentifier::kNotInIDTable);
MessageIdentifier kDidAddComponent("OnDidAddComponent", MessageIdentifier::kNoOptions, kComponentClass);
MessageIdentifier kBecameVisible("OnBecameVisible", kSend);
MessageIdentifier kBecameInvisible("OnBecameInvisible", kSend);
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", kSendEnabled);
MessageIdentifier kPreCull("OnPreCull", kSendEnabled);
MessageIdentifier kPostRender("OnPostRender", kSendEnabled);
MessageIdentifier kPreRender("OnPreRender", kSendEnabled);
MessageIdentifier kControllerColliderHit("OnControllerColliderHit", kSend, kMessageParamScriptObject);
MessageIdentifier kAnimatorMove("OnAnimatorMove", kSendEnabled);
MessageIdentifier kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", MessageIdentifier::kNoOptions, kMessageParamRootMotion);
MessageIdentifier kAnimatorIK("OnAnimatorIK", kSendEnabled, kMessageParamInt);
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider");
MessageIdentifier kRecreateRigidBodyDependencies2D("RecreateRigidBodyDependencies2D", MessageIdentifier::kNoOptions,
                                                   kRigidbody2DClass);
MessageIdentifier kServerInitialized("OnServerInitialized", kSend, kMessageParamInt, "NetworkPlayer");
MessageIdentifier kPlayerConnected("OnPlayerConnected", kSend, kMessageParamInt, "NetworkPlayer");
MessageIdentifier kConnectedToServer("OnConnectedToServer", kSend);
MessageIdentifier kPlayerDisconnected("OnPlayerDisconnected", kSend, kMessageParamInt, "NetworkPlayer");
MessageIdentifier kDisconnectedFromServer("OnDisconnectedFromServer", kSend, kMessageParamInt, "NetworkDisconnection");
MessageIdentifier kConnectionAttemptFailed("OnFailedToConnect", kSend, kMessageParamInt, "NetworkConnectionError");
MessageIdentifier kMasterServerConnectionAttemptFailed("OnFailedToConnectToMasterServer", kSend, kMessageParamInt,
                                                       "NetworkConnectionError");
MessageIdentifier kDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", kSend, kMessageParamInt,
                                                "NetworkDisconnection");
MessageIdentifier kMasterServerEvent("OnMasterServerEvent", kSend, kMessageParamInt, "MasterServerEvent");
MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", kSend, kMessageParamInt);
MessageIdentifier kPlayerPause("OnApplicationPause", kSend, kMessageParamBool);
MessageIdentifier kPlayerFocus("OnApplicationFocus", kSend, kMessageParamBool);
MessageIdentifier kPlayerQuit("OnApplicationQuit", kSend);
MessageIdentifier kTerrainChanged("OnTerrainChanged", kSend, kMessageParamInt, "TerrainChangedFlags");
MessageIdentifier kSetLightmapIndex("SetLightmapIndex", kSend, kMessageParamInt);
MessageIdentifier kShiftLightmapIndex("ShiftLightmapIndex", kSend, kMessageParamInt);
MessageIdentifier kDidModifyAnimatorController("OnDidModifyAnimatorController");
MessageIdentifier kDidModifyMotion("OnDidModifyMotion");
MessageIdentifier kDidVelocityChange("OnDidVelocityChange", MessageIdentifier::kDontSendToDisabled,
                                     kMessageParamVelocity);
MessageIdentifier kDidModifyAvatar("OnDidModifyAvatar");
MessageIdentifier kOnRectTransformRemoved("OnRectTransformRemoved", kSend);
MessageIdentifier kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange", kSend);
MessageIdentifier kCanvasGroupChanged("OnCanvasGroupChanged", kSend);
MessageIdentifier kCanvasHierarchyChanged("OnCanvasHierarchyChanged", kSend);
