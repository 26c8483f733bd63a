// A script's screenshot at a size factor of 2 in the running player: the
// frame rendered four times with the cameras shifted by half a pixel, so
// the picture has twice the detail of the screen's (not each pixel four
// times), shows the same scene, and leaves the cameras as they were.
#include "Tests/Player/PlayerTestSupport.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"

namespace SupersampledScreenshotScripts
{
// Frame 3: a screenshot at the screen's size; frame 4: at twice the size;
// frame 5: at the screen's size again.
class CaptureProbe : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(CaptureProbe, VexelEngine::MonoBehaviour)
    void Update()
    {
        ++m_Frame;
        if (m_Frame == 3)
            VexelEngine::Application::CaptureScreenshot(vx::String("one.png"), 1);
        if (m_Frame == 4)
            VexelEngine::Application::CaptureScreenshot(vx::String("two.png"), 2);
        if (m_Frame == 5)
            VexelEngine::Application::CaptureScreenshot(vx::String("after.png"), 1);
    }
    int m_Frame = 0;
};
VX_REGISTER_CLASS(CaptureProbe, "Tests", "PlayerTests.dll")
{
    VX_METHOD(Update);
}
}  // namespace SupersampledScreenshotScripts

namespace
{
struct Picture
{
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

int Difference(const uint8_t* a, const uint8_t* b)
{
    return std::abs(int(a[0]) - int(b[0])) + std::abs(int(a[1]) - int(b[1])) + std::abs(int(a[2]) - int(b[2]));
}

class SupersampledScreenshotTest : public PlayerTest
{
protected:
    Picture Read(const std::string& name)
    {
        Picture picture;
        EXPECT_TRUE(ReadPNGFileAsRGBA(m_Files.Path() + "/" + name, picture.rgba, picture.width, picture.height))
            << name;
        return picture;
    }
    ScopedTempFolder m_Files;
};

TEST_F(SupersampledScreenshotTest, AScreenshotAtTwiceTheSizeRendersTheSceneAtTwiceTheDetail)
{
    WriteData([](const std::string& folder) {
        ASSERT_EQ("", WriteDataFolder(folder, {{"CaptureProbe", "CaptureProbe", "Tests", "PlayerTests.dll"}}));
    });
    ScopedEnvironment persistent("VEXEL_PERSISTENT_DATA_PATH", m_Files.Path().c_str());
    ASSERT_EQ(0, RunHeadless(7, 160, 100));
    FinishAllCaptureScreenshot();
    const Picture one = Read("one.png"), two = Read("two.png"), after = Read("after.png");
    ASSERT_EQ(160, one.width);
    ASSERT_EQ(100, one.height);
    ASSERT_EQ(320, two.width);
    ASSERT_EQ(200, two.height);
    ASSERT_EQ(160, after.width);
    std::filesystem::copy_file(m_Files.Path() + "/two.png", "screenshot-supersampled.png",
                               std::filesystem::copy_options::overwrite_existing);

    // Along the shapes' edges and the sky's gradient the four pixels of a
    // block come from four different renders.
    int mixedBlocks = 0, farFromScreen = 0, totalDifference = 0;
    for (int y = 0; y < one.height; ++y)
        for (int x = 0; x < one.width; ++x)
        {
            const uint8_t* corner = two.At(2 * x, 2 * y);
            const bool mixed = Difference(corner, two.At(2 * x + 1, 2 * y)) != 0 ||
                               Difference(corner, two.At(2 * x, 2 * y + 1)) != 0 ||
                               Difference(corner, two.At(2 * x + 1, 2 * y + 1)) != 0;
            mixedBlocks += mixed ? 1 : 0;
            // The block's mean is the screen's pixel, near enough.
            uint8_t mean[3];
            for (int c = 0; c < 3; ++c)
                mean[c] = uint8_t((int(two.At(2 * x, 2 * y)[c]) + two.At(2 * x + 1, 2 * y)[c] +
                                   two.At(2 * x, 2 * y + 1)[c] + two.At(2 * x + 1, 2 * y + 1)[c] + 2) /
                                  4);
            const int difference = Difference(mean, one.At(x, y));
            totalDifference += difference;
            farFromScreen += difference > 90 ? 1 : 0;
        }
    const int pixels = one.width * one.height;
    EXPECT_GT(mixedBlocks, pixels / 10) << mixedBlocks << " of " << pixels;
    EXPECT_LT(totalDifference / pixels, 12) << totalDifference / pixels;
    EXPECT_LT(farFromScreen, pixels / 50) << farFromScreen;
    // The cameras draw as before the capture.
    int changed = 0;
    for (int y = 0; y < one.height; ++y)
        for (int x = 0; x < one.width; ++x)
            changed += Difference(one.At(x, y), after.At(x, y)) > 6 ? 1 : 0;
    EXPECT_LT(changed, pixels / 100) << changed;
}
}  // namespace
