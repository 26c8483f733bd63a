// One frame of the player, its drawing and presenting, the mouse-in-window
// update and the frame statistics.
#include "Runtime/Misc/PlayerLoop.h"

#include <cmath>
#include <ctime>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Utilities/LogAssert.h"

// Runs one player frame as a fixed series of steps and keeps the state that links one frame to the
// next. PlayerLoop takes the recursion guard, checks the device, updates the mouse state, then
// lets UpdateFrame do the updates and FinishFrame the drawing, presenting and clean-up. Functions
// of other subsystems are reached through the two tables of function pointers and the device
// pointer, and empty entries are skipped. The pending and presented flags decide when a drawn
// frame reaches the screen. TimedSection objects add up tick counts that PresentAndSync clears.
// Nothing here takes a lock, so all calls belong on one thread.
PlayerLoopCallbacks gPlayerLoopCallbacks = {};
void (*g_PresentCallback)(int) = nullptr;

namespace
{
// The line numbers the loop's messages have always carried: what reads the
// console (and the player's log) finds them by them.
constexpr int kRecursionMessageLine = 1666;
constexpr int kDeviceLostFrameMessageLine = 1682;
constexpr int kDeviceLostRenderMessageLine = 1543;

// The time fields keep adding up from one present to the next, since only PresentAndSync clears
// them.
FrameStats gFrameStats = {};
const int gTargetFrameRate = -1;

// Borrowed, not owned: nothing here deletes the device, so whoever installs it has to set null
// before destroying it.
PlayerLoopGfxDevice* gDevice = nullptr;
PlayerLoopServices gPlayerLoopServices = {};
PlayerLoopRecorder* gRecorder = nullptr;

// True from the guard check in PlayerLoop until its return; a nested call sees it and backs out.
bool gInsidePlayerLoop = false;
// A frame has been drawn but not yet presented. PlayerRender sets it; a present, a lost device or
// a changed resolution clears it.
bool gFramePending = false;
// Whether PresentAfterDraw has run since start-up or the last resolution change. While false, a
// device that presents before the update gets its frame shown at once.
bool gFramePresented = false;

void Record(const char* step)
{
    if (gRecorder != nullptr)
        gRecorder(step);
}

// Runs a parameterless seam or slot when it is filled.
void Call(const char* step, void (*function)())
{
    // An empty slot returns before Record, so the recorder hears only of steps that really run.
    if (function == nullptr)
        return;
    Record(step);
    function();
}

// Adds the ticks spent in its scope to one statistics field.
class TimedSection
{
public:
    // The destructor adds to the field instead of assigning it, so repeated scopes sum up: two
    // fixed steps of 300 and 200 ticks leave 500. The field is held by reference and must outlive
    // the scope.
    explicit TimedSection(uint64_t& field) : m_Field(field), m_Start(GetAbsoluteTimeTicks()) {}
    ~TimedSection() { m_Field += GetAbsoluteTimeTicks() - m_Start; }

private:
    uint64_t& m_Field;
    uint64_t m_Start;
};

// The mask picks which group of delayed calls runs; the number in the step name is that mask's
// value.
void UpdateDelayedCalls(int mask, const char* step)
{
    Record(step);
    GetDelayedCallManager().Update(mask);
}

// Every delayed-call pass but the end-of-frame one counts as delayed-call time.
void UpdateDelayedCallsTimed(int mask, const char* step)
{
    TimedSection timed(gFrameStats.delayedCallTime);
    UpdateDelayedCalls(mask, step);
}

// The timer starts before Record, so the recorder's own cost counts towards the field too.
void UpdateBehaviours(BaseBehaviourManager& manager, const char* step, uint64_t& timeField)
{
    TimedSection timed(timeField);
    Record(step);
    manager.Update();
}

// With no device this is false, while DeviceCanRunFrame lets the frame go on: a headless frame
// still updates but skips the work that needs a device.
bool DeviceIsValid()
{
    return gDevice != nullptr && gDevice->IsValidState();
}

// Step 2: a lost device that cannot be restored skips the whole frame.
bool DeviceCanRunFrame()
{
    if (gDevice == nullptr || gDevice->IsValidState())
        return true;
    // The frame waiting to be presented is dropped even if the device can be restored, so
    // PlayerLoop does not present it afterwards.
    gFramePending = false;
    Record("GfxDevice::HandleInvalidState");
    if (gDevice->HandleInvalidState())
        return true;
    DebugStringToFile("Skipped frame because GfxDevice is in invalid state (device lost)", 0, "",
                      kDeviceLostFrameMessageLine, kLogModeLog);
    return false;
}

// Runs as many fixed steps as TimeManager grants, which may be none. While the world is not
// playing the steps are still consumed and counted, but nothing is simulated.
void RunFixedSteps(bool worldPlaying)
{
    TimeManager& time = GetTimeManager();
    const PlayerLoopCallbacks& slots = gPlayerLoopCallbacks;
    uint32_t steps = 0;
    while (time.StepFixedTime())
    {
        Record("TimeManager::StepFixedTime");
        if (worldPlaying)
        {
            // Done once per frame, before the first step moves anything; later steps of the same
            // frame continue from the one before.
            if (steps == 0)
                Call("PhysicsResetInterpolatedTransformPosition", slots.PhysicsResetInterpolatedTransformPosition);
            if (IAudio* audio = GetIAudio())
            {
                Record("IAudio::FixedUpdate");
                audio->FixedUpdate();
            }
            UpdateBehaviours(GetFixedBehaviourManager(), "FixedBehaviourManager::Update",
                             gFrameStats.fixedBehaviourTime);
            {
                // Animation in the fixed steps and in UpdateFrame shares one field, so
                // animationTime is the sum of both.
                TimedSection timed(gFrameStats.animationTime);
                Call("AnimatorFixedUpdateFKMove", slots.AnimatorFixedUpdateFKMove);
                Call("LegacyAnimationUpdate", slots.LegacyAnimationUpdate);
            }
            {
                TimedSection timed(gFrameStats.fixedPhysicsTime);
                Call("PhysicsFixedUpdate", slots.PhysicsFixedUpdate);
                Call("Physics2DFixedUpdate", slots.Physics2DFixedUpdate);
            }
            // Comes after both physics updates, whereas the FK move comes before them; the two
            // animator halves enclose the physics step.
            Call("AnimatorFixedUpdateRetargetIKWrite", slots.AnimatorFixedUpdateRetargetIKWrite);
            UpdateDelayedCallsTimed(DelayedCallManager::kRunFixedFrameRate, "DelayedCallManager::Update(1)");
        }
        ++steps;
    }
    gFrameStats.fixedStepCount = steps;
}

// Steps 40 to 48: drawing, end-of-frame calls, presenting and housekeeping.
void FinishFrame(bool batchMode, bool performRendering, int presentMode, bool textFieldInputBefore)
{
    const PlayerLoopServices& services = gPlayerLoopServices;
    // Without rendering the end-of-frame delayed calls are skipped as well, not just the drawing.
    if (performRendering)
    {
        TimedSection timed(gFrameStats.renderTime);
        // The false leaves the device frame open, so the end-of-frame calls run between the
        // drawing and EndFrame.
        if (!batchMode && gDevice != nullptr)
            PlayerRender(false);
        // Runs in batch mode and without a device too. Its time falls into renderTime, as this
        // scope is already being timed.
        UpdateDelayedCalls(DelayedCallManager::kEndOfFrame, "DelayedCallManager::Update(32)");
        if (!batchMode && gDevice != nullptr)
        {
            Record("GfxDevice::EndFrame");
            gDevice->EndFrame();
            PresentAfterDraw(presentMode);
        }
    }
    Call("ClearIntermediateRenderers", services.ClearIntermediateRenderers);
    if (services.SetRequestedResolution != nullptr)
    {
        Record("SetRequestedResolution");
        if (services.SetRequestedResolution())
        {
            // Both flags start over: a frame drawn before the change is not presented later, and
            // the next frame is presented right after drawing, as the very first one is.
            gFramePending = false;
            gFramePresented = false;
        }
    }
    InputManager& input = GetInputManager();
    Record("InputManager::InputEndFrame");
    input.InputEndFrame();
    Call("ClearGUIEvents", services.ClearGUIEvents);
    Call("AdvanceFontFrameCount", services.AdvanceFontFrameCount);
    Call("HandleShadersWithErrors", services.HandleShadersWithErrors);
    // Acts only when text input was switched on during this frame, after UpdateFrame took its
    // sample; if it was already on, the axes are left alone.
    if (!textFieldInputBefore && input.GetTextFieldInput())
    {
        Record("InputManager::ResetInputAxes");
        input.ResetInputAxes();
    }
    Record("MemoryManager::FrameMaintenance");
    GetMemoryManager().FrameMaintenance(false);
    Call("ExecuteGameCenterCallbacks", services.ExecuteGameCenterCallbacks);
    // In the mode that presents before the update, PlayerLoop resets the device's counts at the
    // start of the next frame instead.
    if (presentMode == PlayerLoopGfxDevice::kPresentAfterDraw && gDevice != nullptr)
    {
        Record("GfxDevice::ResetFrameStats");
        gDevice->ResetFrameStats();
    }
}

// Steps 6 to 39: time, input, fixed steps and every per-frame update.
void UpdateFrame(bool performRendering, bool worldPlaying, IHookEvent* hook, bool& textFieldInputBefore)
{
    const PlayerLoopCallbacks& slots = gPlayerLoopCallbacks;
    const PlayerLoopServices& services = gPlayerLoopServices;
    TimeManager& time = GetTimeManager();

    Record("TimeManager::Update");
    time.Update();
    Call("AfterTimeUpdate", slots.AfterTimeUpdate);
    Call("UpdateAllWebStreams", services.UpdateAllWebStreams);
    Call("UpdatePreloading", services.UpdatePreloading);
    if (performRendering)
        Call("NotifyInvisible", services.NotifyInvisible);
    // Written out because Call takes only functions without parameters; the null check and the
    // Record have to be repeated by hand.
    if (services.GarbageCollectRenderBuffers != nullptr)
    {
        Record("GarbageCollectRenderBuffers");
        services.GarbageCollectRenderBuffers(15);
    }
    Call("GarbageCollectTextMeshes", services.GarbageCollectTextMeshes);
    Call("UpdateCanvasRectTransform", slots.UpdateCanvasRectTransform);
    InputManager& input = GetInputManager();
    if (worldPlaying)
    {
        Record("InputManager::ProcessInput");
        input.ProcessInput();
    }
    UpdateDelayedCallsTimed(DelayedCallManager::kRunStartupFrame, "DelayedCallManager::Update(4)");
    // Compares against a small threshold instead of exact zero: a scale of 0 or 0.0000001 counts
    // as paused, 0.01 does not.
    if (std::fabs(static_cast<double>(time.GetTimeScale())) < 1e-6)
        Call("PhysicsRefreshWhenPaused", slots.PhysicsRefreshWhenPaused);
    Call("DeliverPlatformEvents", services.DeliverPlatformEvents);

    RunFixedSteps(worldPlaying);

    if (worldPlaying)
    {
        Call("PhysicsUpdate", slots.PhysicsUpdate);
        Call("Physics2DUpdate", slots.Physics2DUpdate);
    }
    // Sampled before the GUI events and script updates, which may turn text input on; FinishFrame
    // compares against this value.
    textFieldInputBefore = input.GetTextFieldInput();
    Call("SendQueuedGUIEvents", services.SendQueuedGUIEvents);
    const BuildSettings* buildSettings = GetBuildSettingsPtr();
    if (worldPlaying && buildSettings != nullptr && buildSettings->usesOnMouseEvents &&
        services.DoSendMouseEvents != nullptr)
    {
        // An empty GUIUsedMouseThisFrame seam counts as mouse not used, so the mouse events are
        // still sent, with 0.
        const bool usedMouse = services.GUIUsedMouseThisFrame != nullptr && services.GUIUsedMouseThisFrame();
        Record("DoSendMouseEvents");
        services.DoSendMouseEvents(usedMouse ? 1 : 0, 1);
    }
    Call("NavMeshUpdate", slots.NavMeshUpdate);
    UpdateBehaviours(GetBehaviourManager(), "BehaviourManager::Update", gFrameStats.behaviourUpdateTime);
    UpdateDelayedCallsTimed(DelayedCallManager::kRunDynamicFrameRate, "DelayedCallManager::Update(2)");
    if (worldPlaying)
    {
        TimedSection timed(gFrameStats.animationTime);
        Call("AnimatorUpdateFKMove", slots.AnimatorUpdateFKMove);
        Call("LegacyAnimationUpdate", slots.LegacyAnimationUpdate);
        Call("AnimatorUpdateRetargetIKWrite", slots.AnimatorUpdateRetargetIKWrite);
    }
    // Begin and End enclose the late behaviours, the second delayed-call pass, audio, legacy
    // particles and cloth; code moved across either call changes what runs in between.
    Call("BeginUpdateAllParticleSystems", services.BeginUpdateAllParticleSystems);
    UpdateBehaviours(GetLateBehaviourManager(), "LateBehaviourManager::Update", gFrameStats.behaviourUpdateTime);
    // The same group as after BehaviourManager, run a second time, so calls that fall due during
    // the late updates need not wait for the next frame.
    UpdateDelayedCallsTimed(DelayedCallManager::kRunDynamicFrameRate, "DelayedCallManager::Update(2)");
    if (IAudio* audio = GetIAudio())
    {
        Record("IAudio::Update");
        audio->Update();
    }
    Call("UpdateAllLegacyParticleSystems", services.UpdateAllLegacyParticleSystems);
    if (performRendering && worldPlaying && DeviceIsValid())
        Call("PhysicsSkinnedClothUpdate", slots.PhysicsSkinnedClothUpdate);
    Call("EndUpdateAllParticleSystems", services.EndUpdateAllParticleSystems);
    Call("UpdateAllRenderers", services.UpdateAllRenderers);
    if (hook != nullptr)
    {
        Record("IHookEvent::Execute");
        hook->Execute();
    }
    // Validity is asked again at each of these places, because the answer from the start of the
    // frame may no longer hold.
    if (performRendering && DeviceIsValid())
    {
        TimedSection timed(gFrameStats.skinningTime);
        Call("UpdateAllSkinnedMeshes", services.UpdateAllSkinnedMeshes);
    }
    Call("ProcessSendMessages", services.ProcessSendMessages);
    Record("UpdateManager::Update");
    GetUpdateManager().Update();
    // Second run of the same hook: the first comes before skinning, this one after the update
    // manager.
    if (hook != nullptr)
    {
        Record("IHookEvent::Execute");
        hook->Execute();
    }
    if (performRendering && DeviceIsValid())
    {
        if (IAudio* audio = GetIAudio())
        {
            Record("IAudio::UpdateVideoTextures");
            audio->UpdateVideoTextures();
        }
    }
    Call("AlignCanvasRectTransformWithCamera", slots.AlignCanvasRectTransformWithCamera);
    Call("WillRenderCanvases", slots.WillRenderCanvases);
    Call("CanvasManagerEmitWorldGeometry", slots.CanvasManagerEmitWorldGeometry);
    Call("CanvasmanagerEmitScreenSpaceCameraGeometry", slots.CanvasmanagerEmitScreenSpaceCameraGeometry);
}
} // namespace

// A reference to the live record: its values change while a frame runs and drop to zero at a
// present, so copy it to keep a frame's numbers.
const FrameStats& GetFrameStats() { return gFrameStats; }
int GetTargetFrameRate() { return gTargetFrameRate; }

// Seconds are widened to 64 bits before the multiplication, so 2 s and 5 ns give 2000000005. Being
// monotonic, the clock is not set back by changes to the system time, which keeps TimedSection's
// unsigned difference from wrapping.
uint64_t GetAbsoluteTimeTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

PlayerLoopGfxDevice* GetPlayerLoopGfxDevice() { return gDevice; }
void SetPlayerLoopGfxDevice(PlayerLoopGfxDevice* device) { gDevice = device; }
PlayerLoopServices& GetPlayerLoopServices() { return gPlayerLoopServices; }
void SetPlayerLoopRecorder(PlayerLoopRecorder* recorder) { gRecorder = recorder; }
bool IsPlayerFramePending() { return gFramePending; }
bool WasPlayerFramePresented() { return gFramePresented; }

// The guard is cleared by hand on each way out past the check; a new early return has to clear it
// as well, or all later frames would be refused as recursive.
bool PlayerLoop(bool batchMode, bool performRendering, IHookEvent* hook)
{
    if (gInsidePlayerLoop)
    {
        // The outer call owns the guard and clears it when it returns.
        DebugStringToFile("PlayerLoop called recursively!", 0, "", kRecursionMessageLine, kLogModeError);
        return true;
    }
    gInsidePlayerLoop = true;

    if (!DeviceCanRunFrame())
    {
        gInsidePlayerLoop = false;
        return false;
    }
    if (!batchMode)
        ProcessMouseInWindow();

    // Read once and passed on, so the whole frame works with one mode. Without a device it is
    // kDontPresent, which is why the branch below can use gDevice unchecked.
    const int presentMode = gDevice != nullptr ? gDevice->GetPresentMode() : PlayerLoopGfxDevice::kDontPresent;
    // Also sampled once: a script that starts or stops play takes effect on the next frame.
    const bool worldPlaying = IsWorldPlaying();
    if (presentMode == PlayerLoopGfxDevice::kPresentBeforeUpdate)
    {
        // Shows what the previous call drew. The flag is false if that frame was already presented
        // or was dropped.
        if (!batchMode && gFramePending)
            PresentAndSync();
        Record("GfxDevice::ResetFrameStats");
        gDevice->ResetFrameStats();
    }

    bool textFieldInputBefore = false;
    UpdateFrame(performRendering, worldPlaying, hook, textFieldInputBefore);
    FinishFrame(batchMode, performRendering, presentMode, textFieldInputBefore);

    gInsidePlayerLoop = false;
    return true;
}

void PlayerRender(bool present)
{
    if (gDevice == nullptr)
        return;
    // Goes round again after a successful restore, so that the open frame and the device state are
    // both checked anew before anything is drawn.
    for (;;)
    {
        if (!gDevice->IsInsideFrame())
        {
            Record("GfxDevice::BeginFrame");
            gDevice->BeginFrame();
        }
        if (gDevice->IsValidState())
            break;
        Record("GfxDevice::HandleInvalidState");
        if (!gDevice->HandleInvalidState())
        {
            DebugStringToFile("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0, "",
                              kDeviceLostRenderMessageLine, kLogModeLog);
            return;
        }
    }

    const PlayerLoopServices& services = gPlayerLoopServices;
    Call("RenderOffscreenCameras", services.RenderOffscreenCameras);
    Call("RenderCameras", services.RenderCameras);
    Call("CanvasManagerRenderOverlays", gPlayerLoopCallbacks.CanvasManagerRenderOverlays);
    const bool stereo = services.IsStereoscopic != nullptr && services.IsStereoscopic();
    if (stereo)
    {
        // In stereo the GUI is drawn twice, once per target, and target 0 is selected again so
        // later drawing starts from there.
        Call("RepaintGUI", services.RepaintGUI);
        Record("GfxDevice::SetStereoTarget(1)");
        gDevice->SetStereoTarget(1);
        Call("RepaintGUI", services.RepaintGUI);
        Record("GfxDevice::SetStereoTarget(0)");
        gDevice->SetStereoTarget(0);
    }
    else
        Call("RepaintGUI", services.RepaintGUI);
    // Set only once everything is drawn; the early returns above leave no new frame to present.
    gFramePending = true;

    if (present)
    {
        Record("GfxDevice::EndFrame");
        gDevice->EndFrame();
        Record("GfxDevice::PresentFrame");
        gDevice->PresentFrame();
        gFramePending = false;
    }
}

// In mode kPresentBeforeUpdate the first frame finds gFramePresented false and is presented at
// once; the second finds it true and stays pending until the next PlayerLoop. The flag is set in
// every mode.
void PresentAfterDraw(int presentMode)
{
    if (presentMode == PlayerLoopGfxDevice::kPresentAfterDraw ||
        (presentMode == PlayerLoopGfxDevice::kPresentBeforeUpdate && !gFramePresented))
        PresentAndSync();
    gFramePresented = true;
}

void PresentAndSync()
{
    if (g_PresentCallback != nullptr)
        g_PresentCallback(1);
    if (gDevice != nullptr)
    {
        Record("GfxDevice::PresentFrame");
        gDevice->PresentFrame();
    }
    gFramePending = false;
    if (g_PresentCallback != nullptr)
        g_PresentCallback(0);
    // Assigned in place, so references handed out by GetFrameStats and held by a running
    // TimedSection remain valid.
    gFrameStats = FrameStats{};
}

void ProcessMouseInWindow()
{
    const PlayerLoopServices& services = gPlayerLoopServices;
    // All three functions are needed; if one is missing the cursor state is left as it was.
    if (services.GetScreenWidth == nullptr || services.GetScreenHeight == nullptr ||
        services.SetCursorInsideWindow == nullptr)
        return;
    const Vector2f& mouse = GetInputManager().GetMousePosition();
    // Both edges count as inside: at a width of 1024, x = 0 and x = 1024 pass, while -1 and 1024.5
    // do not.
    const bool inside = mouse.x >= 0.0f && mouse.x <= static_cast<float>(services.GetScreenWidth()) &&
                        mouse.y >= 0.0f && mouse.y <= static_cast<float>(services.GetScreenHeight());
    Record("SetCursorInsideWindow");
    services.SetCursorInsideWindow(inside);
}
