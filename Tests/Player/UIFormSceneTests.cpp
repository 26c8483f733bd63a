// The data folder's UI form, started with --level and drawn by the player
// headless: the panel, the slider's fill, the selected level toggle and the
// two buttons show their colours where the layout groups put them, and
// scripted touches on a switch and on another level toggle reach them
// through the event system and the graphic raycaster (the switch shows its
// tick, the group moves its choice). The pictures are kept in the test's
// folder as UIForm.png, UIFormClicked.png and UIFormDragged.png. A form run after other player
// runs in the same process draws as the first did.
#include "Tests/Player/PlayerTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"
#include "Tools/DataBuilder/GameScenes.h"

namespace
{
constexpr int kFormWidth = 568, kFormHeight = 320;

class UIFormSceneTest : public ScreenshotTest
{
protected:
    // Runs the form for a few frames, with the touches of the script when
    // there are any, and reads the screenshot back.
    void RunForm(const std::string& touches, const char* keptAs)
    {
        PlayerRunOptions options;
        options.dataFolder = m_Data.Path();
        options.batchMode = true;
        options.frames = 20;
        options.level = kUIFormSceneName;
        options.screenshot = m_Files.Path() + "/form.png";
        options.screenWidth = kFormWidth;
        options.screenHeight = kFormHeight;
        if (!touches.empty())
        {
            options.inputScript = m_Files.Path() + "/touches.txt";
            std::ofstream(options.inputScript) << touches;
        }
        PlayerRunResult result;
        ASSERT_EQ(0, RunPlayer(options, m_Data.Path(), &result));
        ASSERT_TRUE(result.screenshotWritten);
        ASSERT_TRUE(ReadScreenshot(options.screenshot));
        ASSERT_EQ(kFormWidth, m_Width);
        ASSERT_EQ(kFormHeight, m_Height);
        std::filesystem::copy_file(options.screenshot, keptAs, std::filesystem::copy_options::overwrite_existing);
    }

    // The pixel at a fraction of the screen (from the top left).
    Rgb AtFraction(float x, float y) const { return At(int(x * float(m_Width)), int(y * float(m_Height))); }
    static bool Near(const Rgb& c, int r, int g, int b)
    {
        return std::abs(c.r - r) <= 12 && std::abs(c.g - g) <= 12 && std::abs(c.b - b) <= 12;
    }
    // The form's accent blue (0x3FA7F0) in a box given in screen fractions.
    int AccentIn(float left, float top, float right, float bottom) const
    {
        int count = 0;
        for (int y = int(top * float(m_Height)); y < int(bottom * float(m_Height)); ++y)
            for (int x = int(left * float(m_Width)); x < int(right * float(m_Width)); ++x)
                count += Near(At(x, y), 0x3F, 0xA7, 0xF0) ? 1 : 0;
        return count;
    }
    // The switch "Hints" and the level toggles "Normal" and "Hard".
    int HintsAccent() const { return AccentIn(0.395f, 0.58f, 0.43f, 0.65f); }
    int NormalAccent() const { return AccentIn(0.535f, 0.35f, 0.65f, 0.42f); }
    int HardAccent() const { return AccentIn(0.68f, 0.35f, 0.79f, 0.42f); }

    // The form as it starts: every control where the layout puts it.
    void ExpectTheFormAtRest() const
    {
        // The camera's background round the panel, the panel between the buttons.
        EXPECT_TRUE(Near(AtFraction(0.05f, 0.5f), 20, 23, 31));
        EXPECT_TRUE(Near(AtFraction(0.5f, 0.84f), 0x23, 0x2A, 0x38));
        // The answers: the green and the red button, side by side in the last row.
        EXPECT_TRUE(Near(AtFraction(0.25f, 0.84f), 0x3D, 0xAE, 0x5C));
        EXPECT_TRUE(Near(AtFraction(0.75f, 0.84f), 0xC9, 0x50, 0x3F));
        // The volume at seven tenths: its track filled on the left, dark on the right.
        EXPECT_TRUE(Near(AtFraction(0.5f, 0.27f), 0x3F, 0xA7, 0xF0));
        EXPECT_TRUE(Near(AtFraction(0.77f, 0.27f), 0x10, 0x14, 0x1C));
        // One level of the group is on, the switch "Hints" off.
        EXPECT_GT(NormalAccent(), 200);
        EXPECT_EQ(0, HardAccent());
        EXPECT_EQ(0, HintsAccent());
    }

    ScopedTempFolder m_Files;
};

TEST_F(UIFormSceneTest, TheFormDrawsItsControlsWhereTheLayoutPutsThem)
{
    WriteData([](const std::string& folder) { ASSERT_EQ("", WriteDataFolder(folder, {})); });
    RunForm("", "UIForm.png");
    ExpectTheFormAtRest();
}

TEST_F(UIFormSceneTest, TouchesSwitchAToggleAndMoveTheGroupsChoice)
{
    WriteData([](const std::string& folder) { ASSERT_EQ("", WriteDataFolder(folder, {})); });
    // Game-view points from the top left: the switch "Hints", then "Hard".
    const std::string touches = "4 touch 0 began 234 196\n5 touch 0 ended 234 196\n"
                                "7 touch 0 began 416 123\n8 touch 0 ended 416 123\n";
    RunForm(touches, "UIFormClicked.png");
    EXPECT_GT(HintsAccent(), 20);
    EXPECT_GT(HardAccent(), 200);
    EXPECT_EQ(0, NormalAccent());
    // The rest of the form is as it was.
    EXPECT_TRUE(Near(AtFraction(0.25f, 0.84f), 0x3D, 0xAE, 0x5C));
    EXPECT_TRUE(Near(AtFraction(0.5f, 0.27f), 0x3F, 0xA7, 0xF0));
}

// A touch that grabs the volume's knob and drags it left: the slider moves
// its knob and shortens its fill, as drawn.
TEST_F(UIFormSceneTest, ADragOnTheSliderMovesItsKnobAndFill)
{
    WriteData([](const std::string& folder) { ASSERT_EQ("", WriteDataFolder(folder, {})); });
    RunForm("", "UIForm.png");
    // At rest the knob sits at seven tenths of the track (x 384), the fill
    // reaching it; left of it at x 300 the fill shows.
    const int y = int(0.27f * float(kFormHeight));
    EXPECT_TRUE(Near(At(384, y), 0xFF, 0xFF, 0xFF));
    EXPECT_TRUE(Near(At(300, y), 0x3F, 0xA7, 0xF0));
    const std::string drag = "4 touch 0 began 384 86\n5 touch 0 moved 360 86\n6 touch 0 moved 330 86\n"
                             "7 touch 0 moved 300 86\n8 touch 0 ended 300 86\n";
    RunForm(drag, "UIFormDragged.png");
    // The knob followed the touch; where it was, the track shows dark; the
    // fill still reaches the knob from the left.
    EXPECT_TRUE(Near(At(300, y), 0xFF, 0xFF, 0xFF));
    EXPECT_TRUE(Near(At(384, y), 0x10, 0x14, 0x1C));
    EXPECT_TRUE(Near(At(340, y), 0x10, 0x14, 0x1C));
    EXPECT_TRUE(Near(At(260, y), 0x3F, 0xA7, 0xF0));
    // The rest of the form is as it was.
    EXPECT_TRUE(Near(AtFraction(0.25f, 0.84f), 0x3D, 0xAE, 0x5C));
    EXPECT_GT(NormalAccent(), 200);
}

// A restarted engine keeps nothing of the run before it that changes the
// drawing: the form after a run of the game's first scene, and once more.
TEST_F(UIFormSceneTest, TheFormDrawsAlikeAfterEarlierRunsInTheProcess)
{
    WriteData([](const std::string& folder) { ASSERT_EQ("", WriteDataFolder(folder, {})); });
    PlayerRunOptions first;
    first.dataFolder = m_Data.Path();
    first.batchMode = true;
    first.frames = 3;
    first.screenWidth = kFormWidth;
    first.screenHeight = kFormHeight;
    ASSERT_EQ(0, RunPlayer(first, m_Data.Path()));
    for (const char* keptAs : {"UIFormAfterARun.png", "UIFormAgain.png"})
    {
        SCOPED_TRACE(keptAs);
        RunForm("", keptAs);
        ExpectTheFormAtRest();
    }
}
}  // namespace
