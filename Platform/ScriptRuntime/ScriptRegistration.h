// Defining script classes from C++ classes: one line per member, in
// declaration order. The templates deduce each member's parameter and
// return types from its C++ signature and generate the thunk through which
// the runtime calls it by name.
//
//   class Horse : public vx::ScriptObject
//   {
//       VX_SCRIPT_CLASS(Horse, vx::ScriptObject)
//       void Run(float speed);
//       static int32_t Count();
//       vx::Enumerator Gallop();
//       vx::String name;
//   };
//
//   VX_REGISTER_CLASS(Horse, "Game", "Game.dll")   // class name, namespace, assembly
//   {
//       VX_METHOD(Run);
//       VX_METHOD(Count);
//       VX_METHOD(Gallop);
//       VX_FIELD(name);
//   }
#pragma once

#include <cmath>
#include <initializer_list>
#include <limits>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/Enumerator.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ShadowStack.h"
#include "Runtime/Utilities/LogAssert.h"

namespace vx
{
// ---- Signatures -----------------------------------------------------------

template <class F>
struct FunctionTraits;

template <class R, class... A>
struct FunctionTraits<R (*)(A...)>
{
    using Return = R;
    using Class = void;
    using Parameters = std::tuple<A...>;
    static constexpr bool isStatic = true;
    template <auto F, class... Args>
    static R Call(ScriptObject*, Args&&... args) { return F(std::forward<Args>(args)...); }
};

// self as a C, null when it is none. An object whose class is exactly C
// (the usual case: a script calling its own class's method) takes a type
// comparison and a static cast; the dynamic_cast that bases and
// interfaces need walks the class chain comparing type names.
template <class C>
C* CastSelf(ScriptObject* self)
{
    if constexpr (requires(ScriptObject* object) { static_cast<C*>(object); })
    {
        if (self != nullptr && typeid(*self) == typeid(C))
            return static_cast<C*>(self);
    }
    return dynamic_cast<C*>(self);
}

template <class R, class C, class... A>
struct MemberFunctionTraits
{
    using Return = R;
    using Class = C;
    using Parameters = std::tuple<A...>;
    static constexpr bool isStatic = false;
    // The instance of a value type's method is the value inside its box.
    template <auto F, class... Args>
    static R Call(ScriptObject* self, Args&&... args)
    {
        if (self == nullptr)
            ThrowNullReference();
        C* instance = nullptr;
        if constexpr (std::is_base_of_v<ScriptObject, C>)
            instance = CastSelf<C>(self);
        else if (const auto* boxed = dynamic_cast<const BoxedObject*>(self);
                 boxed != nullptr && &boxed->GetScriptClass() == &C::StaticScriptClass())
            instance = static_cast<C*>(const_cast<void*>(boxed->Data()));
        if (instance == nullptr)
            throw ArgumentException(String("Object does not match target type."));
        return (instance->*F)(std::forward<Args>(args)...);
    }
};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...)> : MemberFunctionTraits<R, C, A...> {};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) const> : MemberFunctionTraits<R, C, A...> {};
template <class R, class... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)> {};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) noexcept> : MemberFunctionTraits<R, C, A...> {};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) const noexcept> : MemberFunctionTraits<R, C, A...> {};

// ---- Reading arguments ----------------------------------------------------

[[noreturn]] void ThrowArgumentMismatch(const MethodInfo& method, int index);
// Truncates toward zero; NaN gives 0 and values outside int32 saturate.
int32_t TruncateToInt32(double value);

template <class T>
struct ArgumentReader
{
    static_assert(IsScriptStruct<T>::value || std::is_enum_v<T>, "not a script type");
    static T Read(const MethodInfo& method, const InvokeArguments& args, int i)
    {
        // An enum value travels as its 32-bit number, boxed or as an int.
        if constexpr (std::is_enum_v<T>)
            if (args.tags[i] == kArgumentInt && args.pointers[i] != nullptr)
                return static_cast<T>(*static_cast<const int32_t*>(args.pointers[i]));
        if (args.tags[i] != kArgumentStruct || args.pointers[i] == nullptr)
            ThrowArgumentMismatch(method, i);
        return *static_cast<const T*>(args.pointers[i]);
    }
};

// Reads the 32-bit cell or structure of a number, converting when allowed.
template <class T>
T ReadNumber(const MethodInfo& method, const InvokeArguments& args, int i, ArgumentTag ownTag)
{
    const int32_t tag = args.tags[i];
    const void* pointer = args.pointers[i];
    if (pointer == nullptr)
        ThrowArgumentMismatch(method, i);
    if (tag == ownTag)
        return *static_cast<const T*>(pointer);
    if (args.convert && tag == kArgumentInt)
    {
        const int32_t value = *static_cast<const int32_t*>(pointer);
        if constexpr (std::is_same_v<T, int32_t>)
            return value;
        else
            return T(value);
    }
    if (args.convert && tag == kArgumentFloat)
    {
        const float value = *static_cast<const float*>(pointer);
        if constexpr (std::is_integral_v<T>)
            return T(TruncateToInt32(value));
        else
            return T(value);
    }
    ThrowArgumentMismatch(method, i);
}

template <>
struct ArgumentReader<bool>
{
    static bool Read(const MethodInfo& method, const InvokeArguments& args, int i)
    {
        if (args.tags[i] != kArgumentBoolean || args.pointers[i] == nullptr)
            ThrowArgumentMismatch(method, i);
        return *static_cast<const int32_t*>(args.pointers[i]) != 0;
    }
};
template <>
struct ArgumentReader<int32_t>
{
    static int32_t Read(const MethodInfo& m, const InvokeArguments& a, int i) { return ReadNumber<int32_t>(m, a, i, kArgumentInt); }
};
template <>
struct ArgumentReader<float>
{
    static float Read(const MethodInfo& m, const InvokeArguments& a, int i) { return ReadNumber<float>(m, a, i, kArgumentFloat); }
};
template <>
struct ArgumentReader<double>
{
    static double Read(const MethodInfo& m, const InvokeArguments& a, int i) { return ReadNumber<double>(m, a, i, kArgumentStruct); }
};
// Unsigned numbers travel boxed, as structures.
template <>
struct ArgumentReader<uint32_t>
{
    static uint32_t Read(const MethodInfo& m, const InvokeArguments& a, int i) { return ReadNumber<uint32_t>(m, a, i, kArgumentStruct); }
};
template <>
struct ArgumentReader<int64_t>
{
    static int64_t Read(const MethodInfo& m, const InvokeArguments& a, int i) { return ReadNumber<int64_t>(m, a, i, kArgumentStruct); }
};
template <>
struct ArgumentReader<uint64_t>
{
    static uint64_t Read(const MethodInfo& m, const InvokeArguments& a, int i)
    {
        return ReadNumber<uint64_t>(m, a, i, kArgumentStruct);
    }
};

// Object arguments travel as ScriptObject* (null allowed).
inline ScriptObject* ObjectArgument(const InvokeArguments& args, int i)
{
    return static_cast<ScriptObject*>(args.pointers[i]);
}
inline bool IsObjectTag(int32_t tag)
{
    return tag == kArgumentObject || tag == kArgumentString || tag == kArgumentArray;
}

// A boolean, int or float cell as a boxed value.
Ref<ScriptObject> BoxCell(const MethodInfo& method, const InvokeArguments& args, int i);

template <class U>
struct ArgumentReader<Ref<U>>
{
    static Ref<U> Read(const MethodInfo& method, const InvokeArguments& args, int i)
    {
        // An object parameter takes anything: converted numbers come boxed.
        if constexpr (std::is_same_v<U, ScriptObject>)
            if (args.convert && !IsObjectTag(args.tags[i]) && args.pointers[i] != nullptr)
                return BoxCell(method, args, i);
        if (!IsObjectTag(args.tags[i]))
            ThrowArgumentMismatch(method, i);
        ScriptObject* object = ObjectArgument(args, i);
        if (object == nullptr)
            return Ref<U>();
        U* typed = dynamic_cast<U*>(object);
        if (typed == nullptr)
            ThrowArgumentMismatch(method, i);
        return Ref<U>(typed);
    }
};

template <>
struct ArgumentReader<String>
{
    static String Read(const MethodInfo& method, const InvokeArguments& args, int i)
    {
        return String(ArgumentReader<Ref<StringObject>>::Read(method, args, i));
    }
};

// A parameter as declared (P) and how its value is held for the call.
template <class P>
struct Parameter
{
    using Value = std::remove_cv_t<std::remove_reference_t<P>>;
    static constexpr bool byRef = TypeOf<P>().byRef;
    using Stored = std::conditional_t<byRef, Value*, Value>;
    static_assert(!std::is_rvalue_reference_v<P>, "script parameters are values or references");

    static Stored Read(const MethodInfo& method, const InvokeArguments& args, int i)
    {
        if constexpr (byRef)
        {
            // An out or ref parameter: the caller passed the variable's address.
            if (args.tags[i] != kArgumentStruct || args.pointers[i] == nullptr)
                ThrowArgumentMismatch(method, i);
            return static_cast<Value*>(args.pointers[i]);
        }
        else
            return ArgumentReader<Value>::Read(method, args, i);
    }
    static Value& Pass(Stored& stored)
    {
        if constexpr (byRef)
            return *stored;
        else
            return stored;
    }
};

// ---- Results --------------------------------------------------------------

template <class U>
Ref<ScriptObject> ToObject(const Ref<U>& value) { return value; }
inline Ref<ScriptObject> ToObject(const String& value) { return value.Object(); }
inline Ref<ScriptObject> ToObject(const Enumerator& value) { return value.Object(); }
template <class T>
Ref<ScriptObject> ToObject(const T& value) { return New<Boxed<T>>(value); }

// ---- Thunks ---------------------------------------------------------------

[[noreturn]] void ThrowParameterCountMismatch(const MethodInfo& method, int given);

template <auto F, class Traits, size_t... I>
Ref<ScriptObject> CallUnpacked(const MethodInfo& method, ScriptObject* self, const InvokeArguments& args,
                               std::index_sequence<I...>)
{
    using Parameters = typename Traits::Parameters;
    // Braced initialisation reads the arguments in order.
    std::tuple<typename Parameter<std::tuple_element_t<I, Parameters>>::Stored...> stored{
        Parameter<std::tuple_element_t<I, Parameters>>::Read(method, args, int(I))...};
    (void)stored;
    ShadowStackFrame frame(method);
    using Return = typename Traits::Return;
    if constexpr (std::is_void_v<Return>)
    {
        Traits::template Call<F>(self, Parameter<std::tuple_element_t<I, Parameters>>::Pass(std::get<I>(stored))...);
        return nullptr;
    }
    else
        return ToObject(Traits::template Call<F>(self, Parameter<std::tuple_element_t<I, Parameters>>::Pass(std::get<I>(stored))...));
}

template <auto F>
Ref<ScriptObject> MethodThunkFor(const MethodInfo& method, ScriptObject* self, const InvokeArguments& args)
{
    using Traits = FunctionTraits<decltype(F)>;
    constexpr size_t count = std::tuple_size_v<typename Traits::Parameters>;
    // Extra arguments are ignored; missing ones would be read from nowhere.
    if (args.count < int(count))
        ThrowParameterCountMismatch(method, args.count);
    return CallUnpacked<F, Traits>(method, self, args, std::make_index_sequence<count>{});
}

// MethodInfo::invokeOnInstance: method is the MethodInfo, and each target
// of the run a script object known to be a C, so a plain cast reaches it (a
// class that only dynamic_cast can reach gets no such thunk). The method is
// inlined into the loop over the run: the behaviour managers call these
// every frame for the script behaviours of a class that follow one another
// in a list, one call for all of them. Each starts a 64-byte block, so that
// the loop never straddles two of the processor's fetch blocks (which made
// the same thunk an eighth slower where it happened to fall across one).
template <auto F>
[[gnu::aligned(64)]] void InstanceThunkFor(const void* method, BoundCallRun& run)
{
    using C = typename FunctionTraits<decltype(F)>::Class;
    ShadowStackFrame frame(*static_cast<const MethodInfo*>(method));
    run.ForEach([](void* self) { (void)(static_cast<C*>(static_cast<ScriptObject*>(self))->*F)(); });
}

template <auto F>
constexpr bool HasInstanceThunk()
{
    using Traits = FunctionTraits<decltype(F)>;
    if constexpr (Traits::isStatic || std::tuple_size_v<typename Traits::Parameters> != 0)
        return false;
    else if constexpr (!std::is_base_of_v<ScriptObject, typename Traits::Class>)
        return false;
    else
        return requires(ScriptObject* object) { static_cast<typename Traits::Class*>(object); };
}

template <class Tuple, size_t... I>
std::vector<TypeInfo> ParameterTypes(std::index_sequence<I...>)
{
    return {TypeOf<std::tuple_element_t<I, Tuple>>()...};
}

// ---- Class definitions ----------------------------------------------------

typedef std::initializer_list<const ScriptClass*> AttributeList;
typedef AttributeInfo::Maker AttributeMaker;

// Attributes without arguments, given by their classes.
inline AttributeInfoList AttributesOf(AttributeList classes)
{
    AttributeInfoList attributes;
    for (const ScriptClass* klass : classes)
        attributes.push_back(AttributeInfo(klass));
    return attributes;
}

void AddClassToRegistry(ScriptClass& klass, const char* assemblyName);

template <class T>
class ClassBuilder
{
public:
    explicit ClassBuilder(ScriptClass& klass) : m_Class(klass) {}

    // A method, static or instance; its script name may differ from the
    // C++ one (".ctor" for the script constructor, "get_X" for properties).
    template <auto F>
    ClassBuilder& Method(const char* name, AttributeList attributes = {})
    {
        using Traits = FunctionTraits<decltype(F)>;
        using Parameters = typename Traits::Parameters;
        static_assert(Traits::isStatic || std::is_base_of_v<typename Traits::Class, T>, "not a member of this class");
        MethodInfo& method = m_Class.methods.emplace_back();
        method.name = name;
        method.owner = &m_Class;
        method.isStatic = Traits::isStatic;
        method.parameters = ParameterTypes<Parameters>(std::make_index_sequence<std::tuple_size_v<Parameters>>{});
        method.returnType = TypeOf<typename Traits::Return>();
        method.attributes = AttributesOf(attributes);
        method.invoke = &MethodThunkFor<F>;
        if constexpr (HasInstanceThunk<F>())
            method.invokeOnInstance = &InstanceThunkFor<F>;
        return *this;
    }

    // A field: a pointer to data member, or to a static member (which then
    // gets the static flag).
    template <auto M>
    ClassBuilder& Field(const char* name, uint32_t flags = kFieldPublic, AttributeList attributes = {})
    {
        FieldInfo& field = m_Class.fields.emplace_back();
        field.name = name;
        field.owner = &m_Class;
        field.attributes = AttributesOf(attributes);
        if constexpr (std::is_member_object_pointer_v<decltype(M)>)
        {
            field.type = TypeOf<MemberType<decltype(M)>>();
            field.flags = flags;
            field.address = [](void* instance) -> void* { return &(Instance(instance)->*M); };
        }
        else
        {
            field.type = TypeOf<std::remove_pointer_t<decltype(M)>>();
            field.flags = flags | kFieldStatic;
            field.address = [](void*) -> void* { return M; };
        }
        return *this;
    }

    ClassBuilder& Flags(uint32_t flags)
    {
        m_Class.flags |= flags;
        return *this;
    }
    ClassBuilder& Implements(const ScriptClass& interfaceClass)
    {
        m_Class.interfaces.push_back(&interfaceClass);
        return *this;
    }
    // An attribute on the class; make builds its instance (null: the
    // attribute class's factory).
    ClassBuilder& Attribute(const ScriptClass& attributeClass, AttributeMaker make = nullptr)
    {
        m_Class.attributes.push_back(AttributeInfo(&attributeClass, make));
        return *this;
    }
    // An attribute on the field declared last.
    ClassBuilder& FieldAttribute(const ScriptClass& attributeClass, AttributeMaker make = nullptr)
    {
        AssertMsg(!m_Class.fields.empty(), "A field attribute needs a field declared before it");
        if (!m_Class.fields.empty())
            m_Class.fields.back().attributes.push_back(AttributeInfo(&attributeClass, make));
        return *this;
    }

    // An attribute on the method declared last.
    ClassBuilder& MethodAttribute(const ScriptClass& attributeClass, AttributeMaker make = nullptr)
    {
        AssertMsg(!m_Class.methods.empty(), "A method attribute needs a method declared before it");
        if (!m_Class.methods.empty())
            m_Class.methods.back().attributes.push_back(AttributeInfo(&attributeClass, make));
        return *this;
    }

private:
    template <class M>
    struct MemberTypeOf;
    template <class V, class C>
    struct MemberTypeOf<V C::*> { using Type = V; };
    template <class M>
    using MemberType = typename MemberTypeOf<M>::Type;

    static T* Instance(void* instance)
    {
        if constexpr (std::is_base_of_v<ScriptObject, T>)
            return static_cast<T*>(static_cast<ScriptObject*>(instance));
        else
            return static_cast<T*>(instance);
    }

    ScriptClass& m_Class;
};

// A class of the core library defined by hand: its identity, then fill
// adds the rest.
struct BuiltinClassDefinition
{
    ScriptClass klass;

    template <class Fill>
    BuiltinClassDefinition(const char* name, const char* nameSpace, uint32_t flags, TypeInfo type, Fill fill)
    {
        klass.name = name;
        klass.nameSpace = nameSpace;
        klass.flags = flags;
        klass.type = type;
        fill(klass);
        AddClassToRegistry(klass, kCoreLibraryName);
    }
};

// The one definition of a registered enum, made on first use.
template <class E>
struct EnumClassDefinition
{
    ScriptClass klass;

    EnumClassDefinition(const char* name, const char* nameSpace, const char* assemblyName)
    {
        klass.name = name;
        klass.nameSpace = nameSpace;
        klass.parent = &EnumClass();
        klass.flags = kClassValueType | kClassEnum | kClassSealed;
        klass.instanceSize = sizeof(E);
        klass.type = TypeOf<E>();
        klass.newArray = [](size_t length) { return Ref<ArrayObject>(New<Array<E>>(int(length))); };
        klass.arrayClass = &Array<E>::StaticScriptClass;
        AddClassToRegistry(klass, assemblyName);
        FieldInfo& value = klass.fields.emplace_back();
        value.name = "value__";
        value.owner = &klass;
        value.type = TypeOf<std::underlying_type_t<E>>();
        value.address = [](void* instance) -> void* { return instance; };
    }
};

// ---- Engine callbacks ---------------------------------------------------------

// The methods the engine calls by name: the callbacks of script components
// (Awake, Update, OnGUI, ...), the messages sent to them and the mouse
// messages. The engine finds a method only through its registration, so a
// class that declares one of these and does not register it is reported.
#define VX_ENGINE_CALLBACKS(X)                                                                                     \
    X(Update) X(LateUpdate) X(FixedUpdate) X(Awake) X(Start) X(Main) X(OnRenderObject) X(OnEnable) X(OnDisable)   \
    X(OnDisableINTERNAL) X(OnRenderImage) X(OnDrawGizmos) X(OnGUI) X(OnValidate) X(OnSerializeNetworkView)        \
    X(OnNetworkInstantiate) X(OnDestroy) X(OnAudioFilterRead) X(OnDidApplyAnimationProperties) X(Reset)           \
    X(OnTriggerEnter) X(OnTriggerExit) X(OnTriggerStay) X(OnCollisionEnter) X(OnCollisionExit) X(OnCollisionStay)  \
    X(OnCollisionEnter2D) X(OnCollisionExit2D) X(OnCollisionStay2D) X(OnTriggerEnter2D) X(OnTriggerExit2D)        \
    X(OnTriggerStay2D) X(OnJointBreak) X(OnBeforeTransformParentChanged) X(OnTransformParentChanged)              \
    X(OnTransformChildrenChanged) X(OnParticleCollision) X(OnBecameVisible) X(OnBecameInvisible)                 \
    X(OnWillRenderObject) X(OnPreCull) X(OnPostRender) X(OnPreRender) X(OnControllerColliderHit)                  \
    X(OnAnimatorMove) X(OnAnimatorIK) X(OnServerInitialized) X(OnPlayerConnected) X(OnConnectedToServer)          \
    X(OnPlayerDisconnected) X(OnDisconnectedFromServer) X(OnFailedToConnect) X(OnFailedToConnectToMasterServer)   \
    X(OnDisconnectedFromMasterServer) X(OnMasterServerEvent) X(OnLevelWasLoaded) X(OnApplicationPause)            \
    X(OnApplicationFocus) X(OnApplicationQuit) X(OnRectTransformRemoved) X(OnRectTransformDimensionsChange)       \
    X(OnCanvasGroupChanged) X(OnCanvasHierarchyChanged) X(OnMouseDown) X(OnMouseDrag) X(OnMouseUp)                \
    X(OnMouseUpAsButton) X(OnMouseOver) X(OnMouseEnter) X(OnMouseExit)

// The class a pointer to member function belongs to; void for anything else.
template <class M>
struct MemberFunctionOwner
{
    using Type = void;
};
template <class F, class C>
struct MemberFunctionOwner<F C::*>
{
    using Type = std::conditional_t<std::is_function_v<F>, C, void>;
};

// Adds the name when S itself declares a member function of that name (one,
// not overloaded; inherited ones are their own class's matter).
#define VX_NOTE_DECLARED_CALLBACK(Name)                                                                      \
    if constexpr (requires { &S::Name; })                                                                    \
        if constexpr (std::is_same_v<typename ::vx::MemberFunctionOwner<decltype(&S::Name)>::Type, S>)      \
            declared.push_back(#Name);

// The one definition of a registered class, made on first use.
template <class T>
struct ScriptClassDefinition
{
    ScriptClass klass;

    // declaredCallbacks lists the engine callbacks the C++ class declares.
    ScriptClassDefinition(const char* name, const char* nameSpace, const char* assemblyName,
                          void (*registerMembers)(ClassBuilder<T>&),
                          void (*declaredCallbacks)(std::vector<const char*>&) = nullptr)
    {
        klass.name = name;
        klass.nameSpace = nameSpace;
        klass.instanceSize = sizeof(T);
        if constexpr (std::is_base_of_v<ScriptObject, T>)
        {
            klass.parent = &T::Super::StaticScriptClass();
            if constexpr (std::is_abstract_v<T>)
                klass.flags |= kClassAbstract;
            else if constexpr (std::is_default_constructible_v<T>)
                klass.factory = [] { return Ref<ScriptObject>(New<T>()); };
            klass.type = TypeOf<Ref<T>>();
            using Element = Ref<T>;
            klass.newArray = [](size_t length) { return Ref<ArrayObject>(New<Array<Element>>(int(length))); };
            klass.arrayClass = &Array<Element>::StaticScriptClass;
        }
        else
        {
            klass.type = TypeOf<T>();
            klass.flags |= kClassValueType | kClassSealed;
            klass.newArray = [](size_t length) { return Ref<ArrayObject>(New<Array<T>>(int(length))); };
            klass.arrayClass = &Array<T>::StaticScriptClass;
        }
        AddClassToRegistry(klass, assemblyName);
        ClassBuilder<T> builder(klass);
        registerMembers(builder);
        if (declaredCallbacks != nullptr)
            NoteUnregisteredCallbacks(declaredCallbacks);
    }

private:
    void NoteUnregisteredCallbacks(void (*declaredCallbacks)(std::vector<const char*>&))
    {
        std::vector<const char*> declared;
        declaredCallbacks(declared);
        for (const char* callback : declared)
        {
            bool registered = false;
            for (const MethodInfo& method : klass.methods)
                registered = registered || method.name == callback;
            if (!registered)
                klass.unregisteredCallbacks.push_back(callback);
        }
    }
};
}

// Declares the script class of a C++ enum; put it after the enum, in its
// namespace. The class is defined with VX_REGISTER_ENUM.
#define VX_SCRIPT_ENUM(Enum) const ::vx::ScriptClass& VxScriptEnumClass(Enum*);

// Defines the script class of an enum declared with VX_SCRIPT_ENUM, in the
// given namespace ("" for none) and assembly; use it in the enum's namespace.
#define VX_REGISTER_ENUM(Enum, Namespace, Assembly)                                                     \
    const ::vx::ScriptClass& VxScriptEnumClass(Enum*)                                                   \
    {                                                                                                   \
        static const ::vx::EnumClassDefinition<Enum> definition(#Enum, Namespace, Assembly);            \
        return definition.klass;                                                                        \
    }                                                                                                   \
    [[maybe_unused]] static const ::vx::ScriptClass& vxRegisteredEnum_##Enum =                          \
        VxScriptEnumClass(static_cast<Enum*>(nullptr));

// Defines the script class of Class (declared with VX_SCRIPT_CLASS or
// VX_SCRIPT_STRUCT) in the given namespace ("" for none) and assembly; the
// block that follows lists its members. Use it in the namespace of Class.
#define VX_REGISTER_CLASS(Class, Namespace, Assembly) VX_REGISTER_CLASS_NAMED(Class, #Class, Namespace, Assembly)

// The same, with a script class name other than the C++ one.
#define VX_REGISTER_CLASS_NAMED(Class, Name, Namespace, Assembly)                               \
    struct VxClassMembers_##Class                                                               \
    {                                                                                           \
        using Self = Class;                                                                     \
        static void Register(::vx::ClassBuilder<Class>& builder);                               \
        /* a friend of the class: sees its private members too */                              \
        template <class S>                                                                      \
        static void DeclaredCallbacks(std::vector<const char*>& declared)                       \
        {                                                                                       \
            (void)declared;                                                                     \
            VX_ENGINE_CALLBACKS(VX_NOTE_DECLARED_CALLBACK)                                      \
        }                                                                                       \
    };                                                                                          \
    const ::vx::ScriptClass& Class::StaticScriptClass()                                         \
    {                                                                                           \
        static const ::vx::ScriptClassDefinition<Class> definition(                             \
            Name, Namespace, Assembly, &VxClassMembers_##Class::Register,                       \
            &VxClassMembers_##Class::DeclaredCallbacks<Class>);                                 \
        return definition.klass;                                                                \
    }                                                                                           \
    [[maybe_unused]] static const ::vx::ScriptClass& vxRegistered_##Class = Class::StaticScriptClass(); \
    void VxClassMembers_##Class::Register([[maybe_unused]] ::vx::ClassBuilder<Class>& builder)

// Members, one line each, in declaration order.
#define VX_METHOD(name, ...) builder.template Method<&Self::name>(#name __VA_OPT__(, ) __VA_ARGS__)
#define VX_METHOD_NAMED(name, scriptName) builder.template Method<&Self::name>(scriptName)
#define VX_OVERLOAD(name, Signature) builder.template Method<static_cast<Signature>(&Self::name)>(#name)
#define VX_CONSTRUCTOR(name) builder.template Method<&Self::name>(".ctor")
#define VX_FIELD(name, ...) builder.template Field<&Self::name>(#name __VA_OPT__(, ) __VA_ARGS__)
#define VX_CLASS_FLAGS(flags) builder.Flags(flags)
#define VX_IMPLEMENTS(InterfaceClass) builder.Implements(InterfaceClass)
#define VX_CLASS_ATTRIBUTE(AttributeClass) builder.Attribute(AttributeClass::StaticScriptClass())
// Attribute instances, made from the constructor arguments that follow the
// attribute class when first asked for: VX_ATTRIBUTE on the class (write
// it anywhere in the block), VX_FIELD_ATTRIBUTE on the field and
// VX_METHOD_ATTRIBUTE on the method of the line before. Several attributes keep the order of their lines.
//   VX_ATTRIBUTE(RequireComponent, vx::TypeObjectOf<Rigidbody>());
//   VX_FIELD(speed, vx::kFieldPrivate);
//   VX_FIELD_ATTRIBUTE(SerializeField);
#define VX_ATTRIBUTE(AttributeClass, ...) \
    builder.Attribute(AttributeClass::StaticScriptClass(), VX_ATTRIBUTE_MAKER(AttributeClass, __VA_ARGS__))
#define VX_FIELD_ATTRIBUTE(AttributeClass, ...) \
    builder.FieldAttribute(AttributeClass::StaticScriptClass(), VX_ATTRIBUTE_MAKER(AttributeClass, __VA_ARGS__))
#define VX_METHOD_ATTRIBUTE(AttributeClass, ...) \
    builder.MethodAttribute(AttributeClass::StaticScriptClass(), VX_ATTRIBUTE_MAKER(AttributeClass, __VA_ARGS__))
#define VX_ATTRIBUTE_MAKER(AttributeClass, ...) \
    []() -> ::vx::Ref<::vx::ScriptObject> { return ::vx::New<AttributeClass>(__VA_ARGS__); }
