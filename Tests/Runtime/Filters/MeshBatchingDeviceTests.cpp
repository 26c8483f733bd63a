// Runs of mesh renderers drawn on a real OpenGL ES 3 device: small meshes
// join one dynamic batch, sub-meshes of one combined mesh one static
// batch, and what must not be batched (large meshes, differing transform
// types, missing meshes) is drawn one by one or skipped; the pixels show
// every instance where its matrix puts it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/BatchInstanceData.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/Filters/MeshTestSupport.h"
#include "Tests/Runtime/Filters/DeviceObjectModel.h"
#include "Tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using Vexel::GameObject;

constexpr uint32_t kPositionColor = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);

class BatchingDeviceTest : public ObjectModelOnDevice<InFrame<GLES3DeviceTest>>
{
protected:
    void SetUp() override
    {
        ObjectModelOnDevice<InFrame<GLES3DeviceTest>>::SetUp();
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
    }

    // quads squares of 0.1 x 0.1 side by side along x from 0, one sub-mesh
    // each, padded to at least vertexCount vertices.
    Mesh* MakeQuads(int quads, uint8_t red, uint32_t vertexCount = 0)
    {
        const uint32_t count = std::max<uint32_t>(4u * quads, vertexCount);
        Mesh* mesh = MakeTestMesh(count, kPositionColor);
        StrideIterator<Vector3f> p = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
        StrideIterator<ColorRGBA32> c = mesh->GetVertexData().MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
        for (uint32_t v = 0; v < count; ++v)
        {
            p[int(v)] = Vector3f(0, 0, 0);
            c[int(v)] = ColorRGBA32(red, 255, 0, 255);
        }
        mesh->SetSubMeshCount(static_cast<uint32_t>(quads), false);
        for (int q = 0; q < quads; ++q)
        {
            const float x = 0.1f * q;
            p[4 * q + 0] = Vector3f(x, 0, 0);
            p[4 * q + 1] = Vector3f(x, 0.1f, 0);
            p[4 * q + 2] = Vector3f(x + 0.1f, 0.1f, 0);
            p[4 * q + 3] = Vector3f(x + 0.1f, 0, 0);
            const uint16_t b = static_cast<uint16_t>(4 * q);
            // A degenerate triangle reaches the padding, so the sub-mesh
            // spans every vertex.
            const uint16_t last = static_cast<uint16_t>(count - 1);
            const uint16_t indices[9] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3),
                                         b, last, last};
            const uint32_t used = count > 4u * quads ? 9 : 6;
            EXPECT_TRUE(mesh->SetIndicesComplex(indices, used, static_cast<uint32_t>(q), kPrimitiveTriangles,
                                                kIndexFlagShortIndices));
        }
        mesh->RecalculateBounds();
        return mesh;
    }

    static Mesh* ProduceMesh()
    {
        return static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }

    MeshRenderer& MakeRenderer(Mesh* mesh)
    {
        GameObject& go = Vexel::CreateGameObject("r", "Transform", "MeshRenderer", nullptr);
        MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
        renderer.SetSharedMesh(mesh);
        return renderer;
    }

    static BatchInstanceData Instance(MeshRenderer& renderer, float x, float y, int subset = 0,
                                      TransformType type = kNoScaleTransform)
    {
        BatchInstanceData instance;
        instance.xform = Matrix4x4f::identity;
        instance.xform.m_Data[12] = x;
        instance.xform.m_Data[13] = y;
        instance.renderer = &renderer;
        instance.subsetIndex = subset;
        instance.xformType = type;
        return instance;
    }

    // Draw calls made by one RenderMultiple of the run.
    int Draw(const std::vector<BatchInstanceData>& run)
    {
        const int before = Device().GetFrameStats().GetDrawStats().calls;
        MeshRenderer::RenderMultiple(run.data(), run.size(), channels);
        return Device().GetFrameStats().GetDrawStats().calls - before;
    }

    // The pixel at the centre of the 0.1 square at (x, y).
    PixelRGBA At(float x, float y) { return ReadBackBuffer(int((x + 0.05f) * kBackBufferSize), int((y + 0.05f) * kBackBufferSize)); }

    ChannelAssigns channels;
};

TEST_F(BatchingDeviceTest, SmallMeshesShareOneDynamicBatch)
{
    Mesh* mesh = MakeQuads(1, 255);
    MeshRenderer& a = MakeRenderer(mesh);
    MeshRenderer& b = MakeRenderer(mesh);
    MeshRenderer& c = MakeRenderer(MakeQuads(1, 0));
    EXPECT_EQ(1, Draw({Instance(a, 0.0f, 0.0f), Instance(b, 0.2f, 0.4f), Instance(c, 0.6f, 0.6f)}));
    EXPECT_EQ(Pixel(255, 255, 0, 255), At(0.0f, 0.0f));
    EXPECT_EQ(Pixel(255, 255, 0, 255), At(0.2f, 0.4f));
    EXPECT_EQ(Pixel(0, 255, 0, 255), At(0.6f, 0.6f));
    EXPECT_EQ(Pixel(0, 0, 0, 255), At(0.8f, 0.1f));
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_F(BatchingDeviceTest, WhatCannotBatchIsDrawnAlone)
{
    MeshRenderer& large1 = MakeRenderer(MakeQuads(1, 255, 301));
    MeshRenderer& large2 = MakeRenderer(MakeQuads(1, 255, 301));
    EXPECT_EQ(2, Draw({Instance(large1, 0.0f, 0.0f), Instance(large2, 0.3f, 0.0f)}));
    EXPECT_EQ(Pixel(255, 255, 0, 255), At(0.3f, 0.0f));

    // Differing transform types never share a batch.
    Mesh* small = MakeQuads(1, 0);
    MeshRenderer& a = MakeRenderer(small);
    MeshRenderer& b = MakeRenderer(small);
    EXPECT_EQ(2, Draw({Instance(a, 0.0f, 0.5f), Instance(b, 0.3f, 0.5f, 0, kUniformScaleTransform)}));
    EXPECT_EQ(Pixel(0, 255, 0, 255), At(0.3f, 0.5f));

    // A renderer without a mesh is skipped, and ends the batch it meets.
    MeshRenderer& empty = MakeRenderer(nullptr);
    EXPECT_EQ(2, Draw({Instance(a, 0.6f, 0.6f), Instance(empty, 0.0f, 0.0f), Instance(b, 0.8f, 0.8f)}));
    EXPECT_EQ(1, Draw({Instance(a, 0.6f, 0.6f), Instance(b, 0.8f, 0.8f), Instance(empty, 0.0f, 0.0f)}));
    EXPECT_EQ(Pixel(0, 255, 0, 255), At(0.8f, 0.8f));
    EXPECT_EQ(0, Draw({Instance(empty, 0.0f, 0.0f)}));
    EXPECT_EQ(0, Draw({}));
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_F(BatchingDeviceTest, SubMeshesOfACombinedMeshDrawAsOneStaticBatch)
{
    // Three quads of one combined mesh, already placed: renderers draw
    // sub-meshes 0 and 2 with the first instance's matrix.
    Mesh* combined = MakeQuads(3, 255);
    MeshRenderer& first = MakeRenderer(combined);
    MeshRenderer& third = MakeRenderer(combined);
    first.SetSubsetIndex(0, 0);
    third.SetSubsetIndex(0, 2);
    ASSERT_EQ(combined->GetInstanceID(), first.GetStaticBatchIndex());
    EXPECT_EQ(1, Draw({Instance(first, 0.0f, 0.3f, 0), Instance(third, 0.5f, 0.5f, 2)}));
    EXPECT_EQ(Pixel(255, 255, 0, 255), At(0.0f, 0.3f));
    EXPECT_EQ(Pixel(255, 255, 0, 255), At(0.2f, 0.3f));
    EXPECT_EQ(Pixel(0, 0, 0, 255), At(0.1f, 0.3f));  // sub-mesh 1 was not asked for
    EXPECT_TRUE(CheckNoGLErrors());
}
// The stored form of a mesh without a name starts with the name's length
// (0) and the sub-mesh count; each sub-mesh is five 32-bit words and its
// bounds (six floats).
constexpr size_t kSubMeshCountAt = 4;
constexpr size_t kSubMeshBytes = 5 * 4 + 6 * 4;
constexpr size_t kFirstVertexAt = kSubMeshCountAt + 4 + 3 * 4;
constexpr size_t kVertexCountAt = kFirstVertexAt + 4;

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void SetWordAt(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

TEST_F(BatchingDeviceTest, IndicesWithoutASubMeshDrawNothing)
{
    Mesh* source = MakeQuads(1, 255);
    std::vector<uint8_t> bytes = WriteObject(*source);
    ASSERT_EQ(1u, WordAt(bytes, kSubMeshCountAt));
    SetWordAt(bytes, kSubMeshCountAt, 0);
    bytes.erase(bytes.begin() + kSubMeshCountAt + 4, bytes.begin() + kSubMeshCountAt + 4 + kSubMeshBytes);
    Mesh* damaged = ProduceMesh();
    ReadStream(bytes, [&](StreamedBinaryRead<false>& t) { damaged->VirtualRedirectTransfer(t); });
    ASSERT_EQ(0u, damaged->GetSubMeshCount());
    ASSERT_GT(damaged->GetTotalndexCount(), 0u);
    MeshRenderer& a = MakeRenderer(damaged);
    MeshRenderer& b = MakeRenderer(damaged);
    MeshRenderer& good = MakeRenderer(source);
    EXPECT_EQ(1, Draw({Instance(a, 0.0f, 0.0f), Instance(b, 0.2f, 0.0f), Instance(good, 0.4f, 0.0f)}));
    EXPECT_EQ(Pixel(0, 0, 0, 255), At(0.0f, 0.0f));
    EXPECT_EQ(Pixel(255, 255, 0, 255), At(0.4f, 0.0f));
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_F(BatchingDeviceTest, ASubMeshPastTheVerticesIsRefusedWhenRead)
{
    Mesh* source = MakeQuads(1, 255);
    const std::vector<uint8_t> good = WriteObject(*source);
    ASSERT_EQ(0u, WordAt(good, kFirstVertexAt));
    ASSERT_EQ(4u, WordAt(good, kVertexCountAt));
    struct Case
    {
        const char* name;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"vertex count past the vertices", kVertexCountAt, 4000},
        {"first vertex past the vertices", kFirstVertexAt, 3},
        {"range wrapping 32 bits", kFirstVertexAt, 0xFFFFFFFEu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        SetWordAt(bytes, c.at, c.value);
        Mesh* damaged = ProduceMesh();
        ScopedLogCapture log;
        ReadStream(bytes, [&](StreamedBinaryRead<false>& t) { damaged->VirtualRedirectTransfer(t); });
        EXPECT_EQ(1, log.Count("sub-mesh 0 lies outside the vertices"));
        EXPECT_EQ(0u, damaged->GetVertexCount());
        MeshRenderer& a = MakeRenderer(damaged);
        MeshRenderer& b = MakeRenderer(damaged);
        EXPECT_EQ(0, Draw({Instance(a, 0.0f, 0.0f), Instance(b, 0.2f, 0.0f)}));
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

// Damaged copies of a stored two-sub-mesh mesh (bytes changed, cut, added
// and removed, which resizes its arrays), each read and then drawn and
// batched with a sound mesh: what survives the read draws without reading
// outside its arrays (the sanitizer build checks the reads).
TEST_F(BatchingDeviceTest, DamagedMeshesDrawAndBatchSafely)
{
    Mesh* source = MakeQuads(2, 255);
    Mesh* sound = MakeQuads(1, 0);
    MeshRenderer& soundRenderer = MakeRenderer(sound);
    const std::vector<uint8_t> good = WriteObject(*source);
    std::mt19937 random(20261218u);
    int drawn = 0;
    for (int round = 0; round < 300; ++round)
    {
        std::vector<uint8_t> bytes = good;
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e)
        {
            const size_t at = random() % bytes.size();
            switch (random() % 6)
            {
            case 0: bytes[at] = static_cast<uint8_t>(random()); break;
            case 1: bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
            case 2: bytes.resize(at); break;
            // A count word set small or large, as a resized array stores it.
            case 3:
                if (at + 4 <= bytes.size())
                    SetWordAt(bytes, at & ~size_t(3), random() % 2 ? random() % 64 : 0x40000000u + random() % 64);
                break;
            case 4: bytes.insert(bytes.begin() + at, 4 * (1 + random() % 4), static_cast<uint8_t>(random())); break;
            default: bytes.erase(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + 4 * (1 + random() % 4))); break;
            }
            if (bytes.empty())
                bytes.push_back(0);
        }
        Mesh* damaged = ProduceMesh();
        {
            ScopedLogCapture quiet;
            ReadStream(bytes, [&](StreamedBinaryRead<false>& t) { damaged->VirtualRedirectTransfer(t); });
        }
        MeshRenderer& a = MakeRenderer(damaged);
        MeshRenderer& b = MakeRenderer(damaged);
        a.SetSubsetIndex(0, 1);
        const int calls = Draw({Instance(a, 0.0f, 0.0f, 1), Instance(b, 0.2f, 0.0f), Instance(soundRenderer, 0.4f, 0.4f),
                                Instance(b, 0.6f, 0.0f)});
        drawn += calls > 0 ? 1 : 0;
        ASSERT_TRUE(CheckNoGLErrors()) << "round " << round;
    }
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(Pixel(0, 255, 0, 255), At(0.4f, 0.4f));
}
} // namespace
