// The race model's per-round and per-step rules: speed and power steps, the
// top power coupling, whip clicks, lateral queries and the push planner,
// bend loss, running wide, the forward step, pace ratings and the
// reactions of a runner held up by the runner ahead.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "Game/MainFCycle.h"
#include "Game/MainFCycleSteps.h"
#include "Game/MainFSupport.h"
#include "Game/MainFTickStep.h"
#include "Game/RunFFrontRoom.h"
#include "Game/RunnerBits.h"
#include "Tests/Game/RaceTestSupport.h"

namespace
{
class RaceDynamics : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        ClearField();
        for (int32_t n = 1; n <= 8; ++n)
        {
            (*RunV::gRacHORMaxSpeed)[n] = 1000;
            (*RunV::gRacRunCurMaxSpeed)[n] = 1000;
            (*RunV::gRacRunCurTopPower)[n] = 300;
            (*RunV::gRacRunTopPower)[n] = 300;
            (*RunV::gRacRunCurPower)[n] = 100000;
            (*RunV::gRacComputerControl)[n] = true;
        }
    }
};

TEST_F(RaceDynamics, AddSpeedUpToTheLimitAndItsGuards)
{
    struct Case
    {
        float speed, amount, limit, top, stamina;
        bool finished;
        float result;
    };
    const Case cases[] = {
        {900, 20, 910, 300, 1, false, 910},
        {950, 20, 910, 300, 1, false, 910},
        {900, 5, 910, 300, 1, false, 905},
        {950, 20, 910, 0, 1, false, 950},
        {950, 20, 910, 300, 0, false, 950},
        {950, 20, 910, 300, 1, true, 950},
        {900, 5, 910, -1, 1, false, 900},
        {900, 5, 910, 300, -1, false, 900},
        {900, 5, -3e38f, 300, 1, false, -3e38f},
        {900, 1e30f, 3e38f, 300, 1, false, 1e30f},
        {900, -50, 910, 300, 1, false, 850},
        // A top power or stamina that is no number is not above 0: refused.
        {900, 5, 910, std::numeric_limits<float>::quiet_NaN(), 1, false, 900},
        {900, 5, 910, 300, std::numeric_limits<float>::quiet_NaN(), false, 900},
        {900, 5, std::numeric_limits<float>::infinity(), 300, 1, false, 905},
    };
    // Through the checked routine, then on the arrays a cycle start takes.
    for (const Case& c : cases)
        for (const bool taken : {false, true})
        {
            (*RunV::gRacRunCurSpeed)[1] = c.speed;
            (*RunV::gRacRunCurTopPower)[1] = c.top;
            (*RunV::gRacRunCurPower)[1] = c.stamina;
            (*RunV::gRacRunFinish)[1] = c.finished;
            mainf::CycleArrays arrays;
            ASSERT_TRUE(arrays.Ready(RunV::gNoofRacingHorse));
            if (taken)
                mainf::AddSpeedOn(arrays, 1, c.amount, c.limit);
            else
                RunF::AddSpeed(1, c.amount, c.limit);
            EXPECT_EQ(std::bit_cast<uint32_t>((*RunV::gRacRunCurSpeed)[1]), std::bit_cast<uint32_t>(c.result))
                << c.speed << " " << c.limit << (taken ? " taken" : "");
        }
}

// The cycle arrays of a tick whose elements were taken for the field look
// again only at the arrays the tick's elements do not hold: each cycle
// array in turn too short for the field (or missing) keeps a tick's cycle
// starts off the taken arrays unless the tick's own take checked it, and
// the arrays of no tick, or of a tick of another field, check them all.
TEST_F(RaceDynamics, CycleArraysOfATickCheckOnlyWhatTheTickDidNotTake)
{
    const int32_t last = RunV::gNoofRacingHorse;
    ASSERT_GE(last, 1);
    {
        mainf::CycleArrays plain, ofTick(last);
        ASSERT_TRUE(plain.Ready(last));
        ASSERT_TRUE(ofTick.Ready(last));
    }
    int32_t tickArrays = 0, others = 0;
    for (const bool missing : {false, true})
    {
#define VX_TEST_SHORT(T, Name, field)                                                                         \
    {                                                                                                         \
        const auto kept = RunV::field;                                                                        \
        RunV::field = missing ? nullptr : vx::New<vx::Array<T>>(last);                                        \
        mainf::TickElements elements;                                                                         \
        const bool tickTook = elements.Take(last);                                                            \
        const bool tickTakes = mainf::CycleArrays::TickTakes(&RunV::field);                                   \
        (tickTakes ? tickArrays : others) += 1;                                                               \
        /* What the tick's elements hold, a tick has checked: no tick of the field takes them. */           \
        if (tickTakes)                                                                                        \
        {                                                                                                     \
            EXPECT_FALSE(tickTook) << #field << " " << missing;                                               \
        }                                                                                                     \
        mainf::CycleArrays plain, ofOtherField(last + 1), ofTick(last);                                       \
        EXPECT_FALSE(plain.Ready(last)) << #field << " " << missing;                                          \
        EXPECT_FALSE(ofOtherField.Ready(last)) << #field << " " << missing;                                   \
        EXPECT_EQ(ofTick.Ready(last), tickTakes) << #field << " " << missing;                                 \
        RunV::field = kept;                                                                                   \
    }
        VX_CYCLE_RUNNER_ARRAYS(VX_TEST_SHORT)
#undef VX_TEST_SHORT
    }
    EXPECT_GT(tickArrays, 0);
    EXPECT_GT(others, 0);
    // The field restored: taken again by either.
    mainf::CycleArrays plain, ofTick(last);
    EXPECT_TRUE(plain.Ready(last));
    EXPECT_TRUE(ofTick.Ready(last));
}

// The test of an array holding a field answers as RunF::Unchecked: no
// array, an empty one, one that ends just before the last runner and one
// that holds it, a negative last; the elements given are the array's own.
TEST_F(RaceDynamics, AnArrayHoldsAFieldExactlyWhereUncheckedGivesItsElements)
{
    struct Case
    {
        int32_t length;  // -1: no array
        int32_t last;
    };
    const Case cases[] = {{-1, 0}, {-1, 8}, {0, 0},  {0, -1}, {1, 0},  {8, 8},
                          {9, 8},  {9, 9},  {9, -1}, {40, 31}, {1, 1}, {9, 0}};
    for (const Case& c : cases)
    {
        const vx::Ref<vx::Array<float>> array = c.length < 0 ? nullptr : vx::New<vx::Array<float>>(c.length);
        float* elements = nullptr;
        const bool holds = runnerbits::Holds(array, c.last, elements);
        float* const unchecked = RunF::Unchecked(array, c.last);
        EXPECT_EQ(holds, unchecked != nullptr) << c.length << " " << c.last;
        EXPECT_EQ(elements, unchecked) << c.length << " " << c.last;
        if (holds)
        {
            EXPECT_EQ(elements, array->begin()) << c.length << " " << c.last;
        }
    }
}

TEST_F(RaceDynamics, ReduceSpeedKeepsTheFloor)
{
    struct Case
    {
        float speed, amount, value, result;
    };
    for (const Case& c : {Case{520, 50, 0, 500}, Case{500, 50, 0, 500}, Case{700, -30, 0, 730}, Case{700, 0, 300, 500},
                          Case{700, 99, 900, 900}, Case{499, 10, 0, 500}, Case{700, 1e30f, 0, 500},
                          Case{700, 10, -0.0f, 690}, Case{700, 10, 3e38f, 3e38f},
                          Case{std::numeric_limits<float>::infinity(), 10, 0, std::numeric_limits<float>::infinity()}})
        for (const bool taken : {false, true})
        {
            (*RunV::gRacRunCurSpeed)[1] = c.speed;
            (*RunV::gRacRunFinish)[1] = true;
            (*RunV::gRacRunCurTopPower)[1] = 0;
            mainf::CycleArrays arrays;
            ASSERT_TRUE(arrays.Ready(RunV::gNoofRacingHorse));
            if (taken)
                mainf::ReduceSpeedOn(arrays, 1, c.amount, c.value);
            else
                RunF::ReduceSpeed(1, c.amount, c.value);
            EXPECT_EQ((*RunV::gRacRunCurSpeed)[1], c.result)
                << c.speed << " " << c.amount << " " << c.value << (taken ? " taken" : "");
        }
}

TEST_F(RaceDynamics, TopPowerAndStaminaStopAtZero)
{
    (*RunV::gRacRunCurTopPower)[1] = 3;
    RunF::ReduceTopPower(1, 10);
    EXPECT_EQ((*RunV::gRacRunCurTopPower)[1], 0.0f);
    RunF::ReduceTopPower(1, -10);
    EXPECT_EQ((*RunV::gRacRunCurTopPower)[1], 0.0f);
    (*RunV::gRacRunCurPower)[1] = 3;
    RunF::ReduceCurPower(1, 10);
    EXPECT_EQ((*RunV::gRacRunCurPower)[1], 0.0f);
    RunF::ReduceCurPower(1, -10);
    EXPECT_EQ((*RunV::gRacRunCurPower)[1], 0.0f);
}

// The stamina spend of a cycle start on the arrays it takes is the
// checked routine's: down to 0 and no further, nothing from an empty or
// negative store, a negative spend adds.
TEST_F(RaceDynamics, StaminaSpendOnTheTakenArrays)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float stamina, spend, result;
    };
    for (const Case& c : {Case{3, 10, 0}, Case{0, -10, 0}, Case{5, -10, 15}, Case{5, 2, 3}, Case{-1, 5, -1},
                          Case{5, inf, 0}, Case{inf, 1e30f, inf}, Case{1e30f, 1, 1e30f}, Case{-0.0f, -1, -0.0f}})
        for (const bool taken : {false, true})
        {
            for (int32_t g = 1; g <= 8; ++g)
                (*RunV::gRacRunCurPower)[g] = 7.0f + float(g);
            (*RunV::gRacRunCurPower)[3] = c.stamina;
            mainf::CycleArrays arrays;
            ASSERT_TRUE(arrays.Ready(RunV::gNoofRacingHorse));
            if (taken)
                mainf::ReduceCurPowerOn(arrays, 3, c.spend);
            else
                RunF::ReduceCurPower(3, c.spend);
            for (int32_t g = 1; g <= 8; ++g)
                EXPECT_EQ(std::bit_cast<uint32_t>((*RunV::gRacRunCurPower)[g]),
                          std::bit_cast<uint32_t>(g == 3 ? c.result : 7.0f + float(g)))
                    << c.stamina << " " << c.spend << " at " << g << (taken ? " taken" : "");
        }
}

TEST_F(RaceDynamics, TopPowerDrainAndRecoveryBands)
{
    Course(1600, 1);
    const float early = 30000, middle = 100000, late = 110000, start = 12000;
    struct Case
    {
        float speed, distance, top;
        float change;
    };
    const Case cases[] = {
        {1000, early, 300, -20},
        {1000, late, 300, -15},
        {920, early, 300, -(50.0f / 130.0f) * 20},
        {910, middle, 300, -(40.0f / 130.0f) * 15},
        {911, middle, 300, -(41.0f / 130.0f) * 20},
        {905, early, 300, -(35.0f / 130.0f) * 15},
        {905, late, 300, -(35.0f / 130.0f) * 10},
        {880, early, 300, -(10.0f / 130.0f) * 15},
        {880, middle, 300, -(10.0f / 130.0f) * 10},
        {880, late, 300, -(10.0f / 130.0f) * 5},
        {870, early, 300, 0},
        {850, early, 300, (20.0f / 130.0f) * 3},
        {700, start, 300, 10},
        {700, start, 331, 5},
        {830, start, 300, (10.0f / 130.0f) * 10},
        {700, early, 300, 3},
        {1000, early, 10, -10},
        // A speed that is no number is in neither band: nothing changes.
        {std::numeric_limits<float>::quiet_NaN(), early, 300, 0},
        {std::numeric_limits<float>::quiet_NaN(), start, 300, 0},
    };
    for (const Case& c : cases)
    {
        // Through the checked routine, then on the arrays a cycle start takes.
        for (const bool taken : {false, true})
        {
            Place(1, c.distance, 500, c.speed);
            (*RunV::gRacRunCurTopPower)[1] = c.top;
            mainf::CycleArrays arrays;
            ASSERT_TRUE(arrays.Ready(RunV::gNoofRacingHorse));
            if (taken)
                mainf::TopPowerOn(arrays, 1);
            else
                RunF::ChangeTopPowerDependonSpeed(1);
            EXPECT_FLOAT_EQ((*RunV::gRacRunCurTopPower)[1], std::max(0.0f, c.top + c.change))
                << c.speed << " at " << c.distance << (taken ? " taken" : "");
        }
    }
}

TEST_F(RaceDynamics, CurrentMaximumSpeedFromTheShareOfTopPowerLeft)
{
    struct Case
    {
        int32_t start;
        float left;
        int32_t maximum;
    };
    for (const Case& c : {Case{300, 285, 1000}, Case{300, 120, 945}, Case{300, 119.97f, 940}, Case{300, 400, 1000},
                          Case{300, 284, 995}, Case{300, 92, 930}, Case{300, 29, 880}, Case{0, 500, 880},
                          Case{300, 0, 880}, Case{300, 179, 960}, Case{300, std::numeric_limits<float>::quiet_NaN(), 880},
                          Case{300, std::numeric_limits<float>::infinity(), 1000}, Case{300, -5, 880},
                          Case{-300, 285, 880}, Case{1, 3e38f, 1000}})
    {
        for (const bool taken : {false, true})
        {
            (*RunV::gRacRunTopPower)[1] = c.start;
            (*RunV::gRacRunCurTopPower)[1] = c.left;
            (*RunV::gRacRunCurMaxSpeed)[1] = 0;
            mainf::CycleArrays arrays;
            ASSERT_TRUE(arrays.Ready(RunV::gNoofRacingHorse));
            if (taken)
                mainf::MaxSpeedOn(arrays, 1);
            else
                RunF::ChangeMaxSpeedDependonTopPower(1);
            EXPECT_EQ((*RunV::gRacRunCurMaxSpeed)[1], c.maximum) << c.start << " " << c.left << (taken ? " taken" : "");
        }
    }
}

// The band of the share of top power left is the first, from the top,
// whose start the share reaches, on either side of every band's start (the
// shares just below, on and just above it), at the far ends, for signed
// zeros, subnormals, infinities, NaN and random shares, through the checked
// routine and on the arrays a cycle start takes.
TEST_F(RaceDynamics, CurrentMaximumSpeedBandAtEveryStart)
{
    const float from[] = {95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 45, 40, 35, 30, 25, 20, 15, 10};
    const int32_t delta[] = {0, -5, -10, -15, -20, -25, -30, -35, -40, -45, -50, -55, -60, -70, -80, -90, -100, -110};
    const auto rule = [&](float share) {
        for (size_t k = 0; k < std::size(from); ++k)
            if (share >= from[k])
                return delta[k];
        return -120;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // With a start of 100 the share is the power left bar the rounding of
    // the division and product, which the rule then takes as it comes.
    std::vector<float> left = {0.0f, -0.0f, 1e-45f, -1e-45f, 1e-38f, inf, -inf,
                               std::numeric_limits<float>::quiet_NaN(), 3e38f, -3e38f, 100.0f, 1000.0f};
    // The powers of each start that come nearest its band starts.
    const auto nearStarts = [&](int32_t start) {
        std::vector<float> near;
        for (const float edge : from)
        {
            float x = edge * float(start) / 100.0f;
            for (int32_t k = 0; k < 24; ++k)
                x = std::nextafter(x, 0.0f);
            for (int32_t k = 0; k < 49; ++k, x = std::nextafter(x, inf))
                near.push_back(x);
        }
        return near;
    };
    std::mt19937 random(29);
    for (int32_t k = 0; k < 3000; ++k)
        left.push_back(float(random() % 1200000) / 10000.0f - 5.0f);
    int32_t bands[19] = {};
    // The nearest shares met below each start and on or above it.
    float below[std::size(from)], onOrAbove[std::size(from)];
    std::fill(std::begin(below), std::end(below), -inf);
    std::fill(std::begin(onOrAbove), std::end(onOrAbove), inf);
    for (const int32_t start : {100, 300, 7, 1, 64, 1000})
        for (const std::vector<float>& powers : {left, nearStarts(start)})
        for (const float power : powers)
            for (const bool taken : {false, true})
            {
                (*RunV::gRacRunTopPower)[2] = start;
                (*RunV::gRacRunCurTopPower)[2] = power;
                (*RunV::gRacRunCurMaxSpeed)[2] = 0;
                (*RunV::gRacHORMaxSpeed)[2] = 1000;
                mainf::CycleArrays arrays;
                ASSERT_TRUE(arrays.Ready(RunV::gNoofRacingHorse));
                if (taken)
                    mainf::MaxSpeedOn(arrays, 2);
                else
                    RunF::ChangeMaxSpeedDependonTopPower(2);
                const float share = power / float(start) * 100.0f;
                const int32_t want = 1000 + rule(share);
                for (size_t k = 0; k < std::size(from); ++k)
                {
                    if (share < from[k])
                        below[k] = std::max(below[k], share);
                    else if (share >= from[k])
                        onOrAbove[k] = std::min(onOrAbove[k], share);
                }
                EXPECT_EQ((*RunV::gRacRunCurMaxSpeed)[2], want) << power << " of " << start << (taken ? " taken" : "");
                if (start == 100 && !taken)
                    ++bands[want == 880 ? 18 : std::find(delta, std::end(delta), want - 1000) - delta];
            }
    // Every band, and the one below them all, was met; every start was
    // met within a few units of the last place on either side (a share of
    // exactly some starts is not made by the division and product).
    for (int32_t k = 0; k < 19; ++k)
        EXPECT_GT(bands[k], 0) << k;
    for (size_t k = 0; k < std::size(from); ++k)
    {
        float low = from[k], high = from[k];
        for (int32_t u = 0; u < 3; ++u)
            low = std::nextafter(low, 0.0f), high = std::nextafter(high, inf);
        EXPECT_GE(below[k], low) << from[k];
        EXPECT_LE(onOrAbove[k], high) << from[k];
    }
}

TEST_F(RaceDynamics, WhipClicksInTheHomeStraightDriftAndRecord)
{
    Course(1200, 1);
    const float straight = (*RunV::gRacRunDistance)[4] + 100;
    struct Case
    {
        int32_t control, lr, power;
        bool blocked;
        int32_t right, left, record;
        float speed;
    };
    const Case cases[] = {
        {10, 1, 2, false, 12, 0, 3, 930}, {10, 1, 2, true, 12, 0, 3, 927}, {30, 2, 1, false, 0, 5, 2, 930},
        {31, 2, 2, false, 0, 8, 4, 930},  {101, 1, 2, false, 0, 0, 3, 930}, {95, 1, 1, false, 1, 0, 1, 930},
        {50, 0, 2, false, 0, 0, 0, 930},
    };
    for (const Case& c : cases)
    {
        ClearField();
        Place(1, straight, c.blocked ? 1000 : 500, 900);
        if (c.blocked)
            Place(2, straight, 1000 - 83, 900);
        (*RunV::gRacHORControl)[1] = c.control;
        (*RunV::gRacRunRemindRight)[1] = 0;
        (*RunV::gRacRunRemindLeft)[1] = 0;
        (*RunV::gRacUserActionLRClick)[1] = 0;
        RunF::HorseClick(1, 30, c.lr, c.power);
        EXPECT_EQ((*RunV::gRacRunRemindRight)[1], c.right) << c.control << " " << c.lr;
        EXPECT_EQ((*RunV::gRacRunRemindLeft)[1], c.left) << c.control << " " << c.lr;
        EXPECT_EQ((*RunV::gRacUserActionLRClick)[1], c.record) << c.control << " " << c.lr;
        EXPECT_FLOAT_EQ((*RunV::gRacRunCurSpeed)[1], c.power == 1 ? std::min(930.0f, 970.0f) : c.speed);
    }
    // At the mark itself and before it: a burst only, limited to M - 30
    // for a normal click.
    Place(1, (*RunV::gRacRunDistance)[4], 500, 960);
    (*RunV::gRacUserActionLRClick)[1] = 0;
    RunF::HorseClick(1, 10.0f / 3.0f, 2, 1);
    EXPECT_EQ((*RunV::gRacUserActionLRClick)[1], 0);
    EXPECT_EQ((*RunV::gRacRunRemindLeft)[1], 0);
    EXPECT_EQ((*RunV::gRacRunCurSpeed)[1], 960.0f + 10.0f / 3.0f);
    (*RunV::gRacRunCurSpeed)[1] = 990;
    RunF::HorseClick(1, 10.0f / 3.0f, 2, 1);
    EXPECT_EQ((*RunV::gRacRunCurSpeed)[1], 970.0f);
    // Nothing at all without top power or stamina, nor with one that is no
    // number (it is not above 0 either).
    Place(1, straight, 500, 900);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& [top, stamina] :
         {std::pair{0.0f, 100000.0f}, std::pair{300.0f, 0.0f}, std::pair{nan, 100000.0f}, std::pair{300.0f, nan}})
    {
        (*RunV::gRacRunCurTopPower)[1] = top;
        (*RunV::gRacRunCurPower)[1] = stamina;
        (*RunV::gRacRunCurSpeed)[1] = 900;
        (*RunV::gRacRunRemindRight)[1] = 0;
        (*RunV::gRacUserActionLRClick)[1] = 0;
        RunF::HorseClick(1, 30, 1, 2);
        EXPECT_EQ((*RunV::gRacRunCurSpeed)[1], 900.0f) << top << " " << stamina;
        EXPECT_EQ((*RunV::gRacRunRemindRight)[1], 0) << top << " " << stamina;
        EXPECT_EQ((*RunV::gRacUserActionLRClick)[1], 0) << top << " " << stamina;
    }
}

TEST_F(RaceDynamics, LateralQueryGeometry)
{
    struct Neighbour
    {
        int32_t n;
        float hor, ver;
    };
    struct Case
    {
        std::vector<Neighbour> others;
        float ver;
        int32_t move, side;  // side 1 left, -1 right
        int32_t answer, named, count;
    };
    const Case cases[] = {
        {{}, 500, 40, 1, 40, 0, 0},
        {{{2, 10000, 500 + 82 + 21}}, 500, 40, 1, 20, 2, 1},
        {{{2, 10000, 500 + 82 + 21}}, 500, 20, 1, 20, 0, 0},
        {{{3, 10000, 500 + 82 + 31}, {2, 10000, 500 + 82 + 21}}, 500, 40, 1, 20, 2, 2},
        {{{2, 10000, 500 + 82 + 21}, {3, 10000, 500 + 82 + 31}}, 500, 40, 1, 20, 2, 2},
        {{{2, 10320, 603}}, 500, 40, 1, 20, 2, 1},
        {{{2, 10321, 603}}, 500, 40, 1, 40, 0, 0},
        {{{2, 9680, 603}}, 500, 40, 1, 20, 2, 1},
        {{{2, 10000, 582}}, 500, 40, 1, 0, 2, 1},
        {{{2, 10000, 600}, {3, 10000, 600}}, 500, 40, 1, 17, 2, 2},
        {{}, 2666, 40, 1, 0, 0, 0},
        {{}, 0, 40, -1, 0, 0, 0},
        {{}, 2600, 100, 1, 66, 0, 0},
        {{}, 30, 40, -1, 30, 0, 0},
        {{{2, 10000, 500 - 82 - 21}}, 500, 40, -1, 20, 2, 1},
        {{{2, 10000, 418}, {3, 10000, 582}}, 500, 0, 1, 0, 3, 2},
        {{{2, 10000, 500 + 82 + 60}}, 500, 300, 1, 59, 2, 1},
        {{{2, 10000, 500 + 2 * 82}}, 500, 300, 1, 81, 2, 1},
        {{{2, 10000, 500 + 2 * 82 + 1}}, 500, 300, 1, 300, 0, 0},
    };
    for (const Case& c : cases)
    {
        ClearField();
        Place(1, 10000, c.ver);
        for (const Neighbour& o : c.others)
            Place(o.n, o.hor, o.ver);
        const int32_t answer = c.side > 0 ? RunF::CheckLeftHorse(1, c.move) : RunF::CheckRightHorse(1, c.move);
        EXPECT_EQ(answer, c.answer) << c.ver << " " << c.move << " " << c.others.size();
        EXPECT_EQ(c.side > 0 ? RunV::gCLHRetHorseNo : RunV::gCRHRetHorseNo, c.named);
        EXPECT_EQ(c.side > 0 ? RunV::gCLHNoofLeftHorse : RunV::gCRHNoofRightHorse, c.count);
    }
}

TEST_F(RaceDynamics, PushPlannerChainsTheBlockedPart)
{
    // Runner 1 wants 40 to the right; 2 and 3 stand in a chain toward the
    // rail, 3 with room beyond it.
    Place(1, 10000, 500);
    Place(2, 10000, 500 - 83 - 10);  // gap 10 to runner 1
    Place(3, 10000, 500 - 83 - 10 - 83 - 5);  // gap 5 to runner 2
    RunF::CalRightMove(1, 40, false, false);
    EXPECT_EQ((*RunV::gRacRunRemindRightNext)[1], 40);
    EXPECT_EQ((*RunV::gRacRunRemindRightNext)[2], 30);
    EXPECT_EQ((*RunV::gRacRunRemindRightNext)[3], 25);
    // A plan never lowers an earlier, larger one.
    RunF::CalRightMove(1, 20, false, false);
    EXPECT_EQ((*RunV::gRacRunRemindRightNext)[1], 40);
    EXPECT_EQ((*RunV::gRacRunRemindRightNext)[2], 30);
    // Nothing limits: only the wish, even beyond the course edge.
    ClearField();
    Place(1, 10000, 2600);
    RunF::CalLeftMove(1, 300, false, false);
    EXPECT_EQ((*RunV::gRacRunRemindLeftNext)[1], 300);
    // Scaled by the bump factor: 0.5 of the blocked part.
    ClearField();
    Place(1, 10000, 500);
    Place(2, 10000, 500 + 83 + 10);
    (*RunV::gRacHORBoomLR)[1] = 100;
    (*RunV::gRacRunRemindLeftNext)[2] = 0;
    RunF::CalLeftMove(1, 40, false, true);
    EXPECT_EQ((*RunV::gRacRunRemindLeftNext)[2], 15);
    EXPECT_EQ(RunF::CheckHorseBoomLR(1), 0.5f);
    (*RunV::gRacHORBoomLR)[1] = 400;
    EXPECT_EQ(RunF::CheckHorseBoomLR(1), 2.5f);
}

TEST_F(RaceDynamics, LateralStepMovesAsFarAsThereIsRoom)
{
    Place(1, 10000, 500);
    Place(2, 10000, 500 + 82 + 5);
    RunF::HorseLeftMove(1, 10, false);
    EXPECT_EQ((*RunV::gRacRunVer)[1], 504.0f);
    RunF::HorseRightMove(1, 10, false);
    EXPECT_EQ((*RunV::gRacRunVer)[1], 494.0f);
    Place(1, 10000, 3);
    RunF::HorseRightMove(1, 10, false);
    EXPECT_EQ((*RunV::gRacRunVer)[1], 0.0f);
}

TEST_F(RaceDynamics, BendLossOfASpeedRound)
{
    struct Case
    {
        float distance;
        int32_t land;
        float hor, ver, planned, result;
    };
    Course(1200, 1);
    const float home = (*RunV::gRacRoundDistance)[3] + 1000, window = RunV::gRacControlLFStart + 1000,
                lastFifty = RunV::gRacControlLFEnd - 1000;
    const Case cases[] = {
        {1200, 1, home, 1000, 1000, 965.2807f},     {1200, 1, window, 1000, 1000, 972.2246f},
        {1200, 1, lastFifty, 1000, 1000, 979.16846f}, {1200, 1, home, 500, 1000, 982.6403f},
        {1200, 1, window, 500, 1000, 986.11224f},   {1200, 1, lastFifty, 500, 1000, 989.58417f},
        {1200, 1, home, 0, 1000, 1000},             {1000, 1, 60000, 1000, 980, 980},
        {1000, 1, 60000, 1000, 10, 20},             {1200, 1, 1000, 1000, 10, 20},
    };
    for (const Case& c : cases)
    {
        Course(c.distance, c.land);
        Place(1, c.hor, c.ver);
        // Bit for bit: every client of an online race must get the same.
        EXPECT_EQ(RunF::ReduceSpeedRound(1, c.planned), c.result) << c.distance << " " << c.hor << " " << c.ver;
    }
    Course(1200, 3);
    Place(1, (*RunV::gRacRoundDistance)[3] + 1000, 1000);
    EXPECT_EQ(RunF::ReduceSpeedRound(1, 1000), 951.19183f);
    // Bend edges: both ends belong to the bend, one past does not; the
    // mark 50 m before the straight is in the 0.4 part.
    Course(1200, 1);
    for (float p : {(*RunV::gRacRoundDistance)[3], (*RunV::gRacRoundDistance)[4]})
    {
        Place(1, p, 1000);
        EXPECT_LT(RunF::ReduceSpeedRound(1, 1000), 1000.0f);
    }
    Place(1, (*RunV::gRacRoundDistance)[4] + 1, 1000);
    EXPECT_EQ(RunF::ReduceSpeedRound(1, 1000), 1000.0f);
    Place(1, RunV::gRacControlLFEnd - 5000, 1000);
    EXPECT_FLOAT_EQ(RunF::ReduceSpeedRound(1, 1000), 972.2246f);
    // 2000 m turf: the first 100 m of the far bend at 0.3, then 0.5, and
    // the home bend counts as well.
    Course(2000, 1);
    Place(1, (*RunV::gRacRoundDistance)[1] + 5000, 1000);
    EXPECT_FLOAT_EQ(RunF::ReduceSpeedRound(1, 1000), 979.16846f);
    Place(1, (*RunV::gRacRoundDistance)[1] + 20000, 1000);
    EXPECT_FLOAT_EQ(RunF::ReduceSpeedRound(1, 1000), 965.2807f);
    Place(1, (*RunV::gRacRoundDistance)[3] + 1000, 1000);
    EXPECT_FLOAT_EQ(RunF::ReduceSpeedRound(1, 1000), 965.2807f);
    (*RunV::gRacHORMaxSpeed)[1] = 975;
    EXPECT_EQ(RunF::RoundReduceSpeedAdj(1), 78);
    Place(1, (*RunV::gRacRoundDistance)[2] + 100, 1000);
    EXPECT_EQ(RunF::RoundReduceSpeedAdj(1), 0);
}

TEST_F(RaceDynamics, RunningWideAtTheEndOfTheHomeBend)
{
    struct Case
    {
        float distance;
        int32_t turnRound;
        float below;
        int32_t push;
    };
    for (const Case& c : {Case{1200, 80, 10, 36}, Case{1200, 80, 50, 30}, Case{1200, 80, 139, 6},
                          Case{1200, 80, 140, 0}, Case{1200, 99, 10, 36}, Case{1200, 100, 10, 12},
                          Case{1200, 150, 10, 12}, Case{1000, 80, 10, 0}})
    {
        Course(c.distance, 1);
        Place(1, RunV::gRacControlLFStart, 500, 1000 - c.below);
        (*RunV::gRacHORTurnRound)[1] = c.turnRound;
        (*RunV::gRacRunRemindLeft)[1] = 0;
        RunF::BallOut(1);
        EXPECT_EQ((*RunV::gRacRunRemindLeft)[1], c.push) << c.distance << " " << c.turnRound << " " << c.below;
    }
    Course(1200, 1);
    (*RunV::gRacHORTurnRound)[1] = 80;
    (*RunV::gRacRunRemindLeft)[1] = 0;
    Place(1, RunV::gRacControlLFEnd, 500, 990);
    RunF::BallOut(1);
    RunF::BallOut(1);
    EXPECT_EQ((*RunV::gRacRunRemindLeft)[1], 72);
    Place(1, RunV::gRacControlLFEnd + 1, 500, 990);
    RunF::BallOut(1);
    EXPECT_EQ((*RunV::gRacRunRemindLeft)[1], 72);
    Course(1000, 2);
    Place(1, RunV::gRacControlLFStart, 500, 990);
    RunF::BallOut(1);
    EXPECT_EQ((*RunV::gRacRunRemindLeft)[1], 108);
}

TEST_F(RaceDynamics, ForwardStepAndTheHorseAhead)
{
    struct Case
    {
        float otherHor, otherVer, step;
        float free;
        int32_t named;
    };
    const Case cases[] = {
        {20000, 500, 100, 100, 0},          {10000 + 320 + 100, 500, 100, 99, 2},
        {10000 + 320 + 0.5f, 500, 100, 0, 2}, {10000 + 320 + 50, 500 + 82, 100, 49, 2},
        {10000 + 320 + 50, 500 + 83, 100, 100, 0}, {10000 + 100, 500, 100, 100, 0},
        {10000 + 320 + 50, 500, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        ClearField();
        Place(1, 10000, 500, 900);
        Place(2, c.otherHor, c.otherVer, 800);
        EXPECT_EQ(RunF::CheckFrontHorse(1, c.step, 0), c.free) << c.otherHor << " " << c.otherVer;
        EXPECT_EQ(RunV::gCFHRetHorseNo, c.named);
    }
    // Two runners at the same gap: the lower number named, both counted.
    ClearField();
    Place(1, 10000, 500);
    Place(3, 10400, 500);
    Place(2, 10400, 520);
    EXPECT_EQ(RunF::CheckFrontHorse(1, 200, 0), 79.0f);
    EXPECT_EQ(RunV::gCFHRetHorseNo, 2);
    EXPECT_EQ(RunV::gCFHNoofFrontHorse, 2);
    // Nose-to-nose distance: overlapping bodies count, a level nose does not.
    ClearField();
    Place(1, 10000, 500);
    EXPECT_EQ(RunF::CheckFrontHorseDistance(1), 2000.0f);
    Place(2, 10000, 500);
    EXPECT_EQ(RunF::CheckFrontHorseDistance(1), 2000.0f);
    Place(2, 10100, 540);
    EXPECT_EQ(RunF::CheckFrontHorseDistance(1), 100.0f);
    Place(3, 15000, 500);
    EXPECT_EQ(RunF::CheckFrontHorseDistance(1), 100.0f);

    // The step: cut behind a slower runner earns the credit of 60.
    ClearField();
    Place(1, 10000, 500, 900);
    Place(2, 10400, 500, 800);
    (*RunV::gRacRunRemindFrontNext)[1] = 0;
    RunF::HorseFrontMove(1, 100);
    EXPECT_EQ((*RunV::gRacRunHor)[1], 10079.0f);
    EXPECT_EQ((*RunV::gRacRunRemindFrontNext)[1], 60);
    (*RunV::gRacRunRemindFrontNext)[1] = 0;
    (*RunV::gRacRunCurSpeed)[2] = 950;
    RunF::HorseFrontMove(1, 100);
    EXPECT_EQ((*RunV::gRacRunHor)[1], 10079.0f);
    EXPECT_EQ((*RunV::gRacRunRemindFrontNext)[1], 0);
    ClearField();
    Place(1, 10000, 500, 900);
    RunF::HorseFrontMove(1, 81);
    EXPECT_EQ((*RunV::gRacRunHor)[1], 10081.0f);
    EXPECT_EQ((*RunV::gRacRunRemindFrontNext)[1], 0);
}

// Values at the edges of the room-ahead rule's comparisons: signed zeros,
// subnormals, values about 0 and 1, infinities, the largest values and
// NaNs, quiet and signalling (which arithmetic on them would quiet).
std::vector<float> RoomEdgeValues()
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 99.0f, 320.0f, 1.0e-30f, -1.0e-30f,
                                 std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), inf, -inf};
    for (const uint32_t nan : {0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0xFF812345u})
        values.push_back(std::bit_cast<float>(nan));
    return values;
}

TEST(FrontRoom, TheRoomAheadTakesTheGapsAsTheRuleBitForBit)
{
    // Runs of one to four runners' gaps taken in turn from a free room,
    // against the rule's branch: the nearer gap becomes the free room (0 for
    // one below 0) and names its runner; every gap is counted.
    const std::vector<float> values = RoomEdgeValues();
    std::mt19937 random(5120);
    int64_t named = 0, kept = 0;
    for (int32_t run = 0; run < 40000; ++run)
    {
        const auto pick = [&] {
            return random() % 3 == 0 ? float(int32_t(random() % 9) - 4) / 2.0f : values[random() % values.size()];
        };
        const float step = pick();
        frontroom::RoomAhead room(step);
        float free = step;
        int32_t limiting = 0, count = 0;
        const int32_t gaps = 1 + int32_t(random() % 4);
        for (int32_t k = 0; k < gaps; ++k)
        {
            const int32_t i = 1 + int32_t(random() % 8);
            const float gap = pick();
            if (free > gap)
            {
                free = gap < 0.0f ? 0.0f : gap;
                limiting = i;
                ++named;
            }
            else
                ++kept;
            ++count;
            room.Take(i, gap);
            ASSERT_EQ(std::bit_cast<uint32_t>(room.free), std::bit_cast<uint32_t>(free))
                << std::bit_cast<uint32_t>(step) << " " << std::bit_cast<uint32_t>(gap) << " " << run;
            ASSERT_EQ(room.limiting, limiting) << run;
            ASSERT_EQ(room.count, count) << run;
        }
    }
    // Both ways are taken often.
    EXPECT_GT(named, 10000);
    EXPECT_GT(kept, 10000);
}

TEST_F(RaceDynamics, TheForwardStepOnTheElementsMovesAsTheRuleBitForBit)
{
    // Every distance and room of the edge values, against the rule's
    // branch: a room above 0 is added, any other leaves the distance as it
    // was (its bits too). A room short of the step asks for the credit of
    // a runner held back, which the runner ahead slower than runner 1 earns.
    const std::vector<float> values = RoomEdgeValues();
    float hor[9] = {};
    int64_t moved = 0, held = 0;
    for (const float at : values)
        for (const float room : values)
            for (const bool shortStep : {false, true})
            {
                const float step = shortStep ? 1000.0f : room;
                ClearField();
                (*RunV::gRacRunCurSpeed)[1] = 900;
                (*RunV::gRacRunCurSpeed)[2] = 800;
                (*RunV::gRacRunRemindFrontNext)[1] = 0;
                RunV::gCFHRetHorseNo = 2;
                hor[1] = at;
                frontroom::Advance(hor, 1, step, room);
                float expected = at;
                if (room > 0.0f)
                {
                    expected += room;
                    ++moved;
                }
                ASSERT_EQ(std::bit_cast<uint32_t>(hor[1]), std::bit_cast<uint32_t>(expected))
                    << std::bit_cast<uint32_t>(at) << " " << std::bit_cast<uint32_t>(room);
                const bool credited = room != step;
                held += credited;
                ASSERT_EQ((*RunV::gRacRunRemindFrontNext)[1], credited ? 60 : 0)
                    << std::bit_cast<uint32_t>(room) << " " << shortStep;
            }
    EXPECT_GT(moved, 100);
    EXPECT_GT(held, 100);
}

TEST_F(RaceDynamics, FieldQueriesSeeTheFieldSizeAndFaultOnArraysTooShort)
{
    // Runner 5 is in front of runner 1, runner 6 beside it toward the rail.
    Place(1, 10000, 500);
    Place(5, 10000 + 320 + 50, 500);
    Place(6, 10000, 500 - 90);
    EXPECT_EQ(RunF::CheckFrontHorse(1, 100, 0), 49.0f);
    EXPECT_EQ(RunF::CheckFrontHorseDistance(1), 370.0f);
    EXPECT_EQ(RunF::CheckRightHorse(1, 20), 7);
    // A field of four leaves both out.
    RunV::gNoofRacingHorse = 4;
    EXPECT_EQ(RunF::CheckFrontHorse(1, 100, 0), 100.0f);
    EXPECT_EQ(RunV::gCFHRetHorseNo, 0);
    EXPECT_EQ(RunF::CheckFrontHorseDistance(1), 2000.0f);
    EXPECT_EQ(RunF::CheckRightHorse(1, 20), 20);
    RunV::gNoofRacingHorse = 8;

    // A runner number outside the arrays, or arrays a script made shorter
    // than the field, fault as a checked read does; a missing array as a
    // null reference.
    EXPECT_THROW(RunF::CheckFrontHorse(9, 100, 0), vx::IndexOutOfRangeException);
    EXPECT_THROW(RunF::CheckFrontHorseDistance(-1), vx::IndexOutOfRangeException);
    EXPECT_THROW(RunF::CheckLeftHorse(9, 10), vx::IndexOutOfRangeException);
    const auto lanes = RunV::gRacRunVer;
    RunV::gRacRunVer = vx::New<vx::Array<float>>(5);
    EXPECT_THROW(RunF::CheckFrontHorse(1, 100, 0), vx::IndexOutOfRangeException);
    EXPECT_THROW(RunF::CheckFrontHorseDistance(1), vx::IndexOutOfRangeException);
    EXPECT_THROW(RunF::CheckLeftHorse(1, 10), vx::IndexOutOfRangeException);
    EXPECT_THROW(RunF::CheckRightHorse(1, 10), vx::IndexOutOfRangeException);
    EXPECT_THROW(RunF::SortHorse(), vx::IndexOutOfRangeException);
    RunV::gRacRunVer = nullptr;
    EXPECT_THROW(RunF::CheckFrontHorse(1, 100, 0), vx::NullReferenceException);
    EXPECT_THROW(RunF::CheckLeftHorse(1, 10), vx::NullReferenceException);
    RunV::gRacRunVer = lanes;
    EXPECT_EQ(RunF::CheckFrontHorse(1, 100, 0), 49.0f);
    // The same for the places along the course.
    EXPECT_EQ(RunF::SortHorseHOR(5), 1);
    EXPECT_THROW(RunF::SortHorseHOR(9), vx::IndexOutOfRangeException);
    const auto distances = RunV::gRacRunHor;
    RunV::gRacRunHor = vx::New<vx::Array<float>>(5);
    EXPECT_THROW(RunF::SortHorseHOR(1), vx::IndexOutOfRangeException);
    EXPECT_THROW(RunF::CheckFrontHorse(1, 100, 0), vx::IndexOutOfRangeException);
    EXPECT_THROW(RunF::CheckRightHorse(1, 10), vx::IndexOutOfRangeException);
    RunV::gRacRunHor = distances;
    EXPECT_EQ(RunF::SortHorseHOR(1), 2);
}

namespace
{
// The neighbour queries as the rules state them, one runner after the
// other, for the comparison below.
struct FrontAnswer
{
    float free;
    int32_t named, count;
};

FrontAnswer FrontRule(const std::vector<float>& hor, const std::vector<float>& ver, int32_t last, int32_t n,
                      float move, float offset)
{
    const float w = RunV::gRunHorseActualWidth, h = RunV::gRunHorseActualHeight;
    FrontAnswer a{move, 0, 0};
    for (int32_t i = 1; i <= last; ++i)
    {
        const bool inLane = ver[i] <= ver[n] + offset + h && ver[i] + h >= ver[n] + offset;
        const bool ahead = hor[n] < hor[i] - w && hor[n] + move >= hor[i] - w;
        if (i == n || !inLane || !ahead)
            continue;
        const float gap = hor[i] - w - hor[n] - 1.0f;
        if (a.free > gap)
        {
            a.free = gap < 0.0f ? 0.0f : gap;
            a.named = i;
        }
        ++a.count;
    }
    return a;
}

struct SideAnswer
{
    int32_t room, named, count;
};

SideAnswer SideRule(const std::vector<float>& hor, const std::vector<float>& ver, int32_t last, int32_t n,
                    int32_t m, int side)
{
    const float w = RunV::gRunHorseActualWidth, h = RunV::gRunHorseActualHeight;
    SideAnswer a{m, 0, 0};
    for (int32_t i = 1; i <= last; ++i)
    {
        if (i == n || !(hor[i] - w <= hor[n] && hor[i] >= hor[n] - w))
            continue;
        bool blocks;
        float gap;
        if (side > 0)
        {
            blocks = ver[i] <= ver[n] + h + float(m) && ver[i] + h >= ver[n] + float(m);
            if (!blocks && float(m) > h)
                blocks = ver[n] <= ver[i] && ver[i] <= ver[n] + 2.0f * h;
            gap = ver[i] - (ver[n] + h + 1.0f);
        }
        else
        {
            blocks = ver[n] - float(m) <= ver[i] + h && ver[i] <= ver[n] + h - float(m);
            if (!blocks && float(m) > h)
                blocks = ver[n] - 2.0f * h <= ver[i] && ver[i] <= ver[n];
            gap = ver[n] - (ver[i] + h + 1.0f);
        }
        if (!blocks)
            continue;
        if (gap < float(a.room))
        {
            a.room = RunF::Cut(gap) < 0 ? 0 : RunF::Cut(gap);
            a.named = i;
        }
        ++a.count;
    }
    if (side > 0)
    {
        const float bottom = RunV::gRunRaceCourseBottom;
        if (ver[n] + h + float(a.room) >= bottom && bottom - (ver[n] + h) < float(a.room))
            a.room = RunF::Cut(bottom - ver[n] - h);
    }
    else
    {
        const float top = RunV::gRunRaceCourseTop;
        if (ver[n] - float(a.room) <= top && ver[n] - top < float(a.room))
            a.room = RunF::Cut(ver[n] - top);
    }
    return a;
}

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
}

TEST(RunnerBits, EveryTestOfTheFieldAnswersAsTheOneRunnerComparisonForEveryFieldSize)
{
    // Values on a coarse grid, so that they tie and sit on the exact edges
    // of every test, with NaN, signed zeros, infinities and huge values
    // among them; field sizes around the blocks of four, the usual field of
    // eight the tests take in line, and the largest a word holds.
    std::mt19937 random(88);
    const float inf = std::numeric_limits<float>::infinity();
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), -0.0f, 0.0f, 3.0e38f, -3.0e38f, inf, -inf};
    const float length = 320.0f;
    int64_t passed = 0;
    for (int32_t last : {1, 3, 4, 5, 7, 8, 9, 12, 16, 31})
        for (int32_t layout = 0; layout < 400; ++layout)
        {
            std::vector<float> v(40);
            for (float& value : v)
            {
                value = float(int32_t(random() % 13) - 6) * (length / 4.0f);
                if (random() % 7 == 0)
                    value = odd[random() % 7];
            }
            float at = float(int32_t(random() % 13) - 6) * (length / 4.0f);
            if (random() % 5 == 0)
                at = odd[random() % 7];
            const float to = at + float(random() % 3) * (length / 4.0f);
            uint32_t tails = 0, spans = 0, bands = 0, above = 0, level = 0, nan = 0;
            for (int32_t i = 1; i <= last; ++i)
            {
                const float tail = v[i] - length;
                tails |= uint32_t(at < tail && tail <= to) << i;
                spans |= uint32_t(v[i] - length <= at && v[i] >= at - length) << i;
                bands |= uint32_t(v[i] <= at + length && v[i] + length >= at) << i;
                above |= uint32_t(at < v[i]) << i;
                level |= uint32_t(at == v[i]) << i;
                nan |= uint32_t(std::isnan(v[i])) << i;
            }
            ASSERT_EQ(runnerbits::TailsWithin(v.data(), last, length, at, to), tails) << last << " " << layout;
            ASSERT_EQ(runnerbits::SpansMeet(v.data(), last, length, at), spans) << last << " " << layout;
            ASSERT_EQ(runnerbits::BandsMeet(v.data(), last, length, at), bands) << last << " " << layout;
            uint32_t gotAbove = 0, gotLevel = 0;
            runnerbits::AboveAndLevel(v.data(), last, at, gotAbove, gotLevel);
            ASSERT_EQ(gotAbove, above) << last << " " << layout;
            ASSERT_EQ(gotLevel, level) << last << " " << layout;
            ASSERT_EQ(runnerbits::NotANumber(v.data(), last), nan) << last << " " << layout;
            ASSERT_EQ(runnerbits::Count(above), std::popcount(above)) << last << " " << layout;
            passed += std::popcount(tails) + std::popcount(spans) + std::popcount(bands) + std::popcount(level);
        }
    // The grid is close enough that the tests pass, and often.
    EXPECT_GT(passed, 20000);
}

TEST(RunnerBits, NoTailWithinTheUsualFieldAnswersAsTheOneRunnerComparison)
{
    // The usual field of eight on a coarse grid, so that tails sit on both
    // edges of the step, with NaN, signed zeros, infinities and huge values
    // among the distances, the step's ends and the body lengths; the runner
    // after the eighth (and the unused slot 0) always within the step, so
    // that a query reading beyond the field answers wrong.
    std::mt19937 random(4096);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float odd[] = {nan, -0.0f, 0.0f, 3.0e38f, -3.0e38f, inf, -inf};
    const float lengths[] = {320.0f, 0.0f, -0.0f, -320.0f, 1.0e-30f, 3.0e38f, inf, -inf, nan};
    int64_t none = 0, found = 0;
    for (const float length : lengths)
        for (int32_t layout = 0; layout < 600; ++layout)
        {
            std::vector<float> v(12);
            for (float& value : v)
            {
                value = float(int32_t(random() % 13) - 6) * 80.0f;
                if (random() % 9 == 0)
                    value = odd[random() % 7];
            }
            float at = float(int32_t(random() % 13) - 6) * 80.0f;
            if (random() % 6 == 0)
                at = odd[random() % 7];
            const float to = at + float(random() % 3) * 80.0f;
            v[0] = v[9] = std::isfinite(at) ? at + length + (to - at) / 2.0f : v[0];
            bool within = false;
            for (int32_t i = 1; i <= runnerbits::kUsualField; ++i)
            {
                const float tail = v[i] - length;
                within = within || (at < tail && tail <= to);
            }
            ASSERT_EQ(runnerbits::NoTailWithinUsual(v.data(), length, at, to), !within)
                << length << " " << layout;
            ASSERT_EQ(runnerbits::NoTailWithinUsual(v.data(), length, at, to),
                      runnerbits::TailsWithin(v.data(), runnerbits::kUsualField, length, at, to) == 0)
                << length << " " << layout;
#if defined(__AVX__)
            ASSERT_EQ(runnerbits::NoTailWithinUsualWide(v.data(), length, at, to), !within)
                << length << " " << layout;
#endif
            (within ? found : none) += 1;
        }
    // Both answers are given often.
    EXPECT_GT(none, 1000);
    EXPECT_GT(found, 500);
}

TEST(TickStep, ADistanceShareAnswersAsTheRuleBitForBit)
{
    // The tick's share of the cycle's distance against the rule's branch: remainders at and around 0 and 1, signed
    // zeros, the smallest subnormals, infinities, the largest values, quiet
    // and signalling NaNs of both signs (a step that subtracted 0 instead of
    // keeping the remainder would quiet a signalling one) and random bit
    // patterns, with shares of both signs.
    std::vector<float> rests = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1.5f, 2.0f, 1.0e-30f, -1.0e-30f,
                                std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                                std::numeric_limits<float>::min(), std::numeric_limits<float>::epsilon(),
                                1.0f - std::numeric_limits<float>::epsilon() / 2.0f,
                                1.0f + std::numeric_limits<float>::epsilon(),
                                std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                                std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                16777216.0f, 16777217.0f, 0.99999994f};
    for (const uint32_t nan : {0x7FC00000u, 0xFFC00000u, 0x7FC12345u, 0x7F800001u, 0xFF800001u, 0x7FA00000u})
        rests.push_back(std::bit_cast<float>(nan));
    std::mt19937 random(4517);
    for (int32_t k = 0; k < 4000; ++k)
        rests.push_back(k % 2 == 0 ? std::bit_cast<float>(uint32_t(random()))
                                   : float(int32_t(random() % 4001) - 2000) / 1000.0f);
    int64_t more = 0;
    for (const float rest : rests)
        for (const int32_t share : {0, 1, 7, 53, -3, 1000000})
        {
            float expectedRest = rest;
            int32_t expectedStep = share;
            if (expectedRest > 0.0f)
            {
                ++expectedStep;
                expectedRest -= 1.0f;
                ++more;
            }
            float gotRest = rest;
            const int32_t gotStep = mainf::SpeedShare(share, gotRest);
            ASSERT_EQ(gotStep, expectedStep) << std::bit_cast<uint32_t>(rest) << " " << share;
            ASSERT_EQ(std::bit_cast<uint32_t>(gotRest), std::bit_cast<uint32_t>(expectedRest))
                << std::bit_cast<uint32_t>(rest) << " " << share;
        }
    // Both ways are taken often.
    EXPECT_GT(more, 5000);
    EXPECT_LT(more, int64_t(rests.size()) * 6 - 5000);
}

TEST(TickStep, ASidewaysShareAnswersAsTheRule)
{
    // The remainder counts down to 0 and never below; a share of either
    // sign, planned moves left on either side of 0.
    int64_t extra = 0;
    for (const int32_t rest : {0, 1, 2, 5, -1, -7, 1000})
        for (const int32_t share : {0, 1, 4, -2, 300})
            for (const int32_t planned : {0, 9, -4, 5000})
            {
                int32_t expectedRest = rest, expectedPlanned = planned, expectedStep = share;
                if (expectedRest > 0)
                    ++expectedStep, --expectedRest, ++extra;
                expectedPlanned -= expectedStep;
                int32_t gotRest = rest, gotPlanned = planned;
                ASSERT_EQ(mainf::SideStep(gotPlanned, share, gotRest), expectedStep) << rest << " " << share;
                EXPECT_EQ(gotRest, expectedRest) << rest << " " << share;
                EXPECT_EQ(gotPlanned, expectedPlanned) << rest << " " << share << " " << planned;
            }
    EXPECT_GT(extra, 0);
}

TEST_F(RaceDynamics, FieldQueriesAnswerAsTheRuleForEveryFieldSize)
{
    // Fields packed on a coarse grid, so that runners touch, tie and sit on
    // the exact edges of every test, with a NaN, a negative zero and huge
    // values among them; field sizes around the blocks of four the queries
    // take at once, up to the largest a word of runners holds and one more.
    std::mt19937 random(20261220);
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), -0.0f, 3.0e38f, -3.0e38f,
                         std::numeric_limits<float>::infinity()};
    const float w = RunV::gRunHorseActualWidth, h = RunV::gRunHorseActualHeight;
    RunV::gRacRunHor = vx::New<vx::Array<float>>(40);
    RunV::gRacRunVer = vx::New<vx::Array<float>>(40);
    int64_t named = 0;
    for (int32_t last : {1, 2, 3, 4, 5, 7, 8, 9, 12, 30, 31, 32})
        for (int32_t layout = 0; layout < 60; ++layout)
        {
            RunV::gNoofRacingHorse = last;
            std::vector<float> hor(40), ver(40);
            for (int32_t i = 0; i < 40; ++i)
            {
                hor[i] = 10000.0f + float(int32_t(random() % 21) - 10) * (w / 4.0f) + float(random() % 3);
                ver[i] = 500.0f + float(int32_t(random() % 11) - 5) * (h / 2.0f) + float(random() % 2);
                if (random() % 29 == 0)
                    hor[i] = odd[random() % 5];
                if (random() % 31 == 0)
                    ver[i] = odd[random() % 5];
                (*RunV::gRacRunHor)[i] = hor[i];
                (*RunV::gRacRunVer)[i] = ver[i];
            }
            for (int32_t n = 0; n <= last; ++n)
            {
                for (float move : {0.0f, 1.0f, w / 2.0f, w, 600.0f})
                    for (float offset : {0.0f, -h, h + 1.0f})
                    {
                        const FrontAnswer want = FrontRule(hor, ver, last, n, move, offset);
                        const float free = RunF::CheckFrontHorse(n, move, offset);
                        ASSERT_EQ(Bits(free), Bits(want.free)) << last << " " << layout << " " << n << " " << move;
                        ASSERT_EQ(RunV::gCFHRetHorseNo, want.named) << last << " " << layout << " " << n;
                        ASSERT_EQ(RunV::gCFHNoofFrontHorse, want.count) << last << " " << layout << " " << n;
                        named += want.named != 0;
                    }
                float nearest = -1.0f;
                for (int32_t i = 1; i <= last; ++i)
                    if (i != n && ver[i] <= ver[n] + 0.0f + h && ver[i] + h >= ver[n] + 0.0f && hor[i] > hor[n] &&
                        (nearest == -1.0f || hor[i] - hor[n] < nearest))
                        nearest = hor[i] - hor[n];
                ASSERT_EQ(Bits(RunF::CheckFrontHorseDistance(n)), Bits(nearest == -1.0f ? 2000.0f : nearest))
                    << last << " " << layout << " " << n;
                for (int32_t m : {0, 10, 40, int32_t(h) + 1, 300})
                {
                    const SideAnswer left = SideRule(hor, ver, last, n, m, +1);
                    ASSERT_EQ(RunF::CheckLeftHorse(n, m), left.room) << last << " " << layout << " " << n << " " << m;
                    ASSERT_EQ(RunV::gCLHRetHorseNo, left.named) << last << " " << layout << " " << n << " " << m;
                    ASSERT_EQ(RunV::gCLHNoofLeftHorse, left.count) << last << " " << layout << " " << n << " " << m;
                    const SideAnswer right = SideRule(hor, ver, last, n, m, -1);
                    ASSERT_EQ(RunF::CheckRightHorse(n, m), right.room) << last << " " << layout << " " << n << " " << m;
                    ASSERT_EQ(RunV::gCRHRetHorseNo, right.named) << last << " " << layout << " " << n << " " << m;
                    ASSERT_EQ(RunV::gCRHNoofRightHorse, right.count) << last << " " << layout << " " << n << " " << m;
                    named += left.named != 0 && right.named != 0;
                }
            }
        }
    // The layouts are close enough that runners are in the way, and often.
    EXPECT_GT(named, 10000);
}

TEST_F(RaceDynamics, TheUsualFieldsLaneQueriesAnswerAsTheRuleAtTheEdgesOfTheRoom)
{
    // The usual field of eight, most of it alongside the runner asking,
    // with the others' gaps on both sides just below, on and just above the
    // moves and the rooms they leave (fractions, negative gaps above and at
    // -1, a negative zero, huge and infinite gaps, NaN lanes), so that a
    // later runner with a gap between the room left and the one before it
    // is counted but not named; moves negative, zero, up to a body and past
    // it, and the largest and smallest whole numbers; lanes on a grid and
    // off it; course edges close to the runner at times; inside the
    // runner's cycle start and outside it.
    std::mt19937 random(8088);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float w = RunV::gRunHorseActualWidth, h = RunV::gRunHorseActualHeight;
    const float gaps[] = {-3.0e38f, -inf, -2.0f,  -1.0f,  -0.75f, -0.5f, -0.0f, 0.0f,   0.25f, 0.5f,
                          1.0f,     9.5f, 10.0f,  10.25f, 39.75f, 40.0f, 40.5f, 79.5f,  80.0f, 200.0f,
                          h,        h + 0.5f, 299.5f, 300.0f, 3.0e38f, inf};
    const int32_t moves[] = {-40, 0, 1, 10, 40, 80, int32_t(h), int32_t(h) + 1, 300,
                             std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
    const float top = RunV::gRunRaceCourseTop, bottom = RunV::gRunRaceCourseBottom;
    RunV::gNoofRacingHorse = runnerbits::kUsualField;
    RunV::gRacRunHor = vx::New<vx::Array<float>>(9);
    RunV::gRacRunVer = vx::New<vx::Array<float>>(9);
    std::vector<float> hor(9), ver(9);
    int64_t named = 0, passedOver = 0;
    for (int32_t layout = 0; layout < 3000; ++layout)
    {
        const int32_t n = 1 + int32_t(random() % 8);
        float lane = random() % 5 == 0 ? (random() % 2 ? top + 20.0f : bottom - h - 20.0f) : 500.0f;
        // Half the layouts off the grid, where sums round: the gaps and
        // edges must be formed as the rule forms them.
        if (layout % 4 >= 2)
            lane += float(random() % 4096) / 4093.0f;
        for (int32_t i = 0; i <= 8; ++i)
        {
            hor[i] = 10000.0f + float(int32_t(random() % 7) - 2) * (w / 2.0f);
            const float gap = gaps[random() % std::size(gaps)];
            // Outward (a greater lane) or toward the rail, by the gap.
            ver[i] = random() % 2 ? lane + h + 1.0f + gap : lane - (gap + h + 1.0f);
            if (layout % 4 == 3 && random() % 2 == 0)
                ver[i] += float(int32_t(random() % 7) - 3) / 7.0f;
            if (random() % 23 == 0)
                ver[i] = random() % 2 ? nan : lane;
        }
        hor[n] = 10000.0f;
        ver[n] = lane;
        for (int32_t i = 0; i <= 8; ++i)
        {
            (*RunV::gRacRunHor)[i] = hor[i];
            (*RunV::gRacRunVer)[i] = ver[i];
        }
        std::optional<mainf::CycleLanes> cycle;
        if (layout % 2 == 1)
            cycle.emplace(n);
        for (const int32_t m : moves)
        {
            const SideAnswer left = SideRule(hor, ver, 8, n, m, +1);
            ASSERT_EQ(RunF::CheckLeftHorse(n, m), left.room) << layout << " " << n << " " << m;
            ASSERT_EQ(RunV::gCLHRetHorseNo, left.named) << layout << " " << n << " " << m;
            ASSERT_EQ(RunV::gCLHNoofLeftHorse, left.count) << layout << " " << n << " " << m;
            const SideAnswer right = SideRule(hor, ver, 8, n, m, -1);
            ASSERT_EQ(RunF::CheckRightHorse(n, m), right.room) << layout << " " << n << " " << m;
            ASSERT_EQ(RunV::gCRHRetHorseNo, right.named) << layout << " " << n << " " << m;
            ASSERT_EQ(RunV::gCRHNoofRightHorse, right.count) << layout << " " << n << " " << m;
            named += (left.named != 0) + (right.named != 0);
            passedOver += (left.count > 1) + (right.count > 1);
        }
    }
    // Runners are in the way and named often, and often more than one.
    EXPECT_GT(named, 20000);
    EXPECT_GT(passedOver, 5000);
}

namespace
{
// Runners 0 to 39 bunched around 100 m on a grid of quarter bodies and half
// lanes, one in outsideOdds near the outside edge and one in six near the
// rail (on both sides of each), a few with NaN, a negative zero or huge
// values; each distance is spread off the grid by 0 to spread - 1.
void PlaceBunchedToTheEdges(std::mt19937& random, int spread, int outsideOdds)
{
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), -0.0f, 3.0e38f, -3.0e38f,
                         std::numeric_limits<float>::infinity()};
    const float w = RunV::gRunHorseActualWidth, h = RunV::gRunHorseActualHeight;
    const float bottom = RunV::gRunRaceCourseBottom;
    for (int32_t i = 0; i < 40; ++i)
    {
        float hor = 10000.0f + float(int32_t(random() % 9) - 4) * (w / 4.0f);
        if (spread > 1)
            hor += float(random() % unsigned(spread));
        float ver = 500.0f + float(int32_t(random() % 11) - 5) * (h / 2.0f) + float(random() % 2);
        if (random() % unsigned(outsideOdds) == 0)
            ver = bottom - h + float(int32_t(random() % 5) - 2) * (h / 2.0f);
        if (random() % 6 == 0)
            ver = float(int32_t(random() % 5) - 2) * (h / 2.0f);
        if (random() % 29 == 0)
            hor = odd[random() % 5];
        if (random() % 31 == 0)
            ver = odd[random() % 5];
        (*RunV::gRacRunHor)[i] = hor;
        (*RunV::gRacRunVer)[i] = ver;
    }
}
}

TEST_F(RaceDynamics, ALateralStepMovesByTheRoomItsQueryFinds)
{
    // A runner's lateral step moves its lane by the room the side's query
    // finds and leaves the query's answers, over close layouts with odd
    // values and runners beyond the course edges, moves of zero, negative
    // and past a body, every field size up to a word of runners and beyond
    // it, inside the runner's cycle start and outside it; made as the race
    // makes it or on the elements of a field that fits a word, as the
    // race's tick makes it.
    std::mt19937 random(3301);
    const float h = RunV::gRunHorseActualHeight;
    RunV::gRacRunHor = vx::New<vx::Array<float>>(40);
    RunV::gRacRunVer = vx::New<vx::Array<float>>(40);
    int64_t moved = 0, blocked = 0;
    for (int32_t last : {1, 2, 4, 8, 9, 31, 32})
        for (int32_t layout = 0; layout < 30; ++layout)
        {
            RunV::gNoofRacingHorse = last;
            PlaceBunchedToTheEdges(random, 1, 5);
            for (int32_t n = 0; n <= last; ++n)
                for (int32_t m : {0, 10, 40, int32_t(h) + 1, 300, -20})
                    for (int side : {+1, -1})
                        for (bool inCycle : {false, true})
                            for (bool onElements : {false, true})
                            {
                                if (onElements && last > runnerbits::kMostRunners)
                                    continue;
                                const float before = (*RunV::gRacRunVer)[n];
                                const int32_t room =
                                    side > 0 ? RunF::CheckLeftHorse(n, m) : RunF::CheckRightHorse(n, m);
                                const int32_t named = side > 0 ? RunV::gCLHRetHorseNo : RunV::gCRHRetHorseNo;
                                const int32_t count = side > 0 ? RunV::gCLHNoofLeftHorse : RunV::gCRHNoofRightHorse;
                                RunV::gCLHRetHorseNo = RunV::gCLHNoofLeftHorse = -5;
                                RunV::gCRHRetHorseNo = RunV::gCRHNoofRightHorse = -5;
                                {
                                    std::optional<mainf::CycleLanes> lanes;
                                    if (inCycle)
                                        lanes.emplace(n);
                                    const float* hor = RunV::gRacRunHor->begin();
                                    const float* ver = RunV::gRacRunVer->begin();
                                    if (onElements && side > 0)
                                        mainf::LateralStepOnElements<+1>(hor, ver, last, n, m);
                                    else if (onElements)
                                        mainf::LateralStepOnElements<-1>(hor, ver, last, n, m);
                                    else if (side > 0)
                                        RunF::HorseLeftMove(n, m, false);
                                    else
                                        RunF::HorseRightMove(n, m, false);
                                }
                                const float want = side > 0 ? before + float(room) : before - float(room);
                                ASSERT_EQ(Bits((*RunV::gRacRunVer)[n]), Bits(want))
                                    << last << " " << layout << " " << n << " " << m << " " << side << " " << inCycle
                                    << " " << onElements;
                                ASSERT_EQ(side > 0 ? RunV::gCLHRetHorseNo : RunV::gCRHRetHorseNo, named);
                                ASSERT_EQ(side > 0 ? RunV::gCLHNoofLeftHorse : RunV::gCRHNoofRightHorse, count);
                                moved += room != 0 && Bits(want) != Bits(before);
                                blocked += named != 0;
                                (*RunV::gRacRunVer)[n] = before;
                            }
        }
    EXPECT_GT(moved, 2000);
    EXPECT_GT(blocked, 2000);
    // A lane array that does not hold the runner fails the step as the
    // query does.
    RunV::gNoofRacingHorse = 8;
    RunV::gRacRunVer = vx::New<vx::Array<float>>(8);
    EXPECT_THROW(RunF::HorseLeftMove(8, 10, false), vx::IndexOutOfRangeException);
    RunV::gRacRunVer = nullptr;
    EXPECT_THROW(RunF::HorseRightMove(1, 10, false), vx::NullReferenceException);
}

TEST_F(RaceDynamics, BothSidesPlannedTogetherAsOneSideAfterTheOther)
{
    // A cycle start's plans of both sides of a runner leave what the two
    // planners one after the other leave: every runner's planned moves and
    // the answers of the last queries, over close layouts with odd values,
    // runners beyond the course edges, moves of zero, negative and past
    // the edge, and field sizes up to a word of runners and beyond it.
    std::mt19937 random(7411);
    const float h = RunV::gRunHorseActualHeight;
    RunV::gRacRunHor = vx::New<vx::Array<float>>(40);
    RunV::gRacRunVer = vx::New<vx::Array<float>>(40);
    RunV::gRacRunRemindLeftNext = vx::New<vx::Array<int32_t>>(40);
    RunV::gRacRunRemindRightNext = vx::New<vx::Array<int32_t>>(40);
    int64_t chained = 0, planned = 0;
    for (int32_t last : {1, 2, 4, 5, 8, 9, 31, 32})
        for (int32_t layout = 0; layout < 40; ++layout)
        {
            RunV::gNoofRacingHorse = last;
            PlaceBunchedToTheEdges(random, 3, 4);
            const int32_t moves[] = {0, 0, 10, 40, int32_t(h) + 1, 300, -20};
            for (int32_t n = 0; n <= last; ++n)
            {
                const int32_t right = moves[random() % 7], left = moves[random() % 7];
                std::vector<int32_t> leftNext(40), rightNext(40);
                for (int32_t i = 0; i < 40; ++i)
                {
                    leftNext[i] = int32_t(random() % 3) - 1;
                    rightNext[i] = int32_t(random() % 3) - 1;
                }
                const auto reset = [&] {
                    for (int32_t i = 0; i < 40; ++i)
                    {
                        (*RunV::gRacRunRemindLeftNext)[i] = leftNext[i];
                        (*RunV::gRacRunRemindRightNext)[i] = rightNext[i];
                    }
                    RunV::gCLHRetHorseNo = RunV::gCLHNoofLeftHorse = -5;
                    RunV::gCRHRetHorseNo = RunV::gCRHNoofRightHorse = -5;
                };
                reset();
                RunF::CalRightMove(n, right, false, false);
                RunF::CalLeftMove(n, left, false, false);
                std::vector<int32_t> wantLeft(40), wantRight(40);
                for (int32_t i = 0; i < 40; ++i)
                {
                    wantLeft[i] = (*RunV::gRacRunRemindLeftNext)[i];
                    wantRight[i] = (*RunV::gRacRunRemindRightNext)[i];
                    chained += i != n && (wantLeft[i] != leftNext[i] || wantRight[i] != rightNext[i]);
                }
                const int32_t wantAnswers[] = {RunV::gCLHRetHorseNo, RunV::gCLHNoofLeftHorse, RunV::gCRHRetHorseNo,
                                               RunV::gCRHNoofRightHorse};
                reset();
                mainf::PlanLaneMoves(n, right, left);
                for (int32_t i = 0; i < 40; ++i)
                {
                    ASSERT_EQ((*RunV::gRacRunRemindLeftNext)[i], wantLeft[i])
                        << last << " " << layout << " " << n << " " << i;
                    ASSERT_EQ((*RunV::gRacRunRemindRightNext)[i], wantRight[i])
                        << last << " " << layout << " " << n << " " << i;
                }
                const int32_t answers[] = {RunV::gCLHRetHorseNo, RunV::gCLHNoofLeftHorse, RunV::gCRHRetHorseNo,
                                           RunV::gCRHNoofRightHorse};
                for (int32_t k = 0; k < 4; ++k)
                    ASSERT_EQ(answers[k], wantAnswers[k]) << last << " " << layout << " " << n << " " << k;
                // The same on the planned moves' elements, as a cycle start
                // that has taken the arrays plans them.
                reset();
                mainf::PlanLaneMoves(n, right, left, RunV::gRacRunRemindRightNext->begin(),
                                     RunV::gRacRunRemindLeftNext->begin());
                for (int32_t i = 0; i < 40; ++i)
                {
                    ASSERT_EQ((*RunV::gRacRunRemindLeftNext)[i], wantLeft[i])
                        << "elements " << last << " " << layout << " " << n << " " << i;
                    ASSERT_EQ((*RunV::gRacRunRemindRightNext)[i], wantRight[i])
                        << "elements " << last << " " << layout << " " << n << " " << i;
                }
                const int32_t onElements[] = {RunV::gCLHRetHorseNo, RunV::gCLHNoofLeftHorse, RunV::gCRHRetHorseNo,
                                              RunV::gCRHNoofRightHorse};
                for (int32_t k = 0; k < 4; ++k)
                    ASSERT_EQ(onElements[k], wantAnswers[k]) << "elements " << last << " " << layout << " " << n;
                ++planned;
            }
        }
    // Blocked parts were handed down the chains, and often.
    EXPECT_GT(chained, 200);
    EXPECT_GT(planned, 2000);
}

TEST_F(RaceDynamics, ARunnersLaneQueriesInItsCycleStartAnswerAsTheRule)
{
    // While a runner's cycle start runs, its own lane queries find the
    // runners alongside it once; they answer as the rule over close layouts
    // with odd values and every field size, also after lanes have changed
    // within the cycle start, and so do the queries of every other runner.
    // Each cycle start finds its runner's neighbours anew: the field moves
    // along the course between them.
    std::mt19937 random(90125);
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), -0.0f, 3.0e38f, -3.0e38f,
                         std::numeric_limits<float>::infinity()};
    const float w = RunV::gRunHorseActualWidth, h = RunV::gRunHorseActualHeight;
    RunV::gRacRunHor = vx::New<vx::Array<float>>(40);
    RunV::gRacRunVer = vx::New<vx::Array<float>>(40);
    std::vector<float> hor(40), ver(40);
    const auto place = [&](bool along) {
        for (int32_t i = 0; i < 40; ++i)
        {
            if (along)
            {
                hor[i] = 10000.0f + float(int32_t(random() % 9) - 4) * (w / 4.0f) + float(random() % 3);
                if (random() % 29 == 0)
                    hor[i] = odd[random() % 5];
                (*RunV::gRacRunHor)[i] = hor[i];
            }
            ver[i] = 500.0f + float(int32_t(random() % 11) - 5) * (h / 2.0f) + float(random() % 2);
            if (random() % 31 == 0)
                ver[i] = odd[random() % 5];
            (*RunV::gRacRunVer)[i] = ver[i];
        }
    };
    int64_t named = 0;
    for (int32_t last : {1, 2, 5, 8, 9, 31, 32})
        for (int32_t layout = 0; layout < 30; ++layout)
        {
            RunV::gNoofRacingHorse = last;
            for (int32_t n = 1; n <= last; ++n)
            {
                place(true);
                const mainf::CycleLanes lanes(n);
                for (int32_t round = 0; round < 3; ++round)
                {
                    if (round > 0)
                        place(false);
                    for (int32_t m : {10, 20, 40, 80, int32_t(h) + 1})
                        for (int32_t i : {n, n, 1 + int32_t(random() % uint32_t(last))})
                        {
                            const SideAnswer left = SideRule(hor, ver, last, i, m, +1);
                            ASSERT_EQ(RunF::CheckLeftHorse(i, m), left.room)
                                << last << " " << n << " " << i << " " << m;
                            ASSERT_EQ(RunV::gCLHRetHorseNo, left.named) << last << " " << n << " " << i << " " << m;
                            ASSERT_EQ(RunV::gCLHNoofLeftHorse, left.count) << last << " " << n << " " << i << " " << m;
                            const SideAnswer right = SideRule(hor, ver, last, i, m, -1);
                            ASSERT_EQ(RunF::CheckRightHorse(i, m), right.room)
                                << last << " " << n << " " << i << " " << m;
                            ASSERT_EQ(RunV::gCRHRetHorseNo, right.named) << last << " " << n << " " << i << " " << m;
                            ASSERT_EQ(RunV::gCRHNoofRightHorse, right.count)
                                << last << " " << n << " " << i << " " << m;
                            named += left.named != 0 || right.named != 0;
                        }
                }
            }
        }
    EXPECT_GT(named, 5000);

    // A cycle start over lane arrays shorter than the field faults at its
    // runner's queries as the queries do, and the next one over whole
    // arrays answers for the field it finds.
    RunV::gNoofRacingHorse = 8;
    for (int32_t i = 0; i < 40; ++i)
        (*RunV::gRacRunHor)[i] = 20000.0f;
    const auto lanes = RunV::gRacRunVer;
    RunV::gRacRunVer = vx::New<vx::Array<float>>(5);
    {
        const mainf::CycleLanes cycle(1);
        EXPECT_THROW(RunF::CheckLeftHorse(1, 10), vx::IndexOutOfRangeException);
        EXPECT_THROW(RunF::CheckRightHorse(1, 10), vx::IndexOutOfRangeException);
    }
    RunV::gRacRunVer = lanes;
    for (int32_t i = 0; i < 40; ++i)
    {
        hor[i] = (*RunV::gRacRunHor)[i] = 20000.0f;
        ver[i] = (*RunV::gRacRunVer)[i] = 100.0f * float(i);
    }
    const mainf::CycleLanes cycle(1);
    const SideAnswer left = SideRule(hor, ver, 8, 1, 150, +1);
    EXPECT_EQ(RunF::CheckLeftHorse(1, 150), left.room);
    EXPECT_EQ(RunV::gCLHRetHorseNo, 2);
}

TEST_F(RaceDynamics, TheGapToTheRunnerInThePlaceAheadAsByThePlaces)
{
    // Whether the runner in the place just ahead is more than 400 further
    // along, as the place of the runner and the runner at the place before
    // it tell: over layouts with runners level (and at -0 and 0), far ahead,
    // at infinities and NaN, for field sizes up to a word and beyond.
    std::mt19937 random(9090);
    const float inf = std::numeric_limits<float>::infinity();
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), -0.0f, 0.0f, inf, -inf};
    RunV::gRacRunHor = vx::New<vx::Array<float>>(40);
    int64_t far = 0, near = 0;
    for (int32_t last : {1, 2, 3, 4, 5, 8, 9, 31, 32})
        for (int32_t layout = 0; layout < 80; ++layout)
        {
            RunV::gNoofRacingHorse = last;
            for (int32_t i = 0; i < 40; ++i)
            {
                float hor = 30000.0f + float(random() % 12) * 100.0f + float(random() % 2) * 0.5f;
                if (random() % 9 == 0)
                    hor = odd[random() % 5];
                (*RunV::gRacRunHor)[i] = hor;
            }
            for (int32_t n = 0; n <= last; ++n)
                for (float d : {(*RunV::gRacRunHor)[n], 30000.0f, 30050.0f, 0.0f})
                {
                    bool want = false;
                    const int32_t place = RunF::SortHorseHOR(n);
                    if (place > 1)
                        want = (*RunV::gRacRunHor)[RunF::FindHorsePos(place - 1)] - d > 400.0f;
                    ASSERT_EQ(mainf::FarBehindTheRunnerAhead(n, d), want)
                        << last << " " << layout << " " << n << " " << d;
                    (want ? far : near) += 1;
                }
        }
    EXPECT_GT(far, 1000);
    EXPECT_GT(near, 1000);
}

TEST_F(RaceDynamics, RunningOrderIsTheBubbledOrderTickAfterTick)
{
    // The orders are sorted tick after tick, each from the one before:
    // distances that move on with runners level, overtaking and falling
    // back, lanes that stay for many ticks or move onto a neighbour's,
    // signed zeros, infinities and a NaN now and then, and places written
    // over by someone else; every tick both orders are the bubbled ones
    // from gate order, for field sizes up to a word and beyond.
    std::mt19937 random(4711);
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), -0.0f, 0.0f,
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    RunV::gRacRunHor = vx::New<vx::Array<float>>(40);
    RunV::gRacRunVer = vx::New<vx::Array<float>>(40);
    RunV::gRacRunSortHor = vx::New<vx::Array<int32_t>>(40);
    RunV::gRacRunSortVer = vx::New<vx::Array<int32_t>>(40);
    int64_t changed = 0, level = 0, withNaN = 0;
    for (int32_t last : {1, 2, 3, 4, 5, 7, 8, 9, 16, 31, 32})
    {
        RunV::gNoofRacingHorse = last;
        std::vector<float> hor(40), ver(40);
        for (int32_t i = 0; i < 40; ++i)
        {
            hor[size_t(i)] = float(random() % 4) * 50.0f;
            ver[size_t(i)] = float(200 + 96 * int32_t(random() % 4));
        }
        std::vector<int32_t> before = BubbledOrder(hor, last);
        for (int32_t tick = 0; tick < 400; ++tick)
        {
            for (int32_t i = 0; i < 40; ++i)
            {
                float& d = hor[size_t(i)];
                if (std::isnan(d) || std::isinf(d) || random() % 97 == 0)
                    d = random() % 3 == 0 ? odd[random() % 5] : float(tick) * 25.0f;
                else
                    d += float(random() % 4) * 25.0f;
                if (random() % 23 == 0)
                    ver[size_t(i)] = random() % 11 == 0 ? odd[random() % 5]
                                                        : float(200 + 96 * int32_t(random() % 4));
                (*RunV::gRacRunHor)[i] = d;
                (*RunV::gRacRunVer)[i] = ver[size_t(i)];
            }
            if (tick % 37 == 5)
                for (int32_t k = 1; k <= last; ++k)
                    (*RunV::gRacRunSortHor)[k] = (*RunV::gRacRunSortVer)[k] = 1;
            RunF::SortHorse();
            const std::vector<int32_t> byHor = BubbledOrder(hor, last), byVer = BubbledOrder(ver, last);
            for (int32_t k = 1; k <= last; ++k)
            {
                ASSERT_EQ((*RunV::gRacRunSortHor)[k], byHor[size_t(k)]) << last << " tick " << tick << " place " << k;
                ASSERT_EQ((*RunV::gRacRunSortVer)[k], byVer[size_t(k)]) << last << " tick " << tick << " place " << k;
            }
            changed += byHor != before;
            before = byHor;
            for (int32_t k = 1; k < last; ++k)
            {
                level += hor[size_t(byHor[size_t(k)])] == hor[size_t(byHor[size_t(k + 1)])];
                level += ver[size_t(byVer[size_t(k)])] == ver[size_t(byVer[size_t(k + 1)])];
            }
            for (int32_t k = 1; k <= last; ++k)
                withNaN += std::isnan(hor[size_t(k)]) || std::isnan(ver[size_t(k)]);
        }
    }
    EXPECT_GT(changed, 1000);
    EXPECT_GT(level, 10000);
    EXPECT_GT(withNaN, 500);
}

TEST_F(RaceDynamics, FastestOfTheUsualFieldAsTheRule)
{
    // The first runner at the highest speed, runner 1 kept when its speed
    // is NaN: a table of fields of eight with NaN, signed zeros, infinities
    // and level runners, then random fields full of them.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float speed[8];
        int32_t fastest;
    };
    const Case cases[] = {
        {{900, 901, 902, 903, 904, 905, 906, 907}, 8},
        {{907, 906, 905, 904, 903, 902, 901, 900}, 1},
        {{900, 950, 900, 950, 900, 950, 900, 950}, 2},
        {{nan, 950, 900, 950, 900, 990, 900, 950}, 1},
        {{900, nan, 900, 950, nan, 990, nan, 950}, 6},
        {{nan, nan, nan, nan, nan, nan, nan, nan}, 1},
        {{-inf, nan, nan, nan, nan, nan, nan, nan}, 1},
        {{-inf, nan, -inf, nan, -inf, nan, nan, -0.0f}, 8},
        {{-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f}, 1},
        {{-1.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f}, 2},
        {{-1.0f, -0.0f, 0.0f, nan, -0.0f, 0.0f, -0.0f, 0.0f}, 2},
        {{900, 900, 900, 900, inf, 900, inf, 900}, 5},
        {{inf, 900, 900, 900, inf, 900, inf, nan}, 1},
        {{-inf, -inf, -inf, -inf, -inf, -inf, -inf, -3e38f}, 8},
        {{1e-45f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3e-45f}, 8},
    };
    RunV::gNoofRacingHorse = 8;
    auto rule = [](const float* speed) {
        int32_t best = 1;
        for (int32_t j = 2; j <= 8; ++j)
            if (speed[j] > speed[best])
                best = j;
        return best;
    };
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        float speed[9] = {};
        for (int32_t n = 1; n <= 8; ++n)
            (*RunV::gRacRunCurSpeed)[n] = speed[n] = cases[c].speed[n - 1];
        EXPECT_EQ(rule(speed), cases[c].fastest) << "case " << c;
        EXPECT_EQ(RunF::FindTheFastestHorseNo(), cases[c].fastest) << "case " << c;
#if defined(__SSE2__)
        // The same with each speed read by itself, as a cycle start does.
        EXPECT_EQ(mainf::FastestOfEightApart(speed), cases[c].fastest) << "case " << c;
#endif
    }
    std::mt19937 random(31);
    const float odd[] = {nan, -0.0f, 0.0f, inf, -inf, 903.0f};
    for (int32_t field = 0; field < 5000; ++field)
    {
        float speed[9] = {};
        for (int32_t n = 1; n <= 8; ++n)
            (*RunV::gRacRunCurSpeed)[n] = speed[n] =
                random() % 3 == 0 ? odd[random() % 6] : float(900 + int32_t(random() % 4));
        ASSERT_EQ(RunF::FindTheFastestHorseNo(), rule(speed)) << "field " << field;
#if defined(__SSE2__)
        ASSERT_EQ(mainf::FastestOfEightApart(speed), rule(speed)) << "field " << field;
#endif
    }
}

TEST_F(RaceDynamics, PlacesAlongTheCourseAsTheRuleForEveryFieldSize)
{
    // A place is one more than the runners further along or level with a
    // lower number, and the first runner at a place is found by it; level
    // runners, a NaN and infinities among them. The same for the running
    // order and the fastest runner.
    std::mt19937 random(7);
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), -0.0f, 0.0f,
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    RunV::gRacRunHor = vx::New<vx::Array<float>>(40);
    RunV::gRacRunVer = vx::New<vx::Array<float>>(40);
    RunV::gRacRunSortHor = vx::New<vx::Array<int32_t>>(40);
    RunV::gRacRunSortVer = vx::New<vx::Array<int32_t>>(40);
    RunV::gRacRunCurSpeed = vx::New<vx::Array<float>>(40);
    int32_t levelPairs = 0;
    for (int32_t last : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 16, 31, 32})
        for (int32_t layout = 0; layout < 80; ++layout)
        {
            RunV::gNoofRacingHorse = last;
            std::vector<float> hor(40);
            for (int32_t i = 0; i < 40; ++i)
            {
                hor[i] = float(random() % 6) * 100.0f;
                if (random() % 17 == 0)
                    hor[i] = odd[random() % 5];
                (*RunV::gRacRunHor)[i] = hor[i];
            }
            for (int32_t n = 0; n <= last; ++n)
            {
                int32_t place = 1;
                for (int32_t j = 1; j <= last; ++j)
                    if (j != n && (hor[n] < hor[j] || (hor[n] == hor[j] && j < n)))
                        ++place;
                levelPairs += n > 1 && hor[n] == hor[n - 1];
                ASSERT_EQ(RunF::SortHorseHOR(n), place) << last << " " << layout << " " << n;
            }
            for (int32_t p = 1; p <= last; ++p)
            {
                int32_t first = 1;
                for (int32_t j = last; j >= 1; --j)
                {
                    int32_t place = 1;
                    for (int32_t k = 1; k <= last; ++k)
                        if (k != j && (hor[j] < hor[k] || (hor[j] == hor[k] && k < j)))
                            ++place;
                    if (place == p)
                        first = j;
                }
                ASSERT_EQ(RunF::FindHorsePos(p), first) << last << " " << layout << " " << p;
            }
            // The running order is the bubbled one from gate order, a NaN
            // anywhere in the field included.
            const std::vector<int32_t> bubbled = BubbledOrder(hor, last);
            RunF::SortHorse();
            for (int32_t k = 1; k <= last; ++k)
                ASSERT_EQ((*RunV::gRacRunSortHor)[k], bubbled[size_t(k)]) << last << " " << layout << " " << k;
            // The fastest: the first of the highest speeds after runner 1's.
            std::vector<float> speed(40);
            for (int32_t i = 0; i < 40; ++i)
                (*RunV::gRacRunCurSpeed)[i] = speed[size_t(i)] = i == layout % 40 ? odd[random() % 5]
                                                                                  : float(900 + random() % 4);
            int32_t fastest = 1;
            for (int32_t j = 2; j <= last; ++j)
                if (speed[size_t(j)] > speed[size_t(fastest)])
                    fastest = j;
            ASSERT_EQ(RunF::FindTheFastestHorseNo(), fastest) << last << " " << layout;
        }
    EXPECT_GT(levelPairs, 500);
}

TEST_F(RaceDynamics, PaceRatings)
{
    struct Case
    {
        float avg, fast, place;
        int32_t preferred, points, status;
    };
    const Case cases[] = {
        {0, 0, 5, 5, 3, 4},         {0.5f, 1, 5, 5, -4, 3},    {-1, 0, 1, 5, 3, 4},     {-1.5f, 0, 1, 5, 1, 5},
        {-6, 0, 1, 5, 1, 5},        {-6.5f, 0, 1, 5, -2, 6},   {-5, 0, 5, 5, 3, 4},     {-10, 0, 5, 5, 1, 5},
        {-10.5f, 0, 5, 5, -2, 6},   {-2.5f, 0, 1.5f, 5, 1, 5}, {-1, 0, 1.5f, 5, 3, 4},    {-1, 2, 5, 5, 1, 5},     {-30, 0, 5, 5, -2, 6},
        {-90, 0, 5, 5, -2, 7},      {-90.5f, 0, 5, 5, -2, 8},  {80, 0, 5, 5, -4, 2},    {30, 0, 5, 5, -4, 3},
        {81, 0, 5, 5, -4, 1},       {-2, 0, 2, 5, 3, 4}, {-2.5f, 0, 2, 5, 1, 5},       {-2, 0, 2.5f, 5, 3, 4},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(RunF::getPacingStatusPoint(c.avg, c.fast, c.place, c.preferred), c.points)
            << c.avg << " " << c.fast << " " << c.place;
        EXPECT_EQ(RunF::getSpeedStatus(c.avg, c.fast, c.place, c.preferred), c.status)
            << c.avg << " " << c.fast << " " << c.place;
    }
}

TEST_F(RaceDynamics, TooSlow)
{
    for (auto [speed, slow, verySlow] : {std::tuple{840.0f, true, false}, std::tuple{780.0f, true, true},
                                         std::tuple{840.5f, false, false}, std::tuple{780.5f, true, false}})
    {
        (*RunV::gRacRunCurSpeed)[1] = speed;
        EXPECT_EQ(RunF::CheckHorseTooSlow(1, false), slow) << speed;
        EXPECT_EQ(RunF::CheckHorseTooSlow(1, true), verySlow) << speed;
    }
}

class BlockedRunner : public RaceDynamics
{
protected:
    void SetUp() override
    {
        RaceDynamics::SetUp();
        Course(1600, 1);
        for (int32_t n = 1; n <= 8; ++n)
        {
            (*RunV::gRacRunRemindLeftNext)[n] = 0;
            (*RunV::gRacRunRemindRightNext)[n] = 0;
        }
    }
    // An empty field whose runners have planned, held and shown nothing
    // yet, each with its full top power.
    static void FreshField()
    {
        ClearField();
        for (int32_t n = 1; n <= 8; ++n)
        {
            (*RunV::gRacRunRemindLeftNext)[n] = 0;
            (*RunV::gRacUserActionStopLR)[n] = 0;
            (*RunV::gRacUserLeftImageCount)[n] = 0;
            (*RunV::gRacUserImagePrev)[n] = 0;
            (*RunV::gRacRunCurTopPower)[n] = 300;
        }
    }
};

TEST_F(BlockedRunner, NothingAheadChangesNothing)
{
    for (float p : {10000.0f, 50000.0f, 110000.0f, 130000.0f})
    {
        Place(1, p, 500, 950);
        RunF::CalFrontMove(1, 100, false);
        EXPECT_EQ((*RunV::gRacRunRemindLeftNext)[1], 0);
        EXPECT_EQ((*RunV::gRacUserActionStopLR)[1], 0);
    }
}

TEST_F(BlockedRunner, MainZonePassesOnTheOutsideWhenClearlyFaster)
{
    struct Case
    {
        bool computer;
        float speed;
        bool passes;
    };
    for (const Case& c : {Case{true, 915, true}, Case{true, 914.5f, false}, Case{false, 905, true},
                          Case{false, 904.5f, false}})
    {
        ClearField();
        (*RunV::gRacComputerControl)[1] = c.computer;
        Place(1, 50000, 500, c.speed);
        Place(2, 50000 + 320 + 50, 500, 900);
        (*RunV::gRacRunRemindLeftNext)[1] = 0;
        (*RunV::gRacUserActionStopLR)[1] = 0;
        (*RunV::gRacUserLeftImageCount)[1] = 0;
        (*RunV::gRacUserImagePrev)[1] = 0;
        RunF::CalFrontMove(1, 100, false);
        EXPECT_EQ((*RunV::gRacRunRemindLeftNext)[1], c.passes ? 83 : 0) << c.speed;
        EXPECT_EQ((*RunV::gRacUserActionStopLR)[1], c.passes ? 5 : 0);
        EXPECT_EQ((*RunV::gRacUserLeftImageCount)[1], c.passes ? 6 : 0);
        EXPECT_EQ((*RunV::gRacUserImagePrev)[1], c.passes ? 5 : 0);
    }
}

TEST_F(BlockedRunner, MainZoneSlowRunnerAheadMovesOutOrDropsOut)
{
    Place(1, 50000, 500, 950);
    Place(2, 50000 + 320 + 50, 500, 1000 - 160);
    RunF::CalFrontMove(1, 100, false);
    EXPECT_EQ((*RunV::gRacRunRemindLeftNext)[2], 100);
    EXPECT_EQ((*RunV::gRacUserActionStopLR)[2], 5);
    EXPECT_EQ((*RunV::gRacRunCurTopPower)[2], 290.0f);
    EXPECT_EQ((*RunV::gRacRunRemindLeftNext)[1], 0);
    EXPECT_EQ((*RunV::gRacUserImagePrev)[1], 6);

    Place(2, 50000 + 320 + 50, 500, 1000 - 220);
    RunF::CalFrontMove(1, 100, false);
    EXPECT_EQ((*RunV::gRacRunVer)[2], 800.0f);
    EXPECT_EQ((*RunV::gRacRunHor)[2], 50370.0f - 1000.0f);
    EXPECT_EQ((*RunV::gRacRunCurSpeed)[2], 630.0f);
    EXPECT_EQ((*RunV::gRacRunCurTopPower)[2], 90.0f);
}

TEST_F(BlockedRunner, MainZoneWalledInWhenTheOutsideCannotYield)
{
    Place(1, 50000, 500, 950);
    Place(2, 50000 + 320 + 50, 500, 900);
    Place(3, 50000, 500 + 83, 900);       // alongside, outside
    Place(4, 50000, 500 + 83 + 83, 900);  // and outside it, touching
    Place(5, 50000, 500 + 83 + 83 + 83, 900);
    RunF::CalFrontMove(1, 100, false);
    EXPECT_EQ((*RunV::gRacRunRemindLeftNext)[1], 0);
    EXPECT_EQ((*RunV::gRacUserLeftImageCount)[1], 5);
    EXPECT_EQ((*RunV::gRacUserImagePrev)[1], 4);
    // Cut by less than 3: not walled in.
    (*RunV::gRacUserLeftImageCount)[1] = 0;
    (*RunV::gRacUserImagePrev)[1] = 0;
    RunF::CalFrontMove(1, 51, false);
    EXPECT_EQ((*RunV::gRacUserLeftImageCount)[1], 0);
}

// The zone is chosen by the runner's own position, each end in the first
// zone that holds it: a slowed runner ahead moves out in the main zone
// (with the outward image for n) and in the turn-lane window (without it),
// moves out further in the home straight, and is left alone before 200 m
// and between the window's end and the home straight (on dirt, 50 units).
TEST_F(BlockedRunner, EachZoneByTheRunnersPositionWithItsEnds)
{
    Course(1650, 3);
    const float r1 = (*RunV::gRacRunDistance)[1], r4 = (*RunV::gRacRunDistance)[4];
    const float start = RunV::gRacControlLFStart, end = RunV::gRacControlLFEnd;
    ASSERT_EQ(r4, end + 50.0f);
    enum Zone
    {
        kNone,
        kMain,
        kWindow,
        kStraight
    };
    const struct
    {
        float p;
        Zone zone;
    } cases[] = {{r1 - 1, kNone}, {r1, kMain},      {start, kMain},  {start + 1, kWindow},
                 {end, kWindow},  {end + 1, kNone}, {r4 - 1, kNone}, {r4, kStraight}};
    for (const auto& c : cases)
    {
        FreshField();
        Place(1, c.p, 500, 950);
        Place(2, c.p + 320 + 50, 500, 1000 - 160);
        RunF::CalFrontMove(1, 100, false);
        const int32_t moved[] = {0, 100, 100, 150};
        const float top[] = {300, 290, 290, 280};
        EXPECT_EQ((*RunV::gRacRunRemindLeftNext)[2], moved[c.zone]) << c.p;
        EXPECT_EQ((*RunV::gRacRunCurTopPower)[2], top[c.zone]) << c.p;
        EXPECT_EQ((*RunV::gRacUserActionStopLR)[2], c.zone == kMain || c.zone == kWindow ? 5 : 0) << c.p;
        EXPECT_EQ((*RunV::gRacUserImagePrev)[1], c.zone == kMain ? 6 : 0) << c.p;
        EXPECT_EQ((*RunV::gRacUserLeftImageCount)[1], c.zone == kMain ? 5 : 0) << c.p;
        EXPECT_EQ((*RunV::gRacRunRemindLeftNext)[1], 0) << c.p;
    }
}

// A clearly faster runner passes on the outside when the runner there
// can yield, or the runner that stops it can, or only the course edge
// stops it; each that yields is held, and n pays 1 or 2 top power.
TEST_F(BlockedRunner, MainZonePassingMakesTheOutsideYield)
{
    const struct
    {
        const char* name;
        float lane;                  // of n and of the runner ahead
        std::vector<float> outside;  // lanes of runners 3, 4, ... alongside n
        float top;                   // n's top power after
        std::vector<int32_t> held;   // runners held, n among them
        bool passes;
    } cases[] = {
        {"the first yields", 500, {593}, 299, {1, 3}, true},
        {"the second yields", 500, {593, 681}, 298, {1, 3, 4}, true},
        {"only the edge stops the first", 2500, {2593}, 298, {1, 3}, true},
        {"the second cannot yield", 500, {593, 681, 764}, 300, {}, false},
    };
    for (const auto& c : cases)
    {
        FreshField();
        Place(1, 50000, c.lane, 950);
        Place(2, 50000 + 320 + 50, c.lane, 900);
        for (size_t k = 0; k < c.outside.size(); ++k)
            Place(int32_t(3 + k), 50000, c.outside[k], 900);
        RunF::CalFrontMove(1, 100, false);
        EXPECT_EQ((*RunV::gRacRunCurTopPower)[1], c.top) << c.name;
        for (int32_t n = 1; n <= 8; ++n)
        {
            const bool held = std::find(c.held.begin(), c.held.end(), n) != c.held.end();
            EXPECT_EQ((*RunV::gRacUserActionStopLR)[n], held ? 5 : 0) << c.name << " " << n;
        }
        EXPECT_EQ((*RunV::gRacRunRemindLeftNext)[1], c.passes ? 83 : 0) << c.name;
        // The image of the pass past a runner that yields; walled in by a
        // cut of 100 - 49, the easing image.
        EXPECT_EQ((*RunV::gRacUserImagePrev)[1], c.passes ? 6 : 4) << c.name;
        EXPECT_EQ((*RunV::gRacUserLeftImageCount)[1], c.passes ? 6 : 5) << c.name;
    }
}

TEST_F(BlockedRunner, HomeStraightOpensAPath)
{
    const float straight = (*RunV::gRacRunDistance)[4];
    // Same lane: n counts as outside and moves out by 87.
    Place(1, straight, 500, 950);
    Place(2, straight + 320 + 50, 500, 950);
    RunF::CalFrontMove(1, 100, false);
    EXPECT_EQ((*RunV::gRacRunRemindLeftNext)[1], 87);
    EXPECT_EQ((*RunV::gRacComputerDefaultHitLR)[1], 2);

    // n on the rail, nobody can move out: the runner ahead is still asked.
    ClearField();
    Place(1, straight, 0, 950);
    Place(2, straight + 320 + 50, 40, 950);
    (*RunV::gRacRunRemindLeftNext)[2] = 0;
    RunV::gRunRaceCourseBottom = 120;
    RunF::CalFrontMove(1, 100, false);
    RunV::gRunRaceCourseBottom = 2748;
    EXPECT_EQ((*RunV::gRacRunRemindLeftNext)[2], 47);
    EXPECT_EQ((*RunV::gRacComputerDefaultHitLR)[2], 2);

    // The player's click overrides the lane: click 1 plans toward the rail.
    ClearField();
    (*RunV::gRacComputerControl)[1] = false;
    (*RunV::gRacUserActionLRClick)[1] = 1;
    (*RunV::gRacComputerDefaultHitLR)[1] = 7;
    Place(1, straight, 500, 950);
    Place(2, straight + 320 + 50, 500, 950);
    (*RunV::gRacRunRemindLeftNext)[1] = 0;
    RunF::CalFrontMove(1, 100, false);
    EXPECT_EQ((*RunV::gRacRunRemindRightNext)[1], 87);
    EXPECT_EQ((*RunV::gRacRunRemindLeftNext)[1], 0);
    EXPECT_EQ((*RunV::gRacComputerDefaultHitLR)[1], 7);

    // A badly slowed runner ahead moves out by 200 and loses 50.
    ClearField();
    Place(1, straight + 1000, 500, 950);
    Place(2, straight + 1000 + 320 + 50, 500, 700);
    RunF::CalFrontMove(1, 100, false);
    EXPECT_EQ((*RunV::gRacRunRemindLeftNext)[2], 200);
    EXPECT_EQ((*RunV::gRacRunCurTopPower)[2], 250.0f);
}
}
