// Cameras culling with a level's baked occlusion data, drawn on both OpenGL
// ES devices and read back. Two rooms joined by a doorway: the camera
// stands in the near room; behind the wall, the far room holds objects and
// a point light. The data is baked by the data builder and goes through the
// scene settings' stored form. With the doorway's portal shut, what lies
// behind it is culled (the background shows through the doorway where a
// camera without occlusion draws the far room's object), and so is the
// light; opened, the far room shows through the doorway, lit by its light;
// what stands behind the wall stays culled either way.
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"
#include "Tests/Runtime/Camera/RenderTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredObjectStreams.h"
#include "Tools/DataBuilder/OcclusionBake.h"

namespace
{
class OcclusionRenderingTest : public RenderSceneTest
{
protected:
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kSceneSettings, nullptr);
        RenderSceneTest::TearDown();
    }

    MeshRenderer& Panel(const char* name, const Vector3f& position, const Vector3f& scale, Vexel::Material* material)
    {
        MeshRenderer& renderer = MakeRenderer(name, m_Quad, material, position);
        CameraObjectModel::TransformOf(renderer.GetGameObject()).SetLocalScale(scale);
        return renderer;
    }

    // The rooms: the near one (z 0 to 10) with the camera at z 8 looking
    // down -z, the far one (z -10 to 0), and between them a grey wall at
    // z 0 with a doorway from -1 to 1 in x and y.
    void BuildRooms()
    {
        m_Quad = MakeQuadMesh(1.0f);
        Vexel::Material* grey = MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
        m_Wall = {&Panel("wall left", Vector3f(-3, 0, 0), Vector3f(4, 10, 1), grey),
                  &Panel("wall right", Vector3f(3, 0, 0), Vector3f(4, 10, 1), grey),
                  &Panel("wall top", Vector3f(0, 3, 0), Vector3f(2, 4, 1), grey),
                  &Panel("wall bottom", Vector3f(0, -3, 0), Vector3f(2, 4, 1), grey)};
        // Behind the doorway, lit; behind the wall's right side.
        m_Red = &Panel("red", Vector3f(0, 0, -3), Vector3f(1.5f, 1.5f, 1), LitMaterial(ColorRGBAf(1, 0, 0, 1)));
        m_Green = &Panel("green", Vector3f(3.5f, 0, -3), Vector3f(1, 1, 1), LitMaterial(ColorRGBAf(0, 1, 0, 1)));
        // A renderer the data does not know: tested against what the query
        // leaves behind. In the doorway's upper right as seen (the camera
        // looks down -z, so world -x is to its right).
        m_Blue = &Panel("blue", Vector3f(-0.55f, 0.55f, -1), Vector3f(0.3f, 0.3f, 1),
                        MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(0, 0, 1, 1)));
        m_Camera = &MakeCamera("camera", Vector3f(0, 0, 8));
        m_Lamp = &MakeLight("lamp", kLightPoint, Vector3f::zero, Vector3f(0, 0, -2.2f));
        m_Lamp->SetRange(1.9f);
        m_Lamp->SetIntensity(4.0f);
        m_Lamp->SetRenderMode(kLightRenderModeImportant);
        m_Lamp->Precalc();
        m_Settings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1));

        Vexel::GameObject& doorway = Vexel::CreateGameObject("doorway", "Transform", "OcclusionPortal", nullptr);
        CameraObjectModel::TransformOf(doorway).SetLocalScale(Vector3f(2, 2, 1));
        m_Portal = doorway.QueryComponent<OcclusionPortal>();
        ASSERT_NE(nullptr, m_Portal);
        m_Portal->SetIsOpen(false);

        OcclusionBakeInput input;
        input.cells = {AABB(Vector3f(0, 0, 5), Vector3f(5, 5, 5)), AABB(Vector3f(0, 0, -5), Vector3f(5, 5, 5))};
        input.staticRenderers = {m_Wall[0], m_Wall[1], m_Wall[2], m_Wall[3], m_Red, m_Green};
        input.portals = {m_Portal};
        SceneSettings& baked = *m_Objects->Make<SceneSettings>();
        ASSERT_EQ("", BakeOcclusion(input, baked));
        // As a level would bring it: the stored form read into the level's
        // settings, then awoken.
        SceneSettings& loaded = *m_Objects->Make<SceneSettings>();
        StoredSettings from{baked}, into{loaded};
        ReadStoredObject(WriteStoredObject(from), into);
        ASSERT_NE(nullptr, loaded.GetUmbraTome());
        ASSERT_EQ(6u, loaded.GetPVSObjectsArray().size());
        SetManagerPtrInContext(ManagerContext::kSceneSettings, &loaded);
        loaded.AwakeFromLoad(kDidLoadFromDisk);
        m_Loaded = &loaded;
    }

    // The renderers a light's shadow-caster culling keeps.
    std::vector<const BaseRenderer*> Casters(const Light& light)
    {
        CullResults results;
        m_Camera->Cull(results);
        std::vector<const BaseRenderer*> casters;
        if (results.shadowCullData == nullptr)
            return casters;
        ShadowCullingOutput output(results.shadowSceneCullParameters);
        CullShadowCasters(light, *results.shadowCullData, false, output.Get());
        for (int k = 0; k < kVisibleListCount; ++k)
        {
            const IndexList& list = output.Get().visible[k];
            for (int i = 0; i < list.size; ++i)
                casters.push_back(results.shadowSceneCullParameters.renderers[k].nodes[list[i]].renderer);
        }
        return casters;
    }
    static bool Has(const std::vector<const BaseRenderer*>& list, const BaseRenderer* renderer)
    {
        return std::find(list.begin(), list.end(), renderer) != list.end();
    }

    // The stream helpers drive an object through its transfer entry point.
    struct StoredSettings
    {
        SceneSettings& settings;
        template <class TransferFunction>
        void VirtualRedirectTransfer(TransferFunction& transfer)
        {
            settings.Transfer(transfer);
        }
    };

    // The doorway's middle, where the red panel shows when drawn.
    PixelRGBA Doorway() { return Centre(); }
    // The blue panel's middle: (-0.55, 0.55, -1) seen from z 8.
    PixelRGBA BlueSpot()
    {
        const float cot = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
        const int offset = static_cast<int>(0.55f / 9.0f * cot * kBackBufferSize / 2);
        return ReadBackBuffer(kBackBufferSize / 2 + offset, kBackBufferSize / 2 + offset);
    }

    // What the camera's culling keeps of the renderers and point lights.
    bool CullsAway(const BaseRenderer* renderer)
    {
        CullResults results;
        m_Camera->Cull(results);
        for (const VisibleNode& node : results.nodes)
            if (node.renderer == renderer)
                return false;
        return true;
    }
    int ActivePointLights()
    {
        CullResults results;
        m_Camera->Cull(results);
        return results.activeLights.numPointLights;
    }

    Mesh* m_Quad = nullptr;
    std::vector<MeshRenderer*> m_Wall;
    MeshRenderer* m_Red = nullptr;
    MeshRenderer* m_Green = nullptr;
    MeshRenderer* m_Blue = nullptr;
    Camera* m_Camera = nullptr;
    Light* m_Lamp = nullptr;
    OcclusionPortal* m_Portal = nullptr;
    SceneSettings* m_Loaded = nullptr;
};

bool IsRed(const PixelRGBA& p) { return p.r > 40 && p.g < 10 && p.b < 10; }
bool IsBlack(const PixelRGBA& p) { return p.r == 0 && p.g == 0 && p.b == 0; }
}  // namespace

TEST_P(OcclusionRenderingTest, AShutPortalCullsTheFarRoomAndItsLightAndAnOpenOneShowsThem)
{
    BuildRooms();
    if (HasFatalFailure())
        return;
    // The first frame builds the scene's static block from the data.
    RenderFrame();
    Vexel::Scene& scene = Vexel::GetScene();
    ASSERT_EQ(6, scene.GetStaticObjectCount());
    EXPECT_EQ(4, m_Red->GetSceneHandle()) << "the baked renderers moved to their objects' places";
    EXPECT_EQ(5, m_Green->GetSceneHandle());
    EXPECT_EQ(6, m_Blue->GetSceneHandle()) << "the renderer the data does not know stays dynamic";
    ASSERT_EQ(0, m_Portal->GetPortalIndex());
    EXPECT_FALSE(scene.IsGateOpen(0));

    // Shut: the doorway shows the background, the far room's objects and
    // its light are culled.
    EXPECT_TRUE(IsBlack(Doorway())) << Doorway();
    EXPECT_TRUE(IsBlack(BlueSpot())) << BlueSpot();
    EXPECT_TRUE(CullsAway(m_Red));
    EXPECT_TRUE(CullsAway(m_Blue));
    EXPECT_TRUE(CullsAway(m_Green));
    EXPECT_FALSE(CullsAway(m_Wall[0]));
    EXPECT_EQ(0, ActivePointLights());

    // The same frame without occlusion: the frustum keeps them all (the
    // green panel is hidden by the wall only) and the light shades the red
    // panel.
    m_Camera->SetUseOcclusionCulling(false);
    RenderFrame();
    const PixelRGBA unculled = Doorway();
    EXPECT_TRUE(IsRed(unculled)) << unculled;
    EXPECT_FALSE(CullsAway(m_Green));
    EXPECT_EQ(1, ActivePointLights());
    m_Camera->SetUseOcclusionCulling(true);

    // Opened: the red panel through the doorway, lit as without occlusion,
    // and the blue one; the green panel behind the wall stays culled.
    m_Portal->SetIsOpen(true);
    EXPECT_TRUE(scene.IsGateOpen(0));
    RenderFrame();
    EXPECT_EQ(unculled, Doorway());
    EXPECT_GT(Doorway().r, 51 + 20) << "more than the ambient light alone: the lamp shades it";
    EXPECT_EQ(Pixel(0, 0, 255, 255), BlueSpot());
    EXPECT_FALSE(CullsAway(m_Red));
    EXPECT_FALSE(CullsAway(m_Blue));
    EXPECT_TRUE(CullsAway(m_Green));
    EXPECT_EQ(1, ActivePointLights());

    // A portal whose game object is not active lets the view through.
    m_Portal->SetIsOpen(false);
    RenderFrame();
    EXPECT_TRUE(IsBlack(Doorway()));
    m_Portal->GetGameObject().Deactivate(Vexel::kNormalDeactivate);
    RenderFrame();
    EXPECT_EQ(unculled, Doorway());
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(OcclusionRenderingTest, ACameraOutsideTheCellsCullsByItsFrustumAlone)
{
    BuildRooms();
    if (HasFatalFailure())
        return;
    RenderFrame();
    // Far behind the near room, in no cell: the query cannot answer and
    // the frustum decides, so the shut doorway shows the red panel.
    CameraObjectModel::TransformOfCamera(*m_Camera).SetPosition(Vector3f(0, 0, 14));
    RenderFrame();
    EXPECT_TRUE(IsRed(Doorway())) << Doorway();
    EXPECT_FALSE(CullsAway(m_Green));
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(OcclusionRenderingTest, DirectionalShadowCastersAreThoseWhoseShadowFallsIntoView)
{
    BuildRooms();
    if (HasFatalFailure())
        return;
    m_Portal->SetIsOpen(true);
    // Above the far room's floor that the doorway shows, not seen itself;
    // not in the baked data.
    MeshRenderer& shelf = Panel("shelf", Vector3f(0, 3.5f, -3), Vector3f(1, 1, 1), LitMaterial(ColorRGBAf(1, 1, 1, 1)));
    Light& sun = MakeLight("sun", kLightDirectional, Vector3f(90, 0, 0), Vector3f::zero);
    RenderFrame();
    ASSERT_TRUE(CullsAway(&shelf)) << "the camera does not see the shelf";
    const std::vector<const BaseRenderer*> culled = Casters(sun);
    EXPECT_TRUE(Has(culled, &shelf)) << "its shadow falls on the floor in view";
    EXPECT_TRUE(Has(culled, m_Red));
    EXPECT_FALSE(Has(culled, m_Green)) << "behind the wall, and so is its shadow";
    m_Camera->SetUseOcclusionCulling(false);
    const std::vector<const BaseRenderer*> all = Casters(sun);
    EXPECT_TRUE(Has(all, &shelf));
    EXPECT_TRUE(Has(all, m_Green)) << "without occlusion the caster volume alone decides";
}

TEST_P(OcclusionRenderingTest, TheStaticBlockKeepsItsPlacesAndGoesWithItsSettings)
{
    BuildRooms();
    if (HasFatalFailure())
        return;
    RenderFrame();
    Vexel::Scene& scene = Vexel::GetScene();
    ASSERT_EQ(6, scene.GetStaticObjectCount());
    // A baked renderer that leaves empties its slot; the block keeps its
    // size and nothing moves.
    DestroyObjectHighLevel(&m_Green->GetGameObject());
    m_Green = nullptr;
    EXPECT_EQ(6, scene.GetStaticObjectCount());
    EXPECT_EQ(nullptr, scene.GetStaticSceneNodes()[5].renderer);
    EXPECT_EQ(6, m_Blue->GetSceneHandle());
    RenderFrame();
    EXPECT_TRUE(IsBlack(Doorway()));

    // The settings go (a level without occlusion data follows): the scene
    // drops its static block and the emptied slot; every node is dynamic.
    SetManagerPtrInContext(ManagerContext::kSceneSettings, nullptr);
    DestroySingleObject(m_Loaded);
    m_Loaded = nullptr;
    EXPECT_EQ(nullptr, scene.GetUmbraTome());
    RenderFrame();
    EXPECT_EQ(0, scene.GetStaticObjectCount());
    EXPECT_EQ(6, scene.GetRendererCount());
    EXPECT_TRUE(IsRed(Doorway())) << "the frustum alone: the shut portal shuts nothing";
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(OcclusionRenderingTest, TablesThatDoNotMatchTheDataGetNodesThatAreNeverDrawn)
{
    BuildRooms();
    if (HasFatalFailure())
        return;
    // The objects' table names the first wall twice and is two entries
    // short: objects 1, 4 and 5 find no renderer of their own.
    std::vector<PPtr<Renderer>> objects = m_Loaded->GetPVSObjectsArray();
    objects[1] = objects[0];
    objects.resize(4);
    m_Loaded->SetPVSObjectsArray(objects);
    m_Loaded->AwakeFromLoad(kDidLoadFromDisk);
    RenderFrame();
    Vexel::Scene& scene = Vexel::GetScene();
    ASSERT_EQ(6, scene.GetStaticObjectCount());
    EXPECT_EQ(0, m_Wall[0]->GetSceneHandle());
    for (int placeholder : {1, 4, 5})
        EXPECT_EQ(nullptr, scene.GetStaticSceneNodes()[placeholder].renderer) << placeholder;
    EXPECT_GE(m_Red->GetSceneHandle(), 6) << "left in the dynamic block";
    EXPECT_GE(m_Wall[1]->GetSceneHandle(), 6);
    // The red panel, dynamic now, is still culled behind the shut portal;
    // the wall still drawn.
    EXPECT_TRUE(CullsAway(m_Red));
    EXPECT_FALSE(CullsAway(m_Wall[1]));
    EXPECT_TRUE(IsBlack(Doorway()));
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(OcclusionRenderingTest, DamagedOrOlderDataIsReportedAndTheLevelRunsWithoutIt)
{
    BuildRooms();
    if (HasFatalFailure())
        return;
    std::vector<uint8_t> bytes(m_Loaded->GetUmbraTome()->getData(),
                               m_Loaded->GetUmbraTome()->getData() + m_Loaded->GetUmbraTome()->getSize());
    std::vector<uint8_t> damaged = bytes;
    damaged.resize(damaged.size() - 3);
    std::vector<uint8_t> older = bytes;
    older[4] = 0;
    {
        ScopedLogCapture log;
        m_Loaded->LoadUmbraTome(damaged);
        EXPECT_EQ(nullptr, m_Loaded->GetUmbraTome());
        EXPECT_EQ(1, log.Count("The occlusion culling data of this level is damaged; the level is culled without it."));
        m_Loaded->LoadUmbraTome(older);
        EXPECT_EQ(nullptr, m_Loaded->GetUmbraTome());
        EXPECT_EQ(1, log.Count("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion "
                               "culling data."));
    }
    m_Loaded->AwakeFromLoad(kDidLoadFromDisk);
    RenderFrame();
    EXPECT_EQ(0, Vexel::GetScene().GetStaticObjectCount());
    EXPECT_TRUE(IsRed(Doorway()));
    // Good data again: the next camera builds the block from it.
    m_Loaded->LoadUmbraTome(bytes);
    m_Loaded->AwakeFromLoad(kDidLoadFromDisk);
    RenderFrame();
    EXPECT_EQ(6, Vexel::GetScene().GetStaticObjectCount());
    EXPECT_TRUE(IsBlack(Doorway()));
}

TEST_P(OcclusionRenderingTest, AFloodOfOpenGatesLeavesTheCameraAndTheLightToTheirFrustums)
{
    BuildRooms();
    if (HasFatalFailure())
        return;
    // The baked cells and objects, and the doorway's gate 3,000 times
    // under ids of their own; no portal drives them, so all are open.
    const OcclusionKit::Tome& baked = *m_Loaded->GetUmbraTome();
    OcclusionKit::TomeBuilder builder;
    for (int c = 0; c < baked.getClusterCount(); ++c)
        builder.addCell(baked.getCluster(c));
    for (int i = 0; i < 3000; ++i)
    {
        const OcclusionKit::Tome::Gate& gate = baked.getGate(0);
        ASSERT_TRUE(builder.addGate(1000 + uint32_t(i), gate.cells[0], gate.cells[1], gate.corners));
    }
    for (int i = 0; i < baked.getObjectCount(); ++i)
        builder.addObject(baked.getObjectUserID(i), baked.getObject(i).bounds);
    const std::vector<uint8_t> flood = builder.build();
    ASSERT_FALSE(flood.empty());
    m_Loaded->LoadUmbraTome(flood);
    m_Loaded->SetPVSPortalsArray({});
    m_Loaded->AwakeFromLoad(kDidLoadFromDisk);
    Light& sun = MakeLight("sun", kLightDirectional, Vector3f(90, 0, 0), Vector3f::zero);
    for (int frame = 0; frame < 3; ++frame)
        RenderFrame();
    EXPECT_EQ(6, Vexel::GetScene().GetStaticObjectCount());
    // No answer from the data: what the frustum holds is drawn, the panel
    // behind the wall too, and every caster in the light's frustum kept.
    EXPECT_TRUE(IsRed(Doorway())) << Doorway();
    EXPECT_FALSE(CullsAway(m_Green));
    EXPECT_EQ(1, ActivePointLights());
    EXPECT_TRUE(Has(Casters(sun), m_Green));
    EXPECT_TRUE(CheckNoGLErrors());
}

INSTANTIATE_TEST_SUITE_P(Versions, OcclusionRenderingTest, ::testing::Values(2, 3), GLESVersionName);
