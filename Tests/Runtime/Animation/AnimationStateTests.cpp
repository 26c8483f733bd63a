// Animation states: wrapping, the end of Once clips and their fade-out,
// and the firing of clip events at boundaries (exactly once per crossing,
// loops, ping-pong, reverse play) including event functions that change
// the time or speed, stop the animation or destroy their own object.
#include <cmath>
#include <limits>

#include "Runtime/GameCode/DestroyDelayed.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Animation_AnimationStateTests
{
using namespace AnimationTest;

namespace
{
class AnimationEventTest : public AnimationFixture
{
protected:
    // A one-second clip with the given events, on a game object with the
    // receiver script, cross-faded to at time 0.
    Animation& Rig(int wrapMode, std::vector<AnimationEvent> events, float length = 1.0f)
    {
        AnimationClip& clip = NewClip("Clip", wrapMode);
        clip.GetPositionCurves().push_back(
            PositionCurve("", {{0.0f, Vector3f(0, 0, 0)}, {length, Vector3f(length, 0, 0)}}));
        clip.GetEvents().assign(events.begin(), events.end());
        Awake(clip);
        Animation& animation = NewAnimated("Horse", {&clip});
        receiver = &AddScript(animation.GetGameObject(), &EventReceiver::StaticScriptClass());
        clock->time = 0.0;
        animation.Play("Clip", Animation::kStopSameLayer);
        return animation;
    }
    std::string TakeTrace()
    {
        std::string trace = Trace();
        Trace().clear();
        return trace;
    }
    MonoBehaviour* receiver = nullptr;
};
}

TEST(AnimationStateWrap, WrapTimeByMode)
{
    const std::pair<float, float> range(1.0f, 3.0f);
    struct Case
    {
        int mode;
        float t;
        float wrapped;
    };
    const Case cases[] = {
        {AnimationState::kWrapLoop, 3.0f, 1.0f},       {AnimationState::kWrapLoop, 4.5f, 2.5f},
        {AnimationState::kWrapLoop, 0.5f, 2.5f},       {AnimationState::kWrapOnce, 3.0f, 3.0f},
        {AnimationState::kWrapOnce, -4.0f, 1.0f},      {AnimationState::kWrapClampForever, 9.0f, 3.0f},
        {AnimationState::kWrapPingPong, 3.5f, 2.5f},   {AnimationState::kWrapPingPong, 5.5f, 1.5f},
        {AnimationState::kWrapPingPong, 0.5f, 1.5f},   {AnimationState::kWrapDefault, 7.0f, 7.0f},
        {AnimationState::kWrapLoop, 2.0f, 2.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.wrapped, WrapTime(c.t, range, c.mode)) << c.mode << " " << c.t;
    // A clip of no length never divides by it.
    EXPECT_EQ(1.0f, WrapTime(5.0f, {1.0f, 1.0f}, AnimationState::kWrapLoop));
    EXPECT_EQ(1.0f, WrapTime(5.0f, {1.0f, 1.0f}, AnimationState::kWrapPingPong));
}

TEST_F(AnimationEventTest, EachEventFiresOncePerCrossingInOrder)
{
    Rig(AnimationState::kWrapOnce, {MakeEvent(0.0f, "Step"), MakeEvent(0.25f, "Hit"), MakeEvent(0.5f, "Count"),
                                    MakeEvent(1.0f, "Step")});
    FrameAt(0.1);
    EXPECT_EQ("Step", TakeTrace());
    FrameAt(0.25);
    EXPECT_EQ("Hit(0)", TakeTrace());
    FrameAt(0.26);
    EXPECT_EQ("", TakeTrace());
    FrameAt(0.9);
    EXPECT_EQ("Count(0)", TakeTrace());
    FrameAt(1.3);
    EXPECT_EQ("Step", TakeTrace());
    FrameAt(2.0);
    EXPECT_EQ("", TakeTrace());
}

TEST_F(AnimationEventTest, LoopsFireTheRestThenTheStartInOneUpdate)
{
    Animation& animation = Rig(AnimationState::kWrapLoop, {MakeEvent(0.0f, "Step"), MakeEvent(0.5f, "Hit"),
                                                           MakeEvent(0.9f, "Count")});
    FrameAt(0.6);
    EXPECT_EQ("Step Hit(0)", TakeTrace());
    FrameAt(1.7);
    EXPECT_EQ("Count(0) Step Hit(0)", TakeTrace());
    FrameAt(3.95);
    // A step over two whole loops fires the rest of the old loop and the
    // new one up to its time, each event once.
    EXPECT_EQ("Count(0) Step Hit(0) Count(0)", TakeTrace());
    EXPECT_NEAR(0.95f, animation.GetState("Clip")->GetWrappedTime(), 1e-5f);
}

TEST_F(AnimationEventTest, ReversePlayFiresBackwards)
{
    Animation& animation = Rig(AnimationState::kWrapLoop, {MakeEvent(0.2f, "Step"), MakeEvent(0.8f, "Hit")});
    AnimationState& state = *animation.GetState("Clip");
    state.SetTime(0.9f);
    state.SetSpeed(-1.0f);
    FrameAt(0.5);
    EXPECT_EQ("Hit(0)", TakeTrace());
    EXPECT_NEAR(0.4f, state.GetWrappedTime(), 1e-5f);
    FrameAt(1.0);
    // Past the start: the rest of this pass, then from the end backwards
    // down to 0.9, which does not reach 0.8.
    EXPECT_EQ("Step", TakeTrace());
    EXPECT_NEAR(0.9f, state.GetWrappedTime(), 1e-5f);
    FrameAt(1.2);
    EXPECT_EQ("Hit(0)", TakeTrace());
}

TEST_F(AnimationEventTest, PingPongTurnsAtBothEnds)
{
    Animation& animation = Rig(AnimationState::kWrapPingPong, {MakeEvent(0.25f, "Step"), MakeEvent(0.75f, "Hit")});
    FrameAt(0.5);
    EXPECT_EQ("Step", TakeTrace());
    FrameAt(1.5);
    // Up through 0.75, turned at the end, back down through it to 0.5.
    EXPECT_EQ("Hit(0) Hit(0)", TakeTrace());
    EXPECT_NEAR(0.5f, animation.GetState("Clip")->GetWrappedTime(), 1e-5f);
    FrameAt(2.3);
    // Down through 0.25, turned at the start, up through it to 0.3.
    EXPECT_EQ("Step Step", TakeTrace());
    EXPECT_NEAR(0.3f, animation.GetState("Clip")->GetWrappedTime(), 1e-5f);
}

TEST_F(AnimationEventTest, ArgumentsFollowTheFunctionsParameter)
{
    AnimationEvent hit = MakeEvent(0.1f, "Hit");
    hit.floatParameter = 2.5f;
    AnimationEvent count = MakeEvent(0.2f, "Count");
    count.intParameter = 7;
    AnimationEvent say = MakeEvent(0.3f, "Say");
    say.stringParameter = "neigh";
    AnimationEvent mode = MakeEvent(0.4f, "Mode");
    mode.intParameter = 4;
    AnimationEvent inspect = MakeEvent(0.5f, "Inspect");
    AnimationEvent two = MakeEvent(0.6f, "Two");
    AnimationEvent missing = MakeEvent(0.7f, "NoSuchFunction");
    Animation& animation = Rig(AnimationState::kWrapOnce, {hit, count, say, mode, inspect, two, missing});
    AddScript(animation.GetGameObject(), &SecondReceiver::StaticScriptClass());
    FrameAt(0.9);
    EXPECT_EQ("Hit(2.5) Count(7) Say(neigh) Mode(4) Inspect(Inspect,0.5,state)", TakeTrace());
    EXPECT_EQ(1, console.Count("Failed to call AnimationEvent Two of class EventReceiver.\nThe function must have "
                               "either 0 or 1 parameters"));
    // The event object an event function received no longer refers to the
    // clip's event once the call returned.
    ASSERT_TRUE(EventReceiver::LastEvent());
    EXPECT_EQ(nullptr, EventReceiver::LastEvent()->m_Ptr);
}

// A coroutine's first step runs inside the event's call: it sees the state
// that fired the event and may not destroy objects at once.
TEST_F(AnimationEventTest, ACoroutineEventStartsInsideTheCall)
{
    Animation& animation = Rig(AnimationState::kWrapOnce, {MakeEvent(0.5f, "Gallop"), MakeEvent(0.55f, "Step")});
    Vexel::GameObject& fence = Vexel::CreateGameObject("Fence", "Transform", nullptr);
    const int fenceID = fence.GetInstanceID();
    EventReceiver::Action() = [&fence](EventReceiver&) {
        Vexel::DestroyObjectHighLevel(&fence);
    };
    FrameAt(0.6);
    EXPECT_EQ("Gallop(state) Step", TakeTrace());
    EXPECT_EQ(1, console.Count("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                               "animation event callbacks"));
    EXPECT_NE(nullptr, Object::IDToPointerNoThreadCheck(fenceID));
    EXPECT_TRUE(animation.IsPlaying("Clip"));
}

TEST_F(AnimationEventTest, AFunctionOnTwoScriptsIsCalledOnBothInComponentOrder)
{
    Animation& animation = Rig(AnimationState::kWrapOnce, {MakeEvent(0.5f, "Step")});
    AddScript(animation.GetGameObject(), &SecondReceiver::StaticScriptClass());
    FrameAt(0.6);
    EXPECT_EQ("Step Step2", TakeTrace());
}

TEST_F(AnimationEventTest, SetTimeInAnEventEndsTheUpdatesEventsAndStands)
{
    Animation& animation = Rig(AnimationState::kWrapLoop, {MakeEvent(0.2f, "Act"), MakeEvent(0.4f, "Step")});
    AnimationState& state = *animation.GetState("Clip");
    EventReceiver::Action() = [&state](EventReceiver&) { state.SetTime(0.7f); };
    FrameAt(0.5);
    EXPECT_EQ("Act", TakeTrace());
    EXPECT_NEAR(0.7f, state.GetWrappedTime(), 1e-6f);
    EventReceiver::Action() = nullptr;
    FrameAt(0.8);
    // Only what lies between the new time and the next one fires.
    EXPECT_EQ("", TakeTrace());
    FrameAt(1.25);
    EXPECT_EQ("Act Step", TakeTrace());
}

TEST_F(AnimationEventTest, ReversingInAnEventContinuesFromThatEvent)
{
    Animation& animation = Rig(AnimationState::kWrapLoop, {MakeEvent(0.2f, "Step"), MakeEvent(0.5f, "Act"),
                                                           MakeEvent(0.8f, "Hit")});
    AnimationState& state = *animation.GetState("Clip");
    EventReceiver::Action() = [&state](EventReceiver&) { state.SetSpeed(-1.0f); };
    FrameAt(0.7);
    EXPECT_EQ("Step Act", TakeTrace());
    // Put at the event's time, going backwards.
    EXPECT_NEAR(0.5f, state.GetWrappedTime(), 1e-6f);
    EventReceiver::Action() = nullptr;
    FrameAt(1.0);
    EXPECT_EQ("Step", TakeTrace());
    EXPECT_NEAR(0.2f, state.GetWrappedTime(), 1e-5f);
}

TEST_F(AnimationEventTest, AnEventThatStopsTheAnimation)
{
    Animation& animation = Rig(AnimationState::kWrapLoop, {MakeEvent(0.3f, "Act"), MakeEvent(0.6f, "Step")});
    EventReceiver::Action() = [&animation](EventReceiver&) { animation.Stop(); };
    FrameAt(0.9);
    EXPECT_EQ("Act", TakeTrace());
    AnimationState& state = *animation.GetState("Clip");
    EXPECT_FALSE(state.IsEnabled());
    EXPECT_EQ(0.0, state.GetTime());
    FrameAt(1.5);
    EXPECT_EQ("", TakeTrace());
    EXPECT_FALSE(animation.IsPlaying("Clip"));
}

TEST_F(AnimationEventTest, AnEventThatDestroysItsOwnGameObject)
{
    Animation& animation = Rig(AnimationState::kWrapLoop, {MakeEvent(0.3f, "Act"), MakeEvent(0.6f, "Step")});
    const int goID = animation.GetGameObject().GetInstanceID();
    const int animationID = animation.GetInstanceID();
    // Destroying at once is refused inside an event; a delayed destroy
    // runs after the frame's animation.
    Vexel::GameObject* go = &animation.GetGameObject();
    EventReceiver::Action() = [go](EventReceiver&) {
        Vexel::DestroyObjectHighLevel(go);
        DestroyObjectDelayed(go, 0.0f);
    };
    FrameAt(0.9);
    EXPECT_EQ("Act Step", TakeTrace());
    EXPECT_EQ(1, console.Count("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                               "animation event callbacks"));
    ASSERT_NE(nullptr, Object::IDToPointerNoThreadCheck(goID));
    delayedCalls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(goID));
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(animationID));
    FrameAt(1.5);
    EXPECT_EQ("", TakeTrace());
}

TEST_F(AnimationEventTest, AnEventThatDestroysTheClipEndsItsPass)
{
    Animation& animation = Rig(AnimationState::kWrapLoop, {MakeEvent(0.3f, "Act"), MakeEvent(0.6f, "Step")});
    AnimationState& state = *animation.GetState("Clip");
    AnimationClip* clip = state.GetClip();
    const int clipID = clip->GetInstanceID();
    EventReceiver::Action() = [clip](EventReceiver&) { Vexel::DestroyObjectHighLevel(clip); };
    FrameAt(0.9);
    EXPECT_EQ("Act", TakeTrace());
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(clipID));
    EXPECT_EQ(nullptr, state.GetClip());
    FrameAt(1.5);
    EXPECT_EQ("", TakeTrace());
}

TEST_F(AnimationEventTest, EventsOnAnInactiveGameObjectDoNotFire)
{
    Animation& animation = Rig(AnimationState::kWrapLoop, {MakeEvent(0.3f, "Step")});
    AnimationState& state = *animation.GetState("Clip");
    AnimationEvent event = MakeEvent(0.0f, "Step");
    animation.GetGameObject().Deactivate(Vexel::kNormalDeactivate);
    EXPECT_FALSE(FireEvent(event, &state, animation));
    EXPECT_EQ("", TakeTrace());
}

TEST_F(AnimationEventTest, OnceStatesStopAtTheirEndAndFadeOut)
{
    Animation& animation = Rig(AnimationState::kWrapOnce, {});
    AnimationState& state = *animation.GetState("Clip");
    EXPECT_EQ(1.0f, state.GetStopTime());
    FrameAt(0.5);
    EXPECT_TRUE(state.IsEnabled());
    EXPECT_EQ(1.0f, state.GetWeight());
    FrameAt(1.2);
    // Fade-out length 0: stopped in the update its time passed the end,
    // rewound, weight kept.
    EXPECT_FALSE(state.IsEnabled());
    EXPECT_EQ(0.0, state.GetTime());
    // Sampled one last time at its final time.
    ExpectNear(Vector3f(1, 0, 0), animation.GetGameObject().QueryComponent<Transform>()->GetLocalPosition());

    // With a cross-fade of 0.5, the end fade begins half a second early.
    state.SetWeight(0.0f);
    clock->time = 2.0;
    animation.CrossFade("Clip", 0.5f, Animation::kStopSameLayer);
    FrameAt(2.5);
    EXPECT_NEAR(1.0f, state.GetWeight(), 1e-5f);
    FrameAt(2.75);
    // In the update the end fade begins, the weight moves by the overshoot
    // (0.25 s) and by the update's delta (0.25 s) at 2 per second.
    EXPECT_NEAR(0.0f, state.GetWeight(), 1e-5f);
    EXPECT_TRUE(state.IsEnabled());
    FrameAt(3.1);
    EXPECT_FALSE(state.IsEnabled());
}

TEST_F(AnimationEventTest, SpeedZeroNeitherAdvancesNorFires)
{
    Animation& animation = Rig(AnimationState::kWrapLoop, {MakeEvent(0.1f, "Step")});
    AnimationState& state = *animation.GetState("Clip");
    state.SetSpeed(0.0f);
    FrameAt(0.5);
    EXPECT_EQ("", TakeTrace());
    EXPECT_EQ(0.0, state.GetTime());
    state.SetSpeed(2.0f);
    FrameAt(0.6);
    EXPECT_EQ("Step", TakeTrace());
    EXPECT_NEAR(0.2, state.GetTime(), 1e-6);
}

// A script's speed that is not a finite number would leave the state's time
// not a number (or infinite) for good: it is refused.
TEST_F(AnimationEventTest, ASpeedThatIsNotFiniteLeavesTheStatePlayingAsBefore)
{
    for (const float speed : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(speed);
        Animation& animation = Rig(AnimationState::kWrapLoop, {MakeEvent(0.2f, "Step"), MakeEvent(0.5f, "Hit")});
        AnimationState& state = *animation.GetState("Clip");
        FrameAt(0.3);
        EXPECT_EQ("Step", TakeTrace());
        state.SetSpeed(speed);
        EXPECT_EQ(1.0f, state.GetSpeed());
        FrameAt(0.6);
        EXPECT_EQ("Hit(0)", TakeTrace());
        EXPECT_NEAR(0.6, state.GetTime(), 1e-5);
        EXPECT_NEAR(0.6f, state.GetWrappedTime(), 1e-5f);
        Vexel::DestroyObjectHighLevel(&animation.GetGameObject(), false);
    }
}

TEST_F(AnimationEventTest, UnknownWrapModeIsReported)
{
    Animation& animation = Rig(7, {});
    FrameAt(0.5);
    EXPECT_EQ(1, console.Count("Unknown wrapMode"));
    EXPECT_NEAR(0.5f, animation.GetState("Clip")->GetWrappedTime(), 1e-6f);
}

// An event that destroys a clip which a state earlier in the list plays
// (its update is over): that state's curves went with the clip, and the
// same update's blend leaves them out.
TEST_F(AnimationEventTest, AnEventThatDestroysAnotherPlayingClipBlendsItNoMore)
{
    AnimationClip& walk = NewClip("Walk", AnimationState::kWrapLoop);
    walk.GetPositionCurves().push_back(PositionCurve("Leg", {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(0, 4, 0)}}));
    Awake(walk);
    AnimationClip& clip = NewClip("Clip", AnimationState::kWrapLoop);
    clip.GetPositionCurves().push_back(PositionCurve("", {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(1, 0, 0)}}));
    clip.GetEvents() = {MakeEvent(0.3f, "Act")};
    Awake(clip);
    Animation& animation = NewAnimated("Horse", {&walk, &clip});
    AddScript(animation.GetGameObject(), &EventReceiver::StaticScriptClass());
    Transform& leg = AddChild(*animation.GetGameObject().QueryComponent<Transform>(), "Leg");
    clock->time = 0.0;
    for (const char* name : {"Walk", "Clip"})
    {
        animation.GetState(name)->SetEnabled(true);
        animation.GetState(name)->SetWeight(0.5f);
    }
    ASSERT_EQ(&walk, animation.GetStateAtIndex(0)->GetClip());
    FrameAt(0.2);
    const Vector3f before = leg.GetLocalPosition();
    EXPECT_GT(before.y, 0.0f);
    AnimationClip* doomed = &walk;
    EventReceiver::Action() = [doomed](EventReceiver&) { Vexel::DestroyObjectHighLevel(doomed); };
    FrameAt(0.5);
    EventReceiver::Action() = nullptr;
    EXPECT_EQ("Act", TakeTrace());
    EXPECT_EQ(nullptr, animation.GetState("Walk")->GetClip());
    ExpectNear(before, leg.GetLocalPosition(), 0);
    FrameAt(0.7);
    ExpectNear(before, leg.GetLocalPosition(), 0);
}

// A clip whose keys and event all stand at time 0 has no length: every
// wrap mode keeps its time at 0 and its pose on a key, ends that stop
// fire the event once, and nothing divides by the length.
TEST_F(AnimationEventTest, ZeroLengthClipsHoldTheirPoseInEveryWrapMode)
{
    struct Case
    {
        int mode;
        const char* events;
        bool enabledAfter;
    };
    const Case cases[] = {
        {AnimationState::kWrapOnce, "Step", false},
        {AnimationState::kWrapClampForever, "Step", true},
        {AnimationState::kWrapDefault, "Step", false},
        {AnimationState::kWrapPingPong, "", true},
        // A looping clip without length: the first update passes the
        // event at its start and wraps once, each later update wraps once.
        {AnimationState::kWrapLoop, "Step Step Step Step Step", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        AnimationClip& clip = NewClip("Instant", c.mode);
        clip.GetPositionCurves().push_back(PositionCurve("", {{0.0f, Vector3f(1, 0, 0)}, {0.0f, Vector3f(2, 0, 0)}}));
        clip.GetEvents() = {MakeEvent(0.0f, "Step")};
        Awake(clip);
        EXPECT_EQ(std::make_pair(0.0f, 0.0f), clip.GetRange());
        Animation& animation = NewAnimated("Horse", {&clip});
        AddScript(animation.GetGameObject(), &EventReceiver::StaticScriptClass());
        clock->time = 0.0;
        animation.Play("Instant", Animation::kStopSameLayer);
        Transform& root = *animation.GetGameObject().QueryComponent<Transform>();
        for (double t : {0.0, 0.25, 0.5, 1.0, 100.0})
        {
            FrameAt(t);
            const float x = root.GetLocalPosition().x;
            EXPECT_TRUE(x == 1.0f || x == 2.0f) << x << " at " << t;
            EXPECT_EQ(0.0f, animation.GetState("Instant")->GetWrappedTime());
        }
        std::string trace = TakeTrace();
        EXPECT_EQ(c.events, trace);
        EXPECT_EQ(c.enabledAfter, animation.GetState("Instant")->IsEnabled());
        DestroySingleObject(&animation.GetGameObject());
        DestroySingleObject(&clip);
    }
}

// An event that destroys the Animation component playing it while the
// component's update runs: refused, the component plays on.
TEST_F(AnimationEventTest, AnEventCannotDestroyItsAnimationComponentAtOnce)
{
    Animation& animation = Rig(AnimationState::kWrapLoop, {MakeEvent(0.3f, "Act"), MakeEvent(0.6f, "Step")});
    const int animationID = animation.GetInstanceID();
    Animation* doomed = &animation;
    EventReceiver::Action() = [doomed](EventReceiver&) { Vexel::DestroyObjectHighLevel(doomed); };
    FrameAt(0.9);
    EventReceiver::Action() = nullptr;
    EXPECT_EQ("Act Step", TakeTrace());
    EXPECT_EQ(1, console.Count("Destroying components immediately is not permitted during physics trigger/contact, "
                               "animation event callbacks"));
    EXPECT_EQ(&animation, Object::IDToPointerNoThreadCheck(animationID));
    FrameAt(1.5);
    EXPECT_EQ("Act", TakeTrace());
}
}  // namespace file_Runtime_Animation_AnimationStateTests
