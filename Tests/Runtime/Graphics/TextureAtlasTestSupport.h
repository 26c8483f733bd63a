// What the atlas tests share: source textures made to a shape (patterned,
// blocky or solid; uncompressed, DXT with well-formed blocks or ETC2), an atlas
// level read back as RGBA32 (DXT through the tests' own decoder: the
// engine has none), and the check that every source's pixels sit in the
// atlas where its rectangle says, nothing overlaps and the rest stays
// cleared.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Math/Rect.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"

struct AtlasSourceShape
{
    int width = 0;
    int height = 0;
    TextureFormat format = kTexFormatRGBA32;
    bool mipmaps = false;
    // Constant over 4 x 4 blocks: exact after scaling by up to 4.
    bool blocky = false;
    // One colour: exact after any scaling.
    bool solid = false;
};

inline ColorRGBA32 AtlasPatternColor(const AtlasSourceShape& shape, int seed, int x, int y)
{
    if (shape.solid)
        x = y = 0;
    else if (shape.blocky)
        x /= 4, y /= 4;
    return ColorRGBA32(static_cast<uint8_t>(17 * ((x + seed) % 16)), static_cast<uint8_t>(17 * ((y + 2 * seed) % 16)),
                       static_cast<uint8_t>(17 * ((x + y + 3 * seed + 1) % 16)),
                       static_cast<uint8_t>(255 - 17 * (seed % 4)));
}

// DXT blocks of the level: random, or one colour per block (blocky, solid);
// DXT1 colour blocks always in four-colour mode so they read the same as
// DXT5 colour blocks.
inline void FillDXTLevel(uint8_t* data, int width, int height, TextureFormat format, const AtlasSourceShape& shape,
                         std::mt19937& random)
{
    const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    const int columns = (width + 3) / 4, rows = (height + 3) / 4;
    const uint16_t solidColor = static_cast<uint16_t>(random() | 0x8421);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            uint8_t* block = data + (static_cast<size_t>(row) * columns + column) * blockBytes;
            for (int i = 0; i < blockBytes; ++i)
                block[i] = static_cast<uint8_t>(random());
            uint8_t* color = block + blockBytes - 8;
            uint16_t c0 = static_cast<uint16_t>(color[0] | color[1] << 8);
            uint16_t c1 = static_cast<uint16_t>(color[2] | color[3] << 8);
            if (shape.solid || shape.blocky)
            {
                c0 = shape.solid ? solidColor : static_cast<uint16_t>(c0 | 1);
                c1 = 0;
                std::fill(color + 4, color + 8, 0);
                if (blockBytes == 16)
                    block[0] = block[1] = 255, std::fill(block + 2, block + 8, 0);
            }
            if (c0 < c1)
                std::swap(c0, c1);
            if (c0 == c1)
                c0 == 0 ? ++c0 : --c1;
            color[0] = static_cast<uint8_t>(c0), color[1] = static_cast<uint8_t>(c0 >> 8);
            color[2] = static_cast<uint8_t>(c1), color[3] = static_cast<uint8_t>(c1 >> 8);
        }
}

// ETC2 blocks of the level (RGB, or RGBA with an alpha block first):
// random, or for blocky and solid shapes individual-mode blocks whose
// pixels all take the base colour plus the same modifier, under an opaque
// alpha block.
inline void FillETC2Level(uint8_t* data, int width, int height, TextureFormat format, const AtlasSourceShape& shape,
                          std::mt19937& random)
{
    const int bytes = CalculateImageSize(width, height, format);
    for (int i = 0; i < bytes; ++i)
        data[i] = static_cast<uint8_t>(random());
    if (!shape.solid && !shape.blocky)
        return;
    const int blockBytes = format == kTexFormatETC2_RGBA8 ? 16 : 8;
    const uint8_t solid[3] = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                              static_cast<uint8_t>(random())};
    for (int at = 0; at + blockBytes <= bytes; at += blockBytes)
    {
        uint8_t* block = data + at;
        if (blockBytes == 16)
        {
            // Base 255, multiplier 0: every alpha 255.
            std::fill(block, block + 8, 0);
            block[0] = 255;
            block += 8;
        }
        if (shape.solid)
            std::copy(solid, solid + 3, block);
        std::fill(block + 3, block + 8, 0);
    }
}

inline Texture2D* MakeAtlasSource(ObjectModelHarness& objects, const AtlasSourceShape& shape, int seed)
{
    Texture2D* texture = objects.New<Texture2D>();
    EXPECT_TRUE(texture->InitTexture(shape.width, shape.height, shape.format, shape.mipmaps ? Texture2D::kMipmapMask : 0, 1));
    if (shape.width == 0 || shape.height == 0)
        return texture;
    if (IsCompressedTextureFormat(shape.format))
    {
        std::mt19937 random(static_cast<uint32_t>(seed) + 11u);
        for (int level = 0; level < texture->CountDataMipmaps(); ++level)
        {
            uint8_t* data =
                texture->GetRawImageData() + CalculateMipMapOffset(shape.width, shape.height, shape.format, level);
            const int width = std::max(1, shape.width >> level), height = std::max(1, shape.height >> level);
            if (shape.format == kTexFormatDXT1 || shape.format == kTexFormatDXT5)
                FillDXTLevel(data, width, height, shape.format, shape, random);
            else
                FillETC2Level(data, width, height, shape.format, shape, random);
        }
        return texture;
    }
    Image pattern(shape.width, shape.height, kTexFormatRGBA32);
    for (int y = 0; y < shape.height; ++y)
    {
        ColorRGBA32* row = reinterpret_cast<ColorRGBA32*>(pattern.GetRowPtr(y));
        for (int x = 0; x < shape.width; ++x)
            row[x] = AtlasPatternColor(shape, seed, x, y);
    }
    ImageReference level0;
    EXPECT_TRUE(texture->GetWriteImageReference(&level0, 0, 0));
    level0.BlitImage(pattern);
    texture->RebuildMipMap();
    return texture;
}

// The tests' decoder of one DXT1 or DXT5 block, with the arithmetic of the
// driver the device tests draw with (the thirds and sevenths as weights in
// 256ths): what the driver shows of an atlas of blocks. DXT1 colour blocks
// of c0 <= c1 have three colours and black.
inline void DecodeReferenceDXTBlock(const uint8_t* block, TextureFormat format, ColorRGBA32 out[16])
{
    const uint8_t* colour = format == kTexFormatDXT1 ? block : block + 8;
    const int c0 = colour[0] | colour[1] << 8, c1 = colour[2] | colour[3] << 8;
    const auto unpack = [](int c, int rgb[3]) {
        rgb[0] = (c >> 11) << 3 | (c >> 11) >> 2;
        rgb[1] = (c >> 5 & 63) << 2 | (c >> 5 & 63) >> 4;
        rgb[2] = (c & 31) << 3 | (c & 31) >> 2;
    };
    int palette[4][3];
    unpack(c0, palette[0]);
    unpack(c1, palette[1]);
    const bool interpolate = format != kTexFormatDXT1 || c0 > c1;
    for (int c = 0; c < 3; ++c)
    {
        const int delta = palette[1][c] - palette[0][c];
        palette[2][c] = interpolate ? palette[0][c] + ((delta * 85) >> 8) : (palette[0][c] + palette[1][c] + 1) >> 1;
        palette[3][c] = interpolate ? palette[0][c] + ((delta * 170) >> 8) : 0;
    }
    int alpha[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    uint64_t alphaBits = 0;
    if (format == kTexFormatDXT5)
    {
        const int a0 = block[0], a1 = block[1];
        alpha[0] = a0;
        alpha[1] = a1;
        for (int i = 2; i < 8; ++i)
            alpha[i] = a0 > a1 ? a0 + (((a1 - a0) * ((i - 1) * 255 / 7)) >> 8)
                       : i < 6 ? a0 + (((a1 - a0) * ((i - 1) * 255 / 5)) >> 8)
                               : (i == 6 ? 0 : 255);
        for (int i = 7; i >= 2; --i)
            alphaBits = alphaBits << 8 | block[i];
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int code = (colour[4 + y] >> (2 * x)) & 3;
            out[y * 4 + x] = ColorRGBA32(static_cast<uint8_t>(palette[code][0]), static_cast<uint8_t>(palette[code][1]),
                                         static_cast<uint8_t>(palette[code][2]),
                                         static_cast<uint8_t>(alpha[(alphaBits >> (3 * (y * 4 + x))) & 7]));
        }
}

inline std::vector<ColorRGBA32> AtlasPixels(const Texture2D& texture, int level)
{
    const int width = std::max(1, texture.GetDataWidth() >> level);
    const int height = std::max(1, texture.GetDataHeight() >> level);
    std::vector<ColorRGBA32> pixels(static_cast<size_t>(width) * height);
    const TextureFormat format = texture.GetTextureFormat();
    if (format != kTexFormatDXT1 && format != kTexFormatDXT5)
    {
        EXPECT_TRUE(pixels.empty() || texture.GetPixels32(level, pixels.data()));
        return pixels;
    }
    const uint8_t* data = texture.GetRawImageData() +
                          CalculateMipMapOffset(texture.GetDataWidth(), texture.GetDataHeight(), format, level);
    const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    const int columns = (width + 3) / 4;
    for (int by = 0; by < (height + 3) / 4; ++by)
        for (int bx = 0; bx < columns; ++bx)
        {
            ColorRGBA32 block[16];
            DecodeReferenceDXTBlock(data + (static_cast<size_t>(by) * columns + bx) * blockBytes, format, block);
            for (int y = 0; y < 4 && 4 * by + y < height; ++y)
                for (int x = 0; x < 4 && 4 * bx + x < width; ++x)
                    pixels[static_cast<size_t>(4 * by + y) * width + 4 * bx + x] = block[y * 4 + x];
        }
    return pixels;
}

// What an all-zero atlas of the format reads as.
inline ColorRGBA32 EmptyAtlasColor(TextureFormat format)
{
    if (format != kTexFormatDXT1 && format != kTexFormatDXT5)
        return ColorRGBA32(0, 0, 0, 0);
    const uint8_t zero[16] = {};
    ColorRGBA32 decoded[16];
    DecodeReferenceDXTBlock(zero, format, decoded);
    return decoded[0];
}

// Each distinct source, read at the size its rectangle gives, sits there;
// no two rectangles overlap; all else is the empty colour. A compressed
// source the engine cannot decode has no pixels to blit into an
// uncompressed atlas: its rectangle stays empty.
inline void ExpectSourcesWhereRectanglesSay(const std::vector<ColorRGBA32>& atlas, int width, int height,
                                            TextureFormat atlasFormat, const std::vector<Texture2D*>& sources,
                                            const std::vector<AtlasSourceShape>& shapes,
                                            const std::vector<Rectf>& rects)
{
    const ColorRGBA32 empty = EmptyAtlasColor(atlasFormat);
    std::vector<int> cover(atlas.size(), 0);
    for (size_t i = 0; i < sources.size(); ++i)
    {
        if (sources[i] == nullptr || std::find(sources.begin(), sources.begin() + i, sources[i]) != sources.begin() + i)
            continue;
        const AtlasSourceShape& shape = shapes[i];
        const int x0 = static_cast<int>(std::lround(rects[i].x * width));
        const int y0 = static_cast<int>(std::lround(rects[i].y * height));
        const int w = static_cast<int>(std::lround(rects[i].width * width));
        const int h = static_cast<int>(std::lround(rects[i].height * height));
        if (!shape.solid && !shape.blocky)
        {
            EXPECT_EQ(shape.width, w) << "source " << i;
            EXPECT_EQ(shape.height, h) << "source " << i;
        }
        EXPECT_TRUE(w <= shape.width && h <= shape.height) << "source " << i;
        ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x0 + w <= width && y0 + h <= height) << "source " << i;
        const bool undecoded = !IsCompressedTextureFormat(atlasFormat) && IsCompressedTextureFormat(shape.format) &&
                               !HasTextureDecompressor(shape.format);
        const std::vector<ColorRGBA32> source =
            undecoded ? std::vector<ColorRGBA32>(static_cast<size_t>(shape.width) * shape.height, empty)
                      : AtlasPixels(*sources[i], 0);
        int mismatches = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const size_t at = static_cast<size_t>(y0 + y) * width + x0 + x;
                ++cover[at];
                const ColorRGBA32 expected =
                    source[static_cast<size_t>(y * shape.height / h) * shape.width + x * shape.width / w];
                if (!(atlas[at] == expected) && ++mismatches <= 3)
                    ADD_FAILURE() << "source " << i << " pixel (" << x << ", " << y << "): atlas "
                                  << int(atlas[at].r) << "," << int(atlas[at].g) << "," << int(atlas[at].b) << ","
                                  << int(atlas[at].a) << " source " << int(expected.r) << "," << int(expected.g)
                                  << "," << int(expected.b) << "," << int(expected.a);
            }
    }
    int overlaps = 0, stray = 0;
    for (size_t at = 0; at < atlas.size(); ++at)
    {
        overlaps += cover[at] > 1;
        stray += cover[at] == 0 && !(atlas[at] == empty);
    }
    EXPECT_EQ(0, overlaps);
    EXPECT_EQ(0, stray) << "pixels outside every rectangle were written";
}
