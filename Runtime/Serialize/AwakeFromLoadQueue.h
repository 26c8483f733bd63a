// AwakeFromLoadQueue: objects that arrive together (a level, an asset file,
// the loading thread's objects, an activated hierarchy, the copies of an
// instantiation) get their AwakeFromLoad call only after all of them exist,
// kind by kind: game managers first, then assets, rigid bodies, canvases,
// game objects and components, animators, terrain data, and script
// components last, in script execution order. The queue also enters objects
// made on the loading thread in the object table in one step.
//
// One thread uses a queue at a time; it has no lock of its own.
#pragma once

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"

class TypeTree;

class AwakeFromLoadQueue
{
public:
    enum
    {
        kManagersQueue = 0,
        kAssetQueue = 1,
        kRigidbodyQueue = 2,
        kCanvasQueue = 3,
        kGameObjectAndComponentQueue = 4,
        kAnimatorQueue = 5,
        kTerrainsQueue = 6,
        kMonoBehaviourQueue = 7,
        kMaxQueues = 8,
    };

    struct Item
    {
        // Entered in the object table by RegisterObjectInstanceIDs. Awaking
        // looks the object up again by its id, since it may be gone by
        // then, unless the queue entered every object itself and none has
        // left the table since.
        Object* object;
        int instanceID;
        int classID;
    };
    typedef dynamic_array<Item> ItemArray;

    // Called for objects read with an older type tree; this player never
    // reads one, so the persistent-manager forms accept it and never call it.
    typedef void SafeBinaryReadCallbackFunction(Object& object, const TypeTree& oldTypeTree);

    explicit AwakeFromLoadQueue(MemLabelRef label);
    AwakeFromLoadQueue(const AwakeFromLoadQueue&) = delete;
    AwakeFromLoadQueue& operator=(const AwakeFromLoadQueue&) = delete;

    // Only the object is used; the other arguments are kept so that every
    // loader can hand over what its read reported.
    void Add(Object& object, TypeTree* oldType = nullptr, bool safeLoaded = false,
             AwakeFromLoadMode mode = kDefaultAwakeFromLoad);
    // Add for an object whose id and class id the caller noted when it
    // was read (its class bits set then): the object is not read.
    void AddRead(Object& object, int instanceID, int classID);
    // Room for count items in every queue but the managers'.
    void Reserve(unsigned count);
    // Empty the queues and free their memory.
    void Clear();
    void ClearQueue(int queueIndex);

    // Enters every queued object in the object table under one hold of the
    // object-creation lock.
    void RegisterObjectInstanceIDs();

    // Queues 0 to 7 in order; the script components sorted by execution
    // order, and among equal orders from the highest instance id down.
    void AwakeFromLoad(AwakeFromLoadMode mode);

    // The persistent manager's forms: every queue sorted by instance id.
    void PersistentManagerAwakeFromLoad(int queueIndex, AwakeFromLoadMode mode,
                                        SafeBinaryReadCallbackFunction* callback);
    void PersistentManagerAwakeFromLoad(AwakeFromLoadMode mode, SafeBinaryReadCallbackFunction* callback);
    static void PersistentManagerAwakeSingleObject(Object& object, TypeTree* oldType, AwakeFromLoadMode mode,
                                                   bool safeLoaded, SafeBinaryReadCallbackFunction* callback);

    static int DetermineQueueIndex(int classID);

    const ItemArray& GetItemArray(int queueIndex) const { return m_ItemArrays[queueIndex]; }

private:
    void AwakeFromLoadQueueItems(ItemArray& items, AwakeFromLoadMode mode, bool fromPersistentManager);
    // The item's object as the table has it now: null once it is gone.
    Object* CurrentObject(const Item& item) const;

    ItemArray m_ItemArrays[kMaxQueues];
    // Set when RegisterObjectInstanceIDs entered every queued object, with
    // the table's epoch right after; an Add clears it.
    bool m_AllEntered = false;
    uint64_t m_EnteredEpoch = 0;
};

// The execution order of a script component's script (its m_Script), 0
// when the script does not resolve. The script bridge installs it; until
// then every script component has order 0.
typedef int ScriptExecutionOrderFunction(Object& behaviour);
void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction* function);

// The execution order of the script component with this id: 0 when no
// object has the id or it is no script component.
int GetScriptExecutionOrder(int instanceID);

// Mends a loaded object's links to the objects loaded with it before any of
// them is awoken: an awake walks links of objects not awoken yet (a
// parent's awake walks its children and theirs), so a loop or a one-sided
// link in damaged data must be gone by then. The transforms install it;
// until then nothing is mended before the awakes. It is called for the
// objects of classID and the classes derived from it (and for any queued
// without a class id); the others are not touched.
typedef void LoadedLinkRepairFunction(Object& object);
void SetLoadedLinkRepairFunction(LoadedLinkRepairFunction* function, int classID);
// The installed function (null for none), and its class id in *classID.
LoadedLinkRepairFunction* GetLoadedLinkRepairFunction(int* classID);
