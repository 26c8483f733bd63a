// Argument checks of the invokable calls and the invocation pass of the
// call list.
#include "ScriptAPI/VexelEngine/InvokableCall.h"

#include <algorithm>

namespace VexelEngine
{
namespace Events
{
// Checks and runs the listeners of events. A call with parameters goes through InvokeChecked,
// which tests the array's length, then each argument's class, then whether the delegate may run,
// and only then calls it. InvokableCallList keeps persistent and run-time calls apart and copies
// both into one work list, m_ExecutingCalls, for a pass. Removal finds its calls through Find,
// which rests on the identity comparison in FindIn.
const char* const kEventsNamespace = "VexelEngine.Events";

VX_REGISTER_CLASS(BaseInvokableCall, kEventsNamespace, vx::kEngineAssemblyName) { VX_CLASS_FLAGS(vx::kClassAbstract); }
VX_REGISTER_CLASS(InvokableCallList, kEventsNamespace, vx::kEngineAssemblyName) {}

namespace
{
void ReplaceAll(std::string& text, const std::string& placeholder, const std::string& value)
{
    // The search goes on behind the inserted value, so a value that itself contains the
    // placeholder is not replaced again and the loop ends.
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}
}

// Derived constructors run this before they build their delegate, so a null target or function
// throws before a delegate is bound to it.
BaseInvokableCall::BaseInvokableCall(const vx::Ref<vx::ScriptObject>& target, const vx::MethodInfo* function)
{
    if (!target)
        throw vx::ArgumentNullException(vx::String("target"));
    if (function == nullptr)
        throw vx::ArgumentNullException(vx::String("function"));
}

void BaseInvokableCall::ThrowOnInvalidArg(const vx::Ref<vx::ScriptObject>& arg, const vx::ScriptClass& expected)
{
    if (!arg)
        return;
    const vx::ScriptClass& actual = arg->GetScriptClass();
    // A value type needs the identical class record, so a boxed integer does not pass for a float;
    // a reference type also takes instances of derived classes.
    const bool fits = expected.IsValueType() ? &actual == &expected : vx::IsAssignableFrom(expected, actual);
    if (fits)
        return;
    std::string message = "Passed argument 'args[0]' is of the wrong type. Type:{0} Expected:{1}";
    ReplaceAll(message, "{0}", vx::PrintedTypeName(actual));
    ReplaceAll(message, "{1}", vx::PrintedTypeName(expected));
    throw vx::ArgumentException(vx::String(message));
}

bool BaseInvokableCall::AllowInvoke(const vx::Ref<vx::Delegate>& delegate)
{
    return delegate->GetMethod()->isStatic || delegate->GetTarget();
}

void BaseInvokableCall::InvokeChecked(const vx::Ref<vx::Delegate>& delegate, const vx::Ref<ObjectArray>& args,
                                      std::initializer_list<const vx::ScriptClass*> expected)
{
    // The length must match exactly: with two expected classes, an array of one or of three
    // throws.
    const int count = int(expected.size());
    if (args->Length() != count)
        throw vx::ArgumentException(
            vx::String("Passed argument 'args' is invalid size. Expected size is " + std::to_string(count)));
    std::vector<vx::Ref<vx::ScriptObject>> arguments;
    int index = 0;
    for (const vx::ScriptClass* type : expected)
    {
        // The index moves on only in the next line, so the element checked is the element passed.
        ThrowOnInvalidArg((*args)[index], *type);
        arguments.push_back((*args)[index++]);
    }
    // All arguments have been checked by now, so a wrong one throws even when the delegate would
    // not run. An instance method with a null target is skipped without an error.
    if (AllowInvoke(delegate))
        delegate->DynamicInvoke(arguments);
}

bool BaseInvokableCall::FindIn(const vx::Ref<vx::Delegate>& delegate, const vx::Ref<vx::ScriptObject>& targetObj,
                               const vx::MethodInfo* method)
{
    // Both sides are compared by address. Two null targets match, so a delegate without a target
    // is found by passing a null targetObj.
    return delegate->GetTarget().Get() == targetObj.Get() && delegate->GetMethod() == method;
}

// Only the address of argumentType is kept, so the class record must outlive this call. The
// argument's class is not tested here.
CachedInvokableCall<vx::Ref<vx::ScriptObject>>::CachedInvokableCall(const vx::Ref<vx::ScriptObject>& target,
                                                                   const vx::MethodInfo* theFunction,
                                                                   const vx::ScriptClass& argumentType,
                                                                   const vx::Ref<vx::ScriptObject>& argument)
    : BaseInvokableCall(target, theFunction),
      Delegate(vx::New<vx::RuntimeDelegate>(target, theFunction, std::vector<const vx::ScriptClass*>{&argumentType})),
      m_Arg1(vx::New<ObjectArray>(1)),
      m_ArgumentType(&argumentType)
{
    (*m_Arg1)[0] = argument;
}

void CachedInvokableCall<vx::Ref<vx::ScriptObject>>::Invoke(const vx::Ref<ObjectArray>&)
{
    // The event's own arguments are ignored. The stored one is checked on each call, so an object
    // of the wrong class throws here and not at construction.
    InvokeChecked(Delegate, m_Arg1, {m_ArgumentType});
}

bool CachedInvokableCall<vx::Ref<vx::ScriptObject>>::Find(const vx::Ref<vx::ScriptObject>& targetObj,
                                                          const vx::MethodInfo* method) const
{
    return FindIn(Delegate, targetObj, method);
}

void InvokableCallList::RemoveListener(const vx::Ref<vx::ScriptObject>& targetObj, const vx::MethodInfo* method)
{
    // Matches are collected before the list changes, so a Find that throws leaves it whole. A
    // running pass is not affected, because it works on its own copy.
    std::vector<vx::Ref<BaseInvokableCall>> toRemove;
    for (const vx::Ref<BaseInvokableCall>& call : m_RuntimeCalls)
        if (call->Find(targetObj, method))
            toRemove.push_back(call);
    std::erase_if(m_RuntimeCalls, [&](const vx::Ref<BaseInvokableCall>& call) {
        return std::find(toRemove.begin(), toRemove.end(), call) != toRemove.end();
    });
}

void InvokableCallList::Invoke(const vx::Ref<ObjectArray>& parameters)
{
    m_ExecutingCalls.insert(m_ExecutingCalls.end(), m_PersistentCalls.begin(), m_PersistentCalls.end());
    m_ExecutingCalls.insert(m_ExecutingCalls.end(), m_RuntimeCalls.begin(), m_RuntimeCalls.end());
    // A listener may invoke this list again, which appends to and empties
    // the work list: the length is read anew and the call held while it runs.
    for (size_t i = 0; i < m_ExecutingCalls.size(); ++i)
    {
        const vx::Ref<BaseInvokableCall> call = m_ExecutingCalls[i];
        call->Invoke(parameters);
    }
    // This also ends an enclosing pass: once a nested pass has cleared the list, the outer index
    // is no longer below the size. The nested pass starts at index 0 and so has already gone
    // through the outer one's remaining calls.
    m_ExecutingCalls.clear();
}
}
}
