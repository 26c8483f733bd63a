// BlobWrite lays a tree of plain structures linked by offset pointers out as
// one flat byte buffer for a chosen target layout: pointer width, byte order
// and whether offset pointers carry a debug-pointer slot. Blocks appear
// depth first: the root at offset 0, and each pointer's target directly
// after everything written before it.
//
// Class code describes a structure once:
//   template <class TransferFunction> void Transfer(TransferFunction& transfer)
//   {
//       transfer.Transfer(m_Value, "m_Value");
//       transfer.Transfer(m_Child, "m_Child");              // OffsetPtr<Child>
//       transfer.TransferBlobArray(m_Count, m_Items, "m_Items");  // count + OffsetPtr<Item>
//   }
#pragma once

#include <cstdint>
#include <cstring>
#include <stack>
#include <vector>

#include "Runtime/Serialize/Blobification/BlobSize.h"
#include "Runtime/Serialize/Blobification/OffsetPtr.h"

// Build target of a blob layout; kBuildTargetThisProgram is the layout of
// this program itself, with debug-pointer slots.
typedef int BuildTargetPlatform;
constexpr BuildTargetPlatform kBuildTargetThisProgram = -2;

// Bookkeeping of one offset pointer for de-duplication; every field is
// kBlobNoTarget for a null pointer.
struct ReduceCopyData
{
    uint32_t ptrPosition;
    uint32_t targetStart;
    uint32_t outputSizeBeforeTarget;
};
constexpr uint32_t kBlobNoTarget = 0xFFFFF;

class BlobWrite
{
public:
    typedef std::vector<uint8_t> container_type;

    // The instruction flag of a target in the other byte order.
    static constexpr int kSwapByteOrder = 0x200;

    BlobWrite(container_type& output, int flags, BuildTargetPlatform target);

    // One value: a plain value is stored, a structure runs its Transfer.
    // A value met while a new block is due gets a block of its own.
    template <class T>
    void Transfer(T& data, const char* name, int metaFlags = 0);
    // An array inside a blob: the count, then an offset pointer to the
    // elements, written one after another into the target block.
    template <class T>
    void TransferBlobArray(uint32_t& count, OffsetPtr<T>& data, const char* name);

    // Opens a block of size bytes at the next multiple of alignment at the
    // end of the output, zero-filled; Pop closes it.
    void Push(uint32_t size, void* source, uint32_t alignment);
    void Pop() { m_Context.pop(); }
    // Advances the cursor of the open block to a multiple of alignment.
    void AlignCursor(uint32_t alignment);

    void TransferPtrImpl(bool notNull, ReduceCopyData* reduce, uint32_t targetAlignment);
    void WritePtrValueAtLocation(uint32_t position, int64_t value);
    void ReduceCopyImpl(const ReduceCopyData& reduce, uint32_t alignment);

    bool HasOffsetPtrWithDebugPtr() const { return m_Target == kBuildTargetThisProgram; }
    void ValidateSerializedLayout(void*, const char*) {}
    static bool IsBuildTarget64BitBlob(BuildTargetPlatform target);

    // Size of a value in this writer's target layout (the sizing pass).
    template <class T>
    uint32_t TargetSize(T& data) const
    {
        return BlobSize::CalculateSize(data, m_Use64BitPointers, HasOffsetPtrWithDebugPtr());
    }

    int GetFlags() const { return m_Flags; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }

private:
    struct TypeContext
    {
        uint32_t offset;
        uint32_t cursor;
        void* source;
        uint32_t size;
    };

    template <class T>
    void WriteElement(T& data, const char* name);
    template <class T>
    void WriteTarget(OffsetPtr<T>& data, uint32_t count);
    void WriteBytes(const void* data, uint32_t size);
    uint32_t OffsetPtrSize() const { return BlobOffsetPtrSize(m_Use64BitPointers, HasOffsetPtrWithDebugPtr()); }

    int m_Flags;
    void* m_UserData = nullptr;
    container_type& m_Output;
    BuildTargetPlatform m_Target;
    bool m_PendingPush = true;
    bool m_ReduceCopies = false;
    bool m_Use64BitPointers;
    bool m_SwapByteOrder;
    std::stack<TypeContext, std::vector<TypeContext>> m_Context;
};

template <class T>
void BlobWrite::Transfer(T& data, const char* name, int)
{
    const bool opened = m_PendingPush;
    if (opened)
    {
        const uint32_t size = IsOffsetPtr<T>::value ? OffsetPtrSize() : TargetSize(data);
        Push(size, &data, BlobAlignOf<T>());
    }
    WriteElement(data, name);
    if (opened)
        Pop();
}

template <class T>
void BlobWrite::TransferBlobArray(uint32_t& count, OffsetPtr<T>& data, const char* name)
{
    Transfer(count, name);
    const bool opened = m_PendingPush;
    if (opened)
        Push(OffsetPtrSize(), &data, 4);
    AlignCursor(4);
    ReduceCopyData reduce;
    TransferPtrImpl(!data.IsNull(), &reduce, BlobAlignOf<T>());
    if (!data.IsNull())
        WriteTarget(data, count);
    ReduceCopyImpl(reduce, BlobAlignOf<T>());
    if (opened)
        Pop();
}

template <class T>
void BlobWrite::WriteElement(T& data, const char* name)
{
    AlignCursor(BlobAlignOf<T>());
    ValidateSerializedLayout(&data, name);
    if constexpr (IsOffsetPtr<T>::value)
    {
        typedef typename T::value_type Target;
        ReduceCopyData reduce;
        TransferPtrImpl(!data.IsNull(), &reduce, BlobAlignOf<Target>());
        if (!data.IsNull())
            WriteTarget(data, 1);
        ReduceCopyImpl(reduce, BlobAlignOf<Target>());
    }
    else if constexpr (IsBlobPlainValue<T>())
    {
        uint8_t bytes[sizeof(T)];
        memcpy(bytes, &data, sizeof(T));
        if (m_SwapByteOrder)
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
                std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
        WriteBytes(bytes, sizeof(T));
    }
    else
    {
        data.Transfer(*this);
    }
}

// The target block of a non-null pointer: count elements, each at the
// stride of its target-layout size rounded up to its alignment.
template <class T>
void BlobWrite::WriteTarget(OffsetPtr<T>& data, uint32_t count)
{
    T* elements = data.Get();
    const uint32_t alignment = BlobAlignOf<T>();
    const uint32_t stride = count == 0 ? 0 : AlignBlobOffset(TargetSize(elements[0]), alignment);
    Push(stride * count, elements, alignment);
    for (uint32_t i = 0; i < count; ++i)
    {
        AlignCursor(alignment);
        WriteElement(elements[i], "data");
    }
    Pop();
}
