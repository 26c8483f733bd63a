// Color (four float channels, the engine's ColorRGBAf layout) and Color32
// (four bytes): the script-facing colour value types. Color's == is the
// approximate Vector4 test; the conversion to bytes truncates.
#pragma once

#include <cstdint>

#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine
{
struct Color
{
    VX_SCRIPT_STRUCT(Color)

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    Color() = default;
    constexpr Color(float inR, float inG, float inB, float inA) : r(inR), g(inG), b(inB), a(inA) {}
    constexpr Color(float inR, float inG, float inB) : r(inR), g(inG), b(inB), a(1.0f) {}

    vx::String ToString() const;
    int32_t GetHashCode() const { return Vector4(*this).GetHashCode(); }
    bool Equals(const Color& other) const
    {
        return FloatEquals(r, other.r) && FloatEquals(g, other.g) && FloatEquals(b, other.b) &&
               FloatEquals(a, other.a);
    }
    bool Equals(const vx::Ref<vx::ScriptObject>& other) const { return BoxedEquals(*this, other); }
    static Color Lerp(Color a, Color b, float t);

    static Color red() { return Color(1.0f, 0.0f, 0.0f, 1.0f); }
    static Color green() { return Color(0.0f, 1.0f, 0.0f, 1.0f); }
    static Color blue() { return Color(0.0f, 0.0f, 1.0f, 1.0f); }
    static Color white() { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
    static Color black() { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
    // Green 235/255 and blue 4/255.
    static Color yellow() { return Color(1.0f, 0.921568632f, 0.0156862754f, 1.0f); }
    static Color gray() { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
    static Color grey() { return Color(0.5f, 0.5f, 0.5f, 1.0f); }

    constexpr operator Vector4() const { return Vector4(r, g, b, a); }
};

static_assert(sizeof(Color) == 16, "Color crosses into native code as four packed floats");

inline Color operator*(Color a, float b) { return Color(a.r * b, a.g * b, a.b * b, a.a * b); }
inline bool operator==(Color lhs, Color rhs) { return Vector4(lhs) == Vector4(rhs); }
// Color has equality only; keep the language from deriving != from it.
bool operator!=(Color lhs, Color rhs) = delete;
// Nor may its conversion to Vector4 lend it Vector4's subtraction and
// division.
Vector4 operator-(Color lhs, Color rhs) = delete;
Vector4 operator/(Color a, float d) = delete;

struct Color32
{
    VX_SCRIPT_STRUCT(Color32)

    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    Color32() = default;
    constexpr Color32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    // Each channel clamped to [0, 1], times 255 and truncated: only 1.0
    // reaches 255.
    Color32(Color c);
    // Each channel divided by 255.
    operator Color() const;

    vx::String ToString() const;
};

static_assert(sizeof(Color32) == 4, "Color32 is four bytes");

// Color32 has no comparison or arithmetic; keep its conversion to Color
// from lending it Color's approximate equality.
bool operator==(Color32 lhs, Color32 rhs) = delete;
// Nor Color's scaling.
Color operator*(Color32 a, float b) = delete;
}
