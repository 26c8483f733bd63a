// Engine math values to and from the physics kit's plain values.
#pragma once

#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// Components are copied one for one, with no change of units or axes, so a value sent through
// ToKit and FromKit comes back the same.
inline PhysicsKit::Vec3 ToKit(const Vector3f& v) { return PhysicsKit::Vec3{v.x, v.y, v.z}; }
inline PhysicsKit::Quat ToKit(const Quaternionf& q) { return PhysicsKit::Quat{q.x, q.y, q.z, q.w}; }
inline Vector3f FromKit(const PhysicsKit::Vec3& v) { return Vector3f(v.x, v.y, v.z); }
inline Quaternionf FromKit(const PhysicsKit::Quat& q) { return Quaternionf(q.x, q.y, q.z, q.w); }

// One NaN or infinite component fails the whole vector.
inline bool IsFiniteVector3(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Tests finiteness only, not unit length: an all-zero quaternion passes.
inline bool IsFiniteQuaternion(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
