// The engine side of navigation: the layer table, the mesh asset's stored
// form and its refusal of damaged images, the settings handing the mesh to
// the manager, and obstacles that cut holes the paths go round.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Navigation/Crowd.h"
#include "Runtime/Navigation/HeightMeshQuery.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshAsset.h"
#include "Runtime/Navigation/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshLayers.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshQuery.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/NavigationRegistration.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Tests/Runtime/Navigation/NavTestMeshes.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredObjectStreams.h"

// The engine hands its modules a context it never looks into; the test makes
// one to call the module's class list with.
class ClassRegistrationContext
{
};

namespace file_Tests_Runtime_Navigation_NavEngineTests
{
// Each test builds its own scene from the helpers below: one of them makes a mesh and awakes the
// settings, which hands the mesh to the manager, and agents, obstacles and links then join as
// their game objects are activated. A test that activates them first, before any mesh is there, is
// checking that very case. The queries at the end of the path go through GetNavMeshManager(), so
// they see the mesh as carving and links have left it.
class NavEngineTest : public ObjectModelTest
{
protected:
    // The mesh asset, agents, links and obstacles are made by the tests.
    void RegisterTestClasses() override { RegisterNavMeshModuleOnlyClasses(); }

    // The navigation classes come with the engine's own.
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Vexel::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Vexel::GameObject::InitializeMessageHandlers();
        ComponentRequirements::StaticInitialize();
        InitComponentRequirements();
        // The helpers use GetNavMeshManager() without checking it, so a missing manager has to
        // stop the test here. A fatal failure in SetUp keeps the test body from running.
        ASSERT_NE(GetNavMeshManager(), nullptr);
    }

    void TearDown() override
    {
        // The two context pointers are process-wide state. They go back to null after the base
        // tear-down, so the next test does not start with settings or a layer table left by this
        // one. StaticDestroy pairs with the StaticInitialize in SetUp.
        ObjectModelTest::TearDown();
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kNavMeshLayers, nullptr);
        ComponentRequirements::StaticDestroy();
    }

    // A 20 × 20 room of 4 × 4 tiles, as a baked asset.
    NavMesh& MakeRoomAsset()
    {
        // The asset comes back holding its stored image and no live mesh. In a scene the awake of
        // the settings builds the live mesh; a test that uses the asset alone has to call
        // AwakeFromLoad or Create itself.
        NavMesh& asset = *NewObject<NavMesh>();
        const std::vector<unsigned char> set = navtest::RoomTileSet(map);
        asset.SetMeshData(std::vector<uint8_t>(set.begin(), set.end()));
        return asset;
    }

    // The settings of a scene whose mesh is the room, awoken.
    NavMeshSettings& MakeRoomScene()
    {
        NavMeshSettings& settings = *NewObject<NavMeshSettings>();
        // The settings are in the context and hold their mesh before they awake, because the awake
        // is the step that builds the live mesh and gives it to the manager. The manager's crowd
        // is there as soon as this helper returns.
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, &settings);
        settings.SetNavMesh(&MakeRoomAsset());
        settings.AwakeFromLoad(kDefaultAwakeFromLoad);
        return settings;
    }

    // The game object stays inactive until its transform and carving flag are set, because
    // Activate is when the obstacle joins either the crowd or the carving system. The size is left
    // at its default of radius 0.5 and height 2; a test may still change it afterwards, as the
    // hole is cut at the next carve and not here.
    NavMeshObstacle& MakeObstacle(const Vector3f& position, bool carve)
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName("obstacle");
        Vexel::AddComponent(go, Transform::kClassID, nullptr, nullptr);
        go.QueryComponent<Transform>()->SetPosition(position);
        NavMeshObstacle& obstacle =
            *static_cast<NavMeshObstacle*>(Vexel::AddComponent(go, NavMeshObstacle::kClassID, nullptr, nullptr));
        obstacle.SetCarving(carve);
        go.Activate();
        return obstacle;
    }

    // Position and scale are set before Activate, since that is when the agent looks for the mesh
    // under it and takes its size into the crowd. A position far from the mesh gives an agent
    // whose crowd handle stays -1, so a test that needs a crowd agent should check the handle.
    NavMeshAgent& MakeAgent(const Vector3f& position, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName("agent");
        Vexel::AddComponent(go, Transform::kClassID, nullptr, nullptr);
        go.QueryComponent<Transform>()->SetPosition(position);
        go.QueryComponent<Transform>()->SetLocalScale(scale);
        NavMeshAgent& agent =
            *static_cast<NavMeshAgent*>(Vexel::AddComponent(go, NavMeshAgent::kClassID, nullptr, nullptr));
        go.Activate();
        return agent;
    }

    // The tolerance holds for each axis by itself, not for the distance between the points.
    static void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance);
        EXPECT_NEAR(expected.y, actual.y, tolerance);
        EXPECT_NEAR(expected.z, actual.z, tolerance);
    }

    // Takes the common base, so agents and obstacles go through one helper. The transform is not
    // checked for null: the helpers that make these components add a Transform to the game object
    // first.
    static Transform& TransformOf(Behaviour& component)
    {
        return *component.GetGameObject().QueryComponent<Transform>();
    }

    // Whether a point of the manager's mesh has a polygon right under it.
    static bool OnMesh(float x, float z)
    {
        const dtNavMeshQuery* query = GetNavMeshManager()->GetInternalNavMeshQuery();
        const dtQueryFilter filter;
        // The search box reaches only 0.05 to either side in x and z, so that polygons round the
        // edge of a hole do not answer for a point in its middle. It reaches 1 up and down, which
        // is ample for these meshes at height 0. The reference stays 0 when nothing is found.
        const float p[3] = {x, 0, z}, small[3] = {0.05f, 1.0f, 0.05f};
        dtPolyRef ref = 0;
        float pt[3];
        query->findNearestPoly(p, small, &filter, &ref, pt);
        return ref != 0;
    }

    // A whole search, run as one slice.
    static dtStatus FindPath(dtNavMeshQuery& q, dtPolyRef start, dtPolyRef end, const float* a, const float* b,
                             const dtQueryFilter& filter, dtPolyRef* path, int* count, int max)
    {
        // A search that cannot start is reported at once, and path and count are then left as the
        // caller set them. Callers start count at 0 for that reason.
        if (dtStatusFailed(q.initSlicedFindPath(start, end, a, b, &filter)))
            return DT_FAILURE;
        q.updateSlicedFindPath(1 << 20, nullptr);
        // The status is passed on whole. A path that ends short of its goal succeeds with
        // DT_PARTIAL_RESULT set beside the success bit, so a caller comparing with DT_SUCCESS
        // accepts only a path that arrives, while dtStatusSucceed lets both through.
        return q.finalizeSlicedFindPath(path, count, max);
    }

    // Two islands of one tile each, a wall along the left one's last
    // column, as the scene's mesh.
    NavMeshSettings& MakeIslandScene()
    {
        // Cells are one unit wide, so each row is walkable from x = 0 to 4, blocked from 4 to 5
        // and walkable again from 5 to 10. The tile border lies at x = 5, right behind the wall.
        // Links in these tests run from x = 3.5 to 5.5 or beyond, from one tile into the other.
        map.rows.assign(5, "....#.....");
        map.cellsPerTileX = 5;
        map.cellsPerTileZ = 5;
        NavMesh& asset = *NewObject<NavMesh>();
        const std::vector<unsigned char> set = navtest::MakeTileSet(map, 2, 1);
        asset.SetMeshData(std::vector<uint8_t>(set.begin(), set.end()));
        NavMeshSettings& settings = *NewObject<NavMeshSettings>();
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, &settings);
        settings.SetNavMesh(&asset);
        settings.AwakeFromLoad(kDefaultAwakeFromLoad);
        return settings;
    }

    // Each link end is a game object of its own, so a test can move or destroy one end without
    // touching the other or the link. The returned reference must not be used once that object is
    // destroyed.
    Transform& MakePoint(const Vector3f& position)
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName("point");
        Vexel::AddComponent(go, Transform::kClassID, nullptr, nullptr);
        go.QueryComponent<Transform>()->SetPosition(position);
        go.Activate();
        return *go.QueryComponent<Transform>();
    }

    // A link from start to end, made when its game object becomes active.
    OffMeshLink& MakeLink(Transform& start, Transform& end, const std::function<void(OffMeshLink&)>& setUp = {})
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName("link");
        Vexel::AddComponent(go, Transform::kClassID, nullptr, nullptr);
        OffMeshLink& link =
            *static_cast<OffMeshLink*>(Vexel::AddComponent(go, OffMeshLink::kClassID, nullptr, nullptr));
        link.SetStart(&start);
        link.SetEnd(&end);
        // The extra set-up has to run before Activate, because the link is put into the mesh
        // during activation. A forbidden layer or a missing end set any later would meet a link
        // that had already been made.
        if (setUp)
            setUp(link);
        go.Activate();
        return link;
    }

    // Whether the manager's mesh has a way from a to b (not a partial one).
    static bool HasWay(const Vector3f& a, const Vector3f& b, dtPolyRef through = 0)
    {
        // The sliced search keeps its progress inside the query, so it needs a query it can
        // change, and the manager hands out a const one. The search here runs from start to finish
        // in one call and leaves nothing for a later call to continue.
        dtNavMeshQuery& q = const_cast<dtNavMeshQuery&>(*GetNavMeshManager()->GetInternalNavMeshQuery());
        const dtQueryFilter filter;
        const float ext[3] = {0.5f, 1, 0.5f};
        dtPolyRef start = 0, end = 0, path[64];
        float pt[3];
        // The address of x stands for an array of three floats, which relies on Vector3f holding
        // x, y and z one after the other.
        q.findNearestPoly(&a.x, ext, &filter, &start, pt);
        q.findNearestPoly(&b.x, ext, &filter, &end, pt);
        int count = 0;
        if (FindPath(q, start, end, &a.x, &b.x, filter, path, &count, 64) != DT_SUCCESS)
            return false;
        // A through of 0 asks for any complete way. Otherwise the reference has to be one of the
        // path's entries: a link takes an entry of its own between the polygon it leaves and the
        // polygon it lands on.
        return through == 0 || std::find(path, path + count, through) != path + count;
    }

    // The grid the current mesh was built from. Tile sets are built from it as separate bytes, so
    // a change made here later does not reach a mesh that already exists; a test that wants
    // another shape sets the grid first and builds afterwards.
    navtest::GridMap map;
};

TEST_F(NavEngineTest, LayerTableDefaultsCostsAndFieldNames)
{
    NavMeshLayers& layers = *NewObject<NavMeshLayers>();
    layers.GetLayer(5).name = "Mud";
    // The name and the cost are both changed so that the reset can be seen to treat them
    // differently: the name is kept, and the cost of 7 is expected to be back at 1 in the table
    // below.
    layers.GetLayer(5).cost = 7.0f;
    layers.Reset();
    EXPECT_EQ(layers.GetLayer(0).name, "Default");
    EXPECT_EQ(layers.GetLayer(1).name, "Not Walkable");
    EXPECT_EQ(layers.GetLayer(2).name, "Jump");
    EXPECT_EQ(layers.GetLayer(5).name, "Mud"); // user names survive a reset
    // Index 2, the jump layer, is the one that costs 2 after a reset. Index 5 is the layer that
    // was given 7 above.
    const float costs[] = {1, 1, 2, 1, 1, 1};
    for (unsigned int i = 0; i < 6; ++i)
        EXPECT_EQ(layers.GetLayerCost(i), costs[i]) << i;
    EXPECT_EQ(layers.GetLayerCost(31), 1.0f);
    EXPECT_EQ(layers.GetLayer(0).editType, 2);
    EXPECT_EQ(layers.GetLayer(1).editType, 0);
    EXPECT_EQ(layers.GetLayer(9).editType, 3);
    {
        ScopedLogCapture log;
        // Valid indices run from 0 to 31. Index 31 still answers with a real cost just above, and
        // 32 is the first one past the end: it gives 0 and exactly one message.
        EXPECT_EQ(layers.GetLayerCost(32), 0.0f);
        EXPECT_EQ(log.Count("Index out of bounds"), 1);
    }

    TypeTree tree;
    GenerateTypeTree(layers, &tree);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name);
    // The tree may list other fields ahead of the layers, so the 32 layers are counted from the
    // end. The assertion has to come first, because the subtraction below is unsigned and would
    // wrap round to a huge index with fewer than 32 children.
    ASSERT_GE(names.size(), 32u);
    const size_t first = names.size() - 32;
    EXPECT_EQ(names[first + 0], "Built-in Layer 0");
    EXPECT_EQ(names[first + 2], "Built-in Layer 2");
    // The first three layers are built in and the user numbering starts after them, so layer 3 is
    // user layer 0 and layer 31 is user layer 31 - 3 = 28.
    EXPECT_EQ(names[first + 3], "User Layer 0");
    EXPECT_EQ(names[first + 31], "User Layer 28");

    // The table round-trips through its stored form.
    layers.GetLayer(4).name = "Sand";
    layers.GetLayer(4).cost = 3.5f;
    NavMeshLayers& copy = *NewObject<NavMeshLayers>();
    ReadStoredObject(WriteStoredObject(layers), copy);
    EXPECT_EQ(copy.GetLayer(4).name, "Sand");
    EXPECT_EQ(copy.GetLayerCost(4), 3.5f);
    EXPECT_EQ(copy.GetLayerCost(2), 2.0f);
    EXPECT_EQ(copy.GetLayer(1).name, "Not Walkable");
}

TEST_F(NavEngineTest, GeneratedMeshAssetRoundTripsAndBuildsItsLiveMesh)
{
    NavMesh& asset = MakeRoomAsset();
    HeightmapData terrain;
    terrain.position = Vector3f(1, 2, 3);
    // Just the stored identifier is compared later, so any live object can play the terrain here,
    // and the asset points at itself.
    terrain.terrainData = PPtr<Object>(asset.GetInstanceID());
    asset.GetHeightmaps().push_back(terrain);
    const std::vector<uint8_t> stored = WriteStoredObject(asset);

    NavMesh& loaded = *NewObject<NavMesh>();
    ReadStoredObject(stored, loaded);
    EXPECT_EQ(loaded.GetMeshData(), asset.GetMeshData());
    ASSERT_EQ(loaded.GetHeightmaps().size(), 1u);
    EXPECT_EQ(loaded.GetHeightmaps()[0].position.y, 2.0f);
    EXPECT_EQ(loaded.GetHeightmaps()[0].terrainData.GetInstanceID(), asset.GetInstanceID());
    // Writing the loaded copy again has to give the same bytes. That catches a field that is
    // stored but not read back, even when no check above names it.
    EXPECT_EQ(WriteStoredObject(loaded), stored);

    // Reading fills in the stored fields and builds nothing; the live mesh and its query appear
    // with the awake that follows.
    EXPECT_EQ(loaded.GetInternalNavMesh(), nullptr);
    loaded.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(loaded.GetInternalNavMesh(), nullptr);
    ASSERT_NE(loaded.GetInternalQuery(), nullptr);
    // The room is 20 units wide and cut into four tiles each way, so there are 16 tiles of 5 units
    // each. Later tests rely on this: tile (2, 2), for example, starts at x = 10, z = 10.
    EXPECT_EQ(loaded.GetInternalNavMesh()->getTileCount(), 16);
    EXPECT_FLOAT_EQ(loaded.GetWalkableRadius(), loaded.GetInternalNavMesh()->getTile(0)->header->walkableRadius);

    // The live mesh answers path queries from corner to corner.
    const dtQueryFilter filter;
    const float a[3] = {0.5f, 0, 0.5f}, b[3] = {19.5f, 0, 19.5f}, ext[3] = {0.5f, 1, 0.5f};
    dtPolyRef start = 0, end = 0, path[64];
    float pt[3];
    loaded.GetInternalQuery()->findNearestPoly(a, ext, &filter, &start, pt);
    loaded.GetInternalQuery()->findNearestPoly(b, ext, &filter, &end, pt);
    int count = 0;
    EXPECT_EQ(FindPath(*loaded.GetInternalQuery(), start, end, a, b, filter, path, &count, 64), DT_SUCCESS);
    // The last polygon is the one under the goal, so the path really arrives and does not just
    // stop at its nearest point.
    EXPECT_EQ(path[count - 1], end);

    // Creating again starts from the image: the same tiles, nothing kept twice.
    loaded.Create();
    EXPECT_EQ(loaded.GetInternalNavMesh()->getTileCount(), 16);
    loaded.Cleanup();
    EXPECT_EQ(loaded.GetInternalNavMesh(), nullptr);
    EXPECT_EQ(loaded.GetInternalQuery(), nullptr);
}

TEST_F(NavEngineTest, DamagedMeshAssetsAreRefusedWithAMessage)
{
    const std::vector<unsigned char> set = navtest::RoomTileSet(map);
    const std::vector<uint8_t> good(set.begin(), set.end());
    struct Case
    {
        const char* name;
        // The changes work on the image's layout: 40 bytes of header, then for each tile a 4-byte
        // reference, a 4-byte size and the tile's data. Byte 44 is therefore the size of the first
        // tile, 4 bytes into the first record, and an image cut to 20 bytes ends inside the
        // header.
        std::function<void(std::vector<uint8_t>&)> apply;
    } cases[] = {
        {"wrong magic", [](auto& s) { s[0] ^= 0xff; }},
        {"wrong version", [](auto& s) { s[4] = 99; }},
        {"a tile claiming a huge size", [](auto& s) { const int n = 1 << 30; std::memcpy(s.data() + 44, &n, 4); }},
        {"cut inside a tile", [](auto& s) { s.resize(s.size() / 2); }},
        {"cut inside the header", [](auto& s) { s.resize(20); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy of the good image, so the damage does not add up from
        // case to case and the message belongs to this one change.
        std::vector<uint8_t> data = good;
        c.apply(data);
        NavMesh& asset = *NewObject<NavMesh>();
        asset.SetMeshData(data);
        ScopedLogCapture log;
        asset.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(asset.GetInternalNavMesh(), nullptr);
        EXPECT_EQ(asset.GetInternalQuery(), nullptr);
        // A refused image must leave neither mesh nor query and be reported exactly once; a second
        // message would mean that the failure is passed on and logged again further out.
        EXPECT_EQ(log.Count("Creating NavMesh failed"), 1);
    }
    // An empty image and an image of no tiles are meshless without a word.
    std::vector<uint8_t> none(good.begin(), good.begin() + 40);
    // The tile count sits at byte 8. Set to 0 it agrees with the 40 bytes kept above, which hold a
    // header and no tile record, so this image is complete and not cut short.
    const int zero = 0;
    std::memcpy(none.data() + 8, &zero, 4);
    for (const std::vector<uint8_t>& data : {std::vector<uint8_t>(), none})
    {
        NavMesh& asset = *NewObject<NavMesh>();
        asset.SetMeshData(data);
        ScopedLogCapture log;
        asset.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(asset.GetInternalNavMesh(), nullptr);
        EXPECT_TRUE(log.Lines().empty());
    }
    // The undamaged image builds: the table checks damage, not the builder.
    NavMesh& asset = *NewObject<NavMesh>();
    // Without this control, every refusal above could just as well come from a test image that
    // never loads.
    asset.SetMeshData(good);
    asset.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_NE(asset.GetInternalNavMesh(), nullptr);
}

TEST_F(NavEngineTest, SettingsHandTheSceneMeshToTheManager)
{
    NavMeshManager& manager = *GetNavMeshManager();
    // These settings have no mesh and are not put into the context. Awaking them shows what the
    // manager holds without a scene mesh, before the real scene replaces that state.
    NavMeshSettings& empty = *NewObject<NavMeshSettings>();
    empty.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(manager.GetCrowd(), nullptr);
    EXPECT_NE(manager.GetCarvingSystem(), nullptr); // carving exists once initialised, mesh or not
    EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);

    NavMeshSettings& settings = MakeRoomScene();
    ASSERT_NE(manager.GetCrowd(), nullptr);
    EXPECT_EQ(manager.GetInternalNavMesh(), settings.GetInternalNavMesh());
    // The sampling sets 1 to 4 of obstacle avoidance.
    EXPECT_EQ(manager.GetCrowd()->getObstacleAvoidanceParams(1)->adaptiveDepth, 1);
    EXPECT_EQ(manager.GetCrowd()->getObstacleAvoidanceParams(3)->adaptiveDivs, 7);
    EXPECT_EQ(manager.GetCrowd()->getObstacleAvoidanceParams(4)->adaptiveRings, 3);

    // Cleaning up another mesh leaves the crowd; the scene's own drops it.
    NavMesh& other = MakeRoomAsset();
    // This asset gets a live mesh of its own but is not the one the settings hold. Its clean-up
    // must compare itself with the scene's mesh before the crowd is dropped.
    other.Create();
    other.Cleanup();
    EXPECT_NE(manager.GetCrowd(), nullptr);
    settings.GetNavMesh()->Cleanup();
    // The crowd works on the live mesh, so it has to go when that mesh goes. The settings still
    // hold the asset afterwards, but there is no live mesh behind it: the getter gives null and a
    // change to a link's access is refused with false.
    EXPECT_EQ(manager.GetCrowd(), nullptr);
    EXPECT_EQ(settings.GetInternalNavMesh(), nullptr);
    EXPECT_FALSE(settings.SetOffMeshPolyAccess(1, true));
}

TEST_F(NavEngineTest, CrowdObstacleFollowsItsTransformAndScale)
{
    MakeRoomScene();
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(5, 0, 5), false);
    ASSERT_NE(obstacle.GetCrowdHandle(), -1);
    EXPECT_EQ(obstacle.GetCarveHandle(), -1);
    TransformOf(obstacle).SetLocalScale(Vector3f(1, 2, 3));
    const Vector3f dims = obstacle.GetScaledDimensions();
    // The radius scales with the larger of the x and z scales and the height with the y scale: 0.5
    // × max(1, 3) = 1.5 and 2 × 2 = 4. The scales differ on every axis, so a mix-up between them
    // would show.
    EXPECT_FLOAT_EQ(dims.x, 1.5f);
    EXPECT_FLOAT_EQ(dims.y, 4.0f);
    obstacle.SetRadius(-3.0f);
    // A negative radius is raised to a tiny positive one, so the size stays above zero for the
    // code that uses it.
    EXPECT_EQ(obstacle.GetRadius(), 1e-5f);

    // Turning carving on moves it from the crowd to the carving system
    // and asks for a rebuild.
    const int handle = obstacle.GetCrowdHandle();
    obstacle.SetCarving(true);
    EXPECT_EQ(obstacle.GetCrowdHandle(), -1);
    EXPECT_EQ(obstacle.GetCarveHandle(), 0);
    EXPECT_TRUE(obstacle.NeedsRebuild());
    obstacle.SetCarving(false);
    EXPECT_EQ(obstacle.GetCarveHandle(), -1);
    // The obstacle is in one system at a time. Going back to the crowd gives it the same handle as
    // before, since its slot was freed by the switch and nothing else took it in between.
    EXPECT_EQ(obstacle.GetCrowdHandle(), handle);
}

TEST_F(NavEngineTest, MoveThresholdDecidesWhenAnObstacleIsCarvedAgain)
{
    MakeRoomScene();
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(10, 0, 10), true);
    obstacle.SetMoveThreshold(0.5f);
    NavMeshCarveData data;
    // This call marks the present place as the carved one and fills in the data for the cut. From
    // here on a rebuild is asked for only when the obstacle has moved far enough from this place.
    obstacle.WillRebuildNavmesh(data);
    EXPECT_FALSE(obstacle.NeedsRebuild());
    TransformOf(obstacle).SetPosition(Vector3f(10.4f, 0, 10));
    EXPECT_FALSE(obstacle.NeedsRebuild());
    TransformOf(obstacle).SetPosition(Vector3f(10.6f, 0, 10));
    // The distance is measured from the place last carved, not from the last position. At x = 10.4
    // the obstacle is 0.4 away, under the threshold of 0.5; at 10.6 it is 0.6 away, although this
    // second step alone was just 0.2.
    EXPECT_TRUE(obstacle.NeedsRebuild());
    // The data is a snapshot: the obstacle has moved on to 10.6, and the copied matrix still holds
    // the x of 10 from the time of the call. Elements 12 to 14 of the matrix are its translation.
    EXPECT_FLOAT_EQ(data.transform.m_Data[12], 10.0f);
    EXPECT_EQ(data.size.x, 0.5f); // no bounds: radius, height, radius
    EXPECT_EQ(data.size.y, 2.0f);
}

TEST_F(NavEngineTest, CarvingObstacleCutsItsHoleAndTheHoleClosesWhenItGoes)
{
    MakeRoomScene();
    NavMeshManager& manager = *GetNavMeshManager();
    ASSERT_TRUE(OnMesh(10.0f, 10.5f));
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(10, 0, 10.5f), true);
    // The size is changed after the obstacle has joined the carving system and before the first
    // carve, so the hole is cut with these values. The box then covers x from 9 to 11 and z from
    // 9.5 to 11.5.
    obstacle.SetRadius(1.0f);
    obstacle.SetHeight(1.0f);

    // A frame of no time still carves.
    manager.Update(0.0f);
    EXPECT_FALSE(OnMesh(10.0f, 10.5f));
    EXPECT_TRUE(OnMesh(4.0f, 4.0f));
    // Nothing moved: a second frame restores nothing.
    const dtNavMesh* mesh = manager.GetInternalNavMesh();
    // A tile's reference contains its salt, which changes when the tile is removed and added
    // again. An unchanged reference therefore shows that the second carve left the tile alone,
    // even if the polygons would have come out the same.
    const dtTileRef before = mesh->getTileRef(mesh->getTileAt(2, 2, 0));
    EXPECT_FALSE(manager.UpdateCarving());
    EXPECT_EQ(mesh->getTileRef(mesh->getTileAt(2, 2, 0)), before);

    // A path across the hole goes round it.
    dtNavMeshQuery* query = dtAllocNavMeshQuery(mesh, 2048);
    const dtQueryFilter filter;
    const float a[3] = {5.0f, 0, 10.5f}, b[3] = {15.0f, 0, 10.5f}, ext[3] = {0.5f, 1, 0.5f};
    // Gives the largest distance in z between the path's corners and the straight line at z =
    // 10.5. The start and end polygons are looked up on every call, because carving replaces tiles
    // and makes the references into them stale; the query itself can be kept, as it reads the same
    // mesh.
    auto wayRound = [&]() {
        dtPolyRef start = 0, end = 0, path[256];
        float pt[3];
        query->findNearestPoly(a, ext, &filter, &start, pt);
        query->findNearestPoly(b, ext, &filter, &end, pt);
        int count = 0;
        EXPECT_TRUE(dtStatusSucceed(FindPath(*query, start, end, a, b, filter, path, &count, 256)));
        float corners[32 * 3];
        unsigned char flags[32];
        dtPolyRef refs[32];
        int ncorners = 0;
        query->findStraightPath(a, b, path, count, corners, flags, refs, &ncorners, 32);
        // The start and the goal lie on the line and add 0, so a straight path gives about 0 and
        // any larger value comes from a corner of the detour.
        float farthest = 0.0f;
        for (int i = 0; i < ncorners; ++i)
            farthest = std::max(farthest, std::fabs(corners[i * 3 + 2] - 10.5f));
        return farthest;
    };
    EXPECT_GT(wayRound(), 1.0f); // round the box grown by the agent radius

    // The obstacle moves away: its old place is restored, its new one cut.
    TransformOf(obstacle).SetPosition(Vector3f(16, 0, 16));
    EXPECT_TRUE(manager.UpdateCarving());
    EXPECT_TRUE(OnMesh(10.0f, 10.5f));
    EXPECT_FALSE(OnMesh(16.0f, 16.0f));
    EXPECT_LT(wayRound(), 1e-3f); // straight across again
    // The query points into the scene's mesh, so it is freed inside the test, before the tear-down
    // ends the scene.
    dtFreeNavMeshQuery(query);

    // Gone: the hole closes at the next carve, with no other change.
    DestroyObjectHighLevel(&obstacle.GetGameObject());
    // The obstacle no longer exists at this point, so the carving system must have kept the bounds
    // of its last cut to know which tiles to restore. The final call then finds nothing left to do
    // and returns false.
    EXPECT_TRUE(manager.UpdateCarving());
    EXPECT_TRUE(OnMesh(16.0f, 16.0f));
    EXPECT_EQ(manager.GetCarvingSystem()->GetObstacleCount(), 0u);
    EXPECT_FALSE(manager.UpdateCarving());
}

TEST_F(NavEngineTest, CarvingReachesTilesInSlotsAfterAnEmptyRecord)
{
    // The room's image with record 5 left empty (no reference, no data),
    // which loading skips: slot 5 stays free and the mesh holds 15 tiles
    // in slots 0 to 15.
    const std::vector<unsigned char> full = navtest::RoomTileSet(map);
    // The header is copied as it is, so its tile count still says 16 while just 15 records carry a
    // tile. That is why the loader walks over the empty record and the tiles after it keep their
    // slots.
    std::vector<unsigned char> set(full.begin(), full.begin() + 40);
    size_t offset = 40;
    for (int record = 0; record < 16; ++record)
    {
        int size = 0;
        std::memcpy(&size, full.data() + offset + 4, 4);
        if (record == 5)
            set.insert(set.end(), 8, 0);
        else
            set.insert(set.end(), full.begin() + offset, full.begin() + offset + 8 + size);
        // The offset follows the full image, so it moves past the whole of record 5 as well,
        // although just 8 zero bytes were written in its place. Without that, each later record
        // would be read from the wrong position.
        offset += 8 + size;
    }
    NavMesh& asset = *NewObject<NavMesh>();
    asset.SetMeshData(std::vector<uint8_t>(set.begin(), set.end()));
    NavMeshSettings& settings = *NewObject<NavMeshSettings>();
    SetManagerPtrInContext(ManagerContext::kNavMeshSettings, &settings);
    settings.SetNavMesh(&asset);
    settings.AwakeFromLoad(kDefaultAwakeFromLoad);
    const dtNavMesh* mesh = GetNavMeshManager()->GetInternalNavMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getTileCount(), 15);
    ASSERT_EQ(mesh->getTile(5)->header, nullptr);

    // An obstacle on the last tile (slot 15) cuts its hole there.
    ASSERT_TRUE(OnMesh(17.5f, 17.5f));
    // The last slot is 15 and the tile count is also 15, so a loop over the slots that stops at
    // the count would never reach this tile. The point (17.5, 17.5) lies in tile (3, 3), which is
    // slot 3 × 4 + 3 = 15.
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(17.5f, 0, 17.5f), true);
    obstacle.SetRadius(1.0f);
    obstacle.SetHeight(1.0f);
    EXPECT_TRUE(GetNavMeshManager()->UpdateCarving());
    EXPECT_FALSE(OnMesh(17.5f, 17.5f));
    // The neighbouring tile in x keeps its ground, so the hole was cut in the obstacle's own tile.
    EXPECT_TRUE(OnMesh(12.5f, 17.5f));
    // Gone: the tile comes back whole.
    DestroyObjectHighLevel(&obstacle.GetGameObject());
    EXPECT_TRUE(GetNavMeshManager()->UpdateCarving());
    EXPECT_TRUE(OnMesh(17.5f, 17.5f));
    EXPECT_EQ(mesh->getTileCount(), 15);
}

TEST_F(NavEngineTest, CarvingOrderAndRemovalKeepHandlesRight)
{
    MakeRoomScene();
    NavMeshCarving& carving = *GetNavMeshManager()->GetCarvingSystem();
    NavMeshObstacle& first = MakeObstacle(Vector3f(3, 0, 3), true);
    NavMeshObstacle& second = MakeObstacle(Vector3f(3, 0, 3), true);
    // The three obstacles take carve handles 0, 1 and 2 in the order they are made, and the checks
    // below name them by these numbers.
    NavMeshObstacle& third = MakeObstacle(Vector3f(1, 0, 8), true);
    second.SetRadius(2.0f);
    // The radius of the second obstacle is changed before this carve, so the order and the boxes
    // checked below already use the size of 2.
    ASSERT_TRUE(carving.CarveAsset(GetNavMeshSettingsPtr()->GetNavMesh()));
    // Same place: the larger first; smaller x before larger x.
    EXPECT_TRUE(carving.CarveDataSorter(1, 0));
    // The sorter is asked both ways round. A comparison that said true for both would not be a
    // strict order, and a sort must not be given one.
    EXPECT_FALSE(carving.CarveDataSorter(0, 1));
    EXPECT_TRUE(carving.CarveDataSorter(2, 0));

    // An obstacle whose box only touches the tile box is not chosen.
    std::vector<Matrix4x4f> transforms;
    std::vector<Vector3f> sizes;
    std::vector<MinMaxAABB> bounds;
    // The second obstacle stands at x = 3 with radius 2 and so covers x from 1 to 5. It shares a
    // plane with this box and no volume, and the other two end well before it.
    const MinMaxAABB touching(Vector3f(5, -1, 0), Vector3f(10, 1, 10)); // second's box ends at x = 5
    carving.CollectOverlappingCarveData(transforms, sizes, bounds, touching);
    EXPECT_TRUE(transforms.empty()) << transforms.size();
    const MinMaxAABB over(Vector3f(0, -1, 0), Vector3f(10, 1, 10));
    // The lists can be used again because the call before left them empty. All three are filled in
    // step: entry i of each belongs to the same obstacle.
    carving.CollectOverlappingCarveData(transforms, sizes, bounds, over);
    ASSERT_EQ(sizes.size(), 3u);
    // third (x = 1), then second (larger), then first.
    EXPECT_EQ(transforms[0].m_Data[12], 1.0f);
    EXPECT_EQ(sizes[1].x, 2.0f);
    EXPECT_EQ(transforms[2].m_Data[12], 3.0f);
    EXPECT_EQ(sizes[2].x, 0.5f);
    // The bounds belong to the second obstacle: 3 + 2 = 5.
    EXPECT_EQ(bounds[1].m_Max.x, 5.0f);

    // Removing the first moves the last into its place and its handle along.
    first.SetCarving(false);
    EXPECT_EQ(first.GetCarveHandle(), -1);
    // The first obstacle had handle 0 and the last entry, handle 2, fills its place. The third
    // obstacle must learn its new handle of 0, or it would later remove the wrong entry; the
    // second keeps 1.
    EXPECT_EQ(third.GetCarveHandle(), 0);
    EXPECT_EQ(second.GetCarveHandle(), 1);
    EXPECT_EQ(carving.GetInfo(0).obstacle, &third);
    // The hole of the removed obstacle is still in the mesh, so its bounds wait here for the next
    // carve. That carve restores the ground and empties the list.
    EXPECT_EQ(carving.GetOldCarveBoundsCount(), 1u);
    EXPECT_TRUE(carving.CarveAsset(GetNavMeshSettingsPtr()->GetNavMesh()));
    EXPECT_EQ(carving.GetOldCarveBoundsCount(), 0u);
}
TEST_F(NavEngineTest, AgentParametersFollowSettingsAndScale)
{
    MakeRoomScene();
    dtCrowd& crowd = *GetNavMeshManager()->GetCrowd();
    NavMeshAgent& agent = MakeAgent(Vector3f(3, 0, 3), Vector3f(2, 3, 1));
    ASSERT_NE(agent.GetCrowdHandle(), -1);
    // The scale is (2, 3, 1): the radius takes the larger of x and z, 0.5 × 2 = 1, and the height
    // takes y, 2 × 3 = 6.
    EXPECT_FLOAT_EQ(crowd.getAgent(agent.GetCrowdHandle())->params.radius, 1.0f);
    EXPECT_FLOAT_EQ(crowd.getAgent(agent.GetCrowdHandle())->params.height, 6.0f);
    const struct
    {
        int asked, crowdPriority;
    } priorities[] = {{120, 0}, {-5, 99}, {50, 49}};
    // The asked priority is brought into the range 0 to 99 and then turned round for the crowd:
    // 120 becomes 99 and then 0, -5 becomes 0 and then 99, and 50 gives 99 - 50 = 49.
    for (const auto& p : priorities)
    {
        agent.SetAvoidancePriority(p.asked);
        EXPECT_EQ(crowd.getAgent(agent.GetCrowdHandle())->params.priority, p.crowdPriority) << p.asked;
    }
    agent.SetSpeed(std::numeric_limits<float>::quiet_NaN());
    // A speed that is not a number reaches the crowd as 0. Were it passed on, it would spread
    // through every position computed from it.
    EXPECT_EQ(crowd.getAgent(agent.GetCrowdHandle())->params.maxSpeed, 0.0f);
    EXPECT_EQ(crowd.getAgent(agent.GetCrowdHandle())->params.updateFlags, 1 | 2 | 4);

    // Outside the crowd an agent refuses destinations with a message.
    agent.SetEnabled(false);
    // Disabling takes the agent out of the crowd at once, with no manager update in between.
    EXPECT_EQ(agent.GetCrowdHandle(), -1);
    ScopedLogCapture log;
    EXPECT_FALSE(agent.SetDestination(Vector3f(10, 0, 10)));
    EXPECT_EQ(log.Count("\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh."), 1);
}

TEST_F(NavEngineTest, AgentMovesAnnounceTheirTransformChangeToTheHierarchyBelow)
{
    MakeRoomScene();
    NavMeshManager& manager = *GetNavMeshManager();
    dtCrowd& crowd = *manager.GetCrowd();
    NavMeshAgent& agent = MakeAgent(Vector3f(3, 0, 3.5f));
    Transform& body = TransformOf(agent);
    Transform& rider = MakePoint(Vector3f(3, 1.5f, 3.5f));
    // The rider keeps its place in the world when it gets its parent, so it ends up 1.5 above the
    // body. The checks below use that offset.
    rider.SetParent(&body, Transform::kWorldPositionStays);
    // Both world matrices are cached before the agent moves.
    EXPECT_EQ(body.GetLocalToWorldMatrix().GetPosition().x, 3.0f);
    // Reading the matrices now is part of the test. If they were first computed after the move
    // they would be right in any case, and a missing change message would go unnoticed.
    EXPECT_EQ(rider.GetLocalToWorldMatrix().GetPosition().x, 3.0f);
    ASSERT_TRUE(agent.SetDestination(Vector3f(12, 0, 3.5f)));
    for (int i = 0; i < 5; ++i)
        manager.Update(0.1f);
    const Vector3f moved = body.GetPosition();
    ASSERT_GT(moved.x, 3.5f);
    ExpectNear(moved, body.GetLocalToWorldMatrix().GetPosition());
    ExpectNear(rider.GetPosition(), rider.GetLocalToWorldMatrix().GetPosition());
    // The rider is compared with the body's new place and not just with its own position, so the
    // test also fails when position and matrix of the rider are stale together.
    ExpectNear(moved + Vector3f(0, 1.5f, 0), rider.GetLocalToWorldMatrix().GetPosition());
    // The agent class hears transform changes again after its own: a move
    // by hand takes the crowd agent along.
    EXPECT_TRUE(Vexel::GameObject::GetMessageHandler().HasMessageCallback(kTransformChanged.messageID,
                                                                           NavMeshAgent::kClassID));
    body.SetPosition(Vector3f(5, 0, 6));
    // The pointer leads into the crowd's own record for the agent, so each read below gives the
    // value of that moment. The check after the new base offset uses the y of the crowd position
    // this way.
    const float* position = crowd.getAgent(agent.GetCrowdHandle())->npos;
    EXPECT_NEAR(position[0], 5.0f, 1e-3f);
    EXPECT_NEAR(position[2], 6.0f, 1e-3f);
    // A base offset lifts the transform above the crowd position, matrices
    // and the rider with it.
    agent.SetBaseOffset(0.75f);
    EXPECT_NEAR(body.GetPosition().y, position[1] + 0.75f, 1e-4f);
    ExpectNear(body.GetPosition(), body.GetLocalToWorldMatrix().GetPosition());
    ExpectNear(body.GetPosition() + Vector3f(0, 1.5f, 0), rider.GetLocalToWorldMatrix().GetPosition());
}

TEST_F(NavEngineTest, AgentWithoutAMeshStaysOutsideTheCrowd)
{
    NavMeshSettings& settings = *NewObject<NavMeshSettings>();
    settings.AwakeFromLoad(kDefaultAwakeFromLoad);
    ScopedLogCapture log;
    NavMeshAgent& agent = MakeAgent(Vector3f(3, 0, 3));
    EXPECT_EQ(agent.GetCrowdHandle(), -1);
    // The agent is refused by the crowd, yet it stays registered with the manager. That is what
    // lets the awake below seat it without the test activating it again.
    EXPECT_EQ(log.Count("Failed to create agent because there is no valid NavMesh"), 1);
    // The scene's mesh arrives: the registered agent joins.
    SetManagerPtrInContext(ManagerContext::kNavMeshSettings, &settings);
    settings.SetNavMesh(&MakeRoomAsset());
    settings.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Nobody touched the agent in between: the awake of the settings went through the registered
    // agents and added them to the new crowd.
    EXPECT_NE(agent.GetCrowdHandle(), -1);
    // Far off the mesh: refused with its own message.
    NavMeshAgent& far = MakeAgent(Vector3f(100, 0, 100));
    EXPECT_EQ(far.GetCrowdHandle(), -1);
    EXPECT_EQ(log.Count("Failed to create agent because it is not close enough to the NavMesh"), 1);
}

TEST_F(NavEngineTest, CarvingAgentsReplanRoundTheHoleAndStopAtTheGoal)
{
    MakeRoomScene();
    NavMeshManager& manager = *GetNavMeshManager();
    NavMeshAgent& agent = MakeAgent(Vector3f(4, 0, 10.5f));
    agent.SetStoppingDistance(0.5f);
    ASSERT_TRUE(agent.SetDestination(Vector3f(16, 0, 10.5f)));
    for (int frame = 0; frame < 5; ++frame)
        manager.Update(0.1f);
    const Vector3f early = TransformOf(agent).GetPosition();
    // Start and goal share the same z, so while nothing is in the way the agent only moves in x,
    // and any change in z later on is a detour.
    EXPECT_GT(early.x, 4.2f); // under way along the straight line
    EXPECT_NEAR(early.z, 10.5f, 1e-3f);

    // An obstacle drops onto the line ahead: the agent goes round it.
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(10, 0, 10.5f), true);
    obstacle.SetRadius(1.0f);
    float farthest = 0.0f;
    int frames = 0;
    // The limit of 200 frames is 20 seconds of simulated time. It ends a run in which the agent
    // never arrives, and the check on frames after the loop then fails instead of the test
    // hanging.
    for (; frames < 200 && !(agent.GetFlags() & NavMeshAgent::kStoppedNearGoal); ++frames)
    {
        manager.Update(0.1f);
        const Vector3f p = TransformOf(agent).GetPosition();
        // Never inside the box itself.
        EXPECT_FALSE(std::fabs(p.x - 10.0f) < 1.0f && std::fabs(p.z - 10.5f) < 1.0f) << p.x << " " << p.z;
        farthest = std::max(farthest, std::fabs(p.z - 10.5f));
    }
    EXPECT_LT(frames, 200);
    EXPECT_GT(farthest, 1.0f);
    const Vector3f end = TransformOf(agent).GetPosition();
    // The agent may stop up to its stopping distance of 0.5 before the goal; the remaining 0.1 is
    // slack.
    EXPECT_NEAR(end.x, 16.0f, 0.6f);
    EXPECT_NEAR(end.z, 10.5f, 0.6f);
    EXPECT_TRUE(agent.HasPath());

    // The obstacle goes: the way back is straight again.
    DestroyObjectHighLevel(&obstacle.GetGameObject());
    // One frame is needed for the hole to close before the way back is planned, or the agent would
    // set out on a path round an obstacle that is gone.
    manager.Update(0.1f);
    ASSERT_NE(agent.GetCrowdHandle(), -1);
    ASSERT_TRUE(agent.SetDestination(Vector3f(4, 0, 10.5f)));
    farthest = 0.0f;
    // The stop near the old goal holds until the next frame's state.
    EXPECT_TRUE(agent.GetFlags() & NavMeshAgent::kStoppedNearGoal);
    // The flag from the old goal is still set when the loop starts, so the first frame has to run
    // whatever the flag says. Without the test for frame 0 the loop would end before the agent had
    // moved at all.
    for (frames = 0; frames < 200 && (frames == 0 || !(agent.GetFlags() & NavMeshAgent::kStoppedNearGoal)); ++frames)
    {
        manager.Update(0.1f);
        farthest = std::max(farthest, std::fabs(TransformOf(agent).GetPosition().z - 10.5f));
    }
    // The lower limit shows that the agent really walked the 12 units back and did not stop again
    // on the old flag.
    EXPECT_GT(frames, 20);
    EXPECT_LT(frames, 200);
    EXPECT_LT(farthest, 0.3f);
    EXPECT_NEAR(TransformOf(agent).GetPosition().x, 4.0f, 0.6f);
}
TEST_F(NavEngineTest, AwakingTheSceneAgainRebuildsOnceAndKeepsEveryComponentOnce)
{
    NavMeshSettings& settings = MakeRoomScene();
    NavMeshManager& manager = *GetNavMeshManager();
    NavMeshAgent& agent = MakeAgent(Vector3f(3, 0, 3));
    // One agent, one obstacle that carves and one that does not: each takes its own way back into
    // the rebuilt scene, and the counts below would show any of them lost or added twice.
    NavMeshObstacle& carver = MakeObstacle(Vector3f(10, 0, 10), true);
    NavMeshObstacle& mover = MakeObstacle(Vector3f(15, 0, 5), false);
    ASSERT_TRUE(agent.SetDestination(Vector3f(17, 0, 17)));
    manager.Update(0.1f);
    ASSERT_FALSE(OnMesh(10, 10));
    // Two rounds are run because something left over from one awake may only do harm at the next,
    // for instance an agent that was never taken out of the old crowd.
    for (int round = 0; round < 2; ++round)
    {
        settings.AwakeFromLoad(kDefaultAwakeFromLoad);
        dtCrowd& crowd = *manager.GetCrowd();
        int active = 0;
        // All slots of the crowd are looked at, not just the slot the agent knows. A second,
        // forgotten crowd agent would not be visible through the component's handle.
        for (int i = 0; i < crowd.getAgentCapacity(); ++i)
            active += crowd.getAgent(i)->active ? 1 : 0;
        EXPECT_EQ(active, 1) << round;
        EXPECT_NE(agent.GetCrowdHandle(), -1);
        EXPECT_NE(mover.GetCrowdHandle(), -1);
        EXPECT_EQ(carver.GetCrowdHandle(), -1);
        EXPECT_EQ(manager.GetAgents().size(), 1u);
        EXPECT_EQ(manager.GetObstacles().size(), 2u);
        EXPECT_EQ(manager.GetCarvingSystem()->GetObstacleCount(), 1u);
        // The rebuilt mesh comes from the image: the hole returns at the
        // next carve, once.
        EXPECT_TRUE(OnMesh(10, 10));
        // The first carve after the awake has work to do, and the second must not. The obstacle
        // has not moved, so the rebuilt mesh has to be reason enough to cut its hole again.
        EXPECT_TRUE(manager.UpdateCarving());
        EXPECT_FALSE(OnMesh(10, 10));
        EXPECT_FALSE(manager.UpdateCarving());
    }
    // A rebuilt mesh seats the agent afresh where it stands, its goal there
    // too; a new goal takes it on.
    const Vector3f seated = TransformOf(agent).GetPosition();
    // The goal set before the awake is not carried over: the destination now equals the place
    // where the agent stands, so it waits there for a new one.
    EXPECT_NEAR(agent.GetDestination().x, seated.x, 1e-4f);
    EXPECT_NEAR(agent.GetDestination().z, seated.z, 1e-4f);
    ASSERT_TRUE(agent.SetDestination(Vector3f(17, 0, 17)));
    for (int frame = 0; frame < 200 && (agent.GetFlags() & NavMeshAgent::kStoppedNearGoal) == 0; ++frame)
        manager.Update(0.1f);
    EXPECT_NEAR(TransformOf(agent).GetPosition().x, 17.0f, 0.6f);
    EXPECT_NEAR(TransformOf(agent).GetPosition().z, 17.0f, 0.6f);
}
TEST_F(NavEngineTest, AgentStopsWithinItsStoppingDistanceAndResumesForAFartherGoal)
{
    MakeRoomScene();
    NavMeshManager& manager = *GetNavMeshManager();
    dtCrowd& crowd = *manager.GetCrowd();
    NavMeshAgent& agent = MakeAgent(Vector3f(3, 0, 3.5f));
    agent.SetStoppingDistance(1.0f);
    ASSERT_TRUE(agent.SetDestination(Vector3f(8, 0, 3.5f)));
    int frames = 0;
    for (; frames < 100 && !(agent.GetFlags() & NavMeshAgent::kStoppedNearGoal); ++frames)
    {
        manager.Update(0.1f);
        // The crowd stops the agent exactly when the agent says it stopped.
        EXPECT_EQ(crowd.getAgent(agent.GetCrowdHandle())->stopped != 0,
                  (agent.GetFlags() & NavMeshAgent::kStoppedNearGoal) != 0)
            << frames;
    }
    ASSERT_LT(frames, 100);
    EXPECT_EQ(crowd.getAgent(agent.GetCrowdHandle())->stopped, 1);
    EXPECT_LT(agent.GetRemainingDistance(), 1.0f);
    // The distance left is under 1 and above 0: the agent stopped short, as the stopping distance
    // asks, and did not walk on to the goal.
    EXPECT_GT(agent.GetRemainingDistance(), 0.0f);
    // A frame of no time moves nothing.
    const Vector3f held = TransformOf(agent).GetPosition();
    manager.Update(0.0f);
    EXPECT_EQ(TransformOf(agent).GetPosition().x, held.x);

    ASSERT_TRUE(agent.SetDestination(Vector3f(16, 0, 3.5f)));
    manager.Update(0.1f);
    // The new goal lies far beyond the stopping distance, so a single frame has to clear the stop
    // in the agent and in the crowd.
    EXPECT_FALSE(agent.GetFlags() & NavMeshAgent::kStoppedNearGoal);
    EXPECT_EQ(crowd.getAgent(agent.GetCrowdHandle())->stopped, 0);
    for (int i = 0; i < 5; ++i)
        manager.Update(0.1f);
    EXPECT_GT(TransformOf(agent).GetPosition().x, held.x + 0.5f);
}

TEST_F(NavEngineTest, AgentCrossesBetweenIslandsOverARunTimeLink)
{
    MakeIslandScene();
    NavMeshManager& manager = *GetNavMeshManager();
    const Vector3f from(1.5f, 0, 2.5f), to(8.5f, 0, 2.5f);
    // This comes before the link is made. Without it, the ways found below could exist with no
    // link at all.
    ASSERT_FALSE(HasWay(from, to));
    OffMeshLink& link = MakeLink(MakePoint(Vector3f(3.5f, 0, 2.5f)), MakePoint(Vector3f(5.5f, 0, 2.5f)));
    const dtPolyRef ref = link.GetDynamicPolyRef();
    ASSERT_NE(ref, 0u);
    EXPECT_EQ(manager.GetOffMeshLinks().size(), 1u);
    EXPECT_TRUE(HasWay(from, to, ref));
    EXPECT_TRUE(HasWay(to, from, ref)); // both ways by default

    NavMeshAgent& agent = MakeAgent(from);
    agent.SetStoppingDistance(0.5f);
    ASSERT_TRUE(agent.SetDestination(to));
    // The path is planned during the manager's update, so one frame has to pass before its
    // polygons can be looked at.
    manager.Update(0.1f);
    EXPECT_FALSE(agent.IsPathPartial());
    const dtPathCorridor& corridor = manager.GetCrowd()->getAgent(agent.GetCrowdHandle())->corridor;
    EXPECT_NE(std::find(corridor.getPath(), corridor.getPath() + corridor.getPathCount(), ref),
              corridor.getPath() + corridor.getPathCount());
    bool wasOnLink = false;
    int frames = 0;
    for (; frames < 300 && !(agent.GetFlags() & NavMeshAgent::kStoppedNearGoal); ++frames)
    {
        manager.Update(0.1f);
        // The agent is on the link for a few frames in the middle of the run and off it at the
        // end, so the result is gathered over all frames.
        wasOnLink = wasOnLink || agent.IsOnOffMeshLink();
        const Vector3f p = TransformOf(agent).GetPosition();
        // Through the wall only along the link.
        if (p.x > 4.0f && p.x < 5.0f)
        {
            // Between x = 4 and 5 there is no mesh, and the link runs along z = 2.5. An agent
            // inside the wall's column that is off this line did not come over the link.
            EXPECT_NEAR(p.z, 2.5f, 0.05f) << frames;
        }
    }
    EXPECT_LT(frames, 300);
    EXPECT_TRUE(wasOnLink);
    EXPECT_NEAR(TransformOf(agent).GetPosition().x, to.x, 0.6f);
    EXPECT_NEAR(TransformOf(agent).GetPosition().z, to.z, 0.6f);
    // The link the agent crossed is still there; the link's own upkeep
    // did not make it again.
    EXPECT_EQ(link.GetDynamicPolyRef(), ref);
}

TEST_F(NavEngineTest, AgentReplansWhenItsLinkIsMadeAgainElsewhere)
{
    MakeIslandScene();
    NavMeshManager& manager = *GetNavMeshManager();
    Transform& start = MakePoint(Vector3f(3.5f, 0, 2.5f));
    Transform& end = MakePoint(Vector3f(5.5f, 0, 2.5f));
    OffMeshLink& link = MakeLink(start, end);
    NavMeshAgent& agent = MakeAgent(Vector3f(1.5f, 0, 2.5f));
    agent.SetStoppingDistance(0.5f);
    ASSERT_TRUE(agent.SetDestination(Vector3f(8.5f, 0, 2.5f)));
    // This frame lets the agent plan over the link at its first place. Only then does moving the
    // link put an agent with an outdated path to the test.
    manager.Update(0.1f);
    const dtPolyRef ref = link.GetDynamicPolyRef();
    // The link moves to the lower row: made again, it takes the same record
    // and so the same reference, now landing on other polygons.
    start.SetPosition(Vector3f(3.5f, 0, 0.5f));
    end.SetPosition(Vector3f(5.5f, 0, 0.5f));
    link.UpdatePositions();
    ASSERT_EQ(link.GetDynamicPolyRef(), ref);
    // The start value lies above every z in the scene. If the agent never passes the wall's
    // column, the value stays at 10 and the check below fails.
    float lowest = 10.0f;
    int frames = 0;
    for (; frames < 300 && !(agent.GetFlags() & NavMeshAgent::kStoppedNearGoal); ++frames)
    {
        manager.Update(0.1f);
        const Vector3f p = TransformOf(agent).GetPosition();
        if (p.x > 4.0f && p.x < 5.0f)
            lowest = std::min(lowest, p.z);
    }
    EXPECT_LT(frames, 300);
    // The upper row is at z = 2.5, so a value of 0.5 also rules out an agent that crossed where
    // the link used to be.
    EXPECT_NEAR(lowest, 0.5f, 0.05f); // it crossed where the link is now
    EXPECT_NEAR(TransformOf(agent).GetPosition().x, 8.5f, 0.6f);
}

TEST_F(NavEngineTest, RunTimeLinkFollowsItsTransformsBeyondItsRadiusOnly)
{
    MakeIslandScene();
    NavMeshManager& manager = *GetNavMeshManager();
    Transform& end = MakePoint(Vector3f(5.5f, 0, 2.5f));
    OffMeshLink& link = MakeLink(MakePoint(Vector3f(3.5f, 0, 2.5f)), end,
                                 [](OffMeshLink& l) { l.SetAutoUpdatePositions(true); });
    const dtNavMesh& mesh = *manager.GetInternalNavMesh();
    ASSERT_NE(link.GetDynamicPolyRef(), 0u);
    // The threshold for following the ends is the link's own radius, so it is read from the record
    // and the test does not depend on its value.
    const float radius = mesh.GetDynamicOffMeshLinkData(link.GetDynamicPolyRef())->rad;
    // The first upkeep after the link woke makes it where its ends are.
    manager.Update(0.1f);

    // Less than the radius: the link stays as it was.
    end.SetPosition(Vector3f(5.5f + radius * 0.5f, 0, 2.5f));
    manager.Update(0.1f);
    // The record holds both ends in one array: the start in elements 0 to 2 and the end in 3 to 5.
    // The end was moved by half the radius, so its x is still the old 5.5.
    EXPECT_FLOAT_EQ(mesh.GetDynamicOffMeshLinkData(link.GetDynamicPolyRef())->pos[3], 5.5f);
    // Further: made again at the new place on the next frame.
    end.SetPosition(Vector3f(7.5f, 0, 3.5f));
    manager.Update(0.1f);
    ASSERT_NE(link.GetDynamicPolyRef(), 0u);
    // The record is fetched again through the link's present reference, because following the ends
    // removes the old link and adds a new one.
    const dtDynamicOffMeshLinkData* moved = mesh.GetDynamicOffMeshLinkData(link.GetDynamicPolyRef());
    EXPECT_FLOAT_EQ(moved->pos[3], 7.5f);
    EXPECT_FLOAT_EQ(moved->pos[5], 3.5f);
    EXPECT_TRUE(HasWay(Vector3f(1.5f, 0, 2.5f), Vector3f(7.5f, 0, 3.5f), link.GetDynamicPolyRef()));

    // Switched off, the link is gone and the islands are apart again; on
    // again, it comes back.
    link.SetEnabled(false);
    // Disabling the component acts at once, with no update in between, and also takes it off the
    // manager's list. The activated flag further down is different: it takes effect at the
    // manager's next update.
    EXPECT_EQ(link.GetDynamicPolyRef(), 0u);
    EXPECT_TRUE(manager.GetOffMeshLinks().empty());
    EXPECT_FALSE(HasWay(Vector3f(1.5f, 0, 2.5f), Vector3f(7.5f, 0, 3.5f)));
    link.SetEnabled(true);
    EXPECT_NE(link.GetDynamicPolyRef(), 0u);
    EXPECT_EQ(manager.GetOffMeshLinks().size(), 1u);

    // A link that is switched off by its flag is dropped by the next upkeep.
    link.SetActivated(false);
    manager.Update(0.1f);
    EXPECT_EQ(link.GetDynamicPolyRef(), 0u);
    EXPECT_FALSE(HasWay(Vector3f(1.5f, 0, 2.5f), Vector3f(7.5f, 0, 3.5f)));

    // Destroyed, it leaves the manager's list.
    DestroyObjectHighLevel(&link.GetGameObject());
    EXPECT_TRUE(manager.GetOffMeshLinks().empty());
    // One more update after the link is destroyed: a pointer to it left in the manager would be
    // used here.
    manager.Update(0.1f);
}

TEST_F(NavEngineTest, LinksOnTheNotWalkableLayerOrWithoutEndsAreNeverMade)
{
    MakeIslandScene();
    NavMeshManager& manager = *GetNavMeshManager();
    Transform& a = MakePoint(Vector3f(3.5f, 0, 2.5f));
    Transform& b = MakePoint(Vector3f(5.5f, 0, 2.5f));
    OffMeshLink& blocked = MakeLink(a, b, [](OffMeshLink& l) { l.SetNavMeshLayer(OffMeshLink::kNotWalkableLayer); });
    // No record is made for this layer even though both ends lie on the mesh, so the layer alone
    // decides it.
    EXPECT_EQ(blocked.GetDynamicPolyRef(), 0u);
    // It is still looked after, so that a later change can make it.
    EXPECT_EQ(manager.GetOffMeshLinks().size(), 1u);
    OffMeshLink& open = MakeLink(a, b, [](OffMeshLink& l) { l.SetEnd(nullptr); });
    EXPECT_EQ(open.GetDynamicPolyRef(), 0u);
    // The end's object goes away under a made link: the next upkeep keeps
    // what it has and nothing crashes.
    Transform& c = MakePoint(Vector3f(5.5f, 0, 1.5f));
    OffMeshLink& made = MakeLink(a, c, [](OffMeshLink& l) { l.SetAutoUpdatePositions(true); });
    ASSERT_NE(made.GetDynamicPolyRef(), 0u);
    DestroyObjectHighLevel(&c.GetGameObject());
    // The end is gone and the link is set to follow its ends, so this update has to cope with a
    // missing transform.
    manager.Update(0.1f);
    EXPECT_EQ(made.GetEnd(), nullptr);
    // All three links are still on the list: the blocked one, the one without an end and the one
    // that lost its end.
    EXPECT_EQ(manager.GetOffMeshLinks().size(), 3u);
}

TEST_F(NavEngineTest, CarvingDropsRunTimeLinksAndTheirComponentsMakeThemAgain)
{
    MakeIslandScene();
    NavMeshManager& manager = *GetNavMeshManager();
    OffMeshLink& link = MakeLink(MakePoint(Vector3f(3.5f, 0, 2.5f)), MakePoint(Vector3f(5.5f, 0, 2.5f)));
    const dtPolyRef before = link.GetDynamicPolyRef();
    ASSERT_NE(before, 0u);
    // An obstacle carves the link's start tile: its salt changes, every
    // run-time link is dropped, and the component makes its own again in
    // the same frame.
    MakeObstacle(Vector3f(1.5f, 0, 0.5f), true).SetRadius(0.3f);
    // The obstacle covers x from 1.2 to 1.8 and z from 0.2 to 0.8, inside the start tile and well
    // away from the link's line at z = 2.5. The link is therefore lost because its tile is
    // replaced and not because its ground is cut away. Within this update the carve must come
    // before the upkeep of the links, or the islands would be apart for a frame.
    manager.Update(0.1f);
    const dtPolyRef after = link.GetDynamicPolyRef();
    ASSERT_NE(after, 0u);
    EXPECT_NE(after, before);
    EXPECT_EQ(manager.GetInternalNavMesh()->GetDynamicOffMeshLinkData(before), nullptr);
    EXPECT_TRUE(HasWay(Vector3f(1.5f, 0, 3.5f), Vector3f(8.5f, 0, 2.5f), after));
}

TEST_F(NavEngineTest, AgentInsideALinkKeepsItAcrossCarving)
{
    MakeIslandScene();
    NavMeshManager& manager = *GetNavMeshManager();
    OffMeshLink& link = MakeLink(MakePoint(Vector3f(3.5f, 0, 2.5f)), MakePoint(Vector3f(5.5f, 0, 2.5f)));
    NavMeshAgent& agent = MakeAgent(Vector3f(1.5f, 0, 2.5f));
    agent.SetStoppingDistance(0.5f);
    // Slow enough to be caught inside the link.
    agent.SetSpeed(1.0f);
    ASSERT_TRUE(agent.SetDestination(Vector3f(8.5f, 0, 2.5f)));
    int frames = 0;
    for (; frames < 100 && !agent.IsOnOffMeshLink(); ++frames)
        manager.Update(0.1f);
    ASSERT_TRUE(agent.IsOnOffMeshLink());
    const dtPolyRef before = link.GetDynamicPolyRef();
    // While the agent is on the link it remembers the link by its reference, and that is the value
    // that must be brought up to date when the tile changes.
    ASSERT_EQ(agent.GetInternalAnimationPolyRef(), before);

    // Carving the start tile renumbers it: the link is made again under a
    // new reference, and the agent inside it follows.
    MakeObstacle(Vector3f(1.5f, 0, 0.5f), true).SetRadius(0.3f);
    // A frame half as long as the others, so that the agent is still between the two ends when the
    // link is made again. Had it already landed, there would be nothing to follow.
    manager.Update(0.05f);
    const dtPolyRef after = link.GetDynamicPolyRef();
    ASSERT_NE(after, before);
    ASSERT_TRUE(agent.IsOnOffMeshLink());
    EXPECT_EQ(agent.GetInternalAnimationPolyRef(), after);
    for (frames = 0; frames < 300 && !(agent.GetFlags() & NavMeshAgent::kStoppedNearGoal); ++frames)
        manager.Update(0.1f);
    EXPECT_LT(frames, 300);
    EXPECT_NEAR(TransformOf(agent).GetPosition().x, 8.5f, 0.6f);
    // Once the agent has left the link, the remembered reference is cleared to 0.
    EXPECT_EQ(agent.GetInternalAnimationPolyRef(), 0u);
}

TEST_F(NavEngineTest, LinkStoredFormRoundTrips)
{
    Transform& a = MakePoint(Vector3f(0, 0, 0));
    Transform& b = MakePoint(Vector3f(1, 0, 0));
    // The link is made without a game object and is never activated, so this test covers its
    // stored fields alone and no mesh is needed.
    OffMeshLink& link = *NewObject<OffMeshLink>();
    EXPECT_EQ(link.GetCostOverride(), -1.0f);
    EXPECT_TRUE(link.GetBiDirectional());
    EXPECT_TRUE(link.GetActivated());
    EXPECT_FALSE(link.GetAutoUpdatePositions());
    link.SetStart(&a);
    link.SetEnd(&b);
    // Nearly every field gets a value other than its default, so a field lost on the way would
    // come back with the default and be noticed. The activated flag keeps its default and is
    // checked too.
    link.SetNavMeshLayer(2);
    link.SetDtPolyRef(0x1234);
    link.SetCostOverride(3.5f);
    link.SetBiDirectional(false);
    link.SetAutoUpdatePositions(true);
    const std::vector<uint8_t> stored = WriteStoredObject(link);
    OffMeshLink& loaded = *NewObject<OffMeshLink>();
    ReadStoredObject(stored, loaded);
    EXPECT_EQ(loaded.GetStart(), &a);
    EXPECT_EQ(loaded.GetEnd(), &b);
    EXPECT_EQ(loaded.GetNavMeshLayer(), 2u);
    EXPECT_EQ(loaded.GetDtPolyRef(), 0x1234u);
    EXPECT_EQ(loaded.GetCostOverride(), 3.5f);
    EXPECT_FALSE(loaded.GetBiDirectional());
    EXPECT_TRUE(loaded.GetActivated());
    EXPECT_TRUE(loaded.GetAutoUpdatePositions());
    EXPECT_EQ(WriteStoredObject(loaded), stored);
}

// Terrain heights for the height query: one terrain object whose surface
// lies at `height` wherever `covers` says, installed while it lives.
class FakeTerrains : public ITerrainManager
{
public:
    // The earlier manager is remembered in the initialiser list, before the body puts this one in
    // its place. The destructor restores it, so objects of this class have to end in the reverse
    // order of their making.
    explicit FakeTerrains(const Object* terrain) : m_Terrain(terrain), m_Previous(GetITerrainManager())
    {
        SetITerrainManager(this);
    }
    ~FakeTerrains() override { SetITerrainManager(m_Previous); }

    // Each call is counted, also those that are refused. The position is ignored, so the height is
    // the same everywhere; when the answer is false, h is left untouched.
    bool GetInterpolatedHeight(const Object* object, const Vector3f&, const Vector3f&, float& h) override
    {
        ++asked;
        if (object != m_Terrain || !covers)
            return false;
        h = height;
        return true;
    }
    // From here to the public fields the functions only fill out the interface, with empty bodies
    // or neutral answers. The height query is tested through GetInterpolatedHeight alone.
    NxHeightField* Heightmap_GetNxHeightField(Heightmap&) override { return nullptr; }
    int Heightmap_GetMaterialIndex(Heightmap&) override { return 0; }
    Vector3f Heightmap_GetSize(Heightmap&) override { return Vector3f(0, 0, 0); }
    void CullAllTerrains(int) override {}
    void SetLightmapIndexOnAllTerrains(int) override {}
    void AddTerrainAndSetActive(TerrainInstance*) override {}
    void RemoveTerrain(TerrainInstance*) override {}
    TerrainInstance* GetActiveTerrain() const override { return nullptr; }
    const TerrainList& GetActiveTerrains() const override { return m_None; }
    void UnloadTerrainsFromGfxDevice() override {}
    void ReloadTerrainsToGfxDevice() override {}
    void CollectTreeRenderers(std::vector<SceneNode>&, std::vector<AABB>&) const override {}

    bool covers = false;
    float height = 0.0f;
    int asked = 0;

private:
    // Compared by address and never followed, so any object can stand for the terrain data.
    const Object* m_Terrain;
    ITerrainManager* m_Previous;
    // Exists because GetActiveTerrains returns a reference and needs a list that lives as long as
    // this object.
    TerrainList m_None;
};

TEST_F(NavEngineTest, HeightQueryTakesTheNearerOfGeometryAndTerrain)
{
    NavMesh& asset = MakeRoomAsset();
    asset.AwakeFromLoad(kDefaultAwakeFromLoad);
    // No height mesh in the tiles and no terrains: the mesh's own detail.
    EXPECT_EQ(asset.GetHeightMeshQuery(), nullptr);
    EXPECT_EQ(asset.GetInternalQuery()->getHeightQuery(), nullptr);

    // A second, empty NavMesh serves as terrain data: what counts is a live object with an
    // identifier of its own.
    Object& terrainData = *NewObject<NavMesh>();
    HeightmapData terrain;
    terrain.terrainData = PPtr<Object>(terrainData.GetInstanceID());
    asset.GetHeightmaps().push_back(terrain);
    HeightmapData gone;
    // An identifier that belongs to no object, like terrain data deleted after the mesh was baked.
    gone.terrainData = PPtr<Object>(987654);
    asset.GetHeightmaps().push_back(gone);
    // The height query is set up while the live mesh is built, so the terrains must be in the list
    // before this call.
    asset.Create();
    const HeightMeshQuery* heights = asset.GetHeightMeshQuery();
    ASSERT_NE(heights, nullptr);
    EXPECT_EQ(asset.GetInternalQuery()->getHeightQuery(), heights);
    EXPECT_FLOAT_EQ(heights->GetVerticalOffset(), 0.5f * 1.05f);

    FakeTerrains terrains(&terrainData);
    const dtNavMeshQuery& query = *asset.GetInternalQuery();
    const dtQueryFilter filter;
    const float at[3] = {2.5f, 0.1f, 2.5f}, ext[3] = {0.5f, 1, 0.5f};
    dtPolyRef ref = 0;
    float pt[3];
    query.findNearestPoly(at, ext, &filter, &ref, pt);
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    ASSERT_EQ(asset.GetInternalNavMesh()->getTileAndPolyByRef(ref, &tile, &poly), DT_SUCCESS);
    // The heights are compared by their distance from this raised point, here 0.1 + 0.525 = 0.625.
    // Geometry at 0 is 0.625 away. Terrain at 0.4 is 0.225 away and wins, terrain at 3 is 2.375
    // away and loses, and terrain at 1.25 is 0.625 away as well, which is the tie.
    const float raised = at[1] + heights->GetVerticalOffset();
    struct Case
    {
        const char* name;
        bool covers;
        float terrain;
        float expected;
    } cases[] = {
        {"geometry only", false, 0.0f, 0.0f},
        {"terrain nearer the raised point", true, 0.4f, 0.4f},
        {"geometry nearer the raised point", true, 3.0f, 0.0f},
        {"a tie picks the terrain", true, 2.0f * raised, 2.0f * raised},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        terrains.covers = c.covers;
        terrains.height = c.terrain;
        // No case expects -1, so a call that reports success without writing a height is caught.
        float h = -1.0f;
        EXPECT_EQ(heights->getHeight(tile, poly, at, &h), DT_SUCCESS);
        EXPECT_FLOAT_EQ(h, c.expected);
        // The query's polygon heights go through it.
        h = -1.0f;
        EXPECT_EQ(query.getPolyHeight(ref, at, &h), DT_SUCCESS);
        EXPECT_FLOAT_EQ(h, c.expected);
    }
    // Neither under the point: the input height and a failure.
    terrains.covers = false;
    const float away[3] = {100.0f, 0.3f, 100.0f};
    float h = -1.0f;
    EXPECT_EQ(heights->getHeight(tile, poly, away, &h), DT_FAILURE);
    EXPECT_FLOAT_EQ(h, 0.3f);
    // The terrain whose data is gone is never asked about.
    const int asked = terrains.asked;
    EXPECT_FALSE(heights->GetTerrainHeight(Vector3f(1, 0, 1), &h));
    // The asset lists two terrains and the counter goes up by one, so the one without data is
    // passed over before the terrain manager is asked.
    EXPECT_EQ(terrains.asked, asked + 1);

    // The scene's crowd and its queries read heights from the same source.
    NavMeshSettings& settings = *NewObject<NavMeshSettings>();
    SetManagerPtrInContext(ManagerContext::kNavMeshSettings, &settings);
    settings.SetNavMesh(&asset);
    settings.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(GetNavMeshManager()->GetCrowd(), nullptr);
    // Checked first so that the comparison below cannot succeed with null on both sides.
    EXPECT_NE(asset.GetHeightMeshQuery(), nullptr);
    EXPECT_EQ(GetNavMeshManager()->GetCrowd()->getNavMeshQuery()->getHeightQuery(), asset.GetHeightMeshQuery());
}
} // namespace file_Tests_Runtime_Navigation_NavEngineTests

namespace file_Tests_Runtime_Navigation_NavEngineTests
{
TEST_F(NavEngineTest, HeightMeshTilesWithDamagedDetailDataGiveNoGeometryHeight)
{
    // Tiles that carry a height mesh are taken without their detail data
    // checked; the height query reads that data and must stay inside it.
    map.rows.assign(2, "..");
    // Four cells in one tile, a polygon for each. The first polygon lies round (0.5, 0.5) and the
    // fourth round (1.5, 1.5), which gives one to damage and one to leave alone.
    map.cellsPerTileX = 2;
    map.cellsPerTileZ = 2;
    struct Case
    {
        const char* name;
        std::function<void(dtPolyDetail&, unsigned short*)> damage;
    } cases[] = {
        {"triangles far past the data", [](dtPolyDetail& d, unsigned short*) { d.triBase = 0x40000000u; }},
        {"more triangles than the data holds", [](dtPolyDetail& d, unsigned short*) { d.triCount = 60000; }},
        {"a detail vertex far past the data",
         [](dtPolyDetail& d, unsigned short* tris) {
             tris[0] = 4; // the first vertex after the polygon's own four
             d.vertCount = 1;
             d.vertBase = 0x40000000u;
         }},
        {"a vertex the polygon does not have", [](dtPolyDetail&, unsigned short* tris) { tris[1] = 9; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> data = navtest::BuildTile(map, 0, 0);
        dtMeshHeader& header = *reinterpret_cast<dtMeshHeader*>(data.data());
        header.flags |= DT_MESH_HEADER_USE_HEIGHT_MESH;
        // The position of the detail records is worked out by hand: the header, 12 bytes for each
        // vertex, 36 for each polygon and 12 for each link. The triangles follow the 12-byte
        // detail records. When one of these sizes changes, the sums here must change with it, or
        // the damage lands in other data.
        const size_t details = sizeof(dtMeshHeader) + 12 * header.vertCount + 36 * header.polyCount +
                               12 * header.maxLinkCount;
        dtPolyDetail* detail = reinterpret_cast<dtPolyDetail*>(data.data() + details);
        unsigned short* tris = reinterpret_cast<unsigned short*>(data.data() + details + 12 * header.detailMeshCount);
        // The damage goes to the first polygon's detail record or to the first triangle. It is
        // done before the tile is added, so the mesh meets the data as it would in a damaged file.
        c.damage(detail[0], tris);
        const dtNavMeshParams params = {{0, 0, 0}, 2.0f, 2.0f, 4, 64};
        dtNavMesh mesh;
        ASSERT_EQ(mesh.init(&params, 4), DT_SUCCESS);
        // The flags are 0, so the mesh does not own the bytes and uses them where they are. The
        // vector has to outlive the mesh; it is declared earlier in the loop and is therefore
        // destroyed later.
        ASSERT_EQ(mesh.addTile(data.data(), static_cast<int>(data.size()), 0, 0, nullptr), DT_SUCCESS);
        const dtMeshTile* tile = mesh.getTile(0);
        ASSERT_NE(tile->header, nullptr);
        HeightMeshQuery heights;
        heights.Init(nullptr, 0.5f);
        const float damaged[3] = {0.5f, 0.1f, 0.5f};
        float h = -1.0f;
        // The failure leaves the input height of 0.1 as the answer, just as for a point with
        // nothing under it.
        EXPECT_EQ(heights.getHeight(tile, &tile->polys[0], damaged, &h), DT_FAILURE);
        EXPECT_FLOAT_EQ(h, 0.1f);
        // The tile's sound polygons keep their heights.
        const float sound[3] = {1.5f, 0.1f, 1.5f};
        h = -1.0f;
        EXPECT_EQ(heights.getHeight(tile, &tile->polys[3], sound, &h), DT_SUCCESS);
        EXPECT_FLOAT_EQ(h, 0.0f);
    }
}

class NavFitTest : public NavEngineTest
{
protected:
    // A game object at position with a transform and, when bounds are
    // given, a mesh filter whose mesh has those bounds; not yet active.
    Vexel::GameObject& MakeBoundedObject(const Vector3f& position, const AABB* bounds)
    {
    // The mesh filter goes in before the caller adds an agent or obstacle, because those take
    // their size from the object's bounds at the moment they are added. With no bounds there is no
    // filter, and they keep their default size.
    Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
    go.SetName("bounded");
    Vexel::AddComponent(go, Transform::kClassID, nullptr, nullptr);
    go.QueryComponent<Transform>()->SetPosition(position);
    if (bounds != nullptr)
    {
        Mesh* mesh = NewObject<Mesh>();
        mesh->SetBounds(*bounds);
        auto* filter = static_cast<MeshFilter*>(Vexel::AddComponent(go, MeshFilter::kClassID, nullptr, nullptr));
        filter->SetSharedMesh(mesh);
    }
    return go;
    }
};

TEST_F(NavFitTest, AddedAgentsAndObstaclesFitTheirObjectsBounds)
{
    MakeRoomScene();
    dtCrowd& crowd = *GetNavMeshManager()->GetCrowd();
    struct Case
    {
        const char* what;
        bool bounded;
        AABB bounds;
        float radius, height, baseOffset;
    };
    // The sizes follow from the box's centre and extent. The radius is the larger reach in x or z,
    // the base offset is the top of the box, and the height is twice that. For the box off its
    // centre, x reaches 0.5 + 0.25 = 0.75 and the top is 0.25 + 0.25 = 0.5, so the height is 1.
    // The flat box has its top at -1 + 1 = 0, and its height is raised to the smallest allowed
    // value.
    const Case cases[] = {
        {"a box standing on the ground", true, AABB(Vector3f(0, 1, 0), Vector3f(0.4f, 1, 0.7f)), 0.7f, 4.0f, 2.0f},
        {"a box off its centre", true, AABB(Vector3f(0.5f, 0.25f, 0), Vector3f(0.25f, 0.25f, 0.5f)), 0.75f, 1.0f,
         0.5f},
        {"a flat box", true, AABB(Vector3f(0, -1, 0), Vector3f(0.3f, 1, 0.3f)), 0.3f, 1e-5f, 0.0f},
        {"nothing to fit", false, AABB(), 0.5f, 2.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        Vexel::GameObject& agentObject = MakeBoundedObject(Vector3f(5, 0, 5), c.bounded ? &c.bounds : nullptr);
        auto& agent =
            *static_cast<NavMeshAgent*>(Vexel::AddComponent(agentObject, NavMeshAgent::kClassID, nullptr, nullptr));
        // Read before the object is activated: the fit belongs to adding the component and needs
        // no crowd.
        EXPECT_FLOAT_EQ(agent.GetRadius(), c.radius) << c.what;
        EXPECT_FLOAT_EQ(agent.GetHeight(), c.height) << c.what;
        EXPECT_FLOAT_EQ(agent.GetBaseOffset(), c.baseOffset) << c.what;
        agentObject.Activate();
        ASSERT_NE(agent.GetCrowdHandle(), -1) << c.what;
        EXPECT_FLOAT_EQ(crowd.getAgent(agent.GetCrowdHandle())->params.radius, c.radius) << c.what;

        Vexel::GameObject& obstacleObject = MakeBoundedObject(Vector3f(12, 0, 12), c.bounded ? &c.bounds : nullptr);
        auto& obstacle = *static_cast<NavMeshObstacle*>(
            Vexel::AddComponent(obstacleObject, NavMeshObstacle::kClassID, nullptr, nullptr));
        EXPECT_FLOAT_EQ(obstacle.GetRadius(), c.radius) << c.what;
        EXPECT_FLOAT_EQ(obstacle.GetHeight(), c.height) << c.what;
        obstacleObject.Activate();
        ASSERT_NE(obstacle.GetCrowdHandle(), -1) << c.what;
        EXPECT_FLOAT_EQ(crowd.getObstacle(obstacle.GetCrowdHandle())->radius, c.radius) << c.what;
    }

    // Fitted again inside the crowd, the crowd takes the new size and the
    // agent stands its new base offset above its crowd position.
    const AABB tall(Vector3f(0, 1.5f, 0), Vector3f(0.2f, 1.5f, 0.2f));
    Vexel::GameObject& go = MakeBoundedObject(Vector3f(8, 0, 8), nullptr);
    auto& agent = *static_cast<NavMeshAgent*>(Vexel::AddComponent(go, NavMeshAgent::kClassID, nullptr, nullptr));
    // The agent joins the crowd with its default size, since the object has no bounds yet. The
    // mesh filter comes later, so only the reset below can bring in the new size.
    go.Activate();
    ASSERT_NE(agent.GetCrowdHandle(), -1);
    Mesh* mesh = NewObject<Mesh>();
    mesh->SetBounds(tall);
    static_cast<MeshFilter*>(Vexel::AddComponent(go, MeshFilter::kClassID, nullptr, nullptr))->SetSharedMesh(mesh);
    agent.SmartReset();
    EXPECT_FLOAT_EQ(crowd.getAgent(agent.GetCrowdHandle())->params.radius, 0.2f);
    EXPECT_FLOAT_EQ(crowd.getAgent(agent.GetCrowdHandle())->params.height, 6.0f);
    // The box reaches up to 1.5 + 1.5 = 3, which gives the height of 6 above and a base offset of
    // 3. The transform must already stand that much above the crowd position, with no update in
    // between.
    EXPECT_NEAR(TransformOf(agent).GetPosition().y - agent.GetCrowdPosition().y, 3.0f, 1e-4f);
}

TEST_F(NavEngineTest, ObstacleTakesTheVelocityItsBodyReports)
{
    MakeRoomScene();
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(5, 0, 5), false);
    ASSERT_NE(obstacle.GetCrowdHandle(), -1);
    Vexel::GameObject& go = obstacle.GetGameObject();
    // The body sends its velocity only to objects that ask for it.
    EXPECT_NE(go.GetSupportedMessages() & Vexel::kSupportsVelocityChanged, 0);
    Vector3f velocity(1.5f, 0, -2);
    MessageData data;
    data.type = kMessageParamVelocity;
    // The message carries the address of the local variable and not a copy, so the variable has to
    // stay alive while the message is handled.
    data.data = reinterpret_cast<intptr_t>(&velocity);
    go.SendMessageAny(kDidVelocityChange, data);
    EXPECT_EQ(obstacle.GetVelocity(), velocity);
    const dtCrowdObstacle& record = *GetNavMeshManager()->GetCrowd()->getObstacle(obstacle.GetCrowdHandle());
    // The velocity is checked in the component and again in the crowd's record, as it has to be
    // passed on at once and not at the next update.
    EXPECT_EQ(Vector3f(record.vel[0], record.vel[1], record.vel[2]), velocity);
}

// The manager's lists are unordered: the last entry fills a hole and learns
// its new index; removing the last entry moves nothing.
TEST_F(NavEngineTest, UnregisteringMovesTheLastObstacleIntoTheHole)
{
    // A manager of the test's own, so the list starts empty and the indices are known. The
    // obstacles have no game objects and are registered by hand; the manager writes the index into
    // the handle it is given.
    NavMeshManager manager;
    NavMeshObstacle* obstacles[3] = {NewObject<NavMeshObstacle>(), NewObject<NavMeshObstacle>(),
                                     NewObject<NavMeshObstacle>()};
    for (NavMeshObstacle* o : obstacles)
        manager.RegisterObstacle(*o, o->GetManagerHandle());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(obstacles[i]->GetManagerHandle(), i);
    manager.UnregisterObstacle(obstacles[2]->GetManagerHandle());
    EXPECT_EQ(obstacles[2]->GetManagerHandle(), -1);
    EXPECT_EQ(obstacles[0]->GetManagerHandle(), 0);
    EXPECT_EQ(obstacles[1]->GetManagerHandle(), 1);
    manager.RegisterObstacle(*obstacles[2], obstacles[2]->GetManagerHandle());
    // The list holds obstacles 0, 1 and 2 again. Removing index 0 moves the last entry there, so
    // obstacle 2 now has handle 0 and obstacle 1 keeps its own.
    manager.UnregisterObstacle(obstacles[0]->GetManagerHandle());
    EXPECT_EQ(obstacles[0]->GetManagerHandle(), -1);
    EXPECT_EQ(obstacles[2]->GetManagerHandle(), 0);
    EXPECT_EQ(obstacles[1]->GetManagerHandle(), 1);
    // A handle that is not in the list is only cleared.
    int stale = 7;
    manager.UnregisterObstacle(stale);
    EXPECT_EQ(stale, -1);
    EXPECT_EQ(obstacles[2]->GetManagerHandle(), 0);
    EXPECT_EQ(obstacles[1]->GetManagerHandle(), 1);
    // The obstacles are taken out again so that the manager does not end with entries still in its
    // list.
    manager.UnregisterObstacle(obstacles[1]->GetManagerHandle());
    manager.UnregisterObstacle(obstacles[2]->GetManagerHandle());
}

// The navigation classes: the engine's class list holds the layer table and
// the scene settings only; the module's own list holds all six with their
// hooks.
struct NavClass
{
    int classID;
    int baseClassID;
    bool fromEngineList;
    // The hooks are compared by address, and null means that the class must have no such hook.
    RegisterClassCallbackStruct::ClassCallback* initialize;
    RegisterClassCallbackStruct::ClassCallback* cleanup;
};
// One table serves both lists. The engine-list test takes the third column as the expected answer,
// and the module test expects every row to be registered.
const NavClass kNavClasses[] = {
    {NavMeshLayers::kClassID, 6, true, nullptr, nullptr},
    {NavMesh::kClassID, 130, false, nullptr, nullptr},
    {NavMeshAgent::kClassID, 8, false, &NavMeshAgent::InitializeClass, &NavMeshAgent::CleanupClass},
    {NavMeshSettings::kClassID, 3, true, &NavMeshSettings::InitializeClass, &NavMeshSettings::CleanupClass},
    {OffMeshLink::kClassID, 8, false, nullptr, nullptr},
    {NavMeshObstacle::kClassID, 8, false, &NavMeshObstacle::InitializeClass, &NavMeshObstacle::CleanupClass},
};

// A failed assertion ends this function and not the calling test, so the loop goes on to the next
// class. The class number in each message tells which one failed.
void ExpectRegisteredWithHooks(const NavClass& c)
{
    ASSERT_TRUE(Object::IsClassRegistered(c.classID)) << c.classID;
    EXPECT_EQ(Object::GetSuperClassID(c.classID), c.baseClassID) << c.classID;
    const RegisterClassCallbackStruct* hooks = Object::GetClassCallbacks(c.classID);
    ASSERT_NE(hooks, nullptr) << c.classID;
    EXPECT_EQ(hooks->initializeClass, c.initialize) << c.classID;
    EXPECT_EQ(hooks->postInitializeClass, nullptr) << c.classID;
    EXPECT_EQ(hooks->cleanupClass, c.cleanup) << c.classID;
}

// Adds nothing to the base fixture. No registration function is overridden here, so the tests see
// just what the base registers.
class NavEngineClassListTest : public ObjectModelTest
{
};

TEST_F(NavEngineClassListTest, HoldsTheLayerTableAndTheSceneSettingsOnly)
{
    for (const NavClass& c : kNavClasses)
    {
        // This works in both directions: a class of the engine's list that is missing fails, and
        // so does a module class that has crept into it.
        EXPECT_EQ(Object::IsClassRegistered(c.classID), c.fromEngineList) << c.classID;
        if (c.fromEngineList)
            ExpectRegisteredWithHooks(c);
    }
}

// The module's record, added to the module table when no test added it yet.
const ModuleRegistrationInfo& NavigationModuleRecord()
{
    // The module table outlives a single test, so the record may already be there. It is
    // recognised by its callback, which keeps the module from being added a second time.
    for (int i = 0; i < GetRegisteredModuleCount(); ++i)
        if (GetRegisteredModule(i).registerIcallsCallback == &RegisterNavmeshICallModule)
            return GetRegisteredModule(i);
    RegisterModule_Navigation();
    // A new record is added at the end of the table, so the last entry is the one just made.
    return GetRegisteredModule(GetRegisteredModuleCount() - 1);
}

class NavModuleClassListTest : public ObjectModelTest
{
protected:
    // The classes are registered through the callback in the module's record, the way the engine
    // does it, and not by a direct call. A record that held the wrong callback would therefore be
    // noticed.
    void RegisterTestClasses() override
    {
        const ModuleRegistrationInfo& record = NavigationModuleRecord();
        ASSERT_EQ(record.registerIcallsCallback, &RegisterNavmeshICallModule);
        ASSERT_NE(record.registerClassesCallback, nullptr);
        ClassRegistrationContext context;
        record.registerClassesCallback(context);
    }
};

TEST_F(NavModuleClassListTest, RegistersAllSixClassesWithTheirHooks)
{
    for (const NavClass& c : kNavClasses)
        ExpectRegisteredWithHooks(c);
}
} // namespace file_Tests_Runtime_Navigation_NavEngineTests
