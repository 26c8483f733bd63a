// One frame of the player: time, loading, input, the fixed steps, the
// per-frame script updates, particles, renderers, drawing and presenting,
// and the end-of-frame housekeeping, in one fixed order (PlayerLoop).
//
// Modules the core does not link against hook into fixed points of the
// frame through gPlayerLoopCallbacks. Services of subsystems that the core
// reaches without linking them (graphics device, screen, GUI, particles,
// renderers, loading, web streams, ...) are reached through the seams of
// PlayerLoopServices and PlayerLoopGfxDevice; an empty seam is skipped, so
// the loop runs headless with nothing installed.
//
// Every call the loop makes can be observed through a recorder, which gets
// the name of each step right before it runs.
#pragma once

#include <cstdint>

typedef void (*PlayerLoopCallback)();

// The module hooks, in table order; all null at start, filled once by the
// modules' class initialisers.
struct PlayerLoopCallbacks
{
    PlayerLoopCallback AnimatorFixedUpdateRetargetIKWrite;           // 0
    PlayerLoopCallback AnimatorUpdateRetargetIKWrite;                // 1
    PlayerLoopCallback AnimatorUpdateFKMove;                         // 2
    PlayerLoopCallback AnimatorFixedUpdateFKMove;                    // 3
    PlayerLoopCallback PhysicsFixedUpdate;                           // 4
    PlayerLoopCallback PhysicsUpdate;                                // 5
    PlayerLoopCallback PhysicsRefreshWhenPaused;                     // 6
    PlayerLoopCallback PhysicsSkinnedClothUpdate;                    // 7
    PlayerLoopCallback PhysicsResetInterpolatedTransformPosition;    // 8
    PlayerLoopCallback Physics2DUpdate;                              // 9
    PlayerLoopCallback Physics2DFixedUpdate;                         // 10
    PlayerLoopCallback NavMeshUpdate;                                // 11
    PlayerLoopCallback LegacyFixedAnimationUpdate;                   // 12, not called by the loop
    PlayerLoopCallback LegacyAnimationUpdate;                        // 13
    PlayerLoopCallback CanvasManagerEmitWorldGeometry;               // 14
    PlayerLoopCallback CanvasmanagerEmitScreenSpaceCameraGeometry;   // 15
    PlayerLoopCallback CanvasManagerRenderOverlays;                  // 16
    PlayerLoopCallback UpdateCanvasRectTransform;                    // 17
    PlayerLoopCallback AlignCanvasRectTransformWithCamera;           // 18
    PlayerLoopCallback WillRenderCanvases;                           // 19
    PlayerLoopCallback AfterTimeUpdate;                              // 20, no module fills it
};
static_assert(sizeof(PlayerLoopCallbacks) == 21 * sizeof(PlayerLoopCallback), "21 slots");

extern PlayerLoopCallbacks gPlayerLoopCallbacks;

// The frame statistics, in raw ticks of the monotonic clock (nanoseconds).
struct FrameStats
{
    uint64_t fixedBehaviourTime;
    uint64_t fixedPhysicsTime;
    uint64_t behaviourUpdateTime;
    uint64_t delayedCallTime;
    uint64_t skinningTime;
    uint64_t animationTime;
    uint64_t renderTime;
    // Fixed steps of the last frame (assigned, not summed).
    uint32_t fixedStepCount;
};

const FrameStats& GetFrameStats();
// The target frame rate, -1 when none is set (nothing sets one).
int GetTargetFrameRate();
// The platform's absolute time counter the statistics are measured in.
uint64_t GetAbsoluteTimeTicks();

// An optional object whose operation the loop runs twice per frame.
class IHookEvent
{
public:
    virtual void Execute() = 0;

protected:
    ~IHookEvent() = default;
};

// What the loop needs of the graphics device. The device layer installs an
// adapter; with none installed nothing is drawn or presented, and the
// device-gated updates (cloth, skinning, video textures) are skipped.
class PlayerLoopGfxDevice
{
public:
    enum PresentMode
    {
        kPresentBeforeUpdate = 0,  // the previous frame is presented when the next one starts
        kPresentAfterDraw = 1,
        kDontPresent = 2,
    };

    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState() = 0;
    virtual int GetPresentMode() = 0;
    virtual void ResetFrameStats() = 0;
    virtual bool IsInsideFrame() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual void SetStereoTarget(int eye) = 0;

protected:
    ~PlayerLoopGfxDevice() = default;
};

PlayerLoopGfxDevice* GetPlayerLoopGfxDevice();
void SetPlayerLoopGfxDevice(PlayerLoopGfxDevice* device);

// The services of other subsystems that one frame calls; each is filled by
// its subsystem at start-up and skipped while empty.
struct PlayerLoopServices
{
    // Screen manager.
    int (*GetScreenWidth)();
    int (*GetScreenHeight)();
    void (*SetCursorInsideWindow)(bool inside);
    bool (*IsStereoscopic)();
    // Applies a pending resolution or full-screen request; true when it did.
    bool (*SetRequestedResolution)();
    // Web streams.
    void (*UpdateAllWebStreams)();
    // Preload manager: integrates what the loading thread finished.
    void (*UpdatePreloading)();
    // Scene and render manager.
    void (*NotifyInvisible)();
    void (*UpdateAllRenderers)();
    void (*RenderOffscreenCameras)();
    void (*RenderCameras)();
    void (*ClearIntermediateRenderers)();
    // Render buffers, text meshes, fonts and shaders.
    void (*GarbageCollectRenderBuffers)(int framesUnused);
    void (*GarbageCollectTextMeshes)();
    void (*AdvanceFontFrameCount)();
    void (*HandleShadersWithErrors)();
    // Platform events and services.
    void (*DeliverPlatformEvents)();
    void (*ProcessSendMessages)();
    void (*ExecuteGameCenterCallbacks)();
    // Immediate-mode GUI.
    void (*SendQueuedGUIEvents)();
    bool (*GUIUsedMouseThisFrame)();
    void (*RepaintGUI)();
    void (*ClearGUIEvents)();
    // Scripting: SendMouseEvents.DoSendMouseEvents(usedMouse, 1).
    void (*DoSendMouseEvents)(int guiUsedMouse, int arg);
    // Particles and skinned meshes.
    void (*BeginUpdateAllParticleSystems)();
    void (*EndUpdateAllParticleSystems)();
    void (*UpdateAllLegacyParticleSystems)();
    void (*UpdateAllSkinnedMeshes)();
};

PlayerLoopServices& GetPlayerLoopServices();

// Called with 1 before and 0 after every present; nothing sets it.
extern void (*g_PresentCallback)(int beforePresent);

// Gets the name of every step of a frame right before it runs.
typedef void PlayerLoopRecorder(const char* step);
void SetPlayerLoopRecorder(PlayerLoopRecorder* recorder);

// One frame; false only when it was skipped because the device is lost.
bool PlayerLoop(bool batchMode, bool performRendering, IHookEvent* hook);
// Draws the frame; presents it too when present is true.
void PlayerRender(bool present);
void PresentAfterDraw(int presentMode);
void PresentAndSync();
void ProcessMouseInWindow();

// The loop's private flags, for the shell's diagnostics and for tests.
bool IsPlayerFramePending();
bool WasPlayerFramePresented();
