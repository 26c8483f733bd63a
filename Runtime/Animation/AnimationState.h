// AnimationState: the playback of one legacy clip in one Animation
// component: time on the clip, speed, wrap mode, layer, weight and its
// fades, the end-of-clip fade-out, the cursor into the clip's events, and
// the slots pointing at the clip's curves for each property the component
// animates. The component creates, orders and deletes states.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Graphics/Transform.h"
#include "ScriptAPI/VexelEngine/TrackedReference.h"

class Animation;

// A slot of a state: the clip curve animating one bound property, of the
// kind the bound property needs.
union AnimationCurveSlot
{
    const AnimationCurveQuat* rotation;
    const AnimationCurveVec3* vector;
    const AnimationCurve* value;
    const void* any;
};

// Where a time lies once the wrap mode is applied: [start, end) unchanged.
float WrapTime(float t, const std::pair<float, float>& range, int wrapMode);

class AnimationState : public TrackedReferenceBase
{
public:
    enum Flags : uint16_t
    {
        kFading = 0x1,
        kEnabled = 0x2,
        kStopWhenFaded = 0x4,
        kAutoCleanup = 0x8,
        kOwnsCurves = 0x10,
        kFadeOutStarted = 0x20,
        kShouldCleanup = 0x40,
        kHasEvents = 0x80,
        kIsClone = 0x100,
        kEventSeek = 0x200,
        kEventNoneAhead = 0x400,
        kEventParked = kEventSeek | kEventNoneAhead,
    };
    enum
    {
        kRebind = 1,
        kResort = 2,
    };
    enum
    {
        kWrapDefault = 0,
        kWrapOnce = 1,
        kWrapLoop = 2,
        kWrapPingPong = 4,
        kWrapClampForever = 8,
    };

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone);

    void SetTime(float time);
    void SetSpeed(float speed);
    void SetWrapMode(int mode);
    void SetEnabled(bool enabled);
    void Stop();
    void SetWeightTarget(float target, float length, bool stopWhenFaded);
    void SetWeightTargetImmediate(float weight, bool stopWhenFaded);
    void SetupFadeout(float length) { m_FadeOutLength = length; }
    // One update; true when a fade stopped the state in it.
    bool UpdateAnimationState(double now, Animation& owner);
    bool ShouldMixTransform(Transform& transform) const;

    void AllocateCurves(int count);
    void CleanupCurves();
    void SetClonedCurves(AnimationState& source);
    AnimationCurveSlot* GetCurves() const { return m_Curves; }
    int GetCurveCount() const { return m_CurveCount; }

    void SetupUnstoppedState();
    void CleanupUnstoppedState();

    static void InitializeClass();
    static void CleanupClass();
    static void DidModifyAnimationClip(AnimationClip* clip, AnimationClip::AnimationStateList& states);

    const std::string& GetName() const { return m_Name; }
    const std::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const std::string& name) { m_ParentName = name; }
    AnimationClip* GetClip() const { return m_Clip; }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    float GetWeightTarget() const { return m_WeightTarget; }
    float GetWrappedTime() const { return m_WrappedTime; }
    double GetTime() const { return m_Time; }
    float GetSpeed() const { return m_Speed; }
    float GetSyncedSpeed() const { return m_SyncedSpeed; }
    void SetSyncedSpeed(float speed) { m_SyncedSpeed = speed; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }
    int GetWrapMode() const { return m_WrapMode; }
    int GetBlendMode() const { return m_BlendMode; }
    float GetStopTime() const { return m_StopTime; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    const std::pair<float, float>& GetRange() const { return m_Range; }
    int GetEventIndex() const { return m_EventIndex; }

    bool IsEnabled() const { return (m_Flags & kEnabled) != 0; }
    bool IsFading() const { return (m_Flags & kFading) != 0; }
    bool IsClone() const { return (m_Flags & kIsClone) != 0; }
    bool ShouldCleanup() const { return (m_Flags & kShouldCleanup) != 0; }
    bool ShouldAutoCleanup() const { return (m_Flags & kAutoCleanup) != 0; }
    void SetAutoCleanup() { m_Flags |= kAutoCleanup; }
    void SetShouldCleanup() { m_Flags |= kShouldCleanup; }
    bool HasEvents() const { return (m_Flags & kHasEvents) != 0; }
    uint16_t GetFlags() const { return m_Flags; }

    int GetDirtyMask() const { return m_DirtyMask; }
    void ClearDirtyMask() { m_DirtyMask = 0; }

private:
    bool UpdateBlendingWeight(float dt, bool immediate);
    bool UpdateFading(float dt);
    // One firing pass toward target; false when an event function took
    // over the time (or reversed the direction), which ends the update's
    // firing.
    bool FireEvents(float target, bool forward, Animation& owner, float startOffset, double timeOffset, bool reverse);
    void SetEventCursorState(uint16_t state) { m_Flags = static_cast<uint16_t>((m_Flags & ~kEventParked) | state); }
    uint16_t GetEventCursorState() const { return m_Flags & kEventParked; }
    void RecomputeStopTime();

    AnimationCurveSlot* m_Curves = nullptr;
    int m_CurveCount = 0;
    float m_Weight = 0.0f;
    float m_WrappedTime = 0.0f;
    double m_Time = 0.0;
    double m_LastGlobalTime = 0.0;
    int m_Layer = 0;
    float m_Speed = 1.0f;
    float m_SyncedSpeed = 1.0f;
    float m_StopTime = 0.0f;
    float m_FadeOutLength = 0.0f;
    float m_WeightTarget = 0.0f;
    uint16_t m_Flags = 0;
    int m_EventIndex = -1;
    int m_DirtyMask = 0;
    int m_WrapMode = 0;
    int m_BlendMode = 0;
    float m_FadeBlend = 0.0f;
    float m_StopWrappedTime = 0.0f;
    float m_SavedWeight = 0.0f;
    std::pair<float, float> m_Range{0.0f, 1.0f};
    AnimationClip* m_Clip = nullptr;
    ListNode<AnimationState> m_ClipNode;
    std::string m_Name;
    std::string m_ParentName;
    // By instance id; nothing in this engine adds entries.
    std::map<int, bool> m_MixingTransforms;
};
