// Rect: the point test and the text form.
#include "ScriptAPI/VexelEngine/Rect.h"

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
}
