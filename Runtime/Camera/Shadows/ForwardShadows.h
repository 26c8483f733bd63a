// The forward loop's shadow steps: rendering one shadowed light's map,
// loading a light's shadow values into the built-in shader values before
// its lit pass, and the screen-space collection of a directional light's
// shadows over the receivers, ordered by compact keys.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Camera/Shadows/ShadowMaps.h"

class Camera;
class BaseRenderer;
class Light;
class RenderTexture;

struct ForwardShadowMap
{
    const Light* light = nullptr;
    // The active light's on-screen rectangle size, fractions of the view.
    Vector2f lightRect;
    RenderTexture* texture = nullptr;
    Matrix4x4f shadowMatrix = Matrix4x4f::identity;
    MinMaxAABB receiverBounds;
};

struct CompactShadowCollectorSortData
{
    uint32_t key;
    // The material's shadow-collector pass hash: receivers that share it
    // share the pass state.
    uint32_t materialSortWord;
    int index;
};

struct CompactShadowCollectorKeySorter
{
    bool operator()(const CompactShadowCollectorSortData& a, const CompactShadowCollectorSortData& b) const
    {
        const uint64_t ka = (uint64_t(a.materialSortWord) << 32) | a.key;
        const uint64_t kb = (uint64_t(b.materialSortWord) << 32) | b.key;
        return ka < kb;
    }
};

// One shadow receiver as the forward loop lists it: the renderer, its
// world bounds and the material it draws with.
struct ShadowReceiver
{
    BaseRenderer* renderer = nullptr;
    AABB worldAABB;
    Vexel::Material* material = nullptr;
    int subsetIndex = 0;
};

// Renders the light's shadow map into record.texture (null when there is
// none this frame) with its world-to-shadow matrix. On a device that
// collects shadows on the screen, a directional light's map is then
// collected over the receivers and record.texture is the screen-space
// shadow texture instead.
void RenderLightShadowMaps(ForwardShadowMap& record, ShadowCameraData& cameraData, bool softShadows,
                           bool dualLightmaps, bool clear, const std::vector<ShadowReceiver>* receivers = nullptr);
// Draws the receivers' shadow-collector passes into a screen-sized texture
// (the camera's current target's size) that holds the light's shadow term
// per pixel; gives the shadow map back to the pool. A soft shadow is
// blurred. Null when no texture could be had.
RenderTexture* CollectShadows(Camera& camera, const std::vector<ShadowReceiver>& receivers, RenderTexture* shadowMap,
                              const Light& light, const Matrix4x4f* shadowMatrices, const float* splitDistances,
                              const Vector4f* splitSpheres, bool softShadows, bool dualLightmaps, bool clear);
// The light's shadow values before its lit pass: matrix and map, position
// and range of a point light, the fade values and the four sample offsets.
void SetLightShadowProps(const Camera& camera, const Light& light, RenderTexture* texture, const Matrix4x4f& matrix,
                         bool clearFadeZW);
// Keys of the receivers whose shader has a shadow-collector pass, sorted by
// material then mesh, transform kind and depth; returns their count.
int SortShadowCollectorsCompact(const std::vector<ShadowReceiver>& receivers, const Matrix4x4f& worldToClip,
                                std::vector<CompactShadowCollectorSortData>& outKeys);
