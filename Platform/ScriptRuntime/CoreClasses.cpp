// The runtime's own classes: System.Object, the built-in value types,
// System.Enum, System.String, arrays and the generic list.
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace vx
{
// Builds the class descriptions of the runtime's basic types. The accessors keep theirs in
// function-local statics, made on the first call and shared after that, so one may ask for another
// during start-up whatever the order; the kBuiltinClasses table calls them early to get them made.
// MakeArrayClass, InitListClass and AddListField instead fill in descriptions that their callers
// store, one for each element type.
void AddClassToRegistry(ScriptClass& klass, const char* assemblyName) { ClassRegistry::Add(klass, assemblyName); }

const ScriptClass& ScriptObject::StaticScriptClass()
{
    static const BuiltinClassDefinition definition("Object", "System", 0, TypeOf<Ref<ScriptObject>>(), [](ScriptClass& klass) {
        klass.instanceSize = sizeof(ScriptObject);
        klass.factory = [] { return New<ScriptObject>(); };
        klass.newArray = [](size_t length) { return Ref<ArrayObject>(New<Array<Ref<ScriptObject>>>(int(length))); };
        // Stored as a function and not called here: an array class has this class as its parent,
        // so making it now would ask for Object before its own static is finished.
        klass.arrayClass = &Array<Ref<ScriptObject>>::StaticScriptClass;
    });
    return definition.klass;
}

namespace
{
template <class T>
const ScriptClass& ValueClass(const char* name)
{
    // There is one static for each T, not for each name: the first call fixes the name, and a
    // later ValueClass<int32_t> with another name would still give Int32. Each T therefore needs a
    // single accessor.
    static const ScriptClassDefinition<T> definition(name, "System", kCoreLibraryName, [](ClassBuilder<T>&) {});
    return definition.klass;
}
}

const ScriptClass& BooleanClass() { return ValueClass<bool>("Boolean"); }
const ScriptClass& ByteClass() { return ValueClass<uint8_t>("Byte"); }
const ScriptClass& Int16Class() { return ValueClass<int16_t>("Int16"); }
const ScriptClass& UInt16Class() { return ValueClass<uint16_t>("UInt16"); }
const ScriptClass& Int32Class() { return ValueClass<int32_t>("Int32"); }
const ScriptClass& UInt32Class() { return ValueClass<uint32_t>("UInt32"); }
const ScriptClass& Int64Class() { return ValueClass<int64_t>("Int64"); }
const ScriptClass& UInt64Class()
{
    return ValueClass<uint64_t>("UInt64");
}
const ScriptClass& SingleClass() { return ValueClass<float>("Single"); }
const ScriptClass& DoubleClass() { return ValueClass<double>("Double"); }
const ScriptClass& IntPtrClass() { return ValueClass<void*>("IntPtr"); }

// The base of every enumeration type; nothing is made of it directly.
const ScriptClass& EnumClass()
{
    // The type info takes the address of EnumClass because calling it here would enter the
    // initialization of this same static again.
    static const BuiltinClassDefinition definition("Enum", "System", kClassAbstract, TypeInfo{kTypeClass, false, &EnumClass},
                                                   [](ScriptClass& klass) { klass.parent = &ScriptObject::StaticScriptClass(); });
    return definition.klass;
}

const ScriptClass& VoidClass()
{
    static const BuiltinClassDefinition definition("Void", "System", kClassValueType | kClassSealed, TypeOf<void>(),
                                                   [](ScriptClass&) {});
    return definition.klass;
}

VX_REGISTER_CLASS_NAMED(StringObject, "String", "System", kCoreLibraryName)
{
    VX_CLASS_FLAGS(kClassSealed);
}

// The built-in classes exist from start-up, so that lookups by name find them.
[[maybe_unused]] static const ScriptClass* const kBuiltinClasses[] = {
    &ScriptObject::StaticScriptClass(),
    &VoidClass(),
    &BooleanClass(),
    &ByteClass(),
    &Int16Class(),
    &UInt16Class(),
    &Int32Class(),
    &UInt32Class(),
    &Int64Class(),
    &UInt64Class(),
    &SingleClass(),
    &DoubleClass(),
    &IntPtrClass(),
    &EnumClass(),
    &IEnumeratorClass(),
    &IDisposableClass(),
};

// Names the array after its element and puts it in the same namespace and image: for Int32 in
// System the result is "Int32[]" in System. Only the address of elementType is kept, so it must
// outlive the returned class.
ScriptClass MakeArrayClass(const TypeInfo& elementType, const TypeInfo& arrayType)
{
    ScriptClass klass;
    const ScriptClass& element = elementType.Class();
    klass.name = element.name + "[]";
    klass.nameSpace = element.nameSpace;
    klass.image = element.image;
    klass.parent = &ScriptObject::StaticScriptClass();
    klass.flags = kClassArray | kClassSealed;
    klass.elementType = &elementType;
    klass.type = arrayType;
    return klass;
}

void InitListClass(ScriptClass& klass, const TypeInfo& listType)
{
    klass.type = listType;
    klass.name = "List`1";
    klass.nameSpace = "System.Collections.Generic";
    // One class per element type: each belongs to the core library without
    // being listed in it, so lookups by name never see several.
    klass.image = ClassRegistry::GetCoreLibrary();
    klass.parent = &ScriptObject::StaticScriptClass();
    klass.flags = kClassGeneric;
}

// Call it on the class at its final address: the field points back to klass as its owner, so a
// copy or move of the class afterwards would leave that pointer on the old object.
void AddListField(ScriptClass& klass, const char* name, const TypeInfo& type, void* (*address)(void*))
{
    FieldInfo& field = klass.fields.emplace_back();
    field.name = name;
    field.owner = &klass;
    field.type = type;
    field.flags = kFieldPrivate;
    field.address = address;
}
}
