// The software decoders on blocks whose colours follow from the formats'
// rules, and the bytes they read and write: exactly the level's data and
// only the output rectangle (buffers are exact, so the sanitizer build
// catches any access past them). The comparison with the driver's own
// decoding is in GLES/DecoderOracleTests.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Graphics/TextureDecompression.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// A heap copy of exactly the given bytes.
std::unique_ptr<uint8_t[]> Exact(const Bytes& bytes)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return copy;
}

Bytes Pixel(const Bytes& rgba, int width, int x, int y)
{
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
    return Bytes(rgba.begin() + at, rgba.begin() + at + 4);
}

// A PVRTC block: 32 bits of modulation, then colours A and B opaque (RGB
// 5-5-4 and 5-5-5), little-endian words.
Bytes PVRTCBlock(uint32_t modulation, int red, int green, int blue, int redB, int greenB, int blueB, bool mode = false)
{
    const uint32_t colourA = 0x8000u | red << 10 | green << 5 | (blue >> 1) << 1;
    const uint32_t colourB = 0x8000u | redB << 10 | greenB << 5 | blueB;
    const uint32_t colour = colourB << 16 | colourA | (mode ? 1u : 0u);
    Bytes block;
    for (uint32_t word : {modulation, colour})
        for (int i = 0; i < 4; ++i)
            block.push_back(static_cast<uint8_t>(word >> (8 * i)));
    return block;
}

Bytes Repeat(const Bytes& block, int count)
{
    Bytes bytes;
    for (int i = 0; i < count; ++i)
        bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

Bytes Decode(TextureFormat format, int width, int height, const Bytes& level, int outputWidth, int outputHeight)
{
    EXPECT_EQ(static_cast<int>(level.size()), CalculateImageSize(width, height, format)) << "level size";
    std::unique_ptr<uint8_t[]> source = Exact(level);
    Bytes output(static_cast<size_t>(outputWidth) * outputHeight * 4, 0xEE);
    EXPECT_TRUE(
        DecompressNativeTextureFormat(format, width, height, source.get(), outputWidth, outputHeight, output.data()));
    return output;
}

TEST(PVRTCTest, ASmallLevelDecodesFromATwoByTwoBlockGrid)
{
    // 4x4 at 4 bits per pixel still reads 4 blocks (32 bytes).
    const Bytes level = Repeat(PVRTCBlock(0, 31, 0, 31, 31, 0, 31), 4);
    const Bytes rgba = Decode(kTexFormatPVRTC_RGBA4, 4, 4, level, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(rgba, 4, x, y), (Bytes{255, 0, 255, 255})) << x << "," << y;
}

TEST(PVRTCTest, ModulationMovesFromColourAToColourB)
{
    // Colour A black, B white; every pixel has the same 2-bit value.
    const struct
    {
        uint32_t modulation;
        bool punchThrough;
        Bytes expected;
    } cases[] = {{0x00000000, false, {0, 0, 0, 255}},     {0x55555555, false, {95, 95, 95, 255}},
                 {0xAAAAAAAA, false, {159, 159, 159, 255}}, {0xFFFFFFFF, false, {255, 255, 255, 255}},
                 {0x55555555, true, {127, 127, 127, 255}},  {0xAAAAAAAA, true, {127, 127, 127, 0}}};
    for (const auto& test : cases)
    {
        const Bytes level = Repeat(PVRTCBlock(test.modulation, 0, 0, 0, 31, 31, 31, test.punchThrough), 4);
        const Bytes rgba = Decode(kTexFormatPVRTC_RGBA4, 8, 8, level, 8, 8);
        EXPECT_EQ(Pixel(rgba, 8, 3, 5), test.expected) << std::hex << test.modulation << " " << test.punchThrough;
    }
}

TEST(PVRTCTest, TwoBitsPerPixelUsesWideBlocks)
{
    // 16x8 at 2 bits per pixel: 2x2 blocks of 8x4.
    const Bytes level = Repeat(PVRTCBlock(0xFFFFFFFF, 0, 0, 0, 0, 31, 0), 4);
    const Bytes rgba = Decode(kTexFormatPVRTC_RGB2, 16, 8, level, 16, 8);
    EXPECT_EQ(Pixel(rgba, 16, 15, 7), (Bytes{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(rgba, 16, 0, 0), (Bytes{0, 255, 0, 255}));
}

TEST(PVRTCTest, ANarrowOutputGetsOnlyItsColumns)
{
    // The output pitch is its own width; a 2x2 level fills a 2-wide output.
    const Bytes level = Repeat(PVRTCBlock(0, 31, 31, 31, 31, 31, 31), 4);
    const Bytes rgba = Decode(kTexFormatPVRTC_RGB4, 2, 2, level, 2, 2);
    EXPECT_EQ(rgba, Repeat(Bytes{255, 255, 255, 255}, 4));
}

TEST(ETCTest, IndividualAndDifferentialBaseColoursWithModifiers)
{
    // Individual mode: left half base 0x88 (136), right half 0x22 (34),
    // tables 0 (2, 8); pixel indices all 0 (+2) but the top-left pixel's
    // high bit (-2).
    const Bytes individual = {0x82, 0x82, 0x82, 0x00, 0x00, 0x01, 0x00, 0x00};
    Bytes rgba = Decode(kTexFormatETC2_RGB, 4, 4, individual, 4, 4);
    EXPECT_EQ(Pixel(rgba, 4, 0, 0), (Bytes{134, 134, 134, 255}));
    EXPECT_EQ(Pixel(rgba, 4, 1, 3), (Bytes{138, 138, 138, 255}));
    EXPECT_EQ(Pixel(rgba, 4, 3, 0), (Bytes{36, 36, 36, 255}));
    // Differential, flipped: top half red 16 (132), bottom 16 + 1 (140),
    // table 0, indices 0 (+2).
    const Bytes differential = {0x81, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00};
    rgba = Decode(kTexFormatETC2_RGB, 4, 4, differential, 4, 4);
    EXPECT_EQ(Pixel(rgba, 4, 3, 1), (Bytes{134, 2, 2, 255}));
    EXPECT_EQ(Pixel(rgba, 4, 0, 2), (Bytes{142, 2, 2, 255}));
}

TEST(ETCTest, PunchThroughIndexTwoIsTransparent)
{
    // Differential block with the opaque bit clear; pixel (0, 0) has index
    // 2 (high bit only), the others 0 (the base colour unmodified).
    const Bytes block = {0x81, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
    const Bytes rgba = Decode(kTexFormatETC2_RGBA1, 4, 4, block, 4, 4);
    EXPECT_EQ(Pixel(rgba, 4, 0, 0), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Pixel(rgba, 4, 1, 2), (Bytes{132, 0, 0, 255}));
    EXPECT_EQ(Pixel(rgba, 4, 2, 2), (Bytes{140, 0, 0, 255}));
}

TEST(ETCTest, OnlyThePixelsInsideTheOutputAreWritten)
{
    // An 8x8 level (2x2 blocks) into an exact 6x6 output: only its part.
    const Bytes white = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00};
    const Bytes level = Repeat(white, 4);
    const Bytes exact = Decode(kTexFormatETC2_RGB, 8, 8, level, 6, 6);
    EXPECT_EQ(exact, Repeat(Bytes{255, 255, 255, 255}, 36));
    // A wider output keeps its own pitch; rows below the output's height
    // stay as they were.
    const Bytes wide = Decode(kTexFormatETC2_RGB, 8, 8, level, 8, 7);
    EXPECT_EQ(Pixel(wide, 8, 7, 6), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(wide.size(), 8u * 7 * 4);
}

TEST(ETCTest, BlocksPastTheLevelsBytesAreNotRead)
{
    // A 6x6 level counts 18 bytes: the first row of blocks and part of the
    // second. The first row decodes; the rest reads nothing and is zero.
    const Bytes white = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00};
    Bytes level = Repeat(white, 2);
    level.push_back(0xFF);
    level.push_back(0xFF);
    const Bytes rgba = Decode(kTexFormatETC2_RGB, 6, 6, level, 6, 6);
    EXPECT_EQ(Pixel(rgba, 6, 5, 3), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(Pixel(rgba, 6, 0, 4), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Pixel(rgba, 6, 5, 5), (Bytes{0, 0, 0, 0}));
}

TEST(EACTest, AlphaIsBasePlusModifierTimesMultiplier)
{
    // Alpha block: base 128, multiplier 2, table 0 (-3 -6 -9 -15 2 5 8 14);
    // pixel (0, 0) index 7 (+14), the rest 0 (-3); colour block white.
    const Bytes block = {128, 0x20, 0xE0, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00};
    const Bytes rgba = Decode(kTexFormatETC2_RGBA8, 4, 4, block, 4, 4);
    EXPECT_EQ(Pixel(rgba, 4, 0, 0)[3], 128 + 28);
    EXPECT_EQ(Pixel(rgba, 4, 1, 2)[3], 128 - 6);
}

// Only PVRTC and ETC2 have a decoder: DXT, ETC1, EAC alone, ATC and ASTC
// are answered false with the output as it was, so that the caller serves
// them some other way.
TEST(DecompressionTest, FormatsWithoutADecoderLeaveTheOutputAlone)
{
    const Bytes block(16, 0x5A);
    const TextureFormat formats[] = {kTexFormatDXT1,         kTexFormatDXT3,           kTexFormatDXT5,
                                     kTexFormatETC_RGB4,     kTexFormatEAC_R,          kTexFormatEAC_R_SIGNED,
                                     kTexFormatEAC_RG,       kTexFormatEAC_RG_SIGNED,  kTexFormatATC_RGB4,
                                     kTexFormatATC_RGBA8,    kTexFormatASTC_RGB_4x4,   kTexFormatASTC_RGBA_12x12,
                                     kTexFormatRGBA32,       kTexFormatATF_RGB_JPG,    15,
                                     60};
    for (TextureFormat format : formats)
    {
        Bytes output(64, 0xEE);
        EXPECT_FALSE(DecompressNativeTextureFormat(format, 4, 4, block.data(), 4, 4, output.data())) << format;
        EXPECT_FALSE(DecompressNativeTextureFormatWithMipLevel(format, 4, 4, 0, block.data(), 4, 4, output.data()))
            << format;
        EXPECT_EQ(output, Bytes(64, 0xEE)) << format;
        EXPECT_FALSE(HasTextureDecompressor(format)) << format;
    }
    for (TextureFormat format : {30, 31, 32, 33, 45, 46, 47})
        EXPECT_TRUE(HasTextureDecompressor(format)) << format;
    Bytes output(64, 0xEE);
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatETC2_RGB, 0, 4, block.data(), 4, 4, output.data()));
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatETC2_RGB, 4, 4, nullptr, 4, 4, output.data()));
    EXPECT_EQ(output, Bytes(64, 0xEE));
}
} // namespace
