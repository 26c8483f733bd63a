// Plane: the ray test.
#include "ScriptAPI/VexelEngine/Plane.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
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

VX_REGISTER_CLASS(Plane, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Normal, vx::kFieldPrivate);
    VX_FIELD(m_Distance, vx::kFieldPrivate);
    VX_METHOD_NAMED(normal, "get_normal");
    VX_METHOD_NAMED(distance, "get_distance");
    VX_METHOD(Raycast);
}
}
