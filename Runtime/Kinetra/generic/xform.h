// The library's vector and transform types as stored in clips and
// avatars: float4 (x, y, z, w) and xform (translation, rotation
// quaternion, scale), with the quaternion product and normalisation the
// library's operations share.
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
}
