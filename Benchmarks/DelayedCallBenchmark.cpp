// A delayed-call pass over 10,000 scheduled records against the reference:
// a plain std::vector of the same records kept sorted by due time, scanned
// from the front. Two cases: every record due and run (each repeats 1000
// seconds later, so the next pass finds them all due again), and every
// record due but of another phase (the reference visits and skips them).
// The reference runs first; the manager's rows report vs_reference, their
// time per pass over the reference's.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Tests/Runtime/BaseClasses/FakeGameClock.h"

namespace
{
const float kRepeatRate = 1000.0f;
const int kRunMask = DelayedCallManager::kRunFixedFrameRate;

int gCalls = 0;
void CountCall(Object*, void*) { ++gCalls; }

struct World
{
    FakeGameClock* clock;
    DelayedCallManager* manager;
    Object* target;

    World()
    {
        ConstantStringManager::StaticInitialize();
        EventManager::StaticInitialize();
        BaseObjectManager::StaticInitialize();
        RegisterAllClasses();
        FakeGameClock::RegisterClass();
        Object::InitializeAllClasses();
        clock = static_cast<FakeGameClock*>(Produce(FakeGameClock::kClassID));
        manager = static_cast<DelayedCallManager*>(Produce(DelayedCallManager::kClassID));
        target = Produce(EditorExtension::kClassID);
        SetManagerPtrInContext(ManagerContext::kTimeManager, clock);
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, manager);
    }
    ~World()
    {
        DestroySingleObject(target);
        DestroySingleObject(manager);
        DestroySingleObject(clock);
        Object::CleanupAllClasses();
        BaseObjectManager::StaticDestroy();
        EventManager::StaticDestroy();
        ConstantStringManager::StaticCleanup();
    }
    static Object* Produce(int classID) { return Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault); }
};

// Due times spread over the first second, in a fixed shuffled order.
std::vector<float> Delays(int count)
{
    std::vector<float> delays(count);
    unsigned state = 12345;
    for (float& delay : delays)
    {
        state = state * 1664525u + 1013904223u;
        delay = 0.001f + (state >> 8) * (1.0f / 16777216.0f);
    }
    return delays;
}

// The reference's nanoseconds per pass, by mode.
double gReferenceNanoseconds[3] = {};

double NanosecondsPerPass(benchmark::State& state, std::chrono::steady_clock::time_point start)
{
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / double(state.iterations());
}

void DelayedCallPass(benchmark::State& state)
{
    World world;
    const int mode = static_cast<int>(state.range(1));
    for (float delay : Delays(static_cast<int>(state.range(0))))
        CallDelayed(CountCall, PPtr<Object>(world.target), delay, nullptr, kRepeatRate, nullptr, mode);
    gCalls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        world.clock->time += kRepeatRate;
        world.manager->Update(kRunMask);
    }
    const double perPass = NanosecondsPerPass(state, start);
    benchmark::DoNotOptimize(gCalls);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    if (gReferenceNanoseconds[mode] > 0)
        state.counters["vs_reference"] = perPass / gReferenceNanoseconds[mode];
}

// The reference: the same records in a vector sorted by due time. A pass
// scans the due front, runs and reschedules the matching ones, then sorts
// the rescheduled ones back into place.
void ReferenceSortedVectorScan(benchmark::State& state)
{
    World world;
    const int mode = static_cast<int>(state.range(1));
    std::vector<DelayedCallManager::Callback> records;
    for (float delay : Delays(static_cast<int>(state.range(0))))
    {
        DelayedCallManager::Callback record = {};
        record.dueTime = delay;
        record.repeatRate = kRepeatRate;
        record.repeat = true;
        record.callback = CountCall;
        record.object = PPtr<Object>(world.target);
        record.mode = mode;
        records.push_back(record);
    }
    std::stable_sort(records.begin(), records.end());
    double now = 0.0;
    gCalls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        now += kRepeatRate;
        const float due = static_cast<float>(now);
        bool moved = false;
        for (DelayedCallManager::Callback& record : records)
        {
            if (!(record.dueTime <= due))
                break;
            if ((record.mode & kRunMask) == 0)
                continue;
            Object* object = Object::IDToPointerNoThreadCheck(record.object.GetInstanceID());
            record.dueTime += record.repeatRate;
            moved = true;
            record.callback(object, record.userData);
        }
        if (moved)
            std::stable_sort(records.begin(), records.end());
    }
    gReferenceNanoseconds[mode] = NanosecondsPerPass(state, start);
    benchmark::DoNotOptimize(gCalls);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Arguments: record count, mode (1: runs in the pass, 2: skipped by it).
BENCHMARK(ReferenceSortedVectorScan)->Args({10000, 1})->Args({10000, 2});
BENCHMARK(DelayedCallPass)->Args({10000, 1})->Args({10000, 2});
}  // namespace

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Delayed calls, 10,000 due and run, manager / sorted vector", {"DelayedCallPass/10000/1"}, {"ReferenceSortedVectorScan/10000/1"}},
         {"Delayed calls, 10,000 due of another phase, manager / sorted vector", {"DelayedCallPass/10000/2"}, {"ReferenceSortedVectorScan/10000/2"}}});
}
