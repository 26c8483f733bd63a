// MessageIdentifier: the named component messages (one static object per
// message) and MessageData, the argument a message carries. Every message
// gets a dense id at start-up, in byte-wise order of names.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NeighbourHooks.h"

// Parameter kinds beyond engine class ids.
enum MessageParameterKind
{
    kMessageParamNone = 0,
    kMessageParamInt = 100000,
    kMessageParamBool = 100001,
    kMessageParamFloat = 100002,
    kMessageParamScriptObject = 100003,
    kMessageParamCollision = 100004,
    kMessageParamVelocity = 100005,
    kMessageParamRootMotion = 100006,
    kMessageParamCollision2D = 100007,
};

// The argument of a message, handed by reference to every receiver in turn.
struct MessageData
{
    int type = kMessageParamNone;
    intptr_t data = 0;
    ScriptingWrapperPtr scriptParameter = nullptr;

    void SetInt(int value)
    {
        type = kMessageParamInt;
        data = value;
    }
    void SetBool(bool value)
    {
        type = kMessageParamBool;
        data = value;
    }
    void SetFloat(float value)
    {
        type = kMessageParamFloat;
        data = 0;
        std::memcpy(&data, &value, sizeof(value));
    }
    // An engine object (kind = its class id) or a record pointer.
    void SetPointer(const void* pointer, int kind)
    {
        type = kind;
        data = reinterpret_cast<intptr_t>(pointer);
    }
    void SetScriptObject(ScriptingWrapperPtr object)
    {
        type = kMessageParamScriptObject;
        scriptParameter = object;
    }

    int GetInt() const { return static_cast<int>(data); }
    bool GetBool() const { return data != 0; }
    float GetFloat() const
    {
        float value;
        std::memcpy(&value, &data, sizeof(value));
        return value;
    }
    template <class T>
    T* GetPointer() const
    {
        return reinterpret_cast<T*>(data);
    }
};

class MessageIdentifier
{
public:
    enum Options
    {
        kNoOptions = 0,
        // Also delivered to script components.
        kSendToScripts = 1,
        // Kept out of the id table: never gets an id, cannot be sent.
        kNotInIDTable = 2,
        // Not delivered to disabled script components.
        kDontSendToDisabled = 4,
    };

    typedef std::map<std::string, MessageIdentifier> SortedMessages;

    // Registers the identifier in the process-wide list.
    MessageIdentifier(const char* name, int options = kNoOptions, int parameterClassID = kMessageParamNone,
                      const char* scriptParameterName = nullptr);
    // Copies are table entries; they do not register.
    MessageIdentifier(const MessageIdentifier& other) = default;
    MessageIdentifier& operator=(const MessageIdentifier& other) = default;

    static std::vector<MessageIdentifier*>& GetRegisteredMessages();
    // Registered messages whose option 2 equals notInIDTable, by name.
    static SortedMessages GetSortedMessages(bool notInIDTable);
    static void Cleanup();

    const char* messageName;
    const char* scriptParameterName;
    int messageID;
    int parameterClassID;
    int options;
};

// The messages of the engine.
extern MessageIdentifier kForceRecreateCollider;
extern MessageIdentifier kAnimatorIK;
extern MessageIdentifier kAnimatorMove;
extern MessageIdentifier kAnimatorMoveBuiltin;
extern MessageIdentifier kPlayerFocus;
extern MessageIdentifier kPlayerPause;
extern MessageIdentifier kPlayerQuit;
extern MessageIdentifier kBecameInvisible;
extern MessageIdentifier kBecameVisible;
extern MessageIdentifier kBeforeTransformParentChanged;
extern MessageIdentifier kCanvasGroupChanged;
extern MessageIdentifier kCanvasHierarchyChanged;
extern MessageIdentifier kEnterContact;
extern MessageIdentifier kCollisionEnter2D;
extern MessageIdentifier kExitContact;
extern MessageIdentifier kCollisionExit2D;
extern MessageIdentifier kStayContact;
extern MessageIdentifier kCollisionStay2D;
extern MessageIdentifier kConnectedToServer;
extern MessageIdentifier kControllerColliderHit;
extern MessageIdentifier kDidAddComponent;
extern MessageIdentifier kDidModifyAnimatorController;
extern MessageIdentifier kDidModifyAvatar;
extern MessageIdentifier kDidModifyMesh;
extern MessageIdentifier kDidModifyBounds;
extern MessageIdentifier kDidDeleteMesh;
extern MessageIdentifier kDidModifyValidity;
extern MessageIdentifier kDidModifyMotion;
extern MessageIdentifier kDidVelocityChange;
extern MessageIdentifier kDisconnectedFromMasterServer;
extern MessageIdentifier kDisconnectedFromServer;
extern MessageIdentifier kConnectionAttemptFailed;
extern MessageIdentifier kMasterServerConnectionAttemptFailed;
extern MessageIdentifier kJointBreak;
extern MessageIdentifier kLayerChanged;
extern MessageIdentifier kLevelWasLoaded;
extern MessageIdentifier kMasterServerEvent;
extern MessageIdentifier kParticleCollisionEvent;
extern MessageIdentifier kPlayerConnected;
extern MessageIdentifier kPlayerDisconnected;
extern MessageIdentifier kPostRender;
extern MessageIdentifier kPreCull;
extern MessageIdentifier kPreRender;
extern MessageIdentifier kOnRectTransformDimensionsChange;
extern MessageIdentifier kOnRectTransformRemoved;
extern MessageIdentifier kServerInitialized;
extern MessageIdentifier kTerrainChanged;
extern MessageIdentifier kTransformChanged;
extern MessageIdentifier kTransformChildrenChanged;
extern MessageIdentifier kTransformParentChanged;
extern MessageIdentifier kEnterTrigger;
extern MessageIdentifier kTriggerEnter2D;
extern MessageIdentifier kExitTrigger;
extern MessageIdentifier kTriggerExit2D;
extern MessageIdentifier kStayTrigger;
extern MessageIdentifier kTriggerStay2D;
extern MessageIdentifier kOnWillRenderObject;
extern MessageIdentifier kRecreateRigidBodyDependencies2D;
extern MessageIdentifier kSetLightmapIndex;
extern MessageIdentifier kShiftLightmapIndex;
extern MessageIdentifier kDestroyedComponentNotification;
