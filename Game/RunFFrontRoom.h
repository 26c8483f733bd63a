// The room ahead of a runner's forward step on the elements of the distance
// and lane arrays, for a field of at most runnerbits::kMostRunners: shared
// by the forward-step query of RunFFront.cpp and the race tick, which takes
// it in line for every runner with the race's constants read once a tick.
#pragma once

#include <cstdint>

#include "Game/RunV.h"
#include "Game/RunnerBits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE4_1__)
#include <smmintrin.h>
#endif

namespace frontroom
{
// Runner i's lateral span (h wide) touches runner n's span shifted by
// offset.
template <class Values>
[[gnu::always_inline]] inline bool InLaneBand(const Values& ver, int32_t i, int32_t n, float offset, float h)
{
    // Both comparisons are made, joined without a branch: the runners
    // near enough to be asked are in the band or not by the lanes of the
    // moment, which no branch predicts.
    return (ver[i] <= ver[n] + offset + h) & (ver[i] + h >= ver[n] + offset);
}

// The room ahead of a runner's step: the nearest gap to a runner ahead
// within the step (none below 0), which runner leaves it, and how many
// are within the step; published as the race's answer.
struct RoomAhead
{
    explicit RoomAhead(float step) : free(step) {}
    // A gap below the free room so far becomes the free room (0 for a gap
    // below 0) and its runner the limiting one. Chosen without a branch:
    // the free room and the limiting runner are selected by the
    // comparison's mask, so that a NaN gap (never below), a -0 gap (kept
    // as -0) and the rest give what the branch gave.
    void Take(int32_t i, float gap)
    {
#if defined(__SSE2__)
        const __m128 g = _mm_set_ss(gap), f = _mm_set_ss(free);
        const __m128 nearer = _mm_cmplt_ss(g, f);
        const __m128 kept = _mm_andnot_ps(_mm_cmplt_ss(g, _mm_setzero_ps()), g);
#if defined(__SSE4_1__)
        free = _mm_cvtss_f32(_mm_blendv_ps(f, kept, nearer));
#else
        free = _mm_cvtss_f32(_mm_or_ps(_mm_and_ps(nearer, kept), _mm_andnot_ps(nearer, f)));
#endif
        const int32_t mask = _mm_cvtsi128_si32(_mm_castps_si128(nearer));
        limiting = (i & mask) | (limiting & ~mask);
#else
        if (free > gap)
        {
            free = gap < 0.0f ? 0.0f : gap;
            limiting = i;
        }
#endif
        ++count;
    }
    float Publish() const
    {
        RunV::gCFHRetHorseNo = limiting;
        RunV::gCFHNoofFrontHorse = count;
        return free;
    }
    float free;
    int32_t limiting = 0, count = 0;
};

// The room ahead of runner n (0 to last) for a step of lMove in the lane
// shifted by lAdjVer, published; runners 1 to last, bodies w long and h
// wide (the race's gNoofRacingHorse, gRunHorseActualWidth and
// gRunHorseActualHeight). The runners whose tail is within the step ahead
// are found for the whole field at once (nearly always none), then taken
// in number order as the rule takes them. With lengthNotNegative, the
// caller has found w to be at least 0 (not NaN): runner n's own tail,
// at - w, is then never after at (a difference rounds toward at at most),
// so the search need not leave n out.
// Clear tells whether no runner's tail was within the step at all: the
// room is then the whole step, and nobody is named.
template <bool lengthNotNegative = false>
[[gnu::always_inline]] inline float OnElements(const float* hor, const float* ver, int32_t last, float w, float h,
                                               int32_t n, float lMove, float lAdjVer, bool& clear)
{
    const float at = hor[n];
    // The usual field asks first whether anybody is within the step at all.
#if defined(__AVX__)
    if (lengthNotNegative && last == runnerbits::kUsualField &&
        runnerbits::NoTailWithinUsualWide(hor, w, at, at + lMove))
#else
    if (lengthNotNegative && last == runnerbits::kUsualField &&
        runnerbits::NoTailWithinUsual(hor, w, at, at + lMove))
#endif
    {
        clear = true;
        return RoomAhead(lMove).Publish();
    }
    uint32_t near = runnerbits::TailsWithin(hor, last, w, at, at + lMove);
    if (!lengthNotNegative)
        near &= ~(uint32_t(1) << n);
    clear = near == 0;
    // Nobody within the step (nearly always): the whole step, nobody named.
    if (clear)
        return RoomAhead(lMove).Publish();
    RoomAhead room(lMove);
    for (; near != 0; near &= near - 1)
    {
        const int32_t i = runnerbits::Lowest(near);
        if (!InLaneBand(ver, i, n, lAdjVer, h))
            continue;
        const float tail = hor[i] - w;
        room.Take(i, tail - at - 1.0f);
    }
    return room.Publish();
}
template <bool lengthNotNegative = false>
[[gnu::always_inline]] inline float OnElements(const float* hor, const float* ver, int32_t last, float w, float h,
                                               int32_t n, float lMove, float lAdjVer)
{
    bool clear;
    return OnElements<lengthNotNegative>(hor, ver, last, w, h, n, lMove, lAdjVer, clear);
}

// The forward step's reaction to a runner ahead that held it back (the
// room was not the whole step): a runner faster than the one ahead is
// credited for the cut. Out of line, read checked: it is rare.
void HeldBack(int32_t n, int32_t ahead);

// The forward step of runner n by lMove on the elements once the room
// ahead is known (and published).
[[gnu::always_inline]] inline void Advance(float* hor, int32_t n, float lMove, float room)
{
    // The step is taken without a branch (a runner held back may have no
    // room at all): the distance with the room added or as it was,
    // selected by the comparison's mask.
#if defined(__SSE2__)
    const __m128 at = _mm_load_ss(hor + n), r = _mm_set_ss(room);
    const __m128 some = _mm_cmplt_ss(_mm_setzero_ps(), r);
#if defined(__SSE4_1__)
    _mm_store_ss(hor + n, _mm_blendv_ps(at, _mm_add_ss(at, r), some));
#else
    _mm_store_ss(hor + n, _mm_or_ps(_mm_and_ps(some, _mm_add_ss(at, r)), _mm_andnot_ps(some, at)));
#endif
#else
    if (room > 0.0f)
        hor[n] += room;
#endif
    if (room != lMove)
        HeldBack(n, RunV::gCFHRetHorseNo);
}

// RunF::HorseFrontMove of runner n (0 to last) by lMove on the elements.
[[gnu::always_inline]] inline void MoveOnElements(float* hor, const float* ver, int32_t last, float w, float h,
                                                  int32_t n, float lMove)
{
    Advance(hor, n, lMove, OnElements(hor, ver, last, w, h, n, lMove, 0.0f));
}

// RunF::CalFrontMove, giving true when it found no runner ahead within the
// step: it then changed nothing but the published room ahead, whose free
// room is the whole step, so that a forward step by the same step right
// after it has its room without asking again.
bool ReactToTheRunnerAhead(int32_t lHorseNo, float lMove);

// The reaction of ReactToTheRunnerAhead once its room ahead (room) is
// known and published and names a runner (RunV::gCFHRetHorseNo).
void ReactToTheRunnerFound(int32_t lHorseNo, float lMove, float room);
}
