// Creating an animation set for a controller and its clip list.
#include "Runtime/Kinetra/animation/animationset.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Kinetra/animation/controller.h"

namespace Kinetra
{
namespace animation
{
// Allocates the tables and leaves the clip entries for the engine to fill. Each count is set from
// its array, not from the request, so a loop up to a count never meets a null array. Null comes
// back when the set itself cannot be allocated.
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
    // −1 marks a parameter that no animated value drives.
    for (uint32_t i = 0; i < set->m_ParameterCount; ++i)
        set->m_ParameterValueIndex[i] = -1;
    set->m_LayerValueMasks = alloc.ConstructArray<ValueArrayMask*>(controller.m_LayerCount, 4);
    set->m_LayerCount = set->m_LayerValueMasks != nullptr ? controller.m_LayerCount : 0;
    // Looks for the largest blend tree in all states of all layers. Layers that share a state
    // machine scan it again, which cannot change a maximum.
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
    // The factor two covers a transition, where the current and the next state both put their
    // clips into slots. A largest tree of 3 clips gives 6 slots; a controller without trees still
    // gets 2.
    set->m_MaxBlendState = std::max(2u, 2 * most);
    return set;
}

// Takes apart what the set owns, from the inside out: the masks and the index arrays go first
// because they are reached through the arrays freed after them.
void DestroyAnimationSet(AnimationSet* set, memory::Allocator& alloc)
{
    if (set == nullptr)
        return;
    for (uint32_t i = 0; i < set->m_LayerCount; ++i)
        DestroyValueArrayMask(set->m_LayerValueMasks[i], alloc);
    for (uint32_t i = 0; i < set->m_ClipCount; ++i)
    {
        // Only the index arrays belong to the entry. The remap table and the clip constant are
        // borrowed and are not freed here.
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

// Makes one cursor per clip, but a single output buffer with room for the clip with the most
// curves: clips of 10, 40 and 25 curves share a buffer of 40.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet* set, bool useUsedCounts, memory::Allocator& alloc)
{
    if (set == nullptr)
        return nullptr;
    AnimationSetMemory* memory = alloc.Construct<AnimationSetMemory>(4);
    memory->m_ClipCount = set->m_ClipCount;
    uint32_t largest = 0;
    if (set->m_ClipCount > 0)
    {
        memory->m_ClipMemory = alloc.ConstructArray<ClipMemory*>(set->m_ClipCount, 4);
        for (uint32_t i = 0; i < set->m_ClipCount; ++i)
        {
            const ClipMuscleConstant* clip = set->m_ClipEntries[i].m_ClipConstant;
            // A slot without a clip keeps its place with a null cursor, so cursors and entries
            // share one index; EvaluateBlendNode passes over such slots.
            memory->m_ClipMemory[i] = nullptr;
            if (clip == nullptr || clip->m_Clip.IsNull())
                continue;
            // This count bounds the samples, so the entry's bindings have to point below it.
            const uint32_t n = useUsedCounts ? set->m_ClipEntries[i].m_UsedCurveCount : GetClipCurveCount(*clip);
            memory->m_ClipMemory[i] = CreateClipMemory(*clip->m_Clip.Get(), int32_t(n), alloc);
            largest = std::max(largest, n);
        }
    }
    memory->m_ClipOutput = CreateClipOutput(int32_t(largest), alloc);
    return memory;
}

void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& alloc)
{
    if (memory == nullptr)
        return;
    // The count is copied from the set before the array exists, so the array is tested as well.
    if (memory->m_ClipMemory != nullptr)
        for (uint32_t i = 0; i < memory->m_ClipCount; ++i)
            DestroyClipMemory(memory->m_ClipMemory[i], alloc);
    alloc.Deallocate(memory->m_ClipMemory);
    DestroyClipOutput(memory->m_ClipOutput, alloc);
    alloc.Deallocate(memory);
}

// Reads the samples EvaluateClip has just left in the output. The mask it writes steers the later
// steps: DeltasFromClip, the additive subtraction and the loop blend all go by it.
void ValuesFromClip(const ValueArray& defaults, const ClipMuscleConstant& clip, const ClipOutput& output,
                    const ClipBindings& bindings, int32_t integerStride, ValueArray& values, ValueArrayMask& mask)
{
    (void)clip;
    const float* samples = output.m_CurveValues;
    // The index names the curve of the first component, and the others follow it: index 12 with
    // width 3 reads samples 12, 13 and 14 and takes the fourth component from the argument.
    auto read = [&](const int16_t* index, const BlobArray<math::float4>& base, BlobArray<math::float4>& to,
                    BlobArray<bool>& flags, uint32_t width, float fourth) {
        const uint32_t count = std::min(to.count, flags.count);
        for (uint32_t i = 0; i < count; ++i)
        {
            const int32_t x = index != nullptr ? index[i] : -1;
            if (x < 0 || samples == nullptr)
            {
                // A value beyond the defaults keeps what it held, yet its flag is still cleared.
                if (i < base.count)
                    to[i] = base[i];
                flags[i] = false;
                continue;
            }
            const float* s = samples + x;
            to[i] = math::float4(s[0], s[1], s[2], width == 4 ? s[3] : fourth);
            flags[i] = true;
        }
    };
    read(bindings.m_PositionIndex, defaults.m_PositionValues, values.m_PositionValues, mask.m_PositionValues, 3,
         0.0f);
    read(bindings.m_QuaternionIndex, defaults.m_QuaternionValues, values.m_QuaternionValues,
         mask.m_QuaternionValues, 4, 0.0f);
    read(bindings.m_ScaleIndex, defaults.m_ScaleValues, values.m_ScaleValues, mask.m_ScaleValues, 3, 1.0f);

    const uint32_t floats = std::min(values.m_FloatValues.count, mask.m_FloatValues.count);
    for (uint32_t i = 0; i < floats; ++i)
    {
        const int32_t x = bindings.m_FloatIndex != nullptr ? bindings.m_FloatIndex[i] : -1;
        const bool bound = x >= 0 && samples != nullptr;
        if (bound)
            values.m_FloatValues[i] = samples[x];
        else if (i < defaults.m_FloatValues.count)
            values.m_FloatValues[i] = defaults.m_FloatValues[i];
        mask.m_FloatValues[i] = bound;
    }

    const uint32_t ints = std::min(values.m_IntValues.count, mask.m_IntValues.count);
    for (uint32_t i = 0; i < ints; ++i)
    {
        const int32_t x = bindings.m_IntIndex != nullptr ? bindings.m_IntIndex[i] : -1;
        // The sample is an entry number; a negative or non-finite one names
        // no entry (and converting it to an unsigned number is undefined).
        const float sample = x >= 0 && samples != nullptr ? samples[x] : -1.0f;
        const bool bound = bindings.m_IntegerRemap != nullptr && integerStride >= 0 && std::isfinite(sample) &&
                           sample >= 0.0f && sample < float(bindings.m_IntegerRemapCount);
        if (bound)
        {
            // The fraction is dropped and the stride counts bytes: sample 3.7 with stride 8 reads
            // at byte 24. The product is made in 64 bits, where two 32-bit factors cannot
            // overflow.
            const uint64_t offset = uint64_t(uint32_t(sample)) * uint64_t(integerStride);
            int32_t word = 0;
            // Copied byte by byte because the stride need not keep the word aligned for an
            // int32_t.
            std::memcpy(&word, reinterpret_cast<const char*>(bindings.m_IntegerRemap) + offset, sizeof(word));
            values.m_IntValues[i] = word;
        }
        else if (i < defaults.m_IntValues.count)
            values.m_IntValues[i] = defaults.m_IntValues[i];
        mask.m_IntValues[i] = bound;
    }
}

// Supplies the two ends that additive layers and loop blending work from. It needs the mask
// ValuesFromClip wrote for the same clip, so it runs after it. Integers and booleans in start and
// stop are not touched.
void DeltasFromClip(const ClipMuscleConstant& clip, const ClipBindings& bindings, const ValueArrayMask& mask,
                    ValueArray& start, ValueArray& stop)
{
    const ValueDelta* deltas = clip.m_ValueArrayDelta.Get();
    const uint32_t deltaCount = deltas != nullptr ? clip.m_ValueArrayDeltaCount : 0;
    auto fill = [&](const int16_t* index, const BlobArray<bool>& flags, BlobArray<math::float4>& from,
                    BlobArray<math::float4>& to, uint32_t width) {
        const uint32_t count = std::min({from.count, to.count, flags.count});
        for (uint32_t i = 0; i < count; ++i)
        {
            const int32_t x = index != nullptr ? index[i] : -1;
            // All components must lie within the deltas: with 10 deltas and width 3, index 7 still
            // fits (7 + 3 = 10), while 8 is passed over.
            if (!flags[i] || x < 0 || uint32_t(x) + width > deltaCount)
                continue;
            const ValueDelta* d = deltas + x;
            from[i] = math::float4(d[0].m_Start, d[1].m_Start, d[2].m_Start, width == 4 ? d[3].m_Start : 0.0f);
            to[i] = math::float4(d[0].m_Stop, d[1].m_Stop, d[2].m_Stop, width == 4 ? d[3].m_Stop : 0.0f);
        }
    };
    fill(bindings.m_PositionIndex, mask.m_PositionValues, start.m_PositionValues, stop.m_PositionValues, 3);
    fill(bindings.m_QuaternionIndex, mask.m_QuaternionValues, start.m_QuaternionValues, stop.m_QuaternionValues, 4);
    fill(bindings.m_ScaleIndex, mask.m_ScaleValues, start.m_ScaleValues, stop.m_ScaleValues, 3);
    const uint32_t floats = std::min({start.m_FloatValues.count, stop.m_FloatValues.count, mask.m_FloatValues.count});
    for (uint32_t i = 0; i < floats; ++i)
    {
        const int32_t x = bindings.m_FloatIndex != nullptr ? bindings.m_FloatIndex[i] : -1;
        // A float needs just its own delta, so the index itself is compared with the count.
        if (!mask.m_FloatValues[i] || x < 0 || uint32_t(x) >= deltaCount)
            continue;
        start.m_FloatValues[i] = deltas[x].m_Start;
        stop.m_FloatValues[i] = deltas[x].m_Stop;
    }
}
}
}
