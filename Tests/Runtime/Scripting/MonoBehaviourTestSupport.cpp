// The script classes and frame driver of the script-component tests.
#include "Tests/Runtime/Scripting/MonoBehaviourTestSupport.h"

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Tests/Runtime/Scripting/BehaviourServices.h"

namespace MonoBehaviourTest
{
// The string is a function-local static, built at the first call, so it exists whenever a script
// first notes something. All tests share it, which is why the fixture clears it in both SetUp and
// TearDown.
std::string& Trace()
{
    static std::string trace;
    return trace;
}

void Note(const std::string& word)
{
    // The space goes in only between words: noting "A" and then "B" gives "A B", with nothing
    // before or after to allow for in an expected string.
    if (!Trace().empty())
        Trace() += ' ';
    Trace() += word;
}

void ThrowingAwake::Awake()
{
    // Noted before the throw, so the trace proves the call was made. The exclamation mark tells
    // this word from the plain "Awake" of Lifecycle.
    Note("Awake!");
    vx::InvalidOperationException(vx::String("awake failed")).Throw();
}

void ThrowingUpdate::Update()
{
    Note("Update!");
    vx::InvalidOperationException(vx::String("update failed")).Throw();
}

// One note stands on each side of the yield, so a trace shows whether the coroutine only began or
// was also resumed.
vx::Enumerator Strider::Start()
{
    Note("Start0");
    co_yield nullptr;
    Note("Start1");
}

vx::Enumerator Strider::Walk()
{
    Note("Walk0");
    co_yield vx::New<VexelEngine::WaitForEndOfFrame>();
    Note("Walk1");
}

vx::Enumerator Listener::OnTransformParentChanged()
{
    Note("parent0");
    co_yield nullptr;
    Note("parent1");
}

// The arguments are taken by value so that the coroutine keeps its own copies. It resumes after
// the caller's full expression has ended, when references to temporaries would dangle. Steps("a",
// 2, YieldNothing) notes "a0", "a1" and "aend"; with zero steps it notes only "aend".
vx::Enumerator Steps(std::string name, int steps, std::function<vx::Ref<vx::ScriptObject>(int)> yield)
{
    for (int step = 0; step < steps; ++step)
    {
        Note(name + std::to_string(step));
        co_yield yield(step);
    }
    Note(name + "end");
}

vx::Ref<vx::ScriptObject> YieldNothing(int) { return vx::Ref<vx::ScriptObject>(); }

VX_REGISTER_CLASS(Lifecycle, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Awake);
    VX_METHOD(OnEnable);
    VX_METHOD(Start);
    VX_METHOD(FixedUpdate);
    VX_METHOD(Update);
    VX_METHOD(LateUpdate);
    VX_METHOD(OnDisable);
    VX_METHOD(OnDestroy);
}
VX_REGISTER_CLASS(Listener, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(OnBecameVisible);
    VX_METHOD(OnWillRenderObject);
    VX_METHOD(OnLevelWasLoaded);
    VX_METHOD(OnJointBreak);
    VX_METHOD(OnControllerColliderHit);
    VX_METHOD(OnTransformParentChanged);
}
// Only the overriding Awake is listed. The other callbacks come from Lifecycle, as the "OnDisable"
// after a failed Awake shows.
VX_REGISTER_CLASS(ThrowingAwake, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Awake);
}
VX_REGISTER_CLASS(ThrowingUpdate, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Update);
}
VX_REGISTER_CLASS(Strider, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Start);
    VX_METHOD(Walk);
}

void MonoBehaviourFixture::RegisterTestClasses()
{
    // The script component itself is one of the engine's classes.
    ScriptManagerFixture::RegisterTestClasses();
    RegisterInitializeClassCallback(FakeGameClock::kClassID, &FakeGameClock::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

void MonoBehaviourFixture::SetUp()
{
    Trace().clear();
    ScriptManagerFixture::SetUp();
    // The script handles of coroutines reach the engine through the native
    // functions, as after start-up.
    StartBehaviourServices(clock, delayedCalls);
    // Cleared last, so messages logged during set-up do not count in a test's message checks.
    entries.clear();
}

void MonoBehaviourFixture::TearDown()
{
    ScriptManagerFixture::TearDown();
    Scripting::UninstallScriptingWrapperHooks();
    // Cleared after the base teardown, so words noted while the scene is taken down do not reach
    // the next test.
    Trace().clear();
}

// The class and the enabled flag are set before the component joins the game object and before
// activation, because activation is what wakes the script. Setting them later would change which
// callbacks the first trace holds.
MonoBehaviour& MonoBehaviourFixture::AddScript(ScriptingClassPtr klass, bool activate, bool enabled)
{
    Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
    go.SetName("Horse");
    MonoBehaviour& behaviour = *NewObject<MonoBehaviour>();
    behaviour.SetClass(klass);
    behaviour.SetEnabled(enabled);
    go.AddComponentInternal(&behaviour);
    if (activate)
        go.Activate();
    return behaviour;
}

// The clock moves once per frame, by dt, however many fixed steps run. With the defaults and no
// scripts the trace is "S| F| U| L| E|"; with fixedSteps 2 the "F|" appears twice, with 0 not at
// all.
void MonoBehaviourFixture::Frame(double dt, int fixedSteps)
{
    ++clock->frame;
    clock->time += dt;
    Note("S|");
    delayedCalls->Update(DelayedCallManager::kRunStartupFrame);
    for (int step = 0; step < fixedSteps; ++step)
    {
        GetFixedBehaviourManager().Update();
        Note("F|");
        delayedCalls->Update(DelayedCallManager::kRunFixedFrameRate);
    }
    GetBehaviourManager().Update();
    Note("U|");
    delayedCalls->Update(DelayedCallManager::kRunDynamicFrameRate);
    GetLateBehaviourManager().Update();
    Note("L|");
    // The dynamic-rate calls get a second pass here, after the late updates; the "U|" and "L|"
    // markers tell the two passes apart.
    delayedCalls->Update(DelayedCallManager::kRunDynamicFrameRate);
    Note("E|");
    delayedCalls->Update(DelayedCallManager::kEndOfFrame);
}

// Deactivating first is what puts OnDisable ahead of OnDestroy in the trace.
void MonoBehaviourFixture::Destroy(MonoBehaviour& behaviour)
{
    behaviour.Deactivate(Vexel::kNormalDeactivate);
    behaviour.WillDestroyComponent();
}

ScriptingObjectPtr MonoBehaviourFixture::Start(MonoBehaviour& behaviour, vx::Enumerator enumerator)
{
    return behaviour.StartCoroutineManaged2(enumerator.Object());
}

std::string MonoBehaviourFixture::TakeTrace()
{
    // Copied before clearing, so each check sees only what happened since the last take.
    std::string trace = Trace();
    Trace().clear();
    return trace;
}
}
