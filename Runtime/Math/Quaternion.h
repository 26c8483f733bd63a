// Quaternionf: a rotation as (x, y, z, w), vector part first, with the
// Hamilton product; and the conversions between quaternions, rotation
// matrices and Euler angles, spherical interpolation and look rotations.
//
// Euler angles (radians) rotate about z, then x, then y, all about the
// fixed axes: q = qy * qx * qz.
#pragma once

#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

struct Quaternionf
{
    float x, y, z, w;

    Quaternionf() = default;
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }

    // The stored form: the four components as floats, under this type name.
    static const char* GetTypeString() { return "Quaternionf"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }

    static constexpr Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }
};

static_assert(sizeof(Quaternionf) == 16, "Quaternionf is four packed floats");

// The rotation a * b rotates by b first, then by a.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                       a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                       a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                       a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Quaternionf operator*(const Quaternionf& q, float s) { return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s); }
inline Quaternionf operator*(float s, const Quaternionf& q) { return q * s; }
inline Quaternionf operator/(const Quaternionf& q, float s) { return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s); }
inline bool operator==(const Quaternionf& a, const Quaternionf& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
inline bool operator!=(const Quaternionf& a, const Quaternionf& b) { return !(a == b); }

inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(Dot(q, q)); }
inline Quaternionf Normalize(const Quaternionf& q) { return q / Magnitude(q); }
// The inverse of a unit quaternion.
inline Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }

// Rotates v by the unit quaternion q: q v q*.
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const Quaternionf r = q * Quaternionf(v.x, v.y, v.z, 0.0f) * Conjugate(q);
    return Vector3f(r.x, r.y, r.z);
}

Quaternionf EulerToQuaternion(const Vector3f& euler);
// MatrixToEuler of the rotation matrix of q, without its pole flag.
Vector3f QuaternionToEuler(const Quaternionf& q);
// Euler angles of a rotation matrix, each in [-0.0001, 2*pi); false at
// the two poles (x = pi/2 or 3*pi/2), where z is set to 0.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler);

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m);
// The same rotation with a zero translation and last row (0, 0, 0, 1).
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m);
// The normalised rotation of a rotation matrix.
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);

// The rotation whose z axis points along view with y towards up; false,
// leaving *q untouched, when no such frame can be built.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* q);

// Spherical interpolation along the shorter arc; t is not clamped.
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);
// The angle in radians of the rotation that takes a to b.
float AngularDistance(const Quaternionf& a, const Quaternionf& b);
