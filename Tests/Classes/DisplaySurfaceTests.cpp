// The display manager's surface rebuilds and the OpenGL ES back buffers,
// on a real surfaceless context: which pieces a change rebuilds, the
// buffers that exist for each size and sample count, the engine surfaces
// handed over, and a frame presented through a lower-resolution target
// read back pixel by pixel.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/ShellEntryPoints.h"
#include "Classes/Vexel/DisplayManager.h"
#include "Classes/Vexel/GlesHelper.h"
#include "Classes/VexelAppController.h"
#include "Platform/Host/GfxDeviceEntryPoints.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/HostGL.h"
#include "Platform/Host/ScreenManagerIPhone.h"
#include "PlatformDependent/rEvudoVaveri/LibEntryPoint.h"

namespace
{
// A graphics device that records the surfaces the shell hands it.
struct DeviceRecord
{
    std::vector<std::string> calls;
    int surfaces = 0;
};
DeviceRecord gDevice;

void* Surface(const char* what, void* existing, unsigned texture, unsigned renderbuffer, int width, int height)
{
    gDevice.calls.push_back(std::string(what) + (existing != nullptr ? " update " : " new ") + std::to_string(width) +
                            "x" + std::to_string(height) + (texture != 0 ? " texture" : "") +
                            (renderbuffer != 0 ? " renderbuffer" : ""));
    return existing != nullptr ? existing : reinterpret_cast<void*>(uintptr_t(++gDevice.surfaces));
}

const GfxDeviceEntryPoints kRecordingDevice = [] {
    GfxDeviceEntryPoints d = {};
    d.CreateUpdateExternalColorSurfaceGLES30 = [](void* s, unsigned t, unsigned r, int w, int h, bool, int, bool) {
        return Surface("color", s, t, r, w, h);
    };
    d.CreateUpdateExternalDepthSurfaceGLES30 = [](void* s, unsigned t, unsigned r, int w, int h, bool, int, bool) {
        return Surface("depth", s, t, r, w, h);
    };
    d.DestroyExternalColorSurfaceGLES30 = [](void*) { gDevice.calls.push_back("destroy color"); };
    d.DestroyExternalDepthSurfaceGLES30 = [](void*) { gDevice.calls.push_back("destroy depth"); };
    d.RegisterExternalFBOGLES30 = [](void*, void*, unsigned fbo) {
        gDevice.calls.push_back(fbo != 0 ? "register fbo" : "register fbo 0");
    };
    return d;
}();

class DisplaySurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        m_Host = HeadlessHost::Create(64, 32, error);
        ASSERT_TRUE(m_Host) << error;
        ResetViewInfo();
        InitScreenManager();
        InitSystemVersionFlags();
        m_Controller = std::make_unique<VexelAppController>(*m_Host, "");
        m_Controller->selectRenderingAPI();
        ASSERT_EQ(apiOpenGLES3, m_Controller->renderingAPI());
        DisplayManager::Initialize(&m_Controller->mainScreen());
        main = DisplayManager::Instance().mainDisplay();
        main->createView(true, false);
        main->initRendering();
        InitRenderingGLES();
        SetGfxDeviceEntryPoints(&kRecordingDevice);
        gDevice = DeviceRecord();
    }
    void TearDown() override
    {
        m_Controller.reset();
        SetGfxDeviceEntryPoints(nullptr);
        ReleaseScreenManager();
        ResetViewInfo();
        m_Host.reset();
    }

    VexelDisplaySurfaceGLES& Record() { return *main->surfaceGLES(); }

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

    std::unique_ptr<HeadlessHost> m_Host;
    std::unique_ptr<VexelAppController> m_Controller;
    DisplayConnection* main = nullptr;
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
    // The colour format belongs to the system surface, which only a new
    // system size rebuilds: it stays what the first build made.
    const Case cases[] = {
        {"16-bit colour and depth", Params(0, -1, -1, false, false), false, false, false, 64, 32, 0, GL_RGB565,
         GL_DEPTH_COMPONENT16},
        {"system size, no multisampling", Params(0, -1, -1), false, false, false, 64, 32, 0, GL_RGB565,
         GL_DEPTH24_STENCIL8_OES},
        {"a smaller rendering size", Params(0, 32, 16), true, false, true, 32, 16, 0, GL_RGB565,
         GL_DEPTH24_STENCIL8_OES},
        {"multisampling at the system size", Params(4, 0, 0), false, true, true, 64, 32, 4, GL_RGB565,
         GL_DEPTH24_STENCIL8_OES},
        {"multisampling at a smaller size", Params(2, 16, 8), true, true, true, 16, 8, 2, GL_RGB565,
         GL_DEPTH24_STENCIL8_OES},
        {"back to 16-bit depth at the system size", Params(0, -1, -1, true, false), false, false, false, 64, 32, 0,
         GL_RGB565, GL_DEPTH_COMPONENT16},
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

TEST_F(DisplaySurfaceTest, OnlyThePiecesWhoseInputsChangedAreRebuilt)
{
    main->recreateSurface(Params(0, -1, -1));
    struct Case
    {
        const char* title;
        RenderingSurfaceParams params;
        bool systemRebuilt, renderingRebuilt, depthRebuilt;
    };
    const Case cases[] = {
        {"nothing changed", Params(0, -1, -1), false, false, false},
        {"only 32-bit colour changed", Params(0, -1, -1, false, true), false, false, false},
        {"the depth format", Params(0, -1, -1, false, false), false, false, true},
        {"the rendering size", Params(0, 32, 16, false, false), false, true, true},
        {"a request that truncates to the same size", Params(0, 32, 16, false, false), false, false, false},
        {"the sample count", Params(2, 32, 16, false, false), false, true, true},
        {"back to the system size", Params(2, 0, -5, false, false), false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        VexelDisplaySurfaceGLES& r = Record();
        const unsigned system = r.systemFramebuffer, depth = r.depthRenderbuffer;
        const unsigned rendering = r.targetFramebuffer + r.msaaFramebuffer * 1000;
        gDevice.calls.clear();
        main->recreateSurface(c.params);
        // A rebuilt piece gets new GL names (its old ones were deleted first).
        EXPECT_EQ(c.systemRebuilt, r.systemFramebuffer != system);
        EXPECT_EQ(c.depthRebuilt, r.depthRenderbuffer != depth);
        EXPECT_EQ(c.renderingRebuilt, !gDevice.calls.empty());
        if (!c.renderingRebuilt && !c.systemRebuilt)
        {
            EXPECT_EQ(rendering, r.targetFramebuffer + r.msaaFramebuffer * 1000);
        }
    }
    EXPECT_EQ(0, Record().use32bitColor);  // stored although nothing was rebuilt for it
}

TEST_F(DisplaySurfaceTest, TheEngineGetsItsSurfacesUpdatedInPlaceAndTheSystemPairOnlyWithASeparateTarget)
{
    main->recreateSurface(Params(0, -1, -1));
    EXPECT_EQ((std::vector<std::string>{"color new 64x32 renderbuffer", "depth new 64x32 renderbuffer", "register fbo"}),
              gDevice.calls);
    void* const color = Record().vexelColorBuffer;
    gDevice.calls.clear();
    main->recreateSurface(Params(0, 32, 16));
    EXPECT_EQ((std::vector<std::string>{"color update 32x16 texture", "depth update 32x16 renderbuffer", "register fbo",
                                        "color new 64x32 renderbuffer", "depth new 64x32", "register fbo"}),
              gDevice.calls);
    EXPECT_EQ(color, Record().vexelColorBuffer);
    EXPECT_NE(nullptr, Record().systemColorBuffer);
    // Without a separate target the system pair goes at once.
    gDevice.calls.clear();
    main->recreateSurface(Params(0, -1, -1));
    EXPECT_EQ((std::vector<std::string>{"color update 64x32 renderbuffer", "depth update 64x32 renderbuffer",
                                        "register fbo", "destroy color", "destroy depth"}),
              gDevice.calls);
    EXPECT_EQ(nullptr, Record().systemColorBuffer);
    EXPECT_EQ(nullptr, Record().systemDepthBuffer);
}

TEST_F(DisplaySurfaceTest, APresentedFrameAtALowerResolutionIsBlittedToTheSystemFramebufferAndReadsBack)
{
    SetGfxDeviceEntryPoints(nullptr);  // the shell's own blit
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
