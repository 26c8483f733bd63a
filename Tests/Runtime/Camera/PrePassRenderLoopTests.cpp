// The pre-pass loop: lighting layers and their stencil bits, the object
// order, and the light buffer of directional, point and spot lights read
// back on OpenGL ES 3 against N.L and the attenuation computed by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Camera/RenderLoopDeviceFixture.h"
#include "Tests/Runtime/Camera/ScreenProgramText.h"
#include "Tests/Runtime/Camera/TestQuadRenderer.h"
#include "Tools/DataBuilder/MeshSources.h"

namespace
{
TEST(LightingLayersTest, TheLowestFourLayersGetStencilBitsThreeToZero)
{
    struct Case
    {
        uint32_t mask;
        int count;
        std::vector<std::pair<int, int>> bits;  // layer, stencil bit
    };
    const Case cases[] = {
        {0u, 0, {{0, -1}, {31, -1}}},
        {1u << 5, 1, {{5, 3}, {4, -1}}},
        {(1u << 2) | (1u << 9) | (1u << 31), 3, {{2, 3}, {9, 2}, {31, 1}}},
        {0x3Fu, 6, {{0, 3}, {1, 2}, {2, 1}, {3, 0}, {4, -1}, {5, -1}}},
        {0xFFFFFFFFu, 32, {{3, 0}, {31, -1}}},
    };
    for (const Case& c : cases)
    {
        const LightingLayers layers(c.mask);
        EXPECT_EQ(layers.lightingLayerMask, c.mask);
        EXPECT_EQ(layers.layerCount, c.count) << c.mask;
        for (const auto& bit : c.bits)
            EXPECT_EQ(layers.layerToStencil[bit.first], bit.second) << c.mask << " layer " << bit.first;
    }
}

TEST(PrePassSorterTest, LayerQueueLightmapBatchMaterialThenNearest)
{
    RenderObjectData base{};
    base.lightmapIndex = 255;
    auto make = [&](uint32_t layering, int queue, int lightmap, int batch, float distance, int priority) {
        RenderObjectData e = base;
        e.layeringData = layering;
        e.queueIndex = static_cast<int16_t>(queue);
        e.lightmapIndex = static_cast<uint16_t>(lightmap);
        e.staticBatchIndex = batch;
        e.distance = distance;
        e.distanceSortPriority = static_cast<uint16_t>(priority);
        return e;
    };
    // Each pair: the first goes before the second.
    const std::pair<RenderObjectData, RenderObjectData> pairs[] = {
        {make(0xFFFFu, 2000, 0, 0, 0, 0), make(0, 1000, 0, 0, 0, 0)},       // sorting layer -1
        {make(0xFFFF0000u, 2000, 0, 0, 0, 0), make(0, 1000, 0, 0, 0, 0)},   // sorting order -1
        {make(0, 1000, 5, 0, 0, 0), make(0, 2000, 0, 0, 0, 0)},             // queue
        {make(0, 2000, 0, 0, 0, 0), make(0, 2000, 255, 0, 0, 0)},           // lightmap, unsigned
        {make(0, 2000, 0, 7, 0, 0), make(0, 2000, 0, 2, 0, 0)},             // static batch, descending
        {make(0, 2000, 0, 0, -1, 0), make(0, 2000, 0, 0, -9, 0)},           // nearer first
        {make(0, 2000, 0, 0, -1, 40000), make(0, 2000, 0, 0, -1, 3)},       // priority, unsigned, descending
    };
    RenderPrePassObjectSorter sorter;
    for (const auto& pair : pairs)
    {
        EXPECT_TRUE(sorter(pair.first, pair.second));
        EXPECT_FALSE(sorter(pair.second, pair.first));
    }
    EXPECT_FALSE(sorter(pairs[0].first, pairs[0].first));
}

class LightBufferTest : public RenderLoopDeviceTest
{
protected:
    static constexpr float kDistance = 6.0f;

    void SetUp() override
    {
        RenderLoopDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        if (!CanRenderDepthTextures())
            GTEST_SKIP() << "no depth textures";
        RegisterDataShader("Internal-PrePassLighting.shader");
        m_Camera = &m_Objects.MakeCamera("camera");
        m_Camera->SetFar(100.0f);
        GetRenderManager().SetCurrentCamera(m_Camera);
        m_Context.camera = m_Camera;
        m_Context.worldToCamera = m_Camera->GetWorldToCameraMatrix();

        // The scene the base pass would leave: every pixel a pre-pass
        // object facing the camera at depth kDistance.
        m_Target = NewRenderTexture(kBackBufferSize, kBackBufferSize);
        RenderTexture::SetActive(m_Target);
        const float black[4] = {0, 0, 0, 0};
        Device().Clear(kGfxClearAll, black, 1.0f, kPrePassStencilObject);
        m_Normals = NewRenderTexture(kBackBufferSize, kBackBufferSize, kDepthFormatNone);
        Fill(m_Normals, 0.5f, 0.5f, 0.0f);
        m_Depth = NewRenderTexture(kBackBufferSize, kBackBufferSize);
        m_Depth->SetColorFormat(kRTFormatDepth);
        RenderTexture::SetActive(m_Depth);
        const float nearPlane = m_Camera->GetProjectionNear(), farPlane = m_Camera->GetProjectionFar();
        const float x = 1.0f - farPlane / nearPlane, y = farPlane / nearPlane;
        Device().Clear(kGfxClearDepth, black, (farPlane / kDistance - y) / x, 0);
        RenderTexture::SetActive(m_Target);
        m_Camera->SetCameraShaderProps();
    }

    Light& AddLight(LightType type, const Vector3f& position, float intensity, float yawDegrees = 0.0f)
    {
        Light& light = m_Objects.MakeLight("light", type);
        Transform& transform = CameraObjectModel::TransformOf(light.GetGameObject());
        transform.SetPosition(position);
        transform.SetRotation(EulerToQuaternion(Vector3f(0, yawDegrees * 3.1415927f / 180.0f, 0)));
        light.SetIntensity(intensity);
        light.SetRange(10.0f);
        light.Precalc();
        ActiveLight active;
        active.light = &light;
        active.lightType = type;
        active.isVisibleInPrepass = true;
        // Spanning the depth range: drawn as the screen rectangle.
        active.intersectsNear = active.intersectsFar = true;
        active.screenRect = Rectf(0, 0, 1, 1);
        m_Lights.lights.push_back(active);
        return light;
    }

    // The light buffer after drawing the lights.
    RenderTexture* DrawLights()
    {
        PrePassRenderLoop loop(m_Context, m_NoObjects);
        RenderTexture* lightBuffer = nullptr;
        MinMaxAABB bounds;
        loop.RenderLighting(m_Lights, m_Target, m_Depth->GetTextureID(), m_Normals, lightBuffer,
                            Vector4f(0, 0, 1, 1), LightingLayers(0), bounds, nullptr);
        return lightBuffer;
    }

    // The world point of the surface under pixel (px, py).
    Vector3f SurfacePoint(int px, int py) const
    {
        const float t = std::tan(30.0f * 3.1415927f / 180.0f);
        const float nx = (px + 0.5f) / kBackBufferSize * 2.0f - 1.0f;
        const float ny = (py + 0.5f) / kBackBufferSize * 2.0f - 1.0f;
        return Vector3f(nx * t * kDistance, ny * t * kDistance, kDistance);
    }
    // The light buffer's byte for a light amount: 2^-light, white empty.
    static float Encoded(float light) { return 255.0f * std::exp2(-light); }
    // A point or spot light's amount at p: 2 x intensity x N.L x
    // attenuation over the range 10, the normal facing the camera.
    static float LocalLight(const Vector3f& lightPosition, const Vector3f& p, float intensity)
    {
        const Vector3f offset = lightPosition - p;
        const float d2 = Dot(offset, offset);
        const float nl = std::max(0.0f, Dot(Vector3f(0, 0, -1), offset / std::sqrt(d2)));
        return 2.0f * intensity * nl * builtintex::AttenuateNormalized(d2 / 100.0f);
    }

    Camera* m_Camera = nullptr;
    RenderLoopContext m_Context;
    RenderObjectDataContainer m_NoObjects{kMemTempAlloc};
    ActiveLights m_Lights;
    RenderTexture* m_Target = nullptr;
    RenderTexture* m_Normals = nullptr;
    RenderTexture* m_Depth = nullptr;
};

TEST_P(LightBufferTest, WithoutLightsTheBufferIsWhite)
{
    RenderTexture* buffer = DrawLights();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetWidth(), 16);
    EXPECT_EQ(ReadTarget(buffer, 5, 5), Pixel(255, 255, 255, 255));
    GetRenderBufferManager().ReleaseTempBuffer(buffer);
}

TEST_P(LightBufferTest, DirectionalLightIsNDotL)
{
    // Shining 60 degrees off the view axis onto a surface facing the
    // camera: N.L = cos 60; 2 x 0.5 x 0.5 = 0.5 everywhere.
    AddLight(kLightDirectional, Vector3f(0, 5, 0), 0.5f, 60.0f);
    RenderTexture* buffer = DrawLights();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetWidth(), kBackBufferSize);
    for (int p : {5, 32, 60})
    {
        const PixelRGBA pixel = ReadTarget(buffer, p, 64 - p);
        EXPECT_NEAR(pixel.r, Encoded(0.5f), 2.0f) << pixel;
        EXPECT_EQ(pixel.r, pixel.b);
    }
    GetRenderBufferManager().ReleaseTempBuffer(buffer);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(LightBufferTest, PointLightFollowsNDotLAndAttenuation)
{
    const Vector3f position(0.5f, 0.0f, kDistance - 2.0f);
    AddLight(kLightPoint, position, 0.75f);
    RenderTexture* buffer = DrawLights();
    ASSERT_NE(buffer, nullptr);
    const int pixels[][2] = {{32, 32}, {40, 32}, {20, 40}, {60, 10}, {2, 62}};
    for (const auto& px : pixels)
    {
        const float expected = Encoded(LocalLight(position, SurfacePoint(px[0], px[1]), 0.75f));
        const PixelRGBA pixel = ReadTarget(buffer, px[0], px[1]);
        EXPECT_NEAR(pixel.g, expected, 3.0f) << px[0] << "," << px[1] << " " << pixel;
    }
    GetRenderBufferManager().ReleaseTempBuffer(buffer);
}

// A point or spot light drawn as its volume (neither the near nor the far
// plane cuts it): the built-in mesh scaled by the range must hold every lit
// point, up to the edge of the range, whichever of the two spheres the
// light's size on screen picks for a point light.
TEST_P(LightBufferTest, LightVolumesReachTheEdgeOfTheRange)
{
    struct Case
    {
        const char* mesh;
        int fileID;
        LightType type;
        float screenHeight;
    };
    const Case cases[] = {
        {"icosphere.fbx", 10211, kLightPoint, 0.5f},
        {"icosahedron.fbx", 10212, kLightPoint, 0.2f},
        {"pyramid.fbx", 10213, kLightSpot, 0.5f},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = PPtr<Mesh>(m_Objects.persistentManager.AddFileObject("Library/vexel default resources", c.fileID,
                                                                         Mesh::kClassID));
        ASSERT_NE(mesh, nullptr) << c.mesh;
        ASSERT_TRUE(MakeBuiltinResourceMesh(c.mesh, *mesh));
    }
    // The volume is drawn with the camera's matrices and marked against the
    // scene's depth in the target: the surface at kDistance, as in the
    // depth texture.
    RenderTexture::SetActive(m_Target);
    Device().SetProjectionMatrix(m_Camera->GetProjectionMatrix());
    Device().SetViewMatrix(m_Camera->GetWorldToCameraMatrix().GetPtr());
    const float black[4] = {0, 0, 0, 0};
    const float nearPlane = m_Camera->GetProjectionNear(), farPlane = m_Camera->GetProjectionFar();
    Device().Clear(kGfxClearDepth, black,
                   (farPlane / kDistance - farPlane / nearPlane) / (1.0f - farPlane / nearPlane), 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mesh);
        m_Lights.lights.clear();
        // The surface under the middle pixel lies at 0.9 of the range.
        const float range = 2.0f;
        const Vector3f position(0.0f, 0.0f, kDistance - 0.9f * range);
        Light& light = AddLight(c.type, position, 4.0f);
        light.SetRange(range);
        if (c.type == kLightSpot)
        {
            light.SetSpotAngle(60.0f);
            light.SetCookie(builtintex::GetWhiteTexture());
        }
        light.Precalc();
        ActiveLight& active = m_Lights.lights.back();
        active.intersectsNear = active.intersectsFar = false;
        active.screenRect = Rectf(0.5f - c.screenHeight / 2, 0.5f - c.screenHeight / 2, c.screenHeight, c.screenHeight);
        RenderTexture* buffer = DrawLights();
        ASSERT_NE(buffer, nullptr);
        // The middle pixel gets its share of light (well away from white):
        // N.L and the attenuation over this light's range.
        const Vector3f middle = SurfacePoint(32, 32);
        const float distance = Magnitude(middle - position);
        ASSERT_GT(distance, 0.85f * range);
        const Vector3f offset = position - middle;
        const float expected = Encoded(2.0f * 4.0f * std::max(0.0f, Dot(Vector3f(0, 0, -1), offset / distance)) *
                                       builtintex::AttenuateNormalized(Dot(offset, offset) / (range * range)));
        ASSERT_LT(expected, 235.0f);
        EXPECT_NEAR(ReadTarget(buffer, 32, 32).g, expected, 3.0f);
        // A corner pixel lies beyond the range: no light.
        ASSERT_GT(Magnitude(SurfacePoint(1, 1) - position), range);
        EXPECT_EQ(ReadTarget(buffer, 1, 1).g, 255);
        GetRenderBufferManager().ReleaseTempBuffer(buffer);
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(LightBufferTest, SpotLightOnItsAxis)
{
    // Looking along +z from 4 in front of the surface: attenuation at
    // 16 / 100, N.L 1; the cookie is white on the axis.
    const Vector3f position(0.0f, 0.0f, kDistance - 4.0f);
    Light& spot = AddLight(kLightSpot, position, 1.0f);
    spot.SetSpotAngle(60.0f);
    spot.SetCookie(builtintex::GetWhiteTexture());
    RenderTexture* buffer = DrawLights();
    ASSERT_NE(buffer, nullptr);
    EXPECT_NEAR(ReadTarget(buffer, 32, 32).r, Encoded(LocalLight(position, SurfacePoint(32, 32), 1.0f)), 3.0f);
    GetRenderBufferManager().ReleaseTempBuffer(buffer);
}

TEST_P(LightBufferTest, LightsAddUpAndStencilMarksLimitThem)
{
    AddLight(kLightDirectional, Vector3f(0, 5, 0), 0.5f, 60.0f);
    AddLight(kLightDirectional, Vector3f(0, 5, 0), 0.25f, 0.0f);
    // The left half holds no pre-pass object.
    RenderTexture::SetActive(m_Target);
    SetUp2D();
    RenderTexture::SetActive(m_Target);
    const float black[4] = {0, 0, 0, 0};
    Device().SetStencilState(Device().CreateStencilState(GfxStencilState{true, 0xFF, 0xFF, kFuncAlways, kStencilOpZero,
                                                                         kStencilOpZero, kStencilOpZero, kFuncAlways,
                                                                         kStencilOpZero, kStencilOpZero, kStencilOpZero}),
                             0);
    DrawQuad(0.0f, 0.0f, 0.5f, 1.0f, black);
    RenderTexture* buffer = DrawLights();
    ASSERT_NE(buffer, nullptr);
    // 0.5 + 2 x 0.25 x 1.
    EXPECT_NEAR(ReadTarget(buffer, 48, 32).r, Encoded(1.0f), 2.0f);
    EXPECT_EQ(ReadTarget(buffer, 16, 32), Pixel(255, 255, 255, 255));
    GetRenderBufferManager().ReleaseTempBuffer(buffer);
}

// A pre-pass material: the base pass writes the normal (0, 0, -1) packed
// for every pixel it covers; the final pass shows the light buffer's
// light as the colour.
std::string PrePassShader()
{
    return "Shader \"Test/PrePass\" { SubShader {\n"
           " Pass { Tags { \"LightMode\" = \"PrePassBase\" }\n" +
           ScreenSpaceProgram("gl_FragColor = vec4(0.5, 0.5, 0.0, 0.0);", "color = vec4(0.5, 0.5, 0.0, 0.0);",
                              "") +
           " }\n Pass { Tags { \"LightMode\" = \"PrePassFinal\" } ZWrite Off\n" +
           ScreenSpaceProgram("gl_FragColor = vec4(-log2(texture2D(_LightBuffer, uv).rgb), 1.0);",
                              "color = vec4(-log2(texture(_LightBuffer, uv).rgb), 1.0);",
                              "uniform highp sampler2D _LightBuffer;\n") +
           " } } }";
}

class PrePassLoopTest : public LightBufferTest
{
};

TEST_P(PrePassLoopTest, ObjectsAreLitThroughTheLightBuffer)
{
    Vexel::Material* prePass = MaterialFor(PrePassShader());
    Vexel::Material* forward = MaterialFor("Shader \"Test/ForwardOnly\" { SubShader { Pass { Color (1, 0, 0, 1) } } }");
    TestQuadRenderer lit("lit", nullptr), other("other", nullptr);
    lit.materials = {prePass};
    other.materials = {forward};
    CullResults cull;
    cull.nodes.reserve(4);
    cull.nodes.push_back(lit.MakeNode(Vector3f(-1.5f, 0, kDistance), 1.5f));
    cull.nodes.push_back(other.MakeNode(Vector3f(2, 0, kDistance), 1.0f));
    RenderObjectDataContainer objects(kMemTempAlloc), remaining(kMemTempAlloc);
    for (VisibleNode& node : cull.nodes)
    {
        RenderObjectData entry{};
        TestQuadRenderer& renderer = static_cast<TestQuadRenderer&>(*node.renderer);
        entry.material = renderer.materials[0];
        entry.shader = entry.material->GetShader();
        entry.subShaderIndex = -1;
        entry.queueIndex = 2000;
        entry.lightmapIndex = 255;
        entry.visibleNode = &node;
        objects.push_back(entry);
    }
    AddLight(kLightDirectional, Vector3f(0, 5, 0), 0.5f, 60.0f);
    RegisterDataShader("Internal-CombineDepthNormals.shader");
    m_Camera->SetDepthTextureFlags(2);
    m_Camera->SetTargetTexture(m_Target);
    m_Camera->SetCurrentTargetTexture(m_Target);
    m_Camera->SetClearFlags(kCameraClearSolidColor);
    m_Camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    m_Context.cullResults = &cull;
    RenderLoop* renderLoop = CreateRenderLoop(*m_Camera);
    m_Context.renderLoop = renderLoop;
    SetDefaultStates();
    Device().SetProjectionMatrix(m_Camera->GetProjectionMatrix());

    RenderTexture *depth = nullptr, *depthNormals = nullptr, *shadows = nullptr;
    bool copied = false;
    DoPrePassRenderLoop(m_Context, objects, remaining, depth, depthNormals, shadows, m_Lights, false, &copied);
    // The forward-only object comes back for the forward loop.
    ASSERT_EQ(remaining.size(), 1u);
    EXPECT_EQ(remaining[0].material, forward);
    EXPECT_TRUE(copied);
    EXPECT_NE(depth, nullptr);
    EXPECT_EQ(shadows, nullptr);
    // The depth-normals texture: the normal facing the camera in red and
    // green, the depth 6 / 100 in blue and alpha as 8-bit fractions.
    ASSERT_NE(depthNormals, nullptr);
    const PixelRGBA packed = ReadTarget(depthNormals, 10, 32);
    EXPECT_TRUE(packed.Near(Pixel(128, 128, 15, 77), 2)) << packed;
    // N.L 0.5 x 2 x 0.5 through the 8-bit buffer: 2^-0.5 read back as 0.5.
    const PixelRGBA litPixel = ReadTarget(m_Target, 10, 32);
    EXPECT_NEAR(litPixel.r, 128, 3) << litPixel;
    EXPECT_NEAR(litPixel.b, 128, 3) << litPixel;
    // Elsewhere the final pass cleared nothing but its own colour: the
    // camera's background.
    EXPECT_EQ(ReadTarget(m_Target, 60, 60), Pixel(0, 0, 255, 255));
    CleanupAfterRenderLoop(*renderLoop);
    DeleteRenderLoop(renderLoop);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_TRUE(CheckNoGLErrors());
}

INSTANTIATE_TEST_SUITE_P(Devices, PrePassLoopTest, ::testing::Values(2, 3), GLESVersionName);
INSTANTIATE_TEST_SUITE_P(Devices, LightBufferTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
