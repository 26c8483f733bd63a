// The container header, the download buffer pool, the web stream and its
// decompression thread (see VexelWebStream.h).
#include "PlatformDependent/CommonWebPlugin/VexelWebStream.h"

#include <algorithm>
#include <cstring>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/FileStreamDiskCache.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace
{
VexelWebStream* s_LiveWebStreams = nullptr;  // the head; streams link each other
VexelWebStream* s_LiveWebStreamsTail = nullptr;

// The thread polls its queue instead of waiting on a signal.
constexpr double kIdleSleepSeconds = 0.05;

const char* const kCantParseHeader = "Invalid Vexel Web File (Can't parse header).";

// The streams' threads take buffers from the pool and decompress into the
// shared buffer: both are registered first, so that they are cleaned up
// after the streams' clean-up has ended the threads.
RegisterRuntimeInitializeAndCleanup s_DownloadBuffersRegistration(&CacheDownloadBuffers::StaticInitialize,
                                                                  &CacheDownloadBuffers::StaticDestroy, 0);
RegisterRuntimeInitializeAndCleanup s_LzmaBufferRegistration(nullptr, &CleanupLZMASharedBuffer, 0);
RegisterRuntimeInitializeAndCleanup s_WebStreamsRegistration(&InitializeVexelWebStreams, &CleanupVexelWebStreams, 0);
}

Mutex& GetWebStreamMutex()
{
    static Mutex s_WebStreamMutex;
    return s_WebStreamMutex;
}

// --- the container header ---

int ParseStreamHeader(VexelWebStreamHeader& header, const uint8_t* begin, const uint8_t* end)
{
    using FileStream_Static::ReadBigEndian;
    using FileStream_Static::ReadString;
    const uint8_t* cursor = begin;
    std::string signature;
    if (!ReadString(cursor, end, &signature))
        return kParseStreamHeaderNeedsMoreBytes;
    if (signature != "VexelWeb" && signature != "VexelRaw")
        return kParseStreamHeaderNotAContainer;
    header.compressed = signature == "VexelWeb";
    if (!ReadBigEndian(cursor, end, &header.formatVersion) || !ReadString(cursor, end, &header.firstText) ||
        !ReadString(cursor, end, &header.secondText) || !ReadBigEndian(cursor, end, &header.reservedWord) ||
        !ReadBigEndian(cursor, end, &header.headerSize))
        return kParseStreamHeaderNeedsMoreBytes;
    if (header.headerSize > static_cast<size_t>(end - begin))
        return kParseStreamHeaderNeedsMoreBytes;
    uint32_t partCount = 0;
    if (!ReadBigEndian(cursor, end, &header.requiredPartCount) || !ReadBigEndian(cursor, end, &partCount))
        return kParseStreamHeaderNeedsMoreBytes;
    if (header.requiredPartCount > partCount)
        return kParseStreamHeaderNotAContainer;
    // The count comes from the download: the table must fit in the bytes
    // before it is allocated.
    if (uint64_t(partCount) * 8 > static_cast<uint64_t>(end - cursor))
        return kParseStreamHeaderNeedsMoreBytes;
    header.partEnds.resize(partCount);
    for (std::pair<uint32_t, uint32_t>& part : header.partEnds)
    {
        ReadBigEndian(cursor, end, &part.first);
        ReadBigEndian(cursor, end, &part.second);
    }
    header.fileSize = 0;
    if (header.formatVersion >= 2 && !ReadBigEndian(cursor, end, &header.fileSize))
        return kParseStreamHeaderNeedsMoreBytes;
    uint32_t skipped = 0;
    if (header.formatVersion >= 3 && !ReadBigEndian(cursor, end, &skipped))
        return kParseStreamHeaderNeedsMoreBytes;
    header.complete = true;
    return kParseStreamHeaderComplete;
}

// --- the download buffer pool ---

CacheDownloadBuffers* CacheDownloadBuffers::m_Singleton = nullptr;

void CacheDownloadBuffers::StaticInitialize()
{
    Mutex::AutoLock lock(GetWebStreamMutex());
    if (m_Singleton == nullptr)
        m_Singleton = VX_NEW(CacheDownloadBuffers, kMemManager)();
}

void CacheDownloadBuffers::StaticDestroy()
{
    Mutex::AutoLock lock(GetWebStreamMutex());
    if (m_Singleton == nullptr)
        return;
    for (uint8_t* buffer : m_Singleton->m_Free)
        VX_FREE(kMemFile, buffer);
    VX_DELETE(m_Singleton, kMemManager);
    m_Singleton = nullptr;
}

CacheDownloadBuffers& CacheDownloadBuffers::Get()
{
    Mutex::AutoLock lock(GetWebStreamMutex());
    if (m_Singleton == nullptr)
        m_Singleton = VX_NEW(CacheDownloadBuffers, kMemManager)();
    return *m_Singleton;
}

uint8_t* CacheDownloadBuffers::AllocateBuffer(std::atomic<int32_t>& buffersInUse, const std::atomic<bool>& failed,
                                              const std::atomic<bool>* threadEnded)
{
    while (buffersInUse.fetch_add(1) + 1 > kMaximumPerStream)
    {
        buffersInUse.fetch_sub(1);
        // Without the thread nothing frees a buffer: waiting would never end.
        if (failed.load(std::memory_order_acquire) ||
            (threadEnded != nullptr && threadEnded->load(std::memory_order_acquire)))
            return nullptr;
        Thread::Sleep(kIdleSleepSeconds);
    }
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!m_Free.empty())
        {
            uint8_t* buffer = m_Free.back();
            m_Free.pop_back();
            return buffer;
        }
    }
    uint8_t* buffer = static_cast<uint8_t*>(VX_MALLOC(kMemFile, kBufferSize));
    if (buffer == nullptr)
        buffersInUse.fetch_sub(1);
    return buffer;
}

void CacheDownloadBuffers::DeallocateBuffer(std::atomic<int32_t>& buffersInUse, uint8_t* buffer)
{
    buffersInUse.fetch_sub(1);
    {
        Mutex::AutoLock lock(m_Mutex);
        if (static_cast<int32_t>(m_Free.size()) < kMaximumPooled)
        {
            m_Free.push_back(buffer);
            return;
        }
    }
    VX_FREE(kMemFile, buffer);
}

int CacheDownloadBuffers::GetPooledCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return static_cast<int>(m_Free.size());
}

// --- the stream ---

VexelWebStream::VexelWebStream(const char* cacheUrl_, int cacheVersion_, uint32_t expectedCrc_)
    : cacheUrl(cacheUrl_ != nullptr ? cacheUrl_ : ""),
      cacheVersion(cacheVersion_),
      expectedCrc(expectedCrc_),
      payloadLimit(CompressedFileStream::kDefaultPayloadLimit)
{
    CacheDownloadBuffers::Get();
    thread.SetName("VexelWebStream");
    thread.Run(&VexelWebStream::RunDecompressionThread, this, 0, -1);
    Mutex::AutoLock lock(GetWebStreamMutex());
    previous = s_LiveWebStreamsTail;
    next = nullptr;
    if (s_LiveWebStreamsTail != nullptr)
        s_LiveWebStreamsTail->next = this;
    else
        s_LiveWebStreams = this;
    s_LiveWebStreamsTail = this;
    inList = true;
}

VexelWebStream::~VexelWebStream()
{
    quit.store(true);
    thread.WaitForExit();
    {
        Mutex::AutoLock lock(GetWebStreamMutex());
        // The files registered from the blocks must not outlive them.
        if (!registeredFiles.empty())
        {
            PersistentManager& manager = GetPersistentManager();
            manager.Lock();
            for (const std::string& path : registeredFiles)
                manager.UnloadStream(path);
            manager.Unlock();
            registeredFiles.clear();
        }
        VX_DELETE(fileStream, kMemFile);
        fileStream = nullptr;
        Unlink();
    }
    CacheDownloadBuffers& pool = CacheDownloadBuffers::Get();
    Mutex::AutoLock lock(chunkMutex);
    for (const DownloadChunk& chunk : chunks)
        pool.DeallocateBuffer(buffersInUse, chunk.buffer);
    chunks.clear();
}

void VexelWebStream::Unlink()
{
    if (!inList)
        return;
    if (previous != nullptr)
        previous->next = next;
    else
        s_LiveWebStreams = next;
    if (next != nullptr)
        next->previous = previous;
    else
        s_LiveWebStreamsTail = previous;
    previous = next = nullptr;
    inList = false;
}

bool VexelWebStream::IsLive() const
{
    Mutex::AutoLock lock(GetWebStreamMutex());
    return inList;
}

int GetLiveWebStreamCount()
{
    Mutex::AutoLock lock(GetWebStreamMutex());
    int count = 0;
    for (VexelWebStream* stream = s_LiveWebStreams; stream != nullptr; stream = stream->next)
        ++count;
    return count;
}

void VexelWebStream::Retain()
{
    Mutex::AutoLock lock(GetWebStreamMutex());
    ++refCount;
}

void VexelWebStream::Release()
{
    bool last = false;
    {
        Mutex::AutoLock lock(GetWebStreamMutex());
        last = refCount <= 1;
        --refCount;
    }
    // Destroyed outside the mutex: the thread may need it to end its step.
    if (last)
        VX_DELETE(this, kMemFile);
}

std::string VexelWebStream::GetError() const
{
    return IsFailed() ? error : std::string();
}

const VexelWebStreamHeader& VexelWebStream::GetHeader() const
{
    // The thread writes the header once, before it says so.
    static const VexelWebStreamHeader notRead;
    return headersParsed.load(std::memory_order_acquire) ? header : notRead;
}

void VexelWebStream::FeedDownloadData(const uint8_t* bytes, uint32_t count, bool finished)
{
    CacheDownloadBuffers& pool = CacheDownloadBuffers::Get();
    while (count > 0)
    {
        DownloadChunk chunk;
        chunkMutex.Lock();
        if (chunks.empty() || chunks.back().filled == CacheDownloadBuffers::kBufferSize)
        {
            chunkMutex.Unlock();
            chunk.buffer = pool.AllocateBuffer(buffersInUse, failed, &threadEnded);
            if (chunk.buffer == nullptr)
                break;
        }
        else
        {
            // A chunk being filled is out of the queue, so the thread never
            // sees it half written.
            chunk = chunks.back();
            chunks.pop_back();
            chunkMutex.Unlock();
        }
        const uint32_t step = std::min<uint32_t>(count, CacheDownloadBuffers::kBufferSize - chunk.filled);
        memcpy(chunk.buffer + chunk.filled, bytes, step);
        chunk.filled += static_cast<int32_t>(step);
        bytes += step;
        count -= step;
        Mutex::AutoLock lock(chunkMutex);
        chunks.push_back(chunk);
    }
    if (finished)
        downloadComplete.store(true, std::memory_order_release);
}

void* VexelWebStream::RunDecompressionThread(void* stream)
{
    VexelWebStream& self = *static_cast<VexelWebStream*>(stream);
    self.RunDecompression();
    self.threadEnded.store(true, std::memory_order_release);
    return nullptr;
}

void VexelWebStream::RunDecompression()
{
    CacheDownloadBuffers& pool = CacheDownloadBuffers::Get();
    while (!quit.load(std::memory_order_acquire))
    {
        const bool complete = downloadComplete.load(std::memory_order_acquire);
        for (;;)
        {
            chunkMutex.Lock();
            if (chunks.empty())
            {
                chunkMutex.Unlock();
                if (complete)
                {
                    CheckCompletedStreamForError();
                    if (!failed.load(std::memory_order_relaxed))
                        FinishDecompression();
                    return;
                }
                break;
            }
            const DownloadChunk chunk = chunks.front();
            // A partial chunk is taken only at the end of the download.
            if (chunk.filled < CacheDownloadBuffers::kBufferSize && !complete)
            {
                chunkMutex.Unlock();
                break;
            }
            chunks.pop_front();
            chunkMutex.Unlock();
            const bool succeeded = DecompressBuffer(chunk.buffer, static_cast<uint32_t>(chunk.filled));
            pool.DeallocateBuffer(buffersInUse, chunk.buffer);
            if (!succeeded)
                return;
            if (quit.load(std::memory_order_acquire))
                break;
        }
        if (quit.load(std::memory_order_acquire))
            break;
        Thread::Sleep(kIdleSleepSeconds);
    }
    if (fileStream != nullptr)
        fileStream->Abort();
}

void VexelWebStream::Fail(const std::string& text)
{
    error = text;
    failed.store(true, std::memory_order_release);
}

bool VexelWebStream::ParseVexelHeaders(const uint8_t*& bytes, uint32_t& count)
{
    VexelWebStreamHeader parsed;
    if (ParseStreamHeader(parsed, bytes, bytes + count) != kParseStreamHeaderComplete)
    {
        Fail(kCantParseHeader);
        quit.store(true);
        return false;
    }
    header = parsed;
    headersParsed.store(true, std::memory_order_release);
    bytes += header.headerSize;
    count -= header.headerSize;
    return true;
}

bool VexelWebStream::HasCacheUrl() const
{
    // The thread clears the address under this lock when the cache cannot
    // take the download.
    Mutex::AutoLock lock(GetWebStreamMutex());
    return !cacheUrl.empty();
}

bool VexelWebStream::CreateCompressedStream()
{
    Mutex::AutoLock lock(GetWebStreamMutex());
    FileStream* created = nullptr;
    if (header.compressed)
    {
        if (cacheUrl.empty())
        {
            CompressedFileStreamMemory* memory = VX_NEW(CompressedFileStreamMemory, kMemFile)();
            if (memory != nullptr)
                memory->payloadLimit = payloadLimit.load(std::memory_order_relaxed);
            created = memory;
        }
        else
            created = VX_NEW(CompressedFileStreamDiskCache, kMemFile)(cacheUrl, cacheVersion);
    }
    else
    {
        UncompressedFileStream* plain = nullptr;
        if (cacheUrl.empty())
            plain = VX_NEW(UncompressedFileStream, kMemFile)();
        else
            plain = VX_NEW(UncompressedFileStreamDiskCache, kMemFile)(cacheUrl, cacheVersion);
        // A fileSize below headerSize leaves nothing: the length check then
        // fails the download instead of a wrapped size.
        if (plain != nullptr)
            plain->SetTotalSize(header.fileSize > header.headerSize ? header.fileSize - header.headerSize : 0);
        created = plain;
    }
    if (created == nullptr)
    {
        Fail("Could not allocate the file stream.");
        return false;
    }
    created->expectedCrc = expectedCrc;
    fileStream = created;
    return true;
}

bool VexelWebStream::DecompressBuffer(const uint8_t* bytes, uint32_t count)
{
    if (!headersParsed.load(std::memory_order_relaxed) && !ParseVexelHeaders(bytes, count))
        return false;
    bool created = false;
    if (fileStream == nullptr)
    {
        if (!CreateCompressedStream())
            return false;
        created = true;
    }
    fileStream->Feed(bytes, count);
    if (!fileStream->error.empty())
    {
        if (created && !cacheUrl.empty())
        {
            // The cache could not take the download (no room, say): keep it
            // in memory instead, silently.
            fileStream->Abort();
            {
                Mutex::AutoLock lock(GetWebStreamMutex());
                VX_DELETE(fileStream, kMemFile);
                fileStream = nullptr;
                cacheUrl.clear();
            }
            if (!CreateCompressedStream())
                return false;
            fileStream->Feed(bytes, count);
        }
        if (!fileStream->error.empty())
        {
            Fail(fileStream->error);
            fileStream->Abort();
            return false;
        }
    }
    bytesConsumed.fetch_add(count, std::memory_order_release);
    return true;
}

void VexelWebStream::CheckCompletedStreamForError()
{
    if (fileStream == nullptr)
        return;
    if (fileStream->GetProcessedBytes() != fileStream->GetTotalSize() && !failed.load(std::memory_order_relaxed))
    {
        Fail("Bad file length.");
        decompressionDone.store(true, std::memory_order_release);
        fileStream->Abort();
    }
}

void VexelWebStream::FinishDecompression()
{
    // A download that ended without a single byte has no header.
    if (fileStream == nullptr)
    {
        Fail(kCantParseHeader);
        return;
    }
    fileStream->Finish();
    if (!fileStream->error.empty())
    {
        // Failed before done: whoever sees the end sees the failure too.
        Fail(fileStream->error);
        decompressionDone.store(true, std::memory_order_release);
        return;
    }
    decompressionDone.store(true, std::memory_order_release);
}

bool VexelWebStream::IsFinished() const
{
    if (IsFailed())
        return true;
    if (expectedCrc != 0 && !IsDecompressionDone())
        return false;
    return ready;
}

void VexelWebStream::WaitForThreadDecompression()
{
    thread.WaitForExit(false);
    Mutex::AutoLock lock(GetWebStreamMutex());
    UpdateProgress();
}

void VexelWebStream::UpdateProgress()
{
    // Read first: once the thread is done, the bytes it counted are final.
    const bool done = IsDecompressionDone();
    if (IsFailed() || fileStream == nullptr)
        return;
    const int32_t partCount = static_cast<int32_t>(header.partEnds.size());
    if (partCount == 0)
    {
        // Nothing can become ready part by part: the stream is ready once
        // the whole download has been checked.
        if (done)
        {
            ready = true;
            Unlink();
        }
        return;
    }
    if (partsReady == partCount)
        return;
    const uint32_t processed = fileStream->GetAvailableBytes();
    int32_t count = partsReady;
    while (count < partCount && header.partEnds[static_cast<size_t>(count)].second <= processed)
        ++count;
    if (count == partsReady)
    {
        FinishPartsPastTheData(done);
        return;
    }
    const int type = fileStream->GetType();
    if (type == FileStream::kCompressedMemory || type == FileStream::kUncompressedMemory)
    {
        const bool read = type == FileStream::kCompressedMemory
                              ? static_cast<CompressedFileStreamMemory*>(fileStream)->LoadFiles(true)
                              : static_cast<UncompressedFileStream*>(fileStream)->LoadFiles(true);
        if (!read)
            return;
        if (loadIntoPersistentManager)
        {
            PersistentManager& manager = GetPersistentManager();
            manager.Lock();
            {
                Mutex::AutoLock filesLock(fileStream->filesMutex);
                for (const FileStream::Data& file : fileStream->files)
                {
                    // A path loaded before is someone else's, and stays.
                    if (!manager.IsStreamLoaded(file.name) &&
                        manager.LoadMemoryBlockStream(file.name, file.blocks, static_cast<int>(file.offset),
                                                      static_cast<int>(file.end)))
                        registeredFiles.push_back(file.name);
                }
            }
            manager.Unlock();
        }
    }
    else if (!IsDecompressionDone())
    {
        return;
    }
    partsReady = count;
    ready = partsReady >= static_cast<int32_t>(header.requiredPartCount);
    if (partsReady == partCount)
        Unlink();
    else
        FinishPartsPastTheData(done);
}

void VexelWebStream::FinishPartsPastTheData(bool done)
{
    // The part table comes from the download: a part that ends past the
    // data it carries never becomes ready. Once the data is complete the
    // stream is ready as it is, or failed when it lacks a required part
    // (a failed download keeps no copy in the download cache); either way
    // it is finished and no longer visited.
    if (!done)
        return;
    ready = partsReady >= static_cast<int32_t>(header.requiredPartCount);
    if (!ready)
    {
        Fail("Invalid Vexel Web File (a part ends past the data).");
        fileStream->Abort();
    }
    Unlink();
}

void VexelWebStream::UpdateAllVexelWebStreams()
{
    Mutex::AutoLock lock(GetWebStreamMutex());
    for (VexelWebStream* stream = s_LiveWebStreams; stream != nullptr;)
    {
        VexelWebStream* following = stream->next;
        stream->UpdateProgress();
        stream = following;
    }
}

void InitializeVexelWebStreams()
{
    // The list itself is static and empty from the start; streams made
    // before this call stay in it.
    Mutex::AutoLock lock(GetWebStreamMutex());
    GetPlayerLoopServices().UpdateAllWebStreams = &VexelWebStream::UpdateAllVexelWebStreams;
}

void CleanupVexelWebStreams()
{
    std::vector<VexelWebStream*> streams;
    {
        Mutex::AutoLock lock(GetWebStreamMutex());
        for (VexelWebStream* stream = s_LiveWebStreams; stream != nullptr; stream = stream->next)
            streams.push_back(stream);
        if (GetPlayerLoopServices().UpdateAllWebStreams == &VexelWebStream::UpdateAllVexelWebStreams)
            GetPlayerLoopServices().UpdateAllWebStreams = nullptr;
    }
    // A thread may need the mutex to finish its step: the wait does not
    // hold it.
    for (VexelWebStream* stream : streams)
    {
        stream->quit.store(true);
        stream->thread.WaitForExit();
    }
    Mutex::AutoLock lock(GetWebStreamMutex());
    for (VexelWebStream* stream : streams)
        stream->Unlink();
}
