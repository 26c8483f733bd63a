// One-frame mesh renderers drawn through cameras: added to the scene they
// are drawn by every camera until the scene's list is cleared, added to a
// camera only by that camera's next render; a mesh destroyed first leaves
// them drawing nothing; their sub-mesh and layer are kept in range.
#include <gtest/gtest.h>

#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Tests/Runtime/Camera/RenderTestSupport.h"

namespace
{
// Adds one-frame renderers to the scene or to a single camera, renders frames and reads pixels
// back to see which cameras drew them. The fixture shares one quad, one red material and two
// cameras that view the same spot through separate halves of the screen, so a pixel in each half
// tells which camera did the drawing. Both renderer classes need their static set-up before
// anything is added and their static teardown after the scene's list has been emptied. Passing a
// null camera puts a renderer in the scene's list, which lasts until cleared; passing a camera
// puts it in that camera's list, which its next render empties.
class MeshIntermediateRendererTest : public RenderSceneTest
{
protected:
    void SetUp() override
    {
        RenderSceneTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before meshes and materials are made.
        if (HasFatalFailure())
            return;
        MeshIntermediateRenderer::StaticInitialize();
        MeshIntermediateRendererWithDistanceSortingOrder::StaticInitialize();
        m_Quad = MakeQuadMesh(1.0f);
        m_Red = MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(1, 0, 0, 1));
    }
    void TearDown() override
    {
        // Renderers that a test left in the scene's list are deleted here, while the objects they
        // refer to and the static state of their classes still exist. The static teardown then
        // runs in the reverse order of the set-up.
        if (Vexel::Scene* scene = Vexel::GetScenePtr())
            scene->ClearIntermediateRenderers();
        RenderSceneTest::TearDown();
        MeshIntermediateRendererWithDistanceSortingOrder::StaticDestroy();
        MeshIntermediateRenderer::StaticDestroy();
    }

    // Left and right halves of the screen, both looking at the origin.
    void MakeTwoCameras()
    {
        m_Left = &MakeCamera("left", Vector3f(0, 0, 5));
        m_Left->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
        m_Right = &MakeCamera("right", Vector3f(0, 0, 5), Vector3f(0, 180, 0), 1.0f);
        m_Right->SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    }
    // A quarter and three quarters of the way across are the centres of the two halves, where a
    // quad at the origin appears.
    PixelRGBA LeftMiddle() { return ReadBackBuffer(kBackBufferSize / 4, kBackBufferSize / 2); }
    PixelRGBA RightMiddle() { return ReadBackBuffer(3 * kBackBufferSize / 4, kBackBufferSize / 2); }

    Mesh* m_Quad = nullptr;
    Vexel::Material* m_Red = nullptr;
    Camera* m_Left = nullptr;
    Camera* m_Right = nullptr;
};

const PixelRGBA kRedPixel = Pixel(255, 0, 0, 255);
const PixelRGBA kBlackPixel = Pixel(0, 0, 0, 255);

TEST_P(MeshIntermediateRendererTest, AddedToTheSceneEveryCameraDrawsItUntilTheListIsCleared)
{
    MakeTwoCameras();
    // After the material come the layer, the cast and receive shadow flags, the sub-mesh and the
    // camera; null for the camera means the scene's list.
    MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(Matrix4x4f::identity, m_Quad, m_Red, 0, false,
                                                                     false, 0, nullptr);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetMesh(), m_Quad);
    EXPECT_EQ(Vexel::GetScene().GetIntermediateRenderers().GetRendererCount(), 1u);
    RenderFrame();
    EXPECT_EQ(LeftMiddle(), kRedPixel);
    EXPECT_EQ(RightMiddle(), kRedPixel);
    // Still there for a second frame's cameras until the list is cleared.
    RenderFrame();
    EXPECT_EQ(LeftMiddle(), kRedPixel);
    Vexel::GetScene().ClearIntermediateRenderers();
    RenderFrame();
    EXPECT_EQ(LeftMiddle(), kBlackPixel);
    EXPECT_EQ(RightMiddle(), kBlackPixel);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(MeshIntermediateRendererTest, AddedToACameraOnlyItsNextRenderDrawsIt)
{
    MakeTwoCameras();
    Matrix4x4f matrix = Matrix4x4f::identity;
    // The same call with a camera instead of null, so the scene's list is not involved and the
    // right half must stay black.
    ASSERT_NE(AddMeshIntermediateRenderer(matrix, m_Quad, m_Red, 0, false, false, 0, m_Left), nullptr);
    EXPECT_EQ(m_Left->GetIntermediateRenderers().GetRendererCount(), 1u);
    RenderFrame();
    EXPECT_EQ(LeftMiddle(), kRedPixel);
    EXPECT_EQ(RightMiddle(), kBlackPixel);
    // The render itself emptied the list. No clear call is needed, and the second frame finds
    // nothing to draw.
    EXPECT_EQ(m_Left->GetIntermediateRenderers().GetRendererCount(), 0u);
    RenderFrame();
    EXPECT_EQ(LeftMiddle(), kBlackPixel);

    // The distance-sorting kind keeps its priority and draws alike.
    MeshIntermediateRenderer* sorted = AddMeshIntermediateRendererWithDistanceSortOrder(
        matrix, m_Quad, 7, m_Quad->GetLocalAABB(), m_Red, 0, false, false, 0, m_Right);
    ASSERT_NE(sorted, nullptr);
    // The priority is the third argument of the call, ahead of the bounding box.
    EXPECT_EQ(sorted->GetDistanceSortPriority(), 7);
    // This renderer belongs to the right camera and the left one's list is already empty, so the
    // halves swap colours compared with the first frame.
    RenderFrame();
    EXPECT_EQ(LeftMiddle(), kBlackPixel);
    EXPECT_EQ(RightMiddle(), kRedPixel);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(MeshIntermediateRendererTest, AMeshDestroyedFirstLeavesItDrawingNothing)
{
    MakeTwoCameras();
    MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(Matrix4x4f::identity, m_Quad, m_Red, 0, false,
                                                                     false, 0, nullptr);
    ASSERT_NE(renderer, nullptr);
    Vexel::DestroyObjectHighLevel(m_Quad);
    // The fixture's pointer is cleared too, since it would otherwise point at a destroyed mesh.
    m_Quad = nullptr;
    // The renderer is still in the scene's list and outlives its mesh, so it has to report null
    // rather than the old pointer.
    EXPECT_EQ(renderer->GetMesh(), nullptr);
    RenderFrame();
    EXPECT_EQ(LeftMiddle(), kBlackPixel);
    // Clearing deletes a renderer whose mesh has gone.
    Vexel::GetScene().ClearIntermediateRenderers();
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(MeshIntermediateRendererTest, SubMeshAndLayerOutsideTheirRangeBecomeZero)
{
    // The two values are corrected separately: {5, 3} loses its sub-mesh but keeps layer 3. An
    // invalid value becomes 0 and is not moved to the nearest valid one, so layer 40 gives 0.
    // Index 1 is already outside the quad's single sub-mesh.
    const struct
    {
        int subMesh;
        int layer;
        int expectedSubMesh;
        int expectedLayer;
    } cases[] = {{0, 0, 0, 0}, {5, 3, 0, 3}, {-2, 40, 0, 0}, {1, -1, 0, 0}};
    // The renderers pile up in the scene's list, since no frame is drawn and nothing is cleared
    // between rows; TearDown removes them.
    for (const auto& c : cases)
    {
        MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(Matrix4x4f::identity, m_Quad, m_Red, c.layer,
                                                                         true, false, c.subMesh, nullptr);
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetSubsetIndex(0), c.expectedSubMesh) << c.subMesh;
        EXPECT_EQ(renderer->GetLayer(), c.expectedLayer) << c.layer;
        EXPECT_TRUE(renderer->GetCastShadows());
        EXPECT_FALSE(renderer->GetReceiveShadows());
        EXPECT_TRUE(renderer->IsVisibleInScene());
    }
    // Without a mesh: a zero box, nothing drawn.
    Matrix4x4f moved = Matrix4x4f::identity;
    // Element 12 is the x translation, so the box of the renderer without a mesh has its centre at
    // (3, 0, 0) and no size.
    moved.m_Data[12] = 3.0f;
    MeshIntermediateRenderer* empty = AddMeshIntermediateRenderer(moved, nullptr, m_Red, 0, true, true, 2, nullptr);
    ASSERT_NE(empty, nullptr);
    // With no mesh there is no sub-mesh count to check against, so the index 2 is kept as given.
    EXPECT_EQ(empty->GetSubsetIndex(0), 2);
    EXPECT_EQ(empty->GetTransformInfo().worldAABB.m_Center, Vector3f(3, 0, 0));
    EXPECT_EQ(empty->GetTransformInfo().worldAABB.m_Extent, Vector3f(0, 0, 0));
}

// Each test runs once with 2 and once with 3 as its parameter, and GLESVersionName makes the name
// of each instance.
INSTANTIATE_TEST_SUITE_P(Devices, MeshIntermediateRendererTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
