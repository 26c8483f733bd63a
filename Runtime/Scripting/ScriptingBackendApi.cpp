// The scripting backend layer over the script runtime.
#include "Runtime/Scripting/ScriptingBackendApi.h"

#include <cstddef>

#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/HeapWalk.h"
#include "Platform/ScriptRuntime/SystemType.h"
#include "Runtime/Scripting/ScriptingArguments.h"
#include "Runtime/Scripting/ScriptingManager.h"

using namespace vx;

// ---- Classes ----------------------------------------------------------------

ScriptingClassPtr scripting_class_from_name(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    // A null image gives null, so the result of a failed image lookup can be passed straight in.
    return image != nullptr ? ClassRegistry::FindClass(*image, nameSpace, name) : nullptr;
}

ScriptingClassPtr scripting_class_from_fullname(const char* assembly, const char* nameSpace, const char* name)
{
    // The script manager searches the assemblies the data names; before it
    // exists every registered assembly is searched.
    if (MonoManager* manager = GetMonoManagerPtr())
        return manager->GetScriptingClass(assembly, nameSpace, name);
    // The assembly name plays no part in this search; only namespace and class name decide.
    return ClassRegistry::FindClassByFullName(nameSpace, name);
}

ScriptingClassPtr scripting_class_from_type(ScriptingTypePtr type) { return &type->Class(); }

ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingObjectPtr object)
{
    // The cast yields null both for a null reference and for an object that is not a SystemType,
    // so either case returns null.
    const SystemType* type = dynamic_cast<const SystemType*>(object.Get());
    return type != nullptr ? type->GetClass() : nullptr;
}

ScriptingObjectPtr scripting_class_get_object(ScriptingClassPtr klass)
{
    // The reverse of scripting_class_from_systemtypeinstance; a null class gives a null object.
    return klass != nullptr ? ScriptingObjectPtr(TypeObjectFor(*klass)) : nullptr;
}

// This and the accessors below read through klass unchecked, while the lookups above can return
// null, so callers test a looked-up class first.
ScriptingTypePtr scripting_class_get_type(ScriptingClassPtr klass) { return &klass->type; }
// The text belongs to the class: callers must not free it, and copy it if they need it
// independently of the class.
const char* scripting_class_get_name(ScriptingClassPtr klass) { return klass->name.c_str(); }
const char* scripting_class_get_namespace(ScriptingClassPtr klass) { return klass->nameSpace.c_str(); }
const char* scripting_class_get_assemblyname(ScriptingClassPtr klass) { return klass->AssemblyName().c_str(); }
ScriptingClassPtr scripting_class_get_parent(ScriptingClassPtr klass) { return klass->parent; }
ScriptingImagePtr scripting_class_get_image(ScriptingClassPtr klass) { return klass->image; }
uint32_t scripting_class_get_flags(ScriptingClassPtr klass) { return klass->flags; }
bool scripting_class_is_valuetype(ScriptingClassPtr klass) { return klass->IsValueType(); }
bool scripting_class_is_enum(ScriptingClassPtr klass) { return (klass->flags & kClassEnum) != 0; }
bool scripting_class_is_abstract(ScriptingClassPtr klass) { return (klass->flags & kClassAbstract) != 0; }
bool scripting_class_is_interface(ScriptingClassPtr klass) { return klass->IsInterface(); }
bool scripting_class_is_generic(ScriptingClassPtr klass) { return (klass->flags & kClassGeneric) != 0; }

bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    // A null base answers false, so an optional class that was not found needs no test by the
    // caller; klass itself must not be null.
    return base != nullptr && klass->IsSubclassOf(*base);
}

bool scripting_class_has_attribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    return attributeClass != nullptr && klass->HasAttribute(*attributeClass);
}

int scripting_class_instance_size(ScriptingClassPtr klass) { return int(klass->instanceSize); }

ScriptingTypePtr scripting_class_enum_basetype(ScriptingClassPtr klass)
{
    if (klass == nullptr || !(klass->flags & kClassEnum))
        return nullptr;
    // An enum keeps its number in an instance field named value__, so that field's type is the
    // underlying type: for an enum over byte the result is the byte type.
    const FieldInfo* value = klass->FindField("value__");
    return value != nullptr ? &value->type : nullptr;
}

int scripting_class_array_element_size(ScriptingClassPtr arrayClass)
{
    // A class without an element type is not an array and reports 0.
    if (arrayClass->elementType == nullptr)
        return 0;
    // References are one pointer; values take their class's size.
    const ScriptClass& element = arrayClass->elementType->Class();
    // With 8-byte pointers an array of any reference class gives 8, while a value class of three
    // floats gives its instance size, 12.
    return element.IsValueType() ? int(element.instanceSize) : int(sizeof(void*));
}

int scripting_array_element_size(ScriptingClassPtr arrayClass) { return scripting_class_array_element_size(arrayClass); }

ScriptingClassPtr scripting_array_class_get(ScriptingClassPtr elementClass, int rank)
{
    // Only one-dimensional arrays are served. An element class without an arrayClass function also
    // gives null, and that function is called only after both tests.
    if (rank != 1 || elementClass->arrayClass == nullptr)
        return nullptr;
    return &elementClass->arrayClass();
}

void scripting_class_get_methods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& methods)
{
    // Appends without clearing the vector, so results of several classes can be gathered by
    // calling once per class. Inherited methods are not included; follow
    // scripting_class_get_parent for those. The pointers lead into the class's own list.
    for (const MethodInfo& method : klass->methods)
        methods.push_back(&method);
}

ScriptingMethodPtr scripting_class_get_method_from_name(ScriptingClassPtr klass, const char* name, int argCount)
{
    return scripting_class_get_method_from_name_filter(klass, name, argCount, kMethodAny);
}

ScriptingMethodPtr scripting_class_get_method_from_name_filter(ScriptingClassPtr klass, const char* name,
                                                               int argCount, int filter)
{
    return klass->FindMethod(name, argCount, filter);
}

void scripting_class_get_fields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& fields)
{
    // As with methods, this appends the class's own fields and leaves out inherited ones.
    for (const FieldInfo& field : klass->fields)
        fields.push_back(&field);
}

ScriptingFieldPtr scripting_class_get_field_from_name(ScriptingClassPtr klass, const char* name)
{
    return klass->FindField(name);
}

// ---- Methods ----------------------------------------------------------------

const char* scripting_method_get_name(ScriptingMethodPtr method) { return method.method->name.c_str(); }
int scripting_method_get_argument_count(ScriptingMethodPtr method) { return method.method->ParameterCount(); }

ScriptingTypePtr scripting_method_get_nth_argumenttype(ScriptingMethodPtr method, int n)
{
    // Positions count from 0: for two parameters, 0 and 1 are valid, while -1 and 2 give null.
    if (n < 0 || n >= method.method->ParameterCount())
        return nullptr;
    return &method.method->parameters[size_t(n)];
}

ScriptingTypePtr scripting_method_get_returntype(ScriptingMethodPtr method) { return &method.method->returnType; }
bool scripting_method_is_instance(ScriptingMethodPtr method) { return !method.method->isStatic; }

bool scripting_method_has_attribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return attributeClass != nullptr && method.method->HasAttribute(*attributeClass);
}

// Finds the body that runs for this object by walking from its own class towards the root, so the
// most derived implementation wins. A candidate must have a body, be an instance method, and match
// in name and number of parameters; parameter types are not compared. A null object or method
// gives a null method.
ScriptingMethodPtr scripting_object_get_virtual_method(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    if (!object || method.IsNull())
        return ScriptingMethodPtr();
    const MethodInfo& declared = *method.method;
    for (const ScriptClass* klass = &object->GetScriptClass(); klass != nullptr; klass = klass->parent)
    {
        for (const MethodInfo& candidate : klass->methods)
            if (candidate.invoke != nullptr && !candidate.isStatic && candidate.name == declared.name &&
                candidate.parameters.size() == declared.parameters.size())
                return &candidate;
        // The declaring class is searched before the walk stops, since no class above it can
        // override the method. If the owner is not among the parents, as with an interface, the
        // walk goes on to the root.
        if (klass == declared.owner)
            break;
    }
    // With no candidate found, a declared method that has a body stands for itself. The null
    // method otherwise returned is what InvokeOrThrow turns into an exception.
    return declared.invoke != nullptr ? method : ScriptingMethodPtr();
}

namespace
{
// Reports every failure by throwing, so it has to run inside CatchScriptException, as
// scripting_invoke_unpacked does.
ScriptingObjectPtr InvokeOrThrow(const MethodInfo* method, ScriptObject* object, const InvokeArguments& args)
{
    if (method == nullptr)
        ThrowNullReference();
    // Tested before the object, because a static method needs none; an object passed along with
    // one is ignored.
    if (method->isStatic)
        return method->invoke(*method, nullptr, args);
    if (object == nullptr)
        ThrowNullReference();
    // Interface and abstract methods run the object's implementation.
    if (method->invoke == nullptr)
    {
        // Only a method without a body is looked up here; one with a body is invoked directly.
        method = scripting_object_get_virtual_method(ScriptingObjectPtr(object), method).method;
        if (method == nullptr)
            throw InvalidOperationException(String("The method has no implementation for this object."));
    }
    return method->invoke(*method, object, args);
}
}

ScriptingObjectPtr scripting_invoke_unpacked(ScriptingMethodPtr method, vx::ScriptObject* object,
                                             const vx::InvokeArguments& arguments, ScriptingExceptionPtr* exception)
{
    // Assigned only if the call returns, so it stays null after a throw. A method may also return
    // null, so callers tell failure by the exception and not by the result. The exception pointer
    // is written unconditionally and must not be null.
    ScriptingObjectPtr result;
    *exception = CatchScriptException([&] { result = InvokeOrThrow(method.method, object, arguments); });
    return result;
}

ScriptingObjectPtr scripting_backend_invoke_method(ScriptingMethodPtr method, const ScriptingObjectPtr& object,
                                                   ScriptingArguments& arguments, ScriptingExceptionPtr* exception,
                                                   bool convertArguments)
{
    // Neither the object nor the argument arrays are copied or counted here: the caller's
    // reference and pack must last until the call returns.
    return scripting_invoke_unpacked(method, object.Get(), arguments.ForInvoke(convertArguments), exception);
}

ScriptingObjectPtr scripting_method_invoke(ScriptingMethodPtr method, const ScriptingObjectPtr& object,
                                           ScriptingArguments& arguments, ScriptingExceptionPtr* exception)
{
    return scripting_backend_invoke_method(method, object, arguments, exception, false);
}

// ---- Objects, strings and arrays ----------------------------------------------

ScriptingObjectPtr scripting_object_new(ScriptingClassPtr klass)
{
    // Only makes the instance; the script constructor is a separate step,
    // scripting_object_invoke_default_constructor. A class without a factory, such as an abstract
    // one, gives null.
    return klass != nullptr && klass->factory != nullptr ? klass->factory() : nullptr;
}

void scripting_object_invoke_default_constructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    // A null object, and below a class without a parameterless constructor, return with the
    // exception already cleared, so callers see both as success.
    if (!object)
        return;
    // Base classes are left out of the search; otherwise a class lacking its own parameterless
    // constructor would have its base's run on it.
    ScriptingMethodPtr constructor = object->GetScriptClass().FindMethod(".ctor", 0, kMethodInstanceOnly | kMethodDontSearchBase);
    if (constructor.IsNull())
        return;
    ScriptingArguments none;
    scripting_method_invoke(constructor, object, none, exception);
}

ScriptingClassPtr scripting_object_get_class(ScriptingObjectPtr object) { return &object->GetScriptClass(); }

ScriptingStringPtr scripting_string_new(const char* utf8) { return String(utf8).Object(); }
ScriptingStringPtr scripting_string_new(const char* utf8, unsigned length) { return String(utf8, length).Object(); }
std::string scripting_utf8_string_for(ScriptingStringPtr text) { return String(std::move(text)).ToUTF8(); }

ScriptingArrayPtr scripting_array_new(ScriptingClassPtr elementClass, int, int length)
{
    // The length is tested while still signed: -1 converted to size_t would become a huge count.
    // Length 0 passes and is left to newArray. The unnamed parameter has no effect.
    if (elementClass == nullptr || elementClass->newArray == nullptr || length < 0)
        return nullptr;
    return elementClass->newArray(size_t(length));
}

int scripting_array_length(ScriptingArrayPtr array) { return array->Length(); }

void* scripting_array_element_ptr(ScriptingArrayPtr array, int index, int elementSize)
{
    // The index is widened before multiplying: index 600,000,000 with size 4 is 2,400,000,000
    // bytes, beyond a 32-bit int. The index is not checked, and elementSize must be the one
    // scripting_class_array_element_size gives for this array's class.
    return static_cast<char*>(array->Data()) + ptrdiff_t(index) * elementSize;
}

ScriptingArrayPtr scripting_cast_object_to_array(ScriptingObjectPtr object) { return RefCast<ArrayObject>(object); }

// Accepts null as an empty array, unlike scripting_array_length, which needs a real one.
int GetScriptingArraySize(ScriptingArrayPtr array) { return array ? array->Length() : 0; }

// ---- Fields and types -------------------------------------------------------

const char* scripting_field_get_name(ScriptingFieldPtr field) { return field->name.c_str(); }
uint32_t scripting_field_get_flags(ScriptingFieldPtr field) { return field->flags; }
ScriptingClassPtr scripting_field_get_parent(ScriptingFieldPtr field) { return field->owner; }
ScriptingTypePtr scripting_field_get_type(ScriptingFieldPtr field) { return &field->type; }

namespace
{
// A class whose instances hold the fields of klass: klass itself, or for an
// abstract one any class derived from it that can make instances.
const ScriptClass* MeasurableClassFor(const ScriptClass& klass)
{
    if (klass.factory != nullptr)
        return &klass;
    // The first match in registry order is returned. Any match will do, because only the place of
    // a field inherited from klass is measured.
    for (const ScriptImage* image : ClassRegistry::GetImages())
        for (const ScriptClass* candidate : image->classes)
            if (candidate->factory != nullptr && candidate->IsSubclassOf(klass))
                return candidate;
    return nullptr;
}
}

int scripting_field_get_offset(ScriptingFieldPtr field)
{
    // -1 means no offset can be given: the field is static, lacks an address function or has no
    // owner. Callers must test for it, since 0 is a real offset.
    if (field->IsStatic() || field->address == nullptr || field->owner == nullptr)
        return -1;
    // A field lies at a fixed distance from its instance's start. A value is
    // plain data, measured on zeroed storage of its size; an object is
    // measured on one made for the purpose (its script constructor does not
    // run).
    if (field->owner->IsValueType())
    {
        // max_align_t elements align the storage for any ordinary type, and the added one covers
        // the remainder of the division. With 16-byte elements, a 12-byte value gets one and a
        // 16-byte value gets two, so the storage is never empty.
        std::vector<std::max_align_t> storage(field->owner->instanceSize / sizeof(std::max_align_t) + 1);
        unsigned char* start = reinterpret_cast<unsigned char*>(storage.data());
        // The third float of a value made of three floats comes out as 8.
        return int(static_cast<unsigned char*>(field->address(start)) - start);
    }
    const ScriptClass* measurable = MeasurableClassFor(*field->owner);
    if (measurable == nullptr)
        return -1;
    // Each call for an object's field makes a fresh instance, and the Ref keeps it alive until the
    // distance has been taken.
    Ref<ScriptObject> instance = measurable->factory();
    unsigned char* start = reinterpret_cast<unsigned char*>(instance.Get());
    // Counted from the ScriptObject address, not from the first script field, so the offset must
    // be added to that same address.
    return int(static_cast<unsigned char*>(field->address(instance.Get())) - start);
}

bool scripting_field_has_attribute(ScriptingClassPtr, ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    // The field alone decides; the class passed first is ignored.
    return attributeClass != nullptr && field->HasAttribute(*attributeClass);
}

int scripting_type_get_type(ScriptingTypePtr type) { return type->kind; }
std::string scripting_type_get_name(ScriptingTypePtr type) { return type->Name(); }

ScriptingClassPtr scripting_type_get_class_or_element_class(ScriptingTypePtr type)
{
    return &type->ClassOrElementClass();
}

// ---- Runtime, images, threads, GC handles --------------------------------------

ScriptingImagePtr scripting_get_corlib() { return ClassRegistry::GetCoreLibrary(); }

ScriptingDomainPtr scripting_domain_get()
{
    // One domain serves the whole process. It is made on the first call, and later calls return
    // the same address, so callers must not delete it.
    static ScriptingDomain domain;
    return &domain;
}

// The domain is ignored. Keep the returned thread, as scripting_thread_detach needs it.
ScriptingThreadPtr scripting_thread_attach(ScriptingDomainPtr) { return AttachCurrentThread(); }
void scripting_thread_detach(ScriptingThreadPtr thread) { DetachThread(thread); }

uint32_t scripting_gchandle_new(ScriptingObjectPtr object) { return GCHandleNew(std::move(object)); }
void scripting_gchandle_free(uint32_t handle) { GCHandleFree(handle); }
ScriptingObjectPtr scripting_gchandle_get_target(uint32_t handle) { return GCHandleGetTarget(handle); }

// ---- Reachability scan ------------------------------------------------------

ScriptingLivenessState* scripting_liveness_calculation_begin(ScriptingClassPtr filterClass, int capacity,
                                                             ScriptingLivenessCallback callback, void* userData)
{
    // The caller owns the returned state: pass it to the from_root and from_statics functions as
    // often as needed, then once to scripting_liveness_calculation_end, which deletes it.
    return new HeapWalk(filterClass, capacity, callback, userData);
}

void scripting_liveness_calculation_from_root(const ScriptingObjectPtr& root, ScriptingLivenessState* state)
{
    if (state != nullptr)
        state->FromRoot(root.Get());
}

void scripting_liveness_calculation_from_statics(ScriptingLivenessState* state)
{
    if (state != nullptr)
        state->FromStatics();
}

// The state must not be used after this; null is accepted, as deleting null does nothing.
void scripting_liveness_calculation_end(ScriptingLivenessState* state) { delete state; }
