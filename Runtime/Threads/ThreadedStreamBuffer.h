// ThreadedStreamBuffer: a byte stream between one writer and one reader.
//  - threaded mode: a ring shared by two threads; the writer appends and
//    publishes (WriteSubmitData), the reader consumes and releases
//    (ReadReleaseData), and a side sleeps on a semaphore only when the ring
//    is full or empty;
//  - growable mode: a single-thread recording buffer that grows on demand;
//  - read-only mode: replays a fixed block.
//
// Plain items lie at positions aligned to 4. A streamed block
// (WriteStreamingData) is a 32-bit byte count, then per chunk the chunk's
// bytes at the block's alignment, padded to it, and the 32-bit marker 1234.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"

class ThreadedStreamBuffer
{
public:
    enum Mode
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
    };

    // One side's cursor. The side moves its own position, end and lap; the
    // other side reads only the published pair.
    struct BufferState
    {
        uint32_t bufferPos;
        uint32_t bufferEnd;
        uint32_t bufferLap;
        std::atomic<uint32_t> publishedPos;
        std::atomic<uint32_t> publishedLap;

        void Reset();
    };
    static constexpr uint32_t kStateSize = 20;
    static constexpr uint32_t kStreamingMarker = 1234;
    static constexpr uint32_t kDefaultGrowStep = 8192;

    ThreadedStreamBuffer() { m_Reader = &m_States[0]; m_Writer = &m_States[1]; ResetStates(); }
    ~ThreadedStreamBuffer() { Destroy(); }
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    void Create(Mode mode, uint32_t size);
    // The reader's state lies in the first 20 bytes of memory, the writer's
    // in the next 20, and the rest is the buffer.
    void CreateFromMemory(Mode mode, uint32_t size, void* memory);
    void CreateReadOnly(const void* data, uint32_t size);
    void ResetGrowable();
    void Destroy();

    Mode GetMode() const { return m_Mode; }
    // Growable: the bytes written; otherwise the buffer size.
    uint32_t GetCurrentSize() const;
    void* GetBuffer() const { return m_Buffer; }
    uint32_t GetBufferSize() const { return m_BufferSize; }
    double GetReaderWaitTime() const { return m_ReaderWaitTime; }
    double GetWriterWaitTime() const { return m_WriterWaitTime; }
    // Each called on its own side's thread, the only one that adds to it.
    void ResetReaderWaitTime() { m_ReaderWaitTime = 0.0; }
    void ResetWriterWaitTime() { m_WriterWaitTime = 0.0; }

    // Writer side. An item that can never fit (longer than the ring, or any
    // write to a read-only block) is refused with an error: null, or nothing
    // written.
    void* GetWriteDataPointer(uint32_t size, uint32_t alignment);
    template<class T> void WriteValueType(const T& value)
    {
        if (void* data = GetWriteDataPointer(sizeof(T), 4))
            memcpy(data, &value, sizeof(T));
    }
    void WriteSubmitData();
    void WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    // Reader side. Reading past the data of a read-only or growable buffer
    // is refused with an error: null, or a zero value.
    const void* GetReadDataPointer(uint32_t size, uint32_t alignment);
    template<class T> T ReadValueType()
    {
        T value{};
        if (const void* data = GetReadDataPointer(sizeof(T), 4))
            memcpy(&value, data, sizeof(T));
        return value;
    }
    void ReadReleaseData();
    // size is the block's size as the writer gave it; a null destination
    // consumes the block without copying.
    void ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    // Called when a side's next item [start, end) would pass its end; they
    // may move the item (wrap-around). False: the item cannot be had.
    bool HandleWriteOverflow(uint32_t& start, uint32_t& end);
    bool HandleReadOverflow(uint32_t& start, uint32_t& end);

private:
    void ResetStates();
    void CreateSynchronisation();
    void SetBuffer(void* buffer, uint32_t size, bool owned);
    void Publish(BufferState& state, std::atomic<int>& otherWaiting, PlatformSemaphore& otherSemaphore);
    bool WaitForRing(bool isWriter, uint32_t& start, uint32_t& end);
    uint32_t WriterEndBehindReader(uint32_t readerPos) const;
    uint32_t StreamChunkSize(uint32_t size, uint32_t chunkSize, uint32_t alignment) const;
    void* Reserve(BufferState& state, bool isWriter, uint32_t size, uint32_t alignment);

    Mode m_Mode = kModeReadOnly;
    char* m_Buffer = nullptr;
    uint32_t m_BufferSize = 0;
    uint32_t m_GrowStep = kDefaultGrowStep;
    bool m_OwnsBuffer = false;
    BufferState* m_Reader;
    BufferState* m_Writer;
    BufferState m_States[2];
    // Where the writer left its previous lap (its position when it wrapped).
    uint32_t m_WriterLapEnd = 0;
    Mutex m_Mutex;
    PlatformSemaphore m_ReadSemaphore;
    PlatformSemaphore m_WriteSemaphore;
    std::atomic<int> m_WriterWaiting{0};
    std::atomic<int> m_ReaderWaiting{0};
    double m_ReaderWaitTime = 0.0;
    double m_WriterWaitTime = 0.0;
};
