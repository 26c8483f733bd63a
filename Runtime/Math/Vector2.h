// Vector2f: two packed floats, used for screen positions, texture
// coordinates and anchored positions.
#pragma once

struct Vector2f
{
    float x, y;

    Vector2f() = default;
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    static const char* GetTypeString() { return "Vector2f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }

    Vector2f& operator+=(const Vector2f& v) { x += v.x; y += v.y; return *this; }
    Vector2f& operator-=(const Vector2f& v) { x -= v.x; y -= v.y; return *this; }
    Vector2f& operator*=(float s) { x *= s; y *= s; return *this; }
    Vector2f operator-() const { return Vector2f(-x, -y); }

    static const Vector2f zero;
    static const Vector2f one;
    static const Vector2f xAxis;
    static const float epsilon;
};

inline constexpr Vector2f Vector2f::zero(0.0f, 0.0f);
inline constexpr Vector2f Vector2f::one(1.0f, 1.0f);
inline constexpr Vector2f Vector2f::xAxis(1.0f, 0.0f);
inline constexpr float Vector2f::epsilon = 0.00001f;

static_assert(sizeof(Vector2f) == 8, "Vector2f arrays are read as packed float pairs");

inline Vector2f operator+(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x + b.x, a.y + b.y); }
inline Vector2f operator-(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x - b.x, a.y - b.y); }
inline Vector2f operator*(const Vector2f& v, float s) { return Vector2f(v.x * s, v.y * s); }
inline Vector2f operator*(float s, const Vector2f& v) { return Vector2f(v.x * s, v.y * s); }
inline bool operator==(const Vector2f& a, const Vector2f& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const Vector2f& a, const Vector2f& b) { return !(a == b); }

inline float Dot(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
