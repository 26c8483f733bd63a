// The platform-backed allocator of kMemNewDelete.
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// Platform blocks start on a granule, so one bit per block identifies it.
constexpr size_t kGranule = 16;

bool IsGranuleStart(const void* p)
{
    return (reinterpret_cast<uintptr_t>(p) & (kGranule - 1)) == 0;
}

// A request of 0 bytes still gets a distinct block of at least one byte, so
// that the block's platform size never exceeds what may be read.
void* PlatformAllocate(size_t size, int align)
{
    void* p = nullptr;
    if (posix_memalign(&p, std::max<size_t>((size_t)align, kGranule), std::max<size_t>(size, 1)) != 0)
        return nullptr;
    return p;
}
}

// The table is lock-free; only the rare change of its size takes the mutex.
bool IphoneNewLabelAllocator::Track(void* p)
{
    size_t tableBytes = 0;
    const bool tracked = IsGranuleStart(p) && m_Blocks.Set(p, &tableBytes);
    if (tableBytes != 0)
    {
        Mutex::AutoLock lock(m_Mutex);
        m_BookKeepingMemoryUsage.Add(tableBytes);
    }
    return tracked;
}

void IphoneNewLabelAllocator::Untrack(void* p)
{
    size_t tableBytes = 0;
    m_Blocks.Clear(p, &tableBytes);
    if (tableBytes != 0)
    {
        Mutex::AutoLock lock(m_Mutex);
        m_BookKeepingMemoryUsage.Subtract(tableBytes);
    }
}

void* IphoneNewLabelAllocator::Allocate(size_t size, int align)
{
    void* p = PlatformAllocate(size, align);
    if (p != nullptr && !Track(p))
    {
        free(p);
        return nullptr;
    }
    return p;
}

void* IphoneNewLabelAllocator::Reallocate(void* p, size_t size, int align)
{
    // A size of 0 gets a block like any other size: the platform's realloc
    // would free the old block and answer null, which callers take for a
    // failure (and the manager reports as exhausted memory).
    if (align > 4)
    {
        void* block = Allocate(size, align);
        if (block != nullptr && p != nullptr && Contains(p))
        {
            memcpy(block, p, std::min(size, GetPtrSize(p)));
            Deallocate(p);
        }
        return block;
    }
    if (p != nullptr)
        Untrack(p);
    void* block = realloc(p, std::max<size_t>(size, 1));
    if (block == nullptr)
    {
        // A failed realloc leaves the old block alive.
        if (p != nullptr)
            Track(p);
        return nullptr;
    }
    if (!Track(block))
    {
        free(block);
        return nullptr;
    }
    return block;
}

void IphoneNewLabelAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    Untrack(p);
    free(p);
}

bool IphoneNewLabelAllocator::Contains(const void* p)
{
    if (p == nullptr || !IsGranuleStart(p))
        return false;
    return m_Blocks.Test(p);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* p) const
{
    return malloc_usable_size(const_cast<void*>(p));
}
