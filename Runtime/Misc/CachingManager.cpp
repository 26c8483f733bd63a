// The download cache: paths, entry and cache info files, the index and its
// thread, expiry and freeing room.
#include "Runtime/Misc/CachingManager.h"

#include <sys/stat.h>

#include <algorithm>
#include <cinttypes>
#include <ctime>

#include "Runtime/File/ApplicationSpecificPersistentDataPath.h"
#include "Runtime/Misc/SHA1Hash.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Keeps downloaded entries in folders on disk and mirrors them in an in-memory index ordered by
// stored time. SetCurrentCache replaces the current cache and starts a thread that walks the cache
// folder, measures each entry, deletes expired ones and indexes the rest. The index and the byte
// counts are shared with that thread under the cache's mutex, while an atomic flag says both that
// the index is ready and that a running scan should stop. A new download gets its own folder under
// the temp folder, and its info file supplies the stored time that expiry and freeing room go by.
const char kCacheRootName[] = "VexelCache";
const char kTempFolderName[] = "Temp";
const char kInfoFileName[] = "__info";
const char kLockFileName[] = "__lock";

Mutex gLibraryOverrideMutex;
std::string gLibraryOverride;

int32_t SystemClock()
{
    return static_cast<int32_t>(time(nullptr));
}
std::atomic<CacheClockFunction> gCacheClock{nullptr};

// Names that reach the cache from outside (cache names, entry names, file
// names of an entry) must stay one plain name inside their folder: no
// separator, no "." or "..", nothing that ends the text early or breaks the
// line-based info files.
bool IsPlainName(const std::string& name)
{
    // The length 3 is needed because the set contains a zero byte: built from the bare literal,
    // the string would end before it and names with an embedded zero would pass.
    return IsSafeRelativePathName(name) && name.find_first_of(std::string("/\n\0", 3)) == std::string::npos;
}

// time + seconds, held at the largest int32 instead of wrapping.
int32_t AddSeconds(int32_t time, int32_t seconds)
{
    // The sum is formed in 64 bits. For example 2140000000 + 12960000 is 2152960000, beyond int32,
    // and comes back as 2147483647, which is also kNeverExpires.
    return static_cast<int32_t>(std::min<int64_t>(int64_t(time) + seconds, INT32_MAX));
}

// The non-empty lines of the folder's info file; false when it cannot be read.
bool ReadInfoLines(const std::string& folder, std::vector<std::string>& lines)
{
    std::string text;
    if (!ReadStringFromFile(&text, AppendPathName(folder, kInfoFileName)))
        return false;
    lines = FindSeparatedPathComponents(text.data(), text.size(), '\n');
    return true;
}

bool WriteTextFile(const std::string& path, const std::string& text)
{
    File file;
    if (!file.Open(path, kFileWrite, kFileOpenQuiet))
        return false;
    // A failed write does not return at once, because the file still has to be closed.
    const bool written = file.Write(text.data(), static_cast<int>(text.size()));
    // Excluding the file from device backups has no meaning on this host.
    return file.Close() && written;
}

bool IsRealDirectory(const std::string& path)
{
    // lstat looks at a link itself, so a symbolic link to a folder does not count as one. Folder
    // walks therefore do not descend through links, which could lead outside the cache or round in
    // a circle.
    struct stat status;
    return lstat(PathToAbsolutePath(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
}  // namespace

// --- paths ---

std::string GetLibraryDirectory()
{
    {
        // Returns a copy made under the lock, so a concurrent override cannot change the text
        // while the caller reads it. The lock is released before the default path is asked for.
        Mutex::AutoLock lock(gLibraryOverrideMutex);
        if (!gLibraryOverride.empty())
            return gLibraryOverride;
    }
    return GetTemporaryCachePathApplicationSpecific();
}

void SetCacheLibraryDirectoryOverride(const std::string& folder)
{
    Mutex::AutoLock lock(gLibraryOverrideMutex);
    gLibraryOverride = folder;
}

void SetCacheClock(CacheClockFunction clock)
{
    gCacheClock.store(clock);
}

int32_t GetCacheTime()
{
    // Loaded once into a local, so that a clock reset to null between the test and the call cannot
    // lead to a call through null.
    const CacheClockFunction clock = gCacheClock.load();
    return clock != nullptr ? clock() : SystemClock();
}

std::string GetPlatformCachePath()
{
    const std::string library = GetLibraryDirectory();
    if (library.empty())
        return std::string();
    return AppendPathName(library, kCacheRootName);
}

std::string GetCachingManagerPath(const std::string& name, bool create)
{
    // An empty name stands for the root folder. With create set it goes on to the code below,
    // which makes the root.
    if (name.empty() && !create)
        return GetPlatformCachePath();
    if (!name.empty() && !IsPlainName(name))
    {
        ErrorString("Refusing cache folder name '" + name + "': it must be one plain folder name");
        return std::string();
    }
    const std::string path = AppendPathName(GetPlatformCachePath(), name);
    if (create && !CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

int GetFolderSizeRecursive(const std::string& path)
{
    if (!IsRealDirectory(path))
        return 0;
    std::set<std::string> contents;
    if (!GetFolderContentsAtPath(path, contents))
        return 0;
    // Summed wide and held at the largest int32: a folder of more than 2 GB
    // must not wrap to a small or negative size.
    int64_t size = 0;
    for (const std::string& entry : contents)
    {
        // The recursive result is already held at INT32_MAX, and the sum here is 64 bits wide: two
        // subfolders of 1.5 GB add up to 3 GB and are then reported as 2147483647.
        if (IsRealDirectory(entry))
            size += GetFolderSizeRecursive(entry);
        else if (IsFileCreated(entry))
            size += GetFileLength(entry);
    }
    return static_cast<int>(std::min<int64_t>(size, INT32_MAX));
}

// --- cache ---

Cache::~Cache()
{
    // The thread uses the mutex and the index, which are declared after it and so would be
    // destroyed before it. It has to be joined here, before any member goes away.
    StopIndexThread();
}

void Cache::StopIndexThread()
{
    // Setting the ready flag is the stop request: the scan tests it before each entry.
    m_Ready.store(true);
    // Joins a finished thread too; does nothing when none was started.
    m_IndexThread.WaitForExit(true);
}

std::string Cache::GetFolder(const std::string& name, bool create) const
{
    // create applies to the cache's own folder. The entry folder below it is named, not made.
    const std::string folder = GetCachingManagerPath(m_Name, create);
    if (folder.empty() || name.empty())
        return folder;
    if (!IsPlainName(name))
    {
        ErrorString("Refusing cache entry name '" + name + "': it must be one plain file name");
        return std::string();
    }
    return AppendPathName(folder, name);
}

std::string Cache::URLToPath(const std::string& address, int version)
{
    std::string text = address;
    if (version != 0)
        text += Format("@%d", version);
    return ComputeSHA1Hex(text);
}

void Cache::WriteCacheInfoFile(bool refreshExpiry)
{
    // A cache whose folder does not exist yet gets no info file, and the folder is not created for
    // it.
    const std::string folder = GetFolder(std::string(), false);
    if (folder.empty() || !IsDirectoryCreated(folder))
        return;
    if (refreshExpiry)
        m_ExpiryTime.store(AddSeconds(GetCacheTime(), kExpirationPeriod));
    int32_t oldest = 0;
    {
        // The first record of the multiset has the smallest stored time. An empty index leaves 0.
        Mutex::AutoLock lock(m_Mutex);
        if (!m_Index.empty())
            oldest = m_Index.begin()->storedTime;
    }
    const std::string text =
        Format("%llu\n%d\n%llu\n", static_cast<unsigned long long>(static_cast<int64_t>(m_ExpiryTime.load())), 1,
               static_cast<unsigned long long>(static_cast<int64_t>(oldest)));
    // Failures are silent: the file only carries the expiry forward.
    WriteTextFile(AppendPathName(folder, kInfoFileName), text);
}

bool Cache::ReadCacheInfoFile(const std::string& folder, int32_t* expiry)
{
    std::vector<std::string> lines;
    if (!ReadInfoLines(folder, lines) || lines.empty())
        return false;
    *expiry = StringToInt(lines[0].c_str());
    return true;
}

void Cache::ReadCacheIndex(const std::string& name)
{
    // The old scan must have ended before the name changes and the index is cleared, as the thread
    // uses both.
    StopIndexThread();
    m_Name = name;
    // The default for a missing or empty info file: 150 days from now.
    int32_t expiry = AddSeconds(GetCacheTime(), kExpirationPeriod);
    ReadCacheInfoFile(GetFolder(std::string(), false), &expiry);
    m_ExpiryTime.store(expiry);

    // Must come before Run. A thread that found the flag still true would take it for a stop
    // request and index nothing.
    m_Ready.store(false);
    {
        Mutex::AutoLock lock(m_Mutex);
        m_BytesUsed = 0;
        m_Index.clear();
    }
    m_IndexThread.Run(&Cache::ReadCacheIndexThreaded, this);
}

void* Cache::ReadCacheIndexThreaded(void* userData)
{
    Cache& cache = *static_cast<Cache*>(userData);
    std::set<std::string> entries;
    GetFolderContentsAtPath(cache.GetFolder(std::string(), false), entries);
    for (const std::string& entry : entries)
    {
        // A stop takes effect between entries, so whoever waits may wait for one whole folder to
        // be measured.
        if (cache.m_Ready.load() || cache.m_IndexThread.IsQuitSignaled())
            break;
        // Files (the cache info file) are not entries.
        if (IsRealDirectory(entry))
            cache.AddToCache(entry, GetFolderSizeRecursive(entry));
    }
    Mutex::AutoLock lock(cache.m_Mutex);
    cache.WriteCacheInfoFile(false);
    // Set after the info file is written, so a scan that runs to its end reports ready with both
    // the index and the file complete.
    cache.m_Ready.store(true);
    return nullptr;
}

void Cache::AddToCache(const std::string& folder, int32_t size)
{
    // Stays 0 when the info file cannot be read. Such an entry does not expire here, but it sorts
    // ahead of entries with a positive time and so is an early candidate when room is needed.
    int32_t storedTime = 0;
    CachingManager::ReadInfoFile(folder, &storedTime);
    // With the clock at 20000000 the limit is 20000000 - 12960000 = 7040000: an entry stored at
    // 7039999 is deleted, one stored at 7040000 is kept.
    if (storedTime > 0 && storedTime < GetCacheTime() - kExpirationPeriod)
    {
        DeleteFileOrDirectory(folder);
        return;
    }
    CachedFile file;
    file.path = folder;
    file.size = static_cast<uint32_t>(size);
    file.storedTime = storedTime;
    const std::string name = GetLastPathNameComponent(folder);
    const size_t at = name.rfind('@');
    file.version = at != std::string::npos ? StringToInt(name.c_str() + at + 1) : 0;

    Mutex::AutoLock lock(m_Mutex);
    // A download that finishes while the index thread reads the folder is
    // added by both: the entry is counted once.
    EraseRecordLocked(folder);
    m_BytesUsed += static_cast<int64_t>(size);
    m_Index.insert(file);
}

void Cache::RemoveFromCache(const std::string& folder)
{
    Mutex::AutoLock lock(m_Mutex);
    EraseRecordLocked(folder);
}

void Cache::EraseRecordLocked(const std::string& folder)
{
    // A linear search, because the index is ordered by time and not by path. Stopping at the first
    // match is enough, since AddToCache removes an older record of the same folder before it
    // inserts one.
    for (auto record = m_Index.begin(); record != m_Index.end(); ++record)
        if (record->path == folder)
        {
            m_BytesUsed -= static_cast<int64_t>(record->size);
            m_Index.erase(record);
            return;
        }
}

bool Cache::FreeSpace(int64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    // Written as a subtraction because the limit may be INT64_MAX, where used + bytes could
    // overflow.
    if (m_MaximumBytes - m_BytesUsed >= bytes)
        return true;
    for (auto record = m_Index.begin(); record != m_Index.end();)
    {
        // Taken before a possible erase, which invalidates the erased iterator but leaves the
        // others of a multiset valid.
        auto next = std::next(record);
        // A folder that has already disappeared gives its bytes back without a delete. One that is
        // in use or cannot be deleted keeps its record and is passed over.
        const bool gone = !IsDirectoryCreated(record->path);
        if (gone || (!IsFileOrDirectoryInUse(record->path) && DeleteFileOrDirectory(record->path)))
        {
            m_BytesUsed -= static_cast<int64_t>(record->size);
            m_Index.erase(record);
        }
        record = next;
        // With a limit of 100, 90 used and 30 asked for, deleting an entry of 15 leaves 25 free
        // and the loop goes on; deleting a further 10 leaves 35 and it stops.
        if (m_MaximumBytes - m_BytesUsed >= bytes)
            break;
    }
    // May be false although entries were deleted: what was freed stays freed.
    return m_MaximumBytes - m_BytesUsed >= bytes;
}

void Cache::SetMaximumBytes(int64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    m_MaximumBytes = bytes;
}

int64_t Cache::GetMaximumBytes() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_MaximumBytes;
}

int64_t Cache::GetBytesUsed() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_BytesUsed;
}

std::vector<Cache::CachedFile> Cache::GetIndexSnapshot() const
{
    Mutex::AutoLock lock(m_Mutex);
    return std::vector<CachedFile>(m_Index.begin(), m_Index.end());
}

// --- caching manager ---

void CachingManager::Reset()
{
    Dispose();
    SetCurrentCache("Shared", INT64_MAX);
    ClearTempFolder();
}

void CachingManager::Dispose()
{
    // Waits for the index thread through the destructor. Pointers obtained from GetCurrentCache
    // are invalid afterwards.
    delete m_CurrentCache;
    m_CurrentCache = nullptr;
}

bool CachingManager::SetCurrentCache(const std::string& name, int64_t maximumBytes)
{
    // Checked before Dispose, so that a refused name leaves the current cache open.
    if (!IsPlainName(name))
    {
        ErrorString("Refusing cache name '" + name + "': it must be one plain folder name");
        return false;
    }
    Dispose();
    m_CurrentCache = new Cache();
    if (IsDirectoryCreated(GetCachingManagerPath(name, false)))
    {
        // The name must be set first, as WriteCacheInfoFile finds its folder through it.
        // ReadCacheIndex then reads the refreshed expiry back from that file.
        m_CurrentCache->SetName(name);
        m_CurrentCache->WriteCacheInfoFile(true);
    }
    m_CurrentCache->SetMaximumBytes(maximumBytes);
    m_CurrentCache->ReadCacheIndex(name);
    return true;
}

void CachingManager::ClearTempFolder()
{
    const std::string temp = GetCachingManagerPath(kTempFolderName, false);
    if (temp.empty() || !IsDirectoryCreated(temp))
        return;
    std::set<std::string> entries;
    GetFolderContentsAtPath(temp, entries);
    for (const std::string& entry : entries)
    {
        // A temp folder without a lock file is deleted straight away. One that has the file is
        // kept as long as it is reported in use, so a leftover lock file alone does not preserve
        // it.
        if (!IsFileCreated(AppendPathName(entry, kLockFileName)) || !IsFileOrDirectoryInUse(entry))
            DeleteFileOrDirectory(entry);
    }
}

std::string CachingManager::GetTempFolder()
{
    const std::string temp = GetCachingManagerPath(kTempFolderName, true);
    if (temp.empty())
        return std::string();
    // A fresh GUID for each call keeps downloads that run at the same time in separate folders.
    VexelGUID guid;
    guid.Init();
    const std::string folder = AppendPathName(temp, GUIDToString(guid));
    if (!CreateDirectoryRecursive(folder))
        return std::string();
    return folder;
}

bool CachingManager::MoveTempFolder(const std::string& from, const std::string& to)
{
    return MoveFileOrDirectory(from, to);
}

bool CachingManager::IsOwnFileName(const std::string& name)
{
    return name == kInfoFileName || name == kLockFileName;
}

int CachingManager::WriteInfoFile(const std::string& folder, const std::vector<std::string>& fileNames,
                                  int32_t storedTime)
{
    // The layout is -1, the stored time, the number of names, then one name per line. Names "a"
    // and "bc" with time 100 give 3 + 4 + 2 + 2 + 3 = 14 bytes, which is the value returned.
    std::string text = Format("-1\n%d\n%d\n", storedTime, static_cast<int>(fileNames.size()));
    for (const std::string& name : fileNames)
    {
        // The text is built completely before the file is opened, so a refused name leaves an
        // existing info file as it was.
        if (!IsPlainName(name))
        {
            ErrorString("Refusing cached file name '" + name + "': it must be one plain file name");
            return 0;
        }
        text += name;
        text += '\n';
    }
    if (!WriteTextFile(AppendPathName(folder, kInfoFileName), text))
        return 0;
    return static_cast<int>(text.size());
}

int CachingManager::WriteInfoFile(const std::string& folder, const std::vector<std::string>& fileNames)
{
    return WriteInfoFile(folder, fileNames, GetCacheTime());
}

bool CachingManager::ReadInfoFile(const std::string& folder, int32_t* storedTime)
{
    std::vector<std::string> lines;
    // The negative first line marks an entry's info file. A cache's own info file starts with its
    // expiry time, and a value of 0 or more is refused here.
    if (!ReadInfoLines(folder, lines) || lines.size() < 2 || StringToInt(lines[0].c_str()) >= 0)
        return false;
    *storedTime = StringToInt(lines[1].c_str());
    return true;
}

CachingManager& GetCachingManager()
{
    // Initialisation of a local static runs once even when several threads arrive together. The
    // object is not deleted, so its destructor does not run at process exit.
    static CachingManager* manager = [] {
        CachingManager* created = new CachingManager();
        created->Reset();
        return created;
    }();
    return *manager;
}
