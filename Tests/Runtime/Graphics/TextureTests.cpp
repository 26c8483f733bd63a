// Texture objects without a graphics device: sampler settings and the
// anisotropy rules, texture-environment users, initialisation limits,
// pixel access and its messages, stored data (and its refusal), the
// loading-thread queue, cube maps and 3D textures.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "External/facetry/Library/TexEnv.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Adds to the shared fixture the means to turn an object into its stored bytes, patch a field in
// them and load the result into another object, which the round-trip and refusal tests below are
// built on.
class TextureTest : public TextureObjectTest
{
protected:
    template <class T>
    static std::vector<uint8_t> Write(T& source)
    {
        return WriteStoredObject(source);
    }
    // Nothing here ties the bytes to the class they were written from. The test of cube maps with
    // tall faces relies on that when it loads a patched Texture2D stream into a Cubemap.
    template <class T>
    static void Read(const std::vector<uint8_t>& bytes, T& target)
    {
        ReadStoredObject(bytes, target);
    }

    // Overwrites four bytes in the machine's own byte order. There is no bounds check, so at + 4
    // must not exceed the size of the array; memcpy keeps an unaligned offset valid.
    static void PutInt(std::vector<uint8_t>& bytes, size_t at, int32_t value)
    {
        std::memcpy(bytes.data() + at, &value, sizeof(value));
    }
};

TEST_F(TextureTest, AnisotropyFollowsFilterAndTheGlobalLimits)
{
    struct Case
    {
        int aniso, filter, mode, expected;
    };
    // Nearest filtering and mode 0 both give 1 whatever the texture asks for. Mode 1 passes the
    // request on within 1 to 16, so 0 becomes 1, 5 stays 5 and 20 becomes 16. Mode 2 also raises
    // low requests: 4 becomes 9, while 20 still ends at 16.
    const Case cases[] = {{8, kTexFilterNearest, 1, 1},     {0, kTexFilterBilinear, 1, 1},
                          {4, kTexFilterBilinear, 2, 9},    {20, kTexFilterBilinear, 1, 16},
                          {20, kTexFilterTrilinear, 2, 16}, {5, kTexFilterBilinear, 0, 1},
                          {5, kTexFilterBilinear, 1, 5}};
    for (const Case& test : cases)
    {
        // The mode is process-wide state and not part of the settings object, so it has to be in
        // place before the effective value is asked for.
        Texture::SetAnisoLimit(test.mode);
        TextureSettings settings;
        settings.m_Aniso = test.aniso;
        settings.m_FilterMode = test.filter;
        EXPECT_EQ(settings.GetEffectiveAniso(), test.expected) << test.aniso << " mode " << test.mode;
    }
    ScopedLogCapture log;
    // Both limits are outside 1 to 16. Each is reported once, yet they are stored as given, which
    // is why the getter returns 0 and 20 rather than clamped values.
    TextureSettings::SetAnisoLimits(0, 20);
    EXPECT_EQ(log.Count("gUserMinAniso < 1"), 1);
    EXPECT_EQ(log.Count("gUserMaxAniso > 16"), 1);
    int minimum = 0, maximum = 0;
    TextureSettings::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 20);
}

TEST_F(TextureTest, ConsistencyClampsFilterAndWrap)
{
    TextureSettings settings;
    settings.m_FilterMode = 7;
    settings.m_WrapMode = -2;
    // Out of range values move to the nearest end of the range instead of to a default: 7 comes
    // down to 2 and -2 comes up to 0.
    settings.CheckConsistency();
    EXPECT_EQ(settings.m_FilterMode, 2);
    EXPECT_EQ(settings.m_WrapMode, 0);
}

TEST_F(TextureTest, EnvironmentUsersAreSwapRemoved)
{
    Texture2D* texture = NewTexture(4, 4, kTexFormatRGBA32);
    Facetry::TexEnv a, b, c;
    texture->AddTexEnvUser(&a);
    texture->AddTexEnvUser(&b);
    texture->AddTexEnvUser(&c);
    // Each user stores its own position in the list, and removal needs that position from the
    // caller. The stored index must therefore be kept right whenever the list is rearranged.
    EXPECT_EQ(b.GetUserIndex(), 1u);
    // Removing slot 0 of {a, b, c} moves the last entry, c, into the gap. The list becomes {c, b},
    // c's stored index changes from 2 to 0 and b keeps index 1.
    texture->RemoveTexEnvUser(&a, 0);
    EXPECT_EQ(texture->GetTexEnvUsers(), (std::vector<Facetry::TexEnv*>{&c, &b}));
    EXPECT_EQ(c.GetUserIndex(), 0u);
    EXPECT_EQ(c.GetTexture(), texture);
    EXPECT_EQ(a.GetTexture(), nullptr);
    // A stale index removes nothing.
    texture->RemoveTexEnvUser(&b, 0);
    // b sits at index 1 and slot 0 holds c. The entry at the given index is not the user passed
    // in, so both stay registered.
    EXPECT_EQ(texture->GetTexEnvUsers().size(), 2u);
    // Clearing also resets the texture pointer inside each user, so b no longer refers to the
    // texture afterwards.
    texture->ClearTexEnvUsers();
    EXPECT_TRUE(texture->GetTexEnvUsers().empty());
    EXPECT_EQ(b.GetTexture(), nullptr);
}

// Binding joins the texture's user list once and leaves the list of the
// texture bound before; binding no texture keeps the registration.
TEST_F(TextureTest, ABoundEnvironmentIsItsTexturesUserOnce)
{
    Texture2D* first = NewTexture(4, 4, kTexFormatRGBA32);
    Texture2D* second = NewTexture(4, 4, kTexFormatRGBA32);
    Facetry::TexEnv env(kTexDim2D);
    env.SetTextureInfo(first->GetTextureID(), kTexDim2D, first, nullptr);
    // The repeated call must find env already registered. A second entry would make the list {env,
    // env}, and the index stored in env could describe just one of them.
    env.SetTextureInfo(first->GetTextureID(), kTexDim2D, first, nullptr);
    EXPECT_EQ(first->GetTexEnvUsers(), (std::vector<Facetry::TexEnv*>{&env}));
    env.SetTextureInfo(second->GetTextureID(), kTexDim2D, second, nullptr);
    EXPECT_TRUE(first->GetTexEnvUsers().empty());
    EXPECT_EQ(second->GetTexEnvUsers(), (std::vector<Facetry::TexEnv*>{&env}));
    env.SetTextureInfo(0, kTexDimNone, nullptr, nullptr);
    // GetTexture names the texture env is registered with, so a non-null result does not mean that
    // a texture is bound at the moment.
    EXPECT_EQ(env.GetTexture(), second);
    EXPECT_EQ(second->GetTexEnvUsers(), (std::vector<Facetry::TexEnv*>{&env}));
}

TEST_F(TextureTest, SettersApplyOnlyChangedValues)
{
    Texture2D* texture = NewTexture(4, 4, kTexFormatRGBA32);
    Facetry::TexEnv user;
    texture->AddTexEnvUser(&user);
    texture->SetMipMapBias(0.5f);
    EXPECT_FLOAT_EQ(user.GetMipBias(), 0.5f);
    // Equal values do not reach the users again.
    user.TextureMipBiasChanged(9.0f);
    // The 9.0 was planted in the user directly and the texture never held it. If one of these five
    // calls resent the settings, the user's bias would fall back to 0.5, so the 9.0 acts as a
    // marker.
    texture->SetMipMapBias(0.5f);
    texture->SetFilterMode(texture->GetFilterMode());
    texture->SetWrapMode(texture->GetWrapMode());
    texture->SetUsageMode(texture->GetUsageMode());
    texture->SetStoredColorSpace(texture->GetStoredColorSpace());
    EXPECT_FLOAT_EQ(user.GetMipBias(), 9.0f);
    // A real change sends the whole set of sampler settings, not just the wrap mode. That is why
    // the planted bias of 9.0 is replaced by the texture's own 0.5.
    texture->SetWrapMode(kTexWrapClamp);
    EXPECT_FLOAT_EQ(user.GetMipBias(), 0.5f);
    // The user is a local of this test while the texture lives until the fixture is torn down, so
    // the texture is left without a pointer to it.
    texture->ClearTexEnvUsers();
}

TEST_F(TextureTest, InitialisationRefusesSizesAndFormats)
{
    // One uninitialised texture serves all the cases, so a refused call must leave it fit for the
    // next attempt.
    Texture2D* texture = objects.New<Texture2D>();
    struct Case
    {
        int width, height;
        TextureFormat format;
        const char* message;
    };
    // A side may be at most 10000, so 10001 is the first value refused, in either direction. The
    // last two rows have good sizes, which leaves the format as the sole reason for refusal.
    const Case cases[] = {{10001, 1, kTexFormatRGBA32, "Texture has out of range width / height"},
                          {1, 10001, kTexFormatRGBA32, "Texture has out of range width / height"},
                          {-1, 1, kTexFormatRGBA32, "Texture has out of range width / height"},
                          {4, 4, 15, "TextureFormat is invalid!"},
                          {4, 4, 37, "TextureFormat is invalid!"}};
    for (const Case& test : cases)
    {
        // A fresh capture for each case keeps the count at 1 even though several cases expect the
        // same message.
        ScopedLogCapture log;
        EXPECT_FALSE(texture->InitTexture(test.width, test.height, test.format, 0, 1)) << test.message;
        EXPECT_EQ(log.Count(test.message), 1);
    }
    // Sizes whose bytes overflow 32 bits are refused without a message.
    ScopedLogCapture log;
    EXPECT_FALSE(texture->InitTexture(10000, 10000, kTexFormatARGBFloat, Texture2D::kMipmapMask, 6));
    EXPECT_TRUE(log.lines.empty());
    // The sides of 10000 pass the range check, but level 0 alone takes 10000 * 10000 * 16 = 1.6
    // billion bytes, and six images take 9.6 billion. The refusal comes before any size is stored,
    // so the width is still 0.
    EXPECT_EQ(texture->GetDataWidth(), 0);
}

TEST_F(TextureTest, ANewTextureReadsTheFillByteEverywhere)
{
    // Halving 3x2 rounds down to 1x1, so the chain has two levels of 24 and 4 bytes, 28 in all.
    Texture2D* texture = NewTexture(3, 2, kTexFormatRGBA32, true);
    std::vector<ColorRGBAf> colors(6);
    ASSERT_TRUE(texture->GetPixels(0, 0, 3, 2, 0, colors.data()));
    for (const ColorRGBAf& c : colors)
    {
        // New image memory is filled with 0xCD, which is 205, so each channel reads as about
        // 0.804.
        EXPECT_FLOAT_EQ(c.r, 205.0f / 255.0f);
        EXPECT_FLOAT_EQ(c.a, 205.0f / 255.0f);
    }
    EXPECT_EQ(texture->CountDataMipmaps(), 2);
    EXPECT_EQ(texture->GetCompleteImageSize(), 3 * 2 * 4 + 1 * 1 * 4);
}

TEST_F(TextureTest, PixelOperationsReportBadImagesAndLevels)
{
    // The 64 zero bytes cover level 0 exactly (4 * 4 * 4). The zeros make it visible if a refused
    // write, or one meant for another level, lands there.
    Texture2D* texture = NewTexture(4, 4, kTexFormatRGBA32, true, std::vector<uint8_t>(64, 0));
    std::vector<ColorRGBAf> colors(16, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    {
        ScopedLogCapture log;
        // The first argument is the image. The texture has a single image, so index 1 is the first
        // invalid one, and the write is dropped as well as reported.
        texture->SetPixel(1, 0, 0, ColorRGBAf(1, 1, 1, 1));
        EXPECT_EQ(log.Count("SetPixel called on an undefined image (valid values are 0 - 0"), 1);
        EXPECT_EQ(texture->GetRawImageData()[0], 0);
    }
    {
        ScopedLogCapture log;
        // A 4x4 texture has levels 0, 1 and 2, so level 3 is the first one past the chain.
        texture->SetPixels(0, 0, 2, 2, 16, colors.data(), 3);
        EXPECT_EQ(log.Count("Invalid mip level"), 1);
        texture->SetPixels(0, 0, 2, 2, 16, colors.data(), 0, -1);
        EXPECT_EQ(log.Count("SetPixels called on an undefined image (valid values are 0 - 0"), 1);
        EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, -1, colors.data()));
        // The count is 2 because the same capture already holds the message from the SetPixels
        // call on level 3.
        EXPECT_EQ(log.Count("Invalid mip level"), 2);
        EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 0, colors.data(), 2));
        EXPECT_EQ(log.Count("GetPixels called on an undefined image (valid values are 0 - 0"), 1);
        // There is no way to return failure with a colour, so a bad image index yields opaque
        // white along with the message.
        const ColorRGBAf white = texture->GetPixelBilinear(5, 0.5f, 0.5f);
        EXPECT_FLOAT_EQ(white.g, 1.0f);
        EXPECT_EQ(log.Count("GetPixelBilinear called on an undefined image (valid values are 0 - 0"), 1);
    }
    // Empty blocks succeed without touching anything.
    ColorRGBAf untouched(7, 7, 7, 7);
    EXPECT_TRUE(texture->GetPixels(0, 0, 0, 3, 0, &untouched));
    EXPECT_FLOAT_EQ(untouched.r, 7.0f);
    // Level 1 (2x2) is written and read on its own.
    texture->SetPixels(0, 0, 2, 2, 4, colors.data(), 1);
    ColorRGBAf level1;
    ASSERT_TRUE(texture->GetPixels(1, 1, 1, 1, 1, &level1));
    // Half intensity has no exact 8-bit value. 127 / 255 and 128 / 255 both differ from 0.5 by
    // about 0.002, which the tolerance of 0.003 allows.
    EXPECT_NEAR(level1.r, 0.5f, 0.003f);
    EXPECT_EQ(texture->GetRawImageData()[0], 0);
}

TEST_F(TextureTest, PixelOperationsWithoutDataSayWhy)
{
    Texture2D* texture = objects.New<Texture2D>();
    ScopedLogCapture log;
    texture->SetPixel(0, 0, 0, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(log.Count("Texture '' has no data"), 1);
    // The texture still has no data, but being unreadable is checked first, so the next message
    // gives that reason instead.
    texture->SetIsReadable(false);
    std::vector<ColorRGBAf> out(1);
    EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 0, out.data()));
    EXPECT_EQ(log.Count("is not readable, the texture memory can not be accessed from scripts"), 1);
    EXPECT_FLOAT_EQ(texture->GetPixelBilinear(0, 0, 0).b, 1.0f);
    // This texture is readable and has data, so the compressed format is the one thing left that
    // stops SetPixel.
    Texture2D* compressed = NewTexture(4, 4, kTexFormatDXT1);
    compressed->SetPixel(0, 0, 0, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(log.Count(kUnsupportedSetPixelOpFormatMessage), 1);
}

TEST_F(TextureTest, SetPixelWrapsByTheTexturesWrapMode)
{
    Texture2D* texture = NewTexture(4, 1, kTexFormatAlpha8, false, std::vector<uint8_t>(4, 0));
    // The texture still has the wrap mode it was created with, which repeats: x = -1 becomes -1 +
    // 4 = 3, the last pixel of the row.
    texture->SetPixel(0, -1, 0, ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(texture->GetRawImageData()[3], 255);
    texture->SetWrapMode(kTexWrapClamp);
    // Clamping turns x = -1 into 0. An alpha of 0.5 is 127.5 in 8 bits and is rounded up to 128.
    texture->SetPixel(0, -1, 0, ColorRGBAf(0, 0, 0, 0.5f));
    EXPECT_EQ(texture->GetRawImageData()[0], 128);
}

TEST_F(TextureTest, Pixels32OfACompressedLevelBelowTheBlockSize)
{
    // A 4x4 ETC2 texture with mip maps: level 1 (2x2) and 2 (1x1) lie in
    // whole blocks. The caller's array holds the level only. Each block is
    // one colour (individual mode, every pixel's modifier +2).
    std::vector<uint8_t> data;
    // Each colour fills one 8-byte block, and the three blocks serve levels 0, 1 and 2 in turn.
    // The modifier turns a channel of 0 into 2, while 255 + 2 is clamped to 255, so red decodes to
    // (255, 2, 2).
    for (const auto& [r, g, b] : {std::tuple{0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0x00, 0x00, 0xFF}})
        data.insert(data.end(), {uint8_t(r), uint8_t(g), uint8_t(b), 0, 0, 0, 0, 0});
    Texture2D* texture = NewTexture(4, 4, kTexFormatETC2_RGB, true, data);
    // The array has exactly the four pixels of the 2x2 level. A decoder that stored its whole 4x4
    // block here would write 16 pixels and run past the end.
    std::unique_ptr<ColorRGBA32[]> level1(new ColorRGBA32[4]);
    ASSERT_TRUE(texture->GetPixels32(1, level1.get()));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(level1[i], ColorRGBA32(2, 255, 2, 255));
    std::unique_ptr<ColorRGBA32[]> level2(new ColorRGBA32[1]);
    ASSERT_TRUE(texture->GetPixels32(2, level2.get()));
    EXPECT_EQ(level2[0], ColorRGBA32(2, 2, 255, 255));
    std::unique_ptr<ColorRGBA32[]> level0(new ColorRGBA32[16]);
    ASSERT_TRUE(texture->GetPixels32(0, level0.get()));
    EXPECT_EQ(level0[15], ColorRGBA32(255, 2, 2, 255));
    // A format without a decoder still answers true, the output untouched.
    for (TextureFormat format : {kTexFormatATC_RGB4, kTexFormatDXT1, kTexFormatETC_RGB4})
    {
        // Eight bytes are the one block a 4x4 texture needs in these formats. There are no mip
        // maps, so asking for level 1 below fails because the level does not exist, whatever the
        // format.
        Texture2D* undecoded = NewTexture(4, 4, format, false, std::vector<uint8_t>(8, 1));
        ColorRGBA32 out[16] = {};
        EXPECT_TRUE(undecoded->GetPixels32(0, out)) << format;
        EXPECT_EQ(out[0], ColorRGBA32(0, 0, 0, 0)) << format;
        EXPECT_FALSE(undecoded->GetPixels32(1, out)) << format;
    }
}

TEST_F(TextureTest, Pixels32ConvertsUncompressedLevelsToRGBA)
{
    // ARGB32 stores alpha first, so the bytes 9, 1, 2, 3 must come out as red 1, green 2, blue 3
    // and alpha 9.
    Texture2D* texture = NewTexture(2, 1, kTexFormatARGB32, false, {9, 1, 2, 3, 8, 4, 5, 6});
    ColorRGBA32 out[2];
    ASSERT_TRUE(texture->GetPixels32(0, out));
    EXPECT_EQ(out[0], ColorRGBA32(1, 2, 3, 9));
    EXPECT_EQ(out[1], ColorRGBA32(4, 5, 6, 8));
}

TEST_F(TextureTest, ResizeNeedsAReadableTextureAndAPlainFormat)
{
    Texture2D* texture = NewTexture(4, 4, kTexFormatRGBA32);
    ScopedLogCapture log;
    EXPECT_FALSE(texture->ResizeWithFormat(8, 8, kTexFormatDXT5, false));
    EXPECT_EQ(log.Count("Can't resize to a compressed texture format"), 1);
    // A successful resize may change the size, the format and the mip chain together. The old
    // pixels are not carried over: the data starts again from the fill byte.
    ASSERT_TRUE(texture->ResizeWithFormat(8, 2, kTexFormatRGB24, true));
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_TRUE(texture->HasMipMap());
    EXPECT_EQ(texture->GetRawImageData()[0], 0xCD);
    texture->SetIsReadable(false);
    // RGB24 was accepted just above, so the refusal here comes from the readable flag alone.
    EXPECT_FALSE(texture->ResizeWithFormat(2, 2, kTexFormatRGB24, false));
    EXPECT_EQ(log.Count("Texture is not readable."), 1);
}

TEST_F(TextureTest, RebuildMipMapRefusesCompressedData)
{
    Texture2D* texture = NewTexture(4, 4, kTexFormatDXT5, true);
    ScopedLogCapture log;
    texture->RebuildMipMap();
    EXPECT_EQ(log.Count("Rebuilding mipmaps of compressed textures is not supported"), 1);
    // The four bytes given are level 0, so the 1x1 level sits at byte 4 and still holds the fill
    // value 205. Rebuilding replaces it with (0 + 100 + 100 + 200) / 4 = 100.
    Texture2D* plain = NewTexture(2, 2, kTexFormatAlpha8, true, {0, 100, 100, 200});
    plain->RebuildMipMap();
    EXPECT_EQ(plain->GetRawImageData()[4], 100);
}

TEST_F(TextureTest, StoredTextureRoundTrips)
{
    Texture2D* source = NewTexture(3, 2, kTexFormatRGB24, true);
    // A different value in each byte lets the comparison after loading catch bytes that are
    // shifted or swapped, which a uniform fill would hide.
    for (int i = 0; i < source->GetCompleteImageSize(); ++i)
        source->GetRawImageData()[i] = static_cast<uint8_t>(i * 3);
    source->SetName("Coat");
    source->GetSettings().m_FilterMode = kTexFilterTrilinear;
    source->GetSettings().m_MipBias = -0.5f;
    source->SetUsageMode(6);
    source->SetStoredColorSpaceNoDirtyNoApply(1);
    const std::vector<uint8_t> bytes = Write(*source);
    Texture2D* target = objects.New<Texture2D>();
    Read(bytes, *target);
    EXPECT_STREQ(target->GetName(), "Coat");
    EXPECT_EQ(target->GetDataWidth(), 3);
    EXPECT_EQ(target->GetDataHeight(), 2);
    EXPECT_EQ(target->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_TRUE(target->HasMipMap());
    EXPECT_EQ(target->GetImageCount(), 1);
    EXPECT_EQ(target->GetSettings().m_FilterMode, kTexFilterTrilinear);
    EXPECT_FLOAT_EQ(target->GetSettings().m_MipBias, -0.5f);
    EXPECT_EQ(target->GetUsageMode(), 6);
    EXPECT_EQ(target->GetStoredColorSpace(), 1);
    ASSERT_EQ(target->GetCompleteImageSize(), source->GetCompleteImageSize());
    EXPECT_EQ(0, std::memcmp(target->GetRawImageData(), source->GetRawImageData(), source->GetCompleteImageSize()));
    // Storing the loaded texture again and comparing the bytes also covers stored fields that have
    // no check of their own above.
    EXPECT_EQ(Write(*target), bytes);
}

TEST_F(TextureTest, StoredDataThatDoesNotMatchItsSizeIsRefused)
{
    Texture2D* source = NewTexture(4, 4, kTexFormatRGBA32);
    source->SetName("T");
    const std::vector<uint8_t> bytes = Write(*source);
    // Layout: name (4 + 1 + 3 padding), width, height, complete size,
    // format, three flags and padding, image count, dimension, settings
    // (16), usage, colour space, data length, data.
    const size_t width = 8, height = 12, complete = 16, format = 20, count = 28, length = 60;
    struct Damage
    {
        const char* name;
        size_t at;
        int32_t value;
        const char* message;
    };
    // Each row damages one field and leaves the rest consistent. Width 5 needs 5 * 4 * 4 = 80
    // bytes against the stored 64, and two images need 2 * 64 = 128. Width 100000, height -4 and
    // nine images fail on range instead, as the expected messages show.
    const Damage damages[] = {{"width", width, 5, "an image size of 64 bytes"},
                              {"huge width", width, 100000, "out of range sizes"},
                              {"negative height", height, -4, "out of range sizes"},
                              {"complete size", complete, 60, "an image size of 60 bytes"},
                              {"format", format, 15, "an invalid format"},
                              {"image count", count, 2, "64 bytes of image data where 2 images need 128"},
                              {"image count beyond six", count, 9, "out of range sizes"},
                              {"data length", length, 32, "of image data"}};
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.name);
        // Each case starts from the intact bytes, so damage from one row does not carry over to
        // the next.
        std::vector<uint8_t> damaged = bytes;
        PutInt(damaged, damage.at, damage.value);
        // The target already holds a valid 2x2 image. This shows that a refused load drops the
        // earlier data too, leaving no memory and a width of 0.
        Texture2D* target = NewTexture(2, 2, kTexFormatAlpha8);
        ScopedLogCapture log;
        Read(damaged, *target);
        EXPECT_EQ(log.Count("Texture 'T' is refused: its stored data has"), 1);
        // When nothing was logged there is no first line to print, so the failure text must check
        // for an empty list.
        EXPECT_EQ(log.Count(damage.message), 1) << (log.lines.empty() ? "" : log.lines[0].text);
        EXPECT_FALSE(target->HasMemoryCopy());
        EXPECT_EQ(target->GetDataWidth(), 0);
    }
}

TEST_F(TextureTest, AStoredDimensionOfOneReadsAsTwo)
{
    Texture2D* source = NewTexture(2, 2, kTexFormatAlpha8);
    std::vector<uint8_t> bytes = Write(*source);
    // A name of one letter takes 4 bytes more, with its padding, than an empty one. The dimension,
    // at byte 32 in the layout of the previous test, is therefore at 28 here.
    PutInt(bytes, 28, 1);  // m_TextureDimension after the empty name
    Texture2D* target = objects.New<Texture2D>();
    Read(bytes, *target);
    EXPECT_EQ(target->GetDimension(), kTexDim2D);
}

TEST_F(TextureTest, LoadingThreadQueueHoldsItsLockThroughLargeBatches)
{
    struct Case
    {
        int side;
        bool held;
    };
    // Two RGBA32 textures of 300 KiB (280x280) and of 200 KiB (226x226).
    for (const Case& test : {Case{280, true}, Case{226, false}})
    {
        Texture2D* a = NewTexture(test.side, test.side, kTexFormatRGBA32);
        Texture2D* b = NewTexture(test.side, test.side, kTexFormatRGBA32);
        // Awaking on the loading thread does not upload anything yet: the texture waits in a
        // shared queue, which is why two are pending below.
        a->AwakeFromLoadThreaded();
        b->AwakeFromLoadThreaded();
        EXPECT_EQ(Texture2D::GetPendingUploadCount(), 2u);
        // Uploads all that is queued in one go. The two larger textures total 627200 bytes and the
        // lock is held throughout; the smaller two total 408608 bytes and it is not.
        Texture2D::IntegrateLoadedImmediately();
        EXPECT_EQ(Texture2D::LastIntegrationHeldLock(), test.held) << test.side;
        EXPECT_EQ(Texture2D::GetPendingUploadCount(), 0u);
    }
    // A texture destroyed while queued leaves the queue.
    Texture2D* gone = NewTexture(4, 4, kTexFormatRGBA32);
    gone->AwakeFromLoadThreaded();
    // A queue entry that outlived its texture would leave the next integration working on a
    // destroyed object.
    DestroySingleObject(gone);
    EXPECT_EQ(Texture2D::GetPendingUploadCount(), 0u);
}

TEST_F(TextureTest, AllowedSizesFollowTheDevicesNonPowerOfTwoLevel)
{
    // The capabilities are global and this fixture does not restore them. The checks below are
    // EXPECT, which do not leave the function on failure, so the last line still puts the value
    // back. An ASSERT added here could skip it.
    const int saved = gGraphicsCaps.npotSupport;
    struct Case
    {
        int npot;
        int size;
        bool mipmap;
        TextureFormat format;
        int expected;
    };
    // Level 2 accepts 100 as it is, level 1 does so without mip maps, and level 0 rounds up to
    // 128. Block formats are also rounded up to whole blocks of four, 6 to 8 and 9 to 12, or to a
    // power of two where that is required, 9 to 16.
    const Case cases[] = {{2, 100, true, kTexFormatRGBA32, 100},  {1, 100, true, kTexFormatRGBA32, 128},
                          {1, 100, false, kTexFormatRGBA32, 100}, {0, 100, false, kTexFormatRGBA32, 128},
                          {2, 6, false, kTexFormatETC2_RGB, 8},   {2, 9, false, kTexFormatDXT1, 12},
                          {1, 9, true, kTexFormatDXT1, 16}};
    for (const Case& test : cases)
    {
        gGraphicsCaps.npotSupport = test.npot;
        EXPECT_EQ(Texture2D::GetNextAllowedTextureSize(test.size, test.mipmap, test.format), test.expected)
            << test.npot << " " << test.size;
    }
    gGraphicsCaps.npotSupport = 1;
    Texture2D* texture = NewTexture(100, 60, kTexFormatRGBA32, false);
    // At level 1 a plain 100x60 texture keeps its size on the device, but its wrap mode is
    // switched to clamping.
    EXPECT_EQ(texture->GetWrapMode(), kTexWrapClamp);
    EXPECT_EQ(texture->GetGLWidth(), 100);
    Texture2D* mipmapped = NewTexture(100, 60, kTexFormatRGBA32, true);
    EXPECT_EQ(mipmapped->GetGLWidth(), 128);
    EXPECT_EQ(mipmapped->GetGLHeight(), 64);
    // The texel size follows the width on the device, 128, and not the 100 pixels of the data.
    EXPECT_FLOAT_EQ(mipmapped->GetTexelSizeX(), 1.0f / 128);
    // The device chain runs 128, 64, 32, 16, 8, 4, 2, 1. The data's own chain runs 100, 50, 25,
    // 12, 6, 3, 1 and is one level shorter.
    EXPECT_EQ(mipmapped->CountMipmaps(), 8);
    EXPECT_EQ(mipmapped->CountDataMipmaps(), 7);
    gGraphicsCaps.npotSupport = saved;
}

TEST_F(TextureTest, CubemapFacesArePowerOfTwoSquares)
{
    Cubemap* cube = objects.New<Cubemap>();
    ScopedLogCapture log;
    EXPECT_FALSE(cube->InitTexture(64, 32, kTexFormatRGBA32, 0, 6));
    EXPECT_EQ(log.Count("Cubemap faces must be square"), 1);
    // 48x48 passes the check for squares, so this reaches the separate check for powers of two.
    EXPECT_FALSE(cube->InitTexture(48, 48, kTexFormatRGBA32, 0, 6));
    EXPECT_EQ(log.Count("Texture has non-power of two size"), 1);
    // An image count of 1 is passed, yet the cube map ends up with six: the number of faces is not
    // the caller's choice.
    ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kMipmapMask, 1));
    EXPECT_EQ(cube->GetImageCount(), 6);
    EXPECT_EQ(cube->GetDimension(), kTexDimCUBE);
    EXPECT_EQ(cube->GetSourceTextures().size(), 6u);
    // Just level 0 of each face is written, 8 * 8 * 4 bytes, with a value of its own. The smaller
    // levels have to be derived from it by the rebuild.
    for (int face = 0; face < 6; ++face)
        std::memset(cube->GetRawImageData(face), face * 10, 8 * 8 * 4);
    cube->RebuildMipMap();
    // The 1x1 level of face 3 averages to the face's value.
    EXPECT_EQ(cube->GetRawImageData(3)[cube->GetCompleteImageSize() - 4], 30);
}

TEST_F(TextureTest, StoredCubemapWithFacesTallerThanWideRebuildsEachFacesOwnChain)
{
    // A damaged file can hold six faces that are not square: the chain of
    // each face is laid out by its width and height, and the mip maps are
    // rebuilt within it (level 1 of a 2x8 face is 1x4, at byte 64).
    Texture2D* faces = objects.New<Texture2D>();
    // A plain Texture2D builds the data because Cubemap::InitTexture refuses faces that are not
    // square. Loading applies no such check, so this shape can still reach a cube map.
    ASSERT_TRUE(faces->InitTexture(2, 8, kTexFormatRGBA32, Texture2D::kMipmapMask, 6));
    const int faceBytes = faces->GetCompleteImageSize();
    // The size is that of one face, not of all six: levels of 2x8, 1x4, 1x2 and 1x1 pixels at four
    // bytes each, 92 bytes.
    ASSERT_EQ(faceBytes, (16 + 4 + 2 + 1) * 4);
    for (int face = 0; face < 6; ++face)
    {
        // The smaller levels are zeroed and level 0 gets a value unique to the face, 10 to 110. A
        // level the rebuild misses stays 0, and one written into a neighbouring face shows that
        // face's number wrong.
        std::memset(faces->GetRawImageData(face), 0, faceBytes);
        std::memset(faces->GetRawImageData(face), 10 + face * 20, 2 * 8 * 4);
    }
    std::vector<uint8_t> bytes = Write(*faces);
    // The cube map's stored form adds its (empty) list of source textures.
    bytes.insert(bytes.end(), 4, 0);
    Cubemap* cube = objects.New<Cubemap>();
    Read(bytes, *cube);
    ASSERT_EQ(cube->GetImageCount(), 6);
    ASSERT_EQ(cube->GetDataWidth(), 2);
    ASSERT_EQ(cube->GetDataHeight(), 8);
    cube->RebuildMipMap();
    for (int face = 0; face < 6; ++face)
    {
        const uint8_t* data = cube->GetRawImageData(face);
        // Averaging a uniform face gives the same value at each level, so the whole chain can be
        // compared with one number.
        for (int i = 0; i < faceBytes; ++i)
            ASSERT_EQ(data[i], 10 + face * 20) << "face " << face << " byte " << i;
    }
}

TEST_F(TextureTest, Texture3DChecksSidesFormatsAndRange)
{
    Texture3D* volume = objects.New<Texture3D>();
    struct Case
    {
        int width, height, depth;
        TextureFormat format;
        const char* message;
    };
    // Each row breaks one rule: 2048 is too deep, 3 is not a power of two, DXT1 is a compressed
    // format and 15 is not a valid one.
    const Case cases[] = {{16, 16, 2048, kTexFormatRGBA32, "Texture3D has out of range width / height / depth"},
                          {16, 16, 3, kTexFormatRGBA32, "Texture3D has non-power of two size"},
                          {16, 16, 16, kTexFormatDXT1, "Invalid texture format for Texture3D"},
                          {16, 16, 16, 15, "Invalid texture format for Texture3D"}};
    for (const Case& test : cases)
    {
        ScopedLogCapture log;
        EXPECT_FALSE(volume->InitTexture(test.width, test.height, test.depth, test.format, false));
        EXPECT_EQ(log.Count(test.message), 1) << test.message;
    }
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kTexFormatAlpha8, true));
    // All three sides halve from level to level, so the volumes are 4 * 4 * 4, 2 * 2 * 2 and 1
    // pixels of one byte each.
    EXPECT_EQ(volume->GetDataSize(), 64u + 8u + 1u);
    EXPECT_EQ(volume->CountMipmaps(), 3);
    EXPECT_EQ(volume->GetImageData()[0], 0xCD);
    // The chain follows the longest side. The depth stays at 1 while 4x4 shrinks to 2x2 and 1x1,
    // which again makes three levels.
    ASSERT_TRUE(volume->InitTexture(4, 4, 1, kTexFormatRGBA32, true));
    EXPECT_EQ(volume->CountMipmaps(), 3);
}

TEST_F(TextureTest, StoredTexture3DRoundTripsAndBadDataIsRefused)
{
    Texture3D* source = objects.New<Texture3D>();
    ASSERT_TRUE(source->InitTexture(2, 2, 2, kTexFormatAlpha8, false));
    for (int i = 0; i < 8; ++i)
        source->GetImageData()[i] = static_cast<uint8_t>(i + 1);
    const std::vector<uint8_t> bytes = Write(*source);
    Texture3D* target = objects.New<Texture3D>();
    Read(bytes, *target);
    EXPECT_EQ(target->GetDepth(), 2);
    ASSERT_EQ(target->GetDataSize(), 8u);
    EXPECT_EQ(target->GetImageData()[7], 8);
    // The depth after the empty name claims 4 slices: the 8 bytes are not
    // enough and the volume is refused.
    std::vector<uint8_t> damaged = bytes;
    // The empty name takes 4 bytes and another 8 lie before the depth. With 4 slices the volume
    // needs 2 * 2 * 4 = 16 bytes, while the stream still holds 8.
    PutInt(damaged, 4 + 8, 4);
    ScopedLogCapture log;
    Read(damaged, *target);
    EXPECT_EQ(log.Count("is refused: its stored data has 8 bytes of data where its sides and format need 16"), 1);
    // The target had been loaded successfully before, so the null pointer shows that a refused
    // load releases the old data and does not keep it.
    EXPECT_EQ(target->GetImageData(), nullptr);
}
}  // namespace
