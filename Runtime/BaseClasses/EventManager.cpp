// The event manager: pooled event entries and the chain operations.
#include "Runtime/BaseClasses/EventManager.h"

#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace
{
EventManager* gEventManager = nullptr;

// The pool hands out entries from blocks of this many bytes.
constexpr size_t kBlockBytes = 4096;

RegisterRuntimeInitializeAndCleanup gRegistration(EventManager::StaticInitialize, EventManager::StaticDestroy, 0);
}

struct EventManager::Block
{
    static constexpr size_t kEntries = (kBlockBytes - sizeof(Block*)) / sizeof(EventEntry);
    Block* next;
    EventEntry entries[kEntries];
};

void EventManager::StaticInitialize()
{
    if (gEventManager == nullptr)
        gEventManager = new EventManager();
}

void EventManager::StaticDestroy()
{
    delete gEventManager;
    gEventManager = nullptr;
}

EventManager& GetEventManager()
{
    return *gEventManager;
}

EventManager::~EventManager()
{
    while (m_Blocks != nullptr)
    {
        Block* next = m_Blocks->next;
        delete m_Blocks;
        m_Blocks = next;
    }
}

EventManager::EventEntry* EventManager::Allocate()
{
    if (m_FreeList == nullptr)
    {
        Block* block = new Block;
        block->next = m_Blocks;
        m_Blocks = block;
        for (EventEntry& entry : block->entries)
        {
            entry.next = m_FreeList;
            m_FreeList = &entry;
        }
    }
    EventEntry* entry = m_FreeList;
    m_FreeList = entry->next;
    ++m_LiveEntries;
    return entry;
}

void EventManager::Free(EventEntry* entry)
{
    entry->next = m_FreeList;
    m_FreeList = entry;
    --m_LiveEntries;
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
        Free(head);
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
        Free(entry);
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
    EventEntry* entry = head;
    while (entry != nullptr)
    {
        EventEntry* next = entry->next;
        entry->callback(entry->userData, sender, eventCode);
        entry = next;
    }
}
