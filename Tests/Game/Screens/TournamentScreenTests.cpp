// The knockout tournament screen on the recorded GUI stand-ins: each
// tournament's state by its dates (the second, day, month and year turns),
// the registration checks and question, the GUI frame's order and gates,
// the hit areas, the press and release handling, and the four pages' rows
// for no, one and many tournaments, with the damaged indices and counts a
// reply or a script can leave behind.
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ScreenKitTestSupport.h"

#include "Game/DataProcF.h"
#include "Game/DateTime.h"
#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/MsgBoxF.h"
#include "Game/NewPlayerPrefs.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/TxtF.h"
#include "Game/WinHorseF.h"

namespace
{
using H = HorseInfoF;
using W = WinHorseF;

// Heights run in this order from 3000 to 3023 for the 24 names. A picture the screen asks for that
// is not listed here loads as null and cannot be found by Drawn.
const char* const kTournamentPictures[] = {
    "HI_bottom_button_light", "WH_page1_bg_cut_1",  "WH_page1_bg_cut_2",  "WH_page1_bg_cut_3",  "WH_page1_btn",
    "WH_page1_btn_light",     "WH_page2_btn_dark",  "WH_page2_btn_light", "WH_page2_bg_cut_1",  "WH_page2_bg_cut_2",
    "WH_page2_bg_cut_3",      "WH_page2_box",       "WH_page3_bg_cut_1",  "WH_page3_bg_cut_2",  "WH_page3_bg_cut_3",
    "WH_page3_btn_frame",     "WH_page3_btn_light", "WH_page4_bg_cut_1",  "WH_page4_bg_cut_2",  "WH_page4_bg_cut_3",
    "WH_page4_btn_frame",     "WH_page4_btn_light", "SI_btn_QUESTION",    "WH_btn_gift"};

struct TournamentPoint
{
    float x, y;
    bool operator==(const TournamentPoint&) const = default;
};

// Texts of a page as drawn: text, design rectangle, GUI colour.
struct TournamentLabel
{
    std::string text;
    VexelEngine::Rect at;
    std::array<int, 4> colour;
};

std::array<int, 4> TournamentRgba(VexelEngine::Color32 c) { return {c.r, c.g, c.b, c.a}; }

// Fixture around one WinHorseF. Much of what the screen works on is class-level state shared by
// the whole process (schedule, page, selection, stable), so tests arrange it through Schedule and
// InState, drive the screen through Frame and Tap or draw it through Paint, and read the result
// from those statics and from Drawn and Label.
class TournamentScreenTest : public ScreenKitTest
{
protected:
    void SetUp() override
    {
        ScreenKitTest::SetUp();
        m_Saved = GetGameEngine();
        // Puts the class-level fields at their start before a test, and TearDown does the same
        // after it, so a page or selection from one test does not reach the next.
        W::ClassInit();
        RunV::gTimeElapsed = 0;
        DataProcF::gShowConnectBar = false;
        DataProcF::gConnectType = "";
        PubF::gLang = 1;
        TxtF::Init_Text();
        for (VexelEngine::Vector3* font : {&TxtF::gFont_14_14, &TxtF::gFont_11_12, &TxtF::gFont_1_1_2, &TxtF::gFont_1_1,
                                           &TxtF::gFont_15_15_2, &TxtF::gFont_08_08})
            *font = VexelEngine::Vector3(1, 1, 0);
        PubF::gStopIOSZera = 0;
        PubF::gDeviceType = 1;
        PubF::gInfoLink = "http://info.test/";
        SetNow(2026, 7, 1, 12, 0, 0);
        // Each picture of its own height, so a draw tells which it is.
        int32_t height = 3000;
        for (const char* name : kTournamentPictures)
        {
            m_Pictures[name] = kit::Picture(10, height);
            m_ByHeight[height++] = name;
        }
        GetGameEngine().resourcesLoad = [this](const vx::String& name) -> vx::Ref<vx::ScriptObject> {
            const auto found = m_Pictures.find(name.ToUTF8());
            return found != m_Pictures.end() ? found->second : nullptr;
        };
        m_SavedNames = H::gHORName;
        m_SavedTournaments = H::gHORWHSNo;
        m_SavedDistances = H::gHORDistance;
        // 51 elements make 50 the last valid horse; 51, which one test uses, is the first number
        // outside. The names are then emptied so that an unused place holds an empty name.
        H::gHORName = vx::New<vx::Array<vx::String>>(51);
        H::gHORWHSNo = vx::New<vx::Array<int32_t>>(51);
        H::gHORDistance = vx::New<vx::Array<int32_t>>(51);
        for (vx::String& name : *H::gHORName)
            name = "";
        m_SavedHorse = H::gCurHORNo;
        // Start is not called here, so a test begins with no schedule request pending; the two
        // calls below do the layout and the loading that the tests need.
        screen = vx::New<W>();
        screen->Init_Button();
        screen->LoadPrivateTexture();
    }
    void TearDown() override
    {
        screen = nullptr;
        H::gHORName = m_SavedNames;
        H::gHORWHSNo = m_SavedTournaments;
        H::gHORDistance = m_SavedDistances;
        H::gCurHORNo = m_SavedHorse;
        H::gCredits = 0;
        // The folder name is set by OwnStore alone, so it doubles as the sign that there is a
        // store to clean up. Forget is called while that store's hooks are still in place.
        if (!m_Folder.empty())
        {
            NewPlayerPrefs::Forget();
            std::filesystem::remove_all(m_Folder);
            PubF::gDevice = m_SavedDevice;
            PubF::gDeviceID = m_SavedDeviceID;
        }
        // The hooks hold pointers to this fixture and its maps, so they must be gone before it is
        // destroyed.
        GetGameEngine() = m_Saved;
        W::ClassInit();
        DataProcF::gShowConnectBar = false;
        PubF::gStopIOSZera = 1;
        PubF::gDeviceType = 0;
        PubF::gInfoLink = "";
        ScreenKitTest::TearDown();
    }

    static void SetNow(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s)
    {
        // The ticks are captured by value, so the clock stands still until the next SetNow however
        // many frames run; the screen's waits run on gTimeElapsed instead. The parts must form a
        // real date, because the result of FromParts is used without a check.
        const int64_t ticks = DateTime::FromParts(y, mo, d, h, mi, s)->ticks;
        GetGameEngine().localNowTicks = [ticks] { return ticks; };
    }

    // A schedule of n tournaments, all with empty dates.
    static void Schedule(int32_t n)
    {
        // Index 0 of the schedule arrays is unused, so n tournaments need n + 1 elements.
        // Tournament k has the number 100 + k: tests that mention 102 mean the second one. Land 1
        // is shown as Turf.
        W::NewSchedule(n);
        for (int32_t k = 1; k <= n; ++k)
        {
            (*W::gWHSNo)[k] = 100 + k;
            (*W::gWHSDesc)[k] = vx::String("Cup ") + PubF::CStr(k);
            (*W::gWHSDistance)[k] = 1600;
            (*W::gWHSLand)[k] = 1;
        }
    }
    // Tournament k in the given state (dates a day around now).
    static void InState(int32_t k, int32_t state)
    {
        // From state 2 on, each higher state moves one more date into the past: for 3 the
        // preliminary and the first semi-final are past, the second and the final ahead. State 0
        // is registration past and all else ahead. The strings lie around noon of 1 July 2026, so
        // they fit the clock that SetUp sets, not one moved far by SetNow.
        const vx::String past = "2026/06/30 12:00:00", future = "2026/07/02 12:00:00";
        (*W::gWHSRegisterDate)[k] = state == 1 ? future : past;
        (*W::gWHSBeginRaceDate)[k] = state >= 2 ? past : future;
        (*W::gWHSSemiRaceDate1)[k] = state >= 3 ? past : future;
        (*W::gWHSSemiRaceDate2)[k] = state >= 4 ? past : future;
        (*W::gWHSFinalDate)[k] = state >= 5 ? past : future;
    }

    // Stored user, security and directory records holding these credits,
    // in a preferences store of this test's own.
    void StoreCredits(int64_t credits)
    {
        // The store must be in place before the three saves below, or they would go to whatever
        // hooks the engine had before.
        OwnStore();
        H::gCredits = credits;
        H::SaveUserInfo();
        H::SaveSecurityInfo();
        H::SaveSystemInfo();
        // What the check reads is the stored balance, not this one.
        H::gCredits = 0;
    }
    // A preferences store of this test's own (in memory, the file store in
    // a folder of its own), with a directory record.
    void OwnStore()
    {
        // A second call in the same test keeps the store and what it holds, so StoreCredits can be
        // called in a loop.
        if (m_Folder.empty())
        {
            // The process number and the test's name keep test programs that run side by side out
            // of each other's folders.
            m_Folder = std::filesystem::temp_directory_path() /
                       ("vexel-tournament-" + std::to_string(::getpid()) + "-" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
            std::filesystem::remove_all(m_Folder);
            std::filesystem::create_directories(m_Folder);
            const std::string path = m_Folder.string();
            GameEngine& engine = GetGameEngine();
            engine.persistentDataPath = [path] { return vx::String(path); };
            // The preference hooks work on m_Prefs, which lives as long as the fixture. That is
            // what lets a test reset the class-level fields and still find the stored record, as
            // after a restart.
            engine.prefsHasKey = [this](const vx::String& key) { return m_Prefs.count(key.ToUTF8()) != 0; };
            engine.prefsGetString = [this](const vx::String& key, const vx::String& fallback) {
                const auto found = m_Prefs.find(key.ToUTF8());
                return found == m_Prefs.end() ? fallback : vx::String(found->second);
            };
            engine.prefsSetString = [this](const vx::String& key, const vx::String& value) {
                m_Prefs[key.ToUTF8()] = value.ToUTF8();
            };
            engine.prefsGetInt = nullptr;
            engine.prefsSetInt = nullptr;
            engine.prefsDeleteKey = [this](const vx::String& key) { m_Prefs.erase(key.ToUTF8()); };
            engine.prefsSave = [] {};
            engine.prefsKeys = [this] {
                std::vector<vx::String> keys;
                for (const auto& entry : m_Prefs)
                    keys.push_back(vx::String(entry.first));
                return keys;
            };
            engine.deviceUniqueIdentifier = [] { return vx::String("device-0001"); };
            engine.deviceName = [] { return vx::String("Test device"); };
            NewPlayerPrefs::Forget();
            m_SavedDevice = PubF::gDevice;
            m_SavedDeviceID = PubF::gDeviceID;
            PubF::gDevice = "iPhone5,2";
            H::getUIKey();
        }
    }

    // One frame: its milliseconds, then `calls` GUI calls at the pointer.
    void Frame(float milliseconds, int calls = 1, VexelEngine::Vector2 at = VexelEngine::Vector2(0, 0))
    {
        // Time is added rather than set, and once for the whole frame, so several calls show
        // whether the screen takes it a single time.
        RunV::gTimeElapsed += milliseconds;
        for (int c = 0; c < calls; ++c)
            Event(VexelEngine::EventType_Repaint, at, [&] { screen->OnGUI(); });
    }
    // Runs the hold-off down with no touch.
    void Settle() { Frame(600); }
    // A press held for a frame, then the lift at the same place.
    void Tap(float x, float y, int calls = 1)
    {
        // The press and the lift take a frame of 16 ms each, so a tap uses up 32 ms of a running
        // hold-off. All calls of a frame see the same pointer state.
        kit::ScriptedPointer() = kit::Pointer{true, false};
        Frame(16, calls, VexelEngine::Vector2(x, y));
        kit::ScriptedPointer() = kit::Pointer{false, true};
        Frame(16, calls, VexelEngine::Vector2(x, y));
        kit::ScriptedPointer() = kit::Pointer();
    }
    // A tap in design units at the centre of a 960 x 640 screen's rectangle.
    void TapCentre(const VexelEngine::Rect& r, int calls = 1)
    {
        Tap(r.m_XMin + r.m_Width / 2, r.m_YMin + r.m_Height / 2, calls);
    }
    // Draws one GUI call of the page and returns what it drew.
    void Paint()
    {
        // Goes straight to Draw_Main, so the input handling and the gates of OnGUI take no part,
        // and the record holds this one drawing alone.
        guitest::GUIState().draws.clear();
        Repaint([&] { screen->Draw_Main(); });
    }
    std::vector<TournamentPoint> Drawn(const std::string& picture) const
    {
        std::vector<TournamentPoint> points;
        for (const guitest::FakeDraw& draw : Draws("texture"))
        {
            // Matches on the whole part of the height, so a picture drawn scaled is passed over.
            // Without a clearing of the record in between, draws of several frames add up.
            const auto found = m_ByHeight.find(int32_t(draw.position.m_Height));
            if (found != m_ByHeight.end() && found->second == picture)
                points.push_back({draw.position.m_XMin, draw.position.m_YMin});
        }
        return points;
    }
    std::vector<TournamentLabel> Labels() const
    {
        std::vector<TournamentLabel> labels;
        for (const guitest::FakeDraw& draw : Draws("label"))
            labels.push_back({draw.text, draw.position, TournamentRgba(draw.color)});
        return labels;
    }
    const TournamentLabel* Label(const std::string& text) const
    {
        // Static so that this const method can hand out a pointer into it. Each call refills it,
        // so a pointer is good until the next Label call; a test that needs several labels at once
        // has to take its own copy from Labels.
        static std::vector<TournamentLabel> kept;
        kept = Labels();
        for (const TournamentLabel& label : kept)
            if (label.text == text)
                return &label;
        return nullptr;
    }

    vx::Ref<W> screen;
    GameEngine m_Saved;
    std::map<std::string, vx::Ref<vx::ScriptObject>> m_Pictures;
    std::map<int32_t, std::string> m_ByHeight;
    std::map<std::string, std::string> m_Prefs;
    std::filesystem::path m_Folder;
    vx::String m_SavedDevice, m_SavedDeviceID;
    vx::Ref<vx::Array<vx::String>> m_SavedNames;
    vx::Ref<vx::Array<int32_t>> m_SavedTournaments, m_SavedDistances;
    int32_t m_SavedHorse = 0;
};

const std::array<int, 4> kTournamentWhite = TournamentRgba(VexelEngine::Color32(255, 255, 255, 255));
const std::array<int, 4> kTournamentRed = TournamentRgba(VexelEngine::Color32(255, 0, 0, 255));
// The expected colours go through Color32's own conversion from floats to bytes, so a test need
// not know how a value such as 0.3 or 0.5 is rounded.
const std::array<int, 4> kTournamentYellow = TournamentRgba(VexelEngine::Color32(VexelEngine::Color(1, 0.9215686f, 0.01568628f, 1)));
const std::array<int, 4> kTournamentGrey = TournamentRgba(VexelEngine::Color32(VexelEngine::Color(0.5f, 0.5f, 0.5f, 1)));
const std::array<int, 4> kTournamentDim = TournamentRgba(VexelEngine::Color32(VexelEngine::Color(0.3f, 0.3f, 0.3f, 1)));

// --- State by date ----------------------------------------------------------

TEST_F(TournamentScreenTest, TheStateFollowsTheDatesToTheSecond)
{
    // The state follows the latest stage whose date is strictly past: 5 for the final down to 2
    // for the preliminary. If none is past, a registration date strictly ahead gives 1, and
    // anything else gives 0. So in the very second of its date registration is already closed,
    // while a stage begins one second after its own.
    struct Case
    {
        const char* what;
        const char* registration;
        const char* begin;
        const char* semi1;
        const char* semi2;
        const char* final;
        int32_t state;
    };
    // Now is 2026/07/01 12:00:00.
    const Case cases[] = {
        {"all empty", "", "", "", "", "", 0},
        {"registration a second ahead", "2026/07/01 12:00:01", "", "", "", "", 1},
        {"registration now", "2026/07/01 12:00:00", "", "", "", "", 0},
        {"before registration opens it is open", "2026/08/01 00:00:00", "2026/08/02 00:00:00", "", "", "", 1},
        {"closed, preliminary to come", "2026/06/30 00:00:00", "2026/07/02 00:00:00", "", "", "", 0},
        {"preliminary now", "2026/06/30 00:00:00", "2026/07/01 12:00:00", "", "", "", 0},
        {"preliminary a second ago", "", "2026/07/01 11:59:59", "", "", "", 2},
        {"semi-final 1", "", "2026/06/01 00:00:00", "2026/06/30 00:00:00", "2026/07/03 00:00:00", "", 3},
        {"semi-final 2", "", "2026/06/01 00:00:00", "2026/06/02 00:00:00", "2026/06/30 00:00:00", "2026/07/03 00:00:00", 4},
        {"finished", "", "2026/06/01 00:00:00", "2026/06/02 00:00:00", "2026/06/03 00:00:00", "2026/06/04 00:00:00", 5},
        {"final passed, registration ahead", "2026/08/01 00:00:00", "", "", "", "2026/06/04 00:00:00", 5},
        {"dates out of order: the latest passed", "", "2026/08/01 00:00:00", "2026/06/01 00:00:00", "", "", 3},
        {"a damaged date that sorts late never passes", "", "9999/99/99 xx", "", "", "", 0},
    };
    Schedule(1);
    for (const Case& c : cases)
    {
        (*W::gWHSRegisterDate)[1] = c.registration;
        (*W::gWHSBeginRaceDate)[1] = c.begin;
        (*W::gWHSSemiRaceDate1)[1] = c.semi1;
        (*W::gWHSSemiRaceDate2)[1] = c.semi2;
        (*W::gWHSFinalDate)[1] = c.final;
        EXPECT_EQ(W::getWinHorseStatus(1), c.state) << c.what;
    }
}

TEST_F(TournamentScreenTest, TheStateTurnsWithTheDayMonthAndYear)
{
    Schedule(1);
    // Registration closing at the turn of a day, a month and a year.
    for (const auto& [now, closing] : {std::pair{std::array{2026, 7, 1, 23, 59, 59}, "2026/07/02 00:00:00"},
                                       std::pair{std::array{2026, 1, 31, 23, 59, 59}, "2026/02/01 00:00:00"},
                                       std::pair{std::array{2026, 12, 31, 23, 59, 59}, "2027/01/01 00:00:00"}})
    {
        (*W::gWHSRegisterDate)[1] = closing;
        (*W::gWHSBeginRaceDate)[1] = closing;
        // The clock starts one second before the closing time. Two steps of one second must then
        // give the states 1, 0 and 2, since registration and preliminary have the same stored
        // date.
        SetNow(now[0], now[1], now[2], now[3], now[4], now[5]);
        EXPECT_EQ(W::getWinHorseStatus(1), 1) << closing;
        // One second on the date is now: closed, the preliminary not yet.
        const DateTime turned{GetGameEngine().localNowTicks() + DateTime::kTicksPerSecond};
        GetGameEngine().localNowTicks = [turned] { return turned.ticks; };
        // Shows that the added second really carried into the next day, month or year, so that the
        // state checked below is the one at the turn.
        EXPECT_EQ(PubF::DateToStr(DateTime::Now()).ToUTF8(), closing);
        EXPECT_EQ(W::getWinHorseStatus(1), 0) << closing;
        const DateTime later{turned.ticks + DateTime::kTicksPerSecond};
        GetGameEngine().localNowTicks = [later] { return later.ticks; };
        EXPECT_EQ(W::getWinHorseStatus(1), 2) << closing;
    }
}

TEST_F(TournamentScreenTest, AnIndexOutsideTheScheduleHasNoState)
{
    EXPECT_EQ(W::getWinHorseStatus(1), 0);
    Schedule(2);
    // Both real tournaments are finished, so a 5 for a wrong index would show that a neighbour had
    // been read.
    InState(1, 5);
    InState(2, 5);
    for (int32_t k : {-1, 0, 3, 1000000})
        EXPECT_EQ(W::getWinHorseStatus(k), 0) << k;
    // A damaged schedule whose date array is shorter than its numbers.
    W::gWHSFinalDate = vx::New<vx::Array<vx::String>>(2);
    // Two elements reach index 1, so tournament 2 has no final date. A missing date counts as not
    // past, and the state falls back to the last one that can be told, the second semi-final.
    EXPECT_EQ(W::getWinHorseStatus(2), 4);
}

// --- Requests and registration -----------------------------------------------

TEST_F(TournamentScreenTest, OnlyTheListPageAsksForTheSchedule)
{
    for (int32_t page : {1, 2, 3, 4})
    {
        // The bar and the request code are cleared for each page, so that the W01 of page 1 cannot
        // be mistaken for a request from pages 2 to 4.
        DataProcF::gShowConnectBar = false;
        DataProcF::gConnectType = "";
        W::gWinHorseScreen = page;
        W::getWinHorseSch();
        EXPECT_EQ(DataProcF::gShowConnectBar, page == 1) << page;
        EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), page == 1 ? "W01" : "") << page;
    }
}

TEST_F(TournamentScreenTest, TheRegistrationChecksComeInTheirOrder)
{
    struct Case
    {
        const char* what;
        int64_t credits;
        const char* registered;
        int32_t horseTournament;
        int32_t tournamentDistance;
        int32_t horseDistance;
        const vx::String* message;  // null: the question
    };
    // The fee is 200. The second case breaks two rules, a credit short and a wrong distance, and
    // must get the credit message, which pins the order of those two checks. A 1650 tournament
    // takes horses of 1600 and 1800; the 1200 one refuses a horse of 1400.
    const Case cases[] = {
        {"exactly the fee", 200, "", 0, 1600, 1600, nullptr},
        {"one credit short, before a distance error", 199, "", 0, 1600, 2000, &TxtF::MSG_NoCredit},
        {"a horse already in this tournament", 500, "2Flash", 0, 1600, 1600, &TxtF::MSG_Registered},
        {"the horse in another tournament", 500, "", 77, 1600, 1600, &TxtF::MSG_HorseRegisterOneTime},
        {"1650 takes 1600", 500, "", 0, 1650, 1600, nullptr},
        {"1650 takes 1800", 500, "", 0, 1650, 1800, nullptr},
        {"1650 refuses 1400", 500, "", 0, 1650, 1400, &TxtF::MSG_HorseDistanceError},
        {"1650 refuses 2000", 500, "", 0, 1650, 2000, &TxtF::MSG_HorseDistanceError},
        {"other distances only exactly", 500, "", 0, 1200, 1400, &TxtF::MSG_HorseDistanceError},
    };
    Schedule(2);
    H::gCurHORNo = 4;
    (*H::gHORName)[4] = "1Thunder";
    for (const Case& c : cases)
    {
        // The box, the error and the question flag are reset for each case, as those of the case
        // before would otherwise still stand.
        MsgBoxF::ClassInit();
        W::gRegisterError = false;
        screen->lConfirmRegister = false;
        StoreCredits(c.credits);
        W::gSelectWinHorse = 2;
        (*W::gWHRegisterName)[2] = c.registered;
        (*H::gHORWHSNo)[4] = c.horseTournament;
        (*W::gWHSDistance)[2] = c.tournamentDistance;
        (*H::gHORDistance)[4] = c.horseDistance;
        screen->WinHorseRegister();
        // StoreCredits left the balance in memory at 0, so this equality shows that the
        // registration loaded the stored one.
        EXPECT_EQ(H::gCredits, c.credits) << c.what;
        EXPECT_EQ(MsgBoxF::gMessagePeople, 1) << c.what;
        const std::string shown = (*MsgBoxF::gMessage)[1].ToUTF8();
        if (c.message == nullptr)
        {
            EXPECT_EQ(MsgBoxF::gMessageMode, 2) << c.what;
            EXPECT_TRUE(screen->lConfirmRegister) << c.what;
            EXPECT_FALSE(W::gRegisterError) << c.what;
            // The first character of a horse's name is cut off for display: 1Thunder is shown as
            // Thunder.
            EXPECT_EQ(shown, TxtF::MSG_RegisterWinHorse.ToUTF8() + "Thunder") << c.what;
        }
        else
        {
            EXPECT_EQ(MsgBoxF::gMessageMode, 1) << c.what;
            EXPECT_FALSE(screen->lConfirmRegister) << c.what;
            EXPECT_TRUE(W::gRegisterError) << c.what;
            // Among the refusals in the table, the one for an entered horse is followed by that
            // horse's name, so 2Flash ends the text as Flash; the others stand alone.
            const std::string name = c.message == &TxtF::MSG_Registered ? "Flash" : "";
            EXPECT_EQ(shown, c.message->ToUTF8() + name) << c.what;
        }
        // Nothing is sent and nothing paid before the answer.
        EXPECT_FALSE(DataProcF::gShowConnectBar) << c.what;
    }
}

TEST_F(TournamentScreenTest, ARegistrationForNoTournamentOrNoHorseAsksNothing)
{
    StoreCredits(1000);
    Schedule(1);
    (*H::gHORName)[1] = "1Thunder";
    (*H::gHORDistance)[1] = 1600;
    // A selection left behind by a shorter schedule.
    W::gSelectWinHorse = 5;
    H::gCurHORNo = 1;
    screen->WinHorseRegister();
    // No box at all appears for a tournament outside the schedule, whereas a horse outside the
    // stable, below, brings up the system error.
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    EXPECT_FALSE(screen->lConfirmRegister);
    // A current horse outside the stable.
    W::gSelectWinHorse = 1;
    // 0 is the unused place, and 51 is the first number past the end of the stable's arrays.
    for (int32_t horse : {0, 51, -3})
    {
        MsgBoxF::ClassInit();
        H::gCurHORNo = horse;
        screen->WinHorseRegister();
        EXPECT_EQ(MsgBoxF::gMessageMode, 1) << horse;
        EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), TxtF::MSG_SystemError.ToUTF8()) << horse;
        EXPECT_FALSE(screen->lConfirmRegister) << horse;
    }
}

TEST_F(TournamentScreenTest, ARegisteredNameComesFromTheHorseWithTheTournamentsNumber)
{
    // Tournament 2 has the number 102, and horses 7 and 9 both carry it: the lower horse index
    // wins. The name comes back with its leading digit still on it.
    Schedule(3);
    (*H::gHORWHSNo)[7] = 102;
    (*H::gHORName)[7] = "3Kaze";
    (*H::gHORWHSNo)[9] = 102;
    (*H::gHORName)[9] = "1Later";
    EXPECT_EQ(W::getRegisterHorseName(2).ToUTF8(), "3Kaze");
    EXPECT_EQ(W::getRegisterHorseName(1).ToUTF8(), "");
    EXPECT_EQ(W::getRegisterHorseName(4).ToUTF8(), "");
    EXPECT_EQ(W::gWHSNo->Length(), 4);
    EXPECT_EQ(W::gWHRegisterName->Length(), 4);
    EXPECT_EQ(W::gRegisterCredits, 200);
}

// --- Lifecycle and GUI frame ---------------------------------------------

TEST_F(TournamentScreenTest, TheStartLaysOutLoadsEndsTheLoadingBarAndAsksOnlyFromTheList)
{
    // Each round makes a new screen, so the hit areas and pictures checked below come from its
    // Start and not from SetUp.
    for (int32_t page : {1, 2, 3, 4})
    {
        DataProcF::gShowConnectBar = false;
        DataProcF::gConnectType = "";
        // The loading bar is up when the scene is entered, and Start is what has to take it down.
        MsgBoxF::gShowLoadingBar = true;
        W::gWinHorseScreen = page;
        screen = vx::New<W>();
        screen->Start();
        EXPECT_FALSE(MsgBoxF::gShowLoadingBar) << page;
        EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), page == 1 ? "W01" : "") << page;
        EXPECT_FLOAT_EQ((*screen->ButWinHorseSemi2)[8].m_XMin, 631) << page;
        EXPECT_EQ(screen->TexWH_btn_gift.Get(), m_Pictures["WH_btn_gift"].Get()) << page;
        EXPECT_EQ(screen->TexHI_bottom_button_light.Get(), m_Pictures["HI_bottom_button_light"].Get()) << page;
        EXPECT_EQ(W::gWinHorseScreen, page);
    }
    // A picture the data lacks stays empty and draws nothing.
    m_Pictures.erase("WH_page1_btn");
    Schedule(1);
    W::gWinHorseScreen = 1;
    screen->LoadPrivateTexture();
    EXPECT_FALSE(screen->TexWH_page1_btn);
    Paint();
    EXPECT_TRUE(Drawn("WH_page1_btn").empty());
    EXPECT_NE(Label("Cup 1"), nullptr);
}

TEST_F(TournamentScreenTest, TheHoldOffCountsFrameTimeOnceAFrame)
{
    screen = vx::New<W>();
    EXPECT_EQ(screen->lPressHold, 500);
    screen->Init_Button();
    Frame(33, 3);
    EXPECT_FLOAT_EQ(screen->lPressHold, 467);
    // The first call uses up the frame's time, which is why the second and third count nothing:
    // 500 - 33 = 467, where three counts would give 401.
    EXPECT_EQ(RunV::gTimeElapsed, 0);
    // A message box stops the count.
    MsgBoxF::ShowInfo("Wait");
    Frame(100, 2);
    EXPECT_FLOAT_EQ(screen->lPressHold, 467);
}

TEST_F(TournamentScreenTest, AFrameTimeThatIsNotANumberOrHugeLeavesTheScreenUsable)
{
    Schedule(2);
    // The tap below acts without a Settle before it, so the NaN must have ended the hold-off and
    // not been carried into it.
    Frame(std::numeric_limits<float>::quiet_NaN(), 2);
    TapCentre((*screen->ButWinHorseGo)[2]);
    EXPECT_EQ(W::gWinHorseScreen, 2);
    Frame(1e30f);
    TapCentre(screen->ButBack);
    EXPECT_EQ(W::gWinHorseScreen, 1);
}

TEST_F(TournamentScreenTest, NoTouchCountsBeforeTheHoldOffHasRunOut)
{
    Schedule(2);
    // 100 ms and the two frames of the tap make 132 of the 500 ms, so the touch comes too early
    // for light and action alike.
    Frame(100);
    TapCentre((*screen->ButWinHorseGo)[1]);
    EXPECT_EQ(W::gWinHorseScreen, 1);
    EXPECT_EQ((*screen->lSHKWinHorseGo)[1], 0);
    Settle();
    TapCentre((*screen->ButWinHorseGo)[1]);
    EXPECT_EQ(W::gWinHorseScreen, 2);
}

TEST_F(TournamentScreenTest, TheRegistrationAnswerIsTakenWhenItsBoxHasClosed)
{
    for (int32_t answer : {1, 2})
    {
        MsgBoxF::ClassInit();
        DataProcF::gShowConnectBar = false;
        DataProcF::gConnectType = "";
        screen->lConfirmRegister = true;
        // The box is set up field by field instead of through WinHorseRegister, so neither credits
        // nor a horse are needed here.
        MsgBoxF::gMessageMode = 2;
        MsgBoxF::gMessagePeople = 1;
        (*MsgBoxF::gMessage)[1] = "Register?";
        // The box slides in and waits out its own hold-off: no answer yet.
        for (int i = 0; i < 15; ++i)
            Frame(50, 2);
        EXPECT_TRUE(screen->lConfirmRegister) << answer;
        TapCentre(answer == 1 ? MsgBoxF::ButYes : MsgBoxF::ButNo, 2);
        EXPECT_FALSE(DataProcF::gShowConnectBar) << answer;
        // It slides out; the call in which it has gone takes the answer.
        for (int i = 0; i < 20 && MsgBoxF::gMessageMode != 0; ++i)
            Frame(50, 2);
        // The loop above is bounded, so a box that does not close fails here instead of keeping
        // the test running.
        ASSERT_EQ(MsgBoxF::gMessageMode, 0) << answer;
        EXPECT_FALSE(screen->lConfirmRegister) << answer;
        // Answer 1 is yes and asks for the registration with W02; answer 2 drops the question and
        // sends nothing.
        EXPECT_EQ(DataProcF::gShowConnectBar, answer == 1) << answer;
        EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), answer == 1 ? "W02" : "") << answer;
        EXPECT_EQ(DataProcF::gConnectBarInterval, 0) << answer;
    }
}

TEST_F(TournamentScreenTest, AClosedErrorBoxClearsTheErrorAndAnswersNoQuestion)
{
    // Both flags are set and the result is 1, a yes left over. The error has to be dealt with
    // first, or closing this notice would count as consent to the registration.
    screen->lConfirmRegister = true;
    W::gRegisterError = true;
    MsgBoxF::ShowInfo("Registration is now closed");
    MsgBoxF::gMessageResult = 1;
    for (int i = 0; i < 15; ++i)
        Frame(50);
    EXPECT_TRUE(W::gRegisterError);
    TapCentre(MsgBoxF::ButNextClose);
    for (int i = 0; i < 20 && MsgBoxF::gMessageMode != 0; ++i)
        Frame(50);
    ASSERT_EQ(MsgBoxF::gMessageMode, 0);
    EXPECT_FALSE(W::gRegisterError);
    EXPECT_FALSE(DataProcF::gShowConnectBar);
    // The question flag is left for its own box.
    EXPECT_TRUE(screen->lConfirmRegister);
}

TEST_F(TournamentScreenTest, ARaceSetUpLeavesForTheRaceCardInTheSameCall)
{
    W::gWinHorseRaceCard = true;
    // One call has to clear the flag and raise the loading bar together; a flag left set would
    // start the change of scene again with the next call.
    Frame(16);
    EXPECT_FALSE(W::gWinHorseRaceCard);
    EXPECT_TRUE(MsgBoxF::gShowLoadingBar);
    EXPECT_EQ(MsgBoxF::gLoadingScene.ToUTF8(), "RaceCard");
    // The loading bar of the next call asks for the scene, once.
    Frame(16, 3);
    EXPECT_EQ(kit::Scenes().names, (std::vector<std::string>{"RaceCard"}));
}

TEST_F(TournamentScreenTest, TheLoadingBarDimsThePageAndNoButtonActs)
{
    Schedule(1);
    InState(1, 1);
    Settle();
    MsgBoxF::gShowLoadingBar = true;
    MsgBoxF::gLoadingScene = "RaceList";
    guitest::GUIState().draws.clear();
    // A lift over the row after the hold-off has run out would open the tournament if the loading
    // bar did not block it.
    kit::ScriptedPointer() = kit::Pointer{false, true};
    const VexelEngine::Rect row = (*screen->ButWinHorseGo)[1];
    Frame(16, 1, VexelEngine::Vector2(row.m_XMin + 5, row.m_YMin + 5));
    EXPECT_EQ(W::gWinHorseScreen, 1);
    ASSERT_NE(Label("Cup 1"), nullptr);
    EXPECT_EQ(Label("Cup 1")->colour, kTournamentDim);
    ASSERT_NE(Label(TxtF::BTN_UserGroupChamp.ToUTF8()), nullptr);
    // The title is red on an open page, so the dim colour replaces the colours of the texts and is
    // not mixed into them.
    EXPECT_EQ(Label(TxtF::BTN_UserGroupChamp.ToUTF8())->colour, kTournamentDim);
    EXPECT_EQ(PubF::gDefaultColor, VexelEngine::Color(0.3f, 0.3f, 0.3f, 1));
}

TEST_F(TournamentScreenTest, UnderAMessageBoxThePageIsInFullColourAndTakesNoTouch)
{
    Schedule(1);
    Settle();
    MsgBoxF::ShowInfo("Hello");
    guitest::GUIState().draws.clear();
    TapCentre((*screen->ButWinHorseGo)[1]);
    EXPECT_EQ(W::gWinHorseScreen, 1);
    EXPECT_EQ(PubF::gDefaultColor, VexelEngine::Color(1, 1, 1, 1));
    ASSERT_NE(Label("Cup 1"), nullptr);
    EXPECT_EQ(Label("Cup 1")->colour, kTournamentWhite);
}

// --- Button layout ---------------------------------------------------------

TEST_F(TournamentScreenTest, TheButtonsAreTheDesignRectanglesOnTheDesignScreen)
{
    const auto same = [](const VexelEngine::Rect& a, const VexelEngine::Rect& b) {
        return a.m_XMin == b.m_XMin && a.m_YMin == b.m_YMin && a.m_Width == b.m_Width && a.m_Height == b.m_Height;
    };
    EXPECT_TRUE(same(screen->ButBack, VexelEngine::Rect(866, 13, 90, 54)));
    // The rules button of page 1 and the gift of page 2 have one rectangle between them; the page
    // decides which of them a touch means.
    EXPECT_TRUE(same(screen->ButQuestion, VexelEngine::Rect(866, 79, 90, 54)));
    EXPECT_TRUE(same(screen->ButGift, VexelEngine::Rect(866, 79, 90, 54)));
    // The rows step by 46, so the tenth is at 95 + 9 * 46 = 509.
    EXPECT_TRUE(same((*screen->ButWinHorseGo)[1], VexelEngine::Rect(735, 95, 100, 40)));
    EXPECT_TRUE(same((*screen->ButWinHorseGo)[10], VexelEngine::Rect(735, 509, 100, 40)));
    // The stages step by 87 from 70, so the fifth is at 70 + 4 * 87 = 418.
    EXPECT_TRUE(same((*screen->ButWinHorseStatus)[5], VexelEngine::Rect(75, 418, 712, 73)));
    // Eight tiles to a row, 102 apart across and 61 down. Tile 9 starts the second row at 65 + 61
    // = 126, and tile 64 ends the eighth: 22 + 7 * 102 = 736 across and 65 + 7 * 61 = 492 down.
    EXPECT_TRUE(same((*screen->ButWinHorseSemi1)[9], VexelEngine::Rect(22, 126, 100, 55)));
    EXPECT_TRUE(same((*screen->ButWinHorseSemi1)[64], VexelEngine::Rect(736, 492, 100, 55)));
    // Four tiles to a row, 203 apart across and 84 down, so tile 5 starts the second row and tile
    // 4 ends the first.
    EXPECT_TRUE(same((*screen->ButWinHorseSemi2)[5], VexelEngine::Rect(22, 312, 200, 74)));
    EXPECT_TRUE(same((*screen->ButWinHorseSemi2)[4], VexelEngine::Rect(631, 228, 200, 74)));
    // Element 0 stays the empty rectangle.
    for (const auto* array : {&screen->ButWinHorseGo, &screen->ButWinHorseStatus, &screen->ButWinHorseSemi1,
                              &screen->ButWinHorseSemi2, &screen->lPosSemi1, &screen->lPosSemi2})
        EXPECT_TRUE(same((**array)[0], VexelEngine::Rect()));
    // One more than the ten rows, because numbering starts at 1; the same holds for the 64 and the
    // 8 tiles below.
    EXPECT_EQ(screen->ButWinHorseGo->Length(), 11);
    EXPECT_EQ(screen->ButWinHorseSemi1->Length(), 65);
    EXPECT_EQ(screen->lPosSemi2->Length(), 9);
}

TEST_F(TournamentScreenTest, OnAWideScreenXAndWidthScaleAndDrawingPlacesDoNot)
{
    Screen(1136, 640);
    screen->Init_Button();
    // Hit areas are in screen pixels: 866 * 1136 / 960 is about 1024.77 and the width 90 becomes
    // 106.5, while y stays, as the height is still 640.
    EXPECT_NEAR(screen->ButBack.m_XMin, 1024.77f, 0.01f);
    EXPECT_FLOAT_EQ(screen->ButBack.m_YMin, 13);
    EXPECT_NEAR(screen->ButBack.m_Width, 106.5f, 0.01f);
    EXPECT_FLOAT_EQ(screen->ButBack.m_Height, 54);
    EXPECT_NEAR((*screen->ButWinHorseSemi1)[64].m_XMin, 736.0f * 1136 / 960, 0.01f);
    // lPosSemi1 and lPosSemi2 hold the places the tiles are drawn at, in design units, so they
    // keep 736 and 631 on the wide screen while the hit areas of the same tiles move.
    EXPECT_FLOAT_EQ((*screen->lPosSemi1)[64].m_XMin, 736);
    EXPECT_FLOAT_EQ((*screen->lPosSemi2)[8].m_XMin, 631);
    Screen(960, 1280);
    screen->Init_Button();
    EXPECT_FLOAT_EQ((*screen->ButWinHorseStatus)[2].m_YMin, 314);
    EXPECT_FLOAT_EQ((*screen->ButWinHorseStatus)[2].m_XMin, 75);
}

// --- Input -----------------------------------------------------------------

TEST_F(TournamentScreenTest, ARowReleaseOpensItsTournamentOnceHoweverManyCalls)
{
    Schedule(3);
    Settle();
    // The press lights the row's button; the lift acts.
    kit::ScriptedPointer() = kit::Pointer{true, false};
    const VexelEngine::Rect row = (*screen->ButWinHorseGo)[2];
    const VexelEngine::Vector2 at(row.m_XMin + 50, row.m_YMin + 20);
    Frame(16, 3, at);
    EXPECT_EQ((*screen->lSHKWinHorseGo)[2], 100);
    EXPECT_EQ((*screen->lSHKWinHorseGo)[1], 0);
    kit::ScriptedPointer() = kit::Pointer{false, true};
    Frame(16, 3, at);
    EXPECT_EQ(W::gWinHorseScreen, 2);
    EXPECT_EQ(W::gSelectWinHorse, 2);
    // The hold-off is at its full 500 after three calls: the opening set it, and the later calls
    // neither took time from it nor acted on the new page, which has a button of its own under
    // this point.
    EXPECT_FLOAT_EQ(screen->lPressHold, 500);
}

TEST_F(TournamentScreenTest, AfterAnActionNoButtonActsForFiveHundredMilliseconds)
{
    Schedule(3);
    Settle();
    TapCentre((*screen->ButWinHorseGo)[3]);
    ASSERT_EQ(W::gWinHorseScreen, 2);
    // Back at once: ignored; after the hold-off: page 1.
    TapCentre(screen->ButBack);
    EXPECT_EQ(W::gWinHorseScreen, 2);
    Settle();
    TapCentre(screen->ButBack);
    EXPECT_EQ(W::gWinHorseScreen, 1);
}

TEST_F(TournamentScreenTest, BackGoesUpAPageAndLeavesFromTheList)
{
    // Pages 3 and 4 both go back to 2. The three calls of one lift must go up a single page, and
    // not on from 2 to 1 as well.
    for (const auto& [from, to] : {std::pair{4, 2}, std::pair{3, 2}, std::pair{2, 1}})
    {
        W::gWinHorseScreen = from;
        Settle();
        TapCentre(screen->ButBack, 3);
        EXPECT_EQ(W::gWinHorseScreen, to) << from;
        EXPECT_FALSE(MsgBoxF::gShowLoadingBar) << from;
    }
    Settle();
    TapCentre(screen->ButBack);
    EXPECT_TRUE(MsgBoxF::gShowLoadingBar);
    EXPECT_EQ(MsgBoxF::gLoadingScene.ToUTF8(), "UserInfo");
    EXPECT_EQ(W::gWinHorseScreen, 1);
}

TEST_F(TournamentScreenTest, TheStageButtonsLightAndActOnlyWhenLive)
{
    struct Case
    {
        int32_t state;
        const char* registered;
        std::array<bool, 6> live;  // element 0 unused
    };
    // Stage 1 is live in state 1 as long as no horse is entered. A later stage is live once the
    // state has reached its number, so state 3 gives stages 2 and 3, and state 5 gives 2 to 5 even
    // with a horse in.
    const Case cases[] = {
        {0, "", {false, false, false, false, false, false}},
        {1, "", {false, true, false, false, false, false}},
        {1, "1Thunder", {false, false, false, false, false, false}},
        {3, "", {false, false, true, true, false, false}},
        {5, "1Thunder", {false, false, true, true, true, true}},
    };
    Schedule(1);
    // With no credits stored, a live registration ends in the refusal box, which is enough to show
    // below that it acted.
    StoreCredits(0);
    H::gCurHORNo = 1;
    for (const Case& c : cases)
        for (int32_t i = 1; i <= 5; ++i)
        {
            W::gWinHorseScreen = 2;
            W::gSelectWinHorse = 1;
            InState(1, c.state);
            (*W::gWHRegisterName)[1] = c.registered;
            DataProcF::gShowConnectBar = false;
            DataProcF::gConnectType = "";
            MsgBoxF::ClassInit();
            W::gRegisterError = false;
            (*screen->lSHKWinHorseStatus)[i] = 0;
            Settle();
            const VexelEngine::Rect& b = (*screen->ButWinHorseStatus)[i];
            kit::ScriptedPointer() = kit::Pointer{true, false};
            // Frames of 0 ms keep the light and the hold-off from running down, so that what the
            // press and the lift set can be read as it was set.
            Frame(0, 1, VexelEngine::Vector2(b.m_XMin + 300, b.m_YMin + 30));
            EXPECT_EQ((*screen->lSHKWinHorseStatus)[i] > 0, c.live[size_t(i)]) << c.state << " " << i;
            kit::ScriptedPointer() = kit::Pointer{false, true};
            Frame(0, 1, VexelEngine::Vector2(b.m_XMin + 300, b.m_YMin + 30));
            kit::ScriptedPointer() = kit::Pointer();
            // A live stage acts (a request or, for registration, a box).
            const bool acted = DataProcF::gShowConnectBar || MsgBoxF::gMessageMode != 0;
            EXPECT_EQ(acted, c.live[size_t(i)]) << c.state << " " << i;
            // A touch on a stage that is not live starts no hold-off either.
            EXPECT_EQ(screen->lPressHold > 0, c.live[size_t(i)]) << c.state << " " << i;
        }
}

TEST_F(TournamentScreenTest, EachStageAsksForItsRaceOrGroups)
{
    struct Case
    {
        int32_t button;
        const char* code;
        int32_t raceType;
        int64_t group;
    };
    // Stages 2 and 5 ask for a race directly (W03), as types 1 and 4; stages 3 and 4 ask for their
    // groups (W05, W06) and leave the race type for the tile to set.
    const Case cases[] = {{2, "W03", 1, 0}, {3, "W05", 9, 0}, {4, "W06", 9, 0}, {5, "W03", 4, 1}};
    Schedule(1);
    InState(1, 5);
    for (const Case& c : cases)
    {
        W::gWinHorseScreen = 2;
        W::gSelectWinHorse = 1;
        // 9, 33 and 7 are values that no case writes, so an untouched field can be told from one
        // that was set: the group changes in all four cases, the type for buttons 2 and 5, and the
        // last tile for the page being opened.
        W::gSelectRaceType = 9;
        W::gSelectRaceGroup = 33;
        W::gSemi1LastSelect = W::gSemi2LastSelect = 7;
        DataProcF::gShowConnectBar = false;
        Settle();
        TapCentre((*screen->ButWinHorseStatus)[c.button], 2);
        EXPECT_TRUE(DataProcF::gShowConnectBar) << c.button;
        EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), c.code) << c.button;
        EXPECT_EQ(DataProcF::gConnectBarInterval, 0) << c.button;
        EXPECT_EQ(W::gSelectRaceType, c.raceType) << c.button;
        EXPECT_EQ(W::gSelectRaceGroup, c.group) << c.button;
        EXPECT_EQ(W::gSemi1LastSelect, c.button == 3 ? 0 : 7) << c.button;
        EXPECT_EQ(W::gSemi2LastSelect, c.button == 4 ? 0 : 7) << c.button;
    }
}

TEST_F(TournamentScreenTest, AStageWhoseRaceIsRunStaysOpenAndItsOwnRaceIsNotRunAgain)
{
    OwnStore();
    Schedule(1);
    InState(1, 5);
    W::gSelectWinHorse = 1;
    (*W::gWHRegisterName)[1] = "1Thunder";
    W::gSemi1Group = 12;
    W::gSemi2Group = 3;
    // The player's races of every stage run: 5th in the opening race, 2nd
    // and 1st in the semi-finals, 3rd in the final.
    const int32_t places[] = {0, 5, 2, 1, 3};
    // NoteRunPlace takes the tournament and the stage from the current selection, so the type has
    // to be set before each call.
    for (int32_t type = 1; type <= 4; ++type)
    {
        W::gSelectRaceType = type;
        W::NoteRunPlace(places[type]);
    }
    struct Case
    {
        int32_t button;
        const char* code;    // the request asked for, or none
        const char* notice;  // the notice shown instead, or none
    };
    // Buttons 2 and 5 stand for a single race, so once it is run they tell its place in a notice.
    // Buttons 3 and 4 still ask for their groups, since the races of other groups can be watched.
    const Case cases[] = {
        {2, "", "Preliminary: 5th - out"},
        {3, "W05", ""},
        {4, "W06", ""},
        {5, "", "Final: 3rd"},
    };
    for (const Case& c : cases)
    {
        W::gWinHorseScreen = 2;
        DataProcF::gShowConnectBar = false;
        DataProcF::gConnectType = "";
        MsgBoxF::ClassInit();
        (*screen->lSHKWinHorseStatus)[c.button] = 0;
        Settle();
        const VexelEngine::Rect& b = (*screen->ButWinHorseStatus)[c.button];
        kit::ScriptedPointer() = kit::Pointer{true, false};
        Frame(0, 1, VexelEngine::Vector2(b.m_XMin + 300, b.m_YMin + 30));
        // Lit while held, as every stage the tournament has reached.
        EXPECT_GT((*screen->lSHKWinHorseStatus)[c.button], 0) << c.button;
        kit::ScriptedPointer() = kit::Pointer{false, true};
        Frame(0, 2, VexelEngine::Vector2(b.m_XMin + 300, b.m_YMin + 30));
        kit::ScriptedPointer() = kit::Pointer();
        EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), c.code) << c.button;
        EXPECT_EQ(MsgBoxF::gMessageMode, std::string(c.notice).empty() ? 0 : 1) << c.button;
        if (!std::string(c.notice).empty())
        {
            EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), c.notice) << c.button;
        }
        EXPECT_FLOAT_EQ(screen->lPressHold, 500) << c.button;
    }
    // On the groups' pages the player's own group tells its place; any
    // other group's race can still be watched.
    for (const auto& [page, mine, other, type] : {std::tuple{3, 12, 13, 2}, std::tuple{4, 3, 1, 3}})
    {
        // Page 3 has the 64 tiles and race type 2, page 4 the 8 tiles and type 3. The type in the
        // tuple is the one expected for the race of the other group.
        const auto& tiles = page == 3 ? screen->ButWinHorseSemi1 : screen->ButWinHorseSemi2;
        W::gWinHorseScreen = page;
        DataProcF::gShowConnectBar = false;
        DataProcF::gConnectType = "";
        MsgBoxF::ClassInit();
        Settle();
        TapCentre((*tiles)[mine], 2);
        EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), "") << page;
        EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), page == 3 ? "Rematch: 2nd - through" : "Semifinals: 1st - through")
            << page;
        MsgBoxF::ClassInit();
        Settle();
        TapCentre((*tiles)[other], 2);
        EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), "W03") << page;
        EXPECT_EQ(W::gSelectRaceType, type) << page;
        EXPECT_EQ(W::gSelectRaceGroup, other) << page;
    }
    // A stage not yet run asks for its race as before.
    W::gRunPlaces.clear();
    // The list emptied above is the one in memory. The tap goes by that list and does not read the
    // stored record again, so the stage counts as not run.
    W::gWinHorseScreen = 2;
    DataProcF::gShowConnectBar = false;
    Settle();
    TapCentre((*screen->ButWinHorseStatus)[2], 2);
    EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), "W03");
    EXPECT_EQ(W::gSelectRaceType, 1);
}

TEST_F(TournamentScreenTest, APlaceSaysWhetherTheHorseGoesOn)
{
    struct Case
    {
        int32_t lang, raceType, place;
        const char* shown;
    };
    // In type 1 the fourth is still through and the fifth is out; in type 3 the second is already
    // out; in type 4 the first is the winner and the third gets no word added. 11 to 13 take "th"
    // although 21 and 22 take "st" and "nd". With the unknown type 9 even a first place is out,
    // and language 5 gets the English text.
    const Case cases[] = {
        {1, 1, 4, "4th - through"}, {1, 1, 5, "5th - out"},   {1, 2, 1, "1st - through"}, {1, 2, 8, "8th - out"},
        {1, 3, 1, "1st - through"}, {1, 3, 2, "2nd - out"},   {1, 4, 1, "1st - winner"},  {1, 4, 3, "3rd"},
        {1, 1, 11, "11th - out"},   {1, 1, 12, "12th - out"}, {1, 1, 13, "13th - out"},   {1, 1, 21, "21st - out"},
        {1, 1, 22, "22nd - out"},   {1, 9, 1, "1st - out"},   {2, 1, 8, "第8名 - 出局"},  {3, 2, 3, "3着 - 勝ち抜け"},
        {4, 4, 1, "第1名 - 冠军"},  {5, 3, 2, "2nd - out"},
    };
    for (const Case& c : cases)
    {
        PubF::gLang = c.lang;
        EXPECT_EQ(W::RunPlaceText(c.raceType, c.place).ToUTF8(), c.shown)
            << c.lang << " " << c.raceType << " " << c.place;
    }
    PubF::gLang = 1;
    // The row of a run stage shows it in yellow at its right.
    OwnStore();
    Schedule(1);
    InState(1, 3);
    W::gSelectWinHorse = 1;
    W::gWinHorseScreen = 2;
    W::gSelectRaceType = 1;
    W::NoteRunPlace(8);
    Paint();
    const TournamentLabel* row = Label("8th - out");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->colour, kTournamentYellow);
    // The opening race is the second row, so its text is at 102 + 87 = 189; a dark face on it
    // would be at 98 + 87 = 185.
    EXPECT_FLOAT_EQ(row->at.m_YMin, 102 + 87);
    // The stage stays lit: no dark face over the opening race's row.
    for (const TournamentPoint& dark : Drawn("WH_page2_btn_dark"))
        EXPECT_NE(dark.y, 185);
}

// The game started anew (every class-level field to its start, the store
// as it was left): the places of the stages whose races the player ran are
// still on their rows, and those races are told, not asked for again.
TEST_F(TournamentScreenTest, ARunStagesRaceIsNotRunAgainAfterARestart)
{
    OwnStore();
    // Places are kept for an account, so its number has to be set before the first one is noted.
    H::gUserID = 7001;
    Schedule(2);
    InState(1, 5);
    InState(2, 5);
    const auto note = [](int32_t k, int32_t type, int32_t place) {
        W::gSelectWinHorse = k;
        W::gSelectRaceType = type;
        W::NoteRunPlace(place);
    };
    note(1, 1, 5);
    note(1, 4, 3);
    note(2, 2, 1);
    note(1, 1, 4);  // the same race again: its place is the last one taken

    // Empties the class-level fields, while m_Prefs keeps the stored record. The schedule has to
    // be set again with the same numbers, 101 and 102, because places are matched to tournaments
    // by number.
    W::ClassInit();
    Schedule(2);
    InState(1, 5);
    InState(2, 5);
    W::gWinHorseScreen = 2;
    W::gSelectWinHorse = 1;
    screen = vx::New<W>();
    screen->Start();
    EXPECT_EQ(W::getRunPlace(1, 1), 4);
    // 0 stands for a race not run. The first place noted in this stage belongs to tournament 2 and
    // must not show here.
    EXPECT_EQ(W::getRunPlace(1, 2), 0);
    EXPECT_EQ(W::getRunPlace(1, 4), 3);
    EXPECT_EQ(W::getRunPlace(2, 2), 1);
    EXPECT_EQ(W::getRunPlace(2, 1), 0);
    Paint();
    EXPECT_NE(Label("4th - through"), nullptr);
    struct Case
    {
        int32_t button;
        const char* notice;
    };
    for (const Case& c : {Case{2, "Preliminary: 4th - through"}, Case{5, "Final: 3rd"}})
    {
        DataProcF::gShowConnectBar = false;
        DataProcF::gConnectType = "";
        MsgBoxF::ClassInit();
        Settle();
        TapCentre((*screen->ButWinHorseStatus)[c.button], 2);
        EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), "") << c.button;
        EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), c.notice) << c.button;
    }
    // Another account on the device has run none of them.
    H::gUserID = 7002;
    EXPECT_EQ(W::getRunPlace(1, 1), 0);
    H::gUserID = 0;
}

// The stored record of the races run, as a restart finds it: a save made
// before the record existed, damaged entries among good ones (each left
// out alone, the player told once), a record that does not read back (set
// aside, none of it taken), and more entries than the schedule can show.
TEST_F(TournamentScreenTest, TheRecordOfRacesRunReadsWhatItCanOfAnOldOrDamagedSave)
{
    OwnStore();
    H::gUserID = 7001;
    // A string of one separator character, built by count so that the hex escape cannot run on
    // into the letters after it.
    const std::string sep(1, '\x1F');
    // A record opens with two leading fields and then has four for each race: account, tournament
    // number, stage and place. A separator follows every field, the last one included.
    const auto line = [&](const std::vector<std::string>& fields) {
        std::string text = "ab" + sep + "cd" + sep;
        for (const std::string& field : fields)
            text += field + sep;
        return text;
    };
    const std::string key = vx::String(W::kRunPlaceKey).ToUTF8();
    std::vector<std::string> many;
    for (int32_t n = 1; n <= 45; ++n)
        for (const std::string& field :
             {std::string("7001"), std::to_string(200 + n), std::string("1"), std::string("2")})
            many.push_back(field);
    struct Case
    {
        const char* what;
        std::optional<std::string> stored;  // the plain record, scrambled when stored; none: no key
        bool scrambled;
        std::vector<std::tuple<int64_t, int32_t, int32_t>> places;  // tournament, stage, place
        size_t kept;
        bool damage, setAside;
    };
    // A bad entry is dropped by itself: "5x" is no number, so 102 reads as not run while 101 and
    // 103 keep their places. Out of bounds are stage 0, stage 5, place 9 and tournament 0, which
    // leaves 104 alone. Of 45 good entries the last 40 stay, so 206 is the first one kept, and
    // that does not count as damage.
    const Case cases[] = {
        {"a save from before the record", std::nullopt, true, {{101, 1, 0}}, 0, false, false},
        {"good entries",
         line({"7001", "101", "1", "5", "7001", "102", "3", "1"}),
         true,
         {{101, 1, 5}, {102, 3, 1}},
         2,
         false,
         false},
        {"one damaged entry among good ones",
         line({"7001", "101", "1", "5", "7001", "102", "2", "5x", "7001", "103", "4", "2"}),
         true,
         {{101, 1, 5}, {102, 2, 0}, {103, 4, 2}},
         2,
         true,
         false},
        {"entries out of bounds",
         line({"7001", "101", "0",    "5", "7001", "102", "5",    "1",   "7001", "103",
               "1",    "9",   "7001", "0", "1",    "1",   "7001", "104", "2",    "3"}),
         true,
         {{101, 0, 0}, {104, 2, 3}},
         1,
         true,
         false},
        {"an entry cut short",
         line({"7001", "101", "2", "6", "7001", "102"}),
         true,
         {{101, 2, 6}, {102, 1, 0}},
         1,
         true,
         false},
        {"a record that does not read back", std::string("M not a record"), false, {{101, 1, 0}}, 0, true, true},
        {"more entries than the schedule shows",
         line(many),
         true,
         {{201, 1, 0}, {205, 1, 0}, {206, 1, 2}, {245, 1, 2}},
         40,
         false,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Takes out the record and the set-aside copies of the case before. The erase gives back
        // the entry that follows, so the loop steps on by itself only where nothing was erased.
        for (auto it = m_Prefs.begin(); it != m_Prefs.end();)
            it = it->first.rfind("SetAside", 0) == 0 || it->first == key ? m_Prefs.erase(it) : std::next(it);
        // With no stored text the key stays absent, which is how a save from before the record
        // looks.
        if (c.stored)
            m_Prefs[key] = c.scrambled ? PubF::EncodeStr(vx::String(*c.stored)).ToUTF8() : *c.stored;
        H::gStoreDamageToTell = false;
        // A restart in small: memory is emptied and the record read afresh, so the size and the
        // places checked below come from what was stored.
        W::ClassInit();
        W::getRunPlaces();
        EXPECT_EQ(W::gRunPlaces.size(), c.kept);
        for (const auto& [tournament, stage, place] : c.places)
        {
            // getRunPlace takes an index into the schedule, not a tournament number, so a schedule
            // of one is given the number to be asked about.
            Schedule(1);
            (*W::gWHSNo)[1] = int32_t(tournament);
            EXPECT_EQ(W::getRunPlace(1, stage), place) << tournament << " " << stage;
        }
        EXPECT_EQ(H::gStoreDamageToTell, c.damage);
        EXPECT_EQ(m_Prefs.count("SetAside" + key), c.setAside ? 1u : 0u);
        if (c.setAside)
        {
            // What it held stays where no write reaches it.
            EXPECT_EQ(m_Prefs["SetAside" + key], *c.stored);
        }
    }
    // A race run after a restart that found the record damaged: the
    // damaged record stays aside, the new one holds the new place alone.
    m_Prefs.erase("SetAside" + key);
    m_Prefs[key] = "M not a record";
    W::ClassInit();
    W::getRunPlaces();
    Schedule(1);
    (*W::gWHSNo)[1] = 245;
    W::gSelectWinHorse = 1;
    W::gSelectRaceType = 3;
    // This write follows a failed read, so it starts a new record and must not touch the one set
    // aside.
    W::NoteRunPlace(1);
    W::ClassInit();
    W::getRunPlaces();
    ASSERT_EQ(W::gRunPlaces.size(), 1u);
    EXPECT_EQ(W::gRunPlaces[0].tournament, 245);
    EXPECT_EQ(W::gRunPlaces[0].raceType, 3);
    EXPECT_EQ(W::gRunPlaces[0].place, 1);
    EXPECT_EQ(m_Prefs.count("SetAside" + key), 1u);
    H::gStoreDamageToTell = false;
    H::gUserID = 0;
}

TEST_F(TournamentScreenTest, ATournamentsPageIsHeadedByItsNameRaceAndPrize)
{
    Schedule(2);
    InState(2, 1);
    (*W::gWHSDesc)[2] = "Local Classic";
    (*W::gWHSDistance)[2] = 1800;
    (*W::gWHSLand)[2] = 0;
    W::gWinHorseScreen = 2;
    W::gSelectWinHorse = 2;
    // No horse in, no prize: the name on the title line, the race beneath.
    Paint();
    // The pointer leads into the list that Label keeps, so the title is checked in full before the
    // next Label call refills it.
    const TournamentLabel* title = Label("Local Classic");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->colour, kTournamentRed);
    EXPECT_FLOAT_EQ(title->at.m_YMin, 8);
    const TournamentLabel* race = Label("1800M (Dirt)");
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->colour, kTournamentWhite);
    EXPECT_FLOAT_EQ(race->at.m_YMin, 47);
    // The winner's prize, credits and diamonds, each only when there is one.
    (*W::gWHSGiftFinalCreditsNo1)[2] = 10000;
    (*W::gWHSGiftFinalCoinNo1)[2] = 20;
    // Credits and diamonds are joined with a plus; once the credits are back at 0, the diamonds
    // stand alone.
    Paint();
    EXPECT_NE(Label("1800M (Dirt)   Prize: 10000 Credits + 20 Diamonds"), nullptr);
    (*W::gWHSGiftFinalCreditsNo1)[2] = 0;
    Paint();
    EXPECT_NE(Label("1800M (Dirt)   Prize: 20 Diamonds"), nullptr);
    // A horse in: the banner takes the title line and the name goes below.
    (*W::gWHRegisterName)[2] = "1Thunder";
    Paint();
    ASSERT_NE(Label("Register Horse  (Thunder)"), nullptr);
    EXPECT_FLOAT_EQ(Label("Register Horse  (Thunder)")->at.m_YMin, 8);
    // Label looks for the exact text, so this shows that the name no longer has a label of its
    // own; it is now the start of the longer line.
    EXPECT_EQ(Label("Local Classic"), nullptr);
    EXPECT_NE(Label("Local Classic   1800M (Dirt)   Prize: 20 Diamonds"), nullptr);
    // A selection past the schedule heads an empty page with no banner.
    W::gSelectWinHorse = 7;
    Paint();
    EXPECT_EQ(Label("Register Horse  (Thunder)"), nullptr);
    // Nothing of tournament 2 shows for index 7: the distance is 0 and the surface falls to Dirt.
    EXPECT_NE(Label("0M (Dirt)"), nullptr);
}

TEST_F(TournamentScreenTest, ATileAsksForItsGroupsRaceAndIsFramed)
{
    Schedule(1);
    W::gSelectWinHorse = 1;
    W::gWinHorseScreen = 3;
    Settle();
    TapCentre((*screen->ButWinHorseSemi1)[17]);
    EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), "W03");
    EXPECT_EQ(W::gSelectRaceType, 2);
    EXPECT_EQ(W::gSelectRaceGroup, 17);
    EXPECT_EQ(W::gSemi1LastSelect, 17);
    Paint();
    // Tile 17 is the first in the third row: 22 across and 65 + 2 * 61 = 187 down. The frame
    // starts 2 to the left and 4 above it, at 20 and 183.
    EXPECT_EQ(Drawn("WH_page3_btn_frame"), (std::vector<TournamentPoint>{{22 + 102 * 0 - 2, 65 + 61 * 2 - 4}}));
    DataProcF::gShowConnectBar = false;
    W::gWinHorseScreen = 4;
    Settle();
    TapCentre((*screen->ButWinHorseSemi2)[8]);
    EXPECT_EQ(W::gSelectRaceType, 3);
    EXPECT_EQ(W::gSelectRaceGroup, 8);
    EXPECT_EQ(W::gSemi2LastSelect, 8);
}

TEST_F(TournamentScreenTest, TheGiftLightsAndOnlyHoldsOff)
{
    Schedule(1);
    InState(1, 0);
    W::gSelectWinHorse = 1;
    W::gWinHorseScreen = 2;
    Settle();
    kit::ScriptedPointer() = kit::Pointer{true, false};
    // The point lies in the rectangle that ButQuestion and ButGift share (866 to 956 by 79 to
    // 133). On page 2 it means the gift, though the light it sets is still lSHKQuestion.
    Frame(0, 1, VexelEngine::Vector2(900, 100));
    EXPECT_EQ(screen->lSHKQuestion, 100);
    kit::ScriptedPointer() = kit::Pointer{false, true};
    Frame(0, 1, VexelEngine::Vector2(900, 100));
    EXPECT_FLOAT_EQ(screen->lPressHold, 500);
    EXPECT_EQ(W::gWinHorseScreen, 2);
    EXPECT_FALSE(DataProcF::gShowConnectBar);
    // The gift must not act as the rules button it shares its place with, so no rules address may
    // be the last one opened.
    EXPECT_TRUE(kit::OpenedURLs().empty() || kit::OpenedURLs().back().find("rule") == std::string::npos);
    // The light shows for 100 ms of drawing.
    guitest::GUIState().draws.clear();
    kit::ScriptedPointer() = kit::Pointer();
    // 60 ms leaves part of the light's 100; after another 60 it has run out, so the third frame
    // draws none.
    Frame(60);
    EXPECT_EQ(Drawn("HI_bottom_button_light"), (std::vector<TournamentPoint>{{863, 80}}));
    Frame(60);
    guitest::GUIState().draws.clear();
    Frame(60);
    EXPECT_TRUE(Drawn("HI_bottom_button_light").empty());
}

TEST_F(TournamentScreenTest, TheRulesPageOpensOnlyWhileTheServerAllowsIt)
{
    for (int32_t stop : {0, 1})
    {
        kit::OpenedURLs().clear();
        PubF::gStopIOSZera = stop;
        screen->lSHKQuestion = 0;
        Settle();
        kit::ScriptedPointer() = kit::Pointer{true, false};
        Frame(0, 1, VexelEngine::Vector2(900, 100));
        // On this screen the light itself depends on the server's leave, so a hidden button does
        // not light at the press.
        EXPECT_EQ(screen->lSHKQuestion > 0, stop == 0) << stop;
        kit::ScriptedPointer() = kit::Pointer{false, true};
        // Two calls see the same lift and no hold-off is set afterwards, yet the page must be
        // opened just once.
        Frame(0, 2, VexelEngine::Vector2(900, 100));
        kit::ScriptedPointer() = kit::Pointer();
        if (stop == 0)
        {
            EXPECT_EQ(kit::OpenedURLs(), (std::vector<std::string>{"http://info.test/?mod=rule&rule=1"}));
            // The rules page sets no hold-off.
            EXPECT_LE(screen->lPressHold, 0);
        }
        else
            EXPECT_TRUE(kit::OpenedURLs().empty());
    }
}

TEST_F(TournamentScreenTest, AReleaseOnAnEdgeOrOutsideEveryButtonDoesNothing)
{
    Schedule(2);
    Settle();
    const VexelEngine::Rect row = (*screen->ButWinHorseGo)[1];
    // The first two points lie exactly on the left and the bottom edge of a row's button, the
    // third over no button and the last outside the screen.
    for (const VexelEngine::Vector2 at : {VexelEngine::Vector2(row.m_XMin, row.m_YMin + 10),
                                          VexelEngine::Vector2(row.m_XMin + 10, row.m_YMin + row.m_Height),
                                          VexelEngine::Vector2(400, 600), VexelEngine::Vector2(-100, -100)})
    {
        Tap(at.x, at.y);
        EXPECT_EQ(W::gWinHorseScreen, 1);
        EXPECT_LE(screen->lPressHold, 0);
    }
}

TEST_F(TournamentScreenTest, ALongScheduleTakesTouchesOnlyInItsTenSlots)
{
    Schedule(12);
    Settle();
    // Row 11 lies below the tenth button: no slot, no light, no action.
    kit::ScriptedPointer() = kit::Pointer{true, false};
    // Row 11 would have its button from 95 + 460 = 555 down to 595, so a touch at 575 would open
    // it if the layout had an eleventh.
    Frame(0, 1, VexelEngine::Vector2(785, 575));
    kit::ScriptedPointer() = kit::Pointer{false, true};
    Frame(0, 1, VexelEngine::Vector2(785, 575));
    kit::ScriptedPointer() = kit::Pointer();
    EXPECT_EQ(W::gWinHorseScreen, 1);
    // The tenth still acts.
    TapCentre((*screen->ButWinHorseGo)[10]);
    EXPECT_EQ(W::gSelectWinHorse, 10);
    // Every row is drawn, row 11 at its pitch over the bottom bar.
    W::gWinHorseScreen = 1;
    Paint();
    EXPECT_EQ(Drawn("WH_page1_btn").size(), 12u);
    ASSERT_NE(Label("Cup 11"), nullptr);
    // 53 + 11 * 46 = 559: the drawing goes on at the same step past the ten hit areas.
    EXPECT_FLOAT_EQ(Label("Cup 11")->at.m_YMin, 559);
}

// --- Page 1 ----------------------------------------------------------------

TEST_F(TournamentScreenTest, TheListBeforeAnyScheduleShowsItsFrameAndNoRow)
{
    // SetUp leaves no schedule, so this is the page as it stands before a reply to W01.
    Paint();
    EXPECT_EQ(Drawn("WH_page1_bg_cut_1"), (std::vector<TournamentPoint>{{0, 0}}));
    EXPECT_EQ(Drawn("WH_page1_bg_cut_2").size(), 12u);
    EXPECT_EQ(Drawn("WH_page1_bg_cut_2").back(), (TournamentPoint{0, 598}));
    EXPECT_EQ(Drawn("WH_page1_bg_cut_3"), (std::vector<TournamentPoint>{{0, 558}}));
    EXPECT_EQ(Drawn("SI_btn_QUESTION"), (std::vector<TournamentPoint>{{860, 75}}));
    EXPECT_TRUE(Drawn("WH_page1_btn").empty());
    const auto labels = Labels();
    // The title and the three column headings. They also come first in the next test, which counts
    // the row labels from there.
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0].text, TxtF::BTN_UserGroupChamp.ToUTF8());
    EXPECT_EQ(labels[0].colour, kTournamentRed);
    EXPECT_EQ(labels[1].text, "Race");
    EXPECT_EQ(labels[2].text, "Distance");
    EXPECT_EQ(labels[3].text, "Status");
    EXPECT_FLOAT_EQ(labels[3].at.m_XMin, 579);
    // Hidden until the server allows the rules page.
    PubF::gStopIOSZera = 1;
    Paint();
    EXPECT_TRUE(Drawn("SI_btn_QUESTION").empty());
}

TEST_F(TournamentScreenTest, EachListRowShowsNumberNameDistanceSurfaceAndState)
{
    Schedule(4);
    (*W::gWHSNo)[2] = 0;
    (*W::gWHSNo)[3] = -7;
    (*W::gWHSLand)[2] = 3;
    (*W::gWHSLand)[3] = 0;
    (*W::gWHSDistance)[4] = 2400;
    InState(1, 1);
    InState(2, 0);
    InState(3, 3);
    InState(4, 5);
    Paint();
    // Numbers of 0 and below are shown as they are. Land 1 reads Turf, while 0 and 3 both read
    // Dirt.
    const char* const numbers[] = {"", "101", "0", "-7", "104"};
    const char* const distances[] = {"", "1600M (Turf)", "1600M (Dirt)", "1600M (Dirt)", "2400M (Turf)"};
    const char* const states[] = {"", "Registration", "Ready", "Rematch", "Final"};
    const auto labels = Labels();
    ASSERT_EQ(labels.size(), 4u + 4u * 4u);
    for (int32_t i = 1; i <= 4; ++i)
    {
        // The four headings come first, then four labels for each row, so row 2 starts at label 8.
        const size_t first = 4 + size_t(i - 1) * 4;
        const float y = float(53 + 46 * i);
        EXPECT_EQ(labels[first].text, numbers[i]);
        EXPECT_EQ(labels[first + 1].text, "Cup " + std::to_string(i));
        EXPECT_EQ(labels[first + 2].text, distances[i]);
        EXPECT_EQ(labels[first + 3].text, states[i]);
        for (size_t c = first; c < first + 4; ++c)
        {
            EXPECT_FLOAT_EQ(labels[c].at.m_YMin, y) << i;
            EXPECT_EQ(labels[c].colour, kTournamentWhite) << i;
        }
        EXPECT_FLOAT_EQ(labels[first + 1].at.m_XMin, 74);
    }
    // The pictures start at 96, one unit below the hit areas' 95, and share their step of 46.
    EXPECT_EQ(Drawn("WH_page1_btn"),
              (std::vector<TournamentPoint>{{735, 96}, {735, 142}, {735, 188}, {735, 234}}));
}

TEST_F(TournamentScreenTest, AListRowShowsTheHorseThePlayerHasIn)
{
    Schedule(2);
    InState(1, 1);
    InState(2, 1);
    (*W::gWHRegisterName)[2] = "3Kaze";
    Paint();
    // The row without a horse keeps its state word where the list puts it.
    const auto labels = Labels();
    // Two labels have the same text and Label would give just the first, so both are collected
    // from a copy that stays put.
    std::vector<const TournamentLabel*> states;
    for (const TournamentLabel& label : labels)
        if (label.text == "Registration")
            states.push_back(&label);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_FLOAT_EQ(states[0]->at.m_YMin, 53 + 46);
    // The other's state moves up for the horse's name beneath it.
    EXPECT_FLOAT_EQ(states[1]->at.m_YMin, 53 + 46 * 2 - 8);
    const TournamentLabel* horse = Label("Kaze");
    ASSERT_NE(horse, nullptr);
    EXPECT_EQ(horse->colour, kTournamentYellow);
    EXPECT_FLOAT_EQ(horse->at.m_XMin, 579);
    EXPECT_GT(horse->at.m_YMin, states[1]->at.m_YMin);
    EXPECT_EQ(Label("Thunder"), nullptr);
}

TEST_F(TournamentScreenTest, AShortDamagedScheduleArrayDrawsItsCellsEmpty)
{
    Schedule(2);
    // A reply or a script left one array shorter than the numbers.
    W::gWHSDesc = vx::New<vx::Array<vx::String>>(2);
    // One array is missing, one is empty and one stops before row 2: each kind must give an empty
    // cell or a zero, with the row itself still drawn.
    W::gWHSDistance = nullptr;
    W::gWHSLand = vx::New<vx::Array<int32_t>>(0);
    Paint();
    ASSERT_NE(Label("102"), nullptr);
    EXPECT_NE(Label("0M (Dirt)"), nullptr);
    EXPECT_EQ(Drawn("WH_page1_btn").size(), 2u);
}

// --- Page 2 ----------------------------------------------------------------

struct TournamentStageCase
{
    const char* what;
    int32_t state;
    const char* registered;
    // Element 0 is unused, so that index i means stage i.
    std::array<bool, 6> lit;
};

TEST_F(TournamentScreenTest, TheScheduleRowsAreLitExactlyWhenTheirStageIsLive)
{
    const TournamentStageCase cases[] = {
        {"open, none registered", 1, "", {false, true, false, false, false, false}},
        {"open, registered", 1, "2Flash", {false, false, false, false, false, false}},
        {"waiting", 0, "", {false, false, false, false, false, false}},
        {"waiting, registered", 0, "2Flash", {false, false, false, false, false, false}},
        {"semi-final 1", 3, "", {false, false, true, true, false, false}},
        {"finished", 5, "", {false, false, true, true, true, true}},
    };
    const char* const labels[] = {"", "Registration", "Preliminary", "Rematch", "Semifinals", "Final"};
    Schedule(2);
    W::gWinHorseScreen = 2;
    W::gSelectWinHorse = 2;
    for (const TournamentStageCase& c : cases)
    {
        InState(2, c.state);
        (*W::gWHRegisterName)[2] = c.registered;
        Paint();
        std::vector<TournamentPoint> dark;
        // The dark faces are drawn from the fifth row up to the first, and Drawn keeps the drawing
        // order, so the expected list is built downwards as well.
        for (int32_t row = 5; row >= 1; --row)
            if (!c.lit[size_t(row)])
                dark.push_back({74, float(98 + 87 * (row - 1))});
        EXPECT_EQ(Drawn("WH_page2_btn_dark"), dark) << c.what;
        for (int32_t row = 1; row <= 5; ++row)
        {
            const TournamentLabel* label = Label(labels[row]);
            ASSERT_NE(label, nullptr) << c.what << row;
            EXPECT_EQ(label->colour, c.lit[size_t(row)] ? kTournamentWhite : kTournamentGrey) << c.what << row;
            EXPECT_FLOAT_EQ(label->at.m_YMin, float(102 + 87 * (row - 1))) << c.what;
        }
        // The fee and its box go with a live registration row, so they vanish once a horse is
        // entered, even while registration is open.
        const bool fee = c.lit[1];
        EXPECT_EQ(Drawn("WH_page2_box").size(), fee ? 1u : 0u) << c.what;
        EXPECT_EQ(Label("200") != nullptr, fee) << c.what;
        if (fee)
        {
            EXPECT_EQ(Label("200")->colour, kTournamentYellow) << c.what;
        }
        const bool banner = std::string(c.registered) != "";
        EXPECT_EQ(Label("Register Horse  (Flash)") != nullptr, banner) << c.what;
        EXPECT_EQ(Drawn("WH_btn_gift"), (std::vector<TournamentPoint>{{860, 75}})) << c.what;
    }
}

TEST_F(TournamentScreenTest, TheScheduleDatesShowToTheMinuteOnHongKongsClock)
{
    // The stored dates are the device's clock; every time the game shows
    // keeps to Hong Kong's (the events screen's "HKT=GMT+8"), marked so.
    struct Case
    {
        const char* what;
        int64_t deviceHours;  // the device's offset from UTC
        const char* stored;
        const char* shown;
    };
    // The shown time is the stored one less the device's offset plus 8 hours: at -5, 12:00 is
    // 17:00 UTC and 01:00 of the next day in Hong Kong. Seconds are dropped, not rounded: 20:30:59
    // becomes 04:30. Text that is not a full, valid date is shown unconverted and without HKT.
    const Case cases[] = {
        {"a device on UTC", 0, "2015/07/01 12:00:00", "Cut-off Time:2015/07/01 20:00 HKT"},
        {"a device in Hong Kong", 8, "2015/07/01 12:00:00", "Cut-off Time:2015/07/01 12:00 HKT"},
        {"a device behind UTC, into the next day", -5, "2015/07/01 12:00:00", "Cut-off Time:2015/07/02 01:00 HKT"},
        {"into the next year", 0, "2015/12/31 20:30:59", "Cut-off Time:2016/01/01 04:30 HKT"},
        {"a date that is none", 0, "2015/13/01 12:00:00", "Cut-off Time:2015/13/01 12:00"},
        {"a date cut short", 0, "2015/7/1", "Cut-off Time:2015/7/1"},
        {"no date", 0, "", "Cut-off Time:"},
    };
    Schedule(1);
    W::gWinHorseScreen = 2;
    W::gSelectWinHorse = 1;
    for (const Case& c : cases)
    {
        const int64_t offset = c.deviceHours * 3600 * DateTime::kTicksPerSecond;
        GetGameEngine().utcOffsetTicks = [offset] {
            return offset;
        };
        (*W::gWHSRegisterDate)[1] = c.stored;
        Paint();
        const TournamentLabel* label = Label(c.shown);
        ASSERT_NE(label, nullptr) << c.what;
        EXPECT_FLOAT_EQ(label->at.m_XMin, 327) << c.what;
    }
    EXPECT_NE(Label("Start:"), nullptr);
}

TEST_F(TournamentScreenTest, ASelectionPastTheScheduleShowsAnEmptyWaitingTournament)
{
    // The one tournament there is finished and has a horse in it, so a lit row, a banner or a
    // request from the fifth stage would show that it was read in place of number 4.
    Schedule(1);
    InState(1, 5);
    (*W::gWHRegisterName)[1] = "1Thunder";
    W::gWinHorseScreen = 2;
    W::gSelectWinHorse = 4;
    Paint();
    EXPECT_EQ(Drawn("WH_page2_btn_dark").size(), 5u);
    EXPECT_EQ(Label("Register Horse  (Thunder)"), nullptr);
    EXPECT_NE(Label("Cut-off Time:"), nullptr);
    // And no stage acts there.
    Settle();
    TapCentre((*screen->ButWinHorseStatus)[5]);
    EXPECT_FALSE(DataProcF::gShowConnectBar);
}

// --- Pages 3 and 4 -----------------------------------------------------------

TEST_F(TournamentScreenTest, TheGroupPagesMarkThePlayersGroupAndFrameTheLastOpened)
{
    Schedule(1);
    W::gSelectWinHorse = 1;
    (*W::gWHRegisterName)[1] = "1Thunder";
    struct Case
    {
        int32_t page, mine, last;
        size_t lights, frames;
    };
    // Groups run from 1 to 64 on page 3 and from 1 to 8 on page 4. 65, -1 and 70 on the first and
    // 9 on the second lie outside and get neither light nor frame; 0 stands for none.
    for (const Case& c : {Case{3, 0, 0, 0, 0}, Case{3, 12, 12, 1, 1}, Case{3, 65, 0, 0, 0}, Case{3, -1, 70, 0, 0},
                          Case{4, 3, 0, 1, 0}, Case{4, 9, 9, 0, 0}, Case{4, 8, 1, 1, 1}})
    {
        W::gWinHorseScreen = c.page;
        (c.page == 3 ? W::gSemi1Group : W::gSemi2Group) = c.mine;
        (c.page == 3 ? W::gSemi1LastSelect : W::gSemi2LastSelect) = c.last;
        Paint();
        const std::string stem = "WH_page" + std::to_string(c.page);
        EXPECT_EQ(Drawn(stem + "_btn_light").size(), c.lights) << c.page << " " << c.mine;
        EXPECT_EQ(Drawn(stem + "_btn_frame").size(), c.frames) << c.page << " " << c.last;
        const int32_t groups = c.page == 3 ? 64 : 8;
        int32_t numbers = 0;
        for (const TournamentLabel& label : Labels())
        {
            if (label.text.rfind("Register", 0) == 0)
            {
                EXPECT_EQ(label.colour, kTournamentRed);
                continue;
            }
            ++numbers;
            // For a group outside the page no number matches, so all of them have to be white.
            EXPECT_EQ(label.colour, label.text == std::to_string(c.mine) ? kTournamentYellow : kTournamentWhite);
        }
        EXPECT_EQ(numbers, groups) << c.page;
        EXPECT_NE(Label("Register Horse  (Thunder)"), nullptr);
        // The frame is drawn last, over every tile.
        if (c.frames == 1)
        {
            EXPECT_EQ(m_ByHeight[int32_t(guitest::GUIState().draws.back().position.m_Height)], stem + "_btn_frame");
        }
    }
    // Page 4's background and second tile row.
    W::gWinHorseScreen = 4;
    Paint();
    EXPECT_EQ(Drawn("WH_page4_bg_cut_2"), (std::vector<TournamentPoint>{{0, 226}, {0, 310}}));
    EXPECT_EQ(Drawn("WH_page4_bg_cut_3"), (std::vector<TournamentPoint>{{0, 393}}));
    ASSERT_NE(Label("5"), nullptr);
    // Tile 5 starts the second row at 22 and 312; its number is written one unit further left.
    EXPECT_FLOAT_EQ(Label("5")->at.m_XMin, 21);
    EXPECT_FLOAT_EQ(Label("5")->at.m_YMin, 312);
}

TEST_F(TournamentScreenTest, FractionalTilesAreTruncatedAfterTheOffsets)
{
    W::gWinHorseScreen = 3;
    W::gSemi1Group = 1;
    W::gSemi1LastSelect = 1;
    (*screen->lPosSemi1)[1] = VexelEngine::Rect(100.6f, 70.9f, 100, 55);
    // The number goes 1 to the left of the tile: 100.6 - 1 = 99.6 is cut to 99, and 70.9 to 70.
    // The light and the frame go 2 left and 4 up: 98.6 gives 98, and 66.9 gives 66.
    Paint();
    ASSERT_NE(Label("1"), nullptr);
    EXPECT_FLOAT_EQ(Label("1")->at.m_XMin, 99);
    EXPECT_FLOAT_EQ(Label("1")->at.m_YMin, 70);
    EXPECT_EQ(Drawn("WH_page3_btn_light"), (std::vector<TournamentPoint>{{98, 66}}));
    EXPECT_EQ(Drawn("WH_page3_btn_frame"), (std::vector<TournamentPoint>{{98, 66}}));
}

TEST_F(TournamentScreenTest, AnUnknownPageDrawsNothing)
{
    // Numbers on both sides of the valid pages 1 to 4. The record must stay empty, so not even a
    // background or the shared buttons are drawn.
    for (int32_t page : {0, 5, -2})
    {
        W::gWinHorseScreen = page;
        Paint();
        EXPECT_TRUE(guitest::GUIState().draws.empty()) << page;
    }
}
}  // namespace
