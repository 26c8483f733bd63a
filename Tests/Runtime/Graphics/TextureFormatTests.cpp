// Texture format sizes and the image blits that convert between formats.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
struct SizeCase
{
    int width, height;
    TextureFormat format;
    int bytes;
};

// Block formats round each side up to whole blocks: 5 x 5 in DXT5 takes 2 x 2 blocks of 16 bytes,
// so 64, and 13 x 13 in 12 x 12 ASTC comes to 64 the same way. PVRTC has a smallest size instead,
// so a single pixel already costs 32 bytes. The last row expects 0 although both of its sides are
// positive.
const SizeCase kSizeCases[] = {
    {10, 10, kTexFormatRGB24, 300},       {1, 1, kTexFormatPVRTC_RGBA4, 32}, {1, 1, kTexFormatPVRTC_RGB2, 32},
    {2, 2, kTexFormatETC2_RGB, 8},        {5, 5, kTexFormatDXT5, 64},        {4, 4, kTexFormatDXT1, 8},
    {13, 13, kTexFormatASTC_RGBA_12x12, 64}, {8, 8, kTexFormatASTC_RGB_4x4, 64}, {4, 4, kTexFormatETC2_RGBA8, 16},
    {3, 2, kTexFormatARGBFloat, 96},      {3, 2, kTexFormatRGBAHalf, 48},    {7, 1, kTexFormatAlpha8, 7},
    {16, 16, kTexFormatATF_RGB_JPG, 0},
};

TEST(TextureFormatTest, ImageSizesFollowEachFormatsBlocks)
{
    for (const SizeCase& test : kSizeCases)
        EXPECT_EQ(CalculateImageSize(test.width, test.height, test.format), test.bytes)
            << "format " << test.format << " " << test.width << "x" << test.height;
}

TEST(TextureFormatTest, CompressedAndValidFormats)
{
    // The bare numbers compile here because TextureFormat is an integer type, so any value can
    // reach these functions. Values with no format behind them must answer false to both
    // questions, and a new format numbered 60 would have to change the last row.
    const struct
    {
        TextureFormat format;
        bool valid, compressed;
    } cases[] = {{kTexFormatRGBA32, true, false}, {kTexFormatDXT1, true, true},  {kTexFormatETC_RGB4, true, true},
                 {15, false, false},              {37, false, false},            {kTexFormatRGBAHalf, true, false},
                 {59, true, true},                {60, false, false}};
    for (const auto& test : cases)
    {
        EXPECT_EQ(IsValidTextureFormat(test.format), test.valid) << test.format;
        EXPECT_EQ(IsCompressedTextureFormat(test.format), test.compressed) << test.format;
    }
}

TEST(ImageTest, CopyConvertsBetweenByteOrders)
{
    const uint8_t argb[8] = {255, 10, 20, 30, 128, 40, 50, 60};
    // The arguments are width, height, bytes per row, format and pixels. The view takes a mutable
    // pointer, hence the cast, though this one serves only as the source of a blit.
    ImageReference source(2, 1, 8, kTexFormatARGB32, const_cast<uint8_t*>(argb));
    std::vector<uint8_t> rgba(8, 0);
    ImageReference destination(2, 1, 8, kTexFormatRGBA32, rgba.data());
    destination.BlitImage(source);
    EXPECT_EQ(rgba, (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 128}));
    // Three bytes per pixel leave no room for alpha, so it is dropped: 10, 20, 30, 255 becomes 30,
    // 20, 10.
    std::vector<uint8_t> bgr(6, 0);
    ImageReference bgrView(2, 1, 6, kTexFormatBGR24, bgr.data());
    bgrView.BlitImage(destination);
    EXPECT_EQ(bgr, (std::vector<uint8_t>{30, 20, 10, 60, 50, 40}));
}

TEST(ImageTest, CopyToAnOffsetIsClippedToTheDestination)
{
    std::vector<uint8_t> source(2 * 2 * 4, 200);
    std::vector<uint8_t> destination(3 * 3, 0);
    ImageReference from(2, 2, 8, kTexFormatRGBA32, source.data());
    ImageReference to(3, 3, 3, kTexFormatAlpha8, destination.data());
    // Placed at x 2, y 1, only the left column of the 2 x 2 source fits in the 3 x 3 destination.
    // It lands on bytes 1 * 3 + 2 = 5 and 2 * 3 + 2 = 8; clipping must neither wrap into the next
    // row nor write past the end.
    to.BlitImage(2, 1, from);
    EXPECT_EQ(destination, (std::vector<uint8_t>{0, 0, 0, 0, 0, 200, 0, 0, 200}));
}

TEST(ImageTest, ViewsOfFormatsWithoutAChannelLayoutAreEmpty)
{
    uint8_t bytes[16] = {};
    // The size and pointer are usable here and in the next check, so the format alone makes the
    // view invalid. The third check has a good format and fails on its zero width.
    EXPECT_FALSE(ImageReference(2, 2, 4, kTexFormatAlphaLum16, bytes).IsValid());
    EXPECT_FALSE(ImageReference(2, 2, 8, kTexFormatDXT1, bytes).IsValid());
    EXPECT_FALSE(ImageReference(0, 2, 8, kTexFormatRGBA32, bytes).IsValid());
    EXPECT_TRUE(ImageReference(2, 2, 8, kTexFormatRGBA32, bytes).IsValid());
}

TEST(ImageTest, ScalingPicksOrBlendsTexels)
{
    // A 2x1 image of black and white scaled to 4x1.
    const uint8_t source[2] = {0, 255};
    ImageReference from(2, 1, 2, kTexFormatAlpha8, const_cast<uint8_t*>(source));
    uint8_t nearest[4] = {};
    // Nearest scaling repeats each source texel twice, as 4 / 2 = 2, and makes no new values.
    ImageReference(4, 1, 4, kTexFormatAlpha8, nearest).BlitImage(from, ImageReference::BLIT_SCALE);
    EXPECT_EQ(std::vector<uint8_t>(nearest, nearest + 4), (std::vector<uint8_t>{0, 0, 255, 255}));
    uint8_t bilinear[4] = {};
    // Bilinear scaling maps the end pixels onto the end texels, so the steps between are thirds:
    // 255 / 3 = 85 and 2 * 85 = 170. The inner two are allowed to be off by one for rounding; the
    // ends must be exact.
    ImageReference(4, 1, 4, kTexFormatAlpha8, bilinear).BlitImage(from, ImageReference::BLIT_BILINEAR_SCALE);
    EXPECT_EQ(bilinear[0], 0);
    EXPECT_EQ(bilinear[3], 255);
    EXPECT_NEAR(bilinear[1], 85, 1);
    EXPECT_NEAR(bilinear[2], 170, 1);
}

TEST(TextureFormatTest, SizeMultiplesAndMinimumMipSizes)
{
    const struct
    {
        TextureFormat format;
        // The multiple and the smallest mip are separate rules: PVRTC accepts sides of any
        // multiple yet has a floor of 8 or 16, while the DXT and ETC rows give 4 for both. Formats
        // without blocks of their own still report 16 block bytes.
        int multiple, minimumMip, blockBytes;
    } cases[] = {{kTexFormatRGBA32, 1, 1, 16},      {kTexFormatDXT1, 4, 4, 8},       {kTexFormatDXT5, 4, 4, 16},
                 {kTexFormatPVRTC_RGB2, 1, 16, 16}, {kTexFormatPVRTC_RGBA4, 1, 8, 16}, {kTexFormatETC_RGB4, 4, 4, 8},
                 {kTexFormatATC_RGBA8, 4, 4, 16},   {kTexFormatEAC_R, 4, 4, 8},      {kTexFormatEAC_RG, 4, 4, 16},
                 {kTexFormatETC2_RGBA1, 4, 4, 8},   {kTexFormatETC2_RGBA8, 4, 4, 16}, {kTexFormatASTC_RGB_4x4, 1, 1, 16},
                 {kTexFormatATF_RGB_JPG, 1, 1, 16}};
    for (const auto& test : cases)
    {
        EXPECT_EQ(GetTextureSizeAllowedMultiple(test.format), test.multiple) << test.format;
        EXPECT_EQ(GetMinimumTextureMipSizeForFormat(test.format), test.minimumMip) << test.format;
        EXPECT_EQ(GetBlockBytesFromTextureFormat(test.format), test.blockBytes) << test.format;
    }
    // An upper bound, not the pixel size: it is 16 even for Alpha8, which stores one byte per
    // pixel.
    EXPECT_EQ(GetMaxBytesPerPixel(kTexFormatAlpha8), 16);
}

TEST(TextureFormatTest, MipChainsCountLevelsToOnePixel)
{
    // The longest side sets the count: 256 halves eight times to reach 1, which makes nine levels.
    // Depth counts as a side too, so 4 x 4 x 16 has five.
    EXPECT_EQ(CalculateMipMapCount3D(256, 64, 1), 9);
    EXPECT_EQ(CalculateMipMapCount3D(0, 0, 0), 0);
    EXPECT_EQ(CalculateMipMapCount3D(1, 1, 1), 1);
    EXPECT_EQ(CalculateMipMapCount3D(4, 4, 16), 5);
    EXPECT_EQ(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32), 64 + 16 + 4);
    // An offset is the sum of the levels before it, here 64 bytes for 4 x 4 and 16 for 2 x 2.
    // Level 0 starts at 0, and so does any level of an image with an empty side.
    EXPECT_EQ(CalculateMipMapOffset(4, 4, kTexFormatRGBA32, 2), 64 + 16);
    EXPECT_EQ(CalculateMipMapOffset(4, 4, kTexFormatRGBA32, 0), 0);
    EXPECT_EQ(CalculateMipMapOffset(0, 4, kTexFormatRGBA32, 3), 0);
    // Compressed levels below one block still take a whole block.
    EXPECT_EQ(CalculateImageMipMapSize(8, 8, kTexFormatDXT1), 32 + 8 + 8 + 8);
}

TEST(TextureFormatTest, SizesOfSidesNoTextureHasSaturate)
{
    // Sizes are held to the largest 32-bit signed value instead of wrapping negative. At 16 bytes
    // per pixel, 10000 x 10000 with its mips still fits and must be exact, while 12000 x 12000
    // needs 2304000000 bytes for its first level alone and saturates.
    EXPECT_EQ(CalculateImageSize(100000, 100000, kTexFormatARGBFloat), 0x7FFFFFFF);
    EXPECT_EQ(CalculateImageMipMapSize(10000, 10000, kTexFormatARGBFloat), 2133325968);
    EXPECT_EQ(CalculateImageMipMapSize(12000, 12000, kTexFormatARGBFloat), 0x7FFFFFFF);
    EXPECT_EQ(CalculateImageSize(-4, 4, kTexFormatRGBA32), 0);
    // RGB24 is counted at four bytes per pixel here, giving 400 where CalculateImageSize gives 300
    // for the same image. Alpha8 stays at one byte.
    EXPECT_EQ(CalculateImageSizeForTypicalGPU(10, 10, kTexFormatRGB24), 400);
    EXPECT_EQ(CalculateImageSizeForTypicalGPU(10, 10, kTexFormatAlpha8), 100);
}

TEST(TextureFormatTest, RenderTextureFormatKinds)
{
    // Depth and shadow map formats count as half formats as well as the ones with half in their
    // name, so a true answer does not imply a colour format.
    EXPECT_TRUE(IsHalfRTFormat(kRTFormatDepth));
    EXPECT_TRUE(IsHalfRTFormat(kRTFormatShadowMap));
    EXPECT_TRUE(IsHalfRTFormat(kRTFormatARGBHalf));
    EXPECT_TRUE(IsHalfRTFormat(kRTFormatRGHalf));
    EXPECT_TRUE(IsHalfRTFormat(kRTFormatRHalf));
    EXPECT_FALSE(IsHalfRTFormat(kRTFormatARGBFloat));
    EXPECT_FALSE(IsHalfRTFormat(kRTFormatARGB32));
    EXPECT_TRUE(IsDepthRTFormat(kRTFormatShadowMap));
    EXPECT_FALSE(IsDepthRTFormat(kRTFormatARGBHalf));
}

TEST(TextureFormatTest, PowersOfTwo)
{
    EXPECT_EQ(NextPowerOfTwo(100), 128u);
    // A power of two is returned unchanged, not doubled, and zero rounds up to 1.
    EXPECT_EQ(NextPowerOfTwo(128), 128u);
    EXPECT_EQ(NextPowerOfTwo(0), 1u);
    EXPECT_EQ(HighestBitIndex(0), -1);
    EXPECT_EQ(HighestBitIndex(64), 6);
    // Zero passes as a power of two, so a caller that needs a non-zero size has to check for that
    // separately.
    EXPECT_TRUE(IsPowerOfTwo(0));
    EXPECT_FALSE(IsPowerOfTwo(60));
}

// Every format with a channel layout, there and back from RGBA32, with
// channels at their ends (exact in every layout): colour a format lacks
// reads as white, alpha it lacks as opaque.
TEST(ImageTest, EveryViewFormatConvertsToAndFromRGBA32)
{
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 0};
    const struct
    {
        TextureFormat format;
        bool colour, alpha;
    } cases[] = {{kTexFormatAlpha8, false, true}, {kTexFormatARGB4444, true, true}, {kTexFormatRGB24, true, false},
                 {kTexFormatRGBA32, true, true},  {kTexFormatARGB32, true, true},   {kTexFormatARGBFloat, true, true},
                 {kTexFormatRGB565, true, false}, {kTexFormatBGR24, true, false},   {kTexFormatRGBA4444, true, true},
                 {kTexFormatBGRA32, true, true},  {kTexFormatRGBAHalf, true, true}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.format);
        const ImageReference source(4, 1, 16, kTexFormatRGBA32, const_cast<uint8_t*>(rgba.data()));
        // The filler is neither 0 nor 255, the only values expected at the end, so a byte that a
        // blit fails to write shows up as a mismatch.
        std::vector<uint8_t> converted(4 * GetBytesFromTextureFormat(test.format), 0x55);
        ImageReference middle(4, 1, 4 * GetBytesFromTextureFormat(test.format), test.format, converted.data());
        // An assertion, since blitting through an invalid view would make the byte checks below
        // meaningless. It ends the whole test, leaving later formats unchecked.
        ASSERT_TRUE(middle.IsValid());
        middle.BlitImage(source);
        std::vector<uint8_t> back(16, 0x55);
        // The view can be a temporary because it does not own the pixels; the result stays in the
        // vector.
        ImageReference(4, 1, 16, kTexFormatRGBA32, back.data()).BlitImage(middle);
        for (int i = 0; i < 16; ++i)
        {
            const bool isAlpha = i % 4 == 3;
            // The green pixel 0, 255, 0, 0 shows both defaults: through Alpha8 it returns as 255,
            // 255, 255, 0, and through RGB24 as 0, 255, 0, 255.
            const int expected = isAlpha ? (test.alpha ? rgba[i] : 255) : (test.colour ? rgba[i] : 255);
            EXPECT_EQ(back[i], expected) << "byte " << i;
        }
    }
}
} // namespace
