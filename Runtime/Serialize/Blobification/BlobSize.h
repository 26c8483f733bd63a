// The sizing pass of the blob writer: walks a structure's Transfer the way
// the writer does and adds up the bytes that the structure itself takes in
// the target layout (pointer targets live in blocks of their own and are
// not counted).
#pragma once

#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"

class BlobSize
{
public:
    BlobSize(bool use64BitOffsets, bool hasDebugPtr) : m_Use64BitOffsets(use64BitOffsets), m_HasDebugPtr(hasDebugPtr) {}

    template <class T>
    static uint32_t CalculateSize(T& data, bool use64BitOffsets, bool hasDebugPtr)
    {
        BlobSize sizer(use64BitOffsets, hasDebugPtr);
        sizer.Add(data);
        return sizer.m_Size;
    }

    template <class T>
    void Transfer(T& data, const char*, int = 0)
    {
        Add(data);
    }
    template <class T>
    void TransferBlobArray(uint32_t& count, OffsetPtr<T>& data, const char*)
    {
        Add(count);
        Add(data);
    }

private:
    template <class T>
    void Add(T& data)
    {
        m_Size = AlignBlobOffset(m_Size, BlobAlignOf<T>());
        if constexpr (IsOffsetPtr<T>::value)
            m_Size += BlobOffsetPtrSize(m_Use64BitOffsets, m_HasDebugPtr);
        else if constexpr (IsBlobPlainValue<T>())
            m_Size += sizeof(T);
        else
            data.Transfer(*this);
    }

    uint32_t m_Size = 0;
    bool m_Use64BitOffsets;
    bool m_HasDebugPtr;
};
