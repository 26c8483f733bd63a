// The cached writer over tiny blocks: block hand-over, alignment padding,
// repositioning, and a write-then-read round trip through memory blocks.
#include <gtest/gtest.h>

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Naming the type lets an expectation spell out the whole lock and unlock sequence in one
// expression, so a missing, extra or reordered call fails the comparison.
typedef std::vector<std::string> Events;
}

TEST(CachedWriterTest, FillingABlockToItsLastByteHandsItBackAtOnce)
{
    RecordingBlockSink sink(256);
    CachedWriter writer;
    writer.InitWrite(sink);
    const std::vector<uint8_t> bytes = PatternBytes(0, 256);
    writer.Write(bytes.data(), 256);
    EXPECT_EQ(writer.GetPosition(), 256u);
    EXPECT_EQ(writer.GetLockedBlock(), 1);
    // The 256 bytes end exactly at the block's edge, so block 0 is handed back and block 1 locked
    // inside the same Write, although no byte for block 1 exists yet.
    EXPECT_EQ(sink.events, Events({"lock 0", "unlock 0", "lock 1"}));
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(sink.events.back(), "unlock 1");
    EXPECT_EQ(sink.GetFileLength(), 256u);
    // Block 1 was locked but holds no data. The file length still comes out as 256, not 2 * 256,
    // so it can't be derived from the block count.
    EXPECT_EQ(sink.BlockCount(), 2u);
    EXPECT_EQ(sink.Bytes(), bytes);
}

TEST(CachedWriterTest, WriteThatLeavesRoomInTheBlockStaysOnTheFastPath)
{
    RecordingBlockSink sink(8);
    CachedWriter writer;
    writer.InitWrite(sink);
    const std::vector<uint8_t> bytes = PatternBytes(0, 7);
    writer.Write(bytes.data(), 7);
    EXPECT_EQ(sink.events, Events({"lock 0"}));
    // The eighth byte fills the block, so even this single-byte typed write has to hand block 0
    // back and lock block 1.
    writer.Write(bytes[0]);
    EXPECT_EQ(sink.events, Events({"lock 0", "unlock 0", "lock 1"}));
    EXPECT_EQ(writer.GetPosition(), 8u);
}

// A write that would fill the block takes the slow path, so the room the
// writer reports is one byte short of what is left in the block.
TEST(CachedWriterTest, RoomForBytesLeavesTheBlocksLastByteToTheSlowPath)
{
    RecordingBlockSink sink(16);
    CachedWriter writer;
    writer.InitWrite(sink);
    EXPECT_TRUE(writer.HasRoomFor(15));
    EXPECT_FALSE(writer.HasRoomFor(16));
    const std::vector<uint8_t> bytes = PatternBytes(0, 16);
    writer.Write(bytes.data(), 10);
    // Ten of the 16 bytes are used and six are left, so five still fit the fast path while six
    // would fill the block.
    EXPECT_TRUE(writer.HasRoomFor(5));
    EXPECT_FALSE(writer.HasRoomFor(6));
    // HasRoomFor(6) was false just before, yet the write succeeds: the answer only tells which
    // path is taken, not whether the bytes can be written.
    writer.Write(bytes.data() + 10, 6);
    EXPECT_EQ(sink.events, Events({"lock 0", "unlock 0", "lock 1"}));
    EXPECT_TRUE(writer.HasRoomFor(15));
    EXPECT_FALSE(writer.HasRoomFor(16));
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(sink.Bytes(), bytes);
}

TEST(CachedWriterTest, Align4WriteAfterFiveBytesWritesThreeZeros)
{
    RecordingBlockSink sink(16);
    CachedWriter writer;
    writer.InitWrite(sink);
    const std::vector<uint8_t> bytes = PatternBytes(0, 5);
    writer.Write(bytes.data(), 5);
    writer.Align4Write();
    EXPECT_EQ(writer.GetPosition(), 8u);
    // Position 8 is already a multiple of 4, so a second call must add nothing; padding by a full
    // four bytes here would shift every later field.
    writer.Align4Write();
    EXPECT_EQ(writer.GetPosition(), 8u);
    writer.CompleteWriting();
    std::vector<uint8_t> expected = bytes;
    expected.insert(expected.end(), 3, 0);
    EXPECT_EQ(sink.Bytes(), expected);
}

TEST(CachedWriterTest, WritesLargerThanABlockSpreadOverConsecutiveBlocks)
{
    RecordingBlockSink sink(8);
    CachedWriter writer;
    writer.InitWrite(sink);
    const std::vector<uint8_t> head = PatternBytes(0, 3);
    // The pattern continues at 3, so that head and body together equal PatternBytes(0, 33) and one
    // comparison covers the seams between the blocks.
    const std::vector<uint8_t> body = PatternBytes(3, 30);
    writer.Write(head.data(), 3);
    writer.Write(body.data(), 30);
    EXPECT_EQ(writer.GetPosition(), 33u);
    // Five bytes of the body finish block 0, 24 fill blocks 1 to 3, and the last one lands in
    // block 4: 3 + 5 + 24 + 1 = 33.
    EXPECT_EQ(writer.GetLockedBlock(), 4);
    writer.CompleteWriting();
    EXPECT_EQ(sink.Bytes(), PatternBytes(0, 33));
}

TEST(CachedWriterTest, SetPositionRewritesEarlierBytes)
{
    RecordingBlockSink sink(8);
    CachedWriter writer;
    writer.InitWrite(sink);
    const std::vector<uint8_t> bytes = PatternBytes(0, 20);
    writer.Write(bytes.data(), 20);
    // Twenty bytes put the writer in block 2, so this goes back to a block that was already handed
    // over and must keep its other bytes.
    writer.SetPosition(6);
    const uint32_t marker = 0xA1B2C3D4;
    writer.Write(marker);  // straddles blocks 0 and 1
    // The marker ends at position 10. Returning to 20 makes the writer complete at the true end of
    // the data instead of in the middle of it.
    writer.SetPosition(20);
    writer.CompleteWriting();
    std::vector<uint8_t> expected = bytes;
    memcpy(expected.data() + 6, &marker, 4);
    EXPECT_EQ(sink.Bytes(), expected);
}

TEST(CachedWriterTest, SinkBaseRefusesHeadersAndHasNoAddress)
{
    ScopedLogCapture log;
    RecordingBlockSink sink(8);
    uint8_t header[4] = {};
    EXPECT_FALSE(sink.WriteHeaderAndCloseFile(header, 0, 4));
    EXPECT_EQ(sink.GetAddressOfMemory(), nullptr);
    EXPECT_EQ(log.Count("GetAddressOfMemory called on CacheWriterBase which does not support it"), 1);
}

TEST(CachedWriterTest, StreamWrittenToBlocksReadsBackThroughMemoryBlocks)
{
    // Each record takes 20 bytes in the stream: 4 for a, 8 for b, 1 for c, 3 of padding and 4 for
    // d. Fields are written one by one, so the compiler's own struct padding never gets in.
    struct Record
    {
        int32_t a;
        double b;
        uint8_t c;
        float d;
    };
    const Record records[] = {{1, 2.5, 3, -4.0f}, {-70000, 1e300, 255, 0.125f}, {0, -0.0, 0, 3.5e-3f}};
    const std::vector<uint8_t> blob = PatternBytes(11, 27);

    // With 4-byte blocks each double spans two blocks; with 8 the first one, at bytes 4 to 11,
    // crosses an edge; with 12 only the third does, at bytes 44 to 51. With 256 the whole stream
    // fits one block.
    for (uint32_t blockSize : {4u, 8u, 12u, 256u})
    {
        RecordingBlockSink sink(blockSize);
        CachedWriter writer;
        writer.InitWrite(sink);
        for (const Record& r : records)
        {
            writer.Write(r.a);
            writer.Write(r.b);
            writer.Write(r.c);
            writer.Align4Write();
            writer.Write(r.d);
        }
        writer.Write(blob.data(), static_cast<uint32_t>(blob.size()));
        ASSERT_TRUE(writer.CompleteWriting());
        const uint32_t length = sink.GetFileLength();

        std::vector<uint8_t*> blocks = sink.BlockPointers();
        // The block size has to match the sink's, because the pointers alone don't tell where one
        // block ends and the next begins.
        MemoryCacherReadBlocks source(blocks.data(), static_cast<int>(length), blockSize);
        CachedReader reader;
        reader.InitRead(source, 0, length);
        for (const Record& r : records)
        {
            Record back = {};
            reader.Read(back.a);
            reader.Read(back.b);
            reader.Read(back.c);
            // Mirrors the writer's alignment after c. In the first record it moves from 13 to 16;
            // without it d would be read from the padding.
            reader.Align4Read();
            reader.Read(back.d);
            EXPECT_EQ(back.a, r.a) << "block size " << blockSize;
            EXPECT_EQ(back.b, r.b) << "block size " << blockSize;
            EXPECT_EQ(back.c, r.c) << "block size " << blockSize;
            EXPECT_EQ(back.d, r.d) << "block size " << blockSize;
        }
        std::vector<uint8_t> blobBack(blob.size());
        reader.Read(blobBack.data(), static_cast<uint32_t>(blobBack.size()));
        EXPECT_EQ(blobBack, blob) << "block size " << blockSize;
        // Three records of 20 bytes and the 27-byte blob make 87, so the reader must end exactly
        // where the writer stopped.
        EXPECT_EQ(reader.End(), length);
        EXPECT_FALSE(reader.IsOutOfBounds());
    }
}
