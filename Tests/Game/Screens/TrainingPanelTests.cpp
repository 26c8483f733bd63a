// The stable's training and gear panels as the GUI receives them: the slide
// in 40-millisecond frames, the two pages' rows with their costs, the
// trainer's advice, the special item's row and tag, the name line, the gear
// levels and prices, and nothing at all while the current horse trains.
// Every picture has a height of its own, so a draw tells which it was; the
// panels' fonts are set to the unit scale, so a label's rectangle is its
// design rectangle.
#include "ScreenKitTestSupport.h"

#include <climits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/TrainF.h"
#include "Game/TxtF.h"

namespace
{
using H = HorseInfoF;

// One texture draw as a test reads it. The name comes from the picture's height, and x and y are
// the left and top edges the draw was given.
struct PanelPicture
{
    std::string name;
    float x, y;
};

// One label draw with its whole rectangle. A text drawn twice, as a shadow and then on top, gives
// two entries.
struct PanelText
{
    std::string text;
    float x, y, w, h;
};

// Each test writes the horse's static state, calls one of the Draw helpers, and then reads back
// what was recorded through Picture, Text or TextsAt. The queries see just the latest draw, since
// the helpers clear the record first.
class TrainingPanelTest : public ScreenKitTest
{
protected:
    // The base fixture goes first, then the static state is reset, and only then is the horse
    // object made and given its pictures. A test begins with one untrained horse and both panels
    // fully open.
    void SetUp() override
    {
        ScreenKitTest::SetUp();
        H::ClassInit();
        TrainF::SetTranHorseItem();
        // The language is set before the texts are initialised; the expectations compare English
        // labels.
        PubF::gLang = 1;
        TxtF::Init_Text();
        for (VexelEngine::Vector3* font :
             {&TxtF::gFont_11_11_J, &TxtF::gFont_08_08_J, &TxtF::gFont_08_08, &TxtF::gFont_1_1_2, &TxtF::gFont_09_09,
              &TxtF::gFont_11_11, &TxtF::gFont_14_14})
            *font = VexelEngine::Vector3(1, 1, 0);
        stable = vx::New<HorseInfoF>();
        // Heights are handed out upwards from 3000 in the order of the table, so TR_train_bg_P1 is
        // 3000, TR_train_bg_P2 is 3001 and HI_button_name is 3002. Two entries must not share a
        // height, or the map would keep one name for both.
        int32_t height = 3000;
        // The table holds addresses of the fields, so the loop below puts its pictures into the
        // horse object itself. A picture left out of this table cannot be found by name.
        const std::pair<const char*, vx::Ref<vx::ScriptObject>*> fields[] = {
            {"TR_train_bg_P1", &stable->TexTR_train_bg_P1}, {"TR_train_bg_P2", &stable->TexTR_train_bg_P2},
            {"HI_button_name", &stable->TexHI_button_name}, {"EQ_item_bg", &stable->TexEQ_item_bg},
            {"TR_train_food3", &stable->TexTR_train_food3}, {"TR_train_food4", &stable->TexTR_train_food4},
            {"TR_train_food5", &stable->TexTR_train_food5}, {"TR_train_food6", &stable->TexTR_train_food6},
            {"TR_train_food7", &stable->TexTR_train_food7}, {"TR_train_food8", &stable->TexTR_train_food8},
            {"HI_number_tag1", &(*stable->TexHI_number_tag)[1]}, {"TR_train_bar", &stable->TexTR_train_bar},
            {"TR_train_bar2", &stable->TexTR_train_bar2},   {"TR_train_bar3", &stable->TexTR_train_bar3},
            {"TR_arrow_up", &stable->TexTR_arrow_up},       {"TR_arrow_down", &stable->TexTR_arrow_down},
            {"HI_info1_style_sign", &stable->TexHI_info1_style_sign},
            {"HI_info1_style_sign_half", &stable->TexHI_info1_style_sign_half},
            {"TR_eating_bar", &stable->TexTR_eating_bar},   {"TR_eating_bar_bg", &stable->TexTR_eating_bar_bg},
        };
        for (const auto& [name, field] : fields)
        {
            *field = kit::Picture(40, height);
            // The height moves on only after it has served as the key, so picture and map entry
            // carry the same number.
            byHeight[height++] = name;
        }
        // Horses are numbered from 1, which is why the tests write element 1 of the per-horse
        // arrays.
        H::gUserNoofHorse = 1;
        H::gCurHORNo = 1;
        (*H::gHORName)[1] = "1Flash";
        (*H::gTrainerMsg)[0] = "Finding";
        (*H::gTrainerMsg)[1] = "Care";
        // Both panels start open at offset 0, so tests that are not about the slide can compare
        // plain design coordinates.
        H::gHorseTrainScreen = 1;
        H::gHorseTrainClose = false;
        H::gHorseTrainVec = VexelEngine::Vector2(0, 0);
        H::gHorseEquipScreen = 1;
        H::gHorseEquipClose = false;
        H::gHorseEquipVec = VexelEngine::Vector2(0, 0);
        RunV::gTimeElapsed = 40.0f;
    }
    // The horse object is released before the static state is reset. The statics outlive the test,
    // so the elapsed time, the tables and the unit-scale fonts are all put back for whatever runs
    // next.
    void TearDown() override
    {
        stable = nullptr;
        RunV::gTimeElapsed = 0.0f;
        H::ClassInit();
        TrainF::ClassInit();
        TxtF::Init_Font(1);
        ScreenKitTest::TearDown();
    }

    // Each call is one frame: it also moves the slide by a step, so the number of calls matters
    // when the panel is not at rest.
    void DrawTraining()
    {
        guitest::GUIState().draws.clear();
        Repaint([&] { stable->Draw_Training(); });
    }
    // The recorded groups are cleared as well, because the time bar is checked through the last
    // group opened during this draw.
    void DrawInfo()
    {
        guitest::GUIState().draws.clear();
        kit::Groups().clear();
        Repaint([&] { stable->Display_TrainInfo(); });
    }
    // Keeps draw order and duplicates, for pictures that appear once per row, such as the arrows.
    std::vector<PanelPicture> PicturesNamed(const std::string& name) const
    {
        std::vector<PanelPicture> shown;
        for (const PanelPicture& p : Pictures())
            if (p.name == name)
                shown.push_back(p);
        return shown;
    }
    void DrawEquip()
    {
        guitest::GUIState().draws.clear();
        Repaint([&] { stable->Draw_Equip(); });
    }
    std::vector<PanelPicture> Pictures() const
    {
        std::vector<PanelPicture> shown;
        for (const guitest::FakeDraw& draw : guitest::GUIState().draws)
            if (draw.what == "texture")
            {
                // The float height is cut to an integer to serve as the key. A texture of unknown
                // height is kept as "?" and not dropped, so it still shows in the list.
                const auto found = byHeight.find(int32_t(draw.position.m_Height));
                shown.push_back(
                    {found != byHeight.end() ? found->second : "?", draw.position.m_XMin, draw.position.m_YMin});
            }
        return shown;
    }
    // Returns the first match in draw order, or nothing. ASSERT_TRUE ahead of a read ends the test
    // where an empty result would otherwise be dereferenced.
    std::optional<PanelPicture> Picture(const std::string& name) const
    {
        for (const PanelPicture& p : Pictures())
            if (p.name == name)
                return p;
        return std::nullopt;
    }
    std::vector<PanelText> Texts() const
    {
        std::vector<PanelText> texts;
        for (const guitest::FakeDraw& draw : Draws("label"))
            texts.push_back({draw.text, draw.position.m_XMin, draw.position.m_YMin, draw.position.m_Width,
                             draw.position.m_Height});
        return texts;
    }
    // The match is on the exact text, and the first draw wins. For a shadowed label that is the
    // shadow's rectangle, not the one of the text on top.
    std::optional<PanelText> Text(const std::string& text) const
    {
        for (const PanelText& t : Texts())
            if (t.text == text)
                return t;
        return std::nullopt;
    }
    // The texts drawn with their left edge at x, top to bottom.
    std::vector<std::string> TextsAt(float x) const
    {
        // Nothing is sorted: the order is the draw order. The gear panel, for one, draws its four
        // levels first and then its four prices in the same column. The comparison with x is
        // exact, which works because the panels draw at whole coordinates.
        std::vector<std::string> texts;
        for (const PanelText& t : Texts())
            if (t.x == x)
                texts.push_back(t.text);
        return texts;
    }

    vx::Ref<HorseInfoF> stable;
    // Filled in SetUp and read by Pictures to turn a height back into a name.
    std::map<int32_t, std::string> byHeight;
};

TEST_F(TrainingPanelTest, SlidesIn68Point8UnitsAFrameOf40MillisecondsAndOutAgain)
{
    // -344 is the closed position. Five steps of 68.8 cover it exactly, and the sixth frame in the
    // list below shows that the panel stops at 0.
    H::gHorseTrainVec = VexelEngine::Vector2(-344, 0);
    const float opening[] = {-275.2f, -206.4f, -137.6f, -68.8f, 0.0f, 0.0f};
    for (const float x : opening)
    {
        DrawTraining();
        EXPECT_NEAR(H::gHorseTrainVec.x, x, 1e-3);
        ASSERT_TRUE(Picture("TR_train_bg_P1"));
        // The picture is drawn at the offset cut towards zero, so -275.2 gives -275, while the
        // stored offset keeps its fraction for the next step.
        EXPECT_EQ(Picture("TR_train_bg_P1")->x, float(int32_t(H::gHorseTrainVec.x)));
    }
    H::gHorseTrainClose = true;
    for (int32_t frame = 1; frame <= 5; ++frame)
    {
        DrawTraining();
        // The screen flag drops in the same draw that reaches the closed position, the fifth, and
        // not one frame later.
        EXPECT_EQ(H::gHorseTrainScreen, frame < 5 ? 1 : 0) << frame;
    }
    // Compared exactly, unlike the steps on the way in: the end position is set to the limit and
    // carries no rounding from the additions.
    EXPECT_EQ(H::gHorseTrainVec.x, -344.0f);
    EXPECT_TRUE(Picture("TR_train_bg_P1"));  // drawn this last time
}

TEST_F(TrainingPanelTest, WhileTheHorseTrainsNothingIsDrawnAndTheSlideWaits)
{
    H::gHorseTrainVec = VexelEngine::Vector2(-100, 0);
    H::gHorseTrainClose = true;
    (*H::gHORCurTrain)[1] = 7;
    DrawTraining();
    EXPECT_TRUE(guitest::GUIState().draws.empty());
    EXPECT_EQ(H::gHorseTrainVec.x, -100.0f);
    H::gHorseEquipVec = VexelEngine::Vector2(-100, 0);
    DrawEquip();
    EXPECT_TRUE(guitest::GUIState().draws.empty());
    EXPECT_EQ(H::gHorseEquipVec.x, -100.0f);
    (*H::gHORCurTrain)[1] = 0;
    DrawTraining();
    // One step from -100, not two: the frame spent in training added nothing to the slide.
    EXPECT_NEAR(H::gHorseTrainVec.x, -168.8f, 1e-3);
}

TEST_F(TrainingPanelTest, TheNormalPageShowsItsRowsCostsAndTheTrainersAdvice)
{
    DrawTraining();
    EXPECT_EQ(TextsAt(127), (std::vector<std::string>{"Carrot", "Gallop in pairs", "Grazing", "Barrier Trial"}));
    EXPECT_EQ(TextsAt(247), (std::vector<std::string>{"5", "5", "10", "15"}));
    ASSERT_TRUE(Text("Gallop in pairs"));
    EXPECT_EQ(Text("Gallop in pairs")->y, 217.0f);
    EXPECT_EQ(Text("15")->y, 364.0f);
    ASSERT_TRUE(Text("Finding"));
    EXPECT_EQ(Text("Finding")->x, 30.0f);
    EXPECT_EQ(Text("Finding")->y, 445.0f);
    EXPECT_EQ(Text("Care")->y, 490.0f);
    EXPECT_TRUE(Text("Normal"));
    EXPECT_TRUE(Text("Special"));
    // The tag never shows on the Normal page, even for a special item.
    (*H::gHORSpecialTrain)[1] = PubF::EncodeStr(vx::String("13"));
    DrawTraining();
    EXPECT_FALSE(Picture("HI_number_tag1"));
}

TEST_F(TrainingPanelTest, TheSpecialPageAddsTheSpecialItemsRowAndTag)
{
    // The page is chosen by a field of the horse object, so a new fixture starts on the Normal
    // page again.
    stable->lTrainMode = 2;
    DrawTraining();
    EXPECT_TRUE(Picture("TR_train_bg_P2"));
    EXPECT_EQ(TextsAt(247), (std::vector<std::string>{"15", "15", "20", "20"}));
    EXPECT_FALSE(Picture("HI_number_tag1"));
    EXPECT_FALSE(Text("Wheat"));

    (*H::gHORSpecialTrain)[1] = PubF::EncodeStr(vx::String("13"));
    DrawTraining();
    ASSERT_TRUE(Picture("TR_train_food5"));
    EXPECT_EQ(Picture("TR_train_food5")->x, 7.0f);
    EXPECT_EQ(Picture("TR_train_food5")->y, 419.0f);
    ASSERT_TRUE(Text("Wheat"));
    EXPECT_EQ(Text("Wheat")->y, 437.0f);
    // The special item's row is drawn after the four fixed ones, so its cost is the last in the
    // column.
    EXPECT_EQ(TextsAt(247).back(), "30");
    ASSERT_TRUE(Picture("HI_number_tag1"));
    EXPECT_EQ(Picture("HI_number_tag1")->x, 150.0f);
    EXPECT_EQ(Picture("HI_number_tag1")->y, 54.0f);
    // A cost changed elsewhere shows on the next frame.
    (*TrainF::gTRHCredit)[13] = 31;
    DrawTraining();
    EXPECT_EQ(TextsAt(247).back(), "31");
}

TEST_F(TrainingPanelTest, ARenamedHorseHasNoRenameControl)
{
    DrawTraining();
    ASSERT_TRUE(Picture("HI_button_name"));
    EXPECT_EQ(Picture("HI_button_name")->x, 259.0f);
    EXPECT_EQ(Picture("HI_button_name")->y, 13.0f);
    (*H::gHORStatus)[1] = 1;
    // Only the status differs between the two draws, so it alone takes the picture away. The gear
    // panel obeys the same value.
    DrawTraining();
    EXPECT_FALSE(Picture("HI_button_name"));
    DrawEquip();
    EXPECT_FALSE(Picture("HI_button_name"));
}

TEST_F(TrainingPanelTest, TheGearPanelShowsEachLevelAndTheNextPrice)
{
    (*H::gHORItemALevel)[1] = 1;
    (*H::gHORItemBLevel)[1] = 5;
    (*H::gHORHB)[1] = 2;
    (*H::gHORItemCLevel)[1] = 4;
    (*H::gHORHC)[1] = 4;
    (*H::gHORItemDLevel)[1] = 5;
    (*H::gHORHD)[1] = 5;
    // Starting closed, the first draw leaves the offset at -275.2, drawn as -275. The column
    // designed at x 186 therefore appears at 186 - 275 = -89.
    H::gHorseEquipVec = VexelEngine::Vector2(-344, 0);
    DrawEquip();
    // The second number is the item's level and the first is how far the horse has got. Where the
    // two are equal, as in 4/4 and 5/5, there is no next price and a dash is drawn.
    EXPECT_EQ(TextsAt(-89), (std::vector<std::string>{"Lv 0/1", "Lv 2/5", "Lv 4/4", "Lv 5/5", "2", "10", "-", "-"}));
    // With the draw above this makes five frames, enough to bring the panel to rest at 0.
    for (int32_t frame = 0; frame < 4; ++frame)
        DrawEquip();
    EXPECT_EQ(H::gHorseEquipVec.x, 0.0f);
    EXPECT_TRUE(Picture("EQ_item_bg"));
    ASSERT_TRUE(Text("Lv 2/5"));
    EXPECT_EQ(Text("Lv 2/5")->x, 186.0f);
    EXPECT_EQ(Text("Lv 2/5")->y, 215.0f);
    EXPECT_EQ(Text("10")->y, 252.0f);
}
// --- Training information page ---------------------------------------------------------

TEST_F(TrainingPanelTest, TheInformationPageListsTheChangedValuesFrom60Down)
{
    DrawInfo();
    EXPECT_TRUE(guitest::GUIState().draws.empty());  // not in training

    (*H::gHORCurTrain)[1] = 4;
    (*H::gTrainChange)[1] = "0~0~0~0~0~0~0~0~0~1~1~";
    DrawInfo();
    ASSERT_TRUE(Text("Energy"));
    // Rows start at 60 and are 35 apart, with the label 3 below the row's top and the arrow 3
    // above it: 63 and 57 here, then 98 for the next label. Marks of 0 take no row, so the tenth
    // and eleventh marks fill the first two.
    EXPECT_EQ(Text("Energy")->y, 63.0f);
    EXPECT_EQ(Text("Weight")->y, 98.0f);
    EXPECT_EQ(PicturesNamed("TR_arrow_up").size(), 2u);
    EXPECT_EQ(PicturesNamed("TR_arrow_up")[0].x, 124.0f);
    EXPECT_EQ(PicturesNamed("TR_arrow_up")[0].y, 57.0f);
    EXPECT_FALSE(Picture("TR_train_bar3"));
    EXPECT_FALSE(Picture("TR_train_bar2"));
    EXPECT_FALSE(Text("Flash"));

    (*H::gHORCurTrain)[1] = 6;
    (*H::gTrainChange)[1] = "2~0~2~0~0~0~0~0~0~1~1~";
    DrawInfo();
    const std::pair<const char*, float> rows[] = {{"Speed", 63}, {"Stamina", 98}, {"Energy", 133}, {"Weight", 168}};
    for (const auto& [label, y] : rows)
    {
        ASSERT_TRUE(Text(label)) << label;
        EXPECT_EQ(Text(label)->y, y) << label;
    }
    // A mark of 2 draws the down arrow and a mark of 1 the up arrow; the first and third marks are
    // the two downs here.
    EXPECT_EQ(PicturesNamed("TR_arrow_down").size(), 2u);
    // A short or damaged mark text draws no rows for what is missing.
    (*H::gTrainChange)[1] = "1~x~";
    DrawInfo();
    EXPECT_TRUE(Text("Speed"));
    EXPECT_FALSE(Text("Stamina"));
}

TEST_F(TrainingPanelTest, TheDistanceAndStyleRowsFollowTheValueRows)
{
    (*H::gHORCurTrain)[1] = 8;
    (*H::gHORDistance)[1] = 1400;
    (*H::gTrainChange)[1] = "0~0~0~0~0~0~0~2~1~0~2~";
    (*H::gHORRunningMethod)[1] = 2;
    (*H::gHORFoot)[1] = 1;
    DrawInfo();
    ASSERT_TRUE(Picture("TR_train_bar3"));
    EXPECT_EQ(Picture("TR_train_bar3")->y, 115.0f);  // 60 + one row + 20
    ASSERT_TRUE(Text("1400M"));
    EXPECT_EQ(Text("1400M")->x, 127.0f);
    EXPECT_EQ(Text("1400M")->y, 118.0f);
    ASSERT_TRUE(Picture("TR_train_bar2"));
    // One row of 35 below the distance bar at 115.
    EXPECT_EQ(Picture("TR_train_bar2")->y, 150.0f);
    EXPECT_EQ(Picture("HI_info1_style_sign")->x, 151.0f);
    EXPECT_EQ(Picture("HI_info1_style_sign")->y, 157.0f);
    EXPECT_EQ(Picture("HI_info1_style_sign_half")->x, 177.0f);
    (*H::gHORRunningMethod)[1] = 4;
    // Style positions are 26 apart: 2 sits at 151 and 4 at 203. The half sign stays at 177 for
    // both, as it lies to the right of the one and to the left of the other.
    DrawInfo();
    EXPECT_EQ(Picture("HI_info1_style_sign")->x, 203.0f);
    EXPECT_EQ(Picture("HI_info1_style_sign_half")->x, 177.0f);
    (*H::gHORRunningMethod)[1] = 7;  // no style of the scale
    DrawInfo();
    EXPECT_FALSE(Picture("HI_info1_style_sign"));
}

TEST_F(TrainingPanelTest, TheGallopTimesComeFromThePaceFigure)
{
    (*H::gHORMaxSpeed)[1] = 900;
    (*H::gHORStarting)[1] = 80;
    (*H::gHORControl)[1] = 80;
    (*H::gHORDistance)[1] = 1400;
    (*H::gHORTopPower)[1] = 420;
    (*H::gHORAgeRace)[1] = 5;
    (*H::gHORPeriod)[1] = "30406";
    (*H::gTrainRNDNo1)[1] = 9;
    (*H::gTrainRNDNo2)[1] = 10;
    (*H::gTrainRNDNo3)[1] = 5;
    const std::pair<int32_t, const char*> items[] = {
        {8, "30.0  (30.0)"}, {7, "32.0  30.0  (1:02.0)"}, {9, "32.5  32.0  30.0  (1:34.5)"}, {12, "32.5  32.0  30.0  (1:34.5)"}};
    // The figure in brackets is the sum of the splits, with minutes once it passes sixty seconds:
    // 32.0 + 30.0 gives 1:02.0, and 32.5 + 32.0 + 30.0 gives 1:34.5. A single split is its own
    // total.
    for (const auto& [item, times] : items)
    {
        (*H::gHORCurTrain)[1] = item;
        DrawInfo();
        ASSERT_TRUE(Text(times)) << item;
        EXPECT_EQ(Text(times)->x, 51.0f);  // the shadow first
        EXPECT_EQ(Text(times)->y, 491.0f);
    }
    // Still rising: the first number counts instead.
    (*H::gHORAgeRace)[1] = 3;
    (*H::gHORCurTrain)[1] = 8;
    DrawInfo();
    EXPECT_TRUE(Text("30.9  (30.9)"));
    // Values far outside their ranges do not wrap round.
    (*H::gHORMaxSpeed)[1] = INT32_MAX;
    (*H::gHORAddMaxSpeed)[1] = INT32_MAX;
    DrawInfo();
    // With no usable figure the layout stays and both times are empty, leaving the two spaces and
    // the bare brackets.
    EXPECT_TRUE(Text("  ()"));
    (*H::gHORCurTrain)[1] = 6;  // grazing: no times
    DrawInfo();
    EXPECT_FALSE(Text("30.9  (30.9)"));
}

TEST_F(TrainingPanelTest, TheTimeBarFillsWithTheElapsedShare)
{
    const DateTime now = DateTime::FromParts(2026, 5, 10, 12, 0, 0).value();
    // The clock is fixed at noon, so the bar's width does not depend on when the test runs.
    GetGameEngine().localNowTicks = [now] { return now.ticks; };
    (*H::gHORCurTrain)[1] = 6;
    (*H::gHORTrainSecond)[1] = 600;
    (*H::gHORTrainFinishTime)[1] = "2026/05/10 12:02:30";
    DrawInfo();
    ASSERT_TRUE(Picture("TR_eating_bar_bg"));
    EXPECT_EQ(Picture("TR_eating_bar_bg")->x, 265.0f);
    ASSERT_FALSE(kit::Groups().empty());
    EXPECT_EQ(kit::Groups().back().m_XMin, 274.0f);
    // 150 of the 600 seconds are left, so 450 have passed: 450 / 600 of 40 is 30.
    EXPECT_EQ(kit::Groups().back().m_Width, 30.0f);  // three quarters of 40
    (*H::gHORTrainFinishTime)[1] = "2026/05/10 11:59:00";
    DrawInfo();
    // The finish time is a minute in the past, which would make 660 / 600 of 40, or 44; the width
    // stops at the full 40.
    EXPECT_EQ(kit::Groups().back().m_Width, 40.0f);
    (*H::gHORTrainSecond)[1] = 0;
    DrawInfo();
    // A total of zero seconds has no share to show, so the bar is left out along with its
    // background.
    EXPECT_FALSE(Picture("TR_eating_bar_bg"));
    ResetGameEngine();
}
}  // namespace
