// Thread: an engine thread over POSIX threads. Every engine thread gets its
// temporary-memory stack from the memory manager before its entry function
// runs and gives it back afterwards. ThreadHelper holds the per-thread
// helpers (sleep, name, processor).
#pragma once

#include <atomic>
#include <pthread.h>

#include "Runtime/Threads/PlatformThread.h"

class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    Thread() = default;
    // Does nothing: a thread must be joined (WaitForExit) before it goes.
    ~Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts entry(userData) on a new thread; stackSize 0 is the system
    // default, processor -1 any processor.
    void Run(EntryFunction entry, void* userData, unsigned stackSize = 0, int processor = -1);
    // Optionally asks the thread to quit, then joins it.
    void WaitForExit(bool signalQuit = true);

    bool IsRunning() const { return m_Running.load(); }
    // Entry functions that loop end when this turns true.
    bool IsQuitSignaled() const { return m_QuitRequested.load(); }

    void SetPriority(ThreadPriority priority);
    ThreadPriority GetPriority() const { return m_Priority; }
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    static void Sleep(double seconds);
    static pthread_t GetCurrentThreadID() { return PlatformThread::GetCurrentThreadID(); }

    // The id of the main thread: stored during static initialisation and again
    // by runtime initialisation on the calling thread.
    static pthread_t mainThreadId;
    static bool CurrentThreadIsMainThread() { return pthread_equal(pthread_self(), mainThreadId) != 0; }

private:
    friend class PlatformThread;
    static void* RunThreadWrapper(void* thread);

    PlatformThread m_Thread;
    void* m_UserData = nullptr;
    EntryFunction m_EntryPoint = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_QuitRequested{false};
    ThreadPriority m_Priority = kNormalPriority;
    const char* m_Name = nullptr;
};

namespace ThreadHelper
{
// Sleeps the calling thread: the whole seconds and the rest in microseconds.
void Sleep(double seconds);
// Neither has an effect on this platform.
void SetThreadName(pthread_t thread, const char* name);
void SetThreadProcessor(pthread_t thread, int processor);
}
