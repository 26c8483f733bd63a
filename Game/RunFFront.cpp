// RunF forward step and the horse ahead, the pace ratings of a race
// segment, and the reactions of a runner held up by the runner ahead.
#include <bit>
#include <limits>

#include "Game/RunF.h"
#include "Game/RunFFrontRoom.h"
#include "Game/RunV.h"
#include "Game/RunnerBits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
using frontroom::InLaneBand;
using frontroom::RoomAhead;

// On the runner arrays themselves, read checked in the order of the rule,
// so a short array fails where it did (out of line: the field's elements
// are read nearly always).
template <class Values>
[[gnu::noinline, gnu::cold]] float FrontRoom(const Values& hor, const Values& ver, int32_t n, float lMove,
                                             float lAdjVer)
{
    const float w = RunV::gRunHorseActualWidth;
    const float h = RunV::gRunHorseActualHeight;
    RoomAhead room(lMove);
    for (int32_t i = 1; i <= RunV::gNoofRacingHorse; ++i)
    {
        if (i == n || !InLaneBand(ver, i, n, lAdjVer, h) || !(hor[n] < hor[i] - w && hor[n] + lMove >= hor[i] - w))
            continue;
        const float tail = hor[i] - w;
        room.Take(i, tail - hor[n] - 1.0f);
    }
    return room.Publish();
}

// The same on the elements of a field of at most runnerbits::kMostRunners.
float FrontRoomOnElements(const float* hor, const float* ver, int32_t n, float lMove, float lAdjVer)
{
    return frontroom::OnElements(hor, ver, RunV::gNoofRacingHorse, RunV::gRunHorseActualWidth,
                                 RunV::gRunHorseActualHeight, n, lMove, lAdjVer);
}

template <class Values>
[[gnu::noinline, gnu::cold]] float FrontDistance(const Values& hor, const Values& ver, int32_t n)
{
    const float h = RunV::gRunHorseActualHeight;
    float best = -1.0f;
    for (int32_t i = 1; i <= RunV::gNoofRacingHorse; ++i)
    {
        if (i == n || !InLaneBand(ver, i, n, 0.0f, h) || !(hor[i] > hor[n]))
            continue;
        const float d = hor[i] - hor[n];
        if (best == -1.0f || d < best)
            best = d;
    }
    return best == -1.0f ? 2000.0f : best;
}

// The same on the elements of a field of at most runnerbits::kMostRunners:
// the runners further along and in the lane band are found for the whole
// field at once, then taken in number order as the rule takes them (out of
// line: the usual field has its own way below).
[[gnu::noinline]] float FrontDistanceOnAnyElements(const float* hor, const float* ver, int32_t n)
{
    const float at = hor[n];
    const int32_t last = RunV::gNoofRacingHorse;
    uint32_t above, level;
    runnerbits::AboveAndLevel(hor, last, at, above, level);
    // The band of InLaneBand with no offset: ver[n] + 0.0f as the rule forms it.
    const float h = RunV::gRunHorseActualHeight;
    uint32_t ahead = above & runnerbits::BandsMeet(ver, last, h, ver[n] + 0.0f) & ~(uint32_t(1) << n);
    float best = -1.0f;
    for (; ahead != 0; ahead &= ahead - 1)
    {
        const int32_t i = runnerbits::Lowest(ahead);
        const float d = hor[i] - at;
        if (best == -1.0f || d < best)
            best = d;
    }
    return best == -1.0f ? 2000.0f : best;
}

// FrontDistanceOnAnyElements, with the usual field of eight in line
// (calling nothing).
[[gnu::always_inline]] inline float FrontDistanceOnElements(const float* hor, const float* ver, int32_t n)
{
#if defined(__SSE2__)
    const float at = hor[n];
    const int32_t last = RunV::gNoofRacingHorse;
    // The usual field of eight as two blocks of four, without a loop over
    // the runners found (their number changes from one query to the next,
    // which no branch predicts). Every distance d of a runner further along
    // is above 0 (a difference of two floats, the one after the other, is
    // not 0 and may round up to infinity, never to NaN), so the rule's
    // nearest in number order is the least of them, which the lanes find
    // in any order; runner n is never further along than itself. Lanes not
    // found take infinity, and no runner found gives 2000 (selected by
    // the found bits, not a branch).
    if (last == runnerbits::kUsualField)
    {
        const float h = RunV::gRunHorseActualHeight;
        const float low = ver[n] + 0.0f;
        const __m128 mark = _mm_set1_ps(at), len = _mm_set1_ps(h), bottom = _mm_set1_ps(low),
                     top = _mm_set1_ps(low + h), none = _mm_set1_ps(std::numeric_limits<float>::infinity());
        const auto nearest = [&](const float* v, const float* l, int32_t& found) {
            const __m128 value = _mm_loadu_ps(v), lane = _mm_loadu_ps(l);
            const __m128 band = _mm_and_ps(_mm_cmple_ps(lane, top), _mm_cmpge_ps(_mm_add_ps(lane, len), bottom));
            const __m128 ahead = _mm_and_ps(_mm_cmplt_ps(mark, value), band);
            found |= _mm_movemask_ps(ahead);
            return _mm_or_ps(_mm_and_ps(ahead, _mm_sub_ps(value, mark)), _mm_andnot_ps(ahead, none));
        };
        int32_t found = 0;
        __m128 best = _mm_min_ps(nearest(hor + 1, ver + 1, found), nearest(hor + 5, ver + 5, found));
        best = _mm_min_ps(best, _mm_movehl_ps(best, best));
        best = _mm_min_ss(best, _mm_shuffle_ps(best, best, 1));
        const uint32_t take = uint32_t(0) - uint32_t(found != 0);
        const uint32_t bits = (std::bit_cast<uint32_t>(_mm_cvtss_f32(best)) & take) |
                              (std::bit_cast<uint32_t>(2000.0f) & ~take);
        return std::bit_cast<float>(bits);
    }
#endif
    return FrontDistanceOnAnyElements(hor, ver, n);
}
}

float RunF::CheckFrontHorse(int32_t lHorseNo, float lMove, float lAdjVer)
{
    const float *hor, *ver;
    if (runnerbits::FieldElements(RunV::gRacRunHor, RunV::gRacRunVer, RunV::gNoofRacingHorse, lHorseNo, hor, ver))
        return FrontRoomOnElements(hor, ver, lHorseNo, lMove, lAdjVer);
    return FrontRoom(*RunV::gRacRunHor, *RunV::gRacRunVer, lHorseNo, lMove, lAdjVer);
}

float RunF::CheckFrontHorseDistance(int32_t lHorseNo)
{
    const float *hor, *ver;
    if (runnerbits::FieldElements(RunV::gRacRunHor, RunV::gRacRunVer, RunV::gNoofRacingHorse, lHorseNo, hor, ver))
        return FrontDistanceOnElements(hor, ver, lHorseNo);
    return FrontDistance(*RunV::gRacRunHor, *RunV::gRacRunVer, lHorseNo);
}

void RunF::HorseFrontMove(int32_t lHorseNo, float lMove)
{
    const int32_t n = lHorseNo;
    // Every runner's every tick: on the elements the query takes (they hold
    // runner n) when the field fits, else through CheckFrontHorse.
    const float *hor, *ver;
    if (runnerbits::FieldElements(RunV::gRacRunHor, RunV::gRacRunVer, RunV::gNoofRacingHorse, n, hor, ver))
    {
        HorseFrontMoveOnElements(n, lMove, RunV::gRacRunHor->begin(), ver);
        return;
    }
    const float room = CheckFrontHorse(n, lMove, 0.0f);
    const int32_t ahead = RunV::gCFHRetHorseNo;
    if (room > 0.0f)
        (*RunV::gRacRunHor)[n] += room;
    if (room != lMove && (*RunV::gRacRunCurSpeed)[n] > (*RunV::gRacRunCurSpeed)[ahead])
        (*RunV::gRacRunRemindFrontNext)[n] = 60;
}

void RunF::HorseFrontMoveOnElements(int32_t lHorseNo, float lMove, float* hor, const float* ver)
{
    frontroom::MoveOnElements(hor, ver, RunV::gNoofRacingHorse, RunV::gRunHorseActualWidth,
                              RunV::gRunHorseActualHeight, lHorseNo, lMove);
}

void frontroom::HeldBack(int32_t n, int32_t ahead)
{
    if ((*RunV::gRacRunCurSpeed)[n] > (*RunV::gRacRunCurSpeed)[ahead])
        (*RunV::gRacRunRemindFrontNext)[n] = 60;
}

namespace
{
// The near and far limits of the band of a segment's average place s
// against the preferred place k.
void PaceBand(float s, int32_t k, float& nearLimit, float& farLimit)
{
    int32_t band = 5;
    for (int32_t b = 1; b <= 4; ++b)
        if (s <= float(k - 5 + b))
        {
            band = b;
            break;
        }
    nearLimit = float(band);
    farLimit = float(band + 5);
}
}

int32_t RunF::getPacingStatusPoint(float lAvgSpeed, float lFastSpeed, float lCurPos, int32_t lRMPos)
{
    float a, d;
    PaceBand(lCurPos, lRMPos, a, d);
    const float x = lAvgSpeed;
    if (x > 0.0f)
        return -4;
    if (-a <= x && x <= 0.0f)
        return lFastSpeed == 0.0f ? 3 : 1;
    if (-d <= x && x < -a)
        return 1;
    return -2;
}

int32_t RunF::getSpeedStatus(float lAvgSpeed, float lFastSpeed, float lCurPos, int32_t lRMPos)
{
    float a, d;
    PaceBand(lCurPos, lRMPos, a, d);
    const float x = lAvgSpeed;
    if (x > 80.0f)
        return 1;
    if (x > 30.0f)
        return 2;
    if (x > 0.0f)
        return 3;
    if (-10.0f <= x && x <= 0.0f)
    {
        if (-a <= x)
            return lFastSpeed == 0.0f ? 4 : 5;
        if (-d <= x)
            return 5;
        return 6;
    }
    if (-30.0f <= x && x < -10.0f)
        return 6;
    if (-90.0f <= x && x < -30.0f)
        return 7;
    return 8;
}

bool RunF::CheckHorseTooSlow(int32_t lHorseNo, bool lCheckVeryVerySlow)
{
    const int32_t limit = (*RunV::gRacHORMaxSpeed)[lHorseNo] - (lCheckVeryVerySlow ? 220 : 160);
    return (*RunV::gRacRunCurSpeed)[lHorseNo] <= float(limit);
}

namespace
{
// Sets the rider-image state unless an image of the same kind is running.
void SetImageState(int32_t n, int32_t count, int32_t image, std::initializer_list<int32_t> sameKind)
{
    const int32_t running = (*RunV::gRacUserLeftImageCount)[n];
    const int32_t previous = (*RunV::gRacUserImagePrev)[n];
    if (running != 0)
        for (int32_t kind : sameKind)
            if (previous == kind)
                return;
    (*RunV::gRacUserLeftImageCount)[n] = count;
    (*RunV::gRacUserImagePrev)[n] = image;
}

void SetOutwardImage(int32_t n, int32_t count, int32_t image) { SetImageState(n, count, image, {5, 6}); }

bool CanMoveOut(int32_t horse, int32_t d) { return RunF::CheckLeftHorse(horse, d) == d; }
bool CanMoveIn(int32_t horse, int32_t d) { return RunF::CheckRightHorse(horse, d) == d; }
bool BandClear(int32_t n, int32_t offset) { return RunF::CheckFrontHorse(n, 320.0f, float(offset)) == 320.0f; }

enum class Remedy
{
    RunnerOut,
    RunnerIn,
    AheadOut,
    AheadIn
};

// The home straight: one of the two runners opens a path.
void OpenPath(int32_t n, int32_t f)
{
    const auto& ver = *RunV::gRacRunVer;
    const float h = RunV::gRunHorseActualHeight;
    const int32_t cap = RunF::Cut(h + 5.0f);
    int32_t l = RunF::Cut(h + (ver[f] - ver[n]) + 5.0f);
    int32_t r = RunF::Cut(h + (ver[n] - ver[f]) + 5.0f);
    l = l > cap ? cap : l;
    r = r > cap ? cap : r;

    Remedy remedy;
    const bool noRoomInside = ver[n] - float(r) < 1.0f;
    if (ver[n] < ver[f] && noRoomInside)
        remedy = CanMoveOut(f, r) ? Remedy::AheadOut : CanMoveOut(n, l) ? Remedy::RunnerOut : Remedy::AheadOut;
    else if (noRoomInside)
        remedy = Remedy::RunnerOut;
    else if (ver[n] < ver[f])
    {
        if (CanMoveIn(n, r) && BandClear(n, -r))
            remedy = Remedy::RunnerIn;
        else if (CanMoveOut(f, r))
            remedy = Remedy::AheadOut;
        else if (CanMoveOut(n, l))
            remedy = BandClear(n, l) ? Remedy::RunnerOut : Remedy::RunnerIn;
        else
            remedy = Remedy::RunnerIn;
    }
    else
    {
        if (CanMoveOut(n, l) && BandClear(n, l))
            remedy = Remedy::RunnerOut;
        else if (CanMoveIn(f, l))
            remedy = Remedy::AheadIn;
        else if (CanMoveIn(n, r) && BandClear(n, -r))
            remedy = Remedy::RunnerIn;
        else
            remedy = Remedy::RunnerOut;
    }

    if (RunF::CheckHorseTooSlow(f, true))
    {
        RunF::CalLeftMove(f, 200, true, false);
        RunF::ReduceTopPower(f, 50);
        return;
    }
    if (RunF::CheckHorseTooSlow(f, false))
    {
        RunF::CalLeftMove(f, 150, true, false);
        RunF::ReduceTopPower(f, 20);
        return;
    }

    auto& hitSide = *RunV::gRacComputerDefaultHitLR;
    if (remedy == Remedy::AheadOut)
    {
        RunF::CalLeftMove(f, r, false, false);
        hitSide[f] = 2;
        return;
    }
    if (remedy == Remedy::AheadIn)
    {
        RunF::CalRightMove(f, l, false, false);
        hitSide[f] = 1;
        return;
    }
    // The player's click overrides the rule's choice of lane for the
    // player's own runner.
    const int32_t click = (*RunV::gRacUserActionLRClick)[n];
    if (!(*RunV::gRacComputerControl)[n] && (click == 1 || click == 3))
        RunF::CalRightMove(n, r, false, false);
    else if (!(*RunV::gRacComputerControl)[n] && (click == 2 || click == 4))
        RunF::CalLeftMove(n, l, false, false);
    else if (remedy == Remedy::RunnerOut)
    {
        RunF::CalLeftMove(n, l, false, false);
        hitSide[n] = 2;
    }
    else
    {
        RunF::CalRightMove(n, r, false, false);
        hitSide[n] = 1;
    }
}

// The main zone: a slowed runner ahead moves aside or drops out; a clearly
// faster runner passes on the outside or is walled in. Gives whether n is
// walled in.
bool PassOrWait(int32_t n, int32_t f, float step, float room)
{
    auto& hold = *RunV::gRacUserActionStopLR;
    if (RunF::CheckHorseTooSlow(f, false))
    {
        if (RunF::CheckHorseTooSlow(f, true))
        {
            (*RunV::gRacRunVer)[f] = 800.0f;
            (*RunV::gRacRunHor)[f] -= 1000.0f;
            RunF::ReduceSpeed(f, 150.0f, 0.0f);
            RunF::ReduceTopPower(f, 200.0f);
        }
        else
        {
            RunF::CalLeftMove(f, 100, true, false);
            SetOutwardImage(n, 5, 6);
            hold[f] = 5;
            RunF::ReduceTopPower(f, 10.0f);
        }
        return false;
    }
    const float margin = (*RunV::gRacComputerControl)[n] ? 15.0f : 5.0f;
    if ((*RunV::gRacRunCurSpeed)[n] - (*RunV::gRacRunCurSpeed)[f] < margin)
        return false;

    const auto& ver = *RunV::gRacRunVer;
    const int32_t l = RunF::Cut(RunV::gRunHorseActualHeight + (ver[f] - ver[n]) + 1.0f);
    RunF::CheckLeftHorse(n, l);
    const int32_t outside = RunV::gCLHNoofLeftHorse;
    const int32_t first = RunV::gCLHRetHorseNo;
    bool passes = false;
    if (outside == 0)
    {
        passes = true;
        SetOutwardImage(n, 6, 5);
    }
    else if (first > 0 && CanMoveOut(first, l))
    {
        passes = true;
        hold[first] = 5;
        RunF::ReduceTopPower(n, 1.0f);
        SetOutwardImage(n, 6, 6);
    }
    else if (first > 0)
    {
        const int32_t second = RunV::gCLHRetHorseNo;
        if (second == 0 || CanMoveOut(second, l))
        {
            passes = true;
            hold[first] = 5;
            if (second > 0)
                hold[second] = 5;
            RunF::ReduceTopPower(n, 2.0f);
            SetOutwardImage(n, 6, 6);
        }
    }
    if (passes)
    {
        RunF::CalLeftMove(n, l, false, false);
        hold[n] = 5;
        return false;
    }
    return step - room >= 3.0f;
}
}

void RunF::CalFrontMove(int32_t lHorseNo, float lMove, bool) { frontroom::ReactToTheRunnerAhead(lHorseNo, lMove); }

bool frontroom::ReactToTheRunnerAhead(int32_t lHorseNo, float lMove)
{
    const float room = RunF::CheckFrontHorse(lHorseNo, lMove, 0.0f);
    if (RunV::gCFHRetHorseNo == 0)
        return true;
    ReactToTheRunnerFound(lHorseNo, lMove, room);
    return false;
}

void frontroom::ReactToTheRunnerFound(int32_t lHorseNo, float lMove, float room)
{
    const int32_t n = lHorseNo;
    const int32_t f = RunV::gCFHRetHorseNo;
    const float p = (*RunV::gRacRunHor)[n];
    bool walledIn = false;
    if (p >= (*RunV::gRacRunDistance)[4])
        OpenPath(n, f);
    else if ((*RunV::gRacRunDistance)[1] <= p && p <= RunV::gRacControlLFStart)
        walledIn = PassOrWait(n, f, lMove, room);
    else if (RunV::gRacControlLFStart <= p && p <= RunV::gRacControlLFEnd)
    {
        if (RunF::CheckHorseTooSlow(f, false))
        {
            RunF::CalLeftMove(f, 100, true, false);
            (*RunV::gRacUserActionStopLR)[f] = 5;
            RunF::ReduceTopPower(f, 10.0f);
        }
    }
    if (walledIn)
        SetImageState(n, 5, 4, {4});
}
