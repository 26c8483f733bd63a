// Deferred releases. Script objects are reference counted, so letting go
// of the last reference runs the object's finalizer at once, and a
// finalizer may reach back into the engine (a coroutine handle hands its
// record back). Engine code that lets go of script objects while callers up
// its stack still use what a finalizer could free opens a ReleaseScope: the
// releases it defers run when the outermost scope of the thread closes.
//
// Deferred work runs in rounds: what it defers in turn waits for the next
// round, so a long chain of objects (a coroutine frame holding the next
// one's enumerator, thousands deep) comes apart in a loop, not by
// recursion. Threads that never open a scope (loading threads) release at
// once.
#pragma once

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace vx
{
class ReleaseScope
{
public:
    ReleaseScope();
    ~ReleaseScope();
    ReleaseScope(const ReleaseScope&) = delete;
    ReleaseScope& operator=(const ReleaseScope&) = delete;
};

// True while a scope is open on this thread.
bool IsReleaseDeferred();
// Lets go of the object's reference: at the end of the outermost scope, or
// at once when none is open.
void DeferRelease(Ref<ScriptObject> object);
// Calls call(data) at the end of the outermost scope, or at once.
void DeferCall(void (*call)(void*), void* data);
}
