// The native functions behind VexelEngine.Animation, AnimationState,
// AnimationEvent, AnimationCurve and AnimationInfo, entered by the registry
// under their "VexelEngine.<Class>::<member>" names.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

class Animation;
namespace VexelEngine
{
class AnimationState;
class AnimationEvent;
class AnimationCurve;
struct Keyframe;
}
namespace vx
{
template <class T>
class Array;
}

// The receiver: its cached native pointer, else the Animation of its
// instance id; a null or destroyed one raises the null-reference exception.
typedef ReadOnlyScriptingObjectOfType<Animation> ICallAnimation;

void Animation_CUSTOM_INTERNAL_CALL_Stop(ICallAnimation self);
bool Animation_CUSTOM_IsPlaying(ICallAnimation self, ICallString name);
bool Animation_CUSTOM_Play(ICallAnimation self, ICallString name, int32_t mode);
void Animation_CUSTOM_CrossFade(ICallAnimation self, ICallString name, float fadeLength, int32_t mode);
// Keeps the set sorted, each layer once.
void Animation_CUSTOM_INTERNAL_CALL_SyncLayer(ICallAnimation self, int32_t layer);
ScriptingObjectPtr Animation_CUSTOM_GetState(ICallAnimation self, ICallString name);
// Raises VexelException "Animation State out of bounds!" outside the states.
ScriptingObjectPtr Animation_CUSTOM_GetStateAtIndex(ICallAnimation self, int32_t index);
int32_t Animation_CUSTOM_GetStateCount(ICallAnimation self);

// Both raise a null-reference exception "GetRef" without a native state.
void AnimationState_Set_Custom_PropWrapMode(VexelEngine::AnimationState* self, int32_t mode);
void AnimationState_Set_Custom_PropSpeed(VexelEngine::AnimationState* self, float speed);

// Every accessor raises a null-reference exception "Animation Event is out
// of scope" when the object has no native event.
void AnimationEvent_CUSTOM_Create(VexelEngine::AnimationEvent* self);
// Called from the finalizer, hence a plain pointer.
void AnimationEvent_CUSTOM_Destroy(VexelEngine::AnimationEvent* self);
float AnimationEvent_Get_Custom_PropTime(VexelEngine::AnimationEvent* self);
void AnimationEvent_Set_Custom_PropTime(VexelEngine::AnimationEvent* self, float value);
ScriptingStringPtr AnimationEvent_Get_Custom_PropFunctionName(VexelEngine::AnimationEvent* self);
void AnimationEvent_Set_Custom_PropFunctionName(VexelEngine::AnimationEvent* self, ICallString value);
ScriptingStringPtr AnimationEvent_Get_Custom_PropStringParameter(VexelEngine::AnimationEvent* self);
void AnimationEvent_Set_Custom_PropStringParameter(VexelEngine::AnimationEvent* self, ICallString value);
ScriptingStringPtr AnimationEvent_Get_Custom_PropData(VexelEngine::AnimationEvent* self);
void AnimationEvent_Set_Custom_PropData(VexelEngine::AnimationEvent* self, ICallString value);
float AnimationEvent_Get_Custom_PropFloatParameter(VexelEngine::AnimationEvent* self);
void AnimationEvent_Set_Custom_PropFloatParameter(VexelEngine::AnimationEvent* self, float value);
int32_t AnimationEvent_Get_Custom_PropIntParameter(VexelEngine::AnimationEvent* self);
void AnimationEvent_Set_Custom_PropIntParameter(VexelEngine::AnimationEvent* self, int32_t value);
ScriptingObjectPtr AnimationEvent_Get_Custom_PropObjectReferenceParameter(VexelEngine::AnimationEvent* self);
void AnimationEvent_Set_Custom_PropObjectReferenceParameter(VexelEngine::AnimationEvent* self,
                                                            ReadOnlyScriptingObjectOfType<Object> value);
int32_t AnimationEvent_Get_Custom_PropMessageOptions(VexelEngine::AnimationEvent* self);
void AnimationEvent_Set_Custom_PropMessageOptions(VexelEngine::AnimationEvent* self, int32_t value);
ScriptingObjectPtr AnimationEvent_Get_Custom_PropAnimationState(VexelEngine::AnimationEvent* self);

// A new float curve (clamped, no keys) stored in m_Ptr, then the keys of
// the array (when not null) sorted by time.
void AnimationCurve_CUSTOM_Init(VexelEngine::AnimationCurve* self, vx::Ref<vx::Array<VexelEngine::Keyframe>> keys);
void AnimationCurve_CUSTOM_Cleanup(VexelEngine::AnimationCurve* self);

// The script object of the clip with that instance id, null when none.
ScriptingObjectPtr AnimationInfo_CUSTOM_ClipInstanceToScriptingObject(int32_t instanceID);
