// FixedSizeAllocator (see FixedSizeAllocator.h).
#include "Runtime/Allocator/FixedSizeAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The tail follows the blocks at an offset it can be read at.
size_t TailOffset(size_t blockSize)
{
    // For 3-byte blocks and 8-byte pointers, the 765 bytes of blocks round up to a tail offset of
    // 768.
    const size_t blocks = blockSize * FixedSizeAllocator::kBlocksPerChunk;
    const size_t align = alignof(void*);
    return (blocks + align - 1) / align * align;
}
}

// A size of 0 becomes 1, since a free block needs its first byte for the link.
FixedSizeAllocator::FixedSizeAllocator(size_t blockSize, MemLabelRef label)
    : m_BlockSize(blockSize != 0 ? blockSize : 1), m_Label(label)
{
}

FixedSizeAllocator::~FixedSizeAllocator()
{
    for (ChunkTail* tail = m_Chunks; tail != nullptr;)
    {
        // The link lies inside the memory about to be freed, so it is read first.
        ChunkTail* next = tail->next;
        // The chunk was allocated at its first block, so that address is freed, not the tail's.
        VX_FREE(m_Label, BlocksOf(tail));
        tail = next;
    }
}

uint8_t* FixedSizeAllocator::BlocksOf(ChunkTail* tail) const
{
    return reinterpret_cast<uint8_t*>(tail) - TailOffset(m_BlockSize);
}

FixedSizeAllocator::ChunkTail* FixedSizeAllocator::NewChunk()
{
    const size_t offset = TailOffset(m_BlockSize);
    uint8_t* blocks =
        static_cast<uint8_t*>(malloc_internal(offset + sizeof(ChunkTail), kDefaultMemoryAlignment, m_Label,
                                              kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (blocks == nullptr)
        return nullptr;
    // Each free block names the next one; the last names one past the end.
    for (int i = 0; i < kBlocksPerChunk; ++i)
        blocks[size_t(i) * m_BlockSize] = static_cast<uint8_t>(i + 1);
    // The link past the end is 255, which still fits the byte-sized index.
    ChunkTail* tail = reinterpret_cast<ChunkTail*>(blocks + offset);
    tail->next = m_Chunks;
    tail->firstFree = 0;
    tail->freeCount = kBlocksPerChunk;
    m_Chunks = tail;
    return tail;
}

void* FixedSizeAllocator::Alloc()
{
    // Takes the first chunk with a free block. A new chunk goes to the head of the list, so later
    // calls try it first.
    ChunkTail* tail = m_Chunks;
    while (tail != nullptr && tail->freeCount == 0)
        tail = tail->next;
    if (tail == nullptr && (tail = NewChunk()) == nullptr)
        return nullptr;
    uint8_t* block = BlocksOf(tail) + size_t(tail->firstFree) * m_BlockSize;
    // The link must be read before the caller can overwrite the block. Once the last free block is
    // taken firstFree means nothing, and the zero freeCount keeps the chunk from being used.
    tail->firstFree = block[0];
    --tail->freeCount;
    return block;
}

void FixedSizeAllocator::Free(void* block)
{
    if (block == nullptr)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(block);
    for (ChunkTail* tail = m_Chunks; tail != nullptr; tail = tail->next)
    {
        uint8_t* blocks = BlocksOf(tail);
        if (bytes < blocks || bytes >= blocks + m_BlockSize * kBlocksPerChunk)
            continue;
        const size_t index = size_t(bytes - blocks) / m_BlockSize;
        // The division rounds down, so a pointer into the middle of a block fails here: with
        // 16-byte blocks, offset 40 gives index 2, which starts at 32. A chunk with all its blocks
        // free has none to take back.
        if (blocks + index * m_BlockSize != bytes || tail->freeCount == kBlocksPerChunk)
            break;
        // The freed block becomes the head of the chunk's free list, so it is the next one that
        // chunk hands out. Its first byte is overwritten by the link.
        bytes[0] = tail->firstFree;
        tail->firstFree = static_cast<uint8_t>(index);
        ++tail->freeCount;
        return;
    }
    ErrorString("FixedSizeAllocator: a block it did not hand out is not freed");
}

size_t FixedSizeAllocator::GetChunkCount() const
{
    size_t count = 0;
    for (const ChunkTail* tail = m_Chunks; tail != nullptr; tail = tail->next)
        ++count;
    return count;
}

size_t FixedSizeAllocator::GetUsedBlockCount() const
{
    size_t used = 0;
    for (const ChunkTail* tail = m_Chunks; tail != nullptr; tail = tail->next)
        used += size_t(kBlocksPerChunk - tail->freeCount);
    return used;
}
