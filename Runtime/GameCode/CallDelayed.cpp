// The delayed-call manager: scheduling, the pass, cancelling, and the pool
// the records come from.
#include "Runtime/GameCode/CallDelayed.h"

#include <algorithm>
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

namespace
{
// Global due order: due time, then the order of scheduling.
bool Before(const DelayedCallManager::Callback& a, const DelayedCallManager::Callback& b)
{
    return a.dueTime < b.dueTime || (a.dueTime == b.dueTime && a.sequence < b.sequence);
}
}  // namespace

struct DelayedCallManager::Walk
{
    static constexpr int kInlineHeads = 8;
    struct Head
    {
        ModeCalls* calls;
        Container::iterator next;
    };

    // The modes whose bits meet mask (every mode for a mask of -1).
    Walk(std::vector<std::unique_ptr<ModeCalls>>& modes, int mask)
    {
        for (std::unique_ptr<ModeCalls>& calls : modes)
        {
            if ((calls->mode & mask) == 0)
                continue;
            const Head head = {calls.get(), calls->calls.begin()};
            if (count < kInlineHeads)
                inlineHeads[count] = head;
            else
                moreHeads.push_back(head);
            ++count;
        }
    }

    Head& operator[](int i) { return i < kInlineHeads ? inlineHeads[i] : moreHeads[i - kInlineHeads]; }

    // The head with the earliest next call, or -1 when all are done.
    int Earliest()
    {
        int best = -1;
        for (int i = 0; i < count; ++i)
        {
            Head& head = (*this)[i];
            if (head.next != head.calls->calls.end() && (best < 0 || Before(*head.next, *(*this)[best].next)))
                best = i;
        }
        return best;
    }

    Head* HeadOf(const ModeCalls& calls)
    {
        for (int i = 0; i < count; ++i)
            if ((*this)[i].calls == &calls)
                return &(*this)[i];
        return nullptr;
    }

    Head inlineHeads[kInlineHeads];
    std::vector<Head> moreHeads;
    int count = 0;
};

// Lists a walk while it runs.
struct DelayedCallManager::RunningWalk
{
    RunningWalk(std::vector<Walk*>& walks, Walk& walk) : walks(walks) { walks.push_back(&walk); }
    ~RunningWalk() { walks.pop_back(); }
    std::vector<Walk*>& walks;
};

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

DelayedCallManager::~DelayedCallManager()
{
    ClearAll();
}

DelayedCallManager::ModeCalls& DelayedCallManager::CallsOfMode(int mode)
{
    for (std::unique_ptr<ModeCalls>& calls : m_Modes)
        if (calls->mode == mode)
            return *calls;
    m_Modes.push_back(std::make_unique<ModeCalls>());
    m_Modes.back()->mode = mode;
    return *m_Modes.back();
}

void DelayedCallManager::Insert(const Callback& call)
{
    CallsOfMode(call.mode).calls.insert(call);
}

void DelayedCallManager::MoveWalksPast(ModeCalls& calls, Container::iterator record)
{
    for (Walk* walk : m_Walks)
    {
        if (Walk::Head* head = walk->HeadOf(calls))
            if (head->next == record)
                ++head->next;
    }
}

void DelayedCallManager::Erase(ModeCalls& calls, Container::iterator record)
{
    MoveWalksPast(calls, record);
    calls.calls.erase(record);
}

const DelayedCallManager::Callback* DelayedCallManager::FollowingCall(const ModeCalls& own,
                                                                      Container::iterator record) const
{
    const Callback* following = nullptr;
    for (const std::unique_ptr<ModeCalls>& calls : m_Modes)
    {
        Container::const_iterator next;
        if (calls.get() == &own)
        {
            next = std::next(record);
        }
        else
        {
            // The first call of this mode after `record`: later due, or due
            // at the same time and scheduled later.
            next = calls->calls.lower_bound(*record);
            while (next != calls->calls.end() && !Before(*record, *next))
                ++next;
        }
        if (next != calls->calls.end() && (following == nullptr || Before(*next, *following)))
            following = &*next;
    }
    return following;
}

void DelayedCallManager::Update(int mask)
{
    // The counter wraps instead of overflowing; stamps are compared by their
    // distance to the pass.
    m_PassCounter = static_cast<int>(static_cast<unsigned>(m_PassCounter) + 1u);
    const int pass = m_PassCounter;

    // Most passes find no call of their phases: they leave before setting up
    // a walk, and before finding the clock, a cross-cast that costs many
    // times such a pass.
    const auto ofThePass = [mask](const std::unique_ptr<ModeCalls>& calls) { return (calls->mode & mask) != 0; };
    if (std::none_of(m_Modes.begin(), m_Modes.end(), ofThePass))
        return;
    Walk walk(m_Modes, mask);
    double clockTime;
    int frame;
    ReadClock(clockTime, frame);
    const float now = static_cast<float>(clockTime);
    RunningWalk running(m_Walks, walk);
    // "Not due" is written so that a NaN due time also ends the pass.
    for (int h = walk.Earliest(); h >= 0 && walk[h].next->dueTime <= now; h = walk.Earliest())
    {
        ModeCalls& calls = *walk[h].calls;
        const Container::iterator record = walk[h].next++;
        // Scheduled during this pass, or during a pass that a call of this
        // one ran: it waits for a later pass.
        const bool scheduledSinceThisPassBegan =
            static_cast<int>(static_cast<unsigned>(record->passStamp) - static_cast<unsigned>(pass)) >= 0;
        if (scheduledSinceThisPassBegan || record->frameLimit > frame)
            continue;

        const Callback call = *record;
        Object* object = Object::IDToPointerNoThreadCheck(call.object.GetInstanceID());
        if (object != nullptr && call.repeat)
        {
            // The next due time counts from the old one, so a call that fell
            // behind stays due until it has caught up.
            Callback again = call;
            again.dueTime = DueTimeKey(call.dueTime + call.repeatRate);
            again.sequence = m_NextSequence++;
            if (call.mode & kWaitForNextFrame)
                again.frameLimit = frame + 1;
            // A rate too small to move the due time (or an infinite due
            // time) would let two such calls take turns forever in this
            // pass; the copy then waits for the next pass.
            if (again.dueTime == call.dueTime)
                again.passStamp = pass;
            // The copy comes up again in this pass when it sorts at or after
            // the call that follows this one among all calls.
            const Callback* following = FollowingCall(calls, record);
            const bool runsAgain = following != nullptr && again.dueTime >= following->dueTime;
            // The record itself moves to its new place (no new node).
            MoveWalksPast(calls, record);
            Container::node_type node = calls.calls.extract(record);
            node.value() = again;
            // A repeating call mostly moves behind every other call of its
            // mode: try there first (equal due times still go last).
            const Container::iterator copy = calls.calls.insert(calls.calls.end(), std::move(node));
            Walk::Head& head = walk[h];
            if (runsAgain && (head.next == calls.calls.end() || Before(again, *head.next)))
                head.next = copy;
            call.callback(object, call.userData);
        }
        else
        {
            Erase(calls, record);
            if (object != nullptr)
                call.callback(object, call.userData);
            ReleaseUserData(call);
        }
    }
}

template <class Visit>
void DelayedCallManager::WalkAll(Visit visit)
{
    Walk walk(m_Modes, -1);
    RunningWalk running(m_Walks, walk);
    for (int h = walk.Earliest(); h >= 0; h = walk.Earliest())
    {
        ModeCalls& calls = *walk[h].calls;
        const Container::iterator record = walk[h].next++;
        visit(calls, record);
    }
}

template <class ShouldCancel>
void DelayedCallManager::CancelMatching(ShouldCancel shouldCancel)
{
    WalkAll([&](ModeCalls& calls, Container::iterator record) {
        if (!shouldCancel(*record))
            return;
        const Callback call = *record;
        Erase(calls, record);
        ReleaseUserData(call);
    });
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

// Erasing every call also ends the running passes: their walks move past
// each erased call.
void DelayedCallManager::ClearAll()
{
    CancelMatching([](const Callback&) { return true; });
}

std::vector<DelayedCallManager::Callback> DelayedCallManager::GetCallbacks() const
{
    std::vector<Callback> all;
    for (const std::unique_ptr<ModeCalls>& calls : m_Modes)
        all.insert(all.end(), calls->calls.begin(), calls->calls.end());
    std::sort(all.begin(), all.end(), Before);
    return all;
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
    call.sequence = manager->m_NextSequence++;
    manager->Insert(call);
}

DelayedCallManager& GetDelayedCallManager()
{
    return static_cast<DelayedCallManager&>(GetManagerFromContext(ManagerContext::kDelayedCallManager));
}
