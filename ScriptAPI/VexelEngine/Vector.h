// Vector2, Vector3 and Vector4: the script-facing vector value types.
// Their == is approximate (squared distance below kEpsilon squared),
// Equals is exact with NaN equal to NaN, and the layout is that of the
// engine's Vector2f, Vector3f and Vector4f.
#pragma once

#include <cmath>
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptAPI/VexelEngine/Mathf.h"
#include "ScriptAPI/VexelEngine/ValueTypeSupport.h"

namespace VexelEngine
{
// kEpsilon * kEpsilon rounded to float: one unit in the last place below
// the float nearest 1e-10.
inline constexpr float kVectorEqualityThreshold = 9.99999944e-11f;

struct Vector3;

// Defined ahead of Vector3, whose conversions take and return a complete Vector2. Members are
// plain floats in x, y order; an extra field or a virtual function would break the size check
// further down.
struct Vector2
{
    VX_SCRIPT_STRUCT(Vector2)

    static constexpr float kEpsilon = 1e-5f;

    float x = 0.0f;
    float y = 0.0f;

    Vector2() = default;
    constexpr Vector2(float inX, float inY) : x(inX), y(inY) {}

    // Reading yields a copy and writing goes through the reference below; both throw
    // IndexOutOfRangeException for an index other than 0 or 1.
    float operator[](int index) const;
    float& operator[](int index);

    static Vector2 Scale(Vector2 a, Vector2 b) { return Vector2(a.x * b.x, a.y * b.y); }
    vx::String ToString() const;
    // Shifting y makes the order of the components count: (1, 2) hashes to 0x3F800000 but (2, 1)
    // to 0xBE000000. Bits shifted out at the top are lost.
    int32_t GetHashCode() const { return FloatHash(x) ^ (FloatHash(y) << 2); }
    // Compares component by component without tolerance, so two vectors can be == and still fail
    // here.
    bool Equals(const Vector2& other) const { return FloatEquals(x, other.x) && FloatEquals(y, other.y); }
    // Unboxes through BoxedEquals, which ends in the typed overload above; null or a boxed Vector3
    // gives false.
    bool Equals(const vx::Ref<vx::ScriptObject>& other) const { return BoxedEquals(*this, other); }
    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Skips the square root, which is enough for comparing lengths as long as the other side is
    // squared too.
    float sqrMagnitude() const { return x * x + y * y; }
    static float Distance(Vector2 a, Vector2 b);
    static float SqrMagnitude(Vector2 a) { return a.x * a.x + a.y * a.y; }

    static Vector2 zero() { return Vector2(0.0f, 0.0f); }
    static Vector2 one() { return Vector2(1.0f, 1.0f); }
    static Vector2 up() { return Vector2(0.0f, 1.0f); }
};

// Converts implicitly to and from Vector2, so an operator that exists only for Vector2 can be
// picked for a Vector3 and lose z. Keep that in mind when adding or removing operators.
struct Vector3
{
    VX_SCRIPT_STRUCT(Vector3)

    static constexpr float kEpsilon = 1e-5f;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    constexpr Vector3(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    constexpr Vector3(float inX, float inY) : x(inX), y(inY), z(0.0f) {}
    // The implicit conversions between Vector2 and Vector3: z is dropped
    // one way and 0 the other.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}
    // Not explicit, so a Vector3 can be passed wherever a Vector2 is expected without any sign of
    // it at the call.
    constexpr operator Vector2() const { return Vector2(x, y); }

    float operator[](int index) const;
    float& operator[](int index);

    static Vector3 Lerp(Vector3 from, Vector3 to, float t);
    // The right shift of z works on a signed integer and so repeats the sign bit; y and z thus
    // enter the hash differently.
    int32_t GetHashCode() const { return FloatHash(x) ^ (FloatHash(y) << 2) ^ (FloatHash(z) >> 2); }
    bool Equals(const Vector3& other) const
    {
        return FloatEquals(x, other.x) && FloatEquals(y, other.y) && FloatEquals(z, other.z);
    }
    bool Equals(const vx::Ref<vx::ScriptObject>& other) const { return BoxedEquals(*this, other); }
    static Vector3 Normalize(Vector3 value);
    Vector3 normalized() const { return Normalize(*this); }
    static float Magnitude(Vector3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
    static float SqrMagnitude(Vector3 a) { return a.x * a.x + a.y * a.y + a.z * a.z; }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    static float Dot(Vector3 lhs, Vector3 rhs) { return lhs.x * rhs.x + lhs.y * rhs.y + lhs.z * rhs.z; }
    static float Distance(Vector3 a, Vector3 b);
    // Works per component, so the result may equal neither input: (1, 5, 0) and (3, 2, 0) give (1,
    // 2, 0).
    static Vector3 Min(Vector3 lhs, Vector3 rhs)
    {
        return Vector3(Mathf::Min(lhs.x, rhs.x), Mathf::Min(lhs.y, rhs.y), Mathf::Min(lhs.z, rhs.z));
    }
    static Vector3 Max(Vector3 lhs, Vector3 rhs)
    {
        return Vector3(Mathf::Max(lhs.x, rhs.x), Mathf::Max(lhs.y, rhs.y), Mathf::Max(lhs.z, rhs.z));
    }
    vx::String ToString() const;
    // Each component with the float's own ToString(format).
    vx::String ToString(const vx::String& format) const;

    // These are functions that build a new value per call, so changing a returned vector can't
    // affect later callers. Forward is +z, up is +y and right is +x.
    static Vector3 zero() { return Vector3(0.0f, 0.0f, 0.0f); }
    static Vector3 one() { return Vector3(1.0f, 1.0f, 1.0f); }
    static Vector3 forward() { return Vector3(0.0f, 0.0f, 1.0f); }
    static Vector3 back() { return Vector3(0.0f, 0.0f, -1.0f); }
    static Vector3 up() { return Vector3(0.0f, 1.0f, 0.0f); }
    static Vector3 down() { return Vector3(0.0f, -1.0f, 0.0f); }
    static Vector3 left() { return Vector3(-1.0f, 0.0f, 0.0f); }
    static Vector3 right() { return Vector3(1.0f, 0.0f, 0.0f); }
};

// Has no conversion to or from the smaller vectors, so their operators are not picked for it by
// accident.
struct Vector4
{
    VX_SCRIPT_STRUCT(Vector4)

    static constexpr float kEpsilon = 1e-5f;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Vector4() = default;
    constexpr Vector4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    float operator[](int index) const;
    float& operator[](int index);

    // Extends the Vector3 scheme with w shifted right by one, a shift no other component uses.
    int32_t GetHashCode() const
    {
        return FloatHash(x) ^ (FloatHash(y) << 2) ^ (FloatHash(z) >> 2) ^ (FloatHash(w) >> 1);
    }
    bool Equals(const Vector4& other) const
    {
        return FloatEquals(x, other.x) && FloatEquals(y, other.y) && FloatEquals(z, other.z) &&
               FloatEquals(w, other.w);
    }
    bool Equals(const vx::Ref<vx::ScriptObject>& other) const { return BoxedEquals(*this, other); }
    vx::String ToString() const;
    static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float SqrMagnitude(Vector4 a) { return Dot(a, a); }
    float sqrMagnitude() const { return Dot(*this, *this); }

    static Vector4 zero() { return Vector4(0.0f, 0.0f, 0.0f, 0.0f); }
};

// LayoutCast copies these types bit for bit, so padding or an added field has to fail the build
// here. The check covers size only; the order of the fields has to be kept by hand.
static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Vector4) == 16,
              "script vectors cross into native code as packed floats");

inline Vector2 operator+(Vector2 a, Vector2 b) { return Vector2(a.x + b.x, a.y + b.y); }
inline Vector2 operator-(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y); }
inline Vector2 operator-(Vector2 a) { return Vector2(-a.x, -a.y); }
inline Vector2 operator*(Vector2 a, float d) { return Vector2(a.x * d, a.y * d); }
// Nothing guards against a zero divisor: the components then become infinite or NaN.
// Vector3::Normalize tests the length before it divides.
inline Vector2 operator/(Vector2 a, float d) { return Vector2(a.x / d, a.y / d); }
inline bool operator==(Vector2 lhs, Vector2 rhs) { return Vector2::SqrMagnitude(lhs - rhs) < kVectorEqualityThreshold; }

inline Vector3 operator+(Vector3 a, Vector3 b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3 operator-(Vector3 a, Vector3 b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3 operator*(Vector3 a, float d) { return Vector3(a.x * d, a.y * d, a.z * d); }
inline Vector3 operator/(Vector3 a, float d) { return Vector3(a.x / d, a.y / d, a.z / d); }
// The gaps of all axes add up: 0.000008 on x alone passes with 6.4e-11, but the same gap on both x
// and y gives 1.28e-10 and fails.
inline bool operator==(Vector3 lhs, Vector3 rhs) { return Vector3::SqrMagnitude(lhs - rhs) < kVectorEqualityThreshold; }
// Vector3 has no negation; without this the conversion to Vector2 would
// lend it Vector2's and silently drop z.
Vector3 operator-(Vector3 a) = delete;

inline Vector4 operator-(Vector4 a, Vector4 b) { return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Vector4 operator/(Vector4 a, float d) { return Vector4(a.x / d, a.y / d, a.z / d, a.w / d); }
// An infinite component makes a vector unequal to itself here, because infinity minus infinity is
// NaN; Equals reports true for the same pair.
inline bool operator==(Vector4 lhs, Vector4 rhs) { return Vector4::SqrMagnitude(lhs - rhs) < kVectorEqualityThreshold; }
// Vector4 has equality only; keep the language from deriving != from it.
bool operator!=(Vector4 lhs, Vector4 rhs) = delete;
}
