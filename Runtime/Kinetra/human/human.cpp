// The humanoid name tables, goal tables and description defaults, the
// repair of poses for missing bones, the body frame (centres of mass and
// orientation) and retargeting a pose onto the human's skeleton.
#include "Runtime/Kinetra/human/human.h"

#include <algorithm>
#include <limits>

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

// None of the three lookups checks its range, so a finger must be below 5, a phalange below 3 and
// a degree of freedom below 4.
const char* FingerName(uint32_t finger) { return kFingerNames[finger]; }
const char* PhalangeName(uint32_t phalange) { return kPhalangeNames[phalange]; }
const char* FingerDoFName(uint32_t dof) { return kFingerDoFNames[dof]; }

// Starts with no phalanges at all. The marker is −1 because 0 is a valid node index, and
// Hand2SkeletonPose skips negative entries.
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
            // Bones are stored finger by finger, three to a finger: the distal phalange of the
            // middle finger is 2 * 3 + 2 = entry 8.
            const int32_t node = hand->m_HandBoneIndex[f * kPhalangeCount + p];
            if (node < 0)
                continue;
            // Values are stored four to a finger with the spread second, so the middle finger's
            // spread is entry 2 * 4 + 1 = 9. Only the proximal phalange spreads; the other two get
            // 0.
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
// The position in this table is the bone number. The numbers are written out as literals in the
// tables, the folding and the mass centres below, so the order can't change alone.
const char* const kBoneNames[kBoneCount] = {
    "Hips",         "LeftUpperLeg",  "RightUpperLeg", "LeftLowerLeg",  "RightLowerLeg", "LeftFoot",
    "RightFoot",    "Spine",         "Chest",         "Neck",          "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",  "RightLowerArm", "LeftHand",
    "RightHand",    "LeftToes",      "RightToes",     "LeftEye",       "RightEye",      "Jaw",
};

// The position is the muscle number, which indexes HumanPose::m_DoFArray, fills Bone2DoF and, plus
// one, gives the bit in HumanPoseMask.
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

// One row per goal in the order of the Goal enum: both feet share a rotation, the hands have one
// each.
const math::float4 kGoalOrientationOffset[kGoalCount] = {
    {0.5f, -0.5f, 0.5f, 0.5f},
    {0.5f, -0.5f, 0.5f, 0.5f},
    {0.707107f, 0.0f, 0.707107f, 0.0f},
    {0.0f, 0.707107f, 0.0f, 0.707107f},
};
}

// The left foot's row names bones 1, 3 and 5 (upper leg, lower leg, foot), the left hand's 13, 15
// and 17. The goal bone is also the end of its chain.
const HumanGoalInfo s_HumanGoalInfo[kGoalCount] = {
    {kLeftFoot, 1, 3, kLeftFoot},
    {kRightFoot, 2, 4, kRightFoot},
    {kLeftHand, 13, 15, kLeftHand},
    {kRightHand, 14, 16, kRightHand},
};

// Relative weights, adding up to 82.5; the constructor of Human turns them into shares. Eyes and
// jaw weigh nothing and so never move the centre of mass.
const float HumanBoneDefaultMass[kBoneCount] = {12.0f, 10.0f, 10.0f, 4.0f, 4.0f, 0.8f, 0.8f, 2.5f,
                                                24.0f, 1.0f,  4.0f,  0.5f, 0.5f, 2.0f, 2.0f, 1.5f,
                                                1.5f,  0.5f,  0.5f,  0.2f, 0.2f, 0.0f, 0.0f, 0.0f};

// Columns run z, y, x. The left lower leg (row 3) has its stretch, muscle 21, on z, nothing on y
// and its twist, muscle 22, on x. Each of the 52 muscles appears exactly once, so no two bones
// share a value.
const int32_t Bone2DoF[kBoneCount][3] = {
    {-1, -1, -1}, {18, 19, 20}, {26, 27, 28}, {21, -1, 22}, {29, -1, 30}, {23, 24, -1},
    {31, 32, -1}, {0, 1, 2},    {3, 4, 5},    {6, 7, 8},    {9, 10, 11},  {34, 35, -1},
    {43, 44, -1}, {36, 37, 38}, {45, 46, 47}, {39, -1, 40}, {48, -1, 49}, {41, 42, -1},
    {50, 51, -1}, {25, -1, -1}, {33, -1, -1}, {12, 13, -1}, {14, 15, -1}, {16, 17, -1},
};

const char* BoneName(uint32_t bone) { return kBoneNames[bone]; }
const char* MuscleName(uint32_t muscle) { return kMuscleNames[muscle]; }
math::float4 HumanGetGoalOrientationOffset(Goal goal) { return kGoalOrientationOffset[goal]; }

// A new human has no bones or colliders mapped (−1) and the default masses as shares of 1; the
// hips get 12 / 82.5, about 0.145.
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
    // The sign is tested before the cast, since −1 as an unsigned number would exceed any count.
    // With a count of 0 only −1 passes.
    for (int32_t index : indices)
        if (index < -1 || (index >= 0 && static_cast<uint32_t>(index) >= count))
            return false;
    return true;
}
}

const char* FindHumanDamage(const Human& human)
{
    // The skeleton comes first because its node count is the bound for the index checks that
    // follow.
    if (const char* damage = skeleton::FindSkeletonDamage(human.m_Skeleton.Get(), human.m_SkeletonPose.Get()))
        return damage;
    // Without a skeleton the bound is 0, so any mapped bone counts as damage.
    const uint32_t nodes = human.m_Skeleton.IsNull() ? 0u : human.m_Skeleton->m_Count;
    if (!IndicesWithin(human.m_HumanBoneIndex, nodes))
        return "a human bone outside the human skeleton";
    const hand::Hand* hands[] = {human.m_LeftHand.Get(), human.m_RightHand.Get()};
    // A hand that is stored is checked whether or not the human's flags say it has one; a null
    // hand passes.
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
    // The hips pass this test, but their row in Bone2DoF is all −1, so they would be given zero on
    // every axis.
    if (bone < 0 || bone >= kBoneCount)
        return;
    const int32_t node = human->m_HumanBoneIndex[bone];
    if (node == -1)
        return;
    const int32_t* muscles = Bone2DoF[bone];
    const auto value = [pose](int32_t muscle) { return muscle >= 0 ? pose->m_DoFArray[muscle] : 0.0f; };
    // The row is read backwards, from z, y, x into x, y, z: the left lower leg gets (muscle 22, 0,
    // muscle 21, 0).
    skeleton::SkeletonSetDoF(human->m_Skeleton.Get(), local,
                             math::float4(value(muscles[2]), value(muscles[1]), value(muscles[0]), 0.0f), node);
}

void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* local)
{
    for (int32_t bone = 1; bone < kBoneCount; ++bone)
        Human2SkeletonPose(human, pose, local, bone);
    // The flag decides, not the pointer alone, because a hand can be stored for a human that has
    // none.
    if (human->m_HasLeftHand && !human->m_LeftHand.IsNull())
        hand::Hand2SkeletonPose(human->m_LeftHand.Get(), human->m_Skeleton.Get(), &pose->m_LeftHandPose, local);
    if (human->m_HasRightHand && !human->m_RightHand.IsNull())
        hand::Hand2SkeletonPose(human->m_RightHand.Get(), human->m_Skeleton.Get(), &pose->m_RightHandPose, local);
}

void HumanPoseAdjustForMissingBones(const Human* human, HumanPose* pose)
{
    float* m = pose->m_DoFArray;
    // Clearing the source after adding it makes a second call on the same pose change nothing.
    const auto fold = [m](int into, int from, float share) {
        m[into] += share * m[from];
        m[from] = 0.0f;
    };
    // Neck muscles 6 to 8 go in full to head muscles 9 to 11, axis by axis; below, chest muscles 3
    // to 5 go likewise to spine muscles 0 to 2.
    if (human->m_HumanBoneIndex[9] < 0)
        for (int i = 0; i < 3; ++i)
            fold(9 + i, 6 + i, 1.0f);
    if (human->m_HumanBoneIndex[8] < 0)
        for (int i = 0; i < 3; ++i)
            fold(0 + i, 3 + i, 1.0f);
    // Only a share of the shoulder's motion reaches the upper arm: a shoulder Down-Up of 0.4 adds
    // 0.06 to the arm's Down-Up. The arm's twist, muscle 38, is untouched.
    if (human->m_HumanBoneIndex[11] < 0)
    {
        fold(36, 34, 0.15f);
        fold(37, 35, 0.28125f);
    }
    if (human->m_HumanBoneIndex[12] < 0)
    {
        fold(45, 43, 0.15f);
        fold(46, 44, 0.28125f);
    }
}

namespace
{
// The translation of a bone the human has.
math::float4 BonePosition(const Human* human, const skeleton::SkeletonPose* global, int32_t bone)
{
    // The bone's index is used unchecked, so callers must know that the bone is mapped, through
    // kRetargetBones or a test of their own.
    return global->m_X.Get()[human->m_HumanBoneIndex[bone]].t;
}

// The bones the body frame and the bone centres read unconditionally.
const int32_t kRetargetBones[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 13, 14, 15, 16, 17, 18};
}

// Each case is a mean of joint positions whose weights add up to 1, so moving the whole body moves
// the centre by the same amount. Optional bones (chest, neck, shoulders) are tested before a
// neighbour reads them.
math::float4 HumanComputeBoneMassCenter(const Human* human, const skeleton::SkeletonPose* global, int32_t bone)
{
    const auto P = [human, global](int32_t b) { return BonePosition(human, global, b); };
    const auto has = [human](int32_t b) { return human->m_HumanBoneIndex[b] >= 0; };
    switch (bone)
    {
    case 0:
        return (P(2) + P(1) + P(7)) * 0.33333334f;
    case 1:
    case 2:
    case 3:
    case 4:
        // Left and right alternate in the numbering, so bone + 2 is the next joint of the same
        // limb: 1 to 3 is left upper to left lower leg.
        return (P(bone + 2) + P(bone)) * 0.5f;
    case 7:
        // Without a chest the spine stands for the whole trunk, so its centre lies mostly between
        // the upper arms.
        return has(8) ? (P(7) + P(8)) * 0.5f : P(7) * 0.1f + (P(14) + P(13)) * 0.45f;
    case 8:
        return has(9) && has(11) && has(12) ? (P(9) + P(8) + P(11) + P(12)) * 0.25f
                                            : (P(14) + P(13) + P(8)) * 0.33333334f;
    case 9:
        return (P(10) + P(9)) * 0.5f;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
        return (P(bone + 2) + P(bone)) * 0.5f;
    default:
        // Head, feet, hands, toes, eyes and jaw have no further joint to average with, so the
        // joint itself is the centre.
        return P(bone);
    }
}

math::float4 HumanComputeMassCenter(const Human* human, const skeleton::SkeletonPose* global)
{
    math::float4 sum(0.0f, 0.0f, 0.0f, 0.0f);
    float mass = 0.0f;
    for (int32_t bone = 0; bone < kBoneCount; ++bone)
        if (human->m_HumanBoneIndex[bone] >= 0)
        {
            sum = sum + HumanComputeBoneMassCenter(human, global, bone) * human->m_HumanBoneMass[bone];
            // Only the masses of mapped bones are summed, so dividing by them keeps missing bones
            // from pulling the centre toward the origin.
            mass += human->m_HumanBoneMass[bone];
        }
    // A reciprocal kept finite: bones of no mass give the origin.
    const float inverse = std::min(1.0f / mass, std::numeric_limits<float>::max());
    // Were the reciprocal left infinite for a mass of 0, infinity times the zero sum would be NaN.
    return sum * inverse;
}

math::float4 HumanComputeOrientation(const Human* human, const skeleton::SkeletonPose* global)
{
    const auto P = [human, global](int32_t b) { return BonePosition(human, global, b); };
    // Points from the body's left to its right, hips and upper arms added together, so a twist
    // between them is averaged.
    const math::float4 right = (P(2) - P(1)) + (P(14) - P(13));
    const math::float4 up = (P(13) + P(14)) * 0.5f - (P(1) + P(2)) * 0.5f;
    const math::float4 x = math::normalize(math::float4(right.x, right.y, right.z, 0.0f));
    const math::float4 y = math::normalize(math::float4(up.x, up.y, up.z, 0.0f));
    const math::float4 z = math::cross(x, y);
    // The measured right need not be perpendicular to up. Up is kept as it is, and x is rebuilt
    // perpendicular to it.
    const math::float4 xp = math::cross(y, z);
    const float m00 = xp.x, m10 = xp.y, m20 = xp.z;
    const float m01 = y.x, m11 = y.y, m21 = y.z;
    const float m02 = z.x, m12 = z.y, m22 = z.z;
    math::float4 q;
    // The signs choose the form whose diagonal sum is at least 1, so the vector to normalise is
    // never near zero. An identity matrix gives (0, 0, 0, 4), hence no rotation; a half turn about
    // y, with diagonal −1, 1, −1, gives (0, 4, 0, 0).
    if (m00 >= 0.0f)
        q = m11 + m22 >= 0.0f ? math::float4(m21 - m12, m02 - m20, m10 - m01, 1.0f + m00 + m11 + m22)
                              : math::float4(1.0f + m00 - m11 - m22, m01 + m10, m02 + m20, m21 - m12);
    else
        q = m11 - m22 >= 0.0f ? math::float4(m01 + m10, 1.0f - m00 + m11 - m22, m12 + m21, m02 - m20)
                              : math::float4(m02 + m20, m12 + m21, 1.0f - m00 - m11 + m22, m10 - m01);
    // The reference rotation is taken off on the right, so a body measured exactly at m_RootX.q
    // yields identity.
    return math::normalize(math::quatMul(math::normalize(q), math::quatConj(human->m_RootX.q)));
}

bool HumanCanRetarget(const Human* human)
{
    if (human == nullptr || human->m_Skeleton.IsNull() || human->m_SkeletonPose.IsNull())
        return false;
    const uint32_t nodes = human->m_Skeleton->m_Count;
    if (nodes == 0 || human->m_SkeletonPose->m_Count != nodes)
        return false;
    // Chest, neck and shoulders are not required, because the mass centres have a fallback for
    // them; toes, eyes and jaw are read only where mapped.
    for (int32_t bone : kRetargetBones)
    {
        const int32_t node = human->m_HumanBoneIndex[bone];
        if (node < 0 || static_cast<uint32_t>(node) >= nodes)
            return false;
    }
    return true;
}

namespace
{
// A transform of the pose scaled by the human, through the body transform.
math::xform ScaledThrough(const math::xform& x, const math::xform& of, float scale)
{
    math::xform scaled = of;
    // Only the pose's own translation is scaled, not that of x: with a scale of 0.5, a height of 1
    // under an unrotated, unscaled x at height 2 ends at 2.5.
    scaled.t = of.t * scale;
    return math::xformMul(x, scaled);
}

float FootLength(const Human* human, int32_t bone)
{
    const skeleton::Skeleton* s = human->m_Skeleton.Get();
    const int32_t axes = s->m_Node.Get()[human->m_HumanBoneIndex[bone]].m_AxesId;
    // A foot without axes has length 0, which leaves its goal where it was.
    return axes >= 0 && static_cast<uint32_t>(axes) < s->m_AxesCount ? s->m_AxesArray.Get()[axes].m_Length : 0.0f;
}
}

void RetargetTo(const Human* human, const HumanPose* source, const HumanPose* second, const math::xform& x,
                HumanPose* destination, skeleton::SkeletonPose* local, skeleton::SkeletonPose* global)
{
    // Poses of another skeleton would be read past their ends.
    if (!HumanCanRetarget(human) || local->m_Count != human->m_Skeleton->m_Count ||
        global->m_Count != human->m_Skeleton->m_Count)
        return;
    const float scale = human->m_Scale;
    // Copies all animated parts; the root and the goals are then overwritten with their scaled
    // versions.
    HumanPoseCopy(*destination, *source, false);
    destination->m_RootX = ScaledThrough(x, source->m_RootX, scale);
    const HumanPose* goals = second != nullptr ? second : source;
    for (int32_t g = 0; g < kGoalCount; ++g)
    {
        math::xform& goal = destination->m_GoalArray[g].m_X;
        goal = ScaledThrough(x, goals->m_GoalArray[g].m_X, scale);
        if (g == kLeftFootGoal || g == kRightFootGoal)
        {
            const float length = FootLength(human, g == kLeftFootGoal ? kLeftFoot : kRightFoot);
            // Moves the foot goal back along its own x axis by the foot's length, after the
            // human's scale was applied, so that scale doesn't touch the length. With no rotation
            // and unit scale, a length of 0.1 takes x from 0.3 to 0.2.
            goal.t = goal.t + math::quatMulVec(goal.q, goal.s * math::float4(-length, 0.0f, 0.0f, 0.0f));
        }
    }

    // The reference pose goes in first because the muscles set only the nodes they drive; the
    // others keep the reference transform.
    skeleton::SkeletonPoseCopy(human->m_SkeletonPose.Get(), local);
    // Works on the destination, so the source pose keeps its unfolded muscles.
    HumanPoseAdjustForMissingBones(human, destination);
    Human2SkeletonPose(human, destination, local);
    skeleton::SkeletonPoseComputeGlobal(human->m_Skeleton.Get(), local, global);

    const math::float4 center = HumanComputeMassCenter(human, global);
    const math::float4 inverse = math::quatConj(HumanComputeOrientation(human, global));
    const int32_t hips = human->m_HumanBoneIndex[kHips];
    const math::xform& placed = global->m_X.Get()[hips];
    math::xform& hipsLocal = local->m_X.Get()[hips];
    // Takes the measured body frame off the hips, leaving the centre of mass at the origin and the
    // body unturned. With no turn, a centre at height 1 and hips at 0.9 give a local height of
    // −0.1.
    hipsLocal.t = math::quatMulVec(inverse, placed.t - center);
    hipsLocal.q = math::normalize(math::quatMul(inverse, placed.q));
    hipsLocal.s = placed.s;

    if (second != nullptr)
    {
        // Muscles only, so the scaled root and goals survive. The copied values are unfolded,
        // hence the second adjustment; the hips stay as placed from the source's muscles, as the
        // loop over bones skips them.
        HumanPoseCopy(*destination, *second, true);
        HumanPoseAdjustForMissingBones(human, destination);
        Human2SkeletonPose(human, destination, local);
    }
    // Written last because the body frame had to be measured with the reference transform still in
    // node 0.
    local->m_X.Get()[0] = destination->m_RootX;
}
}
}
