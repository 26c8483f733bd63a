// The engine side of the script calls that end an object's life
// (Object.Destroy, Object.DestroyImmediate), of the search for the live
// objects of a script type (Object.FindObjectsOfType), and the mapping from
// a script class to the engine class id it stands for.
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingTypes.h"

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
