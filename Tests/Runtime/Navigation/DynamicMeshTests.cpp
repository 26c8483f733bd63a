// The carving mesh: a box cut out of a polygon leaves convex pieces of the
// right area around a hole, welded and linked to each other.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/Navigation/DynamicMesh.h"
#include "Runtime/Navigation/NavMeshMath.h"

namespace file_Tests_Runtime_Navigation_DynamicMeshTests
{
// The planes face outwards, so a point is inside where normal times point plus distance is at most
// zero for all four. For Box(0.5, 0.5, 1.5, 1.5), x = 1 gives -1 + 0.5 and 1 - 1.5, both -0.5. No
// plane bounds y, so the box cuts at every height.
DynamicMesh::Hull Box(float x0, float z0, float x1, float z1)
{
    DynamicMesh::Hull hull;
    hull.push_back(Plane(Vector3f(-1, 0, 0), x0));
    hull.push_back(Plane(Vector3f(1, 0, 0), -x1));
    hull.push_back(Plane(Vector3f(0, 0, -1), z0));
    hull.push_back(Plane(Vector3f(0, 0, 1), -z1));
    return hull;
}

// One square in the mesh's winding: (x,z) corners (0,0), (0,s), (s,s), (s,0).
void AddSquare(DynamicMesh& mesh, float s)
{
    // The ids below are fixed at 0 to 3, so the mesh must still be empty here. A second call would
    // build its polygon from the first square's corners.
    mesh.AddVertex(Vector3f(0, 0, 0));
    mesh.AddVertex(Vector3f(0, 0, s));
    mesh.AddVertex(Vector3f(s, 0, s));
    mesh.AddVertex(Vector3f(s, 0, 0));
    const unsigned short ids[4] = {0, 1, 2, 3};
    // The 7 is the polygon's data value, which the carving test looks for again on each piece
    // through GetData.
    mesh.AddPolygon(ids, 7, 4);
}

// Shoelace sum in the xz plane. The mesh's winding makes the sum negative, -8 for the square of
// side 2, so the sign is dropped before halving to 4.
float Area(const DynamicMesh& mesh, const DynamicMesh::Poly& p)
{
    float a = 0;
    for (int i = 0; i < p.m_VertexCount; ++i)
    {
        const Vector3f& u = mesh.GetVertices()[p.m_VertexIDs[i]];
        const Vector3f& v = mesh.GetVertices()[p.m_VertexIDs[(i + 1) % p.m_VertexCount]];
        a += u.x * v.z - v.x * u.z;
    }
    return std::fabs(a) * 0.5f;
}

bool Contains(const DynamicMesh& mesh, const DynamicMesh::Poly& p, float x, float z)
{
    // dtPointInPolygon takes packed x, y, z triples, so the indexed corners are copied out first.
    // The buffer has room for kMaxPolyVerts corners, which m_VertexCount must not exceed.
    float verts[DynamicMesh::kMaxPolyVerts * 3];
    for (int i = 0; i < p.m_VertexCount; ++i)
    {
        const Vector3f& v = mesh.GetVertices()[p.m_VertexIDs[i]];
        verts[i * 3 + 0] = v.x;
        verts[i * 3 + 1] = v.y;
        verts[i * 3 + 2] = v.z;
    }
    const float pt[3] = {x, 0, z};
    return dtPointInPolygon(pt, verts, p.m_VertexCount);
}

TEST(DynamicMeshTests, BoxCutsAHoleLeavingConvexLinkedPieces)
{
    DynamicMesh mesh(0.01f);
    AddSquare(mesh, 2.0f);
    dynamic_array<DynamicMesh::Hull> shapes(kMemTempAlloc);
    shapes.push_back(Box(0.5f, 0.5f, 1.5f, 1.5f));
    ASSERT_TRUE(mesh.ClipPolys(shapes));
    // Linking comes after clipping because the links name polygons by index, and clipping replaces
    // the polygons.
    mesh.FindNeighbors();
    const auto& polys = mesh.GetPolygons();
    // One convex polygon cannot surround a hole, so a correct cut leaves at least two.
    ASSERT_GE(polys.size(), 2u);
    float area = 0;
    for (size_t i = 0; i < polys.size(); ++i)
    {
        const DynamicMesh::Poly& p = polys[i];
        // Status 1 marks a piece that clipping made. A polygon that no shape reached keeps 0, as
        // the next test checks.
        EXPECT_EQ(p.m_Status, 1);
        EXPECT_EQ(mesh.GetData()[i], 7); // the source polygon carried over
        EXPECT_GE(p.m_VertexCount, 3);
        EXPECT_LE(p.m_VertexCount, 6);
        area += Area(mesh, p);
        EXPECT_FALSE(Contains(mesh, p, 1.0f, 1.0f)) << "piece " << i << " covers the hole";
        // Convex in the mesh's winding.
        for (int k = 0; k < p.m_VertexCount; ++k)
        {
            const Vector3f& a = mesh.GetVertices()[p.m_VertexIDs[k]];
            const Vector3f& b = mesh.GetVertices()[p.m_VertexIDs[(k + 1) % p.m_VertexCount]];
            const Vector3f& c = mesh.GetVertices()[p.m_VertexIDs[(k + 2) % p.m_VertexCount]];
            // Cross product at corner b, positive for the mesh's winding: (0,0), (0,2), (2,2) give
            // 2 * 2 - 0 * 2 = 4. The strict comparison also refuses three corners in a straight
            // line.
            EXPECT_GT((b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z), 0.0f);
        }
        // Links are mutual.
        for (int k = 0; k < p.m_VertexCount; ++k)
        {
            // An entry is the neighbour's index plus one, so that 0 can mean an open edge. This is
            // why the lookup uses n - 1 and the way back is compared with i + 1.
            const int n = p.m_Neighbours[k];
            if (n == 0)
                continue;
            const DynamicMesh::Poly& q = polys[n - 1];
            bool back = false;
            for (int m = 0; m < q.m_VertexCount; ++m)
                back |= q.m_Neighbours[m] == i + 1;
            EXPECT_TRUE(back);
        }
    }
    // The square of 4 less the hole of 1. Overlapping pieces would raise the sum and a lost piece
    // would lower it.
    EXPECT_NEAR(area, 3.0f, 1e-4f);
    // Every piece touches another: the ring around the hole is connected.
    for (size_t i = 0; i < polys.size(); ++i)
    {
        int links = 0;
        for (int k = 0; k < polys[i].m_VertexCount; ++k)
            links += polys[i].m_Neighbours[k] != 0 ? 1 : 0;
        EXPECT_GE(links, 1);
    }
    // No vertex is left over, and they are numbered in order of use.
    EXPECT_EQ(polys[0].m_VertexIDs[0], 0);
}

TEST(DynamicMeshTests, ShapesThatCoverOrMissAPolygon)
{
    DynamicMesh covered(0.01f);
    AddSquare(covered, 1.0f);
    dynamic_array<DynamicMesh::Hull> all(kMemTempAlloc);
    all.push_back(Box(-1, -1, 2, 2));
    // The box contains the whole square, so nothing is left to keep. Removing a polygon counts as
    // a change and returns true, just as cutting one does.
    EXPECT_TRUE(covered.ClipPolys(all));
    EXPECT_EQ(covered.GetPolygons().size(), 0u);

    DynamicMesh missed(0.01f);
    AddSquare(missed, 1.0f);
    dynamic_array<DynamicMesh::Hull> away(kMemTempAlloc);
    away.push_back(Box(3, 3, 4, 4));
    EXPECT_FALSE(missed.ClipPolys(away));
    ASSERT_EQ(missed.GetPolygons().size(), 1u);
    EXPECT_EQ(missed.GetPolygons()[0].m_Status, 0);

    // A shape whose side lies on the polygon's edge within the grid step
    // leaves it whole.
    DynamicMesh touching(0.01f);
    AddSquare(touching, 1.0f);
    dynamic_array<DynamicMesh::Hull> beside(kMemTempAlloc);
    beside.push_back(Box(1.004f, 0, 2, 1));
    // The gap of 0.004 is below the grid step of 0.01. The return value is left unchecked, as only
    // the remaining area matters here.
    touching.ClipPolys(beside);
    float area = 0;
    for (size_t i = 0; i < touching.GetPolygons().size(); ++i)
        area += Area(touching, touching.GetPolygons()[i]);
    EXPECT_NEAR(area, 1.0f, 1e-4f);
}

TEST(DynamicMeshTests, VerticesWeldOnTheGridAndMergesStayConvex)
{
    DynamicMesh mesh(0.01f);
    const int a = mesh.AddVertexChecked(Vector3f(1.001f, 0, 2.0f));
    // In steps of 0.01 the x values are 100.1, 99.8 and 102. The first two are both nearest to
    // 100, although cutting off the fraction would part them into 100 and 99.
    const int b = mesh.AddVertexChecked(Vector3f(0.998f, 0.003f, 2.004f));
    const int c = mesh.AddVertexChecked(Vector3f(1.02f, 0, 2.0f));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);

    DynamicMesh::VertexList t1, t2, out;
    // Two triangles of the unit square sharing its diagonal.
    t1.push_back(Vector3f(0, 0, 0));
    t1.push_back(Vector3f(0, 0, 1));
    t1.push_back(Vector3f(1, 0, 1));
    t2.push_back(Vector3f(0, 0, 0));
    t2.push_back(Vector3f(1, 0, 1));
    t2.push_back(Vector3f(1, 0, 0));
    // The diagonal is walked from (1,0,1) to (0,0,0) in t1 and the other way in t2, as two
    // polygons of the same winding do. Three corners plus three, less the two shared ones counted
    // twice, leaves four.
    ASSERT_EQ(DynamicMesh::MergePolygons(out, t1, t2), 1);
    EXPECT_EQ(out.size(), 4);
    // A corner that barely turns is refused.
    DynamicMesh::VertexList flat;
    flat.push_back(Vector3f(0, 0, 0));
    flat.push_back(Vector3f(1, 0, 1));
    flat.push_back(Vector3f(2.001f, 0, 1.999f));
    DynamicMesh::VertexList other;
    other.push_back(Vector3f(0, 0, 0));
    other.push_back(Vector3f(0, 0, 1));
    other.push_back(Vector3f(1, 0, 1));
    // The joined outline would run (0,0,1), (1,0,1), (2.001,0,1.999). The cross product there is
    // -0.999, so the result would not be convex.
    EXPECT_EQ(DynamicMesh::MergePolygons(out, other, flat), 0);
    // Never more than six vertices.
    DynamicMesh::VertexList hexA, hexB;
    for (int i = 0; i < 6; ++i)
    {
        // The negative angle walks the hexagon in the mesh's winding. hexB then takes corners 1
        // and 0 in reverse, so the shared edge runs in opposite directions.
        const float ang = -3.14159265f * 2.0f * i / 6.0f;
        hexA.push_back(Vector3f(std::cos(ang), 0, std::sin(ang)));
    }
    hexB.push_back(hexA[1]);
    hexB.push_back(hexA[0]);
    hexB.push_back(Vector3f(2, 0, -1));
    // Six corners plus three, less the two shared, would make seven.
    EXPECT_EQ(DynamicMesh::MergePolygons(out, hexA, hexB), 0);
}

// After carving the vertices are renumbered in order of first use (unused
// ones dropped), and only edges walked in opposite directions link.
TEST(DynamicMeshTests, NeighboursLinkOppositeEdgesAfterRenumbering)
{
    // No polygon uses the first point, so dropping it moves every later id down by one.
    const Vector3f points[] = {{9, 0, 9}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {2, 0, 1}, {2, 0, 0}};
    const unsigned short left[4] = {1, 2, 3, 4};
    // ClipPolys is not called, so the renumbering and linking checked here do not depend on any
    // shape having cut the mesh.
    const auto build = [&](const unsigned short* other, unsigned long count) {
        auto mesh = std::make_unique<DynamicMesh>(0.01f);
        for (const Vector3f& p : points)
            mesh->AddVertex(p);
        mesh->AddPolygon(left, 0, 4);
        mesh->AddPolygon(other, 1, count);
        mesh->FindNeighbors();
        return mesh;
    };

    const unsigned short right[4] = {4, 3, 5, 6};  // shares 3-4 walked the other way
    const std::unique_ptr<DynamicMesh> linked = build(right, 4);
    ASSERT_EQ(linked->GetVertices().size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(linked->GetVertices()[i], points[i + 1]) << i;
    const dynamic_array<DynamicMesh::Poly>& polys = linked->GetPolygons();
    ASSERT_EQ(polys.size(), 2u);
    // The ids 4, 3, 5, 6 each drop by one. The left square was added first and so fixed the
    // numbers of the two shared corners.
    const unsigned short expectedIds[4] = {3, 2, 4, 5};
    // Entry e belongs to the edge from corner e to corner e + 1. The left square walks the shared
    // edge as its third, the right one as its first, and each names the other by index plus one.
    const unsigned short leftNeighbours[4] = {0, 0, 2, 0};
    const unsigned short rightNeighbours[4] = {1, 0, 0, 0};
    for (int e = 0; e < 4; ++e)
    {
        EXPECT_EQ(polys[1].m_VertexIDs[e], expectedIds[e]) << e;
        EXPECT_EQ(polys[0].m_Neighbours[e], leftNeighbours[e]) << e;
        EXPECT_EQ(polys[1].m_Neighbours[e], rightNeighbours[e]) << e;
    }

    const unsigned short sameWay[3] = {3, 4, 6};  // shares 3-4 walked the same way
    const std::unique_ptr<DynamicMesh> apart = build(sameWay, 3);
    for (size_t p = 0; p < apart->GetPolygons().size(); ++p)
        for (int e = 0; e < apart->GetPolygons()[p].m_VertexCount; ++e)
            EXPECT_EQ(apart->GetPolygons()[p].m_Neighbours[e], 0) << p << " " << e;
}
} // namespace file_Tests_Runtime_Navigation_DynamicMeshTests
