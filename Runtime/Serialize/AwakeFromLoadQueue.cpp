// The awake-from-load queue: class order, the two sorts, and the batch
// registration of objects made on the loading thread.
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include <algorithm>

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
constexpr size_t kReadAhead = 8;

ScriptExecutionOrderFunction* gScriptExecutionOrderFunction = nullptr;
LoadedLinkRepairFunction* gLoadedLinkRepairFunction = nullptr;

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

void SetLoadedLinkRepairFunction(LoadedLinkRepairFunction* function)
{
    gLoadedLinkRepairFunction = function;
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
    Item item;
    item.object = &object;
    item.instanceID = object.GetInstanceID();
    item.classID = object.GetClassID();
    m_ItemArrays[DetermineQueueIndex(item.classID)].push_back(item);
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
    for (ItemArray& items : m_ItemArrays)
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (i + kReadAhead < items.size())
                __builtin_prefetch(items[i + kReadAhead].object);
            allEntered = Object::RegisterInstanceIDNoLock(items[i].object) && allEntered;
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
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (i + kReadAhead < items.size())
            __builtin_prefetch(items[i + kReadAhead].object);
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

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad(AwakeFromLoadMode mode,
                                                        SafeBinaryReadCallbackFunction* callback)
{
    if (gLoadedLinkRepairFunction != nullptr)
        for (const ItemArray& items : m_ItemArrays)
            for (size_t i = 0; i < items.size(); ++i)
            {
                if (i + kReadAhead < items.size())
                    __builtin_prefetch(items[i + kReadAhead].object);
                if (Object* object = CurrentObject(items[i]))
                    gLoadedLinkRepairFunction(*object);
            }
    for (int i = 0; i < kMaxQueues; ++i)
        PersistentManagerAwakeFromLoad(i, mode, callback);
}

void AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(Object& object, TypeTree*, AwakeFromLoadMode mode, bool,
                                                            SafeBinaryReadCallbackFunction*)
{
    AwakeLoadedObject(object, mode);
}
