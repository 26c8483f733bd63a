// Device rules that need no GL: primitive counts, index merging for
// batches, quad expansion, buffered stream layout, statistics, channel
// wiring, the projection for the device and the capability rules.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceBatching.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/Shaders/BufferedVBO.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLESShell/TestShellGLES.h"

namespace
{
// Counts that don't fill a whole primitive are rounded down: 7 quad indices hold one full quad, so
// 2 triangles, and 7 line indices give 3 lines. Strips lose their lead-in: 6 indices make 6 - 2 =
// 4 triangles, and 5 line-strip indices make 4 lines.
TEST(DeviceRulesTest, PrimitiveCountsPerTopology)
{
    const struct
    {
        GfxPrimitiveType type;
        int count, primitives;
    } cases[] = {{kPrimitiveTriangles, 9, 3},  {kPrimitiveTriangleStrip, 6, 4}, {kPrimitiveQuads, 8, 4},
                 {kPrimitiveQuads, 7, 2},      {kPrimitiveLines, 7, 3},         {kPrimitiveLineStrip, 5, 4},
                 {kPrimitivePoints, 10, 10}};
    for (const auto& test : cases)
        EXPECT_EQ(GetPrimitiveCount(test.count, test.type), test.primitives) << test.type << " " << test.count;
}

TEST(DeviceRulesTest, StripsAreJoinedWithDegenerateIndices)
{
    // The middle strip has an odd length on purpose. Joining repeats the last index written and
    // the first new one, and an odd strip also repeats its own last index, so b adds 2 + 5 + 1 =
    // 8. The real indices of b and c then start at the even positions 6 and 14, which keeps the
    // winding of their triangles.
    const uint16_t a[4] = {0, 1, 2, 3}, b[5] = {4, 5, 6, 7, 8}, c[4] = {9, 10, 11, 12};
    std::vector<uint16_t> merged(32, 0xFFFF);
    uint32_t count = 0;
    EXPECT_EQ(AppendMeshIndices(merged.data(), count, a, 4, true), 4u);
    EXPECT_EQ(AppendMeshIndices(merged.data(), count, b, 5, true), 8u);
    EXPECT_EQ(AppendMeshIndices(merged.data(), count, c, 4, true), 6u);
    ASSERT_EQ(count, 18u);
    const std::vector<uint16_t> expected = {0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 8, 8, 8, 9, 9, 10, 11, 12};
    EXPECT_EQ(std::vector<uint16_t>(merged.begin(), merged.begin() + 18), expected);
    uint32_t listCount = 0;
    // As a list, the same five indices go in unchanged: no joining pair and no padding for the odd
    // length.
    EXPECT_EQ(AppendMeshIndices(merged.data(), listCount, b, 5, false), 5u);
}

TEST(DeviceRulesTest, TransformedIndicesMoveToTheBatchsVertices)
{
    // The leading 99 lies before the byte offset, so it would show up in the output if the offset
    // were taken as an index count or ignored.
    const uint16_t source[6] = {99, 10, 11, 12, 10, 12};
    std::vector<uint16_t> out(8, 0);
    // Two bytes in: skip the first index; vertex 10 becomes 100.
    EXPECT_EQ(TransformIndices(out.data(), source, 2, 5, 10, 100, false), 5u);
    EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + 5), (std::vector<uint16_t>{100, 101, 102, 100, 102}));
}

TEST(DeviceRulesTest, QuadsBecomeTwoTrianglesWhileThereIsRoom)
{
    // A quad turns from four indices into six, which is 12 bytes of output, so a limit of 24 bytes
    // stops after the second quad.
    const uint16_t quads[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    std::vector<uint16_t> out(18, 0xFFFF);
    // Room for two of the three quads (24 bytes).
    uint16_t* end = FillIndexBufferForQuads(out.data(), 24, quads, 3);
    EXPECT_EQ(end - out.data(), 12);
    EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + 12),
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    // The vector has space for the third quad, so the untouched marker shows that the byte limit
    // passed in was obeyed, not the vector's real size.
    EXPECT_EQ(out[12], 0xFFFF);
}

// Gives the test access to the stream offsets that BufferAllVertexData works out. The index and
// draw overrides are empty because just the layout of the buffered copy is looked at.
class StreamLayoutVBO : public BufferedVBO
{
public:
    void UpdateVertexData(const VertexBufferData& buffer) override { BufferAllVertexData(buffer); }
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelAssigns&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t) override {}
    void DrawCustomIndexed(const ChannelAssigns&, void*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t,
                           uint32_t) override
    {
    }
    bool IsVertexBufferLost() const override { return false; }
    uint32_t StreamOffset(unsigned stream) const { return m_VertexData.streams[stream].offset; }
};

TEST(DeviceRulesTest, BufferedStreamsStartOnSixteenByteBoundaries)
{
    // Three vertices of 20 bytes, then three of 8: the second stream starts at byte 60 of the
    // source. In the buffered copy that offset is rounded up to 64.
    std::vector<uint8_t> bytes(3 * 20 + 3 * 8, 0);
    // Every byte holds its own position (84 in all, so no value wraps), which lets a copied byte
    // tell where in the source it came from.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kChannelFormatFloat, 2};
    data.channels[kShaderChannelTexCoord1] = ChannelInfo{1, 0, kChannelFormatFloat, 2};
    data.streams[0] = StreamInfo{(1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0), 0, 20, 0, 0};
    data.streams[1] = StreamInfo{1u << kShaderChannelTexCoord1, 60, 8, 0, 0};
    data.buffer = bytes.data();
    data.bufferSize = static_cast<int>(bytes.size());
    data.vertexCount = 3;
    StreamLayoutVBO vbo;
    vbo.SetVertexStreamMode(1, VBO::kStreamModeDynamic);
    vbo.UpdateVertexData(data);
    EXPECT_EQ(vbo.StreamOffset(0), 0u);
    EXPECT_EQ(vbo.StreamOffset(1), 64u);
    VertexStreamData mapped;
    ASSERT_TRUE(vbo.MapVertexStream(mapped, 1));
    EXPECT_EQ(mapped.stride, 8);
    EXPECT_EQ(mapped.vertexCount, 3);
    EXPECT_EQ(mapped.buffer[0], 60);  // the second stream's first byte
    vbo.UnmapVertexStream(1);
}

TEST(DeviceRulesTest, ScreenMemoryCountsTheFrontOnceAndTheRestPerSample)
{
    // With one sample the sum is 4 + 4 + 4 = 12 bytes a pixel. With four, the front's 4 bytes
    // count once and back plus depth four times: 4 + 4 * 8 = 36.
    GfxDeviceStats stats;
    stats.SetScreenParams(320, 480, 4, 4, 4, 1);
    EXPECT_EQ(stats.GetScreenStats().screenBytes, 320 * 480 * 12);
    // A negative size keeps the value set before, which is why backBytes still reads 4 afterwards.
    stats.SetScreenParams(320, 480, -1, -1, -1, 4);
    EXPECT_EQ(stats.GetScreenStats().screenBytes, 320 * 480 * (4 + 4 * 8));
    EXPECT_EQ(stats.GetScreenStats().backBytes, 4);
}

TEST(DeviceRulesTest, DrawStatisticsAddUp)
{
    GfxDeviceStats stats;
    stats.ResetFrame();
    stats.AddDrawCall(2, 4, 10);
    // Leaves out the ticks, so the total stays at the first call's 10.
    stats.AddDrawCall(5, 7);
    stats.AddUploadVBO(100);
    stats.AddRenderTargetChange();
    EXPECT_EQ(stats.GetDrawStats().calls, 2);
    EXPECT_EQ(stats.GetDrawStats().triangles, 7);
    EXPECT_EQ(stats.GetDrawStats().vertices, 11);
    EXPECT_EQ(stats.GetDrawStats().drawTicks, 10);
    EXPECT_EQ(stats.GetDrawStats().vertexBufferUploadBytes, 100);
    EXPECT_EQ(stats.GetDrawStats().renderTargetChanges, 1);
    stats.ResetFrame();
    EXPECT_EQ(stats.GetDrawStats().calls, 0);
}

TEST(DeviceRulesTest, ChannelNamesAndWiring)
{
    // Lookup ignores case, a bare TEXCOORD means the first set, and a name outside the known ones
    // gives kShaderChannelNone.
    const struct
    {
        const char* name;
        ShaderChannel channel;
    } names[] = {{"VERTEX", kShaderChannelVertex},       {"NORMAL", kShaderChannelNormal},
                 {"COLOR", kShaderChannelColor},         {"TEXCOORD", kShaderChannelTexCoord0},
                 {"TEXCOORD1", kShaderChannelTexCoord1}, {"TANGENT", kShaderChannelTangent},
                 {"TEXCOORD2", kShaderChannelNone},      {"texcoord1", kShaderChannelTexCoord1},
                 {"Tangent", kShaderChannelTangent},     {"POSITION", kShaderChannelNone}};
    for (const auto& test : names)
        EXPECT_EQ(GetShaderChannelFromName(test.name), test.channel) << test.name;

    ChannelAssigns channels;
    EXPECT_TRUE(channels.IsEmpty());
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord1);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord1), kShaderChannelTexCoord0);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompColor), kShaderChannelNone);
    EXPECT_EQ(channels.GetTargetMap(), (1u << kVertexCompVertex) | (1u << kVertexCompTexCoord1));
    EXPECT_EQ(channels.GetSourceMap(), (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0));
    // The flag is worked out on request, so it is recalculated after the bindings change and
    // before it is read. Texture coordinate 0 feeding component 1 is not the natural wiring; with
    // that binding gone, just vertex to vertex is left.
    channels.RecalculateIsDirectlyWired();
    EXPECT_FALSE(channels.IsDirectlyWired());
    channels.Unbind(kVertexCompTexCoord1);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord1), kShaderChannelNone);
    channels.RecalculateIsDirectlyWired();
    EXPECT_TRUE(channels.IsDirectlyWired());
    EXPECT_EQ(GetNaturalVertexComponent(kShaderChannelTangent), kVertexCompTexCoord2);
}

TEST(DeviceRulesTest, DeviceProjectionFlipsAndHalvesDepthOnlyWhenAsked)
{
    // The first call leaves the matrix as it is, so the second starts from identity too. There y
    // changes sign and depth becomes 0.5 * z + 0.5 * w, taking -1..1 to 0..1.
    Matrix4x4f m = Matrix4x4f::identity;
    CalculateDeviceProjectionMatrix(m, true, true);
    EXPECT_TRUE(CompareApproximately(m, Matrix4x4f::identity, 1e-6f));
    CalculateDeviceProjectionMatrix(m, false, true);
    EXPECT_FLOAT_EQ(m.Get(1, 1), -1.0f);
    EXPECT_FLOAT_EQ(m.Get(2, 2), 0.5f);
    EXPECT_FLOAT_EQ(m.Get(2, 3), 0.5f);
    EXPECT_FLOAT_EQ(m.Get(3, 3), 1.0f);
}

TEST(DeviceRulesTest, ExtensionNamesMatchWholeWordsOnly)
{
    // A match must end at a space or the string's end on both sides: GL_EXT_foo is a mere prefix
    // here, and in GL_A_bGL_A neither occurrence of GL_A stands alone.
    const char* list = "GL_OES_depth24 GL_EXT_foo_bar GL_KHR_debug";
    const struct
    {
        const char* extensions;
        const char* name;
        bool found;
    } cases[] = {{list, "GL_KHR_debug", true},       {list, "GL_EXT_foo", false},  {list, "GL_OES_depth24", true},
                 {list, "", false},                  {list, "GL_OES depth", false}, {nullptr, "GL_KHR_debug", false},
                 {"GL_A_bGL_A", "GL_A", false}};
    for (const auto& test : cases)
        EXPECT_EQ(FindGLExtension(test.extensions, test.name), test.found) << test.name;
}

TEST(DeviceRulesTest, PrePassNeedsDepthTexturesStencilAndEnoughMemory)
{
    GraphicsCaps caps;
    caps.shaderLevel = 30;
    caps.hasRenderToTexture = true;
    caps.supportsRenderTextureFormat[kRTFormatDepth] = true;
    caps.hasStencilInDepthTexture = true;
    caps.hasStencil = true;
    // The threshold is inclusive at 450, and a reported size of 0 passes as well.
    const struct
    {
        int memoryMB;
        bool prepass;
    } cases[] = {{449, false}, {450, true}, {0, true}, {4096, true}};
    for (const auto& test : cases)
    {
        testshell::SetPhysicalMemoryMB(test.memoryMB);
        caps.SharedCapsPostInitialize();
        EXPECT_EQ(caps.hasPrePassRenderLoop, test.prepass) << test.memoryMB;
    }
    // Memory is still 4096 from the last row, so the missing stencil alone turns the result.
    caps.hasStencil = false;
    caps.SharedCapsPostInitialize();
    EXPECT_FALSE(caps.hasPrePassRenderLoop);
    // The memory size is process-wide state of the test shell and would otherwise carry over into
    // later tests.
    testshell::Reset();
}
} // namespace
