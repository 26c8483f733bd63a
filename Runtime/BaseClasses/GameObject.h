// Vexel::Component (the base of everything attached to a game object),
// Vexel::GameObject (the scene entity: ordered components, layer, tag, name,
// active state and message delivery) and Vexel::GameObjectManager (the
// lists of active game objects that tag and path searches walk).
#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageReceiversEpoch.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LinkedList.h"

class AwakeFromLoadQueue;

namespace Vexel
{
class GameObject;

enum DeactivateOperation
{
    kNormalDeactivate = 0,
    kWillDestroySingleComponentDeactivate = 2,
    kWillDestroyGameObjectDeactivate = 3,
};

// Bits of the supported-messages mask.
enum SupportedMessages
{
    kHasCollisionStay = 1,
    kHasCollisionEnterExit = 2,
    kTransformChangedMessage = 8,
    kHasOnWillRenderObject = 16,
    kSupportsVelocityChanged = 32,
    kHasOnAnimatorMove = 64,
    kHasOnAnimatorIK = 128,
    kHasCollision2D = 256,
};

class Component : public EditorExtension
{
    VX_DECLARE_OBJECT(Component, EditorExtension, 2, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Component)
public:
    Component(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    const char* GetName() const override;
    void SetName(const char* name) override;

    virtual int CalculateSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(int) {}
    virtual void WillDestroyComponent() {}
    virtual void Deactivate(DeactivateOperation) {}

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    bool IsActive() const;
    // Written only by the game object and the repairs.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }
    int GetGameObjectInstanceID() const { return m_GameObject.GetInstanceID(); }
    // For walks that read ahead: the game object once resolved, else null,
    // and a read ahead of its first bytes; neither resolves anything.
    GameObject* GetGameObjectIfResolved() const { return m_GameObject.GetIfResolved(); }
    void PrefetchGameObject(size_t bytes) const { m_GameObject.Prefetch(bytes); }

    void SendMessageAny(const MessageIdentifier& message, MessageData& data);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if ((transfer.GetFlags() & kCloningTransferFlag) == 0)
            transfer.Transfer(m_GameObject, "m_GameObject", kPPtrMetaFlags);
    }

    static constexpr int kCloningTransferFlag = 0x4000;
    static constexpr int kPPtrMetaFlags = 0x10041;

private:
    ImmediatePtr<GameObject> m_GameObject;
};

class GameObject : public EditorExtension
{
    VX_DECLARE_OBJECT(GameObject, EditorExtension, 1, false)
    VX_DECLARE_TRANSFER_REDIRECTS(GameObject)
public:
    struct ComponentPair
    {
        int classID;
        ImmediatePtr<Component> component;

        static const char* GetTypeString() { return "pair"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(classID, "first");
            transfer.Transfer(component, "second");
        }
    };
    typedef std::vector<ComponentPair> Container;

    static constexpr int kClassVersion = 4;

    GameObject(MemLabelId label, ObjectCreationMode mode);
    ~GameObject() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(int flags) override;

    // --- active state ---
    bool IsActive() const;
    bool IsSelfActive() const { return m_IsActive; }
    void SetSelfActive(bool state);
    void Activate();
    void Deactivate(DeactivateOperation operation);
    void ActivateAwakeRecursively(DeactivateOperation operation = kNormalDeactivate);
    // Queues the components that become active, to be awoken after the
    // whole walk in the queue's order.
    void ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue);
    void TransformParentHasChanged();
    void UpdateActiveGONode();
    bool IsActivating() const { return m_IsActivating; }
    bool IsDestroying() const { return m_IsDestroying; }
    void WillDestroyGameObject();

    // --- components ---
    void AddComponentInternal(Component* component);
    static void AddComponentInternal(GameObject& gameObject, Component& component);
    void RemoveComponentAtIndex(int index);
    int GetComponentCount() const { return static_cast<int>(m_Component.size()); }
    Component* GetComponentPtrAtIndex(int index) const { return ResolvePair(m_Component[index]); }
    Component& GetComponentAtIndex(int index) const { return *ResolvePair(m_Component[index]); }
    int GetComponentClassIDAtIndex(int index) const { return m_Component[index].classID; }
    int GetComponentIndex(Component* component) const;
    const Container& GetComponentContainerInternal() const { return m_Component; }

    Component* QueryComponentExactTypeImplementation(int classID) const;
    Component* QueryComponentImplementation(int classID) const;
    Component* QueryComponentTransform() const;
    // Merges surplus transforms into one and moves it to the front; adds
    // one when there is none.
    void EnsureUniqueTransform(bool laterWins, bool includePersistent);
    int CountDerivedComponents(int classID) const;
    template <class T>
    T* QueryComponent() const
    {
        return static_cast<T*>(QueryComponentImplementation(T::kClassID));
    }

    // --- messages ---
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    // Whether a component other than except is of a class that takes the
    // message; a component not loaded yet counts as such.
    bool HasMessageCallbackBesides(const MessageIdentifier& message, const Component* except) const;
    bool WillHandleMessage(const MessageIdentifier& message);
    void SetSupportedMessagesDirty();
    int GetSupportedMessages() const { return m_SupportedMessages; }
    int GetSupportedMessagesRecalculate();

    static MessageHandler& GetMessageHandler() { return *ms_MessageHandler; }
    // Null before the message identifiers are set up and after clean-up.
    static const MessageHandler* FindMessageHandler() { return ms_MessageHandler; }
    static void InitializeMessageIdentifiers();
    static void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessagePtr handler,
                                       int parameterClassID);
    static void RegisterAllMessagesHandler(int classID, MessagePtr handler, CanHandleMessagePtr canHandle);
    static void InitializeMessageHandlers();

    // --- class hooks ---
    static void InitializeClass();
    static void CleanupClass();

    // --- attributes ---
    void SetLayer(int layer);
    int GetLayer() const { return static_cast<int>(m_Layer); }
    int GetTag() const { return m_Tag; }
    void SetIsStaticDeprecated(bool) {}

    ListNode<GameObject>& GetActiveGONode() { return m_ActiveGONode; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    uint32_t m_Layer = 0;
    uint16_t m_Tag = 0;

private:
    // The component of a pair, resolved on first use; a component of
    // another class than the pair names reads as null from then on, since
    // messages and queries go by the pair's class.
    Component* ResolvePair(const ComponentPair& pair) const;
    // Loaded lists may be damaged: see the definition.
    void RepairLoadedComponents();
    // A stored layer past 31 (every layer mask is shifted by it) becomes 0
    // with an error.
    void CheckStoredLayer();

    Container m_Component;
    bool m_IsActive = false;
    mutable int8_t m_IsActiveCached = -1;
    bool m_IsDestroying = false;
    bool m_IsActivating = false;
    int m_SupportedMessages = 0;
    ConstantString m_Name;
    ListNode<GameObject> m_ActiveGONode;

    static MessageHandler* ms_MessageHandler;
};

template <class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kClassVersion);
    if ((transfer.GetFlags() & Component::kCloningTransferFlag) == 0)
    {
        // A reader fills the list in place (one allocation per game object
        // loaded). Other visitors go through a plain vector so any visitor's
        // vector transfer applies; those that neither read nor write (the
        // reference remapper and collector) see the real list and may
        // rewrite its references.
        if (transfer.IsReading())
        {
            transfer.Transfer(m_Component, "m_Component", Component::kPPtrMetaFlags);
            m_Component.shrink_to_fit();
            RaiseMessageReceiversEpoch();
        }
        else
        {
            Container components = m_Component;
            transfer.Transfer(components, "m_Component", Component::kPPtrMetaFlags);
            if (!transfer.IsWriting())
            {
                m_Component.assign(components.begin(), components.end());
                m_Component.shrink_to_fit();
                RaiseMessageReceiversEpoch();
            }
        }
    }
    transfer.Transfer(m_Layer, "m_Layer");
    std::string name = transfer.IsWriting() ? std::string(m_Name.c_str()) : std::string();
    transfer.Transfer(name, "m_Name");
    transfer.Align();
    if (transfer.IsReading())
    {
        SetName(name.c_str());
        CheckStoredLayer();
    }
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
}

// The lists of active game objects: tagged first, then untagged.
class GameObjectManager
{
public:
    typedef List<ListNode<GameObject> > GameObjectList;

    GameObjectList m_TaggedNodes;
    GameObjectList m_ActiveNodes;

    static void StaticInitialize();
    static void StaticDestroy();
};

GameObjectManager& GetGameObjectManager();
// True between the game object's class initialisation and clean-up.
bool HasGameObjectManager();

int GetHighestGOComponentClassID();
void SendMessageDirect(Object& target, const MessageIdentifier& message, MessageData& data);
} // namespace Vexel
