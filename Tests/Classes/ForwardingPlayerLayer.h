// An IPlayerLayer that hands every call on to another one: tests derive
// from it to watch a few calls of the real player layer.
#pragma once

#include <string>
#include <vector>

#include "Classes/IPlayerLayer.h"
#include "Platform/Host/HostView.h"

// Passes each call it receives to the player layer held in m_Inner, with the same arguments, and
// returns that layer's answer untouched. It keeps no other state, so a derived class overrides
// just the calls it wants to watch and leaves the rest to these forwards. An override reaches the
// real layer only if it calls the base version or m_Inner itself. Calls that the inner layer makes
// on itself do not come back through this object, so a watcher sees only what enters from outside.
class ForwardingPlayerLayer : public IPlayerLayer
{
public:
    // Takes a borrowed pointer and does not check it: every forward dereferences it, so it must be
    // non-null and outlive the calls made here. Derived classes can inherit this constructor with
    // a using declaration, as PauseWatcher does.
    explicit ForwardingPlayerLayer(IPlayerLayer* inner) : m_Inner(inner) {}
    // Leaves the inner layer alone, since it is not owned. Whoever installed this object as the
    // current layer has to install another before destroying it.
    virtual ~ForwardingPlayerLayer() = default;
    // Gives back the layer that was wrapped, so that a fixture can reinstall it when the test is
    // over, as FullScreenMovieTest::TearDown does.
    IPlayerLayer* Inner() const { return m_Inner; }

    // The override keyword on these forwards matters: if a signature changes in IPlayerLayer, the
    // build stops here instead of leaving a method that calls through the interface no longer
    // reach.
    bool VexelInitApplicationNoGraphics(const char* bundlePath) override
    {
        return m_Inner->VexelInitApplicationNoGraphics(bundlePath);
    }
    bool VexelInitApplicationGraphics() override { return m_Inner->VexelInitApplicationGraphics(); }
    void VexelLoadApplication() override { m_Inner->VexelLoadApplication(); }
    void VexelCleanup() override { m_Inner->VexelCleanup(); }
    bool VexelIsEngineRunning() override { return m_Inner->VexelIsEngineRunning(); }
    // The ordinary and the forced loop are forwarded separately, so a test that counts every loop
    // call from outside has to override both.
    void VexelPlayerLoop() override { m_Inner->VexelPlayerLoop(); }
    void VexelForcedPlayerLoop() override { m_Inner->VexelForcedPlayerLoop(); }
    void VexelInputProcess() override { m_Inner->VexelInputProcess(); }
    // Pausing and resuming both arrive here, told apart only by the flag. PauseWatcher adds 1 to
    // its count for false and 0 for true, then calls this version: a true followed by a false
    // leaves the count at 1. Its call has to be qualified with the base class name, or the
    // override would call itself without end.
    void VexelPause(bool pause) override { m_Inner->VexelPause(pause); }
    bool VexelIsPaused() override { return m_Inner->VexelIsPaused(); }
    void VexelSetPlayerFocus(bool focus) override { m_Inner->VexelSetPlayerFocus(focus); }
    int VexelGetTargetFPS() override { return m_Inner->VexelGetTargetFPS(); }
    void VexelFinishRendering() override { m_Inner->VexelFinishRendering(); }
    void VexelCaptureScreenshot() override { m_Inner->VexelCaptureScreenshot(); }
    bool VexelIsCaptureScreenshotRequested() override { return m_Inner->VexelIsCaptureScreenshotRequested(); }
    bool VexelIsRenderingAPISupported(int api) override { return m_Inner->VexelIsRenderingAPISupported(api); }
    bool VexelHasRenderingAPIExtension(const char* extension) override
    {
        return m_Inner->VexelHasRenderingAPIExtension(extension);
    }
    // The returned handle is the inner layer's own pointer, not wrapped, so it stays meaningful to
    // that layer whether or not later calls pass through this object. Several neighbouring
    // arguments share a type, so a swapped pair would still compile; keep the order the same in
    // both lists.
    void* VexelCreateUpdateExternalColorSurfaceGLES(int api, void* surface, unsigned texture, unsigned renderbuffer,
                                                    int width, int height, bool is32bit, int samples,
                                                    bool backBuffer) override
    {
        return m_Inner->VexelCreateUpdateExternalColorSurfaceGLES(api, surface, texture, renderbuffer, width, height,
                                                                is32bit, samples, backBuffer);
    }
    void* VexelCreateUpdateExternalDepthSurfaceGLES(int api, void* surface, unsigned texture, unsigned renderbuffer,
                                                    int width, int height, bool is24bit, int samples,
                                                    bool backBuffer) override
    {
        return m_Inner->VexelCreateUpdateExternalDepthSurfaceGLES(api, surface, texture, renderbuffer, width, height,
                                                                is24bit, samples, backBuffer);
    }
    void VexelDestroyExternalColorSurfaceGLES(int api, void* surface) override
    {
        m_Inner->VexelDestroyExternalColorSurfaceGLES(api, surface);
    }
    void VexelDestroyExternalDepthSurfaceGLES(int api, void* surface) override
    {
        m_Inner->VexelDestroyExternalDepthSurfaceGLES(api, surface);
    }
    // Colour and depth are both plain void pointers, so the compiler cannot catch them being
    // exchanged.
    void VexelRegisterFBO(int api, void* color, void* depth, unsigned framebuffer) override
    {
        m_Inner->VexelRegisterFBO(api, color, depth, framebuffer);
    }
    void VexelSetDefaultFBO(int api, void* color, void* depth) override
    {
        m_Inner->VexelSetDefaultFBO(api, color, depth);
    }
    void VexelReportBackbufferChange(void* color, void* depth, int width, int height) override
    {
        m_Inner->VexelReportBackbufferChange(color, depth, width, height);
    }
    void VexelBlitToSystemFB(unsigned texture, int textureWidth, int textureHeight, int systemWidth,
                             int systemHeight) override
    {
        m_Inner->VexelBlitToSystemFB(texture, textureWidth, textureHeight, systemWidth, systemHeight);
    }
    void VexelDisableRenderBuffers(void* color, void* depth) override
    {
        m_Inner->VexelDisableRenderBuffers(color, depth);
    }
    void VexelRequestRenderingResolution(unsigned width, unsigned height) override
    {
        m_Inner->VexelRequestRenderingResolution(width, height);
    }
    // The caller's pointers go straight through, so an override that wants to see the resulting
    // size must forward first and read afterwards.
    void VexelGetRenderingResolution(unsigned* width, unsigned* height) override
    {
        m_Inner->VexelGetRenderingResolution(width, height);
    }
    void VexelGetSystemResolution(unsigned* width, unsigned* height) override
    {
        m_Inner->VexelGetSystemResolution(width, height);
    }
    void VexelReportResizeView(unsigned width, unsigned height, int orientation) override
    {
        m_Inner->VexelReportResizeView(width, height, orientation);
    }
    bool VexelIsOrientationEnabled(int orientationBit) override
    {
        return m_Inner->VexelIsOrientationEnabled(orientationBit);
    }
    int VexelRequestedScreenOrientation() override { return m_Inner->VexelRequestedScreenOrientation(); }
    bool VexelUse32bitDisplayBuffer() override { return m_Inner->VexelUse32bitDisplayBuffer(); }
    bool VexelUse24bitDepthBuffer() override { return m_Inner->VexelUse24bitDepthBuffer(); }
    int VexelGetTargetResolution() override { return m_Inner->VexelGetTargetResolution(); }
    int VexelGetDesiredMSAASampleCount(int defaultSampleCount) override
    {
        return m_Inner->VexelGetDesiredMSAASampleCount(defaultSampleCount);
    }
    // Here and in the three sends below, the pointer is handed on without being read, so null
    // reaches the inner layer as null.
    void VexelSendLocalNotification(const PlatformLocalNotification* notification) override
    {
        m_Inner->VexelSendLocalNotification(notification);
    }
    void VexelSendRemoteNotification(const PlatformValue* payload) override
    {
        m_Inner->VexelSendRemoteNotification(payload);
    }
    void VexelSendDeviceToken(const std::vector<unsigned char>* token) override
    {
        m_Inner->VexelSendDeviceToken(token);
    }
    void VexelSendRemoteNotificationError(const std::string* description) override
    {
        m_Inner->VexelSendRemoteNotificationError(description);
    }
    void VexelADBannerViewWasClicked() override { m_Inner->VexelADBannerViewWasClicked(); }
    void VexelADBannerViewWasLoaded() override { m_Inner->VexelADBannerViewWasLoaded(); }
    void VexelADInterstitialADWasLoaded() override { m_Inner->VexelADInterstitialADWasLoaded(); }
    void VexelUpdateDisplayList() override { m_Inner->VexelUpdateDisplayList(); }
    void VexelSetViewTouchProcessing(const HostView* view, int policy) override
    {
        m_Inner->VexelSetViewTouchProcessing(view, policy);
    }
    void VexelDropViewTouchProcessing(const HostView* view) override { m_Inner->VexelDropViewTouchProcessing(view); }
    // Both lists are passed by reference without a copy. They have the same type, so their order
    // must be kept in all four touch methods. A test that follows a touch to its finish needs the
    // cancelled call as well as the ended one.
    void VexelSendTouchesBegin(const std::vector<PlatformTouch>& touches,
                             const std::vector<PlatformTouch>& all) override
    {
        m_Inner->VexelSendTouchesBegin(touches, all);
    }
    void VexelSendTouchesEnded(const std::vector<PlatformTouch>& touches,
                             const std::vector<PlatformTouch>& all) override
    {
        m_Inner->VexelSendTouchesEnded(touches, all);
    }
    void VexelSendTouchesCancelled(const std::vector<PlatformTouch>& touches,
                             const std::vector<PlatformTouch>& all) override
    {
        m_Inner->VexelSendTouchesCancelled(touches, all);
    }
    void VexelSendTouchesMoved(const std::vector<PlatformTouch>& touches,
                             const std::vector<PlatformTouch>& all) override
    {
        m_Inner->VexelSendTouchesMoved(touches, all);
    }
    void VexelDidCaptureVideoFrame(intptr_t frame, void* captureRecord) override
    {
        m_Inner->VexelDidCaptureVideoFrame(frame, captureRecord);
    }

protected:
    // Set once by the constructor and not reassigned in this class. It is protected so that an
    // override can also call the real layer directly.
    IPlayerLayer* m_Inner;
};
