// Destruction, object search and the class-id mapping for scripts.
#include "Runtime/Scripting/ScriptingObjectUtility.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DestroyDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Scripting
{
namespace
{
// Carries out script requests to destroy, create and find engine objects, and translates script
// classes into engine class ids. Destroy calls made off the main thread are queued under a lock as
// instance ids, and ProcessDestroyRequestsFromOtherThreads later passes them through the same two
// entry points. Creation goes through the installed hooks and yields null until
// SetScriptableObjectHooks has filled them. A search maps the type to a class id, collects
// candidate ids from the engine, then filters them by the object's state and by the class of its
// wrapper.
constexpr int kScriptingObjectUtilityMonoBehaviourClassID = 114;
constexpr int kDontSaveHideFlag = 4;

// A behaviour's script may destroy components, its game object or other
// game objects when disabled: the walks go by instance ids taken before
// the first script runs, and skip what is gone by its turn.
void DisableBehaviours(const Vexel::GameObject& gameObject)
{
    std::vector<int> behaviours;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vexel::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->IsDerivedFrom(Behaviour::kClassID))
            behaviours.push_back(component->GetInstanceID());
    }
    for (int id : behaviours)
    {
        Object* behaviour = Object::IDToPointerNoThreadCheck(id);
        // The class is tested again because the id is looked up afresh after other scripts have
        // run, and the cast below holds only for a Behaviour.
        if (behaviour != nullptr && behaviour->IsDerivedFrom(Behaviour::kClassID))
            static_cast<Behaviour*>(behaviour)->SetEnabled(false);
    }
}

// What Destroy stops at once: a behaviour; a game object's behaviours and
// those of its direct children (grandchildren run on until the delayed
// destruction takes the hierarchy). A child slot of damaged data may
// resolve to nothing or to a transform with another parent: skipped.
void SwitchOffNow(Object& object)
{
    if (object.IsDerivedFrom(Behaviour::kClassID))
    {
        // A single behaviour stops alone: its game object and the other components on it stay as
        // they are.
        static_cast<Behaviour&>(object).SetEnabled(false);
        return;
    }
    if (!object.IsDerivedFrom(Vexel::GameObject::kClassID))
        return;
    const Vexel::GameObject& gameObject = static_cast<Vexel::GameObject&>(object);
    // The ids are gathered before the first behaviour is disabled, since a script run by that may
    // reparent or destroy children while the loop walks them by index.
    std::vector<int> children;
    if (const Transform* transform = static_cast<const Transform*>(gameObject.QueryComponentTransform()))
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            const Transform* child = transform->GetChild(i);
            if (child != nullptr && child->GetParent() == transform && child->GetGameObjectPtr() != nullptr)
                children.push_back(child->GetGameObjectPtr()->GetInstanceID());
        }
    // Neither gameObject nor its transform is touched after this call, as a disabled script may
    // have destroyed them; the loop below needs only the ids.
    DisableBehaviours(gameObject);
    for (int id : children)
    {
        Object* child = Object::IDToPointerNoThreadCheck(id);
        if (child != nullptr && child->IsDerivedFrom(Vexel::GameObject::kClassID))
            DisableBehaviours(static_cast<const Vexel::GameObject&>(*child));
    }
}

bool DerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    // A missing class on either side counts as not derived, so callers may pass a class lookup's
    // result unchecked.
    return klass != nullptr && base != nullptr && scripting_class_is_subclass_of(klass, base);
}

bool IsActiveGameObject(const Vexel::GameObject* gameObject)
{
    return gameObject != nullptr && gameObject->IsActive();
}

// The script-type test of a script component: a bound component keeps its
// script instance as its wrapper, and its script type is 1 exactly when
// that instance's class derives from ScriptableObject. A component whose
// script did not load has no wrapper and is left out of a search anyway.
bool IsScriptableObject(Object& component, ScriptingClassPtr scriptableObjectClass)
{
    ScriptingObjectPtr instance = ScriptingWrapperFor(&component);
    return instance && DerivesFrom(scripting_object_get_class(instance), scriptableObjectClass);
}

bool IsFoundByScripts(Object& object, ScriptingClassPtr scriptableObjectClass)
{
    // The flag is one bit, so hide flags of 5 (4 + 1) keep an object out of the search while 3
    // does not.
    if ((object.GetHideFlags() & kDontSaveHideFlag) != 0 || object.IsPersistent())
        return false;
    if (object.IsDerivedFrom(Vexel::GameObject::kClassID))
        return IsActiveGameObject(static_cast<Vexel::GameObject*>(&object));
    // This has to come before the component test: a scriptable object is a component too, and one
    // without a game object would be refused by IsActiveGameObject.
    if (object.IsDerivedFrom(kScriptingObjectUtilityMonoBehaviourClassID) && IsScriptableObject(object, scriptableObjectClass))
        return true;
    if (object.IsDerivedFrom(Vexel::Component::kClassID))
        return IsActiveGameObject(static_cast<Vexel::Component&>(object).GetGameObjectPtr());
    // What is neither a game object nor a component has no active state to ask about, so passing
    // the first test is enough.
    return true;
}

// The upper bound is exclusive, and -1, the "no class" result of GetClassIDFromScriptingClass,
// fails the lower one.
bool IsValidClassID(int classID) { return classID >= 0 && classID < Object::ms_MaxClassID; }

ScriptableObjectHooks gScriptableObjectHooks;
}  // namespace

void SetScriptableObjectHooks(const ScriptableObjectHooks& hooks) { gScriptableObjectHooks = hooks; }

ScriptingObjectPtr CreateScriptableObject(const std::string& className)
{
    MonoScript* script = MonoScriptManager::FindRuntimeScript(className);
    const char* name = className.c_str();
    if (script == nullptr)
    {
        ErrorString(Format("Instance of %s couldn't be created because there is no script with that name.", name));
        return nullptr;
    }
    // The order of the checks decides the message: a script of the wrong type that also lacks its
    // class is reported for its type.
    if (script->GetScriptType() != kScriptTypeScriptableObjectDerived)
    {
        ErrorString(Format("Instance of %s couldn't be created. The the script class needs to derive from "
                           "ScriptableObject.",
                           name));
        return nullptr;
    }
    if (script->GetClass() == nullptr)
    {
        ErrorString(Format("Instance of %s couldn't be created. All script needs to successfully compile first!",
                           name));
        return nullptr;
    }
    // Unlike the refusals above, missing hooks give null without a logged error.
    if (gScriptableObjectHooks.createBoundToScript == nullptr)
        return nullptr;
    return gScriptableObjectHooks.createBoundToScript(*script);
}

ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingObjectPtr systemType)
{
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(systemType);
    if (klass == nullptr || gScriptableObjectHooks.createBoundToClass == nullptr)
        return nullptr;
    // The null instance leaves the hook to make the script instance; CreateEngineScriptableObject
    // passes an existing one instead.
    return gScriptableObjectHooks.createBoundToClass(klass, nullptr);
}

void CreateEngineScriptableObject(ScriptingObjectPtr instance)
{
    // A nonzero id means the instance already has its engine object, and going on would make a
    // second one for it.
    if (!instance || GetInstanceIDFromScriptingWrapper(instance) != 0)
        return;
    ScriptingClassPtr klass = scripting_object_get_class(instance);
    const char* nameSpace = scripting_class_get_namespace(klass);
    const char* name = scripting_class_get_name(klass);
    // The dot appears only with a namespace: Item in Game reads "Game.Item must be instantiated",
    // and without a namespace just "Item must be instantiated".
    WarningString(Format("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of "
                         "new %s.",
                         nameSpace, *nameSpace != '\0' ? "." : "", name, name));
    // The result is dropped because the caller already holds the instance that the hook binds.
    if (gScriptableObjectHooks.createBoundToClass != nullptr)
        gScriptableObjectHooks.createBoundToClass(klass, instance);
}

namespace
{
// Keeps an id and not a pointer, since the object may be gone by the time the main thread takes
// the request. The delay is read only when immediate is false.
struct DestroyRequest
{
    int instanceID;
    float delay;
    bool immediate;
};

struct DestroyRequests
{
    std::mutex lock;
    std::vector<DestroyRequest> pending;
};

DestroyRequests& OtherThreadRequests()
{
    // A function-local static is constructed once, on first use, even when two threads arrive
    // together.
    static DestroyRequests requests;
    return requests;
}

void RequestFromOtherThread(int instanceID, float delay, bool immediate)
{
    // Id 0 stands for no object, which is also what an immediate request for a null pointer passes
    // in.
    if (instanceID == 0)
        return;
    DestroyRequests& requests = OtherThreadRequests();
    std::lock_guard<std::mutex> guard(requests.lock);
    requests.pending.push_back({instanceID, delay, immediate});
}
}  // namespace

void ProcessDestroyRequestsFromOtherThreads()
{
    std::vector<DestroyRequest> pending;
    {
        DestroyRequests& requests = OtherThreadRequests();
        std::lock_guard<std::mutex> guard(requests.lock);
        // Swapping empties the shared list and releases the lock before anything is destroyed.
        // Other threads can go on queuing while the loop below runs scripts, and what they add
        // waits for the next call.
        pending.swap(requests.pending);
    }
    // Each request finds its object afresh: an earlier one may have taken it.
    for (const DestroyRequest& request : pending)
    {
        if (request.immediate)
        {
            if (Object* object = Object::IDToPointerNoThreadCheck(request.instanceID))
                DestroyObjectFromScriptingImmediate(object, false);
        }
        else
            DestroyObjectFromScripting(PPtr<Object>(request.instanceID), request.delay);
    }
}

void DestroyObjectFromScripting(PPtr<Object> object, float delay)
{
    if (!Thread::CurrentThreadIsMainThread())
    {
        // Only the id is read here, without resolving the object on this thread. The delay is
        // stored as given, so time spent in the queue is not subtracted from it.
        RequestFromOtherThread(object.GetInstanceID(), delay, false);
        return;
    }
    Object* target = object;
    if (target == nullptr)
        return;
    if (delay <= 0.0f)
        SwitchOffNow(*target);
    DestroyObjectDelayed(target, delay);
}

void DestroyObjectFromScriptingImmediate(Object* object, bool)
{
    if (!Thread::CurrentThreadIsMainThread())
    {
        RequestFromOtherThread(object != nullptr ? object->GetInstanceID() : 0, 0, true);
        return;
    }
    Vexel::DestroyObjectHighLevel(object, false);
}

int GetClassIDFromScriptingClass(ScriptingClassPtr klass)
{
    const MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return -1;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    // Classes outside the Object hierarchy are refused before any name is compared, so sharing a
    // name with an engine class does not give them an id.
    if (!DerivesFrom(klass, common.engineObject))
        return -1;
    int classID = -1;
    // Walks from the class towards its bases until a name fits. For Enemy deriving from
    // MonoBehaviour, "Enemy" names no engine class, so the next round tries "MonoBehaviour" and
    // returns 114.
    for (ScriptingClassPtr current = klass; current != nullptr; current = scripting_class_get_parent(current))
    {
        // A scriptable object is a script component to the engine, so its name is swapped for that
        // lookup. The namespace is compared too, so that a game's own ScriptableObject class
        // elsewhere is not swapped.
        const bool isScriptableObject = std::strcmp(scripting_class_get_name(current), "ScriptableObject") == 0 &&
                                        std::strcmp(scripting_class_get_namespace(current), "VexelEngine") == 0;
        classID = Object::StringToClassID(isScriptableObject ? "MonoBehaviour" : scripting_class_get_name(current));
        if (IsValidClassID(classID))
        {
            const bool scriptSide =
                DerivesFrom(current, common.monoBehaviour) || DerivesFrom(current, common.scriptableObject);
            // Both sides must agree. A script class Light derived from MonoBehaviour finds the
            // engine's Light, which does not derive from 114; the match is refused and the walk
            // goes on to MonoBehaviour.
            if (scriptSide == Object::IsDerivedFromClassID(classID, kScriptingObjectUtilityMonoBehaviourClassID))
                return classID;
            // Clears the refused id, so that it is not returned should the chain end here.
            classID = -1;
        }
    }
    return classID;
}

ScriptingArrayPtr FindObjectsOfType(ScriptingObjectPtr systemType, int)
{
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(systemType);
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int classID = GetClassIDFromScriptingClass(klass);
    if (!IsValidClassID(classID))
    {
        ErrorString(Format("FindAllObjectsOfType: The type has to be derived from VexelEngine.Object. Type is %s.",
                           scripting_class_get_name(klass)));
        return nullptr;
    }
    std::vector<int> instanceIDs;
    Object::FindAllDerivedObjects(classID, &instanceIDs, true);

    // The common classes exist: the class id above came from them.
    ScriptingClassPtr scriptableObjectClass = GetMonoManagerPtr()->GetCommonClasses().scriptableObject;
    std::vector<ScriptingObjectPtr, stl_allocator<ScriptingObjectPtr, kMemTempAllocId>> found;
    found.reserve(instanceIDs.size());
    for (int instanceID : instanceIDs)
    {
        Object* object = Object::IDToPointerNoThreadCheck(instanceID);
        if (object == nullptr || !IsFoundByScripts(*object, scriptableObjectClass))
            continue;
        // May make the wrapper on the spot; it stays null for a script component without a script
        // instance, which is then left out.
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(object);
        // The class id is coarser than the type: a search for the script class Enemy collects
        // objects of class 114 in general, and this test keeps those whose instance is an Enemy.
        if (wrapper && DerivesFrom(scripting_object_get_class(wrapper), klass))
            found.push_back(std::move(wrapper));
    }
    // Finding nothing still asks for an array, of length 0, where the errors above return null.
    return CreateScriptingArrayFromScriptingObjects(found.data(), static_cast<int>(found.size()), klass);
}
}
