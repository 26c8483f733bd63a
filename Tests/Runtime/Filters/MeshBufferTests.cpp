// The mesh's shared device buffer on a recording device: which channels
// reach it and when it is filled again, the white colours and the second
// UV set it is given, lost dynamic buffers, meshes without indices, the
// upload of loaded meshes (readable, non-readable and skinned) and copies
// into a renderer's own buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Tests/Runtime/Filters/MeshTestSupport.h"
#include "Tests/Runtime/Shaders/RecordingGfxDevice.h"

// Named: the masks below have namesakes in the files built with this one.
namespace MeshBufferTests
{
const uint32_t kPosition = 1u << kShaderChannelVertex;
const uint32_t kNormal = 1u << kShaderChannelNormal;
const uint32_t kColor = 1u << kShaderChannelColor;
const uint32_t kUV0 = 1u << kShaderChannelTexCoord0;
const uint32_t kUV1 = 1u << kShaderChannelTexCoord1;

// Records what it is given; draws nothing.
class MeshBufferVBO : public VBO
{
public:
    struct Upload
    {
        uint32_t channelMask = 0;  // of the channels described present
        uint32_t streamMask = 0;   // OR of the streams' channel masks
        int vertexCount = 0;
        ChannelInfo uv0, uv1;
    };
    void UpdateVertexData(const VertexBufferData& data) override
    {
        Upload upload;
        for (int c = 0; c < kShaderChannelCount; ++c)
            if (data.channels[c].IsValid())
                upload.channelMask |= 1u << c;
        for (const StreamInfo& stream : data.streams)
            upload.streamMask |= stream.channelMask;
        upload.vertexCount = data.vertexCount;
        upload.uv0 = data.channels[kShaderChannelTexCoord0];
        upload.uv1 = data.channels[kShaderChannelTexCoord1];
        vertexUploads.push_back(upload);
    }
    void UpdateIndexData(const IndexBufferData& data) override
    {
        indexUploads.push_back(data.count);
        topologies = data.hasTopologies;
    }
    void DrawVBO(const ChannelAssigns&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t) override {}
    void DrawCustomIndexed(const ChannelAssigns&, void*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t,
                           uint32_t) override
    {
    }
    bool MapVertexStream(VertexStreamData&, unsigned) override { return false; }
    void UnmapVertexStream(unsigned) override {}
    bool IsVertexBufferLost() const override
    {
        ++lostQueries;
        return lost;
    }
    bool IsUsingSourceVertices() const override { return usesSource; }
    bool IsUsingSourceIndices() const override { return usesSource; }
    void UnloadSourceVertices() override { ++unloads; }
    int GetRuntimeMemorySize() const override { return 0; }

    std::vector<Upload> vertexUploads;
    std::vector<int> indexUploads;
    uint32_t topologies = 0;
    bool lost = false;
    bool usesSource = false;
    mutable int lostQueries = 0;
    int unloads = 0;
};

class MeshBufferDevice : public RecordingGfxDevice
{
public:
    VBO* CreateVBO() override
    {
        buffers.push_back(new MeshBufferVBO());
        return buffers.back();
    }
    void DeleteVBO(VBO* vbo) override
    {
        ++deleted;
        buffers.erase(std::remove(buffers.begin(), buffers.end(), vbo), buffers.end());
        delete vbo;
    }
    std::vector<MeshBufferVBO*> buffers;
    int deleted = 0;
};

class MeshBufferTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        m_Device = std::make_unique<MeshBufferDevice>();
    }
    void TearDown() override
    {
        MeshTest::TearDown();
        m_Device.reset();
    }
    // Four vertices of the channels in mask and two triangles.
    Mesh* Quad(uint32_t mask)
    {
        Mesh* mesh = MakeMesh(4, mask);
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        EXPECT_TRUE(mesh->SetIndicesComplex(indices, 6, 0, kPrimitiveTriangles, kIndexFlagShortIndices));
        return mesh;
    }
    MeshBufferVBO& Buffer(Mesh& mesh) { return *static_cast<MeshBufferVBO*>(mesh.GetSharedBufferIfAny()); }
    std::unique_ptr<MeshBufferDevice> m_Device;
};

TEST_F(MeshBufferTest, ChannelsJoinTheBufferAsTheyAreWantedAndStay)
{
    Mesh& mesh = *Quad(kPosition | kNormal | kColor);
    // Positions only are asked for (0 means that): the buffer gets every
    // channel of the mesh, and records positions.
    VBO* buffer = mesh.GetSharedVBO(0);
    ASSERT_NE(nullptr, buffer);
    MeshBufferVBO& vbo = Buffer(mesh);
    ASSERT_EQ(1u, vbo.vertexUploads.size());
    EXPECT_EQ(kPosition | kNormal | kColor, vbo.vertexUploads[0].channelMask);
    EXPECT_EQ(kPosition, mesh.GetBufferChannels());
    EXPECT_EQ((std::vector<int>{6}), vbo.indexUploads);
    EXPECT_EQ(1u << kPrimitiveTriangles, vbo.topologies);
    // Normals as well: uploaded again, recorded.
    EXPECT_EQ(buffer, mesh.GetSharedVBO(kPosition | kNormal));
    EXPECT_EQ(2u, vbo.vertexUploads.size());
    EXPECT_EQ(kPosition | kNormal, mesh.GetBufferChannels());
    // Positions only again: nothing to do; the indices went up once.
    mesh.GetSharedVBO(kPosition);
    EXPECT_EQ(2u, vbo.vertexUploads.size());
    EXPECT_EQ(1u, vbo.indexUploads.size());
    // An edit of the vertices marks them for the next draw, not the indices.
    mesh.SetChannelsDirty(kNormal, false);
    mesh.GetSharedVBO(kPosition);
    EXPECT_EQ(3u, vbo.vertexUploads.size());
    EXPECT_EQ(1u, vbo.indexUploads.size());
    EXPECT_EQ(kPosition | kNormal, mesh.GetBufferChannels());
    // A buffer that is not dynamic is never asked whether it was lost.
    EXPECT_EQ(0, vbo.lostQueries);
}

TEST_F(MeshBufferTest, AMeshWithoutIndicesHasNoBuffer)
{
    Mesh& mesh = *Quad(kPosition);
    ASSERT_NE(nullptr, mesh.GetSharedVBO(kPosition));
    mesh.SetIndicesComplex(nullptr, 0, 0, kPrimitiveTriangles, kIndexFlagShortIndices);
    EXPECT_EQ(nullptr, mesh.GetSharedVBO(kPosition));
    EXPECT_EQ(1, m_Device->deleted);
    EXPECT_EQ(nullptr, mesh.GetSharedVBO(kPosition));
    EXPECT_TRUE(m_Device->buffers.empty());
    MeshBufferVBO own;
    EXPECT_FALSE(mesh.CopyToVBO(kPosition, own));
    EXPECT_TRUE(own.vertexUploads.empty());
}

TEST_F(MeshBufferTest, ColoursAreAddedWhiteWhenWantedAndTheFirstUVSetServesTheSecond)
{
    Mesh& mesh = *Quad(kPosition | kUV0);
    mesh.GetSharedVBO(kPosition | kColor);
    ASSERT_TRUE(mesh.GetVertexData().HasChannel(kShaderChannelColor)) << "the mesh keeps the colours it gained";
    StrideIterator<ColorRGBA32> color = mesh.GetVertexData().MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_EQ(255, color[v].r);
        EXPECT_EQ(255, color[v].a);
    }
    const MeshBufferVBO::Upload& upload = Buffer(mesh).vertexUploads.back();
    EXPECT_EQ(kPosition | kUV0 | kUV1 | kColor, upload.channelMask);
    EXPECT_TRUE(upload.streamMask & kUV1);
    EXPECT_EQ(upload.uv0.offset, upload.uv1.offset);
    EXPECT_EQ(upload.uv0.stream, upload.uv1.stream);
    // The mesh itself still has one UV set.
    EXPECT_FALSE(mesh.GetVertexData().HasChannel(kShaderChannelTexCoord1));

    // The second set alone is never copied into the first.
    Mesh& second = *Quad(kPosition | kUV1);
    second.GetSharedVBO(kPosition);
    EXPECT_EQ(kPosition | kUV1, Buffer(second).vertexUploads.back().channelMask);
}

TEST_F(MeshBufferTest, ALostDynamicBufferIsFilledAgain)
{
    Mesh& mesh = *Quad(kPosition);
    mesh.MarkDynamic();
    mesh.GetSharedVBO(kPosition);
    MeshBufferVBO& vbo = Buffer(mesh);
    EXPECT_EQ(VBO::kStreamModeDynamic, vbo.GetStreamMode(0));
    EXPECT_TRUE(vbo.AreIndicesDynamic());
    mesh.GetSharedVBO(kPosition);
    EXPECT_EQ(1u, vbo.vertexUploads.size());
    vbo.lost = true;
    mesh.GetSharedVBO(kPosition);
    EXPECT_EQ(2u, vbo.vertexUploads.size());
    EXPECT_EQ(1u, vbo.indexUploads.size());
}

TEST_F(MeshBufferTest, UploadingALoadedMeshByItsFlags)
{
    struct Case
    {
        const char* name;
        bool readable, keepVertices, keepIndices, skinned, bufferUsesSource;
        bool buffer, vertexBytes, indices, colorAdded;
    } cases[] = {
        {"readable", true, false, false, false, false, true, true, true, false},
        {"not readable", false, false, false, false, false, true, false, false, true},
        {"not readable, keeping vertices", false, true, false, false, false, true, true, false, false},
        {"not readable, keeping indices", false, false, true, false, false, true, false, true, true},
        {"not readable, drawn from the source", false, false, false, false, true, true, true, true, true},
        {"skinned, not readable", false, false, false, true, false, false, true, true, false},
    };
    for (const Case& c : cases)
    {
        Mesh& mesh = *Quad(kPosition | kNormal);
        if (c.skinned)
        {
            mesh.GetBindPose().assign(1, Matrix4x4f::identity);
            mesh.GetSkin().assign(4, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
        }
        mesh.SetIsReadable(c.readable);
        mesh.SetKeepVertices(c.keepVertices);
        mesh.SetKeepIndices(c.keepIndices);
        // The device's buffers are made at the awake; this one says at once
        // whether it draws from the mesh's own arrays.
        struct SourceDevice : MeshBufferDevice
        {
            bool usesSource = false;
            VBO* CreateVBO() override
            {
                MeshBufferDevice::CreateVBO();
                buffers.back()->usesSource = usesSource;
                return buffers.back();
            }
        };
        m_Device.reset();
        auto device = std::make_unique<SourceDevice>();
        device->usesSource = c.bufferUsesSource;
        m_Device = std::move(device);
        mesh.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(c.readable, mesh.IsReadable()) << c.name;
        EXPECT_EQ(c.buffer, mesh.GetSharedBufferIfAny() != nullptr) << c.name;
        EXPECT_EQ(c.vertexBytes, mesh.GetVertexData().GetDataPtr() != nullptr) << c.name;
        EXPECT_EQ(c.indices, !mesh.GetIndexBuffer().empty()) << c.name;
        EXPECT_EQ(4u, mesh.GetVertexCount()) << c.name;
        EXPECT_EQ(c.colorAdded, mesh.GetVertexData().HasChannel(kShaderChannelColor)) << c.name;
        if (c.buffer)
        {
            EXPECT_EQ(c.vertexBytes ? 0 : 1, Buffer(mesh).unloads) << c.name;
            // A mesh that may drop its vertices keeps its buffer as it is,
            // whatever is asked or marked; the others fill it again, and
            // indices let go at upload stay in the buffer.
            VBO* buffer = mesh.GetSharedBufferIfAny();
            const size_t uploads = Buffer(mesh).vertexUploads.size();
            const size_t indexUploads = Buffer(mesh).indexUploads.size();
            mesh.SetChannelsDirty(kPosition, false);
            ASSERT_EQ(buffer, mesh.GetSharedVBO(kPosition | kUV1)) << c.name;
            const bool frozen = !c.readable && !c.keepVertices;
            EXPECT_EQ(frozen ? uploads : uploads + 1, Buffer(mesh).vertexUploads.size()) << c.name;
            EXPECT_EQ(indexUploads, Buffer(mesh).indexUploads.size()) << c.name;
        }
        DestroySingleObject(&mesh);
    }
}

TEST_F(MeshBufferTest, ACopyIntoARenderersBufferLeavesTheMeshAlone)
{
    Mesh& mesh = *Quad(kPosition | kNormal);
    MeshBufferVBO own;
    EXPECT_TRUE(mesh.CopyToVBO(kPosition | kColor, own));
    ASSERT_EQ(1u, own.vertexUploads.size());
    EXPECT_EQ(kPosition | kNormal | kColor, own.vertexUploads[0].channelMask);
    EXPECT_EQ((std::vector<int>{6}), own.indexUploads);
    EXPECT_EQ(nullptr, mesh.GetSharedBufferIfAny());
    EXPECT_TRUE(mesh.IsVertexBufferDirty());
    EXPECT_TRUE(mesh.IsIndexBufferDirty());
}
}  // namespace MeshBufferTests
