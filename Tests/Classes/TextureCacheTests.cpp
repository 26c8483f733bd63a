// The texture cache and video sampling on the shell's real context: a
// frame's pixels reach a texture (rows top first, so it is flipped),
// sampling sets the texture's filters, the next frame gives the previous
// one back and the flush reuses its name, the record's release is
// idempotent and leaves no texture behind; a cache that cannot be made and
// a buffer of the wrong size print their messages and give no texture; a
// readable render target's pixels come back through its buffer.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <vector>

#include "Classes/Vexel/CVTextureCache.h"
#include "Tests/Classes/HeadlessShellFixture.h"

namespace
{
class TextureCacheTest : public HeadlessShellTest
{
protected:
    void SetUp() override
    {
        HeadlessShellTest::SetUp();
        if (HasFatalFailure())
            return;
        RenderingSurfaceParams params;
        main->recreateSurface(params);
        ASSERT_NE(nullptr, main->surfaceGLES());
        m_Context = std::make_unique<ScopedGLContext>(ShellGL(), main->surfaceGLES()->context);
    }
    void TearDown() override
    {
        EXPECT_EQ(0, LiveCVTextureCacheTextureCount());
        m_Context.reset();
        HeadlessShellTest::TearDown();
    }

    // A frame: its top rows one colour, the rest another (BGRA bytes).
    static CMSampleBuffer* Frame(unsigned width, unsigned height, const uint8_t top[4], const uint8_t rest[4],
                                 double time = 0)
    {
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c)
                    pixels[(size_t(y) * width + x) * 4 + c] = (y < height / 4 ? top : rest)[c];
        CVPixelBuffer* image = CVPixelBufferCreateWithPixels(width, height, std::move(pixels));
        CMSampleBuffer* sample = CMSampleBufferCreateForImageBuffer(image, time);
        CVRelease(image);
        return sample;
    }

    // A texture's pixels, rows in GL's order (RGBA).
    static std::vector<uint8_t> TexturePixels(unsigned texture, int width, int height)
    {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }

    std::unique_ptr<ScopedGLContext> m_Context;
};

const uint8_t kRed[4] = {0, 0, 255, 255};    // BGRA
const uint8_t kGreen[4] = {0, 255, 0, 255};  // BGRA
const uint8_t kBlue[4] = {255, 0, 0, 255};   // BGRA

TEST_F(TextureCacheTest, AFramesPixelsReachATextureAndTheNextFrameReusesItsName)
{
    EXPECT_TRUE(CanUseCVTextureCache());
    CMVideoSampling sampling;
    CMVideoSampling_Initialize(&sampling);
    ASSERT_NE(nullptr, sampling.cvTextureCache);
    EXPECT_EQ(0u, CMVideoSampling_LastSampledTexture(&sampling));

    CMSampleBuffer* first = Frame(16, 8, kRed, kGreen);
    unsigned long width = 0, height = 0;
    const NativeTextureHandle texture = CMVideoSampling_SampleBuffer(&sampling, first, &width, &height);
    CVRelease(first);
    ASSERT_NE(0u, texture);
    EXPECT_EQ(16u, width);
    EXPECT_EQ(8u, height);
    EXPECT_EQ(texture, CMVideoSampling_LastSampledTexture(&sampling));
    EXPECT_TRUE(IsCVTextureFlipped(sampling.cvTextureCacheTexture));
    EXPECT_NE(nullptr, sampling.cvImageBuffer);

    // GL's first row is the buffer's first: the picture's top.
    std::vector<uint8_t> pixels = TexturePixels(unsigned(texture), 16, 8);
    EXPECT_EQ(255, pixels[0]);  // red, row 0
    EXPECT_EQ(0, pixels[1]);
    EXPECT_EQ(255, pixels[(7 * 16) * 4 + 1]);  // green, row 7
    GLint filter = 0, wrap = 0;
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(GL_LINEAR, filter);
    EXPECT_EQ(GL_CLAMP_TO_EDGE, wrap);

    // The next frame of that size takes the name the last one gave back.
    CMSampleBuffer* second = Frame(16, 8, kBlue, kBlue);
    const NativeTextureHandle next = CMVideoSampling_SampleBuffer(&sampling, second, &width, &height);
    CVRelease(second);
    EXPECT_EQ(texture, next);
    EXPECT_EQ(1, LiveCVTextureCacheTextureCount());
    pixels = TexturePixels(unsigned(next), 16, 8);
    EXPECT_EQ(0, pixels[0]);
    EXPECT_EQ(255, pixels[2]);
    // One of another size gets a name of its own.
    CMSampleBuffer* other = Frame(8, 8, kGreen, kGreen);
    EXPECT_NE(0u, CMVideoSampling_SampleBuffer(&sampling, other, &width, &height));
    CVRelease(other);
    EXPECT_EQ(8u, width);

    CMVideoSampling_Uninitialize(&sampling);
    EXPECT_EQ(nullptr, sampling.cvTextureCache);
    EXPECT_EQ(nullptr, sampling.cvImageBuffer);
    EXPECT_EQ(0, LiveCVTextureCacheTextureCount());
    CMVideoSampling_Uninitialize(&sampling);
    EXPECT_EQ(0u, CMVideoSampling_LastSampledTexture(&sampling));
}

TEST(TextureCacheWithoutDisplayTest, WithoutACacheSamplingGivesNoTextureButTheFramesSize)
{
    // No display to bind a cache to.
    ScopedLogCapture log;
    CMVideoSampling sampling;
    CMVideoSampling_Initialize(&sampling);
    EXPECT_EQ(nullptr, sampling.cvTextureCache);
    EXPECT_EQ(1, log.Count("Error at CVOpenGLESTextureCacheCreate: -6661"));
    std::vector<uint8_t> pixels(32 * 16 * 4, 7);
    CVPixelBuffer* image = CVPixelBufferCreateWithPixels(32, 16, std::move(pixels));
    CMSampleBuffer* frame = CMSampleBufferCreateForImageBuffer(image, 0);
    CVRelease(image);
    unsigned long width = 0, height = 0;
    EXPECT_EQ(0u, CMVideoSampling_SampleBuffer(&sampling, frame, &width, &height));
    CVRelease(frame);
    EXPECT_EQ(32u, width);
    EXPECT_EQ(16u, height);
    EXPECT_EQ(nullptr, sampling.cvTextureCacheTexture);
    EXPECT_NE(nullptr, sampling.cvImageBuffer);
    CMVideoSampling_Uninitialize(&sampling);
    EXPECT_EQ(nullptr, sampling.cvImageBuffer);
}

TEST_F(TextureCacheTest, ABufferOfAnotherSizeOrNoneGivesNoTexture)
{
    CVTextureCache* cache = CreateCVTextureCache();
    ASSERT_NE(nullptr, cache);
    CVPixelBuffer* buffer = CVPixelBufferCreate(8, 8);
    EXPECT_EQ(nullptr, CreateTextureFromCVTextureCache(cache, buffer, 8, 9));
    EXPECT_EQ(1, m_Log->Count("Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6661"));
    EXPECT_EQ(nullptr, CreateTextureFromCVTextureCache(cache, nullptr, 8, 8));
    EXPECT_EQ(nullptr, CreateTextureFromCVTextureCache(nullptr, buffer, 8, 8));
    EXPECT_EQ(nullptr, CVPixelBufferCreate(0, 8));
    EXPECT_EQ(nullptr, CVPixelBufferCreate(100000, 8));
    std::vector<uint8_t> tooFew(10);
    EXPECT_EQ(nullptr, CVPixelBufferCreateWithPixels(8, 8, std::move(tooFew)));
    CVRelease(buffer);
    CVRelease(cache);
}

TEST_F(TextureCacheTest, AReadableRenderTargetsPixelsComeBackThroughItsBuffer)
{
    CVTextureCache* cache = CreateCVTextureCache();
    CVPixelBuffer* buffer = nullptr;
    CVTextureCacheTexture* target = CreateReadableRTFromCVTextureCache(cache, 4, 2, &buffer);
    ASSERT_NE(nullptr, target);
    ASSERT_NE(nullptr, buffer);
    // Render into the texture: a clear to a colour.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           GetGLTextureFromCVTextureCache(target), 0);
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    CVPixelBufferLockBaseAddress(buffer, true);
    const uint8_t* bgra = CVPixelBufferGetBaseAddress(buffer);
    EXPECT_EQ(0, bgra[0]);
    EXPECT_NEAR(128, bgra[1], 1);
    EXPECT_EQ(255, bgra[2]);
    EXPECT_EQ(255, bgra[3]);
    CVPixelBufferUnlockBaseAddress(buffer, true);
    EXPECT_EQ(16u, CVPixelBufferGetBytesPerRow(buffer));
    CVRelease(target);
    CVRelease(buffer);

    // No cache: the buffer is handed out all the same.
    buffer = nullptr;
    EXPECT_EQ(nullptr, CreateReadableRTFromCVTextureCache(nullptr, 4, 2, &buffer));
    EXPECT_NE(nullptr, buffer);
    CVRelease(buffer);
    CVRelease(cache);
}
}  // namespace
