// The runtime's table of initialise and clean-up functions, and the process
// start and end of the engine runtime that run it.
#include "Runtime/Utilities/InitializeAndCleanup.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct OrderedCallback
{
    int order;
    RegisterRuntimeInitializeAndCleanup::CallbackFunction* initialize;
    RegisterRuntimeInitializeAndCleanup::CallbackFunction* cleanup;
};

// Zero-initialised static storage: usable from any static constructor.
OrderedCallback gEntries[RegisterRuntimeInitializeAndCleanup::kMaxEntries];
int gEntryCount;
}

bool g_RuntimeInitialized = false;

RegisterRuntimeInitializeAndCleanup::RegisterRuntimeInitializeAndCleanup(CallbackFunction* initialize,
                                                                         CallbackFunction* cleanup, int order)
{
    if (gEntryCount >= kMaxEntries)
    {
        ErrorString("Too many runtime initialise and clean-up registrations; the registration is ignored");
        return;
    }
    gEntries[gEntryCount++] = {order, initialize, cleanup};
}

int RegisterRuntimeInitializeAndCleanup::GetEntryCount()
{
    return gEntryCount;
}

bool RegisterRuntimeInitializeAndCleanup::IsRegistered(CallbackFunction* initialize, CallbackFunction* cleanup)
{
    for (int i = 0; i < gEntryCount; ++i)
        if (gEntries[i].initialize == initialize && gEntries[i].cleanup == cleanup)
            return true;
    return false;
}

void RegisterRuntimeInitializeAndCleanup::ExecuteInitializations()
{
    if (gEntryCount == 0)
        return;
    // Entries of one order keep the order they registered in (a file
    // registers what its later entries use first), and so clean up in
    // reverse of it.
    std::stable_sort(gEntries, gEntries + gEntryCount,
                     [](const OrderedCallback& a, const OrderedCallback& b) { return a.order < b.order; });
    // gEntryCount is read again on every step: an initialise function may
    // register further entries, which then run in this pass.
    for (int i = 0; i < gEntryCount; ++i)
    {
        if (gEntries[i].initialize != nullptr)
            gEntries[i].initialize();
    }
}

void RegisterRuntimeInitializeAndCleanup::ExecuteCleanup()
{
    const int count = gEntryCount;
    for (int i = count - 1; i >= 0; --i)
    {
        if (gEntries[i].cleanup != nullptr)
            gEntries[i].cleanup();
    }
}

void RuntimeInitialize()
{
    if (g_RuntimeInitialized)
        return;
    Thread::mainThreadId = pthread_self();
    g_RuntimeInitialized = true;
    GetMemoryManager().StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    atexit(RuntimeCleanup);
}

void RuntimeCleanup()
{
    if (!g_RuntimeInitialized)
        return;
    g_RuntimeInitialized = false;
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    File::CleanupClass();
    GetMemoryManager().FrameMaintenance(true);
    GetMemoryManager().StaticDestroy();
}
