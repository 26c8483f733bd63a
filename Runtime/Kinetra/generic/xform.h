// The library's vector and transform types as stored in clips and
// avatars: float4 (x, y, z, w), float1 (one scalar for every lane) and
// xform (translation, rotation quaternion, scale), with the vector,
// quaternion and transform operations every part of the library shares.
#pragma once

#include <cmath>

namespace math
{
struct float4
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    float4() = default;
    constexpr float4(float ix, float iy, float iz, float iw) : x(ix), y(iy), z(iz), w(iw) {}

    static const char* GetTypeString() { return "float4"; }
    static constexpr bool kTransferAsPlainData = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

inline bool operator==(const float4& a, const float4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// One scalar applied to every lane.
struct float1
{
    float v = 0.0f;

    float1() = default;
    constexpr float1(float value) : v(value) {}
    constexpr operator float() const { return v; }
};

inline float4 operator+(const float4& a, const float4& b) { return float4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline float4 operator-(const float4& a, const float4& b) { return float4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline float4 operator-(const float4& a) { return float4(-a.x, -a.y, -a.z, -a.w); }
// Lane by lane.
inline float4 operator*(const float4& a, const float4& b) { return float4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }
inline float4 operator*(const float4& a, float s) { return float4(a.x * s, a.y * s, a.z * s, a.w * s); }
inline float4 operator*(float s, const float4& a) { return a * s; }

// Over all four lanes.
inline float dot(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Of the x, y, z lanes; w is 0.
inline float4 cross(const float4& a, const float4& b)
{
    return float4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

struct xform
{
    float4 t{0.0f, 0.0f, 0.0f, 0.0f};
    float4 q{0.0f, 0.0f, 0.0f, 1.0f};
    float4 s{1.0f, 1.0f, 1.0f, 1.0f};

    static const char* GetTypeString() { return "xform"; }
    static constexpr bool kTransferAsPlainData = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
};

inline bool operator==(const xform& a, const xform& b) { return a.t == b.t && a.q == b.q && a.s == b.s; }

// Hamilton product: b applied first, then a.
inline float4 quatMul(const float4& a, const float4& b)
{
    return float4(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                  a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

inline float4 quatConj(const float4& q) { return float4(-q.x, -q.y, -q.z, q.w); }

// A reciprocal square root refined by two Newton steps from its estimate,
// as every normalisation of the library.
inline float rsqrt(float x)
{
    float y = 1.0f / std::sqrt(x);
    y = y * (1.5f - 0.5f * x * y * y);
    y = y * (1.5f - 0.5f * x * y * y);
    return y;
}

inline float4 normalize(const float4& q)
{
    const float r = rsqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return float4(q.x * r, q.y * r, q.z * r, q.w * r);
}

// v rotated by the unit quaternion q.
inline float4 quatMulVec(const float4& q, const float4& v)
{
    const float4 u(q.x, q.y, q.z, 0.0f);
    return v * (2.0f * q.w * q.w - 1.0f) + u * (2.0f * dot(u, v)) + cross(u, v) * (2.0f * q.w);
}

// Lane-wise reciprocal: a zero lane gives an infinite one.
inline float4 rcp(const float4& x) { return float4(1.0f / x.x, 1.0f / x.y, 1.0f / x.z, 1.0f / x.w); }

// Whether the sign bit is set: a negative number or −0.
inline bool signBit(float x) { return std::signbit(x); }

// Normalised linear interpolation along the shorter arc.
inline float4 quatLerp(const float4& a, const float4& b, float1 w)
{
    const float4 near = signBit(dot(a, b)) ? -b : b;
    return normalize(a + (near - a) * float(w));
}

// The rotation scaled toward identity: 0 gives identity, 1 gives q.
inline float4 quatWeight(const float4& q, float1 w)
{
    return normalize(float4(q.x * w, q.y * w, q.z * w, q.w));
}

// The shortest-arc rotation taking direction u onto direction v; opposite
// directions have none.
inline float4 quatArcRotate(const float4& u, const float4& v)
{
    const float4 a(u.x, u.y, u.z, 0.0f);
    const float4 b(v.x, v.y, v.z, 0.0f);
    const float lengths = dot(a, a) * dot(b, b);
    const float m = lengths != 0.0f ? std::sqrt(lengths) : 0.0f;
    const float4 axis = cross(a, b);
    return normalize(float4(axis.x, axis.y, axis.z, dot(a, b) + m));
}

// Parent a, then child b.
inline xform xformMul(const xform& a, const xform& b)
{
    xform r;
    r.t = a.t + quatMulVec(a.q, a.s * b.t);
    r.q = normalize(quatMul(a.q, b.q));
    r.s = a.s * b.s;
    return r;
}

// b expressed in the frame of a.
inline xform xformInvMul(const xform& a, const xform& b)
{
    const float4 inverseScale = rcp(a.s);
    xform r;
    r.t = quatMulVec(quatConj(a.q), b.t - a.t) * inverseScale;
    r.q = normalize(quatMul(quatConj(a.q), b.q));
    r.s = b.s * inverseScale;
    return r;
}
}
