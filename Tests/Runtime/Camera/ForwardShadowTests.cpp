// Shadows drawn by cameras through the forward path on both OpenGL ES
// devices, read back from the driver: a box over a ground plane with the
// data folder's shadow-receiving diffuse shader. A directional light puts
// the box's shadow on the ground where it comes from, the ground around it
// stays lit; lights without shadows, a shadow distance of 0, quality
// levels without shadows and grounds that do not receive show none. Spot
// and point lights' shadows come through the additive pass. Also what the
// loop does when a callback destroys or disables the light mid-frame, with
// a renderer of NaN bounds in the scene, and after the object model is
// brought down and up again. On a device that collects shadows on the
// screen (forced here: none of this engine's devices does), the shadow
// comes from the collected screen-space texture.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/Shadows/ShadowShaderState.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Runtime/Camera/RenderTestSupport.h"

namespace
{
const char* const kShadowedDiffuse = "Forward-ShadowedDiffuse.shader";

// Ground points in the box's shadow and lit ones around it, for the sun
// travelling along +x and down at 45 degrees.
const Vector3f kSunShadowed[] = {Vector3f(-0.3f, 0, 0), Vector3f(0, 0, 0), Vector3f(0.3f, 0, 0), Vector3f(0, 0, 0.3f),
                                 Vector3f(0, 0, -0.3f)};
const Vector3f kSunLit[] = {Vector3f(0.9f, 0, 0), Vector3f(1.8f, 0, 0), Vector3f(0, 0, 0.9f), Vector3f(0, 0, -0.9f),
                            Vector3f(2.5f, 0, 2.0f), Vector3f(-3, 0, -1)};

class ForwardShadowTest : public RenderSceneTest
{
protected:
    void SetUp() override
    {
        RenderSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        StartScene();
    }
    void TearDown() override
    {
        if (m_Objects != nullptr)
            StopScene();
        RenderSceneTest::TearDown();
    }

    // Quality settings with hard shadows to 15 units, the camera above and
    // in front of the origin looking at it, a white ground and a unit box
    // standing on it left of the origin.
    void StartScene()
    {
        m_Quality = m_Objects->Make<QualitySettings>();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
        Quality().shadows = 1;
        Quality().shadowDistance = 15.0f;
        Quality().shadowCascades = 1;
        Quality().shadowProjection = 0;
        Quality().pixelLightCount = 4;
        m_Material = MaterialFromText(FindDataFolderShader(kShadowedDiffuse)->text, ColorRGBAf(1, 1, 1, 1));
        ASSERT_NE(m_Material, nullptr);
        m_Camera = &MakeCamera("camera", Vector3f(0, 6, -6), Vector3f(45, 0, 0));
        m_Camera->SetNear(0.3f);
        ground = &MakeRenderer("ground", MakeBoxMesh(Vector3f(6, 0.05f, 6)), m_Material, Vector3f(0, -0.05f, 0));
        box = &MakeRenderer("box", MakeBoxMesh(Vector3f(0.5f, 0.5f, 0.5f)), m_Material, Vector3f(-1, 0.5f, 0));
    }
    void StopScene()
    {
        SetNoShadowsKeywords();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    }

    QualitySettings::QualitySetting& Quality()
    {
        return m_Quality->GetQualitySettings()[m_Quality->GetCurrentIndex()];
    }

    // A box of the given half extents centred on its origin, with a normal
    // per face.
    Mesh* MakeBoxMesh(const Vector3f& extent)
    {
        static const float kFaces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        Mesh* mesh = m_Objects->Make<Mesh>();
        mesh->ResizeVertices(24, (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal));
        StrideIterator<Vector3f> p = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
        StrideIterator<Vector3f> n = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelNormal);
        std::vector<uint16_t> indices;
        for (int f = 0; f < 6; ++f)
        {
            const Vector3f normal(kFaces[f][0], kFaces[f][1], kFaces[f][2]);
            // Two axes across the face, ordered so that the corners turn
            // counter-clockwise seen from outside.
            const Vector3f u =
                normal.x != 0 ? Vector3f(0, 1, 0) : (normal.y != 0 ? Vector3f(0, 0, 1) : Vector3f(1, 0, 0));
            const Vector3f v = Cross(normal, u);
            const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
            for (int c = 0; c < 4; ++c)
            {
                const Vector3f corner = normal + u * su[c] + v * sv[c];
                p[f * 4 + c] = Scale(corner, extent);
                n[f * 4 + c] = normal;
            }
            const uint16_t b = static_cast<uint16_t>(f * 4);
            for (uint16_t i : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(0), uint16_t(2), uint16_t(3)})
                indices.push_back(static_cast<uint16_t>(b + i));
        }
        EXPECT_TRUE(mesh->SetIndicesComplex(indices.data(), static_cast<int>(indices.size()), 0, kPrimitiveTriangles,
                                            kIndexFlagShortIndices));
        mesh->RecalculateBounds();
        return mesh;
    }

    // A directional light with hard shadows, shining along direction.
    Light& Sun(const Vector3f& direction)
    {
        Light& light = MakeLight("sun", kLightDirectional, Vector3f::zero, Vector3f(0, 10, 0));
        Quaternionf rotation = Quaternionf::identity();
        EXPECT_TRUE(LookRotationToQuaternion(direction, Vector3f::zAxis, &rotation));
        CameraObjectModel::TransformOf(light.GetGameObject()).SetRotation(rotation);
        light.GetShadowSettings().m_Type = 1;
        light.GetShadowSettings().m_Resolution = 3;
        light.Precalc();
        return light;
    }

    // The back buffer's pixel over a world point.
    PixelRGBA At(const Vector3f& world)
    {
        const Vector3f screen = m_Camera->WorldToScreenPoint(world);
        return ReadBackBuffer(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
    static bool IsShadowed(const PixelRGBA& pixel) { return pixel.r < 40 && pixel.g < 40; }
    static bool IsLit(const PixelRGBA& pixel) { return pixel.r > 120 && pixel.g > 120; }

    // Renders a frame and counts the points of each list that look as
    // expected.
    void ExpectShadowAt(const std::vector<Vector3f>& shadowed, const std::vector<Vector3f>& lit, const char* what)
    {
        for (const Vector3f& point : shadowed)
            EXPECT_TRUE(IsShadowed(At(point))) << what << " (" << point.x << ", " << point.z << ") " << At(point);
        for (const Vector3f& point : lit)
            EXPECT_TRUE(IsLit(At(point))) << what << " (" << point.x << ", " << point.z << ") " << At(point);
    }

    QualitySettings* m_Quality = nullptr;
    Vexel::Material* m_Material = nullptr;
    Camera* m_Camera = nullptr;
    MeshRenderer* ground = nullptr;
    MeshRenderer* box = nullptr;
};

const std::vector<Vector3f> SunShadowed()
{
    return std::vector<Vector3f>(std::begin(kSunShadowed), std::end(kSunShadowed));
}
const std::vector<Vector3f> SunLit()
{
    return std::vector<Vector3f>(std::begin(kSunLit), std::end(kSunLit));
}

TEST_P(ForwardShadowTest, TheSunPutsTheBoxShadowOnTheGroundWhereItFalls)
{
    Light& sun = Sun(Vector3f(1, -1, 0));
    const size_t taken = GetRenderBufferManager().GetTakenCount();
    for (int projection = 0; projection < 2; ++projection)
    {
        Quality().shadowProjection = projection;
        RenderFrame();
        ExpectShadowAt(SunShadowed(), SunLit(), projection == 0 ? "close fit" : "stable fit");
        // The map went back to the pool once the frame was drawn.
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken);
    }
    // Turned round, the shadow falls on the other side of the box.
    Quaternionf rotation = Quaternionf::identity();
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(-1, -1, 0), Vector3f::zAxis, &rotation));
    CameraObjectModel::TransformOf(sun.GetGameObject()).SetRotation(rotation);
    RenderFrame();
    ExpectShadowAt({Vector3f(-2.3f, 0, 0)}, {Vector3f(0, 0, 0), Vector3f(0.3f, 0, 0)}, "from the right");
    EXPECT_TRUE(CheckNoGLErrors());
}

// Boxes of one mesh and material cast their shadows from one batch of the
// shadow pass (the forward pass draws casters one by one), and every box's
// shadow is where it falls.
TEST_P(ForwardShadowTest, CastersSharingAMeshCastTheirShadowsFromOneBatch)
{
    Sun(Vector3f(1, -1, 0));
    Mesh* mesh = box->GetGameObject().QueryComponent<MeshFilter>()->GetSharedMesh();
    MakeRenderer("second box", mesh, m_Material, Vector3f(-1, 0.5f, 2));
    MakeRenderer("third box", mesh, m_Material, Vector3f(-1, 0.5f, 4));
    // Awoken as a loaded mesh is, each mesh gets its run-time id, which
    // keeps the ground's casts apart from the boxes'.
    for (MeshRenderer* renderer : {ground, box})
        renderer->GetGameObject().QueryComponent<MeshFilter>()->GetSharedMesh()->AwakeFromLoad(kDefaultAwakeFromLoad);
    const GfxDeviceStats::DrawStats& stats = Device().GetFrameStats().GetDrawStats();
    const int batches = stats.batches;
    const int batchedCalls = stats.batchedCalls;
    RenderFrame();
    EXPECT_TRUE(CheckNoGLErrors());
    EXPECT_EQ(stats.batches - batches, 1);
    EXPECT_EQ(stats.batchedCalls - batchedCalls, 3);
    std::vector<Vector3f> shadowed = SunShadowed();
    shadowed.insert(shadowed.end(), {Vector3f(0, 0, 2), Vector3f(0.3f, 0, 2), Vector3f(0, 0, 4)});
    ExpectShadowAt(shadowed, {Vector3f(0.9f, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 3), Vector3f(0.9f, 0, 4)},
                   "three boxes");
}

TEST_P(ForwardShadowTest, NoShadowWithoutShadowsOnTheLightTheQualityOrTheReceiver)
{
    struct NoShadowCase
    {
        const char* what;
        int lightShadows;
        int qualityShadows;
        float distance;
        bool groundReceives;
        bool boxCasts;
    };
    const NoShadowCase cases[] = {
        {"light without shadows", 0, 1, 15.0f, true, true}, {"quality without shadows", 1, 0, 15.0f, true, true},
        {"shadow distance 0", 1, 1, 0.0f, true, true},      {"negative shadow distance", 1, 1, -4.0f, true, true},
        {"ground does not receive", 1, 1, 15.0f, false, true}, {"box does not cast", 1, 1, 15.0f, true, false},
    };
    Light& sun = Sun(Vector3f(1, -1, 0));
    const size_t taken = GetRenderBufferManager().GetTakenCount();
    for (const NoShadowCase& c : cases)
    {
        sun.GetShadowSettings().m_Type = c.lightShadows;
        Quality().shadows = c.qualityShadows;
        Quality().shadowDistance = c.distance;
        ground->SetReceiveShadows(c.groundReceives);
        box->SetCastShadows(c.boxCasts);
        RenderFrame();
        ExpectShadowAt({}, SunShadowed(), c.what);
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken) << c.what;
        // Set back, the shadow is there again (the case itself is what
        // took it away).
        sun.GetShadowSettings().m_Type = 1;
        Quality().shadows = 1;
        Quality().shadowDistance = 15.0f;
        ground->SetReceiveShadows(true);
        box->SetCastShadows(true);
        RenderFrame();
        ExpectShadowAt(SunShadowed(), {}, c.what);
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(ForwardShadowTest, SpotAndPointLightShadowsComeThroughTheAdditivePass)
{
    // No directional light: the base pass draws black (no ambient) and the
    // light's additive pass lights the ground, except behind the box.
    const std::vector<Vector3f> shadowed = {Vector3f(0, 0, 0), Vector3f(0.6f, 0, 0), Vector3f(1.2f, 0, 0.1f)};
    const std::vector<Vector3f> lit = {Vector3f(0, 0, -1.4f), Vector3f(0, 0, 1.4f), Vector3f(1.2f, 0, -1.8f)};
    for (LightType type : {kLightSpot, kLightPoint})
    {
        Light& light = MakeLight("local", type, Vector3f::zero, Vector3f(-3, 2, 0));
        Quaternionf rotation = Quaternionf::identity();
        ASSERT_TRUE(LookRotationToQuaternion(Vector3f(3, -2, 0), Vector3f::yAxis, &rotation));
        CameraObjectModel::TransformOf(light.GetGameObject()).SetRotation(rotation);
        light.SetRange(20.0f);
        light.SetSpotAngle(120.0f);
        light.SetIntensity(2.0f);
        light.SetRenderMode(kLightRenderModeImportant);
        light.GetShadowSettings().m_Type = 1;
        light.GetShadowSettings().m_Resolution = 3;
        light.Precalc();
        const size_t taken = GetRenderBufferManager().GetTakenCount();
        RenderFrame();
        for (const Vector3f& point : shadowed)
            EXPECT_LT(At(point).r, 10) << type << " (" << point.x << ", " << point.z << ") " << At(point);
        for (const Vector3f& point : lit)
            EXPECT_GT(At(point).r, 60) << type << " (" << point.x << ", " << point.z << ") " << At(point);
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken);

        // Without its shadows the light lights the same points.
        light.GetShadowSettings().m_Type = 0;
        RenderFrame();
        for (const Vector3f& point : shadowed)
            EXPECT_GT(At(point).r, 60) << type << " (" << point.x << ", " << point.z << ") " << At(point);
        EXPECT_TRUE(CheckNoGLErrors());
        DestroyObjectHighLevel(&light.GetGameObject());
    }
}

TEST_P(ForwardShadowTest, ASecondDirectionalLightCastsItsShadowInTheAdditivePass)
{
    // A strong red light from straight above is the main light and casts
    // nothing; a weaker blue one along +x and down is drawn additively
    // with its shadow.
    Light& main = MakeLight("main", kLightDirectional, Vector3f(90, 0, 0), Vector3f(0, 10, 0), ColorRGBAf(1, 0, 0, 1));
    main.SetIntensity(8.0f);
    main.Precalc();
    Light& second = Sun(Vector3f(1, -1, 0));
    second.SetColor(ColorRGBAf(0, 0, 1, 1));
    second.Precalc();
    RenderFrame();
    for (const Vector3f& point : SunShadowed())
    {
        EXPECT_EQ(At(point).r, 255) << "(" << point.x << ", " << point.z << ") " << At(point);
        EXPECT_LT(At(point).b, 20) << "(" << point.x << ", " << point.z << ") " << At(point);
    }
    for (const Vector3f& point : SunLit())
        EXPECT_GT(At(point).b, 150) << "(" << point.x << ", " << point.z << ") " << At(point);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(ForwardShadowTest, ALocalLightWhollyBeyondTheShadowDistanceGetsNoMap)
{
    struct RangeCase
    {
        float distance;
        bool rendersMap;
    };
    // The lamp sits about 11.7 units deep in the view with a range of 1.5.
    const RangeCase cases[] = {{4.0f, false}, {10.0f, false}, {10.5f, true}, {15.0f, true}};
    Light& lamp = MakeLight("lamp", kLightPoint, Vector3f::zero, Vector3f(0, 1, 5.5f));
    lamp.SetRange(1.5f);
    lamp.SetRenderMode(kLightRenderModeImportant);
    lamp.GetShadowSettings().m_Type = 1;
    lamp.Precalc();
    for (const RangeCase& c : cases)
    {
        Quality().shadowDistance = c.distance;
        const int before = Device().GetFrameStats().GetClientStats().shadowCasters;
        RenderFrame();
        const int drawn = Device().GetFrameStats().GetClientStats().shadowCasters - before;
        EXPECT_EQ(drawn > 0, c.rendersMap) << c.distance << ": " << drawn;
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

// A camera renderable drawn before the opaque objects that does something
// to a light.
class LightCallback : public Renderable
{
public:
    enum Action
    {
        kDestroy,
        kDisable
    };
    LightCallback(Light* light, Action action) : m_Light(light), m_Action(action) {}
    void RenderRenderable(CullResults&) override
    {
        ++calls;
        if (m_Light == nullptr)
            return;
        if (m_Action == kDestroy)
            DestroyObjectHighLevel(&m_Light->GetGameObject());
        else
            m_Light->SetEnabled(false);
        m_Light = nullptr;
    }
    int calls = 0;

private:
    Light* m_Light;
    Action m_Action;
};

TEST_P(ForwardShadowTest, ALightDestroyedOrDisabledByACallbackMidFrameIsLeftOut)
{
    struct CallbackCase
    {
        LightCallback::Action action;
        // 1000: before the opaque objects, after the shadow maps; 2500: at
        // the end of the opaque phase, before the transparent one.
        int queue;
    };
    const CallbackCase cases[] = {{LightCallback::kDestroy, 1000},
                                  {LightCallback::kDisable, 1000},
                                  {LightCallback::kDestroy, 2500},
                                  {LightCallback::kDisable, 2500}};
    m_Settings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    // A transparent object: the transparent phase looks its lights up too.
    MakeRenderer("glass", MakeQuadMesh(1.0f), MaterialFromText(TransparentColorShaderText(), ColorRGBAf(0, 0, 1, 0.5f)),
                 Vector3f(-3, 1, 3));
    const PixelRGBA ambientOnly = Pixel(51, 51, 51, 255);
    for (const CallbackCase& c : cases)
    {
        Light& sun = Sun(Vector3f(1, -1, 0));
        // A second shadowed light the blocks hold as an additive light.
        Light& spot = MakeLight("spot", kLightSpot, Vector3f::zero, Vector3f(-3, 2, 0));
        spot.SetRange(20.0f);
        spot.SetSpotAngle(120.0f);
        spot.SetRenderMode(kLightRenderModeImportant);
        spot.GetShadowSettings().m_Type = 1;
        spot.Precalc();
        LightCallback killSun(&sun, c.action);
        LightCallback killSpot(&spot, c.action);
        GetRenderManager().AddCameraRenderable(&killSun, c.queue);
        GetRenderManager().AddCameraRenderable(&killSpot, c.queue);
        const size_t taken = GetRenderBufferManager().GetTakenCount();
        RenderFrame();
        EXPECT_EQ(killSun.calls, 1) << c.queue;
        EXPECT_EQ(killSpot.calls, 1) << c.queue;
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken) << c.queue;
        EXPECT_TRUE(CheckNoGLErrors());
        const PixelRGBA lit = At(SunLit()[0]);
        if (c.action == LightCallback::kDestroy && c.queue == 1000)
        {
            // Both lights were gone before anything was drawn: ambient
            // only, shadow or not.
            for (const Vector3f& point : SunLit())
                EXPECT_TRUE(At(point).Near(ambientOnly, 3)) << At(point);
            for (const Vector3f& point : SunShadowed())
                EXPECT_TRUE(At(point).Near(ambientOnly, 3)) << At(point);
        }
        else
        {
            // Still alive when the opaque objects were drawn: lit.
            EXPECT_GT(lit.r, 120) << c.queue << " " << lit;
        }
        // The next frame has no lights left on.
        RenderFrame();
        for (const Vector3f& point : SunLit())
            EXPECT_TRUE(At(point).Near(ambientOnly, 3)) << c.queue << " " << At(point);
        GetRenderManager().RemoveCameraRenderable(&killSun);
        GetRenderManager().RemoveCameraRenderable(&killSpot);
        if (c.action == LightCallback::kDisable)
        {
            DestroyObjectHighLevel(&sun.GetGameObject());
            DestroyObjectHighLevel(&spot.GetGameObject());
        }
    }
}

TEST_P(ForwardShadowTest, RenderersWithNaNOrHugeBoundsLeaveTheShadowAlone)
{
    // Culling keeps a renderer at a NaN position out of the lists; bounds
    // that turn NaN after culling reach the loop, which leaves them out of
    // the shadow's receivers.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    MakeRenderer("not a number", MakeBoxMesh(Vector3f(0.5f, 0.5f, 0.5f)), m_Material, Vector3f(nan, 0.5f, 0));
    MakeRenderer("far away", MakeBoxMesh(Vector3f(0.5f, 0.5f, 0.5f)), m_Material, Vector3f(1e30f, 0.5f, 0));
    MeshRenderer& spoilt = MakeRenderer("spoilt", MakeBoxMesh(Vector3f(0.2f, 0.2f, 0.2f)), m_Material,
                                        Vector3f(3, 0.2f, -3));
    Sun(Vector3f(1, -1, 0));
    RenderFrame();
    ExpectShadowAt(SunShadowed(), SunLit(), "culled");

    const float inf = std::numeric_limits<float>::infinity();
    const AABB spoiltBounds[] = {AABB(Vector3f(nan, nan, nan), Vector3f(0.2f, 0.2f, 0.2f)),
                                 AABB(Vector3f(3, 0.2f, -3), Vector3f(nan, 0.2f, 0.2f)),
                                 AABB(Vector3f(3, 0.2f, -3), Vector3f(inf, inf, inf)),
                                 AABB(Vector3f(-inf, 0.2f, -3), Vector3f(0.2f, 0.2f, 0.2f))};
    for (const AABB& bounds : spoiltBounds)
    {
        Vexel::GetScene().NotifyInvisible();
        RenderManager::UpdateAllRenderers();
        GetRenderManager().SetCurrentCamera(m_Camera);
        CullResults results;
        m_Camera->Cull(results);
        int spoiltNodes = 0;
        for (VisibleNode& node : results.nodes)
        {
            if (node.renderer == &spoilt)
            {
                node.worldAABB = bounds;
                ++spoiltNodes;
            }
        }
        ASSERT_EQ(spoiltNodes, 1);
        const size_t taken = GetRenderBufferManager().GetTakenCount();
        m_Camera->Render(results, kRenderFlagSetTarget);
        ExpectShadowAt(SunShadowed(), SunLit(), "spoilt after culling");
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken);
        EXPECT_TRUE(CheckNoGLErrors());
    }
}

TEST_P(ForwardShadowTest, TheShadowIsBackAfterTheObjectModelIsRestarted)
{
    Sun(Vector3f(1, -1, 0));
    RenderFrame();
    ExpectShadowAt(SunShadowed(), SunLit(), "first start");
    // Down and up again in the same process, then the same scene anew.
    StopScene();
    StopObjects();
    StartObjects();
    StartScene();
    Sun(Vector3f(1, -1, 0));
    RenderFrame();
    ExpectShadowAt(SunShadowed(), SunLit(), "after the restart");
    EXPECT_TRUE(CheckNoGLErrors());
}

INSTANTIATE_TEST_SUITE_P(Devices, ForwardShadowTest, ::testing::Values(2, 3), GLESVersionName);

// The same scene drawn directly and then, on a device made anew, through
// the threaded device: everything from the shaders' parsing to the read
// back goes through the client and its worker.
class ThreadedForwardShadowTest : public ForwardShadowTest
{
protected:
    bool DrawsThroughWorker() const override { return m_ThroughWorker; }

    // The sun's shadow, a red point light's additive pass and linear fog,
    // the whole back buffer read after the frame.
    std::vector<PixelRGBA> DrawScene()
    {
        Sun(Vector3f(1, -1, 0));
        MakeLight("lamp", kLightPoint, Vector3f::zero, Vector3f(1.5f, 1.0f, -1.0f), ColorRGBAf(1, 0, 0, 1))
            .SetRange(4.0f);
        m_Settings->SetAmbientLight(ColorRGBAf(0.1f, 0.1f, 0.2f, 1.0f));
        m_Settings->SetFogMode(1);
        m_Settings->SetFogColor(ColorRGBAf(0, 0, 1, 1));
        m_Settings->SetUseFog(true);
        m_Settings->SetLinearFogStart(4.0f);
        m_Settings->SetLinearFogEnd(30.0f);
        m_Settings->ApplyFog();
        RenderFrame();
        std::vector<PixelRGBA> pixels = ReadBackBuffer(0, 0, kBackBufferSize, kBackBufferSize);
        m_Settings->SetUseFog(false);
        m_Settings->ApplyFog();
        EXPECT_TRUE(CheckNoGLErrors());
        return pixels;
    }

    bool m_ThroughWorker = false;
};

TEST_P(ThreadedForwardShadowTest, TheSceneThroughTheWorkerHasTheDirectPixels)
{
    const std::vector<PixelRGBA> direct = DrawScene();
    // The direct frame is not trivial: the shadow, the lit ground and the
    // lamp's red show.
    EXPECT_TRUE(IsShadowed(At(Vector3f(0, 0, 0)))) << At(Vector3f(0, 0, 0));
    EXPECT_TRUE(IsLit(At(Vector3f(0, 0, 0.9f)))) << At(Vector3f(0, 0, 0.9f));
    const PixelRGBA lamp = At(Vector3f(1.5f, 0, -1.0f));
    EXPECT_GT(lamp.r, lamp.g + 40) << lamp;
    TearDown();
    m_ThroughWorker = true;
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(IsThreaded());
    const std::vector<PixelRGBA> threaded = DrawScene();
    ASSERT_EQ(direct.size(), threaded.size());
    int differing = 0;
    for (size_t i = 0; i < direct.size(); ++i)
        if (!(direct[i] == threaded[i]) && differing++ < 4)
            ADD_FAILURE() << "pixel " << i % kBackBufferSize << ", " << i / kBackBufferSize << ": " << direct[i]
                          << " directly, " << threaded[i] << " through the worker";
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, ThreadedForwardShadowTest, ::testing::Values(2, 3), GLESVersionName);

// A device that collects directional shadows on the screen: the receivers'
// collector passes write the shadow term into a screen-sized texture,
// which the base pass reads at its own pixel (0.25 in shadow, 1 in light).
std::string ScreenShadowShaderText()
{
    const std::string screen = "uniform highp vec4 _ScreenParams;\n";
    const std::string world2Shadow = "uniform highp mat4 _World2Shadow;\n";
    const std::string depthMap = "uniform highp sampler2D _ShadowMapTexture;\n";
    const std::string coord = "    highp vec4 p = _World2Shadow * vec4(xlv_world, 1.0);\n"
                              "    highp vec3 c = p.xyz / p.w;\n";
    const std::string output = "    OUT = vec4(vec3(lit), 1.0);\n";
    std::string base, collector, caster;
    for (bool es3 : {true, false})
    {
        const std::string sample = es3 ? "texture" : "texture2D";
        base += PositionSubProgram(es3, "\"SHADOWS_OFF\"", "", "", "OUT = vec4(1.0);\n");
        base += PositionSubProgram(es3, "\"SHADOWS_SCREEN\"", screen, depthMap,
                                   "OUT = vec4(vec3(0.25 + 0.75 * " + sample +
                                       "(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r), 1.0);\n");
        collector += PositionSubProgram(es3, "\"SHADOWS_DEPTH\"", world2Shadow, depthMap,
                                        coord + "    highp float lit = c.z - 0.005 <= " + sample +
                                            "(_ShadowMapTexture, c.xy).r ? 1.0 : 0.0;\n" + output,
                                        true);
        caster += PositionSubProgram(es3, "", "", "", "OUT = vec4(1.0);\n");
    }
    collector += PositionSubProgram(true, "\"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\"", world2Shadow,
                                    "uniform highp sampler2DShadow _ShadowMapTexture;\n",
                                    coord +
                                        "    highp float lit = texture(_ShadowMapTexture, vec3(c.xy, c.z - 0.005));\n" +
                                        output,
                                    true);
    return "Shader \"Test/ScreenShadowed\" {\nSubShader {\n"
           "Pass {\nTags { \"LightMode\" = \"ForwardBase\" }\nProgram \"vp\" {\n" +
           base + "}\n}\nPass {\nTags { \"LightMode\" = \"ShadowCollector\" }\nProgram \"vp\" {\n" + collector +
           "}\n}\nPass {\nTags { \"LightMode\" = \"ShadowCaster\" }\nProgram \"vp\" {\n" + caster +
           "}\n}\n}\nFallback Off\n}";
}

class ScreenShadowTest : public ForwardShadowTest
{
protected:
    void SetUp() override
    {
        ForwardShadowTest::SetUp();
        if (HasFatalFailure())
            return;
        m_SavedShadowPass = gGraphicsCaps.shadowPassFlag;
        gGraphicsCaps.shadowPassFlag = true;
        RenderBufferManager::SetCurrentCameraRectProvider(&BackBufferRect);
        Vexel::Material* screenShadowed = MaterialFromText(ScreenShadowShaderText(), ColorRGBAf(1, 1, 1, 1));
        ground->SetMaterial(screenShadowed, 0);
        box->SetMaterial(screenShadowed, 0);
    }
    void TearDown() override
    {
        gGraphicsCaps.shadowPassFlag = m_SavedShadowPass;
        RenderBufferManager::SetCurrentCameraRectProvider(nullptr);
        ForwardShadowTest::TearDown();
    }
    static bool BackBufferRect(int rect[4])
    {
        rect[0] = rect[1] = 0;
        rect[2] = rect[3] = kBackBufferSize;
        return true;
    }
    bool m_SavedShadowPass = false;
};

TEST_P(ScreenShadowTest, TheCollectedShadowIsReadAtEachPixel)
{
    Light& sun = Sun(Vector3f(1, -1, 0));
    const size_t taken = GetRenderBufferManager().GetTakenCount();
    RenderFrame();
    for (const Vector3f& point : SunShadowed())
        EXPECT_TRUE(At(point).Near(Pixel(64, 64, 64, 255), 2))
            << "(" << point.x << ", " << point.z << ") " << At(point);
    for (const Vector3f& point : SunLit())
        EXPECT_EQ(At(point), Pixel(255, 255, 255, 255)) << "(" << point.x << ", " << point.z << ") " << At(point);
    // The shadow map and the screen texture both went back to the pool.
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken);
    // Soft shadows blur the screen texture (no blur shader here: the sharp
    // one serves) and leave nothing lent out.
    Quality().shadows = 2;
    sun.GetShadowSettings().m_Type = 2;
    RenderFrame();
    EXPECT_TRUE(At(Vector3f(0, 0, 0)).Near(Pixel(64, 64, 64, 255), 2)) << At(Vector3f(0, 0, 0));
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken);
    // A ground that does not receive reads the lit term everywhere.
    ground->SetReceiveShadows(false);
    RenderFrame();
    EXPECT_EQ(At(Vector3f(0, 0, 0)), Pixel(255, 255, 255, 255));
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(ScreenShadowTest, ACameraDrawingIntoATextureLendsItsDepthToTheCollection)
{
    RenderTexture* target = m_Objects->Make<RenderTexture>();
    target->SetWidth(kBackBufferSize);
    target->SetHeight(kBackBufferSize);
    target->SetDepthFormat(kDepthFormat24);
    ASSERT_TRUE(target->Create());
    m_Camera->SetTargetTexture(target);
    Sun(Vector3f(1, -1, 0));
    const size_t taken = GetRenderBufferManager().GetTakenCount();
    RenderFrame();
    auto texel = [&](const Vector3f& world) {
        const Vector3f screen = m_Camera->WorldToScreenPoint(world);
        RenderTexture::SetActive(target);
        uint8_t rgba[4] = {};
        EXPECT_TRUE(Device().CaptureScreenshot(int(screen.x), int(screen.y), 1, 1, rgba));
        return Pixel(rgba[0], rgba[1], rgba[2], rgba[3]);
    };
    for (const Vector3f& point : SunShadowed())
        EXPECT_TRUE(texel(point).Near(Pixel(64, 64, 64, 255), 2)) << "(" << point.x << ", " << point.z << ") "
                                                                   << texel(point);
    for (const Vector3f& point : SunLit())
        EXPECT_EQ(texel(point), Pixel(255, 255, 255, 255)) << "(" << point.x << ", " << point.z << ") " << texel(point);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken);
    EXPECT_TRUE(CheckNoGLErrors());
    RenderTexture::SetActive(nullptr);
    m_Camera->SetTargetTexture(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Devices, ScreenShadowTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
