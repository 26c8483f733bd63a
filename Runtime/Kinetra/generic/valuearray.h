// Value arrays: the animated floats, integers, booleans, positions,
// rotations and scales of a clip or controller, split by kind, with the
// constant that names each value and its slot, and the masks that select
// values. Every structure comes from the caller's allocator.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/generic/offsetptr.h"
#include "Runtime/Kinetra/generic/xform.h"

namespace Kinetra
{
enum ValueType : uint32_t
{
    kFloatType = 1,
    kInt32Type = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9,
    kLastType = 10,
};

struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = kLastType;
    uint32_t m_Index = 0;

    static const char* GetTypeString() { return "ValueConstant"; }
    static constexpr bool kTransferAsPlainData = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_TypeID, "m_TypeID");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Index, "m_Index");
    }
};

struct ValueArrayConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_Count, m_ValueArray, "m_ValueArray");
    }
};

template <class T>
struct BlobArray
{
    uint32_t count = 0;
    OffsetPtr<T> data;
    T& operator[](uint32_t i) const { return data.Get()[i]; }
};

struct ValueArray
{
    BlobArray<bool> m_BoolValues;
    BlobArray<int32_t> m_IntValues;
    BlobArray<float> m_FloatValues;
    BlobArray<math::float4> m_PositionValues;
    BlobArray<math::float4> m_QuaternionValues;
    BlobArray<math::float4> m_ScaleValues;

    static const char* GetTypeString() { return "ValueArray"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_BoolValues.count, m_BoolValues.data, "m_BoolValues");
        TransferBlobArray(transfer, m_IntValues.count, m_IntValues.data, "m_IntValues");
        TransferBlobArray(transfer, m_FloatValues.count, m_FloatValues.data, "m_FloatValues");
        TransferBlobArray(transfer, m_PositionValues.count, m_PositionValues.data, "m_PositionValues");
        TransferBlobArray(transfer, m_QuaternionValues.count, m_QuaternionValues.data, "m_QuaternionValues");
        TransferBlobArray(transfer, m_ScaleValues.count, m_ScaleValues.data, "m_ScaleValues");
    }
};

struct ValueArrayMask
{
    BlobArray<bool> m_BoolValues;
    BlobArray<bool> m_IntValues;
    BlobArray<bool> m_FloatValues;
    BlobArray<bool> m_PositionValues;
    BlobArray<bool> m_QuaternionValues;
    BlobArray<bool> m_ScaleValues;
};

// count values of one type, slots 0 … count − 1.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& alloc);
// A copy of the first count values of source (all when count exceeds them).
ValueArrayConstant* CreateValueArrayConstantCopy(const ValueArrayConstant* source, uint32_t count,
                                                 memory::Allocator& alloc);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& alloc);

// Storage for the values of the constant, with the created defaults.
ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& alloc);
void DestroyValueArray(ValueArray* values, memory::Allocator& alloc);
// One flag per value of each kind but the booleans, all clear.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& alloc);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& alloc);

// Mask operations over the five non-boolean kinds, over the destination's
// counts (and the source's where it is shorter).
void SetValueMask(ValueArrayMask* mask, bool value);
void CopyValueMask(ValueArrayMask* destination, const ValueArrayMask* source);
void OrValueMask(ValueArrayMask* destination, const ValueArrayMask* source);
void AndValueMask(ValueArrayMask* destination, const ValueArrayMask* source);
void InvertValueMask(ValueArrayMask* mask);

// For every value i of the source, the value of the target that map[i]
// names (−1: none) gets it when both are of one kind. Entries and slots
// outside the constants and arrays are passed over.
void ValueArrayReverseCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                           const ValueArrayConstant* targetConstant, ValueArray* target, const int32_t* map);

// The same with the map indexed by target entries: target value i gets
// the source value map[i] names.
void ValueArrayCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                    const ValueArrayConstant* targetConstant, ValueArray* target, const int32_t* map);

// For each kind, the first min(source, destination) values.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination);
// The values whose mask flag is set (booleans are not masked and stay).
void ValueArrayCopy(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask);
// Weighted blend of count inputs into the masked values of out; a total
// weight below 1 is filled from defaults when given. Integers come from
// the input of the largest weight (the earliest of equals).
void ValueArrayBlend(const ValueArray* defaults, ValueArray* out, ValueArray* const* inputs, const float* weights,
                     uint32_t count, const ValueArrayMask* mask);
// Composes one layer's masked values onto out, over the layer's counts:
// a value no layer has written yet (its unwritten flag set) starts from
// the default, others from out. Additive layers add weight of their value
// (the weight unclamped); others move towards it by weight and take it
// whole from a weight of 1. Integers switch above a weight of one half.
// Booleans are neither read nor written.
void ValueArrayAdd(const ValueArray* defaults, const ValueArray* layer, const ValueArrayMask* layerMask, float weight,
                   bool additive, ValueArray* out, ValueArrayMask* unwritten);
// The masked values made relative to reference.
void ValueArraySub(const ValueArray& reference, ValueArray& values, const ValueArrayMask* mask);
// The masked values corrected by weight of the difference start − stop.
void ValueArrayLoop(const ValueArray& start, const ValueArray& stop, ValueArray& out, float weight,
                    const ValueArrayMask& mask);

// The first value with that id, −1 when none (or no constant).
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);
}
