// The time manager: held and resync frames after a reset, pause and level
// load; the clamp of long frames and the floor of short ones; the time
// scale; the fixed-step protocol and its catch-up; frame counting; the
// smoothing; the settings and their repair.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "Tests/Runtime/Input/TimeTestSupport.h"

namespace
{
const float kDefaultFixed = 0.02f;
const float kDefaultMaximum = 1.0f / 3.0f;

TEST_F(TimeManagerTest, ConstructionGivesTheDefaultSettingsAndAResetClock)
{
    EXPECT_EQ(5, time->GetClassID());
    EXPECT_STREQ("TimeManager", time->GetName());
    EXPECT_EQ(kDefaultFixed, time->GetFixedDeltaTime());
    EXPECT_EQ(0.33333334f, time->GetMaximumTimestep());
    EXPECT_EQ(1.0f, time->GetTimeScale());
    EXPECT_EQ(0, time->GetFrameCount());
    EXPECT_EQ(0.0, time->GetCurTime());
    EXPECT_EQ(50.0f, time->GetFixedTime().invDeltaTime);
    EXPECT_FALSE(time->IsInsideFixedStep());
}

TEST_F(TimeManagerTest, FirstFrameAfterResetHoldsAndRunsOneFixedStepAtTimeZero)
{
    time->ResetTime();
    Frame(3.0);
    EXPECT_EQ(0.0, time->GetCurTime());
    EXPECT_EQ(1, time->GetFrameCount());
    EXPECT_EQ(0.02f, time->GetDeltaTime());
    EXPECT_EQ(50.0f, time->GetInvDeltaTime());

    ASSERT_TRUE(time->StepFixedTime());
    EXPECT_TRUE(time->IsInsideFixedStep());
    EXPECT_EQ(0.0, time->GetCurTime());
    EXPECT_EQ(kDefaultFixed, time->GetDeltaTime());
    EXPECT_FALSE(time->StepFixedTime());
    EXPECT_FALSE(time->IsInsideFixedStep());
    EXPECT_EQ(0.02f, time->GetDeltaTime());
}

TEST_F(TimeManagerTest, SecondFrameAfterResetAdvancesByTheResyncStepWhateverTheRealTime)
{
    for (float scale : {1.0f, 2.0f, 0.5f})
    {
        LoadSettings(kDefaultFixed, kDefaultMaximum, scale);
        time->ResetTime();
        Frame(0.0);
        RunFixedSteps();
        Frame(5.0);
        const double advance = static_cast<double>(0.02f * scale);
        EXPECT_EQ(advance, time->GetCurTime()) << scale;
        EXPECT_EQ(static_cast<float>(advance), time->GetDeltaTime()) << scale;
        EXPECT_EQ(time->GetDeltaTime(), time->GetSmoothDeltaTime()) << scale;
        EXPECT_EQ(0.0f, time->GetActiveTime().smoothingWeight) << scale;
        EXPECT_EQ(2, time->GetFrameCount()) << scale;
    }
}

TEST_F(TimeManagerTest, WithTheDefaultTimestepTheResyncFrameRunsOneFixedStep)
{
    time->ResetTime();
    Frame(0.0);
    EXPECT_EQ(1u, RunFixedSteps().size());
    Frame(0.0);
    const std::vector<double> steps = RunFixedSteps();
    ASSERT_EQ(1u, steps.size());
    EXPECT_EQ(static_cast<double>(kDefaultFixed), steps[0]);
}

TEST_F(TimeManagerTest, FirstFixedStepAfterResetStaysAtTheFixedTimeEvenWhenAWholeStepFits)
{
    time->ResetTime();
    Frame(0.0);
    Frame(0.0);  // the resync frame, with no fixed loop after the held one
    const std::vector<double> steps = RunFixedSteps();
    ASSERT_EQ(2u, steps.size());
    EXPECT_EQ(0.0, steps[0]);
    EXPECT_EQ(static_cast<double>(kDefaultFixed), steps[1]);
}

TEST_F(TimeManagerTest, NormalFrameAtScaleOneTakesTheRealElapsedTime)
{
    StartRunning();
    const double before = time->GetCurTime();
    Frame(0.1);
    EXPECT_NEAR(before + 0.1, time->GetCurTime(), 1e-9);
    EXPECT_NEAR(0.1f, time->GetDeltaTime(), 1e-6f);
    EXPECT_FLOAT_EQ(1.0f / time->GetDeltaTime(), time->GetInvDeltaTime());
    EXPECT_EQ(3, time->GetFrameCount());
}

TEST_F(TimeManagerTest, LongFrameIsClampedToTheMaximumTimestepTimesTheScale)
{
    struct Case
    {
        float scale;
        float advance;
    };
    for (const Case& c : {Case{1.0f, 0.33333334f}, Case{2.0f, 0.6666667f}})
    {
        LoadSettings(kDefaultFixed, kDefaultMaximum, c.scale);
        StartRunning();
        const double before = time->GetCurTime();
        Frame(2.0);
        EXPECT_EQ(before + static_cast<double>(c.advance), time->GetCurTime()) << c.scale;
        EXPECT_NEAR(c.advance, time->GetDeltaTime(), 1e-6f) << c.scale;
        EXPECT_DOUBLE_EQ(2.0, time->GetUnscaledDeltaTime()) << c.scale;
    }
}

TEST_F(TimeManagerTest, FramesCloserThanTheMinimumStillAdvance)
{
    for (float scale : {1.0f, 3.0f})
    {
        LoadSettings(kDefaultFixed, kDefaultMaximum, scale);
        StartRunning();
        double before = time->GetCurTime();
        Frame(0.0);
        EXPECT_EQ(before + static_cast<double>(scale * 1e-5f), time->GetCurTime()) << scale;
        before = time->GetCurTime();
        Frame(2e-6);
        EXPECT_EQ(before + static_cast<double>(scale * 1e-5f), time->GetCurTime()) << scale;
    }
}

TEST_F(TimeManagerTest, ScaledFrameAdvancesByTheElapsedTimeTimesTheScaleInSinglePrecision)
{
    LoadSettings(kDefaultFixed, kDefaultMaximum, 2.0f);
    StartRunning();
    const double before = time->GetCurTime();
    Frame(0.1);
    EXPECT_NEAR(before + 0.2, time->GetCurTime(), 1e-7);
    EXPECT_NEAR(0.2f, time->GetDeltaTime(), 1e-6f);

    // The next frame measures real time from this advance, not from the
    // scaled time line.
    Frame(0.1);
    EXPECT_NEAR(before + 0.4, time->GetCurTime(), 1e-6);
}

TEST_F(TimeManagerTest, TimeScaleZeroStopsTimeAndTheFixedStepsAfterTheFirst)
{
    LoadSettings(kDefaultFixed, kDefaultMaximum, 0.0f);
    time->ResetTime();
    Frame(0.0);
    EXPECT_EQ(1u, RunFixedSteps().size());
    for (int frame = 0; frame < 5; ++frame)
    {
        Frame(0.1);
        EXPECT_EQ(0.0, time->GetCurTime()) << frame;
        EXPECT_EQ(0.0f, time->GetDeltaTime()) << frame;
        EXPECT_EQ(1.0f, time->GetInvDeltaTime()) << frame;
        EXPECT_TRUE(RunFixedSteps().empty()) << frame;
    }
    EXPECT_NEAR(0.5, time->GetUnscaledTime(), 1e-9);
}

TEST_F(TimeManagerTest, FixedStepsCatchUpWithTheFrameTimeOneStepAtATime)
{
    StartRunning();
    // After the resync frame both lines stand at one default step.
    const double start = static_cast<double>(kDefaultFixed);
    ASSERT_EQ(start, time->GetCurTime());

    struct Case
    {
        double realSeconds;
        size_t steps;
    };
    double fixedTime = start;
    for (const Case& c : {Case{0.05, 2}, Case{0.015, 1}, Case{0.03, 1}, Case{0.001, 0}, Case{0.07, 4}})
    {
        Frame(c.realSeconds);
        const double frameTime = time->GetCurTime();
        const std::vector<double> steps = RunFixedSteps();
        ASSERT_EQ(c.steps, steps.size()) << c.realSeconds;
        for (double stepTime : steps)
        {
            fixedTime += static_cast<double>(kDefaultFixed);
            EXPECT_EQ(fixedTime, stepTime);
            EXPECT_LE(stepTime, frameTime);
        }
        // Less than one step behind at the end of the frame; the readers
        // see the frame's values again.
        EXPECT_LT(frameTime - fixedTime, static_cast<double>(kDefaultFixed));
        EXPECT_EQ(frameTime, time->GetCurTime());
        EXPECT_FALSE(time->IsInsideFixedStep());
    }
}

TEST_F(TimeManagerTest, InsideAFixedStepReadersSeeTheFixedRecord)
{
    StartRunning();
    Frame(0.05);
    ASSERT_TRUE(time->StepFixedTime());
    EXPECT_EQ(kDefaultFixed, time->GetDeltaTime());
    EXPECT_EQ(50.0f, time->GetInvDeltaTime());
    EXPECT_EQ(time->GetFixedTime().curTime, time->GetCurTime());
    EXPECT_EQ(time->GetFixedTime().lastTime + static_cast<double>(kDefaultFixed), time->GetFixedTime().curTime);
}

TEST_F(TimeManagerTest, TheFrameClampBoundsTheNumberOfFixedSteps)
{
    StartRunning();
    // Leave the fixed time 0.016 s behind, then take a 2 s frame: 0.34933 s
    // to catch up is 17 whole steps.
    Frame(0.05);
    RunFixedSteps();
    Frame(0.015);
    RunFixedSteps();
    Frame(0.03);
    RunFixedSteps();
    Frame(0.001);
    RunFixedSteps();
    Frame(2.0);
    EXPECT_EQ(17u, RunFixedSteps().size());

    // A larger time scale allows proportionally more: 1.00933 s to catch up.
    LoadSettings(kDefaultFixed, kDefaultMaximum, 3.0f);
    Frame(2.0);
    EXPECT_EQ(50u, RunFixedSteps().size());
}

TEST_F(TimeManagerTest, PauseChangeMakesTheNextFrameAResyncFrame)
{
    for (bool pause : {true, false})
    {
        StartRunning();
        Frame(0.1);
        Frame(0.2);
        ASSERT_NE(time->GetDeltaTime(), time->GetSmoothDeltaTime());
        time->SetPause(pause);
        const double before = time->GetCurTime();
        Frame(30.0);
        EXPECT_EQ(before + static_cast<double>(0.02f), time->GetCurTime()) << pause;
        EXPECT_EQ(0.0f, time->GetActiveTime().smoothingWeight) << pause;
        // Normal frames follow, measured from the resync, with the
        // smoothing started afresh.
        Frame(0.1);
        EXPECT_NEAR(before + 0.12, time->GetCurTime(), 1e-6) << pause;
        EXPECT_EQ(time->GetDeltaTime(), time->GetSmoothDeltaTime()) << pause;
    }
}

TEST_F(TimeManagerTest, LevelLoadHoldsOneFrameThenResyncsAndRestartsTheTimeSinceLoad)
{
    StartRunning();
    Frame(0.25);
    Frame(0.25);
    RunFixedSteps();
    const double loadTime = time->GetCurTime();
    const double fixedBefore = time->GetFixedTime().curTime;
    time->DidFinishLoadingLevel();
    EXPECT_EQ(0.0, time->GetTimeSinceLevelLoad());

    Frame(4.0);
    EXPECT_EQ(loadTime, time->GetCurTime());
    EXPECT_EQ(0.0, time->GetTimeSinceLevelLoad());
    // The fixed line is not restarted: nothing fits, no step runs.
    EXPECT_TRUE(RunFixedSteps().empty());
    EXPECT_EQ(fixedBefore, time->GetFixedTime().curTime);

    Frame(4.0);
    EXPECT_EQ(loadTime + static_cast<double>(0.02f), time->GetCurTime());
    EXPECT_NEAR(0.02, time->GetTimeSinceLevelLoad(), 1e-9);
    Frame(0.1);
    EXPECT_NEAR(0.12, time->GetTimeSinceLevelLoad(), 1e-6);
}

TEST_F(TimeManagerTest, EveryUpdateCountsAFrameAndAResetStartsTheCountAgain)
{
    time->ResetTime();
    for (int frame = 1; frame <= 4; ++frame)
    {
        Frame(0.1);
        EXPECT_EQ(frame, time->GetFrameCount());
        EXPECT_EQ(frame, time->GetRenderFrameCount());
    }
    time->DidFinishLoadingLevel();
    Frame(0.1);
    EXPECT_EQ(5, time->GetFrameCount());
    time->ResetTime();
    EXPECT_EQ(0, time->GetFrameCount());
    EXPECT_EQ(0, time->GetRenderFrameCount());
}

TEST_F(TimeManagerTest, SmoothedDeltaStartsAtTheFirstDeltaAndThenAveragesWithBiasCorrection)
{
    StartRunning();
    const double deltas[] = {0.1, 0.05, 0.2, 0.03};
    // Weights after a restart: 0.2, 0.36, 0.488, 0.5904, so k is 1,
    // 0.5555556, 0.4098361, 0.3387534.
    float weight = 0.0f;
    float smooth = 0.0f;
    for (double delta : deltas)
    {
        Frame(delta);
        const float d = time->GetDeltaTime();
        weight = weight * 0.8f + 0.2f;
        const float k = 0.2f / weight;
        smooth = d * k + (1.0f - k) * smooth;
        EXPECT_FLOAT_EQ(smooth, time->GetSmoothDeltaTime()) << delta;
    }
}

TEST_F(TimeManagerTest, SmoothingWeightsFollowTheWorkedValues)
{
    StartRunning();
    Frame(0.1);
    EXPECT_NEAR(0.1f, time->GetSmoothDeltaTime(), 1e-6f);
    Frame(0.05);
    EXPECT_NEAR(0.05f * 0.5555556f + 0.4444444f * 0.1f, time->GetSmoothDeltaTime(), 1e-6f);
    const float second = time->GetSmoothDeltaTime();
    Frame(0.2);
    EXPECT_NEAR(0.2f * 0.4098361f + 0.5901639f * second, time->GetSmoothDeltaTime(), 1e-6f);
}

TEST_F(TimeManagerTest, UnscaledTimeAndRealtimeFollowTheClockFromTheReset)
{
    LoadSettings(kDefaultFixed, kDefaultMaximum, 0.5f);
    StartRunning();
    Frame(0.3);
    EXPECT_NEAR(0.3, time->GetUnscaledTime(), 1e-9);
    EXPECT_NEAR(0.3, time->GetUnscaledDeltaTime(), 1e-9);
    Frame(1.5);
    EXPECT_NEAR(1.8, time->GetUnscaledTime(), 1e-9);
    EXPECT_NEAR(1.5, time->GetUnscaledDeltaTime(), 1e-9);
    FakeClock::now += 0.7;
    EXPECT_NEAR(2.5, time->GetRealtime(), 1e-9);
}

TEST_F(TimeManagerTest, InverseDeltaIsOneForDeltasTooSmallToDivideBy)
{
    struct Case
    {
        float dt;
        float inverse;
    };
    for (const Case& c : {Case{0.02f, 50.0f}, Case{2e-5f, 50000.0f}, Case{1e-5f, 1.0f}, Case{0.0f, 1.0f},
                          Case{-0.5f, 1.0f}})
        EXPECT_FLOAT_EQ(c.inverse, CalcInvDeltaTime(c.dt)) << c.dt;
}

TEST_F(TimeManagerTest, SettingsAreWrittenAsThreeFloatsInOrder)
{
    LoadSettings(0.01f, 0.25f, 1.5f);
    MemoryBinaryWrite writer;
    time->Transfer(writer);
    ASSERT_EQ(12u, writer.buffer.size());
    float values[3];
    std::memcpy(values, writer.buffer.data(), sizeof(values));
    EXPECT_EQ(0.01f, values[0]);
    EXPECT_EQ(0.25f, values[1]);
    EXPECT_EQ(1.5f, values[2]);
    EXPECT_EQ(0.01f, time->GetFixedDeltaTime());
    EXPECT_EQ(1.5f, time->GetTimeScale());
}

TEST_F(TimeManagerTest, AwakeFromLoadDerivesTheFixedInverseAndSmoothedDelta)
{
    LoadSettings(0.04f, kDefaultMaximum, 1.0f);
    EXPECT_EQ(1.0f / 0.04f, time->GetFixedTime().invDeltaTime);
    EXPECT_EQ(0.04f, time->GetFixedTime().smoothDeltaTime);
}

TEST_F(TimeManagerTest, CheckConsistencyClampsTheFixedTimestepAndRaisesTheMaximum)
{
    struct Case
    {
        float fixed, maximum;
        float expectedFixed, expectedMaximum;
    };
    for (const Case& c : {Case{0.0f, 0.33f, 0.0001f, 0.33f}, Case{-1.0f, 0.33f, 0.0001f, 0.33f},
                          Case{20.0f, 0.33f, 10.0f, 10.0f}, Case{0.05f, 0.01f, 0.05f, 0.05f},
                          Case{0.02f, 0.5f, 0.02f, 0.5f}})
    {
        LoadSettings(c.fixed, c.maximum, 1.0f);
        time->CheckConsistency();
        EXPECT_EQ(c.expectedFixed, time->GetFixedDeltaTime()) << c.fixed;
        EXPECT_EQ(c.expectedMaximum, time->GetMaximumTimestep()) << c.fixed;
    }
}

TEST_F(TimeManagerTest, CheckConsistencyGivesNaNSettingsTheBounds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float fixed, maximum;
        float expectedFixed, expectedMaximum;
    };
    for (const Case& c : {Case{nan, 0.33f, 0.0001f, 0.33f}, Case{0.02f, nan, 0.02f, 0.02f},
                          Case{nan, nan, 0.0001f, 0.0001f}})
    {
        LoadSettings(c.fixed, c.maximum, 1.0f);
        time->CheckConsistency();
        EXPECT_EQ(c.expectedFixed, time->GetFixedDeltaTime()) << c.fixed << " " << c.maximum;
        EXPECT_EQ(c.expectedMaximum, time->GetMaximumTimestep()) << c.fixed << " " << c.maximum;
    }
}

TEST_F(TimeManagerTest, SettingsThatCallForEndlessFixedStepsStillEndEveryFrame)
{
    // A huge or infinite time scale asks for more steps than any frame can
    // run, and at huge times a step no longer moves the fixed time: each
    // frame's loop still ends, after at most the per-frame bound.
    const float inf = std::numeric_limits<float>::infinity();
    const int bound = TimeManager::kMaximumFixedStepsPerFrame;
    for (float scale : {1e30f, inf, 1e12f, std::numeric_limits<float>::quiet_NaN(), -5.0f})
    {
        SCOPED_TRACE(scale);
        LoadSettings(0.0001f, 10.0f, scale);
        time->CheckConsistency();
        time->ResetTime();
        for (int frame = 0; frame < 4; ++frame)
        {
            Frame(2.0);
            int steps = 0;
            bool ended = false;
            for (int guard = 0; guard <= 2 * bound && !ended; ++guard)
            {
                ended = !time->StepFixedTime();
                steps += ended ? 0 : 1;
            }
            EXPECT_TRUE(ended) << "frame " << frame;
            EXPECT_LE(steps, bound) << "frame " << frame;
            EXPECT_FALSE(time->IsInsideFixedStep());
        }
    }
}

TEST_F(TimeManagerTest, TheContextHandsOutTheManager)
{
    EXPECT_EQ(time, &GetTimeManager());
}
}  // namespace
