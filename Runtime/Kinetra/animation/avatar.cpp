// Evaluating one controller layer: the clips of its states sampled into
// blend slots and blended into the layer's values.
#include "Runtime/Kinetra/animation/avatar.h"

#include <cmath>

namespace Kinetra
{
namespace animation
{
float ComputeClipTime(float normalizedTime, float startTime, float stopTime, float cycleOffset, bool loop,
                      bool reverse, float& normalizedOut, float& cyclesOut)
{
    const float sum = normalizedTime + cycleOffset;
    float whole = 0.0f;
    const float fraction = std::modf(sum, &whole);
    cyclesOut = whole;
    float t = loop ? fraction : std::fmin(std::fmax(normalizedTime, 0.0f), 1.0f);
    if (reverse)
        t = 1.0f - t;
    normalizedOut = t;
    return startTime + t * (stopTime - startTime);
}

namespace
{
const statemachine::MotionSetBlend* StateBlend(const statemachine::StateResult& state, uint32_t motionSet,
                                               uint32_t motionSetCount)
{
    return state.m_MotionSetBlends != nullptr && motionSet < motionSetCount ? &state.m_MotionSetBlends[motionSet]
                                                                           : nullptr;
}

bool HasClips(const statemachine::StateResult& state, uint32_t motionSet, uint32_t motionSetCount)
{
    const statemachine::MotionSetBlend* blend = StateBlend(state, motionSet, motionSetCount);
    return blend != nullptr && blend->m_Count > 0;
}
}

void EvaluateBlendNode(const ControllerBindingConstant& binding, const AvatarInput& input, uint32_t layerIndex,
                       bool additive, bool current, uint32_t& slotIndex, ControllerMemory& memory,
                       AvatarWorkspace& workspace, AvatarOutput* output, AnimationSetMemory& setMemory,
                       BlendingState<true>& slots, float stateWeight)
{
    (void)input;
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
        const uint32_t k = slotIndex;
        ValueArray* values = output != nullptr && k == 0 ? output->m_DynamicValuesOutput : slots.m_DynamicValuesBlending[k];
        const bool reverse = blend->m_Reverse[c];
        float normalized = 0.0f, cycles = 0.0f;
        const float clipTime = ComputeClipTime(state.m_NormalizedTime, cst->m_StartTime, cst->m_StopTime,
                                               cst->m_CycleOffset + blend->m_CycleOffset[c], cst->m_LoopTime, reverse,
                                               normalized, cycles);
        ClipInput clipInput;
        clipInput.m_Time = clipTime;
        EvaluateClip(*cst->m_Clip.Get(), clipInput, *clipMemory, *clipOutput);
        ValuesFromClip(*binding.m_DynamicValuesDefault, *cst, *clipOutput, entry.m_Bindings, set->m_IntegerRemapStride,
                       *values, *cw->m_ClipMask);
        OrValueMask(cw->m_LayerMask, cw->m_ClipMask);
        const bool loopBlend = cst->m_LoopTime && cst->m_LoopBlend;
        if (additive || loopBlend)
            DeltasFromClip(*cst, entry.m_Bindings, *cw->m_ClipMask, *cw->m_StartValues, *cw->m_StopValues);
        if (additive)
            ValueArraySub(*cw->m_StartValues, *values, cw->m_ClipMask);
        if (loopBlend)
            ValueArrayLoop(*cw->m_StartValues, *cw->m_StopValues, *values, normalized, *cw->m_ClipMask);

        const float weight = blend->m_Weight[c] * stateWeight;
        slots.m_BlendFactor[k] = weight;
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
    BlendingState<false>& interrupted = cm->m_InteruptedTransitionsBlendingStateArray.Get()[layerIndex];
    BlendingState<true>& slots = *cw->m_BlendingState;
    const float f = o->m_BlendFactor;
    uint32_t k = 0;

    SetValueMask(cw->m_LayerMask, false);
    if (sm->m_InInterruptedTransition)
    {
        if (slots.m_Size > 0)
        {
            slots.m_BlendFactor[0] = 1.0f - f;
            // Slot 0 of the first layer is the output itself, as for a clip:
            // the blend reads it from there.
            ValueArray* first = output != nullptr ? output->m_DynamicValuesOutput : slots.m_DynamicValuesBlending[0];
            ValueArrayCopy(interrupted.m_DynamicValuesBlending.Get(), first);
            CopyValueMask(cw->m_ClipMask, interrupted.m_DynamicValuesBlendingMask.Get());
            k = 1;
        }
    }
    else
    {
        const float weight = HasClips(o->m_NextState, motionSet, o->m_MotionSetCount) ? 1.0f - f : 1.0f;
        EvaluateBlendNode(binding, input, layerIndex, additive, true, k, *cm, workspace, output, setMemory, slots,
                          weight);
    }
    const float nextWeight =
        !sm->m_InInterruptedTransition && !HasClips(o->m_CurrentState, motionSet, o->m_MotionSetCount) ? 1.0f : f;
    EvaluateBlendNode(binding, input, layerIndex, additive, false, k, *cm, workspace, output, setMemory, slots,
                      nextWeight);

    const bool inTransition = sm->m_InTransition;
    written = BlendDynamicStates(binding.m_DynamicValuesDefault, cw->m_LayerMask, slots.m_DynamicValuesBlending,
                                 slots.m_BlendFactor, k, layerState.m_DynamicValuesBlending.Get(),
                                 inTransition ? interrupted.m_DynamicValuesBlending.Get() : nullptr,
                                 inTransition ? interrupted.m_DynamicValuesBlendingMask.Get() : nullptr,
                                 output != nullptr ? output->m_DynamicValuesOutput : nullptr, additive);
    return k;
}

void EvaluateAvatarLayers(const ControllerBindingConstant& binding, const AvatarInput& input, AvatarOutput& output,
                          AvatarMemory& memory, AvatarWorkspace& workspace, AnimationSetMemory& setMemory)
{
    ControllerWorkspace* cw = workspace.m_ControllerWorkspace;
    ControllerMemory* cm = memory.m_ControllerMemory.Get();
    const ControllerConstant* controller = binding.m_Controller;
    const AnimationSet* set = binding.m_AnimationSet;
    if (cw == nullptr || output.m_DynamicValuesOutput == nullptr)
        return;
    SetValueMask(cw->m_DefaultFillMask, true);
    cw->m_EvaluatedClipCount = 0;
    if (controller != nullptr && cm != nullptr && !cm->m_StateMachineMemory.IsNull() && set != nullptr)
    {
        for (uint32_t i = 0; i < controller->m_LayerCount; ++i)
        {
            const LayerConstant* layer = GetLayerConstant(*controller, i);
            if (layer == nullptr || layer->m_StateMachineIndex >= cm->m_StateMachineCount || i >= cm->m_LayerCount)
                continue;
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
                weight = cm->m_LayerWeights.Get()[i] * autoWeight;
            }
            const bool additive = layer->m_LayerBlendingMode == kLayerBlendingModeAdditive;
            bool written = false;
            EvaluateOneLayer(binding, input, i, cw->m_LayerBlendingState, memory, workspace, i == 0 ? &output : nullptr,
                             setMemory, written);
            if (set->m_LayerValueMasks != nullptr && i < set->m_LayerCount)
                AndValueMask(cw->m_LayerMask, set->m_LayerValueMasks[i]);
            if (!written)
                ValueArrayAdd(binding.m_DynamicValuesDefault, cw->m_LayerBlendingState.m_DynamicValuesBlending.Get(),
                              cw->m_LayerMask, weight, additive, output.m_DynamicValuesOutput, cw->m_DefaultFillMask);
            else
            {
                CopyValueMask(cw->m_DefaultFillMask, cw->m_LayerMask);
                InvertValueMask(cw->m_DefaultFillMask);
            }
        }
        ValueArrayCopy(binding.m_DynamicValuesDefault, output.m_DynamicValuesOutput, cw->m_DefaultFillMask);
        ValueArrayCopy(binding.m_DynamicValuesConstant, output.m_DynamicValuesOutput, controller->m_Values.Get(),
                       cm->m_Values.Get(), set->m_ParameterValueIndex);
    }
}
}
}
