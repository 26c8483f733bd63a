// The engine's allocators against the platform's malloc/free on one
// workload: batches of 64 small blocks of mixed sizes (8 to 512 bytes),
// allocated, touched and released in reverse order, as scratch memory is.
// Each allocator runs on one thread and on four; the default allocator and
// the pool heap are shared by the threads, each thread has its own stack.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/VexelDefaultAllocator.h"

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
    static void* Allocate(size_t size) { return malloc(size); }
    static void Free(void* p) { free(p); }
};

struct DefaultHeap
{
    static VexelDefaultAllocator<LowLevelAllocator>& Instance()
    {
        static VexelDefaultAllocator<LowLevelAllocator> allocator("ALLOC_DEFAULT");
        return allocator;
    }
    static void* Allocate(size_t size) { return Instance().Allocate(size, 16); }
    static void Free(void* p) { Instance().Deallocate(p); }
};

struct ThreadStack
{
    static StackAllocator& Instance()
    {
        thread_local StackAllocator stack(0x10000, "ALLOC_TEMP_THREAD");
        return stack;
    }
    static void* Allocate(size_t size) { return Instance().Allocate(size, 16); }
    static void Free(void* p) { Instance().Deallocate(p); }
};

struct TlsfHeap
{
    static DynamicHeapAllocator<LowLevelAllocator>& Instance()
    {
        static DynamicHeapAllocator<LowLevelAllocator> heap(0x100000, 0, true, "ALLOC_FALLBACK");
        return heap;
    }
    static void* Allocate(size_t size) { return Instance().Allocate(size, 16); }
    static void Free(void* p) { Instance().Deallocate(p); }
};

template <class Allocator>
void SmallMixed(benchmark::State& state)
{
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
        {
            blocks[i] = Allocator::Allocate(gSizes.sizes[i]);
            static_cast<char*>(blocks[i])[0] = (char)i;
        }
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i)
            Allocator::Free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
}

BENCHMARK_TEMPLATE(SmallMixed, PlatformMalloc)->Name("SmallMixed/malloc")->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(SmallMixed, DefaultHeap)->Name("SmallMixed/VexelDefaultAllocator")->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(SmallMixed, ThreadStack)->Name("SmallMixed/StackAllocator")->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(SmallMixed, TlsfHeap)->Name("SmallMixed/DynamicHeapAllocator")->Threads(1)->Threads(4)->UseRealTime();

BENCHMARK_MAIN();
