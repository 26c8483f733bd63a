// The Metal device's state objects and its pipeline, depth-stencil and
// sampler caches (see RenderStateMetal.h).
#include "Runtime/GfxDevice/metal/RenderStateMetal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/ConstantBuffersMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Turns the engine's piecewise render state into Metal's immutable pipeline, depth-stencil and
// sampler objects. The Create functions intern a description under a key of its field values, so
// equal descriptions share one record; the Set functions store pointers to those records and mark
// what changed. On a draw, ApplyState looks up the pipeline from the caller's key, builds a
// depth-stencil key from the stored pointers and sends the encoder the changed parts, plus the fog
// record. Keys hold record addresses, which works because the records live as long as
// RenderStateMetal. TexturesMetal follows the same look-up pattern for samplers, in a map of its
// own.
const int kBlendModeMetal[] = {
    mtlshim::kBlendZero,
    mtlshim::kBlendOne,
    mtlshim::kBlendDestinationColor,
    mtlshim::kBlendSourceColor,
    mtlshim::kBlendOneMinusDestinationColor,
    mtlshim::kBlendSourceAlpha,
    mtlshim::kBlendOneMinusSourceColor,
    mtlshim::kBlendDestinationAlpha,
    mtlshim::kBlendOneMinusDestinationAlpha,
    mtlshim::kBlendSourceAlphaSaturated,
    mtlshim::kBlendOneMinusSourceAlpha,
};
// Operations 5 to 20 are logical operations Metal lacks: they add.
const int kBlendFuncMetalCount = 21;
const int kBlendFuncMetal[] = {mtlshim::kBlendOpAdd, mtlshim::kBlendOpSubtract, mtlshim::kBlendOpReverseSubtract,
                               mtlshim::kBlendOpMin, mtlshim::kBlendOpMax};
// The engine's value is the index here and in the tables around it, so the order of entries must
// follow the engine's enumerations.
const int kCompareFunctionsMetal[] = {
    mtlshim::kCompareAlways, mtlshim::kCompareNever,     mtlshim::kCompareLess,
    mtlshim::kCompareEqual,  mtlshim::kCompareLessEqual, mtlshim::kCompareGreater,
    mtlshim::kCompareNotEqual, mtlshim::kCompareGreaterEqual, mtlshim::kCompareAlways,
};
const int kStencilOpMetal[] = {
    mtlshim::kStencilKeep,          mtlshim::kStencilZero,          mtlshim::kStencilReplace,
    mtlshim::kStencilIncrementClamp, mtlshim::kStencilDecrementClamp, mtlshim::kStencilInvert,
    mtlshim::kStencilIncrementWrap,  mtlshim::kStencilDecrementWrap,  mtlshim::kStencilKeep,
};
const int kCullModesMetal[] = {mtlshim::kCullNone, mtlshim::kCullFront, mtlshim::kCullBack, mtlshim::kCullNone};
// One filter value indexes both this table and the mip table below: 1 is linear within the nearest
// mip level, 2 is linear within and between levels.
const int kMetalFilters[] = {mtlshim::kFilterNearest, mtlshim::kFilterLinear, mtlshim::kFilterLinear};
const int kMetalFiltersMip[] = {mtlshim::kMipNearest, mtlshim::kMipNearest, mtlshim::kMipLinear};
const int kMetalWrapModes[] = {mtlshim::kAddressRepeat, mtlshim::kAddressClampToEdge, mtlshim::kAddressClampToEdge};

// N is deduced from the array, so the bound follows the table when entries are added. A negative
// index or one past the end returns the caller's fallback instead of reading outside the table.
template <size_t N>
int LookUpMetal(const int (&table)[N], int index, int outside)
{
    return index >= 0 && index < static_cast<int>(N) ? table[index] : outside;
}

std::string KeyBytesMetal(const void* key, size_t size)
{
    // The size is passed because keys are full of zero bytes; built from the pointer alone, the
    // string would end at the first of them.
    return std::string(static_cast<const char*>(key), size);
}

// A description's key holds its fields only: the padding between them is
// whatever its caller's stack held, and two equal descriptions must meet.
std::string StateKeyMetal(std::initializer_list<int32_t> fields)
{
    // Every field takes four bytes, so a blend key of nine fields is 36 bytes long. The fields
    // carry no names: their order within each overload below is what tells them apart.
    return KeyBytesMetal(fields.begin(), fields.size() * sizeof(int32_t));
}
// A field added to a description must also be added to its key. Otherwise two states that differ
// only in that field would share the record of whichever was created first.
std::string StateKeyMetal(const GfxBlendState& s)
{
    return StateKeyMetal({s.srcBlend, s.dstBlend, s.srcBlendAlpha, s.dstBlendAlpha, s.blendOp, s.blendOpAlpha,
                          s.renderTargetWriteMask, s.alphaTest, s.alphaToMask ? 1 : 0});
}
std::string StateKeyMetal(const GfxDepthState& s)
{
    return StateKeyMetal({s.depthWrite ? 1 : 0, s.depthFunc});
}
std::string StateKeyMetal(const GfxStencilState& s)
{
    return StateKeyMetal({s.stencilEnable ? 1 : 0, s.readMask, s.writeMask, s.stencilFuncFront, s.stencilPassOpFront,
                          s.stencilFailOpFront, s.stencilZFailOpFront, s.stencilFuncBack, s.stencilPassOpBack,
                          s.stencilFailOpBack, s.stencilZFailOpBack});
}
std::string StateKeyMetal(const GfxRasterState& s)
{
    int32_t slope;
    // The bits of the float are copied, not its value converted: as integers, slopes of 0.5 and
    // 0.75 would both become 0 and share one record.
    std::memcpy(&slope, &s.slopeScaledDepthBias, sizeof(slope));
    return StateKeyMetal({s.cullMode, s.depthBias, slope});
}

// Finds or creates the record for a description; the type of source picks the StateKeyMetal
// overload. Each record is a heap object of its own, so its address stays put while the map grows,
// and callers may compare addresses instead of contents.
template <class Device, class Source>
const Device* InternStateMetal(std::map<std::string, std::unique_ptr<Device>>& states, const Source& source)
{
    // On a miss, operator[] inserts an empty pointer, and the reference lets it be filled without
    // a second search.
    std::unique_ptr<Device>& slot = states[StateKeyMetal(source)];
    if (!slot)
    {
        slot = std::make_unique<Device>();
        slot->sourceState = source;
    }
    return slot.get();
}

// The operations are plain ints in the order fail, depth fail, pass, while the description's key
// lists pass first. The compiler cannot catch a mix-up, so check the order at each call.
std::shared_ptr<mtlshim::StencilDescriptor> StencilFaceMetal(uint8_t readMask, uint8_t writeMask, int func, int failOp,
                                                             int zFailOp, int passOp)
{
    // A null face leaves that side of the descriptor without a stencil test.
    if (func == kFuncDisabled)
        return nullptr;
    auto face = std::make_shared<mtlshim::StencilDescriptor>();
    face->stencilCompareFunction = CompareFunctionToMetal(func);
    face->stencilFailureOperation = StencilOpToMetal(failOp);
    face->depthFailureOperation = StencilOpToMetal(zFailOp);
    face->depthStencilPassOperation = StencilOpToMetal(passOp);
    face->readMask = readMask;
    face->writeMask = writeMask;
    return face;
}
}  // namespace

int BlendFactorToMetal(int engineFactor)
{
    return LookUpMetal(kBlendModeMetal, engineFactor, mtlshim::kBlendZero);
}

int BlendOpToMetal(int engineOp)
{
    // Operation 7, for example, passes this range check but lies beyond the five table entries, so
    // the look-up returns its fallback, add.
    if (engineOp >= 0 && engineOp < kBlendFuncMetalCount)
        return LookUpMetal(kBlendFuncMetal, engineOp, mtlshim::kBlendOpAdd);
    return mtlshim::kBlendOpAdd;
}

int CompareFunctionToMetal(int engineFunction)
{
    return LookUpMetal(kCompareFunctionsMetal, engineFunction, mtlshim::kCompareAlways);
}

int StencilOpToMetal(int engineOp)
{
    return LookUpMetal(kStencilOpMetal, engineOp, mtlshim::kStencilKeep);
}

int CullModeToMetal(int engineCull)
{
    return LookUpMetal(kCullModesMetal, engineCull, mtlshim::kCullNone);
}

// Out of line: the state records are complete only here.
RenderStateMetal::RenderStateMetal(mtlshim::Device& device) : m_Device(device) {}
RenderStateMetal::~RenderStateMetal() = default;

RenderStateMetal::PipeKey RenderStateMetal::MakePipeKey()
{
    PipeKey key;
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    return key;
}

RenderStateMetal::DepthStencilKey RenderStateMetal::MakeDepthStencilKey()
{
    DepthStencilKey key;
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    return key;
}

// The record belongs to this object and lives until it is destroyed; callers keep the pointer but
// never free it. The three functions below work the same way.
const DeviceBlendState* RenderStateMetal::CreateBlendState(const GfxBlendState& state)
{
    return InternStateMetal(m_BlendStates, state);
}

const DeviceDepthState* RenderStateMetal::CreateDepthState(const GfxDepthState& state)
{
    return InternStateMetal(m_DepthStates, state);
}

const DeviceStencilState* RenderStateMetal::CreateStencilState(const GfxStencilState& state)
{
    return InternStateMetal(m_StencilStates, state);
}

const DeviceRasterState* RenderStateMetal::CreateRasterState(const GfxRasterState& state)
{
    return InternStateMetal(m_RasterStates, state);
}

void RenderStateMetal::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // Read when the pipeline key is built: no dirty flag.
    m_BlendState = state;
    // The reference value is in no pipeline key, so changing it never builds a pipeline; it is
    // only handed back by GetAlphaRef.
    m_AlphaRef = alphaRef;
}

void RenderStateMetal::SetRasterState(const DeviceRasterState* state)
{
    // Comparing addresses is enough, since equal descriptions are interned to one record.
    if (state == m_RasterState)
        return;
    m_RasterState = state;
    m_RasterDirty = true;
}

void RenderStateMetal::SetDepthState(const DeviceDepthState* state)
{
    if (state == m_DepthState)
        return;
    m_DepthState = state;
    m_DepthStencilDirty = true;
}

void RenderStateMetal::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // The reference value counts as a change too, because ApplyState sends it together with the
    // depth-stencil state. It is not in the cache key, so a new value alone builds no new state
    // object.
    if (state == m_StencilState && stencilRef == m_StencilRef)
        return;
    m_StencilState = state;
    m_StencilRef = stencilRef;
    m_DepthStencilDirty = true;
}

void RenderStateMetal::SetUserBackfaceMode(bool enable)
{
    if (enable == m_UserBackface)
        return;
    m_UserBackface = enable;
    // The flag takes part in the winding choice, which ApplyState sends with the raster state.
    m_RasterDirty = true;
}

void RenderStateMetal::SetWireframe(bool wire)
{
    if (wire == m_Wireframe)
        return;
    m_Wireframe = wire;
    m_RasterDirty = true;
}

void RenderStateMetal::SetNormalizationBackface(int mode, bool backface)
{
    // Stored before the early return, so that a change of mode alone is kept. It needs no dirty
    // flag because ApplyState does not read the mode.
    m_NormalizationMode = mode;
    if (backface == m_NormalizationBackface)
        return;
    m_NormalizationBackface = backface;
    m_RasterDirty = true;
}

// Goes further than NewEncoder: the current descriptions are forgotten as well. Until
// SetRasterState is called again, ApplyState sends no raster state and leaves its flag set.
// Wireframe and the two backface flags keep their values.
void RenderStateMetal::InvalidateState()
{
    m_BlendState = nullptr;
    m_RasterState = nullptr;
    m_DepthState = nullptr;
    m_StencilState = nullptr;
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
    m_LastPipeline = nullptr;
    m_StencilRef = -1;
}

// Returns the cached pipeline for the key or builds it. The key is compared byte by byte, so it
// must start from MakePipeKey; stray padding bytes would miss the cache and build a duplicate.
const mtlshim::RenderPipelineState* RenderStateMetal::GetPipeline(const PipeKey& key)
{
    const std::string bytes = KeyBytesMetal(&key, sizeof(key));
    auto found = m_Pipelines.find(bytes);
    // A stored null counts as a hit, so the result can be null here as well as after a failed
    // build.
    if (found != m_Pipelines.end())
        return found->second.get();

    mtlshim::RenderPipelineDescriptor desc;
    desc.depthAttachmentPixelFormat = key.depthFormat;
    desc.stencilAttachmentPixelFormat = key.stencilFormat;
    desc.sampleCount = key.sampleCount;
    // The key and the descriptor are indexed up to four attachments, so a count outside 0 to 4 is
    // brought into range first.
    const int colorCount = std::clamp(key.colorCount, 0, 4);
    for (int i = 0; i < colorCount; ++i)
    {
        mtlshim::RenderPipelineColorAttachmentDescriptor& color = desc.colorAttachments[i];
        color.pixelFormat = key.colorFormats[i];
        if (key.blendState == nullptr || key.colorFormats[i] == 0)
            continue;
        const GfxBlendState& blend = key.blendState->sourceState;
        // Source times one plus destination times zero is a plain overwrite, so the attachment
        // keeps its defaults. The write mask belongs to the test because it is only copied further
        // down: with the same factors and a mask of 7, the code goes on and sets that mask.
        const bool opaque = blend.srcBlend == kBlendOne && blend.dstBlend == kBlendZero &&
                            blend.srcBlendAlpha == kBlendOne && blend.dstBlendAlpha == kBlendZero &&
                            blend.blendOp == kBlendOpAdd && blend.blendOpAlpha == kBlendOpAdd &&
                            blend.renderTargetWriteMask == 15;
        if (opaque)
            continue;
        color.blendingEnabled = true;
        color.rgbBlendOperation = BlendOpToMetal(blend.blendOp);
        color.alphaBlendOperation = BlendOpToMetal(blend.blendOpAlpha);
        color.sourceRGBBlendFactor = BlendFactorToMetal(blend.srcBlend);
        color.sourceAlphaBlendFactor = BlendFactorToMetal(blend.srcBlendAlpha);
        color.destinationRGBBlendFactor = BlendFactorToMetal(blend.dstBlend);
        color.destinationAlphaBlendFactor = BlendFactorToMetal(blend.dstBlendAlpha);
        color.writeMask = blend.renderTargetWriteMask & 15;
    }
    // The key holds const programs; building their fog variants is the
    // program's own lazily filled cache, not a change the key sees.
    if (key.vertexProgram != nullptr)
        desc.vertexFunction = const_cast<GpuProgramMetal*>(key.vertexProgram)->GetShaderRef(key.fogMode);
    // The fog mode is part of the key, so each mode gets a pipeline with its own function
    // variants. The label comes from the fragment program.
    if (key.fragmentProgram != nullptr)
    {
        desc.fragmentFunction = const_cast<GpuProgramMetal*>(key.fragmentProgram)->GetShaderRef(key.fogMode);
        desc.label = key.fragmentProgram->GetLabel();
    }
    if (key.vertexDecl != nullptr)
        desc.vertexDescriptor = key.vertexDecl->descriptor;

    mtlshim::Error error;
    std::shared_ptr<mtlshim::RenderPipelineState> pipeline = m_Device.newRenderPipelineStateWithDescriptor(desc, &error);
    if (!pipeline)
        printf_console("Metal: Error creating pipeline state: %s\n%s\n", error.localizedDescription.c_str(),
                       error.localizedFailureReason.c_str());
    m_Pipelines[bytes] = pipeline;
    return pipeline.get();
}

// Builds or finds the state for a pair of records. A null record leaves its part of the descriptor
// at the defaults, so a key without records still gives a state.
const mtlshim::DepthStencilState* RenderStateMetal::GetDepthStencil(const DepthStencilKey& key)
{
    const std::string bytes = KeyBytesMetal(&key, sizeof(key));
    auto found = m_DepthStencils.find(bytes);
    if (found != m_DepthStencils.end())
        return found->second.get();

    std::shared_ptr<mtlshim::StencilDescriptor> front;
    std::shared_ptr<mtlshim::StencilDescriptor> back;
    if (key.stencilState != nullptr)
    {
        const GfxStencilState& s = key.stencilState->sourceState;
        front = StencilFaceMetal(s.readMask, s.writeMask, s.stencilFuncFront, s.stencilFailOpFront,
                                 s.stencilZFailOpFront, s.stencilPassOpFront);
        back = StencilFaceMetal(s.readMask, s.writeMask, s.stencilFuncBack, s.stencilFailOpBack,
                                s.stencilZFailOpBack, s.stencilPassOpBack);
    }
    mtlshim::DepthStencilDescriptor desc;
    if (key.depthState != nullptr)
    {
        desc.depthCompareFunction = CompareFunctionToMetal(key.depthState->sourceState.depthFunc);
        desc.depthWriteEnabled = key.depthState->sourceState.depthWrite;
    }
    // With the swap, the test described for front faces ends up on back faces and the reverse. The
    // ios81OrNewer flag is not in the key, so it must be set before the first look-up; states
    // already cached do not follow a later change.
    if (!ios81OrNewer && key.projectionInverted)
        std::swap(front, back);
    desc.frontFaceStencil = front;
    desc.backFaceStencil = back;
    char label[32];
    // The number is the cache size before insertion, so the first state is #0.
    std::snprintf(label, sizeof(label), "DepthState_#%i", static_cast<int>(m_DepthStencils.size()));
    desc.label = label;
    std::shared_ptr<mtlshim::DepthStencilState> state = m_Device.newDepthStencilStateWithDescriptor(desc);
    m_DepthStencils[bytes] = state;
    return state.get();
}

bool RenderStateMetal::ApplyState(mtlshim::RenderCommandEncoder& encoder, const PipeKey& key, bool projectionInverted,
                                  const FogBufferMetal* fog, const std::function<void()>& beforeDraw)
{
    const mtlshim::RenderPipelineState* pipeline = GetPipeline(key);
    // Runs before the null check, so its effects take place even when the draw is then skipped.
    if (beforeDraw)
        beforeDraw();
    // Leaving here keeps both dirty flags set, so pending changes reach the encoder with the next
    // draw that has a pipeline.
    if (pipeline == nullptr)
        return false;
    // The cache keeps every pipeline alive, so an equal address means the same pipeline and not a
    // new one at a reused address.
    if (pipeline != m_LastPipeline)
    {
        m_LastPipeline = pipeline;
        encoder.setRenderPipelineState(pipeline);
    }
    if (m_DepthStencilDirty)
    {
        m_DepthStencilDirty = false;
        DepthStencilKey dsKey = MakeDepthStencilKey();
        dsKey.depthState = m_DepthState;
        dsKey.stencilState = m_StencilState;
        dsKey.projectionInverted = projectionInverted ? 1 : 0;
        encoder.setDepthStencilState(GetDepthStencil(dsKey));
        encoder.setStencilReferenceValue(static_cast<uint32_t>(m_StencilRef));
    }
    // Without a raster state the flag stays set, and the block runs once one has been given.
    if (m_RasterDirty && m_RasterState != nullptr)
    {
        m_RasterDirty = false;
        const GfxRasterState& raster = m_RasterState->sourceState;
        encoder.setCullMode(CullModeToMetal(raster.cullMode));
        // With culling on, the winding is clockwise when the backface flags agree and the
        // projection is not inverted. Changing one of these three inputs makes it
        // counter-clockwise, and changing a second turns it back. With culling off it is
        // clockwise.
        const bool ccw = raster.cullMode != kCullOff && ((m_UserBackface == m_NormalizationBackface) == projectionInverted);
        encoder.setFrontFacingWinding(ccw ? mtlshim::kWindingCounterClockwise : mtlshim::kWindingClockwise);
        encoder.setDepthBias(static_cast<float>(raster.depthBias), raster.slopeScaledDepthBias, 0.0f);
        encoder.setTriangleFillMode(m_Wireframe ? mtlshim::kFillLines : mtlshim::kFillFill);
    }
    if (key.fogMode > 0 && fog != nullptr && fog->GetBuffer() != nullptr)
    {
        // Bound again for each fogged draw, with no comparison. Both stages share one buffer, the
        // fragment stage starting 16 bytes later: a record at offset 256 is read from 256 by the
        // vertex stage and from 272 by the fragment stage.
        encoder.setVertexBuffer(fog->GetBuffer(), fog->GetOffset(), 6);
        encoder.setFragmentBuffer(fog->GetBuffer(), fog->GetOffset() + 16, 1);
    }
    return true;
}

TexturesMetal::MetalSampler TexturesMetal::MakeSampler(int filter, int wrap, int anisoLevel, bool hasMips)
{
    MetalSampler sampler;
    std::memset(static_cast<void*>(&sampler), 0, sizeof(sampler));
    // Narrowing turns -1 into 255, which lies outside the filter tables, so GetSampler falls back
    // to nearest.
    sampler.filter = static_cast<uint8_t>(filter);
    sampler.wrap = static_cast<uint8_t>(wrap);
    // Clamped before narrowing: 300 becomes 255, where a bare cast would give 44.
    sampler.anisoLevel = static_cast<uint8_t>(std::clamp(anisoLevel, 0, 255));
    sampler.flags = hasMips ? 1 : 0;
    return sampler;
}

// The pointer is borrowed from the cache and must not be used after ClearTextureResources, which
// releases the samplers.
const mtlshim::SamplerState* TexturesMetal::GetSampler(const MetalSampler& sampler)
{
    const std::string bytes = KeyBytesMetal(&sampler, sizeof(sampler));
    auto found = m_Samplers.find(bytes);
    if (found != m_Samplers.end())
        return found->second.get();
    mtlshim::SamplerDescriptor desc;
    desc.minFilter = LookUpMetal(kMetalFilters, sampler.filter, mtlshim::kFilterNearest);
    desc.magFilter = desc.minFilter;
    desc.mipFilter = LookUpMetal(kMetalFiltersMip, sampler.filter, mtlshim::kMipNearest);
    // Zero leaves the descriptor's default; values above 16, the most Metal accepts, are cut to
    // 16.
    if (sampler.anisoLevel != 0)
        desc.maxAnisotropy = std::min<int>(sampler.anisoLevel, 16);
    const int address = LookUpMetal(kMetalWrapModes, sampler.wrap, mtlshim::kAddressClampToEdge);
    // A single wrap value serves all three axes.
    desc.sAddressMode = desc.tAddressMode = desc.rAddressMode = address;
    char label[48];
    std::snprintf(label, sizeof(label), "Sampler_flt%i_wrap%i", sampler.filter, sampler.wrap);
    desc.label = label;
    std::shared_ptr<mtlshim::SamplerState> state = m_Device.newSamplerStateWithDescriptor(desc);
    m_Samplers[bytes] = state;
    return state.get();
}
