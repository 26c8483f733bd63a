// Fixed-size block pools and the registry of process-wide pools.
#include "Runtime/Allocator/MemoryPool.h"

#include <cstring>

#if defined(__SANITIZE_ADDRESS__) || defined(__clang__)
#include <sanitizer/asan_interface.h>
#endif

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"

// Carves large bubbles from the label's allocator into equal blocks and keeps the unused ones on a
// singly linked list threaded through the blocks themselves. Allocate pops the head, making a new
// bubble when the list is empty, and Deallocate pushes the block back, so the block freed last is
// handed out first. Bubbles go back to the allocator only together, in DeallocateAll. No lock is
// taken, so calls on one pool must not overlap.
MemoryPool::MemoryPools* MemoryPool::s_MemoryPools = nullptr;

namespace
{
RegisterRuntimeInitializeAndCleanup gMemoryPoolRegistration(MemoryPool::StaticInitialize, MemoryPool::StaticDestroy, 0);

// Links are copied with memcpy because block sizes are not rounded here, so a block may start at
// an address not aligned for a pointer.
void* NextOf(void* block)
{
    void* next;
    memcpy(&next, block, sizeof(next));
    return next;
}

void SetNext(void* block, void* next)
{
    memcpy(block, &next, sizeof(next));
}

// Under the address sanitizer a block on the free list is poisoned past
// its link, so a use of a pooled object after it went back to its pool is
// reported as one; a block handed out is whole again.
#if defined(__SANITIZE_ADDRESS__)
#define VEXEL_POOL_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXEL_POOL_POISONING 1
#endif
#endif

void PoisonFreeBlock(void* block, int blockSize)
{
#ifdef VEXEL_POOL_POISONING
    __asan_poison_memory_region(static_cast<char*>(block) + sizeof(void*), blockSize - sizeof(void*));
#else
    (void)block;
    (void)blockSize;
#endif
}

void UnpoisonBlock(void* block, size_t size)
{
#ifdef VEXEL_POOL_POISONING
    __asan_unpoison_memory_region(block, size);
#else
    (void)block;
    (void)size;
#endif
}
}

// Sizes below kMinBlockSize are raised to it, in the block count too. A 4096-byte bubble of
// 48-byte blocks holds 85, leaving 16 bytes unused.
MemoryPool::MemoryPool(bool, const char*, int blockSize, int bubbleSize, MemLabelRef label)
    : m_BlockSize(blockSize < kMinBlockSize ? kMinBlockSize : blockSize),
      m_BubbleSize(bubbleSize),
      m_BlocksPerBubble(bubbleSize / (blockSize < kMinBlockSize ? kMinBlockSize : blockSize)),
      m_Bubbles(label),
      m_Label(label)
{
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > (size_t)m_BlockSize)
    {
        ErrorString(MemoryManager::FormatString("requested larger amount than block size! requested: %d, blocksize: %d",
                                                (int)size, m_BlockSize).c_str());
        return nullptr;
    }
    if (m_HeadOfFreeList == nullptr)
        AllocNewBubble();
    if (m_HeadOfFreeList == nullptr)
        return nullptr;
    void* block = m_HeadOfFreeList;
    // The link can be read before unpoisoning because PoisonFreeBlock leaves those bytes
    // accessible.
    m_HeadOfFreeList = NextOf(block);
    UnpoisonBlock(block, m_BlockSize);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    SetNext(block, m_HeadOfFreeList);
    PoisonFreeBlock(block, m_BlockSize);
    m_HeadOfFreeList = block;
}

void MemoryPool::AllocNewBubble()
{
    char* bubble = static_cast<char*>(
        malloc_internal(m_BubbleSize, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (bubble != nullptr && m_BlocksPerBubble > 0)
    {
        m_Bubbles.push_back(bubble);
        // With three 32-byte blocks, this links offset 0 to 32 and 32 to 64; the last block then
        // links to the old list head.
        for (int i = 0; i + 1 < m_BlocksPerBubble; ++i)
        {
            SetNext(bubble + i * m_BlockSize, bubble + (i + 1) * m_BlockSize);
            PoisonFreeBlock(bubble + i * m_BlockSize, m_BlockSize);
        }
        SetNext(bubble + (m_BlocksPerBubble - 1) * m_BlockSize, m_HeadOfFreeList);
        PoisonFreeBlock(bubble + (m_BlocksPerBubble - 1) * m_BlockSize, m_BlockSize);
        m_HeadOfFreeList = bubble;
    }
    else
    {
        free_alloc_internal(bubble, m_Label);
    }
    if (m_HeadOfFreeList == nullptr)
        ErrorString("out of memory!");
}

// Blocks still handed out become invalid too. The pool stays usable: the next Allocate makes a new
// bubble.
void MemoryPool::DeallocateAll()
{
    for (Bubble bubble : m_Bubbles)
    {
        // The allocator gets its memory back whole, or its later uses would be reported as errors.
        UnpoisonBlock(bubble, m_BubbleSize);
        free_alloc_internal(bubble, m_Label);
    }
    m_Bubbles.clear();
    m_HeadOfFreeList = nullptr;
}

// Registering hands over ownership: StaticDestroy deletes the pool under kMemPoolAlloc, so it must
// have been created with that label.
void MemoryPool::RegisterStaticMemoryPool(MemoryPool* pool)
{
    AssertMsg(s_MemoryPools != nullptr, "Memory pool registered outside runtime initialisation");
    if (s_MemoryPools)
        s_MemoryPools->push_back(pool);
}

void MemoryPool::StaticInitialize()
{
    s_MemoryPools = VX_NEW(MemoryPools, kMemPoolAlloc)();
}

void MemoryPool::StaticDestroy()
{
    if (s_MemoryPools == nullptr)
        return;
    for (MemoryPool* pool : *s_MemoryPools)
        VX_DELETE(pool, kMemPoolAlloc);
    VX_DELETE(s_MemoryPools, kMemPoolAlloc);
    s_MemoryPools = nullptr;
}
