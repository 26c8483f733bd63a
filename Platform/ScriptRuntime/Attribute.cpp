// The attribute base class of the core library.
#include "Platform/ScriptRuntime/Attribute.h"

#include <functional>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace vx
{
// Registers the two attribute classes with the script runtime and hashes an attribute by its class
// name alone, so two ObsoleteAttribute objects with different messages get the same hash code.
VX_REGISTER_CLASS(Attribute, "System", kCoreLibraryName)
{
    VX_CLASS_FLAGS(kClassAbstract);
    VX_METHOD(GetHashCode);
}

VX_REGISTER_CLASS(ObsoleteAttribute, "System", kCoreLibraryName)
{
    VX_FIELD(_message, kFieldPrivate);
    VX_FIELD(_error, kFieldPrivate);
    VX_METHOD(get_Message);
    VX_METHOD(get_IsError);
}

int32_t Attribute::GetHashCode() const
{
    return static_cast<int32_t>(std::hash<std::string>()(GetScriptClass().FullName()));
}
}
