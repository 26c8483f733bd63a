// The runtime's record of native threads that may run script code. The
// main thread counts as attached from start-up.
#pragma once

#include <pthread.h>

namespace vx
{
struct ScriptThread
{
    pthread_t thread;
};

// Attaches the calling thread; the record stays valid until detached.
ScriptThread* AttachCurrentThread();
void DetachThread(ScriptThread* thread);
bool IsCurrentThreadAttached();
}
