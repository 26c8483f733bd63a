// A laid-out text's drawn glyphs as rectangles, for a caller that writes
// their corners itself (the GUI's held draws): a text whose every quad is a
// rectangle of one depth and colour is kept as its edges and its corners'
// texture coordinates, a third of the bytes of its corners and triangles.
#pragma once

#include <cstdint>

// Corner 0 is (left, top), 1 (right, top), 2 (right, bottom), 3 (left,
// bottom), as a text's quad lays them out; each has its own texture
// coordinate (a glyph stored turned in the atlas swaps those of 0 and 2).
// Its triangles are (1, 2, 0) and (2, 3, 0).
struct TextGlyphQuad
{
    float left, top, right, bottom;
    float u0, v0, u2, v2;
    float u1, v1, u3, v3;
};
static_assert(sizeof(TextGlyphQuad) == 48, "three lanes of four");

// A text's quads in the order its triangles name them, and the depth and
// colour every corner shares, as the corner stores them: the depth's bits,
// then the colour's bytes (as one word, the depth in its low half).
struct TextGlyphQuads
{
    const TextGlyphQuad* quads = nullptr;
    uint32_t count = 0;
    uint64_t depthAndColor = 0;
};
