// The player layer as the shell's: every entry point the shell calls goes
// to the function of the same name (LibEntryPoint.cpp), and the shell gets
// it wherever the player layer is linked (the library makes every program
// that links it take this file).
#include "Classes/IPlayerLayer.h"
#include "PlatformDependent/rEvudoVaveri/CameraCaptureEntryPoints.h"
#include "PlatformDependent/rEvudoVaveri/ContextGLES.h"
#include "PlatformDependent/rEvudoVaveri/LibEntryPoint.h"
#include "PlatformDependent/rEvudoVaveri/MetalDeviceHost.h"
#include "PlatformDependent/rEvudoVaveri/iPhoneNotifications.h"
#include "Runtime/Video/WebCamTexture.h"

namespace
{
// Forwards each virtual of IPlayerLayer to a global function of the same name and hands back what
// that function returns; it adds no state, checks or locking. The single instance is registered by
// InstallPlayerLayer, which also installs the GLES context, Metal device and camera capture hooks.
// That function runs from the initializer of a namespace-scope constant, so control first passes
// through the bottom of the file and only later, on calls through the interface, through the
// class. Pointers and references pass straight through, so the rules on null and on lifetime are
// those of the global functions.
class PlayerLayerEntryPoints final : public IPlayerLayer
{
public:
    bool VexelInitApplicationNoGraphics(const char* bundlePath) override
    {
        // The leading :: is essential here and in every forwarder below: inside the class the bare
        // name finds this member first, so the call would recurse until the stack runs out.
        return ::VexelInitApplicationNoGraphics(bundlePath);
    }
    bool VexelInitApplicationGraphics() override { return ::VexelInitApplicationGraphics(); }
    void VexelLoadApplication() override { ::VexelLoadApplication(); }
    void VexelCleanup() override { ::VexelCleanup(); }
    bool VexelIsEngineRunning() override { return ::VexelIsEngineRunning(); }
    void VexelPlayerLoop() override { ::VexelPlayerLoop(); }
    void VexelForcedPlayerLoop() override { ::VexelForcedPlayerLoop(); }
    void VexelInputProcess() override { ::VexelInputProcess(); }
    void VexelPause(bool pause) override { ::VexelPause(pause); }
    bool VexelIsPaused() override { return ::VexelIsPaused(); }
    void VexelSetPlayerFocus(bool focus) override { ::VexelSetPlayerFocus(focus); }
    int VexelGetTargetFPS() override { return ::VexelGetTargetFPS(); }
    void VexelFinishRendering() override { ::VexelFinishRendering(); }
    void VexelCaptureScreenshot() override { ::VexelCaptureScreenshot(); }
    bool VexelIsCaptureScreenshotRequested() override { return ::VexelIsCaptureScreenshotRequested(); }
    bool VexelIsRenderingAPISupported(int api) override { return ::VexelIsRenderingAPISupported(api); }
    bool VexelHasRenderingAPIExtension(const char* extension) override
    {
        return ::VexelHasRenderingAPIExtension(extension);
    }
    // Apart from is32bit, the parameters have the same types in the same order as those of the
    // depth version below, and both return void*. The compiler therefore accepts a colour call
    // sent to the depth function, so check the name when editing either one.
    void* VexelCreateUpdateExternalColorSurfaceGLES(int api, void* surface, unsigned texture, unsigned renderbuffer,
                                                    int width, int height, bool is32bit, int samples,
                                                    bool backBuffer) override
    {
        return ::VexelCreateUpdateExternalColorSurfaceGLES(api, surface, texture, renderbuffer, width, height, is32bit,
                                                           samples, backBuffer);
    }
    // The flag here is is24bit and speaks of depth, where the colour version has is32bit; both are
    // plain bools at the same position.
    void* VexelCreateUpdateExternalDepthSurfaceGLES(int api, void* surface, unsigned texture, unsigned renderbuffer,
                                                    int width, int height, bool is24bit, int samples,
                                                    bool backBuffer) override
    {
        return ::VexelCreateUpdateExternalDepthSurfaceGLES(api, surface, texture, renderbuffer, width, height, is24bit,
                                                           samples, backBuffer);
    }
    void VexelDestroyExternalColorSurfaceGLES(int api, void* surface) override
    {
        ::VexelDestroyExternalColorSurfaceGLES(api, surface);
    }
    void VexelDestroyExternalDepthSurfaceGLES(int api, void* surface) override
    {
        ::VexelDestroyExternalDepthSurfaceGLES(api, surface);
    }
    // Both surfaces are void*, so nothing but the order tells colour from depth: colour comes
    // first, here and in the other calls that take the pair.
    void VexelRegisterFBO(int api, void* color, void* depth, unsigned framebuffer) override
    {
        ::VexelRegisterFBO(api, color, depth, framebuffer);
    }
    // Takes the pair of surfaces alone, whereas VexelRegisterFBO also carries the framebuffer's
    // number.
    void VexelSetDefaultFBO(int api, void* color, void* depth) override { ::VexelSetDefaultFBO(api, color, depth); }
    void VexelReportBackbufferChange(void* color, void* depth, int width, int height) override
    {
        ::VexelReportBackbufferChange(color, depth, width, height);
    }
    // Four ints in a row: the texture's width and height come before the system's, and a swap
    // would still compile.
    void VexelBlitToSystemFB(unsigned texture, int textureWidth, int textureHeight, int systemWidth,
                             int systemHeight) override
    {
        ::VexelBlitToSystemFB(texture, textureWidth, textureHeight, systemWidth, systemHeight);
    }
    void VexelDisableRenderBuffers(void* color, void* depth) override { ::VexelDisableRenderBuffers(color, depth); }
    void VexelRequestRenderingResolution(unsigned width, unsigned height) override
    {
        ::VexelRequestRenderingResolution(width, height);
    }
    // The results come back through the two pointers, which are passed on unchecked, as in
    // VexelGetSystemResolution below.
    void VexelGetRenderingResolution(unsigned* width, unsigned* height) override
    {
        ::VexelGetRenderingResolution(width, height);
    }
    void VexelGetSystemResolution(unsigned* width, unsigned* height) override
    {
        ::VexelGetSystemResolution(width, height);
    }
    void VexelReportResizeView(unsigned width, unsigned height, int orientation) override
    {
        ::VexelReportResizeView(width, height, orientation);
    }
    bool VexelIsOrientationEnabled(int orientationBit) override { return ::VexelIsOrientationEnabled(orientationBit); }
    int VexelRequestedScreenOrientation() override { return ::VexelRequestedScreenOrientation(); }
    bool VexelUse32bitDisplayBuffer() override { return ::VexelUse32bitDisplayBuffer(); }
    bool VexelUse24bitDepthBuffer() override { return ::VexelUse24bitDepthBuffer(); }
    int VexelGetTargetResolution() override { return ::VexelGetTargetResolution(); }
    int VexelGetDesiredMSAASampleCount(int defaultSampleCount) override
    {
        return ::VexelGetDesiredMSAASampleCount(defaultSampleCount);
    }
    // A null notification may be passed: the global function ignores it. The same holds for a null
    // payload and a null token in the next two methods.
    void VexelSendLocalNotification(const PlatformLocalNotification* notification) override
    {
        ::VexelSendLocalNotification(notification);
    }
    void VexelSendRemoteNotification(const PlatformValue* payload) override { ::VexelSendRemoteNotification(payload); }
    void VexelSendDeviceToken(const std::vector<unsigned char>* token) override { ::VexelSendDeviceToken(token); }
    // Unlike the three calls above, null still has an effect here: the global function records the
    // error with the text "unknown error".
    void VexelSendRemoteNotificationError(const std::string* description) override
    {
        ::VexelSendRemoteNotificationError(description);
    }
    void VexelADBannerViewWasClicked() override { ::VexelADBannerViewWasClicked(); }
    void VexelADBannerViewWasLoaded() override { ::VexelADBannerViewWasLoaded(); }
    void VexelADInterstitialADWasLoaded() override { ::VexelADInterstitialADWasLoaded(); }
    void VexelUpdateDisplayList() override { ::VexelUpdateDisplayList(); }
    void VexelSetViewTouchProcessing(const HostView* view, int policy) override
    {
        ::VexelSetViewTouchProcessing(view, policy);
    }
    void VexelDropViewTouchProcessing(const HostView* view) override { ::VexelDropViewTouchProcessing(view); }
    // The two lists have the same type, so the order (the touches of this event, then all of them)
    // is kept by position alone in the four touch methods. They pass by reference, and no copy is
    // made on the way.
    void VexelSendTouchesBegin(const std::vector<PlatformTouch>& touches,
                               const std::vector<PlatformTouch>& all) override
    {
        ::VexelSendTouchesBegin(touches, all);
    }
    void VexelSendTouchesEnded(const std::vector<PlatformTouch>& touches,
                               const std::vector<PlatformTouch>& all) override
    {
        ::VexelSendTouchesEnded(touches, all);
    }
    void VexelSendTouchesCancelled(const std::vector<PlatformTouch>& touches,
                                   const std::vector<PlatformTouch>& all) override
    {
        ::VexelSendTouchesCancelled(touches, all);
    }
    void VexelSendTouchesMoved(const std::vector<PlatformTouch>& touches,
                               const std::vector<PlatformTouch>& all) override
    {
        ::VexelSendTouchesMoved(touches, all);
    }
    // The interface carries the record as void*, and the cast back to CameraCaptureRecord* is not
    // checked at run time. The caller must pass a pointer that was made from exactly that type;
    // one to another type would compile and then be misread.
    void VexelDidCaptureVideoFrame(intptr_t frame, void* captureRecord) override
    {
        ::VexelDidCaptureVideoFrame(frame, static_cast<CameraCaptureRecord*>(captureRecord));
    }
};

// Has static storage because its address is registered for use long after InstallPlayerLayer
// returns. It stands above kPlayerLayerInstalled since objects of one source file are initialised
// in the order of their definitions, and that constant's initializer already uses this one.
PlayerLayerEntryPoints gPlayerLayerEntryPoints;
}

// Runs during static initialisation, when the order between source files is not fixed. What it
// calls should therefore not depend on constructed static objects of other files; work that needs
// the runtime belongs in the entry points, which are called later.
void InstallPlayerLayer()
{
    // Registers the address of the static instance, so there is nothing to free and no matching
    // removal here.
    SetIPlayerLayer(&gPlayerLayerEntryPoints);
    // The graphics devices below reach the player's contexts the same way.
    InstallPlayerContextGLES();
    InstallPlayerMetalDeviceHost();
    // The engine's camera texture reaches the shell's cameras.
    InstallPlayerCameraCapture();
}

namespace
{
// Installed while the program's static objects are made, so that the
// shell finds the engine before anything of it runs.
const bool kPlayerLayerInstalled = (InstallPlayerLayer(), true);
}
