// Batched meshes from draw records: runs of one material share a mesh's
// sub-mesh, nested canvases split runs, meshes hold at most 65535
// vertices (a larger batch is refused with the error), vertices arrive in
// canvas space coloured by the record and the canvas alpha.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/UI/BatchGeneration.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Records hold raw pointers into the buffers kept here, so the fixture must outlive each
// CreateBatchOutput call that reads them. The outputs own nothing that frees itself at scope end
// as far as the tests rely on: TearDown destroys them explicitly.
class BatchGenerationTest : public ObjectModelTest
{
protected:
    void TearDown() override
    {
        // The batch outputs go before the base fixture's teardown, and the container is then
        // emptied so that no entry is left pointing at a destroyed mesh.
        UI::DestroyBatchOutput(outputs);
        outputs.clear();
        ObjectModelTest::TearDown();
    }

    // A record of quads side by side along x, from x0, of the material.
    UI::UIInstruction Quads(int material, int quads, float x0, ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255))
    {
        // Adding a buffer may reallocate the outer vector, but the inner vectors are moved and
        // keep their storage. The vertex pointers in earlier records therefore stay valid; a copy
        // or a later resize of an inner vector would break them.
        std::vector<UI::UIVertex>& vertices = buffers.emplace_back(static_cast<size_t>(quads) * 4);
        for (int q = 0; q < quads; ++q)
        {
            const float x = x0 + static_cast<float>(q);
            // Corners run bottom left, top left, top right, bottom right. The index patterns
            // expected below, such as 0, 1, 2, 2, 3, 0, rely on this order.
            const Vector3f corners[4] = {Vector3f(x, 0, 0), Vector3f(x, 1, 0), Vector3f(x + 1, 1, 0),
                                         Vector3f(x + 1, 0, 0)};
            for (int c = 0; c < 4; ++c)
            {
                UI::UIVertex& v = vertices[q * 4 + c];
                v = UI::UIVertex();
                v.position = corners[c];
                v.normal = Vector3f(0, 0, -1);
                v.color = color;
                v.tangent[0] = 1;
                v.tangent[3] = -1;
            }
        }
        UI::UIInstruction record;
        record.material = material;
        record.transform = Matrix4x4f::identity;
        record.vertices = vertices.data();
        record.vertexCount = quads * 4;
        // The rectangle matches the vertices under the identity transform. A test that changes the
        // transform afterwards leaves this rectangle where it was.
        record.worldRect = Rectf(x0, 0, static_cast<float>(quads), 1);
        // Braced lists evaluate their elements from left to right, so records built inside one
        // list get depths that rise with their position in it.
        record.depth = order++;
        return record;
    }

    ColorRGBA32 ColorAt(const Mesh& mesh, int vertex)
    {
        return mesh.GetVertexData().MakeStrideIterator<ColorRGBA32>(kShaderChannelColor)[vertex];
    }

    std::vector<std::vector<UI::UIVertex>> buffers;
    UI::BatchOutputs outputs;
    int order = 0;
};

TEST_F(BatchGenerationTest, NoDrawableRecordsLeaveOneEmptyMesh)
{
    // A count of 0 lets the record pointer be null, and the output still receives a mesh, so
    // callers can read element 0.
    UI::CreateBatchOutput(nullptr, 0, 1, outputs);
    ASSERT_EQ(1u, outputs.size());
    const UI::BatchOutput& output = outputs.at(0);
    ASSERT_NE(nullptr, output.mesh);
    EXPECT_STREQ("BatchedMesh", output.mesh->GetName());
    EXPECT_EQ(0u, output.mesh->GetVertexCount());
    EXPECT_EQ(0u, output.mesh->GetTotalndexCount());
    EXPECT_TRUE(output.materials.empty());
}

TEST_F(BatchGenerationTest, RunsOfOneMaterialShareASubMeshAndIndicesCountFromTheMeshStart)
{
    // Three quads give 4 + 4 + 4 = 12 vertices, and materials 1, 1, 2 give two batches.
    std::vector<UI::UIInstruction> records = {Quads(1, 1, 0), Quads(1, 1, 2), Quads(2, 1, 4)};
    records[1].transform.SetTranslate(Vector3f(10, 20, 0));
    UI::CreateBatchOutput(records.data(), 3, 1, outputs);
    ASSERT_EQ(1u, outputs.size());
    const UI::BatchOutput& output = outputs.at(0);
    const Mesh& mesh = *output.mesh;
    ASSERT_EQ(12u, mesh.GetVertexCount());
    ASSERT_EQ(2u, mesh.GetSubMeshCount());
    EXPECT_EQ((std::vector<int32_t>{1, 2}), output.materials);
    EXPECT_EQ((std::vector<bool>{false, false}), output.isNestedCanvas);
    std::vector<uint32_t> triangles;
    // The third record starts after 4 + 4 vertices, so its indices begin at 8 and not at 0.
    // AppendTriangles adds to the vector, which is why it is cleared before the other sub-mesh is
    // read.
    mesh.AppendTriangles(triangles, 1);
    EXPECT_EQ((std::vector<uint32_t>{8, 9, 10, 10, 11, 8}), triangles);
    triangles.clear();
    mesh.AppendTriangles(triangles, 0);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}), triangles);
    // The second record's vertices arrive moved by its transform.
    const Vector3f moved = mesh.GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex)[4];
    // The second record's first corner is (2, 0), so the shift by (10, 20) puts it at (12, 20).
    // Its far corner (3, 1) becomes (13, 21), the maximum of the whole mesh.
    EXPECT_FLOAT_EQ(12, moved.x);
    EXPECT_FLOAT_EQ(20, moved.y);
    EXPECT_FLOAT_EQ(13, mesh.GetLocalAABB().GetMax().x);
    EXPECT_FLOAT_EQ(21, mesh.GetLocalAABB().GetMax().y);
    // Each batch's sub-mesh is bounded by its own vertices.
    struct Box
    {
        Vector3f centre, extents;
    };
    // Batch 0 joins the quad at 0..1 with the moved one, spanning x 0..13 and y 0..21: centre and
    // extents are both (6.5, 10.5). Batch 1 spans x 4..5 and y 0..1.
    const Box boxes[2] = {{Vector3f(6.5f, 10.5f, 0), Vector3f(6.5f, 10.5f, 0)},
                          {Vector3f(4.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0)}};
    for (uint32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const AABB& bounds = mesh.GetSubMesh(i).localAABB;
        EXPECT_EQ(boxes[i].centre, bounds.m_Center);
        EXPECT_EQ(boxes[i].extents, bounds.m_Extent);
    }
}

TEST_F(BatchGenerationTest, ANestedCanvasSplitsARunIntoTwoBatches)
{
    UI::UIInstruction nested;
    nested.nestedCanvas = true;
    nested.worldRect = Rectf(100, 100, 1, 1);
    // Both quads use material 1 and would form one batch if the nested record did not stand
    // between them. That record takes a batch and a sub-mesh of its own, listed with material 0.
    std::vector<UI::UIInstruction> records = {Quads(1, 1, 0), nested, Quads(1, 1, 2)};
    UI::CreateBatchOutput(records.data(), 3, 1, outputs);
    const UI::BatchOutput& output = outputs.at(0);
    EXPECT_EQ((std::vector<int32_t>{1, 0, 1}), output.materials);
    EXPECT_EQ((std::vector<bool>{false, true, false}), output.isNestedCanvas);
    EXPECT_EQ(3u, output.mesh->GetSubMeshCount());
    EXPECT_EQ(nullptr, output.propertyBlocks[0]);
}

TEST_F(BatchGenerationTest, MeshesSplitWhereTheVerticesWouldPass65535)
{
    // 10000 and 7500 quads: 40000 and 30000 vertices.
    std::vector<UI::UIInstruction> records = {Quads(1, 10000, 0), Quads(2, 7500, 20000)};
    // Each record fits alone, but 40000 + 30000 = 70000 passes 65535, so the second batch opens a
    // new mesh. Material lists are kept per output, and the second one names only material 2.
    UI::CreateBatchOutput(records.data(), 2, 1, outputs);
    ASSERT_EQ(2u, outputs.size());
    EXPECT_EQ(40000u, outputs.at(0).mesh->GetVertexCount());
    EXPECT_EQ(30000u, outputs.at(1).mesh->GetVertexCount());
    EXPECT_EQ((std::vector<int32_t>{2}), outputs.at(1).materials);
}

TEST_F(BatchGenerationTest, ABatchOfMoreThan65535VerticesIsRefusedWithTheError)
{
    // One record of 17500 * 4 = 70000 vertices cannot be helped by starting another mesh. The
    // first output stays empty and the refused batch lands in the second.
    std::vector<UI::UIInstruction> records = {Quads(1, 17500, 0)};
    ScopedLogCapture log;
    UI::CreateBatchOutput(records.data(), 1, 1, outputs);
    ASSERT_EQ(2u, outputs.size());
    EXPECT_EQ(0u, outputs.at(0).mesh->GetSubMeshCount());
    EXPECT_TRUE(outputs.at(0).materials.empty());
    EXPECT_EQ(0u, outputs.at(1).mesh->GetVertexCount());
    EXPECT_EQ(0u, outputs.at(1).mesh->GetTotalndexCount());
    // The refused output still names its one batch.
    EXPECT_EQ((std::vector<int32_t>{1}), outputs.at(1).materials);
    EXPECT_EQ(1, log.Count("Canvas element contains more than 65535 vertices. This is not supported"));
    // A rebuild that fits is not refused, and the old meshes are gone.
    records = {Quads(1, 2, 0)};
    // The same outputs are passed in again without being destroyed first. The container keeps its
    // second element with a null mesh, so code walking the outputs must allow for that.
    UI::CreateBatchOutput(records.data(), 1, 1, outputs);
    EXPECT_EQ(8u, outputs.at(0).mesh->GetVertexCount());
    EXPECT_EQ(nullptr, outputs.at(1).mesh);
}

TEST_F(BatchGenerationTest, VertexColoursAreMultipliedByTheRecordAndTheCanvasAlpha)
{
    struct Case
    {
        float canvasAlpha;
        float inheritedAlpha;
        ColorRGBAf recordColor;
        ColorRGBA32 expected;
    };
    // Channels are multiplied and rounded: 255 * 0.5 = 127.5 becomes 128. The last case shows that
    // an alpha above 1 is not clamped: 255 * 1.5 = 382.5 rounds to 383, and its low eight bits are
    // 383 - 256 = 127.
    const Case cases[] = {
        {1, 1, ColorRGBAf(1, 1, 1, 1), ColorRGBA32(255, 128, 0, 255)},
        {0.5f, 1, ColorRGBAf(1, 1, 1, 1), ColorRGBA32(255, 128, 0, 128)},
        {1, 0.5f, ColorRGBAf(0.5f, 1, 1, 1), ColorRGBA32(128, 128, 0, 128)},
        {1.5f, 1, ColorRGBAf(1, 1, 1, 1), ColorRGBA32(255, 128, 0, 127)},
    };
    for (const Case& c : cases)
    {
        std::vector<UI::UIInstruction> records = {Quads(1, 1, 0, ColorRGBA32(255, 128, 0, 255))};
        records[0].color = c.recordColor;
        records[0].inheritedAlpha = c.inheritedAlpha;
        UI::CreateBatchOutput(records.data(), 1, c.canvasAlpha, outputs);
        // Vertex 3 is the last of the quad, so the colouring has to reach the end of the record to
        // pass.
        EXPECT_EQ(c.expected, ColorAt(*outputs.at(0).mesh, 3)) << c.canvasAlpha << " " << c.inheritedAlpha;
    }
}
}  // namespace
