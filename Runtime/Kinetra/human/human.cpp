// The humanoid name tables, goal tables and description defaults.
#include "Runtime/Kinetra/human/human.h"

namespace Kinetra
{
namespace hand
{
namespace
{
const char* const kFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalangeNames[kPhalangeCount] = {"Proximal", "Intermediate", "Distal"};
const char* const kFingerDoFNames[kFingerDoFCount] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};
}

const char* FingerName(uint32_t finger) { return kFingerNames[finger]; }
const char* PhalangeName(uint32_t phalange) { return kPhalangeNames[phalange]; }
const char* FingerDoFName(uint32_t dof) { return kFingerDoFNames[dof]; }

Hand::Hand()
{
    for (int32_t& index : m_HandBoneIndex)
        index = -1;
}

void HandPoseCopy(const HandPose& source, HandPose& destination)
{
    for (int i = 0; i < kDoFCount; ++i)
        destination.m_DoFArray[i] = source.m_DoFArray[i];
}

void Hand2SkeletonPose(const Hand* hand, const skeleton::Skeleton* skeleton, const HandPose* pose,
                       skeleton::SkeletonPose* local)
{
    // The stretch of each phalange: finger degrees of freedom 0, 2 and 3.
    static const int kPhalangeStretch[kPhalangeCount] = {0, 2, 3};
    for (int f = 0; f < kFingerCount; ++f)
        for (int p = 0; p < kPhalangeCount; ++p)
        {
            const int32_t node = hand->m_HandBoneIndex[f * kPhalangeCount + p];
            if (node < 0)
                continue;
            const float spread = p == 0 ? pose->m_DoFArray[f * kFingerDoFCount + 1] : 0.0f;
            const float stretch = pose->m_DoFArray[f * kFingerDoFCount + kPhalangeStretch[p]];
            skeleton::SkeletonSetDoF(skeleton, local, math::float4(0.0f, spread, stretch, 0.0f), node);
        }
}
}

namespace human
{
namespace
{
const char* const kBoneNames[kBoneCount] = {
    "Hips",         "LeftUpperLeg",  "RightUpperLeg", "LeftLowerLeg",  "RightLowerLeg", "LeftFoot",
    "RightFoot",    "Spine",         "Chest",         "Neck",          "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",  "RightLowerArm", "LeftHand",
    "RightHand",    "LeftToes",      "RightToes",     "LeftEye",       "RightEye",      "Jaw",
};

const char* const kMuscleNames[kMuscleCount] = {
    "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back", "Chest Left-Right",
    "Chest Twist Left-Right", "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right",
    "Head Nod Down-Up", "Head Tilt Left-Right", "Head Turn Left-Right", "Left Eye Down-Up", "Left Eye In-Out",
    "Right Eye Down-Up", "Right Eye In-Out", "Jaw Close", "Jaw Left-Right", "Left Upper Leg Front-Back",
    "Left Upper Leg In-Out", "Left Upper Leg Twist In-Out", "Left Lower Leg Stretch",
    "Left Lower Leg Twist In-Out", "Left Foot Up-Down", "Left Foot Twist In-Out", "Left Toes Up-Down",
    "Right Upper Leg Front-Back", "Right Upper Leg In-Out", "Right Upper Leg Twist In-Out",
    "Right Lower Leg Stretch", "Right Lower Leg Twist In-Out", "Right Foot Up-Down", "Right Foot Twist In-Out",
    "Right Toes Up-Down", "Left Shoulder Down-Up", "Left Shoulder Front-Back", "Left Arm Down-Up",
    "Left Arm Front-Back", "Left Arm Twist In-Out", "Left Forearm Stretch", "Left Forearm Twist In-Out",
    "Left Hand Down-Up", "Left Hand In-Out", "Right Shoulder Down-Up", "Right Shoulder Front-Back",
    "Right Arm Down-Up", "Right Arm Front-Back", "Right Arm Twist In-Out", "Right Forearm Stretch",
    "Right Forearm Twist In-Out", "Right Hand Down-Up", "Right Hand In-Out",
};

const math::float4 kGoalOrientationOffset[kGoalCount] = {
    {0.5f, -0.5f, 0.5f, 0.5f},
    {0.5f, -0.5f, 0.5f, 0.5f},
    {0.707107f, 0.0f, 0.707107f, 0.0f},
    {0.0f, 0.707107f, 0.0f, 0.707107f},
};
}

const HumanGoalInfo s_HumanGoalInfo[kGoalCount] = {
    {kLeftFoot, 1, 3, kLeftFoot},
    {kRightFoot, 2, 4, kRightFoot},
    {kLeftHand, 13, 15, kLeftHand},
    {kRightHand, 14, 16, kRightHand},
};

const float HumanBoneDefaultMass[kBoneCount] = {12.0f, 10.0f, 10.0f, 4.0f, 4.0f, 0.8f, 0.8f, 2.5f,
                                                24.0f, 1.0f,  4.0f,  0.5f, 0.5f, 2.0f, 2.0f, 1.5f,
                                                1.5f,  0.5f,  0.5f,  0.2f, 0.2f, 0.0f, 0.0f, 0.0f};

const int32_t Bone2DoF[kBoneCount][3] = {
    {-1, -1, -1}, {18, 19, 20}, {26, 27, 28}, {21, -1, 22}, {29, -1, 30}, {23, 24, -1},
    {31, 32, -1}, {0, 1, 2},    {3, 4, 5},    {6, 7, 8},    {9, 10, 11},  {34, 35, -1},
    {43, 44, -1}, {36, 37, 38}, {45, 46, 47}, {39, -1, 40}, {48, -1, 49}, {41, 42, -1},
    {50, 51, -1}, {25, -1, -1}, {33, -1, -1}, {12, 13, -1}, {14, 15, -1}, {16, 17, -1},
};

const char* BoneName(uint32_t bone) { return kBoneNames[bone]; }
const char* MuscleName(uint32_t muscle) { return kMuscleNames[muscle]; }
math::float4 HumanGetGoalOrientationOffset(Goal goal) { return kGoalOrientationOffset[goal]; }

Human::Human()
{
    float sum = 0.0f;
    for (float mass : HumanBoneDefaultMass)
        sum += mass;
    for (int i = 0; i < kBoneCount; ++i)
    {
        m_HumanBoneIndex[i] = -1;
        m_ColliderIndex[i] = -1;
        m_HumanBoneMass[i] = HumanBoneDefaultMass[i] / sum;
    }
}

namespace
{
// Every entry −1 or below the count.
template <size_t N>
bool IndicesWithin(const int32_t (&indices)[N], uint32_t count)
{
    for (int32_t index : indices)
        if (index < -1 || (index >= 0 && static_cast<uint32_t>(index) >= count))
            return false;
    return true;
}
}

const char* FindHumanDamage(const Human& human)
{
    if (const char* damage = skeleton::FindSkeletonDamage(human.m_Skeleton.Get(), human.m_SkeletonPose.Get()))
        return damage;
    const uint32_t nodes = human.m_Skeleton.IsNull() ? 0u : human.m_Skeleton->m_Count;
    if (!IndicesWithin(human.m_HumanBoneIndex, nodes))
        return "a human bone outside the human skeleton";
    const hand::Hand* hands[] = {human.m_LeftHand.Get(), human.m_RightHand.Get()};
    for (const hand::Hand* hand : hands)
        if (hand != nullptr && !IndicesWithin(hand->m_HandBoneIndex, nodes))
            return "a hand bone outside the human skeleton";
    if ((human.m_HandlesCount > 0 && human.m_Handles.IsNull()) ||
        (human.m_ColliderCount > 0 && human.m_ColliderArray.IsNull()))
        return "human handles or colliders missing";
    if (!IndicesWithin(human.m_ColliderIndex, human.m_ColliderCount))
        return "a human bone's collider outside the colliders";
    return nullptr;
}

void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* local, int32_t bone)
{
    if (bone < 0 || bone >= kBoneCount)
        return;
    const int32_t node = human->m_HumanBoneIndex[bone];
    if (node == -1)
        return;
    const int32_t* muscles = Bone2DoF[bone];
    const auto value = [pose](int32_t muscle) { return muscle >= 0 ? pose->m_DoFArray[muscle] : 0.0f; };
    skeleton::SkeletonSetDoF(human->m_Skeleton.Get(), local,
                             math::float4(value(muscles[2]), value(muscles[1]), value(muscles[0]), 0.0f), node);
}

void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* local)
{
    for (int32_t bone = 1; bone < kBoneCount; ++bone)
        Human2SkeletonPose(human, pose, local, bone);
    if (human->m_HasLeftHand && !human->m_LeftHand.IsNull())
        hand::Hand2SkeletonPose(human->m_LeftHand.Get(), human->m_Skeleton.Get(), &pose->m_LeftHandPose, local);
    if (human->m_HasRightHand && !human->m_RightHand.IsNull())
        hand::Hand2SkeletonPose(human->m_RightHand.Get(), human->m_Skeleton.Get(), &pose->m_RightHandPose, local);
}
}
}
