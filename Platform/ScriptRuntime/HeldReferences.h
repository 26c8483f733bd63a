// The references a script object holds that the runtime can see: its
// registered fields (value types stored inline included), every Ref
// variable in its own block of the managed heap (registered or not), the
// elements of an array, the fields of a boxed value, the targets of a
// delegate, and of a coroutine every Ref variable in its frame (locals,
// parameters, what it last yielded, its object). What lies in storage the
// object does not own (a native container's buffer, an object too large
// for the managed heap) stays out of sight. The reachability walk and the
// cycle collector both see objects through this.
#pragma once

#include "Platform/ScriptRuntime/ScriptClass.h"

namespace vx
{
struct HeldReference
{
    // The variable and its type (one whose heldObject is set).
    void* slot;
    const TypeInfo* type;
    // What the variable holds; never null.
    ScriptObject* target;
    // Whether the variable lies in memory the object owns: inside the
    // object as large as its class says, in an array's elements, in a
    // delegate's or coroutine's own storage. A registration whose field
    // address leads anywhere else is not trusted to be the object's own.
    bool owned;
};

typedef void (*HeldReferenceVisitor)(const HeldReference& reference, void* userData);

// Whether a variable of the type can lead to objects.
inline bool CanHoldObjects(const TypeInfo& type) { return type.heldObject != nullptr || type.kind == kTypeValueType; }

// Every non-null reference the object holds, in this order: coroutine or
// delegate storage, then fields from the object's class up to its bases.
void ForEachHeldReference(ScriptObject& object, HeldReferenceVisitor visit, void* userData);
// Every non-null reference in a variable of the type (a value type's
// fields, recursively), reported as not owned by any object.
void ForEachReferenceInValue(const TypeInfo& type, void* storage, HeldReferenceVisitor visit, void* userData);
// Whether the object is a coroutine (an EnumeratorObject), known by its
// dynamic type without a cast once the type has been seen on this thread.
bool IsCoroutineObject(ScriptObject& object);
}
