// VertexData: a mesh's vertex storage, up to six channels in up to four
// interleaved streams inside one 32-byte aligned block (16 bytes of slack
// after the last vertex). VertexDataInfo is its layout: per channel the
// stream, offset, format and dimension; per stream the channels, start,
// and stride. The layout is always computed (UpdateStreams), never taken
// from a file.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/VBO.h"

enum
{
    kVertexChannelMaskAll = (1 << kShaderChannelCount) - 1
};

// Bytes of one component of a channel format (float 4, half 2, colour 4,
// byte 1); 0 for an unknown format.
int GetChannelFormatSize(int format);

// Four channel masks, one per stream.
struct VertexStreamsLayout
{
    uint32_t channelMasks[kMaxVertexStreams];
};

// (format, dimension) per channel.
struct VertexChannelsLayout
{
    struct Channel
    {
        uint8_t format;
        uint8_t dimension;
    };
    Channel channels[kShaderChannelCount];
};

// A pointer that walks one channel of interleaved vertices.
template <class T>
class StrideIterator
{
public:
    StrideIterator() = default;
    StrideIterator(void* pointer, int stride) : m_Pointer(static_cast<uint8_t*>(pointer)), m_Stride(stride) {}

    T& operator*() const { return *reinterpret_cast<T*>(m_Pointer); }
    T* operator->() const { return reinterpret_cast<T*>(m_Pointer); }
    T& operator[](int index) const { return *reinterpret_cast<T*>(m_Pointer + index * m_Stride); }
    StrideIterator& operator++()
    {
        m_Pointer += m_Stride;
        return *this;
    }
    bool operator==(const StrideIterator& other) const { return m_Pointer == other.m_Pointer; }
    bool operator!=(const StrideIterator& other) const { return m_Pointer != other.m_Pointer; }
    T* GetPointer() const { return reinterpret_cast<T*>(m_Pointer); }
    int GetStride() const { return m_Stride; }

private:
    uint8_t* m_Pointer = nullptr;
    int m_Stride = 0;
};

class VertexDataInfo
{
public:
    static const VertexStreamsLayout kVertexStreamsDefault;
    static const VertexStreamsLayout kVertexStreamsSkinnedHotColdSplit;
    static const VertexChannelsLayout kVertexChannelsDefault;
    static const VertexChannelsLayout kVertexChannelsCompressed;
    static const VertexChannelsLayout kVertexChannelsCompressedAggressive;

    VertexDataInfo();

    // Lays out the channels of mask for count vertices; allocates nothing.
    void UpdateStreams(uint32_t channelMask, uint32_t vertexCount, const VertexStreamsLayout& streams,
                       const VertexChannelsLayout& channels);
    VertexChannelsLayout GetChannelsLayout() const;
    bool ConformsToStreamsLayout(const VertexStreamsLayout& layout) const;
    bool ConformsToChannelsLayout(const VertexChannelsLayout& layout) const;

    template <class T>
    StrideIterator<T> MakeStrideIterator(ShaderChannel channel) const
    {
        const ChannelInfo& info = m_Channels[channel];
        if (!info.IsValid() || m_Bytes == nullptr)
            return StrideIterator<T>();
        const StreamInfo& stream = m_Streams[info.stream];
        return StrideIterator<T>(m_Bytes + stream.offset + info.offset, stream.stride);
    }
    template <class T>
    StrideIterator<T> GetEndPointer(ShaderChannel channel) const
    {
        const ChannelInfo& info = m_Channels[channel];
        if (!info.IsValid() || m_Bytes == nullptr)
            return StrideIterator<T>();
        const StreamInfo& stream = m_Streams[info.stream];
        return StrideIterator<T>(m_Bytes + stream.offset + info.offset + m_VertexCount * stream.stride,
                                 stream.stride);
    }

    bool HasChannel(ShaderChannel channel) const { return m_Channels[channel].IsValid(); }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint32_t GetTotalStride() const { return m_TotalStride; }
    uint8_t* GetDataPtr() const { return m_Bytes; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo* GetStreams() const { return m_Streams; }

protected:
    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_Streams[kMaxVertexStreams];
    uint32_t m_TotalStride = 0;
    uint8_t* m_Bytes = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
};

class VertexData : public VertexDataInfo
{
public:
    VertexData() = default;
    ~VertexData();
    VertexData(const VertexData& other);
    VertexData& operator=(const VertexData&) = delete;

    // Re-lays out for count vertices, keeping the channels both layouts
    // share (converting half and byte channels to float); new vertices and
    // new channels are left for the caller to fill.
    void Resize(uint32_t vertexCount, uint32_t channelMask, const VertexStreamsLayout& streams,
                const VertexChannelsLayout& channels);
    // Releases the block; layout, channel mask and count stay.
    void Deallocate();
    void swap(VertexData& other);

    static const char* GetTypeString() { return "VertexData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void Allocate(uint32_t dataSize);
    // Applies a layout read from a file. A layout whose formats, sizes or
    // byte count do not add up is refused with an error: the vertex data
    // is then left empty and false returned.
    bool ReadLayout(const ChannelInfo* channels, int channelCount, const StreamInfo* streams, int streamCount,
                    uint32_t storedDataSize);
};

inline void swap(VertexData& a, VertexData& b)
{
    a.swap(b);
}

// Copies count vertices of the channels in mask from one layout to another,
// converting half and byte components to float; any other format change
// is logged once per channel and the channel is skipped. Components the
// destination lacks are dropped, those the source lacks become 0.
void CopyChannels(uint32_t count, uint32_t channelMask, const StreamInfo* srcStreams, const ChannelInfo* srcChannels,
                  const uint8_t* srcBytes, const StreamInfo* dstStreams, const ChannelInfo* dstChannels,
                  uint8_t* dstBytes);

// IEEE 754 half to single precision (subnormals, infinities, NaN kept).
float HalfToFloat(uint16_t half);

// Stored forms of the layout records.
struct SerializedChannelInfo
{
    uint8_t stream, offset, format, dimension;
    static constexpr bool kTransferAsPlainData = true;
    static const char* GetTypeString() { return "ChannelInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "stream");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(format, "format");
        transfer.Transfer(dimension, "dimension");
    }
};

struct SerializedStreamInfo
{
    uint32_t channelMask, offset;
    uint8_t stride, dividerOp;
    uint16_t frequency;
    static constexpr bool kTransferAsPlainData = true;
    static const char* GetTypeString() { return "StreamInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(channelMask, "channelMask");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(stride, "stride");
        transfer.Transfer(dividerOp, "dividerOp");
        transfer.Transfer(frequency, "frequency");
    }
};
static_assert(sizeof(SerializedChannelInfo) == 4 && sizeof(SerializedStreamInfo) == 12,
              "layout records are stored as their bytes");

template <class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", 1);
    transfer.Transfer(m_VertexCount, "m_VertexCount", 1);
    std::vector<SerializedChannelInfo> channels;
    std::vector<SerializedStreamInfo> streams;
    if (transfer.IsWriting())
    {
        channels.resize(kShaderChannelCount);
        streams.resize(kMaxVertexStreams);
        std::memcpy(channels.data(), m_Channels, sizeof(m_Channels));
        std::memcpy(streams.data(), m_Streams, sizeof(m_Streams));
    }
    transfer.Transfer(channels, "m_Channels", 1);
    transfer.Transfer(streams, "m_Streams", 1);
    unsigned dataSize = m_Bytes != nullptr ? m_DataSize : 0;
    transfer.TransferTypeless(&dataSize, "m_DataSize", 1);
    if (transfer.IsReading())
    {
        static_assert(sizeof(SerializedChannelInfo) == sizeof(ChannelInfo) &&
                      sizeof(SerializedStreamInfo) == sizeof(StreamInfo));
        Deallocate();
        const bool accepted =
            ReadLayout(reinterpret_cast<const ChannelInfo*>(channels.data()), static_cast<int>(channels.size()),
                       reinterpret_cast<const StreamInfo*>(streams.data()), static_cast<int>(streams.size()),
                       dataSize);
        if (accepted)
            Allocate(dataSize);
        transfer.TransferTypelessData(dataSize, accepted ? m_Bytes : nullptr);
        return;
    }
    transfer.TransferTypelessData(dataSize, m_Bytes);
}
