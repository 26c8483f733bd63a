// The awake-from-load queue: class order, the two sorts, and the batch
// registration of objects made on the loading thread.
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTableEpoch.h"

namespace
{
// The persistent class IDs the queues sort by.
namespace LoadClassID
{
enum : int
{
    kGameObject = 1,
    kComponent = 2,
    kGameManager = 9,
    kRigidbody2D = 50,
    kRigidbody = 54,
    kAnimator = 95,
    kMonoBehaviour = 114,
    kTerrainData = 156,
    kCanvas = 223,
};
}

// How many queued objects ahead of the one being awoken are read ahead.
constexpr size_t kReadAhead = 16;
// How many queued objects ahead of the one being awoken a game object's
// component list is read ahead (the game object itself was read ahead
// before).
constexpr size_t kListReadAhead = 8;
// How many items ahead of the one being entered in the object table the
// table's bucket for it is read.
constexpr size_t kBucketReadAhead = 24;

// How much of a queued object is read ahead: the fields a repair or an
// awake reads lie further in than its first line (a transform's parent and
// children at its end).
constexpr size_t kObjectReadAheadBytes = 256;

static void PrefetchObject(const Object* object)
{
    const char* bytes = reinterpret_cast<const char*>(object);
    for (size_t offset = 0; offset < kObjectReadAheadBytes; offset += 64)
        __builtin_prefetch(bytes + offset);
}

ScriptExecutionOrderFunction* gScriptExecutionOrderFunction = nullptr;
LoadedLinkRepairFunction* gLoadedLinkRepairFunction = nullptr;
int gLoadedLinkRepairClassID = 0;

bool SortItemByInstanceID(const AwakeFromLoadQueue::Item& a, const AwakeFromLoadQueue::Item& b)
{
    return a.instanceID < b.instanceID;
}

// The order is looked up at every comparison: a script's order may only be
// known once the script itself has been read.
bool SortBehaviourItemByExecutionOrderAndReverseInstanceID(const AwakeFromLoadQueue::Item& a,
                                                           const AwakeFromLoadQueue::Item& b)
{
    const int orderA = GetScriptExecutionOrder(a.instanceID);
    const int orderB = GetScriptExecutionOrder(b.instanceID);
    if (orderA != orderB)
        return orderA < orderB;
    return a.instanceID > b.instanceID;
}
}

void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction* function)
{
    gScriptExecutionOrderFunction = function;
}

void SetLoadedLinkRepairFunction(LoadedLinkRepairFunction* function, int classID)
{
    gLoadedLinkRepairFunction = function;
    gLoadedLinkRepairClassID = classID;
}

LoadedLinkRepairFunction* GetLoadedLinkRepairFunction(int* classID)
{
    *classID = gLoadedLinkRepairClassID;
    return gLoadedLinkRepairFunction;
}

int GetScriptExecutionOrder(int instanceID)
{
    Object* object = PersistentIDToObject(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(LoadClassID::kMonoBehaviour) || gScriptExecutionOrderFunction == nullptr)
        return 0;
    return gScriptExecutionOrderFunction(*object);
}

AwakeFromLoadQueue::AwakeFromLoadQueue(MemLabelRef label)
{
    for (ItemArray& items : m_ItemArrays)
        items.set_memory_label(label);
}

int AwakeFromLoadQueue::DetermineQueueIndex(int classID)
{
    switch (classID)
    {
        case LoadClassID::kAnimator: return kAnimatorQueue;
        case LoadClassID::kMonoBehaviour: return kMonoBehaviourQueue;
        case LoadClassID::kTerrainData: return kTerrainsQueue;
        case LoadClassID::kRigidbody2D:
        case LoadClassID::kRigidbody: return kRigidbodyQueue;
        case LoadClassID::kGameObject: return kGameObjectAndComponentQueue;
        case LoadClassID::kCanvas: return kCanvasQueue;
        default: break;
    }
    if (Object::IsDerivedFromClassID(classID, LoadClassID::kComponent))
        return kGameObjectAndComponentQueue;
    if (Object::IsDerivedFromClassID(classID, LoadClassID::kGameManager))
        return kManagersQueue;
    return kAssetQueue;
}

void AwakeFromLoadQueue::Add(Object& object, TypeTree*, bool, AwakeFromLoadMode)
{
    AddRead(object, object.GetInstanceID(), object.GetClassID());
}

void AwakeFromLoadQueue::AddRead(Object& object, int instanceID, int classID)
{
    Item item;
    item.object = &object;
    item.instanceID = instanceID;
    item.classID = classID;
    m_ItemArrays[DetermineQueueIndex(classID)].push_back(item);
    m_AllEntered = false;
}

void AwakeFromLoadQueue::Reserve(unsigned count)
{
    // The managers are few and loaded on their own.
    for (int i = kManagersQueue + 1; i < kMaxQueues; ++i)
        m_ItemArrays[i].reserve(count);
}

void AwakeFromLoadQueue::Clear()
{
    for (int i = 0; i < kMaxQueues; ++i)
        ClearQueue(i);
}

void AwakeFromLoadQueue::ClearQueue(int queueIndex)
{
    m_ItemArrays[queueIndex].clear();
}

void AwakeFromLoadQueue::RegisterObjectInstanceIDs()
{
    LockObjectCreation();
    size_t count = 0;
    for (const ItemArray& items : m_ItemArrays)
        count += items.size();
    Object::ReserveInstanceIDsNoLock(count);
    bool allEntered = true;
    // An item keeps its object's id and class id from when the object was
    // queued, its class bits set: entering it reads only the table, whose
    // buckets lie scattered in a large table (the hash spreads neighbouring
    // ids far apart). Each item's bucket is read ahead a few items before
    // it is entered. An object queued with no class bits yet gets them here.
    for (ItemArray& items : m_ItemArrays)
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (i + kBucketReadAhead < items.size())
                Object::PrefetchInstanceIDBucket(items[i + kBucketReadAhead].instanceID);
            const Item& item = items[i];
            const bool entered = item.classID != 0
                                     ? Object::RegisterInstanceIDNoLock(item.object, item.instanceID, item.classID)
                                     : Object::RegisterInstanceIDNoLock(item.object);
            allEntered = entered && allEntered;
        }
    m_AllEntered = allEntered;
    m_EnteredEpoch = GetObjectTableEpoch();
    UnlockObjectCreation();
}

Object* AwakeFromLoadQueue::CurrentObject(const Item& item) const
{
    // The table maps each id to the object this queue entered under it
    // while no object has left the table: the lookup would find the same.
    if (m_AllEntered && GetObjectTableEpoch() == m_EnteredEpoch)
        return item.object;
    return PersistentIDToObject(item.instanceID);
}

namespace
{
// An object the persistent manager read: a game manager's settings come
// from the file and are repaired (clamped) before the manager is awoken
// with them.
void AwakeLoadedObject(Object& object, AwakeFromLoadMode mode)
{
    if (object.IsDerivedFrom(LoadClassID::kGameManager))
        object.CheckConsistency();
    object.AwakeFromLoad(mode);
}
}

void AwakeFromLoadQueue::AwakeFromLoadQueueItems(ItemArray& items, AwakeFromLoadMode mode, bool fromPersistentManager)
{
    // An awake may destroy objects further down the queue: each is looked
    // up again by its id once some object left the table. The object the
    // queue was given is read ahead (which never faults, even for one
    // since freed), so that its cache miss overlaps the awakes before it.
    // A game object's awake reads its component list, a block of its own:
    // it is read ahead too, from the game object read ahead before (only
    // while every queued object is still the one its id names).
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (i + kReadAhead < items.size())
            PrefetchObject(items[i + kReadAhead].object);
        if (i + kListReadAhead < items.size())
        {
            const Item& ahead = items[i + kListReadAhead];
            if (ahead.classID == LoadClassID::kGameObject && m_AllEntered && GetObjectTableEpoch() == m_EnteredEpoch)
                __builtin_prefetch(
                    static_cast<const Vexel::GameObject*>(ahead.object)->GetComponentContainerInternal().data());
        }
        Object* object = CurrentObject(items[i]);
        if (object == nullptr)
            continue;
        if (fromPersistentManager)
            AwakeLoadedObject(*object, mode);
        else
            object->AwakeFromLoad(mode);
    }
}

void AwakeFromLoadQueue::AwakeFromLoad(AwakeFromLoadMode mode)
{
    ItemArray& behaviours = m_ItemArrays[kMonoBehaviourQueue];
    if (!behaviours.empty())
        std::sort(behaviours.begin(), behaviours.end(), SortBehaviourItemByExecutionOrderAndReverseInstanceID);
    for (ItemArray& items : m_ItemArrays)
        AwakeFromLoadQueueItems(items, mode, false);
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad(int queueIndex, AwakeFromLoadMode mode,
                                                        SafeBinaryReadCallbackFunction*)
{
    ItemArray& items = m_ItemArrays[queueIndex];
    // A file's objects usually arrive in id order already; ids are unique,
    // so a sorted queue is the one order the sort would give.
    if (!std::is_sorted(items.begin(), items.end(), SortItemByInstanceID))
        std::sort(items.begin(), items.end(), SortItemByInstanceID);
    AwakeFromLoadQueueItems(items, mode, true);
}

namespace
{
// The slots of an index may span at most this many times the batch's
// objects (ids of one file lie close together); a sparser batch is looked
// up in the table.
constexpr uint64_t kMaxSlotsPerObject = 4;

// The queue's objects by id for the thread that repairs and awakes them
// (see LoadedIDIndex), for as long as it lives. None when the queue did not
// enter every object itself or one has left the table since: the table
// alone knows then. An index installed before (a batch awoken within an
// awake) is put back at the end.
class ScopedLoadedIDIndex
{
public:
    ScopedLoadedIDIndex(const AwakeFromLoadQueue::ItemArray* arrays, int arrayCount, bool allEntered,
                        uint64_t enteredEpoch)
        : m_Slots(kMemTempAlloc), m_Previous(tLoadedIDIndex)
    {
        if (!allEntered || GetObjectTableEpoch() != enteredEpoch)
            return;
        size_t count = 0;
        int lowest = 0;
        int highest = 0;
        for (int i = 0; i < arrayCount; ++i)
            for (const AwakeFromLoadQueue::Item& item : arrays[i])
            {
                if (count == 0 || item.instanceID < lowest)
                    lowest = item.instanceID;
                if (count == 0 || item.instanceID > highest)
                    highest = item.instanceID;
                ++count;
            }
        if (count == 0)
            return;
        const uint64_t slotCount = (static_cast<uint64_t>(static_cast<int64_t>(highest) - lowest) >> 1) + 1;
        if (slotCount > kMaxSlotsPerObject * count)
            return;
        m_Slots.resize_initialized(static_cast<size_t>(slotCount), nullptr);
        for (int i = 0; i < arrayCount; ++i)
            for (const AwakeFromLoadQueue::Item& item : arrays[i])
            {
                const uint32_t offset = static_cast<uint32_t>(item.instanceID) - static_cast<uint32_t>(lowest);
                // Ids are even; an odd offset has no slot and is looked up
                // in the table.
                if ((offset & 1u) == 0)
                    m_Slots[offset >> 1] = item.object;
            }
        m_Index.firstID = lowest;
        m_Index.slotCount = static_cast<uint32_t>(slotCount);
        m_Index.slots = m_Slots.data();
        m_Index.epoch = enteredEpoch;
        tLoadedIDIndex = &m_Index;
    }
    ~ScopedLoadedIDIndex() { tLoadedIDIndex = m_Previous; }
    ScopedLoadedIDIndex(const ScopedLoadedIDIndex&) = delete;
    ScopedLoadedIDIndex& operator=(const ScopedLoadedIDIndex&) = delete;

private:
    dynamic_array<Object*> m_Slots;
    LoadedIDIndex m_Index;
    const LoadedIDIndex* m_Previous;
};
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad(AwakeFromLoadMode mode,
                                                        SafeBinaryReadCallbackFunction* callback)
{
    // The references among the queue's objects are resolved as they are
    // repaired and awoken: from the index while it holds.
    const ScopedLoadedIDIndex index(m_ItemArrays, kMaxQueues, m_AllEntered, m_EnteredEpoch);
    // Only the objects the repair is for are read (by the class id each
    // item keeps), and only they are read ahead.
    if (gLoadedLinkRepairFunction != nullptr)
    {
        const auto repaired = [](const Item& item) {
            return item.classID == 0 || Object::IsDerivedFromClassID(item.classID, gLoadedLinkRepairClassID);
        };
        for (const ItemArray& items : m_ItemArrays)
            for (size_t i = 0; i < items.size(); ++i)
            {
                if (i + kReadAhead < items.size() && repaired(items[i + kReadAhead]))
                    PrefetchObject(items[i + kReadAhead].object);
                if (!repaired(items[i]))
                    continue;
                if (Object* object = CurrentObject(items[i]))
                    gLoadedLinkRepairFunction(*object);
            }
    }
    for (int i = 0; i < kMaxQueues; ++i)
        PersistentManagerAwakeFromLoad(i, mode, callback);
}

void AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(Object& object, TypeTree*, AwakeFromLoadMode mode, bool,
                                                            SafeBinaryReadCallbackFunction*)
{
    AwakeLoadedObject(object, mode);
}
