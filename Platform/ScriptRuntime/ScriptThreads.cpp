// Attached-thread records.
#include "Platform/ScriptRuntime/ScriptThreads.h"

#include <algorithm>
#include <vector>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

namespace vx
{
namespace
{
struct AttachedThreads
{
    Mutex mutex;
    std::vector<ScriptThread*> threads;
};

AttachedThreads& GetAttached()
{
    static AttachedThreads* attached = new AttachedThreads;
    return *attached;
}
}

ScriptThread* AttachCurrentThread()
{
    AttachedThreads& attached = GetAttached();
    Mutex::AutoLock lock(attached.mutex);
    ScriptThread* thread = new ScriptThread{pthread_self()};
    attached.threads.push_back(thread);
    return thread;
}

void DetachThread(ScriptThread* thread)
{
    AttachedThreads& attached = GetAttached();
    Mutex::AutoLock lock(attached.mutex);
    auto found = std::find(attached.threads.begin(), attached.threads.end(), thread);
    if (found == attached.threads.end())
        return;
    attached.threads.erase(found);
    delete thread;
}

bool IsCurrentThreadAttached()
{
    if (Thread::CurrentThreadIsMainThread())
        return true;
    AttachedThreads& attached = GetAttached();
    Mutex::AutoLock lock(attached.mutex);
    const pthread_t self = pthread_self();
    return std::any_of(attached.threads.begin(), attached.threads.end(),
                       [self](const ScriptThread* thread) { return pthread_equal(thread->thread, self) != 0; });
}
}
