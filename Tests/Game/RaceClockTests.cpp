// The race clock and sectional times, and the texts of race times and of
// winning margins.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Game/RunFClock.h"
#include "Game/TxtF.h"
#include "Tests/Game/RaceTestSupport.h"

namespace
{
using RaceClock = RaceTest;

vx::Ref<vx::Array<int64_t>>& RunnerTimes(int32_t k)
{
    vx::Ref<vx::Array<int64_t>>* const times[] = {&RunV::gRacRunTime1, &RunV::gRacRunTime2, &RunV::gRacRunTime3,
                                                   &RunV::gRacRunTime4, &RunV::gRacRunTime5, &RunV::gRacRunTime6};
    return *times[k - 1];
}

// A 1,000 m race whose clock follows runner 1 and whose player rides
// runner 2, both running.
void RunTwoClocks()
{
    RunV::gRacDistance = 1000;
    RunV::gRacUserControlHorse = 2;
    (*RunV::gRacRunHor)[1] = 100;
    (*RunV::gRacRunHor)[2] = 100;
}

// A race distance's sections as the clock counts them: the first from
// firstStart to firstEnd, then sections of length up to the count.
struct SectionPlan
{
    float distance;
    int64_t firstStart, firstEnd, length;
    int32_t sections;
};

// The section of whole centimetre m (0: none).
int32_t SectionAt(const SectionPlan& p, int64_t m)
{
    if (p.sections == 0 || m < p.firstStart)
        return 0;
    if (m <= p.firstEnd)
        return 1;
    const int64_t s = 2 + (m - p.firstEnd - 1) / p.length;
    return s > p.sections ? 0 : int32_t(s);
}

// Every visit over eight rounds in a shuffled order; every other round
// keeps each distance's visits together (runners pass back and forth
// between sections, and one race follows another of another distance).
// Stops at the first fatal failure.
template <class Value, class Visit>
void InShuffledRounds(std::vector<std::pair<const SectionPlan*, Value>>& visits, uint32_t seed, Visit&& visit)
{
    std::mt19937 random(seed);
    for (int round = 0; round < 8; ++round)
    {
        std::shuffle(visits.begin(), visits.end(), random);
        if (round % 2 == 1)
            std::stable_sort(visits.begin(), visits.end(),
                             [](const auto& a, const auto& b) { return a.first->distance < b.first->distance; });
        for (const auto& [plan, value] : visits)
        {
            visit(*plan, value, round);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

TEST_F(RaceClock, SectionsByRaceDistance)
{
    struct Case
    {
        float distance, hor;
        int section;  // 0: none
        int raceSection;  // the race's, measured from 0 up
    };
    const Case cases[] = {
        {1000, 20000, 1, 1},  {1000, 20001, 2, 2},  {1000, 100000, 3, 3}, {1000, 100001, 0, 0},
        {1000, 0, 0, 0},      {1200, 0, 1, 1},      {1200, 40000, 1, 1},  {1200, 40001, 2, 2},
        {1400, 140000, 4, 4}, {1400, 140001, 0, 0}, {1000, 120000, 0, 0}, {1650, 45000, 1, 1},
        {1650, 45001, 2, 2},  {1650, 165000, 4, 4}, {2400, 240000, 6, 6}, {2200, 180001, 6, 6},
        {1100, 30000, 0, 0},  {1800, 179999.9f, 5, 5}, {1200, -5, 0, 1},  {1000, -5, 0, 0},
        {2000, 120001, 4, 4}, {2400, 200000, 5, 5}, {2400, 240001, 0, 0}, {2400, 3e38f, 0, 0},
    };
    for (const Case& c : cases)
    {
        RunV::ClassInit();
        RunV::gRacDistance = c.distance;
        RunV::gRacUserControlHorse = 2;
        (*RunV::gRacRunHor)[2] = c.hor;
        RunF::CalRacTime(2);
        const int64_t* times[] = {&(*RunV::gRacRunTime1)[2], &(*RunV::gRacRunTime2)[2], &(*RunV::gRacRunTime3)[2],
                                  &(*RunV::gRacRunTime4)[2], &(*RunV::gRacRunTime5)[2], &(*RunV::gRacRunTime6)[2]};
        for (int k = 1; k <= 6; ++k)
            EXPECT_EQ(*times[k - 1], k == c.section ? 50 : 0) << c.distance << " " << c.hor << " " << k;
        EXPECT_EQ(RunV::gRacRunUserTime, 50);
        RunF::CalRacTime(0);
        EXPECT_EQ(RunV::gRacTotalTime, 50);
        for (int k = 1; k <= 6; ++k)
            EXPECT_EQ((*RunV::gRacTime)[k], k == c.raceSection ? 50 : 0) << c.distance << " " << c.hor;
    }
}

TEST_F(RaceClock, SectionEdgesInAnyOrder)
{
    // Every section edge of every distance, one centimetre either side,
    // visited in a shuffled order (runners pass back and forth between
    // sections, and one race follows another of another distance).
    const SectionPlan plans[] = {{1000, 1, 20000, 40000, 3}, {1400, 1, 20000, 40000, 4}, {1800, 1, 20000, 40000, 5},
                                 {2200, 1, 20000, 40000, 6}, {1200, 0, 40000, 40000, 3}, {1600, 0, 40000, 40000, 4},
                                 {2000, 0, 40000, 40000, 5}, {2400, 0, 40000, 40000, 6}, {1650, 0, 45000, 40000, 4},
                                 {1500, 0, 0, 1, 0}};
    std::vector<std::pair<const SectionPlan*, int64_t>> visits;
    for (const SectionPlan& p : plans)
    {
        for (int64_t m : {p.firstStart - 1, p.firstStart, int64_t(-1)})
            visits.push_back({&p, m});
        for (int32_t q = 0; q <= 7; ++q)
            for (int64_t e : {int64_t(-1), int64_t(0), int64_t(1)})
                visits.push_back({&p, p.firstEnd + q * p.length + e});
    }
    int32_t counted = 0;
    InShuffledRounds(visits, 45, [&](const SectionPlan& plan, int64_t m, int) {
        RunV::gRacDistance = plan.distance;
        (*RunV::gRacRunHor)[3] = float(m);
        for (int32_t k = 1; k <= 6; ++k)
            (*RunnerTimes(k))[3] = 0;
        RunF::CalRacTime(3);
        const int32_t want = SectionAt(plan, m);
        for (int32_t k = 1; k <= 6; ++k)
            ASSERT_EQ((*RunnerTimes(k))[3], k == want ? 50 : 0) << plan.distance << " " << m << " " << k;
        counted += want != 0;
    });
    EXPECT_GT(counted, 800);
}

// A runner's section by a distance not cut yet: around every section edge
// of every distance the floats just below, at, half past and just below the
// next whole centimetre, negative fractions at a start of 0 or 1, NaN,
// signed zeros and infinities, in shuffled orders and in runs within one
// race (so the section kept is the one of the distance before, or the same
// one); the section is the one of the distance cut toward zero.
TEST_F(RaceClock, ARunnerIsInTheSectionOfItsDistanceCutTowardZero)
{
    const SectionPlan plans[] = {{1000, 1, 20000, 40000, 3}, {2200, 1, 20000, 40000, 6}, {1200, 0, 40000, 40000, 3},
                                 {2400, 0, 40000, 40000, 6}, {1650, 0, 45000, 40000, 4}};
    const auto expected = [](const SectionPlan& p, float d) {
        return SectionAt(p, std::isnan(d) ? 0 : d >= 9.2e18f ? INT64_MAX : d <= -9.2e18f ? INT64_MIN : int64_t(d));
    };
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::pair<const SectionPlan*, float>> visits;
    for (const SectionPlan& p : plans)
    {
        for (float d : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 0.0f, -0.0f, -0.5f, -1.0f, -1.5f,
                        std::nextafter(-1.0f, 0.0f), 0.5f, 1.0f, std::nextafter(1.0f, 0.0f)})
            visits.push_back({&p, d});
        for (int32_t q = -1; q <= 7; ++q)
        {
            const float edge = q < 0 ? float(p.firstStart - 1) : float(p.firstEnd + q * p.length);
            for (float d : {edge, std::nextafter(edge, -inf), std::nextafter(edge, inf), edge + 0.5f, edge + 1.0f,
                            std::nextafter(edge + 1.0f, -inf), edge - 0.5f, edge + 1.5f})
                visits.push_back({&p, d});
        }
    }
    // Runner 3 as another runner, then as the ridden one (whose own time
    // counts too, in or out of a section).
    for (const int32_t ridden : {2, 3})
    {
        RunV::gRacUserControlHorse = ridden;
        int32_t counted = 0;
        InShuffledRounds(visits, 2200, [&](const SectionPlan& plan, float d, int round) {
            RunV::gRacDistance = plan.distance;
            (*RunV::gRacRunHor)[3] = 120001.0f;
            for (int32_t k = 1; k <= 6; ++k)
                (*RunnerTimes(k))[3] = 0;
            const int64_t userTime = RunV::gRacRunUserTime;
            RunF::CalRacTimeAt(3, d);
            const int32_t want = expected(plan, d);
            for (int32_t k = 1; k <= 6; ++k)
                ASSERT_EQ((*RunnerTimes(k))[3], k == want ? RunV::gRacTimeFlag : 0)
                    << plan.distance << " " << d << " " << k << " ridden " << ridden << " round " << round;
            ASSERT_EQ(RunV::gRacRunUserTime - userTime, ridden == 3 ? RunV::gRacTimeFlag : 0) << d;
            counted += want != 0;
            // The tick's step in line, on the sections the call kept, counts
            // in the same one, whichever of them it is (another runner's
            // distance in a section kept: the next one's, or the one before).
            for (const float at : {d, d + 40000.0f, d - 40000.0f})
            {
                for (int32_t k = 1; k <= 6; ++k)
                    (*RunnerTimes(k))[3] = 0;
                runftime::CalRacTimeInLine(3, at);
                const int32_t inLine = expected(plan, at);
                for (int32_t k = 1; k <= 6; ++k)
                    ASSERT_EQ((*RunnerTimes(k))[3], k == inLine ? RunV::gRacTimeFlag : 0)
                        << plan.distance << " " << at << " in line " << k << " ridden " << ridden << " round "
                        << round;
            }
        });
        EXPECT_GT(counted, 1000);
    }
}

// The tick's clock of a runner at a distance it was given counts as the
// clock of the runner at that distance in the distance array: the player's
// runner and another, in and out of sections, at NaN, huge and negative
// distances. The array holds another distance, so a clock that read it
// instead would count elsewhere. The tick's in-line step counts the same.
TEST_F(RaceClock, ARunnerAtAGivenDistanceCountsAsAtItsOwn)
{
    struct Case
    {
        float distance, hor;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {{1000, 20000}, {1000, 20001}, {2400, 240000}, {2400, 240001}, {1650, 45001},
                          {1200, 0},     {1200, -5},    {1000, nan},    {2400, 3e38f},  {2400, -3e38f},
                          {1500, 30000}, {2200, 180001}};
    struct Counted
    {
        int64_t sections[6], userTime;
        std::string text;
    };
    const auto counted = [](int32_t g) {
        Counted c;
        const vx::Ref<vx::Array<int64_t>>* times[] = {&RunV::gRacRunTime1, &RunV::gRacRunTime2, &RunV::gRacRunTime3,
                                                     &RunV::gRacRunTime4, &RunV::gRacRunTime5, &RunV::gRacRunTime6};
        for (int k = 0; k < 6; ++k)
            c.sections[k] = (**times[k])[g];
        c.userTime = RunV::gRacRunUserTime;
        const vx::String* texts[] = {&RunV::gRacRunTimeStr1, &RunV::gRacRunTimeStr2, &RunV::gRacRunTimeStr3,
                                     &RunV::gRacRunTimeStr4, &RunV::gRacRunTimeStr5, &RunV::gRacRunTimeStr6};
        for (const vx::String* t : texts)
            c.text += U8Text(*t) + "|";
        return c;
    };
    for (const Case& c : cases)
        for (const int32_t g : {2, 3})
        {
            const auto ready = [&c](float own) {
                RunV::ClassInit();
                RunV::gRacDistance = c.distance;
                RunV::gRacUserControlHorse = 2;
                RunV::gRacTimeFlag = 7;
                (*RunV::gRacRunTime3)[2] = (*RunV::gRacRunTime3)[3] = 1200;
                (*RunV::gRacRunHor)[2] = (*RunV::gRacRunHor)[3] = own;
            };
            ready(c.hor);
            RunF::CalRacTime(g);
            RunF::CalRacTime(g);
            const Counted want = counted(g);
            ready(120001.0f);
            RunF::CalRacTimeAt(g, c.hor);
            RunF::CalRacTimeAt(g, c.hor);
            const Counted got = counted(g);
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(got.sections[k], want.sections[k]) << c.distance << " " << c.hor << " " << g << " " << k;
            EXPECT_EQ(got.userTime, want.userTime) << c.distance << " " << c.hor << " " << g;
            EXPECT_EQ(got.text, want.text) << c.distance << " " << c.hor << " " << g;
            EXPECT_EQ((*RunV::gRacRunHor)[g], 120001.0f);
            // The tick's step in line counts as the call does.
            ready(120001.0f);
            runftime::CalRacTimeInLine(g, c.hor);
            runftime::CalRacTimeInLine(g, c.hor);
            const Counted inLine = counted(g);
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(inLine.sections[k], want.sections[k]) << c.distance << " " << c.hor << " " << g << " " << k;
            EXPECT_EQ(inLine.userTime, want.userTime) << c.distance << " " << c.hor << " " << g;
            EXPECT_EQ(inLine.text, want.text) << c.distance << " " << c.hor << " " << g;
        }
}

// The tick's clock on the sections kept, taken once for the field of eight,
// counts as the in-line step of each runner in turn: runners in the sections
// kept and out of them (an out-of-line step keeps other sections, which the
// runners after it must count in), the ridden runner in and out, NaN,
// negative and huge distances, sections kept for another race distance or
// none, and a section array too short for the field (both stop at the same
// runner with the same counts).
TEST_F(RaceClock, TheTicksClockOnTheKeptElementsCountsAsTheStepInLine)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float distance, keptAt, keptFor;
        int32_t ridden, shortSection;
        float hor[8];
    };
    const Case cases[] = {
        {2400, 100, 2400, 2, 0, {100, 30000, 39999.5f, 40000, 40001, 79999, 80001, 120001}},
        {2400, 100, 2400, 7, 0, {200000, 100, 100, 150000, 150001, 100, 239999, 240001}},
        {2400, 200000, 2400, 1, 0, {100, 100, 200000, 100, 200001, 160001, 160000, 0}},
        {1000, 100, 1000, 8, 0, {nan, -5, 0, 1, 20000, 20001, 3e38f, -3e38f}},
        {1650, 45001, 1650, 3, 0, {45000, 45001, 85001, 1, 0.5f, 125001, 165001, 44999.9f}},
        {2400, 100, 1200, 4, 0, {100, 100, 40001, 40001, 100, 80001, 100, 100}},
        {1500, 100, 2400, 5, 0, {100, 30000, 60000, 0, -1, nan, 150000, 1}},
        {2400, 100, 2400, 9, 1, {100, 100, 100, 100, 100, 100, 100, 100}},
        {2400, 100, 2400, 2, 2, {40001, 100, 80001, 100, 40001, 100, 100, 100}},
    };
    struct Counted
    {
        std::vector<int64_t> times;
        int64_t userTime = 0;
        std::string text;
        int32_t stoppedAt = 0;
    };
    const auto counted = [](int32_t stoppedAt) {
        Counted c;
        c.stoppedAt = stoppedAt;
        for (int32_t k = 1; k <= 6; ++k)
            for (int32_t g = 0; g < RunnerTimes(k)->Length(); ++g)
                c.times.push_back((*RunnerTimes(k))[g]);
        c.userTime = RunV::gRacRunUserTime;
        for (const vx::String* t : {&RunV::gRacRunTimeStr1, &RunV::gRacRunTimeStr2, &RunV::gRacRunTimeStr3,
                                    &RunV::gRacRunTimeStr4, &RunV::gRacRunTimeStr5, &RunV::gRacRunTimeStr6})
            c.text += U8Text(*t) + "|";
        return c;
    };
    for (const Case& c : cases)
    {
        // The same start for both: the sections kept for keptFor at keptAt.
        const auto ready = [&c]() {
            RunV::ClassInit();
            RunV::gRacTimeFlag = 7;
            RunV::gRacUserControlHorse = 0;
            RunV::gRacDistance = c.keptFor;
            RunF::CalRacTimeAt(1, c.keptAt);
            for (int32_t k = 1; k <= 6; ++k)
                for (int32_t g = 0; g < RunnerTimes(k)->Length(); ++g)
                    (*RunnerTimes(k))[g] = 100 * k + g;
            if (c.shortSection != 0)
                RunnerTimes(c.shortSection) = vx::New<vx::Array<int64_t>>(5);
            RunV::gRacDistance = c.distance;
            RunV::gRacUserControlHorse = c.ridden;
        };
        const auto run = [&c](auto step) {
            int32_t g = 1;
            try
            {
                for (; g <= 8; ++g)
                    step(g, c.hor[g - 1]);
            }
            catch (const std::exception&)
            {
                return g;
            }
            return 0;
        };
        ready();
        const Counted want = counted(run([](int32_t g, float hor) { runftime::CalRacTimeInLine(g, hor); }));
        ready();
        runftime::KeptElements kept;
        kept.Take(8);
        const Counted got = counted(run([&kept](int32_t g, float hor) {
            runftime::CalRacTimeOnKept(g, hor, RunV::gRacTimeFlag, kept, 8);
        }));
        EXPECT_EQ(got.stoppedAt, want.stoppedAt) << c.distance << " ridden " << c.ridden;
        EXPECT_EQ(got.times, want.times) << c.distance << " ridden " << c.ridden;
        EXPECT_EQ(got.userTime, want.userTime) << c.distance << " ridden " << c.ridden;
        EXPECT_EQ(got.text, want.text) << c.distance << " ridden " << c.ridden;
    }
}

// The race's clock counts in the section of its leader: the distance of the
// runner further than the whole centimetres of the furthest before it,
// walked gate by gate, cut toward zero (saturating beyond the 64-bit range,
// NaN as 0). Fields of random and odd distances: NaN at any gate (the last
// too), infinities, signed zeros, fractions, section edges, huge values.
TEST_F(RaceClock, TheRaceCountsInTheSectionOfItsFurthestRunner)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float odd[] = {nan,      inf,      -inf,     0.0f,      -0.0f,     0.5f,     -0.5f,    1.0f,
                         19999.9f, 20000.0f, 20000.5f, 20001.0f,  40000.0f,  40000.7f, 165000.0f, 239999.9f,
                         240000.0f, 240001.0f, 3e38f,  9.21e18f,  -3e38f,    45000.5f, 100000.0f, 1.0e-45f};
    const auto cut = [](float d) -> int64_t {
        if (d > -9.2e18f && d < 9.2e18f)
            return int64_t(d);
        if (std::isnan(d))
            return 0;
        return d > 0.0f ? INT64_MAX : INT64_MIN;
    };
    struct Plan
    {
        float distance;
        int64_t firstStart, firstEnd, length;
        int32_t sections;
    };
    const Plan plans[] = {{1000, 1, 20000, 40000, 3}, {2400, 0, 40000, 40000, 6}, {1650, 0, 45000, 40000, 4}};
    std::mt19937 random(1650);
    std::uniform_int_distribution<size_t> pick(0, std::size(odd) - 1);
    std::uniform_real_distribution<float> spread(-500.0f, 250000.0f);
    int32_t counted = 0, nanLast = 0;
    for (int trial = 0; trial < 3000; ++trial)
    {
        const Plan& plan = plans[size_t(trial) % std::size(plans)];
        RunV::gRacDistance = plan.distance;
        RunV::gNoofRacingHorse = 1 + int32_t(random() % 8);
        int64_t measured = 0;
        for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
        {
            const float hor = random() % 2 == 0 ? odd[pick(random)] : spread(random);
            (*RunV::gRacRunHor)[g] = hor;
            if (hor > float(measured))
                measured = cut(hor);
        }
        nanLast += std::isnan((*RunV::gRacRunHor)[RunV::gNoofRacingHorse]) ? 1 : 0;
        int32_t want = 0;
        if (measured >= plan.firstStart)
            for (int32_t k = 1; k <= plan.sections; ++k)
                if (measured <= plan.firstEnd + (k - 1) * plan.length)
                {
                    want = k;
                    break;
                }
        for (int32_t k = 1; k <= 6; ++k)
            (*RunV::gRacTime)[k] = 0;
        RunF::CalRacTime(0);
        for (int32_t k = 1; k <= 6; ++k)
            ASSERT_EQ((*RunV::gRacTime)[k], k == want ? RunV::gRacTimeFlag : 0) << trial << " " << k << " " << measured;
        counted += want != 0;
    }
    EXPECT_GT(counted, 1000);
    EXPECT_GT(nanLast, 50);
}

// Within one race the clock keeps the sections it found last: the race's
// clock and the ridden runner's follow a leader that walks the whole course
// through every section edge (a centimetre either side, fractions, the
// float just below the next whole centimetre), forward and back again, at
// every gate. Each tick counts the time and writes the text of the section
// of the leader's distance cut toward zero, and no other section's.
TEST_F(RaceClock, TheClockFollowsItsLeaderOverEveryEdgeOfOneRace)
{
    const float inf = std::numeric_limits<float>::infinity();
    const SectionPlan plans[] = {{1000, 1, 20000, 40000, 3}, {2400, 0, 40000, 40000, 6}, {1650, 0, 45000, 40000, 4}};
    const vx::String* texts[] = {&RunV::gRacRunTimeStr1, &RunV::gRacRunTimeStr2, &RunV::gRacRunTimeStr3,
                                 &RunV::gRacRunTimeStr4, &RunV::gRacRunTimeStr5, &RunV::gRacRunTimeStr6};
    int32_t steps = 0;
    for (const SectionPlan& plan : plans)
    {
        std::vector<float> walk = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
        for (int32_t q = 0; q <= plan.sections; ++q)
        {
            const float edge = float(plan.firstEnd + q * plan.length);
            for (float d : {edge - 20000.0f, edge - 1.0f, std::nextafter(edge, -inf), edge, edge + 0.5f,
                            std::nextafter(edge + 1.0f, -inf), edge + 1.0f, edge + 1.5f})
                walk.push_back(d);
        }
        std::sort(walk.begin(), walk.end());
        walk.insert(walk.end(), walk.rbegin(), walk.rend());
        for (const int32_t leader : {1, 5, 8})
        {
            RunV::ClassInit();
            RunV::gRacDistance = plan.distance;
            RunV::gNoofRacingHorse = 8;
            RunV::gRacUserControlHorse = leader;
            RunV::gRacTimeFlag = 45;
            for (const float d : walk)
            {
                for (int32_t g = 1; g <= 8; ++g)
                    (*RunV::gRacRunHor)[g] = g == leader ? d : d - 300.0f * float(g);
                for (int32_t k = 1; k <= 6; ++k)
                {
                    (*RunV::gRacTime)[k] = 1000 * k;
                    (*RunnerTimes(k))[leader] = 2000 * k;
                }
                RunF::CalRacTime(0);
                RunF::CalRacTimeAt(leader, d);
                // The race is measured at the furthest distance above 0
                // (0 when none is), the runner at its own.
                const int32_t want = SectionAt(plan, int64_t(d));
                const int32_t race = SectionAt(plan, d > 0.0f ? int64_t(d) : 0);
                for (int32_t k = 1; k <= 6; ++k)
                {
                    ASSERT_EQ((*RunV::gRacTime)[k], 1000 * k + (k == race ? 45 : 0))
                        << plan.distance << " " << d << " " << k << " leader " << leader;
                    ASSERT_EQ((*RunnerTimes(k))[leader], 2000 * k + (k == want ? 45 : 0))
                        << plan.distance << " " << d << " " << k << " leader " << leader;
                }
                if (race != 0)
                {
                    ASSERT_EQ(U8Text((*RunV::gRacTimeStr)[race]), U8Text(RunF::DispRacTime(1000 * race + 45, 2)))
                        << plan.distance << " " << d;
                }
                if (want != 0)
                {
                    ASSERT_EQ(U8Text(*texts[want - 1]), U8Text(RunF::DispRacTime(2000 * want + 45, 2)))
                        << plan.distance << " " << d;
                }
                steps += want != 0;
            }
        }
    }
    EXPECT_GT(steps, 300);
}

TEST_F(RaceClock, TheRaceFollowsItsLeaderAndOnlyThePlayerGetsTexts)
{
    RunV::gRacDistance = 1000;
    RunV::gRacUserControlHorse = 3;
    (*RunV::gRacRunHor)[1] = 20001;
    (*RunV::gRacRunHor)[2] = 15000;
    for (int step = 0; step < 10; ++step)
    {
        RunF::CalRacTime(0);
        RunF::CalRacTime(2);
    }
    EXPECT_EQ((*RunV::gRacTime)[2], 500);
    EXPECT_EQ(U8Text((*RunV::gRacTimeStr)[2]), "0.50");
    EXPECT_EQ((*RunV::gRacRunTime1)[2], 500);
    EXPECT_EQ(RunV::gRacRunUserTime, 0);
    EXPECT_EQ(U8Text(RunV::gRacRunTimeStr1), "");
    (*RunV::gRacRunHor)[3] = 100;
    for (int step = 0; step < 10; ++step)
        RunF::CalRacTime(3);
    EXPECT_EQ(U8Text(RunV::gRacRunTimeStr1), "0.50");
    EXPECT_EQ(RunV::gRacRunUserTime, 500);
}

TEST_F(RaceClock, EveryTickWritesTheTextOfItsTime)
{
    // Steps of 7 ms put two ticks inside one hundredth and step over
    // others; the starts cross the two-minute mark and start at its edge.
    RunTwoClocks();
    RunV::gRacTimeFlag = 7;
    for (const int64_t start : {int64_t(0), int64_t(3), int64_t(119'900), int64_t(119'993), int64_t(-20)})
    {
        (*RunV::gRacTime)[1] = start;
        (*RunV::gRacRunTime1)[2] = start;
        for (int step = 0; step < 40; ++step)
        {
            RunF::CalRacTime(0);
            RunF::CalRacTime(2);
            const int64_t time = start + 7 * (step + 1);
            ASSERT_EQ((*RunV::gRacTime)[1], time);
            EXPECT_EQ(U8Text((*RunV::gRacTimeStr)[1]), U8Text(RunF::DispRacTime(time, 2))) << time;
            EXPECT_EQ(U8Text(RunV::gRacRunTimeStr1), U8Text(RunF::DispRacTime(time, 2))) << time;
        }
    }
}

// Every hundredth under two minutes has a text of its own among the texts
// kept: clocks that step through all of them, one hundredth a tick from
// each start within the first tenth, and in the race's steps of 50 ms from
// every phase of them, show the text of each tick's time and never one
// kept for another hundredth. The texts are kept from one walk to the next,
// so a later walk reads the ones an earlier walk made.
TEST_F(RaceClock, EveryHundredthKeptHasItsOwnText)
{
    RunTwoClocks();
    struct Walk
    {
        int64_t step, start;
    };
    std::vector<Walk> walks;
    for (int64_t start = 0; start < 100; start += 13)
        walks.push_back({10, start});
    for (int64_t start = 0; start < 50; start += 10)
        walks.push_back({50, start});
    walks.push_back({70, 3});
    int64_t shown = 0;
    for (const Walk& w : walks)
    {
        RunV::gRacTimeFlag = int32_t(w.step);
        (*RunV::gRacTime)[1] = w.start;
        (*RunV::gRacRunTime1)[2] = w.start;
        for (int64_t time = w.start + w.step; time < 120'100; time += w.step)
        {
            RunF::CalRacTime(0);
            RunF::CalRacTime(2);
            ASSERT_EQ((*RunV::gRacTime)[1], time);
            const std::string want = U8Text(RunF::DispRacTime(time, 2));
            ASSERT_EQ(U8Text((*RunV::gRacTimeStr)[1]), want) << w.step << " " << w.start << " " << time;
            ASSERT_EQ(U8Text(RunV::gRacRunTimeStr1), want) << w.step << " " << w.start << " " << time;
            ++shown;
        }
    }
    EXPECT_GT(shown, 100'000);
}

// The clock hands out its kept texts and takes back the ones it gives up:
// every reference it takes is given back or let go of, so a text's count,
// once the clock has moved past it, is the same after every run over the
// same times (a reference taken twice or let go of twice moves it), and
// never below the references known to be held.
TEST_F(RaceClock, TheClockKeepsTheCountOfEveryTextItShows)
{
    RunTwoClocks();
    struct Case
    {
        int64_t step, start;
        int ticks;
    };
    // Two ticks in one hundredth, one each, some stepped over, and a run
    // across the two-minute mark (whose later texts are not kept).
    const Case cases[] = {{7, 1'000, 300}, {10, 0, 300}, {17, 40'000, 300}, {13, 119'000, 200}};
    for (const Case& c : cases)
    {
        RunV::gRacTimeFlag = c.step;
        // The texts shown, one copy each, and their counts after the first run.
        std::vector<std::pair<vx::String, vx::String>> held;
        std::vector<std::pair<int, int>> counts;
        int64_t last = 0;
        for (int round = 0; round < 4; ++round)
        {
            (*RunV::gRacTime)[1] = c.start;
            (*RunV::gRacRunTime1)[2] = c.start;
            for (int tick = 0; tick < c.ticks; ++tick)
            {
                RunF::CalRacTime(0);
                RunF::CalRacTime(2);
                last = c.start + c.step * (tick + 1);
                ASSERT_EQ(U8Text((*RunV::gRacTimeStr)[1]), U8Text(RunF::DispRacTime(last, 2))) << last;
                ASSERT_EQ(U8Text(RunV::gRacRunTimeStr1), U8Text(RunF::DispRacTime(last, 2))) << last;
                if (round == 0)
                    held.emplace_back((*RunV::gRacTimeStr)[1], RunV::gRacRunTimeStr1);
            }
            (*RunV::gRacTimeStr)[1] = "";
            RunV::gRacRunTimeStr1 = "";
            for (size_t i = 0; i + 1 < held.size(); ++i)
            {
                // The last tick's text is let go of by the assignment above.
                if (held[i].first.Object() == held.back().first.Object())
                    continue;
                const int race = held[i].first.Object()->GetRefCount();
                const int own = held[i].second.Object()->GetRefCount();
                // A text of two minutes or more is made afresh: the copy
                // here is its one holder; the clock keeps the others too.
                if (c.start + c.step * int64_t(i + 1) >= 120'000)
                    EXPECT_EQ(race, 1) << c.step << " " << i;
                else
                    EXPECT_GE(race, 2) << c.step << " " << i;
                if (round == 0)
                    counts.emplace_back(race, own);
                else
                {
                    ASSERT_LT(i, counts.size());
                    EXPECT_EQ(race, counts[i].first) << c.step << " " << i << " round " << round;
                    EXPECT_EQ(own, counts[i].second) << c.step << " " << i << " round " << round;
                }
            }
        }
        // A copy taken from the clock still reads its text after the runs.
        EXPECT_EQ(U8Text(held.front().first), U8Text(RunF::DispRacTime(c.start + c.step, 2)));
    }

    // A clock that does not move shows one text on every tick: its count
    // stays as the first tick left it, with a script's copy held beside it.
    RunV::gRacTimeFlag = 0;
    (*RunV::gRacTime)[1] = 5'000;
    RunF::CalRacTime(0);
    const vx::String copy = (*RunV::gRacTimeStr)[1];
    const int first = copy.Object()->GetRefCount();
    EXPECT_GE(first, 3);
    for (int tick = 0; tick < 3000; ++tick)
    {
        RunF::CalRacTime(0);
        ASSERT_EQ((*RunV::gRacTimeStr)[1].Object(), copy.Object());
        ASSERT_EQ(copy.Object()->GetRefCount(), first) << tick;
    }
    // A text a script wrote between ticks is let go of as any assignment.
    const vx::String script = vx::String("S1");
    (*RunV::gRacTimeStr)[1] = script;
    RunF::CalRacTime(0);
    EXPECT_EQ(script.Object()->GetRefCount(), 1);
    EXPECT_EQ(U8Text((*RunV::gRacTimeStr)[1]), "5.00");
}

TEST_F(RaceClock, TimeTexts)
{
    struct Case
    {
        int64_t ms;
        int32_t digits;
        const char* text;
    };
    const Case cases[] = {
        {0, 2, ""},           {-50, 2, ""},          {83456, 2, "1:23.45"}, {83456, 1, "1:23.4"},
        {83456, 3, "1:23.456"}, {59999, 2, "59.99"}, {60000, 2, "1:00.00"}, {61000, 1, "1:01.0"},
        {100, 2, "0.10"},     {50, 1, "0.0"},        {23450, 2, "23.45"},   {23400, 2, "23.40"},
        {72350, 2, "1:12.35"}, {3600000, 2, "60:00.00"}, {12000, 0, "12."},  {12345, 5, "12.345"},
        {INT64_MAX, 3, "153722867280912:55.807"}, {1, -1, "0."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8Text(RunF::DispRacTime(c.ms, c.digits)), c.text) << c.ms << " " << c.digits;
}

TEST_F(RaceClock, WinningMarginTexts)
{
    struct Case
    {
        float cm;
        const char* text;
    };
    const Case cases[] = {
        {0, "Level"},  {1, "Nose"},        {5, "Nose"},   {6, "Short Head"}, {29, "Short Head"}, {30, "Head"},
        {50, "Head"},  {51, "Neck"},       {110, "Neck"}, {111, "1/4"},      {140, "1/4"},       {141, "1/2"},
        {221, "3/4"},  {320, "3/4"},       {321, "1"},    {430, "1"},        {431, "1-1/4"},     {571, "1-1/2"},
        {651, "1-3/4"}, {751, "2"},        {860, "2-1/4"}, {9900, "23-1/4"}, {9901, "Nil"},      {0.5f, "Nil"},
        {-3, "Nil"},   {9999, "Nil"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8Text(RunF::getWinDistance(c.cm, 1)), c.text) << c.cm;
    // The words come from the loaded texts: the two "Nil"s are different words.
    TxtF::WIN_Lost = "far";
    TxtF::WIN_Body = " L";
    EXPECT_EQ(U8Text(RunF::getWinDistance(9901, 2)), "far");
    EXPECT_EQ(U8Text(RunF::getWinDistance(9999, 2)), "Nil");
    EXPECT_EQ(U8Text(RunF::getWinDistance(860, 2)), "2-1/4 L");
}
}
