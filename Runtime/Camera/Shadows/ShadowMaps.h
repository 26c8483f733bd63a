// Shadow map rendering: one shadowed light's map for one camera, taken
// from the temporary render-texture pool. Holds the cascade count and the
// split distances, the size and format of the map, the video-memory
// budget, the casters' gathering and the directional (cascaded), spot and
// point (cube) renderings.
#pragma once

#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include "Runtime/Math/Vector2.h"

class Light;
class RenderTexture;

// The camera's shadow record followed by the light's cascade split.
struct ShadowCameraData : ShadowCullData
{
    ShadowCameraData() = default;
    explicit ShadowCameraData(const ShadowCullData& cullData) : ShadowCullData(cullData) {}

    int splitCount = 1;
    float splitDistances[5] = {};
    float splitPercentages[5] = {};
    Vector4f splitSpheres[4];
    int shadowResolutionShift = 0;
};

void CalculatePSSMDistances(float nearPlane, float farPlane, int splitCount, float* outDistances,
                            float* outPercentages);

// The side of a light's square shadow map before the memory budget;
// lightRect is the light's on-screen size as fractions of the view.
int CalculateShadowMapSize(int lightType, float viewWidth, float viewHeight, const Vector2f& lightRect,
                           int resolutionShift);

// Halves width and height until the estimated map fits 30 % of the free
// video memory; false when it cannot fit a useful size.
bool FitShadowMapToMemoryBudget(int& width, int& height, int colorFormat, bool cube);

// Renders the light's shadow map; null when there is none this frame. The
// texture is a temporary buffer the caller gives back. lightRect is the
// active light's on-screen rectangle size (fractions of the view).
RenderTexture* RenderShadowMaps(ShadowCameraData& cameraData, const Light& light, const Vector2f& lightRect,
                                const MinMaxAABB& receiverBounds, Matrix4x4f outShadowMatrices[4]);

// Fits the directional cascades into rt and draws their casters; part of
// RenderShadowMaps, open for tests of the fitting. cascades receives the
// fitted cascades.
void RenderDirectionalCascades(ShadowCameraData& cameraData, const Light& light, RenderTexture* rt,
                               const MinMaxAABB& casterBounds, const MinMaxAABB& receiverBounds,
                               ShadowCasters& casters, const ShadowCasterParts& parts,
                               Matrix4x4f outShadowMatrices[4], ShadowCascadeInfo cascades[4]);

// The bias matrix mapping clip space to texture space (x, y, z scaled by
// 0.5 and offset by 0.5).
const Matrix4x4f& GetShadowTextureBiasMatrix();
