// The allocator through which the engine builds the Kinetra library's
// per-animator and per-controller blocks: heap memory under one memory
// label, counted so that tests see whether evaluation allocates.
#pragma once

#include <atomic>
#include <cstddef>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Kinetra/generic/memory.h"

namespace Kinetra
{
namespace memory
{
class KinetraAllocator final : public Allocator
{
public:
    explicit KinetraAllocator(MemLabelId label) : m_Label(label) {}
    void* Allocate(size_t size, size_t alignment) override;
    // Accepts null.
    void Deallocate(void* p) override;

    // Blocks handed out and not yet freed, and handed out ever.
    int GetLiveBlockCount() const { return m_Live.load(std::memory_order_relaxed); }
    long GetAllocationCount() const { return m_Allocations.load(std::memory_order_relaxed); }

private:
    MemLabelId m_Label;
    std::atomic<int> m_Live{0};
    std::atomic<long> m_Allocations{0};
};
}
}
