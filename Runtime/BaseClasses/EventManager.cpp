// The event manager: pooled event entries and the chain operations.
#include "Runtime/BaseClasses/EventManager.h"

#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace
{
EventManager* gEventManager = nullptr;

// The pool hands out entries from bubbles of this many bytes.
constexpr int kBubbleBytes = 4096;

RegisterRuntimeInitializeAndCleanup gEventManagerRegistration(EventManager::StaticInitialize, EventManager::StaticDestroy, 0);
}

void EventManager::StaticInitialize()
{
    if (gEventManager == nullptr)
        gEventManager = VX_NEW(EventManager, kMemManager)();
}

void EventManager::StaticDestroy()
{
    VX_DELETE(gEventManager, kMemManager);
    gEventManager = nullptr;
}

EventManager& GetEventManager()
{
    return *gEventManager;
}

EventManager::EventManager()
    : m_Pool(false, "EventManager", static_cast<int>(sizeof(EventEntry)), kBubbleBytes, kMemPoolAlloc)
{
}

EventManager::EventEntry* EventManager::Allocate()
{
    // The pool and the memory manager have reported it: a subscription that
    // silently went missing would leave its holder a pointer past the
    // sender's deletion.
    EventEntry* entry = static_cast<EventEntry*>(m_Pool.Allocate());
    if (entry == nullptr)
        abort();
    ++m_LiveEntries;
    return entry;
}

void EventManager::Free(EventEntry* entry)
{
    m_Pool.Deallocate(entry);
    --m_LiveEntries;
}

// While a chain is being invoked, a callback may remove entries that the
// walk has yet to reach, or release the whole chain by destroying the
// sender. Such an entry is unlinked at once but stays readable until the
// outermost invocation ends: its callback is cleared so the walk passes
// over it, its next link is kept so the walk finds the rest of the chain,
// and its user data slot links it into the list of entries to free later.
void EventManager::Release(EventEntry* entry)
{
    if (m_InvokeDepth == 0)
    {
        Free(entry);
        return;
    }
    entry->callback = nullptr;
    entry->userData = m_RemovedDuringInvoke;
    m_RemovedDuringInvoke = entry;
}

void EventManager::FreeRemovedEntries()
{
    while (m_RemovedDuringInvoke != nullptr)
    {
        EventEntry* entry = m_RemovedDuringInvoke;
        m_RemovedDuringInvoke = static_cast<EventEntry*>(entry->userData);
        Free(entry);
    }
}

EventManager::EventIndex EventManager::AddEvent(EventCallback* callback, void* userData, EventIndex head)
{
    EventEntry* entry = Allocate();
    entry->userData = userData;
    entry->next = head;
    entry->callback = callback;
    return entry;
}

void EventManager::RemoveEvent(EventIndex head)
{
    while (head != nullptr)
    {
        EventEntry* next = head->next;
        Release(head);
        head = next;
    }
}

EventManager::EventIndex EventManager::RemoveEvent(EventIndex head, EventCallback* callback, void* userData)
{
    EventEntry* previous = nullptr;
    for (EventEntry* entry = head; entry != nullptr; previous = entry, entry = entry->next)
    {
        if (entry->callback != callback || entry->userData != userData)
            continue;
        EventEntry* next = entry->next;
        Release(entry);
        if (previous == nullptr)
            return next;
        previous->next = next;
        return head;
    }
    return head;
}

bool EventManager::HasEvent(EventIndex head, EventCallback* callback, void* userData) const
{
    for (const EventEntry* entry = head; entry != nullptr; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
            return true;
    }
    return false;
}

void EventManager::InvokeEvent(EventIndex head, Object* sender, int eventCode)
{
    // The next link is read after the call: removing the following entry
    // relinks the current one past it, and a removed current entry keeps
    // its own link (see Release).
    struct InvokeScope
    {
        explicit InvokeScope(EventManager& manager) : manager(manager) { ++manager.m_InvokeDepth; }
        ~InvokeScope()
        {
            if (--manager.m_InvokeDepth == 0)
                manager.FreeRemovedEntries();
        }
        EventManager& manager;
    } scope(*this);
    for (EventEntry* entry = head; entry != nullptr; entry = entry->next)
    {
        if (entry->callback != nullptr)
            entry->callback(entry->userData, sender, eventCode);
    }
}
