// The Metal device as a whole over the recording stand-in: creation and
// the "no Metal" fallback, the frame cycle and shell hooks, a draw as the
// exact encoder trace it leaves, buffer updates while the stand-in GPU
// still holds a frame, texture uploads and read-back. Tests named
// MetalCompletion* drive the stand-in's completion thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "External/facetry/Library/ParserRecords.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/ShaderErrors.h"
#include "External/facetry/Library/SubProgram.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/MetalTextureEntry.h"
#include "Runtime/GfxDevice/metal/DisplaySurfaceMetal.h"
#include "Runtime/GfxDevice/metal/FfpShaderGeneratorMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/GfxDevice/metal/VBOMetal.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// The shell's side of the Metal device for these tests.
std::shared_ptr<mtlshim::Device> s_MetalShellDevice;
std::shared_ptr<mtlshim::CommandQueue> s_MetalShellQueue;
// Counts the calls of VexelStartFrameRendering since the last launch, so a test can tell how often
// the device asked the shell to start a frame.
int s_MetalShellStartNotices = 0;
// The display whose drawable each new Metal frame acquires, when set.
VexelDisplaySurfaceMTL* s_MetalShellDisplay = nullptr;
}  // namespace

// Stands outside the unnamed namespace, with C linkage, so that the engine's code can link to it.
// It lends a plain pointer; ownership stays with s_MetalShellDevice, and the result is null when
// the launch found no Metal.
extern "C" mtlshim::Device* VexelGetMetalDevice()
{
    return s_MetalShellDevice.get();
}

extern "C" mtlshim::CommandQueue* VexelGetMetalCommandQueue()
{
    return s_MetalShellQueue.get();
}

// The player's screenshot request: when set, the capture notes the width
// of the target the engine had current.
bool s_MetalScreenshotRequested = false;
// One entry for each capture taken. A width of -1 would mean that no Metal device existed at that
// moment.
std::vector<int> s_MetalScreenshotWidths;

namespace
{
// The layers above the device as these tests stand them in: a 64 by 32
// main screen, the screenshot above, an engine window whose every change
// is noted, and drawn clears counted.
Rectf s_MetalTestWindow;
// Grows with each SetWindowRect and is emptied by the tests that compare it, so its length also
// serves as a clock for what came before what.
std::vector<Rectf> s_MetalTestWindowsSet;
int s_MetalTestQuadClears = 0;
// Each resolved-frame notice, with how many window changes came before it.
std::vector<size_t> s_MetalTestResolvedAfterWindows;

// What the device asks of the engine above it, answered from the statics of this file. Tests steer
// it through those statics and read back what it noted, so a test that sets one has to put it back
// or clear it for the next.
class MetalTestDeviceHost final : public IMetalDeviceHost
{
public:
    void InitMainScreenRendering(int* width, int* height) override
    {
        *width = 64;
        *height = 32;
    }
    bool IsCaptureScreenshotRequested() override { return s_MetalScreenshotRequested; }
    void CaptureScreenshot() override
    {
        // The width tells which target was current: 16 for the engine's own small rendering in the
        // display tests, 32 for the drawable.
        s_MetalScreenshotWidths.push_back(GetMetalDevice() != nullptr ? GetMetalDevice()->GetCurrentTargetWidth()
                                                                      : -1);
    }
    bool GetWindowRect(Rectf& rect) override
    {
        rect = s_MetalTestWindow;
        return true;
    }
    // Keeps the rectangle as well as noting it, so a caller that saves the window with
    // GetWindowRect, changes it and restores it gets its own value back.
    void SetWindowRect(const Rectf& rect) override
    {
        s_MetalTestWindow = rect;
        s_MetalTestWindowsSet.push_back(rect);
    }
    void ClearByDrawingQuad(uint32_t, const float*, float, int) override { ++s_MetalTestQuadClears; }
    // Stores the number of window changes so far instead of a plain count. A blit changes the
    // window twice, so a stored 2 means the notice came after the blit, and 0 that there was none.
    void FrameResolved() override { s_MetalTestResolvedAfterWindows.push_back(s_MetalTestWindowsSet.size()); }
};

MetalTestDeviceHost s_MetalTestDeviceHost;
// The comma expression installs the host while statics are set up, before any test runs. The host
// object and the vectors it writes to are defined above it in this file and therefore exist by
// then.
const bool s_MetalTestDeviceHostInstalled = (SetIMetalDeviceHost(&s_MetalTestDeviceHost), true);
}  // namespace

// The device's BeginFrame arrives here. With a display set, the drawable for the frame is acquired
// at this point; MetalDeviceTest leaves the display null because its StartFrame supplies the back
// buffer itself.
void VexelStartFrameRendering()
{
    ++s_MetalShellStartNotices;
    if (s_MetalShellDisplay != nullptr)
        PrepareRenderingMTL(*s_MetalShellDisplay);
}

namespace
{
// The shell's launch: the system device (none where Metal is missing) and
// its queue.
void LaunchMetalShell()
{
    s_MetalShellDevice = mtlshim::CreateSystemDefaultDevice();
    // Without a system device there is no queue either, and both accessors above then return null.
    s_MetalShellQueue = s_MetalShellDevice ? s_MetalShellDevice->newCommandQueue() : nullptr;
    s_MetalShellStartNotices = 0;
}

void ShutdownMetalShell()
{
    // The queue goes before the device that made it, the reverse of the launch.
    s_MetalShellQueue.reset();
    s_MetalShellDevice.reset();
}

// A device over a back buffer that the test owns, with no display surface. StartFrame and EndFrame
// play the shell's part for one frame, NewTrace reads what was encoded since it was last called,
// and MakeTriangleMesh builds the geometry. Tests that don't need the GPU to finish drop the
// command buffer with metal::PrepareEndFrame instead of calling EndFrame.
class MetalDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Availability is switched on before the launch, since the launch asks for the system
        // device at once. A test that turned it off can't affect this one.
        mtlshim::SetMetalAvailable(true);
        LaunchMetalShell();
        device.reset(static_cast<GfxDeviceMetal*>(CreateMetalGfxDevice()));
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // device without checking it.
        ASSERT_NE(device, nullptr);
        // The global must name this device because free functions such as
        // Metal_RegisterDummyTexture2D and GetMetalDevice work on whichever device is current.
        SetGfxDevice(device.get());
        // The shell's back buffer: a BGRA colour texture and a depth one.
        mtlshim::TextureDescriptor desc;
        // The same 64 by 32 that the host reports as the main screen, so the device's idea of the
        // screen and the real back buffer agree.
        desc.width = 64;
        desc.height = 32;
        desc.pixelFormat = metal::kPixelBGRA8Unorm;
        backColor.metal.texture = s_MetalShellDevice->newTextureWithDescriptor(desc);
        // Labels are how the trace names an object. Without one it appears as "unlabelled", so a
        // test that wants to recognise a texture or buffer has to label it first.
        backColor.metal.texture->label = "drawable";
        backColor.metal.width = 64;
        backColor.metal.height = 32;
        backColor.metal.colorSurface = true;
        desc.pixelFormat = metal::kPixelDepth32Float;
        // The descriptor is reused with just the pixel format changed, so colour and depth have
        // the same size, as attachments of one pass.
        backDepth.metal.texture = s_MetalShellDevice->newTextureWithDescriptor(desc);
        backDepth.metal.texture->label = "depth";
        backDepth.metal.width = 64;
        backDepth.metal.height = 32;
    }
    void TearDown() override
    {
        // Completions that a test held back are let go before the wait, so that the wait has
        // nothing left to hang on. After it no completion handler is still running while the
        // device is taken down.
        if (s_MetalShellQueue)
            s_MetalShellQueue->ReleaseCompletions();
        if (s_MetalShellQueue)
            s_MetalShellQueue->WaitIdle();
        // The global is cleared before the device is destroyed, so nothing can reach a dead device
        // through it. A test may already have reset the device itself; resetting an empty pointer
        // does nothing.
        SetGfxDevice(nullptr);
        device.reset();
        // The engine's own reference to the Metal device is dropped before the shell gives up its
        // one.
        metal::g_Device.reset();
        ShutdownMetalShell();
    }
    void StartFrame(int frame)
    {
        // The surfaces and the frame number are handed over first, because BeginFrame works on the
        // back buffer of the frame that metal::StartFrame set up. The two records are passed by
        // address and so have to outlive the frame.
        metal::StartFrame(&backColor, &backDepth, frame);
        device->BeginFrame();
    }
    // Presents, hands the command buffer over and commits it; the stand-in
    // GPU completes it on its own thread and reports the frame.
    void EndFrame(int frame)
    {
        device->PresentFrame();
        device->EndFrame();
        // Takes the buffer out of the device. A second call for the same frame would return null,
        // so it is kept here until it is committed.
        std::shared_ptr<mtlshim::CommandBuffer> buffer = metal::PrepareEndFrame();
        ASSERT_NE(buffer, nullptr);
        // The handler is added before the commit, as Metal demands. It captures the frame number
        // by value because it runs later, on the completion thread, when this function has
        // returned.
        buffer->addCompletedHandler([frame](mtlshim::CommandBuffer&) { metal::FinishedFrame(frame); });
        buffer->commit();
    }
    // Returns the lines recorded since the previous call and empties the record. A bare call, with
    // the result ignored, drops set-up noise before the part under test.
    std::vector<std::string> NewTrace()
    {
        std::vector<std::string> trace = s_MetalShellDevice->Trace();
        s_MetalShellDevice->ClearTrace();
        return trace;
    }
    // A mesh of positions only (stream 0, 12 bytes a vertex).
    MetalVBO* MakeTriangleMesh(const float* positions, int vertexCount, const uint16_t* indices, int indexCount)
    {
        auto* vbo = static_cast<MetalVBO*>(device->CreateVBO());
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        data.streams[0].channelMask = 1;
        data.streams[0].stride = 12;
        // The upload structures take non-const pointers, hence the casts. The constant arrays at
        // the end of this block are passed in this way.
        data.buffer = reinterpret_cast<uint8_t*>(const_cast<float*>(positions));
        data.bufferSize = vertexCount * 12;
        data.vertexCount = vertexCount;
        vbo->UpdateVertexData(data);
        IndexBufferData index;
        index.indices = const_cast<uint16_t*>(indices);
        index.count = indexCount;
        vbo->UpdateIndexData(index);
        return vbo;
    }

    std::unique_ptr<GfxDeviceMetal> device;
    // These records are the shell's property: the device gets their addresses in each StartFrame,
    // while the global back-buffer surfaces of the metal namespace are what render-target handles
    // refer to.
    RenderSurfaceRecordMetal backColor;
    RenderSurfaceRecordMetal backDepth;
};

const float kMetalTriangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
const uint16_t kMetalTriangleIndices[3] = {0, 1, 2};
}  // namespace

TEST(MetalDeviceCreation, WithoutMetalNoDeviceIsMadeAndSetUpFallsBack)
{
    mtlshim::SetMetalAvailable(false);
    LaunchMetalShell();
    {
        ScopedLogCapture log;
        // Creation gets as far as asking the host for the screen size, which is logged, and gives
        // up before the caps are filled.
        EXPECT_EQ(CreateMetalGfxDevice(), nullptr);
        EXPECT_EQ(log.Count("Init: screen size 64x32"), 1);
        EXPECT_EQ(log.Count("Initializing Metal device caps"), 0);
    }
    // The set-up has no device for the Metal interface; the shell's next
    // choice is OpenGL ES.
    EXPECT_EQ(GetRendererForSelectedInterface(4), kGfxRendererMetal);
    EXPECT_EQ(CreateRealGfxDevice(kGfxRendererMetal, false), nullptr);
    // Availability is process-wide and is restored for the tests that follow.
    mtlshim::SetMetalAvailable(true);
    ShutdownMetalShell();
}

TEST_F(MetalDeviceTest, CreationFillsTheCapsAndTheRendererId)
{
    EXPECT_EQ(device->GetRenderer(), kGfxRendererMetal);
    EXPECT_EQ(gGraphicsCaps.vendorString, "Apple");
    EXPECT_EQ(gGraphicsCaps.rendererString, s_MetalShellDevice->name);
    EXPECT_EQ(gGraphicsCaps.versionString, "Metal");
    EXPECT_EQ(gGraphicsCaps.shaderLevel, 30);
    EXPECT_EQ(gGraphicsCaps.maxTextureSize, 4096);
    EXPECT_EQ(gGraphicsCaps.maxMRTs, 4);
    EXPECT_TRUE(gGraphicsCaps.supportsTextureFormat[32]);   // PVRTC RGB 4 bpp
    EXPECT_TRUE(gGraphicsCaps.supportsTextureFormat[45]);   // ETC2 RGB
    EXPECT_FALSE(gGraphicsCaps.supportsTextureFormat[10]);  // DXT1
    EXPECT_FALSE(gGraphicsCaps.supportsRenderTextureFormat[1]);
    EXPECT_TRUE(gGraphicsCaps.supportsRenderTextureFormat[0]);
    EXPECT_EQ(device->GetPresentMode(), 1);
    EXPECT_TRUE(device->IsValidState());
    // The native device is the one the shell created; the engine does not make a second one for
    // itself.
    EXPECT_EQ(device->GetNativeGfxDevice(), s_MetalShellDevice.get());
}

// The placeholder entry the camera texture calls reaches the device that
// exists: a 4 x 4 BGRA texture recorded under the id, one for every id;
// with no Metal device it does nothing.
TEST_F(MetalDeviceTest, ThePlaceholderEntryRecordsOneSmallTextureUnderEachId)
{
    // The id must be free at the start, otherwise the record found later would prove nothing.
    ASSERT_EQ(device->GetTextures().Find(71), nullptr);
    Metal_RegisterDummyTexture2D(71);
    Metal_RegisterDummyTexture2D(72);
    TexturesMetal::TextureRecord* first = device->GetTextures().Find(71);
    TexturesMetal::TextureRecord* second = device->GetTextures().Find(72);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->texture, nullptr);
    // Both ids share one texture object, so further placeholders cost a record but no further
    // texture.
    EXPECT_EQ(first->texture, second->texture);
    EXPECT_EQ(first->texture->descriptor.width, 4);
    EXPECT_EQ(first->texture->descriptor.height, 4);
    EXPECT_EQ(first->texture->descriptor.pixelFormat, metal::kPixelBGRA8Unorm);
    // The order matters for the last call: with the global cleared, the entry finds no current
    // device, rather than one that has been destroyed.
    SetGfxDevice(nullptr);
    device.reset();
    Metal_RegisterDummyTexture2D(73);  // no device: nothing, and no crash
}

TEST_F(MetalDeviceTest, TheFrameCycleHandsTheCommandBufferOverOnce)
{
    StartFrame(1);
    EXPECT_NE(VexelGetCommandBufferMetal(), nullptr);
    device->BeginFrame();  // a second BeginFrame of one frame sends no second notice
    EXPECT_EQ(s_MetalShellStartNotices, 1);
    EXPECT_TRUE(device->IsInsideFrame());
    device->PresentFrame();
    device->EndFrame();
    EXPECT_FALSE(device->IsInsideFrame());
    std::shared_ptr<mtlshim::CommandBuffer> buffer = metal::PrepareEndFrame();
    EXPECT_NE(buffer, nullptr);
    // The hand-over moves the buffer out, so a second request for the same frame gets null and the
    // accessor for the current buffer is empty too.
    EXPECT_EQ(metal::PrepareEndFrame(), nullptr);
    EXPECT_EQ(VexelGetCommandBufferMetal(), nullptr);
    // After the frame has ended, the size of the back buffer is still reported.
    EXPECT_EQ(device->GetCurrentTargetWidth(), 64);
    EXPECT_EQ(device->GetCurrentTargetHeight(), 32);
    StartFrame(2);
    EXPECT_EQ(s_MetalShellStartNotices, 2);
    EXPECT_EQ(metal::buffer::g_CurFrame, 2);
    // Frame 2 is closed without a commit: the returned buffer is simply dropped, which is enough
    // for a test that doesn't wait for completion.
    device->PresentFrame();
    metal::PrepareEndFrame();
}

// Setting the view discards the world matrix set earlier, so GetMatrix returns the bare view.
// Callers have to set the view first and the world after it.
TEST_F(MetalDeviceTest, GetMatrixAfterAViewChangeIsTheViewMatrix)
{
    Matrix4x4f world, view;
    world.SetTranslate(Vector3f(5, 6, 7));
    view.SetTranslate(Vector3f(1, 2, 3));
    device->SetWorldMatrix(world.GetPtr());
    device->SetViewMatrix(view.GetPtr());
    float mv[16];
    device->GetMatrix(mv);
    EXPECT_EQ(std::memcmp(mv, view.GetPtr(), sizeof(mv)), 0);
    // Now both count. The translations add up: x is 5 + 1 = 6 and z is 7 + 3 = 10, at elements 12
    // and 14 of the column-major matrix.
    device->SetWorldMatrix(world.GetPtr());
    device->GetMatrix(mv);
    EXPECT_FLOAT_EQ(mv[12], 6.0f);
    EXPECT_FLOAT_EQ(mv[14], 10.0f);
}

TEST_F(MetalDeviceTest, ADrawEndsUpAsTheExactEncoderTrace)
{
    StartFrame(1);
    const float black[4] = {0, 0, 0, 1};
    // Opens the render pass before the trace is emptied, so the lines compared later are those of
    // the texture binding and the draw alone.
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    MetalVBO* vbo = MakeTriangleMesh(kMetalTriangle, 3, kMetalTriangleIndices, 3);
    vbo->GetStreamBuffer(0)->label = "mesh";
    vbo->GetIndexBuffer()->label = "indices";
    uint8_t texels[4 * 4] = {};
    device->UploadTexture2D(40, kTexDim2D, texels, sizeof(texels), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    device->SetTextureParams(40, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, 0);
    device->SetTextureName(40, "checker");
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    // Creating the mesh and the texture also leaves lines; they are dropped here.
    NewTrace();
    device->SetTexture(kShaderFragment, 0, 0, 40, kTexDim2D, 0.0f);
    device->SetTexture(kShaderFragment, 0, 0, 40, kTexDim2D, 0.0f);  // bound already: nothing encoded
    // The draw writes its own per-draw constants (no BeforeDrawCall from
    // here): once the pipeline is looked up, before it is set.
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    // The order is part of the check. Vertex stream 0 sits in slot 1 because slot 0 holds the
    // constants. The fragment constants start at 1424, the size of the vertex block: 12 * 64 + 41
    // * 16. In the last line come the primitive type (3, triangles), the index count, the index
    // type (0, 16 bits), the buffer and its offset.
    const std::vector<std::string> expected = {
        "newSamplerState Sampler_flt1_wrap1",
        "setFragmentTexture checker 0",
        "setFragmentSamplerState Sampler_flt1_wrap1 0",
        "setVertexBuffer mesh 0 1",
        "newLibraryWithSource",
        "newRenderPipelineState ",
        "setVertexBuffer ConstBuffer_1 0 0",
        "setFragmentBuffer ConstBuffer_1 1424 0",
        "setRenderPipelineState unlabelled",
        "newDepthStencilState DepthState_#0",
        "setDepthStencilState DepthState_#0",
        "setStencilReferenceValue 4294967295",
        "drawIndexedPrimitives 3 3 0 indices 0",
    };
    EXPECT_EQ(NewTrace(), expected);

    EXPECT_EQ(device->GetRenderState().GetPipelineCount(), 1u);

    // The same draw again: its fixed-function constants are laid out anew,
    // past the copy the first draw left for the next one; nothing else is
    // bound again.
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    // One vertex and fragment pair takes 1424 + 144 = 1568 bytes, and copies lie 1600 apart. The
    // first draw used the one at 0 and left a copy at 1600, so this one lands at 3200, with its
    // fragment part at 3200 + 1424 = 4624.
    const std::vector<std::string> again = {
        "setVertexBuffer ConstBuffer_1 3200 0",
        "setFragmentBuffer ConstBuffer_1 4624 0",
        "drawIndexedPrimitives 3 3 0 indices 0",
    };
    EXPECT_EQ(NewTrace(), again);
    // Both draws count with one triangle apiece, including the second, for which hardly anything
    // was encoded.
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 2);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().triangles, 2);
    device->DeleteVBO(vbo);
    EndFrame(1);
}

TEST_F(MetalDeviceTest, TheFirstClearOpensThePassWithClearActionsAndPresentEndsIt)
{
    StartFrame(1);
    NewTrace();
    const float red[4] = {1, 0, 0, 1};
    // A clear doesn't encode a command of its own here. It becomes the load action of the pass
    // that it opens, for colour and depth alike.
    device->Clear(kGfxClearColor | kGfxClearDepth, red, 1.0f, 0);
    mtlshim::RenderCommandEncoder* encoder = device->GetEncoder();
    ASSERT_NE(encoder, nullptr);
    EXPECT_EQ(encoder->descriptor.colorAttachments[0].loadAction, mtlshim::kLoadClear);
    EXPECT_EQ(encoder->descriptor.colorAttachments[0].storeAction, mtlshim::kStoreStore);
    EXPECT_EQ(encoder->descriptor.colorAttachments[0].texture, backColor.metal.texture);
    EXPECT_EQ(encoder->descriptor.depthAttachment.loadAction, mtlshim::kLoadClear);
    // The same targets again keep the pass open.
    RenderSurfaceHandle color(&metal::g_BackBufferColorSurface);
    device->SetRenderTargets(1, &color, RenderSurfaceHandle(&metal::g_BackBufferDepthSurface), 0, kCubeFacePX);
    // Pointer equality shows that no new encoder was made. Ending a pass for an unchanged target
    // would force a store and a load of the whole attachment.
    EXPECT_EQ(device->GetEncoder(), encoder);
    device->PresentFrame();
    // Presenting closes the pass, which is visible both in the missing encoder and in the last
    // line of the trace.
    EXPECT_EQ(device->GetEncoder(), nullptr);
    const std::vector<std::string> trace = NewTrace();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "endEncoding");
    metal::PrepareEndFrame();
}

// Nothing drawn earlier in the frame has to be kept, so the pass opens with a don't-care load,
// which spares reading the old contents. Compare the load action after a screenshot, where the
// pass is reopened in mid-frame.
TEST_F(MetalDeviceTest, ADrawWithoutAClearOnTheBackBufferDoesNotLoadIt)
{
    StartFrame(1);
    MetalVBO* vbo = MakeTriangleMesh(kMetalTriangle, 3, kMetalTriangleIndices, 3);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    ASSERT_NE(device->GetEncoder(), nullptr);
    EXPECT_EQ(device->GetEncoder()->descriptor.colorAttachments[0].loadAction, mtlshim::kLoadDontCare);
    device->DeleteVBO(vbo);
    device->PresentFrame();
    metal::PrepareEndFrame();
}

// Tells two kinds of missing indices apart: a mesh that got none is skipped silently, and one
// whose indices were taken away later is skipped with a message. Neither counts as a draw call.
TEST_F(MetalDeviceTest, MeshBuffersWithoutIndicesDrawNothingAndDroppedOnesAreLogged)
{
    StartFrame(1);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    MetalVBO* never = MakeTriangleMesh(kMetalTriangle, 3, nullptr, 0);
    MetalVBO* dropped = MakeTriangleMesh(kMetalTriangle, 3, kMetalTriangleIndices, 3);
    // An empty IndexBufferData releases the index buffer that the mesh had.
    dropped->UpdateIndexData(IndexBufferData());
    NewTrace();
    {
        ScopedLogCapture log;
        never->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
        EXPECT_TRUE(log.Lines().empty());
        dropped->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
        EXPECT_EQ(log.Count("metal: VB or IB is null"), 1);
        VertexStreamData out;
        // The mesh has stream 0 alone, so mapping stream 2 fails with a message and returns false
        // instead of handing out a pointer.
        EXPECT_FALSE(never->MapVertexStream(out, 2));
        EXPECT_EQ(log.Count("metal: attempt to map null vertex buffer"), 1);
    }
    // Indices past the end of the buffer (a damaged mesh) are not drawn.
    MetalVBO* mesh = MakeTriangleMesh(kMetalTriangle, 3, kMetalTriangleIndices, 3);
    // Three indices starting at 4 would end beyond a buffer that holds three, so the draw is
    // dropped as a whole and not shortened.
    mesh->DrawVBO(channels, 4, 3, kPrimitiveTriangles, 0, 3);
    for (const std::string& line : NewTrace())
        EXPECT_EQ(line.find("draw"), std::string::npos) << line;
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 0);
    device->DeleteVBO(never);
    device->DeleteVBO(dropped);
    device->DeleteVBO(mesh);
    device->PresentFrame();
    metal::PrepareEndFrame();
}

TEST_F(MetalDeviceTest, AQuadMeshDrawsTwoTrianglesAQuadFromTheCustomRing)
{
    StartFrame(1);
    // The positions don't matter, since just the index expansion is checked; eight vertices of
    // zeros serve for two quads.
    const float positions[8 * 3] = {};
    const uint16_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    MetalVBO* vbo = MakeTriangleMesh(positions, 8, quads, 8);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    vbo->DrawVBO(channels, 0, 8, kPrimitiveQuads, 0, 8);
    // The GPU has no quad primitive, so the indices are rewritten as triangles into a ring shared
    // by the meshes, and the draw reads them from there instead of from the mesh's own index
    // buffer.
    const metal::DynamicBuffer& ring = MetalVBO::CurrentCustomIB();
    ASSERT_TRUE(ring.buffer);
    const uint16_t* written = static_cast<const uint16_t*>(ring.buffer->contents());
    // Quad 0 1 2 3 becomes triangles 0 1 2 and 0 2 3, and the second quad follows the same pattern
    // from 4 on.
    const uint16_t expected[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(std::memcmp(written, expected, sizeof(expected)), 0);
    const std::vector<std::string> trace = NewTrace();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "drawIndexedPrimitives 3 12 0 unlabelled 0");
    // The twelve indices take 24 bytes, yet the ring moves on to 64, so the next write starts at
    // an aligned offset.
    EXPECT_EQ(ring.writeOffset, 64u);
    device->DeleteVBO(vbo);
    device->PresentFrame();
    metal::PrepareEndFrame();
}

TEST_F(MetalDeviceTest, DynamicChunksDrawByModeAndAnEmptyOneNotAtAll)
{
    StartFrame(1);
    DynamicVBO& dynamic = device->GetDynamicVBO();
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    void* vertices = nullptr;
    void* indices = nullptr;
    // Asks for four vertices and no indices: for quads, the six indices of the two triangles are
    // supplied by the device.
    ASSERT_TRUE(dynamic.GetChunk(1, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    std::memset(vertices, 0, 4 * 12);
    // Tells how much of the chunk was really filled. DrawChunk goes by these counts, not by the
    // sizes asked for.
    dynamic.ReleaseChunk(4, 0);
    NewTrace();
    dynamic.DrawChunk(channels);
    std::vector<std::string> trace = NewTrace();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "drawIndexedPrimitives 3 6 0 unlabelled 0");

    // Reserves room for a triangle but releases it with nothing used. The chunk is then empty, so
    // DrawChunk encodes nothing and the call count stays at 1.
    ASSERT_TRUE(dynamic.GetChunk(1, 3, 3, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    dynamic.ReleaseChunk(0, 0);
    dynamic.DrawChunk(channels);
    EXPECT_TRUE(NewTrace().empty());
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 1);
    device->PresentFrame();
    metal::PrepareEndFrame();
}

TEST_F(MetalDeviceTest, ImmediateTrianglesGoThroughTheDynamicBuffer)
{
    StartFrame(1);
    device->ImmediateBegin(kPrimitiveTriangles);
    device->ImmediateColor(1, 0, 0, 1);
    for (int i = 0; i < 3; ++i)
        device->ImmediateVertex(float(i), 0, 0);
    // Emptied after the vertices are given and before ImmediateEnd, because the vertices are
    // gathered in between and it is the end call that draws them.
    NewTrace();
    device->ImmediateEnd();
    const std::vector<std::string> trace = NewTrace();
    ASSERT_FALSE(trace.empty());
    // A draw without an index buffer: primitive type 3, first vertex 0, three vertices.
    EXPECT_EQ(trace.back(), "drawPrimitives 3 0 3");
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().vertices, 3);
    device->PresentFrame();
    metal::PrepareEndFrame();
}

TEST(MetalFormats, EngineFormatsMapToPixelFormatsAndUploadFormats)
{
    // One conversion: the engine's format and colour space go in; the Metal pixel format and the
    // engine format that the data must have for the upload come out.
    struct Row
    {
        uint32_t format;
        bool sRGB;
        int pixel;
        uint32_t upload;
    };
    // Where the two columns of engine formats differ, the texels have to be converted before the
    // upload: 24-bit RGB is widened to RGBA, and ARGB is reordered to RGBA. Formats that Metal
    // can't take give kPixelInvalid and leave the upload format as it was. The sRGB form of the
    // PVRTC format is the next value after the linear one.
    const Row rows[] = {
        {kTexFormatAlpha8, false, metal::kPixelA8Unorm, kTexFormatAlpha8},
        {kTexFormatARGB4444, false, metal::kPixelABGR4Unorm, 13},
        {kTexFormatRGB24, false, metal::kPixelRGBA8Unorm, kTexFormatRGBA32},
        {kTexFormatARGB32, true, metal::kPixelRGBA8UnormSRGB, kTexFormatRGBA32},
        {kTexFormatBGRA32, false, metal::kPixelBGRA8Unorm, kTexFormatBGRA32},
        {kTexFormatBGRA32, true, metal::kPixelBGRA8UnormSRGB, kTexFormatBGRA32},
        {7, false, metal::kPixelB5G6R5Unorm, 7},
        {17, false, metal::kPixelRGBA16Float, 17},
        {33, true, metal::kPixelPVRTCRGBA4 + 1, 33},
        {47, false, metal::kPixelEACRGBA8, 47},
        {10, false, metal::kPixelInvalid, 10},  // DXT1
        {999, false, metal::kPixelInvalid, 999},
    };
    for (const Row& row : rows)
    {
        // Starts at 0 in each round so that a call that left the output unset would fail the
        // comparison.
        uint32_t upload = 0;
        EXPECT_EQ(metal::PixelFormat(row.format, row.sRGB, &upload), row.pixel) << row.format;
        EXPECT_EQ(upload, row.upload) << row.format;
    }
    // Render-texture formats are a separate numbering from texture formats, so 0 here is BGRA.
    // Values outside the table, below as well as above, give kPixelInvalid rather than an access
    // beyond it.
    EXPECT_EQ(metal::RenderTexturePixelFormat(0, false), metal::kPixelBGRA8Unorm);
    EXPECT_EQ(metal::RenderTexturePixelFormat(0, true), metal::kPixelBGRA8UnormSRGB);
    EXPECT_EQ(metal::RenderTexturePixelFormat(9, false), metal::kPixelRG11B10Float);
    EXPECT_EQ(metal::RenderTexturePixelFormat(21, false), metal::kPixelInvalid);
    EXPECT_EQ(metal::RenderTexturePixelFormat(-1, false), metal::kPixelInvalid);
    // 0 means no depth, 1 depth alone and 2 depth with stencil. The stencil is a format of its
    // own, so a depth-only request has to give an invalid one.
    EXPECT_EQ(metal::DepthPixelFormat(1), metal::kPixelDepth32Float);
    EXPECT_EQ(metal::DepthPixelFormat(0), metal::kPixelInvalid);
    EXPECT_EQ(metal::StencilPixelFormat(2), metal::kPixelStencil8);
    EXPECT_EQ(metal::StencilPixelFormat(1), metal::kPixelInvalid);
    // The way back is not an exact inverse: sRGB formats return their linear engine format, and
    // the 16-bit B5G6R5 returns BGRA32 instead of the 7 it came from.
    EXPECT_EQ(metal::VexelTextureFormat(metal::kPixelRGBA8UnormSRGB), uint32_t(kTexFormatRGBA32));
    EXPECT_EQ(metal::VexelTextureFormat(metal::kPixelRGBA16Float), 17u);
    EXPECT_EQ(metal::VexelTextureFormat(metal::kPixelB5G6R5Unorm), uint32_t(kTexFormatBGRA32));
}

TEST_F(MetalDeviceTest, UploadsAreHeldAsTheTextureContents)
{
    // ARGB source data is converted to RGBA; BGRA goes in as it is.
    const uint8_t argb[2 * 4] = {255, 10, 20, 30, 128, 40, 50, 60};
    device->UploadTexture2D(50, kTexDim2D, const_cast<uint8_t*>(argb), sizeof(argb), 2, 1, kTexFormatARGB32, 1, 0,
                            0, 0, 0);
    auto* texture = reinterpret_cast<mtlshim::Texture*>(device->GetNativeTexturePointer(50));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->descriptor.pixelFormat, metal::kPixelRGBA8Unorm);
    uint8_t read[8] = {};
    // Reads a region of 2 by 1 texels from level 0; the 8 is the length of a row in bytes.
    texture->getBytes(read, 8, 0, 0, 2, 1, 0);
    const uint8_t rgba[8] = {10, 20, 30, 255, 40, 50, 60, 128};
    EXPECT_EQ(std::memcmp(read, rgba, sizeof(read)), 0);

    const uint8_t bgra[4] = {1, 2, 3, 4};
    device->UploadTexture2D(51, kTexDim2D, const_cast<uint8_t*>(bgra), 4, 1, 1, kTexFormatBGRA32, 1, 0, 0, 0, 0);
    auto* second = reinterpret_cast<mtlshim::Texture*>(device->GetNativeTexturePointer(51));
    ASSERT_NE(second, nullptr);
    second->getBytes(read, 4, 0, 0, 1, 1, 0);
    EXPECT_EQ(std::memcmp(read, bgra, 4), 0);

    // A sub-rectangle goes into the existing texture.
    const uint8_t patch[4] = {9, 8, 7, 6};
    // Level 0, x 1, y 0, one texel. Both halves of the texture are compared below, so a write at
    // the wrong place would be noticed as well as a missing one.
    device->UploadTextureSubData2D(50, const_cast<uint8_t*>(patch), 4, 0, 1, 0, 1, 1, kTexFormatRGBA32, 0);
    texture->getBytes(read, 8, 0, 0, 2, 1, 0);
    EXPECT_EQ(std::memcmp(read + 4, patch, 4), 0);
    EXPECT_EQ(std::memcmp(read, rgba, 4), 0);
    // To an id without a record nothing happens.
    device->UploadTextureSubData2D(77, const_cast<uint8_t*>(patch), 4, 0, 0, 0, 1, 1, kTexFormatRGBA32, 0);
    // The call for the unknown id left no record behind: it must not create a texture of which
    // just a part was supplied.
    EXPECT_EQ(device->GetNativeTexturePointer(77), 0);

    // The same size again writes into the same texture; another size makes
    // a new one (the old one could not hold the data).
    device->UploadTexture2D(50, kTexDim2D, const_cast<uint8_t*>(argb), sizeof(argb), 2, 1, kTexFormatARGB32, 1, 0,
                            0, 0, 0);
    EXPECT_EQ(reinterpret_cast<mtlshim::Texture*>(device->GetNativeTexturePointer(50)), texture);
    std::vector<uint8_t> big(4 * 4 * 4, 7);
    device->UploadTexture2D(50, kTexDim2D, big.data(), int(big.size()), 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    auto* grown = reinterpret_cast<mtlshim::Texture*>(device->GetNativeTexturePointer(50));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->descriptor.width, 4);
    uint8_t corner[4] = {};
    // The far corner at (3, 3) shows that the whole of the larger image arrived, not just the part
    // that the former size covered.
    grown->getBytes(corner, 4, 3, 3, 1, 1, 0);
    EXPECT_EQ(corner[0], 7);

    device->DeleteTexture(50);
    EXPECT_EQ(device->GetNativeTexturePointer(50), 0);
}

TEST_F(MetalDeviceTest, MipSkippingKeepsLevelsOfAtLeastEightPixels)
{
    struct Row
    {
        int width, height, mips, skip;
        int expectedWidth;
    };
    // Worked through: 64 with 2 levels skipped is 16. 32 with 3 skipped would be 4, under the
    // limit of 8, so 2 are skipped and 8 remains. For 16 by 8, one level down is 8 by 4, and the
    // height rules it out.
    const Row rows[] = {
        {64, 64, 7, 2, 16},
        {32, 32, 6, 3, 8},
        {32, 32, 6, 5, 8},   // a skip that would leave 2 x 2 skips fewer
        {16, 8, 5, 2, 16},   // no level of 8 x 8 below the first
        {64, 64, 1, 3, 64},  // one level only
    };
    // A fresh id for each row, so that each upload creates its texture instead of meeting the one
    // of the row before.
    TextureID id = 60;
    for (const Row& row : rows)
    {
        // Twice the first level's bytes is more than a full mip chain needs, as the chain's sum
        // stays below that.
        std::vector<uint8_t> data(static_cast<size_t>(row.width) * row.height * 4 * 2, 0);
        device->UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), row.width, row.height, kTexFormatRGBA32,
                                row.mips, 0, row.skip, 0, 0);
        auto* texture = reinterpret_cast<mtlshim::Texture*>(device->GetNativeTexturePointer(id));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->descriptor.width, row.expectedWidth) << row.width << " skip " << row.skip;
        ++id;
    }
}

TEST_F(MetalDeviceTest, AScreenshotReadsWhatTheBackBufferHoldsBottomRowFirst)
{
    StartFrame(1);
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearColor, black, 1.0f, 0);
    // What the stand-in GPU "drew": BGRA texels of two rows at the top
    // left (rows top first, as the texture keeps them).
    const uint8_t top[4] = {3, 2, 1, 255};      // BGRA of (1, 2, 3)
    const uint8_t second[4] = {30, 20, 10, 255};
    // Texture rows count from the top, so these texels are written at y 0 and y 1, while the
    // screenshot below counts its rows from the bottom.
    backColor.metal.texture->replaceRegion(0, 0, 1, 1, 0, 0, top, 4);
    backColor.metal.texture->replaceRegion(0, 1, 1, 1, 0, 0, second, 4);
    uint8_t rgba[2 * 4] = {};
    // The bottom-left origin: rows 30 and 31 of 32 are the top two.
    ASSERT_TRUE(device->CaptureScreenshot(0, 30, 1, 2, rgba));
    // The lower of the two rows comes first in the result, and the channels have been swapped from
    // BGRA to RGBA.
    const uint8_t expected[8] = {10, 20, 30, 255, 1, 2, 3, 255};
    EXPECT_EQ(std::memcmp(rgba, expected, sizeof(expected)), 0);
    // The frame went to the GPU; a new command buffer records the rest,
    // and the next draw's pass loads what was drawn.
    EXPECT_NE(VexelGetCommandBufferMetal(), nullptr);
    // The target is still selected but has no open pass, so the next draw or clear opens one by
    // itself.
    EXPECT_EQ(device->GetRenderTargets().GetState(), RenderTargetsMetal::kTargetChosen);
    // A rectangle outside the target is refused.
    EXPECT_FALSE(device->CaptureScreenshot(60, 0, 8, 8, rgba));
    device->PresentFrame();
    metal::PrepareEndFrame();
}

TEST_F(MetalDeviceTest, ReadbackBlitsIntoTheImageAtItsPosition)
{
    StartFrame(1);
    const uint8_t texel[4] = {0, 0, 255, 255};  // BGRA red
    // Row 31 of the texture is the bottom one, which read-back addresses as y 0.
    backColor.metal.texture->replaceRegion(0, 31, 1, 1, 0, 0, texel, 4);
    // Makes the global back-buffer record name the texture that was just written, so the read-back
    // looks at this texel.
    metal::g_BackBufferColorSurface.metal.texture = backColor.metal.texture;
    Image image(2, 2, kTexFormatRGBA32);
    std::memset(image.GetImageData(), 0, 16);
    // Reads one pixel from (0, 0) of the target into (1, 1) of the image.
    ASSERT_TRUE(device->ReadbackImage(image, 0, 0, 1, 1, 1, 1));
    // One row down and one RGBA pixel, 4 bytes, to the right. The first pixel is compared too, to
    // show that nothing outside the destination was touched.
    const uint8_t* at = image.GetImageData() + image.GetRowBytes() + 4;
    EXPECT_EQ(at[0], 255);
    EXPECT_EQ(at[1], 0);
    EXPECT_EQ(at[3], 255);
    EXPECT_EQ(image.GetImageData()[0], 0);
    device->PresentFrame();
    metal::PrepareEndFrame();
}

TEST_F(MetalDeviceTest, DestroyingTheCurrentTargetFallsBackToTheBackBuffer)
{
    // Three surfaces with different sample requests show the clamping to 1..4. Then the colour and
    // depth pair is made current and destroyed while in use, which must leave the device with a
    // target it can still draw to.
    StartFrame(1);
    RenderSurfaceHandle color = device->CreateRenderColorSurface(70, 16, 16, 8, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 16, 16, 8, kTexDim2D, 2, 0);
    RenderSurfaceHandle single = device->CreateRenderDepthSurface(0, 16, 16, 0, kTexDim2D, 1, 0);
    ASSERT_TRUE(color.IsValid());
    EXPECT_EQ(color.object->samples, 4);   // 8 asked, 4 at most
    EXPECT_EQ(single.object->samples, 1);  // 0 asked
    device->DestroyRenderSurface(single);
    // A colour surface made with a texture id is also registered under that id, so it can be
    // sampled like any texture.
    EXPECT_NE(device->GetNativeTexturePointer(70), 0);
    device->SetRenderTargets(1, &color, depth, 0, kCubeFacePX);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(device->GetActiveRenderDepthSurface(), depth);
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    ASSERT_NE(device->GetEncoder(), nullptr);
    // Multisampled colour resolves; its depth is never stored.
    EXPECT_EQ(device->GetEncoder()->descriptor.colorAttachments[0].storeAction, mtlshim::kStoreMultisampleResolve);
    EXPECT_EQ(device->GetEncoder()->descriptor.depthAttachment.storeAction, mtlshim::kStoreDontCare);
    // The handle is cleared by the call, the back buffer becomes current in its place, and the
    // texture id stops resolving.
    device->DestroyRenderSurface(color);
    EXPECT_FALSE(color.IsValid());
    EXPECT_EQ(device->GetActiveRenderColorSurface(0).object, &metal::g_BackBufferColorSurface);
    EXPECT_EQ(device->GetNativeTexturePointer(70), 0);
    // Destroyed after the colour surface, when it is no longer the depth buffer of the current
    // target.
    device->DestroyRenderSurface(depth);
    // The back buffer's surfaces are never destroyed.
    RenderSurfaceHandle back(&metal::g_BackBufferColorSurface);
    device->DestroyRenderSurface(back);
    EXPECT_TRUE(back.IsValid());
    device->PresentFrame();
    metal::PrepareEndFrame();
}

// Follows one mesh through frames whose completion the test holds back, then checks the ring slots
// by the same rule: a buffer last used by a frame after g_SafeFrame must not be written, and one
// at or before it may be reused.
TEST(MetalCompletion, MeshBuffersTheGpuStillHoldsAreReplacedNotOverwritten)
{
    mtlshim::SetMetalAvailable(true);
    LaunchMetalShell();
    std::unique_ptr<GfxDeviceMetal> device(static_cast<GfxDeviceMetal*>(CreateMetalGfxDevice()));
    ASSERT_NE(device, nullptr);
    SetGfxDevice(device.get());
    // The depth record gets no texture; this test draws with colour alone.
    RenderSurfaceRecordMetal color, depth;
    mtlshim::TextureDescriptor desc;
    desc.width = 8;
    desc.height = 8;
    desc.pixelFormat = metal::kPixelBGRA8Unorm;
    color.metal.texture = s_MetalShellDevice->newTextureWithDescriptor(desc);
    color.metal.width = color.metal.height = 8;
    color.metal.colorSurface = true;
    // From here on commits are accepted but not reported as complete, so the GPU counts as still
    // reading the buffers of those frames.
    s_MetalShellQueue->HoldCompletions();

    auto* vbo = static_cast<MetalVBO*>(device->CreateVBO());
    // A modifiable local array, because data.buffer points straight at it: changing positions[0]
    // and passing the same data again is an update of equal size.
    float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.streams[0].channelMask = 1;
    data.streams[0].stride = 12;
    data.buffer = reinterpret_cast<uint8_t*>(positions);
    data.bufferSize = sizeof(positions);
    data.vertexCount = 3;
    vbo->UpdateVertexData(data);
    IndexBufferData indices;
    uint16_t triangle[3] = {0, 1, 2};
    indices.indices = triangle;
    indices.count = 3;
    vbo->UpdateIndexData(indices);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);

    // A full frame with one draw, committed with a handler that reports its number. The local
    // captures are by reference, but the handler takes the frame by value since it can run after
    // the lambda has returned.
    auto runFrame = [&](int frame) {
        metal::StartFrame(&color, &depth, frame);
        device->BeginFrame();
        device->BeforeDrawCall(false);
        vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
        device->PresentFrame();
        device->EndFrame();
        std::shared_ptr<mtlshim::CommandBuffer> buffer = metal::PrepareEndFrame();
        buffer->addCompletedHandler([frame](mtlshim::CommandBuffer&) { metal::FinishedFrame(frame); });
        buffer->commit();
    };
    runFrame(1);
    // Frame 1 is with the GPU: an update of the same size must not write
    // into the buffer it reads.
    const mtlshim::Buffer* held = vbo->GetStreamBuffer(0);
    positions[0] = 42.0f;
    vbo->UpdateVertexData(data);
    EXPECT_NE(vbo->GetStreamBuffer(0), held);
    EXPECT_EQ(static_cast<const float*>(vbo->GetStreamBuffer(0)->contents())[0], 42.0f);

    s_MetalShellQueue->ReleaseCompletions();
    s_MetalShellQueue->WaitIdle();
    // The handler has run, so the newest frame known to be finished is 1, and the buffers of that
    // frame are free to be written.
    EXPECT_EQ(metal::buffer::g_SafeFrame.load(), 1);
    // Once the GPU is done, an update of the same size copies in place.
    mtlshim::Buffer* idle = vbo->GetStreamBuffer(0);
    positions[0] = 7.0f;
    vbo->UpdateVertexData(data);
    EXPECT_EQ(vbo->GetStreamBuffer(0), idle);
    EXPECT_EQ(static_cast<const float*>(idle->contents())[0], 7.0f);
    // Another size always makes a new buffer.
    data.vertexCount = 2;
    vbo->UpdateVertexData(data);
    EXPECT_NE(vbo->GetStreamBuffer(0), idle);
    EXPECT_EQ(vbo->GetStreamBuffer(0)->length(), 24u);
    // Back to three vertices, since the frames that follow draw three again.
    data.vertexCount = 3;
    vbo->UpdateVertexData(data);

    // The per-frame rings: a slot the GPU still holds is replaced on reuse.
    s_MetalShellQueue->HoldCompletions();
    // Three frames are committed and held, so g_SafeFrame stays at 1 while the rings are examined.
    runFrame(2);
    runFrame(3);
    runFrame(4);
    // A ring of the test's own, filled by hand, so each slot's last frame and capacity are known
    // exactly.
    metal::DynamicBuffer ring[3];
    ring[2].frame = 5;  // slot 2 last written by a frame the GPU has not completed
    ring[2].capacity = 64;
    ring[2].buffer = metal::CreateBuffer(nullptr, 64);
    // Frame 8 takes slot 8 % 3 = 2. Its last writer, frame 5, is later than the completed frame 1,
    // so the slot can't be written in place.
    metal::DynamicBuffer& reused = metal::NewFrameSlot(ring, 8);
    EXPECT_EQ(&reused, &ring[2]);
    EXPECT_EQ(reused.capacity, 0u);  // the next ensure makes a new buffer
    const mtlshim::Buffer* old = reused.buffer.get();
    // With the capacity at 0, even a request smaller than the old 64 bytes allocates, and the
    // buffer that the GPU may be reading is left alone.
    metal::EnsureDynamicBufferLength(reused, 16);
    EXPECT_NE(reused.buffer.get(), old);
    s_MetalShellQueue->ReleaseCompletions();
    s_MetalShellQueue->WaitIdle();
    EXPECT_EQ(metal::buffer::g_SafeFrame.load(), 4);
    // The opposite case: frame 7 takes slot 7 % 3 = 1, last written by frame 4, which is complete
    // by now. The slot keeps its buffer and its capacity.
    ring[1].frame = 4;
    ring[1].capacity = 64;
    ring[1].buffer = metal::CreateBuffer(nullptr, 64);
    metal::DynamicBuffer& safe = metal::NewFrameSlot(ring, 7);
    EXPECT_EQ(safe.capacity, 64u);

    // Taken apart in the order that the fixtures use: the mesh while its device lives, the global
    // before the device, and the shell last.
    device->DeleteVBO(vbo);
    SetGfxDevice(nullptr);
    device.reset();
    metal::g_Device.reset();
    ShutdownMetalShell();
}

namespace
{
// Drives the shell's display path instead of a hand-made back buffer. Build creates the surfaces
// for a pair of sizes and can be called again to rebuild them, and RunFrame or the single steps in
// a test take a drawable, draw and present. The drawable is acquired from inside the device's
// BeginFrame, through s_MetalShellDisplay.
class MetalDisplaySurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mtlshim::SetMetalAvailable(true);
        LaunchMetalShell();
        device.reset(static_cast<GfxDeviceMetal*>(CreateMetalGfxDevice()));
        ASSERT_NE(device, nullptr);
        SetGfxDevice(device.get());
        display.device = s_MetalShellDevice;
        // The display shares ownership of the device but merely borrows the queue and the layer,
        // so both have to stay alive until TearDown has finished with the display.
        display.commandQueue = s_MetalShellQueue.get();
        display.layer = &layer;
        // From now on VexelStartFrameRendering prepares this display whenever the device begins a
        // frame.
        s_MetalShellDisplay = &display;
    }
    void TearDown() override
    {
        // Unhooked first, so nothing can draw into a display that is being dismantled.
        s_MetalShellDisplay = nullptr;
        s_MetalShellQueue->ReleaseCompletions();
        s_MetalShellQueue->WaitIdle();
        // The render buffers are released while the device still exists, after the queue has
        // become idle.
        DestroyVexelRenderBuffersMTL(display);
        SetGfxDevice(nullptr);
        device.reset();
        metal::g_Device.reset();
        ShutdownMetalShell();
    }
    void Build(int targetWidth, int targetHeight, int systemWidth, int systemHeight, int samples)
    {
        display.targetWidth = targetWidth;
        display.targetHeight = targetHeight;
        display.systemWidth = systemWidth;
        display.systemHeight = systemHeight;
        display.msaaSamples = samples;
        // The order of these calls follows what each builds on: the system surface, the rendering
        // targets, the depth buffer that goes with them, and last the engine's buffers that refer
        // to the textures.
        CreateSystemRenderingSurfaceMTL(display);
        CreateRenderingSurfaceMTL(display);
        CreateSharedDepthbufferMTL(display);
        CreateVexelRenderBuffersMTL(display);
    }
    // One Metal frame as the shell drives it: start, engine frame with a
    // clear, present, teardown and commit.
    void RunFrame()
    {
        PrepareFrameRenderingMTL(display);
        device->BeginFrame();
        const float black[4] = {0, 0, 0, 1};
        // A clear is enough to open a pass on the frame's target, so the frame has something to
        // present.
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        device->PresentFrame();
        // Presenting has to come before TeardownFrameRenderingMTL, which commits: the drawable is
        // scheduled on the command buffer, and a committed buffer takes nothing more.
        PresentMTL(display);
        device->EndFrame();
        TeardownRenderingMTL(display);
        TeardownFrameRenderingMTL();
    }

    std::unique_ptr<GfxDeviceMetal> device;
    // Declared before the display, which holds its address, and so destroyed after it.
    mtlshim::MetalLayer layer;
    VexelDisplaySurfaceMTL display;
};
}  // namespace

TEST_F(MetalDisplaySurfaceTest, AtTheSystemSizeTheEngineDrawsIntoEachFramesDrawable)
{
    Build(32, 16, 32, 16, 1);
    EXPECT_FALSE(layer.framebufferOnly);
    EXPECT_FALSE(layer.presentsWithTransaction);
    EXPECT_EQ(layer.pixelFormat, metal::kPixelBGRA8Unorm);
    // With equal sizes and a single sample no texture is needed in between: the engine renders
    // into the drawable, and no separate system surface exists.
    EXPECT_EQ(display.targetColorRT, nullptr);
    EXPECT_EQ(display.targetAAColorRT, nullptr);
    EXPECT_EQ(display.systemColorBuffer, nullptr);
    ASSERT_NE(display.depthTexture, nullptr);
    EXPECT_EQ(display.depthTexture->descriptor.pixelFormat, metal::kPixelDepth32Float);
    EXPECT_EQ(display.stencilTexture->descriptor.pixelFormat, metal::kPixelStencil8);
    s_MetalShellDevice->ClearTrace();
    RunFrame();
    RunFrame();
    const std::vector<std::string> trace = s_MetalShellDevice->Trace();
    // Each frame presents its own drawable on its command buffer.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "presentDrawable drawable0"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "presentDrawable drawable1"), 1);
    // Two frames took two drawables, so none is acquired twice in a frame, and teardown lets go of
    // the last one.
    EXPECT_EQ(layer.drawablesGiven, 2);
    EXPECT_EQ(display.drawable, nullptr);
    s_MetalShellQueue->WaitIdle();
    // The last frame's completion has been reported, so the safe frame has caught up with the
    // frame counter.
    EXPECT_EQ(metal::buffer::g_SafeFrame.load(), int(GetMetalFrameCounter()));
}

TEST_F(MetalDisplaySurfaceTest, MultisamplingAtTheSystemSizeResolvesIntoTheDrawable)
{
    Build(32, 16, 32, 16, 4);
    ASSERT_NE(display.targetAAColorRT, nullptr);
    EXPECT_EQ(display.targetAAColorRT->descriptor.sampleCount, 4);
    // Type 4 is Metal's 2D multisample texture. The sample count alone would not make the texture
    // a valid resolve source.
    EXPECT_EQ(display.targetAAColorRT->descriptor.textureType, 4);
    // The drawable itself receives the resolve, so at the system size no single-sample texture is
    // made.
    EXPECT_EQ(display.targetColorRT, nullptr);
    EXPECT_EQ(display.depthTexture->descriptor.sampleCount, 4);
    PrepareFrameRenderingMTL(display);
    device->BeginFrame();
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearColor, black, 1.0f, 0);
    ASSERT_NE(device->GetEncoder(), nullptr);
    const mtlshim::RenderPassAttachmentDescriptor& color = device->GetEncoder()->descriptor.colorAttachments[0];
    EXPECT_EQ(color.texture, display.targetAAColorRT);
    EXPECT_EQ(color.storeAction, mtlshim::kStoreMultisampleResolve);
    // The drawable exists by now because BeginFrame acquired it. It is the resolve target, while
    // the multisampled texture is what gets drawn to.
    ASSERT_NE(display.drawable, nullptr);
    EXPECT_EQ(color.resolveTexture, display.drawable->texture);
    device->PresentFrame();
    PresentMTL(display);
    TeardownRenderingMTL(display);
    // The first teardown commits the frame's buffer and reports it; the second finds none.
    EXPECT_TRUE(TeardownFrameRenderingMTL());
    // Without a command buffer nothing is committed.
    EXPECT_FALSE(TeardownFrameRenderingMTL());
}

TEST_F(MetalDisplaySurfaceTest, ASmallerTargetRendersIntoItsOwnTextureWithSystemSurfaces)
{
    // Half the system size and two samples, so both textures are needed: drawing goes to the
    // multisampled one, which resolves into targetColorRT. The system surfaces stand for the
    // full-size drawable that the result is later drawn over.
    Build(16, 8, 32, 16, 2);
    ASSERT_NE(display.targetColorRT, nullptr);
    EXPECT_EQ(display.targetColorRT->descriptor.width, 16);
    ASSERT_NE(display.systemColorBuffer, nullptr);
    ASSERT_NE(display.systemDepthBuffer, nullptr);
    EXPECT_EQ(display.vexelColorBuffer->metal.texture, display.targetAAColorRT);
    EXPECT_EQ(display.vexelColorBuffer->metal.secondTexture, display.targetColorRT);
    // A frame without a drawable presents nothing.
    layer.withholdDrawables = true;
    s_MetalShellDevice->ClearTrace();
    RunFrame();
    for (const std::string& line : s_MetalShellDevice->Trace())
        EXPECT_EQ(line.find("presentDrawable"), std::string::npos) << line;
    layer.withholdDrawables = false;
    // The next frame recovers without a rebuild once drawables are handed out again.
    RunFrame();
    EXPECT_EQ(display.systemColorBuffer->metal.width, 32);
    // A rebuild at the system size drops the system surfaces.
    Build(32, 16, 32, 16, 1);
    EXPECT_EQ(display.systemColorBuffer, nullptr);
    EXPECT_EQ(display.systemDepthBuffer, nullptr);
}

TEST_F(MetalDeviceTest, FixedFunctionStateFeedsTheBuiltInValues)
{
    // Material: alphas of ambient, specular and emission forced to 1;
    // shininess clamped to [0, 1] and scaled by 128 (NaN gives 0).
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.5f};
    const float diffuse[4] = {1, 1, 1, 0.25f};
    struct Row
    {
        float shininess;
        float stored;
    };
    // 0.5 * 128 = 64. 2.0 is clamped to 1 first and gives 128, and -1 is clamped to 0. NaN fails
    // ordinary comparisons, so a plain clamp could let it through; here it has to come out as 0.
    const Row rows[] = {{0.5f, 64.0f}, {2.0f, 128.0f}, {-1.0f, 0.0f}, {NAN, 0.0f}};
    for (const Row& row : rows)
    {
        device->SetMaterial(ambient, diffuse, ambient, ambient, row.shininess);
        device->SetFFLighting(true, false, kColorMatDisabled);
        StartFrame(1);
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        MetalVBO* vbo = MakeTriangleMesh(kMetalTriangle, 3, kMetalTriangleIndices, 3);
        vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
        const BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
        // Read after a draw. The ambient alpha went in as 0.5 and comes out as 1, while the
        // diffuse alpha keeps its 0.25, since it carries the material's transparency.
        EXPECT_FLOAT_EQ(values.GetVectorParam(114).x, row.stored) << row.shininess;
        EXPECT_FLOAT_EQ(values.GetVectorParam(111).w, 1.0f);
        EXPECT_FLOAT_EQ(values.GetVectorParam(112).w, 0.25f);
        device->DeleteVBO(vbo);
        device->PresentFrame();
        metal::PrepareEndFrame();
    }

    // Lights from the count up get a black colour and a (0, 0, 1, 0) position.
    GfxVertexLight light = {};
    light.color[0] = 1.0f;
    light.type = 1;
    // Fills the eight lights there are, so that the effect of DisableLights(6) stands out: light 5
    // keeps its colour, and 6 and 7 are replaced.
    for (int i = 0; i < 8; ++i)
        device->SetLight(i, light);
    device->SetLight(8, light);  // beyond the limit: ignored
    device->DisableLights(6);
    const BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    EXPECT_FLOAT_EQ(values.GetVectorParam(kShaderVecLightColor0 + 5).x, 1.0f);
    EXPECT_FLOAT_EQ(values.GetVectorParam(kShaderVecLightColor0 + 6).x, 0.0f);
    EXPECT_FLOAT_EQ(values.GetVectorParam(kShaderVecLightPosition0 + 7).z, 1.0f);

    // Texture-coordinate generation: which units need positions or normals.
    device->SetTextureTransform(0, kTexDim2D, kTexGenEyeLinear, true, nullptr);
    device->SetTextureTransform(1, kTexDim2D, kTexGenCubeReflect, true, nullptr);
    EXPECT_TRUE(device->IsPositionRequiredForTexGen());
    EXPECT_TRUE(device->IsNormalRequiredForTexGen());
    EXPECT_FALSE(device->IsPositionRequiredForTexGen(0));  // no active unit yet
    // Turning generation off has to clear both needs again; otherwise later meshes would be asked
    // for normals that they don't have.
    device->SetTextureTransform(0, kTexDim2D, kTexGenNone, true, nullptr);
    device->SetTextureTransform(1, kTexDim2D, kTexGenNone, true, nullptr);
    EXPECT_FALSE(device->IsPositionRequiredForTexGen());
    EXPECT_FALSE(device->IsNormalRequiredForTexGen());
}

TEST_F(MetalDeviceTest, AColourMaterialModeOutsideTheKnownThreeIsReportedOnEachDraw)
{
    struct Row
    {
        // An int rather than the enum, so that values outside it can be listed; the cast happens
        // where the mode is set.
        int mode;
        int messages;
    };
    // Modes 0 to 2 are the known ones; a damaged value (3, -1) is reported
    // and lights the draw as if no colour material were set.
    const Row rows[] = {
        {kColorMatDisabled, 0}, {kColorMatEmission, 0}, {kColorMatAmbientAndDiffuse, 0}, {3, 1}, {-1, 1}};
    for (const Row& row : rows)
    {
        device->SetFFLighting(true, false, static_cast<ColorMaterialMode>(row.mode));
        StartFrame(1);
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        MetalVBO* vbo = MakeTriangleMesh(kMetalTriangle, 3, kMetalTriangleIndices, 3);
        {
            // Captures around the draw alone, so the count is that of one draw. The message comes
            // from the draw and not from SetFFLighting, which ran before the capture began.
            ScopedLogCapture log;
            vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
            EXPECT_EQ(log.Count("Unsupported color material mode"), row.messages) << row.mode;
        }
        device->DeleteVBO(vbo);
        device->PresentFrame();
        metal::PrepareEndFrame();
    }
}

TEST_F(MetalDeviceTest, FogRecordsAreWrittenOnlyWhenTheFogChanges)
{
    GfxFogParams fog = {};
    fog.mode = kFogLinear;
    fog.start = 10.0f;
    fog.end = 10.0f;  // equal ends: scale and offset 0
    fog.color[0] = 0.5f;
    device->EnableFog(fog);
    // The offset of the newest record. Comparing it before and after a call tells whether a record
    // was written, without reading the buffer.
    const int first = device->GetFogBuffer().GetOffset();
    EXPECT_FLOAT_EQ(device->GetBuiltinParamValues().GetVectorParam(117).z, 0.0f);
    EXPECT_FLOAT_EQ(device->GetBuiltinParamValues().GetVectorParam(117).w, 0.0f);
    device->EnableFog(fog);
    // Equal parameters write nothing, so setting the same fog before each object doesn't use up
    // the buffer.
    EXPECT_EQ(device->GetFogBuffer().GetOffset(), first);
    fog.end = 20.0f;
    device->EnableFog(fog);
    // With start 10 and end 20 the scale is -1 / (20 - 10) = -0.1 and the offset 20 / 10 = 2, so
    // the factor is 1 at distance 10 and 0 at distance 20. The new record lies 32 bytes on, the
    // size of one.
    EXPECT_EQ(device->GetFogBuffer().GetOffset(), first + 32);
    EXPECT_FLOAT_EQ(device->GetBuiltinParamValues().GetVectorParam(117).z, -0.1f);
    EXPECT_FLOAT_EQ(device->GetBuiltinParamValues().GetVectorParam(117).w, 2.0f);
}

TEST_F(MetalDeviceTest, GrabbingCopiesTheCurrentTargetOnlyWhileItsPassIsOpen)
{
    StartFrame(1);
    RenderSurfaceHandle grab = device->CreateRenderColorSurface(80, 64, 32, 1, 0, kTexDim2D, 0, 0);
    ASSERT_TRUE(grab.IsValid());
    s_MetalShellDevice->ClearTrace();
    device->GrabIntoRenderTexture(grab, RenderSurfaceHandle(), 0, 0, 8, 8);
    EXPECT_TRUE(NewTrace().empty());  // no pass open: nothing
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearColor, black, 1.0f, 0);
    NewTrace();
    device->GrabIntoRenderTexture(grab, RenderSurfaceHandle(), 0, 0, 8, 8);
    // A blit can't be encoded inside a render pass, so the pass ends first. The source is the
    // labelled back buffer; the grab texture has no label.
    const std::vector<std::string> expected = {
        "endEncoding", "blitCommandEncoder", "copyFromTexture drawable 0 0 8 8 unlabelled", "blit endEncoding"};
    EXPECT_EQ(NewTrace(), expected);
    // The pass isn't reopened by the grab. The target remains selected, and the next draw opens a
    // new pass for it.
    EXPECT_EQ(device->GetRenderTargets().GetState(), RenderTargetsMetal::kTargetChosen);
    device->DestroyRenderSurface(grab);
    device->PresentFrame();
    metal::PrepareEndFrame();
}

// A screenshot ends the encoder, and a new Metal encoder starts with nothing set. What the device
// remembers as bound therefore has to be forgotten, or the repeated draw would skip the calls as
// redundant and draw without a pipeline.
TEST_F(MetalDeviceTest, AfterAScreenshotTheNextPassGetsItsStateAgain)
{
    StartFrame(1);
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    MetalVBO* vbo = MakeTriangleMesh(kMetalTriangle, 3, kMetalTriangleIndices, 3);
    vbo->GetStreamBuffer(0)->label = "mesh";
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    uint8_t rgba[4];
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 1, 1, rgba));
    // Drops the first draw and the screenshot, so the counts below are those of the second draw.
    NewTrace();
    device->BeforeDrawCall(false);
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    const std::vector<std::string> trace = NewTrace();
    // A new encoder that loads what was drawn, with the mesh, the pipeline
    // and the depth-stencil state set on it again.
    ASSERT_NE(device->GetEncoder(), nullptr);
    // Loads, where a first pass without a clear would not care: the triangle from before the
    // screenshot must survive.
    EXPECT_EQ(device->GetEncoder()->descriptor.colorAttachments[0].loadAction, mtlshim::kLoadLoad);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "setVertexBuffer mesh 0 1"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "setRenderPipelineState unlabelled"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "setDepthStencilState DepthState_#0"), 1);
    device->DeleteVBO(vbo);
    device->PresentFrame();
    metal::PrepareEndFrame();
}

TEST_F(MetalDeviceTest, AMaterialsProgramsGetTheirValuesBuiltInsAndTextures)
{
    // One text serves for both stages, as the stage is given by the argument and not read from the
    // source.
    const char* const source = "vertex xlatMtlShaderOutput xlatMtlMain () { }\n";
    std::unique_ptr<GpuProgramMetal> vertex =
        CreateMetalShaderSource(GpuProgramMetal::kProgramVertex, source, "xlatMtlMain");
    std::unique_ptr<GpuProgramMetal> fragment =
        CreateMetalShaderSource(GpuProgramMetal::kProgramFragment, source, "xlatMtlMain");
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(fragment, nullptr);
    // The fragment program's label becomes the name of the pipeline, which is how the trace shows
    // that a material's pipeline was set.
    fragment->SetLabel("material");

    // Vertex constants: the MVP built-in at 0, a colour at 64, and a value
    // placed past the block's end (damaged data) that must not be written.
    GpuProgramParameters vertexParams;
    vertexParams.GetConstantBuffers().emplace_back();
    // 64 bytes for the matrix and 16 for the colour make 80, so the value at 200 lies wholly
    // outside the block.
    vertexParams.GetConstantBuffers()[0].m_Size = 80;
    vertexParams.AddMatrixParam(0, kShaderParamFloat, "glstate_matrix_mvp", 4, 4, 0, nullptr);
    vertexParams.AddVectorParam(64, kShaderParamFloat, 4, "_MetalTestColor", 0, nullptr);
    vertexParams.AddVectorParam(200, kShaderParamFloat, 4, "_MetalTestFar", 0, nullptr);
    // Fragment constants: a half colour, then one texture.
    GpuProgramParameters fragmentParams;
    fragmentParams.GetConstantBuffers().emplace_back();
    fragmentParams.GetConstantBuffers()[0].m_Size = 16;
    fragmentParams.AddVectorParam(0, kShaderParamHalf, 4, "_MetalTestTint", 0, nullptr);
    // Texture slot 2 and sampler slot 3 differ on purpose: a mix-up of the two would be visible in
    // the trace.
    fragmentParams.AddTextureParam(2, 3, "_MetalTestTex", kTexDim2D, nullptr);

    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Prepared values lie one after the other in the order of the parameters, without the
    // built-ins: the colour, then the far value. The far one still takes up its 16 bytes although
    // it isn't written to the block.
    std::vector<uint8_t> vertexValues(32);
    std::memcpy(vertexValues.data(), color, 16);
    std::memcpy(vertexValues.data() + 16, color, 16);
    const float tint[4] = {1.0f, 0.5f, 0.25f, 0.0f};
    // The textures follow the values, each as a whole TexEnvData, so the size depends on that
    // type.
    std::vector<uint8_t> fragmentValues(16 + sizeof(TexEnvData));
    std::memcpy(fragmentValues.data(), tint, 16);
    TexEnvData texEnv = {};
    texEnv.textureID = 40;
    // The dimension shares the field with the identity flag, which tells that the matrix needn't
    // be applied.
    texEnv.flags = kTexDim2D | kTexEnvFlagIdentityMatrix;
    texEnv.matrix.SetIdentity();
    std::memcpy(fragmentValues.data() + 16, &texEnv, sizeof(texEnv));

    uint8_t texels[16] = {};
    device->UploadTexture2D(40, kTexDim2D, texels, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    device->SetTextureParams(40, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, 0);
    device->SetTextureName(40, "checker");

    StartFrame(1);
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 2, 3));
    Matrix4x4f identity = Matrix4x4f::identity;
    device->SetProjectionMatrix(identity);
    device->SetViewMatrix(identity.GetPtr());
    device->SetWorldMatrix(world.GetPtr());
    MetalVBO* vbo = MakeTriangleMesh(kMetalTriangle, 3, kMetalTriangleIndices, 3);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    NewTrace();

    // Arrays indexed by shader type: entry 0 is unused, the vertex program is at 1 and the
    // fragment program at 2. Programs, parameters and values have to line up.
    GpuProgram* programs[kShaderTypeCount] = {nullptr, vertex.get(), fragment.get(), nullptr, nullptr, nullptr};
    const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, &vertexParams, &fragmentParams,
                                                            nullptr, nullptr, nullptr};
    const uint8_t* const buffers[kShaderTypeCount] = {nullptr, vertexValues.data(), fragmentValues.data(),
                                                      nullptr, nullptr, nullptr};
    // Values and textures are applied at once, while built-ins wait for the draw, as the
    // comparisons that follow show.
    device->SetShadersThreadable(&channels, programs, params, buffers);
    EXPECT_TRUE(device->IsShaderActive(kShaderVertex));
    ConstantBuffersMetal& constants = device->GetConstantBuffers();
    // Taken before the draw, so it points to the block that the draw will bind; afterwards the
    // device moves on to the next copy.
    const uint8_t* block = constants.GetContents() + constants.GetBlockOffset();
    EXPECT_EQ(constants.GetStageOffset(kShaderFragment), 80);
    EXPECT_EQ(std::memcmp(block + 64, color, 16), 0);
    // The half parameter is converted on the way in: 1, 0.5, 0.25 and 0 as 16-bit floats, 8 bytes
    // where the source had 16.
    const uint16_t halves[4] = {0x3C00, 0x3800, 0x3400, 0};
    EXPECT_EQ(std::memcmp(block + 80, halves, 8), 0);
    // The place where the far value would have landed is still zero, so nothing was written beyond
    // the declared size.
    const uint8_t zeros[16] = {};
    EXPECT_EQ(std::memcmp(block + 200, zeros, 16), 0);

    // The MVP is a per-draw value: the draw writes it into its block.
    const uint8_t zeroMatrix[64] = {};
    EXPECT_EQ(std::memcmp(block, zeroMatrix, 64), 0);
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    // The view is the identity, so the product is the device's projection times the world matrix.
    // The projection is read back from the device since it differs from the one set: it has been
    // adapted to Metal.
    Matrix4x4f mvp;
    std::memcpy(mvp.GetPtr(), device->GetDeviceProjectionMatrix(), 64);
    mvp *= world;
    EXPECT_EQ(std::memcmp(block, mvp.GetPtr(), 64), 0);
    // The constants start at 0 and 80, the sizes given above, and not at the 1424 of generated
    // programs. Texture and sampler go to slots 2 and 3, and pipeline and label are the
    // material's.
    const std::vector<std::string> expected = {
        "newSamplerState Sampler_flt1_wrap1",
        "setFragmentTexture checker 2",
        "setFragmentSamplerState Sampler_flt1_wrap1 3",
        "setVertexBuffer unlabelled 0 1",
        "newRenderPipelineState material",
        "setVertexBuffer ConstBuffer_1 0 0",
        "setFragmentBuffer ConstBuffer_1 80 0",
        "setRenderPipelineState material",
        "newDepthStencilState DepthState_#0",
        "setDepthStencilState DepthState_#0",
        "setStencilReferenceValue 4294967295",
        "drawIndexedPrimitives 3 3 0 unlabelled 0",
    };
    // No program generated for this draw: no library compiled.
    EXPECT_EQ(NewTrace(), expected);

    // With linear fog the draw takes the fogged variant and the fog record.
    GfxFogParams fog = {};
    fog.mode = kFogLinear;
    fog.start = 0.0f;
    fog.end = 100.0f;
    device->EnableFog(fog);
    // A record has two halves: the vertex stage reads it from its start, in slot 6, and the
    // fragment stage from 16 bytes on, in slot 1.
    const int record = device->GetFogBuffer().GetOffset();
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    const std::vector<std::string> fogged = NewTrace();
    EXPECT_EQ(std::count(fogged.begin(), fogged.end(),
                         "setVertexBuffer FogConstantBuffer " + std::to_string(record) + " 6"), 1);
    EXPECT_EQ(std::count(fogged.begin(), fogged.end(),
                         "setFragmentBuffer FogConstantBuffer " + std::to_string(record + 16) + " 1"), 1);
    // The plain and the fogged variant are separate pipelines of the same material, since the fog
    // mode is compiled in.
    EXPECT_EQ(device->GetRenderState().GetPipelineCount(), 2u);
    // Generated programs compute fog themselves: no record bound for them.
    device->SetShadersThreadable(&channels, std::array<GpuProgram*, kShaderTypeCount>{}.data(), params, buffers);
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    const std::vector<std::string> generated = NewTrace();
    ASSERT_FALSE(generated.empty());
    EXPECT_EQ(generated.back(), "drawIndexedPrimitives 3 3 0 unlabelled 0");
    for (const std::string& line : generated)
        EXPECT_EQ(line.find("FogConstantBuffer"), std::string::npos) << line;
    device->DeleteVBO(vbo);
    device->PresentFrame();
    metal::PrepareEndFrame();
}

namespace
{
// The first line is a marker that tells the device which stage the text is for. The rest is the
// program as it would be compiled.
const char* const kMetalSubProgramVertex =
    "metal_vs\n"
    "struct xlatMtlShaderUniform { float4x4 glstate_matrix_mvp; float4 _Tint; };\n"
    "vertex xlatMtlShaderOutput xlatMtlMain (constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) { }\n";
}  // namespace

TEST_F(MetalDeviceTest, ShaderTextsBecomeMetalProgramsWithTheirParameters)
{
    // A parsed sub-program as scene data carries it: the text, one constant
    // block with the MVP built-in and a colour, one texture.
    Facetry::ParserSubProgram parsed;
    parsed.source = kMetalSubProgramVertex;
    // 80 bytes: the 4 by 4 matrix at 0 and the four floats of the colour at 64.
    parsed.SetConstBuffer("$Globals", 80);
    parsed.AddMatrixParam(kShaderParamFloat, 0, "glstate_matrix_mvp", 4);
    parsed.AddVectorParam(kShaderParamFloat, 64, 4, "_Tint");
    parsed.AddTextureParam(0, "_MainTex", kTexDim2D, 0);
    ShaderErrors errors;
    PropertyNamesSet names;
    std::unique_ptr<Facetry::SubProgram> sub(Facetry::SubProgram::CreateFromParsedSubProgram(parsed, errors, names));
    auto* program = dynamic_cast<GpuProgramMetal*>(sub->GetGpuProgram());
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(program->GetType(), GpuProgramMetal::kProgramVertex);
    EXPECT_NE(program->GetShader(0), nullptr);
    EXPECT_TRUE(errors.GetErrors().empty());
    const GpuProgramParameters& params = sub->GetParams(0);
    ASSERT_EQ(params.GetConstantBuffers().size(), 1u);
    EXPECT_EQ(params.GetConstantBuffers()[0].m_Size, 80);
    // The MVP matrix is recognised by its name and recorded as a built-in at offset 0. It
    // therefore doesn't appear among the ordinary values, where just the colour at 64 is left.
    EXPECT_EQ(params.GetBuiltinParams().mat[kShaderInstanceMatMVP].location, 0);
    ASSERT_EQ(params.GetConstantBuffers()[0].m_ValueParams.size(), 1u);
    EXPECT_EQ(params.GetConstantBuffers()[0].m_ValueParams[0].m_Index, 64);
    EXPECT_EQ(params.GetTextureParams().size(), 1u);

    // A fragment text gives a fragment program.
    CreateGpuProgramOutput output;
    // The caller owns the returned program, hence the unique_ptr around it.
    std::unique_ptr<GpuProgram> fragment(device->CreateGpuProgram(
        "metal_fs\nfragment xlatMtlShaderOutput xlatMtlMain () { }\n", output));
    auto* metalFragment = dynamic_cast<GpuProgramMetal*>(fragment.get());
    ASSERT_NE(metalFragment, nullptr);
    EXPECT_EQ(metalFragment->GetType(), GpuProgramMetal::kProgramFragment);
}

TEST_F(MetalDeviceTest, AShaderTextThatDoesNotCompileGivesAnUnsupportedProgramAndItsMessage)
{
    s_MetalShellDevice->FailCompilesContaining("flaot4", "Compilation failed",
                                               "program_source:2:1: unknown type name 'flaot4'");
    ScopedLogCapture log;
    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> program(
        device->CreateGpuProgram("metal_vs\nflaot4 x;\nvertex xlatMtlShaderOutput xlatMtlMain () { }\n", output));
    // A failed compile still yields an object. Callers have to ask IsSupported, as a null check
    // alone would let the broken program pass.
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->IsSupported());
    // Title and details are joined by a line break, and an empty line ends the message.
    EXPECT_EQ(log.Count("Compilation failed\nprogram_source:2:1: unknown type name 'flaot4'\n\n"), 1);
    // The numbered source follows, without the marker line.
    EXPECT_EQ(log.Count("flaot4 x;"), 1);
    // The marker has been cut off before compiling, so it doesn't turn up in the listing.
    EXPECT_EQ(log.Count("metal_vs"), 0);
}

TEST_F(MetalDeviceTest, TextsForOtherDevicesGiveNoProgram)
{
    struct Case
    {
        const char* text;
        bool error;
    };
    // Texts that clearly belong to another device give null quietly, as they are expected in data
    // built for several platforms. A broken marker or an empty text belongs to none and is
    // reported as an error.
    const Case cases[] = {
        {"!!GLES3#version 300 es\n", false},
        {"!!GLES\nvoid main() {}\n", false},
        {"vs_2_0\n", false},
        {"metal_v\n", true},
        {"", true},
    };
    for (const Case& c : cases)
    {
        CreateGpuProgramOutput output;
        EXPECT_EQ(device->CreateGpuProgram(c.text, output), nullptr) << c.text;
        EXPECT_EQ(output.GetShaderErrors() != nullptr, c.error) << c.text;
    }
}

namespace
{
// A vertex program of a material bound for one draw with its parameters;
// answers the stage's constant block.
class MetalBuiltinsTest : public MetalDeviceTest
{
protected:
    uint8_t* BindVertexProgram(const GpuProgramParameters& params)
    {
        // Kept in the fixture because the device goes on using the program after this method
        // returns. A second call replaces it, and the previous one is gone.
        program = CreateMetalShaderSource(GpuProgramMetal::kProgramVertex,
                                          "vertex xlatMtlShaderOutput xlatMtlMain () { }\n", "xlatMtlMain");
        // A non-fatal check, since the fatal kind can't be used in a function that returns a
        // value.
        EXPECT_NE(program, nullptr);
        GpuProgram* programs[kShaderTypeCount] = {nullptr, program.get(), nullptr, nullptr, nullptr, nullptr};
        const GpuProgramParameters* paramSets[kShaderTypeCount] = {nullptr, &params, nullptr,
                                                                   nullptr, nullptr, nullptr};
        // Prepared values of all zeros (no texture, empty matrices), as
        // long as any of these parameter sets needs.
        std::vector<uint8_t> none(1024);
        const uint8_t* const buffers[kShaderTypeCount] = {nullptr, none.data(), nullptr, nullptr, nullptr, nullptr};
        device->SetShadersThreadable(nullptr, programs, paramSets, buffers);
        ConstantBuffersMetal& constants = device->GetConstantBuffers();
        // The address holds for the current block. After BeforeDrawCall the device continues in a
        // copy further on, so it has to be worked out again for the next draw.
        return constants.GetContents() + constants.GetBlockOffset() + constants.GetStageOffset(kShaderVertex);
    }
    // Takes the sixteen values column by column, as they lie in memory. A translation therefore
    // stands in the last group of four, at elements 12 to 14.
    static Matrix4x4f Columns(std::array<float, 16> values)
    {
        Matrix4x4f m;
        std::memcpy(m.GetPtr(), values.data(), 64);
        return m;
    }
    static void ExpectMatrixAt(const uint8_t* at, const Matrix4x4f& expected, const char* what)
    {
        // Copied out first, because the bytes in the block needn't be aligned for floats.
        float actual[16];
        std::memcpy(actual, at, 64);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(actual[i], expected.GetPtr()[i]) << what << " element " << i;
    }

    std::unique_ptr<GpuProgramMetal> program;
};
}  // namespace

TEST_F(MetalBuiltinsTest, ScaleNormalisationUndoesTheObjectScaleInTheNormalsMatrices)
{
    GpuProgramParameters params;
    params.GetConstantBuffers().emplace_back();
    // Three matrices of 64 bytes and one vector of 16: 3 * 64 + 16 = 208.
    params.GetConstantBuffers()[0].m_Size = 208;
    params.AddMatrixParam(0, kShaderParamFloat, "_World2Object", 4, 4, 0, nullptr);
    params.AddMatrixParam(64, kShaderParamFloat, "glstate_matrix_invtrans_modelview0", 4, 4, 0, nullptr);
    params.AddMatrixParam(128, kShaderParamFloat, "_glesNormalMatrix", 4, 4, 0, nullptr);
    params.AddVectorParam(192, kShaderParamFloat, 4, "vexel_Scale", 0, nullptr);

    // An object scaled by 2 and moved to (1, 2, 3), seen from the origin.
    struct Case
    {
        NormalizationMode mode;
        Matrix4x4f invWorld, invTransModelView, normal;
    };
    // Without normalisation the inverse of a scale by 2 and a move by (1, 2, 3) has 0.5 on the
    // diagonal and the move (-0.5, -1, -1.5). With it, that is divided by the inverse scale 0.5: a
    // diagonal of 1 and (-1, -2, -3). The normal matrix is multiplied by 0.5 instead, from 2 to 1.
    const Case cases[] = {
        {kNormalizationDisabled,
         Columns({0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -0.5f, -1, -1.5f, 1}),
         Columns({0.5f, 0, 0, -0.5f, 0, 0.5f, 0, -1, 0, 0, 0.5f, -1.5f, 0, 0, 0, 1}),
         Columns({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1})},
        {kNormalizationScale,
         Columns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}),
         Columns({1, 0, 0, -1, 0, 1, 0, -2, 0, 0, 1, -3, 0, 0, 0, 1}),
         Matrix4x4f::identity},
    };
    StartFrame(1);
    for (const Case& c : cases)
    {
        Matrix4x4f world = Columns({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1});
        device->SetViewMatrix(Matrix4x4f::identity.GetPtr());
        device->SetWorldMatrix(world.GetPtr());
        // Given by the caller and not derived from the matrix, so it has to match the scale of 2
        // in the world matrix above.
        device->SetInverseScale(0.5f);
        device->SetNormalizationBackface(c.mode, false);
        uint8_t* block = BindVertexProgram(params);
        // Stands in for the draw: this is the step that writes the built-in values into the block.
        device->BeforeDrawCall(false);
        ExpectMatrixAt(block, c.invWorld, "world to object");
        ExpectMatrixAt(block + 64, c.invTransModelView, "inverse transposed model-view");
        ExpectMatrixAt(block + 128, c.normal, "normal matrix");
        // The inverse scale travels in the fourth component alone, and it does so in both modes.
        const float scale[4] = {0, 0, 0, 0.5f};
        EXPECT_EQ(std::memcmp(block + 192, scale, 16), 0);
    }
    device->PresentFrame();
    metal::PrepareEndFrame();
}

TEST_F(MetalBuiltinsTest, TextureMatricesFollowTheUnitsCoordinateGeneration)
{
    GpuProgramParameters params;
    params.GetConstantBuffers().emplace_back();
    // The matrix and a single float: 64 + 4 = 68 bytes.
    params.GetConstantBuffers()[0].m_Size = 68;
    params.AddMatrixParam(0, kShaderParamFloat, "glstate_matrix_texture0", 4, 4, 0, nullptr);
    // Only one component of the scale vector is declared: the next float
    // of the block is not the program's and stays as it was.
    params.AddVectorParam(64, kShaderParamFloat, 1, "vexel_Scale", 0, nullptr);

    Facetry::TextureBinding binding;
    binding.texName = Facetry::FastPropertyName("_MetalUnitTex");
    TextureCombinersHandle combiners = device->CreateTextureCombiners(1, &binding, nullptr, false, false);
    ASSERT_TRUE(combiners.IsValid());

    // The view turns a quarter about z; the object is scaled by 2 and moved.
    const Matrix4x4f view = Columns({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const Matrix4x4f world = Columns({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1});
    const Matrix4x4f shift = Columns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, 0.5f, 0, 1});
    // Multiplication applies to the right, so this is view times world, and the eye-linear matrix
    // below is the unit's matrix times that.
    Matrix4x4f modelView = view;
    modelView *= world;
    Matrix4x4f eyeLinear = shift;
    eyeLinear *= modelView;
    struct Case
    {
        int texGen;
        bool identity;
        Matrix4x4f expected;
        bool written;
    };
    // The identity flag wins over the matrix that is supplied with it. Eye-linear puts the
    // model-view matrix behind the unit's own, the two cube modes replace the unit's matrix
    // altogether, and an unknown mode writes nothing and logs instead.
    const Case cases[] = {
        {kTexGenNone, false, shift, true},
        {kTexGenNone, true, Matrix4x4f::identity, true},
        {kTexGenSphereMap, false, shift, true},
        {kTexGenObject, false, shift, true},
        {kTexGenEyeLinear, false, eyeLinear, true},
        // View-space rotation only: the object's scale and the position go.
        {kTexGenCubeReflect, false, view, true},
        {kTexGenCubeNormal, false, view, true},
        {7, false, Matrix4x4f::identity, false},
    };
    StartFrame(1);
    for (const Case& c : cases)
    {
        device->SetViewMatrix(view.GetPtr());
        device->SetWorldMatrix(world.GetPtr());
        device->SetInverseScale(0.5f);
        TexEnvData unit = {};
        unit.textureID = 0;
        // The dimension sits in the low four bits, the generation mode above it, and the identity
        // flag is added on top.
        unit.flags = static_cast<uint16_t>(kTexDim2D | (c.texGen << 4) | (c.identity ? kTexEnvFlagIdentityMatrix : 0));
        unit.matrix = shift;
        const Vector4f color(1, 1, 1, 1);
        // The combiner values are set before the program is bound and the built-ins are written,
        // since the texture matrix is worked out from the unit's state.
        device->SetTextureCombinersThreadable(combiners, &unit, &color);
        uint8_t* block = BindVertexProgram(params);
        const float marks[5] = {9, 9, 9, 9, 9};
        // Fills the matrix with a byte pattern that no expected matrix contains, so an unwritten
        // matrix can be told from one written as zeros.
        std::memset(block, 0x7F, 64);
        // 20 - 16 = 4 bytes, just the one float that the block declares; it ends at byte 68 with
        // the block.
        std::memcpy(block + 64, marks, sizeof(marks) - 16);
        ScopedLogCapture log;
        device->BeforeDrawCall(false);
        if (c.written)
            ExpectMatrixAt(block, c.expected, "texture matrix");
        else
        {
            for (int i = 0; i < 64; ++i)
                EXPECT_EQ(block[i], 0x7F) << "byte " << i;
            EXPECT_EQ(log.Count("Unknown TexGen mode 7"), 1);
        }
        // One component is declared, so the first one of the vector, 0, replaces the 9 put there.
        // The inverse scale of 0.5 is in the fourth and has no place in this block.
        float scale[1];
        std::memcpy(scale, block + 64, 4);
        EXPECT_EQ(scale[0], 0.0f);
    }
    device->DeleteTextureCombiners(combiners);
    EXPECT_FALSE(combiners.IsValid());
    device->PresentFrame();
    metal::PrepareEndFrame();
}

TEST_F(MetalBuiltinsTest, APendingPropertyBlockIsWrittenOnceIntoTheProgramsBlock)
{
    GpuProgramParameters params;
    params.GetConstantBuffers().emplace_back();
    // The half vector takes 8 bytes at 0, the float 4 at 16 and the matrix 64 at 32, up to 96. The
    // value at 100 would end at 116, beyond the 112 of the block.
    params.GetConstantBuffers()[0].m_Size = 112;
    params.AddVectorParam(0, kShaderParamHalf, 4, "_MetalBlockTint", 0, nullptr);
    params.AddVectorParam(16, kShaderParamFloat, 1, "_MetalBlockCutoff", 0, nullptr);
    params.AddMatrixParam(32, kShaderParamFloat, "_MetalBlockMatrix", 4, 4, 0, nullptr);
    // Damaged data: a value placed past the block's end.
    params.AddVectorParam(100, kShaderParamFloat, 4, "_MetalBlockFar", 0, nullptr);
    params.AddTextureParam(3, 5, "_MetalBlockTex", kTexDim2D, nullptr);
    // Called once the last parameter has been added, before the property names are matched against
    // the table.
    params.MakeReady();

    uint8_t texels[16] = {};
    device->UploadTexture2D(41, kTexDim2D, texels, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    device->SetTextureName(41, "blocktex");

    MaterialPropertyBlock properties;
    properties.AddPropertyVector(Facetry::FastPropertyName("_MetalBlockTint"), Vector4f(1.0f, 0.5f, 0.25f, 0.0f));
    // Four components are offered where the program declares one, so the 8s must not reach the
    // floats behind it.
    properties.AddPropertyVector(Facetry::FastPropertyName("_MetalBlockCutoff"), Vector4f(0.75f, 8, 8, 8));
    const Matrix4x4f matrix = Columns({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    properties.AddPropertyMatrix(Facetry::FastPropertyName("_MetalBlockMatrix"), matrix);
    properties.AddPropertyVector(Facetry::FastPropertyName("_MetalBlockFar"), Vector4f(7, 7, 7, 7));
    // The program knows no such name; the property has to be passed over without disturbing the
    // others.
    properties.AddPropertyVector(Facetry::FastPropertyName("_MetalBlockUndeclared"), Vector4f(6, 6, 6, 6));
    properties.AddPropertyTexture(Facetry::FastPropertyName("_MetalBlockTex"), kTexDim2D, 41);

    StartFrame(1);
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    uint8_t* block = BindVertexProgram(params);
    std::memset(block, 0, 112);
    NewTrace();
    // The properties are just noted here. BeforeDrawCall writes them, over the values that
    // SetShadersThreadable put into the block.
    device->SetMaterialProperties(properties);
    device->BeforeDrawCall(false);
    const uint16_t halves[4] = {0x3C00, 0x3800, 0x3400, 0};
    EXPECT_EQ(std::memcmp(block, halves, 8), 0);
    // The second float is the neighbour of the cutoff; its 0 shows that one component was written,
    // not four.
    const float cutoff[2] = {0.75f, 0.0f};
    EXPECT_EQ(std::memcmp(block + 16, cutoff, 8), 0);
    ExpectMatrixAt(block + 32, matrix, "property matrix");
    const uint8_t zeros[16] = {};
    // Covers bytes 96 to 111, which includes the part of the far value that would still have
    // fitted. A value that crosses the end is left out entirely.
    EXPECT_EQ(std::memcmp(block + 96, zeros, 16), 0);
    const std::vector<std::string> trace = NewTrace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "setVertexTexture blocktex 3"), 1);

    // The next draw starts from a copy of these values; the block was
    // emptied, so nothing is written over what that draw changes.
    ConstantBuffersMetal& constants = device->GetConstantBuffers();
    uint8_t* next = constants.GetContents() + constants.GetBlockOffset() + constants.GetStageOffset(kShaderVertex);
    ASSERT_NE(next, block);
    EXPECT_EQ(std::memcmp(next, halves, 8), 0);
    // Wiping the copy and preparing another draw shows that the properties are spent: if they were
    // still pending, the tint would appear here again.
    std::memset(next, 0, 112);
    device->BeforeDrawCall(false);
    EXPECT_EQ(std::memcmp(next, zeros, 16), 0);
    device->PresentFrame();
    metal::PrepareEndFrame();
}

namespace
{
// Fixed-function draws: what the generated programs' tables put into the
// block the draw binds.
class MetalGeneratedProgramsTest : public MetalBuiltinsTest
{
protected:
    // The offset the last draw bound for a stage's block, from the trace.
    static int BoundOffset(const std::vector<std::string>& trace, const std::string& call)
    {
        // The trailing space keeps the buffer's number from matching a longer one. A block in
        // another buffer than the first isn't found and gives -1.
        const std::string prefix = call + " ConstBuffer_1 ";
        int offset = -1;
        for (const std::string& line : trace)
            if (line.rfind(prefix, 0) == 0)
                offset = std::stoi(line.substr(prefix.size()));
        return offset;
    }
    // Where a row lies in its table's block; -1 for a name not in it.
    static int RowOffset(const ffp::metal::UniformRow* rows, int count, const char* name)
    {
        // Rows are packed without gaps, so the offset of a row is the sum of the sizes in front of
        // it.
        int offset = 0;
        for (int i = 0; i < count; ++i)
        {
            if (std::strcmp(rows[i].name, name) == 0)
                return offset;
            offset += rows[i].size;
        }
        return -1;
    }
    // A frame with the back buffer cleared and a triangle mesh of positions
    // to draw with `channels`.
    MetalVBO* StartFrameWithMesh(int frame)
    {
        StartFrame(frame);
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        return MakeTriangleMesh(kMetalTriangle, 3, kMetalTriangleIndices, 3);
    }
    void EndFrameWithMesh(MetalVBO* vbo)
    {
        device->DeleteVBO(vbo);
        device->PresentFrame();
        metal::PrepareEndFrame();
    }
    void MakeMaterialPrograms()
    {
        const char* const source = "vertex xlatMtlShaderOutput xlatMtlMain () { }\n";
        materialVertex = CreateMetalShaderSource(GpuProgramMetal::kProgramVertex, source, "xlatMtlMain");
        materialFragment = CreateMetalShaderSource(GpuProgramMetal::kProgramFragment, source, "xlatMtlMain");
        ASSERT_NE(materialVertex, nullptr);
        ASSERT_NE(materialFragment, nullptr);
        materialFragment->SetLabel("material");
        // One parameter table for both stages: a block of 64 bytes with just the MVP matrix, so a
        // material draw is easily told from a generated one by its size as well.
        materialParams.GetConstantBuffers().emplace_back();
        materialParams.GetConstantBuffers()[0].m_Size = 64;
        materialParams.AddMatrixParam(0, kShaderParamFloat, "glstate_matrix_mvp", 4, 4, 0, nullptr);
    }
    // Switches between the material's programs and none; parameters and values are passed either
    // way. With null programs the device has to ignore them and generate its own.
    void SetMaterialPrograms(bool on)
    {
        GpuProgram* programs[kShaderTypeCount] = {
            nullptr, materialVertex.get(), materialFragment.get(), nullptr, nullptr, nullptr};
        GpuProgram* none[kShaderTypeCount] = {};
        const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, &materialParams, &materialParams,
                                                                nullptr, nullptr,         nullptr};
        // Lives for the length of the call. Zeros are enough, as the table's single entry is a
        // built-in that the draw fills in.
        std::vector<uint8_t> values(64);
        const uint8_t* const buffers[kShaderTypeCount] = {nullptr, values.data(), values.data(),
                                                          nullptr, nullptr,       nullptr};
        device->SetShadersThreadable(nullptr, on ? programs : none, params, buffers);
    }

    ChannelAssigns channels;
    std::unique_ptr<GpuProgramMetal> materialVertex;
    std::unique_ptr<GpuProgramMetal> materialFragment;
    GpuProgramParameters materialParams;
};
}  // namespace

TEST_F(MetalGeneratedProgramsTest, TheTablesAreMadeOnceForEveryDrawAndEveryDeviceOfTheProcess)
{
    MetalVBO* vbo = StartFrameWithMesh(1);
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    // The addresses are kept to be compared later: the same pointer means that the same table is
    // in use and not an equal copy.
    const GpuProgramParameters* vertexTable = device->GetCurrentParams(kShaderVertex);
    const GpuProgramParameters* fragmentTable = device->GetCurrentParams(kShaderFragment);
    ASSERT_NE(vertexTable, nullptr);
    ASSERT_NE(fragmentTable, nullptr);
    EXPECT_NE(device->GetCurrentProgram(kShaderVertex), nullptr);
    EXPECT_NE(device->GetCurrentProgram(kShaderFragment), nullptr);
    // The generated programs are no material's.
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));
    EXPECT_FALSE(device->IsShaderActive(kShaderFragment));
    // Filling a table again would add a second buffer to it.
    auto expectTables = [&](const char* when) {
        ASSERT_EQ(vertexTable->GetConstantBuffers().size(), 1u) << when;
        ASSERT_EQ(fragmentTable->GetConstantBuffers().size(), 1u) << when;
        EXPECT_EQ(vertexTable->GetConstantBuffers()[0].m_Name, Facetry::FastPropertyName("ffpMtlVProgUniform"));
        EXPECT_EQ(vertexTable->GetConstantBuffers()[0].m_Size, 12 * 64 + 41 * 16) << when;
        EXPECT_EQ(fragmentTable->GetConstantBuffers()[0].m_Name, Facetry::FastPropertyName("ffpMtlFShaderUniform"));
        EXPECT_EQ(fragmentTable->GetConstantBuffers()[0].m_Size, 9 * 16) << when;
        EXPECT_EQ(device->GetCurrentParams(kShaderVertex), vertexTable) << when;
        EXPECT_EQ(device->GetCurrentParams(kShaderFragment), fragmentTable) << when;
    };
    expectTables("first draw");

    // Other state: new programs, the same tables.
    device->SetFFLighting(true, false, kColorMatDisabled);
    NewTrace();
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    const std::vector<std::string> trace = NewTrace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "newLibraryWithSource"), 1);
    expectTables("second draw");
    EndFrameWithMesh(vbo);

    // A device made again in the same process takes the same pair.
    SetGfxDevice(nullptr);
    device.reset();
    device.reset(static_cast<GfxDeviceMetal*>(CreateMetalGfxDevice()));
    ASSERT_NE(device, nullptr);
    SetGfxDevice(device.get());
    vbo = StartFrameWithMesh(2);
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    expectTables("new device");
    EndFrameWithMesh(vbo);
}

// Sets every input of the fixed-function state to a value that can be recognised, draws once, and
// looks each value up by its name in the constants that this draw bound.
TEST_F(MetalGeneratedProgramsTest, EachRowOfTheBoundBlockHoldsItsValue)
{
    // The view turns a quarter about z; the object is moved by (1, 2, 3).
    const Matrix4x4f view = Columns({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const Matrix4x4f world = Columns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
    const Matrix4x4f shift = Columns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, 0.5f, 0, 1});
    MetalVBO* vbo = StartFrameWithMesh(1);
    device->SetProjectionMatrix(Matrix4x4f::identity);
    device->SetViewMatrix(view.GetPtr());
    device->SetWorldMatrix(world.GetPtr());
    const float color[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    device->SetColor(color);
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    device->SetAmbient(ambient);
    device->SetFFLighting(true, false, kColorMatDisabled);
    const float matAmbient[4] = {0.3f, 0.3f, 0.3f, 0.5f};
    const float matDiffuse[4] = {0.6f, 0.5f, 0.4f, 0.25f};
    const float matSpecular[4] = {0.7f, 0.7f, 0.7f, 0.0f};
    const float matEmissive[4] = {0.1f, 0.0f, 0.0f, 0.5f};
    device->SetMaterial(matAmbient, matDiffuse, matSpecular, matEmissive, 0.5f);
    // A count of 0 puts all lights past the end, so the light rows below hold the defaults.
    device->DisableLights(0);
    // Linear from 0 to 100, density 0.5.
    const GfxFogParams fog = {kFogLinear, {0.5f, 0.25f, 0.125f, 1.0f}, 0.0f, 100.0f, 0.5f};
    device->EnableFog(fog);
    GfxBlendState blend{};
    blend.srcBlend = blend.srcBlendAlpha = kBlendOne;
    blend.dstBlend = blend.dstBlendAlpha = kBlendZero;
    blend.renderTargetWriteMask = 15;
    blend.alphaTest = kFuncGreater;
    // The reference value is passed beside the state object and not stored in it, so one state
    // serves for many thresholds.
    device->SetBlendState(device->CreateBlendState(blend), 0.375f);
    // Unit 0 takes its matrix as given, unit 1 reflects in view space.
    Facetry::TextureBinding bindings[2];
    bindings[0].texName = Facetry::FastPropertyName("_MetalRowTex0");
    bindings[1].texName = Facetry::FastPropertyName("_MetalRowTex1");
    TextureCombinersHandle combiners = device->CreateTextureCombiners(2, bindings, nullptr, false, false);
    ASSERT_TRUE(combiners.IsValid());
    TexEnvData units[2] = {};
    // The low bits hold the dimension and the bits above them the generation mode. Unit 1 gets the
    // shift matrix as well, although reflection is expected to ignore it.
    units[0].flags = static_cast<uint16_t>(kTexDim2D | (kTexGenNone << 4));
    units[0].matrix = shift;
    units[1].flags = static_cast<uint16_t>(kTexDimCUBE | (kTexGenCubeReflect << 4));
    units[1].matrix = shift;
    const Vector4f unitColors[2] = {Vector4f(0.9f, 0.8f, 0.7f, 0.6f), Vector4f(0.125f, 0.25f, 0.5f, 1.0f)};
    device->SetTextureCombinersThreadable(combiners, units, unitColors);

    NewTrace();
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    const std::vector<std::string> trace = NewTrace();
    ASSERT_FALSE(trace.empty());
    ASSERT_EQ(trace.back(), "drawIndexedPrimitives 3 3 0 unlabelled 0");
    const int vertexAt = BoundOffset(trace, "setVertexBuffer");
    const int fragmentAt = BoundOffset(trace, "setFragmentBuffer");
    ASSERT_GE(vertexAt, 0);
    // The fragment block follows the vertex block directly: 12 * 64 + 41 * 16 = 1424 bytes on,
    // which needs no padding.
    ASSERT_EQ(fragmentAt, vertexAt + 12 * 64 + 41 * 16);

    Matrix4x4f modelView = view;
    modelView *= world;
    Matrix4x4f mvp;
    // Projection as adapted by the device, times model-view.
    std::memcpy(mvp.GetPtr(), device->GetDeviceProjectionMatrix(), 64);
    mvp *= modelView;
    // Model-view is the quarter turn and a move by (-2, 1, 3): its inverse
    // transpose keeps the turn and has the undone move in its last row.
    const Matrix4x4f invTrans = Columns({0, 1, 0, -1, -1, 0, 0, -2, 0, 0, 1, -3, 0, 0, 0, 1});
    const Matrix4x4f identity = Matrix4x4f::identity;
    struct Row
    {
        bool vertex;
        const char* name;
        std::vector<float> expected;
    };
    auto floats = [](const Matrix4x4f& m) {
        return std::vector<float>(m.GetPtr(), m.GetPtr() + 16);
    };
    // Several rows differ from what was set. The material's alphas other than the diffuse one
    // become 1, and a shininess of 0.5 is stored as 64 in all four components. The fog row ends
    // with the linear scale -1 / 100 and the offset 100 / 100, and the alpha reference is repeated
    // across its vector.
    const Row rows[] = {
        {true, "mvp", floats(mvp)},
        {true, "mv", floats(modelView)},
        {true, "mv_invt", floats(invTrans)},
        {true, "normalMatrix", floats(view)},
        {true, "matrix_texture0", floats(shift)},
        // Reflection: model-view without the object's move or scale.
        {true, "matrix_texture1", floats(view)},
        // Beyond the active units: identity.
        {true, "matrix_texture2", floats(identity)},
        {true, "ff_color", {0.1f, 0.2f, 0.3f, 0.4f}},
        {true, "lightmodel_ambient", {0.2f, 0.2f, 0.2f, 1.0f}},
        {true, "mat_ambient", {0.3f, 0.3f, 0.3f, 1.0f}},
        {true, "mat_diffuse", {0.6f, 0.5f, 0.4f, 0.25f}},
        {true, "mat_specular", {0.7f, 0.7f, 0.7f, 1.0f}},
        {true, "mat_shininess", {64.0f, 64.0f, 64.0f, 64.0f}},
        {true, "mat_emission", {0.1f, 0.0f, 0.0f, 1.0f}},
        {true, "fogColor", {0.5f, 0.25f, 0.125f, 1.0f}},
        {true, "fogParams", {0.5f * 1.2011224f, 0.5f * 1.442695f, -0.01f, 1.0f}},
        // A light past the count: black, pointing down the view axis.
        {true, "light2Diffuse", {0.0f, 0.0f, 0.0f, 0.0f}},
        {true, "light2Position", {0.0f, 0.0f, 1.0f, 0.0f}},
        {false, "textureEnvColor0", {0.9f, 0.8f, 0.7f, 0.6f}},
        {false, "textureEnvColor1", {0.125f, 0.25f, 0.5f, 1.0f}},
        {false, "alphaTestReference", {0.375f, 0.375f, 0.375f, 0.375f}},
    };
    int vertexCount = 0, fragmentCount = 0;
    // The offsets come from the table that describes the generated block, so the test follows the
    // layout if rows are added or moved.
    const ffp::metal::UniformRow* vertexRows = ffp::metal::VProgUniformRows(vertexCount);
    const ffp::metal::UniformRow* fragmentRows = ffp::metal::FShaderUniformRows(fragmentCount);
    const uint8_t* contents = device->GetConstantBuffers().GetContents();
    for (const Row& row : rows)
    {
        // An unknown name gives -1 and stops the test here, before the offset is used as an
        // address.
        const int offset = row.vertex ? RowOffset(vertexRows, vertexCount, row.name)
                                      : RowOffset(fragmentRows, fragmentCount, row.name);
        ASSERT_GE(offset, 0) << row.name;
        std::vector<float> actual(row.expected.size());
        // Vertex and fragment rows count from their own stage's block, hence the different bases.
        std::memcpy(actual.data(), contents + (row.vertex ? vertexAt : fragmentAt) + offset, actual.size() * 4);
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_FLOAT_EQ(actual[i], row.expected[i]) << row.name << " element " << i;
    }
    device->DeleteTextureCombiners(combiners);
    EndFrameWithMesh(vbo);
}

TEST_F(MetalGeneratedProgramsTest, AMaterialsDrawAndFixedFunctionDrawsTakeTurns)
{
    MakeMaterialPrograms();
    MetalVBO* vbo = StartFrameWithMesh(1);
    device->SetProjectionMatrix(Matrix4x4f::identity);
    device->SetViewMatrix(Matrix4x4f::identity.GetPtr());
    const Matrix4x4f world = Columns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1});
    device->SetWorldMatrix(world.GetPtr());
    Matrix4x4f mvp;
    std::memcpy(mvp.GetPtr(), device->GetDeviceProjectionMatrix(), 64);
    // The view is the identity, so projection times world is the whole product; both kinds of
    // programs have to arrive at it.
    mvp *= world;

    // The material's draw: its programs and parameters, nothing generated.
    auto materialDraw = [&](const char* when) {
        SetMaterialPrograms(true);
        EXPECT_TRUE(device->IsShaderActive(kShaderVertex)) << when;
        NewTrace();
        vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
        const std::vector<std::string> trace = NewTrace();
        // The material's programs were compiled in MakeMaterialPrograms, so a compile here would
        // mean that something was generated without need.
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "newLibraryWithSource"), 0) << when;
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "setRenderPipelineState material"), 1) << when;
        EXPECT_EQ(device->GetCurrentProgram(kShaderVertex), materialVertex.get()) << when;
        EXPECT_EQ(device->GetCurrentParams(kShaderVertex), &materialParams) << when;
        const int at = BoundOffset(trace, "setVertexBuffer");
        ASSERT_GE(at, 0) << when;
        ExpectMatrixAt(device->GetConstantBuffers().GetContents() + at, mvp, when);
    };
    materialDraw("first material draw");

    // A fixed-function pass: generated programs and their tables.
    SetMaterialPrograms(false);
    // A null program means that no material is active, even before a draw has generated anything.
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));
    NewTrace();
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    std::vector<std::string> trace = NewTrace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "newLibraryWithSource"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "setRenderPipelineState material"), 0);
    GpuProgramMetal* generated = device->GetCurrentProgram(kShaderVertex);
    ASSERT_NE(generated, nullptr);
    EXPECT_NE(generated, materialVertex.get());
    EXPECT_NE(device->GetCurrentParams(kShaderVertex), &materialParams);
    // Generated programs are the current ones after the draw, but they must not pass for a
    // material's, or the next state change would be drawn with them.
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));
    const int fixedAt = BoundOffset(trace, "setVertexBuffer");
    ASSERT_GE(fixedAt, 0);
    ExpectMatrixAt(device->GetConstantBuffers().GetContents() + fixedAt, mvp, "generated mvp");

    // The next fixed-function draw with other state is not taken for a
    // material's: its own programs are generated.
    device->SetFFLighting(true, false, kColorMatDisabled);
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    trace = NewTrace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "newLibraryWithSource"), 1);
    EXPECT_NE(device->GetCurrentProgram(kShaderVertex), generated);
    // Lighting is switched off again so that the state matches the one of the first material draw.
    device->SetFFLighting(false, false, kColorMatDisabled);

    // And the material's pass again.
    materialDraw("material draw after the fixed-function ones");
    // One for the material, one for unlit and one for lit drawing. The repeated material draw
    // found its own and added none.
    EXPECT_EQ(device->GetRenderState().GetPipelineCount(), 3u);
    EndFrameWithMesh(vbo);
}

TEST_F(MetalGeneratedProgramsTest, AnImmediatePointDrawSharesTheProgramsOfTheSameState)
{
    // The generated programs do not depend on the primitive: a mesh, then
    // immediate points, then the mesh again, all with the same state, draw
    // with the programs the first draw made.
    MetalVBO* vbo = StartFrameWithMesh(1);
    NewTrace();
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    GpuProgramMetal* generated = device->GetCurrentProgram(kShaderVertex);
    ASSERT_NE(generated, nullptr);
    // Points go through the immediate path, with another primitive and vertex source than the
    // mesh, but with the same fixed-function state.
    device->ImmediateBegin(kPrimitivePoints);
    device->ImmediateVertex(0, 0, 0);
    device->ImmediateEnd();
    EXPECT_EQ(device->GetCurrentProgram(kShaderVertex), generated);
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    EXPECT_EQ(device->GetCurrentProgram(kShaderVertex), generated);
    const std::vector<std::string> trace = NewTrace();
    // Three draws, one compile.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "newLibraryWithSource"), 1);
    EXPECT_EQ(trace.back(), "drawIndexedPrimitives 3 3 0 unlabelled 0");
    EndFrameWithMesh(vbo);
}

TEST_F(MetalGeneratedProgramsTest, AGeneratedSourceThatDoesNotCompileSkipsItsDrawsWithoutRetrying)
{
    // Only the lit programs fail: the unlit state still draws.
    s_MetalShellDevice->FailCompilesContaining("computeLighting", "Compilation failed", "lighting");
    MetalVBO* vbo = StartFrameWithMesh(1);
    device->SetFFLighting(true, false, kColorMatDisabled);
    NewTrace();
    {
        ScopedLogCapture log;
        vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
        EXPECT_EQ(log.Count("Compilation failed\nlighting\n\n"), 1);
        vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
        // Still one message after the second draw: the failure is remembered, so a broken state
        // doesn't compile and log again for every object in every frame.
        EXPECT_EQ(log.Count("Compilation failed\nlighting\n\n"), 1);
    }
    std::vector<std::string> trace = NewTrace();
    // Compiled once, nothing bound or drawn.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "newLibraryWithSource"), 1);
    for (const std::string& line : trace)
    {
        EXPECT_EQ(line.find("ConstBuffer_"), std::string::npos) << line;
        EXPECT_EQ(line.find("draw"), std::string::npos) << line;
    }
    // No program is left as current, in particular not the one of an earlier draw, which would
    // have drawn with the wrong state.
    EXPECT_EQ(device->GetCurrentProgram(kShaderVertex), nullptr);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 0);

    // Back to the unlit state, whose source compiles. The failure before it has to leave the
    // device able to draw.
    device->SetFFLighting(false, false, kColorMatDisabled);
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    trace = NewTrace();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "drawIndexedPrimitives 3 3 0 unlabelled 0");
    EXPECT_NE(device->GetCurrentProgram(kShaderVertex), nullptr);
    EndFrameWithMesh(vbo);
}

TEST_F(MetalDeviceTest, CombinersKeepTheDimensionEachUnitWasMadeFor)
{
    const Facetry::FastPropertyName cubeName("_MetalCombinerCube");
    const Facetry::FastPropertyName flatName("_MetalCombinerFlat");
    // Sheets are counted references. They are created with new and let go with Release at the end,
    // not with delete.
    Facetry::PropertySheet& made = *new Facetry::PropertySheet();
    auto* cube = new Facetry::TexEnv(kTexDimCUBE);
    cube->SetTextureInfo(51, kTexDimCUBE, nullptr, nullptr);
    made.AddTextureProperty(cubeName, cube);
    Facetry::TextureBinding bindings[3];
    bindings[0].texName = cubeName;
    bindings[1].texName = flatName;  // not in the sheet: no dimension kept
    bindings[2].texName = cubeName;
    TextureCombinersHandle handle = device->CreateTextureCombiners(3, bindings, &made, false, false);
    ASSERT_TRUE(handle.IsValid());
    const auto* combiners = static_cast<const TextureCombinersMetal*>(handle.object);
    EXPECT_EQ(combiners->GetDimension(0), kTexDimCUBE);
    // 15 is what a unit holds when no dimension was found at creation, either because the name is
    // missing from the sheet or because there was no sheet.
    EXPECT_EQ(combiners->GetDimension(1), 15);
    EXPECT_EQ(combiners->GetDimension(2), kTexDimCUBE);
    // Without a sheet nothing is looked up.
    TextureCombinersHandle bare = device->CreateTextureCombiners(1, bindings, nullptr, false, false);
    ASSERT_TRUE(bare.IsValid());
    EXPECT_EQ(static_cast<const TextureCombinersMetal*>(bare.object)->GetDimension(0), 15);

    // Drawn later with a sheet where the same names hold 2D textures.
    Facetry::PropertySheet& drawn = *new Facetry::PropertySheet();
    auto* flatForCube = new Facetry::TexEnv(kTexDim2D);
    flatForCube->SetTextureInfo(52, kTexDim2D, nullptr, nullptr);
    drawn.AddTextureProperty(cubeName, flatForCube);
    auto* flat = new Facetry::TexEnv(kTexDim2D);
    flat->SetTextureInfo(53, kTexDim2D, nullptr, nullptr);
    drawn.AddTextureProperty(flatName, flat);
    StartFrame(1);
    device->SetTextureCombiners(handle, &drawn);
    EXPECT_EQ(device->GetActiveTextureUnits(), 3);
    // A dimension that was found at creation wins over the sheet used for drawing, since programs
    // were made for that kind of texture. Unit 1 had none, so it takes the 2D of the sheet.
    EXPECT_EQ(device->GetTextureUnit(0).dimension, kTexDimCUBE);
    EXPECT_EQ(device->GetTextureUnit(1).dimension, kTexDim2D);
    EXPECT_EQ(device->GetTextureUnit(2).dimension, kTexDimCUBE);
    device->DeleteTextureCombiners(handle);
    device->DeleteTextureCombiners(bare);
    // Released after the combiners that were made from them are gone.
    made.Release();
    drawn.Release();
    device->PresentFrame();
    metal::PrepareEndFrame();
}

TEST_F(MetalDeviceTest, UploadedTexturesCountAsGraphicsMemoryUntilDeleted)
{
    // A reference to the live total, so each comparison sees the current value. Other parts of the
    // process may already have registered memory, hence the difference from the start.
    size_t& total = GetMemoryManager().m_RegisteredGfxDriverMemory;
    const size_t before = total;
    std::vector<uint8_t> data(4096);
    struct Step
    {
        TextureID id;
        int size;
        TextureFormat format;
        int mips;
        bool cube;
        size_t expected;  // the total above the start after the step
    };
    // A 4 by 4 texture of 32 bits takes 64 bytes. With mips the size is estimated as the first
    // level times 4 / 3, so 8 * 8 * 4 = 256 becomes 341. A cube map counts its six faces, 6 * 64 =
    // 384, and the final sum is 789.
    const Step steps[] = {
        {61, 4, kTexFormatRGBA32, 1, false, 64},
        {61, 4, kTexFormatRGBA32, 1, false, 64},             // same size: the same texture
        {61, 8, kTexFormatRGBA32, 4, false, 256 * 4 / 3},    // made anew: the old entry replaced
        {62, 4, kTexFormatRGB24, 1, false, 256 * 4 / 3 + 64}, // 24-bit data counts as 32-bit
        {63, 4, kTexFormatARGB32, 1, true, 256 * 4 / 3 + 64 + 6 * 64},
    };
    for (const Step& step : steps)
    {
        if (step.cube)
            device->UploadTextureCube(step.id, data.data(), 6 * 64, 64, step.size, step.format, step.mips, 0, 0);
        else
            device->UploadTexture2D(step.id, kTexDim2D, data.data(), 4096, step.size, step.size, step.format,
                                    step.mips, 0, 0, 0, 0);
        EXPECT_EQ(total - before, step.expected) << step.id;
    }
    device->DeleteTexture(61);
    device->DeleteTexture(62);
    device->DeleteTexture(62);  // again: nothing left to end
    device->DeleteTexture(63);
    // Back at the start exactly: the replaced entry of id 61 wasn't counted twice, and the second
    // deletion of 62 took nothing off.
    EXPECT_EQ(total, before);
}

TEST_F(MetalDisplaySurfaceTest, PresentingDrawsASmallerRenderingOverTheWholeDrawable)
{
    Build(16, 8, 32, 16, 1);
    // A screenshot needs both this permission of the display and the player's request.
    display.allowScreenshot = 1;
    ASSERT_NE(display.targetColorRT, nullptr);
    s_MetalScreenshotRequested = true;
    s_MetalScreenshotWidths.clear();
    PrepareFrameRenderingMTL(display);
    device->BeginFrame();
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    device->PresentFrame();
    // The engine's frame is over and its pass is closed, so what follows in the trace belongs to
    // the presentation alone.
    s_MetalShellDevice->ClearTrace();
    PreparePresentMTL(display);
    // Cleared at once, because the request is shared by all tests and would be answered again by
    // the next present.
    s_MetalScreenshotRequested = false;
    // The screenshot is taken of the engine's own rendering, before the blit.
    EXPECT_EQ(s_MetalScreenshotWidths, std::vector<int>{16});
    const std::vector<std::string> trace = s_MetalShellDevice->Trace();
    // Keeps the lines that describe passes and draws; buffer, sampler and state calls are left out
    // so that the sequence stays readable.
    std::vector<std::string> passes;
    for (const std::string& line : trace)
        if (line.rfind("renderCommandEncoder", 0) == 0 || line.rfind("setFragmentTexture", 0) == 0 ||
            line.rfind("draw", 0) == 0 || line.rfind("endEncoding", 0) == 0 || line.rfind("setViewport", 0) == 0)
            passes.push_back(line);
    // One pass over the drawable's whole system size, cleared first.
    const std::vector<std::string> expected = {
        "renderCommandEncoder color0 load2 store1",
        "setViewport 0 0 32 16 0.000000 1.000000",
        "setFragmentTexture targetColorRT 0",
        "drawIndexedPrimitives 3 6 0 unlabelled 0",
        "endEncoding",
    };
    EXPECT_EQ(passes, expected);
    // Its depth-stencil state is the one of no depth test and no writes.
    RenderStateMetal& states = device->GetRenderState();
    const size_t depthStates = states.GetDepthStencilCount();
    // Builds the key of the state expected for the blit and looks it up. If the count doesn't
    // grow, the state was already there, so the blit has used it, and its label can then be
    // searched for in the trace.
    RenderStateMetal::DepthStencilKey key = RenderStateMetal::MakeDepthStencilKey();
    key.depthState = device->CreateDepthState(GfxDepthState{false, kFuncAlways});
    const mtlshim::DepthStencilState* depth = states.GetDepthStencil(key);
    EXPECT_EQ(states.GetDepthStencilCount(), depthStates);
    ASSERT_NE(depth, nullptr);
    EXPECT_FALSE(depth->descriptor.depthWriteEnabled);
    EXPECT_EQ(depth->descriptor.depthCompareFunction, mtlshim::kCompareAlways);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "setDepthStencilState " + depth->label), 1);
    // The shell's texture is not kept under any id once drawn.
    EXPECT_EQ(device->GetTextures().Find(1), nullptr);
    PresentMTL(display);
    device->EndFrame();
    TeardownRenderingMTL(display);
    TeardownFrameRenderingMTL();
}

// At the system size the engine has drawn into the drawable already, so presenting needs no blit.
// The cases show that permission and request are both needed for a screenshot.
TEST_F(MetalDisplaySurfaceTest, AtTheSystemSizePresentingDrawsNothingAndTakesNoUnaskedScreenshot)
{
    struct Case
    {
        int allow;
        bool requested;
        size_t shots;
    };
    const Case cases[] = {{1, false, 0}, {0, true, 0}, {1, true, 1}};
    Build(32, 16, 32, 16, 1);
    for (const Case& c : cases)
    {
        display.allowScreenshot = c.allow;
        s_MetalScreenshotRequested = c.requested;
        s_MetalScreenshotWidths.clear();
        PrepareFrameRenderingMTL(display);
        device->BeginFrame();
        device->PresentFrame();
        s_MetalShellDevice->ClearTrace();
        PreparePresentMTL(display);
        // Reset before the checks, so a failing one can't leave the request standing.
        s_MetalScreenshotRequested = false;
        EXPECT_EQ(s_MetalScreenshotWidths.size(), c.shots);
        for (const std::string& line : s_MetalShellDevice->Trace())
            EXPECT_EQ(line.find("draw"), std::string::npos) << line;
        PresentMTL(display);
        device->EndFrame();
        TeardownRenderingMTL(display);
        TeardownFrameRenderingMTL();
    }
}

TEST_F(MetalDisplaySurfaceTest, TheBlitOfASmallerRenderingHasTheWindowAtTheSystemSizeAndThenGivesItBack)
{
    Build(16, 8, 32, 16, 1);
    ASSERT_NE(display.targetColorRT, nullptr);
    // A window with an offset of its own, so that restoring it can be told from setting just any
    // window of the target's size.
    s_MetalTestWindow = Rectf(1.0f, 2.0f, 16.0f, 8.0f);
    s_MetalTestWindowsSet.clear();
    PrepareFrameRenderingMTL(display);
    device->BeginFrame();
    device->PresentFrame();
    PreparePresentMTL(display);
    // Two changes in this order: the full drawable for the blit, then the rectangle that was there
    // before.
    const std::vector<Rectf> expected = {Rectf(0.0f, 0.0f, 32.0f, 16.0f), Rectf(1.0f, 2.0f, 16.0f, 8.0f)};
    EXPECT_EQ(s_MetalTestWindowsSet, expected);
    PresentMTL(display);
    device->EndFrame();
    TeardownRenderingMTL(display);
    TeardownFrameRenderingMTL();
}

// Each present tells the host once that the frame is resolved, after the
// blit of a smaller rendering into the drawable (which sets the engine's
// window twice), and at the system size with no blit.
TEST_F(MetalDisplaySurfaceTest, EachPresentTellsTheHostTheFrameIsResolvedAfterTheBlit)
{
    struct Case
    {
        int targetWidth, targetHeight;
        size_t windowsBefore;
    };
    const Case cases[] = {{16, 8, 2}, {32, 16, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.targetWidth);
        // Rebuilds the surfaces in each round, first smaller than the system size and then equal
        // to it.
        Build(c.targetWidth, c.targetHeight, 32, 16, 1);
        s_MetalTestWindowsSet.clear();
        s_MetalTestResolvedAfterWindows.clear();
        PrepareFrameRenderingMTL(display);
        device->BeginFrame();
        device->PresentFrame();
        PreparePresentMTL(display);
        // One entry whose value is the number of window changes before it: 2 after a blit, 0
        // without one.
        EXPECT_EQ(s_MetalTestResolvedAfterWindows, std::vector<size_t>{c.windowsBefore});
        PresentMTL(display);
        device->EndFrame();
        TeardownRenderingMTL(display);
        TeardownFrameRenderingMTL();
        // Checked again after the frame has been torn down: none of the later steps sends a second
        // notice.
        EXPECT_EQ(s_MetalTestResolvedAfterWindows.size(), 1u);
    }
}

TEST_F(MetalDisplaySurfaceTest, WithoutAHostAboveTheDeviceNoScreenshotIsAskedFor)
{
    Build(32, 16, 32, 16, 1);
    display.allowScreenshot = 1;
    s_MetalScreenshotRequested = true;
    s_MetalScreenshotWidths.clear();
    PrepareFrameRenderingMTL(display);
    device->BeginFrame();
    device->PresentFrame();
    // Taken away after the frame has begun, since just the presentation is to run without a host.
    // Permission and request are both given, so the missing host alone can prevent the screenshot.
    SetIMetalDeviceHost(nullptr);
    PreparePresentMTL(display);
    // Put back before anything is checked. The host was installed once for the whole process, and
    // later tests rely on it.
    SetIMetalDeviceHost(&s_MetalTestDeviceHost);
    // A copy of the list as it stands, because the next call adds to the original.
    const std::vector<int> unhosted = s_MetalScreenshotWidths;
    // The same frame and the same request, now with a host: the capture takes place, which shows
    // that the first call failed for want of the host and for no other reason.
    PreparePresentMTL(display);
    s_MetalScreenshotRequested = false;
    EXPECT_TRUE(unhosted.empty());
    EXPECT_EQ(s_MetalScreenshotWidths.size(), 1u);
    PresentMTL(display);
    device->EndFrame();
    TeardownRenderingMTL(display);
    TeardownFrameRenderingMTL();
}
