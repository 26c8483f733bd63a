// The client's own side: where a new state object is made (the stream in
// use, or the real device at once), what a new client knows before any
// call, the fog block a list notes, and the calls it answers from the real
// device while holding it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <pthread.h>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Threads/Semaphore.h"
#include "Tests/Runtime/Shaders/RecordingGfxDevice.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// The recording device, answering the native queries with values of its
// own, and noting whether the thread that asks holds it at that moment.
class NativeRecordingDevice : public RecordingGfxDevice
{
public:
    NativeRecordingDevice() : m_TestThread(pthread_self()) {}

    void AcquireThreadOwnership() override
    {
        if (OnTestThread())
            m_HeldByTestThread = true;
    }
    void ReleaseThreadOwnership() override
    {
        if (OnTestThread())
            m_HeldByTestThread = false;
    }
    void* GetNativeGfxDevice() override { return Note("device", &nativeDevice); }
    intptr_t GetNativeTexturePointer(TextureID texture) override { return Note("pointer", 1000 + texture); }
    intptr_t GetNativeTextureID(TextureID texture) override { return Note("id", 2000 + texture); }
    intptr_t CreateExternalTextureFromNative(intptr_t native) override { return Note("external", native + 3000); }
    void UpdateExternalTextureFromNative(TextureID texture, intptr_t native) override
    {
        Note("update", 0);
        updated.push_back({static_cast<intptr_t>(texture), native});
    }
    void ResetDynamicResources() override { Note("reset", 0); }

    // Each native call: its name, and whether it ran on the test's thread
    // while that thread held the device.
    std::vector<std::pair<std::string, bool>> native;
    std::vector<std::pair<intptr_t, intptr_t>> updated;
    std::vector<bool> onTestThread;
    int nativeDevice = 0;

private:
    bool OnTestThread() const { return pthread_equal(pthread_self(), m_TestThread) != 0; }
    template <class T>
    T Note(const char* name, T answer)
    {
        native.push_back({name, OnTestThread() && m_HeldByTestThread});
        onTestThread.push_back(OnTestThread());
        return answer;
    }

    pthread_t m_TestThread;
    bool m_HeldByTestThread = false;
};

// A client over the recording device: threaded (a worker thread of its
// own) or not (the worker replays on the calling thread).
struct ClientOver
{
    explicit ClientOver(bool threaded) : client(threaded, threaded ? 1u << 16 : 0)
    {
        EXPECT_EQ(client.StartWorker(&device, threaded), &device);
        client.SetRealGfxDevice(&device);
    }
    NativeRecordingDevice device;
    GfxDeviceClient client;
};

// One fresh descriptor of each kind, all bytes (padding too) set by seed.
struct Descriptors
{
    explicit Descriptors(uint8_t seed)
    {
        std::memset(static_cast<void*>(&blend), seed, sizeof(blend));
        std::memset(static_cast<void*>(&depth), seed, sizeof(depth));
        std::memset(static_cast<void*>(&stencil), seed, sizeof(stencil));
        std::memset(static_cast<void*>(&raster), seed, sizeof(raster));
        blend.alphaToMask = depth.depthWrite = stencil.stencilEnable = seed != 0;
    }
    GfxBlendState blend;
    GfxDepthState depth;
    GfxStencilState stencil;
    GfxRasterState raster;
};

struct MadeStates
{
    ClientDeviceBlendState* blend;
    ClientDeviceDepthState* depth;
    ClientDeviceStencilState* stencil;
    ClientDeviceRasterState* raster;
};

MadeStates MakeAll(GfxDeviceClient& client, const Descriptors& d)
{
    return {static_cast<ClientDeviceBlendState*>(client.CreateBlendState(d.blend)),
            static_cast<ClientDeviceDepthState*>(client.CreateDepthState(d.depth)),
            static_cast<ClientDeviceStencilState*>(client.CreateStencilState(d.stencil)),
            static_cast<ClientDeviceRasterState*>(client.CreateRasterState(d.raster))};
}

// The (identifier, pointer) pairs in bytes [from, to) of the client's
// current stream.
std::vector<std::pair<uint32_t, const void*>> MakesWritten(GfxDeviceClient& client, uint32_t from)
{
    ThreadedStreamBuffer& stream = client.GetCommandQueue();
    ThreadedStreamBuffer reader;
    reader.CreateReadOnly(static_cast<const uint8_t*>(stream.GetBuffer()) + from, stream.GetCurrentSize() - from);
    // Each make is an identifier and a pointer, nothing else.
    const uint32_t size = stream.GetCurrentSize() - from;
    const uint32_t item = 4 + sizeof(void*);
    EXPECT_EQ(size % item, 0u);
    std::vector<std::pair<uint32_t, const void*>> made;
    for (uint32_t i = 0; i < size / item; ++i)
    {
        const uint32_t id = gfxstream::Read<uint32_t>(reader);
        made.push_back({id, gfxstream::ReadPointer<void>(reader)});
    }
    return made;
}

void ExpectFilledFrom(const MadeStates& made, const NativeRecordingDevice& device, size_t index)
{
    ASSERT_GT(device.blends.size(), index);
    ASSERT_GT(device.depths.size(), index);
    ASSERT_GT(device.stencils.size(), index);
    ASSERT_GT(device.rasters.size(), index);
    EXPECT_EQ(made.blend->internalState, device.blends[index].get());
    EXPECT_EQ(made.depth->internalState, device.depths[index].get());
    EXPECT_EQ(made.stencil->internalState, device.stencils[index].get());
    EXPECT_EQ(made.raster->internalState, device.rasters[index].get());
    EXPECT_EQ(std::memcmp(&device.blends[index]->sourceState, &made.blend->sourceState, sizeof(GfxBlendState)), 0);
    EXPECT_EQ(std::memcmp(&device.rasters[index]->sourceState, &made.raster->sourceState, sizeof(GfxRasterState)), 0);
}
}  // namespace

TEST(ThreadedClientStateCache, AStateMadeWhileRecordingIsMadeByTheList)
{
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "threaded" : "not threaded");
        ClientOver over(threaded);
        GfxDeviceClient& client = over.client;
        ASSERT_TRUE(client.BeginRecording());
        const uint32_t start = client.GetCommandQueue().GetCurrentSize();
        const MadeStates made = MakeAll(client, Descriptors(0x11));
        // Nothing reached the real device yet: the makes are in the list,
        // in call order, each naming its record.
        EXPECT_TRUE(over.device.blends.empty());
        EXPECT_TRUE(over.device.rasters.empty());
        const std::vector<std::pair<uint32_t, const void*>> expected = {{kGfxCmd_CreateBlendState, made.blend},
                                                                        {kGfxCmd_CreateDepthState, made.depth},
                                                                        {kGfxCmd_CreateStencilState, made.stencil},
                                                                        {kGfxCmd_CreateRasterState, made.raster}};
        EXPECT_EQ(MakesWritten(client, start), expected);
        // An equal descriptor finds its record and writes nothing.
        const uint32_t afterMakes = client.GetCommandQueue().GetCurrentSize();
        const MadeStates again = MakeAll(client, Descriptors(0x11));
        EXPECT_EQ(again.blend, made.blend);
        EXPECT_EQ(again.depth, made.depth);
        EXPECT_EQ(again.stencil, made.stencil);
        EXPECT_EQ(again.raster, made.raster);
        EXPECT_EQ(client.GetCommandQueue().GetCurrentSize(), afterMakes);

        // The end of the recording calls the list once, which makes them.
        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(client.EndRecording(&list));
        client.FinishRendering();
        ExpectFilledFrom(made, over.device, 0);
        list->Release();
    }
}

TEST(ThreadedClientStateCache, OutsideTheStreamTheRealDeviceMakesTheStateAtOnce)
{
    // Not threaded: no stream is written outside a recording.
    {
        ClientOver over(false);
        const MadeStates made = MakeAll(over.client, Descriptors(0x22));
        ExpectFilledFrom(made, over.device, 0);
    }
    // Threaded, while this thread holds the device.
    {
        ClientOver over(true);
        over.client.AcquireThreadOwnership();
        ASSERT_FALSE(over.client.IsSerializing());
        const MadeStates made = MakeAll(over.client, Descriptors(0x33));
        ExpectFilledFrom(made, over.device, 0);
        over.client.ReleaseThreadOwnership();
        // Equal descriptors later, through the worker, make no second one.
        EXPECT_EQ(MakeAll(over.client, Descriptors(0x33)).blend, made.blend);
        over.client.FinishRendering();
        EXPECT_EQ(over.device.blends.size(), 1u);
        EXPECT_EQ(over.device.rasters.size(), 1u);
    }
}

TEST(ThreadedClientStateCache, DescriptorsDifferingInAnyByteGetTheirOwnRecords)
{
    // Every byte of each descriptor, padding included, takes part in the
    // order: changing any one gives a record of its own.
    ClientOver over(true);
    GfxDeviceClient& client = over.client;
    const MadeStates first = MakeAll(client, Descriptors(0));
    // 1 in a zero byte keeps a flag a valid bool.
    auto changed = [](size_t kind, size_t byte) {
        Descriptors d(0);
        void* bytes[] = {&d.blend, &d.depth, &d.stencil, &d.raster};
        static_cast<uint8_t*>(bytes[kind])[byte] = 1;
        return d;
    };
    const size_t sizes[] = {sizeof(GfxBlendState), sizeof(GfxDepthState), sizeof(GfxStencilState),
                            sizeof(GfxRasterState)};
    EXPECT_EQ(sizes[0], 36u);
    EXPECT_EQ(sizes[1], 8u);
    EXPECT_EQ(sizes[2], 36u);
    EXPECT_EQ(sizes[3], 12u);
    size_t made[4] = {1, 1, 1, 1};
    for (size_t kind = 0; kind < 4; ++kind)
        for (size_t byte = 0; byte < sizes[kind]; ++byte)
        {
            const MadeStates other = MakeAll(client, changed(kind, byte));
            const void* records[] = {other.blend, other.depth, other.stencil, other.raster};
            const void* firsts[] = {first.blend, first.depth, first.stencil, first.raster};
            for (size_t k = 0; k < 4; ++k)
                EXPECT_EQ(records[k] == firsts[k], k != kind) << "kind " << kind << " byte " << byte;
            ++made[kind];
            // The same change again finds the record just made.
            EXPECT_EQ(MakeAll(client, changed(kind, byte)).raster, other.raster);
        }
    client.FinishRendering();
    EXPECT_EQ(over.device.blends.size(), made[0]);
    EXPECT_EQ(over.device.depths.size(), made[1]);
    EXPECT_EQ(over.device.stencils.size(), made[2]);
    EXPECT_EQ(over.device.rasters.size(), made[3]);
}

TEST(ThreadedClientCreation, TheDirectFlagMakesNoClientAndAFailedStartLeavesNone)
{
    // The null renderer has no real device: a direct creation gives null,
    // and a client's worker finds no device to start with.
    const GfxThreadingMode original = GetGfxThreadingMode();
    GfxDevice* const current = GetUncheckedGfxDevice();
    struct Case
    {
        unsigned flags;
        GfxThreadingMode modeAfter;
        const char* said;  // the creation message, or null for none
    };
    const Case cases[] = {
        {4u, kGfxThreadingModeNonThreadedClient, nullptr},
        {5u, kGfxThreadingModeNonThreadedClient, nullptr},
        {4u | 16u, kGfxThreadingModeNonThreadedClient, nullptr},
        {0u, kGfxThreadingModeDirect, "GfxDevice: creating device client; threaded=0"},
        {1u, kGfxThreadingModeDirect, "GfxDevice: creating device client; threaded=1"},
        {1u | 16u, kGfxThreadingModeDirect, "GfxDevice: creating device client; threaded=1"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.flags);
        SetGfxThreadingMode(kGfxThreadingModeNonThreadedClient);
        ScopedLogCapture log;
        EXPECT_EQ(CreateClientGfxDevice(kGfxRendererNull, test.flags), nullptr);
        EXPECT_EQ(GetGfxThreadingMode(), test.modeAfter);
        EXPECT_EQ(log.Count("creating device client"), test.said != nullptr ? 1 : 0);
        if (test.said != nullptr)
        {
            EXPECT_EQ(log.Count(test.said), 1);
        }
        EXPECT_EQ(GetUncheckedGfxDevice(), current);
    }
    SetGfxThreadingMode(original);
}

TEST(ThreadedClientConstruction, ANewClientStartsFromIdentityAndKnowsNoScissor)
{
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "threaded" : "not threaded");
        ClientOver over(threaded);
        GfxDeviceClient& client = over.client;
        EXPECT_EQ(client.IsSerializing(), threaded);
        EXPECT_EQ(client.IsThreaded(), threaded);
        EXPECT_EQ(client.GetRecordingDepth(), 0);
        const float* matrices[] = {client.GetWorldMatrix(), client.GetViewMatrix(), client.GetProjectionMatrix(),
                                   client.GetDeviceProjectionMatrix()};
        float worldView[16];
        client.GetMatrix(worldView);
        for (int i = 0; i < 16; ++i)
        {
            const float expected = Matrix4x4f::identity.GetPtr()[i];
            for (int m = 0; m < 4; ++m)
                EXPECT_EQ(matrices[m][i], expected) << "matrix " << m << " element " << i;
            EXPECT_EQ(worldView[i], expected) << "world-view element " << i;
        }
        EXPECT_FALSE(client.IsScissorEnabled());
        EXPECT_FALSE(client.IsPositionRequiredForTexGen());
        EXPECT_FALSE(client.IsNormalRequiredForTexGen());
        // The back-buffer records stand for the real back buffer.
        const auto* color = static_cast<const ClientRenderSurface*>(client.GetBackBufferColorSurface().object);
        const auto* depth = static_cast<const ClientRenderSurface*>(client.GetBackBufferDepthSurface().object);
        ASSERT_NE(color, nullptr);
        ASSERT_NE(depth, nullptr);
        EXPECT_EQ(color->samples, 1);
        EXPECT_TRUE(color->colorSurface);
        EXPECT_TRUE(color->backBuffer);
        EXPECT_EQ(depth->samples, 1);
        EXPECT_FALSE(depth->colorSurface);
        EXPECT_TRUE(depth->backBuffer);
        EXPECT_FALSE(color->internalHandle.IsValid());
        EXPECT_FALSE(depth->internalHandle.IsValid());
    }
}

TEST(ThreadedClientConstruction, TheMainQueueLiesOverTheMemoryGivenWhenItCanHoldTheStream)
{
    struct Case
    {
        const char* name;
        bool threaded;
        uint32_t memorySize;
        bool overMemory;  // the queue's bytes lie inside the block
    };
    const Case cases[] = {
        {"threaded over a block", true, 1u << 16, true},
        {"threaded, a block too small for the stream's states", true, 16, false},
        {"not threaded: no queue at all", false, 1u << 16, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::vector<uint64_t> memory(test.memorySize / sizeof(uint64_t), 0);
        auto* block = reinterpret_cast<uint8_t*>(memory.data());
        NativeRecordingDevice device;
        ScopedLogCapture log;
        {
            GfxDeviceClient client(test.threaded, test.memorySize, block);
            ASSERT_EQ(client.StartWorker(&device, test.threaded), &device);
            client.SetRealGfxDevice(&device);
            const ThreadedStreamBuffer& queue = client.GetCommandQueue();
            const auto* buffer = static_cast<const uint8_t*>(queue.GetBuffer());
            EXPECT_EQ(buffer > block && buffer < block + test.memorySize, test.overMemory);
            EXPECT_EQ(buffer != nullptr, test.threaded);
            // Over the block, the ring is what the stream's states leave.
            if (test.overMemory)
            {
                EXPECT_EQ(buffer + queue.GetBufferSize(), block + test.memorySize);
            }
            else if (test.threaded)
            {
                EXPECT_EQ(queue.GetBufferSize(), 0x800000u);
            }
            // Either way the commands reach the device.
            const float color[4] = {0, 0, 1, 1};
            client.SetColor(color);
            client.FinishRendering();
            EXPECT_EQ(device.calls, std::vector<std::string>{"color"});
        }
        EXPECT_EQ(log.Count("ThreadedStreamBuffer: memory too small for the buffer states"),
                  test.threaded && !test.overMemory ? 1 : 0);
        // A client that is not threaded never writes into the block.
        if (!test.threaded)
        {
            EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](uint64_t word) { return word == 0; }));
        }
    }
}

namespace
{
GfxFogParams Fog(int mode, float start)
{
    GfxFogParams fog = {};
    fog.mode = mode;
    fog.color[0] = 0.25f;
    fog.color[3] = 1.0f;
    fog.start = start;
    fog.end = start + 10.0f;
    fog.density = 0.5f;
    return fog;
}
}  // namespace

TEST(ThreadedClientFog, AListNotesTheLastFogChangeItRecorded)
{
    const float color[4] = {1, 0, 0, 1};
    struct Case
    {
        const char* name;
        std::function<void(GfxDeviceClient&)> record;
        int fogMode;  // the client's fog mode after the list's call; -3 for none
        float start;  // the client's fog start after the call, when enabled
    };
    const Case cases[] = {
        {"nothing about fog", [&](GfxDeviceClient& c) { c.SetColor(color); }, -3, 0.0f},
        {"enabled", [&](GfxDeviceClient& c) { c.EnableFog(Fog(kFogLinear, 2.0f)); }, kFogLinear, 2.0f},
        {"enabled after another command",
         [&](GfxDeviceClient& c) {
             c.SetColor(color);
             c.EnableFog(Fog(kFogExp, 3.0f));
         },
         kFogExp, 3.0f},
        {"enabled twice: the second holds",
         [&](GfxDeviceClient& c) {
             c.EnableFog(Fog(kFogExp, 3.0f));
             c.SetColor(color);
             c.EnableFog(Fog(kFogExp2, 4.0f));
         },
         kFogExp2, 4.0f},
        {"enabled then disabled",
         [&](GfxDeviceClient& c) {
             c.EnableFog(Fog(kFogExp, 3.0f));
             c.DisableFog();
         },
         kFogDisabled, 0.0f},
        {"disabled then enabled",
         [&](GfxDeviceClient& c) {
             c.DisableFog();
             c.SetColor(color);
             c.EnableFog(Fog(kFogLinear, 5.0f));
         },
         kFogLinear, 5.0f},
    };
    for (bool threaded : {true, false})
        for (const Case& test : cases)
        {
            SCOPED_TRACE(std::string(test.name) + (threaded ? ", threaded" : ", not threaded"));
            ClientOver over(threaded);
            GfxDeviceClient& client = over.client;
            const GfxFogParams before = Fog(kFogExp2, 9.0f);
            client.EnableFog(before);
            ASSERT_TRUE(client.BeginRecording());
            test.record(client);
            GfxDisplayList* list = nullptr;
            ASSERT_TRUE(client.EndRecording(&list));
            auto* threadedList = static_cast<ThreadedDisplayList*>(list);
            // Something else in between: the list's call puts back its own.
            client.EnableFog(before);
            list->Call();
            client.FinishRendering();
            const GfxFogParams& now = client.GetFogParams();
            if (test.fogMode == -3)
            {
                EXPECT_EQ(threadedList->GetFogParamsOffset(), -1);
                EXPECT_EQ(std::memcmp(&now, &before, sizeof(GfxFogParams)), 0);
            }
            else if (test.fogMode == kFogDisabled)
            {
                EXPECT_EQ(threadedList->GetFogParamsOffset(), -2);
                EXPECT_EQ(now.mode, kFogDisabled);
            }
            else
            {
                // The list keeps the whole block the last enable wrote.
                const GfxFogParams expected = Fog(test.fogMode, test.start);
                const int offset = threadedList->GetFogParamsOffset();
                ASSERT_GE(offset, 0);
                const auto& kept = threadedList->GetClientData().data;
                ASSERT_LE(static_cast<size_t>(offset) + sizeof(GfxFogParams), kept.size());
                EXPECT_EQ(std::memcmp(kept.data() + offset, &expected, sizeof(GfxFogParams)), 0);
                EXPECT_EQ(std::memcmp(&now, &expected, sizeof(GfxFogParams)), 0);
            }
            list->Release();
        }
}

TEST(ThreadedClientNative, AnswersComeFromTheRealDeviceWhileThisThreadHoldsIt)
{
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "threaded" : "not threaded");
        ClientOver over(threaded);
        GfxDeviceClient& client = over.client;
        NativeRecordingDevice& device = over.device;
        EXPECT_EQ(client.GetNativeGfxDevice(), &device.nativeDevice);
        EXPECT_EQ(client.GetNativeTexturePointer(7), 1007);
        EXPECT_EQ(client.GetNativeTextureID(8), 2008);
        EXPECT_EQ(client.CreateExternalTextureFromNative(40), 3040);
        client.UpdateExternalTextureFromNative(9, 55);
        EXPECT_EQ(device.updated, (std::vector<std::pair<intptr_t, intptr_t>>{{9, 55}}));
        // Threaded, each ran while this thread held the device; not
        // threaded, this thread has it all along and nothing is handed over.
        const std::vector<std::pair<std::string, bool>> expected = {{"device", threaded},
                                                                    {"pointer", threaded},
                                                                    {"id", threaded},
                                                                    {"external", threaded},
                                                                    {"update", threaded}};
        EXPECT_EQ(device.native, expected);
        // The device is the worker's again: later calls are replayed.
        EXPECT_EQ(client.IsSerializing(), threaded);
        const float color[4] = {0, 1, 0, 1};
        device.calls.clear();
        client.SetColor(color);
        client.FinishRendering();
        EXPECT_EQ(device.calls, std::vector<std::string>{"color"});
    }
}

TEST(ThreadedClientNative, WhileAListRecordsAThreadedClientLeavesTheRealDeviceToTheRenderThread)
{
    ClientOver over(true);
    GfxDeviceClient& client = over.client;
    ASSERT_TRUE(client.BeginRecording());
    {
        ScopedLogCapture log;
        // The process's texture map answers instead of the device.
        EXPECT_EQ(client.GetNativeTexturePointer(7), 0);
        EXPECT_EQ(client.CreateExternalTextureFromNative(40), 40);
        EXPECT_EQ(log.Count("AcquireThreadOwnership is not allowed while a display list is recorded"), 2);
    }
    EXPECT_TRUE(over.device.native.empty());
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndRecording(&list));
    list->Release();
    // After the recording the device answers again.
    EXPECT_EQ(client.GetNativeTexturePointer(7), 1007);
    EXPECT_EQ(over.device.native, (std::vector<std::pair<std::string, bool>>{{"pointer", true}}));
}

TEST(ThreadedClientNative, ResettingDynamicResourcesGoesStraightToTheRealDevice)
{
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "threaded" : "not threaded");
        ClientOver over(threaded);
        over.client.ResetDynamicResources();
        // Called on this thread, without a hand-over.
        const std::vector<std::pair<std::string, bool>> expected = {{"reset", false}};
        EXPECT_EQ(over.device.native, expected);
        EXPECT_EQ(over.device.onTestThread, std::vector<bool>{true});
    }
}

namespace
{
// A real skinning record that only holds its description.
class PlainSkinInfo : public GPUSkinningInfo
{
public:
    void UpdateSourceData(const void*, const void*, bool) override {}
    void UpdateSourceBones(int, const Matrix4x4f*) override {}
    void SkinMesh(bool) override {}
};

// Skins with its one record; a skin can be held on the render thread until
// the test lets it go.
class HeldSkinningDevice : public NativeRecordingDevice
{
public:
    HeldSkinningDevice()
    {
        holding.Create();
        held.Create();
    }
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return &info; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
    void UpdateSkinSourceData(GPUSkinningInfo* skin, const void*, const BoneInfluence*, bool) override
    {
        uploadedCounts.push_back(skin->GetVertexCount());
    }
    void SkinOnGPU(GPUSkinningInfo* skin, bool) override
    {
        if (holdSkin)
        {
            holdSkin = false;
            holding.Signal();
            held.WaitForSignal();
        }
        skinnedCounts.push_back(skin->GetVertexCount());
    }

    PlainSkinInfo info;
    std::vector<int> uploadedCounts;
    std::vector<int> skinnedCounts;
    bool holdSkin = false;
    PlatformSemaphore holding;
    PlatformSemaphore held;
};
}  // namespace

TEST(ThreadedClientSkinning, ADescriptionChangedWhileTheRenderThreadSkinsWaitsForTheNextUpload)
{
    // The engine describes a skinned mesh again when the mesh changes,
    // which can be while the render thread still skins the last frame with
    // the real record: the record must not change under it.
    HeldSkinningDevice device;
    {
        GfxDeviceClient client(true, 1u << 16);
        ASSERT_EQ(client.StartWorker(&device, true), &device);
        client.SetRealGfxDevice(&device);
        device.info.SetVertexCount(3);
        device.info.SetChannelMap(5);
        GPUSkinningInfo* info = client.CreateGPUSkinningInfo();
        ASSERT_NE(info, nullptr);
        EXPECT_NE(info, &device.info);
        // Made from the real record: its count and channels, no stride,
        // no buffer, four bones.
        EXPECT_EQ(info->GetVertexCount(), 3);
        EXPECT_EQ(info->GetChannelMap(), 5u);
        EXPECT_EQ(info->GetStride(), 0);
        EXPECT_EQ(info->GetDestVBO(), nullptr);
        EXPECT_EQ(info->GetBonesPerVertex(), 4);

        info->SetVertexCount(4);
        info->SetStride(12);
        client.UpdateSkinSourceData(info, nullptr, nullptr, true);
        device.holdSkin = true;
        client.SkinOnGPU(info, true);
        device.holding.WaitForSignal();
        // The render thread is inside the skin of the 4-vertex mesh.
        info->SetVertexCount(8);
        info->SetStride(24);
        info->SetBonesPerVertex(1);
        EXPECT_EQ(info->GetVertexCount(), 8);
        EXPECT_EQ(device.info.GetVertexCount(), 4);
        EXPECT_EQ(device.info.GetStride(), 12);
        EXPECT_EQ(device.info.GetBonesPerVertex(), 4);
        device.held.Signal();
        client.UpdateSkinSourceData(info, nullptr, nullptr, true);
        client.SkinOnGPU(info, true);
        client.FinishRendering();
        EXPECT_EQ(device.uploadedCounts, (std::vector<int>{4, 8}));
        EXPECT_EQ(device.skinnedCounts, (std::vector<int>{4, 8}));
        EXPECT_EQ(device.info.GetStride(), 24);
        EXPECT_EQ(device.info.GetBonesPerVertex(), 1);
        client.DeleteGPUSkinningInfo(info);
    }
}

TEST(ThreadedClientFrames, OnlyThePresentAfterABeginFrameAsksForTheSignal)
{
    // No worker reads this client's queue: its bytes stay where they were
    // written, from the start of the ring.
    {
        GfxDeviceClient client(true, 1u << 16);
        client.PresentFrame();
        client.PresentFrame();
        const auto* words = static_cast<const uint32_t*>(client.GetCommandQueue().GetBuffer());
        // Identifier, flags, counter; no channel assignments given.
        EXPECT_EQ(words[0], static_cast<uint32_t>(kGfxCmd_PresentFrame));
        EXPECT_EQ(words[1], 1u);
        EXPECT_EQ(words[2], 1u);
        EXPECT_EQ(words[3], static_cast<uint32_t>(kGfxCmd_PresentFrame));
        EXPECT_EQ(words[4], 0u);
        EXPECT_EQ(words[5], 2u);
    }
    // With a worker: the next frame waits for the one signal asked for
    // (waiting for a second would never return), and the present after it
    // asks again.
    ClientOver over(true);
    GfxDeviceClient& client = over.client;
    client.PresentFrame();
    client.PresentFrame();
    client.BeginFrame();
    client.EndFrame();
    client.PresentFrame();
    client.BeginFrame();
    client.EndFrame();
    client.FinishRendering();
}

TEST(ThreadedClientOwnership, TheDeviceGoesBackAtTheLastRelease)
{
    ClientOver over(true);
    GfxDeviceClient& client = over.client;
    NativeRecordingDevice& device = over.device;
    const float color[4] = {1, 1, 0, 1};
    client.AcquireThreadOwnership();
    client.AcquireThreadOwnership();
    client.ReleaseThreadOwnership();
    // Still held: the call reaches the device at once, on this thread.
    EXPECT_FALSE(client.IsSerializing());
    client.SetColor(color);
    EXPECT_EQ(device.calls, std::vector<std::string>{"color"});
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsSerializing());
    client.SetColor(color);
    client.FinishRendering();
    EXPECT_EQ(device.calls, (std::vector<std::string>{"color", "color"}));
    // A release too many changes nothing.
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsSerializing());
    client.SetColor(color);
    client.FinishRendering();
    EXPECT_EQ(device.calls.size(), 3u);
}

TEST(ThreadedClientState, SettingTheInvertFlagItHasAlreadyWritesNothing)
{
    // No worker reads the queue: a colour after each call marks where the
    // next command begins.
    GfxDeviceClient client(true, 1u << 16);
    const float color[4] = {0, 0, 0, 1};
    client.SetInvertProjectionMatrix(false);
    client.SetColor(color);
    client.SetInvertProjectionMatrix(true);
    client.SetInvertProjectionMatrix(true);
    client.SetColor(color);
    client.SetInvertProjectionMatrix(false);
    EXPECT_FALSE(client.GetInvertProjectionMatrix());
    const auto* words = static_cast<const uint32_t*>(client.GetCommandQueue().GetBuffer());
    const uint32_t expected[] = {kGfxCmd_SetColor, 0, 0, 0, 0x3f800000u, kGfxCmd_SetInvertProjectionMatrix, 1,
                                 kGfxCmd_SetColor, 0, 0, 0, 0x3f800000u, kGfxCmd_SetInvertProjectionMatrix, 0};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(words[i], expected[i]) << "word " << i;
}
