// Color and Color32: interpolation, conversions and text forms.
#include "ScriptAPI/VexelEngine/Color.h"

namespace VexelEngine
{
namespace
{
std::string F3(float value) { return FormatFloat(value, "F3"); }

uint8_t ToByte(float channel) { return static_cast<uint8_t>(static_cast<int32_t>(Mathf::Clamp01(channel) * 255.0f)); }
}

std::string Color::ToString() const
{
    return "RGBA(" + F3(r) + ", " + F3(g) + ", " + F3(b) + ", " + F3(a) + ")";
}

Color Color::Lerp(Color a, Color b, float t)
{
    t = Mathf::Clamp01(t);
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

Color32::Color32(Color c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32::operator Color() const { return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }

std::string Color32::ToString() const
{
    return "RGBA(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
           std::to_string(a) + ")";
}
}
