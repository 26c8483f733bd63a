// AsyncOperation: the engine's handle for work that finishes later, shared
// by reference counting between the engine and the script side and carrying
// the one coroutine that waits for it. PreloadManagerOperation adds what
// the loading thread needs: a priority, a done flag, a progress value and
// the four steps the preload manager drives.
#pragma once

#include <atomic>

#include "Runtime/BaseClasses/BaseObject.h"

class AsyncOperation
{
public:
    // Resumes the waiting coroutine of `object` (its behaviour).
    typedef void CoroutineCallback(Object* object, void* userData);
    typedef void CoroutineCleanup(void* userData);

    // One reference, the creator's. Operations are made with new and
    // deleted by the last Release.
    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual ~AsyncOperation() = default;
    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool) {}

    // Any thread.
    void Retain() { m_RefCount.fetch_add(1); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1) == 1)
            delete this;
    }
    int GetRefCount() const { return m_RefCount.load(); }

    // The waiter: main thread only. All null clears it.
    void SetCoroutineCallback(CoroutineCallback* callback, Object* object, void* userData,
                              CoroutineCleanup* cleanup);
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
    // Resumes the waiter when its behaviour is still alive, cleans it up
    // and empties the slot.
    void InvokeCoroutine();
    // Empties the slot without resuming the waiter.
    void CleanupCoroutine();

private:
    std::atomic<int> m_RefCount{1};
    CoroutineCallback* m_CoroutineCallback = nullptr;
    CoroutineCleanup* m_CoroutineCleanup = nullptr;
    void* m_UserData = nullptr;
    PPtr<Object> m_CoroutineBehaviour;
};

class PreloadManagerOperation : public AsyncOperation
{
public:
    int GetPriority() override { return m_Priority.load(); }
    void SetPriority(int priority) override { m_Priority.store(priority); }
    bool IsDone() override { return m_Done.load(); }
    float GetProgress() override { return m_Progress.load(); }

    // Loading thread.
    virtual void Perform() = 0;
    // Main thread, after Perform, when HasIntegrateMainThread.
    virtual bool IntegrateMainThread() = 0;
    virtual bool HasIntegrateMainThread() = 0;
    // Main thread, while Perform still runs and the operation may complete:
    // true when the part of IntegrateMainThread that needs nothing Perform
    // reads should run now, so that it overlaps the rest of Perform. The
    // manager then calls BeginIntegrationEarly and, in the same step, waits
    // for Perform and calls IntegrateMainThread.
    virtual bool ShouldBeginIntegrationEarly() { return false; }
    virtual void BeginIntegrationEarly() {}
    // True makes the next frame wait until every queued operation is done.
    virtual bool MustCompleteNextFrame() = 0;

    // The manager stopped with the operation still queued: it will never be
    // performed, and whoever waits on it (a screen that asks again while a
    // load is on its way) must not wait for ever.
    void Drop() { SetDone(true); }

protected:
    // Written by the thread that performs the operation, read anywhere;
    // the atomic store orders everything written before it.
    void SetDone(bool done) { m_Done.store(done); }
    void SetProgress(float progress) { m_Progress.store(progress); }

private:
    std::atomic<int> m_Priority{0};
    std::atomic<bool> m_Done{false};
    std::atomic<float> m_Progress{0.0f};
};
