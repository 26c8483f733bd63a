// A block source over a file on disk: blocks are read whole into a small
// cache and evicted least-recently-used among the unlocked ones. The cache
// count is a soft bound: locked blocks are never evicted, so while every
// cached block is locked a new lock still grows the cache, and the surplus
// goes as blocks are unlocked.
#pragma once

#include <map>
#include <string>

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Utilities/File.h"

class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(const std::string& path, uint32_t blockSize, uint32_t cacheCount);
    // Frees every cached block, locked or not, and closes the file.
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void DirectRead(void* dst, uint32_t position, uint32_t size) override;
    void LockCacheBlock(int block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int block) override;
    uint32_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return m_Path; }
    uint32_t GetFileLength() const override { return m_FileSize; }

    // Inspection for tests and statistics.
    size_t GetCachedBlockCount() const { return m_BlockCache.size(); }
    bool IsBlockCached(int block) const { return m_BlockCache.count(block) != 0; }

private:
    struct CacheBlock
    {
        uint8_t* data = nullptr;
        int block = 0;
        int lockCount = 0;
        uint32_t lastUse = 0;
    };

    void ReadFileBytes(void* dst, uint32_t position, uint32_t size);
    void ReadCacheBlock(CacheBlock& cacheBlock);
    CacheBlock& AllocateCacheBlock(int block);
    bool FreeSingleCache();

    std::map<int, CacheBlock> m_BlockCache;
    uint32_t m_BlockSize;
    uint32_t m_CacheCount;
    uint32_t m_FileSize = 0;
    uint32_t m_UseCounter = 0;
    std::string m_Path;
    File m_File;
};
