// The animation test scene, its script classes and curve builders.
#include "Tests/Runtime/Animation/AnimationTestSupport.h"

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

namespace AnimationTest
{
// Gathers what event functions do into one shared trace string and builds the scene in which they
// run. The receivers' event functions append words through Note, and some also run a static action
// or keep the event they were given. SetUp clears that shared state, then brings up the object
// model, the script classes and finally the clock and delayed-call managers. Tests build clips and
// curves with the helpers here and step the animation with FrameAt, which moves the clock before
// it updates.
std::string& Trace()
{
    static std::string trace;
    return trace;
}

void Note(const std::string& word)
{
    // The space goes in front of later words only, so Step followed by Hit(2) reads "Step Hit(2)"
    // with nothing at either end.
    if (!Trace().empty())
        Trace() += ' ';
    Trace() += word;
}

namespace
{
std::string Number(float value)
{
    // std::to_string writes six decimals, so 0.5 starts as "0.500000" and ends as "0.5". For 10
    // the zeros are cut only as far as the point, leaving "10." and then "10".
    std::string text = std::to_string(value);
    while (text.size() > 1 && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}
}

void EventReceiver::Step() { Note("Step"); }
void EventReceiver::Hit(float value) { Note("Hit(" + Number(value) + ")"); }
void EventReceiver::Count(int32_t value) { Note("Count(" + std::to_string(value) + ")"); }
void EventReceiver::Say(vx::String text) { Note("Say(" + text.ToUTF8() + ")"); }
void EventReceiver::Mode(VexelEngine::WrapMode mode) { Note("Mode(" + std::to_string(int(mode)) + ")"); }
void EventReceiver::Inspect(vx::Ref<VexelEngine::AnimationEvent> event)
{
    // Holding the reference in a static lets a test look at the event after this call has
    // returned.
    LastEvent() = event;
    Note("Inspect(" + event->get_functionName().ToUTF8() + "," + Number(event->get_time()) +
         (event->get_animationState() ? ",state" : "") + ")");
}
void EventReceiver::Discard(vx::Ref<VexelEngine::AnimationEvent> event)
{
    // The name is read before Destroy, while the event's record is still there to read.
    Note("Discard(" + event->get_functionName().ToUTF8() + ")");
    event->Destroy();
}
void EventReceiver::Two(float, float) { Note("Two"); }
void EventReceiver::Act()
{
    Note("Act");
    // Calling an empty std::function throws, so a test that set no action gets only the word.
    if (Action())
        Action()(*this);
}

vx::Enumerator EventReceiver::Gallop(vx::Ref<VexelEngine::AnimationEvent> event)
{
    Note(std::string("Gallop(") + (event->get_animationState() ? "state" : "none") + ")");
    if (Action())
        Action()(*this);
    // The event is read only before this yield; the second step does not touch it.
    co_yield nullptr;
    Note("Gallop1");
}

std::function<void(EventReceiver&)>& EventReceiver::Action()
{
    // One action serves every receiver, which is why the fixture clears it before and after each
    // test.
    static std::function<void(EventReceiver&)> action;
    return action;
}

vx::Ref<VexelEngine::AnimationEvent>& EventReceiver::LastEvent()
{
    static vx::Ref<VexelEngine::AnimationEvent> last;
    return last;
}

// A word of its own shows in the trace which of the two scripts was called.
void SecondReceiver::Step() { Note("Step2"); }

// The assembly name is the one SetUp lists second for the script manager.
VX_REGISTER_CLASS(EventReceiver, "Tests", "AnimationTests.dll")
{
    VX_METHOD(Step);
    VX_METHOD(Hit);
    VX_METHOD(Count);
    VX_METHOD(Say);
    VX_METHOD(Mode);
    VX_METHOD(Inspect);
    VX_METHOD(Discard);
    VX_METHOD(Two);
    VX_METHOD(Act);
    VX_METHOD(Gallop);
}

VX_REGISTER_CLASS(SecondReceiver, "Tests", "AnimationTests.dll") { VX_METHOD(Step); }

void RegisterStateMachineClasses()
{
    RegisterAnimatorControllerClasses();
    RegisterClass_Avatar();
}

void AnimationFixture::RegisterTestClasses()
{
    // SetUp creates the clock with NewObject, so its class is registered along with the engine's.
    RegisterInitializeClassCallback(FakeGameClock::kClassID, &FakeGameClock::RegisterClass, nullptr, nullptr, nullptr);
}

void AnimationFixture::SetUp()
{
    // These statics outlive a fixture; without the reset, one test's words and action would reach
    // the next.
    Trace().clear();
    EventReceiver::Action() = nullptr;
    EventReceiver::LastEvent() = nullptr;
    ObjectModelTest::SetUp();
    Vexel::GameObject::InitializeMessageIdentifiers();
    scripts = NewObject<MonoManager>();
    scripts->m_AssemblyNames = {"VexelEngine.dll", "AnimationTests.dll"};
    scripts->AwakeFromLoad(kDefaultAwakeFromLoad);
    Scripting::InstallScriptingWrapperHooks();
    RegisterAllInternalCalls();
    Object::CallInitializeClass();
    Vexel::GameObject::InitializeMessageHandlers();
    ComponentRequirements::StaticInitialize();
    InitComponentRequirements();
    clock = NewObject<FakeGameClock>();
    SetManagerPtrInContext(ManagerContext::kTimeManager, clock);
    delayedCalls = NewObject<DelayedCallManager>();
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, delayedCalls);
}

void AnimationFixture::TearDown()
{
    // Released before the object model goes down, so that the static reference does not outlive
    // the objects it leads to.
    EventReceiver::Action() = nullptr;
    EventReceiver::LastEvent() = nullptr;
    ObjectModelTest::TearDown();
    ComponentRequirements::StaticDestroy();
    Scripting::UninstallScriptingWrapperHooks();
}

AnimationClip& AnimationFixture::NewClip(const std::string& name, int wrapMode)
{
    // The clip has no curves yet when it is awoken here, so a test that adds some calls Awake
    // again.
    AnimationClip& clip = *NewObject<AnimationClip>();
    clip.SetName(name.c_str());
    clip.SetWrapMode(wrapMode);
    Awake(clip);
    return clip;
}

Animation& AnimationFixture::NewAnimated(const std::string& name, const std::vector<AnimationClip*>& clips)
{
    Vexel::GameObject& go = Vexel::CreateGameObject(name, "Transform", "Animation", nullptr);
    Animation& animation = *go.QueryComponent<Animation>();
    // Nothing plays until the test asks for it.
    animation.SetPlayAutomatically(false);
    for (AnimationClip* clip : clips)
        animation.AddClip(clip);
    // The first clip becomes the default one; an empty list leaves the component without any.
    if (!clips.empty())
        animation.SetClip(clips[0]);
    return animation;
}

Transform& AnimationFixture::AddChild(Transform& parent, const std::string& name)
{
    Vexel::GameObject& go = Vexel::CreateGameObject(name, "Transform", nullptr);
    Transform& transform = *go.QueryComponent<Transform>();
    transform.SetParent(&parent, 0);
    return transform;
}

MonoBehaviour& AnimationFixture::AddScript(Vexel::GameObject& go, ScriptingClassPtr klass)
{
    MonoBehaviour& behaviour = *NewObject<MonoBehaviour>();
    behaviour.SetClass(klass);
    go.AddComponentInternal(&behaviour);
    return behaviour;
}

void AnimationFixture::FrameAt(double t)
{
    // t is an absolute time, not a step: two calls with 0.5 leave the clock at 0.5 but count two
    // frames.
    clock->time = t;
    ++clock->frame;
    GetAnimationManager().Update();
}

QuaternionCurve RotationCurve(const std::string& path, std::vector<std::pair<float, Quaternionf>> keys)
{
    QuaternionCurve record;
    record.path = path;
    for (const auto& key : keys)
        record.curve.GetKeys().push_back(KeyframeTpl<Quaternionf>(key.first, key.second));
    // The keys were pushed straight into the curve's array, in the caller's order, so whatever the
    // curve had cached is dropped.
    record.curve.InvalidateCache();
    return record;
}

Vector3Curve PositionCurve(const std::string& path, std::vector<std::pair<float, Vector3f>> keys)
{
    Vector3Curve record;
    record.path = path;
    for (const auto& key : keys)
        record.curve.GetKeys().push_back(KeyframeTpl<Vector3f>(key.first, key.second));
    record.curve.InvalidateCache();
    return record;
}

FloatCurve ValueCurve(const std::string& path, int classID, const std::string& attribute,
                      std::vector<std::pair<float, float>> keys)
{
    FloatCurve record;
    record.path = path;
    record.classID = classID;
    record.attribute = attribute;
    for (const auto& key : keys)
        record.curve.GetKeys().push_back(KeyframeTpl<float>(key.first, key.second));
    record.curve.InvalidateCache();
    return record;
}

AnimationEvent MakeEvent(float time, const std::string& function)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = function;
    return event;
}
}
