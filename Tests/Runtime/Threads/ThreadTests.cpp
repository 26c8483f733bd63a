// Engine threads, the recursive mutex, SimpleLock, priorities, sleeping and
// thread-specific values.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/SimpleLock.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadSpecificValue.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Runtime/Threads/ThreadTestSupport.h"

namespace
{
// An entry function that runs until its thread is asked to quit (bounded).
void* RunUntilQuit(void* data)
{
    // The data is the Thread object itself, so callers pass &thread to Run and the thread polls
    // its own quit flag.
    const Thread* thread = static_cast<const Thread*>(data);
    // After ten seconds WaitUntil gives up and the thread returns anyway, so a quit request that
    // never arrives fails the test's checks instead of blocking its join.
    WaitUntil([thread] { return thread->IsQuitSignaled(); });
    return nullptr;
}

void* ReturnAtOnce(void* data)
{
    // The data is an atomic counter, which lets the test tell that the function ran, and that it
    // ran once.
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
    return nullptr;
}

// Runs ask on an engine thread of its own and returns its answer.
template <class Ask>
int AnswerFromOtherThread(Ask ask)
{
    // The call record lives on this stack frame and the new thread writes to it, so the join below
    // must come before the return. The answer starts at -1, which is neither the 0 nor the 1 the
    // callers' questions give.
    struct Call
    {
        Ask* ask;
        std::atomic<int> answer{-1};
    } call{&ask};
    Thread thread;
    // A lambda without captures converts to the plain function pointer Run takes. That is why the
    // question travels through the data pointer.
    thread.Run(
        [](void* data) -> void* {
            Call* c = static_cast<Call*>(data);
            c->answer.store((*c->ask)());
            return nullptr;
        },
        &call);
    // Joins without a quit request; once it returns, the answer is final.
    thread.WaitForExit(false);
    return call.answer.load();
}

// ---------------------------------------------------------------------------
// Mutex

int IsLockedFromOtherThread(Mutex& mutex)
{
    // The question has to come from another thread because the owner of a locked mutex gets false
    // from IsLocked.
    return AnswerFromOtherThread([&] { return mutex.IsLocked() ? 1 : 0; });
}

TEST(MutexTest, IsLockedAnswersFalseToTheOwnerAndTrueToOthers)
{
    Mutex mutex;
    EXPECT_EQ(IsLockedFromOtherThread(mutex), 0);

    mutex.Lock();
    EXPECT_FALSE(mutex.IsLocked());
    EXPECT_EQ(IsLockedFromOtherThread(mutex), 1);
    mutex.Unlock();

    // The owner's IsLocked undid its own trial lock: the mutex is free.
    EXPECT_EQ(IsLockedFromOtherThread(mutex), 0);
}

TEST(MutexTest, RecursiveLockIsFreeOnlyAfterEveryUnlock)
{
    Mutex mutex;
    mutex.Lock();
    // The second lock by the same thread brings the depth to 2. One unlock leaves 1, so others
    // still find the mutex locked; the next brings it to 0.
    mutex.Lock();
    mutex.Unlock();
    EXPECT_EQ(IsLockedFromOtherThread(mutex), 1);
    mutex.Unlock();
    EXPECT_EQ(IsLockedFromOtherThread(mutex), 0);
}

// ---------------------------------------------------------------------------
// SimpleLock

struct Contender
{
    // Borrowed from the test and without a default, so it must be set before the thread runs.
    SimpleLock* lock;
    std::atomic<bool> aboutToLock{false};
    std::atomic<bool> entered{false};
};

void* LockOnce(void* data)
{
    Contender* contender = static_cast<Contender*>(data);
    // Stored before Lock, which may block. It tells the holder that this thread is running and has
    // come as far as the lock.
    contender->aboutToLock.store(true);
    contender->lock->Lock();
    // Stored while the lock is held, so a true value proves that Lock returned.
    contender->entered.store(true);
    contender->lock->Unlock();
    return nullptr;
}

// The holder has the lock; a second thread tries it. Returns whether the
// second thread stayed out while the holder kept the lock, and checks that
// it gets in once the holder lets go.
bool SecondThreadBlocksUntilUnlock(SimpleLock& lock)
{
    Contender contender;
    contender.lock = &lock;
    lock.Lock();
    Thread thread;
    thread.Run(LockOnce, &contender);
    // This shows that the contender reached its store, not yet that it is inside Lock. The sleep
    // that follows gives it 50 ms to get there, and to get through if the lock does not hold it.
    EXPECT_TRUE(WaitUntil([&] { return contender.aboutToLock.load(); }));
    Thread::Sleep(0.05);
    // Must be read before Unlock, since afterwards the contender may enter at any moment.
    const bool stayedOut = !contender.entered.load();
    lock.Unlock();
    EXPECT_TRUE(WaitUntil([&] { return contender.entered.load(); }));
    // The contender record is on this stack frame and the thread still uses it in its own Unlock,
    // so the thread is joined before returning.
    thread.WaitForExit(false);
    return stayedOut;
}

TEST(SimpleLockTest, SecondThreadBlocksUntilTheFirstUnlocks)
{
    Watchdog watchdog("SimpleLock contention");
    SimpleLock lock;
    EXPECT_TRUE(SecondThreadBlocksUntilUnlock(lock));
    // The hand-over posted the semaphore exactly once: a surplus post would
    // let the next contender straight through.
    EXPECT_TRUE(SecondThreadBlocksUntilUnlock(lock));
}

// Whether another thread's TryLock takes the lock (it lets go at once).
bool OtherThreadTakes(SimpleLock& lock)
{
    // A successful try is undone by the thread that made it, so the lock is left as it was found.
    // The comparison with 1 also turns the initial -1 into false.
    return AnswerFromOtherThread([&] {
               if (!lock.TryLock())
                   return 0;
               lock.Unlock();
               return 1;
           }) == 1;
}

TEST(SimpleLockTest, TryLockTakesOnlyAFreeLockAndLeavesNoClaimWhenItFails)
{
    Watchdog watchdog("SimpleLock try");
    SimpleLock lock;
    EXPECT_TRUE(OtherThreadTakes(lock));
    // An ASSERT, because the Unlock below is only valid if this thread really holds the lock.
    ASSERT_TRUE(lock.TryLock());
    EXPECT_FALSE(OtherThreadTakes(lock));
    lock.Unlock();
    // A failed try counted as a waiter would keep the lock taken after the
    // holder let go, and make that unlock post for nobody.
    EXPECT_TRUE(OtherThreadTakes(lock));
    // Checks the blocking path after a failed try as well: a leftover claim or surplus post would
    // upset this hand-over.
    EXPECT_TRUE(SecondThreadBlocksUntilUnlock(lock));
}

struct SharedCounter
{
    SimpleLock lock;
    int value = 0;  // guarded by lock
};

void* IncrementManyTimes(void* data)
{
    SharedCounter* counter = static_cast<SharedCounter*>(data);
    for (int i = 0; i < 20000; ++i)
    {
        // Taken and released in each round, so the four threads meet at the lock again and again
        // instead of running one after the other.
        SimpleLock::AutoLock lock(counter->lock);
        // A plain read, add and write. Without the lock two threads could both read 5 and both
        // write 6, and the total would come out too small.
        ++counter->value;
    }
    return nullptr;
}

TEST(SimpleLockTest, KeepsContendingThreadsApart)
{
    Watchdog watchdog("SimpleLock counting");
    SharedCounter counter;
    Thread threads[4];
    for (Thread& thread : threads)
        thread.Run(IncrementManyTimes, &counter);
    for (Thread& thread : threads)
        thread.WaitForExit(false);
    // Read without the lock, which is fine once all four threads are joined. A total of 80000
    // means no increment was lost.
    EXPECT_EQ(counter.value, 4 * 20000);
}

// ---------------------------------------------------------------------------
// Running and joining

TEST(ThreadTest, WaitForExitFalseOnAFinishedThreadJoinsWithoutAskingToQuit)
{
    LogCapture log;
    std::atomic<int> runs{0};
    Thread thread;
    thread.Run(ReturnAtOnce, &runs);
    // Lets the entry function finish by itself first, so that WaitForExit meets a thread that has
    // ended but is not yet joined.
    ASSERT_TRUE(WaitUntil([&] { return !thread.IsRunning(); }));
    thread.WaitForExit(false);
    EXPECT_FALSE(thread.IsQuitSignaled());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(log.Size(), 0u);
}

TEST(ThreadTest, WaitForExitTrueAsksALoopingThreadToQuitAndJoinsIt)
{
    Thread thread;
    thread.Run(RunUntilQuit, &thread);
    // RunUntilQuit stays in its wait until asked to quit, so the thread cannot have ended by
    // itself at this point.
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());
    thread.WaitForExit(true);
    EXPECT_TRUE(thread.IsQuitSignaled());
    EXPECT_FALSE(thread.IsRunning());
}

TEST(ThreadTest, CanRunAgainAfterJoinWithTheQuitRequestCleared)
{
    Thread thread;
    thread.Run(RunUntilQuit, &thread);
    thread.WaitForExit(true);
    // If the quit request of the first run were still set, RunUntilQuit would return at once and
    // the checks below would fail.
    thread.Run(RunUntilQuit, &thread);
    EXPECT_FALSE(thread.IsQuitSignaled());
    EXPECT_TRUE(thread.IsRunning());
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(ThreadTest, WaitForExitOnANeverStartedThreadDoesNothing)
{
    LogCapture log;
    Thread thread;
    // Asks for a quit as well, with no thread to receive it: nothing may be logged and the call
    // must return.
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(log.Size(), 0u);
}

TEST(ThreadTest, StartsWithTheRequestedStackSize)
{
    std::atomic<int> runs{0};
    Thread thread;
    thread.Run(ReturnAtOnce, &runs, 0x80000, 1);
    thread.WaitForExit(false);
    EXPECT_EQ(runs.load(), 1);
}

struct SelfJoin
{
    Thread thread;
    std::atomic<bool> started{false};
    std::atomic<bool> joined{false};
};

void* JoinItself(void* data)
{
    SelfJoin* self = static_cast<SelfJoin*>(data);
    // The test sets started after Run has returned, so the thread does not try to join itself
    // while Run is still setting up the Thread object.
    WaitUntil([self] { return self->started.load(); });
    self->thread.WaitForExit(false);
    self->joined.store(true);
    return nullptr;
}

TEST(ThreadTest, JoiningItselfLogsAndGoesOn)
{
    LogCapture log;
    // Outlives the test (kept reachable): the thread still touches it after
    // its entry function, and nobody can join it.
    static std::vector<SelfJoin*>* selfJoins = new std::vector<SelfJoin*>;
    SelfJoin& self = *selfJoins->emplace_back(new SelfJoin);
    self.thread.SetName("SelfJoiner");
    self.thread.Run(JoinItself, &self);
    self.started.store(true);
    ASSERT_TRUE(WaitUntil([&] { return self.joined.load(); }));
    EXPECT_EQ(log.Count("***Thread 'SelfJoiner' tried to join itself!***"), 1);
    // The join itself goes on and is refused by the system.
    EXPECT_EQ(log.Count(Format("Error joining threads: %d", EDEADLK)), 1);

    // The handle is gone: a later join leaves the thread alone.
    self.thread.WaitForExit(false);
    EXPECT_EQ(log.Count("Error joining threads"), 1);
}

// ---------------------------------------------------------------------------
// Priorities

TEST(ThreadPriorityTest, TargetFollowsThePolicyRange)
{
    // High maps to the maximum, low to the minimum and normal to the creation priority. Below
    // normal lies halfway between minimum and creation priority: (15 + 31) / 2 = 23. With 0 and 5
    // the half is 2.5, which becomes 2.
    struct Case
    {
        int priority;
        int expected;
    };
    // A policy from 15 to 47 in which the thread was created at 31.
    const Case cases[] = {
        {kHighPriority, 47},
        {kNormalPriority, 31},
        {kBelowNormalPriority, 23},
        {kLowPriority, 15},
        {3, 15},  // the unused value counts as low
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformThread::TargetPriority(c.priority, 15, 47, 31), c.expected) << "priority " << c.priority;
    // Integer division rounds towards the minimum.
    EXPECT_EQ(PlatformThread::TargetPriority(kBelowNormalPriority, 0, 10, 5), 2);
}

// A scheduling policy with a real range (15 to 47) in which every thread
// starts at 31, recording the changes made.
struct FakeScheduling
{
    // Taken by Get, Set and the two readers, because the priority calls and the checks may come
    // from different threads.
    static inline std::mutex mutex;
    static inline std::map<pthread_t, int> priorities;
    static inline int setCount = 0;
    static inline bool failGet = false;
    static inline bool failSet = false;

    static int Get(pthread_t thread, int* policy, sched_param* param)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Like the pthread calls it stands in for, a non-zero return reports an error; the outputs
        // are then left untouched.
        if (failGet)
            return 1;
        *policy = SCHED_OTHER;
        auto found = priorities.find(thread);
        // A thread with no recorded change reports 31, the creation priority this policy pretends
        // to have.
        param->sched_priority = found == priorities.end() ? 31 : found->second;
        return 0;
    }
    static int Set(pthread_t thread, int, const sched_param* param)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (failSet)
            return 1;
        // Comes after the failure return, so refused changes are neither counted nor recorded.
        ++setCount;
        priorities[thread] = param->sched_priority;
        return 0;
    }
    static int Min(int) { return 15; }
    static int Max(int) { return 47; }

    static int SetCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return setCount;
    }
    // The priority of the only thread that had one set, or -1.
    static int LastPriority()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // With no thread recorded, or more than one, there is no single answer and the result is
        // -1.
        return priorities.size() == 1 ? priorities.begin()->second : -1;
    }
};

class ThreadPriorityChangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake's state is static and outlives each test, so it is reset before the calls are
        // pointed at it.
        FakeScheduling::priorities.clear();
        FakeScheduling::setCount = 0;
        FakeScheduling::failGet = false;
        FakeScheduling::failSet = false;
        SetThreadSchedulingCalls(&kCalls);
    }
    // Withdraws the fake, so that later tests do not go on scheduling through it.
    void TearDown() override { SetThreadSchedulingCalls(nullptr); }

    static constexpr ThreadSchedulingCalls kCalls = {
        FakeScheduling::Get, FakeScheduling::Set, FakeScheduling::Min, FakeScheduling::Max};
};

TEST_F(ThreadPriorityChangeTest, BelowNormalBeforeRunIsAppliedWhenTheThreadStarts)
{
    Thread thread;
    thread.SetPriority(kBelowNormalPriority);
    // Before Run there is no thread to change, so the priority is just remembered.
    EXPECT_EQ(FakeScheduling::SetCount(), 0);
    thread.Run(RunUntilQuit, &thread);
    EXPECT_EQ(FakeScheduling::SetCount(), 1);
    EXPECT_EQ(FakeScheduling::LastPriority(), 23);

    thread.SetPriority(kNormalPriority);
    EXPECT_EQ(FakeScheduling::LastPriority(), 31);
    thread.SetPriority(kLowPriority);
    EXPECT_EQ(FakeScheduling::LastPriority(), 15);
    thread.SetPriority(kHighPriority);
    EXPECT_EQ(FakeScheduling::LastPriority(), 47);
    // One change at the start (23) and one for each later call (31, 15, 47) make four.
    EXPECT_EQ(FakeScheduling::SetCount(), 4);
    thread.WaitForExit(true);
    EXPECT_EQ(thread.GetPriority(), kHighPriority);
}

TEST_F(ThreadPriorityChangeTest, NormalOnANormalRunningThreadChangesNothing)
{
    Thread thread;
    thread.Run(RunUntilQuit, &thread);
    thread.SetPriority(kNormalPriority);
    // The target for normal is 31 and the thread already reports 31, so no change is requested.
    EXPECT_EQ(FakeScheduling::SetCount(), 0);
    thread.WaitForExit(true);
}

TEST_F(ThreadPriorityChangeTest, AFailedReadOrChangeIsLoggedAndKeepsThePriority)
{
    LogCapture log;
    Thread thread;
    thread.Run(RunUntilQuit, &thread);

    FakeScheduling::failGet = true;
    thread.SetPriority(kLowPriority);
    // The log text holds the failing call as written in the source, so renaming its variables
    // there breaks this check and the one below.
    EXPECT_EQ(log.Count("pthread_getschedparam(m_Thread, &policy, &param)"), 1);

    FakeScheduling::failGet = false;
    FakeScheduling::failSet = true;
    // High has the target 47, which differs from the current 31. Normal would need no change and
    // never reach the failing Set.
    thread.SetPriority(kHighPriority);
    EXPECT_EQ(log.Count("pthread_setschedparam(m_Thread, policy, &param)"), 1);
    EXPECT_EQ(FakeScheduling::SetCount(), 0);
    thread.WaitForExit(true);
}

TEST(ThreadPriorityTest, SystemPolicyTakesEveryPriorityWithoutErrors)
{
    LogCapture log;
    Thread thread;
    thread.SetPriority(kBelowNormalPriority);
    thread.Run(RunUntilQuit, &thread);
    // Runs against the real system calls. Under Linux's SCHED_OTHER the minimum and maximum are
    // both 0, so the levels share one target there.
    for (ThreadPriority priority : {kLowPriority, kNormalPriority, kHighPriority, kBelowNormalPriority})
        thread.SetPriority(priority);
    thread.WaitForExit(true);
    EXPECT_EQ(log.Size(), 0u);
}

// ---------------------------------------------------------------------------
// Sleeping, the main thread, thread-specific values

TEST(ThreadSleepTest, SleepsForWholeSecondsAndTheRest)
{
    // One duration below a second and one just above, so that both the whole seconds and the
    // fraction must be honoured.
    for (double seconds : {0.02, 1.01})
    {
        const double start = GetMonotonicTimeInSeconds();
        Thread::Sleep(seconds);
        // Checks a lower bound with 1 ms of tolerance. There is no upper bound, since a busy
        // system may wake the thread late.
        EXPECT_GE(GetMonotonicTimeInSeconds() - start, seconds - 0.001) << seconds;
    }
}

struct MainThreadQuery
{
    std::atomic<int> isMain{-1};
};

void* AskIsMainThread(void* data)
{
    static_cast<MainThreadQuery*>(data)->isMain.store(Thread::CurrentThreadIsMainThread() ? 1 : 0);
    return nullptr;
}

TEST(ThreadTest, OnlyTheMainThreadIsTheMainThread)
{
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
    EXPECT_TRUE(pthread_equal(Thread::GetCurrentThreadID(), Thread::mainThreadId));
    MainThreadQuery query;
    Thread thread;
    thread.Run(AskIsMainThread, &query);
    thread.WaitForExit(false);
    EXPECT_EQ(query.isMain.load(), 0);
}

struct SpecificValueProbe
{
    ThreadSpecificValue* value;
    // Starts as a non-null marker, so that finding null later proves the probe ran and read null
    // itself.
    void* seen = reinterpret_cast<void*>(1);
    void* mine = nullptr;
};

void* ProbeSpecificValue(void* data)
{
    SpecificValueProbe* probe = static_cast<SpecificValueProbe*>(data);
    // Read before the set below, to see what a thread finds when it has stored nothing, although
    // the main thread has already stored its pointer.
    probe->seen = probe->value->GetValue();
    // The field's own address serves as a value that differs from the main thread's pointer. After
    // the read back, mine points to itself.
    probe->value->SetValue(&probe->mine);
    probe->mine = probe->value->GetValue();
    return nullptr;
}

TEST(ThreadSpecificValueTest, HoldsOnePointerPerThread)
{
    ThreadSpecificValue value;
    int mainValue = 0;
    EXPECT_EQ(value.GetValue(), nullptr);
    value = &mainValue;

    SpecificValueProbe probe;
    probe.value = &value;
    Thread thread;
    thread.Run(ProbeSpecificValue, &probe);
    thread.WaitForExit(false);

    EXPECT_EQ(probe.seen, nullptr);
    EXPECT_EQ(probe.mine, &probe.mine);
    // Checked after the other thread stored its pointer: the main thread's value must have
    // survived that.
    EXPECT_EQ(static_cast<void*>(value), &mainValue);
}
}  // namespace
