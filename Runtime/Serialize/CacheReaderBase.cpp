// Shared behaviour of block sources and the generic block-wise read.
#include "Runtime/Serialize/CacheReaderBase.h"

#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

void* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

void ReadFileCache(CacheReaderBase& source, void* dst, uint32_t position, uint32_t size)
{
    // With size 0 the last block would be computed from position − 1.
    if (size == 0)
        return;
    const uint32_t blockSize = source.GetCacheSize();
    const uint64_t rangeEnd = static_cast<uint64_t>(position) + size;
    const int first = static_cast<int>(position / blockSize);
    const int last = static_cast<int>((rangeEnd - 1) / blockSize);
    uint8_t* out = static_cast<uint8_t*>(dst);
    for (int block = first; block <= last; ++block)
    {
        uint8_t* start = nullptr;
        uint8_t* end = nullptr;
        source.LockCacheBlock(block, &start, &end);
        const uint64_t blockPosition = static_cast<uint64_t>(block) * blockSize;
        const CacheBlockOverlap part = OverlapWithBlock(position, size, blockPosition, end - start);
        if (!part.IsEmpty())
            memcpy(out + (part.from - position), start + (part.from - blockPosition), part.to - part.from);
        // What a short block (the source's end, or a failed read) leaves
        // out of its share of the range reads as zeros, so that a caller's
        // buffer need not be cleared first.
        const CacheBlockOverlap share = OverlapWithBlock(position, size, blockPosition, blockSize);
        const uint64_t filledTo = part.IsEmpty() ? share.from : part.to;
        if (filledTo < share.to)
            memset(out + (filledTo - position), 0, share.to - filledTo);
        source.UnlockCacheBlock(block);
    }
}
