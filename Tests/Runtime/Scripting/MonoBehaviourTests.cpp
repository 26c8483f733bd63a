// The order of a script component's callbacks, recorded as one string per
// situation, its binding messages, and the serialized script reference.
#include "Tests/Runtime/Scripting/MonoBehaviourTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Scripting/MonoBehaviourAnimationBinding.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "ScriptAPI/VexelEngine/Physics2D.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Scripting_MonoBehaviourTests
{
using namespace MonoBehaviourTest;

namespace
{
// Adds nothing to the fixture; it gives these tests a suite name of their own.
class MonoBehaviourLifecycleTest : public MonoBehaviourFixture
{
};

ScriptingClassPtr LifecycleClass() { return &Lifecycle::StaticScriptClass(); }
}

// Notes the relative velocity of the 2D collision value it receives.
class Collision2DListener : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Collision2DListener, ScriptManagerTest::ScriptMonoBehaviour)
    void OnCollisionEnter2D(vx::Ref<VexelEngine::Collision2D> collision)
    {
        // std::to_string prints six decimals, so a velocity of 5 is noted as "5.000000". A null
        // collision gets a word of its own instead of being dereferenced.
        Note(collision ? "OnCollisionEnter2D(" + std::to_string(collision->get_relativeVelocity().x) + ")"
                       : "OnCollisionEnter2D(null)");
    }
};

VX_REGISTER_CLASS(Collision2DListener, "Tests", "ScriptingTests.dll") { VX_METHOD(OnCollisionEnter2D); }

// Notes that the animation system applied its values, besides the callbacks
// of Lifecycle.
class AnimatedLifecycle : public Lifecycle
{
    VX_SCRIPT_CLASS(AnimatedLifecycle, Lifecycle)
    void OnDidApplyAnimationProperties() { Note("Applied"); }
};

// Only the added method is listed. OnDisable and the rest are still found through Lifecycle, which
// the disabled step of the animation test relies on.
VX_REGISTER_CLASS(AnimatedLifecycle, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(OnDidApplyAnimationProperties);
}

// Destroys its own game object when the animation system applies values.
class SelfDestroyingOnApply : public Lifecycle
{
    VX_SCRIPT_CLASS(SelfDestroyingOnApply, Lifecycle)
    void OnDidApplyAnimationProperties()
    {
        Note("Applied");
        // Runs while the component is still inside AwakeFromLoad, so the waking code must not
        // touch the component once this callback returns.
        Vexel::DestroyObjectHighLevel(owner->GetGameObjectPtr());
    }
    // The component to destroy. It must be set before the callback can run, since it is used there
    // without a check.
    static inline ::MonoBehaviour* owner = nullptr;
};

VX_REGISTER_CLASS(SelfDestroyingOnApply, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(OnDidApplyAnimationProperties);
}

TEST_F(MonoBehaviourLifecycleTest, AwakeOnEnableThenStartAtTheFirstPassThenTheUpdatesEachFrame)
{
    MonoBehaviour& behaviour = AddScript(LifecycleClass());
    EXPECT_EQ("Awake OnEnable", TakeTrace());
    Frame();
    // Start falls after "S|" and before FixedUpdate: it runs once, ahead of the first update of
    // any kind, and the second frame's trace no longer has it.
    EXPECT_EQ("S| Start FixedUpdate F| Update U| LateUpdate L| E|", TakeTrace());
    Frame();
    EXPECT_EQ("S| FixedUpdate F| Update U| LateUpdate L| E|", TakeTrace());

    // Start once; OnEnable on every enable.
    behaviour.SetEnabled(false);
    behaviour.SetEnabled(true);
    EXPECT_EQ("OnDisable OnEnable", TakeTrace());
    Frame();
    EXPECT_EQ("S| FixedUpdate F| Update U| LateUpdate L| E|", TakeTrace());

    Destroy(behaviour);
    EXPECT_EQ("OnDisable OnDestroy", TakeTrace());
}

// Update is called on the component directly, so neither a manager nor a delayed-call pass has had
// a chance to run Start. Start must then come from Update itself, and the frame that follows must
// not repeat it.
TEST_F(MonoBehaviourLifecycleTest, StartRunsAtTheFirstUpdateWhenThatComesBeforeAnyDelayedPass)
{
    MonoBehaviour& behaviour = AddScript(LifecycleClass());
    TakeTrace();
    behaviour.Update();
    EXPECT_EQ("Start Update", TakeTrace());
    Frame();
    EXPECT_EQ("S| FixedUpdate F| Update U| LateUpdate L| E|", TakeTrace());
}

// The third argument clears the enabled flag before activation. Awake depends only on the active
// game object, while OnEnable and Start wait for the flag as well.
TEST_F(MonoBehaviourLifecycleTest, DisabledInDataAwakesButEnablesAndStartsOnlyWhenEnabled)
{
    MonoBehaviour& behaviour = AddScript(LifecycleClass(), true, false);
    EXPECT_EQ("Awake", TakeTrace());
    Frame();
    EXPECT_EQ("S| F| U| L| E|", TakeTrace());
    behaviour.SetEnabled(true);
    EXPECT_EQ("OnEnable", TakeTrace());
    Frame();
    EXPECT_EQ("S| Start FixedUpdate F| Update U| LateUpdate L| E|", TakeTrace());
}

TEST_F(MonoBehaviourLifecycleTest, AnInactiveGameObjectWakesNothingUntilActivated)
{
    MonoBehaviour& behaviour = AddScript(LifecycleClass(), false);
    // Waking the component by hand must change nothing while its game object is inactive: DidAwake
    // stays false and the later activation still gives the full "Awake OnEnable".
    behaviour.AwakeFromLoad(kDefaultAwakeFromLoad);
    Frame();
    EXPECT_EQ("S| F| U| L| E|", TakeTrace());
    EXPECT_FALSE(behaviour.DidAwake());

    behaviour.GetGameObjectPtr()->Activate();
    EXPECT_EQ("Awake OnEnable", TakeTrace());
    behaviour.GetGameObjectPtr()->Deactivate(Vexel::kNormalDeactivate);
    EXPECT_EQ("OnDisable", TakeTrace());
    Frame();
    EXPECT_EQ("S| F| U| L| E|", TakeTrace());
}

// OnDestroy is paired with Awake. Destroy makes the same two calls as for a live component, but
// here neither leaves a word in the trace.
TEST_F(MonoBehaviourLifecycleTest, AComponentThatNeverAwokeGetsNoOnDestroy)
{
    MonoBehaviour& behaviour = AddScript(LifecycleClass(), false);
    Destroy(behaviour);
    EXPECT_EQ("", TakeTrace());
}

TEST_F(MonoBehaviourLifecycleTest, AThrowingAwakeDisablesTheComponentAndRunsOnDisable)
{
    MonoBehaviour& behaviour = AddScript(&ThrowingAwake::StaticScriptClass());
    // OnDisable appears with no OnEnable before it: the failure in Awake switches the component
    // off before it was ever enabled for the script.
    EXPECT_EQ("Awake! OnDisable", TakeTrace());
    EXPECT_FALSE(behaviour.GetEnabled());
    EXPECT_EQ(1, CountMessage("InvalidOperationException: awake failed"));
    Frame();
    EXPECT_EQ("S| F| U| L| E|", TakeTrace());

    // Enabled again: OnEnable and Start follow, Awake does not repeat.
    behaviour.SetEnabled(true);
    Frame();
    // The trace is not taken between SetEnabled and Frame, so OnEnable stands before "S|". That
    // Awake is missing shows that a failed Awake still counts as done.
    EXPECT_EQ("OnEnable S| Start FixedUpdate F| Update U| LateUpdate L| E|", TakeTrace());
}

TEST_F(MonoBehaviourLifecycleTest, AThrowingUpdateIsLoggedEveryFrameAndKeepsBeingCalled)
{
    AddScript(&ThrowingUpdate::StaticScriptClass());
    Frame();
    Frame();
    // "Update!" is noted before the throw, so one word per frame proves that the component stays
    // in the update list after failing.
    EXPECT_EQ("S| F| Update! U| L| E| S| F| Update! U| L| E|", TakeTrace());
    EXPECT_EQ(2, CountMessage("InvalidOperationException: update failed"));
}

// What its Update throws: a native failure from inside script code, or
// something that is no exception at all.
class NativelyFailingUpdate : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(NativelyFailingUpdate, ScriptManagerTest::ScriptMonoBehaviour)
    void Update()
    {
        Note("Update!");
        // An int does not derive from std::exception, so handlers for exception types do not match
        // it. The test after this one's neighbour expects it to leave the pass as an int.
        if (throwsNonException)
            throw 7;
        throw std::runtime_error("native failure");
    }
    // Static, so a test can switch it without reaching the instance. It stays set across tests
    // unless it is put back to false.
    static inline bool throwsNonException = false;
};
VX_REGISTER_CLASS(NativelyFailingUpdate, "Tests", "ScriptingTests.dll") { VX_METHOD(Update); }

// Notes each Update.
class Ticker : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Ticker, ScriptManagerTest::ScriptMonoBehaviour)
    void Update() { Note("tick"); }
};
VX_REGISTER_CLASS(Ticker, "Tests", "ScriptingTests.dll") { VX_METHOD(Update); }

// Two kinds of failure come before Ticker in the order of adding. The "tick" in each frame shows
// that neither of them ends the pass.
TEST_F(MonoBehaviourLifecycleTest, AThrowingUpdateIsLoggedAndTheBehavioursAfterItAreStillCalled)
{
    AddScript(&ThrowingUpdate::StaticScriptClass());
    AddScript(&NativelyFailingUpdate::StaticScriptClass());
    AddScript(&Ticker::StaticScriptClass());
    Frame();
    Frame();
    EXPECT_EQ("S| F| Update! Update! tick U| L| E| S| F| Update! Update! tick U| L| E|", TakeTrace());
    EXPECT_EQ(2, CountMessage("InvalidOperationException: update failed"));
    // A native failure comes back as a script exception with its text.
    EXPECT_EQ(2, CountContaining("native failure"));
}

TEST_F(MonoBehaviourLifecycleTest, WhatAnUpdateThrowsThatIsNoExceptionGoesOnOutOfThePass)
{
    AddScript(&NativelyFailingUpdate::StaticScriptClass());
    AddScript(&Ticker::StaticScriptClass());
    Frame();
    TakeTrace();
    NativelyFailingUpdate::throwsNonException = true;
    // The manager is called directly instead of through Frame, so the throw skips no marker or
    // delayed-call pass and the trace is only "Update!". Ticker comes after the thrower and is not
    // reached.
    EXPECT_THROW(GetBehaviourManager().Update(), int);
    // Put back before the next Frame, which would otherwise let the int out of the test body.
    NativelyFailingUpdate::throwsNonException = false;
    EXPECT_EQ("Update!", TakeTrace());
    // The members the pass did not reach are still updated the next time.
    Frame();
    EXPECT_EQ("S| F| Update! tick U| L| E|", TakeTrace());
}

// Notes its name at each Update; then it may destroy a component's game
// object (its own too) once, and then it may throw.
class Actor : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Actor, ScriptManagerTest::ScriptMonoBehaviour)
    void Update()
    {
        Note(name);
        // std::exchange empties the field before the destruction starts, so the target is
        // destroyed once and later Updates do not use a pointer to a component that is gone.
        if (::MonoBehaviour* target = std::exchange(destroys, nullptr))
            Vexel::DestroyObjectHighLevel(&target->GetGameObject());
        // Comes after the destruction, so an actor that has just destroyed itself or its neighbour
        // still throws out of the same call.
        if (throws)
            vx::InvalidOperationException(vx::String((name + " failed").c_str())).Throw();
    }
    // Per instance, unlike the static switches of the other scripts, because four actors with
    // different roles run side by side.
    std::string name;
    ::MonoBehaviour* destroys = nullptr;
    bool throws = false;
};
VX_REGISTER_CLASS(Actor, "Tests", "ScriptingTests.dll") { VX_METHOD(Update); }

TEST_F(MonoBehaviourLifecycleTest, ThrowingUpdatesAreLoggedAndEachPassGoesOnWithTheBehaviourAfterTheThrower)
{
    // Each case: which of four behaviours throw at every Update, and who
    // destroys whom during the third pass (the first pass starts them, the
    // second finds them started, the third is a pass of started ones); what
    // the four passes reach and the exceptions they log, pass by pass.
    struct Case
    {
        const char* name;
        // The one-letter names of the actors that throw, run together: "acd" means a, c and d.
        const char* throwers;
        // The destroyer and the destroyed are indices into a, b, c, d, so 0 is a; -1 means nobody
        // is destroyed.
        int destroyer;
        int destroyed;
        const char* passes[4];
        // The throwers expected in each pass, in call order. An empty string means that the pass
        // logs nothing.
        const char* logged[4];
    };
    // When b destroys itself in the third pass, it has already noted its name and still throws, so
    // that pass reads "a b c d" and logs b; the fourth reads "a c d" and logs nothing. When c
    // destroys a, the third pass is also complete, because a ran earlier in it. When a destroys b,
    // b is missing from the third pass already.
    const Case cases[] = {
        {"the last one throws", "d", -1, -1, {"a b c d", "a b c d", "a b c d", "a b c d"}, {"d", "d", "d", "d"}},
        {"several throw", "acd", -1, -1, {"a b c d", "a b c d", "a b c d", "a b c d"},
         {"acd", "acd", "acd", "acd"}},
        {"a thrower destroys the next one first", "a", 0, 1, {"a b c d", "a b c d", "a c d", "a c d"},
         {"a", "a", "a", "a"}},
        {"a thrower destroys the next one, a thrower too, first", "ab", 0, 1,
         {"a b c d", "a b c d", "a c d", "a c d"}, {"ab", "ab", "a", "a"}},
        {"a thrower destroys itself first", "b", 1, 1, {"a b c d", "a b c d", "a b c d", "a c d"},
         {"b", "b", "b", ""}},
        {"a thrower destroys the last one first", "c", 2, 3, {"a b c d", "a b c d", "a b c", "a b c"},
         {"c", "c", "c", "c"}},
        {"a thrower destroys an earlier one first", "c", 2, 0, {"a b c d", "a b c d", "a b c d", "b c d"},
         {"c", "c", "c", "c"}},
    };
    for (const Case& c : cases)
    {
        std::vector<MonoBehaviour*> behaviours;
        std::vector<Actor*> actors;
        for (const char* name : {"a", "b", "c", "d"})
        {
            behaviours.push_back(&AddScript(&Actor::StaticScriptClass()));
            actors.push_back(static_cast<Actor*>(behaviours.back()->GetInstance().Get()));
            // Stops the test if the script was not bound, since the name and the throw switch are
            // written through this pointer next.
            ASSERT_NE(nullptr, actors.back());
            actors.back()->name = name;
            // A one-letter search: with throwers "acd", the name "c" is found and "b" is not.
            actors.back()->throws = std::string(c.throwers).find(name) != std::string::npos;
        }
        TakeTrace();
        // Drops whatever adding the four components logged, so the first pass is compared with its
        // own messages only.
        entries.clear();
        std::vector<ScriptManagerTest::LoggedEntry> firstStarted;
        for (int pass = 0; pass < 4; ++pass)
        {
            // The pass index counts from 0, so this arms the destroyer just before the third pass.
            // Arming it at creation would destroy the target in the first.
            if (pass == 2 && c.destroyer >= 0)
                actors[c.destroyer]->destroys = behaviours[c.destroyed];
            GetBehaviourManager().Update();
            EXPECT_EQ(c.passes[pass], TakeTrace()) << c.name << ", pass " << pass;
            std::string expected;
            // Turns the letters into whole messages: "ab" becomes "InvalidOperationException: a
            // failed|InvalidOperationException: b failed".
            for (const char* name = c.logged[pass]; *name != 0; ++name)
                expected += std::string(expected.empty() ? "" : "|") + "InvalidOperationException: " + *name + " failed";
            std::string logged;
            for (const ScriptManagerTest::LoggedEntry& entry : entries)
                logged += (logged.empty() ? "" : "|") + entry.message;
            // The joined strings cover every logged entry, so an extra message, a missing one or a
            // changed order fails here.
            EXPECT_EQ(expected, logged) << c.name << ", pass " << pass;
            // What a started behaviour's throw logs is the same whichever
            // pass it comes from.
            if (pass == 1)
                firstStarted = entries;
            else if (pass > 1)
                for (size_t i = 0; i < entries.size() && i < firstStarted.size(); ++i)
                    if (entries[i].message == firstStarted[i].message)
                    {
                        // Entries are matched by position and compared only when their messages
                        // agree, because a destroyed thrower can shorten the list. In the "ab"
                        // case, the third pass logs only a, which is compared with a's entry from
                        // the second pass.
                        EXPECT_EQ(firstStarted[i].stackTrace, entries[i].stackTrace) << c.name << ", pass " << pass;
                        EXPECT_EQ(firstStarted[i].type, entries[i].type) << c.name << ", pass " << pass;
                    }
            // Emptied after the copy into firstStarted, so each pass starts with an empty log.
            entries.clear();
        }
        // The script manager stays: only the case's game objects go.
        for (int i = 0; i < 4; ++i)
            if (c.destroyer < 0 || i != c.destroyed)
                Vexel::DestroyObjectHighLevel(&behaviours[i]->GetGameObject());
        TakeTrace();
    }
}

// The helper has already run the whole destruction, so calling WillDestroyComponent again stands
// in for a nested destroy. It must log the refusal once and must not run OnDestroy a second time.
TEST_F(MonoBehaviourLifecycleTest, ASecondDestroyFromInsideDestructionIsRefused)
{
    MonoBehaviour& behaviour = AddScript(LifecycleClass());
    Destroy(behaviour);
    TakeTrace();
    behaviour.WillDestroyComponent();
    EXPECT_EQ("", TakeTrace());
    EXPECT_EQ(1, CountMessage(
                     "DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour"));
}

TEST_F(MonoBehaviourLifecycleTest, BindingProblemsAreReportedAndNothingIsCalled)
{
    struct Case
    {
        const char* name;
        ScriptingClassPtr klass;
        const char* message;
    };
    const Case cases[] = {
        {"no class", nullptr, "The referenced script on this Behaviour is missing!"},
        {"not a behaviour", &ScriptManagerTest::NotAScript::StaticScriptClass(),
         "The class named 'Tests.NotAScript' is not derived from MonoBehaviour or ScriptableObject!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared in each round so that the expected count of 1 belongs to this case alone.
        entries.clear();
        MonoBehaviour& behaviour = AddScript(c.klass);
        // A whole frame runs after the failed binding, so the single message also shows that the
        // problem is not reported again by each pass.
        Frame();
        EXPECT_EQ("S| F| U| L| E|", TakeTrace());
        EXPECT_FALSE(behaviour.GetInstance());
        EXPECT_EQ(1, CountMessage(c.message));
    }
}

TEST_F(MonoBehaviourLifecycleTest, ABoundComponentIsItsInstancesEngineObject)
{
    MonoBehaviour& behaviour = AddScript(LifecycleClass());
    ScriptingObjectPtr instance = behaviour.GetInstance();
    ASSERT_TRUE(instance);
    EXPECT_EQ(&Lifecycle::StaticScriptClass(), &instance->GetScriptClass());
    // The link is checked both ways: from the instance to the component here, and from the
    // component to the instance in the next check.
    EXPECT_EQ(&behaviour, Scripting::GetCachedPtrFromScriptingWrapper(instance));
    EXPECT_EQ(instance.Get(), Scripting::GetScriptComponentInstance(behaviour).Get());
    EXPECT_EQ(kScriptTypeMonoBehaviourDerived, behaviour.GetScriptType());
    // The full name joins the namespace given at registration, "Tests", to the class name with a
    // dot.
    EXPECT_EQ("Tests.Lifecycle", behaviour.GetScriptFullClassName());
    EXPECT_EQ("Lifecycle", behaviour.GetScriptClassName());
}

TEST_F(MonoBehaviourLifecycleTest, TheScriptReferenceIsSerialized)
{
    MonoScript& script = *NewObject<MonoScript>();
    MonoBehaviour& written = *NewObject<MonoBehaviour>();
    written.SetScript(PPtr<MonoScript>(&script));
    EXPECT_EQ(script.GetInstanceID(), written.GetScript().GetInstanceID());

    // One Transfer function serves both directions, and the stream type decides whether it writes
    // or reads. The reader works on the writer's buffer, so the writer has to outlive it.
    MemoryBinaryWrite writer;
    written.Transfer(writer);
    MonoBehaviour& read = *NewObject<MonoBehaviour>();
    MemoryBinaryRead reader(writer.buffer);
    read.Transfer(reader);
    // Instance ids are compared, so this holds only if the reference read back leads to the same
    // script asset.
    EXPECT_EQ(script.GetInstanceID(), read.GetScript().GetInstanceID());
}

TEST_F(MonoBehaviourLifecycleTest, AComponentBoundThroughItsScriptAssetTakesTheAssetsExecutionOrder)
{
    // Bound by class while the class has no script asset yet (once it has
    // one, binding by class goes through the asset).
    MonoBehaviour& unbound = AddScript(LifecycleClass(), false);
    MonoScript& script = *NewObject<MonoScript>();
    script.Init(LifecycleClass());
    script.Rebuild(LifecycleClass());
    // The reader hands over -40 for the int32_t field "m_ExecutionOrder" and leaves the other
    // fields as they are, so the asset keeps the class that Init and Rebuild gave it.
    ExecutionOrderReader reader{-40};
    script.Transfer(reader);

    // Added with no class and inactive, so the binding can come only from SetScript on the next
    // line and nothing wakes before the order is checked.
    MonoBehaviour& bound = AddScript(nullptr, false);
    bound.SetScript(PPtr<MonoScript>(&script));
    EXPECT_EQ(LifecycleClass(), bound.GetClass());
    EXPECT_EQ(-40, GetScriptExecutionOrder(bound.GetInstanceID()));
    // The component bound by class, before the asset existed, keeps the default order 0 although
    // both have the same script class.
    EXPECT_EQ(0, GetScriptExecutionOrder(unbound.GetInstanceID()));

    bound.GetGameObjectPtr()->Activate();
    EXPECT_EQ("Awake OnEnable", TakeTrace());
}

TEST_F(MonoBehaviourLifecycleTest, ComponentMessagesReachTheScriptWithTheirArgument)
{
    struct Case
    {
        const char* name;
        const MessageIdentifier* message;
        std::function<void(MessageData&)> fill;
        bool enabled;
        const char* trace;
    };
    const Case cases[] = {
        {"no argument", &kBecameVisible, [](MessageData&) {}, true, "OnBecameVisible"},
        {"sent to disabled components too", &kBecameVisible, [](MessageData&) {}, false, "OnBecameVisible"},
        {"only to enabled components", &kOnWillRenderObject, [](MessageData&) {}, false, ""},
        {"to an enabled component", &kOnWillRenderObject, [](MessageData&) {}, true, "OnWillRenderObject"},
        {"int", &kLevelWasLoaded, [](MessageData& d) { d.SetInt(3); }, true, "OnLevelWasLoaded(3)"},
        {"float", &kJointBreak, [](MessageData& d) { d.SetFloat(2.5f); }, true, "OnJointBreak(2.500000)"},
        {"a returned enumerator runs as a coroutine", &kTransformParentChanged, [](MessageData&) {}, true,
         "parent0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoBehaviour& behaviour = AddScript(&Listener::StaticScriptClass(), true, c.enabled);
        MessageData data;
        c.fill(data);
        // Asks whether the class has the method, not whether the component would receive the
        // message now: it is true even in the row where a disabled component gets no
        // OnWillRenderObject.
        EXPECT_TRUE(MonoBehaviour::CanHandleNotifications(static_cast<Object*>(&behaviour), c.message->messageID, data));
        SendMessageDirect(behaviour, *c.message, data);
        // Listener has no Awake or OnEnable, so the trace holds the message alone. The enumerator
        // row gives only "parent0" because the coroutine runs as far as its first yield and no
        // frame follows to resume it.
        EXPECT_EQ(c.trace, TakeTrace());
    }
    // A class without the method cannot handle the message.
    MonoBehaviour& other = AddScript(LifecycleClass());
    MessageData none;
    EXPECT_FALSE(MonoBehaviour::CanHandleNotifications(static_cast<Object*>(&other), kBecameVisible.messageID, none));
}

TEST_F(MonoBehaviourLifecycleTest, AScriptObjectArgumentOfTheWrongClassIsRefused)
{
    MonoBehaviour& behaviour = AddScript(&Listener::StaticScriptClass());
    struct Case
    {
        ScriptingObjectPtr argument;
        const char* trace;
        int errors;
    };
    const Case cases[] = {
        {vx::New<ScriptManagerTest::ScriptCollision>(), "OnControllerColliderHit", 0},
        {vx::New<ScriptManagerTest::ScriptRenderTexture>(), "", 1},
    };
    for (const Case& c : cases)
    {
        entries.clear();
        MessageData data;
        data.SetScriptObject(Scripting::ToEngineWrapper(c.argument));
        SendMessageDirect(behaviour, kControllerColliderHit, data);
        EXPECT_EQ(c.trace, TakeTrace());
        // The same text is counted in both rows, 0 times for the right class and once for the
        // wrong one. With the empty trace, this shows that a mismatch is reported instead of being
        // passed to the script.
        EXPECT_EQ(c.errors, CountMessage("OnControllerColliderHit couldn't be called because the expected parameter "
                                         "Collision doesn't match RenderTexture."));
    }
}
TEST_F(MonoBehaviourLifecycleTest, A2DCollisionMessageReachesTheScriptAsItsSidesValue)
{
    MonoBehaviour& behaviour = AddScript(&Collision2DListener::StaticScriptClass());
    TakeTrace();
    Collision2D record;
    record.relativeVelocity = Vector2f(5.0f, -1.0f);
    for (bool swapped : {false, true})
    {
        record.swapped = swapped;
        MessageData data;
        // Only the address of the local record is stored, so the record has to stay alive until
        // the message has been sent.
        data.SetPointer(&record, kMessageParamCollision2D);
        SendMessageDirect(behaviour, kCollisionEnter2D, data);
    }
    // Side A's receivers see the velocity turned round.
    EXPECT_EQ("OnCollisionEnter2D(5.000000) OnCollisionEnter2D(-5.000000)", TakeTrace());
    // A message without its record reaches nobody.
    MessageData none;
    // The parameter type is still the right one and only the pointer is null, so it is the missing
    // record that stops the message.
    none.SetPointer(nullptr, kMessageParamCollision2D);
    SendMessageDirect(behaviour, kCollisionEnter2D, none);
    EXPECT_EQ("", TakeTrace());
}

// The animation system wakes an object whose values it wrote with mode 16.
TEST_F(MonoBehaviourLifecycleTest, AppliedAnimationValuesReachAnActiveGameObjectsScript)
{
    const AwakeFromLoadMode applied = static_cast<AwakeFromLoadMode>(16);
    MonoBehaviour& behaviour = AddScript(&AnimatedLifecycle::StaticScriptClass());
    TakeTrace();
    behaviour.AwakeFromLoad(applied);
    EXPECT_EQ("Applied", TakeTrace());
    // A default wake of a component that is already awake notes nothing, so the callback depends
    // on the mode and not on waking as such.
    behaviour.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ("", TakeTrace());
    // A disabled component is told too; one on an inactive game object is not.
    behaviour.SetEnabled(false);
    EXPECT_EQ("OnDisable", TakeTrace());
    behaviour.AwakeFromLoad(applied);
    EXPECT_EQ("Applied", TakeTrace());
    behaviour.GetGameObjectPtr()->Deactivate(Vexel::kNormalDeactivate);
    behaviour.AwakeFromLoad(applied);
    EXPECT_EQ("", TakeTrace());
    // A script without the callback wakes as before.
    MonoBehaviour& plain = AddScript(LifecycleClass());
    TakeTrace();
    plain.AwakeFromLoad(applied);
    EXPECT_EQ("", TakeTrace());
    // The wake must still do its usual work when there is no callback to call, so the component
    // has to remain in its manager's list.
    EXPECT_TRUE(plain.IsAddedToManager());
}

TEST_F(MonoBehaviourLifecycleTest, AScriptDestroyingItselfWhenValuesAreAppliedEndsItsWaking)
{
    MonoBehaviour& behaviour = AddScript(&SelfDestroyingOnApply::StaticScriptClass());
    SelfDestroyingOnApply::owner = &behaviour;
    // Kept from before the wake, because the component is destroyed during it and can then be
    // looked up only by id.
    const int id = behaviour.GetInstanceID();
    TakeTrace();
    behaviour.AwakeFromLoad(static_cast<AwakeFromLoadMode>(16));
    EXPECT_EQ("Applied OnDisable OnDestroy", TakeTrace());
    EXPECT_EQ(nullptr, ::Object::IDToPointerNoThreadCheck(id));
}

// A value curve of binding type 24 on a script component switches it on
// and off the way SetEnabled does.
TEST_F(MonoBehaviourLifecycleTest, AnAnimatedEnabledValueSwitchesTheComponent)
{
    using namespace VexelEngine::Animation;
    IAnimationBinding* binding = GetGenericAnimationBindingCache().FindIAnimationBinding(MonoBehaviour::kClassID, 24);
    ASSERT_NE(nullptr, binding);
    EXPECT_EQ(GetMonoBehaviourAnimationBinding(), binding);
    GenericBinding generic;
    // The same name is refused with true and accepted with false below, so the flag alone decides
    // here. The next two calls show that another property is refused and that letter case counts.
    EXPECT_FALSE(binding->GenerateBinding("m_Enabled", true, generic));
    EXPECT_FALSE(binding->GenerateBinding("m_Name", false, generic));
    EXPECT_FALSE(binding->GenerateBinding("m_enabled", false, generic));
    ASSERT_TRUE(binding->GenerateBinding("m_Enabled", false, generic));
    EXPECT_EQ(kMonoBehaviourEnabledAttribute, generic.attribute);

    MonoBehaviour& behaviour = AddScript(LifecycleClass());
    // Lets Start run beforehand, so the rows below can show only OnEnable and OnDisable.
    Frame();
    TakeTrace();
    BoundCurve bound;
    bound.targetObject = &behaviour;
    bound.customBinding = binding;
    bound.targetType = 24;
    EXPECT_EQ(kBindBoolValue, binding->BindValue(behaviour, generic, bound));
    EXPECT_EQ(1.0f, binding->GetFloatValue(bound));
    struct Case
    {
        float value;
        bool enabled;
        const char* trace;
    };
    // The rows build on each other: each starts from the state the row before it left. That is why
    // 0.75 and NaN have empty traces, the component being already on for the first and already off
    // for the second. The sign does not matter and tiny values count as zero: -0.5 switches on,
    // while 0.0005 and -0.0005 switch off.
    const Case cases[] = {
        {0.0f, false, "OnDisable"},
        {1.0f, true, "OnEnable"},
        {0.0005f, false, "OnDisable"},
        {-0.5f, true, "OnEnable"},
        {0.75f, true, ""},
        {-0.0005f, false, "OnDisable"},
        {std::nanf(""), false, ""},
        {std::numeric_limits<float>::infinity(), true, "OnEnable"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        binding->SetFloatValue(bound, c.value);
        EXPECT_EQ(c.enabled, behaviour.GetEnabled());
        // What is read back is the switch, not the number written: after 0.75 it gives 1.
        EXPECT_EQ(c.enabled ? 1.0f : 0.0f, binding->GetFloatValue(bound));
        EXPECT_EQ(c.trace, TakeTrace());
    }
    // Reference curves and other attributes bind nothing; nor does another class.
    GenericBinding reference = generic;
    // Changed on a copy, so that generic stays valid for the checks after it.
    reference.isPPtrCurve = true;
    EXPECT_EQ(kUnbound, binding->BindValue(behaviour, reference, bound));
    GenericBinding other = generic;
    other.attribute = generic.attribute + 1;
    EXPECT_EQ(kUnbound, binding->BindValue(behaviour, other, bound));
    // The binding description is the valid one; only the target differs, a game object instead of
    // a script component.
    EXPECT_EQ(kUnbound, binding->BindValue(*behaviour.GetGameObjectPtr(), generic, bound));
    EXPECT_EQ(0, binding->GetPPtrValue(bound));
}
}  // namespace file_Runtime_Scripting_MonoBehaviourTests
