// The cached reader over tiny blocks: fast and slow paths, block crossing,
// whole-block direct reads, alignment, the out-of-bounds rule, and resource
// images.
#include <gtest/gtest.h>

#include <fstream>

#include "Runtime/Serialize/CachedReader.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
typedef std::vector<std::string> Events;

// The part that the out-of-bounds messages share. Counting it catches a message for whichever
// limit was broken, while the tests that care about the limit look for the numbers as well.
const char* kOutOfBounds = "[Position out of bounds!";

// The capture exists before the test body runs, so checks for an empty log or an exact number of
// messages cover the whole test.
class CachedReaderTest : public ::testing::Test
{
protected:
    ScopedLogCapture log;
};

// The value a raw 4-byte read at this position should give, in the machine's own byte order.
// memcpy avoids reading a word through a pointer that may not be aligned for it.
uint32_t PatternWord(size_t position)
{
    const std::vector<uint8_t> bytes = PatternBytes(position, 4);
    uint32_t value;
    memcpy(&value, bytes.data(), 4);
    return value;
}
}

TEST_F(CachedReaderTest, ReadEndingAtTheBlockEndStaysInTheBlockAndOneMoreByteLocksTheNext)
{
    RecordingBlockSource source(64, 8);
    CachedReader reader;
    // InitRead locks the block of the start position at once, before a byte is asked for.
    reader.InitRead(source, 0, 64);
    EXPECT_EQ(source.events, Events({"lock 0"}));

    uint8_t bytes[8];
    // The read uses up block 0 exactly. Position 8 belongs to block 1, but the reader keeps block
    // 0 locked until a byte from beyond it is needed.
    reader.Read(bytes, 8);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), PatternBytes(0, 8));
    EXPECT_EQ(source.events, Events({"lock 0"}));
    EXPECT_EQ(reader.GetPosition(), 8u);

    uint8_t next = 0;
    reader.Read(next);
    EXPECT_EQ(next, PatternByte(8));
    EXPECT_EQ(source.events, Events({"lock 0", "unlock 0", "lock 1"}));
    EXPECT_EQ(reader.GetPosition(), 9u);
    EXPECT_EQ(reader.End(), 9u);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(CachedReaderTest, ValueSplitAcrossTwoBlocksIsReadWholeAndLeavesTheNextBlockLocked)
{
    RecordingBlockSource source(64, 8);
    CachedReader reader;
    reader.InitRead(source, 0, 64);
    // Two bytes are left in block 0, so the 4-byte value is put together from bytes 6 and 7 and
    // bytes 8 and 9 of the next block.
    reader.Skip(6);
    uint32_t value = 0;
    reader.Read(value);
    EXPECT_EQ(value, PatternWord(6));
    EXPECT_EQ(reader.GetLockedBlock(), 1);
    EXPECT_EQ(reader.GetPosition(), 10u);
    reader.End();
}

TEST_F(CachedReaderTest, LargeReadGoesThroughTheCacheThenWholeBlocksDirectlyThenTheCache)
{
    // 3 blocks + 10 bytes starting 6 bytes before a boundary: 6 cached,
    // 3 whole blocks direct, 4 cached.
    RecordingBlockSource source(80, 8);
    CachedReader reader;
    reader.InitRead(source, 0, 80);
    reader.Skip(2);
    std::vector<uint8_t> bytes(3 * 8 + 10);
    reader.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(bytes, PatternBytes(2, bytes.size()));
    // The direct read of bytes 8 to 31 happens while block 0 is still locked. Blocks 1 to 3 are
    // not locked at all, and block 4 is locked for the last 4 bytes, leaving the position at 2 +
    // 34 = 36.
    EXPECT_EQ(source.events, Events({"lock 0", "direct 8 24", "unlock 0", "lock 4"}));
    EXPECT_EQ(reader.GetPosition(), 36u);
    EXPECT_EQ(reader.End(), 36u);
    EXPECT_EQ(source.events.back(), "unlock 4");
}

TEST_F(CachedReaderTest, WholeBlockReadsStopAtTheSourceLength)
{
    // The last, short block is never asked of the source directly.
    RecordingBlockSource source(30, 8);
    CachedReader reader;
    reader.InitRead(source, 0, 30);
    std::vector<uint8_t> bytes(30);
    // 30 / 8 gives 3 whole blocks, so 24 bytes are read directly, including block 0 although it is
    // already locked. The last 6 come through the cache from block 3.
    reader.Read(bytes.data(), 30);
    EXPECT_EQ(bytes, PatternBytes(0, 30));
    EXPECT_EQ(source.events, Events({"lock 0", "direct 0 24", "unlock 0", "lock 3"}));
    EXPECT_EQ(reader.End(), 30u);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(CachedReaderTest, ReadingStartsAtTheRangeStartInsideItsBlock)
{
    RecordingBlockSource source(64, 8);
    CachedReader reader;
    // 21 / 8 puts the start in block 2 at offset 5. Positions count from the start of the source,
    // not of the range, so reading 20 bytes ends at 41.
    reader.InitRead(source, 21, 20);
    EXPECT_EQ(source.events, Events({"lock 2"}));
    EXPECT_EQ(reader.GetPosition(), 21u);
    std::vector<uint8_t> bytes(20);
    reader.Read(bytes.data(), 20);
    EXPECT_EQ(bytes, PatternBytes(21, 20));
    EXPECT_EQ(reader.End(), 41u);
}

TEST_F(CachedReaderTest, Align4ReadRoundsTheOffsetInTheBlockUp)
{
    const struct
    {
        // skip is the offset before aligning and aligned the one after: 1, 2 and 3 go to 4,
        // multiples of 4 stay, and 5 goes to 8. With 16-byte blocks none of these leaves block 0.
        int skip;
        uint32_t aligned;
    } cases[] = {{0, 0}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 8}};
    for (const auto& c : cases)
    {
        RecordingBlockSource source(64, 16);
        CachedReader reader;
        reader.InitRead(source, 0, 64);
        reader.Skip(c.skip);
        reader.Align4Read();
        EXPECT_EQ(reader.GetPosition(), c.aligned) << "skip " << c.skip;
        reader.End();
    }
}

TEST_F(CachedReaderTest, AlignmentPastTheBlockEndIsResolvedByTheNextRead)
{
    RecordingBlockSource source(64, 8);
    CachedReader reader;
    reader.InitRead(source, 0, 64);
    reader.Skip(7);
    // Offset 7 rounds up to 8, one past the last byte of block 0. The position may rest there; the
    // next read finds no room left in the block and moves to block 1.
    reader.Align4Read();
    EXPECT_EQ(reader.GetPosition(), 8u);
    uint32_t value = 0;
    reader.Read(value);
    EXPECT_EQ(value, PatternWord(8));
    EXPECT_EQ(reader.GetLockedBlock(), 1);
    reader.End();
}

TEST_F(CachedReaderTest, SkipAndSetPositionMoveBetweenBlocks)
{
    RecordingBlockSource source(64, 8);
    CachedReader reader;
    reader.InitRead(source, 0, 64);
    // 29 / 8 is block 3, which is locked by the skip itself; blocks 1 and 2 are passed over
    // without a lock.
    reader.Skip(29);
    EXPECT_EQ(reader.GetLockedBlock(), 3);
    uint8_t value = 0;
    reader.Read(value);
    EXPECT_EQ(value, PatternByte(29));
    // SetPosition takes an absolute position and may go backwards. Block 0 was released earlier,
    // so it has to be locked again.
    reader.SetPosition(3);
    reader.Read(value);
    EXPECT_EQ(value, PatternByte(3));
    EXPECT_EQ(source.events, Events({"lock 0", "unlock 0", "lock 3", "unlock 3", "lock 0"}));
    reader.End();
}

TEST_F(CachedReaderTest, ReadPastTheRangeEndLogsOnceAndYieldsZerosFromThenOn)
{
    RecordingBlockSource source(64, 8);
    CachedReader reader;
    reader.InitRead(source, 2, 5);
    uint8_t bytes[6];
    memset(bytes, 0xAA, sizeof(bytes));
    // The range ends at 2 + 5 = 7 and this read would end at 8. It is refused as a whole: even the
    // 5 bytes inside the range come back as zeros.
    reader.Read(bytes, 6);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 6), std::vector<uint8_t>(6, 0));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].type, LogType_Error);
    EXPECT_NE(log.lines[0].text.find("The file 'recorded' is corrupted! Remove it and launch vexel again!\n"
                                     "[Position out of bounds! 8 > 7]"),
              std::string::npos)
        << log.lines[0].text;

    // The position does not move and later reads, even inside the range,
    // yield zeros without another message.
    uint32_t value = 0xFFFFFFFF;
    reader.Read(value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(reader.GetPosition(), 2u);
    EXPECT_EQ(reader.End(), 2u);  // differs from the object's end, 7
    EXPECT_EQ(log.Count(kOutOfBounds), 1);
    // The block is released by End even after a refused read, so an error leaves no lock behind.
    EXPECT_EQ(source.events.back(), "unlock 0");
}

TEST_F(CachedReaderTest, FirstBlockIsCutAtTheRangeEndSoTheFastPathCannotPassIt)
{
    RecordingBlockSource source(64, 8);
    CachedReader reader;
    reader.InitRead(source, 2, 5);
    uint8_t bytes[5];
    reader.Read(bytes, 5);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 5), PatternBytes(2, 5));
    EXPECT_TRUE(log.lines.empty());
    uint8_t extra = 0xAA;
    // Byte 7 is present in the locked block, but the range ended at 7. The window was cut there,
    // so the read falls out of the fast path and into the check.
    reader.Read(extra);
    EXPECT_EQ(extra, 0);
    EXPECT_EQ(log.Count(kOutOfBounds), 1);
    EXPECT_EQ(reader.End(), 7u);
}

TEST_F(CachedReaderTest, FirstBadAccessCanReportAllThreeLimits)
{
    RecordingBlockSource source(16, 8);
    CachedReader reader;
    reader.InitRead(source, 4, 4);
    // The range is 4 to 8, and this moves the position to 0, before its start. The fault comes to
    // light at the next access that leaves the block.
    reader.Skip(-4);  // inside the block: no check yet
    std::vector<uint8_t> bytes(20, 0xAA);
    // One access from 0 to 20 breaks three limits, each with its own message: 20 is past the
    // source length 16, 20 is past the range end 8, and 0 is before the range start 4.
    reader.Read(bytes.data(), 20);
    EXPECT_EQ(bytes, std::vector<uint8_t>(20, 0));
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_NE(log.lines[0].text.find("[Position out of bounds! 20 > 16]"), std::string::npos);
    EXPECT_NE(log.lines[1].text.find("[Position out of bounds! 20 > 8]"), std::string::npos);
    EXPECT_NE(log.lines[2].text.find("[Position out of bounds! 0 < 4]"), std::string::npos);
    // Position 5 is inside the range, but the reader has already failed, so neither this call nor
    // End adds to the three messages.
    reader.SetPosition(5);
    reader.End();
    EXPECT_EQ(log.lines.size(), 3u);
}

TEST_F(CachedReaderTest, SetPositionOutsideTheRangeDoesNotMove)
{
    RecordingBlockSource source(64, 8);
    CachedReader reader;
    reader.InitRead(source, 8, 16);
    // The range is 8 to 24. The target is checked before moving, so block 1 stays locked and no
    // other block is touched.
    reader.SetPosition(40);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_EQ(reader.GetPosition(), 8u);
    EXPECT_EQ(source.events, Events({"lock 1"}));
    EXPECT_EQ(log.Count("[Position out of bounds! 40 > 24]"), 1);
    reader.End();
}

TEST_F(CachedReaderTest, RangeStartingPastTheSourceReadsZerosWithoutTouchingMissingBytes)
{
    // The range lies beyond the data: its block is empty, so every read
    // is checked (and refused) instead of reading whatever memory follows.
    RecordingBlockSource source(20, 8);
    CachedReader reader;
    reader.InitRead(source, 40, 8);
    uint32_t value = 0xFFFFFFFF;
    reader.Read(value);
    EXPECT_EQ(value, 0u);
    // The single message names 40, where the range starts, and not 44, where the read would have
    // ended.
    EXPECT_EQ(log.Count("[Position out of bounds! 40 > 20]"), 1);
    EXPECT_EQ(log.Count(kOutOfBounds), 1);
    reader.End();
}

TEST_F(CachedReaderTest, RangeEndThatWouldWrapIsCappedAndStillChecked)
{
    RecordingBlockSource source(64, 8);
    CachedReader reader;
    // 16 + 0xFFFFFFF8 is 0x100000008, which wraps to 8 in 32 bits. An end of 8 would lie before
    // the start and refuse even the valid first read.
    reader.InitRead(source, 16, 0xFFFFFFF8u);
    uint8_t bytes[8];
    reader.Read(bytes, 8);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), PatternBytes(16, 8));
    std::vector<uint8_t> tail(48, 0xAA);
    // The position is 24 after the first read, so this one would end at 24 + 48 = 72. The source
    // length 64 is the limit that stops it, as the capped range end lies far beyond.
    reader.Read(tail.data(), 48);
    EXPECT_EQ(tail, std::vector<uint8_t>(48, 0));
    EXPECT_EQ(log.Count("[Position out of bounds! 72 > 64]"), 1);
    reader.End();
}

namespace
{
// Adds a temporary folder to the log capture, for images that are loaded from real files.
class ResourceImageTest : public CachedReaderTest
{
protected:
    std::string WriteImage(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = folder / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    ScopedTempFolder folder;
};
}

TEST_F(ResourceImageTest, LoadedImageHoldsTheWholeFileAlignedAndServesRangesInsideIt)
{
    const std::string path = WriteImage("data.res", PatternBytes(0, 100));
    // Passing false loads the file's bytes into memory and leaves the path empty; the streamed
    // case further down passes true and gets the reverse.
    ResourceImage image(path, false);
    ASSERT_EQ(image.GetSize(), 100u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetData()) % 16, 0u);
    EXPECT_EQ(std::vector<uint8_t>(image.GetData(), image.GetData() + 100), PatternBytes(0, 100));
    EXPECT_EQ(image.GetPath(), "");

    RecordingBlockSource source(16, 8);
    CachedReader reader;
    reader.InitRead(source, 0, 16);
    ResourceImageGroup group;
    // The slot number used here must be the one given to SetActiveResourceImage, and the group has
    // to reach the reader through InitResourceImages before that call.
    group.resourceImages[1] = &image;
    reader.InitResourceImages(group);
    reader.SetActiveResourceImage(1);
    // 40 + 60 = 100 reaches exactly the image size and is still allowed. The result points into
    // the image's own memory, so it is good only as long as the image lives.
    EXPECT_EQ(reader.FetchResourceImageData(40, 60), image.GetData() + 40);
    EXPECT_TRUE(log.lines.empty());
    reader.End();
}

TEST_F(ResourceImageTest, RangesOutsideTheImageAreRefusedWithAnError)
{
    const std::string path = WriteImage("data.res", PatternBytes(0, 100));
    ResourceImage image(path, false);
    RecordingBlockSource source(16, 8);
    CachedReader reader;
    reader.InitRead(source, 0, 16);
    ResourceImageGroup group;
    group.resourceImages[0] = &image;
    reader.InitResourceImages(group);
    reader.SetActiveResourceImage(0);

    const struct
    {
        // 41 + 60 is one byte too many, and 100 + 1 starts at the end. 0xFFFFFFF0 + 0x20 wraps to
        // 0x10 in 32 bits, which would look like a small valid end if the sum were compared with
        // the size of 100.
        uint32_t offset, size;
    } bad[] = {{41, 60}, {100, 1}, {0xFFFFFFF0u, 0x20}, {0, 0xFFFFFFFFu}};
    for (const auto& c : bad)
        EXPECT_EQ(reader.FetchResourceImageData(c.offset, c.size), nullptr) << c.offset << " " << c.size;
    EXPECT_EQ(log.Count("Resource image for 'recorded' couldn't be loaded!"), 4);
    reader.End();
}

TEST_F(ResourceImageTest, FetchWithoutAnActiveImageIsAnError)
{
    RecordingBlockSource source(16, 8);
    CachedReader reader;
    reader.InitRead(source, 0, 16);
    // No group was handed over and no image selected, so there is nothing to point into: the
    // result is null and the error is logged.
    EXPECT_EQ(reader.FetchResourceImageData(0, 4), nullptr);
    EXPECT_EQ(log.Count("Resource image for 'recorded' couldn't be loaded!"), 1);
    StreamingInfo info;
    // The old text shows that GetStreamingInfo clears the path when it fails, so a caller doesn't
    // go on with a path from an earlier use.
    info.path = "stale";
    reader.GetStreamingInfo(8, 16, &info);
    EXPECT_EQ(info.path, "");
    EXPECT_EQ(log.Count("Resource image for 'recorded' couldn't be loaded!"), 2);
    reader.End();
}

TEST_F(ResourceImageTest, StreamedImageKeepsOnlyItsPathAndReportsItForStreamingInfo)
{
    // With true nothing is loaded, so the data is null and the size 0.
    ResourceImage image("/data/level1.resS", true);
    EXPECT_EQ(image.GetData(), nullptr);
    EXPECT_EQ(image.GetSize(), 0u);

    RecordingBlockSource source(16, 8);
    CachedReader reader;
    reader.InitRead(source, 0, 16);
    ResourceImageGroup group;
    group.resourceImages[kStreamingResourceImage] = &image;
    reader.InitResourceImages(group);
    reader.SetActiveResourceImage(kStreamingResourceImage);
    StreamingInfo info;
    // The offset and size are passed through as given and the image supplies the path. They are
    // not held against the image's size, which is 0 here, unlike the ranges given to
    // FetchResourceImageData.
    reader.GetStreamingInfo(512, 2048, &info);
    EXPECT_EQ(info.offset, 512u);
    EXPECT_EQ(info.size, 2048u);
    EXPECT_EQ(info.path, "/data/level1.resS");
    // Its bytes are not in memory.
    EXPECT_EQ(reader.FetchResourceImageData(0, 4), nullptr);
    reader.ClearActiveResourceImage();
    EXPECT_EQ(reader.GetActiveResourceImage(), nullptr);
    reader.End();
}

TEST_F(ResourceImageTest, UnreadableImageIsReportedAndHoldsNothing)
{
    // A failed load is logged once by the constructor and leaves a size of 0.
    ResourceImage image(folder / "missing.res", false);
    EXPECT_EQ(log.Count("Resource image couldn't be loaded completely"), 1);
    EXPECT_EQ(image.GetSize(), 0u);
}

// A value that leaves its block goes through the reader's own bytes when
// they can hold it, and straight into the copy when it is wider: both
// must come out whole, and leave the reader just after the value.
template <size_t kSize>
struct WideValue
{
    // The bytes are the only member, so comparing sizeof(T) bytes with memcmp covers just what was
    // read.
    uint8_t bytes[kSize];
};

// Reads one T that begins in block 0 of a fresh reader and must run past byte 7, so the caller
// picks start such that start + sizeof(T) is greater than 8. The checks cover the bytes, the
// position after the value and what End returns.
template <class T>
void ExpectValueAcrossTheBoundaryReadsWhole(uint32_t start)
{
    RecordingBlockSource source(64, 8);
    CachedReader reader;
    reader.InitRead(source, 0, 64);
    reader.Skip(static_cast<int>(start));
    T value;
    // A known fill makes bytes that the read failed to write stand out in the comparison.
    memset(&value, 0xAA, sizeof(value));
    reader.Read(value);
    const std::vector<uint8_t> expected = PatternBytes(start, sizeof(T));
    EXPECT_EQ(memcmp(&value, expected.data(), sizeof(T)), 0) << sizeof(T) << " bytes at " << start;
    EXPECT_EQ(reader.GetPosition(), start + sizeof(T)) << sizeof(T) << " bytes at " << start;
    EXPECT_EQ(reader.End(), start + sizeof(T));
}

TEST_F(CachedReaderTest, ValuesOfEveryWidthAcrossABlockBoundaryReadWhole)
{
    // The starts vary the split: 1 + 1 bytes, 3 + 1, 7 + 1, and for the 12-byte value 2 + 8 + 2,
    // which takes in a whole block in the middle.
    ExpectValueAcrossTheBoundaryReadsWhole<uint16_t>(7);
    ExpectValueAcrossTheBoundaryReadsWhole<uint32_t>(5);
    ExpectValueAcrossTheBoundaryReadsWhole<uint64_t>(1);
    ExpectValueAcrossTheBoundaryReadsWhole<WideValue<12>>(6);
    // Wider than a block: over three blocks.
    ExpectValueAcrossTheBoundaryReadsWhole<WideValue<20>>(3);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(CachedReaderTest, WideValuePastTheRangeEndReadsAsZeros)
{
    RecordingBlockSource source(64, 8);
    CachedReader reader;
    reader.InitRead(source, 0, 10);
    reader.Skip(2);
    WideValue<12> value;
    memset(&value, 0xAA, sizeof(value));
    // 2 + 12 = 14 passes the range end at 10, so the whole value is zeroed, including the 8 bytes
    // inside the range, and the position stays at 2.
    reader.Read(value);
    EXPECT_EQ(std::vector<uint8_t>(value.bytes, value.bytes + 12), std::vector<uint8_t>(12, 0));
    EXPECT_EQ(log.Count(kOutOfBounds), 1);
    EXPECT_EQ(reader.End(), 2u);
}

// The room the reader reports is the bytes left in the locked block's
// window (the first block's cut at the range's end), and none once an
// access has left the range: the array transfer reads elements unchecked
// inside it.
TEST_F(CachedReaderTest, RoomForBytesIsWhatIsLeftOfTheLockedBlocksWindow)
{
    RecordingBlockSource source(64, 16);
    CachedReader reader;
    reader.InitRead(source, 0, 40);
    // The range has 40 bytes, but only the 16 of the locked block count as room.
    EXPECT_TRUE(reader.HasRoomFor(16));
    EXPECT_FALSE(reader.HasRoomFor(17));
    uint32_t value = 0;
    reader.Read(value);
    EXPECT_TRUE(reader.HasRoomFor(12));
    EXPECT_FALSE(reader.HasRoomFor(13));
    // 22 lies in block 1, which ends at 32, so 10 bytes are left; the 4-byte read that follows
    // leaves 6.
    reader.SetPosition(22);
    EXPECT_TRUE(reader.HasRoomFor(10));
    EXPECT_FALSE(reader.HasRoomFor(11));
    reader.Read(value);
    EXPECT_EQ(value, PatternWord(22));
    EXPECT_TRUE(reader.HasRoomFor(6));
    EXPECT_FALSE(reader.HasRoomFor(7));
    reader.End();

    // The same reader starts a new range after End. Block 0 would have 14 bytes left from position
    // 2, but the range ends at 12, which cuts the room to 10.
    reader.InitRead(source, 2, 10);
    EXPECT_TRUE(reader.HasRoomFor(10));
    EXPECT_FALSE(reader.HasRoomFor(11));
    uint8_t bytes[12];
    reader.Read(bytes, 12);
    EXPECT_EQ(log.Count(kOutOfBounds), 1);
    // Position 2 is inside the range and its block still has bytes, yet after the refused read
    // there is no room even for one. Unchecked element reads therefore can't start again, and
    // checked ones give zeros.
    EXPECT_FALSE(reader.HasRoomFor(1));
    EXPECT_EQ(reader.GetPosition(), 2u);
    reader.Read(value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(reader.End(), 2u);
}
