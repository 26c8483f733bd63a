// Callback arrays and the global callback table.
#include "Runtime/Core/Callbacks.h"

#include "Runtime/Utilities/LogAssert.h"

// A function registered twice holds two slots and runs twice.
void CallbackArray::Register(FunctionType* function)
{
    for (FunctionType*& slot : m_Callbacks)
    {
        if (slot == nullptr)
        {
            slot = function;
            return;
        }
    }
    ErrorString("Callback array is full; the callback is not registered");
}

void CallbackArray::Unregister(FunctionType* function)
{
    // Emptied slots leave gaps that the next registration fills, so call order can differ from
    // registration order.
    for (FunctionType*& slot : m_Callbacks)
    {
        if (slot == function)
            slot = nullptr;
    }
}

void CallbackArray::Invoke()
{
    // Slots are read as reached, so a callback may unregister itself here.
    for (FunctionType* slot : m_Callbacks)
    {
        if (slot != nullptr)
            slot();
    }
}

GlobalCallbacks& GlobalCallbacks::Get()
{
    static GlobalCallbacks callbacks;
    return callbacks;
}
