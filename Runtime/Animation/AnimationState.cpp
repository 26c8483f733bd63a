// Animation states: time advance and wrapping, the firing passes over the
// clip's events, weight fades and the fade-out at a clip's end.
#include "Runtime/Animation/AnimationState.h"

#include <cmath>
#include <limits>

#include "Runtime/Animation/Animation.h"
#include "Runtime/GameCode/GameClock.h"
#include "Runtime/Misc/DestructionHold.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr float kStateInfinity = std::numeric_limits<float>::infinity();

// The time manager's current time (0 before there is one).
double StateClockTime()
{
    const IGameClock* clock = GetGameClock();
    return clock != nullptr ? clock->GetCurTime() : 0.0;
}

// Zero is a direction of its own, so going from speed 1 to 0 counts as a change of direction in
// SetSpeed and FireEvents.
int Sign(float v) { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); }
}

// Maps an unwrapped time into the clip's range. The end itself is outside the early return, so
// looping turns it into the start while once and clamp keep it. An empty range also gets past that
// return, hence the length checks before the divisions.
float WrapTime(float t, const std::pair<float, float>& range, int wrapMode)
{
    const float start = range.first;
    const float end = range.second;
    if (t >= start && t < end)
        return t;
    const float length = end - start;
    switch (wrapMode)
    {
        case AnimationState::kWrapOnce:
        case AnimationState::kWrapClampForever:
            return t < start ? start : end;
        case AnimationState::kWrapLoop:
        {
            if (length <= 0.0f)
                return start;
            // Floor rounds down for negative values too, so times before the start wrap correctly.
            // In the range 1 to 3, time 6.5 gives d = 5.5, less two lengths 1.5, so 2.5; time 0.5
            // gives d = -0.5, plus one length 1.5, so 2.5 again.
            const float d = t - start;
            return start + (d - length * std::floor(d / length));
        }
        case AnimationState::kWrapPingPong:
        {
            if (length <= 0.0f)
                return start;
            // One full period is two lengths, up and back down. In the range 0 to 2, time 3 gives
            // 2 - |3 - 0 - 2| = 1 on the way down, and time 5 gives 2 - |5 - 4 - 2| = 1 on the
            // next way up.
            const float d = t - start;
            return start + (length - std::fabs(d - 2.0f * length * std::floor(d / (2.0f * length)) - length));
        }
        default:
            return t;
    }
}

AnimationState::AnimationState() : m_ClipNode(this) {}

AnimationState::~AnimationState()
{
    m_Clip = nullptr;
    m_MixingTransforms.clear();
    m_Name.clear();
    // The clip's list links to this state through the node, so it has to be taken out before the
    // state's memory goes.
    m_ClipNode.RemoveFromList();
    CleanupCurves();
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode,
                          bool isClone)
{
    m_Clip = clip;
    // Ownership of the curves outlives a new Init; without the flag CleanupCurves would drop the
    // array without freeing it.
    m_Flags = static_cast<uint16_t>(m_Flags & kOwnsCurves);
    if (isClone)
        m_Flags |= kIsClone;
    if (clip != nullptr)
    {
        m_Range = clip->GetRange();
        // Joining the clip's list is what lets DidModifyAnimationClip reach this state when the
        // clip changes or goes away.
        clip->GetAnimationStates().push_back(m_ClipNode);
        m_Name = name;
        if (clip->HasAnimationEvents())
            m_Flags |= kHasEvents;
    }
    m_BlendMode = 0;
    m_Weight = 0.0f;
    m_WrappedTime = 0.0f;
    m_FadeOutLength = 0.0f;
    m_EventIndex = -1;
    m_Time = 0.0;
    m_LastGlobalTime = globalTime;
    m_Layer = 0;
    m_Speed = 1.0f;
    m_SyncedSpeed = 1.0f;
    SetEventCursorState(kEventSeek);
    // Needs the range, time and speed set above, since it derives both the wrapped time and the
    // stop time from them.
    SetWrapMode(wrapMode);
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0f, m_Range, m_WrapMode);
    SetEventCursorState(kEventSeek);
    m_DirtyMask = kRebind | kResort;
}

// Depends on wrap mode, speed and range. Just the default and once modes have an end: the range's
// end going forward, its start going backward. The other modes get an infinite stop time in the
// direction of play.
void AnimationState::RecomputeStopTime()
{
    if (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce)
        m_StopTime = m_Speed < 0.0f ? m_Range.first : m_Range.second;
    else
        m_StopTime = m_Speed < 0.0f ? -kStateInfinity : kStateInfinity;
}

void AnimationState::SetTime(float time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(time, m_Range, m_WrapMode);
    SetEventCursorState(kEventSeek);
}

void AnimationState::SetSpeed(float speed)
{
    // A speed that is not a finite number would make the time not a number
    // (or infinite) for good, and every update refire the clip's events.
    if (!std::isfinite(speed))
        return;
    // A parked cursor sits on an event that has already fired, so it must step off that event in
    // the new direction or the event would fire again.
    if (GetEventCursorState() == kEventParked && speed != 0.0f)
    {
        int direction = speed > 0.0f ? 1 : -1;
        if (m_WrapMode == kWrapPingPong)
        {
            // In ping-pong the clip time runs against the unwrapped time in odd cycles. In the
            // range 0 to 2, time 3 is in cycle 1, so a positive speed moves down through the
            // events and the cursor steps by -1.
            const float length = m_Range.second - m_Range.first;
            const double cycle = length > 0.0f ? std::floor((m_Time - m_Range.first) / length) : 0.0;
            if (std::fmod(std::fabs(cycle), 2.0) == 1.0)
                direction = -direction;
        }
        m_EventIndex += direction;
        SetEventCursorState(0);
    }
    else if (Sign(speed) != Sign(m_Speed))
        SetEventCursorState(kEventSeek);
    m_Speed = speed;
    m_SyncedSpeed = speed;
    RecomputeStopTime();
}

void AnimationState::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(static_cast<float>(m_Time), m_Range, mode);
    RecomputeStopTime();
}

void AnimationState::SetEnabled(bool enabled)
{
    // Without this the first update would advance by the whole time the state was disabled.
    // Enabling a state that is already on leaves its clock alone.
    if (enabled && !IsEnabled())
        m_LastGlobalTime = StateClockTime();
    if (enabled)
        m_Flags |= kEnabled;
    else
        m_Flags &= ~kEnabled;
}

void AnimationState::Stop()
{
    // Tested before kEnabled is cleared below, so a state that was already off is not marked for
    // cleanup by another Stop.
    if (IsEnabled() && ShouldAutoCleanup())
        m_Flags |= kShouldCleanup;
    m_Flags &= ~(kEnabled | kFading | kStopWhenFaded);
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0f, m_Range, m_WrapMode);
    SetEventCursorState(kEventSeek);
}

void AnimationState::SetWeightTarget(float target, float length, bool stopWhenFaded)
{
    // The rate is in weight per second: from 0.25 to 1 over 0.5 seconds it is 1.5. A length of
    // 0.001 or less gets a huge rate instead of a division by almost nothing.
    float rate = length > 0.001f ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // A repeated request for the same target keeps the faster rate. A fade from 0 to 1 over 0.5
    // runs at 2; asked for again at weight 0.5 it would drop to 1, and a call in each frame would
    // keep putting off its end.
    if (IsFading() && std::fabs(m_WeightTarget - target) < 0.0001f && std::fabs(m_FadeBlend) > std::fabs(rate))
        rate = m_FadeBlend;
    // A weight already at its target would give rate 0, and UpdateBlendingWeight would not see it
    // pass the target. The large rate makes it arrive, so a requested stop still takes place.
    if (std::fabs(rate) < 0.0001f)
        rate = 100000.0f;
    m_FadeBlend = rate;
    m_WeightTarget = target;
    m_Flags &= ~kFadeOutStarted;
    m_Flags |= kFading;
    if (stopWhenFaded)
        m_Flags |= kStopWhenFaded;
    else
        m_Flags &= ~kStopWhenFaded;
}

void AnimationState::SetWeightTargetImmediate(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    m_Flags &= ~(kFading | kFadeOutStarted);
    if (stopWhenFaded)
        m_Flags |= kStopWhenFaded;
    else
        m_Flags &= ~kStopWhenFaded;
}

// Returns true just when the fade ended and stopped the state; a fade that ends without a stop
// returns false like one still running. The weight is set to the target exactly, so an overstep
// does not remain.
bool AnimationState::UpdateBlendingWeight(float dt, bool immediate)
{
    m_Weight += dt * m_FadeBlend;
    const bool arrived = immediate || (m_FadeBlend > 0.0f && m_Weight > m_WeightTarget) ||
                         (m_FadeBlend <= 0.0f && m_Weight < m_WeightTarget);
    if (!arrived)
        return false;
    m_Weight = m_WeightTarget;
    m_Flags &= ~(kFading | kFadeOutStarted);
    if ((m_Flags & kStopWhenFaded) == 0)
        return false;
    // Stop rewinds the wrapped time, so the pose time at which the fade ended is saved first.
    // SetupUnstoppedState swaps it back in.
    m_StopWrappedTime = m_WrappedTime;
    Stop();
    return true;
}

bool AnimationState::UpdateFading(float dt)
{
    bool result = false;
    if ((m_Flags & kFadeOutStarted) == 0 && (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce))
    {
        // How far the time has passed the point where the fade-out begins. With stop time 2, fade
        // length 0.5 and time 1.6, the fade was due at 1.5 and the overshoot is 0.1. Going
        // backward the same point lies above the stop time.
        const double overshoot = m_Speed >= 0.0f ? m_Time - (m_StopTime - m_FadeOutLength)
                                                 : (m_StopTime + m_FadeOutLength) - m_Time;
        if (overshoot > 0.0)
        {
            SetWeightTarget(0.0f, m_FadeOutLength, true);
            // SetWeightTarget clears this flag, so it is set afterwards. It keeps the fade-out
            // from being started again in the next update.
            m_Flags |= kFadeOutStarted;
            result = UpdateBlendingWeight(static_cast<float>(overshoot), m_FadeOutLength == 0.0f);
        }
    }
    // A fade-out that finished above has cleared kFading, so its result is not overwritten here.
    if (IsFading())
        result = UpdateBlendingWeight(dt, false);
    return result;
}

// Fires the events from the cursor up to and including target. Returns false when an event
// function moved the time or changed the direction, and the caller must then drop the rest of its
// pass. Otherwise, and also when the clip is gone, it returns true. The time offset is the
// unwrapped time that belongs to clip time startOffset, used to rebuild m_Time at an event.
bool AnimationState::FireEvents(float target, bool forward, Animation& owner, float startOffset, double timeOffset,
                                bool reverse)
{
    const float current = m_WrappedTime;
    const int startSign = Sign(m_SyncedSpeed);
    if (m_Clip == nullptr)
        return true;
    // The search runs just after a seek; otherwise the cursor carries on from the last pass, so an
    // event on the boundary between two updates fires once. With events at 0.2, 0.5 and 0.9, going
    // forward from 0.3 to 0.6 finds index 1, fires 0.5 and leaves the cursor on 2.
    if (GetEventCursorState() == kEventSeek)
    {
        const AnimationClip::Events& events = m_Clip->GetEvents();
        const int count = static_cast<int>(events.size());
        int found = -1;
        if (forward)
        {
            for (int i = 0; i < count && found < 0; ++i)
                if (events[i].time >= current)
                    found = i;
            m_EventIndex = found >= 0 ? found : count;
        }
        else
        {
            for (int i = count - 1; i >= 0 && found < 0; --i)
                if (events[i].time <= current)
                    found = i;
            m_EventIndex = found >= 0 ? found : -1;
        }
        SetEventCursorState(found >= 0 ? 0 : kEventNoneAhead);
    }
    if (m_EventIndex < 0)
        return true;
    // The clip is looked up again after every call: an event function may
    // destroy it, and then nothing more fires.
    while (m_Clip != nullptr && m_EventIndex < static_cast<int>(m_Clip->GetEvents().size()))
    {
        AnimationEvent& event = m_Clip->GetEvents()[m_EventIndex];
        // Copied before the call, because the clip that holds the event may be gone afterwards
        // while the time is still needed below.
        const float eventTime = event.time;
        if (forward ? eventTime > target : eventTime < target)
            break;
        {
            // A function that destroys the clip has it destroyed once the
            // call is over; the loop then finds no clip and ends.
            Vexel::DestructionHoldScope holdClip(*m_Clip);
            FireEvent(event, this, owner);
        }
        // The cursor was not in seek mode before the call, so the event function itself set a
        // time, stopped the state or changed the direction. With the direction unchanged or the
        // wrapped time moved, the state stays as the function left it.
        if (GetEventCursorState() == kEventSeek)
        {
            if (Sign(m_SyncedSpeed) == startSign || m_WrappedTime != current)
                return false;
            // The function reversed the direction without setting a time:
            // continue from this event in the new direction.
            m_Time = reverse ? timeOffset - (eventTime - startOffset) : timeOffset + (eventTime - startOffset);
            m_WrappedTime = eventTime;
            if (m_SyncedSpeed != 0.0f)
            {
                m_EventIndex += m_SyncedSpeed > 0.0f ? 1 : -1;
                SetEventCursorState(0);
            }
            else
                SetEventCursorState(kEventParked);
            return false;
        }
        m_EventIndex += forward ? 1 : -1;
        if (m_EventIndex < 0)
            return true;
    }
    return true;
}

bool AnimationState::UpdateAnimationState(double now, Animation& owner)
{
    // The fade at the end runs on this elapsed time, not on the advance, so a state with speed 0
    // still fades.
    const float dt = static_cast<float>(now - m_LastGlobalTime);
    m_LastGlobalTime = now;
    const float advance = m_SyncedSpeed * dt;
    if (advance != 0.0f)
    {
        const double timeBefore = m_Time;
        m_Time += advance;
        const float old = m_WrappedTime;
        const float candidate = old + advance;
        const bool f = m_SyncedSpeed >= 0.0f;
        const float start = m_Range.first;
        const float end = m_Range.second;
        const float length = end - start;
        const double t = m_Time;
        const bool events = HasEvents();
        float wrapped = candidate;
        switch (m_WrapMode)
        {
            case kWrapDefault:
                if (events)
                    FireEvents(candidate, f, owner, start, start, false);
                break;
            case kWrapOnce:
            case kWrapClampForever:
                // The pose is held at the range's edge, while the events are given the unclamped
                // time. In the range 0 to 1, time 1.2 shows the pose at 1 and still fires an event
                // placed at 1.
                wrapped = static_cast<float>(t < start ? start : (t > end ? end : t));
                if (events)
                    FireEvents(static_cast<float>(t), f, owner, start, start, false);
                break;
            case kWrapLoop:
                if (candidate >= end || candidate < start)
                {
                    wrapped = length > 0.0f
                                  ? static_cast<float>(start + ((t - start) - length * std::floor((t - start) / length)))
                                  : start;
                    if (!events)
                        break;
                    if (candidate >= end)
                    {
                        // The unwrapped time at which the old lap began. In the range 0 to 2,
                        // going from 3.9 to 4.3 gives wrapped 0.3 and t1 = 4.3 - 0.3 - 2 = 2, so
                        // an event at 1.95 belongs to time 3.95. The second pass starts at the
                        // first event and adds one length.
                        const double t1 = t - (wrapped - start) - length;
                        if (FireEvents(end, f, owner, start, t1, false))
                        {
                            m_EventIndex = 0;
                            SetEventCursorState(0);
                            FireEvents(wrapped, f, owner, start, t1 + length, false);
                        }
                    }
                    else
                    {
                        // Going backward over the start, this is the time at which the old lap
                        // began. From 2.1 to 1.7 in the range 0 to 2, wrapped is 1.7 and t2 is 2.
                        // The second pass then runs down from the last event, one length lower.
                        const double t2 = t + (end - wrapped);
                        if (FireEvents(start, f, owner, start, t2, false))
                        {
                            m_EventIndex = m_Clip != nullptr ? static_cast<int>(m_Clip->GetEvents().size()) - 1 : -1;
                            SetEventCursorState(0);
                            FireEvents(wrapped, f, owner, start, t2 - length, false);
                        }
                    }
                }
                else if (events)
                    FireEvents(candidate, f, owner, start, t - (candidate - start), false);
                break;
            case kWrapPingPong:
            {
                wrapped = WrapTime(static_cast<float>(t), m_Range, kWrapPingPong);
                if (!events || length <= 0.0f)
                    break;
                const double oldCycle = std::floor((timeBefore - start) / length);
                const double newCycle = std::floor((t - start) / length);
                const bool newEven = std::fmod(std::fabs(newCycle), 2.0) == 0.0;
                // True when the clip time is rising: forward in an even cycle or backward in an
                // odd one. SetSpeed uses the same parity to step a parked cursor.
                const bool p = (f && newEven) || (!f && !newEven);
                if (oldCycle == newCycle)
                    FireEvents(wrapped, p, owner, start, t - (wrapped - start), false);
                else if (p)
                {
                    const double t3 = f ? t - (wrapped - start) : t + (wrapped - start);
                    if (FireEvents(start, false, owner, start, t3, f))
                    {
                        const AnimationClip::Events* clipEvents = m_Clip != nullptr ? &m_Clip->GetEvents() : nullptr;
                        // An event exactly at the start was fired by the pass down to it, so the
                        // pass back up begins with the next one. The clip is looked up again since
                        // a function in the first pass may have destroyed it.
                        m_EventIndex = clipEvents != nullptr && !clipEvents->empty() && (*clipEvents)[0].time == start ? 1 : 0;
                        SetEventCursorState(0);
                        FireEvents(wrapped, true, owner, end, t3, !f);
                    }
                }
                else
                {
                    const double t4 = f ? t - (end - wrapped) : t + (end - wrapped);
                    if (FireEvents(end, true, owner, end, t4, !f))
                    {
                        const AnimationClip::Events* clipEvents = m_Clip != nullptr ? &m_Clip->GetEvents() : nullptr;
                        const int count = clipEvents != nullptr ? static_cast<int>(clipEvents->size()) : 0;
                        // The same at the upper turn: with events at 0.5 and 2 in a range ending
                        // at 2, the first pass fires the one at 2, and the way down starts at
                        // index 0.
                        m_EventIndex = count > 0 && (*clipEvents)[count - 1].time == end ? count - 2 : count - 1;
                        SetEventCursorState(0);
                        FireEvents(wrapped, false, owner, start, t4, f);
                    }
                }
                break;
            }
            default:
                ErrorString("Unknown wrapMode");
                break;
        }
        // A wrapped time that an event function changed, by setting a time, stopping or turning
        // round, is kept and not overwritten by this update's result.
        if (m_WrappedTime == old)
            m_WrappedTime = wrapped;
    }
    return UpdateFading(dt);
}

// An empty list lets any transform through. Entries whose id no longer leads to a transform are
// skipped, so a list with nothing but such entries lets none through.
bool AnimationState::ShouldMixTransform(Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& entry : m_MixingTransforms)
    {
        Transform* mix = dynamic_cast<Transform*>(Object::IDToPointerNoThreadCheck(entry.first));
        if (mix == nullptr)
            continue;
        // The entry's flag chooses between the test by IsChildOrSameTransform and a match with
        // that one transform.
        if (entry.second ? IsChildOrSameTransform(transform, *mix) : mix == &transform)
            return true;
    }
    return false;
}

void AnimationState::AllocateCurves(int count)
{
    // Comes before the ownership flag is set, because the flag still describes the old array: an
    // owned one is freed, a borrowed one just dropped.
    CleanupCurves();
    m_Curves = count > 0 ? new AnimationCurveSlot[static_cast<size_t>(count)]() : nullptr;
    m_CurveCount = count;
    m_Flags |= kOwnsCurves;
}

void AnimationState::CleanupCurves()
{
    if ((m_Flags & kOwnsCurves) != 0)
        delete[] m_Curves;
    m_Curves = nullptr;
    m_CurveCount = 0;
}

// Borrows the source's array without owning it, so the source must keep that array for as long as
// this state uses it. The own array goes first, while the flag still tells whether it is owned.
void AnimationState::SetClonedCurves(AnimationState& source)
{
    CleanupCurves();
    m_Curves = source.m_Curves;
    m_CurveCount = source.m_CurveCount;
    m_Flags &= ~kOwnsCurves;
}

// Brings back, for a moment, the pose time at which a faded state was stopped, with a tiny weight.
// CleanupUnstoppedState must follow, as it swaps the times back and restores the weight. The flag
// is set directly, not through SetEnabled, so the state's clock is left alone.
void AnimationState::SetupUnstoppedState()
{
    std::swap(m_WrappedTime, m_StopWrappedTime);
    m_SavedWeight = m_Weight;
    m_Weight = 0.0001001f;
    m_Flags |= kEnabled;
}

void AnimationState::CleanupUnstoppedState()
{
    std::swap(m_WrappedTime, m_StopWrappedTime);
    m_Weight = m_SavedWeight;
    m_Flags &= ~kEnabled;
}

void AnimationState::InitializeClass() { AnimationClip::SetDidModifyClipCallback(&AnimationState::DidModifyAnimationClip); }

void AnimationState::CleanupClass() { AnimationClip::SetDidModifyClipCallback(nullptr); }

// A null clip means that the clip is going away: the states forget it and their events but keep
// the last range. Otherwise the range and the event flag are read again. Both cases ask for a
// rebind.
void AnimationState::DidModifyAnimationClip(AnimationClip* clip, AnimationClip::AnimationStateList& states)
{
    for (ListNode<AnimationState>& node : states)
    {
        AnimationState& state = *node;
        if (clip != nullptr)
        {
            state.m_Range = clip->GetRange();
            if (clip->HasAnimationEvents())
                state.m_Flags |= kHasEvents;
            else
                state.m_Flags &= ~kHasEvents;
        }
        else
        {
            state.m_Clip = nullptr;
            state.m_Flags &= ~kHasEvents;
        }
        state.m_DirtyMask |= kRebind;
    }
    // Emptied after the loop, which still walks the nodes.
    if (clip == nullptr)
        states.clear();
}
