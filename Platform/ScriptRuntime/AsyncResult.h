// The asynchronous form of delegate calls: BeginInvoke and EndInvoke of the
// delegate types. Script code runs on the main thread only, so a begun
// call runs at once on the calling thread and hands back an operation that
// has already completed (CompletedSynchronously); what the call threw is
// kept and raised by EndInvoke, the way an asynchronous call reports it.
#pragma once

#include <vector>

#include "Platform/ScriptRuntime/Delegate.h"

namespace vx
{
// System.IAsyncResult: the state of an asynchronous operation.
class IAsyncResult : public ScriptObject
{
    VX_SCRIPT_CLASS(IAsyncResult, ScriptObject)
    // The object the caller passed to BeginInvoke.
    virtual Ref<ScriptObject> get_AsyncState() const = 0;
    virtual bool get_CompletedSynchronously() const = 0;
    virtual bool get_IsCompleted() const = 0;
};

// System.AsyncCallback: told when an asynchronous operation has completed.
class AsyncCallback final : public MulticastDelegate
{
    VX_SCRIPT_CLASS(AsyncCallback, MulticastDelegate)
    AsyncCallback() = default;
    AsyncCallback(const Ref<ScriptObject>& target, const MethodInfo* method);

    void Invoke(const Ref<IAsyncResult>& result) const { DynamicInvoke({result}); }
};

// The operation of one BeginInvoke.
class DelegateAsyncResult final : public IAsyncResult
{
    VX_SCRIPT_CLASS(DelegateAsyncResult, IAsyncResult)
    DelegateAsyncResult() = default;

    Ref<ScriptObject> get_AsyncState() const override { return m_State; }
    bool get_CompletedSynchronously() const override { return true; }
    bool get_IsCompleted() const override { return m_Completed; }

private:
    friend Ref<IAsyncResult> BeginDelegateInvoke(const Delegate&, const std::vector<Ref<ScriptObject>>&,
                                                 const Ref<AsyncCallback>&, const Ref<ScriptObject>&);
    friend void EndDelegateInvoke(const Delegate&, const Ref<IAsyncResult>&);

    Ref<Delegate> m_Delegate;
    Ref<ScriptObject> m_State;
    Ref<Exception> m_Thrown;
    bool m_Completed = false;
    bool m_Ended = false;
};

// Calls the delegate with the arguments, keeps what it throws, then tells
// the callback (when there is one). What the callback throws leaves
// BeginInvoke.
Ref<IAsyncResult> BeginDelegateInvoke(const Delegate& self, const std::vector<Ref<ScriptObject>>& arguments,
                                      const Ref<AsyncCallback>& callback, const Ref<ScriptObject>& state);
// Raises what the begun call threw. A null result raises
// ArgumentNullException, the operation of another delegate
// ArgumentException, and a second end of one operation
// InvalidOperationException.
void EndDelegateInvoke(const Delegate& self, const Ref<IAsyncResult>& result);
}
