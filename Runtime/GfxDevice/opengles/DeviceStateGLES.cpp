// The shared device state and its invalidation.
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"

// Keeps the shadow copy of GL state usable. An invalidation fills most fields with values that
// stand for "unknown", so that the next request is seen as a change, and the helpers in gles keep
// single entries in step with GL. The constructor runs the same invalidation, so a new state
// starts out unknown too. The pointer starts null, and the helpers take the state as an argument
// instead of reading it.
DeviceStateGLES* g_DeviceStateGLES = nullptr;

DeviceStateGLES::DeviceStateGLES()
    : worldMatrix(Matrix4x4f::identity), projectionMatrix(Matrix4x4f::identity), modelViewMatrix(Matrix4x4f::identity)
{
    Invalidate();
}

// Leaves the three matrices and the state record maps as they are; only shadow values and per-draw
// inputs are reset.
void DeviceStateGLES::Invalidate()
{
    alphaFunc = kFuncUnknown;
    alphaValue = -1.0f;
    blending = -1;
    srcBlend = destBlend = srcBlendAlpha = destBlendAlpha = -1;
    blendOp = blendOpAlpha = -1;
    culling = kCullUnknown;
    normalization = kNormalizationUnknown;
    scissor = -1;
    const Vector4f invalid(-1.0f, -1.0f, -1.0f, -1.0f);
    matDiffuse = matAmbient = matSpecular = matEmissive = ambient = invalid;
    offsetFactor = offsetUnits = -1000.0f;
    colorWriteMask = -1;
    stencilRefValue = -1;
    color = invalid;
    activeTextureUnit = -1;
    for (TextureUnitStateGLES& unit : textures)
        gles::Invalidate(unit);
    textureCount = 0;
    positionTexGen = normalTexGen = 0;
    vertexLightCount = 0;
    for (int& type : lightType)
        type = 1;
    colorMaterial = kColorMatUnknown;
    lighting = false;
    separateSpecular = false;
    appBackfaceMode = false;
    vertexColorsFromVBO = true;
    activeGpuProgram = nullptr;
    activeGpuProgramParams = nullptr;
    activeGpuProgramBuffer.clear();
    // With -1 here the next UseGLSLProgram calls glUseProgram even for the program used last: name
    // 7 no longer equals the stored value.
    activeProgramName = -1;
    std::memset(viewport, 0, sizeof(viewport));
    std::memset(scissorRect, 0, sizeof(scissorRect));
}

namespace gles
{
void Invalidate(TextureUnitStateGLES& unit)
{
    unit.textureMatrix = Matrix4x4f::identity;
    unit.color = Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
    unit.texID = -1;
    unit.combColor = unit.combAlpha = 0xFFFFFFFFu;
    unit.texDim = kTexDimNone;
    unit.texGen = -1;
    unit.identityMatrix = true;
    unit.isProjected = false;
    unit.posForTexGen = false;
    unit.nrmForTexGen = false;
    unit.mipBias = 0.0f;
}

void SetTexGen(TextureUnitStateGLES& unit, int texGen)
{
    // Changes only the unit's own flags. The device-wide masks follow when UpdateTexGenMasks is
    // called for that unit.
    unit.texGen = texGen;
    unit.posForTexGen = texGen == kTexGenObject || texGen == kTexGenEyeLinear;
    unit.nrmForTexGen = texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect || texGen == kTexGenCubeNormal;
}

void UseGLSLProgram(DeviceStateGLES& state, unsigned program)
{
    if (state.activeProgramName == static_cast<int>(program))
        return;
    gGL.glUseProgram(program);
    state.activeProgramName = static_cast<int>(program);
}

void SetDrawCallTopology(DeviceStateGLES& state, GfxPrimitiveType topology)
{
    state.drawCallTopology = topology;
}

void ApplyBackfaceMode(DeviceStateGLES& state)
{
    // Two flips cancel out: false/false and true/true both give GL_CW, while one flag alone gives
    // GL_CCW.
    gGL.glFrontFace(state.appBackfaceMode == state.userBackfaceMode ? GL_CW : GL_CCW);
}

void UpdateTexGenMasks(DeviceStateGLES& state, int unit)
{
    // The unit must be 0 to 31, both for the shift and for the array. For unit 3 the bit is 8: a
    // mask of 1 becomes 9 when the flag is set, and goes back to 1 when it is cleared.
    const uint32_t bit = 1u << unit;
    const TextureUnitStateGLES& record = state.textures[unit];
    state.positionTexGen = record.posForTexGen ? state.positionTexGen | bit : state.positionTexGen & ~bit;
    state.normalTexGen = record.nrmForTexGen ? state.normalTexGen | bit : state.normalTexGen & ~bit;
}
} // namespace gles
