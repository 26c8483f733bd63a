// The speed, power and bend steps of a runner's cycle start, defined
// where the cycle start is compiled so that they are made in line there:
// out of line, each call left the runner's speed and maximum in memory and
// made the cycle start read them back through their arrays after it. The
// runner's own code (the checked arrays) and the script's calls run them
// through RunF as before.
#pragma once

#include <bit>
#include <cstdint>

#include "Game/MainFCycle.h"
#include "Game/MainFSupport.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/RunnerBits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mainf
{
// A power spent down to 0, a power already gone left as it is.
[[gnu::always_inline]] inline void Spend(float& value, float amount)
{
    if (value <= 0.0f)
        return;
    value -= amount;
    if (value < 0.0f)
        value = 0.0f;
}
}

template <class Arrays>
[[gnu::always_inline]] inline void mainf::AddSpeedOn(const Arrays& a, int32_t n, float lAddFlag, float lMaxSpeed)
{
    // Not above 0: a top power or stamina that is no number refuses too.
    if (!(a.CurTopPower(n) > 0.0f) || !(a.CurPower(n) > 0.0f) || a.Finish(n))
        return;
    float& speed = a.CurSpeed(n);
    if (speed < lMaxSpeed)
        speed += lAddFlag;
    if (speed > lMaxSpeed)
        speed = lMaxSpeed;
}

template <class Arrays>
[[gnu::always_inline]] inline void mainf::ReduceSpeedOn(const Arrays& a, int32_t n, float lReduceFlag, float lReduceFinalValue)
{
    const float floor = float(a.MaxSpeed(n) - 500);
    float& speed = a.CurSpeed(n);
    if (lReduceFinalValue == 0.0f)
    {
        if (speed > floor)
            speed -= lReduceFlag;
    }
    else
        speed = lReduceFinalValue;
    if (speed < floor)
        speed = floor;
}

// The cycle start runs these on the arrays it has taken: the same reads in
// the same order, without a check per element.
template <class Arrays>
[[gnu::always_inline]] inline void mainf::TopPowerOn(const Arrays& a, int32_t n)
{
    const float s = a.CurSpeed(n);
    const int32_t hm = a.MaxSpeed(n);
    const float d = a.Hor(n);
    float& t = a.CurTopPower(n);
    const int32_t t0 = a.TopPower(n);
    const float mark800 = a.RunDistance(3);
    const float window = RunV::gRacControlLFStart;

    float change = 0.0f;
    if (s > float(hm - 130))
    {
        float factor;
        if (s > float(hm - 90))
            factor = d >= window ? 15.0f : 20.0f;
        else if (s > float(hm - 100))
            factor = d >= window ? 10.0f : 15.0f;
        else
            factor = d >= window ? 5.0f : d >= mark800 ? 10.0f : 15.0f;
        change = -((s - float(hm - 130)) / 130.0f) * factor;
    }
    else if (s >= float(hm - 160))
    {
        if (s < float(hm - 130))
        {
            change = (float(hm - 130) - s) / 130.0f * 3.0f;
            if (change >= 3.0f)
                change = 3.0f;
        }
    }
    else if (s < float(hm - 160))
    {
        const float gap = (float(hm - 160) - s) / 130.0f;
        float cap;
        if (d > a.FirstDistance(1) + 5000.0f)
            cap = 3.0f;
        else if (t > float(t0) + 30.0f)
            cap = 5.0f;
        else
            cap = 10.0f;
        change = gap * cap;
        if (change >= cap)
            change = cap;
    }
    t += change;
    if (t < 0.0f)
        t = 0.0f;
}

template <class Arrays>
[[gnu::always_inline]] inline void mainf::MaxSpeedOn(const Arrays& a, int32_t n)
{
    const int32_t t0 = a.TopPower(n);
    const float p = t0 > 0 ? a.CurTopPower(n) / float(t0) * 100.0f : 0.0f;
    // The first band, from the top, whose start the share reaches; none
    // (a share below 10, or NaN) takes -120.
    static constexpr float kFrom[20] = {95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 45, 40, 35, 30, 25, 20, 15, 10, 0, 0};
    static constexpr int32_t kDelta[19] = {0,   -5,  -10, -15, -20, -25, -30, -35, -40,  -45,
                                           -50, -55, -60, -70, -80, -90, -100, -110, -120};
#if defined(__SSE2__)
    // The bands the share falls short of (not at least their start: a NaN
    // share falls short of all) as bits, 18 in all; the band taken is the
    // first not fallen short of, found without a branch (the share of top
    // power left moves every round, and the exit of a search over the
    // bands was hard to foresee).
    const __m128 share = _mm_set1_ps(p);
    const uint32_t shortOf = uint32_t(_mm_movemask_ps(_mm_cmpnge_ps(share, _mm_loadu_ps(kFrom)))) |
                             uint32_t(_mm_movemask_ps(_mm_cmpnge_ps(share, _mm_loadu_ps(kFrom + 4)))) << 4 |
                             uint32_t(_mm_movemask_ps(_mm_cmpnge_ps(share, _mm_loadu_ps(kFrom + 8)))) << 8 |
                             uint32_t(_mm_movemask_ps(_mm_cmpnge_ps(share, _mm_loadu_ps(kFrom + 12)))) << 12 |
                             uint32_t(_mm_movemask_ps(_mm_cmpnge_ps(share, _mm_loadu_ps(kFrom + 16)))) << 16;
    const int32_t band = std::countr_one(shortOf & 0x3FFFFu);
#else
    int32_t band = 0;
    while (band < 18 && !(p >= kFrom[band]))
        ++band;
#endif
    a.CurMaxSpeed(n) = a.MaxSpeed(n) + kDelta[band];
}

template <class Arrays>
[[gnu::always_inline]] inline void mainf::ReduceCurPowerOn(const Arrays& a, int32_t n, float lReduceFlag)
{
    Spend(a.CurPower(n), lReduceFlag);
}

namespace mainf
{
// Both bends count on dirt at every distance and on turf from 2000 m; the
// turf races below 2000 m count only the home bend, and the turf 1000 m
// race has none.
template <class Arrays>
[[gnu::always_inline]] inline bool CountedBend(const Arrays& a, int32_t n)
{
    const float p = a.Hor(n);
    const auto& round = a.RoundMarks();
    const bool farBend = round[1] <= p && p <= round[2];
    const bool homeBend = round[3] <= p && p <= round[4];
    const float d = RunV::gRacDistance;
    if (RunV::gRacLand == 1)
    {
        if (d == 1000.0f)
            return false;
        if (d >= 2000.0f && d <= 2400.0f)
            return farBend || homeBend;
        return homeBend;
    }
    if (RunV::gRacLand == 3)
        return farBend || homeBend;
    return false;
}
}

template <class Arrays>
inline bool mainf::OnCountedBendOn(const Arrays& a, int32_t n)
{
    return CountedBend(a, n);
}

template <class Arrays>
[[gnu::always_inline]] inline float mainf::ReduceSpeedRoundOn(const Arrays& a, int32_t n, float lAddSpeed)
{
    float d = lAddSpeed;
    if (CountedBend(a, n))
    {
        const float p = a.Hor(n);
        const float start = RunV::gRacControlLFStart;
        const float end = RunV::gRacControlLFEnd;
        const bool longRace = (RunV::gRacLand == 1 && RunV::gRacDistance >= 2000.0f) ||
                              (RunV::gRacLand == 3 && RunV::gRacDistance >= 1650.0f);
        const float farStart = a.RoundMarks()[1];
        float k;
        if (longRace && farStart <= p && p <= farStart + 10000.0f)
            k = 0.3f;
        else if (start <= p && p <= end - 5000.0f)
            k = 0.4f;
        else if (end - 5000.0f <= p && p <= end)
            k = 0.3f;
        else
            k = 0.5f;
        const float halfRound = RunV::gRacLand == 1 ? RunV::gRunGrassHalfRoundLenght : RunV::gRunDirtHalfRoundLenght;
        float t = a.Ver(n) * k;
        t = t * RunV::gPI;
        t = halfRound - t;
        d = d * t;
        d = d / halfRound;
    }
    if (d < 20.0f)
        d = 20.0f;
    return d;
}

template <class Arrays>
[[gnu::always_inline]] inline void mainf::BallOutOn(const Arrays& a, int32_t n)
{
    if (RunV::gRacDistance == 1000.0f && RunV::gRacLand != 2)
        return;
    const float p = a.Hor(n);
    if (p < RunV::gRacControlLFStart || p > RunV::gRacControlLFEnd)
        return;
    const float factor = 1.5f - float(a.TurnRound(n) / 100);
    const float c = a.CurSpeed(n);
    const int32_t m = a.CurMaxSpeed(n);
    struct Row
    {
        int32_t offset;
        float push;
    };
    static const Row kRows[] = {{50, 24}, {100, 20}, {110, 16}, {120, 12}, {130, 8}, {140, 4}};
    for (const Row& row : kRows)
        if (c > float(m - row.offset))
        {
            auto& left = a.RemindLeft(n);
            left = RunF::Cut(float(left) + row.push * factor);
            return;
        }
}

// RunF::HorseClick: the whip's speed gain and, past the straight's start,
// the lane move it gives, on the arrays as the rider's action takes them.
template <class Arrays>
[[gnu::always_inline]] inline void mainf::HorseClickOn(const Arrays& a, int32_t n, float lMove, int32_t lLR, int32_t lPower)
{
    if (!(a.CurTopPower(n) > 0.0f) || !(a.CurPower(n) > 0.0f))
        return;
    int32_t drift = 0;
    if (a.Hor(n) > a.RunDistance(4))
    {
        if (lLR == 1 || lLR == 2)
        {
            if (lPower == 1)
                a.LRClick(n) = lLR;
            else if (lPower == 2)
                a.LRClick(n) = lLR + 2;
        }
        const int32_t control = a.Control(n);
        const int32_t normal = control < 0 || control > 100 ? 0
                               : control <= 10              ? 6
                               : control <= 30              ? 5
                               : control <= 50              ? 4
                               : control <= 70              ? 3
                               : control <= 90              ? 2
                                                            : 1;
        drift = lPower == 1 ? normal : normal * 2;
    }
    if (drift > 0 && lLR == 1)
    {
        a.RemindRight(n) += drift;
        if (RunF::CheckRightHorse(n, 10) == 0)
            lMove *= 0.9f;
    }
    else if (drift > 0 && lLR == 2)
    {
        a.RemindLeft(n) += drift;
        if (RunF::CheckLeftHorse(n, 10) == 0)
            lMove *= 0.9f;
    }
    const int32_t limit = a.CurMaxSpeed(n);
    mainf::AddSpeedOn(a, n, lMove, lPower == 1 ? float(limit - 30) : float(limit));
}

#if defined(__SSE2__)
namespace mainf
{
// RunF::FindTheFastestHorseNo of the usual field at the end of a cycle
// start (runnerbits::FastestOfBlocks). Each speed is read by itself: the
// cycle start has just written the runner's own, and a load of four speeds
// at once cannot take it from the pending store, but waits until the store
// has reached the cache.
[[gnu::always_inline]] inline int32_t FastestOfEightApart(const float* speed)
{
    return runnerbits::FastestOfBlocks(
        _mm_setr_ps(Coordinate(speed[1]), Coordinate(speed[2]), Coordinate(speed[3]), Coordinate(speed[4])),
        _mm_setr_ps(Coordinate(speed[5]), Coordinate(speed[6]), Coordinate(speed[7]), Coordinate(speed[8])));
}
}
#endif
