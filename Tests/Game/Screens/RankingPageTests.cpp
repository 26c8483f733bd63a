// The ranking, history and cup record pages as the GUI receives them: the
// world ranking, the championship and horse championship rankings with
// the gift-horse list, the two histories and the running cup record. Each
// picture has a height of its own, so a draw tells which picture it was;
// the pages' text fonts are set to the unit scale, so a label's rectangle
// is its design rectangle (names are scaled back by their name font).
#include "ScreenKitTestSupport.h"

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "Game/ComHorseF.h"
#include "Game/DataProcF.h"
#include "Game/DateTime.h"
#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/PubF.h"
#include "Game/TxtF.h"
#include "Game/UserInfoF.h"

namespace
{
// One texture draw seen by a test: the name its height was registered under, or "?" for a height
// nobody registered, and its top left corner in screen units.
struct PagePicture
{
    std::string name;
    float x, y;
};

// One label draw. The rectangle is as drawn when it comes from Texts(), but in rounded design
// units when it comes from TextAt(), which undoes a name font's scale.
struct PageText
{
    std::string text;
    float x, y, w, h;
    VexelEngine::Color32 colour;
};

// Gives the page textures pictures of distinct heights, paints one page, then reads the recorded
// draws back as named pictures and labels. The pages take their data from static tables and
// globals, so a test fills those first and then calls Draw; the queries see the last Draw only.
class RankingPageTest : public ScreenKitTest
{
protected:
    void SetUp() override
    {
        ScreenKitTest::SetUp();
        // The horse, jockey and race tables must be loaded before a page draws, since the tests
        // look up expected names in the same tables.
        ComHorseF::ClassInit();
        ComHorseF::LoadAll();
        // The expected titles are the English ones, so the language is fixed before the texts are
        // built.
        PubF::gLang = 1;
        TxtF::Init_Text();
        for (VexelEngine::Vector3* font : {&TxtF::gFont_14_14, &TxtF::gFont_11_12, &TxtF::gFont_1_1_2,
                                           &TxtF::gFont_08_1_2, &TxtF::gFont_1_1, &TxtF::gFont_11_11,
                                           &TxtF::gFont_09_09, &TxtF::gFont_11_11_J})
            *font = VexelEngine::Vector3(1, 1, 0);
        // Empties the ranking tables and refresh times an earlier test may have left, so a page
        // starts with no table until the test creates one.
        UserInfoF::ClassInit();
        UserInfoF::gRankingStart = 1;
        // The jockey switch and the player id are statics that outlive the fixture, so their
        // values are kept here and put back in TearDown.
        m_SavedOpenJockey = LangF::gOpenJockey;
        LangF::gOpenJockey = true;
        m_SavedUserID = HorseInfoF::gUserID;
        // Id 0 stands for a player without an id. Empty table rows hold 0 too, so a page must not
        // take such a row for the player's own.
        HorseInfoF::gUserID = 0;
        screen = vx::New<UserInfoF>();
// The texture lists call this macro once per name, so a field TexUD_btn_AI is registered as
// "UD_btn_AI". That is why the tests name pictures without the Tex prefix.
#define RANKING_PAGE_TEST_PICTURE(name) Give(screen->Tex##name, #name);
        VX_USERINFOF_SCREEN_TEXTURES(RANKING_PAGE_TEST_PICTURE)
        VX_USERINFOF_PAGE_TEXTURES(RANKING_PAGE_TEST_PICTURE)
#undef RANKING_PAGE_TEST_PICTURE
        Give(screen->TexUD_TP_PIC, "UD_TP_PIC");
        // This texture sits in an array, so it gets its name by hand; entry 1 is the badge looked
        // for on the friends page.
        Give((*screen->TexHI_number_tag)[1], "HI_number_tag1");
        // The pages' own backgrounds are loaded by name.
        GetGameEngine().resourcesLoad = [this](const vx::String& name) {
            // Counts the loads per name, so a test can tell a background loaded once from one
            // loaded again on the next paint. The fresh picture is registered like the others and
            // is recognised when drawn.
            ++loads[name.ToUTF8()];
            vx::Ref<vx::ScriptObject> picture;
            Give(picture, name.ToUTF8());
            return picture;
        };
    }
    // Undoes what the tests write into statics. The base class is torn down last, mirroring SetUp,
    // where it came first.
    void TearDown() override
    {
        HorseInfoF::gUserCupChampStartDate = "";
        HorseInfoF::gUserCupChampEndDate = "";
        HorseInfoF::gUserCupChampStr = "";
        HorseInfoF::gUserCupChampJStr = "";
        HorseInfoF::gUserCupChampCurTotal = 0;
        HorseInfoF::gUserCupChampCurJTotal = 0;
        HorseInfoF::gUserFacebookID = "";
        HorseInfoF::gUserRegFBCoin = 0;
        screen = nullptr;
        UserInfoF::ClassInit();
        LangF::gOpenJockey = m_SavedOpenJockey;
        HorseInfoF::gUserID = m_SavedUserID;
        // The engine hooks set by SetUp and by the status test hold references to the fixture or
        // to a local clock, so they must not outlive the test.
        ResetGameEngine();
        // SetUp forced the static fonts to the unit scale; left that way they would shift the
        // labels of later tests.
        TxtF::Init_Font(1);
        ScreenKitTest::TearDown();
    }
    // Each call uses up one height, so two pictures never share one. Giving the same name twice is
    // fine: both heights then lead to that name.
    void Give(vx::Ref<vx::ScriptObject>& field, const std::string& name)
    {
        field = kit::Picture(40, m_NextHeight);
        m_ByHeight[m_NextHeight++] = name;
    }

    // Takes a pointer to one of the screen's page methods and runs it inside a repaint event. Old
    // draws are cleared first, so a count such as "one bar" covers this paint alone.
    template <class Page>
    void Draw(Page page)
    {
        guitest::GUIState().draws.clear();
        Repaint([&] { ((*screen).*page)(); });
    }
    // Keeps the drawing order, which the first test uses to check that the background comes before
    // the rows.
    std::vector<PagePicture> Pictures() const
    {
        std::vector<PagePicture> shown;
        for (const guitest::FakeDraw& draw : guitest::GUIState().draws)
            if (draw.what == "texture")
            {
                // Works for pictures drawn at their own height. One stretched to another size,
                // such as the 37-unit friend pictures, finds no entry and becomes "?".
                const auto found = m_ByHeight.find(int32_t(draw.position.m_Height));
                shown.push_back({found != m_ByHeight.end() ? found->second : "?", draw.position.m_XMin,
                                 draw.position.m_YMin});
            }
        return shown;
    }
    std::vector<PagePicture> PicturesNamed(const std::string& name) const
    {
        std::vector<PagePicture> shown;
        for (const PagePicture& p : Pictures())
            if (p.name == name)
                shown.push_back(p);
        return shown;
    }
    bool PictureAt(const std::string& name, float x, float y) const
    {
        // Compares exactly, without a tolerance, so the coordinates passed in must be the drawn
        // ones to the unit.
        for (const PagePicture& p : PicturesNamed(name))
            if (p.x == x && p.y == y)
                return true;
        return false;
    }
    // Labels in design units: unit-scale texts as drawn, names scaled back
    // by the English name font of their size.
    std::vector<PageText> Texts() const
    {
        std::vector<PageText> texts;
        for (const guitest::FakeDraw& draw : Draws("label"))
        {
            const VexelEngine::Rect& r = draw.position;
            texts.push_back({draw.text, r.m_XMin, r.m_YMin, r.m_Width, r.m_Height, draw.color});
        }
        return texts;
    }
    // The label whose rectangle starts at (x, y) at the unit scale or at a
    // name font's scale.
    std::optional<PageText> TextAt(float x, float y, float nameScale = 1.1f, float nameScaleY = 0) const
    {
        // Most name fonts scale both axes alike, so a nameScaleY of 0 means "same as nameScale".
        // The friends' names pass 0.85 and 1.0 because only their width is squeezed.
        const float sy = nameScaleY > 0 ? nameScaleY : nameScale;
        // Tries each label at the unit scale and then at the name scale. A name with design x 74
        // in a 1.1 font is drawn at about 67.27, and 67.27 * 1.1 rounds back to 74. The first
        // match in drawing order wins.
        for (const PageText& t : Texts())
            for (auto [scaleX, scaleY] : {std::pair<float, float>{1.0f, 1.0f}, std::pair<float, float>{nameScale, sy}})
                if (std::round(t.x * scaleX) == x && std::round(t.y * scaleY) == y)
                    return PageText{t.text, x, y, std::round(t.w * scaleX), std::round(t.h * scaleY), t.colour};
        return std::nullopt;
    }
    std::string TextOr(float x, float y, float nameScale = 1.1f, float nameScaleY = 0) const
    {
        const auto t = TextAt(x, y, nameScale, nameScaleY);
        return t ? t->text : "<none>";
    }
    bool Drew(const std::string& text) const
    {
        for (const PageText& t : Texts())
            if (t.text == text)
                return true;
        return false;
    }
    static bool IsYellow(VexelEngine::Color32 c) { return c.r == 255 && c.g == 235 && c.b == 4; }
    // Half of 255 is 127.5, which may become 127 or 128 when stored as a byte, so both count as
    // grey. Alpha is not checked.
    static bool IsGrey(VexelEngine::Color32 c) { return c.r == c.g && c.g == c.b && c.r >= 127 && c.r <= 128; }
    static bool IsWhite(VexelEngine::Color32 c) { return c.r == 255 && c.g == 255 && c.b == 255; }
    // Puts a name into the coded form the tables hold. The leading "1" given by the tests is not
    // part of the shown name: "1Ann" appears on the page as "Ann".
    static std::string Coded(const std::string& name) { return PubF::gStrToUTF8(vx::String(name)).ToUTF8(); }

    vx::Ref<UserInfoF> screen;
    std::map<std::string, int> loads;

private:
    std::map<int32_t, std::string> m_ByHeight;
    // Counts up by one per picture. Starting at 3000 keeps the registered heights clear of small
    // drawn sizes such as the 37-unit picture box.
    int32_t m_NextHeight = 3000;
    bool m_SavedOpenJockey = true;
    int64_t m_SavedUserID = 0;
};

// ---- World ranking ----------------------------------------------------------------------

TEST_F(RankingPageTest, AnEmptyWorldRankingShowsItsFrameTitleAndRankNumbersOnly)
{
    // Entry 0 is unused, so 1001 entries give the ranks 1 to 1000.
    UserInfoF::NewTable(UserInfoF::Ranking::Trainer, 1001);
    screen->lWorldScreen = 1;
    screen->TexUD_ranking_bg1 = nullptr;  // the page loads its own backgrounds
    Draw(&UserInfoF::Draw_WorldRanking);
    const auto all = Pictures();
    // The least a full frame needs: one top, ten row strips and one bottom. Asserted, because the
    // lines below index the first eleven.
    ASSERT_GE(all.size(), 12u);
    EXPECT_EQ(all[0].name, "UD_ranking_bg1");
    for (int k = 0; k < 10; ++k)
    {
        EXPECT_EQ(all[size_t(1 + k)].name, "UD_ranking_bg2");
        // Ten strips of 46 units from 92 end at 92 + 460 = 552, which is where the bottom picture
        // has to start.
        EXPECT_EQ(all[size_t(1 + k)].y, 92 + 46 * k);
    }
    EXPECT_TRUE(PictureAt("UD_ranking_bg3", 0, 552));
    EXPECT_EQ(loads["UD_ranking_bg1"], 1);
    EXPECT_TRUE(PictureAt("UD_btn_Jockey", 860, 75));
    EXPECT_TRUE(PictureAt("UD_btn_AI", 860, 141));
    EXPECT_EQ(TextOr(8, 8), "Trainers' Record");
    EXPECT_EQ(TextOr(75, 52), "Trainer");
    // The rank numbers come from the page start, not from the table, so they show even with every
    // row empty.
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(TextOr(19, 98 + 46 * r), std::to_string(1 + r));
    // Rank, name and nothing else per row: 10 ranks, 10 empty names, two titles.
    EXPECT_EQ(Texts().size(), 22u);
    // The player's id is 0 and so is that of each empty row; a plain comparison of the two would
    // mark all ten.
    EXPECT_TRUE(PicturesNamed("UD_ranking_palyer_bar").empty());
    EXPECT_TRUE(PicturesNamed("UD_ranking_page_L").empty());
    EXPECT_TRUE(PictureAt("UD_ranking_page_R", 772, 4));
    // Drawn again: the backgrounds are not loaded twice.
    Draw(&UserInfoF::Draw_WorldRanking);
    EXPECT_EQ(loads["UD_ranking_bg1"], 1);
}

// Fills ranks 11 to 20, the second page, with values that tell the columns apart: rank 11 has 11,
// 22, 0, -4 and 5000000011.
TEST_F(RankingPageTest, AFullJockeyPageMarksThePlayersRowAndLeavesZeroCellsEmpty)
{
    UserInfoF::NewTable(UserInfoF::Ranking::Jockey, 1001);
    for (int32_t i = 11; i <= 20; ++i)
    {
        (*UserInfoF::gJockeyUserID)[i] = 100 + i;
        (*UserInfoF::gJockeyRankName)[i] = PubF::gUTF8ToStr(Coded("1Rider" + std::to_string(i)));
        (*UserInfoF::gJockeyRankINT)[i] = i;
        (*UserInfoF::gJockeyRankG1)[i] = 2 * i;
        (*UserInfoF::gJockeyRankG2)[i] = 0;
        (*UserInfoF::gJockeyRankG3)[i] = -4;  // a damaged count among good ones
        (*UserInfoF::gJockeyRankRace)[i] = 5000000000LL + i;
    }
    // Rank i has user id 100 + i, so 113 is rank 13, the third row of a page that starts at 11.
    // Its bar belongs at 97 + 46 * 2 = 189.
    HorseInfoF::gUserID = 113;
    UserInfoF::gRankingStart = 11;
    screen->lWorldScreen = 2;
    Draw(&UserInfoF::Draw_WorldRanking);
    EXPECT_EQ(TextOr(8, 8), "Jockeys' Record");
    EXPECT_EQ(TextOr(75, 52), "Jockey");
    const auto bars = PicturesNamed("UD_ranking_palyer_bar");
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].x, 15);
    EXPECT_EQ(bars[0].y, 97 + 46 * 2);
    for (int r = 0; r < 10; ++r)
    {
        const int i = 11 + r;
        const float y = 98 + 46 * r;
        EXPECT_EQ(TextOr(19, y), std::to_string(i));
        // Names sit one unit above the row's other cells, at 97 instead of 98, and are drawn in a
        // scaled font that TextAt undoes.
        EXPECT_EQ(TextOr(74, 97 + 46 * r), "Rider" + std::to_string(i));
        const auto intCell = TextAt(395, y);
        ASSERT_TRUE(intCell);
        EXPECT_EQ(intCell->text, std::to_string(i));
        EXPECT_TRUE(IsYellow(intCell->colour));
        EXPECT_EQ(TextOr(484, y), std::to_string(2 * i));
        EXPECT_FALSE(TextAt(573, y)) << "a zero count stays empty";
        EXPECT_FALSE(TextAt(662, y)) << "a negative count stays empty";
        const auto races = TextAt(751, y);
        ASSERT_TRUE(races);
        // 5000000011 does not fit 32 bits, so this cell fails if the race count is narrowed on its
        // way to the label.
        EXPECT_EQ(races->text, std::to_string(5000000000LL + i));
        EXPECT_TRUE(IsGrey(races->colour));
    }
    // Page start 11 lies between the first page and the last, so both arrows show.
    EXPECT_EQ(PicturesNamed("UD_ranking_page_L").size(), 1u);
    EXPECT_EQ(PicturesNamed("UD_ranking_page_R").size(), 1u);
}

TEST_F(RankingPageTest, WorldRankingArrowsFollowThePageStartAndNoPlayerIdMarksNoRow)
{
    UserInfoF::NewTable(UserInfoF::Ranking::Trainer, 1001);
    screen->lWorldScreen = 1;
    struct Case
    {
        int32_t start;
        bool left, right;
    };
    // Pages hold ten ranks and the table ends at 1000. Start 981 still has 991 to 1000 after it,
    // while 991 is the last page and loses the right arrow.
    for (const Case& c : {Case{1, false, true}, Case{11, true, true}, Case{981, true, true}, Case{991, true, false}})
    {
        UserInfoF::gRankingStart = c.start;
        Draw(&UserInfoF::Draw_WorldRanking);
        EXPECT_EQ(!PicturesNamed("UD_ranking_page_L").empty(), c.left) << c.start;
        EXPECT_EQ(!PicturesNamed("UD_ranking_page_R").empty(), c.right) << c.start;
        // Empty rows hold user id 0, as does a player without one.
        EXPECT_TRUE(PicturesNamed("UD_ranking_palyer_bar").empty());
    }
}

TEST_F(RankingPageTest, AWorldRankingWithoutItsTableOrOutsideItDrawsEmptyRowsAndAnUnknownSideNoRows)
{
    // Tables not created yet, and page starts beyond and before them.
    screen->lWorldScreen = 1;
    // 995 runs off the end of a 1000-rank table halfway down the page, 1001 and 2147483640 lie
    // wholly beyond it, and -20 lies before it. None of them may index an array.
    for (int32_t start : {1, 995, 1001, -20, 2147483640})
    {
        UserInfoF::gRankingStart = start;
        Draw(&UserInfoF::Draw_WorldRanking);
        EXPECT_EQ(TextOr(19, 98), std::to_string(int64_t(start))) << start;
        // From 2147483640 the tenth row is 2147483649, past the 32-bit range, so the row number
        // has to be computed in 64 bits.
        EXPECT_EQ(TextOr(19, 98 + 46 * 9), std::to_string(int64_t(start) + 9)) << start;
    }
    // Side 3 is neither trainer nor jockey: no title, header or rows are drawn, yet the arrows,
    // which depend on the page start, remain.
    screen->lWorldScreen = 3;
    LangF::gOpenJockey = false;
    UserInfoF::gRankingStart = 1;
    Draw(&UserInfoF::Draw_WorldRanking);
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(PicturesNamed("UD_btn_Jockey").empty());
    EXPECT_TRUE(PicturesNamed("UD_btn_AI").empty());
    EXPECT_EQ(PicturesNamed("UD_ranking_page_R").size(), 1u);
}

// ---- Championship and the gift-horse list ---------------------------------------------------

TEST_F(RankingPageTest, TheChampionshipShowsDatesOwnCountsRowsAndTheOpenGiftHorseList)
{
    // 501 entries give the ranks 1 to 500. Only rank 3 is filled, so each value found in the rows
    // must come from it.
    UserInfoF::NewTable(UserInfoF::Ranking::Champ, 501);
    UserInfoF::gChampStartDate = "2024/06/01";
    UserInfoF::gChampEndDate = "2024/06/30";
    (*UserInfoF::gChampUserID)[3] = 42;
    (*UserInfoF::gChampRankName)[3] = PubF::gUTF8ToStr(Coded("1Ann"));
    (*UserInfoF::gChampRankG3)[3] = 7;
    (*UserInfoF::gChampCoin)[3] = 12;
    (*UserInfoF::gChampCredits)[3] = 3000000000LL;
    (*UserInfoF::gChampNoofHorse)[3] = 2;
    (*UserInfoF::gChampHorseList)[3] = "5~0~7~";
    // Matches the user id stored at rank 3, which makes that row the player's own and puts the bar
    // on it.
    HorseInfoF::gUserID = 42;
    // The player's own count of 0 is shown as "0" in the side box, unlike a 0 in a table row,
    // which leaves its cell empty.
    HorseInfoF::gUserChampG1 = 0;
    HorseInfoF::gUserChampG2 = 4;
    HorseInfoF::gUserChampG3 = 1;
    screen->lChampScreen = 1;
    // Holds the rank whose gift-horse list is open, not a number of horses; here it opens the list
    // of rank 3.
    screen->lCMDisplayNoofHorse = 3;
    Draw(&UserInfoF::Draw_ChampRanking);

    const auto dates = TextAt(104, 53);
    ASSERT_TRUE(dates);
    EXPECT_EQ(dates->text, "2024/06/01 - 2024/06/30");
    // The dates line is the blue one: no red, full blue.
    EXPECT_EQ(dates->colour.b, 255);
    EXPECT_EQ(dates->colour.r, 0);
    EXPECT_EQ(TextOr(8, 8), "GI Championships - Trainer");
    EXPECT_EQ(TextOr(75, 94), "Trainer");
    EXPECT_EQ(TextOr(865, 432), "0");
    EXPECT_EQ(TextOr(865, 483), "4");
    EXPECT_EQ(TextOr(865, 534), "1");
    // Rows are 42 units apart from 135, so rank 3 starts at 219. The bar sits there, the name 3
    // units lower and the numbers 4 units lower.
    const float ry = 135 + 42 * 2;
    EXPECT_TRUE(PictureAt("UD_season_palyer_bar", 16, ry));
    EXPECT_EQ(TextOr(19, ry + 4), "3");
    EXPECT_EQ(TextOr(74, ry + 3), "Ann");
    EXPECT_FALSE(TextAt(274, ry + 4));
    EXPECT_EQ(TextOr(452, ry + 4), "7");
    EXPECT_EQ(TextOr(549, ry + 4), "12");
    // 3000000000 is above 2147483647, so the credits must stay 64-bit up to the label.
    EXPECT_EQ(TextOr(642, ry + 4), "3000000000");
    EXPECT_TRUE(PictureAt("UD_btn_6star_select", 735, ry + 2));
    // Only rank 3 has gift horses, so the other nine rows must not offer the button.
    EXPECT_EQ(PicturesNamed("UD_btn_6star_select").size(), 1u);
    const auto number = TextAt(735, ry + 4);
    ASSERT_TRUE(number);
    EXPECT_TRUE(IsYellow(number->colour));
    EXPECT_EQ(number->text, "2");
    EXPECT_TRUE(PictureAt("UD_list_season_box", 860, 407));
    EXPECT_TRUE(PictureAt("UD_btn_HISTORY", 860, 207));
    // The list: id 5 on the first line, the 0 keeps its line, id 7 on the third.
    EXPECT_TRUE(PictureAt("UD_btn_6star_select_box", 65, 117));
    const std::string horse5 = ComHorseF::getHorseValue(5, PubF::gHorseArrID).ToUTF8();
    const std::string horse7 = ComHorseF::getHorseValue(7, PubF::gHorseArrID).ToUTF8();
    // Guards the comparison below: an empty expected name could be matched by an empty label.
    ASSERT_FALSE(horse5.empty());
    // A name scale of 1 limits the search to labels at their drawn place, so no ranking name
    // behind the list can match by scaling.
    EXPECT_EQ(TextOr(106, 137, 1.0f), horse5);
    EXPECT_FALSE(TextAt(106, 179, 1.0f));
    // Items are 42 units apart from 137, so the third is at 137 + 84 = 221. It would move up to
    // 179 if the 0 gave up its line.
    EXPECT_EQ(TextOr(106, 221, 1.0f), horse7);
}

TEST_F(RankingPageTest, GiftHorseListsTakeTwentyItemsAndSkipWhatIsNoHorse)
{
    // Valid horse ids are below the table's length, so the length itself is the first id that is
    // no horse.
    const int32_t horses = ComHorseF::gComHorse->Length();
    struct Case
    {
        std::string list;
        bool raised;
        std::vector<std::pair<float, float>> lines;
    };
    std::string many;
    for (int k = 1; k <= 25; ++k)
        many += std::to_string(k) + "~";
    std::vector<std::pair<float, float>> twenty;
    for (int n = 0; n < 20; ++n)
        twenty.push_back({n < 10 ? 106.0f : 395.0f, 137.0f + 42 * (n % 10)});
    // An item counts only when a "~" closes it, so "5~7" shows one horse and "12" none. Raised
    // lists sit 50 units higher, 87 instead of 137. In the damaged list five items are no horse
    // but keep their lines, so 2.9, the sixth, lands at 137 + 42 * 5 = 347.
    const Case cases[] = {
        {"5~7~", false, {{106, 137}, {106, 179}}},
        {"5~7", false, {{106, 137}}},
        {"0~7~", false, {{106, 179}}},
        {"5~7~", true, {{106, 87}, {106, 129}}},
        {"abc~-3~" + std::to_string(horses) + "~1e300~nan~2.9~", false, {{106, 347}}},
        {"", false, {}},
        {"12", false, {}},
        {many, false, twenty},
    };
    for (const Case& c : cases)
    {
        guitest::GUIState().draws.clear();
        Repaint([&] { screen->DrawGiftHorseList(vx::String(c.list), c.raised); });
        // The box itself is drawn for each list, the empty one included; only its lines depend on
        // the items.
        EXPECT_EQ(PicturesNamed("UD_btn_6star_select_box").size(), 1u);
        const auto texts = Texts();
        // Asserted, because the loop below indexes both lists with the same counter.
        ASSERT_EQ(texts.size(), c.lines.size()) << c.list;
        for (size_t n = 0; n < texts.size(); ++n)
        {
            EXPECT_EQ(std::round(texts[n].x), c.lines[n].first) << c.list;
            EXPECT_EQ(std::round(texts[n].y), c.lines[n].second) << c.list;
            EXPECT_TRUE(IsYellow(texts[n].colour));
        }
    }
}

// Turning the jockey side off removes the side buttons, and the history button moves from 207 up
// to 75 into the freed place.
TEST_F(RankingPageTest, WithoutTheJockeySideTheChampionshipShowsOnlyTheHistoryButtonHigher)
{
    UserInfoF::NewTable(UserInfoF::Ranking::JChamp, 501);
    LangF::gOpenJockey = false;
    screen->lChampScreen = 2;
    UserInfoF::gChampStartDate = "2024/06/01";  // no end date: no dates line
    // Ranks 491 to 500 are the last page of a 500-rank table: a left arrow but no right one.
    UserInfoF::gRankingStart = 491;
    Draw(&UserInfoF::Draw_ChampRanking);
    EXPECT_TRUE(PictureAt("UD_btn_HISTORY", 860, 75));
    EXPECT_TRUE(PicturesNamed("UD_btn_jockey_myself_CUP").empty());
    EXPECT_FALSE(TextAt(104, 53));
    EXPECT_EQ(TextOr(8, 8), "GI Championships - Jockey");
    // The tenth row is at 135 + 42 * 9 + 4 = 517 and shows 491 + 9 = 500.
    EXPECT_EQ(TextOr(19, 135 + 42 * 9 + 4), "500");
    EXPECT_EQ(PicturesNamed("UD_ranking_page_L").size(), 1u);
    EXPECT_TRUE(PicturesNamed("UD_ranking_page_R").empty());
    EXPECT_TRUE(PicturesNamed("UD_btn_6star_select_box").empty());
}

// ---- Horse championship -------------------------------------------------------------------

TEST_F(RankingPageTest, TheHorseChampionshipTitleFollowsItsTypeAndARankBeyondItsTableOpensNoList)
{
    // 101 entries give the ranks 1 to 100. Rank 1 is filled; the others stay empty.
    UserInfoF::NewTable(UserInfoF::Ranking::JHorseChamp, 101);
    (*UserInfoF::gJHorseChampUserName)[1] = PubF::gUTF8ToStr(Coded("1Bo"));
    (*UserInfoF::gJHorseChampHorseName)[1] = PubF::gUTF8ToStr(Coded("1Dash"));
    (*UserInfoF::gJHorseChampTotal)[1] = 30;
    (*UserInfoF::gJHorseChampNoofRace)[1] = 4;
    (*UserInfoF::gJHorseChampNoofHorse)[1] = 1;
    (*UserInfoF::gJHorseChampHorseList)[1] = "3~";
    screen->lHorseChampScreen = 2;
    struct Case
    {
        int32_t type;
        std::string title;
    };
    // The types 10 and 14 have titles, while 8, 15 and the smallest int have none. That value is
    // written as -2147483647 - 1 because 2147483648 alone does not fit an int.
    const Case cases[] = {{10, "Mares' Championships - Jockey"},
                          {14, "4 Stars' Championships - Jockey"},
                          {8, ""},
                          {15, ""},
                          {-2147483647 - 1, ""}};
    for (const Case& c : cases)
    {
        UserInfoF::gHorseChampType = c.type;
        Draw(&UserInfoF::Draw_HorseChampRanking);
        EXPECT_EQ(TextOr(8, 8), c.title) << c.type;
    }
    EXPECT_EQ(TextOr(75, 94), "Jockey");
    EXPECT_EQ(TextOr(296, 94), "Horse");
    EXPECT_EQ(TextOr(75, 138), "Bo");
    EXPECT_EQ(TextOr(296, 138), "Dash");
    const auto total = TextAt(524, 139);
    ASSERT_TRUE(total);
    EXPECT_TRUE(IsYellow(total->colour));
    EXPECT_EQ(TextOr(635, 139), "4");
    // The open list goes by rank in the table, not by the visible page: 100 opens a box while the
    // page shows 1 to 10, even though that rank's list is empty. From 101 on the rank lies outside
    // the table and must open nothing.
    for (int32_t open : {1, 100, 101, 150, 500})
    {
        screen->lCMDisplayNoofHorse = open;
        Draw(&UserInfoF::Draw_HorseChampRanking);
        EXPECT_EQ(PicturesNamed("UD_btn_6star_select_box").size(), open <= 100 ? 1u : 0u) << open;
    }
    // Start 81 still has the page 91 to 100 after it; start 91 is the last page.
    UserInfoF::gRankingStart = 81;
    Draw(&UserInfoF::Draw_HorseChampRanking);
    EXPECT_EQ(PicturesNamed("UD_ranking_page_R").size(), 1u);
    UserInfoF::gRankingStart = 91;
    Draw(&UserInfoF::Draw_HorseChampRanking);
    EXPECT_TRUE(PicturesNamed("UD_ranking_page_R").empty());
    EXPECT_EQ(TextOr(19, 135 + 42 * 9 + 4), "100");
}

// ---- Cup championship ranking ---------------------------------------------------------------

TEST_F(RankingPageTest, TheCupChampionshipShowsOwnTotalsRowTotalsFullCreditsAndTheRaisedList)
{
    // Rank 12 is the normal row and rank 13 the damaged one. With the page starting at 11 they are
    // the second and third rows, 42 and 84 units below the first.
    UserInfoF::NewTable(UserInfoF::Ranking::JCupChamp, 501);
    (*UserInfoF::gJCupChampUserID)[12] = 42;
    (*UserInfoF::gJCupChampRankG3)[12] = 6;
    (*UserInfoF::gJCupChampCredits)[12] = 2147483648LL;
    (*UserInfoF::gJCupChampNoofHorse)[12] = 1;
    (*UserInfoF::gJCupChampHorseList)[12] = "5~";
    (*UserInfoF::gJCupChampRankINT)[13] = 2147483647;  // a damaged count: the total stays exact
    (*UserInfoF::gJCupChampRankG1)[13] = 2147483647;
    HorseInfoF::gUserID = 42;
    // The player's own total is the sum of the four counts, 0 + 2 + 0 + 1 = 3.
    HorseInfoF::gUserCupChampJINT = 0;
    HorseInfoF::gUserCupChampJG1 = 2;
    HorseInfoF::gUserCupChampJG2 = 0;
    HorseInfoF::gUserCupChampJG3 = 1;
    UserInfoF::gRankingStart = 11;
    screen->lCupChampScreen = 2;
    screen->lCMDisplayNoofHorse = 12;
    screen->TexUD_season_data_bg_cut1 = nullptr;
    Draw(&UserInfoF::Draw_CupChampRanking);
    EXPECT_EQ(loads["UD_season_data_bg_cut1"], 1);
    EXPECT_TRUE(PictureAt("UD_season_data_bg_cut3", 0, 517));
    EXPECT_EQ(TextOr(8, 8), "Cup Win Championships - Jockey");
    EXPECT_EQ(TextOr(75, 57), "Jockey");
    EXPECT_EQ(TextOr(74, 520), "Player Record");
    // The own record has a line of its own at 521, below the ten rows, and shows the 3 whether or
    // not the player is on the page.
    EXPECT_EQ(TextOr(273, 521), "3");
    EXPECT_EQ(TextOr(352, 521), "0") << "own counts show 0";
    EXPECT_EQ(TextOr(420, 521), "2");
    EXPECT_TRUE(PictureAt("UD_season_palyer_bar", 16, 98 + 42));
    EXPECT_EQ(TextOr(19, 101 + 42), "12");
    // Rank 12 has only its G3 count of 6, so the total equals it; the INT cell at 352 stays empty
    // because it is 0.
    EXPECT_EQ(TextOr(273, 101 + 42), "6");
    EXPECT_EQ(TextOr(555, 101 + 42), "6");
    EXPECT_FALSE(TextAt(352, 101 + 42));
    // 2147483648 is one more than a signed 32-bit integer can hold.
    EXPECT_EQ(TextOr(695, 101 + 42), "2147483648");
    EXPECT_TRUE(PictureAt("UD_btn_6star_select_2", 765, 99 + 42));
    // 2147483647 + 2147483647 = 4294967294, so the counts must be widened before they are added; a
    // 32-bit sum would overflow.
    EXPECT_EQ(TextOr(273, 101 + 84), "4294967294");
    // This page uses the raised list: the box is at 67 instead of 117 and its first line at 87
    // instead of 137.
    EXPECT_TRUE(PictureAt("UD_btn_6star_select_box", 65, 67));
    EXPECT_EQ(TextOr(106, 87, 1.0f), ComHorseF::getHorseValue(5, PubF::gHorseArrID).ToUTF8());
    EXPECT_TRUE(PictureAt("UD_btn_HISTORY", 860, 207));
    EXPECT_TRUE(PictureAt("UD_btn_jockey_myself_TIME", 860, 75));
    // Without the jockey side only the history button, higher up.
    LangF::gOpenJockey = false;
    screen->lCupChampScreen = 1;
    UserInfoF::gRankingStart = 491;
    Draw(&UserInfoF::Draw_CupChampRanking);
    EXPECT_TRUE(PictureAt("UD_btn_HISTORY", 860, 75));
    EXPECT_EQ(TextOr(8, 8), "Cup Win Championships - Trainer");
    EXPECT_EQ(TextOr(19, 101 + 42 * 9), "500");
    EXPECT_TRUE(PicturesNamed("UD_ranking_page_R").empty());
}

// The status button under the rows: the player's own championship, grey
// and still while no cup championship event runs, yellow over its pulsing
// frame while one does ("Start championship" until the player has a
// championship of their own that runs now, then "Temp score").
TEST_F(RankingPageTest, TheCupChampionshipStatusFollowsTheEventAndThePlayersOwnDates)
{
    const int64_t day = DateTime::kTicksPerDay;
    int64_t now = DateTime::FromParts(2026, 12, 19, 10, 0, 0)->ticks;
    // The hook reads the local variable by reference, so adding to now further down moves the
    // game's clock without setting the hook again.
    GetGameEngine().localNowTicks = [&now] { return now; };
    UserInfoF::NewTable(UserInfoF::Ranking::JCupChamp, 501);
    screen->lCupChampScreen = 2;
    // Both helpers read the recorded draws anew at each call, so they describe the latest Draw.
    const auto status = [this] { return TextAt(634, 523); };
    const auto pulses = [this] { return PictureAt("UD_season_data_btn_light_frame", 624, 514); };

    // No event: the championship has ended, in grey, and nothing pulses.
    for (int32_t n = 1; n < HorseInfoF::gEventStartDate->Length(); ++n)
        (*HorseInfoF::gEventStartDate)[n] = "";
    // With each event's start date blanked no event can run, whatever the built-in event list
    // holds.
    Draw(&UserInfoF::Draw_CupChampRanking);
    ASSERT_TRUE(status());
    EXPECT_EQ(status()->text, "End of championship");
    EXPECT_TRUE(IsGrey(status()->colour));
    EXPECT_FALSE(pulses());

    // The event runs; the player has no dates: start one.
    (*HorseInfoF::gEventStartDate)[1] = "2026/12/01 00:00:00";
    (*HorseInfoF::gEventEndDate)[1] = "2026/12/31 00:00:00";
    (*HorseInfoF::gEventEvent)[1] = 8;
    (*HorseInfoF::gEventActualStartDate)[1].ticks = now - day;
    (*HorseInfoF::gEventActualEndDate)[1].ticks = now + day;
    // The event's actual dates lie one day either side of the clock, so it is running, while the
    // player's own dates are still unset.
    Draw(&UserInfoF::Draw_CupChampRanking);
    ASSERT_TRUE(status());
    EXPECT_EQ(status()->text, "Start championship");
    EXPECT_TRUE(IsYellow(status()->colour));
    EXPECT_TRUE(pulses());

    // The player's own championship runs now, its ends included.
    HorseInfoF::gUserCupChampStartDate = "2026/12/19 10:00:00";
    HorseInfoF::gUserCupChampEndDate = "2026/12/25 10:00:00";
    // The own start equals the clock to the second, which tests that the first moment already
    // counts as running.
    Draw(&UserInfoF::Draw_CupChampRanking);
    ASSERT_TRUE(status());
    EXPECT_EQ(status()->text, "Temp score");
    EXPECT_TRUE(IsYellow(status()->colour));
    EXPECT_TRUE(pulses());

    // Past its end it can be started again; with the side unknown the
    // status is still shown.
    now += 7 * day;
    (*HorseInfoF::gEventActualEndDate)[1].ticks = now + day;
    // The clock now reads 2026/12/26 10:00, a day after the player's end. The event's end was
    // moved along with it, so the event still runs and only the player's own championship is over.
    screen->lCupChampScreen = 0;
    Draw(&UserInfoF::Draw_CupChampRanking);
    ASSERT_TRUE(status());
    EXPECT_EQ(status()->text, "Start championship");
    (*HorseInfoF::gEventStartDate)[1] = "";
}

// ---- Histories ------------------------------------------------------------------------------

TEST_F(RankingPageTest, AHistoryOfFifteenRowsFillsOnePageAndHalfTheNextWithArrowsByStartAlone)
{
    // 16 entries give 15 rows. Histories are sized by the rows they hold, unlike the rankings with
    // their fixed number of ranks.
    UserInfoF::NewTable(UserInfoF::Ranking::ChampHistory, 16);
    for (int32_t k = 1; k <= 15; ++k)
    {
        (*UserInfoF::gChampHistoryDate)[k] = vx::String("2024 S" + std::to_string(k));
        (*UserInfoF::gChampHistoryName)[k] = PubF::gUTF8ToStr(Coded("1P" + std::to_string(k)));
        (*UserInfoF::gChampHistoryG1)[k] = k;
        (*UserInfoF::gChampHistoryRace)[k] = k == 12 ? 0 : 12;
    }
    // Side 1 is the trainer's history, which has to agree with the table filled above.
    screen->lChampHistoryType = 1;
    screen->TexUD_history1 = nullptr;
    Draw(&UserInfoF::Draw_ChampHistory);
    EXPECT_EQ(loads["UD_history1"], 1);
    EXPECT_EQ(PicturesNamed("UD_history2").size(), 10u);
    EXPECT_TRUE(PictureAt("UD_history3", 0, 552));
    EXPECT_EQ(TextOr(8, 8), "GI Championships Record - Trainer");
    EXPECT_EQ(TextOr(131, 52), "Trainer");
    EXPECT_EQ(TextOr(20, 99), "2024 S1");
    EXPECT_EQ(TextOr(131, 98), "P1");
    // Row 10 is the last on the page, at 99 + 46 * 9 = 513, with a G1 count equal to its row
    // number.
    EXPECT_EQ(TextOr(483, 99 + 46 * 9), "10");
    EXPECT_EQ(TextOr(750, 99), "12");
    EXPECT_TRUE(PicturesNamed("UD_ranking_page_L").empty());
    EXPECT_EQ(PicturesNamed("UD_ranking_page_R").size(), 1u);

    UserInfoF::gRankingStart = 11;
    Draw(&UserInfoF::Draw_ChampHistory);
    EXPECT_EQ(TextOr(20, 99 + 46 * 4), "2024 S15");
    // Row 15 is the fifth on this page; the sixth place has no row behind it and, unlike a ranking
    // place, shows no number either.
    EXPECT_FALSE(TextAt(20, 99 + 46 * 5));
    EXPECT_FALSE(TextAt(750, 99 + 46)) << "row 12's races of 0 stay empty";
    EXPECT_EQ(TextOr(483, 99 + 46), "12");
    EXPECT_EQ(PicturesNamed("UD_ranking_page_L").size(), 1u);
    // The right arrow still shows although no row 21 exists, because the arrows follow the page
    // start and not the row count. It goes only at start 91.
    EXPECT_EQ(PicturesNamed("UD_ranking_page_R").size(), 1u);
    UserInfoF::gRankingStart = 91;
    Draw(&UserInfoF::Draw_ChampHistory);
    EXPECT_TRUE(PicturesNamed("UD_ranking_page_R").empty());
    // With no rows in 91 to 100, only the title and the column header are left.
    EXPECT_EQ(Texts().size(), 2u);
}

TEST_F(RankingPageTest, TheCupHistoryShowsTheChosenSidesFiveColumnsAndNoRowsBeforeAReply)
{
    // No history table has been created here, so the page must cope with having none and draw just
    // its title and header.
    screen->lCupChampHistoryType = 2;
    Draw(&UserInfoF::Draw_CupChampHistory);
    EXPECT_EQ(TextOr(8, 8), "Cup Win Championships Record - Jockey");
    EXPECT_EQ(TextOr(131, 52), "Jockey");
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_TRUE(PictureAt("UD_btn_jockey_myself_CUP", 860, 75));
    EXPECT_TRUE(PictureAt("UD_btn_jockey_AI_CUP", 860, 141));

    // Two entries make a single row, filled with a different value in each column so that swapped
    // columns would show.
    UserInfoF::NewTable(UserInfoF::Ranking::JCupChampHistory, 2);
    (*UserInfoF::gJCupChampHistoryDate)[1] = "Spring";
    (*UserInfoF::gJCupChampHistoryTotal)[1] = 90;
    (*UserInfoF::gJCupChampHistoryINT)[1] = 1;
    (*UserInfoF::gJCupChampHistoryG1)[1] = 2;
    (*UserInfoF::gJCupChampHistoryG2)[1] = 3;
    (*UserInfoF::gJCupChampHistoryG3)[1] = 4;
    LangF::gOpenJockey = false;
    Draw(&UserInfoF::Draw_CupChampHistory);
    // From left to right: total, INT, G1, G2 and G3.
    const std::pair<float, const char*> cells[] = {{483, "90"}, {562, "1"}, {632, "2"}, {701, "3"}, {770, "4"}};
    for (const auto& [x, text] : cells)
        EXPECT_EQ(TextOr(x, 99), text) << x;
    EXPECT_TRUE(PicturesNamed("UD_btn_jockey_myself_CUP").empty());
    // A start before the first row shows only the rows that exist.
    UserInfoF::gRankingStart = -5;
    Draw(&UserInfoF::Draw_CupChampHistory);
    // The page covers rows -5 to 4, so row 1 is the seventh place, at 99 + 46 * 6 = 375. The
    // places before it must be skipped without reading the table.
    EXPECT_EQ(TextOr(20, 99 + 46 * 6), "Spring");
}

// A table that the server answered without anybody in it says so across
// its empty rows (the rank numbers stay); before any answer, while a
// request is out, and once a row is there it does not.
TEST_F(RankingPageTest, ATableAnsweredWithoutRowsSaysNoEntriesYet)
{
    using U = UserInfoF;
    using Draw_ = void (UserInfoF::*)();
    // Marks a ranking as answered by giving it a refresh time far in the future, so a table with
    // rows but no users differs from one that was never requested.
    const auto answer = [](vx::Ref<vx::Array<vx::String>>& times, int32_t entries) {
        times = vx::New<vx::Array<vx::String>>(entries);
        (*times)[1] = "2099/01/01 00:00:00";
    };
    // Each entry pairs a page method with two steps: one that leaves the table answered but empty,
    // and one that then adds a row.
    const struct
    {
        const char* page;
        Draw_ draw;
        std::function<void()> answered;
        std::function<void()> oneRow;
    } pages[] = {
        {"world ranking", &U::Draw_WorldRanking,
         [&] {
             U::NewTable(U::Ranking::Jockey, 1001);
             answer(U::gJockeyRefreshTime, 11);
         },
         [] {
             (*U::gJockeyUserID)[7] = 70;
         }},
        {"championship", &U::Draw_ChampRanking,
         [&] {
             // The row added later for this page is rank 500, far off the visible ten: one user
             // anywhere in the table is enough to remove the words.
             U::NewTable(U::Ranking::JChamp, 501);
             answer(U::gJChampRefreshTime, 11);
         },
         [] {
             (*U::gJChampUserID)[500] = 5;
         }},
        {"horse championship", &U::Draw_HorseChampRanking,
         [&] {
             U::NewTable(U::Ranking::JHorseChamp, 101);
             answer(U::gJHorseChampRefreshTime, 3);
         },
         [] {
             (*U::gJHorseChampUserID)[1] = 9;
         }},
        {"cup championship", &U::Draw_CupChampRanking,
         [&] {
             U::NewTable(U::Ranking::JCupChamp, 501);
             answer(U::gJCupChampRefreshTime, 11);
         },
         [] {
             (*U::gJCupChampUserID)[2] = 4;
         }},
        {"championship history", &U::Draw_ChampHistory,
         [] {
             // A history has no fixed ranks: a table of one entry holds no row, and adding a row
             // means making a table of two. Its refresh time is a single string, not an array.
             U::NewTable(U::Ranking::JChampHistory, 1);
             U::gChampHistoryRefreshTime = "2099/01/01 00:00:00";
         },
         [] {
             U::NewTable(U::Ranking::JChampHistory, 2);
         }},
        {"cup history", &U::Draw_CupChampHistory,
         [] {
             U::NewTable(U::Ranking::JCupChampHistory, 1);
             U::gCupChampHistoryRefreshTime = "2099/01/01 00:00:00";
         },
         [] {
             U::NewTable(U::Ranking::JCupChampHistory, 2);
         }},
    };
    // Only the history sides are set. The other pages keep the sides of a new screen, so the
    // tables filled above, the jockey ones, must be those that such a screen shows.
    screen->lChampHistoryType = 2;
    screen->lCupChampHistoryType = 2;
    for (const auto& page : pages)
    {
        // Drops the tables and refresh times of the page before, so each page starts from "no
        // answer yet".
        U::ClassInit();
        Draw(page.draw);
        EXPECT_FALSE(Drew("No entries yet.")) << page.page << ": no answer yet";
        page.answered();
        Draw(page.draw);
        const auto words = TextAt(74, 300);
        ASSERT_TRUE(words) << page.page;
        EXPECT_EQ(words->text, "No entries yet.") << page.page;
        EXPECT_EQ(words->w, 757) << page.page;
        EXPECT_TRUE(IsWhite(words->colour)) << page.page;
        // A raised connect bar means a request is still out, so the empty table is not yet a final
        // answer and the words must go.
        DataProcF::gShowConnectBar = true;
        Draw(page.draw);
        EXPECT_FALSE(Drew("No entries yet.")) << page.page << ": asked again";
        DataProcF::gShowConnectBar = false;
        page.oneRow();
        Draw(page.draw);
        EXPECT_FALSE(Drew("No entries yet.")) << page.page << ": a row came";
    }
    // The rank numbers stay beside the words.
    U::ClassInit();
    pages[0].answered();
    Draw(&U::Draw_WorldRanking);
    EXPECT_EQ(TextOr(19, 98), "1");
    EXPECT_EQ(TextOr(19, 98 + 46 * 9), "10");
    // In the player's language.
    PubF::gLang = 3;
    Draw(&U::Draw_WorldRanking);
    EXPECT_TRUE(Drew("まだ記録がありません。"));
    // TearDown does not put the language back, so it is done here before other tests run.
    PubF::gLang = 1;
}

// ---- The running cup record -----------------------------------------------------------------

TEST_F(RankingPageTest, TheCupRecordListsTheTabsRacesWithTheirPointsAndTheServersTotal)
{
    // Cleared so that the page has to load this background itself; the load count is checked
    // below.
    screen->TexUD_ranking2_bg1 = nullptr;
    HorseInfoF::gUserCupChampStartDate = "2024/06/11 10:20:30";
    HorseInfoF::gUserCupChampEndDate = "2024/06/18 10:20:30";
    // One character for each of the 60 races. Only race 1 is marked "1", so it alone may score.
    HorseInfoF::gUserCupChampStr = vx::String("1" + std::string(59, '0'));
    // Differs on purpose from the 10 points the list adds up to: the total shown must be the
    // server's figure, not a sum made on the page.
    HorseInfoF::gUserCupChampCurTotal = 77;
    // Side 2 is the trainer's record, and class 6 with INT 0 selects the G3 tab.
    screen->lCupSelect = 2;
    screen->lCupWinClass = 6;
    screen->lCupWinINT = 0;
    Draw(&UserInfoF::Draw_CupChampTempRecord);
    // The seconds of both dates are cut off.
    EXPECT_EQ(TextOr(8, 8), "2024/06/11 10:20 - 2024/06/18 10:20");
    EXPECT_EQ(TextOr(439, 485), "Total Score (Trainer)");
    EXPECT_EQ(TextOr(439, 514), "77");
    EXPECT_TRUE(PictureAt("UD_ranking2_box", 427, 472));
    EXPECT_TRUE(PictureAt("UD_btn_REFRESH", 860, 207));
    EXPECT_EQ(PicturesNamed("UD_ranking2_bg2").size(), 9u);
    EXPECT_EQ(loads["UD_ranking2_bg1"], 1);
    EXPECT_EQ(loads["UD_ranking2_bg3"], 1);
    // Only the G3 tab is uncovered.
    EXPECT_TRUE(PictureAt("UD_ranking2_btn1_dark", 18, 50));
    EXPECT_TRUE(PictureAt("UD_ranking2_btn2_dark", 223, 50));
    EXPECT_TRUE(PictureAt("UD_ranking2_btn3_dark", 428, 50));
    EXPECT_TRUE(PicturesNamed("UD_ranking2_btn4_dark").empty());
    // G3 races 1 to 14: ten on the left, four on the right.
    EXPECT_EQ(PicturesNamed("UD_ranking2_bar").size(), 14u);
    const auto first = TextAt(19, 133);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "1");
    EXPECT_TRUE(IsWhite(first->colour));
    const auto firstName = TextAt(58, 133);
    ASSERT_TRUE(firstName);
    EXPECT_EQ(firstName->text, PubF::gUTF8ToStr(ComHorseF::getRaceListValue(1, PubF::gRaceListArrID)).ToUTF8());
    EXPECT_TRUE(IsYellow(firstName->colour));
    // Race 1 is marked, so it gets its points along with a white number and a yellow name. Race 2
    // below is not, so it is grey and its points cell is empty.
    EXPECT_EQ(TextOr(329, 133), "10");
    const auto second = TextAt(19, 175);
    ASSERT_TRUE(second);
    EXPECT_TRUE(IsGrey(second->colour));
    EXPECT_FALSE(TextAt(329, 175));
    // The right column is the left one moved by 416 units; race 11 begins it at the same height as
    // race 1.
    EXPECT_EQ(TextOr(416 + 19, 133), "11");
    EXPECT_EQ(TextOr(416 + 19, 133 + 42 * 3), "14");
}

TEST_F(RankingPageTest, TheCupRecordsG2TabFillsBothColumnsAndAWrongLengthStringScoresNothing)
{
    // 59 characters are one short of the 60 races. The string is full of "1", so a page that read
    // it anyway would show points and bright names at once.
    HorseInfoF::gUserCupChampJStr = vx::String(std::string(59, '1'));
    HorseInfoF::gUserCupChampCurJTotal = 5;
    screen->lCupSelect = 1;
    screen->lCupWinClass = 7;
    screen->lCupWinINT = 0;
    LangF::gOpenJockey = false;
    Draw(&UserInfoF::Draw_CupChampTempRecord);
    // With neither date set only the separator is left.
    EXPECT_EQ(TextOr(8, 8), " - ");
    EXPECT_EQ(TextOr(439, 485), "Total Score (Jockey)");
    EXPECT_EQ(TextOr(439, 514), "5");
    EXPECT_TRUE(PictureAt("UD_btn_REFRESH", 860, 75));
    EXPECT_TRUE(PicturesNamed("UD_btn_jockey_myself_TIME").empty());
    EXPECT_EQ(TextOr(19, 133), "15");
    EXPECT_EQ(TextOr(19, 133 + 42 * 9), "24");
    EXPECT_TRUE(PictureAt("UD_ranking2_bar", 416 + 17, 132));
    // The G2 tab holds races 15 to 32, eighteen in all: ten on the left and eight on the right, so
    // 32 is at 133 + 42 * 7 and the next place is empty.
    EXPECT_EQ(TextOr(416 + 19, 133 + 42 * 7), "32");
    EXPECT_FALSE(TextAt(416 + 19, 133 + 42 * 8));
    for (const PageText& t : Texts())
    {
        // Limits the check to the race list, leaving out the title above it and the total box from
        // 472 down, which have colours of their own.
        if (t.y >= 133 && t.y < 472)
        {
            EXPECT_TRUE(IsGrey(t.colour)) << t.text;
        }
    }
    EXPECT_EQ(PicturesNamed("UD_ranking2_btn3_dark").size(), 0u);
    EXPECT_EQ(PicturesNamed("UD_ranking2_btn1_dark").size(), 1u);
}
// ---- Best times per race -------------------------------------------------------------------

TEST_F(RankingPageTest, BestTimesShowTheSidesTimesWithRaceHorseOrJockeyBesideThem)
{
    // These arrays are shared statics, so the references are kept, small arrays take their place,
    // and the originals are put back at the end.
    const auto savedTimes = HorseInfoF::gUserRaceTime, savedJTimes = HorseInfoF::gUserJRaceTime;
    const auto savedHorses = HorseInfoF::gUserHORID, savedJHorses = HorseInfoF::gUserJHORID;
    const auto savedJockeys = HorseInfoF::gUserJockeyID;
    // 61 entries cover the races 1 to 60, with entry 0 unused.
    HorseInfoF::gUserRaceTime = vx::New<vx::Array<int64_t>>(61);
    HorseInfoF::gUserJRaceTime = vx::New<vx::Array<int64_t>>(61);
    HorseInfoF::gUserHORID = vx::New<vx::Array<int32_t>>(61);
    HorseInfoF::gUserJHORID = vx::New<vx::Array<int32_t>>(61);
    HorseInfoF::gUserJockeyID = vx::New<vx::Array<int32_t>>(61);
    (*HorseInfoF::gUserRaceTime)[48] = 83456;
    (*HorseInfoF::gUserRaceTime)[49] = 59870;
    (*HorseInfoF::gUserRaceTime)[50] = 60000;
    (*HorseInfoF::gUserRaceTime)[51] = -5;
    (*HorseInfoF::gUserHORID)[48] = 4;
    (*HorseInfoF::gUserJockeyID)[48] = 3;
    (*HorseInfoF::gUserJRaceTime)[48] = 70000;
    (*HorseInfoF::gUserJHORID)[48] = 6;
    // Side 2 reads the trainer's arrays. Race 48 has a time on both sides, 83456 and 70000, so
    // reading the wrong side would show.
    screen->lCupSelect = 2;
    screen->lCupWinClass = 8;
    screen->lCupWinINT = 1;
    screen->lFullWinShow = 0;
    Draw(&UserInfoF::Draw_CupWin);
    EXPECT_EQ(TextOr(8, 8), "Cup Win");
    EXPECT_TRUE(PictureAt("UD_btn_FB", 860, 75));
    EXPECT_TRUE(PictureAt("UD_btn_Exchange", 860, 141));
    EXPECT_TRUE(PictureAt("UD_ranking2_btn_L_dark", 437, 483));
    const auto player = TextAt(451, 488);
    ASSERT_TRUE(player);
    EXPECT_TRUE(IsGrey(player->colour));
    EXPECT_TRUE(PicturesNamed("UD_ranking2_btn1_dark").empty());
    // The international tab holds races 48 to 60, thirteen bars.
    EXPECT_EQ(PicturesNamed("UD_ranking2_bar").size(), 13u);
    const auto number = TextAt(19, 133);
    ASSERT_TRUE(number);
    EXPECT_EQ(number->text, "48");
    EXPECT_TRUE(IsWhite(number->colour));
    const auto name = TextAt(58, 133);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text, PubF::gUTF8ToStr(ComHorseF::getRaceListValue(48, PubF::gRaceListArrID)).ToUTF8());
    EXPECT_TRUE(IsYellow(name->colour));
    // Times are in milliseconds and are cut to hundredths, not rounded: 83456 gives 1:23.45. Below
    // a minute the minutes are left out, and exactly 60000 becomes 1:00.00.
    EXPECT_EQ(TextOr(329, 133), "1:23.45");
    EXPECT_EQ(TextOr(329, 175), "59.87");
    EXPECT_EQ(TextOr(329, 217), "1:00.00");
    EXPECT_FALSE(TextAt(329, 259)) << "a negative time is no time";
    const auto noTime = TextAt(58, 259);
    ASSERT_TRUE(noTime);
    EXPECT_TRUE(IsGrey(noTime->colour));

    const std::string horse4 = "Horse:" + ComHorseF::getHorseValue(4, PubF::gHorseArrID).ToUTF8();
    const std::string jockey3 = "Jockey:" + ComHorseF::getJockeyValue(3, PubF::gJockeyArrID).ToUTF8();
    const std::string horse6 = "Horse:" + ComHorseF::getHorseValue(6, PubF::gHorseArrID).ToUTF8();
    struct Case
    {
        int32_t side, show;
        std::string middle;
    };
    // The middle column shows the horse for 1 and the jockey for 2. On side 1, the player's own
    // riding, both give the horse.
    for (const Case& c : {Case{2, 1, horse4}, Case{2, 2, jockey3}, Case{1, 1, horse6}, Case{1, 2, horse6}})
    {
        screen->lCupSelect = c.side;
        screen->lFullWinShow = c.show;
        Draw(&UserInfoF::Draw_CupWin);
        EXPECT_EQ(TextOr(58, 133), c.middle) << c.side << "/" << c.show;
    }
    // Still the last case's paint, side 1: its 70000 ms in race 48 read 1:10.00.
    EXPECT_EQ(TextOr(329, 133), "1:10.00");
    EXPECT_FALSE(TextAt(329, 175)) << "the jockey side has no time in race 49";
    LangF::gOpenJockey = false;
    Draw(&UserInfoF::Draw_CupWin);
    EXPECT_TRUE(PicturesNamed("UD_ranking2_btn").empty());
    EXPECT_FALSE(TextAt(451, 488));
    HorseInfoF::gUserRaceTime = savedTimes;
    HorseInfoF::gUserJRaceTime = savedJTimes;
    HorseInfoF::gUserHORID = savedHorses;
    HorseInfoF::gUserJHORID = savedJHorses;
    HorseInfoF::gUserJockeyID = savedJockeys;
}

// ---- The friends page ---------------------------------------------------------------------

class FriendPageTest : public RankingPageTest
{
protected:
    // Friends sit in slots 1, 3 and 5 with gaps between them, so a page that took slots for ranks
    // would fail. Each has a count in a different field, so each mode has its own order.
    void SetUp() override
    {
        RankingPageTest::SetUp();
        // The same id as slot 1, which makes that entry the player among the friends.
        HorseInfoF::gUserID = 77;
        Friend(1, 77, "1Me");
        Friend(3, 5, "1Amy");
        Friend(5, 6, "1Bob");
        (*UserInfoF::gFBRecordINT)[3] = 3;
        (*UserInfoF::gFBRecordINT)[5] = 1;
        (*UserInfoF::gFBRecordRace)[3] = 9;
        (*UserInfoF::gFBRecordChampG1)[5] = 4;
        (*UserInfoF::gFBRecordCupChampTotal)[1] = 2;
        UserInfoF::gFDRecordMode = 0;
        // The page draws through the sorted order, so the sort must run after the records are
        // filled, and again after each change of mode.
        UserInfoF::SortFriendRecord();
    }
    static void Friend(int32_t slot, int64_t id, const std::string& name)
    {
        (*UserInfoF::gFBRecordUserID)[slot] = id;
        (*UserInfoF::gFBRecordName)[slot] = PubF::gUTF8ToStr(Coded(name));
    }
    // The pictures stretched into a row's 37-unit picture box.
    size_t PictureBoxesAt(float x, float y) const
    {
        // Each comparison adds 0 or 1. The pictures are stretched to 37 by 37, so they are found
        // by place and size and not by their registered height.
        size_t count = 0;
        for (const guitest::FakeDraw& draw : Draws("texture"))
            count += draw.position.m_XMin == x && draw.position.m_YMin == y && draw.position.m_Width == 37 &&
                     draw.position.m_Height == 37;
        return count;
    }
};

TEST_F(FriendPageTest, TheTableRanksFriendsWithPicturesNamesTheModesCellsAndDeleteButtons)
{
    screen->TexUD_Friend_bg1 = nullptr;
    Draw(&UserInfoF::Draw_FriendRanking);
    EXPECT_EQ(loads["UD_Friend_bg1"], 1);
    EXPECT_EQ(PicturesNamed("UD_Friend_bg2").size(), 10u);
    EXPECT_EQ(TextOr(8, 8), "Friends' Record - Trainer");
    EXPECT_EQ(TextOr(75, 52), "Friends");
    // Order in mode 0: Amy (3 INT), Bob (1 INT), the player.
    const std::vector<std::string> names = {"Amy", "Bob", "Me"};
    for (int r = 0; r < 3; ++r)
    {
        EXPECT_EQ(TextOr(19, 98 + 46 * r), std::to_string(r + 1));
        // The friends' name font squeezes the width only, hence 0.85 across and 1.0 down.
        EXPECT_EQ(TextOr(120, 97 + 46 * r, 0.85f, 1.0f), names[size_t(r)]);
        EXPECT_EQ(PictureBoxesAt(75, 98 + 46 * r), 1u) << r;
    }
    // Places without a friend still get their number, but no picture.
    for (int r = 3; r < 10; ++r)
    {
        EXPECT_EQ(TextOr(19, 98 + 46 * r), std::to_string(r + 1));
        EXPECT_EQ(PictureBoxesAt(75, 98 + 46 * r), 0u);
    }
    const auto intCell = TextAt(328, 98);
    ASSERT_TRUE(intCell);
    EXPECT_EQ(intCell->text, "3");
    EXPECT_TRUE(IsYellow(intCell->colour));
    const auto races = TextAt(684, 98);
    ASSERT_TRUE(races);
    EXPECT_TRUE(IsGrey(races->colour));
    EXPECT_FALSE(TextAt(417, 98)) << "a zero cell stays empty";
    // The player's row: the bar one unit above, no delete button.
    EXPECT_TRUE(PictureAt("UD_ranking_palyer_bar", 15, 97 + 46 * 2));
    // Amy and Bob can be deleted; the player's own row has no button.
    EXPECT_EQ(PicturesNamed("UD_btn_Delete_Fds").size(), 2u);
    EXPECT_TRUE(PictureAt("UD_btn_Delete_Fds", 769, 97));
    EXPECT_TRUE(PictureAt("UD_btn_Delete_Fds", 769, 143));
    EXPECT_TRUE(PictureAt("UD_btn_FB", 860, 273));
    // No coins are waiting in this test, so the badge on the button stays away.
    EXPECT_TRUE(PicturesNamed("HI_number_tag1").empty());
    EXPECT_TRUE(PicturesNamed("UD_ranking_page_L").empty());
    EXPECT_EQ(PicturesNamed("UD_ranking_page_R").size(), 1u);
}

TEST_F(FriendPageTest, EachModeHasItsTitleAndYellowCellAndAnUnknownModeNone)
{
    struct Case
    {
        int32_t mode;
        const char* title;
        float yellowX;
    };
    // The yellow column is the one that leads the mode: the first cell at 328, or G1 at 417 in the
    // two GI championship modes. Modes 4 and 5 also draw a picture for their total column.
    const Case cases[] = {{1, "Friends' Record - Jockey", 328}, {2, "GI Championships - Trainer", 417},
                          {3, "GI Championships - Jockey", 417}, {4, "Cup Win Championships - Trainer", 328},
                          {5, "Cup Win Championships - Jockey", 328}};
    for (const Case& c : cases)
    {
        UserInfoF::gFDRecordMode = c.mode;
        UserInfoF::SortFriendRecord();
        Draw(&UserInfoF::Draw_FriendRanking);
        EXPECT_EQ(TextOr(8, 8), c.title);
        EXPECT_EQ(PicturesNamed("UD_total_title").size(), c.mode >= 4 ? 1u : 0u) << c.mode;
        // The y range keeps to the ten rows, leaving out the headers above 98 and the frame from
        // 552 down.
        for (const PageText& t : Texts())
            if (std::round(t.x) == c.yellowX && t.y >= 98 && t.y < 552)
            {
                EXPECT_TRUE(IsYellow(t.colour)) << c.mode << " " << t.text;
            }
    }
    UserInfoF::gFDRecordMode = 2;
    UserInfoF::SortFriendRecord();
    Draw(&UserInfoF::Draw_FriendRanking);
    // Bob is the only one with a GI championship G1 win, so the sort for mode 2 puts his 4 in the
    // first row.
    EXPECT_EQ(TextOr(417, 98), "4");
    // Mode 9 sorts nothing: no title, no rows, position numbers only.
    UserInfoF::gFDRecordMode = 9;
    UserInfoF::SortFriendRecord();
    Draw(&UserInfoF::Draw_FriendRanking);
    EXPECT_FALSE(TextAt(8, 8));
    EXPECT_EQ(TextOr(19, 98), "1");
    EXPECT_TRUE(PicturesNamed("UD_btn_Delete_Fds").empty());
}

TEST_F(FriendPageTest, DamagedOrderEntriesAndTheLastPageShowEmptyRows)
{
    (*UserInfoF::gFBRecordSortID)[1] = 500;
    (*UserInfoF::gFBRecordSortID)[2] = -3;
    // The first two order entries now point outside the friend slots, 500 above and -3 below, and
    // must draw as empty. The third is intact and still shows its picture at 98 + 46 * 2 = 190.
    Draw(&UserInfoF::Draw_FriendRanking);
    EXPECT_EQ(PictureBoxesAt(75, 98), 0u);
    EXPECT_EQ(PictureBoxesAt(75, 144), 0u);
    EXPECT_EQ(PictureBoxesAt(75, 190), 1u);
    // 91 is the last page, 101 lies past the table, and -9 gives the places -9 to 0. None of them
    // holds a friend, but the numbers still follow the start.
    for (int32_t start : {91, 101, -9})
    {
        UserInfoF::gRankingStart = start;
        Draw(&UserInfoF::Draw_FriendRanking);
        EXPECT_EQ(TextOr(19, 98), std::to_string(start));
        EXPECT_TRUE(PicturesNamed("UD_btn_Delete_Fds").empty()) << start;
    }
    UserInfoF::gRankingStart = 91;
    Draw(&UserInfoF::Draw_FriendRanking);
    EXPECT_TRUE(PicturesNamed("UD_ranking_page_R").empty());
}

TEST_F(FriendPageTest, TheBoxesTheBadgeAndTheLogOutButton)
{
    // Three coins wait and nobody is logged in, which are the two conditions for the badge.
    HorseInfoF::gUserRegFBCoin = 3;
    screen->lFDAddFriend = 1;
    screen->InputMemberID = "ABCDE.12";
    screen->lSelectFriendRanking = true;
    // With the jockey side off, the opened choice box keeps its three trainer buttons and drops
    // the jockey ones.
    LangF::gOpenJockey = false;
    Draw(&UserInfoF::Draw_FriendRanking);
    EXPECT_TRUE(PictureAt("HI_number_tag1", 858, 272));
    EXPECT_TRUE(PictureAt("UD_add_fds_box", 542, 43));
    const auto add = TextAt(571, 60);
    ASSERT_TRUE(add);
    EXPECT_EQ(add->text, "Add Friend");
    EXPECT_TRUE(IsYellow(add->colour));
    EXPECT_EQ(TextOr(567, 132), "Friends' Member ID");
    EXPECT_EQ(TextOr(570, 180), "ABCDE.12");
    EXPECT_TRUE(PictureAt("UD_btn_jockey_AIxMyself_box", 442, 133));
    EXPECT_TRUE(PictureAt("UD_btn_AI", 556, 170));
    EXPECT_TRUE(PictureAt("UD_btn_jockey_AI_CUP", 750, 170));
    EXPECT_TRUE(PictureAt("UD_btn_jockey_AI_TIME", 556, 231));
    EXPECT_TRUE(PicturesNamed("UD_btn_Jockey").empty());
    EXPECT_TRUE(PicturesNamed("UD_btn_jockey_myself_TIME").empty());
    // Being logged in swaps the button for the log out one and hides the badge, although the coin
    // count is still 3.
    HorseInfoF::gUserFacebookID = "fb77";
    Draw(&UserInfoF::Draw_FriendRanking);
    EXPECT_TRUE(PictureAt("UD_btn_FB_logout", 860, 273));
    EXPECT_TRUE(PicturesNamed("UD_btn_FB").empty());
    EXPECT_TRUE(PicturesNamed("HI_number_tag1").empty());
}

TEST_F(FriendPageTest, APictureIsUsedOnlyWhenLoadedAndAtLeastThirtyPixelsEachWay)
{
    EXPECT_EQ(screen->getFBListTex(vx::String()).Get(), screen->TexUD_TP_PIC.Get());
    EXPECT_EQ(screen->getFBListTex("").Get(), screen->TexUD_TP_PIC.Get());
    (*UserInfoF::gFBRecordFacebookID)[3] = "fb";
    (*UserInfoF::gFBRecordFacebookID)[5] = "fb";
    (*UserInfoF::gFBRecordTex)[3] = kit::Picture(29, 40);
    // Exactly 30 by 30 is the smallest size accepted. Slot 3 has the same id but a picture 29
    // wide, so the search has to go on to slot 5 instead of stopping at the first match.
    const auto usable = kit::Picture(30, 30);
    (*UserInfoF::gFBRecordTex)[5] = usable;
    EXPECT_EQ(screen->getFBListTex("fb").Get(), usable.Get());
    (*UserInfoF::gFBRecordTex)[3] = kit::Picture(40, 40);
    // With slot 3 now large enough both slots qualify, and the lower one wins.
    EXPECT_EQ(screen->getFBListTex("fb").Get(), (*UserInfoF::gFBRecordTex)[3].Get());
    EXPECT_EQ(screen->getFBListTex("nobody").Get(), screen->TexUD_TP_PIC.Get());
}

TEST_F(FriendPageTest, TheBestTimesViewListsTheTabsRacesWithTheChosenMiddleAndTheTime)
{
    screen->lFDScreen = 1;
    screen->lCupWinClass = 8;
    screen->lCupWinINT = 1;
    screen->lCupSelect = 1;
    // Selects which side's best times are read; it has to match the first argument of CupWinAt,
    // which turns side and race into an array index.
    UserInfoF::gFBAI = 0;
    // Race 48 is the first international race of the built-in table.
    const int32_t at = UserInfoF::CupWinAt(0, 48);
    (*UserInfoF::gFBCupWinTime)[at] = 83500;
    (*UserInfoF::gFBCupWinUserID)[at] = 5;
    (*UserInfoF::gFBCupWinHORID)[at] = 3;
    (*UserInfoF::gFBCupWinJockeyID)[at] = 2;
    (*UserInfoF::gFBCupWinTime)[UserInfoF::CupWinAt(0, 49)] = 9500;
    screen->lFBCupWinShow = 0;
    Draw(&UserInfoF::Draw_FriendRanking);
    EXPECT_EQ(TextOr(8, 8), "Friends Cup Win");
    EXPECT_EQ(PicturesNamed("UD_ranking2_bar").size(), 13u);
    // Ten races fill the left column, 48 to 57, so race 58 begins the right one.
    EXPECT_TRUE(PictureAt("UD_ranking2_bar", 416 + 17, 132));
    EXPECT_TRUE(PictureAt("UD_ranking2_btn_R_dark", 635, 483));
    EXPECT_TRUE(PicturesNamed("UD_ranking2_btn1_dark").empty());
    EXPECT_EQ(TextOr(19, 133), "48");
    // 83500 ms is one minute and 23.50 seconds; 9500 ms below has no minutes and no leading zero.
    EXPECT_EQ(TextOr(329, 133), "1:23.50");
    EXPECT_EQ(TextOr(329, 175), "9.50");
    const auto name = TextAt(58, 133);
    ASSERT_TRUE(name);
    EXPECT_TRUE(IsYellow(name->colour));
    // Race 50 was given no time, so its number is grey and its time cell empty.
    const auto noTime = TextAt(19, 217);
    ASSERT_TRUE(noTime);
    EXPECT_TRUE(IsGrey(noTime->colour));
    EXPECT_FALSE(TextAt(329, 217));
    EXPECT_TRUE(PicturesNamed("UD_ranking_page_R").empty()) << "no arrows in this view";

    screen->lFBCupWinShow = 1;
    Draw(&UserInfoF::Draw_FriendRanking);
    // The time's user id is 5, which is Amy. Her picture takes the left of the cell at 53, so the
    // name starts at 95 and not at 58.
    EXPECT_EQ(TextOr(95, 133, 0.85f, 1.0f), "Amy");
    EXPECT_EQ(PictureBoxesAt(53, 133), 1u);
    // Views 2 and 3 show the horse and the jockey stored with the time, each with its word in
    // front.
    screen->lFBCupWinShow = 2;
    Draw(&UserInfoF::Draw_FriendRanking);
    EXPECT_EQ(TextOr(58, 133), "Horse:" + ComHorseF::getHorseValue(3, PubF::gHorseArrID).ToUTF8());
    screen->lFBCupWinShow = 3;
    Draw(&UserInfoF::Draw_FriendRanking);
    EXPECT_EQ(TextOr(58, 133), "Jockey:" + ComHorseF::getJockeyValue(2, PubF::gJockeyArrID).ToUTF8());
    // A side that does not exist reads as no times.
    UserInfoF::gFBAI = 7;
    Draw(&UserInfoF::Draw_FriendRanking);
    EXPECT_FALSE(TextAt(329, 133));
}
}  // namespace
