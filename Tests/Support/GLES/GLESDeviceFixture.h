// Test fixtures that make a graphics device over a fresh OpenGL ES context
// and a back buffer of kBackBufferSize x kBackBufferSize pixels (an RGBA8
// colour and a packed 24-bit depth / 8-bit stencil render buffer in a
// framebuffer object), reported to the device as the shell reports its
// back buffer. Every test fails when the driver reports a GL error.
//
// GLESDeviceTest runs on both versions (instantiate it with
// ::testing::Values(2, 3)); GLES2DeviceTest and GLES3DeviceTest run on one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "External/facetry/Library/ShaderValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Tests/Support/GLES/GLESBackBuffer.h"
#include "Tests/Support/GLES/GLESTestContext.h"
#include "Tests/Support/ScopedTempFolder.h"

class GfxDeviceGLES;
class ThreadedDeviceScope;
class GfxDeviceGLES20;
class GfxDeviceGLES30;

struct PixelRGBA
{
    uint8_t r = 0, g = 0, b = 0, a = 0;

    bool operator==(const PixelRGBA& other) const
    {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
    bool operator!=(const PixelRGBA& other) const { return !(*this == other); }
    // Every channel within tolerance of other's.
    bool Near(const PixelRGBA& other, int tolerance) const;
};

std::ostream& operator<<(std::ostream& out, const PixelRGBA& pixel);
PixelRGBA Pixel(int r, int g, int b, int a);

class GLESDeviceFixture : public ::testing::Test
{
public:
    static constexpr int kBackBufferSize = 64;
    GLESDeviceFixture();
    ~GLESDeviceFixture() override;

protected:
    void SetUp() override;
    void TearDown() override;
    virtual int Version() const = 0;

    GfxDevice& Device() { return *m_Device; }
    // True: everything the test draws goes through the threaded device (a
    // client whose worker drives the real device on its own thread), from
    // the device's creation to its destruction; Device() is the client.
    virtual bool DrawsThroughWorker() const { return false; }
    bool IsThreaded() const { return m_Threaded != nullptr; }
    GfxDeviceGLES& DeviceGLES();
    GfxDeviceGLES20& DeviceGLES20();
    GfxDeviceGLES30& DeviceGLES30();
    GLESTestContext& Context() { return *m_Context; }

    // The errors the driver reported since the last check, as test
    // failures; true when there were none.
    bool CheckNoGLErrors();

    // The back buffer's pixels, read past the device (GL's read binding is
    // restored afterwards).
    PixelRGBA ReadBackBuffer(int x, int y);
    std::vector<PixelRGBA> ReadBackBuffer(int x, int y, int width, int height);

    // The whole back buffer as the target, viewport over it, projection
    // mapping (0..1, 0..1) onto it, view and world identity.
    void SetUp2D();
    // A filled quad of the immediate mode with one colour, corners in the
    // (0..1) square of SetUp2D, drawn without texture stages (as a pass
    // without textures sets its combiners).
    void DrawQuad(float x0, float y0, float x1, float y1, const float color[4], float z = 0.0f);
    // State objects that neither blend, test depth, cull nor use stencil.
    void SetDefaultStates();

    // An RGBA32 2D texture of the pixels (rows bottom first), nearest
    // filtering, clamped, no mip maps.
    TextureID CreateTexture(int width, int height, const std::vector<PixelRGBA>& pixels);
    // One fixed-function texture stage: the texture, the colour and alpha
    // combiner descriptors and the stage's constant colour.
    void SetTextureStage(TextureID texture, uint32_t colorCombiner, uint32_t alphaCombiner, const float constant[4],
                         TextureDimension dimension = kTexDim2D);
    // No texture stage in use (the combiners of a pass without textures).
    void ClearTextureStages();
    // The quad of DrawQuad with texture coordinates (u0, v0) at (x0, y0)
    // to (u1, v1) at (x1, y1).
    void DrawTexturedQuad(float x0, float y0, float x1, float y1, const float color[4], float u0 = 0.0f,
                          float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f);

    // Deletes and makes the device again over the same context and a new
    // back buffer.
    void RecreateDevice();
    // A new back buffer reported to the device, the old one and its
    // records gone (what the shell does on a resize or after a reload).
    void ReplaceBackBuffer();

    GLuint BackBufferFramebuffer() const { return m_BackBuffer.Framebuffer(); }

private:
    void CreateDevice();
    void DestroyDevice();

    std::unique_ptr<ScopedTempFolder> m_CacheFolder;
    std::unique_ptr<ScopedEnvironment> m_CacheEnvironment;
    std::unique_ptr<ScopedEnvironment> m_MesaCache;
    std::unique_ptr<GLESTestContext> m_Context;
    GfxDevice* m_Device = nullptr;
    GfxDevice* m_RealDevice = nullptr;
    std::unique_ptr<ThreadedDeviceScope> m_Threaded;
    GLESBackBuffer m_BackBuffer;
    std::unique_ptr<Facetry::TextureBinding> m_Stage;
    TextureCombinersHandle m_Combiners;
};

// Packed fixed-function combiners: operation (replace, modulate, add, ...)
// of two sources, and the interpolation of source0 and source1 by the
// alpha of source2.
uint32_t CombinerDescriptor(int operation, int source0, int source1);
uint32_t LerpDescriptor(int source0, int source1, int source2);

class GLESDeviceTest : public GLESDeviceFixture, public ::testing::WithParamInterface<int>
{
protected:
    int Version() const override { return GetParam(); }
};

class GLES2DeviceTest : public GLESDeviceFixture
{
protected:
    int Version() const override { return 2; }
};

class GLES3DeviceTest : public GLESDeviceFixture
{
protected:
    int Version() const override { return 3; }
};

// A fixture of Base inside a frame: SetUp begins one, sets up the 2D view
// of SetUp2D without texture stages and clears to black; TearDown ends it.
template <class Base>
class InFrame : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        this->Device().BeginFrame();
        this->SetUp2D();
        this->ClearTextureStages();
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        this->Device().Clear(kGfxClearAll, black, 1.0f, 0);
    }
    void TearDown() override
    {
        if (!::testing::Test::HasFatalFailure())
            this->Device().EndFrame();
        Base::TearDown();
    }
};

// "ES2" or "ES3", for the names of instantiated tests.
std::string GLESVersionName(const ::testing::TestParamInfo<int>& info);
