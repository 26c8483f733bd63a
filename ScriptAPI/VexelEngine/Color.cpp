// Color and Color32: interpolation, conversions and text forms.
#include "ScriptAPI/VexelEngine/Color.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/VexelString.h"

namespace VexelEngine
{
namespace
{
uint8_t ToByte(float channel) { return static_cast<uint8_t>(static_cast<int32_t>(Mathf::Clamp01(channel) * 255.0f)); }
}

vx::String Color::ToString() const
{
    return VexelString::Format("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", r, g, b, a);
}

Color Color::Lerp(Color a, Color b, float t)
{
    t = Mathf::Clamp01(t);
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

Color32::Color32(Color c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32::operator Color() const { return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }

vx::String Color32::ToString() const
{
    return VexelString::Format("RGBA({0}, {1}, {2}, {3})", int32_t(r), int32_t(g), int32_t(b), int32_t(a));
}

VX_REGISTER_CLASS(Color, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(r);
    VX_FIELD(g);
    VX_FIELD(b);
    VX_FIELD(a);
    VX_METHOD(ToString);
    VX_METHOD(GetHashCode);
    VX_OVERLOAD(Equals, bool (Self::*)(const vx::Ref<vx::ScriptObject>&) const);
    VX_METHOD(Lerp);
    VX_METHOD_NAMED(red, "get_red");
    VX_METHOD_NAMED(green, "get_green");
    VX_METHOD_NAMED(blue, "get_blue");
    VX_METHOD_NAMED(white, "get_white");
    VX_METHOD_NAMED(black, "get_black");
    VX_METHOD_NAMED(yellow, "get_yellow");
    VX_METHOD_NAMED(gray, "get_gray");
    VX_METHOD_NAMED(grey, "get_grey");
}

VX_REGISTER_CLASS(Color32, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(r);
    VX_FIELD(g);
    VX_FIELD(b);
    VX_FIELD(a);
    VX_METHOD(ToString);
}
}
