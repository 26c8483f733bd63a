// Racing through the client and the local server over loopback: the data
// check and the online entry of two players on two devices, who get the
// same race, seed and card and compute the same race; the result upload;
// and the knockout road from registration to the final.
#include <memory>
#include <string>
#include <vector>

#include "Game/MainF.h"
#include "Tests/Game/ServerClient/LoopbackTestSupport.h"
#include "Tools/GameServer/ServerRaces.h"
#include "Tools/Race/RaceDriver.h"

namespace
{
using D = DataProcF;
using H = HorseInfoF;
using R = RaceListF;
using W = WinHorseF;

// A race of class 8 of the programme, its number.
int32_t OnlineRaceNumber()
{
    for (int32_t race = 1; race <= 60; ++race)
        if (PubF::Val(ComHorseF::getRaceListValue(race, 6)) == 8)
            return race;
    return 0;
}

// What a device learnt from its entry reply.
struct Entry
{
    int32_t stand = 0;
    vx::String raceNo;
    vx::String seed;
};

// A run race's outcome as both sides can compare it.
struct Outcome
{
    uint64_t digest = 0;
    std::vector<std::string> results;
    std::vector<int64_t> gateUsers;
};

class RaceRoundTripTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        StartServer(5);
        first.id = "device-0001";
        second.id = "device-0002";
        // The devices' clocks move on with the server's: the server takes
        // requests timed near its own clock only.
        GetGameEngine().localNowTicks = [base = GetGameEngine().localNowTicks, offset = m_Offset] {
            return base() + *offset * DateTime::kTicksPerSecond;
        };
    }
    void AdvanceClock(int64_t seconds)
    {
        *m_Offset += seconds;
        server.AdvanceClock(seconds);
    }
    std::shared_ptr<int64_t> m_Offset = std::make_shared<int64_t>(0);

    // A new account on the current device, with credits for entry fees.
    int64_t NewAccount()
    {
        EXPECT_TRUE(Exchange("U01"));
        return H::gUserID;
    }

    // The data check and the online entry of the current horse in race.
    Entry Enter(int32_t race)
    {
        H::gCurHORNo = 1;
        R::gRaceNoListValue = race;
        ChooseRace(race);
        RunV::gRaceListSelectJockeyAI = 1;
        EXPECT_TRUE(Exchange("D01"));
        EXPECT_TRUE(R::gSelectChooseJockey);
        EXPECT_EQ(RunV::gRacNo, race);
        EXPECT_TRUE(Exchange("R11"));
        return {R::gServerStandNo, R::gServerRaceNo, PubF::gRndSeed};
    }

    // The race list's choice: the race's class and international mark.
    static void ChooseRace(int32_t race)
    {
        RunV::gRacClass = int32_t(PubF::Val(ComHorseF::getRaceListValue(race, 6)));
        RunV::gRacINT = int32_t(PubF::Val(ComHorseF::getRaceListValue(race, 7)));
    }

    // The card of the entered race and the race run on this device.
    Outcome RunOnline(const Entry& entry)
    {
        R::gServerStandNo = entry.stand;
        R::gServerRaceNo = entry.raceNo;
        PubF::gRndSeed = entry.seed;
        EXPECT_TRUE(Exchange("R12"));
        EXPECT_TRUE(RunV::gOnlineRun);
        return RunRace();
    }

    static Outcome RunRace()
    {
        Outcome outcome;
        for (int32_t g = 1; g <= 8; ++g)
            outcome.gateUsers.push_back((*RunV::gRacUserID)[g]);
        MainF main;
        const racedriver::RaceRun run = racedriver::Run(main, 45.0f, 400000, true);
        EXPECT_TRUE(run.finished);
        outcome.digest = run.digest;
        outcome.results = racedriver::ResultLines();
        return outcome;
    }

    Device first, second;
};

TEST_F(RaceRoundTripTest, TwoPlayersGetOneRaceWithOneSeedAndCardAndComputeOneResult)
{
    const int32_t race = OnlineRaceNumber();
    ASSERT_GT(race, 0);
    const int64_t userA = NewAccount();
    const int64_t credits = H::gCredits;
    const Entry a = Enter(race);
    EXPECT_LT(H::gCredits, credits);  // the entry fee is paid
    EXPECT_EQ(a.stand, 1);
    EXPECT_GE(a.seed.Length(), 100);
    const PlayerSnapshot playerA;

    SwitchDevice(first, second);
    const int64_t userB = NewAccount();
    ASSERT_NE(userA, userB);
    const Entry b = Enter(race);
    EXPECT_EQ(b.stand, 2);
    EXPECT_EQ(b.raceNo.ToUTF8(), a.raceNo.ToUTF8());
    EXPECT_EQ(b.seed.ToUTF8(), a.seed.ToUTF8());

    const Outcome outcomeB = RunOnline(b);
    ResumeDevice(second, first, playerA);
    const Outcome outcomeA = RunOnline(a);

    const std::vector<int64_t> card = {userA, userB, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(outcomeA.gateUsers, card);
    EXPECT_EQ(outcomeB.gateUsers, card);
    EXPECT_EQ(outcomeA.digest, outcomeB.digest);
    EXPECT_EQ(outcomeA.results, outcomeB.results);
    EXPECT_EQ(outcomeA.results.size(), 8u);
}

TEST_F(RaceRoundTripTest, AFailedEntryRunsTheRaceAgainstComputerHorses)
{
    NewAccount();
    R::gServerRaceNo = "424242";
    H::gCurHORNo = 1;
    RunV::gRacNo = OnlineRaceNumber();
    ASSERT_TRUE(Exchange("R12"));
    EXPECT_FALSE(RunV::gOnlineRun);
    EXPECT_TRUE(R::gStartRaceCard);
    EXPECT_FALSE(R::gFindPlayer);
}

TEST_F(RaceRoundTripTest, ARaceResultIsRecordedOnceAndCanBeDoubled)
{
    const int32_t race = OnlineRaceNumber();
    const int64_t user = NewAccount();
    H::gCurHORNo = 1;
    R::gRaceNoListValue = race;
    ChooseRace(race);
    RunV::gRaceListSelectJockeyAI = 2;
    ASSERT_TRUE(Exchange("D01"));
    ASSERT_FALSE(RunV::gResultRndNo.ToUTF8().empty());
    const int64_t now = server.Now();
    server.Store().Run("INSERT INTO events(type, window_start, window_end, starts_at, ends_at) VALUES(2, '', '', ?, ?)",
                       now - 60, now + 3600);
    RunV::gRacUserControlHorse = 3;
    RunV::gResultRunNo = 1;
    RunV::gResultHORID = (*H::gHORID)[1];
    MainF::gWinActualCredits = 500;
    const int64_t credits = H::gCredits;
    // The result comes once its race could have been run.
    AdvanceClock(gameserver::ShortestRaceSeconds());
    ASSERT_TRUE(Exchange("D02"));
    EXPECT_EQ(MainF::gHaveCreditsX2, 1);
    EXPECT_EQ(H::gCredits, credits + 500);
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM race_results WHERE user_id = ? AND place = 1", user), 1);
    // Sent again (as after a lost reply): counted once.
    ASSERT_TRUE(Exchange("D02"));
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM race_results WHERE user_id = ?", user), 1);

    // A result number the server never issued is refused.
    RunV::gResultRndNo = "1234";
    MainF::gSendTry5Time = 1;
    ASSERT_TRUE(Exchange("D02"));
    EXPECT_EQ(Shown(), "System data error, update result again?");
    EXPECT_EQ(MsgBoxF::gMessageMode, 2);
}

// The time limit ends a race before a slow horse is home: the game gives
// it minus its place for a time. The result is the race's all the same
// and is recorded; a time below any place is not a race's.
TEST_F(RaceRoundTripTest, AResultOfAHorseTheTimeLimitStoppedIsRecorded)
{
    const int32_t race = OnlineRaceNumber();
    const int64_t user = NewAccount();
    H::gCurHORNo = 1;
    R::gRaceNoListValue = race;
    ChooseRace(race);
    RunV::gRaceListSelectJockeyAI = 2;
    ASSERT_TRUE(Exchange("D01"));
    RunV::gRacUserControlHorse = 3;
    RunV::gResultRunNo = 8;
    RunV::gResultHORID = (*H::gHORID)[1];
    struct Case
    {
        int64_t time;
        const char* shown;
        int64_t recorded;
    };
    const Case cases[] = {{-8, "", 1}, {-9, "System data error, update result again?", 1}};
    AdvanceClock(gameserver::ShortestRaceSeconds());
    for (const Case& c : cases)
    {
        (*RunV::gRacRunTime)[3] = c.time;
        MsgBoxF::ClassInit();
        MainF::gSendTry5Time = 1;
        ASSERT_TRUE(Exchange("D02")) << c.time;
        EXPECT_EQ(MsgBoxF::gMessageMode > 0 ? Shown() : std::string(), c.shown) << c.time;
        EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM race_results WHERE user_id = ? AND place = 8 AND "
                                           "race_time = -8",
                                           user),
                  c.recorded)
            << c.time;
    }
}

TEST_F(RaceRoundTripTest, RidingPlansRoundTripAndChangeNothing)
{
    NewAccount();
    const Entry entry = Enter(OnlineRaceNumber());
    R::gServerRaceNo = entry.raceNo;
    MsgBoxF::gMessageMode = 0;
    ASSERT_TRUE(Exchange("R15"));
    ASSERT_TRUE(Exchange("R16"));
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    EXPECT_EQ(PubF::gGDArr->Length(), 2);
    EXPECT_EQ((*PubF::gGDArr)[0].ToUTF8(), "");
}

// The knockout road: the schedule, registration on two devices, the
// opening race (the same race on both), its result, the semi-final groups
// and the final; and the refusals on the way.
TEST_F(RaceRoundTripTest, TheKnockoutRoadFromRegistrationToTheFinal)
{
    const int64_t now = server.Now();
    server.Store().Run(
        "INSERT INTO tournaments(no, description, distance, land, class, int, register_at, begin_card_at, begin_at, "
        "semi1_card_at, semi1_at, semi2_card_at, semi2_at, final_card_at, final_at, pay_at, prizes) "
        "VALUES(7, 'Spring Cup', 1600, 1, 8, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '5000000000,300')",
        now + 600, now + 1200, now + 1500, now + 2400, now + 2700, now + 3600, now + 3900, now + 4800, now + 5100,
        now + 6000);
    const int64_t userA = NewAccount();
    ASSERT_TRUE(Exchange("W01"));
    ASSERT_EQ(W::gWHSNo->Length(), 2);
    EXPECT_EQ((*W::gWHSNo)[1], 7);
    EXPECT_EQ((*W::gWHSDesc)[1].ToUTF8(), "Spring Cup");
    EXPECT_EQ((*W::gWHSGiftSemi1CreditsNo1)[1], 5000000000LL);
    W::gSelectWinHorse = 1;
    W::gSelectRaceType = 1;
    W::gSelectRaceGroup = 0;
    ASSERT_TRUE(Exchange("W03"));
    EXPECT_EQ(Shown(), "You have not registered");

    H::gCurHORNo = 1;
    const int64_t credits = H::gCredits;
    ASSERT_TRUE(Exchange("W02"));
    EXPECT_EQ(H::gCredits, credits - 200);
    EXPECT_EQ((*H::gHORWHSNo)[1], 7);
    EXPECT_EQ((*W::gWHRegisterName)[1].ToUTF8(), (*H::gHORName)[1].ToUTF8());
    ASSERT_TRUE(Exchange("W02"));
    EXPECT_EQ(Shown(), "Horse have registered, Horse:" + (*H::gHORName)[1].ToUTF8().substr(1));

    SwitchDevice(first, second);
    const int64_t userB = NewAccount();
    ASSERT_TRUE(Exchange("W01"));
    W::gSelectWinHorse = 1;
    H::gCurHORNo = 1;
    ASSERT_TRUE(Exchange("W02"));
    EXPECT_EQ((*H::gHORWHSNo)[1], 7);
    W::gSelectRaceType = 1;
    W::gSelectRaceGroup = 0;
    ASSERT_TRUE(Exchange("W03"));
    EXPECT_EQ(Shown(), "Race does not start");

    AdvanceClock(1300);
    ASSERT_TRUE(Exchange("W03"));
    EXPECT_TRUE(W::gWinHorseRaceCard);
    EXPECT_EQ(W::gSelectRaceGroup, 1);
    const Outcome raceB = RunRace();
    const std::vector<int64_t> runners = {userA, userB, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(raceB.gateUsers, runners);

    // The finishing lists as the race's finish writes them; the server
    // keeps the first report.
    std::string order, times;
    for (int32_t p = 1; p <= 8; ++p)
    {
        const int32_t g = (*RunV::gRacRunResult)[p];
        order += std::to_string((*RunV::gRacUserID)[g]) + "/";
        times += std::to_string((*RunV::gRacRunTime)[g]) + "/";
    }
    MainF::gWinHorseResultList = PubF::EncodeStr(vx::String(order));
    MainF::gWinHorseResultTime = PubF::EncodeStr(vx::String(times));
    MsgBoxF::gMessageMode = 0;
    ASSERT_TRUE(Exchange("W04"));
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    EXPECT_EQ(*server.Store().QueryText("SELECT finish_order FROM tournament_races WHERE tournament_no = 7"), order);

    SwitchDevice(second, first);
    ASSERT_TRUE(Exchange("U01"));
    ASSERT_TRUE(Exchange("W01"));
    W::gSelectWinHorse = 1;
    W::gSelectRaceType = 1;
    W::gSelectRaceGroup = 0;
    ASSERT_TRUE(Exchange("W03"));
    const Outcome raceA = RunRace();
    EXPECT_EQ(raceA.digest, raceB.digest);
    EXPECT_EQ(raceA.results, raceB.results);

    ASSERT_TRUE(Exchange("W05"));
    EXPECT_EQ(Shown(), "Race does not start");
    AdvanceClock(1200);
    ASSERT_TRUE(Exchange("W05"));
    EXPECT_EQ(W::gWinHorseScreen, 3);
    EXPECT_EQ(W::gSemi1Group, 1);
    AdvanceClock(1200);
    ASSERT_TRUE(Exchange("W06"));
    EXPECT_EQ(W::gWinHorseScreen, 4);
    EXPECT_EQ(W::gSemi2Group, 1);

    // Only the winner of the semi-final 2 group runs the final.
    AdvanceClock(1200);
    W::gSelectRaceType = 4;
    W::gSelectRaceGroup = 1;
    ASSERT_TRUE(Exchange("W03"));
    EXPECT_TRUE(W::gWinHorseRaceCard);
    int32_t runnersInFinal = 0;
    for (int32_t g = 1; g <= 8; ++g)
        runnersInFinal += (*RunV::gRacUserID)[g] != 0 ? 1 : 0;
    EXPECT_EQ(runnersInFinal, 1);
}
}
