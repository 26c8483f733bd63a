// Worked cases of the tessellator: triangles, holes, crossings, every
// winding rule, convex merging, boundary contours and degenerate input.
#include "External/libtess2/Tessellator.h"
#include "Tests/External/libtess2/TessTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_External_libtess2_TessellatorTests
{
using namespace tesstest;

namespace
{
// The corner order matters beyond orientation: the tests identify corners by insertion number, so
// in a list of two rectangles the first owns 0 to 3 and the second 4 to 7. The order is
// counter-clockwise as long as x0 < x1 and y0 < y1.
Contour Rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; // counter-clockwise
}

// Works on its own copy, so the caller's contour keeps its order. Reversing the order negates the
// signed area and the winding number of everything the contour encloses.
Contour Reversed(Contour c)
{
    std::reverse(c.begin(), c.end());
    return c;
}

// Starts at (radius, 0) and runs counter-clockwise. Most of these coordinates are not exact in
// float, so areas of such polygons are compared within 1e-4, not the 1e-9 used for small
// whole-number corners.
Contour RegularPolygon(int n, double radius)
{
    Contour c;
    for (int i = 0; i < n; ++i)
    {
        const double a = 2 * M_PI * i / n;
        c.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return c;
}

// Triangles that use only the given insertion numbers.
int CountPolygonsFrom(const Result& r, int firstIndex, int lastIndex)
{
    int count = 0;
    for (int i = 0; i < r.elementCount; ++i)
    {
        const std::vector<int> poly = r.Polygon(i);
        // Polygons hold output vertex numbers, which need not follow the input order. r.indices
        // translates each one back to its insertion number before the range test.
        count += std::all_of(poly.begin(), poly.end(), [&](int v) {
            return r.indices[v] >= firstIndex && r.indices[v] <= lastIndex;
        });
    }
    return count;
}

// The total area alone could hide a clockwise polygon behind a larger one, so each polygon is
// tested by itself. The comparison is strict, so a polygon of zero area fails too.
void ExpectAllCounterClockwise(const Result& r)
{
    for (int i = 0; i < r.elementCount; ++i)
        EXPECT_GT(SignedArea(r.Shape(i)), 0) << "polygon " << i;
}
} // namespace

TEST(Tessellator, SingleTriangleComesOutAsOneTriangleOfItsOwnVertices)
{
    const Result r = Tessellate({{{0, 0}, {4, 0}, {0, 3}}});
    ASSERT_EQ(r.rc, 1);
    // The counts are fatal assertions because the loop below indexes three vertices; with fewer it
    // would read past the arrays.
    ASSERT_EQ(r.elementCount, 1);
    ASSERT_EQ(r.VertexCount(), 3);
    EXPECT_EQ(std::set<int>(r.indices.begin(), r.indices.end()), (std::set<int>{0, 1, 2}));
    for (int v = 0; v < 3; ++v)
    {
        // Output vertices may come in another order than the input, so each is matched through its
        // insertion number. Exact comparison works because these small whole numbers survive the
        // conversion to float unchanged.
        const Point expected[] = {{0, 0}, {4, 0}, {0, 3}};
        EXPECT_EQ(r.Vertex(v).x, expected[r.indices[v]].x);
        EXPECT_EQ(r.Vertex(v).y, expected[r.indices[v]].y);
    }
    EXPECT_DOUBLE_EQ(TotalSignedArea(r), 6.0);
}

TEST(Tessellator, SquareWithHoleOddRuleGivesTheRingOnly)
{
    const Result r = Tessellate({Rect(0, 0, 4, 4), Rect(1, 1, 3, 3)});
    ASSERT_EQ(r.rc, 1);
    // A polygon with n vertices and h holes splits into n + 2h - 2 triangles, here 8 + 2 - 2 = 8.
    // The area is 16 - 4 = 12.
    EXPECT_EQ(r.elementCount, 8);
    EXPECT_NEAR(TotalSignedArea(r), 12.0, 1e-9);
    // The inner rectangle was added second, so its corners are 4 to 7. A triangle made of three of
    // them would lie in the hole, since a ring triangle needs at least one outer corner.
    EXPECT_EQ(CountPolygonsFrom(r, 4, 7), 0); // nothing inside the hole
    ExpectAllCounterClockwise(r);
}

TEST(Tessellator, SquareWithHoleNonZeroRuleAlsoFillsTheHoleAsItsOwnTwoTriangles)
{
    Options o;
    o.rule = TESS_WINDING_NONZERO;
    // Both rectangles run counter-clockwise, so the inner one has winding 2, which is not zero.
    // Its two triangles join the 8 of the ring, and the area becomes the full 16.
    const Result r = Tessellate({Rect(0, 0, 4, 4), Rect(1, 1, 3, 3)}, o);
    ASSERT_EQ(r.rc, 1);
    EXPECT_EQ(r.elementCount, 10);
    EXPECT_NEAR(TotalSignedArea(r), 16.0, 1e-9);
    EXPECT_EQ(CountPolygonsFrom(r, 4, 7), 2);
    ExpectAllCounterClockwise(r);
}

TEST(Tessellator, BowTieGivesTwoTrianglesSharingTheGeneratedCrossingVertex)
{
    // The edges (0,0)-(2,2) and (2,0)-(0,2) cross at (1,1). That leaves a triangle of area 1 on
    // the left and another on the right, with opposite windings of 1 and -1, both odd.
    const Result r = Tessellate({{{0, 0}, {2, 2}, {2, 0}, {0, 2}}});
    ASSERT_EQ(r.rc, 1);
    ASSERT_EQ(r.elementCount, 2);
    ASSERT_EQ(r.VertexCount(), 5);
    const auto generated = std::find(r.indices.begin(), r.indices.end(), TESS_UNDEF);
    // Must stop the test when nothing is found: the offset computed from the end iterator would
    // name a vertex one past the last.
    ASSERT_NE(generated, r.indices.end());
    EXPECT_EQ(std::count(r.indices.begin(), r.indices.end(), TESS_UNDEF), 1);
    // The position within r.indices is the output vertex number, the same numbering that Polygon()
    // returns, so g can be looked up in each triangle.
    const int g = static_cast<int>(generated - r.indices.begin());
    EXPECT_FLOAT_EQ(r.Vertex(g).x, 1.0f);
    EXPECT_FLOAT_EQ(r.Vertex(g).y, 1.0f);
    for (int i = 0; i < 2; ++i)
    {
        const std::vector<int> tri = r.Polygon(i);
        EXPECT_NE(std::find(tri.begin(), tri.end(), g), tri.end()) << "triangle " << i;
    }
    EXPECT_NEAR(TotalSignedArea(r), 2.0, 1e-6);
    ExpectAllCounterClockwise(r);
}

TEST(Tessellator, ConvexOctagonWithPolygonSizeEightIsOnePolygon)
{
    Options o;
    o.polySize = 8;
    const Result r = Tessellate({RegularPolygon(8, 5)}, o);
    ASSERT_EQ(r.rc, 1);
    ASSERT_EQ(r.elementCount, 1);
    // The element array reserves polySize slots per polygon, so one octagon at size 8 fills its
    // record exactly.
    ASSERT_EQ(r.elements.size(), 8u);
    EXPECT_EQ(r.Polygon(0).size(), 8u);
    EXPECT_NEAR(TotalSignedArea(r), SignedArea(RegularPolygon(8, 5)), 1e-4);
}

TEST(Tessellator, ConvexHexagonWithPolygonSizeEightEndsInTwoFillers)
{
    Options o;
    o.polySize = 8;
    const Result r = Tessellate({RegularPolygon(6, 5)}, o);
    ASSERT_EQ(r.rc, 1);
    ASSERT_EQ(r.elementCount, 1);
    ASSERT_EQ(r.elements.size(), 8u);
    // The record still has 8 slots, but the hexagon uses only the first 6. The rest hold
    // TESS_UNDEF, and Polygon() leaves them out of the size it reports.
    EXPECT_EQ(r.elements[6], TESS_UNDEF);
    EXPECT_EQ(r.elements[7], TESS_UNDEF);
    EXPECT_EQ(r.Polygon(0).size(), 6u);
    EXPECT_TRUE(IsConvexCCW(r.Shape(0)));
}

TEST(Tessellator, ConvexMergeStopsAtThePolygonSize)
{
    const Contour decagon = RegularPolygon(10, 5);
    // The sizes lie on both sides of the decagon's 10 corners. At 9 one polygon cannot hold them
    // all, so at least two must remain; at 10 and 12 everything must merge into one.
    for (int polySize : {3, 4, 5, 6, 8, 9, 10, 12})
    {
        Options o;
        o.polySize = polySize;
        const Result r = Tessellate({decagon}, o);
        ASSERT_EQ(r.rc, 1) << polySize;
        for (int i = 0; i < r.elementCount; ++i)
        {
            EXPECT_LE(r.Polygon(i).size(), static_cast<size_t>(polySize));
            EXPECT_TRUE(IsConvexCCW(r.Shape(i))) << "size " << polySize << " polygon " << i;
        }
        EXPECT_NEAR(TotalSignedArea(r), SignedArea(decagon), 1e-4) << polySize;
        if (polySize >= 10)
        {
            EXPECT_EQ(r.elementCount, 1) << polySize;
        }
        else
        {
            EXPECT_GT(r.elementCount, 1) << polySize;
        }
    }
}

TEST(Tessellator, ConvexMergeKeepsReflexCornersApart)
{
    // An L shape cannot be one convex polygon whatever the size allowed.
    Options o;
    // The outline has 6 corners, so a limit of 8 does not prevent a single polygon. Only the
    // reflex corner at (2,2) does. The area is 4 * 2 + 2 * 2 = 12.
    o.polySize = 8;
    const Result r = Tessellate({{{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}}}, o);
    ASSERT_EQ(r.rc, 1);
    EXPECT_GE(r.elementCount, 2);
    for (int i = 0; i < r.elementCount; ++i)
        EXPECT_TRUE(IsConvexCCW(r.Shape(i))) << i;
    EXPECT_NEAR(TotalSignedArea(r), 12.0, 1e-9);
}

// Nested squares with windings 1, 2, 1 on the left and -1, -2 on the right.
struct RuleCase
{
    // Held as a plain int so that values which are not winding rules, such as 5 and -1, can be
    // passed as well.
    int rule;
    double area;
};

class WindingRules : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(WindingRules, SelectTheRegionsByTheirWindingNumber)
{
    // The left regions have areas 100 - 36 = 64 at winding 1, 36 - 4 = 32 at winding 2, and 4 back
    // at winding 1 because the innermost square is reversed. On the right, 64 - 16 = 48 has
    // winding -1 and 16 has winding -2.
    const std::vector<Contour> contours = {Rect(0, 0, 10, 10), Rect(2, 2, 8, 8), Reversed(Rect(4, 4, 6, 6)),
                                           Reversed(Rect(20, 0, 28, 8)), Reversed(Rect(22, 2, 26, 6))};
    Options o;
    o.rule = GetParam().rule;
    const Result r = Tessellate(contours, o);
    ASSERT_EQ(r.rc, 1);
    EXPECT_NEAR(TotalSignedArea(r), GetParam().area, 1e-9);
    ExpectAllCounterClockwise(r);
    // A rule that selects nothing is still a success: rc is 1 and the output is empty. The count
    // is tested too, because a zero sum alone would not rule out polygons of no area.
    if (GetParam().area == 0)
    {
        EXPECT_EQ(r.elementCount, 0);
    }
}

// Each expected area is written as the sum of the regions its rule selects. The odd rule, for
// instance, takes the three regions with winding 1 or -1, 64 + 4 + 48, and skips both with
// magnitude 2.
INSTANTIATE_TEST_SUITE_P(Tessellator, WindingRules,
                         ::testing::Values(RuleCase{TESS_WINDING_ODD, 64 + 4 + 48},
                                           RuleCase{TESS_WINDING_NONZERO, 64 + 32 + 4 + 48 + 16},
                                           RuleCase{TESS_WINDING_POSITIVE, 64 + 32 + 4},
                                           RuleCase{TESS_WINDING_NEGATIVE, 48 + 16},
                                           RuleCase{TESS_WINDING_ABS_GEQ_TWO, 32 + 16}, RuleCase{5, 0},
                                           RuleCase{-1, 0}));

TEST(Tessellator, ComputedNormalMakesAnySimpleContourPositive)
{
    const Contour ccw = {{0, 0}, {3, 0}, {3, 2}, {0, 2}};
    for (const Contour& c : {ccw, Reversed(ccw)})
    {
        Options o;
        o.rule = TESS_WINDING_POSITIVE;
        // With a computed normal the orientation is derived from the contour itself, so the
        // positive rule must fill both the counter-clockwise and the reversed order.
        o.normal = kNormalComputed;
        const Result r = Tessellate({c}, o);
        ASSERT_EQ(r.rc, 1);
        EXPECT_EQ(r.elementCount, 2);
        // Compared by magnitude: the plane found for the reversed contour may face away from +z,
        // and its output then runs clockwise when measured in x and y.
        EXPECT_NEAR(std::fabs(TotalSignedArea(r)), 6.0, 1e-9);
    }
}

TEST(Tessellator, GivenNormalKeepsAClockwiseContourNegative)
{
    // The reversed rectangle has winding -1. That is odd, nonzero and negative, so those three
    // rules fill it with two triangles, while the positive rule and the magnitude of at least two
    // give an empty success.
    const Contour cw = Reversed({{0, 0}, {3, 0}, {3, 2}, {0, 2}});
    const struct
    {
        int rule;
        bool filled;
    } cases[] = {{TESS_WINDING_ODD, true},       {TESS_WINDING_NONZERO, true},
                 {TESS_WINDING_POSITIVE, false}, {TESS_WINDING_NEGATIVE, true},
                 {TESS_WINDING_ABS_GEQ_TWO, false}};
    for (const auto& c : cases)
    {
        Options o;
        o.rule = c.rule;
        const Result r = Tessellate({cw}, o);
        ASSERT_EQ(r.rc, 1);
        EXPECT_EQ(r.elementCount, c.filled ? 2 : 0) << "rule " << c.rule;
        if (c.filled)
        {
            ExpectAllCounterClockwise(r); // output runs counter-clockwise in (s, t) = (x, y)
        }
    }
}

TEST(Tessellator, ConnectedPolygonsNameTheirNeighboursBothWays)
{
    Options o;
    o.elementType = TESS_CONNECTED_POLYGONS;
    const Result r = Tessellate({Rect(0, 0, 4, 4), Rect(1, 1, 3, 3)}, o);
    ASSERT_EQ(r.rc, 1);
    ASSERT_EQ(r.elementCount, 8);
    // A connected polygon takes twice polySize slots: first its vertices, then one neighbour per
    // edge. With triangles that makes 6, where slots 0 to 2 are vertices and 3 to 5 neighbours.
    ASSERT_EQ(r.elements.size(), 8u * 6);
    // Counts edge sides that have a neighbour. Eight triangles have 24 sides, and the 4 outer and
    // 4 hole edges border no polygon, which leaves 16.
    int shared = 0;
    for (int a = 0; a < r.elementCount; ++a)
    {
        for (int k = 0; k < 3; ++k)
        {
            const int b = r.elements[a * 6 + 3 + k];
            // TESS_UNDEF marks an edge on the boundary of the filled region. It must be skipped
            // before b is used as a polygon number.
            if (b == TESS_UNDEF)
                continue;
            ++shared;
            ASSERT_GE(b, 0);
            ASSERT_LT(b, r.elementCount);
            // Edge k of a runs u -> v; b must have the edge v -> u and name a there.
            const int u = r.elements[a * 6 + k], v = r.elements[a * 6 + (k + 1) % 3];
            bool found = false;
            for (int j = 0; j < 3; ++j)
            {
                if (r.elements[b * 6 + j] == v && r.elements[b * 6 + (j + 1) % 3] == u)
                {
                    found = true;
                    EXPECT_EQ(r.elements[b * 6 + 3 + j], a);
                }
            }
            EXPECT_TRUE(found) << a << " -> " << b;
        }
    }
    // A ring of 8 triangles has 8 inner edges, each seen from both sides.
    EXPECT_EQ(shared, 16);
}

TEST(Tessellator, BoundaryContoursOfARingAreTheOuterAndTheHoleLoops)
{
    Options o;
    o.elementType = TESS_BOUNDARY_CONTOURS;
    const Result r = Tessellate({Rect(0, 0, 4, 4), Rect(1, 1, 3, 3)}, o);
    ASSERT_EQ(r.rc, 1);
    ASSERT_EQ(r.elementCount, 2);
    // The order in which the two loops come out is not part of the test, so their areas are
    // collected in a multiset. Exact doubles can be compared here because the corners are small
    // whole numbers.
    std::multiset<double> areas;
    int start = 0;
    for (int i = 0; i < 2; ++i)
    {
        // For boundary contours an element is a pair, the first vertex and the vertex count,
        // rather than a list of polySize vertex numbers.
        EXPECT_EQ(r.elements[i * 2], start); // contours follow one another
        EXPECT_EQ(r.elements[i * 2 + 1], 4);
        start += r.elements[i * 2 + 1];
        areas.insert(SignedArea(r.Shape(i)));
    }
    // The counts must add up to the whole vertex array, so no vertex is left outside the two
    // loops.
    EXPECT_EQ(start, r.VertexCount());
    // The inside is on the left of every contour: the hole runs clockwise.
    EXPECT_EQ(areas, (std::multiset<double>{-4.0, 16.0}));
}

TEST(Tessellator, BoundaryContoursDropEdgesBetweenInsideRegions)
{
    Options o;
    o.elementType = TESS_BOUNDARY_CONTOURS;
    o.rule = TESS_WINDING_NONZERO;
    // Two overlapping squares become one outline of 8 corners.
    const Result r = Tessellate({Rect(0, 0, 4, 4), Rect(2, 2, 6, 6)}, o);
    ASSERT_EQ(r.rc, 1);
    ASSERT_EQ(r.elementCount, 1);
    // Each square keeps 3 corners, and the outlines cross at (4,2) and (2,4), which makes 8. The
    // area is 16 + 16 - 4 = 28, with the overlap counted once.
    EXPECT_EQ(r.elements[1], 8);
    EXPECT_NEAR(SignedArea(r.Shape(0)), 28.0, 1e-9);
}

TEST(Tessellator, VertexSizeThreeWritesZOfATiltedContour)
{
    // A unit square in the plane z = x, found through a computed normal.
    const float xyz[] = {0, 0, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0};
    TessPtr tess(tessNewTess(nullptr));
    tessAddContour(tess.get(), 3, xyz, 3 * sizeof(float), 4);
    Options o;
    o.vertexSize = 3;
    o.normal = kNormalComputed;
    ASSERT_EQ(tessTesselate(tess.get(), o.rule, o.elementType, o.polySize, o.vertexSize, o.normal), 1);
    // Reads with the same Options as the call, since the vertex size decides how the output arrays
    // are split up.
    const Result r = ReadResult(tess.get(), 1, o);
    ASSERT_EQ(r.elementCount, 2);
    ASSERT_EQ(r.VertexCount(), 4);
    for (int v = 0; v < 4; ++v)
    {
        const int k = r.indices[v];
        // With three floats per vertex, z is at offset 2 in the output and in the input alike. The
        // insertion number links the two records.
        EXPECT_EQ(r.vertices[v * 3 + 2], xyz[k * 3 + 2]);
        EXPECT_EQ(r.vertices[v * 3 + 2], r.vertices[v * 3]); // z = x
    }
}

TEST(Tessellator, VertexSizeIsClampedToTwoOrThree)
{
    // Sizes 0 and 1 are expected to act as 2, and sizes 4 and 7 as 3. A wrong step through the
    // vertex array would also spoil the area of the unit square.
    for (int size : {0, 1, 4, 7})
    {
        Options o;
        o.vertexSize = size;
        const Result r = Tessellate({Rect(0, 0, 1, 1)}, o);
        ASSERT_EQ(r.rc, 1);
        ASSERT_EQ(r.vertices.size(), r.indices.size() * r.vertexSize) << size;
        EXPECT_NEAR(TotalSignedArea(r), 1.0, 1e-9) << size;
    }
}

TEST(Tessellator, StrideSkipsTheRestOfEachVertexRecord)
{
    // Records of 32 bytes whose first two floats are x and y.
    struct Record
    {
        float x, y;
        float other[6];
    };
    // The nines make a wrong stride visible: read as packed pairs, the three points would be
    // (0,0), (9,9) and (9,9), which enclose nothing. The real triangle has area 5 * 5 / 2 = 12.5.
    const Record records[] = {{0, 0, {9, 9, 9, 9, 9, 9}}, {5, 0, {9, 9, 9, 9, 9, 9}}, {5, 5, {9, 9, 9, 9, 9, 9}}};
    static_assert(sizeof(Record) == 32);
    TessPtr tess(tessNewTess(nullptr));
    tessAddContour(tess.get(), 2, records, sizeof(Record), 3);
    ASSERT_EQ(tessTesselate(tess.get(), TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr), 1);
    const Result r = ReadResult(tess.get(), 1, {});
    ASSERT_EQ(r.elementCount, 1);
    EXPECT_NEAR(TotalSignedArea(r), 12.5, 1e-9);
}

TEST(Tessellator, InsertionNumbersRunAcrossContoursAndRestartAfterATessellation)
{
    TessPtr tess(tessNewTess(nullptr));
    ASSERT_EQ(AddAndTessellate(tess.get(), {Rect(0, 0, 1, 1), Rect(5, 5, 6, 6)}, {}), 1);
    // The result is read before the next tessellation, because that call replaces the
    // tessellator's output arrays.
    const Result first = ReadResult(tess.get(), 1, {});
    EXPECT_EQ(std::set<int>(first.indices.begin(), first.indices.end()), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The first batch is consumed; the next starts a new mesh and numbering.
    ASSERT_EQ(AddAndTessellate(tess.get(), {{{0, 0}, {1, 0}, {0, 1}}}, {}), 1);
    const Result second = ReadResult(tess.get(), 1, {});
    EXPECT_EQ(second.elementCount, 1);
    EXPECT_EQ(std::set<int>(second.indices.begin(), second.indices.end()), (std::set<int>{0, 1, 2}));
}

TEST(Tessellator, NoContoursFails)
{
    TessPtr tess(tessNewTess(nullptr));
    // Adding no contour at all is a failure, unlike the EmptyContour case further down, where a
    // list holding one contour without points must succeed with empty output.
    EXPECT_EQ(tessTesselate(tess.get(), TESS_WINDING_ODD, TESS_POLYGONS, 3, 2, nullptr), 0);
    EXPECT_EQ(tessGetElementCount(tess.get()), 0);
    EXPECT_EQ(tessGetElements(tess.get()), nullptr);
}

TEST(Tessellator, FailureAfterASuccessLeavesNoStaleOutput)
{
    TessPtr tess(tessNewTess(nullptr));
    ASSERT_EQ(AddAndTessellate(tess.get(), {Rect(0, 0, 1, 1)}, {}), 1);
    // Makes sure there really is output from the first call that could go stale.
    ASSERT_EQ(tessGetElementCount(tess.get()), 2);
    // Nothing added since: the call fails, and the counts must not promise
    // arrays that are gone.
    EXPECT_EQ(tessTesselate(tess.get(), TESS_WINDING_ODD, TESS_POLYGONS, 3, 2, nullptr), 0);
    EXPECT_EQ(tessGetElementCount(tess.get()), 0);
    EXPECT_EQ(tessGetVertexCount(tess.get()), 0);
    EXPECT_EQ(tessGetElements(tess.get()), nullptr);
    EXPECT_EQ(tessGetVertices(tess.get()), nullptr);
}

TEST(Tessellator, PolygonSizeBelowThreeStillGivesWholeTriangles)
{
    // These sizes must act like 3. The square then gives two records of three slots, 6 elements in
    // all; taking 2 literally would leave room for only 4.
    for (int polySize : {-5, 0, 1, 2})
    {
        Options o;
        o.polySize = polySize;
        const Result r = Tessellate({Rect(0, 0, 2, 2)}, o);
        ASSERT_EQ(r.rc, 1);
        ASSERT_EQ(r.elementCount, 2) << polySize;
        ASSERT_EQ(r.elements.size(), 6u) << polySize;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(r.Polygon(i).size(), 3u);
        EXPECT_NEAR(TotalSignedArea(r), 4.0, 1e-9);
    }
}

// Degenerate input: each case must tessellate without failing and give the
// area of what it really encloses.
struct DegenerateCase
{
    // Becomes part of the test's name, so it has to be unique and made of characters that
    // GoogleTest accepts there, without spaces.
    const char* name;
    std::vector<Contour> contours;
    // Only the pointer is stored, so the array behind it must stay alive until the tests have run.
    const float* normal;
    double area;
};

class Degenerate : public ::testing::TestWithParam<DegenerateCase>
{
};

TEST_P(Degenerate, TessellatesToTheAreaItEncloses)
{
    for (int type : {TESS_POLYGONS, TESS_BOUNDARY_CONTOURS})
    {
        Options o;
        o.normal = GetParam().normal;
        o.elementType = type;
        const Result r = Tessellate(GetParam().contours, o);
        ASSERT_EQ(r.rc, 1);
        EXPECT_NEAR(std::fabs(TotalSignedArea(r)), GetParam().area, 1e-9) << "type " << type;
        if (GetParam().area == 0)
        {
            EXPECT_EQ(r.elementCount, 0) << "type " << type;
        }
    }
}

// The spike to (6,0) and back encloses nothing, so the square's 16 remains. Two identical squares
// give winding 2, which the odd rule rejects. The triangle touching the edge at (4,2) adds 4 * 2 /
// 2 = 4 to 16.
INSTANTIATE_TEST_SUITE_P(
    Tessellator, Degenerate,
    ::testing::Values(
        DegenerateCase{"CollinearComputedNormal", {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}}, kNormalComputed, 0},
        DegenerateCase{"CollinearAlongX", {{{0, 0}, {1, 0}, {3, 0}, {2, 0}}}, kNormalZ, 0},
        DegenerateCase{"CollinearAlongY", {{{0, 0}, {0, 1}, {0, 3}, {0, 2}}}, kNormalZ, 0},
        DegenerateCase{"AllPointsCoincide", {{{1, 1}, {1, 1}, {1, 1}}}, kNormalComputed, 0},
        DegenerateCase{"AllPointsCoincideGivenNormal", {{{1, 1}, {1, 1}, {1, 1}}}, kNormalZ, 0},
        DegenerateCase{"EmptyContour", {{}}, kNormalZ, 0},
        DegenerateCase{"OnePoint", {{{3, 4}}}, kNormalZ, 0},
        DegenerateCase{"TwoPoints", {{{3, 4}, {5, 6}}}, kNormalZ, 0},
        DegenerateCase{"EmptyContourBesideATriangle", {{}, {{0, 0}, {2, 0}, {0, 2}}, {}}, kNormalZ, 2},
        DegenerateCase{"RepeatedVertices", {{{0, 0}, {0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 2}}}, kNormalZ, 4},
        DegenerateCase{"CollinearEdgePoints", {{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}},
                       kNormalZ, 4},
        DegenerateCase{"SpikeBackAlongAnEdge", {{{0, 0}, {4, 0}, {6, 0}, {4, 0}, {4, 4}, {0, 4}}}, kNormalZ, 16},
        DegenerateCase{"TwoIdenticalSquaresOdd", {Rect(0, 0, 2, 2), Rect(0, 0, 2, 2)}, kNormalZ, 0},
        DegenerateCase{"SquaresSharingAnEdge", {Rect(0, 0, 2, 2), Rect(2, 0, 4, 2)}, kNormalZ, 8},
        DegenerateCase{"VertexTouchingAnEdge", {Rect(0, 0, 4, 4), {{4, 2}, {6, 0}, {6, 4}}}, kNormalZ, 20}),
    [](const ::testing::TestParamInfo<DegenerateCase>& info) { return std::string(info.param.name); });

TEST(Tessellator, PentagramOddRuleLeavesTheCentreEmpty)
{
    // Self-intersecting star: the points have winding 1, the centre 2.
    const std::vector<Contour> star = {{{0, 0}, {4, 10}, {8, 0}, {-2, 6}, {10, 6}}};
    // The points are listed clockwise, but these three rules look only at parity or magnitude, so
    // the sign of the winding does not matter.
    for (int rule : {TESS_WINDING_ODD, TESS_WINDING_NONZERO, TESS_WINDING_ABS_GEQ_TWO})
    {
        Options o;
        o.rule = rule;
        const Result r = Tessellate(star, o);
        ASSERT_EQ(r.rc, 1);
        EXPECT_NEAR(std::fabs(TotalSignedArea(r)), ReferenceArea(star, rule), 1e-4) << rule;
        EXPECT_GT(r.elementCount, 0);
        // The five crossings are the corners of the centre pentagon and also the inner corners of
        // the points. They are therefore in the output whether the centre, the points or both are
        // filled.
        EXPECT_EQ(std::count(r.indices.begin(), r.indices.end(), TESS_UNDEF), 5) << rule;
    }
}

TEST(Tessellator, NonFiniteCoordinatesAreRefused)
{
    // The second case puts a valid triangle beside the bad contour: one non-finite coordinate must
    // refuse the whole input, not just the contour it is in.
    const std::vector<Contour> cases[] = {
        {{{0, 0}, {NAN, 1}, {1, 1}}},
        {{{0, 0}, {INFINITY, 1}, {1, 1}}, {{0, 0}, {2, 0}, {0, 2}}},
        {{{-INFINITY, 0}, {INFINITY, 0}, {0, NAN}}},
    };
    for (const auto& contours : cases)
    {
        const Result r = Tessellate(contours);
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.elementCount, 0);
        EXPECT_EQ(r.VertexCount(), 0);
    }
    // The refusal does not stick to the tessellator.
    TessPtr tess(tessNewTess(nullptr));
    EXPECT_EQ(AddAndTessellate(tess.get(), cases[0], {}), 0);
    EXPECT_EQ(AddAndTessellate(tess.get(), {{{0, 0}, {1, 0}, {0, 1}}}, {}), 1);
    // A single triangle also shows that the refused contour was dropped and did not stay behind to
    // join the new one.
    EXPECT_EQ(tessGetElementCount(tess.get()), 1);
}
}  // namespace file_External_libtess2_TessellatorTests
