// Arithmetic of fixed-size blocks shared by the block sources, the cached
// reader and the cached writer. Positions are 32-bit; sums are taken in 64
// bits so that nothing wraps near the end of the position space.
#pragma once

#include <algorithm>
#include <cstdint>

// Valid bytes of a block: min(block size, length − block start), and 0 for a
// block that starts at or past the end.
inline uint32_t CacheBlockValidLength(int block, uint32_t blockSize, uint32_t fileLength)
{
    const uint64_t start = static_cast<uint64_t>(block) * blockSize;
    if (block < 0 || start >= fileLength)
        return 0;
    const uint64_t left = fileLength - start;
    return left < blockSize ? static_cast<uint32_t>(left) : blockSize;
}

// The part of [position, position + size) that lies in the block of
// blockLength bytes at blockPosition; empty when from >= to.
struct CacheBlockOverlap
{
    uint64_t from;
    uint64_t to;
    bool IsEmpty() const { return from >= to; }
};

inline CacheBlockOverlap OverlapWithBlock(uint32_t position, uint32_t size, uint64_t blockPosition, uint64_t blockLength)
{
    return {std::max<uint64_t>(position, blockPosition),
            std::min<uint64_t>(static_cast<uint64_t>(position) + size, blockPosition + blockLength)};
}
