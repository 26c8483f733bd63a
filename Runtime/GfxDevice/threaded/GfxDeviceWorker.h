// GfxDeviceWorker: replays the client's command stream on the real device,
// on a thread of its own. It answers the client's waits with a signal, and
// signals the present event after each present that asks for it. A command
// it does not know stops the replay with an error: past it the stream
// cannot be parsed, so the worker only drains the queue until the client
// quits, and every wait of the client returns at once.
#pragma once

#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"

class ThreadedDisplayList;
class ThreadedStreamBuffer;
struct RealVBOCell;

class GfxDeviceWorker
{
public:
    explicit GfxDeviceWorker(ThreadedStreamBuffer& queue);
    ~GfxDeviceWorker();

    // Takes real (made on the calling thread, which holds its context) over;
    // with ownThread the replay runs on a new thread, which owns the device
    // from then on. The device, or null.
    GfxThreadableDevice* Startup(GfxThreadableDevice* real, bool ownThread);
    GfxThreadableDevice* Startup(GfxDeviceRenderer renderer, bool ownThread, bool realFlag);

    void WaitForSignal();
    void WaitForPresent();
    // The render thread (not running when the replay is unthreaded).
    const Thread& GetThread() const { return m_Thread; }
    // Returns once the replay has passed the CPU fence with this number
    // (compared as a signed difference, so that the counter may wrap), or
    // at once when there is no render thread or the replay stopped.
    void WaitOnCPUFence(uint32_t fence);
    uint32_t GetCurrentCPUFence() const { return m_CurrentCPUFence.load(std::memory_order_acquire); }
    // Joins the thread once it has replayed Quit.
    void WaitForExit();
    bool IsRunning() const { return m_Running.load(); }
    bool IsThreaded() const { return m_OwnThread; }
    // True once a command the worker does not know stopped the replay.
    bool IsStopped() const { return m_Stopped.load(); }
    GfxDeviceStats GetLastFrameStats() const;

    // Replays one command from stream; false after Quit or when the replay
    // stopped.
    bool RunCommand(ThreadedStreamBuffer& stream);
    // Replays a list on the calling thread, which holds the device, with
    // the values already in its bytes; false when the replay stopped.
    bool CallImmediate(ThreadedDisplayList& list);

private:
    // What a command family made of an identifier: not one of its own, one
    // replayed (the replay goes on), or one that ends the replay of this
    // stream.
    enum class Replay
    {
        kNotInFamily,
        kDone,
        kEnd,
    };
    Replay RunStateCommand(uint32_t command, ThreadedStreamBuffer& stream);
    Replay RunTransformCommand(uint32_t command, ThreadedStreamBuffer& stream);
    Replay RunTextureCommand(uint32_t command, ThreadedStreamBuffer& stream);
    Replay RunShaderCommand(uint32_t command, ThreadedStreamBuffer& stream);
    Replay RunLightingCommand(uint32_t command, ThreadedStreamBuffer& stream);
    Replay RunSkinningCommand(uint32_t command, ThreadedStreamBuffer& stream);
    Replay RunSurfaceCommand(uint32_t command, ThreadedStreamBuffer& stream);
    Replay RunTextureDataCommand(uint32_t command, ThreadedStreamBuffer& stream);
    Replay RunFrameCommand(uint32_t command, ThreadedStreamBuffer& stream);
    Replay RunImmediateCommand(uint32_t command, ThreadedStreamBuffer& stream);
    Replay RunBufferCommand(uint32_t command, ThreadedStreamBuffer& stream);
    Replay RunDynamicBufferCommand(uint32_t command, ThreadedStreamBuffer& stream);
    Replay RunDisplayListCommand(uint32_t command, ThreadedStreamBuffer& stream);
    Replay RunBatchingCommand(uint32_t command, ThreadedStreamBuffer& stream);
    Replay RunComputeCommand(uint32_t command, ThreadedStreamBuffer& stream);
    Replay RunComputeResourceCommand(uint32_t command, ThreadedStreamBuffer& stream);
    Replay RunMarkerAndTargetCommand(uint32_t command, ThreadedStreamBuffer& stream);
    // Bulk data behind a command: a block larger than half the ring comes
    // in pieces into the scratch buffer; a smaller one (and any block in a
    // display list) is used where it lies, until the command's release.
    uint8_t* ReadBufferData(ThreadedStreamBuffer& stream, uint32_t size);
    // The in-band answer: at most the capacity the client reserved behind
    // its word, then the count of bytes in the word.
    void WritebackData(ThreadedStreamBuffer& stream, const void* data, uint32_t size);

    static void* ThreadEntry(void* worker);
    void Run();
    void Signal();
    void Stop(uint32_t command);
    void Stop(const std::string& message);
    bool ReplayDisplayList(ThreadedDisplayList& list);
    // The render thread's CPU skinning batch: the tasks the client sent,
    // each skinned by a job straight into its real buffer's mapped stream.
    void BeginSkinBatch(int count);
    void AddSkinTask(const void* taskBytes, RealVBOCell* destination, ThreadedStreamBuffer& stream);
    void EndSkinBatch();
    void Drain();
    RenderSurfaceHandle RealSurface(const void* record) const;

    ThreadedStreamBuffer& m_Queue;
    GfxThreadableDevice* m_Device = nullptr;
    Thread m_Thread;
    bool m_OwnThread = false;
    PlatformSemaphore m_Signal;
    PlatformSemaphore m_Present;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_Stopped{false};
    uint32_t m_LastCommand = 0;
    std::vector<uint8_t> m_Scratch;
    std::vector<uint8_t> m_IndexScratch;
    BuiltinShaderParamValues m_BuiltinValues;
    mutable Mutex m_StatsMutex;
    GfxDeviceStats m_FrameStats;
    std::atomic<uint32_t> m_CurrentCPUFence{0};
    // A deque: the running jobs read their tasks where they are while more
    // are added.
    std::deque<SkinMeshInfo> m_ActiveSkins;
    std::vector<VBO*> m_MappedSkinVBOs;
    std::vector<Matrix4x4f> m_BonePoses;
    JobGroupID m_SkinJobGroup = JobScheduler::kNoGroup;
    // Whether the real device lent the chunk of the dynamic batch being
    // built.
    bool m_DynamicBatchOpen = false;
};
