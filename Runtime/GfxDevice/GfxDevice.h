// GfxDevice: the graphics device interface through which everything draws:
// render state, matrices, built-in shader values, GPU programs, vertex
// buffers, render surfaces, texture uploads, frames and read-back. One
// device exists while graphics run (GetGfxDevice); the OpenGL ES 2 and 3
// devices derive from GfxThreadableDevice. The base keeps what every device
// shares: built-in values, statistics, material property overrides, the
// list of live vertex buffers, and the operations whose logic does not
// depend on the graphics interface (world matrix and scale, vertex-light
// values, immediate shapes, texture ids, static and dynamic batching).
//
// Index:
//   enumerations and state records
//   GfxDevice: lifetime and state, matrices, textures and programs, lights
//     and fog, vertex buffers and batching, render surfaces, texture ids
//     and uploads, frames, immediate mode and read-back, statistics
//   GfxThreadableDevice
//   global accessors
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "External/facetry/Library/ShaderValues.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/VBO.h"

class ChannelAssigns;
class CreateGpuProgramOutput;
class GpuProgram;
class GpuProgramParameters;
class GPUSkinningInfo;
class ImageReference;
class RenderTexture;
struct BoneInfluence;
struct SkinMeshInfo;
struct ColorRGBA32;
struct SpriteVertex;

namespace Facetry
{
class PropertySheet;
class SubProgram;
}

// Immutable state records made from the descriptions and cached by the
// device, so equal descriptions give the same record.
struct DeviceBlendState
{
    GfxBlendState sourceState;
};
struct DeviceDepthState
{
    GfxDepthState sourceState;
};
struct DeviceStencilState
{
    GfxStencilState sourceState;
};
struct DeviceRasterState
{
    GfxRasterState sourceState;
};

enum GfxClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

class GfxDevice
{
public:
    enum ImmediateShapeType
    {
        kShapeCube = 0,
        kShapeDodecahedron = 1,
    };

    GfxDevice();
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // --- lifetime, plug-ins, clear and render state ---
    virtual void InvalidateState() = 0;
    virtual void BeforePluginRender() { InvalidateState(); }
    virtual void AfterPluginRender() { InvalidateState(); }
    virtual void SetMaxBufferedFrames(int frames) { m_MaxBufferedFrames = frames; }
    // flags: kGfxClear*; color four floats.
    virtual void Clear(uint32_t clearFlags, const float* color, float depth, int stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool enable);
    virtual bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }

    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void RecordSetBlendState(const DeviceBlendState* state, const Facetry::FloatVal& alphaRef,
                                     const Facetry::PropertySheet* props);
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetWireframe(bool wireframe) = 0;
    virtual bool GetWireframe() const = 0;

    // --- matrices, fixed-function material and colour, viewport, scissor ---
    virtual void SetWorldMatrixAndType(const float* matrix, TransformType type);
    // Each moves the matrix stamp on (GfxMatrixStamp.h) around the
    // device's own setter, so no device can change a matrix unseen.
    void SetWorldMatrix(const float* matrix)
    {
        DoSetWorldMatrix(matrix);
        GfxMatricesChanged();
    }
    void SetViewMatrix(const float* matrix)
    {
        DoSetViewMatrix(matrix);
        GfxMatricesChanged();
    }
    void SetProjectionMatrix(const Matrix4x4f& matrix)
    {
        DoSetProjectionMatrix(matrix);
        GfxMatricesChanged();
    }
    // The model-view matrix, view times world.
    virtual void GetMatrix(float* outMatrix) const = 0;
    virtual const float* GetWorldMatrix() const = 0;
    virtual const float* GetViewMatrix() const = 0;
    virtual const float* GetProjectionMatrix() const = 0;
    virtual const float* GetDeviceProjectionMatrix() const = 0;
    virtual void SetInverseScale(float invScale);
    virtual void SetNormalizationBackface(NormalizationMode mode, bool backface) = 0;
    virtual void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) = 0;
    virtual void RecordSetMaterial(const Facetry::VectorVal& ambient, const Facetry::VectorVal& diffuse,
                                   const Facetry::VectorVal& specular, const Facetry::VectorVal& emissive,
                                   const Facetry::FloatVal& shininess, const Facetry::PropertySheet* props);
    virtual void SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive,
                             float shininess) = 0;
    virtual void RecordSetColor(const Facetry::VectorVal& color, const Facetry::PropertySheet* props);
    virtual void SetColor(const float* color) = 0;
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void GetViewport(int* outValues) const = 0;
    virtual void SetScissorRect(int x, int y, int width, int height) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual void GetScissorRect(int* outValues) const = 0;

    // --- texture combiners, textures, programs ---
    virtual TextureCombinersHandle CreateTextureCombiners(int count, const Facetry::TextureBinding* texEnvs,
                                                          const Facetry::PropertySheet* props, bool hasVertexColorOrLighting,
                                                          bool usesAddSpecular) = 0;
    virtual void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) = 0;
    virtual void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Facetry::PropertySheet* props) = 0;
    virtual void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture,
                            TextureDimension dimension, float bias) = 0;
    virtual void SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter,
                                  TextureWrapMode wrap, int anisoLevel, bool hasMipMap,
                                  TextureColorSpace colorSpace) = 0;
    virtual void SetTextureTransform(int unit, TextureDimension dimension, TexGenMode texGen, bool identity,
                                     const float* matrix) = 0;
    virtual void SetTextureName(TextureID texture, const char* name) = 0;
    // Overrides for the next draw only.
    virtual void SetMaterialProperties(const MaterialPropertyBlock& block);
    virtual GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output);
    virtual void SetShadersMainThread(Facetry::SubProgram* programs[kShaderTypeCount],
                                      const Facetry::PropertySheet* props) = 0;
    virtual bool IsShaderActive(ShaderType type) const = 0;
    virtual void DestroySubProgram(Facetry::SubProgram* subProgram) = 0;
    virtual void DestroyGpuProgram(const GpuProgram* program);
    virtual void SetConstantBufferInfo(int, int) {}

    // --- lights and fog ---
    virtual void DisableLights(int startLight) = 0;
    virtual void SetLight(int light, const GfxVertexLight& data) = 0;
    virtual void SetAmbient(const float* ambient) = 0;
    virtual void RecordEnableFog(FogMode fogMode, const Facetry::FloatVal& fogStart, const Facetry::FloatVal& fogEnd,
                                 const Facetry::FloatVal& fogDensity, const Facetry::VectorVal& fogColor,
                                 const Facetry::PropertySheet* props);
    virtual void EnableFog(const GfxFogParams& fog) = 0;
    virtual void DisableFog() = 0;
    const GfxFogParams& GetFogParams() const { return m_FogParams; }

    // --- vertex buffers and batching ---
    virtual VBO* CreateVBO() = 0;
    virtual void DeleteVBO(VBO* vbo) = 0;
    virtual DynamicVBO& GetDynamicVBO() = 0;

    virtual void BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology);
    virtual void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                                 uint32_t firstIndexByte, uint32_t indexCount);
    virtual void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType transformType, int sourceChannels);
    // False when no chunk could be had; the caller then draws one by one.
    virtual bool BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, size_t maxVertices,
                                      size_t maxIndices, GfxPrimitiveType topology);
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                                  uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                                  uint32_t indexCount);
    virtual void EndDynamicBatching(TransformType transformType);
    virtual void DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount,
                                    const uint16_t* indices, uint32_t indexCount, const ColorRGBA32& color);
    virtual void AddBatchingStats(int batchedTriangles, int batchedVertices, int batchedCalls);
    static int GetMaxStaticBatchIndices() { return 0xC000; }

    // CPU skinning: one job per mesh on the job scheduler. BeginSkinning
    // opens a group for count meshes; SkinMesh takes the task's allocation
    // over, maps stream 0 of destination (when given) as its output and
    // queues the deform job (false, the task released, when mapping
    // fails); EndSkinning waits for the jobs, unmaps and releases. The
    // threaded device's client hands the batch to its render thread.
    virtual void BeginSkinning(int count);
    virtual bool SkinMesh(SkinMeshInfo& info, VBO* destination);
    virtual void EndSkinning();

    virtual GPUSkinningInfo* CreateGPUSkinningInfo() = 0;
    virtual void DeleteGPUSkinningInfo(GPUSkinningInfo* info) = 0;
    virtual void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) = 0;
    virtual void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const BoneInfluence* influences,
                                      bool dirty) = 0;
    virtual void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) = 0;

    // --- render surfaces and targets ---
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                         int depth, TextureDimension dimension,
                                                         RenderTextureFormat format, uint32_t createFlags) = 0;
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                         TextureDimension dimension, DepthBufferFormat depthFormat,
                                                         uint32_t createFlags) = 0;
    virtual void DestroyRenderSurface(RenderSurfaceHandle& surface) = 0;
    virtual void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                                  int mipLevel, CubemapFace face) = 0;
    virtual void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                                  int mipLevel, CubemapFace face, uint32_t)
    {
        SetRenderTargets(count, colorHandles, depthHandle, mipLevel, face);
    }
    virtual void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) = 0;
    virtual void DiscardContents(RenderSurfaceHandle& surface) = 0;
    virtual void IgnoreNextUnresolveOnCurrentRenderTarget() {}
    virtual void IgnoreNextUnresolveOnRS(RenderSurfaceHandle) {}
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) {}
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() = 0;
    RenderSurfaceHandle GetBackBufferColorSurface() const { return RenderSurfaceHandle(m_BackBufferColorSurface); }
    RenderSurfaceHandle GetBackBufferDepthSurface() const { return RenderSurfaceHandle(m_BackBufferDepthSurface); }
    void SetBackBufferColorSurface(RenderSurfaceBase* surface) { m_BackBufferColorSurface = surface; }
    void SetBackBufferDepthSurface(RenderSurfaceBase* surface) { m_BackBufferDepthSurface = surface; }
    // Sizes up to the maximum render-texture size; formats are not examined.
    virtual bool IsRenderTargetConfigValid(uint32_t width, uint32_t height, RenderTextureFormat colorFormat,
                                           DepthBufferFormat depthFormat);
    virtual void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepFlags) = 0;

    // --- texture ids and uploads ---
    // Ids are never reused; the first one handed out is 11.
    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID) {}
    virtual intptr_t CreateExternalTextureFromNative(intptr_t nativeTexture) { return nativeTexture; }
    virtual void UpdateExternalTextureFromNative(TextureID texture, intptr_t nativeTexture);
    virtual void UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* data, int dataSize, int width,
                                 int height, TextureFormat format, int mipCount, uint32_t uploadFlags,
                                 int skipMipLevels, TextureUsageMode usageMode, TextureColorSpace colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                        int width, int height, TextureFormat format,
                                        TextureColorSpace colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, uint8_t* data, int dataSize, int faceDataSize, int size,
                                   TextureFormat format, int mipCount, uint32_t uploadFlags,
                                   TextureColorSpace colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, uint8_t* data, int dataSize, int width, int height, int depth,
                                 TextureFormat format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    // Nothing is created; the tile size is 1 by 1.
    virtual Vector2f CreateSparseTexture(TextureID, int, int, TextureFormat, int, TextureColorSpace)
    {
        return Vector2f(1.0f, 1.0f);
    }
    virtual void UploadSparseTextureTile(TextureID, int, int, int, const uint8_t*, int, int) {}

    // --- frames ---
    virtual int GetPresentMode() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual void PresentFrame(const ChannelAssigns*) { PresentFrame(); }
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState() { return true; }
    virtual void ResetDynamicResources() {}
    virtual void FinishRendering() = 0;
    virtual uint32_t InsertCPUFence() { return 0; }
    virtual uint32_t GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(uint32_t) {}
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}
    bool IsInsideFrame() const { return m_InsideFrame; }

    // --- immediate mode, read-back, draw hooks ---
    virtual void ImmediateShape(float x, float y, float z, float size, ImmediateShapeType shape);
    virtual void ImmediateVertex(float x, float y, float z) = 0;
    virtual void ImmediateNormal(float x, float y, float z) = 0;
    virtual void ImmediateColor(float r, float g, float b, float a) = 0;
    virtual void ImmediateTexCoordAll(float x, float y, float z) = 0;
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) = 0;
    virtual void ImmediateBegin(GfxPrimitiveType type) = 0;
    virtual void ImmediateEnd() = 0;
    // Reads a rectangle of the current target as RGBA, bottom row first.
    virtual bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) = 0;
    virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                               int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                                       int height) = 0;
    virtual void BeforeDrawCall(bool immediateMode) = 0;
    virtual void AfterDrawCall() {}
    virtual bool IsPositionRequiredForTexGen(int unit) const = 0;
    virtual bool IsNormalRequiredForTexGen(int unit) const = 0;
    virtual bool IsPositionRequiredForTexGen() const = 0;
    virtual bool IsNormalRequiredForTexGen() const = 0;
    virtual void SetActiveContext(void*) {}

    // --- statistics, sizes, native handles ---
    virtual void ResetFrameStats() { m_Stats.ResetFrame(); }
    virtual void BeginFrameStats() { m_Stats.BeginFrameStats(); }
    virtual void EndFrameStats() { m_Stats.EndClientFrameStats(); }
    virtual void SaveDrawStats();
    virtual void RestoreDrawStats();
    virtual void SynchronizeStats() {}
    virtual int GetCurrentTargetWidth() const { return 0; }
    virtual int GetCurrentTargetHeight() const { return 0; }
    virtual void SetCurrentTargetSize(int, int) {}
    virtual void SetCurrentWindowSize(int, int) {}
    virtual void ReloadResources() = 0;
    virtual RenderTextureFormat GetDefaultRTFormat() const { return kRTFormatARGB32; }
    virtual RenderTextureFormat GetDefaultHDRRTFormat() const { return kRTFormatARGBHalf; }
    virtual void* GetNativeGfxDevice() { return nullptr; }
    virtual intptr_t GetNativeTexturePointer(TextureID) { return 0; }
    virtual intptr_t GetNativeTextureID(TextureID texture);
    virtual void InsertCustomMarker(int marker);

    // --- compute, stereo and displays: nothing on these devices ---
    virtual ComputeBufferID CreateComputeBufferID();
    virtual void FreeComputeBufferID(ComputeBufferID) {}
    virtual void SetComputeBufferData(ComputeBufferID, const void*, size_t) {}
    virtual void GetComputeBufferData(ComputeBufferID, void*, size_t) {}
    virtual void CopyComputeBufferCount(ComputeBufferID, ComputeBufferID, uint32_t) {}
    virtual void SetRandomWriteTargetTexture(int, TextureID) {}
    virtual void SetRandomWriteTargetBuffer(int, ComputeBufferID) {}
    virtual void ClearRandomWriteTargets() {}
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t*, size_t) { return ComputeProgramHandle(); }
    virtual void DestroyComputeProgram(ComputeProgramHandle&) {}
    // At most kMaxComputeConstantBuffers buffers per call.
    virtual void CreateComputeConstantBuffers(unsigned, const uint32_t*, ConstantBufferHandle*) {}
    virtual void DestroyComputeConstantBuffers(unsigned, ConstantBufferHandle*) {}
    virtual void CreateComputeBuffer(ComputeBufferID, size_t, size_t, uint32_t) {}
    virtual void DestroyComputeBuffer(ComputeBufferID) {}
    virtual void UpdateComputeConstantBuffers(unsigned, ConstantBufferHandle*, uint32_t, size_t, const uint8_t*,
                                              const uint32_t*, const uint32_t*, const int*)
    {
    }
    // Textures with their units, samplers, input buffers with their units,
    // and outputs (a buffer or a texture each) with their units; at most
    // kMaxComputeResources in each list.
    virtual void UpdateComputeResources(unsigned, const TextureID*, const int*, unsigned, const unsigned*, unsigned,
                                        const ComputeBufferID*, const int*, unsigned, const ComputeBufferID*,
                                        const TextureID*, const uint32_t*)
    {
    }
    virtual void DispatchComputeProgram(ComputeProgramHandle, unsigned, unsigned, unsigned) {}
    virtual void DrawNullGeometry(GfxPrimitiveType, int, int) {}
    virtual void DrawNullGeometryIndirect(GfxPrimitiveType, ComputeBufferID, uint32_t) {}
    static constexpr unsigned kMaxComputeConstantBuffers = 16;
    static constexpr unsigned kMaxComputeResources = 16;
    virtual void SetStereoTarget(StereoscopicEye) {}
    virtual int ActivateDisplay(uint32_t) { return 0; }
    virtual int SetDisplayTarget(uint32_t) { return 0; }

    // --- shared state ---
    BuiltinShaderParamValues& GetBuiltinParamValues() { return *m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return *m_BuiltinParamValues; }
    // The record the device draws with: the process's store, or one of
    // its own while a render thread drives it apart from the engine's
    // thread (which keeps writing the process's store).
    void SetBuiltinParamValuesStore(BuiltinShaderParamValues& values)
    {
        m_BuiltinParamValues = &values;
        GfxMatricesChanged();
    }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetSavedStats() const { return m_SavedStats; }
    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords; }
    bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }
    int GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }
    int GetFramebufferDepthFormat() const { return m_FramebufferDepthFormat; }
    RenderTexture* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    void SetActiveRenderTexture(RenderTexture* texture) { m_ActiveRenderTexture = texture; }
    // How many grabs render textures have asked of the device.
    int GetGrabCount() const { return m_GrabCount; }
    void IncrementGrabCount() { ++m_GrabCount; }
    bool IsThreadable() const { return m_IsThreadable; }
    // Whether a device that stands in for another keeps the load state of
    // its render surfaces (what each one holds when it is left as a target).
    bool UsesRenderSurfaceTracking() const { return m_UsesRenderSurfaceTracking; }
    void SetUsesRenderSurfaceTracking(bool enable) { m_UsesRenderSurfaceTracking = enable; }
    // Whether state calls are recorded into a display list.
    bool IsRecording() const { return m_IsRecording; }
    const BuiltinShaderParamIndices& GetBuiltinParamIndices(ShaderType type) const
    {
        return *m_BuiltinParamIndices[type];
    }
    // Fixed-function lights: writes light slot light (0-7) of the built-in
    // vectors from the light and the built-in view matrix.
    void SetupVertexLightParams(int light, const GfxVertexLight& data);

    // The VBO list.
    void OnCreateVBO(VBO* vbo);
    void OnDeleteVBO(VBO* vbo);
    void RecreateAllVBOs();
    void MarkAllVBOsLost();
    // Reloads after a context loss: 4 textures, 2 shaders, 1 releases
    // render textures (each only when its bit is set, in that order).
    void CommonReloadResources(uint32_t flags);

protected:
    // The device's matrix setters (behind SetWorldMatrix and the others).
    virtual void DoSetWorldMatrix(const float* matrix) = 0;
    virtual void DoSetViewMatrix(const float* matrix) = 0;
    virtual void DoSetProjectionMatrix(const Matrix4x4f& matrix) = 0;

    void OnCreate();
    void OnDelete();

    BuiltinShaderParamValues* m_BuiltinParamValues;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame = false;
    bool m_IsRecording = false;
    bool m_IsThreadable = false;
    bool m_UsesRenderSurfaceTracking = false;
    RenderTexture* m_ActiveRenderTexture = nullptr;
    int m_GrabCount = 0;
    const BuiltinShaderParamIndices* m_BuiltinParamIndices[kShaderTypeCount];
    BuiltinShaderParamIndices m_DefaultBuiltinParamIndices;
    dynamic_array<MaterialPropertyBlock::Property> m_MaterialProperties;
    dynamic_array<float> m_MaterialPropertyValues;
    bool m_InvertProjectionMatrix = false;
    GfxDeviceRenderer m_Renderer = kGfxRendererNull;
    bool m_UsesOpenGLTextureCoords = false;
    bool m_UsesHalfTexelOffset = false;
    int m_MaxBufferedFrames = 1;
    int m_FramebufferDepthFormat = 0;
    RenderSurfaceBase* m_BackBufferColorSurface = nullptr;
    RenderSurfaceBase* m_BackBufferDepthSurface = nullptr;
    VBOListNode m_VBOList;
    GfxFogParams m_FogParams;
};

class GfxThreadableDevice : public GfxDevice
{
public:
    GfxThreadableDevice() { m_IsThreadable = true; }

    void SetShadersMainThread(Facetry::SubProgram* programs[kShaderTypeCount],
                              const Facetry::PropertySheet* props) override;
    virtual void OnDeviceCreated(bool) {}
    virtual bool IsCombineModeSupported(uint32_t combiner) = 0;
    virtual void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const TexEnvData* texEnvData,
                                               const Vector4f* texColors) = 0;
    // Binds the programs of all stages with their prepared value buffers.
    virtual void SetShadersThreadable(const ChannelAssigns* channels, GpuProgram* programs[kShaderTypeCount],
                                      const GpuProgramParameters* params[kShaderTypeCount],
                                      const uint8_t* const paramsBuffers[kShaderTypeCount]) = 0;
    virtual void CreateShaderParameters(Facetry::SubProgram*, FogMode) {}
};

// The current device; GetGfxDevice requires one (IsGfxDevice).
GfxDevice& GetGfxDevice();
GfxDevice* GetUncheckedGfxDevice();
bool IsGfxDevice();
void SetGfxDevice(GfxDevice* device);
// The real device when one was installed apart, else the current device.
// Device-internal code (programs, textures, vertex buffers) uses it.
GfxDevice& GetRealGfxDevice();
GfxDevice* GetUncheckedRealGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThreadOwnership();
void DestroyRealGfxDevice();

// When usesOpenGLTextureCoords the matrix is left unchanged; otherwise the
// second row is negated when invertY, and clip depth is mapped to [0, 1].
void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLTextureCoords, bool invertY);
// Binds a fixed-function stage's texture and, for units up to 7, its
// texture transform.
void ApplyTexEnvData(unsigned unit, unsigned samplerUnit, const TexEnvData& data);
