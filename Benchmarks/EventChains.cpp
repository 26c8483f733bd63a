// Subscribing to object events: the event manager's pooled entries against
// the same chain built from general-heap nodes (the reference).
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include "Runtime/BaseClasses/EventManager.h"

namespace
{
void Callback(void* userData, Object*, int) { benchmark::DoNotOptimize(userData); }

struct HeapEntry
{
    void* userData;
    HeapEntry* next;
    EventManager::EventCallback* callback;
};

void PooledChain(benchmark::State& state)
{
    EventManager::StaticInitialize();
    EventManager& events = GetEventManager();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        EventManager::EventIndex head = nullptr;
        for (int i = 0; i < count; ++i)
            head = events.AddEvent(Callback, &head, head);
        events.InvokeEvent(head, nullptr, 2);
        events.RemoveEvent(head);
    }
    state.SetItemsProcessed(state.iterations() * count);
    EventManager::StaticDestroy();
}

void HeapChainReference(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        HeapEntry* head = nullptr;
        for (int i = 0; i < count; ++i)
            head = new HeapEntry{&head, head, Callback};
        for (HeapEntry* entry = head; entry != nullptr; entry = entry->next)
            entry->callback(entry->userData, nullptr, 2);
        while (head != nullptr)
        {
            HeapEntry* next = head->next;
            delete head;
            head = next;
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
}

BENCHMARK(PooledChain)->Arg(16)->Arg(1024);
BENCHMARK(HeapChainReference)->Arg(16)->Arg(1024);
int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Event chain of 16, pooled / heap nodes", {"PooledChain/16"}, {"HeapChainReference/16"}},
         {"Event chain of 1024, pooled / heap nodes", {"PooledChain/1024"}, {"HeapChainReference/1024"}}});
}
