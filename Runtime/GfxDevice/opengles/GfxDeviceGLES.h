// GfxDeviceGLES: what the OpenGL ES 2 and 3 devices share: state records
// and their redundancy rules, matrices, fixed-function inputs, texture
// units, programs, lights and fog, immediate-mode collection, and draw
// preparation. Each device adds its render targets, vertex buffers,
// texture uploads and frames, and the few rules in which the two differ
// (through the hooks below).
//
// Index: state and clear; matrices, material and colour; viewport and
// scissor; textures and combiners; programs; lights and fog; immediate
// mode; draw preparation; hooks.
#pragma once

#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/FfpGpuProgramGLES.h"

class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    ~GfxDeviceGLES() override;

    // --- state and clear ---
    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const float* color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool) override {}
    bool GetInvertProjectionMatrix() const override { return false; }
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
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }

    // --- matrices, material and colour ---
protected:
    void DoSetWorldMatrix(const float* matrix) override;
    void DoSetViewMatrix(const float* matrix) override;
    void DoSetProjectionMatrix(const Matrix4x4f& matrix) override;

public:
    void GetMatrix(float* outMatrix) const override;
    const float* GetWorldMatrix() const override { return m_State.worldMatrix.GetPtr(); }
    const float* GetViewMatrix() const override { return m_BuiltinParamValues->GetMatrixParam(kShaderMatView).GetPtr(); }
    const float* GetProjectionMatrix() const override { return m_State.projectionMatrix.GetPtr(); }
    const float* GetDeviceProjectionMatrix() const override { return GetProjectionMatrix(); }
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive,
                     float shininess) override;
    void SetColor(const float* color) override;

    // --- viewport and scissor ---
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int* outValues) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_State.scissor == 1; }
    void GetScissorRect(int* outValues) const override;

    // --- textures and combiners ---
    TextureCombinersHandle CreateTextureCombiners(int count, const Facetry::TextureBinding* texEnvs,
                                                  const Facetry::PropertySheet* props, bool hasVertexColorOrLighting,
                                                  bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Facetry::PropertySheet* props) override;
    bool IsCombineModeSupported(uint32_t) override { return true; }
    void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const TexEnvData* texEnvData,
                                       const Vector4f* texColors) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter, TextureWrapMode wrap,
                          int anisoLevel, bool hasMipMap, TextureColorSpace colorSpace) override;
    void SetTextureTransform(int unit, TextureDimension dimension, TexGenMode texGen, bool identity,
                             const float* matrix) override;
    void SetTextureName(TextureID, const char*) override {}
    void DeleteTexture(TextureID texture) override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    bool IsPositionRequiredForTexGen(int unit) const override;
    bool IsNormalRequiredForTexGen(int unit) const override;
    bool IsPositionRequiredForTexGen() const override;
    bool IsNormalRequiredForTexGen() const override;

    // --- programs ---
    void SetShadersThreadable(const ChannelAssigns* channels, GpuProgram* programs[kShaderTypeCount],
                              const GpuProgramParameters* params[kShaderTypeCount],
                              const uint8_t* const paramsBuffers[kShaderTypeCount]) override;
    void CreateShaderParameters(Facetry::SubProgram* subProgram, FogMode fogMode) override;
    bool IsShaderActive(ShaderType) const override { return m_State.activeGpuProgram != nullptr; }
    void DestroySubProgram(Facetry::SubProgram* subProgram) override;

    // --- lights and fog ---
    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float* ambient) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    // --- immediate mode ---
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;

    // --- draw preparation ---
    void BeforeDrawCall(bool immediateMode) override;
    void DeleteVBO(VBO* vbo) override;

    // --- frames (shared parts) ---
    int GetPresentMode() override { return 1; }
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void FinishRendering() override;

    DeviceStateGLES& GetState() { return m_State; }
    FfpProgramCacheGLES& GetFixedFunctionPrograms() { return m_FfpPrograms; }
    // Deletes every generated fixed-function shader and program.
    void ClearFixedFunctionPrograms() { m_FfpPrograms.Clear(); }
    // Forgets them without deleting GL names (after a lost context, where
    // an old name may already belong to a new object).
    void ForgetFixedFunctionPrograms() { m_FfpPrograms.Forget(); }
    // Sets whether the next draw's colour input comes from the vertices.
    void SetVertexColorsFromVBO(bool fromVBO) { m_State.vertexColorsFromVBO = fromVBO; }
    // The collected immediate vertices (count x stride bytes).
    size_t GetImmediateVertexCount() const { return m_ImmediateVertices.size() / m_ImmediateStride; }

protected:
    // One immediate vertex: position, normal, colour bytes, then texture
    // coordinates (8 on OpenGL ES 2, 32 on OpenGL ES 3).
    struct ImmediateVertexGLES
    {
        float position[3];
        float normal[3];
        uint8_t color[4];
        float texCoords[32][3];
    };

    GfxDeviceGLES(DeviceStateGLES& state, bool es3, int immediateTexCoords);

    // The shared set-up after construction of the device's own parts.
    void InitializeCommon();
    void ActivateTextureUnit(int unit);
    // Records what SetTexture bound in unit.
    void RecordBoundTexture(int unit, int glName, TextureDimension dimension);
    void DrawImmediateArrays(uint32_t vertexCount);
    int ImmediatePrimitiveCount(uint32_t vertexCount) const;

    // Hooks.
    virtual void PrepareForClear() {}
    virtual bool ActiveTargetHasColorForClear() const = 0;
    // The colour write mask to apply for a blend state's mask.
    virtual int AdjustColorWriteMask(int mask, bool blending) const = 0;
    virtual bool AlphaTestNearZeroRule() const = 0;
    virtual bool BlendEquationNeedsMinMaxCap() const = 0;
    virtual void ApplyViewport() = 0;
    virtual void ApplyScissor() = 0;
    virtual GLenum TextureTarget(TextureDimension dimension) const = 0;
    virtual void FinishTextureParams() = 0;
    virtual void InvalidateDeviceState() = 0;
    virtual void PrepareDrawTarget() {}
    virtual const GLenum* CompareFunctionTable() const = 0;
    virtual void OnTextureDeleted() {}

    DeviceStateGLES& m_State;
    const bool m_ES3;
    FfpProgramCacheGLES m_FfpPrograms;
    std::vector<uint8_t> m_ImmediateVertices;
    ImmediateVertexGLES m_ImmediateCurrent;
    const int m_ImmediateTexCoords;
    const size_t m_ImmediateStride;
    GfxPrimitiveType m_ImmediateMode = kPrimitiveTriangles;
};

// The device state of the real device's shared part (the device in use).
inline GfxDeviceGLES& GetRealGfxDeviceGLES()
{
    return static_cast<GfxDeviceGLES&>(GetRealGfxDevice());
}
