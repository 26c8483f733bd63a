// The system information screen on the recorded GUI stand-ins: the start
// marking the events seen, the hold-off, the refresh wait and its one
// request, the web-page buttons the server may hide, the lights, the back
// button, and the event rows (gaps, lamps to the second, names out of
// range, arrays cut short).
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "ScreenKitTestSupport.h"

#include "Game/DataProcF.h"
#include "Game/DateTime.h"
#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/SysInfoF.h"
#include "Game/TxtF.h"

namespace
{
using H = HorseInfoF;

// The position in this list sets a picture's height: SetUp numbers them from 4000 up, so
// TB_transfer, the tenth, is 4009 high. The refresh test counts on that number, so new names
// belong at the end.
const char* const kSysInfoPictures[] = {"SI_event_bg1",        "SI_event_bg2",        "SI_event_bg3",
                                        "SH_back_button_light", "SI_event_bg_light_G", "SI_event_bg_light_R",
                                        "UD_btn_REFRESH",      "SI_btn_QUESTION",     "UD_btn_NOTICE",
                                        "TB_transfer",         "TB_transfer_arrow"};

// The top left corner of a recorded picture. The defaulted comparison is exact on both floats, so
// expected lists must give the very numbers the screen draws at, not approximations.
struct SysInfoPoint
{
    float x, y;
    bool operator==(const SysInfoPoint&) const = default;
};

std::string SysInfoRgb(VexelEngine::Color32 c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Fixture that runs a SysInfoF against a clock, pictures and event arrays of its own. The arrays
// and the engine's hooks are shared by the whole process, so SetUp keeps what it replaces and
// TearDown puts it back.
class SysInfoScreenTest : public ScreenKitTest
{
protected:
    void SetUp() override
    {
        ScreenKitTest::SetUp();
        // A copy taken before any hook is replaced. The lambdas below capture this fixture, so the
        // copy has to go back before the fixture is destroyed.
        m_Saved = GetGameEngine();
        RunV::gTimeElapsed = 0;
        DataProcF::gShowConnectBar = false;
        DataProcF::gConnectType = "";
        PubF::gLang = 1;
        TxtF::Init_Text();
        for (VexelEngine::Vector3* font : {&TxtF::gFont_14_14, &TxtF::gFont_08_1_2, &TxtF::gFont_08_08})
            *font = VexelEngine::Vector3(1, 1, 0);
        PubF::gStopIOSZera = 0;
        PubF::gDeviceType = 1;
        PubF::gInfoLink = "http://info.test/";
        m_Now = DateTime::FromParts(2026, 7, 1, 12, 0, 0)->ticks;
        GetGameEngine().localNowTicks = [this] { return m_Now; };
        int32_t height = 4000;
        for (const char* name : kSysInfoPictures)
        {
            m_Pictures[name] = kit::Picture(10, height);
            m_ByHeight[height++] = name;
        }
        GetGameEngine().resourcesLoad = [this](const vx::String& name) -> vx::Ref<vx::ScriptObject> {
            const auto found = m_Pictures.find(name.ToUTF8());
            return found != m_Pictures.end() ? found->second : nullptr;
        };
        m_Starts = H::gEventStartDate;
        m_Ends = H::gEventEndDate;
        m_Events = H::gEventEvent;
        m_ActualStarts = H::gEventActualStartDate;
        m_ActualEnds = H::gEventActualEndDate;
        H::gEventStartDate = vx::New<vx::Array<vx::String>>(11);
        H::gEventEndDate = vx::New<vx::Array<vx::String>>(11);
        for (int32_t i = 0; i < 11; ++i)
            (*H::gEventStartDate)[i] = (*H::gEventEndDate)[i] = "";
        H::gEventEvent = vx::New<vx::Array<int32_t>>(11);
        H::gEventActualStartDate = vx::New<vx::Array<DateTime>>(11);
        H::gEventActualEndDate = vx::New<vx::Array<DateTime>>(11);
        // Made after the load hook is in place, since the pictures that LoadPrivateTexture fetches
        // come through it. Init_Button lays out the hit areas that Press and Release aim at.
        screen = vx::New<SysInfoF>();
        screen->Init_Button();
        screen->LoadPrivateTexture();
        DataProcF::TexTB_transfer = m_Pictures["TB_transfer"];
        DataProcF::TexTB_transfer_arrow = m_Pictures["TB_transfer_arrow"];
    }
    void TearDown() override
    {
        screen = nullptr;
        H::gEventStartDate = m_Starts;
        H::gEventEndDate = m_Ends;
        H::gEventEvent = m_Events;
        H::gEventActualStartDate = m_ActualStarts;
        H::gEventActualEndDate = m_ActualEnds;
        DataProcF::TexTB_transfer = nullptr;
        DataProcF::TexTB_transfer_arrow = nullptr;
        GetGameEngine() = m_Saved;
        DataProcF::gShowConnectBar = false;
        PubF::gStopIOSZera = 1;
        PubF::gDeviceType = 0;
        PubF::gInfoLink = "";
        SysInfoF::gBackScreen = "HorseInfo";
        ScreenKitTest::TearDown();
    }

    // Fills one row. The strings are what the row shows; the two instants in ticks decide its
    // lamp, and nothing here makes them agree. The name also hides the base class's Event, which
    // is why Frame calls that one with its class name.
    void Event(int32_t row, const char* start, const char* end, int32_t number, int64_t from, int64_t to)
    {
        (*H::gEventStartDate)[row] = start;
        (*H::gEventEndDate)[row] = end;
        (*H::gEventEvent)[row] = number;
        (*H::gEventActualStartDate)[row].ticks = from;
        (*H::gEventActualEndDate)[row].ticks = to;
    }
    // One frame of the game: the time is added once, then OnGUI runs as often as asked, all at the
    // same pointer. More than one call shows whether something is counted or done twice within a
    // frame.
    void Frame(float milliseconds, int calls = 1, VexelEngine::Vector2 at = VexelEngine::Vector2(0, 0))
    {
        RunV::gTimeElapsed += milliseconds;
        for (int c = 0; c < calls; ++c)
            ScreenKitTest::Event(VexelEngine::EventType_Repaint, at, [&] { screen->OnGUI(); });
    }
    void Settle() { Frame(600); }
    // Leaves the pointer held down, so frames that follow still see a touch until Release or the
    // test itself clears it.
    void Press(const VexelEngine::Rect& r, float milliseconds = 16)
    {
        kit::ScriptedPointer() = kit::Pointer{true, false};
        Frame(milliseconds, 1, Centre(r));
    }
    // Puts the pointer back to no touch after the frame, so the lift is seen in this frame alone,
    // though by all its calls.
    void Release(const VexelEngine::Rect& r, int calls = 1)
    {
        kit::ScriptedPointer() = kit::Pointer{false, true};
        Frame(16, calls, Centre(r));
        kit::ScriptedPointer() = kit::Pointer();
    }
    static VexelEngine::Vector2 Centre(const VexelEngine::Rect& r)
    {
        return VexelEngine::Vector2(r.m_XMin + r.m_Width / 2, r.m_YMin + r.m_Height / 2);
    }
    // Finds a picture by the whole part of its drawn height, so one drawn at another size would be
    // passed over. The result is in drawing order and covers all draws since the record was last
    // cleared.
    std::vector<SysInfoPoint> Drawn(const std::string& picture) const
    {
        std::vector<SysInfoPoint> points;
        for (const guitest::FakeDraw& draw : Draws("texture"))
        {
            const auto found = m_ByHeight.find(int32_t(draw.position.m_Height));
            if (found != m_ByHeight.end() && found->second == picture)
                points.push_back({draw.position.m_XMin, draw.position.m_YMin});
        }
        return points;
    }
    // Calls Draw_Main directly, past OnGUI, on an emptied record, so what is found afterwards
    // comes from one drawing of the page alone.
    void Paint()
    {
        guitest::GUIState().draws.clear();
        Repaint([&] { screen->Draw_Main(); });
    }
    // Gives the first label with exactly this text, or null. The pointer leads into m_Labels,
    // which the next call refills, so it must not be kept across calls.
    const guitest::FakeDraw* Label(const std::string& text)
    {
        m_Labels = Draws("label");
        for (const guitest::FakeDraw& draw : m_Labels)
            if (draw.text == text)
                return &draw;
        return nullptr;
    }

    vx::Ref<SysInfoF> screen;
    GameEngine m_Saved;
    int64_t m_Now = 0;
    std::map<std::string, vx::Ref<vx::ScriptObject>> m_Pictures;
    std::map<int32_t, std::string> m_ByHeight;
    std::vector<guitest::FakeDraw> m_Labels;
    vx::Ref<vx::Array<vx::String>> m_Starts, m_Ends;
    vx::Ref<vx::Array<int32_t>> m_Events;
    vx::Ref<vx::Array<DateTime>> m_ActualStarts, m_ActualEnds;
};

TEST_F(SysInfoScreenTest, TheHitAreasAreAColumnAtTheRightEdge)
{
    const float tops[] = {13, 79, 145, 211};
    const VexelEngine::Rect* areas[] = {&screen->ButBack, &screen->ButRefresh, &screen->ButQuestion, &screen->ButNews};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(areas[k]->m_XMin, 866);
        EXPECT_FLOAT_EQ(areas[k]->m_YMin, tops[k]);
        EXPECT_FLOAT_EQ(areas[k]->m_Width, 90);
        EXPECT_FLOAT_EQ(areas[k]->m_Height, 54);
    }
    // Twice the design height and 1136/960 of its width: the top 211 becomes 422, and the left
    // edge 866 becomes about 1024.77, hence the tolerance there.
    Screen(1136, 1280);
    screen->Init_Button();
    EXPECT_NEAR(screen->ButNews.m_XMin, 866.0f * 1136 / 960, 0.01f);
    EXPECT_FLOAT_EQ(screen->ButNews.m_YMin, 422);
}

TEST_F(SysInfoScreenTest, NoTouchCountsInTheFirstHalfSecondOfIdleTime)
{
    EXPECT_EQ(screen->lPressHold, 500);
    // After 200 ms there are still 300 ms of hold-off left, so neither does the press light the
    // button nor the lift start the wait.
    Press(screen->ButRefresh, 200);
    EXPECT_EQ(screen->lSHKRefresh, 0);
    Release(screen->ButRefresh);
    EXPECT_EQ(screen->lRefreshTime, 0);
    // Three calls of a 33 ms frame count 33.
    kit::ScriptedPointer() = kit::Pointer();
    Frame(33, 3);
    // 251 ms remain; had each of the three calls counted its 33 ms, it would be 185.
    EXPECT_FLOAT_EQ(screen->lPressHold, 500 - 200 - 16 - 33);
    Settle();
    Press(screen->ButRefresh);
    EXPECT_EQ(screen->lSHKRefresh, 100);
}

TEST_F(SysInfoScreenTest, ARefreshWaitsEightSecondsDimmedThenAsksOnce)
{
    ScreenKit::DrawConnectBarWithGUI();
    Settle();
    Press(screen->ButRefresh);
    // Three calls in the frame of the lift still leave the full 8000, so the wait begins to run
    // down with the next frame.
    Release(screen->ButRefresh, 3);
    EXPECT_FLOAT_EQ(screen->lRefreshTime, 8000);
    EXPECT_FALSE(DataProcF::gShowConnectBar);
    // The light shows for its 100 ms of drawing, over the dimmed screen.
    guitest::GUIState().draws.clear();
    Frame(50);
    EXPECT_EQ(Drawn("SH_back_button_light"), (std::vector<SysInfoPoint>{{863, 80}}));
    EXPECT_EQ(PubF::gDefaultColor, VexelEngine::Color(0.3f, 0.3f, 0.3f, 1));
    // The connect bar turns through the wait, without a request yet.
    EXPECT_EQ(Drawn("TB_transfer"), (std::vector<SysInfoPoint>{{(860 - 10) / 2, (640 - 4009) / 2}}));
    EXPECT_FALSE(Drawn("TB_transfer_arrow").empty());
    // A second refresh during the wait neither starts it again nor asks twice.
    Press(screen->ButRefresh);
    Release(screen->ButRefresh);
    // 7918 ms are left. The 79 frames of 100 ms below take 7900 of them, which leaves 18 and no
    // request yet; the frame after that passes zero and sends it.
    EXPECT_FLOAT_EQ(screen->lRefreshTime, 8000 - 50 - 16 - 16);
    for (int f = 0; f < 79; ++f)
        Frame(100, 2);
    EXPECT_FALSE(DataProcF::gShowConnectBar);
    Frame(100, 3);
    EXPECT_TRUE(DataProcF::gShowConnectBar);
    EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), "E01");
    EXPECT_EQ(DataProcF::gConnectBarInterval, 0);
    EXPECT_LE(screen->lRefreshTime, 0);
}

// The wait before the request sends nothing: back leaves at once and the
// refresh is dropped; a tap while the exchange runs is carried out when it
// is over, not lost.
TEST_F(SysInfoScreenTest, BackDuringTheRefreshWaitLeavesAndATapDuringTheExchangeWaitsForItsEnd)
{
    Settle();
    Press(screen->ButRefresh);
    Release(screen->ButRefresh);
    ASSERT_FLOAT_EQ(screen->lRefreshTime, 8000);
    // 3000 of the 8000 ms are gone, so the request is still nearly 5000 ms away when back is
    // pressed. The 6000 ms of frames further down would be enough to bring it out if it had not
    // been dropped.
    Frame(3000);
    Press(screen->ButBack);
    EXPECT_EQ(screen->lSHKBack, 100);
    Release(screen->ButBack);
    EXPECT_TRUE(MsgBoxF::gShowLoadingBar);
    EXPECT_EQ(MsgBoxF::gLoadingScene.ToUTF8(), "HorseInfo");
    EXPECT_LE(screen->lRefreshTime, 0);
    MsgBoxF::gShowLoadingBar = false;
    for (int f = 0; f < 60; ++f)
        Frame(100, 2);
    EXPECT_FALSE(DataProcF::gShowConnectBar);

    // Now one that reaches its request: back during the exchange.
    Press(screen->ButRefresh);
    Release(screen->ButRefresh);
    // Exactly 8000 ms brings the count to zero, and zero already sends the request.
    Frame(8000);
    ASSERT_TRUE(DataProcF::gShowConnectBar);
    Press(screen->ButBack);
    Release(screen->ButBack, 3);
    EXPECT_FALSE(MsgBoxF::gShowLoadingBar);
    Frame(16, 2);
    EXPECT_FALSE(MsgBoxF::gShowLoadingBar);
    ASSERT_LT(DataProcF::gConnectBarInterval, 1000);
    // The reply is handled: the kept tap acts in the next pass, once.
    DataProcF::gShowConnectBar = false;
    Frame(16, 2);
    EXPECT_TRUE(MsgBoxF::gShowLoadingBar);
    EXPECT_EQ(MsgBoxF::gLoadingScene.ToUTF8(), "HorseInfo");
    // The name of the waiting button is emptied once it has been acted on, so a later pass cannot
    // repeat the tap.
    EXPECT_EQ(screen->lAskedButton.ToUTF8(), "");
}

TEST_F(SysInfoScreenTest, AFrameTimeThatIsNotANumberEndsTheWaitsInsteadOfHangingTheScreen)
{
    // Ordered comparisons with a NaN are all false, and subtracting it leaves a NaN, so a count
    // that took it in would never compare as run out. The screen therefore has to treat such a
    // frame as the end of the wait.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // During the hold-off: the screen takes touches again.
    Frame(nan);
    Press(screen->ButRefresh);
    EXPECT_EQ(screen->lSHKRefresh, 100);
    Release(screen->ButRefresh);
    ASSERT_FLOAT_EQ(screen->lRefreshTime, 8000);
    // During the refresh wait: the request goes out, once.
    Frame(nan, 3);
    EXPECT_TRUE(DataProcF::gShowConnectBar);
    EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), "E01");
    // Put back by hand to look like an exchange that is over; two more calls must then send no
    // second request, and the page has its full colour again.
    DataProcF::gShowConnectBar = false;
    DataProcF::gConnectType = "";
    Frame(16, 2);
    EXPECT_FALSE(DataProcF::gShowConnectBar);
    EXPECT_EQ(PubF::gDefaultColor, VexelEngine::Color(1, 1, 1, 1));
    // A huge frame time simply ends them.
    Press(screen->ButRefresh);
    Release(screen->ButRefresh);
    Frame(1e30f);
    EXPECT_TRUE(DataProcF::gShowConnectBar);
}

TEST_F(SysInfoScreenTest, TheWebPagesOpenOnlyWhileTheServerAllowsThem)
{
    for (int32_t stop : {0, 1})
    {
        kit::OpenedURLs().clear();
        PubF::gStopIOSZera = stop;
        // The first round leaves both lights on, which would otherwise satisfy the light checks of
        // the second.
        screen->lSHKQuestion = screen->lSHKNews = 0;
        Settle();
        for (const VexelEngine::Rect* button : {&screen->ButQuestion, &screen->ButNews})
        {
            Press(*button);
            Release(*button, 2);
        }
        // The press lights whatever the server says; only the light's
        // drawing and the action wait for its leave.
        EXPECT_GT(screen->lSHKQuestion, 0) << stop;
        EXPECT_GT(screen->lSHKNews, 0) << stop;
        guitest::GUIState().draws.clear();
        // The checks above have just shown both lights still on, so a light missing from this
        // frame is held back by the server's setting and has not simply run out.
        Frame(10);
        EXPECT_EQ(Drawn("SH_back_button_light").size(), stop == 0 ? 2u : 0u) << stop;
        if (stop == 0)
        {
            EXPECT_EQ(kit::OpenedURLs(),
                      (std::vector<std::string>{"http://info.test/?mod=faq", "http://info.test/?mod=news"}));
        }
        else
        {
            EXPECT_TRUE(kit::OpenedURLs().empty());
        }
        Paint();
        EXPECT_EQ(Drawn("SI_btn_QUESTION").size(), stop == 0 ? 1u : 0u) << stop;
        EXPECT_EQ(Drawn("UD_btn_NOTICE").size(), stop == 0 ? 1u : 0u) << stop;
        EXPECT_EQ(Drawn("UD_btn_REFRESH"), (std::vector<SysInfoPoint>{{860, 75}})) << stop;
    }
}

TEST_F(SysInfoScreenTest, BackLeavesForTheSceneThatOpenedTheScreen)
{
    SysInfoF::gBackScreen = "HorseInfo";
    Settle();
    // A release on the edge does not act.
    kit::ScriptedPointer() = kit::Pointer{false, true};
    // The point is exactly on the left edge and well within the height (13 to 67), so x alone
    // rules it out.
    Frame(16, 1, VexelEngine::Vector2(screen->ButBack.m_XMin, 40));
    kit::ScriptedPointer() = kit::Pointer();
    EXPECT_FALSE(MsgBoxF::gShowLoadingBar);
    Press(screen->ButBack);
    Release(screen->ButBack, 3);
    EXPECT_TRUE(MsgBoxF::gShowLoadingBar);
    EXPECT_EQ(MsgBoxF::gLoadingScene.ToUTF8(), "HorseInfo");
}

TEST_F(SysInfoScreenTest, OpeningTheScreenMarksTheEventsSeen)
{
    PubF::gEventUpdateDate = "2026/01/01";
    PubF::gNewEventUpdateDate = "2026/06/30";
    // Init copies the date of the newest list over the date last seen; the two being equal is what
    // marks the events as seen.
    screen->Init();
    EXPECT_EQ(PubF::gEventUpdateDate.ToUTF8(), "2026/06/30");
    EXPECT_FALSE(MsgBoxF::gShowLoadingBar);
    // A later list leaves the seen date behind.
    PubF::gNewEventUpdateDate = "2026/07/01";
    EXPECT_NE(PubF::gEventUpdateDate.ToUTF8(), PubF::gNewEventUpdateDate.ToUTF8());
    PubF::gEventUpdateDate = PubF::gNewEventUpdateDate = "";
}

TEST_F(SysInfoScreenTest, TheRowsKeepTheirPlacesAndTheirLampsTellRunningEvents)
{
    const int64_t second = DateTime::kTicksPerSecond;
    // Both ends of an event count as running: row 3 ends at this very instant and row 10 begins
    // and ends in it, and both show green. Row 4 starts a second later and row 5 ended a second
    // ago, so they are red.
    Event(1, "2026/06/01 00:00", "2026/07/31 00:00", 2, m_Now - 100 * second, m_Now + 100 * second);
    // Row 2 empty: a gap.
    Event(3, "2026/07/01 12:00", "2026/07/02 00:00", 3, m_Now - second, m_Now);
    Event(4, "2026/07/05 00:00", "2026/07/06 00:00", 0, m_Now + second, m_Now + 99 * second);
    Event(5, "2026/06/01 00:00", "2026/06/30 00:00", 999, m_Now - 99 * second, m_Now - second);
    Event(10, "2026/12/24 00:00", "2026/12/26 00:00", 1, m_Now, m_Now);
    Paint();
    // Lamps stand at 89 + 42 for each row, so row 10 is at 89 + 420 = 509. The place missing from
    // both lists, 173, is the empty row 2.
    EXPECT_EQ(Drawn("SI_event_bg_light_G"), (std::vector<SysInfoPoint>{{765, 131}, {765, 215}, {765, 509}}));
    EXPECT_EQ(Drawn("SI_event_bg_light_R"), (std::vector<SysInfoPoint>{{765, 257}, {765, 299}}));
    ASSERT_NE(Label("2026/07/01 12:00"), nullptr);
    EXPECT_FLOAT_EQ(Label("2026/07/01 12:00")->position.m_YMin, 93 + 42 * 3);
    EXPECT_FLOAT_EQ(Label("2026/07/01 12:00")->position.m_XMin, 20);
    ASSERT_NE(Label("2026/12/26 00:00"), nullptr);
    EXPECT_FLOAT_EQ(Label("2026/12/26 00:00")->position.m_XMin, 219);
    // Names for events 1 to the table's last only: rows 4 (0) and 5 (999)
    // show their dates and lamps without one.
    int names = 0;
    // The name column is recognised by its left edge, 421; rows 1, 3 and 10 fill it.
    for (const guitest::FakeDraw& draw : Draws("label"))
        if (draw.position.m_XMin == 421)
        {
            ++names;
            EXPECT_EQ(SysInfoRgb(draw.color), "255,234,4") << draw.text;
        }
    EXPECT_EQ(names, 3);
    ASSERT_NE(Label((*TxtF::EVE_Event)[3].ToUTF8()), nullptr);
    EXPECT_FLOAT_EQ(Label((*TxtF::EVE_Event)[3].ToUTF8())->position.m_YMin, 93 + 42 * 3);
    EXPECT_NE(Label("HKT=GMT+8"), nullptr);
    ASSERT_NE(Label(TxtF::TXT_Events.ToUTF8()), nullptr);
    EXPECT_EQ(SysInfoRgb(Label(TxtF::TXT_Events.ToUTF8())->color), "255,0,0");
    EXPECT_EQ(Drawn("SI_event_bg2").size(), 9u);
    EXPECT_EQ(Drawn("SI_event_bg2").back(), (SysInfoPoint{0, 510}));
    EXPECT_EQ(Drawn("SI_event_bg3"), (std::vector<SysInfoPoint>{{0, 549}}));
}

TEST_F(SysInfoScreenTest, EventArraysCutShortLeaveTheirCellsEmpty)
{
    Event(1, "2026/06/01 00:00", "2026/07/31 00:00", 2, m_Now - 1, m_Now + 1);
    Event(3, "2026/07/01 12:00", "2026/07/02 00:00", 3, m_Now - 1, m_Now + 1);
    // Length 2 holds rows 0 and 1, so row 3 lies past the end here, while its start, still in an
    // array of 11, must be shown.
    H::gEventEndDate = vx::New<vx::Array<vx::String>>(2);
    H::gEventEvent = vx::New<vx::Array<int32_t>>(0);
    H::gEventActualEndDate = vx::New<vx::Array<DateTime>>(2);
    (*H::gEventActualEndDate)[1].ticks = m_Now + 1;
    Paint();
    EXPECT_NE(Label("2026/07/01 12:00"), nullptr);
    // Row 3 has no end instant: its lamp is red; row 1's is green.
    EXPECT_EQ(Drawn("SI_event_bg_light_G"), (std::vector<SysInfoPoint>{{765, 131}}));
    EXPECT_EQ(Drawn("SI_event_bg_light_R"), (std::vector<SysInfoPoint>{{765, 215}}));
    // A negative row and one past the arrays count as not running, whatever the time.
    EXPECT_FALSE(SysInfoF::EventRunning(-1, m_Now));
    EXPECT_FALSE(SysInfoF::EventRunning(40, m_Now));
}
}  // namespace
