// RunF neighbours and lane moves: the lateral queries, the chained push
// planner, the lateral step and the bump factor; the bend loss of a speed
// round; running wide at the end of the home bend. Left is outward (the
// lateral position grows), right is toward the rail; each left/right pair
// is an exact mirror.
#include <cmath>

#include "Game/MainFCycle.h"
#include "Game/MainFCycleSteps.h"
#include "Game/MainFSupport.h"
#include "Game/MainFTickStep.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/RunnerBits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Runner i overlaps runner n along the course, ends included.
template <class Values>
bool Alongside(const Values& hor, int32_t i, int32_t n)
{
    const float w = RunV::gRunHorseActualWidth;
    return hor[i] - w <= hor[n] && hor[i] >= hor[n] - w;
}

// Whether runner i is in the way of runner n's lateral move of m toward
// side (+1 outward, -1 toward the rail), and the gap between them.
template <int side, class Values>
bool BlocksSide(const Values& ver, int32_t i, int32_t n, int32_t m, float& gap)
{
    const float h = RunV::gRunHorseActualHeight;
    bool blocks;
    if constexpr (side > 0)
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
    return blocks;
}

// The room narrowed by a blocking runner's gap.
void Narrow(float gap, int32_t i, int32_t& room, int32_t& retHorse)
{
    if (gap < float(room))
    {
        room = RunF::Cut(gap);
        if (room < 0)
            room = 0;
        retHorse = i;
    }
}

// The room cut at the course's edge on the side of the move.
template <int side, class Values>
[[gnu::always_inline]] inline int32_t EdgeRoom(const Values& ver, int32_t n, int32_t room)
{
    const float h = RunV::gRunHorseActualHeight;
    if constexpr (side > 0)
    {
        const float bottom = RunV::gRunRaceCourseBottom;
        if (ver[n] + h + float(room) >= bottom && bottom - (ver[n] + h) < float(room))
            room = RunF::Cut(bottom - ver[n] - h);
    }
    else
    {
        const float top = RunV::gRunRaceCourseTop;
        if (ver[n] - float(room) <= top && ver[n] - top < float(room))
            room = RunF::Cut(ver[n] - top);
    }
    return room;
}

// The shared query: side +1 is outward (left), -1 toward the rail (right),
// on the runner arrays themselves (checked; out of line: the field's
// elements are read nearly always). The side is a parameter of the code:
// each query is made for one side named in its call.
template <int side, class Values>
[[gnu::noinline, gnu::cold]] int32_t SideRoom(const Values& hor, const Values& ver, int32_t n, int32_t m,
                                              int32_t& retHorse, int32_t& count)
{
    retHorse = 0;
    count = 0;
    int32_t room = m;
    for (int32_t i = 1; i <= RunV::gNoofRacingHorse; ++i)
    {
        float gap;
        if (i == n || !Alongside(hor, i, n) || !BlocksSide<side>(ver, i, n, m, gap))
            continue;
        Narrow(gap, i, room, retHorse);
        ++count;
    }
    return EdgeRoom<side>(ver, n, room);
}

// The room a blocking runner's gap leaves when the gap is below the room
// so far: RunF::Cut(gap), at least 0. Such a gap is below 2^31 and not NaN;
// a negative one (-inf too) leaves 0, as the cut of it does.
[[gnu::always_inline]] inline int32_t RoomOfGap(float gap)
{
#if defined(__SSE2__)
    return _mm_cvttss_si32(_mm_max_ss(_mm_set_ss(gap), _mm_setzero_ps()));
#else
    const int32_t room = RunF::Cut(gap);
    return room < 0 ? 0 : room;
#endif
}

#if defined(__SSE2__)
// The runners of the usual field of eight in the way of runner n's lateral
// move of m toward side, as bits 1 to 8: BlocksSide of each runner, four at
// a time, on the same sums and differences, so a NaN blocks nobody alike.
// The second test is joined only for a move wider than a runner, as the
// rule makes it only then (rare: the usual moves are narrower).
template <int side>
[[gnu::always_inline]] inline uint32_t BlockingOfUsual(const float* ver, int32_t n, int32_t m)
{
    const float h = RunV::gRunHorseActualHeight;
    const float vn = ver[n], fm = float(m);
    const __m128 height = _mm_set1_ps(h);
    // In the way when low <= ver[i] + h and ver[i] <= high.
    const __m128 low = _mm_set1_ps(side > 0 ? vn + fm : vn - fm);
    const __m128 high = _mm_set1_ps(side > 0 ? vn + h + fm : vn + h - fm);
    const __m128 v1 = _mm_loadu_ps(ver + 1), v5 = _mm_loadu_ps(ver + 5);
    __m128 in1 = _mm_and_ps(_mm_cmple_ps(low, _mm_add_ps(v1, height)), _mm_cmple_ps(v1, high));
    __m128 in5 = _mm_and_ps(_mm_cmple_ps(low, _mm_add_ps(v5, height)), _mm_cmple_ps(v5, high));
    if (fm > h) [[unlikely]]
    {
        // Or when wideLow <= ver[i] and ver[i] <= wideHigh.
        const __m128 wideLow = _mm_set1_ps(side > 0 ? vn : vn - 2.0f * h);
        const __m128 wideHigh = _mm_set1_ps(side > 0 ? vn + 2.0f * h : vn);
        in1 = _mm_or_ps(in1, _mm_and_ps(_mm_cmple_ps(wideLow, v1), _mm_cmple_ps(v1, wideHigh)));
        in5 = _mm_or_ps(in5, _mm_and_ps(_mm_cmple_ps(wideLow, v5), _mm_cmple_ps(v5, wideHigh)));
    }
    return uint32_t(_mm_movemask_ps(in1)) << 1 | uint32_t(_mm_movemask_ps(in5)) << 5;
}
#endif

#if defined(__SSE2__)
// RoomAlongside of the usual field of eight: the runners in the way are
// found for the whole field at once too, and each of them narrows the room
// without a branch (which of them does, and whether any is in the way,
// follows the lanes and is hard to foresee).
template <int side>
[[gnu::always_inline]] inline int32_t RoomAlongsideUsual(const float* ver, int32_t n, int32_t m, uint32_t alongside,
                                                         int32_t& retHorse, int32_t& count)
{
    const float h = RunV::gRunHorseActualHeight;
    uint32_t blocking = alongside & BlockingOfUsual<side>(ver, n, m);
    int32_t room = m, named = 0, blockers = 0;
    for (; blocking != 0; blocking &= blocking - 1)
    {
        const int32_t i = runnerbits::Lowest(blocking);
        const float gap = side > 0 ? ver[i] - (ver[n] + h + 1.0f) : ver[n] - (ver[i] + h + 1.0f);
        // All ones when the gap narrows the room, as a mask (a select
        // the compiler would make a branch again).
        const int32_t narrows = -int32_t(gap < float(room));
        room = (RoomOfGap(gap) & narrows) | (room & ~narrows);
        named = (i & narrows) | (named & ~narrows);
        ++blockers;
    }
    retHorse = named;
    count = blockers;
    return EdgeRoom<side>(ver, n, room);
}
#endif

// The shared query (SideRoom) on the elements of a field of runners 1 to last (at most
// runnerbits::kMostRunners, the lanes held for all of them): the runners
// alongside are found for the whole field at once, then taken in number
// order as the rule takes them.
template <int side>
int32_t RoomAlongside(const float* ver, int32_t last, int32_t n, int32_t m, uint32_t alongside, int32_t& retHorse,
                      int32_t& count)
{
#if defined(__SSE2__)
    if (last == runnerbits::kUsualField)
        return RoomAlongsideUsual<side>(ver, n, m, alongside, retHorse, count);
#endif
    retHorse = 0;
    count = 0;
    int32_t room = m;
    for (; alongside != 0; alongside &= alongside - 1)
    {
        const int32_t i = runnerbits::Lowest(alongside);
        float gap;
        if (!BlocksSide<side>(ver, i, n, m, gap))
            continue;
        Narrow(gap, i, room, retHorse);
        ++count;
    }
    return EdgeRoom<side>(ver, n, room);
}

// The runners other than n alongside runner n. The usual field of eight
// is found in line: every lateral step and every cycle start asks.
[[gnu::always_inline]] inline uint32_t OthersAlongside(const float* hor, int32_t n)
{
    const int32_t last = RunV::gNoofRacingHorse;
    const float length = RunV::gRunHorseActualWidth, at = hor[n];
    uint32_t alongside;
#if defined(__SSE2__)
    if (last == runnerbits::kUsualField)
        alongside = runnerbits::SpansMeetUsual(hor, length, at);
    else
#endif
        alongside = runnerbits::SpansMeet(hor, last, length, at);
    return alongside & ~(uint32_t(1) << n);
}

template <int side>
int32_t SideRoomOnElements(const float* hor, const float* ver, int32_t n, int32_t m, int32_t& retHorse, int32_t& count)
{
    return RoomAlongside<side>(ver, RunV::gNoofRacingHorse, n, m, OthersAlongside(hor, n), retHorse, count);
}

// The lanes and the runners alongside runner n, found once for the plans of
// both its sides (planning moves nobody).
struct Neighbours
{
    const float* ver;
    uint32_t alongside;
    int32_t last;  // the field the lanes were found to hold
};

// RoomAlongside of runner n among its neighbours. The usual field of eight
// takes the query in line: a cycle start's rider asks it for most of its
// lane questions. (The planner's own queries keep the call: made in line
// there, they cost more than they saved.)
template <int side>
[[gnu::always_inline]] inline int32_t RoomAround(const Neighbours& around, int32_t n, int32_t m, int32_t& retHorse,
                                                 int32_t& count)
{
#if defined(__SSE2__)
    if (around.last == runnerbits::kUsualField) [[likely]]
        return RoomAlongsideUsual<side>(around.ver, n, m, around.alongside, retHorse, count);
#endif
    return RoomAlongside<side>(around.ver, around.last, n, m, around.alongside, retHorse, count);
}

// The neighbours of the runner whose cycle start runs (mainf::gCycleRunner)
// once its first lane query has found them. A cycle start moves nobody
// along the course, so the runners alongside it stay the ones found; lanes
// are read at every query.
struct CycleNeighbours
{
    bool onElements = false;
    Neighbours around = {nullptr, 0, 0};
};
CycleNeighbours gCycle;

// The neighbours of the runner whose cycle start runs, found at its first
// lane query (out of line: once a cycle start).
[[gnu::noinline]] const Neighbours* FindCycleAround(int32_t n)
{
    const float *hor, *ver;
    gCycle.onElements =
        runnerbits::FieldElements(RunV::gRacRunHor, RunV::gRacRunVer, RunV::gNoofRacingHorse, n, hor, ver);
    if (gCycle.onElements)
        gCycle.around = {ver, OthersAlongside(hor, n), RunV::gNoofRacingHorse};
    mainf::gCycleRunner.found = true;
    return gCycle.onElements ? &gCycle.around : nullptr;
}

// Runner n's neighbours when its cycle start runs and the field is on
// elements; null otherwise (the query then looks at the field itself). In
// line: every lane query asks, and most are made outside a cycle start
// (the lateral step of every tick) or after the neighbours are found.
[[gnu::always_inline]] inline const Neighbours* CycleAround(int32_t n)
{
    if (n != mainf::gCycleRunner.runner || n == 0)
        return nullptr;
    if (!mainf::gCycleRunner.found)
        return FindCycleAround(n);
    return gCycle.onElements ? &gCycle.around : nullptr;
}

template <int side>
int32_t CheckSide(int32_t n, int32_t m, int32_t& retHorse, int32_t& count)
{
    if (const Neighbours* around = CycleAround(n))
        return RoomAround<side>(*around, n, m, retHorse, count);
    const float *hor, *ver;
    if (runnerbits::FieldElements(RunV::gRacRunHor, RunV::gRacRunVer, RunV::gNoofRacingHorse, n, hor, ver))
        return SideRoomOnElements<side>(hor, ver, n, m, retHorse, count);
    return SideRoom<side>(*RunV::gRacRunHor, *RunV::gRacRunVer, n, m, retHorse, count);
}

// A planned move of m toward side raises the planned moves of the side's
// array (checked, or its elements when the cycle start has taken them) at
// a runner to it.
void Raise(vx::Array<int32_t>& next, int32_t horse, int32_t value)
{
    if (value > next[horse])
        next[horse] = value;
}

void Raise(int32_t* next, int32_t horse, int32_t value)
{
    if (value > next[horse])
        next[horse] = value;
}

// The blocked part of runner n's move of m handed down the chain of at
// most four runners from the first in the way, then the runner's wish. Out
// of line: most plans find nobody in the way, or nothing blocked.
template <class Next>
[[gnu::noinline]] void HandDown(Next& next, int32_t n, int32_t m, int side, int32_t inTheWay, int32_t blocked)
{
    auto check = [side](int32_t horse, int32_t move) {
        return side > 0 ? RunF::CheckLeftHorse(horse, move) : RunF::CheckRightHorse(horse, move);
    };
    auto limiting = [side] { return side > 0 ? RunV::gCLHRetHorseNo : RunV::gCRHRetHorseNo; };
    int32_t blocker[5] = {0, inTheWay, 0, 0, 0};
    int32_t part[5] = {0, blocked, 0, 0, 0};
    int32_t deepest = 1;
    for (int32_t k = 2; k <= 4; ++k)
    {
        const int32_t room = check(blocker[k - 1], part[k - 1]);
        blocker[k] = limiting();
        if (blocker[k] <= 0)
            break;
        part[k] = part[k - 1] - room;
        if (part[k] <= 0)
            break;
        deepest = k;
    }
    for (int32_t k = deepest; k >= 1; --k)
        Raise(next, blocker[k], part[k]);
    Raise(next, n, m);
}

// The push planner of one side on the side's planned moves: the runner's
// wish, and the blocked part handed down a chain of at most four runners.
// The runner's own query takes its neighbours when they are given.
template <class Next>
inline void PlanSideOn(Next& next, int32_t n, int32_t m, bool scaleByBump, int side, const Neighbours* around)
{
    int32_t room1;
    if (around == nullptr)
        room1 = side > 0 ? RunF::CheckLeftHorse(n, m) : RunF::CheckRightHorse(n, m);
    else if (side > 0)
        room1 = RoomAlongside<+1>(around->ver, around->last, n, m, around->alongside, RunV::gCLHRetHorseNo,
                                  RunV::gCLHNoofLeftHorse);
    else
        room1 = RoomAlongside<-1>(around->ver, around->last, n, m, around->alongside, RunV::gCRHRetHorseNo,
                                  RunV::gCRHNoofRightHorse);
    const int32_t inTheWay = side > 0 ? RunV::gCLHRetHorseNo : RunV::gCRHRetHorseNo;
    if (inTheWay == 0)
    {
        Raise(next, n, m);
        return;
    }
    int32_t blocked = m - room1;
    if (scaleByBump)
        blocked = RunF::Cut(std::floor(float(blocked) * RunF::CheckHorseBoomLR(n)));
    if (blocked <= 0)
        return;
    HandDown(next, n, m, side, inTheWay, blocked);
}

// The same on the side's array, read checked.
inline void PlanSide(int32_t n, int32_t m, bool scaleByBump, int side, const Neighbours* around = nullptr)
{
    auto& next = side > 0 ? *RunV::gRacRunRemindLeftNext : *RunV::gRacRunRemindRightNext;
    PlanSideOn(next, n, m, scaleByBump, side, around);
}
}

int32_t RunF::CheckLeftHorse(int32_t lHorseNo, int32_t lMove)
{
    return CheckSide<+1>(lHorseNo, lMove, RunV::gCLHRetHorseNo, RunV::gCLHNoofLeftHorse);
}

int32_t RunF::CheckRightHorse(int32_t lHorseNo, int32_t lMove)
{
    return CheckSide<-1>(lHorseNo, lMove, RunV::gCRHRetHorseNo, RunV::gCRHNoofRightHorse);
}

void RunF::CalLeftMove(int32_t lHorseNo, int32_t lMove, bool, bool lNoCheckBoomLR)
{
    PlanSide(lHorseNo, lMove, lNoCheckBoomLR, +1);
}

void RunF::CalRightMove(int32_t lHorseNo, int32_t lMove, bool, bool lNoCheckBoomLR)
{
    PlanSide(lHorseNo, lMove, lNoCheckBoomLR, -1);
}

void mainf::PlanLaneMoves(int32_t n, int32_t right, int32_t left)
{
    if (const Neighbours* around = CycleAround(n))
    {
        PlanSide(n, right, false, -1, around);
        PlanSide(n, left, false, +1, around);
        return;
    }
    const float *hor, *ver;
    if (!runnerbits::FieldElements(RunV::gRacRunHor, RunV::gRacRunVer, RunV::gNoofRacingHorse, n, hor, ver))
    {
        RunF::CalRightMove(n, right, false, false);
        RunF::CalLeftMove(n, left, false, false);
        return;
    }
    const Neighbours around = {ver, OthersAlongside(hor, n), RunV::gNoofRacingHorse};
    PlanSide(n, right, false, -1, &around);
    PlanSide(n, left, false, +1, &around);
}

void mainf::PlanLaneMoves(int32_t n, int32_t right, int32_t left, int32_t* rightNext, int32_t* leftNext)
{
    const Neighbours* around = CycleAround(n);
    Neighbours found;
    const float *hor, *ver;
    if (around == nullptr &&
        runnerbits::FieldElements(RunV::gRacRunHor, RunV::gRacRunVer, RunV::gNoofRacingHorse, n, hor, ver))
    {
        found = {ver, OthersAlongside(hor, n), RunV::gNoofRacingHorse};
        around = &found;
    }
    PlanSideOn(rightNext, n, right, false, -1, around);
    PlanSideOn(leftNext, n, left, false, +1, around);
}

mainf::CycleRunner mainf::gCycleRunner;

namespace
{
// Runner n's lateral step of m toward side, as far as the query gives room.
// Outside n's cycle start, on a field whose elements the query takes, the
// query is made on them and the step written to n's lane element (which
// they hold); otherwise as the query's caller does.
template <int side>
void LateralStep(int32_t n, int32_t m, int32_t& retHorse, int32_t& count)
{
    const float *hor, *ver;
    if (CycleAround(n) == nullptr &&
        runnerbits::FieldElements(RunV::gRacRunHor, RunV::gRacRunVer, RunV::gNoofRacingHorse, n, hor, ver))
    {
        const int32_t room = SideRoomOnElements<side>(hor, ver, n, m, retHorse, count);
        float& lane = RunV::gRacRunVer.Get()->begin()[n];
        if constexpr (side > 0)
            lane += float(room);
        else
            lane -= float(room);
        return;
    }
    const int32_t room = CheckSide<side>(n, m, retHorse, count);
    if constexpr (side > 0)
        (*RunV::gRacRunVer)[n] += float(room);
    else
        (*RunV::gRacRunVer)[n] -= float(room);
}
}

namespace
{
// The lateral step of a runner whose cycle start runs, as its caller does
// (out of line: a tick's step is made outside every cycle start).
template <int side>
[[gnu::noinline, gnu::cold]] void LateralStepInCycle(int32_t n, int32_t m)
{
    if constexpr (side > 0)
        LateralStep<+1>(n, m, RunV::gCLHRetHorseNo, RunV::gCLHNoofLeftHorse);
    else
        LateralStep<-1>(n, m, RunV::gCRHRetHorseNo, RunV::gCRHNoofRightHorse);
}
}

namespace
{
// The lateral step on the elements of any field (the query's choices made
// at run time), out of line.
template <int side>
[[gnu::noinline]] void LateralStepOnField(const float* hor, const float* ver, int32_t last, int32_t n, int32_t m)
{
    int32_t& retHorse = side > 0 ? RunV::gCLHRetHorseNo : RunV::gCRHRetHorseNo;
    int32_t& count = side > 0 ? RunV::gCLHNoofLeftHorse : RunV::gCRHNoofRightHorse;
    const uint32_t alongside = OthersAlongside(hor, n);
    int32_t room;
#if defined(__SSE2__)
    if (last == runnerbits::kUsualField)
        room = RoomAlongsideUsual<side>(ver, n, m, alongside, retHorse, count);
    else
#endif
        room = RoomAlongside<side>(ver, last, n, m, alongside, retHorse, count);
    // The lanes are the race's own lane elements, which the tick reads
    // through a pointer to constant values.
    float& lane = const_cast<float*>(ver)[n];
    if constexpr (side > 0)
        lane += float(room);
    else
        lane -= float(room);
}
}

// The usual field of eight (the field the step is given and the race's)
// takes the query in line, calling nothing: the step asks it at nearly
// every tick of a runner moving sideways.
template <int side>
void mainf::LateralStepOnElements(const float* hor, const float* ver, int32_t last, int32_t n, int32_t m)
{
    if (n == mainf::gCycleRunner.runner && n != 0) [[unlikely]]
    {
        LateralStepInCycle<side>(n, m);
        return;
    }
#if defined(__SSE2__)
    if (last == runnerbits::kUsualField && RunV::gNoofRacingHorse == runnerbits::kUsualField) [[likely]]
    {
        int32_t& retHorse = side > 0 ? RunV::gCLHRetHorseNo : RunV::gCRHRetHorseNo;
        int32_t& count = side > 0 ? RunV::gCLHNoofLeftHorse : RunV::gCRHNoofRightHorse;
        // OthersAlongside of the usual field.
        const uint32_t alongside =
            runnerbits::SpansMeetUsual(hor, RunV::gRunHorseActualWidth, hor[n]) & ~(uint32_t(1) << n);
        const int32_t room = RoomAlongsideUsual<side>(ver, n, m, alongside, retHorse, count);
        float& lane = const_cast<float*>(ver)[n];
        if constexpr (side > 0)
            lane += float(room);
        else
            lane -= float(room);
        return;
    }
#endif
    LateralStepOnField<side>(hor, ver, last, n, m);
}

template void mainf::LateralStepOnElements<+1>(const float*, const float*, int32_t, int32_t, int32_t);
template void mainf::LateralStepOnElements<-1>(const float*, const float*, int32_t, int32_t, int32_t);

void RunF::HorseLeftMove(int32_t lHorseNo, int32_t lMove, bool)
{
    LateralStep<+1>(lHorseNo, lMove, RunV::gCLHRetHorseNo, RunV::gCLHNoofLeftHorse);
}

void RunF::HorseRightMove(int32_t lHorseNo, int32_t lMove, bool)
{
    LateralStep<-1>(lHorseNo, lMove, RunV::gCRHRetHorseNo, RunV::gCRHNoofRightHorse);
}

float RunF::CheckHorseBoomLR(int32_t lHorseNo) { return float((*RunV::gRacHORBoomLR)[lHorseNo] / 200) + 0.5f; }



bool RunF::OnCountedBend(int32_t lHorseNo) { return mainf::OnCountedBendOn(mainf::CheckedCycleArrays{}, lHorseNo); }


float RunF::ReduceSpeedRound(int32_t lHorseNo, float lAddSpeed)
{
    return mainf::ReduceSpeedRoundOn(mainf::CheckedCycleArrays{}, lHorseNo, lAddSpeed);
}

int32_t RunF::RoundReduceSpeedAdj(int32_t lHorseNo)
{
    if (!OnCountedBend(lHorseNo))
        return 0;
    return int32_t(int64_t((*RunV::gRacHORMaxSpeed)[lHorseNo]) * 8 / 100);
}


void RunF::BallOut(int32_t lHorseNo) { mainf::BallOutOn(mainf::CheckedCycleArrays{}, lHorseNo); }

template bool mainf::OnCountedBendOn(const mainf::CheckedCycleArrays&, int32_t);
template bool mainf::OnCountedBendOn(const mainf::CycleArrays&, int32_t);
template float mainf::ReduceSpeedRoundOn(const mainf::CheckedCycleArrays&, int32_t, float);
template float mainf::ReduceSpeedRoundOn(const mainf::CycleArrays&, int32_t, float);
template void mainf::BallOutOn(const mainf::CheckedCycleArrays&, int32_t);
template void mainf::BallOutOn(const mainf::CycleArrays&, int32_t);
