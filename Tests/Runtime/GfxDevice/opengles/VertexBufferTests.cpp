// Mesh buffers and streamed geometry drawn by both devices, and the pool
// of recycled GL buffers of the OpenGL ES 3 device.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengles/GLESRecorder.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"
#include "Runtime/GfxDevice/opengles30/DataBuffersGLES30.h"
#include "Runtime/GfxDevice/opengles30/VBOGLES30.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/VBO.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"

namespace
{

// Sixteen bytes with the position at offset 0 and the colour at offset 12. Upload() writes these
// offsets and the stride by hand, so a change to the fields must be repeated there.
struct ColoredVertex
{
    float position[3];
    uint8_t color[4];
};

ChannelAssigns PositionAndColor()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    return channels;
}

// A rectangle (x0, y0)-(x1, y1) of four vertices of one colour.
std::vector<ColoredVertex> Rectangle(float x0, float y0, float x1, float y1, uint8_t r, uint8_t g, uint8_t b)
{
    // The corners run around the edge: (x0, y0), (x0, y1), (x1, y1), (x1, y0). That order lets the
    // indices 0, 1, 2, 0, 2, 3 cover the rectangle with two triangles sharing the diagonal from
    // corner 0 to corner 2, and lets 0, 1, 2, 3 stand for one quad.
    return {{{x0, y0, 0}, {r, g, b, 255}},
            {{x0, y1, 0}, {r, g, b, 255}},
            {{x1, y1, 0}, {r, g, b, 255}},
            {{x1, y0, 0}, {r, g, b, 255}}};
}

// Holds at most one buffer, made by the first Upload() and filled again by later ones. A test that
// wants a new buffer deletes the old one and sets m_VBO to null first.
class VertexBufferTest : public InFrame<GLESDeviceTest>
{
protected:
    void TearDown() override
    {
        // The buffer is deleted through the device, so this has to come before the base class
        // tears down. A test that never uploaded leaves m_VBO null and nothing is deleted.
        if (m_VBO != nullptr)
            Device().DeleteVBO(m_VBO);
        InFrame<GLESDeviceTest>::TearDown();
    }
    void Upload(const std::vector<ColoredVertex>& vertices, const std::vector<uint16_t>& indices, bool dynamic)
    {
        if (m_VBO == nullptr)
            m_VBO = Device().CreateVBO();
        // The mode is set before the data is handed over, so the upload already knows whether the
        // stream is dynamic.
        m_VBO->SetVertexStreamMode(0, dynamic ? VBO::kStreamModeDynamic : VBO::kStreamModeNoAccess);
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        // The colour counts as one element of the colour format, not as four bytes. It starts at
        // byte 12, just after the three floats of the position.
        data.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 1};
        data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
        data.streams[0].stride = sizeof(ColoredVertex);
        // The vertices and indices are copied into members because the structures passed on hold
        // plain pointers. The memory behind them thus stays valid after Upload() returns, until
        // the next Upload() or the end of the fixture.
        m_Bytes.resize(vertices.size() * sizeof(ColoredVertex));
        std::memcpy(m_Bytes.data(), vertices.data(), m_Bytes.size());
        data.buffer = m_Bytes.data();
        data.bufferSize = static_cast<int>(m_Bytes.size());
        data.vertexCount = static_cast<int>(vertices.size());
        m_VBO->UpdateVertexData(data);
        m_Indices = indices;
        IndexBufferData indexData;
        indexData.indices = m_Indices.data();
        indexData.count = static_cast<int>(m_Indices.size());
        m_VBO->UpdateIndexData(indexData);
    }

    VBO* m_VBO = nullptr;
    std::vector<uint8_t> m_Bytes;
    std::vector<uint16_t> m_Indices;
};

TEST_P(VertexBufferTest, MeshBufferDrawsItsTriangles)
{
    Upload(Rectangle(0.0f, 0.0f, 0.5f, 0.5f, 255, 0, 0), {0, 1, 2, 0, 2, 3}, false);
    // A copy of the counters, so that the draw below cannot change the values compared against.
    // Only differences are tested, which keeps the test independent of anything drawn earlier.
    const GfxDeviceStats::DrawStats before = Device().GetFrameStats().GetDrawStats();
    m_VBO->DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(ReadBackBuffer(10, 10), Pixel(255, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(40, 40), Pixel(0, 0, 0, 255));
    const GfxDeviceStats::DrawStats after = Device().GetFrameStats().GetDrawStats();
    EXPECT_EQ(after.calls, before.calls + 1);
    EXPECT_EQ(after.triangles, before.triangles + 2);
    EXPECT_EQ(after.vertices, before.vertices + 4);
}

TEST_P(VertexBufferTest, QuadIndicesBecomeTwoTrianglesEach)
{
    std::vector<ColoredVertex> vertices = Rectangle(0.0f, 0.0f, 0.25f, 1.0f, 0, 255, 0);
    const std::vector<ColoredVertex> second = Rectangle(0.75f, 0.0f, 1.0f, 1.0f, 0, 0, 255);
    vertices.insert(vertices.end(), second.begin(), second.end());
    // Eight indices make two quads, one at the left edge and one at the right, with a gap between
    // them that must stay black.
    Upload(vertices, {0, 1, 2, 3, 4, 5, 6, 7}, false);
    const int trianglesBefore = Device().GetFrameStats().GetDrawStats().triangles;
    m_VBO->DrawVBO(PositionAndColor(), 0, 8, kPrimitiveQuads, 0, 8);
    EXPECT_EQ(ReadBackBuffer(5, 30), Pixel(0, 255, 0, 255));
    EXPECT_EQ(ReadBackBuffer(60, 30), Pixel(0, 0, 255, 255));
    EXPECT_EQ(ReadBackBuffer(32, 30), Pixel(0, 0, 0, 255));
    // The counter sees the triangles the quads were turned into: 8 indices / 4 = 2 quads, times 2
    // = 4 triangles.
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().triangles, trianglesBefore + 4);
}

TEST_P(VertexBufferTest, DrawingFromAnIndexOffsetSkipsTheFirstIndices)
{
    std::vector<ColoredVertex> vertices = Rectangle(0.0f, 0.0f, 0.5f, 1.0f, 255, 0, 0);
    const std::vector<ColoredVertex> right = Rectangle(0.5f, 0.0f, 1.0f, 1.0f, 0, 255, 0);
    vertices.insert(vertices.end(), right.begin(), right.end());
    Upload(vertices, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}, false);
    // The start is given in bytes, not in indices: six 16-bit indices are skipped, 6 * 2 = 12. The
    // remaining six use vertices 4 to 7, hence the first vertex 4 and the count 4. The left
    // rectangle must therefore stay undrawn.
    m_VBO->DrawVBO(PositionAndColor(), 6 * 2, 6, kPrimitiveTriangles, 4, 4);
    EXPECT_EQ(ReadBackBuffer(10, 10), Pixel(0, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(50, 10), Pixel(0, 255, 0, 255));
}

TEST_P(VertexBufferTest, CustomIndicesDrawTheBuffersVertices)
{
    // The buffer's own indices hold just the first triangle, so a draw that used them instead of
    // the custom ones would leave half of the rectangle empty.
    Upload(Rectangle(0.5f, 0.5f, 1.0f, 1.0f, 0, 0, 255), {0, 1, 2}, false);
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    m_VBO->DrawCustomIndexed(PositionAndColor(), indices, 6, kPrimitiveTriangles, 0, 4, 4);
    // With x greater than y this pixel lies below the diagonal, in the second triangle (0, 2, 3).
    // Only the custom indices contain that one.
    EXPECT_EQ(ReadBackBuffer(60, 40), Pixel(0, 0, 255, 255));
    EXPECT_EQ(ReadBackBuffer(10, 10), Pixel(0, 0, 0, 255));
}

TEST_P(VertexBufferTest, MappedStreamChangesWhatIsDrawn)
{
    Upload(Rectangle(0.0f, 0.0f, 1.0f, 1.0f, 255, 0, 0), {0, 1, 2, 0, 2, 3}, true);
    // Drawing once before the map means the stream has already been used by GL when it is
    // rewritten, and the red pixel proves that the later green comes from the mapped data.
    m_VBO->DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(ReadBackBuffer(30, 30), Pixel(255, 0, 0, 255));
    VertexStreamData stream;
    ASSERT_TRUE(m_VBO->MapVertexStream(stream, 0));
    // Both checks guard the memcpy below, which writes 4 * 16 = 64 bytes through the mapped
    // pointer. They are assertions, so a mismatch ends the test before anything is written.
    ASSERT_EQ(stream.vertexCount, 4);
    ASSERT_EQ(stream.stride, static_cast<int>(sizeof(ColoredVertex)));
    const std::vector<ColoredVertex> green = Rectangle(0.0f, 0.0f, 1.0f, 1.0f, 0, 255, 0);
    std::memcpy(stream.buffer, green.data(), green.size() * sizeof(ColoredVertex));
    // The stream is unmapped before the next draw, which must see the new colours without another
    // Upload().
    m_VBO->UnmapVertexStream(0);
    EXPECT_FALSE(m_VBO->IsVertexStreamMapped(0));
    m_VBO->DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(ReadBackBuffer(30, 30), Pixel(0, 255, 0, 255));
}

// After a context loss: the OpenGL ES 3 buffer rebuilds itself from its
// copies; the OpenGL ES 2 one, which dropped its static vertices after the
// upload, reports them lost and the mesh uploads them again.
TEST_P(VertexBufferTest, RecreatedBuffersDrawTheSame)
{
    const std::vector<ColoredVertex> vertices = Rectangle(0.0f, 0.0f, 0.5f, 0.5f, 255, 255, 0);
    Upload(vertices, {0, 1, 2, 0, 2, 3}, false);
    m_VBO->Recreate();
    if (Version() == 2)
    {
        EXPECT_TRUE(m_VBO->IsVertexBufferLost());
        // m_VBO is still set, so this fills the same buffer object again instead of making
        // another.
        Upload(vertices, {0, 1, 2, 0, 2, 3}, false);
    }
    else
        EXPECT_FALSE(m_VBO->IsVertexBufferLost());
    m_VBO->DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(ReadBackBuffer(10, 10), Pixel(255, 255, 0, 255));
}

// Draws of one buffer one after another: the device binds the buffers and
// points the attributes once, and again only when GL may no longer hold
// them (the device's state invalidated, a buffer deleted and its name
// handed out again).
TEST_P(VertexBufferTest, RepeatedDrawsSetOnlyTheVertexInputGLDoesNotHold)
{
    Upload(Rectangle(0.0f, 0.0f, 0.5f, 0.5f, 255, 0, 0), {0, 1, 2, 0, 2, 3}, false);
    // This draw lets the device set its buffers and attributes. It stays outside the recorder's
    // scope, so that only the calls of the repeated draw are counted.
    m_VBO->DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    {
        GLESRecorder recorder;
        m_VBO->DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
        EXPECT_EQ(recorder.Count("glDrawElements"), 1);
        EXPECT_EQ(recorder.Count("glBindBuffer"), 0) << recorder.Describe();
        EXPECT_EQ(recorder.Count("glBindBufferBase"), 0) << recorder.Describe();
        EXPECT_EQ(recorder.Count("glVertexAttribPointer"), 0) << recorder.Describe();
    }
    // GL changed behind the device's back, which then forgets what it set.
    gGL.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Attribute 0 now has two components and, with no array buffer bound, a null client pointer. A
    // draw that trusted the device's remembered state would read its positions from there.
    gGL.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // Must follow the direct GL calls: the device cannot see them, and would otherwise skip the
    // bindings it believes are still in place.
    Device().InvalidateState();
    {
        GLESRecorder recorder;
        m_VBO->DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
        // At least the vertex and the index buffer have to be bound again, while further binds are
        // allowed. The attribute pointers are exact: one for the position and one for the colour.
        EXPECT_GE(recorder.Count("glBindBuffer"), 2) << recorder.Describe();
        EXPECT_EQ(recorder.Count("glVertexAttribPointer"), 2) << recorder.Describe();
    }
    EXPECT_EQ(ReadBackBuffer(10, 10), Pixel(255, 0, 0, 255));

    // A buffer deleted and another made, which may get the same names.
    Device().DeleteVBO(m_VBO);
    // Null makes Upload() create a new buffer, and keeps TearDown() from deleting the old one a
    // second time.
    m_VBO = nullptr;
    Upload(Rectangle(0.5f, 0.5f, 1.0f, 1.0f, 0, 255, 0), {0, 1, 2, 0, 2, 3}, false);
    m_VBO->DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(ReadBackBuffer(50, 50), Pixel(0, 255, 0, 255));
    // Still red from the earlier draws, as nothing clears the target in between. The new buffer
    // covers only the opposite quarter.
    EXPECT_EQ(ReadBackBuffer(10, 10), Pixel(255, 0, 0, 255));
}

// Streamed chunks: positions and colours of the default layout.
struct ChunkVertex
{
    // No ChannelInfo goes along with a chunk; the layout follows from the channel mask alone.
    // These fields must therefore match what the dynamic buffer expects for position and colour,
    // packed into 16 bytes.
    float position[3];
    uint8_t color[4];
};

TEST_P(VertexBufferTest, DynamicChunksDrawWhatWasWritten)
{
    // A chunk goes through a fixed order: GetChunk() reserves room and returns the pointers, the
    // caller writes, ReleaseChunk() states how much was written, and DrawChunk() draws it.
    DynamicVBO& dynamic = Device().GetDynamicVBO();
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    void* vertices = nullptr;
    void* indices = nullptr;
    // A strip without indices.
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices));
    // The corners zigzag here instead of running around the edge as in Rectangle(). A strip forms
    // triangles from vertices 0, 1, 2 and 1, 2, 3, which fill the square only in this order.
    const ChunkVertex strip[4] = {{{0.0f, 0.0f, 0}, {255, 0, 255, 255}},
                                  {{0.0f, 0.5f, 0}, {255, 0, 255, 255}},
                                  {{0.5f, 0.0f, 0}, {255, 0, 255, 255}},
                                  {{0.5f, 0.5f, 0}, {255, 0, 255, 255}}};
    std::memcpy(vertices, strip, sizeof(strip));
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(PositionAndColor());
    EXPECT_EQ(ReadBackBuffer(10, 10), Pixel(255, 0, 255, 255));
    // Many indexed triangles: large enough for a pooled buffer on OpenGL ES 3.
    const int quads = 100;
    // Room for 400 vertices of 16 bytes, 6400 bytes in all, and 600 indices.
    ASSERT_TRUE(dynamic.GetChunk(mask, quads * 4, quads * 6, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    ChunkVertex* out = static_cast<ChunkVertex*>(vertices);
    uint16_t* index = static_cast<uint16_t*>(indices);
    for (int q = 0; q < quads; ++q)
    {
        // A hundred quads of width 0.005 side by side fill x from 0.5 to 1.0; the last one starts
        // at 0.995.
        const float x0 = 0.5f + 0.005f * q;
        const ChunkVertex corners[4] = {{{x0, 0.5f, 0}, {0, 255, 255, 255}},
                                        {{x0, 1.0f, 0}, {0, 255, 255, 255}},
                                        {{x0 + 0.005f, 1.0f, 0}, {0, 255, 255, 255}},
                                        {{x0 + 0.005f, 0.5f, 0}, {0, 255, 255, 255}}};
        std::memcpy(out + 4 * q, corners, sizeof(corners));
        // Indices count from the start of the chunk, so each quad adds its first vertex. The
        // largest is 4 * 99 + 3 = 399, well within 16 bits.
        const uint16_t base = static_cast<uint16_t>(4 * q);
        const uint16_t triangles[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                       base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
        std::memcpy(index + 6 * q, triangles, sizeof(triangles));
    }
    dynamic.ReleaseChunk(quads * 4, quads * 6);
    // Read after the strip was drawn, so its triangles do not enter the difference.
    const int trianglesBefore = Device().GetFrameStats().GetDrawStats().triangles;
    dynamic.DrawChunk(PositionAndColor());
    EXPECT_EQ(ReadBackBuffer(40, 40), Pixel(0, 255, 255, 255));
    // One pixel towards the left of the row and one towards the right, so that early and late
    // quads must both have arrived.
    EXPECT_EQ(ReadBackBuffer(62, 62), Pixel(0, 255, 255, 255));
    EXPECT_EQ(ReadBackBuffer(40, 10), Pixel(0, 0, 0, 255));
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().triangles, trianglesBefore + 2 * quads);
}

TEST_P(VertexBufferTest, LineAndPointChunksCountTheirPrimitives)
{
    DynamicVBO& dynamic = Device().GetDynamicVBO();
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    const struct
    {
        // Primitives expected from ten indices: lines take two each, 10 / 2 = 5; points one each,
        // 10; a strip gives one for each index after the first two, 10 - 2 = 8. The triangles
        // counter is used for all three kinds.
        DynamicVBO::RenderMode mode;
        int primitives;
    } cases[] = {{DynamicVBO::kDrawIndexedLines, 5}, {DynamicVBO::kDrawIndexedPoints, 10},
                 {DynamicVBO::kDrawIndexedTriangleStrip, 8}};
    for (const auto& test : cases)
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(mask, 10, 10, test.mode, &vertices, &indices));
        ChunkVertex* out = static_cast<ChunkVertex*>(vertices);
        for (int i = 0; i < 10; ++i)
        {
            // The y value alternates between 0 and 0.05, which keeps the strip's triangles from
            // collapsing into a line.
            out[i] = ChunkVertex{{0.1f * i, 0.05f * (i % 2), 0.0f}, {255, 255, 255, 255}};
            static_cast<uint16_t*>(indices)[i] = static_cast<uint16_t>(i);
        }
        dynamic.ReleaseChunk(10, 10);
        const int before = Device().GetFrameStats().GetDrawStats().triangles;
        dynamic.DrawChunk(PositionAndColor());
        EXPECT_EQ(Device().GetFrameStats().GetDrawStats().triangles, before + test.primitives) << test.mode;
    }
}

// Runs each test of the fixture twice, once for OpenGL ES 2 and once for 3.
INSTANTIATE_TEST_SUITE_P(Versions, VertexBufferTest, ::testing::Values(2, 3), GLESVersionName);

// --- the OpenGL ES 3 buffer pool ---

// Where the OpenGL ES 2 buffers keep small dynamic data, and which ring
// takes a streamed chunk.
class GLES2VertexBufferTest : public GLES2DeviceTest
{
protected:
    void TearDown() override
    {
        if (m_VBO != nullptr)
            Device().DeleteVBO(m_VBO);
        GLES2DeviceTest::TearDown();
    }
    // Uses vertices of a single byte, so that the byte size equals the vertex count and a test can
    // hit a size limit exactly. The contents are zeros. The reference returned is valid until
    // m_VBO is deleted.
    GLES2VBO& Upload(int vertexBytes, int indexCount, bool dynamic)
    {
        if (m_VBO == nullptr)
            m_VBO = Device().CreateVBO();
        m_VBO->SetVertexStreamMode(0, dynamic ? VBO::kStreamModeDynamic : VBO::kStreamModeNoAccess);
        m_VBO->SetIndicesDynamic(dynamic);
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatByte, 1};
        data.streams[0].channelMask = 1u << kShaderChannelVertex;
        data.streams[0].stride = 1;
        m_Bytes.assign(static_cast<size_t>(vertexBytes), 0);
        data.buffer = m_Bytes.data();
        data.bufferSize = vertexBytes;
        data.vertexCount = vertexBytes;
        m_VBO->UpdateVertexData(data);
        m_Indices.assign(static_cast<size_t>(indexCount), 0);
        IndexBufferData indices;
        indices.indices = m_Indices.data();
        indices.count = indexCount;
        m_VBO->UpdateIndexData(indices);
        // The cast is unchecked and relies on the fixture's device being the OpenGL ES 2 one.
        return static_cast<GLES2VBO&>(*m_VBO);
    }

    VBO* m_VBO = nullptr;
    std::vector<uint8_t> m_Bytes;
    std::vector<uint16_t> m_Indices;
};

TEST_F(GLES2VertexBufferTest, SmallDynamicDataStaysInClientMemory)
{
    // The expected values below hold only with this capability on, so the test stops here when it
    // is off.
    ASSERT_TRUE(gGraphicsCaps.gles.dynamicGeometryFromClientMemory);
    const struct
    {
        // The limit is 1024 bytes for both kinds: 1024 one-byte vertices, or 512 indices of two
        // bytes. One more of either moves dynamic data into GL buffers, with three vertex buffers
        // to rotate through. Static data gets a GL buffer whatever its size, and just one.
        int bytes, indices;
        bool dynamic;
        bool vertexBuffer, indexBuffer;
        int bufferCount;
    } cases[] = {{1024, 512, true, false, false, 0},
                 {1025, 513, true, true, true, 3},
                 {1024, 512, false, true, true, 1},
                 {16, 3, false, true, true, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bytes << " " << c.indices << " " << c.dynamic);
        // Each case starts with a new buffer, so that GL buffers made for the case before cannot
        // affect the counts.
        if (m_VBO != nullptr)
            Device().DeleteVBO(m_VBO);
        m_VBO = nullptr;
        GLES2VBO& vbo = Upload(c.bytes, c.indices, c.dynamic);
        EXPECT_EQ(vbo.UsesVertexBuffer(), c.vertexBuffer);
        EXPECT_EQ(vbo.UsesIndexBuffer(), c.indexBuffer);
        EXPECT_EQ(vbo.GetVertexBufferCount(), c.bufferCount);
    }
    // A dynamic stream in GL buffers moves to the next of its three at
    // every map.
    GLES2VBO& vbo = Upload(1025, 3, true);
    // The buffer of the last case, static until now, was reused and made dynamic by the Upload()
    // above; 1025 bytes is just over the client memory limit. Four maps should give three
    // different names and then the first again.
    std::vector<GLuint> seen;
    for (int i = 0; i < 4; ++i)
    {
        VertexStreamData mapped;
        ASSERT_TRUE(vbo.MapVertexStream(mapped, 0));
        seen.push_back(vbo.GetCurrentVertexBuffer());
        vbo.UnmapVertexStream(0);
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_NE(seen[0], seen[2]);
    EXPECT_EQ(seen[3], seen[0]);
}

TEST_F(GLES2VertexBufferTest, StreamedChunksTakeTheSmallRingUpToItsDoubledSlot)
{
    // Rings exist when the dynamic buffer cannot draw from client memory.
    const bool savedClient = gGraphicsCaps.gles.dynamicGeometryFromClientMemory;
    const bool savedIndices = gGraphicsCaps.gles.customIndicesFromClientMemory;
    // The capabilities are global, hence the saved copies. They are changed before the dynamic
    // buffer is constructed, and the inner block ends its life before they are put back.
    gGraphicsCaps.gles.dynamicGeometryFromClientMemory = false;
    gGraphicsCaps.gles.customIndicesFromClientMemory = false;
    {
        DynamicGLES2VBO dynamic;
        ASSERT_TRUE(dynamic.HasSharedBuffers());
        SharedBuffer* small = dynamic.GetSharedVB(1);
        // A request of 1 MiB is larger than a slot of either ring and still gets the large one,
        // whose slots can grow.
        SharedBuffer* large = dynamic.GetSharedVB(1 << 20);
        ASSERT_NE(small, large);
        EXPECT_EQ(small->GetSlotCount(), 32);
        EXPECT_EQ(small->GetSlotSize(0), 8096);
        EXPECT_EQ(large->GetSlotSize(0), 32768);
        EXPECT_EQ(dynamic.GetSharedVB(15360), small);
        // Twice the small slot, 2 * 8096 = 16192, still goes to the small ring. The next size
        // tried, 16384, is half of a large slot and goes to the large ring.
        EXPECT_EQ(dynamic.GetSharedVB(16192), small);
        EXPECT_EQ(dynamic.GetSharedVB(16384), large);
        // Twice the small index slot (8192) is half the large one: never
        // the small ring.
        EXPECT_EQ(dynamic.GetSharedIB(1024), dynamic.GetSharedIB(1 << 20));
        // A ring slot that is too small grows when it is filled.
        void* target = small->Lock(9000);
        ASSERT_NE(target, nullptr);
        // Read between Lock() and Unlock(), this is the slot being filled. Unlock() makes it the
        // last slot and moves the next one on, wrapping from 31 to 0. The 9000 bytes exceed the
        // slot's 8096, so it grows to exactly that size.
        const int slot = small->GetNextSlot();
        small->Unlock(0);
        EXPECT_EQ(small->GetLastSlot(), slot);
        EXPECT_EQ(small->GetSlotSize(slot), 9000);
        EXPECT_EQ(small->GetNextSlot(), (slot + 1) % 32);
    }
    gGraphicsCaps.gles.dynamicGeometryFromClientMemory = savedClient;
    gGraphicsCaps.gles.customIndicesFromClientMemory = savedIndices;
}

// Steps the pool's frame counter by hand. A released buffer that was drawn recently waits as
// pending, then becomes free, and is finally reused or pruned.
class BufferPoolTest : public GLES3DeviceTest
{
protected:
    // Static uniform buffers: a usage nothing else in these tests takes.
    static constexpr DataBufferGLES30::BufferUsage kUsage = DataBufferGLES30::kBufferUsageStaticUniform;

    BufferManagerGLES30& Pool() { return GetBufferManagerGLES30(); }
    void Advance(int frames)
    {
        for (int i = 0; i < frames; ++i)
            Pool().AdvanceFrame();
    }
    // A buffer with storage, drawn in the current frame and released.
    DataBufferGLES30* ReleaseDrawn(int size)
    {
        // This may be a recycled buffer or a new one without storage; RecreateStorage() gives it
        // the wanted size in both cases.
        DataBufferGLES30* buffer = Pool().AcquireBuffer(size, kUsage);
        buffer->RecreateStorage(size);
        // Marks the buffer as used in the current frame, which is what makes Release() leave it
        // pending. After the release the pool owns it, so callers use the returned pointer only
        // for comparison.
        buffer->RecordRender();
        buffer->Release();
        return buffer;
    }
};

TEST_F(BufferPoolTest, ABufferDrawnThisFrameComesBackTwoFramesLater)
{
    DataBufferGLES30* buffer = ReleaseDrawn(1000);
    EXPECT_EQ(Pool().GetPendingCount(), 1u);
    DataBufferGLES30* other = Pool().AcquireBuffer(1000, kUsage);
    EXPECT_NE(other, buffer);
    // Deleted instead of released, so that it never enters the pool and the counts below concern
    // the first buffer alone.
    delete other;
    Advance(1);
    EXPECT_EQ(Pool().GetFreeCount(kUsage), 0u);
    Advance(1);
    EXPECT_EQ(Pool().GetPendingCount(), 0u);
    ASSERT_EQ(Pool().GetFreeCount(kUsage), 1u);
    DataBufferGLES30* again = Pool().AcquireBuffer(1000, kUsage);
    EXPECT_EQ(again, buffer);
    // A recycled buffer keeps its storage, unlike a newly made one.
    EXPECT_TRUE(again->HasStorage());
    again->Release();
}

TEST_F(BufferPoolTest, AReuseTakesOnlyBuffersBelowTwiceTheRequest)
{
    ReleaseDrawn(2000);
    Advance(2);
    DataBufferGLES30* fresh = Pool().AcquireBuffer(1000, kUsage);
    // Having no storage shows that the buffer is new: 2000 is exactly twice 1000 and so already
    // too large. The free count confirms that the old one stayed in the pool.
    EXPECT_FALSE(fresh->HasStorage());
    EXPECT_EQ(Pool().GetFreeCount(kUsage), 1u);
    delete fresh;
    // At 1999 bytes it is just below twice 1000. This call may itself take up the free buffer of
    // 2000 bytes, which is then resized; the test holds either way.
    DataBufferGLES30* fits = ReleaseDrawn(1999);
    Advance(2);
    DataBufferGLES30* reused = Pool().AcquireBuffer(1000, kUsage);
    EXPECT_EQ(reused, fits);
    reused->Release();
}

TEST_F(BufferPoolTest, IdleBuffersArePrunedSoonerWhenLarge)
{
    struct
    {
        int size;
        int idleFrames;
    } cases[] = {{100, 59}, {300000, 9}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.size);
        // Drawn at a frame that is a multiple of ten, so pruning looks at it
        // every ten idle frames.
        while (Pool().GetFrame() % 10 != 0)
            Advance(1);
        ReleaseDrawn(test.size);
        const uint32_t drawn = Pool().GetFrame();
        int lastPresent = -1;
        // A buffer is first pending and then free, so only the sum of both counts reaching zero
        // means it was pruned. The limit of 70 lies beyond the latest expected frame, 60, and ends
        // the loop if pruning never happens.
        for (int idle = 1; idle <= 70 && Pool().GetFreeCount(kUsage) + Pool().GetPendingCount() > 0; ++idle)
        {
            Advance(1);
            if (Pool().GetFreeCount(kUsage) + Pool().GetPendingCount() > 0)
                lastPresent = static_cast<int>(Pool().GetFrame() - drawn);
        }
        EXPECT_EQ(Pool().GetFreeCount(kUsage), 0u);
        // Pruned at the first tenth frame with at least idleFrames idle.
        const int prunedAt = (test.idleFrames + 9) / 10 * 10;
        // Rounded up to a multiple of ten, 59 gives (59 + 9) / 10 * 10 = 60 and 9 gives 10. The
        // buffer was thus last seen one frame earlier, at 59 and 9.
        EXPECT_EQ(lastPresent, prunedAt - 1);
    }
}

TEST_F(BufferPoolTest, ALostContextDeletesNoName)
{
    ReleaseDrawn(64);
    ReleaseDrawn(128);
    Advance(2);
    // The first two buffers are free by now and this one is pending, so InvalidateAll() has to
    // empty both lists.
    ReleaseDrawn(256);
    GLESRecorder recorder;
    Pool().InvalidateAll();
    // The names vanished with the context; deleting them afterwards could hit buffers of a new
    // context that were given the same names.
    EXPECT_EQ(recorder.Count("glDeleteBuffers"), 0);
    EXPECT_EQ(Pool().GetPendingCount(), 0u);
    EXPECT_EQ(Pool().GetFreeCount(kUsage), 0u);
}

TEST_F(BufferPoolTest, AStreamThatWouldStallMovesToTheNextOfThreeBuffers)
{
    VBO* vbo = Device().CreateVBO();
    vbo->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    std::vector<uint8_t> bytes(4 * 12, 0);
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.streams[0].channelMask = 1u << kShaderChannelVertex;
    data.streams[0].stride = 12;
    data.buffer = bytes.data();
    data.bufferSize = static_cast<int>(bytes.size());
    data.vertexCount = 4;
    vbo->UpdateVertexData(data);
    GLES3VBO* mesh = static_cast<GLES3VBO*>(vbo);
    // The stream starts in slot 0, so three maps lead to 1, 2 and back to 0.
    for (int expectedSlot : {1, 2, 0})
    {
        // Records a use in the current frame without drawing anything. That alone makes the
        // following map move on to the next slot instead of waiting for GL.
        mesh->GetCurrentStreamBuffer(0)->RecordRender();
        VertexStreamData stream;
        ASSERT_TRUE(vbo->MapVertexStream(stream, 0));
        vbo->UnmapVertexStream(0);
        EXPECT_EQ(mesh->GetCurrentStreamSlot(0), expectedSlot);
    }
    // Not drawn for two frames: the same buffer is written again.
    Advance(2);
    VertexStreamData stream;
    ASSERT_TRUE(vbo->MapVertexStream(stream, 0));
    vbo->UnmapVertexStream(0);
    EXPECT_EQ(mesh->GetCurrentStreamSlot(0), 0);
    // Deleted by hand, since this fixture keeps no buffer for its TearDown() to delete.
    Device().DeleteVBO(vbo);
}
} // namespace
