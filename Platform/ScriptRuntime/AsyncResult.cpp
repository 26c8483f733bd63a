// Begun and ended delegate calls (see the header).
#include "Platform/ScriptRuntime/AsyncResult.h"

namespace vx
{
// Runs the delegate inside BeginDelegateInvoke and parks the outcome in a DelegateAsyncResult,
// which EndDelegateInvoke later checks and uses up. An end must therefore get the very delegate
// object that began the call, since the match is by address.
VX_REGISTER_CLASS(IAsyncResult, "System", kCoreLibraryName)
{
    VX_CLASS_FLAGS(kClassInterface | kClassAbstract);
    VX_METHOD(get_AsyncState);
    VX_METHOD(get_CompletedSynchronously);
    VX_METHOD(get_IsCompleted);
}

VX_REGISTER_CLASS(AsyncCallback, "System", kCoreLibraryName)
{
    VX_METHOD(Invoke);
}

VX_REGISTER_CLASS_NAMED(DelegateAsyncResult, "AsyncResult", "System.Runtime.Remoting.Messaging", kCoreLibraryName) {}

AsyncCallback::AsyncCallback(const Ref<ScriptObject>& target, const MethodInfo* method)
{
    Bind(target, method, {&IAsyncResult::StaticScriptClass()});
}

Ref<IAsyncResult> BeginDelegateInvoke(const Delegate& self, const std::vector<Ref<ScriptObject>>& arguments,
                                      const Ref<AsyncCallback>& callback, const Ref<ScriptObject>& state)
{
    Ref<DelegateAsyncResult> result = New<DelegateAsyncResult>();
    // Holding the delegate keeps it alive as long as the operation, so no other delegate can take
    // its address and pass the check at the end.
    result->m_Delegate = Ref<Delegate>(const_cast<Delegate*>(&self));
    result->m_State = state;
    try
    {
        self.DynamicInvoke(arguments);
    }
    catch (const Exception& thrown)
    {
        result->m_Thrown = thrown.Clone();
    }
    // Set before the callback runs, after a throw too, so a callback may itself end the operation.
    result->m_Completed = true;
    if (callback)
        callback->Invoke(result);
    return result;
}

void EndDelegateInvoke(const Delegate& self, const Ref<IAsyncResult>& result)
{
    if (result.IsNull())
        throw ArgumentNullException(String("result"));
    DelegateAsyncResult* operation = dynamic_cast<DelegateAsyncResult*>(result.Get());
    if (operation == nullptr || operation->m_Delegate.Get() != &self)
        throw ArgumentException(String("The IAsyncResult object provided does not match this delegate."));
    if (operation->m_Ended)
        throw InvalidOperationException(String("EndInvoke can only be called once for each asynchronous operation."));
    // Marked before the throw, so an end that raises the kept exception still counts as the one
    // allowed.
    operation->m_Ended = true;
    if (Ref<Exception> thrown = std::move(operation->m_Thrown))
        thrown->Throw();
}
}
