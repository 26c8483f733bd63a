// Resources: objects loaded by path from the engine's resource table and
// its built-in resources. Each member calls its registered native function.
#pragma once

#include "Platform/ScriptRuntime/SystemType.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace VexelEngine
{
class Resources
{
public:
    // The first object at the path, whatever its class.
    static vx::Ref<vx::ScriptObject> Load(const vx::String& path);
    static vx::Ref<vx::ScriptObject> Load(const vx::String& path, const vx::Ref<vx::SystemType>& systemTypeInstance);
    static vx::Ref<vx::ScriptObject> GetBuiltinResource(const vx::Ref<vx::SystemType>& type, const vx::String& path);
};
}
