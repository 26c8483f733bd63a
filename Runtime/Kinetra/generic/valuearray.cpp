// Creating, destroying and searching value arrays.
#include "Runtime/Kinetra/generic/valuearray.h"

#include <algorithm>

namespace Kinetra
{
namespace
{
// Counts per kind; kinds outside the table are counted nowhere.
struct KindCounts
{
    uint32_t bools = 0, ints = 0, floats = 0, positions = 0, quaternions = 0, scales = 0;
};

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
            default: break;
        }
    }
    return counts;
}

template <class T>
void Fill(BlobArray<T>& array, uint32_t count, const T& value, size_t alignment, memory::Allocator& alloc)
{
    array.count = count;
    T* data = alloc.ConstructArray<T>(count, alignment);
    for (uint32_t i = 0; data != nullptr && i < count; ++i)
        data[i] = value;
    array.data = data;
    if (data == nullptr)
        array.count = 0;
}

template <class T>
void Free(BlobArray<T>& array, memory::Allocator& alloc)
{
    alloc.Deallocate(array.data.Get());
    array.data = nullptr;
    array.count = 0;
}
}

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
    constant->m_Count = values != nullptr ? count : 0;
    constant->m_ValueArray = values;
    return constant;
}

ValueArrayConstant* CreateValueArrayConstantCopy(const ValueArrayConstant* source, uint32_t count,
                                                 memory::Allocator& alloc)
{
    const uint32_t n = source != nullptr ? std::min(count, source->m_Count) : 0;
    ValueArrayConstant* constant = CreateValueArrayConstant(kLastType, n, alloc);
    for (uint32_t i = 0; constant != nullptr && i < constant->m_Count; ++i)
        constant->m_ValueArray.Get()[i] = source->m_ValueArray.Get()[i];
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& alloc)
{
    if (constant == nullptr)
        return;
    alloc.Deallocate(constant->m_ValueArray.Get());
    alloc.Deallocate(constant);
}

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
    Fill(values->m_QuaternionValues, counts.quaternions, math::float4(0, 0, 0, 1), 16, alloc);
    Fill(values->m_ScaleValues, counts.scales, math::float4(1, 1, 1, 1), 16, alloc);
    return values;
}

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
    if (from < source.count && to < target.count)
        target[to] = source[from];
}
}

void ValueArrayReverseCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                           const ValueArrayConstant* targetConstant, ValueArray* target, const int32_t* map)
{
    if (sourceConstant == nullptr || targetConstant == nullptr || source == nullptr || target == nullptr ||
        map == nullptr)
        return;
    for (uint32_t i = 0; i < sourceConstant->m_Count; ++i)
    {
        const int32_t j = map[i];
        if (j < 0 || static_cast<uint32_t>(j) >= targetConstant->m_Count)
            continue;
        const ValueConstant& from = sourceConstant->m_ValueArray.Get()[i];
        const ValueConstant& to = targetConstant->m_ValueArray.Get()[j];
        if (from.m_Type != to.m_Type)
            continue;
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
    const uint32_t count = source.count < destination.count ? source.count : destination.count;
    for (uint32_t i = 0; i < count; ++i)
        destination[i] = source[i];
}
}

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
}
