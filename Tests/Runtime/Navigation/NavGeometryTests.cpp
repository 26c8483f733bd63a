// The planar geometry helpers: containment on edges, degenerate segments,
// touching polygons, the barycentric slack and the side classification.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Navigation/NavMeshMath.h"

namespace file_Tests_Runtime_Navigation_NavGeometryTests
{
// A unit square in the winding the mesh uses (x right, z up: clockwise).
const float kSquare[12] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};

TEST(NavGeometryTests, PointInPolygonCountsTheBorderAsInside)
{
    // The points cover the inside, an edge, a corner and two spots just past an edge. Each is
    // tested at height 5 while the square lies at 0, so the check must ignore y.
    struct Case
    {
        float x, z;
        bool inside;
    } cases[] = {{0.5f, 0.5f, true}, {0.0f, 0.5f, true}, {1.0f, 1.0f, true}, {1.01f, 0.5f, false},
                 {0.5f, -0.01f, false}};
    for (const Case& c : cases)
    {
        const float pt[3] = {c.x, 5.0f, c.z};
        EXPECT_EQ(dtPointInPolygon(pt, kSquare, 4), c.inside) << c.x << "," << c.z;
    }
}

TEST(NavGeometryTests, DistanceToPolygonEdgesIndexesEdgesByTheirFirstVertex)
{
    // The point is 0.5 from x = 0 and 0.25 from z = 0, hence the squares 0.25 and 0.0625. It
    // projects a quarter of the way along edge 0 and halfway along edge 3, which et reports.
    const float pt[3] = {0.5f, 0.0f, 0.25f};
    float ed[4], et[4];
    EXPECT_TRUE(dtDistancePtPolyEdgesSqr(pt, kSquare, 4, ed, et));
    // Edge 0 runs (0,0)->(0,1) (x = 0), edge 3 runs (1,0)->(0,0) (z = 0).
    EXPECT_FLOAT_EQ(ed[0], 0.25f);
    EXPECT_FLOAT_EQ(et[0], 0.25f);
    EXPECT_FLOAT_EQ(ed[3], 0.0625f);
    EXPECT_FLOAT_EQ(et[3], 0.5f);
    const float outside[3] = {2.0f, 0.0f, 0.5f};
    EXPECT_FALSE(dtDistancePtPolyEdgesSqr(outside, kSquare, 4, ed, et));
    // The distances are filled in for an outside point too: edge 2 runs down x = 1, one unit from
    // x = 2.
    EXPECT_FLOAT_EQ(ed[2], 1.0f);
}

TEST(NavGeometryTests, ZeroLengthSegmentGivesTheDistanceToItsEnd)
{
    const float p[3] = {1, 0, 1};
    const float pt[3] = {4, 9, 5};
    // Starting t at -1 shows that the call writes it even when the segment has no length to divide
    // by.
    float t = -1.0f;
    // In the plane the offset is (3, 4), so the square is 9 + 16 = 25; the height 9 adds nothing.
    EXPECT_FLOAT_EQ(dtDistancePtSegSqr2D(pt, p, p, t), 25.0f);
    EXPECT_EQ(t, 0.0f);
    const float q[3] = {3, 0, 1};
    // The point projects beyond q, so t is clamped to 1 and the distance runs from q: 1 in x and 4
    // in z.
    EXPECT_FLOAT_EQ(dtDistancePtSegSqr2D(pt, p, q, t), 16.0f + 1.0f);
    EXPECT_EQ(t, 1.0f);
}

TEST(NavGeometryTests, SquaresSharingAnEdgeDoNotOverlap)
{
    // The second square is the first moved one unit along x, so both have the edge x = 1. Moving
    // it back by 0.01 gives a thin strip in common, which must count as overlap.
    float right[12];
    for (int i = 0; i < 4; ++i)
    {
        right[i * 3 + 0] = kSquare[i * 3 + 0] + 1.0f;
        right[i * 3 + 1] = 0.0f;
        right[i * 3 + 2] = kSquare[i * 3 + 2];
    }
    EXPECT_FALSE(dtOverlapPolyPoly2D(kSquare, 4, right, 4));
    for (int i = 0; i < 4; ++i)
        right[i * 3 + 0] -= 0.01f;
    EXPECT_TRUE(dtOverlapPolyPoly2D(kSquare, 4, right, 4));
}

TEST(NavGeometryTests, HeightOnTriangleAllowsASmallSlackOnly)
{
    // The height climbs from 1 to 3 as x goes from 0 to 1, so at x = 0.25 it is 1 + 2 * 0.25 =
    // 1.5.
    const float a[3] = {0, 1, 0}, b[3] = {0, 1, 1}, c[3] = {1, 3, 0};
    float h = -7.0f;
    const float inside[3] = {0.25f, 0, 0.25f};
    ASSERT_TRUE(dtClosestHeightPointTriangle(inside, a, b, c, h));
    EXPECT_FLOAT_EQ(h, 1.5f);
    // Both edge points lie just outside x = 0. The slack must take in 5e-5 and leave out 2e-4, so
    // changing the tolerance beyond these limits breaks the test.
    const float nearEdge[3] = {-5e-5f, 0, 0.5f};
    EXPECT_TRUE(dtClosestHeightPointTriangle(nearEdge, a, b, c, h));
    // Resetting h shows that a refused point leaves the caller's height untouched.
    h = -7.0f;
    const float farEdge[3] = {-2e-4f, 0, 0.5f};
    EXPECT_FALSE(dtClosestHeightPointTriangle(farEdge, a, b, c, h));
    EXPECT_EQ(h, -7.0f);
    // A degenerate triangle gives NaN weights, which must fail, not pass.
    EXPECT_FALSE(dtClosestHeightPointTriangle(inside, a, a, a, h));
}

TEST(NavGeometryTests, SegmentInsideAPolygonHasNoEntryOrExitEdge)
{
    const float p0[3] = {0.2f, 0, 0.2f}, p1[3] = {0.8f, 0, 0.7f};
    float tmin, tmax;
    int segMin, segMax;
    EXPECT_TRUE(dtIntersectSegmentPoly2D(p0, p1, kSquare, 4, tmin, tmax, segMin, segMax));
    // With both ends inside, the whole segment is kept, from 0 to 1, and -1 stands for no edge
    // crossed.
    EXPECT_EQ(tmin, 0.0f);
    EXPECT_EQ(tmax, 1.0f);
    EXPECT_EQ(segMin, -1);
    EXPECT_EQ(segMax, -1);
    // Crossing from -x to +x: enters through edge 0 (x = 0), leaves through edge 2 (x = 1).
    const float q0[3] = {-1, 0, 0.5f}, q1[3] = {3, 0, 0.5f};
    EXPECT_TRUE(dtIntersectSegmentPoly2D(q0, q1, kSquare, 4, tmin, tmax, segMin, segMax));
    // The segment is 4 long from x = -1: it meets x = 0 after 1 of 4 and x = 1 after 2 of 4.
    EXPECT_FLOAT_EQ(tmin, 0.25f);
    EXPECT_FLOAT_EQ(tmax, 0.5f);
    EXPECT_EQ(segMin, 0);
    EXPECT_EQ(segMax, 2);
}

TEST(NavGeometryTests, ClosestPointOnTriangleInEachRegion)
{
    // The cases end at corner a, corner b, edge ab, corner c, edge ac, edge bc and the interior,
    // in that order. The last point hovers at 4 and must drop straight onto the face.
    const float a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, c[3] = {0, 0, 2};
    struct Case
    {
        float p[3];
        float expected[3];
    } cases[] = {
        {{-1, 0, -1}, {0, 0, 0}},  {{3, 0, -1}, {2, 0, 0}},     {{1, 0, -3}, {1, 0, 0}}, {{-1, 0, 3}, {0, 0, 2}},
        {{-2, 0, 1}, {0, 0, 1}},   {{2, 0, 2}, {1, 0, 1}},      {{0.5f, 4, 0.5f}, {0.5f, 0, 0.5f}},
    };
    for (const Case& k : cases)
    {
        float out[3];
        dtClosestPtPointTriangle(out, k.p, a, b, c);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], k.expected[i], 1e-6f) << k.p[0] << "," << k.p[2];
    }
}

TEST(NavGeometryTests, ClassifyPointMapsBoxSidesAndInside)
{
    // Sides count from +x round towards +z in eighths of a turn, so odd numbers are corners; 255
    // means inside the box.
    const float bmin[3] = {0, 0, 0}, bmax[3] = {1, 1, 1};
    struct Case
    {
        float x, z;
        int side;
    } cases[] = {{2, 0.5f, 0}, {2, 2, 1}, {0.5f, 2, 2}, {-1, 2, 3}, {-1, 0.5f, 4},
                 {-1, -1, 5}, {0.5f, -1, 6}, {2, -1, 7}, {0.5f, 0.5f, 255}};
    for (const Case& c : cases)
    {
        const float pt[3] = {c.x, 0, c.z};
        EXPECT_EQ(classifyPoint(pt, bmin, bmax), c.side) << c.x << "," << c.z;
    }
}

TEST(NavGeometryTests, EqualityThresholdIsASixteenThousandthOfAUnit)
{
    const float a[3] = {1, 2, 3};
    const float near[3] = {1 + 0.5f / 16384.0f, 2, 3};
    const float far[3] = {1 + 2.0f / 16384.0f, 2, 3};
    EXPECT_TRUE(dtVequal(a, near));
    EXPECT_FALSE(dtVequal(a, far));
}

TEST(NavGeometryTests, AllocationsTakeWholeCacheLinesOfTheirOwn)
{
    // Small blocks allocated one after another, as the crowd's per-thread
    // queries and its agents' paths are: none starts on a line another
    // ends on.
    std::vector<unsigned char*> blocks;
    for (size_t size : {1, 24, 63, 64, 65, 200})
    {
        unsigned char* p = static_cast<unsigned char*>(dtAlloc(size));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u) << size;
        std::memset(p, 0x5a, size);
        blocks.push_back(p);
    }
    // List every 64-byte line each block touches; a line listed twice is shared by two blocks. A
    // 65-byte block on a line start covers two lines, a 200-byte one four.
    std::vector<uintptr_t> lines;
    // These sizes must match the loop above in value and order, as blocks are paired with them by
    // index.
    const size_t sizes[] = {1, 24, 63, 64, 65, 200};
    for (size_t k = 0; k < blocks.size(); ++k)
        for (uintptr_t line = reinterpret_cast<uintptr_t>(blocks[k]) / 64;
             line <= (reinterpret_cast<uintptr_t>(blocks[k]) + sizes[k] - 1) / 64; ++line)
            lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end());

    void* p = dtRealloc(blocks[1], 4096);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    // Byte 23 is the last of the old 24-byte block, so the whole content must have been carried
    // over.
    EXPECT_EQ(static_cast<unsigned char*>(p)[23], 0x5a);
    // The old pointer is gone after the move; storing the new one lets the loop below free each
    // block once.
    blocks[1] = static_cast<unsigned char*>(p);
    for (unsigned char* block : blocks)
        dtFree(block);
    dtFree(nullptr);
}

TEST(NavGeometryTests, AllocationsTooLargeForWholeLinesFail)
{
    // A size from damaged data, near the largest one: rounded up to whole
    // lines it would wrap to a tiny block.
    for (size_t size : {SIZE_MAX, SIZE_MAX - 1, SIZE_MAX - 62})
    {
        // SIZE_MAX - 62 is the smallest size that wraps: adding 63 to round up gives exactly 0.
        EXPECT_EQ(dtAlloc(size), nullptr) << size;
        void* p = dtAlloc(16);
        ASSERT_NE(p, nullptr);
        // A failed resize leaves the old block with the caller, who still has to free it.
        EXPECT_EQ(dtRealloc(p, size), nullptr) << size;
        dtFree(p);
    }
}
} // namespace file_Tests_Runtime_Navigation_NavGeometryTests
