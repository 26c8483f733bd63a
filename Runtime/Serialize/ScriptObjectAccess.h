// How the commands that serialize script fields reach the memory they work
// on: the object held in a class-typed field (made when the field is
// empty), the object a nested-object command transfers, the array or list
// behind a collection field, the script wrapper of an engine object read
// from a stored reference, and the type name of a stored reference.
//
// A field's storage is found through the script runtime's field accessor:
// for an object, from the object; for a value stored inside another object
// (a struct field or element), from the value's own storage.
#pragma once

#include <string>

#include "Runtime/Serialize/ScriptSerialization.h"

// The object held in the field of the owner. An empty field gets a new
// object of the field's declared class, its constructor run (an exception
// is logged and the object used all the same), stored into the field when
// store is set; the handle keeps it alive either way. The class of the
// result is always the declared one. An owner without data gives a handle
// without data.
GeneralMonoObject GetOrCreateObjectStoredInField(ScriptingFieldPtr field, const GeneralMonoObject& owner, bool store);

// The object a nested-object command transfers: a struct field's storage
// inside the running instance; for a class field the object stored in it
// (a new one stored there when it is empty); without a running instance a
// struct's handle without data or a new, unconstructed object of the class.
GeneralMonoObject GeneralMonoObjectToTransferFor(const SerializationCommandArguments& arguments,
                                                 const RuntimeSerializationCommandInfo& info);

// The array or list field of one owner.
class LinearCollectionField
{
public:
    // A list field that is empty yields a new list, not stored in the owner
    // until SetArray.
    LinearCollectionField(const GeneralMonoObject& owner, ScriptingFieldPtr field);

    // The array held now, with its count (a list's size), or none (-1);
    // names the array class in either case.
    ArrayInfo GetArray() const;
    // Stores the array; for a list also its size and the list itself into
    // the owner's field.
    void SetArray(const ArrayInfo& info) const;
    ScriptingClassPtr GetElementClass() const { return m_ElementClass; }
    // The class of the arrays the field holds (a list's backing arrays).
    ScriptingClassPtr GetArrayClass() const { return m_ArrayField != nullptr ? &m_ArrayField->type.Class() : nullptr; }

private:
    ScriptingFieldPtr m_ArrayField = nullptr;
    GeneralMonoObject m_ArrayHolder;
    ScriptingClassPtr m_ElementClass = nullptr;
    bool m_IsArray = false;
    ScriptingFieldPtr m_ListField = nullptr;
    GeneralMonoObject m_ListOwner;
};

// The element class of a collection field (an array's, a list's), or null.
ScriptingClassPtr CollectionElementClass(ScriptingFieldPtr field);

// "PPtr<$" + the class name + ">": the type-tree name of a stored reference
// to an engine object of the class.
std::string CalculateMonoPPtrTypeString(ScriptingClassPtr klass);

// The script wrapper of the engine object of the instance id, null for 0
// or an id that finds nothing. On the loading thread (the flags carry
// kReadOnLoadingThread) the object table is asked under the object-creation
// lock and a missing object is read by the loading thread's read.
ScriptingObjectPtr TransferPPtrToMonoObject(int instanceID, TransferInstructionFlags flags);

// The object held at a storage of the type, and storing one there (null
// when it is not of the type's class).
vx::ScriptObject* ObjectHeldIn(const void* storage, const vx::TypeInfo& type);
void StoreObjectIn(void* storage, const vx::TypeInfo& type, vx::ScriptObject* object);
// A new object of the class with its constructor run (an exception is
// logged); null for classes that cannot be made.
ScriptingObjectPtr NewConstructedObject(ScriptingClassPtr klass);
