// Resources members.
#include "ScriptAPI/VexelEngine/Resources.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"
#include "ScriptAPI/VexelEngine/EngineObjectReference.h"

namespace VexelEngine
{
vx::Ref<vx::ScriptObject> Resources::Load(const vx::String& path)
{
    return Load(path, vx::TypeObjectFor(EngineObjectScriptClass()));
}

vx::Ref<vx::ScriptObject> Resources::Load(const vx::String& path, const vx::Ref<vx::SystemType>& systemTypeInstance)
{
    return VX_ICALL("VexelEngine.Resources::Load(System.String,System.Type)",
                    ScriptingObjectPtr(*)(ICallString, ScriptingObjectPtr))(path.Object(), systemTypeInstance);
}

vx::Ref<vx::ScriptObject> Resources::GetBuiltinResource(const vx::Ref<vx::SystemType>& type, const vx::String& path)
{
    return VX_ICALL("VexelEngine.Resources::GetBuiltinResource(System.Type,System.String)",
                    ScriptingObjectPtr(*)(ScriptingObjectPtr, ICallString))(type, path.Object());
}
}
