// Straightforward double-precision references the math tests compare
// against: written from the textbook definitions, sharing no code with the
// engine's math.
#pragma once

#include <cmath>

namespace mathref
{
struct Vec
{
    double x, y, z;
};

struct Quat
{
    double x, y, z, w;
};

inline Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Length(Vec a) { return std::sqrt(Dot(a, a)); }

// Hamilton product.
inline Quat Mul(Quat a, Quat b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotation by angle (radians) about a unit axis.
inline Quat AxisAngle(Vec axis, double angle)
{
    const double s = std::sin(angle / 2);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)};
}

// Rodrigues' formula: v rotated by angle about the unit axis k.
inline Vec RotateAboutAxis(Vec v, Vec k, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const Vec kxv = {k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
    const double kv = Dot(k, v) * (1 - c);
    return {v.x * c + kxv.x * s + k.x * kv, v.y * c + kxv.y * s + k.y * kv, v.z * c + kxv.z * s + k.z * kv};
}

// q v q* for a unit quaternion.
inline Vec Rotate(Quat q, Vec v)
{
    const Quat r = Mul(Mul(q, {v.x, v.y, v.z, 0}), {-q.x, -q.y, -q.z, q.w});
    return {r.x, r.y, r.z};
}

// 4x4 matrices as row-major double arrays m[r][c].
struct Mat4
{
    double m[4][4];
};

inline Mat4 Mul(const Mat4& a, const Mat4& b)
{
    Mat4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// From 16 column-major floats.
inline Mat4 FromColumnMajor(const float* v)
{
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = v[j * 4 + i];
    return r;
}
}
