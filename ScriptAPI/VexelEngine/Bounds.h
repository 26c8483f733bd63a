// Bounds: the script-facing axis-aligned box, held as centre and extents
// (half sizes; the engine's AABB layout). Containment, squared distance
// and the ray test cross to native functions.
#pragma once

#include <cstdint>

#include "ScriptAPI/VexelEngine/Ray.h"
#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine
{
struct Bounds
{
    VX_SCRIPT_STRUCT(Bounds)

    Vector3 m_Center;
    Vector3 m_Extents;

    Bounds() = default;
    Bounds(Vector3 center, Vector3 size) : m_Center(center), m_Extents(size * 0.5f) {}

    Vector3 center() const { return m_Center; }
    void set_center(Vector3 value) { m_Center = value; }
    Vector3 extents() const { return m_Extents; }
    void set_extents(Vector3 value) { m_Extents = value; }
    Vector3 size() const { return m_Extents * 2.0f; }
    void set_size(Vector3 value) { m_Extents = value * 0.5f; }
    Vector3 min() const { return center() - extents(); }
    void set_min(Vector3 value) { SetMinMax(value, max()); }
    Vector3 max() const { return center() + extents(); }
    void set_max(Vector3 value) { SetMinMax(min(), value); }

    // Reversed corners give negative extents; they are not swapped.
    void SetMinMax(Vector3 min, Vector3 max);
    void Encapsulate(Vector3 point);
    void Encapsulate(Bounds bounds);
    // The size grows by amount on every axis.
    void Expand(float amount);
    void Expand(Vector3 amount);
    // Touching boxes intersect.
    bool Intersects(Bounds bounds) const;
    bool Contains(Vector3 point) const;
    float SqrDistance(Vector3 point) const;
    bool IntersectRay(Ray ray) const;
    // On a miss, distance keeps what the caller had in it.
    bool IntersectRay(Ray ray, float& distance) const;

    bool Equals(const Bounds& other) const
    {
        return center().Equals(other.center()) && extents().Equals(other.extents());
    }
    bool Equals(const vx::Ref<vx::ScriptObject>& other) const { return BoxedEquals(*this, other); }
    int32_t GetHashCode() const { return center().GetHashCode() ^ (extents().GetHashCode() << 2); }
    vx::String ToString() const;
    vx::String ToString(const vx::String& format) const;

private:
    // The crossings to the box natives, which read the script values in
    // place as the engine's box, vector and ray.
    static bool Internal_Contains(const Bounds& bounds, const Vector3& point);
    static float Internal_SqrDistance(const Bounds& bounds, const Vector3& point);
    static bool Internal_IntersectRay(const Ray& ray, const Bounds& bounds, float& distance);
};

static_assert(sizeof(Bounds) == 24, "Bounds crosses into native code as centre then extents");

// Centres, then extents, with the approximate Vector3 ==.
inline bool operator==(const Bounds& lhs, const Bounds& rhs)
{
    return lhs.center() == rhs.center() && lhs.extents() == rhs.extents();
}
}
