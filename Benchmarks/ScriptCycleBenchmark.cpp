// Freeing 10,000 script objects caught in rings of ten by the cycle
// collector, against freeing the same objects in chains of ten (the ring
// left open) by reference counting alone. Building the objects is not
// timed: each run times only the freeing, in the thread's CPU time, and
// the collector's run reports how many times the counting's time it takes
// (vs_counting).
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"
#include <ctime>
#include <vector>

#include "Platform/ScriptRuntime/CycleCollector.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
constexpr int kObjects = 10000;
constexpr int kRing = 10;

class Link : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Link, vx::ScriptObject)
    vx::Ref<Link> next;
    int32_t value = 0;
};
VX_REGISTER_CLASS(Link, "Bench", "ScriptCycleBenchmark.dll")
{
    VX_FIELD(next);
    VX_FIELD(value);
}

// The objects in groups of kRing, each holding the next; closed, the last
// holds the first.
std::vector<vx::Ref<Link>> Build(bool closed)
{
    std::vector<vx::Ref<Link>> heads;
    heads.reserve(kObjects / kRing);
    for (int group = 0; group < kObjects / kRing; ++group)
    {
        vx::Ref<Link> head = vx::New<Link>();
        vx::Ref<Link> tail = head;
        for (int i = 1; i < kRing; ++i)
        {
            tail->next = vx::New<Link>();
            tail->value = i;
            tail = tail->next;
        }
        if (closed)
            tail->next = head;
        heads.push_back(head);
    }
    return heads;
}

// CPU time of the reference's freeing, per run, for the ratio.
double gCountingClocks = 0;

void FreeChainsByCounting(benchmark::State& state)
{
    double elapsed = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<vx::Ref<Link>> heads = Build(false);
        const size_t before = vx::LiveScriptObjectCount();
        state.ResumeTiming();
        const std::clock_t start = std::clock();
        heads.clear();
        elapsed += double(std::clock() - start);
        if (before - vx::LiveScriptObjectCount() != size_t(kObjects))
            state.SkipWithError("the chains were not freed");
    }
    gCountingClocks = elapsed / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(FreeChainsByCounting)->Unit(benchmark::kMicrosecond);

void FreeRingsByCollecting(benchmark::State& state)
{
    double elapsed = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Build(true);
        state.ResumeTiming();
        const std::clock_t start = std::clock();
        const vx::CycleCollection collection = vx::CollectCycles();
        elapsed += double(std::clock() - start);
        if (collection.freed != size_t(kObjects))
            state.SkipWithError("the rings were not freed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
    if (gCountingClocks > 0)
        state.counters["vs_counting"] = elapsed / double(state.iterations()) / gCountingClocks;
}
BENCHMARK(FreeRingsByCollecting)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Cycle collection of 10,000 script objects / freeing by counting", {"FreeRingsByCollecting"}, {"FreeChainsByCounting"}, 4.0}});
}
