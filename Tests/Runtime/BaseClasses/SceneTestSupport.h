// Test components for game objects, messages and behaviours: each records
// what reaches it (awakes, deactivations, messages, updates) into one shared
// event log, so tests can compare the order of events as a whole. The
// fixture brings up the message tables the way engine start-up does.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

inline std::vector<std::string>& SceneEventLog()
{
    static std::vector<std::string> log;
    return log;
}

inline void RecordSceneEvent(const std::string& who, const std::string& what)
{
    SceneEventLog().push_back(who + ":" + what);
}

// A plain component that records everything it is told.
class RecordingComponent : public Vexel::Component
{
    VX_DECLARE_OBJECT(RecordingComponent, Vexel::Component, 226, false)
public:
    RecordingComponent(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Vexel::Component::AwakeFromLoad(mode);
        RecordSceneEvent(tag, "awake" + std::to_string(mode));
        if (onAwake)
            onAwake(*this);
    }
    void Deactivate(Vexel::DeactivateOperation operation) override
    {
        RecordSceneEvent(tag, "deactivate" + std::to_string(operation));
        if (onDeactivate)
            onDeactivate(*this);
    }
    int CalculateSupportedMessages() override { return supportedMessages; }
    void SupportedMessagesDidChange(int mask) override { RecordSceneEvent(tag, "mask" + std::to_string(mask)); }
    void WillDestroyComponent() override
    {
        RecordSceneEvent(tag, "willDestroy");
        if (onWillDestroy)
            onWillDestroy(*this);
    }

    // Records the message name and its data word (an int or a pointer).
    static void OnMessage(void* receiver, int messageID, MessageData& data)
    {
        RecordingComponent& self = *static_cast<RecordingComponent*>(static_cast<Object*>(receiver));
        RecordSceneEvent(self.tag, std::string(Vexel::GameObject::GetMessageHandler().MessageIDToName(messageID)) +
                                       "(" + std::to_string(data.data) + ")");
        if (data.type == kMessageParamInt)
            ++data.data;  // the next receiver sees the change
        if (self.onMessage)
            self.onMessage(self, messageID);
    }

    std::string tag = "?";
    int supportedMessages = 0;
    void (*onAwake)(RecordingComponent&) = nullptr;
    void (*onDeactivate)(RecordingComponent&) = nullptr;
    void (*onWillDestroy)(RecordingComponent&) = nullptr;
    // Runs after a message is recorded.
    void (*onMessage)(RecordingComponent&, int messageID) = nullptr;
};

// Inherits every handler of RecordingComponent; may add its own.
class DerivedRecordingComponent : public RecordingComponent
{
    VX_DECLARE_OBJECT(DerivedRecordingComponent, RecordingComponent, 227, false)
public:
    DerivedRecordingComponent(MemLabelId label, ObjectCreationMode mode) : RecordingComponent(label, mode) {}

    static void OnOwnMessage(void* receiver, int messageID, MessageData&)
    {
        RecordingComponent& self = *static_cast<RecordingComponent*>(static_cast<Object*>(receiver));
        RecordSceneEvent(self.tag,
                         std::string("own ") + Vexel::GameObject::GetMessageHandler().MessageIDToName(messageID));
    }
};

// A behaviour that joins the update and late-update managers with its key
// and runs an optional action from its Update; with bindsUpdate, the update
// pass reaches its Update through a call bound to its node with the
// context it is given.
class RecordingBehaviour : public Behaviour
{
    VX_DECLARE_OBJECT(RecordingBehaviour, Behaviour, 228, false)
public:
    RecordingBehaviour(MemLabelId label, ObjectCreationMode mode)
        : Behaviour(label, mode), m_UpdateNode(this), m_LateNode(this)
    {
    }

    void Update() override
    {
        RecordSceneEvent(tag, "update");
        if (onUpdate)
            onUpdate(*this);
    }
    void LateUpdate() override { RecordSceneEvent(tag, "late"); }
    void AddToManager() override
    {
        RecordSceneEvent(tag, "add");
        if (bindsUpdate)
            m_UpdateNode.Bind(&BoundUpdate, this, nullptr, context);
        else
            m_UpdateNode.Unbind();
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
        GetLateBehaviourManager().AddBehaviour(m_LateNode, order);
    }
    void RemoveFromManager() override
    {
        RecordSceneEvent(tag, "remove");
        BaseBehaviourManager::RemoveBehaviour(m_UpdateNode);
        BaseBehaviourManager::RemoveBehaviour(m_LateNode);
    }

    std::string tag = "?";
    int order = -1;
    void (*onUpdate)(RecordingBehaviour&) = nullptr;
    RecordingBehaviour* other = nullptr;
    bool bindsUpdate = false;
    int context = 0;

private:
    static void BoundUpdate(const void*, BoundCallRun& run)
    {
        run.ForEach([](void* target) { static_cast<RecordingBehaviour*>(target)->Update(); });
    }

    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_LateNode;
};

// A script component as the engine sees one (it derives from the script
// component class, so it awakes after the other components and is stopped
// like one) without a script: it records joining and leaving its managers,
// and its own catch-all handler delivers a message when the "script" has a
// method of that name, holding back option-4 messages while disabled.
// Its class id is one no engine class takes (222 is the canvas renderer).
class RecordingScript : public MonoBehaviour
{
    VX_DECLARE_OBJECT(RecordingScript, MonoBehaviour, 217, false)
public:
    RecordingScript(MemLabelId label, ObjectCreationMode mode) : MonoBehaviour(label, mode) {}

    void AddToManager() override { RecordSceneEvent(tag, "add"); }
    void RemoveFromManager() override { RecordSceneEvent(tag, "remove"); }

    static void HandleNotifications(void* receiver, int messageID, MessageData&)
    {
        RecordingScript& self = *static_cast<RecordingScript*>(static_cast<Object*>(receiver));
        const MessageHandler& handler = Vexel::GameObject::GetMessageHandler();
        if (!self.methods.count(handler.MessageIDToName(messageID)))
            return;
        const MessageIdentifier message = handler.MessageIDToMessageIdentifier(messageID);
        if ((message.options & MessageIdentifier::kDontSendToDisabled) != 0 && !self.GetEnabled())
            return;
        RecordSceneEvent(self.tag, std::string("script ") + message.messageName);
    }
    static bool CanHandleNotifications(void* receiver, int messageID, MessageData&)
    {
        RecordingScript& self = *static_cast<RecordingScript*>(static_cast<Object*>(receiver));
        return self.methods.count(Vexel::GameObject::GetMessageHandler().MessageIDToName(messageID)) != 0;
    }

    std::string tag = "?";
    std::set<std::string> methods;
};

class SceneTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        SceneEventLog().clear();
        ObjectModelTest::SetUp();
        Vexel::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        RegisterTestHandlers();
        Vexel::GameObject::InitializeMessageHandlers();
    }
    void TearDown() override
    {
        ObjectModelTest::TearDown();
        SceneEventLog().clear();
    }
    void RegisterTestClasses() override
    {
        RegisterInitializeClassCallback(RecordingComponent::kClassID, &RecordingComponent::RegisterClass, nullptr,
                                        nullptr, nullptr);
        RegisterInitializeClassCallback(DerivedRecordingComponent::kClassID,
                                        &DerivedRecordingComponent::RegisterClass, nullptr, nullptr, nullptr);
        RegisterInitializeClassCallback(RecordingBehaviour::kClassID, &RecordingBehaviour::RegisterClass, nullptr,
                                        nullptr, nullptr);
        RegisterInitializeClassCallback(RecordingScript::kClassID, &RecordingScript::RegisterClass, nullptr, nullptr,
                                        nullptr);
    }
    // Runs between id assignment and building the tables.
    virtual void RegisterTestHandlers()
    {
        using Vexel::GameObject;
        GameObject::RegisterMessageHandler(RecordingComponent::kClassID, kDidAddComponent,
                                           &RecordingComponent::OnMessage, Vexel::Component::kClassID);
        GameObject::RegisterMessageHandler(RecordingComponent::kClassID, kLayerChanged, &RecordingComponent::OnMessage,
                                           0);
        GameObject::RegisterAllMessagesHandler(RecordingScript::kClassID, &RecordingScript::HandleNotifications,
                                               &RecordingScript::CanHandleNotifications);
    }

    // A game object with a transform (so it can sit in a hierarchy), named
    // name, optionally under parent, and with its own flag set.
    Vexel::GameObject& MakeNode(const char* name, Vexel::GameObject* parent = nullptr, bool active = true)
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName(name);
        Transform& transform = *NewObject<Transform>();
        transform.Reset();
        go.AddComponentInternal(&transform);
        if (parent != nullptr)
            transform.SetParent(&TransformOf(*parent), Transform::kWorldPositionStays);
        if (active)
            go.Activate();
        return go;
    }
    static Transform& TransformOf(Vexel::GameObject& go)
    {
        return *static_cast<Transform*>(go.QueryComponentTransform());
    }
    template <class T>
    T& AddRecorder(Vexel::GameObject& go, const std::string& tag)
    {
        T& component = *NewObject<T>();
        component.tag = tag;
        go.AddComponentInternal(&component);
        return component;
    }
};
