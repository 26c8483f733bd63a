// The placeholder frame (see PlaceholderGfxDevice.h).
#include "PlatformDependent/rEvudoVaveri/PlaceholderGfxDevice.h"

#include <GLES3/gl3.h>

#include "Classes/ShellEntryPoints.h"
#include "Classes/Vexel/GlesHelper.h"
#include "Platform/Host/HostGL.h"
#include "PlatformDependent/rEvudoVaveri/ContextGLES.h"
#include "PlatformDependent/rEvudoVaveri/LibEntryPoint.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
// Stands in as the player loop's device: a frame clears the shell's main surface to one colour and
// presents it. InitializePlaceholderGfxDevice creates the context before installing the device and
// screenshot reader, and ShutdownPlaceholderGfxDevice undoes this, with gActive recording which
// state holds.
class PlaceholderDevice final : public PlayerLoopGfxDevice
{
public:
    bool IsValidState() override { return true; }
    bool HandleInvalidState() override { return true; }
    int GetPresentMode() override { return kPresentAfterDraw; }
    void ResetFrameStats() override {}
    bool IsInsideFrame() override { return m_InsideFrame; }
    void BeginFrame() override
    {
        // Set before the surface check, so a frame counts as begun even when there is nothing to
        // draw into.
        m_InsideFrame = true;
        auto* main = static_cast<VexelDisplaySurfaceGLES*>(GetMainDisplaySurface());
        if (main == nullptr)
            return;
        // GL calls act on the current context, so this precedes the first of them.
        ContextGLES::Acquire();
        glBindFramebuffer(GL_FRAMEBUFFER, RenderingFramebuffer(*main));
        glViewport(0, 0, GLsizei(main->targetWidth), GLsizei(main->targetHeight));
        // Scales 8-bit channels to the 0 to 1 range GL expects: 48 / 255 is about 0.19.
        glClearColor(kPlaceholderClearColor[0] / 255.0f, kPlaceholderClearColor[1] / 255.0f,
                     kPlaceholderClearColor[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        CHECK_GLES_ERROR();
    }
    void EndFrame() override { m_InsideFrame = false; }
    void PresentFrame() override { PresentContextGLES(); }
    void SetStereoTarget(int) override {}

private:
    bool m_InsideFrame = false;
};

PlaceholderDevice gDevice;
bool gActive = false;
}

bool InitializePlaceholderGfxDevice()
{
    // On failure nothing has been installed and gActive stays false, so a later shutdown returns
    // at once.
    if (!ContextGLES::Create(2))
        return false;
    SetPlayerLoopGfxDevice(&gDevice);
    SetScreenshotFramebufferReader(&ReadBoundFramebufferRGBA);
    gActive = true;
    return true;
}

void ShutdownPlaceholderGfxDevice()
{
    if (!gActive)
        return;
    // Another device may have been registered since, and clearing the pointer unconditionally
    // would remove it.
    if (GetPlayerLoopGfxDevice() == &gDevice)
        SetPlayerLoopGfxDevice(nullptr);
    SetScreenshotFramebufferReader(nullptr);
    ContextGLES::Reset();
    gActive = false;
}

bool IsPlaceholderGfxDeviceActive() { return gActive; }

void PlaceholderBlitToSystemFB(unsigned, int textureWidth, int textureHeight, int systemWidth, int systemHeight)
{
    auto* main = static_cast<VexelDisplaySurfaceGLES*>(GetMainDisplaySurface());
    // Framebuffer 0 here means there is no separate target to copy from.
    if (main == nullptr || main->targetFramebuffer == 0)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, main->targetFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, main->systemFramebuffer);
    // Linear filtering is valid because only colour is copied; GL requires GL_NEAREST for depth or
    // stencil.
    glBlitFramebuffer(0, 0, textureWidth, textureHeight, 0, 0, systemWidth, systemHeight, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    // GL_FRAMEBUFFER sets both the read and draw bindings, ending the split made above.
    glBindFramebuffer(GL_FRAMEBUFFER, main->systemFramebuffer);
    CHECK_GLES_ERROR();
}
