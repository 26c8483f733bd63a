// Skinned mesh renderers without a device: blend-shape weights, the
// visible queue, bone poses and the bounds that follow them, and the
// refusals of preparation and drawing.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Tests/Runtime/Filters/RendererTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using Vexel::GameObject;

class SkinnedRendererTest : public RendererTest
{
protected:
    GameObject& MakeSkinnedObject(const char* name)
    {
        return Vexel::CreateGameObject(name, "Transform", "SkinnedMeshRenderer", nullptr);
    }
    static SkinnedMeshRenderer& Skinned(GameObject& go) { return *go.QueryComponent<SkinnedMeshRenderer>(); }

    // The skinned quad with blend-shape channels (no frames: the weights
    // alone are tested here).
    Mesh* MakeShapedQuad(int channelCount, bool skinned = true)
    {
        Mesh* mesh = MakeSkinnedTestQuad();
        if (!skinned)
        {
            mesh->GetSkin().clear();
            mesh->GetBindPose().clear();
        }
        for (int c = 0; c < channelCount; ++c)
        {
            BlendShapeChannel channel;
            channel.name = "shape" + std::to_string(c);
            mesh->GetBlendShapeData().channels.push_back(channel);
        }
        mesh->RecalculateBounds();
        return mesh;
    }

    // Four bone transforms, each at (10 b, 0, 0), as the renderer's bones.
    std::vector<Transform*> AddBones(SkinnedMeshRenderer& renderer)
    {
        std::vector<Transform*> bones;
        std::vector<PPtr<Transform>> pointers;
        for (int b = 0; b < 4; ++b)
        {
            GameObject& bone = MakeNode(("bone" + std::to_string(b)).c_str());
            TransformOf(bone).SetPosition(Vector3f(10.0f * b, 0, 0));
            bones.push_back(&TransformOf(bone));
            pointers.push_back(&TransformOf(bone));
        }
        renderer.SetBones(pointers);
        return bones;
    }
};

TEST_F(SkinnedRendererTest, ADisabledRendererStillGivesItsGameObjectsLocalBounds)
{
    // No mesh filter here: the box can only come from the renderer.
    GameObject& go = MakeSkinnedObject("s");
    SkinnedMeshRenderer& renderer = Skinned(go);
    renderer.SetMesh(MakeShapedQuad(0));
    renderer.SetLocalAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    AABB enabledBox;
    ASSERT_TRUE(CalculateLocalAABB(go, enabledBox));
    renderer.SetEnabled(false);
    AABB disabledBox;
    EXPECT_TRUE(CalculateLocalAABB(go, disabledBox));
    EXPECT_EQ(enabledBox.m_Center, disabledBox.m_Center);
    EXPECT_EQ(enabledBox.m_Extent, disabledBox.m_Extent);
    EXPECT_NE(Vector3f::zero, disabledBox.m_Extent);
    // Its game object switched off: nothing to measure.
    go.Deactivate(Vexel::kNormalDeactivate);
    EXPECT_FALSE(CalculateLocalAABB(go, disabledBox));
}

TEST_F(SkinnedRendererTest, BlendShapeWeightsGrowAndRefuseOutOfRange)
{
    GameObject& go = MakeSkinnedObject("s");
    SkinnedMeshRenderer& renderer = Skinned(go);
    renderer.SetMesh(MakeShapedQuad(4));
    EXPECT_EQ(4, renderer.GetBlendShapeChannelCount());
    renderer.SetBlendShapeWeight(2, 30.0f);
    EXPECT_EQ((std::vector<float>{0, 0, 30, 0}), renderer.GetBlendShapeWeights());
    EXPECT_EQ(30.0f, renderer.GetBlendShapeWeight(2));
    EXPECT_EQ(0.0f, renderer.GetBlendShapeWeight(7));

    ScopedLogCapture log;
    renderer.SetBlendShapeWeight(4, 1.0f);
    EXPECT_EQ(1, log.Count("Array index (4) is out of bounds (size=4)"));
    EXPECT_EQ((std::vector<float>{0, 0, 30, 0}), renderer.GetBlendShapeWeights());

    // Weights are not bounded.
    renderer.SetBlendShapeWeight(0, -250.0f);
    EXPECT_EQ(-250.0f, renderer.GetBlendShapeWeight(0));

    // A mesh without channels: every index is out of range.
    renderer.SetMesh(MakeShapedQuad(0));
    EXPECT_EQ(0.0f, renderer.GetBlendShapeWeight(0));
    renderer.SetBlendShapeWeight(0, 1.0f);
    EXPECT_EQ(1, log.Count("Array index (0) is out of bounds (size=0)"));
}

TEST_F(SkinnedRendererTest, VisibleQueueFollowsVisibilityEnabledAndActive)
{
    GameObject& go = MakeSkinnedObject("s");
    SkinnedMeshRenderer& renderer = Skinned(go);
    renderer.SetMesh(MakeShapedQuad(0));
    const size_t before = SkinnedMeshRenderer::GetVisibleSkinnedMeshCount();
    EXPECT_FALSE(renderer.IsInVisibleQueue());

    MessageData data;
    go.SendMessageAny(kBecameVisible, data);
    EXPECT_TRUE(renderer.IsVisible());
    EXPECT_TRUE(renderer.IsInVisibleQueue());
    EXPECT_EQ(before + 1, SkinnedMeshRenderer::GetVisibleSkinnedMeshCount());

    // Disabled: the next update pass takes it out.
    renderer.SetEnabled(false);
    renderer.UpdateRenderer();
    EXPECT_FALSE(renderer.IsInVisibleQueue());
    renderer.SetEnabled(true);
    renderer.UpdateRenderer();
    EXPECT_TRUE(renderer.IsInVisibleQueue());

    go.Deactivate(Vexel::kNormalDeactivate);
    EXPECT_FALSE(renderer.IsInVisibleQueue());
    go.Activate();
    renderer.BecameInvisible();
    EXPECT_FALSE(renderer.IsVisible());
    EXPECT_FALSE(renderer.IsInVisibleQueue());
    EXPECT_EQ(before, SkinnedMeshRenderer::GetVisibleSkinnedMeshCount());
}

TEST_F(SkinnedRendererTest, PosesFromBonesAndSkinningMatrices)
{
    GameObject& go = MakeSkinnedObject("s");
    SkinnedMeshRenderer& renderer = Skinned(go);
    Mesh* mesh = MakeShapedQuad(0);
    mesh->GetBindPose()[1].m_Data[13] = 2.0f;  // bind pose of bone 1 moves up by 2
    renderer.SetMesh(mesh);
    std::vector<Matrix4x4f> poses(4);
    EXPECT_FALSE(renderer.CalculateAnimatedPoses(poses.data(), 1));  // no bones yet

    std::vector<Transform*> bones = AddBones(renderer);
    EXPECT_FALSE(renderer.CalculateAnimatedPoses(poses.data(), 5));  // more than the bones
    EXPECT_FALSE(renderer.CalculateAnimatedPoses(poses.data(), 0));
    ASSERT_TRUE(renderer.CalculateAnimatedPoses(poses.data(), 4));
    for (int b = 0; b < 4; ++b)
        ExpectNear(Vector3f(10.0f * b, 0, 0), poses[b].GetPosition());

    // Root x pose x bind pose.
    Matrix4x4f root = Matrix4x4f::identity;
    root.m_Data[14] = -1.0f;
    ASSERT_TRUE(renderer.CalculateSkinningMatrices(root, poses.data(), 4));
    ExpectNear(Vector3f(10, 2, -1), poses[1].GetPosition());
    ExpectNear(Vector3f(30, 0, -1), poses[3].GetPosition());

    // A bone that does not resolve counts as identity; none resolving fails.
    Vexel::DestroyObjectHighLevel(&bones[0]->GetGameObject());
    ASSERT_TRUE(renderer.CalculateAnimatedPoses(poses.data(), 4));
    ExpectNear(Vector3f::zero, poses[0].GetPosition());
    for (int b = 1; b < 4; ++b)
        Vexel::DestroyObjectHighLevel(&bones[b]->GetGameObject());
    EXPECT_FALSE(renderer.CalculateAnimatedPoses(poses.data(), 4));
}

TEST_F(SkinnedRendererTest, BoundsFollowTheBonesWhenUpdatedOffscreen)
{
    GameObject& go = MakeSkinnedObject("s");
    SkinnedMeshRenderer& renderer = Skinned(go);
    Mesh* mesh = MakeShapedQuad(0);
    renderer.SetMesh(mesh);
    std::vector<Transform*> bones = AddBones(renderer);
    renderer.SetUpdateWhenOffscreen(true);
    // Vertex v sits at (v, 2v, -v); vertices 0 to 2 lean on bones, vertex 3
    // has no weight on any and so is in no bone's box. With every bone
    // moved by (100, 0, 0) the box of vertices 0 to 2 moves with them.
    for (Transform* bone : bones)
        bone->SetPosition(Vector3f(100, 0, 0));
    renderer.TransformChanged(Transform::kPositionChanged);
    const AABB world = renderer.GetWorldAABB();
    ExpectNear(Vector3f(101, 2, -1), world.m_Center);
    ExpectNear(Vector3f(1, 2, 1), world.m_Extent);

    // Without the flag the stored box (made from the bones once, in the
    // root's space) is used and stays put while bones move.
    renderer.SetUpdateWhenOffscreen(false);
    renderer.TransformChanged(Transform::kPositionChanged);
    const AABB stored = renderer.GetWorldAABB();
    EXPECT_FALSE(renderer.IsLocalAABBDirty());
    for (Transform* bone : bones)
        bone->SetPosition(Vector3f(-50, 0, 0));
    renderer.TransformChanged(Transform::kPositionChanged);
    ExpectNear(stored.m_Center, renderer.GetWorldAABB().m_Center);
}

TEST_F(SkinnedRendererTest, PreparationRefusesInfluencesPastTheBindPoses)
{
    GameObject& go = MakeSkinnedObject("s");
    SkinnedMeshRenderer& renderer = Skinned(go);
    Mesh* mesh = MakeShapedQuad(0);
    mesh->GetBindPose().resize(3);  // the skin names bone 3
    renderer.SetMesh(mesh);
    AddBones(renderer);
    ScopedLogCapture log;
    SkinMeshInfo task;
    EXPECT_FALSE(renderer.PrepareSkinCommon(1u << kShaderChannelVertex, 0, task, nullptr));
    EXPECT_EQ(1, log.Count("Bone influences do not match bones."));
    EXPECT_EQ(nullptr, renderer.GetVBO());
}

TEST_F(SkinnedRendererTest, PreparationRefusesAMissingMeshOrSubMesh)
{
    GameObject& go = MakeSkinnedObject("s");
    SkinnedMeshRenderer& renderer = Skinned(go);
    SkinMeshInfo task;
    EXPECT_FALSE(renderer.PrepareSkinCommon(1u << kShaderChannelVertex, 0, task, nullptr));
    Mesh* mesh = MakeShapedQuad(0);
    mesh->SetSubMeshCount(0, false);
    renderer.SetMesh(mesh);
    EXPECT_FALSE(renderer.PrepareSkinCommon(1u << kShaderChannelVertex, 0, task, nullptr));
}

TEST_F(SkinnedRendererTest, DrawingAMeshWithoutSkinOrShapesIsRefused)
{
    GameObject& go = MakeSkinnedObject("s");
    SkinnedMeshRenderer& renderer = Skinned(go);
    renderer.SetMesh(MakeSubMeshMesh(3, {{0, 1, 2}}));
    ScopedLogCapture log;
    ChannelAssigns channels;
    renderer.Render(0, channels);
    EXPECT_EQ(1, log.Count("SkinnedMeshRenderer requires a mesh with skinning or blendshape information."));
    EXPECT_EQ(nullptr, renderer.GetVBO());
}

TEST_F(SkinnedRendererTest, DeletingTheMeshClearsTheChannels)
{
    GameObject& go = MakeSkinnedObject("s");
    SkinnedMeshRenderer& renderer = Skinned(go);
    Mesh* mesh = MakeShapedQuad(3);
    renderer.SetMesh(mesh);
    EXPECT_EQ(3, renderer.GetBlendShapeChannelCount());
    DestroySingleObject(mesh);
    EXPECT_EQ(nullptr, renderer.GetCachedMesh());
    EXPECT_EQ(0, renderer.GetBlendShapeChannelCount());
}
} // namespace
