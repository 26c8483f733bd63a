// The data folder's UI form, started with --level and drawn by the player
// headless: the panel, the slider's fill, the selected level toggle and the
// two buttons show their colours where the layout groups put them, the
// labels are words in the built-in font, and scripted touches on a switch
// and on another level toggle reach them through the event system and the
// graphic raycaster (the switch shows its tick, the group moves its
// choice); a tap on the name field takes the words typed on the on-screen
// keyboard. The pictures are kept in the test's folder as UIForm.png,
// UIFormClicked.png, UIFormDragged.png and UIFormName*.png. A form run
// after other player runs in the same process draws as the first did.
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
    // Typed words are white over the field's dark ground, the placeholder
    // the form's grey blue (its blend with the ground stays bluer than
    // any grey of white's).
    static bool Typed(const Rgb& c) { return c.r > 150 && c.g > 150 && c.b > 150; }
    static bool Placeholder(const Rgb& c) { return c.b - c.r >= 28 && c.b >= 0x60; }
    // The name field's inside, and the columns of it that hold typed
    // words: the rightmost such column, or -1.
    static constexpr int kFieldLeft = 228, kFieldTop = 38, kFieldRight = 448, kFieldBottom = 60;
    int TypedPixels() const { return CountIn(kFieldLeft, kFieldTop, kFieldRight, kFieldBottom, Typed); }
    int PlaceholderPixels() const { return CountIn(kFieldLeft, kFieldTop, kFieldRight, kFieldBottom, Placeholder); }
    int TypedRightEdge() const
    {
        int edge = -1;
        for (int x = kFieldLeft; x < kFieldRight; ++x)
            if (CountIn(x, kFieldTop, x + 1, kFieldBottom, Typed) != 0)
                edge = x;
        return edge;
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

// The labels are words of the built-in font: strokes with the ground
// showing between them, not filled boxes, and nothing in the gap beside
// them.
TEST_F(UIFormSceneTest, TheLabelsDrawTheirWordsInTheBuiltInFont)
{
    WriteData([](const std::string& folder) { ASSERT_EQ("", WriteDataFolder(folder, {})); });
    RunForm("", "UIForm.png");
    struct Label
    {
        const char* words;
        int left, top, right, bottom;  // a box round the words
        int r, g, b;                   // the ground under them
    };
    const Label labels[] = {
        {"Settings", 112, 38, 180, 60, 0x23, 0x2A, 0x38},
        {"Sound", 112, 78, 160, 95, 0x23, 0x2A, 0x38},
        {"Hints", 112, 188, 150, 205, 0x23, 0x2A, 0x38},
        {"OK", 180, 258, 215, 278, 0x3D, 0xAE, 0x5C},
        {"Cancel", 340, 258, 400, 278, 0xC9, 0x50, 0x3F},
    };
    for (const Label& label : labels)
    {
        SCOPED_TRACE(label.words);
        const int area = (label.right - label.left) * (label.bottom - label.top);
        // Ink: clearly lighter than the ground (the words are light).
        const int groundSum = label.r + label.g + label.b;
        const auto ink = [&](int x, int y) {
            const Rgb c = At(x, y);
            return c.r + c.g + c.b >= groundSum + 120;
        };
        int inked = 0, solid = 0;
        for (int y = label.top; y < label.bottom; ++y)
            for (int x = label.left; x < label.right; ++x)
                if (ink(x, y))
                {
                    ++inked;
                    solid += ink(x - 1, y) && ink(x + 1, y) && ink(x, y - 1) && ink(x, y + 1) ? 1 : 0;
                }
        const int ground = CountIn(label.left, label.top, label.right, label.bottom,
                                   [&](const Rgb& c) { return Near(c, label.r, label.g, label.b); });
        EXPECT_GT(inked, 50);
        EXPECT_GT(ground, area / 2);
        // Thin strokes: few inked pixels are inked all round (a glyph's
        // whole cell filled would be mostly such pixels).
        EXPECT_LT(solid, inked / 3);
    }
    // Between the captions and the controls only the panel shows.
    EXPECT_EQ(0, CountIn(175, 78, 215, 205, [](const Rgb& c) { return c.r > 120; }));
}

// A tap on the name field opens the on-screen keyboard; the words typed
// there replace the placeholder in the field, and a backspace takes the
// last character back. Words typed with no field focused go nowhere.
TEST_F(UIFormSceneTest, ATapFocusesTheNameFieldAndTypedWordsShowInIt)
{
    WriteData([](const std::string& folder) { ASSERT_EQ("", WriteDataFolder(folder, {})); });
    RunForm("", "UIForm.png");
    EXPECT_GT(PlaceholderPixels(), 50);
    EXPECT_EQ(0, TypedPixels());

    const std::string tap = "4 touch 0 began 330 48\n5 touch 0 ended 330 48\n";
    RunForm(tap + "8 text \"Ann Lee\"\n", "UIFormNameTyped.png");
    EXPECT_EQ(0, PlaceholderPixels());
    EXPECT_GT(TypedPixels(), 50);
    const int typedEdge = TypedRightEdge();
    // Seven characters from the field's left: well short of its end.
    EXPECT_GT(typedEdge, kFieldLeft + 30);
    EXPECT_LT(typedEdge, kFieldLeft + 110);
    // The rest of the form is as it was.
    ExpectTheFormAtRest();

    RunForm(tap + "8 text \"Ann Lee\"\n10 key backspace down\n11 key backspace up\n12 key backspace down\n"
                  "13 key backspace up\n",
            "UIFormNameErased.png");
    EXPECT_EQ(0, PlaceholderPixels());
    EXPECT_GT(TypedPixels(), 30);
    // "Ann L" ends left of where "Ann Lee" did.
    EXPECT_LT(TypedRightEdge(), typedEdge - 8);

    // Typed over a tap on the panel, away from the field: nothing shows.
    RunForm("4 touch 0 began 150 300\n5 touch 0 ended 150 300\n8 text \"Ann Lee\"\n", "UIFormNameUnfocused.png");
    EXPECT_GT(PlaceholderPixels(), 50);
    EXPECT_EQ(0, TypedPixels());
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
