// Missing-glyph detection (see GlyphCoverage.h).
#include "Tests/Runtime/Fonts/GLES/GlyphCoverage.h"

#include <algorithm>
#include <cmath>

bool IsBlankByDesign(uint16_t code)
{
    // U+F87F: a private-use variant tag that follows brackets in the game's
    // texts; it modifies the bracket and has no glyph of its own.
    return code == ' ' || code == '\t' || code == '\n' || code == '\r' || code == 0x00A0 || code == 0x3000 ||
           code == 0x200B || code == 0xFEFF || code == 0xF87F;
}

GlyphProblem InspectGlyph(const GreyImage& image, const GlyphCell& cell)
{
    const int x0 = int(std::floor(cell.x0)), y0 = int(std::floor(cell.y0));
    const int x1 = int(std::ceil(cell.x1)), y1 = int(std::ceil(cell.y1));
    if (x1 - x0 < 1 || y1 - y0 < 1)
        return GlyphProblem::kBlank;
    int ink = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            ink += image.Ink(x, y);
    if (ink == 0)
        return GlyphProblem::kBlank;

    // The tight box of the ink: a box glyph fills its border ring, has ink in
    // all four corners and nothing inside.
    int bx0 = x1, by0 = y1, bx1 = x0 - 1, by1 = y0 - 1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (image.Ink(x, y))
            {
                bx0 = std::min(bx0, x);
                by0 = std::min(by0, y);
                bx1 = std::max(bx1, x);
                by1 = std::max(by1, y);
            }
    const int w = bx1 - bx0 + 1, h = by1 - by0 + 1;
    if (w < 6 || h < 6)
        return GlyphProblem::kNone;
    const int ring = std::max(1, std::min(w, h) / 8);
    int ringPixels = 0, ringInk = 0, insidePixels = 0, insideInk = 0;
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x)
        {
            const int edge = std::min(std::min(x - bx0, bx1 - x), std::min(y - by0, by1 - y));
            if (edge < ring)
            {
                ++ringPixels;
                ringInk += image.Ink(x, y);
            }
            else if (edge >= 2 * ring)
            {
                ++insidePixels;
                insideInk += image.Ink(x, y);
            }
        }
    const bool corners = image.Ink(bx0, by0) && image.Ink(bx1, by0) && image.Ink(bx0, by1) && image.Ink(bx1, by1);
    if (corners && insidePixels >= 4 && ringInk * 10 >= ringPixels * 9 && insideInk * 30 <= insidePixels)
        return GlyphProblem::kBox;
    return GlyphProblem::kNone;
}
