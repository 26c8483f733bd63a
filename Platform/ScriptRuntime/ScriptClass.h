// The metadata of the script runtime: classes with their methods and fields
// in declaration order, type descriptors, assembly images, and the registry
// that finds them by name.
//
// Classes are defined once, at static initialisation (see
// ScriptRegistration.h), and never change afterwards; pointers to classes,
// methods and fields stay valid for the process.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/GameCode/BoundCallRun.h"

namespace vx
{
struct ScriptClass;
struct MethodInfo;
class ArrayObject;

// Kind codes of type descriptors.
enum TypeKind : uint8_t
{
    kTypeVoid = 0x01,
    kTypeBoolean = 0x02,
    kTypeByte = 0x05,
    kTypeInt16 = 0x06,
    kTypeUInt16 = 0x07,
    kTypeInt32 = 0x08,
    kTypeUInt32 = 0x09,
    kTypeInt64 = 0x0A,
    kTypeUInt64 = 0x0B,
    kTypeSingle = 0x0C,
    kTypeDouble = 0x0D,
    kTypeString = 0x0E,
    kTypeValueType = 0x11,
    kTypeClass = 0x12,
    kTypeIntPtr = 0x18,
    kTypeObject = 0x1C,
    kTypeArray = 0x1D,
};

typedef const ScriptClass& (*ScriptClassGetter)();

// The type of a parameter, return value or field. The class is fetched on
// use so that classes may name each other in any order.
struct TypeInfo
{
    TypeKind kind;
    bool byRef;  // an out or ref parameter: the argument is the variable's address
    ScriptClassGetter getClass;
    // For types that hold an object (Ref, String, Enumerator): the object a
    // variable of the type holds, given the variable's address; null for
    // others.
    ScriptObject* (*heldObject)(const void* storage) = nullptr;
    // For Ref and String: stores the object into the variable (null when it
    // is not of the variable's class); null for other types.
    void (*storeObject)(void* storage, ScriptObject* object) = nullptr;

    const ScriptClass& Class() const { return getClass(); }
    // The class, or for arrays the element class.
    const ScriptClass& ClassOrElementClass() const;
    std::string Name() const;
};

// Class flags.
enum ScriptClassFlags : uint32_t
{
    kClassInterface = 0x20,
    kClassAbstract = 0x80,
    kClassSealed = 0x100,
    // Plain classes and structs whose objects are stored field by field
    // inside the objects that hold them.
    kClassSerializable = 0x2000,
    kClassValueType = 0x10000,
    kClassEnum = 0x20000,
    kClassGeneric = 0x40000,
    kClassArray = 0x80000,
};

// Field flags: the low three bits are the access (1 private, 6 public).
enum ScriptFieldFlags : uint32_t
{
    kFieldPrivate = 0x1,
    kFieldPublic = 0x6,
    kFieldStatic = 0x10,
    kFieldInitOnly = 0x20,
    kFieldNotSerialized = 0x80,
};

// Arguments of a call as the backend hands them over: one pointer per
// argument and the tag that says what it points to.
enum ArgumentTag : int32_t
{
    kArgumentBoolean = 0,  // a 32-bit cell holding 1 or 0
    kArgumentInt = 1,      // a 32-bit cell holding the int
    kArgumentFloat = 2,    // a 32-bit cell holding the float
    kArgumentString = 3,   // the StringObject (may be null)
    kArgumentObject = 4,   // the ScriptObject (may be null)
    kArgumentStruct = 5,   // the caller's value, used in place
    kArgumentArray = 6,    // the ArrayObject
};

struct InvokeArguments
{
    void* const* pointers = nullptr;
    const int32_t* tags = nullptr;
    int count = 0;
    // When set, numbers convert between int, float and double; otherwise
    // every argument must already have its parameter's kind.
    bool convert = false;
};

// Calls the method on self (ignored for static methods) and returns the
// result, boxed for value types; null for void. Script exceptions pass
// through: the caller is the invocation boundary.
typedef Ref<ScriptObject> (*MethodThunk)(const MethodInfo& method, ScriptObject* self, const InvokeArguments& args);

// An attribute declared on a class, method or field: its class and the
// instance. The instance is made on the first query that needs it (so that
// its arguments may name any class, the declaring one included) and kept
// for the process.
struct AttributeInfo
{
    typedef Ref<ScriptObject> (*Maker)();
    // make builds the instance from the declared arguments; null: the
    // class's factory (an attribute without arguments).
    explicit AttributeInfo(const ScriptClass* attributeClass, Maker maker = nullptr) : klass(attributeClass), make(maker) {}

    const ScriptClass* klass;
    Maker make;

    Ref<ScriptObject> Instance() const;

private:
    mutable Ref<ScriptObject> m_Instance;
};
typedef std::vector<AttributeInfo> AttributeInfoList;

// Queries over the attributes one class, method or field declares itself
// (never those of base classes). An attribute matches when its class is
// attributeClass or derives from it.
bool HasAttribute(const AttributeInfoList& attributes, const ScriptClass& attributeClass);
// The matching instances in declaration order.
std::vector<Ref<ScriptObject>> GetCustomAttributes(const AttributeInfoList& attributes, const ScriptClass& attributeClass);

struct MethodInfo
{
    std::string name;
    const ScriptClass* owner = nullptr;
    bool isStatic = false;
    bool isOpenGeneric = false;
    std::vector<TypeInfo> parameters;
    TypeInfo returnType{kTypeVoid, false, nullptr};
    AttributeInfoList attributes;
    MethodThunk invoke = nullptr;
    // For an instance method without parameters: calls it on each instance
    // of the run, which the caller has made sure is of the method's class or
    // a class derived from it, and drops the results. The engine binds such
    // a call once, when a behaviour joins an update list, and makes it every
    // frame without the argument and instance checks of invoke; a list
    // hands it the members bound to this method that follow one another, so
    // that a frame makes one call into the class for all of them. Null for
    // other methods. It takes this method as a plain pointer, the way the
    // update lists keep it, so that a list calls it directly.
    BoundCall invokeOnInstance = nullptr;

    int ParameterCount() const { return int(parameters.size()); }
    bool HasAttribute(const ScriptClass& attributeClass) const;
};

struct FieldInfo
{
    std::string name;
    const ScriptClass* owner = nullptr;
    TypeInfo type{kTypeVoid, false, nullptr};
    uint32_t flags = kFieldPublic;
    AttributeInfoList attributes;
    // The field's storage in an instance: the ScriptObject* of a class
    // instance, or the address of a value-type value. Static fields ignore
    // the instance.
    void* (*address)(void* instance) = nullptr;

    bool IsStatic() const { return (flags & kFieldStatic) != 0; }
    bool HasAttribute(const ScriptClass& attributeClass) const;
};

// An assembly: the classes registered under one assembly name.
struct ScriptImage
{
    std::string name;
    std::vector<const ScriptClass*> classes;
};

// Method search filter bits.
enum MethodSearchFilter : int
{
    kMethodAny = 0,
    kMethodInstanceOnly = 1,
    kMethodStaticOnly = 2,
    kMethodNoParameters = 4,
    kMethodDontSearchBase = 8,
};

struct ScriptClass
{
    std::string name;
    std::string nameSpace;
    const ScriptImage* image = nullptr;
    const ScriptClass* parent = nullptr;
    uint32_t flags = 0;
    std::vector<const ScriptClass*> interfaces;
    AttributeInfoList attributes;
    std::deque<MethodInfo> methods;
    std::deque<FieldInfo> fields;
    // Makes an instance without running its script constructor; null for
    // abstract classes, interfaces and value types.
    Ref<ScriptObject> (*factory)() = nullptr;
    // Makes an array with this class as element class, and its class.
    Ref<ArrayObject> (*newArray)(size_t length) = nullptr;
    // For an array class: makes an array of this very class.
    Ref<ArrayObject> (*newArrayOfLength)(size_t length) = nullptr;
    ScriptClassGetter arrayClass = nullptr;
    // The type descriptor of the class itself; for array classes also the
    // element type.
    TypeInfo type{kTypeClass, false, nullptr};
    const TypeInfo* elementType = nullptr;
    size_t instanceSize = 0;
    // Engine callbacks the C++ class declares but does not register: the
    // engine finds methods by their registration only.
    std::vector<std::string> unregisteredCallbacks;

    // True the first time only: the unregistered callbacks are reported
    // once, when the class is first used.
    bool TakeUnregisteredCallbacksReport() const { return !m_UnregisteredCallbacksReported.flag.exchange(true); }

    const std::string& AssemblyName() const;
    std::string FullName() const;  // "Namespace.Name", or "Name" without namespace
    bool IsValueType() const { return (flags & kClassValueType) != 0; }
    bool IsInterface() const { return (flags & kClassInterface) != 0; }
    // True when this class is base or derives from it, interfaces included.
    bool IsSubclassOf(const ScriptClass& base) const;
    bool HasAttribute(const ScriptClass& attributeClass) const;

    const MethodInfo* FindMethod(const std::string& methodName, int argumentCount, int filter = kMethodAny) const;
    // Appends every method passing the signature part of the filter: this
    // class's in declared order, then (without bit 8) its bases'.
    void AllMethods(std::vector<const MethodInfo*>& output, int filter) const;
    const FieldInfo* FindField(const std::string& fieldName) const;

private:
    // A copy of a class (array classes are made by value) starts unreported.
    struct ReportFlag
    {
        ReportFlag() = default;
        ReportFlag(const ReportFlag&) {}
        ReportFlag& operator=(const ReportFlag&) { return *this; }
        mutable std::atomic<bool> flag{false};
    };
    ReportFlag m_UnregisteredCallbacksReported;
};

// Tests bits 1, 2 and 4 of a search filter.
bool FilterOnSignature(int filter);
bool MethodDescriptionMatchesSearchFilter(int filter, bool isInstance, int argumentCount);

// The assembly of the runtime's own classes (namespace "System" and below).
extern const char* const kCoreLibraryName;

namespace ClassRegistry
{
// Adds a class to its assembly's image (made on first use).
void Add(ScriptClass& klass, const char* assemblyName);
const ScriptImage* GetCoreLibrary();
// Images in the order their first class was registered, core library first.
std::vector<const ScriptImage*> GetImages();
const ScriptImage* FindImage(const std::string& assemblyName);
const ScriptClass* FindClass(const ScriptImage& image, const std::string& nameSpace, const std::string& name);
// The core library first, then every other image in order.
const ScriptClass* FindClassByFullName(const std::string& nameSpace, const std::string& name);
}

// Each full class name that more than one registered class has, with the
// assemblies that register it: "Namespace.Name (A.dll, B.dll)". Lookups by
// name find only the first of them, so the program refuses to start with
// any.
std::vector<std::string> FindDuplicateClassNames(const std::vector<const ScriptImage*>& images);
}

// Declares a script class inside its C++ class body (put it first; what
// follows it is public). The class is defined with VX_REGISTER_CLASS.
#define VX_SCRIPT_CLASS(Class, Base)                                                    \
public:                                                                                 \
    using Super = Base;                                                                 \
    static const ::vx::ScriptClass& StaticScriptClass();                                \
    const ::vx::ScriptClass& GetScriptClass() const override { return StaticScriptClass(); } \
    friend struct VxClassMembers_##Class;

// The same for a value type (a plain struct, passed by value).
#define VX_SCRIPT_STRUCT(Class)                          \
public:                                                  \
    static const ::vx::ScriptClass& StaticScriptClass(); \
    friend struct VxClassMembers_##Class;
