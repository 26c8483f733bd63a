// Calling a script method by name: the member lookup over the class
// registry, the binder's argument fit (identity, widening numbers,
// assignable references) and the call.
#include "ScriptAPI/VexelEngine/SetupCoroutine.h"

#include <algorithm>

#include "Platform/ScriptRuntime/Delegate.h"
#include "Platform/ScriptRuntime/Reflection.h"

namespace VexelEngine
{
namespace
{
using ObjectArray = vx::Array<vx::Ref<vx::ScriptObject>>;

// Calls a script method chosen at run time from a name and the arguments' actual classes.
// InvokeMember and InvokeStatic turn their optional variable into an argument array and pass it to
// InvokeMethodOfType. There FindMethod ranks the candidates with FitOf, FillSlot lays each
// argument out as raw storage, and the method's invoke thunk is called. FillSlot and Unboxed do no
// checking of their own: they rely on FitOf having accepted every argument first.
constexpr int32_t kInvokeInstanceMethod =
    BindingFlags_InvokeMethod | BindingFlags_Public | BindingFlags_NonPublic | BindingFlags_Instance;
constexpr int32_t kInvokeStaticMethod =
    BindingFlags_InvokeMethod | BindingFlags_Public | BindingFlags_NonPublic | BindingFlags_Static;
// Pins the sums: 256 + 16 + 32 + 4 is 308 and 256 + 16 + 32 + 8 is 312.
static_assert(kInvokeInstanceMethod == 308 && kInvokeStaticMethod == 312);

// The order of the values matters: they run from worst to best, so std::min over the arguments
// yields the weakest fit.
enum class Fit
{
    None,
    Widened,
    Exact,
};

bool IsPrimitiveKind(vx::TypeKind kind)
{
    return kind == vx::kTypeBoolean || kind == vx::kTypeInt32 || kind == vx::kTypeInt64 || kind == vx::kTypeSingle ||
           kind == vx::kTypeDouble;
}

vx::TypeKind KindOf(const vx::ScriptClass& klass) { return klass.type.kind; }

// Int32 widens to Int64, Single and Double; Int64 to Single and Double;
// Single to Double. Nothing narrows, and Boolean converts to nothing.
bool Widens(vx::TypeKind from, vx::TypeKind to)
{
    switch (from)
    {
        case vx::kTypeInt32: return to == vx::kTypeInt64 || to == vx::kTypeSingle || to == vx::kTypeDouble;
        case vx::kTypeInt64: return to == vx::kTypeSingle || to == vx::kTypeDouble;
        case vx::kTypeSingle: return to == vx::kTypeDouble;
        default: return false;
    }
}

// Rates one argument against one parameter. A by-reference parameter is never matched, and a null
// argument fits reference parameters only, since a value parameter needs a box to read from.
Fit FitOf(const vx::TypeInfo& parameter, const vx::ScriptObject* argument)
{
    if (parameter.byRef)
        return Fit::None;
    const bool valueParameter = IsPrimitiveKind(parameter.kind) || parameter.kind == vx::kTypeValueType;
    if (argument == nullptr)
        return valueParameter ? Fit::None : Fit::Exact;
    // An object parameter takes whatever comes, boxed values included, and the box is then passed
    // as it is.
    if (parameter.kind == vx::kTypeObject)
        return Fit::Exact;
    const vx::ScriptClass& argumentClass = argument->GetScriptClass();
    if (valueParameter)
    {
        if (dynamic_cast<const vx::BoxedObject*>(argument) == nullptr)
            return Fit::None;
        // Classes are compared by address, so a value type other than a widening number must be
        // exactly the parameter's class.
        if (&argumentClass == &parameter.Class())
            return Fit::Exact;
        return IsPrimitiveKind(parameter.kind) && Widens(KindOf(argumentClass), parameter.kind) ? Fit::Widened
                                                                                              : Fit::None;
    }
    return vx::IsAssignableFrom(parameter.Class(), argumentClass) ? Fit::Exact : Fit::None;
}

// The worst fit of the arguments, None when one does not fit at all.
Fit FitOf(const vx::MethodInfo& method, const ObjectArray* args)
{
    Fit worst = Fit::Exact;
    // args may be null here only because FindMethod has matched the parameter count already: with
    // no arguments the loop body never runs.
    for (int i = 0; i < method.ParameterCount() && worst != Fit::None; ++i)
        worst = std::min(worst, FitOf(method.parameters[size_t(i)], (*args)[i].Get()));
    return worst;
}

// The first method that takes the arguments as they are, else the first
// that takes them widened: the class's own methods before its bases'.
const vx::MethodInfo* FindMethod(const vx::ScriptClass& type, const std::string& name, bool instance,
                                 const ObjectArray* args)
{
    const int count = args != nullptr ? args->Length() : 0;
    const vx::MethodInfo* widened = nullptr;
    // An exact fit in a base class beats a widened one in the class itself. For an Int32 argument,
    // Foo(Int64) in the class and Foo(Int32) in its base, the base method is returned, because a
    // widened match is only remembered while the search goes on. Static lookups stop at the class
    // itself.
    for (const vx::ScriptClass* klass = &type; klass != nullptr; klass = instance ? klass->parent : nullptr)
        for (const vx::MethodInfo& method : klass->methods)
        {
            // isStatic equal to instance means the method is of the wrong sort: static when an
            // instance method is wanted, or the reverse.
            if (method.name != name || method.isStatic == instance || method.isOpenGeneric ||
                method.ParameterCount() != count)
                continue;
            const Fit fit = FitOf(method, args);
            if (fit == Fit::Exact)
                return &method;
            // Keeps the first widened candidate; later ones do not replace it or raise an
            // ambiguity.
            if (fit == Fit::Widened && widened == nullptr)
                widened = &method;
        }
    return widened;
}

// One argument as the method thunks read it.
struct ArgumentSlot
{
    // Holds an Int32, and also a Boolean stored as 0 or 1. For numbers and Booleans, pointer
    // refers to a member of this same slot, so a filled slot must not be moved or copied.
    int32_t cell = 0;
    float single = 0.0f;
    int64_t int64 = 0;
    double real = 0.0;
    void* pointer = nullptr;
    int32_t tag = vx::kArgumentObject;
};

// Reads the box by the type it really holds and only then converts, since reading an Int32 box as
// a double would reinterpret its bytes. The default branch means Double: a Boolean box does not
// get here, because FitOf matches it only to Boolean or object parameters.
template <class T>
T Unboxed(const vx::BoxedObject& boxed)
{
    const void* data = boxed.Data();
    switch (KindOf(boxed.GetScriptClass()))
    {
        case vx::kTypeInt32: return T(*static_cast<const int32_t*>(data));
        case vx::kTypeInt64: return T(*static_cast<const int64_t*>(data));
        case vx::kTypeSingle: return T(*static_cast<const float*>(data));
        default: return T(*static_cast<const double*>(data));
    }
}

// The switch follows the parameter's kind, not the argument's, so widening happens here: an Int32
// box holding 7 for a Single parameter is stored as 7.0f in slot.single. In the value cases boxed
// is not null, as FitOf rejects other arguments.
void FillSlot(const vx::TypeInfo& parameter, vx::ScriptObject* argument, ArgumentSlot& slot)
{
    const auto* boxed = dynamic_cast<const vx::BoxedObject*>(argument);
    switch (parameter.kind)
    {
        case vx::kTypeBoolean:
            slot.cell = *static_cast<const bool*>(boxed->Data()) ? 1 : 0;
            slot.pointer = &slot.cell;
            slot.tag = vx::kArgumentBoolean;
            return;
        case vx::kTypeInt32:
            slot.cell = Unboxed<int32_t>(*boxed);
            slot.pointer = &slot.cell;
            slot.tag = vx::kArgumentInt;
            return;
        case vx::kTypeSingle:
            slot.single = Unboxed<float>(*boxed);
            slot.pointer = &slot.single;
            slot.tag = vx::kArgumentFloat;
            return;
        case vx::kTypeInt64:
            slot.int64 = Unboxed<int64_t>(*boxed);
            slot.pointer = &slot.int64;
            slot.tag = vx::kArgumentStruct;
            return;
        case vx::kTypeDouble:
            slot.real = Unboxed<double>(*boxed);
            slot.pointer = &slot.real;
            slot.tag = vx::kArgumentStruct;
            return;
        case vx::kTypeValueType:
            // Points straight at the data inside the box without a copy, so the box must outlive
            // the call.
            slot.pointer = const_cast<void*>(boxed->Data());
            slot.tag = vx::kArgumentStruct;
            return;
        case vx::kTypeString: slot.tag = vx::kArgumentString; break;
        case vx::kTypeArray: slot.tag = vx::kArgumentArray; break;
        default: slot.tag = vx::kArgumentObject; break;
    }
    // For references the pointer is the object itself, not the address of a variable holding it;
    // null passes through as null.
    slot.pointer = argument;
}

vx::Ref<ObjectArray> ArgumentsOf(const vx::Ref<vx::ScriptObject>& variable)
{
    // A null variable means no argument at all, so InvokeMember and InvokeStatic with null find
    // only methods without parameters, never a one-parameter method to be given null.
    if (!variable)
        return nullptr;
    vx::Ref<ObjectArray> args = vx::New<ObjectArray>(1);
    (*args)[0] = variable;
    return args;
}
}

vx::Ref<vx::ScriptObject> SetupCoroutine::InvokeMethodOfType(const vx::ScriptClass& type, const vx::String& name,
                                                             int32_t flags, vx::ScriptObject* target,
                                                             const vx::Ref<ObjectArray>& args)
{
    if (name.IsNull())
        throw vx::ArgumentNullException(vx::String("name"));
    const std::string methodName = name.ToUTF8();
    const bool instance = (flags & BindingFlags_Instance) != 0;
    const vx::MethodInfo* method = nullptr;
    // Exactly one of Instance and Static must be set, with InvokeMethod and at least one
    // visibility flag. Other combinations skip the search and end in the same
    // MissingMethodException as an unknown name.
    if ((flags & BindingFlags_InvokeMethod) != 0 && (flags & (BindingFlags_Public | BindingFlags_NonPublic)) != 0 &&
        instance != ((flags & BindingFlags_Static) != 0))
        method = FindMethod(type, methodName, instance, args.Get());
    if (method == nullptr)
        throw MissingMethodException(vx::String("Method '" + type.FullName() + "." + methodName + "' not found."));
    // Tested after the lookup, so a missing method is reported ahead of a null target.
    if (instance && target == nullptr)
        vx::ThrowNullReference();

    const size_t count = static_cast<size_t>(method->ParameterCount());
    // Sized once and not grown afterwards: pointers[i] may refer into slots[i], and a reallocation
    // would leave it dangling.
    std::vector<ArgumentSlot> slots(count);
    std::vector<void*> pointers(count);
    std::vector<int32_t> tags(count);
    for (size_t i = 0; i < count; ++i)
    {
        // The index is valid because FindMethod accepted only a method whose parameter count
        // equals the length of args.
        FillSlot(method->parameters[i], (*args)[int(i)].Get(), slots[i]);
        pointers[i] = slots[i].pointer;
        tags[i] = slots[i].tag;
    }
    // Only borrows the three vectors' storage, which lives until the call has returned.
    vx::InvokeArguments invokeArguments;
    invokeArguments.pointers = pointers.data();
    invokeArguments.tags = tags.data();
    invokeArguments.count = int(count);
    return method->invoke(*method, instance ? target : nullptr, invokeArguments);
}

vx::Ref<vx::ScriptObject> SetupCoroutine::InvokeMember(vx::Ref<vx::ScriptObject> behaviour, vx::String name,
                                                       vx::Ref<vx::ScriptObject> variable)
{
    // The search starts at the object's actual class, so a method declared there is found before
    // one of the same name in a base.
    const vx::ScriptClass& type = behaviour->GetScriptClass();
    return InvokeMethodOfType(type, name, kInvokeInstanceMethod, behaviour.Get(), ArgumentsOf(variable));
}

vx::Ref<vx::ScriptObject> SetupCoroutine::InvokeStatic(vx::Ref<vx::SystemType> klass, vx::String name,
                                                       vx::Ref<vx::ScriptObject> variable)
{
    const vx::ScriptClass* type = klass->GetClass();
    if (type == nullptr)
        vx::ThrowNullReference();
    return InvokeMethodOfType(*type, name, kInvokeStaticMethod, nullptr, ArgumentsOf(variable));
}

VX_REGISTER_CLASS(MissingMethodException, "System", vx::kCoreLibraryName) {}

VX_REGISTER_CLASS(SetupCoroutine, "VexelEngine", "VexelEngine.dll")
{
    VX_METHOD(InvokeMember);
    VX_METHOD(InvokeStatic);
}
}
