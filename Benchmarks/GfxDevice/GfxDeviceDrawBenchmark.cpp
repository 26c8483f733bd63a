// 10,000 draws of one small quad per frame, each quad in one of four
// corners with that corner's blend state and world matrix, submitted
// through the OpenGL ES device (state objects, redundancy rules, generated
// fixed-function program, vertex buffer) and, as the reference, as the
// fewest GL calls a hand-written renderer would make for the same frame
// (one program, the blend function set once, per draw only the state that
// changed and the draw). The draws come in one of two orders, the same
// picture either way: the corners in turn (blend and matrix change at every
// draw) or in runs of one corner (nothing but the draw is needed after a
// run's first). The arguments are the OpenGL ES version and the order.
// Before timing, both paths draw a frame each whose pictures must agree,
// and a frame each under the call recorder, which gives the GL calls per
// draw of each path; each repetition reports the mean frame time of each
// path, and the program prints the ratios of the medians (time and GL
// calls per draw, device over direct).
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GLESRecorder.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/VBO.h"
#include "Tests/Support/GLES/GLESBackBuffer.h"
#include "Tests/Support/GLES/GLESTestContext.h"
#include "Tests/Support/GLESShell/TestShellGLES.h"

namespace
{
constexpr int kDraws = 10000;
constexpr int kSize = 64;

struct Vertex
{
    float position[3];
    uint8_t color[4];
};

const Vertex kQuad[4] = {{{-0.1f, -0.1f, 0}, {255, 0, 0, 128}},
                         {{-0.1f, 0.1f, 0}, {0, 255, 0, 128}},
                         {{0.1f, 0.1f, 0}, {0, 0, 255, 128}},
                         {{0.1f, -0.1f, 0}, {255, 255, 255, 128}}};
const uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};

// A context with the shell's back buffer.
struct Target
{
    explicit Target(int version) : context(version)
    {
        if (context.IsValid() && !backBuffer.Create(kSize))
            failure = "the back buffer is not complete";
    }
    bool IsValid() const { return context.IsValid() && failure.empty(); }
    std::string Error() const { return failure.empty() ? context.Error() : failure; }

    GLESTestContext context;
    GLESBackBuffer backBuffer;
    std::string failure;
};

// Which corner draw i of a frame covers: in turn, or in runs of a quarter
// of the frame.
int Corner(int i, bool runs) { return runs ? i / (kDraws / 4) : i & 3; }
// Corners 1 and 3 blend, 0 and 2 are opaque.
bool Blends(int corner) { return (corner & 1) != 0; }

Matrix4x4f World(int i)
{
    Matrix4x4f world = Matrix4x4f::identity;
    world.SetTranslate(Vector3f((i & 1) ? 0.3f : -0.3f, (i & 2) ? 0.3f : -0.3f, 0.0f));
    return world;
}

// The device: state objects made once, then per draw a blend state, a world
// matrix and a draw of the mesh buffer.
class DevicePath
{
public:
    DevicePath(int version, bool runs, Target& target) : m_Version(version), m_Runs(runs), m_Target(target)
    {
        testshell::Reset();
        testshell::SetSelectedGLESVersion(version);
        gGraphicsCaps = GraphicsCaps();
        m_Device = CreateRealGfxDevice(version == 3 ? kGfxRendererOpenGLES30 : kGfxRendererOpenGLES20, true);
        SetGfxDevice(m_Device);
        target.backBuffer.Report(version);
        m_VBO = m_Device->CreateVBO();
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 1};
        data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
        data.streams[0].stride = sizeof(Vertex);
        std::vector<uint8_t> bytes(sizeof(kQuad));
        std::memcpy(bytes.data(), kQuad, sizeof(kQuad));
        data.buffer = bytes.data();
        data.bufferSize = static_cast<int>(bytes.size());
        data.vertexCount = 4;
        m_VBO->UpdateVertexData(data);
        m_Indices.assign(kIndices, kIndices + 6);
        IndexBufferData indexData;
        indexData.indices = m_Indices.data();
        indexData.count = 6;
        m_VBO->UpdateIndexData(indexData);
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_Channels.Bind(kShaderChannelColor, kVertexCompColor);

        GfxBlendState opaque = {}, blended = {};
        opaque.srcBlend = opaque.srcBlendAlpha = kBlendOne;
        opaque.dstBlend = opaque.dstBlendAlpha = kBlendZero;
        opaque.renderTargetWriteMask = blended.renderTargetWriteMask = 15;
        blended.srcBlend = blended.srcBlendAlpha = kBlendSrcAlpha;
        blended.dstBlend = blended.dstBlendAlpha = kBlendOneMinusSrcAlpha;
        m_Blends[0] = m_Device->CreateBlendState(opaque);
        m_Blends[1] = m_Device->CreateBlendState(blended);
        GfxDepthState noDepth = {};
        noDepth.depthFunc = kFuncDisabled;
        m_NoDepth = m_Device->CreateDepthState(noDepth);
        for (int i = 0; i < 4; ++i)
            m_Worlds[i] = World(i);
        m_Combiners = m_Device->CreateTextureCombiners(0, nullptr, nullptr, true, false);
    }

    ~DevicePath()
    {
        m_Device->DeleteTextureCombiners(m_Combiners);
        m_Device->DeleteVBO(m_VBO);
        delete m_Device;
        SetGfxDevice(nullptr);
        m_Target.backBuffer.Destroy(m_Version);
    }

    void Frame()
    {
        GfxDevice& device = *m_Device;
        // The direct path ran in between: nothing the device believes of GL
        // holds any more.
        device.InvalidateState();
        device.BeginFrame();
        RenderSurfaceHandle back = device.GetBackBufferColorSurface();
        device.SetRenderTargets(1, &back, device.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
        device.SetViewport(0, 0, kSize, kSize);
        device.SetProjectionMatrix(Matrix4x4f::identity);
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
        device.SetDepthState(m_NoDepth);
        static_cast<GfxThreadableDevice&>(device).SetTextureCombinersThreadable(m_Combiners, nullptr, nullptr);
        for (int i = 0; i < kDraws; ++i)
        {
            const int corner = Corner(i, m_Runs);
            device.SetBlendState(m_Blends[Blends(corner) ? 1 : 0], 0.0f);
            device.SetWorldMatrix(m_Worlds[corner].GetPtr());
            m_VBO->DrawVBO(m_Channels, 0, 6, kPrimitiveTriangles, 0, 4);
        }
        device.EndFrame();
        device.FinishRendering();
    }

private:
    int m_Version;
    bool m_Runs;
    Target& m_Target;
    GfxDevice* m_Device = nullptr;
    VBO* m_VBO = nullptr;
    std::vector<uint16_t> m_Indices;
    ChannelAssigns m_Channels;
    const DeviceBlendState* m_Blends[2] = {};
    const DeviceDepthState* m_NoDepth = nullptr;
    Matrix4x4f m_Worlds[4];
    TextureCombinersHandle m_Combiners;
};

GLuint Compile(GLenum kind, const char* source)
{
    const GLuint shader = gGL.glCreateShader(kind);
    gGL.glShaderSource(shader, 1, &source, nullptr);
    gGL.glCompileShader(shader);
    return shader;
}

// The same frames by hand: one program with a matrix uniform, the vertex
// layout and the blend function set at the frame start, per draw the blend
// switch and the matrix only when they change.
class DirectPath
{
public:
    DirectPath(bool runs, const Target& target) : m_Runs(runs), m_Framebuffer(target.backBuffer.Framebuffer())
    {
        m_Program = gGL.glCreateProgram();
        m_Shaders[0] = Compile(GL_VERTEX_SHADER, "attribute vec4 position; attribute vec4 color;\n"
                                                 "uniform mat4 mvp; varying lowp vec4 v_color;\n"
                                                 "void main() { gl_Position = mvp * position; v_color = color; }\n");
        m_Shaders[1] =
            Compile(GL_FRAGMENT_SHADER, "varying lowp vec4 v_color; void main() { gl_FragColor = v_color; }\n");
        gGL.glAttachShader(m_Program, m_Shaders[0]);
        gGL.glAttachShader(m_Program, m_Shaders[1]);
        gGL.glBindAttribLocation(m_Program, 0, "position");
        gGL.glBindAttribLocation(m_Program, 1, "color");
        gGL.glLinkProgram(m_Program);
        m_MVP = gGL.glGetUniformLocation(m_Program, "mvp");
        gGL.glGenBuffers(2, m_Buffers);
        gGL.glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[0]);
        gGL.glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
        gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Buffers[1]);
        gGL.glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kIndices), kIndices, GL_STATIC_DRAW);
        for (int i = 0; i < 4; ++i)
            m_Worlds[i] = World(i);
    }

    ~DirectPath()
    {
        gGL.glDeleteBuffers(2, m_Buffers);
        gGL.glDeleteProgram(m_Program);
        gGL.glDeleteShader(m_Shaders[0]);
        gGL.glDeleteShader(m_Shaders[1]);
    }

    void Frame()
    {
        gGL.glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        gGL.glViewport(0, 0, kSize, kSize);
        gGL.glClearColor(0, 0, 0, 1);
        gGL.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        gGL.glUseProgram(m_Program);
        gGL.glDisable(GL_DEPTH_TEST);
        gGL.glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[0]);
        gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Buffers[1]);
        for (int attribute = 0; attribute < 11; ++attribute)
            gGL.glDisableVertexAttribArray(attribute);
        gGL.glEnableVertexAttribArray(0);
        gGL.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        gGL.glEnableVertexAttribArray(1);
        gGL.glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(12));
        gGL.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gGL.glDisable(GL_BLEND);
        bool blending = false;
        int matrix = -1;
        for (int i = 0; i < kDraws; ++i)
        {
            const int corner = Corner(i, m_Runs);
            if (Blends(corner) != blending)
            {
                blending = Blends(corner);
                if (blending)
                    gGL.glEnable(GL_BLEND);
                else
                    gGL.glDisable(GL_BLEND);
            }
            if (corner != matrix)
            {
                matrix = corner;
                gGL.glUniformMatrix4fv(m_MVP, 1, GL_FALSE, m_Worlds[corner].GetPtr());
            }
            gGL.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        gGL.glBindBuffer(GL_ARRAY_BUFFER, 0);
        gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gGL.glFinish();
    }

private:
    bool m_Runs;
    GLuint m_Framebuffer;
    GLuint m_Program = 0;
    GLuint m_Shaders[2] = {};
    GLint m_MVP = -1;
    GLuint m_Buffers[2] = {};
    Matrix4x4f m_Worlds[4];
};

// The GL calls one frame makes.
int CountCalls(const std::function<void()>& frame)
{
    GLESRecorder recorder;
    frame();
    return recorder.Count();
}

// The back buffer's pixels after a frame.
std::vector<uint8_t> Picture(const Target& target, const std::function<void()>& frame)
{
    frame();
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, target.backBuffer.Framebuffer());
    gGL.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Both paths draw the same picture, and it is not empty: the four corners
// the quads cover are lit and the middle stays clear.
std::string ComparePictures(const std::vector<uint8_t>& device, const std::vector<uint8_t>& direct)
{
    int lit = 0;
    for (size_t i = 0; i < device.size(); ++i)
    {
        if (std::abs(int(device[i]) - int(direct[i])) > 3)
        {
            const size_t pixel = i / 4;
            return "the device's picture differs from direct GL's at pixel (" + std::to_string(pixel % kSize) + ", " +
                   std::to_string(pixel / kSize) + "): " + std::to_string(device[i]) + " against " +
                   std::to_string(direct[i]);
        }
        if (i % 4 != 3 && direct[i] > 16)
            ++lit;
    }
    if (lit == 0)
        return "neither path drew anything";
    const size_t middle = (size_t(kSize / 2) * kSize + kSize / 2) * 4;
    if (direct[middle] > 16 || direct[middle + 1] > 16 || direct[middle + 2] > 16)
        return "the middle of the picture, which no quad covers, is not clear";
    return "";
}

double Seconds(const std::function<void()>& frame)
{
    const auto start = std::chrono::steady_clock::now();
    frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration times one device frame and one direct frame back to back
// on the same context, so that both see the same state of the machine.
void BM_DeviceOverDirect(benchmark::State& state)
{
    const int version = static_cast<int>(state.range(0));
    const bool runs = state.range(1) != 0;
    Target target(version);
    if (!target.IsValid())
    {
        state.SkipWithError(target.Error().c_str());
        return;
    }
    {
        DirectPath direct(runs, target);
        DevicePath device(version, runs, target);
        device.Frame();  // programs and buffers made outside the timing
        direct.Frame();

        const std::vector<uint8_t> devicePicture = Picture(target, [&] {
            gGL.glBindFramebuffer(GL_FRAMEBUFFER, target.backBuffer.Framebuffer());
            gGL.glClearColor(0, 0, 0, 1);
            gGL.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            device.Frame();
        });
        const std::vector<uint8_t> directPicture = Picture(target, [&] { direct.Frame(); });
        const std::string difference = ComparePictures(devicePicture, directPicture);
        if (!difference.empty())
        {
            state.SkipWithError(difference.c_str());
            return;
        }
        const double deviceCalls = CountCalls([&] { device.Frame(); }) / double(kDraws);
        const double directCalls = CountCalls([&] { direct.Frame(); }) / double(kDraws);

        double deviceTotal = 0, directTotal = 0;
        for (auto _ : state)
        {
            const double deviceSeconds = Seconds([&] { device.Frame(); });
            const double directSeconds = Seconds([&] { direct.Frame(); });
            deviceTotal += deviceSeconds;
            directTotal += directSeconds;
            state.SetIterationTime(deviceSeconds);
        }
        state.SetItemsProcessed(state.iterations() * kDraws);
        state.counters["device_ms"] = deviceTotal * 1000.0 / double(state.iterations());
        state.counters["direct_ms"] = directTotal * 1000.0 / double(state.iterations());
        state.counters["device_gl_calls_per_draw"] = deviceCalls;
        state.counters["direct_gl_calls_per_draw"] = directCalls;
    }
    for (const std::string& error : target.context.TakeErrors())
        state.SkipWithError(error.c_str());
}
} // namespace

BENCHMARK(BM_DeviceOverDirect)
    ->ArgsProduct({{2, 3}, {0, 1}})
    ->ArgNames({"es", "runs"})
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    std::vector<vexel::bench::MedianRatio> ratios;
    for (const int version : {2, 3})
        for (const int runs : {0, 1})
        {
            const std::string name = "BM_DeviceOverDirect/es:" + std::to_string(version) +
                                     "/runs:" + std::to_string(runs) + "/iterations:30/manual_time";
            const std::string what = "OpenGL ES " + std::to_string(version) + ", 10,000 draws " +
                                     (runs ? "in runs of one state" : "changing state at every draw") +
                                     ", device / direct GL";
            ratios.push_back({what + ", frame time", {name, "device_ms"}, {name, "direct_ms"}});
            ratios.push_back({what + ", GL calls per draw", {name, "device_gl_calls_per_draw"},
                              {name, "direct_gl_calls_per_draw"}, 1.2});
        }
    return vexel::bench::RunBenchmarks(argc, argv, ratios);
}
