// VexelEngine.Behaviour, MonoBehaviour, Coroutine and AsyncOperation as
// scripts see them: the enabled flag, starting and stopping coroutines
// with the order of their failure checks, and what finalizing a coroutine
// or operation handle does.
#include "Tests/ScriptAPI/VexelEngine/BehaviourTestSupport.h"

#include "Platform/ScriptRuntime/SystemType.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingGameObjectUtility.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_BehaviourTests
{
using namespace BehaviourApiTest;

namespace
{
namespace VE = VexelEngine;

// Notes name + step at every step, yielding null `steps` times, then
// name + "end".
vx::Enumerator Steps(std::string name, int steps)
{
    // With n steps the routine needs n + 1 resumptions to finish: Steps("b", 1) notes b0 in the
    // first and bend in the second, and Steps("a", 0) notes aend in the first. The name is taken
    // by value because the routine lives on after the call that made it, when a reference to a
    // temporary would dangle.
    for (int step = 0; step < steps; ++step)
    {
        Note(name + std::to_string(step));
        co_yield nullptr;
    }
    Note(name + "end");
}

// Its two messages put enabling and disabling into the trace. Tests that care only about
// coroutines therefore empty the trace after AddScript.
class Rider : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Rider, VE::MonoBehaviour)
    void OnEnable() { Note("OnEnable"); }
    void OnDisable() { Note("OnDisable"); }
};
// The assembly name is one of the two that the fixture hands to the script manager. The methods
// are registered by name so that the messages can find them.
VX_REGISTER_CLASS(Rider, "Tests", "ScriptAPITests.dll")
{
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
}

// Counts its own destruction.
class CountedOperation : public AsyncOperation
{
public:
    // Holds a reference to the test's counter, so the counter must outlive the operation.
    explicit CountedOperation(int& destroyed) : m_Destroyed(destroyed) {}
    ~CountedOperation() override { ++m_Destroyed; }
    bool IsDone() override { return false; }
    float GetProgress() override { return 0.0f; }

private:
    int& m_Destroyed;
};

class BehaviourScriptApiTest : public BehaviourFixture
{
protected:
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
};
}

// A script component added by type runs through its class's script asset,
// made on the first addition and shared by the next.
TEST_F(BehaviourScriptApiTest, AScriptAddedByTypeGetsItsClassesScriptAsset)
{
    ScriptingClassPtr rider = &Rider::StaticScriptClass();
    // Checked before the first addition, so that the asset found afterwards is known to come from
    // it.
    ASSERT_EQ(nullptr, MonoScriptManager::FindRuntimeScript(rider));
    Vexel::GameObject& go = Vexel::CreateGameObject("Stable", "Transform", static_cast<const char*>(nullptr));
    ScriptingObjectPtr first = MonoAddComponentWithType(go, vx::TypeObjectFor(*rider));
    ASSERT_TRUE(first);
    MonoScript* script = MonoScriptManager::FindRuntimeScript(rider);
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(rider, script->GetClass());
    MonoBehaviour& component = Engine(vx::RefCast<VE::MonoBehaviour>(first));
    // Component and manager are compared by instance ID, as the component holds a reference to the
    // script asset, not a plain pointer.
    EXPECT_EQ(script->GetInstanceID(), component.GetScript().GetInstanceID());
    EXPECT_EQ(rider, component.GetClass());
    // The component was enabled while it was being added, with no frame run.
    EXPECT_EQ("OnEnable", TakeTrace());

    ScriptingObjectPtr second = MonoAddComponentWithType(go, vx::TypeObjectFor(*rider));
    ASSERT_TRUE(second);
    // The same pointer as before: the second component of the class reuses the asset and makes no
    // new one.
    EXPECT_EQ(script, MonoScriptManager::FindRuntimeScript(rider));
    EXPECT_EQ(script->GetInstanceID(), Engine(vx::RefCast<VE::MonoBehaviour>(second)).GetScript().GetInstanceID());
}

TEST_F(BehaviourScriptApiTest, EnabledReadsAndChangesTheComponent)
{
    vx::Ref<Rider> rider = AddScript<Rider>();
    // The engine-side component behind the wrapper, used to check that the script setter changed
    // the real flag and not a copy.
    MonoBehaviour& engine = Engine(rider);
    EXPECT_EQ("OnEnable", TakeTrace());
    EXPECT_TRUE(rider->get_enabled());
    EXPECT_TRUE(rider->get_isActiveAndEnabled());

    // The current value changes nothing.
    rider->set_enabled(true);
    EXPECT_EQ("", TakeTrace());

    rider->set_enabled(false);
    EXPECT_EQ("OnDisable", TakeTrace());
    EXPECT_FALSE(engine.GetEnabled());
    EXPECT_FALSE(rider->get_enabled());
    EXPECT_FALSE(rider->get_isActiveAndEnabled());
    // Disabling twice sends OnDisable once, just as enabling an enabled component sent nothing.
    rider->set_enabled(false);
    EXPECT_EQ("", TakeTrace());

    rider->set_enabled(true);
    EXPECT_EQ("OnEnable", TakeTrace());
    EXPECT_TRUE(engine.IsAddedToManager());
}

TEST_F(BehaviourScriptApiTest, ActiveAndEnabledNeedsBothTheFlagAndAnActiveGameObject)
{
    struct Case
    {
        bool active;
        bool enabled;
        bool activeAndEnabled;
    };
    // The third column is the logical AND of the first two. The third row tells the getters apart:
    // on an inactive object the flag still reads true while isActiveAndEnabled reads false.
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "active " << c.active << ", enabled " << c.enabled);
        vx::Ref<Rider> rider = AddScript<Rider>(c.active, c.enabled);
        // The script instance exists even when its game object was never activated.
        ASSERT_TRUE(rider);
        EXPECT_EQ(c.enabled, rider->get_enabled());
        EXPECT_EQ(c.activeAndEnabled, rider->get_isActiveAndEnabled());
    }
}

TEST_F(BehaviourScriptApiTest, ADestroyedBehaviourRaisesTheNullReferenceException)
{
    vx::Ref<Rider> rider = AddScript<Rider>();
    // Destroys only the engine component. The script object stays alive through the reference held
    // here, so each call below reaches a wrapper with nothing behind it.
    Vexel::DestroyObjectHighLevel(&Engine(rider));
    // Raised joins class name and message with a colon and a space, so this text expects an
    // exception with an empty message.
    const std::string nullReference = "System.NullReferenceException: ";
    EXPECT_EQ(nullReference, Raised([&] { rider->get_enabled(); }));
    EXPECT_EQ(nullReference, Raised([&] { rider->set_enabled(true); }));
    EXPECT_EQ(nullReference, Raised([&] { rider->get_isActiveAndEnabled(); }));
}

TEST_F(BehaviourScriptApiTest, ACoroutineThatEndsInItsFirstStepGivesNoHandle)
{
    vx::Ref<Rider> rider = AddScript<Rider>();
    TakeTrace();
    // StartCoroutine runs the first step itself. With zero steps that is the whole routine, so
    // there is nothing left to hand out a handle for.
    EXPECT_FALSE(rider->StartCoroutine(Steps("a", 0)));
    // The enumerator has run to its end before StartCoroutine returned.
    EXPECT_EQ("aend", TakeTrace());
    EXPECT_EQ(0u, Engine(rider).GetActiveCoroutineCount());

    vx::Ref<VE::Coroutine> handle = rider->StartCoroutine(Steps("b", 1));
    ASSERT_TRUE(handle);
    EXPECT_NE(nullptr, handle->m_Ptr);
    // The first step ran inside StartCoroutine, before any frame; the null it yielded puts the
    // rest off to the next frame.
    EXPECT_EQ("b0", TakeTrace());
    Frames(1);
    EXPECT_EQ("bend", TakeTrace());
}

TEST_F(BehaviourScriptApiTest, AnInactiveGameObjectStartsNoCoroutineAndLogsWhy)
{
    vx::Ref<Rider> rider = AddScript<Rider>(false);
    vx::Ref<VE::Coroutine> handle;
    // Starting on an inactive object is reported in the log and by a null handle, not by an
    // exception.
    EXPECT_EQ("<none>", Raised([&] { handle = rider->StartCoroutine(Steps("a", 1)); }));
    EXPECT_FALSE(handle);
    // Not even the first step of the routine ran, and OnEnable was not sent either, as the object
    // was never activated.
    EXPECT_EQ("", TakeTrace());
    EXPECT_EQ(1, log.Count("Coroutine couldn't be started because the the game object 'Horse' is inactive!"));
}

TEST_F(BehaviourScriptApiTest, TheCoroutineCallsCheckTheRoutineThenTheReceiverThenItsClass)
{
    vx::Ref<Rider> destroyed = AddScript<Rider>();
    Vexel::DestroyObjectHighLevel(&Engine(destroyed));
    // A script component whose engine object is a game object.
    Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
    vx::Ref<VE::MonoBehaviour> misbound = vx::New<VE::MonoBehaviour>();
    // The wrapper now leads to a live engine object of the wrong class. This gets past the check
    // for a missing receiver and reaches the class check.
    Scripting::SetInstanceIDOnScriptingWrapper(misbound, go.GetInstanceID());
    // Bound to nothing.
    vx::Ref<VE::MonoBehaviour> unbound = vx::New<VE::MonoBehaviour>();

    const vx::Ref<vx::ScriptObject> noRoutine;
    const vx::Ref<vx::ScriptObject> routine = Steps("x", 1).Object();
    // A handle with no record behind it is treated like a null handle, as the row that stops it
    // shows.
    vx::Ref<VE::Coroutine> emptyHandle = vx::New<VE::Coroutine>();
    // Some record to stop: a coroutine still running on a live component.
    vx::Ref<Rider> live = AddScript<Rider>();
    vx::Ref<VE::Coroutine> liveHandle = live->StartCoroutine(Steps("l", 5));
    ASSERT_TRUE(liveHandle);

    using Call = std::function<void(VE::MonoBehaviour&)>;
    struct Case
    {
        const char* name;
        vx::Ref<VE::MonoBehaviour> receiver;
        Call call;
        const char* raised;
    };
    const std::string nullRoutine = "System.NullReferenceException: (null)";
    const Call start = [&](VE::MonoBehaviour& r) { r.StartCoroutine_Auto(routine); };
    const Call startNull = [&](VE::MonoBehaviour& r) { r.StartCoroutine_Auto(noRoutine); };
    const Call stop = [&](VE::MonoBehaviour& r) { r.StopCoroutineViaEnumerator_Auto(routine); };
    const Call stopNull = [&](VE::MonoBehaviour& r) { r.StopCoroutineViaEnumerator_Auto(noRoutine); };
    const Call stopHandle = [&](VE::MonoBehaviour& r) { r.StopCoroutine_Auto(liveHandle); };
    const Call stopNullHandle = [&](VE::MonoBehaviour& r) { r.StopCoroutine_Auto(vx::Ref<VE::Coroutine>()); };
    const Call stopEmptyHandle = [&](VE::MonoBehaviour& r) { r.StopCoroutine_Auto(emptyHandle); };
    // Rows with two faults at once prove the order of the checks. Null and destroyed receivers
    // raise the same class, so the message tells them apart: "(null)" stands for the missing
    // routine or handle, nothing after the colon for the missing receiver. Stopping the empty
    // handle on the misbound receiver gives "(null)", so the routine is also checked before the
    // class.
    const Case cases[] = {
        // The routine first, whatever the receiver.
        {"start null on destroyed", destroyed, startNull, "System.NullReferenceException: (null)"},
        {"stop null on destroyed", destroyed, stopNull, "System.NullReferenceException: (null)"},
        {"stop null handle on destroyed", destroyed, stopNullHandle, "System.NullReferenceException: (null)"},
        {"stop empty handle on misbound", misbound, stopEmptyHandle, "System.NullReferenceException: (null)"},
        // Then the receiver.
        {"start on destroyed", destroyed, start, "System.NullReferenceException: "},
        {"stop on destroyed", destroyed, stop, "System.NullReferenceException: "},
        {"stop handle on destroyed", destroyed, stopHandle, "System.NullReferenceException: "},
        {"start on unbound", unbound, start, "System.NullReferenceException: "},
        // Then its class.
        {"start on misbound", misbound, start,
         "System.ArgumentException: Coroutines can only be started from a MonoBehaviour"},
        {"stop on misbound", misbound, stop, "System.ArgumentException: Coroutines can only be stopped on a MonoBehaviour"},
        {"stop handle on misbound", misbound, stopHandle,
         "System.ArgumentException: Coroutines can only be stopped on a MonoBehaviour"},
    };
    // Drops what the preparation noted, such as OnEnable and the first step l0, so that the check
    // after the loop sees only the calls under test.
    TakeTrace();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.raised, Raised([&] { c.call(*c.receiver); }));
    }
    // Nothing ran and nothing was stopped.
    EXPECT_EQ("", TakeTrace());
    // The handle passed to the failing stop calls belongs to this coroutine, which is still linked
    // to its component.
    EXPECT_EQ(1u, Engine(live).GetActiveCoroutineCount());
}

TEST_F(BehaviourScriptApiTest, StoppingAnEnumeratorThatThisComponentDoesNotRunDoesNothing)
{
    vx::Ref<Rider> first = AddScript<Rider>();
    vx::Ref<Rider> second = AddScript<Rider>();
    // The enumerators are kept in variables because stopping goes by identity: a second Steps call
    // with the same arguments would be a different routine.
    vx::Enumerator mine = Steps("m", 2);
    vx::Enumerator theirs = Steps("t", 2);
    ASSERT_TRUE(first->StartCoroutine(mine));
    ASSERT_TRUE(second->StartCoroutine(theirs));
    TakeTrace();

    // This enumerator was never started anywhere, and the one in the next call runs on the other
    // component. Neither is found among this component's coroutines.
    first->StopCoroutine(Steps("never", 1));
    first->StopCoroutine(theirs);
    Frames(2);
    // The first steps m0 and t0 were dropped with the trace above. Frame one gives m1 and t1,
    // frame two gives mend and tend, so both routines ran undisturbed.
    EXPECT_EQ("m1 t1 mend tend", TakeTrace());

    // Its own enumerator it stops.
    vx::Enumerator stopped = Steps("s", 2);
    ASSERT_TRUE(first->StartCoroutine(stopped));
    first->StopCoroutine(stopped);
    Frames(2);
    // Only the step that ran inside StartCoroutine is left; s1 and send never come.
    EXPECT_EQ("s0", TakeTrace());
    EXPECT_EQ(0u, Engine(first).GetActiveCoroutineCount());
}

TEST_F(BehaviourScriptApiTest, StoppingAnotherComponentsCoroutineUnlinksItAndItsContinuationFails)
{
    vx::Ref<Rider> owner = AddScript<Rider>();
    vx::Ref<Rider> stranger = AddScript<Rider>();
    vx::Ref<VE::Coroutine> handle = owner->StartCoroutine(Steps("o", 3));
    ASSERT_TRUE(handle);
    TakeTrace();

    // The call goes to a component that did not start the coroutine. Unlinking works from the
    // handle alone, but cancelling the pending continuation does not reach the one registered for
    // the owner.
    stranger->StopCoroutine(handle);
    // Unlinked at once; the continuation, which belongs to the owner, stays.
    EXPECT_EQ(0u, Engine(owner).GetActiveCoroutineCount());
    // The pending continuation still refers to the record, so it does not count as done yet.
    EXPECT_FALSE(handle->m_Ptr->IsDoneRunning());
    EXPECT_EQ(0, log.Count("Coroutine continue failure"));

    Frames(3);
    EXPECT_EQ("", TakeTrace());
    // One failure in three frames: the continuation comes due once, finds its coroutine unlinked,
    // logs, and is not scheduled again. After that the record is done.
    EXPECT_EQ(1, log.Count("Coroutine continue failure"));
    EXPECT_TRUE(handle->m_Ptr->IsDoneRunning());

    // Stopping it again, now that it has ended, shows nothing.
    owner->StopCoroutine(handle);
    Frames(1);
    EXPECT_EQ(1, log.Count("Coroutine continue failure"));
}

TEST_F(BehaviourScriptApiTest, StoppingByHandleOnItsOwnComponentCancelsTheContinuation)
{
    vx::Ref<Rider> rider = AddScript<Rider>();
    vx::Ref<VE::Coroutine> handle = rider->StartCoroutine(Steps("a", 3));
    ASSERT_TRUE(handle);
    TakeTrace();
    rider->StopCoroutine(handle);
    // Done at once, without a frame, because the component that owns the continuation cancelled
    // it. Compare the stop through a stranger, where the record is done only after the
    // continuation has failed.
    EXPECT_TRUE(handle->m_Ptr->IsDoneRunning());
    Frames(2);
    EXPECT_EQ("", TakeTrace());
    EXPECT_EQ(0, log.Count("Coroutine continue failure"));
}

TEST_F(BehaviourScriptApiTest, FinalizingAHandleLeavesTheCoroutinesRunning)
{
    vx::Ref<Rider> rider = AddScript<Rider>();
    TakeTrace();
    // The two routines differ in length so that one handle can be dropped after its coroutine has
    // ended and the other while its coroutine still runs.
    vx::Ref<VE::Coroutine> ended = rider->StartCoroutine(Steps("e", 1));
    vx::Ref<VE::Coroutine> running = rider->StartCoroutine(Steps("r", 3));
    ASSERT_TRUE(ended);
    ASSERT_TRUE(running);
    EXPECT_EQ("e0 r0", TakeTrace());

    // Finalized while its coroutine runs: the coroutine goes on to its end.
    running = nullptr;
    Frames(1);
    // In this frame e, with one step, reaches its end while r takes its second step.
    EXPECT_EQ("eend r1", TakeTrace());

    // Finalized after its coroutine ended: the record goes, the rest stays.
    ASSERT_TRUE(ended->m_Ptr->IsDoneRunning());
    ended = nullptr;
    // The routine r needs two more frames, for r2 and rend. The third shows that nothing follows.
    Frames(3);
    EXPECT_EQ("r2 rend", TakeTrace());
    EXPECT_EQ(0u, Engine(rider).GetActiveCoroutineCount());
    EXPECT_EQ(0, log.Count("coroutine->IsInList()"));
}

TEST_F(BehaviourScriptApiTest, ReleasingACoroutineHandleTwiceReleasesOnce)
{
    vx::Ref<Rider> rider = AddScript<Rider>();
    vx::Ref<VE::Coroutine> handle = rider->StartCoroutine(Steps("a", 1));
    ASSERT_TRUE(handle);
    // Runs the routine to its end, so that the handle is the last user of the record when it is
    // released.
    Frames(1);
    ASSERT_TRUE(handle->m_Ptr->IsDoneRunning());
    handle->ReleaseCoroutine();
    // The release clears the pointer, and that is what turns later releases into no-ops.
    EXPECT_EQ(nullptr, handle->m_Ptr);
    // Neither the second call nor the finalizer touches the freed record.
    handle->ReleaseCoroutine();
    handle = nullptr;
    // A handle without record releases nothing.
    EXPECT_EQ("<none>", Raised([] { vx::New<VE::Coroutine>()->ReleaseCoroutine(); }));
}

TEST_F(BehaviourScriptApiTest, AnOperationHandleOwnsOneReference)
{
    int destroyed = 0;
    CountedOperation* operation = new CountedOperation(destroyed);
    // Adds a reference for the test itself, so that the operation survives the first handle and
    // its count can still be read.
    operation->Retain();
    vx::Ref<VE::AsyncOperation> handle = vx::New<VE::AsyncOperation>(operation);
    // The handle takes over a reference that already exists and adds none: creation and Retain
    // make two, and two it stays.
    EXPECT_EQ(2, operation->GetRefCount());

    // Finalizing releases the handle's reference; the last one destroys.
    handle = nullptr;
    EXPECT_EQ(1, operation->GetRefCount());
    EXPECT_EQ(0, destroyed);
    // The second handle takes over the one reference left. Releasing it therefore destroys the
    // operation, and the test must not touch the operation pointer afterwards.
    handle = vx::New<VE::AsyncOperation>(operation);
    handle->InternalDestroy();
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(nullptr, handle->m_Ptr);

    // Without an operation: "GetRef", and the finalizer swallows it.
    EXPECT_EQ("System.NullReferenceException: GetRef", Raised([&] { handle->InternalDestroy(); }));
    EXPECT_EQ("<none>", Raised([&] { handle = nullptr; }));
    // Still one: neither the failed release nor the finalizer destroyed the operation a second
    // time.
    EXPECT_EQ(1, destroyed);
}

TEST_F(BehaviourScriptApiTest, TheScriptConstructorAndTheYieldClassesAreInPlace)
{
    // The constructor's native function is registered and does nothing.
    vx::Ref<VE::MonoBehaviour> made = vx::New<VE::MonoBehaviour>();
    ScriptingExceptionPtr exception;
    // Calls the constructor the way the engine does it, with any exception coming back through the
    // out parameter instead of being thrown.
    scripting_object_invoke_default_constructor(made, &exception);
    EXPECT_FALSE(exception);

    const vx::ScriptClass& yield = VE::YieldInstruction::StaticScriptClass();
    for (const vx::ScriptClass* klass :
         {&VE::WaitForSeconds::StaticScriptClass(), &VE::WaitForFixedUpdate::StaticScriptClass(),
          &VE::WaitForEndOfFrame::StaticScriptClass(), &VE::Coroutine::StaticScriptClass(),
          &VE::AsyncOperation::StaticScriptClass()})
    {
        // Compares with the direct parent, so a class that derived from YieldInstruction through
        // another class would fail here.
        EXPECT_EQ(&yield, klass->parent) << klass->FullName();
        EXPECT_EQ("VexelEngine", klass->nameSpace);
    }
    EXPECT_EQ("VexelEngine.MonoBehaviour", VE::MonoBehaviour::StaticScriptClass().FullName());
    // Together with the next check this fixes the chain MonoBehaviour, Behaviour, Component, each
    // the direct parent of the one before.
    EXPECT_EQ(&VE::Behaviour::StaticScriptClass(), VE::MonoBehaviour::StaticScriptClass().parent);
    EXPECT_EQ(&VE::Component::StaticScriptClass(), VE::Behaviour::StaticScriptClass().parent);
}
}  // namespace file_ScriptAPI_VexelEngine_BehaviourTests
