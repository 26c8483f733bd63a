// Shadow maps of directional, spot and point lights.
#include "Runtime/Camera/Shadows/ShadowMaps.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "External/facetry/Library/CachedPropertyName.h"
#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ComponentHelpers.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/Shadows/ShadowCasterDrawing.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// Old contents need not be restored, because each SetActive with these flags is followed at once
// by a full clear.
const uint32_t kShadowSetActiveFlags = RenderTexture::kFlagDontRestoreColor | RenderTexture::kFlagDontRestoreDepth;

// Returns n itself when it is a power of two, and 1 for zero or negative input: 1024 stays 1024,
// 1025 becomes 2048. The limit of 1 << 30 keeps the shift from overflowing.
int NextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

void SetShadowProjectionParams(float nearPlane, float farPlane)
{
    // Does nothing while the global property sheet does not exist. Near goes into y and far into
    // z.
    if (Facetry::g_GlobalProperties == nullptr)
        return;
    static const Facetry::CachedPropertyName name("_ShadowProjectionParams");
    Facetry::g_GlobalProperties->SetVector(name, 0.0f, nearPlane, farPlane, 0.0f);
}

void SetDeviceMatrices(GfxDevice& device, const Matrix4x4f& projection, const Matrix4x4f& view)
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view.GetPtr());
    SetClippingPlaneShaderProps(device);
}

// The right-hand matrix applies first to a point, so projection times view takes world space to
// clip space.
Matrix4x4f MatrixProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out = a;
    out *= b;
    return out;
}

// Whether a world box has any finite extent at all.
bool IsEmptyShadowBounds(const MinMaxAABB& bounds)
{
    // A box that nothing was added to is inverted, with its minimum at plus infinity or its
    // maximum at minus infinity. Either sign is enough to call it empty.
    return bounds.m_Min == Vector3f::infinityVec || bounds.m_Max == -Vector3f::infinityVec;
}
}  // namespace

// Maps clip coordinates from -1..1 to 0..1 on each axis, for instance -1 * 0.5 + 0.5 = 0. Storage
// is by column, so the offsets are elements 12 to 14.
const Matrix4x4f& GetShadowTextureBiasMatrix()
{
    static const float values[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};
    static const Matrix4x4f bias(values);
    return bias;
}

// Splits the range linearly with each slice twice as deep as the one before: 1, 2, 4 and 8
// fifteenths for four slices, 1 and 2 thirds for two. From 0 to 150 four slices end at 10, 30, 70
// and 150. Both arrays need splitCount + 1 entries. For counts other than 2 and 4 just the two
// ends are written, which is complete for a count of 1.
void CalculatePSSMDistances(float nearPlane, float farPlane, int splitCount, float* outDistances,
                            float* outPercentages)
{
    outDistances[0] = nearPlane;
    outDistances[splitCount] = farPlane;
    outPercentages[0] = 0.0f;
    outPercentages[splitCount] = 1.0f;
    if (splitCount == 4)
    {
        outPercentages[1] = 1.0f / 15.0f;
        outPercentages[2] = 0.2f;
        outPercentages[3] = 7.0f / 15.0f;
    }
    else if (splitCount == 2)
        outPercentages[1] = 1.0f / 3.0f;
    else
        return;
    for (int i = 1; i < splitCount; ++i)
        outDistances[i] = nearPlane + (farPlane - nearPlane) * outPercentages[i];
}

// Picks a power of two from the pixels the light covers, then halves it once per step of
// resolutionShift. A directional light at 1920 x 1080 gives 1920 * 3.8 = 7296, rounded up to 8192;
// a shift of 1 makes it 4096, which stays on a card with at least 480 MB and becomes 2048 on a
// smaller one. The device's own limit applies as well. Unknown light types get 128.
int CalculateShadowMapSize(int lightType, float viewWidth, float viewHeight, const Vector2f& lightRect,
                           int resolutionShift)
{
    const bool big = gGraphicsCaps.videoMemoryMB >= 480.0f;
    if (lightType == kLightDirectional)
    {
        const float view = static_cast<float>(static_cast<int>(std::max(viewWidth, viewHeight)));
        const int size = NextPowerOfTwo(static_cast<int>(view * 3.8f)) >> resolutionShift;
        if (size < 32)
            return 32;
        return std::min({size, big ? 4096 : 2048, gGraphicsCaps.maxRenderTextureSize});
    }
    if (lightType == kLightSpot)
    {
        const float cover = std::max(viewWidth * lightRect.x, viewHeight * lightRect.y);
        // A spot light covering half of a 1920 pixel wide view has a cover of 960, doubled to 1920
        // and rounded up to 2048 before the shift.
        const int size = NextPowerOfTwo(static_cast<int>(2.0f * cover)) >> resolutionShift;
        if (size < 16)
            return 16;
        return std::min({size, big ? 2048 : 1024, gGraphicsCaps.maxRenderTextureSize});
    }
    if (lightType == kLightPoint)
    {
        const float cover = std::max(viewWidth * lightRect.x, viewHeight * lightRect.y);
        // The cover is not doubled here, because this is the size of one cube face and the light
        // has six of them.
        const int size = NextPowerOfTwo(static_cast<int>(cover)) >> resolutionShift;
        if (size < 16)
            return 16;
        return std::min({size, big ? 1024 : 512, gGraphicsCaps.maxCubeMapSize});
    }
    return 128;
}

// Halves both sides until the estimated size is below the budget, so the aspect ratio survives. On
// false the map should not be made, and width and height may already have been reduced.
bool FitShadowMapToMemoryBudget(int& width, int& height, int colorFormat, bool cube)
{
    const GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
    const int64_t usedBytes = int64_t(stats.GetScreenStats().screenBytes) + stats.GetRenderTextureBytes();
    const double usedKB = double(usedBytes / 1024);
    // The budget is 30 percent of the video memory left over by the screen and the render
    // textures: with 512 MB and 112 MB in use, 0.3 * 400 * 1024 = 122880 KB. It turns negative
    // when more is in use than the card has; no estimate fits then, and the loop ends through the
    // size check.
    const int budgetKB = static_cast<int>(0.3 * (double(gGraphicsCaps.videoMemoryMB) * 1024.0 - usedKB));
    for (;;)
    {
        const int estimateKB =
            EstimateRenderTextureSize(width, height, 1, static_cast<RenderTextureFormat>(colorFormat), kDepthFormat16,
                                      cube ? kTexDimCUBE : kTexDim2D, false) /
            1024;
        if (estimateKB < budgetKB)
            break;
        if (width < 10 || height < 10)
            return false;
        width /= 2;
        height /= 2;
    }
    return width >= 5 && height >= 5;
}

// Works in two rounds. The first computes the matrices of each cascade, then the casters are
// tested against the whole set, and the second round draws one tile per cascade. The rounds cannot
// be merged, since RenderCasters reads the visibility bits that the test in between writes. The
// shadow matrices are written in the first round and replaced with their final tile versions in
// the second.
void RenderDirectionalCascades(ShadowCameraData& data, const Light& light, RenderTexture* rt,
                               const MinMaxAABB& casterBounds, const MinMaxAABB& receiverBounds,
                               ShadowCasters& casters, const ShadowCasterParts& parts,
                               Matrix4x4f outShadowMatrices[4], ShadowCascadeInfo cascades[4])
{
    // Tile layout indexed by count - 1: one tile, two side by side, or two by two for four
    // cascades.
    static const int kColumns[4] = {1, 2, 1, 2};
    static const int kRows[4] = {1, 1, 1, 2};
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(rt, 0, kCubeFaceUnknown, kShadowSetActiveFlags);
    GraphicsHelper::Clear(kGfxClearAll, kWhite, 1.0f, 0);

    Transform* transform = GetTransformOf(light);
    // A light without a transform falls back to the world axes and shines along +z.
    const Vector3f axisX = transform != nullptr ? transform->TransformDirection(Vector3f::xAxis) : Vector3f::xAxis;
    const Vector3f axisY = transform != nullptr ? transform->TransformDirection(Vector3f::yAxis) : Vector3f::yAxis;
    const Vector3f axisZ = transform != nullptr ? transform->TransformDirection(Vector3f::zAxis) : Vector3f::zAxis;
    const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity();

    const int count = std::clamp(data.splitCount, 1, 4);
    const int columns = kColumns[count - 1];
    const int rows = kRows[count - 1];
    const int tileWidth = rt->GetWidth() / columns;
    const int tileHeight = rt->GetHeight() / rows;
    const bool stable = GetShadowQuality().projection == 1;
    const float S = data.shadowDistance;
    const float pn = data.projectionNear;
    const float pf = data.projectionFar;
    const Camera& camera = *data.camera;

    for (int i = 0; i < 4; ++i)
        cascades[i] = ShadowCascadeInfo();

    for (int row = 0; row < rows; ++row)
    {
        for (int column = 0; column < columns; ++column)
        {
            const int i = row * columns + column;
            ShadowCascadeInfo& cascade = cascades[i];
            Matrix4x4f frustumMatrix = data.clipToWorld;
            float k = 1.0f;
            if (stable)
            {
                // The stable path inverts the projection alone, so its corners are in camera
                // space. The slices, and with them the sphere radii, then do not change when the
                // camera moves or turns.
                Matrix4x4f projection;
                camera.GetImplicitProjectionMatrix(pn, pf, projection);
                InvertMatrix4x4_Full(projection.GetPtr(), frustumMatrix.GetPtr());
                const float* m = frustumMatrix.GetPtr();
                // Multiplying by the clip point (1, 1, 1, 1) is the sum of the four columns and
                // gives a corner of the far plane; the division by w follows.
                Vector3f corner(m[0] + m[4] + m[8] + m[12], m[1] + m[5] + m[9] + m[13], m[2] + m[6] + m[10] + m[14]);
                const float w = m[3] + m[7] + m[11] + m[15];
                if (std::fabs(w) > 1e-7f)
                    corner = corner / w;
                // Length of the corner ray per unit of depth. A square 60 degree view has a =
                // sqrt(1 + 0.333 + 0.333) = 1.29.
                const float a = Magnitude(corner) / pf;
                const float o = CalculateShadowSphereOffset(camera);
                // Finds the depth, as a fraction of the shadow distance, at which the corner ray
                // leaves the shadow sphere: the positive root of a*a*k*k - 2*o*k - (1 - 2*o) = 0.
                // With a = 1.29 and o = 0.267, k is about 0.71, so at a distance of 150 the slices
                // end at a depth of about 107.
                k = (o + std::sqrt(o * o + a * a * (1.0f - 2.0f * o))) / (a * a);
            }
            // The shadowed part of the near-to-far range as a fraction, because the corners below
            // span that whole range. Near 1, far 1000, a distance of 150 and k = 1 give 149 / 999
            // = 0.149.
            const float f = (S * k - pn) / (pf - pn);
            // The negated form also rejects NaN. The cascade stays disabled, so the second round
            // skips it.
            if (!(f > 1e-5f))
            {
                outShadowMatrices[i] = cascade.shadowMatrix;
                data.splitSpheres[i] = Vector4f(0, 0, 0, cascade.sphereRadius * cascade.sphereRadius);
                continue;
            }
            Vector3f points[8];
            GetFrustumPoints(frustumMatrix, points);
            const float* p = data.splitPercentages;
            // Split percentages refer to the shadowed part, so they are scaled by f before being
            // applied to the whole frustum.
            cascade.minViewDistance = pn + (pf - pn) * f * p[i];
            cascade.maxViewDistance = pn + (pf - pn) * f * p[i + 1];
            Vector3f slice[8];
            GetFrustumPortion(points, f * p[i], f * p[i + 1], slice);

            std::vector<Vector3f> hull;
            if (!stable)
            {
                // Cuts the slice down to what matters for the receivers as seen along the light.
                // An empty hull leaves this cascade disabled, and nothing is drawn into its tile.
                CalculateFocusedLightHull(slice, axisZ, receiverBounds, hull);
                if (hull.empty())
                {
                    cascade.lightMatrix = Matrix4x4f::identity;
                    cascade.projMatrix.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
                    outShadowMatrices[i] = cascade.shadowMatrix;
                    data.splitSpheres[i] = Vector4f(0, 0, 0, cascade.sphereRadius * cascade.sphereRadius);
                    continue;
                }
            }
            const Vector3f center = casterBounds.GetCenter();
            const float diagonal = Magnitude(casterBounds.m_Max - casterBounds.m_Min);
            // No corner of the caster box is farther from its centre than half the diagonal, so
            // stepping back by 0.6 of the diagonal puts the whole box in front of this point.
            const Vector3f pos = center - axisZ * (diagonal * 0.5f * 1.2f);
            cascade.lightMatrix.SetPositionAndOrthoNormalBasis(pos, axisX, axisY, axisZ);

            // The depth range must hold the casters and the receivers, since both are compared in
            // the same map; either may reach beyond the other along the light.
            const MinMaxAABB all = AddAABB(casterBounds, receiverBounds);
            Vector3f corners[8];
            all.GetVertices(corners);
            float zMin = std::numeric_limits<float>::infinity();
            float zMax = -std::numeric_limits<float>::infinity();
            for (const Vector3f& q : corners)
            {
                const float z = Dot(axisZ, q - pos);
                zMin = std::min(zMin, z);
                zMax = std::max(zMax, z);
            }
            const float halfDepth = (zMax - zMin) * 0.5f;
            const float zCenter = (zMin + zMax) * 0.5f;

            float width, height, cx, cy;
            if (!stable)
            {
                // A tight rectangle around the hull in the light's plane. It gives the best use of
                // the texels, but its size changes as the view changes.
                float xMin = std::numeric_limits<float>::infinity(), xMax = -xMin;
                float yMin = xMin, yMax = -xMin;
                for (const Vector3f& h : hull)
                {
                    const float x = Dot(axisX, h - pos);
                    const float y = Dot(axisY, h - pos);
                    xMin = std::min(xMin, x);
                    xMax = std::max(xMax, x);
                    yMin = std::min(yMin, y);
                    yMax = std::max(yMax, y);
                }
                width = xMax - xMin;
                height = yMax - yMin;
                cx = (xMin + xMax) * 0.5f;
                cy = (yMin + yMax) * 0.5f;
            }
            else
            {
                Vector3f sphereCenter;
                float radius;
                // A sphere around the slice looks the same from each direction, so the rectangle
                // below keeps its size while the camera turns.
                CalculateBoundingSphereFromFrustumPoints(slice, sphereCenter, radius);
                // The sphere centre is still in camera space, where depth runs along negative z,
                // hence the absolute value. The end is capped at the shadow distance.
                cascade.maxViewDistance = std::min(S, std::fabs(sphereCenter.z) + radius);
                const Vector3f world = camera.GetCameraToWorldMatrix().MultiplyPoint3(sphereCenter);
                cascade.sphereCenter = world;
                cascade.sphereRadius = radius;
                cx = Dot(axisX, world - pos);
                cy = Dot(axisY, world - pos);
                width = height = 2.0f * radius;
            }

            // Move in whole texels of the tile so edges do not swim.
            Vector3f middle = pos + axisX * cx + axisY * cy + axisZ * zCenter;
            // The remainder past a whole number of texels, measured from the world origin so that
            // the grid stays fixed in the world. A width of 20 on a tile of 1024 has texels of
            // 0.0195; at 5.03 the remainder is about 0.0105, and the middle moves back by that
            // much. Doubles keep the small remainder precise at large coordinates.
            const double ox = std::fmod(double(Dot(axisX, middle)), double(width) / tileWidth);
            const double oy = std::fmod(double(Dot(axisY, middle)), double(height) / tileHeight);
            middle = middle - axisX * float(ox) - axisY * float(oy);

            // Steps back 1.1 half depths from the middle, so the scene spans 0.1 to 2.1 half
            // depths in front of the camera. The near plane touches its start and the far plane
            // leaves a margin: with a half depth of 50, the scene lies from 5 to 105 and the
            // planes are at 5 and 110.
            const Vector3f cameraPos = middle - axisZ * (halfDepth * 1.1f);
            cascade.lightMatrix[12] = cameraPos.x;
            cascade.lightMatrix[13] = cameraPos.y;
            cascade.lightMatrix[14] = cameraPos.z;
            cascade.nearPlane = 0.1f * halfDepth;
            cascade.farPlane = 2.2f * halfDepth;
            cascade.projMatrix.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, cascade.nearPlane,
                                        cascade.farPlane);
            // The light shines along its +z axis while view space looks along negative z, so the z
            // column is negated before inverting. lightMatrix itself keeps the unflipped axes.
            Matrix4x4f flipped = cascade.lightMatrix;
            flipped[8] = -flipped[8];
            flipped[9] = -flipped[9];
            flipped[10] = -flipped[10];
            InvertMatrix4x4_Full(flipped.GetPtr(), cascade.viewMatrix.GetPtr());
            cascade.viewProjMatrix = MatrixProduct(cascade.projMatrix, cascade.viewMatrix);
            cascade.shadowMatrix = MatrixProduct(GetShadowTextureBiasMatrix(), cascade.viewProjMatrix);
            cascade.enabled = true;
            outShadowMatrices[i] = cascade.shadowMatrix;
            data.splitSpheres[i] = Vector4f(cascade.sphereCenter.x, cascade.sphereCenter.y, cascade.sphereCenter.z,
                                            cascade.sphereRadius * cascade.sphereRadius);
        }
    }

    // Needs the finished cascades and has to run before the drawing below, which picks casters by
    // their cascade bits.
    CullDirectionalCascades(casters, cascades, count, rotation, axisZ, data);

    const float bias = light.GetShadowSettings().m_Bias;
    for (int row = 0; row < rows; ++row)
    {
        for (int column = 0; column < columns; ++column)
        {
            const int i = row * columns + column;
            const ShadowCascadeInfo& cascade = cascades[i];
            if (!cascade.enabled)
            {
                // Disabled cascades get an identity matrix; their tile keeps the cleared depth.
                outShadowMatrices[i] = Matrix4x4f::identity;
                continue;
            }
            SetDeviceMatrices(device, cascade.projMatrix, cascade.viewMatrix);
            // Read back after the matrices are set, because the device may convert the projection
            // to its own depth range. The factor turns the bias from world units into depth: an
            // orthographic -2 / (far - near) with planes at 5 and 110 is -2 / 105, and the minus
            // sign makes the offset positive.
            const float p22 = device.GetDeviceProjectionMatrix()[10];
            device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightShadowBias, Vector4f(-bias * p22, 1, 0, 0));
            SetShadowProjectionParams(cascade.nearPlane, cascade.farPlane);

            // Shrinks the 0..1 texture range to this cascade's tile. Cascade 3 of four is column
            // 1, row 1: scale 0.5 and offset 0.5 map 0..1 to 0.5..1 on both axes. It goes on the
            // left of the product because it applies after the texture bias.
            Matrix4x4f tile = Matrix4x4f::identity;
            tile[0] = 1.0f / columns;
            tile[5] = 1.0f / rows;
            tile[12] = float(column) / columns;
            tile[13] = float(row) / rows;
            outShadowMatrices[i] = MatrixProduct(tile, cascade.shadowMatrix);

            const int x = column * tileWidth;
            const int y = row * tileHeight;
            // A single cascade leaves a border of one texel that keeps the cleared far depth, so
            // lookups clamped at the map's edge find no caster there. With several cascades each
            // tile is filled completely.
            if (count == 1)
                device.SetViewport(x + 1, y + 1, tileWidth - 2, tileHeight - 2);
            else
                device.SetViewport(x, y, tileWidth, tileHeight);
            RenderCasters(i, casters, parts, data);
        }
    }
}

// Chooses splits and size, takes a buffer from the pool, collects the casters and draws them by
// light type. Returns null when there are no receivers, no camera, no casters or no suitable
// buffer. Failures after the buffer was taken give it back first; on success it is returned still
// held from the pool. The splits and spheres in data may have been changed even when the result is
// null.
RenderTexture* RenderShadowMaps(ShadowCameraData& data, const Light& constLight, const Vector2f& lightRect,
                                const MinMaxAABB& receiverBounds, Matrix4x4f outShadowMatrices[4])
{
    Light& light = const_cast<Light&>(constLight);
    if (IsEmptyShadowBounds(receiverBounds) || data.camera == nullptr)
        return nullptr;
    const int type = light.GetType();
    const ShadowSettings& settings = light.GetShadowSettings();

    // The stored resolution may be anything; only 0 to 3 mean something.
    data.shadowResolutionShift = 3 - std::clamp(light.GetFinalShadowResolution(), 0, 3);
    // An orthographic camera takes the single-split branch below, even for a directional light.
    if (type == kLightDirectional && !data.camera->GetOrthographic())
    {
        const int cascades = gGraphicsCaps.shadowPassFlag ? GetShadowQuality().cascades : 1;
        // The tile layout and the split percentages are made for 1, 2 and 4, so another stored
        // value becomes 1.
        data.splitCount = cascades == 2 || cascades == 4 ? cascades : 1;
        CalculatePSSMDistances(data.camera->GetNear(), data.shadowDistance, data.splitCount, data.splitDistances,
                               data.splitPercentages);
        // Fills the rest of the five entries with growing values past the real end. With two
        // splits ending at 150, entries 3 and 4 become 165 and 181.5.
        for (int k = data.splitCount; k <= 3; ++k)
        {
            data.splitDistances[k + 1] = data.splitDistances[k] * 1.1f;
            data.splitPercentages[k + 1] = data.splitPercentages[k] * 1.1f;
        }
    }
    else
    {
        data.splitCount = 1;
        data.splitDistances[0] = data.camera->GetNear();
        data.splitDistances[1] = data.shadowDistance;
        data.splitPercentages[0] = 0.0f;
        data.splitPercentages[1] = 1.0f;
    }
    // No squared distance is below minus infinity, so a cascade left at this value contains no
    // point. RenderDirectionalCascades overwrites the entries it uses.
    for (int i = 0; i < 4; ++i)
        data.splitSpheres[i] = Vector4f(0, 0, 0, -std::numeric_limits<float>::infinity());
    for (int i = data.splitCount; i < 4; ++i)
        std::fill(outShadowMatrices[i].GetPtr(), outShadowMatrices[i].GetPtr() + 16, 0.0f);

    // A resolution of 3 gives a shift of 0 and the full size; 0 gives a shift of 3 and an eighth
    // of it.
    const int size = CalculateShadowMapSize(type, data.viewWidth, data.viewHeight, lightRect,
                                            std::clamp(data.shadowResolutionShift, 0, 3));
    const bool cube = type == kLightPoint;
    if (cube && !gGraphicsCaps.hasRenderToCubemap)
        return nullptr;
    int width = size;
    // Two cascades lie side by side, so half the height keeps the tiles square: 4096 x 2048 holds
    // two tiles of 2048.
    int height = data.splitCount == 2 ? size / 2 : size;
    const bool native =
        gGraphicsCaps.hasNativeShadowMap && !(type == kLightSpot && gGraphicsCaps.noNativeShadowMapsForSpotLights);
    const RenderTextureFormat format = cube ? kRTFormatARGB32 : (native ? kRTFormatShadowMap : kRTFormatDepth);
    // Shrinks width and height in place, so the buffer below may be smaller than the size chosen
    // above.
    if (!FitShadowMapToMemoryBudget(width, height, format, cube))
        return nullptr;

    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* rt = pool.GetTempBuffer(width, height, kDepthFormat16, format,
                                           cube ? RenderBufferManager::kRBCubemap : 0, kRTReadWriteLinear, 1);
    if (rt == nullptr)
        return nullptr;
    // Bilinear filtering is kept for native shadow maps. Blending the stored depths of another
    // format would yield a depth that belongs to no surface.
    const bool filtered = format == kRTFormatShadowMap && (gGraphicsCaps.shadowPassFlag || settings.m_Type == 2) &&
                          !gGraphicsCaps.noFilteredNativeShadowMaps;
    rt->SetFilterMode(filtered ? kTexFilterBilinear : kTexFilterNearest);
    rt->ApplySettings();
    // A buffer from the pool may already have been created; when creating it fails, it goes back
    // before returning.
    if (!rt->IsCreated() && !rt->Create())
    {
        pool.ReleaseTempBuffer(rt);
        return nullptr;
    }

    MinMaxAABB casterBounds;
    ShadowCasters casters;
    ShadowCasterParts parts;
    casters.reserve(64);
    parts.reserve(64);
    if (data.sceneCullParameters != nullptr)
    {
        // Owns the index lists that the calls below read, so it has to live until the parts are
        // generated.
        ShadowCullingOutput output(*data.sceneCullParameters);
        CullShadowCasters(light, data, data.sceneCullParameters->excludeLightmappedShadowCasters, output.Get());
        // Casters count as visible this frame; the scene's visibility bits
        // are indexed by its own lists only.
        Vexel::Scene* scene = Vexel::GetScenePtr();
        const ShadowSceneCullingParameters& lists = *data.sceneCullParameters;
        if (scene != nullptr && lists.renderers[kStaticRenderers].nodes == scene->GetStaticSceneNodes() &&
            lists.renderers[kDynamicRenderers].nodes == scene->GetDynamicSceneNodes())
            scene->NotifyVisible(output.Get());
        GenerateShadowCasterParts(light, data, output.Get(), casterBounds, casters, parts);
    }
    // Also reached when there were no scene culling parameters, since nothing was collected then.
    if (casters.empty())
    {
        pool.ReleaseTempBuffer(rt);
        return nullptr;
    }

    GfxDevice& device = GetGfxDevice();
    // Wireframe would leave only edges in the map. There is no early return after this point, so
    // the restore at the end is reached.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    // Casters can be present without having contributed bounds. The receivers' box then stands in,
    // because the cascade setup needs a finite centre and diagonal.
    if (IsEmptyShadowBounds(casterBounds))
        casterBounds = receiverBounds;
    Transform* transform = GetTransformOf(light);
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f::zero;

    if (type == kLightDirectional)
    {
        ShadowCascadeInfo cascades[4];
        RenderDirectionalCascades(data, light, rt, casterBounds, receiverBounds, casters, parts, outShadowMatrices,
                                  cascades);
    }
    else if (type == kLightPoint)
    {
        // Rows of each face's view rotation, faces +X, -X, +Y, -Y, +Z, -Z.
        static const Vector3f kFaceBases[6][3] = {
            {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
            {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},
            {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
            {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
            {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
            {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},
        };
        const float range = light.GetRange();
        device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightPositionRange,
                                                      Vector4f(position.x, position.y, position.z, 1.0f / range));
        // The near plane shrinks with small lights: a range of 10 gives 0.01, a range of 0.5 gives
        // 0.005. The far plane lies one percent past the range, so casters right at its end are
        // not clipped.
        const float nearPlane = std::min(0.01f, 0.01f * range);
        const float farPlane = 1.01f * range;
        for (int face = 0; face < 6; ++face)
        {
            // Each face is a target of its own and needs its own activation and clear.
            RenderTexture::SetActive(rt, 0, static_cast<CubemapFace>(face), kShadowSetActiveFlags);
            GraphicsHelper::Clear(kGfxClearAll, kWhite, 1.0f, 0);
            Matrix4x4f basis;
            basis.SetOrthoNormalBasisInverse(kFaceBases[face][0], kFaceBases[face][1], kFaceBases[face][2]);
            Matrix4x4f translate;
            // Moves the light to the origin first; the face rotation then applies to the moved
            // points.
            translate.SetTranslate(position * -1.0f);
            const Matrix4x4f view = MatrixProduct(basis, translate);
            Matrix4x4f projection;
            // Six square views of 90 degrees meet edge to edge and cover the whole surroundings of
            // the light.
            projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
            SetDeviceMatrices(device, projection, view);
            SetShadowProjectionParams(nearPlane, farPlane);
            Plane planes[6];
            ExtractProjectionPlanes(MatrixProduct(projection, view), planes);
            // The cascade bits are reused as a per-face flag. They are overwritten for each face,
            // and bit 0 is the one that RenderCasters tests for cascade 0.
            for (ShadowCasterData& caster : casters)
                caster.visibleCascades = IntersectAABBFrustum(*caster.worldAABB, planes, 0xF) ? 1u : 0u;
            RenderCasters(0, casters, parts, data);
        }
    }
    else
    {
        RenderTexture::SetActive(rt, 0, kCubeFaceUnknown, kShadowSetActiveFlags);
        GraphicsHelper::Clear(kGfxClearAll, kWhite, 1.0f, 0);
        // As with the cascades, the light points along its +z axis and view space looks along
        // negative z, so z is mirrored after the world-to-local transform.
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1, 1, -1));
        const Matrix4x4f view =
            MatrixProduct(flip, transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity);
        const float range = light.GetRange();
        // The near plane follows the range, 0.4 for a range of 10, which keeps the ratio of far to
        // near at 25 whatever the light's size.
        const float nearPlane = 0.04f * range;
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), nearPlane, range);
        SetDeviceMatrices(device, projection, view);
        // The bias is passed on as stored, without the projection factor that the directional path
        // applies.
        device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightShadowBias, Vector4f(settings.m_Bias, 0, 0, 0));
        outShadowMatrices[0] = MatrixProduct(GetShadowTextureBiasMatrix(), MatrixProduct(projection, view));
        SetShadowProjectionParams(nearPlane, range);
        // Relies on visibleCascades still having bit 0 set, its default in ShadowCasterData; this
        // path does no further culling per caster.
        RenderCasters(0, casters, parts, data);
    }
    device.SetWireframe(wireframe);
    return rt;
}
