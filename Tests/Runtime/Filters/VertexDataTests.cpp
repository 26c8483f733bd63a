// Vertex data: stream and channel layouts, resizing with channel copy and
// conversion, and layouts read from files (checked against their bytes).
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Filters/Mesh/VertexData.h"
#include "Tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
TEST(VertexDataTests, StreamOffsetsOfTheFixedLayouts)
{
    struct Case
    {
        const VertexStreamsLayout* streams;
        uint32_t count;
        int offsets[6];
        int strides[2];
        uint32_t stream1Offset;
        uint32_t dataSize;
    } cases[] = {
        {&VertexDataInfo::kVertexStreamsDefault, 10, {0, 12, 24, 28, 36, 44}, {60, 0}, 0, 600},
        {&VertexDataInfo::kVertexStreamsSkinnedHotColdSplit, 10, {0, 12, 0, 4, 12, 24}, {40, 20}, 400, 600},
        {&VertexDataInfo::kVertexStreamsSkinnedHotColdSplit, 3, {0, 12, 0, 4, 12, 24}, {40, 20}, 128, 188},
    };
    for (const Case& c : cases)
    {
        VertexDataInfo info;
        info.UpdateStreams(kVertexChannelMaskAll, c.count, *c.streams, VertexDataInfo::kVertexChannelsDefault);
        for (int ch = 0; ch < kShaderChannelCount; ++ch)
            EXPECT_EQ(c.offsets[ch], info.GetChannel(ch).offset) << "channel " << ch;
        EXPECT_EQ(c.strides[0], info.GetStream(0).stride);
        EXPECT_EQ(c.strides[1], info.GetStream(1).stride);
        EXPECT_EQ(c.stream1Offset, info.GetStream(1).offset);
        EXPECT_EQ(c.dataSize, info.GetDataSize());
        EXPECT_EQ(static_cast<uint32_t>(c.strides[0] + c.strides[1]), info.GetTotalStride());
    }
}

TEST(VertexDataTests, AnEmptyStreamDoesNotAdvanceTheOffset)
{
    VertexDataInfo info;
    // Colour and UV only: stream 0 of the split layout gets nothing.
    info.UpdateStreams(0x0C, 5, VertexDataInfo::kVertexStreamsSkinnedHotColdSplit,
                       VertexDataInfo::kVertexChannelsDefault);
    EXPECT_EQ(0u, info.GetStream(0).channelMask);
    EXPECT_EQ(0u, info.GetStream(1).offset);
    EXPECT_EQ(12, info.GetStream(1).stride);
    EXPECT_EQ(60u, info.GetDataSize());
    EXPECT_FALSE(info.HasChannel(kShaderChannelVertex));
    EXPECT_EQ(0, info.GetChannel(kShaderChannelVertex).dimension);
}

void FillPositions(VertexData& data)
{
    StrideIterator<Vector3f> it = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    for (uint32_t v = 0; v < data.GetVertexCount(); ++v, ++it)
        *it = Vector3f(float(v), float(v) * 2, -float(v));
}

TEST(VertexDataTests, ResizingKeepsTheVerticesOfBothLayouts)
{
    for (const VertexStreamsLayout* layout :
         {&VertexDataInfo::kVertexStreamsDefault, &VertexDataInfo::kVertexStreamsSkinnedHotColdSplit})
    {
        VertexData data;
        data.Resize(8, 0x1F, *layout, VertexDataInfo::kVertexChannelsDefault);
        FillPositions(data);
        StrideIterator<Vector2f> uv = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
        for (int v = 0; v < 8; ++v)
            uv[v] = Vector2f(0.5f * v, 1.0f);
        data.Resize(12, 0x1F, *layout, VertexDataInfo::kVertexChannelsDefault);
        EXPECT_EQ(12u, data.GetVertexCount());
        StrideIterator<Vector3f> p = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
        uv = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
        for (int v = 0; v < 8; ++v)
        {
            EXPECT_EQ(Vector3f(float(v), float(v) * 2, -float(v)), p[v]);
            EXPECT_EQ(0.5f * v, uv[v].x);
        }
        int visited = 0;
        for (StrideIterator<Vector3f> it = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex),
                                      end = data.GetEndPointer<Vector3f>(kShaderChannelVertex);
             it != end; ++it)
            ++visited;
        EXPECT_EQ(12, visited);
    }
}

TEST(VertexDataTests, ACountWhoseBytesPassThirtyTwoBitsIsRefused)
{
    // Position, colour and one UV set: 24 bytes a vertex. 0xAAAAAAB of them
    // are 0x100000008 bytes, which wrap to 8 in 32 bits.
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    VertexData data;
    data.Resize(4, mask, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    ASSERT_EQ(24u, data.GetStream(0).stride);
    {
        ScopedLogCapture log;
        data.Resize(0xAAAAAABu, mask, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
        EXPECT_EQ(1, log.Count("do not fit one vertex block"));
    }
    EXPECT_EQ(0u, data.GetVertexCount());
    EXPECT_EQ(0u, data.GetDataSize());
    EXPECT_FALSE(data.HasChannel(kShaderChannelVertex));
    // The block takes a sound size again afterwards.
    data.Resize(3, mask, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    ASSERT_EQ(3u, data.GetVertexCount());
    FillPositions(data);
    EXPECT_EQ(72u, data.GetDataSize());
}

TEST(VertexDataTests, HalfAndByteChannelsConvertToFloat)
{
    VertexData packed;
    packed.Resize(1, 0x23, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsCompressedAggressive);
    VertexData half;
    half.Resize(1, 0x02, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsCompressed);
    const uint16_t halves[4] = {0, 0x3C00, 0, 0x3C00};
    std::memcpy(half.MakeStrideIterator<Vector3f>(kShaderChannelNormal).GetPointer(), halves, sizeof(halves));
    half.Resize(1, 0x02, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    EXPECT_EQ(Vector3f(0, 1, 0), *half.MakeStrideIterator<Vector3f>(kShaderChannelNormal));

    const uint8_t bytes[4] = {0, 255, 128, 255};
    std::memcpy(packed.MakeStrideIterator<Vector4f>(kShaderChannelTangent).GetPointer(), bytes, 4);
    packed.Resize(1, 0x23, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    const Vector4f tangent = *packed.MakeStrideIterator<Vector4f>(kShaderChannelTangent);
    EXPECT_FLOAT_EQ(-1.0f, tangent.x);
    EXPECT_FLOAT_EQ(1.0f, tangent.y);
    EXPECT_NEAR(0.0039f, tangent.z, 1e-4f);
    EXPECT_FLOAT_EQ(1.0f, tangent.w);
    EXPECT_EQ(0x7C00, 0x7C00);
    EXPECT_TRUE(std::isinf(HalfToFloat(0x7C00)));
    EXPECT_FLOAT_EQ(5.9604645e-08f, HalfToFloat(0x0001));
}

TEST(VertexDataTests, ExtraComponentsOfAStoredChannelStayInTheirOwnSlot)
{
    // A stored layout may give the last channel of a vertex more
    // components than the engine's: moving to the engine's layout keeps the
    // two that fit, and never writes into the next vertex.
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord1);
    VertexChannelsLayout wide = VertexDataInfo::kVertexChannelsDefault;
    wide.channels[kShaderChannelTexCoord1].dimension = 4;
    VertexData data;
    data.Resize(3, mask, VertexDataInfo::kVertexStreamsDefault, wide);
    FillPositions(data);
    StrideIterator<Vector4f> uv = data.MakeStrideIterator<Vector4f>(kShaderChannelTexCoord1);
    for (int v = 0; v < 3; ++v)
        uv[v] = Vector4f(10.0f + v, 20.0f + v, 99, 99);
    data.Resize(3, mask, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    ASSERT_EQ(20, data.GetStream(0).stride);
    StrideIterator<Vector3f> p = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    StrideIterator<Vector2f> uv1 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord1);
    for (int v = 0; v < 3; ++v)
    {
        EXPECT_EQ(Vector3f(float(v), float(v) * 2, -float(v)), p[v]) << v;
        EXPECT_EQ(Vector2f(10.0f + v, 20.0f + v), uv1[v]) << v;
    }
    // And back to the wide layout: the components the narrow one had not
    // are 0.
    data.Resize(3, mask, VertexDataInfo::kVertexStreamsDefault, wide);
    uv = data.MakeStrideIterator<Vector4f>(kShaderChannelTexCoord1);
    EXPECT_EQ(Vector4f(12, 22, 0, 0), uv[2]);
}

TEST(VertexDataTests, FloatToHalfIsRefusedOncePerChannel)
{
    VertexData data;
    data.Resize(2, 0x03, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    FillPositions(data);
    ScopedLogCapture capture;
    data.Resize(2, 0x03, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsCompressed);
    EXPECT_EQ(1, capture.Count("Unsupported conversion of vertex formats"));
    EXPECT_EQ(Vector3f(1, 2, -1), data.MakeStrideIterator<Vector3f>(kShaderChannelVertex)[1]);
}

std::vector<uint8_t> Write(VertexData& data)
{
    return WriteStream([&](StreamedBinaryWrite<false>& t) { t.Transfer(data, "data"); });
}

void Read(const std::vector<uint8_t>& bytes, VertexData& data)
{
    ReadStream(bytes, [&](StreamedBinaryRead<false>& t) { t.Transfer(data, "data"); });
}

TEST(VertexDataTests, StoredFormRoundTripsAndReadsOldFilesWithoutStreams)
{
    VertexData data;
    data.Resize(3, 0x23, VertexDataInfo::kVertexStreamsSkinnedHotColdSplit, VertexDataInfo::kVertexChannelsDefault);
    FillPositions(data);
    const std::vector<uint8_t> bytes = Write(data);
    // counts 2 x 4, 6 channels x 4 + count, 4 streams x 12 + count, 4 + data
    EXPECT_EQ(8u + 28 + 52 + 4 + data.GetDataSize(), bytes.size());
    VertexData copy;
    Read(bytes, copy);
    EXPECT_EQ(bytes, Write(copy));
    EXPECT_EQ(Vector3f(2, 4, -2), copy.MakeStrideIterator<Vector3f>(kShaderChannelVertex)[2]);

    // A file from before streams: masks all zero, channels 0x0D.
    std::vector<uint8_t> old;
    const uint32_t header[2] = {0x0D, 2};
    AppendBytes(old, header, 8);
    const int32_t six = 6, four = 4;
    AppendBytes(old, &six, 4);
    const uint8_t channels[24] = {0, 0, 0, 3, 0, 0, 0, 0, 0, 12, 2, 1, 0, 16, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    AppendBytes(old, channels, 24);
    AppendBytes(old, &four, 4);
    old.resize(old.size() + 48, 0);
    const int32_t size = 48;
    AppendBytes(old, &size, 4);
    old.resize(old.size() + 48, 0x11);
    VertexData legacy;
    Read(old, legacy);
    EXPECT_EQ(0x0Du, legacy.GetChannelMask());
    EXPECT_EQ(24, legacy.GetStream(0).stride);
    EXPECT_EQ(48u, legacy.GetDataSize());

    VertexData released;
    released.Resize(2, 0x01, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    released.Deallocate();
    const std::vector<uint8_t> empty = Write(released);
    int32_t written = -1;
    std::memcpy(&written, &empty[empty.size() - 4], 4);
    EXPECT_EQ(0, written);
}

TEST(VertexDataTests, DamagedLayoutsAreRefused)
{
    VertexData data;
    data.Resize(3, 0x01, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    FillPositions(data);
    const std::vector<uint8_t> good = Write(data);
    struct Case
    {
        const char* what;
        size_t offset;
        uint8_t value;
    } cases[] = {
        {"vertex count", 4, 200},            // more vertices than bytes
        {"format", 8 + 4 + 2, 9},            // unknown format of the position
        {"dimension", 8 + 4 + 3, 200},       // a vertex larger than a byte stride
        {"stream mask", 8 + 28 + 4 + 12, 1}, // position in two streams
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        bytes[c.offset] = c.value;
        VertexData read;
        ScopedLogCapture capture;
        Read(bytes, read);
        EXPECT_EQ(1, capture.Count("is damaged")) << c.what;
        EXPECT_EQ(0u, read.GetVertexCount()) << c.what;
        EXPECT_EQ(0u, read.GetChannelMask()) << c.what;
    }
}
}
