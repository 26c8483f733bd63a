// StackAllocator: temporary memory bumped from one block and popped on
// release; what does not fit overflows into the allocator of
// kMemTempOverflow. Used by one thread at a time, without a lock.
//
// Each allocation is preceded by a header of 8 bytes rounded up to its
// alignment; the two 32-bit words just before the user pointer are the
// previous top (its offset from the block start, 0 for none) and the size
// word (size << 1, bit 0 set once released).
#pragma once

#include <cstdint>

#include "Runtime/Allocator/BaseAllocator.h"

class MemoryManager;

class StackAllocator final : public BaseAllocator
{
public:
    // The overflow goes through `manager` (null: the process-wide one).
    StackAllocator(size_t blockSize, const char* name, MemoryManager* manager = nullptr);
    ~StackAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) const override;
    // Grows the block after an overflow, once the stack is empty again.
    void FrameMaintenance(bool cleanup) override;

    // Resizes the block; while allocations are live, once the stack is empty.
    void SetBlockSize(size_t blockSize);
    bool IsOverflowAllocation(const void* p);

    bool IsEmpty() const { return m_Top == nullptr; }
    bool IsTop(const void* p) const { return p != nullptr && p == m_Top; }
    bool InBlock(const void* p) const { return p >= m_Block && p < m_Block + m_BlockSize; }
    size_t GetBlockSize() const { return m_BlockSize; }
    uint64_t GetOverflowSize() const { return m_OverflowSize; }
    uint64_t GetOverflowPeak() const { return m_OverflowPeak; }

    // The block size FrameMaintenance picks for an overflow peak.
    static size_t GrownBlockSize(size_t blockSize, uint64_t overflowPeak);

private:
    static constexpr size_t kHeaderOverhead = 8;

    BaseAllocator* OverflowAllocator() const;
    char* TopEnd() const;
    char* PreviousTop(const char* user) const;
    static uint32_t SizeWord(const void* user);
    static void SetSizeWord(void* user, uint32_t word);

    char* m_Block;
    size_t m_BlockSize;
    char* m_Top = nullptr;
    uint64_t m_OverflowSize = 0;
    uint64_t m_OverflowPeak = 0;
    // A resize asked for while the stack was in use.
    static constexpr size_t kNoPendingBlockSize = ~size_t(0);
    size_t m_PendingBlockSize = kNoPendingBlockSize;
    MemoryManager* m_Manager;
};
