// Shadow casters of one light: the convex volume of everything that can
// throw a shadow into a frustum (the frustum planes facing away from the
// light and silhouette planes through the edges between facing and
// non-facing planes), the selection of casting renderers with the material
// slots that have a shadow-caster pass, and the cascades each caster is
// seen in.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Quaternion.h"

class Light;
class Transform;
class Shader;
namespace Vexel
{
class Material;
}

struct ShadowCasterCull
{
    enum
    {
        kMaxPlanes = 10
    };
    Plane planes[kMaxPlanes];
    int planeCount = 0;
};

extern const bool s_AlreadyTestedNone[6];

void CalculateShadowCasterCull(const Plane planes[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                               float nearScale, float farScale, int lightType, const Vector3f& lightVector,
                               ShadowCasterCull& out, const bool alreadyTested[6]);
void CalculateShadowCasterCull(const Plane planes[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                               float nearScale, float farScale, int lightType, const Transform& lightTransform,
                               ShadowCasterCull& out);
bool AddShadowCasterCullPlane(const Plane planes[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                              float nearScale, float farScale, int planeA, int planeB, int planeC, int lightType,
                              const Vector3f& lightVector, Plane& outPlane);

// One directional cascade: its slice, its projection along the light and,
// with the stable projection, its bounding sphere.
struct ShadowCascadeInfo
{
    bool enabled = false;
    Matrix4x4f lightMatrix = Matrix4x4f::identity;
    Matrix4x4f viewMatrix = Matrix4x4f::identity;
    Matrix4x4f projMatrix = Matrix4x4f::identity;
    Matrix4x4f viewProjMatrix = Matrix4x4f::identity;
    Matrix4x4f shadowMatrix = Matrix4x4f::identity;
    Vector3f sphereCenter = Vector3f::zero;
    float sphereRadius = -1e9f;
    float minViewDistance = 0.0f;
    float maxViewDistance = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
};

struct ShadowCullContext
{
    const ShadowCullData* shadowCullData = nullptr;
    bool excludeLightmapped = false;
    uint32_t cullingMask = 0;
};

struct ShadowCasterData
{
    const SceneNode* node = nullptr;
    const AABB* worldAABB = nullptr;
    int firstPartIndex = 0;
    int endPartIndex = 0;
    uint32_t visibleCascades = 1;
};

struct ShadowCasterPartData
{
    int subMeshIndex = 0;
    int subShaderIndex = 0;
    Shader* shader = nullptr;
    Vexel::Material* material = nullptr;
};

typedef std::vector<ShadowCasterData> ShadowCasters;
typedef std::vector<ShadowCasterPartData> ShadowCasterParts;

// A culling output whose index lists own their memory, sized by the scene
// culling parameters' renderer lists.
class ShadowCullingOutput
{
public:
    explicit ShadowCullingOutput(const ShadowSceneCullingParameters& parameters);
    ShadowCullingOutput(const ShadowCullingOutput&) = delete;
    ShadowCullingOutput& operator=(const ShadowCullingOutput&) = delete;
    CullingOutput& Get() { return m_Output; }

private:
    std::vector<int> m_Storage[kVisibleListCount];
    CullingOutput m_Output;
};

// The frustum path of scene culling with custom planes: every live node of
// a detail level the camera draws whose bounds are not wholly behind one
// of the planes, in list order.
void CullSceneWithCustomPlanes(const ShadowSceneCullingParameters& parameters, const Plane* planes, int planeCount,
                               CullingOutput& output);

void CullShadowCasters(const Light& light, const ShadowCullData& cullData, bool excludeLightmapped,
                       CullingOutput& output);
bool CullCastersCommon(const ShadowCullContext& context, const SceneNode& node, const AABB& bounds);
void GenerateShadowCasterParts(const Light& light, const ShadowCullData& cullData, const CullingOutput& output,
                               MinMaxAABB& casterBounds, ShadowCasters& casters, ShadowCasterParts& parts);
void CullDirectionalCascades(ShadowCasters& casters, const ShadowCascadeInfo cascades[4], int cascadeCount,
                             const Quaternionf& lightRotation, const Vector3f& lightDirection,
                             const ShadowCullData& cullData);
