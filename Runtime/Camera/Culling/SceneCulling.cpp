// Scene culling over plain node and bounds arrays (see SceneCulling.h).
#include "Runtime/Camera/Culling/SceneCulling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/OcclusionKitConversions.h"
#include "Runtime/Geometry/Intersection.h"

namespace
{
// A box with a NaN in it lies nowhere; every plane comparison with it is
// false, which would otherwise count it as inside.
bool HasNaN(const AABB& box)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    return std::isnan(c.x) || std::isnan(c.y) || std::isnan(c.z) || std::isnan(e.x) || std::isnan(e.y) ||
           std::isnan(e.z);
}

// Applies the per-layer cull distance once a node has passed the other tests. A layerCull value
// that is neither spherical nor planar sets no distance limit.
bool IsLayerDistanceVisible(const AABB& bounds, const SceneCullingParameters& parameters, uint32_t layer)
{
    const float distance = parameters.layerFarCullDistances[layer];
    switch (parameters.layerCull)
    {
        case kLayerCullSpherical:
            // A distance of zero means no limit here. The box centre is measured and its extent
            // ignored, with squares compared to avoid a root: at distance 50, a centre 40 away
            // gives 1600 <= 2500 and stays.
            return distance == 0.0f || SqrMagnitude(bounds.m_Center - parameters.position) <= distance * distance;
        case kLayerCullPlanar:
        {
            // The layer's value goes in as the distance term of a plane that borrows the far
            // plane's normal, so it is a plane offset and not a radius. The whole box is tested,
            // and zero has no special case as it does above.
            const Plane farPlane(parameters.cullingPlanes[kPlaneFrustumFar].normal, distance);
            return IntersectAABBPlaneBounds(bounds, &farPlane, 1);
        }
        default: return true;
    }
}
}  // namespace

// The group index is checked before lodMasks is read, so a null mask array is fine with a count of
// zero. A group mask of 0b010 shows a node with level mask 0b011 and hides one with 0b100.
bool IsNodeLODVisible(const SceneNode& node, const uint8_t* lodMasks, int lodGroupCount)
{
    if (node.lodLevelMask == 0)
        return true;
    // A group index past the masks would read outside them; such a node
    // has no selection this camera knows and is not drawn.
    return node.lodGroupIndex < static_cast<uint32_t>(std::max(lodGroupCount, 0)) &&
           (lodMasks[node.lodGroupIndex] & node.lodLevelMask) != 0;
}

bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters)
{
    const uint32_t layer = node.layer;
    // The range check must come first, because shifting a 32-bit value by 32 or more is undefined.
    if (layer >= 32 || (parameters.cullingMask & (1u << layer)) == 0)
        return false;
    if (node.renderer == nullptr || node.removalPending)
        return false;
    if (!IsNodeLODVisible(node, parameters.lodMasks, parameters.lodGroupCount))
        return false;
    return IsLayerDistanceVisible(bounds, parameters, layer);
}

void ProcessIndexListIsNodeVisible(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                                   const SceneCullingParameters& parameters)
{
    // Compacts the list in place and keeps its order. The write position never passes the read
    // position, so no unread entry is overwritten: if 5 fails in {2, 5, 7}, the list becomes {2,
    // 7} with size 2.
    int kept = 0;
    for (int i = 0; i < list.size; ++i)
    {
        const int index = list[i];
        if (IsNodeVisible(nodes[index], bounds[index], parameters))
            list[kept++] = index;
    }
    list.size = kept;
}

void CullSceneWithoutUmbra(const SceneCullingParameters& parameters, CullingOutput& output)
{
    // Indices are written without a check against reservedSize, so each output list needs room for
    // its full rendererCount. The plane test fills the list first, then the per-node test thins
    // it.
    for (int k = 0; k < kVisibleListCount; ++k)
    {
        const RendererCullData& data = parameters.renderers[k];
        IndexList& list = output.visible[k];
        int size = 0;
        for (int i = 0; i < data.rendererCount; ++i)
            if (!HasNaN(data.bounds[i]) &&
                IntersectAABBPlaneBounds(data.bounds[i], parameters.cullingPlanes, parameters.cullingPlaneCount))
                list[size++] = i;
        list.size = size;
        ProcessIndexListIsNodeVisible(list, data.nodes, data.bounds, parameters);
    }
}

namespace
{
// The shadow flag goes too, because shadow caster culling builds on the camera's query result, and
// there is none to build on here. The parameters are changed in place so that later steps see it.
void SwitchOcclusionOff(SceneCullingParameters& parameters)
{
    parameters.useOcclusionCulling = false;
    parameters.useShadowCasterCulling = false;
}
}  // namespace

void ExtractUmbraCameraTransformFromCullingParameters(const CullingParameters& parameters,
                                                      OcclusionKit::CameraTransform& camera)
{
    // Six planes or fewer set no clip planes. With 8 planes, entries 6 and 7 become user planes 0
    // and 1; the clamp to kMaxPlanes keeps the count within the four slots of the local array.
    if (parameters.cullingPlaneCount >= 7)
    {
        OcclusionKit::Plane planes[CullingParameters::kMaxPlanes - 6];
        const int count = std::min(parameters.cullingPlaneCount, static_cast<int>(CullingParameters::kMaxPlanes)) - 6;
        for (int i = 0; i < count; ++i)
        {
            planes[i].normal = ToOcclusionKit(parameters.cullingPlanes[6 + i].normal);
            planes[i].distance = parameters.cullingPlanes[6 + i].distance;
        }
        camera.setUserClipPlanes(planes, count);
    }
    camera.set(parameters.worldToClipMatrix.GetPtr(), ToOcclusionKit(parameters.position), 0, 0);
}

void CullSceneWithUmbra(SceneCullingParameters& parameters, CullingOutput& output)
{
    OcclusionKit::QueryExt* query = parameters.umbraQuery;
    OcclusionKit::Visibility* visibility = output.umbraVisibility;
    if (query == nullptr || visibility == nullptr)
    {
        SwitchOcclusionOff(parameters);
        CullSceneWithoutUmbra(parameters, output);
        return;
    }
    OcclusionKit::CameraTransform camera;
    ExtractUmbraCameraTransformFromCullingParameters(parameters, camera);
    query->setDebugRenderer(parameters.umbraDebugRenderer);
    const int code = query->queryPortalVisibility(parameters.umbraDebugFlags | OcclusionKit::QueryExt::QUERYFLAG_PORTAL_CULLING,
                                                  *visibility, camera, 0.0f, -1.0f, nullptr, 0, 1);
    // No answer for this camera (outside the data, or a query the kit
    // refused): the frustum alone.
    if (code != OcclusionKit::QueryExt::ERROR_OK)
    {
        // The frustum path sets the size of all five lists again, so nothing a failed query left
        // in list 0 survives.
        SwitchOcclusionOff(parameters);
        CullSceneWithoutUmbra(parameters, output);
        return;
    }
    // The static block: the query's visible objects, whose indices are the
    // block's node indices and already fill list 0.
    IndexList& statics = output.visible[kStaticRenderers];
    OcclusionKit::IndexList& objects = *visibility->getOutputObjects();
    // Only the size has to be taken over, since both lists share one index array. It is clamped so
    // that the filter below stays inside that array.
    statics.size = std::min(objects.getSize(), statics.reservedSize);
    const RendererCullData& staticData = parameters.renderers[kStaticRenderers];
    ProcessIndexListIsNodeVisible(statics, staticData.nodes, staticData.bounds, parameters);
    // Filtering shortened the shared array, so the kit's list must get the new size as well.
    // Otherwise the visibility object, which shadow caster culling reads later, would still count
    // entries past the filtered end.
    objects.setSize(statics.size);

    const OcclusionKit::OcclusionBuffer& buffer = *visibility->getOutputBuffer();
    // These lists are not in the query's object list, so their boxes are tested against the
    // occlusion buffer. The query above must have succeeded first, because it fills that buffer.
    for (int k = kDynamicRenderers; k < kVisibleListCount; ++k)
    {
        const RendererCullData& data = parameters.renderers[k];
        IndexList& list = output.visible[k];
        int size = 0;
        for (int i = 0; i < data.rendererCount; ++i)
        {
            const AABB& box = data.bounds[i];
            if (HasNaN(box))
                continue;
            const OcclusionKit::AABB corners = ToOcclusionKit(box);
            if (buffer.testAABBVisibility(corners.min, corners.max, 0))
                list[size++] = i;
        }
        list.size = size;
        ProcessIndexListIsNodeVisible(list, data.nodes, data.bounds, parameters);
    }
}

void CullShadowCastersWithUmbra(const SceneCullingParameters& parameters, CullingOutput& output)
{
    const CullingOutput* cameraOutput = parameters.sceneVisbilityForShadowCulling;
    OcclusionKit::QueryExt* query = parameters.umbraQuery;
    if (cameraOutput == nullptr || cameraOutput->umbraVisibility == nullptr || query == nullptr ||
        parameters.umbraTome == nullptr)
    {
        CullSceneWithoutUmbra(parameters, output);
        return;
    }
    OcclusionKit::CameraTransform camera;
    ExtractUmbraCameraTransformFromCullingParameters(parameters, camera);

    // The camera's visible dynamic objects of lists 1..4 as one list, each
    // list's indices shifted past the capacities of the lists before it.
    int offsets[kVisibleListCount] = {};
    int boxCount = 0;
    for (int k = kDynamicRenderers; k < kVisibleListCount; ++k)
    {
        // Offsets come from capacities, not from current sizes, so a slot's number does not depend
        // on what was visible. Capacities 100, 20, 5 and 8 give offsets 0, 100, 120 and 125 and a
        // boxCount of 133; index 7 of list 2 becomes 107.
        offsets[k] = boxCount;
        boxCount += cameraOutput->visible[k].reservedSize;
    }
    std::vector<int> visibleDynamic;
    for (int k = kDynamicRenderers; k < kVisibleListCount; ++k)
        for (int i = 0; i < cameraOutput->visible[k].size; ++i)
            visibleDynamic.push_back(offsets[k] + cameraOutput->visible[k][i]);
    const OcclusionKit::IndexList visibleList(visibleDynamic.data(), static_cast<int>(visibleDynamic.size()),
                                              static_cast<int>(visibleDynamic.size()));

    // Every object of lists 1..4 as the two corners of its box.
    std::vector<OcclusionKit::Vector3> points(static_cast<size_t>(boxCount) * 2);
    for (int k = kDynamicRenderers; k < kVisibleListCount; ++k)
    {
        const RendererCullData& data = parameters.renderers[k];
        // The smaller of the two counts keeps the reads inside this pass's bounds and the writes
        // inside the slots reserved for the list.
        const int count = std::min(data.rendererCount, cameraOutput->visible[k].reservedSize);
        for (int i = 0; i < count; ++i)
        {
            const OcclusionKit::AABB corners = ToOcclusionKit(data.bounds[i]);
            points[size_t(offsets[k] + i) * 2] = corners.min;
            points[size_t(offsets[k] + i) * 2 + 1] = corners.max;
        }
    }
    // Dynamic results arrive in the combined numbering and need a scratch array until they are
    // split up. Static results need no translation, so the kit writes them straight into output
    // list 0.
    std::vector<int> dynamicResult(static_cast<size_t>(boxCount));
    IndexList& statics = output.visible[kStaticRenderers];
    OcclusionKit::IndexList staticList(statics.indices, std::min(statics.reservedSize, parameters.renderers[0].rendererCount));
    OcclusionKit::IndexList dynamicList(dynamicResult.data(), boxCount);

    query->setDebugRenderer(parameters.umbraDebugRenderer);
    const OcclusionKit::ShadowCuller culler(parameters.umbraTome, cameraOutput->umbraVisibility,
                                            ToOcclusionKit(parameters.lightDir), points.data(), boxCount, &visibleList);
    // Data that asks more work than a query may do gives no answer: the
    // light's frustum alone decides, as without occlusion data.
    if (query->queryStaticShadowCasters(culler, staticList, 0, 1) != OcclusionKit::QueryExt::ERROR_OK ||
        query->queryDynamicShadowCasters(culler, dynamicList, points.data(), boxCount) !=
            OcclusionKit::QueryExt::ERROR_OK)
    {
        // This refills every list, so static results already written by the first query are
        // discarded when the second one fails.
        CullSceneWithoutUmbra(parameters, output);
        return;
    }

    statics.size = staticList.getSize();
    // The loop below appends to these lists, so they must start empty.
    for (int k = kDynamicRenderers; k < kVisibleListCount; ++k)
        output.visible[k].size = 0;
    for (int n = 0; n < dynamicList.getSize(); ++n)
    {
        const int index = dynamicList[n];
        // Finds the last list whose offset is not above the index. With offsets 0, 100, 120 and
        // 125, index 107 steps down from list 4 to list 2 and becomes 7 there. A list of zero
        // capacity shares its offset with the next one, and searching from the top picks the
        // later, non-empty list.
        int k = kVisibleListCount - 1;
        while (k > kDynamicRenderers && offsets[k] > index)
            --k;
        IndexList& list = output.visible[k];
        // Drops a slot that lies between a list's renderer count and its reserved capacity, since
        // no node stands behind it.
        if (list.size < list.reservedSize && index - offsets[k] < parameters.renderers[k].rendererCount)
            list[list.size++] = index - offsets[k];
    }
    // The queries know nothing of layers, LOD levels or pending removal, so all five lists still
    // go through the per-node test, this time with the light's parameters.
    for (int k = 0; k < kVisibleListCount; ++k)
        ProcessIndexListIsNodeVisible(output.visible[k], parameters.renderers[k].nodes, parameters.renderers[k].bounds,
                                      parameters);
}
