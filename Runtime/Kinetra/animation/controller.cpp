// The consistency check of a stored controller constant.
#include "Runtime/Kinetra/animation/controller.h"

#include <cmath>

namespace Kinetra
{
namespace animation
{
namespace
{
bool Finite(float value) { return std::isfinite(value); }

const char* FindTreeDamage(const BlendTreeConstant& tree)
{
    if (tree.m_NodeCount > 0 && tree.m_NodeArray.IsNull())
        return "a blend tree without its nodes";
    for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
    {
        const BlendTreeNodeConstant* node = tree.m_NodeArray.Get()[n].Get();
        if (node == nullptr)
            return "a blend tree with a missing node";
        if (!Finite(node->m_Duration) || !Finite(node->m_CycleOffset))
            return "a blend tree leaf whose length or offset is not a number";
        if (node->m_ChildCount == 0)
            continue;
        for (uint32_t l = 0; l < node->m_ChildCount; ++l)
        {
            const uint32_t child = node->m_ChildIndices.Get()[l];
            if (child <= n || child >= tree.m_NodeCount)
                return "a blend tree node whose child is not a later node of its tree";
        }
        const uint32_t c = node->m_ChildCount;
        if (node->m_BlendType == kSimple1D)
        {
            const Blend1dDataConstant* data = node->m_Blend1dData.Get();
            if (data == nullptr || data->m_ChildCount != c)
                return "a 1D blend whose thresholds do not match its children";
            const float* t = data->m_ChildThresholdArray.Get();
            for (uint32_t i = 0; i < c; ++i)
                if (!Finite(t[i]) || (i > 0 && t[i] < t[i - 1]))
                    return "a 1D blend whose thresholds are not ascending numbers";
        }
        else if (node->m_BlendType <= kFreeformCartesian2D)
        {
            const Blend2dDataConstant* data = node->m_Blend2dData.Get();
            if (data == nullptr || data->m_ChildCount != c)
                return "a 2D blend whose positions do not match its children";
            if (node->m_BlendType != kSimpleDirectionnal2D &&
                (data->m_ChildMagnitudeCount != c || data->m_ChildPairVectorCount != c * c ||
                 data->m_ChildPairAvgMagInvCount != c * c || data->m_ChildNeighborListCount != c))
                return "a freeform 2D blend whose precomputed tables do not match its children";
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

const char* FindTransitionDamage(const statemachine::TransitionConstant* transition, uint32_t stateCount)
{
    if (transition == nullptr)
        return "a missing transition";
    if (transition->m_DestinationState >= stateCount)
        return "a transition to a state the machine does not have";
    if (!Finite(transition->m_TransitionDuration) || !Finite(transition->m_TransitionOffset))
        return "a transition whose duration or offset is not a number";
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

const char* FindStateMachineDamage(const statemachine::StateMachineConstant& machine, uint32_t clipCount)
{
    const uint32_t states = machine.m_StateConstantCount;
    if (states > 0 && machine.m_StateConstantArray.IsNull())
        return "a state machine without its states";
    if (states > 0 && machine.m_DefaultState >= states)
        return "a state machine whose default state it does not have";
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
        if (state->m_BlendTreeConstantIndexCount != state->m_LeafInfoCount)
            return "a state whose blend-tree and leaf lists differ in length";
        for (uint32_t m = 0; m < state->m_BlendTreeConstantIndexCount; ++m)
        {
            const int32_t index = state->m_BlendTreeConstantIndexArray.Get()[m];
            if (index < -1 || (index >= 0 && static_cast<uint32_t>(index) >= state->m_BlendTreeCount))
                return "a state naming a blend tree it does not have";
            const statemachine::LeafInfoConstant& leaves = state->m_LeafInfoArray.Get()[m];
            if (uint64_t(leaves.m_IndexOffset) + leaves.m_Count > clipCount)
                return "a state whose clips lie past the controller's clip list";
        }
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
    if (constant == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < constant->m_Count; ++i)
    {
        const ValueConstant& value = constant->m_ValueArray.Get()[i];
        uint32_t available = 0;
        switch (value.m_Type)
        {
        case kBoolType:
        case kTriggerType: available = defaults != nullptr ? defaults->m_BoolValues.count : 0; break;
        case kInt32Type: available = defaults != nullptr ? defaults->m_IntValues.count : 0; break;
        case kFloatType: available = defaults != nullptr ? defaults->m_FloatValues.count : 0; break;
        case kPositionType: available = defaults != nullptr ? defaults->m_PositionValues.count : 0; break;
        case kQuaternionType: available = defaults != nullptr ? defaults->m_QuaternionValues.count : 0; break;
        case kScaleType: available = defaults != nullptr ? defaults->m_ScaleValues.count : 0; break;
        default: return "a parameter of an unknown kind";
        }
        if (value.m_Index >= available)
            return "a parameter without its default value";
    }
    return nullptr;
}
}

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
        if (const char* damage = FindStateMachineDamage(*machine, clipCount))
            return damage;
    }
    for (uint32_t l = 0; l < controller.m_LayerCount; ++l)
    {
        const LayerConstant* layer = GetLayerConstant(controller, l);
        if (layer == nullptr)
            return "a missing layer";
        if (layer->m_StateMachineIndex == 0xffffffffu)
            continue;
        const statemachine::StateMachineConstant* machine = GetStateMachineConstant(controller, layer->m_StateMachineIndex);
        if (machine == nullptr)
            return "a layer playing a state machine the controller does not have";
        if (layer->m_StateMachineMotionSetIndex >= machine->m_MotionSetCount)
            return "a layer playing a motion set its state machine does not have";
        if (!Finite(layer->m_DefaultWeight))
            return "a layer whose weight is not a number";
    }
    return FindValuesDamage(controller.m_Values.Get(), controller.m_DefaultValues.Get());
}
}
}
