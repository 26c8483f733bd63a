// Game objects and components: component list, activation walk, active
// lists, message delivery and the class-level message tables.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageReceiversEpoch.h"
#include "Runtime/BaseClasses/ObjectTableEpoch.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IRectTransforms.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Vexel
{
namespace
{
GameObjectManager* gGameObjectManager = nullptr;
MessageForwarders* gRegisteredForwarders = nullptr;

constexpr int kTransformClassID = 4;
constexpr int kRectTransformClassID = 224;

// An error about a loaded object, with the object as context.
void LogLoadError(const Object& context, const std::string& message)
{
    DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeError, context.GetInstanceID());
}

void GrowRegisteredForwarders(int classID)
{
    if (gRegisteredForwarders == nullptr)
        gRegisteredForwarders = new MessageForwarders();
    const size_t size = static_cast<size_t>(std::max(classID, GetHighestGOComponentClassID())) + 1;
    if (gRegisteredForwarders->size() < size)
        gRegisteredForwarders->resize(size);
}
} // namespace

MessageHandler* GameObject::ms_MessageHandler = nullptr;

// --- Component ---

Component::Component(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

void Component::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    GameObject* gameObject = m_GameObject;
    // A loaded component whose game object does not list it would outlive
    // that game object (which destroys only what it lists) and keep
    // pointing at it: it is left without one.
    if ((mode & kDidLoadFromDisk) != 0 && gameObject != nullptr && gameObject->GetComponentIndex(this) == -1)
    {
        LogLoadError(*this, Format("The game object %s does not list its component %s; the component is detached",
                                   gameObject->GetName(), GetClassName().c_str()));
        m_GameObject = nullptr;
    }
}

bool Component::IsActive() const
{
    GameObject* gameObject = m_GameObject;
    return gameObject != nullptr && gameObject->IsActive();
}

const char* Component::GetName() const
{
    if (GameObject* gameObject = m_GameObject)
        return gameObject->GetName();
    return GetClassName().c_str();
}

void Component::SetName(const char* name)
{
    if (GameObject* gameObject = m_GameObject)
        gameObject->SetName(name);
}

void Component::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* gameObject = m_GameObject)
        gameObject->SendMessageAny(message, data);
}

void Component::CheckConsistency()
{
    Super::CheckConsistency();
    GameObject* gameObject = m_GameObject;
    if (gameObject == nullptr || gameObject->GetComponentIndex(this) != -1)
        return;
    ErrorStringObject(std::string("CheckConsistency: GameObject does not reference component ") + GetClassName() +
                          ". Fixing.",
                      gameObject);
    gameObject->AddComponentInternal(this);
}

// --- GameObject ---

GameObject::GameObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode), m_ActiveGONode(this)
{
    m_Name.create_empty();
}

GameObject::~GameObject()
{
    m_ActiveGONode.RemoveFromList();
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.assign(name ? name : "", static_cast<ConstantString::LabelIdentifier>(GetMemoryLabel().label));
}

void GameObject::SetHideFlags(int flags)
{
    Super::SetHideFlags(flags);
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = ResolvePair(m_Component[i]))
            component->SetHideFlags(flags);
}

void GameObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kDidLoadFromDisk) != 0)
        RepairLoadedComponents();
    // Components read from a file were attached without being told the
    // mask, so a transform would never announce its changes to a loaded
    // camera, light or renderer: announce the mask as any change does.
    SetSupportedMessagesDirty();
    UpdateActiveGONode();
}

bool GameObject::IsActive() const
{
    if (m_IsActiveCached != -1)
        return m_IsActiveCached != 0;
    m_IsActiveCached = m_IsActive && !IsPersistent();
    if (m_IsActiveCached)
    {
        if (Component* transform = QueryComponentTransform())
        {
            Transform* parent = static_cast<Transform*>(transform)->GetParent();
            if (parent != nullptr)
            {
                GameObject* parentObject = parent->GetGameObjectPtr();
                m_IsActiveCached = parentObject != nullptr && parentObject->IsActive();
            }
        }
    }
    return m_IsActiveCached != 0;
}

void GameObject::SetSelfActive(bool state)
{
    if (state)
        Activate();
    else
        Deactivate(kNormalDeactivate);
}

void GameObject::Activate()
{
    if (IsActive())
        return;
    m_IsActive = true;
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    if (IsActive())
    {
        m_IsActive = false;
        ActivateAwakeRecursively(operation);
    }
    else
        m_IsActive = false;
}

void GameObject::TransformParentHasChanged()
{
    if (m_IsActiveCached != -1)
        ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::ActivateAwakeRecursively(DeactivateOperation operation)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    ActivateAwakeRecursivelyInternal(operation, queue);
    queue.AwakeFromLoad(kActivateAwakeFromLoad);
}

void GameObject::ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue)
{
    if (m_IsActivating)
    {
        DebugStringToFile("GameObject is already being activated or deactivated.", 0, "", __LINE__, kLogModeError,
                          GetInstanceID());
        return;
    }
    m_IsActivating = true;

    bool changed;
    bool now;
    if (m_IsActiveCached == -1)
    {
        changed = true;
        now = IsActive();
    }
    else
    {
        const bool old = m_IsActiveCached != 0;
        m_IsActiveCached = -1;
        now = IsActive();
        changed = old != now;
    }

    if (Transform* transform = static_cast<Transform*>(QueryComponentTransform()))
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            transform->PrefetchChildWalk(i);
            Transform* childTransform = transform->GetChild(i);
            if (GameObject* child = childTransform ? childTransform->GetGameObjectPtr() : nullptr)
                child->ActivateAwakeRecursivelyInternal(operation, queue);
        }
    }

    if (changed)
    {
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = ResolvePair(m_Component[i]);
            if (component == nullptr)
                continue;
            if (now)
            {
                component->SetGameObjectInternal(this);
                queue.Add(*component);
            }
            else
                component->Deactivate(operation);
        }
        if (now)
            UpdateActiveGONode();
        else
            m_ActiveGONode.RemoveFromList();
    }
    m_IsActivating = false;
}

void GameObject::UpdateActiveGONode()
{
    m_ActiveGONode.RemoveFromList();
    if (!IsActive() || gGameObjectManager == nullptr)
        return;
    if (m_Tag != 0)
        gGameObjectManager->m_TaggedNodes.push_back(m_ActiveGONode);
    else
        gGameObjectManager->m_ActiveNodes.push_back(m_ActiveGONode);
}

void GameObject::WillDestroyGameObject()
{
    m_IsDestroying = true;
    // Resolved before the copy, so the list keeps what resolving found.
    for (const ComponentPair& pair : m_Component)
        ResolvePair(pair);
    // The callbacks see a copy, as they may change the list: on the stack
    // for the few components most game objects have, as the destruction
    // of a large hierarchy makes one copy per game object.
    constexpr size_t kStackComponents = 8;
    ComponentPair stackCopy[kStackComponents];
    Container heapCopy;
    const size_t count = m_Component.size();
    const ComponentPair* components = stackCopy;
    if (count <= kStackComponents)
        std::copy(m_Component.begin(), m_Component.end(), stackCopy);
    else
    {
        heapCopy = m_Component;
        components = heapCopy.data();
    }
    for (size_t i = 0; i < count; ++i)
        if (Component* component = ResolvePair(components[i]))
            component->WillDestroyComponent();
}

// --- repairs ---

Component* GameObject::ResolvePair(const ComponentPair& pair) const
{
    if (pair.component.IsResolved())
        return pair.component;
    Component* component = pair.component;
    if (component == nullptr || component->GetClassID() == pair.classID)
        return component;
    LogLoadError(*this, Format("The component list of game object %s names class %s for a component of class %s; "
                               "the entry reads as null",
                               GetName(), Object::ClassIDToString(pair.classID).c_str(),
                               component->GetClassName().c_str()));
    pair.component.SetNullResolved();
    // Not listed any more, it must not keep pointing here.
    if (component->GetGameObjectInstanceID() == GetInstanceID())
        component->SetGameObjectInternal(nullptr);
    return nullptr;
}

// Every entry of a loaded list must be a component of this game object, at
// most once, with one transform: the hierarchy destruction deletes what
// the list holds, so an entry owned elsewhere or listed twice would be
// deleted twice, and the children of a second transform would be left
// pointing at a deleted parent. Such entries are dropped with an error; a
// component without a game object is claimed, as the consistency check
// does.
void GameObject::RepairLoadedComponents()
{
    bool hasTransform = false;
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = ResolvePair(m_Component[i]);
        if (component == nullptr)
        {
            ++i;
            continue;
        }
        const char* problem = nullptr;
        GameObject* owner = component->GetGameObjectPtr();
        if (owner == nullptr)
        {
            LogLoadError(*this,
                         "Component (" + component->GetClassName() + ") has a broken GameObject reference. Fixing!");
            component->SetGameObjectInternal(this);
        }
        else if (owner != this)
            problem = "belongs to another game object";
        for (size_t j = 0; j < i && problem == nullptr; ++j)
            if (m_Component[j].component == component)
                problem = "is listed twice";
        const bool isTransform = component->IsDerivedFrom(Transform::kClassID);
        if (problem == nullptr && isTransform && hasTransform)
            problem = "is a second transform";
        if (problem == nullptr)
        {
            hasTransform = hasTransform || isTransform;
            ++i;
            continue;
        }
        LogLoadError(*this, Format("The component %s listed by game object %s %s; it is removed from the list",
                                   component->GetClassName().c_str(), GetName(), problem));
        m_Component.erase(m_Component.begin() + static_cast<long>(i));
        RaiseMessageReceiversEpoch();
        if (owner == this && GetComponentIndex(component) == -1)
            component->SetGameObjectInternal(nullptr);
    }
}

void GameObject::EnsureUniqueTransform(bool laterWins, bool includePersistent)
{
    Transform* chosen = nullptr;
    int chosenIndex = -1;
    bool mixed = false;
    for (int i = 0; i < GetComponentCount(); ++i)
    {
        Component* component = ResolvePair(m_Component[i]);
        if (component == nullptr ||
            (component->GetClassID() != kTransformClassID && component->GetClassID() != kRectTransformClassID))
            continue;
        Transform* found = static_cast<Transform*>(component);
        if (chosen == nullptr)
        {
            chosen = found;
            chosenIndex = i;
            continue;
        }
        if (!includePersistent && IsPersistent())
            return;
        const bool sameClass = found->GetClassID() == chosen->GetClassID();
        const bool firstMixedPair = !sameClass && !mixed;
        mixed = mixed || firstMixedPair;
        const bool chosenWins =
            !firstMixedPair || (chosen->GetClassID() == kRectTransformClassID && !laterWins);
        Transform* loser = chosenWins ? found : chosen;
        const int loserIndex = chosenWins ? i : chosenIndex;
        MergeTransformComponents(*loser, chosenWins ? *chosen : *found, firstMixedPair);
        RemoveComponentAtIndex(loserIndex);
        DestroySingleObject(loser);
        --i;
        if (!chosenWins)
        {
            chosen = found;
            chosenIndex = i;
        }
    }
    if (chosen == nullptr)
    {
        DebugStringToFile("Transform component could not be found on game object. Adding one!", 0, "", __LINE__,
                          kLogModeError, GetInstanceID());
        // Added as any transform is, which puts it first already.
        Component* added = AddComponentUnchecked(*this, kTransformClassID, nullptr, nullptr, nullptr);
        chosenIndex = added != nullptr ? GetComponentIndex(added) : 0;
    }
    if (chosenIndex > 0)
    {
        std::swap(m_Component[0], m_Component[chosenIndex]);
        RaiseMessageReceiversEpoch();
    }
}

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    for (size_t i = 0; i < m_Component.size();)
    {
        if (IsObjectAvailable(m_Component[i].component.GetInstanceID()))
        {
            ++i;
            continue;
        }
        DebugStringToFile((std::string("Component ") + Object::ClassIDToString(m_Component[i].classID) +
                           " could not be loaded when loading game object. Cleaning up!")
                              .c_str(),
                          0, "", __LINE__, kLogModeError, GetInstanceID());
        m_Component.erase(m_Component.begin() + i);
        RaiseMessageReceiversEpoch();
    }
    for (ComponentPair& pair : m_Component)
        ResolvePair(pair);
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = ResolvePair(m_Component[i]);
        if (component == nullptr || (component->GetGameObjectPtr() != nullptr && component->GetGameObjectPtr() != this))
        {
            const std::string className =
                component ? component->GetClassName() : Object::ClassIDToString(m_Component[i].classID);
            DebugStringToFile(("Failed to load component (" + className + ")! Removing it!").c_str(), 0, "",
                              __LINE__, kLogModeError, GetInstanceID());
            if (component != nullptr)
                component->SetHideFlags(13);
            m_Component.erase(m_Component.begin() + i);
            RaiseMessageReceiversEpoch();
            continue;
        }
        if (component->GetGameObjectPtr() == nullptr)
        {
            component->SetGameObjectInternal(this);
            DebugStringToFile(("Component (" + component->GetClassName() + ") has a broken GameObject reference. Fixing!")
                                  .c_str(),
                              0, "", __LINE__, kLogModeError, GetInstanceID());
            continue;
        }
        ++i;
    }
    EnsureUniqueTransform(false, false);
}

void MergeTransformComponents(Transform& source, Transform& target, bool copyValues)
{
    // Children, receivers and pending changes move between transforms.
    RaiseMessageReceiversEpoch();
    const Quaternionf rotation = source.m_LocalRotation;
    const Vector3f position = source.m_LocalPosition;
    const Vector3f scale = source.m_LocalScale;
    target.m_HasTransformChangedReceivers = source.m_HasTransformChangedReceivers;

    if (Transform* father = source.GetParent())
    {
        source.m_Father = nullptr;
        const int slot = father->Find(&source);
        if (slot < father->GetChildrenCount())
        {
            if (target.GetParent() != nullptr)
                father->ClearChild(&source);
            else
            {
                father->m_Children[slot] = ImmediatePtr<Transform>(&target);
                target.m_Father = father;
            }
        }
    }
    for (size_t i = 0; i < source.m_Children.size(); ++i)
    {
        Transform* child = source.m_Children[i];
        if (child == nullptr || child->GetParent() == &target)
            continue;
        child->m_Father = &target;
        target.m_Children.push_back(ImmediatePtr<Transform>(child));
    }
    source.m_Children.clear();

    if (copyValues)
    {
        // A rect transform's anchored position belongs to the UI module.
        if (target.GetClassID() == kRectTransformClassID)
            if (IRectTransforms* rectTransforms = GetIRectTransforms())
                rectTransforms->SetAnchoredPosition(target, Vector2f(position.x, position.y));
        target.m_LocalPosition = position;
        target.m_LocalRotation = rotation;
        target.m_LocalScale = scale;
        target.m_PendingChanges |= Transform::kPositionRotationScale;
        target.RecalculateTransformType();
    }
}

// --- components ---

void GameObject::AddComponentInternal(Component* component)
{
    m_Component.push_back(ComponentPair{component->GetClassID(), ImmediatePtr<Component>(component)});
    RaiseMessageReceiversEpoch();
    component->SetHideFlags(GetHideFlags());
    component->SetGameObjectInternal(this);
    component->AwakeFromLoad(IsActive() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
    MessageData data;
    data.SetPointer(component, Component::kClassID);
    SendMessageAny(kDidAddComponent, data);
    SetSupportedMessagesDirty();
}

void GameObject::AddComponentInternal(GameObject& gameObject, Component& component)
{
    gameObject.m_Component.push_back(ComponentPair{component.GetClassID(), ImmediatePtr<Component>(&component)});
    RaiseMessageReceiversEpoch();
    component.SetGameObjectInternal(&gameObject);
}

void GameObject::RemoveComponentAtIndex(int index)
{
    Component* component = ResolvePair(m_Component[index]);
    m_Component.erase(m_Component.begin() + index);
    RaiseMessageReceiversEpoch();
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);
    SetSupportedMessagesDirty();
}

int GameObject::GetComponentIndex(Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (ResolvePair(m_Component[i]) == component)
            return static_cast<int>(i);
    return -1;
}

// An entry whose component did not load reads as null and does not hide a
// later component of the class.
Component* GameObject::QueryComponentExactTypeImplementation(int classID) const
{
    for (const ComponentPair& pair : m_Component)
        if (pair.classID == classID)
            if (Component* component = ResolvePair(pair))
                return component;
    return nullptr;
}

Component* GameObject::QueryComponentImplementation(int classID) const
{
    for (const ComponentPair& pair : m_Component)
        if (Object::IsDerivedFromClassID(pair.classID, classID))
            if (Component* component = ResolvePair(pair))
                return component;
    return nullptr;
}

Component* GameObject::QueryComponentTransform() const
{
    for (const ComponentPair& pair : m_Component)
        if (pair.classID == kTransformClassID || pair.classID == kRectTransformClassID)
            if (Component* component = ResolvePair(pair))
                return component;
    return nullptr;
}

int GameObject::CountDerivedComponents(int classID) const
{
    int count = 0;
    for (const ComponentPair& pair : m_Component)
        count += Object::IsDerivedFromClassID(pair.classID, classID) ? 1 : 0;
    return count;
}

// --- messages ---

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler& handler = GetMessageHandler();
    // A receiver may destroy this game object (and its component list with
    // it): the walk ends there. Only a receiver that removed some object
    // from the table can have, so the table is asked only then.
    const int self = GetInstanceID();
    const int messageID = message.messageID;
    const MessagePtr* callbacks = handler.GetMessageCallbacks(messageID);
    if (callbacks == nullptr)
        return;
    const unsigned classCount = static_cast<unsigned>(handler.GetClassCount());
    uint64_t epoch = GetObjectTableEpoch();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const ComponentPair& pair = m_Component[i];
        const unsigned classID = static_cast<unsigned>(pair.classID);
        const MessagePtr callback = classID < classCount ? callbacks[classID] : nullptr;
        if (callback == nullptr)
            continue;
        // Resolved pairs, the common case, without the call.
        Component* component = pair.component.IsResolved() ? static_cast<Component*>(pair.component) : ResolvePair(pair);
        if (component == nullptr)
            continue;
        callback(static_cast<Object*>(component), messageID, data);
        const uint64_t now = GetObjectTableEpoch();
        if (now == epoch)
            continue;
        if (Object::IDToPointerNoThreadCheck(self) != this)
            return;
        epoch = now;
    }
}

bool GameObject::HasMessageCallbackBesides(const MessageIdentifier& message, const Component* except) const
{
    const MessageHandler& handler = GetMessageHandler();
    const MessagePtr* callbacks = handler.GetMessageCallbacks(message.messageID);
    if (callbacks == nullptr)
        return false;
    const unsigned classCount = static_cast<unsigned>(handler.GetClassCount());
    for (const ComponentPair& pair : m_Component)
    {
        const unsigned classID = static_cast<unsigned>(pair.classID);
        if (classID >= classCount || callbacks[classID] == nullptr)
            continue;
        if (pair.component.IsResolved() && static_cast<Component*>(pair.component) == except)
            continue;
        return true;
    }
    return false;
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    const MessageHandler& handler = GetMessageHandler();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].classID;
        if (!handler.HasMessageCallback(message.messageID, classID))
            continue;
        Component* component = ResolvePair(m_Component[i]);
        if (component != nullptr &&
            handler.WillHandleMessage(static_cast<Object*>(component), classID, message.messageID))
            return true;
    }
    return false;
}

int GameObject::GetSupportedMessagesRecalculate()
{
    int mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = ResolvePair(m_Component[i]))
            mask |= component->CalculateSupportedMessages();
    return mask;
}

void GameObject::SetSupportedMessagesDirty()
{
    RaiseMessageReceiversEpoch();
    const int oldMask = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    m_SupportedMessages = GetSupportedMessagesRecalculate();
    if (m_SupportedMessages == oldMask)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = ResolvePair(m_Component[i]))
            component->SupportedMessagesDidChange(m_SupportedMessages);
}

void GameObject::CheckStoredLayer()
{
    if (m_Layer <= 31u)
        return;
    ErrorString(Format("The game object %s is stored in layer %u; layers are 0 to 31, layer 0 is used", GetName(),
                       m_Layer));
    m_Layer = 0;
}

void GameObject::SetLayer(int layer)
{
    if (static_cast<unsigned>(layer) > 31u)
    {
        ErrorString("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = static_cast<uint32_t>(layer);
    MessageData data;
    SendMessageAny(kLayerChanged, data);
}

void GameObject::InitializeMessageIdentifiers()
{
    delete ms_MessageHandler;
    ms_MessageHandler = new MessageHandler();
    delete gRegisteredForwarders;
    gRegisteredForwarders = new MessageForwarders();
    ms_MessageHandler->InitializeMessageIdentifiers();
}

void GameObject::RegisterMessageHandler(int classID, const MessageIdentifier& message, MessagePtr handler,
                                        int parameterClassID)
{
    GrowRegisteredForwarders(classID);
    (*gRegisteredForwarders)[classID].RegisterMessageCallback(message.messageID, handler, parameterClassID);
}

void GameObject::RegisterAllMessagesHandler(int classID, MessagePtr handler, CanHandleMessagePtr canHandle)
{
    GrowRegisteredForwarders(classID);
    (*gRegisteredForwarders)[classID].RegisterAllMessagesCallback(handler, canHandle);
}

void GameObject::InitializeMessageHandlers()
{
    std::vector<int> classes;
    Object::FindAllDerivedClasses(Object::kClassID, classes, false);
    int highest = 0;
    for (int classID : classes)
        highest = std::max(highest, classID);
    GrowRegisteredForwarders(highest);
    MessageForwarders& forwarders = *gRegisteredForwarders;
    for (int classID : classes)
    {
        for (int base = Object::GetSuperClassID(classID); base > 0; base = Object::GetSuperClassID(base))
            forwarders[classID].AddBaseMessages(forwarders[base]);
    }
    ms_MessageHandler->Initialize(forwarders);
    forwarders.clear();
}

void GameObject::InitializeClass()
{
    GameObjectManager::StaticInitialize();
}

void GameObject::CleanupClass()
{
    GameObjectManager::StaticDestroy();
    delete ms_MessageHandler;
    ms_MessageHandler = nullptr;
    delete gRegisteredForwarders;
    gRegisteredForwarders = nullptr;
}

// --- manager and free functions ---

void GameObjectManager::StaticInitialize()
{
    if (gGameObjectManager == nullptr)
        gGameObjectManager = VX_NEW(GameObjectManager, kMemBaseObject)();
}

void GameObjectManager::StaticDestroy()
{
    if (gGameObjectManager == nullptr)
        return;
    gGameObjectManager->m_TaggedNodes.clear();
    gGameObjectManager->m_ActiveNodes.clear();
    VX_DELETE(gGameObjectManager, kMemBaseObject);
    gGameObjectManager = nullptr;
}

GameObjectManager& GetGameObjectManager()
{
    return *gGameObjectManager;
}

bool HasGameObjectManager()
{
    return gGameObjectManager != nullptr;
}

int GetHighestGOComponentClassID()
{
    static int highest = -1;
    if (highest < 0)
    {
        std::vector<int> classes;
        Object::FindAllDerivedClasses(Component::kClassID, classes, false);
        highest = 0;
        for (int classID : classes)
            highest = std::max(highest, classID);
    }
    return highest;
}

void SendMessageDirect(Object& target, const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler* handler = GameObject::FindMessageHandler();
    if (handler == nullptr)
        return;
    const int classID = target.GetClassID();
    if (handler->HasMessageCallback(message.messageID, classID))
        handler->HandleMessage(&target, classID, message.messageID, data);
}
} // namespace Vexel
