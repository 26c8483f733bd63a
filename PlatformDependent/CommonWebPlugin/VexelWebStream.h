// Streamed bundle containers ("VexelWeb", LZMA-compressed; "VexelRaw",
// plain): the web request that finds a container signature at the start of
// its download creates a VexelWebStream and hands it every received byte.
// The stream queues the bytes in pooled 128 KB chunks; its own
// decompression thread reads the container header from the first chunk,
// creates the file stream of the right kind and feeds it the payload; once
// a frame the main thread counts the parts that are ready
// (UpdateAllVexelWebStreams).
//
// Sections: the container header; the download buffer pool; the stream.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

class FileStream;

// --- the container header ---

struct VexelWebStreamHeader
{
    uint32_t formatVersion = 0;
    std::string firstText;
    std::string secondText;
    uint32_t reservedWord = 0;
    uint32_t headerSize = 0;
    uint32_t fileSize = 0;
    uint32_t requiredPartCount = 0;
    // Per part: compressed end (kept, not used), uncompressed end.
    std::vector<std::pair<uint32_t, uint32_t>> partEnds;
    bool complete = false;
    bool compressed = false;
};

enum
{
    kParseStreamHeaderComplete = 0,
    kParseStreamHeaderNeedsMoreBytes = 1,
    kParseStreamHeaderNotAContainer = 2,
};
// Reads a container header from the bytes in [begin, end): 0 complete, 1
// more bytes are needed (the whole header, headerSize bytes, must be
// present), 2 not a container.
int ParseStreamHeader(VexelWebStreamHeader& header, const uint8_t* begin, const uint8_t* end);

// --- the download buffer pool ---

struct DownloadChunk
{
    uint8_t* buffer = nullptr;
    int32_t filled = 0;
};

class CacheDownloadBuffers
{
public:
    static constexpr int32_t kBufferSize = 131072;
    static constexpr int32_t kMaximumPooled = 4;
    static constexpr int32_t kMaximumPerStream = 9;

    // Null when the stream failed, or its thread (the one that frees the
    // buffers) ended, while it waited for its share of buffers.
    uint8_t* AllocateBuffer(std::atomic<int32_t>& buffersInUse, const std::atomic<bool>& failed,
                            const std::atomic<bool>* threadEnded = nullptr);
    void DeallocateBuffer(std::atomic<int32_t>& buffersInUse, uint8_t* buffer);
    int GetPooledCount();

    static void StaticInitialize();
    static void StaticDestroy();
    // The pool, made on first use when runtime initialisation has not run.
    static CacheDownloadBuffers& Get();

    static CacheDownloadBuffers* m_Singleton;

private:
    Mutex m_Mutex;
    std::vector<uint8_t*> m_Free;
};

// --- the stream ---

class VexelWebStream
{
public:
    // cacheUrl null or empty: the payload is kept in memory; else it is
    // written into the download cache under cacheUrl and cacheVersion.
    // expectedCrc 0: no CRC check. Starts the decompression thread. Made
    // with VX_NEW under kMemFile: the last Release frees it there.
    VexelWebStream(const char* cacheUrl, int cacheVersion, uint32_t expectedCrc);
    VexelWebStream(const VexelWebStream&) = delete;
    VexelWebStream& operator=(const VexelWebStream&) = delete;

    void Retain();
    // Destroys the stream at the last reference (joining its thread).
    void Release();

    // Main thread: queues count bytes; finished marks the end of the
    // download (a failed transfer ends it too). Bytes that find no buffer
    // (the stream failed, or its thread has ended) are dropped.
    void FeedDownloadData(const uint8_t* bytes, uint32_t count, bool finished);
    // Failed, or ready (and, with an expected CRC, checked).
    bool IsFinished() const;
    // Only once the download has ended.
    void WaitForThreadDecompression();

    static void UpdateAllVexelWebStreams();
    void UpdateProgress();

    bool IsFailed() const { return failed.load(std::memory_order_acquire); }
    // The failure's text; meaningful once IsFailed.
    std::string GetError() const;
    bool IsReady() const { return ready; }
    bool IsDecompressionDone() const { return decompressionDone.load(std::memory_order_acquire); }
    int GetPartsReady() const { return partsReady; }
    uint32_t GetBytesConsumed() const { return bytesConsumed.load(std::memory_order_acquire); }
    // The container header; an empty one (not complete) until the thread
    // has read it. Any thread: once read, the header never changes.
    const VexelWebStreamHeader& GetHeader() const;
    // The file stream, null before the header was read; hold
    // GetWebStreamMutex while using it.
    FileStream* GetFileStream() const { return fileStream; }
    // Whether the stream is still visited by UpdateAllVexelWebStreams.
    bool IsLive() const;
    // Whether the payload goes into the download cache. Any thread: the
    // decompression thread may give the cache up meanwhile.
    bool HasCacheUrl() const;
    // The largest payload an LZMA container kept in memory may declare:
    // what the download may hold. Set before the first bytes are fed.
    void SetPayloadLimit(uint32_t bytes) { payloadLimit.store(bytes, std::memory_order_relaxed); }

    // Register completed files with the persistent manager (main thread).
    // They read the stream's blocks: they are unloaded when it goes.
    bool loadIntoPersistentManager = false;

private:
    ~VexelWebStream();
    template <class T>
    friend void delete_internal(T* ptr, MemLabelRef label);

    static void* RunDecompressionThread(void* stream);
    void RunDecompression();
    bool DecompressBuffer(const uint8_t* bytes, uint32_t count);
    bool ParseVexelHeaders(const uint8_t*& bytes, uint32_t& count);
    bool CreateCompressedStream();
    void CheckCompletedStreamForError();
    void FinishDecompression();
    // Main thread, under the stream mutex: parts still missing once the
    // decompression is done.
    void FinishPartsPastTheData(bool done);
    void Fail(const std::string& text);
    void Unlink();

    friend void CleanupVexelWebStreams();
    friend int GetLiveWebStreamCount();

    VexelWebStream* previous = nullptr;
    VexelWebStream* next = nullptr;
    bool inList = false;
    std::atomic<int32_t> buffersInUse{0};
    std::string cacheUrl;
    int32_t cacheVersion = 0;
    int32_t partsReady = 0;
    int32_t refCount = 0;
    std::atomic<uint32_t> bytesConsumed{0};
    uint32_t expectedCrc = 0;
    std::atomic<uint32_t> payloadLimit;
    // The paths this stream registered with the persistent manager.
    std::vector<std::string> registeredFiles;
    bool ready = false;
    std::atomic<bool> headersParsed{false};
    std::atomic<bool> quit{false};
    std::atomic<bool> downloadComplete{false};
    std::atomic<bool> decompressionDone{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> threadEnded{false};
    std::string error;
    VexelWebStreamHeader header;
    Thread thread;
    FileStream* fileStream = nullptr;
    std::deque<DownloadChunk> chunks;
    Mutex chunkMutex;
};

// Guards the live-stream list, every stream's reference count and the
// creation, replacement and reading of a stream's file stream.
Mutex& GetWebStreamMutex();
// How many streams the per-frame pass visits.
int GetLiveWebStreamCount();

void InitializeVexelWebStreams();
void CleanupVexelWebStreams();
