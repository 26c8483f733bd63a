// The time manager: the engine's one clock. It keeps the dynamic time line
// (advanced once per frame from the real elapsed time, scaled and clamped),
// the fixed time line (advanced in whole fixed steps, never ahead of the
// dynamic time) and the active record that readers see: the dynamic values
// between fixed steps, the fixed values inside one.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GameCode/GameClock.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// One time line.
struct TimeRecord
{
    double curTime = 0.0;
    double lastTime = 0.0;
    float deltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
    // Bias correction of the smoothing; 0 restarts it.
    float smoothingWeight = 0.0f;
    float invDeltaTime = 0.0f;
};

// 1 / dt, or 1 when dt is too small (or not positive) to divide by.
float CalcInvDeltaTime(float dt);

class TimeManager : public GlobalGameManager, public IGameClock
{
    VX_DECLARE_OBJECT(TimeManager, GlobalGameManager, 5, false)
    VX_DECLARE_TRANSFER_REDIRECTS(TimeManager)
public:
    TimeManager(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Clamps loaded settings: the fixed timestep to [0.0001, 10], the
    // maximum timestep to at least the fixed timestep (NaN takes the
    // bound). The persistent manager runs it before AwakeFromLoad.
    void CheckConsistency() override;

    // Advances the dynamic time for a new frame (once per frame, early).
    virtual void Update();
    // Moves the dynamic time line to the given time.
    void SetTime(double time);
    // True when one fixed step is to run now; the caller runs one step per
    // true and stops at the first false. At most kMaximumFixedStepsPerFrame
    // steps run between two Update calls; the fixed time then skips ahead
    // to the frame time.
    bool StepFixedTime();
    static constexpr int kMaximumFixedStepsPerFrame = 10000;
    // Restarts every time line at 0; the next frame holds, the one after
    // advances by a fixed 0.02 x time scale.
    void ResetTime();
    // The first frame after a pause change advances by 0.02 x time scale
    // instead of by the length of the pause; the argument is not used.
    void SetPause(bool pause);
    void DidFinishLoadingLevel();
    // Clock reading since the last reset, unscaled.
    double GetRealtime() const;

    double GetCurTime() const override { return m_ActiveTime.curTime; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.invDeltaTime; }
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    float GetMaximumTimestep() const { return m_MaximumTimestep; }
    float GetTimeScale() const { return m_TimeScale; }
    int GetFrameCount() const override { return m_FrameCount; }
    int GetRenderFrameCount() const { return m_RenderFrameCount; }
    double GetUnscaledTime() const { return m_UnscaledTime; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.curTime + m_LevelLoadOffset; }
    bool IsInsideFixedStep() const { return m_InsideFixedStep; }
    const TimeRecord& GetActiveTime() const { return m_ActiveTime; }
    const TimeRecord& GetDynamicTime() const { return m_DynamicTime; }
    const TimeRecord& GetFixedTime() const { return m_FixedTime; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep", kSettingMetaFlags);
        transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", kSettingMetaFlags);
        transfer.Transfer(m_TimeScale, "m_TimeScale", kSettingMetaFlags);
    }

private:
    static constexpr int kSettingMetaFlags = 0x800;

    // The part of a dynamic advance after the new times are in place:
    // inverse delta, smoothing, and the copy to the active record.
    void FinishDynamicAdvance();

    TimeRecord m_FixedTime;
    TimeRecord m_DynamicTime;
    TimeRecord m_ActiveTime;
    bool m_FirstFrameAfterReset = false;
    bool m_FirstFrameAfterPause = false;
    bool m_FirstFixedFrameAfterReset = false;
    int m_FrameCount = 0;
    int m_RenderFrameCount = 0;
    // Clock reading minus the dynamic time at the last SetTime.
    double m_ZeroTime = 0.0;
    double m_RealZeroTime = 0.0;
    double m_LevelLoadOffset = 0.0;
    double m_UnscaledTime = 0.0;
    double m_UnscaledDeltaTime = 0.0;
    bool m_InsideFixedStep = false;
    int m_FixedStepsThisFrame = 0;
    float m_TimeScale = 1.0f;
    float m_MaximumTimestep = 0.0f;
};

// The time manager of the manager context.
TimeManager& GetTimeManager();
