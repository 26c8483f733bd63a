// ForwardLinearAllocator: hands out memory forward from a chain of blocks
// and takes it back only all at once (purge). Callers that make many small
// records and drop them together (the terrain's tree renderer) use it with
// 8192-byte blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/STLAllocator.h"

class LinearAllocatorBase
{
public:
    struct Block
    {
        char* start;
        char* current;  // the first free byte
        size_t size;
        MemLabelId label;

        size_t used() const { return size_t(current - start); }
    };

    LinearAllocatorBase(uint32_t blockSize, MemLabelId label) : m_BlockSize(blockSize), m_Label(label) {}
    LinearAllocatorBase(const LinearAllocatorBase&) = delete;
    LinearAllocatorBase& operator=(const LinearAllocatorBase&) = delete;

    // releaseAll frees every block; otherwise the first block stays, empty.
    void purge(bool releaseAll = false);
    // Appends a block of the larger of the default size and minimumSize.
    void add_block(size_t minimumSize);

    const std::list<Block, stl_allocator<Block, kMemSTLId>>& blocks() const { return m_Blocks; }

protected:
    std::list<Block, stl_allocator<Block, kMemSTLId>> m_Blocks;
    uint32_t m_BlockSize;
    MemLabelId m_Label;
};

class ForwardLinearAllocator : public LinearAllocatorBase
{
public:
    ForwardLinearAllocator(uint32_t blockSize, MemLabelId label) : LinearAllocatorBase(blockSize, label) {}
    ~ForwardLinearAllocator() { purge(true); }

    // alignment: a power of two. Taken from the last block, or from a new
    // block when it does not fit there.
    void* allocate(size_t size, size_t alignment);
};
