// FloatToHalfConverter: the lookup tables behind float-to-half conversion
// of vertex and texture data. Both tables are indexed by a float's biased
// 8-bit exponent b: the half (without its sign) is
// base[b] + (23-bit mantissa >> shift[b]), which truncates towards zero,
// flushes values below 2^-24 to 0, turns 65536 and above into infinity
// and keeps the top mantissa bits of infinities and NaNs.
#pragma once

#include <cstdint>

class FloatToHalfConverter
{
public:
    // Fills both tables and sets m_Initialized.
    void InitializePrecomputeTables();
    // The half of f (sign kept); the tables must be initialised.
    uint16_t Convert(float f) const
    {
        uint32_t bits;
        __builtin_memcpy(&bits, &f, 4);
        const uint32_t biased = (bits >> 23) & 0xFF;
        return static_cast<uint16_t>(((bits >> 16) & 0x8000) | (m_BaseTable[biased] + ((bits & 0x7FFFFF) >> m_ShiftTable[biased])));
    }

    uint16_t m_BaseTable[256];
    uint8_t m_ShiftTable[256];
    uint8_t m_Initialized;
};

// The process-wide converter; zero (not initialised) until its tables are
// built.
extern FloatToHalfConverter g_FloatToHalf;
