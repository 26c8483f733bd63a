// Shadow maps and shadow values of the forward loop.
#include "Runtime/Camera/Shadows/ForwardShadows.h"

#include <algorithm>

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ComponentHelpers.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Shadows/ShadowCasterDrawing.h"
#include "Runtime/Camera/Shadows/ShadowShaderState.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

void RenderLightShadowMaps(ForwardShadowMap& record, ShadowCameraData& cameraData, bool softShadows,
                           bool dualLightmaps, bool clear, const std::vector<ShadowReceiver>* receivers)
{
    const Light& light = *record.light;
    const int shadowType = light.GetShadowSettings().m_Type;
    SetShadowsKeywords(light.GetType(), shadowType, false, softShadows);
    if (cameraData.camera != nullptr)
        GetGfxDevice().SetViewMatrix(cameraData.camera->GetWorldToCameraMatrix().GetPtr());
    Matrix4x4f matrices[4];
    record.texture = RenderShadowMaps(cameraData, light, record.lightRect, record.receiverBounds, matrices);
    record.shadowMatrix = matrices[0];
    if (record.texture != nullptr && gGraphicsCaps.shadowPassFlag && light.GetType() == kLightDirectional &&
        receivers != nullptr && cameraData.camera != nullptr)
    {
        SetShadowsKeywords(kLightDirectional, shadowType, false, softShadows);
        record.texture = CollectShadows(*cameraData.camera, *receivers, record.texture, light, matrices,
                                        cameraData.splitDistances, cameraData.splitSpheres, softShadows,
                                        dualLightmaps, clear);
        if (record.texture == nullptr)
            SetNoShadowsKeywords();
    }
    else
    {
        // The map is sampled by the lit passes, which choose their own
        // keywords; nothing drawn meanwhile is a shadowed receiver.
        SetNoShadowsKeywords();
    }
}

RenderTexture* CollectShadows(Camera& camera, const std::vector<ShadowReceiver>& receivers, RenderTexture* shadowMap,
                              const Light& light, const Matrix4x4f* shadowMatrices, const float* splitDistances,
                              const Vector4f* splitSpheres, bool softShadows, bool dualLightmaps, bool clear)
{
    GfxDevice& device = GetGfxDevice();
    RenderBufferManager& pool = GetRenderBufferManager();
    std::vector<CompactShadowCollectorSortData> keys;
    keys.reserve(receivers.size());
    SortShadowCollectorsCompact(receivers, camera.GetWorldToClipMatrix(), keys);

    // Drawn over the camera's own depth when its target has one that can
    // be shared; else with a depth buffer of its own.
    RenderTexture* target = EnsureRenderTextureIsCreated(camera.GetCurrentTargetTexture());
    const bool reuseDepth =
        target != nullptr && target->GetDepthFormat() != kDepthFormatNone && target->GetAntiAliasing() < 2;
    const int width = target != nullptr ? target->GetWidth() : -1;
    const int height = target != nullptr ? target->GetHeight() : -1;
    RenderTexture* screen = pool.GetTempBuffer(width, height, reuseDepth ? kDepthFormatNone : kDepthFormat24,
                                               kRTFormatARGB32, 0, kRTReadWriteDefault, 1);
    if (screen == nullptr || (!screen->IsCreated() && !screen->Create()))
    {
        if (screen != nullptr)
            pool.ReleaseTempBuffer(screen);
        pool.ReleaseTempBuffer(shadowMap);
        return nullptr;
    }
    if (reuseDepth)
    {
        RenderSurfaceHandle color = screen->GetColorSurfaceHandle();
        RenderTexture::SetActive(1, &color, target->GetDepthSurfaceHandle(), screen);
    }
    else
        RenderTexture::SetActive(screen);
    const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    if (reuseDepth && !clear)
    {
        device.Clear(kGfxClearColor, white, 1.0f, 0);
        device.IgnoreNextUnresolveOnCurrentRenderTarget();
    }
    else
        device.Clear(kGfxClearAll, white, 1.0f, 0);

    camera.SetupRender(kRenderFlagNone);
    SetLightShadowProps(camera, light, shadowMap, shadowMatrices[0], dualLightmaps);
    SetCascadedShadowShaderParams(shadowMatrices, splitDistances, splitSpheres);
    light.SetPropsToFacetry(1.0f);
    device.SetViewMatrix(camera.GetWorldToCameraMatrix().GetPtr());
    device.SetInverseScale(1.0f);

    // Receivers are drawn one by one; the pass is set again only where the
    // material, the mesh and transform kind, or the custom values change.
    const ChannelAssigns* channels = nullptr;
    bool havePass = false;
    uint32_t previousKey = 0, previousMaterial = 0, previousCustom = 0;
    for (const CompactShadowCollectorSortData& key : keys)
    {
        const ShadowReceiver& receiver = receivers[key.index];
        BaseRenderer& renderer = *receiver.renderer;
        renderer.GetWorldAABB();
        if (const MaterialPropertyBlock* properties = renderer.GetCustomProperties())
            device.SetMaterialProperties(*properties);
        Shader* shader = receiver.material->GetShader();
        const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : -1;
        renderer.ApplyCustomProperties(*receiver.material, shader, subShader);
        const uint32_t custom = renderer.GetCustomPropertiesHash();
        const uint32_t stateKey = key.key & ~0x3FFFu;
        if (!havePass || stateKey != previousKey || key.materialSortWord != previousMaterial ||
            custom != previousCustom)
        {
            channels = receiver.material->SetShadowCollectorPassWithShader(shader, subShader);
            havePass = true;
        }
        previousKey = stateKey;
        previousMaterial = key.materialSortWord;
        previousCustom = custom;
        if (channels == nullptr)
            continue;
        const TransformInfo& info = renderer.GetTransformInfo();
        device.SetWorldMatrixAndType(info.worldMatrix.GetPtr(), info.transformType);
        renderer.Render(receiver.subsetIndex, *channels);
    }

    pool.ReleaseTempBuffer(shadowMap);
    const ShadowSettings& settings = light.GetShadowSettings();
    if (settings.m_Type == 2 && softShadows)
        screen = BlurScreenShadowMap(screen, 2, camera.GetFar(), settings.m_Softness, settings.m_SoftnessFade);
    return screen;
}

void SetLightShadowProps(const Camera& camera, const Light& light, RenderTexture* texture, const Matrix4x4f& matrix,
                         bool clearFadeZW)
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    values.SetMatrixParam(kShaderMatWorldToShadow, matrix);
    if (texture != nullptr)
        texture->SetGlobalProperty("_ShadowMapTexture");
    if (light.GetType() == kLightPoint)
    {
        Transform* transform = GetTransformOf(light);
        const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
        values.SetVectorParam(kShaderVecLightPositionRange,
                              Vector4f(position.x, position.y, position.z, 1.0f / light.GetRange()));
    }
    Vector4f fade;
    Vector4f fadeCenter;
    CalculateLightShadowFade(camera, light.GetShadowSettings().m_Strength, fade, fadeCenter);
    values.SetVectorParam(kShaderVecLightmapFade, fade);
    if (clearFadeZW)
    {
        fade.z = 0.0f;
        fade.w = 0.0f;
    }
    values.SetVectorParam(kShaderVecLightShadowData, fade);
    values.SetVectorParam(kShaderVecShadowFadeCenterAndType, fadeCenter);
    const float w = texture != nullptr ? float(texture->GetWidth()) : 1.0f;
    const float h = texture != nullptr ? float(texture->GetHeight()) : 1.0f;
    values.SetVectorParam(kShaderVecShadowOffsets0 + 0, Vector4f(-0.5f / w, -0.5f / h, 0, 0));
    values.SetVectorParam(kShaderVecShadowOffsets0 + 1, Vector4f(0.5f / w, -0.5f / h, 0, 0));
    values.SetVectorParam(kShaderVecShadowOffsets0 + 2, Vector4f(-0.5f / w, 0.5f / h, 0, 0));
    values.SetVectorParam(kShaderVecShadowOffsets0 + 3, Vector4f(0.5f / w, 0.5f / h, 0, 0));
}

int SortShadowCollectorsCompact(const std::vector<ShadowReceiver>& receivers, const Matrix4x4f& worldToClip,
                                std::vector<CompactShadowCollectorSortData>& outKeys)
{
    outKeys.clear();
    for (size_t i = 0; i < receivers.size(); ++i)
    {
        const ShadowReceiver& receiver = receivers[i];
        if (receiver.renderer == nullptr || receiver.material == nullptr)
            continue;
        Shader* shader = receiver.material->GetShader();
        if (shader == nullptr || shader->GetShadowCollectorPassToUse(shader->GetActiveSubShaderIndex()) == nullptr)
            continue;
        receiver.renderer->GetWorldAABB();
        const uint32_t depth = QuantizeClipDepth(worldToClip, receiver.worldAABB.m_Center);
        const uint32_t key = MakeCompactShadowKey(receiver.renderer->GetMeshIDSmall(),
                                                  receiver.renderer->GetTransformInfo().transformType, depth);
        receiver.material->GetProperties();
        outKeys.push_back(
            CompactShadowCollectorSortData{key, receiver.material->GetShadowCollectorHash(), static_cast<int>(i)});
    }
    std::sort(outKeys.begin(), outKeys.end(), CompactShadowCollectorKeySorter());
    return static_cast<int>(outKeys.size());
}
