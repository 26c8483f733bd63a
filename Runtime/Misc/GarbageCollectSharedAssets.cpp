// Unused-asset collection and batch deletion (see GarbageCollectSharedAssets.h).
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include <algorithm>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/MonotonicTime.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Frees loaded objects that nothing in use refers to, by mark and sweep over the object table. One
// GarbageCollectorState passes through the phases in a fixed order: list the objects and mark
// roots, map the ids of the unmarked rest to list indices, trace references until the mark stack
// is empty, then delete what stayed unmarked. Tracing reaches objects by instance id, so it works
// only once the mapping exists. References come from the remap visitor, from component lists and,
// when tracing scripts, from the installed hook, and they all end in the same marking rule.
GarbageCollectorScriptingHook* gScriptingHook = nullptr;

constexpr int kGameObjectClassID = 1;
constexpr int kComponentClassID = 2;
constexpr int kTransformClassID = 4;
constexpr int kMonoBehaviourClassID = 114;
constexpr int kSharedAssetsAssetBundleClassID = 142;
constexpr int kHideFlagDontSave = 4;

// Textures, meshes, the tag manager, the script mapper, scripts, asset
// bundles, the resource table, preload data and web-cam textures refer to
// nothing the collection must keep.
constexpr int kLeafClasses[] = {27, 28, 43, 78, 84, 89, 94, 115, 117, 142, 147, 149, 150, 158, 171};

// Sets the bit without testing it, so callers pass only unmarked entries. Because the bit is set
// before the entry is traced, a cycle such as A to B to A ends when A is met again. An entry of
// class 28 is marked but not pushed, since it is a leaf class.
void Mark(GarbageCollectorState& state, int index)
{
    ObjectState& entry = state.objects[static_cast<size_t>(index)];
    entry.state |= ObjectState::kMarkedBit;
    if (!IsGarbageCollectorLeafClass(entry.GetClassID()))
        state.markStack.push_back(static_cast<uint32_t>(index));
}

bool IsRoot(const ObjectState& entry)
{
    Object& object = *entry.object;
    const int classID = entry.GetClassID();
    if (classID == kSharedAssetsAssetBundleClassID)
        return true;
    // Behaviours take this branch even when its inner test fails, so one without a loaded game
    // object skips the general component rule below and can be a root only through its hide flags.
    if (!entry.IsPersistent() && classID == kMonoBehaviourClassID)
    {
        // A behaviour without a game object is a script object: only
        // scripts can keep it. Looked up without loading anything.
        const int gameObjectID = static_cast<Vexel::Component&>(object).GetGameObjectInstanceID();
        if (gameObjectID != 0 && Object::IDToPointerNoThreadCheck(gameObjectID) != nullptr)
            return true;
    }
    else if (!entry.IsPersistent() && object.IsDerivedFrom(kComponentClassID))
        return true;
    // Tests one bit, not the whole value: flags 5 (4 + 1) make a root, flags 3 do not.
    return (object.GetHideFlags() & kHideFlagDontSave) != 0;
}

void FindLiveObjects(GarbageCollectorState& state)
{
    // Both arrays get room for the whole table up front. An object is pushed on the mark stack at
    // most once, so the stack stays within this capacity while MarkObjects has allocations
    // disallowed.
    state.objects.reserve(static_cast<size_t>(state.objectsAtStart));
    state.markStack.reserve(static_cast<size_t>(state.objectsAtStart));
    if (const InstanceIdToObjectPtrHashMap* table = Object::GetIDToPointerMap())
    {
        // The table is in no order in memory: the objects are listed first
        // and each is read after a read ahead a few entries before it, so
        // that the cache misses of a large scene overlap.
        constexpr size_t kReadAhead = 16;
        for (InstanceIdToObjectPtrHashMap::const_iterator it = table->begin(); it != table->end(); ++it)
            state.objects.push_back(ObjectState{it->second, 0});
        const size_t count = state.objects.size();
        for (size_t i = 0; i < count; ++i)
        {
            // With 20 objects, steps 0 to 3 prefetch entries 16 to 19 and the later steps prefetch
            // nothing. The bound keeps the index inside the list.
            if (i + kReadAhead < count)
                __builtin_prefetch(state.objects[i + kReadAhead].object);
            const Object* object = state.objects[i].object;
            // The mask keeps the class id out of the flag bits, so every entry starts unmarked.
            uint32_t bits = static_cast<uint32_t>(object->GetClassID()) & ObjectState::kClassIDMask;
            if (object->IsPersistent())
                bits |= ObjectState::kPersistentBit;
            state.objects[i].state = bits;
        }
    }

    size_t i = 0;
    while (i < state.objects.size())
    {
        ObjectState& entry = state.objects[i];
        const int classID = entry.GetClassID();
        // Scene game objects and transforms leave the list altogether. Without an index they can
        // be neither marked nor deleted, and their other scene components are judged as roots on
        // their own.
        if ((classID == kGameObjectClassID || classID == kTransformClassID) && !entry.IsPersistent())
        {
            // The last entry fills the gap and i stays put, so the moved entry is examined next.
            // Only positions from i on change, which keeps the indices already on the mark stack
            // valid: in [A, T, B], removing T at 1 gives [A, B] and A is still 0.
            entry = state.objects.back();
            state.objects.pop_back();
            continue;
        }
        if (IsRoot(entry))
            Mark(state, static_cast<int>(i));
        ++i;
    }
}

void CreateObjectMapping(GarbageCollectorState& state)
{
    int maximum = 0;
    for (size_t i = 0; i < state.objects.size(); ++i)
    {
        const ObjectState& entry = state.objects[i];
        // Marked entries get no mapping. A later lookup of such an id yields -1, which marking
        // treats the same as already marked.
        if (entry.IsMarked())
            continue;
        const int id = entry.object->GetInstanceID();
        if (id <= 0)
            state.idMap[id] = static_cast<int>(i);
        else
            maximum = std::max(maximum, id);
    }
    // The largest unmarked positive id decides for all positive ids: 63999 gives a table of 64000
    // entries, while 64000 sends every one of them to the hash map. Ids of zero or below use the
    // map in either case.
    const bool useTable = maximum < GarbageCollectorState::kMaxInstanceIDForTable;
    // The extra element gives the maximum itself a slot, and -1 marks ids in the gaps as no
    // candidate.
    if (useTable)
        state.idTable.resize_initialized(static_cast<size_t>(maximum) + 1, -1);
    for (size_t i = 0; i < state.objects.size(); ++i)
    {
        const ObjectState& entry = state.objects[i];
        const int id = entry.object->GetInstanceID();
        if (entry.IsMarked() || id <= 0)
            continue;
        if (useTable)
            state.idTable[static_cast<size_t>(id)] = static_cast<int>(i);
        else
            state.idMap[id] = static_cast<int>(i);
    }
}

void MarkObjects(GarbageCollectorState& state)
{
    // Managers are looked up by id like any other reference, so this has to follow
    // CreateObjectMapping. Empty slots are skipped.
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        if (Object* manager = GetManagerPtrFromContext(slot))
            MarkObjectAsRootUnknownMarkState(*manager, state);

    GarbageCollectorScriptingHook* scripting = state.traceScriptReferences ? gScriptingHook : nullptr;
    if (scripting != nullptr)
    {
        // Begin runs before allocations are disallowed and End after they are allowed again, which
        // leaves the hook free to allocate in both.
        state.scriptLiveness = scripting->LivenessCalculationBegin(static_cast<int>(state.objects.size()) * 2,
                                                                   &RegisterFilteredObjectCallback, &state);
        GetMemoryManager().DisallowAllocationsOnThisThread();
        scripting->LivenessCalculationFromStatics(state.scriptLiveness);
    }
    // Tracing an entry can push more, including wrappers the script walk reports, so the loop runs
    // until nothing is left. Objects reported only during LivenessCalculationEnd would be marked
    // but their own references not followed.
    while (!state.markStack.empty())
    {
        const uint32_t index = state.markStack.back();
        state.markStack.pop_back();
        MarkDependencies(state, index);
    }
    if (scripting != nullptr)
    {
        GetMemoryManager().ReallowAllocationsOnThisThread();
        scripting->LivenessCalculationEnd(state.scriptLiveness);
        state.scriptLiveness = nullptr;
    }
}

int DeleteObjects(GarbageCollectorState& state)
{
    std::vector<int> unused;
    std::vector<int> scriptObjects;
    for (size_t i = 0; i < state.objects.size(); ++i)
    {
        const ObjectState& entry = state.objects[i];
        if (entry.IsMarked())
            continue;
        unused.push_back(entry.object->GetInstanceID());
        if (entry.GetClassID() == kMonoBehaviourClassID)
            scriptObjects.push_back(entry.object->GetInstanceID());
    }
    // Every script object gets its notice before the first deletion. This depends on the hook
    // alone, so notices go out even when script references were not traced.
    if (gScriptingHook != nullptr)
        for (int id : scriptObjects)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                gScriptingHook->WillUnloadScriptableObject(*object);
    BatchDeleteObjectInternal(unused.data(), static_cast<int>(unused.size()));
    return static_cast<int>(unused.size());
}

int ObjectCount()
{
    const InstanceIdToObjectPtrHashMap* table = Object::GetIDToPointerMap();
    return table != nullptr ? static_cast<int>(table->size()) : 0;
}

// Moves start forward to now, so successive calls on one variable time successive phases: from
// 2.000 to 2.015 seconds gives 15 ms, and the next call counts from 2.015.
double MillisecondsSince(double& start)
{
    const double now = GetMonotonicTimeInSeconds();
    const double elapsed = (now - start) * 1000.0;
    start = now;
    return elapsed;
}
} // namespace

GarbageCollectorScriptingHook* GetGarbageCollectorScriptingHook() { return gScriptingHook; }
// Stores the pointer without taking ownership. The hook has to stay the same during a collection,
// because MarkDependencies reads it again and hands it the liveness handle obtained from the
// earlier one.
void SetGarbageCollectorScriptingHook(GarbageCollectorScriptingHook* hook) { gScriptingHook = hook; }

bool IsGarbageCollectorLeafClass(int classID)
{
    return std::find(std::begin(kLeafClasses), std::end(kLeafClasses), classID) != std::end(kLeafClasses);
}

GarbageCollectorState::GarbageCollectorState(bool trace)
    : idTable(kMemTempAlloc), objects(kMemTempAlloc), markStack(kMemTempAlloc), traceScriptReferences(trace),
      referenceVisitor(kReferenceVisitorFlags, false), idFunctor(*this)
{
    // The hash map needs its empty key before the first insertion. Both values are reserved as
    // markers and cannot serve as stored ids.
    idMap.set_empty_key(-1);
    idMap.set_deleted_key(-2);
    // The visitor is given the address of a member, and that member refers back to this state, so
    // a state must stay where it was constructed.
    referenceVisitor.SetGenerateIDFunctor(&idFunctor);
}

int GarbageCollectorState::FindIndex(int instanceID) const
{
    if (instanceID == 0)
        return -1;
    // A non-empty table means all positive ids live there, so the map is not consulted for them.
    // With 101 entries, id 100 reads the last slot and id 101 gives -1.
    if (instanceID > 0 && !idTable.empty())
        return instanceID < static_cast<int>(idTable.size()) ? idTable[static_cast<size_t>(instanceID)] : -1;
    google::dense_hash_map<int, int, InstanceIDHashFunctor>::const_iterator it = idMap.find(instanceID);
    return it != idMap.end() ? it->second : -1;
}

void MarkInstanceIDAsRoot(int instanceID, GarbageCollectorState& state)
{
    const int index = state.FindIndex(instanceID);
    if (index < 0 || state.objects[static_cast<size_t>(index)].IsMarked())
        return;
    Mark(state, index);
}

void MarkObjectAsRootUnknownMarkState(const Object& object, GarbageCollectorState& state)
{
    MarkInstanceIDAsRoot(object.GetInstanceID(), state);
}

int GenericSlowGarbageCollector::GenerateInstanceID(int instanceID, TransferMetaFlags)
{
    MarkInstanceIDAsRoot(instanceID, m_State);
    // Handing back the same id leaves the visited reference as it was.
    return instanceID;
}

void MarkDependencies(GarbageCollectorState& state, uint32_t index)
{
    // Marking grows only the mark stack, not the object list, so this reference stays valid
    // throughout.
    const ObjectState& entry = state.objects[index];
    Object& object = *entry.object;
    switch (entry.GetClassID())
    {
        case kGameObjectClassID:
            // By id: a component that is not loaded is no candidate.
            for (const Vexel::GameObject::ComponentPair& pair :
                 static_cast<Vexel::GameObject&>(object).GetComponentContainerInternal())
                MarkInstanceIDAsRoot(pair.component.GetInstanceID(), state);
            break;
        case kMonoBehaviourClassID:
            object.VirtualRedirectTransfer(state.referenceVisitor);
            // The handle is set only while a script walk is open; otherwise just the behaviour's
            // serialized references are followed.
            if (state.scriptLiveness != nullptr)
                gScriptingHook->LivenessCalculationFromBehaviour(object, state.scriptLiveness);
            break;
        default:
            object.VirtualRedirectTransfer(state.referenceVisitor);
            break;
    }
}

void RegisterFilteredObjectCallback(ScriptingWrapperPtr* objects, int count, void* state)
{
    ScriptingWrapperHook* wrappers = GetScriptingWrapperHook();
    if (wrappers == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        MarkInstanceIDAsRoot(wrappers->GetInstanceIDFromScriptingWrapper(objects[i]),
                             *static_cast<GarbageCollectorState*>(state));
}

void GarbageCollectSharedAssets(bool traceScriptReferences)
{
    const double start = GetMonotonicTimeInSeconds();
    double phaseStart = start;
    // Script cycles freed first may let go of the last script reference to
    // an asset.
    GarbageCollectorScriptingHook* scripting = GetGarbageCollectorScriptingHook();
    if (traceScriptReferences && scripting != nullptr)
        scripting->CollectScriptGarbage();
    GarbageCollectorState state(traceScriptReferences);
    // Counted after the script collection, so objects freed there do not distort the load check or
    // the reported total.
    state.objectsAtStart = ObjectCount();

    FindLiveObjects(state);
    const double findLiveObjects = MillisecondsSince(phaseStart);
    CreateObjectMapping(state);
    const double createObjectMapping = MillisecondsSince(phaseStart);
    MarkObjects(state);
    const double markObjects = MillisecondsSince(phaseStart);

    // A changed count is only logged and the collection goes on. Objects that appeared during
    // marking are not in the list, so the deletion does not pick them.
    if (ObjectCount() != state.objectsAtStart)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
                    "crashes.");

    DeleteObjects(state);
    const double deleteObjects = MillisecondsSince(phaseStart);

    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->UnloadNonDirtyStreams();

    const int objectsNow = ObjectCount();
    // The number is the difference in table size since the start, not the count DeleteObjects
    // returns.
    printf_console("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                   state.objectsAtStart - objectsNow, objectsNow);
    printf_console("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  "
                   "DeleteObjects: %f ms)\n\n",
                   (GetMonotonicTimeInSeconds() - start) * 1000.0, findLiveObjects, createObjectMapping, markObjects,
                   deleteObjects);
}

void BatchDeleteObjectInternal(const int* instanceIDs, int count)
{
    // All ids are resolved to pointers before the commit deletes the first object.
    Vexel::BatchDelete batch = Vexel::CreateBatchDelete(count);
    for (int i = 0; i < count; ++i)
        batch.objects.push_back(Object::IDToPointerNoThreadCheck(instanceIDs[i]));
    Vexel::CommitBatchDelete(batch);
}
