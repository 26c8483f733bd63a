// Calls scheduled on engine objects for a due time and a phase of the frame.
// DelayedCallManager (manager-context slot 8) keeps them ordered by due
// time; the player loop runs it once per phase with that phase's mask, and
// each run makes every due call whose mode shares a bit with the mask.
// CallDelayed schedules a call; the manager's Cancel functions remove them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// The records come from one process-wide pool of fixed-size blocks, made on
// first use; anything that does not fit a block comes from the heap.
void* AllocateDelayedCallRecord(size_t size);
void DeallocateDelayedCallRecord(void* record, size_t size);

template <class T>
class DelayedCallAllocator
{
public:
    typedef T value_type;

    DelayedCallAllocator() noexcept = default;
    template <class U>
    DelayedCallAllocator(const DelayedCallAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t count) { return static_cast<T*>(AllocateDelayedCallRecord(count * sizeof(T))); }
    void deallocate(T* record, size_t count) { DeallocateDelayedCallRecord(record, count * sizeof(T)); }

    template <class U>
    bool operator==(const DelayedCallAllocator<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const DelayedCallAllocator<U>&) const noexcept { return false; }
};

class DelayedCallManager : public GlobalGameManager
{
    VX_DECLARE_OBJECT(DelayedCallManager, GlobalGameManager, 98, false)
    VX_DECLARE_TRANSFER_REDIRECTS(DelayedCallManager)
public:
    typedef void DelayedCall(Object* object, void* userData);
    typedef void CleanupUserData(void* userData);
    typedef bool ShouldStopDelayedCall(void* callUserData, void* cancelUserData);

    // Mode bits: the phases of the frame in which a call may run, and the
    // rule that holds a call back until the next frame.
    enum
    {
        kRunFixedFrameRate = 1,       // after every fixed step
        kRunDynamicFrameRate = 2,     // after the update and after the late update
        kRunStartupFrame = 4,         // at the start of the frame
        kWaitForNextFrame = 8,        // not before the next frame
        kAfterLoadingCompleted = 16,  // after a level or the main data has loaded
        kEndOfFrame = 32,             // after rendering
    };

    struct Callback
    {
        float dueTime;
        int frameLimit;  // -1, or the first frame count at which the call may run
        float repeatRate;
        bool repeat;
        void* userData;  // owned by the call when cleanup is given
        DelayedCall* callback;
        CleanupUserData* cleanup;
        PPtr<Object> object;
        int mode;
        int passStamp;  // the pass counter when the call was scheduled
        // Counts the calls in the order they were scheduled: of two calls
        // due at the same time, the one scheduled first comes first.
        uint64_t sequence;

        bool operator<(const Callback& other) const { return dueTime < other.dueTime; }
    };

    // The calls of one mode, ordered by due time; equal due times keep the
    // order of insertion.
    typedef std::multiset<Callback, std::less<Callback>, DelayedCallAllocator<Callback>> Container;

    DelayedCallManager(MemLabelId label, ObjectCreationMode mode);
    ~DelayedCallManager() override;

    // One pass: makes the due calls whose mode shares a bit with mask.
    virtual void Update(int mask);

    // Removes the calls of object and callback for which shouldStop, when
    // given, answers true for (the call's user data, cancelUserData).
    void CancelCallDelayed(PPtr<Object> object, DelayedCall* callback, ShouldStopDelayedCall* shouldStop,
                           void* cancelUserData);
    void CancelCallDelayed2(PPtr<Object> object, DelayedCall* callback1, DelayedCall* callback2);
    // Drops every call, running each clean-up once.
    void ClearAll();

    // Every scheduled call, in due order.
    std::vector<Callback> GetCallbacks() const;

private:
    friend void CallDelayed(DelayedCall* callback, PPtr<Object> object, float delay, void* userData,
                            float repeatRate, CleanupUserData* cleanup, int mode);

    // The calls are kept per mode: a pass visits only the modes that share a
    // bit with its mask, in due order across them, and never walks past the
    // calls of the other phases.
    struct ModeCalls
    {
        int mode;
        Container calls;
    };
    // A walk over some modes in due order: the next call of each. A call
    // may run a pass of its own (a level loaded from a delayed call runs
    // the after-load pass), and a clean-up may cancel calls, so every
    // running walk is listed and erasing a call moves them all past it.
    struct Walk;
    struct RunningWalk;

    ModeCalls& CallsOfMode(int mode);
    void Insert(const Callback& call);
    void Erase(ModeCalls& calls, Container::iterator record);
    void MoveWalksPast(ModeCalls& calls, Container::iterator record);
    // The call that comes right after `call` among all calls, or null.
    const Callback* FollowingCall(const ModeCalls& own, Container::iterator record) const;
    // Walks every call in due order; visit(calls, record) may erase the
    // record (and clean-ups may change the others).
    template <class Visit>
    void WalkAll(Visit visit);
    // Cancels, in due order, every call for which shouldCancel is true.
    template <class ShouldCancel>
    void CancelMatching(ShouldCancel shouldCancel);

    std::vector<std::unique_ptr<ModeCalls>> m_Modes;
    std::vector<Walk*> m_Walks;
    uint64_t m_NextSequence = 0;
    int m_PassCounter = 0;
};

// Schedules callback(object, userData) after delay seconds (0 stands for
// "due at once") in the phases of mode; a non-zero repeatRate repeats it
// every repeatRate seconds until it is cancelled or its object is gone.
void CallDelayed(DelayedCallManager::DelayedCall* callback, PPtr<Object> object, float delay, void* userData,
                 float repeatRate, DelayedCallManager::CleanupUserData* cleanup, int mode);

DelayedCallManager& GetDelayedCallManager();
