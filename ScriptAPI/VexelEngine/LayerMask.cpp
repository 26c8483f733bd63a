// LayerMask members; the name lookups call their native functions.
#include "ScriptAPI/VexelEngine/LayerMask.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

namespace VexelEngine
{
// Converts between layer numbers, layer names and bit masks for scripts. The two lookups go to
// native functions found by their signature text, and GetMask builds on NameToLayer, one lookup
// per name.
vx::String LayerMask::LayerToName(int32_t layer)
{
    return vx::String(
        VX_ICALL("VexelEngine.LayerMask::LayerToName(System.Int32)", ScriptingStringPtr(*)(int32_t))(layer));
}

int32_t LayerMask::NameToLayer(const vx::String& layerName)
{
    return VX_ICALL("VexelEngine.LayerMask::NameToLayer(System.String)", int32_t(*)(ICallString))(layerName.Object());
}

int32_t LayerMask::GetMask(const vx::Ref<vx::Array<vx::String>>& layerNames)
{
    int32_t mask = 0;
    for (const vx::String& name : *layerNames)
    {
        const int32_t layer = NameToLayer(name);
        // Without this test an unknown name would set bit 31, since -1 & 31 is 31. Layers 0 and 3
        // give 1 | 8 = 9.
        if (layer != -1)
            mask |= int32_t(1u << (layer & 31));
    }
    return mask;
}

VX_REGISTER_CLASS(LayerMask, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Mask, vx::kFieldPrivate);
    VX_METHOD_NAMED(value, "get_value");
    VX_METHOD_NAMED(set_value, "set_value");
    VX_METHOD(FromInt);
    VX_METHOD(LayerToName);
    VX_METHOD(NameToLayer);
    VX_METHOD(GetMask);
}
}
