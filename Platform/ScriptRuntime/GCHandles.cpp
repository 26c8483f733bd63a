// The handle table: a slot vector with a free list, under one lock since
// handles are made and freed from loading threads too.
#include "Platform/ScriptRuntime/GCHandles.h"

#include <vector>

#include "Platform/ScriptRuntime/ReleaseScope.h"
#include "Runtime/Threads/Mutex.h"

namespace vx
{
namespace
{
struct HandleTable
{
    Mutex mutex;
    std::vector<Ref<ScriptObject>> slots;
    std::vector<uint32_t> freeSlots;
    int liveCount = 0;
};

HandleTable& GetTable()
{
    static HandleTable* table = new HandleTable;
    return *table;
}
}

uint32_t GCHandleNew(Ref<ScriptObject> object)
{
    HandleTable& table = GetTable();
    Mutex::AutoLock lock(table.mutex);
    uint32_t slot;
    if (!table.freeSlots.empty())
    {
        slot = table.freeSlots.back();
        table.freeSlots.pop_back();
        table.slots[slot] = std::move(object);
    }
    else
    {
        slot = uint32_t(table.slots.size());
        table.slots.push_back(std::move(object));
    }
    ++table.liveCount;
    return slot + 1;
}

void GCHandleFree(uint32_t handle)
{
    HandleTable& table = GetTable();
    // Dropped after the lock (a destructor may free handles), and at the
    // end of an open release scope: an engine object letting go of its
    // wrapper must not free a script instance whose call is still running.
    Ref<ScriptObject> released;
    {
        Mutex::AutoLock lock(table.mutex);
        if (handle == 0 || handle > table.slots.size())
            return;
        const uint32_t slot = handle - 1;
        for (uint32_t freeSlot : table.freeSlots)
            if (freeSlot == slot)
                return;
        released = std::move(table.slots[slot]);
        table.slots[slot] = nullptr;
        table.freeSlots.push_back(slot);
        --table.liveCount;
    }
    DeferRelease(std::move(released));
}

Ref<ScriptObject> GCHandleGetTarget(uint32_t handle)
{
    HandleTable& table = GetTable();
    Mutex::AutoLock lock(table.mutex);
    if (handle == 0 || handle > table.slots.size())
        return nullptr;
    return table.slots[handle - 1];
}

int GCHandleCount()
{
    HandleTable& table = GetTable();
    Mutex::AutoLock lock(table.mutex);
    return table.liveCount;
}
}
