// The reachability walk over script objects (see HeapWalk.h).
#include "Platform/ScriptRuntime/HeapWalk.h"

#include <algorithm>
#include <cstdint>

#include "Platform/ScriptRuntime/Delegate.h"
#include "Platform/ScriptRuntime/Enumerator.h"
#include "Platform/ScriptRuntime/ScriptArray.h"

namespace vx
{
namespace
{
// Whether a variable of the type can lead to objects.
bool CanHoldObjects(const TypeInfo& type) { return type.heldObject != nullptr || type.kind == kTypeValueType; }

size_t SlotFor(const ScriptObject* object, size_t mask)
{
    // Objects are at least 8-byte aligned; Fibonacci hashing spreads the rest.
    const uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object)) >> 3;
    return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 17) & mask;
}

size_t PowerOfTwoAtLeast(size_t value)
{
    size_t size = 16;
    while (size < value)
        size *= 2;
    return size;
}
}

HeapWalk::HeapWalk(const ScriptClass* filterClass, int capacity, Callback callback, void* userData)
    : m_Filter(filterClass), m_Callback(callback), m_UserData(userData),
      m_Capacity(static_cast<size_t>(std::max(capacity, 1)))
{
    for (const ScriptImage* image : ClassRegistry::GetImages())
        for (const ScriptClass* klass : image->classes)
            for (const FieldInfo& field : klass->fields)
                if (field.IsStatic() && field.address != nullptr && CanHoldObjects(field.type))
                    m_StaticFields.push_back(&field);
    m_Visited.assign(PowerOfTwoAtLeast(m_Capacity * 2), nullptr);
    m_Pending.reserve(m_Capacity);
    m_Reported.reserve(m_Capacity);
}

void HeapWalk::FromRoot(ScriptObject* root)
{
    Visit(root);
    Drain();
    Flush();
}

void HeapWalk::FromStatics()
{
    for (const FieldInfo* field : m_StaticFields)
        ScanValue(field->type, field->address(nullptr));
    Drain();
    Flush();
}

void HeapWalk::Visit(ScriptObject* object)
{
    if (object == nullptr || !InsertVisited(object))
        return;
    if (m_Filter != nullptr && object->GetScriptClass().IsSubclassOf(*m_Filter))
    {
        m_Reported.push_back(object);
        if (m_Reported.size() >= m_Capacity)
            Flush();
    }
    // Scanned from an explicit stack: a long chain of objects must not
    // exhaust the native one.
    m_Pending.push_back(object);
}

void HeapWalk::Drain()
{
    while (!m_Pending.empty())
    {
        ScriptObject* object = m_Pending.back();
        m_Pending.pop_back();
        ScanObject(*object);
    }
}

void HeapWalk::ScanObject(ScriptObject& object)
{
    if (ArrayObject* array = dynamic_cast<ArrayObject*>(&object))
    {
        const TypeInfo& element = array->ElementType();
        if (!CanHoldObjects(element))
            return;
        const char* data = static_cast<const char*>(array->Data());
        for (int i = 0; i < array->Length(); ++i)
            ScanValue(element, data + static_cast<size_t>(i) * array->ElementSize());
        return;
    }
    if (const BoxedObject* boxed = dynamic_cast<const BoxedObject*>(&object))
    {
        // A boxed value type: its class's fields address the value itself.
        ScanFields(object.GetScriptClass(), const_cast<void*>(boxed->Data()));
        return;
    }
    if (const EnumeratorObject* enumerator = dynamic_cast<const EnumeratorObject*>(&object))
    {
        Visit(enumerator->GetOwner());
        Visit(enumerator->GetYieldedObject());
    }
    else if (const Delegate* delegate = dynamic_cast<const Delegate*>(&object))
    {
        for (const Delegate::Part& part : delegate->GetParts())
            Visit(part.target.Get());
    }
    // Instance fields address the object through its ScriptObject base.
    for (const ScriptClass* klass = &object.GetScriptClass(); klass != nullptr; klass = klass->parent)
        ScanFields(*klass, static_cast<void*>(&object));
}

void HeapWalk::ScanFields(const ScriptClass& klass, void* instance)
{
    for (const FieldInfo& field : klass.fields)
        if (!field.IsStatic() && field.address != nullptr && CanHoldObjects(field.type))
            ScanValue(field.type, field.address(instance));
}

void HeapWalk::ScanValue(const TypeInfo& type, const void* storage)
{
    if (storage == nullptr)
        return;
    if (type.heldObject != nullptr)
        Visit(type.heldObject(storage));
    else if (type.kind == kTypeValueType && type.getClass != nullptr)
        ScanFields(type.Class(), const_cast<void*>(storage));
}

bool HeapWalk::InsertVisited(const ScriptObject* object)
{
    if ((m_VisitedCount + 1) * 2 > m_Visited.size())
        GrowVisited();
    const size_t mask = m_Visited.size() - 1;
    for (size_t slot = SlotFor(object, mask);; slot = (slot + 1) & mask)
    {
        if (m_Visited[slot] == object)
            return false;
        if (m_Visited[slot] == nullptr)
        {
            m_Visited[slot] = object;
            ++m_VisitedCount;
            return true;
        }
    }
}

void HeapWalk::GrowVisited()
{
    std::vector<const ScriptObject*> old(m_Visited.size() * 2, nullptr);
    old.swap(m_Visited);
    const size_t mask = m_Visited.size() - 1;
    for (const ScriptObject* object : old)
    {
        if (object == nullptr)
            continue;
        size_t slot = SlotFor(object, mask);
        while (m_Visited[slot] != nullptr)
            slot = (slot + 1) & mask;
        m_Visited[slot] = object;
    }
}

void HeapWalk::Flush()
{
    if (m_Reported.empty())
        return;
    if (m_Callback != nullptr)
        m_Callback(m_Reported.data(), static_cast<int>(m_Reported.size()), m_UserData);
    m_Reported.clear();
}
}
