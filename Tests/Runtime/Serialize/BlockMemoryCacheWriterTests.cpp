// The in-memory block sink: streams of any length read back through the
// memory block reader, the block count after completion, lock balance,
// reuse from position 0, and the interface's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Runs one whole write session: InitWrite, the pieces, then CompleteWriting. An empty vector skips
// the loop, so the sink still goes through a start and a completion with no bytes between them.
// The ASSERT returns from this helper only; the calling test runs on to its own checks.
void WriteAll(BlockMemoryCacheWriter& sink, const std::vector<uint8_t>& bytes)
{
    CachedWriter writer;
    writer.InitWrite(sink);
    // Odd-sized pieces so writes cross block edges at different offsets.
    for (size_t at = 0; at < bytes.size(); at += 37)
        writer.Write(bytes.data() + at, static_cast<uint32_t>(std::min<size_t>(37, bytes.size() - at)));
    ASSERT_TRUE(writer.CompleteWriting());
}

// Reads the sink back through its own block table and recorded length, so it has to run after
// WriteAll has completed the stream and while the sink is alive. The two EXPECTs also check that
// the reader stopped exactly at the length without leaving its range.
std::vector<uint8_t> ReadAll(BlockMemoryCacheWriter& sink)
{
    MemoryCacherReadBlocks source(sink.GetCacheBlocks(), static_cast<int>(sink.GetFileLength()),
                                  BlockMemoryCacheWriter::kBlockSize);
    CachedReader reader;
    reader.InitRead(source, 0, sink.GetFileLength());
    std::vector<uint8_t> back(sink.GetFileLength());
    // With nothing to read, data() may be null, so the call is skipped; End must then report 0.
    if (!back.empty())
        reader.Read(back.data(), static_cast<uint32_t>(back.size()));
    EXPECT_EQ(reader.End(), sink.GetFileLength());
    EXPECT_FALSE(reader.IsOutOfBounds());
    return back;
}
}

TEST(BlockMemoryCacheWriterTest, StreamsReadBackAndKeepLengthOver256PlusOneBlocks)
{
    struct Case
    {
        size_t length;
        int blocks;
    };
    // The expected count is length / 256 + 1, so an exact multiple still has one block more: 256
    // gives 2, 1000 gives 3 + 1 = 4, and 256 * 9 gives 10. Length 0 keeps one block.
    const Case cases[] = {{0, 1}, {1, 1}, {255, 1}, {256, 2}, {257, 2}, {1000, 4}, {256 * 9, 10}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        BlockMemoryCacheWriter sink(kMemTempAlloc);
        const std::vector<uint8_t> bytes = PatternBytes(3, c.length);
        WriteAll(sink, bytes);
        EXPECT_EQ(sink.GetFileLength(), c.length);
        EXPECT_EQ(sink.GetBlockCount(), c.blocks);
        EXPECT_EQ(sink.GetLockCount(), 0);
        EXPECT_EQ(ReadAll(sink), bytes);
    }
}

TEST(BlockMemoryCacheWriterTest, ReuseWritesFromTheStartAndDropsSurplusBlocks)
{
    BlockMemoryCacheWriter sink(kMemTempAlloc);
    WriteAll(sink, PatternBytes(0, 2000));
    // 2000 / 256 is 7, plus one is 8; the second session below has to bring this down.
    ASSERT_EQ(sink.GetBlockCount(), 8);

    const std::vector<uint8_t> shorter = PatternBytes(99, 300);
    WriteAll(sink, shorter);

    EXPECT_EQ(sink.GetFileLength(), 300u);
    // 300 / 256 + 1 = 2, so six of the eight earlier blocks are gone and no tail of the longer
    // stream is left in the length or the bytes.
    EXPECT_EQ(sink.GetBlockCount(), 2);
    EXPECT_EQ(ReadAll(sink), shorter);
}

TEST(BlockMemoryCacheWriterTest, BlocksAre256BytesAlignedAndCountedWhileLocked)
{
    BlockMemoryCacheWriter sink(kMemTempAlloc);
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    // Locking block 5 of an empty sink brings blocks 0 to 5 into being, hence a count of 6.
    sink.LockCacheBlock(5, &start, &end);
    EXPECT_EQ(sink.GetBlockCount(), 6);
    EXPECT_EQ(end - start, 256);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(start) % 16, 0u);
    EXPECT_EQ(sink.GetCacheBlocks()[5], start);
    // A lower block already exists, so this lock changes the lock count but not the block count.
    // It also overwrites start and end, which is why block 5 is checked before it.
    sink.LockCacheBlock(1, &start, &end);
    EXPECT_EQ(sink.GetBlockCount(), 6);
    EXPECT_EQ(sink.GetLockCount(), 2);
    sink.UnlockCacheBlock(1);
    sink.UnlockCacheBlock(5);
    EXPECT_EQ(sink.GetLockCount(), 0);
}

TEST(BlockMemoryCacheWriterTest, NamesItselfAndRefusesHeaderAndAddress)
{
    BlockMemoryCacheWriter sink(kMemTempAlloc);
    EXPECT_EQ(sink.GetPathName(), "MemoryStream");
    EXPECT_EQ(sink.GetCacheSize(), 256u);
    uint8_t header[4] = {};
    EXPECT_FALSE(sink.WriteHeaderAndCloseFile(header, 0, 4));
    ScopedLogCapture log;
    // The capture starts just before this call, so the single line expected below belongs to it
    // alone.
    EXPECT_EQ(sink.GetAddressOfMemory(), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].type, LogType_Error);
    EXPECT_EQ(log.Count("GetAddressOfMemory called on CacheWriterBase which does not support it"), 1);
}
