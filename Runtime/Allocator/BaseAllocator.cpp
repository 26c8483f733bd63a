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

void BaseAllocator::RegisterAllocationData(size_t size, size_t overhead)
{
    m_TotalRequestedBytes.Add(size);
    m_BookKeepingMemoryUsage.Add(overhead);
    m_PeakRequestedBytes.Raise(m_TotalRequestedBytes.Get());
    m_NumAllocations.Add(1);
}

void BaseAllocator::RegisterDeallocationData(size_t size, size_t overhead)
{
    m_TotalRequestedBytes.Subtract(size);
    m_BookKeepingMemoryUsage.Subtract(overhead);
    m_NumAllocations.Subtract(1);
}
