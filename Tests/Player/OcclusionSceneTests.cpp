// The data folder's occlusion rooms, started with --level and drawn by the
// player headless: the level's baked occlusion data is read with its scene
// settings and culls the far room. Through the doorway whose portal is open
// the green crate shows; through the one whose portal is shut no door is
// drawn, yet the red crate behind it is culled and the sky shows. The
// picture is kept in the test's folder as OcclusionRooms.png.
#include "Tests/Player/PlayerTestSupport.h"

#include <string>

#include "Tools/DataBuilder/GameScenes.h"

namespace
{
class OcclusionSceneTest : public ScreenshotTest
{
protected:
    static bool IsSky(const Rgb& c) { return c.b > c.r + 25 && c.b > 150; }
    static bool IsGreen(const Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 40; }
    static bool IsRed(const Rgb& c) { return c.r > c.g + 40 && c.r > c.b + 40; }

    ScopedTempFolder m_Files;
};

TEST_F(OcclusionSceneTest, TheShutDoorwayShowsTheSkyAndTheOpenOneTheCrateBehindIt)
{
    WriteData([](const std::string& folder) { ASSERT_EQ("", WriteDataFolder(folder, {})); });
    PlayerRunOptions options;
    options.frames = 3;
    options.level = kOcclusionSceneName;
    options.screenshot = m_Files.Path() + "/rooms.png";
    options.screenWidth = 320;
    options.screenHeight = 180;
    RunAndReadScreenshot(options, std::string(kOcclusionSceneName) + ".png");
    if (HasFatalFailure())
        return;
    // The doorways, 9 ahead of the camera and 2 to each side of its axis,
    // are seen about 35 pixels left and right of the middle; the crates
    // behind them, 12 ahead and 1.1 below the eye, about 26 pixels to the
    // side and 14 below the middle.
    const int shut = CountIn(115, 85, 130, 100, [](const Rgb& c) { return IsSky(c); });
    const int open = CountIn(184, 100, 196, 108, [](const Rgb& c) { return IsGreen(c); });
    EXPECT_GT(shut, 200) << "the sky through the shut doorway";
    EXPECT_EQ(0, Count(0, m_Height, [](const Rgb& c) { return IsRed(c); })) << "the red crate is culled";
    EXPECT_GT(open, 60) << "the green crate through the open doorway";
    EXPECT_EQ(0, CountIn(190, 85, 200, 95, [](const Rgb& c) { return IsSky(c); }))
        << "the far room's wall through the open doorway";
}
}  // namespace
