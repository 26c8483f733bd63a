// RunF computer rider: once per speed round it turns pace allowances, place
// plans, turn-lane choices, pull-outs and the home-straight whip into the
// runner's action code; the player's runner only drifts toward the rail.
// The rider draws no random value.
#include <atomic>
#include <cstdint>
#include <iterator>
#include <limits>
#include <type_traits>

#include "Game/MainFCycle.h"
#include "Game/MainFSupport.h"
#include "Game/RunF.h"
#include "Game/RunnerBits.h"
#include "Game/RunV.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// The code texts, made on first use, after the engine's allocators are up
// (out of line: the look-up runs several times a runner's speed round).
[[gnu::noinline, gnu::cold]] const vx::String* MakeActionCodes()
{
    static const vx::String kCodes[] = {"", "1", "2", "3", "4", "5", "6", "11", "22", "33", "44", "55", "66"};
    return kCodes;
}

[[gnu::noinline, gnu::cold]] const vx::String& FirstActionCode(int32_t code)
{
    mainf::gActionCodes.store(MakeActionCodes(), std::memory_order_release);
    return RunF::ActionCode(code);
}
}

std::atomic<const vx::String*> mainf::gActionCodes{nullptr};

const vx::String& RunF::ActionCode(int32_t code)
{
    const vx::String* const codes = mainf::gActionCodes.load(std::memory_order_acquire);
    if (codes == nullptr) [[unlikely]]
        return FirstActionCode(code);
    return codes[uint32_t(code) < 67u ? mainf::kCodeSlots.slot[code] : 0];
}

namespace
{
const vx::String& NoCode() { return mainf::Code(0); }

// A runner's code slot takes a code; a slot that already holds that very
// text keeps it (the same value, and no change of the text's count, each of
// which is a locked instruction).
void Store(vx::String& slot, const vx::String& code)
{
    if (slot.Object().Get() != code.Object().Get())
        slot = code;
}

// RunF::ComputerClickHorse, the hand picked given to picked when asked.
void ClickHorse(int32_t lHorseNo, int32_t lDefaultLR, vx::String* picked);

// RunF::ComputerRightHorse (side -1) and RunF::ComputerLeftHorse (+1) as
// the shared code texts themselves.
const vx::String& LaneAction(int32_t n, bool restrict, int32_t power, int side);

// RunF::ComputerPushHorse and RunF::ComputerStopHorse as the shared code
// texts themselves.
template <class A>
const vx::String& PushCode(const A& a, int32_t n, float allowMaxSpeed, bool allowBigPower)
{
    const float s = a.CurSpeed(n);
    if (s < allowMaxSpeed - 20.0f)
        return mainf::Code(allowBigPower ? 11 : 1);
    if (s < allowMaxSpeed - 5.0f)
        return mainf::Code(1);
    return mainf::Code(0);
}

template <class A>
const vx::String& StopCode(const A& a, int32_t n, float allowMaxSpeed)
{
    return mainf::Code(a.CurSpeed(n) > allowMaxSpeed ? 4 : 0);
}

template <class A>
bool FastEnough(const A& a, int32_t n)
{
    return a.CurSpeed(n) >= float(a.CurMaxSpeed(n) - 160);
}

// Push toward the target speed, else ease down to it: PushCode, and
// StopCode where it gives no code. In line: the rider paces on it in
// nearly every phase, at nearly every cycle start.
template <class A>
[[gnu::always_inline]] inline const vx::String& PaceStep(const A& a, int32_t n, float allowance, bool strong)
{
    const float target = float(a.CurMaxSpeed(n)) - allowance;
    const float s = a.CurSpeed(n);
    if (s < target - 20.0f)
        return mainf::Code(strong ? 11 : 1);
    if (s < target - 5.0f)
        return mainf::Code(1);
    return mainf::Code(s > target ? 4 : 0);
}

// Moves an allowance toward a planned place by 3 a round, then paces on it.
template <class A>
const vx::String& PositionPlan(const A& a, int32_t n, float& allowance, int32_t plannedPlace, bool isRound)
{
    (void)isRound;
    const int32_t place = RunF::SortHorseHOR(n);
    if (place > plannedPlace)
    {
        allowance -= 3.0f;
        if (allowance < 115.0f)
            allowance = 115.0f;
    }
    else if (place < plannedPlace)
    {
        allowance += 3.0f;
        if (allowance > 135.0f)
            allowance = 135.0f;
    }
    else
        allowance = 131.0f;
    return PaceStep(a, n, allowance, true);
}

// The rider's moves below are the shared code texts themselves (no count
// taken and let go of for a copy of each).
const vx::String& RailMove(int32_t n, bool) { return LaneAction(n, false, 1, -1); }

// A forced doubled lane move when there is room, or past a computer-ridden
// neighbour; side +1 outward, -1 toward the rail.
const vx::String& PushingMove(int32_t n, bool, int side)
{
    const int32_t room = side > 0 ? RunF::CheckLeftHorse(n, 10) : RunF::CheckRightHorse(n, 10);
    const int32_t neighbour = side > 0 ? RunV::gCLHRetHorseNo : RunV::gCRHRetHorseNo;
    const bool squeeze = room == 10 || (neighbour > 0 && (*RunV::gRacComputerControl)[neighbour]);
    if (!squeeze)
        return NoCode();
    return LaneAction(n, true, 2, side);
}

// The rail-seeking of the first 200 m: strongly with room, else a step.
const vx::String& EarlyRail(int32_t n, bool)
{
    if (RunF::CheckRightHorse(n, 80) > 40)
        return LaneAction(n, true, 2, -1);
    if (RunF::CheckRightHorse(n, 40) > 0)
        return LaneAction(n, true, 1, -1);
    return NoCode();
}

// The rail move of the last 100 m before the turn-lane window: only onto a
// lane that is clear for 6 m ahead.
const vx::String& RailMoveIfClearAhead(int32_t n, bool isRound)
{
    const int32_t room = RunF::CheckRightHorse(n, 40);
    if (room > 0 && RunF::CheckFrontHorse(n, 600.0f, -float(room)) == 600.0f)
        return RailMove(n, isRound);
    return NoCode();
}

template <class A>
const vx::String& PlayerRunner(const A& a, int32_t n, bool isRound)
{
    const float d = a.Hor(n);
    const float f1 = a.FirstDistance(1);
    const float r1 = a.RunDistance(1);
    const float t0 = RunV::gRacControlLFStart;
    const bool free = a.StopLR(n) == 0;
    if (f1 <= d && d <= r1)
        return FastEnough(a, n) ? EarlyRail(n, isRound) : NoCode();
    if (r1 < d && d <= t0 - 10000.0f)
        return FastEnough(a, n) && free && RunF::CheckRightHorse(n, 40) > 0 ? RailMove(n, isRound) : NoCode();
    if (t0 - 10000.0f < d && d <= t0)
        return FastEnough(a, n) && free ? RailMoveIfClearAhead(n, isRound) : NoCode();
    return NoCode();
}

// The computer rider's code for runner n, into its slot.
template <class A>
void ComputerRunner(const A& a, int32_t n, bool isRound, vx::String& slot)
{
    const float d = a.Hor(n);
    const float v = a.Ver(n);
    const auto& first = a.FirstMarks();
    const float r1 = a.RunDistance(1);
    const float r3 = a.RunDistance(3);
    const float t0 = RunV::gRacControlLFStart;
    const float t1 = RunV::gRacControlLFEnd;
    float& a1 = a.Adj1(n);
    const float a2 = a.Adj2(n);
    float& a3 = a.Adj3(n);
    const bool free = a.StopLR(n) == 0;
    const vx::String* code = &NoCode();

    if (d <= first[1])
        return Store(slot, PaceStep(a, n, a1, true));

    if (d <= r3)
    {
        if (FastEnough(a, n))
        {
            if (d <= r1)
                code = &EarlyRail(n, isRound);
            else if (free && RunF::CheckRightHorse(n, 40) > 0)
                code = &RailMove(n, isRound);
        }
        const int32_t q1 = a.First400Pos(n);
        if (code->Length() == 0 && q1 > 0 && first[2] <= d && d <= first[4])
            code = &PositionPlan(a, n, a1, q1, isRound);
        if (code->Length() > 0)
            return Store(slot, *code);
        // The gap to the runner ahead counts only up to the 400 m mark. On
        // the taken arrays the question has no other effect (the distances
        // hold the field, so it faults nowhere) and is asked only there;
        // the checked arrays ask it as far as they did, for a fault to
        // surface where it did.
        const bool gapCounts = d <= first[4];
        float gapAllowance = 0.0f;
        if ((gapCounts || !std::is_same_v<A, mainf::CycleArrays>) && d >= first[2] &&
            mainf::FarBehindTheRunnerAhead(n, d))
            gapAllowance = 10.0f;
        if (gapCounts)
            return Store(slot, PaceStep(a, n, a1 + gapAllowance, true));
        return Store(slot, PaceStep(a, n, a2, false));
    }

    if (d <= t1)
    {
        if (d >= t0)
        {
            switch (a.TRPos(n))
            {
                case 1:
                    if (v > 164.0f)
                        code = &PushingMove(n, isRound, -1);
                    else if (RunF::CheckFrontHorseDistance(n) <= 1280.0f && RunF::CheckRightHorse(n, 10) == 10)
                        code = &RailMove(n, isRound);
                    break;
                case 2:
                    if (v < 164.0f)
                    {
                        if (RunF::CheckFrontHorseDistance(n) <= 1280.0f)
                            code = &PushingMove(n, isRound, +1);
                    }
                    else if (v > 330.0f)
                        code = &PushingMove(n, isRound, -1);
                    break;
                case 3:
                    if (RunF::CheckFrontHorseDistance(n) <= 1280.0f && v < 330.0f)
                        code = &PushingMove(n, isRound, +1);
                    break;
                default:
                    if (d >= a.LeftMove(n))
                    {
                        const int32_t place = RunF::SortHorseHOR(n);
                        const float front = RunF::CheckFrontHorseDistance(n);
                        if ((place <= 6 && front <= 960.0f) || (place > 6 && front <= 640.0f))
                            code = &PushingMove(n, isRound, +1);
                    }
                    break;
            }
        }
        if (code->Length() == 0 && d < t0 && FastEnough(a, n) && free)
        {
            if (d < t0 - 10000.0f)
            {
                if (RunF::CheckRightHorse(n, 40) > 0)
                    code = &RailMove(n, isRound);
            }
            else
                code = &RailMoveIfClearAhead(n, isRound);
        }
        const int32_t q3 = a.Last800Pos(n);
        if (code->Length() == 0 && q3 > 0 && r3 <= d && d < t0)
            code = &PositionPlan(a, n, a3, q3, isRound);
        if (code->Length() > 0)
            return Store(slot, *code);
        return Store(slot, PaceStep(a, n, a3, true));
    }

    // The whip writes the slot itself.
    ClickHorse(n, a.DefaultHitLR(n), nullptr);
}
}

// The runners ahead of runner n are the ones further along and the ones
// level with a lower number; the runner in the place just ahead is the last
// of them in the running order, the one of them least far along. Found from
// the runners ahead themselves when the field fits a word and no distance
// is NaN (the running order is then one strict order); else by the places.
bool mainf::FarBehindTheRunnerAhead(int32_t n, float d)
{
    const int32_t last = RunV::gNoofRacingHorse;
    const float* hor = RunF::Unchecked(RunV::gRacRunHor, last);
    if (hor == nullptr || n < 0 || n > last || last > runnerbits::kMostRunners ||
        runnerbits::NotANumber(hor, last) != 0)
    {
        const int32_t place = RunF::SortHorseHOR(n);
        if (place <= 1)
            return false;
        const int32_t ahead = RunF::FindHorsePos(place - 1);
        return (*RunV::gRacRunHor)[ahead] - d > 400.0f;
    }
    uint32_t above, level;
    runnerbits::AboveAndLevel(hor, last, hor[n], above, level);
    uint32_t ahead = above | (level & ((uint32_t(1) << n) - 1));
    if (ahead == 0)
        return false;
#if defined(__SSE2__)
    if (last == runnerbits::kUsualField)
    {
        // The least distance of the runners ahead in the usual field, four
        // at a time, a runner not ahead taken as infinitely far: the same
        // least value as the search (no distance is NaN), found without a
        // loop over a number of runners that changes from query to query.
        // Of a 0 and a -0 either may be kept: the difference to d compares
        // with 400 alike.
        const __m128i bit = _mm_setr_epi32(1, 2, 4, 8);
        const __m128 far = _mm_set1_ps(std::numeric_limits<float>::infinity());
        const __m128 in1 = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(int32_t(ahead >> 1)), bit), bit));
        const __m128 in5 = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(int32_t(ahead >> 5)), bit), bit));
        const __m128 along1 = _mm_or_ps(_mm_and_ps(in1, _mm_loadu_ps(hor + 1)), _mm_andnot_ps(in1, far));
        const __m128 along5 = _mm_or_ps(_mm_and_ps(in5, _mm_loadu_ps(hor + 5)), _mm_andnot_ps(in5, far));
        __m128 least = _mm_min_ps(along1, along5);
        least = _mm_min_ps(least, _mm_movehl_ps(least, least));
        least = _mm_min_ss(least, _mm_shuffle_ps(least, least, 1));
        return _mm_cvtss_f32(least) - d > 400.0f;
    }
#endif
    float nearest = hor[runnerbits::Lowest(ahead)];
    for (ahead &= ahead - 1; ahead != 0; ahead &= ahead - 1)
    {
        const float along = hor[runnerbits::Lowest(ahead)];
        if (along < nearest)
            nearest = along;
    }
    return nearest - d > 400.0f;
}

template <class Arrays>
void mainf::ComputerControlOn(const Arrays& a, int32_t n, bool isRound, bool computer)
{
    if (!computer)
    {
        if (a.Action(n).Length() != 0)
            return;
        const vx::String& code = PlayerRunner(a, n, isRound);
        if (code.Length() != 0)
            a.Action(n) = code;
        return;
    }
    vx::String& slot = a.Action(n);
    Store(slot, mainf::Code(0));
    ComputerRunner(a, n, isRound, slot);
}

template void mainf::ComputerControlOn(const mainf::CheckedCycleArrays&, int32_t, bool, bool);
template void mainf::ComputerControlOn(const mainf::CycleArrays&, int32_t, bool, bool);

void RunF::ComputerControl(int32_t lHorseNo, bool lisRound, bool lComputerHorse)
{
    mainf::ComputerControlOn(mainf::CheckedCycleArrays{}, lHorseNo, lisRound, lComputerHorse);
}

vx::String RunF::ComputerPushHorse(int32_t lHorseNo, float lAllowMaxSpeed, bool lAllowBigPower)
{
    return PushCode(mainf::CheckedCycleArrays{}, lHorseNo, lAllowMaxSpeed, lAllowBigPower);
}

vx::String RunF::ComputerStopHorse(int32_t lHorseNo, float lAllowMaxSpeed, bool)
{
    return StopCode(mainf::CheckedCycleArrays{}, lHorseNo, lAllowMaxSpeed);
}

namespace
{
const vx::String& LaneAction(int32_t n, bool restrict, int32_t power, int side)
{
    if (RunV::gRacDistance == 1000.0f && RunV::gRacLand != 2)
        return mainf::Code(0);
    const vx::String& single = mainf::Code(side > 0 ? 2 : 3);
    const vx::String& doubled = mainf::Code(side > 0 ? 22 : 33);
    if (restrict)
        return power == 1 ? single : doubled;
    auto check = [n, side](int32_t move) {
        return side > 0 ? RunF::CheckLeftHorse(n, move) : RunF::CheckRightHorse(n, move);
    };
    if (check(80) > 40)
        return doubled;
    if (check(40) > 0)
        return single;
    return mainf::Code(0);
}
}

vx::String RunF::ComputerRightHorse(int32_t lHorseNo, bool, bool lRestrict, int32_t lPower)
{
    return LaneAction(lHorseNo, lRestrict, lPower, -1);
}

vx::String RunF::ComputerLeftHorse(int32_t lHorseNo, bool, bool lRestrict, int32_t lPower)
{
    return LaneAction(lHorseNo, lRestrict, lPower, +1);
}

namespace
{
// RunF::ComputerClickHorse; the hand picked is copied to picked, when
// given, before the action is written (the remembered hands may be the
// actions' array). The computer rider, which drops the hand, gives none:
// no count taken and let go for it.
void ClickHorse(int32_t lHorseNo, int32_t lDefaultLR, vx::String* picked)
{
    const int32_t n = lHorseNo;
    const float d = (*RunV::gRacRunHor)[n];
    const auto& last = *RunV::gRacLastDistance;
    const int32_t plans[5] = {0, (*RunV::gRacRunLast100Click)[n], (*RunV::gRacRunLast200Click)[n],
                              (*RunV::gRacRunLast300Click)[n], (*RunV::gRacRunLast400Click)[n]};
    bool planInForce = false;
#if defined(__SSE2__)
    // The four zones at once when the marks hold them all (a NaN distance
    // is past no mark alike); the search stops at the first zone in force,
    // and reads a mark past the end only when no zone before it is.
    if (last.Length() > 4)
    {
        const __m128 past = _mm_cmple_ps(_mm_loadu_ps(&last[1]), _mm_set1_ps(d));
        const __m128i planned =
            _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(plans + 1)), _mm_setzero_si128());
        planInForce = _mm_movemask_ps(_mm_and_ps(past, _mm_castsi128_ps(planned))) != 0;
    }
    else
#endif
        for (int32_t zone = 1; zone <= 4 && !planInForce; ++zone)
            planInForce = d >= last[zone] && plans[zone] > 0;

    const float t = (*RunV::gRacRunCurTopPower)[n];
    bool forced = false;
    if (!planInForce)
    {
        forced = d <= last[4];
        // Pairs of a distance from the 200 m mark and the least top power
        // left, any of which forces the whip.
        alignas(16) static constexpr float kFrom[8] = {6000, 8000, 10000, 12000, 14000, 16000, 18000, 19000};
        alignas(16) static constexpr float kTop[8] = {260, 240, 220, 200, 180, 160, 140, 120};
#if defined(__SSE2__)
        // All eight pairs at once, on the same sums and comparisons (a NaN
        // forces nothing alike): the search stopped at the first pair that
        // forced, and its exit followed the distance and power of every
        // runner, hard to foresee.
        if (!forced)
        {
            const __m128 at = _mm_set1_ps(d), top = _mm_set1_ps(t), mark = _mm_set1_ps(last[2]);
            const __m128 pairs1 = _mm_and_ps(_mm_cmpge_ps(at, _mm_add_ps(mark, _mm_load_ps(kFrom))),
                                             _mm_cmpge_ps(top, _mm_load_ps(kTop)));
            const __m128 pairs5 = _mm_and_ps(_mm_cmpge_ps(at, _mm_add_ps(mark, _mm_load_ps(kFrom + 4))),
                                             _mm_cmpge_ps(top, _mm_load_ps(kTop + 4)));
            forced = _mm_movemask_ps(_mm_or_ps(pairs1, pairs5)) != 0;
        }
#else
        for (size_t k = 0; !forced && k < std::size(kFrom); ++k)
            forced = d >= last[2] + kFrom[k] && t >= kTop[k];
#endif
    }

    float& rhythm = (*RunV::gRacHorTempClickInterval)[n];
    // The hand is picked among texts that stay put until it is taken.
    const vx::String* pick = &mainf::Code(0);
    if (rhythm <= 0.0f || forced)
    {
        const vx::String& sideHand = mainf::Code(lDefaultLR == 1 ? 6 : 5);
        vx::String& lastHand = (*RunV::gRacHorTempLastClickLR)[n];
        const bool leftClose = RunF::CheckLeftHorse(n, 20) < 20;
        const bool bothClose = leftClose && RunF::CheckRightHorse(n, 20) < 20;
        if (bothClose)
            pick = lastHand.Length() != 0 ? &lastHand : &sideHand;
        else if (leftClose) // the same query again would find the same (the lanes have not moved)
            pick = &mainf::Code(6);
        else if (RunF::CheckRightHorse(n, 20) < 20)
            pick = &mainf::Code(5);
        else
            pick = &sideHand;
        Store(lastHand, *pick);

        if (!planInForce)
            rhythm = 1.0f;
        else
        {
            int32_t zonePlan = 0;
            for (int32_t zone = 1; zone <= 4; ++zone)
                if (d >= last[zone])
                {
                    zonePlan = plans[zone];
                    break;
                }
            rhythm += zonePlan == 3 ? 0.3f : zonePlan == 2 ? 1.0f : 1.5f;
        }
    }
    else
        rhythm -= 1.0f;

    // The doubled hand; a remembered hand that is no single code (one a
    // script set) is doubled as a text. Each write of the action is the
    // last use of the hand.
    const vx::String& hand = *pick;
    if (picked != nullptr)
        *picked = hand;
    const std::u16string_view unit = hand.View();
    if (hand.Length() == 0 && !hand.IsNull())
        Store((*RunV::gRacUserAction)[n], mainf::Code(0));
    else if (unit.size() == 1 && unit[0] >= u'1' && unit[0] <= u'6')
        Store((*RunV::gRacUserAction)[n], mainf::Code(11 * int32_t(unit[0] - u'0')));
    else
        (*RunV::gRacUserAction)[n] = hand + hand;
}
}

vx::String RunF::ComputerClickHorse(int32_t lHorseNo, int32_t lDefaultLR)
{
    vx::String hand;
    ClickHorse(lHorseNo, lDefaultLR, &hand);
    return hand;
}
