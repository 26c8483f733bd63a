// The script side of asset bundles and of the asynchronous requests for
// assets: AssetBundle (objects by name from a loaded bundle), and the
// AsyncOperation kinds ResourceRequest, AssetBundleRequest and
// AssetBundleCreateRequest. Scripts never make the requests themselves;
// the engine knows the classes by name.
#pragma once

#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/SystemType.h"
#include "ScriptAPI/VexelEngine/Object.h"
#include "ScriptAPI/VexelEngine/YieldInstructions.h"

namespace VexelEngine
{
class AssetBundle : public Object
{
    VX_SCRIPT_CLASS(AssetBundle, Object)
    // The first object stored under the name (in any letter case) that is
    // of the type, or null. A null type, or a bundle that was destroyed,
    // raises the null-reference exception.
    vx::Ref<vx::ScriptObject> Load(const vx::String& name, const vx::Ref<vx::SystemType>& type);
};

// A resource load by path; reading the asset loads it there and then.
class ResourceRequest : public AsyncOperation
{
    VX_SCRIPT_CLASS(ResourceRequest, AsyncOperation)
    using AsyncOperation::AsyncOperation;
    vx::Ref<vx::ScriptObject> asset();

    vx::String m_Path;
    vx::Ref<vx::SystemType> m_Type;
};

// A load from a bundle; reading the asset loads it there and then (a
// request without a bundle raises the null-reference exception).
class AssetBundleRequest : public AsyncOperation
{
    VX_SCRIPT_CLASS(AssetBundleRequest, AsyncOperation)
    using AsyncOperation::AsyncOperation;
    vx::Ref<vx::ScriptObject> asset();

    vx::Ref<AssetBundle> m_AssetBundle;
    vx::String m_Path;
    vx::Ref<vx::SystemType> m_Type;
};

// The making of a bundle; its native pointer is the engine's
// bundle-creation operation.
class AssetBundleCreateRequest : public AsyncOperation
{
    VX_SCRIPT_CLASS(AssetBundleCreateRequest, AsyncOperation)
    using AsyncOperation::AsyncOperation;
    // The bundle the operation made, or null while it has none.
    vx::Ref<AssetBundle> assetBundle();
    void DisableCompatibilityChecks();
};
}
