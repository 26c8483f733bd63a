// The deferred-lighting (pre-pass) render loop. A base pass draws every
// object whose shader has a pre-pass sub-shader into a normals buffer over
// the camera's depth, marking each pixel's lighting classes in the stencil
// buffer; the lighting step adds every active light into a light buffer
// (each light drawn as geometry over its area, limited by the stencil
// marks); a final pass draws the objects again reading the light buffer.
// Objects without a pre-pass sub-shader go back to the caller.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector4.h"

class RenderTexture;
struct ActiveLight;
struct ActiveLights;

// Layers some light leaves out, and the stencil bit (3, 2, 1, 0 from the
// lowest layer on; -1 after the fourth) that marks each.
struct LightingLayers
{
    uint32_t lightingLayerMask;
    int layerToStencil[32];
    int layerCount;

    explicit LightingLayers(uint32_t mask);
};

struct PrePassRenderData
{
    int roIndex;
};

struct RenderPrePassObjectSorter
{
    bool operator()(const RenderObjectData& a, const RenderObjectData& b) const;
};

// Stencil marks of the base pass.
enum
{
    kPrePassStencilObject = 0x80,
    kPrePassStencilNotLightmapped = 0x40,
    kPrePassStencilBeyondShadows = 0x20,
    kPrePassStencilLightVolume = 0x10,
    kPrePassStencilBaseWriteMask = 0xEF,
};

class PrePassRenderLoop
{
public:
    PrePassRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects);

    RenderTexture* RenderBasePass(RenderTexture* target, const LightingLayers& layers,
                                  RenderObjectDataContainer& remaining, MinMaxAABB& receiverBounds);
    void RenderLighting(const ActiveLights& activeLights, RenderTexture* target, TextureID depthTextureID,
                        RenderTexture* normalsBuffer, RenderTexture*& lightBuffer, const Vector4f& lightFade,
                        const LightingLayers& layers, MinMaxAABB& receiverBounds, RenderTexture** mainShadowMap);
    void RenderFinalPass(RenderTexture* target, RenderTexture* lightBuffer, bool hdr, bool linearLighting);
    // The pre-pass objects' base passes alone, unbatched, into the bound
    // depth texture (devices that cannot resolve depth).
    void RenderDepthOnly();

    RenderLoopContext* m_Context;
    RenderObjectDataContainer* m_Objects;
    BatchRenderer m_BatchRenderer;
    dynamic_array<PrePassRenderData> m_RenderData;
};

// Which light mode a light's passes are drawn for: 0 realtime only, 1 and
// 2 lightmapped (see the lighting step).
int PrePassLightingMode(const ActiveLight& light);

class ChannelAssigns;
// The vertex input a light's geometry is drawn with on the renderer: the
// position, and the normal too where the device's programs declare it.
ChannelAssigns LightGeometryChannels(GfxDeviceRenderer renderer);

void DoPrePassRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects,
                         RenderObjectDataContainer& remaining, RenderTexture*& depthTexture,
                         RenderTexture*& depthNormalsTexture, RenderTexture*& mainShadowMap,
                         const ActiveLights& activeLights, bool linearLighting, bool* depthWasCopied);

// Forgets the loop's materials (engine shut-down, or the object model
// going away in one process).
void CleanupPrePassRenderLoop();
