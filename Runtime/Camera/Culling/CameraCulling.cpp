// Culling of one camera: validity, the rendering path, the culling pass
// over the scene's renderer lists (layer mask and frustum planes), the
// camera's active lights and each visible node's lights.
#include <cmath>

#include "External/facetry/Library/ShaderTags.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    if (!(v.width > 1e-5f) || !(v.height > 1e-5f))
        return false;
    if (v.x >= 1.0f || v.x + v.width <= 0.0f || v.y >= 1.0f || v.y + v.height <= 0.0f)
        return false;
    if (!(m_NearClip < m_FarClip))
        return false;
    if (!GetOrthographic())
    {
        if (!(m_NearClip > 0.0f) || !(std::fabs(m_FieldOfView) >= 1e-6f))
            return false;
    }
    else if (!(std::fabs(m_OrthographicSize) >= 1e-6f))
        return false;
    return true;
}

int Camera::CalculateRenderingPath() const
{
    int path = m_RenderingPath;
    if (path == -1)
        path = GetPlayerSettingsPtr() != nullptr ? GetPlayerSettingsPtr()->GetRenderingPathRuntime() : kRenderPathForward;
    if (path == kRenderPathPrePass && !(gGraphicsCaps.hasPrePassRenderLoop && !GetOrthographic()))
        path = kRenderPathForward;
    if (path == kRenderPathForward && gGraphicsCaps.shaderLevel < 20)
        path = kRenderPathVertex;
    return path;
}

void Camera::Cull(CullResults& results)
{
    CameraCullingParameters parameters(*this, kCullFlagNeedsLighting |
                                                  (m_OcclusionCulling != 0 ? kCullFlagOcclusionCull : 0));
    CustomCull(parameters, results);
}

void Camera::StandaloneCull(Shader* replacementShader, const std::string& replacementTag, CullResults& results)
{
    CameraCullingParameters parameters(*this, kCullFlagNeedsEvenIfInactive | kCullFlagNeedsLighting |
                                                  (m_OcclusionCulling != 0 ? kCullFlagOcclusionCull : 0));
    if (replacementShader != nullptr)
    {
        parameters.replacementShader = replacementShader;
        parameters.replacementTagID = Facetry::GetShaderTagID(replacementTag.c_str());
        parameters.replacementTagSet = !replacementTag.empty();
    }
    CustomCull(parameters, results);
}

namespace
{
void CullList(const SceneCullingParameters& parameters, const RendererCullData& list, IndexList& out)
{
    for (int i = 0; i < list.rendererCount; ++i)
    {
        const SceneNode& node = list.nodes[i];
        if (node.renderer == nullptr || node.removalPending)
            continue;
        if (node.layer >= 32 || (parameters.cullingMask & (1u << node.layer)) == 0)
            continue;
        if (!IntersectAABBPlaneBounds(list.bounds[i], parameters.cullingPlanes, parameters.cullingPlaneCount))
            continue;
        out[out.size++] = i;
    }
}

bool LightTouchesBounds(const ActiveLight& light, const AABB& bounds)
{
    if (light.lightType == kLightDirectional)
        return true;
    return IntersectAABBAABB(light.boundingBox, bounds);
}

// The active lights: directional lights first (the first one is the main
// light), then spot and point lights whose range reaches the frustum.
void FindActiveLights(const SceneCullingParameters& parameters, ActiveLights& out)
{
    for (int pass = 0; pass < 3; ++pass)
    {
        const int type = pass == 0 ? kLightDirectional : pass == 1 ? kLightSpot : kLightPoint;
        for (Light* light = GetLightManager().GetFirstLight(); light != nullptr; light = light->m_ListNext)
        {
            if (light->GetType() != type || (light->GetCullingMask() & parameters.cullingMask) == 0)
                continue;
            ActiveLight active;
            active.light = light;
            active.lightType = type;
            active.cullingMask = light->GetCullingMask();
            active.lightRenderMode = light->GetRenderMode();
            active.hasCookie = light->GetCookie() != nullptr;
            if (type != kLightDirectional)
            {
                const float range = light->GetRange();
                active.boundingBox = AABB(light->GetWorldPosition(), Vector3f(range, range, range));
                if (!IntersectAABBPlaneBounds(active.boundingBox, parameters.cullingPlanes,
                                              parameters.cullingPlaneCount))
                    continue;
            }
            out.lights.push_back(active);
            if (type == kLightDirectional)
                ++out.numDirLights;
            else if (type == kLightSpot)
                ++out.numSpotLights;
            else
                ++out.numPointLights;
        }
    }
    out.hasMainLight = out.numDirLights > 0;
}
}  // namespace

void Camera::CustomCull(const CameraCullingParameters& parameters, CullResults& results)
{
    if (m_IsCulling)
    {
        DebugStringToFile("Recursive culling with the same camera is not possible.", 0, "", __LINE__, kLogModeError,
                          GetInstanceID());
        return;
    }
    if (!IsValidToRender())
        return;
    MessageData none;
    SendMessageAny(kPreCull, none);
    if (!(IsActive() && GetEnabled()) && (parameters.cullFlag & kCullFlagNeedsEvenIfInactive) == 0)
        return;
    m_IsCulling = true;

    Vexel::Scene& scene = Vexel::GetScene();
    scene.RecalculateDirtyBounds();
    SceneCullingParameters& cull = results.sceneCullParameters;
    cull.renderers[kStaticRenderers] = {scene.GetStaticBoundingBoxes(), scene.GetStaticSceneNodes(),
                                        scene.GetStaticObjectCount()};
    cull.renderers[kDynamicRenderers] = {scene.GetDynamicBoundingBoxes(), scene.GetDynamicSceneNodes(),
                                         scene.GetDynamicObjectCount()};
    IntermediateRenderers& sceneIntermediate = scene.GetIntermediateRenderers();
    cull.renderers[kSceneIntermediate] = {sceneIntermediate.GetBoundingBoxes(), sceneIntermediate.GetSceneNodes(),
                                          static_cast<int>(sceneIntermediate.GetRendererCount())};
    cull.renderers[kCameraIntermediate] = {m_IntermediateRenderers->GetBoundingBoxes(),
                                           m_IntermediateRenderers->GetSceneNodes(),
                                           static_cast<int>(m_IntermediateRenderers->GetRendererCount())};
    cull.renderers[kTreeRenderers] = RendererCullData();
    results.Init(cull.renderers);

    cull.worldToClipMatrix = GetWorldToClipMatrix();
    cull.position = GetPosition();
    ExtractProjectionPlanes(cull.worldToClipMatrix, cull.cullingPlanes);
    cull.cullingPlaneCount = kPlaneFrustumNum;
    cull.cullingMask = GetCullingMask();
    cull.isOrthographic = GetOrthographic();
    cull.layerCull = kLayerCullNone;
    cull.cullLights = (parameters.cullFlag & kCullFlagNeedsLighting) != 0;
    cull.cullPerObjectLights = cull.cullLights;
    cull.renderPath = CalculateRenderingPath();

    if (parameters.replacementShader != nullptr)
    {
        results.shaderReplaceData.replacementShader = parameters.replacementShader;
        results.shaderReplaceData.replacementTagID = parameters.replacementTagID;
        results.shaderReplaceData.replacementTagSet = parameters.replacementTagSet;
    }
    else if (Shader* shader = m_ReplacementShader)
    {
        results.shaderReplaceData.replacementShader = shader;
        results.shaderReplaceData.replacementTagID = Facetry::GetShaderTagID(m_ReplacementTag.c_str());
        results.shaderReplaceData.replacementTagSet = !m_ReplacementTag.empty();
    }

    for (int list = 0; list < kVisibleListCount; ++list)
        CullList(cull, cull.renderers[list], results.sceneCullingOutput.visible[list]);
    for (int list = 0; list < kVisibleListCount; ++list)
    {
        const IndexList& visible = results.sceneCullingOutput.visible[list];
        for (int i = 0; i < visible.size; ++i)
        {
            VisibleNode& node = results.nodes.push_back();
            node = VisibleNode();
            node.renderer = cull.renderers[list].nodes[visible[i]].renderer;
        }
    }
    for (VisibleNode& node : results.nodes)
    {
        node.renderer->GetWorldAABB();
        node.SetTransformInfo(node.renderer->GetTransformInfo());
    }
    if (cull.cullLights)
    {
        FindActiveLights(cull, results.activeLights);
        results.forwardLightOffsets.resize_uninitialized(results.nodes.size() + 1);
        for (size_t i = 0; i < results.nodes.size(); ++i)
        {
            results.forwardLightOffsets[i] = static_cast<uint32_t>(results.forwardLightIndices.size());
            const VisibleNode& node = results.nodes[i];
            const uint32_t layerMask = 1u << (node.renderer->GetLayer() & 31);
            for (size_t l = 0; l < results.activeLights.lights.size(); ++l)
            {
                const ActiveLight& light = results.activeLights.lights[l];
                if ((light.cullingMask & layerMask) != 0 && LightTouchesBounds(light, node.worldAABB))
                    results.forwardLightIndices.push_back(static_cast<uint32_t>(l));
            }
        }
        results.forwardLightOffsets[results.nodes.size()] = static_cast<uint32_t>(results.forwardLightIndices.size());
    }
    scene.NotifyVisible(results.sceneCullingOutput);
    results.isCulled = true;
    m_IsCulling = false;
}
