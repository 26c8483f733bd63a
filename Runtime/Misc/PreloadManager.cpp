// The loading thread, its queue and the main thread's per-frame side (see
// PreloadManager.h).
#include "Runtime/Misc/PreloadManager.h"

#include <cstdio>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/LoadingWaitTurn.h"
#include "Runtime/Threads/MonotonicTime.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
PreloadManagerHook* gInstalledPreloadManagerHook = nullptr;
PreloadManager* gPreloadManager = nullptr;
void (*gLoadingWaitTurn)() = nullptr;

// Sleep of the blocking wait while nothing is left to integrate.
constexpr double kLevelLoadingLoopSleep = 0.020;
// Sleep of Stop between its wake-up calls to the thread.
constexpr double kStopPollSleep = 0.010;
// The pause of the slow devices before each main-thread step.
constexpr double kSlowDevicePause = 0.001;
}

PreloadManagerHook* GetPreloadManagerHook() { return gInstalledPreloadManagerHook; }
void SetPreloadManagerHook(PreloadManagerHook* hook) { gInstalledPreloadManagerHook = hook; }
void SetLoadingWaitTurn(void (*turn)()) { gLoadingWaitTurn = turn; }

PreloadManager::PreloadManager()
{
    SetName("VexelPreload");
    m_IntegrationSemaphore.Create();
    m_QueueSemaphore.Create();
    m_PerformDoneSemaphore.Create();
}

PreloadManager::~PreloadManager()
{
    Stop();
    m_PerformDoneSemaphore.Destroy();
    m_QueueSemaphore.Destroy();
    m_IntegrationSemaphore.Destroy();
}

int PreloadManager::GetIntegrationBudgetMilliseconds(int priority)
{
    switch (priority)
    {
        case kLowPriority: return 2;
        case kBelowNormalPriority: return 4;
        case kNormalPriority: return 10;
        case kHighPriority: return 50;
        default: return 4;
    }
}

bool PreloadManager::PausesBeforeEachStep(int deviceGeneration)
{
    // "iPhone2,1" and the models beginning "iPhone3,".
    return deviceGeneration == 3 || deviceGeneration == 8;
}

int PreloadManager::FindTopPriorityOperation(const OperationList& queue)
{
    int best = 0;
    for (int i = 1; i < static_cast<int>(queue.size()); ++i)
        if (queue[i]->GetPriority() > queue[best]->GetPriority())
            best = i;
    return best;
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    Mutex::AutoLock lock(m_QueueMutex);
    operation->Retain();
    m_Queue.push_back(operation);
    m_QueueSemaphore.Signal();
}

void* PreloadManager::Run(void* manager)
{
    static_cast<PreloadManager*>(manager)->Run();
    return nullptr;
}

void PreloadManager::Run()
{
    GetMemoryManager().SetTempAllocatorSize(kLoadingThreadTempMemorySize);
    if (gInstalledPreloadManagerHook != nullptr)
        gInstalledPreloadManagerHook->AttachThreadToScriptDomain(m_ScriptDomain);
    m_ScriptDomain = nullptr;

    while (!m_Quit.load())
    {
        m_QueueMutex.Lock();
        if (m_Queue.empty())
        {
            // Signals left from operations taken without waiting would
            // otherwise wake the thread once each for nothing.
            m_QueueSemaphore.Destroy();
            m_QueueSemaphore.Create();
            m_QueueMutex.Unlock();
            m_EmptyQueueWaits.fetch_add(1);
            m_QueueSemaphore.WaitForSignal();
            continue;
        }
        const int index = FindTopPriorityOperation(m_Queue);
        PreloadManagerOperation* operation = m_Queue[index];
        m_CurrentOperation = operation;
        m_Queue.erase(m_Queue.begin() + index);
        m_QueueMutex.Unlock();

        m_PerformMutex.Lock();
        operation->Perform();
        if (operation->HasIntegrateMainThread())
        {
            m_IntegrationOperation.store(operation);
            if (m_AwaitingPerform.exchange(false))
                m_PerformDoneSemaphore.Signal();
            m_PerformMutex.Unlock();
            // A signal with frees handed over comes before the one that
            // ends the integration.
            for (;;)
            {
                m_IntegrationSemaphore.WaitForSignal();
                MemoryManager::HeldFrees* frees = m_HandedFrees.exchange(nullptr);
                if (frees == nullptr)
                    break;
                MemoryManager::ReleaseHeldFrees(frees);
            }
            m_PerformMutex.Lock();
        }
        m_QueueMutex.Lock();
        m_FinishedOperations.push_back(operation);
        m_CurrentOperation = nullptr;
        m_QueueMutex.Unlock();
        m_PerformMutex.Unlock();
    }
}

void PreloadManager::UpdatePreloadingSingleStep(bool forceIntegration)
{
    PreloadManagerHook* const hook = gInstalledPreloadManagerHook;
    if (hook != nullptr && PausesBeforeEachStep(hook->GetDeviceGeneration()))
        Thread::Sleep(kSlowDevicePause);

    if (!IsRunning() && !m_Quit.load())
    {
        bool queued;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            queued = !m_Queue.empty();
        }
        if (queued)
        {
            m_ScriptDomain = hook != nullptr ? hook->GetScriptDomain() : nullptr;
            Thread::Run(static_cast<Thread::EntryFunction>(&PreloadManager::Run), this, kLoadingThreadStackSize,
                        kLoadingThreadProcessor);
            SetPriority(kBelowNormalPriority);
        }
    }

    if (hook != nullptr)
    {
        hook->IntegrateLoadedTextures();
        hook->UpdateProceduralMaterials(forceIntegration);
        hook->IntegrateThreadedObjects(GetIntegrationBudgetMilliseconds(GetPriority()) / 1000.0f);
    }

    const bool begunEarly = !forceIntegration && BeginCurrentIntegrationEarly();

    // An operation begun early completes now even if its activation was
    // held back meanwhile (a destroyed object's script may do that).
    PreloadManagerOperation* operation = m_IntegrationOperation.load();
    if (operation != nullptr && (forceIntegration || begunEarly || operation->GetAllowSceneActivation()))
    {
        m_IntegrationOperation.store(nullptr);
        operation->IntegrateMainThread();
        m_IntegrationSemaphore.Signal();
    }

    InvokeCoroutineCallbacks();
}

bool PreloadManager::BeginCurrentIntegrationEarly()
{
    // The operation in work stays retained until this thread releases it
    // among the finished ones, so it outlives this step.
    PreloadManagerOperation* operation;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        operation = m_CurrentOperation;
    }
    if (operation == nullptr || m_IntegrationOperation.load() != nullptr || !operation->HasIntegrateMainThread() ||
        !operation->GetAllowSceneActivation() || !operation->ShouldBeginIntegrationEarly())
        return false;
    // The early part (a scene unloaded) frees many blocks the loading
    // thread's allocations would contend with; they are held back until
    // the thread is done.
    MemoryManager::BeginDeferringFrees();
    operation->BeginIntegrationEarly();
    // What the early part did must not be seen by a frame before the rest
    // of the integration: the step waits here for the thread to finish
    // Perform. The thread waits for nothing from this thread once an
    // operation has asked to begin early.
    // The held frees are not released meanwhile: frees in the middle of
    // the read slow it down more than they gain. When Perform is done they
    // go to the loading thread, idle until the integration ends, so that
    // this thread completes the integration at once.
    // It sleeps until the thread signals the end of Perform, rather than
    // looking again and again: a poll's sleep, whatever its length, comes
    // on top of the wait, and a short one keeps waking this thread.
    for (;;)
    {
        m_AwaitingPerform.store(true);
        if (m_IntegrationOperation.load() == operation)
        {
            // When the thread took the flag its signal is on the way: it is
            // taken here, so that no wait later returns for it.
            if (!m_AwaitingPerform.exchange(false))
                m_PerformDoneSemaphore.WaitForSignal();
            break;
        }
        m_PerformDoneSemaphore.WaitForSignal();
    }
    if (MemoryManager::HeldFrees* rest = MemoryManager::EndDeferringFreesAndTake())
    {
        m_HandedFrees.store(rest);
        m_IntegrationSemaphore.Signal();
    }
    return true;
}

void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = operation->MustCompleteNextFrame() || mustComplete;
        if (m_CurrentOperation != nullptr)
            mustComplete = m_CurrentOperation->MustCompleteNextFrame() || mustComplete;
    }
    if (mustComplete)
        WaitForAllAsyncOperationsToComplete();
    else
        UpdatePreloadingSingleStep(false);
}

bool PreloadManager::WaitForAllAsyncOperationsToComplete(double timeoutSeconds)
{
    const double start = GetMonotonicTimeInSeconds();
    while (IsLoadingOrQueued())
    {
        if (GetMonotonicTimeInSeconds() - start >= timeoutSeconds)
        {
            char message[256];
            snprintf(message, sizeof(message),
                     "Asynchronous operations did not complete within %g seconds; an operation may be "
                     "waiting for scene activation that is never allowed.",
                     timeoutSeconds);
            ErrorString(message);
            return false;
        }
        UpdatePreloadingSingleStep(false);
        if (gLoadingWaitTurn != nullptr)
            gLoadingWaitTurn();
        if (gInstalledPreloadManagerHook == nullptr || !gInstalledPreloadManagerHook->HasThreadedObjectsToIntegrate())
            Thread::Sleep(kLevelLoadingLoopSleep);
    }
    return true;
}

bool PreloadManager::IsLoadingOrQueued()
{
    if (m_PerformMutex.IsLocked())
        return true;
    Mutex::AutoLock lock(m_QueueMutex);
    return m_CurrentOperation != nullptr || !m_Queue.empty();
}

void PreloadManager::InvokeCoroutineCallbacks()
{
    OperationList finished;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        finished.swap(m_FinishedOperations);
    }
    for (PreloadManagerOperation* operation : finished)
    {
        operation->InvokeCoroutine();
        operation->Release();
    }
}

void PreloadManager::Stop()
{
    m_Quit.store(true);
    while (IsRunning())
    {
        UpdatePreloadingSingleStep(true);
        {
            // Under the queue mutex: the thread re-creates this semaphore
            // under it when it finds the queue empty.
            Mutex::AutoLock lock(m_QueueMutex);
            m_QueueSemaphore.Signal();
        }
        Thread::Sleep(kStopPollSleep);
    }
    WaitForExit();
    InvokeCoroutineCallbacks();
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
        {
            operation->CleanupCoroutine();
            operation->Drop();
            operation->Release();
        }
        m_Queue.clear();
        m_FinishedOperations.clear();
    }
    m_ScriptDomain = nullptr;
    m_Quit.store(false);
}

PreloadManager& GetPreloadManager()
{
    if (gPreloadManager == nullptr)
        gPreloadManager = new PreloadManager();
    return *gPreloadManager;
}

void ReleasePreloadManager()
{
    delete gPreloadManager;
    gPreloadManager = nullptr;
}

void StopPreloadManager()
{
    if (gPreloadManager != nullptr)
        gPreloadManager->Stop();
}
