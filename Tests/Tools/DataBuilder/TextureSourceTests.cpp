// The data builder's textures: PNG sources decoded into readable textures
// with mip chains, the generated built-in ones, and what they look like
// once written and read back as the player reads them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/DataFileBuilder.h"
#include "Tools/DataBuilder/TextureSources.h"

namespace
{
// Width and height from a PNG's header.
void PngSize(const EmbeddedTextureSource& source, int& width, int& height)
{
    auto word = [&](size_t at) {
        return static_cast<int>(source.bytes[at]) << 24 | source.bytes[at + 1] << 16 | source.bytes[at + 2] << 8 |
               source.bytes[at + 3];
    };
    width = word(16);
    height = word(20);
}

class TextureSourceTest : public DataBuilderTest
{
protected:
    Texture2D& NewTexture() { return *NewObject<Texture2D>(); }
};

TEST_F(TextureSourceTest, EveryPngSourceBecomesAReadableTextureOfItsSize)
{
    size_t count = 0;
    const EmbeddedTextureSource* sources = GetEmbeddedTextureSources(count);
    // The skin's 26 pieces and the two banner images.
    ASSERT_EQ(28u, count);
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(sources[i].name);
        Texture2D& texture = NewTexture();
        ASSERT_EQ("", MakeTextureFromPng(texture, sources[i].bytes, sources[i].size));
        int width = 0, height = 0;
        PngSize(sources[i], width, height);
        EXPECT_EQ(width, texture.GetDataWidth());
        EXPECT_EQ(height, texture.GetDataHeight());
        // The byte order the OpenGL ES devices store as it is: nothing is
        // converted when the player loads it.
        EXPECT_EQ(kTexFormatRGBA32, texture.GetTextureFormat());
        EXPECT_TRUE(texture.GetIsReadable());
        EXPECT_GT(texture.CountDataMipmaps(), 1);
        // The pixels are the decoder's, channel for channel.
        Texture2D& decoded = NewTexture();
        ASSERT_TRUE(LoadPngIntoTexture(decoded, sources[i].bytes, sources[i].size, false, nullptr));
        ASSERT_EQ(kTexFormatARGB32, decoded.GetTextureFormat());
        std::vector<ColorRGBA32> expected(size_t(width) * size_t(height)), stored(expected.size());
        ASSERT_TRUE(decoded.GetPixels32(0, expected.data()));
        ASSERT_TRUE(texture.GetPixels32(0, stored.data()));
        size_t differing = 0;
        for (size_t p = 0; p < expected.size(); ++p)
            differing += std::memcmp(&expected[p], &stored[p], sizeof(ColorRGBA32)) != 0 ? 1 : 0;
        EXPECT_EQ(0u, differing);
    }
}

TEST_F(TextureSourceTest, BytesThatAreNoPngAreRefused)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const EmbeddedTextureSource* box = FindEmbeddedTextureSource("GameSkin/box.png");
    ASSERT_NE(nullptr, box);
    const Case cases[] = {
        {"empty", {}},
        {"garbage", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}},
        {"cut short", std::vector<uint8_t>(box->bytes, box->bytes + box->size / 2)},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Texture2D& texture = NewTexture();
        EXPECT_EQ("not a PNG image the decoder reads", MakeTextureFromPng(texture, test.bytes.data(), test.bytes.size()));
    }
}

TEST_F(TextureSourceTest, TheBuiltinResourceTexturesAreMadeOrLeftToTheirOwners)
{
    struct Case
    {
        const char* name;
        bool made;
        int width, height;
        TextureFormat format;
    };
    const Case cases[] = {
        {"Soft.psd", true, 64, 64, kTexFormatAlpha8},
        {"WarningSign.psd", true, 32, 32, kTexFormatRGBA32},
        {"GameSkin/window.png", true, 32, 32, kTexFormatRGBA32},
        {"GameSkin/horizontalslider.png", true, 16, 4, kTexFormatRGBA32},
        {"Arial.ttf", false, 0, 0, kTexFormatARGB32},
        {"GameSkin/missing.png", false, 0, 0, kTexFormatARGB32},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Texture2D& texture = NewTexture();
        std::string error = "unchanged";
        EXPECT_EQ(test.made, MakeBuiltinResourceTexture(test.name, texture, error));
        EXPECT_EQ("", error);
        if (!test.made)
            continue;
        EXPECT_EQ(test.width, texture.GetDataWidth());
        EXPECT_EQ(test.height, texture.GetDataHeight());
        EXPECT_EQ(test.format, texture.GetTextureFormat());
        EXPECT_EQ(kTexWrapClamp, texture.GetWrapMode());
    }
}

TEST_F(TextureSourceTest, TheSoftCookieFadesFromTheCentreToNothingAtTheEdge)
{
    Texture2D& written = NewTexture();
    std::string error;
    ASSERT_TRUE(MakeBuiltinResourceTexture("Soft.psd", written, error));
    DataFileBuilder builder;
    builder.AddObject(written, 1);
    ASSERT_EQ("", builder.WriteFile(folder / "cookie"));

    StartReading();
    Texture2D* texture = Load<Texture2D>("cookie", 1);
    ASSERT_NE(nullptr, texture);
    std::vector<ColorRGBA32> pixels(64 * 64);
    ASSERT_TRUE(texture->GetPixels32(0, pixels.data()));
    struct Case
    {
        int x, y;
        int minimum, maximum;
    };
    const Case cases[] = {
        {31, 31, 250, 255}, {32, 32, 250, 255},  // centre
        {0, 0, 0, 0},       {63, 63, 0, 0},      {0, 32, 0, 0}, {63, 32, 0, 0},  // edges
        {48, 32, 100, 160},                      // half way out: a smooth step near one half
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.x << ", " << test.y);
        const int alpha = pixels[static_cast<size_t>(test.y) * 64 + test.x].a;
        EXPECT_GE(alpha, test.minimum);
        EXPECT_LE(alpha, test.maximum);
    }
    // Symmetric about both axes.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x)
        {
            ASSERT_EQ(pixels[y * 64 + x].a, pixels[y * 64 + 63 - x].a);
            ASSERT_EQ(pixels[y * 64 + x].a, pixels[(63 - y) * 64 + x].a);
        }
    EXPECT_GT(texture->CountDataMipmaps(), 1);
}

TEST_F(TextureSourceTest, APngTextureReadsBackWithTheSourcesPixels)
{
    const EmbeddedTextureSource* source = FindEmbeddedTextureSource("GameSkin/toggle on.png");
    ASSERT_NE(nullptr, source);
    Texture2D& written = NewTexture();
    ASSERT_EQ("", MakeTextureFromPng(written, source->bytes, source->size));
    constexpr int kSize = 16;
    ASSERT_EQ(kSize, written.GetDataWidth());
    ASSERT_EQ(kSize, written.GetDataHeight());
    std::vector<ColorRGBA32> before(kSize * kSize);
    ASSERT_TRUE(written.GetPixels32(0, before.data()));
    DataFileBuilder builder;
    builder.AddObject(written, 1);
    ASSERT_EQ("", builder.WriteFile(folder / "toggle"));

    StartReading();
    Texture2D* texture = Load<Texture2D>("toggle", 1);
    ASSERT_NE(nullptr, texture);
    std::vector<ColorRGBA32> after(kSize * kSize);
    ASSERT_TRUE(texture->GetPixels32(0, after.data()));
    EXPECT_EQ(0, std::memcmp(before.data(), after.data(), before.size() * sizeof(ColorRGBA32)));
    // Rows counted from the bottom: the box sits in the top left corner
    // above two transparent rows and beside two transparent columns. Its
    // corner is cut away, its border is opaque, its tick is light (the
    // lowest point at (5, 6)).
    const auto at = [&after](int x, int y) { return after[size_t(y * kSize + x)]; };
    EXPECT_EQ(0, at(8, 0).a);
    EXPECT_EQ(0, at(15, 8).a);
    EXPECT_EQ(0, at(0, 2).a);
    EXPECT_EQ(255, at(1, 2).a);
    EXPECT_GT(at(5, 6).r, 200);
    EXPECT_LT(at(5, 9).r, 200);
}
} // namespace
