// The animation set: which clip sits in which slot of a controller's clip
// list and where each animated value finds its curve in that clip. Blend
// trees read the clips' lengths from it; the engine fills the entries
// after creating the set.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/animation/clipmuscle.h"
#include "Runtime/Kinetra/generic/valuearray.h"

namespace Kinetra
{
namespace animation
{
// Per value of each kind the curve of its first component, −1: none.
struct ClipBindings
{
    int16_t* m_PositionIndex = nullptr;
    int16_t* m_QuaternionIndex = nullptr;
    int16_t* m_ScaleIndex = nullptr;
    int16_t* m_FloatIndex = nullptr;
    int16_t* m_IntIndex = nullptr;
    // The words an integer's sample picks from, and how many entries there
    // are: a sample names an entry only below that count.
    const int32_t* m_IntegerRemap = nullptr;
    uint32_t m_IntegerRemapCount = 0;
};

struct AnimationSetClipEntry
{
    const ClipMuscleConstant* m_ClipConstant = nullptr;
    int32_t m_ClipListIndex = -1;
    uint32_t m_UsedCurveCount = 0;
    ClipBindings m_Bindings;
};

struct AnimationSet
{
    uint32_t m_MaxBlendState = 0;
    uint32_t m_LayerCount = 0;
    uint32_t m_ClipCount = 0;
    AnimationSetClipEntry* m_ClipEntries = nullptr;
    uint32_t m_ParameterCount = 0;
    int32_t* m_ParameterValueIndex = nullptr;
    ValueArrayConstant* m_DynamicValuesConstant = nullptr;
    ValueArrayMask** m_LayerValueMasks = nullptr;
    int32_t m_GravityWeightIndex = -1;
    int32_t m_IntegerRemapStride = -1;
};

struct ControllerConstant;

// The per-character sampling state of a set: a cursor per clip and one
// sample buffer shared by all of them (clips are evaluated one at a time).
struct AnimationSetMemory
{
    uint32_t m_ClipCount = 0;
    ClipMemory** m_ClipMemory = nullptr;
    ClipOutput* m_ClipOutput = nullptr;
};

// Entries empty, every parameter unanimated, and the blend slots: twice the
// most clips any blend tree of the controller lists, at least 2.
AnimationSet* CreateAnimationSet(const ControllerConstant& controller, uint32_t clipCount, memory::Allocator& alloc);
void DestroyAnimationSet(AnimationSet* set, memory::Allocator& alloc);
// useUsedCounts: sample each clip only up to its entry's used-curve count.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet* set, bool useUsedCounts, memory::Allocator& alloc);
void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& alloc);

// The length of the clip in slot index; 0 for an empty or missing slot.
inline float AnimationSetClipLength(const AnimationSet* set, uint32_t index)
{
    if (set == nullptr || set->m_ClipEntries == nullptr || index >= set->m_ClipCount)
        return 0.0f;
    const ClipMuscleConstant* clip = set->m_ClipEntries[index].m_ClipConstant;
    return clip != nullptr ? clip->m_StopTime - clip->m_StartTime : 0.0f;
}

// A clip's sampled curves as values, through its bindings: a value the clip
// animates takes its samples (positions three, rotations four, scales three
// and a unit fourth, floats one) and its mask flag is set; the others take
// the default and are cleared. An integer's sample picks a word of the
// bindings' remap table, stride bytes per entry; without that table, or
// with a sample that names no entry of it, it is not animated. Booleans
// stay.
// The clip constant is not read.
void ValuesFromClip(const ValueArray& defaults, const ClipMuscleConstant& clip, const ClipOutput& output,
                    const ClipBindings& bindings, int32_t integerStride, ValueArray& values, ValueArrayMask& mask);
// The first- and last-frame values of the masked animated values from the
// clip's per-curve deltas (scales with a zero fourth component); curves
// beyond the clip's deltas leave a value as it is.
void DeltasFromClip(const ClipMuscleConstant& clip, const ClipBindings& bindings, const ValueArrayMask& mask,
                    ValueArray& start, ValueArray& stop);
}
}
