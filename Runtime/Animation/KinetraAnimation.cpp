// The engine's allocator for Kinetra blocks (see KinetraAnimation.h).
#include "Runtime/Animation/KinetraAnimation.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"

namespace Kinetra
{
namespace memory
{
void* KinetraAllocator::Allocate(size_t size, size_t alignment)
{
    void* p = VX_MALLOC_ALIGNED(m_Label, size, static_cast<int>(std::max<size_t>(alignment, 4)));
    if (p != nullptr)
    {
        m_Live.fetch_add(1, std::memory_order_relaxed);
        m_Allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return p;
}

void KinetraAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    m_Live.fetch_sub(1, std::memory_order_relaxed);
    VX_FREE(m_Label, p);
}
}
}
