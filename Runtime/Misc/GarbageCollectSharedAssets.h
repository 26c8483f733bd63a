// Unloading of unused assets: a mark-and-sweep collection over the whole
// object table. Roots are the scene's components, asset bundles, objects
// kept with the DontSave hide flag and the managers; references are traced
// through the pointer remap visitor (game objects by hand) and, on
// request, through the script heap; every object left unmarked is deleted
// in one batch, and files that hold no dirty data are closed.
#pragma once

#include <cstdint>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

// One object of the collection: bits 0-28 the class id, bit 29 marked,
// bit 30 persistent.
struct ObjectState
{
    static constexpr uint32_t kClassIDMask = (1u << 29) - 1;
    static constexpr uint32_t kMarkedBit = 1u << 29;
    static constexpr uint32_t kPersistentBit = 1u << 30;

    Object* object;
    uint32_t state;

    int GetClassID() const { return static_cast<int>(state & kClassIDMask); }
    bool IsMarked() const { return (state & kMarkedBit) != 0; }
    bool IsPersistent() const { return (state & kPersistentBit) != 0; }
};

struct GarbageCollectorState;

// The reference visitor's functor: marks each object it is shown and
// changes no reference.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(GarbageCollectorState& state) : m_State(state) {}
    int GenerateInstanceID(int instanceID, TransferMetaFlags flags) override;

private:
    GarbageCollectorState& m_State;
};

// The working state of one collection.
struct GarbageCollectorState
{
    // Positive ids below this go through the direct table.
    static constexpr int kMaxInstanceIDForTable = 64000;
    // The reference visitor's instruction flags.
    static constexpr TransferInstructionFlags kReferenceVisitorFlags = 0x2002000;

    explicit GarbageCollectorState(bool traceScriptReferences);

    google::dense_hash_map<int, int, InstanceIDHashFunctor> idMap;
    dynamic_array<int> idTable;
    dynamic_array<ObjectState> objects;
    dynamic_array<uint32_t> markStack;
    int objectsAtStart = 0;
    void* scriptLiveness = nullptr;
    bool traceScriptReferences;
    RemapPPtrTransfer referenceVisitor;
    GenericSlowGarbageCollector idFunctor;

    // The object-list index of an instance id, or -1.
    int FindIndex(int instanceID) const;
};

// What the collector needs of the script runtime: the walk over its heap
// that reports every engine-object wrapper reachable from the script
// statics and from given roots, and the notice a script object gets before
// it is unloaded. Without one, script references are not traced.
class GarbageCollectorScriptingHook
{
public:
    typedef void FilteredObjectCallback(ScriptingWrapperPtr* objects, int count, void* state);

    virtual ~GarbageCollectorScriptingHook() = default;
    // Frees the script objects that only references among themselves keep
    // alive, before the collection looks at what scripts still reach.
    virtual void CollectScriptGarbage() {}
    // Starts a walk that reports reached wrappers of engine objects through
    // callback(objects, count, state), at most capacity at a time.
    virtual void* LivenessCalculationBegin(int capacity, FilteredObjectCallback* callback, void* state) = 0;
    virtual void LivenessCalculationFromStatics(void* liveness) = 0;
    // Walks from the behaviour's script instance and from the enumerators
    // of its running coroutines.
    virtual void LivenessCalculationFromBehaviour(Object& behaviour, void* liveness) = 0;
    virtual void LivenessCalculationEnd(void* liveness) = 0;
    virtual void WillUnloadScriptableObject(Object& behaviour) = 0;
};

GarbageCollectorScriptingHook* GetGarbageCollectorScriptingHook();
void SetGarbageCollectorScriptingHook(GarbageCollectorScriptingHook* hook);

// Main thread.
void GarbageCollectSharedAssets(bool traceScriptReferences);

// Whether objects of the class are marked but never traced.
bool IsGarbageCollectorLeafClass(int classID);
void MarkDependencies(GarbageCollectorState& state, uint32_t index);
// The marking rule: an unmarked candidate gets marked and, unless it is of
// a leaf class, queued for tracing.
void MarkInstanceIDAsRoot(int instanceID, GarbageCollectorState& state);
void MarkObjectAsRootUnknownMarkState(const Object& object, GarbageCollectorState& state);
void RegisterFilteredObjectCallback(ScriptingWrapperPtr* objects, int count, void* state);

// Deletes the objects of the ids in one batch; ids without an object are
// skipped.
void BatchDeleteObjectInternal(const int* instanceIDs, int count);
