// BaseAllocator: the interface every allocator of the memory manager offers,
// with the statistics all of them keep, and the block header shared by the
// engine's own heaps.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

// A statistic with one writer at a time (the allocator's lock or its owning
// thread) that other threads may read while it changes.
class AllocatorStatistic
{
public:
    size_t Get() const { return m_Value.load(std::memory_order_relaxed); }
    void Add(size_t amount) { m_Value.store(Get() + amount, std::memory_order_relaxed); }
    void Subtract(size_t amount) { m_Value.store(Get() - amount, std::memory_order_relaxed); }
    void Set(size_t value) { m_Value.store(value, std::memory_order_relaxed); }
    void Raise(size_t value) { if (value > Get()) Set(value); }

private:
    std::atomic<size_t> m_Value{0};
};

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() {}
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    virtual void* Allocate(size_t size, int align) = 0;
    virtual void* Reallocate(void* p, size_t size, int align);
    virtual void Deallocate(void* p) = 0;
    virtual bool Contains(const void* p) = 0;
    virtual bool IsAssigned() const { return true; }
    virtual bool CheckIntegrity() { return true; }
    virtual bool ValidatePointer(void*) { return true; }
    virtual size_t GetAllocatedMemorySize() const { return m_TotalRequestedBytes.Get(); }
    virtual size_t GetAllocatorSizeTotalUsed() const { return m_TotalRequestedBytes.Get() + m_BookKeepingMemoryUsage.Get(); }
    virtual size_t GetReservedSizeTotal() const { return m_TotalReservedMemory.Get(); }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakRequestedBytes.Get(); }
    virtual void GetFreeBlockCount(int*, int) {}
    virtual void GetUsedBlockCount(int*, int) {}
    virtual size_t GetPtrSize(const void*) const { return 0; }
    virtual void* GetProfilerHeader(const void*) const { return nullptr; }
    virtual const char* GetName() const { return m_Name; }
    virtual void ThreadInitialize(BaseAllocator*) {}
    virtual void ThreadCleanup() {}
    // Gives the blocks the calling thread keeps for reuse back to where they
    // came from; the thread goes on allocating as before.
    virtual void EmptyThreadCache() {}
    virtual void FrameMaintenance(bool) {}
    // Frees p when this allocator owns it: Contains, then Deallocate, which
    // an allocator may do in one step.
    virtual bool TryDeallocate(void* p)
    {
        if (!Contains(p))
            return false;
        Deallocate(p);
        return true;
    }

    virtual size_t GetBookKeepingMemoryUsage() const { return m_BookKeepingMemoryUsage.Get(); }
    virtual size_t GetNumberOfAllocations() const { return m_NumAllocations.Get(); }
    int GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    // A live block of `size` bytes with `overhead` bytes of bookkeeping.
    void RegisterAllocationData(size_t size, size_t overhead)
    {
        const size_t requested = m_TotalRequestedBytes.Get() + size;
        m_TotalRequestedBytes.Set(requested);
        m_BookKeepingMemoryUsage.Add(overhead);
        m_PeakRequestedBytes.Raise(requested);
        m_NumAllocations.Add(1);
    }

    void RegisterDeallocationData(size_t size, size_t overhead)
    {
        m_TotalRequestedBytes.Subtract(size);
        m_BookKeepingMemoryUsage.Subtract(overhead);
        m_NumAllocations.Subtract(1);
    }

    const char* m_Name;
    int m_AllocatorIdentifier;
    AllocatorStatistic m_TotalRequestedBytes;
    AllocatorStatistic m_TotalReservedMemory;
    AllocatorStatistic m_BookKeepingMemoryUsage;
    AllocatorStatistic m_PeakRequestedBytes;
    AllocatorStatistic m_NumAllocations;
};

// The header the engine heaps put in front of each user pointer: one 32-bit
// word, the requested size shifted left by one, bit 0 set when padding
// precedes it; then the word before it holds the padding length. The raw
// block starts at user pointer - 4 - padding.
namespace AllocationHeader
{
// Overhead of one block with the largest padding an alignment allows.
constexpr size_t kOverheadBeyondAlignment = 3;
// The largest size the header word can hold.
constexpr size_t kMaxSize = 0x7FFFFFFFu;

inline uint32_t LoadWord(const void* at)
{
    uint32_t word;
    memcpy(&word, at, sizeof(word));
    return word;
}

inline void StoreWord(void* at, uint32_t word)
{
    memcpy(at, &word, sizeof(word));
}

// size + align + 3 bytes, or 0 when the size cannot be stored or the sum
// would overflow.
inline size_t RawSizeFor(size_t size, int align)
{
    if (size > kMaxSize)
        return 0;
    return size + (size_t)align + kOverheadBeyondAlignment;
}

inline size_t PaddingFor(const void* raw, int align)
{
    return (size_t)(-(intptr_t)((uintptr_t)raw + 4)) & (size_t)(align - 1);
}

// Writes the header into a raw block and returns the user pointer.
inline void* Write(void* raw, size_t size, int align)
{
    char* base = static_cast<char*>(raw);
    const size_t padding = PaddingFor(raw, align);
    if (padding != 0)
        StoreWord(base + padding - 4, (uint32_t)padding);
    StoreWord(base + padding, (uint32_t)(size << 1) | (padding != 0 ? 1u : 0u));
    return base + padding + 4;
}

inline size_t GetSize(const void* user)
{
    return LoadWord(static_cast<const char*>(user) - 4) >> 1;
}

inline size_t GetPadding(const void* user)
{
    const char* header = static_cast<const char*>(user) - 4;
    return (LoadWord(header) & 1u) ? LoadWord(header - 4) : 0;
}

inline void* GetRaw(const void* user)
{
    return const_cast<char*>(static_cast<const char*>(user)) - 4 - GetPadding(user);
}

// Moves the kept bytes of a resized raw block from the old padding to that
// of its new address and rewrites the header; returns the user pointer.
inline void* Rewrite(void* raw, size_t oldPadding, size_t oldSize, size_t size, int align)
{
    const size_t newPadding = PaddingFor(raw, align);
    char* base = static_cast<char*>(raw);
    if (newPadding != oldPadding)
        memmove(base + newPadding + 4, base + oldPadding + 4, oldSize < size ? oldSize : size);
    return Write(raw, size, align);
}

// The raw size for resizing a block in place: that of the new size, and
// never less than what holds the bytes kept at the old padding (more than
// the new size's when the new alignment is smaller than the old); 0 when
// the size cannot be served.
inline size_t RawSizeForResize(const void* user, size_t size, int align)
{
    const size_t rawSize = RawSizeFor(size, align);
    const size_t oldSize = GetSize(user);
    const size_t kept = GetPadding(user) + 4 + (oldSize < size ? oldSize : size);
    return rawSize == 0 || rawSize >= kept ? rawSize : kept;
}
}
