// RunF runner start values (resets, whip strength, maximum speed for the
// race, start delay, the computer rider's allowances and pull-out mark),
// racing speed (distance factors and adjustments) and the career phase.
#include <cmath>
#include <limits>

#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"

// Prepares one runner for the start: CalHorseRunningValue clears its race state, scales its
// maximum speed by distance, has CalHorseRacingSpeedTopPower adjust that result, then derives the
// starting speed, power and computer allowances from it. Both speed steps write back to
// gRacHORMaxSpeed, so a second call for the same runner builds on the first one's result. A
// computer-ridden runner takes five random draws here, in a fixed order, and the player's takes
// none; moving a draw changes the values that follow it. DrawBelow(k) yields whole numbers from 0
// to k - 1 as long as PubF::Rnd stays in [0, 1).
float RunF::DrawBelow(int32_t k) { return PubF::Int(vx::Variant(PubF::Rnd() * float(k))); }

// Drops the fraction toward zero, so -1.9 gives -1, and clamps to the int32_t range, because
// converting a double outside that range is undefined in C++.
int32_t RunF::Cut(double value)
{
    // NaN fails both range tests below and would reach the cast, so it is caught first.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

namespace
{
// T is deduced from the array and from the value, so the two must agree: text resets pass a
// vx::String, since a bare literal would not compile.
template <class T>
void Reset(const vx::Ref<vx::Array<T>>& array, int32_t n, T value = T())
{
    (*array)[n] = value;
}

// A jockey's rating for running method m (0 outside 1 to 4).
int32_t JockeyRating(int32_t n, int32_t m)
{
    switch (m)
    {
        case 1: return (*RunV::gRacUserJockeyRM1)[n];
        case 2: return (*RunV::gRacUserJockeyRM2)[n];
        case 3: return (*RunV::gRacUserJockeyRM3)[n];
        case 4: return (*RunV::gRacUserJockeyRM4)[n];
        default: return 0;
    }
}

// The jockey bonus J of a computer-ridden runner.
int32_t JockeyBonus(int32_t n)
{
    const int32_t m = (*RunV::gRacHORRunningMethod)[n];
    // Each grade above 1 is worth 2. Grade 3 gives 4, and an own rating of 2 with a positive owner
    // then makes 4 + 5 * 2 = 14.
    int32_t j = ((*RunV::gRacUserJockeyGrade)[n] - 1) * 2;
    if (m < 1 || m > 4)
        return j;
    // Method 4 has no method above it, so it borrows from 3; the others borrow from the next one
    // up.
    const int32_t neighbour = m == 4 ? 3 : m + 1;
    const int64_t owner = (*RunV::gRacUserID)[n];
    const int32_t own = JockeyRating(n, m);
    if (own > 0 && owner > 0)
        return j + 5 * own;
    // Reached with a positive owner only when the own rating is not positive; the neighbouring
    // method then counts, provided the foot value is 1.
    if ((*RunV::gRacHORFoot)[n] == 1 && JockeyRating(n, neighbour) > 0 && owner > 0)
        return j + 5 * JockeyRating(n, neighbour);
    if (owner == 0)
        return j + 5 * own;
    // Left for a positive owner with no usable rating, and for a negative owner.
    return j - 10;
}

// The bounds must fall from top to third, as Allowance takes the first one the sum reaches. With
// 182, 162 and 142, a sum of 170 lands in the second band and gives 120 plus a draw below 16.
struct AllowanceBands
{
    int32_t top, second, third;  // lowest sums of bands 1 to 3
    int32_t lastBandDraw;        // draw of band 4
};

// Base plus one draw, by the band the sum falls in.
float Allowance(int32_t sum, const AllowanceBands& bands)
{
    if (sum >= bands.top)
        return 125.0f + RunF::DrawBelow(11);
    if (sum >= bands.second)
        return 120.0f + RunF::DrawBelow(16);
    if (sum >= bands.third)
        return 115.0f + RunF::DrawBelow(14);
    return 115.0f + RunF::DrawBelow(bands.lastBandDraw);
}
}

void RunF::CalHorseRunningValue(int32_t lHorseNo)
{
    const int32_t n = lHorseNo;
    // Finish and time.
    Reset(RunV::gRacRunTempHor, n);
    Reset(RunV::gRacRunTempResult, n);
    Reset(RunV::gRacRunTempDiffTime, n);
    Reset(RunV::gRacRunTempActTime, n);
    Reset(RunV::gRacRunWinDistance, n);
    Reset(RunV::gRacRunFinish, n);
    Reset(RunV::gRacRunResult, n);
    Reset(RunV::gRacRunTime, n);
    // A braced list of pointers needs a single element type, so a field of another type cannot
    // simply be added to one of these loops.
    for (auto* times : {&RunV::gRacRunTime1, &RunV::gRacRunTime2, &RunV::gRacRunTime3, &RunV::gRacRunTime4,
                        &RunV::gRacRunTime5, &RunV::gRacRunTime6})
        Reset(*times, n);
    // These texts and the user time below are single values, not entries per runner, so preparing
    // any runner clears them for all.
    for (auto* text : {&RunV::gRacRunTimeStr1, &RunV::gRacRunTimeStr2, &RunV::gRacRunTimeStr3, &RunV::gRacRunTimeStr4,
                       &RunV::gRacRunTimeStr5, &RunV::gRacRunTimeStr6})
        *text = "";
    RunV::gRacRunUserTime = 0;
    // Rider state.
    Reset(RunV::gRacUserImagePrev, n);
    Reset(RunV::gRacUserLeftImageCount, n);
    Reset(RunV::gRacUserAction, n, vx::String(""));
    Reset(RunV::gRacUserActionPrev, n, vx::String(""));
    Reset(RunV::gRacUserActionClick, n, vx::String(""));
    Reset(RunV::gRacUserActionLRClick, n);
    Reset(RunV::gRacUserActionStopLR, n);

    (*RunV::gRacUserActionClickFlag)[n] = float(10 + 20 * ((*RunV::gRacHORAcceptHit)[n] / 100));

    const float ownDistance = (*RunV::gRacHORDistance)[n];
    // The longer of the runner's own distance and the race distance picks the factor; a NaN own
    // distance fails the comparison and leaves the race distance.
    const int32_t d = Cut(ownDistance >= RunV::gRacDistance ? ownDistance : RunV::gRacDistance);
    // Held by reference, so the start values at the end read the speed after both adjustments.
    auto& maxSpeed = *RunV::gRacHORMaxSpeed;
    maxSpeed[n] = CalMaxSpeedDependDistance(RunV::gRacLand, d, maxSpeed[n]);
    CalHorseRacingSpeedTopPower(n);

    const bool computer = (*RunV::gRacComputerControl)[n];
    if (computer)
    {
        const int32_t s = (*RunV::gRacHORStarting)[n];
        // A better starter waits less: 65 gives a base of 20, hence a delay of 20 to 99 after the
        // draw.
        const int32_t base = s >= 80 ? 0 : s >= 60 ? 20 : s >= 40 ? 40 : s >= 20 ? 60 : 80;
        (*RunV::gRacRunGateDelate)[n] = Cut(float(base) + DrawBelow(80));
    }
    else
        (*RunV::gRacRunGateDelate)[n] = 300;

    // Lane and pace.
    for (auto* lane : {&RunV::gRacRunLeftBoom, &RunV::gRacRunRightBoom, &RunV::gRacRunAvgSpeedCurPart,
                       &RunV::gRacRunWind})
        Reset(*lane, n);
    for (auto* pace : {&RunV::gRacRunAvgSpeedCount, &RunV::gRacRunAvgSpeedFast1, &RunV::gRacRunAvgSpeedFast2,
                       &RunV::gRacRunAvgSpeedFast3, &RunV::gRacRunAvgSpeedFast4, &RunV::gRacRunAvgSpeedFast5,
                       &RunV::gRacRunAvgSpeedFast6, &RunV::gRacRunAvgSpeed1, &RunV::gRacRunAvgSpeed2,
                       &RunV::gRacRunAvgSpeed3, &RunV::gRacRunAvgSpeed4, &RunV::gRacRunAvgSpeed5,
                       &RunV::gRacRunAvgSpeed6, &RunV::gRacRunAvgPos1, &RunV::gRacRunAvgPos2, &RunV::gRacRunAvgPos3,
                       &RunV::gRacRunAvgPos4, &RunV::gRacRunAvgPos5, &RunV::gRacRunAvgPos6})
        Reset(*pace, n);
    // Speed round.
    Reset(RunV::gRacRunRemindSpeed, n);
    Reset(RunV::gRacRunRemindSpeedMod, n);
    for (auto* round : {&RunV::gRacRunRemindCount, &RunV::gRacRunRemindSpeedFlag, &RunV::gRacRunRemindLeft,
                        &RunV::gRacRunRemindLeftFlag, &RunV::gRacRunRemindLeftMod, &RunV::gRacRunRemindRight,
                        &RunV::gRacRunRemindRightFlag, &RunV::gRacRunRemindRightMod, &RunV::gRacRunRemindFrontNext,
                        &RunV::gRacRunRemindLeftNext, &RunV::gRacRunRemindRightNext})
        Reset(*round, n);

    if (computer)
    {
        const int32_t j = JockeyBonus(n);
        const int32_t c = (*RunV::gRacHORControl)[n];
        const int32_t s = (*RunV::gRacHORStarting)[n];
        const int32_t b = (*RunV::gRacHORTurnRound)[n];
        (*RunV::gRacHorRunningMethodAdj1)[n] = Allowance(c + s + j, {182, 162, 142, 10});
        (*RunV::gRacHorRunningMethodAdj2)[n] = Allowance(c + j, {91, 81, 71, 16});
        (*RunV::gRacHorRunningMethodAdj3)[n] = Allowance(b + j, {91, 81, 71, 10});
        (*RunV::gRacHorRunningMethodLeftMove)[n] = RunV::gRacControlLFStart + DrawBelow(5000);
        (*RunV::gRacComputerDefaultHitLR)[n] = 1;
    }

    // Computer whip.
    Reset(RunV::gRacHorTempLastClickLR, n, vx::String(""));
    Reset(RunV::gRacHorTempClickInterval, n);

    (*RunV::gRacRunCurTopPower)[n] = float((*RunV::gRacRunTopPower)[n]);
    (*RunV::gRacRunCurSpeed)[n] = float(maxSpeed[n] - 300);
    (*RunV::gRacRunCurMaxSpeed)[n] = maxSpeed[n];
    (*RunV::gRacRunCurPower)[n] = (*RunV::gRacHORMaxPower)[n];
}

int32_t RunF::CalMaxSpeedDependDistance(int32_t lLand, int32_t lRacDistance, int32_t lMaxSpeed)
{
    struct Row
    {
        int32_t land, distance;
        float factor;
    };
    static const Row kFactors[] = {
        {1, 1000, 1.005f}, {1, 1400, 0.968f}, {1, 1600, 0.959f}, {1, 1800, 0.937f}, {1, 2000, 0.915f},
        {1, 2200, 0.9025f}, {1, 2400, 0.89f}, {2, 1650, 0.97f}, {2, 1800, 0.95f}, {2, 2200, 0.9025f},
        {3, 1200, 1.012f}, {3, 1650, 0.96f}, {3, 1800, 0.95f}, {3, 2000, 0.94f},
    };
    // Land and distance must both match exactly, with no interpolation: land 1 at 1200 has no row
    // and keeps its speed. Land 1 at 1600 turns 1010 into 968, the fraction being cut.
    for (const Row& row : kFactors)
        if (row.land == lLand && row.distance == lRacDistance)
        {
            const float scaled = float(lMaxSpeed) * row.factor;
            return Cut(scaled);
        }
    return lMaxSpeed;
}

void RunF::CalHorseRacingSpeedTopPower(int32_t lHorseNo)
{
    const int32_t n = lHorseNo;
    int32_t m = (*RunV::gRacHORMaxSpeed)[n];

    const int32_t w = (*RunV::gRacHORWeight)[n];
    const int32_t b1 = (*RunV::gRacHORBWeight1)[n];
    const int32_t b2 = (*RunV::gRacHORBWeight2)[n];
    // The +3 needs both bounds equal to the weight. With bounds 1000 and 1040, 1040 earns 1, 1060
    // changes nothing and 1091 costs 2. The 64-bit sums keep extreme bounds from overflowing.
    if (w == b1 && w == b2)
        m += 3;
    else if (b1 <= w && w <= b2)
        m += 1;
    else if (int64_t(w) < int64_t(b1) - 50 || int64_t(w) > int64_t(b2) + 50)
        m -= 2;

    if ((*RunV::gRacHORFoot)[n] == 1)
        m += 1;

    // A result below 1 means the chosen method does not occur in the runner's text of methods.
    if (PubF::inStr((*RunV::gRacHORBRunningMethod)[n], PubF::CStr((*RunV::gRacHORRunningMethod)[n])) < 1)
        m -= 1;

    if (RunV::gRacDistance == float((*RunV::gRacHORMinDistance)[n]) &&
        RunV::gRacDistance == float((*RunV::gRacHORMaxDistance)[n]))
        m += 1;

    const bool computer = (*RunV::gRacComputerControl)[n];
    // Phase 3 costs the player's runner 10 and an owned computer runner 3; a computer runner
    // without a positive owner is not checked.
    const auto declining = [n] {
        return CheckHorseStatus((*RunV::gRacHORNoofRace)[n], (*RunV::gRacHORPeriod)[n], (*RunV::gRacHORAge)[n]) == 3;
    };
    if (!computer)
    {
        if (declining())
            m -= 10;
    }
    else if ((*RunV::gRacUserID)[n] > 0 && declining())
        m -= 3;

    // Indexed directly by weather 1 to 6; entry 0 only fills the gap, and other weather values
    // leave the speed alone.
    static const int32_t kGoing[] = {0, 2, 1, 0, -2, -3, -5};
    if (RunV::gRacWeather >= 1 && RunV::gRacWeather <= 6)
        m += kGoing[RunV::gRacWeather];

    (*RunV::gRacHORMaxSpeed)[n] = m;
}

// Reads the period text as one digit of life class, two of rising races and two of peak races. For
// "11020", up to 10 races give phase 1, 11 to 30 phase 2 and 31 phase 3.
int32_t RunF::CheckHorseStatus(int32_t lNoofRace, const vx::String& lPeriod, int32_t lAge)
{
    const int32_t rising = Cut(PubF::Val(PubF::Mid(lPeriod, 2, 2)));
    const int32_t peak = Cut(PubF::Val(PubF::Mid(lPeriod, 4, 2)));
    int32_t phase = rising >= lNoofRace ? 1 : int64_t(rising) + peak >= lNoofRace ? 2 : 3;
    const double lifeClass = PubF::Val(PubF::Left(lPeriod, 1));
    // Age overrides the race count: a class 1 runner aged 8 is in phase 3 even without a race.
    // Classes other than 1 to 3 have no age limit.
    if ((lifeClass == 1 && lAge >= 8) || (lifeClass == 2 && lAge >= 9) || (lifeClass == 3 && lAge >= 10))
        phase = 3;
    return phase;
}
