// A scene for legacy animation tests: the object model with the engine's
// classes initialised as start-up does (animation manager, binder, the
// clip callback), script components over a test assembly, a hand-moved
// clock as the time manager, and helpers that build clips, a horse-shaped
// transform hierarchy and frames of the animation update.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "ScriptAPI/VexelEngine/Animation.h"
#include "Tests/Runtime/BaseClasses/FakeGameClock.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

namespace AnimationTest
{
// What event functions did, as space-separated words.
std::string& Trace();
void Note(const std::string& word);

// Receives animation events; what some of them do besides noting is set
// by the test.
class EventReceiver : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(EventReceiver, VexelEngine::MonoBehaviour)

    void Step();
    void Hit(float value);
    void Count(int32_t value);
    void Say(vx::String text);
    void Mode(VexelEngine::WrapMode mode);
    void Inspect(vx::Ref<VexelEngine::AnimationEvent> event);
    // Notes the event's function name, then asks its record destroyed.
    void Discard(vx::Ref<VexelEngine::AnimationEvent> event);
    void Two(float a, float b);
    void Act();
    // A coroutine: notes what its first step sees of the event and runs
    // the action, then notes its second step on the next frame.
    vx::Enumerator Gallop(vx::Ref<VexelEngine::AnimationEvent> event);

    // Run by Act with the event's receiver component.
    static std::function<void(EventReceiver&)>& Action();
    // The last AnimationEvent object an event function received.
    static vx::Ref<VexelEngine::AnimationEvent>& LastEvent();
};

// A second script on the same game object with one of the same functions.
class SecondReceiver : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(SecondReceiver, VexelEngine::MonoBehaviour)
    void Step();
};

// The state-machine classes that the player leaves out of its class list
// (controllers and avatars), for tests that play them.
void RegisterStateMachineClasses();

class AnimationFixture : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override;
    void SetUp() override;
    void TearDown() override;

    // A legacy clip with the given name and wrap mode, awoken (range known).
    AnimationClip& NewClip(const std::string& name, int wrapMode = 0);
    // Awakens a clip after its curves or events were set.
    static void Awake(AnimationClip& clip) { clip.AwakeFromLoad(kDefaultAwakeFromLoad); }
    // A game object with a transform and an Animation playing the clips.
    Animation& NewAnimated(const std::string& name, const std::vector<AnimationClip*>& clips);
    // Child game object below parent.
    Transform& AddChild(Transform& parent, const std::string& name);
    MonoBehaviour& AddScript(Vexel::GameObject& go, ScriptingClassPtr klass);

    // Moves the clock to t and runs the per-frame animation pass.
    void FrameAt(double t);

    FakeGameClock* clock = nullptr;
    DelayedCallManager* delayedCalls = nullptr;
    MonoManager* scripts = nullptr;
    ScopedLogCapture console;
};

// Curve builders.
QuaternionCurve RotationCurve(const std::string& path, std::vector<std::pair<float, Quaternionf>> keys);
Vector3Curve PositionCurve(const std::string& path, std::vector<std::pair<float, Vector3f>> keys);
FloatCurve ValueCurve(const std::string& path, int classID, const std::string& attribute,
                      std::vector<std::pair<float, float>> keys);
AnimationEvent MakeEvent(float time, const std::string& function);

inline void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
}
