// Rect: the point test and the text form.
#include "ScriptAPI/VexelEngine/Rect.h"

namespace VexelEngine
{
bool Rect::Contains(Vector2 point) const
{
    // The horizontal tests are negations, so a NaN x passes them; the last
    // vertical test is a plain less-than, so a NaN y fails it.
    return !(point.x < xMin()) && !(point.x >= xMax()) && !(point.y < yMin()) && point.y < yMax();
}

std::string Rect::ToString() const
{
    return "(x:" + FormatFloat(x(), "F2") + ", y:" + FormatFloat(y(), "F2") + ", width:" + FormatFloat(width(), "F2") +
           ", height:" + FormatFloat(height(), "F2") + ")";
}
}
