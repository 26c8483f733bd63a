// Adding components and creating game objects; destroying objects and
// hierarchies; the game-object queries and descriptions.
#include "Runtime/Misc/GameObjectUtility.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectTableEpoch.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IScriptComponents.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/DestructionHold.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Vexel
{
namespace
{
constexpr int kTransformClassID = 4;
constexpr int kCameraClassID = 20;
constexpr int kMonoBehaviourClassID = 114;
constexpr int kAssetBundleClassID = 142;
constexpr int kRectTransformClassID = 224;
constexpr int kMainCameraTag = 5;
constexpr int kGeneratedPrefabHideFlag = 8;

const char* kDestroyMultipleTimes =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char* kDestroyWhileActivating = "Cannot destroy GameObject while it is being activated or deactivated.";

const char* ClassName(int classID)
{
    return Object::ClassIDToString(classID).c_str();
}

void SetError(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
}

void LogError(const std::string& text, const Object* context)
{
    DebugStringToFile(text.c_str(), 0, "", __LINE__, kLogModeError, context ? context->GetInstanceID() : 0);
}

Transform* TransformOf(const GameObject& gameObject)
{
    return static_cast<Transform*>(gameObject.QueryComponentTransform());
}

bool IsAbstractClass(int classID)
{
    const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    return rtti != nullptr && rtti->isAbstract;
}

bool IsDerivedFromAny(int classID, const ComponentClassIDSet& bases)
{
    for (int base : bases)
        if (Object::IsDerivedFromClassID(classID, base))
            return true;
    return false;
}

// ---- script components ----

// What the core asks of script components goes to the script side the
// script bridge installs; without it there are no script components.

MonoScript* RuntimeScriptOf(ScriptingClassPtr klass)
{
    IScriptComponents* scripts = GetIScriptComponents();
    return klass != nullptr && scripts != nullptr ? scripts->FindRuntimeScript(klass) : nullptr;
}

// The script-component steps of planning an addition (the script's type,
// DisallowMultipleComponent, the types the script requires).
bool CollectScriptRequirements(GameObject& gameObject, ScriptingClassPtr scriptingClass, AddComponentDataList& toAdd,
                               AddComponentDataList& visited, std::string* error)
{
    IScriptComponents* scripts = GetIScriptComponents();
    return scripts == nullptr || scripts->CollectScriptRequirements(gameObject, scriptingClass, toAdd, visited, error);
}

void AddComponentsFromVAList(GameObject& gameObject, const char* componentName, va_list names)
{
    for (const char* name = componentName; name != nullptr; name = va_arg(names, const char*))
    {
        std::string error;
        if (AddComponent(gameObject, name, &error) == nullptr)
            LogError(error, &gameObject);
    }
}

GameObject& CreateGameObjectFromVAList(const std::string& name, bool activate, const int* hideFlags,
                                       const char* componentName, va_list names)
{
    GameObject& gameObject = *static_cast<GameObject*>(
        Object::Produce(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (hideFlags != nullptr)
        gameObject.SetHideFlags(*hideFlags);
    gameObject.Reset();
    gameObject.SetName(name.c_str());
    gameObject.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (activate)
        gameObject.Activate();
    AddComponentsFromVAList(gameObject, componentName, names);
    return gameObject;
}

bool ParentIsActivating(const GameObject& gameObject)
{
    Transform* transform = TransformOf(gameObject);
    Transform* parent = transform ? transform->GetParent() : nullptr;
    GameObject* parentObject = parent ? parent->GetGameObjectPtr() : nullptr;
    return parentObject != nullptr && parentObject->IsActivating();
}

// A script component whose destruction has begun (its OnDestroy may be
// running): destroying it again would free it under its own callback.
bool IsScriptComponentBeingDestroyed(Component& component)
{
    IScriptComponents* scripts = GetIScriptComponents();
    return scripts != nullptr && scripts->IsBeingDestroyed(component);
}

void DestroyComponentHighLevel(Component& component, bool skipDependencyCheck)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (IsScriptComponentBeingDestroyed(component))
    {
        LogError(kDestroyMultipleTimes, nullptr);
        return;
    }
    if (gameObject == nullptr)
    {
        component.WillDestroyComponent();
        DestroySingleObject(&component);
        return;
    }
    if (GetDisableImmediateDestruction())
    {
        LogError("Destroying components immediately is not permitted during physics trigger/contact, animation "
                 "event callbacks or OnValidate. You must use Destroy instead.",
                 &component);
        return;
    }
    if (gameObject->IsDestroying())
    {
        LogError(kDestroyMultipleTimes, nullptr);
        return;
    }
    if (gameObject->IsActivating())
    {
        LogError("Cannot destroy Component while GameObject is being activated or deactivated.", gameObject);
        return;
    }
    std::string reason;
    if (!skipDependencyCheck && !CanReplaceComponent(component, 0, &reason))
    {
        LogError(reason, &component);
        return;
    }
    if (component.GetClassID() == kRectTransformClassID)
    {
        LogError(Format("Can't destroy RectTransform component of '%s'. If you want to destroy the game object, "
                        "please call 'Destroy' on the game object instead. Destroying the RectTransform component "
                        "is not allowed.",
                        gameObject->GetName()),
                 &component);
        return;
    }

    // The component's own deactivation or destruction callback may destroy
    // it; then there is nothing left to do.
    const int instanceID = component.GetInstanceID();
    if (gameObject->IsActive())
    {
        component.Deactivate(kWillDestroySingleComponentDeactivate);
        if (Object::IDToPointerNoThreadCheck(instanceID) != &component)
            return;
    }
    component.WillDestroyComponent();
    if (Object::IDToPointerNoThreadCheck(instanceID) != &component)
        return;
    gameObject = component.GetGameObjectPtr();
    const int index = gameObject ? gameObject->GetComponentIndex(&component) : -1;
    if (index == -1)
        LogError("Component Removing internal failure", nullptr);
    else
        gameObject->RemoveComponentAtIndex(index);
    DestroySingleObject(&component);
}

void DestroyGameObjectHighLevel(GameObject& gameObject)
{
    if (GetDisableImmediateDestruction())
    {
        LogError("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation "
                 "event callbacks or OnValidate. You must use Destroy instead.",
                 &gameObject);
        return;
    }
    if (gameObject.IsDestroying())
    {
        LogError(kDestroyMultipleTimes, nullptr);
        return;
    }
    if (gameObject.IsActivating() || ParentIsActivating(gameObject))
    {
        LogError(kDestroyWhileActivating, &gameObject);
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}

// The child of a transform at index when it names the transform as its
// parent (loaded lists may hold others).
Transform* OwnChildAt(Transform& transform, int index)
{
    Transform* child = transform.GetChild(index);
    return child != nullptr && child->GetParent() == &transform ? child : nullptr;
}

template <class Visit>
void ForEachChild(const GameObject& gameObject, Visit visit)
{
    Transform* transform = TransformOf(gameObject);
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = OwnChildAt(*transform, i);
        if (GameObject* childObject = child ? child->GetGameObjectPtr() : nullptr)
            visit(*childObject);
    }
}

// ForEachChild for walks whose visits call out (destruction callbacks): a
// callee may reorder, move or destroy children, so the children are taken
// as they are first, each visited once if it is still a child then.
template <class Visit>
void ForEachChildWhileCalling(const GameObject& gameObject, Visit visit)
{
    Transform* transform = TransformOf(gameObject);
    if (transform == nullptr || transform->GetChildrenCount() == 0)
        return;
    std::vector<int> children;
    // The transforms as they were, only to read ahead what each visit reads,
    // and only while no object has left the table since: a visit may
    // destroy children, and a read ahead reads each one's links.
    std::vector<Transform*> transforms;
    const uint64_t epoch = GetObjectTableEpoch();
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        transform->PrefetchChildWalk(i);
        if (Transform* child = OwnChildAt(*transform, i))
        {
            children.push_back(child->GetInstanceID());
            transforms.push_back(child);
        }
    }
    // The table's buckets for the ids of many children lie scattered: each
    // is read ahead a few children before it is looked up.
    constexpr size_t kBucketReadAhead = 16;
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (i + kBucketReadAhead < children.size())
            Object::PrefetchInstanceIDBucket(children[i + kBucketReadAhead]);
        if (GetObjectTableEpoch() == epoch)
            Transform::PrefetchWalk(transforms.data(), transforms.size(), i);
        const int instanceID = children[i];
        Transform* child = static_cast<Transform*>(Object::IDToPointerNoThreadCheck(instanceID));
        if (child == nullptr || child->GetParent() != transform)
            continue;
        if (GameObject* childObject = child->GetGameObjectPtr())
            visit(*childObject);
    }
}
} // namespace

// --- adding ---

Component* FindConflictingComponentPtr(const GameObject& gameObject, int classID)
{
    const ComponentClassIDSet& conflicts = FindConflictingComponents(classID);
    if (conflicts.empty())
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (IsDerivedFromAny(gameObject.GetComponentClassIDAtIndex(i), conflicts))
            if (Component* component = gameObject.GetComponentPtrAtIndex(i))
                return component;
    return nullptr;
}

bool CanAddComponent(const GameObject& gameObject, int classID)
{
    if (gameObject.CountDerivedComponents(classID) > 0 && !DoesComponentAllowMultipleInclusion(classID))
        return false;
    return FindConflictingComponentPtr(gameObject, classID) == nullptr;
}

bool CheckForAbstractClass(const GameObject& gameObject, int classID, std::string* error)
{
    if (!IsAbstractClass(classID))
        return true;
    std::vector<int> concrete;
    Object::FindAllDerivedClasses(classID, concrete, true);
    std::string list;
    for (size_t i = 0; i < concrete.size(); ++i)
    {
        if (i != 0)
            list += " or ";
        list += Format("'%s'", ClassName(concrete[i]));
    }
    SetError(error, Format("Adding component failed. Add required component of type %s to the game object '%s' "
                           "first.",
                           list.c_str(), gameObject.GetName()));
    return false;
}

bool CollectComponentsWithoutAdding(GameObject& gameObject, int classID, ScriptingClassPtr scriptingClass,
                                    AddComponentDataList& toAdd, AddComponentDataList& visited,
                                    std::string* error)
{
    const char* name = ClassName(classID);
    if (!Object::IsDerivedFromClassID(classID, Component::kClassID))
    {
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", name));
        return false;
    }
    if (Component* existing = FindConflictingComponentPtr(gameObject, classID))
    {
        SetError(error, Format("Can't add component '%s' to %s because it conflicts with the existing '%s' derived "
                               "component!",
                               name, gameObject.GetName(), existing->GetClassName().c_str()));
        return false;
    }
    const ComponentClassIDSet& conflicts = FindConflictingComponents(classID);
    for (const AddComponentData& planned : visited)
        for (int conflicting : conflicts)
            if (Object::IsDerivedFromClassID(planned.classID, conflicting))
            {
                SetError(error, Format("Can't add component '%s' to %s because it conflicts with the '%s' derived "
                                       "component!",
                                       name, gameObject.GetName(), ClassName(conflicting)));
                return false;
            }
    if (!CanAddComponent(gameObject, classID))
    {
        SetError(error, Format("Can't add component '%s' to %s because such a component is already added to the "
                               "game object!",
                               name, gameObject.GetName()));
        return false;
    }
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & kGeneratedPrefabHideFlag) != 0)
    {
        SetError(error, Format("Can't add component '%s' to %s because the game object is a generated prefab and "
                               "can only be modified through an AssetPostprocessor.",
                               name, gameObject.GetName()));
        return false;
    }
    if (IsAbstractClass(classID))
    {
        SetError(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type "
                               "that is derived from '%s' instead.",
                               name, name));
        return false;
    }
    visited.push_back(AddComponentData{classID, scriptingClass});

    // A copy: the recursion below may add rows to the requirement table.
    const std::vector<int> required(FindRequiredComponentsForComponent(classID).begin(),
                                    FindRequiredComponentsForComponent(classID).end());
    for (int requiredClassID : required)
    {
        if (gameObject.CountDerivedComponents(requiredClassID) > 0)
            continue;
        bool planned = false;
        for (const AddComponentData& entry : visited)
            planned = planned || Object::IsDerivedFromClassID(entry.classID, requiredClassID);
        if (planned)
            continue;
        if (!CheckForAbstractClass(gameObject, requiredClassID, error) ||
            !CollectComponentsWithoutAdding(gameObject, requiredClassID, nullptr, toAdd, visited, error))
            return false;
    }
    if (classID == kMonoBehaviourClassID && !CollectScriptRequirements(gameObject, scriptingClass, toAdd, visited, error))
        return false;
    toAdd.push_back(AddComponentData{classID, scriptingClass});
    return true;
}

Component* AddComponent(GameObject& gameObject, int classID, ScriptingClassPtr scriptingClass, std::string* error)
{
    AddComponentDataList toAdd;
    AddComponentDataList visited;
    if (!CollectComponentsWithoutAdding(gameObject, classID, scriptingClass, toAdd, visited, error))
        return nullptr;
    Component* last = nullptr;
    for (const AddComponentData& entry : toAdd)
    {
        std::string own;
        last = AddComponentUnchecked(gameObject, entry.classID, entry.scriptingClass, &own);
        if (!own.empty() && error != nullptr)
            *error += own;
    }
    return last;
}

Component* AddComponent(GameObject& gameObject, const char* className, std::string* error)
{
    static const char kPrefix[] = "VexelEngine.";
    const size_t prefixLength = sizeof(kPrefix) - 1;
    if (std::strncmp(className, kPrefix, prefixLength) == 0)
        className += prefixLength;
    const int classID = Object::StringToClassID(className);
    if (classID != -1 && Object::IsDerivedFromClassID(classID, Component::kClassID))
        return AddComponent(gameObject, classID, nullptr, error);
    IScriptComponents* scripts = GetIScriptComponents();
    if (MonoScript* script = scripts != nullptr ? scripts->FindRuntimeScript(className) : nullptr)
        return AddComponent(gameObject, kMonoBehaviourClassID, scripts->ClassOfScript(*script), error);
    if (classID == -1)
        SetError(error, Format("Can't add component because class '%s' doesn't exist!", className));
    else
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className));
    return nullptr;
}

Component* AddComponentUnchecked(GameObject& gameObject, int classID, ScriptingClassPtr scriptingClass,
                                 std::string* error)
{
    return AddComponentUnchecked(gameObject, classID, scriptingClass, RuntimeScriptOf(scriptingClass), error);
}

Component* AddComponentUnchecked(GameObject& gameObject, int classID, ScriptingClassPtr scriptingClass,
                                 MonoScript* script, std::string* error)
{
    if (classID == kTransformClassID && gameObject.QueryComponentExactTypeImplementation(kTransformClassID))
    {
        SetError(error, Format("Can't add a %s component because one is already added.", ClassName(classID)));
        return nullptr;
    }
    Component* component =
        static_cast<Component*>(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
    if (component == nullptr)
    {
        SetError(error, Format("Can't add component because the component '%s' can't be produced.",
                               ClassName(classID)));
        return nullptr;
    }
    component->Reset();
    gameObject.AddComponentInternal(component);
    IScriptComponents* scripts = GetIScriptComponents();
    if (scripts != nullptr && component->IsDerivedFrom(kMonoBehaviourClassID))
    {
        // Binding runs the script's constructor, which may destroy the
        // component again.
        const int instanceID = component->GetInstanceID();
        scripts->BindScript(*component, scriptingClass, script);
        if (Object::IDToPointerNoThreadCheck(instanceID) != component)
            return nullptr;
    }
    component->Reset();
    component->SmartReset();
    if (classID == kTransformClassID || classID == kRectTransformClassID)
        gameObject.EnsureUniqueTransform(classID == kTransformClassID, true);
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}

// --- creating ---

GameObject& CreateGameObject(const std::string& name, const char* componentName, ...)
{
    va_list names;
    va_start(names, componentName);
    GameObject& gameObject = CreateGameObjectFromVAList(name, true, nullptr, componentName, names);
    va_end(names);
    return gameObject;
}

GameObject& CreateGameObjectWithHideFlags(const std::string& name, bool activate, int hideFlags,
                                          const char* componentName, ...)
{
    va_list names;
    va_start(names, componentName);
    GameObject& gameObject = CreateGameObjectFromVAList(name, activate, &hideFlags, componentName, names);
    va_end(names);
    return gameObject;
}

// --- destroying ---

void DestroyObjectHighLevel(Object* object, bool skipDependencyCheck)
{
    if (object == nullptr || DeferDestructionIfHeld(*object, skipDependencyCheck))
        return;
    if (object->IsDerivedFrom(Component::kClassID))
        DestroyComponentHighLevel(*static_cast<Component*>(object), skipDependencyCheck);
    else if (object->IsDerivedFrom(GameObject::kClassID))
        DestroyGameObjectHighLevel(*static_cast<GameObject*>(object));
    else if (object->IsDerivedFrom(kAssetBundleClassID))
        LogError("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an "
                 "asset bundle.",
                 object);
    else
        DestroySingleObject(object);
}

namespace
{
// Script components are of one kind when they run one script class; other
// components when their class ids are equal.
bool IsSameKind(const Component& entry, const Component& component)
{
    if (entry.GetClassID() != component.GetClassID())
        return false;
    IScriptComponents* scripts = GetIScriptComponents();
    if (component.GetClassID() != kMonoBehaviourClassID || scripts == nullptr)
        return true;
    return scripts->ScriptClassOf(entry) == scripts->ScriptClassOf(component);
}
}

bool CanReplaceComponent(Component& component, int, std::string* error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) == -1)
        return false;
    const int classID = component.GetClassID();
    if (classID == kTransformClassID)
    {
        SetError(error, Format("Can't destroy Transform component of '%s'. If you want to destroy the game object, "
                               "please call 'Destroy' on the game object instead. Destroying the transform "
                               "component is not allowed.",
                               gameObject->GetName()));
        return false;
    }
    std::string dependents;
    int sameKind = 0;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const int entryClassID = gameObject->GetComponentClassIDAtIndex(i);
        const ComponentClassIDSet& required = FindRequiredComponentsForComponent(entryClassID);
        if (std::find(required.begin(), required.end(), classID) != required.end())
        {
            if (!dependents.empty())
                dependents += ", ";
            dependents += ClassName(entryClassID);
        }
        const Component* entry = gameObject->GetComponentPtrAtIndex(i);
        sameKind += entry != nullptr && IsSameKind(*entry, component) ? 1 : 0;
    }
    if (!dependents.empty() && sameKind < 2)
    {
        SetError(error, Format("Can't remove %s because %s depends on it", GetComponentOrScriptName(component).c_str(),
                               dependents.c_str()));
        return false;
    }
    SetError(error, "");
    return true;
}

void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    gameObject.Deactivate(kWillDestroyGameObjectDeactivate);
    int count = 0;
    PreDestroyRecursive(gameObject, count);
    if (Transform* transform = TransformOf(gameObject))
        transform->RemoveFromParent(true);
    BatchDelete batch = CreateBatchDelete(count);
    DestroyGameObjectRecursive(gameObject, batch);
    CommitBatchDelete(batch);
}

void PreDestroyRecursive(GameObject& gameObject, int& count)
{
    if (gameObject.IsActivating())
    {
        LogError(kDestroyWhileActivating, &gameObject);
        return;
    }
    gameObject.WillDestroyGameObject();
    count += gameObject.GetComponentCount() + 1;
    ForEachChildWhileCalling(gameObject, [&](GameObject& child) { PreDestroyRecursive(child, count); });
}

void DestroyGameObjectRecursive(GameObject& gameObject, BatchDelete& batch)
{
    // The children as they are now: a surviving child leaves the list
    // while the walk is in it, which must not make the walk skip the next
    // one. A child transform without a game object is not destroyed with
    // the hierarchy; it is detached so that it keeps no link to a parent
    // that goes.
    if (Transform* transform = TransformOf(gameObject))
    {
        std::vector<Transform*> children;
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            transform->PrefetchChildWalk(i);
            if (Transform* child = OwnChildAt(*transform, i))
                children.push_back(child);
        }
        for (size_t i = 0; i < children.size(); ++i)
        {
            Transform::PrefetchWalk(children.data(), children.size(), i);
            Transform* child = children[i];
            if (GameObject* childObject = child->GetGameObjectPtr())
                DestroyGameObjectRecursive(*childObject, batch);
            else
                child->DetachFromParent();
        }
    }
    if (gameObject.IsActivating())
    {
        // It survives, detached, and must not keep pointers to transforms
        // in the batch: not to its parent (a parent that is being activated
        // survives too, so unlinking is enough then), nor to the children
        // still in its list (a surviving child detached itself).
        if (Transform* transform = TransformOf(gameObject))
        {
            if (!transform->SetParent(nullptr, Transform::kWorldPositionStays))
                transform->RemoveFromParent(true);
            for (int i = transform->GetChildrenCount(); i > 0; --i)
                transform->ClearChild(transform->GetChild(i - 1));
        }
        LogError(kDestroyWhileActivating, &gameObject);
        return;
    }
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // Only the game object's own components: one that names another
        // owner goes with that owner.
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->GetGameObjectPtr() == &gameObject)
            AddToBatchDeleteAndMakeUnpersistent(*component, batch);
    }
    AddToBatchDeleteAndMakeUnpersistent(gameObject, batch);
}

void AddToBatchDeleteAndMakeUnpersistent(Object& object, BatchDelete& batch)
{
    if (object.IsPersistent())
        if (PersistentManagerHook* persistentManager = GetPersistentManagerHook())
            persistentManager->MakeObjectUnpersistent(object.GetInstanceID(), 1);
    // The first pass does not count below a game object that is being
    // activated, yet this pass still collects its descendants: the batch
    // grows for them instead of being written past its end.
    batch.objects.push_back(&object);
}

BatchDelete CreateBatchDelete(int count)
{
    BatchDelete batch;
    batch.objects.reserve(static_cast<size_t>(count > 0 ? count : 0));
    return batch;
}

void CommitBatchDelete(BatchDelete& batch)
{
    // Each object leaves the table by its id: the bucket is read ahead a
    // few objects before, and the object, whose id that takes, before that.
    constexpr size_t kObjectReadAhead = 32;
    constexpr size_t kBucketReadAhead = 16;
    LockObjectCreation();
    const size_t count = batch.objects.size();
    for (size_t i = 0; i < count; ++i)
    {
        if (i + kObjectReadAhead < count)
            __builtin_prefetch(batch.objects[i + kObjectReadAhead]);
        if (i + kBucketReadAhead < count)
            Object::PrefetchInstanceIDBucket(batch.objects[i + kBucketReadAhead]->GetInstanceID());
        delete_object_internal(batch.objects[i]);
    }
    UnlockObjectCreation();
    batch.objects.clear();
}

// --- queries and descriptions ---

namespace
{
// Whether the table holds a component of a class that takes the message.
// Only components receive: when none of the classes with a handler has an
// object, a send to every game object calls nothing, and none of the
// handlers can run to change that during the send.
bool MayAnyObjectReceive(const MessageIdentifier& message)
{
    // Without the message identifiers set up nothing is known of the
    // classes: the send walks the game objects as it always did.
    const MessageHandler* found = GameObject::FindMessageHandler();
    if (found == nullptr)
        return true;
    const MessageHandler& handler = *found;
    const MessagePtr* callbacks = handler.GetMessageCallbacks(message.messageID);
    if (callbacks == nullptr)
        return false;
    for (int classID = 0; classID < handler.GetClassCount(); ++classID)
        if (callbacks[classID] != nullptr && Object::CountObjectsOfExactClass(classID) != 0)
            return true;
    return false;
}
}  // namespace

void SendMessageToEveryone(const MessageIdentifier& message, MessageData& data)
{
    if (!MayAnyObjectReceive(message))
        return;
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(GameObject::kClassID, &gameObjects, false);
    // In the order of their instance ids: a flat array sorted once (a
    // level's load sends to every game object, tens of thousands of them,
    // where a tree would cost an allocation and a walk through scattered
    // nodes for each). Ids are unique, so no two entries are equal. The
    // table hands the objects out in no order in memory: each is read
    // only after a read ahead a few entries before it, so that the cache
    // misses overlap.
    constexpr size_t kReadAhead = 8;
    struct Receiver
    {
        int instanceID;
        GameObject* gameObject;
    };
    std::vector<Receiver> active;
    active.reserve(gameObjects.size());
    for (size_t i = 0; i < gameObjects.size(); ++i)
    {
        if (i + kReadAhead < gameObjects.size())
            __builtin_prefetch(gameObjects[i + kReadAhead]);
        GameObject* gameObject = static_cast<GameObject*>(gameObjects[i]);
        if (gameObject->IsActive())
            active.push_back(Receiver{gameObject->GetInstanceID(), gameObject});
    }
    std::sort(active.begin(), active.end(),
              [](const Receiver& a, const Receiver& b) { return a.instanceID < b.instanceID; });
    // A receiver may destroy or deactivate game objects later in the list.
    // While no object has left the table since the list was taken, every
    // pointer in it is still its id's object and the table need not be
    // asked.
    const uint64_t epoch = GetObjectTableEpoch();
    for (size_t i = 0; i < active.size(); ++i)
    {
        const bool unchanged = GetObjectTableEpoch() == epoch;
        if (unchanged && i + kReadAhead < active.size())
            __builtin_prefetch(active[i + kReadAhead].gameObject);
        GameObject* gameObject =
            unchanged ? active[i].gameObject
                      : static_cast<GameObject*>(Object::IDToPointerNoThreadCheck(active[i].instanceID));
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessageAny(message, data);
    }
}

void FindGameObjectsWithTag(int tag, std::vector<GameObject*>& result)
{
    if (tag == 0 || !HasGameObjectManager())
        return;
    GameObjectManager::GameObjectList& tagged = GetGameObjectManager().m_TaggedNodes;
    for (GameObjectManager::GameObjectList::iterator it = tagged.begin(); it != tagged.end(); ++it)
    {
        GameObject* gameObject = (*it).GetData();
        if (gameObject->GetTag() == tag)
            result.push_back(gameObject);
    }
}

Component* FindMainCamera()
{
    std::vector<GameObject*> tagged;
    FindGameObjectsWithTag(kMainCameraTag, tagged);
    for (GameObject* gameObject : tagged)
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            if (gameObject->GetComponentClassIDAtIndex(i) != kCameraClassID)
                continue;
            Component* camera = gameObject->GetComponentPtrAtIndex(i);
            if (camera != nullptr && camera->IsDerivedFrom(Behaviour::kClassID) &&
                static_cast<Behaviour*>(camera)->GetEnabled())
                return camera;
        }
    return nullptr;
}

// An entry whose component did not load (or is of another class than the
// entry names) reads as null: the lists hold only components.
void GetComponentsInChildren(const GameObject& gameObject, bool includeInactive, int classID,
                             std::vector<Component*>& result)
{
    if (includeInactive || gameObject.IsActive())
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            if (Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), classID))
                if (Component* component = gameObject.GetComponentPtrAtIndex(i))
                    result.push_back(component);
    ForEachChild(gameObject,
                 [&](GameObject& child) { GetComponentsInChildren(child, includeInactive, classID, result); });
}

void GetComponentsInChildrenImpl(const GameObject& gameObject, int classID, std::vector<Component*>& result)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (gameObject.GetComponentClassIDAtIndex(i) == classID)
            if (Component* component = gameObject.GetComponentPtrAtIndex(i))
                result.push_back(component);
    ForEachChild(gameObject, [&](GameObject& child) { GetComponentsInChildrenImpl(child, classID, result); });
}

Component* FindAncestorComponentExactTypeImpl(const GameObject& gameObject, int classID)
{
    for (const GameObject* current = &gameObject; current != nullptr;)
    {
        if (Component* found = current->QueryComponentExactTypeImplementation(classID))
            return found;
        Transform* transform = TransformOf(*current);
        Transform* parent = transform ? transform->GetParent() : nullptr;
        current = parent ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

std::string GetComponentOrScriptName(const Component& component)
{
    IScriptComponents* scripts = GetIScriptComponents();
    if (component.GetClassID() == kMonoBehaviourClassID && scripts != nullptr)
        return scripts->ScriptClassName(component, false) + " (Script)";
    return component.GetClassName();
}

std::string VexelObjectToString(const Object* object)
{
    if (object == nullptr)
        return "null";
    // A script component goes by its script class, not by the engine class
    // every script component shares.
    IScriptComponents* scripts = GetIScriptComponents();
    const std::string typeName = object->GetClassID() == kMonoBehaviourClassID && scripts != nullptr
                                     ? scripts->ScriptClassName(*object, true)
                                     : "VexelEngine." + object->GetClassName();
    return Format("%s (%s)", object->GetName(), typeName.c_str());
}
} // namespace Vexel
