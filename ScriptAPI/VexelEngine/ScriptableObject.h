// VexelEngine.ScriptableObject: script-defined data objects. Each instance
// is backed by an engine script component that belongs to no game object;
// instances are made with CreateInstance, which binds the engine object
// before the script constructor runs.
#pragma once

#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/SystemType.h"
#include "ScriptAPI/VexelEngine/Object.h"

namespace VexelEngine
{
class ScriptableObject : public Object
{
    VX_SCRIPT_CLASS(ScriptableObject, Object)

    // The script constructor. An instance that CreateInstance did not make
    // gets its engine object here, after a warning naming its class.
    void Init();

    // A new instance of the script class of that name, or null (the reason
    // is logged).
    static vx::Ref<ScriptableObject> CreateInstance(const vx::String& className);
    // A new instance of the type's script class, or null.
    static vx::Ref<ScriptableObject> CreateInstance(const vx::Ref<vx::SystemType>& type);

private:
    static void Internal_CreateScriptableObject(const vx::Ref<ScriptableObject>& self);
    static vx::Ref<ScriptableObject> CreateInstanceFromType(const vx::Ref<vx::SystemType>& type);
};
}
