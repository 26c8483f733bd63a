// DynamicHeapAllocator: a heap over fixed-size pools, each a two-level
// segregated-fit heap, plus platform blocks of their own for requests too
// large for a pool. The memory manager's fallback heap ("ALLOC_FALLBACK").
#pragma once

#include <algorithm>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/tlsf.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace DynamicHeap
{
// Highest set bit of a nibble, -1 for 0.
extern const int gHighestBitLut[16];

int HighestBit(size_t value);

// size + align + 3, rounded above 32 bytes up to a multiple of
// 1 << (floor(log2) - 5); 0 when the size cannot be served.
size_t RealSizeFor(size_t size, int align);

class ScopedOptionalLock
{
public:
    ScopedOptionalLock(Mutex& mutex, bool take) : m_Mutex(take ? &mutex : nullptr) { if (m_Mutex) m_Mutex->Lock(); }
    ~ScopedOptionalLock() { if (m_Mutex) m_Mutex->Unlock(); }
    ScopedOptionalLock(const ScopedOptionalLock&) = delete;
    ScopedOptionalLock& operator=(const ScopedOptionalLock&) = delete;

private:
    Mutex* m_Mutex;
};
}

template <class LLAllocator>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    static constexpr size_t kBlockOverhead = 16 + AllocationHeader::kOverheadBeyondAlignment;

    DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool useLocking, const char* name)
        : BaseAllocator(name), m_SplitSize(splitSize), m_UseLocking(useLocking), m_PoolSize(poolSize)
    {
    }

    ~DynamicHeapAllocator() override
    {
        Mutex::AutoLock lock(m_Mutex);
        for (PoolList* list : {&m_SmallPools, &m_LargePools})
        {
            while (PoolElement* pool = list->front)
            {
                list->Unlink(pool);
                LLAllocator::Free(pool->memory);
                LLAllocator::Free(pool);
            }
        }
    }

    void* Allocate(size_t size, int align) override
    {
        DynamicHeap::ScopedOptionalLock lock(m_Mutex, m_UseLocking);
        const size_t realSize = DynamicHeap::RealSizeFor(size, align);
        if (realSize == 0)
            return nullptr;

        PoolList& list = realSize < m_SplitSize ? m_SmallPools : m_LargePools;
        void* raw = nullptr;
        PoolElement* pool = list.front;
        if (pool != nullptr)
            raw = tlsf_malloc(pool->tlsf, realSize);

        if (raw == nullptr && size < m_PoolSize / 4)
        {
            for (pool = list.back; pool != nullptr; pool = pool->prev)
            {
                raw = tlsf_malloc(pool->tlsf, realSize);
                if (raw != nullptr)
                {
                    Mutex::AutoLock listLock(m_Mutex);
                    list.Unlink(pool);
                    list.PushFront(pool);
                    break;
                }
            }
        }

        if (raw == nullptr && size * 2 < m_PoolSize)
        {
            pool = AddPool(list, size);
            if (pool != nullptr)
                raw = tlsf_malloc(pool->tlsf, realSize);
        }

        if (raw != nullptr)
        {
            pool->liveCount += 1;
            pool->requestedBytes += size;
            return FinishAllocation(raw, size, align);
        }
        return AllocateLarge(size, align, realSize);
    }

    void* Reallocate(void* p, size_t size, int align) override
    {
        if (p == nullptr)
            return Allocate(size, align);
        const size_t rawSize = AllocationHeader::RawSizeForResize(p, size, align);
        if (rawSize == 0)
            return nullptr;
        {
            DynamicHeap::ScopedOptionalLock lock(m_Mutex, m_UseLocking);
            const size_t oldSize = AllocationHeader::GetSize(p);
            const size_t oldPadding = AllocationHeader::GetPadding(p);
            void* oldRaw = AllocationHeader::GetRaw(p);
            if (PoolElement* pool = FindPool(oldRaw))
            {
                if (void* raw = tlsf_realloc(pool->tlsf, oldRaw, rawSize))
                {
                    RegisterDeallocationData(oldSize, kBlockOverhead);
                    pool->requestedBytes = pool->requestedBytes - oldSize + size;
                    RegisterAllocationData(size, kBlockOverhead);
                    return AllocationHeader::Rewrite(raw, oldPadding, oldSize, size, align);
                }
            }
        }
        void* moved = Allocate(size, align);
        if (moved == nullptr)
            return nullptr;
        memcpy(moved, p, std::min(AllocationHeader::GetSize(p), size));
        Deallocate(p);
        return moved;
    }

    void Deallocate(void* p) override
    {
        if (p == nullptr)
            return;
        DynamicHeap::ScopedOptionalLock lock(m_Mutex, m_UseLocking);
        const size_t size = AllocationHeader::GetSize(p);
        void* raw = AllocationHeader::GetRaw(p);
        if (PoolElement* pool = FindPool(raw))
        {
            RegisterDeallocationData(size, kBlockOverhead);
            pool->liveCount -= 1;
            pool->requestedBytes -= size;
            tlsf_free(pool->tlsf, raw);
            if (pool->liveCount == 0)
                ReleasePool(pool);
            return;
        }

        Mutex::AutoLock listLock(m_Mutex);
        for (LargeAllocation** link = &m_LargeAllocations; *link != nullptr; link = &(*link)->next)
        {
            LargeAllocation* node = *link;
            if (node->raw != raw)
                continue;
            RegisterDeallocationData(size, kBlockOverhead);
            m_TotalReservedMemory.Subtract(node->size);
            *link = node->next;
            LLAllocator::Free(node);
            return;
        }
        ErrorString("Could not find reallocpointer in LargeAllocationlist");
    }

    bool Contains(const void* p) override
    {
        DynamicHeap::ScopedOptionalLock lock(m_Mutex, m_UseLocking || !Thread::CurrentThreadIsMainThread());
        for (const PoolList* list : {&m_SmallPools, &m_LargePools})
            for (const PoolElement* pool = list->front; pool != nullptr; pool = pool->next)
                if (pool->Holds(p))
                    return true;
        for (const LargeAllocation* node = m_LargeAllocations; node != nullptr; node = node->next)
            if (node->user == p)
                return true;
        return false;
    }

    // Checks every pool's heap; false when a pool is inconsistent.
    bool CheckIntegrity() override
    {
        Mutex::AutoLock lock(m_Mutex);
        bool sound = true;
        ForEachPool([&sound](PoolElement* pool) {
            sound = tlsf_check_heap(pool->tlsf) == 0 && sound;
            tlsf_walk_heap(pool->tlsf, [](void*, size_t, int, void*) {}, nullptr);
        });
        return sound;
    }

    void GetFreeBlockCount(int* counts, int n) override
    {
        std::fill(counts, counts + n, 0);
        CountBlocks(counts, n, false);
    }

    void GetUsedBlockCount(int* counts, int n) override { CountBlocks(counts, n, true); }

    size_t GetPtrSize(const void* p) const override { return AllocationHeader::GetSize(p); }
    void* GetProfilerHeader(const void* p) const override { return const_cast<void*>(p); }

    size_t GetPoolSize() const { return m_PoolSize; }
    // Pools in use, small and large list together.
    size_t GetPoolCount()
    {
        size_t count = 0;
        Mutex::AutoLock lock(m_Mutex);
        ForEachPool([&count](PoolElement*) { ++count; });
        return count;
    }

private:
    struct PoolElement
    {
        PoolElement* prev;
        PoolElement* next;
        tlsf_t tlsf;
        void* memory;
        size_t size;
        size_t liveCount;
        size_t requestedBytes;

        bool Holds(const void* p) const
        {
            const char* begin = static_cast<const char*>(memory);
            return p >= begin && p < begin + size;
        }
    };

    struct PoolList
    {
        PoolElement* front = nullptr;
        PoolElement* back = nullptr;

        void PushFront(PoolElement* pool)
        {
            pool->prev = nullptr;
            pool->next = front;
            (front ? front->prev : back) = pool;
            front = pool;
        }

        void Unlink(PoolElement* pool)
        {
            (pool->prev ? pool->prev->next : front) = pool->next;
            (pool->next ? pool->next->prev : back) = pool->prev;
        }
    };

    struct LargeAllocation
    {
        LargeAllocation* next;
        void* raw;
        void* user;
        size_t size;
    };
    static_assert(sizeof(LargeAllocation) % 16 == 0, "large blocks keep the platform alignment");

    void* FinishAllocation(void* raw, size_t size, int align)
    {
        RegisterAllocationData(size, kBlockOverhead);
        return AllocationHeader::Write(raw, size, align);
    }

    PoolElement* AddPool(PoolList& list, size_t size)
    {
        size_t poolSize = m_PoolSize;
        void* memory = nullptr;
        while ((memory = LLAllocator::Malloc(poolSize)) == nullptr)
        {
            poolSize /= 2;
            if (poolSize <= size * 2)
                return nullptr;
        }
        PoolElement* pool = static_cast<PoolElement*>(LLAllocator::Malloc(sizeof(PoolElement)));
        tlsf_t tlsf = pool != nullptr ? tlsf_create(memory, poolSize) : nullptr;
        if (tlsf == nullptr)
        {
            LLAllocator::Free(pool);
            LLAllocator::Free(memory);
            return nullptr;
        }
        *pool = PoolElement{nullptr, nullptr, tlsf, memory, poolSize, 0, 0};
        m_TotalReservedMemory.Add(poolSize);
        Mutex::AutoLock listLock(m_Mutex);
        list.PushFront(pool);
        return pool;
    }

    void ReleasePool(PoolElement* pool)
    {
        {
            Mutex::AutoLock listLock(m_Mutex);
            ListOf(pool).Unlink(pool);
        }
        tlsf_destroy(pool->tlsf);
        LLAllocator::Free(pool->memory);
        m_TotalReservedMemory.Subtract(pool->size);
        LLAllocator::Free(pool);
    }

    PoolList& ListOf(PoolElement* pool)
    {
        for (PoolElement* p = m_SmallPools.front; p != nullptr; p = p->next)
            if (p == pool)
                return m_SmallPools;
        return m_LargePools;
    }

    void* AllocateLarge(size_t size, int align, size_t realSize)
    {
        LargeAllocation* node = static_cast<LargeAllocation*>(LLAllocator::Malloc(sizeof(LargeAllocation) + realSize));
        if (node == nullptr)
        {
            printf_console("DynamicHeapAllocator out of memory - Could not get memory for large allocation");
            return nullptr;
        }
        node->raw = node + 1;
        node->size = size;
        node->user = FinishAllocation(node->raw, size, align);
        m_TotalReservedMemory.Add(size);
        Mutex::AutoLock listLock(m_Mutex);
        node->next = m_LargeAllocations;
        m_LargeAllocations = node;
        return node->user;
    }

    PoolElement* FindPool(const void* raw)
    {
        for (PoolList* list : {&m_SmallPools, &m_LargePools})
            for (PoolElement* pool = list->front; pool != nullptr; pool = pool->next)
                if (pool->Holds(raw))
                    return pool;
        return nullptr;
    }

    template <class Visitor>
    void ForEachPool(Visitor visit)
    {
        for (PoolList* list : {&m_SmallPools, &m_LargePools})
            for (PoolElement* pool = list->front; pool != nullptr; pool = pool->next)
                visit(pool);
    }

    void CountBlocks(int* counts, int n, bool used)
    {
        struct Tally
        {
            int* counts;
            int n;
            bool used;
        } tally{counts, n, used};
        Mutex::AutoLock lock(m_Mutex);
        ForEachPool([&tally](PoolElement* pool) {
            tlsf_walk_heap(pool->tlsf, [](void*, size_t size, int isUsed, void* user) {
                Tally* t = static_cast<Tally*>(user);
                if ((isUsed != 0) == t->used)
                    t->counts[std::min(DynamicHeap::HighestBit(size), t->n - 1)] += 1;
            }, &tally);
        });
    }

    size_t m_SplitSize;
    PoolList m_SmallPools;
    PoolList m_LargePools;
    Mutex m_Mutex;
    bool m_UseLocking;
    size_t m_PoolSize;
    LargeAllocation* m_LargeAllocations = nullptr;
};
