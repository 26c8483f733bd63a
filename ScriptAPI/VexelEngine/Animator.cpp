// The state-machine animator's script classes: members and their native
// calls.
#include "ScriptAPI/VexelEngine/Animator.h"

#include "Runtime/Animation/AnimationBindings.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Scripting/InternalCallTable.h"

namespace VexelEngine
{
// Carries trigger names, controller and clip lookups from script objects to native code, and tells
// the script runtime which fields and methods the animator types have. The component passes itself
// as a ScriptingObjectPtr and names as ICallString, while the info records are plain values that
// answer from their own fields. Name tests on those records never compare text: they hash the
// given name through Animator::StringToHash and compare numbers.
int32_t Animator::StringToHash(vx::String name)
{
    return VX_ICALL("VexelEngine.Animator::StringToHash(System.String)",
                    decltype(&Animator_CUSTOM_StringToHash))(ICallString(name.Object()));
}

void Animator::SetTriggerString(vx::String name)
{
    VX_ICALL("VexelEngine.Animator::SetTriggerString(System.String)", decltype(&Animator_CUSTOM_SetTriggerString))(
        ScriptingObjectPtr(this), ICallString(name.Object()));
}

void Animator::ResetTriggerString(vx::String name)
{
    VX_ICALL("VexelEngine.Animator::ResetTriggerString(System.String)",
             decltype(&Animator_CUSTOM_ResetTriggerString))(ScriptingObjectPtr(this), ICallString(name.Object()));
}

vx::Ref<Object> Animator::get_runtimeAnimatorController()
{
    // The result is typed as the base Object, so callers that need the concrete controller type
    // must cast it themselves.
    return vx::RefCast<Object>(VX_ICALL("VexelEngine.Animator::get_runtimeAnimatorController()",
                                        decltype(&Animator_Get_Custom_PropRuntimeAnimatorController))(
        ScriptingObjectPtr(this)));
}

vx::Ref<Object> AnimationInfo::get_clip()
{
    return m_ClipInstanceID == 0 ? vx::Ref<Object>() : ClipInstanceToScriptingObject(m_ClipInstanceID);
}

// Needs only the id, so an AnimationInfo holds no reference to its clip, and get_clip repeats this
// lookup on every call with a nonzero id.
vx::Ref<Object> AnimationInfo::ClipInstanceToScriptingObject(int32_t instanceID)
{
    return vx::RefCast<Object>(VX_ICALL("VexelEngine.AnimationInfo::ClipInstanceToScriptingObject(System.Int32)",
                                        decltype(&AnimationInfo_CUSTOM_ClipInstanceToScriptingObject))(instanceID));
}

bool AnimatorStateInfo::IsName(vx::String name)
{
    // One hash serves both comparisons, so a state can be asked for by short name or by full path.
    // A null name hashes to 0 and therefore matches a record whose m_Name or m_Path is 0, as in a
    // default-constructed one. Equality of hashes is the whole test: two names with the same
    // CRC-32 cannot be told apart.
    const int32_t hash = Animator::StringToHash(name);
    return hash == m_Name || hash == m_Path;
}

VX_REGISTER_CLASS(Animator, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(StringToHash);
    VX_METHOD(SetTrigger);
    VX_METHOD(SetTriggerString);
    VX_METHOD(ResetTrigger);
    VX_METHOD(ResetTriggerString);
    VX_METHOD(get_runtimeAnimatorController);
}

VX_REGISTER_CLASS(AnimationInfo, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_ClipInstanceID);
    VX_FIELD(m_Weight);
    VX_METHOD(get_clip);
    VX_METHOD(get_weight);
    VX_METHOD(ClipInstanceToScriptingObject);
}

VX_REGISTER_CLASS(AnimatorStateInfo, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Name);
    VX_FIELD(m_Path);
    VX_FIELD(m_NormalizedTime);
    VX_FIELD(m_Length);
    VX_FIELD(m_Tag);
    VX_FIELD(m_Loop);
    VX_METHOD(IsName);
    VX_METHOD(get_nameHash);
    VX_METHOD(get_normalizedTime);
    VX_METHOD(get_length);
    VX_METHOD(get_tagHash);
    VX_METHOD(IsTag);
    // The stored m_Loop is a 32-bit number, but scripts receive a bool: 0 reads as false and any
    // other value as true.
    VX_METHOD(get_loop);
}

VX_REGISTER_CLASS(AnimatorTransitionInfo, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Name);
    VX_FIELD(m_UserName);
    VX_FIELD(m_NormalizedTime);
    VX_METHOD(IsName);
    VX_METHOD(IsUserName);
    // Returns m_Name, the field IsName compares. In AnimatorStateInfo the method of the same name
    // returns m_Path instead, so the two hashes are not interchangeable.
    VX_METHOD(get_nameHash);
    VX_METHOD(get_userNameHash);
    VX_METHOD(get_normalizedTime);
}

VX_REGISTER_CLASS(SkeletonBone, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(name);
    VX_FIELD(position);
    VX_FIELD(rotation);
    VX_FIELD(scale);
    VX_FIELD(transformModified);
}

VX_REGISTER_CLASS(HumanLimit, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Min);
    VX_FIELD(m_Max);
    VX_FIELD(m_Center);
    VX_FIELD(m_AxisLength);
    VX_FIELD(m_UseDefaultValues);
}

VX_REGISTER_CLASS(HumanBone, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_BoneName);
    VX_FIELD(m_HumanName);
    // A HumanLimit held by value, so copying a HumanBone copies its limits too.
    VX_FIELD(limit);
    VX_METHOD(get_boneName);
    VX_METHOD(set_boneName);
    VX_METHOD(get_humanName);
    VX_METHOD(set_humanName);
}
} // namespace VexelEngine
