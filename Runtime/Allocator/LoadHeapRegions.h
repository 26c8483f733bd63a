// LoadHeapRegions: heaps of their own for the blocks a level read makes, so
// that the objects of one level lie together in memory whatever the level
// before left behind.
//
// A level read runs while the previous level is still alive (and is being
// unloaded on the main thread beside it). In one shared heap the new level
// is placed into the holes the old one leaves as it goes, and after a few
// loads the objects of a level lie scattered over many more pages than
// needed, which every later walk over them pays for. Here two regions are
// used in turn: a read opens the region with the fewest live blocks, the
// one the level before the previous one emptied, and finds it whole while
// the previous level is freed in the other.
//
// Each region is one two-level segregated-fit heap over a range of address
// space reserved at the first read (pages are only taken as they are
// touched), under a lock of its own: a block is freed into the region whose
// range holds it, from any thread and at any time. The space a region's
// freed blocks leave is used again by the next read that opens it, so the
// memory of the regions is bounded by the largest levels read, however many
// loads there are. A request the open region cannot serve (too large, or the
// region full) goes to the platform as before.
//
// Only the low-level blocks of the engine's allocators (LowLevelAllocator)
// that the thread with an open region asks for go there, not the pools and
// bookkeeping of heaps (LoadHeap::ScopedBypass); the low-level layer's free
// and resize hand a region's block back to it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"

class LoadHeapRegions
{
public:
    static constexpr int kRegionCount = 2;
    // Larger requests (whole arrays) go to the platform: they are few, and
    // would hold much of a region's space for long.
    static constexpr size_t kLargestRegionBlock = 64 * 1024;
    // Bytes before a region block's user memory: its size, then the heap
    // block it lies in (the low-level layer's header is 16 bytes too).
    static constexpr size_t kHeaderSize = 16;

    // regionBytes: the address space of each region.
    explicit constexpr LoadHeapRegions(size_t regionBytes) : m_RegionBytes(regionBytes) {}
    ~LoadHeapRegions();
    LoadHeapRegions(const LoadHeapRegions&) = delete;
    LoadHeapRegions& operator=(const LoadHeapRegions&) = delete;

    // The regions behind the low-level layer.
    static LoadHeapRegions& Process();

    // The calling thread's small low-level blocks come from a region until
    // the matching Close; opens nest (the outermost chooses the region).
    // Returns the region opened, -1 when the regions are not available
    // (no address space, or the system heap serves every block).
    int Open();
    void Close();
    // The region the calling thread has open, -1 for none.
    int OpenRegion() const;

    // Opens a region for a scope.
    class Scope
    {
    public:
        explicit Scope(LoadHeapRegions& regions) : m_Regions(regions) { m_Regions.Open(); }
        ~Scope() { m_Regions.Close(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LoadHeapRegions& m_Regions;
    };

    // A block of `size` bytes (16-aligned, with a low-level header holding
    // the size) from the calling thread's open region; null when it has
    // none open, the request is too large or the region is full.
    __attribute__((always_inline)) void* AllocateForCallingThread(size_t size)
    {
        const LoadHeap::ThreadState& state = LoadHeap::tState;
        if (__builtin_expect(state.owner != this, 1))
            return nullptr;
        return Allocate(state.region, size);
    }

    // Whether p lies in a region (its blocks, freed or not).
    __attribute__((always_inline)) bool Holds(const void* p) const
    {
        // The span is published after the base: a span read means a base.
        const uintptr_t span = m_Span.load(std::memory_order_acquire);
        return reinterpret_cast<uintptr_t>(p) - m_Base.load(std::memory_order_relaxed) < span;
    }
    int RegionOf(const void* p) const;

    // p: a block of a region (Holds), from any thread.
    void Free(void* p);
    // A region block resized: in place when its heap block has room, else
    // moved to where the calling thread allocates (its open region or the
    // platform). Null when no memory could be had (p stays alive).
    void* Reallocate(void* p, size_t size);
    static size_t SizeOf(const void* p);

    // Statistics of one region.
    size_t GetLiveBlocks(int region) const;
    size_t GetLiveBytes(int region) const;
    // Bytes from the region's start to the end of the highest block it ever
    // handed out: the part of its address space that may hold pages.
    size_t GetHighWaterBytes(int region) const;
    // The times a region was chosen by an outermost Open.
    size_t GetOpenCount(int region) const;
    bool CheckIntegrity();

private:
    struct Region
    {
        DynamicHeap::ArenaLock lock;
        tlsf_t heap = nullptr;
        char* begin = nullptr;
        std::atomic<size_t> liveBlocks{0};
        std::atomic<size_t> liveBytes{0};
        std::atomic<size_t> highWater{0};
        std::atomic<size_t> opens{0};
    };
    typedef LoadHeap::ThreadState ThreadState;

    bool Reserve();
    void* Allocate(int region, size_t size);

    size_t m_RegionBytes;
    std::atomic<uintptr_t> m_Base{0};
    std::atomic<uintptr_t> m_Span{0};
    std::atomic<bool> m_Reserved{false};
    std::atomic<bool> m_Unavailable{false};
    DynamicHeap::ArenaLock m_ReserveLock;
    Region m_Regions[kRegionCount];
};
