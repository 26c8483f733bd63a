// The height map: sampling and clamping, the two-triangle interpolation,
// Sobel normals, the patch index, patch errors, ranges and boxes, the
// checks of damaged stored sizes, and the height field it hands the physics
// module with the colliders built on it. Expected values are worked by hand.
#include <cmath>
#include <limits>
#include <memory>

#include "Tests/Runtime/Terrain/TerrainTestSupport.h"
#include "Tests/Support/NullPhysics.h"

namespace
{
// With a full height of 32766 a stored value reads as itself.
constexpr float kUnitHeight = 32766.0f;

Heightmap MakeMap(int side, const std::function<int(int, int)>& h, Vector3f scale = {1.0f, kUnitHeight, 1.0f})
{
    Heightmap map(nullptr);
    map.SetHeights(side, MakeHeights(side, h), scale);
    return map;
}

void ExpectVector(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}
}

TEST(HeightmapTest, HeightsScaleAndClampToTheEdge)
{
    Heightmap map = MakeMap(17, [](int x, int y) { return 100 * x + y; }, {1.0f, 200.0f, 1.0f});
    EXPECT_FLOAT_EQ(map.GetHeight(3, 4), 304.0f * 200.0f / 32766.0f);
    EXPECT_FLOAT_EQ(map.GetHeight(-5, 10), map.GetHeight(0, 10));
    EXPECT_FLOAT_EQ(map.GetHeight(17 + 3, 2), map.GetHeight(16, 2));
    EXPECT_FLOAT_EQ(map.GetHeight(2, 99), map.GetHeight(2, 16));
    ExpectVector(Vector3f(16.0f, 200.0f, 16.0f), map.GetSize());
}

TEST(HeightmapTest, InterpolationFollowsTheCellsDiagonal)
{
    // One cell with four different corners: (2,3)=100, (3,3)=200,
    // (2,4)=400, (3,4)=1000.
    Heightmap map = MakeMap(17, [](int x, int y) {
        if (x == 2 && y == 3) return 100;
        if (x == 3 && y == 3) return 200;
        if (x == 2 && y == 4) return 400;
        if (x == 3 && y == 4) return 1000;
        return 0;
    });
    // Below the diagonal (tx .75 > ty .25): 100 + .75·100 + .25·800.
    EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(2.75f / 16.0f, 3.25f / 16.0f), 375.0f);
    // Above it (tx .25, ty .75): 100 + .25·600 + .75·300.
    EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(2.25f / 16.0f, 3.75f / 16.0f), 475.0f);
    // On the diagonal both triangles give the mean of its ends.
    EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(2.5f / 16.0f, 3.5f / 16.0f), 550.0f);
    // The corners of the map are its first and last samples.
    Heightmap ramp = MakeMap(17, [](int x, int y) { return 10 * x + y + 1; });
    EXPECT_FLOAT_EQ(ramp.GetInterpolatedHeight(0.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(ramp.GetInterpolatedHeight(1.0f, 1.0f), 177.0f);
}

TEST(HeightmapTest, PointsOffTheMapTakeTheHeightAtTheNearestEdge)
{
    // A slope rising along x and, less, along y: every sample differs, so
    // an extrapolated or wrong-edge height shows.
    Heightmap map = MakeMap(17, [](int x, int y) { return 1000 + 40 * x + 3 * y; });
    const float low = map.GetInterpolatedHeight(0.0f, 0.5f);
    const float high = map.GetInterpolatedHeight(1.0f, 0.5f);
    ASSERT_FLOAT_EQ(low, 1000.0f + 24.0f);
    ASSERT_FLOAT_EQ(high, 1000.0f + 640.0f + 24.0f);
    const struct
    {
        float u;
        float expected;
    } cases[] = {
        // Within one cell of the low edge, and well past it.
        {-0.5f / 16.0f, low},
        {-0.99f / 16.0f, low},
        {-3.0f, low},
        // Past the high edge, by a cell and by more than an int can count.
        {1.5f / 16.0f + 1.0f, high},
        {1e12f, high},
        {-1e12f, low},
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(c.u, 0.5f), c.expected) << "u " << c.u;
        // The same along the other axis, on the map's middle column.
        const float v = c.u;
        const float edge = c.expected == low ? map.GetInterpolatedHeight(0.5f, 0.0f) : map.GetInterpolatedHeight(0.5f, 1.0f);
        EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(0.5f, v), edge) << "v " << v;
    }
}

TEST(HeightmapTest, SobelNormalsOfPlanes)
{
    struct Case
    {
        const char* name;
        std::function<int(int, int)> h;
        Vector3f scale;
        int x, y;
        Vector3f normal;
    };
    const float r2 = std::sqrt(2.0f);
    const float r5 = std::sqrt(5.0f);
    const Case cases[] = {
        // dx = 4 · (2·9 − 2·7) = 16: (−16, 8, 0) normalised.
        {"slope in x", [](int x, int) { return 2 * x; }, {1.0f, kUnitHeight, 1.0f}, 8, 5, {-2.0f / r5, 1.0f / r5, 0.0f}},
        // Twice the spacing halves the slope.
        {"wider spacing", [](int x, int) { return 2 * x; }, {2.0f, kUnitHeight, 1.0f}, 8, 5, {-1.0f / r2, 1.0f / r2, 0.0f}},
        // On the edge the clamped sample halves the difference: dx = 4 · 2.
        {"edge clamps", [](int x, int) { return 2 * x; }, {1.0f, kUnitHeight, 1.0f}, 0, 5, {-1.0f / r2, 1.0f / r2, 0.0f}},
        {"slope in z", [](int, int y) { return 2 * y; }, {1.0f, kUnitHeight, 1.0f}, 3, 8, {0.0f, 1.0f / r5, -2.0f / r5}},
        {"flat", [](int, int) { return 500; }, {1.0f, kUnitHeight, 1.0f}, 4, 4, {0.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Heightmap map = MakeMap(17, c.h, c.scale);
        ExpectVector(c.normal, map.CalculateNormalSobel(c.x, c.y));
    }
}

TEST(HeightmapTest, InterpolatedNormalBlendsTheCornerNormals)
{
    // A fold along x = 8: flat to the left, rising to the right; halfway
    // across the cell at x 7..8 the blend is half the two normals.
    Heightmap map = MakeMap(17, [](int x, int) { return x > 8 ? 4 * (x - 8) : 0; });
    const Vector3f left = map.CalculateNormalSobel(7, 4);
    const Vector3f right = map.CalculateNormalSobel(8, 4);
    Vector3f mid((left.x + right.x) / 2, (left.y + right.y) / 2, (left.z + right.z) / 2);
    const float length = std::sqrt(mid.x * mid.x + mid.y * mid.y + mid.z * mid.z);
    const Vector3f n = map.GetInterpolatedNormal(7.5f / 16.0f, 4.0f / 16.0f);
    ExpectVector(Vector3f(mid.x / length, mid.y / length, mid.z / length), n);
    EXPECT_LT(n.x, 0.0f);
}

TEST(HeightmapTest, PatchIndexRunsLevelByLevelRowByRow)
{
    Heightmap map = MakeMap(65, [](int, int) { return 0; });
    ASSERT_EQ(map.GetLevels(), 2);
    EXPECT_EQ(map.GetTotalPatchCount(), 21);
    EXPECT_EQ(map.GetPatchIndex(0, 0, 0), 0);
    EXPECT_EQ(map.GetPatchIndex(3, 0, 0), 3);
    EXPECT_EQ(map.GetPatchIndex(0, 1, 0), 4);
    EXPECT_EQ(map.GetPatchIndex(1, 1, 1), 16 + 1 + 2);
    EXPECT_EQ(map.GetPatchIndex(0, 0, 2), 20);
}

TEST(HeightmapTest, PatchErrorsAndRangesSeeOnlyTheCoarseSamples)
{
    // A spike on an odd sample vanishes from level 1's coarse surface.
    Heightmap odd = MakeMap(33, [](int x, int y) { return x == 1 && y == 1 ? 1000 : 0; });
    EXPECT_FLOAT_EQ(odd.ComputeMaximumHeightError(0, 0, 1), 1000.0f);
    EXPECT_FLOAT_EQ(odd.GetMaximumHeightError(0, 0, 1), 1000.0f);
    EXPECT_FLOAT_EQ(odd.GetMaximumHeightError(0, 0, 0), 0.0f);
    const AABB fine = odd.GetBounds(0, 0, 0);
    EXPECT_FLOAT_EQ(fine.GetMax().y, 1000.0f);
    EXPECT_FLOAT_EQ(odd.GetBounds(0, 0, 1).GetMax().y, 0.0f);

    // On an even sample the coarse surface holds it; the fine samples
    // beside it along one axis lie halfway up the coarse slope.
    Heightmap even = MakeMap(33, [](int x, int y) { return x == 2 && y == 2 ? 1000 : 0; });
    EXPECT_NEAR(even.GetMaximumHeightError(0, 0, 1), 500.0f, 1.0f);
    EXPECT_FLOAT_EQ(even.GetBounds(0, 0, 1).GetMax().y, 1000.0f);

    Heightmap flat = MakeMap(33, [](int, int) { return 77; });
    for (int l = 0; l <= 1; ++l)
        for (int y = 0; y < (2 >> l); ++y)
            for (int x = 0; x < (2 >> l); ++x)
                EXPECT_EQ(flat.GetMaximumHeightError(x, y, l), 0.0f);
}

TEST(HeightmapTest, PatchBoxesSpanTheirSamples)
{
    Heightmap map = MakeMap(33, [](int x, int) { return x * 100; }, {2.0f, kUnitHeight * 2.0f, 3.0f});
    // Patch (1, 0) at level 0: samples x 16..32, z 0..16; heights x · 100 · 2.
    const AABB box = map.GetBounds(1, 0, 0);
    ExpectVector(Vector3f(32.0f, 3200.0f, 0.0f), box.GetMin());
    ExpectVector(Vector3f(64.0f, 6400.0f, 48.0f), box.GetMax());
}

TEST(HeightmapTest, OnlyInvalidPatchesAreRecomputed)
{
    Heightmap map = MakeMap(33, [](int x, int y) { return x == 1 && y == 1 ? 1000 : 0; });
    std::vector<int> recomputed{42};
    map.RecomputeInvalidPatches(recomputed);
    EXPECT_TRUE(recomputed.empty());

    const int root = map.GetPatchIndex(0, 0, 1);
    map.m_PrecomputedError[root] = std::numeric_limits<float>::infinity();
    map.m_PrecomputedError[1] = 5.0f;  // stale but finite: left alone
    map.RecomputeInvalidPatches(recomputed);
    EXPECT_EQ(recomputed, std::vector<int>{root});
    EXPECT_FLOAT_EQ(map.m_PrecomputedError[root], 1000.0f);
    EXPECT_FLOAT_EQ(map.m_PrecomputedError[1], 5.0f);
    map.RecomputeInvalidPatches(recomputed);
    EXPECT_TRUE(recomputed.empty());
}

TEST(HeightmapTest, DamagedSizesAreFound)
{
    struct Case
    {
        const char* name;
        std::function<void(Heightmap&)> damage;
        const char* message;
    };
    const Case cases[] = {
        {"not 2^n + 1", [](Heightmap& m) { m.m_Width = m.m_Height = 20; }, "not 33 x 33"},
        {"not square", [](Heightmap& m) { m.m_Height = 17; }, "not 33 x 33"},
        {"huge level count", [](Heightmap& m) { m.m_Levels = 40; }, "40 levels"},
        {"negative level count", [](Heightmap& m) { m.m_Levels = -1; }, "-1 levels"},
        {"short samples", [](Heightmap& m) { m.m_Heights.resize(100); }, "holds 100 samples"},
        {"short patch errors", [](Heightmap& m) { m.m_PrecomputedError.pop_back(); }, "patch data"},
        {"short patch ranges", [](Heightmap& m) { m.m_MinMaxPatchHeights.resize(3); }, "patch data"},
        {"NaN scale", [](Heightmap& m) { m.m_Scale.y = std::nanf(""); }, "scale"},
        {"zero spacing", [](Heightmap& m) { m.m_Scale.x = 0.0f; }, "scale"},
        {"NaN error", [](Heightmap& m) { m.m_PrecomputedError[0] = std::nanf(""); }, "patch error"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Heightmap map = MakeMap(33, [](int x, int y) { return x + y; });
        ASSERT_EQ(map.FindDamage(), "");
        c.damage(map);
        EXPECT_NE(map.FindDamage().find(c.message), std::string::npos) << map.FindDamage();
    }
    Heightmap empty(nullptr);
    EXPECT_EQ(empty.FindDamage(), "");
    EXPECT_EQ(empty.GetHeight(3, 3), 0.0f);
}

// --- the height field and the colliders built on it ---

namespace
{
// A physics module that records the descriptions it is handed and answers
// a fixed material index; its fields are plain tokens.
class HeightFieldPhysics final : public NullPhysics
{
public:
    void ReleaseHeightField(NxHeightField& field) override { released.push_back(&field); }
    NxHeightField* CreateNxHeightField(NxHeightFieldDesc& desc) override
    {
        Keep(desc);
        ++created;
        return reinterpret_cast<NxHeightField*>(&token);
    }
    bool LoadHeightFieldFromDesc(NxHeightField&, NxHeightFieldDesc& desc) override
    {
        Keep(desc);
        ++reloaded;
        return true;
    }
    int GetPhysicMaterialIndex(int instanceID) override { return instanceID == 77 ? materialIndex : 0; }

    void Keep(const NxHeightFieldDesc& desc)
    {
        last = desc;
        samples.assign(desc.samples, desc.samples + size_t(desc.nbRows) * desc.nbColumns);
        last.samples = nullptr;
    }

    int materialIndex = 130;
    int created = 0;
    int reloaded = 0;
    int token = 0;
    std::vector<NxHeightField*> released;
    NxHeightFieldDesc last;
    std::vector<uint32_t> samples;
};

class HeightmapPhysicsTest : public ::testing::Test
{
protected:
    void SetUp() override { SetIPhysics(&physics); }
    void TearDown() override { SetIPhysics(nullptr); }
    HeightFieldPhysics physics;
};

// A collider as the physics library's does it: its re-creation leaves the
// list and, with a shape made, joins it again at the front.
struct CountingCollider final : HeightmapCollider
{
    explicit CountingCollider(Heightmap& on) : map(on) { map.AddTerrainCollider(node); }
    void RecreateFromHeightmap() override
    {
        ++recreated;
        node.RemoveFromList();
        map.AddTerrainCollider(node);
    }
    Heightmap& map;
    HeightmapColliderNode node{this};
    int recreated = 0;
};
}

TEST_F(HeightmapPhysicsTest, DescriptionSamplesCarryTheHeightTheTessellationFlagAndTheMaterialTwice)
{
    Heightmap map = MakeMap(17, [](int x, int y) { return 1000 * x + y; });
    map.m_DefaultPhysicMaterial.instanceID = 77;
    EXPECT_EQ(130, map.GetMaterialIndex()) << "the full index";
    NxHeightField* field = map.GetNxHeightField();
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(field, map.GetNxHeightField()) << "made on the first request only";
    EXPECT_EQ(1, physics.created);
    EXPECT_EQ(NxHeightFieldDesc::NX_HF_S16_TM, physics.last.format);
    EXPECT_EQ(17u, physics.last.nbRows);
    EXPECT_EQ(17u, physics.last.nbColumns);
    EXPECT_EQ(4u, physics.last.sampleStride);
    EXPECT_EQ(4.0f, physics.last.convexEdgeThreshold);
    EXPECT_EQ(0.0f, physics.last.verticalExtent);
    EXPECT_EQ(0.0f, physics.last.thickness);
    EXPECT_EQ(0u, physics.last.flags);
    ASSERT_EQ(size_t(17 * 17), physics.samples.size());
    // Sample (3, 5) at 3 x 17 + 5: height 3005; 130 keeps its low 7 bits, 2.
    const uint32_t sample = physics.samples[3 * 17 + 5];
    EXPECT_EQ(3005u, sample & 0xFFFFu);
    EXPECT_EQ(2u, (sample >> 16) & 0x7Fu);
    EXPECT_EQ(1u, (sample >> 23) & 1u);
    EXPECT_EQ(2u, (sample >> 24) & 0x7Fu);
    EXPECT_EQ(0u, sample >> 31);

    // Without a material every sample names material 0.
    map.m_DefaultPhysicMaterial.instanceID = 0;
    EXPECT_EQ(0, map.GetMaterialIndex());
    NxHeightFieldDesc desc;
    ASSERT_TRUE(map.BuildDesc(desc));
    EXPECT_EQ(1u << 23 | 16u, desc.samples[16]);
    Heightmap::FreeDescSamples(desc);
    EXPECT_EQ(nullptr, desc.samples);
}

TEST_F(HeightmapPhysicsTest, AwakeMakesTheFieldOnceThenReloadsAndRecreatesEachColliderOnce)
{
    Heightmap map = MakeMap(17, [](int x, int y) { return x + y; });
    CountingCollider first(map), second(map);
    ASSERT_EQ(2u, map.GetTerrainColliderCount());
    map.AwakeFromLoad();
    EXPECT_EQ(1, physics.created);
    EXPECT_EQ(1, first.recreated);
    EXPECT_EQ(1, second.recreated);
    EXPECT_EQ(2u, map.GetTerrainColliderCount());
    map.AwakeFromLoad();
    EXPECT_EQ(1, physics.created);
    EXPECT_EQ(1, physics.reloaded) << "an existing field is reloaded in place";
    EXPECT_EQ(2, first.recreated);
    EXPECT_EQ(2, second.recreated);

    // New heights reach the field.
    map.SetHeights(17, MakeHeights(17, [](int, int) { return 500; }), Vector3f(1, 10, 1));
    EXPECT_EQ(2, physics.reloaded);
    EXPECT_EQ(500u, physics.samples[40] & 0xFFFFu);
}

TEST_F(HeightmapPhysicsTest, DestructionReleasesTheFieldAndLeavesTheCollidersUnlinked)
{
    auto map = std::make_unique<Heightmap>(nullptr);
    map->SetHeights(17, MakeHeights(17, [](int, int) { return 1; }), Vector3f(1, 1, 1));
    CountingCollider collider(*map);
    NxHeightField* field = map->GetNxHeightField();
    ASSERT_NE(nullptr, field);
    map.reset();
    ASSERT_EQ(1u, physics.released.size());
    EXPECT_EQ(field, physics.released[0]);
    EXPECT_FALSE(collider.node.IsInList()) << "its later clean-up finds itself alone";
}

TEST_F(HeightmapPhysicsTest, NoFieldWithoutAPhysicsModuleOrWithDamagedSamples)
{
    Heightmap damaged = MakeMap(17, [](int, int) { return 1; });
    damaged.m_Heights.resize(100);
    EXPECT_EQ(nullptr, damaged.GetNxHeightField()) << "samples that do not fill the sizes are never read";
    NxHeightFieldDesc desc;
    EXPECT_FALSE(damaged.BuildDesc(desc));
    EXPECT_EQ(nullptr, desc.samples);
    Heightmap cleared(nullptr);
    EXPECT_EQ(nullptr, cleared.GetNxHeightField());
    EXPECT_EQ(0, physics.created);

    Heightmap map = MakeMap(17, [](int, int) { return 1; });
    ASSERT_NE(nullptr, map.GetNxHeightField());
    map.Clear();
    EXPECT_EQ(1u, physics.released.size()) << "a cleared map has no field";

    SetIPhysics(nullptr);
    Heightmap alone = MakeMap(17, [](int, int) { return 1; });
    alone.m_DefaultPhysicMaterial.instanceID = 77;
    EXPECT_EQ(nullptr, alone.GetNxHeightField());
    EXPECT_EQ(0, alone.GetMaterialIndex());
    CountingCollider collider(alone);
    alone.AwakeFromLoad();
    EXPECT_EQ(1, collider.recreated) << "colliders are made again even without a field";
}
