// Web streams into the download cache: entries named by the SHA-1 text of
// the URL and version, files written one at a time across pieces, a newer
// download replacing an older one, failures that remove the older entry,
// the fall-back to memory when the cache has no room or a file name would
// leave the entry folder, and a writer killed half-way through that leaves
// no entry believed complete.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "PlatformDependent/CommonWebPlugin/FileStreamDiskCache.h"
#include "PlatformDependent/CommonWebPlugin/VexelWebStream.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/File.h"
#include "Tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedTempFolder.h"
#include "Tests/Support/ReadWholeFile.h"

extern char** environ;

namespace
{
namespace fs = std::filesystem;
using webstream_test::ContainerFile;
using webstream_test::StreamHolder;

const char* const kBundleUrl = "http://127.0.0.1:8123/bundles/stable.vexel?build=12";

std::set<std::string> FolderNames(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code ignored;
    if (!fs::is_directory(folder, ignored))
        return names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class DownloadCacheStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetCacheLibraryDirectoryOverride(library.Path());
        GetCachingManager().Reset();
    }
    void TearDown() override
    {
        // Disposed, the cache joins its index thread.
        GetCachingManager().Dispose();
        SetCacheLibraryDirectoryOverride(std::string());
    }

    std::string CacheRoot() const { return library.Path() + "/VexelCache"; }
    std::string EntryFolder(int version) const
    {
        return CacheRoot() + "/Shared/" + Cache::URLToPath(kBundleUrl, version);
    }
    std::set<std::string> TempFolders() const { return FolderNames(CacheRoot() + "/Temp"); }

    void ExpectEntryHolds(const std::string& folder, const std::vector<ContainerFile>& files)
    {
        std::set<std::string> expected = {"__info"};
        for (const ContainerFile& file : files)
        {
            expected.insert(file.name);
            EXPECT_TRUE(ReadWholeFile(folder + "/" + file.name) == file.contents) << file.name;
        }
        EXPECT_EQ(expected, FolderNames(folder));
    }

    ScopedTempFolder library;
};

TEST(GenerateHashTest, FortyLowerCaseDigitsOfTheSha1)
{
    EXPECT_EQ("da39a3ee5e6b4b0d3255bfef95601890afd80709", GenerateHash(nullptr, 0));
    const std::string abc = "abc";
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d",
              GenerateHash(reinterpret_cast<const uint8_t*>(abc.data()), abc.size()));
}

TEST_F(DownloadCacheStreamTest, PlainAndLzmaDownloadsBecomeEntriesNamedBySha1)
{
    // The second file spans the thread's first two pieces.
    const std::vector<ContainerFile> files = webstream_test::ThreeFiles(1000, 300000, 5000);
    for (bool compressed : {false, true})
    {
        const int version = compressed ? 3 : 0;
        StreamHolder stream(kBundleUrl, version, 0x12345678u);  // no CRC check for the cache kinds
        {
            ScopedLogCapture log;
            stream.FeedAllAndWait(webstream_test::MakeFilesContainer(files, compressed), 4000);
            EXPECT_EQ(1, log.Count(std::string(kBundleUrl) + " cached to " + EntryFolder(version)));
        }
        ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
        EXPECT_TRUE(stream->IsFinished());
        EXPECT_EQ(3, stream->GetPartsReady());
        {
            Mutex::AutoLock lock(GetWebStreamMutex());
            EXPECT_EQ(compressed ? FileStream::kCompressedDiskCache : FileStream::kUncompressedDiskCache,
                      stream->GetFileStream()->GetType());
        }
        const std::string name = fs::path(EntryFolder(version)).filename().string();
        EXPECT_EQ(40u, name.size());
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos);
        ExpectEntryHolds(EntryFolder(version), files);
        EXPECT_TRUE(TempFolders().empty());
        stream.Reset();
        ExpectEntryHolds(EntryFolder(version), files);
    }
    EXPECT_NE(EntryFolder(0), EntryFolder(3));
    const std::vector<Cache::CachedFile> index = GetCachingManager().GetCurrentCache()->GetIndexSnapshot();
    EXPECT_EQ(2u, index.size());
}

TEST_F(DownloadCacheStreamTest, EmptyFilesAreMadeInTheEntryWhereverTheyLie)
{
    // An empty file last in the data, and (plain) one that starts where the
    // thread's first piece of data ends: both are listed in the entry's
    // information, so both must be in its folder.
    for (bool compressed : {false, true})
    {
        const int version = compressed ? 5 : 4;
        std::vector<ContainerFile> files = {
            {"CAB-first", ""}, {"CAB-empty", ""}, {"CAB-second", ""}, {"CAB-last.resS", ""}};
        // With every file empty the payload is the directory alone.
        const size_t directorySize = webstream_test::MakePayloadData(files).size();
        const size_t headerSize = webstream_test::MakeFilesContainer(files, false).size() - directorySize;
        // The thread takes the download in chunks of the buffer size: the
        // first piece of plain data ends where the first chunk does.
        files[0].contents =
            webstream_test::PatternBytes(CacheDownloadBuffers::kBufferSize - headerSize - directorySize, 1);
        files[2].contents = webstream_test::PatternBytes(3000, 2);
        StreamHolder stream(kBundleUrl, version, 0);
        stream.FeedAllAndWait(webstream_test::MakeFilesContainer(files, compressed), 4000);
        ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
        EXPECT_TRUE(stream->IsFinished());
        {
            Mutex::AutoLock lock(GetWebStreamMutex());
            ASSERT_EQ(compressed ? FileStream::kCompressedDiskCache : FileStream::kUncompressedDiskCache,
                      stream->GetFileStream()->GetType());
        }
        ExpectEntryHolds(EntryFolder(version), files);
    }
}

TEST_F(DownloadCacheStreamTest, ANewDownloadReplacesTheEntryAndAFailedOneRemovesIt)
{
    const std::vector<ContainerFile> first = {{"CAB-a", std::string(2000, 'a')}, {"CAB-b", std::string(10, 'b')}};
    const std::vector<ContainerFile> second = {{"CAB-c", std::string(3000, 'c')}};
    ScopedLogCapture quiet;
    {
        StreamHolder stream(kBundleUrl, 0);
        stream.FeedAllAndWait(webstream_test::MakeFilesContainer(first, false));
        ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
    }
    ExpectEntryHolds(EntryFolder(0), first);
    {
        StreamHolder stream(kBundleUrl, 0);
        stream.FeedAllAndWait(webstream_test::MakeFilesContainer(second, true));
        ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
    }
    ExpectEntryHolds(EntryFolder(0), second);
    {
        const std::string container = webstream_test::MakeFilesContainer(first, false);
        StreamHolder stream(kBundleUrl, 0);
        stream.FeedAllAndWait(container.substr(0, container.size() - 100));
        EXPECT_EQ("Bad file length.", stream->GetError());
    }
    EXPECT_FALSE(fs::exists(EntryFolder(0))) << "a failed download removes the older copy";
    EXPECT_TRUE(TempFolders().empty());
}

TEST_F(DownloadCacheStreamTest, AnEntryRemovedByAFailedDownloadLeavesTheIndex)
{
    Cache& cache = *GetCachingManager().GetCurrentCache();
    ASSERT_TRUE(webstream_test::WaitFor([&] { return cache.IsReady(); }));
    const std::vector<ContainerFile> files = {{"CAB-a", std::string(2000, 'a')}};
    const std::string container = webstream_test::MakeFilesContainer(files, false);
    ScopedLogCapture quiet;
    {
        StreamHolder stream(kBundleUrl, 0);
        stream.FeedAllAndWait(container);
        ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
    }
    ASSERT_EQ(1u, cache.GetIndexSnapshot().size());
    EXPECT_GT(cache.GetBytesUsed(), 2000);
    {
        StreamHolder stream(kBundleUrl, 0);
        stream.FeedAllAndWait(container.substr(0, container.size() - 100));
        EXPECT_EQ("Bad file length.", stream->GetError());
    }
    ASSERT_FALSE(fs::exists(EntryFolder(0)));
    EXPECT_TRUE(cache.GetIndexSnapshot().empty());
    EXPECT_EQ(0, cache.GetBytesUsed());
}

TEST_F(DownloadCacheStreamTest, ADownloadThatLacksARequiredPartLeavesNoEntry)
{
    Cache& cache = *GetCachingManager().GetCurrentCache();
    ASSERT_TRUE(webstream_test::WaitFor([&] { return cache.IsReady(); }));
    const std::vector<ContainerFile> files = webstream_test::ThreeFiles();
    const std::string data = webstream_test::MakePayloadData(files);
    for (bool compressed : {false, true})
    {
        webstream_test::HeaderOptions options;
        options.compressed = compressed;
        options.partEnds = {webstream_test::FileEnds(files).back() + 1};
        ScopedLogCapture quiet;
        StreamHolder stream(kBundleUrl, 0);
        stream.FeedAllAndWait(
            webstream_test::MakeContainer(compressed ? webstream_test::LzmaCompress(data) : data, options));
        VexelWebStream::UpdateAllVexelWebStreams();
        EXPECT_EQ("Invalid Vexel Web File (a part ends past the data).", stream->GetError()) << compressed;
        EXPECT_FALSE(fs::exists(EntryFolder(0))) << compressed;
        EXPECT_TRUE(cache.GetIndexSnapshot().empty()) << compressed;
        EXPECT_TRUE(TempFolders().empty()) << compressed;
    }
}

TEST_F(DownloadCacheStreamTest, ACacheWithoutRoomFallsBackToMemory)
{
    ASSERT_TRUE(GetCachingManager().SetCurrentCache("Small", 100));
    const std::vector<ContainerFile> files = webstream_test::ThreeFiles();
    for (bool compressed : {false, true})
    {
        StreamHolder stream(kBundleUrl, 0);
        stream.FeedAllAndWait(webstream_test::MakeFilesContainer(files, compressed));
        ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
        EXPECT_TRUE(stream->IsFinished());
        Mutex::AutoLock lock(GetWebStreamMutex());
        EXPECT_EQ(compressed ? FileStream::kCompressedMemory : FileStream::kUncompressedMemory,
                  stream->GetFileStream()->GetType());
        EXPECT_EQ(files.size(), stream->GetFileStream()->GetFiles().size());
    }
    EXPECT_TRUE(TempFolders().empty());
    EXPECT_TRUE(FolderNames(CacheRoot() + "/Small").empty() ||
                FolderNames(CacheRoot() + "/Small") == std::set<std::string>{"__info"});
}

TEST_F(DownloadCacheStreamTest, FileNamesThatWouldLeaveTheEntryAreNeverWritten)
{
    ScopedLogCapture log;
    for (const char* name : {"../../escaped", "/tmp/escaped-absolute", "sub/inner", ".."})
    {
        const std::vector<ContainerFile> files = {{"CAB-ok", "fine"}, {name, "evil bytes"}};
        StreamHolder stream(kBundleUrl, 0);
        stream.FeedAllAndWait(webstream_test::MakeFilesContainer(files, false));
        // The cache refuses the directory; the download is kept in memory.
        EXPECT_FALSE(stream->IsFailed()) << name << ": " << stream->GetError();
        Mutex::AutoLock lock(GetWebStreamMutex());
        EXPECT_EQ(FileStream::kUncompressedMemory, stream->GetFileStream()->GetType()) << name;
    }
    EXPECT_FALSE(fs::exists(library.Path() + "/escaped"));
    EXPECT_FALSE(fs::exists(CacheRoot() + "/escaped"));
    EXPECT_FALSE(fs::exists("/tmp/escaped-absolute"));
    EXPECT_FALSE(fs::exists(EntryFolder(0)));
    EXPECT_TRUE(TempFolders().empty());
    EXPECT_GE(log.Count("Refusing cached file name"), 4);
}

// The entry folder holds the cache's info file beside the entry's files,
// and the temporary folder the writer's lock: a file of either name would
// be overwritten or deleted, and a second file of one name would replace
// the first. Such a directory is kept in memory, every file whole.
// The decompression thread gives the cache up (here for a name of the
// cache's own) while the main thread asks whether the stream is cached:
// the answer is read under the stream lock the thread clears it under.
TEST_F(DownloadCacheStreamTest, WhetherAStreamIsCachedIsAskedSafelyWhileItsThreadGivesTheCacheUp)
{
    Cache& cache = *GetCachingManager().GetCurrentCache();
    ASSERT_TRUE(webstream_test::WaitFor([&] { return cache.IsReady(); }));
    ScopedLogCapture log;
    for (bool compressed : {false, true})
    {
        StreamHolder stream(kBundleUrl, 0);
        EXPECT_TRUE(stream->HasCacheUrl());
        const std::string container =
            webstream_test::MakeFilesContainer({{"CAB-a", std::string(200000, 'a')}, {"__info", "x"}}, compressed);
        // Asked from a thread of its own from before the first byte, so
        // that the asking overlaps the thread's work however fast it runs.
        std::atomic<bool> stop{false};
        std::thread asker([&] {
            while (!stop.load())
                (void)stream->HasCacheUrl();
        });
        stream.Feed(container, 0, container.size(), 4096, true);
        stream->WaitForThreadDecompression();
        stop.store(true);
        asker.join();
        EXPECT_FALSE(stream->HasCacheUrl()) << (compressed ? "compressed" : "plain");
        EXPECT_FALSE(stream->IsFailed()) << stream->GetError();
    }
}

TEST_F(DownloadCacheStreamTest, TheCachesOwnNamesAndANameListedTwiceAreKeptInMemory)
{
    Cache& cache = *GetCachingManager().GetCurrentCache();
    ASSERT_TRUE(webstream_test::WaitFor([&] { return cache.IsReady(); }));
    struct Case
    {
        const char* what;
        std::vector<ContainerFile> files;
    };
    const Case cases[] = {
        {"the info file's name", {{"CAB-a", "first"}, {"__info", "not the cache's information"}}},
        {"the lock file's name", {{"__lock", "not the writer's lock"}, {"CAB-b", "second"}}},
        {"a name listed twice",
         {{"CAB-a", "the first file of the name"}, {"CAB-b", "between"}, {"CAB-a", "the second one"}}},
    };
    ScopedLogCapture log;
    for (const Case& c : cases)
    {
        for (bool compressed : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (compressed ? ", compressed" : ", plain"));
            StreamHolder stream(kBundleUrl, 0);
            stream.FeedAllAndWait(webstream_test::MakeFilesContainer(c.files, compressed));
            ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
            EXPECT_TRUE(stream->IsFinished());
            EXPECT_FALSE(stream->HasCacheUrl());
            {
                Mutex::AutoLock lock(GetWebStreamMutex());
                ASSERT_EQ(compressed ? FileStream::kCompressedMemory : FileStream::kUncompressedMemory,
                          stream->GetFileStream()->GetType());
                const std::vector<FileStream::Data> listed = stream->GetFileStream()->GetFiles();
                ASSERT_EQ(c.files.size(), listed.size());
                for (size_t i = 0; i < listed.size(); ++i)
                {
                    EXPECT_EQ(c.files[i].name, listed[i].name);
                    EXPECT_EQ(c.files[i].contents, webstream_test::ReadEntry(listed[i]));
                }
            }
            EXPECT_FALSE(fs::exists(EntryFolder(0)));
            EXPECT_TRUE(TempFolders().empty());
            EXPECT_TRUE(cache.GetIndexSnapshot().empty());
        }
    }
    EXPECT_EQ(2, log.Count("Refusing cached file name '__info': the cache keeps a file of its own"));
    EXPECT_EQ(2, log.Count("Refusing cached file name '__lock': the cache keeps a file of its own"));
    EXPECT_EQ(2, log.Count("Refusing cached file name 'CAB-a': the directory lists it twice"));
}

// A directory of many entries whose last name repeats the first is
// refused as quickly as it is read.
TEST_F(DownloadCacheStreamTest, ARepeatedNameAmongManyEntriesIsFound)
{
    std::vector<ContainerFile> files;
    for (int i = 0; i < 5000; ++i)
        files.push_back({"CAB-" + std::to_string(i), ""});
    files.push_back({"CAB-0", "again"});
    ScopedLogCapture log;
    StreamHolder stream(kBundleUrl, 0);
    stream.FeedAllAndWait(webstream_test::MakeFilesContainer(files, false, 1));
    ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
    Mutex::AutoLock lock(GetWebStreamMutex());
    EXPECT_EQ(FileStream::kUncompressedMemory, stream->GetFileStream()->GetType());
    EXPECT_EQ(1, log.Count("Refusing cached file name 'CAB-0': the directory lists it twice"));
}

// A payload file may reach 4 GB: pieces on either side of 2 GB and at the
// end are written where they belong (a sparse file: only the pieces take
// room on the disk).
TEST_F(DownloadCacheStreamTest, APayloadFilePastTwoGigabytesIsWrittenAtItsPositions)
{
    const uint32_t end = 0xC0000000u;
    const std::vector<FileStream::Data> files = {{"CAB-huge", end, nullptr, 0}};
    const std::string piece = webstream_test::PatternBytes(200, 7);
    const uint32_t positions[] = {0x7FFFFF9Cu, 0x80000064u, end - 200};
    std::string path;
    {
        DiskCacheWriter writer(kBundleUrl, 0);
        ASSERT_FALSE(writer.GetTempFolder().empty());
        path = writer.GetTempFolder() + "/CAB-huge";
        std::string error;
        for (uint32_t position : positions)
            writer.Write(files, position, reinterpret_cast<const uint8_t*>(piece.data()), 200, error);
        EXPECT_EQ("", error);
        EXPECT_EQ(600u, writer.GetBytesWritten());
        ASSERT_EQ(uint64_t(end), fs::file_size(path));
        std::ifstream written(path, std::ios::binary);
        for (uint32_t position : positions)
        {
            std::string back(200, '\0');
            written.seekg(std::streamoff(position));
            written.read(back.data(), 200);
            EXPECT_TRUE(written.good() && back == piece) << position;
        }
    }
    EXPECT_FALSE(fs::exists(path)) << "the writer's temporary folder goes with it";
}

// More than 2 GB written into an entry: counted without wrapping, and
// registered with the cache's index as the index itself would count the
// folder. The file's bytes go nowhere (it is the system's null device):
// the count is what is tested, not the disk.
TEST_F(DownloadCacheStreamTest, AnEntryOfMoreThanTwoGigabytesIsCountedWithoutWrapping)
{
    Cache& cache = *GetCachingManager().GetCurrentCache();
    ASSERT_TRUE(webstream_test::WaitFor([&] { return cache.IsReady(); }));
    const uint32_t end = 0x90000000u;
    const std::vector<FileStream::Data> files = {{"CAB-huge", end, nullptr, 0}};
    DiskCacheWriter writer(kBundleUrl, 0);
    ASSERT_FALSE(writer.GetTempFolder().empty());
    fs::create_symlink("/dev/null", writer.GetTempFolder() + "/CAB-huge");
    const std::string piece(CompressedFileStream::kOutputBufferSize, 'x');
    std::string error;
    for (uint64_t position = 0; position < end && error.empty(); position += piece.size())
        writer.Write(files, static_cast<uint32_t>(position), reinterpret_cast<const uint8_t*>(piece.data()),
                     static_cast<uint32_t>(std::min<uint64_t>(piece.size(), end - position)), error);
    EXPECT_EQ("", error);
    EXPECT_EQ(uint64_t(end), writer.GetBytesWritten());
    ScopedLogCapture quiet;
    writer.Finish(files, error);
    EXPECT_EQ("", error);
    EXPECT_GT(writer.GetBytesWritten(), uint64_t(end)) << "the info file is counted too";
    const std::vector<Cache::CachedFile> index = cache.GetIndexSnapshot();
    ASSERT_EQ(1u, index.size());
    EXPECT_EQ(EntryFolder(0), index[0].path);
    EXPECT_EQ(uint32_t(INT32_MAX), index[0].size);
    EXPECT_EQ(int64_t(INT32_MAX), cache.GetBytesUsed());
}

// The main thread asks a stream for its container's size (the request's
// estimate of its download) while the stream's thread reads the header
// and, finding no room in the cache, goes over to memory: every answer is
// either the one from before or the final one.
TEST_F(DownloadCacheStreamTest, TheHeaderIsReadWhileTheThreadSetsIt)
{
    ASSERT_TRUE(GetCachingManager().SetCurrentCache("Small", 100));
    const std::string container = webstream_test::MakeFilesContainer(webstream_test::ThreeFiles(), true);
    for (int round = 0; round < 10; ++round)
    {
        StreamHolder stream(kBundleUrl, 0);
        stream->FeedDownloadData(reinterpret_cast<const uint8_t*>(container.data()),
                                 static_cast<uint32_t>(container.size()), true);
        bool answersHeld = true;
        // Asked until the thread is done (bounded), so that the answers
        // come both before and after the thread sets them.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!stream->IsDecompressionDone() && std::chrono::steady_clock::now() < until)
        {
            const VexelWebStreamHeader& header = stream->GetHeader();
            const uint32_t fileSize = header.complete ? header.fileSize : 0;
            answersHeld = answersHeld && (fileSize == 0 || fileSize == container.size());
        }
        stream->WaitForThreadDecompression();
        ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
        EXPECT_TRUE(answersHeld) << round;
        EXPECT_TRUE(stream->GetHeader().complete);
        EXPECT_EQ(container.size(), stream->GetHeader().fileSize);
        EXPECT_FALSE(stream->HasCacheUrl());
    }
}

// --- a writer killed half-way ---

// Run only as the child of the test below: starts a cached download, waits
// until its first file is being written, says so and waits to be killed.
TEST_F(DownloadCacheStreamTest, KilledWriterChild)
{
    const char* folder = getenv("VEXEL_WEBSTREAM_KILL_FOLDER");
    if (folder == nullptr)
        GTEST_SKIP() << "run by KillDuringAWriteLeavesNoEntry";
    SetCacheLibraryDirectoryOverride(folder);
    GetCachingManager().Reset();
    const std::string container =
        webstream_test::MakeFilesContainer(webstream_test::ThreeFiles(200000, 200000, 1000), false);
    VexelWebStream* stream = VX_NEW(VexelWebStream, kMemFile)(kBundleUrl, 0, 0);
    stream->Retain();
    stream->FeedDownloadData(reinterpret_cast<const uint8_t*>(container.data()), 3 * 131072, false);
    ASSERT_TRUE(webstream_test::WaitFor([&] { return stream->GetBytesConsumed() >= 2 * 131072u - 200; }));
    std::ofstream(std::string(folder) + "/writing") << "1";
    for (int i = 0; i < 300; ++i)
        usleep(100000);
    ADD_FAILURE() << "the child was not killed";
}

TEST_F(DownloadCacheStreamTest, KillDuringAWriteLeavesNoEntry)
{
    // A good entry of the same URL from before.
    ScopedLogCapture quiet;
    {
        StreamHolder stream(kBundleUrl, 0);
        stream.FeedAllAndWait(webstream_test::MakeFilesContainer({{"CAB-old", "old"}}, false));
        ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
    }
    const std::string filter = "--gtest_filter=DownloadCacheStreamTest.KilledWriterChild";
    const std::string variable = "VEXEL_WEBSTREAM_KILL_FOLDER=" + library.Path();
    // The child's own temporary folders go inside this test's folder.
    fs::create_directories(library.Path() + "/child-tmp");
    std::vector<std::string> environment = {variable, "TMPDIR=" + library.Path() + "/child-tmp"};
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.push_back(*entry);
    std::vector<char*> environmentPointers;
    for (std::string& entry : environment)
        environmentPointers.push_back(entry.data());
    environmentPointers.push_back(nullptr);
    std::string program = fs::read_symlink("/proc/self/exe").string();
    std::string brief = "--gtest_brief=1";
    char* arguments[] = {program.data(), const_cast<char*>(filter.c_str()), brief.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(0, posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environmentPointers.data()));
    const bool writing = webstream_test::WaitFor([&] { return fs::exists(library.Path() + "/writing"); });
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(writing) << "the child never started writing";
    EXPECT_TRUE(WIFSIGNALED(status));

    // The killed writer's files sit in a temp folder, never under the
    // entry name; the older entry is still whole.
    const std::set<std::string> temps = TempFolders();
    ASSERT_EQ(1u, temps.size());
    const std::set<std::string> written = FolderNames(CacheRoot() + "/Temp/" + *temps.begin());
    EXPECT_TRUE(written.count("__lock") == 1 && written.count("CAB-first") == 1);
    EXPECT_EQ(0u, written.count("__info"));
    ExpectEntryHolds(EntryFolder(0), {{"CAB-old", "old"}});
    // Nobody holds the dead writer's lock: the next start clears it.
    GetCachingManager().Reset();
    EXPECT_TRUE(TempFolders().empty());
    ExpectEntryHolds(EntryFolder(0), {{"CAB-old", "old"}});
}
}
