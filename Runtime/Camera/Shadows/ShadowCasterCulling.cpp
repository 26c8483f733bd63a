// Caster volumes, caster selection and per-cascade caster visibility.
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"

#include <algorithm>
#include <cmath>

#include "External/facetry/Library/IntShader.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ComponentHelpers.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

const bool s_AlreadyTestedNone[6] = {false, false, false, false, false, false};

namespace
{
// Side planes in an order where neighbours share an edge: left, bottom,
// right, top.
const int camera4Sides[4] = {0, 2, 1, 3};
const int cameraNearFar[2] = {4, 5};
const Vector3f kClipDirections[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0),  Vector3f(0, -1, 0),
                                     Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
}  // namespace

bool AddShadowCasterCullPlane(const Plane planes[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                              float nearScale, float farScale, int planeA, int planeB, int planeC, int lightType,
                              const Vector3f& lightVector, Plane& outPlane)
{
    const Vector3f q0 = kClipDirections[planeA] + kClipDirections[planeB] - kClipDirections[planeC];
    const Vector3f q1 = kClipDirections[planeA] + kClipDirections[planeB] + kClipDirections[planeC];
    const Vector3f w0 = ProjectPoint(clipToWorld, q0);
    const Vector3f w1 = ProjectPoint(clipToWorld, q1);
    const Vector3f p0 = eyePos + (w0 - eyePos) * (q0.z < 0.0f ? nearScale : farScale);
    const Vector3f p1 = eyePos + (w1 - eyePos) * (q1.z < 0.0f ? nearScale : farScale);

    Vector3f normal;
    if (lightType == kLightDirectional)
    {
        if (p0 == p1)
            return false;
        const Vector3f edge = Normalize(p1 - p0);
        const Vector3f m = Cross(edge, lightVector);
        const float length = Magnitude(m);
        if (length < 0.001f)
            return false;
        normal = m / length;
    }
    else
    {
        const Vector3f m = Cross(p1 - p0, lightVector - p0);
        const float length = Magnitude(m);
        // The light on the edge's line: no plane, which keeps the volume
        // conservative.
        if (!(length > 0.0f))
            return false;
        normal = m / length;
    }
    if (Dot(normal, planes[planeA].normal + planes[planeB].normal) < 0.0f)
        normal = normal * -1.0f;
    outPlane = Plane(normal, -Dot(normal, p0));
    return true;
}

void CalculateShadowCasterCull(const Plane planes[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                               float nearScale, float farScale, int lightType, const Vector3f& lightVector,
                               ShadowCasterCull& out, const bool alreadyTested[6])
{
    bool keep[6];
    bool usable[6];
    Plane adjusted[6];
    out.planeCount = 0;
    for (int i = 0; i < 6; ++i)
    {
        adjusted[i] = planes[i];
        if (lightType == kLightDirectional)
        {
            usable[i] = true;
            keep[i] = Dot(planes[i].normal, lightVector) < 0.0f;
        }
        else
        {
            const float s = Dot(planes[i].normal, lightVector) + planes[i].distance;
            if (s <= -0.01f)
            {
                keep[i] = false;
                usable[i] = true;
            }
            else
            {
                keep[i] = true;
                usable[i] = s >= 0.01f;
                if (s < 0.0f)
                    adjusted[i].distance -= s;
            }
        }
    }
    for (int i = 0; i < 6 && out.planeCount < ShadowCasterCull::kMaxPlanes; ++i)
    {
        if (keep[i] && !alreadyTested[i])
            out.planes[out.planeCount++] = adjusted[i];
    }
    for (int j = 0; j < 4 && out.planeCount < ShadowCasterCull::kMaxPlanes; ++j)
    {
        const int a = camera4Sides[j];
        const int b = camera4Sides[(j + 1) % 4];
        if (alreadyTested[a] || keep[a] == keep[b] || !usable[a] || !usable[b])
            continue;
        if (AddShadowCasterCullPlane(adjusted, clipToWorld, eyePos, nearScale, farScale, a, b, kPlaneFrustumFar,
                                     lightType, lightVector, out.planes[out.planeCount]))
            ++out.planeCount;
    }
    for (int k = 0; k < 2; ++k)
    {
        const int a = cameraNearFar[k];
        if (alreadyTested[a])
            continue;
        for (int l = 0; l < 4 && out.planeCount < ShadowCasterCull::kMaxPlanes; ++l)
        {
            const int b = camera4Sides[l];
            const int c = camera4Sides[(l + 1) % 4];
            if (keep[a] == keep[b] || !usable[a] || !usable[b])
                continue;
            if (AddShadowCasterCullPlane(adjusted, clipToWorld, eyePos, nearScale, farScale, a, b, c, lightType,
                                         lightVector, out.planes[out.planeCount]))
                ++out.planeCount;
        }
    }
}

void CalculateShadowCasterCull(const Plane planes[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                               float nearScale, float farScale, int lightType, const Transform& lightTransform,
                               ShadowCasterCull& out)
{
    const Vector3f lightVector = lightType == kLightDirectional ? lightTransform.TransformDirection(Vector3f::zAxis)
                                                                : lightTransform.GetPosition();
    CalculateShadowCasterCull(planes, clipToWorld, eyePos, nearScale, farScale, lightType, lightVector, out,
                              s_AlreadyTestedNone);
}

ShadowCullingOutput::ShadowCullingOutput(const ShadowSceneCullingParameters& parameters)
{
    for (int k = 0; k < kVisibleListCount; ++k)
    {
        const int size = std::max(parameters.renderers[k].size, 0);
        m_Storage[k].assign(static_cast<size_t>(size), 0);
        m_Output.visible[k] = IndexList(m_Storage[k].data(), 0, size);
    }
}

void CullSceneWithCustomPlanes(const ShadowSceneCullingParameters& parameters, const Plane* planes, int planeCount,
                               CullingOutput& output)
{
    for (int k = 0; k < kVisibleListCount; ++k)
    {
        const ShadowRendererList& list = parameters.renderers[k];
        IndexList& visible = output.visible[k];
        visible.size = 0;
        for (int i = 0; i < list.size && visible.size < visible.reservedSize; ++i)
        {
            const SceneNode& node = list.nodes[i];
            if (node.renderer == nullptr || node.removalPending ||
                !IsNodeLODVisible(node, parameters.lodMasks, parameters.lodGroupCount))
                continue;
            if (IntersectAABBPlaneBounds(list.bounds[i], planes, planeCount))
                visible[visible.size++] = i;
        }
    }
}

bool CullCastersCommon(const ShadowCullContext& context, const SceneNode& node, const AABB& bounds)
{
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || !renderer->GetCastShadows())
        return false;
    if (context.excludeLightmapped && renderer->IsLightmappedForShadows())
        return false;
    if ((context.cullingMask & (1u << (node.layer & 31))) == 0)
        return false;
    // Bounds that are not numbers would make the light's whole fit NaN and
    // take every shadow of the light with them.
    const float values[6] = {bounds.m_Center.x, bounds.m_Center.y, bounds.m_Center.z,
                             bounds.m_Extent.x, bounds.m_Extent.y, bounds.m_Extent.z};
    for (float value : values)
    {
        if (!std::isfinite(value))
            return false;
    }
    const ShadowCullData& data = *context.shadowCullData;
    const float distance = data.layerCullDistances[node.layer & 31];
    if (distance == 0.0f)
        return true;
    if (data.layerCullSpherical)
        return SqrMagnitude(data.eyePos - bounds.m_Center) <= distance * distance;
    const Plane farPlane(data.shadowCullPlanes[kPlaneFrustumFar].normal, data.baseFarDistance + distance);
    return IntersectAABBPlaneBounds(bounds, &farPlane, 1);
}

namespace
{
// Keeps the indices for which keep() is true, in order.
template <class Keep>
void FilterList(IndexList& list, const ShadowRendererList& renderers, Keep keep)
{
    int kept = 0;
    for (int i = 0; i < list.size; ++i)
    {
        const int index = list[i];
        if (keep(renderers.nodes[index], renderers.bounds[index]))
            list[kept++] = index;
    }
    list.size = kept;
}
}  // namespace

void CullShadowCasters(const Light& light, const ShadowCullData& cullData, bool excludeLightmapped,
                       CullingOutput& output)
{
    // Without renderer lists, or with no shadowed range (a distance of 0
    // or not a number), there is nothing to cast into.
    if (cullData.sceneCullParameters == nullptr || !(cullData.shadowDistance > 0.0f))
    {
        for (IndexList& list : output.visible)
            list.size = 0;
        return;
    }
    const ShadowSceneCullingParameters& scene = *cullData.sceneCullParameters;
    Transform* transform = GetTransformOf(light);
    const int type = light.GetType();
    ShadowCasterCull cull;
    if (transform != nullptr)
        CalculateShadowCasterCull(cullData.shadowCullPlanes, cullData.clipToWorld, cullData.eyePos, 1.0f,
                                  cullData.farPlaneScale, type, *transform, cull);
    else
        CalculateShadowCasterCull(cullData.shadowCullPlanes, cullData.clipToWorld, cullData.eyePos, 1.0f,
                                  cullData.farPlaneScale, type, type == kLightDirectional ? Vector3f::zAxis : Vector3f::zero,
                                  cull, s_AlreadyTestedNone);
    // A directional light's casters come from the camera's occlusion
    // results while the camera's culling keeps them (those whose shadow
    // falls into what it sees); every other light takes the frustum path.
    const SceneCullingParameters* cameraScene = scene.cameraSceneCullParameters;
    if (type == kLightDirectional && cameraScene != nullptr && cameraScene->useShadowCasterCulling)
    {
        SceneCullingParameters casters = *cameraScene;
        const int planeCount = std::clamp(cull.planeCount, 0, static_cast<int>(CullingParameters::kMaxPlanes));
        for (int i = 0; i < planeCount; ++i)
            casters.cullingPlanes[i] = cull.planes[i];
        casters.cullingPlaneCount = planeCount;
        // The per-layer distances are the common test's below.
        casters.layerCull = kLayerCullNone;
        casters.lightDir = transform != nullptr ? transform->TransformDirection(Vector3f(0, 0, -1)) : Vector3f::zAxis;
        CullShadowCastersWithUmbra(casters, output);
    }
    else
        CullSceneWithCustomPlanes(scene, cull.planes, cull.planeCount, output);

    const uint32_t cameraMask = cullData.camera != nullptr ? cullData.camera->GetCullingMask() : 0xFFFFFFFFu;
    const ShadowCullContext context{&cullData, excludeLightmapped, cameraMask & light.GetCullingMask()};
    if (type == kLightDirectional)
    {
        for (int k = 0; k < kVisibleListCount; ++k)
            FilterList(output.visible[k], scene.renderers[k],
                       [&](const SceneNode& node, const AABB& box) { return CullCastersCommon(context, node, box); });
    }
    else if (type == kLightSpot)
    {
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0001f, light.GetRange());
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1, 1, -1));
        projection *= flip;
        const Matrix4x4f view = transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
        Matrix4x4f lightClip = projection;
        lightClip *= view;
        Plane planes[6];
        ExtractProjectionPlanes(lightClip, planes);
        for (int k = 0; k < kVisibleListCount; ++k)
            FilterList(output.visible[k], scene.renderers[k], [&](const SceneNode& node, const AABB& box) {
                if (!CullCastersCommon(context, node, box) || !IntersectAABBFrustumFull(box, planes))
                    return false;
                node.renderer->GetWorldAABB();
                const TransformInfo& info = node.renderer->GetTransformInfo();
                Matrix4x4f objectClip = lightClip;
                objectClip *= info.worldMatrix;
                Plane objectPlanes[6];
                ExtractProjectionPlanes(objectClip, objectPlanes);
                return IntersectAABBFrustumFull(info.localAABB, objectPlanes);
            });
    }
    else if (type == kLightPoint)
    {
        const Sphere sphere(transform != nullptr ? transform->GetPosition() : Vector3f::zero, light.GetRange());
        for (int k = 0; k < kVisibleListCount; ++k)
            FilterList(output.visible[k], scene.renderers[k], [&](const SceneNode& node, const AABB& box) {
                return CullCastersCommon(context, node, box) && IntersectAABBSphere(box, sphere);
            });
    }
}

namespace
{
// The shader and sub-shader a slot casts with, false when it casts nothing.
bool ChooseCasterShader(const ShaderReplaceData& replace, Shader* shader, Shader*& outShader, int& outSubShader)
{
    if (replace.replacementShader == nullptr)
    {
        outShader = shader;
        outSubShader = shader->GetActiveSubShaderIndex();
        return true;
    }
    if (!replace.replacementTagSet)
    {
        outShader = replace.replacementShader;
        outSubShader = 0;
        return true;
    }
    const Facetry::IntShader* runtime = shader->GetRuntimeShader();
    const int value = runtime != nullptr ? runtime->GetTag(replace.replacementTagID, true) : -1;
    if (value < 0)
        return false;
    const int subShader = replace.replacementShader->GetSubShaderWithTagValue(replace.replacementTagID, value);
    if (subShader == -1)
        return false;
    outShader = replace.replacementShader;
    outSubShader = subShader;
    return true;
}
}  // namespace

void GenerateShadowCasterParts(const Light& light, const ShadowCullData& cullData, const CullingOutput& output,
                               MinMaxAABB& casterBounds, ShadowCasters& casters, ShadowCasterParts& parts)
{
    if (cullData.sceneCullParameters == nullptr)
        return;
    const ShadowSceneCullingParameters& scene = *cullData.sceneCullParameters;
    const bool directional = light.GetType() == kLightDirectional;
    for (int k = 0; k < kVisibleListCount; ++k)
    {
        const IndexList& list = output.visible[k];
        for (int n = 0; n < list.size; ++n)
        {
            const int index = list[n];
            const SceneNode& node = scene.renderers[k].nodes[index];
            const AABB& box = scene.renderers[k].bounds[index];
            const bool inView = directional && IntersectAABBFrustumFull(box, cullData.cameraCullPlanes);
            BaseRenderer* renderer = node.renderer;
            const int first = static_cast<int>(parts.size());
            const int materialCount = renderer->GetMaterialCount();
            for (int i = 0; i < materialCount; ++i)
            {
                Vexel::Material* material = renderer->GetMaterial(i);
                if (material == nullptr || material->GetShader() == nullptr)
                    continue;
                Shader* shader = nullptr;
                int subShader = 0;
                if (!ChooseCasterShader(cullData.shaderReplace, material->GetShader(), shader, subShader))
                    continue;
                if (shader->GetShadowCasterPassToUse(subShader) == nullptr)
                    continue;
                parts.push_back(ShadowCasterPartData{renderer->GetSubsetIndex(i), subShader, shader, material});
            }
            const int end = static_cast<int>(parts.size());
            if (end == first)
                continue;
            casters.push_back(ShadowCasterData{&node, &box, first, end, 1u});
            if (inView)
            {
                casterBounds.Encapsulate(box.m_Center - box.m_Extent);
                casterBounds.Encapsulate(box.m_Center + box.m_Extent);
            }
        }
    }
}

void CullDirectionalCascades(ShadowCasters& casters, const ShadowCascadeInfo cascades[4], int cascadeCount,
                             const Quaternionf& lightRotation, const Vector3f& lightDirection,
                             const ShadowCullData& cullData)
{
    const bool stable = GetShadowQuality().projection == 1;
    if (!stable && cascadeCount == 1)
        return;
    Matrix4x4f rotation;
    QuaternionToMatrix(lightRotation, rotation);
    const Vector3f axisX(rotation[0], rotation[1], rotation[2]);
    const Vector3f axisY(rotation[4], rotation[5], rotation[6]);

    Vector3f sphere2D[4];
    ShadowCasterCull volumes[4];
    for (int i = 0; i < cascadeCount; ++i)
    {
        const ShadowCascadeInfo& cascade = cascades[i];
        if (!cascade.enabled)
            continue;
        if (stable)
            sphere2D[i] = Vector3f(Dot(axisX, cascade.sphereCenter), Dot(axisY, cascade.sphereCenter),
                                   cascade.sphereRadius);
        if (cascadeCount == 1)
        {
            volumes[i].planeCount = 0;
            continue;
        }
        Plane planes[6];
        std::copy(cullData.shadowCullPlanes, cullData.shadowCullPlanes + 6, planes);
        const float cameraNear = cullData.camera != nullptr ? cullData.camera->GetNear() : cullData.projectionNear;
        // The near plane's distance is the negated distance along the view:
        // moving it forward to the cascade's start lowers it.
        planes[kPlaneFrustumNear].distance -= cascade.minViewDistance - cameraNear;
        planes[kPlaneFrustumFar].distance += cascade.maxViewDistance - cullData.shadowDistance;
        const bool tested[6] = {true, true, true, true, i == 0, i == cascadeCount - 1};
        CalculateShadowCasterCull(planes, cullData.clipToWorld, cullData.eyePos,
                                  cascade.minViewDistance / cullData.projectionNear,
                                  cascade.maxViewDistance / cullData.projectionFar, kLightDirectional, lightDirection,
                                  volumes[i], tested);
    }

    const uint32_t all = (1u << cascadeCount) - 1u;
    for (ShadowCasterData& caster : casters)
    {
        uint32_t visible = all;
        const AABB& box = *caster.worldAABB;
        if (stable)
        {
            const float r = Magnitude(box.m_Extent);
            const float px = Dot(axisX, box.m_Center);
            const float py = Dot(axisY, box.m_Center);
            for (int j = 0; j < cascadeCount; ++j)
            {
                if (!cascades[j].enabled)
                    continue;
                const float dx = px - sphere2D[j].x;
                const float dy = py - sphere2D[j].y;
                const float reach = r + sphere2D[j].z;
                if (dx * dx + dy * dy > reach * reach)
                    visible &= ~(1u << j);
            }
        }
        if (cascadeCount >= 2)
        {
            for (int j = 0; j < cascadeCount; ++j)
            {
                if (!cascades[j].enabled || (visible & (1u << j)) == 0)
                    continue;
                if (!IntersectAABBPlaneBounds(box, volumes[j].planes, volumes[j].planeCount))
                    visible &= ~(1u << j);
            }
        }
        caster.visibleCascades = visible;
    }
}
