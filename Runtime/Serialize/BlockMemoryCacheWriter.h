// BlockMemoryCacheWriter: a block sink that keeps the written stream in
// memory, in 256-byte blocks, so that the same bytes can be read back at
// once through MemoryCacherReadBlocks. Cloning writes one object after the
// other into one writer, each from position 0; completing a write keeps
// only the blocks that the stream needs.
#pragma once

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/CacheWriterBase.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr uint32_t kBlockSize = 256;

    explicit BlockMemoryCacheWriter(MemLabelRef label);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    bool CompleteWriting(uint32_t size) override;
    void LockCacheBlock(int block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int block) override;
    uint32_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    uint32_t GetFileLength() const override { return m_FileLength; }

    // The block array, for a reader over the same bytes.
    uint8_t** GetCacheBlocks() { return m_Blocks.data(); }
    int GetBlockCount() const { return static_cast<int>(m_Blocks.size()); }
    int GetLockCount() const { return m_LockCount; }

private:
    void ResizeBlocks(size_t count);

    uint32_t m_FileLength = 0;
    int m_LockCount = 0;
    MemLabelId m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};
