// ThreadedStreamBuffer: item reservation, the ring's overflow handshake,
// growing, and streamed blocks (see ThreadedStreamBuffer.h).
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/MemoryBarrier.h"
#include "Runtime/Threads/MonotonicTime.h"
#include "Runtime/Utilities/LogAssert.h"

static_assert(sizeof(ThreadedStreamBuffer::BufferState) == ThreadedStreamBuffer::kStateSize,
              "a buffer state is five 32-bit words");

static uint64_t AlignUp(uint64_t value, uint32_t alignment)
{
    if (alignment <= 1)
        return value;
    return (value + alignment - 1) / alignment * alignment;
}

// Clears a side's waiting flag and posts its semaphore: whoever clears the
// flag posts, so a sleeping side is woken exactly once.
static void WakeWaitingSide(std::atomic<int>& waiting, PlatformSemaphore& semaphore)
{
    int expected = 1;
    if (waiting.compare_exchange_strong(expected, 0))
        semaphore.Signal();
}

void ThreadedStreamBuffer::BufferState::Reset()
{
    bufferPos = 0;
    bufferEnd = 0;
    bufferLap = 0;
    publishedPos.store(0);
    publishedLap.store(0);
}

void ThreadedStreamBuffer::ResetStates()
{
    m_Reader->Reset();
    m_Writer->Reset();
    m_WriterLapEnd = 0;
}

void ThreadedStreamBuffer::SetBuffer(void* buffer, uint32_t size, bool owned)
{
    m_Buffer = static_cast<char*>(buffer);
    m_BufferSize = size;
    m_OwnsBuffer = owned;
}

void ThreadedStreamBuffer::CreateSynchronisation()
{
    m_ReadSemaphore.Create();
    m_WriteSemaphore.Create();
    m_ReaderWaiting.store(0);
    m_WriterWaiting.store(0);
}

void ThreadedStreamBuffer::Create(Mode mode, uint32_t size)
{
    Destroy();
    m_Mode = mode;
    if (size != 0)
    {
        // Without its buffer the stream stays empty: every item is then
        // refused instead of written through a null buffer.
        void* buffer = malloc_internal(size, 16, kMemUtility, kAllocateOptionNone, __FILE__, __LINE__);
        if (buffer != nullptr)
            SetBuffer(buffer, size, true);
    }
    m_Writer->bufferEnd = m_BufferSize;
    if (mode == kModeThreaded)
        CreateSynchronisation();
}

void ThreadedStreamBuffer::CreateFromMemory(Mode mode, uint32_t size, void* memory)
{
    Destroy();
    if (size < 2 * kStateSize)
    {
        ErrorString("ThreadedStreamBuffer: memory too small for the buffer states");
        return;
    }
    char* bytes = static_cast<char*>(memory);
    m_Reader = new (bytes) BufferState;
    m_Writer = new (bytes + kStateSize) BufferState;
    ResetStates();
    m_Mode = mode;
    SetBuffer(bytes + 2 * kStateSize, size - 2 * kStateSize, false);
    m_Writer->bufferEnd = m_BufferSize;
    if (mode == kModeThreaded)
        CreateSynchronisation();
}

void ThreadedStreamBuffer::CreateReadOnly(const void* data, uint32_t size)
{
    Destroy();
    m_Mode = kModeReadOnly;
    SetBuffer(const_cast<void*>(data), size, false);
    m_Reader->bufferEnd = size;
}

void ThreadedStreamBuffer::ResetGrowable()
{
    ResetStates();
    m_Writer->bufferEnd = m_BufferSize;
}

void ThreadedStreamBuffer::Destroy()
{
    if (m_OwnsBuffer)
        free_alloc_internal(m_Buffer, kMemUtility);
    SetBuffer(nullptr, 0, false);
    ResetStates();
    m_Reader = &m_States[0];
    m_Writer = &m_States[1];
    ResetStates();
    m_ReadSemaphore.Destroy();
    m_WriteSemaphore.Destroy();
    m_Mode = kModeReadOnly;
}

uint32_t ThreadedStreamBuffer::GetCurrentSize() const
{
    return m_Mode == kModeGrowable ? m_Writer->bufferPos : m_BufferSize;
}

void* ThreadedStreamBuffer::Reserve(BufferState& state, bool isWriter, uint32_t size, uint32_t alignment)
{
    const uint64_t start = AlignUp(state.bufferPos, alignment);
    const uint64_t end = start + AlignUp(size, alignment);
    if (end > UINT32_MAX)
    {
        ErrorString("ThreadedStreamBuffer: item too large");
        return nullptr;
    }
    uint32_t itemStart = static_cast<uint32_t>(start);
    uint32_t itemEnd = static_cast<uint32_t>(end);
    if (itemEnd > state.bufferEnd)
    {
        const bool ok = isWriter ? HandleWriteOverflow(itemStart, itemEnd) : HandleReadOverflow(itemStart, itemEnd);
        if (!ok)
            return nullptr;
    }
    state.bufferPos = itemEnd;
    return m_Buffer + itemStart;
}

void* ThreadedStreamBuffer::GetWriteDataPointer(uint32_t size, uint32_t alignment)
{
    return Reserve(*m_Writer, true, size, alignment);
}

const void* ThreadedStreamBuffer::GetReadDataPointer(uint32_t size, uint32_t alignment)
{
    return Reserve(*m_Reader, false, size, alignment);
}

void ThreadedStreamBuffer::Publish(BufferState& state, std::atomic<int>& otherWaiting, PlatformSemaphore& otherSemaphore)
{
    FullMemoryBarrier();
    if (state.publishedLap.load() == state.bufferLap)
    {
        state.publishedPos.store(state.bufferPos);
    }
    else
    {
        // A lap change is read by the other side under the mutex, as a pair.
        Mutex::AutoLock lock(m_Mutex);
        state.publishedPos.store(state.bufferPos);
        state.publishedLap.store(state.bufferLap);
    }
    FullMemoryBarrier();
    WakeWaitingSide(otherWaiting, otherSemaphore);
}

void ThreadedStreamBuffer::WriteSubmitData()
{
    Publish(*m_Writer, m_ReaderWaiting, m_WriteSemaphore);
}

void ThreadedStreamBuffer::ReadReleaseData()
{
    Publish(*m_Reader, m_WriterWaiting, m_ReadSemaphore);
}

bool ThreadedStreamBuffer::HandleWriteOverflow(uint32_t& start, uint32_t& end)
{
    if (m_Mode == kModeGrowable)
    {
        // Grow by the item or the grow step, and never to less than the item
        // needs (it may start past the old end after alignment).
        uint64_t newSize = uint64_t(m_BufferSize) + std::max(end - start, m_GrowStep);
        newSize = std::max<uint64_t>(newSize, end);
        if (newSize > UINT32_MAX)
        {
            ErrorString("ThreadedStreamBuffer: item too large");
            return false;
        }
        // A failed growth is the memory manager's report; the old buffer
        // stays as it was.
        void* grown = realloc_internal(m_OwnsBuffer ? m_Buffer : nullptr, newSize, 16, kMemUtility,
                                       kAllocateOptionNone, __FILE__, __LINE__);
        if (!grown)
            return false;
        if (!m_OwnsBuffer && m_BufferSize != 0)
            memcpy(grown, m_Buffer, m_BufferSize);
        SetBuffer(grown, static_cast<uint32_t>(newSize), true);
        m_Writer->bufferEnd = m_BufferSize;
        return true;
    }
    if (m_Mode == kModeReadOnly)
    {
        ErrorString("ThreadedStreamBuffer: cannot write to a read-only buffer");
        return false;
    }
    return WaitForRing(true, start, end);
}

bool ThreadedStreamBuffer::HandleReadOverflow(uint32_t& start, uint32_t& end)
{
    if (m_Mode != kModeThreaded)
    {
        const uint32_t available = m_Mode == kModeGrowable ? m_Writer->bufferPos : m_BufferSize;
        if (end <= available)
        {
            m_Reader->bufferEnd = available;
            return true;
        }
        ErrorString("ThreadedStreamBuffer: read past the end of the data");
        return false;
    }
    return WaitForRing(false, start, end);
}

// How far a writer one lap ahead may go while the reader has released up to
// readerPos of the previous lap. A reader that released everything the
// writer left there (up to where the writer wrapped) is done with the whole
// lap: an item larger than the room before the reader's position must not
// wait for a reader that itself waits for that item.
uint32_t ThreadedStreamBuffer::WriterEndBehindReader(uint32_t readerPos) const
{
    return readerPos == m_WriterLapEnd ? m_BufferSize : readerPos;
}

// The ring's side of an overflow: wraps the item to the start when it passes
// the buffer's end, then sleeps until the other side's published position
// leaves room for it.
bool ThreadedStreamBuffer::WaitForRing(bool isWriter, uint32_t& start, uint32_t& end)
{
    if (end - start > m_BufferSize)
    {
        // It would wait for room that can never exist.
        ErrorString("ThreadedStreamBuffer: item larger than the buffer");
        return false;
    }

    BufferState& own = isWriter ? *m_Writer : *m_Reader;
    const BufferState& other = isWriter ? *m_Reader : *m_Writer;
    std::atomic<int>& ownWaiting = isWriter ? m_WriterWaiting : m_ReaderWaiting;
    std::atomic<int>& otherWaiting = isWriter ? m_ReaderWaiting : m_WriterWaiting;
    // The writer sleeps on what the reader posts (the read semaphore), and
    // the other way round.
    PlatformSemaphore& ownSemaphore = isWriter ? m_ReadSemaphore : m_WriteSemaphore;
    PlatformSemaphore& otherSemaphore = isWriter ? m_WriteSemaphore : m_ReadSemaphore;
    double& waitTime = isWriter ? m_WriterWaitTime : m_ReaderWaitTime;

    m_Mutex.Lock();
    if (end > m_BufferSize)
    {
        if (isWriter)
            m_WriterLapEnd = own.bufferPos;
        end -= start;
        start = 0;
        own.bufferPos = 0;
        own.bufferLap++;
    }
    for (;;)
    {
        const uint32_t otherPos = other.publishedPos.load();
        const uint32_t otherLap = other.publishedLap.load();
        // The writer runs ahead of the reader by less than one lap.
        const uint32_t writerLap = isWriter ? own.bufferLap : otherLap;
        const uint32_t readerLap = isWriter ? otherLap : own.bufferLap;
        if (writerLap == readerLap)
            own.bufferEnd = isWriter ? m_BufferSize : otherPos;
        else if (writerLap == readerLap + 1)
            own.bufferEnd = isWriter ? WriterEndBehindReader(otherPos) : m_BufferSize;
        else
            own.bufferEnd = 0;
        if (end <= own.bufferEnd)
            break;

        ownWaiting.store(1);
        m_Mutex.Unlock();
        // The other side may have published before it could see the flag:
        // then nobody else would wake us.
        if (other.publishedPos.load() != otherPos || other.publishedLap.load() != otherLap)
            WakeWaitingSide(ownWaiting, ownSemaphore);
        WakeWaitingSide(otherWaiting, otherSemaphore);
        const double sleepStart = GetMonotonicTimeInSeconds();
        ownSemaphore.WaitForSignal();
        waitTime += GetMonotonicTimeInSeconds() - sleepStart;
        m_Mutex.Lock();
    }
    m_Mutex.Unlock();
    return true;
}

// The chunk size a streamed block of `size` bytes uses; 0 (logged) when it
// cannot be streamed. A ring holds a chunk until its marker is written, so a
// chunk that cannot lie in the ring together with its marker would wait for
// room forever: both sides of a ring see the same ring size and cut such
// chunks alike, while recorded streams keep the caller's chunk size.
uint32_t ThreadedStreamBuffer::StreamChunkSize(uint32_t size, uint32_t chunkSize, uint32_t alignment) const
{
    if (size != 0 && chunkSize == 0)
    {
        ErrorString("ThreadedStreamBuffer: streaming needs a chunk size above 0");
        return 0;
    }
    if (m_Mode != kModeThreaded || size == 0)
        return chunkSize;
    const uint32_t marker = sizeof(uint32_t);
    const uint32_t room = m_BufferSize < 2 * marker ? 0 : (m_BufferSize - marker) / marker * marker;
    const uint32_t step = std::max(alignment, 1u);
    chunkSize = std::min(chunkSize, room / step * step);
    if (chunkSize == 0)
        ErrorString("ThreadedStreamBuffer: the ring is too small for a chunk and its marker");
    return chunkSize;
}

void ThreadedStreamBuffer::WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    chunkSize = StreamChunkSize(size, chunkSize, alignment);
    if (size != 0 && chunkSize == 0)
        return;
    // The size word goes out on its own: a reader that waits for it must not
    // hold the room the first chunk needs.
    WriteValueType<uint32_t>(size);
    WriteSubmitData();
    const char* source = static_cast<const char*>(data);
    for (uint32_t offset = 0; offset < size;)
    {
        const uint32_t chunk = std::min(chunkSize, size - offset);
        void* target = GetWriteDataPointer(chunk, alignment);
        if (!target)
            break;
        memcpy(target, source + offset, chunk);
        WriteValueType<uint32_t>(kStreamingMarker);
        WriteSubmitData();
        offset += chunk;
    }
    WriteSubmitData();
}

void ThreadedStreamBuffer::ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    chunkSize = StreamChunkSize(size, chunkSize, alignment);
    if (size != 0 && chunkSize == 0)
        return;
    ReadValueType<uint32_t>();
    ReadReleaseData();
    char* target = static_cast<char*>(destination);
    for (uint32_t offset = 0; offset < size;)
    {
        const uint32_t chunk = std::min(chunkSize, size - offset);
        const void* source = GetReadDataPointer(chunk, alignment);
        if (!source)
            return;
        if (target)
            memcpy(target + offset, source, chunk);
        ReadValueType<uint32_t>();
        ReadReleaseData();
        offset += chunk;
    }
}
