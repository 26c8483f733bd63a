// Coroutine: the native record of a running script coroutine. It is owned
// by reference counts (the starter, each step, each scheduled continuation,
// each wait) and linked into its component's list of active coroutines; its
// steps are resumed from the delayed-call passes by the kind of object the
// script yielded.
//
// Steps that follow at once (a waiter resumed when the coroutine it waits
// for ends, a coroutine yielding one that has already ended) run in a loop,
// and a chain of waiters is released in a loop, so neither goes deeper into
// the native stack however long the chain. Enumerators are let go of at the
// end of the outermost engine call (ReleaseScope.h): their finalizers may
// release other records, never one that clean-up is still using.
#pragma once

#include <cstdint>
#include <vector>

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
    // One step; the coroutine to step next, at once, or null. Waiters that
    // step next go into waits, whose references the caller drops after.
    Coroutine* Step(std::vector<Coroutine*>& waits);
    // True when the next step follows at once.
    bool ProcessCoroutineCurrent();
    bool HandleIEnumerableCurrentReturnValue(ScriptingObjectPtr yielded);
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
    bool m_InCleanup = false;  // a finalizer must leave the freeing to the clean-up
    Coroutine* m_ContinueWhenFinished = nullptr;
    Coroutine* m_WaitingFor = nullptr;
    AsyncOperation* m_AsyncOperation = nullptr;
};

typedef List<ListNode<Coroutine>> CoroutineList;
