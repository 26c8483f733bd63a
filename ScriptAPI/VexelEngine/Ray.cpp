// Ray: the text form.
#include "ScriptAPI/VexelEngine/Ray.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/VexelString.h"

namespace VexelEngine
{
vx::String Ray::ToString() const { return VexelString::Format("Origin: {0}, Dir: {1}", m_Origin, m_Direction); }

VX_REGISTER_CLASS(Ray, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Origin, vx::kFieldPrivate);
    VX_FIELD(m_Direction, vx::kFieldPrivate);
    VX_METHOD_NAMED(origin, "get_origin");
    VX_METHOD_NAMED(direction, "get_direction");
    VX_METHOD(GetPoint);
    VX_METHOD(ToString);
}
}
