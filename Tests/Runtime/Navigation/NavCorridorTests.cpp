// The path corridor's merges and moves, and the path request queue.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Navigation/NavMeshMath.h"
#include "Runtime/Navigation/PathCorridor.h"
#include "Runtime/Navigation/PathQueue.h"
#include "Tests/Runtime/Navigation/NavTestMeshes.h"

namespace file_Tests_Runtime_Navigation_NavCorridorTests
{
// Detour creates and destroys its objects through its own functions, so a plain delete by
// unique_ptr would not match how the mesh was made.
struct MeshDeleter
{
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryDeleter
{
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

TEST(NavCorridorTests, MergesSpliceAtTheSharedPolygon)
{
    struct Case
    {
        const char* name;
        // The three merge functions share this signature: path buffer, live count, capacity,
        // visited run and its length. Each edits the buffer in place and returns the new count.
        int (*merge)(dtPolyRef*, int, int, const dtPolyRef*, int);
        // The visited run is in walking order. For the start merges it begins at the path's first
        // polygon, for the end merge at the path's last one, and the splice happens at a polygon
        // found in both.
        std::vector<dtPolyRef> path, visited;
        int maxPath;
        // In the cut case, 3 is shared, so 1, 2, 3 stay and 6 takes the fourth and last place. In
        // the longest case the reversed run 8, 7, 6 fills all three places, leaving no room for
        // the old path.
        std::vector<dtPolyRef> expected;
    } cases[] = {
        // The agent moved from 1 over 2 into 3: the path now starts at 3.
        {"start moved", dtMergeCorridorStartMoved, {1, 2, 3, 4, 5}, {1, 2, 3}, 8, {3, 4, 5}},
        // It left the path: 9 is walked back to the shared polygon 2.
        {"start moved off the path", dtMergeCorridorStartMoved, {1, 2, 3}, {1, 2, 9}, 8, {9, 2, 3}},
        {"start moved, nothing shared", dtMergeCorridorStartMoved, {1, 2, 3}, {7, 8}, 8, {1, 2, 3}},
        {"end moved", dtMergeCorridorEndMoved, {1, 2, 3}, {3, 6, 7}, 8, {1, 2, 3, 6, 7}},
        {"end moved back", dtMergeCorridorEndMoved, {1, 2, 3}, {3, 2}, 8, {1, 2}},
        {"end moved, cut at the buffer", dtMergeCorridorEndMoved, {1, 2, 3}, {3, 6, 7, 8}, 4, {1, 2, 3, 6}},
        {"shortcut", dtMergeCorridorStartShortcut, {1, 2, 3, 4, 5}, {1, 9, 4}, 8, {1, 9, 4, 5}},
        {"shortcut to the start is none", dtMergeCorridorStartShortcut, {1, 2, 3}, {1}, 8, {1, 2, 3}},
        // A visited run longer than the buffer must not move a negative count.
        {"start moved longer than the buffer", dtMergeCorridorStartMoved, {1, 2}, {1, 5, 6, 7, 8}, 3, {8, 7, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<dtPolyRef> path = c.path;
        // The merge may write up to maxPath entries, so the buffer must really have that size. The
        // live count passed below is still the original one.
        path.resize(static_cast<size_t>(c.maxPath), 0);
        const int n = c.merge(path.data(), static_cast<int>(c.path.size()), c.maxPath, c.visited.data(),
                              static_cast<int>(c.visited.size()));
        // Entries past the returned count are leftovers and would spoil the comparison.
        path.resize(static_cast<size_t>(n));
        EXPECT_EQ(path, c.expected);
    }
}

// Builds a walled map of 6 by 3 cells whose only way from the top row to the bottom one is the gap
// at column 5. A cell is one unit wide, so cell (0, 0) has its middle at (0.5, 0.5).
class CorridorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        map.rows = {"......", "#####.", "......"};
        // Three cells per tile puts the six columns in two tiles, so routes along a row also cross
        // a tile border.
        map.cellsPerTileX = 3;
        map.cellsPerTileZ = 3;
        mesh.reset(navtest::BuildMesh(map));
        ASSERT_TRUE(mesh);
        query.reset(dtAllocNavMeshQuery(mesh.get(), 256));
        ASSERT_TRUE(query);
    }
    dtPolyRef Cell(int x, int z) const { return navtest::CellRef(*mesh, map, x, z); }
    // The only way round the wall: six cells along the top, one through the gap and six back, 13
    // in all.
    std::vector<dtPolyRef> Route() const
    {
        std::vector<dtPolyRef> r;
        for (int x = 0; x < 6; ++x)
            r.push_back(Cell(x, 0));
        r.push_back(Cell(5, 1));
        for (int x = 5; x >= 0; --x)
            r.push_back(Cell(x, 2));
        return r;
    }
    navtest::GridMap map;
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
    // Declared after the mesh it searches, so it is destroyed first.
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    dtQueryFilter filter;
};

TEST_F(CorridorFixture, SetCorridorFollowsThePathAndMovesShortenIt)
{
    dtPathCorridor corridor;
    ASSERT_TRUE(corridor.init(mesh.get(), 32));
    const float start[3] = {0.5f, 0, 0.5f};
    // The reset gives the corridor its position and first polygon. The path set below must begin
    // at that same polygon.
    corridor.reset(Cell(0, 0), start);
    const std::vector<dtPolyRef> route = Route();
    // The height of 4 is deliberately off the ground, to show that the target is put on the mesh.
    const float target[3] = {0.5f, 4.0f, 2.5f};
    corridor.setCorridor(target, query.get(), route.data(), static_cast<int>(route.size()), false);
    EXPECT_TRUE(corridor.isPathValid());
    EXPECT_EQ(corridor.getTarget()[1], 0.0f); // put on the last polygon
    EXPECT_EQ(corridor.getPathCount(), 13);

    float corners[4 * 3];
    unsigned char flags[4];
    dtPolyRef polys[4];
    int n = 0;
    EXPECT_EQ(corridor.findCorners(corners, flags, polys, &n, 4, query.get()), DT_SUCCESS);
    ASSERT_GE(n, 1);
    // The wall fills x 0 to 5 and z 1 to 2, so the straight path first bends at (5, 1).
    EXPECT_NEAR(corners[0], 5.0f, 1e-5f); // the first corner is the wall's end, not the start
    EXPECT_NEAR(corners[2], 1.0f, 1e-5f);

    // Same x and z, another height: nothing moves.
    const float above[3] = {0.5f, 3.0f, 0.5f};
    corridor.movePosition(above, query.get(), &filter);
    EXPECT_EQ(corridor.getPos()[1], 0.0f);
    EXPECT_EQ(corridor.getPathCount(), 13);

    const float ahead[3] = {2.5f, 0, 0.5f};
    corridor.movePosition(ahead, query.get(), &filter);
    EXPECT_NEAR(corridor.getPos()[0], 2.5f, 1e-5f);
    EXPECT_EQ(corridor.getFirstPoly(), Cell(2, 0));
    // The agent walked from cell 0 to cell 2, so the two cells behind it leave the path: 13 - 2 =
    // 11.
    EXPECT_EQ(corridor.getPathCount(), 11);

    // Standing on the corner: it is skipped.
    const float onCorner[3] = {5.0f, 0, 1.0f};
    corridor.movePosition(onCorner, query.get(), &filter);
    EXPECT_EQ(corridor.findCorners(corners, flags, polys, &n, 4, query.get()), DT_SUCCESS);
    ASSERT_GE(n, 1);
    // The distance is squared, so the first corner must be more than 0.01 away from the agent.
    EXPECT_GT(dtVdist2DSqr(corners, onCorner), 1e-4f);

    const float newTarget[3] = {2.5f, 0, 2.5f};
    corridor.moveTargetPosition(newTarget, query.get(), &filter);
    // The target moved from cell 0 to cell 2 of the bottom row, back along the path, so the end is
    // trimmed instead of extended.
    EXPECT_EQ(corridor.getLastPoly(), Cell(2, 2));

    EXPECT_FALSE(corridor.isPathStale());
    corridor.SetPathStale(true);
    EXPECT_TRUE(corridor.isPathStale());
    corridor.SetPathStale(false);
    EXPECT_FALSE(corridor.isPathStale());

    // A length of zero leaves no path to follow, so it is not valid, yet the partial flag passed
    // in is still kept.
    corridor.setCorridor(target, query.get(), route.data(), 0, true);
    EXPECT_FALSE(corridor.isPathValid());
    EXPECT_TRUE(corridor.isPathPartial());
}

TEST_F(CorridorFixture, ShortcutsCutTheCornerOffWhenVisible)
{
    map.rows = {"....", "....", "...."};
    SetUp();
    dtPathCorridor corridor;
    ASSERT_TRUE(corridor.init(mesh.get(), 32));
    const float start[3] = {0.5f, 0, 0.5f};
    corridor.reset(Cell(0, 0), start);
    const std::vector<dtPolyRef> roundabout = {Cell(0, 0), Cell(0, 1), Cell(1, 1), Cell(2, 1), Cell(2, 0), Cell(3, 0)};
    const float target[3] = {3.5f, 0, 0.5f};
    corridor.setCorridor(target, query.get(), roundabout.data(), static_cast<int>(roundabout.size()), false);
    // The line at z 0.5 from x 0.5 to 3.5 stays in the top row. It meets the corridor again at its
    // last polygon, so all the cells of the detour are replaced.
    corridor.optimizePathVisibilitySimple(target, query.get(), &filter);
    EXPECT_EQ(std::vector<dtPolyRef>(corridor.getPath(), corridor.getPath() + corridor.getPathCount()),
              (std::vector<dtPolyRef>{Cell(0, 0), Cell(1, 0), Cell(2, 0), Cell(3, 0)}));
}

TEST_F(CorridorFixture, QueueHandsOutResultsByHandleAndDropsUnreadOnes)
{
    dtPathQueue queue;
    ASSERT_TRUE(queue.init(64, 256, mesh.get()));
    const float sp[3] = {0.5f, 0, 0.5f}, ep[3] = {0.5f, 0, 2.5f};
    std::vector<unsigned int> handles;
    for (int i = 0; i < 9; ++i)
        handles.push_back(queue.request(Cell(0, 0), Cell(0, 2), sp, ep, &filter));
    EXPECT_EQ(handles[0], 1u);
    EXPECT_EQ(handles[7], 8u);
    EXPECT_EQ(handles[8], 0u); // eight slots only
    EXPECT_EQ(queue.getRequestStatus(handles[0]), 0u);
    // Each update gets a limited search budget, so finishing may take several calls. The bound of
    // 20 makes a stuck queue fail the test instead of hanging it.
    for (int i = 0; i < 20 && queue.getRequestStatus(handles[7]) != DT_SUCCESS; ++i)
        queue.update(40);
    EXPECT_EQ(queue.getRequestStatus(handles[0]), DT_SUCCESS);

    dtPolyRef path[64];
    int n = 0;
    unsigned int stamp = 0;
    // The last argument is the capacity of path and must match the array. The search record is
    // optional, so null is passed for it.
    EXPECT_EQ(queue.getPathResult(handles[0], path, &n, &stamp, nullptr, 64), DT_SUCCESS);
    const std::vector<dtPolyRef> route = Route();
    EXPECT_EQ(std::vector<dtPolyRef>(path, path + n), route);
    // The stamp is the mesh's own, which lets a caller compare it with the mesh later.
    EXPECT_EQ(stamp, mesh->getTimeStamp());
    EXPECT_EQ(queue.getRequestStatus(handles[0]), DT_FAILURE); // read once
    EXPECT_EQ(queue.getPathResult(handles[0], path, &n, &stamp, nullptr, 64), DT_FAILURE);

    // The last one finished in the last update; the third update after
    // that frees it unread.
    queue.update(1000);
    queue.update(1000);
    EXPECT_EQ(queue.getRequestStatus(handles[7]), DT_SUCCESS);
    queue.update(1000);
    EXPECT_EQ(queue.getRequestStatus(handles[7]), DT_FAILURE);
    // The refused ninth request used up no number, so the next handle after 8 is 9.
    EXPECT_EQ(queue.request(Cell(0, 0), Cell(0, 2), sp, ep, &filter), 9u);
}

// A search record is a tree: every node's parent is an earlier-found node
// of the record, or none, and following parents always ends.
void ExpectSearchTree(const dtPathQueryInfo& info)
{
    ASSERT_GT(info.getNodeCount(), 0);
    int roots = 0;
    for (int i = 0; i < info.getNodeCount(); ++i)
    {
        const int parent = info.getNodeParent(i);
        ASSERT_GE(parent, -1);
        ASSERT_LT(parent, info.getNodeCount());
        roots += parent == -1 ? 1 : 0;
        int steps = 0;
        // A chain without a cycle visits each node at most once, so it takes no more steps than
        // there are nodes. With three nodes a cycle is stopped at step four, which the check below
        // then reports.
        for (int at = i; at != -1 && steps <= info.getNodeCount(); at = info.getNodeParent(at))
            ++steps;
        EXPECT_LE(steps, info.getNodeCount()) << "node " << i << " is on a parent cycle";
    }
    // Just one node has no parent, so every chain that ends does so at the same node.
    EXPECT_EQ(roots, 1);
}

TEST_F(CorridorFixture, QueueRecordsTheSearchOfARequestThatAsksForIt)
{
    dtPathQueue queue;
    ASSERT_TRUE(queue.init(64, 256, mesh.get()));
    const float sp[3] = {0.5f, 0, 0.5f}, ep[3] = {0.5f, 0, 2.5f};
    const unsigned int recorded = queue.request(Cell(0, 0), Cell(0, 2), sp, ep, &filter, true);
    const unsigned int plain = queue.request(Cell(0, 0), Cell(0, 2), sp, ep, &filter, false);
    // The plain request was made second, and the wait is for that one. The recorded one is checked
    // by the assertion on its result.
    for (int i = 0; i < 20 && queue.getRequestStatus(plain) != DT_SUCCESS; ++i)
        queue.update(40);
    dtPolyRef path[64];
    int n = 0;
    unsigned int stamp = 0;
    dtPathQueryInfo info;
    ASSERT_EQ(queue.getPathResult(recorded, path, &n, &stamp, &info, 64), DT_SUCCESS);
    ASSERT_FALSE(info.isEmpty());
    EXPECT_EQ(info.getStartRef(), Cell(0, 0));
    EXPECT_EQ(info.getEndRef(), Cell(0, 2));
    // The two ends differ only in z, so that is the coordinate that would show them swapped.
    EXPECT_EQ(info.getStartPos()[2], 0.5f);
    EXPECT_EQ(info.getEndPos()[2], 2.5f);
    ExpectSearchTree(info);
    dtPathQueryInfo none;
    // A record is passed in here too, but it stays empty because this request did not ask for one.
    ASSERT_EQ(queue.getPathResult(plain, path, &n, &stamp, &none, 64), DT_SUCCESS);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.getNodeCount(), 0);

    // The copy is the caller's: it outlives the queue's next use of the
    // slot.
    const int nodes = info.getNodeCount();
    // The same route backwards, so a record still tied to the queue would now show Cell(0, 2) as
    // its start.
    const unsigned int again = queue.request(Cell(0, 2), Cell(0, 0), ep, sp, &filter, true);
    for (int i = 0; i < 20 && queue.getRequestStatus(again) != DT_SUCCESS; ++i)
        queue.update(40);
    EXPECT_EQ(info.getNodeCount(), nodes);
    EXPECT_EQ(info.getStartRef(), Cell(0, 0));
}
} // namespace file_Tests_Runtime_Navigation_NavCorridorTests
