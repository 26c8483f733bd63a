// Reference counting, the waiting coroutine and the defaults of the
// asynchronous operation handle.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

namespace
{
// Overrides only what an operation must answer, so the tests see the base class for all the rest.
// Deletions are counted outside the object, which is gone by the time they are read.
class BareOperation : public AsyncOperation
{
public:
    explicit BareOperation(std::atomic<int>* deletions) : m_Deletions(deletions) {}
    ~BareOperation() override { m_Deletions->fetch_add(1); }
    bool IsDone() override { return false; }
    float GetProgress() override { return 0.0f; }

private:
    // Atomic because any thread may drop the last reference. The counter has to outlive the
    // operation, whose destructor writes to it.
    std::atomic<int>* m_Deletions;
};

// What the waiter's two functions saw.
struct Waiter
{
    std::vector<Object*> resumed;
    int cleanups = 0;
};

// Records the behaviour it was resumed with; the waiter itself travels as the user data.
void Resume(Object* behaviour, void* userData) { static_cast<Waiter*>(userData)->resumed.push_back(behaviour); }
void Cleanup(void* userData) { ++static_cast<Waiter*>(userData)->cleanups; }

class AsyncOperationTest : public ObjectModelTest
{
};
} // namespace

TEST_F(AsyncOperationTest, LastReleaseDeletesOnce)
{
    std::atomic<int> deletions{0};
    BareOperation* operation = new BareOperation(&deletions);
    // A new operation already holds its creator's reference, so two Retains need three Releases.
    EXPECT_EQ(operation->GetRefCount(), 1);
    operation->Retain();
    operation->Retain();
    EXPECT_EQ(operation->GetRefCount(), 3);
    operation->Release();
    operation->Release();
    EXPECT_EQ(deletions.load(), 0);
    // Drops the last reference and deletes the operation; the pointer is dead from here on.
    operation->Release();
    EXPECT_EQ(deletions.load(), 1);
}

TEST_F(AsyncOperationTest, ReleaseFromManyThreadsDeletesExactlyOnce)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    for (int trial = 0; trial < 20; ++trial)
    {
        std::atomic<int> deletions{0};
        BareOperation* operation = new BareOperation(&deletions);
        // One reference per thread; the creator's goes first, so any thread
        // may drop the last one.
        for (int i = 0; i < kThreads; ++i)
            operation->Retain();
        operation->Release();
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([operation] {
                // The thread still holds its own reference during the rounds, so the count cannot
                // reach zero in here and each Retain works on a live object.
                for (int round = 0; round < kRounds; ++round)
                {
                    operation->Retain();
                    operation->Release();
                }
                // Gives up the thread's own reference. The last thread to get here deletes the
                // operation.
                operation->Release();
            });
        // All threads have to be done before the counter is read and goes out of scope.
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(deletions.load(), 1) << "trial " << trial;
    }
}

TEST_F(AsyncOperationTest, InvokeCoroutineResumesOnlyALiveBehaviour)
{
    struct Case
    {
        const char* name;
        bool destroyBehaviour;
        bool withCleanup;
        int expectedResumes;
        int expectedCleanups;
    };
    // Cleanup runs for a destroyed behaviour too, so whatever the user data holds can still be
    // given up. It may also be null.
    const Case cases[] = {
        {"live behaviour", false, true, 1, 1},
        {"destroyed behaviour", true, true, 0, 1},
        {"live behaviour, no cleanup", false, false, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::atomic<int> deletions{0};
        BareOperation* operation = new BareOperation(&deletions);
        Vexel::GameObject* behaviour = NewObject<Vexel::GameObject>();
        Waiter waiter;
        operation->SetCoroutineCallback(&Resume, behaviour, &waiter, c.withCleanup ? &Cleanup : nullptr);
        if (c.destroyBehaviour)
        {
            DestroySingleObject(behaviour);
            // Cleared so that the end of the loop does not destroy the object a second time.
            behaviour = nullptr;
        }

        // Called after the behaviour may have been destroyed, so the operation has to find out by
        // itself whether its waiter is still alive.
        operation->InvokeCoroutine();
        EXPECT_EQ(static_cast<int>(waiter.resumed.size()), c.expectedResumes);
        if (c.expectedResumes == 1)
        {
            EXPECT_EQ(waiter.resumed[0], behaviour);
        }
        EXPECT_EQ(waiter.cleanups, c.expectedCleanups);
        EXPECT_FALSE(operation->HasCoroutineCallback());

        // The slot is empty now: a second call does nothing.
        operation->InvokeCoroutine();
        EXPECT_EQ(static_cast<int>(waiter.resumed.size()), c.expectedResumes);
        EXPECT_EQ(waiter.cleanups, c.expectedCleanups);

        if (behaviour != nullptr)
            DestroySingleObject(behaviour);
        operation->Release();
    }
}

TEST_F(AsyncOperationTest, CleanupCoroutineDropsTheWaiterWithoutResuming)
{
    std::atomic<int> deletions{0};
    BareOperation* operation = new BareOperation(&deletions);
    Vexel::GameObject* behaviour = NewObject<Vexel::GameObject>();
    Waiter waiter;

    operation->CleanupCoroutine();  // no waiter: nothing to do
    EXPECT_EQ(waiter.cleanups, 0);

    operation->SetCoroutineCallback(&Resume, behaviour, &waiter, &Cleanup);
    // Runs the cleanup function and empties the slot, but never calls Resume, even though the
    // behaviour is alive.
    operation->CleanupCoroutine();
    EXPECT_TRUE(waiter.resumed.empty());
    EXPECT_EQ(waiter.cleanups, 1);
    EXPECT_FALSE(operation->HasCoroutineCallback());
    operation->InvokeCoroutine();
    EXPECT_TRUE(waiter.resumed.empty());

    // Storing all null clears a waiter as well.
    operation->SetCoroutineCallback(&Resume, behaviour, &waiter, &Cleanup);
    operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
    operation->InvokeCoroutine();
    EXPECT_TRUE(waiter.resumed.empty());
    // Still the one from before: overwriting a waiter with nulls drops it without running its
    // cleanup.
    EXPECT_EQ(waiter.cleanups, 1);

    DestroySingleObject(behaviour);
    operation->Release();
}

TEST_F(AsyncOperationTest, BaseAnswersDefaultsAndIgnoresSetters)
{
    std::atomic<int> deletions{0};
    BareOperation* operation = new BareOperation(&deletions);
    // The base class accepts both settings and keeps neither: the priority stays 0 and activation
    // stays allowed.
    operation->SetPriority(7);
    operation->SetAllowSceneActivation(false);
    EXPECT_EQ(operation->GetPriority(), 0);
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    operation->Release();

    EventLog log;
    // This operation does store its priority, negative values included. The log is declared before
    // it and outlives it.
    TestOperation* preload = new TestOperation("p", log);
    EXPECT_EQ(preload->GetPriority(), 0);
    EXPECT_FALSE(preload->IsDone());
    EXPECT_EQ(preload->GetProgress(), 0.0f);
    preload->SetPriority(-3);
    EXPECT_EQ(preload->GetPriority(), -3);
    // Takes the operation from not done at progress 0 to done at 1.
    preload->Perform();
    EXPECT_TRUE(preload->IsDone());
    EXPECT_EQ(preload->GetProgress(), 1.0f);
    preload->Release();
}
