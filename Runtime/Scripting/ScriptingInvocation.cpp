// Invocation objects and the method registry.
#include "Runtime/Scripting/ScriptingInvocation.h"

#include "Platform/ScriptRuntime/ScriptTypeOf.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

// Runs script methods through invocation objects and finds those methods by name. Every Invoke
// overload ends in Finish, which passes the result through or, after an exception, stores and logs
// it and hands back null. The overloads without an exception slot supply a local one and go
// through the virtual Invoke, so a ScriptingInvocation sends its packed arguments. Lookups by
// assembly, namespace and class resolve the class first and yield the null method when there is
// none.
ScriptingObjectPtr ScriptingInvocationNoArgs::Finish(ScriptingObjectPtr&& result, ScriptingExceptionPtr* caught)
{
    // caught is read without a null check, so callers pass a real slot. A success leaves exception
    // as it was, so a reused invocation still shows an earlier failure.
    if (!*caught)
        return std::move(result);
    exception = *caught;
    if (logException)
        Scripting::LogException(exception, objectInstanceIDContextForException, "");
    return nullptr;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke(ScriptingExceptionPtr* caught)
{
    return Finish(scripting_invoke_unpacked(method, object.Get(), {}, caught), caught);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke()
{
    ScriptingExceptionPtr caught;
    return Invoke(&caught);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeChecked()
{
    // Check is virtual, so a ScriptingInvocation compares its argument pack here. A failed check
    // gives null with exception untouched, the same value a method returning null gives.
    if (!Check())
        return nullptr;
    return Invoke();
}

ScriptingInvocation::ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className,
                                         const char* methodName)
    : ScriptingInvocationNoArgs(Scripting::GetMethod(assemblyName, nameSpace, className, methodName))
{
}

// The -1 asks for any number of parameters, so Check is what finds a pack of the wrong size.
ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
    : ScriptingInvocationNoArgs(scripting_class_get_method_from_name(klass, methodName, -1))
{
}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* caught, bool convertArguments)
{
    return Finish(scripting_backend_invoke_method(method, object, arguments, caught, convertArguments), caught);
}

template <>
bool ScriptingInvocation::Invoke<bool>(ScriptingExceptionPtr* caught)
{
    // Finish has already stored and logged an exception by the time this returns; the test of
    // *caught just picks the answer.
    ScriptingObjectPtr result = Invoke(caught);
    if (*caught)
        return false;
    // A method returning nothing has no first byte: false.
    const vx::BoxedObject* boxed = dynamic_cast<const vx::BoxedObject*>(result.Get());
    return boxed != nullptr && *static_cast<const uint8_t*>(boxed->Data()) != 0;
}

bool ScriptingInvocation::Check()
{
    return ScriptingInvocationNoArgs::Check() && arguments.CheckArgumentsAgainstMethod(method);
}

ScriptingMethodPtr ScriptingMethodRegistry::GetMethod(const char* assemblyName, const char* nameSpace,
                                                      const char* className, const char* methodName, int filter)
{
    return Scripting::GetMethodWithSearchOptions(assemblyName, nameSpace, className, methodName, filter);
}

void ScriptingMethodRegistry::AllMethodsIn(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& methods, int filter)
{
    // The class fills plain MethodInfo pointers, which become ScriptingMethodPtr on insertion.
    // Entries already in methods stay, since the new ones are appended.
    std::vector<const vx::MethodInfo*> found;
    klass->AllMethods(found, filter);
    methods.insert(methods.end(), found.begin(), found.end());
}

ScriptingMethodRegistry& GetScriptingMethodRegistry()
{
    // Built on the first call; C++ makes that initialisation happen once even when threads race to
    // it.
    static ScriptingMethodRegistry registry;
    return registry;
}

ScriptingTypeRegistry& GetScriptingTypeRegistry()
{
    static ScriptingTypeRegistry registry;
    return registry;
}

namespace Scripting
{
ScriptingMethodPtr GetMethodWithSearchOptions(const char* assemblyName, const char* nameSpace, const char* className,
                                              const char* methodName, int filter)
{
    ScriptingClassPtr klass = scripting_class_from_fullname(assemblyName, nameSpace, className);
    if (klass == nullptr)
        return ScriptingMethodPtr();
    return scripting_class_get_method_from_name_filter(klass, methodName, -1, filter);
}

ScriptingMethodPtr GetMethod(const char* assemblyName, const char* nameSpace, const char* className,
                             const char* methodName)
{
    return GetMethodWithSearchOptions(assemblyName, nameSpace, className, methodName, vx::kMethodAny);
}
}
