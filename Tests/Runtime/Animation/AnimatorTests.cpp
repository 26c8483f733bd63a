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

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Animator.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Threads/JobScheduler.h"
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
    void RegisterTestClasses() override
    {
        AnimationFixture::RegisterTestClasses();
        RegisterAnimatorControllerClasses();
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
        std::vector<GenericBinding>& bindings = clip.GetBindingConstant().genericBindings;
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
    Animator& MakeRider(const std::string& name, AnimatorController& controller)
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
    // What names no bool or trigger changes nothing and says nothing.
    console.lines.clear();
    script->SetTrigger(vx::String("Missing"));
    script->SetTrigger(vx::String("Speed"));
    float speed = 0.0f;
    rider->GetFloat(Kinetra::crc32("Speed"), speed);
    EXPECT_EQ(speed, 0.75f);
    EXPECT_TRUE(console.Lines().empty()) << ::testing::PrintToString(console.Lines());

    EXPECT_EQ(script->get_runtimeAnimatorController().Get(),
              vx::RefCast<VexelEngine::Object>(Scripting::ScriptingWrapperFor(controller)).Get());
    Vexel::GameObject& go = Vexel::CreateGameObject("Bare", "Transform", nullptr);
    Animator& bare = *NewObject<Animator>();
    go.AddComponentInternal(&bare);
    vx::Ref<VexelEngine::Animator> bareScript = vx::RefCast<VexelEngine::Animator>(Scripting::ScriptingWrapperFor(&bare));
    EXPECT_FALSE(bareScript->get_runtimeAnimatorController());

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
        std::vector<GenericBinding>& bindings = clip.GetBindingConstant().genericBindings;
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
        Kinetra::skeleton::Skeleton* skeleton = alloc.Construct<Kinetra::skeleton::Skeleton>(4);
        skeleton->m_Count = 2;
        skeleton->m_Node = ControllerBuilder::Array<Kinetra::skeleton::Node>(alloc, {{-1, -1}, {0, -1}});
        skeleton->m_ID = ControllerBuilder::Array<uint32_t>(alloc, {0u, Kinetra::crc32("Body")});
        Kinetra::skeleton::SkeletonPose* pose = alloc.Construct<Kinetra::skeleton::SkeletonPose>(4);
        pose->m_Count = 2;
        pose->m_X = ControllerBuilder::Array<math::xform>(alloc, {math::xform(), math::xform()});
        Kinetra::animation::AvatarConstant* constant = alloc.Construct<Kinetra::animation::AvatarConstant>(16);
        constant->m_AvatarSkeleton = skeleton;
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
