// Block cache over a file on disk with least-recently-used eviction.
#include "Runtime/Serialize/FileCacherRead.h"

#include <cstring>

#include "Runtime/Serialize/SerializeAllocation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Serves blocks of a file from memory, reading a block from disk when it is first locked and
// keeping it afterwards for reuse. LockCacheBlock counts locks and stamps each use from a shared
// counter; FreeSingleCache picks its victim by those two values. Each successful lock needs a
// matching UnlockCacheBlock, or the block can never be evicted. DirectRead goes past the cache and
// shares just the file with it.
FileCacherRead::FileCacherRead(const std::string& path, uint32_t blockSize, uint32_t cacheCount)
    : m_BlockSize(blockSize), m_CacheCount(cacheCount), m_Path(PathToAbsolutePath(path))
{
    // A missing file or a folder has no length; either reads as empty
    // rather than as a huge unsigned length.
    const int length = ::GetFileLength(m_Path);
    m_FileSize = length > 0 ? static_cast<uint32_t>(length) : 0;
    if (!m_File.Open(m_Path, kFileRead, kFileOpenQuiet))
        ErrorString(Format("Could not open file %s for read", m_Path.c_str()));
}

FileCacherRead::~FileCacherRead()
{
    for (auto& entry : m_BlockCache)
        FreeSerializeBytes(entry.second.data);
    m_BlockCache.clear();
    m_File.Close();
}

void FileCacherRead::LockCacheBlock(int block, uint8_t** start, uint8_t** end)
{
    auto found = m_BlockCache.find(block);
    CacheBlock* cacheBlock;
    if (found == m_BlockCache.end())
    {
        // Room is made before the new block is entered, since that block is still unlocked and
        // could otherwise be chosen itself. When all cached blocks are locked nothing is freed and
        // the cache grows past its count.
        if (m_BlockCache.size() >= m_CacheCount)
            FreeSingleCache();
        cacheBlock = &AllocateCacheBlock(block);
        ReadCacheBlock(*cacheBlock);
    }
    else
    {
        cacheBlock = &found->second;
    }
    m_UseCounter++;
    cacheBlock->lastUse = m_UseCounter;
    cacheBlock->lockCount++;
    *start = cacheBlock->data;
    *end = cacheBlock->data + CacheBlockValidLength(block, m_BlockSize, m_FileSize);
}

void FileCacherRead::UnlockCacheBlock(int block)
{
    auto found = m_BlockCache.find(block);
    if (found == m_BlockCache.end())
    {
        AssertString("Unlocking a block that is not cached");
        return;
    }
    found->second.lockCount--;
    // An unlock sheds at most one surplus block, which may be the one just released.
    if (found->second.lockCount == 0 && m_BlockCache.size() > m_CacheCount)
        FreeSingleCache();
}

FileCacherRead::CacheBlock& FileCacherRead::AllocateCacheBlock(int block)
{
    // Map entries stay where they are when others are added or erased, so the returned reference
    // holds until this block itself is evicted.
    CacheBlock& cacheBlock = m_BlockCache[block];
    cacheBlock.data = static_cast<uint8_t*>(AllocateSerializeBytes(m_BlockSize));
    cacheBlock.block = block;
    cacheBlock.lockCount = 0;
    cacheBlock.lastUse = 0;
    return cacheBlock;
}

void FileCacherRead::ReadFileBytes(void* dst, uint32_t position, uint32_t size)
{
    const int got = m_File.Read(static_cast<int>(position), dst, static_cast<int>(size));
    // A file that shrank since it was opened (or failed to open) reads
    // short; the rest reads as zeros rather than as stale memory.
    const uint32_t read = got > 0 ? static_cast<uint32_t>(got) : 0;
    if (read < size)
        memset(static_cast<uint8_t*>(dst) + read, 0, size - read);
}

void FileCacherRead::ReadCacheBlock(CacheBlock& cacheBlock)
{
    const uint32_t size = CacheBlockValidLength(cacheBlock.block, m_BlockSize, m_FileSize);
    // A block past the end of the file has no valid bytes: nothing is read, and LockCacheBlock
    // hands out an end equal to its start.
    if (size >= 1)
        ReadFileBytes(cacheBlock.data, cacheBlock.block * m_BlockSize, size);
}

bool FileCacherRead::FreeSingleCache()
{
    auto oldest = m_BlockCache.end();
    for (auto it = m_BlockCache.begin(); it != m_BlockCache.end(); ++it)
    {
        if (it->second.lockCount != 0)
            continue;
        // The smallest stamp is the oldest use: of unlocked blocks stamped 5, 3 and 9, the one
        // with 3 goes.
        if (oldest == m_BlockCache.end() || it->second.lastUse < oldest->second.lastUse)
            oldest = it;
    }
    if (oldest == m_BlockCache.end())
        return false;
    FreeSerializeBytes(oldest->second.data);
    m_BlockCache.erase(oldest);
    return true;
}

void FileCacherRead::DirectRead(void* dst, uint32_t position, uint32_t size)
{
    // The first test keeps the subtraction from wrapping. In a file of 100 bytes, position 90
    // leaves 10, so a size of 20 is reported.
    if (position > m_FileSize || m_FileSize - position < size)
        ErrorString("m_FileSize - position < size");
    ReadFileBytes(dst, position, size);
}
