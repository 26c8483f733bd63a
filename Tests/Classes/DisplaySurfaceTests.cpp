// The display manager's surface rebuilds and the OpenGL ES back buffers,
// on a real surfaceless context with the engine's OpenGL ES 3 device: the
// buffers that exist for each size and sample count, what a change
// rebuilds, the engine surfaces handed over and given back, a frame the
// device clears into the back buffer and reads back bottom row first, and
// a frame presented through a lower-resolution target read back pixel by
// pixel. No test leaves a GL error behind.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/ShellEntryPoints.h"
#include "Classes/Vexel/DisplayManager.h"
#include "Classes/Vexel/GlesHelper.h"
#include "Classes/VexelAppController.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/HostGL.h"
#include "Platform/Host/ScreenManagerIPhone.h"
#include "PlatformDependent/rEvudoVaveri/ContextGLES.h"
#include "PlatformDependent/rEvudoVaveri/LibEntryPoint.h"
#include "PlatformDependent/rEvudoVaveri/PlayerGfxDevice.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Tests/Classes/HeadlessShellFixture.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedTempFolder.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"

namespace
{
class DisplaySurfaceTest : public HeadlessShellTest
{
protected:
    static RenderingSurfaceParams Params(int samples, int width, int height, bool color32 = true, bool depth24 = true)
    {
        RenderingSurfaceParams params;
        params.msaaSampleCount = samples;
        params.renderWidth = width;
        params.renderHeight = height;
        params.use32bitColor = color32;
        params.use24bitDepth = depth24;
        return params;
    }

    // The GL names the display holds, for checks that they were deleted.
    static std::vector<unsigned> Renderbuffers(const VexelDisplaySurfaceGLES& r)
    {
        return {r.systemColorRenderbuffer, r.depthRenderbuffer, r.msaaColorRenderbuffer};
    }
    static std::vector<unsigned> Framebuffers(const VexelDisplaySurfaceGLES& r)
    {
        return {r.systemFramebuffer, r.targetFramebuffer, r.msaaFramebuffer};
    }
};
}

TEST_F(DisplaySurfaceTest, TheBuffersFollowTheRenderingSizeAndTheSampleCount)
{
    struct Case
    {
        const char* title;
        RenderingSurfaceParams params;
        bool target, msaa, systemSurfaces;
        unsigned targetWidth, targetHeight;
        int samples;
        unsigned colorFormat, depthFormat;
    };
    // Every change rebuilds every piece (the engine's records own what the
    // shell handed them), so the colour format follows each request.
    const Case cases[] = {
        {"16-bit colour and depth", Params(0, -1, -1, false, false), false, false, false, 64, 32, 0, GL_RGB565,
         GL_DEPTH_COMPONENT16},
        {"system size, no multisampling", Params(0, -1, -1), false, false, false, 64, 32, 0, GL_RGBA8_OES,
         GL_DEPTH24_STENCIL8_OES},
        {"a smaller rendering size", Params(0, 32, 16), true, false, true, 32, 16, 0, GL_RGBA8_OES,
         GL_DEPTH24_STENCIL8_OES},
        {"multisampling at the system size", Params(4, 0, 0), false, true, true, 64, 32, 4, GL_RGBA8_OES,
         GL_DEPTH24_STENCIL8_OES},
        {"multisampling at a smaller size, 16-bit colour", Params(2, 16, 8, false), true, true, true, 16, 8, 2,
         GL_RGB565, GL_DEPTH24_STENCIL8_OES},
        {"back to 16-bit depth at the system size", Params(0, -1, -1, true, false), false, false, false, 64, 32, 0,
         GL_RGBA8_OES, GL_DEPTH_COMPONENT16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        main->recreateSurface(c.params);
        VexelDisplaySurfaceGLES& r = Record();
        EXPECT_EQ(64u, r.systemWidth);
        EXPECT_EQ(32u, r.systemHeight);
        EXPECT_EQ(c.targetWidth, r.targetWidth);
        EXPECT_EQ(c.targetHeight, r.targetHeight);
        EXPECT_EQ(c.samples, r.msaaSamples);
        EXPECT_NE(0u, r.systemFramebuffer);
        EXPECT_NE(0u, r.depthRenderbuffer);
        EXPECT_EQ(c.target, r.targetTexture != 0);
        EXPECT_EQ(c.target, r.targetFramebuffer != 0);
        EXPECT_EQ(c.msaa, r.msaaFramebuffer != 0);
        EXPECT_EQ(c.systemSurfaces, r.systemColorBuffer != nullptr);
        EXPECT_EQ(c.colorFormat, r.colorFormat);
        EXPECT_EQ(c.depthFormat, r.depthFormat);
        EXPECT_NE(nullptr, r.vexelColorBuffer);
        ScopedGLContext current(ShellGL(), r.context);
        glBindFramebuffer(GL_FRAMEBUFFER, RenderingFramebuffer(r));
        EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
}

TEST_F(DisplaySurfaceTest, AChangedInputRebuildsEveryPieceAndTheOldObjectsAreGoneOnce)
{
    main->recreateSurface(Params(0, -1, -1));
    struct Case
    {
        const char* title;
        RenderingSurfaceParams params;
        bool rebuilt;
    };
    const Case cases[] = {
        {"nothing changed", Params(0, -1, -1), false},
        {"only 32-bit colour changed", Params(0, -1, -1, false, true), false},
        {"the depth format", Params(0, -1, -1, false, false), true},
        {"the rendering size", Params(0, 32, 16, false, false), true},
        {"a request that truncates to the same size", Params(0, 32, 16, false, false), false},
        {"the sample count", Params(2, 32, 16, false, false), true},
        {"back to the system size", Params(2, 0, -5, false, false), true},
        {"multisampling off", Params(0, 0, -5, false, false), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        VexelDisplaySurfaceGLES& r = Record();
        const std::vector<unsigned> renderbuffers = Renderbuffers(r), framebuffers = Framebuffers(r);
        const unsigned texture = r.targetTexture;
        main->recreateSurface(c.params);
        ScopedGLContext current(ShellGL(), r.context);
        // A rebuild leaves none of the old objects behind and makes new ones.
        EXPECT_EQ(c.rebuilt, r.systemFramebuffer != framebuffers[0]);
        EXPECT_EQ(c.rebuilt, r.depthRenderbuffer != renderbuffers[1]);
        for (unsigned name : renderbuffers)
        {
            if (name != 0)
            {
                EXPECT_EQ(!c.rebuilt, glIsRenderbuffer(name) == GL_TRUE) << name;
            }
        }
        for (unsigned name : framebuffers)
        {
            if (name != 0)
            {
                EXPECT_EQ(!c.rebuilt, glIsFramebuffer(name) == GL_TRUE) << name;
            }
        }
        if (texture != 0)
        {
            EXPECT_EQ(!c.rebuilt, glIsTexture(texture) == GL_TRUE);
        }
        for (unsigned name : Renderbuffers(r))
        {
            if (name != 0)
            {
                EXPECT_TRUE(glIsRenderbuffer(name)) << name;
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, RenderingFramebuffer(r));
        EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
        EXPECT_NE(nullptr, r.vexelColorBuffer);
        EXPECT_NE(nullptr, r.vexelDepthBuffer);
    }
    EXPECT_EQ(0, Record().use32bitColor);  // stored although nothing was rebuilt for it
}

TEST_F(DisplaySurfaceTest, TheEngineSurfacesMatchTheBuffersAndGoBackWithTheirObjects)
{
    main->recreateSurface(Params(0, -1, -1));
    VexelDisplaySurfaceGLES& r = Record();
    ASSERT_NE(nullptr, r.vexelColorBuffer);
    EXPECT_EQ(64, static_cast<RenderSurfaceBase*>(r.vexelColorBuffer)->width);
    EXPECT_EQ(32, static_cast<RenderSurfaceBase*>(r.vexelColorBuffer)->height);
    EXPECT_TRUE(static_cast<RenderSurfaceBase*>(r.vexelColorBuffer)->backBuffer);
    EXPECT_EQ(nullptr, r.systemColorBuffer);
    main->recreateSurface(Params(0, 32, 16));
    EXPECT_EQ(32, static_cast<RenderSurfaceBase*>(r.vexelColorBuffer)->width);
    ASSERT_NE(nullptr, r.systemColorBuffer);
    EXPECT_EQ(64, static_cast<RenderSurfaceBase*>(r.systemColorBuffer)->width);
    EXPECT_NE(nullptr, r.systemDepthBuffer);
    // Giving the surfaces back takes the objects handed with them; the
    // shell forgets their names and deletes only what stayed its own.
    const unsigned system = r.systemFramebuffer, target = r.targetFramebuffer, texture = r.targetTexture;
    VexelDestroyDisplayRenderBuffers();
    EXPECT_EQ(nullptr, r.vexelColorBuffer);
    EXPECT_EQ(nullptr, r.systemColorBuffer);
    EXPECT_EQ(0u, r.systemFramebuffer);
    EXPECT_EQ(0u, r.targetFramebuffer);
    EXPECT_EQ(0u, r.targetTexture);
    EXPECT_EQ(0u, r.depthRenderbuffer);
    ScopedGLContext current(ShellGL(), r.context);
    EXPECT_FALSE(glIsFramebuffer(system));
    EXPECT_FALSE(glIsFramebuffer(target));
    EXPECT_FALSE(glIsTexture(texture));
    // A later rebuild starts from nothing.
    main->recreateSurface(Params(0, -1, -1));
    EXPECT_NE(0u, r.systemFramebuffer);
    EXPECT_NE(nullptr, r.vexelColorBuffer);
}

TEST_F(DisplaySurfaceTest, TheDeviceClearsTheBackBufferAndReadsItBackBottomRowFirst)
{
    main->recreateSurface(Params(0, -1, -1));
    VexelDisplaySurfaceGLES& r = Record();
    VexelReportBackbufferChange(r.vexelColorBuffer, r.vexelDepthBuffer, 64, 32);
    ContextGLES::Acquire();
    GfxDevice& device = GetGfxDevice();
    PrepareFrameRenderingGLES();
    device.BeginFrame();
    const float blue[4] = {0, 0, 1, 1};
    const float red[4] = {1, 0, 0, 1};
    device.SetViewport(0, 0, 64, 32);
    device.Clear(kGfxClearAll, blue, 1.0f, 0);
    device.SetScissorRect(0, 0, 64, 8);
    device.Clear(kGfxClearColor, red, 1.0f, 0);
    device.DisableScissor();
    device.EndFrame();
    std::vector<uint8_t> rgba(64 * 32 * 4);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, 64, 32, rgba.data()));
    const auto pixel = [&](int x, int y) { return &rgba[(size_t(y) * 64 + size_t(x)) * 4]; };
    // Row 0 is the bottom row: the red band.
    EXPECT_EQ(255, pixel(5, 0)[0]);
    EXPECT_EQ(0, pixel(5, 0)[2]);
    EXPECT_EQ(255, pixel(60, 7)[0]);
    EXPECT_EQ(0, pixel(60, 8)[0]);
    EXPECT_EQ(255, pixel(60, 8)[2]);
    EXPECT_EQ(255, pixel(0, 31)[2]);
    EXPECT_EQ(255, pixel(0, 31)[3]);
    // The shell's own view of its system framebuffer agrees.
    ScopedGLContext current(ShellGL(), r.context);
    glBindFramebuffer(GL_FRAMEBUFFER, r.systemFramebuffer);
    uint8_t top[4] = {};
    ASSERT_TRUE(ReadBoundFramebufferRGBA(10, 31, 1, 1, top));
    EXPECT_EQ(0, top[0]);
    EXPECT_EQ(255, top[2]);
}

TEST_F(DisplaySurfaceTest, AQueuedScreenshotHoldsTheFrameTheDeviceDrewForEachKindOfBuffers)
{
    struct Case
    {
        const char* title;
        RenderingSurfaceParams params;
    };
    const Case cases[] = {
        {"system size", Params(0, -1, -1)},
        {"multisampled at the system size", Params(4, -1, -1)},
        {"multisampled at a smaller size", Params(4, 32, 16)},
    };
    ScopedTempFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        main->recreateSurface(c.params);
        VexelDisplaySurfaceGLES& r = Record();
        r.allowScreenshot = 1;
        VexelReportBackbufferChange(r.vexelColorBuffer, r.vexelDepthBuffer, int(r.targetWidth), int(r.targetHeight));
        ContextGLES::Acquire();
        GfxDevice& device = GetGfxDevice();
        PrepareFrameRenderingGLES();
        device.BeginFrame();
        const float green[4] = {0, 1, 0, 1};
        const float red[4] = {1, 0, 0, 1};
        device.SetViewport(0, 0, int(r.targetWidth), int(r.targetHeight));
        device.Clear(kGfxClearAll, green, 1.0f, 0);
        // The bottom quarter red.
        device.SetScissorRect(0, 0, int(r.targetWidth), int(r.targetHeight) / 4);
        device.Clear(kGfxClearColor, red, 1.0f, 0);
        device.DisableScissor();
        device.EndFrame();
        const std::string path = folder.Path() + "/shot.png";
        QueueScreenshotPath(path, 1);
        PreparePresentGLES(&r);
        FinishAllCaptureScreenshot();
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        ASSERT_TRUE(ReadPNGFileAsRGBA(path, rgba, width, height));
        ASSERT_EQ(int(r.targetWidth), width);
        ASSERT_EQ(int(r.targetHeight), height);
        const auto pixel = [&](int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; };
        EXPECT_EQ(255, pixel(1, 0)[0]);
        EXPECT_EQ(0, pixel(1, 0)[1]);
        EXPECT_EQ(0, pixel(width - 2, height - 1)[0]);
        EXPECT_EQ(255, pixel(width - 2, height - 1)[1]);
        ScopedGLContext current(ShellGL(), r.context);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
}

TEST_F(DisplaySurfaceTest, APresentedFrameAtALowerResolutionIsBlittedToTheSystemFramebufferAndReadsBack)
{
    main->recreateSurface(Params(0, 32, 16));
    VexelDisplaySurfaceGLES& r = Record();
    ScopedGLContext current(ShellGL(), r.context);
    // The left half of the target red, the right half green.
    glBindFramebuffer(GL_FRAMEBUFFER, r.targetFramebuffer);
    glViewport(0, 0, 32, 16);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 16, 16);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(16, 0, 16, 16);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    SetKeepLastFrame(true);
    r.allowScreenshot = 1;
    PreparePresentGLES(&r);
    PresentGLES(&r);
    ASSERT_EQ(GLenum(GL_NO_ERROR), glGetError());
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(GetLastFrame(rgba, width, height));
    ASSERT_EQ(64, width);
    ASSERT_EQ(32, height);
    const auto pixel = [&](int x, int y) { return &rgba[(size_t(y) * 64 + size_t(x)) * 4]; };
    EXPECT_EQ(255, pixel(2, 2)[0]);
    EXPECT_EQ(0, pixel(2, 2)[1]);
    EXPECT_EQ(0, pixel(61, 30)[0]);
    EXPECT_EQ(255, pixel(61, 30)[1]);
    EXPECT_EQ(255, pixel(61, 30)[3]);
    SetKeepLastFrame(false);
}

namespace
{
// Notes each frame-resolved notice with the red of the system
// framebuffer's first pixel at that moment.
class ResolveWatcher final : public RenderPluginDelegate
{
public:
    explicit ResolveWatcher(const VexelDisplaySurfaceGLES& record) : m_Record(record) {}
    std::vector<int> redAtNotice;

    void onFrameResolved() override
    {
        ScopedGLContext current(ShellGL(), m_Record.context);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Record.systemFramebuffer);
        uint8_t pixel[4] = {};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        redAtNotice.push_back(pixel[0]);
    }

private:
    const VexelDisplaySurfaceGLES& m_Record;
};
}

// Every present tells the attached render plug-in once that the frame is
// resolved: after the multisample resolve and the screenshot, before the
// smaller rendering is drawn over the screen (which only scales it).
TEST_F(DisplaySurfaceTest, EachPresentTellsTheRenderPluginTheFrameIsResolvedBeforeTheBlit)
{
    struct Case
    {
        const char* title;
        RenderingSurfaceParams params;
        bool blits;
    };
    const Case cases[] = {
        {"at the system size", Params(0, -1, -1), false},
        {"at a smaller size", Params(0, 32, 16), true},
        {"multisampled at a smaller size", Params(4, 32, 16), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        main->recreateSurface(c.params);
        VexelDisplaySurfaceGLES& r = Record();
        auto watcher = std::make_shared<ResolveWatcher>(r);
        m_Controller->setRenderDelegate(watcher);
        {
            ScopedGLContext current(ShellGL(), r.context);
            // The system framebuffer black, what the engine drew red.
            glBindFramebuffer(GL_FRAMEBUFFER, r.systemFramebuffer);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glBindFramebuffer(GL_FRAMEBUFFER, RenderingFramebuffer(r));
            glClearColor(1, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        PreparePresentGLES(&r);
        ASSERT_EQ(1u, watcher->redAtNotice.size());
        // Only a multisampled frame at the system size would be resolved
        // into the system framebuffer before the notice; a blitted one
        // reaches it after.
        EXPECT_EQ(c.blits ? 0 : 255, watcher->redAtNotice[0]);
        PresentGLES(&r);
        EXPECT_EQ(1u, watcher->redAtNotice.size());
        m_Controller->setRenderDelegate(nullptr);
        ScopedGLContext current(ShellGL(), r.context);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
}

// A frame rendered at a lower resolution reaches the screen through the
// screen manager's blit texture, drawn by the engine with its copy
// material: the texture takes the frame's native texture, size and texel
// size, the engine's window is the system size for the draw and given back
// after it, and the texture is the same object from frame to frame (made
// anew when the engine's clean-up took it). The frame drawn is the texture
// handed over, not the target framebuffer's content.
TEST_F(DisplaySurfaceTest, ASmallerRenderingIsDrawnThroughTheBlitTextureWithTheCopyMaterial)
{
    FakePersistentManager loader;
    FakeScriptingWrappers scripting;
    StartObjectModel(loader, scripting, {});
    {
        ShaderLibraryScope library;
        ASSERT_NE(nullptr, library.RegisterShader(FindDataFolderShader("Internal-BlitCopy.shader")->text));
        ASSERT_NE(nullptr, ImageFilters::GetBlitCopyMaterial());
        main->recreateSurface(Params(0, 32, 16));
        VexelDisplaySurfaceGLES& r = Record();
        ScopedGLContext current(ShellGL(), r.context);
        // The frame: left half green, right half blue; the target
        // framebuffer red (what a copy of it would show).
        std::vector<uint8_t> frame(32 * 16 * 4);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
            {
                uint8_t* p = &frame[size_t(y * 32 + x) * 4];
                p[1] = x < 16 ? 255 : 0;
                p[2] = x < 16 ? 0 : 255;
                p[3] = 255;
            }
        GLuint source = 0;
        glGenTextures(1, &source);
        glBindTexture(GL_TEXTURE_2D, source);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, r.targetFramebuffer);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);

        LowerResBlitTexture* first = nullptr;
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE(round);
            SetRenderManagerWindowRect(1.0f, 2.0f, 16.0f, 8.0f);
            glBindFramebuffer(GL_FRAMEBUFFER, r.systemFramebuffer);
            PlayerLayer().VexelSetDefaultFBO(VexelSelectedRenderingAPI(), r.systemColorBuffer, r.systemDepthBuffer);
            PlayerLayer().VexelBlitToSystemFB(source, 32, 16, 64, 32);
            glBindFramebuffer(GL_FRAMEBUFFER, r.systemFramebuffer);
            std::vector<uint8_t> shown(64 * 32 * 4);
            ASSERT_TRUE(ReadBoundFramebufferRGBA(0, 0, 64, 32, shown.data()));
            const auto pixel = [&](int x, int y) {
                return &shown[(size_t(y) * 64 + size_t(x)) * 4];
            };
            for (const auto& [x, y] : {std::pair(2, 2), std::pair(29, 29)})
                EXPECT_EQ((std::vector<int>{0, 255, 0}),
                          (std::vector<int>{pixel(x, y)[0], pixel(x, y)[1], pixel(x, y)[2]}));
            for (const auto& [x, y] : {std::pair(34, 2), std::pair(61, 29)})
                EXPECT_EQ((std::vector<int>{0, 0, 255}),
                          (std::vector<int>{pixel(x, y)[0], pixel(x, y)[1], pixel(x, y)[2]}));
            float x = 0, y = 0, width = 0, height = 0;
            GetRenderManagerWindowRect(x, y, width, height);
            EXPECT_EQ((std::vector<float>{1, 2, 16, 8}), (std::vector<float>{x, y, width, height}));

            LowerResBlitTexture* blit = GetScreenManager().GetBlitTexture();
            ASSERT_NE(nullptr, blit);
            EXPECT_EQ(32, blit->GetDataWidth());
            EXPECT_EQ(16, blit->GetDataHeight());
            EXPECT_FLOAT_EQ(1.0f / 32.0f, blit->GetTexelSizeX());
            EXPECT_FLOAT_EQ(1.0f / 16.0f, blit->GetTexelSizeY());
            EXPECT_EQ(13, blit->GetHideFlags());
            EXPECT_EQ(intptr_t(source), TextureIdMap::QueryNativeTexture(blit->GetTextureID()));
            if (round == 0)
                first = blit;
            else if (round == 1)
            {
                EXPECT_EQ(first, blit);
                // Taken by a clean-up: its native name is forgotten (never
                // deleted), and the next blit makes a new texture.
                const TextureID id = blit->GetTextureID();
                DestroySingleObject(blit);
                EXPECT_EQ(0, TextureIdMap::QueryNativeTexture(id));
                EXPECT_TRUE(glIsTexture(source));
            }
        }
        glDeleteTextures(1, &source);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
    StopObjectModel();
}
