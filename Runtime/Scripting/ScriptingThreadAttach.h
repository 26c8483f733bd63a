// Counted attach of native threads that must run script code: a table of
// four slots {thread, runtime record, use count} under one mutex. The main
// thread is attached from start-up and never takes a slot.
#pragma once

#include <pthread.h>

#include "Runtime/Scripting/ScriptingTypes.h"

// The slot's thread id, or 0 when all four slots belong to other threads
// (the thread then stays detached).
pthread_t AttachScriptingThread(ScriptingDomainPtr domain);
// Acts on the calling thread; false when it holds no slot.
bool DetachScriptingThread(ScriptingThreadPtr thread);

// Whether the calling thread may run script code, attaching it when it is
// not the main thread; tookSlot says whether DetachScriptingThread is owed.
bool AttachThreadForScriptCode(ScriptingDomainPtr domain, bool& tookSlot);

class ScopedThreadAttach
{
public:
    explicit ScopedThreadAttach(ScriptingDomainPtr domain);
    ~ScopedThreadAttach();
    ScopedThreadAttach(const ScopedThreadAttach&) = delete;
    ScopedThreadAttach& operator=(const ScopedThreadAttach&) = delete;

    // False when the table was full: the caller must not run script code.
    bool IsAttached() const { return m_Attached; }

private:
    bool m_Attached = false;
    bool m_TookSlot = false;
};
