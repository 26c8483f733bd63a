// The references a script object holds (see HeldReferences.h).
#include "Platform/ScriptRuntime/HeldReferences.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <typeinfo>

#include "Platform/ScriptRuntime/Delegate.h"
#include "Platform/ScriptRuntime/Enumerator.h"
#include "Platform/ScriptRuntime/ManagedHeap.h"
#include "Platform/ScriptRuntime/ScriptArray.h"

namespace vx
{
namespace
{
constexpr TypeInfo kObjectReference = TypeOf<Ref<ScriptObject>>();

// Whether the marked variables of the managed block around slot report
// what it holds (VisitMarked below): a marked Ref word that holds the
// address of a live object.
bool IsReportedAsMarked(const void* slot, const ScriptObject* target)
{
    uint64_t bit = 0;
    if (!managed::Contains(slot) || (managed::ReferenceMapWord(slot, bit).load(std::memory_order_relaxed) & bit) == 0)
        return false;
    uintptr_t held = 0;
    std::memcpy(&held, slot, sizeof(held));
    return held == reinterpret_cast<uintptr_t>(target) && managed::IsObjectAt(target);
}

class Scanner
{
public:
    Scanner(HeldReferenceVisitor visit, void* userData, const void* begin, size_t size)
        : m_Visit(visit), m_UserData(userData), m_Begin(begin), m_Size(size)
    {
    }

    void Fields(const ScriptClass& klass, void* instance) const
    {
        for (const FieldInfo& field : klass.fields)
            if (!field.IsStatic() && field.address != nullptr && CanHoldObjects(field.type))
                Value(field.type, field.address(instance));
    }

    void Value(const TypeInfo& type, void* storage) const
    {
        if (storage == nullptr)
            return;
        if (type.heldObject != nullptr)
            Report(type, storage);
        else if (type.kind == kTypeValueType && type.getClass != nullptr)
            Fields(type.Class(), storage);
    }

    void Report(const TypeInfo& type, void* slot) const
    {
        ScriptObject* target = type.heldObject(slot);
        if (target == nullptr)
            return;
        // The whole variable must lie in the owned range.
        const uintptr_t at = reinterpret_cast<uintptr_t>(slot);
        const uintptr_t begin = reinterpret_cast<uintptr_t>(m_Begin);
        const bool owned = at >= begin && m_Size >= sizeof(void*) && at - begin <= m_Size - sizeof(void*);
        // A Ref of the object's own managed block that holds the object's
        // very address is reported with the block's marked variables.
        if (owned && IsReportedAsMarked(slot, target))
            return;
        m_Visit(HeldReference{slot, &type, target, owned}, m_UserData);
    }

private:
    HeldReferenceVisitor m_Visit;
    void* m_UserData;
    const void* m_Begin;
    size_t m_Size;
};

// What storage of its own an object has besides its fields.
enum class ObjectKind : uint8_t
{
    kPlain,
    kArray,
    kBoxed,
    kCoroutine,
    kDelegate,
};

// The kind by the object's dynamic type: the casts walk the class chain,
// and a collection asks once per object, so the answer is remembered per
// type (a type_info object stands for exactly one type).
ObjectKind KindOf(ScriptObject& object)
{
    struct Entry
    {
        const std::type_info* type = nullptr;
        ObjectKind kind = ObjectKind::kPlain;
    };
    constexpr size_t kEntries = 32;
    thread_local Entry cache[kEntries];
    const std::type_info* type = &typeid(object);
    Entry& entry = cache[(reinterpret_cast<uintptr_t>(type) >> 4) % kEntries];
    if (entry.type == type)
        return entry.kind;
    ObjectKind kind = ObjectKind::kPlain;
    if (dynamic_cast<ArrayObject*>(&object) != nullptr)
        kind = ObjectKind::kArray;
    else if (dynamic_cast<BoxedObject*>(&object) != nullptr)
        kind = ObjectKind::kBoxed;
    else if (dynamic_cast<EnumeratorObject*>(&object) != nullptr)
        kind = ObjectKind::kCoroutine;
    else if (dynamic_cast<Delegate*>(&object) != nullptr)
        kind = ObjectKind::kDelegate;
    entry.type = type;
    entry.kind = kind;
    return kind;
}

// What a block of the managed heap holds: each marked variable that holds
// the address of a live object. Its word is read as an address: a Ref is
// one pointer.
struct MarkedVisit
{
    HeldReferenceVisitor visit;
    void* userData;
};

void VisitMarked(void* slot, void* data)
{
    uintptr_t held = 0;
    std::memcpy(&held, slot, sizeof(held));
    const void* target = reinterpret_cast<const void*>(held);
    if (target == nullptr || !managed::IsObjectAt(target))
        return;
    const MarkedVisit& marked = *static_cast<const MarkedVisit*>(data);
    marked.visit(HeldReference{slot, &kObjectReference, reinterpret_cast<ScriptObject*>(held), true}, marked.userData);
}

void ReportMarked(const void* inside, HeldReferenceVisitor visit, void* userData)
{
    const void* begin = nullptr;
    size_t size = 0;
    if (inside == nullptr || !managed::BlockOf(inside, begin, size))
        return;
    MarkedVisit marked{visit, userData};
    managed::ForEachReference(begin, size, &VisitMarked, &marked);
}
}

bool IsCoroutineObject(ScriptObject& object)
{
    return KindOf(object) == ObjectKind::kCoroutine;
}

void ForEachHeldReference(ScriptObject& object, HeldReferenceVisitor visit, void* userData)
{
    const ObjectKind kind = KindOf(object);
    if (kind == ObjectKind::kArray)
    {
        ArrayObject* array = static_cast<ArrayObject*>(&object);
        const TypeInfo& element = array->ElementType();
        if (!CanHoldObjects(element))
            return;
        char* data = static_cast<char*>(array->Data());
        const size_t stride = array->ElementSize();
        const Scanner scanner(visit, userData, data, stride * static_cast<size_t>(array->Length()));
        for (int i = 0; i < array->Length(); ++i)
            scanner.Value(element, data + static_cast<size_t>(i) * stride);
        return;
    }
    // Every variable of the object's own block, registered or not (the
    // collector counts a variable once, however often it is named).
    ReportMarked(&object, visit, userData);
    if (kind == ObjectKind::kBoxed)
    {
        BoxedObject* boxed = static_cast<BoxedObject*>(&object);
        // A boxed value type: its class's fields address the value itself.
        void* value = const_cast<void*>(boxed->Data());
        const ScriptClass& klass = object.GetScriptClass();
        Scanner(visit, userData, value, klass.instanceSize).Fields(klass, value);
        return;
    }
    if (kind == ObjectKind::kCoroutine)
    {
        EnumeratorObject* enumerator = static_cast<EnumeratorObject*>(&object);
        // The frame belongs to the enumerator alone: its locals and
        // parameters, and what it last yielded and its object.
        ReportMarked(enumerator->FrameAddress(), visit, userData);
        for (Ref<ScriptObject>* slot : {enumerator->OwnerSlot(), enumerator->YieldedSlot()})
            if (slot != nullptr)
                Scanner(visit, userData, slot, sizeof(*slot)).Report(kObjectReference, slot);
    }
    else if (kind == ObjectKind::kDelegate)
    {
        const Delegate* delegate = static_cast<const Delegate*>(&object);
        // The parts are the delegate's own; delegates are never const
        // objects, only handed out as such.
        const std::vector<Delegate::Part>& parts = delegate->GetParts();
        Delegate::Part* first = const_cast<Delegate::Part*>(parts.data());
        const Scanner scanner(visit, userData, first, parts.size() * sizeof(Delegate::Part));
        for (size_t i = 0; i < parts.size(); ++i)
            scanner.Report(kObjectReference, &first[i].target);
    }
    // Instance fields address the object through its ScriptObject base.
    const ScriptClass& klass = object.GetScriptClass();
    const Scanner scanner(visit, userData, &object, klass.instanceSize);
    for (const ScriptClass* level = &klass; level != nullptr; level = level->parent)
        scanner.Fields(*level, static_cast<void*>(&object));
}

void ForEachReferenceInValue(const TypeInfo& type, void* storage, HeldReferenceVisitor visit, void* userData)
{
    Scanner(visit, userData, nullptr, 0).Value(type, storage);
}
}
