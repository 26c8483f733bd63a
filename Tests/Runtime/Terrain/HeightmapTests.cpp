// The height map: sampling and clamping, the two-triangle interpolation,
// Sobel normals, the patch index, patch errors, ranges and boxes, and the
// checks of damaged stored sizes. Expected values are worked by hand.
#include <cmath>
#include <limits>

#include "Tests/Runtime/Terrain/TerrainTestSupport.h"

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
