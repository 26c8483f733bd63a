// Rect: the script-facing rectangle value type (left, top, width, height;
// the engine's Rectf layout). Its == is exact and its point test half-open.
#pragma once

#include <cstdint>

#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine
{
struct Rect
{
    VX_SCRIPT_STRUCT(Rect)

    float m_XMin = 0.0f;
    float m_YMin = 0.0f;
    float m_Width = 0.0f;
    float m_Height = 0.0f;

    Rect() = default;
    constexpr Rect(float left, float top, float width, float height)
        : m_XMin(left), m_YMin(top), m_Width(width), m_Height(height)
    {
    }

    // Corners are taken as given: right < left gives a negative width.
    static Rect MinMaxRect(float left, float top, float right, float bottom)
    {
        return Rect(left, top, right - left, bottom - top);
    }

    float x() const { return m_XMin; }
    void set_x(float value) { m_XMin = value; }
    float y() const { return m_YMin; }
    void set_y(float value) { m_YMin = value; }
    float width() const { return m_Width; }
    void set_width(float value) { m_Width = value; }
    float height() const { return m_Height; }
    void set_height(float value) { m_Height = value; }

    Vector2 position() const { return Vector2(m_XMin, m_YMin); }
    Vector2 center() const { return Vector2(x() + m_Width / 2.0f, y() + m_Height / 2.0f); }
    Vector2 size() const { return Vector2(m_Width, m_Height); }
    float xMin() const { return m_XMin; }
    float yMin() const { return m_YMin; }
    float xMax() const { return m_Width + m_XMin; }
    float yMax() const { return m_Height + m_YMin; }

    vx::String ToString() const;
    bool Contains(Vector2 point) const;
    bool Contains(Vector3 point) const { return Contains(Vector2(point.x, point.y)); }
    int32_t GetHashCode() const
    {
        return FloatHash(x()) ^ (FloatHash(width()) << 2) ^ (FloatHash(y()) >> 2) ^ (FloatHash(height()) >> 1);
    }
    bool Equals(const Rect& other) const
    {
        return FloatEquals(x(), other.x()) && FloatEquals(y(), other.y()) && FloatEquals(width(), other.width()) &&
               FloatEquals(height(), other.height());
    }
    bool Equals(const vx::Ref<vx::ScriptObject>& other) const { return BoxedEquals(*this, other); }
};

static_assert(sizeof(Rect) == 16, "Rect crosses into native code as four packed floats");

inline bool operator==(const Rect& lhs, const Rect& rhs)
{
    return lhs.x() == rhs.x() && lhs.y() == rhs.y() && lhs.width() == rhs.width() && lhs.height() == rhs.height();
}
// Rect has equality only; keep the language from deriving != from it.
bool operator!=(const Rect& lhs, const Rect& rhs) = delete;
}
