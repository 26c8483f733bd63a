// The waiting coroutine of an AsyncOperation (see AsyncOperation.h).
#include "Runtime/Misc/AsyncOperation.h"

void AsyncOperation::SetCoroutineCallback(CoroutineCallback* callback, Object* object, void* userData,
                                          CoroutineCleanup* cleanup)
{
    m_CoroutineCallback = callback;
    m_CoroutineBehaviour = PPtr<Object>(object);
    m_UserData = userData;
    m_CoroutineCleanup = cleanup;
}

void AsyncOperation::InvokeCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    // Cleared first: the callback may yield this operation again or drop
    // the last reference through its cleanup.
    CoroutineCallback* callback = m_CoroutineCallback;
    CoroutineCleanup* cleanup = m_CoroutineCleanup;
    void* userData = m_UserData;
    Object* behaviour = m_CoroutineBehaviour;
    SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
    if (behaviour != nullptr)
        callback(behaviour, userData);
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::CleanupCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    CoroutineCleanup* cleanup = m_CoroutineCleanup;
    void* userData = m_UserData;
    SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
    if (cleanup != nullptr)
        cleanup(userData);
}
