// StreamedBinaryWrite appends a class's fields to a binary stream in the
// order in which its Transfer visits them; the byte format is the one
// StreamedBinaryRead consumes.
#pragma once

#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

template <bool kSwap>
class StreamedBinaryWrite : public TransferBase
{
    static_assert(!kSwap, "only the native byte order is written");

public:
    StreamedBinaryWrite() = default;

    // Sets the flags and the target and clears the user data; the caller
    // then starts the cache with InitWrite.
    void Init(TransferInstructionFlags flags, BuildTargetSelection target)
    {
        m_Flags = flags;
        m_UserData = nullptr;
        m_Target = target;
    }

    bool IsReading() const { return false; }
    bool IsWriting() const { return true; }
    CachedWriter& GetCachedWriter() { return m_Cache; }
    BuildTargetSelection GetBuildTarget() const { return m_Target; }

    template <class T>
    void Transfer(T& data, const char*, TransferMetaFlags = 0)
    {
        TransferValue(data);
    }

    void Align() { m_Cache.Align4Write(); }

    void TransferTypeless(unsigned* byteSize, const char*, TransferMetaFlags = 0)
    {
        const int32_t size = static_cast<int32_t>(*byteSize);
        m_Cache.Write(size);
    }
    void TransferTypelessData(unsigned byteSize, void* data, int = 0)
    {
        if (byteSize != 0)
            m_Cache.Write(data, byteSize);
        Align();
    }

    template <class C>
    void TransferSTLStyleArray(C& data, TransferMetaFlags = 0)
    {
        typedef typename C::value_type T;
        const int32_t count = static_cast<int32_t>(data.size());
        m_Cache.Write(count);
        if constexpr (IsPlainSerializedData<T>())
        {
            if (count > 0)
                m_Cache.Write(data.data(), static_cast<uint32_t>(count) * static_cast<uint32_t>(sizeof(T)));
        }
        else
        {
            for (T& element : data)
                TransferElement(element);
        }
        if constexpr (sizeof(T) == 1 && IsPlainSerializedData<T>())
            Align();
    }

    template <class C>
    void TransferSTLStyleMap(C& data, TransferMetaFlags = 0)
    {
        const int32_t count = static_cast<int32_t>(data.size());
        m_Cache.Write(count);
        for (auto& element : data)
        {
            if constexpr (IsSerializedSet<C>::value)
                TransferElement(const_cast<typename C::value_type&>(element));
            else
            {
                TransferElement(const_cast<typename C::key_type&>(element.first));
                TransferElement(element.second);
            }
        }
    }

private:
    template <class T>
    void TransferValue(T& data)
    {
        if constexpr (kIsBasicSerializedType<T>)
            m_Cache.Write(data);
        else if constexpr (std::is_same_v<T, std::string>)
        {
            const int32_t length = static_cast<int32_t>(data.size());
            m_Cache.Write(length);
            if (length > 0)
                m_Cache.Write(data.data(), static_cast<uint32_t>(length));
        }
        else if constexpr (IsSerializedArray<T>::value)
            TransferSTLStyleArray(data);
        else if constexpr (IsSerializedMap<T>::value || IsSerializedSet<T>::value)
            TransferSTLStyleMap(data);
        else if constexpr (IsSerializedPair<T>::value)
        {
            TransferElement(data.first);
            TransferElement(data.second);
        }
        else
            data.Transfer(*this);
    }

    template <class T>
    void TransferElement(T& data)
    {
        TransferValue(data);
        if constexpr (std::is_same_v<T, std::string>)
            Align();
    }

    CachedWriter m_Cache;
    BuildTargetSelection m_Target;
};
