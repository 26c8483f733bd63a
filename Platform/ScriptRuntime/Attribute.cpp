// The attribute base class of the core library.
#include "Platform/ScriptRuntime/Attribute.h"

#include <functional>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace vx
{
VX_REGISTER_CLASS(Attribute, "System", kCoreLibraryName)
{
    VX_CLASS_FLAGS(kClassAbstract);
    VX_METHOD(GetHashCode);
}

int32_t Attribute::GetHashCode() const
{
    return static_cast<int32_t>(std::hash<std::string>()(GetScriptClass().FullName()));
}
}
