// A fake application clock and a fixture that owns a time manager in the
// manager context, for the tests of the time manager and of everything that
// reads the frame's delta time.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Input/TimeSinceStartup.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

// The clock the tests move by hand.
struct FakeClock
{
    static inline double now = 0.0;
    static double Read() { return now; }
};

class TimeManagerTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The class initialisers run at start-up, before any manager exists.
        Object::CallInitializeClass();
        FakeClock::now = 100.0;
        SetTimeSinceStartupFunction(&FakeClock::Read);
        time = NewObject<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    }
    void TearDown() override
    {
        SetTimeSinceStartupFunction(nullptr);
        ObjectModelTest::TearDown();
    }

    // Loads the three serialized settings through the manager's Transfer.
    void LoadSettings(float fixedTimestep, float maximumTimestep, float timeScale)
    {
        MemoryBinaryWrite writer;
        writer.Transfer(fixedTimestep, "Fixed Timestep");
        writer.Transfer(maximumTimestep, "Maximum Allowed Timestep");
        writer.Transfer(timeScale, "m_TimeScale");
        MemoryBinaryRead reader(writer.buffer);
        time->Transfer(reader);
        time->AwakeFromLoad(kDidLoadFromDisk);
    }

    // One frame's time update after the given real time has passed.
    void Frame(double realSeconds)
    {
        FakeClock::now += realSeconds;
        time->Update();
    }

    // Runs the frame's fixed-step loop (bounded) and returns the current
    // time seen inside each step.
    std::vector<double> RunFixedSteps()
    {
        std::vector<double> stepTimes;
        for (int guard = 0; guard < 10000 && time->StepFixedTime(); ++guard)
            stepTimes.push_back(time->GetCurTime());
        return stepTimes;
    }

    // Reset, the held frame, its fixed step and the resync frame's steps:
    // afterwards normal frames follow.
    void StartRunning()
    {
        time->ResetTime();
        Frame(0.0);
        RunFixedSteps();
        Frame(0.0);
        RunFixedSteps();
    }

    TimeManager* time = nullptr;
};
