// The download cache: downloaded bundle containers kept on the device so a
// later request for the same address and version need not download them
// again. Entries live under the application's Library folder in
// "VexelCache/<cache name>/<entry>", each with an "__info" file; the cache
// folder has its own "__info". Downloads in progress sit in
// "VexelCache/Temp/<guid>" with a "__lock" file their writer keeps locked.
// A Cache keeps an index of its entries (read on its own thread), expires
// old ones and frees room for new ones, oldest first.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

// The folder that holds the cache root. On this host it is the
// application's temporary-cache folder; SetCacheLibraryDirectoryOverride
// names another one (tests; "" returns to the default).
std::string GetLibraryDirectory();
void SetCacheLibraryDirectoryOverride(const std::string& folder);

// Seconds since 1970 as the cache sees them; a test may replace the clock
// (null restores the system clock).
typedef int32_t (*CacheClockFunction)();
void SetCacheClock(CacheClockFunction clock);
int32_t GetCacheTime();

// The Library folder joined with "VexelCache"; "" when the Library folder
// is not known.
std::string GetPlatformCachePath();
// The platform cache folder, or the folder of that name in it (created
// with its parents when create is set). "" when creating fails or when the
// name is not one plain folder name (no separator, no "." or "..").
std::string GetCachingManagerPath(const std::string& name, bool create);
// The sum of the lengths of all files below the folder; 0 for a path that
// is not a folder. Symbolic links are not followed.
int GetFolderSizeRecursive(const std::string& path);

class Cache
{
public:
    struct CachedFile
    {
        std::string path;
        uint32_t size = 0;
        int32_t version = 0;
        int32_t storedTime = 0;
    };
    // Oldest first; equal times keep the order in which they were added.
    struct OlderThan
    {
        bool operator()(const CachedFile& a, const CachedFile& b) const { return a.storedTime < b.storedTime; }
    };
    typedef std::multiset<CachedFile, OlderThan> Index;

    static const int32_t kExpirationPeriod = 12960000;  // 150 days
    static const int32_t kNeverExpires = 2147483647;

    Cache() = default;
    // Stops the index thread after its current entry and waits for it.
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // The cache's folder joined with name ("" gives the cache's own folder);
    // "" when the name is not one plain file name or creating fails.
    std::string GetFolder(const std::string& name, bool create) const;
    // The entry folder name of a download: the SHA-1, as 40 lower-case
    // hexadecimal digits, of the whole address (folders and query included)
    // followed by "@<version>" when the version is not 0. Two addresses
    // that only end alike never share an entry.
    static std::string URLToPath(const std::string& address, int version);

    void WriteCacheInfoFile(bool refreshExpiry);
    // The expiry time of the cache info file in folder; false (expiry
    // untouched) when the file is missing or empty.
    static bool ReadCacheInfoFile(const std::string& folder, int32_t* expiry);

    // Names the cache and starts reading its index on the index thread.
    void ReadCacheIndex(const std::string& name);
    // Indexes an entry folder, or deletes it when it has expired.
    void AddToCache(const std::string& folder, int32_t size);
    // Forgets the entry folder (deleted by its caller) and its bytes; an
    // unknown folder changes nothing.
    void RemoveFromCache(const std::string& folder);
    // Deletes unlocked entries, oldest first, until bytes fit; whether they do.
    bool FreeSpace(int64_t bytes);

    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetName() const { return m_Name; }
    void SetMaximumBytes(int64_t bytes);
    int64_t GetMaximumBytes() const;
    int64_t GetBytesUsed() const;
    int32_t GetExpiryTime() const { return m_ExpiryTime.load(); }
    bool IsReady() const { return m_Ready.load(); }
    // A copy of the index, oldest first.
    std::vector<CachedFile> GetIndexSnapshot() const;

private:
    static void* ReadCacheIndexThreaded(void* cache);
    // The record of the folder and its bytes leave the index; m_Mutex held.
    void EraseRecordLocked(const std::string& folder);
    void StopIndexThread();

    std::string m_Name;
    std::atomic<int32_t> m_ExpiryTime{kNeverExpires};
    int64_t m_BytesUsed = 0;
    int64_t m_MaximumBytes = 0;
    std::atomic<bool> m_Ready{false};
    Thread m_IndexThread;
    mutable Mutex m_Mutex;
    Index m_Index;
};

class CachingManager
{
public:
    CachingManager() = default;
    ~CachingManager() { Dispose(); }
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    Cache* GetCurrentCache() { return m_CurrentCache; }
    // Dispose, open "Shared" with no size limit, clear stale temp folders.
    void Reset();
    void Dispose();
    // Replaces the current cache with the named one and reads its index. A
    // name that is not one plain folder name is refused (error, nothing
    // changes); false then.
    bool SetCurrentCache(const std::string& name, int64_t maximumBytes);
    // Deletes the temp folders that no writer holds locked.
    void ClearTempFolder();

    // A new, created folder "Temp/<32 hex digits>"; "" when it cannot be made.
    static std::string GetTempFolder();
    static bool MoveTempFolder(const std::string& from, const std::string& to);

    // Whether the name is one of the files the cache keeps in an entry's
    // folder beside the entry's own (the info file, a writer's lock): no
    // file of an entry may take it.
    static bool IsOwnFileName(const std::string& name);
    // Writes the entry info file; the bytes written, or 0 when it cannot be
    // written or a file name is not one plain file name.
    static int WriteInfoFile(const std::string& folder, const std::vector<std::string>& fileNames, int32_t storedTime);
    static int WriteInfoFile(const std::string& folder, const std::vector<std::string>& fileNames);
    // The stored time of the entry info file; false (time untouched) when
    // the file is missing or not of this layout.
    static bool ReadInfoFile(const std::string& folder, int32_t* storedTime);

private:
    Cache* m_CurrentCache = nullptr;
};

// Created and Reset on first use, kept for the rest of the process.
CachingManager& GetCachingManager();
