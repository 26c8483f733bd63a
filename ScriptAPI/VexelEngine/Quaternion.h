// Quaternion: the script-facing rotation value type (x, y, z, w; the
// engine's Quaternionf layout). Euler angles are in degrees on this side
// and cross to the engine's conversions in radians. There is no ==, only
// a != that compares the dot product with 0.999999.
#pragma once

#include <cstdint>

#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine
{
struct Quaternion
{
    VX_SCRIPT_STRUCT(Quaternion)

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Quaternion() = default;
    constexpr Quaternion(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static Quaternion identity() { return Quaternion(0.0f, 0.0f, 0.0f, 1.0f); }
    static float Dot(Quaternion a, Quaternion b) { return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w; }
    // The conjugate: the inverse only of a unit quaternion.
    static Quaternion Inverse(Quaternion rotation);
    // Degrees, from a normalised copy; each angle in about [-0.0057, 360).
    Vector3 eulerAngles() const;
    // Degrees: about z, then x, then y.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler);

    vx::String ToString() const;
    int32_t GetHashCode() const
    {
        return FloatHash(x) ^ (FloatHash(y) << 2) ^ (FloatHash(z) >> 2) ^ (FloatHash(w) >> 1);
    }
    bool Equals(const Quaternion& other) const
    {
        return FloatEquals(x, other.x) && FloatEquals(y, other.y) && FloatEquals(z, other.z) &&
               FloatEquals(w, other.w);
    }
    bool Equals(const vx::Ref<vx::ScriptObject>& other) const { return BoxedEquals(*this, other); }

private:
    static Vector3 Internal_ToEulerRad(Quaternion rotation);
    static Quaternion Internal_FromEulerRad(Vector3 euler);
};

static_assert(sizeof(Quaternion) == 16, "Quaternion crosses into native code as four packed floats");

// Rotates point by rotation without normalising it first.
Vector3 operator*(Quaternion rotation, Vector3 point);
// True unless the dot product exceeds 0.999999: q and -q, and any two
// short quaternions, are unequal.
inline bool operator!=(Quaternion lhs, Quaternion rhs) { return !(Quaternion::Dot(lhs, rhs) > 0.999999f); }
}
