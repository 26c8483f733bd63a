// GfxDeviceClient: the device the engine sees when drawing is split
// between the calling thread and a render thread. Each operation is
// written as a command into the main queue, which the worker
// (GfxDeviceWorker) replays on the real device; state the client set itself
// is mirrored here so that no getter waits for the worker. While the calling
// thread holds the real device (AcquireThreadOwnership) calls go to it
// directly.
//
// Index:
//   CreateClientGfxDevice
//   GfxDeviceClient: construction, state caches, the GfxDevice operations,
//     resources and draws, frames and waits
#pragma once

#include <cstring>
#include <map>
#include <pthread.h>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceCommands.h"

class GfxDeviceWorker;
class GfxDisplayList;
class ThreadedDisplayList;
class ThreadedDynamicVBO;

// Where the client's commands go: context 0 is the main queue, the
// recording context a growable buffer that a display list copies.
struct DisplayListContext
{
    DisplayListContext();
    ~DisplayListContext();
    DisplayListContext(const DisplayListContext&) = delete;
    DisplayListContext& operator=(const DisplayListContext&) = delete;
    // Empties the buffer (keeping its memory) and the patches, clears the
    // flags and drops the references on lists called while recording.
    void Reset();

    ThreadedStreamBuffer* stream = nullptr;
    ThreadedStreamBuffer recordingBuffer;
    GfxPatchInfo patchInfo;
    bool recordFailed = false;
    bool hasSetShaders = false;
    bool shadersActive[kShaderTypeCount] = {};
    // -1: fog untouched; -2: disabled; else the offset of the last fog block.
    int fogParamsOffset = -1;
    std::vector<ThreadedDisplayList*> calledLists;
};

enum GfxClientCreateFlags
{
    kGfxClientThreaded = 1,
    kGfxClientRealDeviceFlag = 2,
    kGfxClientDirect = 4,
    kGfxClientNoWorker = 8,
    kGfxClientWorkerOnCallingThread = 16,
};

// With kGfxClientDirect the real device itself; otherwise a client over a
// worker that owns the real device, or null when the worker found none.
// streamSize 0: 8 MiB.
GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, unsigned flags, unsigned long streamSize = 0,
                                 void* streamMemory = nullptr);

// While it lives the calling thread holds the real device behind the
// current threaded device, for GL work of its own on the context the device
// drives (the shell's buffers). Nothing with a direct device, or on a thread
// other than the client's (the worker's own present).
class ScopedGfxDeviceOwnership
{
public:
    ScopedGfxDeviceOwnership();
    ~ScopedGfxDeviceOwnership();
    ScopedGfxDeviceOwnership(const ScopedGfxDeviceOwnership&) = delete;
    ScopedGfxDeviceOwnership& operator=(const ScopedGfxDeviceOwnership&) = delete;

private:
    GfxDevice* m_Held = nullptr;
};

template<class T> struct MemcmpLess
{
    bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
};

class GfxDeviceClient : public GfxDevice
{
public:
    // Threaded, the main queue is laid over streamMemory (streamSize bytes,
    // the stream's states first) when it is given, else a ring of its own.
    GfxDeviceClient(bool threaded, unsigned long streamSize, void* streamMemory = nullptr);
    ~GfxDeviceClient() override;

    // Starts the worker; the real device it made, or null.
    GfxThreadableDevice* StartWorker(GfxDeviceRenderer renderer, bool ownThread, bool realFlag);
    // Over a real device made by the caller on this thread, which keeps it:
    // it gets the device back on this thread when the client goes.
    GfxThreadableDevice* StartWorker(GfxThreadableDevice* real, bool ownThread);
    void SetRealGfxDevice(GfxThreadableDevice* device);
    GfxThreadableDevice* GetRealDevice() const { return m_RealDevice; }
    GfxDeviceWorker* GetWorker() const { return m_Worker.get(); }
    // The stream commands go to now: the main queue, or the recording.
    ThreadedStreamBuffer& GetCommandQueue() { return Stream(); }
    bool IsSerializing() const { return m_Serialize; }
    bool IsThreaded() const { return m_Threaded; }
    // Whether the calling thread is the one that made the client.
    bool IsClientThread() const;
    // The engine writes built-in values into the process's store, which the
    // worker's device does not draw with: before a draw or a program
    // binding the store is sent when it changed since it was last sent.
    void SyncBuiltinValues();

    // Display lists. Between the two every serialized call is recorded; the
    // list reaches the device once when the recording ends, and the end
    // hands out no list (false) when the recording was spoiled. One
    // recording at a time: a second begin is refused.
    bool BeginRecording();
    bool EndRecording(GfxDisplayList** outList);
    int GetRecordingDepth() const { return m_RecordingDepth; }
    // A list's call into the current stream, with its patched values.
    void WriteDisplayListCall(ThreadedDisplayList& list);
    // What a replayed list did to the state the client mirrors.
    void UpdateFogEnabled(const GfxFogParams& params) { m_FogParams = params; }
    void UpdateFogDisabled() { m_FogParams.mode = kFogDisabled; }
    void UpdateShadersActive(const bool active[kShaderTypeCount]);
    void RecordSetBlendState(const DeviceBlendState* state, const Facetry::FloatVal& alphaRef,
                             const Facetry::PropertySheet* props) override;
    void RecordSetMaterial(const Facetry::VectorVal& ambient, const Facetry::VectorVal& diffuse,
                           const Facetry::VectorVal& specular, const Facetry::VectorVal& emissive,
                           const Facetry::FloatVal& shininess, const Facetry::PropertySheet* props) override;
    void RecordSetColor(const Facetry::VectorVal& color, const Facetry::PropertySheet* props) override;
    void RecordEnableFog(FogMode fogMode, const Facetry::FloatVal& fogStart, const Facetry::FloatVal& fogEnd,
                         const Facetry::FloatVal& fogDensity, const Facetry::VectorVal& fogColor,
                         const Facetry::PropertySheet* props) override;

    void InvalidateState() override;
    void BeforePluginRender() override {}
    void AfterPluginRender() override {}
    void SetMaxBufferedFrames(int frames) override;
    void Clear(uint32_t clearFlags, const float* color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() const override { return m_Wireframe; }

protected:
    void DoSetWorldMatrix(const float* matrix) override;
    void DoSetViewMatrix(const float* matrix) override;
    void DoSetProjectionMatrix(const Matrix4x4f& matrix) override;

public:
    void GetMatrix(float* outMatrix) const override;
    const float* GetWorldMatrix() const override { return m_WorldMatrix.GetPtr(); }
    const float* GetViewMatrix() const override;
    const float* GetProjectionMatrix() const override { return m_ProjectionMatrix.GetPtr(); }
    const float* GetDeviceProjectionMatrix() const override;
    void SetInverseScale(float invScale) override;
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive,
                     float shininess) override;
    void SetColor(const float* color) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int* outValues) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled == 1; }
    void GetScissorRect(int* outValues) const override;

    TextureCombinersHandle CreateTextureCombiners(int count, const Facetry::TextureBinding* texEnvs,
                                                  const Facetry::PropertySheet* props, bool hasVertexColorOrLighting,
                                                  bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Facetry::PropertySheet* props) override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dimension,
                    float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter, TextureWrapMode wrap,
                          int anisoLevel, bool hasMipMap, TextureColorSpace colorSpace) override;
    void SetTextureTransform(int unit, TextureDimension dimension, TexGenMode texGen, bool identity,
                             const float* matrix) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output) override;
    void SetShadersMainThread(Facetry::SubProgram* programs[kShaderTypeCount],
                              const Facetry::PropertySheet* props) override;
    bool IsShaderActive(ShaderType type) const override { return m_CurrentContext->shadersActive[type]; }
    void DestroySubProgram(Facetry::SubProgram* subProgram) override;
    void SetConstantBufferInfo(int id, int size) override;

    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float* ambient) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;

    // Batching. Threaded, a batch is built by the render thread on the real
    // device from the callers' arrays, read where they lie: the batch's end
    // waits until the render thread has passed it, so that the arrays are
    // free again when it returns. While a list is recorded the batch is
    // built on this side and recorded as the buffers' own commands (a list
    // replayed later could not read the callers' arrays). Otherwise the
    // real device builds it.
    void BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology) override;
    void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                         uint32_t firstIndexByte, uint32_t indexCount) override;
    void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType transformType,
                           int sourceChannels) override;
    // Threaded, false only for a chunk larger than the dynamic buffer lends.
    bool BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, size_t maxVertices,
                              size_t maxIndices, GfxPrimitiveType topology) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                          uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                          uint32_t indexCount) override;
    void EndDynamicBatching(TransformType transformType) override;
    void DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount,
                            const uint16_t* indices, uint32_t indexCount, const ColorRGBA32& color) override;
    void AddBatchingStats(int batchedTriangles, int batchedVertices, int batchedCalls) override;

    // CPU skinning: threaded, each mesh is skinned by the render thread
    // straight into its real buffer (the task and its allocation travel in
    // the stream); a task that already names its output, or a client that
    // is not threaded, skins on this side.
    void BeginSkinning(int count) override;
    bool SkinMesh(SkinMeshInfo& info, VBO* destination) override;
    void EndSkinning() override;
    // GPU skinning: a client record over the real device's (null when the
    // real device has none); threaded, the real record is used by the
    // render thread only.
    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    // The arrays are free again when this returns.
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const BoneInfluence* influences,
                              bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override;

    // CPU fences: threaded, numbered by the client and passed by the worker
    // in stream order; 0 and no waiting otherwise.
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override { return m_Threaded ? m_CPUFence + 1 : 0; }
    void WaitOnCPUFence(uint32_t fence) override;
    // After a loss of the real device's context: the client's buffers are
    // marked lost (OpenGL ES 2), its render textures released, and the real
    // device handles the rest on this thread.
    bool HandleInvalidState() override;
    // Straight to the real device, on this thread.
    void ResetDynamicResources() override;
    // The real device's answers, asked while this thread holds it.
    void* GetNativeGfxDevice() override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    intptr_t GetNativeTextureID(TextureID texture) override;
    intptr_t CreateExternalTextureFromNative(intptr_t nativeTexture) override;
    void UpdateExternalTextureFromNative(TextureID texture, intptr_t nativeTexture) override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dimension, RenderTextureFormat format,
                                                 uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dimension, DepthBufferFormat depthFormat,
                                                 uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel,
                          CubemapFace face) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel,
                          CubemapFace face, uint32_t flags) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    void IgnoreNextUnresolveOnCurrentRenderTarget() override;
    void IgnoreNextUnresolveOnRS(RenderSurfaceHandle surface) override;
    bool IsRenderTargetConfigValid(uint32_t width, uint32_t height, RenderTextureFormat colorFormat,
                                   DepthBufferFormat depthFormat) override;
    RenderTextureFormat GetDefaultRTFormat() const override;
    RenderTextureFormat GetDefaultHDRRTFormat() const override;
    void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepFlags) override;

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
    // Asked of the render thread on the main queue, also while recording
    // (which it spoils); the tile size comes back.
    Vector2f CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format, int mipCount,
                                 TextureColorSpace colorSpace) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mipLevel, const uint8_t* data,
                                 int dataSize, int rowPitch) override;

    int GetPresentMode() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override { PresentFrame(nullptr); }
    void PresentFrame(const ChannelAssigns* channels) override;
    bool IsValidState() override;
    void FinishRendering() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void SetActiveContext(void* context) override;

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    // With surface tracking on, the active targets now hold drawn contents.
    void BeforeDrawCall(bool immediateMode) override;
    // Nothing is generated while a vertex program runs.
    bool IsPositionRequiredForTexGen(int unit) const override
    {
        return !m_CurrentContext->shadersActive[kShaderVertex] && unit >= 0 && unit < 32 && ((m_TexGenPositionMask >> unit) & 1) != 0;
    }
    bool IsNormalRequiredForTexGen(int unit) const override
    {
        return !m_CurrentContext->shadersActive[kShaderVertex] && unit >= 0 && unit < 32 && ((m_TexGenNormalMask >> unit) & 1) != 0;
    }
    bool IsPositionRequiredForTexGen() const override
    {
        return !m_CurrentContext->shadersActive[kShaderVertex] && m_TexGenPositionMask != 0;
    }
    bool IsNormalRequiredForTexGen() const override { return !m_CurrentContext->shadersActive[kShaderVertex] && m_TexGenNormalMask != 0; }

    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveDrawStats() override;
    void RestoreDrawStats() override;
    void SynchronizeStats() override;
    void ReloadResources() override {}
    void InsertCustomMarker(int marker) override;

    // Compute. The handles are the client's cells, which the render thread
    // fills with the real device's handles.
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                uint32_t destinationOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* outHandles) override;
    void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* handles) override;
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* handles, uint32_t dirtyMask,
                                      size_t dataSize, const uint8_t* data, const uint32_t* sizes,
                                      const uint32_t* offsets, const int* bindPoints) override;
    void UpdateComputeResources(unsigned textureCount, const TextureID* textures, const int* textureUnits,
                                unsigned samplerCount, const unsigned* samplers, unsigned inputBufferCount,
                                const ComputeBufferID* inputBuffers, const int* inputBufferUnits,
                                unsigned outputCount, const ComputeBufferID* outputBuffers,
                                const TextureID* outputTextures, const uint32_t* outputUnits) override;
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned groupsX, unsigned groupsY,
                                unsigned groupsZ) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID argsBuffer, uint32_t argsOffset) override;

    void SetStereoTarget(StereoscopicEye eye) override;
    // 1 on both paths.
    int SetDisplayTarget(uint32_t displayIndex) override;

    // The render thread's capability values, read back in band (the reader
    // stores the count it wrote into the word the client polls) and copied
    // into gGraphicsCaps; false when no answer came.
    bool QueryGraphicsCaps();
    const std::vector<uint8_t>& GetReadbackData() const { return m_ReadbackBuffer; }

private:
    template<class Record, class Desc> Record* LookUpState(std::map<Desc, Record, MemcmpLess<Desc>>& cache,
                                                           const Desc& desc, GfxDeviceCommand command);
    void WaitForWorkerSignal();
    // Runs call(real device) while this thread holds the device; the
    // answer of otherwise() when it has none or cannot hold it.
    template <class Call, class Otherwise>
    decltype(auto) WhileHoldingRealDevice(Call call, Otherwise otherwise);
    ThreadedStreamBuffer& Stream() { return *m_CurrentContext->stream; }
    // Whether the worker replays the main queue now (threaded, and the
    // calling thread does not hold the device).
    bool UsesWorker() const { return m_Threaded && m_ThreadOwnershipCount == 0; }
    bool RefusedWhileRecording(const char* operation) const;
    // Where a batching call goes (see BeginStaticBatching).
    enum class BatchRoute
    {
        kWorker,
        kClient,
        kReal,
    };
    BatchRoute GetBatchRoute() const;
    RenderSurfaceHandle Real(RenderSurfaceHandle handle) const;
    // The tex-gen bits of one texture unit (units of 32 and above have none).
    void UpdateTexGenMasks(int unit, TexGenMode texGen);
    // The load state of the client's surface records (a null handle: none).
    static void SetLoadState(RenderSurfaceHandle surface, int32_t state);
    void SetActiveColorLoadState(int32_t state);
    // A target given up keeps its cleared or drawn contents for later.
    static void LeaveTarget(RenderSurfaceHandle surface);

    std::unique_ptr<GfxDeviceWorker> m_Worker;
    GfxThreadableDevice* m_RealDevice = nullptr;
    bool m_OwnsRealDevice = false;
    pthread_t m_ClientThread;
    bool m_Threaded = false;
    bool m_Serialize = false;
    std::unique_ptr<ThreadedStreamBuffer> m_CommandQueue;
    std::unique_ptr<ThreadedDynamicVBO> m_DynamicVBO;
    std::map<GfxBlendState, ClientDeviceBlendState, MemcmpLess<GfxBlendState>> m_BlendStateCache;
    std::map<GfxDepthState, ClientDeviceDepthState, MemcmpLess<GfxDepthState>> m_DepthStateCache;
    std::map<GfxStencilState, ClientDeviceStencilState, MemcmpLess<GfxStencilState>> m_StencilStateCache;
    std::map<GfxRasterState, ClientDeviceRasterState, MemcmpLess<GfxRasterState>> m_RasterStateCache;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldViewMatrix;
    mutable int m_DirtyMask = 7;
    int m_Viewport[4] = {};
    int m_ScissorRect[4] = {};
    int m_ScissorEnabled = -1;
    RenderSurfaceHandle m_ActiveColorSurfaces[4];
    RenderSurfaceHandle m_ActiveDepthSurface;
    int m_ThreadOwnershipCount = 0;
    uint32_t m_CPUFence = 0;
    int m_PresentCount = 0;
    bool m_PresentPending = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    DisplayListContext m_DisplayListContexts[2];
    DisplayListContext* m_CurrentContext = &m_DisplayListContexts[0];
    int m_RecordingDepth = 0;
    uint32_t m_TexGenPositionMask = 0;
    uint32_t m_TexGenNormalMask = 0;
    std::vector<uint8_t> m_ReadbackBuffer;
    std::vector<uint8_t> m_SentBuiltinValues;
    std::vector<uint8_t> m_BuiltinScratch;
    ClientRenderSurface m_BackBufferColor;
    ClientRenderSurface m_BackBufferDepth;
};
