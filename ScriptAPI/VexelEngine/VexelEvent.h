// Events (namespace VexelEngine.Events): a serializable field of a script
// class that other objects listen to, through stored persistent calls and
// run-time listeners. Invoke runs the persistent calls, then the run-time
// listeners; the persistent calls are looked up by name once, at the first
// invocation after construction or deserialization.
#pragma once

#include <string>
#include <vector>

#include "ScriptAPI/VexelEngine/PersistentCall.h"

namespace VexelEngine
{
// The engine's interface ISerializationCallbackReceiver: the serializer of
// script objects calls OnBeforeSerialize on an object of a class that
// implements it before writing the object, and OnAfterDeserialize once it
// has read it. Its methods run the object's own implementation.
const vx::ScriptClass& ISerializationCallbackReceiverClass();

namespace Events
{
class VexelEventBase : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(VexelEventBase, vx::ScriptObject)
    VexelEventBase();

    // Serialization callbacks: the serializer of script objects calls the
    // first before writing the event and the second once it has read it.
    void OnBeforeSerialize();
    void OnAfterDeserialize();

    // The method with the event's own parameter list, and a call of the
    // event's own arity.
    virtual const vx::MethodInfo* FindMethod_Impl(const vx::String& name, const vx::Ref<vx::ScriptObject>& targetObj) = 0;
    virtual vx::Ref<BaseInvokableCall> GetDelegate(const vx::Ref<vx::ScriptObject>& target,
                                                   const vx::MethodInfo* theFunction) = 0;

    const vx::MethodInfo* FindMethod(const PersistentCall& call);
    const vx::MethodInfo* FindMethod(const vx::String& name, const vx::Ref<vx::ScriptObject>& listener,
                                     PersistentListenerMode mode, const vx::ScriptClass* argumentType);
    // The instance method, public or not, of the object's class or the
    // nearest base below System.Object, whose parameters take the types and
    // agree with them in being primitive; null when none.
    static const vx::MethodInfo* GetValidMethodInfo(const vx::Ref<vx::ScriptObject>& obj, const vx::String& functionName,
                                                    const std::vector<const vx::ScriptClass*>& argumentTypes);

    void DirtyPersistentCalls();
    void RebuildPersistentCallsIfNeeded();
    void AddCall(const vx::Ref<BaseInvokableCall>& call);
    void RemoveListener(const vx::Ref<vx::ScriptObject>& targetObj, const vx::MethodInfo* method);
    void Invoke(const vx::Ref<ObjectArray>& parameters);

    // The run-time type as printed, a space, and its full name.
    std::string ToString() const;

    const vx::Ref<InvokableCallList>& Calls() const { return m_Calls; }
    const vx::Ref<PersistentCallGroup>& PersistentCalls() const { return m_PersistentCalls; }
    // The stored type name; before the first serialization callback, the
    // run-time type's assembly-qualified name.
    vx::String TypeName() const;
    bool CallsDirty() const { return m_CallsDirty; }

private:
    void StoreTypeName();

    vx::Ref<InvokableCallList> m_Calls;
    vx::Ref<PersistentCallGroup> m_PersistentCalls;
    vx::String m_TypeName;
    bool m_CallsDirty = true;
};

template <class... T>
class VexelEvent : public VexelEventBase
{
    static_assert(sizeof...(T) <= 4, "at most four arguments");
    VX_EVENTS_GENERIC_CLASS(VexelEvent, VexelEventBase, "VexelEvent", T...)

    VexelEvent() : m_InvokeArray(vx::New<ObjectArray>(int(sizeof...(T)))) {}

    const vx::MethodInfo* FindMethod_Impl(const vx::String& name, const vx::Ref<vx::ScriptObject>& targetObj) override
    {
        return GetValidMethodInfo(targetObj, name, {&vx::ClassOf<T>()...});
    }
    vx::Ref<BaseInvokableCall> GetDelegate(const vx::Ref<vx::ScriptObject>& target,
                                           const vx::MethodInfo* theFunction) override
    {
        return vx::New<InvokableCall<T...>>(target, theFunction);
    }

    using VexelEventBase::Invoke;
    using VexelEventBase::RemoveListener;

    void Invoke()
        requires(sizeof...(T) == 0)
    {
        VexelEventBase::Invoke(m_InvokeArray);
    }

    void AddListener(const vx::Ref<VexelAction<T...>>& call)
        requires(sizeof...(T) == 1)
    {
        AddCall(GetDelegate(call));
    }
    // A null delegate raises the null-reference exception.
    void RemoveListener(const vx::Ref<VexelAction<T...>>& call)
        requires(sizeof...(T) == 1)
    {
        VexelEventBase::RemoveListener(call->GetTarget(), call->GetMethod());
    }
    // The value is stored in the event's one argument array, which every
    // invocation reuses.
    void Invoke(const T&... value)
        requires(sizeof...(T) == 1)
    {
        (*m_InvokeArray)[0] = vx::BoxArgument(value...);
        VexelEventBase::Invoke(m_InvokeArray);
    }

    // The run-time listener call of an action.
    static vx::Ref<BaseInvokableCall> GetDelegate(const vx::Ref<VexelAction<T...>>& action)
        requires(sizeof...(T) == 1)
    {
        return vx::New<InvokableCall<T...>>(action);
    }

private:
    vx::Ref<ObjectArray> m_InvokeArray;
};
}
}
