// MurmurHash2A (32-bit, m = 0x5bd1e995, r = 24) and MurmurHash64A (64-bit,
// m = 0xc6a4a7935bd1e995, r = 47).
#include "External/MurmurHash/MurmurHash2.h"

#include <bit>
#include <cstring>

// Words are taken in memory order; the hashes are defined on little-endian
// words, which is what every target of the engine has.
static_assert(std::endian::native == std::endian::little, "the hashes read little-endian words");

namespace
{
const uint32_t kM32 = 0x5bd1e995u;
const int kR32 = 24;
const uint64_t kM64 = 0xc6a4a7935bd1e995ull;
const int kR64 = 47;

inline void Mix32(uint32_t& h, uint32_t k)
{
    k *= kM32;
    k ^= k >> kR32;
    k *= kM32;
    h *= kM32;
    h ^= k;
}
}

uint32_t MurmurHash2A(const void* data, size_t length, uint32_t seed)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    uint32_t h = seed;
    size_t remaining = length;
    for (; remaining >= 4; remaining -= 4, bytes += 4)
    {
        uint32_t k;
        memcpy(&k, bytes, 4);
        Mix32(h, k);
    }

    uint32_t tail = 0;
    switch (remaining)
    {
        case 3: tail ^= uint32_t(bytes[2]) << 16; [[fallthrough]];
        case 2: tail ^= uint32_t(bytes[1]) << 8; [[fallthrough]];
        case 1: tail ^= uint32_t(bytes[0]);
    }
    Mix32(h, tail);
    // The length is mixed as a 32-bit word, as the hash is defined.
    Mix32(h, uint32_t(length));

    h ^= h >> 13;
    h *= kM32;
    h ^= h >> 15;
    return h;
}

uint64_t MurmurHash64A(const void* data, size_t length, uint64_t seed)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    uint64_t h = seed ^ (uint64_t(length) * kM64);
    size_t remaining = length;
    for (; remaining >= 8; remaining -= 8, bytes += 8)
    {
        uint64_t k;
        memcpy(&k, bytes, 8);
        k *= kM64;
        k ^= k >> kR64;
        k *= kM64;
        h ^= k;
        h *= kM64;
    }

    if (remaining != 0)
    {
        for (size_t i = 0; i < remaining; ++i)
            h ^= uint64_t(bytes[i]) << (8 * i);
        h *= kM64;
    }

    h ^= h >> kR64;
    h *= kM64;
    h ^= h >> kR64;
    return h;
}
