// The consistency check of a stored controller constant.
#include "Runtime/Kinetra/animation/controller.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Kinetra/animation/animationset.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

namespace Kinetra
{
namespace animation
{
namespace
{
// Rejects infinities as well as NaN, so a message below that says "not a number" also covers an
// infinite value.
bool Finite(float value) { return std::isfinite(value); }

// Walks the nodes in array order and returns the first problem as a string literal, which the
// caller must not free, or null when the tree passes. A tree with zero nodes passes.
const char* FindTreeDamage(const BlendTreeConstant& tree)
{
    // Must come before the loop, which indexes the node array without a further null test. A null
    // array is accepted only together with a zero count.
    if (tree.m_NodeCount > 0 && tree.m_NodeArray.IsNull())
        return "a blend tree without its nodes";
    for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
    {
        // The array holds offset pointers, so an entry can be null on its own even when the array
        // itself is present.
        const BlendTreeNodeConstant* node = tree.m_NodeArray.Get()[n].Get();
        if (node == nullptr)
            return "a blend tree with a missing node";
        if (!Finite(node->m_Duration) || !Finite(node->m_CycleOffset))
            return "a blend tree leaf whose length or offset is not a number";
        // A node without children has no child indices or blend data to compare. Its duration and
        // cycle offset were already checked above, as they are for every node.
        if (node->m_ChildCount == 0)
            continue;
        for (uint32_t l = 0; l < node->m_ChildCount; ++l)
        {
            // Children must come after their parent in the array: for node 2 of 5, children 3 and
            // 4 pass, while 0, 1, 2 and 5 are refused. This rules out cycles and self-references,
            // so a walk from parent to child ends after at most m_NodeCount nodes.
            const uint32_t child = node->m_ChildIndices.Get()[l];
            if (child <= n || child >= tree.m_NodeCount)
                return "a blend tree node whose child is not a later node of its tree";
        }
        const uint32_t c = node->m_ChildCount;
        if (node->m_BlendType == kSimple1D)
        {
            // The data's own child count must equal the node's, because the loop below reads c
            // thresholds from an array that was sized independently of the node.
            const Blend1dDataConstant* data = node->m_Blend1dData.Get();
            if (data == nullptr || data->m_ChildCount != c)
                return "a 1D blend whose thresholds do not match its children";
            const float* t = data->m_ChildThresholdArray.Get();
            // Equal neighbours are allowed: 0, 0.5, 0.5, 1 passes and 0, 0.5, 0.4 fails at the
            // third entry. The Finite test is needed besides the order test, since a comparison
            // with NaN is false and would let it through.
            for (uint32_t i = 0; i < c; ++i)
                if (!Finite(t[i]) || (i > 0 && t[i] < t[i - 1]))
                    return "a 1D blend whose thresholds are not ascending numbers";
        }
        else if (node->m_BlendType <= kFreeformCartesian2D)
        {
            const Blend2dDataConstant* data = node->m_Blend2dData.Get();
            if (data == nullptr || data->m_ChildCount != c)
                return "a 2D blend whose positions do not match its children";
            // The pair tables are square, one entry for each ordered pair of children. With 3
            // children a freeform blend needs 3 magnitudes, 9 pair vectors, 9 averaged inverse
            // magnitudes and 3 neighbour lists. The simple directional type is exempt from these
            // counts.
            if (node->m_BlendType != kSimpleDirectionnal2D &&
                (data->m_ChildMagnitudeCount != c || data->m_ChildPairVectorCount != c * c ||
                 data->m_ChildPairAvgMagInvCount != c * c || data->m_ChildNeighborListCount != c))
                return "a freeform 2D blend whose precomputed tables do not match its children";
            // Runs over the stored list count rather than c, so neighbour lists that a simple
            // directional blend happens to carry are checked too. Each neighbour is an index among
            // this node's children, hence the bound c and not the tree's node count.
            for (uint32_t i = 0; i < data->m_ChildNeighborListCount; ++i)
            {
                const MotionNeighborList& list = data->m_ChildNeighborListArray.Get()[i];
                for (uint32_t k = 0; k < list.m_Count; ++k)
                    if (list.m_NeighborArray.Get()[k] >= c)
                        return "a 2D blend naming a neighbour it does not have";
            }
        }
    }
    return nullptr;
}

// Serves both the any-state transitions and those of single states. stateCount is the count of the
// owning machine, so a machine without states fails on the first transition it holds.
const char* FindTransitionDamage(const statemachine::TransitionConstant* transition, uint32_t stateCount)
{
    if (transition == nullptr)
        return "a missing transition";
    if (transition->m_DestinationState >= stateCount)
        return "a transition to a state the machine does not have";
    if (!Finite(transition->m_TransitionDuration) || !Finite(transition->m_TransitionOffset))
        return "a transition whose duration or offset is not a number";
    // As with the tree nodes, the list is tested before its entries: first the array pointer, then
    // each condition pointer in the loop.
    if (transition->m_ConditionConstantCount > 0 && transition->m_ConditionConstantArray.IsNull())
        return "a transition without its conditions";
    for (uint32_t i = 0; i < transition->m_ConditionConstantCount; ++i)
    {
        const statemachine::ConditionConstant* condition = transition->m_ConditionConstantArray.Get()[i].Get();
        if (condition == nullptr)
            return "a transition with a missing condition";
        if (!Finite(condition->m_EventThreshold) || !Finite(condition->m_ExitTime))
            return "a condition whose threshold or exit time is not a number";
    }
    return nullptr;
}

// Checks one machine against the two sizes it depends on but does not hold itself: the
// controller's layer count, which bounds its motion sets, and the clip count, which bounds its
// leaves. Returns the first damage found, or null.
const char* FindStateMachineDamage(const statemachine::StateMachineConstant& machine, uint32_t clipCount,
                                   uint32_t layerCount)
{
    const uint32_t states = machine.m_StateConstantCount;
    // Motion sets are the layers sharing the machine; the per-character
    // blocks are sized by their count.
    if (machine.m_MotionSetCount > std::max(1u, layerCount))
        return "a state machine with more motion sets than the controller has layers";
    // An empty machine is accepted. The default state is compared only when there are states,
    // since with none even index 0 would fail the test.
    if (states > 0 && machine.m_StateConstantArray.IsNull())
        return "a state machine without its states";
    if (states > 0 && machine.m_DefaultState >= states)
        return "a state machine whose default state it does not have";
    // Any-state transitions belong to the machine rather than to a state, so the loop over the
    // states below would not reach them.
    for (uint32_t k = 0; k < machine.m_AnyStateTransitionConstantCount; ++k)
        if (const char* damage = FindTransitionDamage(machine.m_AnyStateTransitionConstantArray.Get()[k].Get(), states))
            return damage;
    for (uint32_t s = 0; s < states; ++s)
    {
        const statemachine::StateConstant* state = machine.m_StateConstantArray.Get()[s].Get();
        if (state == nullptr)
            return "a state machine with a missing state";
        if (!Finite(state->m_Speed) || !Finite(state->m_CycleOffset))
            return "a state whose speed or cycle offset is not a number";
        for (uint32_t k = 0; k < state->m_TransitionConstantCount; ++k)
            if (const char* damage = FindTransitionDamage(state->m_TransitionConstantArray.Get()[k].Get(), states))
                return damage;
        // The two lists are read side by side with one index in the loop below, so their lengths
        // must agree before it starts. The next test ties that shared length to the machine's
        // motion sets: entry m of both describes motion set m.
        if (state->m_BlendTreeConstantIndexCount != state->m_LeafInfoCount)
            return "a state whose blend-tree and leaf lists differ in length";
        if (state->m_BlendTreeConstantIndexCount != machine.m_MotionSetCount)
            return "a state whose blend-tree list does not match its machine's motion sets";
        for (uint32_t m = 0; m < state->m_BlendTreeConstantIndexCount; ++m)
        {
            // -1 marks a motion set for which this state has no tree. Values from 0 must name one
            // of the state's own trees: with 2 trees, -1, 0 and 1 pass, while -2 and 2 fail.
            const int32_t index = state->m_BlendTreeConstantIndexArray.Get()[m];
            if (index < -1 || (index >= 0 && static_cast<uint32_t>(index) >= state->m_BlendTreeCount))
                return "a state naming a blend tree it does not have";
            // The sum is taken in 64 bits because two 32-bit values can wrap: offset 0xffffffff
            // with count 1 would become 0 and pass. The end may equal clipCount, so offset 8 with
            // count 2 fits a list of 10 clips.
            const statemachine::LeafInfoConstant& leaves = state->m_LeafInfoArray.Get()[m];
            if (uint64_t(leaves.m_IndexOffset) + leaves.m_Count > clipCount)
                return "a state whose clips lie past the controller's clip list";
        }
        // Goes through every tree the state owns, including those that no motion set above refers
        // to.
        for (uint32_t t = 0; t < state->m_BlendTreeCount; ++t)
        {
            const BlendTreeConstant* tree = state->m_BlendTreeConstantArray.Get()[t].Get();
            if (tree == nullptr)
                return "a state with a missing blend tree";
            if (const char* damage = FindTreeDamage(*tree))
                return damage;
        }
    }
    return nullptr;
}

// Every parameter's slot lies inside the default values of its kind.
const char* FindValuesDamage(const ValueArrayConstant* constant, const ValueArray* defaults)
{
    // A controller without a parameter list has nothing to match, so null counts as sound here
    // whatever the defaults are.
    if (constant == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < constant->m_Count; ++i)
    {
        const ValueConstant& value = constant->m_ValueArray.Get()[i];
        // Stays 0 when there are no default values at all, so the comparison after the switch then
        // refuses any parameter, even one with index 0.
        uint32_t available = 0;
        switch (value.m_Type)
        {
        // Bools and triggers share one array of default values, so their indices count in the same
        // range.
        case kBoolType:
        case kTriggerType: available = defaults != nullptr ? defaults->m_BoolValues.count : 0; break;
        case kInt32Type: available = defaults != nullptr ? defaults->m_IntValues.count : 0; break;
        case kFloatType: available = defaults != nullptr ? defaults->m_FloatValues.count : 0; break;
        case kPositionType: available = defaults != nullptr ? defaults->m_PositionValues.count : 0; break;
        case kQuaternionType: available = defaults != nullptr ? defaults->m_QuaternionValues.count : 0; break;
        case kScaleType: available = defaults != nullptr ? defaults->m_ScaleValues.count : 0; break;
        default: return "a parameter of an unknown kind";
        }
        // m_Index counts within the values of one kind, not over the whole parameter list: with 2
        // default floats, a float parameter may have index 0 or 1, however many parameters of
        // other kinds there are.
        if (value.m_Index >= available)
            return "a parameter without its default value";
    }
    return nullptr;
}
}

// Lets stored data that uses the first field name be read into the field with the second one. The
// layer count and the layer array need their pairs together: a count read without its array would
// be refused by FindControllerDamage as a list without its entries.
void ControllerConstant::InitializeClass()
{
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    RegisterAllowNameConversion("StateConstant", "m_ID", "m_PathID");
}

// Checks the machines first, then the layers that refer to them, then the parameters. The layer
// loop can therefore rely on the machines being present and only has to test its own indices. The
// result is null for a sound controller, otherwise a literal naming the first damage.
const char* FindControllerDamage(const ControllerConstant& controller, uint32_t clipCount)
{
    if ((controller.m_LayerCount > 0 && controller.m_LayerArray.IsNull()) ||
        (controller.m_StateMachineCount > 0 && controller.m_StateMachineArray.IsNull()))
        return "a layer or state-machine list without its entries";
    for (uint32_t s = 0; s < controller.m_StateMachineCount; ++s)
    {
        const statemachine::StateMachineConstant* machine = GetStateMachineConstant(controller, s);
        if (machine == nullptr)
            return "a missing state machine";
        if (const char* damage = FindStateMachineDamage(*machine, clipCount, controller.m_LayerCount))
            return damage;
    }
    for (uint32_t l = 0; l < controller.m_LayerCount; ++l)
    {
        const LayerConstant* layer = GetLayerConstant(controller, l);
        if (layer == nullptr)
            return "a missing layer";
        // This value marks a layer that plays no state machine, so there is no machine to look up
        // and no motion set to compare.
        if (layer->m_StateMachineIndex == 0xffffffffu)
            continue;
        const statemachine::StateMachineConstant* machine = GetStateMachineConstant(controller, layer->m_StateMachineIndex);
        if (machine == nullptr)
            return "a layer playing a state machine the controller does not have";
        // The motion set picks an entry in the lists of each state. Those lists were found to be
        // exactly m_MotionSetCount long above, so this one test covers every state of the machine.
        if (layer->m_StateMachineMotionSetIndex >= machine->m_MotionSetCount)
            return "a layer playing a motion set its state machine does not have";
        if (!Finite(layer->m_DefaultWeight))
            return "a layer whose weight is not a number";
    }
    return FindValuesDamage(controller.m_Values.Get(), controller.m_DefaultValues.Get());
}

namespace
{
// A result's motion output and pose, by the avatar's kind.
void CreateResultParts(bool human, bool rootMotion, MotionOutput*& motion, human::HumanPose*& pose,
                       memory::Allocator& alloc)
{
    // A human always gets a motion output, even without root motion, while the pose depends on
    // human alone. So human without root motion gives both parts, root motion without human gives
    // the motion output only, and neither flag gives two nulls.
    motion = human || rootMotion ? alloc.Construct<MotionOutput>(16) : nullptr;
    pose = human ? alloc.Construct<human::HumanPose>(16) : nullptr;
}
}

// Builds the state that lasts from one evaluation to the next: the machines' memories, the
// parameters, the layer weights and one set of interrupted-transition results per layer. values
// describes the animated values, whereas the parameters are described by the controller's own
// m_Values. Release the result with DestroyControllerMemory and the same allocator.
ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, bool human, bool rootMotion,
                                         const ValueArrayConstant* values, memory::Allocator& alloc)
{
    ControllerMemory* memory = alloc.Construct<ControllerMemory>(4);
    if (memory == nullptr)
        return nullptr;
    const uint32_t machines = controller.m_StateMachineCount;
    const uint32_t layers = controller.m_LayerCount;
    OffsetPtr<statemachine::StateMachineMemory>* machineMemory =
        alloc.ConstructArray<OffsetPtr<statemachine::StateMachineMemory>>(machines, 4);
    BlendingState<false>* interrupted = alloc.ConstructArray<BlendingState<false>>(layers, 4);
    float* weights = alloc.ConstructArray<float>(layers, 4);
    memory->m_StateMachineMemory = machineMemory;
    memory->m_InteruptedTransitionsBlendingStateArray = interrupted;
    memory->m_LayerWeights = weights;
    // The counts record what was really allocated. If an array is missing its count is 0, so the
    // loops here, in DestroyControllerMemory and in the evaluation skip it. The layer count covers
    // two arrays and needs both.
    memory->m_StateMachineCount = machineMemory != nullptr ? machines : 0;
    memory->m_LayerCount = interrupted != nullptr && weights != nullptr ? layers : 0;
    // The parameters start as a copy of the controller's defaults, so evaluation can change them,
    // for instance when it clears triggers, without touching the shared constant.
    ValueArray* parameters = CreateValueArray(controller.m_Values.Get(), alloc);
    ValueArrayCopy(controller.m_DefaultValues.Get(), parameters);
    memory->m_Values = parameters;
    for (uint32_t i = 0; i < memory->m_LayerCount; ++i)
    {
        const LayerConstant* layer = GetLayerConstant(controller, i);
        // The constant's weight is only the starting value. EvaluateControllerStateMachines reads
        // the weight from this memory.
        weights[i] = layer != nullptr ? layer->m_DefaultWeight : 0.0f;
        BlendingState<false>& state = interrupted[i];
        state.m_DynamicValuesBlending = CreateValueArray(values, alloc);
        state.m_DynamicValuesBlendingMask = CreateValueArrayMask(values, alloc);
        MotionOutput* motion = nullptr;
        human::HumanPose* pose = nullptr;
        CreateResultParts(human, rootMotion, motion, pose, alloc);
        state.m_MotionBlending = motion;
        state.m_HumanPoseBlending = pose;
    }
    for (uint32_t i = 0; i < memory->m_StateMachineCount; ++i)
        if (const statemachine::StateMachineConstant* machine = GetStateMachineConstant(controller, i))
            machineMemory[i] = statemachine::CreateStateMachineMemory(*machine, alloc);
    return memory;
}

// Frees in the reverse sense of the creation: what the entries point to goes first, then the
// arrays holding the entries, then the block itself. Freeing an array earlier would leave its loop
// reading released memory.
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& alloc)
{
    if (memory == nullptr)
        return;
    for (uint32_t i = 0; i < memory->m_LayerCount; ++i)
    {
        BlendingState<false>& state = memory->m_InteruptedTransitionsBlendingStateArray.Get()[i];
        DestroyValueArray(state.m_DynamicValuesBlending.Get(), alloc);
        DestroyValueArrayMask(state.m_DynamicValuesBlendingMask.Get(), alloc);
        alloc.Deallocate(state.m_MotionBlending.Get());
        alloc.Deallocate(state.m_HumanPoseBlending.Get());
    }
    for (uint32_t i = 0; i < memory->m_StateMachineCount; ++i)
        statemachine::DestroyStateMachineMemory(memory->m_StateMachineMemory.Get()[i].Get(), alloc);
    DestroyValueArray(memory->m_Values.Get(), alloc);
    alloc.Deallocate(memory->m_LayerWeights.Get());
    alloc.Deallocate(memory->m_InteruptedTransitionsBlendingStateArray.Get());
    alloc.Deallocate(memory->m_StateMachineMemory.Get());
    alloc.Deallocate(memory);
}

// Allocates only the arrays of pointers and the weights; CreateControllerWorkspace fills in the
// value arrays, motion outputs and poses. The motion array is made for motion or human, the same
// condition under which CreateResultParts makes a motion output.
BlendingState<true>* CreateBlendingState(uint32_t count, bool motion, bool human, memory::Allocator& alloc)
{
    BlendingState<true>* state = alloc.Construct<BlendingState<true>>(4);
    if (state == nullptr || count == 0)
        return state;
    state->m_DynamicValuesBlending = alloc.ConstructArray<ValueArray*>(count, 4);
    state->m_BlendFactor = alloc.ConstructArray<float>(count, 4);
    if (motion || human)
        state->m_MotionBlending = alloc.ConstructArray<MotionOutput*>(count, 4);
    if (human)
        state->m_HumanPoseBlending = alloc.ConstructArray<human::HumanPose*>(count, 4);
    // The optional arrays count only if they were asked for. With human set and motion not, all
    // four must exist; with neither, the values and the blend factors are enough. An incomplete
    // state keeps size 0, so no slot of it is used, yet DestroyBlendingState still hands back the
    // arrays that were made.
    const bool complete = state->m_DynamicValuesBlending != nullptr && state->m_BlendFactor != nullptr &&
                          ((!motion && !human) || state->m_MotionBlending != nullptr) &&
                          (!human || state->m_HumanPoseBlending != nullptr);
    state->m_Size = complete ? count : 0;
    return state;
}

// The state owns what its slots point to, so a slot must hold its own objects again by the time
// this runs. The value array is indexed without a null test because a size above 0 implies it
// exists; the motion and pose arrays are optional and are tested.
void DestroyBlendingState(BlendingState<true>* state, memory::Allocator& alloc)
{
    if (state == nullptr)
        return;
    for (uint32_t i = 0; i < state->m_Size; ++i)
    {
        DestroyValueArray(state->m_DynamicValuesBlending[i], alloc);
        if (state->m_MotionBlending != nullptr)
            alloc.Deallocate(state->m_MotionBlending[i]);
        if (state->m_HumanPoseBlending != nullptr)
            alloc.Deallocate(state->m_HumanPoseBlending[i]);
    }
    alloc.Deallocate(state->m_DynamicValuesBlending);
    alloc.Deallocate(state->m_MotionBlending);
    alloc.Deallocate(state->m_HumanPoseBlending);
    alloc.Deallocate(state->m_BlendFactor);
    alloc.Deallocate(state);
}

// Builds the scratch buffers for an evaluation, sized by the controller and by the set's
// m_MaxBlendState, the number of blending slots. Nothing here carries parameters or weights over;
// those live in ControllerMemory. Release it with DestroyControllerWorkspace.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, bool human, bool rootMotion,
                                               const AnimationSet& set, const ValueArrayConstant* values,
                                               memory::Allocator& alloc)
{
    ControllerWorkspace* workspace = alloc.Construct<ControllerWorkspace>(4);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t machines = controller.m_StateMachineCount;
    const uint32_t blendCount = set.m_MaxBlendState;
    workspace->m_StateMachineOutputArray = alloc.ConstructArray<statemachine::StateMachineOutput*>(machines, 4);
    workspace->m_StateMachineWorkspaceArray = alloc.ConstructArray<statemachine::StateMachineWorkspace*>(machines, 4);
    // One weight array serves all machines in turn, so it takes the largest motion-set count:
    // machines with 1, 3 and 2 sets share 3 weights.
    uint32_t motionSets = 0;
    for (uint32_t i = 0; i < machines; ++i)
        if (const statemachine::StateMachineConstant* machine = GetStateMachineConstant(controller, i))
            motionSets = std::max(motionSets, machine->m_MotionSetCount);
    workspace->m_MotionSetTimingWeights = alloc.ConstructArray<float>(motionSets, 4);
    workspace->m_MotionSetCount = workspace->m_MotionSetTimingWeights != nullptr ? motionSets : 0;
    // Outputs and workspaces are used in pairs, so the machine count is set only when both arrays
    // exist.
    if (workspace->m_StateMachineOutputArray != nullptr && workspace->m_StateMachineWorkspaceArray != nullptr)
    {
        workspace->m_StateMachineCount = machines;
        for (uint32_t i = 0; i < machines; ++i)
            if (const statemachine::StateMachineConstant* machine = GetStateMachineConstant(controller, i))
            {
                workspace->m_StateMachineOutputArray[i] = statemachine::CreateStateMachineOutput(*machine, blendCount, alloc);
                workspace->m_StateMachineWorkspaceArray[i] =
                    statemachine::CreateStateMachineWorkspace(*machine, blendCount, alloc);
            }
    }
    // The slots get the same kinds of results as the per-layer blending state below and the
    // interrupted states in ControllerMemory, all through CreateResultParts, so that results can
    // be copied between them.
    BlendingState<true>* slots = CreateBlendingState(blendCount, rootMotion, human, alloc);
    workspace->m_BlendingState = slots;
    for (uint32_t i = 0; slots != nullptr && i < slots->m_Size; ++i)
    {
        slots->m_DynamicValuesBlending[i] = CreateValueArray(values, alloc);
        MotionOutput* motion = nullptr;
        human::HumanPose* pose = nullptr;
        CreateResultParts(human, rootMotion, motion, pose, alloc);
        if (slots->m_MotionBlending != nullptr)
            slots->m_MotionBlending[i] = motion;
        if (slots->m_HumanPoseBlending != nullptr)
            slots->m_HumanPoseBlending[i] = pose;
    }
    workspace->m_LayerBlendingState.m_DynamicValuesBlending = CreateValueArray(values, alloc);
    MotionOutput* motion = nullptr;
    human::HumanPose* pose = nullptr;
    CreateResultParts(human, rootMotion, motion, pose, alloc);
    workspace->m_LayerBlendingState.m_MotionBlending = motion;
    workspace->m_LayerBlendingState.m_HumanPoseBlending = pose;
    workspace->m_StartValues = CreateValueArray(values, alloc);
    workspace->m_StopValues = CreateValueArray(values, alloc);
    // Room for every blending slot of every layer: 4 slots and 3 layers give 12 entries. The
    // capacity drops to 0 when the array could not be made.
    const uint32_t clips = blendCount * controller.m_LayerCount;
    workspace->m_EvaluatedClips = alloc.ConstructArray<EvaluatedClipInfo>(clips, 4);
    workspace->m_EvaluatedClipCapacity = workspace->m_EvaluatedClips != nullptr ? clips : 0;
    workspace->m_ClipMask = CreateValueArrayMask(values, alloc);
    workspace->m_LayerMask = CreateValueArrayMask(values, alloc);
    workspace->m_DefaultFillMask = CreateValueArrayMask(values, alloc);
    const ValueArrayConstant* parameterConstant = controller.m_Values.Get();
    // One flag per bool or trigger parameter, as both kinds sit in the same value array: two
    // bools, one trigger and one float give 3 flags.
    uint32_t flags = 0;
    for (uint32_t i = 0; parameterConstant != nullptr && i < parameterConstant->m_Count; ++i)
    {
        const uint32_t type = parameterConstant->m_ValueArray.Get()[i].m_Type;
        flags += type == kBoolType || type == kTriggerType ? 1 : 0;
    }
    workspace->m_TriggerResetFlags = alloc.ConstructArray<bool>(flags, 1);
    return workspace;
}

// Mirrors CreateControllerWorkspace. The machine outputs and workspaces are released before the
// arrays that point to them, and DestroyBlendingState takes care of the slots and their contents.
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& alloc)
{
    if (workspace == nullptr)
        return;
    for (uint32_t i = 0; i < workspace->m_StateMachineCount; ++i)
    {
        statemachine::DestroyStateMachineOutput(workspace->m_StateMachineOutputArray[i], alloc);
        statemachine::DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspaceArray[i], alloc);
    }
    DestroyBlendingState(workspace->m_BlendingState, alloc);
    DestroyValueArray(workspace->m_LayerBlendingState.m_DynamicValuesBlending.Get(), alloc);
    alloc.Deallocate(workspace->m_LayerBlendingState.m_MotionBlending.Get());
    alloc.Deallocate(workspace->m_LayerBlendingState.m_HumanPoseBlending.Get());
    alloc.Deallocate(workspace->m_EvaluatedClips);
    alloc.Deallocate(workspace->m_MotionSetTimingWeights);
    alloc.Deallocate(workspace->m_StateMachineOutputArray);
    alloc.Deallocate(workspace->m_StateMachineWorkspaceArray);
    DestroyValueArray(workspace->m_StartValues, alloc);
    DestroyValueArray(workspace->m_StopValues, alloc);
    DestroyValueArrayMask(workspace->m_ClipMask, alloc);
    DestroyValueArrayMask(workspace->m_LayerMask, alloc);
    DestroyValueArrayMask(workspace->m_DefaultFillMask, alloc);
    alloc.Deallocate(workspace->m_TriggerResetFlags);
    alloc.Deallocate(workspace);
}

// Advances each machine once by deltaTime and returns whether any machine's current or next state
// asks for IK on the feet. jumps may be null; otherwise it is indexed by layer and needs
// m_LayerCount entries.
bool EvaluateControllerStateMachines(const ControllerConstant& controller, float deltaTime,
                                     statemachine::StateJumpRequest* jumps, ControllerMemory& memory,
                                     ControllerWorkspace& workspace, const AnimationSet& set)
{
    ValueArray* parameters = memory.m_Values.Get();
    const uint32_t bools = parameters != nullptr ? parameters->m_BoolValues.count : 0;
    // The flags outlive a call, so they are cleared first; a flag left from the previous
    // evaluation would otherwise reset its parameter again at the end of this one.
    for (uint32_t k = 0; workspace.m_TriggerResetFlags != nullptr && k < bools; ++k)
        workspace.m_TriggerResetFlags[k] = false;
    bool ikOnFeet = false;
    // Either count can be 0 after a failed allocation, so the smaller one keeps both sides in
    // range.
    const uint32_t machines = std::min(memory.m_StateMachineCount, workspace.m_StateMachineCount);
    for (uint32_t i = 0; i < machines; ++i)
    {
        const statemachine::StateMachineConstant* machine = GetStateMachineConstant(controller, i);
        statemachine::StateMachineMemory* machineMemory = memory.m_StateMachineMemory.Get()[i].Get();
        statemachine::StateMachineOutput* output = workspace.m_StateMachineOutputArray[i];
        statemachine::StateMachineWorkspace* machineWorkspace = workspace.m_StateMachineWorkspaceArray[i];
        if (machine == nullptr || machineMemory == nullptr || output == nullptr || machineWorkspace == nullptr)
            continue;
        statemachine::StateJumpRequest* jump = nullptr;
        // Gathers the layers that share machine i. The layer on motion set 0 leads: its weight is
        // 1 and its jump request is the one the machine gets. A layer on another set counts with
        // its current weight if it affects timing, else 0. A leader with a synced layer at weight
        // 0.4 gives 1 and 0.4.
        for (uint32_t j = 0; j < controller.m_LayerCount; ++j)
        {
            const LayerConstant* layer = GetLayerConstant(controller, j);
            if (layer == nullptr || layer->m_StateMachineIndex != i)
                continue;
            const uint32_t m = layer->m_StateMachineMotionSetIndex;
            if (m >= workspace.m_MotionSetCount)
                continue;
            if (m == 0)
            {
                workspace.m_MotionSetTimingWeights[m] = 1.0f;
                jump = jumps != nullptr ? &jumps[j] : nullptr;
            }
            else
                workspace.m_MotionSetTimingWeights[m] =
                    layer->m_SyncedLayerAffectsTiming && j < memory.m_LayerCount ? memory.m_LayerWeights.Get()[j] : 0.0f;
        }
        statemachine::StateMachineInput input;
        input.m_DeltaTime = deltaTime;
        input.m_Values = parameters;
        input.m_MotionSetTimingWeights = workspace.m_MotionSetTimingWeights;
        input.m_StateJump = jump;
        // The machine's workspace borrows the parameter description and the address of the flag
        // pointer; both stay owned by the controller and by this workspace.
        machineWorkspace->m_ValuesConstant = controller.m_Values.Get();
        machineWorkspace->m_TriggerResetFlagsRef = &workspace.m_TriggerResetFlags;
        statemachine::EvaluateStateMachine(*machine, input, *output, *machineMemory, *machineWorkspace, &set);
        ikOnFeet = ikOnFeet || output->m_CurrentState.m_IKOnFeet || output->m_NextState.m_IKOnFeet;
    }
    // Flagged parameters are cleared only after the last machine has run, so a trigger flagged by
    // the first machine is not reset here before the later ones are evaluated. parameters needs no
    // null test, as bools is 0 without it.
    for (uint32_t k = 0; workspace.m_TriggerResetFlags != nullptr && k < bools; ++k)
        if (workspace.m_TriggerResetFlags[k])
            parameters->m_BoolValues[k] = false;
    return ikOnFeet;
}

// Merges the weighted motion outputs of one layer into layer and, if interrupted is given, keeps a
// second copy there. With count 0 the layer stays as it is, and that content is what gets copied.
void BlendMotionStates(MotionOutput* const* slots, const float* weights, uint32_t count, MotionOutput* layer,
                       MotionOutput* interrupted, bool motion, bool human, const human::HumanPoseMask& mask)
{
    if (layer == nullptr || slots == nullptr || weights == nullptr)
        return;
    if (count > 0)
    {
        // A single slot at full weight is copied instead of blended. The tolerance accepts
        // rounding: 0.9999995 is copied, while 0.5 goes through the blend even as the only slot.
        if (count == 1 && std::fabs(weights[0] - 1.0f) < 1e-6f)
            MotionOutputCopy(layer, slots[0], motion, human, mask);
        else
            MotionOutputBlend(layer, const_cast<MotionOutput**>(slots), weights, count, motion, human, mask);
    }
    if (interrupted != nullptr)
        MotionOutputCopy(interrupted, layer, motion, human, mask);
}

// Stacks one layer onto the avatar's motion. Layers have to be added in ascending order, because
// layer 0 replaces whatever is in avatar and would wipe out layers added before it.
void AddMotionLayer(const MotionOutput* layer, uint32_t layerIndex, float weight, bool additive, MotionOutput* avatar,
                    bool motion, bool human, const human::HumanPoseMask& mask)
{
    if (layer == nullptr || avatar == nullptr)
        return;
    // The first layer is assigned whole; weight, additive and mask play no part in it. Upper
    // layers with weight 0 or less, or NaN, leave the avatar unchanged.
    if (layerIndex == 0)
        *avatar = *layer;
    else if (weight > 0.0f)
    {
        if (additive)
            MotionAddAdditiveLayer(avatar, layer, weight, motion, human, mask);
        else
            MotionAddOverrideLayer(avatar, layer, weight, motion, human, mask);
    }
}

// The pose counterpart of BlendMotionStates, with the same shortcut for a single slot at full
// weight and the same second copy. It takes no mask; masking happens when AddHumanLayer stacks the
// layer.
void BlendHumanStates(human::HumanPose* const* slots, const float* weights, uint32_t count, human::HumanPose* layer,
                      human::HumanPose* interrupted)
{
    if (layer == nullptr || slots == nullptr || weights == nullptr)
        return;
    if (count > 0)
    {
        if (count == 1 && std::fabs(weights[0] - 1.0f) < 1e-6f)
        {
            if (slots[0] != nullptr)
                human::HumanPoseCopy(*layer, *slots[0], false);
        }
        else
            human::HumanPoseBlend(*layer, slots, weights, count);
    }
    if (interrupted != nullptr)
        human::HumanPoseCopy(*interrupted, *layer, false);
}

// Keeps two running poses: full receives every layer with weight, base only the first layer and
// those whose mask has bit 0 set. Layer 0 starts both, so it has to come first.
void AddHumanLayer(const human::Human* human, const human::HumanPose* layer, const human::HumanPoseMask& mask,
                   uint32_t layerIndex, float weight, bool additive, human::HumanPose* full, human::HumanPose* base)
{
    if (layer == nullptr || full == nullptr || base == nullptr)
        return;
    if (layerIndex == 0)
    {
        // base is written first because full is then copied from it rather than from the layer.
        // The weight is not looked at for layer 0.
        human::HumanPoseCopy(*base, *layer, mask);
        human::HumanPoseCopy(*full, *base, mask);
        return;
    }
    // Written as a negation so that a NaN weight returns here too; a plain test for weight <= 0
    // would let it into the blend.
    if (!(weight > 0.0f))
        return;
    // Works on a copy of the mask, as the caller's is const. Bit 57 is dropped without a left hand
    // and bit 58 without a right hand; a null human drops both.
    human::HumanPoseMask hands = mask;
    if (human == nullptr || !human->m_HasLeftHand)
        hands.set(57, false);
    if (human == nullptr || !human->m_HasRightHand)
        hands.set(58, false);
    auto addLayer = additive ? &human::HumanPoseAddAdditiveLayer : &human::HumanPoseAddOverrideLayer;
    addLayer(*full, *layer, weight, hands);
    // Only bits 57 and 58 were changed above, so bit 0 is still the caller's. An upper layer
    // without it alters full and leaves base untouched.
    if (hands.test(0))
        addLayer(*base, *layer, weight, hands);
}

namespace
{
// Copies as many flags as both arrays hold: 5 into 3 copies 3, and 3 into 5 leaves the last two of
// the target as they were.
void CopyMaskFlags(const BlobArray<bool>& from, BlobArray<bool>& to)
{
    for (uint32_t i = 0; i < from.count && i < to.count; ++i)
        to[i] = from[i];
}
}

// Blends one layer's sampled values. The return value tells where the result is: true means it
// already lies in avatarOutput and layer was not written, false that it is in layer, or that the
// arguments were unusable. The caller has to look at it before reading layer.
bool BlendDynamicStates(const ValueArray* defaults, const ValueArrayMask* mask, ValueArray** slots,
                        const float* weights, uint32_t count, ValueArray* layer, ValueArray* interruptedValues,
                        ValueArrayMask* interruptedMask, ValueArray* avatarOutput, bool additive)
{
    if (layer == nullptr || mask == nullptr || (count > 0 && (slots == nullptr || weights == nullptr)))
        return false;
    bool written = false;
    const ValueArray* result = layer;
    // Without any state the layer takes the defaults under the mask. This holds even when
    // avatarOutput is given, and the function then returns false.
    if (count == 0)
        ValueArrayCopy(defaults, layer, mask);
    else if (count == 1 && std::fabs(weights[0] - 1.0f) < 1e-6f)
    {
        // The only slot at full weight already is the result, and with avatarOutput its samples
        // are there, so no copy is made. Without avatarOutput the slot is copied into layer.
        if (avatarOutput != nullptr)
        {
            written = true;
            result = avatarOutput;
        }
        else
            ValueArrayCopy(slots[0], layer, mask);
    }
    else
    {
        // The first slot of the first layer was sampled into the output.
        ValueArray* first = slots[0];
        // Puts avatarOutput in place of slot 0 for the blend only. With weights 0.3 and 0.7, the
        // blend reads avatarOutput at 0.3 and slots[1] at 0.7.
        if (avatarOutput != nullptr)
            slots[0] = avatarOutput;
        // An additive layer is blended without the defaults, which are passed as null; any other
        // layer hands them to the blend.
        ValueArrayBlend(additive ? nullptr : defaults, layer, slots, weights, count, mask);
        // The slot array is the caller's, so its first entry is put back. Left in place,
        // avatarOutput would be sampled into or freed as if it were slot 0, and the real slot
        // array would be lost.
        slots[0] = first;
    }
    if (interruptedValues != nullptr)
    {
        // Copies from result, not from layer, since in the direct case above layer was never
        // written. The mask flags follow so that the kept values can later be applied to the same
        // set of curves.
        ValueArrayCopy(result, interruptedValues, mask);
        if (interruptedMask != nullptr)
        {
            CopyMaskFlags(mask->m_PositionValues, interruptedMask->m_PositionValues);
            CopyMaskFlags(mask->m_QuaternionValues, interruptedMask->m_QuaternionValues);
            CopyMaskFlags(mask->m_ScaleValues, interruptedMask->m_ScaleValues);
            CopyMaskFlags(mask->m_FloatValues, interruptedMask->m_FloatValues);
            CopyMaskFlags(mask->m_IntValues, interruptedMask->m_IntValues);
        }
    }
    return written;
}
}
}
