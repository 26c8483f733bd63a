// The engine's graphics device in the player (see PlayerGfxDevice.h).
#include "PlatformDependent/rEvudoVaveri/PlayerGfxDevice.h"

#include "PlatformDependent/rEvudoVaveri/ContextGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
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
    void PresentFrame() override { GetGfxDevice().PresentFrame(); }
    void SetStereoTarget(int eye) override { GetGfxDevice().SetStereoTarget(static_cast<StereoscopicEye>(eye)); }
};

PlayerLoopDevice gLoopDevice;

bool CaptureFromDevice(int x, int y, int width, int height, uint8_t* rgba)
{
    if (!IsGfxDevice() || width <= 0 || height <= 0 || rgba == nullptr)
        return false;
    return GetGfxDevice().CaptureScreenshot(x, y, width, height, rgba);
}
} // namespace

bool InitializePlayerGfxDevice()
{
    if (!InitializeGfxDevice())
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
        ContextGLES::Acquire();
        // The device still finds itself while it goes.
        delete &GetGfxDevice();
        SetGfxDevice(nullptr);
    }
    ContextGLES::Reset();
}
