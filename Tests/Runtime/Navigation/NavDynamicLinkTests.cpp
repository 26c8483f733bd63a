// Run-time off-mesh links: a path between two islands goes over the link,
// one-way links are one-way, removal and tile removal leave no link
// behind, and failures change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Navigation/NavMeshMath.h"
#include "Runtime/Navigation/NavMeshQuery.h"
#include "Tests/Runtime/Navigation/NavTestMeshes.h"

namespace file_Tests_Runtime_Navigation_NavDynamicLinkTests
{
struct MeshDeleter
{
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryDeleter
{
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

// Two islands, one per tile, with a wall along the left tile's last column.
class DynamicLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        map.rows.assign(3, "....#.....");
        map.cellsPerTileX = 5;
        map.cellsPerTileZ = 3;
        mesh.reset(navtest::BuildMesh(map));
        ASSERT_NE(mesh, nullptr);
        query.reset(dtAllocNavMeshQuery(mesh.get(), 256));
        ASSERT_NE(query, nullptr);
    }

    dtPolyRef Cell(int x, int z) const { return navtest::CellRef(*mesh, map, x, z); }

    // The whole search from cell a to cell b.
    std::vector<dtPolyRef> Path(int ax, int bx, dtStatus* status = nullptr, int z = 1) const
    {
        float a[3], b[3];
        navtest::CellCenter(map, ax, z, a);
        navtest::CellCenter(map, bx, z, b);
        std::vector<dtPolyRef> path(64);
        int n = 0;
        dtStatus s = query->initSlicedFindPath(Cell(ax, z), Cell(bx, z), a, b, &filter);
        if (dtStatusInProgress(s))
            s = query->updateSlicedFindPath(1 << 20, nullptr);
        s = query->finalizeSlicedFindPath(path.data(), &n, 64);
        if (status != nullptr)
            *status = s;
        path.resize(static_cast<size_t>(n));
        return path;
    }

    // A link from the middle of cell 3 to the middle of cell 5, row 1.
    dtPolyRef AddBridge(bool bidirectional, unsigned char area = 0)
    {
        const float a[3] = {3.5f, 0, 1.5f}, b[3] = {5.5f, 0, 1.5f};
        return mesh->AddDynamicOffMeshLink(a, b, 77, bidirectional, area);
    }

    static bool Contains(const std::vector<dtPolyRef>& path, dtPolyRef ref)
    {
        for (dtPolyRef r : path)
            if (r == ref)
                return true;
        return false;
    }

    navtest::GridMap map;
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    dtQueryFilter filter;
};

TEST_F(DynamicLinkTest, PathBetweenIslandsGoesOverTheLink)
{
    dtStatus status = 0;
    Path(0, 9, &status);
    ASSERT_TRUE(dtStatusDetail(status, DT_PARTIAL_RESULT)); // no way across yet

    const unsigned int stamp = mesh->getTimeStamp();
    const dtPolyRef link = AddBridge(true);
    ASSERT_NE(link, 0u);
    EXPECT_GT(mesh->getTimeStamp(), stamp);
    // The link is its start tile's reference past the tile's polygons.
    EXPECT_EQ(mesh->getTileByRef(link), mesh->getTileAt(0, 0, 0));
    EXPECT_FALSE(mesh->isValidPolyRef(link));
    const dtDynamicOffMeshLinkData* record = mesh->GetDynamicOffMeshLinkData(link);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->side, 0); // the end lies in the tile towards +x
    EXPECT_FLOAT_EQ(record->rad, 0.4f);
    EXPECT_EQ(record->instanceID, 77);
    EXPECT_EQ(record->flags, 1u);
    EXPECT_EQ(record->costOverride, -1.0f);
    int id = 0;
    EXPECT_EQ(mesh->getOffMeshLinkInstanceIDByRef(link, &id), DT_SUCCESS);
    EXPECT_EQ(id, 77);

    const std::vector<dtPolyRef> path = Path(0, 9, &status);
    EXPECT_EQ(status, DT_SUCCESS);
    // cells 0..3, the link, cells 5..9
    ASSERT_EQ(path.size(), 10u);
    EXPECT_EQ(path[3], Cell(3, 1));
    EXPECT_EQ(path[4], link);
    EXPECT_EQ(path[5], Cell(5, 1));
    EXPECT_EQ(path.back(), Cell(9, 1));

    // The straight path turns at the link's start, marked as a link corner.
    float sp[3], ep[3];
    navtest::CellCenter(map, 0, 1, sp);
    navtest::CellCenter(map, 9, 1, ep);
    float corners[16 * 3];
    unsigned char flags[16];
    dtPolyRef refs[16];
    int n = 0;
    ASSERT_TRUE(dtStatusSucceed(query->findStraightPath(sp, ep, path.data(), static_cast<int>(path.size()),
                                                        corners, flags, refs, &n, 16)));
    int linkCorner = -1;
    for (int i = 0; i < n; ++i)
        if (flags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION)
            linkCorner = i;
    ASSERT_NE(linkCorner, -1);
    EXPECT_EQ(refs[linkCorner], link);
    EXPECT_FLOAT_EQ(corners[linkCorner * 3 + 0], 3.5f);
    EXPECT_FLOAT_EQ(corners[linkCorner * 3 + 2], 1.5f);

    // Crossing the link: its ends in the direction of travel.
    float a[3], b[3];
    ASSERT_EQ(mesh->getOffMeshConnectionPolyEndPoints(Cell(3, 1), link, a, b), DT_SUCCESS);
    EXPECT_FLOAT_EQ(a[0], 3.5f);
    EXPECT_FLOAT_EQ(b[0], 5.5f);
    ASSERT_EQ(mesh->getOffMeshConnectionPolyEndPoints(Cell(5, 1), link, a, b), DT_SUCCESS);
    EXPECT_FLOAT_EQ(a[0], 5.5f);
    EXPECT_FLOAT_EQ(b[0], 3.5f);
    EXPECT_TRUE(dtStatusFailed(mesh->getOffMeshConnectionPolyEndPoints(Cell(0, 1), link, a, b)));

    EXPECT_TRUE(mesh->IsPolyConnectedToDynamicOffMeshLink(Cell(3, 1), link));
    EXPECT_FALSE(mesh->IsPolyConnectedToDynamicOffMeshLink(Cell(2, 1), link));
    EXPECT_TRUE(mesh->IsPolyConnectedToDynamicOffMeshLink(Cell(2, 1), Cell(3, 1)));
}

TEST_F(DynamicLinkTest, OneWayLinkCarriesOneWayOnly)
{
    const dtPolyRef link = AddBridge(false);
    ASSERT_NE(link, 0u);
    dtStatus status = 0;
    EXPECT_TRUE(Contains(Path(0, 9, &status), link));
    EXPECT_EQ(status, DT_SUCCESS);
    const std::vector<dtPolyRef> back = Path(9, 0, &status);
    EXPECT_TRUE(dtStatusDetail(status, DT_PARTIAL_RESULT));
    EXPECT_FALSE(Contains(back, link));
    const dtMeshTile* endTile = mesh->getTileAt(1, 0, 0);
    EXPECT_EQ(mesh->GetFirstDynamicLink(endTile, Cell(5, 1)), nullptr);

    mesh->RemoveDynamicOffMeshLink(link);
    const dtPolyRef both = AddBridge(true);
    EXPECT_TRUE(Contains(Path(9, 0, &status), both));
    EXPECT_EQ(status, DT_SUCCESS);
}

TEST_F(DynamicLinkTest, CostOverrideAndAreaSteerTheSearch)
{
    const dtPolyRef link = AddBridge(true);
    ASSERT_NE(link, 0u);
    EXPECT_EQ(dtNavMeshQuery::GetCostModifier(mesh.get(), &filter, link), 1.0f);
    ASSERT_EQ(mesh->setOffMeshPolyCostOverride(link, -5.0f), DT_SUCCESS);
    EXPECT_EQ(mesh->GetDynamicOffMeshLinkData(link)->costOverride, -1.0f);
    ASSERT_EQ(mesh->setOffMeshPolyCostOverride(link, 0.0f), DT_SUCCESS);
    EXPECT_EQ(dtNavMeshQuery::GetCostModifier(mesh.get(), &filter, link), 0.0f);
    ASSERT_EQ(mesh->setOffMeshPolyCostOverride(link, std::numeric_limits<float>::quiet_NaN()), DT_SUCCESS);
    EXPECT_EQ(mesh->GetDynamicOffMeshLinkData(link)->costOverride, -1.0f);

    // A filter that leaves out the link's area finds no way across.
    dtQueryFilter noDefault;
    noDefault.setIncludeFlags(~1u);
    EXPECT_FALSE(query->passRef(link, &noDefault));
    EXPECT_TRUE(query->passRef(link, &filter));
    // An area past the table makes a link no filter lets through, and its
    // cost is never read from the table.
    const float a[3] = {3.5f, 0, 0.5f}, b[3] = {5.5f, 0, 0.5f};
    const dtPolyRef odd = mesh->AddDynamicOffMeshLink(a, b, 0, true, 200);
    ASSERT_NE(odd, 0u);
    EXPECT_FALSE(query->passRef(odd, &filter));
    EXPECT_EQ(dtNavMeshQuery::GetCostModifier(mesh.get(), &filter, odd), std::numeric_limits<float>::max());
    // Neither a polygon nor a link.
    EXPECT_EQ(dtNavMeshQuery::GetCostModifier(mesh.get(), &filter, link + 30), std::numeric_limits<float>::max());
}

TEST_F(DynamicLinkTest, RemovedLinksLeaveNothingBehindAndTheirSlotsAreReused)
{
    const dtPolyRef link = AddBridge(true);
    ASSERT_NE(link, 0u);
    mesh->RemoveDynamicOffMeshLink(link);
    // A stale reference removed again must not free its record twice.
    mesh->RemoveDynamicOffMeshLink(link);
    dtStatus status = 0;
    EXPECT_FALSE(Contains(Path(0, 9, &status), link));
    EXPECT_TRUE(dtStatusDetail(status, DT_PARTIAL_RESULT));
    EXPECT_EQ(mesh->GetFirstDynamicLink(mesh->getTileAt(0, 0, 0), Cell(3, 1)), nullptr);
    EXPECT_EQ(mesh->GetFirstDynamicLink(mesh->getTileAt(1, 0, 0), Cell(5, 1)), nullptr);

    // Two new links get two records, the freed one first.
    const float a[3] = {3.5f, 0, 0.5f}, b[3] = {5.5f, 0, 0.5f};
    const dtPolyRef first = AddBridge(true);
    const dtPolyRef second = mesh->AddDynamicOffMeshLink(a, b, 1, true, 0);
    EXPECT_EQ(first, link);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);

    // Many links grow the stores past their first capacity.
    std::vector<dtPolyRef> more;
    for (int i = 0; i < 12; ++i)
        more.push_back(AddBridge(true));
    for (dtPolyRef r : more)
        EXPECT_NE(r, 0u);
    for (dtPolyRef r : more)
        mesh->RemoveDynamicOffMeshLink(r);
    EXPECT_TRUE(Contains(Path(0, 9), first));
    EXPECT_TRUE(Contains(Path(9, 0), first) || Contains(Path(9, 0), second));

    // Clearing drops every link; new ones can be made after.
    mesh->ClearDynamicOffMeshLinks();
    Path(0, 9, &status);
    EXPECT_TRUE(dtStatusDetail(status, DT_PARTIAL_RESULT));
    const dtPolyRef again = AddBridge(true);
    EXPECT_TRUE(Contains(Path(9, 0), again));
}

TEST_F(DynamicLinkTest, RemovingATileDropsTheLinksOfItsNeighbours)
{
    const dtPolyRef link = AddBridge(true);
    ASSERT_NE(link, 0u);
    const dtMeshTile* endTile = mesh->getTileAt(1, 0, 0);
    ASSERT_NE(mesh->GetFirstDynamicLink(endTile, Cell(5, 1)), nullptr);

    // The start tile goes and comes back in the same slot with a new salt.
    const dtMeshTile* startTile = mesh->getTileAt(0, 0, 0);
    const dtTileRef startRef = mesh->getTileRef(startTile);
    ASSERT_EQ(mesh->removeTile(startRef, nullptr, nullptr), DT_SUCCESS);
    EXPECT_EQ(mesh->GetDynamicOffMeshLinkData(link), nullptr);
    EXPECT_EQ(mesh->GetFirstDynamicLink(endTile, Cell(5, 1)), nullptr);
    std::vector<unsigned char> data = navtest::BuildTile(map, 0, 0);
    unsigned char* copy = static_cast<unsigned char*>(dtAlloc(data.size()));
    std::memcpy(copy, data.data(), data.size());
    ASSERT_EQ(mesh->addTile(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA, 0, nullptr), DT_SUCCESS);
    dtStatus status = 0;
    Path(9, 0, &status);
    EXPECT_TRUE(dtStatusDetail(status, DT_PARTIAL_RESULT));
    const dtPolyRef again = AddBridge(true);
    ASSERT_NE(again, 0u);
    EXPECT_NE(again, link);
    EXPECT_TRUE(Contains(Path(9, 0), again));
}

TEST_F(DynamicLinkTest, LinksThatCannotLandAreRefusedAndChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float start[3];
        float end[3];
    } cases[] = {
        {"start inside the wall", {4.5f, 0, 1.5f}, {5.5f, 0, 1.5f}},
        {"end too high above the mesh", {3.5f, 0, 1.5f}, {5.5f, 3.0f, 1.5f}},
        {"end past the mesh", {3.5f, 0, 1.5f}, {25.5f, 0, 1.5f}},
        {"start outside every tile", {-20.0f, 0, 1.5f}, {5.5f, 0, 1.5f}},
        {"not a number", {nan, 0, 1.5f}, {5.5f, 0, 1.5f}},
        {"infinite end", {3.5f, 0, 1.5f}, {std::numeric_limits<float>::infinity(), 0, 1.5f}},
    };
    const unsigned int stamp = mesh->getTimeStamp();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mesh->AddDynamicOffMeshLink(c.start, c.end, 1, true, 0), 0u);
    }
    EXPECT_EQ(mesh->getTimeStamp(), stamp);
    // The failures took no record: the first real link gets the first one.
    const dtPolyRef link = AddBridge(true);
    const dtMeshTile* startTile = mesh->getTileAt(0, 0, 0);
    EXPECT_EQ(link, mesh->getPolyRefBase(startTile) | static_cast<dtPolyRef>(startTile->header->polyCount));
    // A link whose end lies in its own tile lands there.
    const float a[3] = {0.5f, 0, 0.5f}, b[3] = {2.5f, 0, 2.5f};
    const dtPolyRef local = mesh->AddDynamicOffMeshLink(a, b, 1, true, 0);
    ASSERT_NE(local, 0u);
    EXPECT_EQ(mesh->GetDynamicOffMeshLinkData(local)->side, 0xff);

    // A mesh with no tiles answers every link with 0.
    std::unique_ptr<dtNavMesh, MeshDeleter> empty(dtAllocNavMesh());
    std::vector<unsigned char> set = navtest::MakeTileSet(map, 2, 1);
    const int zero = 0;
    std::memcpy(set.data() + 8, &zero, 4);
    ASSERT_EQ(empty->initTiles(set.data(), static_cast<int>(set.size())), DT_SUCCESS);
    EXPECT_EQ(empty->AddDynamicOffMeshLink(a, b, 1, true, 0), 0u);
}
} // namespace file_Tests_Runtime_Navigation_NavDynamicLinkTests
