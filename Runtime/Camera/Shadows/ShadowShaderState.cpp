// Shadow keywords, device checks, cascade values and the screen-space blur.
#include "Runtime/Camera/Shadows/ShadowShaderState.h"

#include <algorithm>
#include <cstring>

#include "External/facetry/Library/CachedPropertyName.h"
#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

// Turns a light's kind and shadow type into global shader keywords, tells whether the device can
// draw shadows, passes cascade values to the device's built-in parameters, and softens a
// screen-space shadow map. Both keyword setters go through SetKeyword, which looks the index up
// afresh on each call. The blur picks one of two kept materials, draws the map through it into a
// pooled buffer with the eight offsets below, and then gives the input back to the pool.
const float kBlurTable[8][2] = {
    {-0.957152f, -0.387798f}, {-0.799006f, 0.953368f}, {0.940856f, 0.726248f},  {0.599230f, -0.881100f},
    {-0.288248f, -0.855525f}, {0.038728f, 0.890072f},  {0.954100f, -0.130284f}, {-0.455428f, 0.317178f},
};

namespace
{
// Indexed by ShadowKeyword, so the order must match the enum. A name left out would shift the
// later ones and leave a null pointer at the end.
const char* const kKeywordNames[kShadowKeywordCount] = {
    "SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES",
    "SHADOWS_NATIVE",
};

void SetKeyword(ShadowKeyword keyword, bool enabled)
{
    const int index = GetShadowKeywordIndex(keyword);
    if (enabled)
        g_ShaderKeywords.Enable(index);
    else
        g_ShaderKeywords.Disable(index);
}

// Made on first use and kept; held by id so that a material destroyed with
// every other object (an engine restart in the same process) is made again
// rather than used.
PPtr<Vexel::Material> s_BlurMaterial;
PPtr<Vexel::Material> s_BlurRotatedMaterial;

// Returns the slot's material while it is alive and its shader still has the wanted name;
// otherwise it finds the shader and builds a new one. The result can be null when there is no
// mapper or no such shader.
Vexel::Material* GetBlurMaterial(PPtr<Vexel::Material>& slot, const char* shaderName)
{
    Vexel::Material* material = slot;
    if (material != nullptr && material->GetShader() != nullptr &&
        std::strcmp(material->GetShader()->GetName(), shaderName) == 0)
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    material = shader != nullptr ? Vexel::Material::CreateMaterial(shader, 13) : nullptr;
    // A failed lookup stores null too, so the next call searches again instead of remembering the
    // failure.
    slot = material;
    return material;
}
}  // namespace

void InitializeShadowKeywords()
{
    for (int i = 0; i < kShadowKeywordCount; ++i)
        keywords::Create(kKeywordNames[i]);
    static const Facetry::CachedPropertyName projectionParams("_ShadowProjectionParams");
    (void)projectionParams;
}

// Looked up on every use: the keyword registry may have been emptied and
// refilled since.
int GetShadowKeywordIndex(ShadowKeyword keyword)
{
    return keywords::Create(kKeywordNames[keyword]);
}

// Leaves Off as the one enabled shadow keyword, clearing whatever an earlier SetShadowsKeywords
// call turned on.
void SetNoShadowsKeywords()
{
    for (int i = 0; i < kShadowKeywordCount; ++i)
        SetKeyword(static_cast<ShadowKeyword>(i), i == kShadowKeywordOff);
}

// Sets all seven keywords, so nothing carries over from the previous light. Exactly one of Screen,
// Cube and Depth ends up on, and screenSpace is tested first: a point light with screenSpace true
// gets Screen, not Cube.
void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softShadows)
{
    SetKeyword(kShadowKeywordOff, false);
    // Cleared up front because the branches below only ever turn it on; the point light branch
    // relies on this to stay without it.
    SetKeyword(kShadowKeywordNative, false);
    // Soft needs both shadow type 2 and the caller's consent; either one alone gives hard shadows.
    SetKeyword(kShadowKeywordSoft, shadowType == 2 && softShadows);
    SetKeyword(kShadowKeywordSplitSpheres,
               lightType == kLightDirectional && shadowType != 0 && GetShadowQuality().projection == 1);
    if (screenSpace)
    {
        SetKeyword(kShadowKeywordScreen, true);
        SetKeyword(kShadowKeywordDepth, false);
        SetKeyword(kShadowKeywordCube, false);
        if (gGraphicsCaps.hasNativeShadowMap && !gGraphicsCaps.shadowPassFlag)
            SetKeyword(kShadowKeywordNative, true);
    }
    else if (lightType == kLightPoint)
    {
        SetKeyword(kShadowKeywordCube, true);
        SetKeyword(kShadowKeywordDepth, false);
        SetKeyword(kShadowKeywordScreen, false);
    }
    else
    {
        SetKeyword(kShadowKeywordDepth, true);
        SetKeyword(kShadowKeywordCube, false);
        SetKeyword(kShadowKeywordScreen, false);
        if (gGraphicsCaps.hasNativeShadowMap &&
            !(lightType == kLightSpot && gGraphicsCaps.noNativeShadowMapsForSpotLights))
            SetKeyword(kShadowKeywordNative, true);
    }
}

// Every capability is required whatever the light type, so a device without cube map rendering
// reports no shadows even for a spot light.
bool CheckPlatformSupportsShadows()
{
    return gGraphicsCaps.shaderLevel >= 20 && gGraphicsCaps.hasRenderToTexture &&
           gGraphicsCaps.hasRenderToDepthTexture && gGraphicsCaps.hasRenderToCubemap &&
           gGraphicsCaps.npotRenderTextureSupport > 0;
}

bool GetSoftShadowsEnabled()
{
    const ShadowQuality quality = GetShadowQuality();
    return !gGraphicsCaps.noSoftShadows && quality.shadows >= 2 && quality.distance > 0.0f;
}

// Expects four matrices, five distances and four spheres, however many cascades are in use. Matrix
// 0 is not written here; the loop starts at 1.
void SetCascadedShadowShaderParams(const Matrix4x4f* matrices, const float* d, const Vector4f* spheres)
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    for (int i = 1; i < 4; ++i)
        values.SetMatrixParam(kShaderMatWorldToShadow + i, matrices[i]);
    // Near and far are the same array shifted by one, so each cascade ends where the next begins:
    // distances 0.3, 10, 30, 60, 100 give near (0.3, 10, 30, 60) and far (10, 30, 60, 100).
    values.SetVectorParam(kShaderVecLightSplitsNear, Vector4f(d[0], d[1], d[2], d[3]));
    values.SetVectorParam(kShaderVecLightSplitsFar, Vector4f(d[1], d[2], d[3], d[4]));
    for (int i = 0; i < 4; ++i)
        values.SetVectorParam(kShaderVecShadowSplitSpheres0 + i, spheres[i]);
    values.SetVectorParam(kShaderVecShadowSplitSqRadii,
                          Vector4f(spheres[0].w, spheres[1].w, spheres[2].w, spheres[3].w));
}

// An 800 x 600 window gives 480000 / 307200 = 1.5625; 1280 x 720 gives 3, which is cut to 2, and
// 320 x 240 gives 0.25, which is raised to 1.
float CalculateShadowBlurScale(float windowWidth, float windowHeight)
{
    return std::clamp(windowWidth * windowHeight / (640.0f * 480.0f), 1.0f, 2.0f);
}

// The caller always ends up owning one buffer: on the early returns it is the input itself,
// otherwise the new target, and then the input must not be used again. The second argument is
// ignored.
RenderTexture* BlurScreenShadowMap(RenderTexture* map, int, float farPlane, float softness, float softnessFade)
{
    Vexel::Material* plain = GetBlurMaterial(s_BlurMaterial, "Hidden/Shadow-ScreenBlur");
    Vexel::Material* rotated = GetBlurMaterial(s_BlurRotatedMaterial, "Hidden/Shadow-ScreenBlurRotated");
    Vexel::Material* material = plain;
    float spread = softness;
    // The rotated variant wins when its shader is supported, with the spread cut to 80 %; softness
    // 1 then starts from 0.8.
    if (rotated != nullptr && rotated->GetShader()->IsSupported())
    {
        material = rotated;
        spread = softness * 0.8f;
    }
    // Nothing to blur with: the sharp map serves.
    if (material == nullptr || map == nullptr)
        return map;

    if (Facetry::g_GlobalProperties != nullptr)
    {
        static const Facetry::CachedPropertyName blurParams("vexel_ShadowBlurParams");
        Facetry::g_GlobalProperties->SetVector(blurParams, 0.2f / farPlane, 4.0f * softnessFade / farPlane, 0.0f,
                                               0.0f);
    }
    // Nearest filtering makes each tap read one stored texel rather than a mix of neighbours.
    map->SetFilterMode(kTexFilterNearest);
    map->ApplySettings();
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* target =
        pool.GetTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    // The input has not been released yet at this point, so it can still be handed back.
    if (target == nullptr)
        return map;
    // The old contents of the target need not be restored, as the clear and the full-window quad
    // below replace its colour.
    RenderTexture::SetActive(target, 0, kCubeFaceUnknown,
                             RenderTexture::kFlagDontRestoreColor | RenderTexture::kFlagDontRestoreDepth);
    GfxDevice& device = GetGfxDevice();
    // In wireframe mode the quad would be drawn as lines and leave most of the target at the clear
    // colour, so the mode is switched off and put back after the draw.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);

    const Rectf window = GetRenderManager().GetWindowRect();
    spread *= CalculateShadowBlurScale(window.width, window.height);
    {
        DeviceMVPMatricesState savedMatrices(device);
        const float clearColor[4] = {1.0f, 0.0f, 1.0f, 0.0f};
        device.Clear(kGfxClearColor, clearColor, 1.0f, 0);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
        static const char* const kOffsetNames[8] = {"_BlurOffsets0", "_BlurOffsets1", "_BlurOffsets2",
                                                    "_BlurOffsets3", "_BlurOffsets4", "_BlurOffsets5",
                                                    "_BlurOffsets6", "_BlurOffsets7"};
        const float texelX = map->GetTexelSizeX();
        const float texelY = map->GetTexelSizeY();
        // Table entries are in texels and become texture coordinates here. With softness 1, the
        // plain material and a window scale of 2, the first x offset is -0.957152 * 2 = -1.914
        // texels, or about -0.00187 on a map 1024 wide.
        for (int i = 0; i < 8; ++i)
            material->SetColor(Facetry::FastPropertyName(kOffsetNames[i]),
                               ColorRGBAf(kBlurTable[i][0] * spread * texelX, kBlurTable[i][1] * spread * texelY, 0, 0));
        material->GetWritableProperties()->SetRectTextureID(Facetry::FastPropertyName("_MainTex"),
                                                            map->GetTextureID(), map->GetWidth(), map->GetHeight(),
                                                            texelX, texelY, map->GetUVScaleX(), map->GetUVScaleY());
        // Applied after the offsets and the texture have been set, so that the pass draws with
        // this call's values.
        material->SetPass(0, 0, true);
        device.ImmediateBegin(kPrimitiveQuads);
        // Serves as both position and texture coordinate, which maps the whole input onto the
        // whole target.
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const float* corner : corners)
        {
            device.ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
            device.ImmediateVertex(corner[0], corner[1], 0.0f);
        }
        device.ImmediateEnd();
    }
    // Released only once the quad that samples it has been issued; earlier, the pool could hand
    // the same texture out again.
    pool.ReleaseTempBuffer(map);
    device.SetWireframe(wireframe);
    return target;
}
