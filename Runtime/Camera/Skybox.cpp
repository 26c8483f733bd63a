// The sky cube: its face table, its matrices and its two drawing forms.
#include "Runtime/Camera/Skybox.h"

#include <cstring>

#include "External/facetry/Library/IntShader.h"
#include "External/facetry/Library/SubShader.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VBO.h"

namespace
{
// Draws the sky as a cube centred on the camera, after setting a world matrix and, outside stereo,
// a projection whose far plane is at infinity. The number of valid passes in the active subshader
// picks the form: six passes draw one textured face each, any other count draws the whole cube
// once per pass with positions as texture coordinates. Both forms read the same vertex table.
struct SkyVertex
{
    float x, y, z, u, v;
};

// Four vertices per face, in pass order: face n starts at entry n * 4, so reordering the rows
// would put images on the wrong sides.
const SkyVertex kSkyCube[24] = {
    {-1, 1, 1, 0, 1},   {1, 1, 1, 1, 1},   {1, -1, 1, 1, 0},   {-1, -1, 1, 0, 0},    // +Z
    {1, 1, -1, 0, 1},   {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0},    // -Z
    {1, 1, 1, 0, 1},    {1, 1, -1, 1, 1},  {1, -1, -1, 1, 0},  {1, -1, 1, 0, 0},     // +X
    {-1, 1, -1, 0, 1},  {-1, 1, 1, 1, 1},  {-1, -1, 1, 1, 0},  {-1, -1, -1, 0, 0},   // -X
    {-1, 1, -1, 0, 1},  {1, 1, -1, 1, 1},  {1, 1, 1, 1, 0},    {-1, 1, 1, 0, 0},     // +Y
    {-1, -1, 1, 0, 1},  {1, -1, 1, 1, 1},  {1, -1, -1, 1, 0},  {-1, -1, -1, 0, 0},   // -Y
};

// Depth stays just inside the far plane for any distance.
void MakeFarPlaneInfinite(Matrix4x4f& m, float nearPlane)
{
    // At distance d in front of the camera the depth becomes 0.999999 - 1.999999 * near / d: -1 at
    // the near plane, and approaching 0.999999 without reaching 1 as d grows.
    m.Get(2, 2) = -0.999999f;
    m.Get(3, 2) = -1.0f;
    m.Get(2, 3) = -1.999999f * nearPlane;
}
}  // namespace

void Skybox::CalculateSkyboxProjection(const Camera& camera, Matrix4x4f& out)
{
    // A hundredth of the camera's near distance: 0.3 becomes 0.003.
    const float nearPlane = 0.01f * camera.GetNear();
    if (camera.GetOrthographic())
        out = Matrix4x4f::identity;
    else
        camera.GetSkyboxProjectionMatrix(nearPlane, out);
    MakeFarPlaneInfinite(out, nearPlane);
}

void Skybox::RenderSkybox(Vexel::Material* material, const Camera& camera)
{
    if (material == nullptr)
        return;
    Shader* shader = material->GetShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState savedMatrices(device);

    Matrix4x4f world;
    // Following the camera's position keeps the sky from shifting as the camera moves.
    world.SetTranslate(camera.GetPosition());
    if (camera.GetStereoEnabled())
    {
        // Each eye keeps its own view and projection: the cube's corners
        // lie at 0.99 of the far distance, inside that projection.
        const float scale = camera.GetFar() * 0.99f * 0.57735026f;
        // 0.57735026 is 1 / sqrt(3), the inverse of a unit cube's corner distance. A far distance
        // of 1000 gives a scale of about 571.6 and corners at 990.
        world.Scale(Vector3f(scale, scale, scale));
        device.SetWorldMatrix(world.GetPtr());
    }
    else
    {
        const float scale = 10.0f * camera.GetFar();
        // The cube lies well beyond the camera's far plane, so it depends on the infinite
        // projection set below to avoid being clipped.
        world.Scale(Vector3f(scale, scale, scale));
        Matrix4x4f projection;
        CalculateSkyboxProjection(camera, projection);
        device.SetWorldMatrix(world.GetPtr());
        device.SetProjectionMatrix(projection);
    }

    const int passCount = shader->GetRuntimeShader()->GetActiveSubShader().GetValidPassCount();
    if (passCount == 6)
    {
        DynamicVBO& vbo = device.GetDynamicVBO();
        const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
        for (int face = 0; face < 6; ++face)
        {
            void* vertices = nullptr;
            void* indices = nullptr;
            // A failed allocation skips this face only; the others are still tried.
            if (!vbo.GetChunk(channels, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices))
                continue;
            // The copy relies on SkyVertex matching the requested channels: three position floats,
            // then two texture floats.
            std::memcpy(vertices, &kSkyCube[face * 4], 4 * sizeof(SkyVertex));
            vbo.ReleaseChunk(4, 0);
            const ChannelAssigns* assigns = material->SetPassWithShader(face, shader, 0);
            if (assigns != nullptr)
                vbo.DrawChunk(*assigns);
        }
        return;
    }
    // A shader with no valid pass draws nothing.
    for (int pass = 0; pass < passCount; ++pass)
    {
        material->SetPass(pass);
        device.ImmediateBegin(kPrimitiveQuads);
        for (const SkyVertex& v : kSkyCube)
        {
            // The corner position doubles as a direction from the cube's centre, as a cube map
            // lookup needs; u and v are not used here.
            device.ImmediateTexCoordAll(v.x, v.y, v.z);
            device.ImmediateVertex(v.x, v.y, v.z);
        }
        device.ImmediateEnd();
    }
}
