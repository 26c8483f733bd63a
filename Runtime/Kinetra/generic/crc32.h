// Ids of names: the standard CRC-32 (reflected polynomial 0x04C11DB7,
// start value all ones, result complemented) over a name's bytes. The
// table is filled once at start-up, before any id is computed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Kinetra
{
template <uint32_t kPolynomial>
struct crc32_table_t
{
    uint32_t table[256] = {};
    bool isInitialized = false;

    void init_table()
    {
        uint32_t reflected = 0;
        for (int bit = 0; bit < 32; ++bit)
            if (kPolynomial & (1u << bit))
                reflected |= 1u << (31 - bit);
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (reflected ^ (c >> 1)) : (c >> 1);
            table[i] = c;
        }
        isInitialized = true;
    }
};

typedef crc32_table_t<0x04C11DB7u> crc32_table;
crc32_table& GetCrc32Table();
// Fills the table (again); the animation classes call it at start-up.
void InitializeCrc32Table();

// The id of length bytes; an empty or missing name gives 0.
uint32_t crc32(const char* bytes, size_t length);
// Of a zero-terminated name.
uint32_t crc32(const char* name);
}
