// The result board as the GUI receives it: the board's pictures, the title
// line, sectional times and headers, the four result rows (places 1 to 3
// and the player's row search, dead heats, margins, names and bars), the
// new-record light, the finish photo, the training effects, the rating and
// the prize panel, and a board drawn from damaged or missing values. Every
// picture has a height of its own, so a draw tells which picture it was;
// the board's text fonts are set to the unit scale, so a label's rectangle
// is its design rectangle.
#include "ScreenKitTestSupport.h"

#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/MainF.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/TxtF.h"
#include "Game/WinHorseF.h"

namespace
{
struct BoardPicture
{
    std::string name;
    float x, y, w, h;
    float alpha;
};

struct BoardText
{
    std::string text;
    float x, y, w, h;
};

class RaceResultTest : public ScreenKitTest
{
protected:
    void SetUp() override
    {
        ScreenKitTest::SetUp();
        RunV::ClassInit();
        WinHorseF::ClassInit();
        ComHorseF::ClassInit();
        ComHorseF::LoadAll();
        PubF::gLang = 1;
        TxtF::Init_Text();
        for (VexelEngine::Vector3* font : {&TxtF::gFont_11_12, &TxtF::gFont_1_1_2, &TxtF::gFont_1_1, &TxtF::gFont_11_11,
                                           &TxtF::gFont_12_12_2, &TxtF::gFont_14_14, &TxtF::gFont_18_18_1})
            *font = VexelEngine::Vector3(1, 1, 0);
        for (int32_t c = 0; c <= 10; ++c)
        {
            (*PubF::gDTSTop)[c] = (*PubF::gDTSLeft)[c] = 0;
            (*PubF::gDTSInterval)[c] = (*PubF::gDTSUpDown)[c] = 0;
        }
        MainF::gWinActualCredits = 0;
        MainF::gHaveCreditsX2 = 0;
        m_SavedPoints = HorseInfoF::gHORPoint;
        HorseInfoF::gHORPoint = vx::New<vx::Array<int32_t>>(51);
        HorseInfoF::gCurHORNo = 3;
        mainF = vx::New<MainF>();
        int32_t height = 2000;
        const std::pair<const char*, MainF::PictureRef*> fields[] = {
            {"RS_result_bg1", &mainF->TexRS_result_bg1},   {"RS_result_bg2", &mainF->TexRS_result_bg2},
            {"RS_result_bg3", &mainF->TexRS_result_bg3},   {"RD_icon", &mainF->TexRD_icon},
            {"RD_change_btn", &mainF->TexRD_change_btn},   {"RS_result_bar", &mainF->TexRS_result_bar},
            {"RS_result_bar_red", &mainF->TexRS_result_bar_red}, {"RS_WIN_sign", &mainF->TexRS_WIN_sign},
            {"RS_new_record", &mainF->TexRS_new_record},   {"RS_new_record_light", &mainF->TexRS_new_record_light},
            {"RS_photo_cover", &mainF->TexRS_photo_cover}, {"RS_bar1", &mainF->TexRS_bar1},
            {"TR_arrow_up", &mainF->TexTR_arrow_up},       {"TR_arrow_down", &mainF->TexTR_arrow_down},
            {"SH_x2", &mainF->TexSH_x2},
        };
        for (const auto& [name, field] : fields)
        {
            *field = kit::Picture(40, height);
            m_ByHeight[height++] = name;
        }
        // A single-player race of 1200 metres on turf: gate g finished in
        // place 9 - g, a tenth of a second apart, each 60 units ahead of
        // the next; every runner a computer's but the player's gate 2.
        RunV::gRacNo = 5;
        RunV::gRacDistance = 1200;
        RunV::gRacLand = 1;
        RunV::gRacUserControlHorse = 2;
        RunV::gRaceListSelectJockeyAI = 0;
        Finish({8, 7, 6, 5, 4, 3, 2, 1});
        for (int32_t g = 1; g <= 8; ++g)
        {
            (*RunV::gRacUserID)[g] = 0;
            (*RunV::gRacHORName)[g] = "Horse" + std::to_string(g);
            (*RunV::gRacUserJockeyName)[g] = "1Jockey" + std::to_string(g);
            (*RunV::gRacUserName)[g] = "1Owner" + std::to_string(g);
            (*RunV::gRacUserJockeyID)[g] = g;
        }
        (*RunV::gRacUserID)[2] = 5001;
        (*RunV::gRacHORName)[2] = "1Mine";
        for (int32_t k = 1; k <= 6; ++k)
            (*RunV::gRacTime)[k] = 0;
    }
    void TearDown() override
    {
        mainF = nullptr;
        RunV::ClassInit();
        WinHorseF::ClassInit();
        MainF::gWinActualCredits = 0;
        MainF::gHaveCreditsX2 = 0;
        HorseInfoF::gCurHORNo = 0;
        HorseInfoF::gHORPoint = m_SavedPoints;
        TxtF::Init_Font(1);
        ScreenKitTest::TearDown();
    }

    // The finishing order by place (gates), 0.1 s apart from 70 s, each
    // runner 60 units ahead of the one behind it.
    static void Finish(std::vector<int32_t> order)
    {
        for (size_t p = 0; p < order.size(); ++p)
        {
            const int32_t g = order[p];
            (*RunV::gRacRunResult)[int32_t(p + 1)] = g;
            if (g >= 1 && g <= 8)
            {
                (*RunV::gRacRunTime)[g] = 70000 + 100 * int64_t(p);
                (*RunV::gRacRunWinDistance)[g] = 60;
            }
        }
    }
    static int32_t GateIn(int32_t place) { return (*RunV::gRacRunResult)[place]; }

    void Draw()
    {
        guitest::GUIState().draws.clear();
        Repaint([&] { mainF->Draw_RacingResult(); });
    }
    std::vector<BoardPicture> Pictures() const
    {
        std::vector<BoardPicture> shown;
        for (const guitest::FakeDraw& draw : guitest::GUIState().draws)
            if (draw.what == "texture")
            {
                const auto found = m_ByHeight.find(int32_t(draw.position.m_Height));
                shown.push_back({found != m_ByHeight.end() ? found->second : "?", draw.position.m_XMin,
                                 draw.position.m_YMin, draw.position.m_Width, draw.position.m_Height,
                                 float(draw.color.a) / 255.0f});
            }
        return shown;
    }
    std::vector<BoardPicture> PicturesNamed(const std::string& name) const
    {
        std::vector<BoardPicture> shown;
        for (const BoardPicture& p : Pictures())
            if (p.name == name)
                shown.push_back(p);
        return shown;
    }
    // Every label in design units; names are drawn at their name font's
    // scale (English names: language 1).
    std::vector<BoardText> Texts() const
    {
        std::vector<BoardText> texts;
        for (const guitest::FakeDraw& draw : Draws("label"))
        {
            const VexelEngine::Rect& r = draw.position;
            BoardText t{draw.text, r.m_XMin, r.m_YMin, r.m_Width, r.m_Height};
            for (int32_t size : {3, 4})
            {
                const VexelEngine::Vector3 font = TxtF::Init_NameFont(size, 1);
                const float width = size == 4 ? 303.0f : 226.0f;
                if (std::round(r.m_Width * font.x) == width && std::round(r.m_Height * font.y) == 45.0f)
                    t = {draw.text, std::round(r.m_XMin * font.x), std::round(r.m_YMin * font.y), width, 45.0f};
            }
            texts.push_back(t);
        }
        return texts;
    }
    // The text drawn in a rectangle whose top-left corner is (x, y).
    std::optional<std::string> TextAt(float x, float y) const
    {
        for (const BoardText& t : Texts())
            if (t.x == x && t.y == y)
                return t.text;
        return std::nullopt;
    }
    bool Drew(const std::string& text) const
    {
        for (const BoardText& t : Texts())
            if (t.text == text)
                return true;
        return false;
    }
    static float RowTop(int32_t row) { return float(51 * row + 102); }

    vx::Ref<MainF> mainF;

private:
    std::map<int32_t, std::string> m_ByHeight;
    vx::Ref<vx::Array<int32_t>> m_SavedPoints;
};

// ---- The board, the title and the headers -------------------------------------------

TEST_F(RaceResultTest, TheBoardTitleSectionsAndHeaders)
{
    (*RunV::gRacTime)[1] = 12340;
    (*RunV::gRacTime)[2] = 11000;
    (*RunV::gRacTime)[3] = 65320;
    Draw();
    const auto all = Pictures();
    ASSERT_GE(all.size(), 7u);
    const std::vector<std::pair<std::string, float>> board = {
        {"RS_result_bg1", 0}, {"RS_result_bg2", 150}, {"RS_result_bg2", 201}, {"RS_result_bg2", 252},
        {"RS_result_bg2", 303}, {"RS_result_bg3", 354}};
    for (size_t i = 0; i < board.size(); ++i)
    {
        EXPECT_EQ(all[i].name, board[i].first) << i;
        EXPECT_EQ(all[i].x, 0) << i;
        EXPECT_EQ(all[i].y, board[i].second) << i;
    }
    EXPECT_EQ(all[6].name, "RD_icon");
    EXPECT_EQ(all[6].x, 7);
    EXPECT_EQ(all[6].y, 8);

    const std::string name = PubF::gUTF8ToStr(ComHorseF::getRaceListValue(5, PubF::gRaceListArrID)).ToUTF8();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(TextAt(165, 13), name);
    EXPECT_EQ(TextAt(611, 13), "1200" + TxtF::TXT_Meter.ToUTF8());
    EXPECT_EQ(TextAt(730, 13), TxtF::TXT_GLand.ToUTF8());
    // The word, two blanks, then every section followed by two blanks: a
    // section the race does not have leaves only its blanks.
    EXPECT_EQ(TextAt(179, 63), TxtF::TXT_SectionalTime.ToUTF8() + "  12.34  11.00  1:05.32        ");
    const std::vector<std::pair<float, std::string>> headers = {
        {6, TxtF::TXT_Rank.ToUTF8()},          {59, TxtF::TXT_No.ToUTF8()},
        {114, TxtF::TXT_HorseName.ToUTF8()},   {421, TxtF::TXT_Trainer.ToUTF8()},
        {651, TxtF::TXT_WinDistance.ToUTF8()}, {803, TxtF::TXT_FinishTime.ToUTF8()}};
    for (const auto& [x, text] : headers)
        EXPECT_EQ(TextAt(x, 102), text) << x;
    // No change button outside jockey mode 1; dirt reads as dirt.
    EXPECT_TRUE(PicturesNamed("RD_change_btn").empty());
    RunV::gRacLand = 3;
    Draw();
    EXPECT_EQ(TextAt(730, 13), TxtF::TXT_DLand.ToUTF8());
}

TEST_F(RaceResultTest, JockeyModesChooseTheFourthColumnAndTheChangeButton)
{
    struct Case
    {
        int32_t mode;
        bool displayJockey, tournament;
        bool jockeyHeader, button;
        const char* cell;
    };
    // Row 1 is gate 8's, a computer runner: under the trainers' header it
    // is the computer's, under the jockeys' its jockey (mode 2: the owner
    // the set-up gave it, its rider).
    const Case cases[] = {
        {1, false, false, false, true, "CPU"},    {1, true, false, true, true, "Jockey8"},
        {2, false, false, true, false, "Owner8"}, {2, true, false, true, false, "Jockey8"},
        {0, true, false, false, false, "CPU"},    {1, true, true, true, false, "Jockey8"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.displayJockey ? " jockeys" : " owners") +
                     (c.tournament ? " tournament" : ""));
        RunV::gRaceListSelectJockeyAI = c.mode;
        mainF->lDisplayJockey = c.displayJockey;
        WinHorseF::gWinHorseRun = c.tournament;
        Draw();
        EXPECT_EQ(TextAt(421, 102), (c.jockeyHeader ? TxtF::TXT_JockeyName : TxtF::TXT_Trainer).ToUTF8());
        const auto button = PicturesNamed("RD_change_btn");
        EXPECT_EQ(button.size(), c.button ? 1u : 0u);
        if (!button.empty())
        {
            EXPECT_EQ(button[0].x, 420);
            EXPECT_EQ(button[0].y, 103);
        }
        EXPECT_EQ(TextAt(421, RowTop(1)), c.cell);
    }
}

// Under the trainers' header the player's own runner and another player's
// show their owners, a computer runner (no owner id, or one below 0) the
// computer; in each language its own word.
TEST_F(RaceResultTest, TheTrainersColumnNamesTheComputerForItsRunners)
{
    Finish({5, 2, 4, 3, 1, 6, 7, 8});
    RunV::gRaceListSelectJockeyAI = 1;
    (*RunV::gRacUserID)[2] = 0;  // the player, without a member id yet
    (*RunV::gRacUserName)[2] = "1Stable";
    (*RunV::gRacUserID)[4] = 7777;
    (*RunV::gRacUserID)[3] = -2;
    Draw();
    EXPECT_EQ(TextAt(421, 102), TxtF::TXT_Trainer.ToUTF8());
    EXPECT_EQ(TextAt(421, RowTop(1)), "CPU");
    EXPECT_EQ(TextAt(421, RowTop(2)), "Stable");
    EXPECT_EQ(TextAt(421, RowTop(3)), "Owner4");
    EXPECT_EQ(TextAt(421, RowTop(4)), "CPU");
    mainF->lDisplayJockey = true;
    Draw();
    for (int32_t row = 1; row <= 4; ++row)
        EXPECT_EQ(TextAt(421, RowTop(row)), "Jockey" + std::to_string(GateIn(row))) << row;
    mainF->lDisplayJockey = false;
    for (const auto& [language, word] : {std::pair{2, "電腦"}, std::pair{3, "CPU"}, std::pair{4, "电脑"}})
    {
        PubF::gLang = language;
        Draw();
        bool drawn = false;
        for (const guitest::FakeDraw& draw : Draws("label"))
            drawn = drawn || draw.text == word;
        EXPECT_TRUE(drawn) << language;
    }
}

// ---- The rows ---------------------------------------------------------------------------

TEST_F(RaceResultTest, RowFourShowsThePlayersHorseWhenItFinishedOutsideTheFirstThree)
{
    struct Case
    {
        int32_t playerPlace;  // 0: no horse of the player
        std::vector<int32_t> places;
        int32_t barRow;
    };
    const Case cases[] = {
        {0, {1, 2, 3, 4}, 0}, {1, {1, 2, 3, 4}, 1}, {3, {1, 2, 3, 4}, 3},
        {4, {1, 2, 3, 4}, 4}, {6, {1, 2, 3, 6}, 4}, {8, {1, 2, 3, 8}, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("player in place " + std::to_string(c.playerPlace));
        // Gates 1 to 8 finish in gate order except that the player's gate
        // 2 swaps with the runner of its place.
        std::vector<int32_t> order = {1, 3, 4, 5, 6, 7, 8, 2};
        if (c.playerPlace > 0)
        {
            order.erase(order.end() - 1);
            order.insert(order.begin() + (c.playerPlace - 1), 2);
        }
        Finish(order);
        RunV::gRacUserControlHorse = c.playerPlace > 0 ? 2 : 0;
        Draw();
        for (int32_t row = 1; row <= 4; ++row)
        {
            const int32_t place = c.places[size_t(row - 1)];
            const int32_t gate = GateIn(place);
            EXPECT_EQ(TextAt(63, RowTop(row)), std::to_string(gate)) << row;
            const std::string horse = gate == 2 ? "Mine" : "Horse" + std::to_string(gate);
            EXPECT_EQ(TextAt(114, RowTop(row)), horse) << row;
            if (place > 1)
            {
                EXPECT_EQ(TextAt(10, RowTop(row)), std::to_string(place)) << row;
            }
            // Time of the row's runner; margin of the runner just ahead.
            EXPECT_EQ(TextAt(803, RowTop(row)), RunF::DispRacTime(70000 + 100 * (place - 1), 2).ToUTF8()) << row;
        }
        // The player's bar marks its row; every other row is a computer's.
        for (int32_t row = 1; row <= 4; ++row)
        {
            const float top = float(149 + 51 * (row - 1));
            int32_t mine = 0, red = 0;
            for (const BoardPicture& p : Pictures())
                if (p.y == top && p.x == 7)
                {
                    mine += p.name == "RS_result_bar";
                    red += p.name == "RS_result_bar_red";
                }
            EXPECT_EQ(mine, row == c.barRow ? 1 : 0) << row;
            EXPECT_EQ(red, row == c.barRow ? 0 : 1) << row;
        }
    }
}

TEST_F(RaceResultTest, MarginsAreThoseOfTheRunnerJustAhead)
{
    Finish({1, 3, 4, 5, 6, 2, 7, 8});
    (*RunV::gRacRunWinDistance)[1] = 3;     // 1st by a nose
    (*RunV::gRacRunWinDistance)[3] = 40;    // 2nd by a head
    (*RunV::gRacRunWinDistance)[6] = 0;     // 5th level with the player's 6th
    Draw();
    EXPECT_FALSE(TextAt(651, RowTop(1)).has_value());
    EXPECT_EQ(TextAt(651, RowTop(2)), RunF::getWinDistance(3, 1).ToUTF8());
    EXPECT_EQ(TextAt(651, RowTop(3)), RunF::getWinDistance(40, 1).ToUTF8());
    EXPECT_EQ(TextAt(651, RowTop(4)), TxtF::WIN_Level.ToUTF8());
    EXPECT_EQ(TxtF::WIN_Nose.ToUTF8(), *TextAt(651, RowTop(2)));
    EXPECT_EQ(TxtF::WIN_Head.ToUTF8(), *TextAt(651, RowTop(3)));
}

TEST_F(RaceResultTest, DeadHeats)
{
    // For first: place 2 shows the WIN sign in row 2, no number.
    Finish({1, 2, 3, 4, 5, 6, 7, 8});
    RunV::gRacUserControlHorse = 0;
    (*RunV::gRacRunTime)[2] = (*RunV::gRacRunTime)[1];
    Draw();
    auto signs = PicturesNamed("RS_WIN_sign");
    ASSERT_EQ(signs.size(), 2u);
    EXPECT_EQ(signs[0].y, 151);
    EXPECT_EQ(signs[1].y, 202);
    EXPECT_EQ(signs[1].x, 14);
    EXPECT_FALSE(TextAt(10, RowTop(1)).has_value());
    EXPECT_FALSE(TextAt(10, RowTop(2)).has_value());
    EXPECT_EQ(TextAt(10, RowTop(3)), "3");
    // For second: place 3 reads 2. For third: place 4 still reads 4.
    Finish({1, 2, 3, 4, 5, 6, 7, 8});
    (*RunV::gRacRunTime)[3] = (*RunV::gRacRunTime)[2];
    (*RunV::gRacRunTime)[4] = (*RunV::gRacRunTime)[3];
    Draw();
    EXPECT_EQ(PicturesNamed("RS_WIN_sign").size(), 1u);
    EXPECT_EQ(TextAt(10, RowTop(2)), "2");
    EXPECT_EQ(TextAt(10, RowTop(3)), "2");
    EXPECT_EQ(TextAt(10, RowTop(4)), "4");
}

// The time limit placed it (minus its place for a time): it has no time,
// and the cell says so; the margin of the runner ahead reads as none.
TEST_F(RaceResultTest, ARunnerThatDidNotFinishIsSaidNotToHaveAndHasNoMargin)
{
    Finish({1, 3, 4, 2, 5, 6, 7, 8});
    (*RunV::gRacRunTime)[2] = -4;
    (*RunV::gRacRunWinDistance)[4] = 9999;
    Draw();
    EXPECT_EQ(TextAt(803, RowTop(4)), "Not finished");
    EXPECT_EQ(TextAt(651, RowTop(4)), TxtF::WIN_Nil.ToUTF8());
    // Finished runners keep their times; a time of 0 is none either.
    EXPECT_EQ(TextAt(803, RowTop(3)), RunF::DispRacTime(70000 + 200, 2).ToUTF8());
    (*RunV::gRacRunTime)[2] = 0;
    PubF::gLang = 3;
    Draw();
    EXPECT_EQ(TextAt(803, RowTop(4)), "完走せず");
}

TEST_F(RaceResultTest, NamesOfComputerAndOtherPlayersRunners)
{
    Finish({3, 4, 5, 2, 1, 6, 7, 8});
    (*RunV::gRacUserID)[4] = 7777;  // another player's runner
    (*RunV::gRacHORName)[4] = "1Visitor";
    (*RunV::gRacUserID)[5] = -3;    // no owner: named as a computer's
    Draw();
    // The computer's name is drawn whole; the other player's without its
    // tag; neither bar for the other player.
    EXPECT_EQ(TextAt(114, RowTop(1)), "Horse3");
    EXPECT_EQ(TextAt(114, RowTop(2)), "Visitor");
    EXPECT_EQ(TextAt(114, RowTop(3)), "Horse5");
    EXPECT_EQ(TextAt(114, RowTop(4)), "Mine");
    EXPECT_EQ(TextAt(421, RowTop(2)), "Owner4");
    int32_t row2Bars = 0, row3Bars = 0;
    for (const BoardPicture& p : Pictures())
    {
        row2Bars += p.y == 200 && p.x == 7;
        row3Bars += p.y == 251 && p.x == 7;
    }
    EXPECT_EQ(row2Bars, 0);
    EXPECT_EQ(row3Bars, 0);
}

// ---- Record, photo, training effects --------------------------------------------------

TEST_F(RaceResultTest, ANewRecordPulsesItsLight)
{
    Draw();
    EXPECT_TRUE(PicturesNamed("RS_new_record").empty());
    mainF->lSaveRecordTime = 2;
    RunV::gTimeElapsed = 100;
    Draw();
    const auto record = PicturesNamed("RS_new_record");
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].x, 650);
    EXPECT_EQ(record[0].y, 154);
    auto light = PicturesNamed("RS_new_record_light");
    ASSERT_EQ(light.size(), 1u);
    EXPECT_NEAR(light[0].alpha, 0.65f, 0.01f);
    // 6.5 units a millisecond: over the top after 154 ms, then falling.
    Draw();
    EXPECT_NEAR(PicturesNamed("RS_new_record_light")[0].alpha, 1.0f, 0.01f);
    Draw();
    EXPECT_NEAR(PicturesNamed("RS_new_record_light")[0].alpha, 0.35f, 0.01f);
}

TEST_F(RaceResultTest, TheFinishPhotoUnderItsCoverOrTheCoverAlone)
{
    Draw();
    for (const BoardPicture& p : Pictures())
        EXPECT_NE(p.name, "?");
    auto cover = PicturesNamed("RS_photo_cover");
    ASSERT_EQ(cover.size(), 1u);
    EXPECT_EQ(cover[0].y, 362);
    mainF->TexPhoto = vx::New<VexelEngine::RenderTexture>();
    mainF->TexPhoto->m_VexelRuntimeReferenceData.instanceID = 99;
    Draw();
    const auto all = Pictures();
    size_t photo = all.size(), coverAt = all.size();
    for (size_t i = 0; i < all.size(); ++i)
    {
        if (all[i].name == "?" && all[i].w == 384 && all[i].h == 256)
            photo = i;
        if (all[i].name == "RS_photo_cover")
            coverAt = i;
    }
    ASSERT_LT(photo, all.size());
    EXPECT_EQ(all[photo].x, 15);
    EXPECT_EQ(all[photo].y, 373);
    EXPECT_LT(photo, coverAt);
}

TEST_F(RaceResultTest, TrainingEffectsStackOnlyTheLinesThatChanged)
{
    mainF->lHorseChange = "1~0~2~0~0~0~0~";
    Draw();
    const auto bars = PicturesNamed("RS_bar1");
    // Two effect lines, then the rating's strip.
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].x, 414);
    EXPECT_EQ(bars[0].y, 378);
    EXPECT_EQ(bars[1].x, 414);
    EXPECT_EQ(bars[1].y, 413);
    EXPECT_EQ(bars[2].x, 683);
    const auto up = PicturesNamed("TR_arrow_up"), down = PicturesNamed("TR_arrow_down");
    ASSERT_EQ(up.size(), 1u);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(up[0].x, 592);
    EXPECT_EQ(up[0].y, 377);
    EXPECT_EQ(down[0].y, 412);
    EXPECT_EQ(TextAt(418, 381), TxtF::TXT_Speed.ToUTF8());
    EXPECT_EQ(TextAt(418, 416), TxtF::TXT_Start.ToUTF8());

    // Damaged parts count as 0; any code above 1 falls; a part past the
    // last is missing.
    struct Case
    {
        const char* change;
        int32_t up, down;
    };
    const Case cases[] = {{"", 0, 0}, {"x~~abc~", 0, 0}, {"0~0~0~0~0~0~1~", 1, 0}, {"9~1e300~-1~1.9~NaN~", 1, 2},
                          {"1~1~1~1~1~1~1~1~1~", 7, 0}, {"1", 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        mainF->lHorseChange = c.change;
        Draw();
        EXPECT_EQ(PicturesNamed("TR_arrow_up").size(), size_t(c.up));
        EXPECT_EQ(PicturesNamed("TR_arrow_down").size(), size_t(c.down));
        EXPECT_EQ(PicturesNamed("RS_bar1").size(), size_t(c.up + c.down + 1));
    }
}

TEST_F(RaceResultTest, ATrainEffectLineReturnsTheNextPosition)
{
    VexelEngine::Vector2 next;
    Repaint([&] { next = mainF->DrawTrainEffect(0, "x", VexelEngine::Vector2(10, 20)); });
    EXPECT_EQ(next.y, 20);
    EXPECT_TRUE(Pictures().empty());
    Repaint([&] { next = mainF->DrawTrainEffect(2, "x", VexelEngine::Vector2(10, 20)); });
    EXPECT_EQ(next.x, 10);
    EXPECT_EQ(next.y, 55);
    // A position that is no number or far off draws without failing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Repaint([&] { next = mainF->DrawTrainEffect(1, "x", VexelEngine::Vector2(nan, 1e30f)); });
    EXPECT_TRUE(std::isnan(next.x));
}

// ---- Rating and prize ------------------------------------------------------------------------

TEST_F(RaceResultTest, TheRatingWithItsChange)
{
    struct Case
    {
        int32_t before, after;
        const char* text;
    };
    for (const Case& c : {Case{58, 58, "58"}, Case{57, 60, "60 (+3)"}, Case{60, 58, "58 (-2)"},
                          Case{INT_MIN, 5, "5 (+2147483653)"}})
    {
        mainF->lOldHORPoint = c.before;
        (*HorseInfoF::gHORPoint)[3] = c.after;
        Draw();
        EXPECT_EQ(TextAt(687, 381), TxtF::TXT_Rating.ToUTF8());
        EXPECT_EQ(TextAt(821, 381), c.text);
    }
    // A horse index outside the stable: the label without a value.
    HorseInfoF::gCurHORNo = 51;
    Draw();
    EXPECT_TRUE(TextAt(687, 381).has_value());
    EXPECT_FALSE(TextAt(821, 381).has_value());
}

TEST_F(RaceResultTest, ThePrizePanel)
{
    // Nothing won: no panel and no double sign, whatever the reply said.
    MainF::gHaveCreditsX2 = 1;
    Draw();
    EXPECT_FALSE(Drew(TxtF::TXT_Prize.ToUTF8()));
    EXPECT_TRUE(PicturesNamed("SH_x2").empty());

    // 105 of 150 after a jockey's share: shadow and text, the share line.
    MainF::gWinActualCredits = 105;
    mainF->lWinCredits = 150;
    Draw();
    EXPECT_EQ(TextAt(681, 441), TxtF::TXT_Prize.ToUTF8());
    EXPECT_EQ(TextAt(679, 440), TxtF::TXT_Prize.ToUTF8());
    EXPECT_EQ(TextAt(681, 491), "105");
    EXPECT_EQ(TextAt(679, 490), "105");
    const std::string share = ComHorseF::getJockeyValue(2, 5).ToUTF8();
    EXPECT_FALSE(share.empty());
    EXPECT_EQ(TextAt(679, 555), TxtF::TXT_JockeyPrize.ToUTF8() + " 45 (" + share + "%)");
    const auto x2 = PicturesNamed("SH_x2");
    ASSERT_EQ(x2.size(), 1u);
    EXPECT_EQ(x2[0].x, 853);
    EXPECT_EQ(x2[0].y, 481);

    // The whole prize: no share line.
    MainF::gHaveCreditsX2 = 0;
    mainF->lWinCredits = 105;
    Draw();
    EXPECT_TRUE(TextAt(679, 490).has_value());
    EXPECT_FALSE(TextAt(679, 555).has_value());
    EXPECT_TRUE(PicturesNamed("SH_x2").empty());
}

TEST_F(RaceResultTest, ATournamentRaceShowsItsDescriptionAndEndsAfterTheTrainingEffects)
{
    WinHorseF::NewSchedule(2);
    (*WinHorseF::gWHSDesc)[2] = "Autumn Cup";
    WinHorseF::gSelectWinHorse = 2;
    WinHorseF::gWinHorseRun = true;
    RunV::gRaceListSelectJockeyAI = 1;
    MainF::gWinActualCredits = 500;
    mainF->lHorseChange = "0~1~0~0~0~0~0~";
    Draw();
    EXPECT_EQ(TextAt(165, 13), "Autumn Cup");
    EXPECT_TRUE(PicturesNamed("RD_change_btn").empty());
    EXPECT_EQ(PicturesNamed("TR_arrow_up").size(), 1u);
    EXPECT_EQ(PicturesNamed("RS_bar1").size(), 1u);
    EXPECT_FALSE(Drew(TxtF::TXT_Rating.ToUTF8()));
    EXPECT_FALSE(Drew(TxtF::TXT_Prize.ToUTF8()));
    // A tournament no longer in the schedule has no title to show.
    WinHorseF::gSelectWinHorse = 7;
    Draw();
    EXPECT_EQ(TextAt(165, 13), "");
}

// ---- Missing and damaged values -----------------------------------------------------------------

TEST_F(RaceResultTest, WithoutAnyPictureTheTextsStillShow)
{
    mainF = vx::New<MainF>();
    mainF->lSaveRecordTime = 1;
    mainF->lHorseChange = "1~2~";
    MainF::gWinActualCredits = 10;
    MainF::gHaveCreditsX2 = 1;
    Draw();
    EXPECT_TRUE(Pictures().empty());
    EXPECT_EQ(TextAt(63, RowTop(1)), "8");
    EXPECT_EQ(TextAt(418, 381), TxtF::TXT_Speed.ToUTF8());
    EXPECT_EQ(TextAt(418, 416), TxtF::TXT_Stamina.ToUTF8());
    EXPECT_EQ(TextAt(679, 490), "10");
}

TEST_F(RaceResultTest, DamagedValuesDrawWithoutFailing)
{
    // A place nobody took and a gate outside the field leave their rows
    // empty; the other rows show.
    Finish({8, 5, 99, 0, 4, 3, 2, 1});
    RunV::gRacUserControlHorse = 0;
    RunV::gRacDistance = std::numeric_limits<float>::quiet_NaN();
    (*RunV::gRacRunWinDistance)[8] = INT64_MAX;
    (*RunV::gRacUserJockeyID)[0] = INT64_MAX;
    MainF::gWinActualCredits = 1;
    mainF->lWinCredits = INT_MAX;
    RunV::gTimeElapsed = std::numeric_limits<float>::infinity();
    mainF->lSaveRecordTime = 1;
    EXPECT_NO_THROW(Draw());
    EXPECT_EQ(TextAt(63, RowTop(1)), "8");
    EXPECT_EQ(TextAt(63, RowTop(2)), "5");
    EXPECT_TRUE(TextAt(651, RowTop(2)).has_value());
    EXPECT_FALSE(TextAt(63, RowTop(3)).has_value());
    EXPECT_FALSE(TextAt(63, RowTop(4)).has_value());
    EXPECT_EQ(TextAt(679, 555), TxtF::TXT_JockeyPrize.ToUTF8() + " 2147483646 (%)");
}
}  // namespace
