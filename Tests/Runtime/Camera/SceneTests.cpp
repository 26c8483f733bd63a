// The scene registry on its own: handles and swap removal (the moved node
// keeps its visibility and learns its handle), removals held back while
// the scene is locked, dirty bounds, and the visible and invisible
// callbacks from frame to frame.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/Scene.h"
#include "Tests/Runtime/Camera/CullingTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// A box renderer that keeps its handle and counts its callbacks.
class CountingRenderer : public BoxRenderer
{
public:
    explicit CountingRenderer(int index) : BoxRenderer(AABB(Vector3f(float(index), 0, 0), Vector3f::one)) {}
    void NotifySceneHandleChange(int newHandle) override
    {
        handle = newHandle;
        handleChanges.push_back(newHandle);
    }
    void RendererBecameVisible() override
    {
        BoxRenderer::RendererBecameVisible();
        ++becameVisible;
    }
    void RendererBecameInvisible() override
    {
        BoxRenderer::RendererBecameInvisible();
        ++becameInvisible;
    }
    int handle = -1;
    std::vector<int> handleChanges;
    int becameVisible = 0;
    int becameInvisible = 0;
};

class SceneTest : public ::testing::Test
{
protected:
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Renderers.push_back(std::make_unique<CountingRenderer>(i));
            m_Renderers.back()->handle = m_Scene.AddRenderer(m_Renderers.back().get());
            EXPECT_EQ(i, m_Renderers.back()->handle);
        }
    }
    // One camera's culling found these dynamic nodes.
    void SeeDynamic(std::vector<int> visible)
    {
        CullingOutput output;
        output.visible[kDynamicRenderers] = IndexList(visible.data(), int(visible.size()), int(visible.size()));
        m_Scene.NotifyVisible(output);
    }
    CountingRenderer& R(int i) { return *m_Renderers[size_t(i)]; }
    Vexel::Scene m_Scene;
    std::vector<std::unique_ptr<CountingRenderer>> m_Renderers;
};

TEST_F(SceneTest, RemovingTheOnlyOrTheLastNodeMovesNothing)
{
    Fill(1);
    EXPECT_EQ(&R(0), m_Scene.RemoveRenderer(0));
    EXPECT_EQ(0, m_Scene.GetRendererCount());
    Fill(3);
    m_Scene.RemoveRenderer(2);
    EXPECT_EQ(2, m_Scene.GetRendererCount());
    for (int i = 1; i <= 2; ++i)
        EXPECT_TRUE(R(i).handleChanges.empty()) << i;
}

TEST_F(SceneTest, SwapRemovalMovesTheLastNodeWithItsBoundsAndVisibility)
{
    Fill(10);
    SeeDynamic({9});
    m_Scene.GetRendererNode(9).layer = 7;
    EXPECT_EQ(&R(3), m_Scene.RemoveRenderer(3));
    ASSERT_EQ(9, m_Scene.GetRendererCount());
    EXPECT_EQ((std::vector<int>{3}), R(9).handleChanges);
    EXPECT_EQ(&R(9), m_Scene.GetRendererNode(3).renderer);
    EXPECT_EQ(7u, m_Scene.GetRendererNode(3).layer);
    EXPECT_FLOAT_EQ(9.0f, m_Scene.GetRendererAABB(3).m_Center.x);
    // Seen this frame (and told so): the slot keeps bit 0 alone.
    EXPECT_EQ(Vexel::Scene::kVisibleThisFrame, m_Scene.GetVisibilityBits(3));
}

TEST_F(SceneTest, AnInvalidHandleIsReportedAndChangesNothing)
{
    Fill(2);
    for (int handle : {-1, 2, 1000})
    {
        ScopedLogCapture log;
        EXPECT_EQ(nullptr, m_Scene.RemoveRenderer(handle)) << handle;
        EXPECT_EQ(1, log.Count("Invalid SceneHandle")) << handle;
    }
    EXPECT_EQ(2, m_Scene.GetRendererCount());
}

TEST_F(SceneTest, RemovalsWhileLockedWaitForTheCameraAndGoHighestFirst)
{
    Fill(6);
    m_Scene.SetPreventAddRemoveRenderer(true);
    CountingRenderer late(99);
    EXPECT_EQ(-1, m_Scene.AddRenderer(&late));
    m_Scene.RemoveRenderer(1);
    m_Scene.RemoveRenderer(4);
    m_Scene.RemoveRenderer(2);
    EXPECT_EQ(6, m_Scene.GetRendererCount());
    EXPECT_TRUE(m_Scene.GetRendererNode(4).removalPending);
    // Culling in between never shows them, nor sends them a callback.
    SeeDynamic({0, 1, 2, 3, 4, 5});
    EXPECT_EQ(0, R(1).becameVisible + R(2).becameVisible + R(4).becameVisible);
    EXPECT_EQ(1, R(5).becameVisible);
    m_Scene.SetPreventAddRemoveRenderer(false);
    m_Scene.EndCameraRender();
    // 4 goes first (5 moves into it), then 2 (5, now at 4, moves into it),
    // then 1 (3 moves into it).
    ASSERT_EQ(3, m_Scene.GetRendererCount());
    EXPECT_EQ((std::vector<int>{4, 2}), R(5).handleChanges);
    EXPECT_EQ((std::vector<int>{1}), R(3).handleChanges);
    EXPECT_EQ(&R(0), m_Scene.GetRendererNode(0).renderer);
    EXPECT_EQ(&R(3), m_Scene.GetRendererNode(1).renderer);
    EXPECT_EQ(&R(5), m_Scene.GetRendererNode(2).renderer);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(m_Scene.GetRendererNode(i).removalPending) << i;
    // Unlocked again, additions succeed.
    EXPECT_EQ(3, m_Scene.AddRenderer(&late));
}

TEST_F(SceneTest, VisibleOnceAFrameAndInvisibleTheFrameAfterNobodySawIt)
{
    Fill(3);
    // Frame 1: two cameras both see node 0, one sees node 1.
    m_Scene.NotifyInvisible();
    SeeDynamic({0, 1});
    SeeDynamic({0});
    EXPECT_EQ(1, R(0).becameVisible);
    EXPECT_EQ(1, R(1).becameVisible);
    EXPECT_EQ(0, R(2).becameVisible);
    // Frame 2: only node 0 is seen; nobody is told it became visible again.
    m_Scene.NotifyInvisible();
    EXPECT_EQ(0, R(0).becameInvisible + R(1).becameInvisible);
    SeeDynamic({0});
    EXPECT_EQ(1, R(0).becameVisible);
    // Frame 3: node 1 was not seen in frame 2.
    m_Scene.NotifyInvisible();
    EXPECT_EQ(1, R(1).becameInvisible);
    EXPECT_EQ(0, R(0).becameInvisible);
    // Frame 4: nothing seen in frame 3 either.
    m_Scene.NotifyInvisible();
    EXPECT_EQ(1, R(0).becameInvisible);
    EXPECT_EQ(1, R(1).becameInvisible);
    EXPECT_EQ(0, R(2).becameInvisible);
}

TEST_F(SceneTest, DirtyBoundsAreRefreshedOnceAndOnlyForLiveHandles)
{
    Fill(3);
    R(1).SetBox(AABB(Vector3f(5, 5, 5), Vector3f::one));
    m_Scene.SetDirtyAABB(1);
    m_Scene.SetDirtyAABB(1);
    const int updates = R(1).updates;
    // A handle that no longer names a node is passed over.
    m_Scene.SetDirtyAABB(2);
    m_Scene.RemoveRenderer(2);
    m_Scene.RecalculateDirtyBounds();
    EXPECT_EQ(updates + 1, R(1).updates);
    EXPECT_FLOAT_EQ(5.0f, m_Scene.GetRendererAABB(1).m_Center.y);
    EXPECT_FALSE(m_Scene.GetRendererNode(1).boundsDirty);
    EXPECT_EQ(2, m_Scene.GetRendererCount());
}
}  // namespace
