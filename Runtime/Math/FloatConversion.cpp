// Tables of the float-to-half converter.
#include "Runtime/Math/FloatConversion.h"

FloatToHalfConverter g_FloatToHalf;

void FloatToHalfConverter::InitializePrecomputeTables()
{
    for (int b = 0; b < 256; ++b)
    {
        const int e = b - 127;
        uint16_t base;
        uint8_t shift;
        if (e < -24)
        {
            // Below the smallest half subnormal: 0.
            base = 0;
            shift = 24;
        }
        else if (e < -14)
        {
            // Half subnormals: the implicit bit lands inside the mantissa.
            base = static_cast<uint16_t>(0x400 >> (-e - 14));
            shift = static_cast<uint8_t>(-e - 1);
        }
        else if (e <= 15)
        {
            base = static_cast<uint16_t>((e + 15) << 10);
            shift = 13;
        }
        else if (e < 128)
        {
            // Too large for a half: infinity.
            base = 0x7C00;
            shift = 24;
        }
        else
        {
            // Infinity and NaN keep their top mantissa bits.
            base = 0x7C00;
            shift = 13;
        }
        m_BaseTable[b] = base;
        m_ShiftTable[b] = shift;
    }
    m_Initialized = 1;
}
