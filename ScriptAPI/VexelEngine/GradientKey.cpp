// The gradient key records' registration: their fields in order.
#include "ScriptAPI/VexelEngine/GradientKey.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace VexelEngine
{
VX_REGISTER_CLASS(GradientColorKey, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(color);
    VX_FIELD(time);
}

VX_REGISTER_CLASS(GradientAlphaKey, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(alpha);
    VX_FIELD(time);
}
}
