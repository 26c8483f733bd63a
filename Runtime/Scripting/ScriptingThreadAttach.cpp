// The four-slot attach table.
#include "Runtime/Scripting/ScriptingThreadAttach.h"

#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

namespace
{
struct AttachSlot
{
    pthread_t thread = 0;
    ScriptingThreadPtr scriptingThread = nullptr;
    int count = 0;
};

const int kAttachSlotCount = 4;

struct AttachTable
{
    Mutex mutex;
    AttachSlot slots[kAttachSlotCount];
};

AttachTable& GetAttachTable()
{
    static AttachTable table;
    return table;
}
}

pthread_t AttachScriptingThread(ScriptingDomainPtr domain)
{
    AttachTable& table = GetAttachTable();
    Mutex::AutoLock lock(table.mutex);
    const pthread_t self = pthread_self();
    // The thread's own slot first, wherever it is: a free slot before it
    // (one left by another thread) must not become a second one.
    AttachSlot* vacant = nullptr;
    for (AttachSlot& slot : table.slots)
    {
        if (slot.thread != 0 && pthread_equal(slot.thread, self))
        {
            ++slot.count;
            return slot.thread;
        }
        if (slot.thread == 0 && vacant == nullptr)
            vacant = &slot;
    }
    if (vacant == nullptr)
        return 0;
    vacant->thread = self;
    vacant->scriptingThread = scripting_thread_attach(domain);
    vacant->count = 1;
    return vacant->thread;
}

bool DetachScriptingThread(ScriptingThreadPtr)
{
    AttachTable& table = GetAttachTable();
    Mutex::AutoLock lock(table.mutex);
    const pthread_t self = pthread_self();
    for (AttachSlot& slot : table.slots)
    {
        if (slot.thread == 0 || !pthread_equal(slot.thread, self))
            continue;
        if (--slot.count == 0)
        {
            scripting_thread_detach(slot.scriptingThread);
            slot = AttachSlot();
        }
        return true;
    }
    return false;
}

bool AttachThreadForScriptCode(ScriptingDomainPtr domain, bool& tookSlot)
{
    tookSlot = false;
    if (Thread::CurrentThreadIsMainThread())
        return true;
    tookSlot = AttachScriptingThread(domain) != 0;
    return tookSlot;
}

ScopedThreadAttach::ScopedThreadAttach(ScriptingDomainPtr domain)
{
    m_Attached = AttachThreadForScriptCode(domain, m_TookSlot);
}

ScopedThreadAttach::~ScopedThreadAttach()
{
    if (m_TookSlot)
        DetachScriptingThread(nullptr);
}
