// The parameters of one culling pass: what the caller asks of a camera's
// culling (CameraCullingParameters), the geometric input of one camera
// (CullingParameters) and what scene culling reads (SceneCullingParameters:
// the five renderer lists, the culling switches and the rendering path).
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

enum CullFlag
{
    kCullFlagNone = 0,
    // Cull even when the camera's game object is inactive or the camera
    // disabled.
    kCullFlagNeedsEvenIfInactive = 1 << 0,
    kCullFlagOcclusionCull = 1 << 1,
    kCullFlagNeedsLighting = 1 << 2,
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

    explicit CameraCullingParameters(Camera& cam, int flags) : camera(&cam), cullFlag(flags) {}
};

struct CullingParameters
{
    enum
    {
        kMaxPlanes = 10,
        kLayerCount = 32
    };
    Plane cullingPlanes[kMaxPlanes];
    int cullingPlaneCount = 0;
    uint32_t cullingMask = 0;
    float layerFarCullDistances[kLayerCount] = {};
    int layerCull = kLayerCullNone;
    bool isOrthographic = false;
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
    bool cullPerObjectLights = false;
    bool cullLights = false;
    int renderPath = kRenderPathForward;
};
