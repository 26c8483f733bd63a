// Plane: the ray test.
#include "ScriptAPI/VexelEngine/Plane.h"

namespace VexelEngine
{
bool Plane::Raycast(Ray ray, float& enter) const
{
    const float vdot = Vector3::Dot(ray.direction(), m_Normal);
    const float ndot = -Vector3::Dot(ray.origin(), m_Normal) - m_Distance;
    if (Mathf::Approximately(vdot, 0.0f))
    {
        enter = 0.0f;
        return false;
    }
    enter = ndot / vdot;
    return enter > 0.0f;
}
}
