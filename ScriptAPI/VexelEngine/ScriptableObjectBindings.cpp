// Native bodies of ScriptableObject, over the bridge's scriptable-object
// creation.
#include "ScriptAPI/VexelEngine/ScriptableObjectBindings.h"

#include "Runtime/Scripting/ScriptingObjectUtility.h"

// Plain forwarding to the Scripting bridge: each function hands over its one argument and adds no
// check of its own, so null handling, warnings and errors are left to the bridge.
void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    Scripting::CreateEngineScriptableObject(self);
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstance(ICallString className)
{
    return Scripting::CreateScriptableObject(className.AsUTF8());
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingObjectPtr type)
{
    return Scripting::CreateScriptableObjectWithType(type);
}
