// Terrain patches drawn through a camera on the device: a fine patch beside
// a coarser one shows no crack when its side is stitched, while the same
// patches with full-resolution sides let the background through.
#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Tests/Runtime/Camera/RenderTestSupport.h"

namespace
{
class TerrainSeamRenderingTest : public RenderSceneTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Objects = std::make_unique<CameraObjectModel>();
        StartObjects();
        QuadTreeNodeRenderer::StaticInitialize();
        m_Red = MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(1, 0, 0, 1));
    }
    void TearDown() override
    {
        m_Renderer.reset();
        if (m_Camera != nullptr)
            m_Camera->GetIntermediateRenderers().Clear();
        if (m_Objects != nullptr)
            StopObjects();
        m_Objects.reset();
        QuadTreeNodeRenderer::StaticDestroy();
        GLESDeviceTest::TearDown();
    }

    // 65 × 65 samples 0.25 apart, 4 high. Sample rows 0..31 at x = 32 dip
    // to 0 on odd y, where only a fine patch has vertices: the fine patches
    // (x 0..8, z 0..8) meet the coarse patch (x 8..16, z 0..8) there.
    TerrainData& MakeSeamTerrain(bool dips)
    {
        TerrainData& terrain = *m_Objects->Make<TerrainData>();
        Heightmap& map = terrain.GetHeightmap();
        std::vector<int16_t> heights(65 * 65, 16383);
        for (int y = 1; y < 32 && dips; y += 2)
            heights[32 * 65 + y] = 0;
        map.SetHeights(65, heights, Vector3f(0.25f, 4.0f, 0.25f));
        // Only the root and the patch over the fine corner split.
        std::fill(map.m_PrecomputedError.begin(), map.m_PrecomputedError.end(), 0.0f);
        map.m_PrecomputedError[map.GetPatchIndex(0, 0, 2)] = std::numeric_limits<float>::infinity();
        map.m_PrecomputedError[map.GetPatchIndex(0, 0, 1)] = std::numeric_limits<float>::infinity();
        return terrain;
    }

    // Over the fine patches, looking across the seam and down.
    void MakeSeamCamera()
    {
        m_Camera = &MakeCamera("terrain camera", Vector3f(3.0f, 3.5f, 4.0f), Vector3f(25.0f, 90.0f, 0.0f));
        m_Camera->SetFov(60.0f);
    }

    void ChooseAndEmit()
    {
        m_Renderer->RenderStep1(*m_Camera, 0, 1.0f, 1000.0f);
        m_Renderer->RenderStep2();
        Vexel::Material* materials[] = {m_Red};
        m_Renderer->RenderMeshes(m_Camera, 0, false, materials, 1, m_Red);
    }

    int CountBlackPixels()
    {
        int black = 0;
        for (const PixelRGBA& p : ReadBackBuffer(0, 0, kBackBufferSize, kBackBufferSize))
            black += p == Pixel(0, 0, 0, 255) ? 1 : 0;
        return black;
    }

    // Black pixels of a frame of the terrain, drawn with the edge masks it
    // chooses, or with every side at full resolution.
    int DrawAndCount(TerrainData& terrain, bool stitched)
    {
        m_Renderer = std::make_unique<TerrainRenderer>(0, PPtr<TerrainData>(&terrain), Vector3f::zero, -1);
        ChooseAndEmit();
        if (!stitched)
            for (const QuadTreeNode& node : m_Renderer->GetNodes())
                const_cast<QuadTreeNode&>(node).edgeMask = 15;
        RenderFrame();
        return CountBlackPixels();
    }

    Vexel::Material* m_Red = nullptr;
    Camera* m_Camera = nullptr;
    std::unique_ptr<TerrainRenderer> m_Renderer;
};

TEST_P(TerrainSeamRenderingTest, StitchedSidesCloseTheSeamBetweenLevels)
{
    MakeSeamCamera();
    const int sky = DrawAndCount(MakeSeamTerrain(false), true);
    const QuadTreeNode* fine = m_Renderer->GetNode(1, 0, 0);
    ASSERT_EQ(fine->visibility, QuadTreeNode::kDrawn);
    ASSERT_EQ(m_Renderer->GetNode(1, 0, 1)->visibility, QuadTreeNode::kDrawn);
    EXPECT_EQ(fine->edgeMask & 2, 0) << "the fine side toward the coarse patch is stitched";
    EXPECT_LT(sky, kBackBufferSize * kBackBufferSize / 2) << "the terrain fills most of the view";

    // With the dips and stitched sides the picture is the flat one.
    const int stitched = DrawAndCount(MakeSeamTerrain(true), true);
    EXPECT_EQ(stitched, sky);
    // With full-resolution sides the dips open a crack.
    const int unstitched = DrawAndCount(MakeSeamTerrain(true), false);
    EXPECT_GT(unstitched, sky + 3);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(TerrainSeamRenderingTest, BuffersFollowTheDrawnNodesAndAreReused)
{
    MakeSeamCamera();
    TerrainData& terrain = MakeSeamTerrain(false);
    m_Renderer = std::make_unique<TerrainRenderer>(0, PPtr<TerrainData>(&terrain), Vector3f::zero, -1);
    ChooseAndEmit();
    // One material: one renderer per drawn node (4 fine, 3 coarse).
    EXPECT_EQ(m_Camera->GetIntermediateRenderers().GetRendererCount(), 7u);
    RenderFrame();
    // Only the nodes the camera drew have buffers; the fine corner's are
    // returned in child order when it becomes one coarse node, and the
    // last returned is the first handed out again.
    int drawnWithBuffers = 0;
    for (const QuadTreeNode& node : m_Renderer->GetNodes())
        drawnWithBuffers += node.vbo != nullptr ? 1 : 0;
    EXPECT_GE(drawnWithBuffers, 2);
    size_t fineBuffers = 0;
    VBO* lastReturned = nullptr;
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
        if (VBO* vbo = m_Renderer->GetNode(x, y, 0)->vbo)
        {
            ++fineBuffers;
            lastReturned = vbo;
        }
    ASSERT_GE(fineBuffers, 1u);
    Heightmap& map = terrain.GetHeightmap();
    map.m_PrecomputedError[map.GetPatchIndex(0, 0, 1)] = 0.0f;
    m_Renderer->ReloadPrecomputedError();
    ChooseAndEmit();
    EXPECT_EQ(m_Renderer->GetFreeVBOCount(), fineBuffers);
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
        EXPECT_EQ(m_Renderer->GetNode(x, y, 0)->vbo, nullptr);
    RenderFrame();
    EXPECT_EQ(m_Renderer->GetFreeVBOCount(), fineBuffers - 1);
    EXPECT_EQ(m_Renderer->GetNode(0, 0, 1)->vbo, lastReturned);
    // A rerun of the same frame changes no buffer.
    ChooseAndEmit();
    RenderFrame();
    EXPECT_EQ(m_Renderer->GetFreeVBOCount(), fineBuffers - 1);
    EXPECT_EQ(m_Renderer->GetNode(0, 0, 1)->vbo, lastReturned);
    EXPECT_TRUE(CheckNoGLErrors());
}

INSTANTIATE_TEST_SUITE_P(Devices, TerrainSeamRenderingTest, ::testing::Values(2, 3), GLESVersionName);
}
