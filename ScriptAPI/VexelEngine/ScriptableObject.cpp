// VexelEngine.ScriptableObject: members and their native calls.
#include "ScriptAPI/VexelEngine/ScriptableObject.h"

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/ScriptableObjectBindings.h"

namespace VexelEngine
{
void ScriptableObject::Init()
{
    Internal_CreateScriptableObject(vx::Ref<ScriptableObject>(this));
}

vx::Ref<ScriptableObject> ScriptableObject::CreateInstance(const vx::String& className)
{
    return vx::RefCast<ScriptableObject>(VX_ICALL("VexelEngine.ScriptableObject::CreateInstance(System.String)",
                                                  decltype(&ScriptableObject_CUSTOM_CreateInstance))(
        ICallString(className.Object())));
}

vx::Ref<ScriptableObject> ScriptableObject::CreateInstance(const vx::Ref<vx::SystemType>& type)
{
    return CreateInstanceFromType(type);
}

void ScriptableObject::Internal_CreateScriptableObject(const vx::Ref<ScriptableObject>& self)
{
    VX_ICALL("VexelEngine.ScriptableObject::Internal_CreateScriptableObject(VexelEngine.ScriptableObject)",
             decltype(&ScriptableObject_CUSTOM_Internal_CreateScriptableObject))(self);
}

vx::Ref<ScriptableObject> ScriptableObject::CreateInstanceFromType(const vx::Ref<vx::SystemType>& type)
{
    return vx::RefCast<ScriptableObject>(
        VX_ICALL("VexelEngine.ScriptableObject::CreateInstanceFromType(System.Type)",
                 decltype(&ScriptableObject_CUSTOM_CreateInstanceFromType))(type));
}

VX_REGISTER_CLASS(ScriptableObject, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_CONSTRUCTOR(Init);
    VX_OVERLOAD(CreateInstance, vx::Ref<ScriptableObject> (*)(const vx::String&));
    VX_OVERLOAD(CreateInstance, vx::Ref<ScriptableObject> (*)(const vx::Ref<vx::SystemType>&));
    VX_METHOD(Internal_CreateScriptableObject);
    VX_METHOD(CreateInstanceFromType);
}
}
