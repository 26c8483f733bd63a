// PreloadManager: the engine's one loading thread ("VexelPreload") and its
// queue of PreloadManagerOperations. The main thread queues operations; the
// loading thread performs them one at a time, highest priority first; once
// per frame the main thread integrates what the thread has read within a
// time budget, gives a waiting operation its main-thread step and resumes
// the coroutines of finished operations.
//
// Lock order: the perform mutex before the queue mutex.
#pragma once

#include <atomic>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

struct ScriptingDomain;
typedef ScriptingDomain* ScriptingDomainPtr;
struct LoadProgress;

// What the preload manager and the level loads call in other areas: the
// persistent manager's integration of objects read on the loading thread,
// the textures and procedural materials those objects bring, the script
// bridge's domain for the loading thread and the device's model. Until one
// is installed nothing is integrated and the thread runs unattached.
class PreloadManagerHook
{
public:
    virtual ~PreloadManagerHook() = default;
    // Main thread: integrates threaded-read objects for at most the budget.
    virtual void IntegrateThreadedObjects(float timeBudgetSeconds) = 0;
    virtual bool HasThreadedObjectsToIntegrate() = 0;
    // Main thread, just before the loading thread starts.
    virtual ScriptingDomainPtr GetScriptDomain() = 0;
    // Loading thread, first thing.
    virtual void AttachThreadToScriptDomain(ScriptingDomainPtr domain) = 0;
    // Main thread: uploads the textures whose data the loading thread has
    // finished reading.
    virtual void IntegrateLoadedTextures() = 0;
    // Main thread: when the procedural-material system exists and has
    // generated textures waiting, lets it upload them (all of them when
    // forced).
    virtual void UpdateProceduralMaterials(bool forceIntegration) = 0;
    // The device's generation, from its model.
    virtual int GetDeviceGeneration() = 0;
    // Loading thread, at the start of a level load: the procedural
    // materials made from now on belong to this load.
    virtual void BeginProceduralMaterialLoad() = 0;
    // Loading thread: waits until the procedural materials of the current
    // load are generated, counting them in the progress.
    virtual void WaitForProceduralMaterials(LoadProgress* progress) = 0;
};

PreloadManagerHook* GetPreloadManagerHook();
void SetPreloadManagerHook(PreloadManagerHook* hook);

class PreloadManager : public Thread
{
public:
    static constexpr unsigned kLoadingThreadStackSize = 512 * 1024;
    static constexpr size_t kLoadingThreadTempMemorySize = 256 * 1024;
    static constexpr int kLoadingThreadProcessor = 1;
    // How long WaitForAllAsyncOperationsToComplete waits before it gives up
    // with an error: an operation whose scene activation is never allowed
    // would otherwise hold the main thread forever.
    static constexpr double kWaitForAllAsyncOperationsTimeout = 60.0;

    typedef std::vector<PreloadManagerOperation*> OperationList;

    PreloadManager();
    // Stops the thread and releases every operation still held.
    ~PreloadManager();

    // Any thread: retains the operation and queues it.
    void AddToQueue(PreloadManagerOperation* operation);

    // Main thread, once per frame.
    void UpdatePreloading();
    void UpdatePreloadingSingleStep(bool forceIntegration);
    // Main thread: when the operation in work asks for it, runs the early
    // part of its integration and waits until its Perform is done; true
    // when it did, and the integration must then complete in this step.
    bool BeginCurrentIntegrationEarly();
    // Main thread: returns true once nothing is queued or in work, false
    // (with an error) when that has not happened within timeoutSeconds.
    bool WaitForAllAsyncOperationsToComplete(double timeoutSeconds = kWaitForAllAsyncOperationsTimeout);
    bool IsLoadingOrQueued();
    void InvokeCoroutineCallbacks();
    void Stop();

    // The index of the operation to run next in a non-empty queue.
    static int FindTopPriorityOperation(const OperationList& queue);
    // The integration budget per frame, in milliseconds, for a loading
    // thread priority.
    static int GetIntegrationBudgetMilliseconds(int priority);
    // Whether a device of this generation pauses 1 ms before each
    // main-thread step (two slow models whose loading thread would starve
    // otherwise).
    static bool PausesBeforeEachStep(int deviceGeneration);

    // How often the loading thread has gone to sleep on an empty queue.
    int GetEmptyQueueWaitCount() const { return m_EmptyQueueWaits.load(); }

    // The thread body and its entry point.
    void Run();
    static void* Run(void* manager);

private:
    PlatformSemaphore m_IntegrationSemaphore;
    PlatformSemaphore m_QueueSemaphore;
    Mutex m_QueueMutex;
    Mutex m_PerformMutex;
    OperationList m_Queue;
    OperationList m_FinishedOperations;
    PreloadManagerOperation* m_CurrentOperation = nullptr;
    std::atomic<PreloadManagerOperation*> m_IntegrationOperation{nullptr};
    // The main thread waits on the semaphore for the end of a Perform whose
    // integration it has begun early, with the flag set; the thread signals
    // only when it takes the flag.
    PlatformSemaphore m_PerformDoneSemaphore;
    std::atomic<bool> m_AwaitingPerform{false};
    // Frees the main thread held back during an integration begun early
    // and hands to this thread, which releases them while the main thread
    // completes the integration.
    std::atomic<MemoryManager::HeldFrees*> m_HandedFrees{nullptr};
    ScriptingDomainPtr m_ScriptDomain = nullptr;
    // Our own quit flag: the thread type sets its own only when it joins.
    // While it is set the main-thread step starts no thread, so a thread
    // that ends during Stop is not started again.
    std::atomic<bool> m_Quit{false};
    std::atomic<int> m_EmptyQueueWaits{0};
};

// The one manager, made on first use (its thread is not started yet).
PreloadManager& GetPreloadManager();
// Destroys the manager, when there is one.
void ReleasePreloadManager();
// Stops the manager's thread, when there is a manager.
void StopPreloadManager();
