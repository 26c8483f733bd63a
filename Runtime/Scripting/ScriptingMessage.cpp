// Delivery of script messages to the script components of a game object.
#include "Runtime/Scripting/ScriptingMessage.h"

#include "Platform/ScriptRuntime/Enumerator.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/ScriptingArguments.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Scripting
{
namespace
{
// Components are selected by this id before their script instance is asked for.
constexpr int kScriptComponentClassID = 114;

// A boxed value of any of these three kinds is accepted for a parameter of any other of them.
bool IsNumberKind(vx::TypeKind kind)
{
    return kind == vx::kTypeInt32 || kind == vx::kTypeSingle || kind == vx::kTypeDouble;
}

// The boxed number as a double, and its kind; false for anything else.
bool ReadBoxedNumber(const ScriptingObjectPtr& argument, vx::TypeKind& kind, double& value)
{
    // The comma expression sets both outputs and then returns true. A double holds each int32 and
    // float exactly, so nothing is lost on the way in. A null argument fails all three casts and
    // gives false, with the outputs unset.
    if (auto boxed = dynamic_cast<const vx::Boxed<int32_t>*>(argument.Get()))
        return kind = vx::kTypeInt32, value = boxed->value, true;
    if (auto boxed = dynamic_cast<const vx::Boxed<float>*>(argument.Get()))
        return kind = vx::kTypeSingle, value = boxed->value, true;
    if (auto boxed = dynamic_cast<const vx::Boxed<double>*>(argument.Get()))
        return kind = vx::kTypeDouble, value = boxed->value, true;
    return false;
}

// The argument must not be null, since the class cases read its script class directly;
// DetermineMessageCall sorts null out first.
bool ArgumentFits(const vx::TypeInfo& parameter, const ScriptingObjectPtr& argument)
{
    vx::TypeKind numberKind;
    double number;
    switch (parameter.kind)
    {
        case vx::kTypeObject:
            return true;
        case vx::kTypeInt32:
        case vx::kTypeSingle:
        case vx::kTypeDouble:
            // Just the verdict matters here; InvokeWithArgument reads the number again to convert
            // it.
            return ReadBoxedNumber(argument, numberKind, number);
        case vx::kTypeString:
            return dynamic_cast<const vx::StringObject*>(argument.Get()) != nullptr;
        case vx::kTypeBoolean:
        case vx::kTypeUInt32:
        case vx::kTypeInt64:
        case vx::kTypeUInt64:
        case vx::kTypeValueType:
            // These kinds need exactly the parameter's class, with no number conversion: a boxed
            // int32 does not fit an int64 parameter and goes through InvokeMember.
            return dynamic_cast<const vx::BoxedObject*>(argument.Get()) != nullptr &&
                   &argument->GetScriptClass() == &parameter.Class();
        case vx::kTypeClass:
        case vx::kTypeArray:
            // A derived object fits a base class parameter.
            return argument->GetScriptClass().IsSubclassOf(parameter.Class());
        default:
            return false;
    }
}

// Calls the method with the argument converted to its parameter's kind.
ScriptingObjectPtr InvokeWithArgument(ScriptingMethodPtr method, const ScriptingObjectPtr& instance,
                                      const ScriptingObjectPtr& argument, ScriptingExceptionPtr* exception)
{
    // Relies on DetermineMessageCall having answered WithArgument: there is exactly one parameter
    // and the argument fits it, which is what allows the unchecked casts below.
    const vx::TypeInfo& parameter = method.method->parameters[0];
    ScriptingArguments arguments;
    // Declared out here because AddStruct gets its address for a double parameter, and it has to
    // live until the call at the end.
    double number = 0;
    vx::TypeKind kind;
    if (IsNumberKind(parameter.kind) && ReadBoxedNumber(argument, kind, number))
    {
        // A boxed int32 3 reaches a float parameter as 3.0f and a double parameter as 3.0.
        if (parameter.kind == vx::kTypeInt32)
            arguments.AddInt(vx::TruncateToInt32(number));
        else if (parameter.kind == vx::kTypeSingle)
            arguments.AddFloat(static_cast<float>(number));
        else
            arguments.AddStruct(&number);
    }
    else if (parameter.kind == vx::kTypeString)
        arguments.AddString(vx::RefCast<vx::StringObject>(argument));
    else if (parameter.kind == vx::kTypeBoolean)
        arguments.AddBoolean(static_cast<const vx::Boxed<bool>*>(argument.Get())->value);
    else if (parameter.kind == vx::kTypeUInt32 || parameter.kind == vx::kTypeInt64 ||
             parameter.kind == vx::kTypeUInt64 || parameter.kind == vx::kTypeValueType)
        arguments.AddStruct(const_cast<void*>(static_cast<const vx::BoxedObject*>(argument.Get())->Data()));
    else
        arguments.AddObject(argument);
    // The pack already matches the parameter's kind, so no further conversion is requested.
    return scripting_backend_invoke_method(method, instance, arguments, exception, false);
}

// The script library's fallback for an argument that does not fit.
ScriptingObjectPtr InvokeThroughInvokeMember(ScriptingMethodPtr method, const ScriptingObjectPtr& instance,
                                             const ScriptingObjectPtr& argument, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr invokeMember =
        GetMethod("VexelEngine.dll", "VexelEngine", "SetupCoroutine", "InvokeMember");
    if (!invokeMember)
    {
        // Neither a result nor an exception comes back from here, so CallMessageMethod finds
        // nothing to log and still reports the method as called.
        ErrorString(Format("Failed to call function %s of class %s\n%s", method.method->name.c_str(),
                           instance->GetScriptClass().name.c_str(), "SetupCoroutine.InvokeMember is not available."));
        return nullptr;
    }
    // The order is the target instance, the method name and the argument. InvokeMember itself is
    // called with no instance, as the target travels in the pack.
    ScriptingArguments arguments;
    arguments.AddObject(instance);
    arguments.AddString(method.method->name);
    arguments.AddObject(argument);
    return scripting_method_invoke(invokeMember, nullptr, arguments, exception);
}

// The index of the component with the instance id; notFound when the game
// object no longer has it.
int IndexOfComponent(Vexel::GameObject& gameObject, int instanceID, int notFound)
{
    // A slot may hold a null component, so each pointer is tested before its id is read.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (const Vexel::Component* component = gameObject.GetComponentPtrAtIndex(i))
            if (component->GetInstanceID() == instanceID)
                return i;
    return notFound;
}

bool ReturnsEnumerator(ScriptingMethodPtr method)
{
    // getClass is tested before Class() is used. The declared return type must be IEnumerator
    // itself: a method declared to return some other type starts no coroutine, even if the object
    // it returns is an enumerator.
    const vx::TypeInfo& type = method.method->returnType;
    return type.getClass != nullptr && &type.Class() == &vx::IEnumeratorClass();
}

// Calls one component's method as the message rules say; true when called.
// The method may destroy the component: after the call it is known only by
// its instance id.
bool CallMessageMethod(Object& component, const ScriptingObjectPtr& instance, ScriptingMethodPtr method,
                       const ScriptingObjectPtr& argument)
{
    // Read before the call, because the component may be gone when the log or the coroutine check
    // needs it.
    const int componentID = component.GetInstanceID();
    const char* name = method.method->name.c_str();
    const int parameterCount = method.method->ParameterCount();
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr result;
    switch (DetermineMessageCall(method, argument))
    {
        case MessageCall::WithoutArgument:
        {
            // A method without parameters is called even when the message carries an argument,
            // which is then dropped.
            ScriptingArguments none;
            result = scripting_method_invoke(method, instance, none, &exception);
            break;
        }
        case MessageCall::WithArgument:
            result = InvokeWithArgument(method, instance, argument, &exception);
            break;
        case MessageCall::ThroughInvokeMember:
            result = InvokeThroughInvokeMember(method, instance, argument, &exception);
            break;
        case MessageCall::NullArgument:
        case MessageCall::TooManyParameters:
        {
            // Null for a one-parameter method reads as no parameters where 1 is required; an
            // argument for a two-parameter method reads as 1 parameter where 2 are required.
            const char* detail = argument ? "Calling function %s with 1 parameter but the function requires %d."
                                          : "Calling function %s with no parameters but the function requires %d.";
            std::string message = Format("Failed to call function %s of class %s\n", name,
                                         instance->GetScriptClass().name.c_str());
            message += Format(detail, name, parameterCount);
            DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeError, componentID);
            // The method did not run, so this component does not count towards the delivery.
            return false;
        }
    }
    // An exception is logged against the component and goes no further, so the remaining
    // components still get the message. A returned enumerator becomes a coroutine if the hook is
    // set and the id still leads to this same component; comparing addresses avoids touching one
    // that was destroyed.
    if (exception)
        LogException(exception, componentID, "");
    else if (result && ReturnsEnumerator(method) && GetScriptComponentHooks().startCoroutine != nullptr &&
             Object::IDToPointerNoThreadCheck(componentID) == &component)
        GetScriptComponentHooks().startCoroutine(component, result, method);
    return true;
}
}

MessageCall DetermineMessageCall(ScriptingMethodPtr method, const ScriptingObjectPtr& argument)
{
    // The count is tested before the argument: a method with two parameters is refused whether or
    // not an argument came, and parameters[0] is read when exactly one exists.
    const int parameterCount = method.method->ParameterCount();
    if (parameterCount == 0)
        return MessageCall::WithoutArgument;
    if (parameterCount > 1)
        return MessageCall::TooManyParameters;
    if (!argument)
        return MessageCall::NullArgument;
    return ArgumentFits(method.method->parameters[0], argument) ? MessageCall::WithArgument
                                                                : MessageCall::ThroughInvokeMember;
}

bool SendScriptingMessage(Vexel::GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    // An inactive game object receives nothing, and the caller sees the same false as when no
    // component has the method.
    if (!gameObject.IsActive())
        return false;
    // Taken up front, since after a call the reference may no longer lead to a living object.
    const int gameObjectID = gameObject.GetInstanceID();
    bool called = false;
    // The bound is read again after every call: components a method adds
    // are reached, and removed ones are not.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != kScriptComponentClassID ||
            gameObject.GetComponentPtrAtIndex(i) == nullptr)
            continue;
        Object& component = *gameObject.GetComponentPtrAtIndex(i);
        // A script component without an instance has nothing to call and is skipped.
        ScriptingObjectPtr instance = GetScriptComponentInstance(component);
        if (!instance)
            continue;
        ScriptingMethodPtr method = GetMethodWithSearchOptions(&instance->GetScriptClass(), name,
                                                               ScriptingMethodFiltering::InstanceMethods);
        if (!method)
            continue;
        // Kept to find the component again after the call. With A, B and C, if B at 1 removes
        // itself, C moves to 1; the search falls back to 0 and the loop's increment reaches C. If
        // B removes A instead, B is found at 0 and C at 1 is again next.
        const int componentID = component.GetInstanceID();
        // The compound form runs the call whatever called already holds, and one successful call
        // makes the result true.
        called |= CallMessageMethod(component, instance, method, argument);
        // A method that destroyed the game object ends the delivery.
        if (Object::IDToPointerNoThreadCheck(gameObjectID) == nullptr)
            return true;
        // The walk goes on after the component just called, wherever the
        // call left it; when the call removed it, the component that took
        // its place is the next one.
        i = IndexOfComponent(gameObject, componentID, i - 1);
    }
    return called;
}

// The last parameter is ignored; this overload delivers exactly as the one above.
bool SendScriptingMessage(Vexel::GameObject& gameObject, const char* name, ScriptingObjectPtr argument, int)
{
    return SendScriptingMessage(gameObject, name, std::move(argument));
}
}
