// The racecourse and the stable drawn by the player headless: a behaviour
// of the first scene loads the scene, and the screenshot shows it through
// its main camera (a sky above, turf below, and the scenery and the horse
// in their own colours, not a cleared screen). Each picture is kept in the
// test's folder as <scene>.png.
#include "Tests/Player/PlayerTestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"

namespace SceneVisitScripts
{
// The scene the visitor loads on its first frame.
std::string gScene;

class SceneVisitor : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(SceneVisitor, VexelEngine::MonoBehaviour)
    void Update()
    {
        if (m_Frames++ == 0)
            VexelEngine::Application::LoadLevel(vx::String(gScene.c_str()));
    }
    int m_Frames = 0;
};
VX_REGISTER_CLASS(SceneVisitor, "Tests", "PlayerTests.dll") { VX_METHOD(Update); }
}  // namespace SceneVisitScripts

namespace
{
class GameSceneScreenshotTest : public ScreenshotTest
{
protected:
    void Shoot(const char* scene)
    {
        SceneVisitScripts::gScene = scene;
        WriteData([](const std::string& folder) {
            ASSERT_EQ("", WriteDataFolder(folder, {{"SceneVisitor", "SceneVisitor", "Tests", "PlayerTests.dll"}}));
        });
        PlayerRunOptions options;
        options.dataFolder = m_Data.Path();
        options.batchMode = true;
        options.frames = 4;
        options.screenshot = m_Files.Path() + "/scene.png";
        options.screenWidth = 480;
        options.screenHeight = 320;
        PlayerRunResult result;
        ASSERT_EQ(0, RunPlayer(options, m_Data.Path(), &result));
        ASSERT_TRUE(result.screenshotWritten);
        ASSERT_TRUE(ReadScreenshot(options.screenshot));
        ASSERT_EQ(480, m_Width);
        ASSERT_EQ(320, m_Height);
        std::filesystem::copy_file(options.screenshot, std::string(scene) + ".png",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    static bool IsSky(const Rgb& c) { return c.b > c.r + 25 && c.b > 120; }
    static bool IsTurf(const Rgb& c) { return c.g > c.r + 15 && c.g > c.b + 10; }
    static bool IsDirt(const Rgb& c) { return c.r > c.g + 15 && c.g > c.b && c.r > 80; }

    ScopedTempFolder m_Files;
};

TEST_F(GameSceneScreenshotTest, TheRacecourseShowsSkyTurfAndDirt)
{
    // The opening view of a race: from the turf by the winning post, back
    // down the home straight, the dirt course beyond the inside rail.
    ASSERT_NO_FATAL_FAILURE(Shoot("PlayGround_HK_SaiTin"));
    const int half = m_Width * m_Height / 2;
    // Sky over the top, the tracks' pictures (not white) below.
    EXPECT_GT(Count(0, m_Height / 8, IsSky), half / 8);
    EXPECT_GT(Count(m_Height / 2, m_Height, [](const Rgb& c) { return IsTurf(c) || IsDirt(c); }), half * 2 / 3);
    EXPECT_GT(Count(m_Height / 2, m_Height, IsTurf), half / 2);
    EXPECT_GT(Count(m_Height / 4, m_Height / 2, IsDirt), half / 20);
    // Rails, trees, screens: neither sky nor ground.
    EXPECT_GT(Count(0, m_Height, [](const Rgb& c) { return !IsSky(c) && !IsTurf(c) && !IsDirt(c); }), 500);
}

TEST_F(GameSceneScreenshotTest, TheStableShowsItsHorseInFrontOfTheBuilding)
{
    ASSERT_NO_FATAL_FAILURE(Shoot("HorseInfo"));
    // The bay coat: brown, red over green over blue, filling the middle.
    const auto coat = [](const Rgb& c) { return c.r > c.g + 20 && c.g > c.b && c.r > 60 && c.r < 230; };
    EXPECT_GT(Count(m_Height / 4, m_Height * 3 / 4, coat), m_Width * m_Height / 20);
}
}  // namespace
