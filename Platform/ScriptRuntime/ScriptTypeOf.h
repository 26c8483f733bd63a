// TypeOf<T>: the type descriptor of a C++ type that scripts can pass,
// return or store, and Boxed<T>, a value of such a type held as an object.
//
// Script types in C++: bool, uint8_t, int16_t, uint16_t, int32_t, uint32_t,
// int64_t, uint64_t, float, double, void* (IntPtr), String,
// Ref<C> of a script class C, Ref<Array<E>>, Enumerator, and registered
// value types (structs declared with VX_SCRIPT_STRUCT).
#pragma once

#include <type_traits>

#include "Platform/ScriptRuntime/ScriptString.h"

namespace vx
{
class ArrayObject;

// The classes of the built-in value types.
const ScriptClass& BooleanClass();
const ScriptClass& ByteClass();
const ScriptClass& Int16Class();
const ScriptClass& UInt16Class();
const ScriptClass& Int32Class();
const ScriptClass& UInt32Class();
const ScriptClass& Int64Class();
const ScriptClass& UInt64Class();
const ScriptClass& SingleClass();
const ScriptClass& DoubleClass();
const ScriptClass& VoidClass();
// A native pointer-sized handle; scripts only store and pass it on.
const ScriptClass& IntPtrClass();
// The abstract base of enumeration types.
const ScriptClass& EnumClass();

template <class T, class = void>
struct TypeOfImpl;  // not a script type

template <class T>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type {};

template <class T, class = void>
struct IsScriptStruct : std::false_type {};
template <class T>
struct IsScriptStruct<T, std::void_t<decltype(&T::StaticScriptClass)>>
    : std::bool_constant<!std::is_base_of_v<ScriptObject, T>> {};

#define VX_PRIMITIVE_TYPE(Type, Kind, Getter) \
    template <>                               \
    struct TypeOfImpl<Type>                   \
    {                                         \
        static constexpr TypeInfo value{Kind, false, &Getter}; \
    };
VX_PRIMITIVE_TYPE(void, kTypeVoid, VoidClass)
VX_PRIMITIVE_TYPE(bool, kTypeBoolean, BooleanClass)
VX_PRIMITIVE_TYPE(uint8_t, kTypeByte, ByteClass)
VX_PRIMITIVE_TYPE(int16_t, kTypeInt16, Int16Class)
VX_PRIMITIVE_TYPE(uint16_t, kTypeUInt16, UInt16Class)
VX_PRIMITIVE_TYPE(int32_t, kTypeInt32, Int32Class)
VX_PRIMITIVE_TYPE(uint32_t, kTypeUInt32, UInt32Class)
VX_PRIMITIVE_TYPE(int64_t, kTypeInt64, Int64Class)
VX_PRIMITIVE_TYPE(uint64_t, kTypeUInt64, UInt64Class)
VX_PRIMITIVE_TYPE(float, kTypeSingle, SingleClass)
VX_PRIMITIVE_TYPE(double, kTypeDouble, DoubleClass)
VX_PRIMITIVE_TYPE(void*, kTypeIntPtr, IntPtrClass)
#undef VX_PRIMITIVE_TYPE

template <class U>
ScriptObject* HeldObjectOfRef(const void* storage)
{
    return static_cast<const Ref<U>*>(storage)->Get();
}
template <class U>
void StoreObjectInRef(void* storage, ScriptObject* object)
{
    *static_cast<Ref<U>*>(storage) = Ref<U>(dynamic_cast<U*>(object));
}

template <>
struct TypeOfImpl<String>
{
    static ScriptObject* HeldObject(const void* storage) { return static_cast<const String*>(storage)->Object().Get(); }
    static void StoreObject(void* storage, ScriptObject* object)
    {
        *static_cast<String*>(storage) = String(Ref<StringObject>(dynamic_cast<StringObject*>(object)));
    }
    static constexpr TypeInfo value{kTypeString, false, &StringObject::StaticScriptClass, &HeldObject, &StoreObject};
};

template <class U>
struct TypeOfImpl<Ref<U>>
{
    static constexpr TypeKind Kind()
    {
        if constexpr (std::is_same_v<U, ScriptObject>)
            return kTypeObject;
        else if constexpr (std::is_same_v<U, StringObject>)
            return kTypeString;
        else if constexpr (std::is_base_of_v<ArrayObject, U>)
            return kTypeArray;
        else
            return kTypeClass;
    }
    static constexpr TypeInfo value{Kind(), false, &U::StaticScriptClass, &HeldObjectOfRef<U>, &StoreObjectInRef<U>};
};

template <class S>
struct TypeOfImpl<S, std::enable_if_t<IsScriptStruct<S>::value>>
{
    static constexpr TypeInfo value{kTypeValueType, false, &S::StaticScriptClass};
};

// Script enums: a C++ enum declared with VX_SCRIPT_ENUM next to it and
// defined with VX_REGISTER_ENUM (ScriptRegistration.h). Its class is a
// value type derived from System.Enum whose one instance field "value__"
// has the enum's underlying type.
template <class E>
const ScriptClass& EnumClassOf()
{
    return VxScriptEnumClass(static_cast<E*>(nullptr));
}
template <class E>
struct TypeOfImpl<E, std::enable_if_t<std::is_enum_v<E>>>
{
    static constexpr TypeInfo value{kTypeValueType, false, &EnumClassOf<E>};
};

// The descriptor of a parameter type P: const references are plain
// values; other lvalue references are out/ref parameters.
template <class P>
constexpr TypeInfo TypeOf()
{
    using Decayed = std::remove_cv_t<std::remove_reference_t<P>>;
    TypeInfo type = TypeOfImpl<Decayed>::value;
    type.byRef = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;
    return type;
}

// A boxed value: what a method returning a value type gives its caller.
class BoxedObject : public ScriptObject
{
public:
    virtual const void* Data() const = 0;
};

template <class T>
class Boxed final : public BoxedObject
{
public:
    explicit Boxed(T value) : value(std::move(value)) {}
    const ScriptClass& GetScriptClass() const override { return TypeOfImpl<T>::value.Class(); }
    const void* Data() const override { return &value; }

    T value;
};
}
