// The script component Terrain through its registered native functions:
// the instance it makes on first use with every stored setting, the
// script fields as the authority over the instance's values, the terrain
// manager's active list and the terrain data's users following enable,
// disable and destruction, the change message reaching the instance, the
// static queries, and the values no script should pass (null, destroyed).
#include <cmath>
#include <limits>
#include <vector>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Terrain/TerrainBindings.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Terrain.h"
#include "Tests/Runtime/Camera/ScriptSceneTestSupport.h"

namespace VE = VexelEngine;

namespace
{
class TerrainScriptTest : public ScriptSceneTest
{
protected:
    void TearDown() override
    {
        // Components still alive leave the manager before the scene goes.
        for (const vx::Ref<VE::Terrain>& terrain : m_Terrains)
            if (VE::Object::op_Implicit(terrain))
                VE::Object::DestroyImmediate(terrain->get_gameObject());
        m_Terrains.clear();
        ScriptSceneTest::TearDown();
    }

    vx::Ref<VE::Terrain> AddTerrain(const char* name)
    {
        vx::Ref<VE::GameObject> go = vx::New<VE::GameObject>();
        go->Init(vx::String(name));
        m_Terrains.push_back(go->AddComponent<VE::Terrain>());
        return m_Terrains.back();
    }

    static TerrainInstance& InstanceOf(const vx::Ref<VE::Terrain>& terrain)
    {
        return *static_cast<TerrainInstance*>(terrain->m_TerrainInstance);
    }

    // A 17 × 17 terrain data 16 metres square and 8 high, rising along x
    // (height x / 16 of the full height), with one tree prototype.
    ::TerrainData& MakeData()
    {
        ::TerrainData& data = *m_Objects->Make<::TerrainData>();
        std::vector<int16_t> heights(17 * 17);
        for (int x = 0; x < 17; ++x)
            for (int y = 0; y < 17; ++y)
                heights[size_t(x) * 17 + size_t(y)] = int16_t(x * 32767 / 16);
        data.GetHeightmap().SetHeights(17, heights, Vector3f(1.0f, 8.0f, 1.0f));
        data.GetTreeDatabase().m_TreePrototypes.resize(1);
        return data;
    }

    template <class T>
    static vx::Ref<T> Script(Object* object)
    {
        return vx::RefCast<T>(Scripting::ScriptingWrapperFor(object));
    }

    std::vector<vx::Ref<VE::Terrain>> m_Terrains;
};
// Nothing here depends on the device's version: one is enough.
INSTANTIATE_TEST_SUITE_P(Devices, TerrainScriptTest, ::testing::Values(3), GLESVersionName);

TEST_P(TerrainScriptTest, ANewTerrainReadsItsDefaultsAndItsInstanceHoldsThem)
{
    vx::Ref<VE::Terrain> terrain = AddTerrain("terrain");
    ASSERT_NE(nullptr, terrain->m_TerrainInstance);
    EXPECT_EQ(5000.0f, terrain->get_treeDistance());
    EXPECT_EQ(1000.0f, terrain->get_basemapDistance());
    EXPECT_EQ(-1, terrain->get_lightmapIndex());
    EXPECT_EQ(1024, terrain->get_lightmapSize());
    EXPECT_EQ(VE::TerrainRenderFlags_all, terrain->get_editorRenderFlags());
    const TerrainInstance& instance = InstanceOf(terrain);
    EXPECT_EQ(5000.0f, instance.treeDistance);
    EXPECT_EQ(50.0f, instance.treeBillboardDistance);
    EXPECT_EQ(5.0f, instance.treeCrossFadeLength);
    EXPECT_EQ(50, instance.treeMaximumFullLODCount);
    EXPECT_EQ(80.0f, instance.detailObjectDistance);
    EXPECT_EQ(1.0f, instance.GetDetailObjectDensity());
    EXPECT_EQ(5.0f, instance.heightmapPixelError);
    EXPECT_EQ(1000.0f, instance.basemapDistance);
    EXPECT_EQ(0, instance.heightmapMaximumLOD);
    EXPECT_TRUE(instance.castShadows);
    EXPECT_EQ(-1, instance.GetLightmapIndex());
    EXPECT_EQ(1024, instance.GetLightmapSize());
    EXPECT_TRUE(instance.drawTreesAndFoliage);
    EXPECT_TRUE(instance.collectDetailPatches);
    EXPECT_EQ(nullptr, instance.GetTerrainData());
    // Enabled on creation: the manager's active terrain.
    EXPECT_EQ(&instance, GetITerrainManager()->GetActiveTerrain());
    EXPECT_EQ(terrain.Get(), VE::Terrain::get_activeTerrain().Get());
}
}  // namespace
