// The race arrays a runner's cycle start reads and writes itself (rider
// texts aside), as the cycle start takes them: through each array's own
// check (mainf::CheckedCycleArrays), or as elements of arrays found once a
// tick to hold the whole field (mainf::CycleArrays). A tick's first cycle
// start looks at them; when one is missing or too short, every cycle start
// of the tick reads them checked, so a fault surfaces where it did (the
// arrays the tick's own elements took for the same field are not looked at
// a second time: they hold it still). A
// taken array is read through the record's field without its checks:
// within a tick no call of the race model replaces or resizes a race
// array, and the tick calls no scene.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include "Game/MainFSupport.h"
#include "Game/RunF.h"
#include "Game/RunV.h"

// Runner arrays: element type, accessor, record field.
#define VX_CYCLE_RUNNER_ARRAYS(X) \
    X(int32_t, RemindCount, gRacRunRemindCount) X(int32_t, RemindLeft, gRacRunRemindLeft) \
    X(int32_t, RemindRight, gRacRunRemindRight) X(int32_t, LRClick, gRacUserActionLRClick) \
    X(int32_t, StopLR, gRacUserActionStopLR) X(float, Hor, gRacRunHor) X(float, Ver, gRacRunVer) \
    X(int32_t, ImageNo, gRacRunImageNo) X(int32_t, RunningMethod, gRacHORRunningMethod) \
    X(int32_t, Control, gRacHORControl) X(int32_t, CurMaxSpeed, gRacRunCurMaxSpeed) \
    X(float, CurSpeed, gRacRunCurSpeed) X(int32_t, MaxSpeed, gRacHORMaxSpeed) X(int32_t, Wind, gRacRunWind) \
    X(float, CurPower, gRacRunCurPower) X(float, CurTopPower, gRacRunCurTopPower) \
    X(float, RemindSpeed, gRacRunRemindSpeed) X(int32_t, ImageCount, gRacUserLeftImageCount) \
    X(int32_t, LeftNext, gRacRunRemindLeftNext) X(int32_t, RightNext, gRacRunRemindRightNext) \
    X(int32_t, FrontNext, gRacRunRemindFrontNext) X(int32_t, Starting, gRacHORStarting) \
    X(int32_t, SpeedFlag, gRacRunRemindSpeedFlag) X(float, SpeedMod, gRacRunRemindSpeedMod) \
    X(int32_t, LeftFlag, gRacRunRemindLeftFlag) X(int32_t, LeftMod, gRacRunRemindLeftMod) \
    X(int32_t, RightFlag, gRacRunRemindRightFlag) X(int32_t, RightMod, gRacRunRemindRightMod) \
    X(vx::String, Action, gRacUserAction) X(bool, ComputerControl, gRacComputerControl) \
    X(float, Adj1, gRacHorRunningMethodAdj1) X(float, Adj2, gRacHorRunningMethodAdj2) \
    X(float, Adj3, gRacHorRunningMethodAdj3) X(int32_t, First400Pos, gRacRunFirst400Pos) \
    X(int32_t, Last800Pos, gRacRunLast800Pos) X(int32_t, TRPos, gRacRunTRPos) \
    X(float, LeftMove, gRacHorRunningMethodLeftMove) X(int32_t, DefaultHitLR, gRacComputerDefaultHitLR) \
    X(int32_t, TurnRound, gRacHORTurnRound) X(int32_t, CurPart, gRacRunAvgSpeedCurPart) \
    X(float, SpeedCount, gRacRunAvgSpeedCount) X(int32_t, TopPower, gRacRunTopPower) \
    X(bool, Finish, gRacRunFinish)

// Course section arrays: element type, accessor, record field, the
// highest element the cycle start reads.
#define VX_CYCLE_SECTION_ARRAYS(X) \
    X(float, RunDistance, gRacRunDistance, 4) X(float, LastDistance, gRacLastDistance, 8) \
    X(float, FirstDistance, gRacFirstDistance, 4) X(float, RoundDistance, gRacRoundDistance, 4)

namespace mainf
{
struct CheckedCycleArrays
{
#define VX_CYCLE_CHECKED(T, Name, field, ...) \
    [[gnu::always_inline]] T& Name(int32_t i) const { return At(RunV::field, i); }
    VX_CYCLE_RUNNER_ARRAYS(VX_CYCLE_CHECKED)
    VX_CYCLE_SECTION_ARRAYS(VX_CYCLE_CHECKED)
#undef VX_CYCLE_CHECKED
    // The first and the bend marks as arrays, checked where they are taken.
    [[gnu::always_inline]] const vx::Array<float>& FirstMarks() const { return *RunV::gRacFirstDistance; }
    [[gnu::always_inline]] const vx::Array<float>& RoundMarks() const { return *RunV::gRacRoundDistance; }
};

struct CycleArrays
{
#define VX_CYCLE_ELEMENTS(T, Name, field, ...) \
    [[gnu::always_inline]] T& Name(int32_t i) const { return RunV::field.Get()->begin()[i]; }
    VX_CYCLE_RUNNER_ARRAYS(VX_CYCLE_ELEMENTS)
    VX_CYCLE_SECTION_ARRAYS(VX_CYCLE_ELEMENTS)
#undef VX_CYCLE_ELEMENTS
    [[gnu::always_inline]] const float* FirstMarks() const { return RunV::gRacFirstDistance.Get()->begin(); }
    [[gnu::always_inline]] const float* RoundMarks() const { return RunV::gRacRoundDistance.Get()->begin(); }

    CycleArrays() = default;
    // The cycle arrays of a tick whose elements (TickElements) were taken
    // for runners 0 to tickLast: within the tick those arrays still hold
    // them, and a field to tickLast needs no second check of them.
    explicit CycleArrays(int32_t tickLast) : m_TickLast(tickLast) {}

    // Whether the arrays hold runners 0 to last and the sections their
    // marks; taken at the first question of the tick, then the same answer.
    bool Ready(int32_t last)
    {
        if (m_State == kUntaken)
            m_State = Take(last) ? kTaken : kChecked;
        return m_State == kTaken;
    }

    // Whether the record field is one of the arrays TickElements takes
    // (the lanes aside: the tick takes the field without them too).
    static constexpr bool TickTakes(const void* field)
    {
        return field == &RunV::gRacRunRemindCount || field == &RunV::gRacRunRemindLeft ||
               field == &RunV::gRacRunRemindRight || field == &RunV::gRacRunHor ||
               field == &RunV::gRacRunRemindSpeedFlag || field == &RunV::gRacRunRemindSpeedMod ||
               field == &RunV::gRacRunRemindLeftFlag || field == &RunV::gRacRunRemindLeftMod ||
               field == &RunV::gRacRunRemindRightFlag || field == &RunV::gRacRunRemindRightMod ||
               field == &RunV::gRacRunRemindSpeed || field == &RunV::gRacRunFinish;
    }

private:
    enum State : uint8_t
    {
        kUntaken,
        kTaken,
        kChecked
    };
    State m_State = kUntaken;
    int32_t m_TickLast = -1;

    bool Take(int32_t last) { return last == m_TickLast ? TakeOf<true>(last) : TakeOf<false>(last); }

    // Take, without the arrays the tick's elements took for the same field
    // when kTickTaken.
    template <bool kTickTaken>
    bool TakeOf(int32_t last)
    {
        bool held = last >= 0;
#define VX_CYCLE_TAKE_RUNNER(T, Name, field) \
    held = held && ((kTickTaken && TickTakes(&RunV::field)) || Holds(RunV::field, last));
#define VX_CYCLE_TAKE_SECTION(T, Name, field, highest) held = held && Holds(RunV::field, highest);
        VX_CYCLE_RUNNER_ARRAYS(VX_CYCLE_TAKE_RUNNER)
        VX_CYCLE_SECTION_ARRAYS(VX_CYCLE_TAKE_SECTION)
#undef VX_CYCLE_TAKE_RUNNER
#undef VX_CYCLE_TAKE_SECTION
        return held;
    }

    template <class T>
    static bool Holds(const vx::Ref<vx::Array<T>>& array, int32_t last)
    {
        return array.Get() != nullptr && last < array->Length();
    }
};

// RunF::ActionCode in line: the cycle start looks codes up several times a
// runner. The code texts, once RunF::ActionCode has made them (null
// before), and the text of each code up to 66: 1 to 6 are single, 11 to 66
// by elevens doubled; any other code is the empty text.
extern std::atomic<const vx::String*> gActionCodes;
struct CodeSlots
{
    uint8_t slot[67] = {};
    constexpr CodeSlots()
    {
        for (int32_t code = 1; code <= 6; ++code)
        {
            slot[code] = uint8_t(code);
            slot[11 * code] = uint8_t(6 + code);
        }
    }
};
inline constexpr CodeSlots kCodeSlots;
[[gnu::always_inline]] inline const vx::String& Code(int32_t code)
{
    const vx::String* const codes = gActionCodes.load(std::memory_order_acquire);
    if (codes == nullptr) [[unlikely]]
        return RunF::ActionCode(code);
    return codes[uint32_t(code) < 67u ? kCodeSlots.slot[code] : 0];
}

// RunF::Cut(std::floor(q)), for the whole ticks' share of a cycle's speed
// budget, in line: a share from 0 below 2^31 is its truncation (floor and
// truncation agree from zero up, -0 too), with no call and no rounding
// emulated on the chain the cycle start ends on. Any other share (below
// zero, NaN, infinite, too large) takes the cut of the floor.
[[gnu::always_inline]] inline int32_t WholeShare(float q)
{
    if (q >= 0.0f && q < 2147483648.0f) [[likely]]
        return int32_t(q);
    return RunF::Cut(std::floor(q));
}

// mainf::Remainder(x, float(count)) of a cycle's speed budget x by its
// ticks, from the share q = x / float(count) the cycle start has found, in
// line: no division of its own. For a budget from 0 below 2^23 and a count
// from 1 below 2^23, the share's truncation is the whole quotient or one
// more (the share rounds up to the next whole number at most); the product
// with the count is then a whole number below 2^24, exact, and the budget
// less it exact (the two lie within a factor of two of each other, or the
// whole quotient is 0), one count below 0 when the share rounded up, which
// the count added back makes exact again. Any other operands go to
// mainf::Remainder.
[[gnu::always_inline]] inline float RemainderOfShare(float x, int32_t count, float q)
{
    if (x > 0.0f && x < 8388608.0f && count >= 1 && count < 8388608) [[likely]]
    {
        const float y = float(count);
        const float r = x - std::trunc(q) * y;
        return r < 0.0f ? r + y : r;
    }
    return Remainder(x, float(count));
}

// mainf::PlanLaneMoves on the planned moves of both sides as the cycle
// start has taken them (each holds the field).
void PlanLaneMoves(int32_t n, int32_t right, int32_t left, int32_t* rightNext, int32_t* leftNext);

// RunF::ComputerControl on the arrays as the cycle start takes them.
template <class Arrays>
void ComputerControlOn(const Arrays& a, int32_t n, bool isRound, bool computer);
// MainF::CalHorseRunAvgSpeed, RunF::OnCountedBend, RunF::ReduceSpeedRound
// and RunF::BallOut the same way.
template <class Arrays>
void AveragePaceOn(const Arrays& a, int32_t n, float lTempSpeed);
template <class Arrays>
bool OnCountedBendOn(const Arrays& a, int32_t n);
template <class Arrays>
float ReduceSpeedRoundOn(const Arrays& a, int32_t n, float lAddSpeed);
template <class Arrays>
void BallOutOn(const Arrays& a, int32_t n);
// RunF::ChangeTopPowerDependonSpeed, RunF::ChangeMaxSpeedDependonTopPower
// and RunF::ReduceCurPower the same way.
template <class Arrays>
void TopPowerOn(const Arrays& a, int32_t n);
template <class Arrays>
void MaxSpeedOn(const Arrays& a, int32_t n);
template <class Arrays>
void ReduceCurPowerOn(const Arrays& a, int32_t n, float lReduceFlag);
// RunF::AddSpeed and RunF::ReduceSpeed the same way.
template <class Arrays>
void AddSpeedOn(const Arrays& a, int32_t n, float lAddFlag, float lMaxSpeed);
template <class Arrays>
void ReduceSpeedOn(const Arrays& a, int32_t n, float lReduceFlag, float lReduceFinalValue);
// RunF::HorseClick the same way.
template <class Arrays>
void HorseClickOn(const Arrays& a, int32_t n, float lMove, int32_t lLR, int32_t lPower);
}
