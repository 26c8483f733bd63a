// The one mechanism by which native code calls script methods: find the
// method, pack the arguments, fill an invocation object and Invoke. A
// script exception never unwinds native code: the invocation keeps it in
// `exception` and, unless logException is false, logs it with its script
// stack trace against objectInstanceIDContextForException.
//
// Also the method registry: methods by assembly, namespace, class and name
// under a search filter, and all methods of a class passing a filter.
#pragma once

#include <vector>

#include "Runtime/Scripting/ScriptingArguments.h"

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() = default;
    explicit ScriptingInvocationNoArgs(ScriptingMethodPtr method) : method(method) {}
    virtual ~ScriptingInvocationNoArgs() = default;

    // Calls the method; on an exception stores it (also in *exception),
    // logs it when logException is set, and returns null.
    virtual ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception);
    virtual bool Check() { return true; }

    ScriptingObjectPtr Invoke();
    // Calls only when Check passes; otherwise returns null.
    ScriptingObjectPtr InvokeChecked();

    ScriptingMethodPtr method;
    ScriptingObjectPtr object;
    int objectInstanceIDContextForException = 0;
    bool logException = true;
    ScriptingExceptionPtr exception;

protected:
    // Stores and logs what a call caught.
    ScriptingObjectPtr Finish(ScriptingObjectPtr&& result, ScriptingExceptionPtr* caught);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(ScriptingMethodPtr method) : ScriptingInvocationNoArgs(method) {}
    // The first method of that name with any number of parameters, base
    // classes included; the null method when not found.
    ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName);
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);

    using ScriptingInvocationNoArgs::Invoke;
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception) override { return Invoke(exception, false); }
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception, bool convertArguments);
    // Invoke<ScriptingObjectPtr>() or Invoke<bool>(): the boolean is false
    // when the call threw, else the first byte of the boxed result.
    template <class T>
    T Invoke();
    template <class T>
    T Invoke(ScriptingExceptionPtr* exception);

    // True only when the pack's count equals the method's parameter count.
    bool Check() override;
    void AdjustArgumentsToMatchMethod() { arguments.AdjustArgumentsToMatchMethod(method); }

    void AddBoolean(bool value) { arguments.AddBoolean(value); }
    void AddInt(int32_t value) { arguments.AddInt(value); }
    void AddFloat(float value) { arguments.AddFloat(value); }
    void AddString(const char* utf8) { arguments.AddString(utf8); }
    void AddString(ScriptingStringPtr text) { arguments.AddString(std::move(text)); }
    void AddObject(ScriptingObjectPtr value) { arguments.AddObject(std::move(value)); }
    void AddStruct(void* value) { arguments.AddStruct(value); }
    void AddArray(ScriptingArrayPtr array) { arguments.AddArray(std::move(array)); }

    ScriptingArguments arguments;
};

template <>
inline ScriptingObjectPtr ScriptingInvocation::Invoke<ScriptingObjectPtr>()
{
    return ScriptingInvocationNoArgs::Invoke();
}
template <>
bool ScriptingInvocation::Invoke<bool>(ScriptingExceptionPtr* exception);
template <>
inline bool ScriptingInvocation::Invoke<bool>()
{
    ScriptingExceptionPtr caught;
    return Invoke<bool>(&caught);
}

class ScriptingMethodRegistry
{
public:
    ScriptingMethodPtr GetMethod(const char* assemblyName, const char* nameSpace, const char* className,
                                 const char* methodName, int filter = vx::kMethodAny);
    void AllMethodsIn(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& methods, int filter);
};

class ScriptingTypeRegistry
{
};

ScriptingMethodRegistry& GetScriptingMethodRegistry();
ScriptingTypeRegistry& GetScriptingTypeRegistry();

namespace Scripting
{
// The class by full name (see scripting_class_from_fullname), then the
// first method of that name with any number of parameters passing the
// filter; base classes are searched unless bit 8 is set.
ScriptingMethodPtr GetMethodWithSearchOptions(const char* assemblyName, const char* nameSpace,
                                              const char* className, const char* methodName, int filter);
ScriptingMethodPtr GetMethod(const char* assemblyName, const char* nameSpace, const char* className,
                             const char* methodName);
}
