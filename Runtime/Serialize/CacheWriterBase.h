// The block-sink interface under every cached write: a sink hands out
// fixed-size writable blocks by index and is told the final length.
#pragma once

#include <cstdint>
#include <string>

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;

    // The stream is finished and is size bytes long.
    virtual bool CompleteWriting(uint32_t size) = 0;
    // Only sinks backed by a file write a header; the others refuse.
    virtual bool WriteHeaderAndCloseFile(void* data, uint32_t position, uint32_t size);
    virtual void LockCacheBlock(int block, uint8_t** start, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    virtual uint32_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual uint32_t GetFileLength() const = 0;
    virtual void* GetAddressOfMemory();
};
