// System.Attribute: the base class of every attribute of the runtime. The
// instances that classes and fields carry are declared with VX_ATTRIBUTE
// and VX_FIELD_ATTRIBUTE (ScriptRegistration.h) and read back through
// GetCustomAttributes (ScriptClass.h).
#pragma once

#include "Platform/ScriptRuntime/ScriptClass.h"

namespace vx
{
class Attribute : public ScriptObject
{
    VX_SCRIPT_CLASS(Attribute, ScriptObject)
    // The same for every attribute of one class: a hash of its full name.
    virtual int32_t GetHashCode() const;
};
}
