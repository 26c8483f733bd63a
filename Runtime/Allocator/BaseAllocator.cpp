// The base behaviour of the allocator interface and its statistics.
#include "Runtime/Allocator/BaseAllocator.h"

namespace
{
std::atomic<int> gNextAllocatorIdentifier{1};
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorIdentifier(gNextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed))
{
}

void* BaseAllocator::Reallocate(void*, size_t, int)
{
    return nullptr;
}
