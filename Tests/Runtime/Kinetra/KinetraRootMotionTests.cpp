// A clip's root motion from its motion curves: the motion transform under
// the bake settings (height from the start, yaw only, offsets, level,
// loop-blend locks), the frame delta between two times including both
// directions of a loop's wrap and reverse playback, and a clip without the
// first motion curve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Kinetra/animation/avatar.h"
#include "Runtime/Kinetra/animation/clipmuscle.h"
#include "Runtime/Kinetra/generic/memory.h"
#include "Tests/Runtime/Kinetra/AxisTurn.h"
#include "Tests/Runtime/Kinetra/ClipBuilder.h"
#include "Tests/Runtime/Kinetra/KinetraMeasures.h"

namespace file_Runtime_Kinetra_KinetraRootMotionTests
{
using namespace Kinetra;
using namespace Kinetra::animation;
using math::float4;

namespace
{
using KinetraTest::Gap;
const float kTurn = 0.8f; // yaw over the clip, radians

// Over one second: x from 0 to 2, height from 1 to 1.5, a yaw of kTurn,
// sampled at 10 Hz (hand values hold at the samples). The start and stop
// transforms are the curves' ends.
struct Walk
{
    memory::ChainedAllocator alloc;
    ClipMuscleConstant constant;
    ClipMemory* memory = nullptr;
    std::vector<AnimationCurve> curves;

    static float4 At(float t) { return float4(2.0f * t, 1.0f + 0.5f * t, 0.0f, 0.0f); }
    static float4 TurnAt(float t) { return KinetraTest::AxisTurn(1, kTurn * t); }

    Walk()
    {
        std::vector<std::pair<float, float>> lanes[7];
        for (int k = 0; k <= 10; ++k)
        {
            const float t = 0.1f * float(k);
            const float4 p = At(t), q = TurnAt(t);
            const float values[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
            for (int i = 0; i < 7; ++i)
                lanes[i].push_back({t, values[i]});
        }
        for (const auto& lane : lanes)
            curves.push_back(KinetraTest::LinearCurve(lane));
        std::vector<const AnimationCurve*> pointers;
        for (const AnimationCurve& curve : curves)
            pointers.push_back(&curve);
        Clip* clip = alloc.Construct<Clip>();
        KinetraTest::FillClip(*clip, alloc, {}, 0, KinetraTest::SampleCurves(pointers, 0.0f, 10.0f, 11), {});
        constant.m_Clip = clip;
        for (int i = 0; i < 7; ++i)
            constant.m_IndexArray[i] = i;
        constant.m_MotionStartX.t = At(0.0f);
        constant.m_MotionStopX.t = At(1.0f);
        constant.m_MotionStopX.q = TurnAt(1.0f);
        memory = CreateClipMemory(*clip, 7, alloc);
    }
    ~Walk() { DestroyClipMemory(memory, alloc); }

    MotionOutput Run(float previous, float current, bool reverse = false)
    {
        ClipMuscleInput input;
        input.m_PreviousTime = previous;
        input.m_Time = current;
        input.m_Reverse = reverse;
        MotionOutput out;
        EvaluateClipRootMotionDeltaX(constant, input, out, *memory);
        return out;
    }
};

// Where the walk is at normalized time t with the default settings: the
// height measured from the start's.
math::xform Motion(float t)
{
    math::xform x;
    x.t = Walk::At(t);
    x.t.y -= 1.0f;
    x.q = Walk::TurnAt(t);
    return x;
}

// From a to b, as the delta maps them.
math::xform Between(const math::xform& a, const math::xform& b) { return math::xformInvMul(a, b); }
}

TEST(KinetraRootMotion, MotionCurvesGiveTheMotionAndTheFrameDelta)
{
    Walk walk;
    const MotionOutput out = walk.Run(0.3f, 0.6f);
    EXPECT_LT(Gap(out.m_MotionX.t, Motion(0.6f).t), 1e-5f);
    EXPECT_LT(Gap(out.m_MotionX.q, Motion(0.6f).q), 1e-5f);
    EXPECT_LT(Gap(out.m_MotionStartX.t, float4(0.0f, 0.0f, 0.0f, 0.0f)), 1e-6f);
    EXPECT_LT(Gap(out.m_MotionStopX.t, float4(2.0f, 0.5f, 0.0f, 0.0f)), 1e-6f);
    const math::xform expected = Between(Motion(0.3f), Motion(0.6f));
    EXPECT_LT(Gap(out.m_DX.t, expected.t), 1e-5f);
    EXPECT_LT(Gap(out.m_DX.q, KinetraTest::AxisTurn(1, kTurn * 0.3f)), 1e-5f);
    // Equal times: no motion, but the motion transform still read.
    const MotionOutput still = walk.Run(0.4f, 0.4f);
    EXPECT_EQ(still.m_DX, math::xform());
    EXPECT_LT(Gap(still.m_MotionX.t, Motion(0.4f).t), 1e-5f);
}

TEST(KinetraRootMotion, BakeSettingsConditionTheMotion)
{
    struct Case
    {
        const char* name;
        void (*set)(ClipMuscleConstant&);
        float4 t;     // the conditioned motion at 0.6, by hand
        float4 q;
    };
    const float4 turn06 = KinetraTest::AxisTurn(1, kTurn * 0.6f);
    const Case cases[] = {
        {"keep nothing", [](ClipMuscleConstant& c) { c.m_KeepOriginalPositionY = false; },
         {1.2f, 1.3f, 0.0f, 0.0f}, turn06},
        {"level", [](ClipMuscleConstant& c) { c.m_Level = 0.25f; }, {1.2f, 0.55f, 0.0f, 0.0f}, turn06},
        {"keep XZ", [](ClipMuscleConstant& c) {
             c.m_KeepOriginalPositionXZ = true;
             c.m_MotionStartX.t.x = 0.5f;
         }, {0.7f, 0.3f, 0.0f, 0.0f}, turn06},
        {"keep orientation", [](ClipMuscleConstant& c) {
             c.m_KeepOriginalOrientation = true;
             c.m_MotionStartX.q = KinetraTest::AxisTurn(1, 0.2f);
         }, {1.2f, 0.3f, 0.0f, 0.0f}, KinetraTest::AxisTurn(1, kTurn * 0.6f - 0.2f)},
        {"offset", [](ClipMuscleConstant& c) { c.m_OrientationOffsetY = 30.0f; }, {1.2f, 0.3f, 0.0f, 0.0f},
         KinetraTest::AxisTurn(1, kTurn * 0.6f + 0.52359878f)},
        {"locks", [](ClipMuscleConstant& c) {
             c.m_LoopBlendOrientation = true;
             c.m_LoopBlendPositionY = true;
         }, {1.2f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        Walk walk;
        c.set(walk.constant);
        const MotionOutput out = walk.Run(0.3f, 0.6f);
        EXPECT_LT(Gap(out.m_MotionX.t, c.t), 1e-5f) << c.name;
        EXPECT_LT(std::fabs(std::fabs(math::dot(out.m_MotionX.q, c.q)) - 1.0f), 1e-5f) << c.name;
    }
    // Locked lanes move no more from frame to frame.
    Walk locked;
    locked.constant.m_LoopBlendOrientation = true;
    locked.constant.m_LoopBlendPositionXZ = true;
    const MotionOutput out = locked.Run(0.3f, 0.6f);
    EXPECT_EQ(out.m_DX.q, float4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(out.m_DX.t.x, 0.0f);
    EXPECT_NEAR(out.m_DX.t.y, 0.15f, 1e-5f);
}

TEST(KinetraRootMotion, SampledPitchAndRollLeaveOnlyTheYaw)
{
    Walk walk;
    // One constant rotation with pitch and roll in every sample.
    const float q[4] = {0.5471f, 0.2042f, 0.1397f, 0.7997f};
    for (int i = 0; i < 4; ++i)
        walk.curves[3 + i] = KinetraTest::LinearCurve({{0.0f, q[i]}, {1.0f, q[i]}});
    std::vector<const AnimationCurve*> pointers;
    for (const AnimationCurve& curve : walk.curves)
        pointers.push_back(&curve);
    Clip* clip = walk.alloc.Construct<Clip>();
    KinetraTest::FillClip(*clip, walk.alloc, {}, 0, KinetraTest::SampleCurves(pointers, 0.0f, 10.0f, 11), {});
    walk.constant.m_Clip = clip;
    const MotionOutput out = walk.Run(0.2f, 0.5f);
    EXPECT_LT(Gap(out.m_MotionX.q, float4(0.0f, 0.2474f, 0.0f, 0.9689f)), 2e-4f);
}

TEST(KinetraRootMotion, LoopsWrapForwardAndBackward)
{
    struct Case
    {
        float previous, current;
        bool reverse;
        math::xform expected;
    };
    const math::xform start = Motion(0.0f), stop = Motion(1.0f);
    const Case cases[] = {
        // Forward over the end: to the stop, then on from the start.
        {0.8f, 0.1f, false, math::xformMul(Between(Motion(0.8f), stop), Between(start, Motion(0.1f)))},
        // Backward over the start.
        {0.2f, 0.9f, false, math::xformMul(Between(Motion(0.2f), start), Between(stop, Motion(0.9f)))},
        // Half a clip apart is no wrap.
        {0.25f, 0.75f, false, Between(Motion(0.25f), Motion(0.75f))},
        // Reversed, 0.2 then 0.9 plays 0.8 then 0.1: a forward wrap.
        {0.2f, 0.9f, true, math::xformMul(Between(Motion(0.8f), stop), Between(start, Motion(0.1f)))},
    };
    for (const Case& c : cases)
    {
        Walk walk;
        walk.constant.m_LoopTime = true;
        const MotionOutput out = walk.Run(c.previous, c.current, c.reverse);
        EXPECT_LT(Gap(out.m_DX.t, c.expected.t), 1e-4f) << c.previous << " " << c.current << " " << c.reverse;
        EXPECT_LT(std::fabs(std::fabs(math::dot(out.m_DX.q, c.expected.q)) - 1.0f), 1e-5f) << c.previous;
    }
    // Looping and equal: none.
    Walk walk;
    walk.constant.m_LoopTime = true;
    EXPECT_EQ(walk.Run(0.4f, 0.4f).m_DX, math::xform());
}

TEST(KinetraRootMotion, WithoutTheFirstMotionCurveTheRestIsLeftAlone)
{
    Walk walk;
    walk.constant.m_IndexArray[0] = -1;
    ClipMuscleInput input;
    input.m_PreviousTime = 0.2f;
    input.m_Time = 0.7f;
    MotionOutput out;
    out.m_DX.t = float4(5.0f, 5.0f, 5.0f, 0.0f);
    out.m_MotionX.t = float4(5.0f, 5.0f, 5.0f, 0.0f);
    out.m_MotionStartX.t = float4(7.0f, 0.0f, 0.0f, 0.0f);
    out.m_MotionStopX.t = float4(8.0f, 0.0f, 0.0f, 0.0f);
    EvaluateClipRootMotionDeltaX(walk.constant, input, out, *walk.memory);
    EXPECT_EQ(out.m_DX, math::xform());
    EXPECT_EQ(out.m_MotionX, math::xform());
    EXPECT_EQ(out.m_MotionStartX.t, float4(7.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(out.m_MotionStopX.t, float4(8.0f, 0.0f, 0.0f, 0.0f));
    // An absent curve reads as the identity's lane.
    walk.constant.m_IndexArray[0] = 0;
    walk.constant.m_IndexArray[6] = -1;
    walk.constant.m_IndexArray[4] = -1;
    const math::xform sampled = EvaluateMotion(walk.constant, *walk.memory, 0.5f);
    EXPECT_LT(Gap(sampled.t, Walk::At(0.5f)), 1e-5f);
    EXPECT_EQ(sampled.q, float4(0.0f, 0.0f, 0.0f, 1.0f));
}
}

namespace file_Runtime_Kinetra_KinetraRootMotionTests
{
namespace
{
// root, Pelvis (half a metre up, from the default pose) and Body, the
// root-motion bone, whose position and rotation are the two values.
struct Chain
{
    memory::ChainedAllocator alloc;
    skeleton::Skeleton skeleton;
    skeleton::SkeletonPose defaults;
    skeleton::SkeletonPose* a = nullptr;
    skeleton::SkeletonPose* b = nullptr;
    AvatarConstant avatar;
    SkeletonTQSMap map[3];
    int32_t index[3] = {0, 1, 2};
    ValueArray* values = nullptr;
    ControllerBindingConstant binding;
    skeleton::Node nodes[3] = {{-1, -1}, {0, -1}, {1, -1}};
    uint32_t ids[3] = {0u, 1u, 2u};
    math::xform pose[3];

    Chain()
    {
        skeleton.m_Count = 3;
        skeleton.m_Node = nodes;
        skeleton.m_ID = ids;
        pose[1].t = float4(0, 0.5f, 0, 0);
        defaults.m_Count = 3;
        defaults.m_X = pose;
        avatar.m_AvatarSkeleton = &skeleton;
        avatar.m_AvatarSkeletonPose = &defaults;
        avatar.m_RootMotionBoneIndex = 2;
        avatar.m_RootMotionSkeleton = &skeleton;
        avatar.m_RootMotionSkeletonIndexCount = 3;
        avatar.m_RootMotionSkeletonIndexArray = index;
        map[2].m_TIndex = 0;
        map[2].m_QIndex = 0;
        ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, 2, alloc);
        constant->m_ValueArray.Get()[0] = {10u, 0, kPositionType, 0};
        constant->m_ValueArray.Get()[1] = {11u, 0, kQuaternionType, 0};
        values = CreateValueArray(constant, alloc);
        values->m_PositionValues[0] = float4(2, 0, 0, 0);
        values->m_QuaternionValues[0] = float4(0, 0, 0, 1);
        binding.m_SkeletonTQSMap = map;
        binding.m_Avatar = &avatar;
        a = skeleton::CreateSkeletonPose(&skeleton, alloc);
        b = skeleton::CreateSkeletonPose(&skeleton, alloc);
    }
};
}

TEST(KinetraRootMotionBone, TheBoneStaysWhereItStandsWhileTheRootMoves)
{
    const float half = std::sqrt(0.5f);
    struct Row
    {
        const char* name;
        math::xform motion;
        float4 t, q;
    };
    math::xform still;
    math::xform forward;
    forward.t = float4(1, 0, 0, 0);
    // A quarter turn about y takes x to −z; the bone, one metre ahead of
    // the moved pelvis in the world, lies along its local +z.
    math::xform turned = forward;
    turned.q = float4(0, half, 0, half);
    const Row rows[] = {
        {"identity", still, float4(2, 0, 0, 0), float4(0, 0, 0, 1)},
        {"forward", forward, float4(1, 0, 0, 0), float4(0, 0, 0, 1)},
        {"turned", turned, float4(0, 0, 1, 0), float4(0, -half, 0, half)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Chain chain;
        AdjustPoseForMotion(chain.binding, row.motion, *chain.values, *chain.a, *chain.b);
        EXPECT_LT(Gap(row.t, chain.values->m_PositionValues[0]), 1e-5f);
        EXPECT_LT(Gap(row.q, chain.values->m_QuaternionValues[0]), 1e-5f);
    }
}

TEST(KinetraRootMotionBone, AChainNamingNodesOutsideTheAvatarLeavesTheValues)
{
    for (int32_t damaged : {7, -2})
    {
        SCOPED_TRACE(damaged);
        Chain chain;
        chain.index[2] = damaged;
        math::xform forward;
        forward.t = float4(1, 0, 0, 0);
        AdjustPoseForMotion(chain.binding, forward, *chain.values, *chain.a, *chain.b);
        EXPECT_EQ(chain.values->m_PositionValues[0].x, 2.0f);
        EXPECT_EQ(chain.values->m_QuaternionValues[0].w, 1.0f);
    }
    // A map entry naming a value past the array is passed over.
    Chain chain;
    chain.map[2].m_TIndex = 5;
    math::xform forward;
    forward.t = float4(1, 0, 0, 0);
    AdjustPoseForMotion(chain.binding, forward, *chain.values, *chain.a, *chain.b);
    EXPECT_EQ(chain.values->m_PositionValues[0].x, 2.0f);
}

TEST(KinetraRootMotionBone, TheFramesDeltaAdvancesTheCharactersRoot)
{
    const float half = std::sqrt(0.5f);
    human::Human human;
    human.m_Scale = 2.0f;
    skeleton::Skeleton humanSkeleton;
    humanSkeleton.m_Count = 1;
    human.m_Skeleton = &humanSkeleton;
    struct Row
    {
        const char* name;
        bool bone, isHuman;
        float4 t;
    };
    // The root stands at (1, 0, 0) turned a quarter about y; the delta is
    // one metre along its x.
    const Row rows[] = {
        {"generic with a bone", true, false, float4(1, 0, -1, 0)},
        {"human, scaled", false, true, float4(1, 0, -2, 0)},
        {"generic without a bone", false, false, float4(1, 0, 0, 0)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AvatarConstant avatar;
        avatar.m_RootMotionBoneIndex = row.bone ? 1 : -1;
        if (row.isHuman)
            avatar.m_Human = &human;
        AvatarInput input;
        MotionOutput motion;
        motion.m_DX.t = float4(1, 0, 0, 0);
        AvatarOutput output;
        output.m_MotionOutput = &motion;
        AvatarMemory memory;
        memory.m_AvatarX.t = float4(1, 0, 0, 0);
        memory.m_AvatarX.q = float4(0, half, 0, half);
        AvatarWorkspace workspace;
        EvaluateAvatarX(&avatar, input, output, memory, workspace);
        EXPECT_LT(Gap(row.t, memory.m_AvatarX.t), 1e-5f);
        EXPECT_LT(Gap(float4(0, half, 0, half), memory.m_AvatarX.q), 1e-5f);
    }
}
}
