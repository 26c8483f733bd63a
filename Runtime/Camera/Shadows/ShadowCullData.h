// ShadowCullData: what one culled camera freezes for its shadowed lights:
// the view frustum's matrices and eye, two sets of frustum planes (ending
// at the far clip and at the shadow distance), the shadow distance, the
// per-layer cull distances, and the sphere of the shadowed region when the
// quality level asks for the stable projection. Also the tests that keep a
// receiver inside the shadowed region and the fade values shaders read.
#pragma once

#include <cstdint>

#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Camera;
class Shader;
struct SceneCullingParameters;

// The renderer lists scene culling walks, one per culling output list.
struct ShadowRendererList
{
    const SceneNode* nodes = nullptr;
    const AABB* bounds = nullptr;
    int size = 0;
};

// The camera's scene culling parameters as shadow casters need them: the
// five renderer lists and whether lightmapped casters stay out.
struct ShadowSceneCullingParameters
{
    ShadowRendererList renderers[kVisibleListCount];
    bool excludeLightmappedShadowCasters = false;
    // The camera's choice of detail levels, one mask per LOD group: a
    // level it does not draw casts no shadow either.
    const uint8_t* lodMasks = nullptr;
    int lodGroupCount = 0;
    // The camera's scene culling parameters when it culls with occlusion
    // data (their flag says whether shadow casters still may be).
    const SceneCullingParameters* cameraSceneCullParameters = nullptr;
};

struct ShaderReplaceData
{
    Shader* replacementShader = nullptr;
    int replacementTagID = 0;
    bool replacementTagSet = false;
};

struct ShadowCullData
{
    Camera* camera = nullptr;
    Matrix4x4f clipToWorld;
    Matrix4x4f cullWorldToClip;
    Matrix4x4f cameraWorldToClip;
    Vector3f eyePos = Vector3f::zero;
    Vector3f viewDir = Vector3f::zero;
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    float baseFarDistance = 0.0f;
    Plane cameraCullPlanes[6];
    Plane shadowCullPlanes[6];
    Vector3f shadowCullCenter = Vector3f::zero;
    float shadowCullRadius = 0.0f;
    float shadowCullSquareRadius = 0.0f;
    bool useSphereCulling = false;
    float shadowDistance = 0.0f;
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float farPlaneScale = 0.0f;
    const ShadowSceneCullingParameters* sceneCullParameters = nullptr;
    ShaderReplaceData shaderReplace;
};

// The current quality level's shadow values; the defaults of a fresh level
// while no quality settings are loaded.
struct ShadowQuality
{
    int shadows;
    int resolution;
    int projection;
    int cascades;
    float distance;
};
ShadowQuality GetShadowQuality();

void SetupShadowCullData(Camera& camera, const Vector3f& eyePos, const ShaderReplaceData& shaderReplace,
                         const ShadowSceneCullingParameters* sceneCullParameters, ShadowCullData& out);
float CalculateShadowSphereOffset(const Camera& camera);
bool CalculateSphericalShadowRange(const Camera& camera, Vector3f& center, float& radius);
bool IsObjectWithinShadowRange(const ShadowCullData& data, const AABB& bounds);
bool CalculateLightShadowFade(const Camera& camera, float shadowStrength, Vector4f& outFade, Vector4f& outSphere);

// The six planes of worldToClip with the near plane at nearDistance and the
// far plane at farDistance along viewDir from eye; returns the base far
// distance dot(viewDir, eye).
float CalculateRebuiltFrustumPlanes(const Matrix4x4f& worldToClip, const Vector3f& eye, const Vector3f& viewDir,
                                    float nearDistance, float farDistance, Plane outPlanes[6]);
