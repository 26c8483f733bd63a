// Races built from damaged outside input: tournaments off the race table,
// rivals that never leave the start or run at absurd speeds, seeds that
// are not digits, a player's horse whose sums overflow, and a property run
// over many seeds, damaged race cards and damaged horse files. Every race
// ends within its time limit plus two ticks of race clock, nothing in it
// is NaN, and no runner is faster than a horse can be.
#include <climits>
#include <cmath>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Game/MainF.h"
#include "Game/RaceListF.h"
#include "Game/WinHorseF.h"
#include "Tests/Game/RaceTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/Race/RaceDriver.h"

namespace
{
// The race ends at the latest in the tick after the one whose clock passed
// the time limit: two ticks of 50 ms.
constexpr int64_t kEndMargin = 100;
// No horse, however its record is damaged, covers more than this many
// metres in a second of race clock, on average over a finish or over any
// 500 ms.
constexpr double kFastest = 30.0;

class DamagedRace : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        RaceListF::ClassInit();
        WinHorseF::ClassInit();
        racedriver::SetDefaultPlayerHorse();
    }
    void TearDown() override
    {
        HorseInfoF::ClassInit();
        RaceListF::ClassInit();
        WinHorseF::ClassInit();
        PubF::gRndSeed = "";
        RaceTest::TearDown();
    }

    // The fields of the default player's online horse string.
    static std::vector<std::string> HorseFields()
    {
        racedriver::SetDefaultPlayerHorse();
        const auto split = PubF::getData2(HorseInfoF::getOnlineHorseStr(), "/");
        std::vector<std::string> fields;
        for (int32_t k = 0; k < split->Count(); ++k)
            fields.push_back(PubF::ArrayStr(split, k, false).ToUTF8());
        return fields;
    }
    static std::string Join(const std::vector<std::string>& fields)
    {
        std::string text;
        for (const std::string& field : fields)
            text += field + "/";
        return text;
    }
    // A horse string with some fields replaced: {field, text}.
    static std::string Horse(std::initializer_list<std::pair<int, const char*>> changes)
    {
        std::vector<std::string> fields = HorseFields();
        for (const auto& [field, text] : changes)
            fields[size_t(field)] = text;
        return Join(fields);
    }

    // Runs the set-up race frame by frame to its hand-over, checking every
    // frame for NaN and every 10 ticks for speed; false when it does not
    // end within the time limit and its margin.
    bool RunChecked(const std::string& what)
    {
        MainF main;
        main.StartRace();
        for (int32_t g = 1; g <= 8; ++g)
            EXPECT_TRUE((*RunV::gRacRunGateDelate)[g] >= 0 && (*RunV::gRacRunGateDelate)[g] <= 300)
                << what << " gate " << g << " start delay " << (*RunV::gRacRunGateDelate)[g];
        // The countdown and the gate take at most 12 s; then one tick a frame.
        const int64_t maxFrames = 300 + (RunV::gRacLastTime + kEndMargin) / RunV::gRacTimeFlag;
        std::vector<float> before(9, 0.0f);
        int64_t frames = 0, checkedTicks = 0;
        while (RunV::gRacMode == 1 && frames < maxFrames)
        {
            main.Step(45);
            ++frames;
            for (int32_t g = 1; g <= 8; ++g)
                for (const auto* values : {&RunV::gRacRunHor, &RunV::gRacRunVer, &RunV::gRacRunCurSpeed,
                                           &RunV::gRacRunCurPower, &RunV::gRacRunCurTopPower})
                    if (!std::isfinite((**values)[g]))
                    {
                        ADD_FAILURE() << what << " gate " << g << " not finite after frame " << frames;
                        return false;
                    }
            const int64_t ticks = RunV::gRacTotalTime / RunV::gRacTimeFlag;
            if (RunV::gRacMode == 1 && ticks >= checkedTicks + 10)
            {
                const double seconds = double((ticks - checkedTicks) * RunV::gRacTimeFlag) / 1000.0;
                for (int32_t g = 1; g <= 8; ++g)
                {
                    const double metres = ((*RunV::gRacRunHor)[g] - before[size_t(g)]) / 100.0;
                    EXPECT_LE(metres / seconds, kFastest) << what << " gate " << g << " at tick " << ticks;
                    before[size_t(g)] = (*RunV::gRacRunHor)[g];
                }
                checkedTicks = ticks;
            }
        }
        EXPECT_EQ(RunV::gRacMode, 2) << what << " still running after " << frames << " frames";
        EXPECT_LE(RunV::gRacTotalTime, RunV::gRacLastTime + kEndMargin) << what;
        return RunV::gRacMode == 2;
    }

    // Eight distinct placed gates; every finishing time slower than the
    // fastest horse, every other runner placed behind by the time limit.
    static void CheckResult(const std::string& what)
    {
        std::set<int32_t> gates;
        for (int32_t p = 1; p <= 8; ++p)
        {
            const int32_t g = (*RunV::gRacRunResult)[p];
            gates.insert(g);
            ASSERT_TRUE(g >= 1 && g <= 8) << what << " place " << p;
            const int64_t time = (*RunV::gRacRunTime)[g];
            if (time > 0)
            {
                EXPECT_GT(double(time), RunV::gRacDistance / kFastest * 1000.0) << what << " place " << p;
                EXPECT_LE(time, RunV::gRacLastTime + kEndMargin) << what << " place " << p;
            }
            else
                EXPECT_EQ(time, -p) << what;
            EXPECT_TRUE((*RunV::gRacRunFinish)[g]) << what;
        }
        EXPECT_EQ(gates.size(), 8u) << what;
    }

    static int32_t PlacedInTime()
    {
        int32_t count = 0;
        for (int32_t p = 1; p <= 8; ++p)
            count += (*RunV::gRacRunTime)[(*RunV::gRacRunResult)[p]] > 0 ? 1 : 0;
        return count;
    }
};

TEST_F(DamagedRace, ATournamentOffTheRaceTableIsRefusedNamingTheField)
{
    WinHorseF::NewSchedule(1);
    WinHorseF::gSelectWinHorse = 1;
    struct Case
    {
        int32_t raceClass, international, distance, land;
        const char* named;  // nullptr: a race of the table
    };
    const Case cases[] = {
        {8, 0, 1600, 1, nullptr},         {6, 0, 1000, 1, nullptr},          {8, 1, 1650, 3, nullptr},
        {8, 0, 1300, 1, "distance 1300"}, {8, 0, 0, 1, "distance 0"},        {5, 0, 1600, 1, "class 5"},
        {8, 0, 1600, 2, "surface 2"},     {6, 1, 1600, 1, "international mark 1"}, {6, 0, 2400, 1, "distance 2400"},
        {8, 0, 1650, 3, "distance 1650"}, {7, 0, -1600, 1, "distance -1600"}};
    for (const Case& c : cases)
    {
        (*WinHorseF::gWHSClass)[1] = c.raceClass;
        (*WinHorseF::gWHSINT)[1] = c.international;
        (*WinHorseF::gWHSDistance)[1] = c.distance;
        (*WinHorseF::gWHSLand)[1] = c.land;
        RunV::ClassInit();
        WinHorseF::gWinHorseRun = false;
        ScopedLogCapture log;
        MainF::StartWinHorse();
        const std::string what = std::to_string(c.raceClass) + "/" + std::to_string(c.international) + "/" +
                                 std::to_string(c.distance) + "/" + std::to_string(c.land);
        if (c.named == nullptr)
        {
            EXPECT_EQ(MainF::TournamentRaceFault(), "") << what;
            EXPECT_TRUE(WinHorseF::gWinHorseRun) << what;
            // Every gate a real computer horse: speed, stamina and a time
            // limit of the distance.
            for (int32_t g = 1; g <= 8; ++g)
            {
                EXPECT_GT((*RunV::gRacHORMaxSpeed)[g], 900) << what << " gate " << g;
                EXPECT_GT((*RunV::gRacHORMaxPower)[g], 0.0f) << what << " gate " << g;
            }
        }
        else
        {
            EXPECT_NE(MainF::TournamentRaceFault().find(c.named), std::string::npos)
                << what << ": " << MainF::TournamentRaceFault();
            EXPECT_EQ(log.Count(c.named), 1) << what;
            EXPECT_FALSE(WinHorseF::gWinHorseRun) << what;
            EXPECT_EQ(RunV::gRacDistance, 0.0f) << what;
        }
    }
}

TEST_F(DamagedRace, RivalsThatNeverLeaveTheStartEndTheRaceAtItsTimeLimit)
{
    // Six rivals with a maximum speed of 300 or less and one that runs;
    // with fewer than three runners home the race used to run for ever.
    for (const char* speed : {"300", "0", "-5", "1"})
    {
        racedriver::OnlineCard card;
        card.seed = "4242";
        card.stand = 8;
        for (int gate = 1; gate <= 6; ++gate)
            card.gates[size_t(gate - 1)] = {500 + gate, Horse({{23, speed}, {24, speed}, {25, "0"}})};
        racedriver::RaceSetup setup;
        setup.race = 21;
        setup.online = &card;
        racedriver::SetUp(setup);
        ASSERT_TRUE(RunChecked(std::string("speed ") + speed));
        CheckResult(std::string("speed ") + speed);
        EXPECT_LE(PlacedInTime(), 2) << speed;
        for (int gate = 1; gate <= 6; ++gate)
            EXPECT_LT((*RunV::gRacRunTime)[gate], 0) << speed << " gate " << gate;
    }
}

TEST_F(DamagedRace, NoRunnerOfTheFieldHomeStillEndsAtTheTimeLimit)
{
    racedriver::OnlineCard card;
    card.seed = "77";
    card.stand = 3;
    for (int gate = 1; gate <= 8; ++gate)
        card.gates[size_t(gate - 1)] = {900 + gate, Horse({{23, "0"}, {24, "0"}, {25, "0"}})};
    // The player's own horse (read from the stable, not the card) too.
    const int32_t n = HorseInfoF::gCurHORNo;
    (*HorseInfoF::gHORMaxSpeed)[n] = 0;
    (*HorseInfoF::gHORBMaxSpeed)[n] = 0;
    racedriver::RaceSetup setup;
    setup.race = 1;
    setup.online = &card;
    racedriver::SetUp(setup);
    ASSERT_TRUE(RunChecked("nobody runs"));
    CheckResult("nobody runs");
    EXPECT_EQ(PlacedInTime(), 0);
    // Placed in gate order behind nobody.
    for (int32_t p = 1; p <= 8; ++p)
        EXPECT_EQ((*RunV::gRacRunResult)[p], p);
}

TEST_F(DamagedRace, AFastForwardThatTheTimeLimitEndsRunsNoFurtherTick)
{
    // Runners of a distance no stamina table has (1300 m: stamina 0) never
    // bring the leader to the last 400 m: the skip asked for at the gate
    // runs its ticks until the time limit ends the race, and no further.
    racedriver::OnlineCard card;
    card.seed = "99";
    card.stand = 1;
    for (int gate = 2; gate <= 8; ++gate)
        card.gates[size_t(gate - 1)] = {700 + gate, Horse({{38, "1300"}})};
    (*HorseInfoF::gHORDistance)[HorseInfoF::gCurHORNo] = 1300;
    racedriver::RaceSetup setup;
    setup.race = 60;
    setup.online = &card;
    racedriver::SetUp(setup);
    MainF main;
    const racedriver::RaceRun run = racedriver::Run(main, 45.0f, 10000, true);
    ASSERT_TRUE(run.finished);
    EXPECT_LE(RunV::gRacTotalTime, RunV::gRacLastTime + kEndMargin);
    EXPECT_LT(run.frames, 300);  // the skip ran inside one frame
    CheckResult("fast-forward");
    EXPECT_EQ(PlacedInTime(), 0);
}

TEST_F(DamagedRace, SeedsThatAreNotDigitsGiveARaceOfSaneDraws)
{
    // Seeds that the race card and the replies refuse, handed to the race
    // directly: every draw stays within range, so do the start delays.
    for (const std::string head : {"-99", "1e9", "NaN", "-1e", "   "})
    {
        std::string seed = head;
        while (seed.size() < 150)
            seed += "-99-1e9NaN12";
        racedriver::OnlineCard card;
        card.seed = seed;
        card.stand = 2;
        racedriver::RaceSetup setup;
        setup.race = 33;
        setup.online = &card;
        racedriver::SetUp(setup);
        ASSERT_TRUE(RunChecked("seed " + head));
        CheckResult("seed " + head);

        racedriver::RaceSetup single;
        single.race = 8;
        single.seed = seed;
        racedriver::SetUp(single);
        ASSERT_TRUE(RunChecked("single seed " + head));
        CheckResult("single seed " + head);
    }
    // The tool's own check refuses them before they get there.
    std::string error;
    EXPECT_FALSE(racedriver::CheckSeed("-99" + std::string(120, '1'), error));
    EXPECT_NE(error.find("digits only"), std::string::npos);
    EXPECT_TRUE(racedriver::CheckSeed(std::string(120, '1'), error));
    EXPECT_TRUE(racedriver::CheckSeed("any short text", error));
    racedriver::OnlineCard card;
    EXPECT_FALSE(racedriver::ParseOnlineCard("seed -99123\n", card, error));
    EXPECT_FALSE(racedriver::ParseOnlineCard("seed 1e9\n", card, error));
}

TEST_F(DamagedRace, APlayersHorseWhoseSumsOverflowNeitherFliesNorStalls)
{
    // A stable horse's values have no lower bound: maximum speed and top
    // power at the bottom of 32 bits plus a negative bonus used to wrap
    // round to the top.
    const int32_t n = HorseInfoF::gCurHORNo;
    (*HorseInfoF::gHORMaxSpeed)[n] = INT_MIN;
    (*HorseInfoF::gHORAddMaxSpeed)[n] = -1;
    (*HorseInfoF::gHORTopPower)[n] = INT_MIN;
    (*HorseInfoF::gHORAddTopPower)[n] = -50;
    (*HorseInfoF::gHORStarting)[n] = INT_MIN;
    (*HorseInfoF::gHORHB)[n] = -1;
    (*HorseInfoF::gHORG1)[n] = INT_MAX;
    (*HorseInfoF::gHORPoint)[n] = 141;
    racedriver::RaceSetup setup;
    setup.race = 33;  // class 8: the handicap, the top-power cut and the win counts
    setup.seed = "2400";
    racedriver::SetUp(setup);
    const int32_t g = RunV::gRacUserControlHorse;
    // Held to the fields' ranges (0 at the bottom), then summed.
    EXPECT_EQ((*RunV::gRacHORMaxSpeed)[g], -1);
    EXPECT_EQ((*RunV::gRacHORTopPower)[g], -50 - 10);
    EXPECT_EQ((*RunV::gRacHORStarting)[g], 10);
    ASSERT_TRUE(RunChecked("overflowing sums"));
    CheckResult("overflowing sums");
    EXPECT_LT((*RunV::gRacRunTime)[g], 0);
    EXPECT_EQ(PlacedInTime(), 7);
}

TEST_F(DamagedRace, HorseValuesFromOutsideAreHeldToTheirFieldsRanges)
{
    // A rival of a million speed and power, and a horse file of the largest
    // numbers: held to the fastest a horse record can be.
    const std::string huge = Horse({{15, "9"},
                                    {19, "2147483647"},
                                    {22, "-2147483648"},
                                    {23, "1000000"},
                                    {24, "1000000"},
                                    {25, "1000000"},
                                    {26, "1e9"},
                                    {28, "2147483647"},
                                    {29, "-2147483648"},
                                    {38, "1300"},
                                    {45, "-7"}});
    racedriver::OnlineCard card;
    card.seed = "1000";
    card.stand = 1;
    card.gates[4] = {55, huge};
    racedriver::RaceSetup setup;
    setup.race = 1;  // 1000 m
    setup.online = &card;
    racedriver::SetUp(setup);
    EXPECT_EQ((*RunV::gRacHORGrade)[5], 6);
    EXPECT_EQ((*RunV::gRacHORMaxSpeed)[5], 992);
    EXPECT_EQ((*RunV::gRacHORTopPower)[5], 382 + 50);
    EXPECT_EQ((*RunV::gRacHORRunningMethod)[5], 1);
    EXPECT_EQ((*RunV::gRacHORHA)[5], 5);
    ASSERT_TRUE(RunChecked("huge rival"));
    CheckResult("huge rival");
    // The rival's distance of 1300 is in range but no stamina table's: it
    // may run out of stamina; every other runner is home.
    EXPECT_GE(PlacedInTime(), 7);

    std::string error;
    ASSERT_TRUE(racedriver::SetPlayerHorse(huge, error)) << error;
    const int32_t n = HorseInfoF::gCurHORNo;
    EXPECT_EQ((*HorseInfoF::gHORMaxSpeed)[n], 990);
    EXPECT_EQ((*HorseInfoF::gHORAddMaxSpeed)[n], 2);
    EXPECT_EQ((*HorseInfoF::gHORTopPower)[n], 382);
    EXPECT_EQ((*HorseInfoF::gHORStarting)[n], 0);
    EXPECT_EQ((*HorseInfoF::gHORHD)[n], 0);
    EXPECT_EQ((*HorseInfoF::gHORHA)[n], 5);
    racedriver::RaceSetup single;
    single.race = 1;
    single.seed = "1000";
    racedriver::SetUp(single);
    ASSERT_TRUE(RunChecked("huge horse file"));
    CheckResult("huge horse file");
}

TEST_F(DamagedRace, PropertiesHoldOverManySeedsDamagedCardsAndHorseFiles)
{
    std::mt19937 random(41u);
    auto pick = [&random](int n) { return int(random() % uint32_t(n)); };
    const char* const kOdd[] = {"",         "abc", "NaN",   "Infinity",    "-Infinity",   "1e9", "-1e9",
                                "0",        "-1",  "300",   "2147483647",  "-2147483648", "1.5", "99999",
                                "1000000",  "1300", "2400", "9223372036854775808", "\x1D", "4 123\x1D"};
    const int kOddCount = int(std::size(kOdd));
    const std::vector<std::string> good = HorseFields();
    auto damaged = [&] {
        std::vector<std::string> fields = good;
        for (int d = pick(6); d >= 0; --d)
            fields[size_t(pick(int(fields.size())))] = kOdd[pick(kOddCount)];
        return Join(fields);
    };
    auto seedText = [&] {
        std::string seed;
        const int length = pick(4) == 0 ? 100 + pick(150) : 1 + pick(30);
        for (int k = 0; k < length; ++k)
            seed += char('0' + pick(10));
        return seed;
    };
    int refusedFiles = 0, races = 0;
    for (int i = 0; i < 150; ++i)
    {
        racedriver::SetDefaultPlayerHorse();
        racedriver::RaceSetup setup;
        setup.race = 1 + pick(60);
        setup.jockey = 1 + pick(127);
        setup.seed = seedText();
        racedriver::OnlineCard card;
        std::string what = "case " + std::to_string(i) + " race " + std::to_string(setup.race);
        switch (pick(3))
        {
            case 0:
            {
                // A damaged horse file for the player's horse; one with the
                // wrong number of fields is refused and the default runs.
                std::string file = damaged();
                if (pick(5) == 0)
                    file += "7/";
                std::string error;
                if (!racedriver::SetPlayerHorse(file, error))
                    ++refusedFiles;
                what += " horse file " + file;
                break;
            }
            case 1:
            {
                // A damaged race card: the player's gate anywhere (or none),
                // rivals damaged, users of any sign.
                card.seed = seedText();
                card.stand = pick(10);
                for (auto& gate : card.gates)
                    if (pick(3) != 0)
                        gate = {int64_t(pick(3)) - 1 + int64_t(pick(2)) * 1000, damaged()};
                setup.online = &card;
                what += " card seed " + card.seed + " stand " + std::to_string(card.stand);
                break;
            }
            default:
            {
                // A long seed with non-digits spread through it.
                std::string seed = seedText() + std::string(100, '0');
                for (int k = pick(8); k >= 0; --k)
                    seed[size_t(pick(int(seed.size())))] = "-+.eE aN"[pick(8)];
                setup.seed = seed;
                what += " seed " + seed;
                break;
            }
        }
        racedriver::SetUp(setup);
        ++races;
        ASSERT_TRUE(RunChecked(what));
        CheckResult(what);
        if (HasFailure())
            return;
    }
    EXPECT_EQ(races, 150);
    EXPECT_GT(refusedFiles, 0);
}
}
