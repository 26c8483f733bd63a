// Bounds: the script-side members and the crossings to the box natives.
#include "ScriptAPI/VexelEngine/Bounds.h"

#include "ScriptAPI/VexelEngine/MathBindings.h"
#include "ScriptAPI/VexelEngine/VexelString.h"

namespace VexelEngine
{
void Bounds::SetMinMax(Vector3 min, Vector3 max)
{
    m_Extents = (max - min) * 0.5f;
    m_Center = min + m_Extents;
}

void Bounds::Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }

void Bounds::Encapsulate(Bounds bounds)
{
    Encapsulate(bounds.center() - bounds.extents());
    Encapsulate(bounds.center() + bounds.extents());
}

void Bounds::Expand(float amount)
{
    amount *= 0.5f;
    m_Extents = m_Extents + Vector3(amount, amount, amount);
}

void Bounds::Expand(Vector3 amount) { m_Extents = m_Extents + amount * 0.5f; }

bool Bounds::Intersects(Bounds bounds) const
{
    return min().x <= bounds.max().x && max().x >= bounds.min().x && min().y <= bounds.max().y &&
           max().y >= bounds.min().y && min().z <= bounds.max().z && max().z >= bounds.min().z;
}

bool Bounds::Contains(Vector3 point) const { return Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains(*this, point); }

float Bounds::SqrDistance(Vector3 point) const
{
    return Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance(*this, point);
}

bool Bounds::IntersectRay(Ray ray) const
{
    float distance = 0.0f;
    return IntersectRay(ray, distance);
}

bool Bounds::IntersectRay(Ray ray, float& distance) const
{
    return Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay(ray, *this, distance);
}

vx::String Bounds::ToString() const { return VexelString::Format("Center: {0}, Extents: {1}", center(), extents()); }

vx::String Bounds::ToString(const vx::String& format) const
{
    return VexelString::Format("Center: {0}, Extents: {1}", center().ToString(format), extents().ToString(format));
}
}
