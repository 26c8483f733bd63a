// Local boundary, proximity grid and obstacle-avoidance sampling.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/Navigation/LocalSteering.h"
#include "Runtime/Navigation/NavMeshMath.h"
#include "Tests/Runtime/Navigation/NavTestMeshes.h"

namespace file_Tests_Runtime_Navigation_NavSteeringTests
{
TEST(NavSteeringTests, ProximityGridOneCellKeepsDuplicatesWiderBoxesDoNot)
{
    dtProximityGrid grid;
    ASSERT_TRUE(grid.init(64));
    grid.resetCellSize(1.0f, 1.0f);
    const float small[4] = {0.2f, 0.2f, 0.4f, 0.4f};
    grid.addItem(7, small);
    grid.addItem(7, small);
    const float wide[4] = {0.5f, 0.5f, 2.5f, 0.5f}; // cells (0,0) … (2,0)
    grid.addItem(3, wide);
    const float right[4] = {2.2f, 0.2f, 2.3f, 0.3f};
    grid.addItem(9, right);
    unsigned short ids[8];
    EXPECT_EQ(grid.queryItems(small, ids, 8, 0), 3); // 3, 7, 7: newest first, no duplicate check
    EXPECT_EQ(std::vector<unsigned short>(ids, ids + 3), (std::vector<unsigned short>{3, 7, 7}));
    // Across cells an id comes once (3 spans all three); only ids gathered
    // in earlier cells are checked, so 7 filed twice in one cell stays twice.
    const float all[4] = {0.1f, 0.1f, 2.9f, 0.9f};
    ASSERT_EQ(grid.queryItems(all, ids, 8, 0), 4);
    EXPECT_EQ(std::vector<unsigned short>(ids, ids + 4), (std::vector<unsigned short>{3, 7, 7, 9}));
    ASSERT_EQ(grid.queryItems(all, ids, 8, 1), 4); // x from the right
    EXPECT_EQ(std::vector<unsigned short>(ids, ids + 4), (std::vector<unsigned short>{9, 3, 7, 7}));
    EXPECT_EQ(grid.queryItems(all, ids, 2, 0), 2);
    // Far and NaN bounds stay in the grid's 16-bit cells.
    const float far[4] = {1e9f, std::nanf(""), 1e9f, 0.0f};
    grid.addItem(11, far);
    EXPECT_EQ(grid.queryItems(all, ids, 8, 0), 4);
    grid.resetCellSize(1.0f, 1.0f);
    EXPECT_EQ(grid.queryItems(all, ids, 8, 0), 0);
}

TEST(NavSteeringTests, ProximityGridCopyAnswersAsTheOriginalAndStaysItsOwn)
{
    dtProximityGrid grid;
    ASSERT_TRUE(grid.init(64));
    grid.resetCellSize(1.0f, 1.0f);
    const float boxes[][4] = {
        {0.2f, 0.2f, 0.4f, 0.4f}, {0.5f, 0.5f, 2.5f, 0.5f}, {2.2f, 0.2f, 2.3f, 0.3f}, {-3.0f, -1.0f, -2.5f, 1.5f}};
    for (unsigned short id = 0; id < 4; ++id)
        grid.addItem(static_cast<unsigned short>(10 + id), boxes[id]);

    // Into an empty grid, and into one of another size with items of its
    // own: both take the original's pool size and answer as it does.
    dtProximityGrid fresh, other;
    ASSERT_TRUE(other.init(8));
    other.resetCellSize(0.5f, 0.5f);
    other.addItem(99, boxes[0]);
    for (dtProximityGrid* copy : {&fresh, &other})
    {
        ASSERT_TRUE(copy->copyFrom(grid));
        EXPECT_EQ(copy->getItemCount(), grid.getItemCount());
        const float queries[][4] = {{0.1f, 0.1f, 2.9f, 0.9f}, {-4.0f, -2.0f, 3.0f, 2.0f}, {0.3f, 0.3f, 0.3f, 0.3f}};
        for (const auto& q : queries)
            for (int flags = 0; flags < 4; ++flags)
            {
                unsigned short a[16], b[16];
                const int n = grid.queryItems(q, a, 16, flags);
                ASSERT_EQ(copy->queryItems(q, b, 16, flags), n);
                EXPECT_EQ(std::vector<unsigned short>(a, a + n), std::vector<unsigned short>(b, b + n)) << flags;
            }
    }
    // The copy owns its cells: the original emptied, the copy still finds
    // its items.
    const float all[4] = {-4.0f, -2.0f, 3.0f, 2.0f};
    unsigned short ids[16];
    const int before = fresh.queryItems(all, ids, 16, 0);
    EXPECT_GT(before, 0);
    grid.resetCellSize(1.0f, 1.0f);
    EXPECT_EQ(grid.queryItems(all, ids, 16, 0), 0);
    EXPECT_EQ(fresh.queryItems(all, ids, 16, 0), before);

    // From a grid with no room: refused.
    dtProximityGrid none;
    EXPECT_FALSE(fresh.copyFrom(none));
}

TEST(NavSteeringTests, LocalBoundaryKeepsTheEightNearestWalls)
{
    dtLocalBoundary boundary;
    EXPECT_EQ(boundary.getCenter()[0], FLT_MAX);
    for (int i = 10; i >= 0; --i)
    {
        const float seg[6] = {static_cast<float>(i), 0, 0, static_cast<float>(i), 0, 1};
        boundary.addSegment(static_cast<float>(i), seg);
    }
    ASSERT_EQ(boundary.getSegmentCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(boundary.getSegmentDistance(i), static_cast<float>(i));

    navtest::GridMap map;
    map.rows = {"...", "..."};
    map.cellsPerTileX = 3;
    map.cellsPerTileZ = 2;
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh(navtest::BuildMesh(map), dtFreeNavMesh);
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query(dtAllocNavMeshQuery(mesh.get(), 64),
                                                                      dtFreeNavMeshQuery);
    const dtQueryFilter filter;
    const float pos[3] = {0.3f, 0, 0.5f};
    boundary.update(navtest::CellRef(*mesh, map, 0, 0), pos, 0.6f, query.get(), &filter);
    // Within 0.6: the -x wall at 0.3 and the -z wall at 0.5 of the agent's
    // cell, and the -x wall of the cell above it (corner at √0.34);
    // nearest first.
    ASSERT_EQ(boundary.getSegmentCount(), 3);
    EXPECT_NEAR(boundary.getSegmentDistance(0), 0.09f, 1e-6f);
    EXPECT_NEAR(boundary.getSegmentDistance(1), 0.25f, 1e-6f);
    EXPECT_NEAR(boundary.getSegmentDistance(2), 0.34f, 1e-6f);
    boundary.update(0, pos, 0.6f, query.get(), &filter);
    EXPECT_EQ(boundary.getSegmentCount(), 0);
    EXPECT_EQ(boundary.getCenter()[2], FLT_MAX);
}

TEST(NavSteeringTests, AWallAtADistanceThatIsNotANumberNeverGoesPastAFullBoundary)
{
    // An agent whose position is not a number (its transform was moved
    // there) measures every wall at NaN, which is below no kept distance.
    // The words after the boundary show any write past its list.
    struct Guarded
    {
        dtLocalBoundary boundary;
        float after[8];
    } guarded;
    for (float& word : guarded.after)
        word = 5.0f;
    for (int i = 0; i < 8; ++i)
    {
        const float seg[6] = {static_cast<float>(i), 0, 0, static_cast<float>(i), 0, 1};
        guarded.boundary.addSegment(static_cast<float>(i), seg);
    }
    const float wall[6] = {0, 0, 0, 0, 0, 1};
    guarded.boundary.addSegment(std::nanf(""), wall);
    ASSERT_EQ(guarded.boundary.getSegmentCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(guarded.boundary.getSegmentDistance(i), static_cast<float>(i));
    for (float word : guarded.after)
        EXPECT_EQ(word, 5.0f);
}

dtObstacleAvoidanceParams Params(unsigned char depth)
{
    dtObstacleAvoidanceParams p = {};
    p.velBias = 0.4f;
    p.weightDesVel = 2.0f;
    p.weightCurVel = 0.75f;
    p.weightSide = 0.75f;
    p.weightToi = 2.5f;
    p.horizTime = 2.5f;
    p.adaptiveDivs = 7;
    p.adaptiveRings = 2;
    p.adaptiveDepth = depth;
    return p;
}

TEST(NavSteeringTests, TouchingAWallGivesZeroTimeOnlyWhenMovingIntoIt)
{
    dtObstacleAvoidanceQuery q;
    // Oriented as the mesh emits a wall on the -z side of the walkable area.
    const float p[3] = {1, 0, 0}, qq[3] = {-1, 0, 0};
    q.addSegment(p, qq);
    const float pos[3] = {0, 0, 0.001f}, zero[3] = {0, 0, 0};
    const dtObstacleAvoidanceParams params = Params(1);
    q.prepare(pos, zero, 1.0f, &params);
    ASSERT_TRUE(q.getSegment(0).touch);
    const float into[3] = {0, 0, -1}, away[3] = {0, 0, 1};
    const float toiInto = q.processSample(into, 0, pos, 0.5f, zero, zero, zero);
    const float toiAway = q.processSample(away, 0, pos, 0.5f, zero, zero, zero);
    // Same speed penalties both ways; the wall adds weightToi / 0.1 into it
    // and weightToi / 1.1 away from it.
    EXPECT_NEAR(toiInto - toiAway, 2.5f / 0.1f - 2.5f / 1.1f, 1e-4f);
}

TEST(NavSteeringTests, OverlappingCirclesCountHalfTheOverlapAsTime)
{
    dtObstacleAvoidanceQuery q;
    const float other[3] = {0.5f, 0, 0}, zero[3] = {0, 0, 0};
    q.addCircle(other, 0.5f, 1.0f, zero, zero);
    const float pos[3] = {0, 0, 0};
    const dtObstacleAvoidanceParams params = Params(1);
    q.prepare(pos, zero, 1.0f, &params);
    const float v[3] = {1, 0, 0};
    // s = 0.5, r = 1, a = 1: htmin = 0.5 - sqrt(0.25 + 0.75) = -0.5, so 0.25.
    const float penalty = q.processSample(v, 0, pos, 0.5f, zero, zero, zero);
    const float side = dtClamp(dtMin(1.0f * 0.5f + 0.5f, 0.0f), 0.0f, 1.0f);
    const float expected = 2.0f * 1.0f + 0.75f * 1.0f + 0.75f * side + 2.5f / (0.25f / 2.5f + 0.1f);
    EXPECT_NEAR(penalty, expected, 1e-4f);
}

TEST(NavSteeringTests, SamplingSteersAroundAnAgentAheadAndKeepsItsLimits)
{
    dtObstacleAvoidanceQuery q;
    const float pos[3] = {0, 0, 0}, vel[3] = {1, 0, 0}, dvel[3] = {1, 0, 0}, zero[3] = {0, 0, 0};
    float nvel[3];
    const dtObstacleAvoidanceParams params = Params(3);
    EXPECT_EQ(q.sampleVelocityAdaptive(pos, 0.5f, 1.0f, vel, dvel, zero, nvel, &params), 0);
    EXPECT_EQ(nvel[0], 1.0f); // nothing near: the desired velocity

    const float ahead[3] = {1.2f, 0, 0}, toward[3] = {-1, 0, 0};
    q.addCircle(ahead, 0.5f, 0.5f, toward, toward);
    for (int i = 0; i < 8; ++i)
        q.addCircle(ahead, 0.5f, 0.5f, toward, toward);
    EXPECT_EQ(q.getObstacleCircleCount(), 8);
    const int samples = q.sampleVelocityAdaptive(pos, 0.5f, 1.0f, vel, dvel, zero, nvel, &params);
    EXPECT_GT(samples, 0);
    EXPECT_LE(samples, 3 * 15);
    EXPECT_LE(dtSqr(nvel[0]) + dtSqr(nvel[2]), dtSqr(1.001f));
    EXPECT_GT(std::fabs(nvel[2]), 0.1f); // turns aside rather than straight on

    const dtObstacleAvoidanceParams flat = Params(0);
    EXPECT_EQ(q.sampleVelocityAdaptive(pos, 0.5f, 1.0f, vel, dvel, zero, nvel, &flat), 0);
    EXPECT_NEAR(nvel[0], 0.4f, 1e-6f);
    EXPECT_EQ(nvel[2], 0.0f);
}
} // namespace file_Tests_Runtime_Navigation_NavSteeringTests
