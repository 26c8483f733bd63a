// The race clock's section kept from one runner to the next (its plan,
// its bounds and the runners' times it adds to), and the clock step of a
// runner in it, in line for the tick's loop: RunF::CalRacTimeAt does the
// same step after the same tests and everything else.
#pragma once

#include <cstdint>
#include <limits>

#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/RunnerBits.h"
#include "Platform/ScriptRuntime/ScriptArray.h"

namespace runftime
{
// How a race distance falls into sections: where the first starts and
// ends, the length of the others, how many there are (none for a distance
// without sections).
struct SectionPlan
{
    int64_t firstStart = 0, firstEnd = 0, length = 1;
    int32_t sections = 0;
};

constexpr SectionPlan PlanOf(float raceDistance)
{
    if (raceDistance == 1000.0f || raceDistance == 1400.0f || raceDistance == 1800.0f || raceDistance == 2200.0f)
        return {1, 20000, 40000, int32_t((raceDistance - 200.0f) / 400.0f) + 1};
    if (raceDistance == 1200.0f || raceDistance == 1600.0f || raceDistance == 2000.0f || raceDistance == 2400.0f)
        return {0, 40000, 40000, int32_t(raceDistance / 400.0f)};
    if (raceDistance == 1650.0f)
        return {0, 45000, 40000, 4};
    return {};
}

// The clock asks for the section of every runner on every tick, nearly
// always of the same race distance: the plan is kept with the distance it
// was made for. The runners of a tick are nearly always in the sections
// found last: the section found and the one before it (the field, a few
// lengths long, is in one of them or crossing from the first into the
// second, where one section alone would be looked for again runner after
// runner), or the first two at the start. Their distances (above low, up
// to high, in whole centimetres; up to split the first) are kept with them
// and tested first, and a new plan forgets them.
struct KeptSection
{
    float plannedDistance = 0.0f;
    SectionPlan plan = PlanOf(0.0f);
    // The first section kept; the second is the one after it (the same one
    // when it is the last, then split is high).
    int32_t last = 0;
    int64_t low = 0, high = -1;
    // The runners' times of the first section kept (while one is).
    vx::Ref<vx::Array<int64_t>>* times = nullptr;
    // The same section for a distance not yet cut to whole centimetres:
    // from <= d < to holds exactly the d whose cut is above low and up to
    // high (both bounds are whole numbers a float holds exactly). Nothing
    // passes while no section is kept, and NaN never does.
    float from = std::numeric_limits<float>::infinity(), to = -std::numeric_limits<float>::infinity();
    // The distances of the first section kept are those up to split; in
    // the second, its runners' times. A distance d from from and below to
    // is in the first exactly when d < mid (split + 1, a whole number a
    // float holds exactly; split is above 0, so the cut of d is up to split
    // exactly then).
    int64_t split = -1;
    vx::Ref<vx::Array<int64_t>>* nextTimes = nullptr;
    float mid = std::numeric_limits<float>::infinity();
};
inline constinit KeptSection gKept;

// Whether a distance as it is (not yet cut) lies in the sections kept for
// the race's distance.
[[gnu::always_inline]] inline bool InKeptSection(float hor)
{
    const KeptSection& kept = gKept;
    return RunV::gRacDistance == kept.plannedDistance && hor >= kept.from && hor < kept.to;
}

// The runners' times of the section kept that holds a distance in the
// sections kept, chosen without a branch.
[[gnu::always_inline]] inline vx::Ref<vx::Array<int64_t>>& KeptTimes(float hor)
{
    return *(hor < gKept.mid ? gKept.times : gKept.nextTimes);
}

// The clock step's two out-of-line cases: the ridden runner's step (n is
// gRacUserControlHorse), and the step of another runner outside the
// sections kept.
void UserRacTime(int32_t n, float hor);
void RunnerRacTime(int32_t n, float hor);
// The ridden runner's step in the sections kept, its section k's time
// being time (the runner's element of that section's times), out of line:
// its own time, its section's, and that section's text.
void UserKeptRacTime(int32_t k, int64_t& time);

// The clock step of runner n at distance hor (RunF::CalRacTimeAt, in line
// in the tick): a runner other than the ridden one in a section kept adds
// the tick to its section time; the other cases are out of line.
[[gnu::always_inline]] inline void CalRacTimeInLine(int32_t n, float hor)
{
    if (n == RunV::gRacUserControlHorse)
        UserRacTime(n, hor);
    else if (InKeptSection(hor))
        (*KeptTimes(hor))[n] += RunV::gRacTimeFlag;
    else
        RunnerRacTime(n, hor);
}

// The sections kept as the tick's loop over a field of runners 1 to last
// reads them: their bounds and the elements of their runners' times, taken
// once a tick rather than asked of gKept and of the arrays runner by
// runner. Only a clock step out of line keeps other sections (the ones
// taken before still place a distance rightly, but may no longer be the
// ones kept), so the loop takes them again after one, for the runners
// after it to count in line. Nothing passes while the race's distance has
// no sections kept or an array of them does not hold the field: every
// step then goes out of line, read checked as before.
struct KeptElements
{
    float from, to, mid;
    int64_t *first = nullptr, *second = nullptr;
    // The section of first (second is the one after it).
    int32_t section = 0;

    [[gnu::always_inline]] void Take(int32_t last)
    {
        const KeptSection& kept = gKept;
        mid = kept.mid;
        section = kept.last;
        if (RunV::gRacDistance == kept.plannedDistance && Holds(kept.times, last, first) &&
            Holds(kept.nextTimes, last, second))
        {
            from = kept.from;
            to = kept.to;
        }
        else
        {
            from = std::numeric_limits<float>::infinity();
            to = -std::numeric_limits<float>::infinity();
        }
    }

private:
    [[gnu::always_inline]] static bool Holds(const vx::Ref<vx::Array<int64_t>>* times, int32_t last,
                                             int64_t*& elements)
    {
        return times != nullptr && runnerbits::Holds(*times, last, elements);
    }
};

// CalRacTimeInLine of runner n (1 to the last of the field kept was taken
// for) on those elements, with step the race's gRacTimeFlag. The ridden
// runner in the sections kept keeps them (its own time and text are out of
// line, on its element found here); any other case out of line may keep
// others, so kept is taken again.
[[gnu::always_inline]] inline void CalRacTimeOnKept(int32_t n, float hor, int64_t step, KeptElements& kept,
                                                    int32_t last)
{
    if (hor >= kept.from && hor < kept.to)
    {
        const bool inFirst = hor < kept.mid;
        int64_t* const times = inFirst ? kept.first : kept.second;
        if (n == RunV::gRacUserControlHorse) [[unlikely]]
            UserKeptRacTime(kept.section + int32_t(!inFirst), times[n]);
        else
            times[n] += step;
        return;
    }
    if (n == RunV::gRacUserControlHorse)
        UserRacTime(n, hor);
    else
        RunnerRacTime(n, hor);
    kept.Take(last);
}
}
