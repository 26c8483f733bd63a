// The managed heap (see ManagedHeap.h): the reserved range, its slabs and
// free lists, the two bit maps, and the script objects' operator new and
// delete over them.
//
// Sections: sanitizers; the range; size classes; blocks; bit maps; script
// objects.
#include "Platform/ScriptRuntime/ManagedHeap.h"

#include <sys/mman.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <new>

#include "Platform/ScriptRuntime/ScriptObject.h"

// ---- Sanitizers ---------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
#define VX_MANAGED_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_MANAGED_HEAP_ASAN 1
#endif
#endif
#ifndef VX_MANAGED_HEAP_ASAN
#define VX_MANAGED_HEAP_ASAN 0
#endif

#if VX_MANAGED_HEAP_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace vx
{
namespace managed
{
namespace
{
// ---- The range --------------------------------------------------------------------------

constexpr size_t kRangeBytes = size_t(1) << 33;
constexpr size_t kPageShift = 16;
constexpr size_t kPageBytes = size_t(1) << kPageShift;
constexpr size_t kPageCount = kRangeBytes / kPageBytes;
// One bit per word of eight bytes.
constexpr size_t kBitmapBytes = kRangeBytes / 64;
constexpr size_t kSystemPage = 4096;

// ---- Size classes -----------------------------------------------------------------------

constexpr size_t kSmallStep = 16;
constexpr size_t kSmallLargest = 256;
constexpr size_t kSmallClasses = kSmallLargest / kSmallStep;
constexpr size_t kLargest = size_t(1) << 20;
// Four classes to each doubling from 256 to 1 MiB.
constexpr size_t kClassCount = kSmallClasses + 4 * 12;
constexpr uint16_t kNoClass = UINT16_MAX;

size_t ClassOf(size_t size)
{
    if (size <= kSmallLargest)
        return size == 0 ? 0 : (size - 1) / kSmallStep;
    // size lies in (power, 2 * power].
    const int bits = 64 - __builtin_clzll(uint64_t(size - 1));
    const size_t power = size_t(1) << (bits - 1);
    const size_t quarter = power / 4;
    const size_t step = (size - power + quarter - 1) / quarter;
    return kSmallClasses + size_t(bits - 1 - 8) * 4 + (step - 1);
}

size_t ClassSize(size_t klass)
{
    if (klass < kSmallClasses)
        return (klass + 1) * kSmallStep;
    const size_t doubling = (klass - kSmallClasses) / 4, step = (klass - kSmallClasses) % 4 + 1;
    const size_t power = kSmallLargest << doubling;
    return power + step * (power / 4);
}

size_t SlabBytes(size_t classSize) { return classSize <= kPageBytes ? kPageBytes : (classSize + kPageBytes - 1) & ~(kPageBytes - 1); }

// Each class's size, its blocks per slab and a reciprocal of its size:
// finding the block of an address is asked for every object of every
// collection, and a multiplication is cheaper than a division. With
// offsets below 2^21 and sizes up to 2^20, (offset * m) >> 44 with
// m = ceil(2^44 / size) is the exact quotient.
constexpr int kReciprocalShift = 44;
struct ClassFacts
{
    uint32_t size;
    uint32_t blocks;
    uint64_t reciprocal;
};

const ClassFacts* Facts()
{
    static const auto* facts = [] {
        auto* made = new ClassFacts[kClassCount];
        for (size_t klass = 0; klass < kClassCount; ++klass)
        {
            const size_t size = ClassSize(klass);
            made[klass] = ClassFacts{uint32_t(size), uint32_t(SlabBytes(size) / size),
                                     ((uint64_t(1) << kReciprocalShift) + size - 1) / size};
        }
        return made;
    }();
    return facts;
}

// ---- Blocks -------------------------------------------------------------------------------

// What each page of the range holds: the slab that starts at page first,
// of blocks of class klass.
struct PageInfo
{
    uint32_t first;
    uint16_t klass;
};

struct SizeClass
{
    // Given back blocks: a list through the blocks, or under the
    // sanitizer a queue whose oldest blocks are given out again once
    // enough wait behind them.
    void* free = nullptr;
#if VX_MANAGED_HEAP_ASAN
    std::deque<void*> waiting;
#endif
    // The rest of the current slab.
    char* next = nullptr;
    char* end = nullptr;
};

struct Heap
{
    std::mutex mutex;
    char* base = nullptr;
    PageInfo* pages = nullptr;
    uint64_t* references = nullptr;
    uint64_t* objects = nullptr;
    // Pages carved so far.
    size_t used = 0;
    SizeClass classes[kClassCount];
};

// Made on first use and never destroyed: objects may be released by other
// static objects' destructors at exit.
Heap& TheHeap()
{
    static Heap* heap = [] {
        Heap* made = new Heap;
        const int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
        void* range = mmap(nullptr, kRangeBytes, PROT_NONE, flags, -1, 0);
        void* pages = mmap(nullptr, kPageCount * sizeof(PageInfo), PROT_READ | PROT_WRITE, flags, -1, 0);
        void* references = mmap(nullptr, kBitmapBytes, PROT_NONE, flags, -1, 0);
        void* objects = mmap(nullptr, kBitmapBytes, PROT_NONE, flags, -1, 0);
        if (range == MAP_FAILED || pages == MAP_FAILED || references == MAP_FAILED || objects == MAP_FAILED)
        {
            // Without the range every block is the global operator new's.
            for (auto [p, bytes] : {std::pair{range, kRangeBytes}, {pages, kPageCount * sizeof(PageInfo)},
                                    {references, kBitmapBytes}, {objects, kBitmapBytes}})
                if (p != MAP_FAILED)
                    munmap(p, bytes);
            return made;
        }
        made->base = static_cast<char*>(range);
        made->pages = static_cast<PageInfo*>(pages);
        for (size_t i = 0; i < kPageCount; ++i)
            made->pages[i].klass = kNoClass;
        made->references = static_cast<uint64_t*>(references);
        made->objects = static_cast<uint64_t*>(objects);
        gRange.references.store(made->references, std::memory_order_relaxed);
        gRange.begin = uintptr_t(range);
        gRange.size = kRangeBytes;
        return made;
    }();
    return *heap;
}

// The range is reserved while the program starts, before any thread is
// made, so that every reader sees it set before the first block exists.
[[maybe_unused]] const bool gReserved = (TheHeap(), true);

// Makes the pages from offset on readable and writable, with the parts of
// the bit maps that describe them.
bool Commit(Heap& heap, size_t offset, size_t bytes)
{
    if (mprotect(heap.base + offset, bytes, PROT_READ | PROT_WRITE) != 0)
        return false;
    const size_t mapBegin = offset / 64 / kSystemPage * kSystemPage;
    const size_t mapEnd = ((offset + bytes) / 64 + kSystemPage - 1) / kSystemPage * kSystemPage;
    for (uint64_t* map : {heap.references, heap.objects})
        if (mprotect(reinterpret_cast<char*>(map) + mapBegin, mapEnd - mapBegin, PROT_READ | PROT_WRITE) != 0)
            return false;
#if VX_MANAGED_HEAP_ASAN
    // What the heap's objects hold keeps memory alive in the leak check.
    __lsan_register_root_region(heap.base + offset, bytes);
    ASAN_POISON_MEMORY_REGION(heap.base + offset, bytes);
#endif
    return true;
}

// A new slab for the class; false when the range is used up.
bool AddSlab(Heap& heap, size_t klass)
{
    const size_t classSize = ClassSize(klass);
    const size_t bytes = SlabBytes(classSize);
    const size_t pageCount = bytes / kPageBytes;
    if (heap.used + pageCount > kPageCount || !Commit(heap, heap.used * kPageBytes, bytes))
        return false;
    for (size_t i = 0; i < pageCount; ++i)
        heap.pages[heap.used + i] = PageInfo{uint32_t(heap.used), uint16_t(klass)};
    SizeClass& sizeClass = heap.classes[klass];
    sizeClass.next = heap.base + heap.used * kPageBytes;
    sizeClass.end = sizeClass.next + bytes / classSize * classSize;
    heap.used += pageCount;
    return true;
}

void* TakeBlock(Heap& heap, size_t klass)
{
    SizeClass& sizeClass = heap.classes[klass];
#if VX_MANAGED_HEAP_ASAN
    constexpr size_t kWaitingBytes = size_t(1) << 20;
    if (!sizeClass.waiting.empty() && sizeClass.waiting.size() * ClassSize(klass) > kWaitingBytes)
    {
        void* block = sizeClass.waiting.front();
        sizeClass.waiting.pop_front();
        return block;
    }
#else
    if (void* block = sizeClass.free)
    {
        sizeClass.free = *static_cast<void**>(block);
        return block;
    }
#endif
    if (sizeClass.next == sizeClass.end && !AddSlab(heap, klass))
        return nullptr;
    void* block = sizeClass.next;
    sizeClass.next += ClassSize(klass);
    return block;
}

// ---- Bit maps ---------------------------------------------------------------------------------

std::atomic_ref<uint64_t> MapWord(uint64_t* map, size_t word) { return std::atomic_ref<uint64_t>(map[word >> 6]); }

size_t WordOf(const void* p)
{
    return (uintptr_t(p) - gRange.begin) >> 3;
}

void Set(uint64_t* map, const void* p)
{
    const size_t word = WordOf(p);
    MapWord(map, word).fetch_or(uint64_t(1) << (word & 63), std::memory_order_relaxed);
}

void Clear(uint64_t* map, const void* p)
{
    const size_t word = WordOf(p);
    MapWord(map, word).fetch_and(~(uint64_t(1) << (word & 63)), std::memory_order_relaxed);
}

// Clears the marks of [begin, begin + size), whole words of eight bytes.
// Nearly always there is none left to clear: a word is changed only then.
void ClearRange(uint64_t* map, const void* begin, size_t size)
{
    const size_t first = WordOf(begin), last = first + size / 8;
    for (size_t word = first; word < last;)
    {
        const size_t bit = word & 63;
        const size_t count = std::min<size_t>(64 - bit, last - word);
        const uint64_t mask = count == 64 ? ~uint64_t(0) : ((uint64_t(1) << count) - 1) << bit;
        std::atomic_ref<uint64_t> marks = MapWord(map, word);
        if ((marks.load(std::memory_order_relaxed) & mask) != 0)
            marks.fetch_and(~mask, std::memory_order_relaxed);
        word += count;
    }
}
}  // namespace

// ---- Blocks, marks ----------------------------------------------------------------------------

void* Allocate(size_t size)
{
    Heap& heap = TheHeap();
    if (size <= kLargest && heap.base != nullptr)
    {
        const size_t klass = ClassOf(size);
        void* block;
        {
            std::lock_guard<std::mutex> lock(heap.mutex);
            block = TakeBlock(heap, klass);
        }
        if (block != nullptr)
        {
#if VX_MANAGED_HEAP_ASAN
            ASAN_UNPOISON_MEMORY_REGION(block, size);
#endif
            return block;
        }
    }
    return ::operator new(size);
}

void Free(void* block, size_t size) noexcept
{
    if (block == nullptr)
        return;
    if (!Contains(block))
    {
        ::operator delete(block);
        return;
    }
    Heap& heap = TheHeap();
    const size_t klass = ClassOf(size);
    const size_t classSize = ClassSize(klass);
    // A variable that was never destroyed must not be taken for one in
    // the block's next life. (An object's own mark goes with the object.)
    ClearRange(heap.references, block, classSize);
    std::lock_guard<std::mutex> lock(heap.mutex);
    SizeClass& sizeClass = heap.classes[klass];
#if VX_MANAGED_HEAP_ASAN
    ASAN_POISON_MEMORY_REGION(block, classSize);
    sizeClass.waiting.push_back(block);
#else
    *static_cast<void**>(block) = sizeClass.free;
    sizeClass.free = block;
#endif
}

bool BlockOf(const void* p, const void*& begin, size_t& size)
{
    if (!Contains(p))
        return false;
    const Heap& heap = TheHeap();
    const size_t offset = uintptr_t(p) - uintptr_t(heap.base);
    const size_t page = offset >> kPageShift;
    const PageInfo info = heap.pages[page];
    if (info.klass == kNoClass)
        return false;
    const ClassFacts& facts = Facts()[info.klass];
    const uint64_t inSlab = offset - size_t(info.first) * kPageBytes;
    const uint64_t index = (inSlab * facts.reciprocal) >> kReciprocalShift;
    if (index >= facts.blocks)
        return false;
    begin = heap.base + size_t(info.first) * kPageBytes + index * facts.size;
    size = facts.size;
    return true;
}

void MarkObject(const void* object) noexcept { Set(TheHeap().objects, object); }
void UnmarkObject(const void* object) noexcept { Clear(TheHeap().objects, object); }

bool IsObjectAt(const void* p)
{
    if (!Contains(p) || (uintptr_t(p) & 7) != 0)
        return false;
    const size_t word = WordOf(p);
    const Heap& heap = TheHeap();
    if (heap.pages[(uintptr_t(p) - uintptr_t(heap.base)) >> kPageShift].klass == kNoClass)
        return false;
    return (MapWord(heap.objects, word).load(std::memory_order_relaxed) >> (word & 63) & 1) != 0;
}

void ForEachReference(const void* begin, size_t size, ReferenceVisitor visit, void* userData)
{
    if (!Contains(begin) || size < 8)
        return;
    const Heap& heap = TheHeap();
    const size_t first = WordOf(begin), last = first + size / 8;
    for (size_t word = first; word < last;)
    {
        const size_t bit = word & 63;
        const size_t count = std::min<size_t>(64 - bit, last - word);
        uint64_t marks = MapWord(heap.references, word).load(std::memory_order_relaxed) >> bit;
        if (count < 64)
            marks &= (uint64_t(1) << count) - 1;
        while (marks != 0)
        {
            const size_t at = size_t(__builtin_ctzll(marks));
            visit(heap.base + (word + at) * 8, userData);
            marks &= marks - 1;
        }
        word += count;
    }
}
}  // namespace managed

// ---- Script objects -----------------------------------------------------------------------

void* ScriptObject::operator new(std::size_t size) { return managed::Allocate(size); }

void ScriptObject::operator delete(void* p, std::size_t size) noexcept { managed::Free(p, size); }
}  // namespace vx
