// MainF race pacing by segment: pace samples per race segment with a top
// power bonus for every segment closed, and once per runner, on entering
// the last 400 m, the final-spurt grade with its top power and speed.
#include <bit>
#include <cmath>
#include <limits>

#include "Game/MainF.h"
#include "Game/MainFCycle.h"
#include "Game/MainFSupport.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// The bounds of a race distance's table; null for a distance without one.
// The bounds of each table rise (a -1 closes a shorter table, below every
// run that reaches the first start).
const float* PaceBounds(float raceDistance)
{
    static constexpr float kShortFirst[] = {20000, 30000, 60000, 100000, 140000, 180000, 220000};
    static constexpr float kEven[] = {20000, 40000, 80000, 120000, 160000, 200000, 240000};
    static constexpr float kMile[] = {20000, 45000, 85000, 125000, 165000, -1, -1};
    // The distances of the tables are whole metres from 1000 to 2400: any
    // other value (a fraction, NaN) has none.
    if (!(raceDistance >= 1000.0f && raceDistance <= 2400.0f))
        return nullptr;
    const int32_t metres = int32_t(raceDistance);
    if (float(metres) != raceDistance)
        return nullptr;
    switch (metres)
    {
        case 1000:
        case 1400:
        case 1800:
        case 2200: return kShortFirst;
        case 1200:
        case 1600:
        case 2000:
        case 2400: return kEven;
        case 1650: return kMile;
        default: return nullptr;
    }
}

// The distance asked about last and its table: a race asks with its own
// distance at every runner's cycle start. Distances that compare equal
// have the same table (0 and -0 have none); a NaN equals no distance, so
// it is looked up every time.
struct LastPaceTable
{
    float distance = std::numeric_limits<float>::quiet_NaN();
    const float* bounds = nullptr;
};
LastPaceTable gLastPaceTable;

// The table of a distance other than the last one asked about (out of
// line: a race asks with one distance).
[[gnu::noinline]] const float* TakePaceTable(float raceDistance)
{
    gLastPaceTable = {raceDistance, PaceBounds(raceDistance)};
    return gLastPaceTable.bounds;
}

// Asked at every runner's cycle start (in line there): the segment is the
// first whose end the run has not passed, once the run has reached the
// first start; one comparison a segment.
[[gnu::always_inline]] inline int32_t Segment(float raceDistance, float run)
{
    const LastPaceTable& last = gLastPaceTable;
    const float* const bounds = raceDistance == last.distance ? last.bounds : TakePaceTable(raceDistance);
    if (bounds == nullptr || !(bounds[0] <= run))
        return 0;
#if defined(__SSE2__)
    // The ends the run has not passed, as bits 0 to 5 for segments 1 to 6
    // (the ends of 1 to 4, then of 3 to 6: two blocks of four within the
    // table), and the first of them, without a branch on each end (the
    // run is past a different number of ends for every runner).
    const __m128 at = _mm_set1_ps(run);
    const uint32_t ahead = uint32_t(_mm_movemask_ps(_mm_cmple_ps(at, _mm_loadu_ps(bounds + 1)))) |
                           uint32_t(_mm_movemask_ps(_mm_cmple_ps(at, _mm_loadu_ps(bounds + 3)))) << 2;
    // Past every end (bit 6 the first set) is none.
    static constexpr int8_t kSegment[7] = {1, 2, 3, 4, 5, 6, 0};
    return kSegment[std::countr_zero(ahead | 0x40u)];
#else
    for (int32_t k = 1; k <= 6; ++k)
        if (run <= bounds[k])
            return k;
    return 0;
#endif
}
}

int32_t mainf::PaceSegment(float raceDistance, float run) { return Segment(raceDistance, run); }

namespace
{
using mainf::At;

vx::Array<float>& Sums(int32_t k)
{
    static vx::Ref<vx::Array<float>>* const kSums[] = {&RunV::gRacRunAvgSpeed1, &RunV::gRacRunAvgSpeed2,
                                                       &RunV::gRacRunAvgSpeed3, &RunV::gRacRunAvgSpeed4,
                                                       &RunV::gRacRunAvgSpeed5};
    return **kSums[k - 1];
}

vx::Array<float>& Fast(int32_t k)
{
    static vx::Ref<vx::Array<float>>* const kFast[] = {&RunV::gRacRunAvgSpeedFast1, &RunV::gRacRunAvgSpeedFast2,
                                                       &RunV::gRacRunAvgSpeedFast3, &RunV::gRacRunAvgSpeedFast4,
                                                       &RunV::gRacRunAvgSpeedFast5};
    return **kFast[k - 1];
}

vx::Array<float>& Places(int32_t k)
{
    static vx::Ref<vx::Array<float>>* const kPlaces[] = {&RunV::gRacRunAvgPos1, &RunV::gRacRunAvgPos2,
                                                         &RunV::gRacRunAvgPos3, &RunV::gRacRunAvgPos4,
                                                         &RunV::gRacRunAvgPos5};
    return **kPlaces[k - 1];
}

int32_t Points(int32_t n, int32_t j)
{
    return RunF::getPacingStatusPoint(Sums(j)[n], Fast(j)[n], Places(j)[n], At(RunV::gRacHORRMPos, n));
}

// In line: a runner records a sample at most every cycle start. The
// maximum is read once: the sums are arrays of another element type.
template <class Arrays>
[[gnu::always_inline]] inline void Record(const Arrays& a, int32_t n, int32_t k, float sample)
{
    const float fast = float(a.MaxSpeed(n) - 130);
    const float excess = sample - fast;
    Sums(k)[n] += excess;
    if (sample > fast)
        Fast(k)[n] += excess;
    Places(k)[n] += float(RunF::SortHorseHOR(n));
    a.SpeedCount(n) += 1.0f;
}

void Close(int32_t n, int32_t j)
{
    float& count = At(RunV::gRacRunAvgSpeedCount, n);
    if (count > 0.0f)
    {
        Sums(j)[n] /= count;
        Places(j)[n] /= count;
    }
    count = 0;
    At(RunV::gRacRunAvgSpeedCurPart, n) = j + 1;
    const int32_t points = Points(n, j);
    At(RunV::gRacRunCurTopPower, n) += points == 3 ? 20.0f : points == 1 ? 10.0f : 0.0f;
}

float Floor(float value) { return PubF::Int(vx::Variant(value)); }
}

namespace
{
// The final-spurt grade of runner n on entering the last 400 m at run,
// once (part: its segments closed; wind: its grade, 0 until then).
void Spurt(int32_t n, float run, int32_t& part, int32_t& wind);
}

void MainF::CalHorseRunAvgSpeed(int32_t lHorseNo, float lTempSpeed)
{
    mainf::AveragePaceOn(mainf::CheckedCycleArrays{}, lHorseNo, lTempSpeed);
}

template <class Arrays>
[[gnu::always_inline]] inline void mainf::AveragePaceOn(const Arrays& a, int32_t n, float lTempSpeed)
{
    const float run = a.Hor(n);
    // No segment between the straight's start and the last 400 m.
    const int32_t segment =
        a.RunDistance(4) <= run && run <= a.LastDistance(4) ? 0 : Segment(RunV::gRacDistance, run);
    int32_t& part = a.CurPart(n);
    if (segment >= 1 && segment <= 5)
    {
        // The first segment opens the count; a later one closes the one
        // before it when that is the runner's current part.
        if (segment == 1)
        {
            if (part == 0)
                part = 1;
        }
        else if (part == segment - 1)
            Close(n, segment - 1);
        Record(a, n, segment, lTempSpeed);
    }
    else if (segment == 6 && part == 5)
        Close(n, 5);

    auto& wind = a.Wind(n);
    if (wind != 0 || !(run > a.LastDistance(4)))
        return;
    Spurt(n, run, part, wind);
}

template void mainf::AveragePaceOn(const mainf::CheckedCycleArrays&, int32_t, float);
template void mainf::AveragePaceOn(const mainf::CycleArrays&, int32_t, float);

namespace
{
void Spurt(int32_t n, float run, int32_t& part, int32_t& wind)
{
    int32_t closed = 0, points = 0;
    float places = 0;
    for (int32_t j = 1; j <= 5; ++j)
        if (part >= j + 1)
        {
            ++closed;
            points += Points(n, j);
            places += Places(j)[n];
        }
    float fastSum = Fast(1)[n];
    for (int32_t j = 2; j <= 5; ++j)
        fastSum += Fast(j)[n];
    const bool noExcess = fastSum == 0.0f;
    wind = 1;
    // A race distance outside the table closes no segment: without an
    // average place there is nothing to grade.
    if (closed == 0)
        return;
    float average = places / float(closed);

    struct Grades
    {
        int32_t four, three, two;
    };
    static const Grades kGrades[] = {{6, 4, 2}, {9, 7, 3}, {12, 8, 4}, {13, 9, 5}};
    if (closed >= 2 && closed <= 5)
    {
        const Grades& g = kGrades[closed - 2];
        wind = points >= g.four ? 4 : points >= g.three ? 3 : points >= g.two ? 2 : 1;
    }
    if (RunV::gRacDistance <= 1200.0f && wind == 4)
        wind = 3;
    if (At(RunV::gRacHORBlueFire, n) == 1)
        wind = 4;

    const int32_t leader = RunF::FindHorsePos(1);
    float& top = At(RunV::gRacRunCurTopPower, n);
    if (wind == 2)
        top += 60;
    else if (wind == 3)
        top += 80;
    else if (wind == 4)
        top += RunV::gRacDistance <= 1400.0f ? 90.0f : 110.0f;
    else if (noExcess)
        top += 30;

    const int32_t method = At(RunV::gRacHORRunningMethod, n);
    const float gap = At(RunV::gRacRunHor, leader) - run;
    float divisor = 55, base = 20;
    switch (method)
    {
        case 2: divisor = 50, base = 30; break;
        case 3: divisor = 40, base = 40; break;
        case 4: divisor = 35, base = 50; break;
        default: break;
    }
    float gapBonus = Floor(gap / divisor);
    if (gapBonus > 200.0f)
        gapBonus = 200.0f;
    top += gapBonus;
    int32_t t = RunF::Cut(Floor(gap / 320.0f) - 5.0f);
    t = RunF::Cut(float(t) * 1.5f);
    if (t > 8)
        t = 8;
    const int32_t speedBonus = RunF::Cut(base) + t;

    const int32_t p = RunF::Cut(Floor(average));
    const int32_t r = At(RunV::gRacHORRMPos, n);
    if (p == r)
        top += 5;
    else if (p == r + 1)
        top += 10;
    else if (p == r + 2)
        top += 15;
    else if (p == r + 3)
        top += 20;
    else if (p > r + 3)
        top += 15;

    if (RunV::gRacDistance == 1000.0f)
        average = Floor(average * 2.0f / 3.0f);

    auto& maximum = At(RunV::gRacHORMaxSpeed, n);
    maximum += speedBonus;
    maximum = RunF::Cut(float(maximum) + Floor(average));

    int32_t sum = 0, front = 0, back = 0;
    for (int32_t x = 1; x <= RunV::gNoofRacingHorse; ++x)
    {
        if (x == n)
            continue;
        const int32_t other = At(RunV::gRacHORRunningMethod, x);
        sum += other;
        front += other == 1 || other == 2;
        back += other == 3 || other == 4;
    }
    static const int32_t kField[][4] = {{0, 10, 30, 40}, {0, 0, 20, 30}, {0, 0, 0, 0}, {10, 10, 0, 0}, {20, 20, 10, 0}};
    const int32_t row = sum >= 7 && sum <= 9 ? 0 : sum >= 10 && sum <= 12 ? 1 : sum >= 23 && sum <= 25 ? 3
                        : sum >= 26 && sum <= 28                         ? 4
                                                                         : 2;
    if (method >= 1 && method <= 4)
    {
        int32_t field = kField[row][method - 1];
        if (method <= 2)
            field += front == 0 ? 15 : front == 1 ? 10 : 0;
        else
            field += back == 0 ? 20 : back == 1 ? 15 : 0;
        top += float(field);
    }

    const int32_t q = RunF::Cut(Floor(average));
    int32_t weather = 0;
    switch (RunV::gRacWeather)
    {
        case 1: weather = q <= 0 ? 0 : q <= 2 ? 20 : q <= 4 ? 15 : q <= 6 ? 10 : 0; break;
        case 4: weather = q == 7 || q == 8 ? 10 : 0; break;
        case 6: weather = q == 3 || q == 4 ? 10 : q == 5 || q == 6 ? 15 : q == 7 || q == 8 ? 20 : 0; break;
        default: break;
    }
    top += float(weather);
    At(RunV::gRacRunCurMaxSpeed, n) = maximum;
}
}
