// Block sources: the file block cache over real temporary files (locking,
// eviction, short and missing blocks), memory blocks, and the generic
// block-wise read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
typedef std::vector<std::string> Events;

// Gives each test its own temporary folder and log capture. TearDown runs before these members are
// destroyed, so the folder is still there during File::CleanupClass.
class FileCacherReadTest : public ::testing::Test
{
protected:
    void TearDown() override { File::CleanupClass(); }

    std::string WritePatternFile(const std::string& name, size_t length)
    {
        const std::string path = folder / name;
        const std::vector<uint8_t> bytes = PatternBytes(0, length);
        // The unnamed stream is closed at the end of this statement, so the bytes are in the file
        // before a cache opens the path.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    // Copies a block's bytes while it is locked, since an unlocked block may be evicted and its
    // pointers must not be used afterwards. The call also makes the block the most recently used
    // one, which the eviction test relies on. A block with start equal to end gives an empty
    // vector.
    static std::vector<uint8_t> LockedBytes(CacheReaderBase& source, int block)
    {
        uint8_t* start = nullptr;
        uint8_t* end = nullptr;
        source.LockCacheBlock(block, &start, &end);
        std::vector<uint8_t> bytes(start, end);
        source.UnlockCacheBlock(block);
        return bytes;
    }

    ScopedTempFolder folder;
    ScopedLogCapture log;
};
}

TEST_F(FileCacherReadTest, LockedBlocksAreNeverEvictedAndTheSurplusGoesOnUnlock)
{
    // Blocks of 8 bytes with a limit of 2 cached blocks. The third lock below goes over the limit
    // because neither earlier block may be evicted while locked.
    FileCacherRead cache(WritePatternFile("f", 64), 8, 2);
    uint8_t* start;
    uint8_t* end;
    for (int block = 0; block < 3; ++block)
        cache.LockCacheBlock(block, &start, &end);
    EXPECT_EQ(cache.GetCachedBlockCount(), 3u);

    cache.UnlockCacheBlock(0);  // unlocked while more than 2 are cached
    EXPECT_FALSE(cache.IsBlockCached(0));
    EXPECT_EQ(cache.GetCachedBlockCount(), 2u);

    cache.UnlockCacheBlock(1);  // two cached: kept
    EXPECT_TRUE(cache.IsBlockCached(1));
    EXPECT_EQ(cache.GetCachedBlockCount(), 2u);
    cache.UnlockCacheBlock(2);
}

TEST_F(FileCacherReadTest, LockingANewBlockEvictsTheLeastRecentlyUsedUnlockedBlock)
{
    FileCacherRead cache(WritePatternFile("f", 64), 8, 2);
    // Block 1 is touched before block 0 so that age and block number disagree: evicting by lowest
    // number would drop block 0, while evicting by age drops block 1.
    LockedBytes(cache, 1);
    LockedBytes(cache, 0);  // block 1 is now the older
    LockedBytes(cache, 2);
    EXPECT_TRUE(cache.IsBlockCached(0));
    EXPECT_FALSE(cache.IsBlockCached(1));
    EXPECT_TRUE(cache.IsBlockCached(2));

    // Block 0 is still cached, so this lock only renews its age. Without it block 0 would be the
    // older one and block 3 would push it out.
    LockedBytes(cache, 0);  // block 2 is now the older
    LockedBytes(cache, 3);
    EXPECT_TRUE(cache.IsBlockCached(0));
    EXPECT_FALSE(cache.IsBlockCached(2));
}

TEST_F(FileCacherReadTest, BlocksHoldTheFileBytesAndTheLastBlockIsShort)
{
    FileCacherRead cache(WritePatternFile("f", 10000), 7168, 2);
    EXPECT_EQ(cache.GetFileLength(), 10000u);
    EXPECT_EQ(cache.GetCacheSize(), 7168u);
    EXPECT_EQ(LockedBytes(cache, 0), PatternBytes(0, 7168));
    const std::vector<uint8_t> last = LockedBytes(cache, 1);
    // 10000 - 7168 = 2832 bytes are left for block 1, so its end pointer comes before the full
    // block size.
    EXPECT_EQ(last.size(), 2832u);
    EXPECT_EQ(last, PatternBytes(7168, 2832));
    uint8_t* start;
    uint8_t* end;
    cache.LockCacheBlock(1, &start, &end);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(start) % 16, 0u);
    cache.UnlockCacheBlock(1);
}

TEST_F(FileCacherReadTest, BlockPastTheEndOfTheFileIsEmpty)
{
    FileCacherRead cache(WritePatternFile("f", 20), 8, 2);
    // The 20 bytes fill blocks 0 to 2, the last holding 4. Block 3 would start at 24, just past
    // the end, and block 100 lies far beyond it.
    EXPECT_TRUE(LockedBytes(cache, 3).empty());
    EXPECT_TRUE(LockedBytes(cache, 100).empty());
}

TEST_F(FileCacherReadTest, FileThatShrankAfterOpeningReadsZerosForTheMissingBytes)
{
    const std::string path = WritePatternFile("f", 256);
    // The length is taken here, while the file still has 256 bytes, and it stays 256 after the
    // file is cut.
    FileCacherRead cache(path, 64, 1);
    {
        // A block of another cache, freed just before: the new block is
        // likely to land in its memory, where stale bytes would show.
        FileCacherRead other(WritePatternFile("other", 128), 64, 1);
        EXPECT_EQ(LockedBytes(other, 1), PatternBytes(64, 64));
    }
    // Block 1 covers bytes 64 to 127, so a file of 70 bytes leaves it 6 real ones. The block keeps
    // its full 64 bytes, as the remembered length demands, and the other 58 must be zeros. Block 3
    // starts at 192 and has no real bytes.
    std::filesystem::resize_file(path, 70);
    EXPECT_EQ(cache.GetFileLength(), 256u);
    std::vector<uint8_t> expected = PatternBytes(64, 6);
    expected.resize(64, 0);
    EXPECT_EQ(LockedBytes(cache, 1), expected);
    EXPECT_EQ(LockedBytes(cache, 3), std::vector<uint8_t>(64, 0));
}

TEST_F(FileCacherReadTest, RelativePathsAreMadeAbsolute)
{
    WritePatternFile("data.bin", 16);
    // The directory has to be set before the cache is built from the bare name, so that the name
    // resolves to the file just written.
    File::SetCurrentDirectory(folder.Path());
    FileCacherRead cache("data.bin", 8, 2);
    EXPECT_EQ(cache.GetPathName(), folder / "data.bin");
    EXPECT_EQ(LockedBytes(cache, 1), PatternBytes(8, 8));
}

TEST_F(FileCacherReadTest, MissingFileIsReportedAndReadsAsEmpty)
{
    const std::string path = folder / "missing";
    FileCacherRead cache(path, 8, 2);
    // A file that can't be opened gives one message and a usable, empty source: length 0, and
    // block 0 can still be locked and unlocked.
    EXPECT_EQ(log.Count("Could not open file " + path + " for read"), 1);
    EXPECT_EQ(cache.GetFileLength(), 0u);
    EXPECT_TRUE(LockedBytes(cache, 0).empty());
}

TEST_F(FileCacherReadTest, FolderReadsAsEmptyNotAsAHugeFile)
{
    FileCacherRead cache(folder.Path(), 8, 2);
    EXPECT_EQ(cache.GetFileLength(), 0u);
}

TEST_F(FileCacherReadTest, DirectReadCopiesFileBytesAndReportsReadsPastTheEnd)
{
    FileCacherRead cache(WritePatternFile("f", 100), 8, 2);
    std::vector<uint8_t> bytes(40);
    // Bytes 16 to 55 span five blocks of 8, yet one call delivers them, and reading inside the
    // file logs nothing.
    cache.DirectRead(bytes.data(), 16, 40);
    EXPECT_EQ(bytes, PatternBytes(16, 40));
    EXPECT_TRUE(log.lines.empty());

    // 80 + 40 = 120 runs 20 bytes past the end at 100. The buffer still holds the previous read,
    // so the zeros in its second half must have been written by this call.
    cache.DirectRead(bytes.data(), 80, 40);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20), PatternBytes(80, 20));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20, bytes.end()), std::vector<uint8_t>(20, 0));
    // A position beyond the file is reported too, which makes this the second message.
    cache.DirectRead(bytes.data(), 200, 1);
    EXPECT_EQ(log.Count("m_FileSize - position < size"), 2);
}

TEST_F(FileCacherReadTest, FileSourceHasNoAddress)
{
    FileCacherRead cache(WritePatternFile("f", 8), 8, 2);
    EXPECT_EQ(cache.GetAddressOfMemory(), nullptr);
    EXPECT_EQ(log.Count("GetAddressOfMemory called on CacheReaderBase which does not support it"), 1);
}

TEST_F(FileCacherReadTest, CachedReaderOverAFileReadsAnyRangeAndKeepsTheCacheSmall)
{
    FileCacherRead cache(WritePatternFile("f", 1000), 64, 2);
    CachedReader reader;
    // The range is 50 to 950. Block 0 has 14 bytes left from position 50, so the first read of 10
    // stays inside it; the next, from 60 to 940, crosses many blocks.
    reader.InitRead(cache, 50, 900);
    std::vector<uint8_t> bytes(10);
    reader.Read(bytes.data(), 10);
    EXPECT_EQ(bytes, PatternBytes(50, 10));
    bytes.resize(880);
    reader.Read(bytes.data(), 880);
    EXPECT_EQ(bytes, PatternBytes(60, 880));
    // A later block is not cut at the range end: an overlong read there
    // takes the file's bytes and is caught by the position End reports.
    bytes.resize(12);
    // Block 14 spans bytes 896 to 959, so the bytes 940 to 951 lie in its window although the
    // range ends at 950. The overrun is logged only when End compares 952 with 950.
    reader.Read(bytes.data(), 12);
    EXPECT_EQ(bytes, PatternBytes(940, 12));
    EXPECT_EQ(reader.End(), 952u);
    EXPECT_EQ(log.Count("[Position out of bounds! 952 > 950]"), 1);
    // The long read must leave no surplus blocks behind: the limit of 2 holds after the reader has
    // released its last lock.
    EXPECT_LE(cache.GetCachedBlockCount(), 2u);
}

TEST(MemoryCacherReadBlocksTest, BlocksAreTheCallersMemoryCutAtTheLength)
{
    std::vector<uint8_t> a = PatternBytes(0, 8), b = PatternBytes(8, 8);
    std::vector<uint8_t*> blocks = {a.data(), b.data()};
    // Length 13 with blocks of 8 leaves 13 - 8 = 5 valid bytes in the second block, though the
    // vector behind it has 8. Both vectors must outlive the source, which hands out their
    // addresses.
    MemoryCacherReadBlocks source(blocks.data(), 13, 8);
    EXPECT_EQ(source.GetPathName(), "none");
    EXPECT_EQ(source.GetFileLength(), 13u);
    EXPECT_EQ(source.GetAddressOfMemory(), a.data());
    uint8_t* start;
    uint8_t* end;
    source.LockCacheBlock(1, &start, &end);
    EXPECT_EQ(start, b.data());
    EXPECT_EQ(end - start, 5);
    // Blocks past the end are empty and never looked up in the array,
    // which has no entry for them.
    source.LockCacheBlock(2, &start, &end);
    EXPECT_EQ(start, end);
    source.LockCacheBlock(7, &start, &end);
    EXPECT_EQ(start, end);

    std::vector<uint8_t> bytes(11);
    // Takes 6 bytes from the first block and 5 from the second, ending exactly at the length, 2 +
    // 11 = 13.
    source.DirectRead(bytes.data(), 2, 11);
    EXPECT_EQ(bytes, PatternBytes(2, 11));
}

TEST(ReadFileCacheTest, RangeInsideOneBlockLocksItOnce)
{
    RecordingBlockSource source(64, 16);
    std::vector<uint8_t> bytes(5);
    // Bytes 18 to 22 lie within block 1, which covers 16 to 31.
    ReadFileCache(source, bytes.data(), 18, 5);
    EXPECT_EQ(bytes, PatternBytes(18, 5));
    EXPECT_EQ(source.events, Events({"lock 1", "unlock 1"}));
}

TEST(ReadFileCacheTest, RangeOverSeveralBlocksLocksEachInTurn)
{
    RecordingBlockSource source(64, 16);
    std::vector<uint8_t> bytes(30);
    // The range 10 to 39 takes 6 bytes of block 0, 16 of block 1 and 8 of block 2. Each block is
    // unlocked before the next is locked, so one lock is held at a time.
    ReadFileCache(source, bytes.data(), 10, 30);
    EXPECT_EQ(bytes, PatternBytes(10, 30));
    EXPECT_EQ(source.events, Events({"lock 0", "unlock 0", "lock 1", "unlock 1", "lock 2", "unlock 2"}));
}

// Bytes of the range that no block holds, in a short last block or past
// the source's end, are written as zeros: a caller's buffer need not be
// cleared first.
TEST(ReadFileCacheTest, BytesPastTheEndOfTheSourceReadAsZeros)
{
    RecordingBlockSource source(60, 16);
    const struct
    {
        // held is how many of the requested bytes the 60-byte source has: 58 with size 10 holds 2,
        // 56 with size 4 ends exactly at the end, and 60 or 100 holds none.
        uint32_t position, size, held;
    } cases[] = {{40, 40, 20}, {56, 4, 4}, {58, 10, 2}, {60, 8, 0}, {100, 10, 0}, {0, 64, 60}};
    for (const auto& c : cases)
    {
        // The 0xAA fill shows up if a missing byte is left untouched instead of being written as
        // zero.
        std::vector<uint8_t> bytes(c.size, 0xAA);
        ReadFileCache(source, bytes.data(), c.position, c.size);
        std::vector<uint8_t> expected = PatternBytes(c.position, c.held);
        expected.resize(c.size, 0);
        EXPECT_EQ(bytes, expected) << c.position << " " << c.size;
    }
}

TEST(ReadFileCacheTest, SizeZeroReadsNothing)
{
    RecordingBlockSource source(64, 16);
    uint8_t sentinel = 0xAA;
    // Both positions lie on a block start, 0 and 32, where a block could be locked needlessly;
    // size 0 must lock nothing and leave the byte alone.
    ReadFileCache(source, &sentinel, 0, 0);
    ReadFileCache(source, &sentinel, 32, 0);
    EXPECT_TRUE(source.events.empty());
    EXPECT_EQ(sentinel, 0xAA);
}
