// Path search on maps of square polygons whose shortest routes are drawn
// by hand, the sliced search against the whole search, straight-path
// corners, ray casts against walls and the local queries.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Navigation/NavMeshMath.h"
#include "Runtime/Navigation/NavMeshQuery.h"
#include "Tests/Runtime/Navigation/NavTestMeshes.h"

namespace file_Tests_Runtime_Navigation_NavQueryTests
{
// The mesh comes from the library's own allocator, so it has to go back through dtFreeNavMesh
// rather than plain delete. The tests declare the mesh before any query on it; locals are
// destroyed in reverse order, so the query goes before the mesh it searches.
struct MeshDeleter
{
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryDeleter
{
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
using MeshPtr = std::unique_ptr<dtNavMesh, MeshDeleter>;
using QueryPtr = std::unique_ptr<dtNavMeshQuery, QueryDeleter>;

// Builds a map from text rows, one character a cell. A tile size of 0 stands for the whole extent,
// so a call without sizes gives a single tile, while MapOf(rows, 4, 4) cuts a 16 by 16 map into 16
// tiles.
navtest::GridMap MapOf(std::vector<std::string> rows, int tileW = 0, int tileD = 0)
{
    navtest::GridMap map;
    // The rows must be in place before Width() and Depth() are asked for the default tile size.
    map.rows = std::move(rows);
    map.cellsPerTileX = tileW ? tileW : map.Width();
    map.cellsPerTileZ = tileD ? tileD : map.Depth();
    return map;
}

// Returns the first cell holding c as {x, z}, scanning row by row from z = 0, or {-1, -1} when
// there is none. Callers use the result unchecked, so a maze needs both its 'S' and its 'G'.
std::pair<int, int> Find(const navtest::GridMap& map, char c)
{
    for (int z = 0; z < map.Depth(); ++z)
        for (int x = 0; x < map.Width(); ++x)
            if (map.rows[z][x] == c)
                return {x, z};
    return {-1, -1};
}

// What one search gave: the status of the finalize call, and the polygons from the start onwards,
// trimmed to the number written.
struct Search
{
    dtStatus status = 0;
    std::vector<dtPolyRef> path;
};

// Drives the three-step sliced search to its end: init, update until the status leaves "in
// progress", finalize. A large maxIterPerSlice does all the work in one update, a value of 1 does
// it one iteration at a time, so both ways of searching go through the same code.
Search FindPath(dtNavMeshQuery& query, dtPolyRef start, dtPolyRef end, const float* sp, const float* ep,
                int maxIterPerSlice, int maxPath = 256, const dtQueryFilter* filter = nullptr)
{
    // Static, so the filter outlives each slice of a search that was given none.
    static const dtQueryFilter defaultFilter;
    Search s;
    s.status = query.initSlicedFindPath(start, end, sp, ep, filter ? filter : &defaultFilter);
    // Bounds the loop at 100000 slices, so a search that never finishes shows up as a failed
    // expectation and not as a hung test run.
    int guard = 0;
    while (dtStatusInProgress(s.status) && guard++ < 100000)
    {
        int done = 0;
        s.status = query.updateSlicedFindPath(maxIterPerSlice, &done);
        EXPECT_LE(done, maxIterPerSlice);
    }
    // The buffer is opened to maxPath entries for the query to write into and then cut back to the
    // n it reports, so path.size() is the polygon count.
    s.path.resize(static_cast<size_t>(maxPath));
    int n = 0;
    // This replaces the status of init and update. A failed init skips the loop and still arrives
    // here, which is why tests of init failures call the query directly.
    s.status = query.finalizeSlicedFindPath(s.path.data(), &n, maxPath);
    s.path.resize(static_cast<size_t>(n));
    return s;
}

// Maps list rows from z = 0 up; 'S' start, 'G' goal, '*' the cells of the
// shortest route between them (worked out by hand), '#' solid.
struct MazeCase
{
    const char* name;
    std::vector<std::string> rows;
};

// Each maze has one shortest route, so the expected polygons can be named one by one. In the
// first, going left takes 2 + 2 + 2 = 6 steps, or 7 polygons, while the right-hand gap takes 3 + 2
// + 3 = 8 steps.
TEST(NavQueryTests, PathSearchFindsTheHandCheckedShortestRoute)
{
    const MazeCase cases[] = {
        {"short way round the left",
         {".**S...",
          "#*####.",
          ".**G..."}},
        {"dead-end gap beside the straight line",
         {"...S**.",
          "##.##*#",
          "..#G**."}},
        {"snake",
         {"S****",
          "####*",
          "*****",
          "*####",
          "G...."}},
        {"the nearer gap leads into a closed pocket",
         {"S******.",
          "#.####*#",
          "..####*.",
          "..#G***.",
          "..#....."}},
    };
    for (const MazeCase& c : cases)
    {
        // Adds the maze's name to any failure inside this pass of the loop.
        SCOPED_TRACE(c.name);
        const navtest::GridMap map = MapOf(c.rows);
        MeshPtr mesh(navtest::BuildMesh(map));
        ASSERT_TRUE(mesh);
        QueryPtr query(dtAllocNavMeshQuery(mesh.get(), 512));
        ASSERT_TRUE(query);
        const auto s = Find(map, 'S'), g = Find(map, 'G');
        float sp[3], gp[3];
        navtest::CellCenter(map, s.first, s.second, sp);
        navtest::CellCenter(map, g.first, g.second, gp);
        const Search result = FindPath(*query, navtest::CellRef(*mesh, map, s.first, s.second),
                                       navtest::CellRef(*mesh, map, g.first, g.second), sp, gp, 1000);
        EXPECT_EQ(result.status, DT_SUCCESS);
        // Start and goal are put in by hand, because the loop below collects just the '*' cells.
        std::set<dtPolyRef> expected = {navtest::CellRef(*mesh, map, s.first, s.second),
                                        navtest::CellRef(*mesh, map, g.first, g.second)};
        for (int z = 0; z < map.Depth(); ++z)
            for (int x = 0; x < map.Width(); ++x)
                if (map.rows[z][x] == '*')
                    expected.insert(navtest::CellRef(*mesh, map, x, z));
        // The sizes are compared before the sets, since a set would hide a polygon visited twice.
        // Set equality then ignores order, which the checks of the two ends and of the portals
        // make up for.
        ASSERT_EQ(result.path.size(), expected.size());
        EXPECT_EQ(std::set<dtPolyRef>(result.path.begin(), result.path.end()), expected);
        EXPECT_EQ(result.path.front(), navtest::CellRef(*mesh, map, s.first, s.second));
        EXPECT_EQ(result.path.back(), navtest::CellRef(*mesh, map, g.first, g.second));
        // Consecutive polygons share a portal.
        for (size_t i = 0; i + 1 < result.path.size(); ++i)
        {
            float l[3], r[3];
            unsigned char ft, tt;
            // getPortalPoints succeeds just for linked neighbours, so a jump between two cells
            // that do not touch fails here.
            EXPECT_EQ(query->getPortalPoints(result.path[i], result.path[i + 1], l, r, ft, tt), DT_SUCCESS);
        }
    }
}

// With tiles of 2 by 2 cells, a shortest route from corner to corner crosses three tile borders in
// x and three in z, so it depends on the links between tiles as well as on those inside them.
TEST(NavQueryTests, PathCrossesTileBordersAsAStaircase)
{
    const navtest::GridMap map = MapOf(std::vector<std::string>(8, "........"), 2, 2);
    MeshPtr mesh(navtest::BuildMesh(map));
    ASSERT_TRUE(mesh);
    // 8 / 2 = 4 tiles along each axis, 16 in all.
    EXPECT_EQ(mesh->getTileCount(), 16);
    QueryPtr query(dtAllocNavMeshQuery(mesh.get(), 512));
    float sp[3], gp[3];
    navtest::CellCenter(map, 0, 0, sp);
    navtest::CellCenter(map, 7, 7, gp);
    const Search result =
        FindPath(*query, navtest::CellRef(*mesh, map, 0, 0), navtest::CellRef(*mesh, map, 7, 7), sp, gp, 1000);
    EXPECT_EQ(result.status, DT_SUCCESS);
    // Four-connected cells: any shortest route takes 14 steps.
    EXPECT_EQ(result.path.size(), 15u);
}

// A deterministic map with scattered solid cells over 16 tiles.
navtest::GridMap ScatteredMap()
{
    // Starts fully open. The 60 draws below may hit the same cell more than once, so at most 60 of
    // the 256 cells become solid.
    std::vector<std::string> rows(16, std::string(16, '.'));
    unsigned int seed = 12345;
    for (int i = 0; i < 60; ++i)
    {
        // Unsigned arithmetic wraps by definition, so the sequence, and with it the map, is the
        // same on each platform with a 32-bit int. The shift by 8 drops the lowest bits, which
        // repeat after very short periods in a generator of this kind.
        seed = seed * 1103515245u + 12345u;
        const int x = static_cast<int>((seed >> 8) % 16);
        seed = seed * 1103515245u + 12345u;
        const int z = static_cast<int>((seed >> 8) % 16);
        rows[z][x] = '#';
    }
    return MapOf(rows, 4, 4);
}

// Fewest cells from (sx, sz) to (gx, gz) by breadth-first search over
// open cells sharing an edge; -1 when unreachable.
int FewestCells(const navtest::GridMap& map, int sx, int sz, int gx, int gz)
{
    // -1 marks a cell not reached yet. The start gets 1 and not 0, because cells are counted, not
    // steps; that makes the result comparable with the polygon count of a path.
    std::vector<int> dist(static_cast<size_t>(map.Width() * map.Depth()), -1);
    std::vector<std::pair<int, int>> frontier = {{sx, sz}};
    dist[sz * map.Width() + sx] = 1;
    // The frontier grows while it is walked, so the loop goes by index and reads size() afresh on
    // each pass; push_back may invalidate iterators.
    for (size_t i = 0; i < frontier.size(); ++i)
    {
        // Taken by value on purpose: a reference into frontier could dangle once push_back below
        // reallocates.
        const auto [x, z] = frontier[i];
        const int d = dist[z * map.Width() + x];
        const int dx[4] = {1, -1, 0, 0}, dz[4] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k)
        {
            const int nx = x + dx[k], nz = z + dz[k];
            // Open() has to turn down cells outside the map before dist is indexed with them. The
            // test for a negative distance queues each cell once, which ends the loop and keeps
            // the first, shortest count.
            if (map.Open(nx, nz) && dist[nz * map.Width() + nx] < 0)
            {
                dist[nz * map.Width() + nx] = d + 1;
                frontier.push_back({nx, nz});
            }
        }
    }
    return dist[gz * map.Width() + gx];
}

// Two cells of a 16 by 16 map drawn from seed (the same run from the same
// seed): x and z of each, their polygons (0 on a wall) and their centres.
struct CellPair
{
    // In the order start x, start z, goal x, goal z.
    int cells[4];
    dtPolyRef start = 0, goal = 0;
    float startPos[3], goalPos[3];
};

// The seed is taken by reference and advanced four times, so successive calls walk on through one
// sequence. The two cells may coincide or lie on a wall; callers test the polygons for 0 before
// using them.
CellPair RandomCellPair(unsigned int& seed, const navtest::GridMap& map, const dtNavMesh& mesh)
{
    CellPair p;
    for (int& v : p.cells)
    {
        seed = seed * 1103515245u + 12345u;
        // The 16 is tied to the size of ScatteredMap(); a smaller map would be indexed outside its
        // rows.
        v = static_cast<int>((seed >> 8) % 16);
    }
    const int* c = p.cells;
    p.start = navtest::CellRef(mesh, map, c[0], c[1]);
    p.goal = navtest::CellRef(mesh, map, c[2], c[3]);
    navtest::CellCenter(map, c[0], c[1], p.startPos);
    navtest::CellCenter(map, c[2], c[3], p.goalPos);
    return p;
}

// The search minimises walked distance between portal points, not cell
// count, so a route may pass a cell or two more than the fewest where
// that is no longer on the ground; a search that strays (a greedy one,
// say) takes several more.
TEST(NavQueryTests, SearchOnScatteredWallsStaysWithinTwoCellsOfTheFewest)
{
    const navtest::GridMap map = ScatteredMap();
    MeshPtr mesh(navtest::BuildMesh(map));
    ASSERT_TRUE(mesh);
    QueryPtr query(dtAllocNavMeshQuery(mesh.get(), 1024));
    unsigned int seed = 7;
    int compared = 0, exact = 0;
    for (int i = 0; i < 60; ++i)
    {
        const CellPair p = RandomCellPair(seed, map, *mesh);
        const int* c = p.cells;
        const dtPolyRef a = p.start, b = p.goal;
        const int fewest = FewestCells(map, c[0], c[1], c[2], c[3]);
        // Pairs on a wall or without a connection are left out, as there is no fewest count to
        // compare with.
        if (a == 0 || b == 0 || fewest < 0)
            continue;
        const float* sp = p.startPos;
        const float* gp = p.goalPos;
        const Search s = FindPath(*query, a, b, sp, gp, 1 << 20);
        EXPECT_EQ(s.status, DT_SUCCESS);
        EXPECT_GE(static_cast<int>(s.path.size()), fewest);
        // Each step changes x + z by one, so all routes between two cells have lengths of the same
        // parity. The excess is therefore 0 or 2 here, never 1.
        EXPECT_LE(static_cast<int>(s.path.size()), fewest + 2) << c[0] << "," << c[1] << " -> " << c[2] << "," << c[3];
        exact += static_cast<int>(s.path.size()) == fewest ? 1 : 0;
        ++compared;
    }
    // Keeps the test from passing on an almost empty sample if the map or the seeds change.
    EXPECT_GT(compared, 30);
    // At least nine in ten routes must have the fewest cells, written without division: of 40
    // compared, 36 must match, as 360 >= 360.
    EXPECT_GE(exact * 10, compared * 9);
}

TEST(NavQueryTests, SlicedSearchGivesTheSamePathAsTheWholeSearch)
{
    const navtest::GridMap map = ScatteredMap();
    MeshPtr mesh(navtest::BuildMesh(map));
    ASSERT_TRUE(mesh);
    QueryPtr query(dtAllocNavMeshQuery(mesh.get(), 1024));
    unsigned int seed = 99;
    int compared = 0, longOnes = 0;
    for (int i = 0; i < 40; ++i)
    {
        const CellPair p = RandomCellPair(seed, map, *mesh);
        const dtPolyRef a = p.start, b = p.goal;
        // Unlike the test above, unreachable pairs stay in, so partial paths and their status are
        // compared too.
        if (a == 0 || b == 0)
            continue;
        const float* sp = p.startPos;
        const float* gp = p.goalPos;
        const Search whole = FindPath(*query, a, b, sp, gp, 1 << 20);
        // The same query runs both searches, so this also shows that init clears what the previous
        // search left behind.
        const Search sliced = FindPath(*query, a, b, sp, gp, 1);
        EXPECT_EQ(whole.status, sliced.status);
        EXPECT_EQ(whole.path, sliced.path);
        ASSERT_FALSE(whole.path.empty());
        EXPECT_EQ(whole.path.front(), a);
        ++compared;
        // A path of more than 8 polygons cannot be found in a single one-iteration slice, so these
        // are the pairs where the slicing really matters.
        longOnes += whole.path.size() > 8 ? 1 : 0;
    }
    EXPECT_GT(compared, 20);
    EXPECT_GT(longOnes, 5);
}

TEST(NavQueryTests, SearchEdgeCases)
{
    // Column 2 is solid from top to bottom. It parts the two open columns on the left from a
    // pocket of three cells, (3,0), (4,0) and (3,1), which holds the first goal.
    const navtest::GridMap map = MapOf({"..#..",
                                        "..#.#",
                                        "..###"});
    MeshPtr mesh(navtest::BuildMesh(map));
    QueryPtr query(dtAllocNavMeshQuery(mesh.get(), 64));
    float sp[3], gp[3];
    navtest::CellCenter(map, 0, 0, sp);
    navtest::CellCenter(map, 3, 1, gp);
    const dtPolyRef start = navtest::CellRef(*mesh, map, 0, 0);
    const dtPolyRef walledIn = navtest::CellRef(*mesh, map, 3, 1);
    const dtQueryFilter everything;

    // Unreachable: the best partial path ends where the heuristic is least.
    const Search partial = FindPath(*query, start, walledIn, sp, gp, 1000);
    // Running out of polygons to visit is not a failure: the search succeeds, and the extra bit
    // tells the caller that the path stops short.
    EXPECT_EQ(partial.status, DT_SUCCESS | DT_PARTIAL_RESULT);
    ASSERT_FALSE(partial.path.empty());
    EXPECT_EQ(partial.path.back(), navtest::CellRef(*mesh, map, 1, 1));

    // Same polygon: success without a search, one polygon.
    EXPECT_EQ(query->initSlicedFindPath(start, start, sp, sp, &everything), DT_SUCCESS);
    dtPolyRef one[4];
    int n = 0;
    EXPECT_EQ(query->finalizeSlicedFindPath(one, &n, 4), DT_SUCCESS);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(one[0], start);

    // A path of exactly maxPath polygons comes whole, flagged as cut.
    const dtPolyRef far = navtest::CellRef(*mesh, map, 1, 2);
    navtest::CellCenter(map, 1, 2, gp);
    const Search full = FindPath(*query, start, far, sp, gp, 1000);
    // One step in x and two in z make 3 steps, hence 4 polygons. The next search gets a buffer of
    // just that size.
    ASSERT_EQ(full.path.size(), 4u);
    const Search exact = FindPath(*query, start, far, sp, gp, 1000, 4);
    EXPECT_EQ(exact.status, DT_SUCCESS | DT_BUFFER_TOO_SMALL);
    EXPECT_EQ(exact.path, full.path);

    // A start polygon the filter excludes.
    dtQueryFilter none;
    // The test polygons carry flag 1, and 1 & 2 is 0, so this filter lets none of them through.
    none.setIncludeFlags(2);
    EXPECT_EQ(query->initSlicedFindPath(start, far, sp, gp, &none), DT_FAILURE);
    // Stale and zero references.
    EXPECT_EQ(query->initSlicedFindPath(0, far, sp, gp, &everything), DT_FAILURE | DT_INVALID_PARAM);
    // Adding 100 to the reference gives a polygon index far beyond the nine open cells of this
    // single tile.
    EXPECT_EQ(query->initSlicedFindPath(start, far + 100, sp, gp, &everything), DT_FAILURE | DT_INVALID_PARAM);
    // An unknown polygon costs the largest float, so it can never look like a cheap step.
    EXPECT_EQ(dtNavMeshQuery::GetCostModifier(mesh.get(), &none, far + 100), FLT_MAX);
}

// The main pool hashes its nodes into the next power of two at or above a
// quarter of its size; the small pool of the local searches has 32 buckets.
TEST(NavQueryTests, NodePoolBucketsFollowThePoolSize)
{
    const navtest::GridMap map = MapOf({"..."});
    MeshPtr mesh(navtest::BuildMesh(map));
    const struct
    {
        int nodes;
        int buckets;
    } cases[] = {{4, 1}, {7, 1}, {100, 32}, {512, 128}, {2048, 512}};
    for (const auto& c : cases)
    {
        QueryPtr query(dtAllocNavMeshQuery(mesh.get(), c.nodes));
        ASSERT_TRUE(query) << c.nodes;
        ASSERT_NE(query->getNodePool(), nullptr) << c.nodes;
        EXPECT_EQ(query->getNodePool()->getHashSize(), c.buckets) << c.nodes;
    }
}

// The corridor needs 8 nodes and the pool has 4. The start takes one and the next three cells the
// others, so the search ends with a partial path of 4 polygons and still counts as a success.
TEST(NavQueryTests, SmallNodePoolRunsOutAndReportsIt)
{
    const navtest::GridMap map = MapOf({"........"});
    MeshPtr mesh(navtest::BuildMesh(map));
    QueryPtr query(dtAllocNavMeshQuery(mesh.get(), 4));
    ASSERT_TRUE(query);
    float sp[3], gp[3];
    navtest::CellCenter(map, 0, 0, sp);
    navtest::CellCenter(map, 7, 0, gp);
    const Search s = FindPath(*query, navtest::CellRef(*mesh, map, 0, 0), navtest::CellRef(*mesh, map, 7, 0), sp,
                              gp, 1000);
    EXPECT_TRUE(dtStatusSucceed(s.status));
    EXPECT_TRUE(dtStatusDetail(s.status, DT_OUT_OF_NODES));
    EXPECT_TRUE(dtStatusDetail(s.status, DT_PARTIAL_RESULT));
    EXPECT_EQ(s.path.size(), 4u);
}

// The route runs round the right end of the solid row, which fills x from 0 to 2 and z from 1 to
// 2. The string pulled tight through the 7 polygons therefore bends at (2, 1) and (2, 2).
TEST(NavQueryTests, StraightPathTurnsAtTheWallCorners)
{
    const navtest::GridMap map = MapOf({"S..",
                                        "##.",
                                        "G.."});
    MeshPtr mesh(navtest::BuildMesh(map));
    QueryPtr query(dtAllocNavMeshQuery(mesh.get(), 64));
    float sp[3], gp[3];
    navtest::CellCenter(map, 0, 0, sp);
    navtest::CellCenter(map, 0, 2, gp);
    const Search s =
        FindPath(*query, navtest::CellRef(*mesh, map, 0, 0), navtest::CellRef(*mesh, map, 0, 2), sp, gp, 100);
    ASSERT_EQ(s.path.size(), 7u);
    float pts[8 * 3];
    unsigned char flags[8];
    dtPolyRef refs[8];
    int n = 0;
    EXPECT_EQ(query->findStraightPath(sp, gp, s.path.data(), 7, pts, flags, refs, &n, 8), DT_SUCCESS);
    const float expected[4][3] = {{0.5f, 0, 0.5f}, {2, 0, 1}, {2, 0, 2}, {0.5f, 0, 2.5f}};
    ASSERT_EQ(n, 4);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(pts[i * 3 + k], expected[i][k], 1e-5f) << "corner " << i;
    EXPECT_EQ(flags[0], DT_STRAIGHTPATH_START);
    EXPECT_EQ(refs[0], s.path[0]);
    // Corners between the two ends carry no flag.
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[2], 0);
    EXPECT_EQ(flags[3], DT_STRAIGHTPATH_END);
    // No polygon is entered at the end point, so its reference is 0.
    EXPECT_EQ(refs[3], 0u);

    // A buffer of two: start and the first corner, flagged as cut.
    EXPECT_EQ(query->findStraightPath(sp, gp, s.path.data(), 7, pts, flags, refs, &n, 2),
              DT_SUCCESS | DT_BUFFER_TOO_SMALL);
    EXPECT_EQ(n, 2);
    // One polygon: start and end; equal points leave only the end.
    const float inCell[3] = {0.8f, 0, 0.2f};
    EXPECT_EQ(query->findStraightPath(sp, inCell, s.path.data(), 1, pts, flags, refs, &n, 8), DT_SUCCESS);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(flags[1], DT_STRAIGHTPATH_END);
    EXPECT_EQ(query->findStraightPath(sp, sp, s.path.data(), 1, pts, flags, refs, &n, 8), DT_SUCCESS);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(flags[0], DT_STRAIGHTPATH_END);
    // A broken corridor ends at the last polygon that can be reached.
    const dtPolyRef broken[2] = {s.path[0], s.path[3]};
    EXPECT_EQ(query->findStraightPath(sp, gp, broken, 2, pts, flags, refs, &n, 8), DT_SUCCESS | DT_PARTIAL_RESULT);
    ASSERT_EQ(n, 2);
    // The two polygons share no portal, so the goal (0.5, 2.5) is clamped to the first cell, whose
    // far edge lies at z = 1. Entries 3 and 5 are x and z of the second point.
    EXPECT_NEAR(pts[3], 0.5f, 1e-5f);
    EXPECT_NEAR(pts[5], 1.0f, 1e-5f);
}

// Tiles are 2 cells wide here, so a tile border runs along x = 2 and the long ray has to cross it.
TEST(NavQueryTests, RayCastStopsAtWallsWithTheirNormal)
{
    const navtest::GridMap map = MapOf({"....",
                                        "##..",
                                        "...."},
                                       2, 3);
    MeshPtr mesh(navtest::BuildMesh(map));
    QueryPtr query(dtAllocNavMeshQuery(mesh.get(), 64));
    const dtQueryFilter filter;
    const dtPolyRef start = navtest::CellRef(*mesh, map, 0, 0);
    const float sp[3] = {0.5f, 0, 0.5f};
    float t = 0, hit[3], normal[3];
    dtPolyRef path[8];
    int n = 0;

    const float intoWall[3] = {0.5f, 0, 1.8f};
    EXPECT_EQ(query->raycast(start, sp, intoWall, &filter, &t, hit, normal, path, &n, 8), DT_SUCCESS);
    // The wall lies 0.5 ahead on a ray 1.3 long. t is a fraction of the ray, not a distance.
    EXPECT_NEAR(t, 0.5f / 1.3f, 1e-5f);
    EXPECT_NEAR(normal[0], 0.0f, 1e-6f);
    EXPECT_NEAR(normal[1], 0.0f, 1e-6f);
    // The normal points back towards the side the ray came from.
    EXPECT_NEAR(normal[2], -1.0f, 1e-6f);
    EXPECT_NEAR(hit[0], 0.5f, 1e-5f);
    EXPECT_NEAR(hit[2], 1.0f, 1e-5f);
    EXPECT_EQ(n, 1);

    // Diagonal: it meets the solid row at z = 1 before it reaches x = 1.
    const float diagonal[3] = {1.5f, 0, 2.5f};
    EXPECT_EQ(query->raycast(start, sp, diagonal, &filter, &t, hit, normal, path, &n, 8), DT_SUCCESS);
    // The ray goes 2 in z and has 0.5 to the wall, so t = 0.5 / 2 = 0.25, where x is 0.75.
    EXPECT_NEAR(t, 0.25f, 1e-5f);
    EXPECT_NEAR(std::sqrt(dtSqr(normal[0]) + dtSqr(normal[2])), 1.0f, 1e-6f);

    // Along the open row and across the tile border: ends inside.
    const float along[3] = {3.5f, 0, 0.3f};
    EXPECT_EQ(query->raycast(start, sp, along, &filter, &t, hit, normal, path, &n, 8), DT_SUCCESS);
    // FLT_MAX means that no wall was hit; the end point was reached inside the mesh. Callers must
    // test for it before using t as a fraction.
    EXPECT_EQ(t, FLT_MAX);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(path[3], navtest::CellRef(*mesh, map, 3, 0));
    EXPECT_NE(mesh->decodePolyIdTile(path[3]), mesh->decodePolyIdTile(path[0]));

    // Ending in the start polygon.
    const float inside[3] = {0.9f, 0, 0.1f};
    EXPECT_EQ(query->raycast(start, sp, inside, &filter, &t, hit, normal, path, &n, 8), DT_SUCCESS);
    EXPECT_EQ(t, FLT_MAX);
    EXPECT_EQ(n, 1);
    // A short buffer.
    EXPECT_EQ(query->raycast(start, sp, along, &filter, &t, hit, normal, path, &n, 2),
              DT_SUCCESS | DT_BUFFER_TOO_SMALL);
    // The ray crosses 4 polygons; the first 2 are kept and the status tells of the cut.
    EXPECT_EQ(n, 2);
    EXPECT_EQ(query->raycast(0, sp, along, &filter, &t, hit, normal, path, &n, 2), DT_FAILURE | DT_INVALID_PARAM);
}

TEST(NavQueryTests, SimpleRayCastCostsTheWalkAndStopsAtExcludedPolygons)
{
    const navtest::GridMap map = MapOf({"...."});
    MeshPtr mesh(navtest::BuildMesh(map));
    QueryPtr query(dtAllocNavMeshQuery(mesh.get(), 64));
    dtQueryFilter filter;
    const dtPolyRef start = navtest::CellRef(*mesh, map, 0, 0);
    const float sp[3] = {0.5f, 0, 0.5f}, ep[3] = {3.5f, 0, 0.5f};
    // The height starts at 7, so the 0 expected below must have been written by the call.
    float t = 0, normal[3], cost = 0, height = 7;
    unsigned int flags = 0;
    EXPECT_EQ(query->simpleRaycast(start, sp, ep, &filter, &t, normal, &flags, &cost, &height), DT_SUCCESS);
    // Here a ray that arrives gives 1, where raycast gives FLT_MAX; the two results must not be
    // tested alike.
    EXPECT_EQ(t, 1.0f);
    EXPECT_NEAR(cost, 3.0f, 1e-4f);
    EXPECT_EQ(flags, 1u);
    EXPECT_EQ(normal[0], 0.0f);
    EXPECT_NEAR(height, 0.0f, 1e-6f);

    dtMeshTile* tile = nullptr;
    dtPoly* poly = nullptr;
    ASSERT_EQ(mesh->getTileAndPolyByRef(navtest::CellRef(*mesh, map, 2, 0), &tile, &poly), DT_SUCCESS);
    // Changes the polygon inside the mesh itself, so later calls in this test see it. The default
    // filter still lets flag 2 through; the ray is stopped once the filter is narrowed to flag 1.
    poly->flags = 2;
    EXPECT_EQ(query->simpleRaycast(start, sp, ep, &filter, &t, normal, &flags, &cost, &height), DT_SUCCESS);
    filter.setIncludeFlags(1);
    EXPECT_EQ(query->simpleRaycast(start, sp, ep, &filter, &t, normal, &flags, &cost, &height), DT_SUCCESS);
    // The excluded cell starts at x = 2, which is 1.5 along a ray of length 3.
    EXPECT_NEAR(t, 1.5f / 3.0f, 1e-5f);
    // A blocked walk has no finite cost.
    EXPECT_EQ(cost, FLT_MAX);
    EXPECT_NEAR(std::fabs(normal[0]), 1.0f, 1e-6f);
}

// The first target lies beyond the solid cell below the start, the second in another open cell
// that can be reached only by going round through the top row.
TEST(NavQueryTests, MoveAlongSurfaceSlidesToTheBoundary)
{
    const navtest::GridMap map = MapOf({"....",
                                        "##.."});
    MeshPtr mesh(navtest::BuildMesh(map));
    QueryPtr query(dtAllocNavMeshQuery(mesh.get(), 64));
    const dtQueryFilter filter;
    const dtPolyRef start = navtest::CellRef(*mesh, map, 0, 0);
    const float sp[3] = {0.5f, 0, 0.5f};
    float result[3];
    dtPolyRef visited[16];
    int n = 0;
    const float outside[3] = {0.5f, 0, 5.0f};
    EXPECT_EQ(query->moveAlongSurface(start, sp, outside, &filter, result, visited, &n, 16), DT_SUCCESS);
    EXPECT_NEAR(result[0], 0.5f, 1e-5f);
    // The move stops on the cell's edge at z = 1, the point of the surface closest to the target,
    // and x stays as it was.
    EXPECT_NEAR(result[2], 1.0f, 1e-5f);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(visited[0], start);

    const float across[3] = {2.5f, 0, 1.5f};
    EXPECT_EQ(query->moveAlongSurface(start, sp, across, &filter, result, visited, &n, 16), DT_SUCCESS);
    EXPECT_NEAR(result[0], 2.5f, 1e-5f);
    EXPECT_NEAR(result[2], 1.5f, 1e-5f);
    // Also keeps the index n - 1 below valid.
    ASSERT_GE(n, 2);
    EXPECT_EQ(visited[0], start);
    EXPECT_EQ(visited[n - 1], navtest::CellRef(*mesh, map, 2, 1));
}

TEST(NavQueryTests, LocalNeighbourhoodAndWallSegments)
{
    const navtest::GridMap map = MapOf({"...",
                                        "...",
                                        "..."});
    MeshPtr mesh(navtest::BuildMesh(map));
    QueryPtr query(dtAllocNavMeshQuery(mesh.get(), 64));
    const dtQueryFilter filter;
    auto cell = [&](int x, int z) { return navtest::CellRef(*mesh, map, x, z); };
    const float center[3] = {1.5f, 0, 0.5f};
    dtPolyRef refs[8], parents[8];
    // Starts at -1, so the 0 expected after the call with no room must have been written by it.
    int n = -1;
    EXPECT_EQ(query->findLocalNeighbourhood(cell(1, 0), center, 0.6f, &filter, refs, parents, &n, 0),
              DT_SUCCESS | DT_BUFFER_TOO_SMALL);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(query->findLocalNeighbourhood(cell(1, 0), center, 0.6f, &filter, refs, parents, &n, 8), DT_SUCCESS);
    // The centre is 0.5 from the three inner edges of its cell, inside the radius of 0.6. The
    // cells diagonally below are reached through corners about 0.71 away, so they stay out.
    ASSERT_EQ(n, 4);
    // Vectors and not sets: the order counts too, with the start first. Its parent is 0, and the
    // other three were entered from it.
    EXPECT_EQ(std::vector<dtPolyRef>(refs, refs + 4),
              (std::vector<dtPolyRef>{cell(1, 0), cell(0, 0), cell(1, 1), cell(2, 0)}));
    EXPECT_EQ(std::vector<dtPolyRef>(parents, parents + 4),
              (std::vector<dtPolyRef>{0, cell(1, 0), cell(1, 0), cell(1, 0)}));

    float segs[8 * 6];
    dtPolyRef segRefs[8];
    // Without a buffer for references only solid edges are returned; this corner cell has two,
    // along z = 0 and x = 0. With one, the edges to neighbours come as well, and a reference of 0
    // marks a wall.
    EXPECT_EQ(query->getPolyWallSegments(cell(0, 0), &filter, segs, nullptr, &n, 8), DT_SUCCESS);
    ASSERT_EQ(n, 2);
    // Each segment is two points of x, y and z. The coordinates are small whole numbers, which
    // floats hold exactly, so they are compared without a tolerance.
    const float walls[2][6] = {{1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1}};
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(segs[s * 6 + k], walls[s][k]) << "segment " << s;
    EXPECT_EQ(query->getPolyWallSegments(cell(0, 0), &filter, segs, segRefs, &n, 8), DT_SUCCESS);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(std::vector<dtPolyRef>(segRefs, segRefs + 4), (std::vector<dtPolyRef>{0, 0, cell(0, 1), cell(1, 0)}));
    EXPECT_EQ(query->getPolyWallSegments(cell(0, 0), &filter, segs, segRefs, &n, 3), DT_SUCCESS | DT_BUFFER_TOO_SMALL);
    EXPECT_EQ(n, 3);
}

TEST(NavQueryTests, NearestPolyAndHeights)
{
    const navtest::GridMap map = MapOf({"..",
                                        ".#"});
    MeshPtr mesh(navtest::BuildMesh(map));
    QueryPtr query(dtAllocNavMeshQuery(mesh.get(), 64));
    const dtQueryFilter filter;
    const float ext[3] = {1, 1, 1};
    const float overSolid[3] = {1.6f, 0.5f, 1.7f};
    dtPolyRef ref = 0;
    float pt[3];
    EXPECT_EQ(query->findNearestPoly(overSolid, ext, &filter, &ref, pt), DT_SUCCESS);
    // Nearest of the two neighbours of the solid cell: (1,0) is 0.7 away, (0,1) 0.6.
    EXPECT_EQ(ref, navtest::CellRef(*mesh, map, 0, 1));
    EXPECT_NEAR(pt[0], 1.0f, 1e-5f);
    EXPECT_NEAR(pt[2], 1.7f, 1e-5f);
    const float nowhere[3] = {50, 0, 50};
    EXPECT_EQ(query->findNearestPoly(nowhere, ext, &filter, &ref, pt), DT_SUCCESS);
    // Finding nothing in the search box is still a success, so callers have to look at the
    // reference, not at the status.
    EXPECT_EQ(ref, 0u);
    float h = 9;
    const float above[3] = {0.5f, 3, 0.5f};
    EXPECT_EQ(query->getPolyHeight(navtest::CellRef(*mesh, map, 0, 0), above, &h), DT_SUCCESS);
    // The query point floats at y = 3; the result is the height of the ground below it, not of the
    // point.
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(query->getPolyHeight(12345678, above, &h), DT_FAILURE | DT_INVALID_PARAM);
}
} // namespace file_Tests_Runtime_Navigation_NavQueryTests
