// Thread and ThreadHelper (see Thread.h).
#include "Runtime/Threads/Thread.h"

#include <cerrno>
#include <cmath>
#include <ctime>

#include "Runtime/Allocator/MemoryManager.h"

pthread_t Thread::mainThreadId = pthread_self();

void Thread::Run(EntryFunction entry, void* userData, unsigned stackSize, int processor)
{
    // Clears a request left from an earlier run, which would otherwise end the new one at once.
    m_QuitRequested.store(false);
    m_UserData = userData;
    m_EntryPoint = entry;
    // Set before the thread exists: a short entry function may finish and store false before
    // Create returns, and a later store of true would then stick.
    m_Running.store(true);
    if (!m_Thread.Create(this, stackSize, processor))
        m_Running.store(false);
}

void* Thread::RunThreadWrapper(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    GetMemoryManager().ThreadInitialize(0);
    thread->m_Thread.Enter(thread);
    void* result = thread->m_EntryPoint(thread->m_UserData);
    thread->m_Running.store(false);  // sequentially consistent: a full barrier
    GetMemoryManager().ThreadCleanup();
    thread->m_Thread.Exit();
    return result;
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        m_QuitRequested.store(true);
    m_Thread.Join(this);
    m_Running.store(false);
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (m_Priority == priority)
        return;
    // Stored first because UpdatePriority reads it from the thread; when not running, Create
    // applies it at the next start.
    m_Priority = priority;
    if (IsRunning())
        m_Thread.UpdatePriority(this);
}

void Thread::Sleep(double seconds)
{
    ThreadHelper::Sleep(seconds);
}

namespace ThreadHelper
{
void Sleep(double seconds)
{
    // For 2.25 seconds this gives 2 whole seconds and 250000 microseconds, passed on as 250000000
    // nanoseconds, since tv_nsec must stay below one second.
    const float wholeSeconds = std::floor(static_cast<float>(seconds));
    const long microseconds = static_cast<long>((seconds - wholeSeconds) * 1000000.0);
    timespec request;
    request.tv_sec = static_cast<time_t>(wholeSeconds);
    request.tv_nsec = microseconds * 1000;
    nanosleep(&request, nullptr);
}

void SetThreadName(pthread_t, const char*) {}
void SetThreadProcessor(pthread_t, int) {}
}
