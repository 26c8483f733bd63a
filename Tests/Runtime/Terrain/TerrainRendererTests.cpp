// The quad tree of the terrain renderer: its size, the error-bound choice,
// the one-level transitions inside a terrain and across terrains, edge
// masks, and heights read across terrain borders.
#include <cfloat>
#include <cmath>
#include <limits>
#include <map>

#include "Runtime/Terrain/TerrainRenderer.h"
#include "Tests/Runtime/Terrain/TerrainTestSupport.h"

namespace
{
const Vector3f kFarAway(1.0e5f, 1.0e5f, 1.0e5f);

// The level of the drawn node over every finest cell, or -1 where none is.
std::vector<std::vector<int>> DrawnLevels(const TerrainRenderer& renderer)
{
    const int side = 1 << renderer.GetLevels();
    std::vector<std::vector<int>> levels(side, std::vector<int>(side, -1));
    for (const QuadTreeNode& node : renderer.GetNodes())
    {
        if (node.visibility != QuadTreeNode::kDrawn)
            continue;
        const int span = 1 << node.level;
        for (int i = 0; i < span; ++i)
            for (int j = 0; j < span; ++j)
            {
                int& cell = levels[node.x * span + i][node.y * span + j];
                EXPECT_EQ(cell, -1) << "two drawn nodes over one cell";
                cell = node.level;
            }
    }
    return levels;
}

// Every finest cell is drawn once and neighbouring cells differ by at most
// one level.
void ExpectOneLevelTransitions(const std::vector<std::vector<int>>& levels)
{
    const int side = static_cast<int>(levels.size());
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
        {
            ASSERT_GE(levels[x][y], 0) << x << "," << y;
            if (x + 1 < side)
            {
                EXPECT_LE(std::abs(levels[x][y] - levels[x + 1][y]), 1) << x << "," << y;
            }
            if (y + 1 < side)
            {
                EXPECT_LE(std::abs(levels[x][y] - levels[x][y + 1]), 1) << x << "," << y;
            }
        }
}

std::map<int, int> DrawnPerLevel(const TerrainRenderer& renderer)
{
    std::map<int, int> counts;
    for (const QuadTreeNode& node : renderer.GetNodes())
        if (node.visibility == QuadTreeNode::kDrawn)
            ++counts[node.level];
    return counts;
}
}

class TerrainRendererTest : public TerrainTest
{
protected:
    // A flat terrain (every error 0) of 16 · 2^levels + 1 samples a side,
    // 1 unit apart, with the listed patches marked for recomputation (+∞),
    // which makes them split down to the finest allowed level.
    TerrainData& MakeTerrain(int levels, std::initializer_list<std::array<int, 3>> invalid = {})
    {
        TerrainData& terrain = *NewObject<TerrainData>();
        const int side = (16 << levels) + 1;
        Heightmap& map = terrain.GetHeightmap();
        map.SetHeights(side, MakeHeights(side, [](int, int) { return 100; }), Vector3f(1.0f, 50.0f, 1.0f));
        for (const auto& patch : invalid)
            map.m_PrecomputedError[map.GetPatchIndex(patch[0], patch[1], patch[2])] =
                std::numeric_limits<float>::infinity();
        return terrain;
    }
};

TEST_F(TerrainRendererTest, TreeHoldsEveryPatchWithTheRootLast)
{
    TerrainRenderer single(0, PPtr<TerrainData>(&MakeTerrain(0)), Vector3f::zero, -1);
    EXPECT_EQ(single.GetNodes().size(), 1u);
    TerrainRenderer five(0, PPtr<TerrainData>(&MakeTerrain(5)), Vector3f(10.0f, 0.0f, 20.0f), -1);
    ASSERT_EQ(five.GetNodes().size(), 1365u);
    EXPECT_EQ(five.GetNodes().back().level, 5);
    const QuadTreeNode* node = five.GetNode(3, 7, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node - five.GetNodes().data(), 3 + 7 * 32);
    // World bounds are the patch box moved by the terrain position.
    EXPECT_FLOAT_EQ(node->worldBounds.GetMin().x, 10.0f + 48.0f);
    EXPECT_FLOAT_EQ(node->worldBounds.GetMin().z, 20.0f + 112.0f);
    EXPECT_EQ(node->edgeMask, -1);
    EXPECT_EQ(five.GetNode(0, 0, 6), nullptr);
    EXPECT_EQ(five.GetNode(-1, 0, 0), nullptr);
    EXPECT_EQ(five.GetNode(32, 0, 0), nullptr);

    // A terrain whose heights were dropped as damaged has no tree.
    TerrainData& empty = *NewObject<TerrainData>();
    TerrainRenderer none(0, PPtr<TerrainData>(&empty), Vector3f::zero, -1);
    EXPECT_TRUE(none.GetNodes().empty());
    none.CalculateLod(Vector3f::zero, 0, 1.0f, 0.0f);
    none.RenderStep2();
}

TEST_F(TerrainRendererTest, LodScaleAndBoxDistance)
{
    // h / (2 · pixelError · tan(fov / 2)) = 600 / (10 · tan 30°).
    EXPECT_NEAR(TerrainRenderer::CalculateLodScale(60.0f, 600.0f, 0.3f, 5.0f), 103.923f, 1e-3f);
    EXPECT_TRUE(std::isinf(TerrainRenderer::CalculateLodScale(60.0f, 600.0f, 0.3f, 0.0f)));
    const AABB box(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 1.0f));
    EXPECT_EQ(TerrainRenderer::CalculateSqrDistance(Vector3f(0.5f, -1.0f, 0.9f), box), 0.0f);
    EXPECT_FLOAT_EQ(TerrainRenderer::CalculateSqrDistance(Vector3f(4.0f, 1.0f, -5.0f), box), 9.0f + 16.0f);
}

TEST_F(TerrainRendererTest, ErrorBoundChoosesTheDrawnLevel)
{
    struct Case
    {
        const char* name;
        float error;  // of the root of a one-level terrain
        Vector3f camera;
        float scale;
        int finest;
        std::map<int, int> drawn;
    };
    // The root's box is x, z 0..32; the camera 10 units beyond x = 32 is at
    // squared distance 100: an error of 2 at scale 4 (e = 8, 64 < 100) is
    // drawn, at scale 6 (e = 12, 144 > 100) it splits.
    const Case cases[] = {
        {"error below the bound", 2.0f, {42.0f, 0.0f, 16.0f}, 4.0f, 0, {{1, 1}}},
        {"error above the bound", 2.0f, {42.0f, 0.0f, 16.0f}, 6.0f, 0, {{0, 4}}},
        {"camera inside the box", 0.5f, {16.0f, 0.0f, 16.0f}, 1.0f, 0, {{0, 4}}},
        {"finest level stops the split", 2.0f, {16.0f, 0.0f, 16.0f}, 6.0f, 1, {{1, 1}}},
        {"infinite scale", 0.0f, {42.0f, 0.0f, 16.0f}, std::numeric_limits<float>::infinity(), 0, {{0, 4}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TerrainData& terrain = MakeTerrain(1);
        Heightmap& map = terrain.GetHeightmap();
        map.m_PrecomputedError[map.GetPatchIndex(0, 0, 1)] = c.error;
        TerrainRenderer renderer(0, PPtr<TerrainData>(&terrain), Vector3f::zero, -1);
        renderer.CalculateLod(c.camera, c.finest, c.scale, 0.0f);
        EXPECT_EQ(DrawnPerLevel(renderer), c.drawn);
    }
}

TEST_F(TerrainRendererTest, InvalidPatchesSplitToTheFinestAllowedLevel)
{
    TerrainData& terrain = MakeTerrain(2, {{0, 0, 2}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}});
    TerrainRenderer renderer(0, PPtr<TerrainData>(&terrain), Vector3f::zero, -1);
    renderer.CalculateLod(kFarAway, 0, 1.0f, 0.0f);
    EXPECT_EQ(DrawnPerLevel(renderer), (std::map<int, int>{{0, 16}}));
    renderer.CalculateLod(kFarAway, 1, 1.0f, 0.0f);
    EXPECT_EQ(DrawnPerLevel(renderer), (std::map<int, int>{{1, 4}}));
}

TEST_F(TerrainRendererTest, BasemapDistanceSetsTheNearFlag)
{
    TerrainData& terrain = MakeTerrain(1, {{0, 0, 1}});
    TerrainRenderer renderer(0, PPtr<TerrainData>(&terrain), Vector3f::zero, -1);
    // The camera over patch (0, 0); patch (1, 1) is 16·√2 away.
    renderer.CalculateLod(Vector3f(8.0f, 0.0f, 8.0f), 0, 1.0f, 100.0f);
    EXPECT_TRUE(renderer.GetNode(0, 0, 0)->flags & QuadTreeNode::kNear);
    EXPECT_FALSE(renderer.GetNode(1, 1, 0)->flags & QuadTreeNode::kNear);
    renderer.CalculateLod(Vector3f(8.0f, 0.0f, 8.0f), 0, 1.0f, 0.0f);
    EXPECT_FALSE(renderer.GetNode(0, 0, 0)->flags & QuadTreeNode::kNear);
    renderer.CalculateLod(Vector3f(8.0f, 0.0f, 8.0f), 0, 1.0f, FLT_MAX);
    EXPECT_TRUE(renderer.GetNode(1, 1, 0)->flags & QuadTreeNode::kNear);
}

TEST_F(TerrainRendererTest, TransitionsSplitCoarseNeighboursToOneLevel)
{
    // Root, (0, 0, 2) and (1, 0, 1) split: the finest nodes (2..3, 0..1)
    // sit beside (1, 0, 2), two levels coarser, which must split.
    TerrainData& terrain = MakeTerrain(3, {{0, 0, 3}, {0, 0, 2}, {1, 0, 1}});
    TerrainRenderer renderer(0, PPtr<TerrainData>(&terrain), Vector3f::zero, -1);
    renderer.CalculateLod(kFarAway, 0, 1.0f, 0.0f);
    EXPECT_EQ(renderer.GetNode(1, 0, 2)->visibility, QuadTreeNode::kDrawn);
    renderer.RenderStep2();
    EXPECT_EQ(renderer.GetNode(1, 0, 2)->visibility, QuadTreeNode::kSplit);
    EXPECT_EQ(DrawnPerLevel(renderer), (std::map<int, int>{{0, 4}, {1, 7}, {2, 2}}));
    ExpectOneLevelTransitions(DrawnLevels(renderer));

    // Right of (3, 0, 0) the finer area ends: stitched on that side only;
    // the bottom is the terrain border, full resolution.
    const int mask = renderer.CalculateEdgeMask(*renderer.GetNode(3, 0, 0));
    EXPECT_EQ(mask, 1 | 4 | 8);
    // Left of (2, 0, 0) lies (0, 0, 1), one level coarser.
    EXPECT_EQ(renderer.CalculateEdgeMask(*renderer.GetNode(2, 0, 0)), 2 | 4 | 8);
    // A rerun of both steps chooses the same.
    renderer.CalculateLod(kFarAway, 0, 1.0f, 0.0f);
    renderer.RenderStep2();
    EXPECT_EQ(DrawnPerLevel(renderer), (std::map<int, int>{{0, 4}, {1, 7}, {2, 2}}));
}

TEST_F(TerrainRendererTest, TransitionsReachIntoTheNeighbouringTerrain)
{
    // Left terrain: fine along its right border; right terrain: one root.
    TerrainData& leftData = MakeTerrain(2, {{0, 0, 2}, {1, 0, 1}, {1, 1, 1}});
    TerrainData& rightData = MakeTerrain(2);
    TerrainRenderer left(0, PPtr<TerrainData>(&leftData), Vector3f::zero, -1);
    TerrainRenderer right(0, PPtr<TerrainData>(&rightData), Vector3f(64.0f, 0.0f, 0.0f), -1);
    left.CalculateLod(kFarAway, 0, 1.0f, 0.0f);
    right.CalculateLod(kFarAway, 0, 1.0f, 0.0f);
    left.SetNeighbors(nullptr, nullptr, &right, nullptr);
    right.SetNeighbors(&left, nullptr, nullptr, nullptr);
    EXPECT_EQ(left.GetNode(4, 0, 0), &right.GetNodes()[0]);
    left.RenderStep2();
    right.RenderStep2();
    // The right root split; its nodes along the shared edge are level 1.
    EXPECT_EQ(right.GetNode(0, 0, 2)->visibility, QuadTreeNode::kSplit);
    EXPECT_EQ(right.GetNode(0, 0, 1)->visibility, QuadTreeNode::kDrawn);
    EXPECT_EQ(right.GetNode(0, 1, 1)->visibility, QuadTreeNode::kDrawn);
    // Across the border the left terrain's finest nodes stitch to them.
    EXPECT_EQ(left.CalculateEdgeMask(*left.GetNode(3, 0, 0)) & 2, 0);
    // Without the neighbour the border side is full resolution.
    left.SetNeighbors(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(left.CalculateEdgeMask(*left.GetNode(3, 0, 0)) & 2, 2);
}

TEST_F(TerrainRendererTest, HeightsAcrossBordersComeFromTheNeighbours)
{
    TerrainData& own = *NewObject<TerrainData>();
    own.GetHeightmap().SetHeights(17, MakeHeights(17, [](int x, int y) { return 1000 + 10 * x + y; }),
                                  Vector3f(1.0f, 32766.0f, 1.0f));
    TerrainData& leftData = *NewObject<TerrainData>();
    leftData.GetHeightmap().SetHeights(33, MakeHeights(33, [](int x, int y) { return 100 * x + y; }),
                                       Vector3f(1.0f, 32766.0f, 1.0f));
    TerrainData& bottomData = *NewObject<TerrainData>();
    bottomData.GetHeightmap().SetHeights(17, MakeHeights(17, [](int x, int y) { return 5000 + 10 * x + y; }),
                                         Vector3f(1.0f, 32766.0f, 1.0f));
    TerrainRenderer renderer(0, PPtr<TerrainData>(&own), Vector3f::zero, -1);
    TerrainRenderer leftRenderer(0, PPtr<TerrainData>(&leftData), Vector3f::zero, -1);
    TerrainRenderer bottomRenderer(0, PPtr<TerrainData>(&bottomData), Vector3f::zero, -1);
    renderer.SetNeighbors(&leftRenderer, nullptr, nullptr, &bottomRenderer);
    const Heightmap& map = own.GetHeightmap();
    // x = −1 reads the left map's second-to-last column.
    EXPECT_FLOAT_EQ(map.GetHeightRespectingNeighbors(-1, 5, &renderer), 100.0f * 31 + 5);
    EXPECT_FLOAT_EQ(map.GetHeightRespectingNeighbors(3, -1, &renderer), 5000.0f + 30 + 15);
    // Without neighbours, or with a null renderer, the own edge clamps.
    EXPECT_FLOAT_EQ(map.GetHeightRespectingNeighbors(-1, 5, nullptr), 1005.0f);
    EXPECT_FLOAT_EQ(map.GetHeightRespectingNeighbors(17, 5, &renderer), 1165.0f);
    // A neighbour whose terrain data is gone counts as none.
    DestroySingleObject(&leftData);
    EXPECT_FLOAT_EQ(map.GetHeightRespectingNeighbors(-1, 5, &renderer), 1005.0f);
    // Edge normals see the neighbour: the bottom terrain is higher.
    EXPECT_GT(map.CalculateNormalSobelRespectingNeighbors(3, 0, &renderer).z,
              map.CalculateNormalSobel(3, 0).z);
}
