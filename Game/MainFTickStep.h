// The apply phase of a runner's tick on the elements the tick has taken:
// its share of the planned sideways move and of the cycle's distance, and
// the forward step. In line in the tick, which runs it for every runner.
#pragma once

#include <cstdint>

#include "Game/MainFSupport.h"
#include "Game/RunF.h"
#include "Game/RunFFrontRoom.h"

namespace mainf
{
// One tick's share of a planned sideways move: the even share, one more
// while a remainder is left, taken off the moves still planned.
inline int32_t SideStep(int32_t& planned, int32_t share, int32_t& rest)
{
    int32_t step = share;
    if (rest > 0)
        ++step, --rest;
    planned -= step;
    return step;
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
        if (step > 0)
            RunF::HorseLeftMove(n, step, false);
    }
    else if (right > 0)
    {
        const int32_t step = SideStep(right, e.rightFlag[n], e.rightMod[n]);
        if (step > 0)
            RunF::HorseRightMove(n, step, false);
    }

    int32_t step = e.speedFlag[n];
    float& rest = e.speedMod[n];
    if (rest > 0.0f)
    {
        ++step;
        rest -= 1.0f;
    }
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
