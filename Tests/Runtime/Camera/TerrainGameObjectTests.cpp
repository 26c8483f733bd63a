// Terrain.CreateTerrainGameObject: the game object a script makes for a
// terrain data, with its terrain and its terrain collider both holding the
// data.
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Physics.h"
#include "ScriptAPI/VexelEngine/Terrain.h"
#include "Tests/Runtime/Camera/ScriptSceneTestSupport.h"

namespace TerrainGameObjectTests
{
namespace VE = VexelEngine;

// Holds the created object in the fixture because a failing ASSERT returns from the test body at
// once; TearDown still runs then and can destroy it.
class TerrainGameObjectTest : public ScriptSceneTest
{
protected:
    void TearDown() override
    {
        // The made object goes before the base class tears the scene down. The check skips a
        // reference that is still null because the test stopped before creating anything.
        if (VE::Object::op_Implicit(m_Made))
            VE::Object::DestroyImmediate(m_Made);
        m_Made = nullptr;
        ScriptSceneTest::TearDown();
    }

    vx::Ref<VE::GameObject> m_Made;
};
INSTANTIATE_TEST_SUITE_P(Devices, TerrainGameObjectTest, ::testing::Values(3), GLESVersionName);

TEST_P(TerrainGameObjectTest, TheNewGameObjectIsTheActiveTerrainAndItsColliderHoldsTheData)
{
    ::TerrainData& data = *m_Objects->Make<::TerrainData>();
    // A flat map: 17 samples a side span 16 intervals, and 100 of 32767 at a full height of 8 is
    // about 0.024.
    data.GetHeightmap().SetHeights(17, std::vector<int16_t>(17 * 17, 100), Vector3f(1.0f, 8.0f, 1.0f));
    vx::Ref<VE::TerrainData> script = vx::RefCast<VE::TerrainData>(Scripting::ScriptingWrapperFor(&data));
    m_Made = VE::Terrain::CreateTerrainGameObject(script);
    ASSERT_TRUE(VE::Object::op_Implicit(m_Made));
    EXPECT_EQ("Terrain", m_Made->get_name().ToUTF8());
    EXPECT_TRUE(m_Made->get_activeSelf());

    vx::Ref<VE::Terrain> terrain = m_Made->GetComponent<VE::Terrain>();
    vx::Ref<VE::TerrainCollider> collider = m_Made->GetComponent<VE::TerrainCollider>();
    ASSERT_TRUE(terrain);
    ASSERT_TRUE(collider);
    EXPECT_EQ(script, terrain->get_terrainData());
    // The collider's data is read from the native component, so the comparison is by instance id
    // rather than by script reference.
    const ::TerrainCollider* native =
        ReadOnlyScriptingObjectOfType<::TerrainCollider>(ScriptingObjectPtr(collider)).GetPtr();
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(data.GetInstanceID(), native->GetTerrainData().GetInstanceID());
    // Setting the data does not register a user; enabling the terrain does, so this shows it was
    // enabled with its data already set.
    EXPECT_TRUE(script->HasUser(m_Made));
    EXPECT_EQ(terrain, VE::Terrain::get_activeTerrain());
    EXPECT_EQ(1, VE::Terrain::get_activeTerrains()->Length());
}
}
