// Finds glyphs that did not come out in a rendered text: a visible unit
// whose quad is empty or has no ink (the face chain had no glyph for it),
// or whose ink is a hollow box with sharp corners and an empty inside (a
// missing-glyph box). Pixels are one grey value per pixel, rows top first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GlyphCell
{
    int unit = 0;          // index of the UTF-16 unit in its text
    uint16_t code = 0;     // the unit
    float x0 = 0, y0 = 0;  // quad corners in image pixels
    float x1 = 0, y1 = 0;
};

enum class GlyphProblem
{
    kNone,
    kBlank,
    kBox,
};

struct GreyImage
{
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    bool Ink(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && pixels[size_t(y) * size_t(width) + size_t(x)] > 64;
    }
};

GlyphProblem InspectGlyph(const GreyImage& image, const GlyphCell& cell);
// Units that draw nothing by design.
bool IsBlankByDesign(uint16_t code);
