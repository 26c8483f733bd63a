// The native functions behind VexelEngine.Transform that the registry
// enters under "VexelEngine.Transform::...". Each takes the transform
// through GetReference (null-reference exception for a null or destroyed
// one); a parent argument is taken through GetPtr (null or destroyed means
// no parent). Value types cross by reference in the engine's layouts.
#pragma once

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

typedef ReadOnlyScriptingObjectOfType<Transform> ICallTransform;

void Transform_CUSTOM_INTERNAL_get_position(ICallTransform self, Vector3f& value);
void Transform_CUSTOM_INTERNAL_set_position(ICallTransform self, const Vector3f& value);
void Transform_CUSTOM_INTERNAL_get_localPosition(ICallTransform self, Vector3f& value);
void Transform_CUSTOM_INTERNAL_set_localPosition(ICallTransform self, const Vector3f& value);
void Transform_CUSTOM_INTERNAL_get_rotation(ICallTransform self, Quaternionf& value);
void Transform_CUSTOM_INTERNAL_set_rotation(ICallTransform self, const Quaternionf& value);
void Transform_CUSTOM_INTERNAL_get_localRotation(ICallTransform self, Quaternionf& value);
void Transform_CUSTOM_INTERNAL_set_localRotation(ICallTransform self, const Quaternionf& value);
void Transform_CUSTOM_INTERNAL_get_localScale(ICallTransform self, Vector3f& value);
void Transform_CUSTOM_INTERNAL_set_localScale(ICallTransform self, const Vector3f& value);
ScriptingObjectPtr Transform_Get_Custom_PropParentInternal(ICallTransform self);
// Keeps the world position.
void Transform_Set_Custom_PropParentInternal(ICallTransform self, ICallTransform parent);
void Transform_CUSTOM_SetParent(ICallTransform self, ICallTransform parent, bool worldPositionStays);
void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(ICallTransform self, Matrix4x4f& value);
// Turns the z axis toward the point; a point at the transform's own
// position leaves it unchanged.
void Transform_CUSTOM_INTERNAL_CALL_LookAt(ICallTransform self, const Vector3f& worldPosition, const Vector3f& worldUp);
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(ICallTransform self, const Vector3f& position);
Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(ICallTransform self, const Vector3f& position);
int Transform_Get_Custom_PropChildCount(ICallTransform self);
void Transform_CUSTOM_SetAsFirstSibling(ICallTransform self);
ScriptingObjectPtr Transform_CUSTOM_GetChild(ICallTransform self, int index);
