// The platform's screen manager: orientation from the view's shape,
// resolution requests turned to the orientation, the end-of-frame request,
// the sleep time-out and the enabled orientations.
#include <gtest/gtest.h>

#include "Platform/Host/DeviceInfo.h"
#include "Platform/Host/ScreenManagerIPhone.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class ScreenManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The view info is global. It is reset before and after each test, so sizes and requests
        // do not carry over.
        ResetViewInfo();
        InitScreenManager();
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        ResetViewInfo();
        // Setting a screen time-out switches the idle timer, which outlives the manager, so it is
        // turned back on whatever state a test left it in.
        SetIdleTimerEnabled(true);
    }
    ScreenManager& screen() { return GetScreenManager(); }
};
}

TEST_F(ScreenManagerTest, TheOrientationFollowsTheViewsShape)
{
    struct Case
    {
        // The value reported is the orientation passed in with the resize; current is the one the
        // manager must answer with.
        int width, height, reported, current;
    };
    // A reported orientation that fits the shape is kept. One that does not is replaced by one
    // that fits: portrait in a 1136 x 640 view becomes landscape left, and portrait upside down
    // becomes landscape right. A square view keeps portrait, and a reported 0 stays 0.
    const Case cases[] = {
        {1136, 640, kPortrait, kLandscapeLeft},           {1136, 640, kPortraitUpsideDown, kLandscapeRight},
        {640, 1136, kLandscapeLeft, kPortraitUpsideDown}, {640, 1136, kLandscapeRight, kPortrait},
        {640, 1136, kPortrait, kPortrait},                {1136, 640, kLandscapeRight, kLandscapeRight},
        {640, 640, kPortrait, kPortrait},                 {1136, 640, 0, 0},
    };
    for (const Case& c : cases)
    {
        ViewInfo_OnViewResized(c.width, c.height, c.reported);
        EXPECT_EQ(c.current, screen().GetScreenOrientation()) << c.width << "x" << c.height << " " << c.reported;
        EXPECT_EQ(c.width, screen().GetWidth());
        EXPECT_EQ(c.height, screen().GetHeight());
    }
}

TEST_F(ScreenManagerTest, ResolutionRequestsAreTurnedToTheOrientation)
{
    screen().RequestOrientation(kLandscapeLeft);
    // The size is given upright, but landscape was requested first, so 640 x 1136 is stored as
    // 1136 x 640.
    screen().RequestResolution(640, 1136, true, -1);
    EXPECT_EQ(1136, g_ViewInfo.requestedWidth);
    EXPECT_EQ(640, g_ViewInfo.requestedHeight);
    // A new orientation turns the size already stored, without another resolution request: 1136 x
    // 640 goes back to 640 x 1136.
    screen().RequestOrientation(kPortrait);
    EXPECT_EQ(640, g_ViewInfo.requestedWidth);
    EXPECT_EQ(1136, g_ViewInfo.requestedHeight);
    screen().RequestOrientation(kAutoRotation);  // never swaps
    EXPECT_EQ(640, g_ViewInfo.requestedWidth);

    // Autorotation turns by the current orientation.
    ViewInfo_OnViewResized(1136, 640, kLandscapeRight);
    screen().RequestResolution(480, 960, true, -1);
    EXPECT_EQ(960, g_ViewInfo.requestedWidth);
    EXPECT_EQ(480, g_ViewInfo.requestedHeight);
    // The next resize renders at the request.
    ViewInfo_OnViewResized(1136, 640, kLandscapeRight);
    // The resize reported 1136 x 640, yet the screen takes the pending request of 960 x 480.
    EXPECT_EQ(960, screen().GetWidth());
    EXPECT_EQ(480, screen().GetHeight());

    // Sizes below 1 clear the request: the view size is used again.
    screen().RequestResolution(-1, -1, true, -1);
    ViewInfo_OnViewResized(1136, 640, kLandscapeRight);
    EXPECT_EQ(1136, screen().GetWidth());
    EXPECT_EQ(640, screen().GetHeight());
}

TEST_F(ScreenManagerTest, TheEndOfFrameClearsTheRequestAndTheBackbufferSetsTheScreenSize)
{
    screen().RequestResolution(320, 480, true, 30);
    EXPECT_EQ(320, screen().GetRequestedWidth());
    // Applying the request consumes it: the first call returns true and sets the requested values
    // to -1, so the second finds nothing and returns false.
    EXPECT_TRUE(screen().SetRequestedResolution());
    EXPECT_EQ(-1, screen().GetRequestedWidth());
    EXPECT_EQ(-1, screen().GetRequestedFullScreen());
    EXPECT_FALSE(screen().SetRequestedResolution());

    ViewInfo_OnBackbufferResized(512, 256);
    EXPECT_EQ(512, screen().GetWidth());
    const ScreenManager::Resolution current = screen().GetCurrentResolution();
    EXPECT_EQ(512, current.width);
    EXPECT_EQ(256, current.height);
    // The refresh rate reads 60 although the request above asked for 30.
    EXPECT_EQ(60, current.refreshRate);
    EXPECT_TRUE(screen().GetResolutions().empty());
}

TEST_F(ScreenManagerTest, TheSleepTimeoutOnlyKnowsNeverAndTheSystemDefault)
{
    struct Case
    {
        int set;
        int get;
    };
    // Only -1, never sleep, is kept as given; 0, -2 and 30 all read back as 15. The second -1
    // shows that never can be chosen again after the default was in force.
    const Case cases[] = {{-1, -1}, {0, 15}, {-2, 15}, {30, 15}, {-1, -1}, {15, 15}};
    for (const Case& c : cases)
    {
        screen().SetScreenTimeout(c.set);
        EXPECT_EQ(c.get, screen().GetScreenTimeout()) << c.set;
        EXPECT_EQ(c.set != -1, IsIdleTimerEnabled());
    }
}

TEST_F(ScreenManagerTest, OrientationsAndUnsupportedCallsAndTheBaseDefaults)
{
    int notified = 0;
    // The handler is a lambda without captures, so it reaches the local count through a static
    // pointer. The pointer is assigned in a separate statement because a static's initialiser runs
    // only the first time.
    static int* counter = nullptr;
    counter = &notified;
    SetAutoOrientationChangeHandler([] { ++*counter; });
    screen().SetIsOrientationEnabled(kAutorotateToLandscapeLeft, true);
    screen().SetIsOrientationEnabled(kAutorotateToLandscapeRight, true);
    screen().SetIsOrientationEnabled(kAutorotateToLandscapeLeft, false);
    // Left on, right on, left off leaves only the right bit. Each of the three calls notifies,
    // including the one that disables an orientation.
    EXPECT_EQ(kAutorotateToLandscapeRight, screen().GetEnabledOrientations());
    EXPECT_EQ(3, notified);
    // The handler is removed while the count still exists; a later notification would otherwise
    // write through a pointer to a dead local.
    SetAutoOrientationChangeHandler(nullptr);

    for (int setting = -1; setting <= 4; ++setting)
    {
        // The request is cleared before each setting, so a setting that requests nothing shows as
        // 0 and not as the previous round's orientation.
        screen().RequestOrientation(kScreenOrientationNone);
        screen().RequestConcreteOrientationFromPlayerSettings(setting);
        // The loop starts at -1, hence the index setting + 1: setting 2 reads entry 3, landscape
        // right. The values -1 and 4 lie outside the known settings and leave the request at none.
        const int expected[] = {0, kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft, 0};
        EXPECT_EQ(expected[setting + 1], g_ViewInfo.requestedOrientation) << setting;
    }

    ScopedLogCapture log;
    ViewInfo_OnViewResized(100, 200, kPortrait);
    // The call only logs its message; the orientation stays the portrait that the 100 x 200 resize
    // set.
    screen().SetScreenOrientation(kLandscapeLeft);
    EXPECT_EQ(1, log.Count("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation"));
    EXPECT_EQ(kPortrait, screen().GetScreenOrientation());
    EXPECT_EQ(VexelDeviceDPI(), screen().GetDPI());

    ScreenManager base;
    EXPECT_EQ(-1, base.GetScreenTimeout());
    EXPECT_EQ(0.0f, base.GetDPI());
    EXPECT_FALSE(base.SetResolutionImmediate(1, 1, true, 0));
    // Fractional sizes are rounded to the nearest whole number: 99.6 becomes 100 and 10.2 becomes
    // 10.
    base.SetupScreenManagerEditor(99.6f, 10.2f);
    EXPECT_EQ(100, base.GetWidth());
    EXPECT_EQ(10, base.GetHeight());
    base.SetLockCursor(true);
    base.SetAllowCursorLock(false);
    EXPECT_FALSE(base.GetAllowCursorLock());
    EXPECT_EQ(0, base.GetCurrentResolution().refreshRate);
}
