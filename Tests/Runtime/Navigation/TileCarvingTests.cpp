// Carving obstacles into tiles: the shapes, the hole in the rebuilt tiles,
// searches and rays going round it, and the baked tiles coming back.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Navigation/NavMeshQuery.h"
#include "Runtime/Navigation/TileCarving.h"
#include "Tests/Runtime/Navigation/NavTestMeshes.h"
#include "Tests/Support/LogCapture.h"

namespace file_Tests_Runtime_Navigation_TileCarvingTests
{
// Takes the three axes as given, without normalising them, so a test can pass a zero axis for a
// box with no thickness. The values lie axis by axis, with the position in the last four.
Matrix4x4f Transform(const Vector3f& a0, const Vector3f& a1, const Vector3f& a2, const Vector3f& p)
{
    Matrix4x4f m;
    const float d[16] = {a0.x, a0.y, a0.z, 0, a1.x, a1.y, a1.z, 0, a2.x, a2.y, a2.z, 0, p.x, p.y, p.z, 1};
    std::memcpy(m.GetPtr(), d, sizeof(d));
    return m;
}

// The axes keep length 1, so a box keeps its size when turned. At 90 degrees the x axis becomes
// (0, 0, -1) and the z axis (1, 0, 0).
Matrix4x4f RotatedY(float degrees, const Vector3f& p)
{
    const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    return Transform(Vector3f(c, 0, -s), Vector3f(0, 1, 0), Vector3f(s, 0, c), p);
}

// One hull is reused for all the calls, and its size returns to 6 on the second, so each
// successful build replaces the planes of the one before. The plane counts tell whether bevels
// were added to the six faces of the box.
TEST(TileCarvingTests, ShapesGetBevelsOnlyWhenTurnedTenDegreesOrMore)
{
    // Loose enough for every turn below: at 30 degrees the unit box reaches cos 30 + sin 30 = 1.37
    // sideways, still inside 2.
    const MinMaxAABB bounds(Vector3f(-2, -2, -2), Vector3f(2, 2, 2));
    const Vector3f size(1, 1, 1), centre(0, 0, 0);
    DynamicMesh::Hull shape;
    ASSERT_TRUE(BuildCarveShape(shape, RotatedY(0, Vector3f(0, 0, 0)), size, bounds, centre, 0.4f, 2.0f));
    ASSERT_EQ(shape.size(), 6u);
    // Sideways faces move out by r, the bottom face down by h, the top not at all.
    EXPECT_NEAR(shape[1].distance, -(1.0f + 0.4f), 1e-6f); // +x
    // The size is a half extent, so the face lies at 1. It drops by the agent height of 2 because
    // an agent standing lower than that under the box would hit it.
    EXPECT_NEAR(shape[2].distance, -(1.0f + 2.0f), 1e-6f); // -y
    // Floor at or above the top is clear of the box, so nothing is added here.
    EXPECT_NEAR(shape[3].distance, -1.0f, 1e-6f);          // +y
    // Five degrees is under the limit: still the six faces alone.
    EXPECT_TRUE(BuildCarveShape(shape, RotatedY(5, Vector3f(0, 0, 0)), size, bounds, centre, 0.4f, 2.0f));
    EXPECT_EQ(shape.size(), 6u);
    EXPECT_TRUE(BuildCarveShape(shape, RotatedY(30, Vector3f(0, 0, 0)), size, bounds, centre, 0.4f, 2.0f));
    EXPECT_EQ(shape.size(), 10u);
    // Also turned 30 degrees about x.
    const float a = 30.0f * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    const Matrix4x4f y = RotatedY(30, Vector3f(0, 0, 0));
    const Vector3f r0(y[0], y[1], y[2]), r2(y[8], y[9], y[10]);
    const Matrix4x4f both = Transform(r0, Vector3f(0, c, s), Vector3f(r2.x, r2.y * c - s, r2.z * c), Vector3f(0, 0, 0));
    EXPECT_TRUE(BuildCarveShape(shape, both, size, bounds, centre, 0.4f, 2.0f));
    // Two more than for the turn about y alone, as the top and bottom now lean too.
    EXPECT_EQ(shape.size(), 12u);
    // The y axis has zero length, so the box has no volume and no usable planes; the build reports
    // false.
    const Matrix4x4f flat = Transform(Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0));
    EXPECT_FALSE(BuildCarveShape(shape, flat, size, bounds, centre, 0.4f, 2.0f));
}

// The mesh comes from dtAllocNavMesh and has to go back through the matching free function, not
// through delete.
struct MeshDeleter
{
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
// Tests declare the query after its mesh, so it is destroyed first, while the mesh it was made for
// still exists.
struct QueryDeleter
{
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

// Carves one box where four tiles meet, checks point lookups, a ray and a path against the hole,
// then restores the tiles and repeats the first checks. The set must stay alive throughout,
// because restoreTile reads the baked tiles from it.
TEST(TileCarvingTests, ObstacleCutsAHoleThatPathsGoRoundAndRestoringFillsIt)
{
    navtest::GridMap map;
    const std::vector<unsigned char> set = navtest::RoomTileSet(map);
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh(dtAllocNavMesh());
    ASSERT_EQ(mesh->initTiles(set.data(), static_cast<int>(set.size())), DT_SUCCESS);
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery(mesh.get(), 2048));
    const dtQueryFilter filter;

    // Half extent 1 about (10, 10.5): the box covers x 9 to 11 and z 9.5 to 11.5, across the tile
    // borders at x = 10 and z = 10.
    const Matrix4x4f transform = RotatedY(0, Vector3f(10, 0, 10.5f));
    const Vector3f size(1, 1, 1);
    const MinMaxAABB bounds(Vector3f(9, -1, 9.5f), Vector3f(11, 1, 11.5f));
    std::vector<int> carvedSlots;
    for (int i = 0; i < mesh->getMaxTiles(); ++i)
    {
        const dtMeshTile* tile = mesh->getTile(i);
        // The hole is wider than the box by the agent radius, so a tile that the box misses by
        // less than r still has to be carved.
        const float r = tile->header->walkableRadius;
        const bool overlaps = bounds.m_Min.x < tile->header->bmax[0] + r && bounds.m_Max.x > tile->header->bmin[0] - r &&
                              bounds.m_Min.z < tile->header->bmax[2] + r && bounds.m_Max.z > tile->header->bmin[2] - r;
        if (!overlaps)
            continue;
        // Read before the carving, which swaps the tile's contents; afterwards the tile is fetched
        // again by its slot.
        const dtTileRef before = mesh->getTileRef(tile);
        CarveNavMeshTile(tile, mesh.get(), 1, &transform, &size, &bounds);
        EXPECT_EQ(mesh->getTileRef(mesh->getTile(i)), before); // same slot, same reference
        carvedSlots.push_back(i);
    }
    // The tiles from 5 to 10 and from 10 to 15, on both axes.
    EXPECT_EQ(carvedSlots.size(), 4u);
    EXPECT_EQ(mesh->getTileCount(), 16);

    // The hole: the box grown by the agent radius 0.4 has no polygon.
    const float small[3] = {0.05f, 1.0f, 0.05f};
    // The search reaches only 0.05 sideways, so a reference of 0 means there is no polygon at that
    // point, give or take 0.05.
    auto onMesh = [&](float x, float z) {
        const float p[3] = {x, 0, z};
        dtPolyRef ref = 0;
        float pt[3];
        query->findNearestPoly(p, small, &filter, &ref, pt);
        return ref != 0;
    };
    // The hole runs from 8.6 to 11.4 in x and from 9.1 to 11.9 in z. The points at 8.7 and (11.3,
    // 11.8) are 0.1 inside it, the latter near a corner, which is therefore square. Those at x =
    // 8.5 and z = 12 are 0.1 outside, beyond the search reach.
    EXPECT_FALSE(onMesh(10.0f, 10.5f));
    EXPECT_FALSE(onMesh(8.7f, 10.5f));
    EXPECT_FALSE(onMesh(11.3f, 11.8f));
    EXPECT_TRUE(onMesh(8.5f, 10.5f));
    EXPECT_TRUE(onMesh(10.0f, 12.0f));
    EXPECT_TRUE(onMesh(4.0f, 4.0f));

    // A ray along z = 10.5 meets the hole's wall at x = 8.6.
    const float ext[3] = {0.5f, 1, 0.5f};
    const float sp[3] = {5.0f, 0, 10.5f}, ep[3] = {15.0f, 0, 10.5f};
    dtPolyRef start = 0, end = 0;
    float pt[3];
    query->findNearestPoly(sp, ext, &filter, &start, pt);
    query->findNearestPoly(ep, ext, &filter, &end, pt);
    ASSERT_NE(start, 0u);
    ASSERT_NE(end, 0u);
    float t = 0, hit[3], normal[3];
    dtPolyRef visited[64];
    int nvisited = 0;
    query->raycast(start, sp, ep, &filter, &t, hit, normal, visited, &nvisited, 64);
    // The ray is 10 long and starts at x = 5: (8.6 - 5) / 10 = 0.36. The normal faces back along
    // it.
    EXPECT_NEAR(t, 0.36f, 1e-3f);
    EXPECT_NEAR(normal[0], -1.0f, 1e-4f);

    // The path goes round: its corners lie on the grown box, never inside.
    dtPolyRef path[256];
    int npath = 0;
    ASSERT_EQ(query->initSlicedFindPath(start, end, sp, ep, &filter), DT_IN_PROGRESS);
    // The search is made to run in slices; a budget this large lets one call finish it before
    // finalizeSlicedFindPath collects the path.
    query->updateSlicedFindPath(100000, nullptr);
    EXPECT_EQ(query->finalizeSlicedFindPath(path, &npath, 256), DT_SUCCESS);
    float corners[16 * 3];
    unsigned char flags[16];
    dtPolyRef refs[16];
    int ncorners = 0;
    query->findStraightPath(sp, ep, path, npath, corners, flags, refs, &ncorners, 16);
    // Start, end and at least two corners of the hole, since the straight line is blocked along
    // the whole width of the box.
    ASSERT_GE(ncorners, 4);
    for (int i = 0; i < ncorners; ++i)
    {
        // A point is inside only if both distances are below 1.4, so one at 1.4 or more is enough.
        // The 1e-3 allows for rounding of the carved vertices.
        const float dx = std::fabs(corners[i * 3] - 10.0f), dz = std::fabs(corners[i * 3 + 2] - 10.5f);
        EXPECT_TRUE(dx >= 1.4f - 1e-3f || dz >= 1.4f - 1e-3f) << "corner " << i;
    }

    // Restoring the baked tiles fills the hole again.
    for (int slot : carvedSlots)
        EXPECT_EQ(mesh->restoreTile(set.data(), static_cast<int>(set.size()), slot), DT_SUCCESS);
    EXPECT_TRUE(onMesh(10.0f, 10.5f));
    // The start polygon is looked up again, because the reference found earlier named a polygon of
    // the tiles before they were restored.
    query->findNearestPoly(sp, ext, &filter, &start, pt);
    query->raycast(start, sp, ep, &filter, &t, hit, normal, visited, &nvisited, 64);
    // FLT_MAX is how the raycast says that it reached the end without meeting a wall.
    EXPECT_EQ(t, FLT_MAX);
}

// The data pointer shows whether a tile was rebuilt: it must be unchanged after the high box and
// different after the low one.
TEST(TileCarvingTests, ObstaclesAboveTheAgentsOrFlatCutNothing)
{
    navtest::GridMap map;
    const std::vector<unsigned char> set = navtest::RoomTileSet(map);
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh(dtAllocNavMesh());
    ASSERT_EQ(mesh->initTiles(set.data(), static_cast<int>(set.size())), DT_SUCCESS);
    const dtMeshTile* tile = mesh->getTileAt(0, 0, 0);
    const int polysBefore = tile->header->polyCount;
    const unsigned char* dataBefore = tile->data;
    // Bottom 2.5 above the floor, agents 2 high: out of reach.
    const Matrix4x4f high = RotatedY(0, Vector3f(2.5f, 3.5f, 2.5f));
    const Vector3f size(1, 1, 1);
    const MinMaxAABB highBounds(Vector3f(1.5f, 2.5f, 1.5f), Vector3f(3.5f, 4.5f, 3.5f));
    // Lowered by the agent height, the bottom comes to 2.5 - 2 = 0.5, still above the floor at 0,
    // so the tile is not even rebuilt.
    CarveNavMeshTile(tile, mesh.get(), 1, &high, &size, &highBounds);
    EXPECT_EQ(mesh->getTileAt(0, 0, 0)->data, dataBefore);
    // Bottom 1.5 above it: cuts.
    const Matrix4x4f low = RotatedY(0, Vector3f(2.5f, 2.5f, 2.5f));
    // Here 1.5 - 2 = -0.5 lies below the floor, so the grown box passes through it.
    const MinMaxAABB lowBounds(Vector3f(1.5f, 1.5f, 1.5f), Vector3f(3.5f, 3.5f, 3.5f));
    const Matrix4x4f flat = Transform(Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1));
    // The flat box goes first, to show that a shape that cannot be built does not stop the ones
    // after it.
    const Matrix4x4f both[2] = {flat, low};
    const Vector3f sizes[2] = {size, size};
    const MinMaxAABB bounds[2] = {lowBounds, lowBounds};
    CarveNavMeshTile(tile, mesh.get(), 2, both, sizes, bounds);
    // The tile was replaced, so everything read from here on needs a fresh lookup.
    tile = mesh->getTileAt(0, 0, 0);
    ASSERT_NE(tile, nullptr);
    EXPECT_NE(tile->data, dataBefore);
    EXPECT_NE(tile->header->polyCount, polysBefore);
    // A rebuilt tile carries no bounding tree; the lookups below have to work without one.
    EXPECT_EQ(tile->header->bvNodeCount, 0);
    // The low box made its hole (the flat one, degenerate, made none).
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery(mesh.get(), 64));
    const dtQueryFilter filter;
    // The hole spans 1.1 to 3.9 on both axes: the centre lies in it, the corner point at 0.5 does
    // not.
    const float centre[3] = {2.5f, 0, 2.5f}, corner[3] = {0.5f, 0, 0.5f}, small[3] = {0.05f, 1, 0.05f};
    dtPolyRef ref = 0;
    float pt[3];
    query->findNearestPoly(centre, small, &filter, &ref, pt);
    EXPECT_EQ(ref, 0u);
    query->findNearestPoly(corner, small, &filter, &ref, pt);
    EXPECT_NE(ref, 0u);
    // Uncut border polygons still link to the neighbour tile.
    const dtMeshTile* right = mesh->getTileAt(1, 0, 0);
    // Walks the links of every polygon and compares tile indices only; one link into the
    // right-hand tile is enough.
    bool linked = false;
    for (int i = 0; i < tile->header->polyCount; ++i)
        for (unsigned int l = tile->polys[i].firstLink; l != DT_NULL_LINK; l = tile->links[l].next)
            linked |= mesh->decodePolyIdTile(tile->links[l].ref) == mesh->decodePolyIdTile(mesh->getTileRef(right));
    EXPECT_TRUE(linked);
}

TEST(TileCarvingTests, HeightMeshTileWhoseDetailDataReachesOutsideIsLeftUncarved)
{
    // A tile with a height mesh is added without its detail data checked;
    // carving copies that data into the rebuilt tile and must not read
    // past it. The sound tile beside it is carved as usual.
    navtest::GridMap map;
    // Eight by four cells make two tiles side by side: slot 0 gets the damaged detail data, slot 1
    // stays sound.
    map.rows.assign(4, std::string(8, '.'));
    map.cellsPerTileX = 4;
    map.cellsPerTileZ = 4;
    const dtNavMeshParams params = {{0, 0, 0}, 4.0f, 4.0f, 2, 64};
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh(dtAllocNavMesh());
    ASSERT_EQ(mesh->init(&params, 2), DT_SUCCESS);
    for (int tx = 0; tx < 2; ++tx)
    {
        std::vector<unsigned char> data = navtest::BuildTile(map, tx, 0);
        dtMeshHeader& header = *reinterpret_cast<dtMeshHeader*>(data.data());
        header.flags |= DT_MESH_HEADER_USE_HEIGHT_MESH;
        if (tx == 0)
        {
            // Polygon 0 claims one detail vertex far past the data.
            const size_t details = sizeof(dtMeshHeader) + 12 * header.vertCount + 36 * header.polyCount +
                                   12 * header.maxLinkCount;
            // The offset steps over the blocks in the order BuildTile lays them out: header,
            // vertices, polygons, links.
            dtPolyDetail& detail = reinterpret_cast<dtPolyDetail*>(data.data() + details)[0];
            detail.vertBase = 0x40000000u;
            detail.vertCount = 1;
        }
        unsigned char* owned = static_cast<unsigned char*>(dtAlloc(data.size()));
        std::memcpy(owned, data.data(), data.size());
        // Both tiles must be accepted, the damaged one too, or the carving below would never meet
        // its data.
        ASSERT_EQ(mesh->addTile(owned, static_cast<int>(data.size()), DT_TILE_FREE_DATA, 0, nullptr), DT_SUCCESS);
    }
    // A small box over each tile's far corner cell, away from polygon 0.
    for (int slot = 0; slot < 2; ++slot)
    {
        SCOPED_TRACE(slot);
        const dtMeshTile* tile = mesh->getTile(slot);
        ASSERT_NE(tile->header, nullptr);
        // The middle of the last cell: 3.5 in the first tile, 7.5 in the second. The box grown by
        // the radius is 0.45 to each side and stays within that cell, so polygon 0 is left uncut
        // and its detail data would have to be copied.
        const float x = tile->header->bmin[0] + 3.5f;
        const Matrix4x4f transform = RotatedY(0, Vector3f(x, 0, 3.5f));
        const Vector3f size(0.05f, 0.5f, 0.05f);
        const MinMaxAABB bounds(Vector3f(x - 0.05f, -0.5f, 3.45f), Vector3f(x + 0.05f, 0.5f, 3.55f));
        const dtMeshHeader* before = tile->header;
        // Made anew for each slot, so a message from the damaged tile is not counted for the sound
        // one.
        ScopedLogCapture log;
        CarveNavMeshTile(tile, mesh.get(), 1, &transform, &size, &bounds);
        if (slot == 0)
        {
            EXPECT_EQ(mesh->getTile(0)->header, before) << "the damaged tile stays as it was";
            EXPECT_EQ(log.Count("detail mesh"), 1);
        }
        else
        {
            EXPECT_NE(mesh->getTile(1)->header, before) << "the sound tile is rebuilt";
            EXPECT_EQ(log.Count("detail mesh"), 0);
        }
    }
    EXPECT_EQ(mesh->getTileCount(), 2);
}

// The carved mesh written back as tile data: edges on the tile's border
// face their side again, uncut polygons keep their detail triangles, and
// carved ones get a flat fan whose boundary edges are flagged.
TEST(TileCarvingTests, ConversionMarksBorderEdgesAndFansCarvedPolygons)
{
    // Two tiles of 2 × 2 cells side by side; the tile converted is the left one, x and z from 0 to
    // 2.
    navtest::GridMap map;
    map.rows = {"....", "...."};
    map.cellsPerTileX = 2;
    map.cellsPerTileZ = 2;
    std::unique_ptr<dtNavMesh, MeshDeleter> source(navtest::BuildMesh(map));
    const dtMeshTile* tile = source->getTileAt(0, 0, 0);
    ASSERT_NE(tile, nullptr);
    const dtMeshHeader& sh = *tile->header;
    // The dynamic mesh holds positions relative to the tile's middle, here (1, 0, 1). The same
    // centre must be used going in, for the added pieces, and coming back.
    const Vector3f centre((sh.bmin[0] + sh.bmax[0]) * 0.5f, (sh.bmin[1] + sh.bmax[1]) * 0.5f,
                          (sh.bmin[2] + sh.bmax[2]) * 0.5f);
    DynamicMesh dyn((sh.bmax[0] - sh.bmin[0]) / 16384.0f);
    // Brings in the four cells as polygons 0 to 3, so the two pieces added next become 4 and 5.
    ASSERT_TRUE(TileToDynamicMesh(tile, dyn, centre));
    // Pieces as carving leaves them: a pentagon and a triangle.
    const auto piece = [&](std::initializer_list<Vector3f> world) {
        DynamicMesh::VertexList local;
        for (const Vector3f& v : world)
            local.push_back(v - centre);
        return local;
    };
    // The 0 here and the 3 below are the polygon numbers of the cells the pieces lie in, (0, 0)
    // and (1, 1).
    dyn.AddPolygon(piece({{0.1f, 0, 0.1f}, {0.1f, 0, 0.6f}, {0.4f, 0, 0.9f}, {0.8f, 0, 0.6f}, {0.8f, 0, 0.1f}}), 0, 1);
    dyn.AddPolygon(piece({{1.1f, 0, 1.1f}, {1.1f, 0, 1.5f}, {1.5f, 0, 1.1f}}), 3, 1);
    // Has to follow the last AddPolygon, so that the pieces are included.
    dyn.FindNeighbors();
    int size = 0;
    unsigned char* data = DynamicMeshToTile(&size, dyn, tile, centre);
    ASSERT_NE(data, nullptr);
    std::unique_ptr<dtNavMesh, MeshDeleter> rebuilt(dtAllocNavMesh());
    ASSERT_EQ(rebuilt->init(source->getParams(), 4), DT_SUCCESS);
    // From here the rebuilt mesh owns the converted block and frees it.
    ASSERT_EQ(rebuilt->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr), DT_SUCCESS);
    const dtMeshTile* out = rebuilt->getTileAt(0, 0, 0);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->header->polyCount, 6);

    // Cell (1, 0): +x and -z edges on the border, the others inner links.
    const dtPoly& cell = out->polys[1];
    EXPECT_EQ(cell.neis[2], DT_EXT_LINK | 0);
    // This edge is on the map's rim, where BuildTile wrote 0 for want of an open cell. The
    // conversion goes by position on the tile border alone, so it is marked as well, as are the
    // two edges checked on polygons 0 and 2.
    EXPECT_EQ(cell.neis[3], DT_EXT_LINK | 6);
    EXPECT_EQ(cell.neis[0], 1);  // cell (0, 0)
    EXPECT_EQ(cell.neis[1], 4);  // cell (1, 1)
    EXPECT_EQ(out->polys[0].neis[0], DT_EXT_LINK | 4);
    EXPECT_EQ(out->polys[2].neis[1], DT_EXT_LINK | 2);
    // Uncut: the source's detail triangles.
    EXPECT_EQ(out->detailMeshes[1].triCount, tile->detailMeshes[1].triCount);
    EXPECT_EQ(std::memcmp(&out->detailTris[out->detailMeshes[1].triBase * 4],
                          &tile->detailTris[tile->detailMeshes[1].triBase * 4], 8 * tile->detailMeshes[1].triCount),
              0);
    // Carved: a fan, boundary edges flagged.
    const struct
    {
        int poly;
        // Two bits per triangle edge, 01 for a boundary edge. The pentagon's first triangle has
        // its first two edges on the outline (0x05), the middle one only its second (0x04), the
        // last its second and third (0x14). A lone triangle has all three (0x15).
        std::vector<unsigned short> flags;
    } fans[] = {{4, {0x05, 0x04, 0x14}}, {5, {0x15}}};
    for (const auto& f : fans)
    {
        const dtPolyDetail& d = out->detailMeshes[f.poly];
        EXPECT_EQ(d.vertCount, 0) << f.poly;
        ASSERT_EQ(d.triCount, f.flags.size()) << f.poly;
        for (size_t j = 0; j < f.flags.size(); ++j)
        {
            const unsigned short* t = &out->detailTris[(d.triBase + j) * 4];
            // Triangle j joins corner 0 to corners j + 1 and j + 2, so five corners give three
            // triangles.
            EXPECT_EQ(t[0], 0) << f.poly;
            EXPECT_EQ(t[1], j + 1) << f.poly;
            EXPECT_EQ(t[2], j + 2) << f.poly;
            EXPECT_EQ(t[3], f.flags[j]) << f.poly << " " << j;
        }
    }
}

// Tries the largest count allowed and one more. The source tile only supplies the header and
// bounds for the conversion.
TEST(TileCarvingTests, ATileOfMoreThan4096PolygonsIsRefused)
{
    navtest::GridMap map;
    map.rows = {".."};
    map.cellsPerTileX = 2;
    map.cellsPerTileZ = 1;
    std::unique_ptr<dtNavMesh, MeshDeleter> source(navtest::BuildMesh(map));
    const dtMeshTile* tile = source->getTileAt(0, 0, 0);
    ASSERT_NE(tile, nullptr);
    for (const int count : {4096, 4097})
    {
        DynamicMesh dyn(0.001f);
        dyn.AddVertex(Vector3f(0, 0, 0));
        dyn.AddVertex(Vector3f(0, 0, 1));
        dyn.AddVertex(Vector3f(1, 0, 1));
        // Every polygon uses the same three vertices, so only the polygon count grows and no
        // vertex limit comes into play.
        const unsigned short ids[3] = {0, 1, 2};
        for (int i = 0; i < count; ++i)
            dyn.AddPolygon(ids, 0, 3);
        ScopedLogCapture log;
        // A value no real size can have, so a write on the refused round would show.
        int size = -7;
        unsigned char* data = DynamicMeshToTile(&size, dyn, tile, Vector3f(0, 0, 0));
        EXPECT_EQ(data != nullptr, count == 4096) << count;
        EXPECT_EQ(log.Count("NavMesh carving failed. Too many polygons created (4097 where maximum is 4096)"),
                  count == 4097 ? 1 : 0);
        if (data == nullptr)
        {
            EXPECT_EQ(size, -7);  // not written
        }
        // This block is never handed to a mesh, so the test frees it; on the refused round the
        // pointer is null.
        dtFree(data);
    }
}
} // namespace file_Tests_Runtime_Navigation_TileCarvingTests
