// The threaded device: the items of the command stream, the client's state
// caches and mirrors over a recording device replayed by the worker, a
// damaged command, and frames drawn on OpenGL ES directly and through the
// client and its worker.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <pthread.h>
#include <thread>
#include <vector>

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/ShaderProps.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxMatrixStamp.h"
#include "Runtime/GfxDevice/opengles20/RenderTextureGLES20.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Input/TimeSinceStartup.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Threads/Semaphore.h"
#include "Tests/Runtime/GfxDevice/threaded/SurfaceMakingDevice.h"
#include "Tests/Runtime/Shaders/RecordingGfxDevice.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Source times one plus destination times zero writes the source unchanged, and mask 15 sets the
// four low write bits. The other fields stay zero from the empty initialiser, so two calls give
// equal descriptors; the tests rely on that when they compare cached states or copy this one and
// change a single factor.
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

// The recording device, keeping the bytes of each 2D upload, every colour
// and alpha reference it was given, and able to hold the worker in a depth
// state change until the test lets it go.
class UploadRecordingDevice : public RecordingGfxDevice
{
public:
    // Both semaphores are created with the device, before a worker can replay onto it, because the
    // first depth change the worker runs may already signal and wait on them.
    UploadRecordingDevice()
    {
        held.Create();
        holding.Create();
    }
    void UploadTexture2D(TextureID, TextureDimension, uint8_t* data, int dataSize, int, int, TextureFormat, int,
                         uint32_t, int, TextureUsageMode, TextureColorSpace) override
    {
        // The bytes are copied out during the call, so a test can compare them later, when the
        // stream or the caller's array behind `data` has been used again.
        uploads.emplace_back(data, data + dataSize);
    }
    void SetColor(const float* color) override
    {
        RecordingGfxDevice::SetColor(color);
        colors.push_back({color[0], color[1], color[2], color[3]});
    }
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        RecordingGfxDevice::SetBlendState(state, alphaRef);
        alphaRefs.push_back(alphaRef);
    }
    // With a threaded client this runs on the worker thread, so waiting here stops the whole
    // replay while the test thread goes on writing commands. A test that sets `holdInDepthState`
    // must signal `held` later, or the worker stays here and the next FinishRendering has nothing
    // to return for.
    void SetDepthState(const DeviceDepthState* state) override
    {
        RecordingGfxDevice::SetDepthState(state);
        if (holdInDepthState)
        {
            // The hold serves one depth change. The flag is cleared before `holding` is signalled,
            // so a test woken by that signal no longer shares the flag with the worker and may set
            // it again for a later change.
            holdInDepthState = false;
            holding.Signal();
            held.WaitForSignal();
        }
    }
    // Keeps the first combinerStages stages of each combiner set.
    void SetTextureCombinersThreadable(TextureCombinersHandle, const TexEnvData* data, const Vector4f*) override
    {
        // The call carries no stage count, so the test must have set `combinerStages` to at most
        // the number of stages in the set. Left at 0, an empty entry is still added and
        // `combinerSets.size()` goes on counting the calls.
        combinerSets.emplace_back(data, data + combinerStages);
    }
    std::vector<std::vector<uint8_t>> uploads;
    int combinerStages = 0;
    std::vector<std::vector<TexEnvData>> combinerSets;
    std::vector<std::array<float, 4>> colors;
    std::vector<float> alphaRefs;
    bool holdInDepthState = false;
    // The two semaphores work in opposite directions: the worker signals `holding` to say that it
    // has stopped, and the test signals `held` to let it go on. One semaphore for both could wake
    // the side that had just signalled it.
    PlatformSemaphore holding;
    PlatformSemaphore held;
};

// A client over the recording device, its worker on a thread of its own.
class ThreadedClientFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The ring is 1 << 16, that is 65536 bytes; the test of large uploads is sized against it.
        // StartWorker comes before SetRealGfxDevice and must hand back the very device it was
        // given, which the assertion checks before a test uses the client.
        m_Client = std::make_unique<GfxDeviceClient>(true, 1u << 16);
        ASSERT_EQ(m_Client->StartWorker(&m_Recording, true), &m_Recording);
        m_Client->SetRealGfxDevice(&m_Recording);
    }
    // The client goes first, while the device its worker replays onto still exists. The member
    // order, device before client, gives the same order when the fixture is destroyed.
    void TearDown() override { m_Client.reset(); }

    UploadRecordingDevice m_Recording;
    std::unique_ptr<GfxDeviceClient> m_Client;
};
} // namespace

using ThreadedCommandStreamTest = ThreadedClientFixture;

TEST(ThreadedCommandStreamItems, PointersAreNativeSizeAndRawItemsAreNotRounded)
{
    // Checks the layout of the stream by its sizes and then reads the same bytes back. With 8-byte
    // pointers the command identifier, the pointer and the float take 4 + 8 + 4 = 16 bytes: the
    // pointer follows the identifier directly, at offset 4, without padding up to its own size.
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
    // The raw byte takes the size from 16 to 17 with 8-byte pointers. The next identifier starts
    // at 20, not 17, and ends at 24, which is why the expected sum counts 4 for the single byte.
    EXPECT_EQ(stream.GetCurrentSize(), 4u + sizeof(void*) + 4u + 4u + 4u);

    ThreadedStreamBuffer reader;
    // The reader works on the writer's own bytes, so `stream` has to outlive it. Items carry no
    // type of their own: they must be read with the types and in the order they were written, and
    // the identifier after the raw byte is found only if the reader skips the same three padding
    // bytes as the writer.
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
    // The pointers handed out by the client can be compared at any time, but `internalState` and
    // the device's list of blends are looked at only after the worker has caught up, since the
    // real states are made on its side.
    m_Client->FinishRendering();
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    // Three creations, two of them equal, must leave two real states. They stand in the order of
    // first creation, so index 0 belongs to the opaque descriptor and index 1 to the one whose
    // destination factor was changed.
    ASSERT_EQ(m_Recording.blends.size(), 2u);
    EXPECT_EQ(static_cast<ClientDeviceBlendState*>(first)->internalState, m_Recording.blends[0].get());
    EXPECT_EQ(static_cast<ClientDeviceBlendState*>(other)->internalState, m_Recording.blends[1].get());
}

TEST_F(ThreadedCommandStreamTest, WorkerReplaysInStreamOrderWithTheRealStates)
{
    // States are created blend first but set depth first, so the expected list shows the order of
    // the set commands. Creating a state leaves no entry in `calls`, and the values are sums of
    // powers of two, which lets them be compared exactly.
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
    // Each getter is asked right after its setter and without a FinishRendering between them, so
    // the answers have to come from the client's own copies and not from the device that the
    // worker feeds.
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
    // The world matrix gets its x translation before the view is set. If SetViewMatrix left it in
    // place, element 12 of the model-view would read 3 instead of 0, while element 13 shows that
    // the view's own translation arrived.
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

// Whatever changes a matrix a device hands back, or which device hands
// them back, moves the process's matrix stamp on (the GUI's held draws
// trust the matrices while it stays).
TEST(GfxMatrixStampTest, EveryMatrixChangeAndEveryDeviceMovesTheStamp)
{
    RecordingGfxDevice device;
    BuiltinShaderParamValues other;
    Matrix4x4f moved = Matrix4x4f::identity;
    moved[12] = 5.0f;
    // The last case makes the local `device` the current one, so whatever was current is kept
    // here, with null for none, and put back at the end. Without that the process would go on with
    // a device that ends with this test.
    GfxDevice* const current = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    // The cases run in order on one device, so later ones meet the state the earlier ones left.
    // The built-in view is written twice with the same `moved` matrix, once through the setter and
    // once through the writable reference, so the stamp has to move on the write itself and not on
    // a difference in value.
    const struct
    {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"world", [&] { device.SetWorldMatrix(moved.GetPtr()); }},
        {"world and type", [&] { device.SetWorldMatrixAndType(moved.GetPtr(), kNoScaleTransform); }},
        {"view", [&] { device.SetViewMatrix(moved.GetPtr()); }},
        {"projection", [&] { device.SetProjectionMatrix(moved); }},
        {"built-in view", [&] { device.GetBuiltinParamValues().SetMatrixParam(kShaderMatView, moved); }},
        {"built-in projection", [&] { device.GetBuiltinParamValues().SetMatrixParam(kShaderMatProj, moved); }},
        {"writable built-in view", [&] { device.GetBuiltinParamValues().GetWritableMatrixParam(kShaderMatView) = moved; }},
        {"built-ins reset", [&] { device.GetBuiltinParamValues().Reset(); }},
        {"another store", [&] { device.SetBuiltinParamValuesStore(other); }},
        {"a device made", [&] { RecordingGfxDevice second; }},
        {"another device current", [&] { SetGfxDevice(&device); }},
    };
    for (const auto& test : cases)
    {
        // The stamp is read again before each change. One change can therefore not hide that the
        // next one left the stamp alone, and only a difference is asked for, not a step of a given
        // size.
        const uint64_t before = GfxMatrixStamp();
        test.change();
        EXPECT_NE(before, GfxMatrixStamp()) << test.what;
    }
    // A built-in that no device hands back as a matrix leaves it.
    const uint64_t before = GfxMatrixStamp();
    device.GetBuiltinParamValues().SetMatrixParam(kShaderMatLightmapMatrix, moved);
    EXPECT_EQ(before, GfxMatrixStamp());
    // The device still uses the local `other` as its store after the "another store" case. It gets
    // the process's store back here because `other` is declared after `device` and is destroyed
    // before it.
    device.SetBuiltinParamValuesStore(GetBuiltinShaderParamValues());
    SetGfxDevice(current);
}

TEST_F(ThreadedCommandStreamTest, TexGenMasksFollowEachUnitsMode)
{
    // One row per mode with the answers it must give: mode 0 needs neither input, modes 2 and 3
    // need the position, and modes 1, 4 and 5 need the normal. No mode needs both.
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
        // Unit 1 is used in each round, so a new mode must also clear what the last one set: going
        // from mode 3 to mode 4 has to drop the position bit as well as raise the normal bit. Unit
        // 0 is checked beside it to show that the bits are kept per unit, and the call without a
        // unit answers for the units together.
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
    // 128 * 128 * 4 is 65536 bytes, as much as the whole ring. The values i * 7 modulo 256 run
    // through all 256 byte values before they repeat, so a piece that is lost, doubled or moved by
    // anything but a multiple of 256 bytes changes the result.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7);
    m_Client->UploadTexture2D(m_Client->CreateTextureID(), kTexDim2D, pixels.data(), static_cast<int>(pixels.size()),
                              128, 128, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    m_Client->FinishRendering();
    // However many pieces the data passed in, the device must see a single upload holding all of
    // it.
    ASSERT_EQ(m_Recording.uploads.size(), 1u);
    EXPECT_EQ(m_Recording.uploads[0], pixels);
}

// --- render surfaces and targets ---

namespace
{
// The recording device with surfaces of its own and a back buffer, keeping
// the real handles of the last targets it was given.
class TargetRecordingDevice : public SurfaceMakingDevice<UploadRecordingDevice>
{
public:
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int, CubemapFace) override
    {
        // All four slots are rewritten on each call, those past `count` with empty handles, so
        // that a binding of fewer targets leaves nothing from the one before. `boundCount` starts
        // at -1, which tells a device that was not called from one that was given zero targets.
        boundCount = count;
        for (int i = 0; i < 4; ++i)
            bound[i] = i < count ? colors[i] : RenderSurfaceHandle();
        boundDepth = depth;
    }
    bool IsCombineModeSupported(uint32_t combiner) override { return combiner != refusedCombiner; }
    // The one combine mode the device turns down. A test that wants a refusal sets it to the mode
    // it puts in its stages, as the combiner test does with 77.
    uint32_t refusedCombiner = 0xFFFFFFFFu;
    // "!!TYPE<n>" makes a program of kind n; other texts as the base.
    GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output) override
    {
        // The number after the six characters of the mark becomes the program's kind: "!!TYPE2"
        // gives kind 2. The text after the mark must start with a number, because std::stoi throws
        // otherwise.
        if (source.compare(0, 6, "!!TYPE") == 0)
            return new KindProgram(std::stoi(source.substr(6)));
        return UploadRecordingDevice::CreateGpuProgram(source, output);
    }
    // Only the fog mode asked for is noted, and no parameters are made. The length of the list
    // therefore tells how often a set was requested, and the fog test expects exactly one request.
    void CreateShaderParameters(Facetry::SubProgram*, FogMode fog) override { parameterFogModes.push_back(fog); }
    void SetRenderer(GfxDeviceRenderer renderer) { m_Renderer = renderer; }
    struct KindProgram : GpuProgram
    {
        // The kind goes straight into `m_ImplType`, so a test can put a program of one stage into
        // the slot of another without compiling anything.
        explicit KindProgram(int kind) { m_ImplType = kind; }
        void ApplyGpuProgram(const GpuProgramParameters&, const unsigned char*) override {}
    };
    std::vector<int> parameterFogModes;
    int boundCount = -1;
    RenderSurfaceHandle bound[4];
    RenderSurfaceHandle boundDepth;
};

RenderSurfaceHandle MakeColor(GfxDevice& device, int width, int height)
{
    return device.CreateRenderColorSurface(0, width, height, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
}

RenderSurfaceHandle MakeDepth(GfxDevice& device, int width, int height)
{
    return device.CreateRenderDepthSurface(0, width, height, 1, kTexDim2D, kDepthFormat24, 0);
}

int32_t LoadState(RenderSurfaceHandle surface)
{
    // The cast holds only for handles given out by the client, whose objects are
    // ClientRenderSurface records. A handle to one of the device's own surfaces must not be passed
    // here.
    return static_cast<ClientRenderSurface*>(surface.object)->loadState;
}

// A client over the target-recording device: threaded (its worker on a
// thread of its own), or direct.
using TargetClient = ClientOverDevice<TargetRecordingDevice>;
}  // namespace

// Runs each pair of targets through a direct and a threaded client. A mismatch in width or height
// is logged once but does not stop the binding, so the active surfaces and the device's target
// count must be right in the reported cases too.
TEST(ThreadedClientTargets, ColourAndDepthOfDifferentSizesAreReportedAndBoundAnyway)
{
    for (const bool threaded : {false, true})
    {
        TargetClient t(threaded);
        GfxDeviceClient& client = t.client;
        const RenderSurfaceHandle color = MakeColor(client, 64, 64);
        const struct
        {
            const char* what;
            RenderSurfaceHandle color;
            RenderSurfaceHandle depth;
            // True only where two created surfaces of different sizes meet, such as 64 x 64 with
            // 64 x 32. With a side missing, or with the back buffer as colour, nothing is
            // compared, although the depth given there is only 8 x 8.
            bool reported;
        } cases[] = {
            {"same size", color, MakeDepth(client, 64, 64), false},
            {"other height", color, MakeDepth(client, 64, 32), true},
            {"other width", color, MakeDepth(client, 16, 64), true},
            {"no depth", color, RenderSurfaceHandle(), false},
            {"back-buffer colour", client.GetBackBufferColorSurface(), MakeDepth(client, 8, 8), false},
            {"no colour", RenderSurfaceHandle(), MakeDepth(client, 8, 8), false},
        };
        for (const auto& c : cases)
        {
            // A capture per case keeps the message of one binding from being counted for the next.
            // FinishRendering comes before the count so that anything logged on the worker's side
            // is in it too.
            ScopedLogCapture log;
            RenderSurfaceHandle colors[1] = {c.color};
            client.SetRenderTargets(1, colors, c.depth, 0, kCubeFaceUnknown);
            client.FinishRendering();
            EXPECT_EQ(log.Count("Dimensions of color surface does not match dimensions of depth surface"),
                      c.reported ? 1 : 0)
                << c.what << (threaded ? " threaded" : " direct");
            EXPECT_EQ(client.GetActiveRenderColorSurface(0), c.color) << c.what;
            EXPECT_EQ(client.GetActiveRenderDepthSurface(), c.depth) << c.what;
            // The count stays 1 even in the "no colour" case: an empty handle in slot 0 is still a
            // target that was passed on.
            EXPECT_EQ(t.device.boundCount, 1) << c.what;
        }
    }
}

TEST(ThreadedClientTargets, FewerTargetsLeaveTheOtherSlotsEmpty)
{
    TargetClient t(true);
    GfxDeviceClient& client = t.client;
    RenderSurfaceHandle colors[4] = {MakeColor(client, 4, 4), MakeColor(client, 4, 4), MakeColor(client, 4, 4),
                                     MakeColor(client, 4, 4)};
    // Fills all four slots first, so the second call with one target has something to clear.
    // Without this the slots would be empty from the start and the loop below would prove nothing.
    client.SetRenderTargets(4, colors, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
    EXPECT_EQ(client.GetActiveRenderColorSurface(3), colors[3]);
    client.SetRenderTargets(1, colors, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
    EXPECT_EQ(client.GetActiveRenderColorSurface(0), colors[0]);
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(client.GetActiveRenderColorSurface(i).IsValid()) << i;
    client.FinishRendering();
    EXPECT_EQ(t.device.boundCount, 1);
    // The device must have been given its own first surface, the one behind `colors[0]`, and not
    // the client's record of it.
    EXPECT_EQ(t.device.bound[0].object, t.device.surfaces[0].get());
}

// Directly, a null record and the back-buffer records bind the real back
// buffer; a created record binds its real surface.
TEST(ThreadedClientTargets, DirectTargetsAreTheRealSurfacesOrTheRealBackBuffer)
{
    TargetClient t(false);
    GfxDeviceClient& client = t.client;
    const RenderSurfaceHandle backColor(&t.device.backColor), backDepth(&t.device.backDepth);
    // The colour surface is made before the depth surface, and the device keeps its surfaces in
    // order of creation. The next line depends on that when it takes index 0 as the colour and
    // index 1 as the depth.
    const RenderSurfaceHandle color = MakeColor(client, 8, 8), depth = MakeDepth(client, 8, 8);
    const RenderSurfaceHandle realColor(t.device.surfaces[0].get()), realDepth(t.device.surfaces[1].get());
    const struct
    {
        const char* what;
        RenderSurfaceHandle color, depth, expectedColor, expectedDepth;
    } cases[] = {
        {"null records", RenderSurfaceHandle(), RenderSurfaceHandle(), backColor, backDepth},
        {"back-buffer records", client.GetBackBufferColorSurface(), client.GetBackBufferDepthSurface(), backColor,
         backDepth},
        {"created records", color, depth, realColor, realDepth},
    };
    for (const auto& c : cases)
    {
        RenderSurfaceHandle colors[1] = {c.color};
        client.SetRenderTargets(1, colors, c.depth, 0, kCubeFaceUnknown);
        // No FinishRendering is needed before looking at the device: this client is not threaded,
        // so the binding reaches the device inside the call.
        EXPECT_EQ(t.device.bound[0], c.expectedColor) << c.what;
        EXPECT_EQ(t.device.boundDepth, c.expectedDepth) << c.what;
    }
}

// A record holds its size, one sample, no flags and (for depth) its format;
// the real surface holds the rest. Flags set later are mirrored.
TEST(ThreadedClientTargets, RecordsHoldTheirSizeAndDepthFormat)
{
    for (const bool threaded : {false, true})
    {
        TargetClient t(threaded);
        // Both surfaces are asked for with four samples and a creation flag, which the records
        // below must not show: they report one sample and no flags.
        const RenderSurfaceHandle handles[2] = {
            t.client.CreateRenderColorSurface(5, 16, 8, 4, 0, kTexDim2D, kRTFormatARGB32, kSurfaceCreateMipmap),
            t.client.CreateRenderDepthSurface(5, 16, 8, 4, kTexDim2D, kDepthFormat24, kSurfaceCreateShadowmap)};
        for (const RenderSurfaceHandle& handle : handles)
        {
            const auto& record = *static_cast<ClientRenderSurface*>(handle.object);
            EXPECT_EQ(record.width, 16);
            EXPECT_EQ(record.height, 8);
            EXPECT_EQ(record.samples, 1);
            EXPECT_EQ(record.flags, 0u);
            EXPECT_FALSE(record.colorSurface);
            EXPECT_FALSE(record.backBuffer);
            EXPECT_EQ(record.loadState, kSurfaceLoadNothing);
        }
        EXPECT_EQ(static_cast<ClientRenderSurface*>(handles[0].object)->depthFormat, kDepthFormatNone);
        EXPECT_EQ(static_cast<ClientRenderSurface*>(handles[1].object)->depthFormat, kDepthFormat24);
        // Flags set later are mirrored by the record.
        t.client.SetSurfaceFlags(handles[0], 3, ~3u);
        EXPECT_EQ(handles[0].object->flags, 3u);
        for (RenderSurfaceHandle handle : handles)
        {
            // DestroyRenderSurface empties the handle it is given, so the loop variable is a copy
            // that can be changed. The entries of the const array keep their old pointers and must
            // not be used after this loop.
            t.client.DestroyRenderSurface(handle);
            EXPECT_FALSE(handle.IsValid());
        }
    }
}

// Walks two colour surfaces and a depth surface through clears, draws, discards and changes of
// target, reading the state from the client's records right after each call. The steps build on
// each other, so one that is moved or removed changes what the later lines must expect.
TEST(ThreadedClientTargets, LoadStatesFollowClearsDrawsAndTargetChanges)
{
    for (const bool threaded : {false, true})
    {
        TargetClient t(threaded);
        GfxDeviceClient& client = t.client;
        client.SetUsesRenderSurfaceTracking(true);
        const float black[4] = {0, 0, 0, 1};
        RenderSurfaceHandle a = MakeColor(client, 8, 8), b = MakeColor(client, 8, 8);
        RenderSurfaceHandle depth = MakeDepth(client, 8, 8);
        EXPECT_EQ(LoadState(a), kSurfaceLoadNothing);

        client.SetRenderTargets(1, &a, depth, 0, kCubeFaceUnknown);
        // A colour clear touches only the colour target. The clear of the stencil alone, three
        // lines on, is enough to mark the depth surface cleared while the colour keeps its state.
        client.Clear(kGfxClearColor, black, 1, 0);
        EXPECT_EQ(LoadState(a), kSurfaceLoadCleared);
        EXPECT_EQ(LoadState(depth), kSurfaceLoadNothing);
        client.Clear(kGfxClearStencil, black, 1, 0);
        EXPECT_EQ(LoadState(depth), kSurfaceLoadCleared);

        // Binding a again keeps its state; leaving it for b marks it left,
        // while the depth bound again keeps its own.
        client.SetRenderTargets(1, &a, depth, 0, kCubeFaceUnknown);
        EXPECT_EQ(LoadState(a), kSurfaceLoadCleared);
        client.SetRenderTargets(1, &b, depth, 0, kCubeFaceUnknown);
        EXPECT_EQ(LoadState(a), kSurfaceLoadLeft);
        EXPECT_EQ(LoadState(b), kSurfaceLoadNothing);
        EXPECT_EQ(LoadState(depth), kSurfaceLoadCleared);

        // One notice of a draw marks both active targets, whatever state they were in: `b` had
        // nothing before and the depth was cleared. `a` is no longer bound and stays out of it, so
        // the discard after this acts on a surface that was left.
        client.BeforeDrawCall(false);
        EXPECT_EQ(LoadState(b), kSurfaceLoadDrawn);
        EXPECT_EQ(LoadState(depth), kSurfaceLoadDrawn);
        client.DiscardContents(a);
        EXPECT_EQ(LoadState(a), kSurfaceLoadNothing);

        client.IgnoreNextUnresolveOnCurrentRenderTarget();
        EXPECT_EQ(LoadState(b), kSurfaceLoadNothing);
        EXPECT_EQ(LoadState(depth), kSurfaceLoadNothing);

        // An immediate-mode draw is a draw too.
        client.ImmediateBegin(kPrimitiveTriangles);
        client.ImmediateVertex(0, 0, 0);
        client.ImmediateEnd();
        EXPECT_EQ(LoadState(b), kSurfaceLoadDrawn);
        client.IgnoreNextUnresolveOnRS(depth);
        EXPECT_EQ(LoadState(depth), kSurfaceLoadNothing);
        EXPECT_EQ(LoadState(b), kSurfaceLoadDrawn);
        // An empty handle must be accepted and change nothing. It stands here between checks so
        // that a crash or a stray change of state would show at once.
        client.IgnoreNextUnresolveOnRS(RenderSurfaceHandle());

        // A surface left with nothing pending stays so; the depth dropped
        // with contents is left.
        client.BeforeDrawCall(false);
        // `b` was drawn into and is then told that its contents do not matter, which puts it back
        // to nothing. When it is unbound in the next line it must not become left, while the
        // depth, still drawn, must.
        client.IgnoreNextUnresolveOnRS(b);
        client.SetRenderTargets(1, &a, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
        EXPECT_EQ(LoadState(b), kSurfaceLoadNothing);
        EXPECT_EQ(LoadState(depth), kSurfaceLoadLeft);

        // Without tracking, clears, draws and target changes leave the
        // states alone.
        client.SetUsesRenderSurfaceTracking(false);
        client.Clear(kGfxClearAll, black, 1, 0);
        client.BeforeDrawCall(false);
        EXPECT_EQ(LoadState(a), kSurfaceLoadNothing);
        client.SetUsesRenderSurfaceTracking(true);
        // Tracking is on for this clear alone, so `a` is cleared when tracking goes off again. The
        // change to `b` would otherwise mark it left; that it is still cleared shows that a change
        // of targets looks at the switch too.
        client.Clear(kGfxClearColor, black, 1, 0);
        client.SetUsesRenderSurfaceTracking(false);
        client.SetRenderTargets(1, &b, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
        EXPECT_EQ(LoadState(a), kSurfaceLoadCleared) << (threaded ? "threaded" : "direct");
    }
}

TEST(ThreadedClientTargets, PresentingAndStartingFrameStatsForgetTheBackBuffersContents)
{
    struct Row
    {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        // Both entry points go through the same body below and must have the same effect on the
        // two back-buffer records.
        void (*call)(GfxDeviceClient&);
    };
    const Row rows[] = {
        {"PresentFrame",
         [](GfxDeviceClient& c) {
             c.PresentFrame();
         }},
        {"BeginFrameStats",
         [](GfxDeviceClient& c) {
             c.BeginFrameStats();
         }},
    };
    for (const bool threaded : {false, true})
        for (const Row& row : rows)
        {
            TargetClient t(threaded);
            GfxDeviceClient& client = t.client;
            client.SetUsesRenderSurfaceTracking(true);
            RenderSurfaceHandle color = client.GetBackBufferColorSurface();
            RenderSurfaceHandle depth = client.GetBackBufferDepthSurface();
            client.SetRenderTargets(1, &color, depth, 0, kCubeFaceUnknown);
            client.BeforeDrawCall(false);
            // The states are asserted to be drawn first. A record starts with nothing, so without
            // this the check after the call would pass even if the call did not touch it.
            ASSERT_EQ(LoadState(color), kSurfaceLoadDrawn);
            ASSERT_EQ(LoadState(depth), kSurfaceLoadDrawn);
            row.call(client);
            EXPECT_EQ(LoadState(color), kSurfaceLoadNothing) << row.name << (threaded ? " threaded" : " direct");
            EXPECT_EQ(LoadState(depth), kSurfaceLoadNothing) << row.name << (threaded ? " threaded" : " direct");
        }
}

namespace
{
// Holds the render thread in a depth change for `holdSeconds`, while the
// client writes far more than its small ring holds, so that it waits for
// room in the stream.
void WriteUntilTheRingWaits(GfxDeviceClient& client, UploadRecordingDevice& device, double holdSeconds)
{
    GfxDepthState depthDesc = {};
    depthDesc.depthFunc = kFuncLess;
    DeviceDepthState* depth = client.CreateDepthState(depthDesc);
    // The flag has to be set before the depth command can be read, and the command has to be
    // submitted before the loop, so that the worker is already stopping while the ring fills.
    device.holdInDepthState = true;
    client.SetDepthState(depth);
    client.GetCommandQueue().WriteSubmitData();
    // The release needs a thread of its own, because the calling thread will itself be stuck
    // waiting for room. It sleeps only after `holding` is signalled, so the time counts from the
    // moment the worker really stopped.
    std::thread releaser([&device, holdSeconds] {
        device.holding.WaitForSignal();
        Thread::Sleep(holdSeconds);
        device.held.Signal();
    });
    const float color[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // A colour command is an identifier and four floats, 20 bytes, so 2000 of them need at least
    // 40000 bytes. The 4096-byte ring takes about 200 before the writer has to wait, which leaves
    // no doubt that it does.
    for (int i = 0; i < 2000; ++i)
    {
        client.SetColor(color);
        client.GetCommandQueue().WriteSubmitData();
    }
    // The thread uses `device` by reference and must end before this returns; a std::thread
    // destroyed while still joinable ends the process.
    releaser.join();
}

// A threaded client over the recording device, with a 4 KiB ring.
struct SmallRingClient
{
    SmallRingClient()
    {
        EXPECT_EQ(client.StartWorker(&device, true), &device);
        client.SetRealGfxDevice(&device);
    }
    // The device is declared before the client so that it is destroyed after it: the worker inside
    // the client may use it until the client is gone.
    UploadRecordingDevice device;
    GfxDeviceClient client{true, 4096};
};
}  // namespace

TEST(ThreadedClientStats, FrameCpuTimeLeavesOutTheWaitForRoomInTheStream)
{
    SmallRingClient ring;
    UploadRecordingDevice& device = ring.device;
    GfxDeviceClient& client = ring.client;

    // A wait before the frame starts is not the frame's.
    WriteUntilTheRingWaits(client, device, 0.1);
    // Proves that there was a wait to leave out. Of the 0.1 s hold at least half must show in the
    // queue's counter, which BeginFrameStats then has to set back to exactly zero.
    ASSERT_GT(client.GetCommandQueue().GetWriterWaitTime(), 0.05);
    client.ResetFrameStats();
    const double outerStart = GetTimeSinceStartup();
    client.BeginFrameStats();
    EXPECT_EQ(client.GetCommandQueue().GetWriterWaitTime(), 0.0);

    WriteUntilTheRingWaits(client, device, 0.3);
    // The wait is read before the frame is closed, so it covers what the writer lost between the
    // begin and the end of the frame and nothing after it.
    const double waited = client.GetCommandQueue().GetWriterWaitTime();
    ASSERT_GT(waited, 0.2);
    client.EndFrameStats();
    const double outer = GetTimeSinceStartup() - outerStart;

    const float frame = client.GetFrameStats().GetClientFrameTime();
    EXPECT_GE(frame, 0.0f);
    // `outer` spans a little more than the frame on both sides, so the frame without its wait
    // cannot exceed `outer - waited`. With 0.31 s outside and 0.30 s waited, at most 0.011 s may
    // be reported, the last millisecond of it as tolerance.
    EXPECT_LE(frame, outer - waited + 1e-3) << "waited " << waited << " of " << outer;
    client.FinishRendering();
    // The two rounds wrote 2000 colours each. All 4000 must arrive, which shows that waiting for
    // room drops no command.
    EXPECT_EQ(device.colors.size(), 4000u);
}

TEST(ThreadedClientStats, RenderFrameTimeLeavesOutTheWorkersWaitForCommands)
{
    SmallRingClient ring;
    UploadRecordingDevice& device = ring.device;
    GfxDeviceClient& client = ring.client;
    client.ResetFrameStats();
    client.BeginFrameStats();
    // Submits the begin of the frame at once, so the worker takes it now and then sits idle
    // through the sleep. Left unsubmitted, the begin might be read only together with the end, and
    // there would be no idle time inside the frame.
    client.GetCommandQueue().WriteSubmitData();
    const double start = GetTimeSinceStartup();
    // The render thread has nothing to read meanwhile.
    Thread::Sleep(0.2);
    client.EndFrameStats();
    client.FinishRendering();
    const double interval = GetTimeSinceStartup() - start;
    ASSERT_GE(interval, 0.2);

    const GfxDeviceStats& stats = device.GetFrameStats();
    // The render side's time, not the client's, and less the idle wait:
    // the frame's interval with the wait kept would be at least 0.2 s; a
    // loaded machine may still hold the render thread back for a while.
    EXPECT_EQ(stats.GetClientFrameTime(), 0.0f);
    EXPECT_GE(stats.GetRenderFrameTime(), -1e-3f);
    // The limit lies below what the idle wait alone would give. For an interval of 0.21 s it is
    // 0.1575 s, while a time that still held the wait would be at least 0.2 s. The lower bound in
    // the line before leaves a millisecond for rounding when the wait is taken off.
    EXPECT_LT(stats.GetRenderFrameTime(), 0.75 * interval);
}

// The client's figures lag by one synchronisation: the first SynchronizeStats takes what was
// published before it, and what it asks the worker to publish is there only after the next
// FinishRendering. Hence 0 calls after the first and 1 call with 9 vertices after the second.
TEST(ThreadedClientStats, SynchronizingTakesTheFiguresTheRenderThreadPublishedAtThePreviousOne)
{
    SmallRingClient ring;
    UploadRecordingDevice& device = ring.device;
    GfxDeviceClient& client = ring.client;
    client.FinishRendering();
    // The render thread is idle until the next command.
    device.GetFrameStats().AddDrawCall(3, 9);
    client.PresentFrame();
    client.FinishRendering();
    client.SynchronizeStats();
    EXPECT_EQ(client.GetFrameStats().GetDrawStats().calls, 0) << "a present publishes nothing";
    client.FinishRendering();
    client.SynchronizeStats();
    EXPECT_EQ(client.GetFrameStats().GetDrawStats().calls, 1);
    EXPECT_EQ(client.GetFrameStats().GetDrawStats().vertices, 9);
}

TEST(ThreadedClientTargets, TheRenderThreadRunsUnderTheWorkersNameAtNormalPriority)
{
    TargetClient t(true);
    const Thread& thread = t.client.GetWorker()->GetThread();
    EXPECT_TRUE(thread.IsRunning());
    ASSERT_NE(thread.GetName(), nullptr);
    EXPECT_STREQ(thread.GetName(), "VexelGfxDeviceWorker");
    EXPECT_EQ(thread.GetPriority(), kNormalPriority);
}

// Draws through the client's buffers count as draws into the active
// targets.
TEST(ThreadedClientTargets, BufferDrawsMarkTheTargetsDrawn)
{
    TargetClient t(true);
    GfxDeviceClient& client = t.client;
    client.SetUsesRenderSurfaceTracking(true);
    RenderSurfaceHandle color = MakeColor(client, 8, 8);
    RenderSurfaceHandle depth = MakeDepth(client, 8, 8);
    client.SetRenderTargets(1, &color, depth, 0, kCubeFaceUnknown);
    ChannelAssigns channels;
    const struct
    {
        const char* what;
        std::function<void()> draw;
    } draws[] = {
        {"mesh buffer",
         [&] {
             // Both ways of drawing a mesh buffer are covered. The first is checked in here and
             // its mark is taken back, so that the check after the lambda sees the mark of the
             // second draw alone.
             VBO* vbo = client.CreateVBO();
             vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
             EXPECT_EQ(LoadState(color), kSurfaceLoadDrawn) << "mesh buffer, DrawVBO";
             client.IgnoreNextUnresolveOnCurrentRenderTarget();
             uint16_t indices[3] = {0, 1, 2};
             vbo->DrawCustomIndexed(channels, indices, 3, kPrimitiveTriangles, 0, 3, 3);
             client.DeleteVBO(vbo);
         }},
        {"dynamic buffer",
         [&] {
             DynamicVBO& dynamic = client.GetDynamicVBO();
             void* vertices = nullptr;
             // The chunk follows its order of calls: get, fill, release with the number really
             // used, draw. Three vertices with a position of 12 bytes each make the 36 bytes
             // cleared below. A failed assertion leaves only this lambda, and the check for a
             // drawn target then fails as well.
             ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 3, 0, DynamicVBO::kDrawTriangleStrip, &vertices,
                                          nullptr));
             std::memset(vertices, 0, 3 * 12);
             dynamic.ReleaseChunk(3, 0);
             dynamic.DrawChunk(channels);
         }},
    };
    for (const auto& d : draws)
    {
        // Puts both targets back to nothing before each entry. Otherwise the mark left by the mesh
        // buffer would let the dynamic buffer pass without having marked anything.
        client.IgnoreNextUnresolveOnCurrentRenderTarget();
        ASSERT_EQ(LoadState(color), kSurfaceLoadNothing) << d.what;
        d.draw();
        EXPECT_EQ(LoadState(color), kSurfaceLoadDrawn) << d.what;
        EXPECT_EQ(LoadState(depth), kSurfaceLoadDrawn) << d.what;
    }
    client.FinishRendering();
}

// --- texture combiners ---

namespace
{
// A texture environment of the global sheet, bound to a texture of the
// given dimension and generating coordinates by texGen.
Facetry::FastPropertyName CombinerTexture(const char* name, TextureDimension dimension, TexGenMode texGen)
{
    // The global sheet is made on first use, so these tests run in any order or alone. What is set
    // in it stays for the whole process, which is why each test works with property names of its
    // own.
    if (Facetry::g_GlobalProperties == nullptr)
        Facetry::InitFacetry();
    const Facetry::FastPropertyName property(name);
    Facetry::TexEnv* env = Facetry::g_GlobalProperties->GetOrCreateTextureProperty(property).texEnv;
    env->SetTextureInfo(1, dimension, nullptr, nullptr);
    env->SetTexGen(texGen);
    return property;
}

std::vector<Facetry::TextureBinding> Stages(int count, Facetry::FastPropertyName texture, uint32_t combine = 1)
{
    // All stages share one texture and one colour mode, and the other fields keep their defaults.
    // Tests that need stages to differ change single entries afterwards.
    std::vector<Facetry::TextureBinding> stages(static_cast<size_t>(count));
    for (Facetry::TextureBinding& stage : stages)
    {
        stage.texName = texture;
        stage.combColor = combine;
    }
    return stages;
}
}  // namespace

TEST(ThreadedClientCombiners, StagesTheDeviceCannotTakeMakeAndWriteNothing)
{
    // The capabilities are one object for the whole process. The copy is put back at the end, and
    // the checks in between are EXPECTs, which do not leave the test before that line is reached.
    const GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.maxTexUnits = 4;
    gGraphicsCaps.has3DTexture = false;
    const Facetry::FastPropertyName flat = CombinerTexture("_CombinerFlat", kTexDim2D, kTexGenNone);
    const Facetry::FastPropertyName volume = CombinerTexture("_CombinerVolume", kTexDim3D, kTexGenNone);
    // Four units are available, so four stages pass and five do not. Mode 77 is the one the device
    // is told to refuse, and the same single 3D stage appears twice with only the capability
    // changed, which ties its result to that flag.
    const struct
    {
        const char* what;
        std::vector<Facetry::TextureBinding> stages;
        bool with3D;
        bool made;
    } cases[] = {
        {"as many stages as units", Stages(4, flat), false, true},
        {"more stages than units", Stages(5, flat), false, false},
        {"a refused combine mode", Stages(2, flat, 77), false, false},
        {"a 3D texture without 3D support", Stages(1, volume), false, false},
        {"a 3D texture with 3D support", Stages(1, volume), true, true},
    };
    for (const bool threaded : {false, true})
        for (const auto& c : cases)
        {
            gGraphicsCaps.has3DTexture = c.with3D;
            TargetClient t(threaded);
            t.device.refusedCombiner = 77;
            TextureCombinersHandle handle = t.client.CreateTextureCombiners(
                static_cast<int>(c.stages.size()), c.stages.data(), Facetry::g_GlobalProperties, false, false);
            t.client.FinishRendering();
            EXPECT_EQ(handle.IsValid(), c.made) << c.what << (threaded ? " threaded" : " direct");
            // A refused set must not reach the device at all: its counter stays 0, it is not made
            // and then deleted again. Deleting the handle afterwards is done for refused sets as
            // well and must leave it invalid.
            EXPECT_EQ(t.device.combinersMade, c.made ? 1 : 0) << c.what << (threaded ? " threaded" : " direct");
            t.client.DeleteTextureCombiners(handle);
            EXPECT_FALSE(handle.IsValid());
        }
    gGraphicsCaps = saved;
}

// Gives the units texture generation by hand first, then sets three combiner stages and checks
// that the stages' own modes have replaced it. Units 0 to 2 take the modes none, 3 and 1, that is
// nothing, position and normal, and units past the third stage end with nothing.
TEST(ThreadedClientCombiners, SettingCombinersTakesEachStagesTexGenAndClearsTheUnitsPastThem)
{
    const GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.maxTexUnits = 4;
    const Facetry::FastPropertyName plain = CombinerTexture("_CombinerPlain", kTexDim2D, kTexGenNone);
    const Facetry::FastPropertyName sphere = CombinerTexture("_CombinerSphere", kTexDim2D, static_cast<TexGenMode>(1));
    const Facetry::FastPropertyName eye = CombinerTexture("_CombinerEye", kTexDim2D, static_cast<TexGenMode>(3));
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const bool threaded : {false, true})
    {
        TargetClient t(threaded);
        GfxDeviceClient& client = t.client;
        std::vector<Facetry::TextureBinding> stages = Stages(3, plain);
        stages[1].texName = eye;
        stages[2].texName = sphere;
        TextureCombinersHandle handle =
            client.CreateTextureCombiners(3, stages.data(), Facetry::g_GlobalProperties, false, false);
        ASSERT_TRUE(handle.IsValid());
        // These three settings are there to be undone. Unit 0 has a stage without generation, unit
        // 3 lies just past the last stage, and unit 31 lies far beyond the four units the
        // capabilities allow, so clearing only up to `maxTexUnits` would leave its normal bit set.
        client.SetTextureTransform(0, kTexDim2D, static_cast<TexGenMode>(2), true, identity);
        client.SetTextureTransform(3, kTexDim2D, static_cast<TexGenMode>(2), true, identity);
        client.SetTextureTransform(31, kTexDim2D, static_cast<TexGenMode>(4), true, identity);
        client.SetTextureCombiners(handle, Facetry::g_GlobalProperties);
        const char* path = threaded ? "threaded" : "direct";
        EXPECT_FALSE(client.IsPositionRequiredForTexGen(0)) << path;
        EXPECT_TRUE(client.IsPositionRequiredForTexGen(1)) << path;
        EXPECT_FALSE(client.IsNormalRequiredForTexGen(1)) << path;
        EXPECT_TRUE(client.IsNormalRequiredForTexGen(2)) << path;
        EXPECT_FALSE(client.IsPositionRequiredForTexGen(3)) << path;
        EXPECT_FALSE(client.IsNormalRequiredForTexGen(31)) << path;
        client.DeleteTextureCombiners(handle);
    }
    gGraphicsCaps = saved;
}

// --- shaders ---

namespace
{
// Sub-programs made by the target-recording device, each with a parameter
// set per fog mode.
struct ShaderPrograms
{
    // The device is made current for as long as this object lives, so the sub-programs get their
    // GPU programs from it. `previous` is read in the initialiser list, before the body replaces
    // the current device.
    explicit ShaderPrograms(TargetRecordingDevice& device) : previous(GetUncheckedGfxDevice())
    {
        SetGfxDevice(&device);
    }
    ~ShaderPrograms()
    {
        // The sub-programs are released while the device that made their programs is still the
        // current one, and only then is the former device put back.
        subs.clear();
        SetGfxDevice(previous);
    }
    Facetry::SubProgram* Make(const std::string& source)
    {
        ShaderErrors errors;
        // The returned pointer stays valid when more sub-programs are added, because the vector
        // holds owning pointers and growing it moves those, not the objects.
        subs.push_back(std::make_unique<Facetry::SubProgram>(source, errors, nullptr));
        subs.back()->SetPerFogModeParamsEnabled(true);
        return subs.back().get();
    }
    GfxDevice* previous;
    std::vector<std::unique_ptr<Facetry::SubProgram>> subs;
};
}  // namespace

TEST(ThreadedClientShaders, EachProgramAnswersForItsOwnStage)
{
    for (const bool threaded : {false, true})
    {
        TargetClient t(threaded);
        // Declared after the client and its device, so its destructor runs first and the programs
        // go while their device still exists.
        ShaderPrograms made(t.device);
        const struct
        {
            const char* what;
            int stage;
            const char* source;
            bool vertex, fragment, geometry;
        } cases[] = {
            {"a combined program in the vertex slot", kShaderVertex, "!!GLES vertex and fragment", true, true, false},
            {"a fragment program in its slot", kShaderFragment, "!!TYPE2", false, true, false},
            {"a fragment program in the vertex slot", kShaderVertex, "!!TYPE2", false, false, false},
            {"a geometry program in its slot", kShaderGeometry, "!!TYPE3", false, false, true},
        };
        for (const auto& c : cases)
        {
            Facetry::SubProgram* subs[kShaderTypeCount] = {};
            subs[c.stage] = made.Make(c.source);
            ASSERT_NE(subs[c.stage]->GetGpuProgram(), nullptr) << c.what;
            t.client.SetShadersMainThread(subs, nullptr);
            EXPECT_EQ(t.client.IsShaderActive(kShaderVertex), c.vertex) << c.what;
            EXPECT_EQ(t.client.IsShaderActive(kShaderFragment), c.fragment) << c.what;
            EXPECT_EQ(t.client.IsShaderActive(kShaderGeometry), c.geometry) << c.what;
            // The queue is emptied in each round, so the worker is done with this round's programs
            // before the next ones are set.
            t.client.FinishRendering();
        }
        // An array of nulls has to switch the stages off again; the last case left only the
        // geometry stage on, so it is the change inside the loop that showed the vertex and
        // fragment stages going off before.
        Facetry::SubProgram* none[kShaderTypeCount] = {};
        t.client.SetShadersMainThread(none, nullptr);
        EXPECT_FALSE(t.client.IsShaderActive(kShaderVertex));
        EXPECT_FALSE(t.client.IsShaderActive(kShaderFragment));
    }
}

// Threaded, the set of the fog mode in force is used and made for that
// mode (an unknown mode uses the fog-free set); directly, only the OpenGL
// family keeps a set per fog mode.
TEST(ThreadedClientShaders, ParameterSetFollowsTheFogMode)
{
    // Two results are kept apart: which of the sub-program's sets was used and which fog mode it
    // was made for. With unknown fog they differ, set 0 being made for the unknown mode, and a
    // direct Metal device with fog 2 uses set 0 made for mode 0.
    const struct
    {
        const char* what;
        bool threaded;
        GfxDeviceRenderer renderer;
        int fog;
        int expectedSet;
        int expectedFogAsked;
    } cases[] = {
        {"threaded, unknown fog", true, kGfxRendererNull, kFogUnknown, 0, kFogUnknown},
        {"threaded, fog 2", true, kGfxRendererNull, 2, 2, 2},
        {"direct OpenGL ES, fog 2", false, kGfxRendererOpenGLES20, 2, 2, 2},
        {"direct OpenGL ES 3, fog 3", false, kGfxRendererOpenGLES30, 3, 3, 3},
        {"direct Metal, fog 2", false, kGfxRendererMetal, 2, 0, 0},
    };
    for (const auto& c : cases)
    {
        TargetClient t(c.threaded);
        // The renderer must be set before the shaders are, as in a direct client it decides
        // whether there is a set per fog mode. The fog likewise comes before the shaders, because
        // the set is picked when they are set.
        t.device.SetRenderer(c.renderer);
        ShaderPrograms made(t.device);
        GfxFogParams fog = {};
        fog.mode = static_cast<FogMode>(c.fog);
        t.client.EnableFog(fog);
        Facetry::SubProgram* subs[kShaderTypeCount] = {};
        subs[kShaderVertex] = made.Make("!!GLES fog");
        t.client.SetShadersMainThread(subs, nullptr);
        t.client.FinishRendering();
        EXPECT_EQ(t.device.lastParams[kShaderVertex], &subs[kShaderVertex]->GetParams(c.expectedSet)) << c.what;
        ASSERT_EQ(t.device.parameterFogModes.size(), 1u) << c.what;
        EXPECT_EQ(t.device.parameterFogModes[0], c.expectedFogAsked) << c.what;
        // The two paths differ in the channels as well: a replayed set of programs gives the
        // device none, a direct one gives it those of the vertex sub-program.
        EXPECT_EQ(t.device.lastProgramChannels, c.threaded ? nullptr : &subs[kShaderVertex]->GetChannels()) << c.what;
    }
}

// Puts an identifier that no command has into the stream, between a complete command and one
// without its data. The worker must report it once, with the command before it, and stop; the
// client must go on working without hanging.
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
        // An identifier without its colour. It would be replayed with whatever bytes follow, so
        // the single "color" in the device's list shows that nothing after the unknown command was
        // read.
        gfxstream::Write<uint32_t>(queue, kGfxCmd_SetColor);
        queue.WriteSubmitData();
        // Waits return even though the worker no longer replays.
        client.FinishRendering();
        EXPECT_TRUE(client.GetWorker()->IsStopped());
        // Writing after the stop must still return, and so must the wait for it. This second
        // colour does not reach the device either.
        client.SetColor(color);
        client.FinishRendering();
    }
    // Counted after the client's scope has closed, when no worker is left that could still add a
    // message or a call. 10024 is the identifier of the colour command that was replayed last.
    EXPECT_EQ(log.Count("Gfx command not handled: 4242 (Last command: 10024)"), 1);
    EXPECT_EQ(recording.calls, std::vector<std::string>{"color"});
}

// --- skinning, fences and lost buffers over a recording device ---

namespace
{
// A real buffer in memory: stream 0 kept as uploaded, mappable unless told
// not to, remembering on which thread it was mapped.
class MemoryVBO : public VBO
{
public:
    void UpdateVertexData(const VertexBufferData& buffer) override
    {
        // Only stream 0 is kept, and it is taken to start at the beginning of the buffer: five
        // vertices with a stride of 12 copy 60 bytes. Streams that follow it in the same buffer
        // are left out.
        vertexCount = buffer.vertexCount;
        stride = buffer.streams[0].stride;
        bytes.assign(buffer.buffer, buffer.buffer + static_cast<size_t>(stride) * vertexCount);
        ++uploads;
    }
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelAssigns&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t) override {}
    void DrawCustomIndexed(const ChannelAssigns&, void*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t,
                           uint32_t) override
    {
    }
    bool MapVertexStream(VertexStreamData& out, unsigned stream) override
    {
        // The thread is noted before the refusal, so it is known for failed attempts too, while
        // `maps` counts only those that succeeded. The pointer given out leads into `bytes` and
        // holds until the next upload replaces them.
        mapThread = pthread_self();
        if (!mappable || stream != 0)
            return false;
        out.buffer = bytes.data();
        out.stride = stride;
        out.vertexCount = vertexCount;
        ++maps;
        return true;
    }
    void UnmapVertexStream(unsigned) override { ++unmaps; }
    bool IsVertexBufferLost() const override { return lost; }
    int GetRuntimeMemorySize() const override { return static_cast<int>(bytes.size()); }
    // Only the flag changes and the bytes stay. An upload does not clear it in this class, so a
    // test that looks at the client's answer can tell it from this one's.
    void MarkBuffersLost() override { lost = true; }

    std::vector<uint8_t> bytes;
    int vertexCount = 0;
    int stride = 0;
    bool mappable = true;
    bool lost = false;
    int uploads = 0;
    int maps = 0;
    int unmaps = 0;
    pthread_t mapThread = {};
};

// What the real device's GPU skinning record is asked, and on which thread.
class RecordingSkinInfo : public GPUSkinningInfo
{
public:
    void UpdateSourceData(const void* vertices, const void*, bool dirty) override
    {
        // The counts are read from the base class at the moment of the call, so they show what the
        // client had passed to the real record before the source data arrived. The first float is
        // read here as well, because the caller may change its array as soon as the update
        // returns.
        sourceVertexCount = m_VertexCount;
        sourceStride = m_Stride;
        sourceBones = m_BonesPerVertex;
        firstSourceFloat = static_cast<const float*>(vertices)[0];
        sourceDirty = dirty;
        thread = pthread_self();
    }
    void UpdateSourceBones(int count, const Matrix4x4f* bones) override { poses.assign(bones, bones + count); }
    void SkinMesh(bool flush) override
    {
        skinnedInto = m_DestVBO;
        skinFlush = flush;
        ++skins;
    }
    int sourceVertexCount = 0, sourceStride = 0, sourceBones = 0, skins = 0;
    float firstSourceFloat = 0.0f;
    bool sourceDirty = false, skinFlush = false;
    std::vector<Matrix4x4f> poses;
    VBO* skinnedInto = nullptr;
    pthread_t thread = {};
};

class SkinRecordingDevice : public UploadRecordingDevice
{
public:
    explicit SkinRecordingDevice(GfxDeviceRenderer renderer = kGfxRendererOpenGLES30) { m_Renderer = renderer; }
    ~SkinRecordingDevice() override
    {
        // Buffers that a test left undeleted are released here. Deleted ones are gone from the
        // list already, since DeleteVBO takes them out before it frees them.
        for (MemoryVBO* vbo : vbos)
            delete vbo;
    }
    VBO* CreateVBO() override
    {
        vbos.push_back(new MemoryVBO);
        return vbos.back();
    }
    void DeleteVBO(VBO* vbo) override
    {
        vbos.erase(std::remove(vbos.begin(), vbos.end(), vbo), vbos.end());
        delete vbo;
    }
    // The record is a member of the device, not a new object. Deleting it therefore only notes the
    // pointer, and its fields can still be read by a test afterwards.
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return &skinInfo; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override { deletedInfo = info; }
    void SkinOnGPU(GPUSkinningInfo* info, bool last) override { info->SkinMesh(last); }
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const BoneInfluence* influences,
                              bool dirty) override
    {
        info->UpdateSourceData(vertices, influences, dirty);
    }
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int count, const Matrix4x4f* poses) override
    {
        info->UpdateSourceBones(count, poses);
    }
    bool IsValidState() override { return valid; }
    bool HandleInvalidState() override
    {
        // Notes the calling thread and makes the device valid again, so a second query finds
        // nothing to handle.
        handledOnThread = pthread_self();
        valid = true;
        return true;
    }

    std::vector<MemoryVBO*> vbos;
    RecordingSkinInfo skinInfo;
    GPUSkinningInfo* deletedInfo = nullptr;
    bool valid = true;
    pthread_t handledOnThread = {};
};

class ThreadedSkinningTest : public ::testing::Test
{
protected:
    // Called by each test itself, since the mode and the renderer vary, and more than once in
    // some. A client from an earlier round must be gone by then: the first assignment destroys the
    // old device, and that client's worker would still be using it.
    void Start(bool threaded, GfxDeviceRenderer renderer = kGfxRendererOpenGLES30)
    {
        m_Recording = std::make_unique<SkinRecordingDevice>(renderer);
        m_Client = std::make_unique<GfxDeviceClient>(threaded, 1u << 16);
        ASSERT_EQ(m_Client->StartWorker(m_Recording.get(), threaded), m_Recording.get());
        m_Client->SetRealGfxDevice(m_Recording.get());
    }
    void TearDown() override
    {
        m_Client.reset();
        m_Recording.reset();
    }
    // A buffer of count positions at (i, 0, 0).
    VBO* MakePositions(int count)
    {
        // The positions stay in `m_Source`, because FillTask uses them as the unskinned input of
        // the task. A second buffer made this way replaces them.
        m_Source.clear();
        for (int i = 0; i < count; ++i)
            m_Source.insert(m_Source.end(), {float(i), 0.0f, 0.0f});
        VBO* vbo = m_Client->CreateVBO();
        // The stream's mode and the thread that maps it are set before the upload, so the first
        // contents already go into a stream marked as dynamic.
        vbo->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
        vbo->SetMappedFromRenderThread(true);
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        data.streams[0].channelMask = 1u << kShaderChannelVertex;
        data.streams[0].stride = 12;
        data.buffer = reinterpret_cast<uint8_t*>(m_Source.data());
        data.bufferSize = count * 12;
        data.vertexCount = count;
        vbo->UpdateVertexData(data);
        return vbo;
    }
    // One bone lifting every vertex by lift.
    void FillTask(SkinMeshInfo& task, int count, float lift)
    {
        // With one bone per vertex an influence is a single 32-bit bone index, and all are 0, the
        // only bone there is. The counts are set before Allocate, and the pose is written after
        // it, because the allocation is what provides `cachedPose`.
        m_Influences.assign(static_cast<size_t>(count), 0);
        task.bonesPerVertex = 1;
        task.compactSkin = m_Influences.data();
        task.boneCount = 1;
        task.inVertices = m_Source.data();
        task.inStride = task.outStride = 12;
        task.vertexCount = count;
        task.Allocate();
        task.cachedPose->SetTranslate(Vector3f(0.0f, lift, 0.0f));
    }

    std::unique_ptr<SkinRecordingDevice> m_Recording;
    std::unique_ptr<GfxDeviceClient> m_Client;
    std::vector<float> m_Source;
    std::vector<int32_t> m_Influences;
};

float FloatAt(const MemoryVBO& vbo, int index)
{
    // `index` counts floats, not bytes or vertices: with three floats per position, i * 3 is the x
    // of vertex i and i * 3 + 1 its y. The copy avoids reading a float through a pointer into a
    // byte array.
    float value = 0.0f;
    std::memcpy(&value, vbo.bytes.data() + index * 4, 4);
    return value;
}
} // namespace

TEST_F(ThreadedSkinningTest, TheRenderThreadSkinsTheTaskIntoTheRealBuffer)
{
    Start(true);
    VBO* vbo = MakePositions(5);
    m_Client->BeginSkinning(1);
    SkinMeshInfo task;
    FillTask(task, 5, 2.5f);
    // The result says that the task was accepted, not that it is done. Its allocation has passed
    // to the render thread, so the two pointers are null afterwards and the local `task` has
    // nothing left to free.
    EXPECT_TRUE(m_Client->SkinMesh(task, vbo));
    EXPECT_EQ(nullptr, task.allocatedBuffer) << "the allocation went to the render thread";
    EXPECT_EQ(nullptr, task.cachedPose);
    m_Client->EndSkinning();
    m_Client->FinishRendering();
    ASSERT_EQ(1u, m_Recording->vbos.size());
    const MemoryVBO& real = *m_Recording->vbos[0];
    // One mapping and one matching unmapping for the batch, seen after the worker has finished.
    // The x values must come through unchanged and each y must be the bone's lift, 0 + 2.5.
    EXPECT_EQ(1, real.maps);
    EXPECT_EQ(1, real.unmaps);
    EXPECT_FALSE(pthread_equal(real.mapThread, pthread_self())) << "mapped on the render thread";
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(float(i), FloatAt(real, i * 3)) << i;
        EXPECT_EQ(2.5f, FloatAt(real, i * 3 + 1)) << i;
    }
    m_Client->DeleteVBO(vbo);
}

TEST_F(ThreadedSkinningTest, TasksWithTheirOwnOutputOrAnUnthreadedClientSkinOnThisSide)
{
    Start(true);
    VBO* vbo = MakePositions(3);
    // Filled with -1, which the skinning cannot produce here, so that element 4, the y of vertex
    // 1, proves by its 1.0 that it was written.
    std::vector<float> out(9, -1.0f);
    m_Client->BeginSkinning(1);
    SkinMeshInfo task;
    FillTask(task, 3, 1.0f);
    task.outVertices = out.data();
    EXPECT_TRUE(m_Client->SkinMesh(task, nullptr));
    m_Client->EndSkinning();
    // Checked before FinishRendering, so the result must have been there when SkinMesh and
    // EndSkinning returned. The buffer made beside it must not have been mapped at all.
    EXPECT_EQ(1.0f, out[4]) << "skinned here, before the batch ended";
    m_Client->FinishRendering();
    EXPECT_EQ(0, m_Recording->vbos[0]->maps);
    m_Client->DeleteVBO(vbo);
    // The old client goes before Start replaces the recording device beneath it.
    m_Client.reset();

    // Not threaded: mapped and skinned on the calling thread, into the real
    // buffer the client made itself.
    Start(false);
    vbo = MakePositions(3);
    m_Client->BeginSkinning(1);
    SkinMeshInfo direct;
    FillTask(direct, 3, 4.0f);
    EXPECT_TRUE(m_Client->SkinMesh(direct, vbo));
    m_Client->EndSkinning();
    const MemoryVBO& real = *m_Recording->vbos[0];
    EXPECT_TRUE(pthread_equal(real.mapThread, pthread_self()));
    EXPECT_EQ(4.0f, FloatAt(real, 4));
    m_Client->DeleteVBO(vbo);
}

TEST_F(ThreadedSkinningTest, GPUSkinningReachesTheRealRecordOnTheRenderThread)
{
    // The same steps run threaded and direct. What the real record sees must be equal in both;
    // only the thread it is called on differs, which the comparison with `threaded` expresses for
    // either round.
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded);
        Start(threaded);
        VBO* vbo = MakePositions(4);
        GPUSkinningInfo* info = m_Client->CreateGPUSkinningInfo();
        ASSERT_NE(nullptr, info);
        EXPECT_NE(&m_Recording->skinInfo, info) << "a client record over the real one";
        EXPECT_EQ(nullptr, info->GetDestVBO());
        EXPECT_EQ(4, info->GetBonesPerVertex());
        // These settings go to the client's record. They have to be made before the source data is
        // sent, because the real record is checked to know the count, stride and bones at the
        // moment its UpdateSourceData runs.
        info->SetVertexCount(4);
        info->SetStride(12);
        info->SetBonesPerVertex(2);
        info->SetDestVBO(vbo);
        // One vertex is enough although four are announced, since the recording class reads only
        // the first float of the source.
        std::vector<float> source = {7.0f, 0.0f, 0.0f};
        std::vector<BoneInfluence2> influences(4);
        m_Client->UpdateSkinSourceData(info, source.data(), reinterpret_cast<const BoneInfluence*>(influences.data()),
                                       true);
        // Free again at once: the render thread has read it.
        source[0] = -1.0f;
        const RecordingSkinInfo& real = m_Recording->skinInfo;
        EXPECT_EQ(7.0f, real.firstSourceFloat);
        EXPECT_EQ(4, real.sourceVertexCount);
        EXPECT_EQ(12, real.sourceStride);
        EXPECT_EQ(2, real.sourceBones);
        EXPECT_TRUE(real.sourceDirty);
        EXPECT_EQ(threaded, !pthread_equal(real.thread, pthread_self()));
        std::vector<Matrix4x4f> poses(3, Matrix4x4f::identity);
        poses[2].SetTranslate(Vector3f(1, 2, 3));
        m_Client->UpdateSkinBonePoses(info, 3, poses.data());
        // Changed after sending and before the worker is waited for. The real record must still
        // hold the z translation of 3, element (2, 3), so the client cannot have passed on a
        // pointer to this array.
        poses[2].SetIdentity();
        m_Client->SkinOnGPU(info, true);
        m_Client->FinishRendering();
        ASSERT_EQ(3u, real.poses.size());
        EXPECT_EQ(3.0f, real.poses[2].Get(2, 3)) << "the poses were copied when sent";
        EXPECT_EQ(1, real.skins);
        EXPECT_TRUE(real.skinFlush);
        ASSERT_EQ(1u, m_Recording->vbos.size());
        EXPECT_EQ(m_Recording->vbos[0], real.skinnedInto) << "the real buffer, not the client's";
        m_Client->DeleteGPUSkinningInfo(info);
        m_Client->FinishRendering();
        EXPECT_EQ(&m_Recording->skinInfo, m_Recording->deletedInfo);
        m_Client->DeleteVBO(vbo);
        // Ends the round by hand so that the next Start finds no client. The test framework calls
        // TearDown once more at the end, and resetting empty pointers does nothing.
        TearDown();
    }
}

TEST_F(ThreadedSkinningTest, CPUFencesArePassedInStreamOrder)
{
    Start(true);
    // Asking for the next fence does not take it: the number is 1 both before and after the failed
    // wait below, and the first insertion returns 1.
    EXPECT_EQ(1u, m_Client->GetNextCPUFence());
    {
        ScopedLogCapture log;
        m_Client->WaitOnCPUFence(m_Client->GetNextCPUFence());
        EXPECT_EQ(1, log.Count("CPU fence is invalid or very old!")) << "a fence not inserted yet";
    }
    // Hold the render thread before the fence: the fence is not passed
    // until it goes on.
    m_Recording->holdInDepthState = true;
    GfxDepthState depth = {};
    depth.depthFunc = kFuncLess;
    m_Client->SetDepthState(m_Client->CreateDepthState(depth));
    const uint32_t fence = m_Client->InsertCPUFence();
    EXPECT_EQ(1u, fence);
    // Returns once the worker is inside the depth change, with the fence behind it in the stream.
    // Only then does reading 0 as the current fence mean something; earlier it might just show
    // that the worker had not started. It relies on the insertion having passed the commands on,
    // as nothing is submitted by hand.
    m_Recording->holding.WaitForSignal();
    EXPECT_EQ(0u, m_Client->GetWorker()->GetCurrentCPUFence());
    m_Recording->held.Signal();
    m_Client->WaitOnCPUFence(fence);
    EXPECT_EQ(1u, m_Client->GetWorker()->GetCurrentCPUFence());
    EXPECT_EQ(2u, m_Client->InsertCPUFence());
    // Waiting for a fence that was already passed must return at once, although a newer one, 2,
    // may still be on its way.
    m_Client->WaitOnCPUFence(1);
    m_Client->FinishRendering();

    // Not threaded: no fences and no waiting.
    TearDown();
    Start(false);
    EXPECT_EQ(0u, m_Client->InsertCPUFence());
    EXPECT_EQ(0u, m_Client->GetNextCPUFence());
    // Fence 5 was not inserted by anyone. In a client without a worker the wait returns instead of
    // looking for it.
    m_Client->WaitOnCPUFence(5);
}

TEST_F(ThreadedSkinningTest, LostBuffersAreTrackedAndUploadedAgain)
{
    Start(true);
    VBO* vbo = MakePositions(2);
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    // Marks the vertices and the indices, although this buffer has had no indices yet. The two are
    // tracked apart, so the uploads that follow clear them one at a time.
    m_Client->MarkAllVBOsLost();
    EXPECT_TRUE(vbo->IsVertexBufferLost());
    EXPECT_TRUE(vbo->IsIndexBufferLost());
    // The owner's answer to a lost buffer: it uploads again.
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.streams[0].channelMask = 1u << kShaderChannelVertex;
    data.streams[0].stride = 12;
    data.buffer = reinterpret_cast<uint8_t*>(m_Source.data());
    data.bufferSize = 24;
    data.vertexCount = 2;
    vbo->UpdateVertexData(data);
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    EXPECT_TRUE(vbo->IsIndexBufferLost()) << "until its indices come again too";
    uint16_t indices[2] = {0, 1};
    IndexBufferData indexData;
    indexData.indices = indices;
    indexData.count = 2;
    vbo->UpdateIndexData(indexData);
    EXPECT_FALSE(vbo->IsIndexBufferLost());
    // Two positions of 12 bytes and two 16-bit indices: 24 + 4 = 28 bytes, counted by the client's
    // buffer from what was uploaded.
    EXPECT_EQ(24 + 4, vbo->GetRuntimeMemorySize());

    // A reset of the per-frame buffers loses only dynamic streams.
    vbo->ResetDynamicVB();
    EXPECT_TRUE(vbo->IsVertexBufferLost());
    EXPECT_FALSE(vbo->IsIndexBufferLost());
    VBO* fixed = m_Client->CreateVBO();
    // This buffer has no dynamic stream, as its mode was not set, so the reset must pass it by,
    // while `vbo`, whose stream 0 is dynamic, lost its vertices just before.
    fixed->ResetDynamicVB();
    EXPECT_FALSE(fixed->IsVertexBufferLost());
    m_Client->DeleteVBO(fixed);
    m_Client->DeleteVBO(vbo);
    m_Client->FinishRendering();

    // Not threaded: the real buffer answers.
    TearDown();
    Start(false);
    vbo = MakePositions(2);
    MemoryVBO& real = *m_Recording->vbos.back();
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    // Set on the real buffer behind the client's back. That the answer changes shows that the
    // direct client keeps no copy of its own, and the size of 24 bytes comes from the real buffer
    // in the same way.
    real.lost = true;
    EXPECT_TRUE(vbo->IsVertexBufferLost());
    EXPECT_EQ(24, vbo->GetRuntimeMemorySize());
    m_Client->DeleteVBO(vbo);
}

TEST_F(ThreadedSkinningTest, AnInvalidStateMarksTheBuffersLostAndIsHandledOnTheCallingThread)
{
    // An OpenGL ES 2 device loses its buffers with its state, so three things are checked in turn:
    // nothing happens while the device is valid, an invalid state marks the buffers lost, and the
    // handling itself runs on the calling thread.
    Start(true, kGfxRendererOpenGLES20);
    VBO* vbo = MakePositions(2);
    EXPECT_TRUE(m_Client->HandleInvalidState());
    EXPECT_FALSE(vbo->IsVertexBufferLost()) << "a valid device changes nothing";
    m_Recording->valid = false;
    // The invalid state is met inside a frame, when the worker holds the device. The client must
    // take the device over for the handling and give it back, which the check of IsSerializing
    // confirms before the frame goes on.
    m_Client->BeginFrame();
    EXPECT_TRUE(m_Client->HandleInvalidState());
    EXPECT_TRUE(pthread_equal(m_Recording->handledOnThread, pthread_self()));
    EXPECT_TRUE(vbo->IsVertexBufferLost());
    EXPECT_TRUE(m_Client->IsSerializing()) << "the render thread has the device back";
    m_Client->EndFrame();
    m_Client->DeleteVBO(vbo);
    m_Client->FinishRendering();

    // OpenGL ES 3 buffers survive a context reset on their own.
    TearDown();
    Start(true, kGfxRendererOpenGLES30);
    vbo = MakePositions(2);
    m_Recording->valid = false;
    EXPECT_TRUE(m_Client->HandleInvalidState());
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    m_Client->DeleteVBO(vbo);
    m_Client->FinishRendering();
}

TEST(ThreadedWorkerDamageTest, SkinTasksWhoseBufferCannotTakeThemAreReleasedUnskinned)
{
    SkinRecordingDevice recording;
    {
        GfxDeviceClient client(true, 1u << 16);
        ASSERT_EQ(client.StartWorker(&recording, true), &recording);
        client.SetRealGfxDevice(&recording);
        // Eight vertices of ones serve both as the task's input and, by their first four, as the
        // buffers' contents of 4 * 12 = 48 bytes. An unskinned y is therefore 1, and a skinned one
        // would be 1 + 9 = 10.
        std::vector<float> source(3 * 8, 1.0f);
        std::vector<int32_t> influences(8, 0);
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        data.streams[0].channelMask = 1u << kShaderChannelVertex;
        data.streams[0].stride = 12;
        data.buffer = reinterpret_cast<uint8_t*>(source.data());
        data.vertexCount = 4;
        data.bufferSize = 48;
        VBO* refusing = client.CreateVBO();
        VBO* small = client.CreateVBO();
        refusing->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
        small->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
        refusing->UpdateVertexData(data);
        small->UpdateVertexData(data);
        // The real buffers exist only once the worker has run the creations. After that `vbos[0]`
        // is the one behind `refusing` and `vbos[1]` the one behind `small`, in order of creation.
        client.FinishRendering();
        recording.vbos[0]->mappable = false;
        client.BeginSkinning(2);
        for (VBO* destination : {refusing, small})
        {
            // Eight vertices for buffers of four: never written past.
            SkinMeshInfo task;
            task.bonesPerVertex = 1;
            task.compactSkin = influences.data();
            task.boneCount = 1;
            task.inVertices = source.data();
            task.inStride = task.outStride = 12;
            task.vertexCount = 8;
            task.Allocate();
            task.cachedPose->SetTranslate(Vector3f(0, 9, 0));
            // True in both cases, because the client only queues the task. Whether the buffer can
            // take it is found out on the render thread, which then has to release the task's
            // allocation itself.
            EXPECT_TRUE(client.SkinMesh(task, destination));
        }
        client.EndSkinning();
        client.FinishRendering();
        EXPECT_EQ(0, recording.vbos[0]->maps);
        EXPECT_EQ(1, recording.vbos[1]->maps);
        EXPECT_EQ(1, recording.vbos[1]->unmaps) << "a buffer mapped for the batch is unmapped at its end";
        EXPECT_EQ(1.0f, FloatAt(*recording.vbos[1], 1)) << "not skinned";
        client.DeleteVBO(refusing);
        client.DeleteVBO(small);
    }
}

// --- display lists ---

namespace
{
Facetry::FloatVal NamedFloat(const char* name)
{
    // A value with a name is looked up in a property sheet, where one made from a plain number is
    // constant. Recorded in a list, the name is what becomes a patch that each call fills in anew.
    Facetry::FloatVal value;
    value.name = Facetry::FastPropertyName(name);
    return value;
}

Facetry::VectorVal NamedVector(const char* name)
{
    Facetry::VectorVal value;
    value.name = Facetry::FastPropertyName(name);
    return value;
}

Facetry::PropertySheet& Globals()
{
    if (Facetry::g_GlobalProperties == nullptr)
        Facetry::InitFacetry();
    return *Facetry::g_GlobalProperties;
}

// Records a colour and a blend state whose values come from the global
// sheet, replays the list with three other sets of values, and returns the
// list (its creator's reference is the caller's).
GfxDisplayList* RecordAndReplayTintList(GfxDeviceClient& client, DeviceBlendState* blend)
{
    // The values in force while recording. Ending the recording also runs the list once, so these
    // are the first ones the device gets and the replays start at the second.
    Globals().SetVector(Facetry::FastPropertyName("_ListTint"), 0.5f, 0.5f, 0.5f, 1.0f);
    Globals().SetFloat(Facetry::FastPropertyName("_ListCutoff"), 0.5f);
    EXPECT_TRUE(client.BeginRecording());
    EXPECT_TRUE(client.IsRecording());
    client.RecordSetColor(NamedVector("_ListTint"), nullptr);
    client.RecordSetBlendState(blend, NamedFloat("_ListCutoff"), nullptr);
    GfxDisplayList* list = nullptr;
    EXPECT_TRUE(client.EndRecording(&list));
    EXPECT_FALSE(client.IsRecording());
    for (int i = 1; i <= 3; ++i)
    {
        // The values are changed before each call and the worker is waited for only after the
        // last. By the time it replays the first call the sheet may already hold the third set, so
        // each call must carry its values with it.
        Globals().SetVector(Facetry::FastPropertyName("_ListTint"), 0.1f * i, 0.2f * i, 0.3f * i, 1.0f);
        Globals().SetFloat(Facetry::FastPropertyName("_ListCutoff"), 0.25f * i);
        if (list != nullptr)
            list->Call();
    }
    client.FinishRendering();
    return list;
}

void ExpectTintReplays(const UploadRecordingDevice& device)
{
    // The call at the end of the recording, then each replay with its own
    // values.
    ASSERT_EQ(device.colors.size(), 4u);
    ASSERT_EQ(device.alphaRefs.size(), 4u);
    EXPECT_EQ(device.colors[0], (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(device.alphaRefs[0], 0.5f);
    for (int i = 1; i <= 3; ++i)
    {
        EXPECT_EQ(device.colors[i], (std::array<float, 4>{0.1f * i, 0.2f * i, 0.3f * i, 1.0f})) << i;
        EXPECT_EQ(device.alphaRefs[i], 0.25f * i) << i;
    }
}

// A client that is not threaded: the worker replays on the calling thread.
struct UnthreadedClient
{
    // A stream size of 0 goes with a client that has no worker thread. The device is declared
    // before the client, so it outlives it.
    UnthreadedClient() : client(false, 0)
    {
        EXPECT_EQ(client.StartWorker(&device, false), &device);
        client.SetRealGfxDevice(&device);
    }
    UploadRecordingDevice device;
    GfxDeviceClient client;
};
} // namespace

using ThreadedDisplayListTest = ThreadedClientFixture;

TEST_F(ThreadedDisplayListTest, ReplaysTakeThePatchedValuesOfEachCall)
{
    GfxDisplayList* list = RecordAndReplayTintList(*m_Client, m_Client->CreateBlendState(OpaqueBlend()));
    ASSERT_NE(list, nullptr);
    ExpectTintReplays(m_Recording);
    list->Release();
}

TEST(ThreadedDisplayListUnthreaded, ReplaysAtOnceWithThePatchedValues)
{
    UnthreadedClient unthreaded;
    GfxDisplayList* list =
        RecordAndReplayTintList(unthreaded.client, unthreaded.client.CreateBlendState(OpaqueBlend()));
    ASSERT_NE(list, nullptr);
    ExpectTintReplays(unthreaded.device);
    // Nothing reached the device while the list was recorded: only calls.
    EXPECT_EQ(unthreaded.device.calls.size(), 8u);
    list->Release();
}

TEST_F(ThreadedDisplayListTest, EmptyListHoldsOnlyItsEndAndReplaysNothing)
{
    ASSERT_TRUE(m_Client->BeginRecording());
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(&list));
    ASSERT_NE(list, nullptr);
    auto* threaded = static_cast<ThreadedDisplayList*>(list);
    // Four bytes are one identifier and nothing else. The cast to the threaded class is valid
    // because this client makes its lists of that class.
    ASSERT_EQ(threaded->GetCommandSize(), 4u);
    uint32_t word = 0;
    std::memcpy(&word, threaded->GetCommandBytes(), 4);
    EXPECT_EQ(word, kGfxCmd_EndOfDisplayList);
    list->Call();
    list->Call();
    const float color[4] = {1, 0, 0, 1};
    // A colour after the two empty calls shows that the worker came back from the list to the main
    // stream and reads on at the right place.
    m_Client->SetColor(color);
    m_Client->FinishRendering();
    EXPECT_FALSE(m_Client->GetWorker()->IsStopped());
    EXPECT_EQ(m_Recording.calls, std::vector<std::string>{"color"});
    list->Release();
}

TEST_F(ThreadedDisplayListTest, SecondRecordingIsRefusedAndTheFirstGoesOn)
{
    ScopedLogCapture log;
    const float red[4] = {1, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    ASSERT_TRUE(m_Client->BeginRecording());
    m_Client->SetColor(red);
    // The refusal must leave the open recording as it is: the green set after it still goes into
    // the first list, behind the red.
    EXPECT_FALSE(m_Client->BeginRecording());
    m_Client->SetColor(green);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(&list));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(m_Client->IsRecording());
    // The refused begin opened nothing to end.
    GfxDisplayList* none = list;
    EXPECT_FALSE(m_Client->EndRecording(&none));
    EXPECT_EQ(none, nullptr);
    list->Call();
    m_Client->FinishRendering();
    EXPECT_EQ(log.Count("a display list is already being recorded"), 1);
    EXPECT_EQ(log.Count("no display list is being recorded"), 1);
    // Red and green appear twice, once from the run that ends the recording and once from the
    // call.
    const std::vector<std::array<float, 4>> expected = {{1, 0, 0, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    EXPECT_EQ(m_Recording.colors, expected);
    list->Release();
}

TEST_F(ThreadedDisplayListTest, ListCalledInsideAnotherLivesAsLongAsTheOuter)
{
    const float blue[4] = {0, 0, 1, 1};
    ASSERT_TRUE(m_Client->BeginRecording());
    m_Client->SetColor(blue);
    GfxDisplayList* inner = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(&inner));
    ASSERT_TRUE(m_Client->BeginRecording());
    inner->Call();
    GfxDisplayList* outer = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(&outer));
    // The outer list's bytes name the inner one: it keeps it.
    inner->Release();
    outer->Call();
    outer->Call();
    m_Client->FinishRendering();
    outer->Release();
    EXPECT_EQ(m_Recording.colors.size(), 4u);
    EXPECT_FALSE(m_Client->GetWorker()->IsStopped());
}

TEST_F(ThreadedDisplayListTest, ListReleasedWhileItsCallsAreQueuedStillReplays)
{
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    GfxDepthState depthDesc = {};
    depthDesc.depthFunc = kFuncLEqual;
    DeviceDepthState* depth = m_Client->CreateDepthState(depthDesc);
    // Empties the stream before the hold is set up, so that the worker has created the depth state
    // and only the change below can stop it.
    m_Client->FinishRendering();
    // The worker waits inside the depth change until the list is released.
    m_Recording.holdInDepthState = true;
    m_Client->SetDepthState(depth);
    m_Client->GetCommandQueue().WriteSubmitData();
    m_Recording.holding.WaitForSignal();
    ASSERT_TRUE(m_Client->BeginRecording());
    m_Client->SetColor(color);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(&list));
    list->Call();
    // The creator's reference and one per queued call.
    EXPECT_EQ(list->GetRefCount(), 3);
    list->Release();
    // The commands are submitted before the hold ends, so the worker meets both queued runs with
    // the creator's reference already gone.
    m_Client->GetCommandQueue().WriteSubmitData();
    m_Recording.held.Signal();
    m_Client->FinishRendering();
    EXPECT_EQ(m_Recording.colors.size(), 2u);
    EXPECT_FALSE(m_Client->GetWorker()->IsStopped());
}

TEST_F(ThreadedDisplayListTest, UploadSpoilsTheRecordingButReachesTheDevice)
{
    ASSERT_TRUE(m_Client->BeginRecording());
    // 2 x 2 pixels of 4 bytes make the 16 bytes. A list cannot hold the upload, so the recording
    // ends without a list, yet the device must get the data exactly once.
    std::vector<uint8_t> pixels(16, 7);
    m_Client->UploadTexture2D(m_Client->CreateTextureID(), kTexDim2D, pixels.data(), 16, 2, 2, kTexFormatRGBA32, 1,
                              0, 0, 0, 0);
    // Any pointer but null will do; it is not followed. It shows that EndRecording writes null
    // when it refuses, rather than leaving the variable alone.
    GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(&pixels);
    EXPECT_FALSE(m_Client->EndRecording(&list));
    EXPECT_EQ(list, nullptr);
    m_Client->FinishRendering();
    ASSERT_EQ(m_Recording.uploads.size(), 1u);
    EXPECT_EQ(m_Recording.uploads[0], pixels);
    // The next recording starts clean.
    ASSERT_TRUE(m_Client->BeginRecording());
    EXPECT_TRUE(m_Client->EndRecording(&list));
    ASSERT_NE(list, nullptr);
    list->Release();
}

namespace
{
std::vector<float> MatrixOf(const TexEnvData& stage)
{
    // Copies the sixteen floats into a vector, so that two matrices can be compared whole with one
    // expectation.
    return std::vector<float>(stage.matrix.GetPtr(), stage.matrix.GetPtr() + 16);
}

// Records two combiner stages: the first takes its texture and matrix from
// the global sheet, the second its texture from a material's own sheet.
// Replays the list after the global texture and matrix change and checks
// that only the first stage follows them.
void RecordAndReplayCombiners(GfxDeviceClient& client, UploadRecordingDevice& device)
{
    const GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.maxTexUnits = 4;
    const Facetry::FastPropertyName global = CombinerTexture("_ListStageTex", kTexDim2D, kTexGenNone);
    const Facetry::FastPropertyName matrix("_ListStageMatrix");
    Facetry::TexEnv* globalEnv = Globals().GetOrCreateTextureProperty(global).texEnv;
    // Sheets go by reference count.
    std::unique_ptr<Facetry::PropertySheet, void (*)(Facetry::PropertySheet*)> owned(
        new Facetry::PropertySheet(), [](Facetry::PropertySheet* sheet) { sheet->Release(); });
    Facetry::PropertySheet& material = *owned;
    const Facetry::FastPropertyName own("_ListStageOwnTex");
    material.GetOrCreateTextureProperty(own).texEnv->SetTextureInfo(21, kTexDim2D, nullptr, nullptr);
    std::vector<Facetry::TextureBinding> stages = Stages(2, global);
    // Stage 0 keeps the global texture and gets a named matrix, which is also set in the global
    // sheet. Stage 1 gets a name that exists only in the material's sheet, so one set holds both
    // kinds side by side.
    stages[0].matrixName = matrix;
    stages[1].texName = own;
    TextureCombinersHandle handle = client.CreateTextureCombiners(2, stages.data(), &material, false, false);
    ASSERT_TRUE(handle.IsValid());
    // Must be set before the first SetTextureCombiners reaches the device, which happens at the
    // end of the recording; until then the recorder would keep no stages.
    device.combinerStages = 2;

    // The state at recording is texture 11, a matrix of threes and the material's texture 21.
    // Everything is then changed, to 12, fives and 22, so the second set the device receives shows
    // for each value whether it followed.
    globalEnv->SetTextureInfo(11, kTexDim2D, nullptr, nullptr);
    const std::vector<float> recorded(16, 3.0f);
    Globals().SetValueProp(matrix, 16, recorded.data());
    ASSERT_TRUE(client.BeginRecording());
    client.SetTextureCombiners(handle, &material);
    GfxDisplayList* list = nullptr;
    EXPECT_TRUE(client.EndRecording(&list));
    ASSERT_NE(list, nullptr);

    globalEnv->SetTextureInfo(12, kTexDim2D, nullptr, nullptr);
    const std::vector<float> replayed(16, 5.0f);
    Globals().SetValueProp(matrix, 16, replayed.data());
    material.GetOrCreateTextureProperty(own).texEnv->SetTextureInfo(22, kTexDim2D, nullptr, nullptr);
    list->Call();
    client.FinishRendering();

    ASSERT_EQ(device.combinerSets.size(), 2u);
    // The first row is the run at the end of the recording, the second the later call. Both rows
    // share the expectation for stage 1, texture 21, although the material says 22 by the time of
    // the call.
    const struct
    {
        TextureID first;
        const std::vector<float>* matrix;
    } expected[] = {{11, &recorded}, {12, &replayed}};
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(device.combinerSets[i][0].textureID, expected[i].first) << i;
        EXPECT_EQ(device.combinerSets[i][0].name, global.index) << i;
        EXPECT_EQ(MatrixOf(device.combinerSets[i][0]), *expected[i].matrix) << i;
        // The material's own texture is not a patch: the list keeps the
        // one in force when it was recorded.
        EXPECT_EQ(device.combinerSets[i][1].textureID, 21) << i;
    }
    list->Release();
    client.DeleteTextureCombiners(handle);
    gGraphicsCaps = saved;
}
}  // namespace

TEST_F(ThreadedDisplayListTest, CombinerStagesFollowTheGlobalTextureAndMatrixOnReplay)
{
    RecordAndReplayCombiners(*m_Client, m_Recording);
}

TEST(ThreadedDisplayListUnthreaded, CombinerStagesFollowTheGlobalTextureAndMatrixOnReplay)
{
    UnthreadedClient unthreaded;
    RecordAndReplayCombiners(unthreaded.client, unthreaded.device);
}

TEST_F(ThreadedDisplayListTest, CombinerStageWithoutAnyTextureSpoilsTheRecordingButReachesTheDevice)
{
    const GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.maxTexUnits = 4;
    // The name is set in no sheet, so neither the material, which is null below, nor the globals
    // can supply a texture to record or to patch.
    std::vector<Facetry::TextureBinding> stages = Stages(1, Facetry::FastPropertyName("_ListStageNowhere"));
    TextureCombinersHandle handle =
        m_Client->CreateTextureCombiners(1, stages.data(), Facetry::g_GlobalProperties, false, false);
    ASSERT_TRUE(handle.IsValid());
    m_Recording.combinerStages = 1;
    ASSERT_TRUE(m_Client->BeginRecording());
    m_Client->SetTextureCombiners(handle, nullptr);
    GfxDisplayList* list = nullptr;
    EXPECT_FALSE(m_Client->EndRecording(&list));
    EXPECT_EQ(list, nullptr);
    m_Client->FinishRendering();
    // As with an upload, the commands of a failed recording are not lost: the set arrives once,
    // although there is no list to call.
    EXPECT_EQ(m_Recording.combinerSets.size(), 1u);
    m_Client->DeleteTextureCombiners(handle);
    gGraphicsCaps = saved;
}

TEST_F(ThreadedDisplayListTest, ClientFogMirrorFollowsTheListsLastFogChange)
{
    GfxFogParams fog = {};
    fog.mode = kFogLinear;
    fog.start = 1.0f;
    fog.end = 2.0f;
    m_Client->EnableFog(fog);
    ASSERT_TRUE(m_Client->BeginRecording());
    m_Client->DisableFog();
    GfxDisplayList* disabling = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(&disabling));
    // The value -2 stands for a list whose last fog change switches fog off. The client has no
    // block to copy for it and only has to set its mirror to disabled, which the next lines check
    // after fog was switched on again.
    EXPECT_EQ(static_cast<ThreadedDisplayList*>(disabling)->GetFogParamsOffset(), -2);
    m_Client->EnableFog(fog);
    disabling->Call();
    EXPECT_EQ(m_Client->GetFogParams().mode, kFogDisabled);

    // A fog block with a colour and an end from the globals: the client's
    // copy is refreshed at each call.
    Globals().SetVector(Facetry::FastPropertyName("_ListFogColor"), 0.1f, 0.2f, 0.3f, 0.4f);
    Globals().SetFloat(Facetry::FastPropertyName("_ListFogEnd"), 50.0f);
    ASSERT_TRUE(m_Client->BeginRecording());
    // Puts a command in front of the fog, so the fog block does not stand at the start of the
    // list's command bytes. The client keeps its own copy of the block, and there its offset is 0
    // all the same.
    m_Client->SetColor(fog.color);
    m_Client->RecordEnableFog(kFogExp2, Facetry::FloatVal(3.0f), NamedFloat("_ListFogEnd"), Facetry::FloatVal(0.5f),
                              NamedVector("_ListFogColor"), nullptr);
    GfxDisplayList* enabling = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(&enabling));
    auto* threaded = static_cast<ThreadedDisplayList*>(enabling);
    ASSERT_EQ(threaded->GetFogParamsOffset(), 0);
    const auto& client = threaded->GetClientData();
    ASSERT_EQ(client.data.size(), sizeof(GfxFogParams));
    // Only the colour and the end have names, hence one vector patch and one float patch; the
    // start and the density are constants. In the block the colour's four floats take bytes 4 to
    // 19, and the end stands at byte 24.
    ASSERT_EQ(client.patches[GfxPatchInfo::kPatchVector].size(), 1u);
    EXPECT_EQ(client.patches[GfxPatchInfo::kPatchVector][0].patchOffset, 4u);
    ASSERT_EQ(client.patches[GfxPatchInfo::kPatchFloat].size(), 1u);
    EXPECT_EQ(client.patches[GfxPatchInfo::kPatchFloat][0].patchOffset, 24u);
    // Fog is switched off between the recording and the call, so the mirrored values below can
    // only come from the call. The colour and the end must be the new ones, the start 3 and the
    // density 0.5 those recorded.
    m_Client->DisableFog();
    Globals().SetVector(Facetry::FastPropertyName("_ListFogColor"), 0.5f, 0.6f, 0.7f, 0.8f);
    Globals().SetFloat(Facetry::FastPropertyName("_ListFogEnd"), 80.0f);
    enabling->Call();
    const GfxFogParams& mirrored = m_Client->GetFogParams();
    EXPECT_EQ(mirrored.mode, kFogExp2);
    EXPECT_EQ(mirrored.color[2], 0.7f);
    EXPECT_EQ(mirrored.start, 3.0f);
    EXPECT_EQ(mirrored.end, 80.0f);
    EXPECT_EQ(mirrored.density, 0.5f);
    m_Client->FinishRendering();
    // The worker's device got the same values.
    EXPECT_EQ(m_Recording.GetFogParams().end, 80.0f);
    EXPECT_EQ(m_Recording.GetFogParams().color[0], 0.5f);
    disabling->Release();
    enabling->Release();
}

TEST_F(ThreadedDisplayListTest, WaitsAreNotRecorded)
{
    ScopedLogCapture log;
    ASSERT_TRUE(m_Client->BeginRecording());
    uint8_t pixel[4] = {};
    // Reading the screen needs an answer from the device, which a recording cannot give. The call
    // fails with a message, but unlike an upload it leaves the recording good: it ends normally,
    // with the 4 bytes of an empty list.
    EXPECT_FALSE(m_Client->CaptureScreenshot(0, 0, 1, 1, pixel));
    m_Client->AcquireThreadOwnership();
    // A finish waits on the main queue and returns.
    m_Client->FinishRendering();
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(&list));
    EXPECT_EQ(static_cast<ThreadedDisplayList*>(list)->GetCommandSize(), 4u);
    EXPECT_EQ(log.Count("CaptureScreenshot is not allowed while a display list is recorded"), 1);
    EXPECT_EQ(log.Count("AcquireThreadOwnership is not allowed while a display list is recorded"), 1);
    m_Client->FinishRendering();
    list->Release();
}

TEST_F(ThreadedDisplayListTest, ShaderStagesAnswerFromTheRecordingContext)
{
    // The entry at index 1 is the vertex stage and the one at index 2 the fragment stage. The two
    // arrays have no stage in common, so each check below tells clearly which of them is in force.
    const bool vertexOnly[kShaderTypeCount] = {false, true, false, false, false, false};
    const bool fragmentOnly[kShaderTypeCount] = {false, false, true, false, false, false};
    m_Client->UpdateShadersActive(vertexOnly);
    ASSERT_TRUE(m_Client->BeginRecording());
    // The recording starts with the stages in force, and a change inside it
    // stays with the recording.
    EXPECT_TRUE(m_Client->IsShaderActive(kShaderVertex));
    m_Client->UpdateShadersActive(fragmentOnly);
    EXPECT_FALSE(m_Client->IsShaderActive(kShaderVertex));
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(&list));
    // The list set no programs: the stages outside are the ones before.
    EXPECT_TRUE(m_Client->IsShaderActive(kShaderVertex));
    EXPECT_FALSE(m_Client->IsShaderActive(kShaderFragment));
    list->Release();
}

// --- patched values, by kind ---

namespace
{
// The values of data's patches sent as a threaded call sends them and
// written into the bytes as the worker writes them.
bool PatchThroughStream(ThreadedDisplayList::PatchableData& data, std::string* message, uint32_t keepBytes = ~0u)
{
    // `received` only looks at the bytes of `sent`, so both live until Patch is done. A smaller
    // `keepBytes` cuts the end of the parameters off, as in a call that was not sent whole; the
    // default keeps them all.
    ThreadedStreamBuffer sent;
    sent.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    data.WriteParameters(sent);
    ThreadedStreamBuffer received;
    received.CreateReadOnly(sent.GetBuffer(), std::min(sent.GetCurrentSize(), keepBytes));
    return data.Patch(received, message);
}

std::vector<float> FloatsAt(const ThreadedDisplayList::PatchableData& data, size_t offset, size_t count)
{
    // `offset` is in bytes and `count` in floats. The copy makes no demand on the alignment of the
    // offset.
    std::vector<float> values(count);
    std::memcpy(values.data(), data.data.data() + offset, count * 4);
    return values;
}

// One 16-float value-array slot (its count at offset 0, the zeroed values
// at 4) after patch, applied directly or through a stream.
std::vector<float> PatchedMatrixSlot(const GfxPatch& patch, bool throughStream)
{
    // The slot is built by hand: 4 bytes of count and 64 of values. The patch has to carry offset
    // 4, the place of the first value and not of the count.
    ThreadedDisplayList::PatchableData data;
    const int32_t count = 16;
    data.AppendData(&count, 4);
    const std::vector<float> zeros(16, 0.0f);
    data.AppendData(zeros.data(), 64);
    data.patches[GfxPatchInfo::kPatchValueProp].push_back(patch);
    std::string message;
    if (throughStream)
        EXPECT_TRUE(PatchThroughStream(data, &message)) << message;
    else
        data.PatchImmediate();
    return FloatsAt(data, 4, 16);
}
} // namespace

TEST(ThreadedDisplayListPatches, MatrixSlotTakesTheGlobalValueOrTheIdentity)
{
    // The values 1 to 16 differ from each other, from the identity and from the zeros in the slot,
    // so both a wrong order and an untouched slot would show.
    std::vector<float> sixteen(16);
    for (int i = 0; i < 16; ++i)
        sixteen[i] = static_cast<float>(i + 1);
    Globals().SetValueProp(Facetry::FastPropertyName("_ListMatrixFull"), 16, sixteen.data());
    Globals().SetValueProp(Facetry::FastPropertyName("_ListMatrixShort"), 4, sixteen.data());
    const std::vector<float> identity(Matrix4x4f::identity.GetPtr(), Matrix4x4f::identity.GetPtr() + 16);
    struct Case
    {
        const char* name;
        std::vector<float> expected;
    };
    // The property set with 4 floats is too short for a matrix slot of 16. It must be treated like
    // the one that was not set at all and give the identity, not four values followed by
    // leftovers.
    const Case cases[] = {{"_ListMatrixFull", sixteen}, {"_ListMatrixShort", identity}, {"_ListMatrixNone", identity}};
    for (bool throughStream : {false, true})
        for (const Case& c : cases)
            EXPECT_EQ(PatchedMatrixSlot(GfxPatch{Facetry::FastPropertyName(c.name), nullptr, 4}, throughStream),
                      c.expected)
                << c.name << " " << throughStream;
}

TEST(ThreadedDisplayListPatches, BuiltInMatrixSlotTakesTheBuiltInsCurrentValue)
{
    const Facetry::FastPropertyName name("glstate_matrix_projection");
    ASSERT_TRUE(name.IsBuiltinMatrix());
    BuiltinShaderParamValues& builtins = GetBuiltinShaderParamValues();
    // The built-in values belong to the whole process, so the projection is kept here and written
    // back when both rounds are over.
    const Matrix4x4f saved = builtins.GetMatrixParam(name.BuiltinIndex());
    for (bool throughStream : {false, true})
    {
        Matrix4x4f current;
        // The rounds use 20 to 35 and 40 to 55. Different values in the second round keep it from
        // passing on what the first one left behind.
        for (int i = 0; i < 16; ++i)
            current.GetPtr()[i] = static_cast<float>(i + (throughStream ? 40 : 20));
        builtins.SetMatrixParam(name.BuiltinIndex(), current);
        // The patch holds a pointer to the built-in's own storage instead of relying on a lookup
        // by name, so it reads whatever stands there when it is applied.
        const GfxPatch patch{name, builtins.GetMatrixParam(name.BuiltinIndex()).GetPtr(), 4};
        EXPECT_EQ(PatchedMatrixSlot(patch, throughStream), std::vector<float>(current.GetPtr(), current.GetPtr() + 16))
            << throughStream;
    }
    builtins.SetMatrixParam(name.BuiltinIndex(), saved);
}

TEST(ThreadedDisplayListPatches, TexEnvPatchWritesOnlyItsFlaggedParts)
{
    std::vector<float> doubled(16, 2.0f);
    Globals().SetValueProp(Facetry::FastPropertyName("_ListTexMatrix"), 16, doubled.data());
    Facetry::shaderprops::PropertyLocation location;
    const Facetry::TexEnv* env =
        Facetry::shaderprops::GetTexEnv(&Globals(), Facetry::FastPropertyName("_ListTex"), kTexDim2D, location);
    TexEnvProperties fresh;
    // `fresh` is what the texture environment gives now, made outside the list code, and serves as
    // the expected content of a patched properties block.
    env->PrepareProperties(Facetry::FastPropertyName("_ListTex").index, &fresh);
    struct Case
    {
        uint32_t flags;
        bool propertiesChange, matrixChanges;
    };
    const Case cases[] = {{GfxTexEnvPatch::kPatchTexture, true, false},
                          {GfxTexEnvPatch::kPatchMatrix, false, true},
                          {GfxTexEnvPatch::kPatchTexture | GfxTexEnvPatch::kPatchMatrix, true, true}};
    for (const Case& c : cases)
    {
        ThreadedDisplayList::PatchableData data;
        // The block starts as 0xAB throughout. Whatever still reads 0xAB afterwards was not
        // written, which makes the untouched parts visible byte by byte.
        const std::vector<uint8_t> recorded(sizeof(TexEnvData), 0xAB);
        data.AppendData(recorded.data(), recorded.size());
        data.texEnvPatches.push_back(GfxTexEnvPatch{Facetry::FastPropertyName("_ListTex"),
                                                    Facetry::FastPropertyName("_ListTexMatrix"), env, kTexDim2D, 0,
                                                    c.flags});
        std::string message;
        ASSERT_TRUE(PatchThroughStream(data, &message)) << message;
        const uint8_t* block = data.data.data();
        if (c.propertiesChange)
        {
            // The properties take the first 16 bytes and the matrix the 64 after them. Of the
            // properties, 12 bytes are compared whole, the 16-bit flags at offset 12 are checked
            // apart, and bytes 14 and 15 must keep their pattern.
            EXPECT_EQ(std::memcmp(block, &fresh, 12), 0) << c.flags;
            uint16_t flags = 0;
            std::memcpy(&flags, block + 12, 2);
            // The recorded identity flag stays; the rest of the word is new.
            EXPECT_EQ(flags & kTexEnvFlagIdentityMatrix, 0xABAB & kTexEnvFlagIdentityMatrix) << c.flags;
            EXPECT_EQ(flags & ~kTexEnvFlagIdentityMatrix, fresh.flags & ~kTexEnvFlagIdentityMatrix) << c.flags;
            EXPECT_EQ(block[14], 0xAB);
            EXPECT_EQ(block[15], 0xAB);
        }
        else
            EXPECT_EQ(std::memcmp(block, recorded.data(), 16), 0) << c.flags;
        if (c.matrixChanges)
            EXPECT_EQ(FloatsAt(data, 16, 16), doubled) << c.flags;
        else
            EXPECT_EQ(std::memcmp(block + 16, recorded.data() + 16, 64), 0) << c.flags;
    }
}

TEST(ThreadedDisplayListPatches, CallEndingBeforeItsValuesIsRefused)
{
    ThreadedDisplayList::PatchableData data;
    const float recorded[4] = {9, 9, 9, 9};
    data.AppendData(recorded, sizeof(recorded));
    Globals().SetVector(Facetry::FastPropertyName("_ListShort"), 1, 2, 3, 4);
    data.patches[GfxPatchInfo::kPatchVector].push_back(GfxPatch{Facetry::FastPropertyName("_ListShort"), nullptr, 0});
    std::string message;
    ScopedLogCapture log;
    // The vector needs 16 bytes and only 8 are kept. The patch must fail with its message and
    // leave all four nines in place, not write the half that did arrive.
    EXPECT_FALSE(PatchThroughStream(data, &message, 8));
    EXPECT_EQ(log.Count("read past the end of the data"), 1);
    EXPECT_EQ(message, "Display list call ended before its patched values");
    EXPECT_EQ(FloatsAt(data, 0, 4), (std::vector<float>{9, 9, 9, 9}));
    // The whole value goes in.
    EXPECT_TRUE(PatchThroughStream(data, &message));
    EXPECT_EQ(FloatsAt(data, 0, 4), (std::vector<float>{1, 2, 3, 4}));
}

// --- damaged lists ---

namespace
{
// A list of one colour command whose only patch lies past its end.
ThreadedDisplayList* MakeListWithPatchPastItsEnd(GfxDeviceClient& client, bool withEnd)
{
    // The colour command is 5 words, 20 bytes, and with the end command the list has 24. Without
    // `withEnd` it has neither the end nor a patch, so that the missing end is the only thing
    // wrong with it.
    std::vector<uint32_t> words = {kGfxCmd_SetColor, 0, 0, 0, 0};
    if (withEnd)
        words.push_back(kGfxCmd_EndOfDisplayList);
    DisplayListContext context;
    // Static, because the patch keeps this address after the function has returned.
    static const float source = 1.0f;
    if (withEnd)
        context.patchInfo.AddPatch(GfxPatchInfo::kPatchFloat, Facetry::FastPropertyName("_ListDamaged"),
                                   Facetry::shaderprops::kPropertyInGlobals, &source,
                                   reinterpret_cast<const uint8_t*>(words.data()) + 1000, words.data());
    // Only the distance between the patch's destination and the start of the words counts, here
    // 1000, far outside the 24 bytes. The new list's first reference goes to the caller, who has
    // to release it.
    return new ThreadedDisplayList(client, words.data(), words.size() * 4, context);
}
} // namespace

TEST(ThreadedWorkerDamageTest, ListWithAPatchPastItsEndStopsTheWorker)
{
    ScopedLogCapture log;
    UploadRecordingDevice recording;
    {
        GfxDeviceClient client(true, 1u << 16);
        ASSERT_EQ(client.StartWorker(&recording, true), &recording);
        client.SetRealGfxDevice(&recording);
        ThreadedDisplayList* list = MakeListWithPatchPastItsEnd(client, true);
        // The call itself goes into the stream; the patch is checked on the worker, which then
        // stops. That no colour arrives shows that the check comes before the first command of the
        // list is replayed.
        list->Call();
        client.FinishRendering();
        EXPECT_TRUE(client.GetWorker()->IsStopped());
        list->Release();
    }
    EXPECT_EQ(log.Count("Display list patch at offset 1000 lies outside its 24 bytes"), 1);
    EXPECT_TRUE(recording.colors.empty());
}

TEST(ThreadedWorkerDamageTest, UnthreadedCallOfADamagedListReplaysNothing)
{
    ScopedLogCapture log;
    UnthreadedClient unthreaded;
    ThreadedDisplayList* list = MakeListWithPatchPastItsEnd(unthreaded.client, true);
    // Here the message is already there when Call returns, so no FinishRendering comes between the
    // call and the checks.
    list->Call();
    EXPECT_EQ(log.Count("Display list patch at offset 1000 lies outside its 24 bytes"), 1);
    EXPECT_TRUE(unthreaded.device.colors.empty());
    list->Release();
}

TEST(ThreadedWorkerDamageTest, ListWithoutItsEndAndAStrayEndAreStopped)
{
    struct Case
    {
        bool strayEnd;
        const char* message;
    };
    // Two ways in which the end command can be wrong: missing from a list, and standing in the
    // main stream outside any list, where it is just another command that is not handled. 10119 is
    // its identifier.
    const Case cases[] = {{false, "Display list does not end with its end command"},
                          {true, "Gfx command not handled: 10119"}};
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        UploadRecordingDevice recording;
        {
            GfxDeviceClient client(true, 1u << 16);
            ASSERT_EQ(client.StartWorker(&recording, true), &recording);
            client.SetRealGfxDevice(&recording);
            ThreadedDisplayList* list = nullptr;
            if (c.strayEnd)
                gfxstream::WriteCommand(client.GetCommandQueue(), kGfxCmd_EndOfDisplayList);
            else
            {
                list = MakeListWithPatchPastItsEnd(client, false);
                list->Call();
            }
            client.FinishRendering();
            EXPECT_TRUE(client.GetWorker()->IsStopped()) << c.message;
            // Only the first case made a list; in the other the pointer is still null.
            if (list != nullptr)
                list->Release();
        }
        EXPECT_EQ(log.Count(c.message), 1) << c.message;
    }
}

// --- the same frames on OpenGL ES, directly and through the worker ---

namespace
{
// 12 bytes of position and 4 of colour, 16 in all. The colour channel's offset 12 and the stride
// used below describe this layout, so a change here has to be made there as well.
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
    // Only the colour factors change in the copy; those for alpha stay one and zero. A pixel
    // covered by the half-transparent quad therefore takes the quad's own alpha, about 127, and
    // does not keep a mix with the 255 below it.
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
    // A set with zero stages: no texture takes part, and the quads show their vertex colours.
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
    // On a 64 pixel target the red quad covers 0 to 32 in both directions and the green one 16 to
    // 48, so they overlap from 16 to 32. There half green over red gives about (128, 127, 0).
    quad(0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f);
    device.SetBlendState(device.CreateBlendState(alpha), 0.0f);
    quad(0.25f, 0.25f, 0.75f, 0.75f, 0.0f, 1.0f, 0.0f, 0.5f);
    device.SetBlendState(device.CreateBlendState(opaque), 0.0f);
    // On 64 pixels the scissor leaves x 32 to 64 and y 0 to 16. The yellow quad covers the whole
    // target, so any yellow outside that strip would mean that the scissor was not applied.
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
    // The device may refuse a chunk, and then the strip is simply not drawn. The test finds that
    // out through the colours it expects at the right edge, not here.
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
    // The picture is read before the buffers are deleted and before the frame ends and is
    // presented, while the back buffer still holds what was drawn.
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
            // The result of this first frame is overwritten by the next. It is drawn so that the
            // second one runs with states and buffers already used once through the worker.
            pixels = DrawTestFrame(client, kBackBufferSize);
            // A second frame waits for the first one's present.
            pixels = DrawTestFrame(client, kBackBufferSize);
            client.FinishRendering();
        }
        // The fixture's device becomes current again only after the client and its worker are
        // gone, when this thread has the device to itself.
        SetGfxDevice(&real);
        return pixels;
    }
};

TEST_P(ThreadedDeviceGLESTest, FrameThroughTheWorkerHasTheDirectPixels)
{
    const std::vector<uint8_t> direct = DrawTestFrame(Device(), kBackBufferSize);
    const float black[4] = {0, 0, 0, 1};
    // Wipes the direct frame off the target. Without it, a worker that drew nothing could still
    // read back the right pixels.
    Device().Clear(kGfxClearAll, black, 1.0f, 0);
    const std::vector<uint8_t> threaded = DrawThroughWorker();
    ASSERT_EQ(direct.size(), threaded.size());
    // The frame is not trivial: the quads, the mesh and the chunk show.
    const auto at = [&direct](int x, int y) {
        // The rows are stored one after another with 4 bytes per pixel, so on a 64 pixel target
        // the pixel (4, 4) starts at (4 * 64 + 4) * 4 = 1040.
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
    // The differing bytes are counted instead of being reported one by one, so a failure gives one
    // number that tells a single stray pixel from a frame that is wrong throughout.
    int differing = 0;
    for (size_t i = 0; i < direct.size(); ++i)
        differing += direct[i] != threaded[i] ? 1 : 0;
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(CheckNoGLErrors());
}

// The client answers the default formats on its own thread: on OpenGL ES 2
// the format of the surface bound as colour target 0, elsewhere the fixed
// answers.
TEST_P(ThreadedDeviceGLESTest, DefaultFormatsFollowTheBoundSurfaceOnOpenGLES2)
{
    ASSERT_TRUE(gGraphicsCaps.supportsRenderTextureFormat[kRTFormatRGB565]);
    GfxThreadableDevice& real = static_cast<GfxThreadableDevice&>(Device());
    {
        GfxDeviceClient client(true, 0);
        ASSERT_EQ(client.StartWorker(&real, true), &real);
        client.SetRealGfxDevice(&real);
        SetGfxDevice(&client);
        const bool es2 = client.GetRenderer() == kGfxRendererOpenGLES20;
        EXPECT_EQ(es2, Version() == 2);

        // RGB565 is chosen because it differs from the fixed answer ARGB32, so the two families
        // give different results for the same bound surface.
        RenderSurfaceHandle color =
            client.CreateRenderColorSurface(client.CreateTextureID(), 16, 16, 1, 0, kTexDim2D, kRTFormatRGB565, 0);
        client.SetRenderTargets(1, &color, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
        client.FinishRendering();
        const RenderTextureFormat expected = es2 ? kRTFormatRGB565 : kRTFormatARGB32;
        EXPECT_EQ(client.GetDefaultRTFormat(), expected);
        const bool half = gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGBHalf];
        // With half-float targets available the HDR answer is ARGBHalf on both versions. Only
        // OpenGL ES 2 without them uses the bound surface's format, a case that is then forced by
        // switching the capability off and back on.
        EXPECT_EQ(client.GetDefaultHDRRTFormat(), es2 && !half ? expected : kRTFormatARGBHalf);
        // Without half-float targets, OpenGL ES 2 falls back to the bound format.
        gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGBHalf] = false;
        EXPECT_EQ(client.GetDefaultHDRRTFormat(), es2 ? kRTFormatRGB565 : kRTFormatARGBHalf);
        gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGBHalf] = half;

        RenderSurfaceHandle back = client.GetBackBufferColorSurface();
        // The back buffer is bound before the surface is destroyed, so the surface is no longer
        // the bound target when it goes and the format must now come from the back buffer.
        client.SetRenderTargets(1, &back, client.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
        client.DestroyRenderSurface(color);
        client.FinishRendering();
        EXPECT_EQ(client.GetDefaultRTFormat(), es2 ? GetColorFormatGLES20(nullptr) : kRTFormatARGB32);
    }
    SetGfxDevice(&real);
    EXPECT_TRUE(CheckNoGLErrors());
}

// The parameter is the OpenGL ES version, so each test of this class runs once with 2 and once
// with 3 and may branch on it.
INSTANTIATE_TEST_SUITE_P(Versions, ThreadedDeviceGLESTest, ::testing::Values(2, 3), GLESVersionName);

namespace
{
// Outside any list: the target, the 2D view, states that neither test depth
// nor cull, and no texture stages (set-up a list cannot hold).
void BeginColumnsFrame(GfxDevice& device, TextureCombinersHandle& combiners)
{
    // The blend state is left out on purpose: the callers set it, one of them inside a recorded
    // list. The combiners are handed back through the reference because they have to live until
    // EndColumnsFrame deletes them.
    device.BeginFrame();
    RenderSurfaceHandle color = device.GetBackBufferColorSurface();
    device.SetRenderTargets(1, &color, device.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    device.SetViewport(0, 0, GLESDeviceFixture::kBackBufferSize, GLESDeviceFixture::kBackBufferSize);
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    GfxDepthState depth = {};
    depth.depthFunc = kFuncDisabled;
    GfxRasterState raster = {};
    raster.cullMode = kCullOff;
    device.SetDepthState(device.CreateDepthState(depth));
    device.SetRasterState(device.CreateRasterState(raster));
    combiners = device.CreateTextureCombiners(0, nullptr, nullptr, true, false);
    device.SetTextureCombiners(combiners, nullptr);
}

void EndColumnsFrame(GfxDevice& device, TextureCombinersHandle& combiners)
{
    device.DeleteTextureCombiners(combiners);
    device.EndFrame();
    device.PresentFrame();
}

GfxBlendState AlphaTestedBlend()
{
    GfxBlendState blend = OpaqueBlend();
    // A pixel passes only if its alpha is greater than the reference given along with the state,
    // so the reference alone decides what appears.
    blend.alphaTest = kFuncGreater;
    return blend;
}

// Four red columns of alpha 0.2, 0.4, 0.6 and 0.8, left to right.
void DrawAlphaColumns(GfxDevice& device)
{
    // Column i reaches from 0.25 * i to 0.25 * i + 0.25. Its alpha only matters to the alpha test:
    // with the opaque factors a column that passes is written in full red.
    for (int i = 0; i < 4; ++i)
    {
        const float x0 = 0.25f * i;
        const float x1 = x0 + 0.25f;
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateColor(1.0f, 0.0f, 0.0f, 0.2f + 0.2f * i);
        device.ImmediateVertex(x0, 0.0f, 0.0f);
        device.ImmediateVertex(x0, 1.0f, 0.0f);
        device.ImmediateVertex(x1, 1.0f, 0.0f);
        device.ImmediateVertex(x1, 0.0f, 0.0f);
        device.ImmediateEnd();
    }
}

std::vector<uint8_t> CaptureColumns(GfxDevice& device)
{
    const int size = GLESDeviceFixture::kBackBufferSize;
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, size, size, pixels.data()));
    return pixels;
}

int VisibleColumns(const std::vector<uint8_t>& pixels)
{
    int visible = 0;
    for (int i = 0; i < 4; ++i)
    {
        // Looks at one pixel per column on row 32, at x 8, 24, 40 and 56, the middles of columns
        // 16 pixels wide. Red above 200 means the column was drawn; on the black background it is
        // 0 otherwise.
        const size_t at = (static_cast<size_t>(32) * GLESDeviceFixture::kBackBufferSize + 8 + 16 * i) * 4;
        visible += pixels[at] > 200 ? 1 : 0;
    }
    return visible;
}
} // namespace

TEST_P(ThreadedDeviceGLESTest, ListReplayedWithNewCutoffsHasTheDirectPixels)
{
    // Each cut-off lies between two of the alphas 0.2, 0.4, 0.6 and 0.8. At 0.1 all four columns
    // pass, at 0.3 three, at 0.5 two and at 0.7 one, which is the 4 - i expected below.
    const float cutoffs[] = {0.1f, 0.3f, 0.5f, 0.7f};
    const float black[4] = {0, 0, 0, 1};
    std::vector<std::vector<uint8_t>> direct;
    {
        GfxDevice& device = Device();
        TextureCombinersHandle combiners;
        BeginColumnsFrame(device, combiners);
        for (float cutoff : cutoffs)
        {
            // The four pictures are taken within one frame, so each starts with a clear; otherwise
            // columns from a lower cut-off would stay visible under a higher one.
            device.Clear(kGfxClearAll, black, 1.0f, 0);
            device.SetBlendState(device.CreateBlendState(AlphaTestedBlend()), cutoff);
            DrawAlphaColumns(device);
            direct.push_back(CaptureColumns(device));
        }
        EndColumnsFrame(device, combiners);
    }
    // The cut-off decides what shows: each replay differs from the others.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(VisibleColumns(direct[i]), 4 - i) << i;

    GfxThreadableDevice& real = static_cast<GfxThreadableDevice&>(Device());
    const Facetry::FastPropertyName cutoffName("_ListAlphaCutoff");
    for (bool threaded : {true, false})
    {
        {
            GfxDeviceClient client(threaded, 0);
            ASSERT_EQ(client.StartWorker(&real, threaded), &real);
            client.SetRealGfxDevice(&real);
            SetGfxDevice(&client);
            TextureCombinersHandle combiners;
            BeginColumnsFrame(client, combiners);
            // Above all four alphas, so the run that ends the recording shows nothing. A replay
            // that kept the recorded value instead of the current one would show no column and
            // differ from each of the four pictures.
            Globals().SetFloat(cutoffName, 0.9f);
            ASSERT_TRUE(client.BeginRecording());
            client.RecordSetBlendState(client.CreateBlendState(AlphaTestedBlend()), NamedFloat("_ListAlphaCutoff"),
                                       nullptr);
            DrawAlphaColumns(client);
            GfxDisplayList* list = nullptr;
            ASSERT_TRUE(client.EndRecording(&list));
            for (int i = 0; i < 4; ++i)
            {
                client.Clear(kGfxClearAll, black, 1.0f, 0);
                // The list is recorded once and called four times with only this value changed.
                // The clear stays outside the list, in front of each call, to match the direct
                // sequence.
                Globals().SetFloat(cutoffName, cutoffs[i]);
                list->Call();
                const std::vector<uint8_t> replayed = CaptureColumns(client);
                int differing = 0;
                for (size_t b = 0; b < replayed.size(); ++b)
                    differing += replayed[b] != direct[i][b] ? 1 : 0;
                EXPECT_EQ(differing, 0) << "threaded " << threaded << ", cut-off " << cutoffs[i];
            }
            list->Release();
            EndColumnsFrame(client, combiners);
            client.FinishRendering();
        }
        SetGfxDevice(&real);
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

// --- skinned meshes, directly and through the worker ---

namespace
{
// A band of quads from x 0.1 to 0.9 whose vertices follow two bones by
// their x: bone 0 holds the left end, bone 1 the right.
struct SkinnedBand
{
    SkinnedBand(float y0, float y1)
    {
        for (int i = 0; i <= kColumns; ++i)
        {
            // t runs from 0 at the left end to 1 at the right and is also the weight of bone 1, so
            // the two weights add up to 1. Column 4 has t = 0.5, lies at x = 0.5 and moves half as
            // far as the right end.
            const float t = float(i) / kColumns;
            for (float y : {y0, y1})
            {
                positions.push_back({0.1f + 0.8f * t, y, 0.0f});
                // The remaining weights and bone indices stay zero, so a skinner that handles four
                // bones per vertex adds nothing for them.
                BoneInfluence influence = {};
                influence.weight[0] = 1.0f - t;
                influence.weight[1] = t;
                influence.boneIndex[0] = 0;
                influence.boneIndex[1] = 1;
                influences.push_back(influence);
                colors.push_back({uint8_t(255 * t), uint8_t(255 - 255 * t), 200, 255});
            }
        }
    }
    static constexpr int kColumns = 8;
    int VertexCount() const { return static_cast<int>(positions.size()); }

    // Stream 0 the positions (dynamic: the skinning writes them), stream 1
    // the colours.
    VBO* MakeBuffer(GfxDevice& device, bool mappedFromRenderThread)
    {
        VBO* vbo = device.CreateVBO();
        vbo->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
        vbo->SetMappedFromRenderThread(mappedFromRenderThread);
        // The streams lie one behind the other: 18 vertices give 216 bytes of positions and then
        // 72 of colours, which makes 216 the offset of stream 1. Keeping them apart lets the
        // skinning overwrite the positions without touching the colours.
        bytes.resize(positions.size() * 12 + colors.size() * 4);
        std::memcpy(bytes.data(), positions.data(), positions.size() * 12);
        std::memcpy(bytes.data() + positions.size() * 12, colors.data(), colors.size() * 4);
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelColor] = ChannelInfo{1, 0, kChannelFormatColor, 1};
        data.streams[0].channelMask = 1u << kShaderChannelVertex;
        data.streams[0].stride = 12;
        data.streams[1].channelMask = 1u << kShaderChannelColor;
        data.streams[1].stride = 4;
        data.streams[1].offset = static_cast<uint32_t>(positions.size() * 12);
        data.buffer = bytes.data();
        data.bufferSize = static_cast<int>(bytes.size());
        data.vertexCount = VertexCount();
        vbo->UpdateVertexData(data);
        // One triangle strip along the band.
        indices.resize(positions.size());
        // The vertices were added lower, upper, column by column, which already is the order of a
        // triangle strip, so the indices just count up.
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<uint16_t>(i);
        IndexBufferData indexData;
        indexData.indices = indices.data();
        indexData.count = static_cast<int>(indices.size());
        vbo->UpdateIndexData(indexData);
        return vbo;
    }

    std::vector<std::array<float, 3>> positions;
    std::vector<BoneInfluence> influences;
    std::vector<std::array<uint8_t, 4>> colors;
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> indices;
};

std::array<Matrix4x4f, 2> BandPose(float lift)
{
    // Bone 0 stays where it is and bone 1 moves up by `lift`, so a vertex with weight t rises by t
    // * lift and the band becomes a slope.
    std::array<Matrix4x4f, 2> pose;
    pose[0].SetIdentity();
    pose[1].SetTranslate(Vector3f(0.0f, lift, 0.0f));
    return pose;
}

// The two bands skinned, the top one on the CPU as a batch of the device,
// the bottom one on the GPU where the device skins there; then both drawn
// and the back buffer read.
std::vector<uint8_t> DrawSkinnedFrame(GfxDevice& device, int size)
{
    TextureCombinersHandle combiners;
    BeginColumnsFrame(device, combiners);
    device.SetBlendState(device.CreateBlendState(OpaqueBlend()), 0.0f);
    const float background[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    device.Clear(kGfxClearAll, background, 1.0f, 0);
    // Nine columns of vertices for eight quads, two vertices each: 8 * 2 + 2 = 18. It is used both
    // as the number of indices and as the number of vertices.
    const int strip = SkinnedBand::kColumns * 2 + 2;

    SkinnedBand top(0.6f, 0.7f);
    VBO* topBuffer = top.MakeBuffer(device, true);
    const std::array<Matrix4x4f, 2> topPose = BandPose(0.2f);
    device.BeginSkinning(1);
    {
        SkinMeshInfo task;
        task.bonesPerVertex = 4;
        task.compactSkin = top.influences.data();
        task.boneCount = 2;
        task.inVertices = top.positions.data();
        task.inStride = task.outStride = 12;
        task.vertexCount = top.VertexCount();
        task.Allocate();
        // Allocate has made room for the two bones' matrices that are copied in here, so it has to
        // come first and `boneCount` has to be 2 by then.
        std::memcpy(static_cast<void*>(task.cachedPose), topPose.data(), sizeof(topPose));
        EXPECT_TRUE(device.SkinMesh(task, topBuffer));
    }
    device.EndSkinning();
    topBuffer->DrawVBO(PositionAndColorChannels(), 0, strip, kPrimitiveTriangleStrip, 0, strip);

    SkinnedBand bottom(0.1f, 0.2f);
    VBO* bottomBuffer = bottom.MakeBuffer(device, true);
    GPUSkinningInfo* gpu = device.CreateGPUSkinningInfo();
    // A device that does not skin on the GPU gives null. The bottom band is then not drawn at all,
    // although its buffer exists and is deleted below, and DeleteGPUSkinningInfo is called with
    // the null.
    if (gpu != nullptr)
    {
        gpu->SetVertexCount(bottom.VertexCount());
        gpu->SetChannelMap(1u << kShaderChannelVertex);
        gpu->SetStride(12);
        // The destination is the buffer the device handed out, which for a client is its own
        // record. Source and poses are sent before SkinOnGPU, which uses them, and the draw
        // follows in the same stream.
        gpu->SetDestVBO(bottomBuffer);
        gpu->SetBonesPerVertex(4);
        device.UpdateSkinSourceData(gpu, bottom.positions.data(), bottom.influences.data(), true);
        const std::array<Matrix4x4f, 2> bottomPose = BandPose(0.15f);
        device.UpdateSkinBonePoses(gpu, 2, bottomPose.data());
        device.SkinOnGPU(gpu, true);
        bottomBuffer->DrawVBO(PositionAndColorChannels(), 0, strip, kPrimitiveTriangleStrip, 0, strip);
    }

    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, size, size, pixels.data()));
    device.DeleteGPUSkinningInfo(gpu);
    device.DeleteVBO(topBuffer);
    device.DeleteVBO(bottomBuffer);
    EndColumnsFrame(device, combiners);
    return pixels;
}

PixelRGBA PixelAt(const std::vector<uint8_t>& pixels, int x, int y)
{
    const size_t i = (static_cast<size_t>(y) * GLESDeviceFixture::kBackBufferSize + x) * 4;
    return Pixel(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]);
}
} // namespace

TEST_P(ThreadedDeviceGLESTest, SkinnedMeshesThroughTheWorkerHaveTheDirectPixels)
{
    const std::vector<uint8_t> direct = DrawSkinnedFrame(Device(), kBackBufferSize);
    // The frame is skinned: the top band's left end stays, its right end is
    // lifted by 0.2; on OpenGL ES 3 the bottom band's right end by 0.15.
    const PixelRGBA black = Pixel(0, 0, 0, 255);
    // On 64 pixels, row 41 is y 0.65, inside the band's 0.6 to 0.7. At x 8 the lift is under 0.01
    // and the band is still there; at x 55 t is about 0.96, the band has risen by 0.19 to between
    // 0.79 and 0.89, so row 41 is black and row 54, y 0.85, is not.
    EXPECT_NE(PixelAt(direct, 8, 41), black) << "the top band's left end in place";
    EXPECT_EQ(PixelAt(direct, 55, 41), black) << "its right end moved away";
    EXPECT_NE(PixelAt(direct, 55, 54), black) << "to here";
    const bool gpuSkinning = GetParam() == 3;
    ASSERT_EQ(gpuSkinning, gGraphicsCaps.gles.hasTransformFeedbackSkinning);
    // The bottom band works the same way with its lift of 0.15: at x 55 it has moved from between
    // 0.1 and 0.2 to about 0.24 to 0.34, where row 18 lies. Without GPU skinning both places must
    // be black, because the band is not drawn.
    EXPECT_EQ(PixelAt(direct, 8, 9) != black, gpuSkinning);
    EXPECT_EQ(PixelAt(direct, 55, 18) != black, gpuSkinning);
    EXPECT_EQ(PixelAt(direct, 55, 9), black);

    GfxThreadableDevice& real = static_cast<GfxThreadableDevice&>(Device());
    for (bool threaded : {true, false})
    {
        // Declared outside the inner scope so that the pixels can be compared after the client is
        // gone and the fixture's device is current again.
        std::vector<uint8_t> through;
        {
            GfxDeviceClient client(threaded, 0);
            ASSERT_EQ(client.StartWorker(&real, threaded), &real);
            client.SetRealGfxDevice(&real);
            SetGfxDevice(&client);
            through = DrawSkinnedFrame(client, kBackBufferSize);
            client.FinishRendering();
        }
        SetGfxDevice(&real);
        ASSERT_EQ(direct.size(), through.size());
        int differing = 0;
        for (size_t i = 0; i < direct.size(); ++i)
            differing += direct[i] != through[i] ? 1 : 0;
        EXPECT_EQ(differing, 0) << "threaded " << threaded;
    }
    EXPECT_TRUE(CheckNoGLErrors());
}
