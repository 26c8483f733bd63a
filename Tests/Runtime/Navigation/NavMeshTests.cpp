// The tiled mesh: references and salts across removal, box-query batches,
// links across tile borders, the tile set image, and damaged tile data.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "Runtime/Navigation/DynamicMesh.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshMath.h"
#include "Runtime/Navigation/NavMeshQuery.h"
#include "Tests/Runtime/Navigation/NavTestMeshes.h"
#include "Tests/Support/LogCapture.h"

namespace file_Tests_Runtime_Navigation_NavMeshTests
{
// Builds a map of d rows by w columns with the same open cell everywhere. The tests rely on one
// polygon per cell, so 11 by 3 cells give 33 polygons.
navtest::GridMap OpenMap(int w, int d, int tileW, int tileD)
{
    navtest::GridMap map;
    map.rows.assign(d, std::string(w, '.'));
    map.cellsPerTileX = tileW;
    map.cellsPerTileZ = tileD;
    return map;
}

// Lets a unique_ptr release the mesh through dtFreeNavMesh, so that a failed ASSERT, which returns
// from the test early, still frees it.
struct MeshDeleter
{
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
using MeshPtr = std::unique_ptr<dtNavMesh, MeshDeleter>;

TEST(NavMeshTests, RemovingATileInvalidatesItsReferencesAndTheSaltSkipsZero)
{
    const navtest::GridMap map = OpenMap(2, 2, 2, 2);
    // A single tile needs no index bits, so the 32-bit reference divides into 21 for the polygon
    // and 11 for the salt.
    dtNavMeshParams params = {{0, 0, 0}, 2.0f, 2.0f, 1, 1 << 21}; // 21 polygon bits leave 11 salt bits
    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(&params, 1), DT_SUCCESS);
    ASSERT_EQ(mesh.getSaltBits(), 11u);
    std::vector<unsigned char> data = navtest::BuildTile(map, 0, 0);
    dtTileRef ref = 0;
    ASSERT_EQ(mesh.addTile(data.data(), static_cast<int>(data.size()), 0, 0, &ref), DT_SUCCESS);
    // The polygon index sits in the low bits of a reference, so or-ing 3 into the tile's base
    // names the last of its four polygons.
    const dtPolyRef firstPoly = mesh.getPolyRefBase(mesh.getTileByRef(ref)) | 3;
    EXPECT_TRUE(mesh.isValidPolyRef(firstPoly));
    EXPECT_FALSE(mesh.isValidPolyRef(firstPoly + 1)); // only polygons 0..3
    unsigned char* out = nullptr;
    int outSize = 0;
    ASSERT_EQ(mesh.removeTile(ref, &out, &outSize), DT_SUCCESS);
    EXPECT_EQ(out, data.data()); // the caller owns it: handed back
    EXPECT_EQ(outSize, static_cast<int>(data.size()));
    // The removal moved the slot's salt on, so a reference kept from before no longer matches.
    EXPECT_FALSE(mesh.isValidPolyRef(firstPoly));
    EXPECT_EQ(mesh.removeTile(ref, nullptr, nullptr), DT_FAILURE | DT_INVALID_PARAM); // not twice

    // Cycle until the salt wraps: it returns to 1, never 0.
    unsigned int lastSalt = mesh.decodePolyIdSalt(ref);
    bool wrapped = false;
    // Eleven bits hold 2047 salts other than 0, and each add and remove uses one up, so 2048
    // rounds are sure to wrap. The same buffer can be added again because the mesh hands it back
    // each time.
    for (int i = 0; i < (1 << 11); ++i)
    {
        ASSERT_EQ(mesh.addTile(data.data(), static_cast<int>(data.size()), 0, 0, &ref), DT_SUCCESS);
        const unsigned int salt = mesh.decodePolyIdSalt(ref);
        ASSERT_NE(salt, 0u);
        // The salt normally grows from round to round; a drop is the sign that it has wrapped.
        wrapped |= salt < lastSalt;
        lastSalt = salt;
        ASSERT_EQ(mesh.removeTile(ref, nullptr, nullptr), DT_SUCCESS);
    }
    EXPECT_TRUE(wrapped);
}

TEST(NavMeshTests, TooFewSaltBitsAreRefused)
{
    dtNavMeshParams params = {{0, 0, 0}, 1.0f, 1.0f, 1 << 12, 1 << 12};
    dtNavMesh mesh;
    // 12 bits for tiles and 12 for polygons leave 8 for the salt, which is refused, while the 11
    // of the test above are enough.
    EXPECT_EQ(mesh.init(&params, 4), DT_FAILURE | DT_INVALID_PARAM);
    // Widths passing 32 bits together must not wrap to a large salt width.
    dtNavMeshParams wide = {{0, 0, 0}, 1.0f, 1.0f, 1 << 20, 1 << 16};
    // Here 20 and 16 bits make 36; taken from 32 in unsigned arithmetic that would give a huge
    // width instead of -4. The salt width must stay 0 after the refusal.
    dtNavMesh other;
    EXPECT_EQ(other.init(&wide, 4), DT_FAILURE | DT_INVALID_PARAM);
    EXPECT_EQ(other.getSaltBits(), 0u);
}

// Keeps the size of each batch apart from the references found, so a test can check both how
// polygons were grouped and which ones came.
class CountingCallback : public dtQueryCallback
{
public:
    void processPolygons(const dtMeshTile*, const dtPolyRef* refs, const dtPoly* const*, int count) override
    {
        batches.push_back(count);
        for (int i = 0; i < count; ++i)
            found.push_back(refs[i]);
    }
    std::vector<int> batches;
    std::vector<dtPolyRef> found;
};

TEST(NavMeshTests, BoxQueryReportsInBatchesOfThirtyTwo)
{
    const navtest::GridMap map = OpenMap(11, 3, 11, 3); // 33 polygons in one tile
    MeshPtr mesh(navtest::BuildMesh(map));
    ASSERT_TRUE(mesh);
    CountingCallback all;
    // The box spans x from -0.5 to 11.5 and z from -0.5 to 3.5, past the map on each side, so all
    // 33 polygons are reported: one full batch of 32 and a rest of 1.
    const float center[3] = {5.5f, 0, 1.5f}, ext[3] = {6, 1, 2};
    EXPECT_EQ(mesh->queryPolygons(center, ext, &all), DT_SUCCESS);
    EXPECT_EQ(all.batches, (std::vector<int>{32, 1}));
    // A box touching a polygon's bounds exactly reports it.
    CountingCallback touch;
    // This box ends at x = 0, where the first cell begins. In z it covers 0.4 to 0.6, clear of the
    // next row, so exactly one polygon can answer.
    const float c2[3] = {-0.5f, 0, 0.5f}, e2[3] = {0.5f, 0.5f, 0.1f};
    mesh->queryPolygons(c2, e2, &touch);
    ASSERT_EQ(touch.found.size(), 1u);
    EXPECT_EQ(touch.found[0], navtest::CellRef(*mesh, map, 0, 0));
}

TEST(NavMeshTests, TilesLinkAcrossTheirBordersAndUnlinkOnRemoval)
{
    const navtest::GridMap map = OpenMap(4, 2, 2, 2);
    MeshPtr mesh(navtest::BuildMesh(map));
    ASSERT_TRUE(mesh);
    // Tiles are two cells wide, so cells 1 and 2 lie on either side of the border between them.
    const dtPolyRef a = navtest::CellRef(*mesh, map, 1, 0), b = navtest::CellRef(*mesh, map, 2, 0);
    // Follows the polygon's chain of links to the first one that leads to the target. It passes
    // only if the link crosses a tile border (0xff marks a link inside a tile) and spans the whole
    // edge, from 0 to 255.
    auto linked = [&](dtPolyRef from, dtPolyRef to) {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        if (dtStatusFailed(mesh->getTileAndPolyByRef(from, &tile, &poly)))
            return false;
        for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
            if (tile->links[i].ref == to)
                return tile->links[i].side != 0xff && tile->links[i].bmin == 0 && tile->links[i].bmax == 255;
        return false;
    };
    EXPECT_TRUE(linked(a, b));
    EXPECT_TRUE(linked(b, a));
    const dtMeshTile* right = mesh->getTileAt(1, 0, 0);
    ASSERT_NE(right, nullptr);
    // The left tile stays, so its polygon can still be looked up; what must go is its link into
    // the removed tile. Left behind, that link would lead into an empty slot.
    ASSERT_EQ(mesh->removeTile(mesh->getTileRef(right), nullptr, nullptr), DT_SUCCESS);
    EXPECT_FALSE(linked(a, b));
    EXPECT_EQ(mesh->getTileCount(), 1);
}

TEST(NavMeshTests, FarPositionsClampTheirTileCell)
{
    const navtest::GridMap map = OpenMap(2, 2, 2, 2);
    MeshPtr mesh(navtest::BuildMesh(map));
    ASSERT_TRUE(mesh);
    int tx = 0, ty = 0;
    // Divided by the tile size these positions are far beyond what an int holds, and converting
    // such a float is undefined, so the cell must be limited first, here to 2^24 either way.
    const float far[3] = {1e30f, 0, -1e30f};
    mesh->calcTileLoc(far, &tx, &ty);
    EXPECT_EQ(tx, 16777216);
    EXPECT_EQ(ty, -16777216);
    // Not-a-number compares false with every limit and so needs an answer of its own: cell 0. The
    // other axis is still worked out normally: 3 / 2 rounds down to 1.
    const float nan[3] = {std::numeric_limits<float>::quiet_NaN(), 0, 3.0f};
    mesh->calcTileLoc(nan, &tx, &ty);
    EXPECT_EQ(tx, 0);
    EXPECT_EQ(ty, 1);
}

TEST(NavMeshTests, SameCellAndLayerIsRefusedOnce)
{
    const navtest::GridMap map = OpenMap(2, 2, 2, 2);
    MeshPtr mesh(navtest::BuildMesh(map));
    ASSERT_TRUE(mesh);
    std::vector<unsigned char> again = navtest::BuildTile(map, 0, 0);
    // The mesh already has a tile at this cell and layer. The refusal is a plain DT_FAILURE
    // without a detail bit, because the data itself is good.
    EXPECT_EQ(mesh->addTile(again.data(), static_cast<int>(again.size()), 0, 0, nullptr), DT_FAILURE);
}

TEST(NavMeshTests, TileSetImageLoadsAndRestoresATile)
{
    const navtest::GridMap map = OpenMap(4, 2, 2, 2);
    const std::vector<unsigned char> set = navtest::MakeTileSet(map, 2, 1);
    dtNavMesh mesh;
    ASSERT_EQ(mesh.initTiles(set.data(), static_cast<int>(set.size())), DT_SUCCESS);
    EXPECT_EQ(mesh.getTileCount(), 2);
    // Column 3 belongs to the second tile, the one in slot 1 that is restored below.
    const dtPolyRef before = navtest::CellRef(mesh, map, 3, 1);
    ASSERT_TRUE(mesh.isValidPolyRef(before));
    EXPECT_EQ(mesh.restoreTile(set.data(), static_cast<int>(set.size()), 1), DT_SUCCESS);
    EXPECT_FALSE(mesh.isValidPolyRef(before)); // back in its slot with the next salt
    const dtPolyRef after = navtest::CellRef(mesh, map, 3, 1);
    EXPECT_TRUE(mesh.isValidPolyRef(after));
    // The slot number is the same before and after, so it is the salt alone that tells the old
    // reference from the new one.
    EXPECT_EQ(mesh.decodePolyIdTile(after), mesh.decodePolyIdTile(before));
    // The set fills slots 0 and 1, so 2 names none of them.
    EXPECT_EQ(mesh.restoreTile(set.data(), static_cast<int>(set.size()), 2), DT_FAILURE);

    // A set starts with a 40-byte header: magic, version and tile count in the first 12 bytes,
    // then the mesh parameters, left at zero here. Having no tiles is valid.
    std::vector<unsigned char> empty(40, 0);
    const int header[3] = {DT_NAVMESH_SET_MAGIC, DT_NAVMESH_SET_VERSION, 0};
    std::memcpy(empty.data(), header, 12);
    dtNavMesh none;
    EXPECT_EQ(none.initTiles(empty.data(), 40), DT_SUCCESS);
    EXPECT_EQ(none.getTileCount(), 0);
    // A mesh without tiles lands no run-time link.
    const float from[3] = {1, 0, 1}, to[3] = {3, 0, 1};
    EXPECT_EQ(none.AddDynamicOffMeshLink(from, to, 7, true, 0), 0u);
    std::vector<unsigned char> wrong = set;
    // The version follows the 4-byte magic, so this changes its first byte.
    wrong[4] = 2;
    dtNavMesh other;
    EXPECT_EQ(other.initTiles(wrong.data(), static_cast<int>(wrong.size())), DT_FAILURE | DT_WRONG_VERSION);
    // The version is still wrong here, yet the magic is what gets reported: it is checked first.
    wrong[0] = 0;
    EXPECT_EQ(other.initTiles(wrong.data(), static_cast<int>(wrong.size())), DT_FAILURE | DT_WRONG_MAGIC);
}

TEST(NavMeshTests, RestoringATileReadsTheRecordOfItsSlotWhateverTheRecordOrder)
{
    // The image's records name their slots by reference; here the second
    // tile's record comes first. Restoring a slot takes that slot's record.
    const navtest::GridMap map = OpenMap(4, 2, 2, 2);
    const std::vector<unsigned char> inOrder = navtest::MakeTileSet(map, 2, 1);
    int size0 = 0;
    // The first record starts at 40 with a 4-byte reference and a 4-byte size, so the size is at
    // 44 and the tile's data at 48. The second record begins where that data ends.
    std::memcpy(&size0, inOrder.data() + 44, 4);
    const size_t second = 48 + static_cast<size_t>(size0);
    // Rebuild the image as header, second record, first record; the records themselves are
    // unchanged.
    std::vector<unsigned char> set(inOrder.begin(), inOrder.begin() + 40);
    set.insert(set.end(), inOrder.begin() + static_cast<std::ptrdiff_t>(second), inOrder.end());
    set.insert(set.end(), inOrder.begin() + 40, inOrder.begin() + static_cast<std::ptrdiff_t>(second));
    dtNavMesh mesh;
    ASSERT_EQ(mesh.initTiles(set.data(), static_cast<int>(set.size())), DT_SUCCESS);
    ASSERT_EQ(mesh.getTileCount(), 2);
    for (int slot = 0; slot < 2; ++slot)
    {
        SCOPED_TRACE(slot);
        ASSERT_NE(mesh.getTile(slot)->header, nullptr);
        // Remember which cell the slot holds before restoring it. Taking records by position would
        // bring in the other tile, whose x differs.
        const int x = mesh.getTile(slot)->header->x;
        EXPECT_EQ(mesh.restoreTile(set.data(), static_cast<int>(set.size()), slot), DT_SUCCESS);
        EXPECT_EQ(mesh.getTileCount(), 2);
        ASSERT_NE(mesh.getTile(slot)->header, nullptr);
        EXPECT_EQ(mesh.getTile(slot)->header->x, x);
        // The tile must also be found by its cell, not just sit in its slot.
        EXPECT_NE(mesh.getTileAt(x, 0, 0), nullptr);
    }
}

// One good 2 × 2 tile, then one damage at a time.
struct Damage
{
    const char* name;
    // Changes the tile's bytes in place before it is added; message is a part of the log line that
    // the refusal must produce.
    std::function<void(std::vector<unsigned char>&)> apply;
    const char* message;
};

// The reference points into the vector's own bytes, so writing to it damages the tile directly. It
// is valid only until the vector is resized.
dtMeshHeader& Header(std::vector<unsigned char>& d) { return *reinterpret_cast<dtMeshHeader*>(d.data()); }
dtPoly* Polys(std::vector<unsigned char>& d)
{
    // Polygons follow the header and the vertices, three floats or 12 bytes each. The position is
    // worked out from vertCount, so call this before damaging that count.
    return reinterpret_cast<dtPoly*>(d.data() + sizeof(dtMeshHeader) + 12 * Header(d).vertCount);
}

TEST(NavMeshDamagedDataTests, DamagedTilesAreRefusedWithAMessage)
{
    const navtest::GridMap map = OpenMap(2, 2, 2, 2);
    // Neighbours are stored as the polygon's index plus one, with 0 for none. So 9 points past the
    // four polygons, and 2 on polygon 1 names that polygon itself.
    const std::vector<Damage> damages = {
        {"huge vertex count", [](auto& d) { Header(d).vertCount = 0x7ffffff0; }, "impossible size"},
        {"claims more than it holds", [](auto& d) { Header(d).detailTriCount += 1000; }, "but holds"},
        {"negative count", [](auto& d) { Header(d).bvNodeCount = -3; }, "impossible size"},
        {"vertex index out of range", [](auto& d) { Polys(d)[1].verts[2] = 200; }, "names vertex"},
        {"neighbour beyond the polygons", [](auto& d) { Polys(d)[0].neis[1] = 9; }, "no neighbour"},
        {"border link to no side", [](auto& d) { Polys(d)[0].neis[0] = DT_EXT_LINK | 12; }, "no neighbour"},
        {"seven vertices", [](auto& d) { Polys(d)[2].vertCount = 7; }, "has 7 vertices"},
        {"off-mesh base past the polygons", [](auto& d) { Header(d).offMeshBase = 9; }, "off-mesh"},
        {"no link slots", [](auto& d) { Header(d).maxLinkCount = 0; }, "no link slots"},
        {"bounds not a number", [](auto& d) { Header(d).bmin[0] = std::nanf(""); }, "not a number"},
        {"tree node past the polygons",
         [](auto& d) {
             dtMeshHeader& h = Header(d);
             // The tree's 16-byte nodes are the last thing in this tile, so they are found by
             // counting back from the end.
             const long long offset = static_cast<long long>(d.size()) - 16 * h.bvNodeCount;
             reinterpret_cast<dtBVNode*>(d.data() + offset)[1].i = 40;
         },
         "tree node 1"},
        {"tree skip past the end",
         [](auto& d) {
             dtMeshHeader& h = Header(d);
             const long long offset = static_cast<long long>(d.size()) - 16 * h.bvNodeCount;
             // A negative i tells how many nodes to skip. INT_MIN has no positive counterpart in
             // an int, so turning it round would overflow.
             reinterpret_cast<dtBVNode*>(d.data() + offset)[2].i = INT_MIN;
         },
         "tree node 2"},
        {"neighbour is the polygon itself", [](auto& d) { Polys(d)[1].neis[0] = 2; }, "links edge 0 to 2"},
        {"tile at the largest coordinate", [](auto& d) { Header(d).x = INT_MAX; }, "tiles from the origin"},
        {"tile at the least coordinate", [](auto& d) { Header(d).y = INT_MIN; }, "tiles from the origin"},
        {"bounds with their maximum below the minimum", [](auto& d) { Header(d).bmax[2] = Header(d).bmin[2] - 1; },
         "inverted"},
        {"bounds wider than a number holds",
         [](auto& d) {
             // Each bound is finite, but their difference, 6e38, is more than a float can hold and
             // becomes infinite.
             Header(d).bmin[0] = -3e38f;
             Header(d).bmax[0] = 3e38f;
         },
         "inverted"},
        {"bounds far beyond the tree's steps", [](auto& d) { Header(d).bmin[1] = -1e30f; }, "steps of its tree"},
        {"tree steps that are no steps", [](auto& d) { Header(d).bvQuantFactor = -4.0f; }, "steps of its tree"},
        {"detail triangle names a missing vertex",
         [](auto& d) {
             dtMeshHeader& h = Header(d);
             // The detail triangles lie just before the tree, 8 bytes or four shorts each. Short 5
             // is therefore the second corner of the second triangle.
             const long long offset = static_cast<long long>(d.size()) - 16 * h.bvNodeCount - 8 * h.detailTriCount;
             reinterpret_cast<unsigned short*>(d.data() + offset)[5] = 4;
         },
         "detail triangle"},
    };
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.name);
        // Each case damages a fresh tile, so one fault can't hide behind another.
        std::vector<unsigned char> data = navtest::BuildTile(map, 0, 0);
        damage.apply(data);
        dtNavMeshParams params = {{0, 0, 0}, 2.0f, 2.0f, 4, 64};
        dtNavMesh mesh;
        ASSERT_EQ(mesh.init(&params, 4), DT_SUCCESS);
        ScopedLogCapture log;
        EXPECT_EQ(mesh.addTile(data.data(), static_cast<int>(data.size()), 0, 0, nullptr),
                  DT_FAILURE | DT_INVALID_PARAM);
        // The refused tile must take up no slot, and it must be logged once and for the expected
        // reason: a tile refused for some other fault would fail the message check.
        EXPECT_EQ(mesh.getTileCount(), 0);
        EXPECT_EQ(log.Count("refused tile"), 1);
        EXPECT_EQ(log.Count(damage.message), 1) << (log.lines.empty() ? "" : log.lines[0].text);
    }
    // The undamaged tile goes in: the table checks damage, not the builder.
    std::vector<unsigned char> good = navtest::BuildTile(map, 0, 0);
    dtNavMeshParams params = {{0, 0, 0}, 2.0f, 2.0f, 4, 64};
    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(&params, 4), DT_SUCCESS);
    EXPECT_EQ(mesh.addTile(good.data(), static_cast<int>(good.size()), 0, 0, nullptr), DT_SUCCESS);
}

struct QueryDeleter
{
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

TEST(NavMeshDamagedDataTests, RayCastsEndOnALoopOfLinksThatOneDamagedWordMakes)
{
    // Two cells in a row; the second's far edge, a border with nothing
    // beyond, is given the first as its neighbour: a ray leaving the
    // second through it comes back into the first, and round again.
    const navtest::GridMap map = OpenMap(2, 1, 2, 1);
    std::vector<unsigned char> data = navtest::BuildTile(map, 0, 0);
    // Edge 2 is the far side, x = 2, and 0 means nothing lies beyond it. Writing 1 there names
    // polygon 0, by the index plus one rule.
    ASSERT_EQ(Polys(data)[1].neis[2], 0);
    Polys(data)[1].neis[2] = 1;
    dtNavMeshParams params = {{0, 0, 0}, 2.0f, 1.0f, 1, 64};
    MeshPtr mesh(dtAllocNavMesh());
    ASSERT_EQ(mesh->init(&params, 1), DT_SUCCESS);
    // The tile is accepted: 1 names an existing polygon other than the one it is on, so the loop
    // has to be dealt with by the ray casts.
    ASSERT_EQ(mesh->addTile(data.data(), static_cast<int>(data.size()), 0, 0, nullptr), DT_SUCCESS);
    EXPECT_EQ(mesh->getPolyCount(), 2);
    // The query is declared after the mesh it works on, so it is destroyed first.
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery(mesh.get(), 64));
    ASSERT_NE(query, nullptr);
    const dtQueryFilter filter;
    const dtPolyRef start = navtest::CellRef(*mesh, map, 0, 0);
    // The ray runs along z = 0.5, enters the second cell at x = 1 and reaches the damaged edge at
    // x = 2, well before its end at 5.
    const float from[3] = {0.5f, 0, 0.5f}, beyond[3] = {5.0f, 0, 0.5f};
    float t = 0.5f, hit[3], normal[3];
    dtPolyRef path[16];
    int n = 0;
    EXPECT_EQ(query->raycast(start, from, beyond, &filter, &t, hit, normal, path, &n, 16), DT_FAILURE | DT_INVALID_PARAM);
    // t went in as 0.5, so the 0 was written by the call: a failed cast reports no progress and an
    // empty path.
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(n, 0);
    float cost = 0, height = 9;
    unsigned int flags = 0;
    t = 0.5f;
    EXPECT_EQ(query->simpleRaycast(start, from, beyond, &filter, &t, normal, &flags, &cost, &height),
              DT_FAILURE | DT_INVALID_PARAM);
    EXPECT_EQ(t, 0.0f);
    // A failed cast gives the largest cost, so a caller comparing costs won't choose this way.
    EXPECT_EQ(cost, FLT_MAX);
    // A ray that does not reach the damaged edge is answered as ever.
    const float short_[3] = {1.5f, 0, 0.5f};
    EXPECT_EQ(query->raycast(start, from, short_, &filter, &t, hit, normal, path, &n, 16), DT_SUCCESS);
    // FLT_MAX means the ray reached its end without meeting a wall; the path holds both cells.
    EXPECT_EQ(t, FLT_MAX);
    EXPECT_EQ(n, 2);

    // Removed, its polygons no longer count.
    ASSERT_EQ(mesh->removeTile(mesh->getTileRef(mesh->getTileAt(0, 0, 0)), nullptr, nullptr), DT_SUCCESS);
    EXPECT_EQ(mesh->getPolyCount(), 0);
}

TEST(NavMeshDamagedDataTests, BoxQueriesStayBoundedForTilesFarApartAndBoxesThatAreNoBoxes)
{
    // Tiles at the two ends of the coordinates: a box over both spans
    // millions of grid cells and two tiles.
    const navtest::GridMap map = OpenMap(1, 1, 1, 1);
    dtNavMeshParams params = {{0, 0, 0}, 1.0f, 1.0f, 2, 64};
    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(&params, 2), DT_SUCCESS);
    // The mesh keeps pointing at these buffers. When the outer vector grows it moves the inner
    // ones, which keeps their storage in place, so the first tile's pointer stays valid after the
    // second push.
    std::vector<std::vector<unsigned char>> tiles;
    for (int x : {-DT_MAX_TILE_COORDINATE, DT_MAX_TILE_COORDINATE})
    {
        tiles.push_back(navtest::BuildTile(map, 0, 0));
        dtMeshHeader& h = Header(tiles.back());
        // The cell and the x bounds move together: tiles are 1 wide and the origin is 0, so the
        // tile in cell x covers x to x + 1.
        h.x = x;
        h.bmin[0] = float(x);
        h.bmax[0] = float(x) + 1.0f;
        ASSERT_EQ(mesh.addTile(tiles.back().data(), static_cast<int>(tiles.back().size()), 0, 0, nullptr), DT_SUCCESS);
    }
    struct Count : dtQueryCallback
    {
        void processPolygons(const dtMeshTile*, const dtPolyRef*, const dtPoly* const*, int count) override
        {
            polygons += count;
        }
        int polygons = 0;
    };
    Count everything;
    // The box reaches 1e9 to each side. Visiting every cell in it would take far too long, so the
    // work has to follow the number of tiles.
    const float centre[3] = {0, 0, 0.5f}, wide[3] = {1e9f, 10, 10};
    EXPECT_EQ(mesh.queryPolygons(centre, wide, &everything), DT_SUCCESS);
    EXPECT_EQ(everything.polygons, 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first centre has one coordinate that is not a number; the second joins one to huge
    // values. Neither makes a box, and the query answers with success and no polygons.
    const float notABox[2][3] = {{nan, 0, 0.5f}, {1e38f, -1e38f, nan}};
    for (const float* at : notABox)
    {
        Count none;
        const float extents[3] = {1, 1, 1};
        EXPECT_EQ(mesh.queryPolygons(at, extents, &none), DT_SUCCESS);
        EXPECT_EQ(none.polygons, 0);
    }
}

TEST(NavMeshDamagedDataTests, CarvingWeldsVerticesFarOutWithoutLeavingTheNumbers)
{
    // Counted in steps of 0.01, 3e38 would be 3e40, beyond the largest float, so finding a
    // vertex's neighbours must not go through such a number unguarded.
    DynamicMesh mesh(0.01f);
    for (float x : {1e30f, -1e30f, 3e38f, 0.0f})
        EXPECT_GE(mesh.AddVertexChecked(Vector3f(x, 0, 0)), 0);
    // Index 0 is the first vertex added above, so no new one is made and the count stays at four.
    EXPECT_EQ(mesh.AddVertexChecked(Vector3f(1e30f, 0, 0)), 0) << "the same far vertex is welded";
    ASSERT_EQ(mesh.GetVertices().size(), 4u);
    for (const Vector3f& v : mesh.GetVertices())
        EXPECT_TRUE(std::isfinite(v.x)) << "a finite vertex stays finite";
}

TEST(NavMeshDamagedDataTests, DamagedTileSetsAreRefusedWithAMessage)
{
    const navtest::GridMap map = OpenMap(4, 2, 2, 2);
    const std::vector<unsigned char> good = navtest::MakeTileSet(map, 2, 1);
    struct Case
    {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> apply;
        const char* message;
    } cases[] = {
        {"a billion tiles", [](auto& s) { const int n = 1000000000; std::memcpy(s.data() + 8, &n, 4); }, "claims"},
        {"negative tile count", [](auto& s) { const int n = -1; std::memcpy(s.data() + 8, &n, 4); }, "claims"},
        {"record larger than the set", [](auto& s) { const int n = 1 << 30; std::memcpy(s.data() + 44, &n, 4); },
         "runs past the end"},
        {"cut short", [](auto& s) { s.resize(s.size() - 20); }, "runs past the end"},
        {"one damaged tile among good ones",
         [](auto& s) {
             // Second record's tile: its first polygon names vertex 999.
             int size0 = 0;
             std::memcpy(&size0, s.data() + 44, 4);
             // Skip the first record and then the 8 bytes of reference and size that start the
             // second one; the tile's header follows.
             unsigned char* tile = s.data() + 48 + size0 + 8;
             dtMeshHeader h;
             std::memcpy(&h, tile, sizeof(h));
             dtPoly* polys = reinterpret_cast<dtPoly*>(tile + sizeof(dtMeshHeader) + 12 * h.vertCount);
             polys[0].verts[0] = 999;
         },
         "names vertex"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a copy of the good set, so the damage doesn't add up.
        std::vector<unsigned char> set = good;
        c.apply(set);
        dtNavMesh mesh;
        ScopedLogCapture log;
        const dtStatus status = mesh.initTiles(set.data(), static_cast<int>(set.size()));
        // One bad record fails the whole call, even when the record before it is good. The detail
        // bit is tested on its own, so other bits may be set beside it.
        EXPECT_TRUE(dtStatusFailed(status));
        EXPECT_TRUE(dtStatusDetail(status, DT_INVALID_PARAM));
        EXPECT_EQ(log.Count(c.message), 1) << (log.lines.empty() ? "" : log.lines[0].text);
    }
}
} // namespace file_Tests_Runtime_Navigation_NavMeshTests
