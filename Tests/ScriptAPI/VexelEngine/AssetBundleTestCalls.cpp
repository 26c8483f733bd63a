// The bundle Load call as the script-facing AssetBundle class makes it.
#include "Tests/ScriptAPI/VexelEngine/AssetBundleTestCalls.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/ResourcesBindings.h"

namespace resourcestest
{
vx::Ref<vx::ScriptObject> CallAssetBundleLoad(const vx::Ref<vx::ScriptObject>& bundle, const vx::String& name,
                                              const vx::Ref<vx::SystemType>& type)
{
    // The signature string picks the registered native function, and the cast spells out the
    // parameters it is called with, so the two must agree. The name crosses as its script string
    // object.
    return VX_ICALL("VexelEngine.AssetBundle::Load(System.String,System.Type)",
                    ScriptingObjectPtr(*)(ReadOnlyScriptingObjectOfType<AssetBundle>, ICallString, ScriptingObjectPtr))(
        bundle, name.Object(), type);
}
}
