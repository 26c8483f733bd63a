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

    uint16_t m_BaseTable[256];
    uint8_t m_ShiftTable[256];
    uint8_t m_Initialized;
};

// The process-wide converter; zero (not initialised) until its tables are
// built.
extern FloatToHalfConverter g_FloatToHalf;
