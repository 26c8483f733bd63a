// VexelEngine.AnimationCurve and its Keyframe value type: the script
// object of a native float curve. Its first field holds the native curve,
// which its constructor makes and its finalizer frees; script fields of
// this class are stored in the curve's own serialized form.
#pragma once

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

template <class T>
class AnimationCurveTpl;

namespace VexelEngine
{
// 16 bytes, the layout of the native float key.
struct Keyframe
{
    VX_SCRIPT_STRUCT(Keyframe)

    float m_Time = 0.0f;
    float m_Value = 0.0f;
    float m_InTangent = 0.0f;
    float m_OutTangent = 0.0f;

    Keyframe() = default;
    Keyframe(float time, float value) : m_Time(time), m_Value(value) {}
    Keyframe(float time, float value, float inTangent, float outTangent)
        : m_Time(time), m_Value(value), m_InTangent(inTangent), m_OutTangent(outTangent)
    {
    }
};

class AnimationCurve : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(AnimationCurve, vx::ScriptObject)
    AnimationCurve() = default;
    ~AnimationCurve() override;
    AnimationCurve(const AnimationCurve&) = delete;
    AnimationCurve& operator=(const AnimationCurve&) = delete;

    void Construct() { Init(nullptr); }
    void Construct(vx::Ref<vx::Array<Keyframe>> keys) { Init(std::move(keys)); }
    void Init(vx::Ref<vx::Array<Keyframe>> keys);
    void Cleanup();

    ::AnimationCurveTpl<float>* m_Ptr = nullptr;
};
}
