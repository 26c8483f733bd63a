// Creating, destroying and searching value arrays.
#include "Runtime/Kinetra/generic/valuearray.h"

#include "Runtime/Kinetra/generic/LinearScaleBlending.h"

#include <algorithm>

namespace Kinetra
{
namespace
{
// Counts per kind; kinds outside the table are counted nowhere.
struct KindCounts
{
    // Booleans and triggers share the bools count because their values live in one array,
    // m_BoolValues.
    uint32_t bools = 0, ints = 0, floats = 0, positions = 0, quaternions = 0, scales = 0;
};

// One pass over the entries' m_Type; m_Index is not looked at. Types float, float, trigger give
// floats = 2 and bools = 1, so an entry's slot has to lie below the count of its own kind to find
// storage. CreateValueArray and CreateValueArrayMask both size their arrays from these counts,
// which is what makes flag i of a mask belong to value i. A null constant counts as an empty one.
KindCounts CountKinds(const ValueArrayConstant* constant)
{
    KindCounts counts;
    if (constant == nullptr)
        return counts;
    for (uint32_t i = 0; i < constant->m_Count; ++i)
    {
        switch (constant->m_ValueArray.Get()[i].m_Type)
        {
            case kFloatType: ++counts.floats; break;
            case kInt32Type: ++counts.ints; break;
            case kBoolType:
            case kTriggerType: ++counts.bools; break;
            case kPositionType: ++counts.positions; break;
            case kQuaternionType: ++counts.quaternions; break;
            case kScaleType: ++counts.scales; break;
            // An entry left at its default type, kLastType, ends here and gets no storage.
            default: break;
        }
    }
    return counts;
}

// Sizes one kind and sets its elements to value. If the allocation fails, the kind ends up empty
// rather than the whole creation being undone: count and data always agree, so loops bounded by
// count never touch a null data pointer.
template <class T>
void Fill(BlobArray<T>& array, uint32_t count, const T& value, size_t alignment, memory::Allocator& alloc)
{
    array.count = count;
    T* data = alloc.ConstructArray<T>(count, alignment);
    // data is null both for a count of 0 and for a refused allocation, so the loop condition
    // covers the two cases.
    for (uint32_t i = 0; data != nullptr && i < count; ++i)
        data[i] = value;
    array.data = data;
    if (data == nullptr)
        array.count = 0;
}

// An empty kind passes a null pointer to Deallocate, so an allocator used here has to accept one.
// The field is cleared afterwards and no longer points at released memory.
template <class T>
void Free(BlobArray<T>& array, memory::Allocator& alloc)
{
    alloc.Deallocate(array.data.Get());
    array.data = nullptr;
    array.count = 0;
}
}

// All entries have the same type, so the slot within the kind equals the position in the list:
// count 3 gives slots 0, 1 and 2. m_ID stays 0 and is left for the caller to set. Null comes back
// just when the constant itself cannot be allocated.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& alloc)
{
    ValueArrayConstant* constant = alloc.Construct<ValueArrayConstant>();
    if (constant == nullptr)
        return nullptr;
    ValueConstant* values = alloc.ConstructArray<ValueConstant>(count, 4);
    for (uint32_t i = 0; values != nullptr && i < count; ++i)
    {
        values[i].m_Type = type;
        values[i].m_Index = i;
    }
    // If the entries could not be allocated the constant is still returned, but with no values. A
    // caller that needs all of them has to compare m_Count with what it asked for.
    constant->m_Count = values != nullptr ? count : 0;
    constant->m_ValueArray = values;
    return constant;
}

ValueArrayConstant* CreateValueArrayConstantCopy(const ValueArrayConstant* source, uint32_t count,
                                                 memory::Allocator& alloc)
{
    // Asking for 10 entries of a source that has 4 copies 4. A null source gives n = 0 and so an
    // empty constant, not a null result.
    const uint32_t n = source != nullptr ? std::min(count, source->m_Count) : 0;
    // kLastType is a placeholder that the loop below overwrites. That loop runs to the new
    // constant's own m_Count, which is 0 when its entries could not be allocated, and not to n.
    ValueArrayConstant* constant = CreateValueArrayConstant(kLastType, n, alloc);
    // Entries are copied whole, m_Index included. Slots are not renumbered, so they still refer to
    // the layout of the source constant.
    for (uint32_t i = 0; constant != nullptr && i < constant->m_Count; ++i)
        constant->m_ValueArray.Get()[i] = source->m_ValueArray.Get()[i];
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& alloc)
{
    if (constant == nullptr)
        return;
    // The entries go first, since the pointer to them is stored inside the constant released next.
    alloc.Deallocate(constant->m_ValueArray.Get());
    alloc.Deallocate(constant);
}

// The types in the constant decide how many elements each kind gets; ids and slots play no part.
// The result keeps no link to the constant, so the caller has to hold on to it to know which slot
// belongs to which id.
ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& alloc)
{
    const KindCounts counts = CountKinds(constant);
    ValueArray* values = alloc.Construct<ValueArray>();
    if (values == nullptr)
        return nullptr;
    Fill(values->m_BoolValues, counts.bools, false, 1, alloc);
    Fill(values->m_IntValues, counts.ints, int32_t(0), 4, alloc);
    Fill(values->m_FloatValues, counts.floats, 0.0f, 4, alloc);
    Fill(values->m_PositionValues, counts.positions, math::float4(0, 0, 0, 0), 16, alloc);
    // (0, 0, 0, 1) is the identity rotation. An all-zero quaternion is no rotation and could not
    // be normalised.
    Fill(values->m_QuaternionValues, counts.quaternions, math::float4(0, 0, 0, 1), 16, alloc);
    // The neutral scale is 1, not 0, so an unanimated value leaves sizes unchanged.
    Fill(values->m_ScaleValues, counts.scales, math::float4(1, 1, 1, 1), 16, alloc);
    return values;
}

// Needs the allocator that created the values. The six arrays are released before the structure,
// because their self-relative pointers can be resolved only while it exists.
void DestroyValueArray(ValueArray* values, memory::Allocator& alloc)
{
    if (values == nullptr)
        return;
    Free(values->m_BoolValues, alloc);
    Free(values->m_IntValues, alloc);
    Free(values->m_FloatValues, alloc);
    Free(values->m_PositionValues, alloc);
    Free(values->m_QuaternionValues, alloc);
    Free(values->m_ScaleValues, alloc);
    alloc.Deallocate(values);
}

// m_BoolValues is left at count 0 with null data, although the mask type has the field. All flags
// start clear, so the mask selects nothing until SetValueMask or another mask operation sets some.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& alloc)
{
    const KindCounts counts = CountKinds(constant);
    ValueArrayMask* mask = alloc.Construct<ValueArrayMask>();
    if (mask == nullptr)
        return nullptr;
    Fill(mask->m_IntValues, counts.ints, false, 1, alloc);
    Fill(mask->m_FloatValues, counts.floats, false, 1, alloc);
    Fill(mask->m_PositionValues, counts.positions, false, 1, alloc);
    Fill(mask->m_QuaternionValues, counts.quaternions, false, 1, alloc);
    Fill(mask->m_ScaleValues, counts.scales, false, 1, alloc);
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& alloc)
{
    // m_BoolValues is not released below, as CreateValueArrayMask never allocates it.
    if (mask == nullptr)
        return;
    Free(mask->m_IntValues, alloc);
    Free(mask->m_FloatValues, alloc);
    Free(mask->m_PositionValues, alloc);
    Free(mask->m_QuaternionValues, alloc);
    Free(mask->m_ScaleValues, alloc);
    alloc.Deallocate(mask);
}

namespace
{
template <class T>
void CopySlot(const BlobArray<T>& source, uint32_t from, BlobArray<T>& target, uint32_t to)
{
    // BlobArray's operator[] does no checking, so both slots are tested here. A slot number out of
    // range in either constant makes the copy a no-op and the target keeps its value.
    if (from < source.count && to < target.count)
        target[to] = source[from];
}
}

namespace
{
// Moves one value from the slot one entry names to the slot the other names; the two slot numbers
// may differ. Both arrays must be non-null, which the two callers check first.
void CopyEntryValue(const ValueConstant& from, const ValueArray* source, const ValueConstant& to, ValueArray* target)
{
    // The types must be equal, not just stored alike: a trigger is not copied into a boolean even
    // though both live in m_BoolValues.
    if (from.m_Type != to.m_Type)
        return;
    switch (from.m_Type)
    {
        case kFloatType: CopySlot(source->m_FloatValues, from.m_Index, target->m_FloatValues, to.m_Index); break;
        case kInt32Type: CopySlot(source->m_IntValues, from.m_Index, target->m_IntValues, to.m_Index); break;
        case kBoolType:
        case kTriggerType: CopySlot(source->m_BoolValues, from.m_Index, target->m_BoolValues, to.m_Index); break;
        case kPositionType:
            CopySlot(source->m_PositionValues, from.m_Index, target->m_PositionValues, to.m_Index);
            break;
        case kQuaternionType:
            CopySlot(source->m_QuaternionValues, from.m_Index, target->m_QuaternionValues, to.m_Index);
            break;
        case kScaleType: CopySlot(source->m_ScaleValues, from.m_Index, target->m_ScaleValues, to.m_Index); break;
        default: break;
    }
}
}

// The map is indexed by source entry and must hold at least sourceConstant->m_Count numbers. With
// map {2, -1, 0}, source entry 0 goes to target entry 2, entry 1 is dropped and entry 2 goes to
// target entry 0. If two source entries name the same target, the later one wins.
void ValueArrayReverseCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                           const ValueArrayConstant* targetConstant, ValueArray* target, const int32_t* map)
{
    if (sourceConstant == nullptr || targetConstant == nullptr || source == nullptr || target == nullptr ||
        map == nullptr)
        return;
    for (uint32_t i = 0; i < sourceConstant->m_Count; ++i)
    {
        const int32_t j = map[i];
        // The sign is tested before the cast, and every negative number means no target, not just
        // -1.
        if (j < 0 || static_cast<uint32_t>(j) >= targetConstant->m_Count)
            continue;
        CopyEntryValue(sourceConstant->m_ValueArray.Get()[i], source, targetConstant->m_ValueArray.Get()[j], target);
    }
}

// Here the map must hold targetConstant->m_Count numbers. One source entry may feed several
// targets, and a target without a valid source keeps the value it had.
void ValueArrayCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                    const ValueArrayConstant* targetConstant, ValueArray* target, const int32_t* map)
{
    if (sourceConstant == nullptr || targetConstant == nullptr || source == nullptr || target == nullptr ||
        map == nullptr)
        return;
    for (uint32_t i = 0; i < targetConstant->m_Count; ++i)
    {
        const int32_t j = map[i];
        if (j < 0 || static_cast<uint32_t>(j) >= sourceConstant->m_Count)
            continue;
        CopyEntryValue(sourceConstant->m_ValueArray.Get()[j], source, targetConstant->m_ValueArray.Get()[i], target);
    }
}

// A linear search that returns the position of the entry in the constant, not its slot. To reach
// the value, read m_Type and m_Index from the entry at that position.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (constant->m_ValueArray.Get()[i].m_ID == id)
            return static_cast<int32_t>(i);
    return -1;
}

namespace
{
template <class T>
void CopyKind(const BlobArray<T>& source, BlobArray<T>& destination)
{
    // With 5 source and 3 destination values, 3 are copied; with 3 and 5, the last two destination
    // values stay as they were.
    const uint32_t count = source.count < destination.count ? source.count : destination.count;
    for (uint32_t i = 0; i < count; ++i)
        destination[i] = source[i];
}
}

// Copies slot i to slot i without consulting a constant, so the two arrays must share a layout for
// the values to keep their meaning. Booleans are included, unlike in the masked overload.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination)
{
    if (source == nullptr || destination == nullptr)
        return;
    CopyKind(source->m_BoolValues, destination->m_BoolValues);
    CopyKind(source->m_IntValues, destination->m_IntValues);
    CopyKind(source->m_FloatValues, destination->m_FloatValues);
    CopyKind(source->m_PositionValues, destination->m_PositionValues);
    CopyKind(source->m_QuaternionValues, destination->m_QuaternionValues);
    CopyKind(source->m_ScaleValues, destination->m_ScaleValues);
}

namespace
{
// Slots of one kind that the mask selects, within every array given.
template <class T, class F>
void ForMasked(const BlobArray<T>& written, const BlobArray<bool>& flags, F f)
{
    // The callback gets just the index, which is in range for written and flags. Other arrays it
    // reads need their own Has test. A null flags pointer is never reached, because its count is
    // 0.
    const uint32_t count = written.count < flags.count ? written.count : flags.count;
    for (uint32_t i = 0; i < count; ++i)
        if (flags[i])
            f(i);
}

template <class T>
bool Has(const BlobArray<T>& values, uint32_t i)
{
    return i < values.count;
}
}

namespace
{
// Replaces each destination flag with f(old destination flag, source flag). The public mask
// operations differ only in the f they pass, so a change to the bounds or the kinds covered here
// changes all of them.
template <class F>
void ForMaskFlags(ValueArrayMask* destination, const ValueArrayMask* source, F f)
{
    // The two lists are paired by position, so their kinds must stay in the same order and their
    // length must match the 5 in the loop.
    BlobArray<bool>* to[] = {&destination->m_IntValues, &destination->m_FloatValues, &destination->m_PositionValues,
                             &destination->m_QuaternionValues, &destination->m_ScaleValues};
    const BlobArray<bool>* from[] = {&source->m_IntValues, &source->m_FloatValues, &source->m_PositionValues,
                                     &source->m_QuaternionValues, &source->m_ScaleValues};
    for (uint32_t kind = 0; kind < 5; ++kind)
    {
        const uint32_t count = std::min(to[kind]->count, from[kind]->count);
        for (uint32_t i = 0; i < count; ++i)
            (*to[kind])[i] = f((*to[kind])[i], (*from[kind])[i]);
    }
}
}

void SetValueMask(ValueArrayMask* mask, bool value)
{
    // The mask is passed as its own source, so the shorter count is its own count and the whole
    // mask is covered.
    if (mask != nullptr)
        ForMaskFlags(mask, mask, [value](bool, bool) { return value; });
}

void CopyValueMask(ValueArrayMask* destination, const ValueArrayMask* source)
{
    if (destination != nullptr && source != nullptr)
        ForMaskFlags(destination, source, [](bool, bool from) { return from; });
}

void OrValueMask(ValueArrayMask* destination, const ValueArrayMask* source)
{
    if (destination != nullptr && source != nullptr)
        ForMaskFlags(destination, source, [](bool to, bool from) { return to || from; });
}

// Flags beyond the end of a shorter source are not treated as clear: they keep their value, and
// the same holds for CopyValueMask and OrValueMask.
void AndValueMask(ValueArrayMask* destination, const ValueArrayMask* source)
{
    if (destination != nullptr && source != nullptr)
        ForMaskFlags(destination, source, [](bool to, bool from) { return to && from; });
}

void InvertValueMask(ValueArrayMask* mask)
{
    // Both arguments are the same flag, read before the result is written, so working in place is
    // fine and a second call restores the mask.
    if (mask != nullptr)
        ForMaskFlags(mask, mask, [](bool to, bool) { return !to; });
}

void ValueArrayCopy(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask)
{
    if (source == nullptr || destination == nullptr || mask == nullptr)
        return;
    auto copy = [](const auto& from, auto& to, const BlobArray<bool>& flags) {
        // ForMasked bounds the index by the destination and the flags; the source may be shorter
        // still, hence the test inside.
        ForMasked(to, flags, [&](uint32_t i) {
            if (Has(from, i))
                to[i] = from[i];
        });
    };
    copy(source->m_PositionValues, destination->m_PositionValues, mask->m_PositionValues);
    copy(source->m_QuaternionValues, destination->m_QuaternionValues, mask->m_QuaternionValues);
    copy(source->m_ScaleValues, destination->m_ScaleValues, mask->m_ScaleValues);
    copy(source->m_FloatValues, destination->m_FloatValues, mask->m_FloatValues);
    copy(source->m_IntValues, destination->m_IntValues, mask->m_IntValues);
}

// Weights are used as given, not normalised. With inputs 10 and 20 at weights 0.5 and 0.3 and a
// default of 5, a float becomes 5 + 6 + 0.2 * 5 = 12. An input too short to have slot i adds
// nothing, and its share is not made up from the defaults. The pointers in inputs must be
// non-null. Booleans in out stay untouched.
void ValueArrayBlend(const ValueArray* defaults, ValueArray* out, ValueArray* const* inputs, const float* weights,
                     uint32_t count, const ValueArrayMask* mask)
{
    // A count of 0 may come with null inputs and weights. The total is then 0, and the masked
    // values other than integers are made from the defaults alone.
    if (out == nullptr || mask == nullptr || (count > 0 && (inputs == nullptr || weights == nullptr)))
        return;
    float total = 0.0f;
    uint32_t best = 0;
    for (uint32_t k = 0; k < count; ++k)
    {
        total += weights[k];
        if (weights[k] > weights[best])
            best = k;
    }
    // From a total of 1 upwards the rest would be zero or negative, and adding it would subtract
    // the defaults.
    const bool fill = defaults != nullptr && total < 1.0f;
    const float rest = 1.0f - total;
    ForMasked(out->m_PositionValues, mask->m_PositionValues, [&](uint32_t i) {
        // Slot i is gathered in a local and stored last, so out may also be one of the inputs or
        // the defaults.
        math::float4 acc(0, 0, 0, 0);
        for (uint32_t k = 0; k < count; ++k)
            if (Has(inputs[k]->m_PositionValues, i))
                acc = acc + inputs[k]->m_PositionValues[i] * weights[k];
        if (fill && Has(defaults->m_PositionValues, i))
            acc = acc + defaults->m_PositionValues[i] * rest;
        out->m_PositionValues[i] = acc;
    });
    ForMasked(out->m_FloatValues, mask->m_FloatValues, [&](uint32_t i) {
        float acc = 0.0f;
        for (uint32_t k = 0; k < count; ++k)
            if (Has(inputs[k]->m_FloatValues, i))
                acc += inputs[k]->m_FloatValues[i] * weights[k];
        if (fill && Has(defaults->m_FloatValues, i))
            acc += defaults->m_FloatValues[i] * rest;
        out->m_FloatValues[i] = acc;
    });
    ForMasked(out->m_ScaleValues, mask->m_ScaleValues, [&](uint32_t i) {
        // Scales are accumulated through the lsb functions instead of a plain weighted sum, so the
        // starting value has to come from scaleInit and not from a zero vector.
        math::float4 acc = lsb::scaleInit();
        for (uint32_t k = 0; k < count; ++k)
            if (Has(inputs[k]->m_ScaleValues, i))
                acc = lsb::scaleAdd(acc, inputs[k]->m_ScaleValues[i], weights[k]);
        if (fill && Has(defaults->m_ScaleValues, i))
            acc = lsb::scaleAdd(acc, defaults->m_ScaleValues[i], rest);
        out->m_ScaleValues[i] = acc;
    });
    ForMasked(out->m_QuaternionValues, mask->m_QuaternionValues, [&](uint32_t i) {
        math::float4 acc(0, 0, 0, 0);
        // q and -q are the same rotation, so a quaternion pointing away from the sum so far is
        // added with its sign turned. Without that, (0, 0, 0, 1) and (0, 0, 0, -1) at 0.5 each
        // would cancel to zero; here the second has dot = -0.5, its weight becomes -0.5 and the
        // sum is (0, 0, 0, 1). The first quaternion meets a zero sum, dot = 0, and keeps its sign.
        auto add = [&](const math::float4& q, float w) { acc = acc + q * (math::dot(acc, q) < 0.0f ? -w : w); };
        for (uint32_t k = 0; k < count; ++k)
            if (Has(inputs[k]->m_QuaternionValues, i))
                add(inputs[k]->m_QuaternionValues[i], weights[k]);
        if (fill && Has(defaults->m_QuaternionValues, i))
            add(defaults->m_QuaternionValues[i], rest);
        // A slot no input weighs has no rotation to normalise.
        out->m_QuaternionValues[i] = math::dot(acc, acc) > 0.0f ? math::normalize(acc) : acc;
    });
    // With no inputs, best = 0 names nothing, so integers stay as they are in out.
    if (count > 0)
        ForMasked(out->m_IntValues, mask->m_IntValues, [&](uint32_t i) {
            // Integers have no fallback to the defaults: if the heaviest input lacks the slot, out
            // keeps its previous number.
            if (Has(inputs[best]->m_IntValues, i))
                out->m_IntValues[i] = inputs[best]->m_IntValues[i];
        });
}

// Called once per layer, in layer order, with the same out and unwritten. The unwritten flags must
// be set before the first layer, while CreateValueArrayMask returns them clear. Example for a
// float with default 2: a layer with value 10 at weight 0.5 gives 2 + 8 * 0.5 = 6 and clears the
// flag; an additive layer with value 4 at 0.5 then starts from 6 and gives 8.
void ValueArrayAdd(const ValueArray* defaults, const ValueArray* layer, const ValueArrayMask* layerMask, float weight,
                   bool additive, ValueArray* out, ValueArrayMask* unwritten)
{
    if (defaults == nullptr || layer == nullptr || layerMask == nullptr || out == nullptr || unwritten == nullptr)
        return;
    // From a weight of 1 a non-additive layer is copied exactly, with no rounding from the mix,
    // and a weight above 1 cannot overshoot the layer's value.
    const bool whole = !additive && weight >= 1.0f;
    // Every array is laid out by one constant; a shorter one bounds the walk
    // rather than being read past its end.
    auto compose = [&](const auto& from, auto& to, const auto& base, const BlobArray<bool>& flags,
                       BlobArray<bool>& fresh, auto mix) {
        ForMasked(from, flags, [&](uint32_t i) {
            // A slot missing from the defaults is skipped even when its default would not be
            // needed.
            if (!Has(to, i) || !Has(fresh, i) || !Has(base, i))
                return;
            // While the flag is set, whatever out holds is ignored, so out needs no initialising
            // for slots that a layer writes.
            const auto prev = fresh[i] ? base[i] : to[i];
            to[i] = whole ? from[i] : mix(prev, from[i]);
            // Cleared at a weight of 0 too: a position then holds its default, and later layers
            // build on that.
            fresh[i] = false;
        });
    };
    const math::float1 w(weight);
    compose(layer->m_PositionValues, out->m_PositionValues, defaults->m_PositionValues, layerMask->m_PositionValues,
            unwritten->m_PositionValues, [&](const math::float4& prev, const math::float4& v) {
                return additive ? prev + v * weight : prev + (v - prev) * weight;
            });
    compose(layer->m_FloatValues, out->m_FloatValues, defaults->m_FloatValues, layerMask->m_FloatValues,
            unwritten->m_FloatValues, [&](float prev, float v) {
                return additive ? prev + v * weight : prev + (v - prev) * weight;
            });
    compose(layer->m_ScaleValues, out->m_ScaleValues, defaults->m_ScaleValues, layerMask->m_ScaleValues,
            unwritten->m_ScaleValues, [&](const math::float4& prev, const math::float4& v) {
                return additive ? lsb::scaleAdd(prev, v, w) : lsb::scaleLerp(prev, v, w);
            });
    compose(layer->m_QuaternionValues, out->m_QuaternionValues, defaults->m_QuaternionValues,
            layerMask->m_QuaternionValues, unwritten->m_QuaternionValues,
            [&](const math::float4& prev, const math::float4& v) {
                // The weighted difference is multiplied on the right, matching ValueArraySub,
                // which yields conj(reference) * value. For unit rotations, reference *
                // conj(reference) * value is value again, so changing the order in one place means
                // changing it in the other.
                return additive ? math::quatMul(prev, math::quatWeight(v, w)) : math::quatLerp(prev, v, w);
            });
    // Integers do not interpolate: the layer wins past one half, additive or
    // not, and a weight of 1 is no different.
    ForMasked(layer->m_IntValues, layerMask->m_IntValues, [&](uint32_t i) {
        if (!Has(out->m_IntValues, i) || !Has(unwritten->m_IntValues, i) || !Has(defaults->m_IntValues, i))
            return;
        const int32_t prev = unwritten->m_IntValues[i] ? defaults->m_IntValues[i] : out->m_IntValues[i];
        // At exactly 0.5 the previous number stays. It is still written, so an unwritten slot
        // receives its default: default 3 and layer 7 give 3 at 0.5 and 7 at 0.6.
        out->m_IntValues[i] = weight > 0.5f ? layer->m_IntValues[i] : prev;
        unwritten->m_IntValues[i] = false;
    });
}

// Works in place. Slots that reference lacks stay absolute, and integers and booleans are not made
// relative at all. The result is the form an additive layer of ValueArrayAdd expects.
void ValueArraySub(const ValueArray& reference, ValueArray& values, const ValueArrayMask* mask)
{
    if (mask == nullptr)
        return;
    ForMasked(values.m_PositionValues, mask->m_PositionValues, [&](uint32_t i) {
        if (Has(reference.m_PositionValues, i))
            values.m_PositionValues[i] = values.m_PositionValues[i] - reference.m_PositionValues[i];
    });
    ForMasked(values.m_FloatValues, mask->m_FloatValues, [&](uint32_t i) {
        if (Has(reference.m_FloatValues, i))
            values.m_FloatValues[i] -= reference.m_FloatValues[i];
    });
    ForMasked(values.m_ScaleValues, mask->m_ScaleValues, [&](uint32_t i) {
        if (Has(reference.m_ScaleValues, i))
            values.m_ScaleValues[i] = lsb::scaleSub(values.m_ScaleValues[i], reference.m_ScaleValues[i]);
    });
    // The conjugate of the reference goes on the left, so equal rotations give the identity.
    // Normalising removes the length error that the product may carry.
    ForMasked(values.m_QuaternionValues, mask->m_QuaternionValues, [&](uint32_t i) {
        if (Has(reference.m_QuaternionValues, i))
            values.m_QuaternionValues[i] = math::normalize(
                math::quatMul(math::quatConj(reference.m_QuaternionValues[i]), values.m_QuaternionValues[i]));
    });
}

// Shifts out by weight of the gap between the two ends. With start 0 and stop 10, a value of 10
// becomes 5 at weight 0.5 and 0 at weight 1, so a weight that rises to 1 at the end makes the end
// meet the start. The weight is not clamped, and integers and booleans are left alone.
void ValueArrayLoop(const ValueArray& start, const ValueArray& stop, ValueArray& out, float weight,
                    const ValueArrayMask& mask)
{
    ForMasked(out.m_PositionValues, mask.m_PositionValues, [&](uint32_t i) {
        if (Has(start.m_PositionValues, i) && Has(stop.m_PositionValues, i))
            out.m_PositionValues[i] =
                out.m_PositionValues[i] + (start.m_PositionValues[i] - stop.m_PositionValues[i]) * weight;
    });
    ForMasked(out.m_FloatValues, mask.m_FloatValues, [&](uint32_t i) {
        if (Has(start.m_FloatValues, i) && Has(stop.m_FloatValues, i))
            out.m_FloatValues[i] += (start.m_FloatValues[i] - stop.m_FloatValues[i]) * weight;
    });
    ForMasked(out.m_ScaleValues, mask.m_ScaleValues, [&](uint32_t i) {
        if (Has(start.m_ScaleValues, i) && Has(stop.m_ScaleValues, i))
        {
            math::float4 stopScale = stop.m_ScaleValues[i];
            math::float1 w(weight);
            out.m_ScaleValues[i] = lsb::scaleLoop(out.m_ScaleValues[i], start.m_ScaleValues[i], stopScale, w);
        }
    });
    // The rotation counterpart of start - stop is conj(stop) * start, weighted and applied on the
    // right. When out equals stop and the full difference is applied, stop * conj(stop) * start
    // leaves start for unit rotations. Unlike in ValueArraySub, the product is not normalised
    // here.
    ForMasked(out.m_QuaternionValues, mask.m_QuaternionValues, [&](uint32_t i) {
        if (Has(start.m_QuaternionValues, i) && Has(stop.m_QuaternionValues, i))
            out.m_QuaternionValues[i] = math::quatMul(
                out.m_QuaternionValues[i],
                math::quatWeight(math::quatMul(math::quatConj(stop.m_QuaternionValues[i]), start.m_QuaternionValues[i]),
                                 weight));
    });
}
}
