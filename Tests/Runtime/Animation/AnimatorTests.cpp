// The Animator on a generated scene: a two-layer controller over two
// generated clips moves the transforms as hand values say, across a
// transition; bindings that name missing transforms or components leave
// the rest playing; an animator disabled or destroyed by a clip event in
// its own update is safe; evaluation allocates nothing; the pipeline's
// jobs run on the job scheduler's workers; the stored form round-trips.
// Root motion: a walker's clips move its object by hand-worked distances
// across a transition and a loop, along its turn, not when switched off,
// and a script's OnAnimatorMove gets the delta instead.
#include <cmath>
#include <cstring>
#include <utility>

#include <zlib.h>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Core/Callbacks.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/MonoBehaviourAnimationBinding.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Threads/JobScheduler.h"
#include "ScriptAPI/VexelEngine/Animator.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Runtime/Kinetra/ClipBuilder.h"
#include "Tests/Runtime/Kinetra/ControllerBuilder.h"
#include "Tests/Support/StoredObjectStreams.h"

namespace file_Runtime_Animation_AnimatorTests
{
using namespace AnimationTest;
using VexelEngine::Animation::GenericBinding;

// A position curve of a path: three linear curves from a to b over 1 s.
struct PositionTrack
{
    const char* path;
    Vector3f from, to;
};

GenericBinding PositionBinding(const char* path)
{
    GenericBinding binding;
    binding.path = Kinetra::crc32(path);
    binding.attribute = VexelEngine::Animation::kBindTransformPosition;
    binding.classID = 4;
    return binding;
}

// Takes over the root of its animator's object; what else it does is set
// by the test.
class MoveReceiver : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(MoveReceiver, VexelEngine::MonoBehaviour)
    void OnAnimatorMove()
    {
        Note("Move");
        if (Action())
            Action()();
    }

public:
    static std::function<void()>& Action()
    {
        static std::function<void()> action;
        return action;
    }
};

VX_REGISTER_CLASS(MoveReceiver, "Tests", "AnimationTests.dll") { VX_METHOD(OnAnimatorMove); }

class AnimatorTest : public AnimationFixture
{
protected:
    // The script asset of a script class, as the script domain makes one.
    template <class Script>
    MonoScript& NewScript()
    {
        MonoScript& script = *NewObject<MonoScript>();
        script.Init(&Script::StaticScriptClass());
        script.Rebuild(&Script::StaticScriptClass());
        return script;
    }

    // The constant of an avatar whose skeleton is a root (id 0) and its
    // child Body, in the avatar's own memory.
    Kinetra::animation::AvatarConstant& NewBodySkeletonConstant(Avatar& avatar)
    {
        Kinetra::memory::ChainedAllocator& alloc = avatar.GetAllocator();
        Kinetra::skeleton::Skeleton* skeleton = alloc.Construct<Kinetra::skeleton::Skeleton>(4);
        skeleton->m_Count = 2;
        skeleton->m_Node = ControllerBuilder::Array<Kinetra::skeleton::Node>(alloc, {{-1, -1}, {0, -1}});
        skeleton->m_ID = ControllerBuilder::Array<uint32_t>(alloc, {0u, Kinetra::crc32("Body")});
        Kinetra::animation::AvatarConstant* constant = alloc.Construct<Kinetra::animation::AvatarConstant>(16);
        constant->m_AvatarSkeleton = skeleton;
        return *constant;
    }

    // An avatar of that skeleton alone.
    Avatar& NewBodyAvatar()
    {
        Avatar& avatar = *NewObject<Avatar>();
        avatar.SetAsset(&NewBodySkeletonConstant(avatar));
        return avatar;
    }

    // A script component on `go` running `script`.
    MonoBehaviour& AddScriptComponent(Vexel::GameObject& go, MonoScript& script)
    {
        MonoBehaviour& behaviour = *NewObject<MonoBehaviour>();
        go.AddComponentInternal(&behaviour);
        behaviour.SetScript(PPtr<MonoScript>(&script));
        return behaviour;
    }

    // A rider swaying sideways with a script component running `script`.
    MonoBehaviour& NewSwayingRiderRunning(MonoScript& script)
    {
        sway = &MakeClip("Sway", {{"Body", {0, 0, 0}, {1, 0, 0}}});
        controller = &MakeController({sway});
        rider = &MakeRider("Rider", *controller);
        return AddScriptComponent(rider->GetGameObject(), script);
    }

    void RegisterTestClasses() override
    {
        AnimationFixture::RegisterTestClasses();
        RegisterStateMachineClasses();
    }
    void SetUp() override
    {
        AnimationFixture::SetUp();
        time = NewObject<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        time->ResetTime();
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, clock);
        AnimationFixture::TearDown();
    }

    // A looping one-second clip of dense position curves, sampled at 10 Hz;
    // extra bindings (with no curves of their own) come first when given.
    AnimationClip& MakeClip(const std::string& name, const std::vector<PositionTrack>& tracks,
                            const std::vector<GenericBinding>& extra = {})
    {
        AnimationClip& clip = NewClip(name);
        Kinetra::memory::ChainedAllocator& alloc = clip.GetClipAllocator();
        std::vector<AnimationCurve> curves;
        dynamic_array<GenericBinding>& bindings = clip.GetBindingConstant().genericBindings;
        for (const GenericBinding& binding : extra)
        {
            bindings.push_back(binding);
            curves.push_back(KinetraTest::LinearCurve({{0.0f, 1.0f}, {1.0f, 0.0f}}));
        }
        for (const PositionTrack& track : tracks)
        {
            bindings.push_back(PositionBinding(track.path));
            for (int k = 0; k < 3; ++k)
                curves.push_back(KinetraTest::LinearCurve({{0.0f, (&track.from.x)[k]}, {1.0f, (&track.to.x)[k]}}));
        }
        std::vector<const AnimationCurve*> pointers;
        for (const AnimationCurve& curve : curves)
            pointers.push_back(&curve);
        Kinetra::animation::ClipMuscleConstant* muscle = alloc.Construct<Kinetra::animation::ClipMuscleConstant>(16);
        Kinetra::animation::Clip* data = alloc.Construct<Kinetra::animation::Clip>();
        KinetraTest::FillClip(*data, alloc, {}, 0, KinetraTest::SampleCurves(pointers, 0.0f, 10.0f, 11), {});
        muscle->m_Clip = data;
        muscle->m_LoopTime = true;
        clip.SetMuscleClip(muscle);
        clip.SetMuscleClipSize(1);
        return clip;
    }

    // Layer 0 plays Sway (clip 0) and goes to Lift (clip 1) on the bool Go
    // over half of Sway's length; layer 1, at weight one half over the
    // head only, plays Nod (clip 1). Parameters: Go (bool), Speed (float),
    // Jump (trigger), Count (int).
    AnimatorController& MakeController(const std::vector<AnimationClip*>& clips)
    {
        using namespace ControllerBuilder;
        AnimatorController& controller = *NewObject<AnimatorController>();
        controller.SetName("Rider");
        Kinetra::memory::ChainedAllocator& alloc = controller.GetAllocator();
        statemachine::StateConstant* sway = State(alloc, "Sway", SingleClipTree(alloc, 0), {0}, 0);
        statemachine::StateConstant* lift = State(alloc, "Lift", SingleClipTree(alloc, 1), {1}, 1);
        sway->m_TransitionConstantCount = 1;
        sway->m_TransitionConstantArray =
            Slots(alloc, {Transition(alloc, 1, 0.5f, Condition(alloc, statemachine::kConditionModeIf, "Go"))});
        statemachine::StateMachineConstant* base = alloc.Construct<statemachine::StateMachineConstant>(4);
        base->m_StateConstantCount = 2;
        base->m_StateConstantArray = Slots(alloc, {sway, lift});
        base->m_MotionSetCount = 1;
        statemachine::StateMachineConstant* upper = alloc.Construct<statemachine::StateMachineConstant>(4);
        upper->m_StateConstantCount = 1;
        upper->m_StateConstantArray = Slots(alloc, {State(alloc, "Nod", SingleClipTree(alloc, 1), {1}, 1)});
        upper->m_MotionSetCount = 1;

        animation::LayerConstant* layer0 = alloc.Construct<animation::LayerConstant>(4);
        layer0->m_StateMachineIndex = 0;
        layer0->m_DefaultWeight = 1.0f;
        layer0->m_BodyMask = human::HumanPoseMask::Full();
        animation::LayerConstant* layer1 = alloc.Construct<animation::LayerConstant>(4);
        layer1->m_StateMachineIndex = 1;
        layer1->m_DefaultWeight = 0.5f;
        layer1->m_IKPass = false;
        skeleton::SkeletonMask* mask = alloc.Construct<skeleton::SkeletonMask>(4);
        mask->m_Count = 1;
        mask->m_Data = Array<skeleton::SkeletonMaskElement>(alloc, {{crc32("Body/Head"), 1.0f}});
        layer1->m_SkeletonMask = mask;

        animation::ControllerConstant* constant = alloc.Construct<animation::ControllerConstant>(4);
        constant->m_LayerCount = 2;
        constant->m_LayerArray = Slots(alloc, {layer0, layer1});
        constant->m_StateMachineCount = 2;
        constant->m_StateMachineArray = Slots(alloc, {base, upper});
        const char* names[4] = {"Go", "Speed", "Jump", "Count"};
        const uint32_t types[4] = {kBoolType, kFloatType, kTriggerType, kInt32Type};
        const uint32_t slots[4] = {0, 0, 1, 0};
        ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 4, alloc);
        for (uint32_t i = 0; i < 4; ++i)
            values->m_ValueArray.Get()[i] = {crc32(names[i]), 0, types[i], slots[i]};
        constant->m_Values = values;
        ValueArray* defaults = CreateValueArray(values, alloc);
        defaults->m_FloatValues[0] = 0.75f;
        constant->m_DefaultValues = defaults;
        controller.SetController(constant);
        controller.SetControllerSize(8192);
        for (AnimationClip* clip : clips)
            controller.GetClipList().push_back(PPtr<AnimationClip>(clip));
        controller.AwakeFromLoad(kDefaultAwakeFromLoad);
        return controller;
    }

    // The rider: Body below the root, Head below Body at (0, 1, 0).
    Animator& MakeRider(const std::string& name, RuntimeAnimatorController& controller)
    {
        Vexel::GameObject& go = Vexel::CreateGameObject(name, "Transform", nullptr);
        Transform& body = AddChild(*go.QueryComponent<Transform>(), "Body");
        Transform& head = AddChild(body, "Head");
        head.SetLocalPosition(Vector3f(0.0f, 1.0f, 0.0f));
        Animator& animator = *NewObject<Animator>();
        animator.SetRuntimeAnimatorController(&controller);
        go.AddComponentInternal(&animator);
        animator.AwakeFromLoad(kDefaultAwakeFromLoad);
        return animator;
    }

    void MakeScene()
    {
        sway = &MakeClip("Sway", {{"Body", {0, 0, 0}, {1, 0, 0}}});
        lift = &MakeClip("Lift", {{"Body", {0, 0, 0}, {0, 2, 0}}, {"Body/Head", {0, 1, 0}, {0, 1, 4}}});
        controller = &MakeController({sway, lift});
        rider = &MakeRider("Rider", *controller);
    }

    static Transform& Body(Animator& a) { return *a.GetAvatarRoot()->GetChild(0); }
    static Transform& Head(Animator& a) { return *Body(a).GetChild(0); }

    // One frame through the player loop's slots.
    void FrameAt(double t)
    {
        time->SetTime(t);
        gPlayerLoopCallbacks.AnimatorUpdateFKMove();
        gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite();
    }

    TimeManager* time = nullptr;
    AnimationClip* sway = nullptr;
    AnimationClip* lift = nullptr;
    AnimatorController* controller = nullptr;
    Animator* rider = nullptr;
};

TEST_F(AnimatorTest, TwoLayersMoveTheTransformsAcrossATransition)
{
    MakeScene();
    ASSERT_TRUE(rider->HasControllerData());
    ASSERT_EQ(rider->GetUpdateListIndex(), 0);
    struct Row
    {
        double time;
        bool go;
        Vector3f body, head;
    };
    // Layer 1 (weight 1/2, head only) moves the head halfway to Nod's
    // value from what layer 0 leaves; layer 0 crosses from Sway to Lift
    // over half a second once Go is set.
    const Row rows[] = {
        {0.25, false, {0.25f, 0, 0}, {0, 1, 0.5f}},
        // Go: the transition starts with no weight on Lift.
        {0.5, true, {0.5f, 0, 0}, {0, 1, 1.0f}},
        // Half way: Sway at 0.75, Lift at 0.25.
        {0.75, true, {0.375f, 0.25f, 0}, {0, 1, 1.75f}},
        // Lift alone, at 0.75; Nod has looped to 0.25.
        {1.25, true, {0, 1.5f, 0}, {0, 1, 2.0f}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.time);
        if (row.go)
        {
            EXPECT_EQ(rider->SetBool(Kinetra::crc32("Go"), true), Animator::kGetSetSuccess);
        }
        FrameAt(row.time);
        ExpectNear(row.body, Body(*rider).GetLocalPosition());
        ExpectNear(row.head, Head(*rider).GetLocalPosition());
    }
    EXPECT_FALSE(rider->IsInTransitionInternal(0));
}

TEST_F(AnimatorTest, ParameterWritesAnswerWhatWentWrong)
{
    MakeScene();
    struct Case
    {
        const char* name;
        int kind;  // 0 bool, 1 float, 2 int
        Animator::GetSetValueResult result;
    };
    const Case cases[] = {
        {"Go", 0, Animator::kGetSetSuccess},       {"Jump", 0, Animator::kGetSetSuccess},
        {"Speed", 1, Animator::kGetSetSuccess},    {"Count", 2, Animator::kGetSetSuccess},
        {"Speed", 0, Animator::kParameterMismatchFailure}, {"Go", 1, Animator::kParameterMismatchFailure},
        {"Missing", 0, Animator::kParameterDoesNotExist},  {"Missing", 2, Animator::kParameterDoesNotExist},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t id = Kinetra::crc32(c.name);
        const Animator::GetSetValueResult got = c.kind == 0   ? rider->SetBool(id, true)
                                                : c.kind == 1 ? rider->SetFloat(id, 2.5f)
                                                              : rider->SetInteger(id, 7);
        EXPECT_EQ(got, c.result);
    }
    float speed = 0.0f;
    EXPECT_EQ(rider->GetFloat(Kinetra::crc32("Speed"), speed), Animator::kGetSetSuccess);
    EXPECT_EQ(speed, 2.5f);
    int32_t count = 0;
    EXPECT_EQ(rider->GetInteger(Kinetra::crc32("Count"), count), Animator::kGetSetSuccess);
    EXPECT_EQ(count, 7);
    bool jump = false;
    EXPECT_EQ(rider->ResetTrigger(Kinetra::crc32("Jump")), Animator::kGetSetSuccess);
    EXPECT_EQ(rider->GetBool(Kinetra::crc32("Jump"), jump), Animator::kGetSetSuccess);
    EXPECT_FALSE(jump);

    console.lines.clear();
    Animator::ValidateParameterString(Animator::kParameterDoesNotExist, "Missing");
    Animator::ValidateParameterString(Animator::kParameterMismatchFailure, "Speed");
    Animator::ValidateParameterString(Animator::kGetSetSuccess, "Go");
    EXPECT_EQ(console.Count("Parameter 'Missing' does not exist."), 1);
    EXPECT_EQ(console.Count("Parameter type 'Speed' does not match."), 1);
    EXPECT_EQ(console.Lines().size(), 2u) << ::testing::PrintToString(console.Lines());

    // Without its data set (inactive game object) nothing is there to write.
    rider->GetGameObject().SetSelfActive(false);
    EXPECT_FALSE(rider->HasControllerData());
    EXPECT_EQ(rider->SetBool(Kinetra::crc32("Go"), true), Animator::kAnimatorNotInitialized);
    EXPECT_EQ(rider->GetUpdateListIndex(), -1);
}

TEST_F(AnimatorTest, BindingsToMissingTargetsLeaveTheRestPlaying)
{
    GenericBinding missingComponent;
    missingComponent.path = Kinetra::crc32("Body");
    missingComponent.classID = 54;
    missingComponent.attribute = Kinetra::crc32("m_Mass");
    sway = &MakeClip("Sway", {{"Tail", {0, 0, 0}, {9, 9, 9}}, {"Body", {0, 0, 0}, {1, 0, 0}}}, {missingComponent});
    lift = &MakeClip("Lift", {{"Body", {0, 0, 0}, {0, 2, 0}}, {"Body/Head", {0, 1, 0}, {0, 1, 4}}});
    controller = &MakeController({sway, lift, nullptr});
    rider = &MakeRider("Rider", *controller);
    ASSERT_TRUE(rider->HasControllerData());
    const VexelEngine::Animation::AnimatorGenericBindingConstant& bindings = *rider->GetDataSet().m_GenericBindings;
    ASSERT_EQ(bindings.genericBindingsCount, 1u);
    EXPECT_EQ(bindings.genericBindings[0].targetType, VexelEngine::Animation::kUnboundCurve);
    FrameAt(0.25);
    ExpectNear({0.25f, 0, 0}, Body(*rider).GetLocalPosition());
    ExpectNear({0, 1, 0.5f}, Head(*rider).GetLocalPosition());
}

TEST_F(AnimatorTest, ADestroyedBoundTransformIsNoLongerWritten)
{
    MakeScene();
    FrameAt(0.25);
    Transform& head = Head(*rider);
    Vexel::DestroyObjectHighLevel(&head.GetGameObject(), false);
    const VexelEngine::Animation::AnimatorGenericBindingConstant& bindings = *rider->GetDataSet().m_GenericBindings;
    int bound = 0;
    for (uint32_t i = 0; i < bindings.transformBindingsCount; ++i)
        bound += bindings.transformBindings[i].targetObject != nullptr;
    EXPECT_EQ(bound, 1);
    FrameAt(0.5);
    ExpectNear({0.5f, 0, 0}, Body(*rider).GetLocalPosition());
}

// During the first rider's update: a clip event of Sway at 0.1 s disables
// its animator, or tries to destroy an animator at once (which events may
// not do); its script's OnAnimatorMove destroys its own animator, or the
// other rider's, which updates after it.
TEST_F(AnimatorTest, AnimatorsDisabledOrDestroyedDuringTheUpdateAreSafe)
{
    enum Act
    {
        kEventDisablesSelf,
        kEventDestroysOther,
        kMoveDestroysSelf,
        kMoveDestroysOther,
    };
    for (Act act : {kEventDisablesSelf, kEventDestroysOther, kMoveDestroysSelf, kMoveDestroysOther})
    {
        SCOPED_TRACE(int(act));
        MakeScene();
        sway->GetEvents().push_back(MakeEvent(0.1f, "Act"));
        Awake(*sway);
        Animator& other = MakeRider("Other", *controller);
        Animator* self = rider;
        const bool byMove = act == kMoveDestroysSelf || act == kMoveDestroysOther;
        AddScript(rider->GetGameObject(), byMove ? &MoveReceiver::StaticScriptClass() : &EventReceiver::StaticScriptClass());
        bool done = false;
        auto run = [&]() {
            if (std::exchange(done, true))
                return;
            switch (act)
            {
                case kEventDisablesSelf: self->SetEnabled(false); break;
                case kEventDestroysOther:
                case kMoveDestroysOther: Vexel::DestroyObjectHighLevel(&other, false); break;
                case kMoveDestroysSelf: Vexel::DestroyObjectHighLevel(self, false); break;
            }
        };
        EventReceiver::Action() = [&](EventReceiver&) { run(); };
        MoveReceiver::Action() = run;
        const int selfID = rider->GetInstanceID();
        const int otherID = other.GetInstanceID();
        const int objects[2] = {rider->GetGameObject().GetInstanceID(), other.GetGameObject().GetInstanceID()};
        Transform& selfBody = Body(*rider);
        Transform& otherBody = Body(other);
        // Each round's animators start at the time the last round ended.
        const double base = time->GetCurTime();
        console.lines.clear();
        FrameAt(base + 0.25);
        EXPECT_EQ(Trace(), byMove ? "Move" : "Act");
        Trace().clear();
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(selfID) != nullptr, act != kMoveDestroysSelf);
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(otherID) != nullptr, act != kMoveDestroysOther);
        EXPECT_EQ(console.Count("not permitted during physics trigger/contact, animation event"),
                  act == kEventDestroysOther ? 1 : 0);
        // An animator gone or off writes nothing in this frame; the other
        // went on.
        const bool selfWritten = act == kEventDestroysOther || act == kMoveDestroysOther;
        ExpectNear(selfWritten ? Vector3f(0.25f, 0, 0) : Vector3f(0, 0, 0), selfBody.GetLocalPosition());
        ExpectNear(act == kMoveDestroysOther ? Vector3f(0, 0, 0) : Vector3f(0.25f, 0, 0),
                   otherBody.GetLocalPosition());
        FrameAt(base + 0.5);
        FrameAt(base + 1.5);
        EventReceiver::Action() = nullptr;
        MoveReceiver::Action() = nullptr;
        for (int id : objects)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                Vexel::DestroyObjectHighLevel(object, false);
    }
}

// A clip event of Sway destroys Sway itself: the clip goes once that call
// is over, its later event in the same frame does not fire, and the frames
// after it play without the clip.
TEST_F(AnimatorTest, AClipEventThatDestroysItsClipEndsTheClipsEvents)
{
    MakeScene();
    sway->GetEvents().push_back(MakeEvent(0.1f, "Act"));
    sway->GetEvents().push_back(MakeEvent(0.2f, "Step"));
    Awake(*sway);
    AddScript(rider->GetGameObject(), &EventReceiver::StaticScriptClass());
    AnimationClip* doomed = sway;
    const int clipID = doomed->GetInstanceID();
    EventReceiver::Action() = [doomed](EventReceiver&) { Vexel::DestroyObjectHighLevel(doomed); };
    Trace().clear();
    FrameAt(0.25);
    EventReceiver::Action() = nullptr;
    EXPECT_EQ(Trace(), "Act");
    Trace().clear();
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(clipID), nullptr);
    FrameAt(0.5);
    FrameAt(1.25);
    EXPECT_EQ(Trace(), "");
    EXPECT_NE(Object::IDToPointerNoThreadCheck(rider->GetInstanceID()), nullptr);
}

// Stable above the rider: the clips' paths start at the rider, which only
// an avatar whose skeleton names Body and Body/Head finds.
TEST_F(AnimatorTest, AnAvatarChoosesWhereTheBindingsStartAndFramesStillAllocateNothing)
{
    sway = &MakeClip("Sway", {{"Body", {0, 0, 0}, {1, 0, 0}}});
    lift = &MakeClip("Lift", {{"Body", {0, 0, 0}, {0, 2, 0}}, {"Body/Head", {0, 1, 0}, {0, 1, 4}}});
    controller = &MakeController({sway, lift});
    Avatar& avatar = *NewObject<Avatar>();
    Kinetra::memory::ChainedAllocator& alloc = avatar.GetAllocator();
    Kinetra::skeleton::Skeleton* skeleton = alloc.Construct<Kinetra::skeleton::Skeleton>(4);
    skeleton->m_Count = 3;
    skeleton->m_Node = ControllerBuilder::Array<Kinetra::skeleton::Node>(alloc, {{-1, -1}, {0, -1}, {1, -1}});
    skeleton->m_ID =
        ControllerBuilder::Array<uint32_t>(alloc, {0u, Kinetra::crc32("Body"), Kinetra::crc32("Body/Head")});
    Kinetra::animation::AvatarConstant* constant = alloc.Construct<Kinetra::animation::AvatarConstant>(16);
    constant->m_AvatarSkeleton = skeleton;
    avatar.SetAsset(constant);

    auto makeStable = [&](const std::string& name, Avatar* with) -> Animator& {
        Vexel::GameObject& go = Vexel::CreateGameObject(name, "Transform", nullptr);
        Transform& riderRoot = AddChild(*go.QueryComponent<Transform>(), "Rider");
        AddChild(AddChild(riderRoot, "Body"), "Head").SetLocalPosition(Vector3f(0.0f, 1.0f, 0.0f));
        Animator& animator = *NewObject<Animator>();
        animator.SetRuntimeAnimatorController(controller);
        animator.SetAvatar(with);
        go.AddComponentInternal(&animator);
        animator.AwakeFromLoad(kDefaultAwakeFromLoad);
        return animator;
    };
    Animator& plain = makeStable("Plain", nullptr);
    Animator& stable = makeStable("Stable", &avatar);
    Transform& rider = *stable.GetGameObject().QueryComponent<Transform>()->GetChild(0);
    ASSERT_EQ(stable.GetAvatarRoot(), &rider);
    ASSERT_TRUE(stable.HasControllerData());

    FrameAt(0.25);
    ExpectNear(Vector3f(0.25f, 0, 0), rider.GetChild(0)->GetLocalPosition());
    // Without the avatar the paths start at the stable: nothing moves.
    Transform& plainBody = *plain.GetGameObject().QueryComponent<Transform>()->GetChild(0)->GetChild(0);
    ExpectNear(Vector3f(0, 0, 0), plainBody.GetLocalPosition());

    // The root is searched when the data set is made, not per frame.
    BaseAllocator* animationMemory = GetMemoryManager().GetAllocator(kMemAnimation);
    ASSERT_NE(animationMemory, nullptr);
    const long before = stable.GetAllocator().GetAllocationCount();
    const size_t labelled = animationMemory->GetNumberOfAllocations();
    for (int frame = 3; frame < 20; ++frame)
        FrameAt(frame * 0.1);
    EXPECT_EQ(stable.GetAllocator().GetAllocationCount(), before);
    EXPECT_EQ(animationMemory->GetNumberOfAllocations(), labelled);
    ExpectNear(Vector3f(0.9f, 0, 0), rider.GetChild(0)->GetLocalPosition());
    stable.ClearObject();
    EXPECT_EQ(stable.GetAllocator().GetLiveBlockCount(), 0);
    EXPECT_EQ(avatar.GetUsers().GetSize(), 0u);
}

// With the avatar's root below the animator's object, the avatar still
// stands where the object stands, and culling watches every renderer
// below the object.
TEST_F(AnimatorTest, TheObjectNotTheAvatarRootPlacesTheAvatarAndHoldsTheRenderers)
{
    sway = &MakeClip("Sway", {{"Body", {0, 0, 0}, {1, 0, 0}}});
    controller = &MakeController({sway});
    Avatar& avatar = NewBodyAvatar();

    Vexel::GameObject& go = Vexel::CreateGameObject("Stable", "Transform", nullptr);
    Transform& object = *go.QueryComponent<Transform>();
    object.SetPosition(Vector3f(3, 4, 5));
    Transform& riderRoot = AddChild(object, "Rider");
    riderRoot.SetLocalPosition(Vector3f(1, 0, 0));
    AddChild(riderRoot, "Body");
    Transform& fence = AddChild(object, "Fence");
    std::string error;
    Renderer& seen = *static_cast<Renderer*>(Vexel::AddComponent(fence.GetGameObject(), "MeshRenderer", &error));
    Animator& animator = *NewObject<Animator>();
    animator.SetRuntimeAnimatorController(controller);
    animator.SetAvatar(&avatar);
    animator.SetCullingMode(1);
    go.AddComponentInternal(&animator);
    animator.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(animator.GetAvatarRoot(), &riderRoot);
    ASSERT_TRUE(animator.HasControllerData());

    const math::xform& x = animator.GetDataSet().m_AvatarMemory->m_AvatarX;
    EXPECT_EQ(3.0f, x.t.x);
    object.SetPosition(Vector3f(6, 4, 5));
    EXPECT_EQ(6.0f, x.t.x);
    ASSERT_EQ(1u, animator.GetContainedRenderers().size()) << error;
    EXPECT_EQ(&seen, animator.GetContainedRenderers()[0]);

    // Skinning without a global pose places the default pose's root node at
    // the object; on an inactive object the avatar's own constant serves.
    IAnimation& animation = *GetAnimationInterface();
    const uint16_t rootNode[1] = {0};
    Matrix4x4f out[1];
    ASSERT_TRUE(animation.CalculateWorldSpaceMatricesMainThread(animator, rootNode, 1, out));
    ExpectNear(Vector3f(6, 4, 5), out[0].GetPosition());
    go.SetSelfActive(false);
    EXPECT_EQ(nullptr, animator.GetAvatarConstant());
    out[0].SetIdentity();
    ASSERT_TRUE(animation.CalculateWorldSpaceMatricesMainThread(animator, rootNode, 1, out));
    ExpectNear(Vector3f(6, 4, 5), out[0].GetPosition());
}

// An optimised animator's bones are looked up in its avatar's skeleton; a
// bone the skeleton lacks is reported with the avatar's name.
TEST_F(AnimatorTest, AMissingBoneIsReportedWithTheAvatarsName)
{
    sway = &MakeClip("Sway", {{"Body", {0, 0, 0}, {1, 0, 0}}});
    controller = &MakeController({sway});
    Avatar& avatar = NewBodyAvatar();
    avatar.SetName("Jockey");
    Vexel::GameObject& go = Vexel::CreateGameObject("Rider", "Transform", nullptr);
    Animator& animator = *NewObject<Animator>();
    animator.SetRuntimeAnimatorController(controller);
    animator.SetAvatar(&avatar);
    animator.SetHasTransformHierarchy(false);
    go.AddComponentInternal(&animator);
    animator.AwakeFromLoad(kDefaultAwakeFromLoad);
    const uint32_t hashes[2] = {Kinetra::crc32("Body"), Kinetra::crc32("Tail")};
    uint16_t indices[2] = {0x1234, 0x1234};
    console.lines.clear();
    EXPECT_FALSE(GetAnimationInterface()->PathHashesToIndices(animator, hashes, 2, indices));
    EXPECT_EQ(1, indices[0]);
    EXPECT_EQ(0xFFFF, indices[1]);
    EXPECT_EQ(1, console.Count("The input bones do not match the skeleton of the Avatar(Jockey)."));
}

TEST_F(AnimatorTest, TheManagerLivesUnderTheAnimationLabel)
{
    SKIP_WHERE_THE_SYSTEM_HEAP_TAKES_THE_LABELS();
    MemoryManager& memory = GetMemoryManager();
    memory.StaticInitialize();
    memory.ThreadInitialize();
    AnimatorManager::CleanupClass();
    AnimatorManager::InitializeClass();
    const void* manager = GetAnimatorManager();
    EXPECT_NE(memory.GetAllocator(kMemAnimation), memory.GetAllocator(kMemNewDelete));
    EXPECT_EQ(memory.GetAllocator(kMemAnimation), memory.GetAllocatorContainingPtr(manager));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(manager) % 16);
    AnimatorManager::CleanupClass();
    EXPECT_EQ(nullptr, GetAnimatorManager());
    memory.ThreadCleanup();
    memory.StaticDestroy();
    AnimatorManager::InitializeClass();
}

// A set's per-clip lookups stay on the stack up to 496 clips; a larger
// set takes them from the temporary allocator.
TEST_F(AnimatorTest, ALargeSetsClipLookupsTakeTemporaryMemory)
{
    SKIP_WHERE_THE_SYSTEM_HEAP_TAKES_THE_LABELS();
    AnimatorController& rider = MakeController({});
    MemoryManager& memory = GetMemoryManager();
    memory.StaticInitialize();
    memory.ThreadInitialize();
    StackAllocator& temp = *memory.GetTempAllocator()->GetCurrentAllocator();
    auto peakAfter = [&](size_t clipCount) {
        const std::vector<PPtr<AnimationClip>> clips(clipCount);
        VexelEngine::Animation::AnimationSetBindings* set =
            VexelEngine::Animation::CreateAnimationSetBindings(rider.GetAsset(), clips, rider.GetAllocator());
        EXPECT_NE(nullptr, set);
        VexelEngine::Animation::DestroyAnimationSetBindings(set, rider.GetAllocator());
        return temp.GetPeakAllocatedMemorySize();
    };
    const size_t start = temp.GetPeakAllocatedMemorySize();
    const size_t afterSmall = peakAfter(496);
    const size_t afterLarge = peakAfter(497);
    memory.ThreadCleanup();
    memory.StaticDestroy();
    EXPECT_EQ(start, afterSmall);
    EXPECT_GE(afterLarge, afterSmall + 2 * 497 * sizeof(void*));
}

// The recorder keeps its frames under the animator's own label.
TEST_F(AnimatorTest, TheRecorderTakesTheAnimatorsLabel)
{
    for (MemLabelId label : {kMemBaseObject, kMemAnimation, kMemDefault})
    {
        Animator& animator =
            *static_cast<Animator*>(Object::Produce(Animator::kClassID, 0, label, kCreateObjectDefault));
        EXPECT_EQ(label, animator.GetAvatarPlayback().GetAllocator().GetLabel());
        DestroySingleObject(&animator);
    }
}

TEST_F(AnimatorTest, EvaluationAllocatesNothing)
{
    MakeScene();
    FrameAt(0.1);
    BaseAllocator* animationMemory = GetMemoryManager().GetAllocator(kMemAnimation);
    ASSERT_NE(animationMemory, nullptr);
    const long before = rider->GetAllocator().GetAllocationCount();
    const size_t labelled = animationMemory->GetNumberOfAllocations();
    const int live = rider->GetAllocator().GetLiveBlockCount();
    for (int frame = 2; frame < 40; ++frame)
    {
        if (frame == 10)
            rider->SetBool(Kinetra::crc32("Go"), true);
        FrameAt(frame * 0.1);
    }
    EXPECT_EQ(rider->GetAllocator().GetAllocationCount(), before);
    EXPECT_EQ(rider->GetAllocator().GetLiveBlockCount(), live);
    EXPECT_EQ(animationMemory->GetNumberOfAllocations(), labelled);
    // Dropping the data set frees every block of it.
    rider->ClearObject();
    EXPECT_EQ(rider->GetAllocator().GetLiveBlockCount(), 0);
}

TEST_F(AnimatorTest, ManagerListsFollowTheUpdateModeAndTheController)
{
    MakeScene();
    AnimatorManager& manager = *GetAnimatorManager();
    Animator& second = MakeRider("Second", *controller);
    EXPECT_EQ(second.GetUpdateListIndex(), 1);
    second.SetUpdateMode(Animator::kAnimatePhysics);
    second.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(second.GetUpdateListIndex(), -1);
    EXPECT_EQ(second.GetFixedUpdateListIndex(), 0);
    EXPECT_EQ(manager.GetAnimators().size(), 1u);
    EXPECT_EQ(manager.GetFixedAnimators().size(), 1u);

    // Without a controller an animator never joins.
    Vexel::GameObject& go = Vexel::CreateGameObject("Bare", "Transform", nullptr);
    Animator& bare = *NewObject<Animator>();
    go.AddComponentInternal(&bare);
    bare.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(bare.GetUpdateListIndex(), -1);
    bare.SetRuntimeAnimatorController(controller);
    bare.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(bare.GetUpdateListIndex(), 1);

    // Removal moves the last entry into the gap.
    rider->SetEnabled(false);
    EXPECT_EQ(rider->GetUpdateListIndex(), -1);
    EXPECT_EQ(bare.GetUpdateListIndex(), 0);
    EXPECT_EQ(manager.GetAnimators()[0], &bare);

    // Deleted without being deactivated first, it still leaves its list.
    DestroySingleObject(&bare);
    EXPECT_EQ(manager.GetAnimators().size(), 0u);
    FrameAt(0.25);
}

TEST_F(AnimatorTest, AChangedControllerDropsTheDataSetAndTheNextFrameRebuildsIt)
{
    MakeScene();
    FrameAt(0.25);
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(rider->HasControllerData());
    FrameAt(0.5);
    EXPECT_TRUE(rider->HasControllerData());
    // Rebuilt from the start: Sway at 0.25 again.
    ExpectNear({0.25f, 0, 0}, Body(*rider).GetLocalPosition());
    // A clip's change reaches the animator through the controller.
    lift->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(rider->HasControllerData());
}

// An animator playing an override controller plays its clips in place of
// the referenced controller's; a change of a clip it puts in, or of the
// controller it references, reaches the animator through it, and the next
// frame plays what is there then.
TEST_F(AnimatorTest, AnOverrideControllerPlaysItsClipsInPlaceOfTheControllers)
{
    MakeScene();
    AnimationClip& drift = MakeClip("Drift", {{"Body", {0, 0, 0}, {0, 0, 2}}});
    AnimatorOverrideController& over = *NewObject<AnimatorOverrideController>();
    over.SetName("Drifting");
    over.SetControllerReference(controller);
    over.GetClips().push_back(AnimationClipOverride{PPtr<AnimationClip>(sway), PPtr<AnimationClip>(&drift)});
    over.AwakeFromLoad(kDefaultAwakeFromLoad);
    Animator& drifter = MakeRider("Drifter", over);
    ASSERT_TRUE(drifter.HasControllerData());
    FrameAt(0.25);
    ExpectNear({0, 0, 0.5f}, Body(drifter).GetLocalPosition());
    ExpectNear({0.25f, 0, 0}, Body(*rider).GetLocalPosition());
    // The parameters are the referenced controller's.
    EXPECT_EQ(drifter.SetBool(Kinetra::crc32("Go"), true), Animator::kGetSetSuccess);

    drift.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(drifter.HasControllerData());
    EXPECT_TRUE(rider->HasControllerData());
    FrameAt(0.5);
    ASSERT_TRUE(drifter.HasControllerData());
    // Rebuilt, it starts again.
    ExpectNear({0, 0, 0.5f}, Body(drifter).GetLocalPosition());

    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(drifter.HasControllerData());
    EXPECT_FALSE(over.HasAnimationSetBindings());
    // Without its entry the animator plays the controller's own clip.
    over.GetClips().clear();
    FrameAt(0.75);
    ASSERT_TRUE(drifter.HasControllerData());
    ExpectNear({0.25f, 0, 0}, Body(drifter).GetLocalPosition());

    // Destroyed, the override leaves the animator with nothing to play.
    Vexel::DestroyObjectHighLevel(&over, false);
    EXPECT_FALSE(drifter.HasControllerData());
    FrameAt(1.0);
    EXPECT_FALSE(drifter.HasControllerData());
    EXPECT_EQ(drifter.GetRuntimeAnimatorController(), nullptr);
}

TEST_F(AnimatorTest, TheAvatarIsWhatTheReferenceResolvesTo)
{
    MakeScene();
    EXPECT_EQ(rider->GetAvatar(), nullptr);
    Avatar* avatar = NewObject<Avatar>();
    rider->SetAvatar(avatar);
    EXPECT_EQ(rider->GetAvatar(), avatar);
    Vexel::DestroyObjectHighLevel(avatar, false);
    EXPECT_EQ(rider->GetAvatar(), nullptr);
}

TEST_F(AnimatorTest, StoredFormRoundTrips)
{
    MakeScene();
    rider->SetCullingMode(1);
    rider->SetApplyRootMotion(false);
    rider->SetAllowConstantClipSamplingOptimization(false);
    const std::vector<uint8_t> bytes = WriteStoredObject(*rider);
    Animator& copy = *NewObject<Animator>();
    ReadStoredObject(bytes, copy);
    EXPECT_EQ(WriteStoredObject(copy), bytes);
    EXPECT_EQ(copy.GetCullingMode(), 1);
    EXPECT_FALSE(copy.GetApplyRootMotion());
    EXPECT_TRUE(copy.GetHasTransformHierarchy());
    EXPECT_FALSE(copy.GetAllowConstantClipSamplingOptimization());
    EXPECT_EQ(copy.GetRuntimeAnimatorController(), controller);
}

// The evaluation and write jobs of many animators on the scheduler's
// workers (the thread sanitizer's pass runs this).
TEST_F(AnimatorTest, PipelineJobsRunOnTheJobScheduler)
{
    CreateJobScheduler(4);
    MakeScene();
    std::vector<Animator*> riders = {rider};
    for (int i = 0; i < 11; ++i)
        riders.push_back(&MakeRider("Rider" + std::to_string(i), *controller));
    for (int frame = 1; frame <= 5; ++frame)
    {
        FrameAt(frame * 0.25);
        if (frame == 1)
            riders[3]->SetBool(Kinetra::crc32("Go"), true);
    }
    for (size_t i = 0; i < riders.size(); ++i)
    {
        SCOPED_TRACE(i);
        // The one told to go after the first frame has crossed to Lift (at
        // 0.75 by now); the others play Sway, looped to 0.25.
        ExpectNear(i == 3 ? Vector3f(0, 1.5f, 0) : Vector3f(0.25f, 0, 0), Body(*riders[i]).GetLocalPosition());
    }
    DestroyJobScheduler();
}

// The script class through the native table.
TEST_F(AnimatorTest, ScriptsHashNamesAndSetTriggers)
{
    struct Case
    {
        vx::String name;
        int32_t hash;
    };
    const Case cases[] = {
        {vx::String(), 0},
        {vx::String(""), 0},
        // zlib's CRC-32 of "a" is 0xE8B7BE43.
        {vx::String("a"), static_cast<int32_t>(0xE8B7BE43u)},
        {vx::String("Jump"), static_cast<int32_t>(Kinetra::crc32("Jump"))},
        // A zero character ends the name.
        {vx::String(std::string("Jump\0Run", 8)), static_cast<int32_t>(Kinetra::crc32("Jump"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VexelEngine::Animator::StringToHash(c.name), c.hash) << c.name.ToUTF8();

    MakeScene();
    vx::Ref<VexelEngine::Animator> script = vx::RefCast<VexelEngine::Animator>(Scripting::ScriptingWrapperFor(rider));
    ASSERT_TRUE(script);
    const uint32_t jump = Kinetra::crc32("Jump");
    bool value = false;
    script->SetTrigger(vx::String("Jump"));
    EXPECT_EQ(rider->GetBool(jump, value), Animator::kGetSetSuccess);
    EXPECT_TRUE(value);
    script->ResetTrigger(vx::String("Jump"));
    rider->GetBool(jump, value);
    EXPECT_FALSE(value);
    // What names no bool or trigger changes nothing and says why, naming
    // the parameter.
    const struct
    {
        bool reset;
        const char* name;
        const char* warning;
    } failures[] = {
        {false, "Missing", "Parameter 'Missing' does not exist."},
        {true, "Missing", "Parameter 'Missing' does not exist."},
        {false, "Speed", "Parameter type 'Speed' does not match."},
        {true, "Count", "Parameter type 'Count' does not match."},
    };
    for (const auto& failure : failures)
    {
        SCOPED_TRACE(failure.name);
        console.lines.clear();
        if (failure.reset)
            script->ResetTrigger(vx::String(failure.name));
        else
            script->SetTrigger(vx::String(failure.name));
        ASSERT_EQ(console.lines.size(), 1u) << ::testing::PrintToString(console.Lines());
        EXPECT_EQ(console.lines[0].type, LogType_Warning);
        EXPECT_EQ(console.Count(failure.warning), 1) << ::testing::PrintToString(console.Lines());
    }
    float speed = 0.0f;
    rider->GetFloat(Kinetra::crc32("Speed"), speed);
    EXPECT_EQ(speed, 0.75f);
    // A success says nothing.
    console.lines.clear();
    script->SetTrigger(vx::String("Jump"));
    script->ResetTrigger(vx::String("Jump"));
    EXPECT_TRUE(console.Lines().empty()) << ::testing::PrintToString(console.Lines());

    EXPECT_EQ(script->get_runtimeAnimatorController().Get(),
              vx::RefCast<VexelEngine::Object>(Scripting::ScriptingWrapperFor(controller)).Get());
    Vexel::GameObject& go = Vexel::CreateGameObject("Bare", "Transform", nullptr);
    Animator& bare = *NewObject<Animator>();
    go.AddComponentInternal(&bare);
    vx::Ref<VexelEngine::Animator> bareScript = vx::RefCast<VexelEngine::Animator>(Scripting::ScriptingWrapperFor(&bare));
    EXPECT_FALSE(bareScript->get_runtimeAnimatorController());
    // Without controller data a trigger write fails silently.
    console.lines.clear();
    bareScript->SetTrigger(vx::String("Jump"));
    bareScript->ResetTrigger(vx::String("Missing"));
    EXPECT_TRUE(console.Lines().empty()) << ::testing::PrintToString(console.Lines());

    // A destroyed animator raises the null-reference exception.
    Vexel::DestroyObjectHighLevel(rider, false);
    bool raised = false;
    try
    {
        script->SetTrigger(vx::String("Jump"));
    }
    catch (const vx::Exception&)
    {
        raised = true;
    }
    EXPECT_TRUE(raised);
}

TEST_F(AnimatorTest, ScriptRecordsAnswerFromTheirFields)
{
    VexelEngine::AnimationInfo none;
    EXPECT_FALSE(none.get_clip());
    AnimationClip& clip = NewClip("Walk");
    VexelEngine::AnimationInfo info;
    info.m_ClipInstanceID = clip.GetInstanceID();
    info.m_Weight = 0.25f;
    EXPECT_EQ(info.get_clip().Get(), vx::RefCast<VexelEngine::Object>(Scripting::ScriptingWrapperFor(&clip)).Get());
    EXPECT_EQ(info.get_weight(), 0.25f);

    VexelEngine::AnimatorStateInfo state;
    state.m_Name = static_cast<int32_t>(Kinetra::crc32("Lift"));
    state.m_Path = static_cast<int32_t>(Kinetra::crc32("Base.Lift"));
    state.m_Tag = static_cast<int32_t>(Kinetra::crc32("Air"));
    EXPECT_TRUE(state.IsName(vx::String("Lift")));
    EXPECT_TRUE(state.IsName(vx::String("Base.Lift")));
    EXPECT_FALSE(state.IsName(vx::String("Sway")));
    EXPECT_EQ(state.get_nameHash(), state.m_Path);
    EXPECT_TRUE(state.IsTag(vx::String("Air")));
    EXPECT_FALSE(state.get_loop());

    VexelEngine::AnimatorTransitionInfo transition;
    transition.m_UserName = static_cast<int32_t>(Kinetra::crc32("ToLift"));
    EXPECT_TRUE(transition.IsUserName(vx::String("ToLift")));
    EXPECT_FALSE(transition.IsName(vx::String("ToLift")));
}

// Moving the object by script tells the avatar's root at once.
TEST_F(AnimatorTest, MovingTheObjectMovesTheAvatarRoot)
{
    MakeScene();
    FrameAt(0.25);
    Transform& root = *rider->GetAvatarRoot();
    const math::xform& x = rider->GetDataSet().m_AvatarMemory->m_AvatarX;
    root.SetPosition(Vector3f(3, 4, 5));
    EXPECT_EQ(x.t.x, 3.0f);
    EXPECT_EQ(x.t.y, 4.0f);
    EXPECT_EQ(x.t.z, 5.0f);
    EXPECT_EQ(x.t.w, 0.0f);
    // A rotation leaves the stored translation and scale alone.
    const float half = std::sqrt(0.5f);
    root.SetRotation(Quaternionf(0, half, 0, half));
    EXPECT_NEAR(x.q.y, half, 1e-6f);
    EXPECT_NEAR(x.q.w, half, 1e-6f);
    EXPECT_EQ(x.t.x, 3.0f);
    EXPECT_EQ(x.s.w, 1.0f);
    root.SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_NEAR(x.s.x, 2.0f, 1e-6f);
}

// Two clips merged into one set: Body's position animated in both, Tail's
// rotation held at one constant in both (listed last, and dropped by an
// animator whose Tail already stands there), and in the second clip a
// curve of the Speed parameter, which then no script may write.
TEST_F(AnimatorTest, ClipBindingsMergeIntoOneSet)
{
    using VexelEngine::Animation::AnimationSetBindings;
    GenericBinding tail;
    tail.path = Kinetra::crc32("Body/Tail");
    tail.attribute = VexelEngine::Animation::kBindTransformRotation;
    tail.classID = 4;
    GenericBinding speed;
    speed.classID = 95;
    speed.attribute = Kinetra::crc32("Speed");
    auto clipWith = [&](const char* name, bool withSpeed) -> AnimationClip& {
        AnimationClip& clip = NewClip(name);
        Kinetra::memory::ChainedAllocator& alloc = clip.GetClipAllocator();
        std::vector<AnimationCurve> curves;
        for (int k = 0; k < 3; ++k)
            curves.push_back(KinetraTest::LinearCurve({{0.0f, 0.0f}, {1.0f, k == 0 ? 1.0f : 0.0f}}));
        if (withSpeed)
            curves.push_back(KinetraTest::LinearCurve({{0.0f, 0.0f}, {1.0f, 2.0f}}));
        std::vector<const AnimationCurve*> pointers;
        for (const AnimationCurve& curve : curves)
            pointers.push_back(&curve);
        Kinetra::animation::ClipMuscleConstant* muscle = alloc.Construct<Kinetra::animation::ClipMuscleConstant>(16);
        Kinetra::animation::Clip* data = alloc.Construct<Kinetra::animation::Clip>();
        KinetraTest::FillClip(*data, alloc, {}, 0, KinetraTest::SampleCurves(pointers, 0.0f, 10.0f, 11),
                              {0.0f, 0.0f, 0.0f, 1.0f});
        muscle->m_Clip = data;
        muscle->m_LoopTime = true;
        clip.SetMuscleClip(muscle);
        clip.SetMuscleClipSize(1);
        dynamic_array<GenericBinding>& bindings = clip.GetBindingConstant().genericBindings;
        bindings.push_back(PositionBinding("Body"));
        if (withSpeed)
            bindings.push_back(speed);
        bindings.push_back(tail);
        return clip;
    };
    sway = &clipWith("Sway", false);
    lift = &clipWith("Lift", true);
    controller = &MakeController({sway, lift});
    const AnimationSetBindings& set = *controller->GetAnimationSetBindings();
    EXPECT_EQ(set.transformBindingsSize, 2u);
    EXPECT_EQ(set.animatedTransformBindingsSize, 1u);
    EXPECT_EQ(set.transformBindings[1].path, tail.path);
    ASSERT_EQ(set.constantCurveValueCount, 4u);
    EXPECT_EQ(set.constantCurveValues[3], 1.0f);
    ASSERT_EQ(set.genericBindingsSize, 1u);
    const Kinetra::animation::AnimationSetClipEntry* entries = set.animationSet->m_ClipEntries;
    // Body's curve starts at 0 in both; Speed is curve 3 of Lift, none of Sway.
    EXPECT_EQ(entries[0].m_Bindings.m_PositionIndex[0], 0);
    EXPECT_EQ(entries[1].m_Bindings.m_PositionIndex[0], 0);
    EXPECT_EQ(entries[0].m_Bindings.m_FloatIndex[0], -1);
    EXPECT_EQ(entries[1].m_Bindings.m_FloatIndex[0], 3);
    EXPECT_EQ(entries[1].m_Bindings.m_QuaternionIndex[0], 4);
    // Only the animated curves need sampling.
    EXPECT_EQ(entries[0].m_UsedCurveCount, 3u);
    EXPECT_EQ(entries[1].m_UsedCurveCount, 4u);
    EXPECT_EQ(set.animationSet->m_ParameterValueIndex[1], 0);

    rider = &MakeRider("Rider", *controller);
    Transform& tailTransform = AddChild(Body(*rider), "Tail");
    (void)tailTransform;
    rider->CreateObject();
    const VexelEngine::Animation::AnimatorGenericBindingConstant& bindings = *rider->GetDataSet().m_GenericBindings;
    EXPECT_EQ(bindings.transformBindingsCount, 1u);
    EXPECT_TRUE(bindings.allowConstantClipSamplingOptimization);
    EXPECT_EQ(rider->SetFloat(Kinetra::crc32("Speed"), 1.0f), Animator::kParameterIsControlledByCurve);
    // A tail turned away keeps its constant binding.
    tailTransform.SetLocalRotationSafe(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    rider->CreateObject();
    EXPECT_EQ(rider->GetDataSet().m_GenericBindings->transformBindingsCount, 2u);
    EXPECT_FALSE(rider->GetDataSet().m_GenericBindings->allowConstantClipSamplingOptimization);
    FrameAt(0.5);
    EXPECT_NEAR(tailTransform.GetLocalRotation().w, 1.0f, 1e-6f);
    ExpectNear({0.5f, 0, 0}, Body(*rider).GetLocalPosition());
}

// A stored clip whose bindings list more curves than it holds: the
// bindings past its curves stay unmapped, and the rest plays.
TEST_F(AnimatorTest, BindingsPastAClipsCurvesStayUnmapped)
{
    sway = &MakeClip("Sway", {{"Body", {0, 0, 0}, {1, 0, 0}}});
    sway->GetBindingConstant().genericBindings.push_back(PositionBinding("Body/Head"));
    lift = &MakeClip("Lift", {{"Body", {0, 0, 0}, {0, 2, 0}}, {"Body/Head", {0, 1, 0}, {0, 1, 4}}});
    controller = &MakeController({sway, lift});
    const VexelEngine::Animation::AnimationSetBindings& set = *controller->GetAnimationSetBindings();
    const Kinetra::animation::AnimationSetClipEntry& damaged = set.animationSet->m_ClipEntries[0];
    const int headRank = set.transformBindings[0].path == Kinetra::crc32("Body/Head") ? 0 : 1;
    EXPECT_EQ(damaged.m_Bindings.m_PositionIndex[headRank], -1);
    EXPECT_EQ(damaged.m_Bindings.m_PositionIndex[1 - headRank], 0);
    EXPECT_EQ(damaged.m_UsedCurveCount, 3u);
    rider = &MakeRider("Rider", *controller);
    FrameAt(0.25);
    ExpectNear({0.25f, 0, 0}, Body(*rider).GetLocalPosition());
    ExpectNear({0, 1, 0.5f}, Head(*rider).GetLocalPosition());
}

// Culled by its renderers: the state machines run, the pose stays, until a
// renderer is seen; then the pose catches up in that same call.
TEST_F(AnimatorTest, CullingByRenderersHoldsThePoseUntilOneIsSeen)
{
    MakeScene();
    rider->SetCullingMode(1);
    rider->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(rider->IsVisible());
    EXPECT_EQ(rider->GetContainedRenderers().size(), 0u);
    FrameAt(0.25);
    ExpectNear({0, 0, 0}, Body(*rider).GetLocalPosition());

    // A renderer on the rider's own object is collected at once.
    std::string error;
    Renderer& own = *static_cast<Renderer*>(Vexel::AddComponent(rider->GetGameObject(), "MeshRenderer", &error));
    ASSERT_EQ(rider->GetContainedRenderers().size(), 1u) << error;
    Renderer& body = *static_cast<Renderer*>(Vexel::AddComponent(Body(*rider).GetGameObject(), "MeshRenderer", &error));
    // One below it waits for the next awakening.
    EXPECT_EQ(rider->GetContainedRenderers().size(), 1u);
    rider->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(rider->GetContainedRenderers().size(), 2u);
    EXPECT_FALSE(rider->IsVisible());
    FrameAt(0.5);
    ExpectNear({0, 0, 0}, Body(*rider).GetLocalPosition());

    // Seen: the pose of this frame at once (Sway at 0.5 by now).
    body.RendererBecameVisible();
    EXPECT_TRUE(rider->IsVisible());
    ExpectNear({0.5f, 0, 0}, Body(*rider).GetLocalPosition());
    FrameAt(0.75);
    ExpectNear({0.75f, 0, 0}, Body(*rider).GetLocalPosition());

    // An unseen renderer going leaves it visible; the seen one going hides it.
    Vexel::DestroyObjectHighLevel(&own, false);
    EXPECT_TRUE(rider->IsVisible());
    EXPECT_EQ(rider->GetContainedRenderers().size(), 1u);
    Vexel::DestroyObjectHighLevel(&body, false);
    EXPECT_FALSE(rider->IsVisible());
    EXPECT_EQ(rider->GetContainedRenderers().size(), 0u);
    FrameAt(1.1);
    ExpectNear({0.75f, 0, 0}, Body(*rider).GetLocalPosition());
}
}

namespace file_Runtime_Animation_AnimatorTests
{
// Every offset pointer of the copy, followed as the blob is laid out,
// lands inside [base, base + size); the values read through it are the
// source's.
struct BlobCheck
{
    const uint8_t* base;
    uint32_t size;
    int outside = 0;

    template <class T>
    const T* In(const OffsetPtr<T>& p, size_t count = 1)
    {
        const uint8_t* at = reinterpret_cast<const uint8_t*>(p.Get());
        if (at != nullptr && (at < base || at + sizeof(T) * count > base + size))
            ++outside;
        return p.Get();
    }
    template <class T>
    void Array(const Kinetra::BlobArray<T>& copy, const Kinetra::BlobArray<T>& source)
    {
        ASSERT_EQ(copy.count, source.count);
        const T* items = In(copy.data, copy.count);
        ASSERT_EQ(items == nullptr, source.data.IsNull());
        for (uint32_t i = 0; items != nullptr && i < copy.count; ++i)
            EXPECT_EQ(0, memcmp(&items[i], &source[i], sizeof(T))) << i;
    }
    void Values(const OffsetPtr<Kinetra::ValueArray>& copy, const Kinetra::ValueArray* source)
    {
        const Kinetra::ValueArray* v = In(copy);
        ASSERT_EQ(v == nullptr, source == nullptr);
        if (v == nullptr)
            return;
        Array(v->m_BoolValues, source->m_BoolValues);
        Array(v->m_IntValues, source->m_IntValues);
        Array(v->m_FloatValues, source->m_FloatValues);
        Array(v->m_PositionValues, source->m_PositionValues);
        Array(v->m_QuaternionValues, source->m_QuaternionValues);
        Array(v->m_ScaleValues, source->m_ScaleValues);
    }
    void Memory(const Kinetra::animation::AvatarMemory& copy, const Kinetra::animation::AvatarMemory& source)
    {
        using namespace Kinetra::animation;
        EXPECT_EQ(copy.m_AvatarX.t, source.m_AvatarX.t);
        EXPECT_EQ(copy.m_PivotWeight, source.m_PivotWeight);
        EXPECT_EQ(copy.m_FirstEval, source.m_FirstEval);
        const ControllerMemory* c = In(copy.m_ControllerMemory);
        const ControllerMemory* s = source.m_ControllerMemory.Get();
        ASSERT_EQ(c == nullptr, s == nullptr);
        if (c == nullptr)
            return;
        ASSERT_EQ(c->m_StateMachineCount, s->m_StateMachineCount);
        ASSERT_EQ(c->m_LayerCount, s->m_LayerCount);
        const OffsetPtr<Kinetra::statemachine::StateMachineMemory>* machines =
            In(c->m_StateMachineMemory, c->m_StateMachineCount);
        for (uint32_t i = 0; machines != nullptr && i < c->m_StateMachineCount; ++i)
        {
            const Kinetra::statemachine::StateMachineMemory* m = In(machines[i]);
            const Kinetra::statemachine::StateMachineMemory* n = s->m_StateMachineMemory.Get()[i].Get();
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->m_CurrentStateIndex, n->m_CurrentStateIndex);
            EXPECT_EQ(m->m_NextStateIndex, n->m_NextStateIndex);
            EXPECT_EQ(m->m_InTransition, n->m_InTransition);
            EXPECT_EQ(m->m_TransitionTime, n->m_TransitionTime);
            EXPECT_EQ(m->m_CurrentStatePreviousTime, n->m_CurrentStatePreviousTime);
            const float* w = In(m->m_MotionSetAutoWeightArray, m->m_MotionSetCount);
            for (uint32_t k = 0; w != nullptr && k < m->m_MotionSetCount; ++k)
                EXPECT_EQ(w[k], n->m_MotionSetAutoWeightArray.Get()[k]);
        }
        const float* weights = In(c->m_LayerWeights, c->m_LayerCount);
        const BlendingState<false>* blending = In(c->m_InteruptedTransitionsBlendingStateArray, c->m_LayerCount);
        for (uint32_t i = 0; i < c->m_LayerCount; ++i)
        {
            EXPECT_EQ(weights[i], s->m_LayerWeights.Get()[i]);
            const BlendingState<false>& from = s->m_InteruptedTransitionsBlendingStateArray.Get()[i];
            Values(blending[i].m_DynamicValuesBlending, from.m_DynamicValuesBlending.Get());
            const Kinetra::ValueArrayMask* mask = In(blending[i].m_DynamicValuesBlendingMask);
            ASSERT_EQ(mask == nullptr, from.m_DynamicValuesBlendingMask.IsNull());
            if (mask != nullptr)
                Array(mask->m_PositionValues, from.m_DynamicValuesBlendingMask->m_PositionValues);
            const MotionOutput* motion = In(blending[i].m_MotionBlending);
            ASSERT_EQ(motion == nullptr, from.m_MotionBlending.IsNull());
            if (motion != nullptr)
            {
                EXPECT_EQ(0, memcmp(motion, from.m_MotionBlending.Get(), sizeof(MotionOutput)));
            }
            const Kinetra::human::HumanPose* pose = In(blending[i].m_HumanPoseBlending);
            ASSERT_EQ(pose == nullptr, from.m_HumanPoseBlending.IsNull());
            if (pose != nullptr)
            {
                EXPECT_EQ(0, memcmp(pose, from.m_HumanPoseBlending.Get(), sizeof(Kinetra::human::HumanPose)));
            }
        }
        Values(c->m_Values, s->m_Values.Get());
    }
};

void CheckCopy(const Kinetra::animation::AvatarMemory* copy, uint32_t size,
               const Kinetra::animation::AvatarMemory& source)
{
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy) % 16, 0u);
    BlobCheck check{reinterpret_cast<const uint8_t*>(copy), size};
    check.Memory(*copy, source);
    EXPECT_EQ(check.outside, 0) << "block of " << size << " bytes";
}

TEST_F(AnimatorTest, AnAvatarMemoryCopiesIntoOneRelocatableBlock)
{
    using namespace Kinetra::animation;
    MakeScene();
    rider->SetFloat(Kinetra::crc32("Speed"), 4.5f);
    rider->SetBool(Kinetra::crc32("Go"), true);
    FrameAt(0.5);
    FrameAt(0.7);
    const AvatarMemory& source = *rider->GetDataSet().m_AvatarMemory;
    ASSERT_TRUE(source.m_ControllerMemory->m_StateMachineMemory.Get()[0]->m_InTransition);

    Kinetra::memory::KinetraAllocator heap(kMemAnimation);
    uint32_t size = 0;
    AvatarMemory* copy = CopyBlob(source, heap, size);
    {
        SCOPED_TRACE("first copy");
        CheckCopy(copy, size, source);
    }
    EXPECT_EQ(heap.GetLiveBlockCount(), 1);
    // The controller memory follows the avatar record at its own alignment.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(copy->m_ControllerMemory.Get()) - reinterpret_cast<uint8_t*>(copy),
              static_cast<ptrdiff_t>((sizeof(AvatarMemory) + alignof(ControllerMemory) - 1) / alignof(ControllerMemory) *
                                     alignof(ControllerMemory)));

    // Moved bytewise elsewhere, the copy still reads the same.
    alignas(16) static uint8_t moved[16384];
    ASSERT_LE(size, sizeof(moved));
    memcpy(moved, copy, size);
    CheckCopy(reinterpret_cast<const AvatarMemory*>(moved), size, source);

    // Into a block of exactly its size, and one 16 bytes short.
    alignas(16) static uint8_t exact[16384];
    Kinetra::memory::InPlaceAllocator fits(exact, size);
    uint32_t again = 0;
    const AvatarMemory* inPlace = CopyBlob(*copy, fits, again);
    EXPECT_EQ(static_cast<const void*>(inPlace), static_cast<const void*>(exact));
    CheckCopy(inPlace, again, source);
    EXPECT_EQ(again, size);
    Kinetra::memory::InPlaceAllocator shortBlock(exact, size - 16);
    uint32_t needed = 0;
    EXPECT_EQ(CopyBlob(*copy, shortBlock, needed), nullptr);
    EXPECT_EQ(needed, size);

    DestroyAvatarMemory(copy, heap);
    EXPECT_EQ(heap.GetLiveBlockCount(), 0);
}

TEST_F(AnimatorTest, AHumanAvatarMemoryCopiesItsMotionAndPoses)
{
    using namespace Kinetra::animation;
    MakeScene();
    Kinetra::memory::KinetraAllocator heap(kMemAnimation);
    const ControllerConstant& constant = *rider->GetDataSet().m_ControllerConstant;
    AvatarMemory* source = CreateAvatarMemory(nullptr, heap);
    source->m_ControllerMemory = CreateControllerMemory(
        constant, true, false, rider->GetDataSet().m_GenericBindings->controllerBindingConstant->m_DynamicValuesConstant,
        heap);
    BlendingState<false>& layer1 = source->m_ControllerMemory->m_InteruptedTransitionsBlendingStateArray.Get()[1];
    ASSERT_FALSE(layer1.m_HumanPoseBlending.IsNull());
    ASSERT_FALSE(layer1.m_MotionBlending.IsNull());
    layer1.m_HumanPoseBlending->m_DoFArray[51] = 7.0f;
    layer1.m_HumanPoseBlending->m_RightHandPose.m_Grab = 0.25f;
    layer1.m_MotionBlending->m_GravityWeight = 3.0f;
    layer1.m_MotionBlending->m_TargetX.t = math::float4(1, 2, 3, 0);
    source->m_PivotWeight = 0.125f;

    uint32_t size = 0;
    AvatarMemory* copy = CopyBlob(*source, heap, size);
    CheckCopy(copy, size, *source);
    // The pose and the motion output sit at 16-byte boundaries of the block.
    const BlendingState<false>& copied = copy->m_ControllerMemory->m_InteruptedTransitionsBlendingStateArray.Get()[1];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copied.m_HumanPoseBlending.Get()) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copied.m_MotionBlending.Get()) % 16, 0u);
    EXPECT_EQ(copied.m_HumanPoseBlending->m_DoFArray[51], 7.0f);
    EXPECT_EQ(copied.m_MotionBlending->m_GravityWeight, 3.0f);
    // Writing the copy leaves the source alone.
    copied.m_HumanPoseBlending->m_DoFArray[51] = 1.0f;
    EXPECT_EQ(layer1.m_HumanPoseBlending->m_DoFArray[51], 7.0f);

    DestroyAvatarMemory(copy, heap);
    DestroyControllerMemory(source->m_ControllerMemory.Get(), heap);
    DestroyAvatarMemory(source, heap);
    EXPECT_EQ(heap.GetLiveBlockCount(), 0);
}

// A memory per frame, told apart by its pivot weight.
Kinetra::animation::AvatarMemory FrameMemory(float mark)
{
    Kinetra::animation::AvatarMemory memory;
    memory.m_PivotWeight = mark;
    return memory;
}

TEST_F(AnimatorTest, ARingOfFramesKeepsTheNewestAndPlaysTheLatestNotAfterTheTime)
{
    AvatarPlayback playback(kMemAnimation);
    EXPECT_EQ(playback.CursorTime(), -1.0f);
    EXPECT_EQ(playback.StopTime(), -1.0f);
    float frameTime = 5.0f;
    EXPECT_EQ(playback.PlayFrame(1.0f, frameTime), nullptr);

    playback.SetFrameCount(3);
    for (int frame = 1; frame <= 5; ++frame)
        playback.RecordFrame(0.25f, FrameMemory(static_cast<float>(frame)));
    // Frames 3, 4 and 5 at 0.5, 0.75 and 1 s; the start moved on twice.
    EXPECT_EQ(playback.GetStartIndex(), 2);
    EXPECT_EQ(playback.GetStopIndex(), 1);
    EXPECT_EQ(playback.GetAllocator().GetLiveBlockCount(), 3);
    EXPECT_EQ(playback.StopTime(), 1.0f);
    struct Row
    {
        float time;
        float frame, frameTime;
    };
    const Row rows[] = {
        {-1.0f, 3, 0.5f}, {0.0f, 3, 0.5f},  {0.5f, 3, 0.5f}, {0.6f, 3, 0.5f},
        {0.75f, 4, 0.75f}, {0.9f, 4, 0.75f}, {1.0f, 5, 1.0f}, {100.0f, 5, 1.0f},
        {std::nanf(""), 3, 0.5f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.time);
        const Kinetra::animation::AvatarMemory* memory = playback.PlayFrame(row.time, frameTime);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(memory->m_PivotWeight, row.frame);
        EXPECT_EQ(frameTime, row.frameTime);
        EXPECT_EQ(playback.CursorTime(), row.frameTime);
    }
    playback.Clear();
    EXPECT_EQ(playback.GetAllocator().GetLiveBlockCount(), 0);
    // The cleared buffer answers as empty rather than reading past it.
    EXPECT_EQ(playback.CursorTime(), -1.0f);
    EXPECT_EQ(playback.PlayFrame(0.5f, frameTime), nullptr);
}

TEST_F(AnimatorTest, AnUnboundedRecordingGrowsAndRecordingAfterPlaybackReplacesFromTheCursor)
{
    AvatarPlayback playback(kMemAnimation);
    console.lines.clear();
    playback.RecordFrame(0.1f, FrameMemory(1));
    EXPECT_EQ(console.Count("Could not record Animator. Frame allocation has failed."), 1);
    EXPECT_TRUE(playback.GetFrames().empty());
    EXPECT_EQ(playback.GetAllocator().GetLiveBlockCount(), 0);

    playback.SetFrameCount(0);
    for (int frame = 1; frame <= 4; ++frame)
        playback.RecordFrame(0.5f, FrameMemory(static_cast<float>(frame)));
    EXPECT_EQ(playback.GetFrames().size(), 4u);
    EXPECT_EQ(playback.StopTime(), 1.5f);
    float frameTime = 0.0f;
    ASSERT_NE(playback.PlayFrame(0.6f, frameTime), nullptr);
    EXPECT_EQ(frameTime, 0.5f);
    // Recording on from frame 2: frame 3's place, 0.25 s after frame 2.
    playback.RecordFrame(0.25f, FrameMemory(9));
    EXPECT_EQ(playback.GetFrames().size(), 4u);
    EXPECT_EQ(playback.GetAllocator().GetLiveBlockCount(), 4);
    EXPECT_EQ(playback.StopTime(), 0.75f);
    const Kinetra::animation::AvatarMemory* newest = playback.PlayFrame(100.0f, frameTime);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->m_PivotWeight, 9.0f);
    EXPECT_EQ(frameTime, 0.75f);
}

TEST_F(AnimatorTest, PlaybackPutsTheRecordedMemoryInPlaceAndLeavesTheRemainder)
{
    MakeScene();
    const uint32_t speedID = Kinetra::crc32("Speed");
    const Kinetra::animation::AvatarMemory* separate = rider->GetDataSet().m_AvatarMemory;
    // Nothing recorded: nothing changes.
    rider->SetPlaybackTimeInternal(1.0f);
    EXPECT_EQ(rider->GetPlaybackDeltaTime(), 0.0f);
    EXPECT_EQ(rider->GetPlaybackTime(), 0.0f);
    EXPECT_EQ(rider->GetDataSet().m_AvatarMemory, separate);
    EXPECT_EQ(rider->GetDataSet().m_AvatarMemorySize, 0u);
    // The recorder is off: the write phase stores no frame.
    rider->Record(0.1f);
    FrameAt(0.1);
    EXPECT_TRUE(rider->GetAvatarPlayback().GetFrames().empty());

    AvatarPlayback& playback = rider->GetAvatarPlayback();
    playback.SetFrameCount(0);
    for (int frame = 0; frame < 3; ++frame)
    {
        rider->SetFloat(speedID, 10.0f + frame);
        playback.RecordFrame(0.1f, *rider->GetDataSet().m_AvatarMemory);
    }
    const int liveBefore = rider->GetAllocator().GetLiveBlockCount();
    rider->SetPlaybackTimeInternal(0.15f);
    float speed = 0.0f;
    EXPECT_EQ(rider->GetFloat(speedID, speed), Animator::kGetSetSuccess);
    EXPECT_EQ(speed, 11.0f);
    EXPECT_FLOAT_EQ(rider->GetPlaybackDeltaTime(), 0.05f);
    EXPECT_EQ(rider->GetPlaybackTime(), 0.15f);
    const Kinetra::animation::AvatarMemory* block = rider->GetDataSet().m_AvatarMemory;
    const uint32_t size = rider->GetDataSet().m_AvatarMemorySize;
    EXPECT_NE(size, 0u);
    // The separate parts went, one block came.
    EXPECT_LT(rider->GetAllocator().GetLiveBlockCount(), liveBefore);
    CheckCopy(block, size, *playback.GetFrames()[1].m_Memory);

    // The next jump copies over the same block.
    rider->SetPlaybackTimeInternal(5.0f);
    EXPECT_EQ(rider->GetDataSet().m_AvatarMemory, block);
    EXPECT_EQ(rider->GetFloat(speedID, speed), Animator::kGetSetSuccess);
    EXPECT_EQ(speed, 12.0f);
    EXPECT_FLOAT_EQ(rider->GetPlaybackDeltaTime(), 4.8f);

    // The animator evaluates from the block, and frees it whole.
    rider->SetBool(Kinetra::crc32("Go"), true);
    FrameAt(0.3);
    FrameAt(0.6);
    EXPECT_TRUE(rider->IsInTransitionInternal(0));
    rider->ClearObject();
    EXPECT_EQ(rider->GetAllocator().GetLiveBlockCount(), 0);
}
}

namespace file_Runtime_Animation_AnimatorTests
{
// A three-node chain Root, Root/Hip, Root/Hip/Knee with its default pose.
struct SkinRig
{
    Kinetra::memory::ChainedAllocator alloc;
    Kinetra::skeleton::Skeleton skeleton;
    Kinetra::skeleton::Node nodes[3];
    uint32_t ids[3] = {Kinetra::crc32("Root"), Kinetra::crc32("Root/Hip"), Kinetra::crc32("Root/Hip/Knee")};
    Kinetra::skeleton::SkeletonPose* pose = nullptr;
    Kinetra::animation::AvatarConstant* constant = nullptr;

    SkinRig()
    {
        nodes[1].m_ParentId = 0;
        nodes[2].m_ParentId = 1;
        skeleton.m_Count = 3;
        skeleton.m_Node = nodes;
        skeleton.m_ID = ids;
        pose = Kinetra::skeleton::CreateSkeletonPose(&skeleton, alloc);
        pose->m_X.Get()[1].t = math::float4(0, 1, 0, 0);
        pose->m_X.Get()[2].t = math::float4(0, 0, 2, 0);
        constant = Kinetra::animation::CreateAvatarConstant(&skeleton, pose, pose, nullptr, nullptr, -1, math::xform(),
                                                            alloc);
    }
};

TEST_F(AnimatorTest, SkinMatricesComeFromThePoseTheRootAndTheBindPoses)
{
    ASSERT_NE(GetAnimationInterface(), nullptr);
    EXPECT_EQ(GetAnimationInterface()->GetCalculateAnimatorSkinMatricesFunc(),
              reinterpret_cast<IAnimation::CalculateSkinMatricesFunction>(&DoCalculateAnimatorSkinMatrices));

    math::xform nodes[3];
    nodes[0].t = math::float4(1, 2, 3, 0);
    // Not of unit length: normalised before use.
    nodes[1].t = math::float4(0, 1, 0, 0);
    nodes[1].q = math::float4(0, 0, 2, 2);
    nodes[1].s = math::float4(2, 2, 2, 1);
    // A zero rotation stands for none rather than giving NaN.
    nodes[2].t = math::float4(0, 0, 5, 0);
    nodes[2].q = math::float4(0, 0, 0, 0);
    Kinetra::skeleton::SkeletonPose pose;
    pose.m_Count = 3;
    pose.m_X = nodes;

    struct Bone
    {
        uint16_t node;
        Vector3f bindTranslation;
        float bindScale;
        Vector3f expected;  // where (1, 0, 0) goes
    };
    const Bone bones[] = {
        {0, {0, 0, 0}, 1.0f, {12, 2, 3}},
        // Bind, then scale 2, a quarter turn about z, up 1, then the root.
        {1, {0, -1, 0}, 1.0f, {12, 3, 0}},
        {2, {0, 0, 0}, 1.0f, {11, 0, 5}},
        // A node the pose lacks gives identity before the bind pose.
        {7, {0, 0, 0}, 0.5f, {10.5f, 0, 0}},
    };
    const int count = 4;
    uint16_t indices[count];
    Matrix4x4f bind[count];
    Matrix4x4f out[count];
    for (int i = 0; i < count; ++i)
    {
        indices[i] = bones[i].node;
        bind[i].SetTRS(bones[i].bindTranslation, Quaternionf::identity(), Vector3f(1, 1, 1) * bones[i].bindScale);
    }
    CalculateSkinMatricesTask task;
    task.poseSource = &pose;
    task.skeletonIndices = indices;
    task.rootPose.SetIdentity();
    task.rootPose.SetTRS(Vector3f(10, 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1));
    task.boneCount = count;
    task.bindPose = bind;
    task.outPose = out;
    EXPECT_EQ(DoCalculateAnimatorSkinMatrices(&task), nullptr);
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        ExpectNear(bones[i].expected, out[i].MultiplyPoint3(Vector3f(1, 0, 0)));
    }
}

TEST_F(AnimatorTest, PathHashesFindTheirNodesAndStopAtTheFirstMissing)
{
    SkinRig rig;
    const uint32_t knee = Kinetra::crc32("Root/Hip/Knee"), root = Kinetra::crc32("Root");
    const uint32_t missing = Kinetra::crc32("Root/Tail");
    struct Case
    {
        std::vector<uint32_t> hashes;
        bool found;
        std::vector<uint16_t> indices;  // 0x1234: not written
    };
    const Case cases[] = {
        {{knee, root, Kinetra::crc32("Root/Hip")}, true, {2, 0, 1}},
        {{}, true, {}},
        {{knee, missing, root}, false, {2, 0xFFFF, 0x1234}},
        {{missing}, false, {0xFFFF}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hashes.size());
        console.lines.clear();
        std::vector<uint16_t> out(c.hashes.size() + 1, 0x1234);
        EXPECT_EQ(AvatarSkeletonPathHashesToIndices(rig.constant, "Rider", c.hashes.data(),
                                                    static_cast<int>(c.hashes.size()), out.data()),
                  c.found);
        for (size_t i = 0; i < c.indices.size(); ++i)
            EXPECT_EQ(out[i], c.indices[i]) << i;
        EXPECT_EQ(out.back(), 0x1234);
        EXPECT_EQ(console.Count("The input bones do not match the skeleton of the Avatar(Rider).\nPlease check if "
                                "the Avatar is generated in optimized mode, or if the Avatar is valid for the "
                                "attached SkinnedMeshRenderer."),
                  c.found ? 0 : 1);
    }
    // Without a skeleton there is nothing to find, and nothing is said.
    console.lines.clear();
    uint16_t one = 0x1234;
    EXPECT_FALSE(AvatarSkeletonPathHashesToIndices(nullptr, "Rider", &root, 1, &one));
    EXPECT_EQ(one, 0x1234);
    EXPECT_TRUE(console.Lines().empty());
}

TEST_F(AnimatorTest, TheDefaultPosePlacedAtTheObjectGivesWorldMatrices)
{
    SkinRig rig;
    Vexel::GameObject& go = Vexel::CreateGameObject("Skinned", "Transform", nullptr);
    Transform& root = *go.QueryComponent<Transform>();
    root.SetPosition(Vector3f(5, 0, 0));
    // A quarter turn about y takes +z to +x.
    root.SetRotation(Quaternionf(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));
    const uint16_t indices[3] = {2, 1, 0};
    Matrix4x4f out[3];
    ASSERT_TRUE(CalculateDefaultPoseWorldMatrices(*rig.constant, root, indices, out, 3));
    ExpectNear(Vector3f(7, 1, 0), out[0].GetPosition());
    ExpectNear(Vector3f(5, 1, 0), out[1].GetPosition());
    ExpectNear(Vector3f(5, 0, 0), out[2].GetPosition());
    ExpectNear(Vector3f(5, 0, -1), out[2].MultiplyPoint3(Vector3f(1, 0, 0)));
    // The default pose itself is left as it was.
    EXPECT_EQ(rig.pose->m_X.Get()[0].t, math::float4(0, 0, 0, 0));
}

TEST_F(AnimatorTest, AnAnimatorWithoutASkeletonLeavesSkinningToTheBones)
{
    MakeScene();
    IAnimation& animation = *GetAnimationInterface();
    EXPECT_EQ(animation.GetGlobalSpaceSkeletonPose(*rider), nullptr);
    const uint32_t hashes[1] = {Kinetra::crc32("Body")};
    uint16_t indices[1] = {0x1234};
    // It animates its transforms: the renderer uses its bone transforms.
    EXPECT_FALSE(animation.PathHashesToIndices(*rider, hashes, 1, indices));
    EXPECT_EQ(indices[0], 0x1234);
    Matrix4x4f out[1];
    out[0].SetTRS(Vector3f(3, 3, 3), Quaternionf::identity(), Vector3f(1, 1, 1));
    indices[0] = 0;
    // No pose and no skeleton to place: false, nothing written.
    EXPECT_FALSE(animation.CalculateWorldSpaceMatricesMainThread(*rider, indices, 1, out));
    ExpectNear(Vector3f(3, 3, 3), out[0].GetPosition());
}
}

namespace file_Runtime_Animation_AnimatorTests
{
// A script whose float and bool fields curves may drive; an int field
// they may not.
class Stride : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(Stride, VexelEngine::MonoBehaviour)
public:
    float length = -1.0f;
    bool galloping = false;
    int32_t laps = 3;
    // Fields curves of object references may switch, and a nested value.
    vx::Ref<VexelEngine::Transform> mark;
    vx::Ref<VexelEngine::MonoBehaviour> partner;
    VexelEngine::Vector3 lean;
};

VX_REGISTER_CLASS(Stride, "Tests", "AnimationTests.dll")
{
    VX_FIELD(length);
    VX_FIELD(galloping);
    VX_FIELD(laps);
    VX_FIELD(mark);
    VX_FIELD(partner);
    VX_FIELD(lean);
}

GenericBinding ScriptBinding(int script, const char* field)
{
    GenericBinding binding;
    binding.classID = 114;
    binding.script = script;
    binding.attribute = Kinetra::crc32(field);
    return binding;
}

// The tables of script classes are built from the script domain's classes:
// a reload of the domain forgets them, once the cache has joined its
// callbacks, and no longer after it has left them.
TEST_F(AnimatorTest, AReloadOfTheScriptDomainForgetsTheScriptClassesBindingTables)
{
    using namespace VexelEngine::Animation;
    MonoScript& script = NewScript<Stride>();
    NewSwayingRiderRunning(script);
    auto bindLength = [&] {
        BoundCurve bound;
        return BindGeneric(ScriptBinding(script.GetInstanceID(), "length"), *rider->GetAvatarRoot(), bound);
    };

    InitializeGenericAnimationBindingCache();
    GlobalCallbacks::Get().afterScriptDomainReload.Invoke();
    EXPECT_EQ(GetScriptBindingTableCount(), 0u);
    EXPECT_EQ(bindLength(), kBindFloatValue);
    EXPECT_EQ(GetScriptBindingTableCount(), 1u);
    GlobalCallbacks::Get().afterScriptDomainReload.Invoke();
    EXPECT_EQ(GetScriptBindingTableCount(), 0u);
    // Built again on the next binding.
    EXPECT_EQ(bindLength(), kBindFloatValue);
    EXPECT_EQ(GetScriptBindingTableCount(), 1u);
    CleanupGenericAnimationBindingCache();
    EXPECT_EQ(GetScriptBindingTableCount(), 0u);
    EXPECT_EQ(bindLength(), kBindFloatValue);
    GlobalCallbacks::Get().afterScriptDomainReload.Invoke();
    EXPECT_EQ(GetScriptBindingTableCount(), 1u);
    DidReloadDomain();
}

// Every class bound for the first time gets its table as one block under
// the animation label, header and fields together; a script class too,
// until the script domain reloads; the runtime's clean-up frees them all.
TEST_F(AnimatorTest, EachNewlyBoundClassTakesOneAnimationBlockUntilCleanup)
{
    SKIP_WHERE_THE_SYSTEM_HEAP_TAKES_THE_LABELS();
    using namespace VexelEngine::Animation;
    MonoScript& script = NewScript<Stride>();
    MonoBehaviour& behaviour = NewSwayingRiderRunning(script);
    Transform& lamp =
        *Vexel::CreateGameObject("Lamp", "Transform", "Light", "Camera", nullptr).QueryComponent<Transform>();
    Light& light = *lamp.GetGameObject().QueryComponent<Light>();
    Camera& camera = *lamp.GetGameObject().QueryComponent<Camera>();
    auto bind = [](Transform& target, int classID, const char* field, BoundCurve& bound) {
        GenericBinding binding;
        binding.path = Kinetra::crc32("Lamp");
        binding.classID = classID;
        binding.attribute = Kinetra::crc32(field);
        return BindGeneric(binding, target, bound);
    };
    auto bindLength = [&](BoundCurve& bound) {
        return BindGeneric(ScriptBinding(script.GetInstanceID(), "length"), *rider->GetAvatarRoot(), bound);
    };
    // The label's allocator serves other labels too, and type trees and
    // script classes keep indexes of their own in it: each class is bound
    // once, and its tree made again, before it is counted.
    auto makeTree = [](Object& object) {
        TypeTree tree;
        GenerateTypeTree(object, &tree, 0);
    };
    BoundCurve warm;
    ASSERT_EQ(kBindFloatValue, bind(lamp, Light::kClassID, "m_Intensity", warm));
    ASSERT_EQ(kBindFloatValue, bind(lamp, Camera::kClassID, "m_Depth", warm));
    ASSERT_EQ(kBindFloatValue, bindLength(warm));
    const size_t tableBytes = sizeof(CachedComponentBindings);
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    // These tables and those of earlier tests go first.
    CleanupGenericAnimationBindingCache();
    ASSERT_EQ(cache.FindComponentBindings(Light::kClassID), nullptr);
    BaseAllocator& memory = *GetMemoryManager().GetAllocator(kMemAnimation);
    makeTree(light);
    const size_t blocks = memory.GetNumberOfAllocations();
    const size_t bytes = memory.GetAllocatedMemorySize();

    BoundCurve intensity;
    ASSERT_EQ(kBindFloatValue, bind(lamp, Light::kClassID, "m_Intensity", intensity));
    const CachedComponentBindings* lights = cache.FindComponentBindings(Light::kClassID);
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->classID, Light::kClassID);
    EXPECT_EQ(lights->scriptClass, nullptr);
    ASSERT_GT(lights->bindingCount, 1u);
    EXPECT_EQ(static_cast<const void*>(lights->bindings), static_cast<const void*>(lights + 1));
    for (size_t i = 1; i < lights->bindingCount; ++i)
        EXPECT_LT(lights->bindings[i - 1].propertyHash, lights->bindings[i].propertyHash);
    EXPECT_EQ(memory.GetNumberOfAllocations(), blocks + 1);
    const size_t lightBytes = tableBytes + lights->bindingCount * sizeof(CachedBinding);
    EXPECT_EQ(memory.GetAllocatedMemorySize(), bytes + lightBytes);
    EXPECT_TRUE(SetBoundCurveFloatValue(intensity, 3.0f));
    EXPECT_EQ(light.GetIntensity(), 3.0f);

    // The class's other fields come from the same table.
    BoundCurve range;
    EXPECT_EQ(kBindFloatValue, bind(lamp, Light::kClassID, "m_Range", range));
    BoundCurve lightmapped;
    EXPECT_EQ(VexelEngine::Animation::kUnbound, bind(lamp, Light::kClassID, "m_ActuallyLightmapped", lightmapped));
    EXPECT_EQ(memory.GetNumberOfAllocations(), blocks + 1);

    makeTree(camera);
    const size_t cameraBlocks = memory.GetNumberOfAllocations();
    const size_t cameraStart = memory.GetAllocatedMemorySize();
    BoundCurve view;
    ASSERT_EQ(kBindFloatValue, bind(lamp, Camera::kClassID, "field of view", view));
    ASSERT_NE(cache.FindComponentBindings(Camera::kClassID), nullptr);
    const size_t cameraBytes =
        tableBytes + cache.FindComponentBindings(Camera::kClassID)->bindingCount * sizeof(CachedBinding);
    EXPECT_EQ(memory.GetNumberOfAllocations(), cameraBlocks + 1);
    EXPECT_EQ(memory.GetAllocatedMemorySize(), cameraStart + cameraBytes);

    // Ids from data past the class table bind nothing and make no table.
    // (No trace scope here: it would allocate in the count.)
    for (int classID : {236, 300, 65535, -1})
    {
        BoundCurve refused;
        refused.targetType = VexelEngine::Animation::kBindFloat;
        EXPECT_EQ(VexelEngine::Animation::kUnbound, bind(lamp, classID, "m_Intensity", refused)) << classID;
        EXPECT_EQ(refused.targetType, kUnboundCurve) << classID;
        EXPECT_EQ(cache.FindComponentBindings(classID), nullptr) << classID;
    }
    EXPECT_EQ(memory.GetNumberOfAllocations(), cameraBlocks + 1);

    // A script class's table lives until the script domain reloads.
    makeTree(behaviour);
    const size_t scriptBlocks = memory.GetNumberOfAllocations();
    const size_t scriptStart = memory.GetAllocatedMemorySize();
    BoundCurve length;
    ASSERT_EQ(kBindFloatValue, bindLength(length));
    EXPECT_EQ(length.targetObject, &behaviour);
    EXPECT_EQ(memory.GetNumberOfAllocations(), scriptBlocks + 1);
    // Its fields: length, galloping, mark and lean's three.
    EXPECT_EQ(memory.GetAllocatedMemorySize(), scriptStart + tableBytes + 6 * sizeof(CachedBinding));
    DidReloadDomain();
    EXPECT_EQ(memory.GetNumberOfAllocations(), scriptBlocks);
    EXPECT_EQ(memory.GetAllocatedMemorySize(), scriptStart);
    EXPECT_NE(cache.FindComponentBindings(Light::kClassID), nullptr);
    makeTree(behaviour);
    const size_t reloadedBlocks = memory.GetNumberOfAllocations();
    ASSERT_EQ(kBindFloatValue, bindLength(length));
    EXPECT_EQ(memory.GetNumberOfAllocations(), reloadedBlocks + 1);

    // Clean-up frees every table, the script class's as well.
    const size_t cleanupStart = memory.GetAllocatedMemorySize();
    CleanupGenericAnimationBindingCache();
    EXPECT_EQ(memory.GetNumberOfAllocations(), reloadedBlocks - 2);
    EXPECT_EQ(memory.GetAllocatedMemorySize(),
              cleanupStart - lightBytes - cameraBytes - tableBytes - 6 * sizeof(CachedBinding));
    EXPECT_EQ(cache.FindComponentBindings(Light::kClassID), nullptr);
    EXPECT_EQ(cache.FindComponentBindings(Camera::kClassID), nullptr);
    EXPECT_EQ(GetScriptBindingTableCount(), 0u);
    // A binding after a restart of the cache makes the table again.
    const size_t restartBlocks = memory.GetNumberOfAllocations();
    BoundCurve again;
    EXPECT_EQ(kBindFloatValue, bind(lamp, Light::kClassID, "m_Intensity", again));
    EXPECT_EQ(memory.GetNumberOfAllocations(), restartBlocks + 1);
    EXPECT_TRUE(SetBoundCurveFloatValue(again, 4.0f));
    EXPECT_EQ(light.GetIntensity(), 4.0f);
    CleanupGenericAnimationBindingCache();
    EXPECT_EQ(memory.GetNumberOfAllocations(), restartBlocks);
}

// The name hash of a game object's active state, which the cache keeps,
// is the standard CRC-32 of the name.
TEST_F(AnimatorTest, TheCachesActiveStateHashIsTheNamesHash)
{
    const uint32_t hash = VexelEngine::Animation::GetGenericAnimationBindingCache().GetIsActiveHash();
    EXPECT_EQ(hash, Kinetra::crc32("m_IsActive"));
    EXPECT_EQ(hash, static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>("m_IsActive"), 10)));
}

TEST_F(AnimatorTest, CurvesDriveTheFloatAndBoolFieldsOfAScript)
{
    using VexelEngine::Animation::BoundCurve;
    const int kUnbound = VexelEngine::Animation::kUnbound;
    const int kBindFloatValue = VexelEngine::Animation::kBindFloatValue;
    const int kBindBoolValue = VexelEngine::Animation::kBindBoolValue;
    MonoScript& script = NewScript<Stride>();
    MonoScript& otherScript = NewScript<EventReceiver>();

    sway = &MakeClip("Sway", {{"Body", {0, 0, 0}, {1, 0, 0}}},
                     {ScriptBinding(script.GetInstanceID(), "length"),
                      ScriptBinding(script.GetInstanceID(), "galloping"),
                      ScriptBinding(script.GetInstanceID(), "laps"),
                      ScriptBinding(otherScript.GetInstanceID(), "length")});
    lift = &MakeClip("Lift", {{"Body", {0, 0, 0}, {0, 2, 0}}});
    controller = &MakeController({sway, lift});
    rider = &MakeRider("Rider", *controller);
    Vexel::GameObject& go = rider->GetGameObject();
    MonoBehaviour& behaviour = AddScriptComponent(go, script);
    Stride& stride = *static_cast<Stride*>(behaviour.GetInstance().Get());

    struct Case
    {
        int script;
        const char* field;
        int kind;
    };
    const Case cases[] = {
        {script.GetInstanceID(), "length", kBindFloatValue},
        {script.GetInstanceID(), "galloping", kBindBoolValue},
        {script.GetInstanceID(), "laps", kUnbound},
        {script.GetInstanceID(), "m_Enabled", kUnbound},
        {script.GetInstanceID(), "missing", kUnbound},
        // No component runs that script, or the id is no script at all.
        {otherScript.GetInstanceID(), "length", kUnbound},
        {go.GetInstanceID(), "length", kUnbound},
        {0, "length", kUnbound},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field);
        BoundCurve bound;
        EXPECT_EQ(VexelEngine::Animation::BindGeneric(ScriptBinding(c.script, c.field), *rider->GetAvatarRoot(), bound), c.kind);
        if (c.kind == kBindFloatValue)
        {
            EXPECT_TRUE(VexelEngine::Animation::SetBoundCurveFloatValue(bound, 2.5f));
            EXPECT_EQ(stride.length, 2.5f);
            EXPECT_EQ(VexelEngine::Animation::GetBoundCurveFloatValue(bound), 2.5f);
            EXPECT_EQ(bound.targetObject, &behaviour);
        }
        else if (c.kind == kUnbound)
        {
            EXPECT_EQ(bound.targetType, VexelEngine::Animation::kUnboundCurve);
        }
    }

    // Through the animator: the curves go from 1 to 0 over the clip.
    rider->ClearObject();
    stride.length = -1.0f;
    FrameAt(0.25);
    EXPECT_NEAR(stride.length, 0.75f, 1e-4f);
    EXPECT_TRUE(stride.galloping);
    EXPECT_EQ(stride.laps, 3);
    ExpectNear(Vector3f(0.25f, 0, 0), Body(*rider).GetLocalPosition());
    FrameAt(0.6);
    EXPECT_NEAR(stride.length, 0.4f, 1e-4f);
}

// A script's nested float fields bind by their dotted path, and its fields
// holding engine objects take reference curves (script components do not);
// a float curve on a reference field or a reference curve on a float binds
// nothing.
TEST_F(AnimatorTest, ReferenceCurvesSwitchTheObjectFieldsOfAScript)
{
    using namespace VexelEngine::Animation;
    MonoScript& script = NewScript<Stride>();
    MonoBehaviour& behaviour = NewSwayingRiderRunning(script);
    Stride& stride = *static_cast<Stride*>(behaviour.GetInstance().Get());
    auto reference = [&](const char* field) {
        GenericBinding binding = ScriptBinding(script.GetInstanceID(), field);
        binding.isPPtrCurve = true;
        return binding;
    };

    BoundCurve lean;
    EXPECT_EQ(kBindFloatValue,
              BindGeneric(ScriptBinding(script.GetInstanceID(), "lean.y"), *rider->GetAvatarRoot(), lean));
    EXPECT_TRUE(SetBoundCurveFloatValue(lean, 0.5f));
    EXPECT_EQ(0.5f, stride.lean.y);

    BoundCurve mark;
    EXPECT_EQ(4, BindPPtrGeneric(reference("mark"), *rider->GetAvatarRoot(), mark));
    Transform& post = *Vexel::CreateGameObject("Post", "Transform", nullptr).QueryComponent<Transform>();
    EXPECT_TRUE(SetBoundCurveIntValue(mark, post.GetInstanceID()));
    ASSERT_TRUE(stride.mark);
    EXPECT_EQ(post.GetInstanceID(),
              Scripting::GetInstanceIDFromScriptingWrapper(vx::RefCast<vx::ScriptObject>(stride.mark)));
    EXPECT_EQ(post.GetInstanceID(), GetBoundCurveIntValue(mark));
    EXPECT_FALSE(SetBoundCurveIntValue(mark, post.GetInstanceID()));
    EXPECT_TRUE(SetBoundCurveIntValue(mark, 0));
    EXPECT_FALSE(stride.mark);
    EXPECT_EQ(0, GetBoundCurveIntValue(mark));

    struct Case
    {
        GenericBinding binding;
        bool reference;
    };
    const Case refused[] = {
        {reference("partner"), true},
        {reference("length"), true},
        {ScriptBinding(script.GetInstanceID(), "mark"), false},
    };
    for (const Case& c : refused)
    {
        BoundCurve bound;
        const int kind = c.reference ? BindPPtrGeneric(c.binding, *rider->GetAvatarRoot(), bound)
                                     : BindGeneric(c.binding, *rider->GetAvatarRoot(), bound);
        EXPECT_EQ(VexelEngine::Animation::kUnbound, kind);
        EXPECT_EQ(kUnboundCurve, bound.targetType);
    }
}

// The transform writers store each value and mark it pending; only a
// hierarchy with rect transforms compares first (and so leaves a change
// below 0.00001 unwritten).
TEST_F(AnimatorTest, TransformWritersStoreValuesUnlessRectTransformsCompare)
{
    using namespace VexelEngine::Animation;
    Kinetra::memory::ChainedAllocator alloc;
    Kinetra::ValueArrayConstant* constant = Kinetra::CreateValueArrayConstant(Kinetra::kPositionType, 1, alloc);
    Kinetra::ValueArray* values = Kinetra::CreateValueArray(constant, alloc);
    Transform& pole = *Vexel::CreateGameObject("Pole", "Transform", nullptr).QueryComponent<Transform>();
    BoundCurve curve;
    curve.targetType = VexelEngine::Animation::kBindTransformPosition;
    curve.targetObject = &pole;
    const TransformBinding type{0, VexelEngine::Animation::kBindTransformPosition};
    AnimatorGenericBindingConstant bindings;
    bindings.transformBindingsCount = 1;
    bindings.transformBindings = &curve;
    bindings.transformBindingTypes = &type;
    for (bool rect : {false, true})
    {
        SCOPED_TRACE(rect);
        pole.SetLocalPosition(Vector3f(1, 0, 0));
        pole.SendTransformChangedToModifiedTransforms();
        bindings.hasRectTransform = rect;
        values->m_PositionValues[0] = math::float4(1.000005f, 0, 0, 0);
        SetGenericTransformPropertyValues(bindings, *values, nullptr);
        EXPECT_EQ(rect ? 1.0f : 1.000005f, pole.GetLocalPosition().x);
        EXPECT_EQ(!rect, (pole.GetPendingChangeMask() & Transform::kPositionChanged) != 0);
    }

    // The human writer always stores.
    Transform* bones[2] = {nullptr, &pole};
    AvatarBindingConstant avatar;
    avatar.skeletonBindingsCount = 2;
    avatar.skeletonBindings = bones;
    math::xform pose[2];
    pose[1].t = math::float4(2.000004f, 0, 0, 0);
    Kinetra::skeleton::SkeletonPose skeletonPose;
    skeletonPose.m_Count = 2;
    skeletonPose.m_X = pose;
    pole.SetLocalPosition(Vector3f(2, 0, 0));
    SetHumanTransformPropertyValues(avatar, skeletonPose);
    EXPECT_EQ(2.000004f, pole.GetLocalPosition().x);
}

// A clip's reference curve played through the animator picks its objects
// from the clip's list of referenced objects.
TEST_F(AnimatorTest, ReferenceCurvesPickTheirObjectsFromTheClipsList)
{
    MonoScript& script = NewScript<Stride>();
    GenericBinding markBinding = ScriptBinding(script.GetInstanceID(), "mark");
    markBinding.isPPtrCurve = true;
    // The extra curve falls from 1 to 0: entry 1 at the start, 0 after.
    sway = &MakeClip("Sway", {{"Body", {0, 0, 0}, {1, 0, 0}}}, {markBinding});
    Transform& near = *Vexel::CreateGameObject("Near", "Transform", nullptr).QueryComponent<Transform>();
    Transform& far = *Vexel::CreateGameObject("Far", "Transform", nullptr).QueryComponent<Transform>();
    sway->GetBindingConstant().pptrCurveMapping.push_back(PPtr<Object>(&near));
    sway->GetBindingConstant().pptrCurveMapping.push_back(PPtr<Object>(&far));
    lift = &MakeClip("Lift", {{"Body", {0, 0, 0}, {0, 2, 0}}});
    controller = &MakeController({sway, lift});
    rider = &MakeRider("Rider", *controller);
    MonoBehaviour& behaviour = AddScriptComponent(rider->GetGameObject(), script);
    Stride& stride = *static_cast<Stride*>(behaviour.GetInstance().Get());
    rider->ClearObject();
    FrameAt(0.25);
    ASSERT_TRUE(stride.mark);
    EXPECT_EQ(near.GetInstanceID(),
              Scripting::GetInstanceIDFromScriptingWrapper(vx::RefCast<vx::ScriptObject>(stride.mark)));
    ExpectNear(Vector3f(0.25f, 0, 0), Body(*rider).GetLocalPosition());
}

namespace
{
// A handler that answers for any class it is asked about.
class AnyClassBinding : public VexelEngine::Animation::IAnimationBinding
{
public:
    bool GenerateBinding(const std::string&, bool, VexelEngine::Animation::GenericBinding&) const override
    {
        return true;
    }
    int BindValue(Object& target, const VexelEngine::Animation::GenericBinding&,
                  VexelEngine::Animation::BoundCurve& bound) const override
    {
        bound.boundValue = static_cast<uint32_t>(target.GetClassID());
        return VexelEngine::Animation::kBindFloatValue;
    }
};
}

// A custom binding finds its handler by its custom type alone; the class
// id chooses the component, and for script components the binding's script.
TEST_F(AnimatorTest, CustomBindingsFindTheirHandlerByTheirType)
{
    using namespace VexelEngine::Animation;
    MonoScript& script = NewScript<Stride>();
    MonoBehaviour& behaviour = NewSwayingRiderRunning(script);
    AnyClassBinding handler;
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    cache.RegisterIAnimationBinding(114, 23, &handler);
    GenericBinding binding = ScriptBinding(script.GetInstanceID(), "anything");
    binding.customType = 23;
    BoundCurve bound;
    EXPECT_EQ(kBindFloatValue, BindGeneric(binding, *rider->GetAvatarRoot(), bound));
    EXPECT_EQ(&behaviour, bound.targetObject);
    EXPECT_EQ(114u, bound.boundValue);
    // Another class id under the same type reaches the same handler.
    binding.classID = 95;
    BoundCurve animator;
    EXPECT_EQ(kBindFloatValue, BindGeneric(binding, *rider->GetAvatarRoot(), animator));
    EXPECT_EQ(rider, animator.targetObject);
    EXPECT_EQ(&handler, animator.customBinding);
    cache.UnregisterIAnimationBinding(114, 23);
    BoundCurve none;
    EXPECT_EQ(VexelEngine::Animation::kUnbound, BindGeneric(binding, *rider->GetAvatarRoot(), none));
}

// A script component's "m_Enabled" is animated through its binding of
// type 24: the curve switches the component as SetEnabled does.
TEST_F(AnimatorTest, AnEnabledCurveOnAScriptComponentSwitchesIt)
{
    using namespace VexelEngine::Animation;
    // The attribute is the name's hash, as the animation system makes them.
    EXPECT_EQ(Kinetra::crc32("m_Enabled"), kMonoBehaviourEnabledAttribute);
    MonoScript& script = NewScript<Stride>();
    MonoBehaviour& behaviour = NewSwayingRiderRunning(script);
    behaviour.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(behaviour.IsAddedToManager());

    IAnimationBinding* handler = GetGenericAnimationBindingCache().FindIAnimationBinding(114, kBindMonoBehaviourScalar);
    ASSERT_NE(nullptr, handler);
    GenericBinding binding;
    binding.classID = 114;
    binding.customType = kBindMonoBehaviourScalar;
    binding.script = script.GetInstanceID();
    ASSERT_TRUE(handler->GenerateBinding("m_Enabled", false, binding));
    BoundCurve bound;
    ASSERT_EQ(kBindBoolValue, BindGeneric(binding, *rider->GetAvatarRoot(), bound));
    EXPECT_EQ(&behaviour, bound.targetObject);
    EXPECT_EQ(1.0f, GetBoundCurveFloatValue(bound));
    SetBoundCurveFloatValue(bound, 0.0f);
    EXPECT_FALSE(behaviour.GetEnabled());
    EXPECT_FALSE(behaviour.IsAddedToManager());
    EXPECT_EQ(0.0f, GetBoundCurveFloatValue(bound));
    SetBoundCurveFloatValue(bound, 1.0f);
    EXPECT_TRUE(behaviour.GetEnabled());
    EXPECT_TRUE(behaviour.IsAddedToManager());
    // A reference curve of the same attribute binds nothing.
    binding.isPPtrCurve = true;
    BoundCurve reference;
    EXPECT_EQ(VexelEngine::Animation::kUnbound, BindPPtrGeneric(binding, *rider->GetAvatarRoot(), reference));
}

// Takes the built-in root motion as a component that moves its object
// itself would: it notes what it was handed and, when told to, moves the
// object half as far and says it applied the motion.
class MotionTaker : public Vexel::Component
{
    VX_DECLARE_OBJECT(MotionTaker, Vexel::Component, 226, false)
public:
    MotionTaker(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}
    static void InitializeClass()
    {
        Vexel::GameObject::RegisterMessageHandler(kClassID, kAnimatorMoveBuiltin, &OnMove, kMessageParamRootMotion);
    }
    static void OnMove(void* receiver, int, MessageData& data)
    {
        MotionTaker& self = *static_cast<MotionTaker*>(static_cast<Object*>(receiver));
        RootMotionData& motion = *data.GetPointer<RootMotionData>();
        self.handed.push_back(motion.deltaPosition);
        self.gravity = motion.gravityWeight;
        if (!self.apply)
            return;
        Transform& root = *self.GetGameObject().QueryComponent<Transform>();
        root.SetPosition(root.GetPosition() + motion.deltaPosition * 0.5f);
        motion.didApply = true;
    }
    std::vector<Vector3f> handed;
    float gravity = -1.0f;
    bool apply = false;
};

// A walker whose avatar names Body as its root-motion node: the clips move
// Body forward and carry the same path as their motion curves, so the
// object moves and Body keeps only its height.
class AnimatorRootMotionTest : public AnimatorTest
{
protected:
    void RegisterTestClasses() override
    {
        AnimatorTest::RegisterTestClasses();
        RegisterInitializeClassCallback(MotionTaker::kClassID, &MotionTaker::RegisterClass,
                                        &MotionTaker::InitializeClass, nullptr, nullptr);
    }
    // Body from (0, 1, 0) to (speed, 1, 0) over the looping second, and
    // the motion curves (translation then rotation) after its curves.
    AnimationClip& MakeWalkClip(const std::string& name, float speed)
    {
        AnimationClip& clip = MakeClip(name, {{"Body", {0, 1, 0}, {speed, 1, 0}}});
        Kinetra::animation::ClipMuscleConstant* muscle = clip.GetRuntimeAsset();
        Kinetra::memory::ChainedAllocator& alloc = clip.GetClipAllocator();
        // Body's three curves, then MotionT (x rising with Body) and
        // MotionQ (the identity).
        const AnimationCurve forward = KinetraTest::LinearCurve({{0.0f, 0.0f}, {1.0f, speed}});
        const AnimationCurve one = KinetraTest::LinearCurve({{0.0f, 1.0f}, {1.0f, 1.0f}});
        const AnimationCurve zero = KinetraTest::LinearCurve({{0.0f, 0.0f}, {1.0f, 0.0f}});
        const std::vector<const AnimationCurve*> pointers = {&forward, &one,  &zero, &forward, &zero,
                                                             &zero,    &zero, &zero, &zero,    &one};
        Kinetra::animation::Clip* data = alloc.Construct<Kinetra::animation::Clip>();
        KinetraTest::FillClip(*data, alloc, {}, 0, KinetraTest::SampleCurves(pointers, 0.0f, 10.0f, 11), {});
        muscle->m_Clip = data;
        for (int i = 0; i < 7; ++i)
            muscle->m_IndexArray[i] = 3 + i;
        muscle->m_MotionStopX.t = math::float4(speed, 0, 0, 0);
        return clip;
    }

    // Walk goes to Run on Go over half of Walk's length.
    AnimatorController& MakeWalkController(AnimationClip& walk, AnimationClip& run)
    {
        using namespace ControllerBuilder;
        AnimatorController& made = *NewObject<AnimatorController>();
        made.SetName("Walker");
        Kinetra::memory::ChainedAllocator& alloc = made.GetAllocator();
        statemachine::StateConstant* walkState = State(alloc, "Walk", SingleClipTree(alloc, 0), {0}, 0);
        statemachine::StateConstant* runState = State(alloc, "Run", SingleClipTree(alloc, 1), {1}, 1);
        walkState->m_TransitionConstantCount = 1;
        walkState->m_TransitionConstantArray =
            Slots(alloc, {Transition(alloc, 1, 0.5f, Condition(alloc, statemachine::kConditionModeIf, "Go"))});
        statemachine::StateMachineConstant* machine = alloc.Construct<statemachine::StateMachineConstant>(4);
        machine->m_StateConstantCount = 2;
        machine->m_StateConstantArray = Slots(alloc, {walkState, runState});
        machine->m_MotionSetCount = 1;
        animation::LayerConstant* layer = alloc.Construct<animation::LayerConstant>(4);
        layer->m_StateMachineIndex = 0;
        layer->m_DefaultWeight = 1.0f;
        layer->m_BodyMask = human::HumanPoseMask::Full();
        animation::ControllerConstant* constant = alloc.Construct<animation::ControllerConstant>(4);
        constant->m_LayerCount = 1;
        constant->m_LayerArray = Slots(alloc, {layer});
        constant->m_StateMachineCount = 1;
        constant->m_StateMachineArray = Slots(alloc, {machine});
        ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 1, alloc);
        values->m_ValueArray.Get()[0] = {crc32("Go"), 0, kBoolType, 0};
        constant->m_Values = values;
        constant->m_DefaultValues = CreateValueArray(values, alloc);
        made.SetController(constant);
        made.SetControllerSize(4096);
        made.GetClipList().push_back(PPtr<AnimationClip>(&walk));
        made.GetClipList().push_back(PPtr<AnimationClip>(&run));
        made.AwakeFromLoad(kDefaultAwakeFromLoad);
        return made;
    }

    // Root (id 0) and Body below it; Body carries the root motion, along
    // the chain root to Body.
    Avatar& MakeWalkerAvatar()
    {
        Avatar& made = *NewObject<Avatar>();
        Kinetra::memory::ChainedAllocator& alloc = made.GetAllocator();
        Kinetra::animation::AvatarConstant* constant = &NewBodySkeletonConstant(made);
        Kinetra::skeleton::Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
        Kinetra::skeleton::SkeletonPose* pose = alloc.Construct<Kinetra::skeleton::SkeletonPose>(4);
        pose->m_Count = 2;
        pose->m_X = ControllerBuilder::Array<math::xform>(alloc, {math::xform(), math::xform()});
        constant->m_AvatarSkeletonPose = pose;
        constant->m_DefaultPose = pose;
        constant->m_RootMotionBoneIndex = 1;
        constant->m_RootMotionSkeleton = skeleton;
        constant->m_RootMotionSkeletonPose = pose;
        constant->m_RootMotionSkeletonIndexCount = 2;
        constant->m_RootMotionSkeletonIndexArray = ControllerBuilder::Array<int32_t>(alloc, {0, 1});
        made.SetAsset(constant);
        return made;
    }

    Animator& MakeWalker(const std::string& name, AnimatorController& with, Avatar& avatar)
    {
        Vexel::GameObject& go = Vexel::CreateGameObject(name, "Transform", nullptr);
        AddChild(*go.QueryComponent<Transform>(), "Body");
        Animator& animator = *NewObject<Animator>();
        animator.SetRuntimeAnimatorController(&with);
        animator.SetAvatar(&avatar);
        go.AddComponentInternal(&animator);
        animator.AwakeFromLoad(kDefaultAwakeFromLoad);
        return animator;
    }

    void MakeWalkScene()
    {
        walk = &MakeWalkClip("Walk", 2.0f);
        run = &MakeWalkClip("Run", 4.0f);
        walkController = &MakeWalkController(*walk, *run);
        avatar = &MakeWalkerAvatar();
        walker = &MakeWalker("Walker", *walkController, *avatar);
    }

    static Transform& Root(Animator& a) { return *a.GetGameObject().QueryComponent<Transform>(); }

    AnimationClip* walk = nullptr;
    AnimationClip* run = nullptr;
    AnimatorController* walkController = nullptr;
    Avatar* avatar = nullptr;
    Animator* walker = nullptr;
};

TEST_F(AnimatorRootMotionTest, TheClipsMotionMovesTheObjectAcrossATransition)
{
    MakeWalkScene();
    ASSERT_TRUE(walker->HasControllerData());
    ASSERT_EQ(walker->GetAvatarRoot(), &Root(*walker));
    struct Row
    {
        double time;
        bool go;
        float step, x;
    };
    // Walk covers 2 m in its second, Run 4 m; Body keeps only its height.
    const Row rows[] = {
        {0.25, false, 0.5f, 0.5f},
        // Go: the transition starts with no weight on Run.
        {0.5, true, 0.5f, 1.0f},
        // Half way: half of Walk's 0.5 m and half of Run's 1 m.
        {0.75, true, 0.75f, 1.75f},
        // Run alone from 0.25 to 0.75 of its second.
        {1.25, true, 2.0f, 3.75f},
        // Past Run's end: 0.25 s to its end and 0.15 s into the next loop
        // (a frame of exactly half a loop could not tell a wrap).
        {1.65, true, 1.6f, 5.35f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.time);
        if (row.go)
        {
            EXPECT_EQ(walker->SetBool(Kinetra::crc32("Go"), true), Animator::kGetSetSuccess);
        }
        FrameAt(row.time);
        ExpectNear(Vector3f(row.step, 0, 0), walker->GetDeltaPosition());
        ExpectNear(Vector3f(row.x, 0, 0), Root(*walker).GetPosition());
        ExpectNear(Vector3f(0, 1, 0), Body(*walker).GetLocalPosition());
    }
}

TEST_F(AnimatorRootMotionTest, TheRootMotionFollowsTheObjectsTurnAndStaysWhenNotApplied)
{
    MakeWalkScene();
    // Turned a quarter about y, the walker's forward is world −z.
    const float half = std::sqrt(0.5f);
    Root(*walker).SetRotation(Quaternionf(0, half, 0, half));
    Root(*walker).SetPosition(Vector3f(1, 0, 0));
    FrameAt(0.25);
    ExpectNear(Vector3f(0, 0, -0.5f), walker->GetDeltaPosition());
    ExpectNear(Vector3f(1, 0, -0.5f), Root(*walker).GetPosition());

    // Not applied: the delta is still measured, the object stays.
    walker->SetApplyRootMotion(false);
    FrameAt(0.5);
    ExpectNear(Vector3f(0, 0, -0.5f), walker->GetDeltaPosition());
    ExpectNear(Vector3f(1, 0, -0.5f), Root(*walker).GetPosition());
    ExpectNear(Vector3f(0, 1, 0), Body(*walker).GetLocalPosition());
    // Applied again, the root starts from where the object is.
    walker->SetApplyRootMotion(true);
    FrameAt(0.75);
    ExpectNear(Vector3f(1, 0, -1.0f), Root(*walker).GetPosition());
}

TEST_F(AnimatorRootMotionTest, OnAnimatorMoveGetsTheDeltaInstead)
{
    MakeWalkScene();
    AddScript(walker->GetGameObject(), &MoveReceiver::StaticScriptClass());
    std::vector<Vector3f> deltas;
    Transform& root = Root(*walker);
    MoveReceiver::Action() = [&]() {
        deltas.push_back(walker->GetDeltaPosition());
        // The script moves the object half as far as the clip says.
        root.SetPosition(root.GetPosition() + walker->GetDeltaPosition() * 0.5f);
    };
    FrameAt(0.25);
    FrameAt(0.5);
    MoveReceiver::Action() = nullptr;
    ASSERT_EQ(deltas.size(), 2u);
    ExpectNear(Vector3f(0.5f, 0, 0), deltas[0]);
    ExpectNear(Vector3f(0.5f, 0, 0), deltas[1]);
    // Where the script put it, not where the clip would have.
    ExpectNear(Vector3f(0.5f, 0, 0), root.GetPosition());
    ExpectNear(Vector3f(0, 1, 0), Body(*walker).GetLocalPosition());
}

TEST_F(AnimatorRootMotionTest, AComponentThatAppliesTheBuiltInMotionMovesTheObjectItself)
{
    MakeWalkScene();
    MotionTaker& taker = *NewObject<MotionTaker>();
    walker->GetGameObject().AddComponentInternal(&taker);
    Transform& root = Root(*walker);
    // Not applied by it: the animator puts the object on the root.
    FrameAt(0.25);
    ASSERT_EQ(taker.handed.size(), 1u);
    ExpectNear(Vector3f(0.5f, 0, 0), taker.handed[0]);
    EXPECT_EQ(taker.gravity, 0.0f);
    ExpectNear(Vector3f(0.5f, 0, 0), root.GetPosition());
    // Applied by it: where it put the object, and the next step starts there.
    taker.apply = true;
    FrameAt(0.5);
    ExpectNear(Vector3f(0.75f, 0, 0), root.GetPosition());
    FrameAt(0.75);
    ExpectNear(Vector3f(1.0f, 0, 0), root.GetPosition());
    ExpectNear(Vector3f(0, 1, 0), Body(*walker).GetLocalPosition());
}

TEST_F(AnimatorRootMotionTest, WalkingAllocatesNothing)
{
    MakeWalkScene();
    FrameAt(0.1);
    BaseAllocator* animationMemory = GetMemoryManager().GetAllocator(kMemAnimation);
    ASSERT_NE(animationMemory, nullptr);
    const long before = walker->GetAllocator().GetAllocationCount();
    const size_t labelled = animationMemory->GetNumberOfAllocations();
    for (int frame = 2; frame < 25; ++frame)
        FrameAt(frame * 0.1);
    EXPECT_EQ(walker->GetAllocator().GetAllocationCount(), before);
    EXPECT_EQ(animationMemory->GetNumberOfAllocations(), labelled);
    // 2.4 s at 2 m/s.
    ExpectNear(Vector3f(4.8f, 0, 0), Root(*walker).GetPosition());
}
}

namespace file_Runtime_Animation_AnimatorTests
{
// An optimised hierarchy: the avatar skeleton Root, Body at (0, 1, 0), and
// below Body, Head at (0, 0, 2) and Tail at (0, 0, -1); of the rider only
// the root's direct children remain, named after their nodes. The rider
// stands at (10, 0, 0) turned a quarter about y, so a point (x, y, z) of
// its own space lies at (10 + z, y, -x).
class AnimatorOptimizedTest : public AnimatorTest
{
protected:
    Avatar& MakeAvatar(const math::float4& tailRotation)
    {
        Avatar& avatar = *NewObject<Avatar>();
        Kinetra::memory::ChainedAllocator& alloc = avatar.GetAllocator();
        Kinetra::skeleton::Skeleton* skeleton = alloc.Construct<Kinetra::skeleton::Skeleton>(4);
        skeleton->m_Count = 4;
        skeleton->m_Node =
            ControllerBuilder::Array<Kinetra::skeleton::Node>(alloc, {{-1, -1}, {0, -1}, {1, -1}, {1, -1}});
        skeleton->m_ID = ControllerBuilder::Array<uint32_t>(
            alloc, {0u, Kinetra::crc32("Body"), Kinetra::crc32("Body/Head"), Kinetra::crc32("Body/Tail")});
        Kinetra::skeleton::SkeletonPose* pose = Kinetra::skeleton::CreateSkeletonPose(skeleton, alloc);
        math::xform* x = pose->m_X.Get();
        x[1].t = math::float4(0, 1, 0, 0);
        x[2].t = math::float4(0, 0, 2, 0);
        x[3].t = math::float4(0, 0, -1, 0);
        x[3].q = tailRotation;
        Kinetra::animation::AvatarConstant* constant = alloc.Construct<Kinetra::animation::AvatarConstant>(16);
        constant->m_AvatarSkeleton = skeleton;
        constant->m_AvatarSkeletonPose = pose;
        constant->m_DefaultPose = pose;
        constant->m_SkeletonNameIDCount = 4;
        // The root node's name is empty, like the root's own path.
        constant->m_SkeletonNameIDArray = ControllerBuilder::Array<uint32_t>(
            alloc, {0u, Kinetra::crc32("Body"), Kinetra::crc32("Head"), Kinetra::crc32("Tail")});
        avatar.SetAsset(constant);
        return avatar;
    }

    // Head and Tail stand for their nodes; Cloak has no node of its own
    // but skins from Head; Saddle has none at all.
    Animator& MakeOptimizedRider(AnimatorController& with, Avatar& avatar)
    {
        Vexel::GameObject& go = Vexel::CreateGameObject("Rider", "Transform", nullptr);
        Transform& root = *go.QueryComponent<Transform>();
        root.SetPosition(Vector3f(10, 0, 0));
        root.SetRotation(Quaternionf(0, kHalf, 0, kHalf));
        head = &AddChild(root, "Head");
        tail = &AddChild(root, "Tail");
        cloak = &AddChild(root, "Cloak");
        saddle = &AddChild(root, "Saddle");
        saddle->SetLocalPosition(Vector3f(0, 5, 0));
        std::string error;
        SkinnedMeshRenderer* skin = static_cast<SkinnedMeshRenderer*>(
            Vexel::AddComponent(cloak->GetGameObject(), "SkinnedMeshRenderer", &error));
        EXPECT_NE(skin, nullptr) << error;
        Mesh& mesh = *NewObject<Mesh>();
        mesh.SetRootBoneNameHash(Kinetra::crc32("Body/Head"));
        if (skin != nullptr)
            skin->SetMesh(PPtr<Mesh>(&mesh));
        Animator& animator = *NewObject<Animator>();
        animator.SetRuntimeAnimatorController(&with);
        animator.SetAvatar(&avatar);
        animator.SetHasTransformHierarchy(false);
        go.AddComponentInternal(&animator);
        animator.AwakeFromLoad(kDefaultAwakeFromLoad);
        return animator;
    }

    // The optimised rider under Sway (Body along x) and Lift (Body up),
    // its tail turned by tailRotation in the avatar's pose.
    void MakeSwayingOptimizedRider(const math::float4& tailRotation)
    {
        sway = &MakeClip("Sway", {{"Body", {0, 0, 0}, {1, 0, 0}}});
        lift = &MakeClip("Lift", {{"Body", {0, 0, 0}, {0, 2, 0}}});
        controller = &MakeController({sway, lift});
        rider = &MakeOptimizedRider(*controller, MakeAvatar(tailRotation));
    }

    static void ExpectNearRotation(const Quaternionf& expected, const Quaternionf& actual)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-4f);
        EXPECT_NEAR(expected.y, actual.y, 1e-4f);
        EXPECT_NEAR(expected.z, actual.z, 1e-4f);
        EXPECT_NEAR(expected.w, actual.w, 1e-4f);
    }

    static constexpr float kHalf = 0.70710678f;
    Transform* head = nullptr;
    Transform* tail = nullptr;
    Transform* cloak = nullptr;
    Transform* saddle = nullptr;
};

// Sway moves Body from (0, 0, 0) to (1, 0, 0) over a second: at time t,
// Head lies at (t, 0, 2) and Tail at (t, 0, -1) in the rider's space.
TEST_F(AnimatorOptimizedTest, ExposedChildrenFollowTheirNodesInWorldSpace)
{
    MakeSwayingOptimizedRider(math::float4(0, 0, kHalf, kHalf));
    ASSERT_EQ(rider->GetAvatarRoot(), rider->GetGameObject().QueryComponent<Transform>());
    ASSERT_TRUE(rider->HasControllerData());

    const VexelEngine::Animation::AvatarBindingConstant& exposed = *rider->GetDataSet().m_AvatarBindings;
    EXPECT_EQ(exposed.skeletonBindingsCount, 0u);
    EXPECT_EQ(exposed.transformChangedMask, 0u);
    ASSERT_EQ(exposed.flattenedCount, 3u);
    struct Record
    {
        Transform* transform;
        int32_t skeletonIndex, poseIndex;
    };
    const Record records[] = {{head, 2, 2}, {tail, 3, 3}, {cloak, -1, 2}};
    for (uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(exposed.flattened[i].transform, records[i].transform);
        EXPECT_EQ(exposed.flattened[i].skeletonIndex, records[i].skeletonIndex);
        EXPECT_EQ(exposed.flattened[i].poseIndex, records[i].poseIndex);
    }
    const VexelEngine::Animation::AnimatorGenericBindingConstant& generic = *rider->GetDataSet().m_GenericBindings;
    EXPECT_EQ(generic.transformBindingsCount, 0u);
    EXPECT_EQ(generic.transformChangedMask, 0u);
    EXPECT_FALSE(VexelEngine::Animation::HasGenericRootTransformPropertyValues(generic));
    EXPECT_EQ(generic.controllerBindingConstant->m_SkeletonTQSMap[1].m_TIndex, 0);
    EXPECT_EQ(generic.controllerBindingConstant->m_SkeletonTQSMap[2].m_TIndex, -1);

    struct Frame
    {
        double time;
        Vector3f head, tail;
    };
    // The same time twice gives the same pose: nothing is added twice.
    const Frame frames[] = {
        {0.25, {12, 0, -0.25f}, {9, 0, -0.25f}},
        {0.5, {12, 0, -0.5f}, {9, 0, -0.5f}},
        {0.5, {12, 0, -0.5f}, {9, 0, -0.5f}},
    };
    for (const Frame& frame : frames)
    {
        SCOPED_TRACE(frame.time);
        FrameAt(frame.time);
        ExpectNear(frame.head, head->GetPosition());
        ExpectNear(frame.tail, tail->GetPosition());
        ExpectNear(frame.head, cloak->GetPosition());
        ExpectNear({10, 5, 0}, saddle->GetPosition());
        ExpectNearRotation(Quaternionf(0, kHalf, 0, kHalf), head->GetRotation());
        // The rider's quarter about y after Tail's quarter about z.
        ExpectNearRotation(Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), tail->GetRotation());
    }
    const Kinetra::skeleton::SkeletonPose* pose = static_cast<const Kinetra::skeleton::SkeletonPose*>(
        GetAnimationInterface()->GetGlobalSpaceSkeletonPose(*rider));
    ASSERT_NE(pose, nullptr);
    EXPECT_NEAR(pose->m_X.Get()[2].t.x, 12.0f, 1e-4f);
    EXPECT_NEAR(pose->m_X.Get()[2].t.z, -0.5f, 1e-4f);
}

// A float of a script on Head, bound through Head's node; one whose path
// is no node binds nowhere, not even on Cloak or Saddle, which have no
// node either.
TEST_F(AnimatorOptimizedTest, GenericFloatsReachTheTransformOfTheirNodeOnly)
{
    MonoScript& script = NewScript<Stride>();
    GenericBinding onHead = ScriptBinding(script.GetInstanceID(), "length");
    onHead.path = Kinetra::crc32("Body/Head");
    GenericBinding onWing = ScriptBinding(script.GetInstanceID(), "length");
    onWing.path = Kinetra::crc32("Body/Wing");
    sway = &MakeClip("Sway", {{"Body", {0, 0, 0}, {1, 0, 0}}}, {onHead, onWing});
    lift = &MakeClip("Lift", {{"Body", {0, 0, 0}, {0, 2, 0}}});
    controller = &MakeController({sway, lift});
    Avatar& avatar = MakeAvatar(math::float4(0, 0, 0, 1));
    Animator& animator = MakeOptimizedRider(*controller, avatar);
    auto strideOn = [&](Transform& on) -> Stride& {
        MonoBehaviour& behaviour = AddScriptComponent(on.GetGameObject(), script);
        return *static_cast<Stride*>(behaviour.GetInstance().Get());
    };
    Stride& headStride = strideOn(*head);
    Stride& cloakStride = strideOn(*cloak);
    Stride& saddleStride = strideOn(*saddle);
    // Rebuilt with the scripts in place.
    animator.CreateObject();
    ASSERT_TRUE(animator.HasControllerData());

    const VexelEngine::Animation::AnimationSetBindings& set = *controller->GetAnimationSetBindings();
    const VexelEngine::Animation::AnimatorGenericBindingConstant& generic = *animator.GetDataSet().m_GenericBindings;
    ASSERT_EQ(generic.genericBindingsCount, 2u);
    for (uint32_t i = 0; i < generic.genericBindingsCount; ++i)
    {
        const bool toHead = set.genericBindings[i].path == onHead.path;
        SCOPED_TRACE(toHead);
        EXPECT_EQ(generic.genericBindings[i].targetType != VexelEngine::Animation::kUnboundCurve, toHead);
    }
    // The curve runs from 1 down to 0 over the second.
    FrameAt(0.25);
    EXPECT_NEAR(headStride.length, 0.75f, 1e-4f);
    FrameAt(0.5);
    EXPECT_NEAR(headStride.length, 0.5f, 1e-4f);
    EXPECT_EQ(cloakStride.length, -1.0f);
    EXPECT_EQ(saddleStride.length, -1.0f);
}

// Tail's rotation held at (0, 0, 0, 1) by the clips, and Wing's position
// held at (5, 5, 5), a path with no node, after Body's animated position.
// The kept count against the avatar's default pose of Tail; Wing, having
// no default, never keeps itself.
TEST_F(AnimatorOptimizedTest, ConstantBindingsAreKeptOnlyWhereTheDefaultPoseDiffers)
{
    GenericBinding tailBinding;
    tailBinding.path = Kinetra::crc32("Body/Tail");
    tailBinding.attribute = VexelEngine::Animation::kBindTransformRotation;
    tailBinding.classID = 4;
    GenericBinding wingBinding = PositionBinding("Body/Wing");
    auto clipWith = [&](const char* name) -> AnimationClip& {
        AnimationClip& clip = NewClip(name);
        Kinetra::memory::ChainedAllocator& alloc = clip.GetClipAllocator();
        std::vector<AnimationCurve> curves;
        for (int k = 0; k < 3; ++k)
            curves.push_back(KinetraTest::LinearCurve({{0.0f, 0.0f}, {1.0f, k == 0 ? 1.0f : 0.0f}}));
        std::vector<const AnimationCurve*> pointers;
        for (const AnimationCurve& curve : curves)
            pointers.push_back(&curve);
        Kinetra::animation::ClipMuscleConstant* muscle = alloc.Construct<Kinetra::animation::ClipMuscleConstant>(16);
        Kinetra::animation::Clip* data = alloc.Construct<Kinetra::animation::Clip>();
        KinetraTest::FillClip(*data, alloc, {}, 0, KinetraTest::SampleCurves(pointers, 0.0f, 10.0f, 11),
                              {0.0f, 0.0f, 0.0f, 1.0f, 5.0f, 5.0f, 5.0f});
        muscle->m_Clip = data;
        muscle->m_LoopTime = true;
        clip.SetMuscleClip(muscle);
        clip.SetMuscleClipSize(1);
        dynamic_array<GenericBinding>& bindings = clip.GetBindingConstant().genericBindings;
        bindings.push_back(PositionBinding("Body"));
        bindings.push_back(tailBinding);
        bindings.push_back(wingBinding);
        return clip;
    };
    sway = &clipWith("Sway");
    lift = &clipWith("Lift");
    controller = &MakeController({sway, lift});
    const VexelEngine::Animation::AnimationSetBindings& set = *controller->GetAnimationSetBindings();
    ASSERT_EQ(set.transformBindingsSize, 3u);
    ASSERT_EQ(set.animatedTransformBindingsSize, 1u);
    // The set lists Wing before Tail: Tail, when kept, keeps Wing too.
    ASSERT_EQ(set.transformBindings[1].path, wingBinding.path);
    ASSERT_EQ(set.transformBindings[2].path, tailBinding.path);
    const uint32_t allValues = set.animationSet->m_DynamicValuesConstant->m_Count;

    struct Case
    {
        const char* name;
        math::float4 tailDefault;
        bool allow;
        uint32_t dropped;  // values of constant bindings left out
        bool samplingOptimized;
        int32_t tailRotationValue;
    };
    const Case cases[] = {
        {"equal", {0, 0, 0, 1}, true, 2, true, -1},
        {"differs by 1e-5", {0.00001f, 0, 0, 1}, true, 0, false, 0},
        {"differs by 1e-5 in w", {0, 0, 0, 1.00001f}, true, 0, false, 0},
        {"within 1e-5", {0.000005f, 0, 0, 1}, true, 2, true, -1},
        {"optimisation off", {0, 0, 0, 1}, false, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Avatar& avatar = MakeAvatar(c.tailDefault);
        Animator& animator = MakeOptimizedRider(*controller, avatar);
        animator.SetAllowConstantClipSamplingOptimization(c.allow);
        animator.CreateObject();
        ASSERT_TRUE(animator.HasControllerData());
        const VexelEngine::Animation::AnimatorGenericBindingConstant& generic =
            *animator.GetDataSet().m_GenericBindings;
        const Kinetra::animation::ControllerBindingConstant& binding = *generic.controllerBindingConstant;
        EXPECT_EQ(generic.transformBindingsCount, 0u);
        EXPECT_EQ(binding.m_DynamicValuesConstant->m_Count, allValues - c.dropped);
        EXPECT_EQ(generic.allowConstantClipSamplingOptimization, c.samplingOptimized);
        EXPECT_EQ(binding.m_SkeletonTQSMap[3].m_QIndex, c.tailRotationValue);
        // A kept rotation starts from the default pose.
        if (c.tailRotationValue >= 0)
        {
            EXPECT_EQ(binding.m_DynamicValuesDefault->m_QuaternionValues[0].x, c.tailDefault.x);
        }
        Vexel::DestroyObjectHighLevel(&animator.GetGameObject(), false);
    }
}

// Head destroyed between frames: its record is cleared, Tail still
// follows; then Tail destroyed while it is the last one bound.
TEST_F(AnimatorOptimizedTest, AnExposedTransformDestroyedBetweenFramesIsSafe)
{
    MakeSwayingOptimizedRider(math::float4(0, 0, 0, 1));
    FrameAt(0.25);
    Vexel::DestroyObjectHighLevel(&head->GetGameObject(), false);
    const VexelEngine::Animation::AvatarBindingConstant& exposed = *rider->GetDataSet().m_AvatarBindings;
    ASSERT_EQ(exposed.flattenedCount, 3u);
    EXPECT_EQ(exposed.flattened[0].transform, nullptr);
    EXPECT_EQ(exposed.flattened[1].transform, tail);
    FrameAt(0.5);
    ExpectNear({9, 0, -0.5f}, tail->GetPosition());
    ExpectNear({12, 0, -0.5f}, cloak->GetPosition());
    Vexel::DestroyObjectHighLevel(&tail->GetGameObject(), false);
    Vexel::DestroyObjectHighLevel(&cloak->GetGameObject(), false);
    FrameAt(0.75);
    EXPECT_EQ(exposed.flattened[1].transform, nullptr);
    EXPECT_EQ(exposed.flattened[2].transform, nullptr);
    ExpectNear({10, 5, 0}, saddle->GetPosition());
    rider->ClearObject();
    EXPECT_EQ(rider->GetAllocator().GetLiveBlockCount(), 0);
}

TEST_F(AnimatorOptimizedTest, FramesAllocateNothing)
{
    MakeSwayingOptimizedRider(math::float4(0, 0, 0, 1));
    FrameAt(0.1);
    BaseAllocator* animationMemory = GetMemoryManager().GetAllocator(kMemAnimation);
    ASSERT_NE(animationMemory, nullptr);
    const long before = rider->GetAllocator().GetAllocationCount();
    const size_t labelled = animationMemory->GetNumberOfAllocations();
    const int live = rider->GetAllocator().GetLiveBlockCount();
    for (int frame = 2; frame < 30; ++frame)
        FrameAt(frame * 0.1);
    EXPECT_EQ(rider->GetAllocator().GetAllocationCount(), before);
    EXPECT_EQ(rider->GetAllocator().GetLiveBlockCount(), live);
    EXPECT_EQ(animationMemory->GetNumberOfAllocations(), labelled);
    // It did animate: Sway at 0.9 s.
    ExpectNear({12, 0, -0.9f}, head->GetPosition());
    rider->ClearObject();
    EXPECT_EQ(rider->GetAllocator().GetLiveBlockCount(), 0);
}
}
