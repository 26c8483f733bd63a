// File streams: the receivers of a streamed bundle container's payload on
// the web stream's decompression thread. FileStream reads the file
// directory at the start of the payload data and keeps the entries whose
// bytes are complete; CompressedFileStream is its LZMA layer; the two
// in-memory kinds keep the payload data in blocks of 100 KB
// (CompressedFileStreamMemory for an LZMA payload, UncompressedFileStream
// for a plain one). The download-cache kinds are in FileStreamDiskCache.h.
// Also here: the CRC-32 the streams check downloads with.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/LzmaDecoder.h"
#include "Runtime/Threads/Mutex.h"

// Readers of the container's big-endian numbers and zero-ended texts; each
// tests that its bytes lie before end and moves the cursor past them.
namespace FileStream_Static
{
bool ReadBigEndian(const uint8_t*& cursor, const uint8_t* end, uint32_t* value);
bool ReadString(const uint8_t*& cursor, const uint8_t* end, std::string* text);
}

// The reflected CRC-32 of zlib: CRCDone(CRCFeed(CRCBegin(), bytes, n)).
uint32_t CRCBegin();
uint32_t CRCFeed(uint32_t crc, const uint8_t* bytes, size_t count);
uint32_t CRCDone(uint32_t crc);

class FileStream
{
public:
    static constexpr uint32_t kBlockSize = 102400;
    enum Type
    {
        kCompressedMemory = 0,
        kCompressedDiskCache = 1,
        kUncompressedMemory = 2,
        kUncompressedDiskCache = 3,
    };

    struct Data
    {
        std::string name;
        uint32_t end = 0;
        uint8_t** blocks = nullptr;  // none for the download-cache kinds
        uint32_t offset = 0;
    };

    FileStream() = default;
    virtual ~FileStream() = default;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    virtual void AddFile(const std::string& name, uint32_t offset, uint32_t end) = 0;
    virtual void Finish() = 0;
    virtual void Abort() = 0;
    virtual void Feed(const uint8_t* bytes, uint32_t count) = 0;
    virtual int GetType() const = 0;
    virtual uint32_t GetTotalSize() const = 0;
    virtual uint32_t GetProcessedBytes() const = 0;
    // The payload bytes really held, from the start: what parts and files
    // may be counted against. Only the plain kinds' count of processed
    // bytes also runs on over input they dropped.
    virtual uint32_t GetAvailableBytes() const { return GetProcessedBytes(); }

    // Reads the directory (count, then name, offset and size per entry) and
    // lists its entries through AddFile; false with the directory error
    // set when it runs past the bytes or an entry is refused.
    bool ParseDirectoryHeaders(const uint8_t* bytes, uint32_t count);
    void CheckCRCIfNeeded();

    // The entries under filesMutex, copied.
    std::vector<Data> GetFiles();

    std::vector<Data> files;
    Mutex filesMutex;
    std::string error;
    uint32_t expectedCrc = 0;

protected:
    // The directory reading without touching error: the main thread's trial
    // readings must leave the thread's error alone.
    bool ReadDirectory(const uint8_t* bytes, uint32_t count);
    // The in-memory kinds' reading: from block 0, over the bytes held but
    // at most one block; success without reading while nothing is held.
    bool LoadDirectoryFromBlocks(uint8_t** const& heldBlocks, bool trial);
    // Whether an entry may be listed: it must lie within the payload data
    // (its end neither wraps nor passes the total size). The cache kinds
    // also demand plain file names in ascending, non-overlapping order.
    virtual bool AcceptsEntry(const std::string& name, uint32_t offset, uint64_t end, uint32_t previousEnd) const;
    // Whether the directory, every entry listed, may stand as a whole
    // (filesMutex held). The cache kinds demand that no name comes twice.
    virtual bool AcceptsDirectory() const { return true; }
    // The block array of the in-memory kinds: totalSize / kBlockSize + 1
    // pointers; a block is allocated when its first byte is written, so a
    // huge announced size costs only the bytes that really arrive.
    static bool AllocateBlockArray(uint8_t*** blocks, uint32_t blockCount);
    static void FreeBlocks(uint8_t** blocks, uint32_t blockCount);
    // Copies into the blocks from position on; false (error set) when a
    // block cannot be had.
    bool CopyIntoBlocks(uint8_t** blocks, uint32_t blockCount, uint32_t position, const uint8_t* bytes,
                        uint32_t count);
};

class CompressedFileStream : public FileStream
{
public:
    static constexpr uint32_t kOutputBufferSize = 262144;
    static constexpr uint32_t kLzmaHeaderSize = 13;
    // As much as a download may hold unless the web stream says otherwise
    // (the web transport's default bound on a response body).
    static constexpr uint32_t kDefaultPayloadLimit = 64u * 1024u * 1024u;

    ~CompressedFileStream() override;
    void Feed(const uint8_t* bytes, uint32_t count) override;
    void Finish() override { CleanupBuffers(); }
    void Abort() override { CleanupBuffers(); }
    uint32_t GetTotalSize() const override { return totalSize; }
    uint32_t GetProcessedBytes() const override { return processedBytes.load(std::memory_order_acquire); }
    bool IsDecoderReady() const { return decoderReady; }

protected:
    virtual void ProcessDecompressedData(uint32_t count) = 0;
    bool Init(const uint8_t* bytes, uint32_t count);
    void Decompress(const uint8_t* bytes, uint32_t count);
    void CleanupBuffers();

    bool decoderReady = false;
    CLzmaDec decoder;
    uint32_t totalSize = 0;
    std::atomic<uint32_t> processedBytes{0};
    uint8_t* outputBuffer = nullptr;

public:
    // The largest payload the LZMA header may declare; a larger one fails
    // the stream before a byte is decoded. A few kilobytes of LZMA data
    // decode to any size up to 4 GB: the in-memory kind would hold it all,
    // so it is bounded by what the download itself may hold. The cache kind
    // writes into the cache, whose room bounds it.
    uint32_t payloadLimit = kDefaultPayloadLimit;
};

class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    ~CompressedFileStreamMemory() override;
    void AddFile(const std::string& name, uint32_t offset, uint32_t end) override;
    void Finish() override;
    int GetType() const override { return kCompressedMemory; }
    bool LoadFiles(bool trial);
    uint32_t GetBlockCount() const { return blockCount; }
    uint8_t** GetBlocks() const { return blocks; }

protected:
    void ProcessDecompressedData(uint32_t count) override;

private:
    uint8_t** blocks = nullptr;
    uint32_t blockCount = 0;
};

class UncompressedFileStream : public FileStream
{
public:
    ~UncompressedFileStream() override;
    void SetTotalSize(uint32_t size);
    void AddFile(const std::string& name, uint32_t offset, uint32_t end) override;
    void Feed(const uint8_t* bytes, uint32_t count) override;
    void Finish() override;
    void Abort() override {}
    int GetType() const override { return kUncompressedMemory; }
    uint32_t GetTotalSize() const override { return totalSize; }
    uint32_t GetProcessedBytes() const override { return processedBytes.load(std::memory_order_acquire); }
    uint32_t GetAvailableBytes() const override { return storedBytes.load(std::memory_order_acquire); }
    bool LoadFiles(bool trial);
    uint32_t GetBlockCount() const { return blockCount; }
    uint8_t** GetBlocks() const { return blocks; }

protected:
    uint32_t totalSize = 0;
    std::atomic<uint32_t> processedBytes{0};
    std::atomic<uint32_t> storedBytes{0};

private:
    uint32_t blockCount = 0;
    uint8_t** blocks = nullptr;
};

// The allocator pair the decoder gets: the common 8 MB dictionary comes
// from one buffer shared by successive streams; anything else, or a second
// stream decoding at the same time, gets memory of its own.
extern const ISzAlloc g_LzmaAlloc;
// How many times the shared dictionary buffer was handed out (tests).
int GetLZMASharedBufferHandOuts();
void CleanupLZMASharedBuffer();
