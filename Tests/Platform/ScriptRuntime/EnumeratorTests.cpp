// Coroutine enumerators: stepping, laziness, stored exceptions, lifetime.
#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace EnumeratorTest
{
// Carries a number so that a test can tell this yielded object from the null yields of the same
// coroutine.
class Wait : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Wait, vx::ScriptObject)
    explicit Wait(float seconds = 0) : seconds(seconds) {}
    float seconds;
};

// The coroutines append to log as they go, so its text shows which parts of a body have run and in
// what order. The counter in the destructor shows when the last reference to a runner has gone.
class Runner : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Runner, vx::ScriptObject)
    ~Runner() override { ++destroyed; }

    // Yields null count times, then a Wait, then ends. With count 2, MoveNext returns true three
    // times and false on the fourth, and the log ends as "start;step;step;end;".
    vx::Enumerator Steps(int32_t count)
    {
        log += "start;";
        for (int32_t i = 0; i < count; ++i)
        {
            co_yield nullptr;
            // Runs only on the MoveNext after the yield above, so one step with count 1 leaves the
            // log at "start;".
            log += "step;";
        }
        co_yield vx::New<Wait>(0.5f);
        log += "end;";
    }
    vx::Enumerator Fails()
    {
        co_yield nullptr;
        throw vx::ArgumentException(vx::String("broken"));
    }
    vx::Enumerator Touches(vx::Ref<Runner> other)
    {
        co_yield nullptr;
        other->log += "x";  // null: NullReferenceException from MoveNext
    }
    vx::Enumerator Reenters()
    {
        // Resumes the coroutine whose body is running right now. The exception this raises is not
        // caught here, so it leaves the body and reaches the caller of the outer MoveNext.
        self->MoveNext();
        co_return;
    }
    // Lets go of the runner's own hold on this coroutine while it runs.
    vx::Enumerator Forgets()
    {
        // Drops the reference in the field while this body is still running. The frame has to last
        // until the next yield, because the line below still uses the runner through it.
        routine = vx::Enumerator();
        log += "forgot;";
        co_yield nullptr;
        // Not reached: with no reference left, the frame is destroyed once the yield above
        // suspends it.
        log += "never;";
    }

    std::string log;
    // Not owned. Reenters dereferences it at once, so it must be set before that coroutine's first
    // step.
    vx::Enumerator* self = nullptr;
    // Holding one of the runner's own coroutines here makes a cycle, since the frame holds the
    // runner in turn. Emptying the field breaks it.
    vx::Enumerator routine;
    // Shared by all tests and not reset, so a test compares it with a value taken at its own
    // start.
    static inline int destroyed = 0;
};

VX_REGISTER_CLASS(Wait, "Co", "EnumeratorTests.dll") {}
VX_REGISTER_CLASS(Runner, "Co", "EnumeratorTests.dll")
{
    // Makes Steps findable by name and parameter count, which the interface test relies on.
    VX_METHOD(Steps);
}
}

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Platform_ScriptRuntime_EnumeratorTests
{
using namespace EnumeratorTest;

TEST(Enumerator, NothingRunsBeforeTheFirstMoveNext)
{
    vx::Ref<Runner> runner = vx::New<Runner>();
    vx::Enumerator steps = runner->Steps(1);
    EXPECT_EQ("", runner->log);
    // Before the first step there is no current value, so Current gives null.
    EXPECT_EQ(nullptr, steps.Current().Get());
}

TEST(Enumerator, StepsThroughEveryYield)
{
    vx::Ref<Runner> runner = vx::New<Runner>();
    vx::Enumerator steps = runner->Steps(2);
    EXPECT_TRUE(steps.MoveNext());
    EXPECT_EQ("start;", runner->log);
    EXPECT_EQ(nullptr, steps.Current().Get());
    EXPECT_TRUE(steps.MoveNext());
    // This step leaves the loop and stops at the Wait, which is therefore the current value below.
    EXPECT_TRUE(steps.MoveNext());
    auto wait = vx::RefCast<Wait>(steps.Current());
    ASSERT_TRUE(wait);
    EXPECT_FLOAT_EQ(0.5f, wait->seconds);
    EXPECT_FALSE(steps.MoveNext());
    EXPECT_EQ("start;step;step;end;", runner->log);
    // Asking again after the end is allowed and still returns false.
    EXPECT_FALSE(steps.MoveNext());
}

TEST(Enumerator, RethrowsTheStoredExceptionOnceAndEnds)
{
    vx::Ref<Runner> runner = vx::New<Runner>();
    vx::Enumerator fails = runner->Fails();
    EXPECT_TRUE(fails.MoveNext());
    EXPECT_THROW(fails.MoveNext(), vx::ArgumentException);
    // The exception is handed over once; after that the enumerator counts as finished and does not
    // throw again.
    EXPECT_FALSE(fails.MoveNext());

    vx::Enumerator touches = runner->Touches(nullptr);
    // The null argument does no harm yet, because the body uses it only after its first yield.
    EXPECT_TRUE(touches.MoveNext());
    EXPECT_THROW(touches.MoveNext(), vx::NullReferenceException);
}

TEST(Enumerator, MemberCoroutineKeepsItsObjectAlive)
{
    const int before = Runner::destroyed;
    vx::Enumerator steps;
    {
        vx::Ref<Runner> runner = vx::New<Runner>();
        steps = runner->Steps(1);
    }
    // The local reference is gone, but the frame holds the runner even though its body has not
    // started.
    EXPECT_EQ(before, Runner::destroyed);
    EXPECT_TRUE(steps.MoveNext());
    // Assigning an empty enumerator releases the frame, and the frame's hold on the runner goes
    // with it.
    steps = vx::Enumerator();
    EXPECT_EQ(before + 1, Runner::destroyed);
}

TEST(Enumerator, DisposeEndsWithoutRunningMore)
{
    vx::Ref<Runner> runner = vx::New<Runner>();
    vx::Enumerator steps = runner->Steps(3);
    EXPECT_TRUE(steps.MoveNext());
    steps.Object()->Dispose();
    // The body stays stopped at its first yield, so neither "step;" nor "end;" is logged.
    EXPECT_FALSE(steps.MoveNext());
    EXPECT_EQ("start;", runner->log);
}

TEST(Enumerator, ResumingFromInsideItselfIsRefused)
{
    vx::Ref<Runner> runner = vx::New<Runner>();
    vx::Enumerator reenters = runner->Reenters();
    runner->self = &reenters;
    EXPECT_THROW(reenters.MoveNext(), vx::InvalidOperationException);
    runner->self = nullptr;
}

TEST(Enumerator, LettingGoOfItsLastReferenceWhileItRunsEndsItAfterTheStep)
{
    const int before = Runner::destroyed;
    {
        vx::Ref<Runner> runner = vx::New<Runner>();
        // The field holds the only reference to the coroutine, and the
        // step itself lets go of it.
        runner->routine = runner->Forgets();
        EXPECT_TRUE(runner->routine.MoveNext());
        EXPECT_EQ("forgot;", runner->log);
        EXPECT_TRUE(runner->routine.Object().IsNull());
    }
    // The frame went after its step, and with it the frame's hold on the
    // runner.
    EXPECT_EQ(before + 1, Runner::destroyed);
}

TEST(Enumerator, IsAScriptObjectCalledThroughItsInterface)
{
    vx::Ref<Runner> runner = vx::New<Runner>();
    const vx::MethodInfo* steps = runner->GetScriptClass().FindMethod("Steps", 1);
    ASSERT_NE(nullptr, steps);
    EXPECT_EQ(&vx::IEnumeratorClass(), &steps->returnType.Class());

    int32_t count = 0;
    // Arguments go in as an array of addresses with a matching array of type tags, so count must
    // outlive the call.
    void* pointers[] = {&count};
    int32_t tags[] = {vx::kArgumentInt};
    vx::Ref<vx::ScriptObject> made = steps->invoke(*steps, runner.Get(), {pointers, tags, 1, false});
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->GetScriptClass().IsSubclassOf(vx::IEnumeratorClass()));
    const vx::MethodInfo* moveNext = made->GetScriptClass().FindMethod("MoveNext", 0);
    ASSERT_NE(nullptr, moveNext);
    // With count 0 the loop is skipped, so this first step goes straight to the Wait and returns
    // true with only "start;" logged.
    vx::Ref<vx::ScriptObject> stepped = moveNext->invoke(*moveNext, made.Get(), {});
    // The bool result comes back boxed as an object. The cast is unchecked and relies on MoveNext
    // returning bool.
    EXPECT_TRUE(static_cast<vx::Boxed<bool>*>(stepped.Get())->value);
    EXPECT_EQ("start;", runner->log);
}
}  // namespace file_Platform_ScriptRuntime_EnumeratorTests
