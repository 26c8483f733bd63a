// Coroutine steps, scheduling by the yielded object, waits on other
// coroutines and on asynchronous operations, and release by reference count.
#include "Runtime/Scripting/Coroutine.h"

#include "Platform/ScriptRuntime/ReleaseScope.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/VexelEngine/YieldInstructions.h"

namespace
{
constexpr int kLogModePlain = kLogModeLog;
// Next frame, after the update and the late update.
constexpr int kModeNextFrame = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame;

// The script handle of a web request is a class of the script API above
// the bridge: it is known by its registered name, and its request is the
// native pointer that every natively owned script object carries. Only
// natively owned objects are looked up, so other yields cost no lookup.
bool IsWebRequestHandle(vx::ScriptObject& object)
{
    if (object.GetNativeOwner() == nullptr)
        return false;
    const vx::ScriptClass* requestClass = vx::ClassRegistry::FindClassByFullName("VexelEngine", "WWW");
    return requestClass != nullptr && object.GetScriptClass().IsSubclassOf(*requestClass);
}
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
    vx::ReleaseScope scope;
    std::vector<Coroutine*> waits;
    for (Coroutine* next = this; next != nullptr;)
        next = next->Step(waits);
    // The references of the waits that ended, innermost waiter first.
    for (auto wait = waits.rbegin(); wait != waits.rend(); ++wait)
        CleanupCoroutine(*wait);
}

Coroutine* Coroutine::Step(std::vector<Coroutine*>& waits)
{
    ++m_RefCount;
    ScriptingExceptionPtr exception;
    const bool more = InvokeMoveNext(&exception);

    const int count = m_RefCount;
    CleanupCoroutine(this);
    if (count == 1 || exception)
        return nullptr;
    if (!more)
    {
        Coroutine* waiting = m_ContinueWhenFinished;
        if (waiting == nullptr)
            return nullptr;
        // The wait's reference keeps the waiter while it steps.
        m_ContinueWhenFinished = nullptr;
        waiting->m_WaitingFor = nullptr;
        waits.push_back(waiting);
        return waiting->m_Behaviour != nullptr ? waiting : nullptr;
    }
    if (m_Behaviour == nullptr || !ProcessCoroutineCurrent())
        return nullptr;
    // Continued at once, as the continuation callback would.
    if (m_Behaviour != nullptr)
        return this;
    DebugStringToFile("Coroutine continue failure", 0, "", 0, kLogModeError, 0);
    return nullptr;
}

bool Coroutine::ProcessCoroutineCurrent()
{
    ScriptingInvocation invocation(m_Current);
    invocation.object = m_CoroutineEnumerator;
    invocation.objectInstanceIDContextForException = m_Behaviour->GetInstanceID();
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr yielded = invocation.Invoke(&exception);
    if (exception)
        return false;
    if (yielded)
        return HandleIEnumerableCurrentReturnValue(std::move(yielded));
    Schedule(0.0f, kModeNextFrame);
    return false;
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

bool Coroutine::HandleIEnumerableCurrentReturnValue(ScriptingObjectPtr yielded)
{
    vx::ScriptObject* object = yielded.Get();
    if (auto* wait = dynamic_cast<VexelEngine::WaitForSeconds*>(object))
    {
        Schedule(wait->m_Seconds, kModeNextFrame);
        return false;
    }
    if (dynamic_cast<VexelEngine::WaitForFixedUpdate*>(object) != nullptr)
    {
        Schedule(0.0f, DelayedCallManager::kRunFixedFrameRate);
        return false;
    }
    if (dynamic_cast<VexelEngine::WaitForEndOfFrame*>(object) != nullptr)
    {
        Schedule(-1.0f, DelayedCallManager::kEndOfFrame);
        return false;
    }
    if (auto* handle = dynamic_cast<VexelEngine::Coroutine*>(object))
    {
        Coroutine* other = handle->m_Ptr;
        // An ended coroutine: the next step follows at once.
        if (other == nullptr || other->m_DoneRunning)
            return true;
        if (other->m_ContinueWhenFinished != nullptr)
        {
            DebugStringToFile("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine "
                              "can wait for another coroutine!",
                              0, "", 0, kLogModePlain, m_Behaviour->GetInstanceID());
            return false;
        }
        ++m_RefCount;
        other->m_ContinueWhenFinished = this;
        m_WaitingFor = other;
        return false;
    }
    if (object != nullptr && IsWebRequestHandle(*object))
    {
        // Resumed from the request's poll once it is done; a disposed
        // handle has no request, and nothing resumes the coroutine.
        if (WWW* request = static_cast<WWW*>(object->GetNativeOwner()->m_Ptr))
        {
            ++m_RefCount;
            request->CallWhenDone(&Coroutine::ContinueCoroutine, m_Behaviour, this, &Coroutine::CleanupCoroutine);
        }
        return false;
    }
    if (auto* operationHandle = dynamic_cast<VexelEngine::AsyncOperation*>(object))
    {
        if (AsyncOperation* operation = operationHandle->m_Ptr)
        {
            ++m_RefCount;
            if (operation->IsDone())
            {
                ScheduleWithoutReference(0.0f, kModeNextFrame);
                return false;
            }
            if (!operation->HasCoroutineCallback())
            {
                operation->SetCoroutineCallback(&Coroutine::ContinueCoroutine, m_Behaviour, this,
                                                &Coroutine::CleanupCoroutine);
                m_AsyncOperation = operation;
                operation->Retain();
                return false;
            }
            DebugStringToFile("This asynchronous operation is already being yielded from another coroutine. An "
                              "asynchronous operation can only be yielded once.",
                              0, "", 0, kLogModeError, 0);
            ScheduleWithoutReference(0.0f, kModeNextFrame);
            return false;
        }
    }
    Schedule(0.0f, kModeNextFrame);
    return false;
}

void Coroutine::ContinueCoroutine(Object* object, void* userData)
{
    vx::ReleaseScope scope;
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
    vx::ReleaseScope scope;
    // A waiter whose wait held its last reference ends next, in this loop.
    for (Coroutine* coroutine = static_cast<Coroutine*>(userData); coroutine != nullptr;)
    {
        if (--coroutine->m_RefCount > 0)
            return;
        coroutine->m_InCleanup = true;
        coroutine->m_DoneRunning = true;
        Coroutine* waiting = coroutine->m_ContinueWhenFinished;
        if (waiting != nullptr)
        {
            coroutine->m_ContinueWhenFinished = nullptr;
            waiting->m_WaitingFor = nullptr;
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
        vx::DeferRelease(std::move(coroutine->m_CoroutineEnumerator));
        coroutine->m_InCleanup = false;
        if (!coroutine->m_IsReferencedByScript)
            delete coroutine;
        coroutine = waiting;
    }
}

void Coroutine::CleanupCoroutineGC(Coroutine* coroutine)
{
    if (!coroutine->m_IsReferencedByScript)
        return;
    if (coroutine->m_RefCount > 0 || coroutine->m_InCleanup)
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
