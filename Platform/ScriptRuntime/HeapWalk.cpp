// The reachability walk over script objects (see HeapWalk.h).
#include "Platform/ScriptRuntime/HeapWalk.h"

#include <algorithm>
#include <cstdint>

#include "Platform/ScriptRuntime/HeldReferences.h"

namespace vx
{
namespace
{
size_t SlotFor(const ScriptObject* object, size_t mask)
{
    // Objects are at least 8-byte aligned; Fibonacci hashing spreads the rest.
    const uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object)) >> 3;
    // The product wraps at 64 bits. Its low bits depend only on the low address bits, so the index
    // is taken from bit 17 upwards.
    return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 17) & mask;
}

// Doubles from 16, so 200 gives 256. SlotFor and the probing use size - 1 as a mask, which works
// only for powers of two.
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
    // A capacity of 100 asks for 200 slots and gets 256, enough for 128 visited objects before the
    // table grows. Objects outside the filter take slots too.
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
        ForEachReferenceInValue(field->type, field->address(nullptr), &HeapWalk::VisitHeld, this);
    Drain();
    Flush();
}

void HeapWalk::Visit(ScriptObject* object)
{
    // The object is marked before it is queued, so it enters m_Pending at most once even when
    // cycles lead back to it.
    if (object == nullptr || !InsertVisited(object))
        return;
    if (m_Filter != nullptr && object->GetScriptClass().IsSubclassOf(*m_Filter))
    {
        m_Reported.push_back(object);
        // Flushing at capacity keeps m_Reported within its reserved storage; the callback can
        // therefore run in the middle of a walk.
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
        // Taken off before the scan, because scanning pushes onto the same vector.
        ScriptObject* object = m_Pending.back();
        m_Pending.pop_back();
        ScanObject(*object);
    }
}

void HeapWalk::ScanObject(ScriptObject& object) { ForEachHeldReference(object, &HeapWalk::VisitHeld, this); }

void HeapWalk::VisitHeld(const HeldReference& reference, void* walk)
{
    static_cast<HeapWalk*>(walk)->Visit(reference.target);
}

bool HeapWalk::InsertVisited(const ScriptObject* object)
{
    // With 16 slots the ninth object grows the table, since 9 * 2 > 16. The empty slots this
    // leaves are what ends the probe loop below.
    if ((m_VisitedCount + 1) * 2 > m_Visited.size())
        GrowVisited();
    const size_t mask = m_Visited.size() - 1;
    for (size_t slot = SlotFor(object, mask);; slot = (slot + 1) & mask)
    {
        if (m_Visited[slot] == object)
            return false;
        // Entries are never removed, so an empty slot proves the object is not further along.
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
    // Slots depend on the mask, so each entry is placed anew. Entries are already distinct, and
    // m_VisitedCount stays the same.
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
    // The callback's array is valid only during the call, as the next batch reuses its storage.
    m_Reported.clear();
}
}
