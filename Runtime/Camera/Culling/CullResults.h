// CullResults: what culling one camera gives its render loops for one
// frame: the visible renderers as nodes with a copy of their transform
// info, the camera's active lights, each node's light indices into them,
// the replacement shader of the pass and whether culling completed.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Rect.h"

class Light;
class Shader;
struct ShadowCullData;

// A visible renderer: its transform info copied when it was culled.
struct VisibleNode : public TransformInfo
{
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;

    void SetTransformInfo(const TransformInfo& info) { static_cast<TransformInfo&>(*this) = info; }
};

struct ShaderReplaceData
{
    Shader* replacementShader = nullptr;
    int replacementTagID = 0;
    bool replacementTagSet = false;
};

// One light prepared for one camera.
struct ActiveLight
{
    const Light* light = nullptr;
    void* shadowedLight = nullptr;
    bool insideShadowRange = false;
    bool isVisibleInPrepass = false;
    int lightmappingForRender = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    bool intersectsNear = false;
    bool intersectsFar = false;
    AABB boundingBox;
    Rectf screenRect{0.0f, 0.0f, 1.0f, 1.0f};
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

class CullResults
{
public:
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Gives each output list room for its renderer list's count.
    void Init(const RendererCullData* renderers);

    CullingOutput sceneCullingOutput;
    dynamic_array<VisibleNode> nodes{kMemTempAlloc};
    ActiveLights activeLights;
    // Node i's lights are forwardLightIndices[forwardLightOffsets[i] ..
    // forwardLightOffsets[i + 1]); both empty when lights were not culled
    // per object.
    dynamic_array<uint32_t> forwardLightIndices{kMemTempAlloc};
    dynamic_array<uint32_t> forwardLightOffsets{kMemTempAlloc};
    SceneCullingParameters sceneCullParameters;
    ShadowCullData* shadowCullData = nullptr;
    ShaderReplaceData shaderReplaceData;
    bool isCulled = false;

private:
    dynamic_array<int> m_IndexStorage{kMemTempAlloc};
};
