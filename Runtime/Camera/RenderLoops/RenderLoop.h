// RenderLoop: the per-camera frame of drawing. DoRenderLoop turns the
// camera's visible nodes into two lists of draw entries (opaque render
// queues up to 2500, transparent above) and runs the frame's phases in a
// fixed order: the opaque list through the loop of the rendering path, the
// skybox, the image filters after opaque geometry, the transparent list.
// The loop also keeps the temporary render textures that must live until
// the camera has finished its frame, and sets the per-object scale state.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class GfxDevice;
class RenderLoop;
class RenderTexture;
class Shader;
struct ActiveLights;
struct CullResults;
struct ShadowCullData;
struct VisibleNode;
namespace Vexel
{
class Material;
}

// Render queues up to this one are drawn in the opaque phase.
constexpr int kQueueIndexMinTransparent = 2501;

struct RenderLoopContext
{
    Camera* camera = nullptr;
    const CullResults* cullResults = nullptr;
    const ShadowCullData* shadowCullData = nullptr;
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    Rectf renderRect;
    Vector3f cameraPosition = Vector3f::zero;
    bool sortOrthographic = false;
    bool skipRenderObjectCallbacks = false;
    bool renderingShaderReplace = false;
    int renderQueueStart = 0;
    int renderQueueEnd = 0;
    RenderLoop* renderLoop = nullptr;
};

struct RenderObjectData
{
    Vexel::Material* material;
    int16_t queueIndex;
    int16_t subsetIndex;
    int16_t subShaderIndex;
    uint16_t sourceMaterialIndex;
    uint16_t lightmapIndex;
    uint16_t distanceSortPriority;
    int32_t staticBatchIndex;
    // Larger is nearer.
    float distance;
    // Positive in front of the camera.
    float distanceAlongView;
    const VisibleNode* visibleNode;
    Shader* shader;
    uint32_t layeringData;
};

typedef dynamic_array<RenderObjectData> RenderObjectDataContainer;

class RenderLoop
{
public:
    enum
    {
        kOpaqueList = 0,
        kTransparentList = 1,
        kMaxTempBuffers = 8
    };

    explicit RenderLoop(Camera& camera);
    ~RenderLoop();
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    void PrepareFrame(bool skipRenderObjectCallbacks, bool renderingShaderReplace);

    RenderLoopContext m_Context;
    RenderObjectDataContainer m_Objects[2];
    ImageFilters m_ImageFilters;
    RenderTexture* m_TempBuffers[kMaxTempBuffers] = {};
    int m_TempBufferCount = 0;
};

RenderLoop* CreateRenderLoop(Camera& camera);
void DeleteRenderLoop(RenderLoop* loop);
ImageFilters& GetRenderLoopImageFilters(RenderLoop& loop);

void DoRenderLoop(RenderLoop& loop, int renderPath, CullResults& cullResults, bool skipRenderObjectCallbacks);
// The first step of DoRenderLoop: the opaque and transparent lists of the
// culled nodes (the context then refers to the cull results).
void BuildRenderObjectLists(RenderLoop& loop, CullResults& cullResults, bool skipRenderObjectCallbacks);
void RenderImageFilters(RenderLoop& loop, RenderTexture* targetTexture, bool afterOpaque);
// Adds the objects of a list that a pre-pass did not draw into the depth
// textures it made (the depth texture unless skipped, the depth-normals
// texture when there is one), against the current target's depth, then
// sets the camera's target up again (its final target unless before it).
void UpdateCameraDepthTextures(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                               const RenderObjectDataContainer& objects, bool depthWasCopied, bool skipDepthTexture,
                               bool beforeFinalTarget);
void CleanupAfterRenderLoop(RenderLoop& loop);
// False (and an error) when the loop already holds as many as it can.
bool AddRenderLoopTempBuffer(RenderLoop* loop, RenderTexture* texture);

void StartRenderLoop();
void EndRenderLoop();
bool IsInsideRenderLoop();

void SetObjectScale(GfxDevice& device, float lodFade, float invScale);

// The phase loops: the forward loop over one list (opaque or transparent)
// and the replacement-shader render of a list.
void DoForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque,
                               bool disableDynamicBatching, RenderTexture* mainShadowMap,
                               const ActiveLights& activeLights, bool linearLighting, bool clearFrameBuffer);
