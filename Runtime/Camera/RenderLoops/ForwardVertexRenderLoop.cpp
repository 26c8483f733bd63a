// The vertex-lit render loop: steps from each entry's vertex-lit
// sub-shader, the opaque and transparent step orders, and drawing in runs
// of equal state with the camera renderables between render queues.
#include "Runtime/Camera/RenderLoops/ForwardVertexRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LayeringKey.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "External/facetry/Library/IntShader.h"
#include "External/facetry/Library/ShaderPass.h"
#include "External/facetry/Library/SubShader.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Caps both the count that BuildSteps stores and the count that GetLightCount returns, so a block
// holds at most eight light pointers.
const int kMaxVertexLights = 8;

// Gives -1, 0 or 1 rather than a bool, so the sorter can chain keys on a tie and reverse a key by
// negating the result. It needs only operator<.
template <class T>
int CompareKeys(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A null material sorts as id 0, which keeps the comparison defined for entries without one.
int MaterialID(const Vexel::Material* material)
{
    return material != nullptr ? material->GetInstanceID() : 0;
}

// An index past the end of the lightmap list, or a slot without a texture, counts as not
// lightmapped. The index is unsigned, so one upper bound check covers the whole range.
bool IsLightmapped(const BaseRenderer& renderer, const LightmapSettings* settings)
{
    if (settings == nullptr)
        return false;
    const unsigned index = renderer.GetLightmapIndex();
    const std::vector<LightmapData>& lightmaps = settings->GetLightmaps();
    return index < lightmaps.size() && static_cast<Texture2D*>(lightmaps[index].m_Lightmap) != nullptr;
}
}  // namespace

// All the option bits a pass requires must be set in the current options: passOptions 5 against
// renderOptions 4 leaves 4, not 5, and the pass is rejected, while 0 passes at once. The three
// vertex types then exclude each other, so an object takes exactly one of them, plus the
// kPassAlways passes.
bool IsPassSuitable(uint32_t renderOptions, uint32_t passOptions, int passType, bool lightmapped, bool useRGBM)
{
    if ((passOptions & renderOptions) != passOptions)
        return false;
    switch (passType)
    {
        case Facetry::kPassAlways: return true;
        case Facetry::kPassVertex: return !lightmapped;
        case Facetry::kPassVertexLM: return lightmapped && !useRGBM;
        case Facetry::kPassVertexLMRGBM: return lightmapped && useRGBM;
        default: return false;
    }
}

// Decides whether a step may join the current run. The scale and fade comparisons allow a
// tolerance, so this is not a strict equality: lodFade 0.50 matches 0.55 but not 0.57.
bool ForwardVertexRenderState::operator==(const ForwardVertexRenderState& o) const
{
    if (this == &o)
        return true;
    if (rendererType != o.rendererType || transformType != o.transformType || material != o.material ||
        shader != o.shader)
        return false;
    // The counts are compared before the memcmp so that its length is valid for both arrays. The
    // bytes compared are pointers: the same lights in a different order count as different.
    if (lights == nullptr || o.lights == nullptr || lightCount != o.lightCount ||
        std::memcmp(lights, o.lights, sizeof(*lights) * lightCount) != 0)
        return false;
    return subShaderIndex == o.subShaderIndex && passIndex == o.passIndex &&
           std::fabs(invScale - o.invScale) <= 1e-6f && std::fabs(lodFade - o.lodFade) <= 0.0625f &&
           lightmapIndex == o.lightmapIndex && lightmapST == o.lightmapST &&
           customPropertiesHash == o.customPropertiesHash;
}

ForwardVertexRenderLoop::ForwardVertexRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects)
    : m_Context(context), m_Objects(objects), m_ROData(kMemTempAlloc), m_LightsBuffer(kMemTempAlloc),
      m_Passes(kMemTempAlloc)
{
}

// Valid once BuildSteps has written the block of this entry. The count sits at the start of the
// block's first slot.
int ForwardVertexRenderLoop::GetLightCount(int roIndex) const
{
    int count;
    std::memcpy(&count, m_LightsBuffer.data() + m_ROData[roIndex].lightsOffset, sizeof(int));
    return std::min(count, kMaxVertexLights);
}

// Skips the whole pointer-sized count slot, not just the int in it. The result points into
// m_LightsBuffer, so it holds only while that buffer does not grow, that is, after BuildSteps is
// done.
const ActiveLight* const* ForwardVertexRenderLoop::GetLights(int roIndex) const
{
    return reinterpret_cast<const ActiveLight* const*>(m_LightsBuffer.data() + m_ROData[roIndex].lightsOffset +
                                                       sizeof(void*));
}

// Fills three arrays: one m_ROData row per object, one light block per object and zero or more
// steps. It appends without clearing, and roIndex indexes both m_Objects and m_ROData, so it must
// run once on a fresh loop.
void ForwardVertexRenderLoop::BuildSteps(const ActiveLights& activeLights)
{
    const size_t count = m_Objects.size();
    m_ROData.reserve(count);
    m_Passes.reserve(count);
    // Room for a count slot and three lights per object; entries with more lights make the buffer
    // grow. Rows therefore keep an offset into it and not a pointer.
    m_LightsBuffer.reserve(count * 4 * sizeof(void*));
    const uint32_t renderOptions = static_cast<uint32_t>(GetCurrentRenderOptions());
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const bool useRGBM = gGraphicsCaps.shaderLevel >= 3 && gGraphicsCaps.renderLoopFlag;
    const CullResults* cull = m_Context.cullResults;
    const VisibleNode* firstNode = cull != nullptr && !cull->nodes.empty() ? cull->nodes.data() : nullptr;
    dynamic_array<uint8_t> block(kMemTempAlloc);

    for (size_t k = 0; k < count; ++k)
    {
        const RenderObjectData& entry = m_Objects[k];
        const VisibleNode& node = *entry.visibleNode;
        // Pushed before the early continue below, so that objects without steps still take a row
        // and the indices stay in line with m_Objects.
        RODataVLit& data = m_ROData.push_back();
        data.invScale = node.invScale;
        data.lodFade = node.lodFade;
        // Stays -1 when the entry has no usable sub-shader; such an entry gets no steps.
        data.subShaderIndex = -1;
        // A block holds its count in a pointer-sized slot so that the light
        // pointers after it stay aligned.
        data.lightsOffset = static_cast<int>(m_LightsBuffer.size());
        const bool lightmapped = IsLightmapped(*node.renderer, lightmaps);

        Facetry::IntShader* runtime = entry.shader != nullptr ? entry.shader->GetRuntimeShader() : nullptr;
        int subShader = entry.subShaderIndex;
        // An entry value of -1 leaves the choice to the shader, which is asked for path 1 when
        // lightmapped and path 0 otherwise.
        if (subShader == -1 && runtime != nullptr)
            subShader = runtime->GetSubShaderIndexForPath(lightmapped ? 1 : 0);
        const unsigned int* indices = nullptr;
        int indexCount = 0;
        if (cull != nullptr && firstNode != nullptr && !cull->forwardLightOffsets.empty())
        {
            // The node's index comes from pointer subtraction, so the entry's node must lie in the
            // cull results' own node array.
            const size_t nodeIndex = static_cast<size_t>(&node - firstNode);
            // The lights of node i run from offsets[i] up to offsets[i + 1], so one more offset
            // than nodes is needed. With offsets 0, 2, 5, node 1 begins at 2 and has 3 lights.
            // Without a following offset the list stays null with count 0.
            if (nodeIndex + 1 < cull->forwardLightOffsets.size())
            {
                const uint32_t begin = cull->forwardLightOffsets[nodeIndex];
                indices = cull->forwardLightIndices.data() + begin;
                indexCount = static_cast<int>(cull->forwardLightOffsets[nodeIndex + 1] - begin);
            }
        }
        // Emptied for each entry, so that lights of the previous one are not read again; a block
        // left smaller than an int gives a count of 0.
        block.resize_uninitialized(0);
        LightManager::FindVertexLightsForObject(block, indices, indexCount, activeLights, node);
        int lightCount = 0;
        if (block.size() >= sizeof(int))
            std::memcpy(&lightCount, block.data(), sizeof(int));
        lightCount = std::max(0, std::min(lightCount, kMaxVertexLights));
        const size_t offset = m_LightsBuffer.size();
        // With 8-byte pointers, 3 lights take 32 bytes: the count in the first 4, zeros up to 8,
        // then pointers at 8, 16 and 24. Block sizes are multiples of the pointer size, so the
        // next block is aligned too.
        m_LightsBuffer.resize_initialized(offset + sizeof(void*) * (1 + lightCount), 0);
        std::memcpy(m_LightsBuffer.data() + offset, &lightCount, sizeof(int));
        // In the source block the pointers follow the int directly, with no padding, so they may
        // be misaligned there and are copied as bytes.
        if (lightCount > 0)
            std::memcpy(m_LightsBuffer.data() + offset + sizeof(void*), block.data() + sizeof(int),
                        sizeof(void*) * lightCount);

        if (runtime == nullptr || subShader < 0 || subShader >= static_cast<int>(runtime->GetSubShaders().size()))
            continue;
        data.subShaderIndex = subShader;
        const Facetry::SubShader& sub = runtime->GetSubShader(subShader);
        const int passCount = sub.GetValidPassCount();
        // The low 16 bits of a pass's options are the required render options and bits 16-23 its
        // type: 0x00020005 means options 5, type 2.
        auto suitable = [&](int j) {
            const uint32_t options = sub.GetPass(j)->GetOptions();
            return IsPassSuitable(renderOptions, options & 0xFFFF, static_cast<int>((options >> 16) & 0xFF),
                                  lightmapped, useRGBM);
        };
        // Counted ahead because the multi-pass flag already goes on the first step. Counting stops
        // at two, as the flag only tells one pass from several.
        int suitableCount = 0;
        for (int j = 0; j < passCount && suitableCount < 2; ++j)
            suitableCount += suitable(j) ? 1 : 0;
        bool first = true;
        for (int j = 0; j < passCount; ++j)
        {
            if (!suitable(j))
                continue;
            RPDataVLit& step = m_Passes.push_back();
            step.roIndex = static_cast<int>(k);
            // The first-pass flag marks the first suitable pass, which need not be pass 0.
            step.data = static_cast<uint32_t>(j) | (first ? static_cast<uint32_t>(kVLitFirstPassFlag) : 0u) |
                        (suitableCount >= 2 ? static_cast<uint32_t>(kVLitMultiPassFlag) : 0u);
            first = false;
        }
    }
}

// Each key decides only when all earlier ones tie. Layering and queue come first in both orders;
// the template flag moves distance ahead of the state keys or behind them.
template <bool opaque>
bool ForwardVertexRenderLoop::RenderObjectSorter<opaque>::operator()(const RPDataVLit& pa, const RPDataVLit& pb) const
{
    const RenderObjectData& a = loop->m_Objects[pa.roIndex];
    const RenderObjectData& b = loop->m_Objects[pb.roIndex];
    int c = CompareKeys(LowHalfOfKey(a.layeringData), LowHalfOfKey(b.layeringData));
    if (c == 0)
        c = CompareKeys(HighHalfOfKey(a.layeringData), HighHalfOfKey(b.layeringData));
    if (c == 0)
        c = CompareKeys(a.queueIndex, b.queueIndex);
    // Distance outranks material and lightmap here, so draw order is kept even where it splits
    // runs. Smaller values go first, the reverse of the opaque order: of -9 and -2, this order
    // takes -9 first, the opaque one -2.
    if (!opaque)
    {
        if (c == 0)
            c = CompareKeys(a.distance, b.distance);
        if (c == 0)
            c = CompareKeys<uint16_t>(a.distanceSortPriority, b.distanceSortPriority);
    }
    // The first step of an entry goes first.
    if (c == 0)
        c = -CompareKeys(pa.data & kVLitFirstPassFlag, pb.data & kVLitFirstPassFlag);
    if (c == 0)
        c = CompareKeys<uint16_t>(a.lightmapIndex, b.lightmapIndex);
    if (c == 0)
        c = CompareKeys(a.staticBatchIndex, b.staticBatchIndex);
    // The tie above means both entries have the same staticBatchIndex, so testing one is enough.
    if (c == 0 && a.staticBatchIndex == 0)
        c = CompareKeys(a.sourceMaterialIndex, b.sourceMaterialIndex);
    if (c == 0)
        c = CompareKeys(MaterialID(a.material), MaterialID(b.material));
    if (c == 0)
        c = CompareKeys(pa.data & kVLitPassIndexMask, pb.data & kVLitPassIndexMask);
    // Coming last, distance orders only steps whose state keys already match, so it does not break
    // up runs.
    if (opaque)
    {
        if (c == 0)
            c = -CompareKeys(a.distance, b.distance);
        if (c == 0)
            c = -CompareKeys<uint16_t>(a.distanceSortPriority, b.distanceSortPriority);
    }
    if (c != 0)
        return c < 0;
    // std::sort is not stable, so the entry index settles remaining ties. Steps of one entry were
    // already told apart by pass index.
    return pa.roIndex < pb.roIndex;
}

template struct ForwardVertexRenderLoop::RenderObjectSorter<true>;
template struct ForwardVertexRenderLoop::RenderObjectSorter<false>;

void ForwardVertexRenderLoop::SortSteps(bool opaque)
{
    if (opaque)
        std::sort(m_Passes.begin(), m_Passes.end(), RenderObjectSorter<true>{this});
    else
        std::sort(m_Passes.begin(), m_Passes.end(), RenderObjectSorter<false>{this});
}

// Continues from m_RenderablesDone, so a renderable gets at most one turn per phase. It stops at
// the first one beyond the limit and so relies on ascending queues: with 1000, 2000, 3000 and
// limit 2000, inclusive runs two, exclusive one. Those under below are passed over for good.
void ForwardVertexRenderLoop::InvokeRenderables(int upToQueue, bool inclusive, int below)
{
    for (; m_RenderablesDone < static_cast<int>(m_Renderables.size()); ++m_RenderablesDone)
    {
        const std::pair<int, Renderable*>& entry = m_Renderables[m_RenderablesDone];
        if (entry.first < below)
            continue;
        if (inclusive ? entry.first > upToQueue : entry.first >= upToQueue)
            break;
        if (m_Context.cullResults != nullptr)
            entry.second->RenderRenderable(const_cast<CullResults&>(*m_Context.cullResults));
    }
}

// Expects m_Passes built and sorted. Each step either starts a run, which sets up lightmaps,
// lights and pass, or joins the current run and reuses them.
void ForwardVertexRenderLoop::PerformRendering(bool sRGBWrite, bool clearFrameBuffer)
{
    GfxDevice& device = GetGfxDevice();
    // The renderables as the phase starts: one may add or remove others.
    m_RenderablesDone = 0;
    m_Renderables.clear();
    if (RenderManager* manager = GetRenderManagerPtr())
        m_Renderables.assign(manager->GetRenderables().begin(), manager->GetRenderables().end());
    device.SetViewMatrix(m_Context.worldToCamera.GetPtr());
    int lastQueue = m_Context.renderQueueStart;
    device.SetSRGBWrite(sRGBWrite);
    if (clearFrameBuffer)
        m_Context.camera->ClearNoSkybox(false);
    StartRenderLoop();

    const RenderSettings* settings = GetRenderSettingsPtr();
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    ForwardVertexRenderState previous{};
    bool havePrevious = false;
    int runCount = 0;
    const ChannelAssigns* channels = nullptr;
    for (const RPDataVLit& step : m_Passes)
    {
        const RenderObjectData& entry = m_Objects[step.roIndex];
        const RODataVLit& data = m_ROData[step.roIndex];
        const VisibleNode& node = *entry.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        // Renderables of the new queue draw before its steps. Starting at 2000, the first step at
        // 2450 lets renderables from 2000 to 2450 inclusive draw. Layering sorts ahead of queue,
        // so the queue can also drop; that does not interrupt the loop.
        if (entry.queueIndex > lastQueue)
        {
            // Pending batches belong to the earlier queue and must be drawn before the
            // renderables.
            m_BatchRenderer.Flush();
            EndRenderLoop();
            if (!m_Context.skipRenderObjectCallbacks)
                InvokeRenderables(entry.queueIndex, true, m_Context.renderQueueStart);
            StartRenderLoop();
            runCount = 0;
            // Renderables may change device state, so the next step has to set up everything again
            // even if its state equals the previous one.
            havePrevious = false;
            lastQueue = entry.queueIndex;
        }
        const int passIndex = static_cast<int>(step.data & kVLitPassIndexMask);
        ForwardVertexRenderState state;
        state.rendererType = renderer.GetRendererType();
        state.transformType = node.transformType;
        state.invScale = data.invScale;
        state.lodFade = data.lodFade;
        state.material = entry.material;
        state.shader = entry.shader;
        state.subShaderIndex = data.subShaderIndex;
        state.passIndex = passIndex;
        state.lightCount = GetLightCount(step.roIndex);
        state.lights = GetLights(step.roIndex);
        state.lightmapIndex = entry.lightmapIndex;
        // Static-batched entries use scale 1 and offset 0, so differing values on their renderers
        // do not split a run.
        state.lightmapST = entry.staticBatchIndex == 0 ? renderer.GetLightmapST() : Vector4f(1, 1, 0, 0);
        state.customPropertiesHash = renderer.GetCustomPropertiesHash();

        // A multi-pass entry outside a static batch starts a new run at each of its steps,
        // whatever its state.
        const bool multiPass = entry.staticBatchIndex == 0 && (step.data & kVLitMultiPassFlag) != 0;
        if (multiPass || !havePrevious || !(state == previous))
        {
            m_BatchRenderer.Flush();
            runCount = 0;
            // Stored only when a run starts, so later steps are compared with the run's first one
            // and small tolerated differences cannot add up along the run.
            previous = state;
            havePrevious = true;
        }
        else
            ++runCount;

        // The world matrix stays identity; the node's own matrix goes to the batch renderer with
        // each Add.
        device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        if (settings != nullptr)
            settings->SetupAmbient();
        SetObjectScale(device, data.lodFade, data.invScale);
        if (const MaterialPropertyBlock* properties = renderer.GetCustomProperties())
            device.SetMaterialProperties(*properties);
        renderer.ApplyCustomProperties(*entry.material, entry.shader, data.subShaderIndex);
        // For three steps of equal state runCount goes 0, 1, 2, and only the first does this
        // setup.
        if (runCount == 0)
        {
            if (lightmaps != nullptr)
                SetupObjectLightmaps(*lightmaps, entry.lightmapIndex, state.lightmapST, true);
            LightManager::SetupVertexLights(state.lightCount, state.lights);
            channels = entry.material->SetPassWithShader(passIndex, entry.shader, data.subShaderIndex);
        }
        // The channels are kept from the run's first step, so a pass setup that returned null
        // skips the whole run.
        if (channels != nullptr)
            m_BatchRenderer.Add(&renderer, entry.subsetIndex, channels, node.worldMatrix, node.transformType);
    }
    m_BatchRenderer.Flush();
    EndRenderLoop();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(m_Context.worldToCamera.GetPtr());
    // Gives the remaining renderables their turn, also when there were no steps at all. The limit
    // is exclusive: one at renderQueueEnd itself is left out.
    if (!m_Context.skipRenderObjectCallbacks)
        InvokeRenderables(m_Context.renderQueueEnd, false, m_Context.renderQueueStart);
}

// Runs one complete phase. The order of the three calls matters: sorting needs the built steps,
// and drawing follows m_Passes as it stands. The light blocks hold pointers to active lights, so
// activeLights must stay unchanged until drawing ends.
void DoForwardVertexRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque,
                               const ActiveLights& activeLights, bool linearLighting, bool clearFrameBuffer)
{
    ForwardVertexRenderLoop loop(context, objects);
    loop.BuildSteps(activeLights);
    loop.SortSteps(opaque);
    RenderTexture* target = context.camera->GetCurrentTargetTexture();
    // Under linear lighting, sRGB writes are on when no target texture is set or when the target
    // itself is sRGB.
    const bool sRGBWrite = linearLighting && (target == nullptr || target->GetSRGBReadWrite());
    loop.PerformRendering(sRGBWrite, clearFrameBuffer);
}
