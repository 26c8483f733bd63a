// Patch index lists: counts per mask, every cell covered exactly once with
// one winding, stitched sides on even vertices only, and the strip cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "Runtime/Filters/Mesh/TriStripper.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace
{
// A position in patch units, where one unit is one cell, so a patch runs from 0 to 16 on both
// axes. Doubles hold the whole-number corners and their cross products exactly.
struct PatchPoint
{
    double x, z;
};

// Vertices are numbered 17 to a column: the quotient is x and the remainder z, so vertex 35 is (2,
// 1) and the last one, 288, is (16, 16).
PatchPoint ToPoint(uint32_t v) { return {static_cast<double>(v / 17), static_cast<double>(v % 17)}; }

// Twice the signed area of a, b, c, negative when they run clockwise with x to the right and z up.
// With a sample point as c, the sign tells on which side of the edge from a to b it lies.
double Cross(PatchPoint a, PatchPoint b, PatchPoint c) { return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x); }

// Triangles as rotations starting at their smallest index, so lists that
// differ only in where each triangle starts compare equal.
std::multiset<std::array<uint32_t, 3>> CanonicalTriangles(const std::vector<uint32_t>& list)
{
    // A multiset keeps repeats, so a triangle listed twice does not compare equal to the same
    // triangle listed once.
    std::multiset<std::array<uint32_t, 3>> out;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
    {
        std::array<uint32_t, 3> t{list[i], list[i + 1], list[i + 2]};
        // Rotating keeps the winding, which sorting would lose: 5, 2, 9 becomes 2, 9, 5, while its
        // mirror image 5, 9, 2 becomes 2, 5, 9.
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        out.insert(t);
    }
    return out;
}
}

TEST(TerrainIndexGeneratorTest, IndexCountsPerStitchedSide)
{
    // A set bit leaves a side at full resolution. Mask 15 gives 16 · 16 cells · 2 triangles · 3
    // indices = 1536; each clear bit stitches one side and saves 8 triangles, or 24 indices, so
    // mask 0 gives 1536 − 4 · 24 = 1440.
    const struct
    {
        int mask;
        size_t indices;
    } cases[] = {{15, 1536}, {0, 1440}, {7, 1512}, {14, 1512}, {3, 1488}, {5, 1488}, {1, 1464}, {8, 1464}};
    for (const auto& c : cases)
        EXPECT_EQ(TerrainIndexGenerator::GetIndexBuffer(c.mask).size(), c.indices) << "mask " << c.mask;
}

TEST(TerrainIndexGeneratorTest, EveryMaskCoversEachCellOnceWithOneWinding)
{
    // One point in each half of a cell, off every edge a list can have.
    const PatchPoint offsets[] = {{0.137, 0.291}, {0.713, 0.879}};
    for (int mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE(mask);
        const std::vector<uint32_t> list = TerrainIndexGenerator::GetIndexBuffer(mask);
        double area = 0.0;
        for (size_t i = 0; i < list.size(); i += 3)
        {
            const double w = Cross(ToPoint(list[i]), ToPoint(list[i + 1]), ToPoint(list[i + 2]));
            // The strict bound rejects zero-area triangles as well as flipped ones, and lets the
            // area be summed without signs cancelling out.
            ASSERT_LT(w, 0.0) << "triangle " << i / 3;
            area -= w / 2.0;
        }
        // The total alone proves little, since an overlap can make up for a gap of the same size;
        // the point samples below tell the two apart.
        EXPECT_DOUBLE_EQ(area, 256.0);
        int wrong = 0;
        for (int x = 0; x < 16; ++x)
            for (int z = 0; z < 16; ++z)
                for (const PatchPoint& o : offsets)
                {
                    const PatchPoint p{x + o.x, z + o.z};
                    int covering = 0;
                    for (size_t i = 0; i < list.size(); i += 3)
                    {
                        const PatchPoint a = ToPoint(list[i]), b = ToPoint(list[i + 1]), c = ToPoint(list[i + 2]);
                        // A point is inside a clockwise triangle when no edge has it on the
                        // positive side. Points on an edge count as inside, so a sample on a
                        // shared edge would be counted twice.
                        covering += Cross(a, b, p) <= 0 && Cross(b, c, p) <= 0 && Cross(c, a, p) <= 0 ? 1 : 0;
                    }
                    // Both a gap (0) and an overlap (2 or more) count as wrong. Summing them gives
                    // one failure per mask instead of up to 512.
                    wrong += covering == 1 ? 0 : 1;
                }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(TerrainIndexGeneratorTest, StitchedSidesUseOnlyEvenVertices)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE(mask);
        std::set<uint32_t> used;
        for (uint32_t v : TerrainIndexGenerator::GetIndexBuffer(mask))
            used.insert(v);
        for (int k = 0; k <= 16; ++k)
        {
            const bool odd = k % 2 == 1;
            // The vertex at position k along each side, rebuilt from the numbering: for k = 3
            // these are 3 on the left, 275 on the right, 67 on the top and 51 on the bottom.
            const struct
            {
                int bit;
                uint32_t vertex;
            } sides[] = {{TerrainIndexGenerator::kLeft, static_cast<uint32_t>(k)},
                         {TerrainIndexGenerator::kRight, static_cast<uint32_t>(17 * 16 + k)},
                         {TerrainIndexGenerator::kTop, static_cast<uint32_t>(17 * k + 16)},
                         {TerrainIndexGenerator::kBottom, static_cast<uint32_t>(17 * k)}};
            for (const auto& side : sides)
            {
                const bool stitched = (mask & side.bit) == 0;
                // True at both ends of a side whatever the mask. A corner belongs to two sides, so
                // it is left out of the full-resolution check.
                const bool otherSideOfCornerStitched = k == 0 || k == 16;
                if (stitched && odd)
                {
                    EXPECT_EQ(used.count(side.vertex), 0u) << "side " << side.bit << " position " << k;
                }
                else if (!stitched && !otherSideOfCornerStitched)
                {
                    EXPECT_EQ(used.count(side.vertex), 1u) << "side " << side.bit << " position " << k;
                }
            }
        }
        // The interior uses every vertex.
        for (int x = 2; x <= 14; ++x)
            for (int z = 2; z <= 14; ++z)
                EXPECT_EQ(used.count(static_cast<uint32_t>(17 * x + z)), 1u);
    }
}

TEST(TerrainIndexGeneratorTest, StripsAreCachedAndHoldTheListsTriangles)
{
    int count = 0;
    const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(5, count);
    ASSERT_NE(strip, nullptr);
    ASSERT_GT(count, 0);
    int again = 0;
    EXPECT_EQ(TerrainIndexGenerator::GetOptimizedIndexStrip(5, again), strip);
    EXPECT_EQ(again, count);
    // 21 differs from 5 only above the four side bits, so it must find the same cached strip.
    EXPECT_EQ(TerrainIndexGenerator::GetOptimizedIndexStrip(5 + 16, again), strip);
    std::vector<uint32_t> triangles;
    Destripify(strip, count, triangles);
    // A strip yields its triangles in another order and from other starting corners, so both lists
    // are put in canonical form first.
    EXPECT_EQ(CanonicalTriangles(triangles), CanonicalTriangles(TerrainIndexGenerator::GetIndexBuffer(5)));
    // Indices fit 16 bits: a patch has 289 vertices.
    EXPECT_LT(*std::max_element(strip, strip + count), 289);
}

TEST(TerrainIndexGeneratorTest, RuntimeCleanUpFreesTheStripsAndALaterStartBuildsThemAgain)
{
    EXPECT_TRUE(RegisterRuntimeInitializeAndCleanup::IsRegistered(InitializeCachedStrip, DestroyCachedStrip));
    int count = 0;
    const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(9, count);
    ASSERT_NE(strip, nullptr);
    // Copied because the strip's memory goes away with the clean-up. The pointer must not be read
    // after that, so the comparison is by content and not by address.
    const std::vector<uint16_t> before(strip, strip + count);

    DestroyCachedStrip();
    DestroyCachedStrip();  // a second clean-up finds nothing to free
    // This also leaves the cache built for whatever runs next in the same process.
    InitializeCachedStrip();
    int again = 0;
    const uint16_t* rebuilt = TerrainIndexGenerator::GetOptimizedIndexStrip(9, again);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(std::vector<uint16_t>(rebuilt, rebuilt + again), before);
}
