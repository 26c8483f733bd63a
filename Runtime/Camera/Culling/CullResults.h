// CullResults: everything one camera's culling found in one frame, read by
// the render loops: the visible index lists, the visible nodes with copied
// transform info, the active lights and per-object light lists, shadowed
// lights, the scene culling parameters, LOD masks and fades, the shadow
// cull data and the pass's shader replacement. Every array lives in the
// per-frame temporary allocator and dies with the results.
//
// Also the steps of a camera's culling that follow the scene test:
// CullScene, CullLights, CacheTransformInfo and InvokeOnWillRenderObject.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/Shadows/ShadowCullData.h"

struct VisibleNode : TransformInfo
{
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;

    void SetTransformInfo(const TransformInfo& info) { static_cast<TransformInfo&>(*this) = info; }
};

// The first word is the index of a shadow-casting light in the active
// lights; that active light points back at its entry.
struct ShadowedLight
{
    int lightIndex = 0;
};

// One camera's occlusion query results: the visible clusters, the visible
// objects (over the culling output's static list), the occlusion buffer
// and the visibility object that names them.
struct OcclusionQueryResults
{
    OcclusionQueryResults(int* staticIndices, int staticCapacity, int clusterCount);
    OcclusionQueryResults(const OcclusionQueryResults&) = delete;
    OcclusionQueryResults& operator=(const OcclusionQueryResults&) = delete;

    std::vector<int> clusters;
    OcclusionKit::IndexList objectList;
    OcclusionKit::IndexList clusterList;
    OcclusionKit::OcclusionBuffer buffer;
    OcclusionKit::Visibility visibility;
};

struct CullResults
{
public:
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // One index list per renderer list, each as long as its list; with
    // occlusion data also the query results the culling output points at.
    void Init(const OcclusionKit::Tome* umbraTome, const RendererCullData* renderers);

    CullingOutput sceneCullingOutput;
    // None without occlusion data.
    std::unique_ptr<OcclusionQueryResults> occlusionQuery;
    dynamic_array<VisibleNode> nodes{kMemTempAlloc};
    ActiveLights activeLights;
    dynamic_array<unsigned int> forwardLightIndices{kMemTempAlloc};
    // Parallel to nodes, plus one: the total.
    dynamic_array<unsigned int> forwardLightOffsets{kMemTempAlloc};
    dynamic_array<ShadowedLight> shadowedLights{kMemTempAlloc};
    SceneCullingParameters sceneCullParameters;
    dynamic_array<uint8_t> lodMasks{kMemTempAlloc};
    dynamic_array<float> lodFades{kMemTempAlloc};
    dynamic_array<SceneNode> treeSceneNodes{kMemTempAlloc};
    dynamic_array<AABB> treeBoundingBoxes{kMemTempAlloc};
    ShadowCullData* shadowCullData = nullptr;
    // What the shadow cull data keeps of the scene culling parameters.
    ShadowSceneCullingParameters shadowSceneCullParameters;
    ShaderReplaceData shaderReplaceData;
    bool isValid = false;
};

void InitIndexList(IndexList& list, int capacity);
void DestroyIndexList(IndexList& list);
void CreateCullingOutput(const RendererCullData* renderers, CullingOutput& output);
void DestroyCullingOutput(CullingOutput& output);

void CullScene(SceneCullingParameters& parameters, CullResults& results);
void CullLights(const SceneCullingParameters& parameters, CullResults& results);
void CacheTransformInfo(dynamic_array<VisibleNode>& nodes);
void InvokeOnWillRenderObject(const dynamic_array<BaseRenderer*>& renderers);
