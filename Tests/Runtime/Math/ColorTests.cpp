// Colours: float to byte rounding and the packed 32-bit form.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "Runtime/Math/Color.h"

TEST(ColorRGBA32, SetClampsAndRoundsHalfUp)
{
    struct Case
    {
        float channel;
        int byte;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0.5f, 128},  // 127.5 + 0.5
        {1.0f, 255},  {1.5f, 255}, {-0.2f, 0}, {0.998f, 254},  // 254.99 truncates
        {0.0f, 0},    {1.0000001f, 255}, {0.2f, 51}, {0.001f, 0}, {0.002f, 1},
        {nan, 0},     {-nan, 0},  {inf, 255}, {-inf, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.channel);
        ColorRGBA32 color(9, 9, 9, 9);
        color.Set(ColorRGBAf(c.channel, c.channel, c.channel, c.channel));
        EXPECT_EQ(color.r, c.byte);
        EXPECT_EQ(color.g, c.byte);
        EXPECT_EQ(color.b, c.byte);
        EXPECT_EQ(color.a, c.byte);
    }
}

TEST(ColorRGBA32, SetConvertsEachChannelOnItsOwn)
{
    ColorRGBA32 color;
    color.Set(ColorRGBAf(0.5f, 1.0f, 1.5f, -0.2f));
    EXPECT_EQ(color, ColorRGBA32(128, 255, 255, 0));
}

TEST(ColorRGBA32, RedIsTheLowestByteOfThePackedWord)
{
    const ColorRGBA32 color(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(color.GetUInt32(), 0x44332211u);
    EXPECT_EQ(ColorRGBA32(0x44332211u), color);

    // In memory the bytes are r, g, b, a in that order.
    unsigned char bytes[4];
    std::memcpy(bytes, &color, 4);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[3], 0x44);
}
