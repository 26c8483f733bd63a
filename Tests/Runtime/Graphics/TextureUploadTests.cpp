// What textures send the device, on a device that records it: the
// process-wide reloads (master texture limit, anisotropy mode), the
// representations built for sizes the device refuses, the mip levels a
// texture answers for, the upload flags; and render textures as targets on
// devices whose textures start at the bottom or at the top row.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Runtime/Graphics/UploadRecordingDevice.h"
#include "Tests/Support/LogCapture.h"

namespace
{
std::vector<std::pair<bool, bool>> gProceduralReloads;

void RecordProceduralReload(bool unload, bool load)
{
    gProceduralReloads.emplace_back(unload, load);
}

class TextureUploadTest : public TextureObjectTest
{
protected:
    void SetUp() override
    {
        TextureObjectTest::SetUp();
        m_SavedCaps = gGraphicsCaps;
        gProceduralReloads.clear();
        Texture::SetProceduralReloadHook(RecordProceduralReload);
    }
    void TearDown() override
    {
        Texture::SetProceduralReloadHook(nullptr);
        gGraphicsCaps = m_SavedCaps;
        TextureObjectTest::TearDown();
    }

    std::vector<UploadRecordingDevice::Upload> UploadsOf(TextureID texture) const
    {
        std::vector<UploadRecordingDevice::Upload> result;
        for (const auto& upload : device.uploads)
            if (upload.texture == texture)
                result.push_back(upload);
        return result;
    }

    UploadRecordingDevice device;

private:
    GraphicsCaps m_SavedCaps;
};

TEST_F(TextureUploadTest, MasterTextureLimitReloadsTexturesOnlyWhenItChanges)
{
    Texture2D* texture = NewTexture(4, 4, kTexFormatRGBA32, true);
    texture->UpdateImageDataDontTouchMipmap();
    ASSERT_EQ(device.uploads.size(), 1u);
    device.uploads.clear();

    // The limit it has already: nothing is unloaded, uploaded or told.
    Texture::SetMasterTextureLimit(0, true);
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_TRUE(device.deleted.empty());
    EXPECT_TRUE(gProceduralReloads.empty());

    // A new limit unloads and uploads each texture, then the procedural
    // materials reload theirs.
    Texture::SetMasterTextureLimit(1, true);
    EXPECT_EQ(device.deleted, std::vector<TextureID>{texture->GetTextureID()});
    const auto uploads = UploadsOf(texture->GetTextureID());
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].skippedLevels, 1);
    EXPECT_EQ(uploads[0].flags & 1u, 1u);
    EXPECT_EQ(gProceduralReloads, (std::vector<std::pair<bool, bool>>{{true, true}}));

    // Without reloading the limit is only stored.
    device.uploads.clear();
    Texture::SetMasterTextureLimit(2, false);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 2);
    EXPECT_TRUE(device.uploads.empty());
}

TEST_F(TextureUploadTest, AnisotropyModeReappliesEveryTexturesSettings)
{
    Texture2D* bilinear = NewTexture(4, 4, kTexFormatRGBA32);
    bilinear->GetSettings().m_Aniso = 4;
    Texture2D* point = NewTexture(4, 4, kTexFormatRGBA32);
    point->GetSettings().m_Aniso = 8;
    point->GetSettings().m_FilterMode = kTexFilterNearest;
    const auto anisoSentTo = [&](TextureID texture) {
        int aniso = -1;
        for (const auto& sent : device.params)
            if (sent.texture == texture)
                aniso = sent.aniso;
        return aniso;
    };
    Texture::SetAnisoLimit(2);
    EXPECT_EQ(anisoSentTo(bilinear->GetTextureID()), 9);
    EXPECT_EQ(anisoSentTo(point->GetTextureID()), 1);
    // The same mode again sends nothing.
    device.params.clear();
    Texture::SetAnisoLimit(2);
    EXPECT_TRUE(device.params.empty());
    Texture::SetAnisoLimit(0);
    EXPECT_EQ(anisoSentTo(bilinear->GetTextureID()), 1);
    Texture::SetAnisoLimit(1);
    EXPECT_EQ(anisoSentTo(bilinear->GetTextureID()), 4);
}

// What one texture sends: main and unscaled uploads by size and format.
struct RepresentationCase
{
    const char* what;
    int npot;
    int width, height;
    TextureFormat format;
    bool mipmap;
    int usage;
    int mainWidth, mainHeight;
    TextureFormat mainFormat;
    int mainBytes, mipCount;
    int unscaledWidth, unscaledHeight;  // 0: no unscaled upload
    int unscaledBytes;
};

const RepresentationCase kRepresentationCases[] = {
    {"device size", 2, 16, 8, kTexFormatRGBA32, false, 0, 16, 8, kTexFormatRGBA32, 512, 1, 0, 0, 0},
    {"restricted, mipmapped", 1, 100, 60, kTexFormatRGBA32, true, 0, 128, 64, kTexFormatRGBA32,
     CalculateImageMipMapSize(128, 64, kTexFormatRGBA32), 8, 128, 64,
     CalculateImageMipMapSize(128, 64, kTexFormatRGBA32)},
    {"restricted, plain", 1, 100, 60, kTexFormatRGBA32, false, 0, 100, 60, kTexFormatRGBA32, 100 * 60 * 4, 1, 0, 0, 0},
    {"padded only", 1, 100, 60, kTexFormatRGBA32, true, 6, 128, 64, kTexFormatRGBA32,
     CalculateImageMipMapSize(128, 64, kTexFormatRGBA32), 8, 0, 0, 0},
    // Blocks: the device size is whole blocks; the decoded copy keeps the
    // data's size, which the device takes in RGBA32.
    {"part blocks", 2, 6, 6, kTexFormatETC2_RGB, false, 0, 6, 6, kTexFormatRGBA32, 6 * 6 * 4, 1, 8, 8, 32},
    {"part blocks, mipmapped", 2, 6, 6, kTexFormatETC2_RGB, true, 0, 6, 6, kTexFormatRGBA32, (36 + 9 + 1 + 1) * 4, 4, 8,
     8, CalculateImageMipMapSize(8, 8, kTexFormatETC2_RGB)},
    {"part blocks, restricted", 1, 6, 6, kTexFormatETC2_RGB, true, 0, 8, 8, kTexFormatRGBA32,
     CalculateImageMipMapSize(8, 8, kTexFormatRGBA32), 4, 8, 8, CalculateImageMipMapSize(8, 8, kTexFormatETC2_RGB)},
};

TEST_F(TextureUploadTest, RepresentationsHaveTheSizesTheDeviceAllows)
{
    for (const RepresentationCase& c : kRepresentationCases)
    {
        SCOPED_TRACE(c.what);
        gGraphicsCaps.npotSupport = c.npot;
        Texture2D* texture = NewTexture(c.width, c.height, c.format, c.mipmap);
        texture->SetUsageMode(c.usage);
        device.uploads.clear();
        texture->UpdateImageDataDontTouchMipmap();
        const auto main = UploadsOf(texture->GetTextureID());
        ASSERT_EQ(main.size(), 1u);
        EXPECT_EQ(main[0].width, c.mainWidth);
        EXPECT_EQ(main[0].height, c.mainHeight);
        EXPECT_EQ(main[0].format, c.mainFormat);
        EXPECT_EQ(main[0].dataSize, c.mainBytes);
        EXPECT_EQ(main[0].mipCount, c.mipCount);
        EXPECT_EQ(main[0].usage, c.usage);
        EXPECT_EQ(texture->IsUnscaledUploaded(), c.unscaledWidth != 0);
        if (c.unscaledWidth != 0)
        {
            const auto unscaled = UploadsOf(texture->GetUnscaledTextureID());
            ASSERT_EQ(unscaled.size(), 1u);
            EXPECT_EQ(unscaled[0].width, c.unscaledWidth);
            EXPECT_EQ(unscaled[0].height, c.unscaledHeight);
            EXPECT_EQ(unscaled[0].format, c.format);
            EXPECT_EQ(unscaled[0].dataSize, c.unscaledBytes);
            EXPECT_EQ(unscaled[0].mipCount, c.mipCount);
        }
        else
            EXPECT_EQ(device.uploads.size(), 1u);
    }
}

// A 6x6 ETC2 texture whose data holds one white block, the rest zero: the
// main upload is the decoded data at 6x6, the unscaled one the blocks with
// the missing ones zero.
TEST_F(TextureUploadTest, PartBlocksUploadDecodedAtTheirOwnSize)
{
    gGraphicsCaps.npotSupport = 2;
    Texture2D* texture = NewTexture(6, 6, kTexFormatETC2_RGB, false);
    std::fill_n(texture->GetRawImageData(), texture->GetCompleteImageSize(), uint8_t(0));
    const uint8_t white[8] = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::copy(white, white + 8, texture->GetRawImageData());
    texture->UpdateImageDataDontTouchMipmap();
    const auto main = UploadsOf(texture->GetTextureID());
    ASSERT_EQ(main.size(), 1u);
    ASSERT_EQ(main[0].bytes.size(), 6u * 6 * 4);
    const auto pixel = [&](int x, int y) {
        const uint8_t* p = &main[0].bytes[(y * 6 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(3, 3), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(4, 0), (std::vector<int>{2, 2, 2, 255}));
    // The last row of blocks lies past the bytes a 6x6 level has: nothing
    // decodes there and the copy keeps its zero fill.
    EXPECT_EQ(pixel(5, 5), (std::vector<int>{0, 0, 0, 0}));
    const auto unscaled = UploadsOf(texture->GetUnscaledTextureID());
    ASSERT_EQ(unscaled.size(), 1u);
    ASSERT_EQ(unscaled[0].bytes.size(), 32u);
    EXPECT_TRUE(std::equal(white, white + 8, unscaled[0].bytes.begin()));
    EXPECT_TRUE(std::all_of(unscaled[0].bytes.begin() + 8, unscaled[0].bytes.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(TextureUploadTest, UploadFlagsAndSkippedLevels)
{
    gGraphicsCaps.npotSupport = 2;
    Texture2D* texture = NewTexture(2, 2, kTexFormatRGBA32, true);
    texture->UpdateImageDataDontTouchMipmap();
    texture->UpdateImageDataDontTouchMipmap();
    texture->UploadTexture(true);
    // A master texture limit above the chain skips all but the last level.
    Texture::SetMasterTextureLimit(3, false);
    texture->UpdateImageDataDontTouchMipmap();
    Texture::SetMasterTextureLimit(0, false);
    Texture2D* flagged = objects.New<Texture2D>();
    ASSERT_TRUE(flagged->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kUploadFlag2, 1));
    flagged->UpdateImageDataDontTouchMipmap();
    flagged->UpdateImageDataDontTouchMipmap();

    const auto uploads = UploadsOf(texture->GetTextureID());
    ASSERT_EQ(uploads.size(), 4u);
    EXPECT_EQ(uploads[0].flags, 1u);
    EXPECT_EQ(uploads[1].flags, 0u);
    EXPECT_EQ(uploads[2].flags, 1u);
    EXPECT_EQ(uploads[3].skippedLevels, 1);
    EXPECT_EQ(uploads[0].skippedLevels, 0);
    const auto flaggedUploads = UploadsOf(flagged->GetTextureID());
    ASSERT_EQ(flaggedUploads.size(), 2u);
    EXPECT_EQ(flaggedUploads[0].flags, 3u);
    EXPECT_EQ(flaggedUploads[1].flags, 2u);
}

// A level one past the data's chain (the device size is the next power of
// two) is the pixel of slack behind the data; compressed data has none.
TEST_F(TextureUploadTest, TheLevelPastTheDataIsTheSlackPixel)
{
    gGraphicsCaps.npotSupport = 1;
    Texture2D* texture = NewTexture(100, 60, kTexFormatRGBA32, true);
    ASSERT_EQ(texture->CountMipmaps(), 8);
    ASSERT_EQ(texture->CountDataMipmaps(), 7);
    const ColorRGBAf green(0.0f, 1.0f, 0.0f, 1.0f);
    ScopedLogCapture log;
    texture->SetPixels(0, 0, 1, 1, 1, &green, 7, 0);
    ColorRGBAf back;
    ASSERT_TRUE(texture->GetPixels(0, 0, 1, 1, 7, &back, 0));
    EXPECT_FLOAT_EQ(back.g, 1.0f);
    EXPECT_FLOAT_EQ(back.r, 0.0f);
    const uint8_t* slack = texture->GetRawImageData() + texture->GetCompleteImageSize();
    EXPECT_EQ(std::vector<int>(slack, slack + 4), (std::vector<int>{0, 255, 0, 255}));
    ImageReference view;
    EXPECT_TRUE(texture->GetWriteImageReference(&view, 0, 7));
    EXPECT_EQ(log.Count("Invalid mip level"), 0);
    EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 8, &back, 0));
    EXPECT_FALSE(texture->GetWriteImageReference(&view, 0, 8));
    EXPECT_EQ(log.Count("Invalid mip level"), 1);

    Texture2D* blocks = NewTexture(100, 60, kTexFormatDXT1, true);
    ASSERT_EQ(blocks->CountMipmaps(), 8);
    EXPECT_FALSE(blocks->GetPixels(0, 0, 1, 1, 7, &back, 0));
    EXPECT_EQ(log.Count("Invalid mip level"), 2);
}

TEST_F(TextureUploadTest, OperationsOnMissingOrWrongDataSayWhy)
{
    Texture2D* empty = objects.New<Texture2D>();
    ScopedLogCapture log;
    empty->UploadTexture(false);
    EXPECT_EQ(log.Count("No Texture memory available to upload"), 1);
    EXPECT_TRUE(device.uploads.empty());

    // Reading the back buffer outside a frame is logged and goes on to the
    // checks that follow.
    Texture2D* rgba = NewTexture(4, 4, kTexFormatRGBA32);
    rgba->ReadPixels(1, 0, 0, 2, 2, 0, 0, false, false);
    EXPECT_EQ(log.Count("ReadPixels was called to read pixels from system frame buffer, while not inside drawing "
                        "frame."),
              1);
    EXPECT_EQ(log.Count("ReadPixels called on undefined image 1 (valid values are 0 - 0"), 1);
    rgba->ReadPixels(0, 0, 0, 2, 2, 0, 0, false, false);
    EXPECT_EQ(log.Count("Unsupported image format - the texture needs to be ARGB32 or RGB24"), 1);

    Texture2D* blocks = NewTexture(4, 4, kTexFormatDXT1);
    std::vector<uint8_t> png;
    EXPECT_FALSE(blocks->EncodeToPNG(png));
    EXPECT_EQ(log.Count("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"), 1);
    EXPECT_TRUE(rgba->EncodeToPNG(png));
    EXPECT_FALSE(png.empty());
}

class RenderTargetTest : public TextureUploadTest
{
protected:
    void SetUp() override
    {
        TextureUploadTest::SetUp();
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.maxRenderTextureSize = 4096;
        gGraphicsCaps.npotRenderTextureSupport = 2;
        gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGB32] = true;
        device.SetUpBackBuffer(320, 480);
    }

    RenderTexture* NewTarget(int width, int height)
    {
        RenderTexture* texture = objects.New<RenderTexture>();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return texture;
    }
};

// Textures that start at the top row (Metal) are rendered into upside
// down; those that start at the bottom (OpenGL ES) are not. The back buffer
// is never inverted.
TEST_F(RenderTargetTest, ProjectionIsInvertedOnlyIntoTexturesThatStartAtTheTop)
{
    RenderTexture* texture = NewTarget(64, 32);
    for (bool bottomOrigin : {true, false})
    {
        SCOPED_TRACE(bottomOrigin);
        device.SetUsesOpenGLTextureCoords(bottomOrigin);
        ASSERT_TRUE(RenderTexture::SetActive(texture));
        EXPECT_EQ(RenderTexture::GetActive(), texture);
        EXPECT_EQ(device.GetInvertProjectionMatrix(), !bottomOrigin);
        ASSERT_TRUE(RenderTexture::SetActive(nullptr));
        EXPECT_EQ(RenderTexture::GetActive(), nullptr);
        EXPECT_FALSE(device.GetInvertProjectionMatrix());
    }
}

TEST_F(RenderTargetTest, VerticalTexelSizeIsSignedOnlyForTexturesThatStartAtTheTop)
{
    RenderTexture* texture = NewTarget(64, 32);
    device.SetUsesOpenGLTextureCoords(true);
    texture->CorrectVerticalTexelSize(false);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 32);
    device.SetUsesOpenGLTextureCoords(false);
    texture->CorrectVerticalTexelSize(false);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), -1.0f / 32);
    texture->CorrectVerticalTexelSize(false);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), -1.0f / 32);
    texture->CorrectVerticalTexelSize(true);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 32);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 64);
}

TEST_F(RenderTargetTest, GrabsAreClippedToTheTextureAndCounted)
{
    RenderTexture* texture = NewTarget(64, 64);
    const int before = device.GetGrabCount();
    texture->GrabPixels(-10, 0, 100, 50);
    ASSERT_TRUE(texture->IsCreated());
    ASSERT_EQ(device.grabs.size(), 1u);
    EXPECT_EQ(device.grabs[0].target, texture->GetColorSurfaceHandle().object);
    EXPECT_EQ(device.grabs[0].x, 0);
    EXPECT_EQ(device.grabs[0].y, 0);
    EXPECT_EQ(device.grabs[0].width, 64);
    EXPECT_EQ(device.grabs[0].height, 50);
    EXPECT_EQ(device.GetGrabCount(), before + 1);
    // Without a surface to grab into nothing is asked and nothing counted.
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGB32] = false;
    RenderTexture* unsupported = NewTarget(16, 16);
    ScopedLogCapture log;
    unsupported->GrabPixels(0, 0, 16, 16);
    EXPECT_EQ(log.Count("RenderTexture.Create failed: format unsupported."), 1);
    EXPECT_EQ(device.grabs.size(), 1u);
    EXPECT_EQ(device.GetGrabCount(), before + 1);
}
}  // namespace
