// Render state of the Metal device. Metal bakes blending, the vertex
// layout, the attachment formats and the functions into one immutable
// pipeline state, depth and stencil tests into a depth-stencil state, and
// sampling into sampler states, while the engine sets state piece by
// piece. The engine's state descriptions are interned here; the Metal
// objects are built from a key on first use and kept for the device's life
// (a failed pipeline too, so it is neither retried nor logged again).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Platform/MetalShim/MetalShim.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GpuProgramMetal;
class FogBufferMetal;

// A vertex layout as the pipeline takes it.
struct MetalVertexDecl
{
    std::shared_ptr<mtlshim::VertexDescriptor> descriptor;
    // Some input reads the constant stream of four 1.0 floats.
    bool needsConstantStream = false;
};

// The device-side state objects (plain copies of the descriptions) are
// the graphics device's own records.
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceStencilState;
struct DeviceRasterState;

// Engine enumeration value to Metal value; a value outside a table (from
// damaged data) takes the table's neutral entry.
int BlendFactorToMetal(int engineFactor);
int BlendOpToMetal(int engineOp);
int CompareFunctionToMetal(int engineFunction);
int StencilOpToMetal(int engineOp);
int CullModeToMetal(int engineCull);


class RenderStateMetal
{
public:
    struct PipeKey
    {
        const GpuProgramMetal* vertexProgram;
        const GpuProgramMetal* fragmentProgram;
        const MetalVertexDecl* vertexDecl;
        const DeviceBlendState* blendState;
        int32_t colorFormats[4];
        int32_t depthFormat;
        int32_t stencilFormat;
        int32_t fogMode;
        int32_t sampleCount;
        uint8_t depthWrite;
        uint8_t hasStencil;
        uint8_t padding[2];
        int32_t colorCount;  // colour surfaces of the current target
    };
    struct DepthStencilKey
    {
        const DeviceDepthState* depthState;
        const DeviceStencilState* stencilState;
        uint8_t projectionInverted;
        uint8_t padding[7];
    };
    // Zero-filled keys, so that their padding compares equal.
    static PipeKey MakePipeKey();
    static DepthStencilKey MakeDepthStencilKey();

    explicit RenderStateMetal(mtlshim::Device& device);
    ~RenderStateMetal();
    RenderStateMetal(const RenderStateMetal&) = delete;
    RenderStateMetal& operator=(const RenderStateMetal&) = delete;

    const DeviceBlendState* CreateBlendState(const GfxBlendState& state);
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state);
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state);
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state);

    void SetBlendState(const DeviceBlendState* state, float alphaRef);
    void SetRasterState(const DeviceRasterState* state);
    void SetDepthState(const DeviceDepthState* state);
    void SetStencilState(const DeviceStencilState* state, int stencilRef);
    void SetUserBackfaceMode(bool enable);
    void SetWireframe(bool wire);
    void SetNormalizationBackface(int mode, bool backface);
    bool GetWireframe() const { return m_Wireframe; }
    // The state every new encoder must receive again.
    void InvalidateState();
    // A new encoder holds no state: what was set on the last one is set
    // again on the next draw (the current descriptions stay).
    void NewEncoder()
    {
        m_RasterDirty = m_DepthStencilDirty = true;
        m_LastPipeline = nullptr;
    }

    const mtlshim::RenderPipelineState* GetPipeline(const PipeKey& key);
    const mtlshim::DepthStencilState* GetDepthStencil(const DepthStencilKey& key);

    // Sets pipeline, depth-stencil and raster state on the encoder where
    // they changed, and the fog record when the draw has fog. beforeDraw
    // (the draw's per-draw constants) runs once the pipeline is looked up
    // and before it is set. False (the draw must be skipped) when no
    // pipeline could be built for the key.
    bool ApplyState(mtlshim::RenderCommandEncoder& encoder, const PipeKey& key, bool projectionInverted,
                    const FogBufferMetal* fog, const std::function<void()>& beforeDraw = {});

    const DeviceBlendState* GetCurrentBlendState() const { return m_BlendState; }
    const DeviceDepthState* GetCurrentDepthState() const { return m_DepthState; }
    float GetAlphaRef() const { return m_AlphaRef; }
    size_t GetPipelineCount() const { return m_Pipelines.size(); }
    size_t GetDepthStencilCount() const { return m_DepthStencils.size(); }
    // Where the shell reports a system of 8.1 or newer, the stencil faces
    // are never swapped for an inverted projection.
    bool ios81OrNewer = true;

private:
    mtlshim::Device& m_Device;
    std::map<std::string, std::unique_ptr<DeviceBlendState>> m_BlendStates;
    std::map<std::string, std::unique_ptr<DeviceDepthState>> m_DepthStates;
    std::map<std::string, std::unique_ptr<DeviceStencilState>> m_StencilStates;
    std::map<std::string, std::unique_ptr<DeviceRasterState>> m_RasterStates;
    std::map<std::string, std::shared_ptr<mtlshim::RenderPipelineState>> m_Pipelines;
    std::map<std::string, std::shared_ptr<mtlshim::DepthStencilState>> m_DepthStencils;

    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    int m_StencilRef = -1;
    float m_AlphaRef = 0.0f;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    const mtlshim::RenderPipelineState* m_LastPipeline = nullptr;
    bool m_Wireframe = false;
    bool m_UserBackface = false;
    bool m_NormalizationBackface = false;
    int m_NormalizationMode = -1;
};

// The sampler cache: samplers keyed by filter, wrap, anisotropy and the
// mip-map flag, released with the device's texture resources.
class TexturesMetal
{
public:
    struct MetalSampler
    {
        uint32_t zero;
        uint8_t filter;      // 0 point, 1 bilinear, 2 trilinear
        uint8_t wrap;        // 0 repeat, 1 clamp
        uint8_t anisoLevel;  // 0: Metal's default
        uint8_t flags;       // bit 0: the texture has mip maps
    };
    static MetalSampler MakeSampler(int filter, int wrap, int anisoLevel, bool hasMips);

    // What the device keeps per texture id: the texture and its sampler key.
    struct TextureRecord
    {
        std::shared_ptr<mtlshim::Texture> texture;
        MetalSampler sampler;
    };

    explicit TexturesMetal(mtlshim::Device& device) : m_Device(device) {}
    // Gives its records back (TexturesMetal.cpp); the device goes before
    // the runtime ends.
    ~TexturesMetal();
    TexturesMetal(const TexturesMetal&) = delete;
    TexturesMetal& operator=(const TexturesMetal&) = delete;
    const mtlshim::SamplerState* GetSampler(const MetalSampler& sampler);
    void ClearTextureResources() { m_Samplers.clear(); }
    size_t GetSamplerCount() const { return m_Samplers.size(); }

    // The texture registry (TexturesMetal.cpp).
    void AddCreatedTexture(uint32_t id, std::shared_ptr<mtlshim::Texture> texture, bool native);
    void RemoveCreatedTexture(uint32_t id);
    // Removes the texture and ends its memory accounting (TexturesMetal.cpp).
    void DeleteTexture(uint32_t id);
    // Every texture, at the device's end: none stays counted as memory.
    void DeleteAllTextures();
    TextureRecord* Find(uint32_t id);
    mtlshim::Texture* GetNativeTexture(uint32_t id);
    void SetTextureParams(uint32_t id, int filter, int wrap, int aniso, bool hasMipMap);
    void RegisterDummyTexture2D(uint32_t id);
    // False when the id has no record; stage 1 binds to the vertex stage,
    // any other to the fragment stage.
    bool SetTexture(int stage, int unit, int samplerUnit, uint32_t id, mtlshim::RenderCommandEncoder& encoder);
    size_t GetTextureCount() const { return m_Records.size(); }

private:
    mtlshim::Device& m_Device;
    std::map<std::string, std::shared_ptr<mtlshim::SamplerState>> m_Samplers;
    // The records come from the process's record blocks (TexturesMetal.cpp).
    std::map<uint32_t, TextureRecord*> m_Records;
    std::shared_ptr<mtlshim::Texture> m_DummyTexture2D;
};
