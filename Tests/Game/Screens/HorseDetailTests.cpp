// The stable's horse detail window as the GUI receives it: the slide in and
// out by the GUI clock (the training guard, a frame time or an origin that
// is not a number), the page choice, the name title and rename button, the
// information page's labels, values, bars, style signs and stars for a
// sample horse, the race-record page with empty, one-page and full lists,
// the championship grid, and the renaming on the on-screen keyboard
// (accepted, refused by length, cancelled, the stored digit form). Every
// picture has a height of its own, so a draw tells which picture it was;
// the text fonts are set to the unit scale, so a label's rectangle is its
// design rectangle.
#include "ScreenKitTestSupport.h"

#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "Game/ComHorseF.h"
#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/TxtF.h"
#include "Platform/Host/KeyboardDelegate.h"
#include "Tests/Game/DataStoreTestSupport.h"

namespace
{
// Runs the detail window one repaint at a time and checks both what was drawn and the state left
// behind. The fixture puts a sample horse in slot 3 with the window fully open; a test changes
// static fields and the frame time, calls Draw, and looks the results up as named pictures, texts
// and bar widths. One pass handles the slide, the keyboard and the drawing, so what a test sets
// must be in place before Draw. A rename needs StartRename and Type, a Draw, the keyboard's end
// and another Draw, which takes up the outcome.
struct DetailPictureDraw
{
    std::string name;
    float x, y;
};

// One drawn label. Texts() gives names back in design units; other labels keep the rectangle they
// were drawn with, which is the same thing while the fonts are at unit scale.
struct DetailText
{
    std::string text;
    float x, y, w, h;
    VexelEngine::Color32 colour;
};

// Nearly all the window's state is static, so SetUp builds it anew and TearDown resets it;
// otherwise one test's horse, page or slide position would reach the next.
class HorseDetailTest : public ScreenKitTest
{
protected:
    void SetUp() override
    {
        ScreenKitTest::SetUp();
        Screen(960, 640);
        HorseInfoF::ClassInit();
        HorseInfoF::gListStartNo = 1;
        ComHorseF::ClassInit();
        ComHorseF::LoadAll();
        // The label tests compare English words, so the language is set before the texts are
        // initialised.
        PubF::gLang = 1;
        PubF::gNewSave = false;
        TxtF::Init_Text();
        for (VexelEngine::Vector3* font : {&TxtF::gFont_1_1_2, &TxtF::gFont_1_1, &TxtF::gFont_11_11,
                                           &TxtF::gFont_11_11_J, &TxtF::gFont_08_1_2, &TxtF::gFont_09_1_2})
            *font = VexelEngine::Vector3(1, 1, 0);
        screen = vx::New<HorseInfoF>();
        // Heights count up from 3000 in the order of the tables: button_name is 3000, info1_bg
        // 3001, and the bars run from 3019 to 3022. A picture added to a table gets the next free
        // height.
        int32_t height = 3000;
        const std::pair<const char*, vx::Ref<vx::ScriptObject>*> fields[] = {
            {"button_name", &screen->TexHI_button_name},   {"info1_bg", &screen->TexHI_info1_bg},
            {"info3_btn", &screen->TexHI_info3_btn},       {"style_sign", &screen->TexHI_info1_style_sign},
            {"style_half", &screen->TexHI_info1_style_sign_half}, {"star", &screen->TexHI_info_star},
            {"info2_bg", &screen->TexHI_info2_bg},         {"to_champ", &screen->TexHI_info3_btn_info2},
            {"left", &screen->TexHI_info2_left_btn},       {"right", &screen->TexHI_info2_right_btn},
            {"not_int", &screen->TexHI_info2_NOT_INT},     {"not_g1", &screen->TexHI_info2_NOT_GI},
            {"not_g2", &screen->TexHI_info2_NOT_GII},      {"not_g3", &screen->TexHI_info2_NOT_GIII},
            {"info3_bg", &screen->TexHI_info3_bg},         {"to_record", &screen->TexHI_info2_btn_info3},
            {"not_ai", &screen->TexHI_info3_NOT_AI},       {"not_self", &screen->TexHI_info3_NOT_self},
            {"name_field", &screen->TexHI_name_field},
        };
        for (const auto& [name, field] : fields)
        {
            *field = kit::Picture(40, height);
            m_ByHeight[height++] = name;
        }
        // The bars are 100 wide, so a group's width is its ratio in percent;
        // each bar picture is told apart by its height.
        const std::pair<const char*, vx::Ref<vx::ScriptObject>*> bars[] = {
            {"bar1", &screen->TexHI_info1_bar1},
            {"bar2", &screen->TexHI_info1_bar2},
            {"bar3_5", &screen->TexHI_info1_bar3_5},
            {"bar4", &screen->TexHI_info1_bar4},
        };
        for (const auto& [name, field] : bars)
        {
            *field = kit::Picture(100, height);
            m_ByHeight[height++] = name;
        }
        SampleHorse(3);
        HorseInfoF::gUserNoofHorse = 3;
        HorseInfoF::gCurHORNo = 3;
        HorseInfoF::gHorseInfoSubScreen = 1;
        HorseInfoF::gHorseDetailClose = false;
        // An origin of x = 0 is the open position and -344 the closed one. Tests that are not
        // about the slide therefore find each element at its design place.
        HorseInfoF::gHorseDetailVec = VexelEngine::Vector2(0, 0);
        HorseInfoF::gHorseDetailScreen = 1;
    }
    void TearDown() override
    {
        screen = nullptr;
        // The keyboard is a single shared object, and a rename test may leave its text and state
        // behind.
        KeyboardDelegate::Destroy();
        // Without InstallPrefs the saved engine is just a default object, and copying it back
        // would wipe the real one.
        if (m_PrefsInstalled)
            GetGameEngine() = m_SavedEngine;
        HorseInfoF::ClassInit();
        HorseInfoF::gListStartNo = 1;
        // A frame time left over would slide the window in the next test's first Draw.
        RunV::gTimeElapsed = 0;
        // Initialises the fonts again, so the unit scales from SetUp do not reach other tests.
        TxtF::Init_Font(1);
        ScreenKitTest::TearDown();
    }

    // Fills one slot with values whose results are easy to foresee. The name is in its stored
    // form, a language digit and then the text, shown as "Thunder"; the weight of 480 lies within
    // 470 to 490 and is drawn white; speed 1150 against 1350 fills half its bar.
    static void SampleHorse(int32_t n)
    {
        (*HorseInfoF::gHORName)[n] = "1Thunder";
        (*HorseInfoF::gHORDistance)[n] = 1600;
        (*HorseInfoF::gHORMinDistance)[n] = 1400;
        (*HorseInfoF::gHORMaxDistance)[n] = 1800;
        (*HorseInfoF::gHORSex)[n] = "F";
        (*HorseInfoF::gHORWeight)[n] = 480;
        (*HorseInfoF::gHORBWeight1)[n] = 470;
        (*HorseInfoF::gHORBWeight2)[n] = 490;
        (*HorseInfoF::gHORAge)[n] = 4;
        (*HorseInfoF::gHORPoint)[n] = 87;
        (*HorseInfoF::gHORFather)[n] = "Sire Star";
        (*HorseInfoF::gHORMother)[n] = "Dam Dawn";
        (*HorseInfoF::gHORMaxSpeed)[n] = 1150;
        (*HorseInfoF::gHORBMaxSpeed)[n] = 1350;
        (*HorseInfoF::gHORTopPower)[n] = 500;
        (*HorseInfoF::gHORBTopPower)[n] = 500;
        (*HorseInfoF::gHORStarting)[n] = 60;
        (*HorseInfoF::gHORTurnRound)[n] = 50;
        (*HorseInfoF::gHORControl)[n] = 40;
        (*HorseInfoF::gHORRunningMethod)[n] = 2;
        (*HorseInfoF::gHORFoot)[n] = 0;
        (*HorseInfoF::gHORGrade)[n] = 3;
    }

    // Clears the recorded draws and groups first, so the lookups see this pass alone. Each call
    // also moves the slide by the current gTimeElapsed: two calls at 50 ms move it twice.
    void Draw()
    {
        guitest::GUIState().draws.clear();
        kit::Groups().clear();
        Repaint([&] { screen->Draw_HorseInfo(); });
    }
    std::vector<DetailPictureDraw> Pictures() const
    {
        std::vector<DetailPictureDraw> shown;
        for (const guitest::FakeDraw& draw : Draws("texture"))
        {
            // A texture whose height is not in the table is kept as "?", so it cannot be mistaken
            // for a known picture.
            const auto found = m_ByHeight.find(int32_t(draw.position.m_Height));
            shown.push_back({found != m_ByHeight.end() ? found->second : "?", draw.position.m_XMin,
                             draw.position.m_YMin});
        }
        return shown;
    }
    std::vector<DetailPictureDraw> PicturesNamed(const std::string& name) const
    {
        std::vector<DetailPictureDraw> shown;
        for (const DetailPictureDraw& p : Pictures())
            if (p.name == name)
                shown.push_back(p);
        return shown;
    }
    std::optional<DetailPictureDraw> PictureNamed(const std::string& name) const
    {
        const std::vector<DetailPictureDraw> shown = PicturesNamed(name);
        // No value means that the picture was drawn either not at all or more than once. Where the
        // number matters, as for stars and style signs, PicturesNamed is the one to use.
        if (shown.size() != 1)
            return std::nullopt;
        return shown[0];
    }
    // Texts in design units; names are drawn at their name font's scale
    // (English: language 1) and are told apart by their 298 by 36 box (292
    // by 36 for the name being typed, in its field).
    std::vector<DetailText> Texts() const
    {
        std::vector<DetailText> texts;
        for (const guitest::FakeDraw& draw : Draws("label"))
        {
            const VexelEngine::Rect& r = draw.position;
            DetailText t{draw.text, r.m_XMin, r.m_YMin, r.m_Width, r.m_Height, draw.color};
            // A label's rectangle is its design size divided by the font's scale, so multiplying
            // brings the design size back: at a scale of 0.8 a 298-wide box is 372.5 wide and
            // returns to 298. Both name sizes are tried, and rounding takes up the float error. A
            // label that fits neither keeps its own rectangle.
            for (int32_t size : {3, 4})
            {
                const VexelEngine::Vector3 font = TxtF::Init_NameFont(size, 1);
                const float width = std::round(r.m_Width * font.x);
                if ((width == 298.0f || width == 292.0f) && std::round(r.m_Height * font.y) == 36.0f)
                    t = {draw.text, std::round(r.m_XMin * font.x), std::round(r.m_YMin * font.y), width, 36, draw.color};
            }
            texts.push_back(t);
        }
        return texts;
    }
    std::optional<DetailText> TextAt(float x, float y) const
    {
        // The comparison is exact, which works because the window truncates positions to whole
        // units. Of several texts at one place the first drawn is returned.
        for (const DetailText& t : Texts())
            if (t.x == x && t.y == y)
                return t;
        return std::nullopt;
    }
    std::optional<DetailText> TextNamed(const std::string& text) const
    {
        for (const DetailText& t : Texts())
            if (t.text == text)
                return t;
        return std::nullopt;
    }
    // The widths of the bar groups opened at (left, top), in drawing order.
    static std::vector<float> BarWidthsAt(float left, float top)
    {
        // Bars that share an origin come out in drawing order: the geared value first, the horse's
        // own value second, as in {62, 60}.
        std::vector<float> widths;
        for (const VexelEngine::Rect& r : kit::Groups())
            if (r.m_XMin == left && r.m_YMin == top)
                widths.push_back(r.m_Width);
        return widths;
    }
    // Percentages as the bars' group widths: a 100-wide picture cut at the
    // ratio, truncated as the partial draw does.
    static std::vector<float> Widths(const std::vector<float>& percent)
    {
        std::vector<float> widths;
        for (float p : percent)
            widths.push_back(float(int32_t(100.0f * (p / 100.0f))));
        return widths;
    }
    static bool Same(VexelEngine::Color32 got, VexelEngine::Color want)
    {
        // Both colours are compared as bytes, after the same conversion from float that drawing
        // applies.
        const VexelEngine::Color32 w = VexelEngine::Color32(want);
        return got.r == w.r && got.g == w.g && got.b == w.b && got.a == w.a;
    }

    // The engine's preferences store as a map, for the saves of a rename.
    void InstallPrefs()
    {
        // The copy is taken before Install changes the engine, and the flag tells TearDown to put
        // it back.
        m_SavedEngine = GetGameEngine();
        m_PrefsInstalled = true;
        m_Prefs.Install(GetGameEngine());
        HorseInfoF::gSaveUIKey = "UIKEY";
        HorseInfoF::gSaveUserKey = "USERKEY";
        HorseInfoF::gSaveSecurityKey = "SECKEY";
        for (int32_t n = 1; n <= 3; ++n)
            (*HorseInfoF::gSaveHorseKey)[n] = vx::String("HORSEKEY" + std::to_string(n));
    }
    // Opens the keyboard as the rename press does.
    void StartRename()
    {
        // The old name is kept whole, language digit included, while the text to edit starts at
        // the second character: "1Thunder" is edited as "Thunder".
        screen->InputOldName = (*HorseInfoF::gHORName)[HorseInfoF::gCurHORNo];
        screen->InputHorseName = PubF::Mid(screen->InputOldName, 2, 100);
        screen->lKeyboard = VexelEngine::TouchScreenKeyboard::Open(screen->InputHorseName,
                                                                   VexelEngine::TouchScreenKeyboardType(0));
        screen->lShowKeyboard = true;
    }
    // Replaces the whole text of the field. The screen takes it up in the next Draw.
    static void Type(const std::string& text) { KeyboardDelegate::Instance().TextField().text = text; }

    vx::Ref<HorseInfoF> screen;
    FakeEnginePrefs m_Prefs;

private:
    std::map<int32_t, std::string> m_ByHeight;
    GameEngine m_SavedEngine;
    bool m_PrefsInstalled = false;
};

// ---- The slide ------------------------------------------------------------------------

TEST_F(HorseDetailTest, SlidesInBy344UnitsIn200MillisecondsAndStopsExactlyOpen)
{
    HorseInfoF::gHorseDetailVec = VexelEngine::Vector2(-344, 0);
    // The speed is 344 / 200 = 1.72 units a millisecond, so 50 ms move the window by 86: -344,
    // -258, then -172. The 500 ms step would go 860 units further and is stopped at 0, where later
    // time changes nothing.
    const struct
    {
        float elapsed;
        float x;
    } steps[] = {{50, -258}, {0, -258}, {50, -172}, {500, 0}, {33, 0}};
    for (const auto& step : steps)
    {
        RunV::gTimeElapsed = step.elapsed;
        Draw();
        EXPECT_FLOAT_EQ(step.x, HorseInfoF::gHorseDetailVec.x) << step.elapsed;
        EXPECT_EQ(0.0f, HorseInfoF::gHorseDetailVec.y);
        EXPECT_EQ(1, HorseInfoF::gHorseInfoSubScreen);
        const auto bg = PictureNamed("info1_bg");
        ASSERT_TRUE(bg);
        EXPECT_EQ(std::trunc(step.x), bg->x);
    }
}

// The first 100 ms cover half the way, 172 units. The pass that reaches -344 sets the sub-screen
// to 0 and still draws, so the background is found there once more. The close flag stays set after
// the end.
TEST_F(HorseDetailTest, SlidingOutEndsGoneAndIsDrawnOnceMoreOffScreen)
{
    HorseInfoF::gHorseDetailClose = true;
    RunV::gTimeElapsed = 100;
    Draw();
    EXPECT_FLOAT_EQ(-172, HorseInfoF::gHorseDetailVec.x);
    EXPECT_EQ(1, HorseInfoF::gHorseInfoSubScreen);
    RunV::gTimeElapsed = 500;
    Draw();
    EXPECT_FLOAT_EQ(-344, HorseInfoF::gHorseDetailVec.x);
    EXPECT_EQ(0, HorseInfoF::gHorseInfoSubScreen);
    const auto bg = PictureNamed("info1_bg");
    ASSERT_TRUE(bg);
    EXPECT_EQ(-344, bg->x);
    EXPECT_TRUE(HorseInfoF::gHorseDetailClose);
}

// While gHORCurTrain is 8 nothing is drawn and the slide stands still; otherwise the 100 ms would
// have carried the window from -100 all the way to 0. Once training is over the window is drawn
// where it stood.
TEST_F(HorseDetailTest, AHorseInTrainingHidesTheWindowWhereItStands)
{
    HorseInfoF::gHorseDetailVec = VexelEngine::Vector2(-100, 0);
    (*HorseInfoF::gHORCurTrain)[3] = 8;
    RunV::gTimeElapsed = 100;
    Draw();
    EXPECT_TRUE(guitest::GUIState().draws.empty());
    EXPECT_FLOAT_EQ(-100, HorseInfoF::gHorseDetailVec.x);
    EXPECT_EQ(1, HorseInfoF::gHorseInfoSubScreen);
    (*HorseInfoF::gHORCurTrain)[3] = 0;
    RunV::gTimeElapsed = 0;
    Draw();
    const auto bg = PictureNamed("info1_bg");
    ASSERT_TRUE(bg);
    EXPECT_EQ(-100, bg->x);
}

TEST_F(HorseDetailTest, AFrameTimeOrOriginThatIsNotANumberNeverStrandsTheWindow)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A time that is not finite or is negative counts as no time at all: the origin keeps its
    // value instead of becoming NaN or running backwards.
    for (float elapsed : {nan, inf, -inf, -50.0f})
    {
        HorseInfoF::gHorseDetailVec = VexelEngine::Vector2(-100, 0);
        RunV::gTimeElapsed = elapsed;
        Draw();
        EXPECT_FLOAT_EQ(-100, HorseInfoF::gHorseDetailVec.x) << elapsed;
    }
    // A damaged origin goes to the end it slides to.
    HorseInfoF::gHorseDetailVec = VexelEngine::Vector2(nan, 0);
    RunV::gTimeElapsed = 0;
    Draw();
    EXPECT_FLOAT_EQ(0, HorseInfoF::gHorseDetailVec.x);
    HorseInfoF::gHorseDetailClose = true;
    // The damaged part is y this time, and x was sound. The window still goes to its end for
    // closing, -344, and the sub-screen is left, so it cannot stay half open.
    HorseInfoF::gHorseDetailVec = VexelEngine::Vector2(0, nan);
    Draw();
    EXPECT_FLOAT_EQ(-344, HorseInfoF::gHorseDetailVec.x);
    EXPECT_EQ(0, HorseInfoF::gHorseInfoSubScreen);
}

TEST_F(HorseDetailTest, PageTwoOnlyFor2AnyOtherValueShowsTheInformationPage)
{
    for (int32_t page : {0, 1, 2, 3, -1})
    {
        // Just 2 selects the race record; the other values, 0, 3 and -1 included, fall back to the
        // information page, so a damaged page number still shows something.
        HorseInfoF::gHorseDetailScreen = page;
        Draw();
        EXPECT_EQ(page == 2 ? 0u : 1u, PicturesNamed("info1_bg").size()) << page;
        EXPECT_EQ(page == 2 ? 1u : 0u, PicturesNamed("info2_bg").size()) << page;
    }
}

// ---- Name title and rename button ------------------------------------------------------

TEST_F(HorseDetailTest, ARenamableHorsesNameStandsLeftWithTheButtonAChangedOneCentredWithout)
{
    // A half unit tells truncation from rounding: the button's offset of 259 gives 248.5 and is
    // drawn at 248. The title without a button stands at the origin itself, -10.5, drawn at -10.
    HorseInfoF::gHorseDetailVec = VexelEngine::Vector2(-10.5f, 0);
    Draw();
    auto title = TextNamed("Thunder");
    ASSERT_TRUE(title);
    EXPECT_EQ(-8.0f, title->x);  // -10.5 + 2 truncated toward zero
    EXPECT_EQ(14.0f, title->y);
    EXPECT_TRUE(Same(title->colour, VexelEngine::Color::yellow()));
    auto button = PictureNamed("button_name");
    ASSERT_TRUE(button);
    EXPECT_EQ(248, button->x);
    EXPECT_EQ(13, button->y);

    (*HorseInfoF::gHORStatus)[3] = 1;
    Draw();
    title = TextNamed("Thunder");
    ASSERT_TRUE(title);
    EXPECT_EQ(-10.0f, title->x);
    EXPECT_FALSE(PictureNamed("button_name"));
}

// ---- Information page ------------------------------------------------------------------

TEST_F(HorseDetailTest, InformationPageShowsEveryLabelAndValueOfTheSampleHorse)
{
    HorseInfoF::gHorseChamp = 10;
    Draw();
    const auto bg = PictureNamed("info1_bg");
    ASSERT_TRUE(bg);
    EXPECT_EQ(0, bg->x);
    const auto mark = PictureNamed("info3_btn");
    ASSERT_TRUE(mark);
    EXPECT_EQ(209, mark->x);
    EXPECT_EQ(495, mark->y);
    // The first fourteen entries are labels and the other eight are values. A value sits one unit
    // lower than its label, Distance at 239 and 1600M at 240, so each has a position of its own
    // for TextAt to find.
    const struct
    {
        float x, y;
        std::string text;
    } rows[] = {
        {5, 59, "Speed"},    {5, 95, "Stamina"}, {5, 131, "Start"},      {5, 167, "Cornering"}, {5, 203, "Temper"},
        {5, 239, "Distance"}, {5, 275, "Range"}, {5, 311, "Sex"},        {121, 311, "Weight"},  {5, 347, "Age"},
        {121, 347, "Rating"}, {5, 383, "Style"}, {5, 420, "Sire"},       {5, 458, "Dam"},
        {122, 240, "1600M"}, {122, 276, "1400M - 1800M"}, {60, 312, "Mare"}, {208, 312, "480"}, {60, 348, "4"},
        {208, 348, "87"},    {117, 421, "Sire Star"},     {117, 459, "Dam Dawn"},
    };
    for (const auto& row : rows)
    {
        const auto text = TextAt(row.x, row.y);
        ASSERT_TRUE(text) << row.text;
        EXPECT_EQ(row.text, text->text);
        EXPECT_TRUE(Same(text->colour, VexelEngine::Color::white())) << row.text;
    }
}

TEST_F(HorseDetailTest, AnEmptyStableShowsTheLabelsAndMarkOnly)
{
    // The current horse is still 3 and its slot still holds the sample values. It is the count of
    // 0 that keeps the values, bars and stars away.
    HorseInfoF::gUserNoofHorse = 0;
    HorseInfoF::gHorseChamp = 1;
    Draw();
    EXPECT_TRUE(TextAt(5, 59));
    EXPECT_TRUE(TextAt(5, 458));
    EXPECT_FALSE(TextAt(122, 240));
    EXPECT_FALSE(TextAt(208, 312));
    EXPECT_TRUE(PictureNamed("info3_btn"));
    EXPECT_TRUE(kit::Groups().empty());
    EXPECT_TRUE(PicturesNamed("star").empty());
    // The tail still follows.
    EXPECT_TRUE(TextNamed("Thunder"));
}

TEST_F(HorseDetailTest, ACurrentHorseOutsideTheArraysShowsNoValuesOnAnyPage)
{
    // Just past the stable's last slot, 50, then far past it, and below zero. The number must be
    // checked before any array is read, on both pages and in the championship grid, where counts
    // and totals show 0.
    for (int32_t horse : {51, 1000, -1})
    {
        HorseInfoF::gCurHORNo = horse;
        HorseInfoF::gHorseDetailScreen = 1;
        Draw();
        EXPECT_TRUE(TextAt(5, 59)) << horse;
        EXPECT_FALSE(TextAt(208, 312)) << horse;
        EXPECT_TRUE(kit::Groups().empty()) << horse;
        // With no status to read, the horse is treated like one that was not renamed yet, and the
        // button is drawn.
        EXPECT_TRUE(PictureNamed("button_name")) << horse;
        HorseInfoF::gHorseDetailScreen = 2;
        Draw();
        const auto wins = TextAt(39, 61);
        ASSERT_TRUE(wins) << horse;
        EXPECT_EQ("0", wins->text);
        HorseInfoF::gHorseChamp = 9;
        HorseInfoF::gHorseDetailChamp = 1;
        Draw();
        const auto total = TextAt(11, 455);
        ASSERT_TRUE(total) << horse;
        EXPECT_EQ("0", total->text);
        // Puts the next round's second page back on the race record: gHorseDetailChamp was set to
        // 1, but it counts for nothing without a championship.
        HorseInfoF::gHorseChamp = 0;
    }
}

TEST_F(HorseDetailTest, OnlyAnExactCapitalFIsAMare)
{
    // The whole text is compared, so a small letter, an empty text and "FF" all come out as
    // "Horse".
    for (const char* sex : {"F", "f", "M", "", "FF"})
    {
        (*HorseInfoF::gHORSex)[3] = sex;
        Draw();
        const auto text = TextAt(60, 312);
        ASSERT_TRUE(text);
        EXPECT_EQ(std::string(sex) == "F" ? "Mare" : "Horse", text->text) << sex;
    }
}

TEST_F(HorseDetailTest, TheWeightIsGreenBelowItsRangeLessTwentyRedAboveItPlusTwenty)
{
    // For a range of 470 to 490 the limits are 450 and 510, and both still count as white: 449 is
    // the first green and 511 the first red. The last case would wrap in 32 bits when 20 is taken
    // from INT32_MIN and turn green; white shows that the sum is done in a wider type.
    const struct
    {
        int32_t weight, low, high;
        VexelEngine::Color colour;
    } cases[] = {
        {450, 470, 490, VexelEngine::Color::white()}, {449, 470, 490, VexelEngine::Color::green()},
        {510, 470, 490, VexelEngine::Color::white()}, {511, 470, 490, VexelEngine::Color::red()},
        {480, 542, 500, VexelEngine::Color::green()},  // bounds crossed by 42: both tests hold, green first
        {INT32_MIN, INT32_MIN, 0, VexelEngine::Color::white()},
    };
    for (const auto& c : cases)
    {
        (*HorseInfoF::gHORWeight)[3] = c.weight;
        (*HorseInfoF::gHORBWeight1)[3] = c.low;
        (*HorseInfoF::gHORBWeight2)[3] = c.high;
        Draw();
        const auto text = TextAt(208, 312);
        ASSERT_TRUE(text);
        EXPECT_TRUE(Same(text->colour, c.colour)) << c.weight << " in " << c.low << ".." << c.high;
    }
}

TEST_F(HorseDetailTest, BarsShowSpeedAndStaminaAgainstTheirCeilingsAndTheGearsShare)
{
    // Speed counts from 950: 1150 against 1350 is 200 / 400, and a base of 950 leaves a range of
    // zero, shown as an empty bar. Stamina is no plain ratio either, as 100 under a base of 200
    // shows 0. Each level of gear B adds 1 to start, cornering and temper. In the third case
    // cornering is 50 + 5 for B + 3 for A = 58, and temper 40 + 5 + 6 for C = 51. Results are held
    // within 0 to 100.
    const struct
    {
        int32_t speed, baseSpeed, power, basePower, start, turn, control, a, b, c, d;
        std::vector<float> speedBar, powerBar, startBars, turnBars, controlBars;
    } cases[] = {
        // speed 1150 of 1350: 200 of 400; stamina at its base: full.
        {1150, 1350, 500, 500, 60, 50, 40, 0, 0, 0, 0, {50}, {100}, {60, 60}, {50, 50}, {40, 40}},
        // gear B at 2 lifts all three by 2.
        {950, 1350, 700, 500, 60, 50, 40, 0, 2, 0, 0, {0}, {100}, {62, 60}, {52, 50}, {42, 40}},
        // start 80 with B and D at 5: geared 100 under an 80 % base; A and C
        // add 3 a level to cornering and temper.
        {1350, 950, 100, 200, 80, 50, 40, 1, 5, 2, 5, {0}, {0}, {100, 80}, {58, 50}, {51, 40}},
        // damaged values cannot wrap a bar.
        {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX, -5, 0, 0, INT32_MAX, 0, INT32_MAX,
         {0}, {0}, {100, 100}, {100, 0}, {100, 0}},
    };
    for (const auto& c : cases)
    {
        const int32_t n = 3;
        (*HorseInfoF::gHORMaxSpeed)[n] = c.speed, (*HorseInfoF::gHORBMaxSpeed)[n] = c.baseSpeed;
        (*HorseInfoF::gHORTopPower)[n] = c.power, (*HorseInfoF::gHORBTopPower)[n] = c.basePower;
        (*HorseInfoF::gHORStarting)[n] = c.start, (*HorseInfoF::gHORTurnRound)[n] = c.turn;
        (*HorseInfoF::gHORControl)[n] = c.control;
        (*HorseInfoF::gHORHA)[n] = c.a, (*HorseInfoF::gHORHB)[n] = c.b;
        (*HorseInfoF::gHORHC)[n] = c.c, (*HorseInfoF::gHORHD)[n] = c.d;
        Draw();
        EXPECT_EQ(Widths(c.speedBar), BarWidthsAt(123, 63)) << c.speed;
        EXPECT_EQ(Widths(c.powerBar), BarWidthsAt(123, 99)) << c.speed;
        EXPECT_EQ(Widths(c.startBars), BarWidthsAt(123, 135)) << c.speed;
        EXPECT_EQ(Widths(c.turnBars), BarWidthsAt(123, 171)) << c.speed;
        EXPECT_EQ(Widths(c.controlBars), BarWidthsAt(123, 207)) << c.speed;
    }
}

TEST_F(HorseDetailTest, StyleSignsAndTheHalfStepToTheRightOrForStyle4ToTheLeft)
{
    // Signs stand 27 units apart: 137, 164, 191, 218 for styles 1 to 4. With foot 1 a half sign is
    // drawn one step to the right, except for style 4, whose half sign goes back to 191 because no
    // step is left. Styles outside 1 to 4 draw neither.
    const struct
    {
        int32_t style, foot;
        std::vector<float> full, half;
    } cases[] = {
        {1, 1, {137}, {164}}, {2, 1, {164}, {191}}, {3, 1, {191}, {218}}, {4, 1, {218}, {191}},
        {2, 0, {164}, {}},    {0, 1, {}, {}},       {5, 1, {}, {}},
    };
    for (const auto& c : cases)
    {
        (*HorseInfoF::gHORRunningMethod)[3] = c.style;
        (*HorseInfoF::gHORFoot)[3] = c.foot;
        Draw();
        std::vector<float> full, half;
        for (const auto& p : PicturesNamed("style_sign"))
        {
            full.push_back(p.x);
            EXPECT_EQ(386, p.y);
        }
        for (const auto& p : PicturesNamed("style_half"))
            half.push_back(p.x);
        EXPECT_EQ(c.full, full) << c.style << "/" << c.foot;
        EXPECT_EQ(c.half, half) << c.style << "/" << c.foot;
    }
}

TEST_F(HorseDetailTest, OneStarPerGradeTwentyTwoUnitsApartAndNoMoreThanTheWindowHolds)
{
    // Six is the most that is drawn, the last star at 2 + 22 * 5 = 112. The limit also keeps a
    // damaged grade of INT32_MAX from running a loop of two billion draws.
    const struct
    {
        int32_t grade;
        size_t stars;
    } cases[] = {{3, 3}, {6, 6}, {0, 0}, {-4, 0}, {INT32_MAX, 6}};
    for (const auto& c : cases)
    {
        (*HorseInfoF::gHORGrade)[3] = c.grade;
        Draw();
        const auto stars = PicturesNamed("star");
        ASSERT_EQ(c.stars, stars.size()) << c.grade;
        for (size_t i = 0; i < stars.size(); ++i)
        {
            EXPECT_EQ(float(2 + 22 * i), stars[i].x);
            EXPECT_EQ(496, stars[i].y);
        }
    }
}

TEST_F(HorseDetailTest, EveryElementMovesWithTheSlideTruncatedAfterTheAddition)
{
    // The fraction shows the order of the steps. -100.6 + 208 = 107.4 gives 107, whereas
    // truncating the origin first would give 108. -100.6 + 60 = -40.6 gives -40, toward zero, not
    // -41.
    HorseInfoF::gHorseDetailVec = VexelEngine::Vector2(-100.6f, 0);
    Draw();
    EXPECT_TRUE(TextAt(107, 312));  // weight: -100.6 + 208
    EXPECT_TRUE(TextAt(-40, 348));  // age: -100.6 + 60
    EXPECT_EQ(1u, BarWidthsAt(22, 63).size());  // bars at -100.6 + 123
    EXPECT_TRUE(TextNamed("Thunder"));
}

// ---- Race-record page ------------------------------------------------------------------

TEST_F(HorseDetailTest, RecordPageShowsPlacingsWinsAndDimsTheTabsNotChosen)
{
    HorseInfoF::gHorseDetailScreen = 2;
    // Class 3 is the G2 tab, so not_g2 is the one dimming picture that must be absent. The tabs
    // are 75 units apart, which puts g1 at 79 and g3 at 229.
    HorseInfoF::gHorseDetailClass = 3;
    (*HorseInfoF::gHORFirst)[3] = 5, (*HorseInfoF::gHORSecond)[3] = 4;
    (*HorseInfoF::gHORThird)[3] = 3, (*HorseInfoF::gHORLost)[3] = 12;
    (*HorseInfoF::gHORINT)[3] = 1, (*HorseInfoF::gHORG1)[3] = 0;
    (*HorseInfoF::gHORG2)[3] = 2, (*HorseInfoF::gHORG3)[3] = 7;
    Draw();
    const struct
    {
        float x, y;
        const char* text;
        VexelEngine::Color colour;
    } cells[] = {
        {39, 61, "5", VexelEngine::Color::white()},   {120, 61, "4", VexelEngine::Color::white()},
        {195, 61, "3", VexelEngine::Color::white()},  {269, 61, "12", VexelEngine::Color::white()},
        {45, 101, "1", VexelEngine::Color::yellow()}, {120, 101, "0", VexelEngine::Color::yellow()},
        {195, 101, "2", VexelEngine::Color::yellow()}, {269, 101, "7", VexelEngine::Color::yellow()},
    };
    for (const auto& cell : cells)
    {
        const auto text = TextAt(cell.x, cell.y);
        ASSERT_TRUE(text) << cell.x << "," << cell.y;
        EXPECT_EQ(cell.text, text->text);
        EXPECT_TRUE(Same(text->colour, cell.colour));
    }
    const auto ints = PictureNamed("not_int"), g1 = PictureNamed("not_g1"), g3 = PictureNamed("not_g3");
    ASSERT_TRUE(ints && g1 && g3);
    EXPECT_EQ(4, ints->x);
    EXPECT_EQ(79, g1->x);
    EXPECT_EQ(229, g3->x);
    EXPECT_EQ(92, g3->y);
    EXPECT_FALSE(PictureNamed("not_g2"));
    EXPECT_FALSE(PictureNamed("to_champ"));  // no championship running
    EXPECT_FALSE(PictureNamed("left"));
    EXPECT_FALSE(PictureNamed("right"));
}

TEST_F(HorseDetailTest, TheWonRaceListPagesNineRowsWithItsArrows)
{
    HorseInfoF::gHorseDetailScreen = 2;
    // The left arrow needs a start above 1, the right one an entry beyond the ninth row: from
    // start 1 the page ends at 9, so 10 races show the arrow and 9 do not. From start 46 the page
    // ends exactly at 54.
    const struct
    {
        int32_t count, start;
        bool left, right;
        std::vector<int32_t> rows;  // race numbers shown, in order
    } cases[] = {
        {0, 1, false, false, {}},
        {9, 1, false, false, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {10, 1, false, true, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {10, 10, true, false, {10}},
        {54, 46, true, false, {46, 47, 48, 49, 50, 51, 52, 53, 54}},
        // a damaged start reads nothing before the first entry or past the last
        {54, 50, true, false, {50, 51, 52, 53, 54}},
        {3, -3, false, false, {1, 2, 3}},
    };
    for (const auto& c : cases)
    {
        // The whole list is written anew, with zeros past the count, so that no entry of the case
        // before can appear as a row.
        for (int32_t i = 1; i <= 54; ++i)
            (*HorseInfoF::gHorseCupWinList)[i] = i <= c.count ? i : 0;
        HorseInfoF::gHorseCupWinCount = c.count;
        HorseInfoF::gListStartNo = c.start;
        Draw();
        EXPECT_EQ(c.left, PictureNamed("left").has_value()) << c.count << "@" << c.start;
        EXPECT_EQ(c.right, PictureNamed("right").has_value()) << c.count << "@" << c.start;
        std::vector<int32_t> shown;
        // Rows are 33 units apart from 140, so the ninth is at 404. Empty slots are skipped, which
        // leaves the numbers shown in their order from the top.
        for (int32_t slot = 0; slot < 9; ++slot)
            if (const auto text = TextAt(2, float(140 + 33 * slot)))
                shown.push_back(std::stoi(text->text));
        if (c.start == -3)
        {
            // rows keep their places from the start: entries 1 to 3 are in slots 4 to 6
            EXPECT_TRUE(TextAt(2, 140 + 33 * 4));
            EXPECT_FALSE(TextAt(2, 140));
        }
        EXPECT_EQ(c.rows, shown) << c.count << "@" << c.start;
        for (int32_t slot = 0; slot < 9; ++slot)
            if (const auto text = TextAt(2, float(140 + 33 * slot)))
            {
                const auto name = TextAt(39, float(140 + 33 * slot));
                ASSERT_TRUE(name);
                // The race number read from the row looks up the name in the race table, so number
                // and name must belong to the same entry.
                EXPECT_EQ(ComHorseF::getRaceListValue(std::stoi(text->text), PubF::gRaceListArrID).ToUTF8(),
                          name->text);
                EXPECT_TRUE(Same(name->colour, VexelEngine::Color::yellow()));
            }
    }
}

TEST_F(HorseDetailTest, ChampionshipGridSumsTheCountsOfTheChosenVersion)
{
    // Each text holds five two-digit counts, one per column, 61 units apart from x = 6; the four
    // texts are rows 77 units apart from y = 178. "0102000003" gives 1, 2, two empty cells and 3.
    // A pair that is cut off or is no number, such as "xx", shows nothing and adds nothing, so the
    // total is 1 + 2 + 3 + 10 + 99 = 115.
    HorseInfoF::gHorseDetailScreen = 2;
    HorseInfoF::gHorseChamp = 11;
    HorseInfoF::gHorseDetailChamp = 1;
    (*HorseInfoF::gHORHorseChampJStr1)[3] = "0102000003";
    (*HorseInfoF::gHORHorseChampJStr2)[3] = "10";  // short: columns 2 to 5 empty
    (*HorseInfoF::gHORHorseChampJStr4)[3] = "xx00000099";
    (*HorseInfoF::gHORHorseChampStr3)[3] = "0000070000";
    Draw();
    ASSERT_TRUE(PictureNamed("info3_bg"));
    ASSERT_TRUE(PictureNamed("to_record"));
    const auto dim = PictureNamed("not_ai");
    ASSERT_TRUE(dim);
    EXPECT_EQ(154, dim->x);
    EXPECT_EQ(61, dim->y);
    const struct
    {
        float x, y;
        const char* text;
    } cells[] = {{6, 178, "1"}, {67, 178, "2"}, {250, 178, "3"}, {6, 255, "10"}, {250, 409, "99"}};
    for (const auto& cell : cells)
    {
        const auto text = TextAt(cell.x, cell.y);
        ASSERT_TRUE(text) << cell.x << "," << cell.y;
        EXPECT_EQ(cell.text, text->text);
    }
    EXPECT_FALSE(TextAt(128, 178));  // "00" is empty
    EXPECT_FALSE(TextAt(6, 409));    // not a number
    auto total = TextAt(11, 455);
    ASSERT_TRUE(total);
    EXPECT_EQ("115", total->text);
    EXPECT_TRUE(Same(total->colour, VexelEngine::Color::yellow()));

    // The other version reads its own set of texts. "0000070000" has its 7 in the third column of
    // the third row, and the total of 7 shows that the counts of the first version, still stored,
    // are not mixed in.
    screen->lHorseChampAI = true;
    Draw();
    ASSERT_TRUE(PictureNamed("not_self"));
    EXPECT_FALSE(PictureNamed("not_ai"));
    const auto cell = TextAt(128, 332);
    ASSERT_TRUE(cell);
    EXPECT_EQ("7", cell->text);
    total = TextAt(11, 455);
    ASSERT_TRUE(total);
    EXPECT_EQ("7", total->text);

    // No counts at all: an empty grid and a total of 0.
    (*HorseInfoF::gHORHorseChampStr3)[3] = "";
    Draw();
    total = TextAt(11, 455);
    ASSERT_TRUE(total);
    EXPECT_EQ("0", total->text);
    EXPECT_EQ(2u, Texts().size());  // the total and the title
}

// The sub-page choice of 1 is set but counts for nothing while gHorseChamp is 0: the record page
// is drawn, without the button that leads to the grid. The button returns once the championship
// number is 9.
TEST_F(HorseDetailTest, TheRecordSubPageReturnsAsSoonAsEligibilityEnds)
{
    HorseInfoF::gHorseDetailScreen = 2;
    HorseInfoF::gHorseChamp = 0;
    HorseInfoF::gHorseDetailChamp = 1;
    Draw();
    EXPECT_TRUE(PictureNamed("info2_bg"));
    EXPECT_FALSE(PictureNamed("info3_bg"));
    EXPECT_FALSE(PictureNamed("to_champ"));
    HorseInfoF::gHorseChamp = 9;
    HorseInfoF::gHorseDetailChamp = 0;
    Draw();
    EXPECT_TRUE(PictureNamed("to_champ"));
    EXPECT_EQ(215, PictureNamed("to_champ")->x);
    EXPECT_EQ(462, PictureNamed("to_champ")->y);
}

// ---- Renaming --------------------------------------------------------------------------

TEST_F(HorseDetailTest, NameLengthsByLanguage)
{
    // Languages 1 and 3 allow 20 characters, 2 and 4 allow 4, and other numbers set no limit, so
    // 300 letters pass under 5. An empty name is accepted.
    const struct
    {
        int32_t lang;
        size_t length;
        bool accepted;
    } cases[] = {{1, 20, true}, {1, 21, false}, {3, 20, true}, {3, 21, false}, {2, 4, true},  {2, 5, false},
                 {4, 4, true},  {4, 5, false},  {5, 300, true}, {1, 0, true},  {0, 99, true}};
    for (const auto& c : cases)
    {
        PubF::gLang = c.lang;
        EXPECT_EQ(c.accepted, HorseInfoF::CheckHorseName(vx::String(std::string(c.length, 'a'))))
            << c.lang << ":" << c.length;
    }
    PubF::gLang = 2;
    // The limit counts characters, not bytes: these four take 12 bytes in UTF-8 and still pass.
    EXPECT_TRUE(HorseInfoF::CheckHorseName(vx::String("馬匹名稱")));
    EXPECT_FALSE(HorseInfoF::CheckHorseName(vx::String("馬匹名稱長")));
}

TEST_F(HorseDetailTest, WhileTypingThePreviewReplacesTheTitleAndNothingIsStored)
{
    InstallPrefs();
    StartRename();
    Type("Lightning");
    Draw();
    EXPECT_FALSE(TextNamed("Thunder"));
    // In its field, the caret after it, a little in from the field's edge.
    const auto preview = TextNamed("Lightning|");
    // The caret is added for drawing alone; InputHorseName, checked below, does not contain it.
    // The stored name and the preferences stay untouched until the keyboard is done.
    ASSERT_TRUE(preview);
    EXPECT_EQ(8.0f, preview->x);
    EXPECT_EQ(14.0f, preview->y);
    EXPECT_TRUE(PictureNamed("name_field"));
    EXPECT_TRUE(PictureNamed("button_name"));  // still drawn
    EXPECT_EQ("Lightning", screen->InputHorseName.ToUTF8());
    EXPECT_EQ("1Thunder", (*HorseInfoF::gHORName)[3].ToUTF8());
    EXPECT_TRUE(screen->lShowKeyboard);
    EXPECT_TRUE(m_Prefs.entries.empty());
}

TEST_F(HorseDetailTest, ThePreviewIsDrawnOneSizeSmallerThanTheTitle)
{
    // Japanese name sizes differ between classes 3 and 4 (English ones do
    // not, and a name of English letters is drawn as English).
    PubF::gLang = 3;
    (*HorseInfoF::gHORName)[3] = "3風雲";
    // Reads the raw rectangle rather than going through Texts(), which tries both name sizes and
    // would hide which one was used. A text that was not drawn gives 0, which the last check
    // relies on.
    const auto widthOf = [this](const std::string& text) {
        for (const guitest::FakeDraw& draw : Draws("label"))
            if (draw.text == text)
                return draw.position.m_Width;
        return 0.0f;
    };
    Draw();
    EXPECT_FLOAT_EQ(298.0f, widthOf("風雲") * TxtF::Init_NameFont(4, 3).x);
    StartRename();
    Type("雨");
    Draw();
    EXPECT_FLOAT_EQ(292.0f, widthOf("雨|") * TxtF::Init_NameFont(3, 3).x);
    EXPECT_EQ(0.0f, widthOf("風雲"));
}

TEST_F(HorseDetailTest, TheAbilityAndStyleLabelsTakeTheNarrowFont)
{
    // Half the scale makes a 300-wide label 300 / 0.5 = 600 wide, so the labels drawn with this
    // font stand out. The others keep 300 because their fonts are still at unit scale.
    TxtF::gFont_11_11_J = VexelEngine::Vector3(0.5f, 1, 0);
    Draw();
    for (const char* label : {"Speed", "Stamina", "Start", "Cornering", "Style"})
    {
        const auto text = TextNamed(label);
        ASSERT_TRUE(text) << label;
        EXPECT_FLOAT_EQ(600.0f, text->w) << label;  // 300 at half the width
    }
    for (const char* label : {"Temper", "Distance", "Range", "Sex", "Weight", "Age", "Rating", "Sire", "Dam"})
    {
        const auto text = TextNamed(label);
        ASSERT_TRUE(text) << label;
        EXPECT_FLOAT_EQ(300.0f, text->w) << label;
    }
}

TEST_F(HorseDetailTest, AConfirmedNameIsStoredWithItsLanguageDigitSavedAndCannotChangeAgain)
{
    InstallPrefs();
    PubF::gLang = 3;
    StartRename();
    Type("Kaze/~|");  // characters of the record's texts round-trip in the stored digit form
    Draw();
    // Done just ends the input on the keyboard's side. The screen stores and saves the name in the
    // Draw that follows.
    KeyboardDelegate::Instance().textInputDone();
    Draw();
    EXPECT_FALSE(screen->lShowKeyboard);
    // The digit is that of the current language, 3, and not the 1 that the old name carried.
    EXPECT_EQ("3Kaze/~|", (*HorseInfoF::gHORName)[3].ToUTF8());
    EXPECT_EQ(1, (*HorseInfoF::gHORStatus)[3]);
    EXPECT_FALSE(m_Prefs.entries.empty());
    EXPECT_EQ(1, m_Prefs.saves);
    EXPECT_EQ(0, MsgBoxF::gMessageMode);
    // The horse record reads back with the new name and its status.
    (*HorseInfoF::gHORName)[3] = "";
    (*HorseInfoF::gHORStatus)[3] = 0;
    // Name and status were cleared in memory, so what is checked next can come from the store
    // alone. The rating of 87 shows that the rest of the record was written with them.
    HorseInfoF::getHorseInfo(3);
    EXPECT_EQ("3Kaze/~|", (*HorseInfoF::gHORName)[3].ToUTF8());
    EXPECT_EQ(1, (*HorseInfoF::gHORStatus)[3]);
    EXPECT_EQ(87, (*HorseInfoF::gHORPoint)[3]);
    // From the next pass the title is centred and the button gone.
    Draw();
    EXPECT_FALSE(PictureNamed("button_name"));
    const auto title = TextNamed("Kaze/~|");
    ASSERT_TRUE(title);
    EXPECT_EQ(0.0f, title->x);
}

TEST_F(HorseDetailTest, AnEmptyNameIsTheLanguageDigitAlone)
{
    InstallPrefs();
    StartRename();
    // No letters at all is still a valid name: it is stored as the digit alone, and the status of
    // 1 means that the one renaming has been used up.
    Type("");
    Draw();
    KeyboardDelegate::Instance().textInputDone();
    Draw();
    EXPECT_EQ("1", (*HorseInfoF::gHORName)[3].ToUTF8());
    EXPECT_EQ(1, (*HorseInfoF::gHORStatus)[3]);
}

TEST_F(HorseDetailTest, ATooLongNameShowsTheLengthMessageAndKeepsTheHorseRenamable)
{
    InstallPrefs();
    StartRename();
    // The letters A to U are 21, one more than language 1 allows. The keyboard closes, but the
    // status stays 0 and nothing is written, so the player can try again.
    Type("ABCDEFGHIJKLMNOPQRSTU");
    Draw();
    KeyboardDelegate::Instance().textInputDone();
    Draw();
    EXPECT_FALSE(screen->lShowKeyboard);
    EXPECT_EQ("1Thunder", (*HorseInfoF::gHORName)[3].ToUTF8());
    EXPECT_EQ(0, (*HorseInfoF::gHORStatus)[3]);
    EXPECT_EQ(1, MsgBoxF::gMessageMode);
    EXPECT_EQ(1, MsgBoxF::gMessagePeople);
    EXPECT_EQ("Horse name cannot exceed 20 characters.", (*MsgBoxF::gMessage)[1].ToUTF8());
    EXPECT_TRUE(m_Prefs.entries.empty());
    EXPECT_EQ(0, m_Prefs.saves);
}

TEST_F(HorseDetailTest, ACancelledKeyboardKeepsTheOldNameAndSavesNothing)
{
    InstallPrefs();
    StartRename();
    Type("Other");
    Draw();
    // The typed text had already reached the screen in the Draw before, so a cancel has to drop it
    // there and leave the stored name, the status and the preferences as they were.
    KeyboardDelegate::Instance().textInputCancel();
    Draw();
    EXPECT_FALSE(screen->lShowKeyboard);
    EXPECT_EQ("1Thunder", (*HorseInfoF::gHORName)[3].ToUTF8());
    EXPECT_EQ(0, (*HorseInfoF::gHORStatus)[3]);
    EXPECT_TRUE(m_Prefs.entries.empty());
    EXPECT_EQ(0, m_Prefs.saves);
    // A second step after the end changes nothing more.
    Draw();
    EXPECT_EQ("1Thunder", (*HorseInfoF::gHORName)[3].ToUTF8());
}

TEST_F(HorseDetailTest, RenamingWithoutAKeyboardOrAHorseEndsAsACancel)
{
    // The flag is set without StartRename, so no keyboard was opened. The next pass must clear the
    // flag; otherwise the window would wait for an end that cannot come.
    screen->lShowKeyboard = true;
    screen->InputOldName = "1Thunder";
    Draw();
    EXPECT_FALSE(screen->lShowKeyboard);
    EXPECT_EQ("1Thunder", (*HorseInfoF::gHORName)[3].ToUTF8());
    // Slot 99 lies outside the arrays, so there is no horse to give a name to, and the renaming
    // ends in the same way.
    HorseInfoF::gCurHORNo = 99;
    screen->lShowKeyboard = true;
    Draw();
    EXPECT_FALSE(screen->lShowKeyboard);
}
}  // namespace
