// The native functions behind the math value types: the bodies that the
// native-function registry enters under "VexelEngine.Quaternion::...",
// "VexelEngine.Matrix4x4::..." and "VexelEngine.Bounds::...". Quaternion
// and matrix bodies work on the engine's own types; the box bodies read
// the script Bounds and Ray, which share the box's and ray's layout.
// None checks its arguments: the script side passes its own copies.
#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "ScriptAPI/VexelEngine/Bounds.h"
#include "ScriptAPI/VexelEngine/Ray.h"

// The conjugate: x, y and z negated.
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf& rotation);
// Euler angles in radians of a normalised copy (identity below length 1e-5).
Vector3f Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf& rotation);
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f& euler);

// A singular matrix gives the zero matrix.
Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse(const Matrix4x4f& m);
Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose(const Matrix4x4f& m);
bool Matrix4x4_CUSTOM_INTERNAL_CALL_Invert(const Matrix4x4f& inMatrix, Matrix4x4f& dest);
bool Matrix4x4_Get_Custom_PropIsIdentity(Matrix4x4f self);
Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s);
Matrix4x4f Matrix4x4_CUSTOM_Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
Matrix4x4f Matrix4x4_CUSTOM_Perspective(float fov, float aspect, float zNear, float zFar);

// A point on a face is inside.
bool Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains(const VexelEngine::Bounds& bounds,
                                                   const VexelEngine::Vector3& point);
// 0 inside or on the box.
float Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance(const VexelEngine::Bounds& bounds,
                                                       const VexelEngine::Vector3& point);
// The slab test; writes the entry distance (negative from inside) only on
// a hit.
bool Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay(const VexelEngine::Ray& ray, const VexelEngine::Bounds& bounds,
                                                       float& distance);
