// Script wrappers of engine objects and the hooks that connect them to the
// engine core's object model.
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Scripting
{
namespace
{
// Ties engine objects to their script wrappers in both directions: the wrapper's reference data
// holds the object's address and instance id, and the object caches its wrapper.
// ScriptingWrapperFor returns the cached wrapper or makes one, and ConnectScriptingWrapperToObject
// joins the two under the object-creation lock. Script components are the exception, as their
// wrapper is their script instance and none is made for them here. InstallScriptingWrapperHooks
// has to run before the first connection, which asserts that this file's hook is in place.
constexpr int kScriptingObjectWrapperMonoBehaviourClassID = 114;

// The hook works on the engine's uncounted addresses directly: making a
// counted reference of an object nobody else counts would free it.
vx::ReferenceData* ReferenceDataOf(ScriptingWrapperPtr object)
{
    return vx::ReferenceDataOf(reinterpret_cast<vx::ScriptObject*>(object));
}

// Gives the engine core access to a wrapper's reference data. A wrapper without such data reads as
// a null object with id 0, and writing to it does nothing.
class BridgeWrapperHook final : public ScriptingWrapperHook
{
public:
    Object* GetCachedPtrFromScriptingWrapper(ScriptingWrapperPtr wrapper) override
    {
        vx::ReferenceData* data = ReferenceDataOf(wrapper);
        return data != nullptr ? static_cast<Object*>(data->cachedPtr) : nullptr;
    }
    void SetCachedPtrOnScriptingWrapper(ScriptingWrapperPtr wrapper, Object* object) override
    {
        if (vx::ReferenceData* data = ReferenceDataOf(wrapper))
            data->cachedPtr = object;
    }
    int GetInstanceIDFromScriptingWrapper(ScriptingWrapperPtr wrapper) override
    {
        vx::ReferenceData* data = ReferenceDataOf(wrapper);
        return data != nullptr ? data->instanceID : 0;
    }
    uintptr_t GCHandleNew(ScriptingWrapperPtr wrapper) override { return vx::GCHandleNew(FromEngineWrapper(wrapper)); }
    // The engine carries handles as uintptr_t while the bridge takes 32 bits, so only a handle
    // that GCHandleNew gave out belongs here.
    void GCHandleFree(uintptr_t handle) override { vx::GCHandleFree(static_cast<uint32_t>(handle)); }
};

// The one instance also serves as an identity: uninstalling and connecting compare the current
// hook with its address.
BridgeWrapperHook gBridgeWrapperHook;
ScriptComponentHooks gScriptComponentHooks;

void* EngineObjectForInstanceID(int instanceID) { return PersistentIDToObject(instanceID); }

// A wrapper no longer bound is live while its instance id finds an object.
bool WrapperFindsItsObject(const vx::ScriptWrapper& wrapper)
{
    const int instanceID = wrapper.m_VexelRuntimeReferenceData.instanceID;
    // Id 0 belongs to a wrapper that was never given an object, so it counts as not live without a
    // lookup.
    return instanceID != 0 && PersistentIDToObject(instanceID) != nullptr;
}
// Needs a non-null pointer that was an Object* before it became void*, as
// EngineObjectForInstanceID returns. The class id must be exactly 114; derived classes do not
// count.
bool IsScriptComponent(void* object) { return static_cast<Object*>(object)->GetClassID() == kScriptingObjectWrapperMonoBehaviourClassID; }

// Holds the creation lock for a scope, so an early return releases it as well. Copying is ruled
// out because a second destructor would unlock twice.
struct ObjectCreationLock
{
    ObjectCreationLock() { LockObjectCreation(); }
    ~ObjectCreationLock() { UnlockObjectCreation(); }
    ObjectCreationLock(const ObjectCreationLock&) = delete;
    ObjectCreationLock& operator=(const ObjectCreationLock&) = delete;
};
}

void InstallScriptingWrapperHooks()
{
    SetScriptingWrapperHook(&gBridgeWrapperHook);
    EngineObjectHooks hooks;
    hooks.instanceIDToObject = EngineObjectForInstanceID;
    hooks.isScriptComponent = IsScriptComponent;
    SetEngineObjectHooks(hooks);
    vx::SetWrapperLivenessTest(&WrapperFindsItsObject);
}

void UninstallScriptingWrapperHooks()
{
    // Takes out only this file's own hook; one that someone else has installed since stays.
    if (GetScriptingWrapperHook() == &gBridgeWrapperHook)
        SetScriptingWrapperHook(nullptr);
    SetEngineObjectHooks(EngineObjectHooks());
    vx::SetWrapperLivenessTest(nullptr);
}

// ---- Script classes of engine classes ------------------------------------------

ScriptingClassPtr ClassIDToScriptingClass(int classID)
{
    // Ids registered after the manager built its tables have no entry.
    const ScriptingManager* manager = GetMonoManagerPtr();
    // The entry test has to come before the lookup. No manager and no entry both give null, which
    // ScriptingWrapperFor takes as a reason to try the superclass.
    return manager != nullptr && manager->HasClassIDEntry(classID) ? manager->ClassIDToScriptingClass(classID)
                                                                    : nullptr;
}

int ClassIDForScriptingClass(ScriptingClassPtr klass)
{
    const ScriptingManager* manager = GetMonoManagerPtr();
    return manager != nullptr && klass != nullptr ? manager->ClassIDForScriptingClass(klass) : -1;
}

// ---- Script components ---------------------------------------------------------

void SetScriptComponentHooks(const ScriptComponentHooks& hooks) { gScriptComponentHooks = hooks; }
const ScriptComponentHooks& GetScriptComponentHooks() { return gScriptComponentHooks; }

ScriptingObjectPtr GetScriptComponentInstance(Object& component)
{
    // Null covers three cases: the object is no script component, the hook is not set, or the hook
    // itself returned null.
    if (component.GetClassID() != kScriptingObjectWrapperMonoBehaviourClassID || gScriptComponentHooks.getInstance == nullptr)
        return nullptr;
    return gScriptComponentHooks.getInstance(component);
}

ScriptingClassPtr GetScriptComponentClass(Object& component)
{
    if (component.GetClassID() != kScriptingObjectWrapperMonoBehaviourClassID || gScriptComponentHooks.getClass == nullptr)
        return nullptr;
    return gScriptComponentHooks.getClass(component);
}

// ---- Wrappers -------------------------------------------------------------------

ScriptingObjectPtr ScriptingWrapperFor(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // Read without the lock: a wrapper made here that loses the race to
    // another is dropped by the binding below.
    if (ScriptingWrapperPtr cached = object->GetCachedScriptingObject())
        return FromEngineWrapper(cached);
    // With no script instance cached, this component is not bound. A plain wrapper made here would
    // occupy the cache where the script instance belongs.
    if (object->GetClassID() == kScriptingObjectWrapperMonoBehaviourClassID)
        return nullptr;

    ScriptingClassPtr klass = nullptr;
    // Climbs from the object's own class to the nearest base with a script class, so an engine
    // class unknown to scripts is wrapped as its base.
    for (int classID = object->GetClassID(); klass == nullptr; classID = Object::GetSuperClassID(classID))
    {
        klass = ClassIDToScriptingClass(classID);
        // Id 0 ends the climb but has been looked up first, and leaving here avoids asking for its
        // superclass.
        if (classID == 0)
            break;
    }
    ScriptingObjectPtr wrapper = scripting_object_new(klass);
    if (!wrapper)
        return nullptr;
    // Callers must use the returned wrapper, which may be another thread's and not the one made
    // above.
    return ConnectScriptingWrapperToObject(wrapper, object);
}

ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object)
{
    AssertMsg(GetScriptingWrapperHook() == &gBridgeWrapperHook, "script wrapper hooks are not installed");
    ObjectCreationLock lock;
    // Checked again under the lock: when threads A and B both found no wrapper and A connects
    // first, B gets A's wrapper here and its own is never bound.
    if (ScriptingWrapperPtr existing = object->GetCachedScriptingObject())
        return FromEngineWrapper(existing);
    // The wrapper gets its pointer and id before the object caches it, because ScriptingWrapperFor
    // reads that cache without the lock and could otherwise hand out a wrapper not yet filled in.
    SetCachedPtrOnScriptingWrapper(wrapper, object);
    SetInstanceIDOnScriptingWrapper(wrapper, object->GetInstanceID());
    object->SetCachedScriptingObject(ToEngineWrapper(wrapper));
    return wrapper;
}

ScriptingObjectPtr GetScriptingWrapperForInstanceID(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // An id that finds no object gives null here as well, since ScriptingWrapperFor accepts a null
    // object.
    return ScriptingWrapperFor(PersistentIDToObject(instanceID));
}

ScriptingObjectPtr GetComponentObjectToScriptingObject(Object* component, Object*, int)
{
    // The other two parameters are ignored; the result depends on the component alone.
    return ScriptingWrapperFor(component);
}

ScriptingArrayPtr CreateScriptingArrayFromScriptingObjects(const ScriptingObjectPtr* objects, int count,
                                                           ScriptingClassPtr elementClass)
{
    ScriptingArrayPtr array = scripting_array_new(elementClass, sizeof(ScriptingObjectPtr), count);
    // The array is tested in the loop condition, so a failed allocation skips the filling and
    // returns null.
    for (int i = 0; array && i < count; ++i)
        SetScriptingArrayObjectElementImpl(array, i, objects[i]);
    return array;
}

bool CompareBaseObjects(const ScriptingObjectPtr& lhs, const ScriptingObjectPtr& rhs)
{
    // Converting both sides to engine wrappers selects the overload for those, so this does not
    // call itself.
    return CompareBaseObjects(ToEngineWrapper(lhs), ToEngineWrapper(rhs));
}

// ---- Methods --------------------------------------------------------------------

ScriptingMethodPtr GetMethodWithSearchOptions(ScriptingClassPtr klass, const char* methodName, int filter)
{
    // A null class or name gives an empty method before anything is dereferenced.
    if (klass == nullptr || methodName == nullptr)
        return ScriptingMethodPtr();
    return klass->FindMethod(methodName, -1, filter);
}
}
