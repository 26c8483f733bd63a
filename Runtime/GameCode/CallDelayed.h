// Calls scheduled on engine objects for a due time and a phase of the frame.
// DelayedCallManager (manager-context slot 8) keeps them ordered by due
// time; the player loop runs it once per phase with that phase's mask, and
// each run makes every due call whose mode shares a bit with the mask.
// CallDelayed schedules a call; the manager's Cancel functions remove them.
#pragma once

#include <cstddef>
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

        bool operator<(const Callback& other) const { return dueTime < other.dueTime; }
    };

    // Equal due times keep the order of insertion.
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

    const Container& GetCallbacks() const { return m_CallObjects; }

private:
    friend void CallDelayed(DelayedCall* callback, PPtr<Object> object, float delay, void* userData,
                            float repeatRate, CleanupUserData* cleanup, int mode);

    // Erases the record, first moving the cursor of every running pass past
    // it.
    void Erase(Container::iterator record);
    // Cancels, in due order, every call for which shouldCancel is true.
    template <class ShouldCancel>
    void CancelMatching(ShouldCancel shouldCancel);

    Container m_CallObjects;
    // The record each running pass visits next. A call may run a pass of its
    // own (a level loaded from a delayed call runs the after-load pass), so
    // there is one cursor per running pass, the outermost first.
    std::vector<Container::iterator> m_PassCursors;
    int m_PassCounter = 0;
};

// Schedules callback(object, userData) after delay seconds (0 stands for
// "due at once") in the phases of mode; a non-zero repeatRate repeats it
// every repeatRate seconds until it is cancelled or its object is gone.
void CallDelayed(DelayedCallManager::DelayedCall* callback, PPtr<Object> object, float delay, void* userData,
                 float repeatRate, DelayedCallManager::CleanupUserData* cleanup, int mode);

DelayedCallManager& GetDelayedCallManager();
