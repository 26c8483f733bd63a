// The download-cache kinds of file streams and the SHA-1 names of entries.
#include "PlatformDependent/CommonWebPlugin/FileStreamDiskCache.h"

#include <sys/file.h>

#include <algorithm>
#include <climits>

#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/SHA1Hash.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
const char* const kLockFileName = "__lock";

// Entry names come from the download and become file names in the entry
// folder: one plain name, nothing that leaves the folder.
bool IsPlainCacheFileName(const std::string& name)
{
    return IsSafeRelativePathName(name) && name.find_first_of("/\\\n") == std::string::npos;
}

// The writing walk supports only entries in ascending order without
// overlap; anything else is refused rather than written wrongly. The
// cache's own files share the folder: an entry of such a name would be
// overwritten by the info file, or deleted with the lock.
bool AcceptsCacheEntry(const std::string& name, uint32_t offset, uint32_t previousEnd)
{
    if (!IsPlainCacheFileName(name))
    {
        ErrorString("Refusing cached file name '" + name + "': it must be one plain file name");
        return false;
    }
    if (CachingManager::IsOwnFileName(name))
    {
        ErrorString("Refusing cached file name '" + name + "': the cache keeps a file of its own under that name");
        return false;
    }
    return offset >= previousEnd;
}

// File.Write takes an int count: longer pieces are written in steps.
constexpr uint32_t kLargestFileWrite = 1u << 30;
}

std::string GenerateHash(const uint8_t* bytes, size_t count)
{
    return ComputeSHA1Hex(std::string(reinterpret_cast<const char*>(bytes), count));
}

// --- DiskCacheWriter ---

DiskCacheWriter::DiskCacheWriter(const std::string& url_, int version_)
    : url(url_), version(version_)
{
    tempFolder = CachingManager::GetTempFolder();
    if (tempFolder.empty())
        return;
    // The caching manager clears temp folders whose lock no one holds, so a
    // writer that dies mid-download leaves nothing behind for long.
    if (lockFile.Open(AppendPathName(tempFolder, kLockFileName), kFileWrite))
        flock(fileno(lockFile.GetHandle()), LOCK_EX | LOCK_NB);
}

DiskCacheWriter::~DiskCacheWriter()
{
    if (!tempFolder.empty() && IsDirectoryCreated(tempFolder))
    {
        dataFile.Close();
        lockFile.Close();
        DeleteFileOrDirectory(tempFolder);
    }
}

std::string DiskCacheWriter::GetEntryFolder() const
{
    Cache* cache = GetCachingManager().GetCurrentCache();
    if (cache == nullptr)
        return std::string();
    return cache->GetFolder(Cache::URLToPath(url, version), false);
}

bool DiskCacheWriter::ReserveSpace(uint32_t bytes, std::string& error)
{
    Cache* cache = GetCachingManager().GetCurrentCache();
    const bool fits = cache != nullptr && !tempFolder.empty() &&
                      (cache->GetMaximumBytes() - cache->GetBytesUsed() >= int64_t(bytes) || cache->FreeSpace(bytes));
    if (!fits)
        error = "Not enough space in cache to write file.";
    return fits;
}

void DiskCacheWriter::Write(const std::vector<FileStream::Data>& files, uint32_t position, const uint8_t* bytes,
                            uint32_t count, std::string& error)
{
    const uint64_t pieceEnd = uint64_t(position) + count;
    for (const FileStream::Data& file : files)
    {
        // An empty file has no byte in any piece: it is made by the piece it
        // lies in, also when it lies at the piece's start or end (the end of
        // the data included). One at a border between pieces is made twice,
        // empty both times.
        const bool empty = file.offset == file.end;
        if (empty ? (file.offset < position || file.offset > pieceEnd)
                  : (file.end <= position || file.offset >= pieceEnd))
            continue;
        if (currentFile.empty())
        {
            if (!dataFile.Open(AppendPathName(tempFolder, file.name), kFileWrite))
            {
                error = "Couldn't write to cache file!";
                continue;
            }
            currentFile = file.name;
        }
        if (currentFile != file.name)
            continue;
        const uint32_t from = file.offset > position ? file.offset - position : 0;
        const uint32_t to = position > file.offset ? position - file.offset : 0;
        const uint64_t start = uint64_t(position) + from;
        const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(pieceEnd, file.end) - start);
        // A file of the payload may reach 4 GB: its positions stay wide.
        for (uint32_t written = 0; written < length;)
        {
            const uint32_t step = std::min(length - written, kLargestFileWrite);
            if (!dataFile.Write(int64_t(to) + written, bytes + from + written, static_cast<int>(step)))
            {
                error = "Couldn't write to cache file!";
                break;
            }
            written += step;
        }
        bytesWritten += length;
        if (start + length >= file.end)
        {
            dataFile.Close();
            currentFile.clear();
        }
    }
}

bool DiskCacheWriter::AcceptsDirectory(const std::vector<FileStream::Data>& files)
{
    // Sorted, so that a directory of many entries costs no more than its
    // sorting.
    std::vector<const std::string*> names;
    names.reserve(files.size());
    for (const FileStream::Data& file : files)
        names.push_back(&file.name);
    std::sort(names.begin(), names.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    const auto repeated = std::adjacent_find(names.begin(), names.end(),
                                             [](const std::string* a, const std::string* b) { return *a == *b; });
    if (repeated == names.end())
        return true;
    ErrorString("Refusing cached file name '" + **repeated + "': the directory lists it twice");
    return false;
}

void DiskCacheWriter::Finish(const std::vector<FileStream::Data>& files, std::string& error)
{
    if (!error.empty())
        return;
    Cache* cache = GetCachingManager().GetCurrentCache();
    if (cache == nullptr || cache->GetFolder(std::string(), true).empty())
    {
        error = "Couldn't move cache data into place.";
        return;
    }
    std::vector<std::string> names;
    for (const FileStream::Data& file : files)
        names.push_back(file.name);
    const int infoBytes = CachingManager::WriteInfoFile(tempFolder, names);
    if (infoBytes == 0)
    {
        error = "Couldn't write cache header file.";
        return;
    }
    bytesWritten += static_cast<uint64_t>(infoBytes);
    const std::string entry = GetEntryFolder();
    if (entry.empty())
    {
        error = "Couldn't move cache data into place.";
        return;
    }
    if (IsDirectoryCreated(entry) && !DeleteFileOrDirectory(entry))
    {
        error = "Couldn't remove existing cached file.";
        return;
    }
    lockFile.Close();
    DeleteFileOrDirectory(AppendPathName(tempFolder, kLockFileName));
    // The entry appears in one rename, with its info file already inside:
    // whatever is found under the entry name is complete.
    if (!CachingManager::MoveTempFolder(tempFolder, entry))
    {
        error = "Couldn't move cache data into place.";
        return;
    }
    // Files are kept out of device backups on the device; this host has no
    // such flag.
    printf_console("%s cached to %s\n", url.c_str(), entry.c_str());
    // The index counts an entry in 32 bits, held at the largest, as it
    // counts the folder it finds on a later start (GetFolderSizeRecursive).
    cache->AddToCache(entry, static_cast<int32_t>(std::min<uint64_t>(bytesWritten, INT32_MAX)));
}

void DiskCacheWriter::Abort(std::string& error)
{
    const std::string entry = GetEntryFolder();
    if (entry.empty() || !IsDirectoryCreated(entry))
        return;
    if (!DeleteFileOrDirectory(entry))
    {
        error = "Couldn't remove existing cached file.";
        return;
    }
    // The index must not go on counting the bytes of the older copy.
    if (Cache* cache = GetCachingManager().GetCurrentCache())
        cache->RemoveFromCache(entry);
}

// --- CompressedFileStreamDiskCache ---

void CompressedFileStreamDiskCache::AddFile(const std::string& name, uint32_t offset, uint32_t end)
{
    files.push_back({name, end, nullptr, offset});
}

bool CompressedFileStreamDiskCache::AcceptsEntry(const std::string& name, uint32_t offset, uint64_t end,
                                                 uint32_t previousEnd) const
{
    return FileStream::AcceptsEntry(name, offset, end, previousEnd) && AcceptsCacheEntry(name, offset, previousEnd);
}

void CompressedFileStreamDiskCache::ProcessDecompressedData(uint32_t count)
{
    const uint32_t position = processedBytes.load(std::memory_order_relaxed);
    if (position == 0)
    {
        if (!writer.ReserveSpace(totalSize, error))
            return;
        if (!ParseDirectoryHeaders(outputBuffer, count))
            return;
    }
    const uint32_t piece = std::min(count, totalSize - std::min(position, totalSize));
    writer.Write(GetFiles(), position, outputBuffer, piece, error);
}

void CompressedFileStreamDiskCache::Finish()
{
    writer.Finish(GetFiles(), error);
    CleanupBuffers();
}

void CompressedFileStreamDiskCache::Abort()
{
    writer.Abort(error);
    CleanupBuffers();
}

// --- UncompressedFileStreamDiskCache ---

void UncompressedFileStreamDiskCache::AddFile(const std::string& name, uint32_t offset, uint32_t end)
{
    files.push_back({name, end, nullptr, offset});
}

bool UncompressedFileStreamDiskCache::AcceptsEntry(const std::string& name, uint32_t offset, uint64_t end,
                                                   uint32_t previousEnd) const
{
    return FileStream::AcceptsEntry(name, offset, end, previousEnd) && AcceptsCacheEntry(name, offset, previousEnd);
}

void UncompressedFileStreamDiskCache::ProcessData(const uint8_t* bytes, uint32_t count)
{
    if (!directoryRead)
    {
        if (!ParseDirectoryHeaders(bytes, count))
            return;
        if (!writer.ReserveSpace(totalSize, error))
            return;
        directoryRead = true;
    }
    const uint32_t position = processedBytes.load(std::memory_order_relaxed);
    const uint32_t piece = std::min(count, totalSize - std::min(position, totalSize));
    writer.Write(GetFiles(), position, bytes, piece, error);
}

void UncompressedFileStreamDiskCache::Feed(const uint8_t* bytes, uint32_t count)
{
    while (count > 0 && error.empty())
    {
        const uint32_t processed = processedBytes.load(std::memory_order_relaxed);
        const uint32_t step = std::min(count, kWriteStepSize);
        const uint32_t next = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(processed) + step, 0xFFFFFFFFu));
        if (processed <= totalSize)
        {
            ProcessData(bytes, step);
            if (!error.empty())
                return;
            storedBytes.store(std::min(next, totalSize), std::memory_order_release);
        }
        processedBytes.store(next, std::memory_order_release);
        bytes += step;
        count -= step;
    }
}

void UncompressedFileStreamDiskCache::Finish()
{
    writer.Finish(GetFiles(), error);
}

void UncompressedFileStreamDiskCache::Abort()
{
    writer.Abort(error);
}
