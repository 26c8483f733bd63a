// The merge of a controller's clip bindings into its animation set (see
// AnimationSetBinding.h).
#include "Runtime/Animation/AnimationSetBinding.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ScratchArray.h"
#include "Runtime/Kinetra/generic/crc32.h"

namespace VexelEngine
{
namespace Animation
{
namespace
{
// The most clips whose per-clip lookups fit on the stack; a larger set
// takes them from the temporary allocator.
constexpr size_t kStackClipCount = 496;

// A per-clip lookup of one merge: on the stack while the set is small.
template <class T>
using ClipScratch = ScratchArray<T, kStackClipCount>;

// The values also index the counters array in CreateAnimationSetBindings, which has kBoundNone + 1
// slots, so a new kind needs a value below kBoundNone.
enum BoundKind : int32_t
{
    kBoundFloat = 1,
    kBoundPPtr = 3,
    kBoundPosition = 6,
    kBoundRotation = 7,
    kBoundScale = 8,
    kBoundNone = 10,
};

// Within a merge a binding moves from kNotSeen to kConstant to kAnimated or straight to kAnimated,
// and does not move back.
enum Constancy : int32_t
{
    kNotSeen = 0,
    kConstant = 2,
    kAnimated = 3,
};

// What the merge knows of one distinct binding. The index is its rank among bindings of the same
// kind and stays -1 for a binding that gets no number. The constants are those of the first clip
// that held it constant, kept to compare later clips with.
struct BoundIndex
{
    int32_t kind = kBoundNone;
    int32_t index = -1;
    int32_t curveCount = -1;
    int32_t constancy = kNotSeen;
    float constants[4] = {0, 0, 0, 0};
};

// Transforms first (positions, rotations, scales by path), then by class,
// reference flag, custom type, path, script and attribute.
struct BindingOrder
{
    // This order also decides what is merged: bindings that compare equal share one map entry. For
    // two transform bindings just attribute and path count, so other fields that differ do not
    // split them. The attribute is compared before the path, so positions of paths 5 and 9 both
    // come before the rotation of path 5.
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        if (IsTransformBinding(a) && IsTransformBinding(b))
            return a.attribute != b.attribute ? a.attribute < b.attribute : a.path < b.path;
        const int ca = IsTransformBinding(a) ? -1 : a.classID;
        const int cb = IsTransformBinding(b) ? -1 : b.classID;
        if (ca != cb)
            return ca < cb;
        if (a.isPPtrCurve != b.isPPtrCurve)
            return a.isPPtrCurve < b.isPPtrCurve;
        if (a.customType != b.customType)
            return a.customType < b.customType;
        if (a.path != b.path)
            return a.path < b.path;
        if (a.script != b.script)
            return a.script < b.script;
        return a.attribute < b.attribute;
    }
};

typedef std::map<GenericBinding, BoundIndex, BindingOrder> BoundMap;

// The step by which a walk over a clip's bindings moves its running curve number. The constancy
// pass and the mapping pass both use it, so they agree on where a binding's curves start.
uint32_t CurveCountOf(const GenericBinding& binding)
{
    return IsTransformBinding(binding) ? GetCurveCountForBindingType(binding.attribute) : 1;
}

// The vectors are local to the merge, so what the result keeps is copied to memory from alloc,
// which DestroyAnimationSetBindings later gives back.
template <class T>
T* CopyToAllocator(const std::vector<T>& items, Kinetra::memory::Allocator& alloc)
{
    T* copy = alloc.ConstructArray<T>(items.size(), 4);
    if (copy != nullptr)
        std::copy(items.begin(), items.end(), copy);
    return copy;
}

// An entry of -1 means that the clip has no curve for that value; the mapping pass overwrites the
// entries it finds a curve for.
int16_t* UnmappedCurves(uint32_t count, Kinetra::memory::Allocator& alloc)
{
    int16_t* map = alloc.ConstructArray<int16_t>(count, 2);
    for (uint32_t i = 0; map != nullptr && i < count; ++i)
        map[i] = -1;
    return map;
}

// The value of a layer is on unless the layer's skeleton mask lists
// transforms and leaves this one out (or weighs it 0); generic floats are
// always on.
bool LayerAnimatesValue(const Kinetra::skeleton::SkeletonMask* mask, const Kinetra::ValueConstant& value)
{
    if (mask == nullptr || mask->m_Count == 0 || value.m_Type == Kinetra::kFloatType)
        return true;
    // For a transform value m_ID is the transform's path, as CreateAnimationSetBindings fills it
    // in, which is why it can be compared with a path hash.
    for (uint32_t i = 0; i < mask->m_Count; ++i)
        if (mask->m_Data.Get()[i].m_PathHash == value.m_ID && mask->m_Data.Get()[i].m_Weight > 0.0f)
            return true;
    return false;
}

// The value's m_Index is its rank within its own type, not its place in the whole value array, so
// it picks the flag directly in that type's part. An index past the part leaves the mask as it
// was.
void SetMaskFlag(Kinetra::ValueArrayMask& mask, const Kinetra::ValueConstant& value, bool on)
{
    Kinetra::BlobArray<bool>* part = nullptr;
    switch (value.m_Type)
    {
        case Kinetra::kFloatType: part = &mask.m_FloatValues; break;
        case Kinetra::kInt32Type: part = &mask.m_IntValues; break;
        case Kinetra::kPositionType: part = &mask.m_PositionValues; break;
        case Kinetra::kQuaternionType: part = &mask.m_QuaternionValues; break;
        case Kinetra::kScaleType: part = &mask.m_ScaleValues; break;
        default: return;
    }
    if (value.m_Index < part->count)
        (*part)[value.m_Index] = on;
}
} // namespace

// An unknown type counts as one curve, so a walk over the bindings still moves on by one.
uint32_t GetCurveCountForBindingType(uint32_t bindType)
{
    switch (bindType)
    {
        case kBindTransformPosition:
        case kBindTransformScale: return 3;
        case kBindTransformRotation: return 4;
        default: return 1;
    }
}

// Works in passes that depend on each other: gather the clips' constants, find which transform
// bindings are constant, number the bindings, map each clip's curves to those numbers, then build
// the values and layer masks. Returns null too when the animation set cannot be created. The
// entries point into the clips' own constants and reference lists, so that clip data must stay in
// place while the set is used.
AnimationSetBindings* CreateAnimationSetBindings(const Kinetra::animation::ControllerConstant* controller,
                                                 const std::vector<PPtr<AnimationClip>>& clips,
                                                 Kinetra::memory::Allocator& alloc)
{
    using namespace Kinetra;
    if (controller == nullptr)
        return nullptr;
    const uint32_t clipCount = static_cast<uint32_t>(clips.size());
    animation::AnimationSet* set = animation::CreateAnimationSet(*controller, clipCount, alloc);
    if (set == nullptr)
        return nullptr;
    set->m_IntegerRemapStride = 4;

    // The clips that take part: their constants and bindings.
    ClipScratch<const animation::ClipMuscleConstant*> constants(set->m_ClipCount);
    ClipScratch<const dynamic_array<GenericBinding>*> clipBindings(set->m_ClipCount);
    for (uint32_t i = 0; i < set->m_ClipCount; ++i)
    {
        set->m_ClipEntries[i].m_ClipListIndex = static_cast<int32_t>(i);
        AnimationClip* clip = clips[i];
        animation::ClipMuscleConstant* constant = clip != nullptr ? clip->GetRuntimeAsset() : nullptr;
        // A null clip, or one without runtime data, keeps its entry and list index but takes no
        // part. Later passes know it by its null clipBindings entry, so the scratch arrays have to
        // start out null.
        if (constant == nullptr || constant->m_Clip.IsNull())
            continue;
        set->m_ClipEntries[i].m_ClipConstant = constant;
        constants[i] = constant;
        clipBindings[i] = &clip->GetBindingConstant().genericBindings;
        // A reference curve's sample picks an object of this list, by its
        // instance id.
        static_assert(sizeof(PPtr<::Object>) == sizeof(int32_t), "a reference is its instance id");
        const dynamic_array<PPtr<::Object>>& objects = clip->GetBindingConstant().pptrCurveMapping;
        set->m_ClipEntries[i].m_Bindings.m_IntegerRemap =
            objects.empty() ? nullptr : reinterpret_cast<const int32_t*>(objects.data());
        set->m_ClipEntries[i].m_Bindings.m_IntegerRemapCount = static_cast<uint32_t>(objects.size());
    }

    // The distinct bindings, and whether each transform binding holds one
    // constant in every clip.
    BoundMap bound;
    for (uint32_t i = 0; i < set->m_ClipCount; ++i)
    {
        if (clipBindings[i] == nullptr)
            continue;
        const animation::Clip& clip = *constants[i]->m_Clip;
        // Curves are numbered through the streamed, then the dense, then the constant part. With
        // 10 streamed and 5 dense curves the first constant curve is 15, and a position that
        // starts at curve 17 reads constant values 2 to 4.
        const uint32_t firstConstant = clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount;
        uint32_t curve = 0;
        for (const GenericBinding& binding : *clipBindings[i])
        {
            const uint32_t n = CurveCountOf(binding);
            BoundIndex& entry = bound[binding];
            // Just transform bindings can be constant; floats, references and muscles count as
            // animated whatever their curves hold. A transform whose first curve lies before the
            // constant part is animated as a whole.
            if (curve < firstConstant || !IsTransformBinding(binding))
                entry.constancy = kAnimated;
            else if (curve - firstConstant + n > clip.m_ConstantClip.curveCount)
                // Curves the clip does not hold cannot be called constant.
                entry.constancy = kAnimated;
            else
            {
                const float* values = clip.m_ConstantClip.data.Get() + (curve - firstConstant);
                // One differing clip is enough: if two clips hold (0, 1, 0) and a third holds (0,
                // 2, 0), the binding becomes animated for the whole set. The comparison is by
                // bytes, so 0 and -0 differ. A clip without the binding has no say.
                if (entry.constancy == kConstant && std::memcmp(entry.constants, values, n * sizeof(float)) != 0)
                    entry.constancy = kAnimated;
                else if (entry.constancy == kNotSeen)
                {
                    entry.constancy = kConstant;
                    std::memcpy(entry.constants, values, n * sizeof(float));
                }
            }
            curve += n;
        }
    }

    // Animated bindings first, then constant ones, each in binding order.
    std::vector<BoundMap::value_type*> listed;
    // The list holds pointers to map entries. They stay valid because a std::map does not move its
    // nodes, and the later lookups find bindings that are already there. The numbers handed out
    // below are therefore seen by the mapping pass.
    for (int32_t pass : {kAnimated, kConstant})
        for (BoundMap::value_type& entry : bound)
            if (entry.second.constancy == pass)
                listed.push_back(&entry);

    int32_t counters[kBoundNone + 1] = {};
    std::vector<GenericBinding> floats, references;
    std::vector<TransformBinding> transforms;
    std::vector<float> constantValues;
    uint32_t animatedTransforms = 0;
    for (BoundMap::value_type* entry : listed)
    {
        const GenericBinding& binding = entry->first;
        BoundIndex& index = entry->second;
        if (IsTransformBinding(binding))
        {
            switch (binding.attribute)
            {
                case kBindTransformPosition: index.kind = kBoundPosition; break;
                case kBindTransformRotation: index.kind = kBoundRotation; break;
                case kBindTransformScale: index.kind = kBoundScale; break;
                // A transform binding with another attribute gets no number and no place in the
                // set; its kind stays kBoundNone, so the mapping pass just steps over its curve.
                default: continue;
            }
            index.curveCount = static_cast<int32_t>(GetCurveCountForBindingType(binding.attribute));
            index.index = counters[index.kind]++;
            transforms.push_back({binding.path, binding.attribute});
            // Animated bindings come first in the list, so the last write here leaves their count.
            // With position A and rotation A animated and position B constant, there are 3
            // transforms, 2 of them animated, and constantValues holds the 3 floats of position B.
            // Position B has index 1, as ranks run within a kind across both groups.
            if (index.constancy == kAnimated)
                animatedTransforms = static_cast<uint32_t>(transforms.size());
            else
                constantValues.insert(constantValues.end(), index.constants, index.constants + index.curveCount);
        }
        else if (binding.isPPtrCurve)
        {
            index.kind = kBoundPPtr;
            index.curveCount = 1;
            index.index = counters[kBoundPPtr]++;
            references.push_back(binding);
        }
        else if (IsMuscleBinding(binding))
            index.curveCount = 1;
        else
        {
            // Muscle bindings were caught by the branch above: they get no number or map entry,
            // yet their curves still count in the walk over the clip.
            index.kind = kBoundFloat;
            index.curveCount = 1;
            index.index = counters[kBoundFloat]++;
            floats.push_back(binding);
        }
    }

    // Each clip's curve of every value, and how many of its curves matter.
    for (uint32_t i = 0; i < set->m_ClipCount; ++i)
    {
        if (clipBindings[i] == nullptr)
            continue;
        animation::ClipBindings& maps = set->m_ClipEntries[i].m_Bindings;
        maps.m_PositionIndex = UnmappedCurves(counters[kBoundPosition], alloc);
        maps.m_QuaternionIndex = UnmappedCurves(counters[kBoundRotation], alloc);
        maps.m_ScaleIndex = UnmappedCurves(counters[kBoundScale], alloc);
        maps.m_FloatIndex = UnmappedCurves(counters[kBoundFloat], alloc);
        maps.m_IntIndex = UnmappedCurves(counters[kBoundPPtr], alloc);
        // A stored clip may list more bindings than it has curves: those
        // past its curves stay unmapped rather than read past its samples.
        const uint32_t clipCurves = std::min<uint32_t>(animation::GetClipCurveCount(*constants[i]), 0x7FFF);
        uint32_t curve = 0, used = 0;
        for (const GenericBinding& binding : *clipBindings[i])
        {
            const BoundIndex& index = bound[binding];
            if (curve + CurveCountOf(binding) > clipCurves)
                break;
            int16_t* map = nullptr;
            switch (index.kind)
            {
                case kBoundFloat: map = maps.m_FloatIndex; break;
                case kBoundPPtr: map = maps.m_IntIndex; break;
                case kBoundPosition: map = maps.m_PositionIndex; break;
                case kBoundRotation: map = maps.m_QuaternionIndex; break;
                case kBoundScale: map = maps.m_ScaleIndex; break;
                default: break;
            }
            if (map != nullptr && index.index >= 0)
                map[index.index] = static_cast<int16_t>(curve);
            curve += CurveCountOf(binding);
            // Ends just past the last animated binding, so constant curves after it are not
            // counted. With an animated position on curves 0 to 2 and a constant rotation on 3 to
            // 6, used is 3; an animated float on curve 7 would raise it to 8 and take in the
            // rotation.
            if (index.constancy == kAnimated)
                used = curve;
        }
        // The muscles find their curves through m_IndexArray, so the used range must reach the
        // highest one named there. With used at 3 and a largest index of 9 the result is 10, if
        // the clip has that many curves. Without any, -1 + 1 adds nothing.
        int32_t largestMuscle = -1;
        for (int32_t muscle : constants[i]->m_IndexArray)
            largestMuscle = std::max(largestMuscle, muscle);
        set->m_ClipEntries[i].m_UsedCurveCount =
            std::min(std::max(used, static_cast<uint32_t>(largestMuscle + 1)), clipCurves);
    }

    // The values: floats, references, then transforms by rank within kind.
    const uint32_t valueCount = static_cast<uint32_t>(floats.size() + references.size() + transforms.size());
    // The index stored in a value restarts at 0 for each type. It equals the index numbered above,
    // since both are counted in the same order, and this is what ties a clip's maps to the values.
    // A change to one order must be made in the other.
    ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, valueCount, alloc);
    uint32_t v = 0;
    for (uint32_t k = 0; k < floats.size(); ++k, ++v)
        values->m_ValueArray.Get()[v] = {floats[k].attribute, 0, kFloatType, k};
    for (uint32_t k = 0; k < references.size(); ++k, ++v)
        values->m_ValueArray.Get()[v] = {references[k].attribute, 0, kInt32Type, k};
    // Indexed by the bind type itself, which is 1 to 3 here, so slot 0 stays unused.
    uint32_t ranks[4] = {};
    for (const TransformBinding& transform : transforms)
    {
        const uint32_t type = transform.bindType == kBindTransformPosition   ? kPositionType
                              : transform.bindType == kBindTransformRotation ? kQuaternionType
                                                                             : kScaleType;
        values->m_ValueArray.Get()[v++] = {transform.path, 0, type, ranks[transform.bindType]++};
    }
    set->m_DynamicValuesConstant = values;

    for (uint32_t layer = 0; layer < set->m_LayerCount; ++layer)
    {
        ValueArrayMask* mask = CreateValueArrayMask(values, alloc);
        set->m_LayerValueMasks[layer] = mask;
        const animation::LayerConstant* constant = animation::GetLayerConstant(*controller, layer);
        // A layer without a constant passes a null skeleton mask on, and LayerAnimatesValue then
        // turns its values on.
        const skeleton::SkeletonMask* skeletonMask = constant != nullptr ? constant->m_SkeletonMask.Get() : nullptr;
        for (uint32_t i = 0; mask != nullptr && i < values->m_Count; ++i)
            SetMaskFlag(*mask, values->m_ValueArray.Get()[i], LayerAnimatesValue(skeletonMask, values->m_ValueArray.Get()[i]));
    }

    // Float curves on the animator itself drive its parameters.
    for (uint32_t k = 0; k < floats.size(); ++k)
    {
        if (floats[k].classID != 95)
            continue;
        // A curve is matched to a parameter by its attribute, compared with the ids of the
        // controller's values. The stored k is the rank among the floats, the same number that the
        // clips' float maps use.
        const int32_t parameter = FindValueIndex(controller->m_Values.Get(), floats[k].attribute);
        if (parameter >= 0 && static_cast<uint32_t>(parameter) < set->m_ParameterCount)
            set->m_ParameterValueIndex[parameter] = static_cast<int32_t>(k);
    }
    const int32_t gravity = FindValueIndex(controller->m_Values.Get(), crc32("GravityWeight"));
    // Takes the index stored in the value, not the value's position in the array; -1 says that the
    // controller has no such value.
    set->m_GravityWeightIndex = gravity >= 0 ? static_cast<int32_t>(controller->m_Values->m_ValueArray.Get()[gravity].m_Index) : -1;

    AnimationSetBindings* result = alloc.Construct<AnimationSetBindings>(4);
    result->genericBindingsSize = static_cast<uint32_t>(floats.size());
    result->genericBindings = CopyToAllocator(floats, alloc);
    result->genericPPtrBindingsSize = static_cast<uint32_t>(references.size());
    result->genericPPtrBindings = CopyToAllocator(references, alloc);
    result->animatedTransformBindingsSize = animatedTransforms;
    result->transformBindingsSize = static_cast<uint32_t>(transforms.size());
    result->transformBindings = CopyToAllocator(transforms, alloc);
    result->constantCurveValueCount = static_cast<uint32_t>(constantValues.size());
    result->constantCurveValues = CopyToAllocator(constantValues, alloc);
    // The set now belongs to the result, and DestroyAnimationSetBindings destroys both.
    result->animationSet = set;
    return result;
}

// The arrays and the set are reached through bindings, so they go before it. The allocator must be
// the one the bindings were created with.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, Kinetra::memory::Allocator& alloc)
{
    if (bindings == nullptr)
        return;
    alloc.Deallocate(bindings->genericBindings);
    alloc.Deallocate(bindings->genericPPtrBindings);
    alloc.Deallocate(bindings->transformBindings);
    alloc.Deallocate(bindings->constantCurveValues);
    Kinetra::animation::DestroyAnimationSet(bindings->animationSet, alloc);
    alloc.Deallocate(bindings);
}
} // namespace Animation
} // namespace VexelEngine
