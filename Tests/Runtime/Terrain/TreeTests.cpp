// The tree layer's prepared prototypes (sizes from the mesh bounds, the
// material copies and their billboard shader, the messages of broken
// prefabs), the spatial tree over the trees, the billboard quads, and the
// free-standing tree component's wind.
#include <algorithm>
#include <cmath>
#include <limits>

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainRegistration.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Terrain/Wind.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tests/Runtime/Terrain/TerrainTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Gives each test a flat terrain data named "Valley" and a scope that registers shaders. Tests
// fill the raw prototype list through SetPrototypes and call RefreshPrototypes themselves, because
// what is under test is the step from raw to prepared prototypes.
class TreeTest : public TerrainTest
{
protected:
    // The base class comes first because it sets up the object model that NewObject and the
    // component classes rely on.
    void SetUp() override
    {
        TerrainTest::SetUp();
        library = std::make_unique<ShaderLibraryScope>();
        data = NewObject<TerrainData>();
        data->SetName("Valley");
        // 17 by 17 samples of height 0, so the ground adds nothing to a tree's height and expected
        // values come from the mesh bounds alone.
        data->GetHeightmap().SetHeights(17, MakeHeights(17, [](int, int) { return 0; }),
                                        Vector3f(100.0f, 10.0f, 100.0f));
    }
    void TearDown() override
    {
        // The prototypes destroy their material copies before the object
        // model's final sweep would.
        DestroySingleObject(data);
        // Released after the data, so the prepared material copies are gone while the shaders they
        // use are still registered, and before the base class takes the object model down.
        library.reset();
        TerrainTest::TearDown();
    }

    // The mesh has bounds but no vertices, which is enough here because prototype sizes come from
    // the bounds. Extents are half sizes: centre y 2 with extent y 2 spans 0 to 4.
    Mesh* MakeMesh(const Vector3f& center, const Vector3f& extents)
    {
        Mesh* mesh = NewObject<Mesh>();
        mesh->SetBounds(AABB(center, extents));
        return mesh;
    }

    // A prefab with a mesh filter of the mesh and a mesh renderer of the
    // materials.
    Vexel::GameObject* MakePrefab(const char* name, Mesh* mesh, const std::vector<Vexel::Material*>& materials)
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName(name);
        MeshFilter* filter =
            static_cast<MeshFilter*>(Vexel::AddComponent(go, MeshFilter::kClassID, nullptr, nullptr));
        filter->SetSharedMesh(mesh);
        MeshRenderer* renderer =
            static_cast<MeshRenderer*>(Vexel::AddComponent(go, MeshRenderer::kClassID, nullptr, nullptr));
        // The slots must exist before they are filled. An empty list gives a renderer without
        // materials, and a null entry stays in its slot as a missing material, which the broken
        // prefab test uses.
        renderer->SetMaterialCount(static_cast<int>(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterial(materials[i], static_cast<int>(i));
        return &go;
    }

    // Writes only the raw list of the tree database; the prepared list stays as it was until
    // RefreshPrototypes runs. A null prefab is stored like any other, so a prototype's position
    // here is the index trees refer to.
    void SetPrototypes(const std::vector<Vexel::GameObject*>& prefabs)
    {
        std::vector<TreePrototype>& stored = data->GetTreeDatabase().m_TreePrototypes;
        stored.clear();
        for (Vexel::GameObject* prefab : prefabs)
        {
            TreePrototype prototype;
            prototype.prefab = prefab;
            prototype.bendFactor = 0.5f;
            stored.push_back(prototype);
        }
    }

    // Takes x and z as fractions of the terrain's side, not as world units: with the terrain at x
    // 10 and 100 wide, 0.5 stands at 10 + 0.5 * 100 = 60.
    TreeInstance MakeTree(float x, float z, int index = 0)
    {
        TreeInstance tree;
        tree.position = Vector3f(x, 0.0f, z);
        tree.widthScale = tree.heightScale = 1.0f;
        // White in both colours, so multiplying one by the other changes nothing unless a test
        // sets its own value.
        tree.color.rgba = tree.lightmapColor.rgba = 0xFFFFFFFFu;
        tree.index = index;
        return tree;
    }

    std::unique_ptr<ShaderLibraryScope> library;
    TerrainData* data = nullptr;
};

const char* const kTreeShader = "Shader \"TreeBark\" { Properties { _Color (\"Main\", Color) = (0.5, 0.25, 1, 1) } "
                                "SubShader { Pass { } } Dependency \"BillboardShader\" = \"TreeBillboard\" }";
// The counterpart of the bark: a cutoff but no colour, and no billboard dependency, so preparing
// it takes the default colour and logs the shader message.
const char* const kLeafShader = "Shader \"TreeLeaves\" { Properties { _Cutoff (\"Cut\", Float) = 0.25 } "
                                "SubShader { Pass { } } }";

TEST_F(TreeTest, RenderersOfTerrainDataThatIsGoneAreDroppedBeforeTheyAreUsed)
{
    // The tree renderer keeps its data's tree records by pointer. Data
    // destroyed after a camera's renderers were made for it (with a change
    // pending, or with the terrain moved on to other data) must not be
    // reached through them.
    Shader* bark = library->RegisterShader(kTreeShader);
    Vexel::Material* barkMaterial = Vexel::Material::CreateMaterial(bark, 0);
    TimeManager* time =
        static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    Vexel::GameObject& viewer = Vexel::CreateGameObjectWithHideFlags("Viewer", true, 0, "Transform", "Camera", nullptr);
    // GetRenderer takes no camera argument, so a current camera is set before the loop asks for
    // the renderers.
    GetRenderManager().SetCurrentCamera(viewer.QueryComponent<Camera>());
    Vexel::GameObject& owner = Vexel::CreateGameObjectWithHideFlags("Terrain", true, 0, "Transform", nullptr);
    Vexel::GameObject* prefab =
        MakePrefab("Oak", MakeMesh(Vector3f(0.0f, 2.0f, 0.0f), Vector3f(1.0f, 2.0f, 3.0f)), {barkMaterial});
    SetPrototypes({prefab});
    // The ways in which the terrain is first used after its old data has been destroyed. The first
    // leaves the terrain on the destroyed data; the other two move it to living data beforehand.
    enum Use
    {
        kFlushPendingChange,
        kAddTreeToNewData,
        kRemoveTreesOfNewData
    };
    // The order of the uses matters. The fixture's data lives through all passes, so the tree
    // added in the second pass is the one the third removes, while the data to be destroyed and
    // the terrain are made anew in each pass.
    for (Use use : {kFlushPendingChange, kAddTreeToNewData, kRemoveTreesOfNewData})
    {
        SCOPED_TRACE(use);
        const bool useOtherData = use != kFlushPendingChange;
        ScopedLogCapture log;
        TerrainData* gone = NewObject<TerrainData>();
        gone->GetHeightmap().SetHeights(17, MakeHeights(17, [](int, int) { return 0; }), Vector3f(100.0f, 10.0f, 100.0f));
        // Only the raw prototypes are copied. The refresh that follows makes this data's own
        // prepared prototypes and material copies, so destroying it does not touch those of the
        // fixture's data.
        gone->GetTreeDatabase().m_TreePrototypes = data->GetTreeDatabase().m_TreePrototypes;
        gone->GetTreeDatabase().RefreshPrototypes();
        gone->GetTreeDatabase().m_TreeInstances = {MakeTree(0.25f, 0.5f), MakeTree(0.75f, 0.5f)};
        TerrainInstance terrain(&owner);
        terrain.SetTerrainData(PPtr<TerrainData>(gone));
        ASSERT_NE(terrain.GetRenderer(), nullptr);
        // Without this check the test could pass for the wrong reason: a terrain that had no tree
        // renderer to begin with would also end with nothing to drop.
        ASSERT_NE(terrain.GetRenderers()[0].trees->GetDatabase(), nullptr);
        // The change is reported but not flushed, so in each pass it is still pending when the
        // data is destroyed.
        terrain.OnTerrainChanged(TerrainData::TreeInstances);
        if (useOtherData)
        {
            // The fixture's data has had only its raw list filled so far, so it is prepared before
            // the terrain moves on to it.
            data->GetTreeDatabase().RefreshPrototypes();
            terrain.SetTerrainData(PPtr<TerrainData>(data));
        }
        // The terrain object is still alive here and its renderers were made for this data, which
        // is the state the test is about.
        DestroySingleObject(gone);
        if (use == kAddTreeToNewData)
            EXPECT_TRUE(terrain.AddTreeInstance(MakeTree(0.5f, 0.5f)));
        else if (use == kRemoveTreesOfNewData)
            EXPECT_EQ(terrain.RemoveTrees(Vector2f(0.5f, 0.5f), 0.1f, -1), 1); // the tree the case before added
        else
            terrain.FlushDirty();
        // Nothing has asked for a renderer since the destruction, so an empty list shows that the
        // old ones were dropped and not kept for later.
        EXPECT_TRUE(terrain.GetRenderers().empty());
    }
    // The render manager and the context outlive this test, so both are cleared of pointers to the
    // viewer's camera and the time manager. The time manager is taken out of the context before it
    // is destroyed.
    GetRenderManager().SetCurrentCamera(nullptr);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroySingleObject(time);
}

TEST_F(TreeTest, PreparedPrototypesTakeSizesColoursCutoffsAndTheBillboardShader)
{
    Shader* billboard = library->RegisterShader("Shader \"TreeBillboard\" { SubShader { Pass { } } }");
    Shader* bark = library->RegisterShader(kTreeShader);
    Shader* leaves = library->RegisterShader(kLeafShader);
    // Checked up front because the billboard material expected further down depends on this lookup
    // by name. If it failed, the later mismatch would be harder to place.
    ASSERT_EQ(bark->GetDependency("BillboardShader"), billboard);
    Vexel::Material* barkMaterial = Vexel::Material::CreateMaterial(bark, 0);
    Vexel::Material* leafMaterial = Vexel::Material::CreateMaterial(leaves, 0);
    Vexel::GameObject* prefab =
        MakePrefab("Oak", MakeMesh(Vector3f(0.0f, 2.0f, 0.0f), Vector3f(1.0f, 2.0f, 3.0f)), {barkMaterial, leafMaterial});
    SetPrototypes({prefab});
    TerrainChangeRecorder& user = MakeUser("user");
    // Registered as a user before the refresh, as the message goes out during it.
    data->AddUser(&user.GetGameObject());

    ScopedLogCapture log;
    data->GetTreeDatabase().RefreshPrototypes();
    // Compares with a list of exactly one entry, so a second message or a different flag fails as
    // well as none.
    EXPECT_EQ(user.received, std::vector<int>{TerrainData::FlushEverythingImmediately});
    // The leaves' shader has no billboard shader: said once, still prepared.
    EXPECT_EQ(log.Count("The tree Oak must use the Nature/Soft Occlusion shader"), 1)
        << ::testing::PrintToString(log.Lines());

    const std::vector<TreeDatabase::Prototype>& prepared = data->GetTreeDatabase().GetPrototypes();
    ASSERT_EQ(prepared.size(), 1u);
    const TreeDatabase::Prototype& p = prepared[0];
    // The bounds run from y 0 to 4, which gives the height. The width is the larger horizontal
    // extent times 1.9: max(1, 3) * 1.9 = 5.7. The aspect ratio is width over height, 5.7 / 4 =
    // 1.425.
    EXPECT_FLOAT_EQ(p.treeHeight, 4.0f);
    EXPECT_FLOAT_EQ(p.treeVisibleHeight, 4.0f);
    EXPECT_FLOAT_EQ(p.treeWidth, 5.7f);
    EXPECT_FLOAT_EQ(p.treeAspectRatio, 1.425f);
    EXPECT_FLOAT_EQ(p.bendFactor, 0.5f);
    ASSERT_EQ(p.materials.size(), 2u);
    ASSERT_EQ(p.imposterMaterials.size(), 2u);
    EXPECT_FLOAT_EQ(p.materialColors[0].g, 0.25f);
    // Holds 0.5 divided by the shader's cutoff. The bark has no cutoff and gets 1; the leaves'
    // 0.25 gives 0.5 / 0.25 = 2.
    EXPECT_FLOAT_EQ(p.halfOverCutoff[0], 1.0f);
    // The leaf shader has no _Color, so its colour falls back to white.
    EXPECT_FLOAT_EQ(p.materialColors[1].r, 1.0f);
    EXPECT_FLOAT_EQ(p.halfOverCutoff[1], 2.0f);
    // Copies of their own, the billboard copy of the bark with the
    // billboard shader and that of the leaves with their own.
    EXPECT_NE(p.materials[0], barkMaterial);
    EXPECT_EQ(p.materials[0]->GetShader(), bark);
    EXPECT_EQ(p.imposterMaterials[0]->GetShader(), billboard);
    EXPECT_EQ(p.imposterMaterials[1]->GetShader(), leaves);

    // A second refresh replaces the copies instead of adding to them.
    const int copy = p.materials[0]->GetInstanceID();
    // The copy's instance id was taken as a plain number first, because the refresh replaces what
    // p refers to. Looking the id up afterwards gives null once the copy is destroyed.
    data->GetTreeDatabase().RefreshPrototypes();
    ASSERT_EQ(data->GetTreeDatabase().GetPrototypes().size(), 1u);
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(copy)), nullptr);
    EXPECT_EQ(data->GetTreeDatabase().GetPrototypes()[0].materials.size(), 2u);
}

TEST_F(TreeTest, BrokenPrefabsArePreparedAsNothingWithAMessage)
{
    Shader* bark = library->RegisterShader(kTreeShader);
    Mesh* mesh = MakeMesh(Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    // The first slot is filled and the second is null, so one missing material is enough to turn
    // the whole prefab down.
    Vexel::GameObject* missingMaterial = MakePrefab("Birch", mesh, {Vexel::Material::CreateMaterial(bark, 0), nullptr});
    Vexel::GameObject* noRenderer = NewObject<Vexel::GameObject>();
    noRenderer->SetName("Stump");
    // The checks on single entries below rely on this order: 0 is the missing prefab, 1 the one
    // without a renderer, 2 the one lacking a material.
    SetPrototypes({nullptr, noRenderer, missingMaterial});
    ScopedLogCapture log;
    data->GetTreeDatabase().RefreshPrototypes();
    EXPECT_EQ(log.Count("A tree couldn't be loaded because the prefab is missing.\nPlease select any instance of the "
                        "Valley asset"),
              1)
        << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(log.Count("The tree Stump couldn't be instanced because the prefab contains no valid mesh renderer"), 1);
    EXPECT_EQ(log.Count("The tree Birch couldn't be instanced because one of the materials is missing"), 1);
    const std::vector<TreeDatabase::Prototype>& prepared = data->GetTreeDatabase().GetPrototypes();
    // Broken prefabs keep their place in the prepared list. Leaving them out would shift the
    // entries after them, and trees refer to prototypes by index.
    ASSERT_EQ(prepared.size(), 3u);
    for (const TreeDatabase::Prototype& p : prepared)
    {
        // Each broken entry has no materials and a height of 1, not 0.
        EXPECT_TRUE(p.materials.empty());
        EXPECT_FLOAT_EQ(p.treeHeight, 1.0f);
    }
    // Birch keeps its mesh although its materials are dropped, while Stump has no mesh filter to
    // take one from.
    EXPECT_EQ(static_cast<Mesh*>(prepared[2].mesh), mesh);
    EXPECT_EQ(static_cast<Mesh*>(prepared[1].mesh), nullptr);

    // None at all: the list empties and the users still hear of it.
    TerrainChangeRecorder& user = MakeUser("user");
    // Added after the first refresh, so the recorder holds only the message of the refresh with
    // the empty list.
    data->AddUser(&user.GetGameObject());
    SetPrototypes({});
    data->GetTreeDatabase().RefreshPrototypes();
    EXPECT_TRUE(data->GetTreeDatabase().GetPrototypes().empty());
    EXPECT_EQ(user.received, std::vector<int>{TerrainData::FlushEverythingImmediately});
}

TEST_F(TreeTest, DamagedOrderOfDestructionLeavesNoCopyDestroyedTwice)
{
    Shader* bark = library->RegisterShader(kTreeShader);
    library->RegisterShader("Shader \"TreeBillboard\" { SubShader { Pass { } } }");
    Mesh* mesh = MakeMesh(Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    // Two slots give four copies, a normal and a billboard one for each, so a slot can lose one of
    // its copies and keep the other.
    SetPrototypes({MakePrefab("Elm", mesh, {Vexel::Material::CreateMaterial(bark, 0), Vexel::Material::CreateMaterial(bark, 0)})});
    ScopedLogCapture log;
    data->GetTreeDatabase().RefreshPrototypes();
    const TreeDatabase::Prototype& p = data->GetTreeDatabase().GetPrototypes().at(0);
    ASSERT_EQ(p.materials.size(), 2u);
    // Copies destroyed by other code first, as the object model's final
    // sweep may: preparing again and destroying the data touch only the
    // copies that still exist.
    const int kept = p.materials[1]->GetInstanceID();
    // Slot 0 loses its normal copy and slot 1 its billboard copy. Both lists then hold a destroyed
    // and a living entry at different positions, so skipping a whole slot because one copy is gone
    // would leave a living one behind.
    DestroySingleObject(p.materials[0]);
    DestroySingleObject(p.imposterMaterials[1]);
    // Shows that the second copy is still alive before the refresh, so finding null for the same
    // id afterwards proves that the refresh destroyed it.
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(kept)), p.materials[1]);
    data->GetTreeDatabase().RefreshPrototypes();
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(kept)), nullptr);
    // The entry is fetched again, as the refresh has replaced the one p refers to.
    const TreeDatabase::Prototype& again = data->GetTreeDatabase().GetPrototypes().at(0);
    ASSERT_EQ(again.materials.size(), 2u);
    EXPECT_NE(again.materials[0], nullptr);
    // Leaves the data with a destroyed copy on purpose: TearDown destroys the data next, which
    // covers the destruction path as well as the refresh.
    DestroySingleObject(again.imposterMaterials[0]);
}

// Trees along a line in x (or all on one spot) over a prepared prototype.
class TreeSpatialTest : public TreeTest
{
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        // Pine stands from y 0 to 10 and reaches 1 to each side. It is prepared at once because
        // the trees' boxes are built from the prepared prototypes.
        SetPrototypes({MakePrefab("Pine", MakeMesh(Vector3f(0.0f, 5.0f, 0.0f), Vector3f(1.0f, 5.0f, 1.0f)), {})});
        Trees().RefreshPrototypes();
    }
    TreeDatabase& Trees() { return data->GetTreeDatabase(); }
    // Replaces all trees, so indices held by a spatial tree built earlier no longer fit. A line
    // runs from 0 to 1 inclusive in steps of 1 / (count - 1) and therefore needs a count of at
    // least 2; with 501 trees, number 250 is at exactly 0.5.
    void Plant(int count, bool oneSpot)
    {
        Trees().m_TreeInstances.clear();
        for (int i = 0; i < count; ++i)
            Trees().m_TreeInstances.push_back(MakeTree(oneSpot ? 0.5f : static_cast<float>(i) / (count - 1), 0.5f));
    }
    std::unique_ptr<TreeBinaryTree> Build()
    {
        return TreeBinaryTreeBuilder::Build(Trees(), Vector3f(10.0f, 0.0f, 0.0f), Vector3f(100.0f, 10.0f, 100.0f),
                                            500);
    }
    // The same position and size that Build passes as literals. They have to be changed together,
    // since AddLastTree must place a new tree in the same world space as the nodes built before
    // it.
    const Vector3f position{10.0f, 0.0f, 0.0f};
    const Vector3f size{100.0f, 10.0f, 100.0f};
};

TEST_F(TreeSpatialTest, LeavesSplitAtTheCentreOfTheirPositionsUpToTheLeafSize)
{
    // Exactly the leaf size still makes a single leaf; one tree more, as planted further down,
    // makes it split.
    Plant(500, false);
    std::unique_ptr<TreeBinaryTree> root = Build();
    EXPECT_EQ(root->instances.size(), 500u);
    EXPECT_EQ(root->plane[0], nullptr);
    // World boxes: x from 10 - 1 to 110 + 1, up to the crown's top at 10.
    EXPECT_FLOAT_EQ(root->bounds.GetMin().x, 9.0f);
    EXPECT_FLOAT_EQ(root->bounds.GetMax().x, 111.0f);
    EXPECT_FLOAT_EQ(root->bounds.GetMax().y, 10.0f);

    Plant(501, false);
    root = Build();
    EXPECT_TRUE(root->instances.empty());
    EXPECT_FLOAT_EQ(root->splitPlane.normal.x, 1.0f);
    // The plane is x - 60 = 0, as the positions run from 10 to 110 and their centre is 60.
    EXPECT_FLOAT_EQ(root->splitPlane.distance, -60.0f);
    ASSERT_NE(root->plane[0], nullptr);
    ASSERT_NE(root->plane[1], nullptr);
    // Tree 250 stands on the plane and goes to the second side.
    EXPECT_EQ(root->plane[0]->instances.size(), 250u);
    // Trees 251 to 500 lie beyond the plane, 250 of them, and 0 to 250 make up the other 251. Tree
    // 250 has x = 10 + 0.5 * 100 = 60, a distance of 0, which does not count as the positive side.
    EXPECT_EQ(root->plane[1]->instances.size(), 251u);
    EXPECT_EQ(root->plane[0]->instances.front(), 251);

    // However many stand on one spot, they are never split.
    Plant(1200, true);
    root = Build();
    // All positions are equal, so no plane could part them, and splitting by count alone would not
    // come to an end.
    EXPECT_EQ(root->instances.size(), 1200u);
    EXPECT_EQ(root->plane[0], nullptr);

    Trees().m_TreeInstances.clear();
    // Without trees Build still returns a node, an empty leaf, so callers get a root to work with.
    root = Build();
    EXPECT_TRUE(root->instances.empty());
}

TEST_F(TreeSpatialTest, AddedTreesFillALeafUpToTwiceTheLeafSize)
{
    // All on one spot, so the builder leaves 999 trees in one leaf, one short of twice the leaf
    // size of 500.
    Plant(999, true);
    std::unique_ptr<TreeBinaryTree> root = Build();
    Trees().m_TreeInstances.push_back(MakeTree(0.9f, 0.9f));
    // AddLastTree takes no index: it adds the last entry of the database's list, so the tree has
    // to be pushed there first.
    EXPECT_TRUE(TreeBinaryTreeBuilder::AddLastTree(*root, position, size, 500));
    EXPECT_EQ(root->instances.size(), 1000u);
    EXPECT_EQ(root->instances.back(), 999);
    EXPECT_FLOAT_EQ(root->bounds.GetMax().x, 10.0f + 90.0f + 1.0f);
    // The add leaves no valid sort direction, since those run from 0 to 8. The order of the
    // indices has to be worked out again with the new tree.
    EXPECT_EQ(root->sortedDirection, -1);
    Trees().m_TreeInstances.push_back(MakeTree(0.1f, 0.1f));
    // A leaf of 1000 is full, so the call returns false and leaves the leaf as it was. The tree
    // itself stays in the database's list, where Plant clears it away below.
    EXPECT_FALSE(TreeBinaryTreeBuilder::AddLastTree(*root, position, size, 500));
    EXPECT_EQ(root->instances.size(), 1000u);

    // Into a split tree: the tree goes to the side of the plane it is on,
    // and that leaf's batch mesh goes.
    Plant(501, false);
    root = Build();
    TreeBinaryTree& left = *root->plane[1];
    // A stand-alone mesh and a nonzero state make the leaf look batched, so the checks below can
    // see both being reset.
    left.batchMesh = NewObject<Mesh>();
    left.batchState = 1;
    // World x is 10, below the plane at 60, so it belongs to the second side. Its index is 501
    // because 501 trees were planted before it.
    Trees().m_TreeInstances.push_back(MakeTree(0.0f, 0.9f));
    EXPECT_TRUE(TreeBinaryTreeBuilder::AddLastTree(*root, position, size, 500));
    EXPECT_EQ(left.instances.back(), 501);
    EXPECT_EQ(left.batchMesh, nullptr);
    EXPECT_EQ(left.batchState, 0);
    EXPECT_EQ(root->plane[0]->instances.size(), 250u);
}

TEST_F(TreeSpatialTest, BatchQuadsAreOrderedBackToFrontForTheCamerasSide)
{
    Trees().m_TreeInstances = {MakeTree(0.5f, 0.5f), MakeTree(0.1f, 0.2f), MakeTree(0.9f, 0.3f), MakeTree(0.2f, 0.6f)};
    std::unique_ptr<TreeBinaryTree> root = Build();
    TreeBinaryTree& leaf = *root;
    const AABB& b = leaf.bounds;
    struct Case
    {
        float x, z;
        int direction;
    };
    // The direction is a column plus three times a row. The column is 0 below min x, 1 within and
    // 2 beyond max x; the row is 0 beyond max z, 1 within and 2 below min z. The last case fixes
    // the edges: x equal to min counts as below and z equal to max as within, giving 0 + 3 * 1 =
    // 3.
    const Case cases[] = {{0.0f, 200.0f, 0}, {50.0f, 200.0f, 1}, {200.0f, 200.0f, 2}, {0.0f, 50.0f, 3},
                          {50.0f, 50.0f, 4}, {200.0f, 50.0f, 5}, {0.0f, -5.0f, 6},  {50.0f, -5.0f, 7},
                          {200.0f, -5.0f, 8}, {b.GetMin().x, b.GetMax().z, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(TreeBinaryTree::GetViewDirection(b, c.x, c.z), c.direction) << c.x << ", " << c.z;

    leaf.batchMesh = NewObject<Mesh>();
    GenerateBillboardMesh(*leaf.batchMesh, Trees(), position, size, {Rectf(0.0f, 0.0f, 1.0f, 1.0f)}, leaf.instances,
                          false);
    // Reads the order of the quads from the index buffer. A quad has six indices and four
    // consecutive vertices, so its first index divided by 4 is its number: 12 gives quad 3.
    auto quadOrder = [&]() {
        std::vector<uint32_t> triangles;
        leaf.batchMesh->GetTriangles(triangles);
        std::vector<int> order;
        for (size_t i = 0; i + 5 < triangles.size(); i += 6)
            order.push_back(static_cast<int>(triangles[i] / 4));
        return order;
    };
    leaf.SortBatchIndices(4);
    // From within the bounds no side is farther than another, and the quads keep the order of the
    // leaf's trees.
    EXPECT_EQ(quadOrder(), (std::vector<int>{0, 1, 2, 3}));
    // Beyond max x and z: by x + z, smallest (farthest) first.
    leaf.SortBatchIndices(2);
    // By the trees' fractions, x + z is 1.0, 0.3, 1.2 and 0.8 for trees 0 to 3, which gives 1, 3,
    // 0, 2 from smallest to largest.
    EXPECT_EQ(quadOrder(), (std::vector<int>{1, 3, 0, 2}));
    std::vector<uint32_t> triangles;
    leaf.batchMesh->GetTriangles(triangles);
    // Sorting moves whole quads. Each keeps its pattern of base + 0, 1, 2, 2, 1, 3, so quad 1
    // reads 4, 5, 6, 6, 5, 7 wherever it ends up.
    EXPECT_EQ(triangles, (std::vector<uint32_t>{4, 5, 6, 6, 5, 7, 12, 13, 14, 14, 13, 15, 0, 1, 2, 2, 1, 3, 8, 9,
                                                 10, 10, 9, 11}));
}

TEST_F(TreeSpatialTest, BillboardQuadsCoverThePrototypeSquareAroundItsBounds)
{
    // 10 high with its top at 9 and 4 wide; 4 high and 10 wide.
    SetPrototypes({MakePrefab("Tall", MakeMesh(Vector3f(0.0f, 4.0f, 0.0f), Vector3f(4.0f / 1.9f, 5.0f, 0.0f)), {}),
                   MakePrefab("Wide", MakeMesh(Vector3f(0.0f, 2.0f, 0.0f), Vector3f(10.0f / 1.9f, 2.0f, 0.0f)), {})});
    Trees().RefreshPrototypes();
    TreeInstance tall = MakeTree(0.5f, 0.25f, 0);
    tall.lightmapColor.rgba = 0xFF7F7F7Fu;
    TreeInstance wide = MakeTree(0.25f, 0.5f, 1);
    Trees().m_TreeInstances = {tall, wide};
    Mesh& mesh = *NewObject<Mesh>();
    // One area per prototype, picked by the tree's index: the left half of the texture for the
    // tall one, the right half for the wide one.
    const std::vector<Rectf> areas = {Rectf(0.0f, 0.0f, 0.5f, 1.0f), Rectf(0.5f, 0.0f, 0.5f, 1.0f)};
    GenerateBillboardMesh(mesh, Trees(), position, size, areas, {0, 1}, true);
    ASSERT_EQ(mesh.GetVertexCount(), 8u);
    EXPECT_EQ(mesh.GetAvailableChannels(), 0x1Du);

    struct Corner
    {
        // The first texture coordinate holds u and a vertical spread from the centre, not a plain
        // v. The second holds the corner's offset from the tree's position.
        float u, spread, dx, dy;
    };
    // Both squares have a side of 10, the larger of width and height, so the spread is -5 to 5.
    // The tall tree's centre is at y 4, giving dy 4 - 5 = -1 to 9, and its width of 4 gives dx -2
    // to 2. The wide one's centre at 2 gives dy -3 to 7, and its width of 10 gives dx -5 to 5.
    const Corner expected[8] = {{0.0f, -5.0f, -2.0f, -1.0f}, {0.5f, -5.0f, 2.0f, -1.0f}, {0.0f, 5.0f, -2.0f, 9.0f},
                                {0.5f, 5.0f, 2.0f, 9.0f},    {0.5f, -5.0f, -5.0f, -3.0f}, {1.0f, -5.0f, 5.0f, -3.0f},
                                {0.5f, 5.0f, -5.0f, 7.0f},   {1.0f, 5.0f, 5.0f, 7.0f}};
    const VertexData& vertices = mesh.GetVertexData();
    StrideIterator<Vector3f> p = vertices.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    StrideIterator<ColorRGBA32> c = vertices.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    StrideIterator<Vector2f> uv = vertices.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
    StrideIterator<Vector2f> offset = vertices.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord1);
    for (int v = 0; v < 8; ++v, ++p, ++c, ++uv, ++offset)
    {
        SCOPED_TRACE(v);
        EXPECT_NEAR((*uv).x, expected[v].u, 1e-5f);
        EXPECT_NEAR((*uv).y, expected[v].spread, 1e-4f);
        EXPECT_NEAR((*offset).x, expected[v].dx, 1e-4f);
        EXPECT_NEAR((*offset).y, expected[v].dy, 1e-4f);
        // All four corners of a quad carry the same position, that of the tree itself: 10 + 0.5 *
        // 100 = 60 and 0.25 * 100 = 25 for the tall one. The quad gets its shape only from the
        // offsets in the texture coordinates.
        const Vector3f w = v < 4 ? Vector3f(60.0f, 0.0f, 25.0f) : Vector3f(35.0f, 0.0f, 50.0f);
        EXPECT_FLOAT_EQ((*p).x, w.x);
        EXPECT_FLOAT_EQ((*p).z, w.z);
        // The tall tree's tint is its colour times its light.
        EXPECT_EQ((*c).GetUInt32(), v < 4 ? 0xFF7F7F7Fu : 0xFFFFFFFFu);
    }
    std::vector<uint32_t> triangles;
    mesh.GetTriangles(triangles);
    EXPECT_EQ(triangles, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
    // Bounds over both trees' boxes: the tall one reaches its top at 9.
    EXPECT_FLOAT_EQ(mesh.GetLocalAABB().GetMax().y, 9.0f);
    // Half the prototype's width counts here, not the mesh extent of width / 1.9: the wide tree
    // gives 35 - 5 = 30 and the tall one 60 + 2 = 62.
    EXPECT_FLOAT_EQ(mesh.GetLocalAABB().GetMin().x, 30.0f);
    EXPECT_FLOAT_EQ(mesh.GetLocalAABB().GetMax().x, 62.0f);

    // No trees: no vertices and zero bounds.
    GenerateBillboardMesh(mesh, Trees(), position, size, areas, {}, true);
    // The mesh is the one filled above, so this also shows that the earlier eight vertices are
    // cleared.
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    EXPECT_FLOAT_EQ(mesh.GetLocalAABB().m_Extent.x, 0.0f);
}
}  // namespace

namespace
{
// A free-standing tree: transform, mesh filter, mesh renderer and the tree
// component, with one property of other code already in the block.
// Scene data creates no free-standing tree: the engine's list of classes
// leaves it out.
TEST_F(TerrainTest, TheEnginesClassesHoldTheTerrainDataButNotTheTree)
{
    EXPECT_NE(nullptr, Object::ClassIDToRTTI(TerrainData::kClassID));
    EXPECT_EQ(nullptr, Object::ClassIDToRTTI(Tree::kClassID));
}

class TreeComponentTest : public TerrainTest
{
protected:
    void RegisterTestClasses() override
    {
        // The base class registers the recorder that its SetUp adds a message handler for, so it
        // has to be called too. The tree class is added by hand because the engine's list does not
        // hold it.
        TerrainTest::RegisterTestClasses();
        RegisterTreeClass();
    }
    void TearDown() override
    {
        // The wind manager is shared by all tests, while the zone is a member that dies with this
        // fixture. Removing it here also covers a test that stops early at a failed assertion.
        zone.RemoveFromManager();
        TerrainTest::TearDown();
    }
    // Adds the tree component last, once the transform, filter and renderer are there, and stores
    // the renderer that Wind reads from. Wind must therefore not be called before this.
    Tree& MakeTreeObject()
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        Vexel::AddComponent(go, Transform::kClassID, nullptr, nullptr);
        Vexel::AddComponent(go, MeshFilter::kClassID, nullptr, nullptr);
        renderer = static_cast<MeshRenderer*>(Vexel::AddComponent(go, MeshRenderer::kClassID, nullptr, nullptr));
        // A property that is not the tree's own, put in so that the test can see whether the
        // component adds to the block or replaces it.
        renderer->GetPropertyBlockRememberToUpdateHash().AddPropertyFloat(Facetry::FastPropertyName("_Other"), 3.0f);
        return *static_cast<Tree*>(Vexel::AddComponent(go, Tree::kClassID, nullptr, nullptr));
    }
    // Gives the four wind values, or null if the block has no wind. The pointer leads into the
    // block, so tests ask again after each message instead of keeping it.
    const float* Wind() const
    {
        return renderer->GetPropertyBlockRememberToUpdateHash().FindVector(Facetry::FastPropertyName("_Wind"));
    }

    WindZone zone;
    MeshRenderer* renderer = nullptr;
};

TEST_F(TreeComponentTest, TheWindReachesTheRendererInTheTreesOwnSpace)
{
    Tree& tree = MakeTreeObject();
    EXPECT_EQ(tree.CalculateSupportedMessages(), Vexel::kHasOnWillRenderObject);
    // No zones: no wind, and the block holds only the wind.
    MessageData data;
    // Sending the message directly takes the place of drawing a frame, so no camera is needed.
    tree.GetGameObject().SendMessageAny(kOnWillRenderObject, data);
    ASSERT_NE(Wind(), nullptr);
    EXPECT_EQ(Wind()[0], 0.0f);
    EXPECT_EQ(Wind()[3], 0.0f);
    // The other property is gone, which shows that the component clears the block before writing
    // its wind.
    EXPECT_EQ(renderer->GetPropertyBlockRememberToUpdateHash().FindFloat(Facetry::FastPropertyName("_Other")),
              nullptr);

    // A steady zone blowing along world x; the tree turned half round.
    Matrix4x4f alongX;
    // The angles are in radians: a quarter turn about y, which takes local z onto the world's x
    // axis.
    alongX.SetTRS(Vector3f::zero, EulerToQuaternion(Vector3f(0.0f, 1.5707964f, 0.0f)), Vector3f::one);
    zone.SetLocalToWorld(alongX);
    // Turbulence and pulse are the parts of the wind that vary, so without them the force computed
    // here and the one the component computes later can be compared.
    zone.turbulence = 0.0f;
    zone.pulseMagnitude = 0.0f;
    zone.mainStrength = 2.0f;
    zone.AddToManager();
    const Vector4f world = WindManager::GetInstance().ComputeWindForce(renderer->GetWorldAABB());
    // The checks below look for a flipped sign. With a wind near 0 along x they would pass even if
    // the tree's rotation were ignored.
    ASSERT_GT(std::fabs(world.x), 0.5f);
    static_cast<Transform*>(tree.GetGameObject().QueryComponentTransform())
        ->SetRotation(EulerToQuaternion(Vector3f(0.0f, 3.1415927f, 0.0f)));
    tree.GetGameObject().SendMessageAny(kOnWillRenderObject, data);
    ASSERT_NE(Wind(), nullptr);
    // Half a turn about y negates x and z and leaves y alone, so the world wind (x, y, z) becomes
    // (-x, y, -z) in the tree's space. The fourth value is no direction and stays unchanged.
    EXPECT_NEAR(Wind()[0], -world.x, 1e-4f);
    EXPECT_NEAR(Wind()[1], world.y, 1e-4f);
    EXPECT_NEAR(Wind()[2], -world.z, 1e-4f);
    EXPECT_FLOAT_EQ(Wind()[3], world.w);
}

}  // namespace

namespace
{
TEST_F(TreeSpatialTest, BillboardStripsShareAPowerOfTwoWidthByAspect)
{
    struct Case
    {
        std::vector<float> widths;  // prototype widths at height 1; -1 a flat mesh
        int width;
    };
    // A mesh one high: its aspect ratio is its width; 0.5 / 1.9 wide is 0.5.
    // A flat mesh (no height, so no aspect ratio) takes a square strip.
    const Case cases[] = {{{0.5f, 2.0f}, 512},  {{0.5f}, 128}, {std::vector<float>(20, 1.0f), 2048},
                          {{}, 1},              {{-1.0f}, 256}, {{-1.0f, 0.5f}, 512}};
    for (const Case& c : cases)
    {
        std::vector<Vexel::GameObject*> prefabs;
        for (float w : c.widths)
            prefabs.push_back(MakePrefab("P",
                                         w < 0.0f ? MakeMesh(Vector3f::zero, Vector3f::zero)
                                                  : MakeMesh(Vector3f(0.0f, 0.5f, 0.0f),
                                                             Vector3f(w / 1.9f, 0.5f, 0.0f)),
                                         {}));
        SetPrototypes(prefabs);
        Trees().RefreshPrototypes();
        std::vector<Rectf> areas;
        EXPECT_EQ(ImposterRenderTexture::ComputeLayout(Trees(), areas), c.width);
        ASSERT_EQ(areas.size(), c.widths.size());
        if (c.widths == std::vector<float>{0.5f, 2.0f})
        {
            EXPECT_NEAR(areas[0].x, 1.0f / 512.0f, 1e-6f);
            // Each strip gets its share of the total, 128 of 386 for the first, less one texel of
            // the 512 on either side: 0.3316 - 0.0039 = 0.3277. The gap keeps neighbouring strips
            // apart when the texture is sampled.
            EXPECT_NEAR(areas[0].width, 128.0f / 386.0f - 2.0f / 512.0f, 1e-6f);
            EXPECT_NEAR(areas[1].x, 128.0f / 386.0f + 1.0f / 512.0f, 1e-6f);
            EXPECT_NEAR(areas[1].width, 256.0f / 386.0f - 2.0f / 512.0f, 1e-6f);
            EXPECT_FLOAT_EQ(areas[1].height, 1.0f);
        }
        // Run for all cases because a flat mesh would divide by a height of 0, and because the
        // inset must not use up a narrow strip. With twenty strips each keeps about 1/20 - 2/2048
        // = 0.049.
        for (const Rectf& area : areas)
            EXPECT_TRUE(std::isfinite(area.x) && std::isfinite(area.width) && area.width > 0.0f);
    }
}

TEST(TreeImposterTest, RedrawsOnATurnOfATenthOfADegreeTheShortWayRound)
{
    const float degree = 0.017453292f;
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        float last, now;
        bool turned;
    };
    // Infinity means that no angle has been taken yet and always counts as turned. Going from
    // 359.98 to 0.02 degrees is a turn of 0.04, not 359.96, so it stays below the threshold in
    // both directions.
    const Case cases[] = {{infinity, 0.0f, true},          {0.0f, 0.2f * degree, true},
                          {0.0f, 0.05f * degree, false},    {359.98f * degree, 0.02f * degree, false},
                          {0.02f * degree, 359.98f * degree, false}, {10.0f * degree, 10.0f * degree, false},
                          {0.0f, -0.2f * degree, true}};
    for (const Case& c : cases)
        EXPECT_EQ(ImposterRenderTexture::HasTurned(c.last, c.now), c.turned) << c.last << " -> " << c.now;

    struct Pitch
    {
        float degrees, a, b;
    };
    // The first value is 1 - cos(pitch), about 0.134 at 30 degrees. The second stays at 0.1 for
    // low pitches and reaches 0.5 at 65 and 1 at 90. A pitch of 350 degrees is 10 degrees the
    // other way and gives the same as 10.
    const Pitch pitches[] = {{30.0f, 1.0f - std::cos(30.0f * degree), 0.1f},
                             {65.0f, 1.0f - std::cos(65.0f * degree), 0.5f},
                             {90.0f, 1.0f, 1.0f},
                             {350.0f, 1.0f - std::cos(10.0f * degree), 0.1f}};
    for (const Pitch& p : pitches)
    {
        float a = 0.0f, b = 0.0f;
        ImposterRenderTexture::ComputeBillboardParams(p.degrees * degree, a, b);
        EXPECT_NEAR(a, p.a, 1e-4f) << p.degrees;
        EXPECT_NEAR(b, p.b, 1e-4f) << p.degrees;
    }
}
}  // namespace

namespace
{
// The billboard texture over a device that has render textures.
class TreeImposterDeviceTest : public ShaderRuntimeTest
{
protected:
    // Repeats the object model steps of TerrainTest in the same order, because this fixture
    // derives from the shader tests to get a device. The two prototypes have aspects 0.5 and 2, so
    // the layout is the 512 wide one.
    void SetUp() override
    {
        ShaderRuntimeTest::SetUp();
        Vexel::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Vexel::GameObject::InitializeMessageHandlers();
        ComponentRequirements::StaticInitialize();
        InitComponentRequirements();
        data = NewObject<TerrainData>();
        std::vector<TreePrototype>& stored = data->GetTreeDatabase().m_TreePrototypes;
        for (float w : {0.5f, 2.0f})
        {
            Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
            Mesh* mesh = NewObject<Mesh>();
            mesh->SetBounds(AABB(Vector3f(0.0f, 0.5f, 0.0f), Vector3f(w / 1.9f, 0.5f, 0.0f)));
            static_cast<MeshFilter*>(Vexel::AddComponent(go, MeshFilter::kClassID, nullptr, nullptr))
                ->SetSharedMesh(mesh);
            static_cast<MeshRenderer*>(Vexel::AddComponent(go, MeshRenderer::kClassID, nullptr, nullptr))
                ->SetMaterialCount(0);
            TreePrototype prototype;
            prototype.prefab = &go;
            stored.push_back(prototype);
        }
        data->GetTreeDatabase().RefreshPrototypes();
    }
    void TearDown() override
    {
        // The data goes first, while the object model and the device are still up, and the
        // component requirements last, as in TerrainTest.
        DestroySingleObject(data);
        ShaderRuntimeTest::TearDown();
        ComponentRequirements::StaticDestroy();
    }
    TerrainData* data = nullptr;
};

TEST_F(TreeImposterDeviceTest, TheTextureAndItsHiddenCameraAreMadeAndGoWithIt)
{
    ASSERT_TRUE(RenderTexture::IsEnabled());
    // Kept outside the inner block so that both objects can be looked up by id after the imposter
    // texture has gone out of scope. Pointers could not be tested then.
    int textureID = 0, cameraID = 0;
    {
        ImposterRenderTexture imposters(data->GetTreeDatabase());
        ASSERT_TRUE(imposters.IsSupported());
        RenderTexture* texture = imposters.GetTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), 512);
        EXPECT_EQ(texture->GetHeight(), 256);
        EXPECT_STREQ(texture->GetName(), "Tree Imposter Texture");
        // Mipmaps stay off on an OpenGL ES device.
        EXPECT_FALSE(texture->GetMipMap());
        EXPECT_FLOAT_EQ(texture->GetMipMapBias(), -1.0f);
        ASSERT_EQ(imposters.GetAreas().size(), 2u);
        EXPECT_NEAR(imposters.GetAreas()[1].x, 128.0f / 386.0f + 1.0f / 512.0f, 1e-6f);
        textureID = texture->GetInstanceID();
        // The camera is found through the texture it draws into.
        std::vector<Object*> cameras;
        Object::FindObjectsOfType(Camera::kClassID, &cameras, false);
        for (Object* object : cameras)
            if (Camera* camera = static_cast<Camera*>(object); camera->GetTargetTexture() == texture)
            {
                cameraID = camera->GetInstanceID();
                // Being disabled and with an empty culling mask, the camera draws nothing by
                // itself.
                EXPECT_TRUE(camera->GetOrthographic());
                EXPECT_EQ(camera->GetCullingMask(), 0u);
                EXPECT_FALSE(camera->GetEnabled());
                EXPECT_STREQ(camera->GetGameObject().GetName(), "Imposter Camera");
            }
        // The id stays 0 if no camera draws into the texture. Without this check the search could
        // find nothing and the checks in the loop would be skipped unnoticed.
        EXPECT_NE(cameraID, 0);
        // The infinite angle marks a texture that has not been updated, so the first comparison
        // counts as a turn whatever the viewer's pitch is.
        EXPECT_TRUE(std::isinf(imposters.GetAngleX()));

        // A first update takes the viewing camera's pitch and yaw, not its
        // roll, and the hidden camera then looks the same way.
        Vexel::GameObject& viewer =
            Vexel::CreateGameObjectWithHideFlags("Viewer", true, 0, "Transform", "Camera", nullptr);
        Transform& turn = *static_cast<Transform*>(viewer.QueryComponentTransform());
        turn.SetRotation(EulerToQuaternion(Vector3f(0.5235988f, 1.0f, 0.3f)));
        // The call returns false here although the angles are taken over, as the next checks show,
        // so false does not mean that nothing was updated.
        EXPECT_FALSE(imposters.UpdateImposters(*viewer.QueryComponent<Camera>()));
        EXPECT_NEAR(imposters.GetAngleX(), 0.5235988f, 1e-4f);
        EXPECT_NEAR(imposters.GetAngleY(), 1.0f, 1e-4f);
        // The camera-to-world matrix's third column points back at the
        // viewer, as camera space looks down its negative z.
        const Vector3f front = imposters.GetCameraAxis(2);
        const Vector3f viewerFront = turn.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
        EXPECT_NEAR(front.x, -viewerFront.x, 1e-4f);
        EXPECT_NEAR(front.y, -viewerFront.y, 1e-4f);
        EXPECT_NEAR(front.z, -viewerFront.z, 1e-4f);
        // Without roll the hidden camera's right stays level.
        EXPECT_NEAR(imposters.GetCameraAxis(0).y, 0.0f, 1e-4f);
        float a = 0.0f, b = 0.0f;
        imposters.GetBillboardParams(a, b);
        // The pitch is 30 degrees, so the values are those of the first pitch in the test above: 1
        // - 0.866 = 0.134 and 0.1.
        EXPECT_NEAR(a, 1.0f - std::cos(0.5235988f), 1e-4f);
        EXPECT_FLOAT_EQ(b, 0.1f);
    }
    // Both ids resolve to null once the block has ended, so the imposter texture's destructor
    // takes the render texture and the camera with it.
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(textureID)), nullptr);
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(cameraID)), nullptr);
}

}  // namespace
