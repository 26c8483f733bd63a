// Callback arrays and the global callback table: fixed arrays of plain
// functions through which independent subsystems hook engine-wide events
// without the event's owner knowing them.
#pragma once

class CallbackArray
{
public:
    typedef void FunctionType();
    static constexpr int kMaxCallbacks = 6;

    // Stores function in the first empty slot; when all are taken the
    // registration is refused with an error.
    void Register(FunctionType* function);
    // Empties every slot that holds function.
    void Unregister(FunctionType* function);
    // Calls each registered function, slot 0 first.
    void Invoke();

private:
    FunctionType* m_Callbacks[kMaxCallbacks] = {};
};

// The engine-wide events (one table for the process), eight arrays by
// position; positions 3, 4, 6 and 7 are neither registered in nor invoked.
struct GlobalCallbacks
{
    // After a level has loaded and every object has been told so.
    CallbackArray afterLevelLoad;
    // Not invoked by the engine itself.
    CallbackArray afterScriptDomainReload;
    // After every object of an unloaded scene has been destroyed.
    CallbackArray didUnloadScene;
    CallbackArray unusedPosition3;
    CallbackArray unusedPosition4;
    // Once, at the end of the engine's graphics start-up.
    CallbackArray afterEngineGraphicsInit;
    CallbackArray unusedPosition6;
    CallbackArray unusedPosition7;

    static GlobalCallbacks& Get();
};
