// The loading thread and its queue: priority order, the main-thread step
// and scene activation, blocking waits and their bound, stopping, and the
// per-frame integration budget.
#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// The persistent manager's and the script bridge's side, recorded.
class FakePreloadHook : public PreloadManagerHook
{
public:
    void IntegrateThreadedObjects(float timeBudgetSeconds) override
    {
        budgets.push_back(timeBudgetSeconds);
        steps.push_back("objects");
    }
    bool HasThreadedObjectsToIntegrate() override { return false; }
    ScriptingDomainPtr GetScriptDomain() override { return domain; }
    void AttachThreadToScriptDomain(ScriptingDomainPtr attached) override
    {
        attachedDomain.store(attached);
        attachedOnMainThread.store(Thread::CurrentThreadIsMainThread());
    }
    void IntegrateLoadedTextures() override { steps.push_back("textures"); }
    void UpdateProceduralMaterials(bool forceIntegration) override
    {
        steps.push_back(forceIntegration ? "procedural forced" : "procedural");
    }
    int GetDeviceGeneration() override { return 0; }
    void BeginProceduralMaterialLoad() override {}
    void WaitForProceduralMaterials(LoadProgress*) override {}

    std::vector<float> budgets;
    // What the main-thread steps asked, in order.
    std::vector<std::string> steps;
    ScriptingDomainPtr domain = reinterpret_cast<ScriptingDomainPtr>(uintptr_t(0x1000));
    std::atomic<ScriptingDomainPtr> attachedDomain{nullptr};
    std::atomic<bool> attachedOnMainThread{true};
};

struct PreloadWaiter
{
    EventLog* log;
    std::string name;
};
void ResumePreload(Object*, void* userData)
{
    PreloadWaiter* waiter = static_cast<PreloadWaiter*>(userData);
    waiter->log->Add("resume " + waiter->name);
}
void CleanupPreload(void* userData)
{
    PreloadWaiter* waiter = static_cast<PreloadWaiter*>(userData);
    waiter->log->Add("cleanup " + waiter->name);
}

class PreloadManagerTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetPreloadManagerHook(&hook);
        behaviour = NewObject<Vexel::GameObject>();
        manager = std::make_unique<PreloadManager>();
    }
    void TearDown() override
    {
        manager.reset();
        for (TestOperation* operation : operations)
            operation->Release();
        SetPreloadManagerHook(nullptr);
        ObjectModelTest::TearDown();
    }

    // An operation owned by the test (its creator's reference), waited on by
    // a coroutine of `behaviour`.
    TestOperation& MakeOperation(const std::string& name, int priority = 0)
    {
        TestOperation* operation = new TestOperation(name, log, &deletions);
        operation->SetPriority(priority);
        waiters.push_back(std::make_unique<PreloadWaiter>(PreloadWaiter{&log, name}));
        operation->SetCoroutineCallback(&ResumePreload, behaviour, waiters.back().get(), &CleanupPreload);
        operations.push_back(operation);
        return *operation;
    }
    std::vector<std::string> Performed() const
    {
        std::vector<std::string> performed;
        for (const std::string& event : log.Events())
            if (event.rfind("perform ", 0) == 0)
                performed.push_back(event.substr(8));
        return performed;
    }
    bool AllFinished()
    {
        if (manager->IsLoadingOrQueued())
            return false;
        for (TestOperation* operation : operations)
            if (operation->GetRefCount() != 1)
                return false;
        return true;
    }

    FakePreloadHook hook;
    EventLog log;
    std::atomic<int> deletions{0};
    Vexel::GameObject* behaviour = nullptr;
    std::vector<std::unique_ptr<PreloadWaiter>> waiters;
    std::vector<TestOperation*> operations;
    std::unique_ptr<PreloadManager> manager;
};
} // namespace

TEST(PreloadManagerStatic, IntegrationBudgetByPriority)
{
    const struct
    {
        int priority;
        int milliseconds;
    } cases[] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {5, 4}, {-1, 4}, {100, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(PreloadManager::GetIntegrationBudgetMilliseconds(c.priority), c.milliseconds)
            << "priority " << c.priority;
}

TEST(PreloadManagerStatic, TheTwoSlowDeviceGenerationsPauseBeforeEachStep)
{
    const struct
    {
        int generation;
        bool pauses;
    } cases[] = {{3, true}, {8, true}, {0, false}, {2, false}, {4, false}, {7, false}, {9, false}, {13, false}};
    for (const auto& c : cases)
        EXPECT_EQ(PreloadManager::PausesBeforeEachStep(c.generation), c.pauses) << "generation " << c.generation;
}

TEST(PreloadManagerStatic, TopPriorityIsTheHighestAndEarliest)
{
    const struct
    {
        std::vector<int> priorities;
        int expected;
    } cases[] = {
        {{0}, 0}, {{0, 5}, 1}, {{3, 3, 3}, 0}, {{1, 4, 4, 2}, 1}, {{-2, -1, -1}, 1}, {{2, 7, 1, 9, 9}, 3},
    };
    for (const auto& c : cases)
    {
        EventLog log;
        PreloadManager::OperationList queue;
        for (int priority : c.priorities)
        {
            queue.push_back(new TestOperation("x", log));
            queue.back()->SetPriority(priority);
        }
        EXPECT_EQ(PreloadManager::FindTopPriorityOperation(queue), c.expected);
        for (PreloadManagerOperation* operation : queue)
            operation->Release();
    }
}

TEST_F(PreloadManagerTest, PerformsOnTheLoadingThreadInPriorityOrder)
{
    const struct
    {
        std::vector<int> priorities;
        std::vector<std::string> order;
    } cases[] = {
        {{0, 5}, {"1", "0"}},
        {{3, 3, 3}, {"0", "1", "2"}},
        {{1, 4, 4, 2}, {"1", "2", "3", "0"}},
    };
    for (const auto& c : cases)
    {
        manager = std::make_unique<PreloadManager>();
        log.Clear();
        const size_t first = operations.size();
        for (size_t i = 0; i < c.priorities.size(); ++i)
        {
            TestOperation& operation = MakeOperation(std::to_string(i), c.priorities[i]);
            operation.hasIntegrateMainThread = true;
            manager->AddToQueue(&operation);
        }
        EXPECT_TRUE(manager->IsLoadingOrQueued());
        ASSERT_TRUE(StepUntil(*manager, [&] { return AllFinished(); }));

        std::vector<std::string> expected;
        for (const std::string& name : c.order)
            expected.push_back(name);
        EXPECT_EQ(Performed(), expected);
        for (size_t i = first; i < operations.size(); ++i)
        {
            const std::string name = std::to_string(i - first);
            EXPECT_FALSE(operations[i]->performedOnMainThread.load()) << name;
            EXPECT_TRUE(operations[i]->integratedOnMainThread.load()) << name;
            EXPECT_TRUE(log.Contains("resume " + name)) << name;
        }
    }
    EXPECT_STREQ(manager->GetName(), "VexelPreload");
    EXPECT_EQ(deletions.load(), 0);  // the creators' references are still held
}

TEST_F(PreloadManagerTest, StartsTheThreadAttachedAtBelowNormalPriorityWithA4msBudget)
{
    manager->UpdatePreloadingSingleStep(false);  // nothing queued: no thread
    EXPECT_FALSE(manager->IsRunning());
    TestOperation& operation = MakeOperation("a");
    manager->AddToQueue(&operation);
    ASSERT_TRUE(StepUntil(*manager, [&] { return AllFinished(); }));

    EXPECT_TRUE(manager->IsRunning());
    EXPECT_EQ(manager->GetPriority(), kBelowNormalPriority);
    ASSERT_FALSE(hook.budgets.empty());
    EXPECT_FLOAT_EQ(hook.budgets.back(), 0.004f);
    EXPECT_EQ(hook.attachedDomain.load(), hook.domain);
    EXPECT_FALSE(hook.attachedOnMainThread.load());
}

TEST_F(PreloadManagerTest, HeldSceneActivationHoldsTheQueue)
{
    TestOperation& held = MakeOperation("held", 5);
    held.hasIntegrateMainThread = true;
    held.allowSceneActivation.store(false);
    TestOperation& next = MakeOperation("next");
    manager->AddToQueue(&held);
    manager->AddToQueue(&next);

    ASSERT_TRUE(StepUntil(*manager, [&] { return log.Contains("perform held"); }));
    for (int frame = 0; frame < 50; ++frame)
    {
        manager->UpdatePreloadingSingleStep(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Performed(), std::vector<std::string>{"held"});
    EXPECT_FALSE(log.Contains("integrate held"));
    EXPECT_FALSE(log.Contains("resume held"));
    EXPECT_TRUE(manager->IsLoadingOrQueued());

    held.SetAllowSceneActivation(true);
    ASSERT_TRUE(StepUntil(*manager, [&] { return AllFinished(); }));
    // The next operation is performed only after the held one integrated;
    // the main thread's resume of the held one, and the clean-up of its
    // waiter after it, may come before or after that.
    std::vector<std::string> events = log.Events();
    std::erase_if(events, [](const std::string& event) { return event == "resume held" || event == "cleanup held"; });
    const std::vector<std::string> expected = {"perform held", "integrate held", "perform next"};
    ASSERT_GE(events.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 3), expected);
    EXPECT_TRUE(log.Contains("resume held"));
    EXPECT_TRUE(log.Contains("resume next"));
}

TEST_F(PreloadManagerTest, MustCompleteNextFrameBlocksUntilEverythingIsDone)
{
    TestOperation& first = MakeOperation("first");
    first.hasIntegrateMainThread = true;
    TestOperation& urgent = MakeOperation("urgent");
    urgent.hasIntegrateMainThread = true;
    urgent.mustCompleteNextFrame = true;
    manager->AddToQueue(&first);
    manager->AddToQueue(&urgent);

    manager->UpdatePreloading();
    EXPECT_FALSE(manager->IsLoadingOrQueued());
    EXPECT_TRUE(log.Contains("integrate first"));
    EXPECT_TRUE(log.Contains("integrate urgent"));
    EXPECT_EQ(Performed(), (std::vector<std::string>{"first", "urgent"}));
}

TEST_F(PreloadManagerTest, BlockingWaitGivesUpWithAnErrorAfterItsBound)
{
    TestOperation& never = MakeOperation("never");
    never.hasIntegrateMainThread = true;
    never.allowSceneActivation.store(false);
    manager->AddToQueue(&never);

    ScopedLogCapture capture;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(manager->WaitForAllAsyncOperationsToComplete(0.2));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 0.2);
    EXPECT_LT(waited, 5.0);
    EXPECT_EQ(capture.Count("did not complete within 0.2 seconds"), 1);
    EXPECT_TRUE(manager->IsLoadingOrQueued());
    EXPECT_FALSE(log.Contains("integrate never"));

    // A wait that can finish reports success and logs nothing.
    never.SetAllowSceneActivation(true);
    EXPECT_TRUE(manager->WaitForAllAsyncOperationsToComplete(10.0));
    EXPECT_EQ(capture.Count("did not complete"), 1);
    EXPECT_TRUE(log.Contains("integrate never"));
}

TEST_F(PreloadManagerTest, StopForcesTheWaitingStepAndDropsTheQueue)
{
    TestOperation& held = MakeOperation("held", 1);
    held.hasIntegrateMainThread = true;
    held.allowSceneActivation.store(false);
    TestOperation& queued1 = MakeOperation("queued1");
    TestOperation& queued2 = MakeOperation("queued2");
    manager->AddToQueue(&held);
    manager->AddToQueue(&queued1);
    manager->AddToQueue(&queued2);
    ASSERT_TRUE(StepUntil(*manager, [&] { return log.Contains("perform held"); }));

    manager->Stop();
    EXPECT_FALSE(manager->IsRunning());
    EXPECT_FALSE(manager->IsLoadingOrQueued());
    EXPECT_EQ(Performed(), std::vector<std::string>{"held"});
    EXPECT_TRUE(log.Contains("integrate held"));
    EXPECT_TRUE(log.Contains("resume held"));
    for (const char* name : {"queued1", "queued2"})
    {
        EXPECT_TRUE(log.Contains(std::string("cleanup ") + name)) << name;
        EXPECT_FALSE(log.Contains(std::string("resume ") + name)) << name;
    }
    // A dropped operation never runs: it counts as done, so that whoever
    // waits on it (a screen holding it across an engine restart) asks anew.
    EXPECT_TRUE(queued1.IsDone());
    EXPECT_TRUE(queued2.IsDone());
    for (TestOperation* operation : operations)
        EXPECT_EQ(operation->GetRefCount(), 1);  // only the creator's is left
    EXPECT_EQ(deletions.load(), 0);
}

namespace
{
// An operation whose integration begins early: the early part frees
// blocks made on another thread (held back by the manager), and Perform,
// which goes on only once that part is over, counts the blocks still
// allocated a while later, as the main thread waits for it.
class EarlyFreeingOperation : public TestOperation
{
public:
    EarlyFreeingOperation(std::string name, EventLog& log, MemoryManager& memory, std::vector<void*> blocks)
        : TestOperation(std::move(name), log), m_Memory(memory), m_Blocks(std::move(blocks))
    {
        hasIntegrateMainThread = true;
    }
    void Perform() override
    {
        while (!m_Begun.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        liveDuringPerform.store(m_Memory.GetAllocator(kMemBaseObject)->GetNumberOfAllocations());
        TestOperation::Perform();
    }
    bool ShouldBeginIntegrationEarly() override { return !m_Begun.load(); }
    void BeginIntegrationEarly() override
    {
        for (void* block : m_Blocks)
            m_Memory.Deallocate(block, kMemBaseObject);
        heldAfterEarlyPart = MemoryManager::GetDeferredFreeCount();
        m_Begun.store(true);
    }
    bool IntegrateMainThread() override
    {
        heldAtIntegration = MemoryManager::GetDeferredFreeCount();
        return TestOperation::IntegrateMainThread();
    }

    size_t heldAfterEarlyPart = 0;
    size_t heldAtIntegration = 1;
    std::atomic<size_t> liveDuringPerform{0};

private:
    MemoryManager& m_Memory;
    std::vector<void*> m_Blocks;
    std::atomic<bool> m_Begun{false};
};
}  // namespace

// The frees an early integration holds stay held while the loading thread
// still performs (frees then would slow its reads down), and go to the
// loading thread once Perform is done: the main thread holds none when it
// completes the integration, every block is freed once the operation is
// finished, and the next operation (and a fresh manager) runs as before.
TEST_F(PreloadManagerTest, FreesHeldByAnEarlyIntegrationWaitForTheEndOfPerform)
{
    // A manager of the test's own, whose blocks are only these.
    MemoryManager memory;
    memory.StaticInitialize();
    BaseAllocator* objects = memory.GetAllocator(kMemBaseObject);
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        manager = std::make_unique<PreloadManager>();
        std::vector<void*> blocks(1000 * (round + 1));
        std::thread maker([&] {
            for (void*& block : blocks)
                block = memory.Allocate(64, 16, kMemBaseObject);
        });
        maker.join();
        ASSERT_EQ(objects->GetNumberOfAllocations(), blocks.size());

        EarlyFreeingOperation* early = new EarlyFreeingOperation("early", log, memory, blocks);
        manager->AddToQueue(early);
        TestOperation& next = MakeOperation("next " + std::to_string(round));
        manager->AddToQueue(&next);
        ASSERT_TRUE(StepUntil(*manager, [&] { return log.Contains("perform next " + std::to_string(round)); }));
        ASSERT_TRUE(StepUntil(*manager, [&] { return AllFinished(); }));
        EXPECT_EQ(early->heldAfterEarlyPart, blocks.size());
        EXPECT_EQ(early->liveDuringPerform.load(), blocks.size());
        EXPECT_EQ(early->heldAtIntegration, 0u);
        EXPECT_EQ(MemoryManager::GetDeferredFreeCount(), 0u);
        EXPECT_EQ(objects->GetNumberOfAllocations(), 0u);
        early->Release();
        log.Clear();
    }
    manager.reset();
    memory.StaticDestroy();
}

namespace
{
// An operation whose main-thread part begins early, while Perform waits
// for that, then goes on for delay before it ends.
class EarlyBegunOperation : public TestOperation
{
public:
    EarlyBegunOperation(std::string name, EventLog& log, std::chrono::milliseconds delay)
        : TestOperation(name, log), m_Name(std::move(name)), m_Log(log), m_Delay(delay)
    {
        hasIntegrateMainThread = true;
    }
    void Perform() override
    {
        while (!m_Begun.load())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        std::this_thread::sleep_for(m_Delay);
        TestOperation::Perform();
    }
    bool ShouldBeginIntegrationEarly() override { return !m_Begun.load(); }
    void BeginIntegrationEarly() override
    {
        m_Log.Add("early " + m_Name);
        m_Begun.store(true);
    }

private:
    std::string m_Name;
    EventLog& m_Log;
    std::chrono::milliseconds m_Delay;
    std::atomic<bool> m_Begun{false};
};
}  // namespace

// A step that begins an integration early waits for the end of Perform
// and completes the integration before it returns, whether Perform ends
// long after the early part or at once (before the step starts to wait):
// for each of several operations in a row on one thread, none left
// waiting and none completed on the word meant for the one before.
TEST_F(PreloadManagerTest, EarlyIntegrationCompletesInTheStepThatBeganItAfterPerform)
{
    const int delays[] = {0, 20, 0, 0, 5, 0, 30, 0};
    std::vector<EarlyBegunOperation*> early;
    for (size_t i = 0; i < std::size(delays); ++i)
    {
        early.push_back(new EarlyBegunOperation("op" + std::to_string(i), log, std::chrono::milliseconds(delays[i])));
        manager->AddToQueue(early.back());
    }
    const std::string last = "integrate op" + std::to_string(early.size() - 1);
    ASSERT_TRUE(StepUntil(*manager, [&] {
        for (size_t i = 0; i < early.size(); ++i)
        {
            const std::string name = "op" + std::to_string(i);
            EXPECT_EQ(log.Contains("early " + name), log.Contains("integrate " + name)) << "after a step, " << name;
        }
        return log.Contains(last);
    }));
    ASSERT_TRUE(StepUntil(*manager, [&] { return !manager->IsLoadingOrQueued(); }));
    const std::vector<std::string> events = log.Events();
    const auto at = [&](const std::string& event) {
        return std::find(events.begin(), events.end(), event) - events.begin();
    };
    for (size_t i = 0; i < early.size(); ++i)
    {
        SCOPED_TRACE(i);
        const std::string name = "op" + std::to_string(i);
        ASSERT_LT(at("early " + name), at("perform " + name));
        ASSERT_LT(at("perform " + name), at("integrate " + name));
        if (i > 0)
        {
            EXPECT_LT(at("integrate op" + std::to_string(i - 1)), at("early " + name));
        }
    }
    for (EarlyBegunOperation* operation : early)
        operation->Release();
}

TEST_F(PreloadManagerTest, ManagerReleasesItsReferenceAfterTheCallback)
{
    // Dropping the creator's reference while queued leaves the manager's:
    // the operation lives until its callback has run, then goes.
    TestOperation* operation = new TestOperation("orphan", log, &deletions);
    manager->AddToQueue(operation);
    operation->Release();
    ASSERT_TRUE(StepUntil(*manager, [&] { return deletions.load() == 1; }));
    EXPECT_EQ(Performed(), std::vector<std::string>{"orphan"});
}

TEST_F(PreloadManagerTest, LeftoverSignalsDoNotWakeTheIdleThread)
{
    // Three operations taken without waiting leave three signals behind.
    for (const char* name : {"a", "b", "c"})
        manager->AddToQueue(&MakeOperation(name));
    ASSERT_TRUE(StepUntil(*manager, [&] { return AllFinished() && manager->GetEmptyQueueWaitCount() >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(manager->GetEmptyQueueWaitCount(), 1);

    // A new operation wakes it exactly once more.
    manager->AddToQueue(&MakeOperation("d"));
    ASSERT_TRUE(StepUntil(*manager, [&] { return AllFinished() && manager->GetEmptyQueueWaitCount() >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(manager->GetEmptyQueueWaitCount(), 2);
}

TEST_F(PreloadManagerTest, GlobalManagerIsMadeOnceAndReleasedSafely)
{
    ReleasePreloadManager();  // none yet: nothing happens
    StopPreloadManager();
    PreloadManager& first = GetPreloadManager();
    EXPECT_EQ(&GetPreloadManager(), &first);
    EXPECT_FALSE(first.IsRunning());

    TestOperation& operation = MakeOperation("global");
    first.AddToQueue(&operation);
    ASSERT_TRUE(StepUntil(first, [&] { return operation.GetRefCount() == 1 && !first.IsLoadingOrQueued(); }));
    ReleasePreloadManager();
    ReleasePreloadManager();
    EXPECT_EQ(Performed(), std::vector<std::string>{"global"});
}

// Each main-thread step uploads the textures the loading thread finished,
// lets the procedural materials upload theirs (all of them when the step
// is forced), and only then integrates the objects read.
TEST_F(PreloadManagerTest, EachStepUploadsTexturesThenProceduralMaterialsThenIntegratesObjects)
{
    manager->UpdatePreloadingSingleStep(false);
    EXPECT_EQ(hook.steps, (std::vector<std::string>{"textures", "procedural", "objects"}));
    hook.steps.clear();
    manager->UpdatePreloadingSingleStep(true);
    EXPECT_EQ(hook.steps, (std::vector<std::string>{"textures", "procedural forced", "objects"}));
}
