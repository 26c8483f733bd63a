// The self-relative pointer of the library's constants and the array
// field built on it, with the transfer of both: a constant's arrays are
// read into memory from the constant's own allocator (passed to the
// transfer as its user data), so a whole constant lives in one allocator
// and is released with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"

#include "Runtime/Containers/FixedArray.h"
#include "Runtime/Kinetra/generic/memory.h"

// Self-relative: the distance from the field to its target, 0 for null.
// Copying keeps the target, not the distance. The distance is pointer-wide:
// the blocks of one allocator are separate heap blocks.
template <class T>
class OffsetPtr
{
public:
    OffsetPtr() = default;
    OffsetPtr(const OffsetPtr& other) { Set(other.Get()); }
    OffsetPtr& operator=(const OffsetPtr& other)
    {
        Set(other.Get());
        return *this;
    }
    OffsetPtr& operator=(T* target)
    {
        Set(target);
        return *this;
    }

    T* Get() const
    {
        return m_Offset == 0 ? nullptr : reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + m_Offset);
    }
    void Set(T* target)
    {
        m_Offset = target == nullptr ? 0 : reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this);
    }
    bool IsNull() const { return m_Offset == 0; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

private:
    intptr_t m_Offset = 0;
};

namespace Kinetra
{
// The allocator a transfer of a constant allocates from; reading without
// one reads nothing into the constant.
template <class TransferFunction>
memory::Allocator* TransferAllocator(TransferFunction& transfer)
{
    return static_cast<memory::Allocator*>(transfer.GetUserData());
}

// An array field (count and self-relative data) stored as a vector. On
// reading, the elements go to memory from the transfer's allocator; the
// type tree and the remap pass see an empty vector.
// Booleans go through the engine's array: the standard vector of bools
// packs them and has no element storage to stream.
template <class T, class TransferFunction>
void TransferBlobArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<T>& data, const char* name)
{
    std::conditional_t<std::is_same_v<T, bool>, dynamic_array<bool>, std::vector<T>> items;
    if (transfer.IsWriting() && data.Get() != nullptr)
        for (uint32_t i = 0; i < count; ++i)
            items.push_back(data.Get()[i]);
    transfer.Transfer(items, name);
    if (!transfer.IsReading())
        return;
    memory::Allocator* allocator = TransferAllocator(transfer);
    T* stored = allocator != nullptr ? allocator->template ConstructArray<T>(items.size(), alignof(T) < 4 ? 4 : alignof(T))
                                     : nullptr;
    if (stored == nullptr)
    {
        count = 0;
        data = nullptr;
        return;
    }
    for (size_t i = 0; i < items.size(); ++i)
        stored[i] = items[i];
    count = static_cast<uint32_t>(items.size());
    data = stored;
}

// A fixed-capacity array stored with its capacity as count. A stored
// count above the capacity keeps what fits; a shorter one leaves the
// remaining entries as they were.
template <class T, size_t N, class TransferFunction>
void TransferStaticArray(TransferFunction& transfer, T (&data)[N], const char* name)
{
    FixedArray<T, N> items;
    if (transfer.IsWriting())
        for (size_t i = 0; i < N; ++i)
            items.push_back(data[i]);
    transfer.Transfer(items, name);
    if (transfer.IsReading())
        for (size_t i = 0; i < items.size(); ++i)
            data[i] = items[i];
}

// A pointed-to record stored inline as "data"; on reading, a null pointer
// first gets an empty record from the transfer's allocator.
template <class T, class TransferFunction>
void TransferOffsetPtr(TransferFunction& transfer, OffsetPtr<T>& ptr, const char* name)
{
    T* target = ptr.Get();
    T empty;
    if (target == nullptr)
    {
        memory::Allocator* allocator = TransferAllocator(transfer);
        if (transfer.IsReading() && allocator != nullptr)
        {
            target = allocator->template Construct<T>(alignof(T) < 4 ? 4 : alignof(T));
            ptr = target;
        }
        if (target == nullptr)
            target = &empty;
    }
    transfer.Transfer(*target, name);
}

// One element of an array of pointed-to records: the record stored inline
// under "data", as a lone pointed-to record is.
template <class T>
struct OffsetPtrRecord
{
    T value;
    static const char* GetTypeString() { return "OffsetPtr"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "data");
    }
};

// An array of pointed-to records (count, self-relative slots, each slot a
// record of its own) stored as a vector of records. On reading, the slots
// and the records come from the transfer's allocator, the records with
// their default values before their fields are read; a count that cannot
// be allocated reads as none.
template <class T, class TransferFunction>
void TransferOffsetPtrArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<OffsetPtr<T>>& data,
                            const char* name)
{
    std::vector<OffsetPtrRecord<T>> items;
    if (transfer.IsWriting() && data.Get() != nullptr)
    {
        items.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            if (T* record = data.Get()[i].Get())
                items[i].value = *record;
    }
    transfer.Transfer(items, name);
    if (!transfer.IsReading())
        return;
    memory::Allocator* allocator = TransferAllocator(transfer);
    OffsetPtr<T>* slots =
        allocator != nullptr ? allocator->template ConstructArray<OffsetPtr<T>>(items.size(), 4) : nullptr;
    count = 0;
    data = slots;
    if (slots == nullptr)
        return;
    for (size_t i = 0; i < items.size(); ++i)
    {
        T* record = allocator->template Construct<T>(alignof(T) < 4 ? 4 : alignof(T));
        if (record == nullptr)
            break;
        *record = items[i].value;
        slots[i] = record;
        count = static_cast<uint32_t>(i + 1);
    }
    if (count == 0)
        data = nullptr;
}
}
