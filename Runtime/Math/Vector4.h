// Vector4f: four packed floats (homogeneous points, shader vectors).
#pragma once

struct Vector4f
{
    float x, y, z, w;

    Vector4f() = default;
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
};

static_assert(sizeof(Vector4f) == 16, "Vector4f arrays are read as packed float quadruples");

inline bool operator==(const Vector4f& a, const Vector4f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
inline bool operator!=(const Vector4f& a, const Vector4f& b) { return !(a == b); }
