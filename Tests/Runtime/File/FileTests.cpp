// The File stream, whole-file helpers, directory queries, listing and
// deletion, each against a fresh temporary folder.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Utilities/File.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
// Exercises File and the free file functions on real files. Most tests use the FileTest fixture,
// which gives each one its own folder and log capture and resets the current directory that File
// keeps for the whole class. Content is usually set up by WriteText, which goes through the
// standard library, and read back by ReadText, which relies on the ReadStringFromFile helper under
// test. A File that was written to is closed or destroyed before its content is checked by path,
// because bytes may still sit in the stream's buffer.
void WriteText(const std::string& path, const std::string& text)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes it,
    // so the file is complete when the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

// A failed read is recorded without stopping the test, so the caller's comparison still runs on
// whatever text holds.
std::string ReadText(const std::string& path)
{
    std::string text;
    EXPECT_TRUE(ReadStringFromFile(&text, path));
    return text;
}

class FileTest : public ::testing::Test
{
protected:
    // The current directory is static state, so one left set here would change how relative paths
    // resolve in the next test.
    void TearDown() override { File::CleanupClass(); }
    ScopedTempFolder folder;
    ScopedLogCapture log;
};
}

TEST_F(FileTest, RelativePathsResolveAgainstTheCurrentDirectory)
{
    EXPECT_EQ(PathToAbsolutePath("rel/x"), "rel/x");  // empty current directory
    EXPECT_EQ(PathToAbsolutePath("/abs"), "/abs");
    File::SetCurrentDirectory(folder.Path());
    EXPECT_EQ(PathToAbsolutePath("rel/x"), folder / "rel/x");
    ASSERT_TRUE(WriteBytesToFile("hi", 2, "data.bin"));
    EXPECT_TRUE(IsFileCreated(folder / "data.bin"));
    EXPECT_EQ(GetFileLength("data.bin"), 2);
    File::CleanupClass();
    EXPECT_EQ(File::GetCurrentDirectory(), "");
    EXPECT_FALSE(IsFileCreated("data.bin"));
}

TEST_F(FileTest, ReadAtEndReturnsShortCountAndAdvancesByIt)
{
    WriteText(folder / "f", "0123456789");
    File file;
    ASSERT_TRUE(file.Open(folder / "f", kFileRead));
    EXPECT_EQ(file.GetPosition(), 0);
    char buffer[8] = {};
    // Only 4 bytes remain from position 6 of 10, so the count is 4 and the position becomes 6 + 4
    // = 10, not 14.
    EXPECT_EQ(file.Read(6, buffer, 8), 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file.GetPosition(), 10);
    EXPECT_EQ(file.Read(10, buffer, 8), 0);
    // Having hit the end must not stick: a read at an earlier position works again.
    EXPECT_EQ(file.Read(2, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_EQ(file.GetPosition(), 5);
    // Sequential reads continue where the previous one stopped.
    EXPECT_EQ(file.Read(5, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "56");
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.GetPath(), "");
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, FailedSeekSetsPositionMinusOneAndNextAccessSeeks)
{
    WriteText(folder / "f", "abcdef");
    File file;
    ASSERT_TRUE(file.Open(folder / "f", kFileRead));
    char buffer[4] = {};
    // No stream can seek to -5. The position turns to -1, which equals no valid offset, so the
    // next positioned read can't mistake it for a match and skip its seek.
    EXPECT_EQ(file.Read(-5, buffer, 2), 0);
    EXPECT_EQ(file.GetPosition(), -1);
    EXPECT_EQ(file.Read(0, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    file.Close();
}

TEST_F(FileTest, PositionedAndSequentialWritesAndReadWriteSwitching)
{
    File file;
    ASSERT_TRUE(file.Open(folder / "w", kFileWrite));
    EXPECT_TRUE(file.Write("hello", 5));
    EXPECT_EQ(file.GetPosition(), 5);
    // A positioned write replaces bytes in place and leaves the rest, so "hello" becomes "Jello"
    // and the position is 0 + 1.
    EXPECT_TRUE(file.Write(0, "J", 1));
    EXPECT_EQ(file.GetPosition(), 1);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadText(folder / "w"), "Jello");

    ASSERT_TRUE(file.Open(folder / "w", kFileReadWrite));
    char buffer[2] = {};
    // This read ends at position 2, just where the next write starts. A C stream still needs a
    // seek or flush between reading and writing, so a matching position is no reason to skip it.
    // The read at 4 then tests the switch back.
    EXPECT_EQ(file.Read(0, buffer, 2), 2);
    // A write right after a read at the cached position must still land there.
    EXPECT_TRUE(file.Write(2, "LL", 2));
    EXPECT_EQ(file.Read(4, buffer, 1), 1);
    EXPECT_EQ(buffer[0], 'o');
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadText(folder / "w"), "JeLLo");
}

// Positions past 2 GB (a sparse file: only the bytes written take room):
// writes and reads land where asked, sequential writes count on from
// there, and the file is as long as its last byte.
TEST_F(FileTest, PositionsPastTwoGigabytesAreKept)
{
    const int64_t kGiga = int64_t(1) << 30;
    File file;
    ASSERT_TRUE(file.Open(folder / "big", kFileWrite));
    // The two bytes end exactly at 2^31, the first value a signed 32-bit position can't hold, so
    // the sequential write that follows starts beyond that limit.
    EXPECT_TRUE(file.Write(2 * kGiga - 2, "ab", 2));
    EXPECT_EQ(file.GetPosition(), 2 * kGiga);
    EXPECT_TRUE(file.Write("cd", 2));
    EXPECT_EQ(file.GetPosition(), 2 * kGiga + 2);
    EXPECT_TRUE(file.Write(3 * kGiga, "ef", 2));
    EXPECT_EQ(file.GetPosition(), 3 * kGiga + 2);
    ASSERT_TRUE(file.Close());
    struct stat status;
    ASSERT_EQ(0, stat((folder / "big").c_str(), &status));
    // st_size is the logical length, holes included: 3 GB plus the two bytes of "ef".
    EXPECT_EQ(int64_t(status.st_size), 3 * kGiga + 2);

    ASSERT_TRUE(file.Open(folder / "big", kFileRead));
    char buffer[4] = {};
    // This read crosses the 2 GB mark and joins the two separate writes.
    EXPECT_EQ(file.Read(2 * kGiga - 2, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(file.Read(3 * kGiga, buffer, 4), 2);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(file.GetPosition(), 3 * kGiga + 2);
}

TEST_F(FileTest, AppendStartsAtTheFileLength)
{
    WriteText(folder / "a", "abc");
    File file;
    ASSERT_TRUE(file.Open(folder / "a", kFileAppend));
    // The position starts at the existing 3 bytes rather than 0, so it counts on to 5 after two
    // more.
    EXPECT_EQ(file.GetPosition(), 3);
    EXPECT_TRUE(file.Write("de", 2));
    EXPECT_EQ(file.GetPosition(), 5);
    file.Close();
    EXPECT_EQ(ReadText(folder / "a"), "abcde");
}

TEST_F(FileTest, OpenFailureIsLoggedUnlessQuiet)
{
    File file;
    EXPECT_FALSE(file.Open(folder / "missing", kFileRead));
    EXPECT_EQ(log.Count("Failed to open file at path: " + (folder / "missing")), 1);
    EXPECT_FALSE(file.Open(folder / "missing", kFileRead, kFileOpenQuiet));
    // The shorter text would match a failure for any path, so a count still at 1 shows that the
    // quiet attempt logged nothing.
    EXPECT_EQ(log.Count("Failed to open file at path:"), 1);
}

TEST_F(FileTest, OpenWithRetrySleepsFourTimesBeforeFailing)
{
    File file;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(file.Open(folder / "missing", kFileRead, kFileOpenRetry | kFileOpenQuiet));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Only a lower bound is checked, as a busy machine can stretch the waits but not shorten them.
    EXPECT_GE(elapsed, std::chrono::milliseconds(790));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FileTest, AccessWithoutAStreamIsLoggedAndFails)
{
    File file;
    char buffer[2];
    EXPECT_EQ(file.Read(0, buffer, 2), 0);
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Write(0, "x", 1));
    EXPECT_EQ(log.Count("Reading failed because the file was not opened"), 1);
    EXPECT_EQ(log.Count("Writing failed because the file was not opened"), 2);
    // Closing a File that was never opened counts as success.
    EXPECT_TRUE(file.Close());
}

TEST_F(FileTest, WholeFileHelpers)
{
    const std::string path = folder / "whole";
    ASSERT_TRUE(WriteBytesToFile("0123456789", 10, path));
    EXPECT_EQ(GetFileLength(path), 10);
    EXPECT_EQ(GetFileLength(folder / "none"), 0);

    char buffer[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_TRUE(ReadFromFile(path, buffer, 0, 4));
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_TRUE(ReadFromFile(path, buffer, 7, 3));
    EXPECT_EQ(std::string(buffer, 3), "789");

    char untouched[4] = {'u', 'u', 'u', 'u'};
    // Unlike File::Read, this helper gives no short counts: 0 + 11 and 8 + 3 both pass the 10-byte
    // end and fail. The buffer has room for 4 bytes, so the refusal must come before anything is
    // copied.
    EXPECT_FALSE(ReadFromFile(path, untouched, 0, 11));
    EXPECT_FALSE(ReadFromFile(path, untouched, 8, 3));
    EXPECT_FALSE(ReadFromFile(folder / "none", untouched, 0, 1));
    EXPECT_EQ(std::string(untouched, 4), "uuuu");

    std::string text = "old";
    EXPECT_FALSE(ReadStringFromFile(&text, folder / "none"));
    // The explicit length keeps the zero byte inside the string; without it the text would end
    // after "a".
    const std::string binary("a\0b\xff", 4);
    ASSERT_TRUE(WriteBytesToFile(binary.data(), 4, path));
    EXPECT_EQ(ReadText(path), binary);
    EXPECT_FALSE(WriteBytesToFile("x", 1, folder / "no/such/dir/f"));
}

TEST_F(FileTest, FoldersHaveNoLengthAndCannotBeReadAsFiles)
{
    std::string text = "kept";
    // On Linux a folder can be opened for reading and fails only when read, so a successful open
    // doesn't prove that the path is a file.
    EXPECT_FALSE(ReadStringFromFile(&text, folder.Path()));
    char buffer[4];
    EXPECT_FALSE(ReadFromFile(folder.Path(), buffer, 0, 1));
    EXPECT_LE(GetFileLength(folder.Path()), 0);
}

TEST_F(FileTest, DestroyingAnOpenFileClosesItAndKeepsItsBytes)
{
    {
        // The inner scope ends the object's life without a call to Close, leaving the destructor
        // to flush the bytes.
        File file;
        ASSERT_TRUE(file.Open(folder / "left-open", kFileWrite));
        EXPECT_TRUE(file.Write("bytes", 5));
    }
    EXPECT_EQ(ReadText(folder / "left-open"), "bytes");
}

TEST_F(FileTest, WriteFailureOnAFullDeviceIsReported)
{
    // /dev/full is a Linux device that refuses every write for lack of space; systems without it
    // skip the test.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "/dev/full is not available";
    // The bytes fit the stream's buffer; only the flush at close fails.
    EXPECT_FALSE(WriteBytesToFile("abc", 3, "/dev/full"));
    EXPECT_EQ(log.Count("Closing file /dev/full"), 1);
}

TEST_F(FileTest, ExistenceQueriesAndCreateDirectory)
{
    WriteText(folder / "file", "x");
    EXPECT_TRUE(IsFileCreated(folder / "file"));
    EXPECT_FALSE(IsDirectoryCreated(folder / "file"));
    EXPECT_TRUE(IsDirectoryCreated(folder.Path()));
    EXPECT_FALSE(IsFileCreated(folder.Path()));

    EXPECT_FALSE(CreateDirectory(folder / "file"));
    EXPECT_EQ(ReadText(folder / "file"), "x");
    EXPECT_TRUE(CreateDirectory(folder / "d"));
    EXPECT_TRUE(IsDirectoryCreated(folder / "d"));
    // A folder that already exists counts as success, whereas a file of that name, tried above,
    // does not.
    EXPECT_TRUE(CreateDirectory(folder / "d"));
    EXPECT_FALSE(CreateDirectory(folder / "p/q"));  // no parents are made
    struct stat status;
    ASSERT_EQ(stat((folder / "d").c_str(), &status), 0);
    // The umask can only be read by setting it, so the lambda sets 0, keeps the old value and puts
    // it back. With a umask of 077 the expected mode is 0755 & ~077 = 0700.
    EXPECT_EQ(status.st_mode & 0777, 0755u & ~[] { mode_t m = umask(0); umask(m); return m; }());
}

// Runs that start at once make the same folders: each is given a folder,
// whichever makes it first; a file in the way still fails them all.
TEST_F(FileTest, FoldersMadeAtOnceByManyAreMadeForEach)
{
    constexpr int kThreads = 8;
    for (int round = 0; round < 40; ++round)
    {
        // Each round uses a new root, so the threads race to make all five levels, from the
        // round's folder down to c.
        const std::string leaf = folder / ("r" + std::to_string(round) + "/shared/a/b/c");
        // Each thread writes its own int element, which needs no lock; vector<bool> packs its
        // elements together and would not allow that. The initial -1 marks a thread that gave no
        // result.
        std::vector<int> made(kThreads, -1);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] { made[size_t(t)] = CreateDirectoryRecursive(leaf) ? 1 : 0; });
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t)
            ASSERT_EQ(made[size_t(t)], 1) << "round " << round << " thread " << t;
        EXPECT_TRUE(IsDirectoryCreated(leaf));
    }
    WriteText(folder / "blocked", "x");
    std::vector<int> made(kThreads, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] { made[size_t(t)] = CreateDirectoryRecursive(folder / "blocked/d") ? 1 : 0; });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(made[size_t(t)], 0) << t;
    EXPECT_EQ(ReadText(folder / "blocked"), "x");
}

// The cvs rule matches the whole name in any letter case, so cvsx is kept. The ~ and .tmp rules
// look only at the end of the name, so tmp~x and a.tmpx are kept, and a bare tmp lacks the dot.
TEST(ShouldIgnoreFile, FixedRules)
{
    struct Case { const char* name; bool ignored; };
    const Case cases[] = {
        {"", true}, {".svn", true}, {"CVS", true}, {"cvs", true}, {"cVs", true},
        {"backup~", true}, {"x.TMP", true}, {".tmp", true}, {"a.tmp", true},
        {"tmp", false}, {"a.tmpx", false}, {"cvsx", false}, {"tmp~x", false}, {"plain.png", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShouldIgnoreFile(c.name, strlen(c.name)), c.ignored) << c.name;
}

TEST_F(FileTest, ListingSkipsIgnoredNamesAndJoinsTheCallersPath)
{
    for (const char* name : {".svn", "CVS", "backup~", "x.TMP", "tmp", "a.tmpx", "b"})
        WriteText(folder / name, "");
    ASSERT_TRUE(CreateDirectory(folder / "sub"));
    // The listing covers one level only: sub must appear in it, but sub/inner must not.
    WriteText(folder / "sub/inner", "");

    File::SetCurrentDirectory(folder.Path());
    std::set<std::string> contents;
    // An empty path lists the current directory and gives bare names, with no folder in front.
    ASSERT_TRUE(GetFolderContentsAtPath("", contents));
    EXPECT_EQ(contents, (std::set<std::string>{"a.tmpx", "b", "sub", "tmp"}));

    contents.clear();
    // The caller's trailing slash must not be doubled when names are joined to the path.
    ASSERT_TRUE(GetFolderContentsAtPath(folder.Path() + "/", contents));
    EXPECT_EQ(contents, (std::set<std::string>{folder / "a.tmpx", folder / "b", folder / "sub", folder / "tmp"}));
    EXPECT_FALSE(GetFolderContentsAtPath(folder / "nothing", contents));
}

TEST_F(FileTest, RecursiveDeletionRemovesLinksWithoutFollowingThem)
{
    ScopedTempFolder outside;
    WriteText(outside / "keep", "k");
    ASSERT_TRUE(CreateDirectory(folder / "tree"));
    ASSERT_TRUE(CreateDirectory(folder / "tree/a"));
    WriteText(folder / "tree/a/f", "1");
    WriteText(folder / "tree/g", "2");
    // The link leads to a folder outside the tree. If deletion followed it, keep would be lost.
    ASSERT_EQ(symlink(outside.Path().c_str(), (folder / "tree/link").c_str()), 0);

    EXPECT_TRUE(DeleteFileOrDirectory(folder / "tree"));
    EXPECT_FALSE(IsDirectoryCreated(folder / "tree"));
    EXPECT_TRUE(IsFileCreated(outside / "keep"));
    // The two functions report in opposite ways: this one returns 0 for success, while
    // DeleteFileOrDirectory returns true. A missing path is a failure for both.
    EXPECT_NE(DeleteFilesAndDirsRecursive(folder / "tree"), 0);
    EXPECT_FALSE(DeleteFileOrDirectory(folder / "tree"));

    WriteText(folder / "single", "");
    EXPECT_EQ(DeleteFilesAndDirsRecursive(folder / "single"), 0);
    EXPECT_FALSE(IsFileCreated(folder / "single"));
}

TEST_F(FileTest, MoveRenames)
{
    WriteText(folder / "from", "m");
    EXPECT_TRUE(MoveFileOrDirectory(folder / "from", folder / "to"));
    EXPECT_EQ(ReadText(folder / "to"), "m");
    // The first move took the source away, so a second one has nothing to rename.
    EXPECT_FALSE(MoveFileOrDirectory(folder / "from", folder / "to2"));
}

TEST_F(FileTest, InUseFollowsAdvisoryLocksIntoFolders)
{
    ASSERT_TRUE(CreateDirectory(folder / "d"));
    WriteText(folder / "d/f", "x");
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "d"));
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "d/f"));
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "none"));

    // flock locks belong to the open file description: a second open in this
    // process conflicts with it like another process would.
    FILE* holder = fopen((folder / "d/f").c_str(), "rb");
    ASSERT_NE(holder, nullptr);
    // LOCK_NB makes flock fail at once instead of waiting, so a conflicting lock can't hang the
    // test.
    ASSERT_EQ(flock(fileno(holder), LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(IsFileOrDirectoryInUse(folder / "d/f"));
    // The folder itself is not locked; it counts as in use because a file inside it is.
    EXPECT_TRUE(IsFileOrDirectoryInUse(folder / "d"));
    // Closing the only descriptor for this open file drops its lock, so the folder is free again.
    fclose(holder);
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "d"));
}
