// PoolNodeAllocator: an allocator for node-based containers (lists, maps)
// that draws every node from one fixed-size MemoryPool, so that containers
// which gain an entry per stored object (the persistent manager's
// activation queue, the remapper's id maps) do not go to the general heap
// for each one.
#pragma once

#include <cstddef>
#include <new>

#include "Runtime/Allocator/MemoryPool.h"

template <class T>
class PoolNodeAllocator
{
public:
    typedef T value_type;
    // Large enough for one node of the queues and maps that use it on a
    // 64-bit system (two or three links, a colour and the entry).
    static constexpr int kNodeBlockSize = 64;
    // The bubbles the pools of these containers carve their nodes from.
    static constexpr int kBubbleSize = 16384;

    explicit PoolNodeAllocator(MemoryPool& pool) : m_Pool(&pool) {}
    template <class U>
    PoolNodeAllocator(const PoolNodeAllocator<U>& other) : m_Pool(other.m_Pool)
    {
    }

    // Containers allocate one node at a time, never arrays.
    T* allocate(size_t count)
    {
        static_assert(sizeof(T) <= kNodeBlockSize, "the pool's blocks hold one node each");
        void* block = count == 1 ? m_Pool->Allocate(sizeof(T)) : nullptr;
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) { m_Pool->Deallocate(block); }

    template <class U>
    bool operator==(const PoolNodeAllocator<U>& other) const
    {
        return m_Pool == other.m_Pool;
    }

    MemoryPool* m_Pool;
};
