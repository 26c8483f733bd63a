// A video texture on a device over a real OpenGL ES context: a 100 × 60
// picture on a device without non-power-of-two textures lands in a 128 ×
// 64 texture whose spare column and row repeat the picture's edge and
// whose rest is opaque black, read back from the driver after each frame.
#include <gtest/gtest.h>

#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Video/BaseVideoTexture.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Runtime/Video/GLES/VideoDeviceFixture.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"

namespace
{
// Frame n paints pixel (x, y) as A 255, R 2x, G 4y, B n (ARGB32 bytes).
class PatternVideo : public BaseVideoTexture
{
    VX_DECLARE_OBJECT(PatternVideo, BaseVideoTexture, 200, false)
public:
    PatternVideo(MemLabelId label, ObjectCreationMode mode) : BaseVideoTexture(label, mode) {}

    void Update() override
    {
        ++frame;
        uint8_t* buffer = reinterpret_cast<uint8_t*>(GetImageBuffer());
        for (int y = 0; y < GetVideoHeight(); ++y)
            for (int x = 0; x < GetVideoWidth(); ++x)
            {
                uint8_t* p = buffer + (static_cast<size_t>(y) * GetPaddedWidth() + x) * 4;
                p[0] = 255;
                p[1] = static_cast<uint8_t>(2 * x);
                p[2] = static_cast<uint8_t>(4 * y);
                p[3] = static_cast<uint8_t>(frame);
            }
        UploadTextureData();
    }
    int frame = 0;
};

class VideoObjects : public ObjectModelHarness
{
protected:
    void RegisterTestClasses() override
    {
        RegisterInitializeClassCallback(PatternVideo::kClassID, &PatternVideo::RegisterClass, nullptr, nullptr,
                                        nullptr);
    }
};

class VideoDeviceTest : public VideoDeviceFixture<VideoObjects>
{
protected:
    // Texel (x, y) of the device texture, drawn over the back buffer.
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

};

TEST_P(VideoDeviceTest, PaddedPictureReachesThePowerOfTwoTextureEveryFrame)
{
    gGraphicsCaps.npotSupport = 0;
    PatternVideo& video = *objects.New<PatternVideo>();
    video.InitVideoMemory(100, 60);
    ASSERT_EQ(video.GetTextureWidth(), 128);
    ASSERT_EQ(video.GetTextureHeight(), 64);
    const TextureID texture = video.GetTextureID();
    ASSERT_NE(texture, 0);
    // Before the first frame: every texel is the unset colour.
    EXPECT_EQ(Texel(texture, 128, 64, 50, 30), Pixel(0, 0, 0, 255));

    video.Play();
    for (int frame = 1; frame <= 2; ++frame)
    {
        SCOPED_TRACE(frame);
        BaseVideoTexture::UpdateVideoTextures();
        EXPECT_EQ(Texel(texture, 128, 64, 20, 10), Pixel(40, 40, frame, 255));
        // The spare column and row repeat the picture's last ones.
        EXPECT_EQ(Texel(texture, 128, 64, 100, 10), Pixel(198, 40, frame, 255));
        EXPECT_EQ(Texel(texture, 128, 64, 20, 60), Pixel(40, 236, frame, 255));
        EXPECT_EQ(Texel(texture, 128, 64, 100, 60), Pixel(198, 236, frame, 255));
        // Beyond them, the texture's unset rest.
        EXPECT_EQ(Texel(texture, 128, 64, 120, 10), Pixel(0, 0, 0, 255));
        EXPECT_EQ(Texel(texture, 128, 64, 20, 63), Pixel(0, 0, 0, 255));
    }
    EXPECT_EQ(Texture::FindTextureByID(texture), &video);
    EXPECT_TRUE(CheckNoGLErrors());
}

INSTANTIATE_TEST_SUITE_P(Versions, VideoDeviceTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
