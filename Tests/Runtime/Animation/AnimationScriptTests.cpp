// The legacy animation's script classes through their registered native
// functions: plays and queries by name, state setters, enumeration, the
// event records and curves scripts make.
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Animation/AnimationBindings.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Animation_AnimationScriptTests
{
using namespace AnimationTest;
using VexelEngine::AnimationComponent;

namespace
{
// Holds one component from both sides: tests act through the script wrapper and read the outcome
// from the native object, or the reverse. That checks that the bound functions reach the native
// state and do not merely return something plausible.
class AnimationScriptTest : public AnimationFixture
{
protected:
    void SetUp() override
    {
        // The override replaces the base set-up, so the base has to be called, and first: the
        // lines below already build on the fixture.
        AnimationFixture::SetUp();
        walk = &NewClip("Walk", AnimationState::kWrapLoop);
        // Keys at 0 and 1 make the clip one second long. The stop times and loop positions tested
        // below depend on that length.
        walk->GetPositionCurves().push_back(PositionCurve("", {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(1, 0, 0)}}));
        Awake(*walk);
        AnimationClip& trot = NewClip("Trot", AnimationState::kWrapLoop);
        AnimationClip& mecanim = NewClip("Mecanim");
        // The type is set before the component is built from the clips, so this clip is passed
        // over when states are made: three clips go in, two states come out.
        mecanim.SetAnimationType(AnimationClip::kHumanoid);
        native = &NewAnimated("Horse", {walk, &trot, &mecanim});
        script = vx::RefCast<AnimationComponent>(Scripting::ScriptingWrapperFor(native));
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use the wrapper without checking it again.
        ASSERT_TRUE(script);
        clock->time = 0.0;
    }

    // Runs the call and hands back the message of the script exception it raised, or an empty
    // string if none was raised. Comparing with a non-empty message therefore also proves that the
    // call threw. Exceptions of other types pass through and fail the test.
    template <class F>
    std::string Raised(F&& f)
    {
        try
        {
            f();
        }
        catch (const vx::Exception& e)
        {
            return e.GetMessage().ToUTF8();
        }
        return "";
    }

    AnimationClip* walk = nullptr;
    Animation* native = nullptr;
    // This reference does not keep the native component alive. Once that is destroyed, the wrapper
    // remains and its calls raise.
    vx::Ref<AnimationComponent> script;
};
}

TEST_F(AnimationScriptTest, PlayCrossFadeStopAndQueries)
{
    EXPECT_TRUE(script->Play(vx::String("Walk")));
    EXPECT_TRUE(script->IsPlaying(vx::String("Walk")));
    // An unknown name still returns true. The miss shows only as one console message, and Walk,
    // already playing, stays enabled.
    EXPECT_TRUE(script->Play(vx::String("Gallop")));
    EXPECT_EQ(1, console.Count("The animation state Gallop could not be played because it couldn't be found!"));
    EXPECT_TRUE(native->GetState("Walk")->IsEnabled());
    script->CrossFade(vx::String("Trot"), 0.3f);
    EXPECT_TRUE(native->GetState("Walk")->IsFading());
    // The length given to the cross-fade is kept on the state faded to, as its own fade-out
    // length.
    EXPECT_NEAR(0.3f, native->GetState("Trot")->GetFadeOutLength(), 1e-6f);
    script->Stop();
    EXPECT_FALSE(script->IsPlaying(vx::String("Trot")));
    // Asking about a name that has no state is not an error; the answer is simply false.
    EXPECT_FALSE(script->IsPlaying(vx::String("Gallop")));
    script->SyncLayer(0);
    // Syncing the same layer twice leaves a single entry.
    script->SyncLayer(0);
    EXPECT_EQ(1u, native->GetSyncedLayers().size());
}

TEST_F(AnimationScriptTest, StatesByNameIndexAndEnumeration)
{
    // The humanoid clip has no state.
    EXPECT_EQ(2, script->GetStateCount());
    vx::Ref<VexelEngine::AnimationState> walkState = script->get_Item(vx::String("Walk"));
    ASSERT_TRUE(walkState);
    // Looked up by name or by index, one native state yields the same script object, so scripts
    // can compare references.
    EXPECT_EQ(walkState.Get(), script->GetStateAtIndex(0).Get());
    // State names are case-sensitive: "walk" does not find "Walk", and the result is null, not an
    // exception.
    EXPECT_FALSE(script->GetState(vx::String("walk")));
    // With two states the valid indices are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ("Animation State out of bounds!", Raised([&] { script->GetStateAtIndex(2); }));
    EXPECT_EQ("Animation State out of bounds!", Raised([&] { script->GetStateAtIndex(-1); }));
    vx::Ref<VexelEngine::AnimationEnumerator> states = script->GetEnumerator();
    // The enumerator starts before the first state, so reading it raises until MoveNext has been
    // called once.
    EXPECT_EQ("Animation State out of bounds!", Raised([&] { states->get_Current(); }));
    int count = 0;
    while (states->MoveNext())
    {
        EXPECT_TRUE(states->get_Current());
        ++count;
    }
    EXPECT_EQ(2, count);

    walkState->set_speed(-2.0f);
    EXPECT_EQ(-2.0f, native->GetState("Walk")->GetSpeed());
    // A looping state has no end to reach. Played backwards, its stop time lies at minus infinity.
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), native->GetState("Walk")->GetStopTime());
    walkState->set_wrapMode(VexelEngine::WrapMode_Once);
    // Played once and backwards, the state ends at the start of the clip's range, 0, and not at
    // its end, 1.
    EXPECT_EQ(0.0f, native->GetState("Walk")->GetStopTime());

    // A queued clone shows in the count; once deleted, its script object's
    // setters raise.
    script->Play(vx::String("Walk"), static_cast<VexelEngine::PlayMode>(1));
    EXPECT_EQ(3, script->GetStateCount());
    // The clone comes after the two states made from clips, so it sits at index 2.
    vx::Ref<VexelEngine::AnimationState> clone = script->GetStateAtIndex(2);
    ASSERT_TRUE(clone);
    native->GetState("Walk")->Stop();
    FrameAt(0.1);
    // While the clone lives its setters work, which shows that the exception below comes from its
    // deletion.
    clone->set_speed(1.0f);
    FrameAt(2.0);
    FrameAt(2.1);
    EXPECT_EQ(2, script->GetStateCount());
    EXPECT_EQ("GetRef", Raised([&] { clone->set_speed(1.0f); }));
}

TEST_F(AnimationScriptTest, ADestroyedComponentRaisesNullReference)
{
    // Fetched before the destruction, because afterwards the component can no longer be asked for
    // it.
    vx::Ref<VexelEngine::AnimationState> state = script->GetState(vx::String("Walk"));
    Vexel::DestroyObjectHighLevel(&native->GetGameObject());
    EXPECT_THROW(script->Play(vx::String("Walk")), vx::NullReferenceException);
    EXPECT_THROW(script->GetStateCount(), vx::NullReferenceException);
    EXPECT_EQ("GetRef", Raised([&] { state->set_wrapMode(VexelEngine::WrapMode_Loop); }));
}

TEST_F(AnimationScriptTest, EventRecordsMadeByScripts)
{
    vx::Ref<VexelEngine::AnimationEvent> event = vx::New<VexelEngine::AnimationEvent>();
    // Construct is what gives the object its native record. The object made without it at the end
    // of this test raises on every access tried.
    event->Construct();
    EXPECT_EQ(0, event->get_messageOptions());
    EXPECT_FALSE(event->get_animationState());
    event->set_stringParameter(vx::String("canter"));
    // The data and stringParameter accessors share one string, so a value written through either
    // is read back through the other.
    EXPECT_EQ("canter", event->get_data().ToUTF8());
    event->set_data(vx::String("gallop"));
    EXPECT_EQ("gallop", event->get_stringParameter().ToUTF8());
    event->set_functionName(vx::String("Step"));
    EXPECT_EQ("Step", event->get_functionName().ToUTF8());
    event->set_time(0.5f);
    event->set_floatParameter(1.25f);
    event->set_intParameter(-4);
    event->set_messageOptions(7);
    EXPECT_EQ(0.5f, event->get_time());
    EXPECT_EQ(1.25f, event->get_floatParameter());
    EXPECT_EQ(-4, event->get_intParameter());
    EXPECT_EQ(7, event->get_messageOptions());
    event->set_objectReferenceParameter(vx::RefCast<VexelEngine::Object>(Scripting::ScriptingWrapperFor(walk)));
    // The record refers to the object by instance ID, and null is stored as ID 0.
    EXPECT_EQ(walk->GetInstanceID(), event->m_Ptr->objectReferenceParameter.GetInstanceID());
    EXPECT_TRUE(event->get_objectReferenceParameter());
    event->set_objectReferenceParameter(nullptr);
    EXPECT_EQ(0, event->m_Ptr->objectReferenceParameter.GetInstanceID());
    EXPECT_FALSE(event->get_objectReferenceParameter());

    vx::Ref<VexelEngine::AnimationEvent> detached = vx::New<VexelEngine::AnimationEvent>();
    EXPECT_EQ("Animation Event is out of scope", Raised([&] { detached->get_time(); }));
    EXPECT_EQ("Animation Event is out of scope", Raised([&] { detached->set_data(vx::String("x")); }));
}

TEST_F(AnimationScriptTest, EventFunctionsSeeTheirStateThroughTheEvent)
{
    AnimationClip& clip = NewClip("Buck", AnimationState::kWrapOnce);
    clip.GetPositionCurves().push_back(PositionCurve("", {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(1, 0, 0)}}));
    clip.GetEvents().push_back(MakeEvent(0.5f, "Inspect"));
    Awake(clip);
    Animation& animation = NewAnimated("Bronco", {&clip});
    AddScript(animation.GetGameObject(), &EventReceiver::StaticScriptClass());
    animation.Play("Buck", Animation::kStopSameLayer);
    // The step from 0 to 0.6 crosses the event at 0.5 but stays short of the clip's end at 1, so
    // the event fires once.
    FrameAt(0.6);
    ASSERT_TRUE(EventReceiver::LastEvent());
    // During the call the event named the state that fired it.
    EXPECT_EQ("Inspect(Inspect,0.5,state)", Trace());
    // The clip's own event has no sender outside the call.
    EXPECT_EQ(nullptr, clip.GetEvents()[0].stateSender);
    // After the call the event object is out of scope.
    EXPECT_EQ("Animation Event is out of scope", Raised([&] { EventReceiver::LastEvent()->get_animationState(); }));
}

TEST_F(AnimationScriptTest, AnEventRecordDestroyedByItsScriptIsFreedOnce)
{
    vx::Ref<VexelEngine::AnimationEvent> event = vx::New<VexelEngine::AnimationEvent>();
    event->Construct();
    event->set_functionName(vx::String("Step"));
    // Made again, the object holds a fresh record alone.
    for (int i = 0; i < 3; ++i)
    {
        // Creating again replaces the record: the name set in the previous round reads back empty.
        event->Create();
        EXPECT_EQ("", event->get_functionName().ToUTF8());
        event->set_functionName(vx::String("Step"));
    }
    event->Destroy();
    // The record is gone: the object is out of scope, as one never made.
    EXPECT_EQ(nullptr, event->m_Ptr);
    EXPECT_EQ("Animation Event is out of scope", Raised([&] { event->get_time(); }));
    // Destroying a second time finds a null pointer and does nothing.
    event->Destroy();
    // The finalizer has nothing left to free.
    event = nullptr;
}

TEST_F(AnimationScriptTest, AnEventFunctionThatDestroysItsEventLeavesTheClipsEvent)
{
    AnimationClip& clip = NewClip("Shy", AnimationState::kWrapLoop);
    clip.GetPositionCurves().push_back(PositionCurve("", {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(1, 0, 0)}}));
    clip.GetEvents() = {MakeEvent(0.25f, "Step"), MakeEvent(0.5f, "Discard")};
    Awake(clip);
    Animation& animation = NewAnimated("Colt", {&clip});
    AddScript(animation.GetGameObject(), &EventReceiver::StaticScriptClass());
    animation.Play("Shy", Animation::kStopSameLayer);
    FrameAt(0.6);
    // Time 1.6 wraps to 0.6, so the second pass crosses 0.25 and 0.5 again and both events fire
    // once more.
    FrameAt(1.6);
    // The event belongs to its clip: it stays whole and fires again on the
    // next loop.
    EXPECT_EQ("Step Discard(Discard) Step Discard(Discard)", Trace());
    ASSERT_EQ(2u, clip.GetEvents().size());
    EXPECT_EQ("Discard", clip.GetEvents()[1].functionName);
    EXPECT_EQ(0.5f, clip.GetEvents()[1].time);
}

TEST_F(AnimationScriptTest, CurvesMadeByScriptsSortTheirKeys)
{
    auto keys = vx::New<vx::Array<VexelEngine::Keyframe>>(3);
    (*keys)[0] = VexelEngine::Keyframe(2.0f, 20.0f);
    (*keys)[1] = VexelEngine::Keyframe(0.0f, 0.0f, 1.0f, 1.0f);
    (*keys)[2] = VexelEngine::Keyframe(1.0f, 10.0f);
    vx::Ref<VexelEngine::AnimationCurve> curve = vx::New<VexelEngine::AnimationCurve>();
    // The keys arrive at times 2, 0, 1 and are stored as 0, 1, 2. Slopes move with their key, so
    // the slope of 1 given to the second element ends up on key 0.
    curve->Construct(keys);
    ASSERT_NE(nullptr, curve->m_Ptr);
    ASSERT_EQ(3, curve->m_Ptr->GetKeyCount());
    EXPECT_EQ(0.0f, curve->m_Ptr->GetKey(0).time);
    EXPECT_EQ(1.0f, curve->m_Ptr->GetKey(0).outSlope);
    EXPECT_EQ(20.0f, curve->m_Ptr->GetKey(2).value);
    EXPECT_EQ(kCurveClamp, curve->m_Ptr->GetPreInfinity());
    // Beyond the last key, at time 2, the curve holds that key's value, 20.
    EXPECT_EQ(20.0f, curve->m_Ptr->Evaluate(5.0f));
    vx::Ref<VexelEngine::AnimationCurve> empty = vx::New<VexelEngine::AnimationCurve>();
    empty->Construct();
    EXPECT_EQ(0, empty->m_Ptr->GetKeyCount());
}

TEST_F(AnimationScriptTest, ACurveMadeAgainOrCleanedUpByItsScriptFreesItsKeysOnce)
{
    auto keys = vx::New<vx::Array<VexelEngine::Keyframe>>(2);
    (*keys)[0] = VexelEngine::Keyframe(0.0f, 1.0f);
    (*keys)[1] = VexelEngine::Keyframe(1.0f, 2.0f);
    vx::Ref<VexelEngine::AnimationCurve> curve = vx::New<VexelEngine::AnimationCurve>();
    curve->Construct(keys);
    // Made again, the curve holds the new keys alone.
    curve->Init(nullptr);
    // Init with null keys still makes a native curve, just an empty one. Only Cleanup leaves the
    // pointer null.
    ASSERT_NE(nullptr, curve->m_Ptr);
    EXPECT_EQ(0, curve->m_Ptr->GetKeyCount());
    curve->Cleanup();
    EXPECT_EQ(nullptr, curve->m_Ptr);
    curve->Cleanup();
    // The finalizer has nothing left to free.
    curve = nullptr;
}

TEST_F(AnimationScriptTest, ClipInstancesToScriptObjects)
{
    EXPECT_FALSE(AnimationInfo_CUSTOM_ClipInstanceToScriptingObject(0));
    EXPECT_TRUE(AnimationInfo_CUSTOM_ClipInstanceToScriptingObject(walk->GetInstanceID()));
    // This ID belongs to a live object, but to the Animation component and not a clip, so the
    // result is null, as for ID 0.
    EXPECT_FALSE(AnimationInfo_CUSTOM_ClipInstanceToScriptingObject(native->GetInstanceID()));
}
}  // namespace file_Runtime_Animation_AnimationScriptTests
