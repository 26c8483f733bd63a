// The pre-pass loop: lighting layers and their stencil bits, the object
// order, and the light buffer of directional, point and spot lights read
// back on OpenGL ES 3 against N.L and the attenuation computed by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ObjectMatrix.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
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

// A light's geometry feeds the position; the normal only on the device
// whose programs take it.
TEST(LightGeometryTest, ThePositionAndOnOneRendererTheNormal)
{
    const struct
    {
        GfxDeviceRenderer renderer;
        bool normal;
    } cases[] = {{kGfxRendererOpenGLES20, false},
                 {kGfxRendererOpenGLES20Mobile, false},
                 {kGfxRendererOpenGLES30, false},
                 {kGfxRendererMetal, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.renderer);
        const ChannelAssigns channels = LightGeometryChannels(c.renderer);
        EXPECT_EQ(channels.GetSourceForTarget(kVertexCompVertex), kShaderChannelVertex);
        EXPECT_EQ(channels.GetSourceForTarget(kVertexCompNormal), c.normal ? kShaderChannelNormal : kShaderChannelNone);
        const uint32_t expected = (1u << kVertexCompVertex) | (c.normal ? 1u << kVertexCompNormal : 0u);
        EXPECT_EQ(channels.GetTargetMap(), expected);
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
protected:
    void TearDown() override
    {
        if (m_RenderLoop != nullptr)
        {
            CleanupAfterRenderLoop(*m_RenderLoop);
            DeleteRenderLoop(m_RenderLoop);
        }
        LightBufferTest::TearDown();
    }
    // An entry of the renderer's first material at the position, scaled.
    void AddEntry(TestQuadRenderer& renderer, const Vector3f& position, float scale = 1.0f)
    {
        m_Cull.nodes.push_back(renderer.MakeNode(position, scale));
        RenderObjectData entry{};
        entry.material = renderer.materials[0];
        entry.shader = entry.material->GetShader();
        entry.subShaderIndex = -1;
        entry.queueIndex = 2000;
        entry.lightmapIndex = 255;
        entry.distance = -position.z * position.z;
        entry.distanceAlongView = position.z;
        entry.visibleNode = &m_Cull.nodes.back();
        m_Entries.push_back(entry);
    }
    // The camera drawing into the target over a blue background, and its
    // render loop for the frame's temporary textures.
    void PrepareCamera()
    {
        m_Camera->SetTargetTexture(m_Target);
        m_Camera->SetCurrentTargetTexture(m_Target);
        m_Camera->SetClearFlags(kCameraClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        m_Context.cullResults = &m_Cull;
        if (m_RenderLoop == nullptr)
            m_RenderLoop = CreateRenderLoop(*m_Camera);
        m_Context.renderLoop = m_RenderLoop;
        SetDefaultStates();
        Device().SetProjectionMatrix(m_Camera->GetProjectionMatrix());
    }
    // The whole loop over the entries; gives the textures it made.
    void RunPrePass()
    {
        PrepareCamera();
        m_Remaining.resize_uninitialized(0);
        DoPrePassRenderLoop(m_Context, m_Entries, m_Remaining, m_DepthOut, m_DepthNormalsOut, m_ShadowsOut, m_Lights,
                            false, &m_Copied);
    }

    CullResults m_Cull;
    RenderObjectDataContainer m_Entries{kMemTempAlloc};
    RenderObjectDataContainer m_Remaining{kMemTempAlloc};
    RenderLoop* m_RenderLoop = nullptr;
    RenderTexture* m_DepthOut = nullptr;
    RenderTexture* m_DepthNormalsOut = nullptr;
    RenderTexture* m_ShadowsOut = nullptr;
    bool m_Copied = false;
};

TEST_P(PrePassLoopTest, ObjectsAreLitThroughTheLightBuffer)
{
    Vexel::Material* prePass = MaterialFor(PrePassShader());
    Vexel::Material* forward = MaterialFor("Shader \"Test/ForwardOnly\" { SubShader { Pass { Color (1, 0, 0, 1) } } }");
    TestQuadRenderer lit("lit", nullptr), other("other", nullptr);
    lit.materials = {prePass};
    other.materials = {forward};
    m_Cull.nodes.reserve(4);
    AddEntry(lit, Vector3f(-1.5f, 0, kDistance), 1.5f);
    AddEntry(other, Vector3f(2, 0, kDistance), 1.0f);
    AddLight(kLightDirectional, Vector3f(0, 5, 0), 0.5f, 60.0f);
    RegisterDataShader("Internal-CombineDepthNormals.shader");
    m_Camera->SetDepthTextureFlags(2);
    RunPrePass();
    // The forward-only object comes back for the forward loop.
    ASSERT_EQ(m_Remaining.size(), 1u);
    EXPECT_EQ(m_Remaining[0].material, forward);
    EXPECT_TRUE(m_Copied);
    EXPECT_NE(m_DepthOut, nullptr);
    EXPECT_EQ(m_ShadowsOut, nullptr);
    // The depth-normals texture: the normal facing the camera in red and
    // green, the depth 6 / 100 in blue and alpha as 8-bit fractions.
    ASSERT_NE(m_DepthNormalsOut, nullptr);
    const PixelRGBA packed = ReadTarget(m_DepthNormalsOut, 10, 32);
    EXPECT_TRUE(packed.Near(Pixel(128, 128, 15, 77), 2)) << packed;
    // N.L 0.5 x 2 x 0.5 through the 8-bit buffer: 2^-0.5 read back as 0.5.
    const PixelRGBA litPixel = ReadTarget(m_Target, 10, 32);
    EXPECT_NEAR(litPixel.r, 128, 3) << litPixel;
    EXPECT_NEAR(litPixel.b, 128, 3) << litPixel;
    // Elsewhere the final pass cleared nothing but its own colour: the
    // camera's background.
    EXPECT_EQ(ReadTarget(m_Target, 60, 60), Pixel(0, 0, 255, 255));
    CleanupAfterRenderLoop(*m_RenderLoop);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_TRUE(CheckNoGLErrors());
}

// The base pass's marks stay in the target's stencil for later drawing
// unless the camera asks for them to be cleared once the lights are drawn.
TEST_P(PrePassLoopTest, TheStencilIsClearedAfterTheLightsOnlyWhenTheCameraAsks)
{
    TestQuadRenderer lit("lit", nullptr);
    lit.materials = {MaterialFor(PrePassShader())};
    m_Cull.nodes.reserve(2);
    AddEntry(lit, Vector3f(-1.5f, 0, kDistance), 1.5f);
    AddLight(kLightDirectional, Vector3f(0, 5, 0), 0.5f, 60.0f);
    for (const bool clear : {false, true})
    {
        SCOPED_TRACE(clear);
        m_Camera->SetClearStencilAfterLightingPass(clear);
        RunPrePass();
        // Green wherever the stencil holds 0.
        SetUp2D();
        RenderTexture::SetActive(m_Target);
        SetDefaultStates();
        Device().SetStencilState(Device().CreateStencilState(GfxStencilState{
                                     true, 0xFF, 0xFF, kFuncEqual, kStencilOpKeep, kStencilOpKeep, kStencilOpKeep,
                                     kFuncEqual, kStencilOpKeep, kStencilOpKeep, kStencilOpKeep}),
                                 0);
        const float green[4] = {0, 1, 0, 1};
        DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, green);
        SetDefaultStates();
        EXPECT_EQ(ReadTarget(m_Target, 60, 60), Pixel(0, 255, 0, 255));
        const PixelRGBA onObject = ReadTarget(m_Target, 10, 32);
        if (clear)
        {
            EXPECT_EQ(onObject, Pixel(0, 255, 0, 255));
        }
        else
        {
            EXPECT_NE(onObject, Pixel(0, 255, 0, 255));
        }
        CleanupAfterRenderLoop(*m_RenderLoop);
    }
    m_Camera->SetClearStencilAfterLightingPass(false);
    EXPECT_TRUE(CheckNoGLErrors());
}

// A pre-pass material with the tag the camera's depth shader matches.
std::string TaggedPrePassShader()
{
    std::string text = PrePassShader();
    text.replace(text.find("SubShader {"), 11, "SubShader { Tags { \"RenderType\" = \"Opaque\" }");
    return text;
}

// The loop publishes the camera's shadow fade, and the lights read it.
TEST_P(PrePassLoopTest, TheCamerasShadowFadeReachesTheShadersAndTheLights)
{
    TestQuadRenderer lit("lit", nullptr);
    lit.materials = {MaterialFor(PrePassShader())};
    m_Cull.nodes.reserve(2);
    AddEntry(lit, Vector3f(0, 0, kDistance), 2.0f);
    Light& sun = AddLight(kLightDirectional, Vector3f(0, 5, 0), 0.5f, 60.0f);
    sun.GetShadowSettings().m_Strength = 0.75f;
    BuiltinShaderParamValues& values = Device().GetBuiltinParamValues();
    values.SetVectorParam(kShaderVecShadowFadeCenterAndType, Vector4f(9, 9, 9, 9));
    RunPrePass();
    Vector4f fade, centre;
    CalculateLightShadowFade(*m_Camera, 1.0f, fade, centre);
    ASSERT_GT(fade.y, 0.0f);
    const Vector4f published = values.GetVectorParam(kShaderVecShadowFadeCenterAndType);
    EXPECT_EQ(published, centre);
    // The light's pass: its own strength, the camera's fade.
    const Vector4f lightData = values.GetVectorParam(kShaderVecLightShadowData);
    EXPECT_FLOAT_EQ(lightData.x, 0.25f);
    EXPECT_EQ(lightData.y, fade.y);
    EXPECT_EQ(lightData.z, fade.z);
    EXPECT_EQ(lightData.w, fade.w);
    EXPECT_TRUE(CheckNoGLErrors());
}

// The objects the pre-pass leaves to the forward loop are in the depth the
// camera's depth texture gets, on both devices' ways of making it.
TEST_P(PrePassLoopTest, TheForwardObjectsAreInTheDepthTexture)
{
    RegisterDataShader("Camera-DepthTexture.shader");
    Vexel::Material* prePass = MaterialFor(TaggedPrePassShader());
    Vexel::Material* forward = MaterialFor(
        "Shader \"Test/TaggedForward\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Color (1, 0, 0, 1) } "
        "} }");
    // The depth texture's red channel as a colour.
    Vexel::Material* show = MaterialFor(
        "Shader \"Test/ShowDepth\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} } "
        "SubShader { Pass { ZTest Always Cull Off ZWrite Off SetTexture [_MainTex] { "
        "combine texture } } } }");
    TestQuadRenderer lit("lit", nullptr), other("other", nullptr);
    lit.materials = {prePass};
    other.materials = {forward};
    m_Cull.nodes.reserve(4);
    // Left half pre-pass at 6, right half forward at 3.
    AddEntry(lit, Vector3f(-2, 0, kDistance), 2.0f);
    AddEntry(other, Vector3f(1, 0, 3.0f), 1.0f);
    AddLight(kLightDirectional, Vector3f(0, 5, 0), 0.5f, 60.0f);
    m_Camera->SetDepthTextureFlags(1);
    RunPrePass();
    ASSERT_EQ(m_Remaining.size(), 1u);
    ASSERT_NE(m_DepthOut, nullptr);
    ASSERT_TRUE(m_Copied);
    if (GetParam() == 3)
    {
        EXPECT_TRUE(m_DepthOut->GetDepthSurfaceFlag());
    }
    RenderTexture* shown = NewRenderTexture(kBackBufferSize, kBackBufferSize, kDepthFormatNone);
    ImageFilters::Blit(m_DepthOut, shown, show, 0, true);
    const float nearPlane = m_Camera->GetProjectionNear(), farPlane = m_Camera->GetProjectionFar();
    const auto bufferDepth = [&](float z) {
        return (1.0f / nearPlane - 1.0f / z) / (1.0f / nearPlane - 1.0f / farPlane);
    };
    // The forward quad's middle, the pre-pass quad's, and nothing.
    EXPECT_NEAR(ReadTarget(shown, 44, 32).r, 255.0f * bufferDepth(3.0f), 3.0f) << ReadTarget(shown, 44, 32);
    EXPECT_NEAR(ReadTarget(shown, 12, 32).r, 255.0f * bufferDepth(kDistance), 3.0f) << ReadTarget(shown, 12, 32);
    EXPECT_EQ(ReadTarget(shown, 60, 60).r, 255);
    EXPECT_TRUE(CheckNoGLErrors());
}

// The base pass grows the receiver bounds only by the objects within the
// frame's shadow distance.
TEST_P(PrePassLoopTest, OnlyReceiversWithinTheShadowDistanceBoundTheShadows)
{
    TestQuadRenderer nearQuad("near", nullptr), farQuad("far", nullptr);
    nearQuad.materials = farQuad.materials = {MaterialFor(PrePassShader())};
    m_Cull.nodes.reserve(4);
    AddEntry(nearQuad, Vector3f(0, 0, 5.0f), 1.0f);
    AddEntry(farQuad, Vector3f(0, 0, 40.0f), 1.0f);
    PrepareCamera();
    ShadowCullData cullData;
    m_Context.shadowCullData = &cullData;
    const struct
    {
        float distance;
        float farthest;
    } cases[] = {{10.0f, 5.0f}, {60.0f, 40.0f}, {3.0f, -1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.distance);
        cullData.shadowDistance = c.distance;
        PrePassRenderLoop loop(m_Context, m_Entries);
        for (int i = 0; i < 2; ++i)
            loop.m_RenderData.push_back(PrePassRenderData{i});
        MinMaxAABB bounds(Vector3f::infinityVec, -Vector3f::infinityVec);
        m_Remaining.resize_uninitialized(0);
        RenderTexture* normals = loop.RenderBasePass(m_Target, LightingLayers(0), m_Remaining, bounds);
        ASSERT_NE(normals, nullptr);
        if (c.farthest < 0.0f)
        {
            EXPECT_EQ(bounds.m_Max.z, -std::numeric_limits<float>::infinity());
        }
        else
        {
            EXPECT_EQ(bounds.m_Min.z, 5.0f);
            EXPECT_EQ(bounds.m_Max.z, c.farthest);
        }
        CleanupAfterRenderLoop(*m_RenderLoop);
    }
    m_Context.shadowCullData = nullptr;
    EXPECT_TRUE(CheckNoGLErrors());
}

std::vector<size_t> gBatchSizes;

void RecordBatch(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    gBatchSizes.push_back(count);
    for (size_t i = 0; i < count; ++i)
    {
        SetupObjectMatrix(instances[i].xform, instances[i].xformType);
        instances[i].renderer->Render(instances[i].subsetIndex, channels);
    }
}

// Statically batched objects of one state share a batch: in the base pass
// while their level-of-detail fades are within a sixteenth of the first's,
// in the final pass only when equal.
TEST_P(PrePassLoopTest, StaticBatchesHoldObjectsOfOneStateInEachPass)
{
    const RenderMultipleFunction saved = BatchRenderer::GetRenderMultiple(kRendererMesh);
    BatchRenderer::RegisterRenderMultiple(kRendererMesh, &RecordBatch);
    Vexel::Material* material = MaterialFor(PrePassShader());
    std::vector<std::string> log;
    TestQuadRenderer a("a", &log, kRendererMesh), b("b", &log, kRendererMesh), c("c", &log, kRendererMesh);
    a.materials = b.materials = c.materials = {material};
    m_Cull.nodes.reserve(4);
    AddEntry(a, Vector3f(-2, 0, kDistance), 0.5f);
    AddEntry(b, Vector3f(0, 0, kDistance), 0.5f);
    AddEntry(c, Vector3f(2, 0, kDistance), 0.5f);
    const float fades[3] = {0.5f, 0.55f, 0.6f};
    for (int i = 0; i < 3; ++i)
    {
        m_Cull.nodes[i].lodFade = fades[i];
        m_Entries[i].staticBatchIndex = 1;
    }
    PrepareCamera();
    PrePassRenderLoop loop(m_Context, m_Entries);
    for (int i = 0; i < 3; ++i)
        loop.m_RenderData.push_back(PrePassRenderData{i});
    MinMaxAABB bounds;
    gBatchSizes.clear();
    ASSERT_NE(loop.RenderBasePass(m_Target, LightingLayers(0), m_Remaining, bounds), nullptr);
    // 0.55 goes with 0.5; 0.6 starts a batch of its own.
    EXPECT_EQ(gBatchSizes, (std::vector<size_t>{2}));
    EXPECT_EQ(log.size(), 3u);
    gBatchSizes.clear();
    log.clear();
    loop.RenderFinalPass(m_Target, nullptr, false, false);
    EXPECT_TRUE(gBatchSizes.empty());
    EXPECT_EQ(log.size(), 3u);
    // Equal fades batch in the final pass too.
    for (int i = 0; i < 3; ++i)
        m_Cull.nodes[i].lodFade = 0.5f;
    gBatchSizes.clear();
    loop.RenderFinalPass(m_Target, nullptr, false, false);
    EXPECT_EQ(gBatchSizes, (std::vector<size_t>{3}));
    // An object with other custom properties than the one before it ends
    // the batch in both passes.
    MaterialPropertyBlock tint;
    tint.AddPropertyFloat(Facetry::FastPropertyName("_Tint"), 0.5f);
    c.SetCustomProperties(&tint);
    gBatchSizes.clear();
    loop.RenderFinalPass(m_Target, nullptr, false, false);
    EXPECT_EQ(gBatchSizes, (std::vector<size_t>{2}));
    for (int i = 0; i < 3; ++i)
        m_Cull.nodes[i].lodFade = fades[0];
    gBatchSizes.clear();
    m_Remaining.clear();
    ASSERT_NE(loop.RenderBasePass(m_Target, LightingLayers(0), m_Remaining, bounds), nullptr);
    EXPECT_EQ(gBatchSizes, (std::vector<size_t>{2}));
    c.SetCustomProperties(nullptr);
    BatchRenderer::RegisterRenderMultiple(kRendererMesh, saved);
    EXPECT_TRUE(CheckNoGLErrors());
}

// Through the threaded device, whose client keeps the surfaces' flags.
class ThreadedPrePassLoopTest : public PrePassLoopTest
{
protected:
    bool DrawsThroughWorker() const override { return true; }
};

// Once the final pass has read it, the light buffer's surfaces lose the
// two hints that would keep or load their contents; the normals buffer's
// stay.
TEST_P(ThreadedPrePassLoopTest, TheLightBufferLosesItsContentHintsAfterTheFinalPass)
{
    ASSERT_TRUE(IsThreaded());
    TestQuadRenderer lit("lit", nullptr);
    lit.materials = {MaterialFor(PrePassShader())};
    m_Cull.nodes.reserve(2);
    AddEntry(lit, Vector3f(0, 0, kDistance), 2.0f);
    AddLight(kLightDirectional, Vector3f(0, 5, 0), 0.5f, 60.0f);
    // Two buffers of the normals' and the light's kind in the pool, both
    // marked with the hints.
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* seeded[2];
    for (RenderTexture*& texture : seeded)
    {
        texture = pool.GetTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
        ASSERT_NE(texture, nullptr);
        ASSERT_TRUE(texture->Create());
        Device().SetSurfaceFlags(texture->GetColorSurfaceHandle(), 3, ~3u);
        Device().SetSurfaceFlags(texture->GetDepthSurfaceHandle(), 3, ~3u);
    }
    for (RenderTexture* texture : seeded)
        pool.ReleaseTempBuffer(texture);
    RunPrePass();
    const Facetry::TexEnv* lightBuffer =
        Facetry::g_GlobalProperties->GetTexEnv(Facetry::FastPropertyName("_LightBuffer"));
    ASSERT_NE(lightBuffer, nullptr);
    int cleared = 0, kept = 0;
    for (RenderTexture* texture : seeded)
    {
        const bool isLightBuffer = texture->GetTextureID() == lightBuffer->GetTextureID();
        const uint32_t color = texture->GetColorSurfaceHandle().object->flags & 3u;
        const uint32_t depth = texture->GetDepthSurfaceHandle().object->flags & 3u;
        EXPECT_EQ(color, isLightBuffer ? 0u : 3u);
        EXPECT_EQ(depth, isLightBuffer ? 0u : 3u);
        (isLightBuffer ? cleared : kept) += 1;
    }
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(kept, 1);
    CleanupAfterRenderLoop(*m_RenderLoop);
    EXPECT_EQ(pool.GetTakenCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Devices, ThreadedPrePassLoopTest, ::testing::Values(2, 3), GLESVersionName);

INSTANTIATE_TEST_SUITE_P(Devices, PrePassLoopTest, ::testing::Values(2, 3), GLESVersionName);
INSTANTIATE_TEST_SUITE_P(Devices, LightBufferTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
