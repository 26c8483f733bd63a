// Process-wide set-up and tear-down of engine modules. A module declares a
// static RegisterRuntimeInitializeAndCleanup object; its constructor, run
// during static initialisation, appends (order, initialise, clean-up) to one
// table. RuntimeInitialize runs the initialise functions sorted by order
// (smaller first); RuntimeCleanup runs the clean-up functions in exactly the
// reverse order.
#pragma once

class RegisterRuntimeInitializeAndCleanup
{
public:
    typedef void CallbackFunction();

    // The table holds this many entries; a registration beyond them is
    // refused with an error.
    static constexpr int kMaxEntries = 40;

    RegisterRuntimeInitializeAndCleanup(CallbackFunction* initialize, CallbackFunction* cleanup, int order = 0);

    // Sorts the table and runs every initialise function; entries registered
    // while this runs are run in the same pass, after the sorted ones.
    static void ExecuteInitializations();
    // Runs every clean-up function, last entry first.
    static void ExecuteCleanup();
    static int GetEntryCount();
    // Whether an entry holds exactly this pair of functions.
    static bool IsRegistered(CallbackFunction* initialize, CallbackFunction* cleanup);
};

// True between RuntimeInitialize and RuntimeCleanup.
extern bool g_RuntimeInitialized;

// The first engine call of the process: records the main thread and runs the
// registered initialise functions. A second call does nothing.
void RuntimeInitialize();
// The last engine call of the process: runs the clean-up functions and
// empties the current directory. Does nothing unless initialised.
void RuntimeCleanup();
