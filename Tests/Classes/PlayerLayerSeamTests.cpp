// The shell reaches the engine's player layer only through the installed
// IPlayerLayer: a stand-in put in its place receives the shell's calls, the
// player layer installs itself in every program that links it and answers
// as its entry points do, and without one the shell stops at once with a
// message instead of calling nowhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/IPlayerLayer.h"
#include "Classes/Vexel/AdViews.h"
#include "Platform/Host/HostView.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/ScreenManagerIPhone.h"
#include "PlatformDependent/rEvudoVaveri/LibEntryPoint.h"

namespace
{
// Records the calls the ad views make; every other entry point is not
// expected here and is recorded by name too, so that a call going to the
// wrong entry shows in the trace.
class RecordingPlayerLayer final : public IPlayerLayer
{
public:
    // The trace holds one label per call, in call order, so comparing it as a whole also catches
    // an extra, missing or misplaced call.
    std::vector<std::string> calls;
    // Last view handed to VexelSetViewTouchProcessing, null before the first. It is not owned and
    // only its address is compared, so it may outlive the view it names.
    const HostView* touchView = nullptr;

    // Every bool query answers false, and the numeric ones answer 0, apart from the frame rate's
    // 30. The shell sees an engine that is not running, not paused and supports nothing, so no
    // call reaches real engine state.
    bool VexelInitApplicationNoGraphics(const char*) override { Note("InitNoGraphics"); return false; }
    bool VexelInitApplicationGraphics() override { Note("InitGraphics"); return false; }
    void VexelLoadApplication() override { Note("Load"); }
    void VexelCleanup() override { Note("Cleanup"); }
    bool VexelIsEngineRunning() override { Note("IsRunning"); return false; }
    void VexelPlayerLoop() override { Note("Loop"); }
    void VexelForcedPlayerLoop() override { Note("ForcedLoop"); }
    void VexelInputProcess() override { Note("Input"); }
    void VexelPause(bool pause) override { Note(pause ? "Pause(true)" : "Pause(false)"); }
    bool VexelIsPaused() override { Note("IsPaused"); return false; }
    void VexelSetPlayerFocus(bool) override { Note("Focus"); }
    int VexelGetTargetFPS() override { Note("TargetFPS"); return 30; }
    void VexelFinishRendering() override { Note("Finish"); }
    void VexelCaptureScreenshot() override { Note("Capture"); }
    bool VexelIsCaptureScreenshotRequested() override { Note("CaptureRequested"); return false; }
    bool VexelIsRenderingAPISupported(int) override { Note("APISupported"); return false; }
    bool VexelHasRenderingAPIExtension(const char*) override { Note("Extension"); return false; }
    // Null is the whole answer: no surface is made and the arguments are ignored, so there is
    // nothing for the matching destroy calls to release.
    void* VexelCreateUpdateExternalColorSurfaceGLES(int, void*, unsigned, unsigned, int, int, bool, int, bool) override
    {
        Note("ColorSurface");
        return nullptr;
    }
    void* VexelCreateUpdateExternalDepthSurfaceGLES(int, void*, unsigned, unsigned, int, int, bool, int, bool) override
    {
        Note("DepthSurface");
        return nullptr;
    }
    void VexelDestroyExternalColorSurfaceGLES(int, void*) override { Note("DestroyColor"); }
    void VexelDestroyExternalDepthSurfaceGLES(int, void*) override { Note("DestroyDepth"); }
    void VexelRegisterFBO(int, void*, void*, unsigned) override { Note("RegisterFBO"); }
    void VexelSetDefaultFBO(int, void*, void*) override { Note("DefaultFBO"); }
    void VexelReportBackbufferChange(void*, void*, int, int) override { Note("Backbuffer"); }
    void VexelBlitToSystemFB(unsigned, int, int, int, int) override { Note("Blit"); }
    void VexelDisableRenderBuffers(void*, void*) override { Note("DisableBuffers"); }
    void VexelRequestRenderingResolution(unsigned, unsigned) override { Note("RequestResolution"); }
    // Only the call is noted. The two out parameters here and in VexelGetSystemResolution stay
    // unwritten, so a caller reads back whatever it stored there beforehand.
    void VexelGetRenderingResolution(unsigned*, unsigned*) override { Note("RenderingResolution"); }
    void VexelGetSystemResolution(unsigned*, unsigned*) override { Note("SystemResolution"); }
    void VexelReportResizeView(unsigned, unsigned, int) override { Note("Resize"); }
    bool VexelIsOrientationEnabled(int) override { Note("OrientationEnabled"); return false; }
    int VexelRequestedScreenOrientation() override { Note("RequestedOrientation"); return 0; }
    bool VexelUse32bitDisplayBuffer() override { Note("32bit"); return false; }
    bool VexelUse24bitDepthBuffer() override { Note("24bit"); return false; }
    int VexelGetTargetResolution() override { Note("TargetResolution"); return 0; }
    int VexelGetDesiredMSAASampleCount(int) override { Note("MSAA"); return 0; }
    void VexelSendLocalNotification(const PlatformLocalNotification*) override { Note("LocalNotification"); }
    void VexelSendRemoteNotification(const PlatformValue*) override { Note("RemoteNotification"); }
    void VexelSendDeviceToken(const std::vector<unsigned char>*) override { Note("DeviceToken"); }
    void VexelSendRemoteNotificationError(const std::string*) override { Note("RegistrationError"); }
    void VexelADBannerViewWasClicked() override { Note("BannerClicked"); }
    void VexelADBannerViewWasLoaded() override { Note("BannerLoaded"); }
    void VexelADInterstitialADWasLoaded() override { Note("InterstitialLoaded"); }
    void VexelUpdateDisplayList() override { Note("DisplayList"); }
    // The policy goes into the label, so an expected trace pins its value as well as the call:
    // policy 1 reads "SetTouch(1)".
    void VexelSetViewTouchProcessing(const HostView* view, int policy) override
    {
        touchView = view;
        Note("SetTouch(" + std::to_string(policy) + ")");
    }
    // The label tells whether the view being dropped is the one last set. touchView is not cleared
    // here, so dropping the same view twice reads "same view" both times, and so does dropping
    // null before any view was set.
    void VexelDropViewTouchProcessing(const HostView* view) override
    {
        Note(view == touchView ? "DropTouch(same view)" : "DropTouch(other view)");
    }
    void VexelSendTouchesBegin(const std::vector<PlatformTouch>&, const std::vector<PlatformTouch>&) override
    {
        Note("TouchesBegin");
    }
    void VexelSendTouchesEnded(const std::vector<PlatformTouch>&, const std::vector<PlatformTouch>&) override
    {
        Note("TouchesEnded");
    }
    void VexelSendTouchesCancelled(const std::vector<PlatformTouch>&, const std::vector<PlatformTouch>&) override
    {
        Note("TouchesCancelled");
    }
    void VexelSendTouchesMoved(const std::vector<PlatformTouch>&, const std::vector<PlatformTouch>&) override
    {
        Note("TouchesMoved");
    }

    void VexelDidCaptureVideoFrame(intptr_t, void*) override { Note("CaptureFrame"); }

private:
    void Note(const std::string& call) { calls.push_back(call); }
};

// The installed player layer, the pending turn work and the default notification centre outlive a
// single test, so the fixture puts the first back and empties the other two around each one.
class PlayerLayerSeamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must be read before the test body swaps the layer, since this is the pointer TearDown
        // restores. It is borrowed, not owned.
        m_Installed = GetIPlayerLayer();
        ClearPendingTurnWork();
    }
    void TearDown() override
    {
        SetIPlayerLayer(m_Installed);
        ClearPendingTurnWork();
        NotificationCenter::Default().Clear();
    }
    IPlayerLayer* m_Installed = nullptr;
};
}

// Nothing in this test or its fixture installs a player layer, so a pointer that is not null shows
// that it happened earlier in the program's start.
TEST_F(PlayerLayerSeamTest, ThePlayerLayerIsInstalledBeforeTheTestsRunAndAnswersAsItsEntryPoints)
{
    // Fatal on purpose: the lines below call through PlayerLayer(), and without a layer that ends
    // the whole process instead of failing one test.
    ASSERT_NE(nullptr, m_Installed);
    EXPECT_EQ(m_Installed, &PlayerLayer());
    // A resize reported through the interface is the one the entry points
    // then give back.
    ResetViewInfo();
    // First direction: 300 by 200 goes in through the interface and comes out of the free entry
    // point, which works only if both use the same state.
    PlayerLayer().VexelReportResizeView(300, 200, 3);
    unsigned width = 0, height = 0;
    VexelGetSystemResolution(&width, &height);
    EXPECT_EQ(300u, width);
    EXPECT_EQ(200u, height);
    // Second direction, with other numbers: 120 by 80 goes in through the entry point and comes
    // out of the interface. The size left over from the first half would fail here.
    VexelReportResizeView(120, 80, 3);
    PlayerLayer().VexelGetSystemResolution(&width, &height);
    EXPECT_EQ(120u, width);
    EXPECT_EQ(80u, height);
    ResetViewInfo();
}

TEST_F(PlayerLayerSeamTest, TheShellsCallsGoToTheInstalledPlayerLayer)
{
    // Declared outside the inner scope so that it outlives the banner, whose last calls still go
    // to it.
    RecordingPlayerLayer recording;
    SetIPlayerLayer(&recording);
    HostView parent{0, 0, 480, 320};
    {
        // The inner scope ends the banner before the trace is compared, so calls made while it is
        // destroyed are part of the trace, and they go to the recorder because it is still
        // installed.
        VexelADBanner banner(parent, 0);
        // An action inside the application pauses the engine until it ends;
        // one that leaves the application does not.
        banner.bannerViewActionShouldBegin(false);
        // This call must leave no entry. In the expected trace "Pause(true)" is followed directly
        // by "Pause(false)", so a second pause from here would break the comparison.
        banner.bannerViewActionShouldBegin(true);
        // Gives two entries, and their order matters: the engine resumes first and hears of the
        // click afterwards.
        banner.bannerViewActionDidFinish();
        banner.bannerViewDidLoadAd();
        // A banner's load is answered in a later turn. Dropping what is queued while the banner
        // still exists keeps such an answer from running after it is gone.
        ClearPendingTurnWork();
    }
    // "DropTouch(same view)" at the end pairs with "SetTouch(1)" at the start: the view that was
    // registered for touches is the one that is withdrawn.
    const std::vector<std::string> expected = {"SetTouch(1)",  "Pause(true)",  "Pause(false)",
                                               "BannerClicked", "BannerLoaded", "DropTouch(same view)"};
    EXPECT_EQ(expected, recording.calls);
    // Putting the player layer back makes it the one the shell calls again.
    InstallPlayerLayer();
    // InstallPlayerLayer takes no argument, so the address is compared to show that it brings back
    // the very object found at the start and not a second one.
    EXPECT_EQ(m_Installed, &PlayerLayer());
}

// A plain TEST without the fixture, as there is nothing to restore. GoogleTest runs suites whose
// names end in DeathTest ahead of the others.
TEST(PlayerLayerSeamDeathTest, WithoutAPlayerLayerTheShellStopsAndSaysWhy)
{
    // The block runs in a child process, so the null layer never takes effect in this one. The
    // test passes only if the child dies and its error output matches the text, which is read as a
    // regular expression.
    EXPECT_DEATH(
        {
            SetIPlayerLayer(nullptr);
            PlayerLayer().VexelPause(true);
        },
        "The application shell has no player layer to call");
}
