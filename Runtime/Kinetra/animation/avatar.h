// A character's blocks for controller evaluation (what the caller sets per
// frame, what persists, the scratch and the results), the binding of a
// controller to it, and the evaluation of one controller layer from the
// clips its state machine plays.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/animation/animationset.h"
#include "Runtime/Kinetra/animation/controller.h"
#include "Runtime/Kinetra/skeleton/skeleton.h"

namespace Kinetra
{
namespace animation
{
struct AvatarConstant
{
    OffsetPtr<skeleton::Skeleton> m_AvatarSkeleton;
    OffsetPtr<skeleton::SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<skeleton::SkeletonPose> m_DefaultPose;
    uint32_t m_SkeletonNameIDCount = 0;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<human::Human> m_Human;
    uint32_t m_HumanSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray;
    uint32_t m_HumanSkeletonReverseIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionBoneIndex = -1;
    math::xform m_RootMotionBoneX;
    OffsetPtr<skeleton::Skeleton> m_RootMotionSkeleton;
    OffsetPtr<skeleton::SkeletonPose> m_RootMotionSkeletonPose;
    uint32_t m_RootMotionSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray;

    bool HasHuman() const { return !m_Human.IsNull(); }
    bool IsHuman() const
    {
        return HasHuman() && !m_Human->m_Skeleton.IsNull() && m_Human->m_Skeleton->m_Count > 0;
    }
    bool HasRootMotionBone() const { return m_RootMotionBoneIndex != -1; }

    // The old names of the avatar skeleton and its pose that readers of
    // older type trees accept.
    static void InitializeClass();
    static const char* GetTypeString() { return "AvatarConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TransferOffsetPtr(transfer, m_AvatarSkeleton, "m_AvatarSkeleton");
        TransferOffsetPtr(transfer, m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
        TransferOffsetPtr(transfer, m_DefaultPose, "m_DefaultPose");
        TransferBlobArray(transfer, m_SkeletonNameIDCount, m_SkeletonNameIDArray, "m_SkeletonNameIDArray");
        TransferOffsetPtr(transfer, m_Human, "m_Human");
        TransferBlobArray(transfer, m_HumanSkeletonIndexCount, m_HumanSkeletonIndexArray,
                          "m_HumanSkeletonIndexArray");
        TransferBlobArray(transfer, m_HumanSkeletonReverseIndexCount, m_HumanSkeletonReverseIndexArray,
                          "m_HumanSkeletonReverseIndexArray");
        transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
        transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
        TransferOffsetPtr(transfer, m_RootMotionSkeleton, "m_RootMotionSkeleton");
        TransferOffsetPtr(transfer, m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
        TransferBlobArray(transfer, m_RootMotionSkeletonIndexCount, m_RootMotionSkeletonIndexArray,
                          "m_RootMotionSkeletonIndexArray");
        transfer.Align();
    }
};

// Why a stored avatar constant cannot be evaluated: a damaged skeleton,
// pose or human, or a node map or root-motion bone naming a node the
// skeleton it maps into does not have. Null when it is sound.
const char* FindAvatarDamage(const AvatarConstant& constant);

// Per skeleton node, the position, rotation and scale values animating it.
struct SkeletonTQSMap
{
    int32_t m_TIndex = -1;
    int32_t m_QIndex = -1;
    int32_t m_SIndex = -1;
};

// Built by the engine for one controller on one character.
struct ControllerBindingConstant
{
    ValueArrayConstant* m_DynamicValuesConstant = nullptr;
    ValueArray* m_DynamicValuesDefault = nullptr;
    SkeletonTQSMap* m_SkeletonTQSMap = nullptr;
    bool* m_RootMotionLayerMask = nullptr;
    const AvatarConstant* m_Avatar = nullptr;
    const ControllerConstant* m_Controller = nullptr;
    AnimationSet* m_AnimationSet = nullptr;
};

struct AvatarInput
{
    statemachine::StateJumpRequest* m_LayerStateJumps = nullptr;
    float m_DeltaTime = 0.0f;
    int32_t m_MatchTargetGoal = -1;
    float m_MatchTargetTime = 1.0f;
    float m_FeetPivotBlend = 1.0f;
    bool m_FootStabilization = false;
    bool m_BodyFromAllLayers = false;
};

struct alignas(16) AvatarMemory
{
    OffsetPtr<ControllerMemory> m_ControllerMemory;
    math::xform m_AvatarX;
    math::xform m_LeftFootX;
    math::xform m_RightFootX;
    math::float4 m_Pivot = math::float4(0, 0, 0, 0);
    float m_PivotWeight = 0.5f;
    bool m_FirstEval = true;
    bool m_SkeletonPoseOutputReady = false;
};

struct alignas(16) AvatarWorkspace
{
    skeleton::SkeletonPose* m_HumanSkeletonPoseA = nullptr;
    skeleton::SkeletonPose* m_HumanSkeletonPoseB = nullptr;
    skeleton::SkeletonPose* m_HumanSkeletonPoseC = nullptr;
    skeleton::SkeletonPose* m_RootMotionPoseA = nullptr;
    skeleton::SkeletonPose* m_RootMotionPoseB = nullptr;
    human::HumanPose* m_HumanPoseWs = nullptr;
    ControllerWorkspace* m_ControllerWorkspace = nullptr;
    math::xform m_PredictedAvatarX;
    math::float4 m_FeetSpeed = math::float4(0, 0, 0, 0);
    bool m_IKOnFeetRequest = false;
};

struct AvatarOutput
{
    ValueArray* m_DynamicValuesOutput = nullptr;
    skeleton::SkeletonPose* m_SkeletonPoseOutput = nullptr;
    MotionOutput* m_MotionOutput = nullptr;
    human::HumanPose* m_HumanPoseBaseOutput = nullptr;
    human::HumanPose* m_HumanPoseOutput = nullptr;
};

// The constant points at what the caller built (null stays null) and owns
// only its index arrays: with a human, human-to-avatar node maps both
// ways; else with a root-motion bone, the bone chain's map.
AvatarConstant* CreateAvatarConstant(skeleton::Skeleton* avatarSkeleton, skeleton::SkeletonPose* avatarSkeletonPose,
                                     skeleton::SkeletonPose* defaultPose, human::Human* human,
                                     skeleton::Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                     const math::xform& rootMotionBoneX, memory::Allocator& alloc);
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& alloc);
AvatarInput* CreateAvatarInput(const AvatarConstant* constant, memory::Allocator& alloc);
// Frees the layers' jump requests too.
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& alloc);
AvatarMemory* CreateAvatarMemory(const AvatarConstant* constant, memory::Allocator& alloc);
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& alloc);
// Scratch poses for what the avatar has: three of the human skeleton and
// a scratch human pose, or two of a generic root-motion chain.
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* constant, memory::Allocator& alloc);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& alloc);
// writesExistingHierarchy: a generic character's values go straight to
// its transforms, so it needs no output pose.
AvatarOutput* CreateAvatarOutput(const AvatarConstant* constant, bool writesExistingHierarchy,
                                 memory::Allocator& alloc);
// Frees the output values too.
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& alloc);

// Every node's translation, rotation and scale from the values the map
// names, the default pose's where it names none; nodes whose skip entry
// is not −1 are left alone, and node 0 with skipRoot.
void SkeletonPoseFromValue(const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* defaultPose,
                           const ValueArray& values, const SkeletonTQSMap* map, skeleton::SkeletonPose* pose,
                           const int32_t* skip, bool skipRoot);
// Every node's transform into the values the map names.
void ValueFromSkeletonPose(const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* pose,
                           const SkeletonTQSMap* map, ValueArray& values);

// Chain forms over a root-motion chain: index maps a chain node onto its
// avatar node (avatarCount nodes), whose map entry and default pose are
// used. From start up to, not including, stop, parents first.
void SkeletonPoseFromValue(const skeleton::Skeleton* chain, const skeleton::SkeletonPose* defaultPose,
                           const ValueArray& values, const SkeletonTQSMap* map, const int32_t* index,
                           uint32_t avatarCount, skeleton::SkeletonPose* pose, int32_t start, int32_t stop);
void ValueFromSkeletonPose(const skeleton::Skeleton* chain, const skeleton::SkeletonPose* pose,
                           const SkeletonTQSMap* map, const int32_t* index, uint32_t avatarCount, ValueArray& values,
                           int32_t start, int32_t stop);

// Keeps a generic avatar's root-motion bone where it stands in space while
// the chain's root moves by motion: the bone's values become its local
// transform under the moved parents.
void AdjustPoseForMotion(const ControllerBindingConstant& binding, const math::xform& motion, ValueArray& values,
                         skeleton::SkeletonPose& poseA, skeleton::SkeletonPose& poseB);
// One clip's root motion taken out of its bone: for the start, stop and
// sampled values.
void ComputeRootMotion(const ControllerBindingConstant& binding, const MotionOutput& motion, ValueArray& values,
                       AvatarWorkspace& workspace);
// Advances the character's root by the frame's blended delta (its
// translation scaled by a human's scale).
void EvaluateAvatarX(const AvatarConstant* constant, const AvatarInput& input, AvatarOutput& output,
                     AvatarMemory& memory, AvatarWorkspace& workspace);

// A human avatar's last steps. Retarget: the layers' human pose onto the
// human skeleton's scratch pose A through the root (the full pose's goals
// and muscles too with two layers or more), then the feet goals when a
// state asks for IK on feet. IK: the full-body solve when any look-at or
// goal weight is set, the feet after it kept, every IK weight cleared for
// the next frame. End: twist spread along the limbs and the human
// skeleton's pose written into the avatar's output pose below the root.
void EvaluateAvatarRetarget(const AvatarConstant* constant, const AvatarInput& input, AvatarOutput& output,
                            AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller);
void EvaluateAvatarIK(const AvatarConstant* constant, const AvatarInput& input, AvatarOutput& output,
                      AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller);
void EvaluateAvatarEnd(const AvatarConstant* constant, const AvatarInput& input, AvatarOutput& output,
                       AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller);
// A human avatar's frame delta corrected by how far the feet pivot moved
// (not on the first evaluation), the new pivot between the feet goals,
// weighted toward the slower foot, and the root predicted for the frame.
void UpdateFeetPivot(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output,
                     AvatarMemory& memory, AvatarWorkspace& workspace);

// Switches a foot's IK goal on (left: goal 0, else goal 1); with foot
// stabilization past the first evaluation the goal slides from where the
// foot stood only as fast as the foot and the root move (not at all when
// nearly still, or without a time step), and the memory keeps it; then
// the goal moves sideways by the human's feet spacing.
void SetIKOnFeet(bool left, const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                 AvatarWorkspace& workspace, AvatarOutput& output);

// The frame's state-machine step of the character's controller; the
// workspace remembers whether a state asks for IK on feet.
void EvaluateAvatarSM(const AvatarConstant* constant, const AvatarInput& input, AvatarOutput& output,
                      AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller,
                      const AnimationSet& set);

// The clips of the current (or next) state of a layer's state machine,
// for the layer's motion set, each into blend slot slotIndex onwards (the
// first layer's first slot is the character's output itself): sampled at
// the state's time, read as values, made relative to their first frame on
// an additive layer, loop-corrected where the clip blends its loop, and
// weighted by the state weight. Every evaluated clip is recorded in the
// workspace. A humanoid clip's pose and root motion go into the slot's
// human pose and motion output (an additive layer's as the change from
// the clip's first frame, without root motion); a generic root-motion
// bone's clip motion into the slot's motion output.
void EvaluateBlendNode(const ControllerBindingConstant& binding, const AvatarInput& input, uint32_t layerIndex,
                       bool additive, bool current, uint32_t& slotIndex, ControllerMemory& memory,
                       AvatarWorkspace& workspace, AvatarOutput* output, AnimationSetMemory& setMemory,
                       BlendingState<true>& slots, float stateWeight);

// One layer's values from the clips its state machine plays: the frozen
// result of an interrupted transition or the current state, then the next
// state, blended into the layer state (written reports the first layer's
// single full clip already sitting in the output). Returns the slots
// filled; the workspace's layer mask holds the values any of them animate.
// A humanoid layer's motion and pose are blended the same way, and the
// workspace keeps the fastest foot of its clips for a non-zero time step.
uint32_t EvaluateOneLayer(const ControllerBindingConstant& binding, const AvatarInput& input, uint32_t layerIndex,
                          BlendingState<false>& layerState, AvatarMemory& memory, AvatarWorkspace& workspace,
                          AvatarOutput* output, AnimationSetMemory& setMemory, bool& written);

// The values of every layer of the controller composed into the output:
// the first layer whole, later ones over or onto it by their weights (and
// a synced layer's machine's automatic weight); values no layer animates
// take the defaults, and animated values that are controller parameters
// are copied back into them. The root motion (of a human or of a generic
// root-motion bone) and a human's poses (all layers, and those that drive
// the body) are composed the same way under each layer's body mask.
void EvaluateAvatarLayers(const ControllerBindingConstant& binding, const AvatarInput& input, AvatarOutput& output,
                          AvatarMemory& memory, AvatarWorkspace& workspace, AnimationSetMemory& setMemory);
}
}
