// The link between engine objects and their script wrappers: the wrapper
// of an object made on first request and kept by the object for its life,
// binding a wrapper that a script constructor made, wrappers by instance id,
// script arrays of wrappers, engine-null comparison of two script
// references, and script method lookup by name. InstallScriptingWrapperHooks
// connects the engine core's object model to this side.
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace Scripting
{
// The engine core holds script objects as opaque addresses; these convert
// between that form and the bridge's counted references.
inline ScriptingWrapperPtr ToEngineWrapper(const ScriptingObjectPtr& object)
{
    return reinterpret_cast<ScriptingWrapperPtr>(object.Get());
}
inline ScriptingObjectPtr FromEngineWrapper(ScriptingWrapperPtr object)
{
    return ScriptingObjectPtr(reinterpret_cast<vx::ScriptObject*>(object));
}

// Installs the wrapper link into the object model (cached pointer, instance
// id, strong handles) and the object lookups of the argument wrappers.
void InstallScriptingWrapperHooks();
void UninstallScriptingWrapperHooks();

// ---- Script classes of engine classes ------------------------------------------
// The script class the script manager binds to an engine class id (its
// own, or its nearest base's); null before the manager exists and for ids
// its tables do not hold.
ScriptingClassPtr ClassIDToScriptingClass(int classID);
// The engine class id whose own script class this is; -1 when it stands
// for none, and before the manager exists.
int ClassIDForScriptingClass(ScriptingClassPtr klass);

// ---- Script components ---------------------------------------------------------
// What the bridge needs of script components (class id 114), installed by
// the script component's class initialisation: the script instance of a
// component (null when its script did not load) and the start of a
// coroutine that a message method returned.
struct ScriptComponentHooks
{
    ScriptingObjectPtr (*getInstance)(Object& component) = nullptr;
    // The class of the component's script, which it has even when making
    // its instance failed.
    ScriptingClassPtr (*getClass)(Object& component) = nullptr;
    void (*startCoroutine)(Object& component, ScriptingObjectPtr enumerator, ScriptingMethodPtr method) = nullptr;
};
void SetScriptComponentHooks(const ScriptComponentHooks& hooks);
const ScriptComponentHooks& GetScriptComponentHooks();
// The script instance of a script component, else null.
ScriptingObjectPtr GetScriptComponentInstance(Object& component);
// The script class of a script component, else null.
ScriptingClassPtr GetScriptComponentClass(Object& component);

// ---- Wrappers -------------------------------------------------------------------
// The object's wrapper, made on first request; null for a null object, a
// script component, or a class without a script class on its base chain.
ScriptingObjectPtr ScriptingWrapperFor(Object* object);
// Binds a fresh wrapper to the object under the object-creation lock; when
// the object already has one, that one is returned and the given one stays
// unbound.
ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object);
// 0 gives null; other ids are resolved (loading the object when needed).
ScriptingObjectPtr GetScriptingWrapperForInstanceID(int instanceID);
// The component's wrapper; the game object and class id are not used.
ScriptingObjectPtr GetComponentObjectToScriptingObject(Object* component, Object* gameObject, int classID);
// A new script array of count elements of the class, filled in order.
ScriptingArrayPtr CreateScriptingArrayFromScriptingObjects(const ScriptingObjectPtr* objects, int count,
                                                           ScriptingClassPtr elementClass);

// Engine-null equality of two script references (see the engine core's
// CompareBaseObjects).
bool CompareBaseObjects(const ScriptingObjectPtr& lhs, const ScriptingObjectPtr& rhs);

// ---- Methods --------------------------------------------------------------------
// The first method of the name in the class, then its bases (unless filter
// bit 8), matching the filter's signature bits; the null method otherwise.
// The forms by class name are in ScriptingInvocation.h.
ScriptingMethodPtr GetMethodWithSearchOptions(ScriptingClassPtr klass, const char* methodName, int filter);
}
