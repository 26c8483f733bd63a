// One frame of the player: the order of every slot, seam and manager call
// (recorded and compared as one string), the fixed-step catch-up, the
// skipped empty slots, the device-lost and re-entrant paths, presenting and
// the frame statistics.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tests/Runtime/Input/TimeTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// The recorder is a plain function pointer and can't carry state, so the text lives in a
// function-local static that RecordStep and the tests both reach.
std::string& Trace()
{
    static std::string trace;
    return trace;
}

// Each name is followed by a space, the last one too. That is why the expected strings end in a
// space and why a search for a name plus a space can't match a longer name that merely begins the
// same way.
void RecordStep(const char* step)
{
    Trace() += step;
    Trace() += ' ';
}

// The loop skips empty slots and services without recording them, so a step needs a non-null
// function to show up in the trace even when there is nothing for it to do.
void Nothing() {}
int ScreenSize() { return 100; }
void IgnoreBool(bool) {}
void IgnoreInt(int) {}
void IgnoreTwoInts(int, int) {}
// Installed for several questions at once: as SetRequestedResolution it reports that no change was
// applied, and as GUIUsedMouseThisFrame that the GUI left the mouse alone.
bool No() { return false; }

// A device that can be lost and restored, presenting in the given mode.
class FakeDevice : public PlayerLoopGfxDevice
{
public:
    bool IsValidState() override { return valid; }
    // A device that restores itself is valid again afterwards.
    bool HandleInvalidState() override
    {
        // The result is restores and not valid, so the call reports failure whenever restores is
        // false. Once restored, valid stays true and later frames start normally.
        valid = valid || restores;
        return restores;
    }
    int GetPresentMode() override { return presentMode; }
    void ResetFrameStats() override {}
    bool IsInsideFrame() override { return insideFrame; }
    // BeginFrame and EndFrame keep insideFrame in step, so IsInsideFrame answers according to the
    // calls the loop really made.
    void BeginFrame() override { insideFrame = true; }
    void EndFrame() override { insideFrame = false; }
    void PresentFrame() override { ++presents; }
    void SetStereoTarget(int) override {}

    bool valid = true;
    bool restores = false;
    bool insideFrame = false;
    int presentMode = kPresentAfterDraw;
    int presents = 0;
};

// The trace comes from the loop's recorder, not from this class, so empty bodies suffice: having
// an IAudio installed is what makes the IAudio steps appear.
class FakeAudio : public IAudio
{
public:
    void SetPause(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override {}
    void PauseVideoTextures() override {}
    AudioClip* CreateAudioClipFromWWW(WWW&, bool, bool, bool, int) override { return nullptr; }
    AudioClip* CreateAudioClipOGGFromWWW(WWW&) override { return nullptr; }
    bool IsFormatSupportedByPlatform(const char*) override { return false; }
    AudioDSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter*) override { return nullptr; }
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour*) override { return nullptr; }
    AudioDSP* GetDSPFromAudioCustomFilter(AudioCustomFilter*) override { return nullptr; }
    void SetBypassOnDSP(AudioDSP*, bool) override {}
    void AudioManagerAwakeFromLoad(int) override {}
};

// Counts its calls and, when reenter is set, calls PlayerLoop from inside the running frame. The
// nested call gets a null hook, so it could not come back into Execute even if it did run a frame.
class CountingHook : public IHookEvent
{
public:
    void Execute() override
    {
        ++calls;
        if (reenter)
            nestedResults += PlayerLoop(false, true, nullptr) ? 1 : 0;
    }
    int calls = 0;
    bool reenter = false;
    int nestedResults = 0;
};

// Treats the callback struct as an array of 21 pointers. This depends on the struct holding
// nothing but PlayerLoopCallback members, and 21 must follow the number of slots: a smaller count
// leaves slots empty, a larger one writes past the struct.
void FillEverySlot()
{
    PlayerLoopCallback* slots = reinterpret_cast<PlayerLoopCallback*>(&gPlayerLoopCallbacks);
    for (int i = 0; i < 21; ++i)
        slots[i] = &Nothing;
}

// Services with the same signature share one assignment chain. A service that is missing here
// stays null, and its step then drops out of the full-frame trace.
void FillEveryService()
{
    PlayerLoopServices& s = GetPlayerLoopServices();
    s.GetScreenWidth = s.GetScreenHeight = &ScreenSize;
    s.SetCursorInsideWindow = &IgnoreBool;
    s.IsStereoscopic = &No;
    s.SetRequestedResolution = &No;
    s.UpdateAllWebStreams = s.UpdatePreloading = s.NotifyInvisible = s.UpdateAllRenderers = &Nothing;
    s.RenderOffscreenCameras = s.RenderCameras = s.ClearIntermediateRenderers = &Nothing;
    s.GarbageCollectRenderBuffers = &IgnoreInt;
    s.GarbageCollectTextMeshes = s.AdvanceFontFrameCount = s.HandleShadersWithErrors = &Nothing;
    s.DeliverPlatformEvents = s.ProcessSendMessages = s.ExecuteGameCenterCallbacks = &Nothing;
    s.SendQueuedGUIEvents = s.RepaintGUI = s.ClearGUIEvents = &Nothing;
    s.GUIUsedMouseThisFrame = &No;
    s.DoSendMouseEvents = &IgnoreTwoInts;
    s.BeginUpdateAllParticleSystems = s.EndUpdateAllParticleSystems = &Nothing;
    s.UpdateAllLegacyParticleSystems = s.UpdateAllSkinnedMeshes = &Nothing;
}

// Adds the managers the loop calls to the clock set-up of TimeManagerTest. The loop's slots,
// services, device and recorder are globals, so they are cleared both before and after each test
// to keep one test from reaching the next.
class PlayerLoopTest : public TimeManagerTest
{
protected:
    void SetUp() override
    {
        TimeManagerTest::SetUp();
        input = NewObject<InputManager>();
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        delayed = NewObject<DelayedCallManager>();
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, delayed);
        buildSettings = NewObject<BuildSettings>();
        SetManagerPtrInContext(ManagerContext::kBuildSettings, buildSettings);
        // The fixed step of 0.02 is what the frame lengths in the tests are measured against:
        // 0.025 makes one step due, 0.045 two and 0.065 three. The third value is the time scale,
        // which the paused-physics test varies.
        LoadSettings(0.02f, 1.0f, 1.0f);
        ClearLoopState();
        Trace().clear();
    }
    void TearDown() override
    {
        // By now a test's local device and audio objects are gone while the globals still point at
        // them, so the pointers are cleared before the base class takes anything down.
        ClearLoopState();
        TimeManagerTest::TearDown();
    }
    static void ClearLoopState()
    {
        gPlayerLoopCallbacks = PlayerLoopCallbacks{};
        GetPlayerLoopServices() = PlayerLoopServices{};
        SetPlayerLoopGfxDevice(nullptr);
        SetPlayerLoopRecorder(nullptr);
        SetIAudio(nullptr);
        g_PresentCallback = nullptr;
        // Comes last, when the device and the present callback are already null, so it can't call
        // into an object or function belonging to a finished test.
        PresentAndSync();
    }

    // Brings the clock to a steady state, then runs one recorded frame in
    // which realSeconds have passed.
    std::string RecordFrame(double realSeconds, IHookEvent* hook = nullptr, bool batchMode = false)
    {
        // The clock moves only after StartRunning, so the frame sees realSeconds as its elapsed
        // time. The recorder goes in after that and comes out right after the call, which keeps
        // the trace to this one frame.
        StartRunning();
        FakeClock::now += realSeconds;
        Trace().clear();
        SetPlayerLoopRecorder(&RecordStep);
        result = PlayerLoop(batchMode, true, hook);
        SetPlayerLoopRecorder(nullptr);
        return Trace();
    }

    InputManager* input = nullptr;
    DelayedCallManager* delayed = nullptr;
    BuildSettings* buildSettings = nullptr;
    // What PlayerLoop returned in the latest RecordFrame, kept here because RecordFrame itself
    // returns the trace.
    bool result = false;
};

// One frame length, the number of fixed steps it makes due, and the part of the full trace those
// steps produce when everything is installed.
struct FixedStepCase
{
    double frameSeconds;
    int steps;
    const char* fixedSteps;
};

// The lengths lie well between multiples of 0.02, so rounding can't tip a case into another step
// count: 0.005 is short of one step, 0.025 passes one and 0.045 passes two. In the last case
// PhysicsResetInterpolatedTransformPosition is listed for the first step alone, because the reset
// happens once per frame.
const FixedStepCase kFixedStepCases[] = {
    {0.005, 0, ""},
    {0.025, 1,
     "TimeManager::StepFixedTime PhysicsResetInterpolatedTransformPosition IAudio::FixedUpdate "
     "FixedBehaviourManager::Update AnimatorFixedUpdateFKMove LegacyAnimationUpdate PhysicsFixedUpdate "
     "Physics2DFixedUpdate AnimatorFixedUpdateRetargetIKWrite DelayedCallManager::Update(1) "},
    {0.045, 2,
     "TimeManager::StepFixedTime PhysicsResetInterpolatedTransformPosition IAudio::FixedUpdate "
     "FixedBehaviourManager::Update AnimatorFixedUpdateFKMove LegacyAnimationUpdate PhysicsFixedUpdate "
     "Physics2DFixedUpdate AnimatorFixedUpdateRetargetIKWrite DelayedCallManager::Update(1) "
     "TimeManager::StepFixedTime IAudio::FixedUpdate "
     "FixedBehaviourManager::Update AnimatorFixedUpdateFKMove LegacyAnimationUpdate PhysicsFixedUpdate "
     "Physics2DFixedUpdate AnimatorFixedUpdateRetargetIKWrite DelayedCallManager::Update(1) "},
};
} // namespace

// The full trace is the reference for the loop's order: moving, adding or removing a step in the
// loop fails here. The same objects serve all three frame lengths, so just the fixed-step part may
// vary between the cases.
TEST_F(PlayerLoopTest, OneFrameWithEverythingInstalledRunsEveryStepInOrder)
{
    FillEverySlot();
    FillEveryService();
    FakeDevice device;
    SetPlayerLoopGfxDevice(&device);
    FakeAudio audio;
    SetIAudio(&audio);
    CountingHook hook;

    for (const FixedStepCase& c : kFixedStepCases)
    {
        SCOPED_TRACE(c.steps);
        // The fixed steps sit between DeliverPlatformEvents and PhysicsUpdate: input is processed
        // before them, and the per-frame behaviours update after them.
        const std::string expected =
            std::string("SetCursorInsideWindow TimeManager::Update AfterTimeUpdate UpdateAllWebStreams "
                        "UpdatePreloading NotifyInvisible GarbageCollectRenderBuffers GarbageCollectTextMeshes "
                        "UpdateCanvasRectTransform InputManager::ProcessInput DelayedCallManager::Update(4) "
                        "DeliverPlatformEvents ") +
            c.fixedSteps +
            "PhysicsUpdate Physics2DUpdate SendQueuedGUIEvents DoSendMouseEvents NavMeshUpdate "
            "BehaviourManager::Update DelayedCallManager::Update(2) AnimatorUpdateFKMove LegacyAnimationUpdate "
            "AnimatorUpdateRetargetIKWrite BeginUpdateAllParticleSystems LateBehaviourManager::Update "
            "DelayedCallManager::Update(2) IAudio::Update UpdateAllLegacyParticleSystems PhysicsSkinnedClothUpdate "
            "EndUpdateAllParticleSystems UpdateAllRenderers IHookEvent::Execute UpdateAllSkinnedMeshes "
            "ProcessSendMessages UpdateManager::Update IHookEvent::Execute IAudio::UpdateVideoTextures "
            "AlignCanvasRectTransformWithCamera WillRenderCanvases CanvasManagerEmitWorldGeometry "
            "CanvasmanagerEmitScreenSpaceCameraGeometry GfxDevice::BeginFrame RenderOffscreenCameras "
            "RenderCameras CanvasManagerRenderOverlays RepaintGUI DelayedCallManager::Update(32) "
            "GfxDevice::EndFrame GfxDevice::PresentFrame ClearIntermediateRenderers SetRequestedResolution "
            "InputManager::InputEndFrame ClearGUIEvents AdvanceFontFrameCount HandleShadersWithErrors "
            "MemoryManager::FrameMaintenance ExecuteGameCenterCallbacks GfxDevice::ResetFrameStats ";
        EXPECT_EQ(expected, RecordFrame(c.frameSeconds, &hook));
        EXPECT_TRUE(result);
    }
}

// SetUp has left the slots, services, device and audio empty, so what remains is the manager
// calls, which need no installation. There is no BeginFrame, EndFrame or PresentFrame either,
// since there is no device to call.
TEST_F(PlayerLoopTest, HeadlessFrameSkipsEveryEmptySlotAndSeam)
{
    for (const FixedStepCase& c : kFixedStepCases)
    {
        SCOPED_TRACE(c.steps);
        std::string fixed;
        for (int i = 0; i < c.steps; ++i)
            fixed += "TimeManager::StepFixedTime FixedBehaviourManager::Update DelayedCallManager::Update(1) ";
        const std::string expected =
            "TimeManager::Update InputManager::ProcessInput DelayedCallManager::Update(4) " + fixed +
            "BehaviourManager::Update DelayedCallManager::Update(2) LateBehaviourManager::Update "
            "DelayedCallManager::Update(2) UpdateManager::Update DelayedCallManager::Update(32) "
            "InputManager::InputEndFrame MemoryManager::FrameMaintenance ";
        EXPECT_EQ(expected, RecordFrame(c.frameSeconds));
        // With no device nothing is presented, so the statistics have not been zeroed when they
        // are read. The value covers this frame alone: the third case expects 2, not 3 with the
        // step of the case before it added.
        EXPECT_EQ(static_cast<uint32_t>(c.steps), GetFrameStats().fixedStepCount);
    }
}

// Each filled slot appears at its own place among the manager calls: PhysicsFixedUpdate inside the
// single step that 0.025 makes due, NavMeshUpdate after the fixed steps. Filling
// LegacyFixedAnimationUpdate must leave the trace unchanged.
TEST_F(PlayerLoopTest, OnlyTheFilledSlotsAreCalled)
{
    gPlayerLoopCallbacks.PhysicsFixedUpdate = &Nothing;
    gPlayerLoopCallbacks.NavMeshUpdate = &Nothing;
    gPlayerLoopCallbacks.LegacyFixedAnimationUpdate = &Nothing;  // the loop never calls this one
    EXPECT_EQ("TimeManager::Update InputManager::ProcessInput DelayedCallManager::Update(4) "
              "TimeManager::StepFixedTime FixedBehaviourManager::Update PhysicsFixedUpdate "
              "DelayedCallManager::Update(1) NavMeshUpdate BehaviourManager::Update DelayedCallManager::Update(2) "
              "LateBehaviourManager::Update DelayedCallManager::Update(2) UpdateManager::Update "
              "DelayedCallManager::Update(32) InputManager::InputEndFrame MemoryManager::FrameMaintenance ",
              RecordFrame(0.025));
}

TEST_F(PlayerLoopTest, ThreeDueStepsResetInterpolationOnceAndRunTheFixedWorkThreeTimes)
{
    int resets = 0;
    // Slots are plain function pointers, and only a lambda without captures converts to one. The
    // lambda therefore reaches the local counter through a static pointer, which is set separately
    // from its declaration so that it is renewed on every run of the test.
    static int* resetCounter;
    resetCounter = &resets;
    gPlayerLoopCallbacks.PhysicsResetInterpolatedTransformPosition = [] { ++*resetCounter; };
    gPlayerLoopCallbacks.PhysicsFixedUpdate = &Nothing;
    // 0.065 divided by 0.02 is 3.25, so three steps are due and a quarter step is left over.
    const std::string trace = RecordFrame(0.065);
    auto count = [&trace](const std::string& step) {
        int n = 0;
        // The trailing space fixes the end of the name but nothing fixes its start: a search for
        // BehaviourManager::Update would also count the Fixed and Late managers. The names counted
        // below do not occur inside other step names.
        for (size_t at = trace.find(step + " "); at != std::string::npos; at = trace.find(step + " ", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(1, resets);
    EXPECT_EQ(3, count("FixedBehaviourManager::Update"));
    EXPECT_EQ(3, count("PhysicsFixedUpdate"));
    EXPECT_EQ(3, count("DelayedCallManager::Update(1)"));
    EXPECT_EQ(3u, GetFrameStats().fixedStepCount);
}

TEST_F(PlayerLoopTest, FixedStepDelayedCallsRunOnlyInAFrameWithADueStep)
{
    static int calls;
    for (const FixedStepCase& c : kFixedStepCases)
    {
        SCOPED_TRACE(c.steps);
        calls = 0;
        StartRunning();
        // A call with no delay and no repeat, bound to fixed steps. The input manager merely
        // serves as a live target object; the callback ignores both arguments.
        CallDelayed([](Object*, void*) { ++calls; }, PPtr<Object>(input), 0.0f, nullptr, 0.0f, nullptr,
                    DelayedCallManager::kRunFixedFrameRate);
        FakeClock::now += c.frameSeconds;
        PlayerLoop(false, true, nullptr);
        // Two due steps still give one call, because a call that doesn't repeat is used up by the
        // first step.
        EXPECT_EQ(c.steps > 0 ? 1 : 0, calls);
        // The 0.005 case leaves its call waiting. Without this it would run in the next case's
        // fixed step and raise that count to 2.
        delayed->ClearAll();
    }
}

TEST_F(PlayerLoopTest, PausedPhysicsIsRefreshedOnlyWhileTheTimeScaleIsBelowOneMillionth)
{
    // The limit applies to the size of the scale, not its sign: -1e-7 counts as paused just as
    // 1e-7 does, while 1e-5 is already a running clock.
    struct Case
    {
        float timeScale;
        bool refreshed;
    } const cases[] = {{0.0f, true}, {1e-7f, true}, {-1e-7f, true}, {1e-5f, false}, {1.0f, false}};
    gPlayerLoopCallbacks.PhysicsRefreshWhenPaused = &Nothing;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.timeScale);
        LoadSettings(0.02f, 1.0f, c.timeScale);
        EXPECT_EQ(c.refreshed, RecordFrame(0.025).find("PhysicsRefreshWhenPaused") != std::string::npos);
    }
}

TEST_F(PlayerLoopTest, MouseEventsAreSentOnlyWhenTheBuildUsesThem)
{
    static int lastUsedMouse;
    static int lastSecond;
    // -1 marks "not called", since the flag arrives as 0 or 1. It is still there after the first
    // frame, which shows that the service was really left alone and not just left out of the
    // trace.
    lastUsedMouse = lastSecond = -1;
    GetPlayerLoopServices().DoSendMouseEvents = [](int usedMouse, int second) {
        lastUsedMouse = usedMouse;
        lastSecond = second;
    };
    GetPlayerLoopServices().GUIUsedMouseThisFrame = [] { return true; };

    buildSettings->usesOnMouseEvents = false;
    EXPECT_EQ(std::string::npos, RecordFrame(0.025).find("DoSendMouseEvents"));
    EXPECT_EQ(-1, lastUsedMouse);

    // Now the true from GUIUsedMouseThisFrame has to arrive as 1 in the first argument.
    buildSettings->usesOnMouseEvents = true;
    EXPECT_NE(std::string::npos, RecordFrame(0.025).find("DoSendMouseEvents"));
    EXPECT_EQ(1, lastUsedMouse);
    EXPECT_EQ(1, lastSecond);
}

TEST_F(PlayerLoopTest, ATextFieldActivatedDuringTheFrameResetsTheInputAxesAtItsEnd)
{
    static InputManager* frameInput;
    frameInput = input;
    // Runs in the middle of the frame, after the loop has started, so the text field state at the
    // end of the frame can differ from the state at its start.
    GetPlayerLoopServices().SendQueuedGUIEvents = [] { frameInput->SetTextFieldInput(true); };
    struct Case
    {
        bool activeBefore;
        // What matters is the change within the frame. Going from inactive to active resets the
        // axes; a field that was already active causes no reset, so keys held while typing are
        // kept.
        bool reset;
    } const cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.activeBefore);
        input->SetTextFieldInput(c.activeBefore);
        // A held key makes the reset visible in the input state as well as in the trace: it is
        // released by the reset and still down without one.
        input->SetKeyState('a', true);
        const std::string trace = RecordFrame(0.025);
        EXPECT_EQ(c.reset, trace.find("InputManager::ResetInputAxes") != std::string::npos);
        EXPECT_EQ(!c.reset, input->GetKey('a'));
    }
}

// The two calls come after the renderer update and after UpdateManager::Update, as the full trace
// shows. Here no service or device is installed, so the hook depends on neither.
TEST_F(PlayerLoopTest, HookRunsTwicePerFrame)
{
    CountingHook hook;
    RecordFrame(0.025, &hook);
    EXPECT_EQ(2, hook.calls);
}

TEST_F(PlayerLoopTest, ReentrantCallLogsTheRecursionErrorOncePerNestedCallAndReturnsTrue)
{
    CountingHook hook;
    hook.reenter = true;
    ScopedLogCapture log;
    RecordFrame(0.025, &hook);
    EXPECT_TRUE(result);
    // Both nested calls return true although they run no frame. That the second one is refused as
    // well shows that the first did not release the guard held by the outer frame.
    EXPECT_EQ(2, hook.nestedResults);
    EXPECT_EQ(2, log.Count("PlayerLoop called recursively!"));
    EXPECT_EQ(2, log.CountAt("PlayerLoop called recursively!", 1666, LogType_Error));
    // The guard was released: the next frame runs normally.
    EXPECT_NE(std::string::npos, RecordFrame(0.025).find("TimeManager::Update"));
    // This frame was given no hook, so nothing re-enters and the count stays at 2.
    EXPECT_EQ(2, log.Count("PlayerLoop called recursively!"));
}

TEST_F(PlayerLoopTest, LostDeviceSkipsTheFrameUnlessItCanBeRestored)
{
    FakeDevice device;
    device.valid = false;
    SetPlayerLoopGfxDevice(&device);
    ScopedLogCapture log;

    // The frame is driven by hand here because the frame count has to be read between StartRunning
    // and the loop call, which RecordFrame does in one go.
    StartRunning();
    const int framesBefore = time->GetFrameCount();
    FakeClock::now += 0.025;
    SetPlayerLoopRecorder(&RecordStep);
    Trace().clear();
    EXPECT_FALSE(PlayerLoop(false, true, nullptr));
    EXPECT_EQ("GfxDevice::HandleInvalidState ", Trace());
    // The skipped frame ends before TimeManager::Update, so neither time nor the frame count
    // moves.
    EXPECT_EQ(framesBefore, time->GetFrameCount());
    EXPECT_EQ(1, log.CountAt("Skipped frame because GfxDevice is in invalid state (device lost)", 1682, LogType_Log));

    device.restores = true;
    Trace().clear();
    EXPECT_TRUE(PlayerLoop(false, true, nullptr));
    // Position 0 means the trace begins with these steps: the device is restored first and the
    // same call then carries on with a normal frame.
    EXPECT_EQ(0u, Trace().find("GfxDevice::HandleInvalidState TimeManager::Update "));
    EXPECT_EQ(framesBefore + 1, time->GetFrameCount());
}

TEST_F(PlayerLoopTest, DeviceLostWhileDrawingStillRunsTheEndOfFrameCallsAndPresent)
{
    FakeDevice device;
    SetPlayerLoopGfxDevice(&device);
    // The preloading service is a captureless lambda, so it reaches the local device through this
    // static pointer.
    static FakeDevice* lost;
    lost = &device;
    // Valid when the frame starts, lost before the cameras draw.
    GetPlayerLoopServices().UpdatePreloading = [] { lost->valid = false; };
    // Filled so that its absence from the trace can be put down to the lost device; an empty
    // service would be missing anyway.
    GetPlayerLoopServices().RenderCameras = &Nothing;
    ScopedLogCapture log;
    const std::string trace = RecordFrame(0.025);
    EXPECT_TRUE(result);
    EXPECT_EQ(std::string::npos, trace.find("RenderCameras"));
    // BeginFrame has already been called when the loss is noticed, so EndFrame must still follow
    // to close the frame. Only the drawing is dropped, which is why the loop still returns true,
    // unlike when the device is lost at the start.
    EXPECT_NE(std::string::npos, trace.find("GfxDevice::BeginFrame GfxDevice::HandleInvalidState "
                                            "DelayedCallManager::Update(32) GfxDevice::EndFrame "
                                            "GfxDevice::PresentFrame"));
    EXPECT_EQ(1, log.CountAt("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 1543,
                             LogType_Log));
}

TEST_F(PlayerLoopTest, StatisticsAreZeroedByEachPresentAndCarryTheFixedStepsUntilThen)
{
    FakeDevice device;
    SetPlayerLoopGfxDevice(&device);
    static uint32_t stepsSeenAtPresent;
    // 99 can't come from a frame with two fixed steps, so it would reveal a callback that never
    // ran with before equal to 1.
    stepsSeenAtPresent = 99;
    g_PresentCallback = [](int before) {
        // The count is taken on the call made before the present. Reading it afterwards would give
        // 0, because the present zeroes the statistics.
        if (before == 1)
            stepsSeenAtPresent = GetFrameStats().fixedStepCount;
    };
    RecordFrame(0.045);
    EXPECT_EQ(2u, stepsSeenAtPresent);
    // The same counter, read after the frame, is back at 0; compare the frames without a device,
    // where the count is still there afterwards.
    EXPECT_EQ(0u, GetFrameStats().fixedStepCount);
    EXPECT_EQ(1, device.presents);
}

// In kPresentBeforeUpdate mode a finished frame normally waits and is presented at the start of
// the next one. Whether it waits depends on an earlier frame having been presented, so the four
// frames below must run in this order.
TEST_F(PlayerLoopTest, ResolutionChangeClearsThePendingAndPresentedFlags)
{
    FakeDevice device;
    device.presentMode = PlayerLoopGfxDevice::kPresentBeforeUpdate;
    SetPlayerLoopGfxDevice(&device);
    static bool applyResolution;
    GetPlayerLoopServices().SetRequestedResolution = [] { return applyResolution; };

    applyResolution = true;
    // The resolution change at the end of this frame clears both flags, which gives the next frame
    // its "nothing presented yet" state.
    RecordFrame(0.025);  // starts from cleared flags
    EXPECT_FALSE(IsPlayerFramePending());
    EXPECT_FALSE(WasPlayerFramePresented());
    applyResolution = false;
    RecordFrame(0.025);  // the first frame after it is presented at once
    EXPECT_FALSE(IsPlayerFramePending());
    EXPECT_TRUE(WasPlayerFramePresented());
    RecordFrame(0.025);  // later ones wait for the next frame's start
    EXPECT_TRUE(IsPlayerFramePending());
    EXPECT_TRUE(WasPlayerFramePresented());

    // Counted across the whole call: the one present is that of the waiting frame. The frame
    // handled by this call is not presented in it, and the resolution change clears its pending
    // flag as well.
    const int presentsBefore = device.presents;
    applyResolution = true;
    // The pending frame goes out first thing.
    EXPECT_EQ(0u, RecordFrame(0.025).find("GfxDevice::PresentFrame GfxDevice::ResetFrameStats TimeManager::Update"));
    EXPECT_EQ(presentsBefore + 1, device.presents);
    EXPECT_FALSE(IsPlayerFramePending());
    EXPECT_FALSE(WasPlayerFramePresented());
}

// Each service is filled and a device is present, so the steps missing from the trace are missing
// because of the batch mode flag alone. Delayed calls due at the end of the frame must not depend
// on drawing.
TEST_F(PlayerLoopTest, BatchModeDrawsAndPresentsNothingButRunsTheEndOfFrameCalls)
{
    FillEveryService();
    FakeDevice device;
    SetPlayerLoopGfxDevice(&device);
    const std::string trace = RecordFrame(0.025, nullptr, true);
    for (const char* absent : {"SetCursorInsideWindow", "GfxDevice::BeginFrame", "RepaintGUI", "GfxDevice::EndFrame",
                               "GfxDevice::PresentFrame"})
        EXPECT_EQ(std::string::npos, trace.find(absent)) << absent;
    EXPECT_NE(std::string::npos, trace.find("DelayedCallManager::Update(32)"));
    EXPECT_EQ(0, device.presents);
}

TEST_F(PlayerLoopTest, MouseIsInsideTheWindowIncludingItsEdges)
{
    static bool reported;
    GetPlayerLoopServices().GetScreenWidth = [] { return 640; };
    GetPlayerLoopServices().GetScreenHeight = [] { return 480; };
    GetPlayerLoopServices().SetCursorInsideWindow = [](bool inside) { reported = inside; };
    struct Case
    {
        float x, y;
        // With a 640 by 480 window both 0 and the full width or height still count as inside; half
        // a unit beyond any edge is outside.
        bool inside;
    } const cases[] = {{0, 0, true},     {640, 480, true},  {320, 240, true},   {-0.5f, 10, false},
                       {10, -0.5f, false}, {640.5f, 10, false}, {10, 480.5f, false}};
    for (const Case& c : cases)
    {
        // Preset to the wrong answer, so a call that never reports the cursor fails the case
        // instead of passing on the previous value.
        reported = !c.inside;
        input->SetMousePosition(Vector2f(c.x, c.y));
        ProcessMouseInWindow();
        EXPECT_EQ(c.inside, reported) << c.x << "," << c.y;
    }
}

TEST_F(PlayerLoopTest, NoTargetFrameRateIsSet)
{
    EXPECT_EQ(-1, GetTargetFrameRate());
}
