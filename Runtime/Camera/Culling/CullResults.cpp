// The culling results of one camera and the steps after the scene test:
// gathering visible nodes, light culling with per-object light lists,
// visibility notification, will-render callbacks and transform caching.
#include "Runtime/Camera/Culling/CullResults.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
// Where a visible node came from: its renderer list and index there, so
// that a node whose renderer left during a callback can be recognised
// without touching the renderer.
struct NodeSource
{
    // Selects one of parameters.renderers; index is the position in that list's node array, not in
    // results.nodes.
    int list;
    int index;
};

bool IsRemoved(const SceneCullingParameters& parameters, const NodeSource& source)
{
    // Relies on nodes keeping their place during the callbacks. If the array were compacted
    // meanwhile, the index would name a different renderer.
    const SceneNode& node = parameters.renderers[source.list].nodes[source.index];
    return node.removalPending || node.renderer == nullptr;
}

// Drops the nodes whose renderer left the scene while callbacks ran (their
// renderer may already be destroyed), keeping each survivor's light range.
void DropRemovedNodes(const SceneCullingParameters& parameters, const dynamic_array<NodeSource>& sources,
                      CullResults& results)
{
    // In the usual case nothing was removed, and this scan avoids rebuilding the lists.
    bool anyRemoved = false;
    for (const NodeSource& source : sources)
        anyRemoved |= IsRemoved(parameters, source);
    if (!anyRemoved)
        return;
    // Light lists exist when there is one offset more than there are nodes. This has to be read
    // before the nodes are shrunk below, or the comparison would no longer hold.
    const bool hasLightLists = results.forwardLightOffsets.size() == results.nodes.size() + 1;
    dynamic_array<unsigned int> indices(kMemTempAlloc);
    dynamic_array<unsigned int> offsets(kMemTempAlloc);
    size_t kept = 0;
    for (size_t i = 0; i < results.nodes.size(); ++i)
    {
        if (IsRemoved(parameters, sources[i]))
            continue;
        // Compacts in place: kept is at most i, so no unread node is overwritten. sources is not
        // compacted and stays indexed by the old position i.
        results.nodes[kept++] = results.nodes[i];
        if (!hasLightLists)
            continue;
        // Rebuilds the ranges for the survivors. With offsets {0, 2, 3, 5} and indices {a, b, c,
        // d, e}, dropping the middle node copies a, b and then d, e, which gives offsets {0, 2, 4}
        // with the closing entry added after the loop.
        offsets.push_back(static_cast<unsigned int>(indices.size()));
        for (unsigned int k = results.forwardLightOffsets[i]; k < results.forwardLightOffsets[i + 1]; ++k)
            indices.push_back(results.forwardLightIndices[k]);
    }
    results.nodes.resize_uninitialized(kept);
    if (hasLightLists)
    {
        offsets.push_back(static_cast<unsigned int>(indices.size()));
        results.forwardLightIndices = indices;
        results.forwardLightOffsets = offsets;
    }
}
}  // namespace

CullResults::CullResults()
{
    // Init destroys the old lists before it allocates, and DestroyIndexList frees any non-null
    // pointer, so the lists must start out in their empty state.
    for (IndexList& list : sceneCullingOutput.visible)
        list = IndexList();
}

// The query writes visible static objects straight into the caller's index array, which therefore
// has to outlive this object. clusterList points into the clusters storage, so that must not be
// resized afterwards; a negative cluster count is treated as 0.
OcclusionQueryResults::OcclusionQueryResults(int* staticIndices, int staticCapacity, int clusterCount)
    : clusters(static_cast<size_t>(std::max(clusterCount, 0))), objectList(staticIndices, staticCapacity),
      clusterList(clusters.data(), static_cast<int>(clusters.size())), visibility(&objectList, &buffer, &clusterList)
{
}

CullResults::~CullResults()
{
    // The order matters: first the pointer to the visibility is cleared, then the query that owns
    // it goes, and last the index lists are freed, because the query still refers to the static
    // one.
    sceneCullingOutput.umbraVisibility = nullptr;
    occlusionQuery.reset();
    DestroyCullingOutput(sceneCullingOutput);
    if (shadowCullData != nullptr)
        VX_DELETE(shadowCullData, kMemTempAlloc);
}

void CullResults::Init(const OcclusionKit::Tome* umbraTome, const RendererCullData* renderers)
{
    // Makes results reusable: the old query is dropped before CreateCullingOutput frees the static
    // index list it was built on.
    sceneCullingOutput.umbraVisibility = nullptr;
    occlusionQuery.reset();
    CreateCullingOutput(renderers, sceneCullingOutput);
    if (umbraTome == nullptr)
        return;
    // The static list must already be allocated here, since the query is given its buffer and its
    // capacity. Without a tome the function has returned and umbraVisibility stays null.
    IndexList& statics = sceneCullingOutput.visible[kStaticRenderers];
    occlusionQuery = std::make_unique<OcclusionQueryResults>(statics.indices, statics.reservedSize,
                                                             umbraTome->getClusterCount());
    sceneCullingOutput.umbraVisibility = &occlusionQuery->visibility;
}

void InitIndexList(IndexList& list, int capacity)
{
    // The list starts empty with room for capacity indices; 100 renderers take 400 bytes with
    // 4-byte integers. A capacity of 0 or less allocates nothing and leaves a null pointer, which
    // DestroyIndexList accepts.
    list.size = 0;
    list.reservedSize = capacity;
    list.indices = capacity > 0 ? static_cast<int*>(VX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(int) * capacity, 16))
                                : nullptr;
}

void DestroyIndexList(IndexList& list)
{
    if (list.indices != nullptr)
        VX_FREE(kMemTempAlloc, list.indices);
    // Resetting the list makes a second destroy harmless.
    list = IndexList();
}

void CreateCullingOutput(const RendererCullData* renderers, CullingOutput& output)
{
    for (int k = 0; k < kVisibleListCount; ++k)
    {
        // Frees what an earlier cull left behind, so repeated calls do not leak. The capacity
        // equals the number of renderers in the list, enough for each of them to be visible once.
        DestroyIndexList(output.visible[k]);
        InitIndexList(output.visible[k], renderers[k].rendererCount);
    }
}

void DestroyCullingOutput(CullingOutput& output)
{
    for (IndexList& list : output.visible)
        DestroyIndexList(list);
}

void CacheTransformInfo(dynamic_array<VisibleNode>& nodes)
{
    for (VisibleNode& node : nodes)
    {
        BaseRenderer& renderer = *node.renderer;
        // The returned box is ignored; the call is made to bring a dirty renderer up to date
        // before its transform info is copied into the node.
        if (renderer.IsTransformDirty() || renderer.IsBoundsDirty())
            renderer.GetWorldAABB();
        node.SetTransformInfo(renderer.GetTransformInfo());
    }
}

void InvokeOnWillRenderObject(const dynamic_array<BaseRenderer*>& renderers)
{
    Vexel::Scene* scene = Vexel::GetScenePtr();
    // While locked, the scene marks leaving renderers instead of removing their nodes, so
    // callbacks do not shift its arrays.
    if (scene != nullptr)
        scene->SetPreventAddRemoveRenderer(true);
    for (BaseRenderer* renderer : renderers)
    {
        Vexel::Component* component = dynamic_cast<Vexel::Component*>(renderer);
        // Renderers that are not components cannot receive messages and are skipped.
        if (component == nullptr)
            continue;
        MessageData data;
        component->SendMessageAny(kOnWillRenderObject, data);
    }
    if (scene != nullptr)
        scene->SetPreventAddRemoveRenderer(false);
}

void CullLights(const SceneCullingParameters& parameters, CullResults& results)
{
    ActiveLights& activeLights = results.activeLights;
    // Without shadow cull data the lights are not gathered here and activeLights is used as it
    // stands.
    if (results.shadowCullData != nullptr)
        FindAndCullActiveLights(parameters, *results.shadowCullData, activeLights);
    // Must come before the light loop, which reads each node's bounds, matrix and scale from this
    // cached copy.
    CacheTransformInfo(results.nodes);

    const size_t nodeCount = results.nodes.size();
    if (parameters.cullPerObjectLights)
    {
        LightmapSettings* lightmaps = GetLightmapSettingsPtr();
        // Missing settings count as dual lightmaps.
        const int lightmapsMode = lightmaps != nullptr ? lightmaps->GetLightmapsMode() : kDualLightmapsMode;
        results.forwardLightIndices.reserve(nodeCount * 3);
        results.forwardLightOffsets.resize_uninitialized(nodeCount + 1);
        for (size_t i = 0; i < nodeCount; ++i)
        {
            // Node i owns the indices from offset i up to offset i + 1. Three nodes with 2, 0 and
            // 1 lights give offsets {0, 2, 2, 3}.
            results.forwardLightOffsets[i] = static_cast<unsigned int>(results.forwardLightIndices.size());
            const VisibleNode& node = results.nodes[i];
            BaseRenderer& renderer = *node.renderer;
            // The start offset is already written, so a node skipped here ends up with an empty
            // range instead of an undefined one.
            if (parameters.renderPath == kRenderPathPrePass && !renderer.GetNeedsForward())
                continue;
            const int layer = renderer.GetLayer();
            // Layer 5 gives the mask 32. A layer outside 0 to 31 gives an empty mask, because
            // shifting by such an amount is undefined.
            const uint32_t layerMask = layer >= 0 && layer < 32 ? 1u << layer : 0u;
            // A renderer lit by light probes counts as lightmapped too, except in the vertex path
            // or with dual lightmaps.
            const bool lightmapped =
                renderer.IsLightmappedForRendering() ||
                (parameters.renderPath != kRenderPathVertex && RendererUsesLightProbes(renderer) &&
                 lightmapsMode != kDualLightmapsMode);
            CullPerObjectLights(activeLights, node.worldAABB, node.localAABB, node.worldMatrix, node.invScale,
                                renderer.GetRendererType(), layerMask, lightmapped,
                                lightmapsMode == kDualLightmapsMode, results.forwardLightIndices);
        }
        // The closing offset gives the last node its end; with no nodes it is the single entry, 0.
        results.forwardLightOffsets[nodeCount] = static_cast<unsigned int>(results.forwardLightIndices.size());
    }

    QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetCurrent().shadows == 0)
        return;
    const int candidates = activeLights.numDirLights + activeLights.numSpotLights + activeLights.numPointLights;
    // The reserve is needed for correctness, not just speed: each light keeps a pointer to its
    // entry, and a growing array would move the entries. One slot per candidate is the most the
    // loop can add.
    results.shadowedLights.reserve(static_cast<size_t>(candidates));
    for (int i = 0; i < candidates; ++i)
    {
        ActiveLight& light = activeLights.lights[i];
        // A light gets a shadow entry if it is visible, within shadow range and has a shadow type
        // set. Other lights have their pointer cleared, so nothing from an earlier cull remains.
        if (light.isVisibleInPrepass && light.insideShadowRange && light.light->GetShadowType() != 0)
        {
            ShadowedLight entry;
            entry.lightIndex = i;
            results.shadowedLights.push_back(entry);
            light.shadowedLight = &results.shadowedLights.back();
        }
        else
            light.shadowedLight = nullptr;
    }
}

void CullScene(SceneCullingParameters& parameters, CullResults& results)
{
    if (parameters.useOcclusionCulling)
        CullSceneWithUmbra(parameters, results.sceneCullingOutput);
    else
        CullSceneWithoutUmbra(parameters, results.sceneCullingOutput);

    dynamic_array<BaseRenderer*> willRender(kMemTempAlloc);
    dynamic_array<NodeSource> willRenderSources(kMemTempAlloc);
    // Runs parallel to results.nodes: entry i tells where node i came from. This holds if
    // results.nodes is empty on entry, because the loop below appends to both.
    dynamic_array<NodeSource> sources(kMemTempAlloc);
    for (int k = 0; k < kVisibleListCount; ++k)
    {
        const IndexList& list = results.sceneCullingOutput.visible[k];
        const SceneNode* nodes = parameters.renderers[k].nodes;
        for (int i = 0; i < list.size; ++i)
        {
            // The visible list holds indices into the node array of the same list k, not
            // renderers.
            const SceneNode& node = nodes[list[i]];
            if (node.wantsWillRenderCallback)
            {
                willRender.push_back(node.renderer);
                willRenderSources.push_back(NodeSource{k, list[i]});
            }
            VisibleNode visible;
            visible.renderer = node.renderer;
            visible.lodFade = 0.0f;
            results.nodes.push_back(visible);
            sources.push_back(NodeSource{k, list[i]});
        }
    }

    // Lights are culled before the callbacks run, which is why DropRemovedNodes has to carry the
    // light ranges along.
    if (parameters.cullLights)
        CullLights(parameters, results);
    if (Vexel::Scene* scene = Vexel::GetScenePtr())
        scene->NotifyVisible(results.sceneCullingOutput);

    // Visibility callbacks, and each will-render callback, may destroy
    // renderers further down the list: the scene only marks their nodes
    // while locked, so each is checked right before its call.
    Vexel::Scene* scene = Vexel::GetScenePtr();
    if (scene != nullptr)
        scene->SetPreventAddRemoveRenderer(true);
    for (size_t i = 0; i < willRender.size(); ++i)
    {
        if (IsRemoved(parameters, willRenderSources[i]))
            continue;
        if (Vexel::Component* component = dynamic_cast<Vexel::Component*>(willRender[i]))
        {
            MessageData data;
            component->SendMessageAny(kOnWillRenderObject, data);
        }
    }
    if (scene != nullptr)
        scene->SetPreventAddRemoveRenderer(false);
    // Must come before the transforms are cached again, since that step dereferences each node's
    // renderer.
    DropRemovedNodes(parameters, sources, results);
    // Callbacks may have moved objects since CullLights cached the transforms, and without
    // cullLights this is the first time they are cached.
    CacheTransformInfo(results.nodes);
}
