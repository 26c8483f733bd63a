// The race run: the state machine as a scripted sequence of frame times
// (countdowns, gate, fixed ticks, fast-forward, finish, replay), the race
// tick's placing at the line, and the runner update's cycle arithmetic.
#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "Game/MainF.h"
#include "Game/MainFCycle.h"
#include "Game/MainFSupport.h"
#include "Tests/Game/RaceTestSupport.h"

namespace
{
class RaceRun : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        Course(1200, 1);
        RunV::gRacLastTime = 73000;
        ComputerFieldOfEight();
        for (int32_t g = 1; g <= 8; ++g)
        {
            (*RunV::gRacHORStarting)[g] = 100;
            (*RunV::gRacHORControl)[g] = 100;
            (*RunV::gRacHORTurnRound)[g] = 100;
            (*RunV::gRacHORAcceptHit)[g] = 100;
        }
        RunV::gRacWeather = 3;
        main.StartRace();
        recorder = std::static_pointer_cast<RecordingRaceScene>(main.scene);
    }
    std::string Calls() const
    {
        std::string all;
        for (const std::string& call : recorder->calls)
            all += call + ";";
        return all;
    }
    int64_t Ticks() const { return RunV::gRacTotalTime / 50; }

    MainF main;
    std::shared_ptr<RecordingRaceScene> recorder;
};

TEST_F(RaceRun, TheSceneStartLeavesTheCountdownReady)
{
    EXPECT_EQ(RunV::gRacMode, 1);
    EXPECT_EQ(RunV::gRacStatus, 6);
    EXPECT_EQ(Calls(), "PlaceGate;");
    EXPECT_EQ((*RunV::gRacRunVer)[8], 872.0f);
    EXPECT_EQ((*RunV::gRacRunCurSpeed)[1], float((*RunV::gRacRunCurMaxSpeed)[1] - 300));
    EXPECT_EQ((*RunV::gRacRunGateDelate)[1], 40);
    EXPECT_EQ(main.lHorsePos[3].x, 650.0f);
    EXPECT_EQ(main.lHorseRot[3].y, 180.0f);
}

TEST_F(RaceRun, ShortCountdownThenGateAfterHalfASecond)
{
    RunV::gRacControlView = false;
    PubF::gDisplayLevel = 1;
    main.Step(2999);
    EXPECT_EQ(RunV::gRacStatus, 6);
    main.Step(1);
    EXPECT_EQ(RunV::gRacStatus, 7);
    EXPECT_EQ(RunV::gRacCountDown, 0);
    EXPECT_EQ(Calls(), "PlaceGate;SoundPlay 2 RacingStart 0.5 0;SoundPlay 0 StandOpen 1 0;");
    // 16.7 ms frames: 16 whole milliseconds a frame, 500 in the 32nd.
    for (int frame = 1; frame <= 31; ++frame)
        main.Step(16.7f);
    EXPECT_EQ(RunV::gRacStatus, 7);
    EXPECT_EQ(main.lRunCountDownFlag, 496);
    main.Step(16.7f);
    EXPECT_EQ(RunV::gRacStatus, 8);
    EXPECT_TRUE(main.lGateDelateOK);
    EXPECT_NE(Calls().find("PlayGateAnimation OpenGate"), std::string::npos);
    PubF::gDisplayLevel = 0;
}

TEST_F(RaceRun, LongCountdownOneStepAFrameAndNoFanfareAtLowDetail)
{
    RunV::gRacControlView = true;
    PubF::gDisplayLevel = 0;
    recorder->gyroscope = true;
    recorder->gravityX = 0.25f;
    main.Step(11000);
    EXPECT_EQ(RunV::gRacCountDown, 5);
    const int expected[] = {4, 3, 2, 1};
    for (int count : expected)
    {
        main.Step(1);
        EXPECT_EQ(RunV::gRacCountDown, count);
        EXPECT_EQ(RunV::gRacStatus, 6);
    }
    main.Step(1);
    EXPECT_EQ(RunV::gRacCountDown, 0);
    EXPECT_EQ(RunV::gRacStatus, 7);
    EXPECT_EQ(Calls(), "PlaceGate;SoundPlay 1 Ding 1 0;SoundPlay 1 Ding 1 0;SoundPlay 1 Ding 1 0;"
                       "SoundPlay 1 Ding 1 0;SoundPlay 1 Ding 1 0;SoundPlay 0 StandOpen 1 0;");
    main.Step(500);
    EXPECT_EQ(main.lGryoCenter, 0.25f);
}

TEST_F(RaceRun, FixedTicksCarryTheFrameTimeOver)
{
    RunV::gRacControlView = false;
    main.Step(3000);
    main.Step(500);
    ASSERT_EQ(RunV::gRacStatus, 8);
    std::vector<int> ticked;
    for (int frame = 1; frame <= 8; ++frame)
    {
        const int64_t before = Ticks();
        main.Step(30);
        if (Ticks() > before)
            ticked.push_back(frame);
        EXPECT_LE(Ticks() - before, 1);
    }
    EXPECT_EQ(ticked, (std::vector<int>{2, 3, 5, 6, 8}));
    EXPECT_TRUE(RunV::gGateOpen);
    const int64_t before = Ticks();
    main.lRunInterval = 0;
    main.Step(100);
    EXPECT_EQ(Ticks() - before, 1);
    EXPECT_EQ(main.lRunInterval, 55.0f);
}

// A live frame in which the race advanced no fixed step updates neither the
// runners nor the race sounds; the frames that advanced do both.
TEST_F(RaceRun, AFrameWithoutAStepLeavesTheRunnersAndTheSoundsAlone)
{
    RunV::gRacControlView = false;
    main.Step(3000);
    main.Step(500);
    ASSERT_EQ(RunV::gRacStatus, 8);
    for (int frame = 1; frame <= 8; ++frame)
    {
        SCOPED_TRACE(frame);
        const int64_t before = Ticks();
        main.lLastPeopleSoundHorNo = -7;
        const size_t placements = recorder->calls.size();
        main.Step(30);
        const bool ticked = Ticks() > before;
        EXPECT_EQ(ticked, main.lLastPeopleSoundHorNo != -7);
        if (!ticked)
        {
            EXPECT_EQ(placements, recorder->calls.size());
        }
    }
}

TEST_F(RaceRun, RunsToTheFinishThenTheReplay)
{
    RunV::gRacControlView = false;
    int frames = 0;
    while (RunV::gRacMode == 1 && frames < 5000)
    {
        main.Step(45);
        ++frames;
    }
    ASSERT_EQ(RunV::gRacMode, 2);
    EXPECT_EQ(RunV::gRacStatus, 8);
    EXPECT_NE(Calls().find("StopAllSound;RacingResult_Start;"), std::string::npos);
    std::set<int32_t> placed;
    for (int32_t p = 1; p <= 8; ++p)
        placed.insert((*RunV::gRacRunResult)[p]);
    EXPECT_EQ(placed, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // The replay shows one stored frame per 45 ms until the result screen.
    const int64_t stored = RunV::gRacReplayHorArr->Count();
    ASSERT_GT(stored, 8);
    EXPECT_EQ(RunV::gRacReplayHorCount, 8);
    main.Step(44);
    EXPECT_EQ(RunV::gRacReplayHorCount, 8);
    main.Step(1);
    EXPECT_EQ(RunV::gRacReplayHorCount, 16);
    for (int frame = 0; frame < 10000 && !main.lResultScreen; ++frame)
        main.Step(45);
    EXPECT_TRUE(main.lResultScreen);
    EXPECT_NE(Calls().find("ShowResultScreen"), std::string::npos);
}

TEST_F(RaceRun, FastForwardToTheLast400GivesTheSameRace)
{
    // The same race run frame by frame and fast-forwarded: the skip stores
    // no replay frame and touches no frame time, so the race is the same.
    auto run = [](bool skip) {
        RunV::ClassInit();
        RaceTest::Course(1600, 1);
        RunV::gRacLastTime = 105000;
        for (int32_t g = 1; g <= 8; ++g)
        {
            (*RunV::gRacRunStandNo)[g] = g;
            (*RunV::gRacComputerControl)[g] = true;
            (*RunV::gRacHORMaxSpeed)[g] = 975 + g;
            (*RunV::gRacHORDistance)[g] = 1600;
            (*RunV::gRacRunTopPower)[g] = 340;
            (*RunV::gRacHORMaxPower)[g] = 178000;
            (*RunV::gRacHORAcceptHit)[g] = 100;
            (*RunV::gRacHORRunningMethod)[g] = 1 + g % 4;
            (*RunV::gRacHORRMPos)[g] = g;
        }
        PubF::gRndSeed = GameTest::DigitSeed(150, "2718281828459045");
        MainF race;
        race.StartRace();
        race.Step(3000);
        race.Step(500);
        race.Step(45);
        if (skip)
        {
            // Asked for before the leader has moved: ordinary ticks until it
            // has, then the whole skip within one frame.
            race.lLast400 = true;
            int frames = 0;
            while ((*RunV::gRacRunHor)[(*RunV::gRacRunSortHor)[1]] < (*RunV::gRacLastDistance)[4] && frames < 30)
            {
                race.Step(45);
                ++frames;
            }
            EXPECT_LT(frames, 30);
            EXPECT_GT(RunV::gRacTotalTime, 1000);
            EXPECT_EQ(RunV::gRacReplayHorArr->Count(), 0);
        }
        while (RunV::gRacMode == 1)
            race.Step(45);
        std::vector<int64_t> result;
        for (int32_t g = 1; g <= 8; ++g)
            result.push_back((*RunV::gRacRunTime)[g] * 100 + (*RunV::gRacRunResult)[g]);
        return result;
    };
    EXPECT_EQ(run(true), run(false));
}

class RaceTick : public RaceRun
{
protected:
    // Every gate out of the stalls, far behind, so that a tick moves only
    // the runners a test puts near the line.
    void Parade()
    {
        for (int32_t g = 1; g <= 8; ++g)
        {
            (*RunV::gRacRunGateDelate)[g] = 0;
            Place(g, 1000.0f * float(g), float(g) * 100.0f, 0.0f);
            (*RunV::gRacRunRemindCount)[g] = 5;
            (*RunV::gRacRunRemindSpeedFlag)[g] = 0;
            (*RunV::gRacRunRemindSpeedMod)[g] = 0;
        }
    }
    // Runner 1 at its cycle start under the player's rider, who last did
    // previous, with no image or reminder pending.
    void RiderAtCycleStart(const vx::String& previous)
    {
        Parade();
        Place(1, 30000, 500, 900);
        (*RunV::gRacComputerControl)[1] = false;
        (*RunV::gRacRunRemindCount)[1] = 0;
        (*RunV::gRacUserLeftImageCount)[1] = 0;
        (*RunV::gRacUserImagePrev)[1] = 0;
        (*RunV::gRacUserActionPrev)[1] = previous;
    }
};

TEST_F(RaceTick, FinishInterpolationAndPlacing)
{
    Parade();
    // Runner 3 moves 99900 → 100050 (a 120000 line? no: 1200 m, 120000).
    Place(3, 119950, 300, 900);
    (*RunV::gRacRunRemindSpeedFlag)[3] = 100;
    (*RunV::gRacRunTime)[3] = 60000;
    Place(5, 119800, 500, 900);
    (*RunV::gRacRunRemindSpeedFlag)[5] = 50;
    main.StartCalRunning();
    // Crossed: 50 beyond the line in a step of 100: 25 ms of the tick.
    EXPECT_EQ((*RunV::gRacRunResult)[1], 3);
    EXPECT_EQ((*RunV::gRacRunTime)[3], 60025);
    EXPECT_TRUE((*RunV::gRacRunFinish)[3]);
    // The nearest runner behind had 120000 - (119850 - floor(0.5 * 50)) to go.
    EXPECT_EQ((*RunV::gRacRunWinDistance)[3], 175);
    EXPECT_EQ(RunV::gRacTempResult, 1);
    EXPECT_EQ(U8Text((*RunV::gRacUserAction)[3]), "");
}

TEST_F(RaceTick, TiesAtTheLine)
{
    Parade();
    Place(2, 119950, 200, 900);
    Place(6, 119950, 600, 900);
    for (int32_t g : {2, 6})
    {
        (*RunV::gRacRunRemindSpeedFlag)[g] = 100;
        (*RunV::gRacRunTime)[g] = 60000;
    }
    main.StartCalRunning();
    EXPECT_EQ((*RunV::gRacRunResult)[1], 2);
    EXPECT_EQ((*RunV::gRacRunResult)[2], 6);
    EXPECT_EQ((*RunV::gRacRunWinDistance)[2], 0);
    EXPECT_EQ((*RunV::gRacRunTime)[2], (*RunV::gRacRunTime)[6]);
}

TEST_F(RaceTick, TimeLimitPlacesTheRestInGateOrder)
{
    Parade();
    const int32_t home[] = {4, 7, 1, 2, 8};
    for (int32_t p = 1; p <= 5; ++p)
    {
        (*RunV::gRacRunResult)[p] = home[p - 1];
        (*RunV::gRacRunFinish)[home[p - 1]] = true;
        (*RunV::gRacRunTime)[home[p - 1]] = 70000 + p * 100;
    }
    RunV::gRacTempResult = 5;
    (*RunV::gRacRunTime)[3] = 73001;
    main.StartCalRunning();
    EXPECT_EQ(RunV::gRacStatus, 9);
    EXPECT_EQ((*RunV::gRacRunResult)[6], 3);
    EXPECT_EQ((*RunV::gRacRunResult)[7], 5);
    EXPECT_EQ((*RunV::gRacRunResult)[8], 6);
    EXPECT_EQ((*RunV::gRacRunTime)[3], -6);
    EXPECT_EQ((*RunV::gRacRunTime)[5], -7);
    EXPECT_EQ((*RunV::gRacRunTime)[6], -8);
    for (int32_t p = 5; p <= 7; ++p)
        EXPECT_EQ((*RunV::gRacRunWinDistance)[(*RunV::gRacRunResult)[p]], 9999);
}

// The time limit ends the race as soon as any runner of the field, in
// whichever place of the field, has run longer; a runner outside the field
// does not count, and a time at the limit is still within it.
TEST_F(RaceTick, TheTimeLimitEndsTheRaceWhicheverRunnerOfTheFieldPassesIt)
{
    const int64_t limit = RunV::gRacLastTime;
    const struct
    {
        int64_t time;
        bool ends;
    } times[] = {
        {limit, false},
        {limit + 1, true},
        {limit - 1, false},
        {std::numeric_limits<int64_t>::max(), true},
        {std::numeric_limits<int64_t>::min(), false},
        {-limit - 1, false},
        {0, false},
    };
    for (const int32_t field : {8, 5, 1})
        for (int32_t g = 1; g <= 8; ++g)
            for (const auto& t : times)
            {
                RunV::gNoofRacingHorse = field;
                RunV::gRacStatus = 8;
                Parade();
                for (int32_t k = 1; k <= 8; ++k)
                    (*RunV::gRacRunTime)[k] = 1000;
                (*RunV::gRacRunTime)[g] = t.time;
                main.StartCalRunning();
                const bool ended = RunV::gRacStatus == 9;
                EXPECT_EQ(ended, t.ends && g <= field) << field << " " << g << " " << t.time;
            }
    RunV::gNoofRacingHorse = 8;
}

// A tick without a runner at the line clears the list of the runners that
// crossed in it for the whole field, and no further.
TEST_F(RaceTick, ATickClearsTheListOfCrossersOfTheField)
{
    for (const int32_t field : {8, 7, 3})
    {
        RunV::gNoofRacingHorse = field;
        Parade();
        for (int32_t k = 0; k <= 8; ++k)
            (*RunV::gRacRunTempResult)[k] = 10 + k;
        main.StartCalRunning();
        EXPECT_EQ((*RunV::gRacRunTempResult)[0], 10) << field;
        for (int32_t k = 1; k <= 8; ++k)
            EXPECT_EQ((*RunV::gRacRunTempResult)[k], k <= field ? 0 : 10 + k) << field << " " << k;
    }
    RunV::gNoofRacingHorse = 8;
}

// A runner still held in the stalls (a start delay above 0) only counts
// its delay down, a runner out of them takes its step, and the clock runs
// for every runner not yet home, in whichever place of the field the
// runners held or home are.
TEST_F(RaceTick, ATickMovesTheRunnersOutOfTheStallsAndClocksThoseNotHome)
{
    const int32_t most = std::numeric_limits<int32_t>::max(), least = std::numeric_limits<int32_t>::min();
    const struct
    {
        const char* name;
        std::vector<int32_t> delay;  // runners 1 to 8
        std::vector<bool> home;
    } cases[] = {
        {"all running", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"first held", {1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"last held", {0, 0, 0, 0, 0, 0, 0, 40}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"fifth held long", {0, 0, 0, 0, most, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"delays below 0", {-7, least, -1, 0, -100, 0, -3, least}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"all held", {7, 8, 9, 10, 11, 12, 13, 14}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"first home", {0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"last home", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 1}},
        {"all home", {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"held and home", {0, 3, 0, 0, 0, 0, 9, 0}, {0, 1, 0, 1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        Parade();
        for (int32_t g = 1; g <= 8; ++g)
        {
            (*RunV::gRacRunGateDelate)[g] = c.delay[size_t(g - 1)];
            (*RunV::gRacRunFinish)[g] = c.home[size_t(g - 1)];
            (*RunV::gRacRunRemindSpeedFlag)[g] = 10;
            (*RunV::gRacRunTime)[g] = 1000;
        }
        main.StartCalRunning();
        for (int32_t g = 1; g <= 8; ++g)
        {
            const int32_t delay = c.delay[size_t(g - 1)];
            const bool held = delay > 0;
            EXPECT_EQ((*RunV::gRacRunGateDelate)[g], held ? delay - 7 : delay) << c.name << " " << g;
            EXPECT_EQ((*RunV::gRacRunHor)[g], 1000.0f * float(g) + (held ? 0.0f : 10.0f)) << c.name << " " << g;
            EXPECT_EQ((*RunV::gRacRunRemindCount)[g], held ? 5 : 4) << c.name << " " << g;
            EXPECT_EQ((*RunV::gRacRunTime)[g], c.home[size_t(g - 1)] ? 1000 : 1050) << c.name << " " << g;
        }
    }
}

TEST_F(RaceTick, EqualTimesAreSeparated)
{
    struct Case
    {
        std::vector<int64_t> times, expected;
        std::vector<int64_t> margins;  // of places 1 to 7 after the end
    };
    const Case cases[] = {
        {{60000, 60000, 60000, 60400, 61000, 61100, 61200, 61300},
         {60000, 60000, 60001, 60400, 61000, 61100, 61200, 61300},
         {0, 1, 50, 50, 50, 50, 50}},
        {{60000, 60000, 60100, 60200, 61000, 61100, 61200, 61300},
         {60000, 60000, 60100, 60200, 61000, 61100, 61200, 61300},
         {0, 50, 50, 50, 50, 50, 50}},
        {{60000, 60100, 60200, 60200, 60200, 61100, 61200, 61300},
         {60000, 60100, 60200, 60201, 60202, 61100, 61200, 61300},
         {50, 50, 1, 1, 50, 50, 50}},
    };
    for (const Case& c : cases)
    {
        Parade();
        for (int32_t p = 1; p <= 8; ++p)
        {
            (*RunV::gRacRunResult)[p] = p;
            (*RunV::gRacRunFinish)[p] = true;
            (*RunV::gRacRunTime)[p] = c.times[size_t(p - 1)];
            (*RunV::gRacRunWinDistance)[p] = p == 1 && c.margins[0] == 0 ? 0 : 50;
            Place(p, 200000, float(p) * 100.0f, 0.0f);
        }
        main.StartCalRunning();
        for (int32_t p = 1; p <= 8; ++p)
            EXPECT_EQ((*RunV::gRacRunTime)[p], c.expected[size_t(p - 1)]) << p;
        for (int32_t p = 1; p <= 7; ++p)
            EXPECT_EQ((*RunV::gRacRunWinDistance)[p], c.margins[size_t(p - 1)]) << p;
        EXPECT_EQ(RunV::gRacStatus, 9);
    }
}

TEST_F(RaceTick, TheRunnerUpdateSplitsACycle)
{
    Parade();
    Place(1, 50000, 500, 900);
    (*RunV::gRacRunRemindCount)[1] = 10;
    (*RunV::gRacRunRemindSpeedFlag)[1] = 80;
    (*RunV::gRacRunRemindSpeedMod)[1] = 7.5f;
    (*RunV::gRacRunRemindSpeed)[1] = 807.5f;
    (*RunV::gRacRunRemindLeft)[1] = 25;
    (*RunV::gRacRunRemindLeftFlag)[1] = 2;
    (*RunV::gRacRunRemindLeftMod)[1] = 5;
    std::vector<float> steps, lateral;
    for (int tick = 0; tick < 10; ++tick)
    {
        const float hor = (*RunV::gRacRunHor)[1], ver = (*RunV::gRacRunVer)[1];
        main.getHorsePosition(1);
        steps.push_back((*RunV::gRacRunHor)[1] - hor);
        lateral.push_back((*RunV::gRacRunVer)[1] - ver);
    }
    EXPECT_EQ(steps, (std::vector<float>{81, 81, 81, 81, 81, 81, 81, 81, 80, 80}));
    EXPECT_EQ(lateral, (std::vector<float>{3, 3, 3, 3, 3, 2, 2, 2, 2, 2}));
    EXPECT_EQ((*RunV::gRacRunRemindSpeed)[1], -0.5f);
    EXPECT_EQ((*RunV::gRacRunRemindCount)[1], 0);
}

// The tick on the elements of the whole field moves every runner as the
// runner update on checked reads does, one runner after the other: over
// bunched fields where runners block each other, sideways plans both
// ways, the last tick of a cycle (its blocking reactions), odd lanes and
// distances short of the line, runners already home, and a field of
// eight (its blocks in line) and of fewer.
TEST_F(RaceTick, ATickOnTheElementsMovesTheFieldAsTheCheckedRunnerUpdate)
{
    std::mt19937 random(4512);
    const float odd[] = {-0.0f, -3.0e38f, std::numeric_limits<float>::quiet_NaN(), 3.0e38f,
                         std::numeric_limits<float>::infinity()};
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    struct State
    {
        std::vector<float> hor, ver, tempHor, speedMod, speedBudget;
        std::vector<int32_t> count, left, right, frontNext;
        std::vector<int64_t> time;
        int32_t named, ahead;
    };
    const auto capture = [] {
        State s;
        for (int32_t g = 0; g <= 8; ++g)
        {
            s.hor.push_back((*RunV::gRacRunHor)[g]);
            s.ver.push_back((*RunV::gRacRunVer)[g]);
            s.tempHor.push_back((*RunV::gRacRunTempHor)[g]);
            s.speedMod.push_back((*RunV::gRacRunRemindSpeedMod)[g]);
            s.speedBudget.push_back((*RunV::gRacRunRemindSpeed)[g]);
            s.count.push_back((*RunV::gRacRunRemindCount)[g]);
            s.left.push_back((*RunV::gRacRunRemindLeft)[g]);
            s.right.push_back((*RunV::gRacRunRemindRight)[g]);
            s.frontNext.push_back((*RunV::gRacRunRemindFrontNext)[g]);
            s.time.push_back((*RunV::gRacRunTime)[g]);
        }
        s.named = RunV::gCFHRetHorseNo;
        s.ahead = RunV::gCFHNoofFrontHorse;
        return s;
    };
    int64_t held = 0, moved = 0;
    for (int32_t layout = 0; layout < 300; ++layout)
    {
        const int32_t field = layout % 3 == 2 ? int32_t(1 + random() % 7) : 8;
        std::vector<float> hor(9), ver(9), speed(9), mod(9);
        std::vector<int32_t> count(9), flag(9), left(9), right(9), share(9), rest(9);
        std::vector<bool> home(9);
        for (int32_t g = 1; g <= 8; ++g)
        {
            hor[g] = 20000.0f + float(random() % 9) * 80.0f + float(random() % 3);
            ver[g] = 400.0f + float(random() % 7) * 41.0f;
            speed[g] = 850.0f + float(random() % 100);
            count[g] = int32_t(1 + random() % 9);
            flag[g] = int32_t(60 + random() % 40);
            mod[g] = float(random() % 4) * 0.5f;
            const int32_t side = int32_t(random() % 3);
            left[g] = side == 1 ? int32_t(random() % 30) : 0;
            right[g] = side == 2 ? int32_t(random() % 30) : 0;
            share[g] = int32_t(random() % 4);
            rest[g] = int32_t(random() % 3);
            home[g] = random() % 13 == 0;
            if (random() % 23 == 0)
                ver[g] = odd[random() % 5];
            if (random() % 37 == 0)
                hor[g] = odd[random() % 2];
        }
        const auto setUp = [&] {
            RunV::gNoofRacingHorse = field;
            Parade();
            for (int32_t g = 1; g <= 8; ++g)
            {
                Place(g, hor[g], ver[g], speed[g]);
                (*RunV::gRacRunRemindCount)[g] = count[g];
                (*RunV::gRacRunRemindSpeedFlag)[g] = flag[g];
                (*RunV::gRacRunRemindSpeedMod)[g] = mod[g];
                (*RunV::gRacRunRemindSpeed)[g] = 800.0f;
                (*RunV::gRacRunRemindLeft)[g] = left[g];
                (*RunV::gRacRunRemindLeftFlag)[g] = share[g];
                (*RunV::gRacRunRemindLeftMod)[g] = rest[g];
                (*RunV::gRacRunRemindRight)[g] = right[g];
                (*RunV::gRacRunRemindRightFlag)[g] = share[g];
                (*RunV::gRacRunRemindRightMod)[g] = rest[g];
                (*RunV::gRacRunRemindFrontNext)[g] = 0;
                (*RunV::gRacRunTime)[g] = 1000;
                (*RunV::gRacRunFinish)[g] = home[g];
            }
            RunV::gCFHRetHorseNo = RunV::gCFHNoofFrontHorse = -5;
        };
        setUp();
        main.StartCalRunning();
        const State tick = capture();
        setUp();
        for (int32_t g = 1; g <= field; ++g)
        {
            (*RunV::gRacRunTempHor)[g] = (*RunV::gRacRunHor)[g];
            main.getHorsePosition(g);
            if ((*RunV::gRacRunFinish)[g])
                continue;
            RunF::CalRacTime(g);
            (*RunV::gRacRunTime)[g] += RunV::gRacTimeFlag;
        }
        const State rule = capture();
        for (int32_t g = 0; g <= 8; ++g)
        {
            ASSERT_EQ(bits(tick.hor[g]), bits(rule.hor[g])) << layout << " " << g;
            ASSERT_EQ(bits(tick.ver[g]), bits(rule.ver[g])) << layout << " " << g;
            ASSERT_EQ(bits(tick.tempHor[g]), bits(rule.tempHor[g])) << layout << " " << g;
            ASSERT_EQ(bits(tick.speedMod[g]), bits(rule.speedMod[g])) << layout << " " << g;
            ASSERT_EQ(bits(tick.speedBudget[g]), bits(rule.speedBudget[g])) << layout << " " << g;
            ASSERT_EQ(tick.count[g], rule.count[g]) << layout << " " << g;
            ASSERT_EQ(tick.left[g], rule.left[g]) << layout << " " << g;
            ASSERT_EQ(tick.right[g], rule.right[g]) << layout << " " << g;
            ASSERT_EQ(tick.frontNext[g], rule.frontNext[g]) << layout << " " << g;
            ASSERT_EQ(tick.time[g], rule.time[g]) << layout << " " << g;
            held += tick.frontNext[g] != 0;
            moved += g <= field && !(tick.hor[g] == hor[g]);
        }
        ASSERT_EQ(tick.named, rule.named) << layout;
        ASSERT_EQ(tick.ahead, rule.ahead) << layout;
    }
    RunV::gNoofRacingHorse = 8;
    // The fields are close enough that steps are held back, and often.
    EXPECT_GT(held, 100);
    EXPECT_GT(moved, 1500);
}

// The room ahead in a tick leaves the runner itself out for any body
// length (none, a negative zero, tiny, huge, infinite, NaN and negative
// lengths, under which a runner's own tail lies ahead of it), for steps
// below 0 to beyond a body, and at distances where the length is below the
// spacing of floats. The tick on the elements moves the field as the
// runner update on checked reads.
TEST_F(RaceTick, TheRoomAheadLeavesTheRunnerOutForAnyBodyLength)
{
    const float kInf = std::numeric_limits<float>::infinity(), kNaN = std::numeric_limits<float>::quiet_NaN();
    const float lengths[] = {320.0f, 0.0f, -0.0f, 1.0e-30f, 3.0e38f, kInf, kNaN, -1.0e-30f, -320.0f, -kInf};
    const float bases[] = {20000.0f, 1.0e10f};
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    std::mt19937 random(977);
    int64_t steps = 0;
    for (const float length : lengths)
        for (const float base : bases)
            for (int32_t layout = 0; layout < 20; ++layout)
            {
                std::vector<float> hor(9), ver(9);
                std::vector<int32_t> count(9), flag(9);
                for (int32_t g = 1; g <= 8; ++g)
                {
                    hor[g] = base + float(random() % 6) * 150.0f;
                    ver[g] = 400.0f + float(random() % 3) * 41.0f;
                    count[g] = int32_t(2 + random() % 5);
                    // Steps from below 0 (a runner that stands) to beyond a body.
                    flag[g] = int32_t(random() % 500) - 100;
                }
                const auto setUp = [&] {
                    Parade();
                    RunV::gRunHorseActualWidth = length;
                    for (int32_t g = 1; g <= 8; ++g)
                    {
                        Place(g, hor[g], ver[g], 900.0f);
                        (*RunV::gRacRunRemindCount)[g] = count[g];
                        (*RunV::gRacRunRemindSpeedFlag)[g] = flag[g];
                        (*RunV::gRacRunRemindFrontNext)[g] = 0;
                        // The far distances are beyond the line: nobody
                        // placed yet, so that the race goes on.
                        (*RunV::gRacRunResult)[g] = 0;
                        (*RunV::gRacRunFinish)[g] = false;
                        (*RunV::gRacRunTime)[g] = 1000;
                    }
                    RunV::gRacTempResult = 0;
                    RunV::gCFHRetHorseNo = RunV::gCFHNoofFrontHorse = -5;
                };
                setUp();
                main.StartCalRunning();
                std::vector<float> tickHor;
                std::vector<int32_t> tickHeld;
                for (int32_t g = 1; g <= 8; ++g)
                {
                    tickHor.push_back((*RunV::gRacRunHor)[g]);
                    tickHeld.push_back((*RunV::gRacRunRemindFrontNext)[g]);
                    steps += !((*RunV::gRacRunHor)[g] == hor[g] + float(flag[g]));
                }
                const int32_t named = RunV::gCFHRetHorseNo, ahead = RunV::gCFHNoofFrontHorse;
                setUp();
                for (int32_t g = 1; g <= 8; ++g)
                {
                    (*RunV::gRacRunTempHor)[g] = (*RunV::gRacRunHor)[g];
                    main.getHorsePosition(g);
                }
                for (int32_t g = 1; g <= 8; ++g)
                {
                    ASSERT_EQ(bits(tickHor[size_t(g - 1)]), bits((*RunV::gRacRunHor)[g]))
                        << length << " " << base << " " << layout << " " << g;
                    ASSERT_EQ(tickHeld[size_t(g - 1)], (*RunV::gRacRunRemindFrontNext)[g])
                        << length << " " << base << " " << layout << " " << g;
                }
                ASSERT_EQ(named, RunV::gCFHRetHorseNo) << length << " " << base << " " << layout;
                ASSERT_EQ(ahead, RunV::gCFHNoofFrontHorse) << length << " " << base << " " << layout;
            }
    RunV::gRunHorseActualWidth = 320.0f;
    // Steps are held back (or lost to the floats' spacing) often enough.
    EXPECT_GT(steps, 200);
}

// On a cycle's last tick the runner reacts to a runner ahead within its
// step before it steps, and the step then takes the room left after the
// reaction: a runner ahead taken off the course leaves the whole step, one
// that stays holds the step to the gap. Without a runner ahead, or before
// the last tick, there is no reaction. The tick on the elements does as
// the runner update on checked reads, in every zone of the course.
TEST_F(RaceTick, ACycleLastTickReactsToTheRunnerAheadBeforeItsStep)
{
    const float w = RunV::gRunHorseActualWidth;
    const float main1 = std::floor(((*RunV::gRacRunDistance)[1] + RunV::gRacControlLFStart) / 2.0f);
    const float window = std::floor((RunV::gRacControlLFStart + RunV::gRacControlLFEnd) / 2.0f);
    const float straight = (*RunV::gRacRunDistance)[4] + 1000.0f;
    ASSERT_LT(main1, RunV::gRacControlLFStart);
    ASSERT_GT(window, RunV::gRacControlLFStart);
    ASSERT_LT(window, (*RunV::gRacRunDistance)[4]);
    const struct
    {
        const char* name;
        float at, gap;     // runner 1's distance; the gap to runner 2's tail
        float speedAhead;  // runner 2's speed (runner 1 runs at 950)
        int32_t count;     // runner 1's ticks left in its cycle
        float step;        // runner 1's step: its whole 60 or the room
        bool offCourse;    // runner 2 is taken off the course
        // The lane holds of runners 1 and 2 and runner 1's side to pass on.
        int32_t holdRunner, holdAhead, side;
    } cases[] = {
        {"far too slow ahead, main zone", main1, 20, 700, 1, 60, true, 0, 0, 0},
        {"too slow ahead, main zone", main1, 20, 800, 1, 20, false, 0, 5, 0},
        {"slower ahead, main zone", main1, 20, 900, 1, 20, false, 5, 0, 0},
        {"level ahead, main zone", main1, 20, 950, 1, 20, false, 0, 0, 0},
        {"too slow ahead, turn window", window, 20, 800, 1, 20, false, 0, 5, 0},
        {"ahead in the straight", straight, 20, 900, 1, 20, false, 0, 0, 2},
        {"far too slow ahead, before the last tick", main1, 20, 700, 2, 20, false, 0, 0, 0},
        {"ahead beyond the step", main1, 80, 700, 1, 60, false, 0, 0, 0},
        {"touching ahead", main1, 0, 700, 1, 60, true, 0, 0, 0},
    };
    struct State
    {
        std::vector<float> hor, ver;
        std::vector<int32_t> left, right, frontNext, stopLR, hitSide, image, imagePrev;
        int32_t named, ahead;
        bool operator==(const State&) const = default;
    };
    const auto capture = [] {
        State s;
        for (int32_t g = 0; g <= 8; ++g)
        {
            s.hor.push_back((*RunV::gRacRunHor)[g]);
            s.ver.push_back((*RunV::gRacRunVer)[g]);
            s.left.push_back((*RunV::gRacRunRemindLeft)[g]);
            s.right.push_back((*RunV::gRacRunRemindRight)[g]);
            s.frontNext.push_back((*RunV::gRacRunRemindFrontNext)[g]);
            s.stopLR.push_back((*RunV::gRacUserActionStopLR)[g]);
            s.hitSide.push_back((*RunV::gRacComputerDefaultHitLR)[g]);
            s.image.push_back((*RunV::gRacUserLeftImageCount)[g]);
            s.imagePrev.push_back((*RunV::gRacUserImagePrev)[g]);
        }
        s.named = RunV::gCFHRetHorseNo;
        s.ahead = RunV::gCFHNoofFrontHorse;
        return s;
    };
    for (const auto& c : cases)
    {
        const auto setUp = [&] {
            Parade();
            for (int32_t g = 1; g <= 8; ++g)
            {
                (*RunV::gRacRunRemindFrontNext)[g] = 0;
                (*RunV::gRacRunRemindLeft)[g] = (*RunV::gRacRunRemindRight)[g] = 0;
                (*RunV::gRacUserActionStopLR)[g] = (*RunV::gRacComputerDefaultHitLR)[g] = 0;
                (*RunV::gRacUserLeftImageCount)[g] = (*RunV::gRacUserImagePrev)[g] = 0;
                (*RunV::gRacRunTime)[g] = 1000;
            }
            Place(1, c.at, 300.0f, 950.0f);
            Place(2, c.at + w + c.gap + 1.0f, 300.0f, c.speedAhead);
            (*RunV::gRacRunRemindCount)[1] = c.count;
            (*RunV::gRacRunRemindSpeedFlag)[1] = 60;
            RunV::gCFHRetHorseNo = RunV::gCFHNoofFrontHorse = -5;
        };
        setUp();
        main.StartCalRunning();
        const State tick = capture();
        EXPECT_EQ(tick.hor[1] - c.at, c.step) << c.name;
        EXPECT_EQ(tick.ver[2] == 800.0f, c.offCourse) << c.name;
        EXPECT_EQ(tick.stopLR[1], c.holdRunner) << c.name;
        EXPECT_EQ(tick.stopLR[2], c.holdAhead) << c.name;
        EXPECT_EQ(tick.hitSide[1], c.side) << c.name;
        setUp();
        for (int32_t g = 1; g <= 8; ++g)
        {
            (*RunV::gRacRunTempHor)[g] = (*RunV::gRacRunHor)[g];
            main.getHorsePosition(g);
        }
        EXPECT_TRUE(tick == capture()) << c.name;
    }
}

// The tick reads the runner arrays of the whole field at once only when
// each holds every runner; one made shorter (or taken away) by a script
// fails the tick where the reads of each element fail, after the runners
// before it have had their tick.
template <class T>
void ShortenToSeven(vx::Ref<vx::Array<T>>& array)
{
    auto shorter = vx::New<vx::Array<T>>(8);
    for (int32_t g = 0; g < 8; ++g)
        (*shorter)[g] = (*array)[g];
    array = shorter;
}

TEST_F(RaceTick, ATickOnArraysShorterThanTheFieldFailsAtTheFirstRunnerOutside)
{
    const struct
    {
        const char* name;
        void (*change)();
        bool missing;       // null: the first read fails
        int32_t completed;  // runners whose clock has ticked
    } cases[] = {
        {"start delay", [] { ShortenToSeven(RunV::gRacRunGateDelate); }, false, 7},
        {"distance before", [] { ShortenToSeven(RunV::gRacRunTempHor); }, false, 7},
        {"finished", [] { ShortenToSeven(RunV::gRacRunFinish); }, false, 7},
        {"step remainder", [] { ShortenToSeven(RunV::gRacRunRemindSpeedMod); }, false, 7},
        {"step budget", [] { ShortenToSeven(RunV::gRacRunRemindSpeed); }, false, 7},
        {"lateral plan", [] { ShortenToSeven(RunV::gRacRunRemindRight); }, false, 7},
        {"cycle count", [] { ShortenToSeven(RunV::gRacRunRemindCount); }, false, 7},
        {"clock", [] { ShortenToSeven(RunV::gRacRunTime); }, false, 0},
        // The forward step of the first runner already looks at every lane.
        {"lanes", [] { ShortenToSeven(RunV::gRacRunVer); }, false, 0},
        {"no step remainder", [] { RunV::gRacRunRemindSpeedMod = nullptr; }, true, 0},
        {"no cycle count", [] { RunV::gRacRunRemindCount = nullptr; }, true, 0},
    };
    for (const auto& c : cases)
    {
        RunV::ClassInit();
        RunV::gRacLastTime = 73000;
        Parade();
        for (int32_t g = 1; g <= 8; ++g)
        {
            (*RunV::gRacRunRemindSpeedFlag)[g] = 10;
            (*RunV::gRacRunTime)[g] = 1000;
        }
        c.change();
        if (c.missing)
        {
            EXPECT_THROW(main.StartCalRunning(), vx::NullReferenceException) << c.name;
        }
        else
        {
            EXPECT_THROW(main.StartCalRunning(), vx::IndexOutOfRangeException) << c.name;
        }
        for (int32_t g = 1; g <= 7; ++g)
        {
            const bool ticked = g <= c.completed;
            EXPECT_EQ((*RunV::gRacRunTime)[g], ticked ? 1050 : 1000) << c.name << " " << g;
            EXPECT_EQ((*RunV::gRacRunRemindSpeedFlag)[g], 10) << c.name << " " << g;
            EXPECT_EQ((*RunV::gRacRunHor)[g], 1000.0f * float(g) + (ticked ? 10.0f : 0.0f)) << c.name << " " << g;
        }
        if (c.name != std::string("clock"))
        {
            EXPECT_EQ((*RunV::gRacRunTime)[8], 1000) << c.name;
        }
    }
}

// A tick whose runners all start a cycle takes the arrays of the cycle
// start once only when each holds every runner and the course sections
// their marks; one a script made shorter (or took away) fails the tick
// where the reads of each element fail, after the runners before it have
// had their cycle start and their tick.
TEST_F(RaceTick, CycleStartsOnArraysShorterThanTheFieldFailAtTheFirstRunnerOutside)
{
    enum Fault
    {
        kNone,
        kIndex,
        kNull
    };
    const struct
    {
        const char* name;
        void (*change)();
        Fault fault;
        int32_t completed;  // runners whose clock has ticked
    } cases[] = {
        {"pause of lane moves", [] { ShortenToSeven(RunV::gRacUserActionStopLR); }, kIndex, 7},
        {"top speed", [] { ShortenToSeven(RunV::gRacHORMaxSpeed); }, kIndex, 7},
        {"current top speed", [] { ShortenToSeven(RunV::gRacRunCurMaxSpeed); }, kIndex, 7},
        {"top power at the start", [] { ShortenToSeven(RunV::gRacRunTopPower); }, kIndex, 7},
        {"finishes", [] { ShortenToSeven(RunV::gRacRunFinish); }, kIndex, 7},
        {"forward credit", [] { ShortenToSeven(RunV::gRacRunRemindFrontNext); }, kIndex, 7},
        {"step share", [] { ShortenToSeven(RunV::gRacRunRemindLeftMod); }, kIndex, 7},
        {"rider code", [] { ShortenToSeven(RunV::gRacUserAction); }, kIndex, 7},
        // Read only on the way to the first marks, which these runners have passed.
        {"running style", [] { ShortenToSeven(RunV::gRacHORRunningMethod); }, kNone, 8},
        // Read from the 20 m mark on: the second runner is the first there.
        {"first marks", [] { RunV::gRacFirstDistance = vx::New<vx::Array<float>>(2); }, kIndex, 1},
        // Read only while free running, which these runners are not.
        {"last marks", [] { RunV::gRacLastDistance = vx::New<vx::Array<float>>(8); }, kNone, 8},
        {"run marks", [] { RunV::gRacRunDistance = vx::New<vx::Array<float>>(4); }, kIndex, 0},
        {"pace allowance", [] { ShortenToSeven(RunV::gRacHorRunningMethodAdj1); }, kIndex, 7},
        // Read only by a computer rider in the turn window, or past the
        // first marks, which these runners have not reached.
        {"turn plan", [] { ShortenToSeven(RunV::gRacRunTRPos); }, kNone, 8},
        {"first marks to 400 m", [] { RunV::gRacFirstDistance = vx::New<vx::Array<float>>(4); }, kNone, 8},
        // Read only in the turn window.
        {"turning", [] { ShortenToSeven(RunV::gRacHORTurnRound); }, kNone, 8},
        {"bend marks", [] { RunV::gRacRoundDistance = vx::New<vx::Array<float>>(4); }, kIndex, 0},
        {"pace segment", [] { ShortenToSeven(RunV::gRacRunAvgSpeedCurPart); }, kIndex, 7},
        // Counted only from the first pace segment on, 200 m out.
        {"pace samples", [] { ShortenToSeven(RunV::gRacRunAvgSpeedCount); }, kNone, 8},
        {"no pause of lane moves", [] { RunV::gRacUserActionStopLR = nullptr; }, kNull, 0},
        {"no wind", [] { RunV::gRacRunWind = nullptr; }, kNull, 0},
    };
    for (const auto& c : cases)
    {
        RunV::ClassInit();
        RunV::gRacLastTime = 73000;
        RunV::gRacDistance = 1600.0f;
        Parade();
        for (int32_t g = 1; g <= 8; ++g)
        {
            (*RunV::gRacRunRemindCount)[g] = 0;
            (*RunV::gRacRunTime)[g] = 1000;
            (*RunV::gRacComputerControl)[g] = g % 2 == 0;
        }
        c.change();
        Fault fault = kNone;
        try
        {
            main.StartCalRunning();
        }
        catch (const vx::IndexOutOfRangeException&)
        {
            fault = kIndex;
        }
        catch (const vx::NullReferenceException&)
        {
            fault = kNull;
        }
        int32_t completed = 0;
        while (completed < 8 && (*RunV::gRacRunTime)[completed + 1] == 1050)
            ++completed;
        EXPECT_EQ(fault, c.fault) << c.name;
        EXPECT_EQ(completed, c.completed) << c.name;
        for (int32_t g = 1; g <= 8; ++g)
        {
            const bool ticked = g <= c.completed;
            EXPECT_EQ((*RunV::gRacRunTime)[g], ticked ? 1050 : 1000) << c.name << " " << g;
            if (ticked)
            {
                EXPECT_EQ((*RunV::gRacRunRemindCount)[g], RunV::gRacRunCount - 1) << c.name << " " << g;
            }
        }
    }
}

// The remainder of a cycle's speed budget is the library's, bit for bit:
// near and on whole multiples, below the divisor, across the range of
// budgets and divisors, and for the operands it leaves to the library.
TEST(CycleRemainder, IsTheLibraryRemainderBitForBit)
{
    const auto same = [](float x, float y) {
        const float want = std::fmod(x, y);
        const auto matches = [want](float got) {
            return std::isnan(want) ? std::isnan(got) : std::bit_cast<uint32_t>(want) == std::bit_cast<uint32_t>(got);
        };
        return matches(mainf::Remainder(x, y));
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float edges[] = {0.0f, -0.0f, 1e-45f, 1e-38f, 0.5f, 1.0f, 9.999999f, 10.0f, 10.000001f, 807.5f,
                           8388607.5f, 8388608.0f, 16777215.0f, 3e38f, -5.0f, -807.5f, inf, -inf, nan};
    const float divisors[] = {0.0f, -0.0f, 0.5f, 0.999f, 1.0f, 3.0f, 7.0f, 10.0f, 11.0f, 1e-30f, 8388607.0f,
                              8388608.0f, 1e30f, -10.0f, inf, nan};
    for (float x : edges)
        for (float y : divisors)
            EXPECT_TRUE(same(x, y)) << x << " " << y;
    std::mt19937 random(11);
    int32_t failures = 0;
    for (int32_t k = 0; k < 400000; ++k)
    {
        // Divisors of the cycle (whole numbers) and any others; budgets
        // spread over every exponent, and just beside whole multiples.
        const float y = k % 2 == 0 ? float(1 + random() % 20)
                                   : std::ldexp(1.0f + float(random() % 8388608) / 8388608.0f, int(random() % 24));
        float x = std::ldexp(1.0f + float(random() % 8388608) / 8388608.0f, int(random() % 50) - 26);
        if (k % 3 == 0)
        {
            const float multiple = y * float(1 + random() % 100000);
            x = k % 6 == 0 ? std::nextafter(multiple, 0.0f) : std::nextafter(multiple, inf);
            if (k % 9 == 0)
                x = multiple;
        }
        failures += !same(x, y);
    }
    EXPECT_EQ(failures, 0);
}

// The remainder of a cycle's speed budget by its ticks, from the budget's
// share, is the library's remainder bit for bit: on, beside and between
// whole multiples of every count (just below one, the share is nearest to
// rounding up to it), below the count, across every exponent, for counts from 1
// to beyond 2^23, and for the operands left to the library (zeros, signs,
// NaN, infinities, budgets from 2^23 on, counts below 1).
TEST(CycleRemainder, OfTheShareIsTheLibraryRemainderBitForBit)
{
    const auto same = [](float x, int32_t count) {
        const float want = std::fmod(x, float(count));
        const float got = mainf::RemainderOfShare(x, count, x / float(count));
        return std::isnan(want) ? std::isnan(got) : std::bit_cast<uint32_t>(want) == std::bit_cast<uint32_t>(got);
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float edges[] = {0.0f, -0.0f, 1e-45f, 1e-38f, 0.5f, 1.0f, 9.999999f, 10.0f, 10.000001f, 807.5f,
                           8388607.5f, 8388608.0f, 16777215.0f, 3e38f, -5.0f, -807.5f, inf, -inf, nan};
    const int32_t counts[] = {-10, -1, 0, 1, 2, 3, 7, 10, 11, 1000, 8388607, 8388608, 2147483647};
    for (float x : edges)
        for (int32_t count : counts)
            EXPECT_TRUE(same(x, count)) << x << " " << count;
    std::mt19937 random(81);
    int32_t failures = 0, justBelow = 0;
    for (int32_t k = 0; k < 600000; ++k)
    {
        const int32_t count = k % 3 == 0 ? int32_t(1 + random() % 20)
                              : k % 3 == 1 ? int32_t(1 + random() % 100000)
                                           : int32_t(1 + random() % 8388607);
        float x = std::ldexp(1.0f + float(random() % 8388608) / 8388608.0f, int(random() % 50) - 26);
        if (k % 2 == 0)
        {
            // On and beside a whole multiple below 2^23.
            const float multiple = float(count) * float(1 + random() % std::max(1, 8388607 / count));
            const int32_t steps = int32_t(random() % 4);
            x = multiple;
            for (int32_t s = 0; s < steps; ++s)
                x = std::nextafter(x, k % 4 == 0 ? 0.0f : inf);
        }
        justBelow += x > 0.0f && std::fmod(x, float(count)) > float(count) - 1.0f;
        failures += !same(x, count);
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(justBelow, 20000);
}

// The whole share of a cycle's speed budget is the cut of the floor of the
// share, for every share: zeros, just below and on whole numbers, across
// every exponent, at and past the limits of a whole number, below zero,
// NaN and infinities (the cut makes NaN 0 and clamps to the limits).
TEST(CycleShare, IsTheCutOfTheFloorForEveryShare)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float edges[] = {0.0f, -0.0f, 1e-45f, -1e-45f, 0.5f, 0.99999994f, 1.0f, 1.0000001f, 2.5f, 79.99999f,
                           80.0f, 8388607.5f, 8388608.0f, 16777217.0f, 2147483520.0f, 2147483648.0f,
                           4294967296.0f, 3e38f, -0.5f, -1.0f, -1.5f, -2147483648.0f, -2147483904.0f, -3e38f,
                           inf, -inf, nan, -nan};
    for (float q : edges)
        EXPECT_EQ(mainf::WholeShare(q), RunF::Cut(std::floor(q))) << q;
    std::mt19937 random(29);
    int32_t failures = 0;
    for (int32_t k = 0; k < 400000; ++k)
    {
        // Shares over every exponent of either sign, and beside whole
        // numbers; every bit pattern now and then.
        const float magnitude = std::ldexp(1.0f + float(random() % 8388608) / 8388608.0f, int(random() % 72) - 40);
        float q = k % 4 == 0 ? -magnitude : magnitude;
        if (k % 3 == 0)
            q = std::nextafter(std::floor(q), k % 2 == 0 ? inf : -inf);
        if (k % 5 == 0)
            q = std::bit_cast<float>(uint32_t(random()));
        failures += mainf::WholeShare(q) != RunF::Cut(std::floor(q));
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(RaceTick, RiderTextsAtACycleStartJoinThePreviousCode)
{
    const struct
    {
        const char* previous;  // null: never set
        const char* action;
        const char* joined;
        const char* previousAfter;
        int32_t image;
    } cases[] = {
        {"1", "1", "11", "11", 3},   {nullptr, "1", "1", "", 2}, {" ", "1", " 1", "", 2},
        {"1", "6", "16", "66", 12},  {"4", "66", "466", "66", 12}, {"", "5", "5", "55", 10},
        {"4", "4", "44", "", 4},     {"x", "22", "x22", "", 6},  {"2", "122", "222", "", 6},
    };
    // Twice: the second round gets the joins made in the first.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases)
        {
            RiderAtCycleStart(c.previous ? vx::String(c.previous) : vx::String());
            (*RunV::gRacUserAction)[1] = c.action;
            main.lTempAction = vx::String();
            main.getHorsePosition(1);
            EXPECT_EQ(U8Text(main.lTempAction), c.joined) << c.action;
            EXPECT_EQ(U8Text((*RunV::gRacUserActionPrev)[1]), c.previousAfter) << c.action;
            EXPECT_EQ((*RunV::gRacRunImageNo)[1], c.image) << c.action;
            EXPECT_FALSE((*RunV::gRacUserAction)[1].IsNull());
            EXPECT_EQ(U8Text((*RunV::gRacUserAction)[1]), "");
        }
    // A runner without an action (too slow for the rider to steer it): the
    // " " of no action, and the action is the empty text, never null.
    Parade();
    Place(1, 30000, 500, 0);
    (*RunV::gRacComputerControl)[1] = false;
    (*RunV::gRacRunRemindCount)[1] = 0;
    (*RunV::gRacUserAction)[1] = vx::String();
    main.getHorsePosition(1);
    EXPECT_EQ(U8Text((*RunV::gRacUserActionPrev)[1]), " ");
    EXPECT_FALSE((*RunV::gRacUserAction)[1].IsNull());
}

// The join of a cycle start's rider is written into whatever the last join
// left: nothing, the empty text, a text of the same units that is not the
// shared one, another code, a long text, the previous code's own text, or
// the very shared text of this join, which is kept as it is. Short, code
// and long joins alike come out as the previous code followed by the
// action, and a join made twice is the same shared text.
TEST_F(RaceTick, RiderJoinsAreWrittenOverAnyLastJoin)
{
    struct Case
    {
        const char* previous;
        const char* action;
    };
    const Case cases[] = {{"1", "1"}, {"4", "4"}, {" ", "4"}, {"1", "6"}, {"4", "66"}, {"x", "22"}, {"", "5"}, {"abc", "44"}};
    const auto join = [&](const Case& c, const vx::String& last) {
        RiderAtCycleStart(c.previous);
        (*RunV::gRacUserAction)[1] = c.action;
        main.lTempAction = last;
        main.getHorsePosition(1);
        return main.lTempAction;
    };
    int32_t kept = 0;
    for (const Case& c : cases)
    {
        const std::string want = std::string(c.previous) + c.action;
        const vx::String first = join(c, vx::String());
        ASSERT_EQ(U8Text(first), want);
        const vx::String lasts[] = {vx::String(),     vx::String(""),   vx::String(want.c_str()), vx::String("3"),
                                    vx::String("123456789"), vx::String(c.previous), first};
        for (const vx::String& last : lasts)
        {
            const vx::String joined = join(c, last);
            EXPECT_EQ(U8Text(joined), want) << want << " over '" << U8Text(last) << "'";
            // Short joins are shared: the same text as the first time.
            if (want.size() <= 4)
            {
                EXPECT_EQ(joined.Object().Get(), first.Object().Get()) << want << " over '" << U8Text(last) << "'";
            }
            kept += last.Object().Get() == first.Object().Get() && joined.Object().Get() == last.Object().Get();
        }
    }
    EXPECT_GT(kept, 0);
}

TEST_F(RaceTick, ManyDistinctRiderTextsJoinAsTheirUnits)
{
    // Short joins are shared, the first ones made of each: joins of more
    // distinct texts than are shared, of one to four units (some of them
    // codes), asked again in later rounds and in another order, each give
    // the previous text followed by the code.
    std::vector<std::string> previous;
    for (const char* head : {"", "p", "q7", "5", "55", " "})
        for (char unit = 'A'; unit <= 'Z'; ++unit)
            previous.push_back(std::string(head) + unit);
    std::mt19937 random(5150);
    int32_t joins = 0;
    for (int round = 0; round < 3; ++round)
    {
        std::shuffle(previous.begin(), previous.end(), random);
        for (const std::string& before : previous)
            for (const char* action : {"4", "44"})
            {
                Parade();
                Place(1, 30000, 500, 900);
                (*RunV::gRacComputerControl)[1] = false;
                (*RunV::gRacRunRemindCount)[1] = 0;
                (*RunV::gRacUserLeftImageCount)[1] = 0;
                (*RunV::gRacUserActionPrev)[1] = vx::String(before.c_str());
                (*RunV::gRacUserAction)[1] = action;
                main.lTempAction = vx::String();
                main.getHorsePosition(1);
                ASSERT_EQ(U8Text(main.lTempAction), before + action) << round;
                ++joins;
            }
    }
    EXPECT_GT(joins, 600);
}

TEST_F(RaceTick, RiderJoinsOfTheVerySameTextsAndOfTextsMadeAfresh)
{
    // The same text objects joined again in later rounds, in another order
    // and among more of them than are kept, give the join of their units,
    // a shared one (the same text when made twice over) the same shared
    // text each time after; texts made afresh and let
    // go of after their join (their places taken by the next ones) give
    // the join of their own units, never that of a text gone before them.
    const auto join = [&](const vx::String& before, const vx::String& action) {
        Parade();
        Place(1, 30000, 500, 900);
        (*RunV::gRacComputerControl)[1] = false;
        (*RunV::gRacRunRemindCount)[1] = 0;
        (*RunV::gRacUserLeftImageCount)[1] = 0;
        (*RunV::gRacUserActionPrev)[1] = before;
        (*RunV::gRacUserAction)[1] = action;
        main.lTempAction = vx::String();
        main.getHorsePosition(1);
        return main.lTempAction;
    };
    std::vector<vx::String> previous;
    for (const char* head : {"", "4", "5", "q", " "})
        for (char unit = 'A'; unit <= 'Z'; ++unit)
            previous.push_back(vx::String((std::string(head) + unit).c_str()));
    previous.push_back(vx::String());
    previous.push_back(vx::String(""));
    std::vector<vx::String> actions = {vx::String("4"), vx::String("44")};
    for (char unit = 'A'; unit <= 'T'; ++unit)
        actions.push_back(vx::String((std::string("4") + unit).c_str()));
    std::vector<const vx::StringObject*> firstShared(previous.size() * actions.size(), nullptr);
    std::mt19937 random(8086);
    std::vector<size_t> order(previous.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    int32_t sharedAgain = 0;
    for (int round = 0; round < 3; ++round)
    {
        std::shuffle(order.begin(), order.end(), random);
        for (const size_t i : order)
            for (size_t k = 0; k < actions.size(); ++k)
            {
                const std::string want = U8Text(previous[i]) + U8Text(actions[k]);
                const vx::String joined = join(previous[i], actions[k]);
                ASSERT_EQ(U8Text(joined), want) << round;
                const vx::StringObject*& first = firstShared[actions.size() * i + k];
                if (round == 0)
                {
                    if (join(previous[i], actions[k]).Object().Get() == joined.Object().Get())
                        first = joined.Object().Get();
                    continue;
                }
                if (first == nullptr)
                    continue;
                EXPECT_EQ(joined.Object().Get(), first) << want << " " << round;
                ++sharedAgain;
            }
    }
    // At least the joins that spell a code (after the null and the empty
    // text), in both later rounds: the other short joins are shared only
    // while the shared texts are not all made.
    EXPECT_GE(sharedAgain, 8);
    for (int32_t k = 0; k < 300; ++k)
    {
        std::string units(1 + random() % 3, ' ');
        for (char& unit : units)
            unit = char('0' + random() % 8);
        ASSERT_EQ(U8Text(join(vx::String(units.c_str()), actions[k % 2])), units + U8Text(actions[k % 2])) << k;
    }
}

// The rider's actions (drive, lane moves, restraint, whips) at a cycle start
// on the arrays taken for the tick leave what the checked cycle start
// leaves: every code after every previous code, early, in the turn-lane
// window, on the straight and leading in the last 100 m, for riders of
// every control, with and without a runner alongside on either side, with
// the images' cool-down running or not and random draws played alike.
TEST_F(RaceTick, RiderActionsOnTheTakenArraysAsChecked)
{
    const char* const codes[] = {"1", "11", "2", "22", "3", "33", "4", "44", "5", "55", "6", "66"};
    const char* const previous[] = {"", "1", "11", "4", "5", "55", "6", "66", "x6"};
    const float distances[] = {(*RunV::gRacFirstDistance)[1] - 500.0f, (*RunV::gRacFirstDistance)[1] + 3000.0f,
                               RunV::gRacControlLFStart + 100.0f, (*RunV::gRacRunDistance)[4] + 2000.0f,
                               (*RunV::gRacLastDistance)[1] + 9500.0f};
    struct Rider
    {
        int32_t control, coolDown, imagePrev;
        float besideLane;  // the lane of runner 2 level with runner 1; 0 for none
    };
    const Rider riders[] = {{5, 0, 0, 0.0f}, {50, 2, 4, 500.0f + RunV::gRunHorseActualHeight + 3.0f},
                            {100, 1, 5, 500.0f - RunV::gRunHorseActualHeight - 3.0f}, {-1, 3, 9, 0.0f}};
    // Everything the rider's action and the settlement write, runner by runner.
    const auto snapshot = [&] {
        std::vector<uint32_t> state;
        for (int32_t g = 1; g <= 8; ++g)
        {
            for (const auto* field : {&RunV::gRacRunCurSpeed, &RunV::gRacRunCurTopPower, &RunV::gRacRunCurPower,
                                      &RunV::gRacRunRemindSpeed, &RunV::gRacRunRemindSpeedMod})
                state.push_back(std::bit_cast<uint32_t>((**field)[g]));
            for (const auto* field : {&RunV::gRacRunCurMaxSpeed, &RunV::gRacRunImageNo, &RunV::gRacRunRemindLeft,
                                      &RunV::gRacRunRemindRight, &RunV::gRacUserActionLRClick,
                                      &RunV::gRacUserImagePrev, &RunV::gRacUserLeftImageCount,
                                      &RunV::gRacRunRemindSpeedFlag, &RunV::gRacRunRemindLeftFlag,
                                      &RunV::gRacRunRemindRightFlag})
                state.push_back(uint32_t((**field)[g]));
        }
        return state;
    };
    // Every array a tick's cycle start may change, restored before each
    // run: a cycle start also keeps the runner's pace, spurt and power.
    std::vector<std::function<void()>> restore;
    const auto keep = [&restore](auto& field) {
        auto copy = std::make_shared<std::vector<std::remove_reference_t<decltype((*field)[0])>>>();
        for (int32_t i = 0; i < field->Length(); ++i)
            copy->push_back((*field)[i]);
        restore.push_back([&field, copy] {
            for (int32_t i = 0; i < field->Length(); ++i)
                (*field)[i] = (*copy)[size_t(i)];
        });
    };
#define VX_TEST_KEEP(T, Name, field) keep(RunV::field);
    VX_CYCLE_RUNNER_ARRAYS(VX_TEST_KEEP)
#undef VX_TEST_KEEP
    for (auto* field : {&RunV::gRacRunAvgSpeed1, &RunV::gRacRunAvgSpeed2, &RunV::gRacRunAvgSpeed3,
                        &RunV::gRacRunAvgSpeed4, &RunV::gRacRunAvgSpeed5, &RunV::gRacRunAvgSpeedFast1,
                        &RunV::gRacRunAvgSpeedFast2, &RunV::gRacRunAvgSpeedFast3, &RunV::gRacRunAvgSpeedFast4,
                        &RunV::gRacRunAvgSpeedFast5, &RunV::gRacRunAvgPos1, &RunV::gRacRunAvgPos2,
                        &RunV::gRacRunAvgPos3, &RunV::gRacRunAvgPos4, &RunV::gRacRunAvgPos5, &RunV::gRacRunTempHor})
        keep(*field);
    keep(RunV::gRacUserImagePrev);
    keep(RunV::gRacRunGateDelate);
    keep(RunV::gRacRunTime);
    keep(RunV::gRacUserActionPrev);
    int32_t compared = 0, whips = 0;
    for (const char* code : codes)
        for (const char* before : previous)
            for (const float d : distances)
                for (const Rider& rider : riders)
                {
                    std::vector<uint32_t> states[2];
                    std::string texts[2];
                    for (const bool taken : {false, true})
                    {
                        for (const auto& back : restore)
                            back();
                        Parade();
                        Place(1, d, 500.0f, 960.0f);
                        if (rider.besideLane != 0.0f)
                            Place(2, d, rider.besideLane, 900.0f);
                        (*RunV::gRacComputerControl)[1] = false;
                        (*RunV::gRacRunRemindCount)[1] = 0;
                        (*RunV::gRacHORControl)[1] = rider.control;
                        (*RunV::gRacUserLeftImageCount)[1] = rider.coolDown;
                        (*RunV::gRacUserImagePrev)[1] = rider.imagePrev;
                        (*RunV::gRacUserActionClickFlag)[1] = 12.5f;
                        (*RunV::gRacRunCurTopPower)[1] = 200.0f;
                        (*RunV::gRacUserActionPrev)[1] = before;
                        (*RunV::gRacUserAction)[1] = code;
                        main.lTempAction = vx::String();
                        main.lWinAction = true;
                        RunV::gRacRunTheFastestHorseNo = 0;
                        PlayDraws({0.3f, 0.9f, 0.6f});
                        // The tick's cycle start takes the arrays; one of
                        // them too short (the computer rider's, which this
                        // runner's rider never reads) sends it through the
                        // checked arrays.
                        const auto kept = RunV::gRacHorRunningMethodAdj3;
                        if (!taken)
                            RunV::gRacHorRunningMethodAdj3 = vx::New<vx::Array<float>>(1);
                        {
                            mainf::CycleArrays arrays(RunV::gNoofRacingHorse);
                            ASSERT_EQ(arrays.Ready(RunV::gNoofRacingHorse), taken);
                        }
                        main.StartCalRunning();
                        RunV::gRacHorRunningMethodAdj3 = kept;
                        states[taken] = snapshot();
                        texts[taken] = U8Text(main.lTempAction) + "|" + U8Text((*RunV::gRacUserActionPrev)[1]) + "|" +
                                       U8Text((*RunV::gRacUserAction)[1]) + "|" + (main.lWinAction ? "win" : "-") +
                                       "|" + std::to_string(draws()) + "|" +
                                       std::to_string(RunV::gRacRunTheFastestHorseNo);
                    }
                    const std::string where = std::string(code) + " after '" + before + "' at " + std::to_string(d) +
                                              " control " + std::to_string(rider.control);
                    EXPECT_EQ(states[1], states[0]) << where;
                    EXPECT_EQ(texts[1], texts[0]) << where;
                    whips += code[0] == '5' || code[0] == '6';
                    ++compared;
                }
    EXPECT_EQ(compared, 12 * 9 * 5 * 4);
    EXPECT_GT(whips, 0);
}

TEST_F(RaceTick, StartBlendAndRiderCodesAtACycleStart)
{
    Parade();
    // Running method 1 with starting 60: limit 3000; at 1500 the cycle
    // speed is pulled halfway toward the start speed.
    Place(1, 1500, 500, 900);
    (*RunV::gRacHORRunningMethod)[1] = 1;
    (*RunV::gRacHORStarting)[1] = 60;
    (*RunV::gRacHORMaxSpeed)[1] = 1000;
    (*RunV::gRacRunCurMaxSpeed)[1] = 1000;
    (*RunV::gRacRunCurTopPower)[1] = 350;
    (*RunV::gRacRunTopPower)[1] = 350;
    (*RunV::gRacRunCurPower)[1] = 100000;
    (*RunV::gRacComputerControl)[1] = false;
    (*RunV::gRacUserAction)[1] = "";
    (*RunV::gRacRunRemindCount)[1] = 0;
    RunV::gRacDistance = 1000;  // no drift toward the rail
    main.getHorsePosition(1);
    // Decay first (900 > 920? no), so the cycle speed is 900 before the
    // blend: 900 - (900 - 700) * 0.5 = 800, then the first step of 80.
    EXPECT_EQ((*RunV::gRacRunRemindSpeed)[1], 800.0f - 80.0f);
    EXPECT_EQ(U8Text((*RunV::gRacUserActionPrev)[1]), " ");
    // "122" is cut to "22": a strong move left.
    RunV::gRacDistance = 1200;
    RunF::PrepareDistance();
    Place(1, 30000, 500, 900);
    (*RunV::gRacUserAction)[1] = "122";
    (*RunV::gRacRunRemindCount)[1] = 0;
    (*RunV::gRacUserLeftImageCount)[1] = 0;
    main.getHorsePosition(1);
    EXPECT_EQ((*RunV::gRacRunImageNo)[1], 6);
    EXPECT_EQ((*RunV::gRacUserLeftImageCount)[1], 4);
    EXPECT_EQ((*RunV::gRacRunRemindLeft)[1], 80 - 8);
    EXPECT_EQ(U8Text((*RunV::gRacUserAction)[1]), "");
}
}
