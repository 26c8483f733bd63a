// The script side of the legacy animation: VexelEngine.Animation (the
// component, enumerable over its states), AnimationState, AnimationEvent
// (the curve and its keys in AnimationCurve.h), and the PlayMode and
// WrapMode enums. Every member either works in script code or calls one
// native function of the registry.
#pragma once

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptAPI/VexelEngine/AnimationCurve.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/TrackedReference.h"

struct AnimationEvent;

namespace VexelEngine
{
enum PlayMode : int32_t
{
    PlayMode_StopSameLayer = 0,
    PlayMode_StopAll = 4,
};
VX_SCRIPT_ENUM(PlayMode)

enum WrapMode : int32_t
{
    WrapMode_Default = 0,
    WrapMode_Once = 1,
    WrapMode_Clamp = 1,
    WrapMode_Loop = 2,
    WrapMode_PingPong = 4,
    WrapMode_ClampForever = 8,
};
VX_SCRIPT_ENUM(WrapMode)

class AnimationState;
class AnimationEnumerator;

// VexelEngine.Animation. The C++ name differs because VexelEngine::Animation
// already names the animation binding namespace.
class AnimationComponent : public Behaviour
{
    VX_SCRIPT_CLASS(AnimationComponent, Behaviour)

    bool Play(vx::String animation) { return Play(animation, PlayMode_StopSameLayer); }
    // Always true, also for a name no state has (the error is logged).
    bool Play(vx::String animation, PlayMode mode);
    void CrossFade(vx::String animation, float fadeLength) { CrossFade(animation, fadeLength, PlayMode_StopSameLayer); }
    void CrossFade(vx::String animation, float fadeLength, PlayMode mode);
    void Stop();
    bool IsPlaying(vx::String name);
    vx::Ref<AnimationState> get_Item(vx::String name) { return GetState(name); }
    void SyncLayer(int32_t layer);
    vx::Ref<AnimationEnumerator> GetEnumerator();
    vx::Ref<AnimationState> GetState(vx::String name);
    int32_t GetStateCount();
    // Raises VexelException "Animation State out of bounds!" outside 0 to
    // count − 1.
    vx::Ref<AnimationState> GetStateAtIndex(int32_t index);

    static void INTERNAL_CALL_Stop(vx::Ref<AnimationComponent> self);
    static void INTERNAL_CALL_SyncLayer(vx::Ref<AnimationComponent> self, int32_t layer);
};

// Animation.Enumerator: the states in index order.
class AnimationEnumerator : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(AnimationEnumerator, vx::ScriptObject)

    AnimationEnumerator() = default;
    explicit AnimationEnumerator(vx::Ref<AnimationComponent> outer) : m_Outer(std::move(outer)) {}

    bool MoveNext() { return ++m_CurrentIndex < m_Outer->GetStateCount(); }
    vx::Ref<vx::ScriptObject> get_Current();

    vx::Ref<AnimationComponent> m_Outer;
    int32_t m_CurrentIndex = -1;
};

// Both setters raise a null-reference exception "GetRef" once the native
// state is gone.
class AnimationState : public TrackedReference
{
    VX_SCRIPT_CLASS(AnimationState, TrackedReference)

    void set_wrapMode(WrapMode value);
    void set_speed(float value);
};

class AnimationEvent : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(AnimationEvent, vx::ScriptObject)
    AnimationEvent() = default;
    // The finalizer: Destroy when this object made the record.
    ~AnimationEvent() override;
    AnimationEvent(const AnimationEvent&) = delete;
    AnimationEvent& operator=(const AnimationEvent&) = delete;

    // The script constructor: a new record owned by this object.
    void Construct();
    void Create();
    void Destroy();

    vx::String get_data();
    void set_data(vx::String value);
    vx::String get_stringParameter();
    void set_stringParameter(vx::String value);
    vx::String get_functionName();
    void set_functionName(vx::String value);
    float get_floatParameter();
    void set_floatParameter(float value);
    int32_t get_intParameter();
    void set_intParameter(int32_t value);
    vx::Ref<Object> get_objectReferenceParameter();
    void set_objectReferenceParameter(vx::Ref<Object> value);
    float get_time();
    void set_time(float value);
    int32_t get_messageOptions();
    void set_messageOptions(int32_t value);
    vx::Ref<AnimationState> get_animationState();

    ::AnimationEvent* m_Ptr = nullptr;
    int32_t m_OwnsData = 0;
};

}
