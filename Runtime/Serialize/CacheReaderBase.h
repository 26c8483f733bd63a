// The block-source interface under every cached read: a source hands out
// fixed-size blocks by index (lock/unlock) and serves large reads directly.
// ReadFileCache reads any byte range through the block interface alone.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Serialize/CacheBlock.h"

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;

    // Copies size bytes at position straight from the source.
    virtual void DirectRead(void* dst, uint32_t position, uint32_t size) = 0;
    // Makes the block available until it is unlocked; start..end are its
    // valid bytes (the last block of a source may be short, a block past the
    // end of the source is empty).
    virtual void LockCacheBlock(int block, uint8_t** start, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    virtual uint32_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual uint32_t GetFileLength() const = 0;
    // Only sources that lie in memory have an address.
    virtual void* GetAddressOfMemory();
};

// Reads [position, position + size) block by block through LockCacheBlock
// and UnlockCacheBlock; bytes that no block holds (past the source's end)
// are set to 0, so that every byte of dst is written. A size of 0 reads
// nothing.
void ReadFileCache(CacheReaderBase& source, void* dst, uint32_t position, uint32_t size);
