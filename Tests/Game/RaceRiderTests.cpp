// The computer rider: its speed and lane actions, the phases of a race and
// the place plans, the player's drift to the rail, and the home-straight
// whip with its rhythm, plans, forced whips and hand.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Game/MainFCycle.h"
#include "Tests/Game/RaceTestSupport.h"

namespace
{
class ComputerRider : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        ClearField();
        Course(1600, 1);
        for (int32_t n = 1; n <= 8; ++n)
        {
            (*RunV::gRacComputerControl)[n] = true;
            (*RunV::gRacRunCurMaxSpeed)[n] = 1000;
            (*RunV::gRacHORMaxSpeed)[n] = 1000;
            (*RunV::gRacHorRunningMethodAdj1)[n] = 125;
            (*RunV::gRacHorRunningMethodAdj2)[n] = 125;
            (*RunV::gRacHorRunningMethodAdj3)[n] = 125;
            (*RunV::gRacHorRunningMethodLeftMove)[n] = 1e9f;
            (*RunV::gRacRunCurTopPower)[n] = 300;
            (*RunV::gRacComputerDefaultHitLR)[n] = 1;
            (*RunV::gRacUserAction)[n] = "";
            (*RunV::gRacHorTempLastClickLR)[n] = "";
        }
    }
    std::string Ride(int32_t n)
    {
        RunF::ComputerControl(n, false, (*RunV::gRacComputerControl)[n]);
        return U8Text((*RunV::gRacUserAction)[n]);
    }
};

TEST_F(ComputerRider, PushAndEaseHoldTheTargetBand)
{
    struct Case
    {
        float speed;
        bool strong;
        const char* push;
        const char* ease;
    };
    for (const Case& c : {Case{779, true, "11", ""}, Case{780, true, "1", ""}, Case{780, false, "1", ""},
                          Case{794.9f, true, "1", ""}, Case{795, true, "", ""}, Case{800, true, "", ""},
                          Case{800.01f, true, "", "4"}, Case{900, true, "", "4"}, Case{700, false, "1", ""}})
    {
        (*RunV::gRacRunCurSpeed)[1] = c.speed;
        EXPECT_EQ(U8Text(RunF::ComputerPushHorse(1, 800, c.strong)), c.push) << c.speed;
        EXPECT_EQ(U8Text(RunF::ComputerStopHorse(1, 800, c.strong)), c.ease) << c.speed;
    }
}

TEST_F(ComputerRider, APhasesPaceStepPushesElseEases)
{
    // In each phase that paces the runner on its allowance, its code is the
    // push toward the target when there is one, else the ease down to it:
    // at the edges of the push bands and of the target, and for speeds that
    // compare with nothing or are beyond every band.
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        float d;
        bool strong;
    } phases[] = {{"start", 5000, true}, {"middle", 50000, false}, {"home turn", 0, true}};
    const float target = 1000.0f - 125.0f;
    const float speeds[] = {target - 20.0f, std::nextafter(target - 20.0f, -inf), target - 5.0f,
                            std::nextafter(target - 5.0f, -inf), target, std::nextafter(target, inf),
                            std::nextafter(target, -inf), target + 100.0f, 0.0f, -inf, inf,
                            std::numeric_limits<float>::quiet_NaN()};
    int32_t eased = 0, pushed = 0;
    for (const auto& phase : phases)
        for (float speed : speeds)
        {
            const float d = phase.d > 0 ? phase.d : (*RunV::gRacRunDistance)[3] + 100;
            Place(1, d, 0, speed);
            (*RunV::gRacUserAction)[1] = "";
            const std::string push = U8Text(RunF::ComputerPushHorse(1, target, phase.strong));
            const std::string ease = U8Text(RunF::ComputerStopHorse(1, target, phase.strong));
            EXPECT_EQ(Ride(1), push.empty() ? ease : push) << phase.name << " " << speed;
            eased += push.empty() && !ease.empty();
            pushed += !push.empty();
        }
    EXPECT_GT(eased, 6);
    EXPECT_GT(pushed, 6);
}

TEST_F(ComputerRider, ActionCodesAreSharedTexts)
{
    const struct
    {
        int32_t code;
        const char* text;
    } cases[] = {{0, ""},   {1, "1"},   {2, "2"},   {3, "3"},   {4, "4"},  {5, "5"},  {6, "6"},
                 {11, "11"}, {22, "22"}, {33, "33"}, {44, "44"}, {55, "55"}, {66, "66"}, {7, ""},
                 {12, ""},   {-1, ""},   {77, ""},   {0x7fffffff, ""}, {10, ""}, {67, ""}, {-11, ""}, {-66, ""},
                 {INT32_MIN, ""}};
    for (const auto& c : cases)
    {
        const vx::String& text = RunF::ActionCode(c.code);
        EXPECT_FALSE(text.IsNull()) << c.code;
        EXPECT_EQ(U8Text(text), c.text) << c.code;
        EXPECT_EQ(text.Object().Get(), RunF::ActionCode(c.code).Object().Get()) << c.code;
    }
    // What the rider writes is the shared text of its code, whatever the
    // runner.
    for (int32_t n = 1; n <= 2; ++n)
    {
        Place(n, 100, 500, 700);
        EXPECT_EQ(Ride(n), "11");
        EXPECT_EQ((*RunV::gRacUserAction)[n].Object().Get(), RunF::ActionCode(11).Object().Get());
    }
}

TEST_F(ComputerRider, LaneActionsByRoom)
{
    Place(1, 30000, 500);
    EXPECT_EQ(U8Text(RunF::ComputerRightHorse(1, false, false, 1)), "33");
    EXPECT_EQ(U8Text(RunF::ComputerLeftHorse(1, false, false, 1)), "22");
    Place(2, 30000, 500 - 82 - 41);  // 40 of room on the right
    EXPECT_EQ(U8Text(RunF::ComputerRightHorse(1, false, false, 1)), "3");
    Place(2, 30000, 500 - 82 - 42);  // 41
    EXPECT_EQ(U8Text(RunF::ComputerRightHorse(1, false, false, 1)), "33");
    Place(2, 30000, 500 - 82 - 1);  // none
    EXPECT_EQ(U8Text(RunF::ComputerRightHorse(1, false, false, 1)), "");
    EXPECT_EQ(U8Text(RunF::ComputerRightHorse(1, false, true, 1)), "3");
    EXPECT_EQ(U8Text(RunF::ComputerRightHorse(1, false, true, 2)), "33");
    Place(1, 30000, 0);
    EXPECT_EQ(U8Text(RunF::ComputerRightHorse(1, false, false, 1)), "");
    // No lane moves at all in a 1000 m race but on surface 2.
    for (int32_t land : {1, 3, 2})
    {
        Course(1000, land);
        Place(1, 30000, 500);
        const std::string expected = land == 2 ? "33" : "";
        EXPECT_EQ(U8Text(RunF::ComputerRightHorse(1, false, true, 2)), expected) << land;
        EXPECT_EQ(U8Text(RunF::ComputerLeftHorse(1, false, false, 2)), land == 2 ? "22" : "") << land;
    }
}

TEST_F(ComputerRider, ThePhasesOfARace)
{
    // Start (D <= 100 m): target M - A1 = 875; 800 is far below.
    Place(1, 5000, 0, 800);
    (*RunV::gRacUserAction)[1] = "55";
    EXPECT_EQ(Ride(1), "11");
    // Early: fast enough and room at the rail side: forced strong rail move.
    Place(1, 15000, 500, 900);
    EXPECT_EQ(Ride(1), "33");
    // Early, on the rail: the pace step.
    Place(1, 15000, 0, 900);
    EXPECT_EQ(Ride(1), "4");
    // Middle (beyond 400 m): allowance A2, no strong push.
    Place(1, 50000, 0, 700);
    EXPECT_EQ(Ride(1), "1");
    // Home turn before the window: A3 pace.
    Place(1, (*RunV::gRacRunDistance)[3] + 100, 0, 700);
    EXPECT_EQ(Ride(1), "11");
    // Exactly at the straight's start: still the home turn.
    Place(1, RunV::gRacControlLFEnd, 0, 860);
    EXPECT_EQ(Ride(1), "1");
    // Beyond it: the whip routine; on the rail the hand drifts outward.
    Place(1, RunV::gRacControlLFEnd + 1, 0, 874);
    EXPECT_EQ(Ride(1), "55");
    Place(1, RunV::gRacControlLFEnd + 1, 500, 874);
    EXPECT_EQ(Ride(1), "66");
}

TEST_F(ComputerRider, PlacePlanMovesTheAllowanceByThree)
{
    // Runner 1 in third place between 200 and 400 m with a plan of place 1.
    Place(1, 30000, 0, 800);
    Place(2, 31000, 200, 800);
    Place(3, 32000, 400, 800);
    (*RunV::gRacRunFirst400Pos)[1] = 1;
    (*RunV::gRacHorRunningMethodAdj1)[1] = 131;
    const float expected[] = {128, 125, 122, 119, 116, 115, 115};
    for (float a : expected)
    {
        Ride(1);
        EXPECT_EQ((*RunV::gRacHorRunningMethodAdj1)[1], a);
    }
    (*RunV::gRacRunFirst400Pos)[1] = 3;
    Ride(1);
    EXPECT_EQ((*RunV::gRacHorRunningMethodAdj1)[1], 131.0f);
    (*RunV::gRacRunFirst400Pos)[1] = 4;
    Ride(1);
    Ride(1);
    Ride(1);
    EXPECT_EQ((*RunV::gRacHorRunningMethodAdj1)[1], 135.0f);
}

TEST_F(ComputerRider, GapAllowanceHoldsATrailingRunnerBack)
{
    // Target without the gap: 1000 - 125 = 875; with it 865.
    for (auto [gap, action] : {std::pair{400.0f, "1"}, std::pair{401.0f, "4"}})
    {
        Place(1, 30000, 0, 867);
        Place(2, 30000 + gap, 300, 800);
        EXPECT_EQ(Ride(1), action) << gap;
    }
    // Beyond 400 m the gap allowance is gone (A2, no strong form).
    Place(1, 45000, 0, 867);
    Place(2, 46000, 300, 800);
    EXPECT_EQ(Ride(1), "1");
}

// The gap allowance as the cycle start's taken arrays give it and as the
// checked rider does: counted from the 200 m mark up to the 400 m mark,
// both ends included, and not beyond, for a runner ahead at, just beyond
// and far beyond 400.
TEST_F(ComputerRider, GapAllowanceOnTheTakenArraysEndsAtThe400mMark)
{
    const float from = (*RunV::gRacFirstDistance)[2], to = (*RunV::gRacFirstDistance)[4];
    const float infinity = std::numeric_limits<float>::infinity();
    const float distances[] = {from, std::nextafter(from, infinity), (from + to) / 2.0f, std::nextafter(to, 0.0f),
                               to, std::nextafter(to, infinity), to + 500.0f, to + 5000.0f};
    int32_t held = 0;
    for (const bool taken : {false, true})
        for (const float d : distances)
            for (const float gap : {400.0f, 401.0f, 5000.0f})
            {
                Place(1, d, 0, 867);
                Place(2, d + gap, 300, 800);
                (*RunV::gRacUserAction)[1] = "";
                if (taken)
                {
                    mainf::CycleArrays arrays;
                    ASSERT_TRUE(arrays.Ready(RunV::gNoofRacingHorse));
                    mainf::ComputerControlOn(arrays, 1, false, true);
                }
                else
                    RunF::ComputerControl(1, false, true);
                // Target 1000 - 125, or 10 less with the allowance.
                const bool allowance = d <= to && gap > 400.0f;
                held += allowance;
                EXPECT_EQ(U8Text((*RunV::gRacUserAction)[1]), allowance ? "4" : "1")
                    << d << " " << gap << (taken ? " taken" : "");
            }
    EXPECT_EQ(held, 2 * 5 * 2);
}

TEST_F(ComputerRider, TurnLaneChoices)
{
    const float window = RunV::gRacControlLFStart + 100;
    // Choice 1 (rail band): wide of 164 pushes to the right.
    (*RunV::gRacRunTRPos)[1] = 1;
    Place(1, window, 300, 875);
    EXPECT_EQ(Ride(1), "33");
    // Exactly at 164: moves right only with a runner ahead within 1280.
    Place(1, window, 164, 875);
    EXPECT_EQ(Ride(1), "");
    Place(2, window + 1000, 164, 875);
    EXPECT_EQ(Ride(1), "33");
    // Boxed on the rail side: squeezes past a computer-ridden runner only.
    ClearField();
    Place(1, window, 300, 875);
    Place(3, window, 300 - 82 - 5, 875);
    EXPECT_EQ(Ride(1), "33");
    (*RunV::gRacComputerControl)[3] = false;
    EXPECT_EQ(Ride(1), "");
    // No choice: pulls out once past its own mark when boxed in.
    ClearField();
    (*RunV::gRacRunTRPos)[1] = 0;
    (*RunV::gRacComputerControl)[3] = true;
    Place(1, window, 300, 875);
    Place(2, window + 900, 300, 875);
    EXPECT_EQ(Ride(1), "");
    (*RunV::gRacHorRunningMethodLeftMove)[1] = window;
    EXPECT_EQ(Ride(1), "22");
    Place(2, window + 961, 300, 875);
    EXPECT_EQ(Ride(1), "");
}

// The middle and the wide turn-lane bands: the middle band pushes out
// from the rail band only toward a runner ahead within four lengths, and
// in from the wide band with no look ahead; the wide band pushes out only
// toward a runner ahead and from inside 330. Where no lane move is made,
// the pace step at exactly its target gives no code.
TEST_F(ComputerRider, TurnLaneMiddleAndWideBands)
{
    const float window = RunV::gRacControlLFStart + 100;
    const float target = 1000.0f - 125.0f;
    const struct
    {
        int32_t choice;
        float lane;
        bool ahead;
        const char* code;
    } cases[] = {
        {2, 100, true, "22"}, {2, 100, false, ""},   {2, 163, true, "22"}, {2, 164, true, ""},
        {2, 330, false, ""},  {2, 331, false, "33"}, {2, 400, true, "33"}, {3, 300, true, "22"},
        {3, 300, false, ""},  {3, 329, true, "22"},  {3, 330, true, ""},   {3, 100, true, "22"},
    };
    for (const auto& c : cases)
    {
        ClearField();
        (*RunV::gRacRunTRPos)[1] = c.choice;
        Place(1, window, c.lane, target);
        if (c.ahead)
            Place(2, window + 1280, c.lane, target);
        EXPECT_EQ(Ride(1), c.code) << c.choice << " " << c.lane << " " << c.ahead;
    }
}

// From 800 m out up to the turn-lane window the plan on the home-turn
// allowance moves it by 3 a round toward the planned place; from the window
// on it keeps the value reached.
TEST_F(ComputerRider, LastEightHundredPlanMovesTheHomeTurnAllowance)
{
    // Just past 800 m out: the home turn (at the mark itself the middle
    // phase still paces on its own allowance).
    const float d = (*RunV::gRacRunDistance)[3] + 1;
    (*RunV::gRacRunLast800Pos)[1] = 1;
    (*RunV::gRacHorRunningMethodAdj3)[1] = 131;
    // Third, on the rail and not fast enough: no rail move comes first.
    Place(1, d, 0, 700);
    Place(2, d + 1000, 300, 700);
    Place(3, d + 2000, 600, 700);
    for (float a : {128.0f, 125.0f, 122.0f, 119.0f, 116.0f, 115.0f})
    {
        EXPECT_EQ(Ride(1), "11");
        EXPECT_EQ((*RunV::gRacHorRunningMethodAdj3)[1], a);
    }
    (*RunV::gRacRunLast800Pos)[1] = 3;
    Ride(1);
    EXPECT_EQ((*RunV::gRacHorRunningMethodAdj3)[1], 131.0f);
    (*RunV::gRacRunLast800Pos)[1] = 1;
    for (float at : {RunV::gRacControlLFStart, RunV::gRacControlLFEnd})
    {
        Place(1, at, 0, 700);
        Place(2, at + 1000, 300, 700);
        Place(3, at + 2000, 600, 700);
        Ride(1);
        EXPECT_EQ((*RunV::gRacHorRunningMethodAdj3)[1], 131.0f) << at;
    }
}

// In the last 100 m before the turn-lane window a rail move is made only
// onto a lane that is clear for 6 m ahead; before that it needs only room.
// The mark 100 m before the window belongs to the earlier stretch for the
// player's runner and to the last 100 m for a computer-ridden one.
TEST_F(ComputerRider, TheRailMoveBeforeTheWindowNeedsTheLaneClearAhead)
{
    const float t0 = RunV::gRacControlLFStart;
    const struct
    {
        float d;
        float tailAhead;  // of a runner in the lane 40 toward the rail; 0 none
        bool computer;
        const char* code;
    } cases[] = {
        {t0 - 5000, 0, true, "33"},     {t0 - 5000, 300, true, "4"},  {t0 - 5000, 600, true, "4"},
        {t0 - 5000, 601, true, "33"},   {t0 - 10000, 300, true, "4"}, {t0 - 10001, 300, true, "33"},
        {t0 - 5000, 0, false, "33"},    {t0 - 5000, 600, false, ""},  {t0 - 5000, 601, false, "33"},
        {t0 - 10000, 300, false, "33"}, {t0, 300, false, ""},         {t0, 0, false, "33"},
    };
    for (const auto& c : cases)
    {
        ClearField();
        (*RunV::gRacComputerControl)[1] = c.computer;
        (*RunV::gRacUserAction)[1] = "";
        Place(1, c.d, 500, 900);
        if (c.tailAhead > 0)
            Place(2, c.d + 320 + c.tailAhead, 460, 900);
        EXPECT_EQ(Ride(1), c.code) << c.d - t0 << " " << c.tailAhead << " " << c.computer;
    }
}

TEST_F(ComputerRider, ThePlayersRunnerOnlyDriftsToTheRail)
{
    (*RunV::gRacComputerControl)[1] = false;
    (*RunV::gRacRunCurMaxSpeed)[1] = 1000;
    // Before 100 m: nothing.
    Place(1, 9999, 500, 900);
    EXPECT_EQ(Ride(1), "");
    Place(1, 10000, 500, 900);
    EXPECT_EQ(Ride(1), "33");
    // A pending command is never changed.
    (*RunV::gRacUserAction)[1] = "1";
    EXPECT_EQ(Ride(1), "1");
    (*RunV::gRacUserAction)[1] = "";
    // Too slow: nothing.
    Place(1, 15000, 500, 839);
    EXPECT_EQ(Ride(1), "");
    // Middle: needs no lane hold.
    Place(1, 30000, 500, 900);
    (*RunV::gRacUserActionStopLR)[1] = 1;
    EXPECT_EQ(Ride(1), "");
    (*RunV::gRacUserActionStopLR)[1] = 0;
    EXPECT_EQ(Ride(1), "33");
    // In the window and after: nothing.
    (*RunV::gRacUserAction)[1] = "";
    Place(1, RunV::gRacControlLFStart + 1, 500, 900);
    EXPECT_EQ(Ride(1), "");
}

TEST_F(ComputerRider, HomeStraightWhipRhythmAndForcedWhips)
{
    const auto& last = *RunV::gRacLastDistance;
    auto whip = [&](float d, float top) {
        Place(1, d, 500, 950);
        (*RunV::gRacRunCurTopPower)[1] = top;
        return U8Text(RunF::ComputerClickHorse(1, 1));
    };
    float& rhythm = (*RunV::gRacHorTempClickInterval)[1];
    // No plan: at the 400 m mark every whip is forced; I becomes 1.
    EXPECT_EQ(whip(last[4], 300), "6");
    EXPECT_EQ(rhythm, 1.0f);
    EXPECT_EQ(U8Text((*RunV::gRacUserAction)[1]), "66");
    // 150 m out with I = 1: not forced, waits; I falls to 0.
    EXPECT_EQ(whip(last[2] + 5000, 300), "");
    EXPECT_EQ(rhythm, 0.0f);
    EXPECT_EQ(U8Text((*RunV::gRacUserAction)[1]), "");
    EXPECT_EQ(whip(last[2] + 5000, 300), "6");
    // Forced by the pairs of distance and top power.
    struct Case
    {
        float fromTwoHundred, top;
        bool forced;
    };
    for (const Case& c : {Case{6000, 260, true}, Case{6000, 259, false}, Case{19100, 120, true},
                          Case{19100, 119, false}, Case{10000, 221, true}})
    {
        rhythm = 0.5f;
        const std::string hand = whip(last[2] + c.fromTwoHundred, c.top);
        EXPECT_EQ(hand.empty(), !c.forced) << c.fromTwoHundred << " " << c.top;
        EXPECT_EQ(rhythm, c.forced ? 1.0f : -0.5f);
    }
    // Every pair at its edges: from its distance on, its power and more
    // force the whip, less does not; short of its distance only the pairs
    // before it count, which ask for more power. A NaN distance or power
    // forces nothing; an infinite distance is past every pair.
    struct Pair
    {
        float from, top;
    };
    const Pair pairs[] = {{6000, 260},  {8000, 240},  {10000, 220}, {12000, 200},
                          {14000, 180}, {16000, 160}, {18000, 140}, {19000, 120}};
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Edge
    {
        float d, top;
        bool forced;
    };
    std::vector<Edge> edges = {{nan, 300, false}, {last[2] + 19000, nan, false}, {inf, 120, true}, {inf, 119, false}};
    for (const Pair& p : pairs)
    {
        edges.push_back({last[2] + p.from, p.top, true});
        edges.push_back({last[2] + p.from, p.top - 1, false});
        edges.push_back({last[2] + p.from - 1, p.top, false});
    }
    for (const Edge& e : edges)
    {
        rhythm = 0.5f;
        const std::string hand = whip(e.d, e.top);
        EXPECT_EQ(hand.empty(), !e.forced) << e.d - last[2] << " " << e.top;
        EXPECT_EQ(rhythm, e.forced ? 1.0f : -0.5f) << e.d - last[2] << " " << e.top;
    }
    // A plan in force: never forced, and the zone's plan sets the rhythm.
    rhythm = 0;
    (*RunV::gRacRunLast200Click)[1] = 3;
    EXPECT_EQ(whip(last[2] + 5000, 300), "6");
    EXPECT_FLOAT_EQ(rhythm, 0.3f);
    EXPECT_EQ(whip(last[2] + 5000, 300), "");
    EXPECT_FLOAT_EQ(rhythm, -0.7f);
    (*RunV::gRacRunLast200Click)[1] = 0;
    (*RunV::gRacRunLast400Click)[1] = 2;
    rhythm = 0;
    EXPECT_EQ(whip(last[1] + 5000, 300), "6");
    EXPECT_FLOAT_EQ(rhythm, 1.5f);
}

TEST_F(ComputerRider, WhipPlansInForceByZoneOnFullAndShortMarks)
{
    // A zone's plan is in force from its mark on (ends included, a NaN
    // distance past no mark); the rhythm then grows by the plan of the
    // first zone whose mark the runner has passed, else a whip sets it to
    // 1. Without power for a forced whip, the rhythm spent every whip is
    // taken. On marks that end before the fourth zone the zones are looked
    // at one by one: the same answers while a zone before the fourth is in
    // force, a fault where the fourth mark is read.
    const vx::Ref<vx::Array<float>> full = RunV::gRacLastDistance;
    vx::Ref<vx::Array<float>> shortMarks = vx::New<vx::Array<float>>(4);
    for (int32_t k = 0; k < 4; ++k)
        (*shortMarks)[k] = (*full)[k];
    vx::Ref<vx::Array<int32_t>>* const zones[5] = {nullptr, &RunV::gRacRunLast100Click, &RunV::gRacRunLast200Click,
                                                   &RunV::gRacRunLast300Click, &RunV::gRacRunLast400Click};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int32_t inForce = 0, faults = 0;
    for (int32_t zone = 1; zone <= 4; ++zone)
        for (int32_t plan = -1; plan <= 3; ++plan)
            for (int32_t at = 1; at <= 4; ++at)
                for (const float step : {-1.0f, 0.0f, 1.0f, nan})
                {
                    for (int32_t z = 1; z <= 4; ++z)
                        (**zones[z])[1] = z == zone ? plan : 0;
                    const float d = (*full)[at] + step;
                    bool wantInForce = false;
                    int32_t firstPassed = 0;
                    for (int32_t z = 4; z >= 1; --z)
                        if (d >= (*full)[z])
                        {
                            wantInForce = wantInForce || (z == zone && plan > 0);
                            firstPassed = z;
                        }
                    const int32_t zonePlan = firstPassed == zone ? plan : 0;
                    const float want = !wantInForce ? 1.0f : zonePlan == 3 ? 0.3f : zonePlan == 2 ? 1.0f : 1.5f;
                    for (const bool shortened : {false, true})
                    {
                        RunV::gRacLastDistance = shortened ? shortMarks : full;
                        Place(1, d, 500, 950);
                        (*RunV::gRacRunCurTopPower)[1] = 0;
                        float& rhythm = (*RunV::gRacHorTempClickInterval)[1];
                        rhythm = 0;
                        const bool reachesFourth = !(wantInForce && zone < 4);
                        if (shortened && reachesFourth)
                        {
                            EXPECT_THROW(RunF::ComputerClickHorse(1, 1), vx::IndexOutOfRangeException) << zone << " " << plan << " " << d;
                            ++faults;
                            continue;
                        }
                        EXPECT_EQ(U8Text(RunF::ComputerClickHorse(1, 1)), "6");
                        EXPECT_FLOAT_EQ(rhythm, want) << zone << " " << plan << " " << d << " " << shortened;
                        inForce += wantInForce;
                    }
                }
    RunV::gRacLastDistance = full;
    EXPECT_GT(inForce, 20);
    EXPECT_GT(faults, 20);
}

TEST_F(ComputerRider, WhipHandAwayFromTheNeighbours)
{
    const float d = (*RunV::gRacLastDistance)[4] + 100;
    auto hand = [&](int32_t side) {
        Place(1, d, 500, 950);
        (*RunV::gRacHorTempClickInterval)[1] = 0;
        return U8Text(RunF::ComputerClickHorse(1, side));
    };
    EXPECT_EQ(hand(1), "6");
    EXPECT_EQ(hand(2), "5");
    Place(2, d, 500 + 82 + 10, 950);  // close on the left
    EXPECT_EQ(hand(2), "6");
    Place(2, -50000, 0, 0);
    Place(3, d, 500 - 82 - 10, 950);  // close on the right
    EXPECT_EQ(hand(1), "5");
    Place(2, d, 500 + 82 + 10, 950);  // both sides: keeps the last hand
    (*RunV::gRacHorTempLastClickLR)[1] = "5";
    EXPECT_EQ(hand(1), "5");
    (*RunV::gRacHorTempLastClickLR)[1] = "";
    EXPECT_EQ(hand(1), "6");
    EXPECT_EQ(U8Text((*RunV::gRacHorTempLastClickLR)[1]), "6");
}

// The whip's hand as the script's call hands it back and the action both
// the call and the computer rider's own whip write: for every remembered
// hand (none, either hand, the doubled one, one a script set, a null
// text), with no neighbour, one on either side or both, and with the
// remembered hands and the actions kept apart or one array. The call
// hands back the single hand picked, not the action written over it.
TEST_F(ComputerRider, WhipHandAndActionWhenTheHandsAreTheActions)
{
    const float d = std::max((*RunV::gRacLastDistance)[4], RunV::gRacControlLFEnd) + 100;
    const vx::String remembered[] = {vx::String(""), vx::String("5"), vx::String("6"), vx::String("55"),
                                     vx::String("x"), vx::String()};
    const auto kept = RunV::gRacHorTempLastClickLR;
    int32_t shared = 0;
    for (const bool oneArray : {false, true})
        for (const vx::String& last : remembered)
            for (int32_t neighbours = 0; neighbours < 4; ++neighbours)
            {
                // The call; the call from what the rider leaves before its
                // whip (it empties the action first, the remembered hand
                // too when they are one array); the rider.
                std::string results[3];
                for (int32_t run = 0; run < 3; ++run)
                {
                    RunV::gRacHorTempLastClickLR = oneArray ? RunV::gRacUserAction : kept;
                    ClearField();
                    Place(1, d, 500, 950);
                    if (neighbours & 1)
                        Place(2, d, 500 + 82 + 10, 950);
                    if (neighbours & 2)
                        Place(3, d, 500 - 82 - 10, 950);
                    (*RunV::gRacHorTempClickInterval)[1] = 0;
                    (*RunV::gRacUserAction)[1] = "";
                    (*RunV::gRacHorTempLastClickLR)[1] = run == 1 && oneArray ? vx::String("") : last;
                    if (run == 2)
                        RunF::ComputerControl(1, false, true);
                    else
                    {
                        const std::string hand = U8Text(RunF::ComputerClickHorse(1, 1));
                        // The action is the hand doubled, whatever the arrays.
                        EXPECT_EQ(U8Text((*RunV::gRacUserAction)[1]), hand + hand)
                            << U8Text(last) << " " << neighbours << " " << oneArray;
                        shared += oneArray && hand.size() == 1;
                    }
                    results[run] = U8Text((*RunV::gRacUserAction)[1]) + "|" +
                                   U8Text((*RunV::gRacHorTempLastClickLR)[1]) + "|" +
                                   std::to_string((*RunV::gRacHorTempClickInterval)[1]);
                }
                EXPECT_EQ(results[2], results[1]) << U8Text(last) << " " << neighbours << " " << oneArray;
            }
    RunV::gRacHorTempLastClickLR = kept;
    EXPECT_GT(shared, 0);
}

TEST_F(ComputerRider, TheRiderDrawsNothing)
{
    CountDraws(0.5f);
    for (float d : {5000.0f, 15000.0f, 50000.0f, 110000.0f, 130000.0f, 150000.0f})
        for (int32_t n = 1; n <= 8; ++n)
        {
            Place(n, d + float(n) * 10, float(n) * 90, 850);
            Ride(n);
        }
    EXPECT_EQ(draws(), 0);
}
}
