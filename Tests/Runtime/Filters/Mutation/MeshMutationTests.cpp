// Meshes read from damaged bytes: a fixed-seed run of single- and
// multi-byte mutations of stored meshes (plain, skinned with blend shapes,
// compressed) read, awoken, edited and written again. Every read either
// keeps a mesh that fits together or empties it; nothing reads or writes
// outside its arrays (run under the sanitizers).
#include <gtest/gtest.h>

#include <random>

#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Tests/Runtime/Filters/MeshTestSupport.h"
#include "Tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Builds a small valid mesh, writes it to bytes, damages a copy of those bytes and reads it into a
// new mesh, thousands of times. Each result passes through ExpectConsistent first and Exercise
// second, because Exercise walks indices and bones on the strength of those checks. Exercise ends
// by clearing the mesh, so anything that depends on its contents has to be looked at before that
// call.
class MeshMutationTest : public MeshTest
{
protected:
    // The parts agree with each other: every index is below the 6 vertices, bones 0 and 2 fall
    // within the 3 bind poses, and the blend shape offset targets vertex 4.
    Mesh* MakeSource(int compression)
    {
        Mesh* mesh = MakeMesh(6, kVertexChannelMaskAll);
        mesh->SetSubMeshCount(2, false);
        const uint16_t first[6] = {0, 1, 2, 2, 1, 3};
        const uint16_t second[4] = {2, 3, 4, 5};
        mesh->SetIndicesComplex(first, 6, 0, kPrimitiveTriangles, kIndexFlagShortIndices);
        mesh->SetIndicesComplex(second, 4, 1, kPrimitiveTriangleStrip, kIndexFlagShortIndices);
        mesh->GetBindPose().assign(3, Matrix4x4f::identity);
        mesh->GetSkin().assign(6, BoneInfluence{{0.5f, 0.5f, 0, 0}, {0, 2, 0, 0}});
        BlendShapeVertex offset;
        offset.vertex = Vector3f(0, 1, 0);
        offset.index = 4;
        BlendShapeChannel channel;
        channel.name = "c";
        channel.frameCount = 1;
        mesh->GetBlendShapeData().vertices.push_back(offset);
        mesh->GetBlendShapeData().shapes.push_back(BlendShape{0, 1, true, false});
        mesh->GetBlendShapeData().channels.push_back(channel);
        mesh->GetBlendShapeData().fullWeights.push_back(100.0f);
        mesh->SetMeshCompression(static_cast<uint8_t>(compression));
        return mesh;
    }

    // What every mesh that survived a read must satisfy.
    static void ExpectConsistent(Mesh& mesh)
    {
        const uint32_t vertices = mesh.GetVertexCount();
        const VertexData& data = mesh.GetVertexData();
        if (vertices > 0)
        {
            ASSERT_NE(nullptr, data.GetDataPtr());
        }
        // Byte offsets are halved because indices are 16-bit. Widening the count keeps a huge
        // damaged value from wrapping the sum back into range.
        for (const SubMesh& sub : mesh.GetSubMeshes())
            ASSERT_LE(sub.firstByte / 2 + static_cast<uint64_t>(sub.indexCount), mesh.GetTotalndexCount());
        for (uint32_t i = 0; i < mesh.GetTotalndexCount(); ++i)
        {
            uint16_t index;
            std::memcpy(&index, mesh.GetIndexBuffer().data() + 2 * i, 2);
            ASSERT_LT(index, vertices);
        }
        for (const BoneInfluence& influence : mesh.GetSkin())
            for (int32_t bone : influence.boneIndex)
                ASSERT_LT(static_cast<size_t>(bone), mesh.GetBindPose().size());
    }

    // Touches every vertex and index through the mesh's own operations.
    static void Exercise(Mesh& mesh)
    {
        std::vector<uint32_t> triangles;
        mesh.GetTriangles(triangles);
        mesh.RecalculateBounds();
        mesh.GetCachedBonesBounds();
        mesh.GetSkinInfluence(2);
        mesh.GetPrimitiveCount();
        const VertexData& data = mesh.GetVertexData();
        // An emptied or unskinned mesh skips the deformation and goes straight to Clear.
        if (mesh.GetVertexCount() > 0 && !mesh.GetSkin().empty() && data.HasChannel(kShaderChannelVertex) &&
            data.GetStream(0).stride >= 12)
        {
            // One pose per bind pose, so a bone index that passed ExpectConsistent also fits this
            // array.
            std::vector<Matrix4x4f> poses(mesh.GetBindPose().size(), Matrix4x4f::identity);
            std::vector<uint8_t> out(static_cast<size_t>(data.GetStream(0).stride) * mesh.GetVertexCount() + 16);
            SkinMeshInfo info;
            info.bonesPerVertex = 4;
            // The influence layout requested here has to match bonesPerVertex.
            info.compactSkin = mesh.GetSkinInfluence(4);
            info.boneCount = static_cast<int>(poses.size());
            info.cachedPose = poses.data();
            info.inVertices = data.GetDataPtr() + data.GetStream(0).offset;
            info.outVertices = out.data();
            info.inStride = info.outStride = data.GetStream(0).stride;
            info.vertexCount = static_cast<int>(mesh.GetVertexCount());
            DeformSkinnedMesh(info);
        }
        mesh.Clear(true);
    }
};

TEST_F(MeshMutationTest, DamagedMeshesReadSafely)
{
    // The generator's sequence is fixed by the standard and reduced with plain modulo, so a
    // failing round repeats on every run. An added or removed draw changes all later rounds.
    std::mt19937 random(20240611u);
    int emptied = 0, kept = 0;
    for (int compression : {0, 2})
    {
        Mesh* source = MakeSource(compression);
        const std::vector<uint8_t> good = WriteObject(*source);
        for (int round = 0; round < 1500; ++round)
        {
            std::vector<uint8_t> bytes = good;
            const int edits = 1 + static_cast<int>(random() % 3);
            for (int e = 0; e < edits; ++e)
            {
                // Edits stack within a round: after a truncation, the next position is drawn from
                // the shortened buffer.
                const size_t at = random() % bytes.size();
                switch (random() % 4)
                {
                case 0: bytes[at] = static_cast<uint8_t>(random()); break;
                case 1: bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
                case 2: bytes[at] = 0xFF; break;
                // Keeps only the first `at` bytes; 0 leaves nothing.
                default: bytes.resize(at); break;
                }
                // Keeps the next modulo from dividing by zero and gives the reader at least one
                // byte.
                if (bytes.empty())
                    bytes.push_back(0);
            }
            Mesh* mesh = NewMesh();
            {
                ScopedLogCapture quiet;
                ReadStream(bytes, [&](StreamedBinaryRead<false>& t) { mesh->VirtualRedirectTransfer(t); });
                ExpectConsistent(*mesh);
                // A failed ASSERT leaves only the helper, so the test must stop here itself.
                if (HasFatalFailure())
                    return;
                (mesh->GetVertexCount() == 0 ? emptied : kept) += 1;
                Exercise(*mesh);
                WriteObject(*mesh);
            }
            DestroySingleObject(mesh);
        }
    }
    // Both outcomes occur: the run reaches the checks and gets past them.
    EXPECT_GT(emptied, 0);
    EXPECT_GT(kept, 0);
}
}
