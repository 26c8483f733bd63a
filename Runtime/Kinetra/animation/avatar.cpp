// Evaluating one controller layer: the clips of its states sampled into
// blend slots and blended into the layer's values.
#include "Runtime/Kinetra/animation/avatar.h"

#include "Runtime/Kinetra/animation/clipmuscle.h"
#include "Runtime/Kinetra/animation/motionoutput.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

namespace Kinetra
{
namespace animation
{
// Lets stored data that names these fields m_Skeleton and m_SkeletonPose be read into
// m_AvatarSkeleton and m_AvatarSkeletonPose.
void AvatarConstant::InitializeClass()
{
    RegisterAllowNameConversion("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterAllowNameConversion("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}

namespace
{
// Every entry −1 or a node below count.
bool NodesWithin(const OffsetPtr<int32_t>& array, uint32_t entries, uint32_t count)
{
    // An absent array is accepted only when it should hold nothing.
    if (entries > 0 && array.IsNull())
        return false;
    for (uint32_t i = 0; i < entries; ++i)
    {
        const int32_t node = array.Get()[i];
        // −1 stands for a node without a counterpart. For 5 nodes the entries −1 to 4 pass, while
        // −2 and 5 fail.
        if (node < -1 || (node >= 0 && static_cast<uint32_t>(node) >= count))
            return false;
    }
    return true;
}

// An absent skeleton counts as zero nodes, so a map into it may hold nothing but −1.
uint32_t NodeCount(const OffsetPtr<skeleton::Skeleton>& skeleton)
{
    return skeleton.IsNull() ? 0u : skeleton->m_Count;
}
}

// Runs its checks in turn and returns the text of the first that fails, or null when none does.
// The evaluation below indexes by these maps and counts, which is why they are compared with the
// skeletons here.
const char* FindAvatarDamage(const AvatarConstant& constant)
{
    const skeleton::Skeleton* avatarSkeleton = constant.m_AvatarSkeleton.Get();
    // The skeleton's own pose and the default pose are both indexed by avatar node, so each is
    // checked against the same skeleton.
    if (const char* damage = skeleton::FindSkeletonDamage(avatarSkeleton, constant.m_AvatarSkeletonPose.Get()))
        return damage;
    if (const char* damage = skeleton::FindSkeletonDamage(avatarSkeleton, constant.m_DefaultPose.Get()))
        return damage;
    const uint32_t avatarNodes = NodeCount(constant.m_AvatarSkeleton);
    if (constant.m_SkeletonNameIDCount > 0 && constant.m_SkeletonNameIDArray.IsNull())
        return "node names missing";
    const uint32_t humanNodes = constant.m_Human.IsNull() ? 0u : NodeCount(constant.m_Human->m_Skeleton);
    if (!constant.m_Human.IsNull())
        if (const char* damage = human::FindHumanDamage(*constant.m_Human))
            return damage;
    // The two maps run in opposite directions: the first holds avatar nodes, the reverse one holds
    // human nodes, hence the two different limits.
    if (!NodesWithin(constant.m_HumanSkeletonIndexArray, constant.m_HumanSkeletonIndexCount, avatarNodes) ||
        !NodesWithin(constant.m_HumanSkeletonReverseIndexArray, constant.m_HumanSkeletonReverseIndexCount,
                     humanNodes))
        return "a human node map outside its skeletons";
    // The evaluation reads one entry per node of the skeleton it walks.
    if (constant.m_HumanSkeletonReverseIndexCount != 0 && constant.m_HumanSkeletonReverseIndexCount != avatarNodes)
        return "a human node map of another node count";
    // −1 means the avatar has no root-motion bone; anything lower is damage.
    if (constant.m_RootMotionBoneIndex < -1 ||
        (constant.m_RootMotionBoneIndex >= 0 && static_cast<uint32_t>(constant.m_RootMotionBoneIndex) >= avatarNodes))
        return "the root-motion bone outside the skeleton";
    const skeleton::Skeleton* rootMotionSkeleton = constant.m_RootMotionSkeleton.Get();
    if (const char* damage = skeleton::FindSkeletonDamage(rootMotionSkeleton, constant.m_RootMotionSkeletonPose.Get()))
        return damage;
    if (!NodesWithin(constant.m_RootMotionSkeletonIndexArray, constant.m_RootMotionSkeletonIndexCount, avatarNodes))
        return "a root-motion node map outside the skeleton";
    // No entries at all is valid, since CreateAvatarConstant builds this map only for an avatar
    // without a human that has a root-motion bone. If the map is there, it needs one entry per
    // node of the root-motion skeleton.
    if (constant.m_RootMotionSkeletonIndexCount != 0 &&
        constant.m_RootMotionSkeletonIndexCount != NodeCount(constant.m_RootMotionSkeleton))
        return "a root-motion node map of another node count";
    return nullptr;
}

// Ties existing skeletons, poses and a human together and builds the index maps between them. The
// parts are referenced, not copied, so they must outlive the constant. An avatar gets either the
// two human maps or the root-motion map, never both.
AvatarConstant* CreateAvatarConstant(skeleton::Skeleton* avatarSkeleton, skeleton::SkeletonPose* avatarSkeletonPose,
                                     skeleton::SkeletonPose* defaultPose, human::Human* human,
                                     skeleton::Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                     const math::xform& rootMotionBoneX, memory::Allocator& alloc)
{
    AvatarConstant* constant = alloc.Construct<AvatarConstant>(16);
    constant->m_AvatarSkeleton = avatarSkeleton;
    constant->m_AvatarSkeletonPose = avatarSkeletonPose;
    constant->m_DefaultPose = defaultPose;
    constant->m_Human = human;
    constant->m_RootMotionSkeleton = rootMotionSkeleton;
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;
    const uint32_t avatarNodes = avatarSkeleton != nullptr ? avatarSkeleton->m_Count : 0;
    if (human != nullptr)
    {
        const skeleton::Skeleton* humanSkeleton = human->m_Skeleton.Get();
        const uint32_t humanNodes = humanSkeleton != nullptr ? humanSkeleton->m_Count : 0;
        // One entry per human node, naming its avatar node. With 25 human and 60 avatar nodes this
        // map has 25 entries and the reverse one 60.
        constant->m_HumanSkeletonIndexCount = humanNodes;
        constant->m_HumanSkeletonIndexArray = alloc.ConstructArray<int32_t>(humanNodes, 4);
        if (humanNodes > 0)
            skeleton::SkeletonBuildIndexArray(constant->m_HumanSkeletonIndexArray.Get(), humanSkeleton,
                                              avatarSkeleton);
        constant->m_HumanSkeletonReverseIndexCount = avatarNodes;
        constant->m_HumanSkeletonReverseIndexArray = alloc.ConstructArray<int32_t>(avatarNodes, 4);
        // The reverse map is derived from the forward one, so it can only be built after it.
        if (avatarNodes > 0)
            skeleton::SkeletonBuildReverseIndexArray(constant->m_HumanSkeletonReverseIndexArray.Get(),
                                                     constant->m_HumanSkeletonIndexArray.Get(), humanSkeleton,
                                                     avatarSkeleton);
    }
    else if (rootMotionBoneIndex != -1 && rootMotionSkeleton != nullptr)
    {
        // One entry per node of the root-motion skeleton, naming its avatar node.
        // AdjustPoseForMotion does nothing when there are fewer entries than nodes.
        constant->m_RootMotionSkeletonIndexCount = rootMotionSkeleton->m_Count;
        constant->m_RootMotionSkeletonIndexArray = alloc.ConstructArray<int32_t>(rootMotionSkeleton->m_Count, 4);
        if (rootMotionSkeleton->m_Count > 0)
            skeleton::SkeletonBuildIndexArray(constant->m_RootMotionSkeletonIndexArray.Get(), rootMotionSkeleton,
                                              avatarSkeleton);
    }
    return constant;
}

// Frees the three maps and the constant itself, which is what CreateAvatarConstant allocated. The
// skeletons, the poses and the human stay alive.
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& alloc)
{
    if (constant == nullptr)
        return;
    alloc.Deallocate(constant->m_HumanSkeletonIndexArray.Get());
    alloc.Deallocate(constant->m_HumanSkeletonReverseIndexArray.Get());
    alloc.Deallocate(constant->m_RootMotionSkeletonIndexArray.Get());
    alloc.Deallocate(constant);
}

AvatarInput* CreateAvatarInput(const AvatarConstant*, memory::Allocator& alloc)
{
    return alloc.Construct<AvatarInput>(4);
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& alloc)
{
    if (input == nullptr)
        return;
    // The jump array goes with the input, so it has to come from the same allocator.
    alloc.Deallocate(input->m_LayerStateJumps);
    alloc.Deallocate(input);
}

AvatarMemory* CreateAvatarMemory(const AvatarConstant*, memory::Allocator& alloc)
{
    return alloc.Construct<AvatarMemory>(16);
}

// Releases the block alone; the controller memory it refers to is not released here.
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& alloc)
{
    if (memory != nullptr)
        alloc.Deallocate(memory);
}

// Allocates the scratch poses the avatar's kind calls for: three skeleton poses and a human pose
// for a human, two poses for a root-motion bone, none otherwise. What is not allocated is no
// error, because the evaluation steps test for their blocks and do nothing without them.
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* constant, memory::Allocator& alloc)
{
    AvatarWorkspace* workspace = alloc.Construct<AvatarWorkspace>(16);
    if (workspace == nullptr || constant == nullptr)
        return workspace;
    if (constant->IsHuman())
    {
        // Without an avatar skeleton there is nothing to write a human pose to. The poses stay
        // null, and HumanStepBlocks then turns the human steps off.
        if (constant->m_AvatarSkeleton.IsNull())
            return workspace;
        const skeleton::Skeleton* humanSkeleton = constant->m_Human->m_Skeleton.Get();
        workspace->m_HumanSkeletonPoseA = skeleton::CreateSkeletonPose(humanSkeleton, alloc);
        workspace->m_HumanSkeletonPoseB = skeleton::CreateSkeletonPose(humanSkeleton, alloc);
        workspace->m_HumanSkeletonPoseC = skeleton::CreateSkeletonPose(humanSkeleton, alloc);
        workspace->m_HumanPoseWs = alloc.Construct<human::HumanPose>(16);
    }
    else if (constant->HasRootMotionBone() && !constant->m_RootMotionSkeleton.IsNull())
    {
        workspace->m_RootMotionPoseA = skeleton::CreateSkeletonPose(constant->m_RootMotionSkeleton.Get(), alloc);
        workspace->m_RootMotionPoseB = skeleton::CreateSkeletonPose(constant->m_RootMotionSkeleton.Get(), alloc);
    }
    return workspace;
}

// Frees the poses made by CreateAvatarWorkspace. The controller workspace it points to is left
// alone.
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& alloc)
{
    if (workspace == nullptr)
        return;
    skeleton::DestroySkeletonPose(workspace->m_HumanSkeletonPoseC, alloc);
    skeleton::DestroySkeletonPose(workspace->m_HumanSkeletonPoseB, alloc);
    skeleton::DestroySkeletonPose(workspace->m_HumanSkeletonPoseA, alloc);
    skeleton::DestroySkeletonPose(workspace->m_RootMotionPoseB, alloc);
    skeleton::DestroySkeletonPose(workspace->m_RootMotionPoseA, alloc);
    if (workspace->m_HumanPoseWs != nullptr)
        alloc.Deallocate(workspace->m_HumanPoseWs);
    alloc.Deallocate(workspace);
}

// Allocates only the results this avatar can produce. The dynamic values are not made here and
// have to be put in place before EvaluateAvatarLayers, which returns at once without them.
AvatarOutput* CreateAvatarOutput(const AvatarConstant* constant, bool writesExistingHierarchy,
                                 memory::Allocator& alloc)
{
    AvatarOutput* output = alloc.Construct<AvatarOutput>(4);
    if (output == nullptr || constant == nullptr)
        return output;
    const skeleton::Skeleton* avatarSkeleton = constant->m_AvatarSkeleton.Get();
    // The skeleton pose is left out when the values go straight to an existing hierarchy. A human
    // avatar needs it even then, since EvaluateAvatarEnd composes its result there.
    if (!(writesExistingHierarchy && !constant->HasHuman()) && avatarSkeleton != nullptr && avatarSkeleton->m_Count > 0)
        output->m_SkeletonPoseOutput = skeleton::CreateSkeletonPose(avatarSkeleton, alloc);
    if (constant->HasRootMotionBone() || constant->HasHuman())
        output->m_MotionOutput = alloc.Construct<MotionOutput>(16);
    if (constant->HasHuman())
    {
        output->m_HumanPoseBaseOutput = alloc.Construct<human::HumanPose>(16);
        output->m_HumanPoseOutput = alloc.Construct<human::HumanPose>(16);
    }
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& alloc)
{
    if (output == nullptr)
        return;
    // Although CreateAvatarOutput does not make the dynamic values, the output owns them once they
    // are set, and they are freed with it.
    DestroyValueArray(output->m_DynamicValuesOutput, alloc);
    skeleton::DestroySkeletonPose(output->m_SkeletonPoseOutput, alloc);
    for (void* block : {static_cast<void*>(output->m_MotionOutput), static_cast<void*>(output->m_HumanPoseOutput),
                        static_cast<void*>(output->m_HumanPoseBaseOutput)})
        if (block != nullptr)
            alloc.Deallocate(block);
    alloc.Deallocate(output);
}

// Builds a pose for the whole skeleton from the animated values. For each node the map names one
// entry in the positions, the rotations and the scales; a component without an entry comes from
// the default pose, so a node may mix both sources.
void SkeletonPoseFromValue(const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* defaultPose,
                           const ValueArray& values, const SkeletonTQSMap* map, skeleton::SkeletonPose* pose,
                           const int32_t* skip, bool skipRoot)
{
    if (skeleton == nullptr || defaultPose == nullptr || map == nullptr || pose == nullptr)
        return;
    // The shortest of the three bounds the loop, as every node reads the default pose and writes
    // the result.
    const uint32_t count = std::min({skeleton->m_Count, defaultPose->m_Count, pose->m_Count});
    const math::xform* defaults = defaultPose->m_X.Get();
    math::xform* nodes = pose->m_X.Get();
    // An index outside the values falls back to the default as −1 does.
    auto pick = [](const BlobArray<math::float4>& from, int32_t index, const math::float4& fallback) {
        return index >= 0 && uint32_t(index) < from.count ? from[uint32_t(index)] : fallback;
    };
    // With skipRoot node 0 keeps the transform it already has.
    for (uint32_t i = skipRoot ? 1 : 0; i < count; ++i)
    {
        // An entry other than −1 marks a node to be left untouched.
        if (skip != nullptr && skip[i] != -1)
            continue;
        // With 3 positions, index 2 takes the last of them, while 3 or −1 takes the default.
        nodes[i].t = pick(values.m_PositionValues, map[i].m_TIndex, defaults[i].t);
        nodes[i].q = pick(values.m_QuaternionValues, map[i].m_QIndex, defaults[i].q);
        nodes[i].s = pick(values.m_ScaleValues, map[i].m_SIndex, defaults[i].s);
    }
}

// The way back from pose to values, through the same map. Components without an entry are dropped,
// and values no node maps to keep what they held.
void ValueFromSkeletonPose(const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* pose,
                           const SkeletonTQSMap* map, ValueArray& values)
{
    if (skeleton == nullptr || pose == nullptr || map == nullptr)
        return;
    const uint32_t count = std::min(skeleton->m_Count, pose->m_Count);
    const math::xform* nodes = pose->m_X.Get();
    auto put = [](BlobArray<math::float4>& to, int32_t index, const math::float4& value) {
        if (index >= 0 && uint32_t(index) < to.count)
            to[uint32_t(index)] = value;
    };
    for (uint32_t i = 0; i < count; ++i)
    {
        put(values.m_PositionValues, map[i].m_TIndex, nodes[i].t);
        put(values.m_QuaternionValues, map[i].m_QIndex, nodes[i].q);
        put(values.m_ScaleValues, map[i].m_SIndex, nodes[i].s);
    }
}

namespace
{
// Chain nodes whose index array entry or map entry lies outside the
// avatar are left as they are: the chain comes from stored data.
bool ChainNode(const skeleton::Skeleton* chain, const int32_t* index, uint32_t avatarCount, int32_t node,
               int32_t& avatarNode)
{
    // Goes from chain node to avatar node in two checked steps: first the node must lie in the
    // chain, then its entry must name a node of the avatar. Since avatarNode is written before the
    // second check, it counts only when the result is true.
    if (node < 0 || uint32_t(node) >= chain->m_Count)
        return false;
    avatarNode = index[node];
    return avatarNode >= 0 && uint32_t(avatarNode) < avatarCount;
}

// Parents first; a parent that does not come before its node ends the
// walk (stored skeletons are checked for that, this keeps it finite).
template <class Visit>
void WalkChain(const skeleton::Skeleton* chain, int32_t index, int32_t stop, Visit visit)
{
    // The stop node is excluded. With parents 5 → 3 → 0, a walk from 5 with stop 0 visits 3 and
    // then 5, and with stop −1 it visits 0 as well.
    if (index == -1 || index == stop || index < 0 || uint32_t(index) >= chain->m_Count)
        return;
    const int32_t parent = chain->m_Node.Get()[index].m_ParentId;
    if (parent < index)
        WalkChain(chain, parent, stop, visit);
    // Comes after the recursion, which is what puts parents first.
    visit(index);
}
}

// The same filling for one chain only, from start up to but not including stop. Two numberings
// meet here: the pose is indexed by chain node, the map and the default pose by avatar node.
void SkeletonPoseFromValue(const skeleton::Skeleton* chain, const skeleton::SkeletonPose* defaultPose,
                           const ValueArray& values, const SkeletonTQSMap* map, const int32_t* index,
                           uint32_t avatarCount, skeleton::SkeletonPose* pose, int32_t start, int32_t stop)
{
    if (chain == nullptr || defaultPose == nullptr || map == nullptr || index == nullptr || pose == nullptr)
        return;
    // The default pose is read at the avatar node, so its length limits the valid nodes too.
    const uint32_t count = std::min(avatarCount, defaultPose->m_Count);
    auto pick = [](const BlobArray<math::float4>& from, int32_t i, const math::float4& fallback) {
        return i >= 0 && uint32_t(i) < from.count ? from[uint32_t(i)] : fallback;
    };
    WalkChain(chain, start, stop, [&](int32_t node) {
        int32_t k = -1;
        if (uint32_t(node) >= pose->m_Count || !ChainNode(chain, index, count, node, k))
            return;
        const math::xform& fallback = defaultPose->m_X.Get()[k];
        math::xform& x = pose->m_X.Get()[node];
        x.t = pick(values.m_PositionValues, map[k].m_TIndex, fallback.t);
        x.q = pick(values.m_QuaternionValues, map[k].m_QIndex, fallback.q);
        x.s = pick(values.m_ScaleValues, map[k].m_SIndex, fallback.s);
    });
}

// Writes the chain's nodes back to the values they came from. It reads no default pose, so the
// avatar's node count alone is the limit.
void ValueFromSkeletonPose(const skeleton::Skeleton* chain, const skeleton::SkeletonPose* pose,
                           const SkeletonTQSMap* map, const int32_t* index, uint32_t avatarCount, ValueArray& values,
                           int32_t start, int32_t stop)
{
    if (chain == nullptr || pose == nullptr || map == nullptr || index == nullptr)
        return;
    auto put = [](BlobArray<math::float4>& to, int32_t i, const math::float4& value) {
        if (i >= 0 && uint32_t(i) < to.count)
            to[uint32_t(i)] = value;
    };
    WalkChain(chain, start, stop, [&](int32_t node) {
        int32_t k = -1;
        if (uint32_t(node) >= pose->m_Count || !ChainNode(chain, index, avatarCount, node, k))
            return;
        const math::xform& x = pose->m_X.Get()[node];
        put(values.m_PositionValues, map[k].m_TIndex, x.t);
        put(values.m_QuaternionValues, map[k].m_QIndex, x.q);
        put(values.m_ScaleValues, map[k].m_SIndex, x.s);
    });
}

// Takes the motion out of the root-motion bone. The motion becomes the chain's root, and the bone
// gets the local transform that leaves it where it was under that root. Example with plain offsets
// and the bone right below the root: bone at 5, motion at 3, so the bone's value becomes 2. The
// two poses are scratch.
void AdjustPoseForMotion(const ControllerBindingConstant& binding, const math::xform& motion, ValueArray& values,
                         skeleton::SkeletonPose& poseA, skeleton::SkeletonPose& poseB)
{
    const AvatarConstant* avatar = binding.m_Avatar;
    if (avatar == nullptr || binding.m_SkeletonTQSMap == nullptr || avatar->m_AvatarSkeleton.IsNull())
        return;
    const skeleton::Skeleton* chain = avatar->m_RootMotionSkeleton.Get();
    const int32_t* index = avatar->m_RootMotionSkeletonIndexArray.Get();
    const uint32_t avatarCount = avatar->m_AvatarSkeleton->m_Count;
    // Every chain node indexes the map and both poses below, so each has to cover the whole chain.
    if (chain == nullptr || index == nullptr || chain->m_Count == 0 ||
        avatar->m_RootMotionSkeletonIndexCount < chain->m_Count || poseA.m_Count < chain->m_Count ||
        poseB.m_Count < chain->m_Count)
        return;
    const int32_t n = int32_t(chain->m_Count);
    // The bone is the last node of the chain, and its ancestors come before it.
    const int32_t bone = n - 1;
    // Stop 0 leaves the root unfilled; it keeps the identity that the end of the previous call put
    // there.
    SkeletonPoseFromValue(chain, avatar->m_AvatarSkeletonPose.Get(), values, binding.m_SkeletonTQSMap, index,
                          avatarCount, &poseA, bone, 0);
    // Records in poseB where every node, the bone included, stands before the motion is put in.
    skeleton::SkeletonPoseComputeGlobal(chain, &poseA, &poseB);
    poseA.m_X.Get()[0] = motion;
    // Recomputes the ancestors under the new root, but ends at n − 2 so that the bone's own global
    // transform keeps its earlier value. Including the bone would cancel the whole adjustment.
    if (avatar->m_RootMotionBoneIndex >= 1 && n >= 2)
        skeleton::SkeletonPoseComputeGlobal(chain, &poseA, &poseB, n - 2, 0);
    // Solves the bone's local transform from its kept global transform and its parent's new one.
    skeleton::SkeletonPoseComputeLocal(chain, &poseB, &poseA, bone, bone);
    // The root goes back to identity for the next call, which does not fill node 0 itself.
    poseA.m_X.Get()[0] = math::xform();
    ValueFromSkeletonPose(chain, &poseA, binding.m_SkeletonTQSMap, index, avatarCount, values, bone, 0);
}

// Applies the adjustment to the clip's start, stop and current values, each with the motion of its
// own moment. All three must be adjusted, because the additive subtraction and the loop blend
// compare them with each other. The two poses are reused from call to call, so the calls cannot
// overlap.
void ComputeRootMotion(const ControllerBindingConstant& binding, const MotionOutput& motion, ValueArray& values,
                       AvatarWorkspace& workspace)
{
    ControllerWorkspace* cw = workspace.m_ControllerWorkspace;
    if (cw == nullptr || workspace.m_RootMotionPoseA == nullptr || workspace.m_RootMotionPoseB == nullptr)
        return;
    skeleton::SkeletonPose& a = *workspace.m_RootMotionPoseA;
    skeleton::SkeletonPose& b = *workspace.m_RootMotionPoseB;
    if (cw->m_StartValues != nullptr)
        AdjustPoseForMotion(binding, motion.m_MotionStartX, *cw->m_StartValues, a, b);
    if (cw->m_StopValues != nullptr)
        AdjustPoseForMotion(binding, motion.m_MotionStopX, *cw->m_StopValues, a, b);
    AdjustPoseForMotion(binding, motion.m_MotionX, values, a, b);
}

// Moves the avatar by this frame's motion. Avatars that are neither human nor have a root-motion
// bone stay where they are.
void EvaluateAvatarX(const AvatarConstant* constant, const AvatarInput&, AvatarOutput& output, AvatarMemory& memory,
                     AvatarWorkspace&)
{
    if (constant == nullptr || output.m_MotionOutput == nullptr || (!constant->IsHuman() && !constant->HasRootMotionBone()))
        return;
    // A copy, so that the motion output keeps its unscaled delta.
    math::xform delta = output.m_MotionOutput->m_DX;
    // Human motion is stored independent of body size: a step of 2 with scale 0.9 moves the avatar
    // by 1.8. Rotation needs no scaling.
    if (constant->IsHuman())
        delta.t = delta.t * constant->m_Human->m_Scale;
    // The delta stands on the right, so it acts in the avatar's own space: a step forward follows
    // the way the avatar faces.
    memory.m_AvatarX = math::xformMul(memory.m_AvatarX, delta);
}

namespace
{
float Length3(const math::float4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The rotation angle of q, 0 to π, whichever sign its w has.
float RotationAngle(const math::float4& q) { return 2.0f * std::atan2(Length3(q), std::fabs(q.w)); }

// Spherical interpolation along the shorter arc.
math::float4 Slerp(const math::float4& a, const math::float4& b, float t)
{
    float cosine = math::dot(a, b);
    // q and −q are the same rotation; flipping one when the dot product is negative picks the
    // shorter way round.
    const math::float4 near = cosine < 0.0f ? -b : b;
    cosine = std::fabs(cosine);
    // Near a cosine of 1 the sine below approaches 0 and the division loses its precision. At
    // 0.9999 the two quaternions are about 0.014 radians apart, where a linear blend is as good.
    if (cosine > 0.9999f)
        return math::quatLerp(a, near, t);
    const float angle = std::acos(std::fmin(cosine, 1.0f));
    const float sine = std::sin(angle);
    return math::normalize(a * (std::sin((1.0f - t) * angle) / sine) + near * (std::sin(t * angle) / sine));
}

// How fast a planted foot may slide towards its goal: not at all below
// the threshold, at its speed up to ten times it, twice its speed above.
float AllowedSpeed(float speed, float still, float fast)
{
    // With limits 0.1 and 1, a speed of 0.05 gives 0, 0.5 stays 0.5, and 3 becomes 6.
    return speed <= still ? 0.0f : speed <= fast ? speed : 2.0f * speed;
}
}

// Turns the foot's retargeted goal into a full-weight goal for EvaluateAvatarIK, and with
// stabilisation on lets it move from the foot's last place only as fast as the animation moves the
// foot. EvaluateAvatarRetarget calls it once per foot, after the retargeting has set the goals.
void SetIKOnFeet(bool left, const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                 AvatarWorkspace& workspace, AvatarOutput& output)
{
    if (output.m_HumanPoseOutput == nullptr || constant.m_Human.IsNull())
        return;
    const human::Human& human = *constant.m_Human;
    human::HumanGoal& goal = output.m_HumanPoseOutput->m_GoalArray[left ? 0 : 1];
    // A reference into the memory: the foot's last recorded place is read through it and the new
    // one stored.
    math::xform& foot = left ? memory.m_LeftFootX : memory.m_RightFootX;
    goal.m_WeightT = 1.0f;
    goal.m_WeightR = 1.0f;
    // On the first evaluation there is no earlier place to hold on to, so the goal is taken as it
    // is.
    if (input.m_FootStabilization && !memory.m_FirstEval)
    {
        const float dt = input.m_DeltaTime;
        math::xform planted = foot;
        // Without time passing (or with a time step that is not a number)
        // the foot cannot move: it stays where it stood.
        if (dt > 0.0f && std::isfinite(dt))
        {
            // The avatar's own movement predicted for this frame. Its speed is added to the clips'
            // foot speed, so a moving avatar does not leave its feet behind.
            const math::xform root = math::xformInvMul(memory.m_AvatarX, workspace.m_PredictedAvatarX);
            // The lanes are those AccumulateFeetSpeed fills: x and y hold the left foot's linear
            // and angular speed, z and w the right foot's.
            const float linear = left ? workspace.m_FeetSpeed.x : workspace.m_FeetSpeed.z;
            const float angular = left ? workspace.m_FeetSpeed.y : workspace.m_FeetSpeed.w;
            const math::float4 gap = goal.m_X.t - foot.t;
            const float d = Length3(gap);
            // A foot already at its goal would make the needed speed 0 and the fraction below 0 /
            // 0.
            if (d > 0.0f)
            {
                const float v = AllowedSpeed(linear + Length3(root.t) / dt, 0.1f, 1.0f);
                const float needed = d / dt;
                // Covers the share of the gap that the allowed speed reaches. A gap of 0.1 in 0.02
                // seconds needs speed 5; with 1 allowed, the foot covers a fifth of it, 0.02. The
                // fmin stops it at the goal.
                planted.t = foot.t + gap * (std::fmin(v, needed) / needed);
            }
            const float a = RotationAngle(math::quatMul(math::quatConj(foot.q), goal.m_X.q));
            if (a > 0.0f)
            {
                // The angular limits are in radians per second, 10 and 100 degrees.
                const float v = AllowedSpeed(angular + RotationAngle(root.q) / dt, 0.17453292f, 1.7453293f);
                const float needed = a / dt;
                // The same share as for the position, here along the arc between both rotations.
                planted.q = Slerp(foot.q, goal.m_X.q, std::fmin(v, needed) / needed);
            }
        }
        foot = planted;
        goal.m_X.t = planted.t;
        goal.m_X.q = planted.q;
        goal.m_X.s = planted.s;
    }
    // The spacing is stored independent of body size: 0.1 with scale 0.9 shifts by 0.09. The shift
    // runs along the goal's own z axis, negative for the left foot and positive for the right.
    const float w = human.m_FeetSpacing * human.m_Scale;
    math::float4 offset = math::quatMulVec(goal.m_X.q, math::float4(0.0f, 0.0f, left ? -w : w, 0.0f));
    // Only the horizontal part is kept, so a tilted foot is neither lifted nor lowered by the
    // spacing.
    offset.y = 0.0f;
    goal.m_X.t = goal.m_X.t + offset;
}

namespace
{
// The human blocks a human avatar's last steps work on, all present and of
// the human's and the avatar's skeletons.
bool HumanStepBlocks(const AvatarConstant& constant, const AvatarOutput& output, const AvatarWorkspace& workspace)
{
    if (!constant.IsHuman() || output.m_HumanPoseOutput == nullptr || output.m_HumanPoseBaseOutput == nullptr)
        return false;
    const uint32_t count = constant.m_Human->m_Skeleton->m_Count;
    // The steps walk all three poses by the human skeleton's node count, so a pose of another size
    // is refused as a missing one is.
    for (const skeleton::SkeletonPose* pose :
         {workspace.m_HumanSkeletonPoseA, workspace.m_HumanSkeletonPoseB, workspace.m_HumanSkeletonPoseC})
        if (pose == nullptr || pose->m_Count != count)
            return false;
    return true;
}
}

// Fits the blended human pose to this avatar's skeleton. RetargetTo leaves its result in the human
// pose output and in the workspace poses A and B, where EvaluateAvatarIK and EvaluateAvatarEnd go
// on with it, so this step has to come first.
void EvaluateAvatarRetarget(const AvatarConstant* constant, const AvatarInput& input, AvatarOutput& output,
                            AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller)
{
    if (controller == nullptr || constant == nullptr || !HumanStepBlocks(*constant, output, workspace))
        return;
    const math::xform x = memory.m_AvatarX;
    human::HumanPose second;
    const human::HumanPose* secondPose = nullptr;
    // Here the body comes from the blend of all layers: that pose replaces the base pose, and no
    // second one is passed.
    if (input.m_BodyFromAllLayers)
        human::HumanPoseCopy(*output.m_HumanPoseBaseOutput, *output.m_HumanPoseOutput, false);
    else if (controller->m_LayerCount >= 2)
    {
        // The human pose output is also where RetargetTo writes, so its present content is passed
        // as a separate copy. With a single layer the base pose is enough.
        human::HumanPoseCopy(second, *output.m_HumanPoseOutput, false);
        secondPose = &second;
    }
    human::RetargetTo(constant->m_Human.Get(), output.m_HumanPoseBaseOutput, secondPose, x, output.m_HumanPoseOutput,
                      workspace.m_HumanSkeletonPoseA, workspace.m_HumanSkeletonPoseB);
    // EvaluateAvatarSM sets the request from what the state machines report. The feet follow the
    // retargeting because they start from the goals in the human pose output.
    if (workspace.m_IKOnFeetRequest)
    {
        SetIKOnFeet(true, *constant, input, memory, workspace, output);
        SetIKOnFeet(false, *constant, input, memory, workspace, output);
    }
}

// Solves look-at and limb goals on the retargeted skeleton, then records where the feet ended. The
// solver runs only if some weight is above 0; recording the feet and clearing the weights happens
// either way.
void EvaluateAvatarIK(const AvatarConstant* constant, const AvatarInput&, AvatarOutput& output, AvatarMemory& memory,
                      AvatarWorkspace& workspace, const ControllerConstant* controller)
{
    if (controller == nullptr || constant == nullptr || !HumanStepBlocks(*constant, output, workspace))
        return;
    human::HumanPose& pose = *output.m_HumanPoseOutput;
    bool needed = pose.m_LookAtWeight.x > 0.0f || pose.m_LookAtWeight.y > 0.0f || pose.m_LookAtWeight.z > 0.0f ||
                  pose.m_LookAtWeight.w > 0.0f;
    for (const human::HumanGoal& goal : pose.m_GoalArray)
        needed = needed || goal.m_WeightT > 0.0f || goal.m_WeightR > 0.0f;
    const human::Human* human = constant->m_Human.Get();
    // Done without a solve too, since EvaluateAvatarEnd starts from pose A and needs the root in
    // it.
    workspace.m_HumanSkeletonPoseA->m_X.Get()[0] = pose.m_RootX;
    if (needed)
    {
        // The solver is handed global transforms beside the local ones, so pose B is brought up to
        // date with the root just set.
        skeleton::SkeletonPoseComputeGlobal(human->m_Skeleton.Get(), workspace.m_HumanSkeletonPoseA,
                                            workspace.m_HumanSkeletonPoseB);
        human::FullBodySolve(human, &pose, workspace.m_HumanSkeletonPoseA, workspace.m_HumanSkeletonPoseB,
                             workspace.m_HumanSkeletonPoseC);
    }
    // These are the places SetIKOnFeet starts from at the next evaluation.
    memory.m_LeftFootX = pose.m_GoalArray[0].m_X;
    memory.m_RightFootX = pose.m_GoalArray[1].m_X;
    // IK weights hold for one frame: scripts set them again every frame.
    pose.m_LookAtWeight = math::float4(0, 0, 0, 0);
    for (human::HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0.0f;
        goal.m_WeightR = 0.0f;
    }
}

// Transfers the finished human pose to the avatar's skeleton, whose nodes may outnumber the
// human's and whose root may sit elsewhere. Nodes outside the human skeleton take the reference
// pose, and human node 1 keeps its global place although the node above it changes.
void EvaluateAvatarEnd(const AvatarConstant* constant, const AvatarInput&, AvatarOutput& output, AvatarMemory& memory,
                       AvatarWorkspace& workspace, const ControllerConstant*)
{
    if (constant == nullptr || !HumanStepBlocks(*constant, output, workspace))
        return;
    const skeleton::Skeleton* avatarSkeleton = constant->m_AvatarSkeleton.Get();
    const skeleton::SkeletonPose* reference = constant->m_AvatarSkeletonPose.Get();
    skeleton::SkeletonPose* out = output.m_SkeletonPoseOutput;
    const human::Human* human = constant->m_Human.Get();
    const skeleton::Skeleton* humanSkeleton = human->m_Skeleton.Get();
    // The steps below use human nodes 0 and 1 and index both avatar poses by the same nodes, so
    // all of these have to exist and agree in size.
    if (avatarSkeleton == nullptr || reference == nullptr || out == nullptr || out->m_Count != avatarSkeleton->m_Count ||
        reference->m_Count != out->m_Count || constant->m_HumanSkeletonIndexArray.IsNull() ||
        constant->m_HumanSkeletonIndexCount == 0 || humanSkeleton->m_Count < 2)
        return;
    // The avatar node that stands for the human skeleton's root.
    const int32_t r = constant->m_HumanSkeletonIndexArray.Get()[0];
    if (r < 0 || uint32_t(r) >= out->m_Count)
        return;
    skeleton::SkeletonPose* a = workspace.m_HumanSkeletonPoseA;
    skeleton::SkeletonPose* b = workspace.m_HumanSkeletonPoseB;
    skeleton::SkeletonPose* c = workspace.m_HumanSkeletonPoseC;
    // The work goes on in B, so pose A keeps the result of the IK step.
    skeleton::SkeletonPoseCopy(a, b);
    human::TwistSolve(human, b, c);
    // The reference pose comes first; the copy at the end replaces only the nodes the human
    // skeleton maps to.
    skeleton::SkeletonPoseCopy(reference, out);
    out->m_X.Get()[0] = memory.m_AvatarX;
    // Turns the nodes from r up to the root into global transforms in place, beginning with the
    // avatar's position just set in node 0.
    skeleton::SkeletonPoseComputeGlobal(avatarSkeleton, out, out, r, 0);
    // Takes the global transform of human node 1 while node 0 still holds the human root. The next
    // line replaces node 0, after which it could no longer be computed.
    skeleton::SkeletonPoseComputeGlobal(humanSkeleton, b, b, 1, 1);
    b->m_X.Get()[0] = out->m_X.Get()[r];
    // Brings the avatar's nodes back to local form once r's global transform has been read.
    skeleton::SkeletonPoseComputeLocal(avatarSkeleton, out, out, r, 0);
    // Expresses node 1 under its new parent. With plain offsets: root at 10 and node 1 one further
    // on gives 11; with r at 9 the local offset becomes 2, and node 1 is still at 11.
    skeleton::SkeletonPoseComputeLocal(humanSkeleton, b, b, 1, 1);
    // The copy below writes human node 0 to avatar node r, so it has to carry r's own local
    // transform; any other would shift the avatar.
    b->m_X.Get()[0] = out->m_X.Get()[r];
    skeleton::SkeletonPoseCopy(b, out, std::min(constant->m_HumanSkeletonIndexCount, b->m_Count),
                               constant->m_HumanSkeletonIndexArray.Get());
}

// Steadies a pivot point between the feet: what the pivot drifted since the last frame is given
// back to the frame's motion. Then it picks the pivot for the next frame and predicts where the
// avatar will stand, which SetIKOnFeet reads. It needs the blended motion, pose and feet speed, so
// it runs after the layers.
void UpdateFeetPivot(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output,
                     AvatarMemory& memory, AvatarWorkspace& workspace)
{
    MotionOutput* mo = output.m_MotionOutput;
    if (!constant.IsHuman() || mo == nullptr || output.m_HumanPoseOutput == nullptr)
        return;
    auto lerp = [](const math::float4& a, const math::float4& b, float w) { return a + (b - a) * w; };
    if (!memory.m_FirstEval)
    {
        // Uses the weight of the last frame, which chose the stored pivot; the new weight is set
        // only further down.
        const math::float4 previous = lerp(mo->m_PrevLeftFootX.t, mo->m_PrevRightFootX.t, memory.m_PivotWeight);
        math::float4 d = memory.m_Pivot - previous;
        // Height is left out, so the pivot cannot lift or sink the avatar.
        d.y = 0.0f;
        // 0 turns the correction off and 1 applies all of it.
        d = d * input.m_FeetPivotBlend;
        // The drift is scaled and turned by the delta itself before it is added, to bring it into
        // the space of the delta's translation.
        mo->m_DX.t = mo->m_DX.t + math::quatMulVec(mo->m_DX.q, mo->m_DX.s * d);
    }
    const float left = workspace.m_FeetSpeed.x, right = workspace.m_FeetSpeed.z;
    // Moves the pivot towards the slower foot, 0 being the left and 1 the right. Left speed 1 and
    // right speed 0 give 1.25 / 1.5, about 0.83, close to the resting right foot; equal speeds
    // give 0.5. The constants keep the division defined when both feet rest.
    const float weight = (left + 0.25f) / (left + right + 0.5f);
    // Speeds that give no finite weight put the pivot midway between the feet.
    memory.m_PivotWeight = std::isfinite(weight) ? std::fmin(std::fmax(weight, 0.0f), 1.0f) : 0.5f;
    const human::HumanPose& pose = *output.m_HumanPoseOutput;
    memory.m_Pivot = lerp(pose.m_GoalArray[0].m_X.t, pose.m_GoalArray[1].m_X.t, memory.m_PivotWeight);
    // Repeats the scaled step of EvaluateAvatarX on a copy; the avatar's position in the memory
    // does not change here.
    math::xform delta = mo->m_DX;
    delta.t = delta.t * constant.m_Human->m_Scale;
    workspace.m_PredictedAvatarX = math::xformMul(memory.m_AvatarX, delta);
}

// Advances the controller's state machines by the frame's time. Their results land in the
// controller workspace, where EvaluateAvatarLayers finds the states and clip weights, so this runs
// before it.
void EvaluateAvatarSM(const AvatarConstant*, const AvatarInput& input, AvatarOutput&, AvatarMemory& memory,
                      AvatarWorkspace& workspace, const ControllerConstant* controller, const AnimationSet& set)
{
    ControllerMemory* cm = memory.m_ControllerMemory.Get();
    if (controller == nullptr || cm == nullptr || workspace.m_ControllerWorkspace == nullptr)
        return;
    workspace.m_IKOnFeetRequest = EvaluateControllerStateMachines(*controller, input.m_DeltaTime, input.m_LayerStateJumps,
                                                                  *cm, *workspace.m_ControllerWorkspace, set);
}

// Turns a state's normalized time into seconds within the clip. For a looping clip from 1 to 3
// seconds, time 2.3 with offset 0 gives 2 cycles and fraction 0.3, so 1.6 seconds; played in
// reverse the fraction becomes 0.7 and the time 2.4. Without looping, 2.3 is held at 1, the clip's
// end.
float ComputeClipTime(float normalizedTime, float startTime, float stopTime, float cycleOffset, bool loop,
                      bool reverse, float& normalizedOut, float& cyclesOut)
{
    const float sum = normalizedTime + cycleOffset;
    float whole = 0.0f;
    const float fraction = std::modf(sum, &whole);
    cyclesOut = whole;
    // The cycle offset moves looping clips only: the other branch uses the time without it.
    float t = loop ? fraction : std::fmin(std::fmax(normalizedTime, 0.0f), 1.0f);
    if (reverse)
        t = 1.0f - t;
    normalizedOut = t;
    return startTime + t * (stopTime - startTime);
}

namespace
{
// Null when the state has no blends or the motion set is out of range; both callers take that as a
// state without clips.
const statemachine::MotionSetBlend* StateBlend(const statemachine::StateResult& state, uint32_t motionSet,
                                               uint32_t motionSetCount)
{
    return state.m_MotionSetBlends != nullptr && motionSet < motionSetCount ? &state.m_MotionSetBlends[motionSet]
                                                                           : nullptr;
}

// EvaluateOneLayer asks this for both sides of a transition, to give a side full weight when the
// other has nothing to play.
bool HasClips(const statemachine::StateResult& state, uint32_t motionSet, uint32_t motionSetCount)
{
    const statemachine::MotionSetBlend* blend = StateBlend(state, motionSet, motionSetCount);
    return blend != nullptr && blend->m_Count > 0;
}
}

// Evaluates each clip of one state into its own blend slot: sample the curves, turn them into
// values, work out motion and pose, then make additive and looping clips relative. slotIndex is
// advanced per filled slot, so a second call for the next state goes on where the first stopped.
void EvaluateBlendNode(const ControllerBindingConstant& binding, const AvatarInput& input, uint32_t layerIndex,
                       bool additive, bool current, uint32_t& slotIndex, ControllerMemory& memory,
                       AvatarWorkspace& workspace, AvatarOutput* output, AnimationSetMemory& setMemory,
                       BlendingState<true>& slots, float stateWeight)
{
    (void)memory;
    const LayerConstant* layer = GetLayerConstant(*binding.m_Controller, layerIndex);
    ControllerWorkspace* cw = workspace.m_ControllerWorkspace;
    const AnimationSet* set = binding.m_AnimationSet;
    if (layer == nullptr || cw == nullptr || set == nullptr || layer->m_StateMachineIndex >= cw->m_StateMachineCount)
        return;
    const statemachine::StateMachineOutput* smOutput = cw->m_StateMachineOutputArray[layer->m_StateMachineIndex];
    const statemachine::StateResult& state = current ? smOutput->m_CurrentState : smOutput->m_NextState;
    const statemachine::MotionSetBlend* blend =
        StateBlend(state, layer->m_StateMachineMotionSetIndex, smOutput->m_MotionSetCount);
    if (blend == nullptr)
        return;
    ClipOutput* clipOutput = setMemory.m_ClipOutput;
    for (uint32_t c = 0; c < blend->m_Count; ++c)
    {
        const uint32_t clipIndex = blend->m_ClipIndex[c];
        // Slots are sized by the most clips a layer's states can list; one
        // more would write past them.
        if (clipIndex >= set->m_ClipCount || clipIndex >= setMemory.m_ClipCount || slotIndex >= slots.m_Size)
            continue;
        const AnimationSetClipEntry& entry = set->m_ClipEntries[clipIndex];
        const ClipMuscleConstant* cst = entry.m_ClipConstant;
        ClipMemory* clipMemory = setMemory.m_ClipMemory[clipIndex];
        if (cst == nullptr || clipMemory == nullptr || cst->m_Clip.IsNull() || clipOutput == nullptr)
            continue;
        // The index moves on only after a clip is complete, so a clip left out makes no gap and
        // the blend finds slots 0 to k − 1 filled.
        const uint32_t k = slotIndex;
        // The first slot of the first layer writes into the avatar's output directly;
        // EvaluateOneLayer hands the same output to the blend.
        ValueArray* values = output != nullptr && k == 0 ? output->m_DynamicValuesOutput : slots.m_DynamicValuesBlending[k];
        const bool reverse = blend->m_Reverse[c];
        float normalized = 0.0f, cycles = 0.0f;
        const float clipTime = ComputeClipTime(state.m_NormalizedTime, cst->m_StartTime, cst->m_StopTime,
                                               cst->m_CycleOffset + blend->m_CycleOffset[c], cst->m_LoopTime, reverse,
                                               normalized, cycles);
        const AvatarConstant* avatar = binding.m_Avatar;
        const bool human = avatar != nullptr && avatar->IsHuman();
        // Stays null for an avatar that moves by neither means, and all motion work below is then
        // left out.
        MotionOutput* motion = avatar != nullptr && (human || avatar->HasRootMotionBone()) &&
                                       slots.m_MotionBlending != nullptr
                                   ? slots.m_MotionBlending[k]
                                   : nullptr;
        human::HumanPose* pose = human && slots.m_HumanPoseBlending != nullptr ? slots.m_HumanPoseBlending[k] : nullptr;
        // A humanoid slot needs both its motion and its pose.
        if (human && (motion == nullptr || pose == nullptr))
            motion = nullptr;
        ClipMuscleInput muscleInput;
        muscleInput.m_Time = state.m_NormalizedTime;
        muscleInput.m_PreviousTime = state.m_PreviousNormalizedTime;
        muscleInput.m_TargetIndex = 0;
        muscleInput.m_TargetTime = 1.0f;
        muscleInput.m_Reverse = reverse;
        muscleInput.m_MirrorToggle = blend->m_Mirror != nullptr && blend->m_Mirror[c];
        muscleInput.m_ExtraCycleOffset = blend->m_CycleOffset[c];
        // Works out the clip's movement since the previous time. Humans and root-motion bones take
        // different paths to the same motion slot.
        if (motion != nullptr)
        {
            if (human)
                EvaluateClipMusclePrevTime(*cst, muscleInput, *motion, *clipMemory);
            else
                EvaluateClipRootMotionDeltaX(*cst, muscleInput, *motion, *clipMemory);
        }
        ClipInput clipInput;
        clipInput.m_Time = clipTime;
        // The output buffer is shared by all clips, so everything that needs these samples has to
        // read them before the next turn of the loop.
        EvaluateClip(*cst->m_Clip.Get(), clipInput, *clipMemory, *clipOutput);
        ValuesFromClip(*binding.m_DynamicValuesDefault, *cst, *clipOutput, entry.m_Bindings, set->m_IntegerRemapStride,
                       *values, *cw->m_ClipMask);
        // The clip mask is rewritten for each clip; the layer mask gathers the values any clip of
        // the layer animates.
        OrValueMask(cw->m_LayerMask, cw->m_ClipMask);
        const bool loopBlend = cst->m_LoopTime && cst->m_LoopBlend;
        // Only the additive subtraction and the loop blend use the clip's ends. They are fetched
        // here because ComputeRootMotion adjusts them together with the current values.
        if (additive || loopBlend)
            DeltasFromClip(*cst, entry.m_Bindings, *cw->m_ClipMask, *cw->m_StartValues, *cw->m_StopValues);
        if (motion != nullptr)
        {
            if (human)
            {
                // Clamped because it selects one of a fixed range of targets: 7 becomes 5 and −1
                // becomes 0.
                muscleInput.m_TargetIndex = std::clamp(input.m_MatchTargetGoal, 0, 5);
                muscleInput.m_TargetTime = input.m_MatchTargetTime;
                EvaluateClipMuscle(*cst, muscleInput, clipOutput->m_CurveValues, *motion, *pose, *clipMemory);
                if (additive && workspace.m_HumanPoseWs != nullptr)
                {
                    // An additive layer adds the clip's change from its
                    // first frame, and moves nothing by itself.
                    human::HumanPose& reference = *workspace.m_HumanPoseWs;
                    GetHumanPose(*cst, cst->m_ValueArrayDelta.Get(), reference);
                    // A mirrored clip needs a mirrored reference, or the difference would compare
                    // opposite sides of the body.
                    if (cst->m_Mirror)
                        human::HumanPoseMirror(reference, reference);
                    // Puts the motion back into the pose's root before the subtraction, so the
                    // difference includes how far the body has travelled.
                    pose->m_RootX = math::xformMul(motion->m_MotionX, pose->m_RootX);
                    human::HumanPoseSub(*pose, *pose, reference);
                    // An additive layer passes on no limb goals of its own.
                    for (human::HumanGoal& goal : pose->m_GoalArray)
                        goal.m_X = math::xform();
                    MotionOutputClear(motion);
                }
            }
            else if (additive)
                MotionOutputClear(motion);
            else
                ComputeRootMotion(binding, *motion, *values, workspace);
            // A clip that animates the gravity weight decides it by its curve; the mask tells
            // whether it does, as an unanimated value would hold just the default. Otherwise the
            // clip's vertical setting gives 1 or 0.
            const int32_t gravity = set->m_GravityWeightIndex;
            if (gravity >= 0 && uint32_t(gravity) < values->m_FloatValues.count &&
                uint32_t(gravity) < cw->m_ClipMask->m_FloatValues.count && cw->m_ClipMask->m_FloatValues[uint32_t(gravity)])
                motion->m_GravityWeight = values->m_FloatValues[uint32_t(gravity)];
            else
                motion->m_GravityWeight = cst->m_LoopBlendPositionY ? 1.0f : 0.0f;
        }
        // Leaves the change since the first frame: a float of 5 that started at 3 becomes 2. It
        // follows ComputeRootMotion, so both sides have had the motion removed.
        if (additive)
            ValueArraySub(*cw->m_StartValues, *values, cw->m_ClipMask);
        // Works with the clip's ends and the normalized place between them, so it needs the same
        // normalized time the samples were taken at.
        if (loopBlend)
            ValueArrayLoop(*cw->m_StartValues, *cw->m_StopValues, *values, normalized, *cw->m_ClipMask);

        // A clip with weight 0.5 in a state with weight 0.6 counts 0.3.
        const float weight = blend->m_Weight[c] * stateWeight;
        slots.m_BlendFactor[k] = weight;
        // When the list is full, a clip goes unrecorded but is still blended.
        if (cw->m_EvaluatedClipCount < cw->m_EvaluatedClipCapacity)
        {
            float previousNormalized = 0.0f, previousCycles = 0.0f;
            EvaluatedClipInfo& info = cw->m_EvaluatedClips[cw->m_EvaluatedClipCount++];
            info.m_ClipID = entry.m_ClipListIndex;
            info.m_LayerIndex = int32_t(layerIndex);
            info.m_Weight = weight;
            info.m_PreviousTime = ComputeClipTime(state.m_PreviousNormalizedTime, cst->m_StartTime, cst->m_StopTime,
                                                  cst->m_CycleOffset, cst->m_LoopTime, reverse, previousNormalized,
                                                  previousCycles);
            info.m_Time = clipTime;
            info.m_Reverse = reverse;
        }
        ++slotIndex;
    }
}

namespace
{
// The fastest the feet of the evaluated clips move this frame: each foot
// goal after the clip's frame delta against where it stood before.
void AccumulateFeetSpeed(const MotionOutput& motion, const human::HumanPose& pose, float dt, math::float4& speed)
{
    // Divides by dt, so the caller makes sure it is not 0.
    const math::xform* previous[2] = {&motion.m_PrevLeftFootX, &motion.m_PrevRightFootX};
    float lanes[4] = {speed.x, speed.y, speed.z, speed.w};
    for (int foot = 0; foot < 2; ++foot)
    {
        // The frame's delta brings the present goal into the space of the earlier foot place, so
        // both can be compared: from 0 to 0.1 in 0.05 seconds is a speed of 2.
        const math::xform current = math::xformMul(motion.m_DX, pose.m_GoalArray[foot].m_X);
        const float linear = Length3(current.t - previous[foot]->t) / dt;
        const float angular = RotationAngle(math::quatMul(math::quatConj(previous[foot]->q), current.q)) / dt;
        // Lanes 0 and 1 hold the left foot's linear and angular speed, lanes 2 and 3 the right
        // foot's. Keeping the larger value makes the result independent of the order of clips and
        // layers.
        lanes[2 * foot] = std::fmax(lanes[2 * foot], linear);
        lanes[2 * foot + 1] = std::fmax(lanes[2 * foot + 1], angular);
    }
    speed = math::float4(lanes[0], lanes[1], lanes[2], lanes[3]);
}
}

// Fills the blend slots from the layer's current and next state and blends them into the layer's
// result. Returns the number of slots used. written tells the caller whether the values already
// went into the output; if not, they still have to be added from the layer's blending state.
uint32_t EvaluateOneLayer(const ControllerBindingConstant& binding, const AvatarInput& input, uint32_t layerIndex,
                          BlendingState<false>& layerState, AvatarMemory& memory, AvatarWorkspace& workspace,
                          AvatarOutput* output, AnimationSetMemory& setMemory, bool& written)
{
    written = false;
    ControllerMemory* cm = memory.m_ControllerMemory.Get();
    ControllerWorkspace* cw = workspace.m_ControllerWorkspace;
    const LayerConstant* layer = binding.m_Controller != nullptr ? GetLayerConstant(*binding.m_Controller, layerIndex)
                                                                 : nullptr;
    if (cm == nullptr || cw == nullptr || layer == nullptr || cw->m_BlendingState == nullptr ||
        layer->m_StateMachineIndex >= cw->m_StateMachineCount || layer->m_StateMachineIndex >= cm->m_StateMachineCount ||
        layerIndex >= cm->m_LayerCount)
        return 0;
    const uint32_t motionSet = layer->m_StateMachineMotionSetIndex;
    const bool additive = layer->m_LayerBlendingMode == kLayerBlendingModeAdditive;
    const statemachine::StateMachineMemory* sm = cm->m_StateMachineMemory.Get()[layer->m_StateMachineIndex].Get();
    const statemachine::StateMachineOutput* o = cw->m_StateMachineOutputArray[layer->m_StateMachineIndex];
    // Holds the layer's last blended result while a transition runs; if that transition is
    // interrupted, the new one starts from there.
    BlendingState<false>& interrupted = cm->m_InteruptedTransitionsBlendingStateArray.Get()[layerIndex];
    BlendingState<true>& slots = *cw->m_BlendingState;
    const float f = o->m_BlendFactor;
    uint32_t k = 0;
    const bool human = binding.m_Avatar != nullptr && binding.m_Avatar->IsHuman();
    const bool motionFlag = binding.m_Avatar != nullptr && !human && binding.m_Avatar->HasRootMotionBone();
    const bool motionNeeded = (motionFlag || human) && slots.m_MotionBlending != nullptr;
    const bool poseNeeded = human && slots.m_HumanPoseBlending != nullptr;

    // Cleared here because the clips only ever add to it.
    SetValueMask(cw->m_LayerMask, false);
    if (sm->m_InInterruptedTransition)
    {
        if (slots.m_Size > 0)
        {
            // The stored blend stands in for the current state and fades out as the next state
            // fades in: at a factor of 0.3 it counts 0.7.
            slots.m_BlendFactor[0] = 1.0f - f;
            // Slot 0 of the first layer is the output itself, as for a clip:
            // the blend reads it from there.
            ValueArray* first = output != nullptr ? output->m_DynamicValuesOutput : slots.m_DynamicValuesBlending[0];
            ValueArrayCopy(interrupted.m_DynamicValuesBlending.Get(), first);
            CopyValueMask(cw->m_ClipMask, interrupted.m_DynamicValuesBlendingMask.Get());
            if (motionNeeded && !interrupted.m_MotionBlending.IsNull())
                MotionOutputCopy(slots.m_MotionBlending[0], interrupted.m_MotionBlending.Get(), motionFlag, human,
                                 layer->m_BodyMask);
            if (poseNeeded && !interrupted.m_HumanPoseBlending.IsNull())
                human::HumanPoseCopy(*slots.m_HumanPoseBlending[0], *interrupted.m_HumanPoseBlending, false);
            k = 1;
        }
    }
    else
    {
        // If the next state has no clips, the current one counts fully instead of fading towards
        // nothing.
        const float weight = HasClips(o->m_NextState, motionSet, o->m_MotionSetCount) ? 1.0f - f : 1.0f;
        EvaluateBlendNode(binding, input, layerIndex, additive, true, k, *cm, workspace, output, setMemory, slots,
                          weight);
    }
    // The counterpart for the next state: alone it takes full weight. In an interrupted transition
    // the stored blend is the other side, so the plain factor holds.
    const float nextWeight =
        !sm->m_InInterruptedTransition && !HasClips(o->m_CurrentState, motionSet, o->m_MotionSetCount) ? 1.0f : f;
    // k still counts the slots filled above, so the next state's clips are placed behind them.
    EvaluateBlendNode(binding, input, layerIndex, additive, false, k, *cm, workspace, output, setMemory, slots,
                      nextWeight);

    // Only during a transition is the blended result also stored in the memory, to be at hand if
    // the next frame interrupts it.
    const bool inTransition = sm->m_InTransition;
    written = BlendDynamicStates(binding.m_DynamicValuesDefault, cw->m_LayerMask, slots.m_DynamicValuesBlending,
                                 slots.m_BlendFactor, k, layerState.m_DynamicValuesBlending.Get(),
                                 inTransition ? interrupted.m_DynamicValuesBlending.Get() : nullptr,
                                 inTransition ? interrupted.m_DynamicValuesBlendingMask.Get() : nullptr,
                                 output != nullptr ? output->m_DynamicValuesOutput : nullptr, additive);
    if (motionNeeded && !layerState.m_MotionBlending.IsNull())
        BlendMotionStates(slots.m_MotionBlending, slots.m_BlendFactor, k, layerState.m_MotionBlending.Get(),
                          inTransition ? interrupted.m_MotionBlending.Get() : nullptr, motionFlag, human,
                          layer->m_BodyMask);
    if (poseNeeded && !layerState.m_HumanPoseBlending.IsNull())
    {
        BlendHumanStates(slots.m_HumanPoseBlending, slots.m_BlendFactor, k, layerState.m_HumanPoseBlending.Get(),
                         inTransition ? interrupted.m_HumanPoseBlending.Get() : nullptr);
        // Without time passing there is no speed to measure. Each slot filled this frame is looked
        // at, whatever its weight.
        if (input.m_DeltaTime != 0.0f && slots.m_MotionBlending != nullptr)
            for (uint32_t j = 0; j < k; ++j)
                AccumulateFeetSpeed(*slots.m_MotionBlending[j], *slots.m_HumanPoseBlending[j], input.m_DeltaTime,
                                    workspace.m_FeetSpeed);
    }
    return k;
}

// Combines all layers into the avatar's values, motion and human pose. The first layer lays the
// base, and later ones are added by weight and body mask. Values no layer animated get their
// defaults at the end, so the output is complete even if nothing played.
void EvaluateAvatarLayers(const ControllerBindingConstant& binding, const AvatarInput& input, AvatarOutput& output,
                          AvatarMemory& memory, AvatarWorkspace& workspace, AnimationSetMemory& setMemory)
{
    ControllerWorkspace* cw = workspace.m_ControllerWorkspace;
    ControllerMemory* cm = memory.m_ControllerMemory.Get();
    const ControllerConstant* controller = binding.m_Controller;
    const AnimationSet* set = binding.m_AnimationSet;
    if (cw == nullptr || output.m_DynamicValuesOutput == nullptr)
        return;
    // Marks every value as still in need of its default.
    SetValueMask(cw->m_DefaultFillMask, true);
    cw->m_EvaluatedClipCount = 0;
    const AvatarConstant* avatar = binding.m_Avatar;
    const bool rootMotionBone = avatar != nullptr && avatar->HasRootMotionBone();
    const bool human = avatar != nullptr && avatar->IsHuman();
    MotionOutput* motion = rootMotionBone || human ? output.m_MotionOutput : nullptr;
    if (motion != nullptr)
        MotionOutputClear(motion);
    // AccumulateFeetSpeed keeps maxima over all layers, so last frame's speeds have to go first.
    if (human)
        workspace.m_FeetSpeed = math::float4(0, 0, 0, 0);
    if (controller != nullptr && cm != nullptr && !cm->m_StateMachineMemory.IsNull() && set != nullptr)
    {
        for (uint32_t i = 0; i < controller->m_LayerCount; ++i)
        {
            const LayerConstant* layer = GetLayerConstant(*controller, i);
            if (layer == nullptr || layer->m_StateMachineIndex >= cm->m_StateMachineCount || i >= cm->m_LayerCount)
                continue;
            // The first layer always counts fully; its stored weight is not read.
            float weight = 1.0f;
            if (i > 0)
            {
                const statemachine::StateMachineMemory* sm =
                    cm->m_StateMachineMemory.Get()[layer->m_StateMachineIndex].Get();
                const uint32_t m = layer->m_StateMachineMotionSetIndex;
                const float autoWeight =
                    m < sm->m_MotionSetCount && !sm->m_MotionSetAutoWeightArray.IsNull()
                        ? sm->m_MotionSetAutoWeightArray.Get()[m]
                        : 0.0f;
                // The layer's set weight is multiplied by the one its state machine worked out:
                // 0.8 and 0.5 give 0.4. A motion set without such a weight gives 0, which mutes
                // the layer.
                weight = cm->m_LayerWeights.Get()[i] * autoWeight;
            }
            const bool additive = layer->m_LayerBlendingMode == kLayerBlendingModeAdditive;
            bool written = false;
            // Only the first layer is given the output, since its values may be written there
            // directly; a later layer doing so would wipe out those below it.
            const uint32_t produced = EvaluateOneLayer(binding, input, i, cw->m_LayerBlendingState, memory, workspace,
                                                       i == 0 ? &output : nullptr, setMemory, written);
            // Cuts the values the clips animated down to those this layer may touch, before the
            // mask is used for adding or filling.
            if (set->m_LayerValueMasks != nullptr && i < set->m_LayerCount)
                AndValueMask(cw->m_LayerMask, set->m_LayerValueMasks[i]);
            if (!written)
                ValueArrayAdd(binding.m_DynamicValuesDefault, cw->m_LayerBlendingState.m_DynamicValuesBlending.Get(),
                              cw->m_LayerMask, weight, additive, output.m_DynamicValuesOutput, cw->m_DefaultFillMask);
            else
            {
                // The blend already wrote the output, so only the fill mask is set, as the
                // opposite of the layer mask: animated, not, animated leaves just the middle value
                // to be filled.
                CopyValueMask(cw->m_DefaultFillMask, cw->m_LayerMask);
                InvertValueMask(cw->m_DefaultFillMask);
            }
            if (motion != nullptr)
            {
                // A first layer without clips leaves no motion, so the output is cleared instead
                // of being fed from the layer's state.
                if (i == 0 && produced == 0)
                    MotionOutputClear(motion);
                else if (!cw->m_LayerBlendingState.m_MotionBlending.IsNull())
                {
                    // For a root-motion bone each layer is marked on whether it takes part in the
                    // motion; without marks none does.
                    const bool inLayer = rootMotionBone && binding.m_RootMotionLayerMask != nullptr &&
                                         binding.m_RootMotionLayerMask[i];
                    AddMotionLayer(cw->m_LayerBlendingState.m_MotionBlending.Get(), i, weight, additive, motion,
                                   inLayer, human, layer->m_BodyMask);
                }
            }
            if (human && output.m_HumanPoseOutput != nullptr && output.m_HumanPoseBaseOutput != nullptr)
            {
                // As with the motion: a base layer that played nothing gives an empty pose, in the
                // base output as well as in the blended one.
                if (i == 0 && produced == 0)
                {
                    human::HumanPoseClear(*output.m_HumanPoseOutput);
                    human::HumanPoseClear(*output.m_HumanPoseBaseOutput);
                }
                else if (!cw->m_LayerBlendingState.m_HumanPoseBlending.IsNull())
                    AddHumanLayer(avatar->m_Human.Get(), cw->m_LayerBlendingState.m_HumanPoseBlending.Get(),
                                  layer->m_BodyMask, i, weight, additive, output.m_HumanPoseOutput,
                                  output.m_HumanPoseBaseOutput);
            }
        }
        // Only the values still marked are filled, so this has to wait until every layer has had
        // its turn.
        ValueArrayCopy(binding.m_DynamicValuesDefault, output.m_DynamicValuesOutput, cw->m_DefaultFillMask);
        // Hands animated values on to the controller parameters bound to them; index −1, which
        // CreateAnimationSet sets, means unbound. It follows the filling, so a bound parameter
        // also gets a default that was filled in.
        ValueArrayCopy(binding.m_DynamicValuesConstant, output.m_DynamicValuesOutput, controller->m_Values.Get(),
                       cm->m_Values.Get(), set->m_ParameterValueIndex);
    }
    // Runs last because it corrects the final motion and reads the final foot goals.
    if (human)
        UpdateFeetPivot(*avatar, input, output, memory, workspace);
}
}
}
