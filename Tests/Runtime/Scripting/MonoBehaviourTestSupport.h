// A scene with script components: the script manager woken over the test
// assemblies, the wrapper hooks installed, a hand-moved clock and the
// delayed-call manager, and a frame driver that runs the fixed, update and
// late passes with the delayed-call pass after each, recording a marker
// before every delayed-call pass so a trace shows where a step ran.
#pragma once

#include <functional>
#include <string>
#include <type_traits>

#include "Platform/ScriptRuntime/Enumerator.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/YieldInstructions.h"
#include "Tests/Runtime/BaseClasses/FakeGameClock.h"
#include "Tests/Runtime/Scripting/ScriptManagerTestSupport.h"

namespace MonoBehaviourTest
{
// What the scripts and coroutines of a test did, as space-separated words.
std::string& Trace();
void Note(const std::string& word);

// Records every callback it has.
class Lifecycle : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Lifecycle, ScriptManagerTest::ScriptMonoBehaviour)
    void Awake() { Note("Awake"); }
    void OnEnable() { Note("OnEnable"); }
    void Start() { Note("Start"); }
    void FixedUpdate() { Note("FixedUpdate"); }
    void Update() { Note("Update"); }
    void LateUpdate() { Note("LateUpdate"); }
    void OnDisable() { Note("OnDisable"); }
    void OnDestroy() { Note("OnDestroy"); }
};

// Answers a few component messages.
class Listener : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Listener, ScriptManagerTest::ScriptMonoBehaviour)
    void OnBecameVisible() { Note("OnBecameVisible"); }
    void OnWillRenderObject() { Note("OnWillRenderObject"); }
    void OnLevelWasLoaded(int32_t level) { Note("OnLevelWasLoaded(" + std::to_string(level) + ")"); }
    void OnJointBreak(float force) { Note("OnJointBreak(" + std::to_string(force) + ")"); }
    void OnControllerColliderHit(vx::Ref<ScriptManagerTest::ScriptCollision>) { Note("OnControllerColliderHit"); }
    vx::Enumerator OnTransformParentChanged();
};

// Awake throws after noting itself.
class ThrowingAwake : public Lifecycle
{
    VX_SCRIPT_CLASS(ThrowingAwake, Lifecycle)
    void Awake();
};

// Update throws every time.
class ThrowingUpdate : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(ThrowingUpdate, ScriptManagerTest::ScriptMonoBehaviour)
    void Update();
};

// A Start that is a coroutine, and a coroutine method started by name.
class Strider : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Strider, ScriptManagerTest::ScriptMonoBehaviour)
    vx::Enumerator Start();
    vx::Enumerator Walk();
};

// A coroutine that notes name + step number at every step and yields what
// `yield` gives for that step, `steps` times, then notes name + "end".
vx::Enumerator Steps(std::string name, int steps, std::function<vx::Ref<vx::ScriptObject>(int)> yield);
vx::Ref<vx::ScriptObject> YieldNothing(int);

// An asynchronous operation finished by hand.
class ManualOperation : public AsyncOperation
{
public:
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    bool done = false;
};

// Sets a script asset's execution order as loading would.
struct ExecutionOrderReader
{
    int32_t order;
    bool IsReading() const { return true; }
    bool IsWriting() const { return false; }
    int GetFlags() const { return 0; }
    void Align() {}
    void SetVersion(int) {}
    template <class T>
    void Transfer(T& data, const char* name, int = 0)
    {
        if constexpr (std::is_same_v<T, int32_t>)
            if (std::string(name) == "m_ExecutionOrder")
                data = order;
    }
};

class MonoBehaviourFixture : public ScriptManagerTest::ScriptManagerFixture
{
protected:
    void RegisterTestClasses() override;
    void SetUp() override;
    void TearDown() override;

    // A game object (inactive until activated) with a script component of
    // the class; disabled in its data when enabled is false.
    MonoBehaviour& AddScript(ScriptingClassPtr klass, bool activate = true, bool enabled = true);
    // One frame of dt seconds with fixedSteps fixed steps.
    void Frame(double dt = 1.0, int fixedSteps = 1);
    // Destroys the component the way the high-level destroy does.
    static void Destroy(MonoBehaviour& behaviour);
    ScriptingObjectPtr Start(MonoBehaviour& behaviour, vx::Enumerator enumerator);
    std::string TakeTrace();

    FakeGameClock* clock = nullptr;
    DelayedCallManager* delayedCalls = nullptr;
};
}
