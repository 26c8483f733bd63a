// State machines: the states a controller layer plays (one blend tree per
// motion set), the transitions between them on parameter conditions and
// exit times, with their blend over a duration and their interruption by
// transitions of higher priority; the per-instance memory, workspace and
// output, and one evaluation step.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/animation/blendtree.h"
#include "Runtime/Kinetra/generic/offsetptr.h"
#include "Runtime/Kinetra/generic/valuearray.h"

namespace Kinetra
{
namespace animation
{
struct AnimationSet;
}

namespace statemachine
{
// The numbers are explicit because ConditionConstant stores the mode as a plain number and
// transfers it. Renumbering an entry would change the meaning of conditions already stored. No
// mode has the value 0.
enum ConditionMode : uint32_t
{
    kConditionModeIf = 1,
    kConditionModeIfNot = 2,
    kConditionModeGreater = 3,
    kConditionModeLess = 4,
    kConditionModeExitTime = 5,
    kConditionModeEquals = 6,
    kConditionModeNotEqual = 7,
};

// Transition ids: a transition of the current state below this, an
// any-state transition from it, a jump requested from outside.
enum : uint32_t
{
    kAnyStateTransitionBase = 20000,
    kJumpTransitionId = 30000,
};

struct ConditionConstant
{
    // Held as uint32_t rather than as the enum, so loaded data can carry a number that matches no
    // ConditionMode. Code that switches on it has to allow for that.
    uint32_t m_ConditionMode = kConditionModeIf;
    uint32_t m_EventID = 0;
    float m_EventThreshold = 0.0f;
    float m_ExitTime = 0.0f;

    static const char* GetTypeString() { return "ConditionConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ConditionMode, "m_ConditionMode");
        transfer.Transfer(m_EventID, "m_EventID");
        transfer.Transfer(m_EventThreshold, "m_EventThreshold");
        transfer.Transfer(m_ExitTime, "m_ExitTime");
    }
};

// The conditions hang off the transition through two levels of offset pointers, and
// m_ConditionConstantCount is the only record of how many there are. Count and array have to
// change together.
struct TransitionConstant
{
    uint32_t m_ConditionConstantCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    uint32_t m_DestinationState = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    bool m_Atomic = true;
    bool m_CanTransitionToSelf = false;

    static const char* GetTypeString() { return "TransitionConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, m_ConditionConstantCount, m_ConditionConstantArray, "m_ConditionConstantArray");
        transfer.Transfer(m_DestinationState, "m_DestinationState");
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_UserID, "m_UserID");
        transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
        transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
        transfer.Transfer(m_Atomic, "m_Atomic");
        transfer.Transfer(m_CanTransitionToSelf, "m_CanTransitionToSelf");
        // The bools are narrower than the fields before them, so the stream is brought back to its
        // alignment here, before whatever is transferred next. Leaving this out would shift
        // everything after it in a packed binary stream.
        transfer.Align();
    }
};

struct LeafInfoConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<uint32_t> m_IDArray;
    uint32_t m_IndexOffset = 0;

    static const char* GetTypeString() { return "LeafInfoConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The ids lie directly in the array, so this uses the blob helper. Arrays whose elements
        // are themselves offset pointers, such as the conditions of a transition, go through
        // TransferOffsetPtrArray instead. The helper has to match the field's type.
        TransferBlobArray(transfer, m_Count, m_IDArray, "m_IDArray");
        transfer.Transfer(m_IndexOffset, "m_IndexOffset");
    }
};

// m_BlendTreeConstantIndexArray and m_LeafInfoArray have one entry per
// motion set each; the two counts are kept apart so that a stored state
// whose counts differ is recognised as damaged.
struct StateConstant
{
    uint32_t m_TransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    // Maps a motion set to one of the state's blend trees, which have their own count in
    // m_BlendTreeCount. With three motion sets and two trees, the entries 0, 1, 0 let the first
    // and third set share tree 0. The entries are signed, so check both ends of the range before
    // indexing.
    uint32_t m_BlendTreeConstantIndexCount = 0;
    OffsetPtr<int32_t> m_BlendTreeConstantIndexArray;
    uint32_t m_LeafInfoCount = 0;
    OffsetPtr<LeafInfoConstant> m_LeafInfoArray;
    uint32_t m_BlendTreeCount = 0;
    OffsetPtr<OffsetPtr<animation::BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_TagID = 0;
    float m_Speed = 1.0f;
    float m_CycleOffset = 0.0f;
    bool m_IKOnFeet = true;
    bool m_Loop = false;
    bool m_Mirror = false;

    static const char* GetTypeString() { return "StateConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, m_TransitionConstantCount, m_TransitionConstantArray,
                               "m_TransitionConstantArray");
        TransferBlobArray(transfer, m_BlendTreeConstantIndexCount, m_BlendTreeConstantIndexArray,
                          "m_BlendTreeConstantIndexArray");
        TransferBlobArray(transfer, m_LeafInfoCount, m_LeafInfoArray, "m_LeafInfoArray");
        TransferOffsetPtrArray(transfer, m_BlendTreeCount, m_BlendTreeConstantArray, "m_BlendTreeConstantArray");
        transfer.Transfer(m_NameID, "m_NameID");
        transfer.Transfer(m_PathID, "m_PathID");
        transfer.Transfer(m_TagID, "m_TagID");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_IKOnFeet, "m_IKOnFeet");
        transfer.Transfer(m_Loop, "m_Loop");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Align();
    }
};

// The states and the any-state transitions are separate lists. An any-state transition belongs to
// no state, which is why GetTransitionConstant needs the machine as well as the state to resolve
// an id.
struct StateMachineConstant
{
    uint32_t m_StateConstantCount = 0;
    OffsetPtr<OffsetPtr<StateConstant>> m_StateConstantArray;
    uint32_t m_AnyStateTransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    uint32_t m_DefaultState = 0;
    uint32_t m_MotionSetCount = 0;

    static const char* GetTypeString() { return "StateMachineConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, m_StateConstantCount, m_StateConstantArray, "m_StateConstantArray");
        TransferOffsetPtrArray(transfer, m_AnyStateTransitionConstantCount, m_AnyStateTransitionConstantArray,
                               "m_AnyStateTransitionConstantArray");
        transfer.Transfer(m_DefaultState, "m_DefaultState");
        transfer.Transfer(m_MotionSetCount, "m_MotionSetCount");
    }
};

// The part of a machine that has to survive from one evaluation to the next, kept per instance so
// that many instances can share one constant. It has no Transfer method, unlike the constants
// above.
struct StateMachineMemory
{
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    // Zero is a real id, the first transition of the current state, so it can't be read as "no
    // transition"; m_InTransition tells that. Ids below kAnyStateTransitionBase also depend on
    // m_CurrentStateIndex: id 2 names a different transition once the current state changes.
    uint32_t m_TransitionId = 0;
    float m_CurrentStatePreviousTime = 0.0f;
    float m_NextStatePreviousTime = 0.0f;
    float m_CurrentStateDuration = 0.0f;
    float m_NextStateDuration = 0.0f;
    float m_ExitStateDuration = 0.0f;
    float m_TransitionTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_ActiveGotoState = false;
};

// One per layer; m_StateID 0 is no request.
struct StateJumpRequest
{
    // Since 0 means no request, a state whose id is 0 can't be asked for through this struct.
    uint32_t m_StateID = 0;
    float m_NormalizedTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionTime = 0.0f;
    float m_ExtraTime = 0.0f;
};

struct StateMachineInput
{
    float m_DeltaTime = 0.0f;
    const ValueArray* m_Values = nullptr;
    // One per motion set; null counts every motion set fully.
    const float* m_MotionSetTimingWeights = nullptr;
    // Not const, unlike the values and weights above, so an evaluation is able to change the
    // request it was handed.
    StateJumpRequest* m_StateJump = nullptr;
};

// The clips a state plays for one motion set, at most m_Capacity.
struct MotionSetBlend
{
    uint32_t m_Count = 0;
    uint32_t m_Capacity = 0;
    uint32_t* m_ClipIndex = nullptr;
    float* m_Weight = nullptr;
    bool* m_Reverse = nullptr;
    bool* m_Mirror = nullptr;
    float* m_CycleOffset = nullptr;
};

struct StateResult
{
    // An array without a length of its own; the number of motion sets is in StateMachineOutput.
    // Copying a StateResult copies only this pointer, so both copies then write to the same
    // blends.
    MotionSetBlend* m_MotionSetBlends = nullptr;
    float m_NormalizedTime = 0.0f;
    float m_PreviousNormalizedTime = 0.0f;
    bool m_IKOnFeet = false;
};

struct StateMachineOutput
{
    float m_BlendFactor = 0.0f;
    StateResult m_CurrentState;
    StateResult m_NextState;
    uint32_t m_MotionSetCount = 0;
};

struct StateOutput
{
    float m_Duration = 0.0f;
    // Points to a result held elsewhere, so the same evaluation code can fill either the current
    // or the next state of a StateMachineOutput.
    StateResult* m_Result = nullptr;
};

// The three arrays run in parallel, so that the input, output and workspace at one index serve the
// same blend tree evaluation. m_Count is their common length.
struct StateWorkspace
{
    animation::BlendTreeInput** m_BlendTreeInputArray = nullptr;
    animation::BlendTreeOutput** m_BlendTreeOutputArray = nullptr;
    animation::BlendTreeWorkspace** m_BlendTreeWorkspaceArray = nullptr;
    uint32_t m_Count = 0;
};

struct StateMachineWorkspace
{
    StateWorkspace* m_StateWorkspace = nullptr;
    // CreateStateMachineWorkspace takes neither the value descriptions nor the trigger flags as an
    // argument, so this pointer and the one below have to be set separately before an evaluation
    // relies on them.
    const ValueArrayConstant* m_ValuesConstant = nullptr;
    // The controller's per-parameter reset flags of triggers; the flags of
    // triggers a completed transition consumed are set here.
    bool** m_TriggerResetFlagsRef = nullptr;
};

// Holds both ends of the time step because an exit time seldom falls exactly on a frame. A step
// from 0.70 to 0.80 contains an exit time of 0.75, though neither end equals it.
struct TransitionInput
{
    const ValueArray* m_Values = nullptr;
    float m_StateNormalizedTime = 0.0f;
    float m_StateDuration = 0.0f;
    float m_CurrentTime = 0.0f;
    float m_PreviousTime = 0.0f;
};

struct TransitionOutput
{
    bool m_Passed = false;
    float m_ExitTimeOvershoot = 0.0f;
};

struct TransitionMemory
{
    const ValueArrayConstant* m_ValuesConstant = nullptr;
};

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& alloc);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& alloc);
// The three counts have the same type, so swapping them compiles without a warning. Keep the order
// motion sets, nodes, blends.
StateWorkspace* CreateStateWorkspace(uint32_t motionSetCount, uint32_t nodeCount, uint32_t blendCount,
                                     memory::Allocator& alloc);
void DestroyStateWorkspace(StateWorkspace* workspace, memory::Allocator& alloc);
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t blendCount,
                                                   memory::Allocator& alloc);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& alloc);
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& constant, uint32_t blendCount,
                                             memory::Allocator& alloc);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& alloc);

// The first state whose path or name id is id; −1 when none.
int32_t GetStateIndex(const StateMachineConstant& constant, uint32_t id);
// Null for a jump, a missing state or an index past the lists.
const TransitionConstant* GetTransitionConstant(const StateMachineConstant& constant, const StateConstant* state,
                                                uint32_t transitionId);
const StateConstant* GetStateConstant(const StateMachineConstant& constant, uint32_t index);

void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                          const animation::AnimationSet* set);
// The memory keeps a previous time and a duration for the current state and again for the next
// one, so the caller has to say through the current flag which of the two is being evaluated.
void EvaluateState(const ValueArrayConstant* values, const StateConstant& state, const StateMachineInput& input,
                   StateMachineMemory& memory, StateOutput& output, StateWorkspace& workspace, bool current,
                   const animation::AnimationSet* set);
float DoBlendTreeEvaluation(const StateConstant& state, StateOutput& output, StateWorkspace& workspace,
                            const ValueArrayConstant* values, const StateMachineInput& input, int32_t unused,
                            float stateWeight, const animation::AnimationSet* set);
void EvaluateTransition(const TransitionConstant& transition, const TransitionInput& input, TransitionOutput& output,
                        const TransitionMemory& memory);
}
}
