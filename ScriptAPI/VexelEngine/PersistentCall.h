// The stored listeners of events (namespace VexelEngine.Events): a target,
// a method name, the mode that fixes the method's parameters and an
// optional fixed argument, kept with the scene and turned into callable
// objects when the event first needs them.
#pragma once

#include <cstdint>

#include "ScriptAPI/VexelEngine/InvokableCall.h"

namespace VexelEngine
{
namespace Events
{
class VexelEventBase;

enum class PersistentListenerMode : int32_t
{
    EventDefined = 0,
    Void = 1,
    Object = 2,
    Int = 3,
    Float = 4,
    String = 5,
    Bool = 6,
};

enum class VexelEventCallState : int32_t
{
    Off = 0,
    EditorAndRuntime = 1,
    RuntimeOnly = 2,
};

// The fixed argument of a stored call. The fields are filled by the
// serializer through the class's registered fields.
class ArgumentCache final : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(ArgumentCache, vx::ScriptObject)
    ArgumentCache() = default;

    const vx::Ref<vx::ScriptObject>& vexelObjectArgument() const { return m_ObjectArgument; }
    const vx::String& vexelObjectArgumentAssemblyTypeName() const { return m_ObjectArgumentAssemblyTypeName; }
    int32_t intArgument() const { return m_IntArgument; }
    float floatArgument() const { return m_FloatArgument; }
    const vx::String& stringArgument() const { return m_StringArgument; }
    bool boolArgument() const { return m_BoolArgument; }

private:
    vx::Ref<vx::ScriptObject> m_ObjectArgument;  // an engine Object
    vx::String m_ObjectArgumentAssemblyTypeName;
    int32_t m_IntArgument = 0;
    float m_FloatArgument = 0.0f;
    vx::String m_StringArgument;
    bool m_BoolArgument = false;
};

class PersistentCall final : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(PersistentCall, vx::ScriptObject)
    PersistentCall();

    const vx::Ref<vx::ScriptObject>& target() const { return m_Target; }
    const vx::String& methodName() const { return m_MethodName; }
    PersistentListenerMode mode() const { return PersistentListenerMode(m_Mode); }
    const vx::Ref<ArgumentCache>& arguments() const { return m_Arguments; }

    // A live engine object as target and a method name that is not empty.
    bool IsValid() const;
    // The callable form of this call, or null when its state is Off, the
    // event is null, the method is not found or the mode is unknown.
    vx::Ref<BaseInvokableCall> GetRuntimeCall(VexelEventBase* theEvent) const;
    // The call of mode Object: the fixed object (null when it is a live
    // object of a type the stored type name rules out) for the method.
    static vx::Ref<BaseInvokableCall> GetObjectCall(const vx::Ref<vx::ScriptObject>& target,
                                                    const vx::MethodInfo* method,
                                                    const vx::Ref<ArgumentCache>& arguments);
    // The type named by the stored type name, else the engine's Object.
    static const vx::ScriptClass& ResolveArgumentType(const ArgumentCache& arguments);

private:
    vx::Ref<vx::ScriptObject> m_Target;  // an engine Object
    vx::String m_MethodName;
    int32_t m_Mode = int32_t(PersistentListenerMode::EventDefined);
    vx::Ref<ArgumentCache> m_Arguments;
    int32_t m_CallState = int32_t(VexelEventCallState::RuntimeOnly);
};

class PersistentCallGroup final : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(PersistentCallGroup, vx::ScriptObject)
    PersistentCallGroup();

    // Appends the callable form of every valid stored call, in stored
    // order, to the list's persistent calls.
    void Initialize(InvokableCallList& invokableList, VexelEventBase& vexelEventBase) const;

    const vx::Ref<vx::List<vx::Ref<PersistentCall>>>& Calls() const { return m_Calls; }

private:
    vx::Ref<vx::List<vx::Ref<PersistentCall>>> m_Calls;
};
}
}
