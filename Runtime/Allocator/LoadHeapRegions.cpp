// The heap regions of level reads (see LoadHeapRegions.h).
#include "Runtime/Allocator/LoadHeapRegions.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/SystemHeap.h"
#include "Runtime/Allocator/tlsf.h"

namespace
{
// Address space only: pages are taken as blocks touch them. Twice the
// largest level the game reads leaves room for the holes of the ones before.
constexpr size_t kProcessRegionBytes = size_t(1) << 30;

// Never destroyed: blocks of a region may be freed by the last static
// destructors of the process.
union ProcessRegions
{
    // Being constexpr, this lets constinit build the object before any code runs, so a static
    // initializer that allocates finds it ready whatever the initialization order.
    constexpr ProcessRegions() : regions(kProcessRegionBytes) {}
    // A union does not destroy its members by itself, so this empty body leaves the regions mapped
    // at exit.
    ~ProcessRegions() {}
    LoadHeapRegions regions;
};
constinit ProcessRegions gProcessRegions;

// The heap block behind a user pointer, and the user size, in its header.
struct RegionHeader
{
    size_t size;
    // Kept because the user pointer may start 16 or 24 bytes after it, so it cannot be worked out
    // from that pointer.
    void* block;
};
static_assert(sizeof(RegionHeader) == LoadHeapRegions::kHeaderSize, "a region header is as large as a low-level one");

// The header ends exactly where the user memory begins; p must come from Allocate.
RegionHeader& HeaderOf(const void* p)
{
    return *reinterpret_cast<RegionHeader*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(RegionHeader));
}

// The heap gives 8-aligned blocks: 8 more bytes let the user memory start
// on 16 bytes after its header.
constexpr size_t kAlignmentSlack = 8;
}

LoadHeapRegions& LoadHeapRegions::Process()
{
    return gProcessRegions.regions;
}

LoadHeapRegions::~LoadHeapRegions()
{
    if (!m_Reserved.load(std::memory_order_acquire))
        return;
    // The heaps go before the mapping, since each one was created inside it.
    for (Region& region : m_Regions)
        tlsf_destroy(region.heap);
    munmap(reinterpret_cast<void*>(m_Base.load(std::memory_order_relaxed)), m_Span.load(std::memory_order_relaxed));
}

bool LoadHeapRegions::Reserve()
{
    if (m_Reserved.load(std::memory_order_acquire))
        return true;
    // A failed reservation is remembered, so later calls answer without taking the lock or mapping
    // again.
    if (m_Unavailable.load(std::memory_order_acquire))
        return false;
    DynamicHeap::ScopedArenaLock lock(m_ReserveLock, true);
    if (m_Reserved.load(std::memory_order_relaxed))
        return true;
    const size_t span = m_RegionBytes * kRegionCount;
    void* memory = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
    {
        m_Unavailable.store(true, std::memory_order_release);
        return false;
    }
    char* begin = static_cast<char*>(memory);
    for (int i = 0; i < kRegionCount; ++i)
    {
        Region& region = m_Regions[i];
        region.begin = begin + size_t(i) * m_RegionBytes;
        region.heap = tlsf_create(region.begin, m_RegionBytes);
        if (region.heap == nullptr)
        {
            // Only the heaps before i exist at this point.
            for (int j = 0; j < i; ++j)
                tlsf_destroy(m_Regions[j].heap);
            munmap(memory, span);
            m_Unavailable.store(true, std::memory_order_release);
            return false;
        }
    }
    // Base and span are stored before the flag's release, so a thread that reads m_Reserved as
    // true with acquire sees both, and the regions' heaps too.
    m_Base.store(reinterpret_cast<uintptr_t>(begin), std::memory_order_relaxed);
    m_Span.store(span, std::memory_order_release);
    m_Reserved.store(true, std::memory_order_release);
    return true;
}

// Returns the region index, or -1 when the thread gets no region. Nested opens stay in the region
// of the outermost one, and each successful Open needs its own Close.
int LoadHeapRegions::Open()
{
    ThreadState& state = LoadHeap::tState;
    if (state.depth > 0)
    {
        // The thread state is shared by all instances, so a thread inside another instance's
        // region is turned away with its state untouched.
        if (state.owner != this)
            return -1;
        state.depth += 1;
        return state.region;
    }
    // The address-sanitizer build checks system blocks only.
    if (UsesSystemHeap() || !Reserve())
        return -1;
    // The region with the fewest live blocks: the one whose level is gone,
    // while the other may hold the level being replaced.
    int chosen = 0;
    // The counts are read without locks, so the choice is a best guess; threads that pick the same
    // region are kept apart by its lock. Counts of 5 and 0 choose region 1, and a tie keeps the
    // lower index.
    for (int i = 1; i < kRegionCount; ++i)
        if (m_Regions[i].liveBlocks.load(std::memory_order_relaxed) <
            m_Regions[chosen].liveBlocks.load(std::memory_order_relaxed))
            chosen = i;
    m_Regions[chosen].opens.fetch_add(1, std::memory_order_relaxed);
    state.owner = this;
    state.region = chosen;
    state.depth = 1;
    return chosen;
}

void LoadHeapRegions::Close()
{
    ThreadState& state = LoadHeap::tState;
    // A Close after an Open that returned -1 for another owner must not lower that owner's depth.
    if (state.owner != this || state.depth == 0)
        return;
    if (--state.depth == 0)
        state = ThreadState();
}

int LoadHeapRegions::OpenRegion() const
{
    const ThreadState& state = LoadHeap::tState;
    return state.owner == this ? state.region : -1;
}

int LoadHeapRegions::RegionOf(const void* p) const
{
    if (!Holds(p))
        return -1;
    // With regions of 1 GiB, an offset of 0x40000010 from the base gives index 1.
    return int((reinterpret_cast<uintptr_t>(p) - m_Base.load(std::memory_order_relaxed)) / m_RegionBytes);
}

// Null means too large or no space left, and the caller has to look elsewhere. The index must come
// from a reserved region.
void* LoadHeapRegions::Allocate(int index, size_t size)
{
    if (size > kLargestRegionBlock)
        return nullptr;
    Region& region = m_Regions[index];
    // For 100 bytes this asks for 124. A block at an address ending in 8 puts the user memory 24
    // bytes in, and 24 + 100 just fits.
    const size_t blockSize = size + sizeof(RegionHeader) + kAlignmentSlack;
    void* block;
    {
        DynamicHeap::ScopedArenaLock lock(region.lock, true);
        block = tlsf_malloc(region.heap, blockSize);
        if (block == nullptr)
            return nullptr;
        // A plain load and store is enough because every writer holds the region's lock; the
        // atomics serve the getters, which take none.
        region.liveBlocks.store(region.liveBlocks.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        region.liveBytes.store(region.liveBytes.load(std::memory_order_relaxed) + size, std::memory_order_relaxed);
        const size_t end = static_cast<char*>(block) + tlsf_block_size(block) - region.begin;
        if (end > region.highWater.load(std::memory_order_relaxed))
            region.highWater.store(end, std::memory_order_relaxed);
    }
    const uintptr_t user = (reinterpret_cast<uintptr_t>(block) + sizeof(RegionHeader) + 15) & ~uintptr_t(15);
    void* p = reinterpret_cast<void*>(user);
    HeaderOf(p) = RegionHeader{size, block};
    return p;
}

void LoadHeapRegions::Free(void* p)
{
    // The region follows from the address, not from the thread's state, so any thread may free the
    // block. p must lie in a region.
    Region& region = m_Regions[RegionOf(p)];
    // Copied, not referenced: once freed, the header's memory belongs to the heap, which may
    // overwrite it.
    const RegionHeader header = HeaderOf(p);
    DynamicHeap::ScopedArenaLock lock(region.lock, true);
    tlsf_free(region.heap, header.block);
    region.liveBlocks.store(region.liveBlocks.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    region.liveBytes.store(region.liveBytes.load(std::memory_order_relaxed) - header.size, std::memory_order_relaxed);
}

void* LoadHeapRegions::Reallocate(void* p, size_t size)
{
    RegionHeader& header = HeaderOf(p);
    const size_t oldSize = header.size;
    // Bytes from p to the end of the block, which can exceed the size asked for thanks to slack
    // and rounding.
    const size_t room =
        tlsf_block_size(header.block) - size_t(static_cast<char*>(p) - static_cast<char*>(header.block));
    // Shrinking, even to 0, also stays in place and gives no memory back to the heap.
    if (size <= room)
    {
        Region& region = m_Regions[RegionOf(p)];
        DynamicHeap::ScopedArenaLock lock(region.lock, true);
        region.liveBytes.store(region.liveBytes.load(std::memory_order_relaxed) - oldSize + size,
                               std::memory_order_relaxed);
        header.size = size;
        return p;
    }
    void* moved = AllocateForCallingThread(size);
    // The result may thus lie outside every region, so its owner must be looked up afresh.
    if (moved == nullptr)
        moved = MemoryManager::LowLevelAllocate(size);
    // The old block is still live and unchanged here.
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, p, std::min(oldSize, size));
    Free(p);
    return moved;
}

size_t LoadHeapRegions::SizeOf(const void* p)
{
    // The size last asked for, not the room the block has.
    return HeaderOf(p).size;
}

size_t LoadHeapRegions::GetLiveBlocks(int region) const
{
    return m_Regions[region].liveBlocks.load(std::memory_order_relaxed);
}

size_t LoadHeapRegions::GetLiveBytes(int region) const
{
    return m_Regions[region].liveBytes.load(std::memory_order_relaxed);
}

size_t LoadHeapRegions::GetHighWaterBytes(int region) const
{
    // Offset of the furthest block end reached so far; frees do not lower it.
    return m_Regions[region].highWater.load(std::memory_order_relaxed);
}

size_t LoadHeapRegions::GetOpenCount(int region) const
{
    // Counts outermost opens only, as nested ones return before the increment.
    return m_Regions[region].opens.load(std::memory_order_relaxed);
}

bool LoadHeapRegions::CheckIntegrity()
{
    if (!m_Reserved.load(std::memory_order_acquire))
        return true;
    bool sound = true;
    for (Region& region : m_Regions)
    {
        DynamicHeap::ScopedArenaLock lock(region.lock, true);
        // The check stands left of && so that it runs for every region, even after one has failed.
        sound = tlsf_check_heap(region.heap) == 0 && sound;
    }
    return sound;
}
