// The camera's frozen shadow view, the shadowed region and its fade.
#include "Runtime/Camera/Shadows/ShadowCullData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Misc/QualitySettings.h"

ShadowQuality GetShadowQuality()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    const QualitySettings::QualitySetting fallback;
    // An empty list of levels is treated like missing settings. The fallback is a local object, so
    // the values are copied into the result before it goes out of scope.
    const QualitySettings::QualitySetting& level =
        settings != nullptr && !settings->GetQualitySettings().empty() ? settings->GetCurrent() : fallback;
    return ShadowQuality{level.shadows, level.shadowResolution, level.shadowProjection, level.shadowCascades,
                         level.shadowDistance};
}

namespace
{
// Shadows end at the quality level's distance or at the camera's far clip, whichever is nearer: a
// far clip of 100 with a distance of 150 gives 100.
float ShadowDistanceOf(const Camera& camera)
{
    return std::min(camera.GetFar(), GetShadowQuality().distance);
}
}  // namespace

// The share of the shadow distance by which the sphere's centre moves ahead of the camera, from 0
// to 0.4. A 60 degree view gives t = 0.667 and an offset of 0.267; wider views move it less, and
// 180 degrees or more not at all.
float CalculateShadowSphereOffset(const Camera& camera)
{
    const float t = 1.0f - camera.GetFov() / 180.0f;
    if (t < 0.0f)
        return 0.0f;
    return 0.4f * std::min(t, 1.0f);
}

// Centre offset and radius add up to the shadow distance, so the sphere's foremost point lies
// exactly there. With 60 degrees and a distance of 150, the centre is 40 ahead and the radius 110.
// On false the outputs are left untouched, so callers fill in their own defaults first.
bool CalculateSphericalShadowRange(const Camera& camera, Vector3f& center, float& radius)
{
    if (GetShadowQuality().projection == 0)
        return false;
    const float distance = ShadowDistanceOf(camera);
    const float offset = CalculateShadowSphereOffset(camera);
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    // The camera looks along its negative z axis, hence the negated third column.
    const Vector3f forward(-cameraToWorld[8], -cameraToWorld[9], -cameraToWorld[10]);
    center = camera.GetPosition() + forward * (offset * distance);
    radius = (1.0f - offset) * distance;
    return true;
}

float CalculateRebuiltFrustumPlanes(const Matrix4x4f& worldToClip, const Vector3f& eye, const Vector3f& viewDir,
                                    float nearDistance, float farDistance, Plane outPlanes[6])
{
    ExtractProjectionPlanes(worldToClip, outPlanes);
    const float baseFar = Dot(viewDir, eye);
    // A plane's value at a point is the dot product with its normal plus its distance. With the
    // eye at depth 10 along viewDir, near 1 and far 100, the near distance is -11 and the far
    // distance 110, so points at depths 11 to 110 are on the positive side of both.
    outPlanes[kPlaneFrustumNear] = Plane(viewDir, -(baseFar + nearDistance));
    outPlanes[kPlaneFrustumFar] = Plane(-viewDir, baseFar + farDistance);
    return baseFar;
}

void SetupShadowCullData(Camera& camera, const Vector3f& eyePos, const ShaderReplaceData& shaderReplace,
                         const ShadowSceneCullingParameters* sceneCullParameters, ShadowCullData& out)
{
    const Rectf rect = camera.GetCameraRect(true);
    const float distance = ShadowDistanceOf(camera);
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    const Vector3f column(cameraToWorld[8], cameraToWorld[9], cameraToWorld[10]);
    const float length = Magnitude(column);
    // Dividing by the length removes any scale in the matrix. A degenerate column leaves a zero
    // direction instead of dividing by zero.
    out.viewDir = length > Vector3f::epsilon ? column * (-1.0f / length) : Vector3f::zero;
    out.camera = &camera;
    out.eyePos = eyePos;
    out.shadowDistance = distance;
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    out.farPlaneScale = distance / out.projectionFar;
    out.viewWidth = rect.width;
    out.viewHeight = rect.height;

    out.cameraWorldToClip = camera.GetWorldToClipMatrix();
    InvertMatrix4x4_Full(out.cameraWorldToClip.GetPtr(), out.clipToWorld.GetPtr());
    out.cullWorldToClip = out.cameraWorldToClip;

    // A projection whose far corners are not the near corners pushed away
    // from the eye (orthographic, oblique) cannot cull casters; culling
    // then uses the camera's own projection of its clip distances.
    Vector3f points[8];
    GetFrustumPoints(out.clipToWorld, points);
    // In a perspective view centred on the eye, a far corner is the near corner's offset from the
    // eye times far / near. The test below compares squared lengths, so 0.01 allows an error of a
    // tenth of the near-to-far edge.
    const float ratio = out.projectionFar / out.projectionNear;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f predicted = eyePos + (points[i] - eyePos) * ratio;
        if (SqrMagnitude(predicted - points[i + 4]) > 0.01f * SqrMagnitude(points[i + 4] - points[i]))
        {
            Matrix4x4f projection;
            camera.GetImplicitProjectionMatrix(camera.GetNear(), camera.GetFar(), projection);
            projection *= camera.GetWorldToCameraMatrix();
            out.cullWorldToClip = projection;
            // The inverse has to follow the replaced matrix, since the cascades later take their
            // frustum corners from clipToWorld. cameraWorldToClip keeps the camera's own
            // projection.
            InvertMatrix4x4_Full(out.cullWorldToClip.GetPtr(), out.clipToWorld.GetPtr());
            break;
        }
    }

    out.baseFarDistance = CalculateRebuiltFrustumPlanes(out.cullWorldToClip, camera.GetPosition(), out.viewDir,
                                                        camera.GetNear(), distance, out.shadowCullPlanes);
    std::copy(out.shadowCullPlanes, out.shadowCullPlanes + 6, out.cameraCullPlanes);
    // The two plane sets differ in the far plane alone; its distance has the same form as the one
    // built above, with the far clip in place of the shadow distance.
    out.cameraCullPlanes[kPlaneFrustumFar].distance = out.baseFarDistance + camera.GetFar();

    Vector3f center = Vector3f::zero;
    // These values stay when the quality level does not use the sphere. The square, 1e30, still
    // fits in a float.
    float radius = 1e15f;
    out.useSphereCulling = CalculateSphericalShadowRange(camera, center, radius);
    out.shadowCullCenter = center;
    out.shadowCullRadius = radius;
    out.shadowCullSquareRadius = radius * radius;

    std::copy(camera.GetLayerCullDistances(), camera.GetLayerCullDistances() + 32, out.layerCullDistances);
    out.layerCullSpherical = camera.GetLayerCullSpherical();
    out.sceneCullParameters = sceneCullParameters;
    out.shaderReplace = shaderReplace;
}

bool IsObjectWithinShadowRange(const ShadowCullData& data, const AABB& bounds)
{
    if (data.useSphereCulling)
    {
        // A centre inside the sphere settles the question without the costlier box test.
        if (SqrMagnitude(bounds.m_Center - data.shadowCullCenter) < data.shadowCullSquareRadius)
            return true;
        return IntersectAABBSphere(bounds, Sphere(data.shadowCullCenter, data.shadowCullRadius));
    }
    // Without the sphere just the far plane at the shadow distance is tested, so bounds beside or
    // behind the view still count as within range.
    return IntersectAABBPlaneBounds(bounds, &data.shadowCullPlanes[kPlaneFrustumFar], 1);
}

// Fills the fade as a linear ramp, distance * z + w, over the last fifth of the shadow distance.
// With distance and radius 100 the band is 20, z is 0.05 and w is -4, which gives 0 at 80 and 1 at
// 100. With the sphere, the ramp ends at its radius and is measured from its centre.
bool CalculateLightShadowFade(const Camera& camera, float shadowStrength, Vector4f& outFade, Vector4f& outSphere)
{
    const float distance = ShadowDistanceOf(camera);
    float radius = distance;
    Vector3f center = camera.GetPosition();
    const bool spherical = CalculateSphericalShadowRange(camera, center, radius);
    outFade.x = 1.0f - shadowStrength;
    // The radius is at least 0.6 of the distance, so a positive radius also means that the
    // divisions by distance and band are valid. Otherwise z = 0 and w = 1 make the ramp a constant
    // 1.
    if (radius > 0.0f)
    {
        const float band = 0.2f * distance;
        outFade.y = camera.GetFar() / distance;
        outFade.z = 1.0f / band;
        outFade.w = -(radius - band) / band;
    }
    else
    {
        outFade.y = std::numeric_limits<float>::infinity();
        outFade.z = 0.0f;
        outFade.w = 1.0f;
    }
    outSphere = Vector4f(center.x, center.y, center.z, spherical ? 1.0f : 0.0f);
    return spherical;
}
