// The parameters of one culling pass: what the caller asks of a camera's
// culling (CameraCullingParameters), the geometric input of one camera or
// shadow light (CullingParameters) and everything scene culling reads
// (SceneCullingParameters: the five renderer lists, LOD masks, occlusion
// switches and the rendering path).
#pragma once

#include <cstdint>

#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Shader;
struct CullingOutput;
namespace OcclusionKit
{
class QueryExt;
class Tome;
}

enum CullFlag
{
    kCullFlagNone = 0,
    // Cull even when the camera's game object is inactive or the camera
    // disabled.
    kCullEvenIfInactive = 1 << 0,
    kCullWithOcclusion = 1 << 1,
    kCullLightsAndShadows = 1 << 2,
};

enum LayerCullMode
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

enum RenderingPath
{
    kRenderPathVertex = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2,
};

struct CameraCullingParameters
{
    Camera* camera = nullptr;
    Shader* replacementShader = nullptr;
    int replacementTagID = 0;
    bool replacementTagSet = false;
    int cullFlag = kCullFlagNone;
    // Passed through into the scene culling parameters; zero from every
    // caller here.
    uint32_t passThrough[2] = {0, 0};

    explicit CameraCullingParameters(Camera& cam, int flags) : camera(&cam), cullFlag(flags) {}
};

struct CullingParameters
{
    enum
    {
        kMaxPlanes = 10,
        kLayerCount = 32
    };
    Vector3f lodPosition = Vector3f::zero;
    float lodFieldOfView = 0.0f;
    float orthoSize = 0.0f;
    int cameraPixelHeight = 0;
    Plane cullingPlanes[kMaxPlanes];
    int cullingPlaneCount = 0;
    uint32_t cullingMask = 0;
    float layerFarCullDistances[kLayerCount] = {};
    int layerCull = kLayerCullNone;
    bool isOrthographic = false;
    // For shadow-caster culling of a directional light: towards the light.
    Vector3f lightDir = Vector3f::zero;
    Matrix4x4f worldToClipMatrix = Matrix4x4f::identity;
    Vector3f position = Vector3f::zero;
};

struct RendererCullData
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    int rendererCount = 0;
};

struct SceneCullingParameters : CullingParameters
{
    RendererCullData renderers[5];
    const uint8_t* lodMasks = nullptr;
    int lodGroupCount = 0;
    bool useOcclusionCulling = false;
    bool useShadowCasterCulling = false;
    bool useLightOcclusionCulling = false;
    bool excludeLightmappedShadowCasters = false;
    bool cullPerObjectLights = false;
    bool cullLights = false;
    int renderPath = kRenderPathForward;
    // The camera's own output; read when shadow casters are culled.
    CullingOutput* sceneVisbilityForShadowCulling = nullptr;
    // The scene's baked occlusion data, its gate states and its query, when
    // the camera culls with occlusion and the scene has its static block.
    const OcclusionKit::Tome* umbraTome = nullptr;
    const uint8_t* umbraGateState = nullptr;
    void* umbraDebugRenderer = nullptr;
    OcclusionKit::QueryExt* umbraQuery = nullptr;
    uint32_t umbraDebugFlags = 0;
    uint32_t passThrough[2] = {0, 0};
    uint32_t sceneValue = 0;
};
