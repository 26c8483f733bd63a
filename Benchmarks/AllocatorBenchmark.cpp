// The engine's allocators against the platform's malloc/free on one
// workload: batches of 64 small blocks of mixed sizes (8 to 512 bytes),
// allocated, touched and released in reverse order, as scratch memory is.
// Each allocator runs on one thread and on four; the default allocator and
// the pool heap are shared by the threads, each thread has its own stack.
//
// Every engine allocator runs its batches interleaved with the same batches
// on malloc; each repetition reports both times per batch (tested_ns,
// malloc_ns) and the program prints the ratio of their medians (below 1:
// faster), and for the pool heap also its slowest repetition's ratio. "Labelled" rows go through the memory manager's entry points
// with a label (kMemDefault, kMemTempAlloc, kMemNewDelete), the path every
// engine allocation takes; "GlobalNewDelete" calls the global operator new
// and the sized operator delete, as every standard container and script
// object does; the others call one allocator directly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/VexelDefaultAllocator.h"
#include "Benchmarks/Support/MedianRatio.h"

namespace
{
constexpr int kBatch = 64;

// Sizes of one batch: a fixed mix of small requests.
struct SizeTable
{
    size_t sizes[kBatch];
    SizeTable()
    {
        unsigned state = 12345;
        for (size_t& size : sizes)
        {
            state = state * 1103515245u + 12345u;
            size = 8 + (state >> 16) % 505;
        }
    }
};
const SizeTable gSizes;

struct PlatformMalloc
{
    static constexpr bool kIsPeer = true;
    static constexpr const char* kPeerCounter = "malloc_ns";
    static void ThreadStart() {}
    static void ThreadEnd() {}
    static void* Allocate(size_t size) { return malloc(size); }
    static void Free(void* p) { free(p); }
};

struct EngineAllocator
{
    static constexpr bool kIsPeer = false;
    static void ThreadStart() {}
    static void ThreadEnd() {}
};

struct DefaultHeap : EngineAllocator
{
    static VexelDefaultAllocator<LowLevelAllocator>& Instance()
    {
        static VexelDefaultAllocator<LowLevelAllocator> allocator("ALLOC_DEFAULT");
        return allocator;
    }
    static void* Allocate(size_t size) { return Instance().Allocate(size, 16); }
    static void Free(void* p) { Instance().Deallocate(p); }
};

struct LabelledDefault : EngineAllocator
{
    static void* Allocate(size_t size)
    {
        return malloc_internal(size, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    }
    static void Free(void* p) { free_alloc_internal(p, kMemDefault); }
};

struct LabelledNewDelete : EngineAllocator
{
    static void* Allocate(size_t size)
    {
        return malloc_internal(size, 16, kMemNewDelete, kAllocateOptionNone, __FILE__, __LINE__);
    }
    static void Free(void* p) { free_alloc_internal(p, kMemNewDelete); }
};

// The global operators the program links (the memory manager's
// replacement), called as a container's allocator calls them.
struct GlobalNewDelete : EngineAllocator
{
    struct Context
    {
        size_t sizes[kBatch];
        int next = 0;
        void* Allocate(size_t size)
        {
            sizes[next++ % kBatch] = size;
            return ::operator new(size);
        }
        // Blocks are freed in reverse order of allocation.
        void Free(void* p) { ::operator delete(p, sizes[--next % kBatch]); }
    };
};

// The thread's own stack, found once per run of batches as an engine thread
// keeps it at hand; allocations go through its inline paths.
struct ThreadStack : EngineAllocator
{
    static StackAllocator& Instance()
    {
        thread_local StackAllocator stack(0x10000, "ALLOC_TEMP_THREAD");
        return stack;
    }
    // Reached through a pointer, as an engine thread reaches it (from the
    // memory manager's thread-local pointer), not as a thread-local object
    // whose fields the compiler would address by the thread's segment.
    static StackAllocator& Reached()
    {
        StackAllocator* stack = &Instance();
        asm("" : "+r"(stack));
        return *stack;
    }
    struct Context
    {
        StackAllocator& stack = Reached();
        void* Allocate(size_t size) { return stack.AllocateInline(size, 16); }
        void Free(void* p)
        {
            if (!stack.ReleaseTopInline(p))
                stack.Deallocate(p);
        }
    };
};

// The floor of the stack allocator's work on this machine: the least a bump
// allocator does that makes the checks the engine's stack makes (a size its
// header can hold, the room left in the block, a release only of the top)
// and writes the same header before each block (the size, and the distance
// back to the block below), over a 64 KB block reached through a pointer
// as the engine's stack is. It keeps no statistics, and has no overflow
// allocator and no release below the top: a batch that needed either fails
// the checks before timing. As the engine's stack it finds the top from
// the next push's place (the distance word before it is written by the
// push before), and a release takes the released pointer for that place,
// so that neither a push nor a release waits on the one before it more
// than a bump must.
class MinimalBump
{
public:
    explicit MinimalBump(size_t size) : m_Block(static_cast<char*>(malloc(size + 32)))
    {
        m_End = m_Block != nullptr ? m_Block + size + 16 : nullptr;
        m_Next = m_Block != nullptr ? m_Block + 16 : const_cast<char*>(kNoBlock) + 8;
        if (m_Block != nullptr)
            StoreWord(m_Next - 8, 16);
    }
    ~MinimalBump() { free(m_Block); }
    MinimalBump(const MinimalBump&) = delete;
    MinimalBump& operator=(const MinimalBump&) = delete;

    __attribute__((always_inline)) void* Allocate(size_t size)
    {
        char* const user = m_Next;
        const size_t span = (size + 16 + 15) & ~size_t(15);
        char* const next = user + span;
        if (size > AllocationHeader::kMaxSize || next > m_End)
            return nullptr;
        const uint64_t header = uint64_t(size) << 32 | LoadWord(user - 8);
        memcpy(user - 8, &header, sizeof(header));
        StoreWord(next - 8, uint32_t(span));
        m_Next = next;
        return user;
    }
    __attribute__((always_inline)) bool Release(void* p)
    {
        if (p != Top() || p == m_Block)
            return false;
        m_Next = static_cast<char*>(p);
        return true;
    }
    bool IsEmpty() const { return Top() == m_Block; }

private:
    static uint32_t LoadWord(const char* at)
    {
        uint32_t word;
        memcpy(&word, at, sizeof(word));
        return word;
    }
    static void StoreWord(char* at, uint32_t word) { memcpy(at, &word, sizeof(word)); }
    char* Top() const { return m_Next - LoadWord(m_Next - 8); }

    // Without a block no push fits and the top is the (null) block.
    static constexpr char kNoBlock[8] = {};
    char* m_Block;
    char* m_End;
    char* m_Next;
};

struct Bump : EngineAllocator
{
    static constexpr const char* kPeerCounter = "bump_ns";
    static MinimalBump& Instance()
    {
        thread_local MinimalBump bump(0x10000);
        return bump;
    }
    struct Context
    {
        MinimalBump& bump = Reached();
        void* Allocate(size_t size) { return bump.Allocate(size); }
        void Free(void* p)
        {
            if (!bump.Release(p))
                abort();
        }
    };
    static MinimalBump& Reached()
    {
        MinimalBump* bump = &Instance();
        asm("" : "+r"(bump));
        return *bump;
    }
};

// Benchmark threads are not engine threads: each gets its 64 KB stack for
// the run, as an engine thread does when it starts.
struct LabelledTemp : EngineAllocator
{
    static inline thread_local bool tOwnsStack = false;
    static void ThreadStart()
    {
        MemoryManager& manager = GetMemoryManager();
        tOwnsStack = manager.GetTempAllocator()->GetCurrentAllocator() == nullptr;
        if (tOwnsStack)
            manager.ThreadInitialize(0);
    }
    static void ThreadEnd()
    {
        if (tOwnsStack)
            GetMemoryManager().GetTempAllocator()->ThreadCleanup();
    }
    static void* Allocate(size_t size)
    {
        return malloc_internal(size, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    }
    static void Free(void* p) { free_alloc_internal(p, kMemTempAlloc); }
};

struct TlsfHeap : EngineAllocator
{
    static DynamicHeapAllocator<LowLevelAllocator>& Instance()
    {
        static DynamicHeapAllocator<LowLevelAllocator> heap(0x100000, 0, true, "ALLOC_FALLBACK");
        return heap;
    }
    static void* Allocate(size_t size) { return Instance().Allocate(size, 16); }
    static void Free(void* p) { Instance().Deallocate(p); }
};

// Allocators reached through static functions.
template <class Allocator>
struct StaticContext
{
    void* Allocate(size_t size) { return Allocator::Allocate(size); }
    void Free(void* p) { Allocator::Free(p); }
};

template <class Allocator, class = void>
struct ContextOf
{
    typedef StaticContext<Allocator> Type;
};
template <class Allocator>
struct ContextOf<Allocator, std::void_t<typename Allocator::Context>>
{
    typedef typename Allocator::Context Type;
};

template <class Allocator>
void RunBatches(int batches)
{
    typename ContextOf<Allocator>::Type context;
    void* blocks[kBatch];
    for (int b = 0; b < batches; ++b)
    {
        for (int i = 0; i < kBatch; ++i)
        {
            blocks[i] = context.Allocate(gSizes.sizes[i]);
            static_cast<char*>(blocks[i])[0] = (char)i;
        }
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i)
            context.Free(blocks[i]);
    }
}

// Each iteration runs a few batches on the peer (malloc, or the minimal
// bump allocator for the stack's floor) and then the same batches on the
// allocator under test, so that both see the same state of the machine;
// the reported time is the allocator's, and the two counters the times of
// both sides per batch.
template <class Allocator, class Peer = PlatformMalloc>
void SmallMixed(benchmark::State& state)
{
    constexpr int kBatchesPerStep = 64;
    Allocator::ThreadStart();
    std::chrono::duration<double, std::nano> peer(0), tested(0);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!Allocator::kIsPeer)
            RunBatches<Peer>(kBatchesPerStep);
        const auto middle = std::chrono::steady_clock::now();
        RunBatches<Allocator>(kBatchesPerStep);
        const auto end = std::chrono::steady_clock::now();
        peer += middle - start;
        tested += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
    }
    Allocator::ThreadEnd();
    state.SetItemsProcessed(state.iterations() * kBatchesPerStep * kBatch);
    if (!Allocator::kIsPeer)
    {
        const double batches = double(state.iterations()) * kBatchesPerStep;
        state.counters["tested_ns"] = benchmark::Counter(tested.count() / batches, benchmark::Counter::kAvgThreads);
        state.counters[Peer::kPeerCounter] =
            benchmark::Counter(peer.count() / batches, benchmark::Counter::kAvgThreads);
    }
}
}

#define ALLOCATOR_BENCHMARK(allocator, name) \
    BENCHMARK_TEMPLATE(SmallMixed, allocator)->Name(name)->Threads(1)->Threads(4)->UseManualTime()

ALLOCATOR_BENCHMARK(PlatformMalloc, "SmallMixed/malloc");
ALLOCATOR_BENCHMARK(LabelledDefault, "SmallMixed/Labelled/kMemDefault");
ALLOCATOR_BENCHMARK(LabelledTemp, "SmallMixed/Labelled/kMemTempAlloc");
ALLOCATOR_BENCHMARK(LabelledNewDelete, "SmallMixed/Labelled/kMemNewDelete");
ALLOCATOR_BENCHMARK(GlobalNewDelete, "SmallMixed/GlobalNewDelete");
ALLOCATOR_BENCHMARK(DefaultHeap, "SmallMixed/VexelDefaultAllocator");
ALLOCATOR_BENCHMARK(ThreadStack, "SmallMixed/StackAllocator");
ALLOCATOR_BENCHMARK(TlsfHeap, "SmallMixed/DynamicHeapAllocator");
ALLOCATOR_BENCHMARK(Bump, "SmallMixed/MinimalBump");
BENCHMARK_TEMPLATE(SmallMixed, ThreadStack, Bump)
    ->Name("SmallMixed/StackAllocator/OverMinimalBump")
    ->Threads(1)
    ->Threads(4)
    ->UseManualTime();

namespace
{
// One batch as the benchmark runs it, but with every block filled to its
// size with its own byte and read back once all are live: a side that
// hands out overlapping, misaligned or short blocks, or fails, would
// otherwise be timed as success. The engine's own allocators must also be
// back to nothing live on this thread afterwards.
template <class Allocator>
bool BatchIsSound(const char* name, size_t (*live)())
{
    Allocator::ThreadStart();
    bool sound = true;
    {
        typename ContextOf<Allocator>::Type context;
        void* blocks[kBatch];
        const size_t before = live != nullptr ? live() : 0;
        for (int i = 0; i < kBatch; ++i)
        {
            blocks[i] = context.Allocate(gSizes.sizes[i]);
            if (blocks[i] == nullptr || reinterpret_cast<uintptr_t>(blocks[i]) % 16 != 0)
            {
                std::printf("%s: block %d of %zu bytes is %p\n", name, i, gSizes.sizes[i], blocks[i]);
                for (int j = i - 1; j >= 0; --j)
                    context.Free(blocks[j]);
                Allocator::ThreadEnd();
                return false;
            }
            memset(blocks[i], i + 1, gSizes.sizes[i]);
        }
        for (int i = 0; i < kBatch; ++i)
            for (size_t b = 0; b < gSizes.sizes[i]; ++b)
                if (static_cast<const unsigned char*>(blocks[i])[b] != (unsigned char)(i + 1))
                {
                    std::printf("%s: block %d was overwritten at byte %zu\n", name, i, b);
                    sound = false;
                    break;
                }
        for (int i = kBatch - 1; i >= 0; --i)
            context.Free(blocks[i]);
        if (live != nullptr && live() != before)
        {
            std::printf("%s: %zu bytes live after the batch, %zu before\n", name, live(), before);
            sound = false;
        }
    }
    Allocator::ThreadEnd();
    return sound;
}

size_t ThreadStackLive() { return ThreadStack::Instance().GetAllocatedMemorySize(); }
size_t TempLabelLive() { return GetMemoryManager().GetTempAllocator()->GetCurrentAllocator()->GetAllocatedMemorySize(); }
size_t DefaultHeapLive() { return DefaultHeap::Instance().GetAllocatedMemorySize(); }
size_t TlsfHeapLive() { return TlsfHeap::Instance().GetAllocatedMemorySize(); }
size_t BumpLive()
{
    return Bump::Instance().IsEmpty() ? 0 : 1;
}

bool EverySideIsSound()
{
    bool sound = BatchIsSound<PlatformMalloc>("malloc", nullptr);
    sound = BatchIsSound<LabelledDefault>("kMemDefault label", nullptr) && sound;
    sound = BatchIsSound<LabelledTemp>("kMemTempAlloc label", TempLabelLive) && sound;
    sound = BatchIsSound<LabelledNewDelete>("kMemNewDelete label", nullptr) && sound;
    sound = BatchIsSound<GlobalNewDelete>("global new/delete", nullptr) && sound;
    sound = BatchIsSound<DefaultHeap>("VexelDefaultAllocator", DefaultHeapLive) && sound;
    sound = BatchIsSound<ThreadStack>("stack allocator", ThreadStackLive) && sound;
    sound = BatchIsSound<TlsfHeap>("DynamicHeapAllocator", TlsfHeapLive) && sound;
    sound = BatchIsSound<Bump>("minimal bump allocator", BumpLive) && sound;
    return sound;
}

vexel::bench::MedianRatio OverPeer(const char* label, const char* name, int threads, double goal, const char* peer,
                                   const char* counter)
{
    const std::string benchmark = std::string("SmallMixed/") + name + "/manual_time/threads:" + std::to_string(threads);
    return {std::string(label) + ", " + std::to_string(threads) + (threads == 1 ? " thread" : " threads") +
                ", time / " + peer,
            {benchmark, "tested_ns"},
            {benchmark, counter},
            goal};
}

vexel::bench::MedianRatio OverMalloc(const char* label, const char* name, int threads, double goal)
{
    return OverPeer(label, name, threads, goal, "malloc's", "malloc_ns");
}

// The stack allocator against its floor, the minimal bump allocator, both
// in the same iterations.
vexel::bench::MedianRatio OverBump(int threads, double goal)
{
    return OverPeer("stack allocator", "StackAllocator/OverMinimalBump", threads, goal, "the minimal bump allocator's",
                    "bump_ns");
}

// The slowest repetition's ratio of the same pair: each repetition of the
// threaded runs starts its threads anew, and one whose threads share an
// arena's lock is slow where the median may not show it.
vexel::bench::MedianRatio SlowestOverMalloc(const char* label, const char* name, int threads, double goal)
{
    vexel::bench::MedianRatio ratio = OverMalloc(label, name, threads, goal);
    ratio.label += ", slowest repetition";
    ratio.slowest = true;
    return ratio;
}
}

// The memory manager is started (in RunBenchmarks) as runtime
// initialisation starts it: the labelled rows and the global operators
// reach the allocators of a running engine. Every side's batch is checked
// before anything is timed.
int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(argc, argv,
                                       {OverMalloc("global new/delete", "GlobalNewDelete", 1, 1.5),
                                        OverMalloc("global new/delete", "GlobalNewDelete", 4, 2.0),
                                        OverMalloc("kMemNewDelete label", "Labelled/kMemNewDelete", 1, 1.5),
                                        OverMalloc("kMemNewDelete label", "Labelled/kMemNewDelete", 4, 2.0),
                                        OverMalloc("kMemDefault label", "Labelled/kMemDefault", 1, 1.5),
                                        OverMalloc("kMemDefault label", "Labelled/kMemDefault", 4, 1.5),
                                        OverMalloc("kMemTempAlloc label", "Labelled/kMemTempAlloc", 1, 0.0),
                                        OverMalloc("kMemTempAlloc label", "Labelled/kMemTempAlloc", 4, 0.0),
                                        OverMalloc("VexelDefaultAllocator", "VexelDefaultAllocator", 1, 0.0),
                                        OverMalloc("VexelDefaultAllocator", "VexelDefaultAllocator", 4, 0.0),
                                        OverMalloc("stack allocator", "StackAllocator", 1, 0.25),
                                        OverMalloc("stack allocator", "StackAllocator", 4, 0.25),
                                        OverMalloc("minimal bump allocator (the stack's floor)", "MinimalBump", 1, 0.0),
                                        OverMalloc("minimal bump allocator (the stack's floor)", "MinimalBump", 4, 0.0),
                                        OverBump(1, 0.0),
                                        OverBump(4, 0.0),
                                        OverMalloc("DynamicHeapAllocator", "DynamicHeapAllocator", 1, 2.0),
                                        OverMalloc("DynamicHeapAllocator", "DynamicHeapAllocator", 4, 2.0),
                                        SlowestOverMalloc("DynamicHeapAllocator", "DynamicHeapAllocator", 1, 2.0),
                                        SlowestOverMalloc("DynamicHeapAllocator", "DynamicHeapAllocator", 4, 2.0)},
                                       EverySideIsSound);
}
