// The Animation component on a horse-shaped rig: playing, cross-fading,
// queuing and blending clips, layers and weights, curves whose path or
// target is missing, property curves, its stored form and its manager
// membership.
#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Support/StoredObjectStreams.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Animation_AnimationComponentTests
{
using namespace AnimationTest;

namespace
{
Quaternionf AxisAngleX(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half));
}

// Keys whose tangents are the chord's slope: the curve is a straight line
// between them, so blends can be computed by hand.
template <class T>
void MakeLinear(AnimationCurveTpl<T>& curve)
{
    auto& keys = curve.GetKeys();
    for (size_t i = 0; i + 1 < keys.size(); ++i)
    {
        const float dt = keys[i + 1].time - keys[i].time;
        T slope = keys[i + 1].value;
        for (int c = 0; c < (std::is_same_v<T, float> ? 1 : (std::is_same_v<T, Vector3f> ? 3 : 4)); ++c)
        {
            float& s = std::is_same_v<T, float> ? reinterpret_cast<float&>(slope) : reinterpret_cast<float*>(&slope)[c];
            const float& a = reinterpret_cast<const float*>(&keys[i].value)[c];
            const float& b = reinterpret_cast<const float*>(&keys[i + 1].value)[c];
            s = (b - a) / dt;
        }
        keys[i].outSlope = slope;
        keys[i + 1].inSlope = slope;
    }
    curve.InvalidateCache();
}

// A script whose float and bool fields, and a vector's components, curves
// may drive; an int field they may not.
class Gait : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(Gait, VexelEngine::MonoBehaviour)
public:
    float stride = -1.0f;
    bool galloping = false;
    int32_t laps = 3;
    VexelEngine::Vector3 offset;
};

class HorseRigTest : public AnimationFixture
{
protected:
    void SetUp() override
    {
        AnimationFixture::SetUp();
        // Run: a one-second loop moving the body forward 2 m and swinging
        // the front left leg from 0 to 60 degrees.
        run = &NewClip("Run", AnimationState::kWrapLoop);
        Vector3Curve runBody = PositionCurve("Body", {{0.0f, Vector3f(0, 1, 0)}, {1.0f, Vector3f(0, 1, 2)}});
        MakeLinear(runBody.curve);
        run->GetPositionCurves().push_back(runBody);
        QuaternionCurve runLeg = RotationCurve("Body/LegFL", {{0.0f, AxisAngleX(0)}, {1.0f, AxisAngleX(60)}});
        MakeLinear(runLeg.curve);
        run->GetRotationCurves().push_back(runLeg);
        // A curve on a transform the horse does not have is skipped.
        run->GetRotationCurves().push_back(RotationCurve("Body/Wing", {{0.0f, AxisAngleX(0)}, {1.0f, AxisAngleX(90)}}));
        Awake(*run);
        // Stand: a two-second loop raising the body 0.2 m and the head.
        stand = &NewClip("Stand", AnimationState::kWrapLoop);
        Vector3Curve standBody = PositionCurve("Body", {{0.0f, Vector3f(0, 1, 0)}, {2.0f, Vector3f(0, 1.2f, 0)}});
        MakeLinear(standBody.curve);
        stand->GetPositionCurves().push_back(standBody);
        QuaternionCurve standNeck = RotationCurve("Body/Neck", {{0.0f, AxisAngleX(-20)}, {2.0f, AxisAngleX(-20)}});
        stand->GetRotationCurves().push_back(standNeck);
        Awake(*stand);
        // Jump: once, one second, lifting the body to 2 m.
        jump = &NewClip("Jump", AnimationState::kWrapOnce);
        Vector3Curve jumpBody = PositionCurve("Body", {{0.0f, Vector3f(0, 1, 0)}, {1.0f, Vector3f(0, 2, 0)}});
        MakeLinear(jumpBody.curve);
        jump->GetPositionCurves().push_back(jumpBody);
        Awake(*jump);

        horse = &NewAnimated("Horse", {run, stand, jump});
        Transform& root = *horse->GetGameObject().QueryComponent<Transform>();
        body = &AddChild(root, "Body");
        neck = &AddChild(*body, "Neck");
        AddChild(*neck, "Head");
        legFL = &AddChild(*body, "LegFL");
        for (const char* leg : {"LegFR", "LegBL", "LegBR", "Tail"})
            AddChild(*body, leg);
        clock->time = 0.0;
    }

    // A root animated by `count` clips, the i-th holding the root at x = i
    // from its start to `length + i * lengthStep`; the states from `first`
    // on play at full weight.
    Animation& NewCrowd(const std::string& name, int count, int wrapMode, float length, float lengthStep, int first)
    {
        std::vector<AnimationClip*> clips;
        for (int i = 0; i < count; ++i)
        {
            AnimationClip& clip = NewClip(name + std::to_string(i), wrapMode);
            const Vector3f at(float(i), 0, 0);
            clip.GetPositionCurves().push_back(PositionCurve("", {{0.0f, at}, {length + float(i) * lengthStep, at}}));
            Awake(clip);
            clips.push_back(&clip);
        }
        Animation& crowd = NewAnimated(name, clips);
        for (int i = first; i < count; ++i)
        {
            AnimationState& state = *crowd.GetState(name + std::to_string(i));
            state.SetEnabled(true);
            state.SetWeight(1.0f);
        }
        return crowd;
    }

    AnimationClip* run = nullptr;
    AnimationClip* stand = nullptr;
    AnimationClip* jump = nullptr;
    Animation* horse = nullptr;
    Transform* body = nullptr;
    Transform* neck = nullptr;
    Transform* legFL = nullptr;
};

VX_REGISTER_CLASS(Gait, "Tests", "AnimationTests.dll")
{
    VX_FIELD(stride);
    VX_FIELD(galloping);
    VX_FIELD(laps);
    VX_FIELD(offset);
}

void ExpectRotation(const Quaternionf& expected, const Quaternionf& actual, float tolerance = 1e-4f)
{
    const float sign = Dot(expected, actual) < 0 ? -1.0f : 1.0f;
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(expected[c], sign * actual[c], tolerance) << c;
}
}

TEST_F(HorseRigTest, PlaySamplesTheClipIntoTheHierarchy)
{
    EXPECT_EQ(3, horse->GetStateCount());
    EXPECT_TRUE(horse->IsInManagerList());
    ASSERT_TRUE(horse->Play("Run", Animation::kStopSameLayer));
    FrameAt(0.25);
    ExpectNear(Vector3f(0, 1, 0.5f), body->GetLocalPosition());
    // Per-component linear, then normalised.
    const Quaternionf leg = Normalize(AxisAngleX(0) * 0.75f + AxisAngleX(60) * 0.25f);
    ExpectRotation(leg, legFL->GetLocalRotation());
    FrameAt(1.5);
    ExpectNear(Vector3f(0, 1, 1.0f), body->GetLocalPosition());
    EXPECT_TRUE(horse->IsPlaying("Run"));
    EXPECT_FALSE(horse->IsPlaying("Stand"));
    // The curve with no target stays unbound and changes nothing.
    int unbound = 0;
    for (const BoundCurveDeprecated& bound : horse->GetBoundCurves())
        unbound += bound.GetKind() == kUnbound ? 1 : 0;
    EXPECT_EQ(1, unbound);
    // The transforms that curves move, topmost first.
    ASSERT_EQ(1u, horse->GetCachedTransforms().size());
    EXPECT_EQ(body, horse->GetCachedTransforms()[0]);
}

TEST_F(HorseRigTest, CrossFadeBlendsByTheFadingWeights)
{
    horse->Play("Run", Animation::kStopSameLayer);
    FrameAt(0.25);
    clock->time = 0.25;
    horse->CrossFade("Stand", 0.5f, Animation::kStopSameLayer);
    FrameAt(0.5);
    AnimationState& runState = *horse->GetState("Run");
    AnimationState& standState = *horse->GetState("Stand");
    EXPECT_NEAR(0.5f, runState.GetWeight(), 1e-5f);
    EXPECT_NEAR(0.5f, standState.GetWeight(), 1e-5f);
    // Run at 0.5 s: (0, 1, 1); Stand at 0.25 s: (0, 1.025, 0).
    ExpectNear(Vector3f(0, 0.5f * 1.0f + 0.5f * 1.025f, 0.5f * 1.0f), body->GetLocalPosition());
    // The neck is animated by Stand alone: it gets Stand's rotation fully.
    ExpectRotation(AxisAngleX(-20), neck->GetLocalRotation());
    FrameAt(0.75);
    // Exactly at its target a fade has not arrived: it arrives when it
    // passes it.
    EXPECT_TRUE(runState.IsEnabled());
    EXPECT_EQ(0.0f, runState.GetWeight());
    FrameAt(0.8);
    // Run has faded out and stopped, and is sampled once more at its final
    // time with a vanishing weight; Stand (at 0.55 s) has arrived at 1.
    EXPECT_FALSE(runState.IsEnabled());
    EXPECT_EQ(1.0f, standState.GetWeight());
    const float w = 0.0001001f;
    ExpectNear(Vector3f(0, (1.055f + w * 1.0f) / (1 + w), w * 1.6f / (1 + w)), body->GetLocalPosition(), 1e-5f);
    FrameAt(0.9);
    ExpectNear(Vector3f(0, 1.065f, 0), body->GetLocalPosition());
}

TEST_F(HorseRigTest, AFadeOfAThousandthIsAnImmediateSwitch)
{
    horse->Play("Run", Animation::kStopSameLayer);
    FrameAt(0.25);
    horse->CrossFade("Stand", 0.001f, Animation::kStopSameLayer);
    EXPECT_FALSE(horse->GetState("Run")->IsEnabled());
    EXPECT_EQ(0.0f, horse->GetState("Run")->GetWeight());
    EXPECT_EQ(1.0f, horse->GetState("Stand")->GetWeight());
}

TEST_F(HorseRigTest, QueuedClipStartsWhenTheLayerEnds)
{
    horse->Play("Jump", Animation::kStopSameLayer);
    ASSERT_TRUE(horse->Play("Stand", Animation::kQueue));
    EXPECT_EQ(4, horse->GetStateCount());
    ASSERT_NE(nullptr, horse->GetState("Stand - Queued Clone"));
    FrameAt(0.5);
    EXPECT_FALSE(horse->IsPlaying("Stand"));
    ExpectNear(Vector3f(0, 1.5f, 0), body->GetLocalPosition());
    FrameAt(1.1);
    // Jump ended in this update: the clone started and Jump was sampled
    // once more, at its end, with a vanishing weight.
    EXPECT_FALSE(horse->IsPlaying("Jump"));
    EXPECT_TRUE(horse->IsPlaying("Stand"));
    EXPECT_FALSE(horse->GetState("Stand")->IsEnabled());
    const float w = 0.0001001f / (1.0f + 0.0001001f);
    ExpectNear(Vector3f(0, (1 - w) * 1.0f + w * 2.0f, 0), body->GetLocalPosition(), 1e-5f);
    FrameAt(2.1);
    ExpectNear(Vector3f(0, 1.1f, 0), body->GetLocalPosition());
}

TEST_F(HorseRigTest, AQueuedOnceCloneIsDeletedAfterItPlayed)
{
    horse->Play("Jump", Animation::kStopSameLayer);
    horse->Play("Jump", Animation::kQueue);
    EXPECT_EQ(4, horse->GetStateCount());
    FrameAt(1.1);
    EXPECT_TRUE(horse->IsPlaying("Jump"));
    FrameAt(1.5);
    ExpectNear(Vector3f(0, 1.4f, 0), body->GetLocalPosition());
    FrameAt(2.2);
    EXPECT_FALSE(horse->IsPlaying("Jump"));
    FrameAt(2.3);
    EXPECT_EQ(3, horse->GetStateCount());
    EXPECT_EQ(nullptr, horse->GetState("Jump - Queued Clone"));
}

TEST_F(HorseRigTest, AQueueBehindALoopWaitsUntilTheLoopIsStopped)
{
    horse->Play("Run", Animation::kStopSameLayer);
    horse->Play("Jump", Animation::kQueue);
    for (double t = 0.5; t < 5.0; t += 0.5)
        FrameAt(t);
    EXPECT_FALSE(horse->IsPlaying("Jump"));
    horse->Stop();
    EXPECT_TRUE(horse->GetQueue().empty());
    // The clone that never started stays, disabled, and counts.
    EXPECT_EQ(4, horse->GetStateCount());
    FrameAt(5.5);
    EXPECT_FALSE(horse->IsPlaying("Jump"));
}

// A fade length that is not a number fades nothing, as one of 0: the
// once clip still ends at its length.
TEST_F(HorseRigTest, ACrossFadeOfNoNumberEndsAOnceClipAtItsLength)
{
    horse->CrossFade("Jump", std::numeric_limits<float>::quiet_NaN(), Animation::kStopSameLayer);
    EXPECT_EQ(1.0f, horse->GetState("Jump")->GetWeight());
    FrameAt(0.5);
    EXPECT_TRUE(horse->IsPlaying("Jump"));
    FrameAt(1.1);
    EXPECT_FALSE(horse->IsPlaying("Jump"));
    EXPECT_FALSE(horse->GetState("Jump")->IsEnabled());
}

TEST_F(HorseRigTest, LayersTakeTheirShareFirst)
{
    AnimationState& standState = *horse->GetState("Stand");
    standState.SetLayer(1);
    horse->CrossFade("Run", 0.0f, Animation::kStopSameLayer);
    horse->CrossFade("Stand", 0.0f, Animation::kStopSameLayer);
    // A cross-fade in layer 1 left layer 0 playing.
    EXPECT_TRUE(horse->GetState("Run")->IsEnabled());
    standState.SetWeight(0.3f);
    FrameAt(0.5);
    // Stand (layer 1) 0.3, Run (layer 0) the remaining 0.7.
    ExpectNear(Vector3f(0, 0.3f * 1.05f + 0.7f * 1.0f, 0.7f * 1.0f), body->GetLocalPosition());
    // A property of the lower layer alone keeps its full influence.
    const Quaternionf leg = Normalize(AxisAngleX(0) * 0.5f + AxisAngleX(60) * 0.5f);
    ExpectRotation(leg, legFL->GetLocalRotation());
    // StopAll reaches every layer.
    horse->CrossFade("Jump", 0.0f, Animation::kStopAll);
    EXPECT_FALSE(standState.IsEnabled());
    EXPECT_FALSE(horse->GetState("Run")->IsEnabled());
}

TEST_F(HorseRigTest, WeightsOfOneLayerAreNormalised)
{
    horse->CrossFade("Run", 0.0f, Animation::kStopSameLayer);
    horse->GetState("Stand")->SetEnabled(true);
    horse->GetState("Run")->SetWeight(0.2f);
    horse->GetState("Stand")->SetWeight(0.6f);
    FrameAt(0.5);
    // 0.2 and 0.6 become 0.25 and 0.75.
    ExpectNear(Vector3f(0, 0.25f * 1.0f + 0.75f * 1.05f, 0.25f * 1.0f), body->GetLocalPosition());
    // A lone state drives its property whatever its own weight.
    ExpectRotation(AxisAngleX(-20), neck->GetLocalRotation());
}

TEST_F(HorseRigTest, OppositeRotationsBlendInOneHemisphere)
{
    AnimationClip& flipped = NewClip("Flipped", AnimationState::kWrapLoop);
    const Quaternionf q = AxisAngleX(40);
    flipped.GetRotationCurves().push_back(RotationCurve("Body/Neck", {{0.0f, -q}, {1.0f, -q}}));
    Awake(flipped);
    AnimationClip& straight = NewClip("Straight", AnimationState::kWrapLoop);
    straight.GetRotationCurves().push_back(RotationCurve("Body/Neck", {{0.0f, q}, {1.0f, q}}));
    Awake(straight);
    Animation& pony = NewAnimated("Pony", {&flipped, &straight});
    Transform& ponyNeck = AddChild(AddChild(*pony.GetGameObject().QueryComponent<Transform>(), "Body"), "Neck");
    pony.CrossFade("Flipped", 0.0f, Animation::kStopSameLayer);
    pony.GetState("Straight")->SetEnabled(true);
    pony.GetState("Straight")->SetWeight(1.0f);
    FrameAt(0.5);
    ExpectRotation(q, ponyNeck.GetLocalRotation());
}

TEST_F(HorseRigTest, ManyStatesBlendGenerically)
{
    Animation& crowd = NewCrowd("Pose", 33, AnimationState::kWrapLoop, 1.0f, 0.0f, 0);
    FrameAt(0.5);
    // The average of 0 … 32.
    ExpectNear(Vector3f(16, 0, 0), crowd.GetGameObject().QueryComponent<Transform>()->GetLocalPosition());
}

// Sampling's scratch memory lives on the stack while it is small and in
// the temporary allocator beyond; binding's lookup is temporary too.
TEST_F(HorseRigTest, SamplingScratchMemoryIsTemporary)
{
    Animation& small = NewCrowd("Small", 40, AnimationState::kWrapOnce, 10.0f, 1.0f, 0);
    Animation& large = NewCrowd("Large", 140, AnimationState::kWrapOnce, 10.0f, 1.0f, 0);
    ASSERT_TRUE(small.IsInManagerList());
    FrameAt(0.5);
    MemoryManager& memory = GetMemoryManager();
    memory.StaticInitialize();
    memory.ThreadInitialize();
    StackAllocator& temp = *memory.GetTempAllocator()->GetCurrentAllocator();
    const size_t start = temp.GetPeakAllocatedMemorySize();
    // 40 states blend generically with their scratch on the stack, even in
    // a frame in which one of them stops.
    large.SetEnabled(false);
    FrameAt(10.5);
    const size_t afterSmall = temp.GetPeakAllocatedMemorySize();
    large.SetEnabled(true);
    FrameAt(11.5);
    const size_t afterLarge = temp.GetPeakAllocatedMemorySize();
    memory.ThreadCleanup();
    memory.StaticDestroy();
    EXPECT_EQ(start, afterSmall);
    EXPECT_GT(afterLarge, afterSmall);
    EXPECT_FALSE(small.GetState("Small0")->IsEnabled());
    EXPECT_FALSE(large.GetState("Large1")->IsEnabled());
    EXPECT_TRUE(large.GetState("Large9")->IsEnabled());
}

// Binding numbers the curve ids in an open-addressing map reserved for
// 1024 ids, in temporary memory for as long as the binding takes.
TEST_F(HorseRigTest, TheBindingLookupIsATemporaryOpenAddressingMap)
{
    MemoryManager& memory = GetMemoryManager();
    memory.StaticInitialize();
    memory.ThreadInitialize();
    StackAllocator& temp = *memory.GetTempAllocator()->GetCurrentAllocator();
    const uint64_t before = temp.GetOverflowPeak() + temp.GetPeakAllocatedMemorySize();
    {
        CurveIDLookup lookup;
        AnimationBinder::InitCurveIDLookup(lookup);
        // Its table is larger than the thread's stack block: it overflows.
        EXPECT_GT(temp.GetOverflowPeak() + temp.GetPeakAllocatedMemorySize(), before);
        EXPECT_EQ(-1, lookup.empty_key().classID);
        EXPECT_EQ(0u, lookup.empty_key().hash);
        EXPECT_EQ(1u, lookup.deleted_key().hash);
        EXPECT_GE(lookup.bucket_count(), 1024u);
        CurveID a("Body", 4, "m_LocalPosition", 0, 0);
        a.CalculateHash();
        CurveID b = a;
        b.script = 7;
        EXPECT_EQ(0u, AnimationBinder::InsertCurveIDIntoLookup(lookup, a));
        EXPECT_EQ(1u, AnimationBinder::InsertCurveIDIntoLookup(lookup, b));
        EXPECT_EQ(0u, AnimationBinder::InsertCurveIDIntoLookup(lookup, a));
    }
    memory.ThreadCleanup();
    memory.StaticDestroy();
}

// The table holds 32 states; a walk that fills it before the end of the
// state list blends generically, even when no later state contributes.
TEST_F(HorseRigTest, AFullTableBeforeTheEndOfTheStatesBlendsGenerically)
{
    // Pose0 sorts last (the greater name first) and stays stopped.
    Animation& crowd = NewCrowd("Pose", 33, AnimationState::kWrapLoop, 1.0f, 0.0f, 1);
    FrameAt(0.5);
    ASSERT_EQ("Pose0", crowd.GetAnimationStates().back()->GetName());
    EXPECT_EQ(0, crowd.GetActiveStateCount());
    // The average of 1 … 32.
    ExpectNear(Vector3f(16.5f, 0, 0), crowd.GetGameObject().QueryComponent<Transform>()->GetLocalPosition());
    // With the last state gone from the walk's way, the table takes all 32.
    crowd.GetState("Pose1")->Stop();
    crowd.GetState("Pose1")->SetWeight(0.0f);
    FrameAt(0.6);
    EXPECT_EQ(31, crowd.GetActiveStateCount());
    ExpectNear(Vector3f(17, 0, 0), crowd.GetGameObject().QueryComponent<Transform>()->GetLocalPosition());
}

TEST_F(HorseRigTest, PropertyCurvesWriteFieldsAndActivity)
{
    AnimationClip& props = NewClip("Props", AnimationState::kWrapOnce);
    FloatCurve height = ValueCurve("Body/Tail", 4, "m_LocalPosition.y", {{0.0f, 0.0f}, {1.0f, 3.0f}});
    MakeLinear(height.curve);
    props.GetFloatCurves().push_back(height);
    FloatCurve active = ValueCurve("Body/Neck/Head", 1, "m_IsActive", {{0.0f, 1.0f}, {1.0f, 0.0f}});
    MakeLinear(active.curve);
    props.GetFloatCurves().push_back(active);
    props.GetFloatCurves().push_back(ValueCurve("Body", 4, "m_NoSuchField", {{0.0f, 1.0f}, {1.0f, 0.0f}}));
    // The enabled flag of the foal's script component, a field of the
    // component itself; the curve names the component by its script.
    FloatCurve enabled = ValueCurve("", 114, "m_Enabled", {{0.0f, 1.0f}, {1.0f, 0.0f}});
    enabled.script = CreateMonoScriptFromScriptingType(&EventReceiver::StaticScriptClass());
    props.GetFloatCurves().push_back(enabled);
    Awake(props);
    Animation& fresh = NewAnimated("Foal", {&props});
    Transform& foalRoot = *fresh.GetGameObject().QueryComponent<Transform>();
    Transform& foalBody = AddChild(foalRoot, "Body");
    Transform& tail = AddChild(foalBody, "Tail");
    Transform& head = AddChild(AddChild(foalBody, "Neck"), "Head");
    AddScript(fresh.GetGameObject(), &EventReceiver::StaticScriptClass());
    fresh.Play("Props", Animation::kStopSameLayer);
    FrameAt(0.5);
    EXPECT_NEAR(1.5f, tail.GetLocalPosition().y, 1e-5f);
    EXPECT_TRUE(head.GetGameObject().IsSelfActive());
    FrameAt(0.9995);
    EXPECT_FALSE(head.GetGameObject().IsSelfActive());
    int kinds[16] = {};
    for (const BoundCurveDeprecated& bound : fresh.GetBoundCurves())
        ++kinds[bound.GetKind()];
    EXPECT_EQ(1, kinds[kBindFloat]);
    EXPECT_EQ(1, kinds[kBindGameObjectActive]);
    EXPECT_EQ(1, kinds[kBindFloatToBool]);
    EXPECT_EQ(1, kinds[kUnbound]);
    // The curve reached 0 at its end: the script component is off.
    EXPECT_FALSE(fresh.GetGameObject().QueryComponent<MonoBehaviour>()->GetEnabled());
}

TEST_F(HorseRigTest, ScriptFieldCurvesWriteTheFloatAndBoolFieldsOfTheirScript)
{
    AnimationClip& sway = NewClip("Sway", AnimationState::kWrapOnce);
    Animation& riding = NewAnimated("Rider", {&sway});
    Vexel::GameObject& rider = riding.GetGameObject();
    MonoBehaviour& behaviour = AddScript(rider, &Gait::StaticScriptClass());
    Gait& gait = *static_cast<Gait*>(behaviour.GetInstance().Get());
    AnimationBinder& binder = GetAnimationBinder();
    struct Case
    {
        const char* attribute;
        int kind;
    };
    const Case cases[] = {
        {"stride", kBindFloat},  {"galloping", kBindFloatToBool}, {"offset.y", kBindFloat},
        {"laps", kUnbound},      {"missing", kUnbound},           {"offset", kUnbound},
        {"m_Enabled", kBindFloatToBool},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        void* pointer = nullptr;
        uint32_t type = kUnbound;
        EXPECT_EQ(c.kind != kUnbound, binder.CalculateTargetPtr(114, &behaviour, c.attribute, &pointer, &type));
        EXPECT_EQ(uint32_t(c.kind), type);
    }

    // Played: the fields follow the curves, the int field is left alone.
    // The curves name the component by its script.
    const PPtr<MonoScript> script(CreateMonoScriptFromScriptingType(&Gait::StaticScriptClass()));
    FloatCurve stride = ValueCurve("", 114, "stride", {{0.0f, 1.0f}, {1.0f, 3.0f}});
    MakeLinear(stride.curve);
    FloatCurve lift = ValueCurve("", 114, "offset.y", {{0.0f, 0.0f}, {1.0f, 4.0f}});
    MakeLinear(lift.curve);
    for (FloatCurve curve : {stride, lift, ValueCurve("", 114, "galloping", {{0.0f, 0.0f}, {1.0f, 1.0f}}),
                             ValueCurve("", 114, "laps", {{0.0f, 0.0f}, {1.0f, 9.0f}})})
    {
        curve.script = script;
        sway.GetFloatCurves().push_back(curve);
    }
    Awake(sway);
    riding.Play("Sway", Animation::kStopSameLayer);
    FrameAt(0.5);
    EXPECT_NEAR(2.0f, gait.stride, 1e-5f);
    EXPECT_NEAR(2.0f, gait.offset.y, 1e-5f);
    EXPECT_EQ(0.0f, gait.offset.x);
    EXPECT_TRUE(gait.galloping);
    EXPECT_EQ(3, gait.laps);
    FrameAt(0.0);
    EXPECT_FALSE(gait.galloping);
    // The script component is still on.
    EXPECT_TRUE(behaviour.GetEnabled());
}

TEST_F(HorseRigTest, ACurveOfAnotherScriptOrOfAComponentWithoutInstanceStaysUnbound)
{
    Vexel::GameObject& rider = horse->GetGameObject();
    MonoBehaviour& empty = *NewObject<MonoBehaviour>();
    rider.AddComponentInternal(&empty);
    void* pointer = nullptr;
    uint32_t type = kUnbound;
    // No script instance: nothing of it can be written.
    EXPECT_FALSE(GetAnimationBinder().CalculateTargetPtr(114, &empty, "stride", &pointer, &type));
    EXPECT_EQ(nullptr, pointer);

    // Ids that differ only in their script are two entries of equal hash.
    CurveIDLookup lookup;
    AnimationBinder::InitCurveIDLookup(lookup);
    CurveID mine("", 114, "stride", 0, 0), other("", 114, "stride", 77, 0);
    mine.CalculateHash();
    other.CalculateHash();
    EXPECT_EQ(mine.hash, other.hash);
    EXPECT_EQ(0u, AnimationBinder::InsertCurveIDIntoLookup(lookup, mine));
    EXPECT_EQ(1u, AnimationBinder::InsertCurveIDIntoLookup(lookup, other));
    EXPECT_EQ(0u, AnimationBinder::InsertCurveIDIntoLookup(lookup, mine));

    // A field bound in a script instance that the component has since
    // replaced is not written.
    MonoBehaviour& behaviour = AddScript(rider, &Gait::StaticScriptClass());
    BoundCurveDeprecated bound;
    ASSERT_TRUE(GetAnimationBinder().CalculateTargetPtr(114, &behaviour, "stride", &bound.targetPtr, &bound.targetType));
    bound.targetObject = &behaviour;
    EXPECT_TRUE(AnimationBinder::SetFloatValue(bound, 5.0f));
    EXPECT_EQ(5.0f, static_cast<Gait*>(behaviour.GetInstance().Get())->stride);
    behaviour.SetClass(&EventReceiver::StaticScriptClass());
    EXPECT_FALSE(AnimationBinder::SetFloatValue(bound, 6.0f));
}

TEST_F(HorseRigTest, MaterialAttributesBindTheirSlotPropertyAndComponent)
{
    Vexel::GameObject& skin = Vexel::CreateGameObject("Skin", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    Renderer& renderer = *skin.QueryComponent<Renderer>();
    struct Case
    {
        const char* attribute;
        int kind;
        const char* property;
        uint32_t component;
        int materialIndex;
    };
    const Case cases[] = {
        {"_Gloss", kBindMaterialFloat, "_Gloss", 0, 0},
        {"_Color.a", kBindMaterialColor, "_Color", 3, 0},
        {"[2]._Color.a", kBindMaterialColor, "_Color", 3, 2},
        {"[1]._Gloss", kBindMaterialFloat, "_Gloss", 0, 1},
        {"_Color.r", kBindMaterialColor, "_Color", 0, 0},
        {"_Color.g", kBindMaterialColor, "_Color", 1, 0},
        {"_Params.y", kBindMaterialColor, "_Params", 1, 0},
        {"_Color.b", kBindMaterialColor, "_Color", 2, 0},
        {"_Params.z", kBindMaterialColor, "_Params", 2, 0},
        {"_Params.w", kBindMaterialColor, "_Params", 3, 0},
        // "x" and more letters is still the first component.
        {"_Params.xy", kBindMaterialColor, "_Params", 0, 0},
        {"_MainTex.scale.x", kBindMaterialScaleAndOffset, "_MainTex", 0, 0},
        {"_MainTex.scale.y", kBindMaterialScaleAndOffset, "_MainTex", 1, 0},
        {"_MainTex.offset.x", kBindMaterialScaleAndOffset, "_MainTex", 2, 0},
        {"_MainTex.offset.y", kBindMaterialScaleAndOffset, "_MainTex", 3, 0},
        // "r" followed by another letter, a letter of no component, a
        // name ending in its dot and a slot without a dot bind nothing.
        {"_Color.rg", kUnbound, "", 0, 0},
        {"_Color.q", kUnbound, "", 0, 0},
        {"_Color.", kUnbound, "", 0, 0},
        {"[2]_Color", kUnbound, "", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        void* pointer = reinterpret_cast<void*>(intptr_t(-1));
        uint32_t type = 0xFFFFFFFFu;
        const bool bound = GetAnimationBinder().CalculateTargetPtr(21, &renderer, c.attribute, &pointer, &type);
        EXPECT_EQ(c.kind != kUnbound, bound);
        EXPECT_EQ(uint32_t(c.kind), type & kBindKindMask);
        if (!bound)
            continue;
        EXPECT_EQ(uint32_t(Facetry::FastPropertyName(c.property).index), (type >> 4) & 0xFFFFFFu);
        EXPECT_EQ(c.component, type >> 28);
        EXPECT_EQ(c.materialIndex, int(reinterpret_cast<intptr_t>(pointer)));
    }
}

TEST_F(HorseRigTest, MaterialCurvesWriteTheRenderersOwnCopiesOfItsMaterials)
{
    AnimationClip& tint = NewClip("Tint", AnimationState::kWrapOnce);
    Animation& tinted = NewAnimated("Tinted", {&tint});
    Vexel::GameObject& skin = Vexel::CreateGameObject("Skin", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    skin.QueryComponent<Transform>()->SetParent(tinted.GetGameObject().QueryComponent<Transform>(), 0);
    Renderer& renderer = *skin.QueryComponent<Renderer>();
    const Facetry::FastPropertyName gloss("_Gloss"), color("_Color"), mainTex("_MainTex");
    Vexel::Material* shared[2] = {NewObject<Vexel::Material>(), NewObject<Vexel::Material>()};
    for (Vexel::Material* m : shared)
    {
        m->GetWritableSavedProperties().m_Floats[gloss] = 0.5f;
        m->GetWritableSavedProperties().m_Colors[color] = {1, 1, 1, 1};
        m->GetWritableSavedProperties().m_TexEnvs[mainTex] = {};
    }
    renderer.SetMaterialCount(2);
    renderer.SetMaterial(PPtr<Vexel::Material>(shared[0]), 0);
    renderer.SetMaterial(PPtr<Vexel::Material>(shared[1]), 1);

    const std::pair<const char*, float> targets[] = {
        {"_Gloss", 4.0f}, {"_Color.g", 2.0f}, {"_MainTex.offset.x", 6.0f}, {"[1]._Gloss", 8.0f}, {"[2]._Gloss", 9.0f}};
    for (const auto& [attribute, end] : targets)
    {
        FloatCurve curve = ValueCurve("Skin", 21, attribute, {{0.0f, 0.0f}, {1.0f, end}});
        MakeLinear(curve.curve);
        tint.GetFloatCurves().push_back(curve);
    }
    Awake(tint);
    tinted.Play("Tint", Animation::kStopSameLayer);
    FrameAt(0.5);

    // Each slot holds the renderer's own copy now; the shared ones are as
    // they were.
    ASSERT_EQ(2, renderer.GetMaterialCount());
    Vexel::Material* own0 = renderer.GetMaterial(0);
    Vexel::Material* own1 = renderer.GetMaterial(1);
    ASSERT_NE(nullptr, own0);
    ASSERT_NE(nullptr, own1);
    EXPECT_NE(shared[0], own0);
    EXPECT_NE(shared[1], own1);
    EXPECT_NEAR(2.0f, own0->GetSavedProperties().m_Floats.at(gloss), 1e-5f);
    EXPECT_NEAR(1.0f, own0->GetSavedProperties().m_Colors.at(color).g, 1e-5f);
    EXPECT_EQ(1.0f, own0->GetSavedProperties().m_Colors.at(color).r);
    EXPECT_NEAR(3.0f, own0->GetSavedProperties().m_TexEnvs.at(mainTex).m_Offset.x, 1e-5f);
    EXPECT_NEAR(4.0f, own1->GetSavedProperties().m_Floats.at(gloss), 1e-5f);
    EXPECT_EQ(0.5f, shared[0]->GetSavedProperties().m_Floats.at(gloss));
    EXPECT_EQ(0.5f, shared[1]->GetSavedProperties().m_Floats.at(gloss));
    // A second frame writes the same copies.
    FrameAt(0.75);
    EXPECT_EQ(own0, static_cast<Vexel::Material*>(renderer.GetMaterial(0)));
    EXPECT_NEAR(3.0f, own0->GetSavedProperties().m_Floats.at(gloss), 1e-5f);

    // The third slot does not exist: the curve writes nothing and makes no
    // slot.
    BoundCurveDeprecated third;
    ASSERT_TRUE(GetAnimationBinder().CalculateTargetPtr(21, &renderer, "[2]._Gloss", &third.targetPtr, &third.targetType));
    third.targetObject = &renderer;
    EXPECT_FALSE(AnimationBinder::SetFloatValue(third, 1.0f));
    EXPECT_EQ(2, renderer.GetMaterialCount());
}

TEST_F(HorseRigTest, ADestroyedTargetIsUnboundBeforeTheNextBlend)
{
    horse->Play("Run", Animation::kStopSameLayer);
    FrameAt(0.25);
    Vexel::DestroyObjectHighLevel(&legFL->GetGameObject());
    legFL = nullptr;
    FrameAt(0.5);
    ExpectNear(Vector3f(0, 1, 1), body->GetLocalPosition());
    for (const BoundCurveDeprecated& bound : horse->GetBoundCurves())
        if (bound.GetKind() != kUnbound)
        {
            EXPECT_NE(nullptr, Object::IDToPointerNoThreadCheck(bound.targetInstanceID));
        }
}

TEST_F(HorseRigTest, NamesThatNoStateHas)
{
    console.lines.clear();
    EXPECT_TRUE(horse->Play("Canter", Animation::kStopSameLayer));
    EXPECT_EQ(1, console.Count("The animation state Canter could not be played because it couldn't be found!"));
    EXPECT_EQ(nullptr, horse->QueueCrossFade("Canter", 0.3f, 0, 0));
    EXPECT_FALSE(horse->IsPlaying("Canter"));
    EXPECT_EQ(nullptr, horse->GetState("Canter"));
    // A state of another component is not attached here.
    Animation& other = NewAnimated("Other", {run});
    horse->CrossFade(*other.GetState("Run"), 0.0f, Animation::kStopSameLayer, true);
    EXPECT_EQ(1, console.Count("The animation state Run could not be played because it is not attached"));
    EXPECT_EQ(nullptr, horse->QueueCrossFade(*other.GetState("Run"), 0.0f, 0, 0));
}

TEST_F(HorseRigTest, ClipsNotMarkedLegacyGetNoState)
{
    AnimationClip& animator = NewClip("Mecanim");
    animator.SetAnimationType(AnimationClip::kGeneric);
    console.lines.clear();
    Animation& mixed = NewAnimated("Mixed", {run, &animator, stand});
    EXPECT_EQ(2, mixed.GetStateCount());
    EXPECT_EQ(1, console.Count("The AnimationClip 'Mecanim' used by the Animation component 'Mixed' must be marked "
                               "as Legacy."));
    // The default clip without a state.
    mixed.SetClip(&animator);
    EXPECT_FALSE(mixed.Play(Animation::kStopAll));
    EXPECT_EQ(1, console.Count("Default clip could not be found in attached animations list."));
    // A component on no game object goes by its class name.
    Animation& loose = *NewObject<Animation>();
    loose.AddClip(&animator);
    EXPECT_EQ(0, loose.GetStateCount());
    EXPECT_EQ(1, console.Count("The AnimationClip 'Mecanim' used by the Animation component 'Animation' must be "
                               "marked as Legacy."));
    Animation& none = NewAnimated("None", {});
    EXPECT_EQ(0, none.GetStateCount());
    EXPECT_FALSE(none.IsInManagerList());
    EXPECT_FALSE(none.Play(Animation::kStopAll));
}

TEST_F(HorseRigTest, StoredFormRoundTripsAndCullingTypesCollapse)
{
    horse->SetWrapMode(AnimationState::kWrapPingPong);
    horse->SetAnimatePhysics(true);
    horse->SetCullingType(3);
    const std::vector<uint8_t> bytes = WriteStoredObject(*horse);
    Animation& copy = *NewObject<Animation>();
    ReadStoredObject(bytes, copy);
    EXPECT_EQ(Animation::kCulling_BasedOnRenderers, copy.GetCullingType());
    EXPECT_EQ(AnimationState::kWrapPingPong, copy.GetWrapMode());
    EXPECT_TRUE(copy.GetAnimatePhysics());
    EXPECT_FALSE(copy.GetPlayAutomatically());
    ASSERT_EQ(3u, copy.GetClips().size());
    EXPECT_EQ(stand->GetInstanceID(), copy.GetClips()[1].GetInstanceID());
    EXPECT_EQ(run, copy.GetClip());
}

TEST_F(HorseRigTest, StatesOfClipsWithoutWrapModeTakeTheComponents)
{
    AnimationClip& plain = NewClip("Plain", 0);
    Animation& pony = NewAnimated("Pony", {});
    pony.SetWrapMode(AnimationState::kWrapClampForever);
    pony.AddClip(&plain);
    EXPECT_EQ(AnimationState::kWrapClampForever, pony.GetState("Plain")->GetWrapMode());
    EXPECT_EQ(AnimationState::kWrapLoop, horse->GetState("Run")->GetWrapMode());
}

TEST_F(HorseRigTest, SyncedLayersShareANormalisedTime)
{
    horse->SyncLayer(0);
    horse->SyncLayer(0);
    EXPECT_EQ(1u, horse->GetSyncedLayers().size());
    horse->CrossFade("Run", 0.0f, Animation::kStopSameLayer);
    AnimationState& standState = *horse->GetState("Stand");
    standState.SetEnabled(true);
    standState.SetWeight(1.0f);
    FrameAt(0.5);
    // Run (1 s) and Stand (2 s) at equal weights: normalised speed
    // (1/1 + 1/2) / 2 = 0.75, so Run advances 0.75 s per second and Stand
    // 1.5 s.
    EXPECT_NEAR(0.75f, horse->GetState("Run")->GetSyncedSpeed(), 1e-5f);
    EXPECT_NEAR(1.5f, standState.GetSyncedSpeed(), 1e-5f);
    EXPECT_NEAR(0.375, horse->GetState("Run")->GetTime(), 1e-5);
    EXPECT_NEAR(0.75, standState.GetTime(), 1e-5);
}

TEST_F(HorseRigTest, FixedStepComponentsLeaveTheFrameList)
{
    horse->SetAnimatePhysics(true);
    horse->Play("Run", Animation::kStopSameLayer);
    EXPECT_EQ(1u, GetAnimationManager().GetFixedAnimations().size());
    EXPECT_EQ(0u, GetAnimationManager().GetAnimations().size());
    FrameAt(0.5);
    // Not advanced by the per-frame pass.
    EXPECT_EQ(0.0, horse->GetState("Run")->GetTime());
    horse->SetEnabled(false);
    EXPECT_FALSE(horse->IsInManagerList());
}

TEST_F(HorseRigTest, CullingByRenderersStopsAndResumesTheUpdate)
{
    Vexel::GameObject& skin = Vexel::CreateGameObject("Skin", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    skin.QueryComponent<Transform>()->SetParent(body, 0);
    Renderer& renderer = *skin.QueryComponent<Renderer>();
    horse->Play("Run", Animation::kStopSameLayer);
    horse->SetCullingType(Animation::kCulling_BasedOnRenderers);
    // No contained renderer is visible: out of the manager, not advanced.
    EXPECT_FALSE(horse->IsVisible());
    EXPECT_FALSE(horse->IsInManagerList());
    FrameAt(0.25);
    EXPECT_EQ(0.0, horse->GetState("Run")->GetTime());
    // Becoming visible updates at once with the current time.
    clock->time = 0.5;
    renderer.RendererBecameVisible();
    EXPECT_TRUE(horse->IsInManagerList());
    EXPECT_NEAR(0.5, horse->GetState("Run")->GetTime(), 1e-6);
    ExpectNear(Vector3f(0, 1, 1), body->GetLocalPosition());
    renderer.RendererBecameInvisible();
    EXPECT_FALSE(horse->IsInManagerList());
    // A destroyed renderer leaves the list without a callback into it.
    Vexel::DestroyObjectHighLevel(&skin);
    horse->SetCullingType(Animation::kCulling_AlwaysAnimate);
    EXPECT_TRUE(horse->IsInManagerList());
}

TEST_F(HorseRigTest, ARecomputeWithoutATransformFindsNothingVisible)
{
    Animation& loose = *NewObject<Animation>();
    loose.AddClip(run);
    Animation::AnimationVisibilityCallback(&loose, nullptr, 0);
    ASSERT_TRUE(loose.IsVisible());
    loose.SetCullingType(Animation::kCulling_BasedOnRenderers);
    EXPECT_FALSE(loose.IsVisible());
    EXPECT_FALSE(loose.IsInManagerList());
}

TEST_F(HorseRigTest, ASingleKeyCurveNeverMovesItsTarget)
{
    AnimationClip& still = NewClip("Still", AnimationState::kWrapLoop);
    still.GetPositionCurves().push_back(PositionCurve("Body", {{0.5f, Vector3f(9, 9, 9)}}));
    still.GetPositionCurves().push_back(PositionCurve("Body/Tail", {{0.0f, Vector3f(0, 0, 1)}, {1.0f, Vector3f(0, 0, 3)}}));
    Awake(still);
    Animation& pony = NewAnimated("Pony", {&still});
    Transform& ponyBody = AddChild(*pony.GetGameObject().QueryComponent<Transform>(), "Body");
    Transform& tail = AddChild(ponyBody, "Tail");
    ponyBody.SetLocalPosition(Vector3f(1, 2, 3));
    pony.Play("Still", Animation::kStopSameLayer);
    FrameAt(0.5);
    ExpectNear(Vector3f(1, 2, 3), ponyBody.GetLocalPosition(), 0);
    ExpectNear(Vector3f(0, 0, 2), tail.GetLocalPosition());
}

TEST_F(HorseRigTest, NetworkStateProviderReadsAndWritesStates)
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    ASSERT_NE(nullptr, provider);
    horse->Play("Run", Animation::kStopSameLayer);
    FrameAt(0.25);
    ASSERT_EQ(3, provider->GetNetworkAnimationStateCount(*horse));
    // Sampling sorted the states: the greater name first within a layer.
    const Animation::AnimationStates& list = horse->GetAnimationStates();
    ASSERT_EQ("Stand", list[0]->GetName());
    ASSERT_EQ("Run", list[1]->GetName());
    AnimationStateForNetwork states[3];
    provider->GetNetworkAnimationState(*horse, states, 3);
    EXPECT_TRUE(states[1].enabled);
    EXPECT_EQ(1.0f, states[1].weight);
    EXPECT_NEAR(0.25f, states[1].time, 1e-6f);
    EXPECT_FALSE(states[0].enabled);
    states[0] = {true, 0.5f, 1.5f};
    provider->SetNetworkAnimationState(*horse, states, 3);
    EXPECT_TRUE(horse->GetState("Stand")->IsEnabled());
    EXPECT_EQ(0.5f, horse->GetState("Stand")->GetWeight());
    EXPECT_NEAR(1.5, horse->GetState("Stand")->GetTime(), 1e-6);
}

TEST_F(HorseRigTest, TheManagerTheBinderAndTheNetworkStateProviderLiveUnderTheirLabels)
{
    // Made again while the memory manager routes labels to their own
    // allocators (before it starts, every label shares the fallback heap).
    MemoryManager& memory = GetMemoryManager();
    memory.StaticInitialize();
    memory.ThreadInitialize();
    AnimationManager::CleanupClass();
    AnimationManager::InitializeClass();
    const void* provider = dynamic_cast<const void*>(GetIAnimationStateNetworkProvider());
    EXPECT_NE(nullptr, provider);
    EXPECT_NE(memory.GetAllocator(kMemPhysics), memory.GetAllocator(kMemNewDelete));
    EXPECT_EQ(memory.GetAllocator(kMemPhysics), memory.GetAllocatorContainingPtr(provider));
    EXPECT_EQ(memory.GetAllocator(kMemAnimation), memory.GetAllocatorContainingPtr(GetAnimationManagerPtr()));
    AnimationBinder::StaticDestroy();
    AnimationBinder::StaticInitialize();
    EXPECT_EQ(memory.GetAllocator(kMemAnimation), memory.GetAllocatorContainingPtr(&GetAnimationBinder()));
    AnimationBinder::StaticDestroy();
    AnimationManager::CleanupClass();
    EXPECT_EQ(nullptr, GetIAnimationStateNetworkProvider());
    memory.ThreadCleanup();
    memory.StaticDestroy();
    AnimationManager::InitializeClass();
}

// The engine's class list registers what the game plays: no controller
// or avatar class.
TEST_F(HorseRigTest, TheEngineRegistersTheLegacyClassesAndTheAnimatorOnly)
{
    for (int classID : {111, 74, 207, 95})
        EXPECT_NE(nullptr, Object::ClassIDToRTTI(classID)) << classID;
    for (int classID : {93, 91, 90, 221})
        EXPECT_EQ(nullptr, Object::ClassIDToRTTI(classID)) << classID;
}

// The module's own class list, which the player never runs, is the whole
// module, bases included.
TEST(AnimationModuleTest, TheModulesClassListRegistersEveryAnimationClass)
{
    ConstantStringManager::StaticInitialize();
    EventManager::StaticInitialize();
    BaseObjectManager::StaticInitialize();
    RegisterAnimationClasses();
    Object::InitializeAllClasses();
    for (int classID : {111, 74, 93, 91, 95, 90, 207, 221, 8, 130})
        EXPECT_NE(nullptr, Object::ClassIDToRTTI(classID)) << classID;
    EXPECT_EQ("AnimatorOverrideController", Object::ClassIDToString(221));
    EXPECT_EQ(93, Object::GetSuperClassID(221));
    Object::CleanupAllClasses();
    BaseObjectManager::StaticDestroy();
    EventManager::StaticDestroy();
    ConstantStringManager::StaticCleanup();
}
}  // namespace file_Runtime_Animation_AnimationComponentTests
