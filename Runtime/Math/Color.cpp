// Conversion of float colours to bytes.
#include "Runtime/Math/Color.h"

namespace
{
uint8_t ChannelToByte(float channel)
{
    // Written so that NaN fails the comparison and counts as 0.
    const float v = channel > 0.0f ? channel : 0.0f;
    if (v > 1.0f)
        return 255;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}
}

void ColorRGBA32::Set(const ColorRGBAf& c)
{
    r = ChannelToByte(c.r);
    g = ChannelToByte(c.g);
    b = ChannelToByte(c.b);
    a = ChannelToByte(c.a);
}
