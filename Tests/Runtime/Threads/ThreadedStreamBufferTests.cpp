// The threaded stream buffer: the ring's wrap-around and waiting, growable
// recording, read-only replay, streamed blocks, and a large block streamed
// between two threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Tests/Runtime/Threads/ThreadTestSupport.h"

namespace
{
void WriteValues(ThreadedStreamBuffer& stream, uint32_t first, int count)
{
    for (int i = 0; i < count; ++i)
        stream.WriteValueType<uint32_t>(first + i);
}

// Reads count values and checks they run on from `first`.
void ExpectValues(ThreadedStreamBuffer& stream, uint32_t first, int count)
{
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(stream.ReadValueType<uint32_t>(), first + i) << "value " << i;
}

uint64_t Checksum(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 1469598103934665603ull;
    for (uint8_t byte : bytes)
        hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

TEST(ThreadedStreamBufferTest, ConstructedEmptyAndReadOnly)
{
    ThreadedStreamBuffer stream;
    EXPECT_EQ(stream.GetMode(), ThreadedStreamBuffer::kModeReadOnly);
    EXPECT_EQ(stream.GetBuffer(), nullptr);
    EXPECT_EQ(stream.GetCurrentSize(), 0u);
}

TEST(ThreadedStreamBufferTest, RingItemWrapsToTheStartAndGoesOnAtOnce)
{
    Watchdog watchdog("Ring wrap-around");
    ThreadedStreamBuffer stream;
    stream.Create(ThreadedStreamBuffer::kModeThreaded, 64);
    WriteValues(stream, 100, 15);  // 60 bytes
    stream.WriteSubmitData();
    ExpectValues(stream, 100, 8);  // 32 bytes
    stream.ReadReleaseData();

    // 16 more bytes do not fit behind 60: the item wraps to position 0,
    // where the reader has already made room.
    void* item = stream.GetWriteDataPointer(16, 4);
    EXPECT_EQ(item, stream.GetBuffer());
    memset(item, 0, 16);
    EXPECT_EQ(stream.GetWriterWaitTime(), 0.0);
    stream.WriteSubmitData();

    // The reader finishes the lap and follows the writer to the start.
    ExpectValues(stream, 108, 7);
    EXPECT_EQ(stream.GetReadDataPointer(16, 4), stream.GetBuffer());
    stream.ReadReleaseData();
}

// An item larger than half the ring that must wrap while the reader has
// released everything: the reader is done with the whole lap, so the item
// starts at once. (The reader, for its part, waits at the wrap until the
// writer publishes the item.)
TEST(ThreadedStreamBufferTest, ItemLargerThanHalfTheRingWrapsAtOnceOnceTheReaderReleasedTheLap)
{
    Watchdog watchdog("Large item wrap-around");
    const struct
    {
        uint32_t ring, first, second, alignment;
    } cases[] = {{64, 40, 48, 4}, {64, 36, 64, 4}, {61, 20, 56, 8}, {97, 40, 90, 2}, {128, 70, 96, 32},
                 {255, 130, 250, 1}, {64, 60, 64, 16}};
    for (const auto& c : cases)
    {
        ThreadedStreamBuffer stream;
        stream.Create(ThreadedStreamBuffer::kModeThreaded, c.ring);
        memset(stream.GetWriteDataPointer(c.first, 4), 1, c.first);
        stream.WriteSubmitData();
        ASSERT_NE(stream.GetReadDataPointer(c.first, 4), nullptr);
        stream.ReadReleaseData();

        char* item = static_cast<char*>(stream.GetWriteDataPointer(c.second, c.alignment));
        ASSERT_EQ(item, stream.GetBuffer()) << "ring " << c.ring << ", item " << c.second;
        memset(item, 2, c.second);
        stream.WriteSubmitData();
        const char* read = static_cast<const char*>(stream.GetReadDataPointer(c.second, c.alignment));
        ASSERT_EQ(read, stream.GetBuffer());
        EXPECT_EQ(read[c.second - 1], 2);
        stream.ReadReleaseData();
        EXPECT_EQ(stream.GetWriterWaitTime(), 0.0);
    }
}

TEST(ThreadedStreamBufferTest, ARingWhoseBufferCannotBeHadStaysEmptyAndRefusesItems)
{
    Watchdog watchdog("Ring without a buffer");
    LogCapture log;
    ThreadedStreamBuffer stream;
    // Larger than any block the engine's heaps hand out.
    stream.Create(ThreadedStreamBuffer::kModeThreaded, 0xFFFFFFF0u);
    EXPECT_EQ(stream.GetBuffer(), nullptr);
    EXPECT_EQ(stream.GetBufferSize(), 0u);
    EXPECT_EQ(stream.GetWriteDataPointer(4, 4), nullptr);
    EXPECT_EQ(stream.GetReadDataPointer(4, 4), nullptr);
    EXPECT_EQ(log.Count("ThreadedStreamBuffer: item larger than the buffer"), 2);

    // The stream can be created again afterwards.
    stream.Create(ThreadedStreamBuffer::kModeThreaded, 64);
    EXPECT_EQ(stream.GetBufferSize(), 64u);
    EXPECT_NE(stream.GetWriteDataPointer(4, 4), nullptr);
}

TEST(ThreadedStreamBufferTest, GrowableKeepsItsDataWhenItCannotGrow)
{
    ThreadedStreamBuffer stream;
    stream.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    WriteValues(stream, 70, 3);
    const uint32_t size = stream.GetBufferSize();
    EXPECT_EQ(stream.GetWriteDataPointer(0x90000000u, 4), nullptr);
    EXPECT_EQ(stream.GetBufferSize(), size);
    EXPECT_EQ(stream.GetCurrentSize(), 12u);
    WriteValues(stream, 73, 1);
    ExpectValues(stream, 70, 4);
}

TEST(ThreadedStreamBufferTest, ARingTooSmallForAChunkAndItsMarkerRefusesStreaming)
{
    LogCapture log;
    ThreadedStreamBuffer stream;
    stream.Create(ThreadedStreamBuffer::kModeThreaded, 7);
    const char data[8] = {};
    stream.WriteStreamingData(data, sizeof(data), 4, 4);
    EXPECT_EQ(log.Count("ThreadedStreamBuffer: the ring is too small for a chunk and its marker"), 1);
    // Nothing was written: the ring still takes a 4-byte value at its start.
    EXPECT_EQ(stream.GetWriteDataPointer(4, 4), stream.GetBuffer());
}

struct RingWriter
{
    ThreadedStreamBuffer* stream;
    std::atomic<bool> aboutToWrite{false};
    std::atomic<bool> written{false};
};

void* WriteWrappingItem(void* data)
{
    RingWriter* writer = static_cast<RingWriter*>(data);
    writer->aboutToWrite.store(true);
    WriteValues(*writer->stream, 500, 4);  // 16 bytes: wrap, then wait for room
    writer->stream->WriteSubmitData();
    writer->written.store(true);
    return nullptr;
}

TEST(ThreadedStreamBufferTest, WriterALapAheadSleepsUntilTheReaderReleasesPastIt)
{
    Watchdog watchdog("Ring writer wait");
    ThreadedStreamBuffer stream;
    stream.Create(ThreadedStreamBuffer::kModeThreaded, 64);
    WriteValues(stream, 0, 16);  // the whole ring
    stream.WriteSubmitData();

    RingWriter writer;
    writer.stream = &stream;
    Thread thread;
    thread.Run(WriteWrappingItem, &writer);
    ASSERT_TRUE(WaitUntil([&] { return writer.aboutToWrite.load(); }));
    Thread::Sleep(0.05);
    EXPECT_FALSE(writer.written.load());

    // Releasing 12 bytes leaves the 16-byte item still short of room.
    ExpectValues(stream, 0, 3);
    stream.ReadReleaseData();
    Thread::Sleep(0.05);
    EXPECT_FALSE(writer.written.load());

    ExpectValues(stream, 3, 1);
    stream.ReadReleaseData();
    EXPECT_TRUE(WaitUntil([&] { return writer.written.load(); }));
    thread.WaitForExit(false);
    EXPECT_GT(stream.GetWriterWaitTime(), 0.0);

    ExpectValues(stream, 4, 12);
    ExpectValues(stream, 500, 4);
    stream.ReadReleaseData();
}

TEST(ThreadedStreamBufferTest, RingRefusesAnItemLongerThanTheRing)
{
    LogCapture log;
    ThreadedStreamBuffer stream;
    stream.Create(ThreadedStreamBuffer::kModeThreaded, 64);
    EXPECT_EQ(stream.GetWriteDataPointer(68, 4), nullptr);
    EXPECT_EQ(log.Count("ThreadedStreamBuffer: item larger than the buffer"), 1);
    // Nothing was reserved: a fitting item still goes at the start.
    EXPECT_EQ(stream.GetWriteDataPointer(64, 4), stream.GetBuffer());
}

TEST(ThreadedStreamBufferTest, GrowableGrowsByTheGrowStepOrTheItem)
{
    ThreadedStreamBuffer stream;
    stream.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    EXPECT_EQ(stream.GetBufferSize(), 0u);
    stream.WriteValueType<uint32_t>(7);
    EXPECT_EQ(stream.GetBufferSize(), 8192u);
    void* item = stream.GetWriteDataPointer(10000, 4);
    ASSERT_NE(item, nullptr);
    memset(item, 0x5A, 10000);
    EXPECT_EQ(stream.GetBufferSize(), 8192u + 10000u);
    EXPECT_EQ(stream.GetCurrentSize(), 10004u);
}

TEST(ThreadedStreamBufferTest, GrowableMakesRoomForAnItemAlignedPastTheOldEnd)
{
    ThreadedStreamBuffer stream;
    stream.Create(ThreadedStreamBuffer::kModeGrowable, 4);
    stream.WriteValueType<uint32_t>(7);
    // Aligned to 16 the item starts at 16, 12 bytes past the old end: one
    // grow step behind the old end would leave it short.
    char* item = static_cast<char*>(stream.GetWriteDataPointer(8192, 16));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item - static_cast<char*>(stream.GetBuffer()), 16);
    EXPECT_GE(stream.GetBufferSize(), 16u + 8192u);
    memset(item, 0x5A, 8192);
}

TEST(ThreadedStreamBufferTest, GrowableSizeIsTheBytesWrittenUntilReset)
{
    ThreadedStreamBuffer stream;
    stream.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    WriteValues(stream, 1, 3);
    EXPECT_EQ(stream.GetCurrentSize(), 12u);

    stream.ResetGrowable();
    EXPECT_EQ(stream.GetCurrentSize(), 0u);
    EXPECT_EQ(stream.GetBufferSize(), 8192u);
    WriteValues(stream, 9, 2);
    ExpectValues(stream, 9, 2);
}

TEST(ThreadedStreamBufferTest, StreamedBlockLayout)
{
    ThreadedStreamBuffer stream;
    stream.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    const char data[5] = {'a', 'b', 'c', 'd', 'e'};
    stream.WriteStreamingData(data, 5, 16, 4);

    // size word; chunk "abcd" at 16 padded to 32; marker; chunk "e" at 48
    // padded to 64; marker.
    const char* bytes = static_cast<const char*>(stream.GetBuffer());
    uint32_t word;
    memcpy(&word, bytes, 4);
    EXPECT_EQ(word, 5u);
    EXPECT_EQ(memcmp(bytes + 16, "abcd", 4), 0);
    memcpy(&word, bytes + 32, 4);
    EXPECT_EQ(word, 1234u);
    EXPECT_EQ(bytes[48], 'e');
    memcpy(&word, bytes + 64, 4);
    EXPECT_EQ(word, 1234u);
    EXPECT_EQ(stream.GetCurrentSize(), 68u);
}

TEST(ThreadedStreamBufferTest, ReadOnlyReplaysARecordingAndSkipsABlockWithoutADestination)
{
    ThreadedStreamBuffer recording;
    recording.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    std::vector<uint8_t> block(1000);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 7);
    recording.WriteStreamingData(block.data(), 1000, 16, 300);
    recording.WriteValueType<uint32_t>(77);
    recording.WriteStreamingData(block.data(), 1000, 8, 256);
    recording.WriteValueType<uint32_t>(78);
    recording.WriteStreamingData(nullptr, 0, 16, 256);
    recording.WriteValueType<uint32_t>(79);

    ThreadedStreamBuffer replay;
    replay.CreateReadOnly(recording.GetBuffer(), recording.GetCurrentSize());
    EXPECT_EQ(replay.GetCurrentSize(), recording.GetCurrentSize());

    replay.ReadStreamingData(nullptr, 1000, 16, 300);
    EXPECT_EQ(replay.ReadValueType<uint32_t>(), 77u);
    std::vector<uint8_t> copy(1000);
    replay.ReadStreamingData(copy.data(), 1000, 8, 256);
    EXPECT_EQ(copy, block);
    EXPECT_EQ(replay.ReadValueType<uint32_t>(), 78u);
    replay.ReadStreamingData(nullptr, 0, 16, 256);
    EXPECT_EQ(replay.ReadValueType<uint32_t>(), 79u);
}

TEST(ThreadedStreamBufferTest, ReadOnlyRefusesReadingPastItsEndAndWriting)
{
    LogCapture log;
    const uint32_t values[2] = {11, 12};
    ThreadedStreamBuffer stream;
    stream.CreateReadOnly(values, sizeof(values));
    ExpectValues(stream, 11, 2);
    EXPECT_EQ(stream.ReadValueType<uint32_t>(), 0u);
    EXPECT_EQ(log.Count("ThreadedStreamBuffer: read past the end of the data"), 1);

    EXPECT_EQ(stream.GetWriteDataPointer(4, 4), nullptr);
    EXPECT_EQ(log.Count("ThreadedStreamBuffer: cannot write to a read-only buffer"), 1);
}

TEST(ThreadedStreamBufferTest, GrowableReaderStopsAtTheWrittenData)
{
    LogCapture log;
    ThreadedStreamBuffer stream;
    stream.Create(ThreadedStreamBuffer::kModeGrowable, 64);
    WriteValues(stream, 3, 1);
    ExpectValues(stream, 3, 1);
    EXPECT_EQ(stream.GetReadDataPointer(4, 4), nullptr);
    EXPECT_EQ(log.Count("ThreadedStreamBuffer: read past the end of the data"), 1);
}

TEST(ThreadedStreamBufferTest, StreamingWithoutAChunkSizeIsRefused)
{
    LogCapture log;
    ThreadedStreamBuffer stream;
    stream.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    const char data[4] = {};
    stream.WriteStreamingData(data, 4, 4, 0);
    EXPECT_EQ(stream.GetCurrentSize(), 0u);
    EXPECT_EQ(log.Count("ThreadedStreamBuffer: streaming needs a chunk size above 0"), 1);
}

TEST(ThreadedStreamBufferTest, CreateFromMemoryKeepsTheStatesInTheCallersBlock)
{
    alignas(16) uint32_t memory[26] = {};  // 40 bytes of states, 64 of buffer
    ThreadedStreamBuffer stream;
    stream.CreateFromMemory(ThreadedStreamBuffer::kModeThreaded, sizeof(memory), memory);
    EXPECT_EQ(stream.GetBuffer(), reinterpret_cast<char*>(memory) + 40);
    EXPECT_EQ(stream.GetBufferSize(), 64u);

    WriteValues(stream, 40, 3);
    stream.WriteSubmitData();
    // The writer's published position is word 3 of the writer state, which
    // follows the reader's 20 bytes.
    EXPECT_EQ(memory[5 + 3], 12u);
    ExpectValues(stream, 40, 3);
    stream.ReadReleaseData();
    EXPECT_EQ(memory[3], 12u);
    // Destroy leaves the caller's memory to the caller.
    stream.Destroy();
    EXPECT_EQ(stream.GetBuffer(), nullptr);
}

TEST(ThreadedStreamBufferTest, CreateFromMemoryRefusesABlockSmallerThanTheStates)
{
    LogCapture log;
    uint32_t memory[8] = {};
    ThreadedStreamBuffer stream;
    stream.CreateFromMemory(ThreadedStreamBuffer::kModeThreaded, sizeof(memory), memory);
    EXPECT_EQ(stream.GetBuffer(), nullptr);
    EXPECT_EQ(log.Count("ThreadedStreamBuffer: memory too small for the buffer states"), 1);
}

TEST(ThreadedStreamBufferTest, DestroyReturnsToTheConstructedStateAndAllowsCreatingAgain)
{
    ThreadedStreamBuffer stream;
    stream.Create(ThreadedStreamBuffer::kModeThreaded, 64);
    WriteValues(stream, 1, 4);
    stream.Destroy();
    EXPECT_EQ(stream.GetMode(), ThreadedStreamBuffer::kModeReadOnly);
    EXPECT_EQ(stream.GetBuffer(), nullptr);
    EXPECT_EQ(stream.GetBufferSize(), 0u);

    stream.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    WriteValues(stream, 1, 4);
    EXPECT_EQ(stream.GetCurrentSize(), 16u);
}

// Two threads stream several large blocks through a small ring, with plain
// values between them.
struct Streamer
{
    ThreadedStreamBuffer* stream;
    const std::vector<uint8_t>* block;
    int blocks;
};

const uint32_t kChunkSize = 256;

void* StreamBlocks(void* data)
{
    Streamer* streamer = static_cast<Streamer*>(data);
    for (int i = 0; i < streamer->blocks; ++i)
    {
        streamer->stream->WriteValueType<uint32_t>(i);
        streamer->stream->WriteStreamingData(streamer->block->data(), static_cast<uint32_t>(streamer->block->size()),
                                             16, kChunkSize);
    }
    streamer->stream->WriteValueType<uint32_t>(0xFFFF);
    streamer->stream->WriteSubmitData();
    return nullptr;
}

TEST(ThreadedStreamBufferTest, TwoThreadsStreamLargeBlocksThroughASmallRing)
{
    Watchdog watchdog("Streaming between two threads");
    std::vector<uint8_t> block(1 << 20);
    uint32_t seed = 12345;
    for (uint8_t& byte : block)
    {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(seed >> 24);
    }

    ThreadedStreamBuffer stream;
    stream.Create(ThreadedStreamBuffer::kModeThreaded, 1024);
    Streamer streamer = {&stream, &block, 3};
    Thread writer;
    writer.Run(StreamBlocks, &streamer);

    std::vector<uint8_t> received(block.size());
    for (int i = 0; i < streamer.blocks; ++i)
    {
        EXPECT_EQ(stream.ReadValueType<uint32_t>(), static_cast<uint32_t>(i));
        std::fill(received.begin(), received.end(), 0);
        stream.ReadStreamingData(received.data(), static_cast<uint32_t>(received.size()), 16, kChunkSize);
        EXPECT_EQ(Checksum(received), Checksum(block)) << "block " << i;
    }
    EXPECT_EQ(stream.ReadValueType<uint32_t>(), 0xFFFFu);
    stream.ReadReleaseData();
    writer.WaitForExit(false);
}
}  // namespace

// Random traffic through a ring: items of random sizes up to the whole ring
// at every alignment, each published and released on its own, with the
// reader checking every byte and every item's alignment. Both sides draw
// the same sequence of items from one seed.
struct RingTraffic
{
    ThreadedStreamBuffer* stream;
    uint32_t ringSize;
    uint32_t seed;
    int items;
    bool streamed;  // blocks in chunks instead of single items
    std::atomic<int> badItems{0};
};

struct RandomItem
{
    uint32_t size;
    uint32_t alignment;
    uint32_t chunkSize;  // streamed blocks only
};

uint32_t NextRandom(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

RandomItem NextItem(uint32_t& state, uint32_t ringSize, bool streamed)
{
    static const uint32_t kAlignments[] = {1, 2, 4, 8, 16, 32};
    RandomItem item;
    item.alignment = kAlignments[NextRandom(state) % 6];
    // The largest size whose aligned length still fits the ring.
    const uint32_t largest = ringSize / item.alignment * item.alignment;
    // Half of the items lie between half the ring and the whole ring.
    if (NextRandom(state) % 2 == 0)
        item.size = largest / 2 + NextRandom(state) % (largest - largest / 2) + 1;
    else
        item.size = NextRandom(state) % largest + 1;
    item.chunkSize = 0;
    if (streamed)
    {
        item.chunkSize = NextRandom(state) % largest + 1;
        item.size = NextRandom(state) % (3 * ringSize);
    }
    return item;
}

uint8_t PatternByte(int item, uint32_t offset)
{
    return static_cast<uint8_t>(item * 131 + offset * 7 + 1);
}

void* WriteRandomTraffic(void* data)
{
    RingTraffic* traffic = static_cast<RingTraffic*>(data);
    ThreadedStreamBuffer& stream = *traffic->stream;
    uint32_t state = traffic->seed;
    std::vector<uint8_t> block;
    for (int i = 0; i < traffic->items; ++i)
    {
        const RandomItem item = NextItem(state, traffic->ringSize, traffic->streamed);
        block.resize(item.size);
        for (uint32_t k = 0; k < item.size; ++k)
            block[k] = PatternByte(i, k);
        if (traffic->streamed)
        {
            stream.WriteStreamingData(block.data(), item.size, item.alignment, item.chunkSize);
            continue;
        }
        void* target = stream.GetWriteDataPointer(item.size, item.alignment);
        if (target == nullptr)
        {
            traffic->badItems.fetch_add(1);
            return nullptr;
        }
        memcpy(target, block.data(), item.size);
        stream.WriteSubmitData();
    }
    return nullptr;
}

void ReadRandomTraffic(RingTraffic& traffic)
{
    ThreadedStreamBuffer& stream = *traffic.stream;
    const char* buffer = static_cast<const char*>(stream.GetBuffer());
    uint32_t state = traffic.seed;
    std::vector<uint8_t> block;
    for (int i = 0; i < traffic.items; ++i)
    {
        const RandomItem item = NextItem(state, traffic.ringSize, traffic.streamed);
        const uint8_t* source;
        if (traffic.streamed)
        {
            block.assign(item.size, 0);
            stream.ReadStreamingData(block.data(), item.size, item.alignment, item.chunkSize);
            source = block.data();
        }
        else
        {
            source = static_cast<const uint8_t*>(stream.GetReadDataPointer(item.size, item.alignment));
            if (source == nullptr || (reinterpret_cast<const char*>(source) - buffer) % item.alignment != 0)
            {
                traffic.badItems.fetch_add(1);
                return;
            }
        }
        bool same = true;
        for (uint32_t k = 0; k < item.size; ++k)
            same = same && source[k] == PatternByte(i, k);
        if (!same)
            traffic.badItems.fetch_add(1);
        if (!traffic.streamed)
            stream.ReadReleaseData();
    }
}

TEST(ThreadedStreamBufferTest, RandomItemsUpToTheWholeRingPassBetweenTwoThreads)
{
    Watchdog watchdog("Random ring traffic", 120.0);
    const uint32_t kRingSizes[] = {61, 64, 97, 255, 1000, 4093};
    for (bool streamed : {false, true})
    {
        for (uint32_t ringSize : kRingSizes)
        {
            ThreadedStreamBuffer stream;
            stream.Create(ThreadedStreamBuffer::kModeThreaded, ringSize);
            RingTraffic traffic{&stream, ringSize, 977u * ringSize + streamed, streamed ? 300 : 3000, streamed};
            Thread writer;
            writer.Run(WriteRandomTraffic, &traffic);
            ReadRandomTraffic(traffic);
            writer.WaitForExit(false);
            EXPECT_EQ(traffic.badItems.load(), 0) << "ring of " << ringSize << (streamed ? ", streamed" : "");
        }
    }
}
