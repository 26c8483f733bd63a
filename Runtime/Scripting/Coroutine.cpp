// Coroutine steps, scheduling by the yielded object, waits on other
// coroutines and on asynchronous operations, and release by reference count.
#include "Runtime/Scripting/Coroutine.h"

#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/VexelEngine/YieldInstructions.h"

namespace
{
constexpr int kLogModePlain = kLogModeLog;
// Next frame, after the update and the late update.
constexpr int kModeNextFrame = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame;
}

bool Coroutine::InvokeMoveNext(ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(m_MoveNext);
    invocation.object = m_CoroutineEnumerator;
    invocation.objectInstanceIDContextForException = m_Behaviour != nullptr ? m_Behaviour->GetInstanceID() : 0;
    const bool more = invocation.Invoke<bool>(exception);
    return more && !*exception;
}

void Coroutine::Run()
{
    ++m_RefCount;
    ScriptingExceptionPtr exception;
    const bool more = InvokeMoveNext(&exception);

    const int count = m_RefCount;
    CleanupCoroutine(this);
    if (count == 1 || exception)
        return;
    if (!more)
    {
        if (Coroutine* waiting = m_ContinueWhenFinished)
        {
            m_ContinueWhenFinished = nullptr;
            waiting->m_WaitingFor = nullptr;
            if (waiting->m_Behaviour != nullptr)
                waiting->Run();
            CleanupCoroutine(waiting);
        }
        return;
    }
    if (m_Behaviour != nullptr)
        ProcessCoroutineCurrent();
}

void Coroutine::ProcessCoroutineCurrent()
{
    ScriptingInvocation invocation(m_Current);
    invocation.object = m_CoroutineEnumerator;
    invocation.objectInstanceIDContextForException = m_Behaviour->GetInstanceID();
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr yielded = invocation.Invoke(&exception);
    if (exception)
        return;
    if (!yielded)
        Schedule(0.0f, kModeNextFrame);
    else
        HandleIEnumerableCurrentReturnValue(std::move(yielded));
}

void Coroutine::Schedule(float delay, int mode)
{
    ++m_RefCount;
    ScheduleWithoutReference(delay, mode);
}

void Coroutine::ScheduleWithoutReference(float delay, int mode)
{
    CallDelayed(&Coroutine::ContinueCoroutine, PPtr<Object>(m_Behaviour), delay, this, 0.0f,
                &Coroutine::CleanupCoroutine, mode);
}

void Coroutine::HandleIEnumerableCurrentReturnValue(ScriptingObjectPtr yielded)
{
    vx::ScriptObject* object = yielded.Get();
    if (auto* wait = dynamic_cast<VexelEngine::WaitForSeconds*>(object))
    {
        Schedule(wait->m_Seconds, kModeNextFrame);
        return;
    }
    if (dynamic_cast<VexelEngine::WaitForFixedUpdate*>(object) != nullptr)
    {
        Schedule(0.0f, DelayedCallManager::kRunFixedFrameRate);
        return;
    }
    if (dynamic_cast<VexelEngine::WaitForEndOfFrame*>(object) != nullptr)
    {
        Schedule(-1.0f, DelayedCallManager::kEndOfFrame);
        return;
    }
    if (auto* handle = dynamic_cast<VexelEngine::Coroutine*>(object))
    {
        Coroutine* other = handle->m_Ptr;
        if (other == nullptr || other->m_DoneRunning)
        {
            ContinueCoroutine(m_Behaviour, this);
            return;
        }
        if (other->m_ContinueWhenFinished != nullptr)
        {
            DebugStringToFile("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine "
                              "can wait for another coroutine!",
                              0, "", 0, kLogModePlain, m_Behaviour->GetInstanceID());
            return;
        }
        ++m_RefCount;
        other->m_ContinueWhenFinished = this;
        m_WaitingFor = other;
        return;
    }
    if (auto* operationHandle = dynamic_cast<VexelEngine::AsyncOperation*>(object))
    {
        if (AsyncOperation* operation = operationHandle->m_Ptr)
        {
            ++m_RefCount;
            if (operation->IsDone())
            {
                ScheduleWithoutReference(0.0f, kModeNextFrame);
                return;
            }
            if (!operation->HasCoroutineCallback())
            {
                operation->SetCoroutineCallback(&Coroutine::ContinueCoroutine, m_Behaviour, this,
                                                &Coroutine::CleanupCoroutine);
                m_AsyncOperation = operation;
                operation->Retain();
                return;
            }
            DebugStringToFile("This asynchronous operation is already being yielded from another coroutine. An "
                              "asynchronous operation can only be yielded once.",
                              0, "", 0, kLogModeError, 0);
            ScheduleWithoutReference(0.0f, kModeNextFrame);
            return;
        }
    }
    Schedule(0.0f, kModeNextFrame);
}

void Coroutine::ContinueCoroutine(Object* object, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // A completed operation has emptied its slot before calling: the wait
    // is over, so the coroutine lets go of the operation before it goes on
    // (and may wait on another one).
    if (AsyncOperation* operation = coroutine->m_AsyncOperation)
    {
        coroutine->m_AsyncOperation = nullptr;
        operation->Release();
    }
    if (object != nullptr && object == coroutine->m_Behaviour)
        coroutine->Run();
    else
        DebugStringToFile("Coroutine continue failure", 0, "", 0, kLogModeError, 0);
}

void Coroutine::CleanupCoroutine(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (--coroutine->m_RefCount > 0)
        return;
    coroutine->m_DoneRunning = true;
    if (Coroutine* waiting = coroutine->m_ContinueWhenFinished)
    {
        coroutine->m_ContinueWhenFinished = nullptr;
        waiting->m_WaitingFor = nullptr;
        CleanupCoroutine(waiting);
    }
    if (Coroutine* waitedFor = coroutine->m_WaitingFor)
    {
        waitedFor->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitingFor = nullptr;
    }
    coroutine->m_Link.RemoveFromList();
    if (AsyncOperation* operation = coroutine->m_AsyncOperation)
    {
        coroutine->m_AsyncOperation = nullptr;
        operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    coroutine->m_CoroutineEnumerator = ScriptingObjectPtr();
    if (!coroutine->m_IsReferencedByScript)
        delete coroutine;
}

void Coroutine::CleanupCoroutineGC(Coroutine* coroutine)
{
    if (!coroutine->m_IsReferencedByScript)
        return;
    if (coroutine->m_RefCount > 0)
    {
        coroutine->m_IsReferencedByScript = false;
        return;
    }
    if (coroutine->IsInList())
    {
        DebugStringToFile("coroutine->IsInList()", 0, "", 0, kLogModeError, 0);
        coroutine->m_Link.RemoveFromList();
    }
    delete coroutine;
}

bool Coroutine::CompareCoroutineEnumerator(void* callUserData, void* enumerator)
{
    Coroutine* coroutine = static_cast<Coroutine*>(callUserData);
    return coroutine->m_CoroutineEnumerator && coroutine->m_CoroutineEnumerator.Get() == enumerator;
}

bool Coroutine::CompareCoroutineDirect(void* callUserData, void* coroutine) { return callUserData == coroutine; }
