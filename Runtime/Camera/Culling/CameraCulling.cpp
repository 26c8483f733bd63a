// A camera's culling: validity, culling parameters and frustum planes, the
// rendering path, the scene culling parameters and the culling pass that
// fills the camera's CullResults.
#include <cmath>
#include <vector>

#include "External/facetry/Library/IntShader.h"
#include "External/facetry/Library/ShaderTags.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Misc/DestructionHold.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Deferred lighting draws a renderer in forward when one of its materials'
// shaders has no sub-shader for the deferred path.
bool RendererNeedsForward(const BaseRenderer& renderer)
{
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
    {
        // A material slot that is null, or whose material has no shader or no runtime shader, is
        // passed over, so it does not push the renderer into forward by itself.
        Vexel::Material* material = renderer.GetMaterial(i);
        Shader* shader = material != nullptr ? material->GetShader() : nullptr;
        Facetry::IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        // One such material is enough: the answer holds for the whole renderer, and the remaining
        // materials are not looked at.
        if (runtime != nullptr && runtime->GetSubShaderIndexForPath(3) == -1)
            return true;
    }
    return false;
}

// Stores the pointers without copying the arrays, so bounds and nodes have to stay alive and
// unmoved until the cull that reads the list has finished. Both arrays are indexed by the same
// renderer index.
void FillRendererList(RendererCullData& data, const AABB* bounds, const SceneNode* nodes, size_t count)
{
    data.bounds = bounds;
    data.nodes = nodes;
    data.rendererCount = static_cast<int>(count);
}
}  // namespace

bool Camera::IsValidToRender() const
{
    // The rectangle is in normalized screen units, where 0 to 1 is the whole target. A partly
    // visible one passes: x = -0.25 with width 0.5 ends at 0.25. With x = -0.5 the same width ends
    // exactly at 0 and is rejected, because touching an edge shows nothing.
    const Rectf& r = m_NormalizedViewPortRect;
    if (r.width <= 1e-5f || r.height <= 1e-5f)
        return false;
    if (r.x >= 1.0f || r.x + r.width <= 0.0f || r.y >= 1.0f || r.y + r.height <= 0.0f)
        return false;
    // Equal clip distances are refused too, since they leave no depth range to project.
    if (m_NearClip >= m_FarClip)
        return false;
    if (!GetOrthographic())
    {
        // A perspective projection divides by depth, so near must be above 0; an orthographic
        // camera skips this test and may have a near distance of zero or below. The size tests are
        // written as a negated >= so that a NaN field of view or orthographic size also fails.
        if (m_NearClip <= 0.0f || !(std::fabs(m_FieldOfView) >= 1e-6f))
            return false;
    }
    else if (!(std::fabs(m_OrthographicSize) >= 1e-6f))
        return false;
    // NaN settings fail every comparison above; they are no camera either.
    return r.width == r.width && r.height == r.height && m_NearClip == m_NearClip && m_FarClip == m_FarClip;
}

Shader* Camera::GetReplacementShader() const
{
    return m_ReplacementShader;
}

// Resolves the requested path to one the device and the projection can run. The two fallbacks form
// a chain and their order matters: an orthographic camera asking for pre-pass at shader level 10
// first drops to forward and then to vertex lit. Swapped, it would stop at forward.
int Camera::CalculateRenderingPath() const
{
    int path = m_RenderingPath;
    // -1 means the camera has no path of its own and takes the one from the player settings, or
    // forward when there are none.
    if (path == -1)
    {
        PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetRenderingPathRuntime() : kRenderPathForward;
    }
    if (path == kRenderPathPrePass && (!gGraphicsCaps.hasPrePassRenderLoop || GetOrthographic()))
        path = kRenderPathForward;
    if (path == kRenderPathForward && gGraphicsCaps.shaderLevel < 20)
        path = kRenderPathVertex;
    return path;
}

void Camera::CalculateFrustumPlanes(Plane* planes, const Matrix4x4f& worldToClip, float farDistance,
                                    float& baseFarDistance, bool forceExactNearFar) const
{
    // All six planes come from the matrix first; the code below replaces at most near and far, so
    // the side planes are the matrix's in either case.
    ExtractProjectionPlanes(worldToClip, planes);
    // With an explicitly set view the transform need not describe what the camera sees, so the
    // matrix planes are kept. The base is the far plane's distance with farDistance taken off, so
    // adding another distance gives a parallel far plane at that depth.
    if (!m_ViewFromTransform && !forceExactNearFar)
    {
        baseFarDistance = planes[kPlaneFrustumFar].distance - farDistance;
        return;
    }
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    // The camera looks along its negative z axis, so this third column points backwards. It is
    // normalized to drop scale, because the clip distances are in world units; an axis of almost
    // zero length becomes the zero vector instead of being divided by.
    Vector3f z(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    const float length = Magnitude(z);
    z = length > 1e-5f ? z / length : Vector3f::zero;
    const Vector3f p = GetPosition();
    // Both normals point into the frustum. With the camera at the origin, z = (0, 0, 1), near 0.3
    // and far 1000, a point 10 units ahead at z = -10 gives 10 - 0.3 = 9.7 for near and -10 + 1000
    // = 990 for far, both positive and so inside.
    planes[kPlaneFrustumNear] = Plane(-z, Dot(z, p) - m_NearClip);
    planes[kPlaneFrustumFar] = Plane(z, -Dot(z, p) + farDistance);
    // Matches the base of the branch above: the far plane's distance without farDistance.
    baseFarDistance = -Dot(z, p);
}

// Fills the parameters for a caller-supplied set of planes and switches layer distances off. A
// caller that wants them must set layerCull and the distances after this call, as
// CalculateCullingParameters does.
void Camera::CalculateCustomCullingParameters(CullingParameters& out, const Plane* planes, int planeCount) const
{
    out.lodPosition = GetPosition();
    out.lodFieldOfView = m_FieldOfView;
    out.orthoSize = m_OrthographicSize;
    out.cameraPixelHeight = static_cast<int>(GetCameraRect(false).height);
    // The count is clamped to 0..kMaxPlanes, so a negative count copies nothing and surplus planes
    // at the end are dropped rather than written past the array.
    const int count = planeCount < 0 ? 0 : (planeCount > CullingParameters::kMaxPlanes ? CullingParameters::kMaxPlanes
                                                                                          : planeCount);
    for (int i = 0; i < count; ++i)
        out.cullingPlanes[i] = planes[i];
    out.cullingPlaneCount = count;
    out.layerCull = kLayerCullNone;
    out.isOrthographic = GetOrthographic();
    out.cullingMask = GetCullingMask();
    out.worldToClipMatrix = GetWorldToClipMatrix();
    out.position = GetPosition();
}

// Uses the camera's own six frustum planes and then adds a far distance for each layer, either as
// a radius or as a plane offset, depending on m_SphericalLayerCulling.
void Camera::CalculateCullingParameters(CullingParameters& out) const
{
    Plane planes[6];
    const Matrix4x4f& worldToClip = GetWorldToClipMatrix();
    out.worldToClipMatrix = worldToClip;
    out.position = GetPosition();
    float baseFarDistance = 0.0f;
    CalculateFrustumPlanes(planes, worldToClip, m_FarClip, baseFarDistance, false);
    CalculateCustomCullingParameters(out, planes, 6);
    if (m_SphericalLayerCulling)
    {
        // Spherical distances are passed on unchanged, including 0; the fallback to the far clip
        // distance below belongs to planar culling.
        for (int layer = 0; layer < CullingParameters::kLayerCount; ++layer)
            out.layerFarCullDistances[layer] = m_LayerFarDistances[layer];
        out.layerCull = kLayerCullSpherical;
        return;
    }
    for (int layer = 0; layer < CullingParameters::kLayerCount; ++layer)
    {
        // A layer distance of 0 means the layer has none of its own and uses the camera's far clip
        // distance. Adding the base turns the distance into a plane offset: for a camera at z = 5
        // looking down negative z the base is -5, so a layer limit of 50 gives 45, and the plane
        // passes through z = -45, 50 units ahead.
        const float distance = m_LayerFarDistances[layer] != 0.0f ? m_LayerFarDistances[layer] : m_FarClip;
        out.layerFarCullDistances[layer] = baseFarDistance + distance;
    }
    out.layerCull = kLayerCullPlanar;
}

// Fills results.sceneCullParameters in dependent steps: the renderer lists first, then the index
// lists sized from them, then the planes and flags, and last the LOD masks, which are computed
// from the parameters set up to that point. The parameters point into results, so results must not
// be moved or have its arrays resized before the cull is over.
void Camera::PrepareSceneCullingParameters(const CameraCullingParameters& parameters, int renderingPath,
                                           CullResults& results)
{
    SceneCullingParameters& scene = results.sceneCullParameters;
    Vexel::Scene* registry = Vexel::GetScenePtr();
    // The scene's occlusion data once its static block is built, for a
    // camera that culls with it.
    const bool withOcclusion = (parameters.cullFlag & kCullWithOcclusion) != 0 && registry != nullptr &&
                               registry->GetUmbraQuery() != nullptr;
    scene.umbraTome = withOcclusion ? registry->GetUmbraTome() : nullptr;
    scene.umbraGateState = withOcclusion ? registry->GetGateState() : nullptr;
    scene.umbraQuery = withOcclusion ? registry->GetUmbraQuery() : nullptr;

    if (registry != nullptr)
    {
        FillRendererList(scene.renderers[kStaticRenderers], registry->GetStaticBoundingBoxes(),
                         registry->GetStaticSceneNodes(), static_cast<size_t>(registry->GetStaticObjectCount()));
        FillRendererList(scene.renderers[kDynamicRenderers], registry->GetDynamicBoundingBoxes(),
                         registry->GetDynamicSceneNodes(), static_cast<size_t>(registry->GetDynamicObjectCount()));
        IntermediateRenderers& sceneIntermediate = registry->GetIntermediateRenderers();
        FillRendererList(scene.renderers[kSceneIntermediate], sceneIntermediate.GetBoundingBoxes(),
                         sceneIntermediate.GetSceneNodes(), sceneIntermediate.GetRendererCount());
    }
    FillRendererList(scene.renderers[kCameraIntermediate], m_IntermediateRenderers->GetBoundingBoxes(),
                     m_IntermediateRenderers->GetSceneNodes(), m_IntermediateRenderers->GetRendererCount());
    // The terrains' near trees, kept by their tree renderers from frame to
    // frame, are culled like the scene's renderers.
    results.treeSceneNodes.clear();
    results.treeBoundingBoxes.clear();
    if (const ITerrainManager* terrains = GetITerrainManager())
    {
        // The vectors die at the end of this block, while the renderer list keeps bare pointers.
        // The contents are therefore copied into results, which lives as long as the parameters
        // that point at them.
        std::vector<SceneNode> treeNodes;
        std::vector<AABB> treeBounds;
        terrains->CollectTreeRenderers(treeNodes, treeBounds);
        results.treeSceneNodes.assign(treeNodes.data(), treeNodes.data() + treeNodes.size());
        results.treeBoundingBoxes.assign(treeBounds.data(), treeBounds.data() + treeBounds.size());
    }
    FillRendererList(scene.renderers[kTreeRenderers], results.treeBoundingBoxes.data(),
                     results.treeSceneNodes.data(), results.treeSceneNodes.size());

    // Has to follow the last FillRendererList, because each visible index list gets its capacity
    // from that list's rendererCount.
    results.Init(scene.umbraTome, scene.renderers);
    CalculateCullingParameters(scene);

    // A tome or a gate state alone is enough for occlusion culling of the view, but shadow casters
    // and lights need the tome. With just a gate state the first flag is true and the other two
    // are false.
    scene.useOcclusionCulling = scene.umbraTome != nullptr || scene.umbraGateState != nullptr;
    scene.useShadowCasterCulling = scene.useOcclusionCulling && scene.umbraTome != nullptr;
    scene.useLightOcclusionCulling = scene.useShadowCasterCulling;
    scene.passThrough[0] = parameters.passThrough[0];
    scene.passThrough[1] = parameters.passThrough[1];
    scene.sceneValue = 0;
    scene.sceneVisbilityForShadowCulling = &results.sceneCullingOutput;
    scene.cullLights = (parameters.cullFlag & kCullLightsAndShadows) != 0;

    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    switch (renderingPath)
    {
        case kRenderPathForward:
            // Lightmapped casters are left out of the shadow pass unless dual lightmaps are used
            // in forward; without lightmap settings they are left out as well.
            scene.excludeLightmappedShadowCasters = lightmaps == nullptr || !lightmaps->GetUseDualLightmapsInForward();
            scene.cullPerObjectLights = true;
            break;
        case kRenderPathPrePass:
        {
            scene.excludeLightmappedShadowCasters = false;
            bool anyNeedsForward = false;
            // Visibility is not known yet, so the lists are walked in full, not just what the
            // camera will see. The flag stored on each renderer is read again by CullLights to
            // decide which nodes get a light list.
            for (const RendererCullData& list : scene.renderers)
            {
                for (int i = 0; i < list.rendererCount; ++i)
                {
                    BaseRenderer* renderer = list.nodes[i].renderer;
                    // A node waiting for removal may point at a renderer that is going away, so it
                    // is skipped before the pointer is used.
                    if (renderer == nullptr || list.nodes[i].removalPending)
                        continue;
                    const bool needsForward = RendererNeedsForward(*renderer);
                    renderer->SetNeedsForward(needsForward);
                    anyNeedsForward |= needsForward;
                }
            }
            // When no renderer falls back to forward, nothing would read per-object light lists
            // and the work is saved.
            scene.cullPerObjectLights = anyNeedsForward;
            break;
        }
        default:
            scene.excludeLightmappedShadowCasters = false;
            scene.cullPerObjectLights = true;
            break;
    }
    scene.renderPath = renderingPath;

    LODGroupManager* lod = GetLODGroupManagerPtr();
    const int groupCount = lod != nullptr ? lod->GetLODGroupCount() : 0;
    // The arrays are left uninitialized and are handed to CalculateLODMasks to be filled. Their
    // pointers go into the scene parameters below, so a later resize would leave those dangling.
    results.lodMasks.resize_uninitialized(static_cast<size_t>(groupCount));
    results.lodFades.resize_uninitialized(static_cast<size_t>(groupCount));
    if (lod != nullptr && groupCount > 0)
        lod->CalculateLODMasks(scene, results.lodMasks.data(), results.lodFades.data());
    scene.lodMasks = results.lodMasks.data();
    scene.lodGroupCount = groupCount;
}

// Runs one complete cull: pre-cull message, terrain patches, dirty bounds, scene parameters,
// shader replacement, shadow setup, then the scene itself. Each early return comes before results
// is touched, and isValid is set at the very end, so a caller can tell from it whether the cull
// took place.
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
    Vexel::GameObject& gameObject = GetGameObject();
    MessageData none;
    gameObject.SendMessageAny(kPreCull, none);
    // The pre-cull callback may have disabled the camera or deactivated it.
    if (!((gameObject.IsActive() && GetEnabled()) || (parameters.cullFlag & kCullEvenIfInactive) != 0))
        return;
    // From here until the end a nested cull of this camera, for example from a render-object
    // callback, is refused by the check at the top.
    m_IsCulling = true;

    // Terrains hand this camera their patches as one-frame renderers before
    // the scene is culled.
    if (GetCullingMask() != 0)
        if (ITerrainManager* terrains = GetITerrainManager())
            terrains->CullAllTerrains(static_cast<int>(GetCullingMask()));
    // Comes after the terrains have added their patches and before the bounding box arrays are
    // handed to the culling parameters, so that the cull does not test stale boxes.
    if (Vexel::Scene* scene = Vexel::GetScenePtr())
        scene->RecalculateDirtyBounds();
    // The path is worked out after the pre-cull callback, so a change the callback makes to the
    // camera's settings applies to this cull.
    PrepareSceneCullingParameters(parameters, CalculateRenderingPath(), results);

    ShaderReplaceData& replace = results.shaderReplaceData;
    // A replacement shader in the parameters wins over the camera's own. With an empty tag
    // replacementTagSet is false, which tells an unset tag apart from the ID looked up for it.
    if (parameters.replacementShader != nullptr)
    {
        replace.replacementShader = parameters.replacementShader;
        replace.replacementTagID = parameters.replacementTagID;
        replace.replacementTagSet = parameters.replacementTagSet;
    }
    else if (Shader* shader = GetReplacementShader())
    {
        replace.replacementShader = shader;
        replace.replacementTagID = Facetry::GetShaderTagID(m_ReplacementTag.c_str());
        replace.replacementTagSet = !m_ReplacementTag.empty();
    }

    SceneCullingParameters& scene = results.sceneCullParameters;
    if (scene.cullLights)
    {
        // Ownership passes to results, whose destructor frees it with the same memory label.
        // CullLights also takes a non-null pointer as the sign that active lights should be
        // gathered, so this must be set before CullScene.
        ShadowCullData* shadowCullData = VX_NEW(ShadowCullData, kMemTempAlloc)();
        ShadowSceneCullingParameters& shadowScene = results.shadowSceneCullParameters;
        for (int k = 0; k < kVisibleListCount; ++k)
        {
            shadowScene.renderers[k].nodes = scene.renderers[k].nodes;
            shadowScene.renderers[k].bounds = scene.renderers[k].bounds;
            shadowScene.renderers[k].size = scene.renderers[k].rendererCount;
        }
        shadowScene.excludeLightmappedShadowCasters = scene.excludeLightmappedShadowCasters;
        shadowScene.lodMasks = scene.lodMasks;
        shadowScene.lodGroupCount = scene.lodGroupCount;
        // Directional shadow casters are culled with the camera's occlusion
        // results while its culling keeps them.
        shadowScene.cameraSceneCullParameters = scene.umbraQuery != nullptr ? &scene : nullptr;
        // Receives the address of the shadow parameters inside results, not of a local, so they
        // stay valid for as long as results does.
        SetupShadowCullData(*this, GetPosition(), replace, &shadowScene, *shadowCullData);
        results.shadowCullData = shadowCullData;
    }
    CullScene(scene, results);
    results.isValid = true;
    m_IsCulling = false;
}

void Camera::Cull(CullResults& results)
{
    // Render-object callbacks of the cull may destroy the camera.
    Vexel::DestructionHoldScope hold(*this);
    // Without kCullEvenIfInactive, a camera that is inactive or disabled after its pre-cull
    // message is not culled.
    CameraCullingParameters parameters(*this, kCullLightsAndShadows | (m_OcclusionCulling ? kCullWithOcclusion : 0));
    CustomCull(parameters, results);
}

void Camera::StandaloneCull(Shader* replacementShader, const std::string& replacementTag, CullResults& results)
{
    Vexel::DestructionHoldScope hold(*this);
    // The extra flag lets a disabled or inactive camera be culled on request; the validity and
    // recursion checks still apply.
    CameraCullingParameters parameters(
        *this, kCullEvenIfInactive | kCullLightsAndShadows | (m_OcclusionCulling ? kCullWithOcclusion : 0));
    // When no shader is passed the parameters stay as constructed, and CustomCull can still fall
    // back to the camera's own replacement shader.
    if (replacementShader != nullptr)
    {
        parameters.replacementShader = replacementShader;
        parameters.replacementTagID = Facetry::GetShaderTagID(replacementTag.c_str());
        parameters.replacementTagSet = !replacementTag.empty();
    }
    CustomCull(parameters, results);
}
