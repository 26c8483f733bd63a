// The race field set-up: the single-player field with its handicap, gate
// and rider; the computer runners by class; the single-player adjustment;
// the favourite rating; the online field from a race card and the
// tournament field from the schedule.
#include <map>
#include <random>
#include <set>

#include "Game/MainF.h"
#include "Game/RaceListF.h"
#include "Game/WinHorseF.h"
#include "Tests/Game/RaceTestSupport.h"
#include "Tools/Race/RaceDriver.h"

namespace
{
// Fixture for tests that read and write the static members of RunV, HorseInfoF, RaceListF and
// WinHorseF directly. That state outlives a test, so it is built in SetUp and cleared in TearDown.
class FieldSetup : public RaceTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first and the player's horse is put in place before a test can ask
        // for a field, because the single-player set-up takes the player's gate from that horse.
        RaceTest::SetUp();
        racedriver::SetDefaultPlayerHorse();
        RaceListF::ClassInit();
        WinHorseF::ClassInit();
        // With 2 the player rides in person, so the player's gate is not computer controlled. A
        // test that wants a hired jockey sets this to 1 and names the jockey in gRaceListJockeyID.
        RunV::gRaceListSelectJockeyAI = 2;
    }
    void TearDown() override
    {
        // The classes are cleared before the base tear-down, so a horse, tournament choice or
        // online gate list set by one test does not reach the next.
        HorseInfoF::ClassInit();
        RaceListF::ClassInit();
        WinHorseF::ClassInit();
        RaceTest::TearDown();
    }
    // Selects a race by number and looks up its class and INT in columns 6 and 7 of the race
    // table. It does not set the distance or the type: tests that call getRaceComputerHorse
    // without a full set-up must fill gRacDistance themselves.
    static void Race(int32_t n)
    {
        RunV::gRacNo = n;
        RunV::gRacClass = int32_t(PubF::Val(ComHorseF::getRaceListValue(n, 6)));
        RunV::gRacINT = int32_t(PubF::Val(ComHorseF::getRaceListValue(n, 7)));
    }
    static int32_t Horse(const vx::Ref<vx::Array<int32_t>>& field) { return (*field)[HorseInfoF::gCurHORNo]; }
    // The fields that make a field, for comparing two set-ups.
    static std::vector<int64_t> Snapshot()
    {
        // The player's gate comes first, then seven numbers for each of eight gates, 57 entries in
        // a fixed order, so equal vectors mean equal fields gate by gate. A value not in the list
        // can differ without the comparison showing it.
        std::vector<int64_t> out = {RunV::gRacUserControlHorse};
        for (int32_t g = 1; g <= 8; ++g)
            for (const auto* a : {&RunV::gRacHORMaxSpeed, &RunV::gRacHORTopPower, &RunV::gRacHORStarting,
                                  &RunV::gRacHORRunningMethod, &RunV::gRacHORChance, &RunV::gRacHORRMPos,
                                  &RunV::gRacHORBWeight2})
                out.push_back((**a)[g]);
        return out;
    }
};

TEST_F(FieldSetup, SameSeedSameField)
{
    Race(20);
    const vx::String seed = DigitSeed(160, "5772156649015328606");
    PubF::gRndSeed = seed;
    MainF::StartSinglePlayRun();
    const auto first = Snapshot();
    // The seed is set again so that the second run starts from the same text, whatever the first
    // run left in it.
    PubF::gRndSeed = seed;
    MainF::StartSinglePlayRun();
    EXPECT_EQ(Snapshot(), first);
    EXPECT_EQ(RunV::gRacDistance, 1400.0f);
    EXPECT_EQ(RunV::gRacLand, 1);
    EXPECT_EQ(RunV::gRacWeather, 3);
    EXPECT_EQ(RunV::gRacLastTime, 88000);
    EXPECT_FALSE(RunV::gOnlineRun);
    EXPECT_FALSE(WinHorseF::gWinHorseRun);
}

TEST_F(FieldSetup, ThePlayersGateAndRider)
{
    Race(5);
    MainF::StartSinglePlayRun();
    const int32_t g = RunV::gRacUserControlHorse;
    // Fatal on purpose: the gate is drawn by the set-up and is the index of the checks below, so a
    // value outside 1 to 8 must stop the test here.
    ASSERT_TRUE(g >= 1 && g <= 8);
    EXPECT_FALSE((*RunV::gRacComputerControl)[g]);
    EXPECT_TRUE(RunV::gRacControlView);
    EXPECT_EQ((*RunV::gRacUserJockeyGrade)[g], 1);
    EXPECT_EQ((*RunV::gRacUserJockeyRM3)[g], 1);
    EXPECT_EQ(U8Text((*RunV::gRacUserJockeyName)[g]), "Player");
    EXPECT_EQ(U8Text((*RunV::gRacHORName)[g]), "Test Runner");
    EXPECT_EQ((*RunV::gRacUserID)[g], 1001);
    EXPECT_EQ((*RunV::gRacRunStandNo)[g], g);
    EXPECT_EQ((*RunV::gRacHORMaxPower)[g], 178000.0f);
    EXPECT_EQ((*RunV::gRacHORWT)[g], 135);  // 126 + (80 - 70), held to 135
    EXPECT_EQ((*RunV::gRacHORDirt)[g], 3);
    EXPECT_EQ((*RunV::gRacHORGreen)[g], 0);
    // Skills raised by HB + 3 HD and so on, capped at 100, no penalty in G3.
    EXPECT_EQ((*RunV::gRacHORStarting)[g], 70);
    // The seven other gates must be computer runners with no user behind them. A user ID of 0 is
    // how a gate without a player is told from a player's gate.
    for (int32_t other = 1; other <= 8; ++other)
        if (other != g)
        {
            EXPECT_TRUE((*RunV::gRacComputerControl)[other]);
            EXPECT_EQ((*RunV::gRacUserID)[other], 0);
            EXPECT_EQ((*RunV::gRacHORGrade)[other], 3);
        }
    // A hired jockey rides: the name begins with the language digit.
    PubF::gLang = 2;
    // The language is switched before the next set-up, because that set-up writes the language
    // digit in front of the jockey's name: language 2 gives "2" followed by value 2 of jockey 28.
    HorseInfoF::ChangeLang();
    RunV::gRaceListSelectJockeyAI = 1;
    RunV::gRaceListJockeyID = 28;
    MainF::StartSinglePlayRun();
    // The second set-up draws a gate of its own, so the gate is read again. The earlier g may now
    // belong to a computer runner.
    const int32_t h = RunV::gRacUserControlHorse;
    EXPECT_TRUE((*RunV::gRacComputerControl)[h]);
    EXPECT_FALSE(RunV::gRacControlView);
    EXPECT_EQ((*RunV::gRacUserJockeyID)[h], 28);
    EXPECT_EQ((*RunV::gRacUserJockeyGrade)[h], 5);
    EXPECT_EQ((*RunV::gRacUserJockeyRM4)[h], 2);
    EXPECT_EQ(U8Text((*RunV::gRacUserJockeyName)[h]), "2" + U8Text(ComHorseF::getJockeyValue(28, 2)));
}

// Runs each row twice, with draws fixed at 0 and at 0.999, to reach both ends of the penalty's
// range. The first row, race 33 with 141 points at grade 5, must lose 20 and then 30.
TEST_F(FieldSetup, HandicapRows)
{
    struct Case
    {
        // A row gives the race and the horse's points and grade, then the lowest and highest
        // penalty expected, whether the top power is cut, and the race type the set-up must
        // choose.
        int32_t race, points, grade;
        int32_t low, high;
        bool cut;
        int32_t type;
    };
    // The skills start at 95 (HB 3, HD 2: 104, capped at 100) and lose the
    // penalty: the range below is of the penalty.
    const Case cases[] = {{33, 141, 5, 20, 30, true, 0},  {33, 140, 5, 15, 25, false, 0},
                          {33, 130, 4, 10, 20, false, 0}, {33, 130, 5, 5, 15, false, 0},
                          {48, 200, 6, 20, 30, false, 1}, {48, 155, 6, 15, 25, false, 1},
                          {48, 100, 5, 10, 20, false, 1}, {48, 100, 6, 5, 15, false, 1},
                          {15, 111, 3, 20, 30, true, 0},  {15, 101, 3, 15, 25, false, 0},
                          {15, 90, 3, 5, 15, false, 0},   {1, 200, 6, 0, 0, false, 0}};
    for (const Case& c : cases)
        for (float r : {0.0f, 0.999f})
        {
            Race(c.race);
            // The set-up copies the stable horse at gCurHORNo, so the row's values go into the
            // stable arrays before the run, not into the gate's arrays.
            const int32_t n = HorseInfoF::gCurHORNo;
            (*HorseInfoF::gHORPoint)[n] = c.points;
            (*HorseInfoF::gHORGrade)[n] = c.grade;
            (*HorseInfoF::gHORStarting)[n] = 95;
            (*HorseInfoF::gHORHB)[n] = 3;
            (*HorseInfoF::gHORHD)[n] = 2;
            (*HorseInfoF::gHORTopPower)[n] = 340;
            (*HorseInfoF::gHORAddTopPower)[n] = 5;
            CountDraws(r);
            MainF::StartSinglePlayRun();
            const int32_t g = RunV::gRacUserControlHorse;
            // The skill reaches the cap of 100 before the penalty is taken, so the distance from
            // 100 is the penalty itself. A starting skill of 70 means a penalty of 30.
            const int32_t penalty = 100 - (*RunV::gRacHORStarting)[g];
            EXPECT_EQ(penalty, r == 0.0f ? c.low : c.high) << c.race << " " << c.points << " " << r;
            // The top power is 340 + 5 = 345, and a row with the cut loses 10 of it. The power the
            // race starts from must be the value after the cut, which the next check ties to it.
            EXPECT_EQ((*RunV::gRacHORTopPower)[g], c.cut ? 335 : 345);
            EXPECT_EQ((*RunV::gRacRunTopPower)[g], (*RunV::gRacHORTopPower)[g]);
            EXPECT_EQ(RunV::gRacType, c.type);
        }
    // A penalty never leaves a skill below 10; without one a low skill stays.
    Race(33);
    // A control of 5 is raised by 3 to 8, so a penalty would take it below the floor and 10 is
    // expected. Race 1 has no penalty and gives 8, which also shows that the first run did not
    // write its result back to the stable horse.
    const int32_t n = HorseInfoF::gCurHORNo;
    (*HorseInfoF::gHORPoint)[n] = 150;
    (*HorseInfoF::gHORControl)[n] = 5;
    MainF::StartSinglePlayRun();
    EXPECT_EQ((*RunV::gRacHORControl)[RunV::gRacUserControlHorse], 10);
    Race(1);
    MainF::StartSinglePlayRun();
    EXPECT_EQ((*RunV::gRacHORControl)[RunV::gRacUserControlHorse], 5 + 3);
}

// Measures how often the player starts from gates 5 to 8 for three amounts paid, and compares the
// share with the expected one: 11/15 with nothing paid, 3/5 at 0.5 and an even half at 1.
TEST_F(FieldSetup, TheGateDrawFavoursTheOutsideForPlayersWhoPaidLittle)
{
    struct Case
    {
        double paid, outside;
    };
    // A fixed generator seed makes the shares repeatable with one standard library. The
    // distribution's algorithm is left to the library, so another one may give slightly different
    // shares.
    std::mt19937 random(12345);
    // Scaling 0 to 8388607 by 1/8388607 gives draws from 0 to 1 with both ends included.
    std::uniform_int_distribution<int> bits(0, 8388607);
    GetGameEngine().randomValue = [&] { return float(bits(random)) * (1.0f / 8388607.0f); };
    for (const Case& c : {Case{0, 11.0 / 15}, Case{0.5, 3.0 / 5}, Case{1, 0.5}})
    {
        HorseInfoF::gUserPayAmount = c.paid;
        int outside = 0;
        const int runs = 3000;
        for (int i = 0; i < runs; ++i)
        {
            Race(3);
            MainF::StartSinglePlayRun();
            outside += RunV::gRacUserControlHorse >= 5;
        }
        // With 3000 runs the standard error of a share near one half is about 0.009, so 0.03
        // leaves more than three standard errors before chance alone would fail the test.
        EXPECT_NEAR(double(outside) / runs, c.outside, 0.03) << c.paid;
    }
}

TEST_F(FieldSetup, ComputerRunnersByClass)
{
    struct Case
    {
        int32_t race;
        bool online;
        std::set<int32_t> horseGrades, jockeyGrades;
    };
    // Each row lists the grades that may appear for its race. Race 53 is drawn as an online race,
    // the others as single-player races.
    const Case cases[] = {{45, false, {6}, {5}},      {53, true, {6}, {5}},        {3, false, {3}, {2, 3}},
                          {20, false, {4}, {2, 3, 4}}, {36, false, {5, 6}, {4, 5}}, {50, false, {5, 6}, {5}}};
    for (const Case& c : cases)
    {
        // Grades are gathered over twelve seeds and eight gates, 96 runners a row, and compared
        // with the allowed sets only after the last seed.
        std::set<int32_t> horses, jockeys;
        for (int seed = 0; seed < 12; ++seed)
        {
            Race(c.race);
            RunV::gOnlineRun = c.online;
            for (int32_t g = 1; g <= 8; ++g)
            {
                // getRaceComputerHorse is called without the set-up that normally comes before it,
                // so each gate first gets a default runner and a user ID of 0, which leaves it
                // free to be filled.
                RunF::getComputerHorse(g, RunV::gRacClass, 0);
                (*RunV::gRacUserID)[g] = 0;
            }
            RunV::gRacDistance = float(PubF::Val(ComHorseF::getRaceListValue(c.race, 4)));
            // Each pass gets another seed: pass 0 uses the digits 104729 and pass 1 uses 112648,
            // each with its own length.
            PubF::gRndSeed = DigitSeed(120 + seed, std::to_string(seed * 7919 + 104729));
            MainF::getRaceComputerHorse();
            for (int32_t g = 1; g <= 8; ++g)
            {
                horses.insert((*RunV::gRacHORGrade)[g]);
                jockeys.insert((*RunV::gRacUserJockeyGrade)[g]);
                const int32_t grade = (*RunV::gRacHORGrade)[g];
                // The starting skill lies in a band of ten values that begins at the grade's base:
                // 81 to 90 for grade 6, 76 to 85 for grade 5, 61 to 70 for grade 4 and 56 to 65
                // for grade 3.
                const int32_t base = grade == 6 ? 81 : grade == 5 ? 76 : grade == 4 ? 61 : 56;
                EXPECT_TRUE((*RunV::gRacHORStarting)[g] >= base && (*RunV::gRacHORStarting)[g] <= base + 9);
                EXPECT_GE((*RunV::gRacHORBWeight2)[g] - (*RunV::gRacHORBWeight1)[g], 0);
                EXPECT_LE((*RunV::gRacHORBWeight2)[g] - (*RunV::gRacHORBWeight1)[g], 79);
                EXPECT_EQ(U8Text((*RunV::gRacUserName)[g]).substr(0, 1), "1");
            }
        }
        // Checks that the grades seen are a subset of those allowed. A grade that is allowed but
        // was not drawn does not fail. std::includes needs sorted ranges, which std::set gives.
        EXPECT_TRUE(std::includes(c.horseGrades.begin(), c.horseGrades.end(), horses.begin(), horses.end()))
            << c.race;
        EXPECT_TRUE(std::includes(c.jockeyGrades.begin(), c.jockeyGrades.end(), jockeys.begin(), jockeys.end()))
            << c.race;
    }
    // Race 45: no band draw at all. The draws are then 8 horses, 8
    // jockeys and per gate 3 skills, 1 weight, 1 method, 1 copy draw, 1-2
    // place and the defaults' 7-8.
    Race(45);
    RunV::gOnlineRun = true;
    RunV::gRacDistance = 2000;
    PlayDraws({0.0f});
    MainF::getRaceComputerHorse();
    EXPECT_EQ((*RunV::gRacHORGrade)[1], 6);
    // Other G1 races: one time in three the band is grades 5 to 6, else 5.
    std::mt19937 random(777);
    // The upper bound is one less than the divisor, so the largest draw stays just below 1.
    std::uniform_int_distribution<int> bits(0, 8388606);
    GetGameEngine().randomValue = [&] { return float(bits(random)) * (1.0f / 8388607.0f); };
    PubF::gRndSeed = "";
    int withSix = 0;
    for (int run = 0; run < 60; ++run)
    {
        Race(36);
        RunV::gRacDistance = 1400;
        MainF::getRaceComputerHorse();
        bool six = false;
        for (int32_t g = 1; g <= 8; ++g)
        {
            EXPECT_TRUE((*RunV::gRacHORGrade)[g] == 5 || (*RunV::gRacHORGrade)[g] == 6);
            six = six || (*RunV::gRacHORGrade)[g] == 6;
        }
        // Counts races with at least one grade 6 runner, not the runners themselves.
        withSix += six;
    }
    // One race in three out of 60 gives about 20, with a standard deviation near 3.7. The bounds
    // leave room for chance but fail if grade 6 never comes or comes nearly every time.
    EXPECT_GT(withSix, 5);
    EXPECT_LT(withSix, 40);
}

// A user ID other than 0 marks gate 3 as taken, so its name must survive. The seven free gates
// must get seven different names, and none may keep the name "Computer".
TEST_F(FieldSetup, ThePlayersGateIsNotWrittenAndItsDrawsAreSpent)
{
    Race(3);
    RunV::gRacDistance = 1200;
    RunV::gOnlineRun = false;
    for (int32_t g = 1; g <= 8; ++g)
        (*RunV::gRacUserID)[g] = 0;
    (*RunV::gRacUserID)[3] = 99;
    (*RunV::gRacHORName)[3] = "Mine";
    PubF::gRndSeed = DigitSeed(140, "31622776601683793319988935444327");
    MainF::getRaceComputerHorse();
    EXPECT_EQ(U8Text((*RunV::gRacHORName)[3]), "Mine");
    std::set<std::string> names;
    for (int32_t g : {1, 2, 4, 5, 6, 7, 8})
        names.insert(U8Text((*RunV::gRacHORName)[g]));
    EXPECT_EQ(names.size(), 7u);
    EXPECT_EQ(names.count("Computer"), 0u);
}

TEST_F(FieldSetup, SinglePlayerAdjustment)
{
    // A row sets the race, the player's points, grade, wins (written to G1, G2 and G3 alike),
    // first places and amount paid. The two cuts are what each computer runner must lose from
    // speed and top power.
    struct Case
    {
        int32_t race, points, grade, wins;
        int64_t firsts;
        double paid;
        int32_t speedCut, powerCut;
        bool favoured;  // gate 8, the draw of 0.999
    };
    // With draws of 0.999 every cut takes its largest value.
    const Case cases[] = {{3, 80, 3, 4, 10, 1, 5 - 1, 8 - 1, false},   {3, 70, 3, 4, 10, 1, 8 - 1, 11 - 1, false},
                          {33, 140, 5, 7, 10, 10, 0, 0, true},         {33, 120, 4, 0, 10, 10, 3 - 1, 11 - 1, true},
                          {20, 100, 4, 3, 10, 1, 3 - 1, 7 - 1, false}, {20, 105, 4, 3, 10, 1, 3 - 1, 7 - 1, true},
                          {48, 200, 6, 0, 10, 10, 0, 0, false},        {48, 200, 5, 0, 10, 10, 0, 0, true}};
    for (const Case& c : cases)
    {
        Race(c.race);
        RunV::gRacUserControlHorse = 1;
        (*RunV::gRacHORPoint)[1] = c.points;
        (*RunV::gRacHORGrade)[1] = c.grade;
        (*RunV::gRacHORG1)[1] = (*RunV::gRacHORG2)[1] = (*RunV::gRacHORG3)[1] = c.wins;
        HorseInfoF::gUserFirst = c.firsts;
        HorseInfoF::gUserPayAmount = c.paid;
        // The adjustment changes the runners in place, so each row starts them again from 980 and
        // 350. Otherwise the cuts would add up from row to row.
        for (int32_t g = 2; g <= 8; ++g)
        {
            (*RunV::gRacHORMaxSpeed)[g] = 980;
            (*RunV::gRacHORTopPower)[g] = 350;
        }
        (*RunV::gRacHORMaxSpeed)[1] = 999;
        CountDraws(0.999f);
        MainF::SinglePlayAdjustComputerHorse();
        // The player's speed of 999 must come through unchanged: only the other gates are
        // adjusted.
        EXPECT_EQ((*RunV::gRacHORMaxSpeed)[1], 999);
        for (int32_t g = 2; g <= 8; ++g)
        {
            // Gate 8 may be favoured (draws of 0.999 pick gate 8).
            const int32_t favour = g == 8 && c.favoured ? 1 : 0;
            // For race 33 with 120 points at grade 4, gates 2 to 7 end at 978 and 340. The
            // favoured gate 8 gets 1 and 10 back and ends at 979 and 350.
            EXPECT_EQ((*RunV::gRacHORMaxSpeed)[g], 980 - c.speedCut + favour) << c.race << " " << g;
            EXPECT_EQ((*RunV::gRacHORTopPower)[g], 350 - c.powerCut + 10 * favour) << c.race << " " << g;
            EXPECT_EQ((*RunV::gRacHORBMaxSpeed)[g], (*RunV::gRacHORMaxSpeed)[g]);
        }
    }
    // A beginner in class 6 or 7: every computer runner -3 and -20 on top,
    // and no favour.
    Race(3);
    RunV::gRacUserControlHorse = 1;
    (*RunV::gRacHORPoint)[1] = 100;
    HorseInfoF::gUserFirst = 3;
    (*RunV::gRacHORMaxSpeed)[5] = 980;
    (*RunV::gRacHORTopPower)[5] = 350;
    // Draws of 0 take the smallest cuts, which leaves the beginner's fixed 3 and 20 alone: 980
    // becomes 977 and 350 becomes 330.
    CountDraws(0.0f);
    MainF::SinglePlayAdjustComputerHorse();
    EXPECT_EQ((*RunV::gRacHORMaxSpeed)[5], 977);
    EXPECT_EQ((*RunV::gRacHORTopPower)[5], 330);
    // Class 8 with nothing paid: with the gain the copies keep the old values.
    Race(33);
    HorseInfoF::gUserPayAmount = 0;
    (*RunV::gRacHORPoint)[1] = 120;
    (*RunV::gRacHORGrade)[1] = 6;
    (*RunV::gRacHORG1)[1] = 0;
    (*RunV::gRacHORMaxSpeed)[5] = 980;
    (*RunV::gRacHORTopPower)[5] = 350;
    // The draws are played in order, so the 0.5 must stay the last entry. If the adjustment took
    // one draw more or fewer before it, the 0.5 would land on another decision and gate 5 might
    // not get its gain.
    PlayDraws({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f});
    MainF::SinglePlayAdjustComputerHorse();
    EXPECT_EQ((*RunV::gRacHORMaxSpeed)[5], 982);
    EXPECT_EQ((*RunV::gRacHORTopPower)[5], 360);
    EXPECT_EQ((*RunV::gRacHORBMaxSpeed)[5], 980);
}

TEST_F(FieldSetup, FavouriteRating)
{
    // Index 0 is only a filler, since gates count from 1. The rating is the speed plus a tenth of
    // the top power in whole numbers, so gates 1 and 2 have 1025, gates 5 and 6 have 1005 and gate
    // 8 has 990.
    const int32_t speeds[] = {0, 990, 990, 980, 979, 975, 975, 970, 960};
    const int32_t powers[] = {0, 350, 350, 350, 365, 300, 300, 300, 300};
    for (int32_t g = 1; g <= 8; ++g)
    {
        (*RunV::gRacHORMaxSpeed)[g] = speeds[g];
        (*RunV::gRacHORTopPower)[g] = powers[g];
    }
    // The place is one more than the number of gates with a better rating, so tied gates share a
    // place and the next one is skipped: 1, 1, 3, 3.
    EXPECT_EQ(MainF::SortHorseChance(1), 1);
    EXPECT_EQ(MainF::SortHorseChance(2), 1);
    EXPECT_EQ(MainF::SortHorseChance(3), 3);
    EXPECT_EQ(MainF::SortHorseChance(4), 3);  // 979 + 36 = 1015 ties 980 + 35
    EXPECT_EQ(MainF::SortHorseChance(8), 8);
    RunV::gRacUserControlHorse = 8;
    RunV::gOnlineRun = false;
    // Values just above 1/3 and 1/4 fall just past a threshold, while 0 falls before it. Gates 3
    // and 4 tie for place 3 yet end with chances 1 and 2, so the draws and not the place alone
    // settle the result.
    PlayDraws({1.0f / 3 + 0.01f, 0.0f, 0.25f + 0.01f, 0.0f, 0.0f, 0.0f});
    MainF::getHorseChance();
    const int32_t expected[] = {0, 1, 1, 1, 2, 2, 3, 5, 3};
    for (int32_t g = 1; g <= 8; ++g)
        EXPECT_EQ((*RunV::gRacHORChance)[g], expected[g]) << g;
    EXPECT_EQ(draws(), 6);
    RunV::gOnlineRun = true;
    // The field is the same, but the race is online and the last draw lies just above 1/3: gate 8
    // now gets 4 where it got 3 before.
    PlayDraws({0, 0, 0, 0, 0, 1.0f / 3 + 0.01f});
    MainF::getHorseChance();
    EXPECT_EQ((*RunV::gRacHORChance)[8], 4);
    // With equal values the eight gates share first place, and such a field must be rated without
    // taking a draw.
    for (int32_t g = 1; g <= 8; ++g)
        (*RunV::gRacHORMaxSpeed)[g] = 980, (*RunV::gRacHORTopPower)[g] = 350;
    CountDraws(0.5f);
    MainF::getHorseChance();
    EXPECT_EQ(draws(), 0);
}

class OnlineField : public FieldSetup
{
protected:
    // Another player's online horse string.
    static std::string Opponent(const char* name, int32_t points, int32_t grade, int32_t jockey)
    {
        // The rival is written over the local horse in slot 1 and then turned into text, so the
        // stable, the user name and the jockey choice hold the rival afterwards. Callers must
        // restore the player's horse, and the jockey where it matters.
        racedriver::SetDefaultPlayerHorse();
        (*HorseInfoF::gHORName)[1] = name;
        (*HorseInfoF::gHORPoint)[1] = points;
        (*HorseInfoF::gHORGrade)[1] = grade;
        RunV::gRaceListJockeyID = jockey;
        HorseInfoF::gUserName = "Rival";
        return HorseInfoF::getOnlineHorseStr().ToUTF8();
    }
};

TEST_F(OnlineField, FromTheRaceCard)
{
    const std::string rival = Opponent("Far Away", 120, 5, 28);
    racedriver::SetDefaultPlayerHorse();
    (*HorseInfoF::gHORBuyFireOK)[1] = "x";
    RunV::gRaceListJockeyID = 4;
    Race(48);
    const vx::String seed = DigitSeed(130, "1414213562373095");
    // The two lists count from 0 and the gates from 1, so user 777 and the rival's text at index 1
    // belong to gate 2. The player's gate 6 has an empty entry and is filled from the local
    // stable.
    MainF::StartOnlineRunFromCard(seed, 6, {0, 777, 0, 0, 0, 0, 0, 0},
                                  {"", vx::String(rival), "", "", "", "", "", ""});
    EXPECT_TRUE(RunV::gOnlineRun);
    EXPECT_EQ(RunV::gRacUserControlHorse, 6);
    EXPECT_EQ(RunV::gRacType, 1);
    EXPECT_FALSE(RunV::gRacControlView);
    EXPECT_EQ(U8Text((*RunV::gRacHORName)[2]), "Far Away");
    EXPECT_EQ(U8Text((*RunV::gRacUserName)[2]), "Rival");
    EXPECT_EQ((*RunV::gRacUserID)[2], 777);
    EXPECT_EQ((*RunV::gRacUserJockeyID)[2], 28);
    EXPECT_EQ((*RunV::gRacUserJockeyGrade)[2], 5);
    EXPECT_EQ((*RunV::gRacHORBlueFire)[2], 0);
    EXPECT_EQ(U8Text((*RunV::gRacHORName)[6]), "Test Runner");
    EXPECT_EQ((*RunV::gRacUserID)[6], 1001);
    EXPECT_EQ((*RunV::gRacUserJockeyID)[6], 4);
    // The fire mark was set on the local horse after the rival's text was made, so only gate 6 may
    // show it. A 1 at gate 2 would mean the local horse had leaked into the rival's gate.
    EXPECT_EQ((*RunV::gRacHORBlueFire)[6], 1);
    for (int32_t g = 1; g <= 8; ++g)
        EXPECT_TRUE((*RunV::gRacComputerControl)[g]) << g;
    // Two clients with the same card and seed build the same field.
    const auto first = Snapshot();
    MainF::StartOnlineRunFromCard(seed, 6, {0, 777, 0, 0, 0, 0, 0, 0},
                                  {"", vx::String(rival), "", "", "", "", "", ""});
    EXPECT_EQ(Snapshot(), first);
}

TEST_F(OnlineField, APlayersHorseTextWithTheFieldSeparatorKeepsItsRecordInPlace)
{
    // A period or running-method text holding "/" (a damaged record, or a
    // horse as a server sent it) split the player's online record: every
    // value after it was read one field early, in the player's own gate
    // and by the server and the other players.
    for (const char* period : {"2/1005", "21005/", "/"})
    {
        racedriver::SetDefaultPlayerHorse();
        (*HorseInfoF::gHORPeriod)[1] = period;
        (*HorseInfoF::gHORGoodRM)[1] = "2/3";
        const auto fields = PubF::getData2(HorseInfoF::getOnlineHorseStr(), "/");
        // Fatal, because the next line reads field 44 by position and the record must have its 48
        // fields for that to mean anything.
        ASSERT_EQ(fields->Count(), 48) << period;
        // The separator inside the text is dropped and not replaced: "2/3" is sent as "23".
        EXPECT_EQ(U8Text(PubF::ArrayStr(fields, 44, false)), "23") << period;
        Race(48);
        MainF::StartOnlineRunFromCard(DigitSeed(120), 3, {}, {});
        ASSERT_TRUE(RunV::gOnlineRun) << period;
        EXPECT_EQ((*RunV::gRacHORAge)[3], 4) << period;
        EXPECT_EQ((*RunV::gRacHORNoofRace)[3], 5) << period;
        EXPECT_EQ((*RunV::gRacHORBWeight1)[3], 1000) << period;
        EXPECT_EQ((*RunV::gRacHORDistance)[3], 1600.0f) << period;
        EXPECT_EQ((*RunV::gRacHORMaxDistance)[3], 1800) << period;
        EXPECT_EQ((*RunV::gRacHORRunningMethod)[3], 2) << period;
        EXPECT_EQ((*RunV::gRacHORRMPos)[3], 3) << period;
    }
}

TEST_F(OnlineField, AGateOutsideTheFieldRunsASinglePlayerRace)
{
    Race(48);
    // Gate 9 does not exist, so the call falls back to the single-player set-up, and a hired rider
    // is chosen beforehand for it.
    RunV::gRaceListSelectJockeyAI = 1;
    RunV::gRaceListJockeyID = 3;
    MainF::StartOnlineRunFromCard(DigitSeed(120), 9, {}, {});
    EXPECT_FALSE(RunV::gOnlineRun);
    EXPECT_TRUE(RunV::gRacUserControlHorse >= 1 && RunV::gRacUserControlHorse <= 8);
}

TEST_F(OnlineField, AHugeOrBrokenRecordStaysWithinTheRace)
{
    std::string broken;
    // Builds a record with the right number of fields but bad contents: fields 23 and 25 are too
    // large for 32 bits, field 38 is not a number, field 45 is negative and the rest are 1.
    for (int f = 0; f < 48; ++f)
        broken += (f == 23 || f == 25 ? "99999999999" : f == 38 ? "NaN" : f == 45 ? "-7" : "1") + std::string("/");
    Race(48);
    MainF::StartOnlineRunFromCard(DigitSeed(120), 1, {0, 5, 6, 0, 0, 0, 0, 0},
                                  {"", vx::String(broken), "not scrambled", "", "", "", "", ""});
    // Held to what a horse record can hold: speed 990 plus a bonus of 2,
    // a distance of the tables, a running method 1 to 4.
    EXPECT_EQ((*RunV::gRacHORMaxSpeed)[2], 992);
    EXPECT_EQ((*RunV::gRacHORDistance)[2], 1000.0f);
    EXPECT_EQ((*RunV::gRacHORRunningMethod)[2], 1);
    // A text that cannot be read leaves the horse without a name, but the gate keeps its user ID
    // of 6 and is not handed to a computer runner.
    EXPECT_EQ(U8Text((*RunV::gRacHORName)[3]), "");
    EXPECT_EQ((*RunV::gRacUserID)[3], 6);
    // The race still runs to its end.
    MainF main;
    const auto run = racedriver::Run(main);
    EXPECT_TRUE(run.finished);
}

TEST_F(OnlineField, TournamentFromTheSchedule)
{
    // Both texts are made before the player's own horse is restored, since making them overwrites
    // it.
    const std::string mine = Opponent("Own Copy", 150, 6, 2);
    const std::string rival = Opponent("Other", 90, 4, 3);
    racedriver::SetDefaultPlayerHorse();
    (*HorseInfoF::gHORBuyFireOK)[1] = "x";
    WinHorseF::gSelectWinHorse = 1;
    // The schedule arrays are read at gSelectWinHorse, here 1, so two entries are enough and entry
    // 0 stays unused.
    WinHorseF::gWHSClass = vx::New<vx::Array<int32_t>>(2);
    WinHorseF::gWHSINT = vx::New<vx::Array<int32_t>>(2);
    WinHorseF::gWHSDistance = vx::New<vx::Array<int32_t>>(2);
    WinHorseF::gWHSLand = vx::New<vx::Array<int32_t>>(2);
    (*WinHorseF::gWHSClass)[1] = 8;
    (*WinHorseF::gWHSINT)[1] = 1;
    (*WinHorseF::gWHSDistance)[1] = 1600;
    (*WinHorseF::gWHSLand)[1] = 1;
    PubF::gRndSeed = DigitSeed(125, "66260701");
    // User 1001 is the player and stands at gates 2 and 6: the later gate becomes the player's
    // own, and gate 2 is built from its text like any rival's. The negative ID at gate 5 counts as
    // no user, so a computer runner takes that gate.
    const int64_t ids[] = {0, 0, 1001, 0, 44, -5, 1001, 0, 0};
    const std::string strings[] = {"", "", mine, "", rival, "", mine, "", ""};
    // The gate list keeps its horse texts scrambled, whereas the race-card tests above pass them
    // plain.
    for (int32_t g = 1; g <= 8; ++g)
    {
        (*RaceListF::gOnlineUserID)[g] = ids[g];
        (*RaceListF::gOnlineHorseStr)[g] = PubF::EncodeStr(vx::String(strings[g]));
    }
    MainF::StartWinHorse();
    EXPECT_TRUE(WinHorseF::gWinHorseRun);
    EXPECT_TRUE(RunV::gOnlineRun);
    EXPECT_EQ(RunV::gRacUserControlHorse, 6);
    EXPECT_EQ(RaceListF::gServerStandNo, 6);
    EXPECT_EQ(RunV::gRacDistance, 1600.0f);
    EXPECT_EQ(RunV::gRacType, 1);
    EXPECT_EQ(U8Text((*RunV::gRacHORName)[2]), "Own Copy");
    EXPECT_EQ((*RunV::gRacHORBlueFire)[2], 0);
    EXPECT_EQ((*RunV::gRacUserID)[5], 0);
    EXPECT_NE(U8Text((*RunV::gRacHORName)[5]), "Computer");
    // No gate of the player's: gate 0, and a stale tournament index reads
    // as nothing, which no race of the table is: the field stays as it was.
    for (int32_t g = 1; g <= 8; ++g)
        (*RaceListF::gOnlineUserID)[g] = 0;
    MainF::StartWinHorse();
    EXPECT_EQ(RunV::gRacUserControlHorse, 0);
    EXPECT_EQ(RunV::gRacType, 0);
    // Index 7 lies beyond the two-entry schedule arrays and must read as 0, so the fault text
    // names class 0. The class of 8 checked last is the one left by the earlier, valid tournament.
    WinHorseF::gSelectWinHorse = 7;
    EXPECT_NE(MainF::TournamentRaceFault().find("class 0"), std::string::npos);
    MainF::StartWinHorse();
    EXPECT_EQ(RunV::gRacClass, 8);
}
}
