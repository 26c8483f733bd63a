// The forward loop: light blocks and passes per entry, the opaque and
// transparent step orders, and the drawing of the sorted steps with
// batching, additive light passes and the camera renderables.
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "External/facetry/Library/IntShader.h"
#include "External/facetry/Library/ShaderPass.h"
#include "External/facetry/Library/SubShader.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/ObjectMatrix.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Shadows/ShadowShaderState.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
int GetPixelLightCount()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().pixelLightCount : 4;
}

float ToLinear(float c)
{
    return GammaToLinearSpace(c);
}

// -1, 0 or 1 as a is below, equal to or above b.
template <class T>
int Compare(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A box with a NaN or infinite component is kept out of the shadow range test, and so out of the
// merged receiver bounds, where one such box would spoil the bounds of every other receiver.
bool IsFiniteBox(const AABB& box)
{
    return std::isfinite(box.m_Center.x) && std::isfinite(box.m_Center.y) && std::isfinite(box.m_Center.z) &&
           std::isfinite(box.m_Extent.x) && std::isfinite(box.m_Extent.y) && std::isfinite(box.m_Extent.z);
}

// Receiver bounds grown a little on every side so that faces lying on
// them stay inside the light's view.
MinMaxAABB Enlarged(const MinMaxAABB& bounds)
{
    // Bounds that never took in a receiver stay invalid instead of being turned into a box by the
    // margin.
    if (!bounds.IsValid())
        return bounds;
    const Vector3f margin(0.01f, 0.01f, 0.01f);
    return MinMaxAABB(bounds.m_Min - margin, bounds.m_Max + margin);
}

int ShadowTypeOf(const Light& light)
{
    return light.GetShadowSettings().m_Type;
}

// A step's data packs the pass index in its low bits, the pass type in eight bits from
// kPackPassTypeShift, and the first-pass and multi-pass flags. BuildSteps writes it; the sorters
// and PerformRendering read it back.
int PassIndexOf(uint32_t data)
{
    return static_cast<int>(data & kPackPassIndexMask);
}

int PassTypeOf(uint32_t data)
{
    return static_cast<int>((data >> kPackPassTypeShift) & 0xFF);
}

// Keys shared by both orders after the layering and the queue.
int CompareStateKeys(const RenderObjectData& ea, const RenderObjectData& eb, uint32_t da, uint32_t db)
{
    // Steps holding their object's first suitable pass go ahead of steps with later passes. In the
    // opaque order this is tested before distance, so within one layer and queue all first passes
    // are drawn before any additive pass.
    const bool firstA = (da & kPackFirstPassFlag) != 0, firstB = (db & kPackFirstPassFlag) != 0;
    if (firstA != firstB)
        return firstA ? -1 : 1;
    if (int c = Compare<unsigned>(ea.lightmapIndex, eb.lightmapIndex))
        return c;
    // The arguments are swapped, so higher batch indices come first: for indices 3 and 0,
    // Compare(0, 3) gives -1 and the step with index 3 leads. Objects outside a static batch, with
    // index 0, follow the batched ones.
    if (int c = Compare(eb.staticBatchIndex, ea.staticBatchIndex))
        return c;
    // Both indices are equal here, so testing one side is enough.
    if (ea.staticBatchIndex == 0)
    {
        if (int c = Compare<unsigned>(ea.sourceMaterialIndex, eb.sourceMaterialIndex))
            return c;
    }
    // Instance ids serve only to bring equal shaders and materials together, which lengthens the
    // runs PerformRendering can draw without new pass set-up. Shader and material must not be
    // null.
    if (int c = Compare(ea.shader->GetInstanceID(), eb.shader->GetInstanceID()))
        return c;
    if (int c = Compare(ea.material->GetInstanceID(), eb.material->GetInstanceID()))
        return c;
    return Compare(PassIndexOf(da), PassIndexOf(db));
}

int CompareLayering(const RenderObjectData& ea, const RenderObjectData& eb)
{
    // Each half of layeringData is a signed 16-bit number: the layer is in the low half, the order
    // within the layer in the high half. A low half of 0xFFFF reads as -1 and sorts before layer
    // 0; without the casts it would sort last.
    const int16_t layerA = static_cast<int16_t>(ea.layeringData & 0xFFFF), layerB = static_cast<int16_t>(eb.layeringData & 0xFFFF);
    if (int c = Compare(layerA, layerB))
        return c;
    const int16_t orderA = static_cast<int16_t>(ea.layeringData >> 16), orderB = static_cast<int16_t>(eb.layeringData >> 16);
    if (int c = Compare(orderA, orderB))
        return c;
    // The queue counts only within equal layer and order, so queue numbers can fall again further
    // along the sorted steps.
    return Compare(ea.queueIndex, eb.queueIndex);
}
}  // namespace

// The opaque order puts state before distance to save pass changes. Distance only breaks ties,
// larger values first, the reverse of the transparent order. The object index comes last because
// std::sort is not stable; two steps of one object never get that far, since their pass indices
// differ.
template <>
bool ForwardShaderRenderLoop::RenderObjectSorter<true>::operator()(const RenderPassData& a,
                                                                   const RenderPassData& b) const
{
    const RenderObjectData& ea = objects[a.roIndex];
    const RenderObjectData& eb = objects[b.roIndex];
    if (int c = CompareLayering(ea, eb))
        return c < 0;
    if (int c = CompareStateKeys(ea, eb, a.data, b.data))
        return c < 0;
    if (int c = Compare(eb.distance, ea.distance))
        return c < 0;
    if (int c = Compare(eb.distanceSortPriority, ea.distanceSortPriority))
        return c < 0;
    return a.roIndex < b.roIndex;
}

// The transparent order puts distance before state, smaller values first, because blending depends
// on the order of the draws. Steps of one object share its distance and priority, so its passes
// stay in sequence unless another object ties with it on both; the state keys decide only then and
// between its own passes.
template <>
bool ForwardShaderRenderLoop::RenderObjectSorter<false>::operator()(const RenderPassData& a,
                                                                    const RenderPassData& b) const
{
    const RenderObjectData& ea = objects[a.roIndex];
    const RenderObjectData& eb = objects[b.roIndex];
    if (int c = CompareLayering(ea, eb))
        return c < 0;
    if (int c = Compare(ea.distance, eb.distance))
        return c < 0;
    if (int c = Compare(ea.distanceSortPriority, eb.distanceSortPriority))
        return c < 0;
    if (int c = CompareStateKeys(ea, eb, a.data, b.data))
        return c < 0;
    return a.roIndex < b.roIndex;
}

bool IsPassSuitable(uint32_t currentRenderOptions, uint32_t passRenderOptions, int passType, bool isLightmapped,
                    bool useRGBM, bool useVertexFallback, bool hasAddLights)
{
    // Every option bit the pass asks for must be among the current ones. With current options 3, a
    // pass asking for 1 is kept and a pass asking for 4 is dropped; a pass asking for nothing gets
    // through.
    if ((passRenderOptions & currentRenderOptions) != passRenderOptions)
        return false;
    // In the vertex fallback exactly one of the three vertex pass types fits a given object,
    // chosen by its lightmapping and the encoding. The additive and base passes are never drawn
    // there, and outside the fallback the vertex types are never drawn.
    if (useVertexFallback)
    {
        switch (passType)
        {
            case Facetry::kPassAlways: return true;
            case Facetry::kPassVertex: return !isLightmapped;
            case Facetry::kPassVertexLM: return isLightmapped && !useRGBM;
            case Facetry::kPassVertexLMRGBM: return isLightmapped && useRGBM;
            default: return false;
        }
    }
    switch (passType)
    {
        case Facetry::kPassAlways:
        case Facetry::kPassForwardBase: return true;
        case Facetry::kPassForwardAdd: return hasAddLights;
        default: return false;
    }
}

// Equality means that a step can reuse the pass set-up of the step before it and join its batch.
// Whatever the set-up in PerformRendering depends on has to be compared here; a value left out
// would let an object be drawn with its neighbour's state.
bool ForwardShaderRenderState::operator==(const ForwardShaderRenderState& other) const
{
    if (this == &other)
        return true;
    if (rendererType != other.rendererType || transformType != other.transformType || material != other.material ||
        shader != other.shader)
        return false;
    if (lights == nullptr || other.lights == nullptr)
        return false;
    const ForwardLightsBlock& a = *lights;
    const ForwardLightsBlock& b = *other.lights;
    if (a.mainLight != b.mainLight || a.vertexLightCount != b.vertexLightCount || a.addLightCount != b.addLightCount)
        return false;
    const int count = a.addLightCount + a.vertexLightCount;
    // The counts were found equal above, so both lists have this length. Pointers are compared in
    // order: the same lights listed in another order count as a different state.
    if (std::memcmp(a.GetLights(), b.GetLights(), count * sizeof(ActiveLight*)) != 0)
        return false;
    if (std::memcmp(a.sh, b.sh, sizeof(a.sh)) != 0)
        return false;
    if (std::fabs(a.lastAddLightBlend - b.lastAddLightBlend) > 1e-6f ||
        std::fabs(a.lastVertexLightBlend - b.lastVertexLightBlend) > 1e-6f)
        return false;
    if (subShaderIndex != other.subShaderIndex || passType != other.passType || passIndex != other.passIndex)
        return false;
    // A small difference in fade is accepted so that objects in a cross-fade can still share a
    // batch: 0.50 and 0.55 count as equal, 0.50 and 0.57 do not, as 0.07 exceeds 0.0625.
    if (std::fabs(invScale - other.invScale) > 1e-6f || std::fabs(lodFade - other.lodFade) > 0.0625f)
        return false;
    return isWithinShadowRange == other.isWithinShadowRange && lightmapIndex == other.lightmapIndex &&
           lightmapST.x == other.lightmapST.x && lightmapST.y == other.lightmapST.y &&
           lightmapST.z == other.lightmapST.z && lightmapST.w == other.lightmapST.w &&
           customPropertiesHash == other.customPropertiesHash;
}

ForwardShaderRenderLoop::ForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects)
    : m_Context(context), m_Objects(objects), m_ColdData(kMemTempAlloc), m_LightsBuffer(kMemTempAlloc),
      m_Passes(kMemTempAlloc), m_DeadLights(kMemTempAlloc), m_ShadowMaps(kMemTempAlloc),
      m_ShadowReceivers(kMemTempAlloc)
{
}

// Marks lights destroyed since culling. The instance id is looked up and the result compared with
// the stored pointer, which is never followed, so this works on a light that is already gone. The
// result is true only when this call found a new one, which tells the caller that blocks built
// earlier need cleaning.
bool ForwardShaderRenderLoop::FindDeadLights()
{
    const size_t count = m_ActiveLights != nullptr ? m_ActiveLights->lights.size() : 0;
    // The marks are cleared only when the number of lights changes; otherwise they persist from
    // call to call, and a light once marked stays dead for the loop.
    if (m_DeadLights.size() != count)
    {
        m_DeadLights.resize_uninitialized(count);
        std::fill(m_DeadLights.begin(), m_DeadLights.end(), uint8_t(0));
    }
    bool newlyDead = false;
    for (size_t i = 0; i < count; ++i)
    {
        const ActiveLight& active = m_ActiveLights->lights[i];
        if (m_DeadLights[i] != 0)
            continue;
        if (active.light == nullptr ||
            Object::IDToPointerNoThreadCheck(active.lightInstanceID) != static_cast<Object*>(active.light))
        {
            m_DeadLights[i] = 1;
            newlyDead = true;
        }
    }
    return newlyDead;
}

// The index comes from the pointer's place in the active light array, so the blocks must point
// into that array and it must not be reallocated while the loop lives. Null counts as not dead.
bool ForwardShaderRenderLoop::IsDead(const ActiveLight* light) const
{
    if (light == nullptr || m_ActiveLights == nullptr || m_ActiveLights->lights.empty())
        return false;
    const ActiveLight* first = m_ActiveLights->lights.data();
    const ptrdiff_t index = light - first;
    return index >= 0 && static_cast<size_t>(index) < m_DeadLights.size() && m_DeadLights[index] != 0;
}

// Closes the gaps in place. The list holds the additive lights first and the vertex lights right
// behind them, and readers find the latter at GetLights() + addLightCount, so survivors must slide
// down. With additive A, B and vertex C, D, losing B leaves A, C, D with counts 1 and 2.
void ForwardShaderRenderLoop::RemoveDeadLights(ForwardLightsBlock& block) const
{
    if (IsDead(block.mainLight))
        block.mainLight = nullptr;
    const ActiveLight** lights = const_cast<const ActiveLight**>(block.GetLights());
    int kept = 0;
    int addCount = 0;
    for (int i = 0; i < block.addLightCount + block.vertexLightCount; ++i)
    {
        if (IsDead(lights[i]))
            continue;
        lights[kept++] = lights[i];
        if (i < block.addLightCount)
            ++addCount;
    }
    // The block's counts are written only after the loop, which still needs the old ones for its
    // limit and for telling additive lights from vertex lights.
    block.vertexLightCount = kept - addCount;
    block.addLightCount = addCount;
}

void ForwardShaderRenderLoop::RemoveDeadLightsFromAllBlocks()
{
    for (size_t k = 0; k < m_ColdData.size(); ++k)
        RemoveDeadLights(WritableBlockOf(static_cast<int>(k)));
    // With the main light gone, base passes no longer bind its map. The texture itself stays in
    // m_MainShadowMap, so ReleaseShadowMaps can still hand it back.
    if (IsDead(m_MainShadowLight))
        m_MainShadowLight = nullptr;
}

bool ForwardShaderRenderLoop::IsWithinShadowRange(const VisibleNode& node) const
{
    return m_Context.shadowCullData != nullptr && IsFiniteBox(node.worldAABB) &&
           IsObjectWithinShadowRange(*m_Context.shadowCullData, node.worldAABB);
}

// Enters one object in the shadow set-up: its index in the receiver list, and its bounds in those
// of each light that may shadow it. RenderShadowMaps later draws the maps from these records. The
// object's light block must already be built and cleared of dead lights, because the lights are
// read here.
void ForwardShaderRenderLoop::AddShadowReceiver(int index, const VisibleNode& node, const Facetry::SubShader* sub)
{
    if (!IsWithinShadowRange(node))
        return;
    // The index is listed even for a renderer that receives no shadows; only the light bounds
    // below are limited to real receivers.
    m_ShadowReceivers.push_back(index);
    if (!node.renderer->GetReceiveShadows())
        return;
    const MinMaxAABB bounds(node.worldAABB);
    const ForwardLightsBlock& block = BlockOf(index);
    const ActiveLight* main = block.mainLight;
    if (main != nullptr && ShadowTypeOf(*main->light) != 0)
    {
        // The first shadow-casting main light met becomes the one main shadow light of the whole
        // loop. Objects with another main light add nothing to its bounds, and their base pass is
        // drawn without a main shadow.
        if (m_MainShadowLight == nullptr)
            m_MainShadowLight = main;
        if (main == m_MainShadowLight)
            m_MainShadowReceiverBounds = AddAABB(m_MainShadowReceiverBounds, bounds);
    }
    // Shadows on additive lights need a subshader that supports them. BuildSteps passes null for
    // the vertex fallback, which has no additive passes, so such an object can use only the main
    // light.
    if (sub == nullptr || !sub->GetSupportsFullForwardShadows())
        return;
    const ShadowCullData& cullData = *m_Context.shadowCullData;
    const ActiveLight* const* lights = block.GetLights();
    for (int i = 0; i < block.addLightCount; ++i)
    {
        const ActiveLight& active = *lights[i];
        const Light& light = *active.light;
        if (ShadowTypeOf(light) == 0)
            continue;
        ForwardShadowMap* existing = nullptr;
        for (ForwardShadowMap& record : m_ShadowMaps)
        {
            if (record.light == &light)
                existing = &record;
        }
        // One light has one map however many objects it reaches: later receivers only widen the
        // bounds of the existing record.
        if (existing != nullptr)
        {
            existing->receiverBounds = AddAABB(existing->receiverBounds, bounds);
            continue;
        }
        if (light.GetType() != kLightDirectional)
        {
            // A local light wholly beyond the shadow distance casts no
            // shadow anyone sees.
            const float* m = m_Context.worldToCamera.GetPtr();
            const Vector3f p = light.GetWorldPosition();
            // This is the third row of the view matrix applied to the light's position, negated
            // because the camera looks down negative z. With a shadow distance of 50, a light at
            // depth 70 with range 10 starts at 60 and is skipped, while one with range 25 starts
            // at 45 and gets a record.
            const float depth = -(m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
            if (cullData.shadowDistance < depth - light.GetRange())
                continue;
        }
        ForwardShadowMap& record = m_ShadowMaps.push_back();
        record = ForwardShadowMap();
        record.light = &light;
        record.lightRect = Vector2f(active.screenRect.width, active.screenRect.height);
        record.receiverBounds = bounds;
    }
}

// Prepares what the other stages read: for each object one cold record and one light block, and
// one step for each pass to draw. It must run once before SortSteps and PerformRendering. Only a
// pointer to activeLights is kept, so the lights must outlive the loop.
void ForwardShaderRenderLoop::BuildSteps(const ActiveLights& activeLights, bool opaque)
{
    m_ActiveLights = &activeLights;
    FindDeadLights();
    const ShadowQuality quality = GetShadowQuality();
    // Shadows are prepared only for the opaque phase. When this is false no receiver or shadow
    // light is recorded, and PerformRendering then skips the shadow maps altogether.
    m_UseShadows = opaque && m_Context.shadowCullData != nullptr && CheckPlatformSupportsShadows() &&
                   quality.shadows != 0 && quality.distance > 0.0f;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const bool dualLightmaps = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
    dynamic_array<uint32_t> liveIndices(kMemTempAlloc);
    const size_t count = m_Objects.size();
    m_ColdData.reserve(count);
    m_LightsBuffer.reserve(count * (sizeof(ForwardLightsBlock) + 3 * sizeof(ActiveLight*)));
    m_Passes.reserve(count);
    const uint32_t renderOptions = static_cast<uint32_t>(GetCurrentRenderOptions());
    const int pixelLightCount = GetPixelLightCount();
    const bool useRGBM = gGraphicsCaps.shaderLevel >= 3 && gGraphicsCaps.renderLoopFlag;
    ColorRGBAf ambient(0.0f, 0.0f, 0.0f, 1.0f);
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        ambient = settings->GetAmbientLight();
    if (GetActiveColorSpace() == 1)
        ambient = ColorRGBAf(ToLinear(ambient.r), ToLinear(ambient.g), ToLinear(ambient.b), ambient.a);
    const CullResults* cull = m_Context.cullResults;
    const VisibleNode* firstNode = cull != nullptr && !cull->nodes.empty() ? cull->nodes.data() : nullptr;

    for (size_t k = 0; k < count; ++k)
    {
        const RenderObjectData& entry = m_Objects[k];
        const VisibleNode& node = *entry.visibleNode;
        const bool lightmapped = node.renderer->IsLightmappedForRendering();
        // Every object gets its record and block, even when no subshader fits and no step follows,
        // because both are found by the object's own index.
        RenderObjectDataCold& cold = m_ColdData.push_back();
        cold.invScale = node.invScale;
        cold.lodFade = node.lodFade;
        // An offset is stored rather than a pointer because the buffer may grow and move while
        // later blocks are appended. The reserve above, with room for three lights an object, is
        // only an estimate.
        cold.lightsOffset = static_cast<int>(m_LightsBuffer.size());
        cold.subShaderIndex = -1;

        Facetry::IntShader* runtime = entry.shader->GetRuntimeShader();
        bool vertexFallback = false;
        int subShader = entry.subShaderIndex;
        // An index already set on the entry is taken as it is and never leads to the vertex
        // fallback. Otherwise path 2 is tried first, and only when the shader has no subshader for
        // it does the object fall back to path 1 if lightmapped or path 0 if not.
        if (subShader == -1 && runtime != nullptr)
        {
            subShader = runtime->GetSubShaderIndexForPath(2);
            if (subShader == -1)
            {
                subShader = runtime->GetSubShaderIndexForPath(lightmapped ? 1 : 0);
                vertexFallback = true;
            }
        }
        cold.subShaderIndex = subShader;
        const Facetry::SubShader* sub =
            runtime != nullptr && subShader >= 0 && subShader < static_cast<int>(runtime->GetSubShaders().size())
                ? &runtime->GetSubShader(subShader)
                : nullptr;
        const bool noAddLights = vertexFallback || sub == nullptr || !sub->GetHasForwardAddPass();

        const uint32_t* indices = nullptr;
        uint32_t indexCount = 0;
        if (cull != nullptr && firstNode != nullptr && !cull->forwardLightOffsets.empty())
        {
            // The node's index is its place in the culled node array, so visibleNode must point
            // into that array. Its lights lie between two neighbouring offsets: with offsets 0, 2,
            // 5, node 1 has the three indices starting at 2. A node without an end offset gets no
            // lights.
            const size_t nodeIndex = static_cast<size_t>(&node - firstNode);
            if (nodeIndex + 1 < cull->forwardLightOffsets.size())
            {
                const uint32_t begin = cull->forwardLightOffsets[nodeIndex];
                indices = cull->forwardLightIndices.data() + begin;
                indexCount = cull->forwardLightOffsets[nodeIndex + 1] - begin;
            }
        }
        // Lights destroyed since culling are left out before anything
        // reads them.
        if (indexCount > 0 && std::find(m_DeadLights.begin(), m_DeadLights.end(), uint8_t(1)) != m_DeadLights.end())
        {
            liveIndices.resize_uninitialized(0);
            for (uint32_t i = 0; i < indexCount; ++i)
            {
                if (indices[i] < m_DeadLights.size() && m_DeadLights[indices[i]] == 0)
                    liveIndices.push_back(indices[i]);
            }
            indices = liveIndices.data();
            indexCount = static_cast<uint32_t>(liveIndices.size());
        }
        LightManager::FindForwardLightsForObject(m_LightsBuffer, indices, indexCount, activeLights, node, lightmapped,
                                                 dualLightmaps, vertexFallback, pixelLightCount,
                                                 noAddLights && !vertexFallback, ambient);
        // This has to come before AddShadowReceiver, which follows the light pointers in the
        // block.
        RemoveDeadLights(WritableBlockOf(static_cast<int>(k)));
        if (m_UseShadows)
            AddShadowReceiver(static_cast<int>(k), node, vertexFallback ? nullptr : sub);
        if (sub == nullptr)
            continue;
        const bool hasAddLights = BlockOf(static_cast<int>(k)).addLightCount > 0;
        const int passCount = sub->GetValidPassCount();
        int suitable = 0;
        // Only whether more than one pass will be drawn matters for the flag, so counting stops at
        // two.
        for (int j = 0; j < passCount && suitable < 2; ++j)
        {
            const uint32_t options = sub->GetPass(j)->GetOptions();
            if (IsPassSuitable(renderOptions, options & 0xFFFF, static_cast<int>((options >> 16) & 0xFF), lightmapped,
                               useRGBM, vertexFallback, hasAddLights))
                ++suitable;
        }
        bool first = true;
        for (int j = 0; j < passCount; ++j)
        {
            const uint32_t options = sub->GetPass(j)->GetOptions();
            const int type = static_cast<int>((options >> 16) & 0xFF);
            if (!IsPassSuitable(renderOptions, options & 0xFFFF, type, lightmapped, useRGBM, vertexFallback,
                                hasAddLights))
                continue;
            // For a subshader with base pass 0 and additive pass 1, an object with additive lights
            // gets two steps, both flagged multi-pass and the base one flagged first. Without
            // additive lights pass 1 is not suitable, so a single step remains, with no multi-pass
            // flag, and it can be batched dynamically.
            RenderPassData& step = m_Passes.push_back();
            step.roIndex = static_cast<int>(k);
            step.data = static_cast<uint32_t>(j) | (static_cast<uint32_t>(type) << kPackPassTypeShift) |
                        (first ? uint32_t(kPackFirstPassFlag) : 0u) | (suitable >= 2 ? uint32_t(kPackMultiPassFlag) : 0u);
            // The flag belongs to the first pass that is drawn, which need not be pass 0 of the
            // subshader.
            first = false;
        }
    }
}

// Only the steps move. They refer to the objects by index, so the object container keeps its order
// and the cold records and light blocks still match.
void ForwardShaderRenderLoop::SortSteps(bool opaque)
{
    if (opaque)
        std::sort(m_Passes.begin(), m_Passes.end(), RenderObjectSorter<true>{m_Objects.data()});
    else
        std::sort(m_Passes.begin(), m_Passes.end(), RenderObjectSorter<false>{m_Objects.data()});
}

// Calls the renderables due up to a queue. m_RenderablesDone keeps the position between calls, so
// each entry is called at most once a phase; the list must be in ascending queue order, because
// the loop stops at the first entry beyond the limit. With a limit of 3000, an entry at 3000 is
// called if inclusive and left waiting if not.
void ForwardShaderRenderLoop::InvokeRenderables(int upToQueue, bool inclusive)
{
    if (m_Context.cullResults == nullptr)
        return;
    for (; m_RenderablesDone < static_cast<int>(m_Renderables.size()); ++m_RenderablesDone)
    {
        const std::pair<int, Renderable*>& entry = m_Renderables[m_RenderablesDone];
        // Entries before this phase's queue range are passed over for good; the position moves
        // past them.
        if (entry.first < m_Context.renderQueueStart)
            continue;
        if (inclusive ? entry.first > upToQueue : entry.first >= upToQueue)
            break;
        entry.second->RenderRenderable(const_cast<CullResults&>(*m_Context.cullResults));
    }
}

void ForwardShaderRenderLoop::RenderShadowMaps(RenderTexture* mainShadowMap, bool softShadows, bool dualLightmaps,
                                               bool clear)
{
    if (m_Context.shadowCullData == nullptr)
        return;
    ShadowCameraData cameraData(*m_Context.shadowCullData);
    // Only a device that collects directional shadows on the screen draws
    // the receivers for it.
    std::vector<ShadowReceiver> receivers;
    if (gGraphicsCaps.shadowPassFlag)
    {
        receivers.reserve(m_ShadowReceivers.size());
        for (int index : m_ShadowReceivers)
        {
            const RenderObjectData& entry = m_Objects[index];
            receivers.push_back(ShadowReceiver{entry.visibleNode->renderer, entry.visibleNode->worldAABB,
                                               entry.material, entry.subsetIndex});
        }
    }
    m_MainShadowMap = ForwardShadowMap();
    if (m_MainShadowLight != nullptr)
    {
        m_MainShadowMap.light = m_MainShadowLight->light;
        m_MainShadowMap.lightRect = Vector2f(m_MainShadowLight->screenRect.width, m_MainShadowLight->screenRect.height);
        // A map handed in is used as it is and stays the caller's; otherwise the loop draws its
        // own from the collected bounds.
        if (mainShadowMap != nullptr)
            m_MainShadowMap.texture = mainShadowMap;
        else
        {
            m_MainShadowMap.receiverBounds = Enlarged(m_MainShadowReceiverBounds);
            RenderLightShadowMaps(m_MainShadowMap, cameraData, softShadows, dualLightmaps, clear, &receivers);
            // When no map could be made, the main shadow light is given up, so base passes are
            // drawn unshadowed instead of binding a null texture.
            if (m_MainShadowMap.texture == nullptr)
                m_MainShadowLight = nullptr;
        }
    }
    for (ForwardShadowMap& record : m_ShadowMaps)
    {
        record.receiverBounds = Enlarged(record.receiverBounds);
        // A record left without a texture needs no handling here: FindShadowMap passes over it and
        // its light is drawn without shadows.
        RenderLightShadowMaps(record, cameraData, softShadows, false, clear, &receivers);
    }
}

void ForwardShaderRenderLoop::ReleaseShadowMaps(RenderTexture* mainShadowMap)
{
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    // Only textures the loop obtained go back to the buffer manager, so a main map supplied by the
    // caller is spared. All pointers are cleared afterwards, and a second call releases nothing.
    if (m_MainShadowMap.texture != nullptr && m_MainShadowMap.texture != mainShadowMap && buffers != nullptr)
        buffers->ReleaseTempBuffer(m_MainShadowMap.texture);
    m_MainShadowMap.texture = nullptr;
    for (ForwardShadowMap& record : m_ShadowMaps)
    {
        if (record.texture != nullptr && buffers != nullptr)
            buffers->ReleaseTempBuffer(record.texture);
        record.texture = nullptr;
    }
}

const ForwardShadowMap* ForwardShaderRenderLoop::FindShadowMap(const Light* light) const
{
    for (const ForwardShadowMap& record : m_ShadowMaps)
    {
        if (record.light == light && record.texture != nullptr)
            return &record;
    }
    return nullptr;
}

// The result is true only when shadow keywords were switched on, and the caller must then switch
// them off after the draw. A light without shadows or without a finished map leaves the keywords
// alone.
bool ForwardShaderRenderLoop::SetupShadowsForLight(const ActiveLight& active, bool softShadows)
{
    const Light& light = *active.light;
    if (ShadowTypeOf(light) == 0)
        return false;
    const ForwardShadowMap* record = FindShadowMap(&light);
    if (record == nullptr)
        return false;
    const bool directional = light.GetType() == kLightDirectional;
    SetLightShadowProps(*m_Context.camera, light, record->texture, record->shadowMatrix, false);
    SetShadowsKeywords(light.GetType(), ShadowTypeOf(light), directional, softShadows);
    return true;
}

// Draws the phase: shadow maps first, then the sorted steps with the camera renderables called in
// between as the queue rises, then the remaining renderables. Steps equal in state to the one
// before reuse its pass and are collected by the batch renderer. BuildSteps and SortSteps must
// have run.
void ForwardShaderRenderLoop::PerformRendering(RenderTexture* mainShadowMap, bool disableDynamicBatching,
                                               bool sRGBWrite, bool clearFrameBuffer)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *m_Context.camera;
    // The renderables as the phase starts (one may add or remove others).
    m_RenderablesDone = 0;
    m_Renderables.clear();
    if (RenderManager* manager = GetRenderManagerPtr())
        m_Renderables.assign(manager->GetRenderables().begin(), manager->GetRenderables().end());
    SetNoShadowsKeywords();
    int savedScissor[4];
    device.GetScissorRect(savedScissor);
    const bool scissorWasOn = device.IsScissorEnabled();
    const bool softShadows = GetSoftShadowsEnabled();

    // This is taken before the maps are drawn and also gates the shadow range test for each step
    // below, so a loop without shadow lights spares that test.
    m_NeedCameraReset = m_MainShadowLight != nullptr || !m_ShadowMaps.empty();
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const bool dualLightmaps = lightmaps != nullptr && lightmaps->GetUseDualLightmapsInForward();
    // Only a device that collects shadows on the screen can use a map made
    // by an earlier phase.
    if (!gGraphicsCaps.shadowPassFlag)
        mainShadowMap = nullptr;
    if (m_NeedCameraReset)
    {
        RenderShadowMaps(mainShadowMap, softShadows, dualLightmaps, clearFrameBuffer);
        // Shadow maps are drawn into other targets, so the camera's own target is set again before
        // the clear and the first step.
        camera.SetupRender(kRenderFlagSetTarget);
        SetNoShadowsKeywords();
    }

    int lastQueue = m_Context.renderQueueStart;
    device.SetViewMatrix(m_Context.worldToCamera.GetPtr());
    device.SetSRGBWrite(sRGBWrite);
    if (clearFrameBuffer)
        camera.ClearNoSkybox(false);
    else
        device.IgnoreNextUnresolveOnCurrentRenderTarget();

    const RenderSettings* settings = GetRenderSettingsPtr();
    // No state has been applied yet, so the first step must do its full set-up; the same flag
    // forces a new set-up after lights have died.
    ForwardShaderRenderState previous{};
    bool havePrevious = false;
    for (const RenderPassData& step : m_Passes)
    {
        const RenderObjectData& entry = m_Objects[step.roIndex];
        const RenderObjectDataCold& cold = m_ColdData[step.roIndex];
        const ForwardLightsBlock& block = BlockOf(step.roIndex);
        const VisibleNode& node = *entry.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        // Draws still queued belong to an earlier queue and must reach the device before any
        // renderable draws. Renderables of the new queue itself come before its objects. With a
        // start of 2000 and steps in queues 2000, 2000 and 2450, this runs once, ahead of the
        // third step. As lastQueue only rises, a lower queue in a later layer calls nothing.
        if (entry.queueIndex > lastQueue)
        {
            m_BatchRenderer.Flush();
            if (!m_Context.skipRenderObjectCallbacks)
            {
                InvokeRenderables(entry.queueIndex, true);
                // A renderable may have destroyed a light the blocks hold.
                if (FindDeadLights())
                {
                    RemoveDeadLightsFromAllBlocks();
                    // The previous state points at a block that was just edited in place, so a
                    // comparison could find it equal although the device still holds the dead
                    // light's values.
                    havePrevious = false;
                }
            }
            lastQueue = entry.queueIndex;
        }
        const int passType = PassTypeOf(step.data);
        const int passIndex = PassIndexOf(step.data);
        const bool withinShadowRange = m_NeedCameraReset && renderer.GetReceiveShadows() && IsWithinShadowRange(node);
        ForwardShaderRenderState state;
        state.rendererType = renderer.GetRendererType();
        state.transformType = node.transformType;
        state.invScale = cold.invScale;
        state.lodFade = cold.lodFade;
        state.material = entry.material;
        state.shader = entry.shader;
        state.subShaderIndex = cold.subShaderIndex;
        state.passType = passType;
        state.passIndex = passIndex;
        state.lights = &block;
        state.isWithinShadowRange = withinShadowRange ? 1 : 0;
        state.lightmapIndex = entry.lightmapIndex;
        // Static batches all take scale 1 and offset 0 here, so their own lightmap rectangles do
        // not split a run of batched instances.
        state.lightmapST = entry.staticBatchIndex == 0 ? renderer.GetLightmapST() : Vector4f(1, 1, 0, 0);
        state.customPropertiesHash = renderer.GetCustomPropertiesHash();

        // A dynamic batch draws pre-transformed vertices, while additive passes draw the object
        // singly with its matrix. Keeping multi-pass objects out of such batches lets all their
        // passes land on the same depth. Static batches are exempt.
        const bool noBatch = entry.staticBatchIndex == 0 &&
                             ((step.data & kPackMultiPassFlag) != 0 || disableDynamicBatching);
        // A shadow caster drawn in a batch would move under the main
        // light's map it was drawn into.
        const bool castFlush =
            entry.staticBatchIndex == 0 && m_MainShadowLight != nullptr && renderer.GetCastShadows();
        bool stateChanged;
        if (passType == Facetry::kPassForwardAdd || !havePrevious || !(state == previous))
        {
            // The queued draws rely on the state now in the device, so they are flushed before any
            // of it changes. Additive steps always come this way, since they draw at once and set
            // up each light themselves.
            m_BatchRenderer.Flush();
            previous = state;
            havePrevious = true;
            stateChanged = true;
        }
        else
        {
            // The state is kept but the queue is emptied before this step, so a run of such
            // objects never has more than one instance pending, and Flush draws each directly.
            if (noBatch || castFlush)
                m_BatchRenderer.Flush();
            stateChanged = false;
        }

        if (settings != nullptr)
            settings->SetupAmbient();
        // Scale and custom properties go to the device now, although the draw may wait in the
        // batch. Instances queued together must therefore agree on them, which the state
        // comparison ensures up to its small tolerances.
        SetObjectScale(device, cold.lodFade, cold.invScale);
        if (const MaterialPropertyBlock* properties = renderer.GetCustomProperties())
            device.SetMaterialProperties(*properties);
        renderer.ApplyCustomProperties(*entry.material, entry.shader, cold.subShaderIndex);

        if (passType == Facetry::kPassForwardAdd)
        {
            const ActiveLight* const* lights = block.GetLights();
            // The object is drawn once more for each additive light, and each draw adds to the
            // last.
            for (int i = 0; i < block.addLightCount; ++i)
            {
                const ActiveLight& active = *lights[i];
                // Only the last light in the list is faded, so that a light at the edge of the
                // count limit does not pop. With three lights and a blend of 0.4 the factors are
                // 1, 1 and 0.4.
                const float fade = i == block.addLightCount - 1 ? block.lastAddLightBlend : 1.0f;
                LightManager::SetupForwardAddLight(active.light, fade);
                const bool local = active.lightType != kLightDirectional;
                if (local)
                    SetLightScissorRect(active.screenRect, m_Context.renderRect, false, device);
                // The light values and shadow keywords have to be in place before
                // SetPassWithShader, which applies the pass with them. They are cleared after the
                // draw so that the next light does not inherit them.
                const bool shadowed = withinShadowRange && SetupShadowsForLight(active, softShadows);
                const ChannelAssigns* channels =
                    entry.material->SetPassWithShader(passIndex, entry.shader, cold.subShaderIndex);
                if (channels != nullptr)
                {
                    SetupObjectMatrix(node.worldMatrix, node.transformType);
                    renderer.Render(entry.subsetIndex, *channels);
                }
                if (shadowed)
                    SetNoShadowsKeywords();
                if (local)
                    ClearScissorRect(scissorWasOn, savedScissor, device);
            }
            // m_LastChannels is not updated here. That is harmless to later steps, because a
            // following step of another pass type differs from this state and sets its own
            // channels.
            continue;
        }
        const ChannelAssigns* channels = nullptr;
        bool baseShadowed = false;
        if (stateChanged)
        {
            switch (passType)
            {
                case Facetry::kPassVertex:
                case Facetry::kPassVertexLM:
                case Facetry::kPassVertexLMRGBM:
                    // The set-up runs under the identity matrix instead of whatever the last drawn
                    // object left; each object's own matrix is loaded with its draw.
                    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
                    if (lightmaps != nullptr)
                        SetupObjectLightmaps(*lightmaps, entry.lightmapIndex, state.lightmapST, true);
                    // The vertex lights start right behind the additive ones in the block's list.
                    LightManager::SetupVertexLights(block.vertexLightCount, block.GetLights() + block.addLightCount);
                    break;
                case Facetry::kPassForwardBase:
                    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
                    LightManager::SetupForwardBaseLights(block);
                    if (lightmaps != nullptr)
                        SetupObjectLightmaps(*lightmaps, entry.lightmapIndex, state.lightmapST, false);
                    // There is one main shadow map for the loop, so it is bound only for objects
                    // whose main light is the one it was drawn for.
                    if (withinShadowRange && m_MainShadowLight != nullptr && block.mainLight == m_MainShadowLight)
                    {
                        const Light& light = *m_MainShadowLight->light;
                        SetLightShadowProps(camera, light, m_MainShadowMap.texture, m_MainShadowMap.shadowMatrix,
                                            false);
                        SetShadowsKeywords(light.GetType(), ShadowTypeOf(light), true, softShadows);
                        baseShadowed = true;
                    }
                    break;
                default:
                {
                    // Passes that take no lighting get zero lights and zero ambient harmonics;
                    // otherwise they would show the values set for an earlier object.
                    device.DisableLights(0);
                    const float zero[9][3] = {};
                    SetSHConstants(zero, device.GetBuiltinParamValues());
                    if (lightmaps != nullptr)
                        SetupObjectLightmaps(*lightmaps, entry.lightmapIndex, state.lightmapST, false);
                    break;
                }
            }
            // Null means the pass could not be set. The object is then not drawn, and neither are
            // the following steps of equal state, which reuse the stored null.
            channels = entry.material->SetPassWithShader(passIndex, entry.shader, cold.subShaderIndex);
            m_LastChannels = channels;
        }
        else
            channels = m_LastChannels;
        // Steps of equal state pass the same channel pointer, which is what the batch renderer
        // requires to keep collecting.
        if (channels != nullptr)
            m_BatchRenderer.Add(&renderer, entry.subsetIndex, channels, node.worldMatrix, node.transformType);
        // The pass has already been applied with its keywords, so they can be cleared while the
        // draw still waits in the batch; only later pass set-ups see the change.
        if (baseShadowed)
            SetNoShadowsKeywords();
    }
    // The last batch may still sample the main shadow map, so it must be drawn before the maps are
    // released.
    m_BatchRenderer.Flush();
    SetNoShadowsKeywords();
    ClearScissorRect(scissorWasOn, savedScissor, device);
    ReleaseShadowMaps(mainShadowMap);

    // This calls the renderables beyond the last step's queue, or all of the phase's when there
    // were no steps. One exactly at renderQueueEnd is left out, as the range excludes its end.
    if (!m_Context.skipRenderObjectCallbacks)
        InvokeRenderables(m_Context.renderQueueEnd, false);
    device.SetSRGBWrite(false);
    // A renderable may have loaded another view, so the camera's is put back for whatever draws
    // next.
    device.SetViewMatrix(m_Context.worldToCamera.GetPtr());
}

// Runs one phase from start to end. The loop object and its temporary arrays live only for this
// call, and the three stages must run in this order.
void DoForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque,
                               bool disableDynamicBatching, RenderTexture* mainShadowMap,
                               const ActiveLights& activeLights,
                               bool linearLighting, bool clearFrameBuffer)
{
    ForwardShaderRenderLoop loop(context, objects);
    loop.BuildSteps(activeLights, opaque);
    loop.SortSteps(opaque);
    RenderTexture* target = context.camera->GetCurrentTargetTexture();
    // The device converts to sRGB on writing only under linear lighting, and then only for the
    // screen or a texture marked for it; any other texture receives the linear values unchanged.
    const bool sRGBWrite = linearLighting && (target == nullptr || target->GetSRGBReadWrite());
    loop.PerformRendering(mainShadowMap, disableDynamicBatching, sRGBWrite, clearFrameBuffer);
}
