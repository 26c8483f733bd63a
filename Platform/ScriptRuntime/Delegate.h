// Delegates of the script runtime: a target object and a method, bound
// once and called with boxed arguments. A combined (multicast) delegate
// calls its parts in the order in which they were combined; its target
// and method are those of its last part. ArgumentNullException, raised
// for a missing required argument, lives here with them.
#pragma once

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/Reflection.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace vx
{
class ArgumentNullException : public ArgumentException
{
    VX_SCRIPT_CLASS(ArgumentNullException, ArgumentException)
    ArgumentNullException() = default;
    // The message names the parameter.
    explicit ArgumentNullException(const String& paramName);
    const String& GetParamName() const { return m_ParamName; }
    Ref<Exception> Clone() const override { return New<ArgumentNullException>(*this); }
    [[noreturn]] void Throw() const override { throw *this; }

private:
    String m_ParamName;
};

class Delegate : public ScriptObject
{
    VX_SCRIPT_CLASS(Delegate, ScriptObject)
    struct Part
    {
        Ref<ScriptObject> target;  // null for a static method
        const MethodInfo* method = nullptr;
    };

    Delegate() = default;

    // The last part's target and method; null for an empty delegate.
    const Ref<ScriptObject>& GetTarget() const;
    const MethodInfo* GetMethod() const;
    const std::vector<Part>& GetParts() const { return m_Parts; }

    // Calls every part in order with the arguments (boxed values, objects
    // and strings; a null for a value-type parameter raises the
    // null-reference exception). Script exceptions pass through.
    void DynamicInvoke(const std::vector<Ref<ScriptObject>>& arguments) const;

protected:
    // Binds the method for the target, for a delegate whose parameters are
    // of the given classes. The runtime refuses (ArgumentException) a null
    // method, an instance method without a target or on a target of
    // another class, and a method whose parameters do not accept the
    // delegate's.
    void Bind(const Ref<ScriptObject>& target, const MethodInfo* method,
              const std::vector<const ScriptClass*>& parameterTypes);
    void Append(const Delegate& other) { m_Parts.insert(m_Parts.end(), other.m_Parts.begin(), other.m_Parts.end()); }
    // A new delegate of first's parts, then second's; a null side gives
    // the other.
    template <class D>
    static Ref<D> Combined(const Ref<D>& first, const Ref<D>& second)
    {
        if (!first)
            return second;
        if (!second)
            return first;
        Ref<D> combined = New<D>();
        static_cast<Delegate&>(*combined).Append(*first);
        static_cast<Delegate&>(*combined).Append(*second);
        return combined;
    }

private:
    std::vector<Part> m_Parts;
};

// The base of the delegate types that scripts declare; every delegate of
// this runtime may hold several parts.
class MulticastDelegate : public Delegate
{
    VX_SCRIPT_CLASS(MulticastDelegate, Delegate)
};

// A delegate over a parameter list fixed at run time; the delegate a
// closed generic call builds for a type found by name.
class RuntimeDelegate final : public MulticastDelegate
{
    VX_SCRIPT_CLASS(RuntimeDelegate, MulticastDelegate)
    RuntimeDelegate() = default;
    RuntimeDelegate(const Ref<ScriptObject>& target, const MethodInfo* method,
                    const std::vector<const ScriptClass*>& parameterTypes)
    {
        Bind(target, method, parameterTypes);
    }
};

// The class of each C++ script type, for delegates of fixed parameter types.
template <class T>
const ScriptClass& ClassOf()
{
    return TypeOf<T>().Class();
}

// A value as an argument of DynamicInvoke.
template <class T>
Ref<ScriptObject> BoxArgument(const T& value)
{
    return ToObject(value);
}
}
