// The engine's player layer as the application shell sees it: the Vexel*
// entry points the shell calls to start and stop the engine, run its
// frames, pause it, ask about the rendering interface and the player
// settings, hand over its drawing surfaces and report resizes, ads and
// touches, hand over notifications and camera frames (their meaning:
// PlatformDependent/rEvudoVaveri/LibEntryPoint.h).
// The shell lies below the player layer and reaches it only through this
// interface; the player layer implements it and installs it while the
// program's static objects are made, wherever it is linked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class HostView;
struct PlatformTouch;
struct PlatformLocalNotification;
struct PlatformValue;

// Rendering interface codes.
enum RenderingAPI
{
    apiNone = 0,
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

class IPlayerLayer
{
public:
    // Start and stop.
    virtual bool VexelInitApplicationNoGraphics(const char* bundlePath) = 0;
    virtual bool VexelInitApplicationGraphics() = 0;
    virtual void VexelLoadApplication() = 0;
    virtual void VexelCleanup() = 0;
    virtual bool VexelIsEngineRunning() = 0;

    // Frames, pause and focus.
    virtual void VexelPlayerLoop() = 0;
    virtual void VexelForcedPlayerLoop() = 0;
    virtual void VexelInputProcess() = 0;
    virtual void VexelPause(bool pause) = 0;
    virtual bool VexelIsPaused() = 0;
    virtual void VexelSetPlayerFocus(bool focus) = 0;
    virtual int VexelGetTargetFPS() = 0;
    virtual void VexelFinishRendering() = 0;
    virtual void VexelCaptureScreenshot() = 0;
    virtual bool VexelIsCaptureScreenshotRequested() = 0;

    // The rendering interface and surfaces.
    virtual bool VexelIsRenderingAPISupported(int api) = 0;
    virtual bool VexelHasRenderingAPIExtension(const char* extension) = 0;
    virtual void* VexelCreateUpdateExternalColorSurfaceGLES(int api, void* surface, unsigned texture,
                                                            unsigned renderbuffer, int width, int height, bool is32bit,
                                                            int samples, bool backBuffer) = 0;
    virtual void* VexelCreateUpdateExternalDepthSurfaceGLES(int api, void* surface, unsigned texture,
                                                            unsigned renderbuffer, int width, int height, bool is24bit,
                                                            int samples, bool backBuffer) = 0;
    virtual void VexelDestroyExternalColorSurfaceGLES(int api, void* surface) = 0;
    virtual void VexelDestroyExternalDepthSurfaceGLES(int api, void* surface) = 0;
    virtual void VexelRegisterFBO(int api, void* color, void* depth, unsigned framebuffer) = 0;
    virtual void VexelSetDefaultFBO(int api, void* color, void* depth) = 0;
    virtual void VexelReportBackbufferChange(void* color, void* depth, int width, int height) = 0;
    virtual void VexelBlitToSystemFB(unsigned texture, int textureWidth, int textureHeight, int systemWidth,
                                     int systemHeight) = 0;
    virtual void VexelDisableRenderBuffers(void* color, void* depth) = 0;

    // Resolution and orientation.
    virtual void VexelRequestRenderingResolution(unsigned width, unsigned height) = 0;
    virtual void VexelGetRenderingResolution(unsigned* width, unsigned* height) = 0;
    virtual void VexelGetSystemResolution(unsigned* width, unsigned* height) = 0;
    virtual void VexelReportResizeView(unsigned width, unsigned height, int orientation) = 0;
    virtual bool VexelIsOrientationEnabled(int orientationBit) = 0;
    virtual int VexelRequestedScreenOrientation() = 0;

    // Player settings.
    virtual bool VexelUse32bitDisplayBuffer() = 0;
    virtual bool VexelUse24bitDepthBuffer() = 0;
    virtual int VexelGetTargetResolution() = 0;
    virtual int VexelGetDesiredMSAASampleCount(int defaultSampleCount) = 0;

    // Notifications the application received, for the engine's records.
    virtual void VexelSendLocalNotification(const PlatformLocalNotification* notification) = 0;
    virtual void VexelSendRemoteNotification(const PlatformValue* payload) = 0;
    virtual void VexelSendDeviceToken(const std::vector<unsigned char>* token) = 0;
    // The registration error's description (null: it has none).
    virtual void VexelSendRemoteNotificationError(const std::string* description) = 0;

    // Events for the next frame and the display list.
    virtual void VexelADBannerViewWasClicked() = 0;
    virtual void VexelADBannerViewWasLoaded() = 0;
    virtual void VexelADInterstitialADWasLoaded() = 0;
    virtual void VexelUpdateDisplayList() = 0;

    // Input.
    virtual void VexelSetViewTouchProcessing(const HostView* view, int policy) = 0;
    virtual void VexelDropViewTouchProcessing(const HostView* view) = 0;
    virtual void VexelSendTouchesBegin(const std::vector<PlatformTouch>& touches,
                                       const std::vector<PlatformTouch>& all) = 0;
    virtual void VexelSendTouchesEnded(const std::vector<PlatformTouch>& touches,
                                       const std::vector<PlatformTouch>& all) = 0;
    virtual void VexelSendTouchesCancelled(const std::vector<PlatformTouch>& touches,
                                           const std::vector<PlatformTouch>& all) = 0;
    virtual void VexelSendTouchesMoved(const std::vector<PlatformTouch>& touches,
                                       const std::vector<PlatformTouch>& all) = 0;

    // Camera frames: the native texture of a captured frame (0 when none
    // could be made) for the engine's capture record.
    virtual void VexelDidCaptureVideoFrame(intptr_t frame, void* captureRecord) = 0;

protected:
    ~IPlayerLayer() = default;
};

// Null until a player layer is installed.
IPlayerLayer* GetIPlayerLayer();
void SetIPlayerLayer(IPlayerLayer* playerLayer);
// The installed player layer. The shell does nothing without one: when none
// is installed the process ends with a message that says so.
IPlayerLayer& PlayerLayer();
