// The headless backend's frames are real frames: presenting one holds the
// program to a bounded number of frames ahead of the rasteriser, as a
// window's swap does. Before, presenting did nothing, and a run queued
// frames in the driver as fast as it made them.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Host/HostGL.h"

namespace
{
GLuint CompileProgram(const char* vertexText, const char* fragmentText)
{
    auto compile = [](GLenum kind, const char* text) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint compiled = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        EXPECT_EQ(GL_TRUE, compiled) << text;
        return shader;
    };
    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertexText));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragmentText));
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(GL_TRUE, linked);
    return program;
}

// One triangle over the whole target whose every pixel costs the
// rasteriser some hundred steps: the program issues a frame far faster
// than it is drawn.
const char* const kVertex = R"(#version 300 es
void main()
{
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* const kFragment = R"(#version 300 es
precision highp float;
uniform float u_Seed;
out vec4 o_Colour;
void main()
{
    float value = u_Seed;
    for (int i = 0; i < 300; ++i)
        value = sin(value * 1.01 + gl_FragCoord.x * 0.001 + gl_FragCoord.y * 0.002);
    o_Colour = vec4(value, 0.0, 0.0, 1.0);
}
)";
}  // namespace

// Each frame ends with a fence of the test's own before it is presented;
// once frame n is presented, the fence of frame n - 2 has passed, without
// the test waiting for it: at most two frames are left to draw.
TEST(SurfacelessFramesTest, PresentingAFrameLeavesAtMostTwoFramesToDraw)
{
    std::string error;
    std::unique_ptr<HostGLBackend> backend = CreateSurfacelessGLBackend(error);
    ASSERT_NE(nullptr, backend) << error;
    std::unique_ptr<HostGLContext> context = backend->CreateContext(3, nullptr);
    ASSERT_NE(nullptr, context);
    ASSERT_TRUE(backend->MakeCurrent(context.get()));
    constexpr int kSize = 512, kFrames = 12;
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kSize, kSize);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
    const GLuint program = CompileProgram(kVertex, kFragment);
    glUseProgram(program);
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glViewport(0, 0, kSize, kSize);
    ASSERT_EQ(GLenum(GL_NO_ERROR), glGetError());

    std::vector<GLsync> frameDrawn;
    int undrawn = 0;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        glUniform1f(glGetUniformLocation(program, "u_Seed"), float(frame));
        glDrawArrays(GL_TRIANGLES, 0, 3);
        frameDrawn.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        backend->PresentToScreen(framebuffer, kSize, kSize);
        if (frame < 2)
            continue;
        GLint status = GL_UNSIGNALED;
        glGetSynciv(frameDrawn[size_t(frame - 2)], GL_SYNC_STATUS, 1, nullptr, &status);
        undrawn += status == GL_SIGNALED ? 0 : 1;
    }
    EXPECT_EQ(0, undrawn) << "frames presented two frames before were still not drawn";
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    // Nothing is shown on a screen headless.
    EXPECT_EQ(0, backend->PresentedFrameCount());

    for (GLsync fence : frameDrawn)
        glDeleteSync(fence);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteProgram(program);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    backend->MakeCurrent(nullptr);
    context.reset();
    backend.reset();
}
