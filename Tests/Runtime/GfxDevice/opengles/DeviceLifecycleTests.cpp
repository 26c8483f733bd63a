// How the devices are made, reported to, restored and presented, with the
// shell's functions of the test support standing in for the shell; and
// the error checker every GL test runs under.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GLESRecorder.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles30/DataBuffersGLES30.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"
#include "Tests/Support/GLESShell/TestShellGLES.h"

namespace
{
// Takes a device through drawing, presenting, context loss, back buffer replacement and state
// invalidation, once for OpenGL ES 2 and once for 3. Most tests use the device that the shared
// fixture provides and judge it by pixels read back, by recorded GL calls or by the test shell's
// counters. The start-up tests at the end build their own context, back buffer and device instead,
// and so must also take them down. The capabilities, the current device and the test shell are
// global state that all of these tests share.
const float kDeviceLifecycleRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float kDeviceLifecycleBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

class DeviceLifecycleTest : public GLESDeviceTest
{
};

TEST_P(DeviceLifecycleTest, TheErrorCheckerSeesADriverError)
{
    gGL.glEnable(0x1234);  // no such capability
    // Taking the errors also empties the list, as the last expectation checks, so the deliberate
    // error is no longer pending when the test ends.
    const std::vector<std::string> errors = Context().TakeErrors();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("GL_INVALID_ENUM"), std::string::npos) << errors[0];
    EXPECT_TRUE(Context().TakeErrors().empty());
}

TEST_P(DeviceLifecycleTest, TheDeviceNamesItsRenderer)
{
    EXPECT_EQ(Device().GetRenderer(), Version() == 3 ? kGfxRendererOpenGLES30 : kGfxRendererOpenGLES20);
    EXPECT_EQ(gGraphicsCaps.gles.isES3, Version() == 3);
    EXPECT_TRUE(Device().IsValidState());
}

TEST_P(DeviceLifecycleTest, PresentingHandsTheFrameToTheShell)
{
    Device().BeginFrame();
    Device().EndFrame();
    Device().PresentFrame();
    Device().PresentFrame();
    // One frame was drawn but presented twice: each PresentFrame reaches the shell, whether or not
    // a new frame came before it.
    EXPECT_EQ(testshell::GetPresentCount(), 2);
}

TEST_P(DeviceLifecycleTest, AReloadAfterALostContextDrawsAgainOnceTheShellReportsItsBackBuffer)
{
    Device().BeginFrame();
    SetUp2D();
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, kDeviceLifecycleBlack);
    Device().EndFrame();
    testshell::SetNeedsReload(true);
    {
        // The recorder lives only in this block, so the counts cover the recovery alone and not
        // the back buffer replacement after it. A deletion here would be harmful because a new
        // context can hand out the same numbers again, and an old name could then hit a new
        // object.
        GLESRecorder recorder;
        ASSERT_TRUE(Device().HandleInvalidState());
        // The names of a lost context are never deleted.
        for (const char* deletion : {"glDeleteBuffers", "glDeleteFramebuffers", "glDeleteRenderbuffers",
                                     "glDeleteProgram", "glDeleteShader"})
            EXPECT_EQ(recorder.Count(deletion), 0) << deletion << "\n" << recorder.Describe();
    }
    // The new back buffer has to be in place before the next BeginFrame, since that frame is drawn
    // into it and read back.
    ReplaceBackBuffer();
    Device().BeginFrame();
    SetUp2D();
    Device().Clear(kGfxClearAll, kDeviceLifecycleBlack, 1.0f, 0);
    // The quad spans x from 0 to 0.5, so column 10 must be red while column 50 still shows the
    // black clear.
    DrawQuad(0.0f, 0.0f, 0.5f, 1.0f, kDeviceLifecycleRed);
    EXPECT_EQ(ReadBackBuffer(10, 10), Pixel(255, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(50, 10), Pixel(0, 0, 0, 255));
    Device().EndFrame();
}

TEST_P(DeviceLifecycleTest, ANewBackBufferIsDrawnIntoAfterTheShellReportsIt)
{
    Device().BeginFrame();
    SetUp2D();
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, kDeviceLifecycleRed);
    Device().EndFrame();
    ReplaceBackBuffer();
    Device().BeginFrame();
    SetUp2D();
    // The first frame was red all over, so black at column 10 can only come from this clear, and
    // red at column 50 from the quad on the right half.
    Device().Clear(kGfxClearColor, kDeviceLifecycleBlack, 1.0f, 0);
    DrawQuad(0.5f, 0.0f, 1.0f, 1.0f, kDeviceLifecycleRed);
    EXPECT_EQ(ReadBackBuffer(10, 10), Pixel(0, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(50, 10), Pixel(255, 0, 0, 255));
    Device().EndFrame();
}

TEST_P(DeviceLifecycleTest, InvalidatingStateForgetsEveryShadow)
{
    Device().BeginFrame();
    SetUp2D();
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, kDeviceLifecycleBlack);
    Device().InvalidateState();
    // Created after the invalidation, so only the calls made by SetDefaultStates are counted.
    // SetUp2D has already set states in this frame, and a shadow that survived could filter the
    // repeated ones out.
    GLESRecorder recorder;
    SetDefaultStates();
    // Every state object is applied again after the invalidation.
    EXPECT_GT(recorder.Count("glDisable") + recorder.Count("glEnable"), 0) << recorder.Describe();
    EXPECT_EQ(DeviceGLES().GetState().textureCount, 0);
    Device().EndFrame();
}

TEST_P(DeviceLifecycleTest, DefaultRenderTextureFormats)
{
    EXPECT_EQ(Device().GetDefaultRTFormat(), kRTFormatARGB32);
    // The ES2 device falls back to the default format when half floats
    // cannot be rendered to; the ES3 one has them.
    const bool halfFloats = gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGBHalf];
    EXPECT_EQ(Device().GetDefaultHDRRTFormat(), halfFloats ? kRTFormatARGBHalf : kRTFormatARGB32);
    // Pins down which branch each version takes on this driver: version 3 gets ARGBHalf, version 2
    // falls back to ARGB32.
    EXPECT_EQ(halfFloats, Version() == 3);
}

// GoogleTest expands the parameters when the program runs, so the capabilities test defined
// further down also runs for both versions.
INSTANTIATE_TEST_SUITE_P(Versions, DeviceLifecycleTest, ::testing::Values(2, 3), GLESVersionName);

// Capabilities on the headless driver, as both devices fill them.
TEST_P(DeviceLifecycleTest, CapabilitiesOfTheHeadlessDriver)
{
    const GraphicsCaps& caps = gGraphicsCaps;
    EXPECT_TRUE(caps.hasRenderToTexture);
    EXPECT_TRUE(caps.hasStencil);
    EXPECT_TRUE(caps.hasPackedDepthStencil);
    EXPECT_GE(caps.maxTexUnits, 8);
    EXPECT_LE(caps.maxTexUnits, 32);
    EXPECT_EQ(caps.maxMRTs, 4);
    EXPECT_TRUE(caps.gles.hasBinaryShaders);
    EXPECT_FALSE(caps.gles.hasAlphaTestQCOM);
    EXPECT_FALSE(caps.gles.hasAppleMSAA);
    EXPECT_FALSE(caps.gles.hasImgMSAA);
    EXPECT_TRUE(caps.supportsTextureFormat[kTexFormatDXT1]);
    EXPECT_FALSE(caps.supportsTextureFormat[kTexFormatPVRTC_RGBA4]);
    if (Version() == 3)
    {
        EXPECT_TRUE(caps.gles.hasTransformFeedbackSkinning);
        EXPECT_EQ(caps.gles.maxSamples, 4);
        EXPECT_TRUE(caps.has3DTexture);
    }
    else
    {
        EXPECT_FALSE(caps.hasMultiSample);
    }
}

// The shell's start-up: the device of the selected interface, made over
// the shell's current context and bound back buffer.
class DeviceStartupTest : public ::testing::TestWithParam<int>
{
};

TEST_P(DeviceStartupTest, StartupMakesTheSelectedDevice)
{
    // The context is version 3 for every parameter, so the OpenGL ES 2 device is started on it
    // too.
    GLESTestContext context(3);
    ASSERT_TRUE(context.IsValid()) << context.Error();
    GLESBackBuffer backBuffer;
    ASSERT_TRUE(backBuffer.Create(8));
    testshell::Reset();
    testshell::SetSelectedGLESVersion(GetParam());
    // Starts from empty capabilities, so nothing filled in for an earlier device carries over.
    gGraphicsCaps = GraphicsCaps();
    const bool made = InitializeGfxDevice();
    // 2 and 3 each name a device. The other parameters, 4 and 0, map to the null renderer, which
    // here means that InitializeGfxDevice must return false.
    const GfxDeviceRenderer expected = GetParam() == 2   ? kGfxRendererOpenGLES20
                                       : GetParam() == 3 ? kGfxRendererOpenGLES30
                                                         : kGfxRendererNull;
    EXPECT_EQ(made, expected != kGfxRendererNull);
    if (made)
    {
        EXPECT_EQ(GetGfxDevice().GetRenderer(), expected);
        // The device is deleted while the context and back buffer still exist, and through
        // GetGfxDevice, so this must come before the pointer is cleared.
        delete &GetGfxDevice();
    }
    // Clears the global pointer in either case, so later tests do not find a deleted device.
    SetGfxDevice(nullptr);
    // Never reported: the shell's objects are all its own.
    backBuffer.Destroy(2);
    // This fixture is a plain GoogleTest one, so the test collects the GL errors itself. Doing it
    // last includes those raised while the device and back buffer were taken down.
    for (const std::string& error : context.TakeErrors())
        ADD_FAILURE() << error;
}

INSTANTIATE_TEST_SUITE_P(Interfaces, DeviceStartupTest, ::testing::Values(2, 3, 4, 0));
} // namespace
