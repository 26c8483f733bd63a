// The capability set-up of both devices: the optional entry points (each
// role takes the first of its names that the driver offers, OpenGL ES 2
// roles retry their name with the vendor suffixes, debug output falls back
// to the core names; entries are taken away through the recorder, which
// puts them back), and the figures read from the driver's strings and the
// shell.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles/GLESRecorder.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLES/GLESBackBuffer.h"
#include "Tests/Support/GLES/GLESTestContext.h"
#include "Tests/Support/GLESShell/TestShellGLES.h"

namespace
{
class ExtensionEntryPointTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GLESTestContext>(3);
        ASSERT_TRUE(m_Context->IsValid()) << m_Context->Error();
        m_Recorder = std::make_unique<GLESRecorder>();
    }
    void TearDown() override
    {
        m_Recorder.reset();
        // The roles of the real table again, for the tests that follow.
        ExtFuncGLES3_InitExt();
        m_Context.reset();
    }
    // The driver "lacks" these entry points until the test ends.
    static void TakeAway(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
        {
            const int id = FindGLESFunction(name);
            ASSERT_GE(id, 0) << name;
            *GetGLESFunctionSlot(gGL, id) = nullptr;
        }
    }

    std::unique_ptr<GLESTestContext> m_Context;
    std::unique_ptr<GLESRecorder> m_Recorder;
};
}  // namespace

TEST_F(ExtensionEntryPointTest, OpenGLES2RolesTakeTheirNameFirstThenTheSuffixedOnes)
{
    // This driver offers the core names and the extensions' names of each.
    ASSERT_NE(gGL.glGenQueries, nullptr);
    ASSERT_NE(gGL.glGenQueriesEXT, nullptr);
    ExtFuncGLES2_InitExt();
    EXPECT_EQ(gExtFuncGLES.genQueries, &GLESFunctions::glGenQueries);
    EXPECT_EQ(gExtFuncGLES.mapBufferRange, &GLESFunctions::glMapBufferRange);
    EXPECT_EQ(gExtFuncGLES.unmapBuffer, &GLESFunctions::glUnmapBuffer);
    EXPECT_EQ(gExtFuncGLES.discardFramebuffer, &GLESFunctions::glDiscardFramebufferEXT);
    EXPECT_EQ(gExtFuncGLES.mapBuffer, &GLESFunctions::glMapBufferOES);
    EXPECT_EQ(gExtFuncGLES.getProgramBinary, &GLESFunctions::glGetProgramBinaryOES);
    EXPECT_EQ(gExtFuncGLES.renderbufferStorageMultisample, nullptr);
    EXPECT_EQ(gExtFuncGLES.uniformBlockBinding, nullptr);

    TakeAway({"glGenQueries", "glDeleteQueries", "glBeginQuery", "glEndQuery", "glGetQueryObjectuiv",
              "glMapBufferRange", "glFlushMappedBufferRange", "glUnmapBuffer"});
    ExtFuncGLES2_InitExt();
    EXPECT_EQ(gExtFuncGLES.genQueries, &GLESFunctions::glGenQueriesEXT);
    EXPECT_EQ(gExtFuncGLES.deleteQueries, &GLESFunctions::glDeleteQueriesEXT);
    EXPECT_EQ(gExtFuncGLES.beginQuery, &GLESFunctions::glBeginQueryEXT);
    EXPECT_EQ(gExtFuncGLES.endQuery, &GLESFunctions::glEndQueryEXT);
    EXPECT_EQ(gExtFuncGLES.getQueryObjectuiv, &GLESFunctions::glGetQueryObjectuivEXT);
    EXPECT_EQ(gExtFuncGLES.mapBufferRange, &GLESFunctions::glMapBufferRangeEXT);
    EXPECT_EQ(gExtFuncGLES.flushMappedBufferRange, &GLESFunctions::glFlushMappedBufferRangeEXT);
    EXPECT_EQ(gExtFuncGLES.unmapBuffer, &GLESFunctions::glUnmapBufferOES);

    // A name missing under every suffix leaves its role empty.
    TakeAway({"glGenQueriesEXT", "glDrawBuffersNV"});
    ExtFuncGLES2_InitExt();
    EXPECT_EQ(gExtFuncGLES.genQueries, nullptr);
    EXPECT_EQ(gExtFuncGLES.Get(gExtFuncGLES.genQueries), nullptr);
    EXPECT_EQ(gExtFuncGLES.drawBuffers, nullptr);
}

TEST_F(ExtensionEntryPointTest, CommonRolesTakeTheTimerQueriesAndTheDebugNames)
{
    ExtFuncGLES3_InitExt();
    EXPECT_EQ(gExtFuncGLES.queryCounter, &GLESFunctions::glQueryCounterEXT);
    EXPECT_EQ(gExtFuncGLES.getQueryObjectui64v, &GLESFunctions::glGetQueryObjectui64vEXT);
    EXPECT_EQ(gExtFuncGLES.debugMessageControl, &GLESFunctions::glDebugMessageControlKHR);
    EXPECT_EQ(gExtFuncGLES.debugMessageCallback, &GLESFunctions::glDebugMessageCallbackKHR);
    EXPECT_EQ(gExtFuncGLES.genQueries, &GLESFunctions::glGenQueries);
    EXPECT_EQ(gExtFuncGLES.bindBufferBase, &GLESFunctions::glBindBufferBase);
    // No debug groups on this driver.
    EXPECT_EQ(gExtFuncGLES.pushGroupMarker, nullptr);

    // One of the two extension names left: no fallback, the other stays
    // empty.
    TakeAway({"glDebugMessageControlKHR"});
    ExtFuncGLES3_InitExt();
    EXPECT_EQ(gExtFuncGLES.debugMessageControl, nullptr);
    EXPECT_EQ(gExtFuncGLES.debugMessageCallback, &GLESFunctions::glDebugMessageCallbackKHR);

    // Both missing: the core names.
    TakeAway({"glDebugMessageCallbackKHR"});
    ExtFuncGLES3_InitExt();
    EXPECT_EQ(gExtFuncGLES.debugMessageControl, &GLESFunctions::glDebugMessageControl);
    EXPECT_EQ(gExtFuncGLES.debugMessageCallback, &GLESFunctions::glDebugMessageCallback);
}

TEST_F(ExtensionEntryPointTest, DebugOutputIsThereThroughTheCoreNamesAlone)
{
    GLESBackBuffer backBuffer;
    ASSERT_TRUE(backBuffer.Create(8));
    TakeAway({"glDebugMessageControlKHR", "glDebugMessageCallbackKHR"});
    for (int version : {2, 3})
    {
        SCOPED_TRACE(version);
        testshell::Reset();
        testshell::SetSelectedGLESVersion(version);
        gGraphicsCaps = GraphicsCaps();
        ASSERT_TRUE(InitializeGfxDevice());
        EXPECT_TRUE(gGraphicsCaps.gles.hasDebugOutput);
        delete &GetGfxDevice();
        SetGfxDevice(nullptr);
    }
    backBuffer.Destroy(2);
}

TEST_F(ExtensionEntryPointTest, FiguresComeFromTheDriverStringsAndTheMemorySize)
{
    GLESBackBuffer backBuffer;
    ASSERT_TRUE(backBuffer.Create(8));
    const struct
    {
        int version;
        int memoryMB;
        float videoMemoryMB;
    } cases[] = {{2, 1024, 256.0f}, {2, 1025, 512.0f}, {3, 1024, 256.0f}, {3, 3, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.memoryMB);
        testshell::Reset();
        testshell::SetSelectedGLESVersion(c.version);
        testshell::SetPhysicalMemoryMB(c.memoryMB);
        gGraphicsCaps = GraphicsCaps();
        ASSERT_TRUE(InitializeGfxDevice());
        const GraphicsCaps& caps = gGraphicsCaps;
        EXPECT_EQ(caps.videoMemoryMB, c.videoMemoryMB);
        // "OpenGL ES 3.2 Mesa ...": the driver is what follows the third
        // word.
        const std::string& version = caps.versionString;
        ASSERT_EQ(version.compare(0, 10, "OpenGL ES "), 0) << version;
        EXPECT_EQ(caps.driverVersionString, version.substr(version.find(' ', 10) + 1));
        EXPECT_EQ(caps.fixedVersionString, version);
        // Whatever the renderer, the device takes the tile-based rules.
        EXPECT_EQ(caps.rendererString.find("PowerVR"), std::string::npos);
        EXPECT_TRUE(caps.gles.isPowerVR);
        EXPECT_TRUE(caps.clearOnFrameStart);
        delete &GetGfxDevice();
        SetGfxDevice(nullptr);
    }
    testshell::Reset();
    backBuffer.Destroy(2);
}
