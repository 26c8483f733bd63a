// The one main of every benchmark program: it starts the memory manager as
// the engine's start-up does (so that every allocation takes the engine's
// allocators, not the locked heap of the time before start-up), runs the
// programs' own checks of both sides' results, runs the benchmarks five
// times each unless the program or its command line names another number,
// and prints each named ratio as the ratio of the two medians of those
// repetitions (or a median itself, or a median against a budget).
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vexel::bench
{
// What one side of a ratio measures: the real time per iteration of a
// benchmark (its name as printed, without the repetition and aggregate
// suffixes, e.g. "BM_Draw/3" or "SmallMixed/malloc/manual_time/threads:4"),
// or one of its counters when `counter` is given. A measure without a
// benchmark is a fixed budget of `seconds` (a goal given as a time).
struct Measure
{
    Measure(std::string benchmark_ = {}, std::string counter_ = {}, double seconds_ = 0.0)
        : benchmark(std::move(benchmark_)), counter(std::move(counter_)), seconds(seconds_)
    {
    }
    std::string benchmark;
    std::string counter;
    double seconds = 0.0;
    // With less: the median above minus the median of less, over per (the
    // cost of the units one size adds to another, say).
    std::shared_ptr<const Measure> less;
    double per = 1.0;
};

// (median(more) - median(less)) / per.
inline Measure Difference(Measure more, Measure less, double per)
{
    more.less = std::make_shared<const Measure>(std::move(less));
    more.per = per;
    return more;
}

// A ratio printed after the runs: median(tested) / median(reference).
// A goal above 0 is an upper bound the ratio is reported against. With
// slowest, the ratio is instead the largest of the repetitions' own
// ratios, tested / reference of each repetition (two counters of one
// benchmark, paired by repetition): a median can hide a slow repetition.
struct MedianRatio
{
    std::string label;
    Measure tested;
    Measure reference;
    double goal = 0.0;
    bool slowest = false;
};

// A check of both sides' results before timing; false (with a message
// printed) stops the program with a failure.
typedef std::function<bool()> ResultCheck;

// The repetitions of each benchmark unless the command line names a number
// (--benchmark_repetitions).
constexpr int kDefaultRepetitions = 5;

// Runs the program: returns main's exit status, 1 when a check failed, a
// benchmark reported an error or the arguments were not understood.
int RunBenchmarks(int argc, char** argv, const std::vector<MedianRatio>& ratios, const ResultCheck& check = nullptr,
                  int repetitions = kDefaultRepetitions);
// The same with the repetitions of all the program's benchmarks run in a
// random interleaved order, unless the command line chooses: on a shared
// machine both sides of a ratio then see the same load, where run one
// after the other, seconds apart, the load changes between them and the
// ratio with it.
int RunInterleavedBenchmarks(int argc, char** argv, const std::vector<MedianRatio>& ratios,
                             const ResultCheck& check = nullptr, int repetitions = kDefaultRepetitions);

// A median printed after the runs as it is, with its unit (a stage's
// counter in milliseconds, say).
struct MedianValue
{
    std::string label;
    Measure measure;
    std::string unit;
};

// For benchmarks that can only run inside a loop the program does not own
// (a player's frame): the host sets everything up, checks it, and calls
// run once from inside that loop; it returns false (with a message
// printed) when the set-up or a check failed, and then nothing counts as
// timed. The medians are printed before the ratios.
typedef std::function<bool(const std::function<void()>& run)> BenchmarkHost;
int RunHostedBenchmarks(int argc, char** argv, const BenchmarkHost& host, const std::vector<MedianValue>& medians,
                        const std::vector<MedianRatio>& ratios);

// The median of values (0 for none); the reporter's statistic, shared by
// benchmarks that gather their own samples.
double Median(std::vector<double> values);
}
