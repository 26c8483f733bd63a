// The collision plane cache: cell keys, direction codes, replacement and
// lookup.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "External/MurmurHash/MurmurHash2.h"
#include "Runtime/Utilities/SpatialHash.h"

namespace
{
// Keys are first checked against a separate calculation, then the cache is exercised through
// Replace and Find. A key combines the cell a position falls in with a code for the main
// direction, so nearby queries that look the same way share one entry. The vector and plane types
// are the tests' own, which the cache can accept because its methods are templates. Since the key
// tests pin exact values, a change to the hash, its seed or the cell layout must be made in
// ExpectedKey too.
struct Vec3
{
    float x, y, z;
};
struct TestPlane
{
    Vec3 normal;
    float distance;
};

// The three cell numbers are hashed as 12 consecutive bytes in x, y, z order. The direction code,
// 0 to 5, is mixed in afterwards by XOR and so alters just the lowest three bits.
uint64_t ExpectedKey(int32_t cellX, int32_t cellY, int32_t cellZ, uint32_t directionCode)
{
    const int32_t cell[3] = {cellX, cellY, cellZ};
    return MurmurHash64A(cell, sizeof(cell), 0xDEADBEEF186726FEull) ^ directionCode;
}

uint64_t KeyOf(Vec3 p, Vec3 d, float cellSize)
{
    return PlaneColliderCacheKey(p.x, p.y, p.z, d.x, d.y, d.z, cellSize);
}
}

// The y coordinate is divided by four times the cell size. For (10, 10, -10) at size 2.5 that
// gives 10 / 2.5 = 4, 10 / 10 = 1 and -10 / 2.5 = -4. Rounding goes down and not towards zero, so
// -0.5 falls in cell -1.
TEST(PlaneColliderCacheKey, CellsAreFlooredAndFourTimesTaller)
{
    struct Case { Vec3 position; float cellSize; int32_t x, y, z; };
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, 0},
        {{0.5f, 3.5f, 0.5f}, 1.0f, 0, 0, 0},
        {{1.5f, 4.0f, 0.0f}, 1.0f, 1, 1, 0},
        {{-0.5f, -0.5f, -0.5f}, 1.0f, -1, -1, -1},
        {{-1.0f, -4.0f, 2.0f}, 1.0f, -1, -1, 2},
        {{10.0f, 10.0f, -10.0f}, 2.5f, 4, 1, -4},
        {{7.0f, 79.0f, 0.25f}, 0.5f, 14, 39, 0},
    };
    const Vec3 plusX = {1, 0, 0};
    for (const Case& c : cases)
        EXPECT_EQ(KeyOf(c.position, plusX, c.cellSize), ExpectedKey(c.x, c.y, c.z, 0))
            << c.position.x << " " << c.position.y << " " << c.position.z << " / " << c.cellSize;
}

// The code is twice the index of the axis with the largest magnitude, plus one if that component
// is not positive. For (0, -3, 1) the axis is y, so 2 + 1 = 3.
TEST(PlaneColliderCacheKey, DirectionCodeFollowsTheDominantAxis)
{
    struct Case { Vec3 direction; uint32_t code; };
    const Case cases[] = {
        {{2, 1, -1}, 0}, {{-2, 1, 1}, 1}, {{0.5f, 3, 1}, 2}, {{0, -3, 1}, 3}, {{0, 1, 3}, 4}, {{1, 1, -3}, 5},
        {{1, 1, 0}, 0},   // ties go to x
        {{-1, 1, 1}, 1},
        {{0, 1, 1}, 2},   // then to y
        {{0, -1, -1}, 3},
        {{0, 0, 0}, 1},   // no direction: x is dominant and not positive
    };
    const Vec3 origin = {0.25f, 0.25f, 0.25f};
    for (const Case& c : cases)
        EXPECT_EQ(KeyOf(origin, c.direction, 1.0f), ExpectedKey(0, 0, 0, c.code))
            << c.direction.x << " " << c.direction.y << " " << c.direction.z;
}

// C++ leaves the conversion of such floats to a 32-bit integer undefined, so one fixed result is
// required here. Even large positive values and infinity go to the lowest cell.
TEST(PlaneColliderCacheKey, PositionsWithoutA32BitCellShareTheLowestCell)
{
    const Vec3 plusX = {1, 0, 0};
    const uint64_t lowest = ExpectedKey(INT32_MIN, 0, 0, 0);
    EXPECT_EQ(KeyOf({NAN, 0, 0}, plusX, 1.0f), lowest);
    EXPECT_EQ(KeyOf({INFINITY, 0, 0}, plusX, 1.0f), lowest);
    EXPECT_EQ(KeyOf({-1e20f, 0, 0}, plusX, 1.0f), lowest);
    EXPECT_EQ(KeyOf({1e20f, 0, 0}, plusX, 1.0f), lowest);
}

namespace
{
// Every test gets a new, empty cache. Lookup writes into the found members, which keep their
// values between calls, so a test should read them only after a lookup that returned true.
class PlaneCacheTest : public ::testing::Test
{
protected:
    bool Lookup(Vec3 position, Vec3 direction, float cellSize = 1.0f)
    {
        return cache.Find(position, direction, found, foundCollider, foundOther, cellSize);
    }
    PlaneColliderCache_dense_hashmap cache;
    TestPlane found = {{0, 0, 0}, 0};
    int foundCollider = 0;
    int foundOther = 0;
};
}

TEST_F(PlaneCacheTest, StoredPlaneAndIdsComeBackFromTheSameCellAndDirection)
{
    const TestPlane plane = {{0, 1, 0}, -2.5f};
    EXPECT_TRUE(cache.Replace(Vec3{0.5f, 0.5f, 0.5f}, Vec3{1, 0, 0}, plane, 42, -7, 1.0f));

    // The point and direction differ from the stored ones but give the same key: 3.5 / 4 is still
    // vertical cell 0, and x still dominates.
    ASSERT_TRUE(Lookup({0.9f, 3.5f, 0.1f}, {5, 1, 1}));
    EXPECT_EQ(found.normal.y, 1.0f);
    EXPECT_EQ(found.distance, -2.5f);
    EXPECT_EQ(foundCollider, 42);
    EXPECT_EQ(foundOther, -7);

    EXPECT_FALSE(Lookup({0.5f, 0.5f, 0.5f}, {-1, 0, 0})) << "same cell, opposite direction";
    EXPECT_FALSE(Lookup({1.5f, 0.5f, 0.5f}, {1, 0, 0})) << "next cell along x";
    EXPECT_FALSE(Lookup({0.5f, 4.5f, 0.5f}, {1, 0, 0})) << "next vertical cell";
    // The cell size is not part of the key itself. It matters here because 0.5 / 0.25 moves x and
    // z to cell 2; a point in cell 0 at both sizes would share its key.
    EXPECT_FALSE(Lookup({0.5f, 0.5f, 0.5f}, {1, 0, 0}, 0.25f)) << "other cell size";
}

// Both -0.5 and -0.9 belong to cell -1 and 0.1 to cell 0. Rounding towards zero would merge the
// three and make the last lookup succeed.
TEST_F(PlaneCacheTest, NegativeCoordinatesGoToTheLowerCell)
{
    const TestPlane plane = {{1, 0, 0}, 3.0f};
    EXPECT_TRUE(cache.Replace(Vec3{-0.5f, 0, 0}, Vec3{0, 0, 1}, plane, 1, 2, 1.0f));
    EXPECT_TRUE(Lookup({-0.9f, 0.2f, 0.7f}, {0, 0, 1}));
    EXPECT_FALSE(Lookup({0.1f, 0.2f, 0.7f}, {0, 0, 1}));
}

// Both positions fall in cell (2, 0, 2) with direction code 3, so the second call meets an
// existing entry. It still returns true, and the plane and both ids are replaced together.
TEST_F(PlaneCacheTest, ReplaceOverwritesAnExistingEntry)
{
    EXPECT_TRUE(cache.Replace(Vec3{2, 2, 2}, Vec3{0, -1, 0}, TestPlane{{0, 1, 0}, 1}, 10, 11, 1.0f));
    EXPECT_TRUE(cache.Replace(Vec3{2.5f, 2.5f, 2.5f}, Vec3{0, -1, 0}, TestPlane{{0, 0, 1}, 9}, 20, 21, 1.0f));
    ASSERT_TRUE(Lookup({2, 2, 2}, {0, -1, 0}));
    EXPECT_EQ(found.normal.z, 1.0f);
    EXPECT_EQ(found.distance, 9.0f);
    EXPECT_EQ(foundCollider, 20);
    EXPECT_EQ(foundOther, 21);
}

TEST_F(PlaneCacheTest, EveryEntrySurvivesGrowth)
{
    for (int i = 0; i < 3000; ++i)
    {
        // The x cell runs from -20 to 19 and the y cell rises by one every 40 entries, so no two
        // entries share a cell. The lookups start after the last insertion, so they also cover
        // entries stored before the table grew.
        const Vec3 position = {float(i % 40) - 20.0f, float(i / 40) * 4.0f, float(i % 7)};
        ASSERT_TRUE(cache.Replace(position, Vec3{0, 1, 0}, TestPlane{{0, 1, 0}, float(i)}, i, -i, 1.0f));
    }
    for (int i = 0; i < 3000; ++i)
    {
        const Vec3 position = {float(i % 40) - 20.0f, float(i / 40) * 4.0f, float(i % 7)};
        ASSERT_TRUE(Lookup(position, {0, 1, 0})) << i;
        EXPECT_EQ(foundCollider, i);
        EXPECT_EQ(foundOther, -i);
        EXPECT_EQ(found.distance, float(i));
    }
}
