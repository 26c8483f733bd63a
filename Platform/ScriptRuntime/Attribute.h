// System.Attribute: the base class of every attribute of the runtime. The
// instances that classes and fields carry are declared with VX_ATTRIBUTE
// and VX_FIELD_ATTRIBUTE (ScriptRegistration.h) and read back through
// GetCustomAttributes (ScriptClass.h).
#pragma once

#include <utility>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace vx
{
class Attribute : public ScriptObject
{
    VX_SCRIPT_CLASS(Attribute, ScriptObject)
    // The same for every attribute of one class: a hash of its full name.
    virtual int32_t GetHashCode() const;
};

// Marks a member or type that is kept only for old callers, with the text
// that tells them what to use instead.
class ObsoleteAttribute : public Attribute
{
    VX_SCRIPT_CLASS(ObsoleteAttribute, Attribute)
    ObsoleteAttribute() = default;
    explicit ObsoleteAttribute(String message) : _message(std::move(message)) {}
    const String& get_Message() const { return _message; }
    bool get_IsError() const { return _error; }

    String _message;
    bool _error = false;
};
}
