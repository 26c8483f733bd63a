// The script component Terrain through its registered native functions:
// the instance it makes on first use with every stored setting, the
// script fields as the authority over the instance's values, the terrain
// manager's active list and the terrain data's users following enable,
// disable and destruction, the change message reaching the instance, the
// static queries, and the values no script should pass (null, destroyed).
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TerrainBindings.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Terrain.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "ScriptAPI/VexelEngine/ValueTypeSupport.h"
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

TEST_P(TerrainScriptTest, TheScriptFieldIsTheAuthorityOverTheInstancesValue)
{
    vx::Ref<VE::Terrain> terrain = AddTerrain("terrain");
    TerrainInstance& instance = InstanceOf(terrain);
    // The instance keeps its light-map size; the property keeps the field.
    terrain->set_lightmapSize(512);
    EXPECT_EQ(512, terrain->get_lightmapSize());
    EXPECT_EQ(1024, instance.GetLightmapSize());
    // The instance clamps the density; each read pushes the field again.
    terrain->set_detailObjectDensity(2.0f);
    EXPECT_EQ(2.0f, terrain->get_detailObjectDensity());
    EXPECT_EQ(1.0f, instance.GetDetailObjectDensity());
    // Whatever changed the native value, a read restores the field's.
    instance.treeDistance = 7.0f;
    instance.castShadows = false;
    instance.heightmapMaximumLOD = 3;
    EXPECT_EQ(5000.0f, terrain->get_treeDistance());
    EXPECT_TRUE(terrain->get_castShadows());
    EXPECT_EQ(0, terrain->get_heightmapMaximumLOD());
    EXPECT_EQ(5000.0f, instance.treeDistance);
    EXPECT_TRUE(instance.castShadows);
    EXPECT_EQ(0, instance.heightmapMaximumLOD);
    // A NaN field differs from itself: it is pushed and returned as NaN.
    terrain->set_heightmapPixelError(std::numeric_limits<float>::quiet_NaN());
    instance.heightmapPixelError = 1.0f;
    EXPECT_TRUE(std::isnan(terrain->get_heightmapPixelError()));
    EXPECT_TRUE(std::isnan(instance.heightmapPixelError));
    // Two names, one field.
    terrain->set_splatmapDistance(300.0f);
    EXPECT_EQ(300.0f, terrain->get_basemapDistance());
    terrain->set_basemapDistance(200.0f);
    EXPECT_EQ(200.0f, terrain->get_splatmapDistance());
    EXPECT_EQ(200.0f, instance.basemapDistance);
    // -1 shifted by 3, reaching the instance.
    terrain->ShiftLightmapIndex(3);
    EXPECT_EQ(2, terrain->get_lightmapIndex());
    EXPECT_EQ(2, instance.GetLightmapIndex());
    // Render flags have no field: they are the instance's.
    terrain->set_editorRenderFlags(VE::TerrainRenderFlags_trees);
    EXPECT_EQ(2, instance.editorRenderFlags);
    EXPECT_EQ(VE::TerrainRenderFlags_trees, terrain->get_editorRenderFlags());
}

TEST_P(TerrainScriptTest, BooleanSettingsStoreTheTruthOfAnyByte)
{
    vx::Ref<VE::Terrain> terrain = AddTerrain("terrain");
    TerrainInstance* instance = &InstanceOf(terrain);
    const ScriptingObjectPtr self(terrain);
    for (uint8_t byte : {uint8_t(0), uint8_t(2), uint8_t(255), uint8_t(1)})
    {
        SCOPED_TRACE(int(byte));
        Terrain_CUSTOM_Internal_SetCastShadows(self, instance, byte);
        Terrain_CUSTOM_Internal_SetDrawTreesAndFoliage(self, instance, byte);
        Terrain_CUSTOM_Internal_SetCollectDetailPatches(self, instance, byte);
        const uint8_t expected = byte != 0 ? 1 : 0;
        EXPECT_EQ(expected, Terrain_CUSTOM_Internal_GetCastShadows(self, instance));
        EXPECT_EQ(expected, Terrain_CUSTOM_Internal_GetDrawTreesAndFoliage(self, instance));
        EXPECT_EQ(expected, Terrain_CUSTOM_Internal_GetCollectDetailPatches(self, instance));
    }
}

TEST_P(TerrainScriptTest, TerrainDataAndMaterialReferencesStoreInstanceIdsAndNullForGone)
{
    vx::Ref<VE::Terrain> terrain = AddTerrain("terrain");
    TerrainInstance& instance = InstanceOf(terrain);
    ::TerrainData& data = MakeData();
    terrain->set_terrainData(Script<VE::TerrainData>(&data));
    EXPECT_EQ(&data, instance.GetTerrainData());
    EXPECT_EQ(data.GetInstanceID(), terrain->get_terrainData()->GetInstanceID());
    // The data's users are not touched by the setter.
    EXPECT_FALSE(data.HasUser(instance.GetGameObject()));
    terrain->set_terrainData(nullptr);
    EXPECT_EQ(nullptr, instance.GetTerrainData());
    EXPECT_FALSE(VE::Object::op_Implicit(terrain->get_terrainData()));
    EXPECT_FALSE(Terrain_CUSTOM_Internal_GetTerrainData(ScriptingObjectPtr(terrain), &instance));

    Vexel::Material* material = Vexel::Material::CreateMaterial(m_Unlit, 0);
    terrain->set_materialTemplate(Script<VE::Material>(material));
    EXPECT_EQ(material, static_cast<Vexel::Material*>(instance.materialTemplate));
    // A destroyed material no longer resolves: the getter gives null.
    DestroySingleObject(material);
    EXPECT_FALSE(Terrain_CUSTOM_Internal_GetMaterialTemplate(ScriptingObjectPtr(terrain), &instance));
    terrain->set_materialTemplate(nullptr);
    EXPECT_EQ(0, instance.materialTemplate.GetInstanceID());
}

TEST_P(TerrainScriptTest, EnablingMakesAUserAndTheActiveTerrainAndDisablingUndoesBoth)
{
    ::TerrainData& data = MakeData();
    vx::Ref<VE::TerrainData> dataScript = Script<VE::TerrainData>(&data);
    vx::Ref<VE::Terrain> first = AddTerrain("first");
    vx::Ref<VE::Terrain> second = AddTerrain("second");
    for (const vx::Ref<VE::Terrain>& terrain : {first, second})
    {
        terrain->set_terrainData(dataScript);
        terrain->set_enabled(false);
        terrain->set_enabled(true);
    }
    ITerrainManager& manager = *GetITerrainManager();
    EXPECT_EQ(&InstanceOf(second), manager.GetActiveTerrain());
    EXPECT_TRUE(dataScript->HasUser(first->get_gameObject()));
    EXPECT_TRUE(dataScript->HasUser(second->get_gameObject()));
    vx::Ref<vx::Array<vx::Ref<VE::Terrain>>> active = VE::Terrain::get_activeTerrains();
    ASSERT_EQ(2, active->Length());
    EXPECT_EQ(first.Get(), (*active)[0].Get());
    EXPECT_EQ(second.Get(), (*active)[1].Get());

    // Disabling the active terrain leaves none active.
    second->set_enabled(false);
    EXPECT_EQ(nullptr, manager.GetActiveTerrain());
    EXPECT_FALSE(VE::Object::op_Implicit(VE::Terrain::get_activeTerrain()));
    EXPECT_FALSE(dataScript->HasUser(second->get_gameObject()));
    EXPECT_TRUE(dataScript->HasUser(first->get_gameObject()));
    ASSERT_EQ(1, VE::Terrain::get_activeTerrains()->Length());
    // A null game object is instance id 0, which no terrain uses.
    EXPECT_FALSE(dataScript->HasUser(nullptr));

    first->set_enabled(false);
    vx::Ref<vx::Array<vx::Ref<VE::Terrain>>> none = VE::Terrain::get_activeTerrains();
    ASSERT_TRUE(none);
    EXPECT_EQ(0, none->Length());

    // HasUser of terrain data that is gone raises.
    DestroySingleObject(&data);
    EXPECT_THROW(dataScript->HasUser(first->get_gameObject()), vx::NullReferenceException);
    EXPECT_THROW(TerrainData_CUSTOM_HasUser(ScriptingObjectPtr(), ScriptingObjectPtr()), vx::NullReferenceException);
}

TEST_P(TerrainScriptTest, TheChangeMessageReachesTheInstance)
{
    ::TerrainData& data = MakeData();
    vx::Ref<VE::Terrain> terrain = AddTerrain("terrain");
    terrain->set_terrainData(Script<VE::TerrainData>(&data));
    terrain->set_enabled(false);
    terrain->set_enabled(true);
    TerrainInstance& instance = InstanceOf(terrain);
    data.UpdateUsers(::TerrainData::Heightmap);
    data.UpdateUsers(::TerrainData::DelayedHeightmapUpdate);
    EXPECT_EQ(::TerrainData::Heightmap | ::TerrainData::DelayedHeightmapUpdate, instance.GetDirtyFlags());
    // Flushing drops the renderers and adds no flag.
    data.UpdateUsers(::TerrainData::FlushEverythingImmediately);
    EXPECT_EQ(::TerrainData::Heightmap | ::TerrainData::DelayedHeightmapUpdate, instance.GetDirtyFlags());
    EXPECT_TRUE(instance.GetRenderers().empty());
}

TEST_P(TerrainScriptTest, DestroyingTheComponentLeavesNoInstanceInTheManager)
{
    ::TerrainData& data = MakeData();
    vx::Ref<VE::Terrain> terrain = AddTerrain("terrain");
    terrain->set_terrainData(Script<VE::TerrainData>(&data));
    terrain->set_enabled(false);
    terrain->set_enabled(true);
    Vexel::GameObject* go = InstanceOf(terrain).GetGameObject();
    ASSERT_TRUE(data.HasUser(go));
    VE::Object::DestroyImmediate(terrain);
    EXPECT_EQ(nullptr, terrain->m_TerrainInstance);
    EXPECT_EQ(nullptr, GetITerrainManager()->GetActiveTerrain());
    EXPECT_TRUE(GetITerrainManager()->GetActiveTerrains().empty());
    EXPECT_FALSE(data.HasUser(go));
    // The component is gone: a new instance cannot be made for it, yet
    // asking whether it lives raises nothing.
    EXPECT_NO_THROW(terrain->MakeSureObjectIsAlive());
    EXPECT_THROW(terrain->Construct(), vx::NullReferenceException);
    // Cleaning up no instance does nothing.
    EXPECT_NO_THROW(Terrain_CUSTOM_Cleanup(ScriptingObjectPtr(), nullptr));
}

TEST_P(TerrainScriptTest, NeighboursPassOnlyTheTerrainsGivenAndMakeTheirInstances)
{
    vx::Ref<VE::Terrain> terrain = AddTerrain("centre");
    vx::Ref<VE::Terrain> top = AddTerrain("top");
    // A neighbour without an instance yet gets one.
    top->OnDestroy();
    ASSERT_EQ(nullptr, top->m_TerrainInstance);
    terrain->SetNeighbors(nullptr, top, nullptr, nullptr);
    ASSERT_NE(nullptr, top->m_TerrainInstance);
    const TerrainInstance& instance = InstanceOf(terrain);
    EXPECT_EQ(nullptr, instance.GetLeft());
    EXPECT_EQ(&InstanceOf(top), instance.GetTop());
    EXPECT_EQ(nullptr, instance.GetRight());
    EXPECT_EQ(nullptr, instance.GetBottom());
}

TEST_P(TerrainScriptTest, HeightsPositionAndTreesGoThroughTheInstance)
{
    ::TerrainData& data = MakeData();
    vx::Ref<VE::Terrain> terrain = AddTerrain("terrain");
    terrain->set_terrainData(Script<VE::TerrainData>(&data));
    terrain->get_gameObject()->get_transform()->set_position(VE::Vector3(10.0f, 3.0f, 20.0f));
    EXPECT_EQ(10.0f, terrain->GetPosition().x);
    EXPECT_EQ(3.0f, terrain->GetPosition().y);
    // Halfway along x the ramp is half its height; the terrain's own y is
    // not added.
    EXPECT_NEAR(4.0f, terrain->SampleHeight(VE::Vector3(18.0f, 100.0f, 25.0f)), 0.01f);
    EXPECT_NEAR(0.0f, terrain->SampleHeight(VE::Vector3(10.0f, 0.0f, 20.0f)), 0.01f);

    VE::TreeInstance tree;
    tree.m_Position = VE::Vector3(0.5f, 0.0f, 0.5f);
    tree.m_WidthScale = tree.m_HeightScale = 1.0f;
    tree.m_Color = VE::Color32(10, 20, 30, 255);
    terrain->AddTreeInstance(tree);
    // An unknown prototype is refused by the tree layer.
    tree.m_Index = 3;
    terrain->AddTreeInstance(tree);
    const std::vector<TreeInstance>& trees = data.GetTreeDatabase().m_TreeInstances;
    ASSERT_EQ(1u, trees.size());
    EXPECT_EQ(0.5f, trees[0].position.x);
    EXPECT_EQ(VE::LayoutCast<uint32_t>(VE::Color32(10, 20, 30, 255)), trees[0].color.rgba);
    terrain->RemoveTrees(VE::Vector2(0.9f, 0.9f), 0.1f, -1);
    EXPECT_EQ(1u, trees.size());
    terrain->RemoveTrees(VE::Vector2(0.5f, 0.5f), 0.1f, 0);
    EXPECT_TRUE(trees.empty());
}

TEST_P(TerrainScriptTest, ReconnectingDisablesTerrainsWithoutDataAndReenablesLostUsers)
{
    ::TerrainData& data = MakeData();
    vx::Ref<VE::Terrain> lost = AddTerrain("lost");
    vx::Ref<VE::Terrain> empty = AddTerrain("empty");
    vx::Ref<VE::Terrain> kept = AddTerrain("kept");
    for (const vx::Ref<VE::Terrain>& terrain : {lost, kept})
    {
        terrain->set_terrainData(Script<VE::TerrainData>(&data));
        terrain->OnEnable();
    }
    data.RemoveUser(InstanceOf(lost).GetGameObject());
    VE::Terrain::ReconnectTerrainData();
    EXPECT_TRUE(data.HasUser(InstanceOf(lost).GetGameObject()));
    EXPECT_TRUE(data.HasUser(InstanceOf(kept).GetGameObject()));
    const ITerrainManager::TerrainList& active = GetITerrainManager()->GetActiveTerrains();
    EXPECT_EQ(active.end(), std::find(active.begin(), active.end(), &InstanceOf(empty)));
    EXPECT_EQ(2u, active.size());
}

// The data folder's layer shader, drawn through a terrain component: a
// flat terrain seen from straight above, lit by the sun from straight
// above, its left half the red layer and its right half the blue one by the
// control map, each colour lit twice as the vertex-lit shaders light.
TEST_P(TerrainScriptTest, TheDataFolderLayerShaderDrawsTheLayersLitByTheSun)
{
    QuadTreeNodeRenderer::StaticInitialize();
    TimeManager* time = m_Objects->Make<TimeManager>();
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    for (const char* shader : {"Normal-Diffuse.shader", "Terrain-AddPass.shader", "Terrain-FirstPass.shader"})
        ASSERT_NE(nullptr, m_Library->RegisterShader(FindDataFolderShader(shader)->text)) << shader;

    ::TerrainData& data = *m_Objects->Make<::TerrainData>();
    data.GetHeightmap().SetHeights(17, std::vector<int16_t>(17 * 17, 0), Vector3f(1.0f, 1.0f, 1.0f));
    const auto solid = [this](uint8_t r, uint8_t g, uint8_t b) {
        Texture2D& texture = *m_Objects->Make<Texture2D>();
        texture.InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
        uint8_t* bytes = texture.GetRawImageData();
        for (int i = 0; i < 16; ++i)
            bytes[4 * i] = r, bytes[4 * i + 1] = g, bytes[4 * i + 2] = b, bytes[4 * i + 3] = 255;
        texture.UpdateImageDataDontTouchMipmap();
        return PPtr<Texture2D>(&texture);
    };
    SplatPrototype red, blue;
    red.texture = solid(100, 0, 0);
    blue.texture = solid(0, 0, 100);
    red.tileSize = blue.tileSize = Vector2f(16.0f, 16.0f);
    SplatDatabase& splats = data.GetSplatDatabase();
    splats.m_Splats = {red, blue};
    Texture2D& control = *m_Objects->Make<Texture2D>();
    control.InitTexture(16, 16, kTexFormatRGBA32, 0, 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            uint8_t* p = control.GetRawImageData() + 4 * (y * 16 + x);
            p[0] = x < 8 ? 255 : 0;
            p[1] = x < 8 ? 0 : 255;
            p[2] = p[3] = 0;
        }
    control.UpdateImageDataDontTouchMipmap();
    splats.m_AlphaTextures = {PPtr<Texture2D>(&control)};
    splats.m_AlphamapResolution = splats.m_BaseMapResolution = 16;

    Camera& camera = MakeCamera("top", Vector3f(8.0f, 20.0f, 8.0f), Vector3f(90.0f, 0.0f, 0.0f));
    camera.SetFov(60.0f);
    Light& sun = MakeLight("sun", kLightDirectional, Vector3f(90.0f, 0.0f, 0.0f), Vector3f(0, 10, 0));
    sun.SetIntensity(0.5f);
    sun.Precalc();
    vx::Ref<VE::Terrain> terrain = AddTerrain("terrain");
    terrain->set_terrainData(Script<VE::TerrainData>(&data));
    terrain->set_enabled(false);
    terrain->set_enabled(true);
    RenderFrame();

    int reds = 0, blues = 0, others = 0;
    double redX = 0, blueX = 0;
    const std::vector<PixelRGBA> pixels = ReadBackBuffer(0, 0, kBackBufferSize, kBackBufferSize);
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const PixelRGBA& p = pixels[i];
        const int x = int(i % kBackBufferSize);
        // Lit by the sun (0.5 twice) and the scene's ambient light: at least
        // the layer's own colour, never another channel.
        if (p.r >= 100 && p.g < 16 && p.b < 16)
            ++reds, redX += x;
        else if (p.b >= 100 && p.r < 16 && p.g < 16)
            ++blues, blueX += x;
        else if (p.r != 0 || p.g != 0 || p.b != 0)
            ++others;
    }
    EXPECT_GT(reds, kBackBufferSize * kBackBufferSize / 8);
    EXPECT_GT(blues, kBackBufferSize * kBackBufferSize / 8);
    EXPECT_LT(std::abs(reds - blues), (reds + blues) / 10);
    EXPECT_LT(others, (reds + blues) / 5);
    EXPECT_NE(redX / std::max(reds, 1) < blueX / std::max(blues, 1), redX / std::max(reds, 1) > blueX / std::max(blues, 1));
    EXPECT_TRUE(CheckNoGLErrors());

    VE::Object::DestroyImmediate(terrain->get_gameObject());
    camera.GetIntermediateRenderers().Clear();
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    QuadTreeNodeRenderer::StaticDestroy();
}
}  // namespace
