// Generated controller constants for tests: every record allocated in the
// given allocator, as the read pass of a controller asset leaves them.
// Parameters Speed and Turn (floats), Jump (trigger) and Grounded (bool).
// Layer 0 plays machine 0: Locomotion (a 1D blend over clips 0, 1, 2 by
// Speed) goes to Jump (clip 3) on the trigger, and back at 0.9 of Jump.
// Layer 1 plays machine 1, one state Wave (clip 4), additive at 0.5.
#pragma once

#include <initializer_list>

#include "Runtime/Kinetra/animation/controller.h"
#include "Runtime/Kinetra/generic/crc32.h"
#include "Runtime/Kinetra/generic/memory.h"

namespace ControllerBuilder
{
using namespace Kinetra;

// The element count is not stored with the array, so each caller sets the matching count field of
// its record by hand. A list and a count that drift apart make a reader of the record run past the
// array or miss its end.
template <class T>
T* Array(memory::Allocator& alloc, std::initializer_list<T> items)
{
    T* data = alloc.ConstructArray<T>(items.size(), 4);
    size_t i = 0;
    for (const T& item : items)
        data[i++] = item;
    return data;
}

// Turns raw record pointers into the OffsetPtr array form that the constants use for lists of
// records. The slots are assigned in the allocated array itself, after it exists, and not built
// elsewhere and copied in. The records must come from an allocator that lives as long as the slots
// do.
template <class T>
OffsetPtr<T>* Slots(memory::Allocator& alloc, std::initializer_list<T*> records)
{
    OffsetPtr<T>* slots = alloc.ConstructArray<OffsetPtr<T>>(records.size(), 4);
    size_t i = 0;
    for (T* record : records)
        slots[i++] = record;
    return slots;
}

// One number serves as clip ID and clip index, so a test can tell from either which leaf it sees.
// No children and no blend data are set, which is what makes the node a leaf.
inline animation::BlendTreeNodeConstant* Leaf(memory::Allocator& alloc, uint32_t clip)
{
    animation::BlendTreeNodeConstant* node = alloc.Construct<animation::BlendTreeNodeConstant>(4);
    node->m_ClipID = clip;
    node->m_ClipIndex = clip;
    node->m_Duration = 1.0f;
    return node;
}

// The leaf is node 0 and so the root too: a tree with nothing to blend and no parameter to read.
inline animation::BlendTreeConstant* SingleClipTree(memory::Allocator& alloc, uint32_t clip)
{
    animation::BlendTreeConstant* tree = alloc.Construct<animation::BlendTreeConstant>(4);
    tree->m_NodeCount = 1;
    tree->m_NodeArray = Slots(alloc, {Leaf(alloc, clip)});
    return tree;
}

// Node 0 is the root and nodes 1 to 3 are its leaves. With Speed at its default of 0.5, halfway
// between thresholds 0 and 1, clips 0 and 1 get 0.5 each and clip 2 gets nothing.
inline animation::BlendTreeConstant* SpeedBlendTree(memory::Allocator& alloc)
{
    animation::BlendTreeNodeConstant* root = alloc.Construct<animation::BlendTreeNodeConstant>(4);
    root->m_BlendEventID = crc32("Speed");
    root->m_ChildCount = 3;
    // Positions in m_NodeArray, not clip numbers: child index 1 is the leaf of clip 0. They depend
    // on the order of the Slots list below, where the root comes first.
    root->m_ChildIndices = Array<uint32_t>(alloc, {1, 2, 3});
    animation::Blend1dDataConstant* data = alloc.Construct<animation::Blend1dDataConstant>(4);
    data->m_ChildCount = 3;
    data->m_ChildThresholdArray = Array<float>(alloc, {0.0f, 1.0f, 2.0f});
    root->m_Blend1dData = data;
    animation::BlendTreeConstant* tree = alloc.Construct<animation::BlendTreeConstant>(4);
    tree->m_NodeCount = 4;
    tree->m_NodeArray = Slots(alloc, {root, Leaf(alloc, 0), Leaf(alloc, 1), Leaf(alloc, 2)});
    return tree;
}

// Wraps one blend tree as a state. The clips must be those of the tree's leaves in leaf order,
// since the list is given apart from the tree and nothing here compares the two. Transitions are
// left out; Generate adds them once the state exists.
inline statemachine::StateConstant* State(memory::Allocator& alloc, const char* name,
                                          animation::BlendTreeConstant* tree, std::initializer_list<uint32_t> clips,
                                          uint32_t firstClip)
{
    statemachine::StateConstant* state = alloc.Construct<statemachine::StateConstant>(4);
    state->m_NameID = crc32(name);
    // The prefix is the same for both layers, so the state on layer 1 is found by the hash of
    // "Base.Wave".
    state->m_PathID = crc32((std::string("Base.") + name).c_str());
    // One entry per motion set, in step with the m_MotionSetCount of 1 that Generate gives both
    // machines. The entry 0 names the only tree in m_BlendTreeConstantArray.
    state->m_BlendTreeConstantIndexCount = 1;
    state->m_BlendTreeConstantIndexArray = Array<int32_t>(alloc, {0});
    statemachine::LeafInfoConstant* leaves = alloc.ConstructArray<statemachine::LeafInfoConstant>(1, 4);
    leaves->m_Count = uint32_t(clips.size());
    leaves->m_IDArray = Array<uint32_t>(alloc, clips);
    // Where this state's clips begin in the numbering shared by the whole controller: 0 for
    // Locomotion with three clips, 3 for Jump, 4 for Wave. The ranges must not overlap, or two
    // states would share a clip slot.
    leaves->m_IndexOffset = firstClip;
    state->m_LeafInfoCount = 1;
    state->m_LeafInfoArray = leaves;
    state->m_BlendTreeCount = 1;
    state->m_BlendTreeConstantArray = Slots(alloc, {tree});
    return state;
}

// A condition on a parameter passes its name and leaves the exit time at 0; an exit time condition
// passes null for the name, which gives event ID 0, and its time as the last argument.
inline statemachine::ConditionConstant* Condition(memory::Allocator& alloc, uint32_t mode, const char* parameter,
                                                  float exitTime = 0.0f)
{
    statemachine::ConditionConstant* condition = alloc.Construct<statemachine::ConditionConstant>(4);
    condition->m_ConditionMode = mode;
    condition->m_EventID = parameter != nullptr ? crc32(parameter) : 0;
    condition->m_ExitTime = exitTime;
    return condition;
}

// The destination is an index into the state array of the same machine, so it holds only as long
// as Generate keeps its order of states.
inline statemachine::TransitionConstant* Transition(memory::Allocator& alloc, uint32_t destination, float duration,
                                                    statemachine::ConditionConstant* condition)
{
    statemachine::TransitionConstant* transition = alloc.Construct<statemachine::TransitionConstant>(4);
    transition->m_DestinationState = destination;
    transition->m_TransitionDuration = duration;
    transition->m_Atomic = false;
    transition->m_ConditionConstantCount = 1;
    transition->m_ConditionConstantArray = Slots(alloc, {condition});
    return transition;
}

// Builds from the leaves up: trees, states, transitions, machines, layers, then parameters. All of
// it lives in the given allocator and nothing is released here, so the allocator must outlive the
// controller.
inline animation::ControllerConstant* Generate(memory::Allocator& alloc)
{
    statemachine::StateConstant* locomotion = State(alloc, "Locomotion", SpeedBlendTree(alloc), {0, 1, 2}, 0);
    statemachine::StateConstant* jump = State(alloc, "Jump", SingleClipTree(alloc, 3), {3}, 3);
    locomotion->m_TransitionConstantCount = 1;
    // Destination 1 is Jump and, in the transition back, 0 is Locomotion, as ordered in the state
    // array of the base machine below.
    locomotion->m_TransitionConstantArray =
        Slots(alloc, {Transition(alloc, 1, 0.2f, Condition(alloc, statemachine::kConditionModeIf, "Jump"))});
    jump->m_TransitionConstantCount = 1;
    jump->m_TransitionConstantArray = Slots(
        alloc, {Transition(alloc, 0, 0.1f, Condition(alloc, statemachine::kConditionModeExitTime, nullptr, 0.9f))});
    statemachine::StateMachineConstant* base = alloc.Construct<statemachine::StateMachineConstant>(4);
    base->m_StateConstantCount = 2;
    base->m_StateConstantArray = Slots(alloc, {locomotion, jump});
    base->m_MotionSetCount = 1;

    statemachine::StateMachineConstant* upper = alloc.Construct<statemachine::StateMachineConstant>(4);
    upper->m_StateConstantCount = 1;
    upper->m_StateConstantArray = Slots(alloc, {State(alloc, "Wave", SingleClipTree(alloc, 4), {4}, 4)});
    upper->m_MotionSetCount = 1;

    animation::LayerConstant* layer0 = alloc.Construct<animation::LayerConstant>(4);
    layer0->m_StateMachineIndex = 0;
    layer0->m_DefaultWeight = 1.0f;
    layer0->m_BodyMask = human::HumanPoseMask::Full();
    animation::LayerConstant* layer1 = alloc.Construct<animation::LayerConstant>(4);
    layer1->m_StateMachineIndex = 1;
    layer1->m_DefaultWeight = 0.5f;
    layer1->m_LayerBlendingMode = animation::kLayerBlendingModeAdditive;
    skeleton::SkeletonMask* mask = alloc.Construct<skeleton::SkeletonMask>(4);
    mask->m_Count = 2;
    // Elements are keyed by the hash of a path that starts below the root, the same form as the
    // node ids of HumanoidBuilder. The weights differ, 1 and 0.5, so a test can tell a scaled node
    // from one at full weight.
    mask->m_Data = Array<skeleton::SkeletonMaskElement>(alloc, {{crc32("Hips/Spine"), 1.0f}, {crc32("Hips/Spine/Arm"), 0.5f}});
    layer1->m_SkeletonMask = mask;

    animation::ControllerConstant* controller = alloc.Construct<animation::ControllerConstant>(4);
    controller->m_LayerCount = 2;
    controller->m_LayerArray = Slots(alloc, {layer0, layer1});
    controller->m_StateMachineCount = 2;
    controller->m_StateMachineArray = Slots(alloc, {base, upper});

    // Creates four entries as floats; the loop then gives each its own ID, type and slot. That has
    // to be finished before CreateValueArray is given the description.
    ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 4, alloc);
    const char* names[4] = {"Speed", "Turn", "Jump", "Grounded"};
    const uint32_t types[4] = {kFloatType, kFloatType, kTriggerType, kBoolType};
    // Slots count within a storage, not over all parameters. Speed and Turn are floats 0 and 1,
    // while Jump and Grounded count from 0 again, so Grounded is entry 1 of m_BoolValues below.
    const uint32_t slots[4] = {0, 1, 0, 1};
    for (uint32_t i = 0; i < 4; ++i)
    {
        ValueConstant& v = values->m_ValueArray.Get()[i];
        v.m_ID = crc32(names[i]);
        v.m_Type = types[i];
        v.m_Index = slots[i];
    }
    controller->m_Values = values;
    ValueArray* defaults = CreateValueArray(values, alloc);
    defaults->m_FloatValues[0] = 0.5f;
    defaults->m_BoolValues[1] = true;
    controller->m_DefaultValues = defaults;
    return controller;
}

// Clips 0 to 4 as used in Generate; it has to grow with any clip added there.
inline const uint32_t kClipCount = 5;
}
