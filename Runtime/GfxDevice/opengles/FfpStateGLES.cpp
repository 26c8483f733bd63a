// Computing the fixed-function key and its cache orders.
#include "Runtime/GfxDevice/opengles/FfpStateGLES.h"

#include <cstring>
#include <tuple>

#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace gles
{
void ComputeFFPState(const DeviceStateGLES& state, const GfxFogParams& fog, FfpState* key)
{
    // Filling with ones gives unused light slots one fixed value, which matters because the cache
    // orders compare lightTypes as a whole. A directional light followed by a spot light gives
    // 0xFFFFFF01.
    std::memset(key, 0xFF, sizeof(*key));
    std::memset(key->texGen, 0, sizeof(key->texGen));
    key->cubeMapStages = 0;
    key->texCoordFlags = 0;
    key->ffpFlags = state.lighting ? kFfpLighting : 0;
    if (state.lighting)
    {
        key->lightCount = static_cast<uint8_t>(state.vertexLightCount);
        bool allDirectional = true;
        for (int i = 0; i < state.vertexLightCount && i < kMaxFfpLights; ++i)
        {
            key->lightTypes &= ~(15u << (4 * i));
            key->lightTypes |= static_cast<uint32_t>(state.lightType[i] & 15) << (4 * i);
            // Stays true when there are no lights, so such keys carry the all-directional flag
            // too.
            allDirectional = allDirectional && state.lightType[i] == 1;
        }
        if (allDirectional)
            key->ffpFlags |= kFfpAllDirectional;
        if (state.separateSpecular)
            key->ffpFlags |= kFfpSeparateSpecular;
        switch (state.colorMaterial)
        {
        case kColorMatDisabled: break;
        case kColorMatEmission: key->ffpFlags |= kFfpColorMaterialEmission; break;
        case kColorMatAmbientAndDiffuse: key->ffpFlags |= kFfpColorMaterialAmbientDiffuse; break;
        // No flag is set in this case, so the generated program uses the material's own colours.
        default: ErrorString("Unsupported color material mode"); break;
        }
    }
    else
        key->lightCount = 0;
    // The program then reads the colour from a uniform instead of a vertex attribute.
    if (!state.vertexColorsFromVBO)
        key->ffpFlags |= kFfpConstantColor;
    key->stageCount = static_cast<uint8_t>(state.textureCount < kMaxFfpStages ? state.textureCount : kMaxFfpStages);
    for (int i = 0; i < key->stageCount; ++i)
    {
        const TextureUnitStateGLES& unit = state.textures[i];
        if (unit.texDim == kTexDimCUBE)
            key->cubeMapStages |= static_cast<uint8_t>(1u << i);
        key->colorCombiners[i] = unit.combColor;
        key->alphaCombiners[i] = unit.combAlpha;
        key->texGen[i] = unit.texGen;
        // Generated coordinates set the matrix bit even for an identity matrix, because the
        // generator's sphere-map and object code multiplies by it unconditionally. Stage 2 uses
        // bits 4 and 5.
        if (!unit.identityMatrix || unit.texGen > 0)
            key->texCoordFlags |= 1u << (2 * i);
        if (unit.isProjected)
            key->texCoordFlags |= 1u << (2 * i + 1);
    }
    key->fogMode = static_cast<int8_t>(fog.mode == kFogUnknown ? kFogDisabled : fog.mode);
    int alphaTest = state.alphaFunc;
    // With the driver's own alpha test the shader needs none. Storing 0 also lets draws with
    // different compare functions share a program.
    if (gGraphicsCaps.gles.hasAlphaTestQCOM || alphaTest == kFuncUnknown || alphaTest == kFuncDisabled ||
        alphaTest == kFuncAlways)
        alphaTest = 0;
    key->alphaTest = static_cast<int8_t>(alphaTest);
    // Points need a program that writes gl_PointSize, so topology is part of the key.
    if (state.drawCallTopology == kPrimitivePoints)
        key->ffpFlags |= kFfpPoints;
    else
        key->ffpFlags &= ~kFfpPoints;
}
} // namespace gles

namespace ffp
{
namespace
{
// The three per-stage values, compared lexicographically over the stages.
int CompareStages(const FfpState& a, const FfpState& b)
{
    // Only stages in use are compared. The bound comes from a alone, so callers must have found
    // the stage counts equal first.
    for (int i = 0; i < a.stageCount && i < kMaxFfpStages; ++i)
    {
        const auto left = std::make_tuple(a.texGen[i], a.colorCombiners[i], a.alphaCombiners[i]);
        const auto right = std::make_tuple(b.texGen[i], b.colorCombiners[i], b.alphaCombiners[i]);
        if (left < right)
            return -1;
        if (right < left)
            return 1;
    }
    return 0;
}
} // namespace

bool FullStateCompare::operator()(const FfpState& a, const FfpState& b) const
{
    // Covers every field, so two keys count as equal only if they need the same program. A field
    // added to FfpState has to be added here and in the shader orders whose text depends on it.
    const auto left = std::make_tuple(a.lightTypes, a.texCoordFlags, a.cubeMapStages, a.stageCount, a.lightCount,
                                      a.fogMode, a.alphaTest, a.ffpFlags);
    const auto right = std::make_tuple(b.lightTypes, b.texCoordFlags, b.cubeMapStages, b.stageCount, b.lightCount,
                                       b.fogMode, b.alphaTest, b.ffpFlags);
    if (left != right)
        return left < right;
    return CompareStages(a, b) < 0;
}

bool VertexStateCompare::operator()(const FfpState& a, const FfpState& b) const
{
    // Leaves out alphaTest, which the vertex text never reads: keys differing only there share one
    // vertex shader but get separate programs.
    const auto left =
        std::make_tuple(a.lightTypes, a.texCoordFlags, a.cubeMapStages, a.stageCount, a.lightCount, a.fogMode, a.ffpFlags);
    const auto right =
        std::make_tuple(b.lightTypes, b.texCoordFlags, b.cubeMapStages, b.stageCount, b.lightCount, b.fogMode, b.ffpFlags);
    if (left != right)
        return left < right;
    return CompareStages(a, b) < 0;
}

bool FragmentStateCompare::operator()(const FfpState& a, const FfpState& b) const
{
    // Lights, flags and matrix bits are absent because BuildFShaderSource does not read them, so a
    // lit and an unlit key can share a fragment shader. If the generator starts reading another
    // field, it must be compared here, or keys would receive the wrong shader.
    const auto left = std::make_tuple(a.cubeMapStages, a.stageCount, a.fogMode, a.alphaTest);
    const auto right = std::make_tuple(b.cubeMapStages, b.stageCount, b.fogMode, b.alphaTest);
    if (left != right)
        return left < right;
    return CompareStages(a, b) < 0;
}
} // namespace ffp
