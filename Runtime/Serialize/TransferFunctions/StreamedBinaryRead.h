// StreamedBinaryRead fills a class's fields from a binary stream, in the
// order in which its Transfer visits them: raw values in the machine's
// byte order, int32 counts before arrays, strings and maps, and alignment
// only where Transfer asks. Counts come from outside data: one that the
// bytes left in the object's range cannot hold is reported as an
// out-of-bounds read and yields an empty container, never a large
// allocation or a read past the range.
#pragma once

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

template <bool kSwap>
class StreamedBinaryRead : public StreamedBinaryTransfer<StreamedBinaryRead<kSwap>>
{
    static_assert(!kSwap, "only the native byte order is read");

    typedef StreamedBinaryTransfer<StreamedBinaryRead<kSwap>> Base;
    using Base::TransferElement;
    using Base::TransferValue;

public:
    StreamedBinaryRead() = default;

    bool IsReading() const { return true; }
    bool IsWriting() const { return false; }
    CachedReader& GetCachedReader() { return m_Cache; }

    void Align() { m_Cache.Align4Read(); }
    void ReadDirect(void* data, int size) { m_Cache.Read(data, static_cast<uint32_t>(size)); }

    // The length of a byte block whose bytes the class reads itself with
    // TransferTypelessData; a length beyond the bytes left reads as 0.
    void TransferTypeless(unsigned* byteSize, const char*, TransferMetaFlags = 0)
    {
        int32_t size = 0;
        m_Cache.Read(size);
        *byteSize = CheckedCount(size, 1) ? static_cast<unsigned>(size) : 0u;
    }
    void TransferTypelessData(unsigned byteSize, void* data, int = 0)
    {
        if (byteSize == 0)
            return;
        if (data != nullptr)
            m_Cache.Read(data, byteSize);
        else
            m_Cache.Skip(static_cast<int>(byteSize));
        Align();
    }

    // Where streamed bytes lie in the active resource image; false (and
    // nothing read) without one.
    bool ReadStreamingInfo(StreamingInfo* info)
    {
        if (m_Cache.GetActiveResourceImage() == nullptr)
            return false;
        uint32_t size = 0;
        uint32_t offset = 0;
        m_Cache.Read(size);
        m_Cache.Read(offset);
        m_Cache.GetStreamingInfo(offset, size, info);
        return true;
    }

    template <class C>
    void TransferSTLStyleArray(C& data, TransferMetaFlags = 0)
    {
        typedef typename C::value_type T;
        if (m_Cache.GetActiveResourceImage() != nullptr)
        {
            ReadArrayFromResourceImage(data);
            return;
        }
        int32_t count = 0;
        m_Cache.Read(count);
        if (!CheckedCount(count, MinimumSerializedSize<T>()))
            count = 0;
        size_t kept = static_cast<size_t>(count);
        if constexpr (IsFixedArray<C>::value)
            kept = std::min(kept, C::capacity());
        // A dynamic array of plain values is not cleared first: the bulk
        // read below writes every byte (zeros where the source fails it).
        if constexpr (IsPlainSerializedData<T>() && IsDynamicArray<C>::value)
        {
            data.clear();
            data.resize_uninitialized(kept);
        }
        else
            ResizeArray(data, kept);
        if constexpr (IsPlainSerializedData<T>())
        {
            if (kept > 0)
            {
                // Bools arrive as raw bytes here: see TransferBasicValue.
                m_Cache.Read(static_cast<void*>(data.data()),
                             static_cast<uint32_t>(kept) * static_cast<uint32_t>(sizeof(T)));
                if constexpr (std::is_same_v<T, bool>)
                    NormaliseBools(data.data(), kept);
            }
        }
        else
        {
            // Through a borrowed copy of this reader (see CachedReader's
            // borrowed reader): while the elements' transfers are inline,
            // its cursor stays in registers from element to element. An
            // element with a window of kElementWindow bytes before it is
            // read by its own copy of the transfer, in which the compiler
            // knows that every fixed-size field of its first bytes fits and
            // checks none of them; the other copy checks each. The two
            // branches are the same code on purpose.
            StreamedBinaryRead borrowed(kBorrow, *this);
            for (T& element : data)
            {
                if (borrowed.m_Cache.HasRoomFor(kElementWindow))
                    borrowed.TransferElement(element);
                else
                    borrowed.TransferElement(element);
            }
            TakeBack(borrowed);
        }
        // Elements stored beyond a fixed array's capacity are consumed and
        // dropped: the array keeps what fits, and the fields that follow
        // still read their own bytes instead of the dropped elements'.
        if constexpr (IsFixedArray<C>::value)
            SkipElements<T>(static_cast<size_t>(count) - kept);
        if constexpr (sizeof(T) == 1 && IsPlainSerializedData<T>())
            Align();
    }

    template <class C>
    void TransferSTLStyleMap(C& data, TransferMetaFlags = 0)
    {
        int32_t count = 0;
        m_Cache.Read(count);
        data.clear();
        if constexpr (IsSerializedSet<C>::value)
        {
            typedef typename C::value_type K;
            if (!CheckedCount(count, MinimumSerializedSize<K>()))
                return;
            for (int32_t i = 0; i < count; ++i)
            {
                K key{};
                TransferElement(key);
                data.insert(std::move(key));
            }
        }
        else
        {
            typedef typename C::key_type K;
            typedef typename C::mapped_type V;
            if (!CheckedCount(count, MinimumSerializedSize<K>() + MinimumSerializedSize<V>()))
                return;
            for (int32_t i = 0; i < count; ++i)
            {
                std::pair<K, V> element{};
                TransferElement(element.first);
                TransferElement(element.second);
                data.insert(std::move(element));
            }
        }
    }

private:
    friend class StreamedBinaryTransfer<StreamedBinaryRead<kSwap>>;

    static constexpr CachedReader::BorrowTag kBorrow{};
    static constexpr uint32_t kElementWindow = 256;
    StreamedBinaryRead(CachedReader::BorrowTag, const StreamedBinaryRead& from)
        : Base(from), m_Cache(CachedReader::BorrowTag{}, from.m_Cache)
    {
    }
    void TakeBack(const StreamedBinaryRead& borrowed)
    {
        m_Cache.TakeBack(borrowed.m_Cache);
        this->SetFlags(borrowed.GetFlags());
        this->SetUserData(borrowed.GetUserData());
    }

    // A stored bool is one byte, and any value other than 0 and 1 would be
    // no valid bool: every byte is read as the truth of its value.
    template <class T>
    void TransferBasicValue(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte = 0;
            m_Cache.Read(byte);
            data = byte != 0;
        }
        else
            m_Cache.Read(data);
    }

    static void NormaliseBools(void* data, size_t count)
    {
        uint8_t* bytes = static_cast<uint8_t*>(data);
        for (size_t i = 0; i < count; ++i)
            bytes[i] = bytes[i] != 0 ? 1 : 0;
    }

    void TransferString(std::string& data)
    {
        int32_t length = 0;
        m_Cache.Read(length);
        if (!CheckedCount(length, 1))
            length = 0;
        data.resize(static_cast<size_t>(length));
        if (length > 0)
            m_Cache.Read(&data[0], static_cast<uint32_t>(length));
    }

    // A count is trusted only when count values of at least minimumSize
    // bytes fit in the rest of the range.
    bool CheckedCount(int32_t count, uint32_t minimumSize)
    {
        const uint64_t needed = count < 0 ? std::numeric_limits<uint64_t>::max()
                                          : static_cast<uint64_t>(count) * minimumSize;
        if (needed <= m_Cache.GetBytesLeft())
            return true;
        // Reported as an access one byte past the range's end.
        m_Cache.OutOfBoundsError(m_Cache.GetPosition(), m_Cache.GetBytesLeft() + 1);
        return false;
    }

    // Called only after CheckedCount, so plain elements' bytes are known to
    // lie within the range.
    template <class T>
    void SkipElements(size_t count)
    {
        if constexpr (IsPlainSerializedData<T>())
        {
            if (count > 0)
                m_Cache.Skip(static_cast<int>(count * sizeof(T)));
        }
        else
        {
            for (size_t i = 0; i < count; ++i)
            {
                T dropped{};
                TransferElement(dropped);
            }
        }
    }

    template <class C>
    static void ResizeArray(C& data, size_t count)
    {
        if constexpr (IsDynamicArray<C>::value)
        {
            // Resized: the elements it keeps are read over, those it gains
            // are value-initialised first.
            data.resize_initialized(count);
        }
        else if constexpr (IsFixedArray<C>::value)
        {
            data.clear();
            data.resize(count);
        }
        else
        {
            // Exactly count value-initialised elements, capacity trimmed.
            C(count).swap(data);
        }
    }

    // An array whose elements lie in the active image: a dynamic array of
    // plain values points at them without owning them; anything else (a
    // vector, or elements that hold references, whose file-side form is no
    // valid in-memory value) stays empty.
    template <class C>
    void ReadArrayFromResourceImage(C& data)
    {
        typedef typename C::value_type T;
        int32_t count = 0;
        uint32_t offset = 0;
        m_Cache.Read(count);
        m_Cache.Read(offset);
        if constexpr (IsDynamicArray<C>::value)
        {
            uint8_t* bytes = nullptr;
            if (!IsPlainSerializedData<T>())
                ErrorString("An array of references can't be read from a resource image");
            else if constexpr (std::is_same_v<T, bool>)
                ErrorString("An array of bools can't be read from a resource image");
            else if (count < 0 || static_cast<uint64_t>(count) * sizeof(T) > std::numeric_limits<uint32_t>::max() ||
                     offset % alignof(T) != 0)
                ErrorString(Format("Resource image array of %d elements at offset %u is corrupted", count, offset));
            else
                bytes = m_Cache.FetchResourceImageData(offset, static_cast<uint32_t>(count * sizeof(T)));
            if (bytes != nullptr)
                data.assign_external(reinterpret_cast<T*>(bytes), reinterpret_cast<T*>(bytes) + count);
            else
                data.clear();
        }
        m_Cache.ClearActiveResourceImage();
    }

    CachedReader m_Cache;
};
