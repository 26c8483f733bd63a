// The Metal device's IMetalDeviceHost in the player: the shell's main
// screen, the player's screenshot, the render manager's window rectangle,
// the graphics helper's drawn clear and the shell's render plug-ins.
#include "PlatformDependent/rEvudoVaveri/MetalDeviceHost.h"

#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/ShellEntryPoints.h"
#include "PlatformDependent/rEvudoVaveri/LibEntryPoint.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/metal/MetalDeviceHost.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Math/Rect.h"

namespace
{
// Answers the Metal device's calls by forwarding them to the shell, the player functions, the
// render manager or the graphics helper, and keeps no state of its own. One static object does
// this work; the device can reach it once InstallPlayerMetalDeviceHost has registered its address.
class PlayerMetalDeviceHost final : public IMetalDeviceHost
{
public:
    void InitMainScreenRendering(int* width, int* height) override
    {
        VexelInitMainScreenRenderingCallback(width, height);
    }
    bool IsCaptureScreenshotRequested() override { return VexelIsCaptureScreenshotRequested(); }
    void CaptureScreenshot() override { VexelCaptureScreenshot(); }
    bool GetWindowRect(Rectf& rect) override
    {
        RenderManager* manager = GetRenderManagerPtr();
        // With no render manager the result is false and rect keeps its old contents, so a caller
        // must test the result before using rect.
        if (manager == nullptr)
            return false;
        rect = manager->GetWindowRect();
        return true;
    }
    void SetWindowRect(const Rectf& rect) override
    {
        // Without a render manager the new rectangle is dropped, not stored for later.
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->SetWindowRect(rect);
    }
    void ClearByDrawingQuad(uint32_t clearFlags, const float color[4], float depth, int stencil) override
    {
        GraphicsHelper::ClearByDrawingQuad(clearFlags, color, depth, stencil);
    }
    void FrameResolved() override { AppController_RenderPluginMethod(&RenderPluginDelegate::onFrameResolved); }
};

PlayerMetalDeviceHost gPlayerMetalDeviceHost;
}

// Passes the address of a static object, so the receiver must not delete it.
void InstallPlayerMetalDeviceHost() { SetIMetalDeviceHost(&gPlayerMetalDeviceHost); }
