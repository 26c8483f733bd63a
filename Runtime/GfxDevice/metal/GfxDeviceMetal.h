// The Metal graphics device: the GfxDevice interface over the Metal
// stand-in. The shell owns the queue and hands the device one command
// buffer per frame; the device keeps the open render encoder of the
// current target and every state object, and joins the caches, the
// constant ring, the fog buffer, the vertex declarations and the generated
// programs into one draw set-up that every draw passes through.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/ConstantBuffersMetal.h"
#include "Runtime/GfxDevice/metal/ImmediateModeMetal.h"
#include "Runtime/GfxDevice/metal/MetalDeviceHost.h"
#include "Runtime/GfxDevice/metal/MetalSupport.h"
#include "Runtime/GfxDevice/metal/RenderStateMetal.h"
#include "Runtime/GfxDevice/metal/RenderTargetsMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationsMetal.h"

class GpuProgramMetal;
class DynamicMetalVBO;

// The shell's side: the device and queue made at launch, its frame-start
// notice. A host without Metal answers null. The rest of what the device
// needs from above is its IMetalDeviceHost.
extern "C" mtlshim::Device* VexelGetMetalDevice();
extern "C" mtlshim::CommandQueue* VexelGetMetalCommandQueue();
void VexelStartFrameRendering();

// A render surface as the engine holds it, with the Metal device's record.
struct RenderSurfaceRecordMetal : RenderSurfaceBase
{
    RenderSurfaceMetal metal;
};

// One fixed-function texture unit as the generated programs read it.
struct TextureUnitFFStateMetal
{
    Matrix4x4f matrix;
    float color[4];
    int32_t colorCombiner;
    int32_t alphaCombiner;
    uint8_t dimension;
    uint8_t texGen;
    bool identity;
    bool projected;
    bool needsPosition;
    bool needsNormal;

    void Invalidate();
    void SetTexGen(int mode);
};

// A pass's texture stages as the device keeps them: the bindings (the
// pass's own) and, per unit, the texture dimension found when the pass was
// made (15 for none), which the texture records of later draws take.
struct TextureCombinersMetal
{
    int count = 0;
    const Facetry::TextureBinding* bindings = nullptr;
    uint32_t dimensions = 0xFFFFFFFFu;

    void SetDimension(int unit, int dimension);
    int GetDimension(int unit) const;
};

namespace metal
{
extern mtlshim::CommandQueue* g_CommandQueue;
extern std::shared_ptr<mtlshim::CommandBuffer> g_CurrentCommandBuffer;
extern RenderSurfaceRecordMetal g_BackBufferColorSurface;
extern RenderSurfaceRecordMetal g_BackBufferDepthSurface;

// Shell hooks, called one to one by the shell's own wrappers.
void StartFrame(RenderSurfaceRecordMetal* color, RenderSurfaceRecordMetal* depth, int frameIndex);
void StartFrameRendering();
void SetAsDefaultFBO(const RenderSurfaceRecordMetal* color, const RenderSurfaceRecordMetal* depth);
// The frame's command buffer, handed over once (null the second time).
std::shared_ptr<mtlshim::CommandBuffer> PrepareEndFrame();
// From the command buffer's completion handler, on the queue's thread.
void FinishedFrame(int frameIndex);
void FinishCurrentRenderTarget();

// Engine primitive to the stand-in's primitive (0 point, 1 line, 2 line
// strip, 3 triangle, 4 triangle strip); quads draw as triangles.
int PrimitiveTypeMetal(int primitive);
}  // namespace metal

mtlshim::CommandBuffer* VexelGetCommandBufferMetal();

class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    enum
    {
        kRendererMetal = 16,
        kStageCount = 6,
        kStageTextures = 32,
        kFFUnits = 8,
        kMaxLights = 8,
        kVertexStreams = 4
    };

    explicit GfxDeviceMetal(std::shared_ptr<mtlshim::Device> device);
    ~GfxDeviceMetal() override;

    // --- frame cycle ---
    void StartFrameRendering(int frameIndex);
    void FrameFinishedRendering(int frameIndex);
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void InvalidateState() override;
    int GetPresentMode() override { return 1; }
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    void ReloadResources() override {}
    void* GetNativeGfxDevice() override { return VexelGetMetalDevice(); }

    // --- render state ---
    void Clear(uint32_t clearFlags, const float* color, float depth, int stencil) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() const override;
    void SetInvertProjectionMatrix(bool enable) override;

    // --- matrices, material, viewport ---
protected:
    void DoSetWorldMatrix(const float* matrix) override;
    void DoSetViewMatrix(const float* matrix) override;
    void DoSetProjectionMatrix(const Matrix4x4f& matrix) override;

public:
    void GetMatrix(float* outMatrix) const override;
    const float* GetWorldMatrix() const override { return m_World.GetPtr(); }
    const float* GetViewMatrix() const override { return m_View.GetPtr(); }
    const float* GetProjectionMatrix() const override { return m_Projection.GetPtr(); }
    const float* GetDeviceProjectionMatrix() const override { return m_DeviceProjection.GetPtr(); }
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive,
                     float shininess) override;
    void SetColor(const float* color) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int* outValues) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return false; }
    void GetScissorRect(int* outValues) const override;

    // --- combiners, textures, programs ---
    TextureCombinersHandle CreateTextureCombiners(int count, const Facetry::TextureBinding* texEnvs,
                                                  const Facetry::PropertySheet* props, bool hasVertexColorOrLighting,
                                                  bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Facetry::PropertySheet* props) override;
    bool IsCombineModeSupported(uint32_t) override { return true; }
    void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const TexEnvData* texEnvData,
                                       const Vector4f* texColors) override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dimension,
                    float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter,
                          TextureWrapMode wrap, int anisoLevel, bool hasMipMap, TextureColorSpace colorSpace) override;
    void SetTextureTransform(int unit, TextureDimension dimension, TexGenMode texGen, bool identity,
                             const float* matrix) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetShadersThreadable(const ChannelAssigns* channels, GpuProgram* programs[kShaderTypeCount],
                              const GpuProgramParameters* params[kShaderTypeCount],
                              const uint8_t* const paramsBuffers[kShaderTypeCount]) override;
    // Metal program texts ("metal_vs", "metal_fs") become programs of this
    // device; every other text goes the common way, which refuses what is
    // not for this device.
    GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output) override;
    bool IsShaderActive(ShaderType type) const override;
    void DestroySubProgram(Facetry::SubProgram* subProgram) override;
    void SetConstantBufferInfo(int, int) override {}

    // --- lights and fog ---
    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float* ambient) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    // --- vertex buffers ---
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
    void SkinOnGPU(GPUSkinningInfo*, bool) override {}
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const BoneInfluence*, bool) override {}
    void UpdateSkinBonePoses(GPUSkinningInfo*, int, const Matrix4x4f*) override {}

    // --- render surfaces ---
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dimension, RenderTextureFormat format,
                                                 uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dimension, DepthBufferFormat depthFormat,
                                                 uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    using GfxDevice::SetRenderTargets;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel,
                          CubemapFace face) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) override {}
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}
    int GetCurrentTargetWidth() const override;
    int GetCurrentTargetHeight() const override;

    // --- textures ---
    void UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* data, int dataSize, int width,
                         int height, TextureFormat format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                         TextureUsageMode usageMode, TextureColorSpace colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, uint8_t* data, int dataSize, int mipLevel, int x, int y, int width,
                                int height, TextureFormat format, TextureColorSpace colorSpace) override;
    void UploadTextureCube(TextureID texture, uint8_t* data, int dataSize, int faceDataSize, int size,
                           TextureFormat format, int mipCount, uint32_t uploadFlags,
                           TextureColorSpace colorSpace) override;
    void UploadTexture3D(TextureID texture, uint8_t* data, int dataSize, int width, int height, int depth,
                         TextureFormat format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    virtual void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture);
    virtual void UnregisterNativeTexture(TextureID texture);

    // --- immediate mode, read-back, draws ---
    void ImmediateVertex(float x, float y, float z) override { m_Immediate.ImmediateVertex(x, y, z); }
    void ImmediateNormal(float x, float y, float z) override { m_Immediate.ImmediateNormal(x, y, z); }
    void ImmediateColor(float r, float g, float b, float a) override { m_Immediate.ImmediateColor(r, g, b, a); }
    void ImmediateTexCoordAll(float x, float y, float z) override { m_Immediate.ImmediateTexCoordAll(x, y, z); }
    void ImmediateTexCoord(int unit, float x, float y, float z) override { m_Immediate.ImmediateTexCoord(unit, x, y, z); }
    void ImmediateBegin(GfxPrimitiveType type) override { m_Immediate.ImmediateBegin(type); }
    void ImmediateEnd() override { m_Immediate.ImmediateEnd(); }
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall(bool immediateMode) override;
    bool IsPositionRequiredForTexGen(int unit) const override;
    bool IsNormalRequiredForTexGen(int unit) const override;
    bool IsPositionRequiredForTexGen() const override;
    bool IsNormalRequiredForTexGen() const override;
    int ActivateDisplay(uint32_t) override { return 0; }
    int SetDisplayTarget(uint32_t) override { return 0; }

    // --- the draw set-up of the vertex buffers ---
    // Binds a stream's buffer at index stream + 1 unless already bound so.
    void SetupVertexStream(const mtlshim::Buffer* buffer, size_t offset, int stream);
    void SetupDummyVertexStream();
    // 1 when the draw may be encoded: programs, constants and state applied.
    int SetupMetalPipeline(const MetalVertexDecl* decl, const ChannelAssigns& channels);
    mtlshim::RenderCommandEncoder* GetEncoder() const { return m_Targets.GetEncoder(); }
    // A material program's prepared values into its stage's constant block
    // and its textures bound (GpuProgramMetal::ApplyGpuProgram).
    void ApplyProgramValues(const GpuProgramMetal& program, const GpuProgramParameters& params,
                            const unsigned char* buffer);
    // The value parameters of the program's first constant buffer into its
    // stage's block: from the prepared buffer when there is one, otherwise
    // each from the built-in value its name stands for. Returns where the
    // buffer's texture entries start (null without a buffer).
    const unsigned char* ApplyValueParams(const GpuProgramMetal& program, const GpuProgramParameters& params,
                                          const BuiltinShaderParamValues* builtins, const unsigned char* buffer);
    // The programs and parameters the next draw uses: the material's, or
    // the generated ones and their tables after a fixed-function set-up.
    GpuProgramMetal* GetCurrentProgram(int stage) const
    {
        return stage >= 0 && stage < kStageCount ? m_Programs[stage] : nullptr;
    }
    const GpuProgramParameters* GetCurrentParams(int stage) const
    {
        return stage >= 0 && stage < kStageCount ? m_Params[stage] : nullptr;
    }
    void AddDrawStats(int primitives, int vertices);
    // Draws a texture of the shell's (the rendering at its own resolution)
    // over the whole current target, width x height, with a colour clear
    // and depth testing and writing off; the device state is fresh after.
    void DrawTextureOverTarget(mtlshim::Texture* texture, int width, int height);

    VertexDeclarationsMetal& GetVertexDeclarations() { return m_VertexDecls; }
    uint8_t GetTexGenPositionMask() const { return m_TexGenPositionMask; }
    uint8_t GetTexGenNormalMask() const { return m_TexGenNormalMask; }
    int GetActiveTextureUnits() const { return m_ActiveTextureUnits; }
    const TextureUnitFFStateMetal& GetTextureUnit(int unit) const { return m_Units[std::clamp(unit, 0, kFFUnits - 1)]; }
    RenderTargetsMetal& GetRenderTargets() { return m_Targets; }
    RenderStateMetal& GetRenderState() { return m_RenderState; }
    TexturesMetal& GetTextures() { return m_Textures; }
    ConstantBuffersMetal& GetConstantBuffers() { return m_ConstantBuffers; }
    const FogBufferMetal& GetFogBuffer() const { return m_FogBuffer; }
    int GetFrameIndex() const { return m_FrameIndex; }

private:
    // Texture read-back of the current first colour surface (the encoder
    // ended and the frame committed and waited for): rows of format
    // RGBA32, bottom row first.
    bool ReadPixels(RenderSurfaceMetal* surface, int x, int y, int w, int h, std::vector<uint8_t>& outRGBA);
    void ResetCurrentSurfaceActions();
    void NewCommandBuffer();
    void DrawImmediate(int primitive, const ImmediateVertexMetal* vertices, int count);
    // Opens the target's encoder if needed; a different encoder than the
    // last one starts with nothing bound, so the binding caches are reset.
    mtlshim::RenderCommandEncoder* PrepareEncoder();
    bool SetupFixedFunctionPrograms(const ChannelAssigns& channels);
    // A built-in per-draw matrix of a material's program; false (nothing to
    // write) for a texture unit with an unknown coordinate generation.
    bool BuiltinMatrixMetal(int index, bool scaled, float inverseScale, Matrix4x4f& m) const;
    // The pending property block into the bound programs' blocks and
    // texture units; the block is emptied.
    void ApplyMaterialPropertyBlockValuesMetal();
    void ClearProgramSlots();

    std::shared_ptr<mtlshim::Device> m_MetalDevice;
    ConstantBuffersMetal m_ConstantBuffers;
    RenderStateMetal m_RenderState;
    VertexDeclarationsMetal m_VertexDecls;
    TexturesMetal m_Textures;
    ImmediateModeMetal m_Immediate;
    RenderTargetsMetal m_Targets;
    FogBufferMetal m_FogBuffer;
    std::shared_ptr<mtlshim::Buffer> m_DummyVertexBuffer;
    std::unique_ptr<DynamicMetalVBO> m_DynamicVBO;

    // Per stage: the program and parameters the draw uses, the material's
    // own program (what IsShaderActive answers; a fixed-function draw
    // leaves it empty, so the next one looks at its state again) and the
    // texture ids bound to its units.
    GpuProgramMetal* m_Programs[kStageCount] = {};
    const GpuProgramParameters* m_Params[kStageCount] = {};
    GpuProgramMetal* m_MaterialPrograms[kStageCount] = {};
    int m_StageTextures[kStageCount][kStageTextures];
    const mtlshim::Buffer* m_BoundStreams[kVertexStreams] = {};
    size_t m_BoundStreamOffsets[kVertexStreams] = {};

    Matrix4x4f m_World, m_View, m_Projection, m_DeviceProjection, m_ViewProjection;
    mutable Matrix4x4f m_ModelView;
    mutable int m_MatrixDirty = 0;
    int m_ViewportRect[4] = {};
    int m_ScissorRect[4] = {};

    TextureUnitFFStateMetal m_Units[kFFUnits];
    uint8_t m_TexGenPositionMask = 0;
    uint8_t m_TexGenNormalMask = 0;
    int m_ActiveTextureUnits = 0;
    bool m_Lighting = false;
    bool m_SeparateSpecular = false;
    int m_ColorMaterial = 0;
    int m_LightCount = 0;
    int m_LightTypes[kMaxLights] = {};
    float m_MatAmbient[4] = {}, m_MatDiffuse[4] = {}, m_MatSpecular[4] = {}, m_MatEmissive[4] = {};
    float m_MatShininess = 0.0f;
    int m_NormalizationMode = -1;
    bool m_ColorFromVertex = false;

    // Generated programs by the fixed-function state they were made for.
    std::map<std::string, std::unique_ptr<GpuProgramMetal>> m_FfpPrograms;
    GpuProgramMetal* m_FfpVertex = nullptr;
    GpuProgramMetal* m_FfpFragment = nullptr;

    // The id the shell's texture is known by while it is drawn over the
    // target, and the one-unit "texture" stage that draws it.
    TextureID m_OverTargetTexture = 0;
    std::unique_ptr<Facetry::TextureBinding> m_OverTargetBinding;
    TextureCombinersHandle m_OverTargetCombiners;

    unsigned m_LastEncoderSerial = 0;
    int m_FrameIndex = 0;
    int m_LastNotifiedFrame = -1;
};

// Creates the device when the shell has a Metal device; null otherwise
// (after the screen-size log and the window rectangle), so that device
// set-up fails and the shell falls back to OpenGL ES.
GfxDevice* CreateMetalGfxDevice();
GfxDeviceMetal* GetMetalDevice();
