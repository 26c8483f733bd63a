// A graphics device for the shader tests that draws nothing: it makes state
// objects that remember their descriptions, makes program objects for
// OpenGL ES texts without compiling them, and records in order the calls a
// pass set-up makes. It installs itself as the current device for its
// lifetime.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "External/facetry/Library/SubProgram.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/GraphicsCaps.h"

// A program object that only remembers its text.
class RecordingGpuProgram : public GpuProgram
{
public:
    // Refusal shows up as a flag, not a missing object: with supported false the program still
    // exists and keeps its text, but m_NotSupported is true.
    RecordingGpuProgram(const std::string& text, bool supported) : source(text)
    {
        m_ImplType = kGpuProgramGLSL;
        m_NotSupported = !supported;
    }
    void ApplyGpuProgram(const GpuProgramParameters&, const unsigned char*) override {}

    // Own copy of the text, so it stays readable after the caller's string is gone.
    std::string source;
};

// State objects made here belong to the device's vectors and die with it, so a pointer from a
// Create...State call must not be used after the device is destroyed. Programs and sub-programs
// are not kept that way. Set calls append a short name to calls and overwrite the matching current
// or last field, so the log holds the order while the fields hold just the latest values.
class RecordingGfxDevice : public GfxThreadableDevice
{
public:
    explicit RecordingGfxDevice(GfxDeviceRenderer renderer = kGfxRendererOpenGLES30)
    {
        m_Renderer = renderer;
        // True whatever renderer is passed in; a test that needs the other convention switches it
        // with SetUsesOpenGLTextureCoords.
        m_UsesOpenGLTextureCoords = true;
        // Must be read before SetGfxDevice(this). Read afterwards it would name this object, and
        // the destructor would reinstall a device that is being destroyed.
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(this);
    }
    // Runs before the members are torn down, so the current device is switched away while this one
    // is still whole. Nested devices must end in reverse order of creation: if the outer one went
    // first, the inner one would later reinstall a pointer to a dead object.
    ~RecordingGfxDevice() override { SetGfxDevice(m_Previous); }

    // --- what the shader code calls, recorded ---
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override
    {
        // Each state sits in its own heap allocation, so the returned pointer stays valid when the
        // vector grows. Equal descriptions are not merged: two calls with the same state give two
        // entries and two different pointers.
        blends.push_back(std::make_unique<DeviceBlendState>(DeviceBlendState{state}));
        return blends.back().get();
    }
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override
    {
        depths.push_back(std::make_unique<DeviceDepthState>(DeviceDepthState{state}));
        return depths.back().get();
    }
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override
    {
        rasters.push_back(std::make_unique<DeviceRasterState>(DeviceRasterState{state}));
        return rasters.back().get();
    }
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override
    {
        stencils.push_back(std::make_unique<DeviceStencilState>(DeviceStencilState{state}));
        return stencils.back().get();
    }
    // Repeated calls with the same state are logged again, so a test can count redundant sets. The
    // pointer is stored as given, without copying the state behind it.
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        Record("blend");
        currentBlend = state;
        currentAlphaRef = alphaRef;
    }
    void SetDepthState(const DeviceDepthState* state) override
    {
        Record("depth");
        currentDepth = state;
    }
    void SetRasterState(const DeviceRasterState* state) override
    {
        Record("raster");
        currentRaster = state;
    }
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        Record("stencil");
        currentStencil = state;
        currentStencilRef = stencilRef;
    }
    // The first flag alone is kept; the second flag and the colour material mode are dropped, so a
    // test cannot check them here.
    void SetFFLighting(bool on, bool, ColorMaterialMode) override
    {
        Record("lighting");
        lighting = on;
    }
    void SetMaterial(const float*, const float* diffuse, const float*, const float*, float) override
    {
        Record("material");
        // Copies four floats, since sizeof is taken of the member array and not of the pointer.
        // diffuse must therefore point to at least four readable floats; the other colours and the
        // last value are ignored.
        std::memcpy(materialDiffuse, diffuse, sizeof(materialDiffuse));
    }
    void SetColor(const float* color) override
    {
        Record("color");
        // Copied by value, so the caller may reuse or free its four floats after the call.
        std::memcpy(currentColor, color, sizeof(currentColor));
    }
    void EnableFog(const GfxFogParams& params) override
    {
        Record("fog");
        m_FogParams = params;
    }
    void DisableFog() override
    {
        Record("nofog");
        // Changes the mode and nothing else: other fog fields keep what the last EnableFog stored,
        // so a test should look at the mode before trusting them.
        m_FogParams.mode = kFogDisabled;
    }
    // Counts attempts, not successes. With refuseCombiners set, a call with count 2 still raises
    // combinersMade by one and appends 2 to combinerStageCounts, then returns an empty handle.
    // Successful calls share one marker address, so handles cannot be told apart by value.
    TextureCombinersHandle CreateTextureCombiners(int count, const Facetry::TextureBinding*,
                                                  const Facetry::PropertySheet*, bool, bool) override
    {
        ++combinersMade;
        combinerStageCounts.push_back(count);
        // Any non-null marker works as a handle; the device never reads it.
        return refuseCombiners ? TextureCombinersHandle() : TextureCombinersHandle(&combinersMade);
    }
    void DeleteTextureCombiners(TextureCombinersHandle& handle) override
    {
        // Counted without looking at the handle, so deleting an empty one raises the number too.
        // The handle is taken by reference, and the reset empties the caller's own copy.
        ++combinersDeleted;
        handle.Reset();
    }
    void SetTextureCombiners(TextureCombinersHandle, const Facetry::PropertySheet*) override { Record("combiners"); }
    // Fragment is the one stage that can be reported active, through fragmentActive; asking about
    // another stage gives false.
    bool IsShaderActive(ShaderType type) const override { return type == kShaderFragment && fragmentActive; }
    GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput&) override
    {
        // Tests the first six characters only: "!!GLES3" passes, while "!!GL" or an empty text
        // compares unequal and gives null. This return comes before the counter, so rejected texts
        // do not show in programsMade.
        if (source.compare(0, 6, "!!GLES") != 0)
            return nullptr;
        ++programsMade;
        // refusePrograms yields a non-null program marked unsupported, a different failure from
        // the null above, and it is counted in programsMade. The device keeps no pointer to the
        // result, so deleting it is left to the receiver.
        return new RecordingGpuProgram(source, !refusePrograms);
    }
    // Takes ownership: sub must have been allocated with new and must not be used afterwards. A
    // null pointer is harmless to delete but still counted.
    void DestroySubProgram(Facetry::SubProgram* sub) override
    {
        ++subProgramsDestroyed;
        delete sub;
    }
    void SetShadersThreadable(const ChannelAssigns* channels, GpuProgram* programs[kShaderTypeCount],
                              const GpuProgramParameters* params[kShaderTypeCount],
                              const uint8_t* const buffers[kShaderTypeCount]) override
    {
        Record("shaders");
        lastProgramChannels = channels;
        // Every stage slot is overwritten on each call, so a stage left null this time does not
        // show the program of an earlier pass. Programs and parameters are kept as bare pointers,
        // valid only while their owners live; for buffers just the presence is noted, so their
        // contents cannot be inspected later.
        for (int i = 0; i < kShaderTypeCount; ++i)
        {
            lastPrograms[i] = programs[i];
            lastParams[i] = params[i];
            lastBufferGiven[i] = buffers[i] != nullptr;
        }
    }
    // Accepts any mode, so code that asks here does not get pushed onto a fallback path.
    bool IsCombineModeSupported(uint32_t) override { return true; }
    void SetTextureCombinersThreadable(TextureCombinersHandle, const TexEnvData*, const Vector4f*) override {}

    // --- the rest of the interface: nothing to draw on ---
    void InvalidateState() override {}
    void Clear(uint32_t, const float*, float, int) override {}
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetUserBackfaceMode(bool) override {}
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }
protected:
    // The three matrix setters copy 16 floats and leave no entry in calls, so matrix changes do
    // not disturb an expected call sequence.
    void DoSetWorldMatrix(const float* matrix) override { std::memcpy(m_World, matrix, sizeof(m_World)); }
    void DoSetViewMatrix(const float* matrix) override { std::memcpy(m_View, matrix, sizeof(m_View)); }
    void DoSetProjectionMatrix(const Matrix4x4f& matrix) override { std::memcpy(m_Projection, matrix.GetPtr(), sizeof(m_Projection)); }

public:
    // Gives the world matrix alone, not a product with the view matrix; out needs room for 16
    // floats.
    void GetMatrix(float* out) const override { std::memcpy(out, m_World, sizeof(m_World)); }
    const float* GetWorldMatrix() const override { return m_World; }
    const float* GetViewMatrix() const override { return m_View; }
    const float* GetProjectionMatrix() const override { return m_Projection; }
    // The same array as GetProjectionMatrix: no conversion for a device's clip space is applied.
    const float* GetDeviceProjectionMatrix() const override { return m_Projection; }
    void SetNormalizationBackface(NormalizationMode, bool) override {}
    void SetViewport(int, int, int, int) override {}
    // Writes four zeros whatever SetViewport was given, so out must hold four ints and the
    // viewport cannot be read back.
    void GetViewport(int* out) const override { std::memset(out, 0, 4 * sizeof(int)); }
    void SetScissorRect(int, int, int, int) override {}
    void DisableScissor() override {}
    bool IsScissorEnabled() const override { return false; }
    void GetScissorRect(int* out) const override { std::memset(out, 0, 4 * sizeof(int)); }
    void SetTexture(ShaderType, int, int, TextureID, TextureDimension, float) override {}
    void SetTextureParams(TextureID, TextureDimension, TextureFilterMode, TextureWrapMode, int, bool,
                          TextureColorSpace) override
    {
    }
    void SetTextureTransform(int, TextureDimension, TexGenMode, bool, const float*) override {}
    void SetTextureName(TextureID, const char*) override {}
    void DisableLights(int) override {}
    void SetLight(int, const GfxVertexLight&) override {}
    void SetAmbient(const float*) override {}
    VBO* CreateVBO() override { return nullptr; }
    void DeleteVBO(VBO*) override {}
    // The interface returns a reference, so null is not an option here as it is for CreateVBO; a
    // member that refuses every chunk is handed out instead.
    DynamicVBO& GetDynamicVBO() override { return m_DynamicVBO; }
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
    void SkinOnGPU(GPUSkinningInfo*, bool) override {}
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const BoneInfluence*, bool) override {}
    void UpdateSkinBonePoses(GPUSkinningInfo*, int, const Matrix4x4f*) override {}
    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int, int, int, int, TextureDimension, RenderTextureFormat,
                                                 uint32_t) override
    {
        return RenderSurfaceHandle();
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int, int, int, TextureDimension, DepthBufferFormat,
                                                 uint32_t) override
    {
        return RenderSurfaceHandle();
    }
    void DestroyRenderSurface(RenderSurfaceHandle&) override {}
    void SetRenderTargets(int, RenderSurfaceHandle*, RenderSurfaceHandle, int, CubemapFace) override {}
    void ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) override {}
    void DiscardContents(RenderSurfaceHandle&) override {}
    RenderSurfaceHandle GetActiveRenderColorSurface(int) override { return RenderSurfaceHandle(); }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return RenderSurfaceHandle(); }
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}
    void UploadTexture2D(TextureID, TextureDimension, uint8_t*, int, int, int, TextureFormat, int, uint32_t, int,
                         TextureUsageMode, TextureColorSpace) override
    {
    }
    void UploadTextureSubData2D(TextureID, uint8_t*, int, int, int, int, int, int, TextureFormat,
                                TextureColorSpace) override
    {
    }
    void UploadTextureCube(TextureID, uint8_t*, int, int, int, TextureFormat, int, uint32_t, TextureColorSpace) override {}
    void UploadTexture3D(TextureID, uint8_t*, int, int, int, int, TextureFormat, int, uint32_t) override {}
    void DeleteTexture(TextureID) override {}
    int GetPresentMode() override { return 0; }
    void BeginFrame() override {}
    void EndFrame() override {}
    void PresentFrame() override {}
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    void ImmediateVertex(float, float, float) override {}
    void ImmediateNormal(float, float, float) override {}
    void ImmediateColor(float, float, float, float) override {}
    void ImmediateTexCoordAll(float, float, float) override {}
    void ImmediateTexCoord(int, float, float, float) override {}
    void ImmediateBegin(GfxPrimitiveType) override {}
    void ImmediateEnd() override {}
    bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }
    bool ReadbackImage(ImageReference&, int, int, int, int, int, int) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) override {}
    void BeforeDrawCall(bool) override {}
    bool IsPositionRequiredForTexGen(int) const override { return false; }
    bool IsNormalRequiredForTexGen(int) const override { return false; }
    // The overloads without a unit answer from the flags a test sets, while those taking a unit
    // stay false. Setting positionTexGen or normalTexGen therefore does not affect a per-unit
    // query.
    bool IsPositionRequiredForTexGen() const override { return positionTexGen; }
    bool IsNormalRequiredForTexGen() const override { return normalTexGen; }
    void ReloadResources() override {}

    void Record(const char* call) { calls.push_back(call); }
    void SetUsesOpenGLTextureCoords(bool uses) { m_UsesOpenGLTextureCoords = uses; }
    const GfxFogParams& fog() const { return GetFogParams(); }

    // Appended to by Record and not cleared by the device; a test interested in one pass clears it
    // first. SetBlendState followed by DisableFog leaves "blend", "nofog". Create and delete calls
    // add nothing here and are visible through the vectors and counters.
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<DeviceBlendState>> blends;
    std::vector<std::unique_ptr<DeviceDepthState>> depths;
    std::vector<std::unique_ptr<DeviceRasterState>> rasters;
    std::vector<std::unique_ptr<DeviceStencilState>> stencils;
    // The four current pointers do not own their states and are null until the matching Set call.
    const DeviceBlendState* currentBlend = nullptr;
    const DeviceDepthState* currentDepth = nullptr;
    const DeviceRasterState* currentRaster = nullptr;
    const DeviceStencilState* currentStencil = nullptr;
    float currentAlphaRef = 0;
    int currentStencilRef = 0;
    float currentColor[4] = {};
    float materialDiffuse[4] = {};
    bool lighting = false;
    int combinersMade = 0;
    int combinersDeleted = 0;
    std::vector<int> combinerStageCounts;
    // The refusal switches are read at the moment of each create call, so a test can flip them
    // midway; objects already made are unaffected.
    bool refuseCombiners = false;
    bool refusePrograms = false;
    bool fragmentActive = false;
    int programsMade = 0;
    int subProgramsDestroyed = 0;
    // What the texture-coordinate generation of the current pass needs.
    bool positionTexGen = false;
    bool normalTexGen = false;
    const ChannelAssigns* lastProgramChannels = nullptr;
    GpuProgram* lastPrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* lastParams[kShaderTypeCount] = {};
    // True where the last SetShadersThreadable call passed a non-null buffer for that stage.
    bool lastBufferGiven[kShaderTypeCount] = {};

private:
    class NoDynamicVBO : public DynamicVBO
    {
    public:
        // Returns false without writing the two output pointers, so a caller must check the result
        // before touching vertex or index memory.
        bool GetChunk(uint32_t, uint32_t, uint32_t, RenderMode, void**, void**) override { return false; }
        void ReleaseChunk(uint32_t, uint32_t) override {}
        void DrawChunk(const ChannelAssigns&) override {}
    };

    // Not owned. It must outlive this object, because the destructor hands it back to
    // SetGfxDevice.
    GfxDevice* m_Previous;
    float m_World[16] = {};
    float m_View[16] = {};
    float m_Projection[16] = {};
    NoDynamicVBO m_DynamicVBO;
};

// The capability record as a test needs it, restored afterwards.
class ScopedGraphicsCaps
{
public:
    // Takes a full copy of the global record and leaves the global as it is; the test then edits
    // gGraphicsCaps directly for as long as this object lives.
    ScopedGraphicsCaps() : m_Saved(gGraphicsCaps) {}
    // Puts back the whole record, so changes made by any code in the meantime are lost, not just
    // those of the test. Nested scopes unwind correctly when destroyed in reverse order, as locals
    // are.
    ~ScopedGraphicsCaps() { gGraphicsCaps = m_Saved; }
    // A copy would restore the same saved record a second time at its own end, possibly wiping out
    // changes made after the first restore.
    ScopedGraphicsCaps(const ScopedGraphicsCaps&) = delete;
    ScopedGraphicsCaps& operator=(const ScopedGraphicsCaps&) = delete;

private:
    GraphicsCaps m_Saved;
};
