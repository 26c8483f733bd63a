// Block source over caller-owned memory blocks.
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

namespace
{
// Start and end handed out for an empty block, so that position arithmetic
// on the reader's side stays on a real address.
uint8_t gEmptyBlock[1];
}

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, int fileLength, uint32_t blockSize)
    : m_Blocks(blocks), m_FileLength(fileLength > 0 ? static_cast<uint32_t>(fileLength) : 0), m_BlockSize(blockSize)
{
}

void MemoryCacherReadBlocks::DirectRead(void* dst, uint32_t position, uint32_t size)
{
    ReadFileCache(*this, dst, position, size);
}

void MemoryCacherReadBlocks::LockCacheBlock(int block, uint8_t** start, uint8_t** end)
{
    const uint32_t length = CacheBlockValidLength(block, m_BlockSize, m_FileLength);
    *start = length == 0 ? gEmptyBlock : m_Blocks[block];
    *end = *start + length;
}
