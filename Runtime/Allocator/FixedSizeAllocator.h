// FixedSizeAllocator: blocks of one size carved from chunks of 255 blocks.
// A chunk's blocks are followed by its tail: the link to the next chunk,
// the index of its first free block and its free count. A free block's
// first byte holds the index of the next free block of its chunk, so a
// block is at least one byte. Freeing finds the owning chunk by address
// range. Chunks are returned only when the allocator goes. Not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

class FixedSizeAllocator
{
public:
    static constexpr int kBlocksPerChunk = 255;

    FixedSizeAllocator(size_t blockSize, MemLabelRef label);
    ~FixedSizeAllocator();
    FixedSizeAllocator(const FixedSizeAllocator&) = delete;
    FixedSizeAllocator& operator=(const FixedSizeAllocator&) = delete;

    // A free block; null when no chunk can be had.
    void* Alloc();
    // A block of this allocator (null does nothing).
    void Free(void* block);

    size_t GetBlockSize() const { return m_BlockSize; }
    size_t GetChunkCount() const;
    size_t GetUsedBlockCount() const;

private:
    struct ChunkTail
    {
        ChunkTail* next;
        uint8_t firstFree;
        uint8_t freeCount;
    };

    uint8_t* BlocksOf(ChunkTail* tail) const;
    ChunkTail* NewChunk();

    size_t m_BlockSize;
    MemLabelId m_Label;
    ChunkTail* m_Chunks = nullptr;
};
