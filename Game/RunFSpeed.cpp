// RunF speed and power steps (with the guards that make an exhausted or
// finished runner stop responding), the coupling of top power, speed and
// current maximum speed, and whip clicks.
#include <bit>

#include "Game/MainFCycle.h"
#include "Game/RunF.h"
#include "Game/RunV.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void RunF::AddSpeed(int32_t lHorseNo, float lAddFlag, float lMaxSpeed)
{
    mainf::AddSpeedOn(mainf::CheckedCycleArrays{}, lHorseNo, lAddFlag, lMaxSpeed);
}

void RunF::ReduceSpeed(int32_t lHorseNo, float lReduceFlag, float lReduceFinalValue)
{
    mainf::ReduceSpeedOn(mainf::CheckedCycleArrays{}, lHorseNo, lReduceFlag, lReduceFinalValue);
}

template <class Arrays>
[[gnu::always_inline]] inline void mainf::AddSpeedOn(const Arrays& a, int32_t n, float lAddFlag, float lMaxSpeed)
{
    if (a.CurTopPower(n) <= 0.0f || a.CurPower(n) <= 0.0f || a.Finish(n))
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

template void mainf::AddSpeedOn(const mainf::CheckedCycleArrays&, int32_t, float, float);
template void mainf::AddSpeedOn(const mainf::CycleArrays&, int32_t, float, float);
template void mainf::ReduceSpeedOn(const mainf::CheckedCycleArrays&, int32_t, float, float);
template void mainf::ReduceSpeedOn(const mainf::CycleArrays&, int32_t, float, float);

namespace
{
void Spend(float& value, float amount)
{
    if (value <= 0.0f)
        return;
    value -= amount;
    if (value < 0.0f)
        value = 0.0f;
}
}

void RunF::ReduceTopPower(int32_t lHorseNo, float lPower) { Spend((*RunV::gRacRunCurTopPower)[lHorseNo], lPower); }

void RunF::ReduceCurPower(int32_t lHorseNo, float lReduceFlag) { Spend((*RunV::gRacRunCurPower)[lHorseNo], lReduceFlag); }

void RunF::ChangeTopPowerDependonSpeed(int32_t lHorseNo) { mainf::TopPowerOn(mainf::CheckedCycleArrays{}, lHorseNo); }

void RunF::ChangeMaxSpeedDependonTopPower(int32_t lHorseNo) { mainf::MaxSpeedOn(mainf::CheckedCycleArrays{}, lHorseNo); }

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
    else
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
void mainf::ReduceCurPowerOn(const Arrays& a, int32_t n, float lReduceFlag)
{
    Spend(a.CurPower(n), lReduceFlag);
}

template void mainf::TopPowerOn(const mainf::CheckedCycleArrays&, int32_t);
template void mainf::TopPowerOn(const mainf::CycleArrays&, int32_t);
template void mainf::MaxSpeedOn(const mainf::CheckedCycleArrays&, int32_t);
template void mainf::MaxSpeedOn(const mainf::CycleArrays&, int32_t);
template void mainf::ReduceCurPowerOn(const mainf::CycleArrays&, int32_t, float);

void RunF::HorseClick(int32_t lHorseNo, float lMove, int32_t lLR, int32_t lPower)
{
    const int32_t n = lHorseNo;
    if ((*RunV::gRacRunCurTopPower)[n] <= 0.0f || (*RunV::gRacRunCurPower)[n] <= 0.0f)
        return;
    int32_t drift = 0;
    if ((*RunV::gRacRunHor)[n] > (*RunV::gRacRunDistance)[4])
    {
        if (lLR == 1 || lLR == 2)
        {
            if (lPower == 1)
                (*RunV::gRacUserActionLRClick)[n] = lLR;
            else if (lPower == 2)
                (*RunV::gRacUserActionLRClick)[n] = lLR + 2;
        }
        const int32_t control = (*RunV::gRacHORControl)[n];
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
        (*RunV::gRacRunRemindRight)[n] += drift;
        if (CheckRightHorse(n, 10) == 0)
            lMove *= 0.9f;
    }
    else if (drift > 0 && lLR == 2)
    {
        (*RunV::gRacRunRemindLeft)[n] += drift;
        if (CheckLeftHorse(n, 10) == 0)
            lMove *= 0.9f;
    }
    const int32_t limit = (*RunV::gRacRunCurMaxSpeed)[n];
    AddSpeed(n, lMove, lPower == 1 ? float(limit - 30) : float(limit));
}
