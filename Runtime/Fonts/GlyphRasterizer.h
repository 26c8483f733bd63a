// Glyph rasterisation: one character of a dynamic font at one pixel size and
// style, as an 8-bit coverage bitmap with its placement and advance. Styles
// the face lacks are imitated with a FreeType transform; monochrome and other
// bitmaps are converted to 256 grey levels in one shared bitmap.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Fonts/DynamicFontData.h"
#include "Runtime/Math/Rect.h"

// What rasterisation reads of a dynamic font asset.
struct GlyphFontSource
{
    DynamicFontData* faces = nullptr;
    const std::vector<std::string>* names = nullptr;
    FallbackFaceSets fallbacks;
    int fontSize = 0;
    float ascent = 0.0f;
    int renderingMode = 0;
    // The engine's built-in font, searched when the font's own chain has no
    // face for the character (null when there is none).
    DynamicFontData* builtinFaces = nullptr;
    FallbackFaceSets builtinFallbacks;
};

FT_Int32 GetLoadTarget(int unused, int renderingMode);

// The side of the largest glyph atlas.
inline constexpr int kMaxGlyphAtlasSide = 4096;
// The largest glyph size laid out or rasterised: a quarter of the largest
// atlas's side, so that the atlas holds a glyph of that size together with
// others (sixteen of the largest). A glyph as large as the atlas itself is
// slow to rasterise and can never be packed, so it would draw nothing.
inline constexpr int kMaxGlyphPixelSize = kMaxGlyphAtlasSide / 4;

// Null with the outputs untouched when no glyph can be produced; null with
// the outputs set for an empty glyph (a blank); otherwise height rows of
// pitch bytes, valid until the next rasterisation.
const uint8_t* GetCharacterBitmap(const GlyphFontSource& font, unsigned& width, unsigned& height, unsigned& pitch,
                                  Rectf& placement, float& advance, unsigned character, int size, unsigned style);

// The transform left on the face by the last call (tests read it).
struct GlyphTransform
{
    FT_Fixed xx, xy, yx, yy;
};
GlyphTransform GetLastGlyphTransform();

void ReleaseGlyphConversionBitmap(FT_Library library);
