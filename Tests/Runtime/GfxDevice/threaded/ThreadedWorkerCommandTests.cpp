// The worker's side of single commands: what the render thread reads from
// the stream, what it asks the real device, and what it leaves for the
// commands after it. Each test writes through a threaded client over a
// recording device, or writes the command's items itself where the client
// would never send them so.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <pthread.h>
#include <vector>

#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Tests/Runtime/GfxDevice/threaded/SurfaceMakingDevice.h"
#include "Tests/Runtime/Shaders/RecordingGfxDevice.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// The recording device with surfaces and a back buffer, keeping the targets
// it binds, the combiner sets and uploads it was given, and the
// announcements it was given with the thread that gave each.
class WorkerRecordingDevice : public SurfaceMakingDevice<RecordingGfxDevice>
{
public:
    void OnDeviceCreated(bool onRenderThread) override { announcements.push_back({onRenderThread, pthread_self()}); }
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mip,
                          CubemapFace) override
    {
        boundCount = count;
        boundColor = count > 0 ? colors[0] : RenderSurfaceHandle();
        boundDepth = depth;
        boundMip = mip;
    }
    void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const TexEnvData*,
                                       const Vector4f* colors) override
    {
        combinerCalls.push_back({combiners.object, colors != nullptr ? colors[0].x : -1.0f});
    }
    void UploadTexture2D(TextureID, TextureDimension, uint8_t* data, int dataSize, int, int, TextureFormat, int,
                         uint32_t, int, TextureUsageMode, TextureColorSpace) override
    {
        uploads.push_back({data, std::vector<uint8_t>(data, data + dataSize)});
    }
    void UploadTextureSubData2D(TextureID, uint8_t* data, int dataSize, int, int, int, int, int, TextureFormat,
                                TextureColorSpace) override
    {
        uploads.push_back({data, std::vector<uint8_t>(data, data + dataSize)});
    }
    struct Announcement
    {
        bool onRenderThread;
        pthread_t thread;
    };
    struct CombinerCall
    {
        void* handle;
        float firstColor;
    };
    struct Upload
    {
        const uint8_t* where;
        std::vector<uint8_t> bytes;
    };
    std::vector<Upload> uploads;
    std::vector<Announcement> announcements;
    std::vector<CombinerCall> combinerCalls;
    int boundCount = -1;
    int boundMip = -1;
    RenderSurfaceHandle boundColor, boundDepth;
};

// A client over the recording device, its worker on a thread of its own.
using WorkerClient = ClientOverDevice<WorkerRecordingDevice>;
}  // namespace

// The render thread takes the device and announces it there, once, before
// it replays anything.
TEST(ThreadedWorkerLoop, TheRenderThreadAnnouncesTheDeviceOnItself)
{
    WorkerClient t;
    t.client.FinishRendering();
    ASSERT_EQ(t.device.announcements.size(), 1u);
    EXPECT_TRUE(t.device.announcements[0].onRenderThread);
    EXPECT_FALSE(pthread_equal(t.device.announcements[0].thread, pthread_self()));
}

// A target with nothing real behind it, a null record or one whose real
// surface was never made, binds the real back buffer.
TEST(ThreadedWorkerTargets, TargetsWithoutARealSurfaceBindTheBackBuffer)
{
    WorkerClient t;
    GfxDeviceClient& client = t.client;
    const RenderSurfaceHandle backColor(&t.device.backColor), backDepth(&t.device.backDepth);
    const RenderSurfaceHandle color = client.CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
    const RenderSurfaceHandle depth = client.CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, kDepthFormat24, 0);
    client.FinishRendering();
    t.device.refuseSurfaces = true;
    const RenderSurfaceHandle lostColor = client.CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
    const RenderSurfaceHandle lostDepth = client.CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, kDepthFormat24, 0);
    client.FinishRendering();
    ASSERT_EQ(t.device.surfaces.size(), 2u);
    const RenderSurfaceHandle realColor(t.device.surfaces[0].get()), realDepth(t.device.surfaces[1].get());
    const struct
    {
        const char* what;
        RenderSurfaceHandle color, depth, expectedColor, expectedDepth;
    } cases[] = {
        {"null records", RenderSurfaceHandle(), RenderSurfaceHandle(), backColor, backDepth},
        {"records without a real surface", lostColor, lostDepth, backColor, backDepth},
        {"back-buffer records", client.GetBackBufferColorSurface(), client.GetBackBufferDepthSurface(), backColor,
         backDepth},
        {"created records", color, depth, realColor, realDepth},
        {"created colour, null depth", color, RenderSurfaceHandle(), realColor, backDepth},
    };
    for (const auto& c : cases)
    {
        for (const uint32_t flags : {0u, 1u})
        {
            RenderSurfaceHandle colors[1] = {c.color};
            t.device.boundCount = -1;
            client.SetRenderTargets(1, colors, c.depth, 2, kCubeFaceUnknown, flags);
            client.FinishRendering();
            EXPECT_EQ(t.device.boundCount, 1) << c.what << " flags " << flags;
            EXPECT_EQ(t.device.boundMip, 2) << c.what << " flags " << flags;
            EXPECT_EQ(t.device.boundColor, c.expectedColor) << c.what << " flags " << flags;
            EXPECT_EQ(t.device.boundDepth, c.expectedDepth) << c.what << " flags " << flags;
        }
    }
}

// A combiner record whose real combiners were never made: its stages and
// colours are read and dropped, and the next command is read in step.
TEST(ThreadedWorkerCombiners, ARecordWithoutRealCombinersConsumesItsStagesAndSetsNothing)
{
    WorkerClient t;
    ThreadedStreamBuffer& queue = t.client.GetCommandQueue();
    int realCombiners = 0;
    const struct
    {
        const char* what;
        void* handle;
        int count;
        bool set;
    } cases[] = {
        {"no real combiners, two stages", nullptr, 2, false},
        {"no real combiners, no stages", nullptr, 0, false},
        {"real combiners, three stages", &realCombiners, 3, true},
    };
    float shade = 0.0f;
    for (const auto& c : cases)
    {
        t.device.combinerCalls.clear();
        t.device.calls.clear();
        ClientTextureCombiners record;
        record.internalHandle = TextureCombinersHandle(c.handle);
        record.count = c.count;
        gfxstream::WriteCommand(queue, kGfxCmd_SetTextureCombiners);
        gfxstream::WritePointer(queue, &record);
        std::vector<uint8_t> stages(sizeof(TexEnvData) * c.count, 0xAB);
        if (c.count > 0)
            gfxstream::WriteBlock(queue, stages.data(), static_cast<uint32_t>(stages.size()));
        std::vector<float> colors(4 * c.count, 0.5f);
        if (c.count > 0)
            gfxstream::WriteBlock(queue, colors.data(), static_cast<uint32_t>(colors.size() * 4));
        // A colour of its own each time, so that the client sends it.
        shade += 0.25f;
        const float color[4] = {shade, 0.5f, 0.75f, 1.0f};
        t.client.SetColor(color);
        t.client.FinishRendering();
        ASSERT_FALSE(t.client.GetWorker()->IsStopped()) << c.what;
        ASSERT_EQ(t.device.combinerCalls.size(), c.set ? 1u : 0u) << c.what;
        if (c.set)
        {
            EXPECT_EQ(t.device.combinerCalls[0].handle, c.handle) << c.what;
            EXPECT_EQ(t.device.combinerCalls[0].firstColor, 0.5f) << c.what;
        }
        EXPECT_EQ(t.device.calls, std::vector<std::string>{"color"}) << c.what;
    }
}

// Texture data up to half the ring is handed to the device where it lies in
// the stream; larger data arrives in pieces, put together apart from it.
TEST(ThreadedWorkerUploads, SmallDataIsUsedInPlaceAndLargeDataArrivesWhole)
{
    WorkerClient t;
    GfxDeviceClient& client = t.client;
    const ThreadedStreamBuffer& queue = client.GetCommandQueue();
    const auto ringBegin = reinterpret_cast<uintptr_t>(queue.GetBuffer());
    const uintptr_t ringEnd = ringBegin + queue.GetBufferSize();
    const uint32_t half = queue.GetBufferSize() / 2;
    const struct
    {
        const char* what;
        bool subData;
        uint32_t size;
        bool inPlace;
    } cases[] = {
        {"whole texture, small", false, 256, true},
        {"whole texture, half the ring", false, half, true},
        {"whole texture, past half the ring", false, half + 4, false},
        {"whole texture, larger than the ring", false, 3 * half, false},
        {"sub-rectangle, small", true, 1024, true},
        {"sub-rectangle, larger than the ring", true, 3 * half, false},
    };
    for (const auto& c : cases)
    {
        t.device.uploads.clear();
        std::vector<uint8_t> bytes(c.size);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + c.size);
        if (c.subData)
            client.UploadTextureSubData2D(1, bytes.data(), static_cast<int>(c.size), 0, 0, 0, 16, 16, kTexFormatRGBA32,
                                          0);
        else
            client.UploadTexture2D(1, kTexDim2D, bytes.data(), static_cast<int>(c.size), 16, 16, kTexFormatRGBA32, 1, 0,
                                   0, 0, 0);
        client.FinishRendering();
        ASSERT_EQ(t.device.uploads.size(), 1u) << c.what;
        EXPECT_EQ(t.device.uploads[0].bytes, bytes) << c.what;
        const auto where = reinterpret_cast<uintptr_t>(t.device.uploads[0].where);
        EXPECT_EQ(where >= ringBegin && where + c.size <= ringEnd, c.inPlace) << c.what;
    }
}

namespace
{
// A worker without a thread over a ring in the test's own memory, so that
// the reader's published position (the first state in the memory) shows
// what a command handed back to the writer; the test replays each command
// itself.
struct WorkerOverMemory
{
    WorkerOverMemory() : worker(queue)
    {
        queue.CreateFromMemory(ThreadedStreamBuffer::kModeThreaded, sizeof(memory), memory);
        EXPECT_EQ(worker.Startup(&device, false), &device);
    }
    ~WorkerOverMemory()
    {
        if (GetUncheckedRealGfxDevice() == &device)
            SetRealGfxDevice(nullptr);
    }
    uint32_t ReleasedUpTo() const
    {
        return reinterpret_cast<const ThreadedStreamBuffer::BufferState*>(memory)->publishedPos.load();
    }
    alignas(8) uint8_t memory[2 * ThreadedStreamBuffer::kStateSize + 4096] = {};
    RecordingGfxDevice device;
    ThreadedStreamBuffer queue;
    GfxDeviceWorker worker;
};

// A buffer that refuses to be mapped, noting how far the stream was handed
// back when it was asked.
class MapNotingVBO : public VBO
{
public:
    explicit MapNotingVBO(const WorkerOverMemory& owner) : m_Owner(owner) {}
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelAssigns&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t) override {}
    void DrawCustomIndexed(const ChannelAssigns&, void*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t,
                           uint32_t) override
    {
    }
    bool MapVertexStream(VertexStreamData&, unsigned) override
    {
        releasedAtMap.push_back(m_Owner.ReleasedUpTo());
        return false;
    }
    void UnmapVertexStream(unsigned) override {}
    bool IsVertexBufferLost() const override { return false; }
    int GetRuntimeMemorySize() const override { return 0; }
    std::vector<uint32_t> releasedAtMap;

private:
    const WorkerOverMemory& m_Owner;
};
}  // namespace

// A CPU fence is passed only once the stream before it is handed back: a
// client that sees the fence may count on that room.
TEST(ThreadedWorkerFences, TheStreamIsHandedBackBeforeTheFenceCounts)
{
    WorkerOverMemory w;
    for (uint32_t fence = 1; fence <= 2; ++fence)
    {
        gfxstream::WriteCommand(w.queue, kGfxCmd_InsertCPUFence);
        w.queue.WriteSubmitData();
        ASSERT_TRUE(w.worker.RunCommand(w.queue));
        EXPECT_EQ(w.worker.GetCurrentCPUFence(), fence);
        EXPECT_EQ(w.ReleasedUpTo(), 4 * fence);
    }
}

// A mesh handed to the skinning batch gives its stream bytes back before its
// buffer is mapped (a map may wait for the GPU); a buffer that cannot be
// mapped leaves the mesh unskinned and the stream in step.
TEST(ThreadedWorkerSkinning, EachMeshHandsTheStreamBackBeforeItsBufferIsMapped)
{
    WorkerOverMemory w;
    MapNotingVBO vbo(w);
    RealVBOCell cell;
    cell.vbo = &vbo;
    gfxstream::WriteCommand(w.queue, kGfxCmd_BeginSkinning);
    gfxstream::Write<int32_t>(w.queue, 2);
    std::vector<uint32_t> endOfMesh;
    for (int mesh = 0; mesh < 2; ++mesh)
    {
        SkinMeshInfo task;
        task.vertexCount = 4;
        task.inStride = task.outStride = 12;
        gfxstream::WriteCommand(w.queue, kGfxCmd_SkinMesh);
        gfxstream::WriteBlock(w.queue, &task, sizeof(task));
        gfxstream::WritePointer(w.queue, &cell);
        // Where this command ends in the ring.
        endOfMesh.push_back(static_cast<uint32_t>(static_cast<const uint8_t*>(w.queue.GetWriteDataPointer(0, 4)) -
                                                  static_cast<const uint8_t*>(w.queue.GetBuffer())));
    }
    gfxstream::WriteCommand(w.queue, kGfxCmd_EndSkinning);
    w.queue.WriteSubmitData();
    for (int command = 0; command < 4; ++command)
        ASSERT_TRUE(w.worker.RunCommand(w.queue)) << command;
    EXPECT_EQ(vbo.releasedAtMap, endOfMesh);
    EXPECT_FALSE(w.worker.IsStopped());
}

// The command last replayed, which an unknown command's message names, is
// the end of the list a call replayed, not the call.
TEST(ThreadedWorkerLoop, AfterADisplayListTheLastCommandIsItsEnd)
{
    ScopedLogCapture log;
    WorkerClient t;
    GfxDeviceClient& client = t.client;
    ASSERT_TRUE(client.BeginRecording());
    const float color[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    client.SetColor(color);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndRecording(&list));
    ASSERT_NE(list, nullptr);
    list->Call();
    ThreadedStreamBuffer& queue = client.GetCommandQueue();
    gfxstream::Write<uint32_t>(queue, 4243);
    queue.WriteSubmitData();
    client.FinishRendering();
    EXPECT_TRUE(client.GetWorker()->IsStopped());
    EXPECT_EQ(log.Count("Gfx command not handled: 4243 (Last command: 10119)"), 1);
    list->Release();
}

// Fences at or before the one passed, counted round the wrap of the 32-bit
// counter, are waited for not at all.
TEST(ThreadedWorkerFences, FencesAlreadyPassedAcrossTheWrapNeedNoWait)
{
    WorkerClient t;
    GfxDeviceClient& client = t.client;
    EXPECT_EQ(client.InsertCPUFence(), 1u);
    EXPECT_EQ(client.InsertCPUFence(), 2u);
    client.FinishRendering();
    GfxDeviceWorker& worker = *client.GetWorker();
    ASSERT_EQ(worker.GetCurrentCPUFence(), 2u);
    for (const uint32_t fence : {2u, 1u, 0u, 0xFFFFFFFFu, 0x80000003u})
    {
        // A wait that does not return is ended by stopping the worker.
        auto wait = std::async(std::launch::async, [&worker, fence] { worker.WaitOnCPUFence(fence); });
        const bool atOnce = wait.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        EXPECT_TRUE(atOnce) << fence;
        if (!atOnce)
        {
            ScopedLogCapture log;
            gfxstream::Write<uint32_t>(client.GetCommandQueue(), 4244);
            client.GetCommandQueue().WriteSubmitData();
            wait.wait();
            return;
        }
    }
}
