// VexelEngine.SetupCoroutine: how the engine calls a script method by name
// when a message argument does not fit the method's parameter. The method
// is looked up among public and non-public methods by the runtime's member
// lookup and the argument converted by its binder. The engine's own code
// names the methods; names from outside the program must never reach it.
#pragma once

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/SystemType.h"

namespace VexelEngine
{
// Which members the lookup sees and what it does with them.
enum BindingFlags : int32_t
{
    BindingFlags_Instance = 4,
    BindingFlags_Static = 8,
    BindingFlags_Public = 16,
    BindingFlags_NonPublic = 32,
    BindingFlags_InvokeMethod = 256,
};

// Raised by the lookup when no method of the name accepts the arguments.
// Scripts see it as System.MissingMethodException.
class MissingMethodException : public vx::Exception
{
    VX_SCRIPT_CLASS(MissingMethodException, vx::Exception)
    using vx::Exception::Exception;
    vx::Ref<vx::Exception> Clone() const override { return vx::New<MissingMethodException>(*this); }
    [[noreturn]] void Throw() const override { throw *this; }
};

class SetupCoroutine : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(SetupCoroutine, vx::ScriptObject)

    // Calls the instance method `name` of behaviour's class (or a base)
    // with variable as its one argument, or without arguments when variable
    // is null; its result. A null behaviour raises the null-reference
    // exception; a method that throws lets its exception through.
    static vx::Ref<vx::ScriptObject> InvokeMember(vx::Ref<vx::ScriptObject> behaviour, vx::String name,
                                                  vx::Ref<vx::ScriptObject> variable);
    // The same for a static method declared by klass.
    static vx::Ref<vx::ScriptObject> InvokeStatic(vx::Ref<vx::SystemType> klass, vx::String name,
                                                  vx::Ref<vx::ScriptObject> variable);

    // The runtime's InvokeMember for methods (flags must hold
    // BindingFlags_InvokeMethod and Instance or Static), without binder,
    // modifiers, culture or named parameters; args may be null for none.
    static vx::Ref<vx::ScriptObject> InvokeMethodOfType(const vx::ScriptClass& type, const vx::String& name,
                                                        int32_t flags, vx::ScriptObject* target,
                                                        const vx::Ref<vx::Array<vx::Ref<vx::ScriptObject>>>& args);
};
}
