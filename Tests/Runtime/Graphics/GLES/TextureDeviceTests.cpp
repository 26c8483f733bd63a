// Textures on both OpenGL ES devices, read back from the driver: the
// representations built for sizes the device refuses, mip levels skipped by
// the master texture limit, edits made visible by Apply, memory copies
// dropped by non-readable uploads, reads of the back buffer, decoded PNG
// and JPEG pictures, block formats the device lacks, cube maps and 3D
// textures, and the device's reload.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Graphics/GLES/TextureDeviceFixture.h"
#include "Tests/Runtime/Graphics/ImageFileSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class Texture2DDeviceTest : public TextureDeviceTest
{
protected:
    // The colour of texel (x, y) of a device texture: drawn over the whole
    // back buffer with that texel's coordinates everywhere.
    PixelRGBA Texel(TextureID texture, int width, int height, int x, int y)
    {
        const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        Device().Clear(kGfxClearColor, black, 1.0f, 0);
        using namespace Facetry::combiner;
        SetTextureStage(texture, CombinerDescriptor(kOpReplace, kSrcTexture, kSrcTexture),
                        CombinerDescriptor(kOpReplace, kSrcTexture, kSrcTexture), black);
        DrawTexturedQuad(0.0f, 0.0f, 1.0f, 1.0f, white, u, v, u, v);
        return ReadBackBuffer(10, 10);
    }

    // A texture whose pixel (x, y) is (2x, 4y, 7, 255).
    Texture2D* Pattern(int width, int height, bool mipmap)
    {
        Texture2D* texture = objects.New<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, mipmap ? Texture2D::kMipmapMask : 0, 1));
        uint8_t* p = texture->GetRawImageData();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, p += 4)
            {
                p[0] = static_cast<uint8_t>(2 * x);
                p[1] = static_cast<uint8_t>(4 * y);
                p[2] = 7;
                p[3] = 255;
            }
        texture->GetSettings().m_FilterMode = kTexFilterNearest;
        return texture;
    }
};

TEST_P(Texture2DDeviceTest, RestrictedNonPowerOfTwoUploadsAResampledAndAPaddedTexture)
{
    gGraphicsCaps.npotSupport = 1;
    Texture2D* texture = Pattern(100, 60, true);
    texture->UpdateImageData();
    ASSERT_TRUE(texture->IsUploaded());
    ASSERT_TRUE(texture->IsUnscaledUploaded());
    EXPECT_EQ(texture->GetGLWidth(), 128);
    EXPECT_EQ(texture->GetGLHeight(), 64);
    EXPECT_NE(texture->GetUnscaledTextureID(), texture->GetTextureID());
    // Resampled: the corners of the data land on the corners.
    EXPECT_EQ(Texel(texture->GetTextureID(), 128, 64, 0, 0), Pixel(0, 0, 7, 255));
    EXPECT_EQ(Texel(texture->GetTextureID(), 128, 64, 127, 63), Pixel(198, 236, 7, 255));
    // Padded: the data at its corner, the last column and row repeated.
    const TextureID padded = texture->GetUnscaledTextureID();
    EXPECT_EQ(Texel(padded, 128, 64, 20, 10), Pixel(40, 40, 7, 255));
    EXPECT_EQ(Texel(padded, 128, 64, 120, 10), Pixel(198, 40, 7, 255));
    EXPECT_EQ(Texel(padded, 128, 64, 10, 63), Pixel(20, 236, 7, 255));

    Texture2D* plain = Pattern(100, 60, false);
    plain->UpdateImageData();
    EXPECT_EQ(plain->GetGLWidth(), 100);
    EXPECT_FALSE(plain->IsUnscaledUploaded());
    EXPECT_EQ(plain->GetWrapMode(), kTexWrapClamp);
    EXPECT_EQ(Texel(plain->GetTextureID(), 100, 60, 99, 59), Pixel(198, 236, 7, 255));
}

TEST_P(Texture2DDeviceTest, ATextureOfItsDeviceSizeUploadsOnce)
{
    Texture2D* texture = Pattern(16, 8, false);
    texture->UpdateImageData();
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_FALSE(texture->IsUnscaledUploaded());
    EXPECT_EQ(texture->GetUnscaledTextureID(), texture->GetTextureID());
    EXPECT_EQ(Texture::FindTextureByID(texture->GetTextureID()), texture);
}

TEST_P(Texture2DDeviceTest, CompressedSizesNotOfWholeBlocksUploadDecodedAndPadded)
{
    if (Version() != 3)
        GTEST_SKIP() << "ETC2 is native on OpenGL ES 3 only";
    // A 6x6 ETC2 texture: the device size is 8x8 (whole blocks); its data
    // covers the first row of blocks.
    Texture2D* texture = objects.New<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(6, 6, kTexFormatETC2_RGB, 0, 1));
    ASSERT_EQ(texture->GetCompleteImageSize(), 18);
    const uint8_t white[8] = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::memcpy(texture->GetRawImageData(), white, 8);
    std::memcpy(texture->GetRawImageData() + 8, white, 8);
    texture->GetSettings().m_FilterMode = kTexFilterNearest;
    ScopedLogCapture log;
    texture->UpdateImageData();
    ASSERT_TRUE(texture->IsUnscaledUploaded());
    EXPECT_EQ(texture->GetGLWidth(), 8);
    // The main texture is the decoded data at its own size.
    EXPECT_EQ(Texel(texture->GetTextureID(), 6, 6, 0, 0), Pixel(255, 255, 255, 255));
    EXPECT_EQ(Texel(texture->GetTextureID(), 6, 6, 5, 3), Pixel(255, 255, 255, 255));
    EXPECT_EQ(Texel(texture->GetUnscaledTextureID(), 8, 8, 7, 0), Pixel(255, 255, 255, 255));
    // The missing blocks are zero bytes: ETC base colour 0 plus 2.
    EXPECT_EQ(Texel(texture->GetUnscaledTextureID(), 8, 8, 0, 7), Pixel(2, 2, 2, 255));
    EXPECT_TRUE(CheckNoGLErrors());
}

// A device that lacks a block format has it decoded in software before the
// upload. The engine decodes ETC2 (its colours arrive); it has no decoder
// for DXT, so such a texture uploads cleared, with the device's message and
// no GL error.
TEST_P(Texture2DDeviceTest, FormatsTheDeviceLacksUploadDecodedOrClearedWithoutADecoder)
{
    struct Case
    {
        TextureFormat format;
        std::vector<uint8_t> block;
        PixelRGBA expected;
        const char* message;
    };
    const Case cases[] = {
        {kTexFormatETC2_RGB, {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, Pixel(255, 2, 2, 255), nullptr},
        // Red in both colours, every pixel index 0.
        {kTexFormatDXT1, {0x00, 0xF8, 0x00, 0xF8, 0x00, 0x00, 0x00, 0x00}, Pixel(0, 0, 0, 0),
         Version() == 3 ? "Decompressing level 0 failed!" : "DXT texture format is not supported, decompressing texture"},
    };
    const GraphicsCaps saved = gGraphicsCaps;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        gGraphicsCaps.supportsTextureFormat[c.format] = false;
        Texture2D* texture = objects.New<Texture2D>();
        ASSERT_TRUE(texture->InitTexture(4, 4, c.format, 0, 1));
        std::memcpy(texture->GetRawImageData(), c.block.data(), c.block.size());
        texture->GetSettings().m_FilterMode = kTexFilterNearest;
        ScopedLogCapture log;
        texture->UpdateImageData();
        ASSERT_TRUE(texture->IsUploaded());
        EXPECT_EQ(Texel(texture->GetTextureID(), 4, 4, 1, 2), c.expected);
        if (c.message != nullptr)
        {
            EXPECT_EQ(log.Count(c.message), 1);
        }
        EXPECT_TRUE(CheckNoGLErrors());
        gGraphicsCaps = saved;
    }
}

TEST_P(Texture2DDeviceTest, MasterTextureLimitSkipsLevelsButKeepsTheLast)
{
    // A 2x2 texture with mip maps: level 0 red, level 1 blue.
    Texture2D* texture = objects.New<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, Texture2D::kMipmapMask, 1));
    const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
    for (int i = 0; i < 4; ++i)
        std::memcpy(texture->GetRawImageData() + i * 4, red, 4);
    std::memcpy(texture->GetRawImageData() + 16, blue, 4);
    texture->GetSettings().m_FilterMode = kTexFilterNearest;
    Texture::SetMasterTextureLimit(3, false);
    texture->UpdateImageDataDontTouchMipmap();
    EXPECT_EQ(Texel(texture->GetTextureID(), 1, 1, 0, 0), Pixel(0, 0, 255, 255));
    // Changing the limit reloads every texture; the same limit reloads none.
    Texture::SetMasterTextureLimit(0, true);
    EXPECT_EQ(Texel(texture->GetTextureID(), 2, 2, 1, 1), Pixel(255, 0, 0, 255));
}

TEST_P(Texture2DDeviceTest, EditsShowAfterApplyAndANonReadableApplyDropsTheCopy)
{
    Texture2D* texture = Pattern(4, 4, false);
    texture->Apply(false, false);
    texture->SetPixel(0, 1, 2, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(Texel(texture->GetTextureID(), 4, 4, 1, 2), Pixel(2, 8, 7, 255));
    texture->Apply(false, true);
    EXPECT_EQ(Texel(texture->GetTextureID(), 4, 4, 1, 2), Pixel(0, 255, 0, 255));
    EXPECT_FALSE(texture->HasMemoryCopy());
    EXPECT_TRUE(texture->IsDeviceOnly());
    ScopedLogCapture log;
    texture->SetPixel(0, 0, 0, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(log.Count("is not readable, the texture memory can not be accessed from scripts"), 1);
    // A device-only texture survives an unload that is not forced.
    texture->UnloadFromGfxDevice(false);
    EXPECT_TRUE(texture->IsUploaded());
    texture->UnloadFromGfxDevice(true);
    EXPECT_FALSE(texture->IsUploaded());
}

TEST_P(Texture2DDeviceTest, ReadPixelsCopiesTheBackBuffer)
{
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f}, red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    Device().Clear(kGfxClearColor, green, 1.0f, 0);
    DrawQuad(0.0f, 0.5f, 1.0f, 1.0f, red);  // the top half red
    Texture2D* texture = objects.New<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 64, kTexFormatRGB24, 0, 1));
    texture->ReadPixels(0, 0, 0, 4, 64, 0, 0, false, false);
    EXPECT_EQ(GetImagePixel(texture->GetRawImageData(), 4, 64, kTexFormatRGB24, kTexWrapClamp, 1, 2),
              ColorRGBA32(0, 255, 0, 255));
    EXPECT_EQ(GetImagePixel(texture->GetRawImageData(), 4, 64, kTexFormatRGB24, kTexWrapClamp, 1, 60),
              ColorRGBA32(255, 0, 0, 255));
    texture->ReadPixels(0, 0, 0, 4, 64, 0, 0, true, false);
    EXPECT_EQ(GetImagePixel(texture->GetRawImageData(), 4, 64, kTexFormatRGB24, kTexWrapClamp, 1, 2),
              ColorRGBA32(255, 0, 0, 255));

    struct Case
    {
        int x, y, width, height, destX, destY;
        const char* message;
    };
    const Case cases[] = {{0, 0, 4, 4, 4, 0, "Trying to read pixels out of bounds"},
                          {0, 0, 4, 4, 0, -1, "Trying to read pixels out of bounds"},
                          {0, 0, -1, 4, 0, 0, "Negative read pixels rectangle width|height"}};
    for (const Case& test : cases)
    {
        ScopedLogCapture log;
        texture->ReadPixels(0, test.x, test.y, test.width, test.height, test.destX, test.destY, false, false);
        EXPECT_EQ(log.Count(test.message), 1) << test.message;
    }
    Texture2D* rgba = objects.New<Texture2D>();
    ASSERT_TRUE(rgba->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
    ScopedLogCapture log;
    rgba->ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
    EXPECT_EQ(log.Count("Unsupported image format - the texture needs to be ARGB32 or RGB24"), 1);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(Texture2DDeviceTest, APictureLoadedNotReadableKeepsOnlyTheDeviceCopy)
{
    const std::vector<uint8_t> png = imagefiles::WriteRgbaPng(2, 2, {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255,
                                                                     100, 110, 120, 255});
    Texture2D* texture = objects.New<Texture2D>();
    texture->GetSettings().m_FilterMode = kTexFilterNearest;
    ScopedLogCapture quiet;
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(*texture, png.data(), png.size(), 0, true));
    EXPECT_FALSE(texture->HasMemoryCopy());
    EXPECT_TRUE(texture->IsUploaded());
    // The file's top row is the texture's last.
    EXPECT_EQ(Texel(texture->GetTextureID(), 2, 2, 0, 1), Pixel(10, 20, 30, 255));
    EXPECT_EQ(Texel(texture->GetTextureID(), 2, 2, 1, 0), Pixel(100, 110, 120, 255));
}

TEST_P(Texture2DDeviceTest, CubeMapsEndClampedAndVolumesNeedTheSecondVersion)
{
    Cubemap* cube = objects.New<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 6));
    cube->GetSettings().m_WrapMode = kTexWrapRepeat;
    cube->UpdateImageDataDontTouchMipmap();
    EXPECT_TRUE(cube->IsUploaded());
    EXPECT_EQ(cube->GetWrapMode(), kTexWrapClamp);
    Texture3D* volume = objects.New<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kTexFormatAlpha8, false));
    volume->UpdateImageData(false);
    EXPECT_EQ(volume->IsUploaded(), Version() == 3);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(Texture2DDeviceTest, TheDevicesReloadUploadsEveryTextureAgain)
{
    Texture2D* texture = Pattern(4, 4, false);
    texture->UpdateImageData();
    texture->UnloadFromGfxDevice(false);
    ASSERT_FALSE(texture->IsUploaded());
    Device().CommonReloadResources(kReloadTextures);
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(Texel(texture->GetTextureID(), 4, 4, 3, 3), Pixel(6, 12, 7, 255));
}

INSTANTIATE_TEST_SUITE_P(Versions, Texture2DDeviceTest, ::testing::Values(2, 3), GLESVersionName);
} // namespace
