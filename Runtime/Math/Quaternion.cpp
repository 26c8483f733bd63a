// Quaternion conversions, interpolation and look rotations.
#include "Runtime/Math/Quaternion.h"

#include <algorithm>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
constexpr float kTwoPi = 6.2831855f;

// Brings an angle from asin or atan2 into [0, 2*pi) once; angles just
// below 0 are left alone so that -0.00001 does not become almost 2*pi.
float WrapAngle(float angle)
{
    if (angle < -0.0001f)
        return angle + kTwoPi;
    if (angle > kTwoPi - 0.0001f)
        return angle - kTwoPi;
    return angle;
}
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    const float cx = std::cos(euler.x * 0.5f), sx = std::sin(euler.x * 0.5f);
    const float cy = std::cos(euler.y * 0.5f), sy = std::sin(euler.y * 0.5f);
    const float cz = std::cos(euler.z * 0.5f), sz = std::sin(euler.z * 0.5f);
    // qy * qx * qz, multiplied out.
    return Quaternionf(cy * sx * cz + sy * cx * sz,
                       sy * cx * cz - cy * sx * sz,
                       cy * cx * sz - sy * sx * cz,
                       cy * cx * cz + sy * sx * sz);
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler)
{
    const float m12 = m.Get(1, 2);
    bool regular;
    if (m12 < 0.999f && m12 > -0.999f)
    {
        euler.x = std::asin(-m12);
        euler.y = std::atan2(m.Get(0, 2), m.Get(2, 2));
        euler.z = std::atan2(m.Get(1, 0), m.Get(1, 1));
        regular = true;
    }
    else if (m12 <= -0.999f)
    {
        euler.x = 1.5707964f;
        euler.y = std::atan2(m.Get(0, 1), m.Get(0, 0));
        euler.z = 0.0f;
        regular = false;
    }
    else
    {
        euler.x = 4.712389f;
        euler.y = std::atan2(-m.Get(0, 1), m.Get(0, 0));
        euler.z = 0.0f;
        regular = false;
    }
    // The pole constants already lie in range, so wrapping all three is
    // the same as wrapping only the computed ones.
    for (int i = 0; i < 3; ++i)
        euler[i] = WrapAngle(euler[i]);
    return regular;
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    Vector3f euler;
    MatrixToEuler(m, euler);
    return euler;
}

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float xw = q.x * q.w, yw = q.y * q.w, zw = q.z * q.w;

    m.Get(0, 0) = 1.0f - 2.0f * (yy + zz);
    m.Get(1, 0) = 2.0f * (xy + zw);
    m.Get(2, 0) = 2.0f * (xz - yw);

    m.Get(0, 1) = 2.0f * (xy - zw);
    m.Get(1, 1) = 1.0f - 2.0f * (xx + zz);
    m.Get(2, 1) = 2.0f * (yz + xw);

    m.Get(0, 2) = 2.0f * (xz + yw);
    m.Get(1, 2) = 2.0f * (yz - xw);
    m.Get(2, 2) = 1.0f - 2.0f * (xx + yy);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    Matrix3x3f rotation;
    QuaternionToMatrix(q, rotation);
    m = Matrix4x4f(rotation);
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        const float r = std::sqrt(trace + 1.0f);
        q.w = r * 0.5f;
        const float s = 0.5f / r;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        // Work from the largest diagonal element so that r stays well away
        // from 0; ties go to the lower index.
        static const int kNext[3] = {1, 2, 0};
        int i = m.Get(1, 1) > m.Get(0, 0) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];

        const float r = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = r * 0.5f;
        const float s = 0.5f / r;
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    q = Normalize(q);
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* q)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, &m))
        return false;
    MatrixToQuaternion(m, *q);
    return true;
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    float d = Dot(a, b);
    Quaternionf target = b;
    if (d < 0.0f)
    {
        d = -d;
        target = -b;
    }

    if (d < 0.95f)
    {
        const float angle = std::acos(d);
        return (a * std::sin((1.0f - t) * angle) + target * std::sin(t * angle)) / std::sin(angle);
    }
    // Nearly equal: sin(angle) is too small to divide by, and the
    // normalised blend is as good.
    return Normalize(a + t * (target - a));
}

float AngularDistance(const Quaternionf& a, const Quaternionf& b)
{
    return 2.0f * std::acos(std::min(std::fabs(Dot(a, b)), 1.0f));
}
