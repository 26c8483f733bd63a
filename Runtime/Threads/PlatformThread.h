// PlatformThread: the POSIX side of an engine Thread (handle, the priority
// the system gave the thread at creation, the processor asked for), and the
// scheduling calls its priority code makes. Those calls can be replaced so
// that the priority arithmetic can be checked against a policy with a real
// priority range; the default policy on Linux has none (minimum = maximum = 0).
#pragma once

#include <pthread.h>
#include <sched.h>

class Thread;

enum ThreadPriority
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

struct ThreadSchedulingCalls
{
    int (*getSchedParam)(pthread_t thread, int* policy, sched_param* param);
    int (*setSchedParam)(pthread_t thread, int policy, const sched_param* param);
    int (*priorityMin)(int policy);
    int (*priorityMax)(int policy);
};

// Null restores the system's calls. Set it while no engine thread changes
// its priority.
void SetThreadSchedulingCalls(const ThreadSchedulingCalls* calls);

class PlatformThread
{
public:
    // Starts the thread running Thread::RunThreadWrapper on `thread`, with a
    // stack of stackSize bytes (0: the system default). False when the system
    // could not start it (logged).
    bool Create(Thread* thread, unsigned stackSize, int processor);
    // Asks for the stored processor and names the thread; both have no
    // effect on this platform. Runs on the new thread.
    void Enter(const Thread* thread);
    void Exit() {}
    void Join(const Thread* thread);
    void UpdatePriority(const Thread* thread);
    bool IsCurrentThread() const;

    // The scheduling priority that `priority` asks for under a policy whose
    // range is [minimum, maximum], given the thread's creation priority.
    static int TargetPriority(int priority, int minimum, int maximum, int defaultPriority);

    static pthread_t GetCurrentThreadID() { return pthread_self(); }

private:
    pthread_t m_Thread{};
    bool m_HasThread = false;
    int m_DefaultPriority = 0;
    int m_Processor = -1;
};
