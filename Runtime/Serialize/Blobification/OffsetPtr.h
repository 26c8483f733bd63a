// A self-relative pointer for blobs: it stores the signed distance from its
// own address to its target (0 is null), so a blob stays valid wherever its
// bytes are copied. The 4-byte slot after the distance is the debug-pointer
// slot of the program's own blob layout; it is always zero here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

template <class T>
class OffsetPtr
{
public:
    typedef T value_type;

    OffsetPtr() = default;
    // A copy would keep the distance and so point somewhere else.
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    bool IsNull() const { return m_Offset == 0; }
    T* Get() const
    {
        if (IsNull())
            return nullptr;
        const char* self = reinterpret_cast<const char*>(this);
        return reinterpret_cast<T*>(const_cast<char*>(self) + m_Offset);
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t index) const { return Get()[index]; }

    // Points at target (null clears). False, leaving the pointer null, when
    // the distance does not fit in 32 bits or is 0 (a pointer to itself).
    bool Set(T* target)
    {
        m_Offset = 0;
        if (target == nullptr)
            return true;
        const ptrdiff_t distance = reinterpret_cast<const char*>(target) - reinterpret_cast<const char*>(this);
        if (distance == 0 || distance < INT32_MIN || distance > INT32_MAX)
            return false;
        m_Offset = static_cast<int32_t>(distance);
        return true;
    }
    int32_t GetOffset() const { return m_Offset; }

private:
    int32_t m_Offset = 0;
    int32_t m_DebugPtr = 0;
};

template <class T>
struct IsOffsetPtr : std::false_type
{
};
template <class T>
struct IsOffsetPtr<OffsetPtr<T>> : std::true_type
{
};

// Byte size of an offset pointer in a blob: 4, or 8 on 64-bit targets, plus
// the 4-byte debug slot when the layout has one.
inline uint32_t BlobOffsetPtrSize(bool use64BitOffsets, bool hasDebugPtr)
{
    return (use64BitOffsets ? 8u : 4u) + (hasDebugPtr ? 4u : 0u);
}

// Offset pointers align to 4; every other value to its own alignment
// (4 for the plain 32-bit fields, 1 for bytes, 16 for vector types).
template <class T>
constexpr uint32_t BlobAlignOf()
{
    return IsOffsetPtr<T>::value ? 4u : static_cast<uint32_t>(alignof(T));
}

template <class T>
constexpr bool IsBlobPlainValue()
{
    return std::is_arithmetic_v<T> || std::is_enum_v<T>;
}

inline uint32_t AlignBlobOffset(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}
