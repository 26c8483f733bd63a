// Glyph rasterisation through FreeType.
#include "Runtime/Fonts/GlyphRasterizer.h"

#include <cmath>

#include FT_BITMAP_H

#include "Runtime/Utilities/LogAssert.h"

namespace
{
FT_Bitmap s_ConversionBitmap;
bool s_ConversionBitmapCreated = false;
// 16.16 fixed point, where 0x10000 is 1.0: the identity until a glyph is asked for.
GlyphTransform s_LastTransform = {0x10000, 0, 0, 0x10000};
}

// The result serves twice: as load flags, and through its target bits as the render mode
// GetCharacterBitmap passes to FT_Render_Glyph. Only mode 2 renders monochrome; the others give
// grey coverage.
FT_Int32 GetLoadTarget(int, int renderingMode)
{
    switch (renderingMode)
    {
        case 0:
        case 3:
            return FT_LOAD_NO_HINTING;
        case 1:
            return FT_LOAD_DEFAULT;
        case 2:
            return FT_LOAD_TARGET_MONO;
        default:
            ErrorString("Unknown font rendering mode.");
            return FT_LOAD_NO_HINTING;
    }
}

GlyphTransform GetLastGlyphTransform()
{
    return s_LastTransform;
}

void ReleaseGlyphConversionBitmap(FT_Library library)
{
    if (!s_ConversionBitmapCreated)
        return;
    FT_Bitmap_Done(library, &s_ConversionBitmap);
    // Lets a later conversion set the bitmap up anew after the library is restarted.
    s_ConversionBitmapCreated = false;
}

const uint8_t* GetCharacterBitmap(const GlyphFontSource& font, unsigned& width, unsigned& height, unsigned& pitch,
                                  Rectf& placement, float& advance, unsigned character, int size, unsigned style)
{
    // Resolved before the range check below, so a font whose own size is 0 still yields no glyph.
    if (size == 0)
        size = font.fontSize;
    static const std::vector<std::string> kNoNames;
    const std::vector<std::string>& names = font.names != nullptr ? *font.names : kNoNames;
    FT_Face face = nullptr;
    if (font.faces != nullptr)
        face = font.faces->GetFaceForCharacter(names, font.fallbacks, style, character);
    if (face == nullptr)
    {
        if (font.builtinFaces == nullptr)
            return nullptr;
        face = font.builtinFaces->GetFaceForCharacter(names, font.builtinFallbacks, style, character);
        if (face == nullptr)
            return nullptr;
    }

    FT_Matrix matrix;
    // Widens by 0x14000 / 0x10000 = 1.25 only when bold is wanted and the face is not bold
    // already.
    matrix.xx = (style & kStyleBold) && !(face->style_flags & FT_STYLE_FLAG_BOLD) ? 0x14000 : 0x10000;
    // A slant of 0x4000 / 0x10000 = 0.25: a point 8 pixels above the baseline moves 2 to the
    // right.
    matrix.xy = (style & kStyleItalic) && !(face->style_flags & FT_STYLE_FLAG_ITALIC) ? 0x4000 : 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    // Set on every call, identity included, because the face keeps its transform: a regular glyph
    // after an imitated italic would otherwise come out slanted.
    FT_Set_Transform(face, &matrix, nullptr);
    s_LastTransform = {matrix.xx, matrix.xy, matrix.yx, matrix.yy};

    // Sizes come from outside (rich text, scripts, files). A glyph larger
    // than the largest atlas could never be placed, and rendering one would
    // take gigabytes: such sizes, and sizes below one pixel, give no glyph.
    if (size < 1 || size > kMaxGlyphPixelSize)
        return nullptr;
    // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel: size 16 becomes 1024.
    const float height64 = float(size) * 64.0f;
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(height64), 72, 72) != 0)
        return nullptr;

    const FT_UInt glyphIndex = FT_Get_Char_Index(face, character);
    // Index 0 is the face's missing-glyph shape, which is refused rather than drawn.
    if (glyphIndex == 0)
        return nullptr;
    const FT_Int32 loadFlags = GetLoadTarget(0, font.renderingMode);
    if (FT_Load_Glyph(face, glyphIndex, loadFlags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    // A glyph loaded from an embedded bitmap is already pixels; only other formats need rendering.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_Render_Mode(FT_LOAD_TARGET_MODE(loadFlags))) != 0)
        return nullptr;

    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!s_ConversionBitmapCreated)
        {
            FT_Bitmap_New(&s_ConversionBitmap);
            s_ConversionBitmapCreated = true;
        }
        // Unpacks to one byte per pixel, with rows padded to a multiple of 4 bytes.
        if (FT_Bitmap_Convert(face->glyph->library, bitmap, &s_ConversionBitmap, 4) != 0)
            return nullptr;
        // Stretches the levels to 0..255: with 2 levels the factor is 255, so 1 becomes 255; with
        // 4 it is 85, so 3 becomes 255. The test for more than one level also keeps the divisor
        // from being zero.
        if (s_ConversionBitmap.num_grays != 256 && s_ConversionBitmap.num_grays > 1)
        {
            const float factor = (1.0f / float(s_ConversionBitmap.num_grays - 1)) * 255.0f;
            // The pixels of each row only: the conversion leaves the bytes
            // that pad a row to the pitch unwritten, and scaled they ran
            // past a byte (a conversion the language leaves undefined).
            const size_t pitch = size_t(std::abs(s_ConversionBitmap.pitch));
            for (size_t row = 0; row < size_t(s_ConversionBitmap.rows); ++row)
            {
                uint8_t* pixels = s_ConversionBitmap.buffer + row * pitch;
                for (size_t x = 0; x < size_t(s_ConversionBitmap.width); ++x)
                    pixels[x] = uint8_t(float(pixels[x]) * factor);
            }
        }
        bitmap = &s_ConversionBitmap;
    }

    width = bitmap->width;
    height = bitmap->rows;
    // FreeType's pitch is negative for bitmaps stored bottom-up; callers get the row size alone.
    pitch = unsigned(std::abs(bitmap->pitch));
    // The top is measured from the ascent and the height runs downwards: with bitmap_top 12,
    // ascent 15 and 12 rows, y is -3 and the height -12.
    placement = Rectf(float(slot->bitmap_left), float(slot->bitmap_top) - font.ascent, float(bitmap->width),
                      -float(bitmap->rows));
    // From 1/64 pixel to the nearest whole pixel: 600 is 9.375 and gives 9, 608 is 9.5 and gives
    // 10.
    advance = float(std::floor(double(slot->metrics.horiAdvance) * 0.015625 + 0.5));
    // Tested only after the outputs are set, so that a blank still reports its advance.
    if (bitmap->rows * bitmap->width == 0)
        return nullptr;
    return bitmap->buffer;
}
