// The download cache: entry names, refusal of names that would leave the
// cache folder, the entry and cache info files, the index thread, expiry,
// freeing room around locked entries and the clean-up of temp folders. All
// on disk under a test folder with a settable clock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/SHA1Hash.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace fs = std::filesystem;

namespace
{
// Runs the download cache on real files below a temporary library folder, with the time taken from
// gNow so that entries can be aged without waiting. In the usual flow MakeEntry writes entry
// folders, ReadCacheIndex starts a thread that scans them, and WaitUntilReady holds the test until
// the index may be compared with the disk. The clock and the library folder are global hooks, so
// they have to be set before a cache is used and undone afterwards. A lock taken with flock stands
// for a download still being written, and entries under such a lock must survive both freeing room
// and clean-up.
const int32_t kDay = 24 * 60 * 60;
// Fixed, so that stored times and expiries can be compared exactly. It leaves room in an int32 for
// the expiry period to be added.
const int32_t kNow = 1800000000;
// Atomic because the index thread can read the clock while the test thread is running.
std::atomic<int32_t> gNow{kNow};
int32_t FakeNow()
{
    return gNow.load();
}

// Holds an exclusive lock on a file, as a writer of a download does.
class HeldLock
{
public:
    // Creates the file when it is absent. LOCK_NB makes a lock held elsewhere fail at once instead
    // of hanging the test. A flock lock belongs to the open file and not to the process, so the
    // cache code meets it as a foreign lock although it runs in the same process.
    explicit HeldLock(const std::string& path) : m_Descriptor(open(path.c_str(), O_RDWR | O_CREAT, 0644))
    {
        EXPECT_GE(m_Descriptor, 0);
        EXPECT_EQ(0, flock(m_Descriptor, LOCK_EX | LOCK_NB));
    }
    // Closing the only descriptor releases the lock, so the scope of a HeldLock is the time for
    // which the entry counts as in use.
    ~HeldLock() { close(m_Descriptor); }

private:
    int m_Descriptor;
};

class DownloadCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gNow = kNow;
        SetCacheClock(&FakeNow);
        SetCacheLibraryDirectoryOverride(library.Path());
    }
    // Both hooks outlive the fixture; left in place, they would give later tests this clock and a
    // folder that no longer exists.
    void TearDown() override
    {
        SetCacheLibraryDirectoryOverride(std::string());
        SetCacheClock(nullptr);
    }

    std::string CacheFolder(const std::string& name = "Shared") const
    {
        return library.Path() + "/VexelCache/" + name;
    }

    // An output stream does not create folders, so the parents are made first. The stream is a
    // temporary that closes at the end of its statement, so the contents can be read by others as
    // soon as this returns.
    static void WriteFile(const std::string& path, const std::string& contents)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }
    static std::string ReadFile(const std::string& path)
    {
        std::string text;
        EXPECT_TRUE(ReadStringFromFile(&text, path)) << path;
        return text;
    }

    // An entry folder with one data file of dataBytes bytes and an info
    // file stored at storedTime (no info file when storedTime is 0).
    std::string MakeEntry(const std::string& name, int dataBytes, int32_t storedTime)
    {
        // The name is joined without a check, so "../Downloads/new0" makes a folder beside the
        // cache folder; the test that adds entries while indexing relies on this.
        const std::string folder = CacheFolder() + "/" + name;
        WriteFile(folder + "/data.bundle", std::string(static_cast<size_t>(dataBytes), 'x'));
        if (storedTime != 0)
        {
            EXPECT_GT(CachingManager::WriteInfoFile(folder, {"data.bundle"}, storedTime), 0);
        }
        return folder;
    }

    // Polls once a millisecond for at least 10 seconds. The state is read again at the end, so a
    // thread that hangs gives false and a failed test instead of an endless wait.
    static bool WaitUntilReady(const Cache& cache)
    {
        for (int i = 0; i < 10000 && !cache.IsReady(); ++i)
            usleep(1000);
        return cache.IsReady();
    }

    // Keeps the order of the index, which the tests compare with the order of the stored times.
    static std::vector<std::string> IndexedNames(const Cache& cache)
    {
        std::vector<std::string> names;
        for (const Cache::CachedFile& file : cache.GetIndexSnapshot())
            names.push_back(fs::path(file.path).filename().string());
        return names;
    }

    // A new fixture is made for each test, so no test sees the entries of another.
    ScopedTempFolder library;
};

// --- entry names ---

TEST(SHA1HashTest, KnownDigests)
{
    struct Case
    {
        std::string text;
        const char* digest;
    };
    // Besides the empty text, the cases include one of 56 bytes, where the padding and the length
    // no longer fit into the first 64-byte block, and one of a million bytes that runs through
    // many blocks.
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.digest, ComputeSHA1Hex(c.text)) << c.text.size();
}

TEST(CacheEntryNameTest, TheWholeAddressAndTheVersionNameTheEntry)
{
    const std::string stable = "http://stable.example/bundles/horse.unity3d";
    // Version 0 leaves the address as it is; any other version is appended as "@" and the decimal
    // number before hashing, with its sign when negative.
    EXPECT_EQ(ComputeSHA1Hex(stable), Cache::URLToPath(stable, 0));
    EXPECT_EQ(ComputeSHA1Hex(stable + "@7"), Cache::URLToPath(stable, 7));
    EXPECT_EQ(ComputeSHA1Hex(stable + "@-2"), Cache::URLToPath(stable, -2));

    // Addresses that only end alike (other host, other folder, other query)
    // get entries of their own, and so does each version.
    const std::string names[] = {
        Cache::URLToPath(stable, 0),
        Cache::URLToPath("http://other.example/bundles/horse.unity3d", 0),
        Cache::URLToPath("http://stable.example/old/horse.unity3d", 0),
        Cache::URLToPath("http://stable.example/bundles/horse.unity3d?token=1", 0),
        Cache::URLToPath("horse.unity3d", 0),
        Cache::URLToPath(stable, 1),
        Cache::URLToPath(stable, 2),
    };
    const std::set<std::string> distinct(std::begin(names), std::end(names));
    // A set drops duplicates, so equal sizes mean that all the names differ.
    EXPECT_EQ(std::size(names), distinct.size());
    for (const std::string& name : names)
    {
        // 160 bits give 40 hex digits. Such a name holds no slash or dot and so passes the checks
        // on folder names whatever the address contained.
        EXPECT_EQ(40u, name.size());
        EXPECT_EQ(std::string::npos, name.find_first_not_of("0123456789abcdef")) << name;
    }
}

// --- names from outside ---

TEST_F(DownloadCacheTest, NamesThatWouldLeaveTheCacheFolderAreRefused)
{
    // The length of 8 is given because a string made from the literal alone would end at the null
    // character and be the plain name "ok". A line feed is refused because the info file holds one
    // file name a line, and such a name would read as two.
    const std::string unsafe[] = {"..", ".", "../Escaped", "Shared/../../Escaped", "/tmp/Escaped", "a/b",
                                  "Shared/", std::string("ok\0/../x", 8), "two\nlines"};
    Cache cache;
    cache.SetName("Shared");
    ScopedLogCapture log;
    for (const std::string& name : unsafe)
    {
        // The true asks for the folder to be created, so a refusal has to come before anything is
        // made on disk.
        EXPECT_EQ("", GetCachingManagerPath(name, true)) << name;
        EXPECT_EQ("", cache.GetFolder(name, true)) << name;
        // A good name stands before the bad one. One bad name refuses the whole file, and the
        // check for "__info" below shows that no part of it was written.
        EXPECT_EQ(0, CachingManager::WriteInfoFile(CacheFolder(), {"data.bundle", name})) << name;
    }
    // An empty file name is no file either.
    EXPECT_EQ(0, CachingManager::WriteInfoFile(CacheFolder(), {""}));
    // These are the two places that the "../Escaped" forms lead to, one seen from the folder of
    // all caches and one from inside "Shared".
    EXPECT_FALSE(fs::exists(library.Path() + "/Escaped"));
    EXPECT_FALSE(fs::exists(library.Path() + "/VexelCache/Escaped"));
    EXPECT_FALSE(fs::exists(CacheFolder() + "/__info"));
    EXPECT_FALSE(log.lines.empty());

    // Plain names are taken as they are.
    EXPECT_EQ(CacheFolder("Shared"), GetCachingManagerPath("Shared", true));
    // Two dots within a longer name are no step upwards and are allowed. An empty name means the
    // folder itself, in both functions.
    EXPECT_EQ(CacheFolder() + "/a..b", cache.GetFolder("a..b", false));
    EXPECT_EQ(CacheFolder(), cache.GetFolder("", false));
    EXPECT_EQ(library.Path() + "/VexelCache", GetCachingManagerPath("", false));
}

TEST_F(DownloadCacheTest, UnsafeCacheNameLeavesTheCurrentCacheInPlace)
{
    CachingManager manager;
    ASSERT_TRUE(manager.SetCurrentCache("Shared", 500));
    // The pointer is taken before the refused call, so the comparison shows that the cache was
    // neither replaced nor given the limit of 1000.
    Cache* current = manager.GetCurrentCache();
    ScopedLogCapture log;
    EXPECT_FALSE(manager.SetCurrentCache("../Shared", 1000));
    EXPECT_EQ(current, manager.GetCurrentCache());
    EXPECT_EQ("Shared", current->GetName());
    EXPECT_EQ(500, current->GetMaximumBytes());
    EXPECT_EQ(1, log.Count("Refusing cache name '../Shared'"));
}

// --- info files ---

TEST_F(DownloadCacheTest, EntryInfoFileRoundTrip)
{
    const std::string folder = CacheFolder() + "/entry";
    fs::create_directories(folder);
    // The lines are the marker -1, the stored time, the number of files and one name a line. The
    // return value is the number of bytes written, here 3 + 8 + 2 + 14 + 14 = 41.
    const std::string expected = "-1\n1234567\n2\nhorse.unity3d\nsaddle.assets\n";
    EXPECT_EQ(static_cast<int>(expected.size()),
              CachingManager::WriteInfoFile(folder, {"horse.unity3d", "saddle.assets"}, 1234567));
    EXPECT_EQ(expected, ReadFile(folder + "/__info"));
    int32_t stored = 0;
    EXPECT_TRUE(CachingManager::ReadInfoFile(folder, &stored));
    EXPECT_EQ(1234567, stored);

    // The two-argument form stores the current time.
    EXPECT_GT(CachingManager::WriteInfoFile(folder, {}), 0);
    EXPECT_TRUE(CachingManager::ReadInfoFile(folder, &stored));
    EXPECT_EQ(kNow, stored);

    // A folder that does not exist cannot take the file.
    EXPECT_EQ(0, CachingManager::WriteInfoFile(CacheFolder() + "/missing", {"a"}, 5));
}

TEST_F(DownloadCacheTest, MalformedEntryInfoFilesAreReportedAndLeaveTheTimeAlone)
{
    struct Case
    {
        const char* contents;  // null: no file
        bool read;
        int32_t time;
    };
    // The reader needs two lines that are not empty: a negative number as marker and then the
    // time. The list of files may be missing, as in "-3\n8", which gives 8.
    const Case cases[] = {
        {nullptr, false, 99},
        {"", false, 99},
        {"garbage", false, 99},
        {"0\n100\n", false, 99},     // not this layout's marker
        {"5\n100\n1\na\n", false, 99},
        {"-1\n", false, 99},          // no time line
        {"-1\n777\n0\n", true, 777},
        {"\n\n-1\n\n42\n", true, 42},  // empty lines are skipped
        {"-3\n8", true, 8},           // any negative marker, no final line feed
    };
    for (const Case& c : cases)
    {
        const std::string folder = CacheFolder() + "/case";
        // The folder is made afresh so that the case without a file does not find the one from an
        // earlier run.
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (c.contents != nullptr)
            WriteFile(folder + "/__info", c.contents);
        // 99 is in no case's contents, so finding it afterwards proves that a failed read left the
        // caller's variable alone.
        int32_t stored = 99;
        EXPECT_EQ(c.read, CachingManager::ReadInfoFile(folder, &stored)) << (c.contents ? c.contents : "(none)");
        EXPECT_EQ(c.time, stored) << (c.contents ? c.contents : "(none)");
    }
}

TEST_F(DownloadCacheTest, CacheInfoFileRoundTrip)
{
    fs::create_directories(CacheFolder());
    Cache cache;
    cache.SetName("Shared");
    cache.WriteCacheInfoFile(true);
    const int32_t expiry = kNow + Cache::kExpirationPeriod;
    EXPECT_EQ(expiry, cache.GetExpiryTime());
    // The first line is the expiry and the third the oldest stored time, 0 because nothing has
    // been indexed. The expiry is positive where an entry's info file has its negative marker.
    EXPECT_EQ(std::to_string(expiry) + "\n1\n0\n", ReadFile(CacheFolder() + "/__info"));
    int32_t read = 0;
    EXPECT_TRUE(Cache::ReadCacheInfoFile(CacheFolder(), &read));
    EXPECT_EQ(expiry, read);

    // Missing or empty files leave the expiry alone.
    read = 5;
    EXPECT_FALSE(Cache::ReadCacheInfoFile(CacheFolder() + "/none", &read));
    // The file exists, but empty lines are skipped, so no expiry is found and the 5 set above must
    // remain.
    WriteFile(CacheFolder() + "/__info", "\n\n");
    EXPECT_FALSE(Cache::ReadCacheInfoFile(CacheFolder(), &read));
    EXPECT_EQ(5, read);

    // Without a cache folder nothing is written.
    Cache absent;
    absent.SetName("Absent");
    // The writer does not create the folder; a cache that has never been used leaves no trace on
    // disk.
    absent.WriteCacheInfoFile(true);
    EXPECT_FALSE(fs::exists(CacheFolder("Absent")));
}

// --- the index ---

TEST_F(DownloadCacheTest, IndexKeepsFreshEntriesDeletesExpiredOnesAndKeepsBrokenInfoFiles)
{
    // 149 and 151 days lie on either side of the age at which an entry expires, so the first is
    // kept and the second deleted.
    const std::string fresh = MakeEntry("fresh", 100, kNow - 149 * kDay);
    const std::string expired = MakeEntry("expired", 200, kNow - 151 * kDay);
    const std::string versioned = MakeEntry("v@7", 300, kNow - 10);
    // Made without an info file and then given one that cannot be read. Like "bare" below it is
    // indexed with time 0, and that 0 must not be taken for great age, or both would be deleted as
    // expired.
    const std::string broken = MakeEntry("broken", 400, 0);
    WriteFile(broken + "/__info", "not an info file");
    const std::string bare = MakeEntry("bare", 500, 0);
    WriteFile(CacheFolder() + "/stray.txt", "a file beside the entries is no entry");

    Cache cache;
    // 1 MiB is far more than these entries need, so a missing folder can only have expired and was
    // not removed to make room.
    cache.SetMaximumBytes(1 << 20);
    cache.ReadCacheIndex("Shared");
    ASSERT_TRUE(WaitUntilReady(cache));

    EXPECT_FALSE(fs::exists(expired));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(broken));
    // Oldest first: the entries without a readable time (0) lead, in name order.
    EXPECT_EQ((std::vector<std::string>{"bare", "broken", "fresh", "v@7"}), IndexedNames(cache));
    const std::vector<Cache::CachedFile> index = cache.GetIndexSnapshot();
    // The version comes from the folder name: "v@7" gives 7, and a name without "@" gives 0.
    EXPECT_EQ(7, index[3].version);
    EXPECT_EQ(0, index[2].version);
    int64_t total = 0;
    for (const Cache::CachedFile& file : index)
    {
        // The indexed size covers the whole folder with its info file, so it is compared with a
        // walk over the folder and not with the 300 bytes of data.
        EXPECT_EQ(static_cast<uint32_t>(GetFolderSizeRecursive(file.path)), file.size) << file.path;
        total += file.size;
    }
    EXPECT_EQ(total, cache.GetBytesUsed());
    // The cache info file records the oldest stored time (0 here).
    EXPECT_EQ(std::to_string(kNow + Cache::kExpirationPeriod) + "\n1\n0\n", ReadFile(CacheFolder() + "/__info"));
}

TEST_F(DownloadCacheTest, CacheInfoFileKeepsItsExpiryAcrossIndexing)
{
    fs::create_directories(CacheFolder());
    WriteFile(CacheFolder() + "/__info", "1900000000\n1\n0\n");
    MakeEntry("only", 10, kNow - 5 * kDay);
    Cache cache;
    cache.ReadCacheIndex("Shared");
    ASSERT_TRUE(WaitUntilReady(cache));
    // An expiry already on disk is taken over, not worked out again from the clock. Only the third
    // line changes, from 0 to the time of the oldest entry.
    EXPECT_EQ(1900000000, cache.GetExpiryTime());
    EXPECT_EQ("1900000000\n1\n" + std::to_string(kNow - 5 * kDay) + "\n", ReadFile(CacheFolder() + "/__info"));
}

TEST_F(DownloadCacheTest, EntriesAddedWhileIndexingAreCountedToo)
{
    for (int i = 0; i < 50; ++i)
        MakeEntry("entry" + std::to_string(i), 10, kNow - i);
    std::vector<std::string> added;
    // These folders lie beside the cache folder, where the scan does not look, so each can enter
    // the index only through AddToCache.
    for (int i = 0; i < 20; ++i)
        added.push_back(MakeEntry("../Downloads/new" + std::to_string(i), 7, kNow));
    Cache cache;
    cache.ReadCacheIndex("Shared");
    // The calls run against the index thread. Whichever comes first, the result must be 50 + 20 =
    // 70 entries, so neither side may overwrite what the other has recorded.
    for (const std::string& folder : added)
        cache.AddToCache(folder, 7);
    ASSERT_TRUE(WaitUntilReady(cache));
    EXPECT_EQ(70u, cache.GetIndexSnapshot().size());
    // AddToCache counts the size it is given. Each of these folders also holds an info file, yet
    // it counts as 7 bytes, 140 together.
    int64_t expected = 20 * 7;
    for (int i = 0; i < 50; ++i)
        expected += GetFolderSizeRecursive(CacheFolder() + "/entry" + std::to_string(i));
    EXPECT_EQ(expected, cache.GetBytesUsed());
}

TEST_F(DownloadCacheTest, DestroyingTheCacheStopsTheIndexThreadPromptly)
{
    // Enough entries that the cache can be destroyed while its thread is still scanning.
    const int kEntries = 400;
    for (int i = 0; i < kEntries; ++i)
        MakeEntry("entry" + std::to_string(i), 1, kNow);
    for (int round = 0; round < 5; ++round)
    {
        const auto start = std::chrono::steady_clock::now();
        {
            // The inner scope ends right after the start, so the destructor has to stop a thread
            // that may be at any point of its scan. The limit of 10 seconds catches a hang and
            // does not measure speed.
            Cache cache;
            cache.ReadCacheIndex("Shared");
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
    // No entry was lost by stopping early.
    int folders = 0;
    for (const auto& entry : fs::directory_iterator(CacheFolder()))
        folders += entry.is_directory() ? 1 : 0;
    // All entries were stored at the current time, so none has expired and a scan cut short has no
    // ground to delete any.
    EXPECT_EQ(kEntries, folders);
}

// --- freeing room ---

TEST_F(DownloadCacheTest, FreeSpaceDeletesOldestUnlockedEntriesUntilTheBytesFit)
{
    // All four have the same amount of data and a stored time of ten digits, so their folders are
    // equally large and the size of one serves for all.
    const std::string oldest = MakeEntry("a-oldest", 1000, kNow - 300);
    const std::string older = MakeEntry("b-older", 1000, kNow - 200);
    const std::string old = MakeEntry("c-old", 1000, kNow - 100);
    const std::string newest = MakeEntry("d-newest", 1000, kNow - 50);
    Cache cache;
    cache.ReadCacheIndex("Shared");
    ASSERT_TRUE(WaitUntilReady(cache));
    const int64_t entrySize = GetFolderSizeRecursive(oldest);
    cache.SetMaximumBytes(4 * entrySize + 10);

    // Room already there: nothing goes.
    EXPECT_TRUE(cache.FreeSpace(10));
    EXPECT_EQ(4u, cache.GetIndexSnapshot().size());

    // The oldest is held by a writer: the next-oldest goes instead.
    {
        HeldLock lock(oldest + "/data.bundle");
        // Ten bytes are free and one entry has to go. The first in line is locked and is passed
        // over, not waited for, and removing "b-older" gives entrySize + 10.
        EXPECT_TRUE(cache.FreeSpace(entrySize));
    }
    EXPECT_TRUE(fs::exists(oldest));
    EXPECT_FALSE(fs::exists(older));
    EXPECT_EQ((std::vector<std::string>{"a-oldest", "c-old", "d-newest"}), IndexedNames(cache));
    EXPECT_EQ(3 * entrySize, cache.GetBytesUsed());

    // A folder that vanished is dropped from the index and its size freed.
    fs::remove_all(oldest);
    // Three entries are still counted, which leaves entrySize + 10 free. Dropping the vanished one
    // gives 2 * entrySize + 10, so no folder on disk has to be deleted.
    EXPECT_TRUE(cache.FreeSpace(2 * entrySize));
    EXPECT_TRUE(fs::exists(old));
    EXPECT_EQ((std::vector<std::string>{"c-old", "d-newest"}), IndexedNames(cache));

    // Everything locked: not enough room, nothing deleted.
    HeldLock first(old + "/data.bundle");
    HeldLock second(newest + "/data.bundle");
    // The request needs all the counted bytes gone, but both entries are locked until the end of
    // the test. The index and the byte count must stay as they were after the failure.
    EXPECT_FALSE(cache.FreeSpace(4 * entrySize));
    EXPECT_EQ(2u, cache.GetIndexSnapshot().size());
    EXPECT_EQ(2 * entrySize, cache.GetBytesUsed());
}

TEST_F(DownloadCacheTest, AddingAnExpiredEntryDeletesIt)
{
    Cache cache;
    // Only the name is set and no index is read, so no thread takes part and AddToCache alone
    // decides.
    cache.SetName("Shared");
    const std::string stale = MakeEntry("stale", 10, kNow - 151 * kDay);
    // The age comes from the entry's info file and is checked before counting: at 151 days the
    // folder is deleted and its 10 bytes never reach the total.
    cache.AddToCache(stale, 10);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_EQ(0, cache.GetBytesUsed());
    EXPECT_TRUE(cache.GetIndexSnapshot().empty());
}

TEST_F(DownloadCacheTest, RemovingAnEntryForgetsItsBytesAndAnUnknownOneChangesNothing)
{
    Cache cache;
    cache.SetName("Shared");
    const std::string kept = MakeEntry("kept", 10, kNow);
    const std::string removed = MakeEntry("removed", 10, kNow - 1);
    // The sizes are made up and differ from those on disk, so the remaining 30 = 30 + 40 - 40
    // shows that removal subtracts the recorded size and does not measure the folder again.
    cache.AddToCache(kept, 30);
    cache.AddToCache(removed, 40);
    cache.RemoveFromCache(removed);
    cache.RemoveFromCache(CacheFolder() + "/never");
    EXPECT_EQ(30, cache.GetBytesUsed());
    const std::vector<Cache::CachedFile> index = cache.GetIndexSnapshot();
    ASSERT_EQ(1u, index.size());
    EXPECT_EQ(kept, index[0].path);
    // Only the record goes: the folder is its caller's to delete.
    EXPECT_TRUE(fs::exists(removed));
}

// --- folders ---

TEST_F(DownloadCacheTest, TempFoldersWithoutAHeldLockAreClearedAtReset)
{
    const std::string temp = library.Path() + "/VexelCache/Temp";
    // The three folders are the three states that can be met: no lock file, a lock file held by
    // nobody, and one held by a writer. It is the held lock that protects a folder, not the
    // presence of the file.
    WriteFile(temp + "/abandoned/part.bundle", "xx");
    WriteFile(temp + "/released/__lock", "");
    WriteFile(temp + "/writing/__lock", "");
    // The lock must be in place before Reset runs and stay until the checks are done.
    HeldLock writer(temp + "/writing/__lock");

    CachingManager manager;
    manager.Reset();
    EXPECT_FALSE(fs::exists(temp + "/abandoned"));
    EXPECT_FALSE(fs::exists(temp + "/released"));
    EXPECT_TRUE(fs::exists(temp + "/writing/__lock"));
    // Reset also sets up the default cache, named "Shared" and without a practical limit, and
    // starts its indexing, which the last line waits for.
    ASSERT_NE(nullptr, manager.GetCurrentCache());
    EXPECT_EQ("Shared", manager.GetCurrentCache()->GetName());
    EXPECT_EQ(INT64_MAX, manager.GetCurrentCache()->GetMaximumBytes());
    EXPECT_TRUE(WaitUntilReady(*manager.GetCurrentCache()));
}

TEST_F(DownloadCacheTest, ADownloadMovedIntoPlaceIsIndexed)
{
    CachingManager manager;
    ASSERT_TRUE(manager.SetCurrentCache("Shared", INT64_MAX));
    Cache& cache = *manager.GetCurrentCache();
    // With indexing finished, the entry can reach the index only through the AddToCache call
    // below, so the count of 1 tests that call.
    ASSERT_TRUE(WaitUntilReady(cache));

    const std::string temp = CachingManager::GetTempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(library.Path() + "/VexelCache/Temp", fs::path(temp).parent_path().string());
    EXPECT_EQ(32u, fs::path(temp).filename().string().size());
    WriteFile(temp + "/horse.unity3d", std::string(64, 'h'));
    // Creates the cache folder, so that the move has a parent folder to put the entry into.
    ASSERT_NE("", cache.GetFolder("", true));
    // The info file is written while the folder is still a temporary one, so the entry is complete
    // when it appears in the cache. This form stores the current time, which the index must then
    // report as kNow.
    const int infoBytes = CachingManager::WriteInfoFile(temp, {"horse.unity3d"});
    ASSERT_GT(infoBytes, 0);
    // Only the path is wanted here; the entry folder itself comes into being through the move.
    const std::string entry = cache.GetFolder(Cache::URLToPath("http://stable.example/horse.unity3d", 3), false);
    ASSERT_TRUE(CachingManager::MoveTempFolder(temp, entry));
    // Comes after the move because the stored time is read from the entry's final place. The size
    // is the 64 bytes of data and the info file.
    cache.AddToCache(entry, 64 + infoBytes);

    EXPECT_TRUE(fs::exists(entry + "/horse.unity3d"));
    ASSERT_EQ(1u, cache.GetIndexSnapshot().size());
    EXPECT_EQ(entry, cache.GetIndexSnapshot()[0].path);
    EXPECT_EQ(kNow, cache.GetIndexSnapshot()[0].storedTime);
    EXPECT_EQ(64 + infoBytes, cache.GetBytesUsed());
}

TEST_F(DownloadCacheTest, FolderSizesAndRecursiveCreation)
{
    const std::string root = library.Path() + "/sizes";
    WriteFile(root + "/a.bin", std::string(10, 'a'));
    WriteFile(root + "/inner/b.bin", std::string(20, 'b'));
    WriteFile(root + "/inner/deeper/c.bin", std::string(30, 'c'));
    // A link back up must neither loop nor be counted.
    fs::create_directory_symlink(root, root + "/inner/loop");
    // 10 + 20 + 30 = 60. Following the link would count these files again, without end.
    EXPECT_EQ(60, GetFolderSizeRecursive(root));
    EXPECT_EQ(0, GetFolderSizeRecursive(root + "/a.bin"));
    EXPECT_EQ(0, GetFolderSizeRecursive(root + "/missing"));

    // Two sparse files of 1.5 GB: the sum is held at the largest int32.
    const std::string large = library.Path() + "/large";
    // 1536 * 1048576 = 1610612736 bytes. Two of them make 3221225472, more than the 2147483647 an
    // int32 can hold, and the sum must stop there instead of turning negative.
    const uintmax_t kLargeFile = 1536ull << 20;
    for (const char* name : {"/one.bin", "/two.bin"})
    {
        // Resizing needs an existing file. Growing an empty one sets its length without writing
        // the data.
        WriteFile(large + name, "");
        fs::resize_file(large + name, kLargeFile);
    }
    EXPECT_EQ(INT32_MAX, GetFolderSizeRecursive(large));

    EXPECT_TRUE(CreateDirectoryRecursive(library.Path() + "/x/y/z"));
    EXPECT_TRUE(fs::is_directory(library.Path() + "/x/y/z"));
    // A folder that is already there counts as success. A file at the path or in the middle of it
    // does not, and neither does a bare name with no folder before it.
    EXPECT_TRUE(CreateDirectoryRecursive(library.Path() + "/x/y/z"));
    EXPECT_FALSE(CreateDirectoryRecursive(root + "/a.bin"));
    EXPECT_FALSE(CreateDirectoryRecursive(root + "/a.bin/below"));
    EXPECT_FALSE(CreateDirectoryRecursive("nowhere"));
}

TEST_F(DownloadCacheTest, UnknownLibraryFolderGivesAnEmptyPlatformCachePath)
{
    EXPECT_EQ(library.Path() + "/VexelCache", GetPlatformCachePath());
    SetCacheLibraryDirectoryOverride(std::string());
    // A null value unsets the variable. All three have to go together with the override, since any
    // one left could still supply a library folder.
    ScopedEnvironment noOverride("VEXEL_TEMPORARY_CACHE_PATH", nullptr);
    ScopedEnvironment noXdg("XDG_CACHE_HOME", nullptr);
    ScopedEnvironment noHome("HOME", nullptr);
    EXPECT_EQ("", GetLibraryDirectory());
    EXPECT_EQ("", GetPlatformCachePath());
    // With no folder to start from, the name alone comes back, a relative path; the false keeps it
    // from being created in the working directory.
    EXPECT_EQ("Shared", GetCachingManagerPath("Shared", false));
}
}  // namespace
