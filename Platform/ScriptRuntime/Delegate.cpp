// Delegate binding and invocation with boxed arguments.
#include "Platform/ScriptRuntime/Delegate.h"

namespace vx
{
// Binds methods to targets and calls them with boxed arguments. Bind checks the method, target and
// parameter classes once and stores a single part; combined delegates gather the parts of others.
// DynamicInvoke walks a copy of the parts and has Unbox check and convert the arguments afresh for
// each one, since parts may declare different parameter types. The results go to the method's
// invoke thunk as parallel arrays of pointers and tags, which borrow from the boxes and local
// vectors and so hold only during the call.
VX_REGISTER_CLASS(ArgumentNullException, "System", kCoreLibraryName) {}
VX_REGISTER_CLASS(Delegate, "System", kCoreLibraryName) { VX_CLASS_FLAGS(kClassAbstract); }
VX_REGISTER_CLASS(MulticastDelegate, "System", kCoreLibraryName) { VX_CLASS_FLAGS(kClassAbstract); }
VX_REGISTER_CLASS(RuntimeDelegate, "System", kCoreLibraryName) {}

ArgumentNullException::ArgumentNullException(const String& paramName)
    : ArgumentException(String("Value cannot be null.\nParameter name: ") + paramName), m_ParamName(paramName)
{
}

namespace
{
// GetTarget returns a reference, so an empty delegate needs a null Ref that outlives the call.
const Ref<ScriptObject> kNoTarget;

// The argument of one parameter as the method thunks read it: a 32-bit cell
// for booleans, ints and floats, the value itself for other value types,
// the object for references.
struct ArgumentSlot
{
    // Unbox fills this for booleans only; ints and floats are read through a pointer to the boxed
    // data.
    int32_t cell = 0;
    void* pointer = nullptr;
    int32_t tag = kArgumentObject;
};

// Fills the slot without taking a reference, so the caller must keep the argument alive until the
// method returns.
void Unbox(const TypeInfo& parameter, const Ref<ScriptObject>& argument, ArgumentSlot& slot)
{
    switch (parameter.kind)
    {
    case kTypeBoolean:
    case kTypeByte:
    case kTypeInt16:
    case kTypeUInt16:
    case kTypeInt32:
    case kTypeUInt32:
    case kTypeIntPtr:
    case kTypeSingle:
    case kTypeInt64:
    case kTypeUInt64:
    case kTypeDouble:
    case kTypeValueType:
    {
        if (!argument)
            ThrowNullReference();
        // The class must match exactly, as no numeric conversion is done: a boxed 32-bit int is
        // refused for a 64-bit parameter.
        const BoxedObject* boxed = dynamic_cast<const BoxedObject*>(argument.Get());
        if (boxed == nullptr || &boxed->GetScriptClass() != &parameter.Class())
            throw ArgumentException(String("Object type cannot be converted to target type."));
        if (parameter.kind == kTypeBoolean)
        {
            // Widened to a full 1 or 0, because a 32-bit read of a one-byte bool would take in its
            // neighbours.
            slot.cell = *static_cast<const bool*>(boxed->Data()) ? 1 : 0;
            slot.pointer = &slot.cell;
            slot.tag = kArgumentBoolean;
        }
        else
        {
            slot.pointer = const_cast<void*>(boxed->Data());
            // Value kinds other than these, such as bytes, 64-bit ints and doubles, travel as a
            // struct pointer to their data.
            slot.tag = parameter.kind == kTypeInt32 ? kArgumentInt
                       : parameter.kind == kTypeSingle ? kArgumentFloat
                                                       : kArgumentStruct;
        }
        return;
    }
    case kTypeString:
        slot.tag = kArgumentString;
        break;
    case kTypeArray:
        slot.tag = kArgumentArray;
        break;
    default:
        slot.tag = kArgumentObject;
        break;
    }
    // Null is a valid reference argument and skips the check; an object of a derived class passes
    // it.
    if (argument && !IsAssignableFrom(parameter.Class(), argument->GetScriptClass()))
        throw ArgumentException(String("Object type cannot be converted to target type."));
    slot.pointer = argument.Get();
}
}

const Ref<ScriptObject>& Delegate::GetTarget() const { return m_Parts.empty() ? kNoTarget : m_Parts.back().target; }

const MethodInfo* Delegate::GetMethod() const { return m_Parts.empty() ? nullptr : m_Parts.back().method; }

void Delegate::Bind(const Ref<ScriptObject>& target, const MethodInfo* method,
                    const std::vector<const ScriptClass*>& parameterTypes)
{
    // Comes first because the checks below read through the method.
    if (method == nullptr)
        throw ArgumentNullException(String("method"));
    if (!method->isStatic && (!target || !target->GetScriptClass().IsSubclassOf(*method->owner)))
        throw ArgumentException(String("Cannot bind to the target method because its signature or security "
                                       "transparency is not compatible with that of the delegate type."));
    bool compatible = method->parameters.size() == parameterTypes.size();
    // A method parameter may be a base class of the delegate's, not the reverse. Unequal counts
    // leave compatible false, so neither list is indexed past its end.
    for (size_t i = 0; compatible && i < parameterTypes.size(); ++i)
        compatible = !method->parameters[i].byRef && IsAssignableFrom(method->parameters[i].Class(), *parameterTypes[i]);
    if (!compatible)
        throw ArgumentException(String("method arguments are incompatible"));
    // Reached only after every check, so a refused Bind leaves the old parts in place. A static
    // method drops its target, which the delegate then does not keep alive.
    m_Parts.assign(1, Part{method->isStatic ? Ref<ScriptObject>() : target, method});
}

void Delegate::DynamicInvoke(const std::vector<Ref<ScriptObject>>& arguments) const
{
    // A part may change the delegate's owner; the parts of this call stay.
    const std::vector<Part> parts = m_Parts;
    for (const Part& part : parts)
    {
        const MethodInfo& method = *part.method;
        // Checked for each part in turn, so earlier parts have already run when a later one
        // throws.
        if (arguments.size() != method.parameters.size())
            throw ArgumentException(String("Parameter count mismatch."));
        std::vector<ArgumentSlot> slots(arguments.size());
        std::vector<void*> pointers(arguments.size());
        std::vector<int32_t> tags(arguments.size());
        for (size_t i = 0; i < arguments.size(); ++i)
        {
            // All arguments are converted before the call, so a bad one throws before this part's
            // method starts.
            Unbox(method.parameters[i], arguments[i], slots[i]);
            // The cell lives in the slot vector, which no longer moves.
            pointers[i] = slots[i].tag == kArgumentBoolean ? &slots[i].cell : slots[i].pointer;
            tags[i] = slots[i].tag;
        }
        InvokeArguments invokeArguments;
        invokeArguments.pointers = pointers.data();
        invokeArguments.tags = tags.data();
        invokeArguments.count = int(arguments.size());
        // A static method gets a null target here. An exception leaves the loop and the remaining
        // parts are not called.
        method.invoke(method, part.target.Get(), invokeArguments);
    }
}
}
