// The smaller screens: a message box in each language, the loading bar,
// the settings' graphics level and language, the settings and system
// screens opening and closing, the list bar's back button on the screens
// that draw it, the events' times, the profile and its shared record, a
// friend request typed by member id and the tournament screen's stages.
#include "Tests/Player/Screens/GameScreenFixture.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/FBF.h"
#include "Game/SysInfoF.h"
#include "Tests/Player/Screens/TourServerProcess.h"
#include "Tests/Support/HongKongClock.h"

namespace
{
TEST_F(GameScreenTest, AMessageBoxInEachLanguage)
{
    const char* const names[] = {"english", "traditional-chinese", "japanese", "simplified-chinese"};
    for (int32_t language = 1; language <= 4; ++language)
    {
        gScenario = [language](int frame) {
            if (frame == 1)
                Load("RaceList");
            if (frame == 3)
            {
                PubF::gLang = language;
                HorseInfoF::ChangeLang();
                MsgBoxF::ShowInfo(TxtF::MSG_NoCredit);
                (*MsgBoxF::gMessage)[2] = TxtF::TXT_FindPlayer;
            }
        };
        InChild([&] {
            ASSERT_NO_FATAL_FAILURE(Run(14, "", (std::string("msgbox-") + names[language - 1]).c_str()));
            EXPECT_EQ(MsgBoxF::gMessageMode, 1) << language;
            // The panel in its resting place, the secretary beside it, words on it.
            EXPECT_GT(Count(0, 400, 830, 540, Navy), 30000) << language;
            EXPECT_GT(Count(240, 410, 800, 500, Bright), 300) << language;
            EXPECT_GT(Count(0, 336, 150, 420, [](const Rgb& c) { return !Navy(c); }), 2000) << language;
        });
    }
}

TEST_F(GameScreenTest, TheLoadingBarOverTheDimmedScreen)
{
    gScenario = [](int frame) {
        if (frame == 1)
            Load("RaceList");
        if (frame == 5)
        {
            MsgBoxF::gLoadingScene = "Setting";
            MsgBoxF::gShowLoadingBar = true;
        }
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(5, "", "loading"));
        // The picture in the middle of the upper band keeps its own colours
        // (its white words); the screen around it is dimmed.
        EXPECT_GT(Count(380, 250, 580, 290, Bright), 300);
        EXPECT_EQ(Count(40, 92, 280, 240, Bright), 0);
        EXPECT_EQ(Count(40, 92, 280, 240, Gold), 0);
    });
}

// The graphics level a player picks in the settings holds on the screens
// that follow (every screen's start used to put the device's level back, so
// the other level never reached the stable or a race).
TEST_F(GameScreenTest, TheGraphicsLevelPickedInTheSettingsHoldsOnTheScreensAfterThem)
{
    InChild([&] {
        int32_t before = -1, onSettings = -1, onStable = -1, onList = -1;
        int stable = 0, list = 0;
        gScenario = [&](int frame) {
            if (frame == 1)
                Load("Setting");
            if (frame == 8)
                before = PubF::gDisplayLevel;
            if (frame == 20)
                onSettings = PubF::gDisplayLevel;
            if (frame == 22)
                Load("HorseInfo");
            if (stable == 0 && frame > 22 && FirstFrameWith("HorseInfoF") > 0)
                stable = frame;
            if (stable > 0 && frame == stable + 5)
            {
                onStable = PubF::gDisplayLevel;
                Load("RaceList");
            }
            if (list == 0 && FirstFrameWith("RaceListF") > 0)
                list = frame;
            if (list > 0 && frame == list + 5)
                onList = PubF::gDisplayLevel;
        };
        // LOW, the first of the graphics options, in the settings' frame 10.
        ASSERT_NO_FATAL_FAILURE(Run(90, Tap(10, 150, 440)));
        ASSERT_EQ(before, 1) << "the test's device has the high level";
        EXPECT_EQ(onSettings, 0) << "the tap picked LOW";
        ASSERT_GT(stable, 0);
        ASSERT_GT(list, 0);
        EXPECT_EQ(onStable, 0);
        EXPECT_EQ(onList, 0);
    });
}

// The settings' language row follows the player's region: with a region
// that shows English only, the other languages are refused with the
// region's notice and the stable stays English; with no region yet a
// language picked holds, on the settings' own words at once and on the
// stable after them.
TEST_F(GameScreenTest, TheSettingsLanguageFollowsTheRegion)
{
    for (const int32_t region : {23, 0})
    {
        const std::string log = m_Files.Path() + "/settings-language-" + std::to_string(region) + ".txt";
        InChild([&] {
            int32_t onSettings = 0, onStable = 0, stable = 0;
            std::string notice, tag;
            gScenario = [&](int frame) {
                if (frame == 1)
                {
                    HorseInfoF::gUserLOCID = region;
                    PubF::gLang = 1;
                    HorseInfoF::ChangeLang();
                    Load("Setting");
                }
                DataProcF::gShowConnectBar = false;
                if (frame == 9)
                    QueueScreenshotPath(m_Files.Path() + "/settings-before.png", 1);
                if (frame == 40)
                {
                    onSettings = PubF::gLang;
                    notice = MsgBoxF::gMessageMode == 1 ? (*MsgBoxF::gMessage)[1].ToUTF8() : "";
                    QueueScreenshotPath(m_Files.Path() + "/settings-after.png", 1);
                }
                if (frame == 45)
                {
                    MsgBoxF::ClassInit();
                    Load("HorseInfo");
                }
                if (stable == 0 && frame > 45 && FirstFrameWith("HorseInfoF") > 0)
                    stable = frame;
                if (stable > 0 && frame == stable + 5)
                {
                    onStable = PubF::gLang;
                    tag = TxtF::Tag_Race.ToUTF8();
                }
            };
            // The Japanese button, once the screen takes touches.
            ASSERT_NO_FATAL_FAILURE(Run(80, Tap(20, 530, 160)));
            // The settings' own words (the language row's caption) before and
            // after the tap.
            std::vector<uint8_t> before, after;
            int w = 0, h = 0;
            ASSERT_TRUE(ReadPNGFileAsRGBA(m_Files.Path() + "/settings-before.png", before, w, h));
            ASSERT_TRUE(ReadPNGFileAsRGBA(m_Files.Path() + "/settings-after.png", after, w, h));
            int changed = 0;
            for (int y = 86; y < 126; ++y)
                for (int x = 60; x < 300; ++x)
                {
                    const size_t at = (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4;
                    changed += std::abs(int(before[at]) - int(after[at])) > 60 ? 1 : 0;
                }
            std::ofstream(log) << onSettings << " " << onStable << " " << tag << " " << notice << " "
                               << (changed > 40) << "\n";
        });
        if (region == 23)
            EXPECT_EQ(ReadWholeFile(log), "1 1 Racing Display english language only 0\n")
                << "the region's notice; English kept on the settings and the stable";
        else
            EXPECT_EQ(ReadWholeFile(log), "3 3 レース  1\n")
                << "Japanese picked: no notice, the settings' words and the stable in Japanese";
    }
}

TEST_F(GameScreenTest, TheSmallScreensOpenAndClose)
{
    for (const char* screen : {"Setting", "SysInfo", "BuyHorse"})
    {
        gScenario = [screen](int frame) {
            if (frame == 1)
            {
                Load(screen);
                // Three events for the system screen: one running, two to come.
                const int64_t day = DateTime::kTicksPerDay, now = DateTime::Now().ticks;
                const char* const starts[] = {"", "2026/12/01 00:00:00", "2027/01/05 00:00:00", "2027/02/10 00:00:00"};
                const char* const ends[] = {"", "2027/12/31 00:00:00", "2027/01/20 00:00:00", "2027/02/28 00:00:00"};
                for (int32_t n = 1; n <= 3; ++n)
                {
                    (*HorseInfoF::gEventStartDate)[n] = starts[n];
                    (*HorseInfoF::gEventEndDate)[n] = ends[n];
                    (*HorseInfoF::gEventEvent)[n] = n;
                    (*HorseInfoF::gEventActualStartDate)[n].ticks = n == 1 ? now - day : now + n * 30 * day;
                    (*HorseInfoF::gEventActualEndDate)[n].ticks = now + (n + 1) * 40 * day;
                }
            }
            // No server here: the system screen's request for the events
            // ends as a reply would.
            if (DataProcF::gShowConnectBar)
                DataProcF::gShowConnectBar = false;
        };
        InChild([&] {
            ASSERT_NO_FATAL_FAILURE(Run(24, "", screen));
            EXPECT_GT(FirstFrameWith(std::string(screen) + "F"), 0) << screen;
            // The screen's board with its gold frame; the back button's red,
            // or on the system screen (whose back button is the bar's own top
            // slot) the teal refresh button below it.
            EXPECT_GT(Count(20, 12, 840, 560, Navy), 100000) << screen;
            if (std::string(screen) == "SysInfo")
                EXPECT_GT(Count(860, 75, 956, 135, [](const Rgb& c) { return c.g > c.r + 60 && c.b > c.r + 40; }), 1000);
            else
                EXPECT_GT(Count(860, 20, 956, 80, [](const Rgb& c) { return c.r > c.g + 60; }), 1000) << screen;
        });
        InChild([&] {
            // Back: the column's top button, once the screen takes touches
            // (half a second after it starts).
            ASSERT_NO_FATAL_FAILURE(Run(60, Tap(45, 908, 50)));
            const int opened = FirstFrameWith(std::string(screen) + "F");
            EXPECT_GT(opened, 0) << screen;
            EXPECT_GT(FirstFrameWith("StableHorseBody"), opened) << screen;
        });
    }
}

// The screens that draw the list bar down the right take its top slot's
// face as their BACK: the slot looks on each as on the system screen,
// which draws nothing there but the bar (a button of the screen's own over
// it showed two BACK buttons, one a few points off the other).
TEST_F(GameScreenTest, TheListBarsBackIsTheOnlyBackButton)
{
    constexpr int kLeft = 856, kTop = 0, kRight = 960, kBottom = 74;
    const auto slot = [&] {
        std::vector<uint8_t> pixels;
        for (int y = kTop; y < kBottom; ++y)
            for (int x = kLeft; x < kRight; ++x)
            {
                const Rgb c = At(x, y);
                pixels.insert(pixels.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
            }
        return pixels;
    };
    std::vector<uint8_t> bar;
    for (const char* screen : {"SysInfo", "Setting", "BuyHorse", "RaceList"})
    {
        gScenario = [screen](int frame) {
            if (frame != 1)
                return;
            if (std::string(screen) == "RaceList")
                SaveRacingStable();
            Load(screen);
        };
        // The child's pixels reach this process through its screenshot (one
        // an earlier test left is not taken for it).
        const std::string shot = std::string("screen-") + screen + ".png";
        std::filesystem::remove(shot);
        InChild([&] {
            ASSERT_NO_FATAL_FAILURE(Run(24, "", screen));
            EXPECT_GT(FirstFrameWith(std::string(screen) + "F"), 0) << screen;
        });
        ASSERT_TRUE(ReadPNGFileAsRGBA(shot, m_Pixels, m_Width, m_Height)) << screen;
        const std::vector<uint8_t> shown = slot();
        // The slot holds the bar's red BACK face.
        EXPECT_GT(Count(866, 13, 956, 67, [](const Rgb& c) { return c.r > c.g + 60; }), 2000) << screen;
        if (bar.empty())
        {
            bar = shown;
            continue;
        }
        ASSERT_EQ(shown.size(), bar.size());
        int differing = 0;
        for (size_t i = 0; i < shown.size(); i += 3)
            differing += std::memcmp(&shown[i], &bar[i], 3) != 0 ? 1 : 0;
        EXPECT_EQ(differing, 0) << "the top slot on the " << screen << " screen is not the bar's alone";
    }
}

// The events page, under its note "HKT=GMT+8", shows an event's start and
// end on Hong Kong's clock: as the local game server writes them, running
// in UTC as a server machine often does (here the player's machine too).
TEST_F(GameScreenTest, TheEventsPageShowsTheTimesOnTheClockItsNoteNames)
{
    const std::string log = m_Files.Path() + "/events.txt";
    auto utc = std::make_unique<ScopedEnvironment>("TZ", "UTC0");
    tzset();
    InChild([&] {
        TourServerProcess server;
        const std::string database = m_Files.Path() + "/server.db";
        ASSERT_TRUE(server.StartSomewhere(database));
        const std::string admin = std::string(VEXEL_GAMESERVER_COMMAND) + " admin --db " + database +
                                  " add-event --type 2 --starts-in -30 --lasts 120 > /dev/null";
        ASSERT_EQ(std::system(admin.c_str()), 0);
        std::string start, end;
        int listed = 0;
        gScenario = [&](int frame) {
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            // Once the stable's log-in has brought the event list (at most
            // ten seconds of frames), the events page.
            if (listed == 0 && frame > 60 && ((*HorseInfoF::gEventStartDate)[1].Length() > 0 || frame == 300))
            {
                listed = frame;
                MsgBoxF::ClassInit();
                SysInfoF::gBackScreen = "HorseInfo";
                Load("SysInfo");
            }
            if (listed > 0 && frame == listed + 25)
            {
                start = (*HorseInfoF::gEventStartDate)[1].ToUTF8();
                end = (*HorseInfoF::gEventEndDate)[1].ToUTF8();
            }
        };
        ASSERT_NO_FATAL_FAILURE(Run(330, "", "events-hkt"));
        EXPECT_GT(FirstFrameWith("SysInfoF"), 60);
        EXPECT_LT(listed, 300) << "the log-in brought no event";
        // The instants the server stored, on Hong Kong's clock.
        gameserver::Database store;
        std::string error;
        ASSERT_TRUE(store.Open(database, error)) << error;
        std::ofstream(log) << (start == HongKongClockText(*store.QueryInt("SELECT starts_at FROM events"))) << " "
                           << (end == HongKongClockText(*store.QueryInt("SELECT ends_at FROM events"))) << " " << start
                           << "\n";
    });
    utc.reset();
    tzset();
    const std::string shown = ReadWholeFile(log);
    EXPECT_EQ(shown.substr(0, 4), "1 1 ") << shown;
}

TEST_F(GameScreenTest, TheProfileScreenShowsTheOwnerAndGoesBackToTheStable)
{
    gScenario = [](int frame) {
        if (frame == 1)
        {
            HorseInfoF::gUserName = "1Sam Rider";
            HorseInfoF::gUserRegInfoCoin = 0;
            HorseInfoF::gUserRegFBCoin = 0;
            Load("UserInfo");
        }
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(24, "", "userinfo"));
        EXPECT_GT(FirstFrameWith("UserInfoF"), 0);
        EXPECT_EQ(MsgBoxF::gMessageMode, 0) << (*MsgBoxF::gMessage)[1].ToUTF8();
        // The page's background over most of the screen.
        EXPECT_GT(Count(20, 12, 840, 560, Navy), 100000);
    });
    InChild([&] {
        // Back: the column's top button, once the input hold has passed.
        ASSERT_NO_FATAL_FAILURE(Run(40, Tap(30, 908, 40)));
        const int opened = FirstFrameWith("UserInfoF");
        EXPECT_GT(opened, 0);
        EXPECT_GT(FirstFrameWith("StableHorseBody"), opened);
    });
}

// The owner's record shared from the profile's share button (its question
// answered yes): the post names the owner without the font code the
// stored name leads with.
TEST_F(GameScreenTest, ThePostOfTheOwnersRecordNamesTheOwnerWithoutTheFontCode)
{
    const std::string log = m_Files.Path() + "/post.txt";
    InChild([&] {
        gScenario = [](int frame) {
            if (frame == 1)
            {
                HorseInfoF::gUserName = "1Sam Rider";
                HorseInfoF::gUserRegInfoCoin = 0;
                HorseInfoF::gUserRegFBCoin = 0;
                PubF::gLang = 1;
                HorseInfoF::ChangeLang();
                Load("UserInfo");
            }
            DataProcF::gShowConnectBar = false;
        };
        // SHARE, then the question's YES.
        ASSERT_NO_FATAL_FAILURE(Run(110, Tap(30, 908, 106) + Tap(75, 600, 510)));
        const std::string message = FBF::gFBPostMsg.ToUTF8();
        std::ofstream(log) << message.substr(0, message.find('\n')) << "\n";
    });
    EXPECT_EQ(ReadWholeFile(log), "Owner : Sam Rider\n");
}

// The owner's new name stands in a field with a caret while it is typed,
// left of the name button; Return keeps it.
TEST_F(GameScreenTest, TheOwnersNewNameIsTypedInAField)
{
    const std::string log = m_Files.Path() + "/owner-name.txt";
    InChild([&] {
        gScenario = [&](int frame) {
            if (frame == 1)
            {
                HorseInfoF::gUserName = "1Sam";
                HorseInfoF::gUserRegInfoCoin = 0;
                HorseInfoF::gUserRegFBCoin = 0;
                Load("UserInfo");
            }
            DataProcF::gShowConnectBar = false;
            if (frame == 50)
                QueueScreenshotPath(m_Files.Path() + "/owner-typing.png", 1);
        };
        // The name button; " Rider" typed; Return.
        ASSERT_NO_FATAL_FAILURE(Run(70, Tap(30, 553, 60) + "40 text \" Rider\"\n60 key return down\n61 key return up\n"));
        ASSERT_TRUE(ReadPNGFileAsRGBA(m_Files.Path() + "/owner-typing.png", m_Pixels, m_Width, m_Height));
        const auto rim = [](const Rgb& c) { return c.r > 220 && c.g > 210 && c.b > 120 && c.b < 210; };
        std::ofstream(log) << HorseInfoF::gUserName.ToUTF8() << " " << (Count(240, 43, 500, 46, rim) > 150)
                           << (Count(240, 76, 500, 79, rim) > 150) << "\n";
    });
    EXPECT_EQ(ReadWholeFile(log), "1Sam Rider 11\n") << "the new name kept; its field drawn while typing";
}

// A member id typed for longer than the screen's input hold, finished
// with Return, and OK tapped at once: the add request goes out. (The hold
// that opening the box set runs down while the keyboard is up.)
TEST_F(GameScreenTest, OKRightAfterTypingAMemberIdSendsTheFriendRequest)
{
    const std::string log = m_Files.Path() + "/invite.txt";
    InChild([&] {
        std::string sent;
        gScenario = [&](int frame) {
            if (frame == 1)
            {
                HorseInfoF::gUserName = "1Sam Rider";
                HorseInfoF::gUserRegInfoCoin = 0;
                HorseInfoF::gUserRegFBCoin = 0;
                Load("UserInfo");
            }
            if (DataProcF::gShowConnectBar && frame > 100)
                sent += DataProcF::gConnectType.ToUTF8();
            // No server here: a request ends as a lost connection would.
            DataProcF::gShowConnectBar = false;
        };
        // The friends page, INVITE, the id typed over a second, Return and
        // OK two frames later.
        const std::string typing = Tap(30, 911, 300) + Tap(60, 911, 238) + "70 text \"ZZZZZ\"\n" +
                                   "100 text \".9\"\n" + "102 key return down\n103 key return up\n" + Tap(105, 699, 287);
        ASSERT_NO_FATAL_FAILURE(Run(120, typing));
        std::ofstream(log) << sent << " " << UserInfoF::gInputMemberID.ToUTF8() << "\n";
    });
    EXPECT_EQ(ReadWholeFile(log), "G03 ZZZZZ.9\n") << "the request of the typed member id";
}

TEST_F(GameScreenTest, TheTournamentScreenListsStagesAndGoesBack)
{
    gScenario = [](int frame) {
        if (frame == 1)
        {
            // Two tournaments: one open for registration, one at its semi-finals.
            WinHorseF::NewSchedule(2);
            const char* const names[] = {"", "Spring Knockout Cup", "Autumn Sprint Knockout"};
            for (int32_t n = 1; n <= 2; ++n)
            {
                (*WinHorseF::gWHSDesc)[n] = names[n];
                (*WinHorseF::gWHSDistance)[n] = n == 1 ? 1600 : 1200;
            }
            (*WinHorseF::gWHSRegisterDate)[1] = "2999/01/01 00:00:00";
            (*WinHorseF::gWHSBeginRaceDate)[2] = "2000/01/01 00:00:00";
            (*WinHorseF::gWHSSemiRaceDate1)[2] = "2000/01/02 00:00:00";
            WinHorseF::gWinHorseScreen = 1;
            Load("WinHorse");
        }
        // No server here: the schedule request ends as a reply would.
        if (DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String("W01"))
            DataProcF::gShowConnectBar = false;
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(14, "", "winhorse"));
        EXPECT_GT(FirstFrameWith("WinHorseF"), 0);
        EXPECT_GT(Count(40, 110, 790, 200, Navy), 20000);
        // The rows' green OPEN buttons.
        EXPECT_GT(Count(740, 100, 830, 180, [](const Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 20; }), 1000);
    });
    InChild([&] {
        // The second tournament's OPEN: its stages; then back to the
        // list, and back again to the user information scene. Each tap
        // waits out the half second in which the screen takes no touch.
        ASSERT_NO_FATAL_FAILURE(
            Run(140, Tap(40, 785, 161) + Tap(80, 908, 50) + Tap(120, 908, 50), "winhorse-back"));
        EXPECT_EQ(WinHorseF::gSelectWinHorse, 2);
        EXPECT_EQ(WinHorseF::gWinHorseScreen, 1);
        EXPECT_GT(FirstFrameWith("UserInfoF"), FirstFrameWith("WinHorseF"));
        EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    });
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(50, Tap(40, 785, 161), "winhorse-stages"));
        EXPECT_EQ(WinHorseF::gWinHorseScreen, 2);
        EXPECT_EQ(WinHorseF::getWinHorseStatus(2), 3);
    });
}
}  // namespace

// The events page's refresh waits eight seconds before it asks the server
// (a guard against a player who taps it again and again), then the connect
// bar's second, and the exchange itself takes a frame or two on loopback.
// Through the wait the bar turns over the dimmed page, and the page still
// takes its back button: the wait has sent nothing yet.
TEST_F(GameScreenTest, TheEventsRefreshShowsItsWaitAndStillTakesBack)
{
    // REFRESH, then a look at the page half a second into the wait.
    gScenario = [](int frame) {
        if (frame == 1)
        {
            SysInfoF::gBackScreen = "HorseInfo";
            Load("SysInfo");
        }
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(50, Tap(30, 908, 106), "events-refresh-wait"));
        EXPECT_FALSE(DataProcF::gShowConnectBar);
        // The bar's gold frame and its light face in the middle of the page,
        // which is dimmed around it.
        EXPECT_GT(Count(230, 290, 630, 350, Gold), 100);
        EXPECT_GT(Count(230, 290, 630, 350, Bright), 300);
        EXPECT_LT(Count(20, 140, 220, 250, Bright), 20);
    });
    // REFRESH, and BACK a second later: the stable, and no request.
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(110, Tap(30, 908, 106) + Tap(62, 908, 40)));
        const int opened = FirstFrameWith("SysInfoF");
        EXPECT_GT(opened, 0);
        EXPECT_GT(FirstFrameWith("StableHorseBody"), opened);
        EXPECT_NE(DataProcF::gConnectType.ToUTF8(), "E01");
    });
}

// Where a refresh's time goes, against the local game server: the wait,
// the bar's second, and the exchange, which ends within a frame or two of
// the request's writing.
TEST_F(GameScreenTest, TheEventsRefreshSpendsItsTimeInItsWaitsNotOnTheWire)
{
    const std::string log = m_Files.Path() + "/refresh-times.txt";
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.StartSomewhere(m_Files.Path() + "/server.db"));
        double clock = 0, tappedAt = -1, askedAt = -1, sentAt = -1, answeredAt = -1;
        gScenario = [&](int frame) {
            SteadyNetwork();
            clock += VexelEngine::Time::deltaTime() * 1000.0;
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                // The events request goes to the other service.
                DataProcF::gOtherPort = LangF::gDefaultOtherPort;
                SysInfoF::gBackScreen = "HorseInfo";
                Load("SysInfo");
            }
            if (frame == 31)
                tappedAt = clock;
            if (askedAt < 0 && DataProcF::gShowConnectBar && DataProcF::gConnectType == "E01")
                askedAt = clock;
            if (askedAt >= 0 && sentAt < 0 && DataProcF::gTCPAlreadySend)
                sentAt = clock;
            if (sentAt >= 0 && answeredAt < 0 && !DataProcF::gShowConnectBar)
                answeredAt = clock;
        };
        ASSERT_NO_FATAL_FAILURE(Run(360, Tap(30, 908, 106)));
        std::ofstream(log) << int(askedAt - tappedAt) << " " << int(sentAt - askedAt) << " " << int(answeredAt - sentAt)
                           << "\n";
    });
    int wait = -1, bar = -1, exchange = -1;
    std::istringstream(ReadWholeFile(log)) >> wait >> bar >> exchange;
    std::printf("a refresh's time (ms): wait %d, connect bar %d, exchange %d\n", wait, bar, exchange);
    // The eight seconds of the wait, the bar's one, a frame or two on the wire.
    EXPECT_NEAR(wait, 8000, 100) << ReadWholeFile(log);
    EXPECT_NEAR(bar, 1000, 100) << ReadWholeFile(log);
    EXPECT_GE(exchange, 0) << ReadWholeFile(log);
    EXPECT_LT(exchange, 150) << ReadWholeFile(log);
}
