// The callable listeners of events (namespace VexelEngine.Events): the
// delegate types VexelAction, the calls that check an argument array and
// call one delegate (InvokableCall of 0 to 4 arguments), the calls with a
// fixed argument (CachedInvokableCall), and the list that one event
// invokes in passes.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/AsyncResult.h"
#include "Platform/ScriptRuntime/Delegate.h"

namespace VexelEngine
{
namespace Events
{
using ObjectArray = vx::Array<vx::Ref<vx::ScriptObject>>;

extern const char* const kEventsNamespace;

// The class of a closed generic type of this namespace, made on first use
// ("Name`N[Arg1,...]"; the plain name without arguments).
template <class Self, class... T>
const vx::ScriptClass& GenericEventsClass(const char* name, const vx::ScriptClass& (*parent)())
{
    struct Definition
    {
        vx::ScriptClass klass;
        Definition(const char* className, const vx::ScriptClass& base)
        {
            if constexpr (sizeof...(T) == 0)
            {
                klass.name = className;
                klass.nameSpace = kEventsNamespace;
                klass.parent = &base;
                vx::AddClassToRegistry(klass, vx::kEngineAssemblyName);
            }
            else
                vx::InitClosedGenericClass(klass, className, kEventsNamespace, base, {&vx::ClassOf<T>()...},
                                           vx::kEngineAssemblyName, 0);
        }
    };
    static const Definition definition(name, parent());
    return definition.klass;
}

#define VX_EVENTS_GENERIC_CLASS(Class, Base, Name, ...)                                                      \
public:                                                                                                   \
    using Super = Base;                                                                                   \
    static const ::vx::ScriptClass& StaticScriptClass()                                                   \
    {                                                                                                     \
        return GenericEventsClass<Class, __VA_ARGS__>(Name, &Base::StaticScriptClass);                        \
    }                                                                                                     \
    const ::vx::ScriptClass& GetScriptClass() const override { return StaticScriptClass(); }

// The delegate types of listeners: no result, the type arguments as
// parameters. A delegate made from a target and a method binds it once.
template <class... T>
class VexelAction final : public vx::MulticastDelegate
{
    static_assert(sizeof...(T) <= 4, "at most four arguments");
    VX_EVENTS_GENERIC_CLASS(VexelAction, vx::MulticastDelegate, "VexelAction", T...)

    VexelAction() = default;
    VexelAction(const vx::Ref<vx::ScriptObject>& target, const vx::MethodInfo* method)
    {
        Bind(target, method, {&vx::ClassOf<T>()...});
    }

    void Invoke(const T&... arguments) const { DynamicInvoke({vx::BoxArgument(arguments)...}); }
    // The asynchronous form: the call is made at once (script code runs on
    // the main thread) and EndInvoke raises what it threw.
    vx::Ref<vx::IAsyncResult> BeginInvoke(const T&... arguments, const vx::Ref<vx::AsyncCallback>& callback,
                                          const vx::Ref<vx::ScriptObject>& object) const
    {
        return vx::BeginDelegateInvoke(*this, {vx::BoxArgument(arguments)...}, callback, object);
    }
    void EndInvoke(const vx::Ref<vx::IAsyncResult>& result) const { vx::EndDelegateInvoke(*this, result); }

    // Calls first's parts, then second's; a null side gives the other.
    static vx::Ref<VexelAction> Combine(const vx::Ref<VexelAction>& first, const vx::Ref<VexelAction>& second)
    {
        return Combined(first, second);
    }
};

class BaseInvokableCall : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(BaseInvokableCall, vx::ScriptObject)
    BaseInvokableCall() = default;
    // ArgumentNullException for "target", else for "function".
    BaseInvokableCall(const vx::Ref<vx::ScriptObject>& target, const vx::MethodInfo* function);

    virtual void Invoke(const vx::Ref<ObjectArray>& args) = 0;
    // True when the delegate's target is this very object and its method
    // this very method.
    virtual bool Find(const vx::Ref<vx::ScriptObject>& targetObj, const vx::MethodInfo* method) const = 0;

    // Accepts null and an instance of the class (for a value type: a boxed
    // value of exactly that type); otherwise ArgumentException.
    static void ThrowOnInvalidArg(const vx::Ref<vx::ScriptObject>& arg, const vx::ScriptClass& expected);
    template <class T>
    static void ThrowOnInvalidArg(const vx::Ref<vx::ScriptObject>& arg)
    {
        ThrowOnInvalidArg(arg, vx::ClassOf<T>());
    }
    // True when the delegate's method is static or its target is not a null
    // reference (a destroyed engine object is not one).
    static bool AllowInvoke(const vx::Ref<vx::Delegate>& delegate);

protected:
    // The checked call of a delegate with an argument array of exactly the
    // expected classes.
    static void InvokeChecked(const vx::Ref<vx::Delegate>& delegate, const vx::Ref<ObjectArray>& args,
                              std::initializer_list<const vx::ScriptClass*> expected);
    static bool FindIn(const vx::Ref<vx::Delegate>& delegate, const vx::Ref<vx::ScriptObject>& targetObj,
                       const vx::MethodInfo* method);
};

template <class... T>
class InvokableCall : public BaseInvokableCall
{
    static_assert(sizeof...(T) <= 4, "at most four arguments");
    VX_EVENTS_GENERIC_CLASS(InvokableCall, BaseInvokableCall, "InvokableCall", T...)

    InvokableCall(const vx::Ref<vx::ScriptObject>& target, const vx::MethodInfo* theFunction)
        : BaseInvokableCall(target, theFunction), Delegate(vx::New<VexelAction<T...>>(target, theFunction))
    {
    }
    // A run-time listener: no checks, a null callback included.
    explicit InvokableCall(vx::Ref<VexelAction<T...>> callback)
        requires(sizeof...(T) == 1)
        : Delegate(std::move(callback))
    {
    }

    // The parameterless call ignores the arguments.
    void Invoke(const vx::Ref<ObjectArray>& args) override
    {
        if constexpr (sizeof...(T) == 0)
        {
            if (AllowInvoke(Delegate))
                Delegate->Invoke();
        }
        else
            InvokeChecked(Delegate, args, {&vx::ClassOf<T>()...});
    }
    bool Find(const vx::Ref<vx::ScriptObject>& targetObj, const vx::MethodInfo* method) const override
    {
        return FindIn(Delegate, targetObj, method);
    }

    vx::Ref<VexelAction<T...>> Delegate;
};

// A call that always passes its fixed argument, whatever the event's.
template <class T>
class CachedInvokableCall final : public InvokableCall<T>
{
    VX_EVENTS_GENERIC_CLASS(CachedInvokableCall, InvokableCall<T>, "CachedInvokableCall", T)

    CachedInvokableCall(const vx::Ref<vx::ScriptObject>& target, const vx::MethodInfo* theFunction, const T& argument)
        : InvokableCall<T>(target, theFunction), m_Arg1(vx::New<ObjectArray>(1))
    {
        (*m_Arg1)[0] = vx::BoxArgument(argument);
    }

    void Invoke(const vx::Ref<ObjectArray>&) override { InvokableCall<T>::Invoke(m_Arg1); }

    vx::Ref<ObjectArray> m_Arg1;
};

// The fixed-argument call closed over an object type found at run time:
// the method takes one parameter of that type and always receives the
// stored object.
template <>
class CachedInvokableCall<vx::Ref<vx::ScriptObject>> final : public BaseInvokableCall
{
public:
    using Super = BaseInvokableCall;
    static const vx::ScriptClass& StaticScriptClass()
    {
        return GenericEventsClass<CachedInvokableCall, vx::Ref<vx::ScriptObject>>("CachedInvokableCall",
                                                                                &BaseInvokableCall::StaticScriptClass);
    }
    const vx::ScriptClass& GetScriptClass() const override { return StaticScriptClass(); }

    CachedInvokableCall(const vx::Ref<vx::ScriptObject>& target, const vx::MethodInfo* theFunction,
                        const vx::ScriptClass& argumentType, const vx::Ref<vx::ScriptObject>& argument);

    void Invoke(const vx::Ref<ObjectArray>&) override;
    bool Find(const vx::Ref<vx::ScriptObject>& targetObj, const vx::MethodInfo* method) const override;

    const vx::ScriptClass& GetArgumentType() const { return *m_ArgumentType; }

    vx::Ref<vx::RuntimeDelegate> Delegate;
    vx::Ref<ObjectArray> m_Arg1;

private:
    const vx::ScriptClass* m_ArgumentType;
};

// The listeners of one event: the calls built from its stored persistent
// calls, the run-time listeners, and the work list of the running pass.
class InvokableCallList final : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(InvokableCallList, vx::ScriptObject)
    InvokableCallList() = default;

    void AddPersistentInvokableCall(const vx::Ref<BaseInvokableCall>& call) { m_PersistentCalls.push_back(call); }
    // No null test, no duplicate test.
    void AddListener(const vx::Ref<BaseInvokableCall>& call) { m_RuntimeCalls.push_back(call); }
    // Removes every run-time listener calling this target's method;
    // persistent calls stay.
    void RemoveListener(const vx::Ref<vx::ScriptObject>& targetObj, const vx::MethodInfo* method);
    void ClearPersistent() { m_PersistentCalls.clear(); }
    // One pass: persistent calls, then run-time listeners, as they stood
    // when the pass began. A throw leaves the pass at once and leaves its
    // remaining work in the list, ahead of the next pass's.
    void Invoke(const vx::Ref<ObjectArray>& parameters);

    const std::vector<vx::Ref<BaseInvokableCall>>& PersistentCalls() const { return m_PersistentCalls; }
    const std::vector<vx::Ref<BaseInvokableCall>>& RuntimeCalls() const { return m_RuntimeCalls; }
    const std::vector<vx::Ref<BaseInvokableCall>>& ExecutingCalls() const { return m_ExecutingCalls; }

private:
    std::vector<vx::Ref<BaseInvokableCall>> m_PersistentCalls;
    std::vector<vx::Ref<BaseInvokableCall>> m_RuntimeCalls;
    std::vector<vx::Ref<BaseInvokableCall>> m_ExecutingCalls;
};
}
}
