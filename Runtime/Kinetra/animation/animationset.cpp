// Creating an animation set for a controller and its clip list.
#include "Runtime/Kinetra/animation/animationset.h"

#include <algorithm>

#include "Runtime/Kinetra/animation/controller.h"

namespace Kinetra
{
namespace animation
{
AnimationSet* CreateAnimationSet(const ControllerConstant& controller, uint32_t clipCount, memory::Allocator& alloc)
{
    AnimationSet* set = alloc.Construct<AnimationSet>(4);
    if (set == nullptr)
        return nullptr;
    set->m_ClipEntries = alloc.ConstructArray<AnimationSetClipEntry>(clipCount, 4);
    set->m_ClipCount = set->m_ClipEntries != nullptr ? clipCount : 0;
    const ValueArrayConstant* values = controller.m_Values.Get();
    const uint32_t parameters = values != nullptr ? values->m_Count : 0;
    set->m_ParameterValueIndex = alloc.ConstructArray<int32_t>(parameters, 4);
    set->m_ParameterCount = set->m_ParameterValueIndex != nullptr ? parameters : 0;
    for (uint32_t i = 0; i < set->m_ParameterCount; ++i)
        set->m_ParameterValueIndex[i] = -1;
    set->m_LayerValueMasks = alloc.ConstructArray<ValueArrayMask*>(controller.m_LayerCount, 4);
    set->m_LayerCount = set->m_LayerValueMasks != nullptr ? controller.m_LayerCount : 0;
    uint32_t most = 0;
    for (uint32_t i = 0; i < set->m_LayerCount; ++i)
    {
        const LayerConstant* layer = GetLayerConstant(controller, i);
        const statemachine::StateMachineConstant* machine =
            layer != nullptr ? GetStateMachineConstant(controller, layer->m_StateMachineIndex) : nullptr;
        for (uint32_t s = 0; machine != nullptr && s < machine->m_StateConstantCount; ++s)
            if (const statemachine::StateConstant* state = statemachine::GetStateConstant(*machine, s))
                for (uint32_t t = 0; t < state->m_BlendTreeCount; ++t)
                    if (const BlendTreeConstant* tree = state->m_BlendTreeConstantArray.Get()[t].Get())
                        most = std::max(most, GetMaxBlendCount(*tree));
    }
    set->m_MaxBlendState = std::max(2u, 2 * most);
    return set;
}

void DestroyAnimationSet(AnimationSet* set, memory::Allocator& alloc)
{
    if (set == nullptr)
        return;
    for (uint32_t i = 0; i < set->m_LayerCount; ++i)
        DestroyValueArrayMask(set->m_LayerValueMasks[i], alloc);
    for (uint32_t i = 0; i < set->m_ClipCount; ++i)
    {
        ClipBindings& bindings = set->m_ClipEntries[i].m_Bindings;
        alloc.Deallocate(bindings.m_FloatIndex);
        alloc.Deallocate(bindings.m_IntIndex);
        alloc.Deallocate(bindings.m_PositionIndex);
        alloc.Deallocate(bindings.m_QuaternionIndex);
        alloc.Deallocate(bindings.m_ScaleIndex);
    }
    alloc.Deallocate(set->m_ClipEntries);
    alloc.Deallocate(set->m_ParameterValueIndex);
    alloc.Deallocate(set->m_LayerValueMasks);
    DestroyValueArrayConstant(set->m_DynamicValuesConstant, alloc);
    alloc.Deallocate(set);
}
}
}
