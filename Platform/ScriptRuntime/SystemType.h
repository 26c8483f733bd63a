// SystemType: the script object "System.Type" that stands for a class, one
// per class, made on first request.
#pragma once

#include <cstddef>

#include "Platform/ScriptRuntime/ScriptClass.h"

namespace vx
{
class SystemType final : public ScriptObject
{
    VX_SCRIPT_CLASS(SystemType, ScriptObject)
    SystemType() = default;
    explicit SystemType(const ScriptClass& klass) : m_Class(&klass) {}

    const ScriptClass* GetClass() const { return m_Class; }

private:
    const ScriptClass* m_Class = nullptr;
};

Ref<SystemType> TypeObjectFor(const ScriptClass& klass);

// How many type objects the process has made; they live as long as it.
size_t TypeObjectCount();

// The type object of a script class given as its C++ class (typeof).
template <class T>
Ref<SystemType> TypeObjectOf()
{
    return TypeObjectFor(T::StaticScriptClass());
}
}
