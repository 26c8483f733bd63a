// Owned images, flipping, clipping, border padding, mip chains, compressed
// block copies and the per-format pixel reads and writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// A DXT1 block of one colour (RGB 5-6-5), every pixel index 0.
std::vector<uint8_t> SolidDXT1(uint16_t color)
{
    return {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8), 0, 0, 0, 0, 0, 0};
}

std::vector<uint8_t> Gray(int width, int height, std::initializer_list<uint8_t> values)
{
    std::vector<uint8_t> bytes(values);
    EXPECT_EQ(bytes.size(), static_cast<size_t>(width * height));
    return bytes;
}

TEST(ImageTest, OwnedImageIsEmptyForFormatsAndSizesViewsRefuse)
{
    Image image(4, 2, kTexFormatRGB24);
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetRowBytes(), 12);
    EXPECT_FALSE(Image(4, 4, kTexFormatDXT5).IsValid());
    EXPECT_FALSE(Image(0, 4, kTexFormatRGBA32).IsValid());
    EXPECT_FALSE(Image(-3, 4, kTexFormatRGBA32).IsValid());
}

TEST(ImageTest, SetImageKeepsALargeEnoughBufferUnlessExact)
{
    Image image(8, 8, kTexFormatRGBA32);
    uint8_t* buffer = image.GetImageData();
    image.SetImage(4, 4, kTexFormatRGBA32, false);
    EXPECT_EQ(image.GetImageData(), buffer);
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetRowBytes(), 16);
    image.SetImage(4, 4, kTexFormatAlpha8, true);
    EXPECT_NE(image.GetImageData(), nullptr);
    EXPECT_EQ(image.GetRowBytes(), 4);
    image.SetImage(4, 4, kTexFormatDXT1, false);
    EXPECT_FALSE(image.IsValid());
}

TEST(ImageTest, ReformatConvertsAndScalesIntoANewBuffer)
{
    const uint8_t source[4] = {10, 20, 30, 40};
    Image image;
    image.ReformatImage(ImageReference(2, 2, 2, kTexFormatAlpha8, const_cast<uint8_t*>(source)), 4, 4,
                        kTexFormatRGBA32, ImageReference::BLIT_SCALE);
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetRowPtr(0)[3], 10);
    EXPECT_EQ(image.GetRowPtr(3)[3 * 4 + 3], 40);
    EXPECT_EQ(image.GetRowPtr(3)[0], 255);
    uint8_t* before = image.GetImageData();
    image.ReformatImage(4, 4, kTexFormatRGBA32);
    EXPECT_EQ(image.GetImageData(), before);
    image.ReformatImage(2, 2, kTexFormatAlpha8, ImageReference::BLIT_SCALE);
    EXPECT_EQ(image.GetRowPtr(1)[1], 40);
}

TEST(ImageTest, FlipReversesTheRows)
{
    std::vector<uint8_t> bytes = Gray(2, 3, {1, 2, 3, 4, 5, 6});
    ImageReference(2, 3, 2, kTexFormatAlpha8, bytes.data()).FlipImageY();
    EXPECT_EQ(bytes, Gray(2, 3, {5, 6, 3, 4, 1, 2}));
}

TEST(ImageTest, ClipKeepsTheRectangleInsideTheView)
{
    std::vector<uint8_t> bytes(4 * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    const ImageReference view(4, 4, 4, kTexFormatAlpha8, bytes.data());
    const struct
    {
        int x, y, width, height;
        int clippedWidth, clippedHeight, firstByte;
    } cases[] = {{1, 1, 2, 2, 2, 2, 5}, {-2, 0, 3, 1, 3, 1, 0}, {3, 3, 5, 5, 1, 1, 15}, {5, 0, 2, 2, 0, 2, -1}};
    for (const auto& test : cases)
    {
        const ImageReference clipped = view.ClipImage(test.x, test.y, test.width, test.height);
        EXPECT_EQ(clipped.GetWidth(), test.clippedWidth) << test.x << "," << test.y;
        EXPECT_EQ(clipped.GetHeight(), test.clippedHeight) << test.x << "," << test.y;
        if (test.firstByte >= 0)
        {
            ASSERT_TRUE(clipped.IsValid());
            EXPECT_EQ(clipped.GetImageData()[0], test.firstByte);
            EXPECT_EQ(clipped.GetRowBytes(), 4);
        }
        else
            EXPECT_FALSE(clipped.IsValid());
    }
    EXPECT_FALSE(ImageReference().ClipImage(0, 0, 2, 2).IsValid());
}

TEST(ImageTest, PaddingRepeatsTheLastColumnAndRow)
{
    // A 3x2 copy inside a 4x4 view.
    std::vector<uint8_t> bytes = Gray(4, 4, {1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ImageReference view(4, 4, 4, kTexFormatAlpha8, bytes.data());
    PadImageBorder(view, 3, 2);
    EXPECT_EQ(bytes, Gray(4, 4, {1, 2, 3, 3, 4, 5, 6, 6, 4, 5, 6, 6, 4, 5, 6, 6}));
}

TEST(ImageTest, MipChainHalvesEachLevel)
{
    // 4x2 Alpha8: level 1 is 2x1, level 2 1x1.
    std::vector<uint8_t> data(8 + 2 + 1, 0);
    const uint8_t level0[8] = {0, 100, 200, 40, 0, 100, 200, 40};
    std::memcpy(data.data(), level0, 8);
    CreateMipMap(data.data(), 4, 2, 1, kTexFormatAlpha8);
    EXPECT_EQ(data[8], 50);
    EXPECT_EQ(data[9], 120);
    EXPECT_EQ(data[10], 85);
}

TEST(ImageTest, VolumeMipChainAveragesSlicePairs)
{
    // 2x2x2 Alpha8: slice 0 all 100, slice 1 all 201; level 1 is 1x1x1.
    std::vector<uint8_t> data(8 + 1, 0);
    std::fill(data.begin(), data.begin() + 4, 100);
    std::fill(data.begin() + 4, data.begin() + 8, 201);
    CreateMipMap(data.data(), 2, 2, 2, kTexFormatAlpha8);
    EXPECT_EQ(data[8], (100 + 201) >> 1);
}

TEST(ImageTest, CompressedCopyFillsTheRestWithZero)
{
    // A 4x4 DXT5 image (one block) into 8x8 (four blocks).
    std::vector<uint8_t> source(16);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i + 1);
    std::vector<uint8_t> destination(64, 0xAA);
    BlitCopyCompressedImage(kTexFormatDXT5, source.data(), 4, 4, destination.data(), 8, 8, true);
    EXPECT_TRUE(std::equal(source.begin(), source.end(), destination.begin()));
    EXPECT_TRUE(std::all_of(destination.begin() + 16, destination.end(), [](uint8_t b) { return b == 0; }));
    std::vector<uint8_t> unfilled(64, 0xAA);
    BlitCopyCompressedImage(kTexFormatDXT5, source.data(), 4, 4, unfilled.data(), 8, 8, false);
    EXPECT_EQ(unfilled[16], 0xAA);
}

TEST(ImageTest, CompressedCopyStaysInsideTheDestinationLevel)
{
    // Formats whose blocks are not 16 bytes of 4x4 pixels take fewer bytes
    // for a level than the 4x4 walk counts: a padded copy of a level that
    // is not a power of two (a damaged file, a device without such sizes)
    // writes only the bytes the destination level has.
    struct Case
    {
        const char* name;
        TextureFormat format;
        int sourceWidth, sourceHeight, width, height;
    };
    const Case cases[] = {
        {"DXT5", kTexFormatDXT5, 4, 4, 8, 8},
        {"ETC", kTexFormatETC_RGB4, 4, 4, 8, 8},
        {"PVRTC 4 bits", kTexFormatPVRTC_RGB4, 12, 8, 16, 8},
        {"PVRTC 2 bits", kTexFormatPVRTC_RGBA2, 24, 8, 32, 8},
        {"ASTC 8x8", static_cast<TextureFormat>(kTexFormatASTC_RGB_4x4 + 3), 12, 16, 16, 16},
    };
    const size_t kGuard = 512;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        const size_t sourceBytes =
            static_cast<size_t>(CalculateImageSize(test.sourceWidth, test.sourceHeight, test.format));
        const size_t levelBytes = static_cast<size_t>(CalculateImageSize(test.width, test.height, test.format));
        ASSERT_GT(sourceBytes, 0u);
        ASSERT_GT(levelBytes, 0u);
        std::vector<uint8_t> source(sourceBytes);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<uint8_t>(i + 1);
        for (bool fill : {true, false})
        {
            std::vector<uint8_t> destination(levelBytes + kGuard, 0xAB);
            BlitCopyCompressedImage(test.format, source.data(), test.sourceWidth, test.sourceHeight,
                                    destination.data(), test.width, test.height, fill);
            EXPECT_TRUE(std::all_of(destination.begin() + static_cast<std::ptrdiff_t>(levelBytes), destination.end(),
                                    [](uint8_t b) { return b == 0xAB; }))
                << (fill ? "filled" : "not filled");
            // The first block always comes from the source's first bytes.
            EXPECT_EQ(destination[0], 1);
        }
    }
}

TEST(ImageTest, DXT1BlocksBecomeOpaqueDXT5Blocks)
{
    const std::vector<uint8_t> source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::vector<uint8_t> destination(32, 0);
    BlitCopyCompressedDXT1ToDXT5(source.data(), 8, 4, destination.data(), 8, 4);
    for (int block = 0; block < 2; ++block)
    {
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(destination[block * 16 + i], 0xFF);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(destination[block * 16 + 8 + i], source[block * 8 + i]);
    }
}

TEST(ImagePixelTest, SetPixelWrapsOrClampsAndQuantises)
{
    struct Case
    {
        int x, y;
        TextureWrapMode wrap;
        int writtenX;
    };
    const Case cases[] = {{-1, 0, kTexWrapRepeat, 3}, {-1, 0, kTexWrapClamp, 0}, {4, 0, kTexWrapRepeat, 0},
                          {9, 0, kTexWrapClamp, 3},  {-5, 0, kTexWrapRepeat, 3}, {-4, 0, kTexWrapRepeat, 0}};
    for (const Case& test : cases)
    {
        std::vector<uint8_t> bytes(4, 0);
        ImageReference view(4, 1, 4, kTexFormatAlpha8, bytes.data());
        SetImagePixel(view, test.x, test.y, test.wrap, ColorRGBAf(0, 0, 0, 1));
        std::vector<uint8_t> expected(4, 0);
        expected[test.writtenX] = 255;
        EXPECT_EQ(bytes, expected) << test.x << " wrap " << test.wrap;
    }
    uint8_t rgb[3] = {};
    ImageReference view(1, 1, 3, kTexFormatRGB24, rgb);
    SetImagePixel(view, 0, 0, kTexWrapClamp, ColorRGBAf(1.2f, -0.5f, 0.5f, 1));
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 128);
    SetImagePixel(view, 0, 0, kTexWrapClamp, ColorRGBAf(NAN, 0.2f, 1.0f, 1));
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[1], 51);
}

TEST(ImagePixelTest, SetPixelWritesEachFormatsLayout)
{
    const ColorRGBAf color(1.0f, 0.0f, 0.2f, 0.6f);
    const struct
    {
        TextureFormat format;
        std::vector<uint8_t> bytes;
    } cases[] = {{kTexFormatAlpha8, {153}},
                 {kTexFormatRGB24, {255, 0, 51}},
                 {kTexFormatRGBA32, {255, 0, 51, 153}},
                 {kTexFormatARGB32, {153, 255, 0, 51}},
                 {kTexFormatRGB565, {6, 248}}};  // red 31, green 0, blue 6
    for (const auto& test : cases)
    {
        std::vector<uint8_t> bytes(test.bytes.size(), 0);
        ImageReference view(1, 1, static_cast<int>(bytes.size()), test.format, bytes.data());
        SetImagePixel(view, 0, 0, kTexWrapClamp, color);
        EXPECT_EQ(bytes, test.bytes) << test.format;
    }
    ScopedLogCapture log;
    uint8_t half[8] = {};
    ImageReference view(1, 1, 8, kTexFormatRGBAHalf, half);
    SetImagePixel(view, 0, 0, kTexWrapClamp, color);
    EXPECT_EQ(log.Count(kUnsupportedSetPixelOpFormatMessage), 1);
    EXPECT_EQ(half[0], 0);
}

TEST(ImagePixelTest, GetPixelWidensEachFormat)
{
    const struct
    {
        TextureFormat format;
        std::vector<uint8_t> bytes;
        ColorRGBA32 expected;
    } cases[] = {{kTexFormatAlpha8, {77}, {255, 255, 255, 77}},
                 {kTexFormatARGB4444, {0xFF, 0xFF}, {255, 255, 255, 255}},
                 {kTexFormatARGB4444, {0x21, 0x43}, {51, 34, 17, 68}},
                 {kTexFormatRGBA4444, {0x21, 0x43}, {68, 51, 34, 17}},
                 {kTexFormatRGB24, {1, 2, 3}, {1, 2, 3, 255}},
                 {kTexFormatRGBA32, {1, 2, 3, 4}, {1, 2, 3, 4}},
                 {kTexFormatARGB32, {4, 1, 2, 3}, {1, 2, 3, 4}},
                 {kTexFormatBGRA32, {3, 2, 1, 4}, {1, 2, 3, 4}},
                 {kTexFormatRGB565, {0xFF, 0xFF}, {255, 255, 255, 255}},
                 {kTexFormatRGB565, {0x10, 0x84}, {132, 130, 132, 255}}};
    for (const auto& test : cases)
        EXPECT_EQ(GetImagePixel(test.bytes.data(), 1, 1, test.format, kTexWrapClamp, 0, 0), test.expected)
            << test.format;
    ScopedLogCapture log;
    const uint8_t eight[8] = {};
    EXPECT_EQ(GetImagePixel(eight, 1, 1, kTexFormatRGBAHalf, kTexWrapClamp, 0, 0), ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(GetImagePixel(eight, 4, 4, kTexFormatETC2_RGB, kTexWrapClamp, 0, 0), ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(log.Count(kUnsupportedGetPixelOpFormatMessage), 2);
}

// The engine's decoder has none for DXT: its pixels read as transparent
// black, with no message (the format is one the readers take), whatever
// the blocks hold and whatever the reader's buffer held before.
TEST(ImagePixelTest, DXTPixelsReadAsTransparentBlackWithoutADecoder)
{
    // 6x8 DXT1: two blocks per row (red, green), then (blue, white).
    std::vector<uint8_t> data;
    for (uint16_t color : {0xF800, 0x07E0, 0x001F, 0xFFFF})
    {
        const std::vector<uint8_t> block = SolidDXT1(color);
        data.insert(data.end(), block.begin(), block.end());
    }
    ScopedLogCapture log;
    const ColorRGBA32 none(0, 0, 0, 0);
    for (const auto& [x, y] : {std::pair{0, 0}, {5, 3}, {0, 4}, {4, 7}, {-1, 0}})
        EXPECT_EQ(GetImagePixel(data.data(), 6, 8, kTexFormatDXT1, kTexWrapRepeat, x, y), none) << x << "," << y;
    const auto clear = [](const ColorRGBAf& c) { return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0; };
    std::vector<ColorRGBAf> block(6 * 8, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    ASSERT_TRUE(GetImagePixelBlock(data.data(), 6, 8, kTexFormatDXT1, 0, 0, 6, 8, block.data()));
    for (const ColorRGBAf& pixel : block)
        EXPECT_TRUE(clear(pixel));
    EXPECT_TRUE(clear(GetImagePixelBilinear(data.data(), 6, 8, kTexFormatDXT1, kTexWrapRepeat, 0.5f, 0.5f)));
    EXPECT_TRUE(clear(GetImagePixelBilinear(data.data(), 6, 8, kTexFormatDXT1, kTexWrapRepeat, 0.99f, 0.0f)));
    EXPECT_TRUE(log.lines.empty());
}

TEST(ImagePixelTest, BilinearSampleHasNoHalfTexelShift)
{
    // 2x2 Alpha8: row 0 = 0, 60; row 1 = 120, 240.
    const uint8_t bytes[4] = {0, 60, 120, 240};
    const ColorRGBAf texel = GetImagePixelBilinear(bytes, 2, 2, kTexFormatAlpha8, kTexWrapClamp, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(texel.a, 240.0f / 255.0f);
    const ColorRGBAf between = GetImagePixelBilinear(bytes, 2, 2, kTexFormatAlpha8, kTexWrapClamp, 0.25f, 0.25f);
    EXPECT_NEAR(between.a, (0 + 60 + 120 + 240) / 4.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(between.r, 1.0f);
    const ColorRGBAf wrapped = GetImagePixelBilinear(bytes, 2, 2, kTexFormatAlpha8, kTexWrapRepeat, 0.75f, 0.0f);
    EXPECT_NEAR(wrapped.a, (60 + 0) / 2.0f / 255.0f, 1e-6f);
    const ColorRGBAf nan = GetImagePixelBilinear(bytes, 2, 2, kTexFormatAlpha8, kTexWrapClamp, NAN, INFINITY);
    EXPECT_FLOAT_EQ(nan.a, 0.0f);
}

TEST(ImagePixelTest, BilinearOfAFormatWithoutReaderIsWhiteWithAMessage)
{
    const uint8_t data[16] = {};
    ScopedLogCapture log;
    const ColorRGBAf unsupported = GetImagePixelBilinear(data, 8, 4, kTexFormatRGB565, kTexWrapClamp, 0, 0);
    EXPECT_FLOAT_EQ(unsupported.g, 1.0f);
    EXPECT_EQ(log.Count(kUnsupportedGetPixelOpFormatMessage), 1);
}

TEST(ImagePixelTest, BlockReadsAreRefusedOutsideTheImage)
{
    const uint8_t bytes[16] = {};
    std::vector<ColorRGBAf> out(16);
    const struct
    {
        int x, y, width, height;
        const char* message;
    } cases[] = {{3, 0, 2, 1, "Texture rectangle is out of bounds (3 + 2 > 4)"},
                 {-1, 0, 1, 1, "Texture rectangle is out of bounds (-1 < 0)"},
                 {-1, 3, 1, 2, "Texture rectangle is out of bounds (3 + 2 > 4)"},
                 {0, -2, 1, 1, "Texture rectangle is out of bounds (-2 < 0)"},
                 {0, 0, 0, 1, "Width and height must be positive"}};
    for (const auto& test : cases)
    {
        ScopedLogCapture log;
        EXPECT_FALSE(GetImagePixelBlock(bytes, 4, 4, kTexFormatAlpha8, test.x, test.y, test.width, test.height,
                                        out.data()));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].text.find(test.message), 0u) << log.lines[0].text;
    }
}

TEST(ImagePixelTest, BlockReadConvertsRowByRow)
{
    const uint8_t bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2x2 RGB24
    std::vector<ColorRGBAf> out(2);
    ASSERT_TRUE(GetImagePixelBlock(bytes, 2, 2, kTexFormatRGB24, 0, 1, 2, 1, out.data()));
    EXPECT_FLOAT_EQ(out[0].r, 7 / 255.0f);
    EXPECT_FLOAT_EQ(out[1].b, 12 / 255.0f);
    EXPECT_FLOAT_EQ(out[1].a, 1.0f);
    ScopedLogCapture log;
    EXPECT_FALSE(GetImagePixelBlock(bytes, 1, 1, kTexFormatARGB4444, 0, 0, 1, 1, out.data()));
    EXPECT_EQ(log.Count(kUnsupportedGetPixelOpFormatMessage), 1);
}

TEST(ImagePixelTest, BlockWritesCheckFormatSizeAndBounds)
{
    std::vector<uint8_t> bytes(4 * 4, 0);
    const std::vector<ColorRGBAf> colors(4, ColorRGBAf(0, 0, 0, 1));
    const struct
    {
        TextureFormat format;
        int x, y, width, height, arraySize;
        const char* message;
    } cases[] = {{kTexFormatDXT1, 0, 0, 2, 2, 4, kUnsupportedSetPixelOpFormatMessage},
                 {kTexFormatAlpha8, 0, 0, 0, 2, 4, "Width and height must be positive"},
                 {kTexFormatAlpha8, 0, 0, 2, 2, 3, "Array size must be at least width*height"},
                 {kTexFormatAlpha8, 3, 0, 2, 2, 4, "Texture rectangle is out of bounds"},
                 {kTexFormatAlpha8, 0, -1, 2, 2, 4, "Texture rectangle is out of bounds"},
                 {kTexFormatARGB4444, 0, 0, 1, 1, 4, kUnsupportedSetPixelOpFormatMessage}};
    for (const auto& test : cases)
    {
        ScopedLogCapture log;
        EXPECT_FALSE(SetImagePixelBlock(bytes.data(), 4, 4, test.format, test.x, test.y, test.width, test.height,
                                        test.arraySize, colors.data()));
        EXPECT_EQ(log.Count(test.message), 1) << test.message;
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }));
    }
    ASSERT_TRUE(SetImagePixelBlock(bytes.data(), 4, 4, kTexFormatAlpha8, 2, 2, 2, 2, 4, colors.data()));
    EXPECT_EQ(bytes[2 * 4 + 2], 255);
    EXPECT_EQ(bytes[3 * 4 + 3], 255);
    EXPECT_EQ(bytes[1 * 4 + 2], 0);
}
} // namespace
