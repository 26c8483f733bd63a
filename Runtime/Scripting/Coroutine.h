// Coroutine: the native record of a running script coroutine. It is owned
// by reference counts (the starter, each step, each scheduled continuation,
// each wait) and linked into its component's list of active coroutines; its
// steps are resumed from the delayed-call passes by the kind of object the
// script yielded.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/LinkedList.h"

class AsyncOperation;
class MonoBehaviour;
class Object;

class Coroutine
{
public:
    Coroutine() : m_Link(this) {}
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    // One step: MoveNext, then scheduling by what was yielded.
    void Run();

    // Delayed-call callback and clean-up.
    static void ContinueCoroutine(Object* object, void* userData);
    static void CleanupCoroutine(void* userData);
    // The script handle of the record was finalized.
    static void CleanupCoroutineGC(Coroutine* coroutine);
    static bool CompareCoroutineEnumerator(void* callUserData, void* enumerator);
    static bool CompareCoroutineDirect(void* callUserData, void* coroutine);

    bool IsInList() const { return m_Link.IsInList(); }
    bool IsDoneRunning() const { return m_DoneRunning; }
    int GetRefCount() const { return m_RefCount; }

private:
    friend class MonoBehaviour;
    // True only when MoveNext returned true without an exception.
    bool InvokeMoveNext(ScriptingExceptionPtr* exception);
    void ProcessCoroutineCurrent();
    void HandleIEnumerableCurrentReturnValue(ScriptingObjectPtr yielded);
    // Holds one more reference and schedules ContinueCoroutine.
    void Schedule(float delay, int mode);
    void ScheduleWithoutReference(float delay, int mode);

    ListNode<Coroutine> m_Link;
    ScriptingObjectPtr m_CoroutineEnumerator;  // keeps the enumerator alive
    ScriptingMethodPtr m_CoroutineMethod = nullptr;
    ScriptingMethodPtr m_MoveNext = nullptr;
    ScriptingMethodPtr m_Current = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
    int32_t m_RefCount = 0;
    bool m_IsReferencedByScript = false;
    bool m_DoneRunning = false;
    Coroutine* m_ContinueWhenFinished = nullptr;
    Coroutine* m_WaitingFor = nullptr;
    AsyncOperation* m_AsyncOperation = nullptr;
};

typedef List<ListNode<Coroutine>> CoroutineList;
