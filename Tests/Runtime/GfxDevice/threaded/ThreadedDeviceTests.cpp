// The threaded device: the items of the command stream, the client's state
// caches and mirrors over a recording device replayed by the worker, a
// damaged command, and frames drawn on OpenGL ES directly and through the
// client and its worker.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Tests/Runtime/Shaders/RecordingGfxDevice.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"
#include "Tests/Support/LogCapture.h"

namespace
{
GfxBlendState OpaqueBlend()
{
    GfxBlendState blend = {};
    blend.srcBlend = blend.srcBlendAlpha = kBlendOne;
    blend.dstBlend = blend.dstBlendAlpha = kBlendZero;
    blend.blendOp = blend.blendOpAlpha = kBlendOpAdd;
    blend.renderTargetWriteMask = 15;
    blend.alphaTest = kFuncDisabled;
    return blend;
}

// The recording device, keeping the bytes of each 2D upload.
class UploadRecordingDevice : public RecordingGfxDevice
{
public:
    void UploadTexture2D(TextureID, TextureDimension, uint8_t* data, int dataSize, int, int, TextureFormat, int,
                         uint32_t, int, TextureUsageMode, TextureColorSpace) override
    {
        uploads.emplace_back(data, data + dataSize);
    }
    std::vector<std::vector<uint8_t>> uploads;
};

// A client over the recording device, its worker on a thread of its own.
class ThreadedClientFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Client = std::make_unique<GfxDeviceClient>(true, 1u << 16);
        ASSERT_EQ(m_Client->StartWorker(&m_Recording, true), &m_Recording);
        m_Client->SetRealGfxDevice(&m_Recording);
    }
    void TearDown() override { m_Client.reset(); }

    UploadRecordingDevice m_Recording;
    std::unique_ptr<GfxDeviceClient> m_Client;
};
} // namespace

using ThreadedCommandStreamTest = ThreadedClientFixture;

TEST(ThreadedCommandStreamItems, PointersAreNativeSizeAndRawItemsAreNotRounded)
{
    ThreadedStreamBuffer stream;
    stream.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    int target = 0;
    gfxstream::WriteCommand(stream, kGfxCmd_SetBlendState);
    gfxstream::WritePointer(stream, &target);
    gfxstream::Write<float>(stream, 0.5f);
    EXPECT_EQ(stream.GetCurrentSize(), 4u + sizeof(void*) + 4u);
    // One raw byte, then the next identifier at the next multiple of 4.
    const uint8_t flag = 1;
    gfxstream::WriteRaw(stream, &flag, 1);
    gfxstream::WriteCommand(stream, kGfxCmd_DisableFog);
    EXPECT_EQ(stream.GetCurrentSize(), 4u + sizeof(void*) + 4u + 4u + 4u);

    ThreadedStreamBuffer reader;
    reader.CreateReadOnly(stream.GetBuffer(), stream.GetCurrentSize());
    EXPECT_EQ(gfxstream::Read<uint32_t>(reader), kGfxCmd_SetBlendState);
    EXPECT_EQ(gfxstream::ReadPointer<int>(reader), &target);
    EXPECT_EQ(gfxstream::Read<float>(reader), 0.5f);
    EXPECT_EQ(*static_cast<const uint8_t*>(gfxstream::ReadRaw(reader, 1)), 1);
    EXPECT_EQ(gfxstream::Read<uint32_t>(reader), kGfxCmd_DisableFog);
}

TEST_F(ThreadedCommandStreamTest, EqualDescriptorsShareOneRecordAndOneRealState)
{
    GfxBlendState blend = OpaqueBlend();
    DeviceBlendState* first = m_Client->CreateBlendState(blend);
    DeviceBlendState* again = m_Client->CreateBlendState(blend);
    blend.dstBlend = kBlendOneMinusSrcAlpha;
    DeviceBlendState* other = m_Client->CreateBlendState(blend);
    m_Client->FinishRendering();
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    ASSERT_EQ(m_Recording.blends.size(), 2u);
    EXPECT_EQ(static_cast<ClientDeviceBlendState*>(first)->internalState, m_Recording.blends[0].get());
    EXPECT_EQ(static_cast<ClientDeviceBlendState*>(other)->internalState, m_Recording.blends[1].get());
}

TEST_F(ThreadedCommandStreamTest, WorkerReplaysInStreamOrderWithTheRealStates)
{
    DeviceBlendState* blend = m_Client->CreateBlendState(OpaqueBlend());
    GfxDepthState depthDesc = {};
    depthDesc.depthFunc = kFuncLEqual;
    DeviceDepthState* depth = m_Client->CreateDepthState(depthDesc);
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    m_Client->SetDepthState(depth);
    m_Client->SetBlendState(blend, 0.125f);
    m_Client->SetColor(color);
    m_Client->FinishRendering();
    const std::vector<std::string> expected = {"depth", "blend", "color"};
    EXPECT_EQ(m_Recording.calls, expected);
    EXPECT_EQ(m_Recording.currentBlend, m_Recording.blends[0].get());
    EXPECT_EQ(m_Recording.currentDepth, m_Recording.depths[0].get());
    EXPECT_EQ(m_Recording.currentAlphaRef, 0.125f);
    EXPECT_EQ(std::memcmp(m_Recording.currentColor, color, sizeof(color)), 0);
}

TEST_F(ThreadedCommandStreamTest, GettersAnswerFromTheMirrors)
{
    EXPECT_FALSE(m_Client->IsScissorEnabled());
    m_Client->SetScissorRect(1, 2, 3, 4);
    EXPECT_TRUE(m_Client->IsScissorEnabled());
    int rect[4] = {};
    m_Client->GetScissorRect(rect);
    EXPECT_EQ(rect[2], 3);
    m_Client->DisableScissor();
    EXPECT_FALSE(m_Client->IsScissorEnabled());
    m_Client->SetViewport(5, 6, 7, 8);
    int viewport[4] = {};
    m_Client->GetViewport(viewport);
    EXPECT_EQ(viewport[3], 8);
    // Setting the view resets the world matrix: the model-view is the view.
    Matrix4x4f world = Matrix4x4f::identity;
    world[12] = 3.0f;
    m_Client->SetWorldMatrix(world.GetPtr());
    Matrix4x4f view = Matrix4x4f::identity;
    view[13] = 2.0f;
    m_Client->SetViewMatrix(view.GetPtr());
    float modelView[16];
    m_Client->GetMatrix(modelView);
    EXPECT_EQ(modelView[12], 0.0f);
    EXPECT_EQ(modelView[13], 2.0f);
    m_Client->FinishRendering();
}

TEST_F(ThreadedCommandStreamTest, TexGenMasksFollowEachUnitsMode)
{
    struct Case
    {
        TexGenMode mode;
        bool position, normal;
    };
    const Case cases[] = {{static_cast<TexGenMode>(0), false, false}, {static_cast<TexGenMode>(1), false, true},
                          {static_cast<TexGenMode>(2), true, false},  {static_cast<TexGenMode>(3), true, false},
                          {static_cast<TexGenMode>(4), false, true},  {static_cast<TexGenMode>(5), false, true}};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const Case& c : cases)
    {
        m_Client->SetTextureTransform(1, kTexDim2D, c.mode, true, identity);
        EXPECT_EQ(m_Client->IsPositionRequiredForTexGen(1), c.position) << int(c.mode);
        EXPECT_EQ(m_Client->IsNormalRequiredForTexGen(1), c.normal) << int(c.mode);
        EXPECT_FALSE(m_Client->IsPositionRequiredForTexGen(0));
        EXPECT_EQ(m_Client->IsPositionRequiredForTexGen(), c.position);
    }
    // Units past the masks have no bit.
    EXPECT_FALSE(m_Client->IsPositionRequiredForTexGen(40));
    m_Client->FinishRendering();
}

TEST_F(ThreadedCommandStreamTest, LargeTextureDataIsStreamedThroughTheSmallRing)
{
    // Larger than half the 64 KiB ring: it passes in pieces.
    std::vector<uint8_t> pixels(128 * 128 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7);
    m_Client->UploadTexture2D(m_Client->CreateTextureID(), kTexDim2D, pixels.data(), static_cast<int>(pixels.size()),
                              128, 128, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    m_Client->FinishRendering();
    ASSERT_EQ(m_Recording.uploads.size(), 1u);
    EXPECT_EQ(m_Recording.uploads[0], pixels);
}

TEST(ThreadedWorkerDamageTest, UnknownCommandStopsTheReplayWithAMessage)
{
    ScopedLogCapture log;
    RecordingGfxDevice recording;
    {
        GfxDeviceClient client(true, 1u << 16);
        ASSERT_EQ(client.StartWorker(&recording, true), &recording);
        client.SetRealGfxDevice(&recording);
        const float color[4] = {1, 1, 1, 1};
        client.SetColor(color);
        ThreadedStreamBuffer& queue = client.GetCommandQueue();
        gfxstream::Write<uint32_t>(queue, 4242);
        gfxstream::Write<uint32_t>(queue, kGfxCmd_SetColor);
        queue.WriteSubmitData();
        // Waits return even though the worker no longer replays.
        client.FinishRendering();
        EXPECT_TRUE(client.GetWorker()->IsStopped());
        client.SetColor(color);
        client.FinishRendering();
    }
    EXPECT_EQ(log.Count("Gfx command not handled: 4242 (Last command: 10024)"), 1);
    EXPECT_EQ(recording.calls, std::vector<std::string>{"color"});
}

// --- the same frames on OpenGL ES, directly and through the worker ---

namespace
{
struct FrameVertex
{
    float position[3];
    uint8_t color[4];
};

ChannelAssigns PositionAndColorChannels()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    return channels;
}

// A frame of the device's kinds of drawing: clear, immediate quads with and
// without blending and scissor, a mesh buffer and dynamic chunks; returns
// the back buffer as the device reads it.
std::vector<uint8_t> DrawTestFrame(GfxDevice& device, int size)
{
    device.BeginFrame();
    RenderSurfaceHandle color = device.GetBackBufferColorSurface();
    device.SetRenderTargets(1, &color, device.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    device.SetViewport(0, 0, size, size);
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    GfxBlendState opaque = OpaqueBlend();
    GfxBlendState alpha = opaque;
    alpha.srcBlend = kBlendSrcAlpha;
    alpha.dstBlend = kBlendOneMinusSrcAlpha;
    GfxDepthState depth = {};
    depth.depthFunc = kFuncDisabled;
    GfxRasterState raster = {};
    raster.cullMode = kCullOff;
    GfxStencilState stencil = {};
    stencil.readMask = stencil.writeMask = 255;
    stencil.stencilFuncFront = stencil.stencilFuncBack = kFuncAlways;
    device.SetBlendState(device.CreateBlendState(opaque), 0.0f);
    device.SetDepthState(device.CreateDepthState(depth));
    device.SetRasterState(device.CreateRasterState(raster));
    device.SetStencilState(device.CreateStencilState(stencil), 0);
    TextureCombinersHandle combiners = device.CreateTextureCombiners(0, nullptr, nullptr, true, false);
    device.SetTextureCombiners(combiners, nullptr);
    const float background[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    device.Clear(kGfxClearAll, background, 1.0f, 0);

    auto quad = [&device](float x0, float y0, float x1, float y1, float r, float g, float b, float a) {
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateColor(r, g, b, a);
        device.ImmediateVertex(x0, y0, 0.0f);
        device.ImmediateVertex(x0, y1, 0.0f);
        device.ImmediateVertex(x1, y1, 0.0f);
        device.ImmediateVertex(x1, y0, 0.0f);
        device.ImmediateEnd();
    };
    quad(0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f);
    device.SetBlendState(device.CreateBlendState(alpha), 0.0f);
    quad(0.25f, 0.25f, 0.75f, 0.75f, 0.0f, 1.0f, 0.0f, 0.5f);
    device.SetBlendState(device.CreateBlendState(opaque), 0.0f);
    device.SetScissorRect(size / 2, 0, size / 2, size / 4);
    quad(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f);
    device.DisableScissor();

    // A mesh buffer: a triangle in the top left.
    VBO* vbo = device.CreateVBO();
    std::vector<FrameVertex> vertices = {{{0.0f, 0.6f, 0}, {0, 0, 255, 255}},
                                         {{0.0f, 1.0f, 0}, {0, 255, 255, 255}},
                                         {{0.4f, 1.0f, 0}, {255, 0, 255, 255}}};
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 1};
    data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    data.streams[0].stride = sizeof(FrameVertex);
    data.buffer = reinterpret_cast<uint8_t*>(vertices.data());
    data.bufferSize = static_cast<int>(vertices.size() * sizeof(FrameVertex));
    data.vertexCount = 3;
    vbo->UpdateVertexData(data);
    std::vector<uint16_t> indices = {0, 1, 2};
    IndexBufferData indexData;
    indexData.indices = indices.data();
    indexData.count = 3;
    vbo->UpdateIndexData(indexData);
    vbo->DrawVBO(PositionAndColorChannels(), 0, 3, kPrimitiveTriangles, 0, 3);

    // A dynamic chunk: a strip on the right.
    DynamicVBO& dynamic = device.GetDynamicVBO();
    void* chunkVertices = nullptr;
    void* chunkIndices = nullptr;
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    if (dynamic.GetChunk(mask, 4, 0, DynamicVBO::kDrawTriangleStrip, &chunkVertices, &chunkIndices))
    {
        const FrameVertex strip[4] = {{{0.8f, 0.5f, 0}, {255, 128, 0, 255}},
                                      {{0.8f, 1.0f, 0}, {255, 128, 0, 255}},
                                      {{1.0f, 0.5f, 0}, {0, 128, 255, 255}},
                                      {{1.0f, 1.0f, 0}, {0, 128, 255, 255}}};
        std::memcpy(chunkVertices, strip, sizeof(strip));
        dynamic.ReleaseChunk(4, 0);
        dynamic.DrawChunk(PositionAndColorChannels());
    }

    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, size, size, pixels.data()));
    device.DeleteVBO(vbo);
    device.DeleteTextureCombiners(combiners);
    device.EndFrame();
    device.PresentFrame();
    return pixels;
}
} // namespace

class ThreadedDeviceGLESTest : public GLESDeviceTest
{
protected:
    // The client over the fixture's device, its worker on its own thread;
    // the client is the current device while it lives.
    std::vector<uint8_t> DrawThroughWorker()
    {
        GfxThreadableDevice& real = static_cast<GfxThreadableDevice&>(Device());
        std::vector<uint8_t> pixels;
        {
            GfxDeviceClient client(true, 0);
            EXPECT_EQ(client.StartWorker(&real, true), &real);
            client.SetRealGfxDevice(&real);
            SetGfxDevice(&client);
            pixels = DrawTestFrame(client, kBackBufferSize);
            // A second frame waits for the first one's present.
            pixels = DrawTestFrame(client, kBackBufferSize);
            client.FinishRendering();
        }
        SetGfxDevice(&real);
        return pixels;
    }
};

TEST_P(ThreadedDeviceGLESTest, FrameThroughTheWorkerHasTheDirectPixels)
{
    const std::vector<uint8_t> direct = DrawTestFrame(Device(), kBackBufferSize);
    const float black[4] = {0, 0, 0, 1};
    Device().Clear(kGfxClearAll, black, 1.0f, 0);
    const std::vector<uint8_t> threaded = DrawThroughWorker();
    ASSERT_EQ(direct.size(), threaded.size());
    // The frame is not trivial: the quads, the mesh and the chunk show.
    const auto at = [&direct](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * kBackBufferSize + x) * 4;
        return Pixel(direct[i], direct[i + 1], direct[i + 2], direct[i + 3]);
    };
    EXPECT_EQ(at(4, 4), Pixel(255, 0, 0, 255));
    EXPECT_EQ(at(40, 4), Pixel(255, 255, 0, 255));
    // Half green over red, alpha blended as well.
    EXPECT_EQ(at(16, 16), Pixel(128, 127, 0, 127));
    EXPECT_GT(at(1, 62).g, 150);
    EXPECT_GT(at(1, 62).b, 200);
    EXPECT_GT(at(63, 60).b, 200);
    EXPECT_LT(at(63, 60).r, 60);
    int differing = 0;
    for (size_t i = 0; i < direct.size(); ++i)
        differing += direct[i] != threaded[i] ? 1 : 0;
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(CheckNoGLErrors());
}

INSTANTIATE_TEST_SUITE_P(Versions, ThreadedDeviceGLESTest, ::testing::Values(2, 3), GLESVersionName);
