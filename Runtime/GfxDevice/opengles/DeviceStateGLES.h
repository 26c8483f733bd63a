// The state both OpenGL ES devices keep: a shadow of every piece of GL state
// they touch (so a request that changes nothing issues no GL call), the
// matrices and fixed-function inputs that draw preparation turns into
// uniforms, the texture units, the active program and the state record
// maps. g_DeviceStateGLES points at the state of the device in use; the
// shared OpenGL ES code reaches it through that pointer.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class GpuProgram;
class GpuProgramParameters;

enum
{
    kMaxSupportedTextureUnitsGLES = 32,
    kMaxSupportedVertexLightsGLES = 8,
};

struct TextureUnitStateGLES
{
    Matrix4x4f textureMatrix;
    Vector4f color;            // "_glesTextureEnvColor" + unit
    int texID;                 // bound GL name, -1 not yet set
    uint32_t combColor;        // combiner descriptors, -1 not yet set
    uint32_t combAlpha;
    TextureDimension texDim;
    int texGen;                // TexGenMode, -1 not yet set
    bool identityMatrix;
    bool isProjected;          // the matrix has a projective fourth row
    bool posForTexGen;         // the generation reads the vertex position
    bool nrmForTexGen;         // the generation reads the normal
    float mipBias;
};

// State records, keyed in the device's maps on their descriptions.
struct DeviceDepthStateGLES : DeviceDepthState
{
    GLenum depthFunc;
};

struct DeviceStencilStateGLES : DeviceStencilState
{
    GLenum stencilFuncFront, stencilFailOpFront, stencilZFailOpFront, stencilPassOpFront;
    GLenum stencilFuncBack, stencilFailOpBack, stencilZFailOpBack, stencilPassOpBack;
};

// Orders state descriptions member by member (padding bytes of the
// descriptions are not part of the key).
struct StateKeyLess
{
    bool operator()(const GfxBlendState& a, const GfxBlendState& b) const
    {
        return std::tie(a.srcBlend, a.dstBlend, a.srcBlendAlpha, a.dstBlendAlpha, a.blendOp, a.blendOpAlpha,
                        a.renderTargetWriteMask, a.alphaTest, a.alphaToMask) <
               std::tie(b.srcBlend, b.dstBlend, b.srcBlendAlpha, b.dstBlendAlpha, b.blendOp, b.blendOpAlpha,
                        b.renderTargetWriteMask, b.alphaTest, b.alphaToMask);
    }
    bool operator()(const GfxDepthState& a, const GfxDepthState& b) const
    {
        return std::tie(a.depthWrite, a.depthFunc) < std::tie(b.depthWrite, b.depthFunc);
    }
    bool operator()(const GfxStencilState& a, const GfxStencilState& b) const
    {
        return std::tie(a.stencilEnable, a.readMask, a.writeMask, a.stencilFuncFront, a.stencilPassOpFront,
                        a.stencilFailOpFront, a.stencilZFailOpFront, a.stencilFuncBack, a.stencilPassOpBack,
                        a.stencilFailOpBack, a.stencilZFailOpBack) <
               std::tie(b.stencilEnable, b.readMask, b.writeMask, b.stencilFuncFront, b.stencilPassOpFront,
                        b.stencilFailOpFront, b.stencilZFailOpFront, b.stencilFuncBack, b.stencilPassOpBack,
                        b.stencilFailOpBack, b.stencilZFailOpBack);
    }
    bool operator()(const GfxRasterState& a, const GfxRasterState& b) const
    {
        return std::tie(a.cullMode, a.depthBias, a.slopeScaledDepthBias) <
               std::tie(b.cullMode, b.depthBias, b.slopeScaledDepthBias);
    }
};

struct DeviceStateGLES
{
    enum DirtyBits
    {
        kWorldDirty = 1,
        kViewDirty = 2,
        kProjDirty = 4,
    };

    DeviceStateGLES();
    virtual ~DeviceStateGLES() = default;

    // Forgets every shadow value (the values after an invalidation).
    void Invalidate();

    // Matrices: view, projection and view-projection live in the built-in
    // values; these are the world, projection as set, and the cached
    // model-view with its dirty bits.
    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f modelViewMatrix;
    uint32_t matrixDirty = kWorldDirty | kViewDirty | kProjDirty;

    ConstantBuffersGLES constantBuffers;

    TextureUnitStateGLES textures[kMaxSupportedTextureUnitsGLES];
    int textureCount = 0;  // one more than the highest unit bound since the last invalidation
    uint32_t positionTexGen = 0;
    uint32_t normalTexGen = 0;

    GpuProgram* activeGpuProgram = nullptr;
    const GpuProgramParameters* activeGpuProgramParams = nullptr;
    dynamic_array<uint8_t> activeGpuProgramBuffer{kMemGfxDevice};
    int activeProgramName = -1;  // the GL program in use, -1 unknown

    int lightType[kMaxSupportedVertexLightsGLES];
    int vertexLightCount = 0;
    GfxPrimitiveType drawCallTopology = kPrimitiveTriangles;

    bool lighting = false;
    bool separateSpecular = false;
    ColorMaterialMode colorMaterial = kColorMatUnknown;
    NormalizationMode normalization = kNormalizationUnknown;
    bool vertexColorsFromVBO = true;  // set before each draw by the vertex buffers

    Vector4f matDiffuse, matAmbient, matSpecular, matEmissive, ambient;
    float matShininess = 0.0f;
    Vector4f color;

    int alphaFunc = kFuncUnknown;
    float alphaValue = -1.0f;
    int blending = -1;
    int srcBlend = -1, destBlend = -1, srcBlendAlpha = -1, destBlendAlpha = -1;
    int blendOp = -1, blendOpAlpha = -1;
    int colorWriteMask = -1;
    int culling = kCullUnknown;
    float offsetFactor = -1000.0f, offsetUnits = -1000.0f;
    bool appBackfaceMode = false;   // from the world matrix
    bool userBackfaceMode = false;  // the user's request
    int scissor = -1;
    int activeTextureUnit = -1;

    int viewport[4] = {};
    int scissorRect[4] = {};

    std::map<GfxBlendState, DeviceBlendState, StateKeyLess> blendStates;
    std::map<GfxDepthState, DeviceDepthStateGLES, StateKeyLess> depthStates;
    std::map<GfxStencilState, DeviceStencilStateGLES, StateKeyLess> stencilStates;
    std::map<GfxRasterState, DeviceRasterState, StateKeyLess> rasterStates;
    const DeviceBlendState* currentBlendState = nullptr;
    const DeviceDepthStateGLES* currentDepthState = nullptr;
    const DeviceStencilStateGLES* currentStencilState = nullptr;
    int stencilRefValue = -1;
    const DeviceRasterState* currentRasterState = nullptr;
};

extern DeviceStateGLES* g_DeviceStateGLES;

namespace gles
{
void Invalidate(TextureUnitStateGLES& unit);
void SetTexGen(TextureUnitStateGLES& unit, int texGen);
// glUseProgram only when program is not the current one.
void UseGLSLProgram(DeviceStateGLES& state, unsigned program);
void SetDrawCallTopology(DeviceStateGLES& state, GfxPrimitiveType topology);
// glFrontFace: clockwise when the world and user back-face flags agree.
void ApplyBackfaceMode(DeviceStateGLES& state);
// Sets bit unit of the two texture-generation masks from the unit's flags.
void UpdateTexGenMasks(DeviceStateGLES& state, int unit);
} // namespace gles
