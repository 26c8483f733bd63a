// Object event chains: any engine object keeps the head of a chain of
// (callback, user data) entries that other objects hang on it, and fires the
// chain with an event code. Code 2 means the object is being deleted, so
// holders of raw pointers to it can let go; the chain is freed right after.
//
// Entries are fixed-size records of the event manager's memory pool
// (kMemPoolAlloc, 4096-byte bubbles), so subscribing many objects does not
// go through the general heap. The most
// recent subscription is called first.
#pragma once

#include <cstddef>

#include "Runtime/Allocator/MemoryPool.h"

class Object;

enum
{
    kEventBecameVisible = 0,
    kEventBecameInvisible = 1,
    kEventWillDestroy = 2,
    kEventAnimatorClearedBoundObjects = 3,
};

class EventManager
{
public:
    typedef void EventCallback(void* userData, Object* sender, int eventCode);

    struct EventEntry
    {
        void* userData;
        EventEntry* next;
        EventCallback* callback;
    };
    typedef EventEntry* EventIndex;

    static void StaticInitialize();
    static void StaticDestroy();

    // Puts (callback, userData) in front of head and returns the new head.
    EventIndex AddEvent(EventCallback* callback, void* userData, EventIndex head);
    // Frees the whole chain.
    void RemoveEvent(EventIndex head);
    // Removes the most recent entry matching both and returns the new head.
    EventIndex RemoveEvent(EventIndex head, EventCallback* callback, void* userData);
    bool HasEvent(EventIndex head, EventCallback* callback, void* userData) const;
    // Calls every entry from the head. A callback may remove any entry (its
    // own, a later one, or the whole chain by destroying the sender): a later
    // entry removed that way is not called.
    void InvokeEvent(EventIndex head, Object* sender, int eventCode);

    // Entries drawn from the pool and not yet returned.
    size_t GetLiveEntryCount() const { return m_LiveEntries; }

    EventManager();
    ~EventManager() = default;
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

private:
    EventEntry* Allocate();
    void Free(EventEntry* entry);
    void Release(EventEntry* entry);
    void FreeRemovedEntries();

    MemoryPool m_Pool;
    size_t m_LiveEntries = 0;
    int m_InvokeDepth = 0;
    EventEntry* m_RemovedDuringInvoke = nullptr;
};

// The one event manager; exists between runtime initialisation and clean-up.
EventManager& GetEventManager();
