// The data folder's first level rendered by the player headless: the
// screenshot it writes shows the test scene through the main camera (sky,
// fogged ground, the lit meshes and their shadows), also when the engine
// is started again in the same process after its shut-down, and the same
// pixels drawn through the threaded device.
#include "Tests/Player/PlayerTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
struct PixelRgb
{
    int r, g, b;
};

class TestSceneScreenshotTest : public PlayerTest
{
protected:
    // y counts from the top (the file's rows are bottom first).
    PixelRgb At(int x, int y) const
    {
        const uint8_t* p = &m_Pixels[(size_t(m_Height - 1 - y) * size_t(m_Width) + size_t(x)) * 4];
        return PixelRgb{p[0], p[1], p[2]};
    }
    // Pixels anywhere in the picture for which the test holds.
    template <class Test>
    int Count(Test test) const
    {
        int count = 0;
        for (int y = 0; y < m_Height; ++y)
            for (int x = 0; x < m_Width; ++x)
                count += test(At(x, y)) ? 1 : 0;
        return count;
    }

    void RunAndCheckScreenshot(bool threadedDevice = false)
    {
        PlayerRunOptions options;
        options.threadedDevice = threadedDevice;
        options.dataFolder = m_Data.Path();
        options.batchMode = true;
        options.frames = 3;
        options.screenshot = m_Files.Path() + "/scene.png";
        options.screenWidth = 240;
        options.screenHeight = 160;
        std::remove(options.screenshot.c_str());
        PlayerRunResult result;
        ASSERT_EQ(0, RunPlayer(options, m_Data.Path(), &result));
        ASSERT_TRUE(result.screenshotWritten);
        ASSERT_TRUE(ReadPNGFileAsRGBA(options.screenshot, m_Pixels, m_Width, m_Height));
        ASSERT_EQ(240, m_Width);
        ASSERT_EQ(160, m_Height);

        // The sky above: blue over red, darker towards the zenith.
        const PixelRgb top = At(120, 2), nearHorizon = At(120, 40);
        EXPECT_GT(top.b, top.r + 60) << top.r << " " << top.g << " " << top.b;
        EXPECT_GT(nearHorizon.r, top.r + 20) << nearHorizon.r << " " << top.r;
        // The lit ground in front: green; far away the fog lightens it towards
        // the sky's horizon colour.
        const PixelRgb ground = At(120, 155), farGround = At(120, 62);
        EXPECT_GT(ground.g, ground.r + 30) << ground.r << " " << ground.g << " " << ground.b;
        EXPECT_GT(ground.g, ground.b + 30);
        EXPECT_GT(farGround.b, ground.b + 40) << farGround.b << " " << ground.b;
        // The red cube, the blue cylinder and the white sphere are each on it.
        EXPECT_GT(Count([](const PixelRgb& c) { return c.r > 150 && c.g < 90 && c.b < 90; }), 60);
        EXPECT_GT(Count([](const PixelRgb& c) { return c.b > 150 && c.r < 90 && c.g < 120; }), 60);
        EXPECT_GT(Count([](const PixelRgb& c) { return c.r > 200 && c.g > 200 && c.b > 190; }), 60);
        // The sphere is lit from one side: its pixels are not all alike.
        EXPECT_GT(Count([](const PixelRgb& c) { return c.r > 150 && c.g > 150 && c.b > 140 && c.r < 215; }), 5);
        // The sun's shadows lie on the ground beside the shapes: ground
        // pixels well darker than the ground of their row.
        EXPECT_GT(ShadowedGroundPixels(), 25);
    }

    static bool IsGround(const PixelRgb& c) { return c.g > c.r + 15 && c.g > c.b + 15; }
    // Ground pixels whose green is below 0.8 of the row's middle ground
    // green (the fog changes the ground from row to row, not along one).
    int ShadowedGroundPixels() const
    {
        int count = 0;
        for (int y = 0; y < m_Height; ++y)
        {
            std::vector<int> greens;
            for (int x = 0; x < m_Width; ++x)
                if (IsGround(At(x, y)))
                    greens.push_back(At(x, y).g);
            if (greens.size() < size_t(m_Width / 2))
                continue;
            std::nth_element(greens.begin(), greens.begin() + greens.size() / 2, greens.end());
            const int middle = greens[greens.size() / 2];
            for (int x = 0; x < m_Width; ++x)
                count += IsGround(At(x, y)) && At(x, y).g * 5 < middle * 4 ? 1 : 0;
        }
        return count;
    }

    ScopedTempFolder m_Files;
    std::vector<uint8_t> m_Pixels;
    int m_Width = 0, m_Height = 0;
};

TEST_F(TestSceneScreenshotTest, ThePlayerDrawsTheFirstLevelsSceneIntoItsScreenshotAgainAfterARestart)
{
    WriteFullDataFolder();
    ASSERT_EQ(nullptr, GetPlayerLoopServices().RenderCameras) << "a test left its camera pass installed";
    // A flare left over from before the first start: the engine's shut-down
    // forgets the flare manager, so a later one hands out the first slot.
    FlareManager::Get().AddFlare();
    FlareManager::Get().AddFlare();
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run == 0 ? "first start" : "restart");
        ASSERT_NO_FATAL_FAILURE(RunAndCheckScreenshot());
    }
    const int handle = FlareManager::Get().AddFlare();
    EXPECT_EQ(0, handle);
    FlareManager::CleanupClass();
}

// Through the threaded device (the client on the engine's thread, the
// worker on the render thread) the screenshot has the direct run's pixels.
TEST_F(TestSceneScreenshotTest, ThroughTheThreadedDeviceTheScreenshotHasTheDirectPixels)
{
    WriteFullDataFolder();
    ASSERT_NO_FATAL_FAILURE(RunAndCheckScreenshot());
    const std::vector<uint8_t> direct = m_Pixels;
    {
        SCOPED_TRACE("through the worker");
        ASSERT_NO_FATAL_FAILURE(RunAndCheckScreenshot(true));
    }
    ASSERT_EQ(direct.size(), m_Pixels.size());
    int differing = 0;
    for (size_t i = 0; i < direct.size(); i += 4)
        differing += std::equal(&direct[i], &direct[i] + 4, &m_Pixels[i]) ? 0 : 1;
    EXPECT_EQ(differing, 0);
    FlareManager::CleanupClass();
}
}  // namespace
