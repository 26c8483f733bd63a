// One whole 2400 m race of eight computer-ridden runners, field set-up plus
// every tick, run frame by frame at the fixed tick; and the same race with
// the skip to the last 400 m, which runs its ticks inside one frame. Each
// is set against the 16.7 ms of a 60 Hz frame: frame_ratio is the time of
// the work that falls into one frame over that budget (for the frame-by-
// frame race a single tick, for the skip the whole fast-forward).
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <chrono>

#include "Game/RunV.h"
#include "Tools/Race/RaceDriver.h"

namespace
{
constexpr double kFrameBudgetUs = 1e6 / 60.0;

void SetUpRace(int iteration)
{
    racedriver::RaceSetup setup;
    setup.race = 56;  // 2400 m turf, class 8
    setup.seed = std::to_string(1000 + iteration % 16);
    setup.jockey = 12;  // a hired jockey: every runner computer-ridden
    racedriver::SetUp(setup);
}

void BM_WholeRaceFrameByFrame(benchmark::State& state)
{
    racedriver::LoadTables();
    racedriver::SetDefaultPlayerHorse();
    int iteration = 0;
    int64_t ticks = 0;
    double totalUs = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        SetUpRace(iteration++);
        MainF main;
        const auto run = racedriver::Run(main, 45.0f, 100000, false);
        benchmark::DoNotOptimize(run.digest);
        totalUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        ticks += run.ticks;
    }
    const double usPerTick = totalUs / double(ticks);
    state.counters["ticks_per_race"] = double(ticks) / double(state.iterations());
    state.counters["us_per_tick"] = usPerTick;
    // The work of one frame (one tick) over the frame budget.
    state.counters["frame_ratio"] = usPerTick / kFrameBudgetUs;
}

void BM_FastForwardToTheLast400(benchmark::State& state)
{
    racedriver::LoadTables();
    racedriver::SetDefaultPlayerHorse();
    int iteration = 0;
    double longestUs = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        SetUpRace(iteration++);
        MainF main;
        main.StartRace();
        // Countdown, gate and the first ticks until the leader has moved.
        while (RunV::gRacStatus != 8 || (*RunV::gRacRunHor)[(*RunV::gRacRunSortHor)[1]] <= 0.0f)
            main.Step(45.0f);
        main.lLast400 = true;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        main.Step(45.0f);
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        longestUs = us > longestUs ? us : longestUs;
        benchmark::DoNotOptimize(RunV::gRacTotalTime);
    }
    state.counters["longest_frame_us"] = longestUs;
    state.counters["frame_ratio"] = longestUs / kFrameBudgetUs;
}
}

BENCHMARK(BM_WholeRaceFrameByFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FastForwardToTheLast400)->Unit(benchmark::kMicrosecond);
// The whole race, set-up and every tick, has a budget of 2 ms.
int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv, {{"Whole 2400 m race of eight, set-up plus every tick / 2 ms", {"BM_WholeRaceFrameByFrame", ""}, {"", "", 2e-3}, 1.0}});
}
