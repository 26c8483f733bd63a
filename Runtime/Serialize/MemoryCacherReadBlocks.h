// A block source over blocks that already lie in memory (a serialized file
// held in memory, the stream of an object being cloned). It is a view: the
// caller owns the block buffers and keeps them alive.
#pragma once

#include "Runtime/Serialize/CacheReaderBase.h"

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, int fileLength, uint32_t blockSize);

    void DirectRead(void* dst, uint32_t position, uint32_t size) override;
    // A block at or past the end of the data is handed out empty without
    // touching the block array, which need not have an entry for it.
    void LockCacheBlock(int block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int) override {}
    uint32_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "none"; }
    uint32_t GetFileLength() const override { return m_FileLength; }
    void* GetAddressOfMemory() override { return m_Blocks[0]; }

private:
    uint8_t** m_Blocks;
    uint32_t m_FileLength;
    uint32_t m_BlockSize;
};
