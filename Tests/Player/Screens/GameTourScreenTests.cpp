// The game played against the local game server: the single-player,
// social and tournament roads, the server's return, the settings kept
// across a restart, and the contact sheet of every screen.
#include <chrono>
#include <thread>

#include "Tests/Player/Screens/GameScreenFixture.h"
#include "Tests/Player/Screens/TourServerProcess.h"
#include "Tools/GameServer/ServerRaces.h"

// --- The game played against the local servers ---
//
// The local game server program (with its social service) runs as a
// process of its own on a block of loopback ports; the player's child
// process points the game's default ports at that block. Its store lives
// in the test's folder, so a later start of the game (a new process, the
// same saved-games folder) finds the account the server made.
namespace
{
// The player's place in the race's finish, as the result board shows it
// and the game saves and reports it; 0 when the player's gate is not in
// it. (By the board's time the runners' distances are the replay's, so
// their order along the course may be another.)
int32_t PlayersFinishPlace()
{
    for (int32_t p = 1; p <= RunV::gNoofRacingHorse && p < RunV::gRacRunResult->Length(); ++p)
        if ((*RunV::gRacRunResult)[p] == RunV::gRacUserControlHorse)
            return p;
    return 0;
}

// The headless host rides a race faster than real time, but the server
// takes no result sooner after the race's check than the race can be run
// (its shortest race, in whole seconds of its clock). So the result waits,
// once its connect bar shows (a second of game time before it is sent),
// for the rest of that time, counted from the card, which follows the
// check; a second more covers the clock's whole seconds.
void WaitOutTheShortestRace(std::chrono::steady_clock::time_point cardShown)
{
    std::this_thread::sleep_until(cardShown + std::chrono::seconds(gameserver::ShortestRaceSeconds() + 1));
}

// The game's clock in the window run: a thirtieth of a second a frame,
// as the headless host's, so that the script's frames meet the screens'
// timers (a window's clock runs in real time).
double gTourClock = 0;
double TourClock() { return gTourClock; }

class GameTourTest : public GameScreenTest
{
protected:
    void SetUp() override
    {
        GameScreenTest::SetUp();
        m_ScreenWidth = 480;
        m_ScreenHeight = 320;
    }
    // A design point's tap on the half-size screen.
    static std::string Touch(int frame, int x, int y) { return Tap(frame, x / 2, y / 2); }
    std::string Database() const { return m_Files.Path() + "/server.db"; }
    static std::string Read(const std::string& path) { return ReadWholeFile(path); }
    static std::string Shown() { return (*MsgBoxF::gMessage)[1].ToUTF8(); }
    // A new player's first seconds: the secretary's welcome closed, a
    // region picked and confirmed; the stable is free from frame 180.
    static std::string Opening()
    {
        return Touch(60, 752, 510) + Touch(100, 425, 385) + Touch(140, 600, 510);
    }
    // On the race list, from frame from: the first race a new player's
    // horse may enter, yes, RIDE. The list opens on the band of the
    // horse's distance, where rows 5, 3 and 1 of the G III races hold a
    // race of that distance for each distance a new horse can have (1600,
    // 1200, and 1000, 1400 or 1800 m): tapped in that order, the first such
    // row asks to register and the others are empty, refused or under the
    // question's box.
    static std::string EnterTheNewHorsesRace(int from)
    {
        return Touch(from, 400, 380) + Touch(from + 6, 400, 256) + Touch(from + 12, 400, 132) +
               Touch(from + 50, 600, 510) + Touch(from + 90, 360, 326);
    }
    void RideTheSinglePlayerRoad();
    // A request of the code given as it goes out: counted in the frame its
    // connect bar shows (the reply hides the bar before the next frame).
    struct Outgoing
    {
        const char* code;
        bool shown = false;
        int count = 0;
        // True in the frame one goes out.
        bool Goes()
        {
            const bool now = DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String(code);
            const bool goes = now && !shown;
            shown = now;
            count += goes ? 1 : 0;
            return goes;
        }
    };
    // The start of each frame of a run against the server: the network
    // steady, and on the first frame the game pointed at the server and
    // started at its logo.
    static void BeginFrame(TourServerProcess& server, int frame)
    {
        SteadyNetwork();
        if (frame == 1)
        {
            server.PointTheGameAtIt();
            Load("Logo");
        }
    }
    // From the stable, from frame from: the profile (its welcome closed),
    // its tournament button, the first tournament's OPEN; the tournament's
    // page shows from about frame from + 190.
    static std::string TournamentTaps(int from)
    {
        return Touch(from, 910, 38) + Touch(from + 50, 752, 510) + Touch(from + 90, 712, 206) +
               Touch(from + 170, 785, 115);
    }
    // A new player's first start against the game server program on the
    // test's store (on a block of ports found free): the account made, the
    // welcome closed, the region picked; at its last frame noted(base)
    // keeps what the later starts need.
    void StartANewPlayer(const std::function<void(int base)>& noted)
    {
        InChild([&] {
            TourServerProcess server;
            ASSERT_TRUE(server.StartSomewhere(Database()));
            gScenario = [&](int frame) {
                SteadyNetwork();
                if (frame == 1)
                {
                    server.PointTheGameAtIt();
                    Load("Logo");
                }
                if (frame == 180)
                    noted(server.Base());
            };
            ASSERT_NO_FATAL_FAILURE(Run(180, Opening()));
        });
    }
    // The ridden race's board is closed at this frame: a new player's
    // horse brings the board between frames 2730 and 2780.
    static constexpr int kRideClose = 2860;
    // The knockout race's board is closed at this frame: its result went
    // out between frames 1525 and 1625 in trial runs (the server's seed
    // draws another race each time).
    static constexpr int kKnockoutClose = 1720;
};

// The first start of the game: the logo, the stable and its automatic
// log-in (a new account with its first horse), the secretary's welcome
// closed, the region picked and confirmed; the race button (its "not
// well-prepared" question answered yes), the first race of the
// programme, ridden by the player (the racing server checks the entry),
// the card's start into the race scene; headless, the race is ridden to
// the finish (faster, a lane in and out, the whip in the last furlong),
// its result goes to the server once and the board's close leads back to
// the stable. Then the game is quit and started again: the same account,
// horse and region, without the welcome or the picker, and the horse's
// record holds the one race at the place the board showed. (The window
// run stops in the race scene: it proves the window's host, and the
// ridden race's two thousand frames would double its cost.)
void GameTourTest::RideTheSinglePlayerRoad()
{
    const std::string first = m_Files.Path() + "/first.txt", again = m_Files.Path() + "/again.txt";
    int base = 0;
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.StartSomewhere(Database()));
        std::ofstream out(first);
        out << server.Base() << "\n";
        int cardStarted = 0, raceScene = 0, resultAt = 0, requests = 0, stableAgain = 0, place = 0;
        int mine = 0, horseDistance = 0;
        std::chrono::steady_clock::time_point cardShown;
        bool wasSending = false;
        const bool ride = m_BatchMode;
        if (!m_BatchMode)
            SetTimeSinceStartupFunction(&TourClock);
        gScenario = [&](int frame) {
            using H = HorseInfoF;
            gTourClock = frame / 30.0;
            // The result's request is counted as it goes out (the reply
            // clears the flag before the next frame).
            const bool sending = DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String("D02");
            if (sending && !wasSending)
            {
                ++requests;
                if (resultAt == 0)
                {
                    resultAt = frame;
                    WaitOutTheShortestRace(cardShown);
                }
            }
            wasSending = sending;
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 50)
                out << H::gUserID << " " << H::gUserNoofHorse << " " << H::gCredits << " "
                    << (Shown() == TxtF::MSG_NewUser1.ToUTF8()) << "\n"
                    << (*H::gHORName)[1].ToUTF8() << "\n";
            // The new horse's best distance made the first race's (the
            // server draws it anew each time): the road's frames are those
            // of a 1000 m race, ridden to its board.
            if (frame == 185)
            {
                (*H::gHORDistance)[1] = 1000;
                H::SaveHorseInfo(1);
            }
            if (frame == 490)
            {
                out << "region " << H::gUserLOCID << " box " << MsgBoxF::gMessageMode << "\n";
                for (int gate = 1; gate <= 8; ++gate)
                    mine += (*RunV::gRacHORName)[gate] == (*HorseInfoF::gHORName)[1] ? 1 : 0;
                horseDistance = (*H::gHORDistance)[1];
            }
            if (frame == 500)
                QueueScreenshotPath("screen-tour-race.png", 1);
            if (cardStarted == 0 && FirstFrameWith("RaceCardF") > 0)
            {
                cardStarted = frame;
                cardShown = std::chrono::steady_clock::now();
            }
            if (raceScene == 0 && RunV::gRacStatus == 6 && FirstFrameWith("MainF") > 0)
                raceScene = frame;
            if (resultAt > 0 && frame == resultAt + 20)
            {
                place = PlayersFinishPlace();
                QueueScreenshotPath("screen-tour-race-result.png", 1);
            }
            if (stableAgain == 0 && frame > kRideClose && VexelEngine::GameObject::Find(vx::String("HorseInfoF")))
                stableAgain = frame;
        };
        std::string touches = Opening() + Touch(190, 794, 46) + Touch(230, 600, 510) + EnterTheNewHorsesRace(285) +
                              Touch(440, 730, 538);
        if (ride)
        {
            // As the ridden race's own test rides it, from the card's start
            // on: the gate's marker stopped, faster through the race, a lane
            // in and out, the whip in the final furlong, the board closed.
            touches += Touch(590, 799, 451);
            for (int frame = 780; frame < 2060; frame += 24)
                touches += Touch(frame, 827, 450);
            touches += Touch(1161, 343, 375) + Touch(1361, 621, 375);
            for (int frame = 2060; frame < 2360; frame += 12)
                touches += Touch(frame, 827, 450);
            touches += Touch(kRideClose, 887, 51);
        }
        ASSERT_NO_FATAL_FAILURE(Run(ride ? kRideClose + 30 : 500, touches, ride ? "tour-stable-after-race" : nullptr));
        out << "ridden " << (ride ? place : -1) << "\n";
        std::printf("race scene at frame %d, result at %d, stable at %d, place %d\n", raceScene, resultAt, stableAgain,
                    place);
        if (ride)
        {
            EXPECT_GT(resultAt, raceScene) << "the race never reached its result";
            EXPECT_LT(resultAt, kRideClose) << "the result came after the board's close";
            EXPECT_EQ(requests, 1) << "the result's request";
            EXPECT_GE(place, 1);
            EXPECT_LE(place, 8);
            EXPECT_GT(stableAgain, kRideClose) << "closing the board did not lead back to the stable";
        }
        EXPECT_GT(FirstFrameWith("StableHorseBody"), FirstFrameWith("LogoScrF"));
        EXPECT_GT(FirstFrameWith("RaceListF"), 190);
        EXPECT_GT(cardStarted, 375) << "the racing server's check did not lead to the card";
        EXPECT_EQ(horseDistance, 1000);
        EXPECT_EQ(RaceListF::gRaceNoListValue, 1);
        EXPECT_EQ(mine, 1) << "the player's horse on the card";
        EXPECT_GT(FirstFrameWith("MainF"), cardStarted) << "the card's start did not load the race";
        EXPECT_EQ(MsgBoxF::gMessageMode, 0) << Shown();
        EXPECT_EQ(m_Host, m_BatchMode ? "headless" : "window");
    });
    std::istringstream firstRun(Read(first));
    int64_t user = 0;
    int horses = 0, credits = 0, welcomed = 0, region = 0, box = -1;
    std::string horse, word;
    firstRun >> base >> user >> horses >> credits >> welcomed;
    firstRun.ignore(1);
    std::getline(firstRun, horse);
    firstRun >> word >> region >> word >> box;
    int place = 0;
    firstRun >> word >> place;
    EXPECT_EQ(word, "ridden");
    EXPECT_GT(user, 0);
    EXPECT_EQ(horses, 1);
    EXPECT_EQ(credits, 3000);
    EXPECT_FALSE(horse.empty());
    EXPECT_EQ(welcomed, 1) << "the new account's welcome";
    EXPECT_GT(region, 0) << "the region picked";
    EXPECT_EQ(box, 0);

    // Started again on the same saved games, the server on the same ports.
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.Start(Database(), base));
        std::ofstream out(again);
        if (!m_BatchMode)
            SetTimeSinceStartupFunction(&TourClock);
        gScenario = [&](int frame) {
            using H = HorseInfoF;
            gTourClock = frame / 30.0;
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 150)
            {
                out << H::gUserID << " " << H::gUserNoofHorse << " " << (*H::gHORName)[1].ToUTF8() << " "
                    << H::gUserLOCID << " " << MsgBoxF::gMessageMode << "\n";
                // The horse's record as the log-in brought it back: its
                // races by place (first, second, third, the fourth's
                // count, and every place below third).
                out << (*H::gHORFirst)[1] << " " << (*H::gHORSecond)[1] << " " << (*H::gHORThird)[1] << " "
                    << (*H::gHORFourth)[1] << " " << (*H::gHORLost)[1] << "\n";
            }
        };
        ASSERT_NO_FATAL_FAILURE(Run(155, "", "tour-again"));
    });
    std::string record;
    if (place > 0)
        for (int k = 1; k <= 5; ++k)
            record += std::string(k == 1 ? "" : " ") + (k == (place <= 3 ? place : 5) ? "1" : "0");
    else
        // The race left in the middle (the game quit in the race scene): the
        // next start charges the horse a lost race, as a race run away from.
        record = "0 0 0 0 1";
    EXPECT_EQ(Read(again), std::to_string(user) + " 1 " + horse + " " + std::to_string(region) + " 0\n" + record + "\n")
        << "the ridden race's place, saved";
}

TEST_F(GameTourTest, TheSinglePlayerRoadAgainstTheLocalServer) { RideTheSinglePlayerRoad(); }

// The same road in a window (the virtual display's run of the program).
TEST_F(GameTourTest, WindowTheSinglePlayerRoadAgainstTheLocalServer)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && display[0] != '\0') << "this test needs a display server (xvfb-run)";
    m_BatchMode = false;
    RideTheSinglePlayerRoad();
}

TEST_F(GameTourTest, TheSocialRoadAgainstTheLocalServer)
{
    const std::string other = m_Files.Path() + "/other.txt";
    int base = 0;
    // Another player, on a device of its own: the member to add.
    InChild([&] {
        ScopedTempFolder device;
        setenv("VEXEL_PERSISTENT_DATA_PATH", device.Path().c_str(), 1);
        PlayerPrefs::StaticDestroy();
        TourServerProcess server;
        ASSERT_TRUE(server.StartSomewhere(Database()));
        gScenario = [&](int frame) {
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 50)
                std::ofstream(other) << server.Base() << " " << HorseInfoF::gUserLoginID.ToUTF8() << " "
                                     << HorseInfoF::gUserID << "\n";
        };
        ASSERT_NO_FATAL_FAILURE(Run(50));
    });
    std::string member;
    int64_t memberUser = 0;
    std::istringstream(Read(other)) >> base >> member >> memberUser;
    ASSERT_GT(memberUser, 0);
    // This player: the profile (its welcome box closed), the world
    // ranking the server sends, back, the friends' records, the add box
    // with the other player's member ID typed in and confirmed.
    struct Seen
    {
        int32_t jockeyRows = 0, friendsReady = 0;
        std::string profileBox, added;
        // Each frame where the screen, the message box or the request's
        // state changed: what a failure prints, to show where the road
        // left its frames.
        std::string trace;
        std::string lastState;
        std::set<int64_t> friends;
    };
    const auto friendsOf = [] {
        std::set<int64_t> ids;
        for (int32_t row = 1; row < UserInfoF::gFBRecordUserID->Length(); ++row)
            if ((*UserInfoF::gFBRecordUserID)[row] > 0)
                ids.insert((*UserInfoF::gFBRecordUserID)[row]);
        return ids;
    };
    const std::string seen = m_Files.Path() + "/seen.txt";
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.Start(Database(), base));
        Seen s;
        gScenario = [&](int frame) {
            using U = UserInfoF;
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            const std::string state = (gSeen.empty() ? "" : gSeen.back()) + " box \"" + Shown() + "\" request " +
                                      std::to_string(NetF::gNetStatus.load()) + " error " +
                                      std::to_string(NetF::gNetError.load()) + " friends " +
                                      std::to_string(int(U::gFDListReady));
            if (state != s.lastState)
                s.trace += "frame " + std::to_string(frame) + ": " + state + "\n";
            s.lastState = state;
            if (frame == 220)
                s.profileBox = Shown();
            if (frame == 320)
                s.jockeyRows = U::TableLength(U::Ranking::Jockey);
            if (frame == 425)
                s.friendsReady = U::gFDListReady ? 1 : 0;
            if (frame == 445)
                KeyboardDelegate::Instance().setText(member);
            if (frame == 450)
                KeyboardDelegate::Instance().textInputDone();
            if (frame == 540)
            {
                s.added = Shown();
                s.friends = friendsOf();
            }
            if (frame == 320 || frame == 460 || frame == 540)
                QueueScreenshotPath("screen-tour-social-" + std::to_string(frame) + ".png", 1);
        };
        ASSERT_NO_FATAL_FAILURE(Run(545, Opening() + Touch(190, 910, 38) + Touch(240, 752, 510) + Touch(280, 127, 368) +
                                             Touch(340, 911, 40) + Touch(380, 911, 304) + Touch(430, 911, 238) +
                                             Touch(470, 700, 288)));
        SCOPED_TRACE("the road's frames:\n" + s.trace + "the server said:\n" + Read(Database() + ".log"));
        EXPECT_GT(FirstFrameWith("UserInfoF"), 190);
        EXPECT_EQ(s.profileBox, TxtF::MSG_GetFreeDiamonds.ToUTF8());
        // The world ranking's page came back from the server (a table of
        // its length, the rows left empty for a field of new players).
        EXPECT_EQ(s.jockeyRows, 1001);
        EXPECT_EQ(s.friendsReady, 1);
        EXPECT_EQ(s.added, TxtF::MSG_MemberIDOK.ToUTF8());
        EXPECT_EQ(s.friends, (std::set<int64_t>{HorseInfoF::gUserID, memberUser}));
        std::ofstream(seen) << HorseInfoF::gUserID << "\n";
        // The add box as it was typed in: its OK button's green on the
        // confirm area (halved), and the column's green button beside it
        // left uncovered.
        // The world ranking of a field of new players says that nobody is
        // in it yet, in white across its middle rows.
        ASSERT_TRUE(ReadPNGFileAsRGBA("screen-tour-social-320.png", m_Pixels, m_Width, m_Height));
        const auto light = [](const Rgb& c) {
            return c.r > 150 && c.g > 150 && c.b > 150;
        };
        EXPECT_GT(Count(300 / 2, 300 / 2, 660 / 2, 344 / 2, light), 40);
        ASSERT_TRUE(ReadPNGFileAsRGBA("screen-tour-social-460.png", m_Pixels, m_Width, m_Height));
        const auto green = [](const Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 20; };
        EXPECT_GT(Count(617 / 2, 252 / 2, 782 / 2, 323 / 2, green), 600);
        EXPECT_GT(Count(866 / 2, 211 / 2, 956 / 2, 265 / 2, green), 600);
    });
    int64_t user = 0;
    std::istringstream(Read(seen)) >> user;
    ASSERT_GT(user, 0);
    // Started again: the friend is still on the list, from the server.
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.Start(Database(), base));
        std::set<int64_t> friends;
        gScenario = [&](int frame) {
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 290)
                friends = friendsOf();
        };
        ASSERT_NO_FATAL_FAILURE(Run(290, Touch(150, 910, 38) + Touch(200, 752, 510) + Touch(240, 911, 304)));
        EXPECT_EQ(friends, (std::set<int64_t>{user, memberUser}));
    });
}

// Moves the dates of the tournament of that description back, the server
// stopped, as far as the calendar would have gone by the time the stage
// that opens at the moment named is due (its opening race's begin_at by
// default): the stage began two minutes ago, the next is still to come.
void BringTheOpeningRaceDue(const std::string& database, const char* description, const char* stage = "begin_at")
{
    gameserver::Database store;
    std::string error;
    ASSERT_TRUE(store.Open(database, error)) << error;
    const std::string query = std::string("SELECT ") + stage + " FROM tournaments WHERE description = ?";
    const std::optional<int64_t> begins = store.QueryInt(query.c_str(), std::string(description));
    ASSERT_TRUE(begins.has_value());
    const int64_t back = *begins - int64_t(std::time(nullptr)) + 120;
    ASSERT_EQ(1, store.Run("UPDATE tournaments SET register_at = register_at - ?, begin_card_at = begin_card_at - ?, "
                           "begin_at = begin_at - ?, semi1_card_at = semi1_card_at - ?, semi1_at = semi1_at - ?, "
                           "semi2_card_at = semi2_card_at - ?, semi2_at = semi2_at - ?, final_card_at = final_card_at - ?, "
                           "final_at = final_at - ?, pay_at = pay_at - ? WHERE description = ?",
                           back, back, back, back, back, back, back, back, back, back, std::string(description)));
}

// A new player's first start makes the account; a tournament over the
// distance of its horse is then added to the server's store. Started
// again: the profile, the tournament list from the server, the
// tournament's stages, its registration answered yes (the server takes
// the horse and the fee). The calendar then moves on (the server's store
// dates the tournament back) until its opening race is due, and the game
// is started once more: the horse is still registered, the fee paid once;
// the tournament's page lights the opening race, whose row leads through
// the server's runners and seed to the race card; the race is watched
// (the last 400 metres button) to its result board, which names the
// tournament and shows the player's place; the result goes to the server
// once, and the board's close leads back to the tournament. The server's
// store then holds the finish the game reported as the group's result,
// the player at the place the board showed. Started once more, the game
// still knows the opening race is run: its row shows the place and tells
// it instead of running the race again.
TEST_F(GameTourTest, TheTournamentRoadAgainstTheLocalServer)
{
    const std::string first = m_Files.Path() + "/first.txt", registered = m_Files.Path() + "/registered.txt",
                      again = m_Files.Path() + "/again.txt";
    ASSERT_NO_FATAL_FAILURE(StartANewPlayer([&](int base) {
        std::ofstream(first) << base << " " << (*HorseInfoF::gHORDistance)[1] << " " << HorseInfoF::gCredits << "\n"
                             << (*HorseInfoF::gHORName)[1].ToUTF8() << "\n";
    }));
    int base = 0, distance = 0, credits = 0;
    std::string horse;
    std::istringstream firstRun(Read(first));
    firstRun >> base >> distance >> credits;
    firstRun.ignore(1);
    std::getline(firstRun, horse);
    ASSERT_GE(distance, 1000);
    ASSERT_FALSE(horse.empty());
    ASSERT_EQ(0, std::system((std::string(VEXEL_GAMESERVER_COMMAND) + " admin --db " + Database() +
                              " add-tournament --description 'Tour Cup' --register-minutes 10 --distance " +
                              std::to_string(distance) + " >/dev/null")
                                 .c_str()));

    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.Start(Database(), base));
        std::string question, list;
        gScenario = [&](int frame) {
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 315)
                list = (*WinHorseF::gWHSDesc)[1].ToUTF8() + " " + std::to_string(WinHorseF::getWinHorseStatus(1));
            if (frame == 385)
                question = Shown();
            if (frame == 385 || frame == 470)
                QueueScreenshotPath("screen-tour-tournament-" + std::to_string(frame) + ".png", 1);
            if (frame == 470)
                std::ofstream(registered) << WinHorseF::getRegisterHorseName(1).ToUTF8() << "\n"
                                          << HorseInfoF::gCredits << " " << WinHorseF::gRegisterCredits << "\n";
        };
        ASSERT_NO_FATAL_FAILURE(Run(470, TournamentTaps(150) + Touch(380, 430, 128) + Touch(420, 600, 510)));
        EXPECT_EQ(list, "Tour Cup 1") << "the tournament open for registration";
        EXPECT_EQ(WinHorseF::gWinHorseScreen, 2);
        // The name as the screen shows it, without its language digit.
        EXPECT_EQ(question, TxtF::MSG_RegisterWinHorse.ToUTF8() + horse.substr(1));
    });
    std::istringstream registeredRun(Read(registered));
    std::string name;
    int left = 0, fee = 0;
    std::getline(registeredRun, name);
    registeredRun >> left >> fee;
    EXPECT_EQ(name, horse);
    EXPECT_GT(fee, 0);
    EXPECT_EQ(left, credits - fee);

    // The calendar moves on to the opening race, the server stopped.
    ASSERT_NO_FATAL_FAILURE(BringTheOpeningRaceDue(Database(), "Tour Cup"));
    const std::string raced = m_Files.Path() + "/raced.txt";
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.Start(Database(), base));
        int cardAt = 0, raceScene = 0, resultAt = 0, back = 0, stage = 0, page = 0, mine = 0;
        int status = 0, cardDistance = 0, boardDistance = 0, place = 0, boxAfter = -1;
        int askedAgain = 0, pageAfter = 0, placeShown = 0;
        std::string told;
        bool tournamentRace = false;
        Outgoing result{"W04"}, race{"W03"};
        std::string title;
        gScenario = [&](int frame) {
            using W = WinHorseF;
            // The result's request is counted as it goes out.
            if (result.Goes() && result.count == 1)
                resultAt = frame;
            BeginFrame(server, frame);
            if (frame == 330)
                std::ofstream(again) << W::getRegisterHorseName(1).ToUTF8() << "\n" << HorseInfoF::gCredits << "\n";
            if (frame == 345)
            {
                // The tournament's page, its opening race due.
                page = W::gWinHorseScreen;
                status = W::getWinHorseStatus(W::gSelectWinHorse);
                QueueScreenshotPath("screen-tour-knockout-stages.png", 1);
            }
            if (cardAt == 0 && FirstFrameWith("RaceCardF") > 0)
            {
                cardAt = frame;
                stage = W::gSelectRaceType;
                cardDistance = int(RunV::gRacDistance);
                for (int gate = 1; gate <= 8; ++gate)
                    mine += (*RunV::gRacHORName)[gate] == (*HorseInfoF::gHORName)[1] ? 1 : 0;
            }
            if (cardAt > 0 && frame == cardAt + 30)
                QueueScreenshotPath("screen-tour-knockout-card.png", 1);
            if (raceScene == 0 && RunV::gRacStatus == 6 && FirstFrameWith("MainF") > 0)
                raceScene = frame;
            if (resultAt > 0 && frame == resultAt + 20)
            {
                // The board as it stands once the result went to the server.
                tournamentRace = W::gWinHorseRun;
                title = (*W::gWHSDesc)[W::gSelectWinHorse].ToUTF8();
                boardDistance = int(RunV::gRacDistance);
                place = PlayersFinishPlace();
                boxAfter = MsgBoxF::gMessageMode;
                std::ofstream(raced) << HorseInfoF::gUserID << " " << place << "\n"
                                     << PubF::DecodeStr(MainF::gWinHorseResultList).ToUTF8() << "\n"
                                     << PubF::DecodeStr(MainF::gWinHorseResultTime).ToUTF8() << "\n";
                QueueScreenshotPath("screen-tour-knockout-result.png", 1);
            }
            if (back == 0 && frame > kKnockoutClose && VexelEngine::GameObject::Find(vx::String("WinHorseF")))
                back = frame;
            if (race.Goes() && frame > kKnockoutClose)
                ++askedAgain;
            if (frame == kKnockoutClose + 80)
            {
                pageAfter = W::gWinHorseScreen;
                placeShown = W::getRunPlace(W::gSelectWinHorse, 1);
                QueueScreenshotPath("screen-tour-knockout-after.png", 1);
            }
            if (frame == kKnockoutClose + 130 && MsgBoxF::gMessageMode > 0)
                told = (*MsgBoxF::gMessage)[1].ToUTF8();
        };
        // The tournament's opening race (its stage row), the card's start,
        // the last 400 metres once the gates are open, the board closed;
        // back on the tournament's page, the opening race's row again.
        ASSERT_NO_FATAL_FAILURE(Run(kKnockoutClose + 140, TournamentTaps(150) + Touch(360, 430, 193) +
                                                              Touch(450, 730, 538) + Touch(600, 875, 41) +
                                                              Touch(kKnockoutClose, 887, 51) +
                                                              Touch(kKnockoutClose + 90, 430, 193)));
        std::printf("card at frame %d, race scene at %d, result at %d, back at %d, place %d\n", cardAt, raceScene,
                    resultAt, back, place);
        EXPECT_EQ(page, 2);
        EXPECT_EQ(status, 2) << "the opening race is due";
        EXPECT_GT(cardAt, 360) << "the opening race's row did not lead to its card";
        EXPECT_EQ(stage, 1);
        EXPECT_EQ(mine, 1) << "the player's horse on the card";
        EXPECT_EQ(cardDistance, distance);
        EXPECT_GT(raceScene, cardAt) << "the card's start did not load the race";
        EXPECT_GT(resultAt, raceScene) << "the race never reached its result";
        EXPECT_LT(resultAt, kKnockoutClose - 20) << "the result came after the board's close";
        EXPECT_EQ(result.count, 1) << "the result's request";
        EXPECT_TRUE(tournamentRace);
        EXPECT_EQ(title, "Tour Cup");
        EXPECT_EQ(boardDistance, distance);
        EXPECT_GE(place, 1);
        EXPECT_LE(place, 8);
        EXPECT_EQ(boxAfter, 0) << Shown();
        EXPECT_GT(back, kKnockoutClose) << "closing the board did not lead back to the tournament";
        // Back on the tournament's page: the opening race's stage stays
        // open, its row lit with the place the board showed and whether
        // the horse went on; a press on it asks for no race again but
        // tells the place.
        EXPECT_EQ(pageAfter, 2);
        EXPECT_EQ(placeShown, place);
        EXPECT_EQ(askedAgain, 0) << "the opening race's row asked for the race again";
        EXPECT_EQ(told, "Preliminary: " + WinHorseF::RunPlaceText(1, place).ToUTF8());
        {
            ASSERT_TRUE(ReadPNGFileAsRGBA("screen-tour-knockout-after.png", m_Pixels, m_Width, m_Height));
            const auto lit = [](const Rgb& c) { return c.b > 110 && c.b > c.r + 60; };
            const auto yellow = [](const Rgb& c) { return c.r > 180 && c.g > 170 && c.b < 90; };
            const int top = (98 + 87) / 2 + 6;
            EXPECT_GT(Count(40, top, 270, top + 24, lit), 230 * 24 / 2) << "the opening race's row went dark";
            EXPECT_GT(Count(280, top - 4, 390, top + 24, yellow), 20) << "no place on the opening race's row";
        }
        // The tournament's page (halved): the opening race's row lit, the
        // registration's and the later stages' rows dark.
        ASSERT_TRUE(ReadPNGFileAsRGBA("screen-tour-knockout-stages.png", m_Pixels, m_Width, m_Height));
        const auto lit = [](const Rgb& c) { return c.b > 110 && c.b > c.r + 60; };
        for (int row = 1; row <= 5; ++row)
        {
            const int top = (98 + 87 * (row - 1)) / 2 + 6, litCount = Count(40, top, 390, top + 24, lit);
            if (row == 2)
                EXPECT_GT(litCount, 350 * 24 / 2) << "stage row " << row;
            else
                EXPECT_LT(litCount, 350 * 24 / 20) << "stage row " << row;
        }
        // The board (halved): the title's yellow words in its box; the
        // player's row on the gold bar (its place's row among the first
        // three, else the fourth), every other row a computer runner's red.
        ASSERT_TRUE(ReadPNGFileAsRGBA("screen-tour-knockout-result.png", m_Pixels, m_Width, m_Height));
        EXPECT_GT(Count(82, 5, 303, 25, Gold), 15) << "the tournament's title";
        const auto gold = [](const Rgb& c) { return c.r > 170 && c.g > 140 && c.b < c.g - 30 && c.r - c.g < 50; };
        const auto red = [](const Rgb& c) { return c.r > 150 && c.r - c.g > 50 && c.r - c.b > 50; };
        const int playerRow = place <= 3 ? place : 4;
        for (int row = 1; row <= 4; ++row)
        {
            const int top = (149 + 51 * (row - 1)) / 2 + 3;
            const int barGold = Count(10, top, 470, top + 16, gold), barRed = Count(10, top, 470, top + 16, red);
            EXPECT_GT(row == playerRow ? barGold : barRed, 460 * 16 / 2) << "row " << row;
            EXPECT_LT(row == playerRow ? barRed : barGold, 460 * 16 / 10) << "row " << row;
        }
    });
    EXPECT_EQ(Read(again), horse + "\n" + std::to_string(credits - fee) + "\n");

    // What the server saved for the opening race's group: the finish the
    // game reported (once), the player at the place the board showed.
    std::istringstream racedRun(Read(raced));
    int64_t user = 0;
    int place = 0;
    std::string order, times;
    racedRun >> user >> place >> order >> times;
    ASSERT_GT(user, 0);
    gameserver::Database store;
    std::string error;
    ASSERT_TRUE(store.Open(Database(), error)) << error;
    const int64_t no = store.QueryInt("SELECT no FROM tournaments WHERE description = 'Tour Cup'").value_or(0);
    gameserver::Statement saved = store.Query("SELECT finish_order, finish_times FROM tournament_races WHERE tournament_no = ? AND "
                                  "stage = 1 AND grp = 1",
                                  no);
    ASSERT_TRUE(saved.Step()) << "no opening race of the tournament was run";
    EXPECT_EQ(saved.Text(0), order);
    EXPECT_EQ(saved.Text(1), times);
    EXPECT_EQ(store.QueryInt("SELECT COUNT(*) FROM tournament_reports WHERE tournament_no = ? AND user_id = ?", no, user),
              1);
    std::vector<std::string> finish;
    std::istringstream split(order);
    for (std::string entry; std::getline(split, entry, '/');)
        finish.push_back(entry);
    ASSERT_EQ(finish.size(), 8u) << order;
    EXPECT_EQ(std::count(finish.begin(), finish.end(), std::to_string(user)), 1);
    EXPECT_EQ(std::find(finish.begin(), finish.end(), std::to_string(user)) - finish.begin() + 1, place)
        << "the place on the board is not the saved one";

    // Started once more: the tournament's page still shows the opening
    // race's place on its row, and a press on it tells the place; the race
    // is not asked for again.
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.Start(Database(), base));
        int page = 0, placeShown = 0;
        std::string told;
        Outgoing race{"W03"};
        gScenario = [&](int frame) {
            using W = WinHorseF;
            BeginFrame(server, frame);
            race.Goes();
            if (frame == 345)
            {
                page = W::gWinHorseScreen;
                placeShown = W::getRunPlace(W::gSelectWinHorse, 1);
                QueueScreenshotPath("screen-tour-knockout-restarted.png", 1);
            }
            if (frame == 420 && MsgBoxF::gMessageMode > 0)
                told = (*MsgBoxF::gMessage)[1].ToUTF8();
        };
        ASSERT_NO_FATAL_FAILURE(Run(425, TournamentTaps(150) + Touch(380, 430, 193)));
        EXPECT_EQ(page, 2);
        EXPECT_EQ(placeShown, place) << "the opening race's place was lost with the restart";
        EXPECT_EQ(race.count, 0) << "the opening race's row asked for the race again";
        EXPECT_EQ(told, "Preliminary: " + WinHorseF::RunPlaceText(1, place).ToUTF8());
        ASSERT_TRUE(ReadPNGFileAsRGBA("screen-tour-knockout-restarted.png", m_Pixels, m_Width, m_Height));
        const auto yellow = [](const Rgb& c) {
            return c.r > 180 && c.g > 170 && c.b < 90;
        };
        const int top = (98 + 87) / 2 + 6;
        EXPECT_GT(Count(280, top - 4, 390, top + 24, yellow), 20) << "no place on the opening race's row";
    });
}

// A player in semi-final 1 watches another group's race from the groups'
// page: sixteen entrants came before the player, so the first two opening
// groups send eight runners to semi-final 1's group 1 and the player, alone
// in the third, runs in group 2. Semi-final 1 is due; the tournament's
// Rematch row opens page 3 with the player's group marked, group 1's tile
// leads through the server's card (none of the player's horses on it) to
// the race, watched to its board; the board shows no row of the player's,
// its report goes to the server once and no message follows, and the
// board's close leads back to page 3 with group 1 framed.
TEST_F(GameTourTest, AnotherGroupsRaceIsWatchedFromTheGroupsPageToItsBoardAndBack)
{
    const std::string first = m_Files.Path() + "/first.txt";
    ASSERT_NO_FATAL_FAILURE(StartANewPlayer([&](int base) {
        HorseInfoF::gCurHORNo = 1;
        std::ofstream(first) << base << " " << (*HorseInfoF::gHORDistance)[1] << " " << HorseInfoF::gUserID << "\n"
                             << HorseInfoF::getOnlineHorseStr().ToUTF8() << "\n";
    }));
    int base = 0, distance = 0;
    int64_t user = 0;
    std::string horse;
    {
        std::istringstream firstRun(Read(first));
        firstRun >> base >> distance >> user;
        firstRun.ignore(1);
        std::getline(firstRun, horse);
    }
    ASSERT_GT(user, 0);
    ASSERT_EQ(std::count(horse.begin(), horse.end(), '/'), 48) << horse;
    ASSERT_EQ(0, std::system((std::string(VEXEL_GAMESERVER_COMMAND) + " admin --db " + Database() +
                              " add-tournament --description 'Watch Cup' --register-minutes 10 --distance " +
                              std::to_string(distance) + " >/dev/null")
                                 .c_str()));
    {
        gameserver::Database store;
        std::string error;
        ASSERT_TRUE(store.Open(Database(), error)) << error;
        const int64_t no = store.QueryInt("SELECT no FROM tournaments WHERE description = 'Watch Cup'").value_or(0);
        ASSERT_GT(no, 0);
        const int64_t now = int64_t(std::time(nullptr));
        for (int k = 0; k < 16; ++k)
            ASSERT_EQ(
                1,
                store.Run("INSERT INTO tournament_entries(tournament_no, user_id, horse, entered) VALUES(?, ?, ?, ?)",
                          no, int64_t(700000 + k), horse, now - 60 + k));
        ASSERT_EQ(1,
                  store.Run("INSERT INTO tournament_entries(tournament_no, user_id, horse, entered) VALUES(?, ?, ?, ?)",
                            no, user, horse, now));
    }
    ASSERT_NO_FATAL_FAILURE(BringTheOpeningRaceDue(Database(), "Watch Cup", "semi1_at"));

    // The groups' page, group 1's tile, the card's start, the last 400
    // metres, the board closed.
    constexpr int kTile = 420, kClose = kKnockoutClose + 90;
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.Start(Database(), base));
        int status = 0, groupsPage = 0, group = 0, cardAt = 0, resultAt = 0, back = 0;
        int stage = 0, raceGroup = 0, controlled = -1, players = 0, boxAfter = -1, pageAfter = 0, framed = 0;
        std::string shownAfter;
        Outgoing result{"W04"};
        gScenario = [&](int frame) {
            using W = WinHorseF;
            if (result.Goes() && result.count == 1)
                resultAt = frame;
            BeginFrame(server, frame);
            if (frame == 345)
                status = W::getWinHorseStatus(W::gSelectWinHorse);
            if (frame == kTile - 5)
            {
                groupsPage = W::gWinHorseScreen;
                group = W::gSemi1Group;
                QueueScreenshotPath("screen-tour-watch-groups.png", 1);
            }
            if (cardAt == 0 && FirstFrameWith("RaceCardF") > 0)
            {
                cardAt = frame;
                stage = W::gSelectRaceType;
                raceGroup = int(W::gSelectRaceGroup);
                controlled = RaceListF::gServerStandNo;
                for (int gate = 1; gate <= 8; ++gate)
                    players += (*RunV::gRacUserID)[gate] == HorseInfoF::gUserID ? 1 : 0;
            }
            if (resultAt > 0 && frame == resultAt + 20)
                QueueScreenshotPath("screen-tour-watch-result.png", 1);
            if (resultAt > 0 && frame == resultAt + 60)
            {
                // The report's answer is in: what the board shows over it.
                boxAfter = MsgBoxF::gMessageMode;
                shownAfter = Shown();
            }
            if (back == 0 && frame > kClose && VexelEngine::GameObject::Find(vx::String("WinHorseF")))
                back = frame;
            if (frame == kClose + 80)
            {
                pageAfter = W::gWinHorseScreen;
                framed = W::gSemi1LastSelect;
            }
        };
        ASSERT_NO_FATAL_FAILURE(Run(kClose + 85, TournamentTaps(150) + Touch(360, 430, 280) + Touch(kTile, 72, 92) +
                                                     Touch(kTile + 90, 730, 538) + Touch(kTile + 240, 875, 41) +
                                                     Touch(kClose, 887, 51)));
        std::printf("card at frame %d, result at %d, back at %d\n", cardAt, resultAt, back);
        EXPECT_EQ(status, 3) << "semi-final 1 is due";
        EXPECT_EQ(groupsPage, 3);
        EXPECT_EQ(group, 2) << "the player's group of semi-final 1";
        EXPECT_GT(cardAt, kTile) << "group 1's tile did not lead to its card";
        EXPECT_EQ(stage, 2);
        EXPECT_EQ(raceGroup, 1);
        EXPECT_EQ(players, 0) << "the player's horse on another group's card";
        EXPECT_EQ(controlled, 0) << "the player rides in a race it watches";
        EXPECT_GT(resultAt, cardAt) << "the race never reached its result";
        EXPECT_LT(resultAt + 60, kClose) << "the result came after the board's close";
        EXPECT_EQ(result.count, 1) << "the result's request";
        EXPECT_EQ(boxAfter, 0) << shownAfter;
        EXPECT_NE(shownAfter, TxtF::MSG_SystemError.ToUTF8());
        EXPECT_GT(back, kClose) << "closing the board did not lead back to the tournament";
        EXPECT_EQ(pageAfter, 3) << "the board's close did not lead back to the groups' page";
        EXPECT_EQ(framed, 1);
        // The board (halved): no row on the player's gold bar; other
        // players' runners have no bar.
        ASSERT_TRUE(ReadPNGFileAsRGBA("screen-tour-watch-result.png", m_Pixels, m_Width, m_Height));
        const auto gold = [](const Rgb& c) {
            return c.r > 170 && c.g > 140 && c.b < c.g - 30 && c.r - c.g < 50;
        };
        for (int row = 1; row <= 4; ++row)
        {
            const int top = (149 + 51 * (row - 1)) / 2 + 3;
            EXPECT_LT(Count(10, top, 470, top + 16, gold), 460 * 16 / 10) << "row " << row;
        }
    });
    // The server kept nothing of the watched race's report.
    gameserver::Database store;
    std::string error;
    ASSERT_TRUE(store.Open(Database(), error)) << error;
    EXPECT_EQ(store.QueryInt("SELECT COUNT(*) FROM tournament_reports WHERE user_id = ?", user), 0);
}

// The local server seeded as ./run seeds it (scripts/seed-local-server):
// its schedule offers, open for registration, a tournament at every
// distance a new stable's first horse can have (a table horse of grade 3
// or 4, at its shortest distance). A new player's own horse gets the
// registration question on the tournament of its distance, and the
// distance message on a tournament of another.
TEST_F(GameTourTest, ANewStableCanEnterATournamentTheLocalServerIsSeededWith)
{
    ASSERT_EQ(0, std::system((std::string(VEXEL_SEED_LOCAL_SERVER) + " " + VEXEL_GAMESERVER_COMMAND + " " + Database() +
                              " >/dev/null")
                                 .c_str()));
    const std::string first = m_Files.Path() + "/first.txt";
    ASSERT_NO_FATAL_FAILURE(
        StartANewPlayer([&](int base) { std::ofstream(first) << base << " " << (*HorseInfoF::gHORDistance)[1] << "\n"; }));
    int base = 0, distance = 0;
    std::istringstream(Read(first)) >> base >> distance;
    ASSERT_GE(distance, 1000);
    // The store's tournaments in their list order, and the row of another
    // distance than the horse's.
    std::vector<int> distances;
    {
        gameserver::Database store;
        std::string error;
        ASSERT_TRUE(store.Open(Database(), error)) << error;
        gameserver::Statement rows = store.Query("SELECT distance FROM tournaments ORDER BY no");
        while (rows.Step())
            distances.push_back(int(rows.Int(0)));
    }
    const auto mine = std::find(distances.begin(), distances.end(), distance);
    ASSERT_NE(mine, distances.end()) << "no tournament at the new horse's " << distance << " m";
    const int row = int(mine - distances.begin()) + 1, other = row == 1 ? 2 : 1;
    ASSERT_LE(int(distances.size()), 10);
    const auto enter = [](int frame, int r) { return Touch(frame, 785, 115 + 46 * (r - 1)); };
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.Start(Database(), base));
        std::set<int> offered, wanted;
        std::string question, refusal;
        gScenario = [&](int frame) {
            using W = WinHorseF;
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 315)
            {
                // Every distance a new stable's first horse can have.
                for (int32_t n = 1; n < ComHorseF::kHorseSlots; ++n)
                {
                    const double grade = ComHorseF::getHorseNumber(n, 0);
                    if (grade >= 3 && grade <= 4)
                        wanted.insert(int(ComHorseF::getHorseNumber(n, 9)));
                }
                for (int32_t k = 1; k < W::gWHSNo->Length(); ++k)
                    if (W::getWinHorseStatus(k) == 1)
                        offered.insert((*W::gWHSDistance)[k]);
            }
            if (frame == 385)
                question = Shown();
            if (frame == 630)
            {
                refusal = Shown();
                QueueScreenshotPath("screen-tour-seeded-other-distance.png", 1);
            }
        };
        // The profile's tournament button, the horse's tournament's OPEN,
        // its registration, no; back to the list, another tournament's
        // OPEN, its registration.
        ASSERT_NO_FATAL_FAILURE(Run(640, Touch(150, 910, 38) + Touch(200, 752, 510) + Touch(240, 712, 206) +
                                             enter(320, row) + Touch(380, 430, 128) + Touch(420, 743, 510) +
                                             Touch(480, 910, 40) + enter(540, other) + Touch(600, 430, 128)));
        EXPECT_FALSE(wanted.empty());
        for (const int d : wanted)
            EXPECT_EQ(offered.count(d), 1u) << "no tournament open for registration at " << d << " m";
        EXPECT_EQ(question.rfind(TxtF::MSG_RegisterWinHorse.ToUTF8(), 0), 0u) << question;
        EXPECT_EQ(refusal, TxtF::MSG_HorseDistanceError.ToUTF8());
        EXPECT_EQ(WinHorseF::gSelectWinHorse, other);
    });
}

// The server stops once the new player's account is made; what needs it
// says so in its box and the rest of the game goes on: the race list's
// entry check fails with the connection box, and once the server is back
// the same entry reaches the race card. Started again, the server stops
// on the profile: the friends' records fail with the box, and once the
// server is back the same button brings them. Nothing local is lost: the
// same account, horse and purse throughout.
TEST_F(GameTourTest, TheTourGoesOnWhenTheServerReturns)
{
    struct Seen
    {
        std::string box, afterRace, afterFriends;
        int32_t listAtBox = 0, friendsReady = -1;
    };
    const auto player = [] {
        return std::to_string(HorseInfoF::gUserID) + " " + (*HorseInfoF::gHORName)[1].ToUTF8() + " " +
               std::to_string(HorseInfoF::gCredits) + " " + std::to_string(HorseInfoF::gUserLOCID);
    };
    // The records the player keeps, the purse apart (the race entry pays
    // its fee once it goes through).
    const auto kept = [] {
        return std::to_string(HorseInfoF::gUserID) + " " + (*HorseInfoF::gHORName)[1].ToUTF8() + " " +
               std::to_string(HorseInfoF::gUserLOCID);
    };
    const std::string first = m_Files.Path() + "/first.txt", second = m_Files.Path() + "/second.txt";
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.StartSomewhere(Database()));
        const int base = server.Base();
        Seen s;
        std::string before, beforeKept;
        int cardAt = 0;
        gScenario = [&](int frame) {
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 185)
            {
                before = player();
                beforeKept = kept();
                server.Stop();
            }
            if (frame == 420)
            {
                s.box = Shown();
                s.listAtBox = FirstFrameWith("RaceListF") > 0 && VexelEngine::GameObject::Find(vx::String("RaceListF")) ? 1 : 0;
                s.afterRace = player();
                QueueScreenshotPath("screen-tour-outage-racelist.png", 1);
            }
            if (frame == 430)
            {
                ASSERT_TRUE(server.Start(Database(), base));
            }
            if (cardAt == 0 && VexelEngine::GameObject::Find(vx::String("RaceCardF")))
                cardAt = frame;
        };
        // The race button, yes, the horse's race, yes, RIDE (refused: no
        // server), the box closed; the server back, the same again.
        ASSERT_NO_FATAL_FAILURE(Run(640, Opening() + Touch(190, 794, 46) + Touch(230, 600, 510) +
                                             EnterTheNewHorsesRace(285) + Touch(440, 752, 510) +
                                             EnterTheNewHorsesRace(480)));
        EXPECT_EQ(s.box, TxtF::MSG_Disconnect.ToUTF8());
        EXPECT_EQ(s.listAtBox, 1) << "the race list stays under the box";
        EXPECT_EQ(s.afterRace, before);
        EXPECT_GT(cardAt, 570) << "the entry did not reach the card once the server was back";
        EXPECT_EQ(kept(), beforeKept);
        std::ofstream(first) << base << "\n" << kept() << "\n";
    });
    int base = 0;
    std::string before;
    {
        std::istringstream in(Read(first));
        in >> base;
        in.ignore(1);
        std::getline(in, before);
    }
    ASSERT_GT(base, 0);

    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.Start(Database(), base));
        Seen s;
        gScenario = [&](int frame) {
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 210)
                server.Stop();
            if (frame == 300)
            {
                s.box = Shown();
                s.friendsReady = UserInfoF::gFDListReady ? 1 : 0;
                s.afterFriends = kept();
                QueueScreenshotPath("screen-tour-outage-friends.png", 1);
            }
            if (frame == 320)
            {
                ASSERT_TRUE(server.Start(Database(), base));
            }
            if (frame == 460)
                std::ofstream(second) << UserInfoF::gFDListReady << " " << kept() << "\n";
        };
        // The profile, its welcome closed; the server stops; the friends'
        // records (refused), the box closed; the server back: back to the
        // main page and the friends' records again.
        ASSERT_NO_FATAL_FAILURE(Run(460, Touch(150, 910, 38) + Touch(200, 752, 510) + Touch(240, 911, 304) +
                                             Touch(310, 752, 510) + Touch(350, 911, 40) + Touch(400, 911, 304)));
        EXPECT_EQ(s.box, TxtF::MSG_Disconnect.ToUTF8());
        EXPECT_EQ(s.friendsReady, 0);
        EXPECT_EQ(s.afterFriends, before);
    });
    EXPECT_EQ(Read(second), "1 " + before + "\n");
}

// The settings walked by taps: from the stable, the settings screen;
// Japanese pressed, which the player's region (English only) refuses with
// its notice, English staying lit and the game's texts English; the box
// closed, the sound turned off, back to the stable. Started again, the game
// is in English with the sound off.
TEST_F(GameTourTest, TheSettingsWalkedByTapsAndKeptAfterARestart)
{
    const std::string first = m_Files.Path() + "/first.txt", again = m_Files.Path() + "/again.txt";
    // Pixels that differ between two pictures within a design rectangle
    // (y from the top; the pictures' rows are bottom first).
    const auto differ = [this](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int left, int top,
                               int right, int bottom) {
        int count = 0;
        for (int y = top / 2; y < bottom / 2; ++y)
            for (int x = left / 2; x < right / 2; ++x)
            {
                const size_t i = (size_t(m_ScreenHeight - 1 - y) * size_t(m_ScreenWidth) + size_t(x)) * 4;
                count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] ? 1 : 0;
            }
        return count;
    };
    const auto picture = [this](const std::string& name) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(ReadPNGFileAsRGBA(name, rgba, w, h)) << name;
        EXPECT_EQ(w, m_ScreenWidth) << name;
        EXPECT_EQ(h, m_ScreenHeight) << name;
        if (w != m_ScreenWidth || h != m_ScreenHeight)
            rgba.assign(size_t(m_ScreenWidth) * size_t(m_ScreenHeight) * 4, 0);
        return rgba;
    };
    const std::string english = "Connection failed, please check network status.";
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.StartSomewhere(Database()));
        int32_t before = 0, onSettings = 0, languageAfterPress = 0, stableAgain = 0, sound = -1;
        std::string notice, text, textAfter;
        gScenario = [&](int frame) {
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 185)
                before = PubF::gLang;
            if (frame == 215 || frame == 320)
                QueueScreenshotPath("screen-tour-settings-" + std::to_string(frame) + ".png", 1);
            if (frame == 262)
            {
                onSettings = VexelEngine::GameObject::Find(vx::String("SettingF")) ? 1 : 0;
                languageAfterPress = PubF::gLang;
                notice = MsgBoxF::gMessageMode == 1 ? Shown() : "";
                text = TxtF::MSG_Disconnect.ToUTF8();
            }
            if (frame == 320)
                sound = SoundF::gSoundOpen;
            if (frame == 380)
                stableAgain = VexelEngine::GameObject::Find(vx::String("HorseInfoF")) ? 1 : 0;
            if (frame == 420)
                textAfter = std::to_string(PubF::gLang) + " " + TxtF::MSG_Disconnect.ToUTF8();
        };
        // The stable's settings button; Japanese; the box's close; the
        // sound's OFF; the back button.
        ASSERT_NO_FATAL_FAILURE(Run(421, Opening() + Touch(190, 911, 172) + Touch(230, 530, 160) +
                                             Touch(270, 752, 510) + Touch(300, 150, 300) + Touch(330, 908, 50)));
        EXPECT_EQ(before, 1) << "a new player starts in English";
        EXPECT_EQ(onSettings, 1) << "the stable's button did not open the settings";
        EXPECT_EQ(languageAfterPress, 1) << "the region shows English only";
        EXPECT_EQ(notice, "Display english language only");
        EXPECT_EQ(text, english);
        EXPECT_EQ(sound, 0) << "the sound's OFF";
        EXPECT_EQ(stableAgain, 1) << "the back button did not reach the stable";
        EXPECT_EQ(textAfter, "1 " + english);
        // The language row as it was (English lit, Japanese not); the
        // sound's two options swapped; the graphics' left alone.
        const std::vector<uint8_t> settingsBefore = picture("screen-tour-settings-215.png"),
                                   settingsAfter = picture("screen-tour-settings-320.png");
        EXPECT_EQ(differ(settingsBefore, settingsAfter, 60, 130, 810, 190), 0);
        EXPECT_GT(differ(settingsBefore, settingsAfter, 60, 270, 430, 330), 300);
        // The graphics' options' left ends, where no word is drawn.
        EXPECT_EQ(differ(settingsBefore, settingsAfter, 64, 414, 100, 466) + differ(settingsBefore, settingsAfter, 254, 414, 290, 466), 0)
            << "the graphics' options changed";
        std::ofstream(first) << server.Base() << "\n";
    });
    int base = 0;
    std::istringstream(Read(first)) >> base;
    ASSERT_GT(base, 0);

    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.Start(Database(), base));
        gScenario = [&](int frame) {
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 140)
                std::ofstream(again) << PubF::gLang << " " << SoundF::gSoundOpen << " " << TxtF::MSG_Disconnect.ToUTF8()
                                     << "\n";
        };
        ASSERT_NO_FATAL_FAILURE(Run(141));
    });
    EXPECT_EQ(Read(again), "1 0 " + english + "\n");
}

// Every screen in English and in Japanese, each a picture of the small
// screen, laid out on one sheet (contact-sheet.png in the test's folder)
// to look over: the logo, the stable with its training and equipment
// windows, the race list, the race card, the profile, the tournament
// list, the settings, system and purchase screens and a message box. The
// data is what the replies would have left (no server here).
// The sheet of every screen in English and Japanese, at the tour's size.
TEST_F(GameTourTest, AContactSheetOfEveryScreenInEnglishAndJapanese)
{
    // The training and equipment buttons once the stable takes touches.
    MakeContactSheet("contact-sheet.png", Touch(55, 794, 234) + Touch(90, 794, 326), {1, 3});
}
}  // namespace
