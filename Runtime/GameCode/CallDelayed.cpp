// The delayed-call manager: scheduling, the pass, cancelling, and the pool
// the records come from.
#include "Runtime/GameCode/CallDelayed.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/GameClock.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace
{
const int kRecordPoolBubbleSize = 32768;

MemoryPool* gRecordPool = nullptr;
// A pool made while the runtime is up is released with the other static
// pools at clean-up; one made before stays for the whole process.
bool gRecordPoolRegistered = false;

void ForgetReleasedRecordPool()
{
    if (!gRecordPoolRegistered)
        return;
    gRecordPool = nullptr;
    gRecordPoolRegistered = false;
}

RegisterRuntimeInitializeAndCleanup gRegistration(nullptr, ForgetReleasedRecordPool, 0);

// The time manager's current time and frame count; without a time manager
// no time has passed.
void ReadClock(double& now, int& frame)
{
    const IGameClock* clock = GetGameClock();
    now = clock != nullptr ? clock->GetCurTime() : 0.0;
    frame = clock != nullptr ? clock->GetFrameCount() : 0;
}

void ReleaseUserData(const DelayedCallManager::Callback& call)
{
    if (call.cleanup != nullptr && call.userData != nullptr)
        call.cleanup(call.userData);
}

// A NaN due time (from a NaN delay or repeat rate) would end every pass at
// its call, since a pass stops at the first call not yet due, and would
// break the ordering of the set. Such a call is never due instead: it waits
// behind every other call, like a call at an infinite time.
float DueTimeKey(float dueTime)
{
    return std::isnan(dueTime) ? std::numeric_limits<float>::infinity() : dueTime;
}
}  // namespace

// The pool's blocks are sized by its first request: the one node type of
// the manager's container.
void* AllocateDelayedCallRecord(size_t size)
{
    if (gRecordPool == nullptr)
    {
        gRecordPool =
            VX_NEW(MemoryPool, kMemPoolAlloc)(true, "mempoolalloc", static_cast<int>(size), kRecordPoolBubbleSize,
                                              kMemPoolAlloc);
        if (MemoryPool::s_MemoryPools != nullptr)
        {
            MemoryPool::RegisterStaticMemoryPool(gRecordPool);
            gRecordPoolRegistered = true;
        }
    }
    void* record = size <= static_cast<size_t>(gRecordPool->GetBlockSize())
                       ? gRecordPool->Allocate(size)
                       : malloc_internal(size, kDefaultMemoryAlignment, kMemPoolAlloc, kAllocateOptionNone,
                                         __FILE__, __LINE__);
    if (record == nullptr)
        throw std::bad_alloc();
    return record;
}

void DeallocateDelayedCallRecord(void* record, size_t size)
{
    if (gRecordPool != nullptr && size <= static_cast<size_t>(gRecordPool->GetBlockSize()))
        gRecordPool->Deallocate(record);
    else
        free_alloc_internal(record, kMemPoolAlloc);
}

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

DelayedCallManager::~DelayedCallManager()
{
    ClearAll();
}

void DelayedCallManager::Erase(Container::iterator record)
{
    for (Container::iterator& cursor : m_PassCursors)
    {
        if (cursor == record)
            ++cursor;
    }
    m_CallObjects.erase(record);
}

void DelayedCallManager::Update(int mask)
{
    double clockTime;
    int frame;
    ReadClock(clockTime, frame);
    const float now = static_cast<float>(clockTime);
    // The counter wraps instead of overflowing; stamps are compared by their
    // distance to the pass.
    m_PassCounter = static_cast<int>(static_cast<unsigned>(m_PassCounter) + 1u);
    const int pass = m_PassCounter;

    // This pass's cursor; a pass run by one of its calls pushes its own
    // behind it, so it is reached by index.
    const size_t depth = m_PassCursors.size();
    m_PassCursors.push_back(m_CallObjects.end());
    struct PopCursor
    {
        ~PopCursor() { cursors.pop_back(); }
        std::vector<Container::iterator>& cursors;
    } popCursor{m_PassCursors};

    Container::iterator record = m_CallObjects.begin();
    // "Not due" is written so that a NaN due time also ends the pass.
    while (record != m_CallObjects.end() && record->dueTime <= now)
    {
        m_PassCursors[depth] = std::next(record);
        // Scheduled during this pass, or during a pass that a call of this
        // one ran: it waits for a later pass.
        const bool scheduledSinceThisPassBegan =
            static_cast<int>(static_cast<unsigned>(record->passStamp) - static_cast<unsigned>(pass)) >= 0;
        if ((record->mode & mask) == 0 || scheduledSinceThisPassBegan || record->frameLimit > frame)
        {
            record = m_PassCursors[depth];
            continue;
        }

        const Callback call = *record;
        Object* object = Object::IDToPointerNoThreadCheck(call.object.GetInstanceID());
        if (object != nullptr && call.repeat)
        {
            // The next due time counts from the old one, so a call that fell
            // behind stays due until it has caught up.
            Callback again = call;
            again.dueTime = DueTimeKey(call.dueTime + call.repeatRate);
            if (call.mode & kWaitForNextFrame)
                again.frameLimit = frame + 1;
            // A rate too small to move the due time (or an infinite due
            // time) would let two such calls take turns forever in this
            // pass; the copy then waits for the next pass.
            if (again.dueTime == call.dueTime)
                again.passStamp = pass;
            m_CallObjects.insert(again);
            Erase(record);
            call.callback(object, call.userData);
        }
        else
        {
            Erase(record);
            if (object != nullptr)
                call.callback(object, call.userData);
            ReleaseUserData(call);
        }
        record = m_PassCursors[depth];
    }
}

template <class ShouldCancel>
void DelayedCallManager::CancelMatching(ShouldCancel shouldCancel)
{
    for (Container::iterator it = m_CallObjects.begin(); it != m_CallObjects.end();)
    {
        Container::iterator record = it++;
        if (!shouldCancel(*record))
            continue;
        const Callback call = *record;
        Erase(record);
        ReleaseUserData(call);
    }
}

void DelayedCallManager::CancelCallDelayed(PPtr<Object> object, DelayedCall* callback,
                                           ShouldStopDelayedCall* shouldStop, void* cancelUserData)
{
    CancelMatching([&](const Callback& call) {
        return call.object == object && call.callback == callback &&
               (shouldStop == nullptr || shouldStop(call.userData, cancelUserData));
    });
}

void DelayedCallManager::CancelCallDelayed2(PPtr<Object> object, DelayedCall* callback1, DelayedCall* callback2)
{
    CancelMatching([&](const Callback& call) {
        return call.object == object && (call.callback == callback1 || call.callback == callback2);
    });
}

void DelayedCallManager::ClearAll()
{
    for (const Callback& call : m_CallObjects)
        ReleaseUserData(call);
    m_CallObjects.clear();
    // Running passes stop at once.
    for (Container::iterator& cursor : m_PassCursors)
        cursor = m_CallObjects.end();
}

void CallDelayed(DelayedCallManager::DelayedCall* callback, PPtr<Object> object, float delay, void* userData,
                 float repeatRate, DelayedCallManager::CleanupUserData* cleanup, int mode)
{
    DelayedCallManager* manager =
        static_cast<DelayedCallManager*>(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
    DelayedCallManager::Callback call;
    call.userData = userData;
    call.cleanup = cleanup;
    // Without a manager the call can never run: it is dropped like a call
    // whose object is gone.
    if (manager == nullptr)
    {
        ReleaseUserData(call);
        return;
    }

    double now;
    int frame;
    ReadClock(now, frame);
    // A delay of 0 lies a second in the past, so the call is due in the
    // first matching pass whatever rounding the clock's float shows.
    call.dueTime = DueTimeKey(static_cast<float>(now + (delay == 0.0f ? -1.0 : static_cast<double>(delay))));
    call.frameLimit = (mode & DelayedCallManager::kWaitForNextFrame) ? frame + 1 : -1;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0f;
    call.callback = callback;
    call.object = object;
    call.mode = mode;
    call.passStamp = manager->m_PassCounter;
    manager->m_CallObjects.insert(call);
}

DelayedCallManager& GetDelayedCallManager()
{
    return static_cast<DelayedCallManager&>(GetManagerFromContext(ManagerContext::kDelayedCallManager));
}
