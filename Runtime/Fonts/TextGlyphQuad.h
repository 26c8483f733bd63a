// A laid-out text's drawn glyphs as rectangles, for a caller that writes
// their corners itself (the GUI's held draws): a text whose every quad is a
// rectangle of one depth and colour is kept as its edges and two corners'
// texture coordinates: 32 bytes a glyph, where its corners and triangles
// take 108.
#pragma once

#include <cstdint>
#include <cstring>

// Corner 0 is (left, top), 1 (right, top), 2 (right, bottom), 3 (left,
// bottom), as a text's quad lays them out. Corners 0 and 2 keep their own
// texture coordinates; those of 1 and 3 are (u2, v0) and (u0, v2), or, for
// a glyph stored turned in the atlas (which swaps those of 0 and 2), (u0,
// v2) and (u2, v0). A turned glyph has the sign bit of u0's word set: an
// atlas coordinate is never negative (a text with one that is keeps its
// corners instead), so u0 is read through CornerUV. Its triangles are (1,
// 2, 0) and (2, 3, 0).
struct TextGlyphQuad
{
    float left, top, right, bottom;
    float u0, v0, u2, v2;

    static constexpr uint32_t kTurnedBit = 0x80000000u;
    bool Turned() const
    {
        uint32_t bits;
        std::memcpy(&bits, &u0, sizeof(bits));
        return (bits & kTurnedBit) != 0;
    }
    // The texture coordinate of corner 0 to 3, by its bits.
    void CornerUV(int corner, float& u, float& v) const
    {
        uint32_t bits;
        std::memcpy(&bits, &u0, sizeof(bits));
        bits &= ~kTurnedBit;
        float first;
        std::memcpy(&first, &bits, sizeof(first));
        const bool turned = Turned();
        switch (corner)
        {
        case 0:
            u = first, v = v0;
            break;
        case 1:
            u = turned ? first : u2, v = turned ? v2 : v0;
            break;
        case 2:
            u = u2, v = v2;
            break;
        default:
            u = turned ? u2 : first, v = turned ? v0 : v2;
            break;
        }
    }
};
static_assert(sizeof(TextGlyphQuad) == 32, "two lanes of four");

// A text's quads in the order its triangles name them, and the depth and
// colour every corner shares, as the corner stores them: the depth's bits,
// then the colour's bytes (as one word, the depth in its low half).
struct TextGlyphQuads
{
    const TextGlyphQuad* quads = nullptr;
    uint32_t count = 0;
    uint64_t depthAndColor = 0;
};
