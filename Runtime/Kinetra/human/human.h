// The humanoid vocabulary (24 bones, 52 muscles, 4 goals, fingers,
// phalanges and finger degrees of freedom with their names), the human and
// hand descriptions' defaults, the poses in which clips store humanoid
// motion, with their stored form, and turning a pose's muscle values into
// a skeleton pose's rotations.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/generic/offsetptr.h"
#include "Runtime/Kinetra/generic/xform.h"
#include "Runtime/Kinetra/skeleton/skeleton.h"

namespace Kinetra
{
namespace hand
{
enum
{
    kFingerCount = 5,
    kPhalangeCount = 3,
    kFingerDoFCount = 4,
    kBoneCount = kFingerCount * kPhalangeCount,
    kDoFCount = kFingerCount * kFingerDoFCount,
};

const char* FingerName(uint32_t finger);
const char* PhalangeName(uint32_t phalange);
const char* FingerDoFName(uint32_t dof);

struct Hand
{
    int32_t m_HandBoneIndex[kBoneCount];
    Hand();

    static const char* GetTypeString() { return "Hand"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferStaticArray(transfer, m_HandBoneIndex, "m_HandBoneIndex");
    }
};

struct HandPose
{
    math::xform m_GrabX;
    float m_DoFArray[kDoFCount] = {};
    float m_Override = 0.0f;
    float m_CloseOpen = 0.0f;
    float m_InOut = 0.0f;
    float m_Grab = 0.0f;

    static const char* GetTypeString() { return "HandPose"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GrabX, "m_GrabX");
        TransferStaticArray(transfer, m_DoFArray, "m_DoFArray");
        transfer.Transfer(m_Override, "m_Override");
        transfer.Transfer(m_CloseOpen, "m_CloseOpen");
        transfer.Transfer(m_InOut, "m_InOut");
        transfer.Transfer(m_Grab, "m_Grab");
    }
};

// Copies the 20 degrees of freedom only.
void HandPoseCopy(const HandPose& source, HandPose& destination);

// Sets the rotation of every phalange the hand has from the pose's finger
// values: stretch on z, and the finger's spread on y of its first phalange.
void Hand2SkeletonPose(const Hand* hand, const skeleton::Skeleton* skeleton, const HandPose* pose,
                       skeleton::SkeletonPose* local);
}

namespace human
{
enum
{
    kBoneCount = 24,
    kMuscleCount = 52,
    kGoalCount = 4,
};

enum Goal
{
    kLeftFootGoal = 0,
    kRightFootGoal,
    kLeftHandGoal,
    kRightHandGoal,
};

enum Bones
{
    kHips = 0,
    kLeftFoot = 5,
    kRightFoot = 6,
    kLeftHand = 17,
    kRightHand = 18,
};

// Per goal: the goal bone, then the top, middle and end bone of its chain.
struct HumanGoalInfo
{
    int32_t m_Index;
    int32_t m_TopIndex;
    int32_t m_MidIndex;
    int32_t m_EndIndex;
};
extern const HumanGoalInfo s_HumanGoalInfo[kGoalCount];
extern const float HumanBoneDefaultMass[kBoneCount];

const char* BoneName(uint32_t bone);
const char* MuscleName(uint32_t muscle);
math::float4 HumanGetGoalOrientationOffset(Goal goal);

// A point fixed to a human bone (an attachment).
struct Handle
{
    math::xform m_X;
    uint32_t m_ParentHumanIndex = 0xffffffffu;
    uint32_t m_ID = 0xffffffffu;

    static const char* GetTypeString() { return "Handle"; }
    static constexpr bool kTransferAsPlainData = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_ParentHumanIndex, "m_ParentHumanIndex");
        transfer.Transfer(m_ID, "m_ID");
    }
};
}
}

namespace math
{
// A body bone's collision shape and the motion its joint allows.
struct Collider
{
    xform m_X;
    uint32_t m_Type = 1;
    uint32_t m_XMotionType = 0;
    uint32_t m_YMotionType = 0;
    uint32_t m_ZMotionType = 0;
    float m_MinLimitX = 0.0f;
    float m_MaxLimitX = 0.0f;
    float m_MaxLimitY = 0.0f;
    float m_MaxLimitZ = 0.0f;

    static const char* GetTypeString() { return "Collider"; }
    static constexpr bool kTransferAsPlainData = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_XMotionType, "m_XMotionType");
        transfer.Transfer(m_YMotionType, "m_YMotionType");
        transfer.Transfer(m_ZMotionType, "m_ZMotionType");
        transfer.Transfer(m_MinLimitX, "m_MinLimitX");
        transfer.Transfer(m_MaxLimitX, "m_MaxLimitX");
        transfer.Transfer(m_MaxLimitY, "m_MaxLimitY");
        transfer.Transfer(m_MaxLimitZ, "m_MaxLimitZ");
    }
};
}

namespace Kinetra
{
namespace human
{
// The human description: its skeleton with a pose of it, both hands
// (always stored, whether the human has them or not), handles and
// colliders, the body bones' nodes, masses and colliders, and the
// retargeting settings.
struct Human
{
    math::xform m_RootX;
    OffsetPtr<skeleton::Skeleton> m_Skeleton;
    OffsetPtr<skeleton::SkeletonPose> m_SkeletonPose;
    OffsetPtr<hand::Hand> m_LeftHand;
    OffsetPtr<hand::Hand> m_RightHand;
    uint32_t m_HandlesCount = 0;
    OffsetPtr<Handle> m_Handles;
    uint32_t m_ColliderCount = 0;
    OffsetPtr<math::Collider> m_ColliderArray;
    int32_t m_HumanBoneIndex[kBoneCount];
    float m_HumanBoneMass[kBoneCount];
    int32_t m_ColliderIndex[kBoneCount];
    float m_Scale = 1.0f;
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0.0f;
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;
    Human();

    static const char* GetTypeString() { return "Human"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RootX, "m_RootX");
        TransferOffsetPtr(transfer, m_Skeleton, "m_Skeleton");
        TransferOffsetPtr(transfer, m_SkeletonPose, "m_SkeletonPose");
        TransferOffsetPtr(transfer, m_LeftHand, "m_LeftHand");
        TransferOffsetPtr(transfer, m_RightHand, "m_RightHand");
        TransferBlobArray(transfer, m_HandlesCount, m_Handles, "m_Handles");
        TransferBlobArray(transfer, m_ColliderCount, m_ColliderArray, "m_ColliderArray");
        TransferStaticArray(transfer, m_HumanBoneIndex, "m_HumanBoneIndex");
        TransferStaticArray(transfer, m_HumanBoneMass, "m_HumanBoneMass");
        TransferStaticArray(transfer, m_ColliderIndex, "m_ColliderIndex");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_ArmTwist, "m_ArmTwist");
        transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
        transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
        transfer.Transfer(m_LegTwist, "m_LegTwist");
        transfer.Transfer(m_ArmStretch, "m_ArmStretch");
        transfer.Transfer(m_LegStretch, "m_LegStretch");
        transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
        transfer.Transfer(m_HasLeftHand, "m_HasLeftHand");
        transfer.Transfer(m_HasRightHand, "m_HasRightHand");
        transfer.Align();
    }
};

// Why a stored human cannot be evaluated (a bone, hand bone or collider
// index outside what it has, a damaged skeleton); null when sound.
const char* FindHumanDamage(const Human& human);

struct HumanGoal
{
    math::xform m_X;
    float m_WeightT = 0.0f;
    float m_WeightR = 0.0f;

    static const char* GetTypeString() { return "HumanGoal"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_WeightT, "m_WeightT");
        transfer.Transfer(m_WeightR, "m_WeightR");
    }
};

struct HumanPose
{
    math::xform m_RootX;
    math::float4 m_LookAtPosition;
    math::float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kGoalCount];
    hand::HandPose m_LeftHandPose;
    hand::HandPose m_RightHandPose;
    float m_DoFArray[kMuscleCount] = {};

    static const char* GetTypeString() { return "HumanPose"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RootX, "m_RootX");
        transfer.Transfer(m_LookAtPosition, "m_LookAtPosition");
        transfer.Transfer(m_LookAtWeight, "m_LookAtWeight");
        TransferStaticArray(transfer, m_GoalArray, "m_GoalArray");
        transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
        transfer.Transfer(m_RightHandPose, "m_RightHandPose");
        TransferStaticArray(transfer, m_DoFArray, "m_DoFArray");
    }
};

// The 59-bit body mask: bit 0 the root, bits 1 to 52 the muscles (muscle
// + 1), 53 to 56 the goals, 57 and 58 the left and right hand.
struct HumanPoseMask
{
    uint32_t word0 = 0;
    uint32_t word1 = 0;

    bool test(uint32_t bit) const { return bit < 59 && (((bit < 32 ? word0 : word1) >> (bit % 32)) & 1u) != 0; }
    void set(uint32_t bit, bool value = true)
    {
        if (bit >= 59)
            return;
        uint32_t& word = bit < 32 ? word0 : word1;
        word = value ? word | (1u << (bit % 32)) : word & ~(1u << (bit % 32));
    }
    static HumanPoseMask Full()
    {
        HumanPoseMask mask;
        mask.word0 = 0xffffffffu;
        mask.word1 = 0x07ffffffu;
        return mask;
    }

    static const char* GetTypeString() { return "HumanPoseMask"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(word0, "word0");
        transfer.Transfer(word1, "word1");
    }
};

// Whether every leg muscle (bits 19 to 34) is set.
inline bool MaskHasLegs(const HumanPoseMask& mask)
{
    for (uint32_t k = 0; k < 8; ++k)
        if (!mask.test(19 + k) || !mask.test(27 + k))
            return false;
    return true;
}

// Per bone its muscles on z, y and x (−1 where it has none).
extern const int32_t Bone2DoF[kBoneCount][3];

// Sets the rotation of the skeleton node of human bone from the bone's
// muscle values (x twist, y, z); a bone the human lacks is left alone.
void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* local, int32_t bone);
// Every bone but the hips, then the hands the human has.
void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* local);

// Pose arithmetic over the animated parts only (root and goal transforms,
// muscles, finger values); look-at, goal weights and the hands' other
// fields keep what the destination held. Add, Sub and Weight may write
// into one of their sources.
void HumanPoseClear(HumanPose& pose);
void HumanPoseCopy(HumanPose& pose, const HumanPose& source, bool musclesOnly);
// Unmasked items become identity or 0.
void HumanPoseCopy(HumanPose& pose, const HumanPose& source, const HumanPoseMask& mask);
void HumanPoseAdd(HumanPose& pose, const HumanPose& a, const HumanPose& b);
// a seen from b, scale dropped.
void HumanPoseSub(HumanPose& pose, const HumanPose& a, const HumanPose& b);
void HumanPoseWeight(HumanPose& pose, const HumanPose& source, float weight);
// Left and right exchanged in place; the second pose is not read.
void HumanPoseMirror(HumanPose& pose, const HumanPose& unused);
// Missing weight pulls rotations toward identity; translations and scales
// are not renormalised.
void HumanPoseBlend(HumanPose& pose, HumanPose* const* poses, const float* weights, uint32_t count);
void HumanPoseAddOverrideLayer(HumanPose& pose, const HumanPose& layer, float weight, const HumanPoseMask& mask);
void HumanPoseAddAdditiveLayer(HumanPose& pose, const HumanPose& layer, float weight, const HumanPoseMask& mask);

// Folds the muscles of an absent neck, chest or shoulder into the bones
// next to it.
void HumanPoseAdjustForMissingBones(const Human* human, HumanPose* pose);

// The body frame on a global pose of the human skeleton: a bone's centre
// of mass (of the bones its row names), the body's (over the bones it
// has, by their masses; the zero vector when they weigh nothing) and the
// body orientation from the hips and upper arms, relative to the
// reference root's rotation.
math::float4 HumanComputeBoneMassCenter(const Human* human, const skeleton::SkeletonPose* global, int32_t bone);
math::float4 HumanComputeMassCenter(const Human* human, const skeleton::SkeletonPose* global);
math::float4 HumanComputeOrientation(const Human* human, const skeleton::SkeletonPose* global);

// Whether the human has every bone the body frame is measured on (legs
// and feet, spine, head, arms and hands) and poses of its skeleton.
bool HumanCanRetarget(const Human* human);

// A node's rotation into its muscle (axes) frame and back; a node without
// axes keeps it.
math::float4 AddAxis(const Human* human, int32_t index, const math::float4& q);
math::float4 RemoveAxis(const Human* human, int32_t index, const math::float4& q);

// The turn, scaled toward identity by weight, about pivot that brings the
// look from origin along axis (rotated by rotation, as long as the
// distance to the target) onto target. A target at the pivot has none.
math::float4 GetLookAtDeltaQ(const math::float4& pivot, const math::float4& origin, const math::float4& rotation,
                             const math::float4& axis, const math::float4& target, const math::float1& weight);

// Keeps the share weight of human bone a's twist on a and hands the rest
// to b, the next bone of the limb, whose orientation does not change. The
// global pose then holds rotations relative to a's parent (identity).
void HumanFixTwist(const Human* human, skeleton::SkeletonPose* local, skeleton::SkeletonPose* global, int32_t a,
                   int32_t b, const math::float1& weight);
// Twists the middle bone about its own axis so that the end bone, keeping
// its orientation, comes as near its zero rotation as that allows.
void HumanFixEndDoF(const Human* human, skeleton::SkeletonPose* local, skeleton::SkeletonPose* global,
                    int32_t middle, int32_t endBone);
// The end bone of a goal's limb given the rotation (in the skeleton's
// space), its twist handed to the lower limb.
void ReachGoalRotation(const Human* human, const math::float4& rotation, int32_t goal, skeleton::SkeletonPose* local,
                       skeleton::SkeletonPose* global, skeleton::SkeletonPose* work);
// Spine, chest, neck, head and eyes turned toward the pose's look-at
// target by its weights (the clamp weight first narrowing the cone the
// target may lie in), then the limbs pulled to their goals' positions and
// rotations by their weights. global must match local on entry; both hold
// the solved pose on return. Poses of another skeleton are left alone.
void FullBodySolve(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* local,
                   skeleton::SkeletonPose* global, skeleton::SkeletonPose* work);
// The limbs' twist spread by the human's twist shares, arms then legs.
void TwistSolve(const Human* human, skeleton::SkeletonPose* local, skeleton::SkeletonPose* global);

// The pose onto the human's skeleton through the body transform x: the
// destination takes the pose scaled by the human, the local pose the
// muscles with the hips placed so that the body's centre of mass and
// orientation land on the pose's root; goals (and, when second is given,
// the final muscles) come from second. The global pose is the one the
// hips were placed on, not the final one. A human that cannot be
// retargeted leaves all three outputs as they were.
void RetargetTo(const Human* human, const HumanPose* source, const HumanPose* second, const math::xform& x,
                HumanPose* destination, skeleton::SkeletonPose* local, skeleton::SkeletonPose* global);
}
}
