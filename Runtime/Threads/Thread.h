// Engine threads over POSIX threads. Every engine thread gets its
// temporary-memory stack from the memory manager before its entry function
// runs and gives it back afterwards.
#pragma once

#include <pthread.h>

class Thread
{
public:
    // The id of the main thread: stored during static initialisation and again
    // by runtime initialisation on the calling thread.
    static pthread_t mainThreadId;

    static pthread_t GetCurrentThreadID() { return pthread_self(); }
    static bool CurrentThreadIsMainThread() { return pthread_equal(pthread_self(), mainThreadId) != 0; }
};
