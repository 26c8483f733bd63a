// Device fixtures over a headless OpenGL ES context.
#include "Tests/Support/GLES/GLESDeviceFixture.h"

#include <cstdlib>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/RenderTextureGLES20.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/opengles30/RenderTextureGLES30.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLES/ThreadedDeviceScope.h"
#include "Tests/Support/GLESShell/TestShellGLES.h"

// Builds a graphics device over a headless context and gives tests the means to draw with it and
// read the result back. SetUp makes the cache folders, the context, the back buffer and the device
// in that order, and TearDown releases them from the device backwards. m_RealDevice is the device
// made for the GL version, while m_Device is the one tests draw with; the two differ only while a
// worker is in use. The current texture stage lives in m_Stage and m_Combiners, which
// SetTextureStage and ClearTextureStages replace.
bool PixelRGBA::Near(const PixelRGBA& other, int tolerance) const
{
    // The channels are promoted to int before the subtraction, so a difference can be negative:
    // 250 against 253 gives -3, which is within a tolerance of 3.
    return std::abs(r - other.r) <= tolerance && std::abs(g - other.g) <= tolerance &&
           std::abs(b - other.b) <= tolerance && std::abs(a - other.a) <= tolerance;
}

std::ostream& operator<<(std::ostream& out, const PixelRGBA& pixel)
{
    // Without the casts the stream would print the uint8_t channels as characters.
    return out << "(" << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b) << ", " << int(pixel.a) << ")";
}

// Channels are not clamped: the cast keeps the low eight bits, so 256 becomes 0 and -1 becomes
// 255.
PixelRGBA Pixel(int r, int g, int b, int a)
{
    PixelRGBA pixel;
    pixel.r = static_cast<uint8_t>(r);
    pixel.g = static_cast<uint8_t>(g);
    pixel.b = static_cast<uint8_t>(b);
    pixel.a = static_cast<uint8_t>(a);
    return pixel;
}

std::string GLESVersionName(const ::testing::TestParamInfo<int>& info)
{
    return "ES" + std::to_string(info.param);
}

GLESDeviceFixture::GLESDeviceFixture() = default;
GLESDeviceFixture::~GLESDeviceFixture() = default;

// A failed ASSERT leaves this method at once, so later members may still be null when TearDown
// runs.
void GLESDeviceFixture::SetUp()
{
    testshell::Reset();
    testshell::SetSelectedGLESVersion(Version());
    // The folder has to exist before the environment variable can name it.
    m_CacheFolder = std::make_unique<ScopedTempFolder>();
    m_CacheEnvironment = std::make_unique<ScopedEnvironment>("VEXEL_TEMPORARY_CACHE_PATH", m_CacheFolder->Path().c_str());
    // The driver keeps its own shader cache (without one it offers no
    // program binaries) in a folder of the test program: the driver reads
    // the setting once per process.
    static ScopedTempFolder s_DriverCache;
    m_MesaCache = std::make_unique<ScopedEnvironment>("MESA_SHADER_CACHE_DIR", s_DriverCache.Path().c_str());
    m_Context = std::make_unique<GLESTestContext>(Version());
    ASSERT_TRUE(m_Context->IsValid()) << m_Context->Error();
    ASSERT_TRUE(m_Context->HasDebugCallback()) << "the context offers no debug output";
    ASSERT_TRUE(m_BackBuffer.Create(kBackBufferSize));
    CreateDevice();
    ASSERT_NE(m_Device, nullptr);
    // Errors raised while the device was made are reported here, before the test body adds its
    // own.
    CheckNoGLErrors();
}

// GoogleTest calls this even after a fatal failure in SetUp, hence the checks for a missing
// context and device. On the early return the unique_ptr members release what was made.
void GLESDeviceFixture::TearDown()
{
    if (m_Context == nullptr || !m_Context->IsValid())
        return;
    CheckNoGLErrors();
    // The combiners belong to the device and have to go while it still exists.
    if (m_Device != nullptr && m_Combiners.IsValid())
        m_Device->DeleteTextureCombiners(m_Combiners);
    DestroyDevice();
    // The second check catches errors raised by the destruction itself, so it has to come before
    // the context is released.
    CheckNoGLErrors();
    m_Context.reset();
    m_MesaCache.reset();
    m_CacheEnvironment.reset();
    m_CacheFolder.reset();
}

// m_Device is used only while m_Threaded is set, so the check also works after DestroyDevice has
// cleared both.
bool GLESDeviceFixture::CheckNoGLErrors()
{
    // Through the worker, the context is taken back for the query.
    if (m_Threaded != nullptr)
        m_Device->AcquireThreadOwnership();
    const std::vector<std::string> errors = m_Context->TakeErrors();
    if (m_Threaded != nullptr)
        m_Device->ReleaseThreadOwnership();
    for (const std::string& error : errors)
        ADD_FAILURE() << error;
    return errors.empty();
}

// The order the shell keeps: context current and back buffer bound, the
// device, then the back buffer reported to it.
void GLESDeviceFixture::CreateDevice()
{
    // The capabilities are global. Starting from a fresh value keeps those of an earlier device,
    // perhaps of the other version, out of this one.
    gGraphicsCaps = GraphicsCaps();
    ResetQueryExtensionCache();
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, m_BackBuffer.Framebuffer());
    const GfxDeviceRenderer renderer = Version() == 3 ? kGfxRendererOpenGLES30 : kGfxRendererOpenGLES20;
    m_Device = CreateRealGfxDevice(renderer, true);
    if (m_Device == nullptr)
        return;
    SetGfxDevice(m_Device);
    m_BackBuffer.Report(Version());
    gGraphicsCaps.SharedCapsPostInitialize();
    // Keeps hold of the real device, because m_Device may be replaced by the worker's client just
    // below.
    m_RealDevice = m_Device;
    if (DrawsThroughWorker())
    {
        m_Threaded = std::make_unique<ThreadedDeviceScope>();
        // Once the scope exists, the global device is the client, and from here on Device()
        // returns it.
        m_Device = &GetGfxDevice();
    }
}

// The device stays and only its back buffer changes. Destroy has to come first, as it still needs
// the old names and records that Create and Report overwrite.
void GLESDeviceFixture::ReplaceBackBuffer()
{
    m_BackBuffer.Destroy(Version());
    EXPECT_TRUE(m_BackBuffer.Create(kBackBufferSize));
    m_BackBuffer.Report(Version());
}

void GLESDeviceFixture::DestroyDevice()
{
    // The real device comes back to this thread before it goes.
    m_Threaded.reset();
    // m_RealDevice is null when no device was made. m_Device is then null too, and deleting it
    // does nothing.
    if (m_RealDevice != nullptr)
        m_Device = m_RealDevice;
    m_RealDevice = nullptr;
    delete m_Device;
    m_Device = nullptr;
    SetGfxDevice(nullptr);
    m_BackBuffer.Destroy(Version());
}

// DestroyDevice also destroys the back buffer, so a new one is made before CreateDevice binds and
// reports it. The context is kept throughout.
void GLESDeviceFixture::RecreateDevice()
{
    // The handle came from the old device and cannot be deleted through the new one.
    if (m_Combiners.IsValid())
        m_Device->DeleteTextureCombiners(m_Combiners);
    DestroyDevice();
    EXPECT_TRUE(m_BackBuffer.Create(kBackBufferSize));
    CreateDevice();
}

// Uses m_RealDevice, so it reaches the GL device even when Device() is the worker's client.
GfxDeviceGLES& GLESDeviceFixture::DeviceGLES()
{
    return static_cast<GfxDeviceGLES&>(*m_RealDevice);
}

// The cast is unchecked: m_Device has to be the version 2 device itself, so this is for tests that
// draw without a worker.
GfxDeviceGLES20& GLESDeviceFixture::DeviceGLES20()
{
    return static_cast<GfxDeviceGLES20&>(*m_Device);
}

// The same precondition holds here with version 3.
GfxDeviceGLES30& GLESDeviceFixture::DeviceGLES30()
{
    return static_cast<GfxDeviceGLES30&>(*m_Device);
}

PixelRGBA GLESDeviceFixture::ReadBackBuffer(int x, int y)
{
    return ReadBackBuffer(x, y, 1, 1)[0];
}

// Pixels come row by row from the bottom, the order of glReadPixels. With a width of 4, the pixel
// one to the right of and two above (x, y) is at index 2 * 4 + 1 = 9.
std::vector<PixelRGBA> GLESDeviceFixture::ReadBackBuffer(int x, int y, int width, int height)
{
    std::vector<PixelRGBA> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    // GL calls need the context on this thread, so the worker gives it up for the duration of the
    // read.
    if (m_Threaded != nullptr)
        m_Device->AcquireThreadOwnership();
    GLint savedRead = 0, savedDraw = 0;
    // On ES 3 this query returns the draw binding. The read binding is separate and is saved by
    // its own query.
    gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedDraw);
    if (Version() == 3)
        gGL.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &savedRead);
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, m_BackBuffer.Framebuffer());
    gGL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gGL.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Binding GL_FRAMEBUFFER on ES 3 sets both the draw and the read binding, so the read binding
    // has to be restored after it.
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedDraw));
    if (Version() == 3)
        gGL.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(savedRead));
    if (m_Threaded != nullptr)
        m_Device->ReleaseThreadOwnership();
    return pixels;
}

void GLESDeviceFixture::SetDefaultStates()
{
    GfxDevice& device = Device();
    GfxBlendState blend = {};
    // One and zero with add make the source replace the target: 0.25 drawn over 0.75 gives 0.25 *
    // 1 + 0.75 * 0 = 0.25.
    blend.srcBlend = blend.srcBlendAlpha = kBlendOne;
    blend.dstBlend = blend.dstBlendAlpha = kBlendZero;
    blend.blendOp = blend.blendOpAlpha = kBlendOpAdd;
    blend.renderTargetWriteMask = 15;
    blend.alphaTest = kFuncDisabled;
    device.SetBlendState(device.CreateBlendState(blend), 0.0f);
    GfxDepthState depth = {};
    depth.depthWrite = false;
    depth.depthFunc = kFuncDisabled;
    device.SetDepthState(device.CreateDepthState(depth));
    GfxRasterState raster = {};
    raster.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxStencilState stencil = {};
    stencil.readMask = stencil.writeMask = 255;
    // The test always passes and every operation keeps the stored value, so drawing leaves the
    // stencil buffer as it was.
    stencil.stencilFuncFront = stencil.stencilFuncBack = kFuncAlways;
    stencil.stencilPassOpFront = stencil.stencilPassOpBack = kStencilOpKeep;
    stencil.stencilFailOpFront = stencil.stencilFailOpBack = kStencilOpKeep;
    stencil.stencilZFailOpFront = stencil.stencilZFailOpBack = kStencilOpKeep;
    device.SetStencilState(device.CreateStencilState(stencil), 0);
}

void GLESDeviceFixture::SetUp2D()
{
    GfxDevice& device = Device();
    RenderSurfaceHandle color = device.GetBackBufferColorSurface();
    device.SetRenderTargets(1, &color, device.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    device.SetViewport(0, 0, kBackBufferSize, kBackBufferSize);
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    SetDefaultStates();
}

void GLESDeviceFixture::DrawQuad(float x0, float y0, float x1, float y1, const float color[4], float z)
{
    // Replaces the current stage, so a texture set earlier with SetTextureStage has to be set
    // again after this draw.
    ClearTextureStages();
    GfxDevice& device = Device();
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(color[0], color[1], color[2], color[3]);
    // The corners go round the edge of the quad, clockwise with y up when x0 < x1 and y0 < y1. The
    // winding matters to a test that turns culling on.
    device.ImmediateVertex(x0, y0, z);
    device.ImmediateVertex(x0, y1, z);
    device.ImmediateVertex(x1, y1, z);
    device.ImmediateVertex(x1, y0, z);
    device.ImmediateEnd();
}

// Source0 takes bits 16 to 23, the operation bits 8 to 15 and source1 bits 0 to 7: operation 1
// with sources 2 and 3 gives 0x01020103. Nothing is masked, so a value above 255 would spill into
// the next field.
uint32_t CombinerDescriptor(int operation, int source0, int source1)
{
    return (1u << 24) | (static_cast<uint32_t>(source0) << 16) | (static_cast<uint32_t>(operation) << 8) |
           static_cast<uint32_t>(source1);
}

// Source2 takes the place of the operation, and bit 15 marks the interpolation: sources 1, 2 and 3
// give 0x01018302. Source2 has to stay below 128 to keep clear of that bit.
uint32_t LerpDescriptor(int source0, int source1, int source2)
{
    return (1u << 24) | (static_cast<uint32_t>(source0) << 16) | 0x8000u | (static_cast<uint32_t>(source2) << 8) |
           static_cast<uint32_t>(source1);
}

// The vector has to hold width * height pixels, since the byte count comes from the vector and the
// size from the arguments: 2 x 2 pixels make 16 bytes. The fixture keeps no record of the texture,
// so deleting it is up to the caller.
TextureID GLESDeviceFixture::CreateTexture(int width, int height, const std::vector<PixelRGBA>& pixels)
{
    GfxDevice& device = Device();
    const TextureID texture = device.CreateTextureID();
    // The upload is given a non-const pointer, so it gets a copy and the caller's pixels stay
    // const.
    std::vector<PixelRGBA> copy = pixels;
    device.UploadTexture2D(texture, kTexDim2D, reinterpret_cast<uint8_t*>(copy.data()),
                           static_cast<int>(copy.size() * sizeof(PixelRGBA)), width, height, kTexFormatRGBA32, 1, 0, 0,
                           0, 0);
    device.SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
    return texture;
}

void GLESDeviceFixture::SetTextureStage(TextureID texture, uint32_t colorCombiner, uint32_t alphaCombiner,
                                        const float constant[4], TextureDimension dimension)
{
    GfxDevice& device = Device();
    // The old combiners go before m_Stage is replaced, because they were created from the binding
    // it holds.
    if (m_Combiners.IsValid())
        device.DeleteTextureCombiners(m_Combiners);
    // The binding is a member rather than a local so that it lives as long as the combiners
    // created from it.
    m_Stage = std::make_unique<Facetry::TextureBinding>();
    m_Stage->combColor = colorCombiner;
    m_Stage->combAlpha = alphaCombiner;
    m_Combiners = device.CreateTextureCombiners(1, m_Stage.get(), nullptr, true, false);
    TexEnvData data = {};
    data.textureID = texture;
    // The dimension sits in the low four bits and the texture generation mode starts at bit 4, so
    // the dimension has to stay below 16.
    data.flags = static_cast<uint16_t>(dimension | (kTexGenNone << 4) | kTexEnvFlagIdentityMatrix);
    data.matrix = Matrix4x4f::identity;
    const Vector4f color(constant[0], constant[1], constant[2], constant[3]);
    static_cast<GfxThreadableDevice&>(device).SetTextureCombinersThreadable(m_Combiners, &data, &color);
}

void GLESDeviceFixture::ClearTextureStages()
{
    GfxDevice& device = Device();
    if (m_Combiners.IsValid())
        device.DeleteTextureCombiners(m_Combiners);
    m_Stage.reset();
    // Having no stages still yields a handle, which the next stage change or TearDown deletes.
    m_Combiners = device.CreateTextureCombiners(0, nullptr, nullptr, true, false);
    static_cast<GfxThreadableDevice&>(device).SetTextureCombinersThreadable(m_Combiners, nullptr, nullptr);
}

// Draws with whatever stage is current, so SetTextureStage has to come first, with no DrawQuad in
// between.
void GLESDeviceFixture::DrawTexturedQuad(float x0, float y0, float x1, float y1, const float color[4], float u0,
                                         float v0, float u1, float v1)
{
    GfxDevice& device = Device();
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(color[0], color[1], color[2], color[3]);
    // In immediate mode a texture coordinate applies to the vertices after it, so each one is set
    // before its corner.
    device.ImmediateTexCoordAll(u0, v0, 0.0f);
    device.ImmediateVertex(x0, y0, 0.0f);
    device.ImmediateTexCoordAll(u0, v1, 0.0f);
    device.ImmediateVertex(x0, y1, 0.0f);
    device.ImmediateTexCoordAll(u1, v1, 0.0f);
    device.ImmediateVertex(x1, y1, 0.0f);
    device.ImmediateTexCoordAll(u1, v0, 0.0f);
    device.ImmediateVertex(x1, y0, 0.0f);
    device.ImmediateEnd();
}
