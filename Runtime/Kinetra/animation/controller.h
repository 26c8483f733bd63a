// The controller constant: its layers (each playing one state machine, or
// one motion set of a shared one), the state machines and the parameters
// with their defaults, as stored in a controller asset; and the check a
// stored constant passes before anything evaluates it.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/animation/motionoutput.h"
#include "Runtime/Kinetra/generic/offsetptr.h"
#include "Runtime/Kinetra/generic/valuearray.h"
#include "Runtime/Kinetra/human/human.h"
#include "Runtime/Kinetra/statemachine/statemachine.h"

namespace Kinetra
{
namespace skeleton
{
struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0.0f;

    static const char* GetTypeString() { return "SkeletonMaskElement"; }
    static constexpr bool kTransferAsPlainData = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PathHash, "m_PathHash");
        transfer.Transfer(m_Weight, "m_Weight");
    }
};

struct SkeletonMask
{
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonMaskElement> m_Data;

    static const char* GetTypeString() { return "SkeletonMask"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_Count, m_Data, "m_Data");
    }
};
}

namespace animation
{
enum LayerBlendingMode : int32_t
{
    kLayerBlendingModeOverride = 0,
    kLayerBlendingModeAdditive = 1,
};

struct LayerConstant
{
    // −1: the layer plays nothing.
    uint32_t m_StateMachineIndex = 0;
    uint32_t m_StateMachineMotionSetIndex = 0;
    human::HumanPoseMask m_BodyMask;
    OffsetPtr<skeleton::SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding = 0;
    int32_t m_LayerBlendingMode = kLayerBlendingModeOverride;
    float m_DefaultWeight = 0.0f;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;

    static const char* GetTypeString() { return "LayerConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
        transfer.Transfer(m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
        transfer.Transfer(m_BodyMask, "m_BodyMask");
        TransferOffsetPtr(transfer, m_SkeletonMask, "m_SkeletonMask");
        transfer.Transfer(m_Binding, "m_Binding");
        transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
        transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
        transfer.Transfer(m_IKPass, "m_IKPass");
        transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
        transfer.Align();
    }
};

struct ControllerConstant
{
    uint32_t m_LayerCount = 0;
    OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<statemachine::StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;

    // The old names of the layer list and of a state's path id that
    // readers of older type trees accept.
    static void InitializeClass();
    static const char* GetTypeString() { return "ControllerConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, m_LayerCount, m_LayerArray, "m_LayerArray");
        TransferOffsetPtrArray(transfer, m_StateMachineCount, m_StateMachineArray, "m_StateMachineArray");
        TransferOffsetPtr(transfer, m_Values, "m_Values");
        TransferOffsetPtr(transfer, m_DefaultValues, "m_DefaultValues");
    }
};

inline const LayerConstant* GetLayerConstant(const ControllerConstant& controller, uint32_t index)
{
    return index < controller.m_LayerCount && !controller.m_LayerArray.IsNull()
               ? controller.m_LayerArray.Get()[index].Get()
               : nullptr;
}

inline const statemachine::StateMachineConstant* GetStateMachineConstant(const ControllerConstant& controller,
                                                                         uint32_t index)
{
    return index < controller.m_StateMachineCount && !controller.m_StateMachineArray.IsNull()
               ? controller.m_StateMachineArray.Get()[index].Get()
               : nullptr;
}

struct AnimationSet;

// One result of a layer (values, motion and pose), or with kArray one per
// blend slot. The per-slot objects are created by the caller.
template <bool kArray>
struct BlendingState;

template <>
struct BlendingState<false>
{
    OffsetPtr<ValueArray> m_DynamicValuesBlending;
    OffsetPtr<ValueArrayMask> m_DynamicValuesBlendingMask;
    OffsetPtr<MotionOutput> m_MotionBlending;
    OffsetPtr<human::HumanPose> m_HumanPoseBlending;
    float m_BlendFactor = 0.0f;
};

template <>
struct BlendingState<true>
{
    ValueArray** m_DynamicValuesBlending = nullptr;
    MotionOutput** m_MotionBlending = nullptr;
    human::HumanPose** m_HumanPoseBlending = nullptr;
    float* m_BlendFactor = nullptr;
    uint32_t m_Size = 0;
};

struct EvaluatedClipInfo
{
    int32_t m_ClipID = -1;
    int32_t m_LayerIndex = -1;
    float m_Weight = 0.0f;
    float m_PreviousTime = 0.0f;
    float m_Time = 0.0f;
    bool m_Reverse = false;
};

// What a controller carries from frame to frame.
struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<statemachine::StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    OffsetPtr<BlendingState<false>> m_InteruptedTransitionsBlendingStateArray;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
};

// Scratch of one evaluation, all of it created up front.
struct ControllerWorkspace
{
    statemachine::StateMachineWorkspace** m_StateMachineWorkspaceArray = nullptr;
    statemachine::StateMachineOutput** m_StateMachineOutputArray = nullptr;
    uint32_t m_StateMachineCount = 0;
    float* m_MotionSetTimingWeights = nullptr;
    uint32_t m_MotionSetCount = 0;
    BlendingState<true>* m_BlendingState = nullptr;
    BlendingState<false> m_LayerBlendingState;
    uint32_t m_EvaluatedClipCount = 0;
    uint32_t m_EvaluatedClipCapacity = 0;
    EvaluatedClipInfo* m_EvaluatedClips = nullptr;
    ValueArray* m_StartValues = nullptr;
    ValueArray* m_StopValues = nullptr;
    ValueArrayMask* m_ClipMask = nullptr;
    ValueArrayMask* m_LayerMask = nullptr;
    ValueArrayMask* m_DefaultFillMask = nullptr;
    bool* m_TriggerResetFlags = nullptr;
    bool m_IKAndEndPending = false;
    bool m_WritePending = false;
};

// human: the avatar is humanoid (a motion output and a human pose per
// result); rootMotion: it has a root-motion bone (a motion output alone).
// values is the constant of the animated values.
ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, bool human, bool rootMotion,
                                         const ValueArrayConstant* values, memory::Allocator& alloc);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& alloc);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, bool human, bool rootMotion,
                                               const AnimationSet& set, const ValueArrayConstant* values,
                                               memory::Allocator& alloc);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& alloc);
BlendingState<true>* CreateBlendingState(uint32_t count, bool motion, bool human, memory::Allocator& alloc);
void DestroyBlendingState(BlendingState<true>* state, memory::Allocator& alloc);

// The state-machine step of a frame: every state machine once, in index
// order, with the timing weights and jump request of the layers playing
// it; triggers consumed by completed transitions are reset after all ran.
// jumps holds one request per layer. Returns whether a state asks for IK
// on feet.
bool EvaluateControllerStateMachines(const ControllerConstant& controller, float deltaTime,
                                     statemachine::StateJumpRequest* jumps, ControllerMemory& memory,
                                     ControllerWorkspace& workspace, const AnimationSet& set);

// The values of a layer from its filled blend slots: the defaults when none
// is filled; one slot of weight 1 on the first layer was written straight
// into the avatar's output (returns true); otherwise a blend, additive
// layers without the defaults. A layer in transition refreshes its
// interrupted-transition values and mask.
bool BlendDynamicStates(const ValueArray* defaults, const ValueArrayMask* mask, ValueArray** slots,
                        const float* weights, uint32_t count, ValueArray* layer, ValueArray* interruptedValues,
                        ValueArrayMask* interruptedMask, ValueArray* avatarOutput, bool additive);

// The root motion of a layer from its filled blend slots (one slot of
// weight 1 is copied as it is); a layer in transition also refreshes its
// interrupted-transition result.
void BlendMotionStates(MotionOutput* const* slots, const float* weights, uint32_t count, MotionOutput* layer,
                       MotionOutput* interrupted, bool motion, bool human, const human::HumanPoseMask& mask);
// Composes a layer's root motion into the avatar's: layer 0 whole, later
// layers of positive weight over or onto it.
void AddMotionLayer(const MotionOutput* layer, uint32_t layerIndex, float weight, bool additive, MotionOutput* avatar,
                    bool motion, bool human, const human::HumanPoseMask& mask);

// The human pose of a layer from its filled blend slots, as for motion.
void BlendHumanStates(human::HumanPose* const* slots, const float* weights, uint32_t count, human::HumanPose* layer,
                      human::HumanPose* interrupted);
// Composes a layer's pose into the full pose (and into the base pose when
// the layer moves the root); layer 0 is copied through its mask, and a
// later layer moves a hand only when the human has it.
void AddHumanLayer(const human::Human* human, const human::HumanPose* layer, const human::HumanPoseMask& mask,
                   uint32_t layerIndex, float weight, bool additive, human::HumanPose* full, human::HumanPose* base);

// What is wrong with a stored constant that evaluation would trip over
// (an index outside its array, counts that disagree, a number that would
// stall a state machine), or null when nothing is. clipCount is the length
// of the controller's clip list that leaf slots index.
const char* FindControllerDamage(const ControllerConstant& controller, uint32_t clipCount);
}
}
