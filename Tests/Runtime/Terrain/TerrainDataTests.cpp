// The terrain asset: its registration, the stored layout byte by byte, a
// round trip, the users and their notifications, and damaged stored data
// that loads with a message and leaves nothing to draw wrong.
#include <cstring>
#include <limits>

#include "Tests/Runtime/Terrain/TerrainTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredObjectStreams.h"

namespace
{
// Copies the value out with memcpy because an offset into the stored bytes need not suit T's
// alignment. There is no bounds check, so offset + sizeof(T) must lie within the bytes; the layout
// test asserts the total size before its first read.
template <class T>
T ReadAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// One of everything: a named asset with a splat, an alpha map slot, a
// detail prototype, a tree and its prototype, and a 17 × 17 height map.
void FillSmallTerrain(TerrainData& terrain)
{
    terrain.SetName("T");
    SplatDatabase& splats = terrain.GetSplatDatabase();
    splats.m_Splats.resize(1);
    splats.m_Splats[0].tileSize = Vector2f(7.0f, 8.0f);
    // The slot exists but refers to no texture. The loading tests depend on that: a main-thread
    // awake has to fill it.
    splats.m_AlphaTextures.resize(1);
    // The two resolutions differ, so a layout that swapped them would show.
    splats.m_AlphamapResolution = 16;
    splats.m_BaseMapResolution = 32;
    DetailDatabase& details = terrain.GetDetailDatabase();
    details.m_DetailPrototypes.resize(1);
    details.m_DetailPrototypes[0].renderMode = 1;
    // Not the 8 a new terrain starts with, so a value that was never stored or read back shows.
    // The patch count stays 0, which leaves the grid empty.
    details.m_PatchSamples = 9;
    TreeInstance tree;
    tree.position = Vector3f(0.25f, 0.5f, 0.75f);
    tree.widthScale = 1.5f;
    tree.color.rgba = 0xAABBCCDDu;
    // Must name a prototype that exists once the fill is done, here the single one made below; a
    // tree with any other index is dropped by the consistency check.
    tree.index = 0;
    terrain.GetTreeDatabase().m_TreeInstances.push_back(tree);
    terrain.GetTreeDatabase().m_TreePrototypes.resize(1);
    terrain.GetTreeDatabase().m_TreePrototypes[0].bendFactor = 3.0f;
    // Each sample holds its own place in the array, x · 17 + y, from 0 to 288. A stored sample can
    // therefore be checked by its offset alone, and swapped axes show.
    terrain.GetHeightmap().SetHeights(17, MakeHeights(17, [](int x, int y) { return x * 17 + y; }),
                                      Vector3f(2.0f, 50.0f, 3.0f));
}
}

TEST_F(TerrainTest, TerrainDataIsRegisteredUnderItsId)
{
    Object* object = Object::Produce(156, 0, kMemTerrain, kCreateObjectDefault);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsDerivedFrom(NamedObject::kClassID));
    EXPECT_EQ(object->GetClassIDVirtualInternal(), 156);
    EXPECT_STREQ(Object::ClassIDToString(156).c_str(), "TerrainData");
    TerrainData& terrain = *static_cast<TerrainData*>(object);
    // A new terrain's own resolutions, before anything is loaded into it.
    EXPECT_FLOAT_EQ(terrain.GetSplatDatabase().m_AlphamapResolution, 512);
    EXPECT_EQ(terrain.GetDetailDatabase().m_PatchSamples, 8);
    DestroySingleObject(object);
}

TEST_F(TerrainTest, StoredLayoutKeepsTheTreesInsideTheDetailRecord)
{
    TerrainData& terrain = *NewObject<TerrainData>();
    FillSmallTerrain(terrain);
    const std::vector<uint8_t> bytes = WriteStoredObject(terrain);
    // name 1 byte + pad: 8; splats 4 + 32: 44; alpha maps 4 + 8: 56; two
    // resolutions: 64; detail patches 4: 68; prototypes 4 + 84: 156; patch
    // count and samples: 164; rotations 4: 168; tint 16 and three floats:
    // 196; trees 4 + 32: 232; tree prototypes 4 + 12: 248; atlas list 4:
    // 252; heights 4 + 578, aligned: 836; errors 4 + 4: 844; ranges 4 + 8:
    // 856; material 8: 864; width, height, levels: 876; scale: 888.
    ASSERT_EQ(bytes.size(), 888u);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 0), 1);
    EXPECT_EQ(bytes[4], 'T');
    EXPECT_EQ(ReadAt<int32_t>(bytes, 8), 1);
    // The splat record begins at 12, after its count, and its tile size lies 16 bytes into the
    // record's 32.
    EXPECT_FLOAT_EQ(ReadAt<float>(bytes, 12 + 16), 7.0f);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 56), 16);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 60), 32);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 68), 1);
    // The prototype record begins at 72, and this field is 76 bytes into its 84.
    EXPECT_EQ(ReadAt<int32_t>(bytes, 72 + 76), 1);  // renderMode
    EXPECT_EQ(ReadAt<int32_t>(bytes, 156), 0);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 160), 9);
    // The tree count comes straight after the detail tint and floats and before the atlas list at
    // 248. Moving the trees out to a record of their own would shift every offset from here on.
    EXPECT_EQ(ReadAt<int32_t>(bytes, 196), 1);
    // The tree record begins at 200: position at 0, width scale at 12, colour at 20. This reads
    // the middle component of the position, y.
    EXPECT_FLOAT_EQ(ReadAt<float>(bytes, 200 + 4), 0.5f);
    EXPECT_FLOAT_EQ(ReadAt<float>(bytes, 200 + 12), 1.5f);
    EXPECT_EQ(ReadAt<uint32_t>(bytes, 200 + 20), 0xAABBCCDDu);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 232), 1);
    // The tree prototype begins at 236 and its first 8 bytes come before the bend factor.
    EXPECT_FLOAT_EQ(ReadAt<float>(bytes, 236 + 8), 3.0f);
    // 17 · 17 = 289 samples of two bytes each, 578 in all. They end at 834, and alignment moves
    // the next count to 836.
    EXPECT_EQ(ReadAt<int32_t>(bytes, 252), 289);
    // Sample 20 is (1, 3), since 1 · 17 + 3 = 20, and it holds that same number.
    EXPECT_EQ(ReadAt<int16_t>(bytes, 256 + 2 * 20), 20);
    // A 17 x 17 map is a single patch, so it stores one error and, below, two range values: its
    // lowest and highest height.
    EXPECT_EQ(ReadAt<int32_t>(bytes, 836), 1);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 844), 2);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 864), 17);
    // The level count is 0 for the smallest map, which has no coarser level above its one patch.
    EXPECT_EQ(ReadAt<int32_t>(bytes, 872), 0);
    EXPECT_FLOAT_EQ(ReadAt<float>(bytes, 876), 2.0f);
    EXPECT_FLOAT_EQ(ReadAt<float>(bytes, 884), 3.0f);

    TerrainData& copy = *NewObject<TerrainData>();
    ReadStoredObject(bytes, copy);
    EXPECT_STREQ(copy.GetName(), "T");
    EXPECT_EQ(copy.GetTreeDatabase().m_TreeInstances.size(), 1u);
    EXPECT_EQ(copy.GetTreeDatabase().m_TreeInstances[0].color.rgba, 0xAABBCCDDu);
    // Stored sample 3 · 17 + 4 = 55, as a share of 32766, times the full height of 50: about
    // 0.084.
    EXPECT_FLOAT_EQ(copy.GetHeightmap().GetHeight(3, 4), 55.0f * 50.0f / 32766.0f);
    EXPECT_EQ(copy.GetHeightmap().FindDamage(), "");
    // Writing the copy again compares the whole record, so a field that is lost or changed in
    // reading shows even if no line above names it.
    EXPECT_EQ(WriteStoredObject(copy), bytes);
}

TEST_F(TerrainTest, UsersAreKeptByIdAndNotified)
{
    TerrainData& terrain = *NewObject<TerrainData>();
    TerrainChangeRecorder& a = MakeUser("a");
    TerrainChangeRecorder& b = MakeUser("b");
    terrain.AddUser(&a.GetGameObject());
    // Adding the same user twice keeps one entry; otherwise the first update below would reach it
    // twice.
    terrain.AddUser(&a.GetGameObject());
    terrain.AddUser(&b.GetGameObject());
    EXPECT_TRUE(terrain.HasUser(&a.GetGameObject()));
    // Nothing null has been added yet. The last line of the test gets the opposite answer after a
    // null user is added.
    EXPECT_FALSE(terrain.HasUser(nullptr));
    terrain.UpdateUsers(TerrainData::TreeInstances);
    EXPECT_EQ(a.received, std::vector<int>{TerrainData::TreeInstances});
    EXPECT_EQ(b.received, std::vector<int>{TerrainData::TreeInstances});

    // A user that leaves while it is told is not told again, and the walk
    // goes on to the others.
    a.onChanged = [&](TerrainChangeRecorder& self) { terrain.RemoveUser(&self.GetGameObject()); };
    terrain.UpdateUsers(TerrainData::FlushEverythingImmediately);
    terrain.UpdateUsers(TerrainData::TreeInstances);
    // The first user has the tree notice and the flush during which it left; the second has those
    // two and the later tree notice. A walk upset by the removal would leave the second one short.
    EXPECT_EQ(a.received.size(), 2u);
    EXPECT_EQ(b.received.size(), 3u);
    EXPECT_FALSE(terrain.HasUser(&a.GetGameObject()));

    // A destroyed user is skipped but stays until removed.
    const int bID = b.GetGameObject().GetInstanceID();
    // The id is taken beforehand because the reference to the object is dead after this call. The
    // update that follows has to cope with an id that no longer resolves to an object.
    DestroyObjectHighLevel(&b.GetGameObject());
    terrain.UpdateUsers(TerrainData::TreeInstances);
    Vexel::GameObject* gone = PPtr<Vexel::GameObject>(bID);
    EXPECT_EQ(gone, nullptr);
    terrain.AddUser(nullptr);
    EXPECT_TRUE(terrain.HasUser(nullptr));
}

TEST_F(TerrainTest, DestructionTellsUsersExactlyOnce)
{
    TerrainData& terrain = *NewObject<TerrainData>();
    TerrainChangeRecorder& user = MakeUser("user");
    terrain.AddUser(&user.GetGameObject());
    TerrainData& unused = *NewObject<TerrainData>();
    // This terrain has no users, so its end must not reach a user that belongs to another terrain.
    DestroySingleObject(&unused);
    EXPECT_TRUE(user.received.empty());
    DestroySingleObject(&terrain);
    // Comparing the whole list proves both the kind of notice and that there was just one.
    EXPECT_EQ(user.received, std::vector<int>{TerrainData::WillBeDestroyed});
}

TEST_F(TerrainTest, LoadingFlushesUsersAndReplacesMissingAlphaMaps)
{
    TerrainData& terrain = *NewObject<TerrainData>();
    FillSmallTerrain(terrain);
    // An alpha map has four channels, one per layer, so five layers need two maps while the list
    // holds one empty slot.
    terrain.GetSplatDatabase().m_Splats.resize(5);
    TerrainChangeRecorder& user = MakeUser("user");
    terrain.AddUser(&user.GetGameObject());
    terrain.AwakeFromLoad(kDidLoadFromDisk);
    // Once by the tree prototypes' refresh, once by the awake itself.
    EXPECT_EQ(user.received, (std::vector<int>{TerrainData::FlushEverythingImmediately,
                                               TerrainData::FlushEverythingImmediately}));

    SplatDatabase& splats = terrain.GetSplatDatabase();
    ASSERT_EQ(splats.m_AlphaTextures.size(), 2u);
    Texture2D* first = splats.GetAlphaTexture(0);
    Texture2D* second = splats.GetAlphaTexture(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Named by the length of the list, grown to two slots for five layers.
    EXPECT_STREQ(first->GetName(), "SplatAlpha 2");
    // The new map takes its side from the stored alpha map resolution.
    EXPECT_EQ(first->GetDataWidth(), 16);
    std::vector<uint8_t> weights;
    splats.GetAlphamaps(weights);
    ASSERT_EQ(weights.size(), 5u * 16 * 16);
    // Layer 0 covers the terrain; the other four weigh nothing.
    for (size_t p = 0; p < 16 * 16; p += 37)
    {
        // Weights lie texel by texel, one byte per layer, so layer k of texel p is at p · 5 + k.
        // The step of 37 visits seven texels in different rows and columns: texel 37, for
        // instance, is column 5 of row 2.
        EXPECT_EQ(weights[p * 5], 255);
        for (int k = 1; k < 5; ++k)
            EXPECT_EQ(weights[p * 5 + k], 0);
    }
    // A second awake finds both maps and makes no more.
    terrain.AwakeFromLoad(kDidLoadFromDisk);
    // The same pointers mean that painted maps would survive a further awake instead of being
    // replaced by fresh ones.
    EXPECT_EQ(splats.GetAlphaTexture(0), first);
    EXPECT_EQ(splats.GetAlphaTexture(1), second);

    // Two layers whose one map is missing: the slot is filled in place.
    TerrainData& two = *NewObject<TerrainData>();
    FillSmallTerrain(two);
    // Two layers fit in one map's four channels, so the list keeps its length of 1, and the name
    // ends in 1.
    two.GetSplatDatabase().m_Splats.resize(2);
    two.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(two.GetSplatDatabase().m_AlphaTextures.size(), 1u);
    ASSERT_NE(two.GetSplatDatabase().GetAlphaTexture(0), nullptr);
    EXPECT_STREQ(two.GetSplatDatabase().GetAlphaTexture(0)->GetName(), "SplatAlpha 1");
    // A load on the loading thread leaves the maps alone here.
    TerrainData& threaded = *NewObject<TerrainData>();
    FillSmallTerrain(threaded);
    // Calls the splat database directly, so this covers only its own part of a threaded load.
    threaded.GetSplatDatabase().AwakeFromLoad(kDidLoadThreaded);
    EXPECT_EQ(threaded.GetSplatDatabase().GetAlphaTexture(0), nullptr);
}

TEST_F(TerrainTest, DamagedStoredDataLoadsWithAMessage)
{
    struct Case
    {
        const char* name;
        // Spoils one thing in a filled terrain before it is written; check then runs on the copy
        // that was read back and awakened.
        std::function<void(TerrainData&)> damage;
        const char* message;
        std::function<void(TerrainData&)> check;
    };
    // Each check also pins how far the repair goes. A bad tile size is replaced as a pair: (0, 8)
    // becomes (15, 15), not (15, 8). A bad patch is emptied alone, while a bad grid is dropped
    // whole.
    const Case cases[] = {
        {"resolution not 2^n + 1",
         [](TerrainData& t) {
             Heightmap& map = t.GetHeightmap();
             // The samples and the level count stay as they were. The message names 17, the side
             // that goes with the unchanged level count of 0.
             map.m_Width = map.m_Height = 20;
         },
         "not 17 x 17",
         [](TerrainData& t) {
             // The map is dropped whole, and an empty map is a valid state: it reads as height 0
             // and reports no damage.
             EXPECT_EQ(t.GetHeightmap().GetWidth(), 0);
             EXPECT_EQ(t.GetHeightmap().GetHeight(5, 5), 0.0f);
             EXPECT_EQ(t.GetHeightmap().FindDamage(), "");
         }},
        {"huge detail grid",
         [](TerrainData& t) {
             // The grid is this count squared, 2^60 patches, which multiplied in 32 bits would
             // wrap to 0. The three patches stored do not match it either way.
             t.GetDetailDatabase().m_PatchCount = 1 << 30;
             t.GetDetailDatabase().m_Patches.resize(3);
         },
         "detail grid",
         [](TerrainData& t) {
             EXPECT_TRUE(t.GetDetailDatabase().m_Patches.empty());
             EXPECT_EQ(t.GetDetailDatabase().m_PatchCount, 0);
         }},
        {"one patch with counts beyond its layers",
         [](TerrainData& t) {
             DetailDatabase& details = t.GetDetailDatabase();
             details.m_PatchCount = 2;
             // Two samples a side give 2 · 2 = 4 counts per layer. Each patch names one layer, so
             // four counts are right and 200 are too many.
             details.m_PatchSamples = 2;
             details.m_Patches.resize(4);
             for (DetailPatch& patch : details.m_Patches)
             {
                 patch.layerIndices = {0};
                 patch.numberOfObjects = {1, 2, 3, 4};
             }
             details.m_Patches[2].numberOfObjects.resize(200, 255);
         },
         "detail patch 2",
         [](TerrainData& t) {
             const DetailDatabase& details = t.GetDetailDatabase();
             ASSERT_EQ(details.m_Patches.size(), 4u);
             // Only the damaged patch loses its contents; the grid keeps its four places and the
             // next patch its counts.
             EXPECT_TRUE(details.m_Patches[2].numberOfObjects.empty());
             EXPECT_EQ(details.m_Patches[3].numberOfObjects.size(), 4u);
         }},
        {"patch naming a missing prototype",
         [](TerrainData& t) {
             DetailDatabase& details = t.GetDetailDatabase();
             details.m_PatchCount = 1;
             details.m_PatchSamples = 1;
             details.m_Patches.resize(1);
             // Only prototype 0 exists. The single count is right for one layer of one sample, so
             // the index is the only damage.
             details.m_Patches[0].layerIndices = {7};
             details.m_Patches[0].numberOfObjects = {1};
         },
         "detail patch 0",
         [](TerrainData& t) { EXPECT_TRUE(t.GetDetailDatabase().m_Patches[0].layerIndices.empty()); }},
        {"alpha map resolution out of range",
         [](TerrainData& t) { t.GetSplatDatabase().m_AlphamapResolution = 1 << 20; },
         "alpha map resolution",
         [](TerrainData& t) {
             // The stored slot was empty, so the awake makes the map, and its width shows which
             // resolution was put in place of the bad one.
             ASSERT_NE(t.GetSplatDatabase().GetAlphaTexture(0), nullptr);
             EXPECT_EQ(t.GetSplatDatabase().GetAlphaTexture(0)->GetDataWidth(), 512);
         }},
        {"base map resolution out of range",
         [](TerrainData& t) { t.GetSplatDatabase().m_BaseMapResolution = -7; },
         "base map resolution -7 is out of range; 512 is used",
         [](TerrainData& t) {
             // A main-thread awake also bakes the base map, whose width shows the resolution
             // really used.
             ASSERT_NE(t.GetSplatDatabase().GetBasemap(), nullptr);
             EXPECT_EQ(t.GetSplatDatabase().GetBasemap()->GetDataWidth(), 512);
         }},
        // The base map is baked across a terrain of no size (the height map
        // is dropped, its scale kept) without dividing by it.
        {"height map of no size across",
         [](TerrainData& t) { t.GetHeightmap().m_Scale.x = 0.0f; },
         "has a scale that is not finite and positive",
         [](TerrainData& t) { EXPECT_NE(t.GetSplatDatabase().GetBasemap(), nullptr); }},
        {"layer tile of no size",
         [](TerrainData& t) { t.GetSplatDatabase().m_Splats[0].tileSize.x = 0.0f; },
         "tile size of layer 0 is not a finite positive number",
         [](TerrainData& t) { EXPECT_EQ(t.GetSplatDatabase().m_Splats[0].tileSize, Vector2f(15.0f, 15.0f)); }},
        {"layer tile that is not a number",
         [](TerrainData& t) { t.GetSplatDatabase().m_Splats[0].tileSize.y = std::nanf(""); },
         "tile size of layer 0 is not a finite positive number",
         [](TerrainData& t) { EXPECT_EQ(t.GetSplatDatabase().m_Splats[0].tileSize, Vector2f(15.0f, 15.0f)); }},
        {"layer tile offset at infinity",
         [](TerrainData& t) {
             t.GetSplatDatabase().m_Splats[0].tileOffset.x = -std::numeric_limits<float>::infinity();
         },
         "tile offset of layer 0 is not finite; 0 is used",
         [](TerrainData& t) { EXPECT_EQ(t.GetSplatDatabase().m_Splats[0].tileOffset, Vector2f(0.0f, 0.0f)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TerrainData& terrain = *NewObject<TerrainData>();
        FillSmallTerrain(terrain);
        c.damage(terrain);
        // Through the stored form, as a damaged file would arrive.
        TerrainData& loaded = *NewObject<TerrainData>();
        ReadStoredObject(WriteStoredObject(terrain), loaded);
        // Capture starts after the read, so the count covers the messages of the awake alone.
        ScopedLogCapture log;
        loaded.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(log.Count(c.message), 1) << ::testing::PrintToString(log.Lines());
        c.check(loaded);
        DestroySingleObject(&terrain);
        DestroySingleObject(&loaded);
    }
}

TEST_F(TerrainTest, DamagedTreesAreDroppedWithOneMessagePerIndex)
{
    TerrainData& terrain = *NewObject<TerrainData>();
    FillSmallTerrain(terrain);
    // A reference to the database's own list: the assignment below replaces the terrain's trees,
    // and the expectations see what the check left.
    std::vector<TreeInstance>& trees = terrain.GetTreeDatabase().m_TreeInstances;
    TreeInstance bad = trees[0];
    bad.index = 4;
    TreeInstance outside = trees[0];
    outside.position = Vector3f(-1.0f, 2.0f, std::numeric_limits<float>::infinity());
    TreeInstance notANumber = trees[0];
    notANumber.position = Vector3f(std::nanf(""), 0.5f, 0.5f);
    // The list's elements are copied before the assignment touches the vector, so reading trees[0]
    // here is well defined. The good tree stands between the two bad ones, to show that removal
    // keeps the order of the rest.
    trees = {bad, trees[0], bad, outside, notANumber};
    ScopedLogCapture log;
    terrain.CheckConsistency();
    // Two trees carry index 4, yet it is reported once.
    EXPECT_EQ(log.Count("Tree removed: invalid prototype index 4"), 1);
    ASSERT_EQ(trees.size(), 3u);
    // Positions are clamped to 0..1 on each axis: -1 becomes 0, 2 becomes 1 and infinity becomes
    // 1.
    EXPECT_FLOAT_EQ(trees[1].position.x, 0.0f);
    EXPECT_FLOAT_EQ(trees[1].position.y, 1.0f);
    EXPECT_FLOAT_EQ(trees[1].position.z, 1.0f);
    // NaN fails every ordered comparison, so a clamp made of comparisons alone can let it through;
    // here it has to come out as 0.
    EXPECT_EQ(trees[2].position.x, 0.0f);
}

TEST_F(TerrainTest, TreesAreSeatedAddedAndRemovedWithNotices)
{
    TerrainData& terrain = *NewObject<TerrainData>();
    FillSmallTerrain(terrain);
    // A ramp along x: the height at normalised x is x of the full height.
    terrain.GetHeightmap().SetHeights(17, MakeHeights(17, [](int x, int) { return x * 32766 / 16; }),
                                      Vector3f(1.0f, 10.0f, 1.0f));
    TerrainChangeRecorder& user = MakeUser("user");
    // Added only after the ramp is set, so the notices counted below come from the tree calls.
    terrain.AddUser(&user.GetGameObject());
    TreeDatabase& trees = terrain.GetTreeDatabase();
    TreeInstance tree;
    tree.position = Vector3f(0.5f, 0.9f, 0.25f);
    ScopedLogCapture log;
    tree.index = 3;
    // A refused tree leaves a message but sends no notice and is not stored, as the count of two
    // after the next add confirms.
    EXPECT_FALSE(trees.AddTree(tree));
    EXPECT_EQ(log.Count("Cannot add tree instance: invalid prototype index 3"), 1);
    EXPECT_TRUE(user.received.empty());
    tree.index = 0;
    ASSERT_TRUE(trees.AddTree(tree));
    ASSERT_EQ(trees.m_TreeInstances.size(), 2u);
    // The given y of 0.9 is ignored. Halfway along x the ramp stores 8 · 32766 / 16 = 16383, half
    // the full height, so the tree is seated at 0.5.
    EXPECT_NEAR(trees.m_TreeInstances[1].position.y, 0.5f, 1e-4f);
    EXPECT_EQ(user.received, std::vector<int>{TerrainData::TreeInstances});

    // Nothing within the radius: no change and no notice.
    EXPECT_EQ(trees.RemoveTrees(Vector2f(0.9f, 0.9f), 0.1f, -1), 0);
    EXPECT_EQ(user.received.size(), 1u);
    // Another prototype's trees stay; exactly at the radius is removed.
    EXPECT_EQ(trees.RemoveTrees(Vector2f(0.5f, 0.5f), 0.25f, 1), 0);
    // The added tree at x 0.5, z 0.25 is exactly 0.25 away, and these values are exact in binary,
    // so no rounding blurs the edge. The first tree, at 0.25 and 0.75, is about 0.354 away and
    // stays.
    EXPECT_EQ(trees.RemoveTrees(Vector2f(0.5f, 0.5f), 0.25f, 0), 1);
    ASSERT_EQ(trees.m_TreeInstances.size(), 1u);
    EXPECT_FLOAT_EQ(trees.m_TreeInstances[0].position.x, 0.25f);
    // One notice for the add and one for the removal; the two calls that removed nothing sent
    // none.
    EXPECT_EQ(user.received.size(), 2u);

    trees.RecalculateTreePositions();
    // This tree was never seated and still had its stored y of 0.5. A quarter along, the ramp
    // stores 8191, cut from 8191.5, which is about 0.249985 and well within the tolerance.
    EXPECT_NEAR(trees.m_TreeInstances[0].position.y, 0.25f, 1e-4f);
    EXPECT_EQ(user.received.size(), 3u);
}

TEST_F(TerrainTest, RemovingTreesAroundANaNPlaceOrRadiusRemovesNone)
{
    // Values from script code: a place or radius that is not a number
    // covers no tree, rather than every one.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        // The place on the ground, x and z in 0..1. The filled terrain's only tree stands at 0.25
        // and 0.75, so with ordinary numbers in place of the NaN each case would cover it.
        Vector2f position;
        float radius;
    } cases[] = {
        {"NaN radius", Vector2f(0.25f, 0.75f), nan},
        {"NaN x", Vector2f(nan, 0.75f), 1.0f},
        {"NaN z", Vector2f(0.25f, nan), 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TerrainData& terrain = *NewObject<TerrainData>();
        FillSmallTerrain(terrain);
        TerrainChangeRecorder& user = MakeUser("user");
        terrain.AddUser(&user.GetGameObject());
        TreeDatabase& trees = terrain.GetTreeDatabase();
        // A comparison with NaN is false, so a test that kept trees only when their distance
        // exceeds the radius would remove them all. The tree must be within a radius that compares
        // as true to go.
        EXPECT_EQ(trees.RemoveTrees(c.position, c.radius, -1), 0);
        EXPECT_EQ(trees.m_TreeInstances.size(), 1u);
        EXPECT_TRUE(user.received.empty());
    }
}
