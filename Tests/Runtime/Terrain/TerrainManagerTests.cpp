// The terrain instance's settings and change flags, the manager's list of
// enabled terrains and its height query.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Tests/Runtime/Terrain/TerrainTestSupport.h"

namespace
{
// The fixture adds one terrain shape whose heights can be worked out by hand, so the height tests
// compare against a formula.
class TerrainManagerTest : public TerrainTest
{
protected:
    // 16 × 16 metres, 8 high, the height rising along x only.
    TerrainData& MakeSlope()
    {
        TerrainData& data = *NewObject<TerrainData>();
        // 17 samples one metre apart span 16 metres. The last column holds 16 · 2000 = 32000, just
        // under the 32767 that stands for the full 8 metres, so the top is at about 7.81. As z has
        // no effect on the height, swapped axes show up as a wrong result.
        data.GetHeightmap().SetHeights(17, MakeHeights(17, [](int x, int) { return x * 2000; }),
                                       Vector3f(1.0f, 8.0f, 1.0f));
        return data;
    }
};

TEST_F(TerrainManagerTest, ANewInstanceHasTheDefaultSettings)
{
    // A null game object is enough here: the settings are read without one.
    TerrainInstance terrain(nullptr);
    EXPECT_EQ(terrain.heightmapPixelError, 5.0f);
    EXPECT_EQ(terrain.heightmapMaximumLOD, 0);
    EXPECT_EQ(terrain.basemapDistance, 1000.0f);
    EXPECT_EQ(terrain.GetLightmapIndex(), -1);
    EXPECT_EQ(terrain.treeDistance, 5000.0f);
    EXPECT_EQ(terrain.treeBillboardDistance, 50.0f);
    EXPECT_EQ(terrain.treeCrossFadeLength, 5.0f);
    EXPECT_EQ(terrain.treeMaximumFullLODCount, 50);
    EXPECT_EQ(terrain.detailObjectDistance, 80.0f);
    EXPECT_EQ(terrain.GetDetailObjectDensity(), 1.0f);
    EXPECT_TRUE(terrain.castShadows);
    EXPECT_TRUE(terrain.drawTreesAndFoliage);
    EXPECT_TRUE(terrain.collectDetailPatches);
    EXPECT_EQ(terrain.editorRenderFlags, 7);
    EXPECT_EQ(terrain.GetTerrainData(), nullptr);
    // The lightmap size is kept whatever is set.
    terrain.SetLightmapSize(16);
    EXPECT_EQ(terrain.GetLightmapSize(), 1024);
}

TEST_F(TerrainManagerTest, DetailDensityIsHeldBetweenZeroAndOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN needs its own case because it compares false with both limits, so a clamp made of "below
    // 0" and "above 1" tests alone would let it through. It follows 0.25 in the list, so the
    // expected 0 also shows that NaN replaces the old value and is not just ignored.
    const std::pair<float, float> cases[] = {{-0.5f, 0.0f}, {3.0f, 1.0f}, {0.25f, 0.25f}, {nan, 0.0f},
                                             {std::numeric_limits<float>::infinity(), 1.0f}};
    TerrainInstance terrain(nullptr);
    for (auto [set, stored] : cases)
    {
        terrain.SetDetailObjectDensity(set);
        EXPECT_EQ(terrain.GetDetailObjectDensity(), stored) << "set " << set;
    }
}

TEST_F(TerrainManagerTest, EnablingMakesTheGameObjectAUserOfItsTerrainData)
{
    TerrainData& data = MakeSlope();
    TerrainChangeRecorder& user = MakeUser("terrain");
    TerrainInstance terrain(&user.GetGameObject());
    // The data is set before enabling, since OnEnable registers with the terrain data the instance
    // holds at that moment.
    terrain.SetTerrainData(PPtr<TerrainData>(&data));
    terrain.OnEnable();
    EXPECT_TRUE(data.HasUser(&user.GetGameObject()));
    data.UpdateUsers(TerrainData::Heightmap);
    // The recorder sits on the game object, which is the registered user. Comparing the whole list
    // shows that exactly one message arrived and that enabling sent none of its own.
    EXPECT_EQ(user.received, std::vector<int>{TerrainData::Heightmap});
    terrain.OnDisable();
    EXPECT_FALSE(data.HasUser(&user.GetGameObject()));
}

TEST_F(TerrainManagerTest, ChangeFlagsWaitForTheNextCullingExceptAFullFlush)
{
    TerrainInstance terrain(nullptr);
    terrain.OnTerrainChanged(TerrainData::Heightmap);
    // Flags from separate calls are combined, so the second change must not replace the heightmap
    // flag still waiting from the first.
    terrain.OnTerrainChanged(TerrainData::TreeInstances | TerrainData::WillBeDestroyed);
    EXPECT_EQ(terrain.GetDirtyFlags(),
              TerrainData::Heightmap | TerrainData::TreeInstances | TerrainData::WillBeDestroyed);
    // A full flush acts at once and adds nothing.
    terrain.OnTerrainChanged(TerrainData::FlushEverythingImmediately | TerrainData::DelayedHeightmapUpdate);
    // Only the bit passed along with the full flush is tested here; what becomes of the flags set
    // earlier is left open until FlushDirty.
    EXPECT_EQ(terrain.GetDirtyFlags() & TerrainData::DelayedHeightmapUpdate, 0);
    terrain.FlushDirty();
    EXPECT_EQ(terrain.GetDirtyFlags(), 0);
}

TEST_F(TerrainManagerTest, ADestroyedTerrainIsNoLongerAnyonesNeighbour)
{
    // The culling of every later frame follows these links; a destroyed
    // terrain must not be reached through them.
    TerrainInstance centre(nullptr), kept(nullptr);
    // On the heap, so that it can be destroyed while the two terrains linking to it live on.
    TerrainInstance* gone = new TerrainInstance(nullptr);
    // The arguments run left, top, right, bottom. The same terrain is given on two sides, so
    // clearing must not stop at the first match.
    centre.SetNeighbors(gone, &kept, gone, nullptr);
    // This link is one-way: gone does not name kept as a neighbour. Walking gone's own links would
    // therefore miss it, and kept would hold a dangling pointer.
    kept.SetNeighbors(nullptr, nullptr, nullptr, gone);
    gone->SetNeighbors(&centre, nullptr, nullptr, nullptr);
    delete gone;
    EXPECT_EQ(centre.GetLeft(), nullptr);
    EXPECT_EQ(centre.GetTop(), &kept);
    EXPECT_EQ(centre.GetRight(), nullptr);
    EXPECT_EQ(centre.GetBottom(), nullptr);
    EXPECT_EQ(kept.GetBottom(), nullptr);
}

TEST_F(TerrainManagerTest, TheManagerKeepsEachTerrainOnceAndTheLastAddedActive)
{
    ITerrainManager* manager = GetITerrainManager();
    ASSERT_NE(manager, nullptr) << "installed with the terrain classes";
    TerrainInstance a(nullptr), b(nullptr);
    manager->AddTerrainAndSetActive(&a);
    manager->AddTerrainAndSetActive(&b);
    // Adding a terrain again makes it active but neither repeats nor moves it: the list stays a, b
    // while the active terrain goes from b back to a.
    manager->AddTerrainAndSetActive(&a);
    EXPECT_EQ(manager->GetActiveTerrains(), (ITerrainManager::TerrainList{&a, &b}));
    EXPECT_EQ(manager->GetActiveTerrain(), &a);
    // Removing another terrain leaves the active one.
    manager->RemoveTerrain(&b);
    EXPECT_EQ(manager->GetActiveTerrain(), &a);
    // Removing a terrain that is no longer listed must change nothing.
    manager->RemoveTerrain(&b);
    EXPECT_EQ(manager->GetActiveTerrains(), ITerrainManager::TerrainList{&a});
    // With the last terrain removed, the manager holds no pointer to a or b, which live on this
    // test's stack.
    manager->RemoveTerrain(&a);
    EXPECT_EQ(manager->GetActiveTerrain(), nullptr);
    EXPECT_TRUE(manager->GetActiveTerrains().empty());
}

TEST_F(TerrainManagerTest, HeightQueriesHoldOnlyOverTheTerrain)
{
    ITerrainManager* manager = GetITerrainManager();
    ASSERT_NE(manager, nullptr);
    TerrainData& data = MakeSlope();
    // The terrain covers x from 100 to 116 and z from 50 to 66, and its base height of 3 is part
    // of the result.
    const Vector3f at(100.0f, 3.0f, 50.0f);
    struct Case
    {
        float x, z;
        bool found;
    };
    // The slope's top is 16 · 2000 / 32767 · 8 metres at the far side.
    const float top = 3.0f + 32000.0f / 32767.0f * 8.0f;
    // Both borders belong to the terrain, so the corners (100, 50) and (116, 66) are found while a
    // centimetre beyond is not. Halfway, at x = 108, the expected height is 3 + 7.81 / 2, about
    // 6.91.
    const Case cases[] = {{100.0f, 50.0f, true}, {116.0f, 66.0f, true}, {108.0f, 58.0f, true},
                          {116.01f, 60.0f, false}, {99.99f, 60.0f, false}, {108.0f, 66.01f, false}};
    for (const Case& c : cases)
    {
        // No point of this terrain lies below 3, so −1 can only mean that the query left the value
        // alone.
        float height = -1.0f;
        EXPECT_EQ(manager->GetInterpolatedHeight(&data, at, Vector3f(c.x, 0.0f, c.z), height), c.found)
            << c.x << ", " << c.z;
        if (c.found)
            EXPECT_NEAR(height, 3.0f + (top - 3.0f) * (c.x - 100.0f) / 16.0f, 1e-3f) << c.x << ", " << c.z;
        else
            EXPECT_EQ(height, -1.0f) << "untouched off the terrain";
    }
    float height = -1.0f;
    EXPECT_FALSE(manager->GetInterpolatedHeight(nullptr, at, at, height));
    // The query takes other kinds of object too, and has to turn down one that is not terrain
    // data.
    Vexel::GameObject& other = *NewObject<Vexel::GameObject>();
    EXPECT_FALSE(manager->GetInterpolatedHeight(&other, at, at, height));
    // A NaN position is off every terrain, not a NaN height.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The z given is on the terrain, so x alone must cause the refusal. NaN is neither below the
    // lower border nor above the upper one, so a test for being outside would not catch it.
    EXPECT_FALSE(manager->GetInterpolatedHeight(&data, at, Vector3f(nan, 0.0f, 50.0f), height));
    EXPECT_EQ(height, -1.0f);
}

TEST_F(TerrainManagerTest, SampledHeightsAreRelativeToTheTerrain)
{
    TerrainData& data = MakeSlope();
    TerrainInstance terrain(nullptr);
    EXPECT_EQ(terrain.SampleHeight(Vector3f(8.0f, 0.0f, 8.0f)), 0.0f) << "no terrain data";
    terrain.SetTerrainData(PPtr<TerrainData>(&data));
    const float top = 32000.0f / 32767.0f * 8.0f;
    // The y of the position plays no part: 100 still gives the slope's height. With x = 8 and z =
    // 3 the result is half the top, about 3.91; swapped axes would give about 1.46.
    EXPECT_NEAR(terrain.SampleHeight(Vector3f(8.0f, 100.0f, 3.0f)), top / 2.0f, 1e-3f);
    // x = 16 is the last sample column, which still has to be read as part of the terrain.
    EXPECT_NEAR(terrain.SampleHeight(Vector3f(16.0f, 0.0f, 0.0f)), top, 1e-3f);
}
}
