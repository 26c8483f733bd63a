// The apply phase of a runner's tick on the elements the tick has taken:
// its share of the planned sideways move and of the cycle's distance, and
// the forward step. In line in the tick, which runs it for every runner.
#pragma once

#include <cstdint>

#include "Game/MainFSupport.h"
#include "Game/RunF.h"
#include "Game/RunFFrontRoom.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE4_1__)
#include <smmintrin.h>
#endif

namespace mainf
{
// RunF::HorseLeftMove (side +1) or RunF::HorseRightMove (side -1) of
// runner n (0 to last) by m on the elements of the distance and lane
// arrays of a field of runners 1 to last, which hold runner n and at most
// runnerbits::kMostRunners (last is the race's gNoofRacingHorse): the
// query is made on them without taking them again.
template <int side>
void LateralStepOnElements(const float* hor, const float* ver, int32_t last, int32_t n, int32_t m);

// One tick's share of a planned sideways move: the even share, one more
// while a remainder is left, taken off the moves still planned.
// Without a branch: whether a remainder is left changes from one tick to
// the next, differently for every runner.
inline int32_t SideStep(int32_t& planned, int32_t share, int32_t& rest)
{
    const int32_t more = rest > 0;
    const int32_t step = share + more;
    rest -= more;
    planned -= step;
    return step;
}

// One tick's share of the cycle's distance: the even share, one more while
// the remainder is above 0, which is then taken off the remainder. The
// remainder runs out at a different tick of the cycle for every runner, so
// the choice is made without a branch: a select of the remainder less 1 or
// the remainder as it was (its bits kept, as for NaN, -0 and values not
// above 0 the branch left it), and the step takes the comparison's mask.
[[gnu::always_inline]] inline int32_t SpeedShare(int32_t share, float& rest)
{
#if defined(__SSE2__)
    const __m128 now = _mm_load_ss(&rest);
    const __m128 more = _mm_cmplt_ss(_mm_setzero_ps(), now);
    const __m128 less = _mm_sub_ss(now, _mm_set_ss(1.0f));
#if defined(__SSE4_1__)
    // The mask is all ones or none: the blend by its sign bit is the same
    // select, in one instruction.
    _mm_store_ss(&rest, _mm_blendv_ps(now, less, more));
#else
    _mm_store_ss(&rest, _mm_or_ps(_mm_and_ps(more, less), _mm_andnot_ps(more, now)));
#endif
    // The mask is all ones (-1) or 0; wrapping as ++ on the share does.
    return int32_t(uint32_t(share) - uint32_t(_mm_cvtsi128_si32(_mm_castps_si128(more))));
#else
    if (rest > 0.0f)
    {
        rest -= 1.0f;
        return int32_t(uint32_t(share) + 1u);
    }
    return share;
#endif
}

// One tick's share of runner n's lateral move and forward distance on the
// elements of a field of runners 1 to last (MainF::ApplyStep on them); last,
// w and h are the race's gNoofRacingHorse, gRunHorseActualWidth and
// gRunHorseActualHeight, which nothing in a tick changes. With usual, the
// caller has found the field to be the usual field of eight and to fit
// the forward step's query, and w to be at least 0: the tick then asks
// none of them for every runner.
template <bool usual = false>
[[gnu::always_inline]] inline void ApplyStepOnElements(int32_t n, const TickElements& e, int32_t last, float w,
                                                       float h)
{
    int32_t& left = e.left[n];
    int32_t& right = e.right[n];
    if (left > 0)
    {
        const int32_t step = SideStep(left, e.leftFlag[n], e.leftMod[n]);
        if (step > 0 && (usual || e.fieldFits))
            LateralStepOnElements<+1>(e.hor, e.ver, last, n, step);
        else if (step > 0)
            RunF::HorseLeftMove(n, step, false);
    }
    else if (right > 0)
    {
        const int32_t step = SideStep(right, e.rightFlag[n], e.rightMod[n]);
        if (step > 0 && (usual || e.fieldFits))
            LateralStepOnElements<-1>(e.hor, e.ver, last, n, step);
        else if (step > 0)
            RunF::HorseRightMove(n, step, false);
    }

    const int32_t step = SpeedShare(e.speedFlag[n], e.speedMod[n]);
    e.speedBudget[n] -= float(step);
    int32_t& count = e.remindCount[n];
    const float move = float(step);
    // The cycle's last tick reacts to a runner ahead first. The room ahead
    // is asked in line; only a runner found draws the reaction (out of
    // line), which may move runners and change lanes, so the step then
    // asks again. Without one, the room published is the step's; with
    // nobody within the step at all (nearly always) it is the whole step,
    // a whole number (never NaN), which then holds nobody back.
    if (usual || e.fieldFits)
    {
        bool clear;
        float room = frontroom::OnElements<usual>(e.hor, e.ver, last, w, h, n, move, 0.0f, clear);
        if (clear)
        {
            if (move > 0.0f)
                e.hor[n] += move;
        }
        else if (count == 1 && RunV::gCFHRetHorseNo != 0)
        {
            frontroom::ReactToTheRunnerFound(n, move, room);
            room = frontroom::OnElements<usual>(e.hor, e.ver, last, w, h, n, move, 0.0f);
            frontroom::Advance(e.hor, n, move, room);
        }
        else
            frontroom::Advance(e.hor, n, move, room);
    }
    else
    {
        if (count == 1)
            frontroom::ReactToTheRunnerAhead(n, move);
        RunF::HorseFrontMove(n, move);
    }
    --count;
}
}
