// A delayed-call pass over 10,000 scheduled records against the reference:
// the same records kept as the manager keeps them, one multiset per mode
// ordered by due time, each run record moved behind the others of its mode
// without a new node, but none of the manager's bookkeeping for calls that
// schedule, cancel or run passes while a pass runs. Two cases: every record
// due and run (each repeats 1000 seconds later, so the next pass finds them
// all due again), and every record due but of another phase (both sides
// skip the mode without visiting its records). Before timing, both sides
// schedule the same mixed-mode calls and must make the same calls in the
// same order over several passes; each timed run checks its call count.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <set>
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

// The calls' user data, in the order they were made (the check's log).
std::vector<intptr_t> gLog;
void LogCall(Object*, void* userData) { gLog.push_back(reinterpret_cast<intptr_t>(userData)); }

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

// The reference. Within a mode, equal due times keep the order of
// scheduling (a multiset inserts behind its equals); across modes a pass
// takes the earliest front, the earlier scheduled of two equal ones. A run
// call is moved before it is made; the benchmark's repeat rates are longer
// than a pass, so none is due twice in one.
class ReferenceCalls
{
public:
    struct Record
    {
        float dueTime;
        float repeatRate;
        uint64_t sequence;
        DelayedCallManager::DelayedCall* callback;
        void* userData;
        PPtr<Object> object;

        bool operator<(const Record& other) const { return dueTime < other.dueTime; }
    };

    void Schedule(DelayedCallManager::DelayedCall* callback, PPtr<Object> object, float delay, void* userData,
                  float repeatRate, int mode)
    {
        const Record record = {delay, repeatRate, m_NextSequence++, callback, userData, object};
        CallsOfMode(mode).calls.insert(record);
    }

    void Update(float now, int mask)
    {
        ModeCalls* due[kMaxModes];
        int count = 0;
        for (ModeCalls& calls : m_Modes)
            if ((calls.mode & mask) != 0)
                due[count++] = &calls;
        for (;;)
        {
            ModeCalls* earliest = nullptr;
            for (int i = 0; i < count; ++i)
            {
                if (due[i]->calls.empty())
                    continue;
                const Record& front = *due[i]->calls.begin();
                if (front.dueTime <= now && (earliest == nullptr || Before(front, *earliest->calls.begin())))
                    earliest = due[i];
            }
            if (earliest == nullptr)
                return;
            auto node = earliest->calls.extract(earliest->calls.begin());
            Record& record = node.value();
            Object* object = Object::IDToPointerNoThreadCheck(record.object.GetInstanceID());
            DelayedCallManager::DelayedCall* callback = record.callback;
            void* userData = record.userData;
            if (object != nullptr && record.repeatRate != 0.0f)
            {
                record.dueTime += record.repeatRate;
                record.sequence = m_NextSequence++;
                earliest->calls.insert(earliest->calls.end(), std::move(node));
            }
            if (object != nullptr)
                callback(object, userData);
        }
    }

private:
    static constexpr int kMaxModes = 64;
    struct ModeCalls
    {
        int mode;
        std::multiset<Record> calls;
    };

    static bool Before(const Record& a, const Record& b)
    {
        return a.dueTime < b.dueTime || (a.dueTime == b.dueTime && a.sequence < b.sequence);
    }

    ModeCalls& CallsOfMode(int mode)
    {
        for (ModeCalls& calls : m_Modes)
            if (calls.mode == mode)
                return calls;
        m_Modes.push_back(ModeCalls{mode, {}});
        return m_Modes.back();
    }

    std::vector<ModeCalls> m_Modes;
    uint64_t m_NextSequence = 0;
};

// Both sides schedule the same calls in three modes (some repeating, some
// once, some at equal due times), then run passes of several masks; the
// logs of the calls made must be equal and not empty.
bool CallsMatch()
{
    const int kModes[] = {DelayedCallManager::kRunFixedFrameRate, DelayedCallManager::kRunDynamicFrameRate,
                          DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate};
    const int kMasks[] = {DelayedCallManager::kRunFixedFrameRate, DelayedCallManager::kRunDynamicFrameRate,
                          DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate};
    const std::vector<float> delays = Delays(300);
    World world;
    ReferenceCalls reference;
    for (size_t i = 0; i < delays.size(); ++i)
    {
        // Every fifth call shares the due time of the one before it.
        const float delay = i % 5 == 4 ? delays[i - 1] : delays[i];
        // Longer than a call can fall behind (two passes), so no call is
        // due twice in one pass.
        const float repeatRate = i % 3 == 0 ? 0.0f : 1.0f + 0.5f * static_cast<float>(i % 7);
        void* userData = reinterpret_cast<void*>(static_cast<intptr_t>(i));
        const int mode = kModes[i % 3];
        CallDelayed(LogCall, PPtr<Object>(world.target), delay, userData, repeatRate, nullptr, mode);
        reference.Schedule(LogCall, PPtr<Object>(world.target), delay, userData, repeatRate, mode);
    }
    std::vector<intptr_t> managerLog, referenceLog;
    for (int pass = 0; pass < 12; ++pass)
    {
        world.clock->time += 0.4;
        const int mask = kMasks[pass % 3];
        gLog.clear();
        world.manager->Update(mask);
        managerLog.insert(managerLog.end(), gLog.begin(), gLog.end());
        gLog.clear();
        reference.Update(static_cast<float>(world.clock->time), mask);
        referenceLog.insert(referenceLog.end(), gLog.begin(), gLog.end());
    }
    if (managerLog.empty() || managerLog != referenceLog)
    {
        std::printf("The manager made %zu calls and the reference %zu, or in another order\n", managerLog.size(),
                    referenceLog.size());
        return false;
    }
    return true;
}

// The calls that passes of the benchmark make: a record of mode 1 runs
// whenever its due time has come. Its next due time is the float sum of
// the last one and the rate, so at large times the rounding lets a few
// records fall due twice in one pass.
int64_t ExpectedCalls(int count, int mode, int64_t passes)
{
    if ((mode & kRunMask) == 0)
        return 0;
    int64_t calls = 0;
    for (float delay : Delays(count))
    {
        float due = delay;
        for (int64_t pass = 1; pass <= passes; ++pass)
        {
            const float now = static_cast<float>(static_cast<double>(pass) * kRepeatRate);
            while (due <= now)
            {
                ++calls;
                due += kRepeatRate;
            }
        }
    }
    return calls;
}

void CheckCalls(benchmark::State& state, int mode)
{
    const int64_t expected = ExpectedCalls(static_cast<int>(state.range(0)), mode, state.iterations());
    if (gCalls != expected)
        state.SkipWithError("the passes made another number of calls than the records due");
}

void DelayedCallPass(benchmark::State& state)
{
    World world;
    const int mode = static_cast<int>(state.range(1));
    for (float delay : Delays(static_cast<int>(state.range(0))))
        CallDelayed(CountCall, PPtr<Object>(world.target), delay, nullptr, kRepeatRate, nullptr, mode);
    gCalls = 0;
    for (auto _ : state)
    {
        world.clock->time += kRepeatRate;
        world.manager->Update(kRunMask);
    }
    CheckCalls(state, mode);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ReferencePerModeSets(benchmark::State& state)
{
    World world;
    const int mode = static_cast<int>(state.range(1));
    ReferenceCalls reference;
    for (float delay : Delays(static_cast<int>(state.range(0))))
        reference.Schedule(CountCall, PPtr<Object>(world.target), delay, nullptr, kRepeatRate, mode);
    double now = 0.0;
    gCalls = 0;
    for (auto _ : state)
    {
        now += kRepeatRate;
        reference.Update(static_cast<float>(now), kRunMask);
    }
    CheckCalls(state, mode);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Arguments: record count, mode (1: runs in the pass, 2: skipped by it).
BENCHMARK(ReferencePerModeSets)->Args({10000, 1})->Args({10000, 2});
BENCHMARK(DelayedCallPass)->Args({10000, 1})->Args({10000, 2});
}  // namespace

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Delayed calls, 10,000 due and run, manager / per-mode sets", {"DelayedCallPass/10000/1"}, {"ReferencePerModeSets/10000/1"}},
         {"Delayed calls, 10,000 due of another phase, manager / per-mode sets", {"DelayedCallPass/10000/2"}, {"ReferencePerModeSets/10000/2"}}},
        CallsMatch);
}
