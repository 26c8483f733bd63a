// PlatformThread: creation, join and scheduling priority of engine threads
// over POSIX threads (see PlatformThread.h).
#include "Runtime/Threads/PlatformThread.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

static const ThreadSchedulingCalls kSystemSchedulingCalls = {
    pthread_getschedparam,
    pthread_setschedparam,
    sched_get_priority_min,
    sched_get_priority_max,
};

// Holds the table's address, not a copy, so a replacement table must stay alive for as long as it
// is set.
static std::atomic<const ThreadSchedulingCalls*> gSchedulingCalls{&kSystemSchedulingCalls};

void SetThreadSchedulingCalls(const ThreadSchedulingCalls* calls)
{
    gSchedulingCalls.store(calls ? calls : &kSystemSchedulingCalls);
}

bool PlatformThread::Create(Thread* thread, unsigned stackSize, int processor)
{
    m_Processor = processor;
    // Set before the thread starts: the thread reads it when it joins itself.
    m_HasThread = true;

    int result;
    if (stackSize != 0)
    {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, stackSize);
        result = pthread_create(&m_Thread, &attributes, Thread::RunThreadWrapper, thread);
        pthread_attr_destroy(&attributes);
    }
    else
    {
        result = pthread_create(&m_Thread, nullptr, Thread::RunThreadWrapper, thread);
    }
    if (result != 0)
    {
        char message[128];
        snprintf(message, sizeof(message), "Error creating thread: %d", result);
        ErrorString(message);
        m_HasThread = false;
        return false;
    }

    // The priority the system gave is read before anything changes it, because TargetPriority
    // later returns it for kNormalPriority.
    int policy;
    sched_param param;
    if (gSchedulingCalls.load()->getSchedParam(m_Thread, &policy, &param) == 0)
        m_DefaultPriority = param.sched_priority;

    // SetPriority only stores a priority while the thread is not running, so a choice made before
    // the start is applied here. kNormalPriority needs no call: the thread already has its
    // creation priority.
    if (thread->m_Priority != kNormalPriority)
        UpdatePriority(thread);
    return true;
}

void PlatformThread::Enter(const Thread* thread)
{
    ThreadHelper::SetThreadProcessor(pthread_self(), m_Processor);
    ThreadHelper::SetThreadName(pthread_self(), thread->m_Name);
}

bool PlatformThread::IsCurrentThread() const
{
    // The flag is tested first because m_Thread names no thread until one is created, nor after a
    // join or detach.
    return m_HasThread && pthread_equal(pthread_self(), m_Thread) != 0;
}

namespace
{
void ReportJoinError(int result)
{
    char message[64];
    snprintf(message, sizeof(message), "Error joining threads: %d", result);
    ErrorString(message);
}
}

void PlatformThread::Join(const Thread* thread)
{
    if (IsCurrentThread())
    {
        char message[256];
        snprintf(message, sizeof(message), "***Thread '%s' tried to join itself!***",
                 thread->m_Name ? thread->m_Name : "");
        ErrorString(message);
        // The join goes on and is refused as the system refuses a thread
        // that joins itself. The system is not asked: the thread sanitizer
        // takes a thread as joined even when its join fails, and the thread
        // is detached instead, so that the system reclaims it when it ends.
        ReportJoinError(EDEADLK);
        pthread_detach(m_Thread);
        m_HasThread = false;
        return;
    }
    // Nothing was started, or it was already joined or detached; a repeated WaitForExit therefore
    // ends here instead of joining a stale handle.
    if (!m_HasThread)
        return;

    const int result = pthread_join(m_Thread, nullptr);
    if (result != 0)
        ReportJoinError(result);
    // Cleared even when the join failed, so the handle is not used again.
    m_HasThread = false;
}

// With a range of 1 to 99 and a creation priority of 50, high gives 99, normal 50, below normal 1
// + 49 / 2 = 25 (integer division), and low 1.
int PlatformThread::TargetPriority(int priority, int minimum, int maximum, int defaultPriority)
{
    switch (priority)
    {
    case kHighPriority:
        return maximum;
    case kNormalPriority:
        return defaultPriority;
    case kBelowNormalPriority:
        return minimum + (defaultPriority - minimum) / 2;
    // Takes kLowPriority and also values outside the enumeration, such as 3.
    default:
        return minimum;
    }
}

void PlatformThread::UpdatePriority(const Thread* thread)
{
    if (!m_HasThread)
        return;
    // The table is loaded once, so the reads, the range and the final set all come from the same
    // one even if it is replaced meanwhile.
    const ThreadSchedulingCalls& calls = *gSchedulingCalls.load();

    int policy;
    sched_param param;
    if (calls.getSchedParam(m_Thread, &policy, &param) != 0)
    {
        ErrorString("pthread_getschedparam(m_Thread, &policy, &param)");
        return;
    }

    const int target = TargetPriority(thread->m_Priority, calls.priorityMin(policy),
                                      calls.priorityMax(policy), m_DefaultPriority);
    // Where the range is 0 to 0 and the creation priority is 0, each target is 0 and the system is
    // not asked to change anything.
    if (target == param.sched_priority)
        return;
    // Only the priority is changed; the policy goes back as it was read, which keeps the target
    // within the range it was computed from.
    param.sched_priority = target;
    if (calls.setSchedParam(m_Thread, policy, &param) != 0)
        ErrorString("pthread_setschedparam(m_Thread, policy, &param)");
}
