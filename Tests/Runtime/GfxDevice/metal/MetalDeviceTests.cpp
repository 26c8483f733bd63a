// The Metal device's parts over the recording stand-in: the "no Metal"
// switch, the state caches against a table of states, encoder state applied
// only when it changes, the constant ring and the fog buffer. The tests
// named MetalCompletion* drive the stand-in's completion thread and also
// run in the thread pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/metal/ConstantBuffersMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalSupport.h"
#include "Runtime/GfxDevice/metal/RenderStateMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Tests/Support/LogCapture.h"

namespace
{
const char* const kMetalStateTestSource =
    "vertex xlatMtlShaderOutput xlatMtlMain () { }\n";

// The same factors and the add operation go to colour and alpha, so a test varies just the factor
// pair and the write mask. Alpha test and alpha-to-mask stay off, which keeps them from telling
// two results apart.
GfxBlendState MetalTestBlend(int src, int dst, int mask)
{
    GfxBlendState blend;
    std::memset(static_cast<void*>(&blend), 0xCD, sizeof(blend));  // padding as a caller's stack holds it
    blend.srcBlend = src;
    blend.dstBlend = dst;
    blend.srcBlendAlpha = src;
    blend.dstBlendAlpha = dst;
    blend.blendOp = kBlendOpAdd;
    blend.blendOpAlpha = kBlendOpAdd;
    blend.renderTargetWriteMask = mask;
    blend.alphaTest = kFuncDisabled;
    blend.alphaToMask = false;
    return blend;
}

// Gives a test one recording device, a state cache built on it, two programs and an open encoder.
// The device sits in the global metal::g_Device, so SetUp has to create it before anything else,
// and TearDown drops it last.
class MetalStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        metal::g_Device = std::make_shared<mtlshim::Device>();
        state = std::make_unique<RenderStateMetal>(*metal::g_Device);
        // Both stages compile the same source text; the program kind passed in is what sets them
        // apart.
        vertex = CreateMetalShaderSource(GpuProgramMetal::kProgramVertex, kMetalStateTestSource, "xlatMtlMain");
        fragment = CreateMetalShaderSource(GpuProgramMetal::kProgramFragment, kMetalStateTestSource, "xlatMtlMain");
        queue = metal::g_Device->newCommandQueue();
        // The command buffer is a temporary here; the fixture keeps the queue and the encoder.
        encoder = queue->commandBuffer()->renderCommandEncoderWithDescriptor(mtlshim::RenderPassDescriptor());
    }
    void TearDown() override
    {
        // Released in the reverse order of creation: the encoder came from the queue, and the
        // queue and the state cache were made from the device.
        encoder.reset();
        queue.reset();
        state.reset();
        metal::g_Device.reset();
    }
    // Starts from MakePipeKey so that fields not named here, such as fogMode, hold its defaults.
    // The programs and the blend state go in as pointers, so two keys match only if they name the
    // same objects. A null blend is allowed and stands for a draw with no blend state.
    RenderStateMetal::PipeKey Key(int format, const DeviceBlendState* blend) const
    {
        RenderStateMetal::PipeKey key = RenderStateMetal::MakePipeKey();
        key.vertexProgram = vertex.get();
        key.fragmentProgram = fragment.get();
        key.blendState = blend;
        key.colorFormats[0] = format;
        key.colorCount = 1;
        key.depthFormat = 252;
        key.sampleCount = 1;
        return key;
    }
    // The trace lines since the last call, without the set-up's.
    std::vector<std::string> NewTrace()
    {
        // The lines are copied out before the device's list is cleared; each call therefore starts
        // the next one from an empty trace.
        std::vector<std::string> trace = metal::g_Device->Trace();
        metal::g_Device->ClearTrace();
        return trace;
    }

    std::unique_ptr<RenderStateMetal> state;
    std::unique_ptr<GpuProgramMetal> vertex;
    std::unique_ptr<GpuProgramMetal> fragment;
    std::shared_ptr<mtlshim::CommandQueue> queue;
    std::shared_ptr<mtlshim::RenderCommandEncoder> encoder;
};
}  // namespace

TEST(MetalSupport, DescriptorClassesAreFoundByNameAndMissingWithoutMetal)
{
    EXPECT_TRUE(metal::InitMetalSupport());
    for (int i = 0; i < metal::kMetalDescriptorClassCount; ++i)
        EXPECT_NE(metal::GetDescriptorClass(static_cast<metal::MetalDescriptorClass>(i)), nullptr) << i;
    EXPECT_STREQ(metal::GetDescriptorClass(metal::kMTLTextureDescriptor)->name, "MTLTextureDescriptor");
    // The class count is one past the last valid index, so this checks that the lookup is bounded
    // and gives null rather than reading past its table.
    EXPECT_EQ(metal::GetDescriptorClass(metal::kMetalDescriptorClassCount), nullptr);
    EXPECT_EQ(mtlshim::ClassNamed("MTLNoSuchDescriptor"), nullptr);

    mtlshim::SetMetalAvailable(false);
    EXPECT_FALSE(metal::InitMetalSupport());
    EXPECT_EQ(metal::GetDescriptorClass(metal::kMTLDepthStencilDescriptor), nullptr);
    EXPECT_EQ(mtlshim::CreateSystemDefaultDevice(), nullptr);
    mtlshim::SetMetalAvailable(true);
    EXPECT_NE(mtlshim::CreateSystemDefaultDevice(), nullptr);
}

TEST_F(MetalStateTest, EqualDescriptionsShareOneStateObject)
{
    GfxBlendState a = MetalTestBlend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, 15);
    GfxBlendState b;
    std::memset(static_cast<void*>(&b), 0x11, sizeof(b));
    b = a;
    b.alphaToMask = false;
    // Overwrites the bytes of b behind alphaToMask, leaving the values of the named fields equal
    // to those of a. The cache must not let such bytes count: equal blends would otherwise get
    // separate objects, and since the pipe key holds the blend by pointer, separate pipelines too.
    std::memset(reinterpret_cast<char*>(&b) + offsetof(GfxBlendState, alphaToMask) + 1, 0x22,
                sizeof(b) - offsetof(GfxBlendState, alphaToMask) - 1);
    EXPECT_EQ(state->CreateBlendState(a), state->CreateBlendState(b));
    EXPECT_NE(state->CreateBlendState(a), state->CreateBlendState(MetalTestBlend(kBlendOne, kBlendOne, 15)));
    GfxDepthState depth{true, kFuncLEqual};
    EXPECT_EQ(state->CreateDepthState(depth), state->CreateDepthState(GfxDepthState{true, kFuncLEqual}));
    // Just the write flag differs from the state above, which is enough to need another object.
    EXPECT_NE(state->CreateDepthState(depth), state->CreateDepthState(GfxDepthState{false, kFuncLEqual}));
}

TEST_F(MetalStateTest, PipelineCacheHitsForATableOfStates)
{
    const DeviceBlendState* opaque = state->CreateBlendState(MetalTestBlend(kBlendOne, kBlendZero, 15));
    const DeviceBlendState* masked = state->CreateBlendState(MetalTestBlend(kBlendOne, kBlendZero, 7));
    const DeviceBlendState* alpha = state->CreateBlendState(MetalTestBlend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, 15));
    // One lookup and what it must leave behind. pipelinesAfter is a running total, so the rows
    // depend on their order: moving or adding one shifts the counts of those below it.
    struct Row
    {
        int format;
        const DeviceBlendState* blend;
        int fogMode;
        size_t pipelinesAfter;  // a hit leaves the count unchanged
        bool blending;
        int writeMask;
    };
    // Nine lookups make six pipelines. For example, row six adds fog mode 1 and raises the count
    // from 4 to 5, while row seven goes back to fog mode 0, finds the pipeline of row five and
    // leaves the count at 5.
    const Row rows[] = {
        {70, opaque, 0, 1, false, 15},
        {70, opaque, 0, 1, false, 15},  // hit
        {80, opaque, 0, 2, false, 15},  // only the target's format differs
        {70, masked, 0, 3, true, 7},    // the same factors with mask 7 blend so that the mask applies
        {70, alpha, 0, 4, true, 15},
        {70, alpha, 1, 5, true, 15},    // fog mode is part of the key
        {70, alpha, 0, 5, true, 15},    // hit
        {70, nullptr, 0, 6, false, 15},
        {80, opaque, 0, 6, false, 15},  // hit
    };
    for (const Row& row : rows)
    {
        RenderStateMetal::PipeKey key = Key(row.format, row.blend);
        key.fogMode = row.fogMode;
        const mtlshim::RenderPipelineState* pipeline = state->GetPipeline(key);
        // Asserted, not just expected, because the descriptor is read through this pointer next.
        ASSERT_NE(pipeline, nullptr);
        EXPECT_EQ(state->GetPipelineCount(), row.pipelinesAfter) << row.format;
        // The descriptor is checked on hits as well, so a lookup that returned the wrong cached
        // pipeline would fail here even with a correct count.
        const mtlshim::RenderPipelineColorAttachmentDescriptor& color = pipeline->descriptor.colorAttachments[0];
        EXPECT_EQ(color.pixelFormat, row.format);
        EXPECT_EQ(color.blendingEnabled, row.blending);
        EXPECT_EQ(color.writeMask, row.writeMask);
        EXPECT_EQ(pipeline->descriptor.depthAttachmentPixelFormat, 252);
    }
    // The device's own count agrees with the cache's size, so a hit does not build a pipeline and
    // then throw it away.
    EXPECT_EQ(metal::g_Device->CreatedCount("RenderPipelineState"), 6);

    // The table checked only whether blending is on; this checks that the engine's factors and
    // operation reach the descriptor as Metal's values.
    const mtlshim::RenderPipelineState* blended = state->GetPipeline(Key(70, alpha));
    const mtlshim::RenderPipelineColorAttachmentDescriptor& color = blended->descriptor.colorAttachments[0];
    EXPECT_EQ(color.sourceRGBBlendFactor, mtlshim::kBlendSourceAlpha);
    EXPECT_EQ(color.destinationRGBBlendFactor, mtlshim::kBlendOneMinusSourceAlpha);
    EXPECT_EQ(color.rgbBlendOperation, mtlshim::kBlendOpAdd);
}

// The neutral entry differs from table to table: zero for a blend factor, add for a blend
// operation, always for a comparison, keep for a stencil operation and none for culling. Values
// below and above the range are tried, since an index used without a check on both sides would
// read outside its table.
TEST(MetalStateTables, EngineValuesMapAndDamagedValuesTakeTheNeutralEntry)
{
    EXPECT_EQ(BlendFactorToMetal(kBlendDstColor), mtlshim::kBlendDestinationColor);
    EXPECT_EQ(BlendFactorToMetal(kBlendOneMinusSrcColor), mtlshim::kBlendOneMinusSourceColor);
    EXPECT_EQ(BlendFactorToMetal(kBlendSrcAlphaSaturate), mtlshim::kBlendSourceAlphaSaturated);
    EXPECT_EQ(BlendFactorToMetal(11), mtlshim::kBlendZero);
    EXPECT_EQ(BlendOpToMetal(kBlendOpRevSub), mtlshim::kBlendOpReverseSubtract);
    EXPECT_EQ(BlendOpToMetal(12), mtlshim::kBlendOpAdd);  // a logical operation
    EXPECT_EQ(BlendOpToMetal(-1), mtlshim::kBlendOpAdd);
    // A disabled comparison maps to always, so the test lets everything through rather than
    // rejecting it.
    EXPECT_EQ(CompareFunctionToMetal(kFuncDisabled), mtlshim::kCompareAlways);
    EXPECT_EQ(CompareFunctionToMetal(kFuncGEqual), mtlshim::kCompareGreaterEqual);
    EXPECT_EQ(CompareFunctionToMetal(99), mtlshim::kCompareAlways);
    EXPECT_EQ(StencilOpToMetal(6), mtlshim::kStencilIncrementWrap);
    EXPECT_EQ(StencilOpToMetal(8), mtlshim::kStencilKeep);
    EXPECT_EQ(CullModeToMetal(kCullBack), mtlshim::kCullBack);
    EXPECT_EQ(CullModeToMetal(3), mtlshim::kCullNone);
    EXPECT_EQ(CullModeToMetal(-1), mtlshim::kCullNone);
}

TEST_F(MetalStateTest, DepthStencilStatesTestOnlyTheFacesWithACompareFunction)
{
    // Value-initialised, so the back face's operations stay 0. The front face compares and the
    // back face is disabled, which is what makes the two descriptors differ below.
    GfxStencilState stencil{};
    stencil.stencilEnable = true;
    stencil.readMask = 0x0F;
    stencil.writeMask = 0xF0;
    stencil.stencilFuncFront = kFuncEqual;
    stencil.stencilPassOpFront = 2;
    stencil.stencilFailOpFront = 1;
    stencil.stencilZFailOpFront = 5;
    stencil.stencilFuncBack = kFuncDisabled;
    RenderStateMetal::DepthStencilKey key = RenderStateMetal::MakeDepthStencilKey();
    // The key refers to cached state objects by pointer, so they have to come from this same state
    // cache.
    key.depthState = state->CreateDepthState(GfxDepthState{true, kFuncLess});
    key.stencilState = state->CreateStencilState(stencil);
    const mtlshim::DepthStencilState* ds = state->GetDepthStencil(key);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->label, "DepthState_#0");
    EXPECT_EQ(ds->descriptor.depthCompareFunction, mtlshim::kCompareLess);
    EXPECT_TRUE(ds->descriptor.depthWriteEnabled);
    ASSERT_NE(ds->descriptor.frontFaceStencil, nullptr);
    // No descriptor is made for a face whose comparison is disabled.
    EXPECT_EQ(ds->descriptor.backFaceStencil, nullptr);
    const mtlshim::StencilDescriptor& front = *ds->descriptor.frontFaceStencil;
    EXPECT_EQ(front.stencilCompareFunction, mtlshim::kCompareEqual);
    // The three operations are given different values so that a mix-up of pass, fail and
    // depth-fail shows: 2 arrives as replace, 1 as zero and 5 as invert.
    EXPECT_EQ(front.depthStencilPassOperation, mtlshim::kStencilReplace);
    EXPECT_EQ(front.stencilFailureOperation, mtlshim::kStencilZero);
    EXPECT_EQ(front.depthFailureOperation, mtlshim::kStencilInvert);
    EXPECT_EQ(front.readMask, 0x0Fu);
    EXPECT_EQ(front.writeMask, 0xF0u);
    // The same key gives the same object back, not an equal copy.
    EXPECT_EQ(state->GetDepthStencil(key), ds);

    // Older systems swap the faces under an inverted projection.
    key.projectionInverted = 1;
    // The projection flag is part of the key, so a second object is made and numbered #1, although
    // with ios81OrNewer left at its default the front face still carries the stencil.
    const mtlshim::DepthStencilState* inverted = state->GetDepthStencil(key);
    EXPECT_EQ(inverted->label, "DepthState_#1");
    EXPECT_NE(inverted->descriptor.frontFaceStencil, nullptr);
    state->ios81OrNewer = false;
    // ios81OrNewer is a member of the state cache and not a field of the key. A depth state not
    // used before makes the key new, so the object is built with the flag off instead of one built
    // earlier being returned.
    key.depthState = state->CreateDepthState(GfxDepthState{false, kFuncLess});
    const mtlshim::DepthStencilState* swapped = state->GetDepthStencil(key);
    // The enabled front description has moved to the back face, and the disabled back one leaves
    // the front empty.
    EXPECT_EQ(swapped->descriptor.frontFaceStencil, nullptr);
    EXPECT_NE(swapped->descriptor.backFaceStencil, nullptr);
    EXPECT_EQ(state->GetDepthStencilCount(), 3u);
}

TEST_F(MetalStateTest, EncoderStateIsSetOnlyWhenItChanges)
{
    // The 2 and the 1.5 come out as the first two numbers of setDepthBias in the trace below.
    const DeviceRasterState* cullBack = state->CreateRasterState(GfxRasterState{kCullBack, 2, 1.5f});
    const DeviceRasterState* cullOff = state->CreateRasterState(GfxRasterState{kCullOff, 0, 0.0f});
    state->SetRasterState(cullBack);
    state->SetDepthState(state->CreateDepthState(GfxDepthState{true, kFuncLEqual}));
    state->SetStencilState(nullptr, 3);
    // Drops the lines recorded so far, so that the exact comparison below sees nothing but the
    // work of ApplyState.
    NewTrace();
    RenderStateMetal::PipeKey key = Key(70, nullptr);
    ASSERT_TRUE(state->ApplyState(*encoder, key, false, nullptr));
    const std::vector<std::string> first = NewTrace();
    // The whole sequence is compared, so order matters as well as content. The two new... lines
    // show that the pipeline and the depth-stencil object are created on first use, just before
    // they are set. The empty name after newRenderPipelineState is there because neither program
    // has a label.
    const std::vector<std::string> expected = {
        "newRenderPipelineState ",     "setRenderPipelineState unlabelled", "newDepthStencilState DepthState_#0",
        "setDepthStencilState DepthState_#0", "setStencilReferenceValue 3",  "setCullMode 2",
        "setFrontFacingWinding cw",    "setDepthBias 2.000000 1.500000 0.000000", "setTriangleFillMode fill"};
    EXPECT_EQ(first, expected);

    // With the same key and states a second call must send nothing at all to the encoder.
    ASSERT_TRUE(state->ApplyState(*encoder, key, false, nullptr));
    EXPECT_TRUE(NewTrace().empty());

    // Back-face flags equal and the projection inverted: counter-clockwise.
    state->SetWireframe(true);
    ASSERT_TRUE(state->ApplyState(*encoder, key, true, nullptr));
    // Cull mode, winding, bias and fill mode go out together as one group, although cull mode and
    // bias did not change. Pipeline, depth-stencil state and stencil reference are unchanged and
    // absent.
    EXPECT_EQ(NewTrace(), (std::vector<std::string>{"setCullMode 2", "setFrontFacingWinding ccw",
                                                    "setDepthBias 2.000000 1.500000 0.000000",
                                                    "setTriangleFillMode lines"}));
    // Cull mode 0 always winds clockwise.
    state->SetRasterState(cullOff);
    // The projection is still inverted here, so the clockwise winding comes from the cull mode and
    // not from the flag.
    ASSERT_TRUE(state->ApplyState(*encoder, key, true, nullptr));
    const std::vector<std::string> off = NewTrace();
    EXPECT_NE(std::find(off.begin(), off.end(), "setFrontFacingWinding cw"), off.end());

    // A new encoder gets everything again.
    state->InvalidateState();
    state->SetRasterState(cullOff);
    ASSERT_TRUE(state->ApplyState(*encoder, key, true, nullptr));
    const std::vector<std::string> again = NewTrace();
    // The first line sets a pipeline and does not create one: invalidating forgets what the
    // encoder holds but keeps the cached objects.
    EXPECT_EQ(again.front(), "setRenderPipelineState unlabelled");
    // The reference 3 set earlier is gone after the invalidation. What is sent is -1 seen as an
    // unsigned 32-bit number, 4294967295.
    EXPECT_NE(std::find(again.begin(), again.end(), "setStencilReferenceValue 4294967295"), again.end());
}

TEST_F(MetalStateTest, AFoggedDrawBindsTheFogRecordOnBothStages)
{
    FogBufferMetal fog;
    fog.Create(*metal::g_Device);
    // These are the linear parameters for a start of 10 and an end of 110, as worked out in the
    // fog parameter table further down.
    const float params[4] = {0, 0, -0.01f, 1.1f};
    const float color[4] = {1, 1, 1, 1};
    fog.Write(params, color);
    RenderStateMetal::PipeKey key = Key(70, nullptr);
    key.fogMode = 1;
    NewTrace();
    ASSERT_TRUE(state->ApplyState(*encoder, key, false, &fog));
    const std::vector<std::string> trace = NewTrace();
    // Guards the index below: size() is unsigned, so size() - 2 on a shorter trace would wrap
    // round to a huge value.
    ASSERT_GE(trace.size(), 2u);
    // The first record lies at offset 32. The vertex stage gets the whole record at index 6; the
    // fragment stage gets 32 + 16 = 48 at index 1, past the four floats and straight at the
    // colour.
    EXPECT_EQ(trace[trace.size() - 2], "setVertexBuffer FogConstantBuffer 32 6");
    EXPECT_EQ(trace.back(), "setFragmentBuffer FogConstantBuffer 48 1");
}

TEST_F(MetalStateTest, AFailedPipelineIsLoggedOnceAndItsDrawsSkipped)
{
    // The label has to be set before the first draw, because the pipeline is made there. The log
    // message names 'Broken' while the vertex program has no label, so the pipeline's name comes
    // from the fragment program.
    fragment->SetLabel("Broken");
    metal::g_Device->FailPipelinesLabelled("Broken");
    ScopedLogCapture log;
    for (int draw = 0; draw < 3; ++draw)
        EXPECT_FALSE(state->ApplyState(*encoder, Key(70, nullptr), false, nullptr));
    EXPECT_EQ(log.Count("Metal: Error creating pipeline state: Render pipeline creation failed\n"
                        "pipeline failure requested for 'Broken'\n"),
              1);
    // Three draws make one attempt: the failure is remembered under its key, so later draws with
    // that key neither try again nor log again.
    EXPECT_EQ(metal::g_Device->CreatedCount("RenderPipelineState"), 1);

    // A program that never compiled gives no function: no pipeline either.
    ScopedLogCapture missing;
    // Format 71 and the null program make a key the cache has not met, so the remembered failure
    // above cannot answer for it.
    RenderStateMetal::PipeKey key = Key(71, nullptr);
    key.vertexProgram = nullptr;
    EXPECT_EQ(state->GetPipeline(key), nullptr);
    EXPECT_EQ(missing.Count("a vertex and a fragment function are required"), 1);
}

// The texture records come from the process's record blocks, which the
// runtime makes and frees; the device gives every record back.
TEST(MetalTextureRecords, RecordsComeFromTheRuntimesBlocksAndGoBack)
{
    EXPECT_TRUE(RegisterRuntimeInitializeAndCleanup::IsRegistered(StaticMetalTexturesInit, StaticMetalTexturesDestroy));
    StaticMetalTexturesInit();
    // Records are counted for the whole process, so the checks compare against the count at the
    // start and not against zero.
    const size_t before = GetMetalTextureRecordCount();
    mtlshim::Device device;
    {
        TexturesMetal textures(device);
        for (uint32_t id = 1; id <= 300; ++id)
            textures.AddCreatedTexture(id, nullptr, id == 7);
        textures.AddCreatedTexture(5, nullptr, false);  // the same id keeps its record
        EXPECT_EQ(before + 300, GetMetalTextureRecordCount());
        ASSERT_NE(nullptr, textures.Find(7));
        // Only id 7 was added with the third argument true, and that shows up as flags 2 in its
        // sampler.
        EXPECT_EQ(2, textures.Find(7)->sampler.flags);
        textures.RemoveCreatedTexture(7);
        // Removing an id that is already gone does nothing: the count ends at 299 and not 298.
        textures.RemoveCreatedTexture(7);
        EXPECT_EQ(nullptr, textures.Find(7));
        EXPECT_EQ(before + 299, GetMetalTextureRecordCount());
        // DeleteTexture gives the record back too, just as RemoveCreatedTexture does.
        textures.DeleteTexture(8);
        EXPECT_EQ(before + 298, GetMetalTextureRecordCount());
    }
    // The 298 records still held went back when the TexturesMetal left its scope.
    EXPECT_EQ(before, GetMetalTextureRecordCount());
}

TEST(MetalSamplers, SamplersAreCachedByTheirKey)
{
    mtlshim::Device device;
    TexturesMetal textures(device);
    struct Row
    {
        int filter, wrap, aniso;
        int min, mip, address, maxAniso;
        const char* label;
    };
    // Filter 1 is linear within a level and nearest between levels; filter 2 is linear in both.
    // Wrap 0 repeats and the other wraps shown clamp to the edge. Anisotropy is kept within 1 to
    // 16, so 0 becomes 1 and 32 becomes 16. The last row has values outside the range: they fall
    // back to nearest and clamp, while the label keeps the raw 7 and 9.
    const Row rows[] = {
        {0, 0, 0, mtlshim::kFilterNearest, mtlshim::kMipNearest, mtlshim::kAddressRepeat, 1, "Sampler_flt0_wrap0"},
        {1, 1, 4, mtlshim::kFilterLinear, mtlshim::kMipNearest, mtlshim::kAddressClampToEdge, 4, "Sampler_flt1_wrap1"},
        {2, 0, 32, mtlshim::kFilterLinear, mtlshim::kMipLinear, mtlshim::kAddressRepeat, 16, "Sampler_flt2_wrap0"},
        {2, 2, 1, mtlshim::kFilterLinear, mtlshim::kMipLinear, mtlshim::kAddressClampToEdge, 1, "Sampler_flt2_wrap2"},
        {7, 9, 0, mtlshim::kFilterNearest, mtlshim::kMipNearest, mtlshim::kAddressClampToEdge, 1, "Sampler_flt7_wrap9"},
    };
    for (const Row& row : rows)
    {
        const mtlshim::SamplerState* sampler = textures.GetSampler(TexturesMetal::MakeSampler(row.filter, row.wrap, row.aniso, true));
        ASSERT_NE(sampler, nullptr);
        EXPECT_EQ(sampler->descriptor.minFilter, row.min) << row.label;
        EXPECT_EQ(sampler->descriptor.magFilter, row.min) << row.label;
        EXPECT_EQ(sampler->descriptor.mipFilter, row.mip) << row.label;
        EXPECT_EQ(sampler->descriptor.sAddressMode, row.address) << row.label;
        EXPECT_EQ(sampler->descriptor.rAddressMode, row.address) << row.label;
        EXPECT_EQ(sampler->descriptor.maxAnisotropy, row.maxAniso) << row.label;
        EXPECT_EQ(sampler->label, row.label);
        // A second lookup with equal settings must return the same object.
        EXPECT_EQ(textures.GetSampler(TexturesMetal::MakeSampler(row.filter, row.wrap, row.aniso, true)), sampler);
    }
    EXPECT_EQ(textures.GetSamplerCount(), 5u);
    // The last argument of MakeSampler is part of the key. The variant with true is the first
    // row's sampler and already cached, so only the one with false is new, which gives six created
    // in all.
    EXPECT_NE(textures.GetSampler(TexturesMetal::MakeSampler(0, 0, 0, false)), textures.GetSampler(TexturesMetal::MakeSampler(0, 0, 0, true)));
    EXPECT_EQ(device.CreatedCount("SamplerState"), 6);
    textures.ClearTextureResources();
    EXPECT_EQ(textures.GetSamplerCount(), 0u);
}

// ---- constant ring and fog buffer ----------------------------------------------

namespace
{
// The ring takes its device from metal::g_Device, so that has to exist before a test starts a
// frame. The ring is a member and outlives TearDown; it is cleared there so that its buffers go
// before the device does.
class MetalRingTest : public ::testing::Test
{
protected:
    void SetUp() override { metal::g_Device = std::make_shared<mtlshim::Device>(); }
    void TearDown() override
    {
        ring.Clear();
        metal::g_Device.reset();
    }
    ConstantBuffersMetal ring;
};
}  // namespace

TEST_F(MetalRingTest, BlocksAreRoundedAndEachDrawStartsFromACopy)
{
    ring.NewFrame(0);
    ring.BeginAllocConstants();
    ring.AllocConstantSpace(1, 100);
    ring.AllocConstantSpace(2, 20);
    ring.EndAllocConstants();
    // The stages are packed end to end: stage 1 takes 0 to 99 and stage 2 starts at 100. Only the
    // block as a whole is rounded, from 120 bytes up to 128.
    EXPECT_EQ(ring.GetBlockSize(), 128);
    EXPECT_EQ(ring.GetStageOffset(1), 0);
    EXPECT_EQ(ring.GetStageOffset(2), 100);
    // A marked byte in the first block; finding it again at 128 + 5 proves that the copy carried
    // the contents over.
    ring.GetContents()[ring.GetBlockOffset() + 5] = 42;
    auto queue = metal::g_Device->newCommandQueue();
    auto encoder = queue->commandBuffer()->renderCommandEncoderWithDescriptor(mtlshim::RenderPassDescriptor());
    ring.BindBuffer(1, *encoder);
    ring.BindBuffer(2, *encoder);
    ring.CopyPreviousBlockForNewDrawCall();
    EXPECT_EQ(ring.GetBlockOffset(), 128);
    EXPECT_EQ(ring.GetContents()[128 + 5], 42);
    // The next draw with the same programs binds the copy, never the block
    // the previous draw was encoded with.
    ring.BindBuffer(1, *encoder);
    ring.CopyPreviousBlockForNewDrawCall();
    EXPECT_EQ(ring.GetBlockOffset(), 256);
    // New programs lay out their block past the fresh copy, bound or not:
    // the copy keeps the constants it was made with.
    ring.GetContents()[256 + 5] = 43;
    ring.BeginAllocConstants();
    ring.AllocConstantSpace(1, 64);
    ring.EndAllocConstants();
    // The current copy starts at 256 and takes 128 bytes, so the new layout begins at 384. Its own
    // 64 bytes put the one after it at 448.
    EXPECT_EQ(ring.GetBlockOffset(), 384);
    EXPECT_EQ(ring.GetContents()[256 + 5], 43);
    // A layout that follows a layout with no draw between also moves on.
    ring.BeginAllocConstants();
    ring.AllocConstantSpace(1, 64);
    ring.EndAllocConstants();
    EXPECT_EQ(ring.GetBlockOffset(), 448);
    const std::vector<std::string> trace = metal::g_Device->Trace();
    // Read once at the end, which works because everything in this test fits in one buffer, so the
    // earlier binds carry the same label.
    const std::string label = ring.GetCurrentBuffer()->label;
    EXPECT_NE(std::find(trace.begin(), trace.end(), "setVertexBuffer " + label + " 0 0"), trace.end());
    // Stage 1 binds to the vertex side and stage 2 to the fragment side, at the block's offset
    // plus the stage's own: 0 + 100 here.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "setFragmentBuffer " + label + " 100 0"), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "setVertexBuffer " + label + " 128 0"), trace.end());
}

TEST_F(MetalRingTest, ABlockThatDoesNotFitMovesWithItsCopyToTheNextBuffer)
{
    ring.NewFrame(0);
    const int blockSize = 64 * 1000;
    ring.BeginAllocConstants();
    ring.AllocConstantSpace(1, blockSize);
    ring.EndAllocConstants();
    const mtlshim::Buffer* first = ring.GetCurrentBuffer();
    const int index = ring.GetCurrentIndex();
    int draws = 0;
    // Runs until a copy lands in another buffer. The limit of 100 ends the loop if that never
    // happens, and also keeps draws + 1 within a byte.
    while (ring.GetCurrentBuffer() == first && draws < 100)
    {
        ring.GetContents()[ring.GetBlockOffset()] = static_cast<unsigned char>(draws + 1);
        ring.CopyPreviousBlockForNewDrawCall();
        ++draws;
    }
    // Copy number k starts at k * blockSize and fits while (k + 1) * blockSize is within the
    // buffer, so the first that does not fit is number kBufferSize / blockSize.
    EXPECT_EQ(draws, ConstantBuffersMetal::kBufferSize / blockSize);
    EXPECT_EQ(ring.GetCurrentIndex(), (index + 1) % ConstantBuffersMetal::kBufferCount);
    EXPECT_EQ(ring.GetBlockOffset(), 0);
    // The last mark written before the move was equal to draws, so finding it at offset 0 shows
    // that the copy was read from the old buffer and not from the new one.
    EXPECT_EQ(ring.GetContents()[0], static_cast<unsigned char>(draws));
    // The number in the label is the frame the buffer was made in, not its index: this is a second
    // buffer, but still of frame 0.
    EXPECT_EQ(ring.GetCurrentBuffer()->label, "ConstBuffer_0");
}

TEST(MetalFog, FogParametersForATableOfSettings)
{
    struct Row
    {
        int mode;
        float start, end, density;
        float expected[4];
    };
    // Linear fog gives scale -1 / (end - start) and offset end / (end - start): for 10 and 110
    // that is -0.01 and 1.1. The exponential modes fill the first two values instead, density /
    // sqrt(ln 2) and density / ln 2: for 0.5 these are 0.6005612 and 0.7213475. Equal start and
    // end must give zeros rather than a division by zero.
    const Row rows[] = {
        {kFogLinear, 10.0f, 110.0f, 0.0f, {0.0f, 0.0f, -0.01f, 1.1f}},
        {kFogLinear, 5.0f, 5.0f, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f}},  // start equal to end: fog factor 0
        {kFogExp, 10.0f, 110.0f, 0.5f, {0.6005612f, 0.7213475f, 0.0f, 0.0f}},
        {kFogExp2, 0.0f, 1.0f, 2.0f, {2.4022448f, 2.88539f, 0.0f, 0.0f}},
    };
    for (const Row& row : rows)
    {
        GfxFogParams fog{};
        fog.mode = row.mode;
        fog.start = row.start;
        fog.end = row.end;
        fog.density = row.density;
        float params[4];
        FogBufferMetal::ComputeFogParams(fog, params);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(params[i], row.expected[i], 1e-5f) << row.mode << " " << i;
    }
    // The linear patch's factor: clamp(z * scale + offset, 0, 1).
    GfxFogParams linear{kFogLinear, {0, 0, 0, 0}, 10.0f, 110.0f, 0.0f};
    float p[4];
    FogBufferMetal::ComputeFogParams(linear, p);
    // Halfway between start and end: 60 * -0.01 + 1.1 = 0.5. Nearer than the start, 5 gives 1.05
    // and clamps to 1; beyond the end, 200 gives -0.9 and clamps to 0.
    EXPECT_NEAR(std::clamp(60.0f * p[2] + p[3], 0.0f, 1.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(std::clamp(5.0f * p[2] + p[3], 0.0f, 1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(std::clamp(200.0f * p[2] + p[3], 0.0f, 1.0f), 0.0f, 1e-6f);
}

TEST(MetalFog, ARecordIsWrittenOnlyWhenTheValuesChangeAndTheBufferWraps)
{
    mtlshim::Device device;
    FogBufferMetal fog;
    fog.Create(device);
    EXPECT_EQ(fog.GetBuffer()->label, "FogConstantBuffer");
    EXPECT_EQ(fog.GetBuffer()->length(), 32768u);
    const float params[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    const float color[4] = {1.0f, 0.5f, 0.0f, -2.0f};
    EXPECT_TRUE(fog.Write(params, color));
    // Write reports whether it stored a record. Equal values store nothing and leave the offset
    // where it is.
    EXPECT_FALSE(fog.Write(params, color));
    // The offset moves on before the record is stored, so the first one lies at 32 and not at 0.
    EXPECT_EQ(fog.GetOffset(), 32);
    const unsigned char* record = static_cast<const unsigned char*>(const_cast<mtlshim::Buffer*>(fog.GetBuffer())->contents()) + 32;
    float written[4];
    std::memcpy(written, record, 16);
    EXPECT_EQ(written[2], 3.0f);
    uint16_t halves[4];
    // The colour follows the four floats as four half floats. 1.0 is 0x3C00, 0.5 is 0x3800 and
    // -2.0 is 0xC000, so a negative component keeps its sign.
    std::memcpy(halves, record + 16, 8);
    EXPECT_EQ(halves[0], 0x3C00);
    EXPECT_EQ(halves[1], 0x3800);
    EXPECT_EQ(halves[2], 0x0000);
    EXPECT_EQ(halves[3], 0xC000);
    // 1023 more changes bring the offset round to the start.
    float changing[4] = {0, 0, 0, 0};
    // The buffer holds 32768 / 32 = 1024 records. From offset 32, 1023 steps of 32 reach 32768,
    // which wraps to 0. Every pass has to change a value, because a repeated one would not move
    // the offset.
    for (int i = 1; i < 1024; ++i)
    {
        changing[0] = static_cast<float>(i);
        fog.Write(changing, color);
    }
    EXPECT_EQ(fog.GetOffset(), 0);
}

// ---- the completion thread ------------------------------------------------------

TEST(MetalCompletion, TheConstantRingReusesASlotOnlyAfterTheGpuCompletedItsFrame)
{
    metal::g_Device = std::make_shared<mtlshim::Device>();
    {
        // The inner scope ends the ring and the queue before the device is reset.
        ConstantBuffersMetal ring;
        auto queue = metal::g_Device->newCommandQueue();
        // Holds completions back, so the test decides when the GPU appears to finish and does not
        // depend on timing.
        queue->HoldCompletions();
        auto runFrame = [&](int frame) {
            ring.NewFrame(frame);
            metal::buffer::g_CurFrame = frame;
            auto commandBuffer = queue->commandBuffer();
            // Runs on the completion thread, so the ring must outlive it; the frame number is
            // copied because runFrame has returned by then.
            commandBuffer->addCompletedHandler([&ring, frame](mtlshim::CommandBuffer&) {
                ring.SetSafeFrame(frame);
                metal::buffer::g_SafeFrame = frame;
            });
            commandBuffer->commit();
        };
        for (int frame = 0; frame < 4; ++frame)
            runFrame(frame);
        // Each of the first four frames finds its slot empty and makes one buffer.
        EXPECT_EQ(metal::g_Device->CreatedCount("Buffer"), 4);
        // The GPU has completed nothing: frame 0's slot gets a fresh buffer.
        runFrame(4);
        EXPECT_EQ(metal::g_Device->CreatedCount("Buffer"), 5);
        EXPECT_EQ(ring.GetCurrentBuffer()->label, "ConstBuffer_4");
        EXPECT_EQ(queue->CompletedCount(), 0);

        queue->ReleaseCompletions();
        queue->WaitIdle();
        EXPECT_EQ(queue->CompletedCount(), 5);
        // The handlers ran in commit order, so the last one leaves the newest frame, 4, as the
        // safe one.
        EXPECT_EQ(metal::buffer::g_SafeFrame.load(), 4);
        // Frame 1's slot is complete now and is written again in place.
        runFrame(5);
        EXPECT_EQ(metal::g_Device->CreatedCount("Buffer"), 5);
        EXPECT_EQ(ring.GetCurrentBuffer()->label, "ConstBuffer_1");
        // No handler may still be pending when the ring is cleared and destroyed, since the
        // handlers hold a reference to it.
        queue->WaitIdle();
        ring.Clear();
    }
    metal::g_Device.reset();
    // This is a global, so it is put back below frame 0; a later test would otherwise find frames
    // up to 4 marked as completed.
    metal::buffer::g_SafeFrame = -1;
}

TEST(MetalCompletion, HandlersRunOnTheCompletionThreadInCommitOrder)
{
    mtlshim::Device device;
    auto queue = device.newCommandQueue();
    queue->HoldCompletions();
    // Guards order and threads, which the handlers fill on another thread while the test thread is
    // running.
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<std::shared_ptr<mtlshim::CommandBuffer>> buffers;
    for (int i = 0; i < 3; ++i)
    {
        auto buffer = queue->commandBuffer();
        // The index is copied and not captured by reference, since the loop variable is gone by
        // the time the handler runs.
        buffer->addCompletedHandler([&, i](mtlshim::CommandBuffer&) {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
        buffer->commit();
        buffer->commit();  // a second commit changes nothing
        buffers.push_back(buffer);
    }
    EXPECT_EQ(buffers[0]->status(), mtlshim::kStatusCommitted);
    // Waiting on a buffer lets the held queue complete up to it.
    buffers[1]->waitUntilCompleted();
    EXPECT_EQ(buffers[1]->status(), mtlshim::kStatusCompleted);
    EXPECT_EQ(buffers[0]->status(), mtlshim::kStatusCompleted);
    // Only the first two buffers are known to be complete here; the third handler has to finish as
    // well before the order is compared.
    queue->WaitIdle();
    std::lock_guard<std::mutex> lock(mutex);
    // Three entries also show that the second commit of each buffer did not run its handler twice.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    for (const std::thread::id& id : threads)
        EXPECT_NE(id, std::this_thread::get_id());
    // A buffer never committed does not block its waiter.
    queue->commandBuffer()->waitUntilCompleted();
}

TEST_F(MetalRingTest, ABlockNeverGrowsPastOneBuffer)
{
    ring.NewFrame(0);
    ring.BeginAllocConstants();
    ring.AllocConstantSpace(1, ConstantBuffersMetal::kBufferSize - 64);
    // Starting at kBufferSize - 64, this would end 64 bytes too far. A refused stage leaves the
    // block as it was and reports offset 0.
    ring.AllocConstantSpace(2, 128);  // would end past the buffer: refused
    ring.AllocConstantSpace(3, -5);
    // 16 bytes would still fit in the 64 that are left, so this one is turned away for its stage
    // number and not for its size.
    ring.AllocConstantSpace(7, 16);
    ring.EndAllocConstants();
    EXPECT_EQ(ring.GetBlockSize(), ConstantBuffersMetal::kBufferSize - 64);
    EXPECT_EQ(ring.GetStageOffset(2), 0);
    EXPECT_LE(ring.GetBlockOffset() + ring.GetBlockSize(), ConstantBuffersMetal::kBufferSize);
}

TEST(MetalConstants, ValuesAreWrittenAsTheirDeclaredType)
{
    const float nan = std::nanf("");
    // One value for each hard case: a fraction, a negative fraction, NaN, and a number far beyond
    // the integer types.
    const float values[4] = {1.5f, -2.75f, nan, 1e20f};
    unsigned char bytes[16];

    std::memset(bytes, 0xEE, sizeof(bytes));
    // The return value is the number of bytes written, two floats of 4 here. The 0xEE fill shows
    // that byte 8, just behind them, is untouched.
    EXPECT_EQ(WriteToCB(0, values, 2, bytes), 8);
    float floats[2];
    std::memcpy(floats, bytes, 8);
    EXPECT_EQ(floats[1], -2.75f);
    EXPECT_EQ(bytes[8], 0xEE);

    // Type 3 stores half floats: 1.5 becomes 0x3E00 and -2.75 becomes 0xC180.
    EXPECT_EQ(WriteToCB(3, values, 2, bytes), 4);
    uint16_t halves[2];
    std::memcpy(halves, bytes, 4);
    EXPECT_EQ(halves[0], 0x3E00);
    EXPECT_EQ(halves[1], 0xC180);

    // Type 4 stores 16-bit integers and cuts the fraction off towards zero, so -2.75 becomes -2
    // and not -3. In C++ a plain cast of NaN or of a value out of range is undefined, so the
    // conversion has to handle both itself.
    EXPECT_EQ(WriteToCB(4, values, 4, bytes), 8);
    int16_t shorts[4];
    std::memcpy(shorts, bytes, 8);
    EXPECT_EQ(shorts[0], 1);
    EXPECT_EQ(shorts[1], -2);
    EXPECT_EQ(shorts[2], 0);       // NaN
    EXPECT_EQ(shorts[3], 32767);  // beyond the range: its end

    // Type 2 stores one byte for each value, 1 for anything that is not equal to 0.
    EXPECT_EQ(WriteToCB(2, values, 4, bytes), 4);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[2], 1);  // NaN is not 0

    // Type 1 follows the same rules as the 16-bit case with 32-bit limits, so 1e20 ends at
    // 2147483647.
    EXPECT_EQ(WriteToCB(1, values, 4, bytes), 16);
    int32_t ints[4];
    std::memcpy(ints, bytes, 16);
    EXPECT_EQ(ints[1], -2);
    EXPECT_EQ(ints[2], 0);
    EXPECT_EQ(ints[3], 2147483647);

    // A count of zero or a null source is accepted and reports 0 bytes.
    EXPECT_EQ(WriteToCB(0, values, 0, bytes), 0);
    EXPECT_EQ(WriteToCB(0, nullptr, 2, bytes), 0);
}
