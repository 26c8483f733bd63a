// The native functions behind VexelEngine.Object that the registry enters
// under "VexelEngine.Object::...". Engine objects arrive as argument
// wrappers and leave as their script wrappers.
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

// Engine-null equality of the two references.
bool Object_CUSTOM_CompareBaseObjectsInternal(ScriptingObjectPtr lhs, ScriptingObjectPtr rhs);
// The clone's wrapper (null when cloning produced nothing); a null or
// destroyed source raises the null-reference exception.
ScriptingObjectPtr Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(ReadOnlyScriptingObjectOfType<Object> data,
                                                                         const Vector3f& position,
                                                                         const Quaternionf& rotation);
ScriptingStringPtr Object_Get_Custom_PropName(ReadOnlyScriptingObjectOfType<Object> self);
// A null name becomes empty.
void Object_Set_Custom_PropName(ReadOnlyScriptingObjectOfType<Object> self, ICallString value);
void Object_Set_Custom_PropHideFlags(ReadOnlyScriptingObjectOfType<Object> self, int value);
// "null" for a null or destroyed object.
ScriptingStringPtr Object_CUSTOM_ToString(ReadOnlyScriptingObjectOfType<Object> self);
// Destroy, DestroyImmediate and DontDestroyOnLoad do nothing for a null or
// destroyed reference.
void Object_CUSTOM_Destroy(ReadOnlyScriptingObjectOfType<Object> obj, float t);
// The flag is accepted and has no effect.
void Object_CUSTOM_DestroyImmediate(ReadOnlyScriptingObjectOfType<Object> obj, bool allowDestroyingAssets);
void Object_CUSTOM_DontDestroyOnLoad(ReadOnlyScriptingObjectOfType<Object> target);
// Null, after a logged error, for a type that is not an engine object type.
ScriptingArrayPtr Object_CUSTOM_FindObjectsOfType(ScriptingObjectPtr type);
