// The counted four-slot attach table, from real threads. Every wait is
// bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "Platform/ScriptRuntime/ScriptThreads.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"

namespace
{
// Tests how threads gain, count and give up their places in the attach table. OnWorker serves
// tests that need one fresh thread, Worker those that interleave steps of several threads, and
// SlotHolders fills the table with four threads at once. Attaching belongs to the calling thread,
// so every attach, detach and query has to run on the thread it is about. Slots are shared by the
// whole process, so each test gives back what it took.
const auto kTimeout = std::chrono::seconds(20);

// Runs body on a new thread and waits for it within the time-out.
template <class F>
auto OnWorker(F body)
{
    // The async policy forces a thread of its own; a deferred task would run on the caller's
    // thread, whose attach state differs.
    auto task = std::async(std::launch::async, body);
    EXPECT_EQ(std::future_status::ready, task.wait_for(kTimeout));
    return task.get();
}

// A thread that runs the steps it is given, one at a time, each when the
// test says: for orders of attaching that span several threads.
class Worker
{
public:
    Worker() : m_Thread([this] { Serve(); }) {}
    ~Worker()
    {
        // An empty step marked as last lets Serve leave its loop; without it the join below would
        // not return.
        Do([] { return true; }, true);
        m_Thread.join();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // The step's answer on the worker's thread; false when it took too long.
    bool Do(std::function<bool()> step, bool last = false)
    {
        std::packaged_task<bool()> task(std::move(step));
        // The future is taken first, because the task is moved away below.
        std::future<bool> answer = task.get_future();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // There is room for one step only. Do waits for the answer before it returns, so the
            // next step finds the place empty.
            m_Task = std::move(task);
            m_Last = last;
            m_HasTask = true;
        }
        m_Wake.notify_one();
        const bool ready = answer.wait_for(kTimeout) == std::future_status::ready;
        EXPECT_TRUE(ready);
        // A step that timed out is not asked for its answer, since get would block until it came.
        return ready && answer.get();
    }

private:
    void Serve()
    {
        for (bool last = false; !last;)
        {
            std::packaged_task<bool()> task;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                // The condition covers spurious wake-ups and a step handed over before this thread
                // began to wait.
                m_Wake.wait(lock, [this] { return m_HasTask; });
                task = std::move(m_Task);
                last = m_Last;
                m_HasTask = false;
            }
            // Run outside the lock; the result, or an exception the step throws, goes to the
            // future Do waits on.
            task();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::packaged_task<bool()> m_Task;
    bool m_HasTask = false;
    bool m_Last = false;
    // Declared last, so the mutex, the condition and the flags exist before Serve starts using
    // them.
    std::thread m_Thread;
};

bool Attach() { return AttachScriptingThread(scripting_domain_get()) != 0; }
bool Detach() { return DetachScriptingThread(nullptr); }
bool Attached() { return vx::IsCurrentThreadAttached(); }
}

TEST(ScriptingThreadAttach, AThreadAttachingAgainCountsOnItsOwnSlotWhenAnEarlierOneIsFree)
{
    Worker a;
    Worker b;
    ASSERT_TRUE(a.Do(Attach));  // the first slot
    ASSERT_TRUE(b.Do(Attach));  // the second
    ASSERT_TRUE(a.Do(Detach));  // the first is free again
    // If this took the free first slot instead, b would hold two of the four and one of the three
    // threads below would find none.
    ASSERT_TRUE(b.Do(Attach));  // counted on the second
    // So three more threads find a slot each.
    {
        Worker c;
        Worker d;
        Worker e;
        EXPECT_TRUE(c.Do(Attach));
        EXPECT_TRUE(d.Do(Attach));
        EXPECT_TRUE(e.Do(Attach));
        for (Worker* worker : {&c, &d, &e})
            worker->Do(Detach);
    }
    // b attached twice: the first detach leaves a count of one and b attached, the second frees
    // the slot, and the third has nothing left to release.
    EXPECT_TRUE(b.Do(Detach));
    EXPECT_TRUE(b.Do(Attached));
    EXPECT_TRUE(b.Do(Detach));
    EXPECT_FALSE(b.Do(Attached));
    EXPECT_FALSE(b.Do(Detach));
}

TEST(ScriptingThreadAttach, AThreadAttachedTwiceStaysAttachedUntilTheSecondDetach)
{
    const std::vector<bool> states = OnWorker([] {
        std::vector<bool> seen;
        seen.push_back(vx::IsCurrentThreadAttached());
        const pthread_t first = AttachScriptingThread(scripting_domain_get());
        const pthread_t second = AttachScriptingThread(scripting_domain_get());
        seen.push_back(first != 0 && pthread_equal(first, pthread_self()) && pthread_equal(first, second));
        seen.push_back(DetachScriptingThread(nullptr));
        seen.push_back(vx::IsCurrentThreadAttached());
        seen.push_back(DetachScriptingThread(nullptr));
        seen.push_back(vx::IsCurrentThreadAttached());
        seen.push_back(DetachScriptingThread(nullptr));
        return seen;
    });
    // In order: not attached at first, both attaches gave this thread's handle, first detach done,
    // still attached, second detach done, no longer attached, third detach refused.
    EXPECT_EQ((std::vector<bool>{false, true, true, true, true, false, false}), states);
}

// Four threads that hold a slot each until released (also on an early
// return of the test).
struct SlotHolders
{
    std::promise<void> release;
    // Shared, so that all four threads can wait on the one release. It is built from the promise
    // above and must stay below it.
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::promise<bool>> attached = std::vector<std::promise<bool>>(4);
    std::vector<std::thread> threads;
    bool releasedAlready = false;

    SlotHolders()
    {
        for (int i = 0; i < 4; ++i)
        {
            threads.emplace_back([this, i] {
                // Reported only after the attach has returned, so a test that has read all four
                // answers knows the table is full.
                attached[size_t(i)].set_value(AttachScriptingThread(scripting_domain_get()) != 0);
                released.wait_for(kTimeout);
                DetachScriptingThread(nullptr);
            });
        }
    }
    void Release()
    {
        // A second set_value on a promise throws, and Release runs twice when a test calls it
        // before the destructor does.
        if (!releasedAlready)
            release.set_value();
        releasedAlready = true;
        for (std::thread& thread : threads)
            if (thread.joinable())
                thread.join();
    }
    // Destroying a std::thread that was not joined ends the program, so an early return of the
    // test has to pass through here.
    ~SlotHolders() { Release(); }
};

TEST(ScriptingThreadAttach, AFifthThreadFindsNoSlot)
{
    SlotHolders holders;
    std::vector<std::promise<bool>>& attached = holders.attached;
    for (auto& slot : attached)
    {
        auto ready = slot.get_future();
        ASSERT_EQ(std::future_status::ready, ready.wait_for(kTimeout));
        EXPECT_TRUE(ready.get());
    }

    const std::pair<bool, bool> fifth = OnWorker([] {
        ScopedThreadAttach scoped(scripting_domain_get());
        // Both values are read while the scoped attach still exists, so they show its effect and
        // not the state after it.
        return std::make_pair(scoped.IsAttached(), vx::IsCurrentThreadAttached());
    });
    EXPECT_FALSE(fifth.first);
    EXPECT_FALSE(fifth.second);

    // Joins the four threads, so their detaches are finished before the next thread looks for a
    // slot.
    holders.Release();

    // The slots are free again.
    EXPECT_TRUE(OnWorker([] {
        ScopedThreadAttach scoped(scripting_domain_get());
        return scoped.IsAttached() && vx::IsCurrentThreadAttached();
    }));
}

TEST(ScriptingThreadAttach, TheMainThreadIsAttachedWithoutTakingASlot)
{
    {
        ScopedThreadAttach scoped(scripting_domain_get());
        EXPECT_TRUE(scoped.IsAttached());
        EXPECT_TRUE(vx::IsCurrentThreadAttached());
    }
    // The main thread holds no counted slot, so there is nothing to detach, and it stays attached
    // after the refusal.
    EXPECT_FALSE(DetachScriptingThread(nullptr));
    EXPECT_TRUE(vx::IsCurrentThreadAttached());
}
