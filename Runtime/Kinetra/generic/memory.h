// The library's allocator interface, through which every structure of a
// constant is allocated, and the chained allocator that owns the constant
// of one animation clip: blocks taken from the heap and released all at
// once, so a clip loaded from a file costs one heap block in the normal case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace Kinetra
{
namespace memory
{
class Allocator
{
public:
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* p) = 0;

    // One record with its default values; null when the heap refuses. The
    // alignment asked for is raised to the type's own: a stored layout's
    // 4-byte records hold pointers on this host.
    template <class T>
    T* Construct(size_t alignment = alignof(T))
    {
        void* p = Allocate(sizeof(T), alignment > alignof(T) ? alignment : alignof(T));
        return p != nullptr ? new (p) T() : nullptr;
    }
    // count default records; null for 0 or when the heap refuses.
    template <class T>
    T* ConstructArray(size_t count, size_t alignment = alignof(T))
    {
        if (count == 0)
            return nullptr;
        void* p = Allocate(sizeof(T) * count, alignment > alignof(T) ? alignment : alignof(T));
        if (p == nullptr)
            return nullptr;
        T* items = static_cast<T*>(p);
        for (size_t i = 0; i < count; ++i)
            new (items + i) T();
        return items;
    }

protected:
    ~Allocator() = default;
};

// Hands out the bytes of one given block front to back; nothing is given
// back before the block's owner frees it whole. Lets a relocatable copy
// be written into memory that already exists.
class InPlaceAllocator : public Allocator
{
public:
    InPlaceAllocator(void* base, size_t size);
    // Null when the aligned request would pass the end of the block.
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}

private:
    uintptr_t m_Cursor;
    uintptr_t m_Base;
    size_t m_Size;
};

class ChainedAllocator : public Allocator
{
public:
    explicit ChainedAllocator(size_t blockSize = 4096) : m_BlockSize(blockSize) {}
    ~ChainedAllocator() { Reset(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    void* Allocate(size_t size, size_t alignment) override;
    // Memory comes back only through Reset.
    void Deallocate(void*) override {}
    // A block of exactly size bytes; the cursor moves into it.
    void Reserve(size_t size);
    void Reset();

    // For tests: the number of blocks and the capacity of block i.
    int GetBlockCount() const;
    size_t GetBlockCapacity(int index) const;

private:
    struct Block
    {
        Block* next;
        uint8_t* data;
        size_t capacity;
    };
    Block* NewBlock(size_t capacity);
    void Append(Block* block);

    Block* m_First = nullptr;
    Block* m_Last = nullptr;
    uint8_t* m_Cursor = nullptr;
    size_t m_BlockSize;
};
}
}
