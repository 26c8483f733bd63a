// The download-cache kinds of file streams: the container's files are
// written one at a time into a temporary folder of the download cache
// (held by its "__lock" file) and, once the whole download has been
// checked, the folder is moved into the cache under the entry name of the
// URL and version. An entry therefore exists only complete: a writer that
// dies leaves a temporary folder, which the caching manager clears once no
// one holds its lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Runtime/Utilities/File.h"

// The SHA-1 digest of the bytes as 40 lower-case hexadecimal digits.
std::string GenerateHash(const uint8_t* bytes, size_t count);

// What the two kinds share: the temporary folder, its lock, the open cache
// file and the move into place.
class DiskCacheWriter
{
public:
    DiskCacheWriter(const std::string& url, int version);
    ~DiskCacheWriter();
    DiskCacheWriter(const DiskCacheWriter&) = delete;
    DiskCacheWriter& operator=(const DiskCacheWriter&) = delete;

    // False with error set when the current cache has no room for bytes.
    bool ReserveSpace(uint32_t bytes, std::string& error);
    // Writes the piece of payload data at position through the directory.
    void Write(const std::vector<FileStream::Data>& files, uint32_t position, const uint8_t* bytes, uint32_t count,
               std::string& error);
    // Whether the directory may be written: each of its files has a name of
    // its own (a second file of a name would replace the first).
    static bool AcceptsDirectory(const std::vector<FileStream::Data>& files);
    void Finish(const std::vector<FileStream::Data>& files, std::string& error);
    void Abort(std::string& error);

    const std::string& GetTempFolder() const { return tempFolder; }
    // The entry folder of the URL and version in the current cache.
    std::string GetEntryFolder() const;
    // File contents of 4 GB at most and the info file: counted wide.
    uint64_t GetBytesWritten() const { return bytesWritten; }

private:
    File dataFile;
    File lockFile;
    std::string currentFile;
    std::string tempFolder;
    std::string url;
    int32_t version = 0;
    uint64_t bytesWritten = 0;
};

class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    // The payload goes into the cache, whose room bounds it, not memory.
    CompressedFileStreamDiskCache(const std::string& url, int version) : writer(url, version)
    {
        payloadLimit = 0xFFFFFFFFu;
    }
    void AddFile(const std::string& name, uint32_t offset, uint32_t end) override;
    void Finish() override;
    void Abort() override;
    int GetType() const override { return kCompressedDiskCache; }
    const DiskCacheWriter& GetWriter() const { return writer; }

protected:
    void ProcessDecompressedData(uint32_t count) override;
    bool AcceptsEntry(const std::string& name, uint32_t offset, uint64_t end, uint32_t previousEnd) const override;
    bool AcceptsDirectory() const override { return DiskCacheWriter::AcceptsDirectory(files); }

private:
    DiskCacheWriter writer;
};

class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    // Plain input is written in steps of at most this many bytes.
    static constexpr uint32_t kWriteStepSize = 262144;

    UncompressedFileStreamDiskCache(const std::string& url, int version) : writer(url, version) {}
    void AddFile(const std::string& name, uint32_t offset, uint32_t end) override;
    void Feed(const uint8_t* bytes, uint32_t count) override;
    void Finish() override;
    void Abort() override;
    int GetType() const override { return kUncompressedDiskCache; }
    const DiskCacheWriter& GetWriter() const { return writer; }

protected:
    bool AcceptsEntry(const std::string& name, uint32_t offset, uint64_t end, uint32_t previousEnd) const override;
    bool AcceptsDirectory() const override { return DiskCacheWriter::AcceptsDirectory(files); }

private:
    void ProcessData(const uint8_t* bytes, uint32_t count);

    DiskCacheWriter writer;
    bool directoryRead = false;
};
