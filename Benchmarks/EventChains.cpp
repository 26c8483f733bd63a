// Subscribing to object events: a chain built, fired and freed through the
// event manager against the same chain in a reference pool of the same
// entries (fixed blocks, a free list), with none of the manager's care for
// callbacks that remove entries while the chain is fired. Before timing,
// both sides must call the same entries in the same order (the most recent
// first); each timed run checks its number of calls.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "Runtime/BaseClasses/EventManager.h"

namespace
{
int64_t gCalls = 0;
void Callback(void* userData, Object*, int)
{
    benchmark::DoNotOptimize(userData);
    ++gCalls;
}

std::vector<intptr_t> gLog;
void LogCall(void* userData, Object*, int eventCode)
{
    gLog.push_back(reinterpret_cast<intptr_t>(userData) * 10 + eventCode);
}

// The reference pool: entries of the manager's layout from 4 KB blocks.
class ReferencePool
{
public:
    typedef EventManager::EventEntry Entry;

    ~ReferencePool()
    {
        while (m_Blocks != nullptr)
        {
            Block* next = m_Blocks->next;
            delete m_Blocks;
            m_Blocks = next;
        }
    }

    Entry* Add(EventManager::EventCallback* callback, void* userData, Entry* head)
    {
        if (m_FreeList == nullptr)
            Grow();
        Entry* entry = m_FreeList;
        m_FreeList = entry->next;
        *entry = Entry{userData, head, callback};
        return entry;
    }

    static void Invoke(Entry* head, Object* sender, int eventCode)
    {
        for (Entry* entry = head; entry != nullptr; entry = entry->next)
            entry->callback(entry->userData, sender, eventCode);
    }

    void Free(Entry* head)
    {
        while (head != nullptr)
        {
            Entry* next = head->next;
            head->next = m_FreeList;
            m_FreeList = head;
            head = next;
        }
    }

private:
    struct Block
    {
        static constexpr size_t kEntries = (4096 - sizeof(Block*)) / sizeof(Entry);
        Block* next;
        Entry entries[kEntries];
    };

    void Grow()
    {
        Block* block = new Block;
        block->next = m_Blocks;
        m_Blocks = block;
        for (Entry& entry : block->entries)
        {
            entry.next = m_FreeList;
            m_FreeList = &entry;
        }
    }

    Block* m_Blocks = nullptr;
    Entry* m_FreeList = nullptr;
};

void* UserData(int i) { return reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)); }

// A chain of 40 on each side (more than fit one block's free list), fired
// twice with different codes; the logs must be equal and hold every entry.
bool CallsMatch()
{
    const int kCount = 40;
    std::vector<intptr_t> managerLog, referenceLog;
    EventManager::StaticInitialize();
    {
        EventManager& events = GetEventManager();
        EventManager::EventIndex head = nullptr;
        for (int i = 0; i < kCount; ++i)
            head = events.AddEvent(LogCall, UserData(i), head);
        gLog.clear();
        events.InvokeEvent(head, nullptr, kEventWillDestroy);
        events.InvokeEvent(head, nullptr, kEventBecameVisible);
        events.RemoveEvent(head);
        managerLog = gLog;
    }
    EventManager::StaticDestroy();
    {
        ReferencePool pool;
        ReferencePool::Entry* head = nullptr;
        for (int i = 0; i < kCount; ++i)
            head = pool.Add(LogCall, UserData(i), head);
        gLog.clear();
        ReferencePool::Invoke(head, nullptr, kEventWillDestroy);
        ReferencePool::Invoke(head, nullptr, kEventBecameVisible);
        pool.Free(head);
        referenceLog = gLog;
    }
    if (managerLog.size() != size_t(2 * kCount) || managerLog != referenceLog)
    {
        std::printf("The event manager made %zu calls and the reference %zu, or in another order\n",
                    managerLog.size(), referenceLog.size());
        return false;
    }
    return true;
}

void CheckCalls(benchmark::State& state)
{
    if (gCalls != int64_t(state.iterations()) * state.range(0))
        state.SkipWithError("the chain made another number of calls than it has entries");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void PooledChain(benchmark::State& state)
{
    EventManager::StaticInitialize();
    EventManager& events = GetEventManager();
    const int count = static_cast<int>(state.range(0));
    gCalls = 0;
    for (auto _ : state)
    {
        EventManager::EventIndex head = nullptr;
        for (int i = 0; i < count; ++i)
            head = events.AddEvent(Callback, UserData(i), head);
        events.InvokeEvent(head, nullptr, kEventWillDestroy);
        events.RemoveEvent(head);
    }
    CheckCalls(state);
    if (events.GetLiveEntryCount() != 0)
        state.SkipWithError("the event manager kept entries of freed chains");
    EventManager::StaticDestroy();
}

void ReferencePoolChain(benchmark::State& state)
{
    ReferencePool pool;
    const int count = static_cast<int>(state.range(0));
    gCalls = 0;
    for (auto _ : state)
    {
        ReferencePool::Entry* head = nullptr;
        for (int i = 0; i < count; ++i)
            head = pool.Add(Callback, UserData(i), head);
        ReferencePool::Invoke(head, nullptr, kEventWillDestroy);
        pool.Free(head);
    }
    CheckCalls(state);
}
}

BENCHMARK(PooledChain)->Arg(16)->Arg(1024);
BENCHMARK(ReferencePoolChain)->Arg(16)->Arg(1024);
int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Event chain of 16, event manager / reference pool", {"PooledChain/16"}, {"ReferencePoolChain/16"}},
         {"Event chain of 1024, event manager / reference pool", {"PooledChain/1024"}, {"ReferencePoolChain/1024"}}},
        CallsMatch);
}
