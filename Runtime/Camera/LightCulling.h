// Light culling of one camera: the light manager's enabled lights turned
// into the camera's ActiveLights (main directional light first, then the
// other directional lights, the visible spot and point lights, then the
// off-screen ones with a fade), each with world bounds, a screen rectangle
// and shadow-range flags; and, per visible renderer, the indices of the
// active lights that touch it.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Rect.h"

class Light;
struct SceneCullingParameters;
struct ShadowCullData;
struct ShadowedLight;

struct ActiveLight
{
    // Not const: vertex-lit set-up caches the light's fixed-function record.
    Light* light = nullptr;
    // The light's instance id at culling: a callback run while the camera
    // draws may destroy the light, which the render loops then leave out.
    int lightInstanceID = 0;
    // Set by the camera's culling after this step (null when unshadowed).
    ShadowedLight* shadowedLight = nullptr;
    bool insideShadowRange = false;
    bool isVisibleInPrepass = false;
    int lightmappingForRender = 0;
    uint32_t cullingMask = 0;
    // Written for spot and point lights; false for directional ones.
    bool intersectsNear = false;
    bool intersectsFar = false;
    AABB boundingBox;
    Rectf screenRect;
    bool hasCookie = false;
    int lightRenderMode = 0;
    int lightType = 0;
    bool isOffscreenVertexLight = false;
    float visibilityFade = 1.0f;
};

struct ActiveLights
{
    dynamic_array<ActiveLight> lights{kMemTempAlloc};
    bool hasMainLight = false;
    int numDirLights = 0;
    int numSpotLights = 0;
    int numPointLights = 0;
    int numOffScreenSpotLights = 0;
    int numOffScreenPointLights = 0;
};

void FindAndCullActiveLights(const SceneCullingParameters& parameters, const ShadowCullData& shadowCullData,
                             ActiveLights& activeLights);

void CullPerObjectLights(const ActiveLights& activeLights, const AABB& worldBounds, const AABB& localBounds,
                         const Matrix4x4f& localToWorld, float invScale, RendererType rendererType,
                         uint32_t layerMask, bool lightmapped, bool keepBakedLights,
                         dynamic_array<unsigned int>& lightIndices);

// Light-texture screen bounds of a spot or point light: false when the
// hull is clipped away entirely.
bool CalculateLightScreenBounds(const ShadowCullData& shadowCullData, const Light& light,
                                const Matrix4x4f& lightToWorld, Rectf& out);
