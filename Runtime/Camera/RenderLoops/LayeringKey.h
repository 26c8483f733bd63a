// The two signed halves of a renderer's layering word, which the render
// loops sort by: the low half first, then the high half.
#pragma once

#include <cstdint>

inline int16_t LowHalfOfKey(uint32_t word)
{
    return static_cast<int16_t>(word & 0xFFFFu);
}

inline int16_t HighHalfOfKey(uint32_t word)
{
    return static_cast<int16_t>(word >> 16);
}
