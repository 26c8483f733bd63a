// Rect: the point test and the text form.
#include "ScriptAPI/VexelEngine/Rect.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/VexelString.h"

namespace VexelEngine
{
bool Rect::Contains(Vector2 point) const
{
    // The horizontal tests are negations, so a NaN x passes them; the last
    // vertical test is a plain less-than, so a NaN y fails it.
    return !(point.x < xMin()) && !(point.x >= xMax()) && !(point.y < yMin()) && point.y < yMax();
}

vx::String Rect::ToString() const
{
    return VexelString::Format("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", x(), y(), width(), height());
}

VX_REGISTER_CLASS(Rect, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_XMin, vx::kFieldPrivate);
    VX_FIELD(m_YMin, vx::kFieldPrivate);
    VX_FIELD(m_Width, vx::kFieldPrivate);
    VX_FIELD(m_Height, vx::kFieldPrivate);
    VX_METHOD(MinMaxRect);
    VX_METHOD_NAMED(x, "get_x");
    VX_METHOD(set_x);
    VX_METHOD_NAMED(y, "get_y");
    VX_METHOD(set_y);
    VX_METHOD_NAMED(width, "get_width");
    VX_METHOD(set_width);
    VX_METHOD_NAMED(height, "get_height");
    VX_METHOD(set_height);
    VX_METHOD_NAMED(position, "get_position");
    VX_METHOD_NAMED(center, "get_center");
    VX_METHOD_NAMED(size, "get_size");
    VX_METHOD_NAMED(xMin, "get_xMin");
    VX_METHOD_NAMED(yMin, "get_yMin");
    VX_METHOD_NAMED(xMax, "get_xMax");
    VX_METHOD_NAMED(yMax, "get_yMax");
    VX_METHOD(ToString);
    VX_OVERLOAD(Contains, bool (Rect::*)(Vector2) const);
    VX_OVERLOAD(Contains, bool (Rect::*)(Vector3) const);
    VX_METHOD(GetHashCode);
    VX_OVERLOAD(Equals, bool (Self::*)(const vx::Ref<vx::ScriptObject>&) const);
}
}
