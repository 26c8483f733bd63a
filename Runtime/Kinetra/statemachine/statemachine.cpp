// State-machine blocks and one evaluation step: the current state's clips,
// the transition tests with their priorities, the blend toward the
// destination and the completion of a transition.
#include "Runtime/Kinetra/statemachine/statemachine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kinetra
{
namespace statemachine
{
namespace
{
// Follows two hops: the motion set picks an entry of the state's index array, and that entry picks
// the tree. A negative or out-of-range entry yields null, which DoBlendTreeEvaluation takes as "no
// tree in this motion set" and skips.
const animation::BlendTreeConstant* BlendTreeOf(const StateConstant& state, uint32_t motionSet)
{
    if (motionSet >= state.m_BlendTreeConstantIndexCount || state.m_BlendTreeConstantIndexArray.IsNull())
        return nullptr;
    const int32_t index = state.m_BlendTreeConstantIndexArray.Get()[motionSet];
    if (index < 0 || static_cast<uint32_t>(index) >= state.m_BlendTreeCount || state.m_BlendTreeConstantArray.IsNull())
        return nullptr;
    return state.m_BlendTreeConstantArray.Get()[index].Get();
}

// Serves both a state's own transitions and the any-state ones, so every lookup by index is
// bounded here and callers need only test for null.
const TransitionConstant* TransitionAt(const OffsetPtr<OffsetPtr<TransitionConstant>>& array, uint32_t count,
                                       uint32_t index)
{
    return index < count && !array.IsNull() ? array.Get()[index].Get() : nullptr;
}

// The largest node count of any blend tree of any state.
uint32_t MaxNodeCount(const StateMachineConstant& constant)
{
    // One set of blend-tree workspaces serves every state in turn, so it has to be sized for the
    // largest tree rather than for the current one.
    uint32_t result = 0;
    for (uint32_t s = 0; s < constant.m_StateConstantCount; ++s)
        if (const StateConstant* state = GetStateConstant(constant, s))
            for (uint32_t m = 0; m < state->m_BlendTreeConstantIndexCount; ++m)
                result = std::max(result, animation::GetNodeCount(BlendTreeOf(*state, m)));
    return result;
}

// Makes one block per motion set, each with five parallel arrays that share the index of a clip
// entry. Null comes back only when the outer array cannot be had.
MotionSetBlend* CreateMotionSetBlends(uint32_t motionSets, uint32_t blendCount, memory::Allocator& alloc)
{
    MotionSetBlend* blends = alloc.ConstructArray<MotionSetBlend>(motionSets, 4);
    if (blends == nullptr || blendCount == 0)
        return blends;
    for (uint32_t i = 0; i < motionSets; ++i)
    {
        MotionSetBlend& b = blends[i];
        b.m_ClipIndex = alloc.ConstructArray<uint32_t>(blendCount, 4);
        b.m_Weight = alloc.ConstructArray<float>(blendCount, 4);
        b.m_CycleOffset = alloc.ConstructArray<float>(blendCount, 4);
        b.m_Reverse = alloc.ConstructArray<bool>(blendCount, 1);
        b.m_Mirror = alloc.ConstructArray<bool>(blendCount, 1);
        const bool complete = b.m_ClipIndex != nullptr && b.m_Weight != nullptr && b.m_CycleOffset != nullptr &&
                              b.m_Reverse != nullptr && b.m_Mirror != nullptr;
        // A block that lacks even one array gets capacity 0. DoBlendTreeEvaluation compares
        // m_Count with m_Capacity before writing, so it then adds no clips instead of writing
        // through a null pointer. The arrays that were obtained stay in the block for
        // DestroyMotionSetBlends.
        b.m_Capacity = complete ? blendCount : 0;
    }
    return blends;
}

// motionSets must be the count the blocks were created with, since the array does not carry its
// own length.
void DestroyMotionSetBlends(MotionSetBlend* blends, uint32_t motionSets, memory::Allocator& alloc)
{
    if (blends == nullptr)
        return;
    for (uint32_t i = 0; i < motionSets; ++i)
    {
        alloc.Deallocate(blends[i].m_Mirror);
        alloc.Deallocate(blends[i].m_Reverse);
        alloc.Deallocate(blends[i].m_CycleOffset);
        alloc.Deallocate(blends[i].m_Weight);
        alloc.Deallocate(blends[i].m_ClipIndex);
    }
    alloc.Deallocate(blends);
}

// A result without blend blocks counts as having no clips. motionSet itself is not checked, so
// callers keep it below the output's motion-set count.
uint32_t ClipCount(const StateResult& result, uint32_t motionSet)
{
    return result.m_MotionSetBlends != nullptr ? result.m_MotionSetBlends[motionSet].m_Count : 0;
}

// The parameter the condition names, with its kind; false when missing.
bool ConditionValue(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id, uint32_t& type,
                    float& number, bool& flag)
{
    const int32_t index = FindValueIndex(constant, id);
    if (index < 0 || values == nullptr)
        return false;
    // m_Index is a position within the array of the value's own kind, not within the whole
    // parameter list. Triggers live in the bool array, hence the shared case below.
    const ValueConstant& value = constant->m_ValueArray.Get()[index];
    type = value.m_Type;
    switch (type)
    {
    case kBoolType:
    case kTriggerType:
        if (value.m_Index >= values->m_BoolValues.count)
            return false;
        flag = values->m_BoolValues[value.m_Index];
        return true;
    case kFloatType:
        if (value.m_Index >= values->m_FloatValues.count)
            return false;
        number = values->m_FloatValues[value.m_Index];
        return true;
    case kInt32Type:
        if (value.m_Index >= values->m_IntValues.count)
            return false;
        // Integers are handed over as float, so that EvaluateTransition compares both numeric
        // kinds with the threshold through one variable.
        number = float(values->m_IntValues[value.m_Index]);
        return true;
    default:
        return false;
    }
}

// Tells whether the step from previous to current crossed exitTime, and by how much it went past.
// The interval excludes previous and includes current, so a step that ends exactly on the exit
// time fires and the next one, starting there, does not fire again. A state that holds its time
// has previous equal to current and crosses nothing.
bool ExitTimeReached(float exitTime, float current, float previous, float& overshoot)
{
    // Beyond 1 the exit time counts whole loops from the state's start, so it is compared with the
    // unwrapped times and passes once: 2.5 is hit by a step from 2.4 to 2.6, with overshoot 0.1.
    if (exitTime > 1.0f)
    {
        overshoot = current - exitTime;
        return previous < exitTime && exitTime <= current;
    }
    // Up to 1 the exit time recurs in each loop, so only the fractions count. From 0.7 to 0.95
    // with exit time 0.9, e is 0.7 and f is 0.95; the first test passes and the overshoot is 0.05.
    const float e = std::fmod(previous, 1.0f);
    const float f = std::fmod(current, 1.0f);
    float a = e, b = f;
    // A smaller end fraction means the step passed a loop boundary. The interval is then written
    // twice, once shifted to end in the new loop (a to f) and once to start in the old one (e to
    // b).
    if (e > f)
    {
        a = e - 1.0f;
        b = f + 1.0f;
    }
    // The part after the boundary: from 0.95 to 1.1, a is −0.05 and f is 0.1, so exit time 0.05 is
    // hit with overshoot 0.05.
    if (a < exitTime && exitTime <= f)
    {
        overshoot = f - exitTime;
        return true;
    }
    // The part before the boundary: in the same step b is 1.1, so exit time 0.98 is hit with
    // overshoot 0.12. This is also how an exit time of exactly 1 is caught.
    if (e < exitTime && exitTime <= b)
    {
        overshoot = b - exitTime;
        return true;
    }
    return false;
}
}

// The null result doubles as the validity test for state indices: the evaluation uses it to stop
// on a bad current state and to pass over transitions whose destination does not exist.
const StateConstant* GetStateConstant(const StateMachineConstant& constant, uint32_t index)
{
    if (index >= constant.m_StateConstantCount || constant.m_StateConstantArray.IsNull())
        return nullptr;
    return constant.m_StateConstantArray.Get()[index].Get();
}

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& alloc)
{
    StateMachineMemory* memory = alloc.Construct<StateMachineMemory>(4);
    if (memory == nullptr)
        return nullptr;
    memory->m_CurrentStateIndex = constant.m_DefaultState;
    float* weights = alloc.ConstructArray<float>(constant.m_MotionSetCount, 4);
    memory->m_MotionSetAutoWeightArray = weights;
    // The count follows the allocation: without a weight array it is 0, and the loops of
    // EvaluateStateMachine that write weights do not run.
    memory->m_MotionSetCount = weights != nullptr ? constant.m_MotionSetCount : 0;
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& alloc)
{
    if (memory == nullptr)
        return;
    alloc.Deallocate(memory->m_MotionSetAutoWeightArray.Get());
    alloc.Deallocate(memory);
}

// Input, output and workspace are kept per motion set because each motion set evaluates a tree of
// its own. They are scratch: evaluating a second state overwrites what the first left in them.
StateWorkspace* CreateStateWorkspace(uint32_t motionSetCount, uint32_t nodeCount, uint32_t blendCount,
                                     memory::Allocator& alloc)
{
    StateWorkspace* workspace = alloc.Construct<StateWorkspace>(4);
    if (workspace == nullptr || motionSetCount == 0)
        return workspace;
    workspace->m_BlendTreeInputArray = alloc.ConstructArray<animation::BlendTreeInput*>(motionSetCount, 4);
    workspace->m_BlendTreeOutputArray = alloc.ConstructArray<animation::BlendTreeOutput*>(motionSetCount, 4);
    workspace->m_BlendTreeWorkspaceArray = alloc.ConstructArray<animation::BlendTreeWorkspace*>(motionSetCount, 4);
    if (workspace->m_BlendTreeInputArray == nullptr || workspace->m_BlendTreeOutputArray == nullptr ||
        workspace->m_BlendTreeWorkspaceArray == nullptr)
        return workspace;
    // The count is set only once all three arrays exist, so DestroyStateWorkspace never walks a
    // missing one. A single entry may still come out null; DoBlendTreeEvaluation checks each of
    // them and skips that motion set.
    workspace->m_Count = motionSetCount;
    for (uint32_t i = 0; i < motionSetCount; ++i)
    {
        workspace->m_BlendTreeInputArray[i] = animation::CreateBlendTreeInput(alloc);
        workspace->m_BlendTreeOutputArray[i] = animation::CreateBlendTreeOutput(blendCount, alloc);
        workspace->m_BlendTreeWorkspaceArray[i] = animation::CreateBlendTreeWorkspace(nodeCount, alloc);
    }
    return workspace;
}

void DestroyStateWorkspace(StateWorkspace* workspace, memory::Allocator& alloc)
{
    if (workspace == nullptr)
        return;
    // Frees in the reverse order of creation. The decrement sits in the condition because the
    // counter is unsigned: the body sees count − 1 down to 0 and the loop ends before a wrapped
    // value is used.
    for (uint32_t i = workspace->m_Count; i-- > 0;)
    {
        animation::DestroyBlendTreeWorkspace(workspace->m_BlendTreeWorkspaceArray[i], alloc);
        animation::DestroyBlendTreeOutput(workspace->m_BlendTreeOutputArray[i], alloc);
        animation::DestroyBlendTreeInput(workspace->m_BlendTreeInputArray[i], alloc);
    }
    alloc.Deallocate(workspace->m_BlendTreeWorkspaceArray);
    alloc.Deallocate(workspace->m_BlendTreeOutputArray);
    alloc.Deallocate(workspace->m_BlendTreeInputArray);
    alloc.Deallocate(workspace);
}

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t blendCount,
                                                   memory::Allocator& alloc)
{
    StateMachineWorkspace* workspace = alloc.Construct<StateMachineWorkspace>(4);
    // If the inner workspace cannot be made, the outer one is still returned with a null
    // m_StateWorkspace, and EvaluateStateMachine then plays nothing and zeroes the weights.
    if (workspace != nullptr)
        workspace->m_StateWorkspace =
            CreateStateWorkspace(constant.m_MotionSetCount, MaxNodeCount(constant), blendCount, alloc);
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& alloc)
{
    if (workspace == nullptr)
        return;
    DestroyStateWorkspace(workspace->m_StateWorkspace, alloc);
    alloc.Deallocate(workspace);
}

StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& constant, uint32_t blendCount,
                                             memory::Allocator& alloc)
{
    StateMachineOutput* output = alloc.Construct<StateMachineOutput>(4);
    if (output == nullptr)
        return nullptr;
    output->m_CurrentState.m_MotionSetBlends = CreateMotionSetBlends(constant.m_MotionSetCount, blendCount, alloc);
    output->m_NextState.m_MotionSetBlends = CreateMotionSetBlends(constant.m_MotionSetCount, blendCount, alloc);
    // Both states need their blend blocks, since EvaluateStateMachine clears the two arrays in one
    // loop without testing them. With either missing the count becomes 0 and that loop is skipped.
    const bool complete = constant.m_MotionSetCount == 0 || (output->m_CurrentState.m_MotionSetBlends != nullptr &&
                                                             output->m_NextState.m_MotionSetBlends != nullptr);
    output->m_MotionSetCount = complete ? constant.m_MotionSetCount : 0;
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& alloc)
{
    if (output == nullptr)
        return;
    const uint32_t count = output->m_MotionSetCount;
    DestroyMotionSetBlends(output->m_CurrentState.m_MotionSetBlends, count, alloc);
    DestroyMotionSetBlends(output->m_NextState.m_MotionSetBlends, count, alloc);
    alloc.Deallocate(output);
}

// An id matches a state by its path or by its name alone. When several states share a name id, the
// first in array order wins.
int32_t GetStateIndex(const StateMachineConstant& constant, uint32_t id)
{
    for (uint32_t i = 0; i < constant.m_StateConstantCount; ++i)
    {
        const StateConstant* state = GetStateConstant(constant, i);
        if (state != nullptr && (state->m_PathID == id || state->m_NameID == id))
            return int32_t(i);
    }
    return -1;
}

// Decodes the single number in which the memory keeps the running transition: below
// kAnyStateTransitionBase it is an index into the state's own transitions, from there on an index
// into the any-state ones plus that base. A jump has no record behind it, so its id yields null.
// The state passed in must be the one the transition started from.
const TransitionConstant* GetTransitionConstant(const StateMachineConstant& constant, const StateConstant* state,
                                                uint32_t transitionId)
{
    if (transitionId >= kJumpTransitionId)
        return nullptr;
    if (transitionId < kAnyStateTransitionBase)
        return state != nullptr ? TransitionAt(state->m_TransitionConstantArray, state->m_TransitionConstantCount,
                                               transitionId)
                                : nullptr;
    return TransitionAt(constant.m_AnyStateTransitionConstantArray, constant.m_AnyStateTransitionConstantCount,
                        transitionId - kAnyStateTransitionBase);
}

// All conditions must hold. m_Passed is set only after the loop, so each early return means
// failure, and a transition without conditions never fires. The overshoot means something only
// when m_Passed is true: a later condition can fail after an exit time has already written it.
void EvaluateTransition(const TransitionConstant& transition, const TransitionInput& input, TransitionOutput& output,
                        const TransitionMemory& memory)
{
    output.m_Passed = false;
    output.m_ExitTimeOvershoot = 0.0f;
    if (transition.m_ConditionConstantCount == 0 || transition.m_ConditionConstantArray.IsNull())
        return;
    for (uint32_t i = 0; i < transition.m_ConditionConstantCount; ++i)
    {
        const ConditionConstant* condition = transition.m_ConditionConstantArray.Get()[i].Get();
        if (condition == nullptr)
            return;
        const uint32_t mode = condition->m_ConditionMode;
        if (mode == kConditionModeExitTime)
        {
            if (!ExitTimeReached(condition->m_ExitTime, input.m_CurrentTime, input.m_PreviousTime,
                                 output.m_ExitTimeOvershoot))
                return;
            continue;
        }
        uint32_t type = 0;
        float number = 0.0f;
        bool flag = false;
        // A missing parameter fails the condition whatever its mode, so even IfNot does not pass
        // on a parameter that cannot be found.
        if (mode == 0 || mode > kConditionModeNotEqual ||
            !ConditionValue(memory.m_ValuesConstant, input.m_Values, condition->m_EventID, type, number, flag))
            return;
        const bool boolean = type == kBoolType || type == kTriggerType;
        const bool numeric = type == kFloatType || type == kInt32Type;
        bool passed = false;
        switch (mode)
        {
        case kConditionModeIf: passed = boolean && flag; break;
        case kConditionModeIfNot: passed = boolean && !flag; break;
        case kConditionModeGreater: passed = numeric && number > condition->m_EventThreshold; break;
        case kConditionModeLess: passed = numeric && number < condition->m_EventThreshold; break;
        // Equality is offered to integers only. A float parameter fails both Equals and NotEqual
        // rather than depending on an exact float match.
        case kConditionModeEquals: passed = type == kInt32Type && number == condition->m_EventThreshold; break;
        case kConditionModeNotEqual: passed = type == kInt32Type && number != condition->m_EventThreshold; break;
        default: break;
        }
        if (!passed)
            return;
    }
    output.m_Passed = true;
}

// Evaluates the state's tree in each motion set, appends the resulting clips to the result's blend
// blocks and returns the blended length before the state's speed is applied. It appends at
// m_Count, so EvaluateState has to zero the counts first.
float DoBlendTreeEvaluation(const StateConstant& state, StateOutput& output, StateWorkspace& workspace,
                            const ValueArrayConstant* values, const StateMachineInput& input, int32_t,
                            float stateWeight, const animation::AnimationSet* set)
{
    StateResult& result = *output.m_Result;
    const uint32_t motionSets =
        std::min(std::min(state.m_BlendTreeConstantIndexCount, state.m_LeafInfoCount), workspace.m_Count);
    float duration = 0.0f;
    for (uint32_t i = 0; i < motionSets; ++i)
    {
        const animation::BlendTreeConstant* tree = BlendTreeOf(state, i);
        animation::BlendTreeInput* treeInput = workspace.m_BlendTreeInputArray[i];
        animation::BlendTreeOutput* treeOutput = workspace.m_BlendTreeOutputArray[i];
        animation::BlendTreeWorkspace* treeWorkspace = workspace.m_BlendTreeWorkspaceArray[i];
        if (tree == nullptr || treeInput == nullptr || treeOutput == nullptr || treeWorkspace == nullptr ||
            state.m_LeafInfoArray.IsNull())
            continue;
        const LeafInfoConstant& leafInfo = state.m_LeafInfoArray.Get()[i];
        treeInput->m_ValuesConstant = values;
        treeInput->m_Values = input.m_Values;
        animation::EvaluateBlendTree(*tree, *treeInput, *treeOutput, *treeWorkspace, set, leafInfo.m_IndexOffset);

        if (result.m_MotionSetBlends != nullptr)
        {
            MotionSetBlend& blend = result.m_MotionSetBlends[i];
            const uint32_t* ids = leafInfo.m_IDArray.Get();
            // Leaves name clips by id, while the output needs positions. The search resumes after
            // the last match, so a clip used twice finds its own slot each time: with ids 7, 9, 7
            // and leaves 7, 7 the positions are 0 and 2. Leaves must therefore come in the order
            // of m_IDArray; one that comes earlier there than the previous match is not found and
            // is passed over.
            uint32_t searchFrom = 0;
            for (uint32_t e = 0; e < treeOutput->m_MaxBlendCount; ++e)
            {
                const animation::BlendTreeLeafOutput& leaf = treeOutput->m_Leaves[e];
                // This id marks the end of the used leaves, which may come well before
                // m_MaxBlendCount.
                if (leaf.m_ClipID == 0xffffffffu)
                    break;
                uint32_t k = searchFrom;
                while (ids != nullptr && k < leafInfo.m_Count && ids[k] != leaf.m_ClipID)
                    ++k;
                if (ids == nullptr || k >= leafInfo.m_Count || blend.m_Count >= blend.m_Capacity)
                    continue;
                searchFrom = k + 1;
                const uint32_t n = blend.m_Count++;
                blend.m_Weight[n] = stateWeight * leaf.m_Weight;
                // Two reversals cancel: a reversed leaf in a state of negative speed plays
                // forward. Mirroring on the next line combines in the same way.
                blend.m_Reverse[n] = leaf.m_Reverse != (state.m_Speed < 0.0f);
                blend.m_Mirror[n] = state.m_Mirror != leaf.m_Mirror;
                blend.m_CycleOffset[n] = leaf.m_CycleOffset + state.m_CycleOffset;
                blend.m_ClipIndex[n] = k + leafInfo.m_IndexOffset;
            }
        }
        // Later motion sets take their part of the length from earlier ones. With lengths 2 and 4
        // and timing weights 1 and 0.25, the first counts 2 × 0.75 and the second 4 × 0.25, giving
        // 2.5. Without weights each counts as 1, so the last motion set that has a tree decides
        // alone.
        float share = input.m_MotionSetTimingWeights != nullptr ? input.m_MotionSetTimingWeights[i] : 1.0f;
        // A later motion set without a tree in this state has no length to contribute, so it must
        // not reduce the share of the earlier ones.
        for (uint32_t h = i + 1; h < motionSets; ++h)
            if (BlendTreeOf(state, h) != nullptr)
                share *= 1.0f - (input.m_MotionSetTimingWeights != nullptr ? input.m_MotionSetTimingWeights[h] : 1.0f);
        duration += treeOutput->m_Duration * share;
    }
    return duration;
}

// Advances one state by the frame's time and evaluates its clips. Times are normalized, 1 being
// one pass through the state. The flag current selects which half of the memory, current or next,
// is read and written.
void EvaluateState(const ValueArrayConstant* values, const StateConstant& state, const StateMachineInput& input,
                   StateMachineMemory& memory, StateOutput& output, StateWorkspace& workspace, bool current,
                   const animation::AnimationSet* set)
{
    StateResult& result = *output.m_Result;
    if (result.m_MotionSetBlends != nullptr)
        for (uint32_t i = 0; i < workspace.m_Count; ++i)
            result.m_MotionSetBlends[i].m_Count = 0;
    result.m_IKOnFeet = state.m_IKOnFeet;
    // Speed 0 makes the state last forever: it holds its time. That holds
    // for a state of no length as well (a single pose), which would
    // otherwise last 0 / 0, a time that is not a number.
    const float treeDuration = DoBlendTreeEvaluation(state, output, workspace, values, input, 0, 1.0f, set);
    const float duration = state.m_Speed != 0.0f ? treeDuration / std::fabs(state.m_Speed)
                                                 : std::numeric_limits<float>::infinity();
    output.m_Duration = duration;
    // A length of 0 is replaced by 1 to keep the divisions defined. An infinite length passes
    // through and makes the step 0.
    const float h = duration != 0.0f ? duration : 1.0f;
    const float step = input.m_DeltaTime / h;
    StateJumpRequest* jump = input.m_StateJump;
    // A pending request with state id 0 sets the time of the state being evaluated instead of
    // naming a target. The extra time is in seconds and is scaled by this state's length: offset
    // 0.25 with 0.1 s in a 2 s state starts at 0.3. The previous time is placed one step back, and
    // the request is cleared so that it applies once.
    if (memory.m_ActiveGotoState && jump != nullptr && jump->m_StateID == 0)
    {
        result.m_NormalizedTime = jump->m_NormalizedTime + jump->m_ExtraTime / h;
        result.m_PreviousNormalizedTime = result.m_NormalizedTime - step;
        memory.m_ActiveGotoState = false;
        jump->m_ExtraTime = 0.0f;
    }
    else
    {
        const float previous = current ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
        result.m_NormalizedTime = previous + step;
        result.m_PreviousNormalizedTime = previous;
    }
    (current ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime) = result.m_NormalizedTime;
    (current ? memory.m_CurrentStateDuration : memory.m_NextStateDuration) = duration;
}

void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                          const animation::AnimationSet* set)
{
    // The smaller count bounds both the output's blend blocks and the memory's weight array, as
    // either can be 0 after a failed allocation.
    const uint32_t motionSets = std::min(output.m_MotionSetCount, memory.m_MotionSetCount);
    float* autoWeights = memory.m_MotionSetAutoWeightArray.Get();
    output.m_BlendFactor = 0.0f;
    // Both results are cleared up front because the next state is not evaluated on every path;
    // otherwise it would show the clips of an earlier frame.
    for (uint32_t i = 0; i < output.m_MotionSetCount; ++i)
    {
        output.m_CurrentState.m_MotionSetBlends[i].m_Count = 0;
        output.m_NextState.m_MotionSetBlends[i].m_Count = 0;
    }
    const StateConstant* currentState = GetStateConstant(constant, memory.m_CurrentStateIndex);
    if (constant.m_StateConstantCount == 0 || currentState == nullptr || workspace.m_StateWorkspace == nullptr)
    {
        for (uint32_t i = 0; i < memory.m_MotionSetCount; ++i)
            autoWeights[i] = 0.0f;
        return;
    }
    const ValueArrayConstant* values = workspace.m_ValuesConstant;
    StateWorkspace& stateWorkspace = *workspace.m_StateWorkspace;

    StateOutput currentOutput;
    currentOutput.m_Result = &output.m_CurrentState;
    // The current state goes first: the exit-time tests need this frame's times, and the
    // transition's progress is measured in this state's duration.
    EvaluateState(values, *currentState, input, memory, currentOutput, stateWorkspace, true, set);
    const float currentDuration = currentOutput.m_Duration;

    const TransitionConstant* running =
        memory.m_InTransition ? GetTransitionConstant(constant, currentState, memory.m_TransitionId) : nullptr;
    for (uint32_t i = 0; i < motionSets; ++i)
        autoWeights[i] = ClipCount(output.m_CurrentState, i) > 0 ? 1.0f : 0.0f;

    bool fired = false;
    float firedOvershoot = 0.0f;
    StateJumpRequest* jump = input.m_StateJump;
    const int32_t jumpTarget = memory.m_ActiveGotoState && jump != nullptr ? GetStateIndex(constant, jump->m_StateID) : -1;
    // A jump by id takes precedence over all transition tests and replaces one already running.
    // Clearing m_ActiveGotoState consumes the request and also keeps EvaluateState from applying
    // it again to the next state, which continues from m_NextStatePreviousTime. An unknown id
    // leaves the request pending and lets the transitions be tested as usual.
    if (jumpTarget >= 0 && jump->m_StateID != 0)
    {
        memory.m_ActiveGotoState = false;
        memory.m_InInterruptedTransition = memory.m_InTransition;
        memory.m_InTransition = true;
        memory.m_NextStateIndex = uint32_t(jumpTarget);
        memory.m_TransitionId = kJumpTransitionId;
        memory.m_TransitionDuration = jump->m_TransitionDuration;
        memory.m_TransitionOffset = jump->m_NormalizedTime;
        memory.m_TransitionTime = jump->m_TransitionTime;
        memory.m_NextStatePreviousTime = jump->m_NormalizedTime + jump->m_TransitionTime;
        running = nullptr;
    }
    else if (memory.m_TransitionId != kJumpTransitionId || !memory.m_InTransition)
    {
        // Outside a transition every transition is tested; inside one only
        // those of higher priority, and none while an atomic one runs.
        uint32_t anyLimit = constant.m_AnyStateTransitionConstantCount;
        uint32_t stateLimit = currentState->m_TransitionConstantCount;
        if (memory.m_InTransition)
        {
            // Lower index means higher priority, and any-state transitions rank above the state's
            // own. While own transition 2 runs, all any-state ones and own 0 and 1 are tested;
            // while any-state transition 1 runs, only any-state 0 is. An id that no longer
            // resolves blocks testing like an atomic transition.
            if (running == nullptr || running->m_Atomic)
                anyLimit = stateLimit = 0;
            else if (memory.m_TransitionId >= kAnyStateTransitionBase)
            {
                anyLimit = memory.m_TransitionId - kAnyStateTransitionBase;
                stateLimit = 0;
            }
            else
                stateLimit = memory.m_TransitionId;
        }
        TransitionInput transitionInput;
        transitionInput.m_Values = input.m_Values;
        transitionInput.m_StateNormalizedTime = memory.m_CurrentStatePreviousTime;
        transitionInput.m_StateDuration = currentDuration;
        transitionInput.m_CurrentTime = output.m_CurrentState.m_NormalizedTime;
        transitionInput.m_PreviousTime = output.m_CurrentState.m_PreviousNormalizedTime;
        TransitionMemory transitionMemory;
        transitionMemory.m_ValuesConstant = values;
        TransitionOutput transitionOutput;
        for (uint32_t pass = 0; pass < 2 && !fired; ++pass)
        {
            const bool anyState = pass == 0;
            const uint32_t limit = anyState ? anyLimit : stateLimit;
            for (uint32_t k = 0; k < limit && !fired; ++k)
            {
                const TransitionConstant* transition =
                    anyState ? TransitionAt(constant.m_AnyStateTransitionConstantArray,
                                            constant.m_AnyStateTransitionConstantCount, k)
                             : TransitionAt(currentState->m_TransitionConstantArray,
                                            currentState->m_TransitionConstantCount, k);
                // Checking the destination here ensures that a transition that fires always has a
                // next state to evaluate below.
                if (transition == nullptr || GetStateConstant(constant, transition->m_DestinationState) == nullptr)
                    continue;
                EvaluateTransition(*transition, transitionInput, transitionOutput, transitionMemory);
                if (!transitionOutput.m_Passed ||
                    (!transition->m_CanTransitionToSelf && transition->m_DestinationState == memory.m_CurrentStateIndex))
                    continue;
                fired = true;
                firedOvershoot = transitionOutput.m_ExitTimeOvershoot;
                // An interruption keeps the current state as the source; only the destination and
                // the progress are replaced. Must be read before m_InTransition is set on the next
                // line.
                memory.m_InInterruptedTransition = memory.m_InTransition;
                memory.m_InTransition = true;
                memory.m_NextStateIndex = transition->m_DestinationState;
                memory.m_TransitionId = anyState ? kAnyStateTransitionBase + k : k;
                memory.m_TransitionDuration = transition->m_TransitionDuration;
                memory.m_TransitionOffset = transition->m_TransitionOffset;
                memory.m_TransitionTime = 0.0f;
                memory.m_ActiveGotoState = true;
                if (jump != nullptr)
                {
                    // Hands the start offset to the EvaluateState call for the next state later in
                    // this same step, through the request with id 0. The overshoot goes across in
                    // seconds because the two states may differ in length: 0.05 of a 2 s state is
                    // 0.1 s, which is 0.025 of a 4 s one.
                    jump->m_StateID = 0;
                    jump->m_NormalizedTime = transition->m_TransitionOffset;
                    // An overshoot of 0 adds nothing, even to a state that
                    // lasts forever (speed 0).
                    jump->m_ExtraTime = firedOvershoot != 0.0f ? firedOvershoot * memory.m_CurrentStateDuration : 0.0f;
                }
            }
        }
    }

    const StateConstant* nextState = GetStateConstant(constant, memory.m_NextStateIndex);
    if (!memory.m_InTransition || nextState == nullptr)
        return;
    // Progress runs from 0 to 1, and m_TransitionDuration is a fraction of the current state's
    // length. In a 2 s state with duration 0.25, a frame of 0.1 s adds 0.05 / 0.25 = 0.2. In the
    // frame it fires, only the overshoot counts, since the rest of the frame belonged to the time
    // before. Duration 0 completes at once.
    float increment = 1.0f;
    if (memory.m_TransitionDuration != 0.0f)
        increment = fired ? firedOvershoot / memory.m_TransitionDuration
                          : (input.m_DeltaTime / (currentDuration != 0.0f ? currentDuration : 1.0f)) /
                                memory.m_TransitionDuration;
    memory.m_TransitionTime += increment;
    output.m_BlendFactor = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);

    StateOutput nextOutput;
    nextOutput.m_Result = &output.m_NextState;
    // Reuses the scratch workspace of the current state, whose clips are already copied into its
    // own result.
    EvaluateState(values, *nextState, input, memory, nextOutput, stateWorkspace, false, set);
    // A motion set with clips on one side only fades in or out with the blend. With clips on both
    // sides it keeps the 1, and with none the 0, set earlier.
    for (uint32_t i = 0; i < motionSets; ++i)
    {
        const bool fromHasClips = ClipCount(output.m_CurrentState, i) > 0;
        const bool toHasClips = ClipCount(output.m_NextState, i) > 0;
        if (!fromHasClips && toHasClips)
            autoWeights[i] = output.m_BlendFactor;
        else if (fromHasClips && !toHasClips)
            autoWeights[i] = 1.0f - output.m_BlendFactor;
    }
    // Written as a negation so that a progress that is not a number also counts as unfinished.
    if (!(memory.m_TransitionTime >= 1.0f))
        return;

    // Looked up before the id and the current state are overwritten below. A completed jump gives
    // null and so uses up no triggers.
    const TransitionConstant* completed = GetTransitionConstant(constant, currentState, memory.m_TransitionId);
    bool* resetFlags = workspace.m_TriggerResetFlagsRef != nullptr ? *workspace.m_TriggerResetFlagsRef : nullptr;
    if (completed != nullptr && resetFlags != nullptr && values != nullptr && input.m_Values != nullptr &&
        !completed->m_ConditionConstantArray.IsNull())
        for (uint32_t i = 0; i < completed->m_ConditionConstantCount; ++i)
        {
            const ConditionConstant* condition = completed->m_ConditionConstantArray.Get()[i].Get();
            // Only an If condition uses up its trigger. The value itself is not changed here; the
            // flag is raised at the trigger's position in the bool array.
            if (condition == nullptr || condition->m_ConditionMode != kConditionModeIf)
                continue;
            const int32_t index = FindValueIndex(values, condition->m_EventID);
            if (index < 0)
                continue;
            const ValueConstant& value = values->m_ValueArray.Get()[index];
            if (value.m_Type == kTriggerType && value.m_Index < input.m_Values->m_BoolValues.count)
                resetFlags[value.m_Index] = true;
        }
    memory.m_InTransition = false;
    memory.m_InInterruptedTransition = false;
    memory.m_TransitionTime = 0.0f;
    memory.m_TransitionId = 0;
    memory.m_TransitionDuration = 0.0f;
    memory.m_TransitionOffset = 0.0f;
    // The destination becomes the current state and takes its time and duration along, so the next
    // step carries on where it left off. This step's output still holds the old state as current
    // and the destination as next, which is why the blend factor is left at 1.
    memory.m_CurrentStateIndex = memory.m_NextStateIndex;
    memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
    memory.m_CurrentStateDuration = memory.m_NextStateDuration;
    output.m_BlendFactor = 1.0f;
}
}
}
