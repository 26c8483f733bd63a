// Float-to-half tables: their entries, the worked examples and agreement
// with a plain truncating conversion over many floats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "Runtime/Math/FloatConversion.h"

namespace
{
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

float FromBits(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

class FloatToHalfTables : public ::testing::Test
{
protected:
    void SetUp() override { converter.InitializePrecomputeTables(); }

    // The lookup as its users apply it: sign, then base + mantissa >> shift.
    uint16_t Convert(float f) const
    {
        const uint32_t u = Bits(f);
        const uint32_t exponent = (u >> 23) & 0xFF;
        const uint32_t mantissa = u & 0x7FFFFF;
        return static_cast<uint16_t>(((u >> 16) & 0x8000) + converter.m_BaseTable[exponent] +
                                     (mantissa >> converter.m_ShiftTable[exponent]));
    }

    FloatToHalfConverter converter{};
};

// The value of a non-negative finite half, decoded by its definition.
double HalfValue(uint16_t h)
{
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    if (exponent == 0)
        return std::ldexp(mantissa, -24);
    return std::ldexp(1024 + mantissa, exponent - 25);
}

// The largest half not above |f| (truncation), or infinity from 65536 up.
uint16_t TruncatingReference(float f)
{
    const double v = std::fabs(static_cast<double>(f));
    const uint16_t sign = std::signbit(f) ? 0x8000 : 0;
    if (v >= 65536.0)
        return sign | 0x7C00;
    uint16_t low = 0, high = 0x7BFF;
    while (low < high)
    {
        const uint16_t mid = static_cast<uint16_t>((low + high + 1) / 2);
        if (HalfValue(mid) <= v)
            low = mid;
        else
            high = static_cast<uint16_t>(mid - 1);
    }
    return sign | low;
}
}

TEST_F(FloatToHalfTables, MarksItselfInitialised)
{
    FloatToHalfConverter fresh{};
    EXPECT_EQ(fresh.m_Initialized, 0);
    fresh.InitializePrecomputeTables();
    EXPECT_EQ(fresh.m_Initialized, 1);
}

TEST_F(FloatToHalfTables, EntriesByExponentRange)
{
    struct Case
    {
        int biasedExponent;
        uint16_t base;
        uint8_t shift;
    };
    const Case cases[] = {
        {0, 0, 24},        {102, 0, 24},      // e < -24
        {103, 0x001, 23},  {104, 0x002, 22},  {112, 0x200, 14},  // subnormal halves
        {113, 0x0400, 13}, {127, 0x3C00, 13}, {142, 0x7800, 13},  // normal halves
        {143, 0x7C00, 24}, {254, 0x7C00, 24},  // too large
        {255, 0x7C00, 13},  // infinity and NaN
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.biasedExponent);
        EXPECT_EQ(converter.m_BaseTable[c.biasedExponent], c.base);
        EXPECT_EQ(converter.m_ShiftTable[c.biasedExponent], c.shift);
    }
}

TEST_F(FloatToHalfTables, WorkedExamples)
{
    EXPECT_EQ(Convert(1.0f), 0x3C00);
    EXPECT_EQ(Convert(-1.0f), 0xBC00);
    EXPECT_EQ(Convert(65520.0f), 0x7BFF);  // the mantissa is truncated, not rounded
    EXPECT_EQ(Convert(65504.0f), 0x7BFF);
    EXPECT_EQ(Convert(65536.0f), 0x7C00);
    EXPECT_EQ(Convert(1e30f), 0x7C00);
    EXPECT_EQ(Convert(std::numeric_limits<float>::infinity()), 0x7C00);
    EXPECT_EQ(Convert(std::ldexp(1.0f, -24)), 0x0001);
    EXPECT_EQ(Convert(std::ldexp(1.0f, -25)), 0x0000);
    EXPECT_EQ(Convert(1e-10f), 0x0000);
    EXPECT_EQ(Convert(std::ldexp(1.0f, -14)), 0x0400);
    EXPECT_EQ(Convert(0.0f), 0x0000);
    EXPECT_EQ(Convert(-0.0f), 0x8000);
    // A quiet NaN stays a NaN.
    const uint16_t nan = Convert(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(nan & 0x7C00, 0x7C00);
    EXPECT_NE(nan & 0x3FF, 0);
}

TEST_F(FloatToHalfTables, AgreesWithTruncationOverFiniteFloats)
{
    // Every exponent, with assorted mantissas from a fixed generator.
    uint32_t state = 12345;
    for (uint32_t exponent = 0; exponent < 255; ++exponent)
    {
        for (int i = 0; i < 64; ++i)
        {
            state = state * 1664525u + 1013904223u;
            const uint32_t mantissa = (i == 0) ? 0 : (i == 1 ? 0x7FFFFF : state >> 9);
            const uint32_t sign = (state & 1) << 31;
            const float f = FromBits(sign | exponent << 23 | mantissa);
            ASSERT_EQ(Convert(f), TruncatingReference(f)) << "float bits " << std::hex << Bits(f);
        }
    }
}
