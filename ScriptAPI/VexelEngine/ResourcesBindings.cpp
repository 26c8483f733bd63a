// Bodies of the Resources and AssetBundle native functions.
#include "ScriptAPI/VexelEngine/ResourcesBindings.h"

#include "Platform/ScriptRuntime/SystemType.h"
#include "ScriptAPI/VexelEngine/ResourceLookups.h"

namespace
{
// The script class of a System.Type argument; null raises "(null)".
const vx::ScriptClass& ClassOfType(const ScriptingObjectPtr& type)
{
    const vx::SystemType* systemType = dynamic_cast<const vx::SystemType*>(Scripting::RaiseIfNull(type).Get());
    if (systemType == nullptr || systemType->GetClass() == nullptr)
        Scripting::RaiseNullException("(null)");
    return *systemType->GetClass();
}
}

ScriptingObjectPtr Resources_CUSTOM_Load(ICallString path, ScriptingObjectPtr systemTypeInstance)
{
    const vx::ScriptClass& type = ClassOfType(systemTypeInstance);
    ScriptingObjectPtr result;
    VisitResourcesAtPath(path.AsUTF8(), [&](Object& object) {
        result = ScriptObjectOfTypeFor(object, type, true);
        return bool(result);
    });
    return result;
}

ScriptingObjectPtr Resources_CUSTOM_GetBuiltinResource(ScriptingObjectPtr type, ICallString path)
{
    const vx::ScriptClass& klass = ClassOfType(type);
    const std::string name = path.AsUTF8();
    if (name.empty())
        Scripting::RaiseArgumentException("Invalid path");
    // A script type without an engine class has no built-in resources; the
    // table's -1 marks records of classes it does not know.
    const int classID = ScriptTypeToEngineClassID(klass);
    Object* object = classID != -1 ? FindBuiltinResource(classID, name) : nullptr;
    return object != nullptr ? ScriptObjectOfTypeFor(*object, klass, false) : nullptr;
}

ScriptingObjectPtr AssetBundle_CUSTOM_Load(ReadOnlyScriptingObjectOfType<AssetBundle> self, ICallString name,
                                           ScriptingObjectPtr type)
{
    const vx::ScriptClass& klass = ClassOfType(type);
    // The read-only argument rule: instance id 0 is null even when bound;
    // else the bound object, else the live object of the instance id.
    const ScriptingObjectPtr& wrapper = self.GetScriptingObject();
    void* engineObject = nullptr;
    if (wrapper && self.GetInstanceID() != 0)
    {
        engineObject = Scripting::GetCachedPtrFromScriptingWrapper(wrapper);
        if (engineObject == nullptr)
            engineObject = Scripting::InstanceIDToEngineObject(self.GetInstanceID());
    }
    AssetBundle* bundle = AsAssetBundle(engineObject);
    if (bundle == nullptr)
        Scripting::RaiseNullExceptionObject(wrapper);
    Object* found = LoadFromAssetBundle(*bundle, name.AsUTF8(), klass);
    return found != nullptr ? ScriptingWrapperForResource(*found) : nullptr;
}
