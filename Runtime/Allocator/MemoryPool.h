// MemoryPool: fixed-size blocks handed out from larger chunks (bubbles)
// through a free list. Blocks go back to the free list one by one and are
// reused last in, first out; bubbles are freed only all together.
//
// Pools that live for the whole process register themselves and are
// destroyed by StaticDestroy at runtime clean-up.
#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Allocator/dynamic_array.h"

class MemoryPool
{
public:
    typedef void* Bubble;

    // A free block holds the address of the next one, so blocks are at least
    // one pointer wide.
    static constexpr int kMinBlockSize = sizeof(void*);

    MemoryPool(bool threadCheck, const char* name, int blockSize, int bubbleSize, MemLabelRef label);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    void* Allocate(size_t size);
    void* Allocate() { return Allocate(m_BlockSize); }
    void Deallocate(void* block);
    void DeallocateAll();

    int GetBlockSize() const { return m_BlockSize; }
    int GetBubbleSize() const { return m_BubbleSize; }
    int GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }

    static void RegisterStaticMemoryPool(MemoryPool* pool);
    static void StaticInitialize();
    static void StaticDestroy();

    typedef std::vector<MemoryPool*, stl_allocator<MemoryPool*, kMemPoolAllocId>> MemoryPools;
    static MemoryPools* s_MemoryPools;

private:
    void AllocNewBubble();

    int m_BlockSize;
    int m_BubbleSize;
    int m_BlocksPerBubble;
    dynamic_array<Bubble> m_Bubbles;
    void* m_HeadOfFreeList = nullptr;
    MemLabelId m_Label;
};
