// The list of every script object and the cycle collector (see
// CycleCollector.h).
#include "Platform/ScriptRuntime/CycleCollector.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Platform/ScriptRuntime/Enumerator.h"
#include "Platform/ScriptRuntime/HeldReferences.h"
#include "Platform/ScriptRuntime/ReleaseScope.h"
#include "Platform/ScriptRuntime/ShadowStack.h"

namespace vx
{
namespace
{
// Objects are made and destroyed on loading threads too. The mutex is
// never destroyed: objects may outlive static destruction.
std::mutex& TrackingMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
// Links of the list, inverted; 0 is no object.
uintptr_t gFirstTracked = 0;
size_t gTrackedCount = 0;

uintptr_t Hide(ScriptObject* object) { return object != nullptr ? ~reinterpret_cast<uintptr_t>(object) : 0; }
ScriptObject* Unhide(uintptr_t link) { return link != 0 ? reinterpret_cast<ScriptObject*>(~link) : nullptr; }

// Set while a collection runs: destructors it runs may ask for another.
bool gCollecting = false;
// A collection waits for the end of the outermost release scope.
bool gCollectionScheduled = false;

constexpr uint32_t kUntracked = UINT32_MAX;

struct Edge
{
    void* slot;
    const TypeInfo* type;
    uint32_t target;
};
}

class CycleCollector
{
public:
    static void Link(ScriptObject& object);
    static void Unlink(ScriptObject& object);
    static CycleCollection Run();

private:
    CycleCollector() = default;
    // Empties every list, keeping its room for the next run.
    void Reset();
    bool Scan();
    void Mark();
    void TakeGarbage();
    static void CollectEdge(const HeldReference& reference, void* collector);

    // Objects with references, their counts, and what each holds (edges
    // from m_EdgeBegin[i] to m_EdgeBegin[i + 1]).
    std::vector<ScriptObject*> m_Objects;
    std::vector<int> m_Counts;
    std::vector<uint32_t> m_Inside;
    std::vector<size_t> m_EdgeBegin;
    std::vector<Edge> m_Edges;
    std::vector<uint8_t> m_Live;
    std::vector<uint32_t> m_Pending;

    std::vector<Ref<ScriptObject>> m_Garbage;
    std::vector<std::pair<void*, const TypeInfo*>> m_Clear;
    std::vector<EnumeratorObject*> m_Coroutines;
};

void ScriptObject::Track()
{
    CycleCollector::Link(*this);
    if (managed::Contains(this))
        managed::MarkObject(this);
}

void ScriptObject::Untrack()
{
    if (managed::Contains(this))
        managed::UnmarkObject(this);
    CycleCollector::Unlink(*this);
}

void CycleCollector::Link(ScriptObject& object)
{
    std::lock_guard<std::mutex> lock(TrackingMutex());
    object.m_NextTracked = gFirstTracked;
    if (ScriptObject* next = Unhide(gFirstTracked))
        next->m_PreviousTracked = Hide(&object);
    gFirstTracked = Hide(&object);
    ++gTrackedCount;
}

void CycleCollector::Unlink(ScriptObject& object)
{
    std::lock_guard<std::mutex> lock(TrackingMutex());
    if (ScriptObject* previous = Unhide(object.m_PreviousTracked))
        previous->m_NextTracked = object.m_NextTracked;
    else
        gFirstTracked = object.m_NextTracked;
    if (ScriptObject* next = Unhide(object.m_NextTracked))
        next->m_PreviousTracked = object.m_PreviousTracked;
    --gTrackedCount;
}

void CycleCollector::CollectEdge(const HeldReference& reference, void* collector)
{
    // What lies outside the object's own memory is not its reference to
    // count: whoever owns it holds the target from outside.
    const uint32_t target = reference.target->m_CollectorIndex;
    if (reference.owned && target != kUntracked)
        static_cast<CycleCollector*>(collector)->m_Edges.push_back(Edge{reference.slot, reference.type, target});
}

void CycleCollector::Reset()
{
    m_Objects.clear();
    m_Counts.clear();
    m_Inside.clear();
    m_EdgeBegin.clear();
    m_Edges.clear();
    m_Live.clear();
    m_Pending.clear();
    m_Garbage.clear();
    m_Clear.clear();
    m_Coroutines.clear();
}

bool CycleCollector::Scan()
{
    // Room for every tracked object, and an edge each to begin with.
    m_Objects.reserve(gTrackedCount);
    m_Counts.reserve(gTrackedCount);
    m_Edges.reserve(gTrackedCount);
    // Objects without references are being made or destroyed, or live
    // outside counting (on the stack, in static storage): never garbage,
    // and what they hold counts as held from outside.
    for (ScriptObject* object = Unhide(gFirstTracked); object != nullptr; object = Unhide(object->m_NextTracked))
    {
        const int count = object->GetRefCount();
        if (count <= 0)
        {
            object->m_CollectorIndex = kUntracked;
            continue;
        }
        object->m_CollectorIndex = static_cast<uint32_t>(m_Objects.size());
        m_Objects.push_back(object);
        m_Counts.push_back(count);
    }
    const size_t count = m_Objects.size();
    m_Inside.assign(count, 0);
    m_EdgeBegin.reserve(count + 1);
    for (size_t i = 0; i < count; ++i)
    {
        const size_t begin = m_Edges.size();
        m_EdgeBegin.push_back(begin);
        ForEachHeldReference(*m_Objects[i], &CycleCollector::CollectEdge, this);
        // One variable is one reference, however often a registration
        // names it.
        auto bySlot = [](const Edge& a, const Edge& b) { return a.slot < b.slot; };
        std::sort(m_Edges.begin() + static_cast<ptrdiff_t>(begin), m_Edges.end(), bySlot);
        auto sameSlot = [](const Edge& a, const Edge& b) { return a.slot == b.slot; };
        m_Edges.erase(std::unique(m_Edges.begin() + static_cast<ptrdiff_t>(begin), m_Edges.end(), sameSlot), m_Edges.end());
        for (size_t e = begin; e < m_Edges.size(); ++e)
            ++m_Inside[m_Edges[e].target];
    }
    m_EdgeBegin.push_back(m_Edges.size());
    for (size_t i = 0; i < count; ++i)
        if (m_Inside[i] > static_cast<uint32_t>(m_Counts[i]))
            return false;
    return true;
}

void CycleCollector::Mark()
{
    m_Live.assign(m_Objects.size(), 0);
    std::vector<uint32_t>& pending = m_Pending;
    for (size_t i = 0; i < m_Objects.size(); ++i)
        if (static_cast<uint32_t>(m_Counts[i]) > m_Inside[i])
        {
            m_Live[i] = 1;
            pending.push_back(static_cast<uint32_t>(i));
        }
    while (!pending.empty())
    {
        const uint32_t i = pending.back();
        pending.pop_back();
        for (size_t e = m_EdgeBegin[i]; e < m_EdgeBegin[i + 1]; ++e)
        {
            const uint32_t target = m_Edges[e].target;
            if (!m_Live[target])
            {
                m_Live[target] = 1;
                pending.push_back(target);
            }
        }
    }
}

void CycleCollector::TakeGarbage()
{
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        if (m_Live[i])
            continue;
        m_Garbage.emplace_back(m_Objects[i]);
        if (IsCoroutineObject(*m_Objects[i]))
            m_Coroutines.push_back(static_cast<EnumeratorObject*>(m_Objects[i]));
        // References to garbage that can hold others are cleared; one to
        // an object that holds nothing (a string, an array of numbers)
        // cannot close a cycle and stays for the destructor to see.
        for (size_t e = m_EdgeBegin[i]; e < m_EdgeBegin[i + 1]; ++e)
        {
            const Edge& edge = m_Edges[e];
            const bool holdsOthers = m_EdgeBegin[edge.target + 1] > m_EdgeBegin[edge.target];
            if (!m_Live[edge.target] && holdsOthers && edge.type->storeObject != nullptr)
                m_Clear.emplace_back(edge.slot, edge.type);
        }
    }
}

CycleCollection CycleCollector::Run()
{
    CycleCollection result;
    // The lists of the last run keep their room: a collection of many
    // objects grows them once, not on every run. Runs never nest (the
    // destructors a run calls find it collecting).
    thread_local CycleCollector collector;
    collector.Reset();
    {
        std::lock_guard<std::mutex> lock(TrackingMutex());
        const bool consistent = collector.Scan();
        result.examined = collector.m_Objects.size();
        if (!consistent)
        {
            result.refused = true;
            return result;
        }
        collector.Mark();
        collector.TakeGarbage();
    }
    result.freed = collector.m_Garbage.size();
    if (collector.m_Garbage.empty())
    {
        collector.Reset();
        return result;
    }
    gCollecting = true;
    {
        // Nothing is freed before every cycle is cut: the collector holds
        // each garbage object until then. What destructors defer runs when
        // the scope closes, after the last of them.
        ReleaseScope scope;
        for (const auto& [slot, type] : collector.m_Clear)
            type->storeObject(slot, nullptr);
        // A coroutine's frame holds its references out of reach of the
        // clearing; ending it lets them go (a suspended one only: nothing
        // runs now).
        for (EnumeratorObject* coroutine : collector.m_Coroutines)
            coroutine->Dispose();
        collector.m_Garbage.clear();
    }
    gCollecting = false;
    collector.Reset();
    return result;
}

namespace
{
void RunScheduledCollection(void*)
{
    gCollectionScheduled = false;
    // The end of the outermost scope may still lie inside a script call.
    if (tShadowStackTop == nullptr && !gCollecting)
        CycleCollector::Run();
}
}

CycleCollection CollectCycles()
{
    if (gCollecting)
        return CycleCollection{};
    if (tShadowStackTop != nullptr || IsReleaseDeferred())
    {
        CycleCollection result;
        result.deferred = true;
        if (IsReleaseDeferred() && !gCollectionScheduled)
        {
            gCollectionScheduled = true;
            DeferCall(&RunScheduledCollection, nullptr);
        }
        return result;
    }
    return CycleCollector::Run();
}

size_t LiveScriptObjectCount()
{
    std::lock_guard<std::mutex> lock(TrackingMutex());
    return gTrackedCount;
}
}
