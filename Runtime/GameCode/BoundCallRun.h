// BoundCallRun: the members of an update list that one bound call is handed
// at once, so that a pass over many behaviours of one script class makes one
// call into the class's code for all of them rather than one per member.
#pragma once

#include <cstdint>

class BoundCallRun;

// call(method, run): calls the members of run (see BoundCallRun); method is
// a plain pointer that only the binder reads.
typedef void (*BoundCall)(const void* method, BoundCallRun& run);

// What an update list keeps of one member: its bound call, the call's
// target and method, and the context its exceptions are logged against.
// Null call with a target: the target is the behaviour, whose virtual
// callback the pass calls. Null call without one: a hole.
struct BoundCallEntry
{
    BoundCall call;
    void* target;
    const void* method;
    int context;
};

// The members a pass hands a bound call: the list's members from the
// current one on, for as long as they are bound to that same call and
// method and the list does not change. Before it calls a member, ForEach
// moves the pass's walk past it and sets the context the pass logs an
// exception against, as the pass does before each call of its own: a pass
// started from inside a member, or an exception out of one, finds the walk
// where calling the members one by one leaves it. A member's call may
// change the list: a member joining, or a pass started from inside the
// call, ends the run at the next member; a member that leaves or is bound
// otherwise ends it where it stood. The pass goes on from the walk's place.
class BoundCallRun
{
public:
    BoundCallRun(const BoundCallEntry* entries, uint32_t index, uint32_t end, uint32_t& next, int& context,
                 const uint32_t& changes)
        : m_Entries(entries),
          m_Index(index),
          m_End(end),
          m_Next(&next),
          m_Context(&context),
          m_Changes(&changes),
          m_Seen(changes),
          m_Call(entries[index].call),
          m_Method(entries[index].method)
    {
    }

    // A run of one member: call on target, outside any list.
    BoundCallRun(BoundCall call, void* target, const void* method, int context)
        : m_Entries(&m_Own),
          m_Index(0),
          m_End(1),
          m_Next(&m_OwnNext),
          m_Context(&m_OwnContext),
          m_Changes(&m_OwnChanges),
          m_Seen(0),
          m_Call(call),
          m_Method(method),
          m_Own{call, target, method, context}
    {
    }

    BoundCallRun(const BoundCallRun&) = delete;
    BoundCallRun& operator=(const BoundCallRun&) = delete;

    // Calls call(target) for each member left in the run. The run's places
    // are kept in locals meanwhile, so that what the members write cannot
    // make the loop read them again.
    template <class Call>
    void ForEach(Call&& call)
    {
        const BoundCallEntry* const entries = m_Entries;
        const uint32_t end = m_End, seen = m_Seen;
        uint32_t* const next = m_Next;
        int* const context = m_Context;
        const uint32_t* const changes = m_Changes;
        const BoundCall bound = m_Call;
        const void* const method = m_Method;
        uint32_t index = m_Index;
        while (index < end && *changes == seen)
        {
            const BoundCallEntry& entry = entries[index];
            if (entry.call != bound || entry.method != method)
                break;
            *context = entry.context;
            *next = ++index;
            call(entry.target);
        }
        m_Index = index;
    }

private:
    const BoundCallEntry* m_Entries;
    uint32_t m_Index;
    uint32_t m_End;
    uint32_t* m_Next;
    int* m_Context;
    const uint32_t* m_Changes;
    uint32_t m_Seen;
    BoundCall m_Call;
    const void* m_Method;
    // A run of one member's own entry and places.
    BoundCallEntry m_Own = {nullptr, nullptr, nullptr, 0};
    uint32_t m_OwnNext = 0;
    int m_OwnContext = 0;
    uint32_t m_OwnChanges = 0;
};
