// BoneWeight's registration: its fields in order, its accessors, hash and
// equality.
#include "ScriptAPI/VexelEngine/BoneWeight.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace VexelEngine
{
VX_REGISTER_CLASS(BoneWeight, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Weight0, vx::kFieldPrivate);
    VX_FIELD(m_Weight1, vx::kFieldPrivate);
    VX_FIELD(m_Weight2, vx::kFieldPrivate);
    VX_FIELD(m_Weight3, vx::kFieldPrivate);
    VX_FIELD(m_BoneIndex0, vx::kFieldPrivate);
    VX_FIELD(m_BoneIndex1, vx::kFieldPrivate);
    VX_FIELD(m_BoneIndex2, vx::kFieldPrivate);
    VX_FIELD(m_BoneIndex3, vx::kFieldPrivate);
    VX_METHOD(get_weight0);
    VX_METHOD(set_weight0);
    VX_METHOD(get_weight1);
    VX_METHOD(set_weight1);
    VX_METHOD(get_weight2);
    VX_METHOD(set_weight2);
    VX_METHOD(get_weight3);
    VX_METHOD(set_weight3);
    VX_METHOD(get_boneIndex0);
    VX_METHOD(set_boneIndex0);
    VX_METHOD(get_boneIndex1);
    VX_METHOD(set_boneIndex1);
    VX_METHOD(get_boneIndex2);
    VX_METHOD(set_boneIndex2);
    VX_METHOD(get_boneIndex3);
    VX_METHOD(set_boneIndex3);
    VX_METHOD(GetHashCode);
    VX_OVERLOAD(Equals, bool (Self::*)(const vx::Ref<vx::ScriptObject>&) const);
    VX_METHOD(op_Equality);
    VX_METHOD(op_Inequality);
}
}
