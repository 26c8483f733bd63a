// Helpers shared by MainF's sources: element access to the race record's
// arrays, a whole-number draw, and the twelve silks arrays of a gate in the
// order body, sleeves, cap (the order of the computer-horse record and of
// the online horse string).
#pragma once

#include <cmath>

#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/RunnerBits.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Renderer.h"

namespace mainf
{
// The object's renderer; none when there is no object.
inline vx::Ref<VexelEngine::Renderer> RendererOf(const vx::Ref<VexelEngine::GameObject>& object)
{
    return object ? vx::RefCast<VexelEngine::Renderer>(object->get_renderer()) : nullptr;
}

// An element of a runner array, read through the array's own check (an
// index out of range throws). Always inlined: every runner reads the
// runner arrays many times a tick, and in the larger units the compiler
// otherwise made one out-of-line copy that every read called.
template <class T>
[[gnu::always_inline]] inline T& At(const vx::Ref<vx::Array<T>>& array, int32_t i)
{
    return (*array)[i];
}

// A coordinate read by itself into a register. The track mapping writes a
// point one coordinate at a time just before the scene step reads it; a
// load of two neighbouring coordinates at once (which the compiler makes to
// work on them together) cannot take them from the two pending stores and
// waits until both have reached the cache, on every runner of every frame.
[[gnu::always_inline]] inline float Coordinate(const float& stored)
{
    float value = stored;
    asm("" : "+x"(value));
    return value;
}
[[gnu::always_inline]] inline VexelEngine::Vector3 Coordinates(const VexelEngine::Vector3& stored)
{
    return VexelEngine::Vector3(Coordinate(stored.x), Coordinate(stored.y), Coordinate(stored.z));
}

// The elements of the runner arrays a tick reads for every runner (the
// start delay, the clock and the apply step of the cycle), taken once a
// tick for a field of runners 1 to last; Take gives false unless every
// array holds the field, and the tick then reads them checked, so a fault
// surfaces as it did. Valid for one tick: the arrays are replaced only
// when a race is prepared.
struct TickElements
{
    int32_t *gateDelay, *remindCount, *left, *right, *leftFlag, *leftMod, *rightFlag, *rightMod, *speedFlag;
    float *hor, *tempHor, *speedMod, *speedBudget;
    const float* ver;
    bool* finish;
    int64_t* time;
    // Whether the forward step may take the distance and lane elements
    // (the field fits the step's whole-field query).
    bool fieldFits;

    // In line: out of line, the record's address would escape to it, and
    // the tick would read every element pointer again after each call.
    [[gnu::always_inline]] bool Take(int32_t last)
    {
        float* lanes = nullptr;
        fieldFits = runnerbits::Holds(RunV::gRacRunVer, last, lanes) && last <= runnerbits::kMostRunners;
        ver = lanes;
        return last >= 0 && Of(RunV::gRacRunGateDelate, last, gateDelay) &&
               Of(RunV::gRacRunRemindCount, last, remindCount) && Of(RunV::gRacRunRemindLeft, last, left) &&
               Of(RunV::gRacRunRemindRight, last, right) && Of(RunV::gRacRunRemindLeftFlag, last, leftFlag) &&
               Of(RunV::gRacRunRemindLeftMod, last, leftMod) && Of(RunV::gRacRunRemindRightFlag, last, rightFlag) &&
               Of(RunV::gRacRunRemindRightMod, last, rightMod) &&
               Of(RunV::gRacRunRemindSpeedFlag, last, speedFlag) && Of(RunV::gRacRunHor, last, hor) &&
               Of(RunV::gRacRunTempHor, last, tempHor) && Of(RunV::gRacRunRemindSpeedMod, last, speedMod) &&
               Of(RunV::gRacRunRemindSpeed, last, speedBudget) && Of(RunV::gRacRunFinish, last, finish) &&
               Of(RunV::gRacRunTime, last, time);
    }

private:
    // RunF::Unchecked of a last already known not to be negative, without
    // a second test of the elements it gives.
    template <class T>
    static bool Of(const vx::Ref<vx::Array<T>>& array, int32_t last, T*& elements)
    {
        vx::Array<T>* const values = array.Get();
        if (values == nullptr || last >= values->Length())
            return false;
        elements = values->begin();
        return true;
    }
};

// The pace segment (1 to 6) of a distance run in a race of the distance; 0
// for none (before the first 200 m, past the table, a distance without one).
int32_t PaceSegment(float raceDistance, float run);

// RunF::CalRightMove(n, right) then RunF::CalLeftMove(n, left), without the
// bump factor, as a cycle start plans them.
void PlanLaneMoves(int32_t n, int32_t right, int32_t left);

// The runner whose cycle start runs (0 for none), and whether its lane
// queries have found its neighbours yet.
struct CycleRunner
{
    int32_t runner = 0;
    bool found = false;
};
extern CycleRunner gCycleRunner;

// While it lives, runner n's cycle start runs: it moves no runner along
// the course, so n's own lane queries and plans find the runners alongside
// it once, at the first of them (lanes are still read at every query). In
// line: every cycle start is marked so.
class CycleLanes
{
public:
    explicit CycleLanes(int32_t n) : m_Outer(gCycleRunner.runner) { gCycleRunner = {n, false}; }
    ~CycleLanes() { gCycleRunner = {m_Outer, false}; }
    CycleLanes(const CycleLanes&) = delete;
    CycleLanes& operator=(const CycleLanes&) = delete;

private:
    int32_t m_Outer;
};

// Whether the runner in the place just ahead of runner n (at d) is more
// than 400 further along; false for the leader.
bool FarBehindTheRunnerAhead(int32_t n, float d);

// std::fmod(x, y), for the remainder of a decision cycle's speed budget
// over its ticks, without the library's reduction one bit at a time. A
// remainder is exact, and it is formed exactly here: for 0 < x and
// 1 <= y below 2^23 the whole quotient (below 2^23) is found without
// error from the double-precision quotient, and its product with y and
// the difference from x need at most 48 bits. The quotient is positive
// there, so its truncation is its floor, without the floor's rounding
// emulated on the cycle start's chain. Other operands (a zero, a sign,
// NaN, infinities, huge values) go to std::fmod.
inline float Remainder(float x, float y)
{
    if (x > 0.0f && x < 8388608.0f && y >= 1.0f && y < 8388608.0f)
    {
        const double q = double(int64_t(double(x) / double(y)));
        return float(double(x) - q * double(y));
    }
    return std::fmod(x, y);
}

// Int(Rnd * n) as a whole number: one value of PubF.Rnd.
inline int32_t Draw(int32_t n) { return RunF::Cut(RunF::DrawBelow(n)); }

// A player's horse carries no good distances or races and the going
// preferences every player's horse runs with.
inline void PlayersGoing(int32_t g)
{
    At(RunV::gRacHORGoodGreenDistance, g) = "";
    At(RunV::gRacHORGoodDirtDistance, g) = "";
    At(RunV::gRacHORGoodRaceNo, g) = "";
    At(RunV::gRacHORGreen, g) = 0;
    At(RunV::gRacHORDirt, g) = 3;
    At(RunV::gRacHORRain, g) = 3;
}

// A silk code of any owner's record is held to a million: the race's
// textures look a code up, and the hand-over takes no code beyond.
constexpr int32_t kSilkLimit = 1000000;

// A horse's foot flag as the race reads it: set only when it is 1.
inline int32_t FootFlag(int64_t value) { return value == 1 ? 1 : 0; }

inline vx::Ref<vx::Array<int32_t>>* const kSilks[12] = {
    &RunV::gRacUserBodyStyle,     &RunV::gRacUserBodyColour0,   &RunV::gRacUserBodyColour1,
    &RunV::gRacUserBodyColour2,   &RunV::gRacUserSleeveStyle,   &RunV::gRacUserSleeveColour0,
    &RunV::gRacUserSleeveColour1, &RunV::gRacUserSleeveColour2, &RunV::gRacUserCapStyle,
    &RunV::gRacUserCapColour0,    &RunV::gRacUserCapColour1,    &RunV::gRacUserCapColour2};
}
