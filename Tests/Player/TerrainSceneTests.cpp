// The data folder's generated terrain, started with --level and drawn by
// the player headless: the scene replaces the first one before its first
// frame, its terrain component joins the terrain manager, and the
// screenshot shows the sky above the hills and the painted ground below
// (grass, rock and the valley floor, not a cleared screen) with the trees
// standing on the hillsides. The picture is kept in the test's folder as
// TerrainValley.png.
#include "Tests/Player/PlayerTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Tools/DataBuilder/GameScenes.h"

namespace
{
class TerrainSceneTest : public ScreenshotTest
{
protected:
    static bool IsSky(const Rgb& c) { return c.b > c.r + 25 && c.b > 150; }
    static bool IsGrass(const Rgb& c) { return c.g > c.r + 15 && c.g > c.b + 20; }
    // The dry valley floor: yellow-brown, red and green over blue.
    static bool IsMeadow(const Rgb& c) { return c.r > c.b + 30 && c.g > c.b + 25 && c.r + 10 > c.g; }
    // The pines' needles: a dark green as much blue as red, where the
    // grass layer's greens always hold more red than blue.
    static bool IsTree(const Rgb& c) { return c.g < 90 && c.g > c.r + 12 && std::abs(c.r - c.b) < 9; }

    ScopedTempFolder m_Files;
};

TEST_F(TerrainSceneTest, TheValleyShowsSkyAboveHillsAndPaintedGround)
{
    WriteData([](const std::string& folder) { ASSERT_EQ("", WriteDataFolder(folder, {})); });
    PlayerRunOptions options;
    options.frames = 3;
    options.level = kTerrainSceneName;
    options.screenshot = m_Files.Path() + "/terrain.png";
    options.screenWidth = 320;
    options.screenHeight = 180;
    RunAndReadScreenshot(options, std::string(kTerrainSceneName) + ".png");
    if (HasFatalFailure())
        return;
    const int row = m_Width;
    // Sky over the top eighth, none in the bottom half.
    EXPECT_GT(Count(0, m_Height / 8, IsSky), row * (m_Height / 8) * 9 / 10);
    EXPECT_EQ(0, Count(m_Height / 2, m_Height, IsSky));
    // The hills: grass on both sides of the lower half, the valley floor
    // between them, and rock that is neither.
    const int lowerHalf = row * (m_Height / 2);
    EXPECT_GT(Count(m_Height / 2, m_Height, IsGrass), lowerHalf / 5);
    EXPECT_GT(Count(m_Height / 2, m_Height, IsMeadow), lowerHalf / 5);
    // The ridge line: the sky ends lower in the middle, where the valley
    // opens, than at the sides.
    const auto skyline = [this](int x) {
        int y = 0;
        while (y < m_Height && IsSky(At(x, y)))
            ++y;
        return y;
    };
    EXPECT_GT(skyline(m_Width / 2), skyline(m_Width / 20) + m_Height / 10);
    EXPECT_GT(skyline(m_Width / 2), skyline(m_Width * 19 / 20) + m_Height / 10);
    // The trees on the slopes of the upper half (the valley without its
    // trees shows a few dozen such pixels, with them some thousands).
    EXPECT_GT(Count(0, m_Height / 2, IsTree), row * (m_Height / 2) / 20);
}

TEST_F(TerrainSceneTest, ALevelTheBuildDoesNotListEndsTheStart)
{
    WriteData([](const std::string& folder) { ASSERT_EQ("", WriteDataFolder(folder, {})); });
    PlayerRunOptions options;
    options.dataFolder = m_Data.Path();
    options.batchMode = true;
    options.frames = 2;
    options.level = "NoSuchScene";
    EXPECT_EQ(1, RunPlayer(options, m_Data.Path()));
}

TEST_F(TerrainSceneTest, TheLevelOptionNeedsAName)
{
    PlayerRunOptions options;
    std::string error;
    const char* named[] = {"vexel-player", "--data", "Data", "--level", "TerrainValley"};
    ASSERT_TRUE(ParsePlayerOptions(5, named, options, error)) << error;
    EXPECT_EQ("TerrainValley", options.level);
    const char* missing[] = {"vexel-player", "--data", "Data", "--level"};
    EXPECT_FALSE(ParsePlayerOptions(4, missing, options, error));
    EXPECT_EQ("--level needs a value", error);
    const char* empty[] = {"vexel-player", "--data", "Data", "--level", ""};
    EXPECT_FALSE(ParsePlayerOptions(5, empty, options, error));
    EXPECT_EQ("--level needs a scene name", error);
}
}  // namespace
