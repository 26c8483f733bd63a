// Colours: float to byte rounding and the packed 32-bit form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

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

// Every byte's value, the points half-way between two bytes and the floats
// next to them, each in every channel with other values in the rest: each
// channel gives the byte of the rule (clamped to [0, 1], times 255, plus a
// half, truncated), whatever its neighbours hold.
TEST(ColorRGBA32, SetGivesEachChannelTheRuleByteAtEveryBoundary)
{
    const auto ruleByte = [](float channel) -> int {
        if (!(channel > 0.0f))
            return 0;
        if (channel >= 1.0f)
            return 255;
        const float scaled = channel * 255.0f;
        return int(scaled + 0.5f);
    };
    std::vector<float> values;
    for (int k = 0; k <= 255; ++k)
        for (const float point : {float(k) / 255.0f, (float(k) + 0.5f) / 255.0f})
        {
            values.push_back(point);
            values.push_back(std::nextafter(point, 2.0f));
            values.push_back(std::nextafter(point, -1.0f));
        }
    values.push_back(-0.0f);
    values.push_back(std::numeric_limits<float>::quiet_NaN());
    values.push_back(std::numeric_limits<float>::max());
    values.push_back(-std::numeric_limits<float>::max());
    values.push_back(std::numeric_limits<float>::denorm_min());
    int mismatches = 0;
    for (size_t i = 0; i < values.size(); ++i)
        for (int channel = 0; channel < 4; ++channel)
        {
            float in[4] = {0.25f, 0.75f, 2.0f, -1.0f};
            in[channel] = values[i];
            ColorRGBA32 color(7, 7, 7, 7);
            color.Set(ColorRGBAf(in[0], in[1], in[2], in[3]));
            const int out[4] = {color.r, color.g, color.b, color.a};
            for (int c = 0; c < 4; ++c)
                if (out[c] != ruleByte(in[c]) && ++mismatches <= 5)
                    ADD_FAILURE() << "channel " << c << " of " << in[c] << " gave " << out[c] << ", not "
                                  << ruleByte(in[c]);
        }
    EXPECT_EQ(mismatches, 0);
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
