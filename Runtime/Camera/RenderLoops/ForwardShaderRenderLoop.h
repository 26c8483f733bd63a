// The forward render loop: one list of draw entries drawn with per-pixel
// lights. Every entry gets its lights from the light manager and the shader
// passes that suit the forward path; the resulting steps (an entry and a
// pass) are sorted, then drawn in order, batching consecutive steps that
// share a drawing state and drawing the additive pass once per additional
// per-pixel light. Between render queues the camera renderables draw.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Shadows/ForwardShadows.h"
#include "Runtime/Math/Vector4.h"

class Light;
class LightmapSettings;
class RenderTexture;
class Renderable;
struct ActiveLight;
namespace Facetry
{
class SubShader;
}

// One drawing step: the entry and a packed word (bits 0-7 the pass index,
// 8-15 the pass type, bit 24 the entry's first step, bit 25 set when the
// entry has two or more steps).
struct RenderPassData
{
    int roIndex;
    uint32_t data;
};

enum
{
    kPackPassIndexMask = 0xFF,
    kPackPassTypeShift = 8,
    kPackFirstPassFlag = 1u << 24,
    kPackMultiPassFlag = 1u << 25,
};

struct RenderObjectDataCold
{
    float invScale;
    float lodFade;
    int lightsOffset;
    int subShaderIndex;
};

// Whether a pass of that type (and required options) is drawn by the
// forward loop for an object.
bool IsPassSuitable(uint32_t currentRenderOptions, uint32_t passRenderOptions, int passType, bool isLightmapped,
                    bool useRGBM, bool useVertexFallback, bool hasAddLights);

class ForwardShaderRenderLoop
{
public:
    // The opaque order (true) puts state together and draws near things
    // first; the transparent order (false) draws far things first.
    template <bool opaque>
    struct RenderObjectSorter
    {
        const RenderObjectData* objects;
        bool operator()(const RenderPassData& a, const RenderPassData& b) const;
    };

    ForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects);

    void BuildSteps(const ActiveLights& activeLights, bool opaque);
    void SortSteps(bool opaque);
    // mainShadowMap: the main light's map made by an earlier phase (null
    // when this loop renders its own).
    void PerformRendering(RenderTexture* mainShadowMap, bool disableDynamicBatching, bool sRGBWrite,
                          bool clearFrameBuffer);

    const dynamic_array<RenderPassData>& GetSteps() const { return m_Passes; }

private:
    const ForwardLightsBlock& BlockOf(int index) const
    {
        return *reinterpret_cast<const ForwardLightsBlock*>(m_LightsBuffer.data() + m_ColdData[index].lightsOffset);
    }
    ForwardLightsBlock& WritableBlockOf(int index)
    {
        return *reinterpret_cast<ForwardLightsBlock*>(m_LightsBuffer.data() + m_ColdData[index].lightsOffset);
    }
    void InvokeRenderables(int upToQueue, bool inclusive);
    // Marks the active lights whose light no longer exists; true when one
    // died since the last look.
    bool FindDeadLights();
    bool IsDead(const ActiveLight* light) const;
    // Takes dead lights out of one block (or every block).
    void RemoveDeadLights(ForwardLightsBlock& block) const;
    void RemoveDeadLightsFromAllBlocks();
    void AddShadowReceiver(int index, const VisibleNode& node, const Facetry::SubShader* subShader);
    void RenderShadowMaps(RenderTexture* mainShadowMap, bool softShadows, bool dualLightmaps, bool clear);
    void ReleaseShadowMaps(RenderTexture* mainShadowMap);
    // The shadow map of a light, when one was rendered for it.
    const ForwardShadowMap* FindShadowMap(const Light* light) const;
    bool SetupShadowsForLight(const ActiveLight& active, bool softShadows);
    bool IsWithinShadowRange(const VisibleNode& node) const;

    RenderLoopContext& m_Context;
    RenderObjectDataContainer& m_Objects;
    dynamic_array<RenderObjectDataCold> m_ColdData;
    dynamic_array<uint8_t> m_LightsBuffer;
    dynamic_array<RenderPassData> m_Passes;
    BatchRenderer m_BatchRenderer;
    // The camera renderables already given their turn in this phase.
    std::vector<std::pair<int, Renderable*>> m_Renderables;
    int m_RenderablesDone = 0;
    // The channels of the last pass set up, for steps batched onto it.
    const ChannelAssigns* m_LastChannels = nullptr;

    const ActiveLights* m_ActiveLights = nullptr;
    // One flag per active light: its light was destroyed.
    dynamic_array<uint8_t> m_DeadLights;
    bool m_UseShadows = false;
    const ActiveLight* m_MainShadowLight = nullptr;
    MinMaxAABB m_MainShadowReceiverBounds;
    ForwardShadowMap m_MainShadowMap;
    dynamic_array<ForwardShadowMap> m_ShadowMaps;
    dynamic_array<int> m_ShadowReceivers;
    // A shadow map was rendered: the camera's target is set up again.
    bool m_NeedCameraReset = false;
};

// The drawing state two consecutive steps must share to be batched.
struct ForwardShaderRenderState
{
    int rendererType;
    int transformType;
    float invScale;
    float lodFade;
    const void* material;
    const void* shader;
    int subShaderIndex;
    int passType;
    int passIndex;
    const ForwardLightsBlock* lights;
    int isWithinShadowRange;
    int lightmapIndex;
    Vector4f lightmapST;
    uint32_t customPropertiesHash;

    bool operator==(const ForwardShaderRenderState& other) const;
};
