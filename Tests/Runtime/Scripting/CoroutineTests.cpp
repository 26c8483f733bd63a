// Coroutines of script components: where each kind of yielded object
// resumes the coroutine (driven by the delayed-call passes and a clock moved
// by hand), waits on other coroutines and on asynchronous operations, the
// ways of stopping, and deactivation against disabling.
#include "Tests/Runtime/Scripting/MonoBehaviourTestSupport.h"

#include "Runtime/Scripting/ScriptingMessage.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Scripting_CoroutineTests
{
using namespace MonoBehaviourTest;

namespace
{
// The tests start coroutines on one host, move frames by hand and compare the trace. There "c0"
// and "c1" are the steps of coroutine c and "cend" its end; the marks ending in a bar split a
// frame into its passes, with one "F|" for each fixed step.
class CoroutineTest : public MonoBehaviourFixture
{
protected:
    void SetUp() override
    {
        MonoBehaviourFixture::SetUp();
        host = &AddScript(&Lifecycle::StaticScriptClass());
        // Drops the callbacks that adding the host has just traced, so each test starts from an
        // empty trace.
        TakeTrace();
    }
    // The native record behind a script handle.
    static Coroutine* RecordOf(const ScriptingObjectPtr& handle)
    {
        // Reads through the handle without a check, so the handle must not be empty; Start returns
        // an empty one when no coroutine is left running.
        return static_cast<VexelEngine::Coroutine*>(handle.Get())->m_Ptr;
    }
    // Frames without the host's own callbacks in the trace.
    void Frames(int count, double dt = 1.0, int fixedSteps = 1)
    {
        // Disabling silences the host's own callbacks but leaves its coroutines running. The first
        // call adds one "OnDisable" to the trace, after the steps that ran inside Start; later
        // calls on a disabled host add none.
        host->SetEnabled(false);
        for (int frame = 0; frame < count; ++frame)
            Frame(dt, fixedSteps);
    }

    MonoBehaviour* host = nullptr;
};

// A script handle owns one reference of its operation: each handle is
// handed one of its own.
vx::Ref<vx::ScriptObject> HandleFor(AsyncOperation* operation)
{
    // Taken before wrapping, as the handle gives a reference back when it dies. Without it, the
    // handle would release the creator's reference.
    operation->Retain();
    return vx::New<VexelEngine::AsyncOperation>(operation);
}

// Builds a yield function that ignores the step number and makes a new T each time. The arguments
// are captured by value, so they outlive the call.
template <class T, class... Args>
std::function<vx::Ref<vx::ScriptObject>(int)> Always(Args... args)
{
    return [=](int) -> vx::Ref<vx::ScriptObject> { return vx::New<T>(args...); };
}
}

TEST_F(CoroutineTest, EachYieldedKindResumesInItsPass)
{
    // steps is how many times the coroutine yields before it ends: with 2 the trace shows c0, c1
    // and then cend.
    struct Case
    {
        const char* name;
        std::function<vx::Ref<vx::ScriptObject>(int)> yield;
        int steps;
        int frames;
        int fixedSteps;
        const char* trace;
    };
    // For 1.5 seconds, the clock has moved 1 second in the first frame, which is too early, and 2
    // seconds in the second, where cend appears. For the fixed update, one frame with two fixed
    // steps resumes twice: c1 after the first "F|", cend after the second.
    const Case cases[] = {
        {"null: next frame after the update", YieldNothing, 2, 2, 1,
         "c0 OnDisable S| F| U| c1 L| E| S| F| U| cend L| E|"},
        {"zero seconds: next frame", Always<VexelEngine::WaitForSeconds>(0.0f), 1, 2, 1,
         "c0 OnDisable S| F| U| cend L| E| S| F| U| L| E|"},
        {"1.5 seconds at one second a frame: the second frame", Always<VexelEngine::WaitForSeconds>(1.5f), 1, 2, 1,
         "c0 OnDisable S| F| U| L| E| S| F| U| cend L| E|"},
        {"fixed update: after each fixed step, twice in one frame", Always<VexelEngine::WaitForFixedUpdate>(), 2, 1,
         2, "c0 OnDisable S| F| c1 F| cend U| L| E|"},
        {"end of frame: the same frame after rendering", Always<VexelEngine::WaitForEndOfFrame>(), 1, 1, 1,
         "c0 OnDisable S| F| U| L| E| cend"},
        {"any other object: next frame", Always<ScriptManagerTest::ScriptCollision>(), 1, 1, 1,
         "c0 OnDisable S| F| U| cend L| E|"},
        {"operation handle without operation: next frame", Always<VexelEngine::AsyncOperation>(), 1, 1, 1,
         "c0 OnDisable S| F| U| cend L| E|"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case before left the host disabled. It is enabled again and that callback dropped,
        // so that each trace holds its own "OnDisable".
        host->SetEnabled(true);
        TakeTrace();
        ScriptingObjectPtr handle = Start(*host, Steps("c", c.steps, c.yield));
        ASSERT_TRUE(handle);
        Frames(c.frames, 1.0, c.fixedSteps);
        EXPECT_EQ(c.trace, TakeTrace());
        EXPECT_EQ(0u, host->GetActiveCoroutineCount());
        EXPECT_TRUE(RecordOf(handle)->IsDoneRunning());
    }
}

TEST_F(CoroutineTest, ACoroutineEndingInItsFirstStepLeavesNothing)
{
    // With no yields the body runs to its end inside Start, so there is nothing to hold and the
    // handle is empty.
    EXPECT_FALSE(Start(*host, Steps("c", 0, YieldNothing)));
    EXPECT_EQ("cend", TakeTrace());
    EXPECT_EQ(0u, host->GetActiveCoroutineCount());
}

TEST_F(CoroutineTest, AWaiterResumesWhenTheOtherEndsAndASecondWaiterIsTurnedAway)
{
    ScriptingObjectPtr other = Start(*host, Steps("b", 2, YieldNothing));
    auto waitForOther = [&](int) { return other; };
    ASSERT_TRUE(Start(*host, Steps("a", 1, waitForOther)));
    // c0 still runs, as the refusal comes only when its yield is processed. The coroutine is then
    // dropped, so no "cend" ever follows.
    EXPECT_FALSE(Start(*host, Steps("c", 1, waitForOther)));
    EXPECT_EQ(1, CountMessage("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                              "coroutine can wait for another coroutine!"));
    Frames(2);
    // "bend aend" stand in the same pass: the waiter is resumed directly by the end of b and does
    // not wait for another frame.
    EXPECT_EQ("b0 a0 c0 OnDisable S| F| U| b1 L| E| S| F| U| bend aend L| E|", TakeTrace());
    EXPECT_EQ(0u, host->GetActiveCoroutineCount());
}

TEST_F(CoroutineTest, YieldingAnEndedCoroutineResumesAtOnce)
{
    ScriptingObjectPtr ended = Start(*host, Steps("b", 1, YieldNothing));
    Frames(1);
    TakeTrace();
    // Both yields return a coroutine that is already done, so neither suspends. All steps run
    // inside Start and no handle comes back.
    EXPECT_FALSE(Start(*host, Steps("a", 2, [&](int) { return ended; })));
    EXPECT_EQ("a0 a1 aend", TakeTrace());
}

TEST_F(CoroutineTest, StoppingACoroutineThatAnotherWaitsForEndsBoth)
{
    ScriptingObjectPtr other = Start(*host, Steps("b", 3, YieldNothing));
    ScriptingObjectPtr waiter = Start(*host, Steps("a", 1, [&](int) { return other; }));
    // The waiter is stopped along with b. It is not resumed, so the trace has neither "bend" nor
    // "aend".
    host->StopCoroutineManaged(RecordOf(other));
    Frames(3);
    EXPECT_EQ("b0 a0 OnDisable S| F| U| L| E| S| F| U| L| E| S| F| U| L| E|", TakeTrace());
    EXPECT_EQ(0u, host->GetActiveCoroutineCount());
    EXPECT_TRUE(RecordOf(waiter)->IsDoneRunning());
}

TEST_F(CoroutineTest, AnAsynchronousOperationResumesItsOneWaiterWhenItCompletes)
{
    ManualOperation* operation = new ManualOperation();
    auto waitForOperation = [&](int) { return HandleFor(operation); };
    ASSERT_TRUE(Start(*host, Steps("a", 1, waitForOperation)));
    // The operation already has a's wait, so b cannot attach to it. Unlike a second waiter on a
    // coroutine, b is not dropped: it resumes in the next frame, as "bend" shows.
    ASSERT_TRUE(Start(*host, Steps("b", 1, waitForOperation)));
    EXPECT_EQ(1, CountMessage("This asynchronous operation is already being yielded from another coroutine. An "
                              "asynchronous operation can only be yielded once."));
    // The creator's, the wait's, and the two yielded handles'.
    EXPECT_EQ(4, operation->GetRefCount());
    Frames(2);
    EXPECT_EQ("a0 b0 OnDisable S| F| U| bend L| E| S| F| U| L| E|", TakeTrace());

    operation->done = true;
    // Resumes the waiter from within this call, with no frame pass in between; done is set first,
    // as for an operation that has finished.
    operation->InvokeCoroutine();
    EXPECT_EQ("aend", TakeTrace());
    // Both coroutines have ended, so the wait's reference and those of the two handles are gone: 4
    // falls back to 1, the creator's.
    EXPECT_EQ(1, operation->GetRefCount());
    EXPECT_EQ(0u, host->GetActiveCoroutineCount());

    // A completed operation: the next frame.
    ASSERT_TRUE(Start(*host, Steps("c", 1, waitForOperation)));
    Frames(1);
    EXPECT_EQ("c0 S| F| U| cend L| E|", TakeTrace());
    EXPECT_EQ(1, operation->GetRefCount());
    operation->Release();
}

TEST_F(CoroutineTest, StoppingAWaitOnAnOperationDetachesAndReleasesIt)
{
    ManualOperation* operation = new ManualOperation();
    ScriptingObjectPtr handle =
        Start(*host, Steps("a", 1, [&](int) { return HandleFor(operation); }));
    ASSERT_TRUE(handle);
    host->StopCoroutineManaged(RecordOf(handle));
    // The operation may outlive the coroutine, so the stop must remove its callback as well as the
    // references; completing it below then resumes nothing.
    EXPECT_FALSE(operation->HasCoroutineCallback());
    EXPECT_EQ(1, operation->GetRefCount());
    operation->done = true;
    operation->InvokeCoroutine();
    EXPECT_EQ("a0", TakeTrace());
    operation->Release();
}

TEST_F(CoroutineTest, TheWaysOfStopping)
{
    struct Case
    {
        const char* name;
        // Receives the handle and the enumerator, so that each way of stopping can pick the one it
        // needs.
        std::function<void(MonoBehaviour&, const ScriptingObjectPtr&, const vx::Enumerator&)> stop;
    };
    const Case cases[] = {
        {"by handle", [](MonoBehaviour& b, const ScriptingObjectPtr& h, const vx::Enumerator&) {
             b.StopCoroutineManaged(static_cast<VexelEngine::Coroutine*>(h.Get())->m_Ptr);
         }},
        {"by enumerator", [](MonoBehaviour& b, const ScriptingObjectPtr&, const vx::Enumerator& e) {
             b.StopCoroutineFromEnumeratorManaged(e.Object());
         }},
        {"all", [](MonoBehaviour& b, const ScriptingObjectPtr&, const vx::Enumerator&) { b.StopAllCoroutines(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Kept in a variable because stopping by enumerator must be given the same object the
        // coroutine was started with.
        vx::Enumerator stopped = Steps("s", 3, YieldNothing);
        ScriptingObjectPtr handle = Start(*host, stopped);
        ScriptingObjectPtr kept;
        // A second coroutine shows that stopping one leaves the others running. Stopping all would
        // end it too, so that case goes without.
        if (std::string(c.name) != "all")
            kept = Start(*host, Steps("k", 1, YieldNothing));
        c.stop(*host, handle, stopped);
        Frames(2);
        EXPECT_EQ(kept ? "s0 k0 OnDisable S| F| U| kend L| E| S| F| U| L| E|" : "s0 OnDisable S| F| U| L| E| S| F| U| L| E|",
                  TakeTrace());
        EXPECT_TRUE(RecordOf(handle)->IsDoneRunning());
        EXPECT_EQ(0u, host->GetActiveCoroutineCount());
        host->SetEnabled(true);
        TakeTrace();
    }
}

TEST_F(CoroutineTest, StoppingInsideItsOwnStepFinishesTheStepAndProcessesNoYield)
{
    // Declared ahead of the lambda, which captures it by reference. During step 0 Start has not
    // returned and the handle is still empty; by step 1 it is set, so the stop happens there.
    ScriptingObjectPtr handle;
    auto stopAtSecondStep = [&](int step) -> vx::Ref<vx::ScriptObject> {
        if (step == 1)
            host->StopCoroutineManaged(RecordOf(handle));
        return vx::New<VexelEngine::WaitForEndOfFrame>();
    };
    handle = Start(*host, Steps("c", 3, stopAtSecondStep));
    Frames(2);
    // c1 is traced although the stop came during that step: the step runs to its end. The wait it
    // returns is ignored, so there is no c2 in the second frame.
    EXPECT_EQ("c0 OnDisable S| F| U| L| E| c1 S| F| U| L| E|", TakeTrace());
    EXPECT_EQ(0u, host->GetActiveCoroutineCount());
    EXPECT_TRUE(RecordOf(handle)->IsDoneRunning());
}

TEST_F(CoroutineTest, DisablingKeepsCoroutinesRunningAndDeactivatingStopsThem)
{
    host->SetEnabled(true);
    TakeTrace();
    ScriptingObjectPtr handle = Start(*host, Steps("c", 5, YieldNothing));
    Frames(1);
    EXPECT_EQ("c0 OnDisable S| F| U| c1 L| E|", TakeTrace());
    host->GetGameObjectPtr()->Deactivate(Vexel::kNormalDeactivate);
    Frames(1);
    // Deactivating ended the coroutine at c1 of 5 steps. No callback shows, because the host was
    // already disabled by Frames.
    EXPECT_EQ("S| F| U| L| E|", TakeTrace());
    EXPECT_EQ(0u, host->GetActiveCoroutineCount());
    EXPECT_TRUE(RecordOf(handle)->IsDoneRunning());

    // An inactive game object starts none.
    EXPECT_FALSE(Start(*host, Steps("d", 1, YieldNothing)));
    EXPECT_EQ("", TakeTrace());
    EXPECT_EQ(1, CountMessage("Coroutine couldn't be started because the the game object 'Horse' is inactive!"));
}

TEST_F(CoroutineTest, AStartThatIsACoroutineAndACoroutineStartedByAMessageByName)
{
    MonoBehaviour& strider = AddScript(&Strider::StaticScriptClass());
    // Walk is a coroutine method: sending the message runs its first step at once and leaves it
    // active on the component, just as Start would on the host.
    EXPECT_TRUE(Scripting::SendScriptingMessage(*strider.GetGameObjectPtr(), "Walk", ScriptingObjectPtr()));
    EXPECT_EQ(1u, strider.GetActiveCoroutineCount());
    Frames(2);
    // The script's Start runs as a coroutine too: it begins after the first "S|" and continues in
    // the second frame, while Walk resumes after the first "E|". The two overlap without
    // disturbing each other; "OnDisable" is the host's.
    EXPECT_EQ("Walk0 OnDisable S| Start0 F| U| L| E| Walk1 S| F| U| Start1 L| E|", TakeTrace());
    EXPECT_EQ(0u, strider.GetActiveCoroutineCount());
}

TEST_F(CoroutineTest, AnObjectThatIsNoEnumeratorCannotBeStarted)
{
    // The object is a valid script object but no enumerator: the result is an empty handle and one
    // logged message.
    EXPECT_FALSE(host->StartCoroutineManaged2(vx::New<ScriptManagerTest::ScriptCollision>()));
    EXPECT_EQ(1, CountMessage("Coroutine couldn't be started!"));
}
}  // namespace file_Runtime_Scripting_CoroutineTests
