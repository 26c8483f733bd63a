// Delayed calls on a clock the test sets: due times, pass masks and pass
// stamps, the next-frame rule, repeating calls, cancelling, calls whose
// object is gone, clean-up of user data, and delayed destruction.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/DestroyDelayed.h"
#include "Tests/Runtime/BaseClasses/FakeGameClock.h"
#include "Tests/Runtime/BaseClasses/ObjectTestClasses.h"

namespace
{
// What the calls did, in order: "label" for a call, "~label" for a clean-up.
std::vector<std::string> gTrace;
// Run by the call labelled "hook", if set.
std::function<void(Object*)> gHook;

void Record(Object*, void* userData)
{
    const std::string label = static_cast<const char*>(userData);
    gTrace.push_back(label);
    if (label == "hook" && gHook)
        gHook(nullptr);
}

void OtherRecord(Object* object, void* userData) { Record(object, userData); }

void RecordCleanup(void* userData) { gTrace.push_back(std::string("~") + static_cast<const char*>(userData)); }

bool MatchesLabel(void* callUserData, void* cancelUserData)
{
    return std::string(static_cast<const char*>(callUserData)) == static_cast<const char*>(cancelUserData);
}

// The masks of one player-loop frame, with the script update in between.
enum Phase
{
    kStartOfFrame,
    kUpdate,
    kAfterUpdate,
    kAfterLateUpdate,
    kEndOfFrame
};

class DelayedCallTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterTestClass<FakeGameClock>(); }

    void SetUp() override
    {
        ObjectModelTest::SetUp();
        gTrace.clear();
        gHook = nullptr;
        clock = NewObject<FakeGameClock>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, clock);
        manager = NewObject<DelayedCallManager>();
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, manager);
        target = NewObject<EditorExtension>();
    }

    void TearDown() override
    {
        gHook = nullptr;
        ObjectModelTest::TearDown();
    }

    void Schedule(const char* label, float delay, int mode, float repeatRate = 0.0f, Object* object = nullptr,
                  DelayedCallManager::DelayedCall* callback = Record)
    {
        CallDelayed(callback, PPtr<Object>(object ? object : target), delay, const_cast<char*>(label), repeatRate,
                    RecordCleanup, mode);
    }

    // Runs one frame at the given time; during(phase) runs before the pass
    // of each phase (kUpdate stands for the script update, which has none).
    void RunFrame(double time, const std::function<void(Phase)>& during = nullptr)
    {
        static const int kMasks[] = {4, 0, 2, 2, 32};
        clock->frame += 1;
        clock->time = time;
        for (int phase = kStartOfFrame; phase <= kEndOfFrame; ++phase)
        {
            if (during)
                during(static_cast<Phase>(phase));
            gTrace.push_back("|" + std::to_string(phase));
            if (kMasks[phase] != 0)
                manager->Update(kMasks[phase]);
        }
    }

    // The trace without the phase marks.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> calls;
        for (const std::string& entry : gTrace)
            if (entry[0] != '|')
                calls.push_back(entry);
        return calls;
    }

    FakeGameClock* clock = nullptr;
    DelayedCallManager* manager = nullptr;
    Object* target = nullptr;
};

typedef std::vector<std::string> Trace;

TEST_F(DelayedCallTest, DelayZeroLiesOneSecondInThePastAndRunsInTheFirstMatchingPass)
{
    clock->time = 5.0;
    Schedule("now", 0.0f, DelayedCallManager::kRunDynamicFrameRate);
    ASSERT_EQ(1u, manager->GetCallbacks().size());
    EXPECT_FLOAT_EQ(4.0f, manager->GetCallbacks().begin()->dueTime);
    EXPECT_EQ(-1, manager->GetCallbacks().begin()->frameLimit);
    EXPECT_FALSE(manager->GetCallbacks().begin()->repeat);

    manager->Update(DelayedCallManager::kRunStartupFrame | DelayedCallManager::kRunFixedFrameRate);
    EXPECT_TRUE(Calls().empty());
    manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ((Trace{"now", "~now"}), Calls());
    EXPECT_TRUE(manager->GetCallbacks().empty());
}

TEST_F(DelayedCallTest, CallsRunInOrderOfDueTimeAndEqualDueTimesInOrderOfScheduling)
{
    clock->time = 2.0;
    Schedule("zero", 0.0f, 7);
    Schedule("start", -10.0f, 7);
    Schedule("second zero", 0.0f, 7);
    Schedule("early", -100.0f, 7);
    Schedule("later", 0.5f, 7);
    manager->Update(DelayedCallManager::kRunStartupFrame);
    EXPECT_EQ((Trace{"early", "~early", "start", "~start", "zero", "~zero", "second zero", "~second zero"}), Calls());
    ASSERT_EQ(1u, manager->GetCallbacks().size());

    clock->time = 2.5;
    manager->Update(DelayedCallManager::kRunStartupFrame);
    EXPECT_EQ("~later", Calls().back());
}

TEST_F(DelayedCallTest, CallScheduledInsideACallbackWaitsForTheNextMatchingPass)
{
    // "inner" (due -1) sorts after "tail" (due -2), so this pass reaches it.
    gHook = [this](Object*) { Schedule("inner", 0.0f, DelayedCallManager::kRunFixedFrameRate); };
    Schedule("hook", -5.0f, DelayedCallManager::kRunFixedFrameRate);
    Schedule("tail", -2.0f, DelayedCallManager::kRunFixedFrameRate);
    manager->Update(DelayedCallManager::kRunFixedFrameRate);
    EXPECT_EQ((Trace{"hook", "~hook", "tail", "~tail"}), Calls());
    manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(4u, Calls().size());
    manager->Update(DelayedCallManager::kRunFixedFrameRate);
    EXPECT_EQ((Trace{"hook", "~hook", "tail", "~tail", "inner", "~inner"}), Calls());
}

TEST_F(DelayedCallTest, FrameTable)
{
    // Where a call scheduled during the script update of frame 1 runs.
    struct Case
    {
        const char* name;
        float delay;
        int mode;
        Trace expected;
    };
    const Case cases[] = {
        // A plain yield: the after-update pass of the next frame.
        {"yield", 0.0f, 10, {"|0", "|1", "|2", "|3", "|4", "|0", "|1", "|2", "yield", "~yield", "|3", "|4"}},
        // A delayed destruction's mode: the after-update pass of this frame.
        {"mode 3", 0.0f, 3, {"|0", "|1", "|2", "mode 3", "~mode 3", "|3", "|4", "|0", "|1", "|2", "|3", "|4"}},
        // Waiting for the end of the frame.
        {"end", -1.0f, 32, {"|0", "|1", "|2", "|3", "|4", "end", "~end", "|0", "|1", "|2", "|3", "|4"}},
        // A start call: the first pass with bit 4, 2 or 1 after it.
        {"start", -10.0f, 7, {"|0", "|1", "|2", "start", "~start", "|3", "|4", "|0", "|1", "|2", "|3", "|4"}},
        // Waiting a second: due in frame 2's time, held to bit 2.
        {"wait", 0.75f, 10, {"|0", "|1", "|2", "|3", "|4", "|0", "|1", "|2", "wait", "~wait", "|3", "|4"}},
    };
    for (const Case& c : cases)
    {
        gTrace.clear();
        clock->frame = 0;
        RunFrame(1.0, [&](Phase phase) {
            if (phase == kUpdate)
                Schedule(c.name, c.delay, c.mode);
        });
        RunFrame(2.0);
        EXPECT_EQ(c.expected, gTrace) << c.name;
        EXPECT_TRUE(manager->GetCallbacks().empty()) << c.name;
    }
}

TEST_F(DelayedCallTest, CallWhoseObjectIsGoneIsDroppedWithItsCleanupOnceAndOnlyWhenAPassReachesIt)
{
    clock->time = 1.0;
    Object* doomed = NewObject<EditorExtension>();
    Schedule("doomed", 0.5f, 10, 0.0f, doomed);
    DestroySingleObject(doomed);

    manager->Update(2);  // not yet due
    clock->time = 2.0;
    manager->Update(4 | 1 | 32);  // due, but no matching bit
    manager->Update(2);           // due and matching, but held to the next frame
    EXPECT_TRUE(Calls().empty());
    ASSERT_EQ(1u, manager->GetCallbacks().size());

    clock->frame += 1;
    manager->Update(2);
    EXPECT_EQ((Trace{"~doomed"}), Calls());
    manager->Update(2);
    EXPECT_EQ(1u, Calls().size());
    EXPECT_TRUE(manager->GetCallbacks().empty());
}

TEST_F(DelayedCallTest, RepeatingCallThatFellBehindRunsOncePerPassUntilItCatchesUp)
{
    Schedule("tick", 0.1f, DelayedCallManager::kRunFixedFrameRate, 0.1f);
    clock->time = 0.35;
    const float expectedDue[] = {0.2f, 0.3f, 0.4f};
    for (float due : expectedDue)
    {
        const size_t before = Calls().size();
        manager->Update(DelayedCallManager::kRunFixedFrameRate);
        EXPECT_EQ(before + 1, Calls().size());
        ASSERT_EQ(1u, manager->GetCallbacks().size());
        EXPECT_NEAR(due, manager->GetCallbacks().begin()->dueTime, 1e-6);
    }
    manager->Update(DelayedCallManager::kRunFixedFrameRate);
    EXPECT_EQ((Trace{"tick", "tick", "tick"}), Calls());  // caught up; no clean-up while it repeats

    DestroySingleObject(target);
    clock->time = 1.0;
    manager->Update(DelayedCallManager::kRunFixedFrameRate);
    EXPECT_EQ((Trace{"tick", "tick", "tick", "~tick"}), Calls());
    EXPECT_TRUE(manager->GetCallbacks().empty());
}

TEST_F(DelayedCallTest, RepeatingCopyThatSortsAtOrAfterTheCursorRunsAgainInTheSamePass)
{
    clock->time = 1.0;
    Schedule("tick", -0.9f, 1, 0.1f);  // due 0.1; its copy at 0.2 ties with "tie"
    Schedule("tie", -0.8f, 1);         // due 0.2
    Schedule("last", -0.5f, 1);        // due 0.5
    manager->Update(1);
    // tick (0.1) -> copy 0.2 goes after "tie" -> tie -> tick (0.2) -> copy 0.3
    // sorts before "last" at the cursor -> last; the copy at 0.3 waits.
    EXPECT_EQ((Trace{"tick", "tie", "~tie", "tick", "last", "~last"}), Calls());
    EXPECT_NEAR(0.3f, manager->GetCallbacks().begin()->dueTime, 1e-6);
}

TEST_F(DelayedCallTest, RepeatingCallWithTheNextFrameRuleRunsAtMostOncePerFrame)
{
    Schedule("poll", 0.0f, 10, -1.0f);
    RunFrame(1.0);
    RunFrame(1.0);
    RunFrame(1.0);
    const Trace frame = {"|0", "|1", "|2", "poll", "|3", "|4"};
    Trace expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(expected, gTrace);
    EXPECT_EQ(4, manager->GetCallbacks().begin()->frameLimit);
}

TEST_F(DelayedCallTest, CancellingTheNextRecordFromInsideACallbackDoesNotDisturbThePass)
{
    gHook = [this](Object*) { manager->CancelCallDelayed(PPtr<Object>(target), OtherRecord, nullptr, nullptr); };
    Schedule("hook", -3.0f, 1);
    Schedule("victim", -2.0f, 1, 0.0f, nullptr, OtherRecord);
    Schedule("after", -1.0f, 1);
    manager->Update(1);
    EXPECT_EQ((Trace{"hook", "~victim", "~hook", "after", "~after"}), Calls());
    EXPECT_TRUE(manager->GetCallbacks().empty());
}

TEST_F(DelayedCallTest, CancelMatchesObjectCallbackAndTheOptionalMatchFunction)
{
    Object* other = NewObject<EditorExtension>();
    Schedule("a", 1.0f, 1);
    Schedule("b", 2.0f, 1);
    Schedule("c", 3.0f, 1, 0.0f, nullptr, OtherRecord);
    Schedule("d", 4.0f, 1, 0.0f, other);

    manager->CancelCallDelayed(PPtr<Object>(target), Record, MatchesLabel, const_cast<char*>("b"));
    EXPECT_EQ((Trace{"~b"}), Calls());
    manager->CancelCallDelayed(PPtr<Object>(target), Record, nullptr, nullptr);
    EXPECT_EQ((Trace{"~b", "~a"}), Calls());
    ASSERT_EQ(2u, manager->GetCallbacks().size());

    manager->CancelCallDelayed2(PPtr<Object>(other), Record, OtherRecord);
    EXPECT_EQ((Trace{"~b", "~a", "~d"}), Calls());
    manager->CancelCallDelayed2(PPtr<Object>(target), Record, OtherRecord);
    EXPECT_EQ((Trace{"~b", "~a", "~d", "~c"}), Calls());
    EXPECT_TRUE(manager->GetCallbacks().empty());
}

TEST_F(DelayedCallTest, DestroyingTheManagerRunsEveryPendingCleanupOnceInDueOrder)
{
    Schedule("second", 2.0f, 1);
    Schedule("first", 1.0f, 1);
    Schedule("repeating", 3.0f, 1, 0.5f);
    DestroySingleObject(manager);
    EXPECT_EQ((Trace{"~first", "~second", "~repeating"}), Calls());
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));

    // With no manager a call can never run: its user data is released at once.
    Schedule("orphan", 0.0f, 1);
    EXPECT_EQ("~orphan", Calls().back());
}

TEST_F(DelayedCallTest, ClearAllFromInsideACallbackEndsThePass)
{
    gHook = [this](Object*) { manager->ClearAll(); };
    Schedule("hook", -2.0f, 1);
    Schedule("after", -1.0f, 1);
    manager->Update(1);
    EXPECT_EQ((Trace{"hook", "~after", "~hook"}), Calls());
    EXPECT_TRUE(manager->GetCallbacks().empty());
}

TEST_F(DelayedCallTest, CallsWithoutAClockSeeTimeZeroAndFrameZero)
{
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    Schedule("soon", 0.5f, 10);
    EXPECT_FLOAT_EQ(0.5f, manager->GetCallbacks().begin()->dueTime);
    EXPECT_EQ(1, manager->GetCallbacks().begin()->frameLimit);
    manager->Update(2);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(DelayedCallTest, DestroyObjectDelayedDestroysInTheFirstFixedOrAfterUpdatePassWhenDue)
{
    const int id = target->GetInstanceID();
    clock->time = 10.0;
    DestroyObjectDelayed(target, 2.0f);
    ASSERT_EQ(1u, manager->GetCallbacks().size());
    EXPECT_EQ(3, manager->GetCallbacks().begin()->mode);

    clock->time = 11.0;
    manager->Update(3);
    EXPECT_NE(nullptr, Object::IDToPointerNoThreadCheck(id));
    clock->time = 12.0;
    manager->Update(4 | 32);
    EXPECT_NE(nullptr, Object::IDToPointerNoThreadCheck(id));
    manager->Update(2);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(id));
    EXPECT_TRUE(manager->GetCallbacks().empty());

    // A null object's call is dropped when it comes due.
    DestroyObjectDelayed(nullptr, 0.0f);
    EXPECT_EQ(0, manager->GetCallbacks().begin()->object.GetInstanceID());
    manager->Update(1);
    EXPECT_TRUE(manager->GetCallbacks().empty());
}

TEST_F(DelayedCallTest, NaNDueTimeEndsThePass)
{
    Schedule("nan", std::nanf(""), 1);
    manager->Update(1);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(1u, manager->GetCallbacks().size());
}
}  // namespace

namespace
{
TEST_F(DelayedCallTest, ANaNDelayNeverHoldsBackOtherCalls)
{
    clock->time = 10.0;
    Schedule("nan", std::nanf(""), DelayedCallManager::kRunDynamicFrameRate);
    Schedule("now", 0.0f, DelayedCallManager::kRunDynamicFrameRate);
    Schedule("soon", 1.0f, DelayedCallManager::kRunDynamicFrameRate);
    Schedule("nan again", std::nanf(""), DelayedCallManager::kRunDynamicFrameRate);
    Schedule("earlier", -3.0f, DelayedCallManager::kRunDynamicFrameRate);
    // The set stays ordered: due times never fall.
    float last = -std::numeric_limits<float>::infinity();
    for (const DelayedCallManager::Callback& call : manager->GetCallbacks())
    {
        EXPECT_FALSE(std::isnan(call.dueTime));
        EXPECT_LE(last, call.dueTime);
        last = call.dueTime;
    }

    manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ((Trace{"earlier", "~earlier", "now", "~now"}), Calls());
    clock->time = 1e9;
    manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ((Trace{"earlier", "~earlier", "now", "~now", "soon", "~soon"}), Calls());
    // The NaN calls never come due; their clean-up runs when they are dropped.
    manager->ClearAll();
    EXPECT_EQ((Trace{"earlier", "~earlier", "now", "~now", "soon", "~soon", "~nan", "~nan again"}), Calls());
}

TEST_F(DelayedCallTest, ARepeatingCallWhoseRateGivesNaNStopsRepeatingWithoutBlockingTheRest)
{
    clock->time = 1.0;
    Schedule("nan rate", 0.0f, 1, std::nanf(""));
    Schedule("other", -0.5f, 1);
    manager->Update(1);
    clock->time = 2.0;
    Schedule("later", 0.0f, 1);
    manager->Update(1);
    EXPECT_EQ((Trace{"nan rate", "other", "~other", "later", "~later"}), Calls());
    EXPECT_EQ(1u, manager->GetCallbacks().size());
}

// Repeating calls whose due time a repeat cannot move (a rate below the
// float spacing at that time, or an infinite due time) run once per pass
// instead of taking turns forever. The callback ends a runaway pass itself.
TEST_F(DelayedCallTest, RepeatingCallsThatCannotMoveTheirDueTimeRunOncePerPass)
{
    const struct
    {
        double time;
        float delay, rate;
    } cases[] = {{100000.0, -1.0f, 1e-4f}, {5.0, -std::numeric_limits<float>::infinity(), 1.0f}};
    for (const auto& c : cases)
    {
        manager->ClearAll();
        gTrace.clear();
        clock->time = c.time;
        int runs = 0;
        gHook = [&](Object*) {
            if (++runs > 100)
                manager->ClearAll();
        };
        Schedule("hook", c.delay, 1, c.rate);
        Schedule("hook", c.delay, 1, c.rate);
        manager->Update(1);
        EXPECT_EQ(2, runs) << c.time;
        manager->Update(1);
        EXPECT_EQ(4, runs) << c.time;
        gHook = nullptr;
    }
}

// A call that runs a pass of its own (a level loaded from a coroutine runs
// the after-load pass): the outer pass goes on where it was, and calls
// scheduled meanwhile wait for a later pass.
TEST_F(DelayedCallTest, APassRunFromACallLeavesTheRunningPassIntact)
{
    clock->time = 1.0;
    gHook = [this](Object*) {
        gHook = nullptr;
        manager->Update(DelayedCallManager::kAfterLoadingCompleted);
        Schedule("after inner", -0.5f, DelayedCallManager::kRunFixedFrameRate);
    };
    Schedule("first", -0.9f, DelayedCallManager::kRunFixedFrameRate);
    Schedule("hook", -0.8f, DelayedCallManager::kRunFixedFrameRate);
    Schedule("loaded", -0.7f, DelayedCallManager::kAfterLoadingCompleted);
    Schedule("next", -0.6f, DelayedCallManager::kRunFixedFrameRate);
    Schedule("last", -0.4f, DelayedCallManager::kRunFixedFrameRate);
    manager->Update(DelayedCallManager::kRunFixedFrameRate);
    EXPECT_EQ((Trace{"first", "~first", "hook", "loaded", "~loaded", "~hook", "next", "~next", "last", "~last"}),
              Calls());
    manager->Update(DelayedCallManager::kRunFixedFrameRate);
    EXPECT_EQ("~after inner", Calls().back());
}
}  // namespace

namespace
{
// Calls of several modes due in one pass run in due order across modes, and
// calls due at the same time in the order they were scheduled.
TEST_F(DelayedCallTest, CallsOfDifferentModesRunInOneDueOrder)
{
    clock->time = 1.0;
    Schedule("fixed", 0.0f, DelayedCallManager::kRunFixedFrameRate);
    Schedule("destroy", 0.0f, DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate);
    Schedule("start", 0.0f, 7);
    Schedule("early", -5.0f, DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate);
    Schedule("update only", -6.0f, DelayedCallManager::kRunDynamicFrameRate);
    Schedule("frame end", -7.0f, DelayedCallManager::kEndOfFrame);
    manager->Update(DelayedCallManager::kRunFixedFrameRate);
    EXPECT_EQ((Trace{"early", "~early", "fixed", "~fixed", "destroy", "~destroy", "start", "~start"}), Calls());
    const std::vector<DelayedCallManager::Callback> left = manager->GetCallbacks();
    ASSERT_EQ(2u, left.size());
    EXPECT_EQ(std::string("frame end"), static_cast<const char*>(left[0].userData));
    EXPECT_EQ(std::string("update only"), static_cast<const char*>(left[1].userData));
}

// Whether the copy of a repeating call comes up again in the same pass
// depends on the call that follows it among all calls, also one of a phase
// the pass does not run.
TEST_F(DelayedCallTest, ARepeatingCopyIsComparedWithTheFollowingCallOfAnyMode)
{
    clock->time = 1.0;
    Schedule("tick", -0.9f, DelayedCallManager::kRunFixedFrameRate, 0.1f);  // due 0.1, copy 0.2
    Schedule("other phase", -0.85f, DelayedCallManager::kRunDynamicFrameRate);  // due 0.15
    Schedule("last", -0.5f, DelayedCallManager::kRunFixedFrameRate);         // due 0.5
    manager->Update(DelayedCallManager::kRunFixedFrameRate);
    // tick (0.1): the call after it is "other phase" (0.15), so its copy at
    // 0.2 runs in this pass; that copy's copy (0.3) sorts before "last",
    // which follows it, and waits.
    EXPECT_EQ((Trace{"tick", "tick", "last", "~last"}), Calls());
    const std::vector<DelayedCallManager::Callback> left = manager->GetCallbacks();
    ASSERT_EQ(2u, left.size());
    EXPECT_NEAR(0.15f, left[0].dueTime, 1e-6);
    EXPECT_NEAR(0.3f, left[1].dueTime, 1e-6);
}

DelayedCallManager* gCancellingManager = nullptr;
void CancelOthersOnCleanup(void* userData)
{
    RecordCleanup(userData);
    gCancellingManager->CancelCallDelayed2(PPtr<Object>(gCancellingManager), OtherRecord, OtherRecord);
    gCancellingManager->ClearAll();
}

// A clean-up run by a cancel may cancel calls itself, also the one the
// cancel visits next.
TEST_F(DelayedCallTest, ACleanupThatCancelsOtherCallsDuringACancelIsSafe)
{
    gCancellingManager = manager;
    CallDelayed(Record, PPtr<Object>(target), 1.0f, const_cast<char*>("first"), 0.0f, CancelOthersOnCleanup, 1);
    CallDelayed(OtherRecord, PPtr<Object>(manager), 2.0f, const_cast<char*>("next"), 0.0f, RecordCleanup, 1);
    Schedule("later", 3.0f, 2);
    manager->CancelCallDelayed(PPtr<Object>(target), Record, nullptr, nullptr);
    EXPECT_EQ((Trace{"~first", "~next", "~later"}), Calls());
    EXPECT_TRUE(manager->GetCallbacks().empty());
    gCancellingManager = nullptr;
}
}  // namespace
