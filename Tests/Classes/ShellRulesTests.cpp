// The shell's fixed rules: frame-rate target and display-link interval,
// sample counts, the rendering interfaces a setting allows, the target
// resolution, the launch image's name, orientation conversions and the
// orientations a root view controller allows.
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/Vexel/DeviceSettings.h"
#include "Classes/VexelAppController.h"
#include "Platform/Host/ScreenManagerIPhone.h"
#include "PlatformDependent/rEvudoVaveri/LibEntryPoint.h"

TEST(ShellRulesTest, TheFrameRateTargetIsClampedAndGivesTheDisplayLinksInterval)
{
    struct Case
    {
        int target, fps, interval;
    };
    // The interval is 60 divided by the rate, rounded down: 25 gives 2.4 and so 2, 31 gives 1.9
    // and so 1, 20 gives exactly 3. Targets of 0 or less become 30, and 120 is cut to 60.
    const Case cases[] = {{-1, 30, 2}, {0, 30, 2}, {45, 45, 1}, {60, 60, 1}, {120, 60, 1},
                          {25, 25, 2}, {20, 20, 3}, {1, 1, 60}, {31, 31, 1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.fps, TargetFPSFor(c.target)) << c.target;
        EXPECT_EQ(c.interval, FrameIntervalFor(TargetFPSFor(c.target))) << c.target;
    }
    // A changed rate: 0 or less counts as 60, and the interval stays at least 1.
    EXPECT_EQ(1, FrameIntervalFor(0));
    EXPECT_EQ(1, FrameIntervalFor(-7));
    // 60 / 1000 rounds down to 0, which is raised to 1.
    EXPECT_EQ(1, FrameIntervalFor(1000));
}

TEST(ShellRulesTest, SampleCountsAndRenderingInterfacesFollowTheSettings)
{
    // Counts are held between 0 and 4: 8 becomes 4, -1 becomes 0, and 2 passes unchanged. The two
    // extreme integers make sure that the clamp does not overflow on the way.
    const int samples[][2] = {{8, 4}, {-1, 0}, {0, 0}, {2, 2}, {4, 4}, {INT32_MIN, 0}, {INT32_MAX, 4}};
    for (const auto& s : samples)
        EXPECT_EQ(s[1], ClampMSAASamples(s[0])) << s[0];
    struct Case
    {
        int setting;
        bool metal, gles3, gles2;
    };
    // -1 allows all three interfaces. 2, 3 and 4 each allow one more than the one before, starting
    // from OpenGL ES 2 alone. 0 is not a synonym for -1: it allows none.
    const Case cases[] = {{-1, true, true, true}, {2, false, false, true}, {3, false, true, true},
                          {4, true, true, true}, {0, false, false, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.metal, RenderingAPIAllowed(c.setting, apiMetal)) << c.setting;
        EXPECT_EQ(c.gles3, RenderingAPIAllowed(c.setting, apiOpenGLES3)) << c.setting;
        EXPECT_EQ(c.gles2, RenderingAPIAllowed(c.setting, apiOpenGLES2)) << c.setting;
    }
}

TEST(ShellRulesTest, TheTargetResolutionScalesOrFixesTheScreenSize)
{
    struct Case
    {
        int setting, generation;
        float width, height;
        int expectedWidth, expectedHeight;
    };
    // Settings 3 and 4 scale both sides by a factor that depends on the generation. For setting 3
    // it is 0.6 for generation 8 (640 x 960 gives 384 x 576), 0.5 for 7 and 0.75 for 13; for
    // setting 4 it is 0.8, 0.75 and 1. Settings 5 to 7 give a fixed size whatever the screen, and
    // 0 or an unknown 99 return the screen's own size.
    const Case cases[] = {
        {3, 8, 640, 960, 384, 576},   {3, 7, 768, 1024, 384, 512},   {3, 13, 640, 1136, 480, 852},
        {4, 7, 768, 1024, 576, 768},  {4, 8, 640, 960, 512, 768},    {4, 13, 640, 1136, 640, 1136},
        {5, 13, 640, 1136, 320, 480}, {6, 13, 640, 1136, 640, 960},  {7, 13, 640, 1136, 768, 1024},
        {0, 13, 1136, 640, 1136, 640}, {99, 13, 1136, 640, 1136, 640},
    };
    for (const Case& c : cases)
    {
        // No expected size is 0, so an output the function fails to write shows up as a mismatch.
        int width = 0, height = 0;
        TargetResolutionFor(c.setting, c.generation, c.width, c.height, &width, &height);
        EXPECT_EQ(c.expectedWidth, width) << c.setting << " " << c.generation;
        EXPECT_EQ(c.expectedHeight, height) << c.setting << " " << c.generation;
    }
}

TEST(ShellRulesTest, TheLaunchImageNameFollowsDeviceVersionShapeScaleAndOrientation)
{
    // Each case starts from a default LaunchImageQuery and sets only what differs, so the expected
    // names also depend on the defaults. Changing ios8 alone gives a 568h name at @2x, which shows
    // the height and scale a fresh query stands for.
    const auto name = [](auto&& change) {
        LaunchImageQuery query;
        change(query);
        return LaunchImageName(query);
    };
    // An iPhone 6 Plus in portrait on the 8 system.
    EXPECT_EQ("LaunchImage-800-Portrait-736h@3x", name([](LaunchImageQuery& q) {
                  // The name is put together from pieces: 800 for the system, the orientation,
                  // 736h from the height of the bounds and @3x from the scale.
                  q.scale = 3;
                  q.boundsWidth = 414;
                  q.boundsHeight = 736;
              }));
    // An iPhone 5 on the 7 system.
    EXPECT_EQ("LaunchImage-700-568h@2x", name([](LaunchImageQuery& q) { q.ios8 = false; }));
    // A 480-point phone on the 6 system at scale 1.
    EXPECT_EQ("LaunchImage", name([](LaunchImageQuery& q) {
                  // Both flags have to go: with them off the version piece disappears. A height of
                  // 480 and a scale of 1 add no piece either, which leaves the bare name.
                  q.ios7 = q.ios8 = false;
                  q.scale = 1;
                  q.boundsHeight = 480;
              }));
    // A tablet on the 6 system, scale 2, starting in landscape, all orientations declared.
    EXPECT_EQ("LaunchImage-Landscape@2x~ipad", name([](LaunchImageQuery& q) {
                  q.phone = false;
                  q.ios7 = q.ios8 = false;
                  // Orientation 3 gives the Landscape piece. The scale is left at its default,
                  // which supplies the @2x, and the tablet name carries no height piece although
                  // the bounds are set.
                  q.orientation = 3;
                  q.boundsWidth = 1024;
                  q.boundsHeight = 768;
                  q.canRotateToPortraitUpsideDown = q.canRotateToLandscapeLeft = q.canRotateToLandscapeRight = true;
              }));
    // A 667-point phone reporting scale 3 takes the two-times images.
    EXPECT_EQ("LaunchImage-800-667h@2x", name([](LaunchImageQuery& q) {
                  q.scale = 3;
                  q.boundsWidth = 375;
                  q.boundsHeight = 667;
              }));
    // A 6 Plus with only landscape declared: a portrait request gives landscape.
    EXPECT_EQ("LaunchImage-800-Landscape-736h@3x", name([](LaunchImageQuery& q) {
                  q.scale = 3;
                  q.boundsWidth = 414;
                  q.boundsHeight = 736;
                  // The bounds stay upright at 414 by 736, so the Landscape in the name comes from
                  // the declared orientations and not from the shape of the screen.
                  q.canRotateToPortrait = false;
                  q.canRotateToLandscapeLeft = q.canRotateToLandscapeRight = true;
              }));
    // The second argument caps the first: 3 with a limit of 2 gives @2x. A scale between the steps
    // goes up, so 2.5 with a limit of 3 gives @3x.
    EXPECT_STREQ("", GetScaleSuffix(1.0f, 3.0f));
    EXPECT_STREQ("@2x", GetScaleSuffix(3.0f, 2.0f));
    EXPECT_STREQ("@3x", GetScaleSuffix(2.5f, 3.0f));
}

TEST(ShellRulesTest, OrientationsConvertBothWaysAndTransformsRotate)
{
    // Columns are the engine's value, the converted value and the mask. The mask is 1 shifted by
    // the value less one, so 3 gives 4 and 4 gives 8. Anything outside 1 to 4 falls back to 1 with
    // mask 1.
    const int engine[][3] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 4}, {4, 4, 8}, {0, 1, 1}, {5, 1, 1}, {-3, 1, 1}};
    for (const auto& e : engine)
    {
        EXPECT_EQ(e[1], ConvertToIosScreenOrientation(e[0])) << e[0];
        // -1 is none of the expected masks, so a mask left unwritten would be noticed.
        int mask = -1;
        EXPECT_EQ(e[1], ConvertToVexelScreenOrientation(e[0], &mask)) << e[0];
        EXPECT_EQ(e[2], mask) << e[0];
    }
    // The mask pointer may be left out by callers that need only the orientation.
    EXPECT_EQ(3, ConvertToVexelScreenOrientation(3));
    // Portrait content forced to landscape right turns by -pi/2: width and
    // height swap.
    const ViewTransform turn = TransformBetweenOrientations(1, 4);
    EXPECT_NEAR(0.0f, turn.a, 1e-6f);
    EXPECT_NEAR(-1.0f, turn.b, 1e-6f);
    const float w = 320, h = 480;
    // With a = 0 the width drops out and 480 * c is left, so the new width is the old height. A
    // rotation can make an extent negative, hence the absolute value, and the tolerance is wider
    // because rounding errors grow with the size.
    EXPECT_NEAR(h, std::fabs(w * turn.a + h * turn.c), 1e-3f);
    EXPECT_NEAR(w, std::fabs(w * turn.b + h * turn.d), 1e-3f);
    // 9 is no orientation and gives the identity. It is compared exactly, since no rotation
    // rounding is expected in it.
    const ViewTransform identity = TransformForOrientation(9);
    EXPECT_EQ(1.0f, identity.a);
    EXPECT_EQ(0.0f, identity.b);
    // A rotation followed by its own inverse must cancel out, here only to within rounding.
    const ViewTransform back = TransformForOrientation(3).Concat(TransformForOrientation(3).Inverted());
    EXPECT_NEAR(1.0f, back.a, 1e-6f);
    EXPECT_NEAR(0.0f, back.b, 1e-6f);
}

TEST(ShellRulesTest, RootControllersAllowTheRequestedOrEnabledOrientations)
{
    ResetViewInfo();
    // The manager has to exist before GetScreenManager is used, and the view state is reset at
    // both ends so that this test neither inherits nor leaves any.
    InitScreenManager();
    ScreenManager& screen = GetScreenManager();
    screen.SetIsOrientationEnabled(kAutorotateToLandscapeLeft, true);
    screen.SetIsOrientationEnabled(kAutorotateToLandscapeRight, true);
    struct Case
    {
        int requested, mask;
    };
    // These masks are 1 shifted by the orientation itself, unlike the engine masks above: 1 gives
    // 2 and 4 gives 16. Request 5 gives the enabled set, 8 + 16 = 24 for the two landscapes.
    // Requests 1 and 2 give 2 and 4 although neither was enabled, so a fixed request does not
    // consult that set. 0 is treated as 1.
    const Case cases[] = {{5, 24}, {1, 2}, {2, 4}, {3, 8}, {4, 16}, {0, 2}};
    for (const Case& c : cases)
    {
        // The request is stored in the screen manager, which is where the function below finds it,
        // as it takes no arguments.
        screen.RequestOrientation(c.requested);
        EXPECT_EQ(c.mask, SupportedInterfaceOrientations_DefaultImpl()) << c.requested;
    }
    EXPECT_TRUE(ShouldAutorotate_DefaultImpl());
    EXPECT_TRUE(PrefersStatusBarHidden_DefaultImpl());
    EXPECT_EQ(0, PreferredStatusBarStyle_DefaultImpl());
    // A controller made for one orientation answers 8 from its own value, although the last
    // request in the loop was 0.
    EXPECT_EQ(1 << 3, VexelViewController(3).supportedInterfaceOrientations());
    // The screen reference must not be used after this.
    ReleaseScreenManager();
    ResetViewInfo();
}
