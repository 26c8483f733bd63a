// The in-memory block sink of cloning.
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"

namespace
{
// Keeps the stream in separately allocated blocks behind an array of pointers. Locking a block
// grows the array on demand, and completing a write trims it, with ResizeBlocks doing all
// allocation and freeing.
constexpr size_t kReservedBlocks = 256;
constexpr int kBlockAlignment = 16;
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelRef label) : m_Label(label), m_Blocks(label)
{
    m_Blocks.reserve(kReservedBlocks);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

bool BlockMemoryCacheWriter::CompleteWriting(uint32_t size)
{
    m_FileLength = size;
    // One block more than the whole ones: size 0 keeps 1 block, 300 keeps 2 and 512 keeps 3.
    ResizeBlocks(size / kBlockSize + 1);
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(int block, uint8_t** start, uint8_t** end)
{
    const size_t needed = static_cast<size_t>(block) + 1;
    if (m_Blocks.size() < needed)
        ResizeBlocks(needed);
    *start = m_Blocks[block];
    *end = *start + kBlockSize;
    ++m_LockCount;
}

void BlockMemoryCacheWriter::UnlockCacheBlock(int)
{
    --m_LockCount;
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    // Surplus blocks are freed before the array shrinks, while their pointers can still be
    // reached.
    for (size_t i = m_Blocks.size(); i > count; --i)
        VX_FREE(m_Label, m_Blocks[i - 1]);
    const size_t oldCount = m_Blocks.size();
    // Doubling keeps a stream that grows block by block from reallocating
    // the array at every block.
    m_Blocks.resize_uninitialized(count, true);
    for (size_t i = oldCount; i < count; ++i)
        m_Blocks[i] = static_cast<uint8_t*>(VX_MALLOC_ALIGNED(m_Label, kBlockSize, kBlockAlignment));
}
