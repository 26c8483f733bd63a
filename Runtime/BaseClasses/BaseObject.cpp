// Object identity, the object table, creation and destruction, the class
// registry and its ancestry bitmap, and the installed neighbour hooks.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageReceiversEpoch.h"
#include "Runtime/BaseClasses/ObjectTableEpoch.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Guards the id counter and changes to the object table. The NoLock functions rely on the caller
// holding it through LockObjectCreation, and IDToPointerNoThreadCheck takes no lock at all.
Mutex gCreateObjectMutex;
int gLowestInstanceID = -10;
bool gDisableImmediateDestruction = false;
PersistentManagerHook* gPersistentManagerHook = nullptr;
ScriptingWrapperHook* gScriptingWrapperHook = nullptr;

// StaticInitialize asks for 65535 entries, one below half of this. The table is kept at most half
// full, so asking for 65536 would double the buckets.
constexpr int kObjectTableBuckets = 131072;
// The counter is lowered by 2 before use, so the first id handed out is -12. Starting even and
// stepping by 2 keeps bit 0 clear, which ImmediatePtr uses to tell an id from an address.
constexpr int kInitialInstanceID = -10;
constexpr int kManagersLoadedInstanceID = -10000;

typedef std::map<int, Object::RTTI> RTTIMap;
typedef std::map<const char*, int, smaller_cstring> StringToClassIDMap;

RTTIMap* gRTTI = nullptr;
// The map's entries by class id: a lookup per object read or queued is one
// load instead of a walk down the tree. The map's nodes never move.
Object::RTTI* gRTTIByClassID[Object::kMaxClassIDCount] = {};
// The keys are borrowed from the className strings inside gRTTI, so this map must go before gRTTI
// does.
StringToClassIDMap* gStringToClassID = nullptr;
std::vector<bool>* gRegisteredClasses = nullptr;
// Made on demand by RegisterInitializeClassCallback and deleted by CleanupAllClasses, apart from
// the registries that BaseObjectManager makes and deletes.
std::vector<RegisterClassCallbackStruct>* gClassCallbacks = nullptr;

RegisterRuntimeInitializeAndCleanup gBaseObjectRegistration(BaseObjectManager::StaticInitialize,
                                                  BaseObjectManager::StaticDestroy, 0);

// ClassIDToString returns a reference, so an unknown class needs a string that outlives the call.
const std::string& EmptyString()
{
    static const std::string empty;
    return empty;
}

// Runs one hook of every slot in class id order; a hook may grow the table.
void CallClassHooks(Object::ClassCallback* RegisterClassCallbackStruct::*hook)
{
    if (gClassCallbacks == nullptr)
        return;
    // The size and the slot are read afresh on each step because a hook may move the vector. A
    // slot added during the pass is visited when its id is higher than the current one; a hook put
    // into a lower slot waits for the next pass.
    for (size_t i = 0; i < gClassCallbacks->size(); ++i)
        if (Object::ClassCallback* callback = (*gClassCallbacks)[i].*hook)
            callback();
}
}  // namespace

// Compares the text and not the pointers, so a name finds its class wherever the caller's
// characters are stored.
bool smaller_cstring::operator()(const char* a, const char* b) const
{
    return std::strcmp(a, b) < 0;
}

// Stays 0 until InitializeAllClasses runs, and until then IsDerivedFromClassID answers false for
// every pair of ids.
int Object::ms_MaxClassID = 0;
std::vector<uint32_t> Object::ms_IsDerivedFromBitMap;
InstanceIdToObjectPtrHashMap* Object::ms_IDToPointer = nullptr;
namespace
{
// The table's objects by class id (CountObjectsOfExactClass); the last
// slot counts those whose class id is out of range.
std::atomic<int> gObjectsByClass[Object::kMaxClassIDCount + 1];

void CountObjectOfClass(int classID, int change)
{
    // The unsigned comparison catches negative ids as well: -1 becomes 4294967295 and, like 236,
    // lands in the last slot.
    const unsigned slot = static_cast<unsigned>(classID) < static_cast<unsigned>(Object::kMaxClassIDCount)
                              ? static_cast<unsigned>(classID)
                              : static_cast<unsigned>(Object::kMaxClassIDCount);
    gObjectsByClass[slot].fetch_add(change, std::memory_order_relaxed);
}
}  // namespace
// Starts above 0 so that a memory of "epoch 0" never matches.
std::atomic<uint64_t> gObjectTableEpoch{1};
// Starts above 0 for the same reason.
std::atomic<uint64_t> gMessageReceiversEpoch{1};

// --- neighbour hooks ---

PersistentManagerHook* GetPersistentManagerHook() { return gPersistentManagerHook; }
void SetPersistentManagerHook(PersistentManagerHook* hook) { gPersistentManagerHook = hook; }
ScriptingWrapperHook* GetScriptingWrapperHook() { return gScriptingWrapperHook; }
void SetScriptingWrapperHook(ScriptingWrapperHook* hook) { gScriptingWrapperHook = hook; }

void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out)
{
    // Cleared first, so without a hook the caller gets a default identifier and not what the
    // variable held before.
    out = LocalSerializedObjectIdentifier();
    if (gPersistentManagerHook)
        gPersistentManagerHook->InstanceIDToLocalSerializedObjectIdentifier(instanceID, out);
}

void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& in, int& out)
{
    out = 0;
    if (gPersistentManagerHook)
        gPersistentManagerHook->LocalSerializedObjectIdentifierToInstanceID(in, out);
}

// --- construction and the packed word ---

Object::Object(MemLabelId label, ObjectCreationMode)
{
    // The label is kept in the low 13 bits because delete_object_internal_step2 needs it to free
    // the memory. The plain assignment also clears the class id, hide flags and persistent bit.
    m_Bits = static_cast<uint32_t>(label.label) & kLabelMask;
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(label);
    if (allocator != nullptr && allocator->GetProfilerHeader(this) != nullptr)
        m_Bits |= kProfilerHeaderBit;
}

Object::~Object()
{
    // Frees the script handle and clears the wrapper's pointer to this object. It does nothing
    // when no wrapper is bound.
    SetCachedScriptingObject(nullptr);
}

void Object::SetHideFlags(int flags)
{
    // Replaces only bits 15 to 18. Flags above the low four are dropped, so 0x12 is stored as 2
    // and cannot spill into the persistent bit at 19.
    m_Bits = (m_Bits & ~(0xFu << kHideFlagsShift)) | ((static_cast<uint32_t>(flags) & 0xF) << kHideFlagsShift);
}

// --- object table ---

void Object::StaticInitialize()
{
    // The library sizes a table by the entries it is to hold before it
    // grows, which is under half its buckets.
    ms_IDToPointer = VX_NEW(InstanceIdToObjectPtrHashMap, kMemBaseObject)(kObjectTableBuckets / 2 - 1);
    // The map needs its empty key before the first insertion and its deleted key before the first
    // erase. Ids -1 and -2 can therefore never name an object; run-time ids start below them at
    // -12.
    ms_IDToPointer->set_empty_key(-1);
    ms_IDToPointer->set_deleted_key(-2);
    for (std::atomic<int>& count : gObjectsByClass)
        count.store(0, std::memory_order_relaxed);
    // A fresh table starts a fresh run-time id sequence.
    gLowestInstanceID = kInitialInstanceID;
    // Makes a LoadedIDIndex built against an earlier table stop matching.
    gObjectTableEpoch.fetch_add(1, std::memory_order_relaxed);
}

void Object::StaticDestroy()
{
    // Only the table goes; the objects in it are not destroyed. Destroying one later still works,
    // as EraseObjectFromMap returns early on a null table.
    VX_DELETE(ms_IDToPointer, kMemBaseObject);
    ms_IDToPointer = nullptr;
    for (std::atomic<int>& count : gObjectsByClass)
        count.store(0, std::memory_order_relaxed);
    gObjectTableEpoch.fetch_add(1, std::memory_order_relaxed);
}

bool Object::InsertObjectInMap(Object* object)
{
    // Takes the class from the packed word, so SetClassIDBits must have run before, or the object
    // is counted under the wrong class.
    return InsertObjectInMap(object, object->m_InstanceID, object->GetClassID());
}

bool Object::InsertObjectInMap(Object* object, int instanceID, int classID)
{
    Assert(ms_IDToPointer != nullptr);
    if (ms_IDToPointer == nullptr)
        return false;
    ms_IDToPointer->resize(ms_IDToPointer->size() + 1);
    // An id already in use keeps its object, and says nothing: the caller
    // learns it from the result. Destroying the object left out then
    // leaves the entry alone (EraseObjectFromMap).
    if (!ms_IDToPointer->insert(std::make_pair(instanceID, object)).second)
        return false;
    // Counted only after a real insertion. EraseObjectFromMap subtracts by the object's own class
    // bits, so classID must equal those or the counts drift apart.
    CountObjectOfClass(classID, 1);
    return true;
}

void Object::EraseObjectFromMap(Object* object)
{
    if (ms_IDToPointer == nullptr)
        return;
    InstanceIdToObjectPtrHashMap::iterator it = ms_IDToPointer->find(object->m_InstanceID);
    // An object may carry an id that the table maps to another object, after a refused insertion
    // for example. Comparing the pointers keeps that other object's entry and count intact.
    if (it != ms_IDToPointer->end() && it->second == object)
    {
        ms_IDToPointer->erase(it);
        CountObjectOfClass(object->GetClassID(), -1);
        // Removal moves the epoch on but insertion does not: insertion never replaces an entry, so
        // an index of loaded objects stays correct through it.
        gObjectTableEpoch.fetch_add(1, std::memory_order_relaxed);
    }
}

Object* Object::AllocateAndAssignInstanceID(Object* object)
{
    Mutex::AutoLock lock(gCreateObjectMutex);
    gLowestInstanceID -= 2;
    object->m_InstanceID = gLowestInstanceID;
    object->SetClassIDBits(object->GetClassIDVirtualInternal());
    InsertObjectInMap(object);
    return object;
}

// Expects the id and the class bits to be set already, as Produce leaves them for an object made
// on the loading thread. A refused insertion is not reported here.
void Object::RegisterInstanceID(Object* object)
{
    Mutex::AutoLock lock(gCreateObjectMutex);
    InsertObjectInMap(object);
}

void Object::ReserveInstanceIDsNoLock(size_t count)
{
    if (ms_IDToPointer != nullptr)
        ms_IDToPointer->resize(ms_IDToPointer->size() + count);
}

bool Object::RegisterInstanceIDNoLock(Object* object)
{
    object->SetClassIDBits(object->GetClassIDVirtualInternal());
    return InsertObjectInMap(object);
}

bool Object::RegisterInstanceIDNoLock(Object* object, int instanceID, int classID)
{
    return InsertObjectInMap(object, instanceID, classID);
}

Object* Object::Produce(int classID, int instanceID, MemLabelId label, ObjectCreationMode mode)
{
    // Gives null for an unregistered class, for Object itself, which has no factory, and for
    // abstract classes, whose factory makes nothing.
    RTTI* rtti = ClassIDToRTTI(classID);
    if (rtti == nullptr || rtti->factory == nullptr)
        return nullptr;
    Object* object = rtti->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    // Zero asks for a fresh run-time id. With a given id, kCreateObjectFromNonMainThread matches
    // neither branch below, so the object returns with its id and class set but outside the table.
    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        object->SetClassIDBits(object->GetClassIDVirtualInternal());
        if (mode == kCreateObjectDefault)
            RegisterInstanceID(object);
        else if (mode == kCreateObjectDefaultNoLock)
            InsertObjectInMap(object);
        return object;
    }

    if (mode == kCreateObjectDefaultNoLock)
    {
        // The same steps as AllocateAndAssignInstanceID without its lock, which the caller already
        // holds in this mode.
        gLowestInstanceID -= 2;
        object->m_InstanceID = gLowestInstanceID;
        object->SetClassIDBits(object->GetClassIDVirtualInternal());
        InsertObjectInMap(object);
        return object;
    }
    return AllocateAndAssignInstanceID(object);
}

int Object::CountObjectsOfExactClass(int classID)
{
    // One object with an out-of-range class id makes the answer -1 for every class, since that
    // object's class cannot be told from the counts.
    if (gObjectsByClass[kMaxClassIDCount].load(std::memory_order_relaxed) != 0)
        return -1;
    if (static_cast<unsigned>(classID) >= static_cast<unsigned>(kMaxClassIDCount))
        return 0;
    return gObjectsByClass[classID].load(std::memory_order_relaxed);
}

int Object::CountObjectsDerivedFrom(int classID)
{
    if (gObjectsByClass[kMaxClassIDCount].load(std::memory_order_relaxed) != 0)
        return -1;
    int count = 0;
    // Relies on the ancestry bitmap, so the sum is 0 before InitializeAllClasses has built it. A
    // class counts as derived from itself.
    for (int objectClassID = 0; objectClassID < kMaxClassIDCount; ++objectClassID)
        if (IsDerivedFromClassID(objectClassID, classID))
            count += gObjectsByClass[objectClassID].load(std::memory_order_relaxed);
    return count;
}

Object* Object::IDToPointerThreadSafe(int instanceID)
{
    Mutex::AutoLock lock(gCreateObjectMutex);
    return IDToPointerNoThreadCheck(instanceID);
}

// Overwrites the ids that are already in the table with 0, so what remains in the array is what
// still has to be loaded. Order and length stay as they were.
void Object::CheckInstanceIDsLoaded(int* instanceIDs, int count)
{
    if (ms_IDToPointer == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        if (ms_IDToPointer->find(instanceIDs[i]) != ms_IDToPointer->end())
            instanceIDs[i] = 0;
}

namespace
{
// Walks the table and hands every object derived from classID to add.
// The table is walked in bucket order, which is no order in memory: with
// a large level every object read is a cache miss. The pointers are
// therefore taken first in one sequential pass, and each object is asked
// for its class only after a read ahead has been started a few objects
// before it, so that the misses overlap instead of coming one by one.
//
// The counts by class tell how many objects there are to find: none means
// no walk at all, and the walk ends at the last of them.
template <class Add>
int CollectDerivedObjects(int classID, Add add)
{
    constexpr size_t kReadAhead = 16;
    int count = 0;
    if (Object::ms_IDToPointer == nullptr)
        return 0;
    // An answer of -1 passes the test for 0 and is never equal to count below, so the walk then
    // covers the whole table.
    const int expected = Object::CountObjectsDerivedFrom(classID);
    if (expected == 0)
        return 0;
    std::vector<Object*> objects;
    objects.reserve(Object::ms_IDToPointer->size());
    for (const auto& entry : *Object::ms_IDToPointer)
        if (entry.second != nullptr)
            objects.push_back(entry.second);
    const size_t size = objects.size();
    for (size_t i = 0; i < size; ++i)
    {
        if (i + kReadAhead < size)
            __builtin_prefetch(objects[i + kReadAhead]);
        Object* object = objects[i];
        if (object->IsDerivedFrom(classID))
        {
            add(object);
            if (++count == expected)
                break;
        }
    }
    return count;
}
}  // namespace

int Object::FindAllDerivedObjects(int classID, std::vector<int>* result, bool sorted)
{
    if (result == nullptr)
        return CollectDerivedObjects(classID, [](Object*) {});
    const int count = CollectDerivedObjects(classID, [&](Object* o) { result->push_back(o->GetInstanceID()); });
    // Matches are appended, but the sort covers the whole vector, including anything the caller
    // had in it. Run-time ids count downwards, so newer objects come first: -14 before -12.
    if (sorted && count > 0)
        std::sort(result->begin(), result->end());
    return count;
}

int Object::FindObjectsOfType(int classID, std::vector<Object*>* result, bool sorted)
{
    if (result == nullptr)
        return CollectDerivedObjects(classID, [](Object*) {});
    const int count = CollectDerivedObjects(classID, [&](Object* o) { result->push_back(o); });
    if (sorted && count > 0)
        std::sort(result->begin(), result->end(), CompareInstanceID);
    return count;
}

bool CompareInstanceID(const Object* a, const Object* b)
{
    return a->GetInstanceID() < b->GetInstanceID();
}

void Object::DoneLoadingManagers()
{
    // Only ever moves the counter down. From -500 it jumps to -10000 and the next id is -10002; a
    // counter already at -12000 stays, so no id is handed out twice.
    if (gLowestInstanceID > kManagersLoadedInstanceID)
        gLowestInstanceID = kManagersLoadedInstanceID;
}

void LockObjectCreation() { gCreateObjectMutex.Lock(); }
void UnlockObjectCreation() { gCreateObjectMutex.Unlock(); }

// --- lookups through the loader ---

Object* ReadObjectFromPersistentManager(int instanceID)
{
    // Ids made at run time are negative and 0 is the null reference, so neither is looked for in
    // the loader.
    if (instanceID < 1 || gPersistentManagerHook == nullptr)
        return nullptr;
    return gPersistentManagerHook->ReadObject(instanceID);
}

Object* CheckReferencedClass(Object* object, int expectedClassID)
{
    // A missing object passes through as null without an error; only a found object of the wrong
    // class is reported.
    if (object == nullptr || object->IsDerivedFrom(expectedClassID))
        return object;
    ErrorString(Format("A stored reference leads to object %d of class %s where a %s is expected; it reads as "
                       "null",
                       object->GetInstanceID(), object->GetClassName().c_str(),
                       Object::ClassIDToString(expectedClassID).c_str()));
    return nullptr;
}

bool IsObjectAvailable(int instanceID)
{
    if (Object::IDToPointerNoThreadCheck(instanceID) != nullptr)
        return true;
    return gPersistentManagerHook != nullptr && gPersistentManagerHook->IsObjectAvailable(instanceID);
}

Object* InstanceIDToObjectThreadSafe(int instanceID)
{
    // The main thread looks up without the lock and may read the object in. Other threads take the
    // lock for the lookup only and have released it when the threaded read starts.
    if (Thread::CurrentThreadIsMainThread())
        return PersistentIDToObject(instanceID);
    if (Object* object = Object::IDToPointerThreadSafe(instanceID))
        return object;
    if (gPersistentManagerHook == nullptr)
        return nullptr;
    return gPersistentManagerHook->ReadObjectThreaded(instanceID);
}

// --- events ---

void Object::AddEvent(EventManager::EventCallback* callback, void* userData)
{
    // The event manager returns the index of the chain, which must be stored again after each
    // change; a null index means the object has no events.
    m_EventIndex = GetEventManager().AddEvent(callback, userData, m_EventIndex);
}

void Object::RemoveEvent(EventManager::EventCallback* callback, void* userData)
{
    m_EventIndex = GetEventManager().RemoveEvent(m_EventIndex, callback, userData);
}

bool Object::HasEvent(EventManager::EventCallback* callback, void* userData) const
{
    return GetEventManager().HasEvent(m_EventIndex, callback, userData);
}

void Object::InvokeEvent(int eventCode)
{
    GetEventManager().InvokeEvent(m_EventIndex, this, eventCode);
}

void Object::ReleaseEvents()
{
    GetEventManager().RemoveEvent(m_EventIndex);
    m_EventIndex = nullptr;
}

// --- destruction ---

void delete_object_internal_step1(Object* object)
{
    // Handlers run while the object still has its id and its table entry, so they can look it up.
    // The id is cleared last because EraseObjectFromMap searches by it.
    if (object->m_EventIndex != nullptr)
    {
        object->InvokeEvent(kEventWillDestroy);
        object->ReleaseEvents();
    }
    Object::EraseObjectFromMap(object);
    object->m_InstanceID = 0;
}

void delete_object_internal_step2(Object* object)
{
    // The label and the start of the allocation are read before the destructor runs, since both
    // come from the living object. The cast to void* gives the address of the complete object even
    // if Object is not at its start.
    const MemLabelId label = object->GetMemoryLabel();
    void* memory = dynamic_cast<void*>(object);
    object->~Object();
    free_alloc_internal(memory, label);
}

void delete_object_internal(Object* object)
{
    if (object == nullptr)
        return;
    delete_object_internal_step1(object);
    delete_object_internal_step2(object);
}

void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    // Must come before step 1, which sets the id to 0. The hook is called before the lock is
    // taken, whereas the destruction handlers run with it held.
    if (object->IsPersistent() && gPersistentManagerHook != nullptr)
        gPersistentManagerHook->MakeObjectUnpersistent(object->GetInstanceID(), 1);
    Mutex::AutoLock lock(gCreateObjectMutex);
    delete_object_internal(object);
}

void SetDisableImmediateDestruction(bool disable) { gDisableImmediateDestruction = disable; }
bool GetDisableImmediateDestruction() { return gDisableImmediateDestruction; }

// --- script binding ---

void Object::SetCachedScriptingObject(ScriptingWrapperPtr object)
{
    if (object != nullptr)
    {
        // A bound wrapper must be released with null before another is set, or its handle would be
        // overwritten without being freed.
        Assert(m_CachedScriptingObject == nullptr);
        if (gScriptingWrapperHook != nullptr)
            m_ScriptingHandle = gScriptingWrapperHook->GCHandleNew(object);
        m_CachedScriptingObject = object;
        return;
    }
    if (m_CachedScriptingObject == nullptr)
        return;
    if (gScriptingWrapperHook != nullptr)
    {
        // Cuts the wrapper's link back, so a script that still holds the wrapper does not reach
        // freed memory through it.
        gScriptingWrapperHook->SetCachedPtrOnScriptingWrapper(m_CachedScriptingObject, nullptr);
        gScriptingWrapperHook->GCHandleFree(m_ScriptingHandle);
    }
    m_ScriptingHandle = 0;
    m_CachedScriptingObject = nullptr;
}

bool Scripting::IsValidObjectReference(ScriptingWrapperPtr wrapper)
{
    if (wrapper == nullptr || gScriptingWrapperHook == nullptr)
        return false;
    if (gScriptingWrapperHook->GetCachedPtrFromScriptingWrapper(wrapper) != nullptr)
        return true;
    // May load the object through the persistent manager, so asking whether a reference is valid
    // can have the cost of a read.
    Object* object = PersistentIDToObject(gScriptingWrapperHook->GetInstanceIDFromScriptingWrapper(wrapper));
    if (object == nullptr)
        return false;
    const int kMonoBehaviourClassID = 114;
    return object->IsDerivedFrom(Object::kClassID) && object->GetClassID() != kMonoBehaviourClassID;
}

bool Scripting::CompareBaseObjects(ScriptingWrapperPtr a, ScriptingWrapperPtr b)
{
    int idA = 0, idB = 0;
    bool aNull = true, bNull = true;
    if (a != nullptr)
    {
        idA = gScriptingWrapperHook ? gScriptingWrapperHook->GetInstanceIDFromScriptingWrapper(a) : 0;
        aNull = !Scripting::IsValidObjectReference(a);
    }
    if (b != nullptr)
    {
        idB = gScriptingWrapperHook ? gScriptingWrapperHook->GetInstanceIDFromScriptingWrapper(b) : 0;
        bNull = !Scripting::IsValidObjectReference(b);
    }
    // A wrapper whose object is gone equals null, and two such wrappers equal each other whatever
    // their ids. Ids are compared only when both lead to an object, so two wrappers of one object
    // are equal.
    if (b == nullptr)
        return aNull;
    if (aNull || bNull)
        return aNull && bNull;
    return idA == idB;
}

// --- class registry ---

void RegisterInitializeClassCallback(int classID, Object::ClassCallback* registerClass,
                                     Object::ClassCallback* initializeClass,
                                     Object::ClassCallback* postInitializeClass,
                                     Object::ClassCallback* cleanupClass)
{
    if (gClassCallbacks == nullptr)
        gClassCallbacks = VX_NEW(std::vector<RegisterClassCallbackStruct>, kMemBaseObject)();
    // Ids in between get empty slots: registering 114 first makes 115 slots. An id registered with
    // four null hooks still looks free.
    if (gClassCallbacks->size() < static_cast<size_t>(classID) + 1)
        gClassCallbacks->resize(classID + 1, RegisterClassCallbackStruct{});
    RegisterClassCallbackStruct& slot = (*gClassCallbacks)[classID];
    if (slot.registerClass || slot.initializeClass || slot.postInitializeClass || slot.cleanupClass)
        DebugStringToFile(Format("ClassID: %d is already registered. ClassID's have to be unique", classID).c_str(),
                          0, "", __LINE__, kLogModeFatal);
    slot = {registerClass, initializeClass, postInitializeClass, cleanupClass};
}

void Object::RegisterClass()
{
    RegisterClass(kClassID, -1, GetClassStringStatic(), sizeof(Object), nullptr, true);
}

void Object::RegisterClass(int classID, int baseClassID, const std::string& name, int size,
                           FactoryFunction* factory, bool isAbstract)
{
    Assert(gRTTI != nullptr);
    if (gRTTI == nullptr || gRTTI->count(classID) != 0)
        return;
    // Ids index the ancestry bitmap.
    if (classID < 0 || classID >= kMaxClassIDCount)
    {
        ErrorString(Format("Class id %d of %s is outside the class id range", classID, name.c_str()));
        return;
    }
    RTTI& rtti = (*gRTTI)[classID];
    // The base must be registered first. Otherwise its pointer is null and the ancestry chain ends
    // at this class; Object passes -1 to get just that.
    rtti = RTTI{ClassIDToRTTI(baseClassID), factory, classID, name, size, isAbstract};
    gRTTIByClassID[classID] = &rtti;
    (*gStringToClassID)[rtti.className.c_str()] = classID;
}

Object::RTTI* Object::ClassIDToRTTI(int classID)
{
    if (gRTTI == nullptr || classID < 0 || classID >= kMaxClassIDCount)
        return nullptr;
    return gRTTIByClassID[classID];
}

const std::string& Object::ClassIDToString(int classID)
{
    RTTI* rtti = ClassIDToRTTI(classID);
    return rtti ? rtti->className : EmptyString();
}

int Object::StringToClassID(const char* name)
{
    if (gStringToClassID == nullptr || name == nullptr)
        return -1;
    StringToClassIDMap::const_iterator it = gStringToClassID->find(name);
    return it == gStringToClassID->end() ? -1 : it->second;
}

int Object::GetSuperClassID(int classID)
{
    RTTI* rtti = ClassIDToRTTI(classID);
    // Zero is the answer for a direct child of Object, for Object itself and for an unknown id
    // alike.
    return rtti && rtti->base ? rtti->base->classID : 0;
}

bool Object::IsClassRegistered(int classID)
{
    // Reads the flags filled by InitializeAllClasses, so a class registered after that pass still
    // reads as unregistered.
    return gRegisteredClasses != nullptr && classID >= 0 && classID < static_cast<int>(gRegisteredClasses->size()) &&
           (*gRegisteredClasses)[classID];
}

void Object::FindAllDerivedClasses(int classID, std::vector<int>& result, bool onlyNonAbstract)
{
    if (gRTTI == nullptr)
        return;
    // Appends in ascending id order and includes classID itself when it is registered and passes
    // the abstract filter.
    for (const auto& entry : *gRTTI)
        if (IsDerivedFromClassID(entry.first, classID) && !(onlyNonAbstract && entry.second.isAbstract))
            result.push_back(entry.first);
}

void Object::InitializeAllClasses()
{
    // These hooks can fill the registry, so they run before the bitmap is built from it. A class
    // registered later has no ancestry until this function runs again.
    CallClassHooks(&RegisterClassCallbackStruct::registerClass);

    ms_MaxClassID = kMaxClassIDCount;
    ms_IsDerivedFromBitMap.assign((ms_MaxClassID * ms_MaxClassID + 31) / 32, 0);
    if (gRegisteredClasses == nullptr)
        return;
    gRegisteredClasses->assign(ms_MaxClassID, false);
    for (int k = 0; k < ms_MaxClassID; ++k)
    {
        RTTI* derived = ClassIDToRTTI(k);
        (*gRegisteredClasses)[k] = derived != nullptr;
        if (derived == nullptr)
            continue;
        // Starts at the class itself, which therefore derives from itself, and climbs to the root.
        for (RTTI* base = derived; base != nullptr; base = base->base)
        {
            // Row k, column base. Class 2 with base 0 gives bit 2 * 236 + 0 = 472, which is bit 24
            // of word 14; IsDerivedFromClassID computes the same position.
            const uint32_t bit = static_cast<uint32_t>(k * ms_MaxClassID + base->classID);
            ms_IsDerivedFromBitMap[bit >> 5] |= 1u << (bit & 31);
        }
    }
}

const RegisterClassCallbackStruct* Object::GetClassCallbacks(int classID)
{
    if (gClassCallbacks == nullptr || classID < 0 || static_cast<size_t>(classID) >= gClassCallbacks->size())
        return nullptr;
    // Points into the vector, so it holds only until a registration grows the table or
    // CleanupAllClasses deletes it.
    return &(*gClassCallbacks)[classID];
}

void Object::CallInitializeClass() { CallClassHooks(&RegisterClassCallbackStruct::initializeClass); }
void Object::CallPostInitializeClass() { CallClassHooks(&RegisterClassCallbackStruct::postInitializeClass); }

void Object::CleanupAllClasses()
{
    if (gClassCallbacks == nullptr)
        return;
    CallClassHooks(&RegisterClassCallbackStruct::cleanupClass);
    VX_DELETE(gClassCallbacks, kMemBaseObject);
    gClassCallbacks = nullptr;
}

void BaseObjectManager::StaticInitialize()
{
    gRTTI = VX_NEW(RTTIMap, kMemBaseObject)();
    gStringToClassID = VX_NEW(StringToClassIDMap, kMemBaseObject)();
    gRegisteredClasses = VX_NEW(std::vector<bool>, kMemBaseObject)();
    // The registries above must exist before a class is registered, as RegisterClass enters
    // nothing while gRTTI is null.
    Object::StaticInitialize();
}

void BaseObjectManager::StaticDestroy()
{
    Object::StaticDestroy();
    VX_DELETE(gStringToClassID, kMemBaseObject);
    VX_DELETE(gRegisteredClasses, kMemBaseObject);
    VX_DELETE(gRTTI, kMemBaseObject);
    // These pointers lead into the nodes just freed. Left in place, they would be returned by
    // ClassIDToRTTI once a new registry is made.
    std::fill(std::begin(gRTTIByClassID), std::end(gRTTIByClassID), nullptr);
    gStringToClassID = nullptr;
    gRegisteredClasses = nullptr;
    gRTTI = nullptr;
    Object::ms_IsDerivedFromBitMap.clear();
    Object::ms_MaxClassID = 0;
}
