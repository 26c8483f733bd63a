// The per-frame skinning pass on a real OpenGL ES 3 device: a visible
// skinned renderer gets its own dynamic buffer filled with the vertices
// the CPU kernels compute from its bones; renderers that are not visible
// or whose influences are bad keep no buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles30/DataBuffersGLES30.h"
#include "Runtime/GfxDevice/opengles30/VBOGLES30.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Tests/Runtime/Filters/MeshTestSupport.h"
#include "Tests/Runtime/Filters/DeviceObjectModel.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using Vexel::GameObject;

class SkinnedPassTest : public ObjectModelOnDevice<GLES3DeviceTest>
{
protected:
    // A skinned quad whose four bones sit at (10 b, 0, 0).
    SkinnedMeshRenderer& MakeSkinned(Mesh* mesh)
    {
        GameObject& go = Vexel::CreateGameObject("skinned", "Transform", "SkinnedMeshRenderer", nullptr);
        SkinnedMeshRenderer& renderer = *go.QueryComponent<SkinnedMeshRenderer>();
        std::vector<PPtr<Transform>> bones;
        for (int b = 0; b < 4; ++b)
        {
            GameObject& bone = Vexel::CreateGameObject("bone", "Transform", nullptr);
            Transform& transform = *static_cast<Transform*>(bone.QueryComponentTransform());
            transform.SetPosition(Vector3f(10.0f * b, 0, 0));
            bones.push_back(&transform);
        }
        renderer.SetBones(bones);
        renderer.SetMesh(mesh);
        return renderer;
    }

    Mesh* MakeQuad()
    {
        Mesh* mesh = MakeSkinnedTestQuad();
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return mesh;
    }

    // Positions of stream 0 of the renderer's buffer.
    std::vector<Vector3f> ReadPositions(SkinnedMeshRenderer& renderer, int count, int stride)
    {
        std::vector<Vector3f> out;
        GLES3VBO* vbo = static_cast<GLES3VBO*>(renderer.GetVBO());
        if (vbo == nullptr)
            return out;
        DataBufferGLES30* buffer = vbo->GetCurrentStreamBuffer(0);
        if (buffer == nullptr)
            return out;
        std::vector<uint8_t> bytes(static_cast<size_t>(count) * stride);
        gGL.glBindBuffer(GL_COPY_READ_BUFFER, buffer->GetBuffer());
        const void* mapped = gGL.glMapBufferRange(GL_COPY_READ_BUFFER, 0, bytes.size(), GL_MAP_READ_BIT);
        if (mapped != nullptr)
        {
            std::memcpy(bytes.data(), mapped, bytes.size());
            gGL.glUnmapBuffer(GL_COPY_READ_BUFFER);
        }
        gGL.glBindBuffer(GL_COPY_READ_BUFFER, 0);
        for (int v = 0; v < count; ++v)
        {
            Vector3f p;
            std::memcpy(&p, bytes.data() + static_cast<size_t>(v) * stride, sizeof(p));
            out.push_back(p);
        }
        return out;
    }

};

TEST_F(SkinnedPassTest, VisibleRendererIsSkinnedIntoItsOwnBuffer)
{
    Mesh* mesh = MakeQuad();
    SkinnedMeshRenderer& renderer = MakeSkinned(mesh);
    SkinnedMeshRenderer& hidden = MakeSkinned(MakeQuad());
    renderer.BecameVisible();
    ASSERT_TRUE(renderer.IsInVisibleQueue());
    ASSERT_FALSE(hidden.IsInVisibleQueue());

    // The first pass prepares against the channels of the last
    // preparation (none yet): positions, normals and tangents are skinned.
    std::vector<SkinnedMeshRenderer*> skinned;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNormal, &skinned);
    EXPECT_EQ((std::vector<SkinnedMeshRenderer*>{&renderer}), skinned);
    ASSERT_NE(nullptr, renderer.GetVBO());
    EXPECT_EQ(nullptr, hidden.GetVBO());
    EXPECT_EQ(VBO::kStreamModeDynamic, renderer.GetVBO()->GetStreamMode(0));

    // Bind poses are identity and the renderer sits at the origin: a
    // vertex moves by the weighted bone offsets; vertex 3 has no weight.
    const std::vector<Vector3f> positions = ReadPositions(renderer, 4, 40);
    ASSERT_EQ(4u, positions.size());
    const Vector3f expected[4] = {{0, 0, 0}, {16, 2, -1}, {17, 4, -2}, {0, 0, 0}};
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_NEAR(expected[v].x, positions[v].x, 1e-4f) << v;
        EXPECT_NEAR(expected[v].y, positions[v].y, 1e-4f) << v;
        EXPECT_NEAR(expected[v].z, positions[v].z, 1e-4f) << v;
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_F(SkinnedPassTest, GPUSkinningWritesTheSameVerticesAsTheCPU)
{
    PlayerSettings* settings = static_cast<PlayerSettings*>(
        Object::Produce(PlayerSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    settings->gpuSkinning = true;
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    SkinnedMeshRenderer& renderer = MakeSkinned(MakeQuad());
    ASSERT_NE(nullptr, renderer.GetGPUSkinningInfo());
    renderer.BecameVisible();
    std::vector<SkinnedMeshRenderer*> skinned;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNormal, &skinned);
    ASSERT_EQ(1u, skinned.size());
    ASSERT_NE(nullptr, renderer.GetVBO());
    // Transform feedback writes the buffer: not the CPU path's dynamic one.
    EXPECT_NE(VBO::kStreamModeDynamic, renderer.GetVBO()->GetStreamMode(0));
    const std::vector<Vector3f> positions = ReadPositions(renderer, 4, 40);
    ASSERT_EQ(4u, positions.size());
    const Vector3f expected[3] = {{0, 0, 0}, {16, 2, -1}, {17, 4, -2}};
    for (int v = 0; v < 3; ++v)
    {
        EXPECT_NEAR(expected[v].x, positions[v].x, 1e-4f) << v;
        EXPECT_NEAR(expected[v].y, positions[v].y, 1e-4f) << v;
        EXPECT_NEAR(expected[v].z, positions[v].z, 1e-4f) << v;
    }
    EXPECT_TRUE(CheckNoGLErrors());
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
}

TEST_F(SkinnedPassTest, AWeightThatComesOnMovesTheRendererFromGPUToCPUSkinning)
{
    PlayerSettings* settings = static_cast<PlayerSettings*>(
        Object::Produce(PlayerSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    settings->gpuSkinning = true;
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    // The skinned quad with one blend shape that lifts vertex 0 by 3 in z
    // at full weight 100.
    Mesh* mesh = MakeSkinnedTestQuad();
    BlendShapeData& shapes = mesh->GetBlendShapeData();
    BlendShapeVertex lift;
    lift.vertex = Vector3f(0, 0, 3);
    lift.index = 0;
    shapes.vertices = {lift};
    BlendShape frame;
    frame.firstVertex = 0;
    frame.vertexCount = 1;
    shapes.shapes = {frame};
    BlendShapeChannel channel;
    channel.name = "lift";
    channel.frameIndex = 0;
    channel.frameCount = 1;
    shapes.channels = {channel};
    shapes.fullWeights = {100.0f};
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    SkinnedMeshRenderer& renderer = MakeSkinned(mesh);
    renderer.BecameVisible();

    // Every weight 0: no blend shapes this frame, so the device skins.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNormal);
    ASSERT_NE(nullptr, renderer.GetVBO());
    EXPECT_NE(VBO::kStreamModeDynamic, renderer.GetVBO()->GetStreamMode(0));
    EXPECT_NEAR(0.0f, ReadPositions(renderer, 4, 40)[0].z, 1e-4f);

    // The weight comes on: blend shapes need the CPU, whose buffer replaces
    // the device's, and the shape is in the skinned vertices.
    renderer.SetBlendShapeWeight(0, 100.0f);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNormal);
    ASSERT_NE(nullptr, renderer.GetVBO());
    EXPECT_EQ(VBO::kStreamModeDynamic, renderer.GetVBO()->GetStreamMode(0));
    const std::vector<Vector3f> positions = ReadPositions(renderer, 4, 40);
    ASSERT_EQ(4u, positions.size());
    EXPECT_NEAR(3.0f, positions[0].z, 1e-4f);
    EXPECT_NEAR(16.0f, positions[1].x, 1e-4f);

    // And back once it is off again.
    renderer.SetBlendShapeWeight(0, 0.0f);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNormal);
    EXPECT_NE(VBO::kStreamModeDynamic, renderer.GetVBO()->GetStreamMode(0));
    EXPECT_NEAR(0.0f, ReadPositions(renderer, 4, 40)[0].z, 1e-4f);
    EXPECT_TRUE(CheckNoGLErrors());
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
}

TEST_F(SkinnedPassTest, MovingTheRendererSkinsRelativeToItsRoot)
{
    SkinnedMeshRenderer& renderer = MakeSkinned(MakeQuad());
    static_cast<Transform*>(renderer.GetGameObject().QueryComponentTransform())->SetPosition(Vector3f(0, 0, 5));
    renderer.BecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNormal);
    const std::vector<Vector3f> positions = ReadPositions(renderer, 4, 40);
    ASSERT_EQ(4u, positions.size());
    // The root's world-to-local matrix moves every skinned vertex by -5 z.
    EXPECT_NEAR(16.0f, positions[1].x, 1e-4f);
    EXPECT_NEAR(-6.0f, positions[1].z, 1e-4f);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_F(SkinnedPassTest, BadInfluencesLeaveTheRendererOutOfThePass)
{
    Mesh* mesh = MakeQuad();
    mesh->GetBindPose().resize(3);
    SkinnedMeshRenderer& renderer = MakeSkinned(mesh);
    renderer.BecameVisible();
    ScopedLogCapture log;
    std::vector<SkinnedMeshRenderer*> skinned;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNormal, &skinned);
    EXPECT_TRUE(skinned.empty());
    EXPECT_EQ(1, log.Count("Bone influences do not match bones."));
    EXPECT_EQ(nullptr, renderer.GetVBO());
}

TEST_F(SkinnedPassTest, ClothPassSkipsRenderersWithoutCloth)
{
    SkinnedMeshRenderer& renderer = MakeSkinned(MakeQuad());
    renderer.BecameVisible();
    std::vector<SkinnedMeshRenderer*> skinned;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth, &skinned);
    EXPECT_TRUE(skinned.empty());
    EXPECT_EQ(nullptr, renderer.GetVBO());
}
} // namespace
