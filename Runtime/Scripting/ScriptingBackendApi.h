// The scripting backend layer: the free functions through which every
// native part creates, inspects and calls script objects. Lookups return
// null (or the null method) when nothing matches and log nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"

struct ScriptingArguments;
namespace vx
{
class HeapWalk;
}

// ---- Classes ----------------------------------------------------------------
ScriptingClassPtr scripting_class_from_name(ScriptingImagePtr image, const char* nameSpace, const char* name);
// The script manager's search (the core library first, then the loaded
// assemblies in order); before the manager exists, every registered
// assembly. The assembly argument is not used.
ScriptingClassPtr scripting_class_from_fullname(const char* assembly, const char* nameSpace, const char* name);
ScriptingClassPtr scripting_class_from_type(ScriptingTypePtr type);
ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingObjectPtr object);
ScriptingObjectPtr scripting_class_get_object(ScriptingClassPtr klass);
ScriptingTypePtr scripting_class_get_type(ScriptingClassPtr klass);
const char* scripting_class_get_name(ScriptingClassPtr klass);
const char* scripting_class_get_namespace(ScriptingClassPtr klass);
const char* scripting_class_get_assemblyname(ScriptingClassPtr klass);
ScriptingClassPtr scripting_class_get_parent(ScriptingClassPtr klass);
ScriptingImagePtr scripting_class_get_image(ScriptingClassPtr klass);
uint32_t scripting_class_get_flags(ScriptingClassPtr klass);
bool scripting_class_is_valuetype(ScriptingClassPtr klass);
bool scripting_class_is_enum(ScriptingClassPtr klass);
bool scripting_class_is_abstract(ScriptingClassPtr klass);
bool scripting_class_is_interface(ScriptingClassPtr klass);
bool scripting_class_is_generic(ScriptingClassPtr klass);
bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr base);
bool scripting_class_has_attribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
int scripting_class_instance_size(ScriptingClassPtr klass);
// The type of an enum's underlying number (its field "value__"); null for a
// class that is not an enum.
ScriptingTypePtr scripting_class_enum_basetype(ScriptingClassPtr klass);
int scripting_class_array_element_size(ScriptingClassPtr arrayClass);
int scripting_array_element_size(ScriptingClassPtr arrayClass);
// Rank 1 only; null for other ranks.
ScriptingClassPtr scripting_array_class_get(ScriptingClassPtr elementClass, int rank);
void scripting_class_get_methods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& methods);
ScriptingMethodPtr scripting_class_get_method_from_name(ScriptingClassPtr klass, const char* name, int argCount);
ScriptingMethodPtr scripting_class_get_method_from_name_filter(ScriptingClassPtr klass, const char* name,
                                                               int argCount, int filter);
void scripting_class_get_fields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& fields);
ScriptingFieldPtr scripting_class_get_field_from_name(ScriptingClassPtr klass, const char* name);

// ---- Methods ----------------------------------------------------------------
// This runtime keeps no separate type registry: the overloads that take one
// ignore it.
class ScriptingTypeRegistry;
const char* scripting_method_get_name(ScriptingMethodPtr method);
int scripting_method_get_argument_count(ScriptingMethodPtr method);
ScriptingTypePtr scripting_method_get_nth_argumenttype(ScriptingMethodPtr method, int n);
ScriptingTypePtr scripting_method_get_returntype(ScriptingMethodPtr method);
bool scripting_method_is_instance(ScriptingMethodPtr method);
bool scripting_method_has_attribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
// Calls the method with the pack's argument pointers; the object is ignored
// for static methods. A thrown exception goes to *exception and the result
// is null; nothing propagates.
ScriptingObjectPtr scripting_method_invoke(ScriptingMethodPtr method, const ScriptingObjectPtr& object,
                                           ScriptingArguments& arguments, ScriptingExceptionPtr* exception);
// The same; with convertArguments the packed numbers convert to the
// parameter types (int, float and double among each other).
ScriptingObjectPtr scripting_backend_invoke_method(ScriptingMethodPtr method, const ScriptingObjectPtr& object,
                                                   ScriptingArguments& arguments, ScriptingExceptionPtr* exception,
                                                   bool convertArguments);
// The same with arguments already unpacked (no arguments: {}).
ScriptingObjectPtr scripting_invoke_unpacked(ScriptingMethodPtr method, vx::ScriptObject* object,
                                             const vx::InvokeArguments& arguments, ScriptingExceptionPtr* exception);
// The method of the object's class that overrides or implements method.
ScriptingMethodPtr scripting_object_get_virtual_method(ScriptingObjectPtr object, ScriptingMethodPtr method);
inline int scripting_method_get_argument_count(ScriptingMethodPtr method, ScriptingTypeRegistry&)
{
    return scripting_method_get_argument_count(method);
}
inline ScriptingTypePtr scripting_method_get_nth_argumenttype(ScriptingMethodPtr method, int n, ScriptingTypeRegistry&)
{
    return scripting_method_get_nth_argumenttype(method, n);
}

// The invocation boundary around a call into script code: a script
// exception, or a native failure inside script code, comes back as the
// script exception object (null when the call returned).
template <class Call>
ScriptingExceptionPtr CatchScriptException(Call&& call)
{
    try
    {
        call();
    }
    catch (const vx::Exception& thrown)
    {
        return thrown.Clone();
    }
    catch (const std::exception& thrown)
    {
        return vx::New<vx::Exception>(vx::String(thrown.what()));
    }
    return nullptr;
}

// ---- Objects, strings and arrays ----------------------------------------------
// A new instance whose script constructor has not run; null for classes
// that cannot have instances.
ScriptingObjectPtr scripting_object_new(ScriptingClassPtr klass);
// Runs the script constructor (the method ".ctor" without parameters), if
// the class has one.
void scripting_object_invoke_default_constructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception);
ScriptingClassPtr scripting_object_get_class(ScriptingObjectPtr object);
inline ScriptingClassPtr scripting_object_get_class(ScriptingObjectPtr object, ScriptingTypeRegistry&)
{
    return scripting_object_get_class(std::move(object));
}
inline ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingObjectPtr object, ScriptingTypeRegistry&)
{
    return scripting_class_from_systemtypeinstance(std::move(object));
}
ScriptingStringPtr scripting_string_new(const char* utf8);
ScriptingStringPtr scripting_string_new(const char* utf8, unsigned length);
std::string scripting_utf8_string_for(ScriptingStringPtr text);
ScriptingArrayPtr scripting_array_new(ScriptingClassPtr elementClass, int elementSize, int length);
int scripting_array_length(ScriptingArrayPtr array);
void* scripting_array_element_ptr(ScriptingArrayPtr array, int index, int elementSize);
ScriptingArrayPtr scripting_cast_object_to_array(ScriptingObjectPtr object);
int GetScriptingArraySize(ScriptingArrayPtr array);

// ---- Fields and types -------------------------------------------------------
const char* scripting_field_get_name(ScriptingFieldPtr field);
uint32_t scripting_field_get_flags(ScriptingFieldPtr field);
ScriptingClassPtr scripting_field_get_parent(ScriptingFieldPtr field);
ScriptingTypePtr scripting_field_get_type(ScriptingFieldPtr field);
// Bytes from the start of an instance (its header included) to the field;
// -1 for a static field, or one of an abstract class that no registered
// class makes instances of.
int scripting_field_get_offset(ScriptingFieldPtr field);
bool scripting_field_has_attribute(ScriptingClassPtr klass, ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
int scripting_type_get_type(ScriptingTypePtr type);
std::string scripting_type_get_name(ScriptingTypePtr type);
ScriptingClassPtr scripting_type_get_class_or_element_class(ScriptingTypePtr type);

// ---- Runtime, images, threads, GC handles --------------------------------------
ScriptingImagePtr scripting_get_corlib();
ScriptingDomainPtr scripting_domain_get();
ScriptingThreadPtr scripting_thread_attach(ScriptingDomainPtr domain);
void scripting_thread_detach(ScriptingThreadPtr thread);
uint32_t scripting_gchandle_new(ScriptingObjectPtr object);
void scripting_gchandle_free(uint32_t handle);
ScriptingObjectPtr scripting_gchandle_get_target(uint32_t handle);

// ---- Reachability scan ------------------------------------------------------
// A scan of the script heap that reports reached objects whose class derives
// from the filter class to callback(objects, count, userData), in batches of
// at most `capacity` (a size hint for its buffers). Statics and roots may be
// walked in any order and number; each call reports before it returns, and
// an object is reported once per scan. Main thread.
typedef vx::HeapWalk ScriptingLivenessState;
typedef void (*ScriptingLivenessCallback)(vx::ScriptObject* const* objects, int count, void* userData);
ScriptingLivenessState* scripting_liveness_calculation_begin(ScriptingClassPtr filterClass, int capacity,
                                                             ScriptingLivenessCallback callback, void* userData);
// A null root is ignored.
void scripting_liveness_calculation_from_root(const ScriptingObjectPtr& root, ScriptingLivenessState* state);
void scripting_liveness_calculation_from_statics(ScriptingLivenessState* state);
void scripting_liveness_calculation_end(ScriptingLivenessState* state);
