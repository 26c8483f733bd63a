// The engine's graphics device in the player (see PlayerGfxDevice.h).
#include "PlatformDependent/rEvudoVaveri/PlayerGfxDevice.h"

#include "PlatformDependent/rEvudoVaveri/ContextGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
bool IsThreadedClient(GfxDevice* device)
{
    return device != nullptr && dynamic_cast<GfxDeviceClient*>(device) != nullptr;
}

// The frame loop's view of the device.
class PlayerLoopDevice final : public PlayerLoopGfxDevice
{
public:
    bool IsValidState() override { return GetGfxDevice().IsValidState(); }
    bool HandleInvalidState() override { return GetGfxDevice().HandleInvalidState(); }
    int GetPresentMode() override { return GetGfxDevice().GetPresentMode(); }
    void ResetFrameStats() override { GetGfxDevice().ResetFrameStats(); }
    bool IsInsideFrame() override { return GetGfxDevice().IsInsideFrame(); }
    void BeginFrame() override
    {
        GfxDevice& device = GetGfxDevice();
        device.BeginFrame();
        // Every frame starts on the back buffer the shell made the default,
        // whatever target the last one ended on.
        RenderSurfaceHandle color = device.GetBackBufferColorSurface();
        device.SetRenderTargets(1, &color, device.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    }
    void EndFrame() override { GetGfxDevice().EndFrame(); }
    void PresentFrame() override
    {
        GfxDevice& device = GetGfxDevice();
        device.PresentFrame();
        // The shell presents from the device's present, and decides by the
        // state of the frame that asked for it (a frame run without present,
        // the application in the background): through the threaded device
        // this frame waits until its present has been replayed.
        if (IsThreadedClient(&device))
            device.FinishRendering();
    }
    void SetStereoTarget(int eye) override { GetGfxDevice().SetStereoTarget(static_cast<StereoscopicEye>(eye)); }
};

PlayerLoopDevice gLoopDevice;
bool gThreadedDevice = false;

// The device set-up with the threaded device in place of the real one.
bool InitializeThreadedGfxDevice()
{
    const GfxDeviceRenderer renderer = GetRendererForSelectedInterface(VexelGetSelectedGLESVersion());
    GfxDevice* device = CreateClientGfxDevice(renderer, kGfxClientThreaded);
    SetGfxDevice(device);
    gGraphicsCaps.SharedCapsPostInitialize();
    return device != nullptr;
}

bool CaptureFromDevice(int x, int y, int width, int height, uint8_t* rgba)
{
    if (!IsGfxDevice() || width <= 0 || height <= 0 || rgba == nullptr)
        return false;
    return GetGfxDevice().CaptureScreenshot(x, y, width, height, rgba);
}
} // namespace

void SetPlayerThreadedGfxDevice(bool threaded)
{
    gThreadedDevice = threaded;
}

bool InitializePlayerGfxDevice()
{
    if (!(gThreadedDevice ? InitializeThreadedGfxDevice() : InitializeGfxDevice()))
        return false;
    SetPlayerLoopGfxDevice(&gLoopDevice);
    SetScreenshotFramebufferReader(&CaptureFromDevice);
    return true;
}

void ShutdownPlayerGfxDevice()
{
    if (GetPlayerLoopGfxDevice() == &gLoopDevice)
        SetPlayerLoopGfxDevice(nullptr);
    SetScreenshotFramebufferReader(nullptr);
    if (IsGfxDevice())
    {
        // The threaded device hands the real one back to this thread and
        // deletes it itself.
        GfxDevice* device = &GetGfxDevice();
        if (!IsThreadedClient(device))
            ContextGLES::Acquire();
        // The device still finds itself while it goes.
        delete device;
        SetGfxDevice(nullptr);
    }
    ContextGLES::Reset();
}
