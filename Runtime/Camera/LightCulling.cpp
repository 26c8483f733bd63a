// Light culling of one camera and per-object light lists (see
// LightCulling.h).
#include "Runtime/Camera/LightCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/OcclusionKitConversions.h"
#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Values that are the same for every light in one culling pass. FindAndCullActiveLights fills them
// once, and SetupActiveLocalLight reads the plane, the far distance and the shadow flag.
struct LocalLightCullingParameters
{
    // The normal is the view direction and the plane passes through the eye, so a point's distance
    // to it is its depth along the view, negative behind the eye.
    Plane eyePlane;
    float farClipPlane = 0.0f;
    bool shadowRangeUsable = false;
    uint32_t cullingMask = 0;
};

// A spot or point light on its way through culling, with its bounding sphere (centre in xyz,
// radius in w) and its visibility fade. The light pointer is borrowed from the light manager's
// list.
struct LocalLight
{
    Light* light;
    Vector4f sphere;
    float fade;
};

// The lightmapping mode that rendering has to honour. A stored mode counts only once the light has
// really been baked, so a light set to auto but not yet baked yields 0 and is treated as fully
// realtime.
int LightmappingForRender(const Light& light)
{
    // An area light is reported as baked only (2), whatever its stored mode and baked flag say.
    if (light.GetType() == kLightArea)
        return 2;
    return light.GetActuallyLightmapped() ? light.GetLightmappingMode() : 0;
}

bool IsBakedOnly(const Light& light)
{
    return light.GetActuallyLightmapped() && light.GetLightmappingMode() == kLightmappingBakedOnly;
}

// Perceived brightness of a linear mix of the channels. The weights add up to 1, so white (1, 1,
// 1) gives 1.
float Luminance(const ColorRGBAf& c)
{
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

void SetupCommonFields(Light& light, ActiveLight& out)
{
    out.light = &light;
    out.lightInstanceID = light.GetInstanceID();
    out.lightmappingForRender = LightmappingForRender(light);
    out.cullingMask = light.GetCullingMask();
    out.hasCookie = light.GetCookie() != nullptr;
    out.lightRenderMode = light.GetRenderMode();
    out.lightType = light.GetType();
}

// A directional light reaches everywhere, so it gets an infinite box, the full normalised screen
// rectangle and full fade, and counts as inside the shadow range without a test.
void SetupActiveDirectionalLight(Light& light, ActiveLight& out)
{
    out = ActiveLight();
    SetupCommonFields(light, out);
    out.isVisibleInPrepass = true;
    const float inf = std::numeric_limits<float>::infinity();
    out.boundingBox = AABB(Vector3f::zero, Vector3f(inf, inf, inf));
    out.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    out.insideShadowRange = true;
    out.isOffscreenVertexLight = false;
    out.visibilityFade = 1.0f;
}

// Score for choosing the main directional light. The caller takes a light only if its score is
// above 0, so returning 0 rules a light out as main light but does not remove it from the list.
float DirectionalWeight(const Light& light)
{
    if (light.GetRenderMode() == kLightRenderModeNotImportant || light.GetType() == kLightArea || IsBakedOnly(light))
        return 0.0f;
    // The stored colour is used here, not the derived final colour. A shadowed white light of
    // intensity 0.1 scores 0.1 * 16 = 1.6 and so beats an unshadowed white light of intensity 1,
    // which scores 1.
    float w = light.GetIntensity() * Luminance(light.GetColor());
    if (light.GetShadowType() != 0)
        w *= 16.0f;
    return w;
}

// Fills the record of a spot or point light: first the values given by the caller, then the bounds
// and near/far flags, then the shadow range. Later steps may withdraw prepass visibility and empty
// the rectangle, but the record stays in the list and in its group, so per-object culling still
// considers it.
void SetupActiveLocalLight(const LocalLightCullingParameters& parameters, const ShadowCullData& shadowCullData,
                           Light& light, const Vector4f& sphere, const Rectf& screenRect, bool visible,
                           float fade, ActiveLight& out)
{
    out = ActiveLight();
    SetupCommonFields(light, out);
    out.isVisibleInPrepass = visible;
    out.visibilityFade = fade;
    out.screenRect = screenRect;
    out.isOffscreenVertexLight = !visible;

    const Vector3f center(sphere.x, sphere.y, sphere.z);
    const float radius = sphere.w;
    const float nearClip = shadowCullData.camera != nullptr ? shadowCullData.camera->GetNear() : 0.0f;
    const float farClip = parameters.farClipPlane;
    // Signed depth of the sphere's centre; the depth tests below compare it, less or plus the
    // radius, with clip and shadow distances.
    const float dist = parameters.eyePlane.GetDistanceToPoint(center);
    float minDist;
    if (light.GetType() == kLightSpot)
    {
        SpotLightBounds bounds;
        CalculateSpotLightBounds(light.GetRange(), light.GetCotanHalfSpotAngle(), light.GetLocalToWorldMatrixNoScale(),
                                 bounds);
        // Starting from the opposite infinities lets the first of the spot volume's points set
        // both depth limits.
        minDist = std::numeric_limits<float>::infinity();
        float maxDist = -std::numeric_limits<float>::infinity();
        MinMaxAABB box;
        for (const Vector3f& p : bounds.points)
        {
            const float d = parameters.eyePlane.GetDistanceToPoint(p);
            minDist = std::min(minDist, d);
            maxDist = std::max(maxDist, d);
            box.Encapsulate(p);
        }
        // This test uses the depth of the volume's points alone, so it must come before minDist is
        // raised by the sphere below. The factors 1.001 and 0.999 widen the near and far tests by
        // 0.1 percent, so a light just touching a clip plane counts as crossing it.
        out.intersectsNear = minDist <= nearClip * 1.001f;
        // The points and the sphere each give a nearest depth, and the larger one is the tighter
        // estimate. With points starting at depth 4 and a sphere at depth 6, the light is taken to
        // start at 6.
        minDist = std::max(minDist, dist - radius);
        out.intersectsFar = maxDist >= farClip * 0.999f;
        if (minDist > farClip)
        {
            out.isVisibleInPrepass = false;
            out.screenRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        }
        out.boundingBox = AABB(box);
    }
    else
    {
        out.boundingBox = AABB(center, Vector3f(radius, radius, radius));
        // The near and far tests use a sphere enlarged by 27 percent, while minDist keeps the true
        // radius. For radius 10 at depth 12.5 and a near plane at 0.3, 12.5 - 12.7 = -0.2 counts
        // as crossing the near plane, yet minDist is 2.5.
        const float grown = 1.27f * radius;
        out.intersectsNear = dist - grown <= nearClip * 1.001f;
        out.intersectsFar = dist + grown >= farClip * 0.999f;
        minDist = dist - radius;
    }

    // Shadow range is decided from cheap to costly: nearest depth against the shadow distance,
    // then sphere against sphere, then the light's box. A light starting exactly at the shadow
    // distance is already outside.
    if (minDist >= shadowCullData.shadowDistance)
        out.insideShadowRange = false;
    else
    {
        out.insideShadowRange = parameters.shadowRangeUsable;
        if (out.insideShadowRange && shadowCullData.useSphereCulling)
        {
            // Two spheres touch when their centres are no farther apart than the sum of the radii;
            // squares are compared to avoid a root. Radii 10 and 50 give a reach of 60, so a
            // squared distance above 3600 is out of range.
            const float reach = radius + shadowCullData.shadowCullRadius;
            if (SqrMagnitude(center - shadowCullData.shadowCullCenter) > reach * reach)
                out.insideShadowRange = false;
            else if (!IsObjectWithinShadowRange(shadowCullData, out.boundingBox))
                out.insideShadowRange = false;
        }
    }
    // Needs the final insideShadowRange, so it has to stay after the tests above. The mode equals
    // auto only for a light that was really baked; a purely realtime light keeps its visibility
    // beyond the shadow range.
    if (out.lightmappingForRender == kLightmappingAuto && !out.insideShadowRange)
    {
        out.isVisibleInPrepass = false;
        out.screenRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

// Appends the local lights in four runs and counts each run. CullPerObjectLights finds the runs by
// these counts alone, so the order of the loops and the counters must change together with it.
void AddActiveLocalLights(const LocalLightCullingParameters& parameters, const ShadowCullData& shadowCullData,
                          const dynamic_array<LocalLight>& visibleLights, dynamic_array<LocalLight>& offscreenLights,
                          ActiveLights& activeLights)
{
    for (int type : {kLightSpot, kLightPoint})
    {
        for (const LocalLight& local : visibleLights)
        {
            if (local.light->GetType() != type)
                continue;
            Rectf rect;
            // A light whose volume leaves no screen bounds, although its sphere touched the
            // frustum, moves to the off-screen lights with full fade. This is why the off-screen
            // loop may run only after this one has finished.
            if (!CalculateLightScreenBounds(shadowCullData, *local.light, local.light->GetLocalToWorldMatrixNoScale(),
                                            rect))
            {
                offscreenLights.push_back(LocalLight{local.light, local.sphere, 1.0f});
                continue;
            }
            // A light too thin on screen in either direction is dropped altogether rather than
            // moved off-screen. Written as a negated test, it also drops a rectangle whose size is
            // not a number.
            if (!(rect.width > 1e-5f && rect.height > 1e-5f))
                continue;
            activeLights.lights.push_back(ActiveLight());
            SetupActiveLocalLight(parameters, shadowCullData, *local.light, local.sphere, rect, true, 1.0f,
                                  activeLights.lights.back());
            // The conditional expression names one of the two counters itself, so the increment
            // changes that member and not a copy.
            ++(type == kLightSpot ? activeLights.numSpotLights : activeLights.numPointLights);
        }
    }
    for (int type : {kLightSpot, kLightPoint})
    {
        for (const LocalLight& local : offscreenLights)
        {
            if (local.light->GetType() != type)
                continue;
            activeLights.lights.push_back(ActiveLight());
            SetupActiveLocalLight(parameters, shadowCullData, *local.light, local.sphere, Rectf(0, 0, 0, 0), false,
                                  local.fade, activeLights.lights.back());
            ++(type == kLightSpot ? activeLights.numOffScreenSpotLights : activeLights.numOffScreenPointLights);
        }
    }
}

// Tests shared by spot and point lights, cheapest first; true means the light does not affect the
// object.
bool CullCommon(const ActiveLight& active, const AABB& worldBounds, uint32_t layerMask, bool lightmapped,
                bool keepBakedLights)
{
    // A lightmapped object skips a baked auto light unless the caller asks to keep such lights.
    if (lightmapped && active.lightmappingForRender == kLightmappingAuto && !keepBakedLights)
        return true;
    if ((active.cullingMask & layerMask) == 0)
        return true;
    return !IntersectAABBAABB(worldBounds, active.boundingBox);
}

// After the common tests, checks the object's local box against the spot light's frustum. The
// frustum is brought into the object's space, which avoids the looser fit of a world-aligned box
// around a rotated object.
bool IsSpotLightCulled(const ActiveLight& active, const AABB& worldBounds, const AABB& localBounds,
                       const Matrix4x4f& localToWorld, uint32_t layerMask, bool lightmapped, bool keepBakedLights)
{
    if (CullCommon(active, worldBounds, layerMask, lightmapped, keepBakedLights))
        return true;
    const Light& light = *active.light;
    Matrix4x4f projection;
    // A perspective projection needs a near distance above zero. It scales with the range but has
    // a floor: range 10 gives 0.0001, range 100 gives 0.001.
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), std::max(0.0001f, light.GetRange() * 0.00001f),
                                   light.GetRange());
    // The light shines along its local +z while the projection looks along -z, so z is flipped
    // after the world-to-light transform. Without the flip the frustum would open behind the
    // light.
    Matrix4x4f view;
    view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    view *= light.GetWorldToLocalMatrix();
    Matrix4x4f matrix = projection;
    matrix *= view;
    // The product applies localToWorld first, then the view, then the projection, so the planes
    // extracted from it lie in the object's local space and can be tested directly against
    // localBounds.
    matrix *= localToWorld;
    Plane planes[6];
    ExtractProjectionPlanes(matrix, planes);
    return !IntersectAABBFrustumFull(localBounds, planes);
}

// After the common tests, checks the light's sphere against the object's local box, which is
// tighter than the box-to-box test when the object is rotated.
bool IsPointLightCulled(const ActiveLight& active, const AABB& worldBounds, const AABB& localBounds,
                        const Matrix4x4f& localToWorld, float invScale, RendererType rendererType,
                        uint32_t layerMask, bool lightmapped, bool keepBakedLights)
{
    if (CullCommon(active, worldBounds, layerMask, lightmapped, keepBakedLights))
        return true;
    // For sprites the common tests decide alone; the finer sphere test is skipped.
    if (rendererType == kRendererSprite)
        return false;
    const Light& light = *active.light;
    // Into the renderer's space: undo the translation, then the rotation
    // (its transpose), then the scale.
    const Vector3f offset = light.GetWorldPosition() - localToWorld.GetPosition();
    Vector3f local(localToWorld.Get(0, 0) * offset.x + localToWorld.Get(1, 0) * offset.y +
                       localToWorld.Get(2, 0) * offset.z,
                   localToWorld.Get(0, 1) * offset.x + localToWorld.Get(1, 1) * offset.y +
                       localToWorld.Get(2, 1) * offset.z,
                   localToWorld.Get(0, 2) * offset.x + localToWorld.Get(1, 2) * offset.y +
                       localToWorld.Get(2, 2) * offset.z);
    // Centre and radius must be scaled by the same factor to keep the sphere in proportion: with
    // invScale 0.5, a light of range 10 is tested with radius 5.
    local = local * invScale;
    return !IntersectAABBSphere(localBounds, Sphere(local, light.GetRange() * invScale));
}
}  // namespace

namespace
{
OcclusionKit::Sphere LightSphere(const Vector4f& sphere)
{
    OcclusionKit::Sphere out;
    out.center = ToOcclusionKit(Vector3f(sphere.x, sphere.y, sphere.z));
    out.radius = sphere.w;
    return out;
}

// The visible local lights the camera's occlusion results can see: first
// each light's box against the occlusion buffer, then the query's own test
// of the spheres against the visible clusters. Off-screen lights are left
// as they are.
void CullLocalLightsWithOcclusion(const SceneCullingParameters& parameters, dynamic_array<LocalLight>& lights)
{
    // Without occlusion results or a query the list is left as it is, so missing data hides no
    // light.
    const CullingOutput* output = parameters.sceneVisbilityForShadowCulling;
    const OcclusionKit::Visibility* visibility = output != nullptr ? output->umbraVisibility : nullptr;
    if (visibility == nullptr || parameters.umbraQuery == nullptr || lights.empty())
        return;
    const OcclusionKit::OcclusionBuffer& buffer = *visibility->getOutputBuffer();
    // One sphere per input light, including those the box test rejects, because the index list
    // refers to positions in the full array. Filling only the kept ones would shift the indices.
    std::vector<OcclusionKit::Sphere> spheres(lights.size());
    std::vector<int> kept;
    kept.reserve(lights.size());
    for (size_t i = 0; i < lights.size(); ++i)
    {
        spheres[i] = LightSphere(lights[i].sphere);
        const Vector4f& sphere = lights[i].sphere;
        // The cube around the sphere: the radius serves as half size on all three axes.
        const OcclusionKit::AABB box =
            ToOcclusionKit(AABB(Vector3f(sphere.x, sphere.y, sphere.z), Vector3f(sphere.w, sphere.w, sphere.w)));
        if (buffer.testAABBVisibility(box.min, box.max, 0))
            kept.push_back(static_cast<int>(i));
    }
    // The list works on the storage of kept, which must therefore stay alive and unresized until
    // the results have been copied out below.
    OcclusionKit::IndexList list(kept.data(), static_cast<int>(kept.size()), static_cast<int>(kept.size()));
    parameters.umbraQuery->queryLocalLights(list, 0, spheres.data(), static_cast<int>(spheres.size()),
                                            *visibility->getOutputClusters(), buffer);
    // The survivors are gathered in a separate array first, since the indices still refer to the
    // old contents of lights.
    dynamic_array<LocalLight> visible(kMemTempAlloc);
    visible.reserve(static_cast<size_t>(list.getSize()));
    for (int i = 0; i < list.getSize(); ++i)
        visible.push_back(lights[static_cast<size_t>(list[i])]);
    lights = visible;
}
}  // namespace

// Rebuilds the camera's list of active lights. It sorts the managed lights into directional and
// local ones, splits the local ones by their distance to the frustum, optionally applies
// occlusion, and then writes the directional lights, main light first, followed by the local runs.
void FindAndCullActiveLights(const SceneCullingParameters& parameters, const ShadowCullData& shadowCullData,
                             ActiveLights& activeLights)
{
    LocalLightCullingParameters local;
    local.eyePlane = Plane(shadowCullData.viewDir, -Dot(shadowCullData.viewDir, shadowCullData.eyePos));
    local.farClipPlane = shadowCullData.camera != nullptr ? shadowCullData.camera->GetFar() : 0.0f;
    const float nearClip = shadowCullData.camera != nullptr ? shadowCullData.camera->GetNear() : 0.0f;
    // Shadows can appear only if the shadow distance lies beyond the near plane; otherwise every
    // local light is marked as outside the shadow range.
    local.shadowRangeUsable = shadowCullData.shadowDistance > nearClip;
    local.cullingMask = parameters.cullingMask;

    LightManager& manager = GetLightManager();
    const size_t count = static_cast<size_t>(manager.GetLightCount());
    dynamic_array<LocalLight> localLights(kMemTempAlloc);
    dynamic_array<LocalLight> offscreenLights(kMemTempAlloc);
    dynamic_array<Light*> directionalLights(kMemTempAlloc);
    localLights.reserve(count);
    offscreenLights.reserve(count);
    directionalLights.reserve(count);

    // Walks the manager's intrusive list through m_ListNext, so no light may be added or removed
    // during the loop.
    for (Light* light = manager.GetFirstLight(); light != nullptr; light = light->m_ListNext)
    {
        const int type = light->GetType();
        // Filters out lights that add nothing in realtime for this camera: area and baked-only
        // lights, layers the camera does not show, intensity below 0.01 and lights not valid to
        // render.
        if (type == kLightArea || IsBakedOnly(*light) || (light->GetCullingMask() & local.cullingMask) == 0 ||
            light->GetIntensity() < 0.01f || !light->IsValidToRender())
            continue;
        if (type == kLightDirectional)
            directionalLights.push_back(light);
        else if (type == kLightSpot || type == kLightPoint)
        {
            // The rim of a spot cone is farther from the light than its range, by 1 / cos(half
            // angle). At 30 degrees and range 10 the radius is about 10.35.
            const float radius =
                type == kLightPoint ? light->GetRange() : light->GetRange() * light->GetInvCosHalfSpotAngle();
            const Vector3f& p = light->GetWorldPosition();
            localLights.push_back(LocalLight{light, Vector4f(p.x, p.y, p.z, radius), 1.0f});
        }
        else
            ErrorStringObject("Unsupported light type", light);
    }

    // Visible, off-screen with a fade, or dropped.
    dynamic_array<LocalLight> visibleLights(kMemTempAlloc);
    visibleLights.reserve(localLights.size());
    for (const LocalLight& light : localLights)
    {
        // With radius 10, a distance below 10 is visible. From 10 up to 20 the light is off-screen
        // and its fade falls from 1 to 0, for example 1 - (15 - 10) / 10 = 0.5 at distance 15;
        // from 20 on it is dropped.
        const float g = PointDistanceToFrustum(light.sphere, parameters.cullingPlanes, parameters.cullingPlaneCount);
        const float r = light.sphere.w;
        if (r > g)
            visibleLights.push_back(light);
        else if (g < 2.0f * r)
            offscreenLights.push_back(LocalLight{light.light, light.sphere, 1.0f - (g - r) / r});
    }

    if (parameters.useLightOcclusionCulling)
        CullLocalLightsWithOcclusion(parameters, visibleLights);

    activeLights.lights.clear();
    // Each light ends up in at most one record, so this bound covers the whole list and the
    // appends below need no reallocation.
    activeLights.lights.reserve(directionalLights.size() + localLights.size());
    activeLights.hasMainLight = false;
    activeLights.numDirLights = activeLights.numSpotLights = activeLights.numPointLights = 0;
    activeLights.numOffScreenSpotLights = activeLights.numOffScreenPointLights = 0;

    // The strict comparison keeps the first of several equally strong lights, and starting at 0
    // means no main light is chosen when all weights are 0.
    int mainIndex = -1;
    float best = 0.0f;
    for (size_t i = 0; i < directionalLights.size(); ++i)
    {
        const float w = DirectionalWeight(*directionalLights[i]);
        if (w > best)
        {
            best = w;
            mainIndex = static_cast<int>(i);
        }
    }
    if (mainIndex >= 0)
    {
        // The main light must be appended first: hasMainLight is only a flag, and readers can find
        // the light at index 0.
        activeLights.lights.push_back(ActiveLight());
        SetupActiveDirectionalLight(*directionalLights[mainIndex], activeLights.lights.back());
        activeLights.hasMainLight = true;
    }
    for (size_t i = 0; i < directionalLights.size(); ++i)
    {
        if (static_cast<int>(i) == mainIndex)
            continue;
        activeLights.lights.push_back(ActiveLight());
        SetupActiveDirectionalLight(*directionalLights[i], activeLights.lights.back());
    }
    // The count is read from the list size, so it must be taken before any local light is
    // appended.
    activeLights.numDirLights = static_cast<int>(activeLights.lights.size());
    AddActiveLocalLights(local, shadowCullData, visibleLights, offscreenLights, activeLights);
}

// Finds the light's rectangle on screen, normalised to 0..1, by building a hull of faces around
// its volume, clipping it at the near plane and projecting what remains. Returns false if the
// result has no extent in either direction.
bool CalculateLightScreenBounds(const ShadowCullData& shadowCullData, const Light& light,
                                const Matrix4x4f& lightToWorld, Rectf& out)
{
    // Sized for the larger case, the point light's box with 6 faces of 4 points. The spot pyramid
    // needs 4 + 4 * 3 = 16 points in 5 faces.
    Vector3f hull[24];
    uint8_t faceCounts[6];
    int faceCount = 0;
    int pointCount = 0;
    // Points are stored face after face without sharing corners, and faceCounts tells where each
    // face ends.
    const auto addFace = [&](std::initializer_list<Vector3f> face) {
        for (const Vector3f& p : face)
            hull[pointCount++] = p;
        faceCounts[faceCount++] = static_cast<uint8_t>(face.size());
    };
    if (light.GetType() == kLightPoint)
    {
        const float r = light.GetRange();
        const Vector3f c = lightToWorld.GetPosition();
        Vector3f v[8];
        MinMaxAABB(c - Vector3f(r, r, r), c + Vector3f(r, r, r)).GetVertices(v);
        addFace({v[0], v[1], v[2], v[3]});
        addFace({v[7], v[6], v[5], v[4]});
        addFace({v[0], v[4], v[5], v[1]});
        addFace({v[1], v[5], v[6], v[2]});
        addFace({v[2], v[6], v[7], v[3]});
        addFace({v[3], v[7], v[4], v[0]});
    }
    else if (light.GetType() == kLightSpot)
    {
        SpotLightBounds bounds;
        CalculateSpotLightBounds(light.GetRange(), light.GetCotanHalfSpotAngle(), lightToWorld, bounds);
        const Vector3f* p = bounds.points;
        // Points 1 to 4 form the base of the pyramid and point 0 is its tip, joined to each base
        // edge by a triangle.
        addFace({p[1], p[2], p[3], p[4]});
        addFace({p[0], p[1], p[2]});
        addFace({p[0], p[2], p[3]});
        addFace({p[0], p[3], p[4]});
        addFace({p[0], p[4], p[1]});
    }

    const Vector3f& normal = shadowCullData.viewDir;
    const Vector3f onNear = shadowCullData.eyePos + shadowCullData.viewDir * shadowCullData.projectionNear;
    const float v = Dot(normal, onNear);
    // The plane is moved forward along the view by 0.01 percent of |v|, so clipped points do not
    // lie exactly on the near plane. The absolute value keeps the shift forward for negative v
    // too: 100 becomes 100.01 and -100 becomes -99.99.
    const Plane clipPlane(normal, -v - 0.0001f * std::fabs(v));

    MinMaxAABB bounds;
    if (faceCount > 0)
        CalcHullBounds(hull, faceCounts, faceCount, clipPlane, shadowCullData.cameraWorldToClip, bounds);
    // Maps clip coordinates from -1..1 to 0..1. A span from -0.5 to 0.5 becomes position 0.25 and
    // size 0.5.
    out = Rectf((bounds.m_Min.x + 1.0f) / 2.0f, (bounds.m_Min.y + 1.0f) / 2.0f, (bounds.m_Max.x - bounds.m_Min.x) / 2.0f,
                (bounds.m_Max.y - bounds.m_Min.y) / 2.0f);
    return bounds.m_Max.x > bounds.m_Min.x || bounds.m_Max.y > bounds.m_Min.y;
}

// Appends to lightIndices the positions in activeLights.lights of the lights that affect one
// object. The array is not cleared here, and the indices hold only until the active list is
// rebuilt.
void CullPerObjectLights(const ActiveLights& activeLights, const AABB& worldBounds, const AABB& localBounds,
                         const Matrix4x4f& localToWorld, float invScale, RendererType rendererType,
                         uint32_t layerMask, bool lightmapped, bool keepBakedLights,
                         dynamic_array<unsigned int>& lightIndices)
{
    const ActiveLight* lights = activeLights.lights.data();
    unsigned int index = 0;
    // Directional lights have no bounds to test, so only the layer mask and the lightmapping rule
    // apply.
    for (; index < static_cast<unsigned int>(activeLights.numDirLights); ++index)
    {
        const ActiveLight& light = lights[index];
        if ((light.cullingMask & layerMask) == 0)
            continue;
        if (lightmapped && !keepBakedLights && light.lightmappingForRender == kLightmappingAuto)
            continue;
        lightIndices.push_back(index);
    }
    // Visible spots, visible points, off-screen spots, off-screen points.
    const int groups[4] = {activeLights.numSpotLights, activeLights.numPointLights,
                           activeLights.numOffScreenSpotLights, activeLights.numOffScreenPointLights};
    for (int g = 0; g < 4; ++g)
    {
        const bool spot = (g % 2) == 0;
        // index runs on from the previous group, so the counts must add up to exactly the layout
        // of the list; a wrong count would have spot lights tested as point lights.
        const unsigned int end = index + static_cast<unsigned int>(groups[g]);
        for (; index < end; ++index)
        {
            const ActiveLight& light = lights[index];
            const bool culled = spot ? IsSpotLightCulled(light, worldBounds, localBounds, localToWorld, layerMask,
                                                         lightmapped, keepBakedLights)
                                     : IsPointLightCulled(light, worldBounds, localBounds, localToWorld, invScale,
                                                          rendererType, layerMask, lightmapped, keepBakedLights);
            if (!culled)
                lightIndices.push_back(index);
        }
    }
}
