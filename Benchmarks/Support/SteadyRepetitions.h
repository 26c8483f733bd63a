// The repetitions of a benchmark program whose ratios sit close to their
// goals, passed to RunInterleavedBenchmarks (see MedianRatio.h): a shared
// machine at times runs a repetition up to twice as long as the next, and
// a median of five then lands on one side's slow runs and the other's fast
// ones more often than a median of nine.
#pragma once

namespace vexel::bench
{
constexpr int kSteadyRepetitions = 9;
}
