// Job scheduler overhead per job: the same small jobs run through a
// scheduler with 1, 2 and all workers, side by side with running them inline
// in a plain loop. Items per second is jobs per second.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <vector>

#include "Runtime/Threads/JobScheduler.h"

namespace
{
const int kSumLength = 64;

// A small job: sums its slice of numbers.
struct Slice
{
    const int* values;
    intptr_t sum;
};

void* SumSlice(void* data)
{
    Slice* slice = static_cast<Slice*>(data);
    intptr_t sum = 0;
    for (int i = 0; i < kSumLength; ++i)
        sum += slice->values[i];
    slice->sum = sum;
    return reinterpret_cast<void*>(sum);
}

struct Jobs
{
    explicit Jobs(int count) : values(count * kSumLength, 1), slices(count), results(count)
    {
        for (int i = 0; i < count; ++i)
            slices[i] = {&values[i * kSumLength], 0};
    }
    std::vector<int> values;
    std::vector<Slice> slices;
    std::vector<void*> results;
};

void BM_InlineLoop(benchmark::State& state)
{
    Jobs jobs(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        for (size_t i = 0; i < jobs.slices.size(); ++i)
            jobs.results[i] = SumSlice(&jobs.slices[i]);
        benchmark::DoNotOptimize(jobs.results.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void RunOnScheduler(benchmark::State& state, int workers)
{
    const int count = static_cast<int>(state.range(0));
    Jobs jobs(count);
    JobScheduler scheduler(workers, 16);
    state.counters["workers"] = workers;
    for (auto _ : state)
    {
        const JobGroupID group = scheduler.BeginGroup(count);
        for (int i = 0; i < count; ++i)
            scheduler.SubmitJob(group, SumSlice, &jobs.slices[i], &jobs.results[i]);
        scheduler.WaitForGroup(group);
        benchmark::DoNotOptimize(jobs.results.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_JobScheduler_1Worker(benchmark::State& state)
{
    RunOnScheduler(state, 1);
}

void BM_JobScheduler_2Workers(benchmark::State& state)
{
    RunOnScheduler(state, 2);
}

void BM_JobScheduler_AllWorkers(benchmark::State& state)
{
    RunOnScheduler(state, JobWorkerCountForProcessors(static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN))));
}
}  // namespace

BENCHMARK(BM_InlineLoop)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_JobScheduler_1Worker)->Arg(16)->Arg(256)->Arg(4096)->UseRealTime();
BENCHMARK(BM_JobScheduler_2Workers)->Arg(16)->Arg(256)->Arg(4096)->UseRealTime();
BENCHMARK(BM_JobScheduler_AllWorkers)->Arg(16)->Arg(256)->Arg(4096)->UseRealTime();

BENCHMARK_MAIN();
