// The knockout tournament through the tournament screen's own requests and
// the local server over loopback: a tournament added by the admin command,
// its schedule, the registration of a horse that meets the rules, the
// opening race run headless from the card the server deals, its result
// reported, and the semi-final group the tournament page then shows. And
// the faults: a stopped server and one answering nonsense both end in the
// disconnect message with the player's records as they were.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/MainF.h"
#include "Game/MsgBoxF.h"
#include "Game/RaceListF.h"
#include "Game/ScreenKit.h"
#include "Game/TxtF.h"
#include "Game/WinHorseF.h"
#include "Tests/Game/ServerClient/LoopbackTestSupport.h"
#include "Tools/GameServer/ServerAdmin.h"
#include "Tools/Race/RaceDriver.h"

namespace
{
using D = DataProcF;
using H = HorseInfoF;
using W = WinHorseF;

// A race of the race table a tournament can be held over.
struct TournamentRace
{
    int32_t distance = 0;
    int32_t land = 0;
    int32_t raceClass = 0;
    int32_t international = 0;
};

class TournamentRoundTripTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        StartServer();
        // The game's clock moves on with the server's: the server takes
        // requests timed near its own clock only.
        GetGameEngine().localNowTicks = [base = GetGameEngine().localNowTicks, offset = m_Offset] {
            return base() + *offset * DateTime::kTicksPerSecond;
        };
        screen = vx::New<W>();
    }
    void TearDown() override
    {
        screen = nullptr;
        LoopbackTest::TearDown();
    }
    void AdvanceClock(int64_t seconds)
    {
        *m_Offset += seconds;
        server.AdvanceClock(seconds);
    }

    // A race of the table over the distance of the player's first horse,
    // of a class the admin command takes: the horse fits the tournament
    // and the tournament's race can be set up.
    static bool RaceForFirstHorse(TournamentRace& race)
    {
        for (int32_t r = 1; r < ComHorseF::kRaceSlots; ++r)
        {
            const auto value = [r](int32_t column) {
                return int32_t(PubF::Val(ComHorseF::getRaceListValue(r, column)));
            };
            if (value(4) != (*H::gHORDistance)[1] || value(6) < 6 || value(6) > 8)
                continue;
            race = {value(4), value(5), value(6), value(7)};
            return true;
        }
        return false;
    }

    // Adds tournament 3, open for registration 10 minutes from now and
    // then a stage every 5 minutes, through the admin command on the
    // running server's store.
    void AddTournament(const TournamentRace& race)
    {
        std::string out, error;
        ASSERT_EQ(gameserver::RunAdmin({"--db", (folder / "server.db").string(), "add-tournament", "--no", "3",
                                        "--description", "Loopback Cup", "--distance", std::to_string(race.distance),
                                        "--land", std::to_string(race.land), "--class",
                                        std::to_string(race.raceClass), "--int", std::to_string(race.international),
                                        "--register-minutes", "10", "--stage-minutes", "5", "--prizes", "9000,4000"},
                                       server.Now(), out, error),
                  0)
            << error;
    }

    // Drives the request the screen started through the connect bar.
    bool Started(const char* code)
    {
        EXPECT_TRUE(D::gShowConnectBar) << code;
        EXPECT_EQ(D::gConnectType.ToUTF8(), code);
        return Exchange(code);
    }

    // A new account, the tournament added over its first horse's race and
    // the schedule read as the list page opens; the player's user id.
    int64_t PlayerWithSchedule(TournamentRace& race)
    {
        EXPECT_TRUE(Exchange("U01"));
        EXPECT_TRUE(RaceForFirstHorse(race)) << "no race over " << (*H::gHORDistance)[1] << " m";
        AddTournament(race);
        W::gWinHorseScreen = 1;
        W::getWinHorseSch();
        EXPECT_TRUE(Started("W01"));
        W::gSelectWinHorse = 1;
        H::gCurHORNo = 1;
        return H::gUserID;
    }

    vx::Ref<W> screen;
    std::shared_ptr<int64_t> m_Offset = std::make_shared<int64_t>(0);
};

TEST_F(TournamentRoundTripTest, ATournamentIsEnteredRunAndItsResultShownOnItsPage)
{
    TournamentRace race;
    const int64_t user = PlayerWithSchedule(race);
    ASSERT_GT(race.distance, 0);

    // The list page's schedule.
    ASSERT_EQ(W::gWHSNo->Length(), 2);
    EXPECT_EQ((*W::gWHSNo)[1], 3);
    EXPECT_EQ((*W::gWHSDesc)[1].ToUTF8(), "Loopback Cup");
    EXPECT_EQ((*W::gWHSDistance)[1], race.distance);
    EXPECT_EQ((*W::gWHSLand)[1], race.land);
    EXPECT_EQ((*W::gWHSClass)[1], race.raceClass);
    EXPECT_EQ((*W::gWHSINT)[1], race.international);
    EXPECT_EQ((*W::gWHSGiftSemi1CreditsNo1)[1], 9000);
    EXPECT_EQ((*W::gWHSGiftSemi2CreditsNo1)[1], 4000);
    EXPECT_EQ((*W::gWHSGiftFinalCreditsNo1)[1], 0);
    // Its stages in time order, registration open.
    const std::vector<vx::String> stages = {(*W::gWHSRegisterDate)[1],   (*W::gWHSBeginRaceCard)[1],
                                            (*W::gWHSBeginRaceDate)[1],  (*W::gWHSSemiRaceCard1)[1],
                                            (*W::gWHSSemiRaceDate1)[1],  (*W::gWHSSemiRaceCard2)[1],
                                            (*W::gWHSSemiRaceDate2)[1],  (*W::gWHSFinalRaceCard)[1],
                                            (*W::gWHSFinalDate)[1],      (*W::gWHSPayGiftDate)[1]};
    for (size_t k = 1; k < stages.size(); ++k)
        EXPECT_LT(stages[k - 1].ToUTF8(), stages[k].ToUTF8()) << k;
    EXPECT_EQ(W::getWinHorseStatus(1), 1);
    EXPECT_EQ((*W::gWHRegisterName)[1].ToUTF8(), "");

    // The screen's checks pass and it asks; the answer yes sends W02.
    const int64_t credits = H::gCredits;
    ASSERT_GE(credits, W::gRegisterCredits);
    ASSERT_EQ((*H::gHORWHSNo)[1], 0);
    screen->WinHorseRegister();
    ASSERT_TRUE(screen->lConfirmRegister);
    EXPECT_EQ(MsgBoxF::gMessageMode, 2);
    const std::string horseName = (*H::gHORName)[1].ToUTF8();
    EXPECT_EQ(Shown(), TxtF::MSG_RegisterWinHorse.ToUTF8() + horseName.substr(1));
    MsgBoxF::gMessageMode = 0;
    MsgBoxF::gMessageResult = 1;
    screen->lConfirmRegister = false;
    ScreenKit::StartRequest("W02");
    ASSERT_TRUE(Started("W02"));
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    EXPECT_EQ(H::gCredits, credits - W::gRegisterCredits);
    EXPECT_EQ((*H::gHORWHSNo)[1], 3);
    EXPECT_EQ((*W::gWHRegisterName)[1].ToUTF8(), horseName);
    EXPECT_EQ(*server.Store().QueryText("SELECT horse FROM tournament_entries WHERE tournament_no = 3 AND user_id = ?",
                                        user),
              H::getOnlineHorseStr().ToUTF8());
    // Asked again, the screen refuses before anything is sent or paid.
    screen->WinHorseRegister();
    EXPECT_FALSE(D::gShowConnectBar);
    EXPECT_EQ(Shown(), TxtF::MSG_Registered.ToUTF8() + horseName.substr(1));
    EXPECT_EQ(H::gCredits, credits - W::gRegisterCredits);
    MsgBoxF::gMessageMode = 0;
    W::gRegisterError = false;

    // The opening race's card once it is out: the player alone in group 1
    // and the tournament's race set up.
    // (Registration closes on a whole minute: the card is out five
    // minutes after it.)
    AdvanceClock(*server.Store().QueryInt("SELECT begin_card_at FROM tournaments WHERE no = 3") - server.Now() + 5);
    W::gSelectRaceType = 1;
    W::gSelectRaceGroup = 0;
    W::WinHorseRace();
    ASSERT_TRUE(Started("W03"));
    ASSERT_TRUE(W::gWinHorseRaceCard);
    EXPECT_EQ(W::gSelectRaceGroup, 1);
    EXPECT_TRUE(W::gWinHorseRun);
    EXPECT_TRUE(RunV::gOnlineRun);
    EXPECT_EQ(RaceListF::gServerStandNo, 1);
    EXPECT_EQ((*RunV::gRacUserID)[1], user);
    for (int32_t g = 2; g <= 8; ++g)
        EXPECT_EQ((*RunV::gRacUserID)[g], 0) << g;
    EXPECT_EQ(RunV::gRacDistance, float(race.distance));
    EXPECT_EQ(RunV::gRacClass, race.raceClass);

    // The race, headless; the result screen's start (which the race scene
    // calls at the finish) writes the lists W04 reports.
    {
        MainF main;
        const racedriver::RaceRun run = racedriver::Run(main, 45.0f, 400000, true);
        ASSERT_TRUE(run.finished);
        main.RacingResult_Start();
    }
    ASSERT_TRUE(W::gWinHorseRun);
    const std::string order = PubF::DecodeStr(MainF::gWinHorseResultList).ToUTF8();
    const std::string times = PubF::DecodeStr(MainF::gWinHorseResultTime).ToUTF8();
    EXPECT_EQ(std::count(order.begin(), order.end(), '/'), 8) << order;
    EXPECT_EQ(std::count(times.begin(), times.end(), '/'), 8) << times;
    EXPECT_NE(("/" + order).find("/" + std::to_string(user) + "/"), std::string::npos) << order;

    ASSERT_TRUE(Exchange("W04"));
    EXPECT_EQ(MsgBoxF::gMessageMode, 0) << Shown();
    EXPECT_EQ(*server.Store().QueryText("SELECT finish_order FROM tournament_races WHERE tournament_no = 3"), order);
    EXPECT_EQ(*server.Store().QueryText("SELECT finish_times FROM tournament_races WHERE tournament_no = 3"), times);
    // Sent again, as after a lost reply: taken, and kept once.
    ASSERT_TRUE(Exchange("W04"));
    EXPECT_EQ(MsgBoxF::gMessageMode, 0) << Shown();
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM tournament_reports WHERE tournament_no = 3"), 1);

    // The tournament page after the opening race: the player's horse has
    // gone on to group 1 of semi-final 1.
    AdvanceClock(10 * 60);
    EXPECT_EQ(W::getWinHorseStatus(1), 2);
    W::gSemi1Group = 0;
    W::gWinHorseScreen = 2;
    MsgBoxF::gMessageMode = 0;
    W::WinHorseSemi1Group();
    ASSERT_TRUE(Started("W05"));
    EXPECT_EQ(MsgBoxF::gMessageMode, 0) << Shown();
    EXPECT_EQ(W::gWinHorseScreen, 3);
    EXPECT_EQ(W::gSemi1Group, 1);
    EXPECT_EQ((*W::gWHRegisterName)[1].ToUTF8(), horseName);

    // The game started anew on the same store: the opening race's place
    // is still on its row, and its race is not asked for again.
    const int32_t place = W::getRunPlace(1, 1);
    EXPECT_GE(place, 1);
    EXPECT_LE(place, 8);
    W::ClassInit();
    W::gWinHorseScreen = 1;
    screen = vx::New<W>();
    screen->Start();
    ASSERT_TRUE(Started("W01"));
    W::gSelectWinHorse = 1;
    EXPECT_EQ(W::getRunPlace(1, 1), place);
    MsgBoxF::gMessageMode = 0;
    EXPECT_TRUE(W::TellRunPlace(1));
    EXPECT_EQ(Shown(), TxtF::TXT_WinHorseBegin.ToUTF8() + ": " + W::RunPlaceText(1, place).ToUTF8());
    EXPECT_FALSE(D::gShowConnectBar);
}

// A player who runs in another group watches the race of a group it is
// not in (as the group pages let it): the card the server deals has none
// of the player's horses, the race runs to its finish, and its report
// ends without a message; the race notes no place of the player's, and
// the watched group's finish is left to its runners.
TEST_F(TournamentRoundTripTest, AWatchedGroupsRaceEndsWithoutAMessageAndNotesNoPlace)
{
    TournamentRace race;
    const int64_t user = PlayerWithSchedule(race);
    ASSERT_GT(race.distance, 0);
    // Eight earlier entrants, with the player's horse, make group 1; the
    // player registers ninth and runs in group 2.
    for (int64_t k = 0; k < 8; ++k)
        server.Store().Run("INSERT INTO tournament_entries(tournament_no, user_id, horse, entered) VALUES(3, ?, ?, ?)",
                           int64_t(800000 + k), H::getOnlineHorseStr().ToUTF8(), server.Now() - 10);
    MsgBoxF::gMessageMode = 0;
    ScreenKit::StartRequest("W02");
    ASSERT_TRUE(Started("W02"));
    ASSERT_EQ((*H::gHORWHSNo)[1], 3);
    AdvanceClock(*server.Store().QueryInt("SELECT begin_card_at FROM tournaments WHERE no = 3") - server.Now() + 5);

    W::gSelectRaceType = 1;
    W::gSelectRaceGroup = 1;
    W::WinHorseRace();
    ASSERT_TRUE(Started("W03"));
    ASSERT_TRUE(W::gWinHorseRaceCard);
    EXPECT_EQ(W::gSelectRaceGroup, 1);
    for (int32_t g = 1; g <= 8; ++g)
        EXPECT_EQ((*RunV::gRacUserID)[g], 800000 + g - 1) << g;
    EXPECT_EQ(RunV::gRacUserControlHorse, 0) << "the player rides in a race it only watches";
    {
        MainF main;
        const racedriver::RaceRun run = racedriver::Run(main, 45.0f, 400000, true);
        ASSERT_TRUE(run.finished);
        main.RacingResult_Start();
    }
    EXPECT_EQ(MainF::gWinHorseResultPlace, 0);
    const std::string order = PubF::DecodeStr(MainF::gWinHorseResultList).ToUTF8();
    EXPECT_EQ(("/" + order).find("/" + std::to_string(user) + "/"), std::string::npos) << order;

    const auto stored = enginePrefs.entries;
    ASSERT_TRUE(Exchange("W04"));
    EXPECT_EQ(MsgBoxF::gMessageMode, 0) << Shown();
    EXPECT_FALSE(W::gRegisterError);
    EXPECT_EQ(W::getRunPlace(1, 1), 0);
    EXPECT_TRUE(enginePrefs.entries == stored) << "a watched race changed the player's records";
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM tournament_reports WHERE tournament_no = 3"), 0);
    EXPECT_EQ(server.Store()
                  .QueryText("SELECT finish_order FROM tournament_races WHERE tournament_no = 3 AND grp = 1")
                  .value_or("(no race)"),
              "");
    // The player's own group's race is still to be run.
    W::gSelectRaceGroup = 0;
    W::WinHorseRace();
    ASSERT_TRUE(Started("W03"));
    EXPECT_EQ(W::gSelectRaceGroup, 2);
    EXPECT_EQ((*RunV::gRacUserID)[1], user);
}

// The tournament requests a player makes, each against a fault: the
// disconnect message, and nothing of the player's changed (the stored
// records, the credits, the registration, the schedule shown, a result
// still to report).
class TournamentFaultTest : public TournamentRoundTripTest
{
protected:
    void SetUp() override
    {
        TournamentRoundTripTest::SetUp();
        TournamentRace race;
        PlayerWithSchedule(race);
        MainF::gWinHorseResultList = PubF::EncodeStr(vx::String(pending));
        W::gSelectRaceType = 1;
        W::gSelectRaceGroup = 1;
    }
    void ExpectNothingLost(const std::string& fault)
    {
        ASSERT_EQ(W::gWHSNo->Length(), 2);
        for (const char* code : {"W01", "W02", "W04"})
        {
            SCOPED_TRACE(fault + " " + code);
            const auto stored = enginePrefs.entries;
            const int64_t credits = H::gCredits;
            MsgBoxF::gMessageMode = 0;
            (*MsgBoxF::gMessage)[1] = "";
            ASSERT_TRUE(Exchange(code));
            EXPECT_EQ(MsgBoxF::gMessageMode, 1);
            EXPECT_EQ(Shown(), TxtF::MSG_Disconnect.ToUTF8());
            EXPECT_TRUE(enginePrefs.entries == stored);
            EXPECT_EQ(H::gCredits, credits);
            EXPECT_EQ((*H::gHORWHSNo)[1], 0);
            ASSERT_EQ(W::gWHSNo->Length(), 2);
            EXPECT_EQ((*W::gWHSNo)[1], 3);
            EXPECT_EQ((*W::gWHSDesc)[1].ToUTF8(), "Loopback Cup");
            EXPECT_EQ((*W::gWHRegisterName)[1].ToUTF8(), "");
            EXPECT_EQ(PubF::DecodeStr(MainF::gWinHorseResultList).ToUTF8(), pending);
        }
    }
    const std::string pending = "1/0/0/0/0/0/0/0/";
};

TEST_F(TournamentFaultTest, AStoppedServerShowsTheDisconnectMessageAndLosesNothing)
{
    server.Stop();
    ExpectNothingLost("stopped server");
}

TEST_F(TournamentFaultTest, AServerAnsweringNonsenseShowsTheDisconnectMessageAndLosesNothing)
{
    const std::string sep(1, '\x1F');
    struct Answer
    {
        const char* what;
        std::string bytes;
    };
    const Answer answers[] = {
        {"a reply closed before its end", "HTTP/1.1 400 Bad Request\r\n\r\n"},
        {"a body that decodes to nothing", "W02" + sep + "%%not a payload%%" + sep + "\x04"},
        {"another message's code", "Z99" + sep + "\x04"},
        {"the end character alone", "\x04"},
    };
    for (const Answer& answer : answers)
    {
        RawServer nonsense([&answer](int fd) {
            RawServer::ReadRequest(fd);
            RawServer::Send(fd, answer.bytes);
        });
        D::gRecordPort = nonsense.Port();
        ExpectNothingLost(answer.what);
        nonsense.Stop();
        NetF::Shutdown();
    }
}
}
