// The script side of the state-machine animator: VexelEngine.Animator
// (triggers by name, its controller, the name hash) and the records that
// describe clip weights, states, transitions and skeleton bones. Every
// member either works in script code or calls one native function of the
// registry.
#pragma once

#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Object.h"
#include "ScriptAPI/VexelEngine/Quaternion.h"
#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine
{
class AnimationClip;

class Animator : public Behaviour
{
    VX_SCRIPT_CLASS(Animator, Behaviour)

    // The CRC-32 of the name's bytes before any zero byte, as a signed
    // number; 0 for null and for the empty name.
    static int32_t StringToHash(vx::String name);
    // A name that is no bool or trigger parameter changes nothing, silently.
    void SetTrigger(vx::String name) { SetTriggerString(name); }
    void SetTriggerString(vx::String name);
    void ResetTrigger(vx::String name) { ResetTriggerString(name); }
    void ResetTriggerString(vx::String name);
    // Null without a controller or when its reference does not resolve.
    vx::Ref<Object> get_runtimeAnimatorController();
};

struct AnimationInfo
{
    VX_SCRIPT_STRUCT(AnimationInfo)

    int32_t m_ClipInstanceID = 0;
    float m_Weight = 0.0f;

    // Null for instance id 0, without a native call.
    vx::Ref<Object> get_clip();
    float get_weight() { return m_Weight; }
    static vx::Ref<Object> ClipInstanceToScriptingObject(int32_t instanceID);
};

struct AnimatorStateInfo
{
    VX_SCRIPT_STRUCT(AnimatorStateInfo)

    int32_t m_Name = 0;
    int32_t m_Path = 0;
    float m_NormalizedTime = 0.0f;
    float m_Length = 0.0f;
    int32_t m_Tag = 0;
    int32_t m_Loop = 0;

    // The short name's or the full path's hash.
    bool IsName(vx::String name);
    // The full path's hash.
    int32_t get_nameHash() { return m_Path; }
    float get_normalizedTime() { return m_NormalizedTime; }
    float get_length() { return m_Length; }
    int32_t get_tagHash() { return m_Tag; }
    bool IsTag(vx::String tag) { return Animator::StringToHash(tag) == m_Tag; }
    bool get_loop() { return m_Loop != 0; }
};

struct AnimatorTransitionInfo
{
    VX_SCRIPT_STRUCT(AnimatorTransitionInfo)

    int32_t m_Name = 0;
    int32_t m_UserName = 0;
    float m_NormalizedTime = 0.0f;

    bool IsName(vx::String name) { return Animator::StringToHash(name) == m_Name; }
    bool IsUserName(vx::String name) { return Animator::StringToHash(name) == m_UserName; }
    int32_t get_nameHash() { return m_Name; }
    int32_t get_userNameHash() { return m_UserName; }
    float get_normalizedTime() { return m_NormalizedTime; }
};

struct SkeletonBone
{
    VX_SCRIPT_STRUCT(SkeletonBone)

    vx::String name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    int32_t transformModified = 0;
};

struct HumanLimit
{
    VX_SCRIPT_STRUCT(HumanLimit)

    Vector3 m_Min;
    Vector3 m_Max;
    Vector3 m_Center;
    float m_AxisLength = 0.0f;
    int32_t m_UseDefaultValues = 0;
};

struct HumanBone
{
    VX_SCRIPT_STRUCT(HumanBone)

    vx::String m_BoneName;
    vx::String m_HumanName;
    HumanLimit limit;

    vx::String get_boneName() { return m_BoneName; }
    void set_boneName(vx::String value) { m_BoneName = value; }
    vx::String get_humanName() { return m_HumanName; }
    void set_humanName(vx::String value) { m_HumanName = value; }
};
} // namespace VexelEngine
