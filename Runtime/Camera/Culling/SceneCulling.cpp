// Scene culling over plain node and bounds arrays (see SceneCulling.h).
#include "Runtime/Camera/Culling/SceneCulling.h"

#include <cmath>

#include "Runtime/Camera/CameraUtil.h"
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

bool IsLayerDistanceVisible(const AABB& bounds, const SceneCullingParameters& parameters, uint32_t layer)
{
    const float distance = parameters.layerFarCullDistances[layer];
    switch (parameters.layerCull)
    {
        case kLayerCullSpherical:
            return distance == 0.0f || SqrMagnitude(bounds.m_Center - parameters.position) <= distance * distance;
        case kLayerCullPlanar:
        {
            const Plane farPlane(parameters.cullingPlanes[kPlaneFrustumFar].normal, distance);
            return IntersectAABBPlaneBounds(bounds, &farPlane, 1);
        }
        default: return true;
    }
}
}  // namespace

bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters)
{
    const uint32_t layer = node.layer;
    if (layer >= 32 || (parameters.cullingMask & (1u << layer)) == 0)
        return false;
    if (node.renderer == nullptr || node.removalPending)
        return false;
    if (node.lodLevelMask != 0)
    {
        // A group index past the masks would read outside them; such a
        // node has no selection this camera knows and is not drawn.
        if (node.lodGroupIndex >= static_cast<uint32_t>(parameters.lodGroupCount) ||
            (parameters.lodMasks[node.lodGroupIndex] & node.lodLevelMask) == 0)
            return false;
    }
    return IsLayerDistanceVisible(bounds, parameters, layer);
}

void ProcessIndexListIsNodeVisible(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                                   const SceneCullingParameters& parameters)
{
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

void CullSceneWithUmbra(SceneCullingParameters& parameters, CullingOutput& output)
{
    // There is no occlusion kit to query: treat it as the query that gives
    // no answer, which switches occlusion off for the rest of this camera.
    parameters.useOcclusionCulling = false;
    parameters.useShadowCasterCulling = false;
    CullSceneWithoutUmbra(parameters, output);
}

void CullShadowCastersWithUmbra(const SceneCullingParameters& parameters, CullingOutput& output)
{
    CullSceneWithoutUmbra(parameters, output);
}
