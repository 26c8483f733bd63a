// Bodies of the native functions of the legacy animation's script classes.
#include "Runtime/Animation/AnimationBindings.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Animation.h"

namespace
{
// The registry links this file; the script classes must come with it.
[[maybe_unused]] const vx::ScriptClass& gAnimationClass = VexelEngine::AnimationComponent::StaticScriptClass();

// GetState, GetStateAtIndex and an event's state sender all convert through here, so a state
// reaches the script as the same script class whichever way it was obtained.
ScriptingObjectPtr StateObject(::AnimationState* state)
{
    return Scripting::TrackedReferenceBaseToScriptingObjectImpl(state,
                                                                &VexelEngine::AnimationState::StaticScriptClass());
}

::AnimationState& NativeState(VexelEngine::AnimationState* self)
{
    // The object is tested before its field, since reading m_Ptr from a null self would fault.
    // m_Ptr holds the address as an integer, hence the comparison with 0 and the cast below. A
    // nonzero value is taken as the address of a live state.
    if (self == nullptr || self->m_Ptr == 0)
        Scripting::RaiseNullException("GetRef");
    return *reinterpret_cast<::AnimationState*>(self->m_Ptr);
}

::AnimationEvent& NativeEvent(VexelEngine::AnimationEvent* self)
{
    // Destroy leaves m_Ptr null on an object that made its record, so an accessor used afterwards
    // raises here instead of reading freed memory.
    if (self == nullptr || self->m_Ptr == nullptr)
        Scripting::RaiseNullException("Animation Event is out of scope");
    return *self->m_Ptr;
}

ScriptingStringPtr NewString(const std::string& text) { return vx::String(text).Object(); }
}

void Animation_CUSTOM_INTERNAL_CALL_Stop(ICallAnimation self) { self.GetReference().Stop(); }

bool Animation_CUSTOM_IsPlaying(ICallAnimation self, ICallString name)
{
    return self.GetReference().IsPlaying(name.AsUTF8());
}

bool Animation_CUSTOM_Play(ICallAnimation self, ICallString name, int32_t mode)
{
    // The mode goes on exactly as the script gave it; no range is checked here.
    return self.GetReference().Play(name.AsUTF8(), mode);
}

void Animation_CUSTOM_CrossFade(ICallAnimation self, ICallString name, float fadeLength, int32_t mode)
{
    self.GetReference().CrossFade(name.AsUTF8(), fadeLength, mode);
}

void Animation_CUSTOM_INTERNAL_CALL_SyncLayer(ICallAnimation self, int32_t layer)
{
    self.GetReference().SyncLayer(layer);
}

ScriptingObjectPtr Animation_CUSTOM_GetState(ICallAnimation self, ICallString name)
{
    return StateObject(self.GetReference().GetState(name.AsUTF8()));
}

ScriptingObjectPtr Animation_CUSTOM_GetStateAtIndex(ICallAnimation self, int32_t index)
{
    Animation& animation = self.GetReference();
    // The check must come before the lookup. With 3 states, indices 0 to 2 pass while -1 and 3
    // raise; with no states every index raises.
    if (index < 0 || index >= animation.GetStateCount())
        Scripting::RaiseMonoException("Animation State out of bounds!");
    return StateObject(animation.GetStateAtIndex(index));
}

int32_t Animation_CUSTOM_GetStateCount(ICallAnimation self) { return self.GetReference().GetStateCount(); }

void AnimationState_Set_Custom_PropWrapMode(VexelEngine::AnimationState* self, int32_t mode)
{
    NativeState(self).SetWrapMode(mode);
}

void AnimationState_Set_Custom_PropSpeed(VexelEngine::AnimationState* self, float speed)
{
    NativeState(self).SetSpeed(speed);
}

// NativeEvent cannot serve here: a new object has no record yet, and it would raise.
void AnimationEvent_CUSTOM_Create(VexelEngine::AnimationEvent* self)
{
    // Made again, the object drops the record it made before.
    if (self->m_OwnsData != 0)
        delete self->m_Ptr;
    self->m_Ptr = new ::AnimationEvent();
}

// Frees only a record the object made, and once: the event an event
// function receives belongs to its clip, and the finalizer calls this again
// after any call of the script's own.
void AnimationEvent_CUSTOM_Destroy(VexelEngine::AnimationEvent* self)
{
    if (self == nullptr || self->m_OwnsData == 0)
        return;
    delete self->m_Ptr;
    // The owner flag stays set, so this null is what turns a second call into a harmless delete of
    // nullptr.
    self->m_Ptr = nullptr;
}

float AnimationEvent_Get_Custom_PropTime(VexelEngine::AnimationEvent* self) { return NativeEvent(self).time; }
// NativeEvent returns the record itself, not a copy, so setting a property on an event that
// belongs to a clip changes the clip's own event.
void AnimationEvent_Set_Custom_PropTime(VexelEngine::AnimationEvent* self, float value) { NativeEvent(self).time = value; }

ScriptingStringPtr AnimationEvent_Get_Custom_PropFunctionName(VexelEngine::AnimationEvent* self)
{
    return NewString(NativeEvent(self).functionName);
}
void AnimationEvent_Set_Custom_PropFunctionName(VexelEngine::AnimationEvent* self, ICallString value)
{
    NativeEvent(self).functionName = value.AsUTF8();
}

ScriptingStringPtr AnimationEvent_Get_Custom_PropStringParameter(VexelEngine::AnimationEvent* self)
{
    return NewString(NativeEvent(self).stringParameter);
}
void AnimationEvent_Set_Custom_PropStringParameter(VexelEngine::AnimationEvent* self, ICallString value)
{
    NativeEvent(self).stringParameter = value.AsUTF8();
}

// data is the script's second name for the string parameter.
ScriptingStringPtr AnimationEvent_Get_Custom_PropData(VexelEngine::AnimationEvent* self)
{
    return AnimationEvent_Get_Custom_PropStringParameter(self);
}
void AnimationEvent_Set_Custom_PropData(VexelEngine::AnimationEvent* self, ICallString value)
{
    // Both names share one field: after data is set to "a", the string parameter also reads "a".
    // The wrapper is moved because it is not used again here.
    AnimationEvent_Set_Custom_PropStringParameter(self, std::move(value));
}

float AnimationEvent_Get_Custom_PropFloatParameter(VexelEngine::AnimationEvent* self)
{
    return NativeEvent(self).floatParameter;
}
void AnimationEvent_Set_Custom_PropFloatParameter(VexelEngine::AnimationEvent* self, float value)
{
    NativeEvent(self).floatParameter = value;
}

int32_t AnimationEvent_Get_Custom_PropIntParameter(VexelEngine::AnimationEvent* self)
{
    return NativeEvent(self).intParameter;
}
void AnimationEvent_Set_Custom_PropIntParameter(VexelEngine::AnimationEvent* self, int32_t value)
{
    NativeEvent(self).intParameter = value;
}

ScriptingObjectPtr AnimationEvent_Get_Custom_PropObjectReferenceParameter(VexelEngine::AnimationEvent* self)
{
    return Scripting::ScriptingWrapperFor(NativeEvent(self).objectReferenceParameter);
}
void AnimationEvent_Set_Custom_PropObjectReferenceParameter(VexelEngine::AnimationEvent* self,
                                                            ReadOnlyScriptingObjectOfType<Object> value)
{
    ::AnimationEvent& event = NativeEvent(self);
    // The event is resolved first, so an object without a record raises before the value is looked
    // at.
    Object* object = value.GetPtr();
    event.objectReferenceParameter = PPtr<Object>(object);
}

int32_t AnimationEvent_Get_Custom_PropMessageOptions(VexelEngine::AnimationEvent* self)
{
    return NativeEvent(self).messageOptions;
}
void AnimationEvent_Set_Custom_PropMessageOptions(VexelEngine::AnimationEvent* self, int32_t value)
{
    NativeEvent(self).messageOptions = value;
}

ScriptingObjectPtr AnimationEvent_Get_Custom_PropAnimationState(VexelEngine::AnimationEvent* self)
{
    // Scripts can only read the sender through these functions; the record's other properties also
    // have setters.
    return StateObject(NativeEvent(self).stateSender);
}

void AnimationCurve_CUSTOM_Init(VexelEngine::AnimationCurve* self, vx::Ref<vx::Array<VexelEngine::Keyframe>> keys)
{
    // Made again, the curve drops the keys it held.
    delete self->m_Ptr;
    self->m_Ptr = new AnimationCurve();
    // The new curve is stored before this test, so a null array leaves an empty curve rather than
    // a null pointer.
    if (!keys)
        return;
    // This compares sizes only. It stops the build if one struct grows without the other, but not
    // if fields are merely reordered.
    static_assert(sizeof(VexelEngine::Keyframe) == sizeof(AnimationCurve::Keyframe), "keys are copied as they stand");
    const int count = keys->Length();
    // An empty array gives an empty vector; the loop is skipped and the curve is assigned an empty
    // range.
    std::vector<AnimationCurve::Keyframe> copied(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const VexelEngine::Keyframe& key = (*keys)[i];
        // Fields are paired one by one because the names differ: the script's tangents are the
        // native slopes. A key with in tangent 0 and out tangent 2 gets inSlope 0 and outSlope 2.
        copied[i].time = key.m_Time;
        copied[i].value = key.m_Value;
        copied[i].inSlope = key.m_InTangent;
        copied[i].outSlope = key.m_OutTangent;
    }
    self->m_Ptr->Assign(copied.data(), copied.data() + copied.size());
    // Scripts may pass keys in any order, while key searches need times that never run backwards.
    // Keys at 2, 0, 1 end up at 0, 1, 2, so this has to follow the assignment.
    self->m_Ptr->Sort();
}

// The finalizer calls this again after any call of the script's own.
void AnimationCurve_CUSTOM_Cleanup(VexelEngine::AnimationCurve* self)
{
    if (self == nullptr)
        return;
    // There is no owner flag as with events: m_Ptr must be a curve this object may delete.
    // Clearing it afterwards makes a repeated call, or a later Init, delete only nullptr.
    delete self->m_Ptr;
    self->m_Ptr = nullptr;
}

ScriptingObjectPtr AnimationInfo_CUSTOM_ClipInstanceToScriptingObject(int32_t instanceID)
{
    // Id 0 stands for no object, so it is answered without a lookup.
    if (instanceID == 0)
        return nullptr;
    AnimationClip* clip = PPtr<AnimationClip>(instanceID);
    return Scripting::ScriptingWrapperFor(clip);
}
