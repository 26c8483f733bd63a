// Vector3f: three packed floats, the engine's point and direction type,
// with its arithmetic and the robust normalisations that the transform,
// camera and physics code build on.
#pragma once

#include <cmath>
#include <limits>

struct Vector3f
{
    float x, y, z;

    Vector3f() = default;
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    Vector3f& operator+=(const Vector3f& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3f& operator-=(const Vector3f& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3f& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }

    // The stored form: the three components as floats, under this type name.
    static const char* GetTypeString() { return "Vector3f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }

    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
    static const float epsilon;
    static const float infinity;
    static const Vector3f infinityVec;
};

inline constexpr Vector3f Vector3f::zero(0.0f, 0.0f, 0.0f);
inline constexpr Vector3f Vector3f::one(1.0f, 1.0f, 1.0f);
inline constexpr Vector3f Vector3f::xAxis(1.0f, 0.0f, 0.0f);
inline constexpr Vector3f Vector3f::yAxis(0.0f, 1.0f, 0.0f);
inline constexpr Vector3f Vector3f::zAxis(0.0f, 0.0f, 1.0f);
inline constexpr float Vector3f::epsilon = 0.00001f;
inline constexpr float Vector3f::infinity = std::numeric_limits<float>::infinity();
inline constexpr Vector3f Vector3f::infinityVec(std::numeric_limits<float>::infinity(),
                                                std::numeric_limits<float>::infinity(),
                                                std::numeric_limits<float>::infinity());

// Vertex and point streams are processed in place as arrays of Vector3f.
static_assert(sizeof(Vector3f) == 12, "Vector3f arrays are read as packed float triples");

inline Vector3f operator+(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3f operator-(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3f operator*(const Vector3f& v, float s) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline Vector3f operator*(float s, const Vector3f& v) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline Vector3f operator/(const Vector3f& v, float s) { return Vector3f(v.x / s, v.y / s, v.z / s); }
inline bool operator==(const Vector3f& a, const Vector3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool operator!=(const Vector3f& a, const Vector3f& b) { return !(a == b); }

inline float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// The component-wise product.
inline Vector3f Scale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
inline float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
inline float Magnitude(const Vector3f& v) { return std::sqrt(Dot(v, v)); }
// Divides by the length without testing it; NormalizeRobust is the safe form.
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }

// Some unit vector perpendicular to n.
Vector3f OrthoNormalVectorFast(const Vector3f& n);

// Makes *a a unit vector and *b a unit vector perpendicular to it.
void OrthoNormalize(Vector3f* a, Vector3f* b);

// The unit vector along v, computed by first dividing by the largest
// component so that no finite input overflows or underflows. Components
// below Vector3f::epsilon count as 0; with nothing left the result is
// (0, 1, 0) with scale inverse 0 and largest magnitude 1.
Vector3f NormalizeRobust(const Vector3f& v, float& scaleInverse, float& largestMagnitude);
// The same, giving 1/|v| (0 when every component was flushed).
Vector3f NormalizeRobust(const Vector3f& v, float& inverseLength);
