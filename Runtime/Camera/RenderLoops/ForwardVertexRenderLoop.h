// The vertex-lit render loop: one list of draw entries lit per vertex
// through the fixed-function light state, with their lightmaps, without
// shadows or additive passes. Each entry takes the shader's vertex-lit
// sub-shader and the passes that suit it; the steps are sorted (opaque:
// state together, near first; transparent: far first) and drawn in runs of
// equal state, the lights, lightmap and pass set once per run.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Math/Vector4.h"

class Renderable;
struct ActiveLight;
struct ActiveLights;

struct RODataVLit
{
    float invScale;
    float lodFade;
    int lightsOffset;
    int subShaderIndex;
};

// One step: the entry and a word of bits 0-7 the pass index, bit 16 the
// entry's first step, bit 17 set when the entry has two or more steps.
struct RPDataVLit
{
    int roIndex;
    uint32_t data;
};

enum
{
    kVLitPassIndexMask = 0xFF,
    kVLitFirstPassFlag = 1u << 16,
    kVLitMultiPassFlag = 1u << 17,
};

// Whether a pass of that type (and required options) is drawn for an
// object that is lightmapped or not.
bool IsPassSuitable(uint32_t renderOptions, uint32_t passOptions, int passType, bool lightmapped, bool useRGBM);

class ForwardVertexRenderLoop
{
public:
    template <bool opaque>
    struct RenderObjectSorter
    {
        const ForwardVertexRenderLoop* loop;
        bool operator()(const RPDataVLit& a, const RPDataVLit& b) const;
    };

    ForwardVertexRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects);

    void BuildSteps(const ActiveLights& activeLights);
    void SortSteps(bool opaque);
    void PerformRendering(bool sRGBWrite, bool clearFrameBuffer);

    const dynamic_array<RPDataVLit>& GetSteps() const { return m_Passes; }
    const RenderObjectDataContainer& GetObjects() const { return m_Objects; }
    // The entry's vertex-light block: the count, then the light pointers.
    int GetLightCount(int roIndex) const;
    const ActiveLight* const* GetLights(int roIndex) const;

private:
    void InvokeRenderables(int upToQueue, bool inclusive, int below);

    RenderLoopContext& m_Context;
    RenderObjectDataContainer& m_Objects;
    dynamic_array<RODataVLit> m_ROData;
    dynamic_array<uint8_t> m_LightsBuffer;
    dynamic_array<RPDataVLit> m_Passes;
    BatchRenderer m_BatchRenderer;
    std::vector<std::pair<int, Renderable*>> m_Renderables;
    int m_RenderablesDone = 0;
};

// The drawing state consecutive steps must share to form one run.
struct ForwardVertexRenderState
{
    int rendererType;
    int transformType;
    float invScale;
    float lodFade;
    const void* material;
    const void* shader;
    int subShaderIndex;
    int passIndex;
    int lightCount;
    const ActiveLight* const* lights;
    int lightmapIndex;
    Vector4f lightmapST;
    uint32_t customPropertiesHash;

    bool operator==(const ForwardVertexRenderState& other) const;
};

void DoForwardVertexRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque,
                               const ActiveLights& activeLights, bool linearLighting, bool clearFrameBuffer);
