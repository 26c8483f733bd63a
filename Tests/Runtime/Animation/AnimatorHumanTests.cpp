// A human Animator on a generated humanoid, through the player loop's
// slots: its skeleton nodes are bound to the transforms of their paths
// (bones missing from the hierarchy left out, the first of two transforms
// of one path taken, the human root's ancestors bound with it, a destroyed
// bone's entry cleared); the retargeted pose is written into them; a hand goal
// set in OnAnimatorIK is reached and holds for that frame only; two IK
// layers are called in order, each solved and written before the next; a
// callback that destroys the animator, its game object or a bone is safe;
// frames allocate nothing; the human jobs run on the job scheduler.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Runtime/Kinetra/ClipBuilder.h"
#include "Tests/Runtime/Kinetra/ControllerBuilder.h"
#include "Tests/Runtime/Kinetra/HumanoidBuilder.h"

namespace file_Runtime_Animation_AnimatorHumanTests
{
using namespace AnimationTest;

// Notes each OnAnimatorIK call with its layer; what else it does is set by
// the test, with the receiver's own animator.
class IKReceiver : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(IKReceiver, VexelEngine::MonoBehaviour)
    void OnAnimatorIK(int32_t layer)
    {
        Note("IK" + std::to_string(layer));
        // The native component behind this script names the game object.
        Vexel::Component* self = dynamic_cast<Vexel::Component*>(::Object::IDToPointerNoThreadCheck(GetInstanceID()));
        if (Action() && self != nullptr)
            Action()(self->GetGameObject(), layer);
    }

public:
    static std::function<void(Vexel::GameObject&, int)>& Action()
    {
        static std::function<void(Vexel::GameObject&, int)> action;
        return action;
    }
};

VX_REGISTER_CLASS(IKReceiver, "Tests", "AnimationTests.dll") { VX_METHOD(OnAnimatorIK); }

const int kLeftHandGoal = 2;
// Nodes of the generated humanoid.
const uint32_t kHips = 1, kLeftUpperArm = 13, kLeftLowerArm = 14, kLeftHand = 15, kRightHand = 19, kHead = 11;

float Distance(const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

class AnimatorHumanTest : public AnimationFixture
{
protected:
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
        Trace().clear();
    }
    void TearDown() override
    {
        IKReceiver::Action() = nullptr;
        SetManagerPtrInContext(ManagerContext::kTimeManager, clock);
        AnimationFixture::TearDown();
    }

    // The generated humanoid, its body root at its mass centre.
    Avatar& MakeAvatar()
    {
        Avatar& avatar = *NewObject<Avatar>();
        avatar.SetName("Jockey");
        Kinetra::memory::ChainedAllocator& alloc = avatar.GetAllocator();
        Kinetra::animation::AvatarConstant* constant = HumanoidBuilder::Avatar(alloc);
        Kinetra::human::Human* human = constant->m_Human.Get();
        Kinetra::skeleton::SkeletonPose* global = Kinetra::skeleton::CreateSkeletonPose(human->m_Skeleton.Get(), alloc);
        Kinetra::skeleton::SkeletonPoseComputeGlobal(human->m_Skeleton.Get(), human->m_SkeletonPose.Get(), global);
        const math::float4 center = Kinetra::human::HumanComputeMassCenter(human, global);
        human->m_RootX.t = center;
        human->m_Scale = center.y;
        avatar.SetAsset(constant);
        avatar.SetAvatarSize(16384);
        return avatar;
    }

    // A one-second looping clip moving Prop (no bone) from 0 to 1 along x.
    AnimationClip& MakePropClip()
    {
        AnimationClip& clip = NewClip("Ride");
        Kinetra::memory::ChainedAllocator& alloc = clip.GetClipAllocator();
        VexelEngine::Animation::GenericBinding binding;
        binding.path = Kinetra::crc32("Prop");
        binding.attribute = VexelEngine::Animation::kBindTransformPosition;
        binding.classID = 4;
        clip.GetBindingConstant().genericBindings.push_back(binding);
        const AnimationCurve x = KinetraTest::LinearCurve({{0.0f, 0.0f}, {1.0f, 1.0f}});
        const AnimationCurve zero = KinetraTest::LinearCurve({{0.0f, 0.0f}, {1.0f, 0.0f}});
        Kinetra::animation::ClipMuscleConstant* muscle = alloc.Construct<Kinetra::animation::ClipMuscleConstant>(16);
        Kinetra::animation::Clip* data = alloc.Construct<Kinetra::animation::Clip>();
        KinetraTest::FillClip(*data, alloc, {}, 0, KinetraTest::SampleCurves({&x, &zero, &zero}, 0.0f, 10.0f, 11), {});
        muscle->m_Clip = data;
        muscle->m_LoopTime = true;
        clip.SetMuscleClip(muscle);
        clip.SetMuscleClipSize(1);
        return clip;
    }

    // One state playing the clip on every layer; ikPass per layer.
    AnimatorController& MakeController(AnimationClip& clip, const std::vector<bool>& ikPass)
    {
        using namespace ControllerBuilder;
        AnimatorController& controller = *NewObject<AnimatorController>();
        controller.SetName("Jockey");
        Kinetra::memory::ChainedAllocator& alloc = controller.GetAllocator();
        const uint32_t count = static_cast<uint32_t>(ikPass.size());
        OffsetPtr<animation::LayerConstant>* layers = alloc.ConstructArray<OffsetPtr<animation::LayerConstant>>(count, 4);
        OffsetPtr<statemachine::StateMachineConstant>* machines =
            alloc.ConstructArray<OffsetPtr<statemachine::StateMachineConstant>>(count, 4);
        for (uint32_t i = 0; i < count; ++i)
        {
            statemachine::StateMachineConstant* machine = alloc.Construct<statemachine::StateMachineConstant>(4);
            machine->m_StateConstantCount = 1;
            statemachine::StateConstant* state = State(alloc, "Ride", SingleClipTree(alloc, 0), {0}, 0);
            // The feet follow the muscles alone, not goals of their own.
            state->m_IKOnFeet = false;
            machine->m_StateConstantArray = Slots(alloc, {state});
            machine->m_MotionSetCount = 1;
            machines[i] = machine;
            animation::LayerConstant* layer = alloc.Construct<animation::LayerConstant>(4);
            layer->m_StateMachineIndex = i;
            layer->m_DefaultWeight = 1.0f;
            layer->m_BodyMask = human::HumanPoseMask::Full();
            layer->m_IKPass = ikPass[i];
            layers[i] = layer;
        }
        animation::ControllerConstant* constant = alloc.Construct<animation::ControllerConstant>(4);
        constant->m_LayerCount = count;
        constant->m_LayerArray = layers;
        constant->m_StateMachineCount = count;
        constant->m_StateMachineArray = machines;
        ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 0, alloc);
        constant->m_Values = values;
        constant->m_DefaultValues = CreateValueArray(values, alloc);
        controller.SetController(constant);
        controller.SetControllerSize(8192);
        controller.GetClipList().push_back(PPtr<AnimationClip>(&clip));
        controller.AwakeFromLoad(kDefaultAwakeFromLoad);
        return controller;
    }

    struct Jockey
    {
        Animator* animator = nullptr;
        // Per skeleton node, the transform made for it (null when left out).
        std::vector<Transform*> bones;
        Transform* prop = nullptr;
    };

    // The humanoid's transforms below a new object at position, with Prop
    // beside the hips; nodes in skip are left out (with what is below them).
    Jockey MakeJockey(const std::string& name, Avatar& avatar, AnimatorController& controller,
                      const Vector3f& position = Vector3f(0, 0, 0), const std::vector<uint32_t>& skip = {},
                      bool withScript = true)
    {
        Jockey jockey;
        Vexel::GameObject& go = Vexel::CreateGameObject(name, "Transform", nullptr);
        Transform& root = *go.QueryComponent<Transform>();
        root.SetPosition(position);
        jockey.bones.assign(HumanoidBuilder::kNodeCount, nullptr);
        jockey.bones[0] = &root;
        for (uint32_t i = 1; i < HumanoidBuilder::kNodeCount; ++i)
        {
            Transform* parent = jockey.bones[HumanoidBuilder::kNodes[i].parent];
            bool skipped = parent == nullptr;
            for (uint32_t s : skip)
                skipped = skipped || s == i;
            if (skipped)
                continue;
            jockey.bones[i] = &AddChild(*parent, HumanoidBuilder::kNodes[i].name);
            // Away from the pose the animator is to write.
            jockey.bones[i]->SetLocalPosition(Vector3f(0.5f, 0.5f, 0.5f));
        }
        jockey.prop = &AddChild(root, "Prop");
        if (withScript)
            AddScript(go, &IKReceiver::StaticScriptClass());
        Animator& animator = *NewObject<Animator>();
        animator.SetRuntimeAnimatorController(&controller);
        animator.SetAvatar(&avatar);
        // The object stays where it is put: what these tests look at is
        // the pose about it, not root motion.
        animator.SetApplyRootMotion(false);
        go.AddComponentInternal(&animator);
        animator.AwakeFromLoad(kDefaultAwakeFromLoad);
        jockey.animator = &animator;
        return jockey;
    }

    // One frame through the player loop's slots.
    void FrameAt(double t)
    {
        time->SetTime(t);
        gPlayerLoopCallbacks.AnimatorUpdateFKMove();
        gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite();
    }

    static Kinetra::human::HumanGoal& Goal(Vexel::GameObject& go, int goal)
    {
        return go.QueryComponent<Animator>()->GetDataSet().m_AvatarOutput->m_HumanPoseOutput->m_GoalArray[goal];
    }

    // The left hand goal at target with full weight, in world space.
    static void SetLeftHandGoal(Vexel::GameObject& go, const Vector3f& target)
    {
        Kinetra::human::HumanGoal& goal = Goal(go, kLeftHandGoal);
        goal.m_X.t = math::float4(target.x, target.y, target.z, 0.0f);
        goal.m_WeightT = 1.0f;
    }

    // Within reach of the left arm (0.55 long), forward and down from its
    // shoulder joint.
    static Vector3f ReachableTarget(const Jockey& jockey)
    {
        return jockey.bones[kLeftUpperArm]->GetPosition() + Vector3f(-0.15f, -0.25f, 0.3f);
    }

    TimeManager* time = nullptr;
};

TEST_F(AnimatorHumanTest, SkeletonNodesAreBoundByPathAndMissingBonesAreLeftOut)
{
    Avatar& avatar = MakeAvatar();
    AnimationClip& clip = MakePropClip();
    AnimatorController& controller = MakeController(clip, {true});
    // No left hand, no head (and so nothing of what is below it).
    Jockey jockey = MakeJockey("Jockey", avatar, controller, Vector3f(0, 0, 0), {kLeftHand, kHead});
    // A second Hips below the root after the first: the first is the bone.
    Transform& second = AddChild(*jockey.bones[0], "Hips");
    ASSERT_TRUE(jockey.animator->HasControllerData());
    const VexelEngine::Animation::AvatarBindingConstant& bindings = *jockey.animator->GetDataSet().m_AvatarBindings;
    ASSERT_EQ(bindings.skeletonBindingsCount, HumanoidBuilder::kNodeCount);
    EXPECT_EQ(bindings.transformChangedMask, 3u);
    for (uint32_t i = 0; i < HumanoidBuilder::kNodeCount; ++i)
    {
        SCOPED_TRACE(HumanoidBuilder::kNodes[i].name);
        EXPECT_EQ(bindings.skeletonBindings[i], jockey.bones[i]);
    }
    EXPECT_NE(bindings.skeletonBindings[kHips], &second);
    EXPECT_EQ(bindings.skeletonBindings[kLeftHand], nullptr);

    // The rest of the pose is written; what has no node is left alone.
    second.SetLocalPosition(Vector3f(7, 7, 7));
    FrameAt(0.25);
    ExpectNear(Vector3f(-0.3f, 0, 0), jockey.bones[kLeftLowerArm]->GetLocalPosition());
    ExpectNear(Vector3f(0.25f, 0, 0), jockey.bones[kRightHand]->GetLocalPosition());
    ExpectNear(Vector3f(7, 7, 7), second.GetLocalPosition());
    // The clip's own value still reaches its transform.
    ExpectNear(Vector3f(0.25f, 0, 0), jockey.prop->GetLocalPosition());
}

TEST_F(AnimatorHumanTest, TheHumanRootBringsItsAncestorsAndOtherNodesComeAlone)
{
    // Root - A - B - C - D, and Extra - Leg below A. The human's first node
    // is C, three levels down; its other node is Leg.
    const char* names[] = {"", "A", "B", "C", "D", "Extra", "Leg"};
    const int32_t parents[] = {-1, 0, 1, 2, 3, 1, 5};
    const uint32_t count = 7;
    Kinetra::memory::ChainedAllocator alloc;
    Kinetra::skeleton::Skeleton skeleton;
    std::vector<Kinetra::skeleton::Node> nodes(count);
    std::vector<uint32_t> ids(count);
    Vexel::GameObject& go = Vexel::CreateGameObject("Holder", "Transform", nullptr);
    std::vector<Transform*> transforms(count, nullptr);
    transforms[0] = go.QueryComponent<Transform>();
    std::vector<std::string> paths(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        nodes[i].m_ParentId = parents[i];
        if (i > 0)
        {
            paths[i] = parents[i] == 0 ? names[i] : paths[parents[i]] + "/" + names[i];
            transforms[i] = &AddChild(*transforms[parents[i]], names[i]);
        }
        ids[i] = i == 0 ? 0u : Kinetra::crc32(paths[i].c_str());
    }
    skeleton.m_Count = count;
    skeleton.m_Node = nodes.data();
    skeleton.m_ID = ids.data();
    int32_t human[] = {3, 6, -1};
    Kinetra::animation::AvatarConstant constant;
    constant.m_AvatarSkeleton = &skeleton;
    constant.m_HumanSkeletonIndexCount = 3;
    constant.m_HumanSkeletonIndexArray = human;

    VexelEngine::Animation::AvatarBindingConstant* bindings =
        VexelEngine::Animation::CreateAvatarBindingConstant(*transforms[0], &constant, alloc);
    ASSERT_NE(bindings, nullptr);
    ASSERT_EQ(bindings->skeletonBindingsCount, count);
    const bool bound[] = {true, true, true, true, false, false, true};
    for (uint32_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(bindings->skeletonBindings[i], bound[i] ? transforms[i] : nullptr);
    }
    EXPECT_EQ(bindings->transformChangedMask, 3u);
    // A bound bone being destroyed leaves its entry; the others stay.
    Vexel::DestroyObjectHighLevel(&transforms[6]->GetGameObject(), false);
    EXPECT_EQ(bindings->skeletonBindings[6], nullptr);
    EXPECT_EQ(bindings->skeletonBindings[3], transforms[3]);
    VexelEngine::Animation::DestroyAvatarBindingConstant(bindings, alloc);

    // Without a skeleton nothing is bound.
    Kinetra::animation::AvatarConstant empty;
    bindings = VexelEngine::Animation::CreateAvatarBindingConstant(*transforms[0], &empty, alloc);
    EXPECT_EQ(bindings->skeletonBindingsCount, 0u);
    EXPECT_EQ(bindings->transformChangedMask, 0u);
    VexelEngine::Animation::DestroyAvatarBindingConstant(bindings, alloc);
    // Destroyed after the bindings went: nothing calls back into them.
    Vexel::DestroyObjectHighLevel(&go, false);
}

TEST_F(AnimatorHumanTest, TheRetargetedPoseIsWrittenIntoTheTransforms)
{
    Avatar& avatar = MakeAvatar();
    AnimationClip& clip = MakePropClip();
    AnimatorController& controller = MakeController(clip, {true});
    Jockey jockey = MakeJockey("Jockey", avatar, controller, Vector3f(2, 0, 3));
    jockey.bones[kLeftLowerArm]->SetLocalRotationSafe(Quaternionf(0.6f, 0.0f, 0.0f, 0.8f));
    FrameAt(0.25);
    // Without muscles every bone below the hips stands at its own offset
    // and turned as the human's muscles at rest turn its reference pose
    // (the arms and the spine not at all); the root is where the object
    // stands.
    const Kinetra::human::Human* human = avatar.GetAsset()->m_Human.Get();
    Kinetra::memory::ChainedAllocator scratch;
    Kinetra::skeleton::SkeletonPose* rest = Kinetra::skeleton::CreateSkeletonPose(human->m_Skeleton.Get(), scratch);
    Kinetra::skeleton::SkeletonPoseCopy(human->m_SkeletonPose.Get(), rest);
    Kinetra::human::HumanPose still;
    Kinetra::human::Human2SkeletonPose(human, &still, rest);
    const HumanoidBuilder::Proportions proportions;
    for (uint32_t i = kHips + 1; i < HumanoidBuilder::kNodeCount; ++i)
    {
        SCOPED_TRACE(HumanoidBuilder::kNodes[i].name);
        const math::float4 offset = HumanoidBuilder::Offset(i, proportions);
        ExpectNear(Vector3f(offset.x, offset.y, offset.z), jockey.bones[i]->GetLocalPosition());
        const Quaternionf q = jockey.bones[i]->GetLocalRotation();
        const math::float4 e = rest->m_X.Get()[i].q;
        const float dot = q.x * e.x + q.y * e.y + q.z * e.z + q.w * e.w;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f);
        if (i >= 8)
        {
            EXPECT_NEAR(std::fabs(q.w), 1.0f, 1e-4f);
        }
    }
    // The hand stands where the reference pose puts it from the object.
    const math::float4 shoulder = HumanoidBuilder::Offset(12, proportions);
    const Vector3f hand = jockey.bones[kLeftHand]->GetPosition() - jockey.bones[9]->GetPosition();
    ExpectNear(Vector3f(shoulder.x - 0.15f - 0.3f - 0.25f, shoulder.y, 0.0f), hand);
    ExpectNear(Vector3f(2, 0, 3), jockey.bones[0]->GetPosition());
}

TEST_F(AnimatorHumanTest, AHandGoalSetInTheIKCallbackIsReachedForThatFrameOnly)
{
    Avatar& avatar = MakeAvatar();
    AnimationClip& clip = MakePropClip();
    AnimatorController& controller = MakeController(clip, {true});
    Jockey jockey = MakeJockey("Jockey", avatar, controller, Vector3f(1, 0, -2));
    FrameAt(0.1);
    EXPECT_EQ(Trace(), "IK0");
    const Vector3f rest = jockey.bones[kLeftHand]->GetPosition();
    const Vector3f shoulder = jockey.bones[kLeftUpperArm]->GetPosition();
    const Vector3f target = ReachableTarget(jockey);
    ASSERT_GT(Distance(rest, target), 0.1f);

    IKReceiver::Action() = [&](Vexel::GameObject& go, int) { SetLeftHandGoal(go, target); };
    FrameAt(0.2);
    EXPECT_LT(Distance(target, jockey.bones[kLeftHand]->GetPosition()), 1e-3f);
    // The shoulder joint stays; the other hand is left alone.
    EXPECT_LT(Distance(shoulder, jockey.bones[kLeftUpperArm]->GetPosition()), 1e-4f);
    // Goals hold for one frame: the next without one is back at rest.
    IKReceiver::Action() = nullptr;
    FrameAt(0.3);
    EXPECT_LT(Distance(rest, jockey.bones[kLeftHand]->GetPosition()), 1e-4f);
}

TEST_F(AnimatorHumanTest, EachIKLayerIsCalledInOrderAndSolvedBeforeTheNext)
{
    Avatar& avatar = MakeAvatar();
    AnimationClip& clip = MakePropClip();
    // Layer 1 has no IK pass.
    AnimatorController& controller = MakeController(clip, {true, false, true});
    Jockey jockey = MakeJockey("Jockey", avatar, controller);
    // Not a script's: no call.
    Jockey silent = MakeJockey("Silent", avatar, controller, Vector3f(3, 0, 0), {}, false);
    FrameAt(0.1);
    EXPECT_EQ(Trace(), "IK0 IK2");
    const Vector3f target = ReachableTarget(jockey);
    Vector3f seenByLayer2(0, 0, 0);
    IKReceiver::Action() = [&](Vexel::GameObject& go, int layer) {
        if (layer == 0)
            SetLeftHandGoal(go, target);
        else
            seenByLayer2 = jockey.bones[kLeftHand]->GetPosition();
    };
    Trace().clear();
    FrameAt(0.2);
    EXPECT_EQ(Trace(), "IK0 IK2");
    // Layer 0's goal was solved and written before layer 2's call, and
    // layer 2, setting none, keeps it.
    EXPECT_LT(Distance(target, seenByLayer2), 1e-3f);
    EXPECT_LT(Distance(target, jockey.bones[kLeftHand]->GetPosition()), 1e-3f);
    const HumanoidBuilder::Proportions proportions;
    const math::float4 offset = HumanoidBuilder::Offset(kLeftLowerArm, proportions);
    ExpectNear(Vector3f(offset.x, offset.y, offset.z), silent.bones[kLeftLowerArm]->GetLocalPosition());
}

TEST_F(AnimatorHumanTest, CallbacksThatDestroyTheAnimatorItsObjectOrABoneAreSafe)
{
    enum Act
    {
        kDestroysAnimator,
        kDestroysGameObject,
        kDisablesAnimator,
        kDestroysBone,
        kDestroysOther,
    };
    for (Act act : {kDestroysAnimator, kDestroysGameObject, kDisablesAnimator, kDestroysBone, kDestroysOther})
    {
        SCOPED_TRACE(int(act));
        Avatar& avatar = MakeAvatar();
        AnimationClip& clip = MakePropClip();
        // Two IK layers: the second call must not reach what the first
        // destroyed.
        AnimatorController& controller = MakeController(clip, {true, true});
        Jockey first = MakeJockey("First", avatar, controller);
        Jockey second = MakeJockey("Second", avatar, controller, Vector3f(3, 0, 0));
        const int objects[2] = {first.animator->GetGameObject().GetInstanceID(),
                                second.animator->GetGameObject().GetInstanceID()};
        const int firstAnimator = first.animator->GetInstanceID();
        const double base = time->GetCurTime();
        FrameAt(base + 0.1);
        const Vector3f target = ReachableTarget(second);
        Trace().clear();
        bool done = false;
        IKReceiver::Action() = [&](Vexel::GameObject& go, int) {
            if (&go == &second.animator->GetGameObject())
            {
                SetLeftHandGoal(go, target);
                return;
            }
            if (std::exchange(done, true))
                return;
            switch (act)
            {
                case kDestroysAnimator: Vexel::DestroyObjectHighLevel(first.animator, false); break;
                case kDestroysGameObject: Vexel::DestroyObjectHighLevel(&go, false); break;
                case kDisablesAnimator: first.animator->SetEnabled(false); break;
                case kDestroysBone: Vexel::DestroyObjectHighLevel(&first.bones[kLeftHand]->GetGameObject(), false); break;
                case kDestroysOther: Vexel::DestroyObjectHighLevel(second.animator, false); break;
            }
        };
        FrameAt(base + 0.2);
        const bool firstGone = act == kDestroysAnimator || act == kDestroysGameObject;
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(firstAnimator) != nullptr, !firstGone);
        if (act == kDestroysOther)
        {
            // The first goes on with its second layer.
            EXPECT_EQ(Trace(), "IK0 IK1");
        }
        else
        {
            // The second animator is solved and written whatever became
            // of the first.
            EXPECT_LT(Distance(target, second.bones[kLeftHand]->GetPosition()), 1e-3f);
            // A disabled animator keeps its data set and its later IK layers.
            const bool firstCalledTwice = act == kDestroysBone || act == kDisablesAnimator;
            EXPECT_EQ(Trace(), firstCalledTwice ? "IK0 IK0 IK1 IK1" : "IK0 IK0 IK1");
        }
        if (act == kDestroysBone)
        {
            EXPECT_EQ(first.animator->GetDataSet().m_AvatarBindings->skeletonBindings[kLeftHand], nullptr);
        }
        FrameAt(base + 0.3);
        FrameAt(base + 0.4);
        IKReceiver::Action() = nullptr;
        for (int id : objects)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                Vexel::DestroyObjectHighLevel(object, false);
    }
}

TEST_F(AnimatorHumanTest, HumanFramesAllocateNothing)
{
    Avatar& avatar = MakeAvatar();
    AnimationClip& clip = MakePropClip();
    AnimatorController& controller = MakeController(clip, {true, true});
    Jockey jockey = MakeJockey("Jockey", avatar, controller);
    FrameAt(0.1);
    const Vector3f target = ReachableTarget(jockey);
    IKReceiver::Action() = [&](Vexel::GameObject& go, int) { SetLeftHandGoal(go, target); };
    FrameAt(0.2);
    BaseAllocator* animationMemory = GetMemoryManager().GetAllocator(kMemAnimation);
    ASSERT_NE(animationMemory, nullptr);
    const long before = jockey.animator->GetAllocator().GetAllocationCount();
    const size_t labelled = animationMemory->GetNumberOfAllocations();
    for (int frame = 3; frame < 20; ++frame)
        FrameAt(frame * 0.1);
    EXPECT_EQ(jockey.animator->GetAllocator().GetAllocationCount(), before);
    EXPECT_EQ(animationMemory->GetNumberOfAllocations(), labelled);
    EXPECT_LT(Distance(target, jockey.bones[kLeftHand]->GetPosition()), 1e-3f);
    jockey.animator->ClearObject();
    EXPECT_EQ(jockey.animator->GetAllocator().GetLiveBlockCount(), 0);
}

// Optimised: of the jockey only LeftHand and Head remain below its object,
// and they follow the retargeted and solved pose in world space; the full
// jockey 8 along x shows where that pose puts them.
TEST_F(AnimatorHumanTest, AnOptimizedHumanMovesItsExposedBonesToTheSolvedPose)
{
    Avatar& avatar = MakeAvatar();
    AnimationClip& clip = MakePropClip();
    AnimatorController& controller = MakeController(clip, {true});
    Jockey full = MakeJockey("Full", avatar, controller, Vector3f(4, 0, 0));
    Vexel::GameObject& go = Vexel::CreateGameObject("Flat", "Transform", nullptr);
    Transform& root = *go.QueryComponent<Transform>();
    root.SetPosition(Vector3f(-4, 0, 0));
    Transform& hand = AddChild(root, "LeftHand");
    Transform& head = AddChild(root, "Head");
    AddScript(go, &IKReceiver::StaticScriptClass());
    Animator& animator = *NewObject<Animator>();
    animator.SetRuntimeAnimatorController(&controller);
    animator.SetAvatar(&avatar);
    animator.SetApplyRootMotion(false);
    animator.SetHasTransformHierarchy(false);
    go.AddComponentInternal(&animator);
    animator.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(animator.HasControllerData());
    ASSERT_EQ(animator.GetDataSet().m_AvatarBindings->flattenedCount, 2u);

    FrameAt(0.1);
    const Vector3f apart(8, 0, 0);
    ExpectNear(full.bones[kHead]->GetPosition() - apart, head.GetPosition());
    ExpectNear(full.bones[kLeftHand]->GetPosition() - apart, hand.GetPosition());

    const Vector3f target = ReachableTarget(full) - apart;
    IKReceiver::Action() = [&](Vexel::GameObject& on, int) {
        if (&on == &go)
            SetLeftHandGoal(on, target);
    };
    FrameAt(0.2);
    EXPECT_LT(Distance(target, hand.GetPosition()), 1e-3f);
    IKReceiver::Action() = nullptr;
}

TEST_F(AnimatorHumanTest, PipelineJobsOfHumansRunOnTheJobScheduler)
{
    CreateJobScheduler(4);
    Avatar& avatar = MakeAvatar();
    AnimationClip& clip = MakePropClip();
    AnimatorController& controller = MakeController(clip, {true, true});
    std::vector<Jockey> jockeys;
    for (int i = 0; i < 8; ++i)
        jockeys.push_back(MakeJockey("Jockey" + std::to_string(i), avatar, controller, Vector3f(float(i), 0, 0)));
    std::vector<Vector3f> targets;
    FrameAt(0.1);
    for (const Jockey& jockey : jockeys)
        targets.push_back(ReachableTarget(jockey));
    IKReceiver::Action() = [&](Vexel::GameObject& go, int layer) {
        for (size_t i = 0; i < jockeys.size(); ++i)
            if (layer == 1 && &jockeys[i].animator->GetGameObject() == &go)
                SetLeftHandGoal(go, targets[i]);
    };
    for (int frame = 2; frame <= 4; ++frame)
        FrameAt(frame * 0.1);
    for (size_t i = 0; i < jockeys.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_LT(Distance(targets[i], jockeys[i].bones[kLeftHand]->GetPosition()), 1e-3f);
        ExpectNear(Vector3f(0.4f, 0, 0), jockeys[i].prop->GetLocalPosition());
    }
    IKReceiver::Action() = nullptr;
    DestroyJobScheduler();
}
// With root motion applied and a clip that carries no motion, a human
// stands where it was put frame after frame (the feet's pivot is measured
// from the layers' own poses, not from goals a retarget left in world space).
TEST_F(AnimatorHumanTest, RootMotionOfAClipWithoutMotionLeavesTheHumanWhereItStands)
{
    Avatar& avatar = MakeAvatar();
    AnimationClip& clip = MakePropClip();
    AnimatorController& controller = MakeController(clip, {true});
    Jockey jockey = MakeJockey("Jockey", avatar, controller, Vector3f(2, 0, 3));
    jockey.animator->SetApplyRootMotion(true);
    for (int frame = 1; frame <= 30; ++frame)
    {
        FrameAt(frame / 30.0);
        SCOPED_TRACE(frame);
        ExpectNear(Vector3f(2, 0, 3), jockey.bones[0]->GetPosition());
    }
}

} // namespace file_Runtime_Animation_AnimatorHumanTests
