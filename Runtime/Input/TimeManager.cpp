// The time manager's frame, fixed-step, reset and settings logic. Products
// and quotients that are said to be single precision are formed in float
// and only then widened to be added to a double time.
#include "Runtime/Input/TimeManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeSinceStartup.h"

namespace
{
// The advance of a resync frame (after a reset, a pause or a level load),
// before scaling.
constexpr float kResyncDeltaTime = 0.02f;
// The smallest advance of a normal frame, before scaling.
constexpr float kMinimumDeltaTime = 1e-5f;
constexpr float kMinimumFixedTimestep = 0.0001f;
constexpr float kMaximumFixedTimestep = 10.0f;
}  // namespace

float CalcInvDeltaTime(float dt) { return dt > kMinimumDeltaTime ? 1.0f / dt : 1.0f; }

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_FixedTime.deltaTime = 0.02f;
    m_TimeScale = 1.0f;
    m_MaximumTimestep = 1.0f / 3.0f;
    ResetTime();
}

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Written so that a NaN read from a file takes the bound too.
    float& fixedTimestep = m_FixedTime.deltaTime;
    if (!(fixedTimestep >= kMinimumFixedTimestep))
        fixedTimestep = kMinimumFixedTimestep;
    else if (fixedTimestep > kMaximumFixedTimestep)
        fixedTimestep = kMaximumFixedTimestep;
    if (!(m_MaximumTimestep >= fixedTimestep))
        m_MaximumTimestep = fixedTimestep;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;
    m_FixedStepsThisFrame = 0;

    if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }

    TimeRecord& dynamic = m_DynamicTime;
    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        SetTime(dynamic.curTime + static_cast<double>(kResyncDeltaTime * m_TimeScale));
        dynamic.smoothingWeight = 0.0f;
        m_ActiveTime.smoothingWeight = 0.0f;
        return;
    }

    const double now = GetTimeSinceStartup();
    const double unscaled = now - m_RealZeroTime;
    m_UnscaledDeltaTime = unscaled - m_UnscaledTime;
    m_UnscaledTime = unscaled;

    // m_ZeroTime was taken at the previous advance, so this is the real time
    // since then whatever the time scale.
    const double target = now - m_ZeroTime;
    const double elapsed = target - dynamic.curTime;

    if (elapsed > m_MaximumTimestep)
        SetTime(dynamic.curTime + static_cast<double>(m_MaximumTimestep * m_TimeScale));
    else if (elapsed < kMinimumDeltaTime)
        SetTime(dynamic.curTime + static_cast<double>(m_TimeScale * kMinimumDeltaTime));
    else if (std::fabs(m_TimeScale - 1.0f) < 1e-6f)
    {
        // Unscaled: take the target exactly; the zero time would not change.
        dynamic.lastTime = dynamic.curTime;
        dynamic.curTime = target;
        dynamic.deltaTime = static_cast<float>(elapsed);
        FinishDynamicAdvance();
    }
    else
        SetTime(dynamic.curTime + static_cast<double>(static_cast<float>(elapsed) * m_TimeScale));
}

void TimeManager::SetTime(double time)
{
    TimeRecord& dynamic = m_DynamicTime;
    dynamic.lastTime = dynamic.curTime;
    dynamic.curTime = time;
    dynamic.deltaTime = static_cast<float>(time - dynamic.lastTime);
    FinishDynamicAdvance();
    m_ZeroTime = GetTimeSinceStartup() - dynamic.curTime;
}

void TimeManager::FinishDynamicAdvance()
{
    TimeRecord& dynamic = m_DynamicTime;
    dynamic.invDeltaTime = CalcInvDeltaTime(dynamic.deltaTime);

    // An exponential moving average of weight 0.2 whose start-up bias is
    // removed: the first value after a restart equals the first delta.
    dynamic.smoothingWeight = dynamic.smoothingWeight * 0.8f + 0.2f;
    const float k = 0.2f / dynamic.smoothingWeight;
    dynamic.smoothDeltaTime = dynamic.deltaTime * k + (1.0f - k) * dynamic.smoothDeltaTime;

    m_ActiveTime = dynamic;
}

bool TimeManager::StepFixedTime()
{
    TimeRecord& fixed = m_FixedTime;
    const double next = fixed.curTime + static_cast<double>(fixed.deltaTime);
    if (next <= m_DynamicTime.curTime && m_FixedStepsThisFrame >= kMaximumFixedStepsPerFrame)
    {
        // Settings that call for more steps than this in one frame (a huge
        // time scale, or times so large that a step no longer moves the
        // fixed time) would never let the frame end: the steps left are
        // dropped and the fixed time catches up at once.
        fixed.lastTime = fixed.curTime;
        fixed.curTime = std::max(fixed.curTime, m_DynamicTime.curTime);
        m_ActiveTime = m_DynamicTime;
        m_InsideFixedStep = false;
        return false;
    }
    if (next <= m_DynamicTime.curTime)
    {
        ++m_FixedStepsThisFrame;
        fixed.lastTime = fixed.curTime;
        if (!m_FirstFixedFrameAfterReset)
            fixed.curTime = next;
    }
    else if (m_FirstFixedFrameAfterReset)
        fixed.lastTime = fixed.curTime;
    else
    {
        m_ActiveTime = m_DynamicTime;
        m_InsideFixedStep = false;
        return false;
    }

    m_ActiveTime = fixed;
    m_InsideFixedStep = true;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

void TimeManager::ResetTime()
{
    TimeRecord& dynamic = m_DynamicTime;
    dynamic.curTime = dynamic.lastTime = 0.0;
    const bool playing = IsWorldPlaying();
    dynamic.deltaTime = playing ? kResyncDeltaTime : 0.0f;
    dynamic.invDeltaTime = playing ? 1.0f / kResyncDeltaTime : 0.0f;
    dynamic.smoothDeltaTime = 0.0f;
    dynamic.smoothingWeight = 0.0f;

    m_FixedTime.curTime = m_FixedTime.lastTime = 0.0;
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;

    m_ActiveTime = dynamic;

    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;

    const double now = GetTimeSinceStartup();
    m_ZeroTime = now;
    m_RealZeroTime = now;
    m_LevelLoadOffset = 0.0;
    m_UnscaledTime = 0.0;
    m_UnscaledDeltaTime = 0.0;
}

void TimeManager::SetPause(bool) { m_FirstFrameAfterPause = true; }

void TimeManager::DidFinishLoadingLevel()
{
    m_LevelLoadOffset = -m_DynamicTime.curTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
}

double TimeManager::GetRealtime() const { return GetTimeSinceStartup() - m_RealZeroTime; }

TimeManager& GetTimeManager()
{
    return static_cast<TimeManager&>(GetManagerFromContext(ManagerContext::kTimeManager));
}
