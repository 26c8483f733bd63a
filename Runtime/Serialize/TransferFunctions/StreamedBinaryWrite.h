// StreamedBinaryWrite appends a class's fields to a binary stream in the
// order in which its Transfer visits them; the byte format is the one
// StreamedBinaryRead consumes.
#pragma once

#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

template <bool kSwap>
class StreamedBinaryWrite : public StreamedBinaryTransfer<StreamedBinaryWrite<kSwap>>
{
    static_assert(!kSwap, "only the native byte order is written");

    typedef StreamedBinaryTransfer<StreamedBinaryWrite<kSwap>> Base;
    using Base::TransferElement;
    using Base::TransferValue;

public:
    StreamedBinaryWrite() = default;

    // Sets the flags and the target and clears the user data; the caller
    // then starts the cache with InitWrite.
    void Init(TransferInstructionFlags flags, BuildTargetSelection target)
    {
        this->m_Flags = flags;
        this->m_UserData = nullptr;
        m_Target = target;
    }

    bool IsReading() const { return false; }
    bool IsWriting() const { return true; }
    CachedWriter& GetCachedWriter() { return m_Cache; }
    BuildTargetSelection GetBuildTarget() const { return m_Target; }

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
            // Through a borrowed copy of this writer (see CachedWriter's
            // borrowed writer): while the elements' transfers are inline,
            // its cursor stays in registers from element to element. As
            // the streamed reader does, an element with room for
            // kElementWindow bytes before it is written by a copy of the
            // transfer that checks none of its first fixed-size fields (the
            // two branches are the same code on purpose).
            StreamedBinaryWrite borrowed(kBorrow, *this);
            for (T& element : data)
            {
                if (borrowed.m_Cache.HasRoomFor(kElementWindow))
                    borrowed.TransferElement(element);
                else
                    borrowed.TransferElement(element);
            }
            TakeBack(borrowed);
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
    friend class StreamedBinaryTransfer<StreamedBinaryWrite<kSwap>>;

    static constexpr CachedWriter::BorrowTag kBorrow{};
    static constexpr uint32_t kElementWindow = 256;
    StreamedBinaryWrite(CachedWriter::BorrowTag, const StreamedBinaryWrite& from)
        : Base(from), m_Cache(CachedWriter::BorrowTag{}, from.m_Cache), m_Target(from.m_Target)
    {
    }
    void TakeBack(const StreamedBinaryWrite& borrowed)
    {
        m_Cache.TakeBack(borrowed.m_Cache);
        this->SetFlags(borrowed.GetFlags());
        this->SetUserData(borrowed.GetUserData());
    }

    template <class T>
    void TransferBasicValue(T& data)
    {
        m_Cache.Write(data);
    }

    void TransferString(std::string& data)
    {
        const int32_t length = static_cast<int32_t>(data.size());
        m_Cache.Write(length);
        if (length > 0)
            m_Cache.Write(data.data(), static_cast<uint32_t>(length));
    }

    CachedWriter m_Cache;
    BuildTargetSelection m_Target;
};
