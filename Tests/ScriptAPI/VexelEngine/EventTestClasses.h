// Script classes that event tests listen with: a stand-in for the engine's
// Object (a script wrapper whose liveness the test sets), listeners that
// record every call, and an event whose delegate creation can be refused.
#pragma once

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "ScriptAPI/VexelEngine/VexelEvent.h"

namespace eventtest
{
// Every listener call, as "name.Method(arguments)".
std::vector<std::string>& Calls();

class EngineObject : public vx::ScriptWrapper
{
    VX_SCRIPT_CLASS(EngineObject, vx::ScriptWrapper)
    explicit EngineObject(std::string name = "object") : m_Name(std::move(name)) { SetAlive(true); }

    // A bound wrapper is alive; an unbound one with instance id 0 is gone.
    void SetAlive(bool alive) { m_VexelRuntimeReferenceData.cachedPtr = alive ? this : nullptr; }
    const std::string& Name() const { return m_Name; }

private:
    std::string m_Name;
};

// Another engine class, for argument types named by the stored data.
class Texture : public EngineObject
{
    VX_SCRIPT_CLASS(Texture, EngineObject)
    using EngineObject::EngineObject;
};

class BaseListener : public EngineObject
{
    VX_SCRIPT_CLASS(BaseListener, EngineObject)
    using EngineObject::EngineObject;
    void OnCount(int32_t value);

private:
    void Hidden();
};

class Listener : public BaseListener
{
    VX_SCRIPT_CLASS(Listener, BaseListener)
    using BaseListener::BaseListener;

    void OnVoid();
    void OnInt(int32_t value);
    void OnFloat(float value);
    void OnString(vx::String value);
    void OnBool(bool value);
    void OnObject(vx::Ref<EngineObject> value);
    void OnTexture(vx::Ref<Texture> value);
    void OnPair(float first, int32_t second);
    void OnThrow();
    static void OnStatic();
    // Declared only with a non-primitive parameter: an int request is
    // rejected here and the base's OnCount(int) is taken.
    void OnCount(vx::Ref<vx::ScriptObject> value);
    // Only with a string parameter.
    void OnlyText(vx::String value);
};

// An event of one float whose own calls are refused for one method name.
class RefusingEvent : public VexelEngine::Events::VexelEvent<float>
{
    VX_SCRIPT_CLASS(RefusingEvent, VexelEngine::Events::VexelEvent<float>)
    vx::Ref<VexelEngine::Events::BaseInvokableCall> GetDelegate(const vx::Ref<vx::ScriptObject>& target,
                                                                const vx::MethodInfo* theFunction) override;
    std::string refusedMethod;
};

// A game's own event class.
class ScoreEvent : public VexelEngine::Events::VexelEvent<int32_t>
{
    VX_SCRIPT_CLASS(ScoreEvent, VexelEngine::Events::VexelEvent<int32_t>)
};

const vx::MethodInfo* MethodOf(const vx::ScriptClass& klass, const char* name, int parameterCount);

// Writes a registered field as the serializer does.
template <class T>
void SetField(vx::ScriptObject& object, const char* name, const T& value)
{
    const vx::FieldInfo* field = nullptr;
    for (const vx::ScriptClass* klass = &object.GetScriptClass(); klass != nullptr && field == nullptr; klass = klass->parent)
        field = klass->FindField(name);
    if (field == nullptr)
        throw std::runtime_error(std::string("no field ") + name);
    *static_cast<T*>(field->address(static_cast<vx::ScriptObject*>(&object))) = value;
}

// Appends a stored call to the event's persistent calls.
vx::Ref<VexelEngine::Events::PersistentCall> AddStoredCall(VexelEngine::Events::VexelEventBase& event,
                                                           const vx::Ref<vx::ScriptObject>& target, const char* method,
                                                           VexelEngine::Events::PersistentListenerMode mode);
}
