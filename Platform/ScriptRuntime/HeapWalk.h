// HeapWalk: a reachability walk over script objects, for the engine's
// unused-asset collection. It starts from the static fields of every
// registered class and from roots the caller names, and follows what the
// runtime can see of an object (HeldReferences.h). Every object is visited once, so cycles end
// the walk there. The reached objects whose class is the filter class or
// derives from it are reported to a callback in batches.
//
// The walk takes no references and runs no script code; nothing may change
// the objects while it runs (main thread only).
#pragma once

#include <cstddef>
#include <vector>

#include "Platform/ScriptRuntime/ScriptClass.h"

namespace vx
{
struct HeldReference;

class HeapWalk
{
public:
    typedef void (*Callback)(ScriptObject* const* objects, int count, void* userData);

    // capacity: how many objects the caller expects to be reported; the
    // buffers are sized from it here, so that a walk of that size does not
    // allocate. Without a filter class nothing is reported.
    HeapWalk(const ScriptClass* filterClass, int capacity, Callback callback, void* userData);
    HeapWalk(const HeapWalk&) = delete;
    HeapWalk& operator=(const HeapWalk&) = delete;

    // Each walks everything reachable from its start that no earlier walk of
    // this object visited, and reports before it returns.
    void FromRoot(ScriptObject* root);
    void FromStatics();

    // Objects visited so far (reported or not).
    size_t VisitedCount() const { return m_VisitedCount; }

private:
    void Visit(ScriptObject* object);
    void Drain();
    void ScanObject(ScriptObject& object);
    static void VisitHeld(const HeldReference& reference, void* walk);
    bool InsertVisited(const ScriptObject* object);
    void GrowVisited();
    void Flush();

    const ScriptClass* m_Filter;
    Callback m_Callback;
    void* m_UserData;
    size_t m_Capacity;
    // Static fields of the registered classes that can hold objects, found
    // up front.
    std::vector<const FieldInfo*> m_StaticFields;
    // Open addressing over object addresses, at most half full.
    std::vector<const ScriptObject*> m_Visited;
    size_t m_VisitedCount = 0;
    std::vector<ScriptObject*> m_Pending;
    std::vector<ScriptObject*> m_Reported;
};
}
