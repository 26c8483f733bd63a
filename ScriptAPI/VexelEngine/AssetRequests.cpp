// AssetBundle and the asset request classes: members and their native calls.
#include "ScriptAPI/VexelEngine/AssetRequests.h"

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/AssetRequestsBindings.h"
#include "ScriptAPI/VexelEngine/Resources.h"
#include "ScriptAPI/VexelEngine/ResourcesBindings.h"

namespace VexelEngine
{
// Implements the script-visible members of bundles and asset requests, then registers them with
// the script runtime. The two asset getters keep no result: they pass the stored path and type to
// a synchronous load when read. The bundle-creation request instead hands itself to native
// functions, which find the engine operation through its native pointer.
vx::Ref<vx::ScriptObject> AssetBundle::Load(const vx::String& name, const vx::Ref<vx::SystemType>& type)
{
    return VX_ICALL("VexelEngine.AssetBundle::Load(System.String,System.Type)", decltype(&AssetBundle_CUSTOM_Load))(
        ScriptingObjectPtr(this), ICallString(name.Object()), type);
}

vx::Ref<vx::ScriptObject> ResourceRequest::asset()
{
    // Nothing is cached, so each read issues another Load with the same path and type.
    return Resources::Load(m_Path, m_Type);
}

vx::Ref<vx::ScriptObject> AssetBundleRequest::asset()
{
    return m_AssetBundle->Load(m_Path, m_Type);
}

vx::Ref<AssetBundle> AssetBundleCreateRequest::assetBundle()
{
    // The native side returns an untyped script object, so the result is cast back to AssetBundle;
    // null stands for a bundle not made yet.
    return vx::RefCast<AssetBundle>(
        VX_ICALL("VexelEngine.AssetBundleCreateRequest::get_assetBundle()",
                 decltype(&AssetBundleCreateRequest_Get_Custom_PropAssetBundle))(vx::Ref<AsyncOperation>(this)));
}

void AssetBundleCreateRequest::DisableCompatibilityChecks()
{
    VX_ICALL("VexelEngine.AssetBundleCreateRequest::DisableCompatibilityChecks()",
             decltype(&AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks))(vx::Ref<AsyncOperation>(this));
}

VX_REGISTER_CLASS(AssetBundle, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(Load);
}

VX_REGISTER_CLASS(ResourceRequest, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Path);
    VX_FIELD(m_Type);
    // Registered under the getter name, because scripts see asset as a property while the C++
    // method has the bare name.
    VX_METHOD_NAMED(asset, "get_asset");
}

VX_REGISTER_CLASS(AssetBundleRequest, "VexelEngine", vx::kEngineAssemblyName)
{
    // The getter loads through this reference, so it has to be set before asset is read.
    VX_FIELD(m_AssetBundle);
    VX_FIELD(m_Path);
    VX_FIELD(m_Type);
    VX_METHOD_NAMED(asset, "get_asset");
}

VX_REGISTER_CLASS(AssetBundleCreateRequest, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD_NAMED(assetBundle, "get_assetBundle");
    VX_METHOD(DisableCompatibilityChecks);
}
}
