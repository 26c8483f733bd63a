// Native bodies of AssetBundleCreateRequest.
#include "ScriptAPI/VexelEngine/AssetRequestsBindings.h"

#include "Runtime/Scripting/Scripting.h"
#include "ScriptAPI/VexelEngine/AssetBundleCreateOperation.h"
#include "ScriptAPI/VexelEngine/ResourceLookups.h"
#include "ScriptAPI/VexelEngine/YieldInstructions.h"

namespace
{
// A request without an operation behind it is refused with the exception a
// script gets for any other missing object, rather than read through.
AssetBundleCreateOperation& OperationOf(const ScriptingObjectPtr& self)
{
    const auto* request = dynamic_cast<const VexelEngine::AsyncOperation*>(Scripting::RaiseIfNull(self).Get());
    auto* operation = request != nullptr ? dynamic_cast<AssetBundleCreateOperation*>(request->m_Ptr) : nullptr;
    if (operation == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *operation;
}
}

ScriptingObjectPtr AssetBundleCreateRequest_Get_Custom_PropAssetBundle(ScriptingObjectPtr self)
{
    AssetBundle* bundle = OperationOf(self).GetAssetBundle();
    return bundle != nullptr ? ScriptingWrapperForResource(*bundle) : nullptr;
}

void AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks(ScriptingObjectPtr self)
{
    OperationOf(self).SetEnableCompatibilityChecks(false);
}
