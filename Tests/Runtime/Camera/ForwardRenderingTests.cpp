// Cameras drawing scenes through the forward path on both OpenGL ES
// devices, read back from the driver: a mesh lit by a directional light
// (N.L), ambient light, an additive point light, linear fog, the sky, the
// order of transparent and opaque objects, the render manager's camera
// order, a camera drawing into a render texture and lightmaps bound per
// object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Runtime/Camera/RenderTestSupport.h"

namespace
{
class ForwardRenderingTest : public RenderSceneTest
{
};

int Channel(float value)
{
    return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// A forward base pass showing what the loop bound for the object's
// lightmap: its tiling and offset as a colour when the lightmapped variant
// is chosen, green otherwise.
std::string LightmapProbeShaderText()
{
    std::string programs;
    for (bool es3 : {true, false})
    {
        const std::string uniforms = "uniform highp vec4 vexel_LightmapST;\n";
        programs += PositionSubProgram(es3, "\"LIGHTMAP_OFF\"", uniforms, "", "OUT = vec4(0.0, 1.0, 0.0, 1.0);\n");
        programs +=
            PositionSubProgram(es3, "\"LIGHTMAP_ON\"", uniforms, "", "OUT = vec4(vexel_LightmapST.xyz, 1.0);\n");
    }
    return "Shader \"Test/LightmapProbe\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" }\n"
           "Program \"vp\" {\n" +
           programs + "} } } Fallback Off }";
}

struct LitCase
{
    float lightYawDegrees;  // turned about y away from the quad's normal
    float ambient;
    float red, green, blue;  // the material colour
};

TEST_P(ForwardRenderingTest, ADirectionalLightShadesTheMeshByNDotL)
{
    const LitCase cases[] = {
        {0.0f, 0.0f, 1.0f, 1.0f, 1.0f},   {60.0f, 0.0f, 1.0f, 1.0f, 1.0f},  {45.0f, 0.0f, 1.0f, 0.5f, 0.25f},
        {90.0f, 0.0f, 1.0f, 1.0f, 1.0f},  {120.0f, 0.0f, 1.0f, 1.0f, 1.0f}, {90.0f, 0.2f, 1.0f, 1.0f, 1.0f},
        {60.0f, 0.25f, 0.5f, 1.0f, 1.0f},
    };
    Mesh* quad = MakeQuadMesh(4.0f);
    Vexel::Material* material = LitMaterial(ColorRGBAf(1, 1, 1, 1));
    MakeRenderer("quad", quad, material, Vector3f::zero);
    MakeCamera("camera", Vector3f(0, 0, 5));
    // Forward is +z; turned by 180 degrees the light shines down -z, onto
    // the quad's face.
    Light& light = MakeLight("sun", kLightDirectional, Vector3f(0, 180, 0), Vector3f::zero);
    for (const LitCase& c : cases)
    {
        CameraObjectModel::TransformOf(light.GetGameObject())
            .SetRotation(EulerToQuaternion(Vector3f(0, 180.0f + c.lightYawDegrees, 0) * (3.14159265f / 180.0f)));
        m_Settings->SetAmbientLight(ColorRGBAf(c.ambient, c.ambient, c.ambient, 1));
        material->SetColor(Facetry::FastPropertyName("_Color"), ColorRGBAf(c.red, c.green, c.blue, 1));
        RenderFrame();
        const float nDotL = std::max(0.0f, std::cos(c.lightYawDegrees * 3.14159265f / 180.0f));
        const float light = c.ambient + nDotL;
        const PixelRGBA expected = Pixel(Channel(c.red * light), Channel(c.green * light), Channel(c.blue * light), 255);
        EXPECT_TRUE(Centre().Near(expected, 2)) << Centre() << " expected " << expected << " at "
                                                << c.lightYawDegrees << " ambient " << c.ambient;
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(ForwardRenderingTest, APointLightAddsItsAttenuatedLightInAnAdditivePass)
{
    Mesh* quad = MakeQuadMesh(4.0f);
    MakeRenderer("quad", quad, LitMaterial(ColorRGBAf(1, 1, 1, 1)), Vector3f::zero);
    MakeCamera("camera", Vector3f(0, 0, 5));
    // No directional light: the base pass gives ambient only (black here).
    RenderFrame();
    EXPECT_EQ(Centre(), Pixel(0, 0, 0, 255));
    // A point light 1 unit in front of the quad's centre, range 5: at the
    // centre d = 1, (d / range)^2 = 0.04, attenuation 1 / (1 + 25 * 0.04) = 0.5.
    Light& point = MakeLight("lamp", kLightPoint, Vector3f::zero, Vector3f(0, 0, 1), ColorRGBAf(1, 0.5f, 0, 1));
    point.SetRange(5.0f);
    point.SetRenderMode(kLightRenderModeImportant);
    point.Precalc();
    RenderFrame();
    EXPECT_TRUE(Centre().Near(Pixel(128, 64, 0, 255), 3)) << Centre();
    // Out of its range the quad's corner stays dark.
    point.SetRange(1.5f);
    point.Precalc();
    RenderFrame();
    EXPECT_EQ(ReadBackBuffer(kBackBufferSize / 2 + 12, kBackBufferSize / 2 + 12), Pixel(0, 0, 0, 255));
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(ForwardRenderingTest, LinearFogBlendsTowardsTheFogColourWithDistance)
{
    struct FogCase
    {
        bool fog;
        float distance;  // camera to quad
        float start, end;
        float expectedFog;  // share of the fog colour
    };
    const FogCase cases[] = {
        {false, 5.0f, 0.0f, 10.0f, 0.0f}, {true, 5.0f, 0.0f, 10.0f, 0.5f}, {true, 5.0f, 4.0f, 8.0f, 0.25f},
        {true, 9.0f, 0.0f, 10.0f, 0.9f},  {true, 12.0f, 0.0f, 10.0f, 1.0f}, {true, 3.0f, 4.0f, 8.0f, 0.0f},
    };
    Mesh* quad = MakeQuadMesh(20.0f);
    MakeRenderer("quad", quad, LitMaterial(ColorRGBAf(1, 1, 1, 1)), Vector3f::zero);
    Camera& camera = MakeCamera("camera", Vector3f(0, 0, 5));
    MakeLight("sun", kLightDirectional, Vector3f(0, 180, 0), Vector3f::zero);
    m_Settings->SetFogMode(1);
    m_Settings->SetFogColor(ColorRGBAf(0, 0, 1, 1));
    for (const FogCase& c : cases)
    {
        CameraObjectModel::TransformOfCamera(camera).SetPosition(Vector3f(0, 0, c.distance));
        m_Settings->SetUseFog(c.fog);
        m_Settings->SetLinearFogStart(c.start);
        m_Settings->SetLinearFogEnd(c.end);
        m_Settings->ApplyFog();
        RenderFrame();
        // The device's fog coordinate is the clip-space depth:
        // (f + n) / (f - n) * d - 2 f n / (f - n).
        const float n = camera.GetNear(), f = camera.GetFar();
        const float z = (f + n) / (f - n) * c.distance - 2.0f * f * n / (f - n);
        const float fog = c.fog ? 1.0f - std::clamp((c.end - z) / (c.end - c.start), 0.0f, 1.0f) : 0.0f;
        EXPECT_NEAR(fog, c.expectedFog, 0.25f) << c.distance;
        const int lit = Channel(1.0f - fog);
        const PixelRGBA expected = Pixel(lit, lit, Channel(1.0f), 255);
        EXPECT_TRUE(Centre().Near(expected, 3)) << Centre() << " expected " << expected << " at " << c.distance;
    }
    m_Settings->SetUseFog(false);
    m_Settings->ApplyFog();
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(ForwardRenderingTest, TheSkyFillsWhatNoObjectCoversAndFollowsTheView)
{
    Vexel::Material* sky =
        MaterialFromText(FindDataFolderShader("Skybox-Gradient.shader")->text, ColorRGBAf(1, 1, 1, 1));
    sky->SetColor(Facetry::FastPropertyName("_HorizonColor"), ColorRGBAf(1, 0.5f, 0, 1));
    sky->SetColor(Facetry::FastPropertyName("_ZenithColor"), ColorRGBAf(0, 0, 1, 1));
    m_Settings->SetSkyboxMaterial(sky);
    Camera& camera = MakeCamera("camera", Vector3f(0, 0, 5));
    camera.SetClearFlags(kCameraClearSkybox);
    Mesh* quad = MakeQuadMesh(1.0f);
    MakeRenderer("quad", quad, MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(0, 1, 0, 1)), Vector3f::zero);
    RenderFrame();
    // The object stays in front of the sky; the sky at the horizon around it.
    EXPECT_EQ(Centre(), Pixel(0, 255, 0, 255));
    EXPECT_TRUE(ReadBackBuffer(2, kBackBufferSize / 2).Near(Pixel(255, 128, 0, 255), 20)) << ReadBackBuffer(2, 32);
    // Looking straight up: the zenith.
    CameraObjectModel::TransformOfCamera(camera).SetRotation(
        EulerToQuaternion(Vector3f(-90.0f, 0, 0) * (3.14159265f / 180.0f)));
    RenderFrame();
    EXPECT_TRUE(Centre().Near(Pixel(0, 0, 255, 255), 3)) << Centre();
    // Far beyond the camera's far plane the sky is still drawn (its far
    // plane is at infinity) and a camera clearing to a colour draws none.
    camera.SetFar(2.0f);
    RenderFrame();
    EXPECT_TRUE(Centre().Near(Pixel(0, 0, 255, 255), 3)) << Centre();
    camera.SetClearFlags(kCameraClearSolidColor);
    RenderFrame();
    EXPECT_EQ(Centre(), Pixel(0, 0, 0, 255));
    EXPECT_TRUE(CheckNoGLErrors());
}

// The data folder's diffuse shader is one lit pass: the loop draws every
// pass whose light mode fits, so an unlit pass beside it would cover it at
// the same depth. Overlapping objects under a light look the same with it
// as with that lit pass alone, and not as with the unlit tint (which the
// light does not reach).
TEST_P(ForwardRenderingTest, TheDiffuseShaderDrawsWhatItsLitPassAloneDraws)
{
    const std::string lit = "Pass { Tags { \"LightMode\" = \"Vertex\" } Material { Diffuse [_Color] Ambient [_Color] } "
                            "Lighting On SetTexture [_MainTex] { combine texture * primary double, texture * primary } }";
    const std::string unlit = "Pass { Tags { \"LightMode\" = \"Always\" } Lighting Off SetTexture [_MainTex] { "
                              "constantColor [_Color] combine texture * constant, texture * constant } }";
    const auto shader = [](const std::string& name, const std::string& passes) {
        return "Shader \"" + name + "\" { Properties { _Color (\"Main Color\", Color) = (1, 1, 1, 1) _MainTex "
               "(\"Base (RGB)\", 2D) = \"white\" {} } SubShader { Tags { \"RenderType\" = \"Opaque\" } " +
               passes + " } Fallback Off }";
    };
    const std::string texts[3] = {FindDataFolderShader("Normal-Diffuse.shader")->text, shader("Test/DiffuseLit", lit),
                                  shader("Test/DiffuseUnlit", unlit)};
    const ColorRGBAf colours[3] = {ColorRGBAf(1, 0.5f, 0.25f, 1), ColorRGBAf(0.25f, 1, 0.5f, 1),
                                   ColorRGBAf(0.5f, 0.25f, 1, 1)};
    // Three quads, each nearer than the last and partly over it.
    Mesh* quad = MakeQuadMesh(2.5f);
    MeshRenderer* renderers[3];
    for (int i = 0; i < 3; ++i)
        renderers[i] = &MakeRenderer("quad", quad, nullptr, Vector3f(float(i) - 1.0f, float(i) * 0.5f - 0.5f, float(i)));
    MakeCamera("camera", Vector3f(0, 0, 6));
    MakeLight("sun", kLightDirectional, Vector3f(0, 220, 0), Vector3f::zero);
    m_Settings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1));
    // A white texture (the quads have no texture coordinates: every texel
    // is the one).
    Texture2D* white = m_Objects->Make<Texture2D>();
    ASSERT_TRUE(white->InitTexture(1, 1, kTexFormatRGBA32, 0, 1));
    std::memset(white->GetRawImageData(), 255, 4);
    white->UpdateImageData();
    std::vector<PixelRGBA> pictures[3];
    for (int variant = 0; variant < 3; ++variant)
    {
        for (int i = 0; i < 3; ++i)
        {
            Vexel::Material* material = MaterialFromText(texts[variant], colours[i]);
            material->SetTexture(Facetry::FastPropertyName("_MainTex"), white);
            renderers[i]->SetMaterial(material, 0);
        }
        ASSERT_EQ(renderers[0]->GetMaterial(0)->GetPassCount(), 1) << texts[variant];
        RenderFrame();
        for (int y = 0; y < kBackBufferSize; ++y)
            for (int x = 0; x < kBackBufferSize; ++x)
                pictures[variant].push_back(ReadBackBuffer(x, y));
    }
    int same = 0, unlike = 0;
    std::set<uint32_t> colours0;
    for (size_t k = 0; k < pictures[0].size(); ++k)
    {
        const PixelRGBA& a = pictures[0][k];
        same += a == pictures[1][k] ? 1 : 0;
        unlike += a == pictures[2][k] ? 0 : 1;
        colours0.insert(uint32_t(a.r) << 16 | uint32_t(a.g) << 8 | a.b);
    }
    EXPECT_EQ(same, kBackBufferSize * kBackBufferSize) << "the shader draws otherwise than the lit pass";
    EXPECT_GT(unlike, kBackBufferSize * kBackBufferSize / 4) << "the unlit tint draws the same: the test shows nothing";
    EXPECT_GE(colours0.size(), 4u) << "the three quads and the background are not all in the picture";
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(ForwardRenderingTest, TransparentObjectsBlendFarToNearOverTheOpaqueOnes)
{
    MakeCamera("camera", Vector3f(0, 0, 5));
    Mesh* quad = MakeQuadMesh(2.0f);
    // Made near first, so list order alone would draw them wrong.
    MakeRenderer("near blue", quad, MaterialFromText(TransparentColorShaderText(), ColorRGBAf(0, 0, 1, 0.5f)),
                 Vector3f(0, 0, 1));
    MakeRenderer("far red", quad, MaterialFromText(TransparentColorShaderText(), ColorRGBAf(1, 0, 0, 0.5f)),
                 Vector3f(0, 0, 0));
    RenderFrame();
    // Red over black, then blue over that (alpha blends too: 0.75, then
    // 0.625).
    EXPECT_TRUE(Centre().Near(Pixel(64, 0, 128, 159), 2)) << Centre();
    // An opaque object behind both, made last, is still drawn first: the
    // transparent ones blend over it.
    MakeRenderer("back green", quad, MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(0, 1, 0, 1)),
                 Vector3f(0, 0, -1));
    RenderFrame();
    EXPECT_TRUE(Centre().Near(Pixel(64, 64, 128, 159), 2)) << Centre();
    // An opaque object in front hides both (the depth test keeps it).
    MakeRenderer("front white", quad, MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(1, 1, 1, 1)),
                 Vector3f(0, 0, 2));
    RenderFrame();
    EXPECT_EQ(Centre(), Pixel(255, 255, 255, 255));
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(ForwardRenderingTest, ScreenCamerasDrawInDepthOrderOverTheirViewports)
{
    Camera& last = MakeCamera("left half", Vector3f(0, 0, 5), Vector3f(0, 180, 0), 1.0f);
    last.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    last.SetBackgroundColor(ColorRGBAf(0, 1, 0, 1));
    Camera& first = MakeCamera("whole", Vector3f(0, 0, 5), Vector3f(0, 180, 0), -1.0f);
    first.SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));
    RenderFrame();
    EXPECT_EQ(ReadBackBuffer(10, 32), Pixel(0, 255, 0, 255));
    EXPECT_EQ(ReadBackBuffer(50, 32), Pixel(255, 0, 0, 255));
    // A disabled camera draws nothing.
    last.SetEnabled(false);
    RenderFrame();
    EXPECT_EQ(ReadBackBuffer(10, 32), Pixel(255, 0, 0, 255));
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(ForwardRenderingTest, ARenderTextureCameraDrawsIntoItsTextureNotTheScreen)
{
    RenderTexture* target = m_Objects->Make<RenderTexture>();
    target->SetWidth(16);
    target->SetHeight(16);
    target->SetDepthFormat(kDepthFormat24);
    ASSERT_TRUE(target->Create());
    Camera& screen = MakeCamera("screen", Vector3f(0, 0, 5));
    screen.SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    Camera& camera = MakeCamera("to texture", Vector3f(0, 0, 5));
    camera.SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));
    camera.SetTargetTexture(target);
    Mesh* quad = MakeQuadMesh(1.0f);
    MakeRenderer("quad", quad, MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(0, 1, 0, 1)), Vector3f::zero);

    RenderManager::UpdateAllRenderers();
    GetRenderManager().RenderOffscreenCameras();
    // The texture is the active target after the pass: read it there.
    std::vector<PixelRGBA> pixels(16 * 16);
    gGL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gGL.glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(pixels[8 * 16 + 8], Pixel(0, 255, 0, 255));
    EXPECT_EQ(pixels[1 * 16 + 1], Pixel(255, 0, 0, 255));
    // The aspect follows the texture: a 1 unit quad 5 units away covers
    // the same share of its height as of the screen's.
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);

    GetRenderManager().RenderCameras();
    EXPECT_EQ(Centre(), Pixel(0, 255, 0, 255));
    EXPECT_EQ(ReadBackBuffer(2, 2), Pixel(0, 0, 255, 255));
    EXPECT_TRUE(CheckNoGLErrors());
    camera.SetTargetTexture(nullptr);
}

TEST_P(ForwardRenderingTest, ObjectsOutsideTheFrustumOrTheCullingMaskAreNotDrawn)
{
    Camera& camera = MakeCamera("camera", Vector3f(0, 0, 5));
    Mesh* quad = MakeQuadMesh(1.0f);
    MeshRenderer& renderer =
        MakeRenderer("quad", quad, MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(1, 1, 0, 1)), Vector3f::zero);
    RenderFrame();
    EXPECT_EQ(Centre(), Pixel(255, 255, 0, 255));
    EXPECT_TRUE(renderer.IsVisibleInScene());
    // Told it became invisible when the next frame starts.
    camera.SetCullingMask(~(1u << renderer.GetLayer()));
    RenderFrame();
    EXPECT_EQ(Centre(), Pixel(0, 0, 0, 255));
    Vexel::GetScene().NotifyInvisible();
    EXPECT_FALSE(renderer.IsVisibleInScene());
    camera.SetCullingMask(0xFFFFFFFFu);
    // Behind the camera.
    renderer.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 10));
    RenderFrame();
    EXPECT_EQ(Centre(), Pixel(0, 0, 0, 255));
    Vexel::GetScene().NotifyInvisible();
    EXPECT_FALSE(renderer.IsVisibleInScene());
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(ForwardRenderingTest, EntriesSplitAtQueue2500AndZeroScaledRenderersHaveNone)
{
    struct QueueCase
    {
        int customQueue;  // -1: the shader's
        size_t opaque, transparent;
    };
    const QueueCase cases[] = {{-1, 1, 0}, {2500, 1, 0}, {2501, 0, 1}, {1000, 1, 0}, {4000, 0, 1}};
    Camera& camera = MakeCamera("camera", Vector3f(0, 0, 5));
    Vexel::Material* material = MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(1, 0, 0, 1));
    MeshRenderer& renderer = MakeRenderer("quad", MakeQuadMesh(1.0f), material, Vector3f::zero);
    const RenderLoop& loop = camera.GetRenderLoop();
    for (const QueueCase& c : cases)
    {
        material->SetCustomRenderQueue(c.customQueue);
        RenderFrame();
        EXPECT_EQ(c.opaque, loop.m_Objects[RenderLoop::kOpaqueList].size()) << c.customQueue;
        EXPECT_EQ(c.transparent, loop.m_Objects[RenderLoop::kTransparentList].size()) << c.customQueue;
    }
    material->SetCustomRenderQueue(-1);
    // Scaled to nothing: its inverse scale is infinite and it draws nothing.
    renderer.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(0, 0, 0));
    RenderFrame();
    EXPECT_EQ(0u, loop.m_Objects[RenderLoop::kOpaqueList].size());
    EXPECT_EQ(Centre(), Pixel(0, 0, 0, 255));
    EXPECT_TRUE(CheckNoGLErrors());
}

// One entry per slot with the slot's values; the sort distance is the
// view depth or the negated squared distance as the camera's transparency
// sort mode and projection say, and an empty slot draws with the default
// material.
TEST_P(ForwardRenderingTest, EntriesCarryTheirSlotsAndTheDistanceOfTheSortMode)
{
    Camera& camera = MakeCamera("camera", Vector3f(0, 0, 5));
    Vexel::Material* material = MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(1, 0, 0, 1));
    MeshRenderer& renderer = MakeRenderer("quad", MakeQuadMesh(1.0f), material, Vector3f(1, 2, 0));
    renderer.SetMaterialCount(2);
    renderer.SetMaterial(nullptr, 1);
    renderer.SetLayeringData(0x00030002u);
    renderer.SetLightmapIndexIntNoDirty(4);
    const RenderLoop& loop = camera.GetRenderLoop();
    // In front of the camera at view depth 5, squared distance 1 + 4 + 25.
    const struct
    {
        int sortMode;
        bool orthographic;
        float distance;
    } cases[] = {{0, false, -30.0f}, {0, true, -5.0f}, {1, true, -30.0f}, {2, false, -5.0f}, {7, true, -5.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sortMode);
        camera.SetTransparencySortMode(c.sortMode);
        camera.SetOrthographic(c.orthographic);
        RenderFrame();
        const RenderObjectDataContainer& opaque = loop.m_Objects[RenderLoop::kOpaqueList];
        ASSERT_EQ(opaque.size(), 2u);
        for (int slot = 0; slot < 2; ++slot)
        {
            const RenderObjectData& entry = opaque[slot];
            EXPECT_EQ(entry.material, slot == 0 ? material : Vexel::Material::GetDefault());
            EXPECT_EQ(entry.shader, entry.material->GetShader());
            EXPECT_EQ(entry.sourceMaterialIndex, slot);
            EXPECT_EQ(entry.subsetIndex, renderer.GetSubsetIndex(slot));
            EXPECT_EQ(entry.subShaderIndex, -1);
            EXPECT_EQ(entry.queueIndex, 2000);
            EXPECT_EQ(entry.lightmapIndex, 4);
            EXPECT_EQ(entry.layeringData, 0x00030002u);
            EXPECT_NEAR(entry.distance, c.distance, 1e-4f);
            EXPECT_NEAR(entry.distanceAlongView, 5.0f, 1e-5f);
        }
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(ForwardRenderingTest, ObjectScaleSetsTheLevelOfDetailFadeKeyword)
{
    const int keyword = keywords::Create("ENABLE_LOD_FADE");
    const struct
    {
        float fade;
        bool enabled;
    } cases[] = {{0.0f, true}, {0.999f, false}, {0.5f, true}, {0.9989f, true}, {1.0f, true}};
    for (const auto& c : cases)
    {
        SetObjectScale(Device(), c.fade, 2.0f);
        EXPECT_EQ(c.enabled, g_ShaderKeywords.IsEnabled(keyword)) << c.fade;
        const Vector4f& scale = Device().GetBuiltinParamValues().GetInstanceVectorParam(kShaderInstanceVecScale);
        EXPECT_EQ(c.fade, scale.z);
        EXPECT_EQ(2.0f, scale.w);
    }
    g_ShaderKeywords.Disable(keyword);
}

TEST_P(ForwardRenderingTest, EachObjectGetsItsLightmapOrTheUnlightmappedVariant)
{
    struct LightmapCase
    {
        int index;  // 255: none
        bool texture;  // the lightmap has its main texture
        Vector4f tilingOffset;
        PixelRGBA expected;
    };
    const LightmapCase cases[] = {
        {0, true, Vector4f(1.0f, 0.5f, 0.25f, 1.0f), Pixel(255, 128, 64, 255)},
        {1, true, Vector4f(0.0f, 1.0f, 1.0f, 0.0f), Pixel(0, 255, 255, 255)},
        {255, true, Vector4f(1.0f, 0.5f, 0.25f, 1.0f), Pixel(0, 255, 0, 255)},
        {2, true, Vector4f(1.0f, 0.5f, 0.25f, 1.0f), Pixel(0, 255, 0, 255)},  // past the list
        {3, false, Vector4f(1.0f, 0.5f, 0.25f, 1.0f), Pixel(0, 255, 0, 255)},  // no main texture
    };
    LightmapSettings* lightmaps = m_Objects->Make<LightmapSettings>();
    Texture2D* texture = m_Objects->Make<Texture2D>();
    std::vector<LightmapData> data(4);
    data[0].m_Lightmap = texture;
    data[1].m_Lightmap = texture;
    lightmaps->SetLightmaps(data);
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, lightmaps);
    MakeCamera("camera", Vector3f(0, 0, 5));
    Vexel::Material* material = MaterialFromText(LightmapProbeShaderText(), ColorRGBAf(1, 1, 1, 1));
    // Objects side by side in one frame: the keywords and the values
    // change from one to the next.
    std::vector<MeshRenderer*> renderers;
    const float spacing = 0.8f;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        MeshRenderer& renderer =
            MakeRenderer("quad", MakeQuadMesh(0.5f), material, Vector3f((float(i) - 2.0f) * spacing, 0, 0));
        renderer.SetLightmapIndexInt(cases[i].index);
        renderer.SetLightmapTilingOffset(cases[i].tilingOffset);
        renderers.push_back(&renderer);
    }
    Camera& camera = *GetRenderManager().GetOnscreenCameras().front();
    RenderFrame();
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Vector3f screen = camera.WorldToScreenPoint(renderers[i]->GetTransformInfo().worldAABB.m_Center);
        const PixelRGBA pixel = ReadBackBuffer(int(screen.x), int(screen.y));
        EXPECT_TRUE(pixel.Near(cases[i].expected, 1)) << i << " " << pixel << " expected " << cases[i].expected;
    }
    EXPECT_TRUE(CheckNoGLErrors());
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Devices, ForwardRenderingTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
