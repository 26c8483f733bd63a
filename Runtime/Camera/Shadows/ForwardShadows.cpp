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
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

void RenderLightShadowMaps(ForwardShadowMap& record, ShadowCameraData& cameraData, bool softShadows, bool,
                           bool)
{
    const Light& light = *record.light;
    const int shadowType = light.GetShadowSettings().m_Type;
    SetShadowsKeywords(light.GetType(), shadowType, false, softShadows);
    if (cameraData.camera != nullptr)
        GetGfxDevice().SetViewMatrix(cameraData.camera->GetWorldToCameraMatrix().GetPtr());
    Matrix4x4f matrices[4];
    record.texture = RenderShadowMaps(cameraData, light, record.lightRect, record.receiverBounds, matrices);
    record.shadowMatrix = matrices[0];
    // Screen-space collection needs a device with a collector pass; none
    // of this engine's devices has one, so the depth map is sampled
    // directly and the keywords stay as set above.
    if (record.texture == nullptr)
        SetNoShadowsKeywords();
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
