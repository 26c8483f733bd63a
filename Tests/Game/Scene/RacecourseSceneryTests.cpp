// The racecourse's preparation for the display level and the race, on a
// scene of the named objects it looks up: what level 0 removes and what it
// keeps, the unlit shaders it gives, the groups that share one set of
// material instances (renamed as found), the rail of the race's distance and
// the winning post of its surface.
#include <string>

#include "Game/MainF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "ScriptAPI/VexelEngine/Renderer.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Tests/Runtime/Camera/ScriptSceneTestSupport.h"

namespace
{
using VexelEngine::GameObject;

class RacecourseSceneryTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        RunV::ClassInit();
        // Destroyed objects go at the end of the frame, through the
        // delayed calls.
        m_DelayedCalls = m_Objects->Make<DelayedCallManager>();
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_DelayedCalls);
        m_Plain = MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(1, 1, 1, 1));
        Vexel::GameObject& building = Node("PlayGround_HK_SaiTin_Building", nullptr);
        Vexel::GameObject& trees = Node("PlayGround_HK_SaiTin_Tree", nullptr);
        Vexel::GameObject& track = Node("PlayGround_HK_SaiTin_Track", nullptr);
        Node("FootHole", nullptr, 1);
        for (const char* name : {"BackBoard600", "BackBoard800", "GreenViewCounter01", "GreenViewCounter06",
                                 "GreenViewCounter07", "Spectators_00", "Spectators_05", "Spectators_53", "Box11",
                                 "GrassBar_00", "GrassBar_05", "GrassBar_05", "GrassBar_05"})
            Node(name, &building, 1);
        Node("Box07", &building, 2);
        Node("BillboardTreeA01", &trees, 1);
        Node("BillboardTreeA02", &trees, 1);
        Node("Lugger_W_Race1000", &track, 1);
        Node("Lugger_W_Race1800", &track, 1);
        Node("WinPointObj_A", &Node("WinPointOBJ_share", &track), 1);
        Node("WinPointObj_A", &Node("WinPointOBJ_share_Dirt", nullptr), 1);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
        if (m_Started)
        {
            RunV::ClassInit();
            PubF::gDisplayLevel = 0;
        }
        ScriptSceneTest::TearDown();
    }

    Vexel::GameObject& Node(const char* name, Vexel::GameObject* parent, int slots = 0)
    {
        return NamedObject(name, parent, slots, m_Plain);
    }

    void Prepare(int level, float distance, int32_t land)
    {
        PubF::gDisplayLevel = level;
        RunV::gRacDistance = distance;
        RunV::gRacLand = land;
        MainF main;
        main.SetDisplayLevel();
        main.Prepare_BlackBoard();
        main.Prepare_Tree();
        main.Prepare_Building();
        main.Prepare_OutsideGround();
        main.Prepare_Lugger();
        // The end of the frame.
        m_DelayedCalls->Update(DelayedCallManager::kRunDynamicFrameRate);
    }
    static bool Found(const char* path) { return bool(GameObject::Find(vx::String(path))); }
    static MeshRenderer& NativeRenderer(const char* path)
    {
        vx::Ref<GameObject> found = GameObject::Find(vx::String(path));
        EXPECT_TRUE(found) << path;
        Vexel::GameObject* go =
            static_cast<Vexel::GameObject*>(Scripting::InstanceIDToEngineObject(found->GetInstanceID()));
        return *go->QueryComponent<MeshRenderer>();
    }
    ::Shader* ShaderOf(const char* path, int slot)
    {
        Vexel::Material* material = NativeRenderer(path).GetMaterial(slot);
        return material != nullptr ? material->GetShader() : nullptr;
    }

    DelayedCallManager* m_DelayedCalls = nullptr;
    Vexel::Material* m_Plain = nullptr;
};

TEST_P(RacecourseSceneryTest, TheStandardLevelRemovesItsObjectsAndSharesUnlitMaterials)
{
    Prepare(0, 1200, 1);
    for (const char* gone : {"FootHole", "PlayGround_HK_SaiTin_Building/BackBoard600", "BackBoard800",
                             "PlayGround_HK_SaiTin_Tree", "BillboardTreeA02", "GreenViewCounter01",
                             "GreenViewCounter06", "GreenViewCounter07", "Spectators_00", "Spectators_05"})
        EXPECT_FALSE(Found(gone)) << gone;
    // Spectators_53 stays, with its own material.
    EXPECT_TRUE(Found("Spectators_53"));
    EXPECT_EQ(m_Plain, static_cast<Vexel::Material*>(NativeRenderer("Spectators_53").GetMaterial(0)));
    // Box07 is the group's source; its unlit slots are every member's.
    EXPECT_TRUE(Found("Box07_Source"));
    EXPECT_EQ(m_Unlit, ShaderOf("Box07_Source", 0));
    EXPECT_EQ(m_Unlit, ShaderOf("Box07_Source", 1));
    EXPECT_EQ(NativeRenderer("Box07_Source").GetMaterial(0), NativeRenderer("Box11_SM1").GetMaterial(0));
    EXPECT_EQ(2, NativeRenderer("Box11_SM1").GetMaterialCount());
    EXPECT_EQ(m_Unlit, ShaderOf("GrassBar_05_SM2", 0));
    // Rails: neither at 1200 m; the turf winning post transparent.
    EXPECT_FALSE(NativeRenderer("Lugger_W_Race1000").GetEnabled());
    EXPECT_FALSE(NativeRenderer("Lugger_W_Race1800").GetEnabled());
    EXPECT_STREQ("Unlit/Transparent",
                 ShaderOf("PlayGround_HK_SaiTin_Track/WinPointOBJ_share/WinPointObj_A", 0)->GetName());
    EXPECT_STREQ("Test/OpaqueColor", ShaderOf("WinPointOBJ_share_Dirt/WinPointObj_A", 0)->GetName());
}

TEST_P(RacecourseSceneryTest, TheHighLevelKeepsEverythingAndItsShadersAndSharesByGroup)
{
    Prepare(1, 1000, 3);
    for (const char* kept : {"FootHole", "BackBoard600_Source", "BackBoard800_SM1", "BillboardTreeA01_Source",
                             "BillboardTreeA02_SM1", "GreenViewCounter01_Source", "GreenViewCounter06_SM1",
                             "Spectators_00_Source", "Spectators_05_SM1", "Spectators_53_SM1"})
        EXPECT_TRUE(Found(kept)) << kept;
    // Three objects of one name: _SM1 to _SM3, one set of instances.
    const Vexel::Material* shared = NativeRenderer("GrassBar_00_Source").GetMaterial(0);
    for (const char* bar : {"GrassBar_05_SM1", "GrassBar_05_SM2", "GrassBar_05_SM3"})
        EXPECT_EQ(shared, static_cast<Vexel::Material*>(NativeRenderer(bar).GetMaterial(0))) << bar;
    EXPECT_FALSE(Found("GrassBar_05"));
    EXPECT_NE(m_Plain, shared);
    EXPECT_STREQ("Test/OpaqueColor", ShaderOf("Box11_SM1", 0)->GetName());
    // A race of 1000 m shows its rail only; the dirt winning post.
    EXPECT_TRUE(NativeRenderer("Lugger_W_Race1000").GetEnabled());
    EXPECT_FALSE(NativeRenderer("Lugger_W_Race1800").GetEnabled());
    EXPECT_STREQ("Unlit/Transparent", ShaderOf("WinPointOBJ_share_Dirt/WinPointObj_A", 0)->GetName());
    EXPECT_STREQ("Test/OpaqueColor",
                 ShaderOf("PlayGround_HK_SaiTin_Track/WinPointOBJ_share/WinPointObj_A", 0)->GetName());

    // A name that matches nothing changes nothing, not even the source's
    // materials (no instances of its own are made); an empty name renames
    // the target only.
    MainF main;
    main.SharedMaterialSameName(GameObject::Find(vx::String("Box07_Source")), vx::String("NoSuchThing"), nullptr);
    main.SharedMaterialSameName(GameObject::Find(vx::String("FootHole")), vx::String("NoSuchThing"), nullptr);
    EXPECT_EQ(m_Plain, static_cast<Vexel::Material*>(NativeRenderer("FootHole").GetMaterial(0)));
    EXPECT_TRUE(Found("FootHole"));
    main.SharedMaterialSameName(GameObject::Find(vx::String("Box07_Source")), vx::String(""),
                                GameObject::Find(vx::String("FootHole")));
    EXPECT_TRUE(Found("FootHole_SM"));
    main.SharedMaterialSameName(nullptr, vx::String("FootHole_SM"), nullptr);
    EXPECT_TRUE(Found("FootHole_SM_SM1"));
}

TEST_P(RacecourseSceneryTest, TheRailOfTheRaceDistanceIsTheOneDrawn)
{
    const struct
    {
        float distance;
        bool rail1000, rail1800;
    } rows[] = {{1000, true, false}, {1600, false, true}, {1800, false, true}, {2000, false, false}};
    for (const auto& row : rows)
    {
        RunV::gRacDistance = row.distance;
        MainF main;
        main.Prepare_Lugger();
        EXPECT_EQ(row.rail1000, NativeRenderer("Lugger_W_Race1000").GetEnabled()) << row.distance;
        EXPECT_EQ(row.rail1800, NativeRenderer("Lugger_W_Race1800").GetEnabled()) << row.distance;
        EXPECT_FALSE(main.ObjLugger_W_Race1000);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, RacecourseSceneryTest, ::testing::Values(3));
}  // namespace
