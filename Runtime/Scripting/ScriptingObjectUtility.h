// The engine side of the script calls that end an object's life
// (Object.Destroy, Object.DestroyImmediate), that make scriptable objects
// (ScriptableObject.CreateInstance and its constructor), of the search for
// the live objects of a script type (Object.FindObjectsOfType), and the
// mapping from a script class to the engine class id it stands for.
#pragma once

#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class MonoScript;

namespace Scripting
{
// Ignores a pointer that finds no object. A delay of 0 or less switches
// the object's behaviours off at once (a game object's own and those of its
// direct children); in every case the destruction runs in the first
// fixed-step, after-Update or after-LateUpdate delayed-call pass that finds
// it due, so even a delay of 0 destroys the object later in the frame.
void DestroyObjectFromScripting(PPtr<Object> object, float delay);
// Destroys at once with the dependency checks on; the flag that allows
// destroying assets is accepted and has no effect.
void DestroyObjectFromScriptingImmediate(Object* object, bool allowDestroyingAssets);
// Scripts also run on other threads (audio filter callbacks on the mixing
// thread), where no object may be switched off or destroyed: there both
// calls above only record the object's id, and the main thread carries
// the requests out here (the audio manager's update, every frame), in
// the order they came.
void ProcessDestroyRequestsFromOtherThreads();

// A scriptable object is a script component (class id 114) that belongs to
// no game object. Making one is the script component's own business: it
// fills these when it is registered. Each makes a component under the
// base-object label with a fresh instance id, binds it (to the script, or
// to the class with the given instance as its script instance when there
// is one), gives it its default references, and returns its script
// instance (null when the class could not be bound). Unset, nothing is made.
struct ScriptableObjectHooks
{
    ScriptingObjectPtr (*createBoundToScript)(MonoScript& script) = nullptr;
    ScriptingObjectPtr (*createBoundToClass)(ScriptingClassPtr klass, ScriptingObjectPtr instance) = nullptr;
};
void SetScriptableObjectHooks(const ScriptableObjectHooks& hooks);

// A new instance of the script class registered under the name, or null
// after a logged error (no such script, not a ScriptableObject class, its
// class missing).
ScriptingObjectPtr CreateScriptableObject(const std::string& className);
// A new instance of the type's script class; null for a type without one.
ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingObjectPtr systemType);
// Run by the ScriptableObject constructor: an instance that no
// CreateInstance made (it has no instance id yet) gets its engine object
// after a warning that names the class.
void CreateEngineScriptableObject(ScriptingObjectPtr instance);

// The engine class id the script class stands for: its own name's or its
// nearest base's, where a script class only maps to an engine class on the
// same side of the script-component divide (a behaviour named like an
// engine class maps to the script component, 114). -1 for a class that is
// not derived from the script class Object, and when the manager with the
// common script classes does not exist.
int GetClassIDFromScriptingClass(ScriptingClassPtr klass);

// The find mode the script API passes.
constexpr int kFindActiveSceneObjects = 1;
// The script array (of the type's class) of the wrappers of the live,
// unsaved scene objects of the type in ascending instance-id order: no
// assets loaded from files, no DontSave objects, nothing on an inactive
// game object; script components only as instances of the type, scriptable
// objects whether or not they have a game object. Null, after a logged
// error, for a type that is not an engine object type.
ScriptingArrayPtr FindObjectsOfType(ScriptingObjectPtr systemType, int findMode);
}
