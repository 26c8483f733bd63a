// The native functions behind ScriptableObject: making instances by class
// name or by type, and giving an instance made with its constructor its
// engine object.
#pragma once

#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

// Warns and binds an engine object when the instance has none yet; an
// instance that CreateInstance made is left alone.
void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectPtr self);
// Null, after a logged error, when no ScriptableObject script of that name
// can be made.
ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstance(ICallString className);
// Null for a null type or one without a script class.
ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingObjectPtr type);
