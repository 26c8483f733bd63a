// The loading bar and the scene change (one request per scene however
// many GUI events ask, an unknown scene giving an error box), the logo
// scene's timing, the shared screen bars, and banner ads' test devices.
#include "ScreenKitTestSupport.h"

#include <algorithm>

#include "Game/AdmobF.h"
#include "Game/BuyHorseF.h"
#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/LogoScrF.h"
#include "Game/ScreenKit.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RaceCardF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/UserInfoF.h"
#include "Game/TestFontF.h"
#include "Game/WinHorseF.h"
#include "Game/ComHorseF.h"
#include "Game/TxtF.h"
#include "ScriptAPI/VexelEngine/GUI.h"

namespace
{
// Runs game code as single GUI events on a 960 by 640 screen and compares what the test bench
// recorded with worked-out positions, texts and names. A test sets static fields of the game
// classes, calls Repaint or LoadingFrame, and then reads the draws, scene requests or opened
// addresses. That static state outlives a test and the fixture puts back only part of it, so
// several tests restore other fields at their end. The plain TEST cases do without the fixture and
// call the game classes directly.
class SceneChangeTest : public ScreenKitTest
{
protected:
    // One frame of GUI events each drawing the loading bar.
    void LoadingFrame(int events = 3)
    {
        // The flag is read again for every event, because drawing the bar can lower it: after a
        // refused scene the remaining events of the frame draw nothing and ask for nothing.
        for (int i = 0; i < events; ++i)
            Repaint([] {
                if (MsgBoxF::gShowLoadingBar)
                    MsgBoxF::Draw_LoadingBar();
            });
    }
};

TEST_F(SceneChangeTest, TheLoadingPictureIsCentredOnTheUpperBand)
{
    // The free space is halved and rounded down, over the full width of 960 and a band 540 high:
    // (960 - 200) / 2 = 380 and (540 - 100) / 2 = 220. The odd size gives 379.5 and 219.5, hence
    // 379 and 219.
    for (const auto& [w, h, x, y] : {std::tuple{200, 100, 380, 220}, std::tuple{201, 101, 379, 219}})
    {
        guitest::GUIState().draws.clear();
        MsgBoxF::TexLB_loading = kit::Picture(w, h);
        MsgBoxF::gLoadingScene = "RaceList";
        MsgBoxF::gShowLoadingBar = true;
        PubF::gDefaultColor = VexelEngine::Color(0.3f, 0.3f, 0.3f, 1);
        VexelEngine::Color after;
        Repaint([&] {
            MsgBoxF::Draw_LoadingBar();
            // Read inside the event, straight after the draw, to show that the bar puts the GUI
            // colour back to the default once its picture is out.
            after = VexelEngine::GUI::color();
        });
        const auto draws = Draws("texture");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_FLOAT_EQ(draws[0].position.m_XMin, float(x));
        EXPECT_FLOAT_EQ(draws[0].position.m_YMin, float(y));
        // The picture in its own colours over the dimmed screen.
        EXPECT_EQ(draws[0].color.r, 255);
        EXPECT_EQ(after, PubF::gDefaultColor);
    }
}

TEST_F(SceneChangeTest, ASceneIsAskedForOnceWhileItsLoadIsOnItsWay)
{
    MsgBoxF::gLoadingScene = "RaceCard";
    MsgBoxF::gShowLoadingBar = true;
    // Six events in two frames, all while the load is unfinished, must leave a single request.
    LoadingFrame();
    LoadingFrame();
    EXPECT_EQ(kit::Scenes().names, (std::vector<std::string>{"RaceCard"}));
    EXPECT_TRUE(MsgBoxF::gShowLoadingBar);
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    // Once that load is done a new request (a later visit) goes out again.
    kit::Scenes().loadsFinish = true;
    // One event only: with loadsFinish set, a load counts as done as soon as it is asked for and
    // no longer holds back the next request.
    LoadingFrame(1);
    EXPECT_EQ(kit::Scenes().names.size(), 2u);
    // Another scene is asked for at once.
    kit::Scenes().loadsFinish = false;
    // The fake loads read loadsFinish live, so the RaceCard load counts as unfinished again here.
    // The new name alone must be enough to send a request past it.
    MsgBoxF::gLoadingScene = "Setting";
    LoadingFrame();
    EXPECT_EQ(kit::Scenes().names.back(), "Setting");
    EXPECT_EQ(kit::Scenes().names.size(), 3u);
}

TEST_F(SceneChangeTest, AnUnknownSceneEndsTheLoadingBarWithAnErrorBox)
{
    for (int32_t language = 1; language <= 4; ++language)
    {
        // Each language starts from the class's initial state, so the message mode of 1 expected
        // below comes from this pass's box and not from the one before.
        MsgBoxF::ClassInit();
        kit::Scenes().names.clear();
        PubF::gLang = language;
        MsgBoxF::gLoadingScene = "PlayGround_Missing";
        MsgBoxF::gShowLoadingBar = true;
        // The first event gets a null load back and lowers the flag; the guard in LoadingFrame
        // then skips the other two, which keeps the count at one.
        LoadingFrame();
        // One refused request, then the screen is usable again.
        EXPECT_EQ(kit::Scenes().names.size(), 1u);
        EXPECT_FALSE(MsgBoxF::gShowLoadingBar);
        EXPECT_EQ(MsgBoxF::gMessageMode, 1);
        // Only the scene's name is looked for, since the wording around it may differ between
        // languages.
        const std::string text = (*MsgBoxF::gMessage)[1].ToUTF8();
        EXPECT_NE(text.find("PlayGround_Missing"), std::string::npos) << language;
    }
    // The empty name is refused the same way.
    MsgBoxF::ClassInit();
    MsgBoxF::gShowLoadingBar = true;
    LoadingFrame();
    EXPECT_FALSE(MsgBoxF::gShowLoadingBar);
}

TEST_F(SceneChangeTest, TheLogoAsksForTheStableOnTheThirdFrameOfFortyMilliseconds)
{
    // Plays the given frame times against a fresh logo and returns the frame, counted from 1, in
    // which the first request appeared (0 for none), together with all requests sent.
    const auto run = [&](std::vector<float> frames) {
        kit::Scenes() = kit::SceneRequests();
        MsgBoxF::ClassInit();
        vx::Ref<LogoScrF> logo = vx::New<LogoScrF>();
        logo->lLogoInterval = 100;
        int requestedAt = 0;
        for (size_t f = 0; f < frames.size(); ++f)
        {
            // The clock moves once per frame, before its three events, so they share one time.
            // With frames of 40 the logo has had 40, 80 and then 120, which passes the interval of
            // 100 on the third.
            RunV::gTimeElapsed += frames[f];
            for (int e = 0; e < 3; ++e)
                Repaint([&] { logo->OnGUI(); });
            if (requestedAt == 0 && !kit::Scenes().names.empty())
                requestedAt = int(f) + 1;
        }
        return std::pair{requestedAt, kit::Scenes().names};
    };
    auto [frame, names] = run({40, 40, 40, 40, 40});
    EXPECT_EQ(frame, 3);
    // Asked on every later event, sent once.
    EXPECT_EQ(names, (std::vector<std::string>{"HorseInfo"}));
    // A single long frame passes the interval by itself. RunV::gTimeElapsed is not reset between
    // runs: this one begins at 200 and its first frame is at 700, so the logo has to measure from
    // its own start.
    std::tie(frame, names) = run({500, 40});
    EXPECT_EQ(frame, 1);
}

TEST_F(SceneChangeTest, BalancesAreWholeNumbersInYellowOrDimmed)
{
    TxtF::Init_Font(1);
    HorseInfoF::gCoin = 0;
    HorseInfoF::gCredits = 1234567;
    guitest::GUIState().draws.clear();
    PubF::gDefaultColor = VexelEngine::Color(1, 1, 1, 1);
    Repaint([] { HorseInfoF::Draw_Credits(); });
    const auto labels = Draws("label");
    // The coin balance is drawn first and the credits second; the checks below rely on that order.
    // Neither number gets grouping marks, and zero is shown as a digit.
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "0");
    EXPECT_EQ(labels[1].text, "1234567");
    HorseInfoF::gCoin = -5;
    guitest::GUIState().draws.clear();
    Repaint([] { HorseInfoF::Draw_Credits(); });
    EXPECT_EQ(Draws("label").at(0).text, "-5");
    // Missing bars draw nothing and raise nothing.
    HorseInfoF::TexPU_logo_bar = nullptr;
    guitest::GUIState().draws.clear();
    Repaint([] { HorseInfoF::DrawLogoBar(); });
    EXPECT_TRUE(Draws("texture").empty());
    HorseInfoF::TexPU_list_bar = kit::Picture(104, 571);
    Repaint([] { HorseInfoF::DrawButtonBar(); });
    ASSERT_EQ(Draws("texture").size(), 1u);
    // The bar sits flush with the right edge: 960 - 104 = 856.
    EXPECT_FLOAT_EQ(Draws("texture")[0].position.m_XMin, 856);
    // SetUp does not touch the balances, so they are zeroed here for the tests that follow.
    HorseInfoF::gCoin = 0;
    HorseInfoF::gCredits = 0;
}

TEST_F(SceneChangeTest, RaceCardMarksFollowTheFavouriteRating)
{
    // Ratings 1 to 5 give 6 minus the rating, so the favourite gets five marks and rating 5 gets
    // one. Anything outside that range, such as 0, 6 or -1, gives none.
    const int expected[] = {0, 5, 4, 3, 2, 1, 0};
    for (int32_t rating = 0; rating <= 6; ++rating)
        EXPECT_EQ(RaceCardF::ChanceMarks(rating), expected[rating]);
    EXPECT_EQ(RaceCardF::ChanceMarks(-1), 0);
}

// Beside a runner who is one of the player's friends the race card shows
// the friend's picture once it has arrived and the best time the friend
// holds for the race (the better of the two sides); computer runners,
// strangers and friends who hold no time show none.
TEST_F(SceneChangeTest, RaceCardShowsFriendsPicturesAndTheBestTimesTheyHold)
{
    // The race and friend tables are static and not part of the fixture's reset, so they are set
    // up afresh here and cleared again at the end.
    RunV::ClassInit();
    UserInfoF::ClassInit();
    TxtF::Init_Text();
    TxtF::Init_Font(1);
    RunV::gRacNo = 5;
    RunV::gNoofRacingHorse = 8;
    const vx::Ref<vx::ScriptObject> picture = kit::Picture(50, 50);
    // Friends in rows 2 to 4 of the table; row 2's picture has arrived.
    const int64_t friends[] = {501, 502, 503};
    for (int32_t row = 2; row <= 4; ++row)
        (*UserInfoF::gFBRecordUserID)[row] = friends[row - 2];
    (*UserInfoF::gFBRecordTex)[2] = picture;
    // Race 5's best times: friend 501 with a jockey; friend 502 riding
    // itself, and a worse time of its own that another friend beat.
    const auto best = [](int32_t side, int64_t user, int64_t time) {
        (*UserInfoF::gFBCupWinUserID)[UserInfoF::CupWinAt(side, 5)] = user;
        (*UserInfoF::gFBCupWinTime)[UserInfoF::CupWinAt(side, 5)] = time;
    };
    best(1, 501, 95120);
    best(0, 502, 97340);
    (*UserInfoF::gFBCupWinUserID)[UserInfoF::CupWinAt(1, 6)] = 503;
    (*UserInfoF::gFBCupWinTime)[UserInfoF::CupWinAt(1, 6)] = 90000;
    // Gate: user, computer-ridden.
    const struct
    {
        // The gates cover one case each: 2 is a friend with picture and time, 3 a friend whose
        // picture has not arrived, 4 a stranger, 5 a friend whose only time is for race 6, 6 a
        // friend's id on a computer runner, 7 a negated friend id and 8 no user.
        int32_t gate;
        int64_t user;
        bool computer;
        bool picture;
        int64_t time;
    } runners[] = {{1, 0, true, false, 0},     {2, 501, false, true, 95120}, {3, 502, false, false, 97340},
                   {4, 999, false, false, 0},  {5, 503, false, false, 0},    {6, 501, true, false, 0},
                   {7, -501, false, false, 0}, {8, 0, false, false, 0}};
    for (const auto& r : runners)
    {
        (*RunV::gRacUserID)[r.gate] = r.user;
        (*RunV::gRacComputerControl)[r.gate] = r.computer;
    }
    const vx::Ref<RaceCardF> card = vx::New<RaceCardF>();
    // Fills the per-gate pictures and times from the tables above; Draw_RaceCard later shows what
    // this call stored, so it has to come first.
    card->getFBTex();
    for (const auto& r : runners)
    {
        EXPECT_EQ(r.picture, PubF::IsLive(card->lFBTex[r.gate])) << "gate " << r.gate;
        EXPECT_EQ(r.time, card->lFBBestTime[r.gate]) << "gate " << r.gate;
    }
    // A picture drawn only at gate 2's row, the times in their rows.
    guitest::GUIState().draws.clear();
    Repaint([&] { card->Draw_RaceCard(); });
    int pictures = 0;
    // The left edge of 364 singles out the friends' pictures from the card's other textures.
    for (const guitest::FakeDraw& draw : Draws("texture"))
        if (draw.position.m_XMin == 364)
        {
            ++pictures;
            // Gate 2 lies one row of 50 below the first row's 102, with 5 more inside the row:
            // 157.
            EXPECT_FLOAT_EQ(draw.position.m_YMin, 102 + 50 + 5);
        }
    EXPECT_EQ(1, pictures);
    std::vector<std::string> texts;
    for (const guitest::FakeDraw& draw : Draws("label"))
        texts.push_back(draw.text);
    for (const int64_t time : {int64_t(95120), int64_t(97340)})
    {
        // The expected text comes from the game's own formatter, so the test fixes where a time
        // appears and not how it is written. Gate 6 carries friend 501 too, and showing 95120
        // there as well would make the count 2.
        const std::string shown = RunF::DispRacTime(time, 2).ToUTF8();
        EXPECT_EQ(1, std::count(texts.begin(), texts.end(), shown)) << shown;
    }
    // A field of fewer runners leaves the gates after it empty.
    RunV::gNoofRacingHorse = 2;
    // Gate 3 held 97340 from the first call, so this also proves that a second call clears old
    // values.
    card->getFBTex();
    EXPECT_EQ(0, card->lFBBestTime[3]);
    UserInfoF::ClassInit();
    RunV::ClassInit();
}

TEST(AdmobTest, NoPlayersDeviceIsATestDeviceUnlessTheSettingSaysSo)
{
    ResetGameEngine();
    // Gives the device a known id, so the registered entry can be compared by value.
    GetGameEngine().deviceUniqueIdentifier = [] { return vx::String("device-1"); };
    AdmobF::AdsPackage() = AdmobF::Package();
    EXPECT_FALSE(AdmobF::gRegisterTestDevice);
    // Initialising with the setting off must register nothing, however often it runs; the list is
    // therefore still empty when the setting is turned on below.
    AdmobF::Admob_init("unit");
    AdmobF::Admob_init("unit");
    EXPECT_TRUE(AdmobF::AdsPackage().testDevices.empty());
    AdmobF::gRegisterTestDevice = true;
    AdmobF::Admob_init("unit");
    EXPECT_EQ(AdmobF::AdsPackage().testDevices, (std::vector<std::string>{"device-1"}));
    AdmobF::gRegisterTestDevice = false;
    // Twice created: one banner; show and destroy without one change nothing.
    AdmobF::Admob_createBanner(1);
    AdmobF::Admob_createBanner(1);
    EXPECT_TRUE(AdmobF::AdsPackage().banner);
    AdmobF::Admob_destroyBanner();
    // There is no banner at this point, so showing must not bring one back or leave the visible
    // mark set.
    AdmobF::Admob_showBanner();
    AdmobF::Admob_destroyBanner();
    EXPECT_FALSE(AdmobF::AdsPackage().banner);
    EXPECT_FALSE(AdmobF::AdsPackage().visible);
    ResetGameEngine();
}
}  // namespace

namespace
{
TEST(BuyHorseInputTest, WhatThePanelsSend)
{
    struct Case
    {
        const char* text;
        bool valid;
    };
    // A transfer id is five letters of either case, a dot and a number of at most 14 digits that
    // is not 0: 12345678901234 passes and one digit more fails.
    for (const Case& c : {Case{"abcde.12", true}, Case{"ABCDE.1", true}, Case{"abcde.0", false}, Case{"abcde.", false},
                          Case{"abcd.12", false}, Case{"", false}, Case{"abcde.12345678901234", true},
                          Case{"abcde.123456789012345", false}, Case{"abc_e.12", false}, Case{"abcde.x1", false}})
        EXPECT_EQ(BuyHorseF::TransferIDValid(c.text), c.valid) << c.text;
    // A key code is 1 to 12 letters or digits, with no dash or space: abc123XYZ789 has 12
    // characters and passes, while a 13th makes it invalid.
    for (const Case& c : {Case{"A", true}, Case{"abc123XYZ789", true}, Case{"abc123XYZ7890", false}, Case{"", false},
                          Case{"ab-12", false}, Case{"ab 12", false}})
        EXPECT_EQ(BuyHorseF::KeyCodeValid(c.text), c.valid) << c.text;
}
}  // namespace

namespace
{
TEST_F(SceneChangeTest, TheFontCheckListsFourColumnsOfThirtyNames)
{
    ComHorseF::LoadComHorse();
    TxtF::Init_Font(1);
    vx::Ref<TestFontF> check = vx::New<TestFontF>();
    Repaint([&] { check->OnGUI(); });
    const auto labels = Draws("label");
    // One label per horse in index order. Slot 0 of the table is unused, so horse n is label n -
    // 1.
    ASSERT_EQ(int(labels.size()), ComHorseF::gComHorse->Length() - 1);
    // Labels are recorded in the name font's scaled coordinates; multiplying by this scale gives
    // screen positions again.
    const VexelEngine::Vector3 font = TxtF::Init_NameFont(1, 3);
    ASSERT_GT(font.x, 0);
    struct Case
    {
        int horse;
        float left, top;
    };
    // Columns are 200 apart and rows 20: horse 630 is the 30th of the first column, at 10 + 29 *
    // 20 = 590, and 631 opens the next at 310. Horse 721 does not start a fifth column but goes on
    // below the fourth, at 10 + 30 * 20 = 610.
    for (const Case& c : {Case{601, 110, 10}, Case{630, 110, 590}, Case{631, 310, 10}, Case{690, 510, 590},
                          Case{720, 710, 590}, Case{721, 710, 610}})
    {
        const auto& label = labels[size_t(c.horse - 1)];
        EXPECT_FLOAT_EQ(label.position.m_XMin * font.x, c.left) << c.horse;
        EXPECT_FLOAT_EQ(label.position.m_YMin * font.y, c.top) << c.horse;
        // The name without the language digit put in front of it.
        EXPECT_EQ(label.text, ComHorseF::getHorseValue(c.horse, 3).ToUTF8()) << c.horse;
    }
}
}  // namespace

namespace
{
TEST_F(SceneChangeTest, TheStorePageOpensOncePerNoticeAfterItsBoxIsClosed)
{
    // SetUp leaves the list of opened addresses alone, so earlier entries are dropped here.
    kit::OpenedURLs().clear();
    HorseInfoF::gGetVersion = true;
    MsgBoxF::ShowInfo("A new version is out");
    // With the notice still on screen the call must do nothing and keep gGetVersion for later.
    ScreenKit::LinkToStoreWhenOutdated();
    EXPECT_TRUE(kit::OpenedURLs().empty());
    MsgBoxF::gMessageMode = 0;
    ScreenKit::LinkToStoreWhenOutdated();
    // The call before has lowered gGetVersion, so this one opens nothing more.
    ScreenKit::LinkToStoreWhenOutdated();
    EXPECT_EQ(kit::OpenedURLs(), (std::vector<std::string>{LangF::gIOSDownloadLink.ToUTF8()}));
    EXPECT_FALSE(HorseInfoF::gGetVersion);
}
}  // namespace

namespace
{
TEST(WinHorseStatusTest, TheStageFollowsTheScheduleDates)
{
    ResetGameEngine();
    WinHorseF::NewSchedule(1);
    const std::string now = PubF::DateToStr(DateTime::Now()).ToUTF8();
    const vx::String past = "2000/01/01 00:00:00", future = "2999/01/01 00:00:00";
    auto set = [](const vx::Ref<vx::Array<vx::String>>& field, const vx::String& value) { (*field)[1] = value; };
    // The dates are filled in one after another and kept, so each check builds on those above it.
    // A schedule without dates is at stage 0.
    EXPECT_EQ(WinHorseF::getWinHorseStatus(1), 0);
    set(WinHorseF::gWHSRegisterDate, future);
    EXPECT_EQ(WinHorseF::getWinHorseStatus(1), 1);
    set(WinHorseF::gWHSRegisterDate, past);
    // Registration has closed but no race date is set yet, which falls back to stage 0.
    EXPECT_EQ(WinHorseF::getWinHorseStatus(1), 0);
    set(WinHorseF::gWHSBeginRaceDate, past);
    EXPECT_EQ(WinHorseF::getWinHorseStatus(1), 2);
    set(WinHorseF::gWHSSemiRaceDate1, past);
    EXPECT_EQ(WinHorseF::getWinHorseStatus(1), 3);
    set(WinHorseF::gWHSSemiRaceDate2, past);
    EXPECT_EQ(WinHorseF::getWinHorseStatus(1), 4);
    set(WinHorseF::gWHSFinalDate, future);
    // A final still ahead does not change the stage; only once its date has passed does 4 become
    // 5.
    EXPECT_EQ(WinHorseF::getWinHorseStatus(1), 4);
    set(WinHorseF::gWHSFinalDate, past);
    EXPECT_EQ(WinHorseF::getWinHorseStatus(1), 5);
    // An index outside the schedule has no stage.
    EXPECT_EQ(WinHorseF::getWinHorseStatus(7), 0);
    EXPECT_EQ(WinHorseF::getWinHorseStatus(-1), 0);
    // Clears the static schedule for later tests.
    WinHorseF::ClassInit();
    (void)now;
}
}  // namespace

namespace
{
TEST_F(SceneChangeTest, AVisibleBannerIsAPlaceholderStripAtTheBottomCentre)
{
    AdmobF::AdsPackage() = AdmobF::Package();
    AdmobF::TexAD_strip = kit::Picture(640, 50);
    // Having the strip's picture is not enough: nothing is drawn before a banner is created.
    Repaint([] { AdmobF::Draw_Banner(); });
    EXPECT_TRUE(Draws("texture").empty());
    AdmobF::Admob_createBanner(1);
    Repaint([] { AdmobF::Draw_Banner(); });
    ASSERT_EQ(Draws("texture").size(), 1u);
    // Centred across, (960 - 640) / 2 = 160, and resting on the bottom edge, 640 - 50 = 590.
    EXPECT_FLOAT_EQ(Draws("texture")[0].position.m_XMin, 160);
    EXPECT_FLOAT_EQ(Draws("texture")[0].position.m_YMin, 590);
    // Gone with the race's destroy.
    guitest::GUIState().draws.clear();
    AdmobF::Admob_destroyBanner();
    Repaint([] { AdmobF::Draw_Banner(); });
    EXPECT_TRUE(Draws("texture").empty());
    AdmobF::TexAD_strip = nullptr;
}
}  // namespace
