// Minimal binary stream visitors over a byte vector, following the stream
// visitors' contract (raw little-endian fields, int32-counted strings and
// vectors, Align to 4 bytes, option 1 for file-side pointers), so classes'
// Transfer functions can be tested before the serialization subsystem exists.
// Maps go as an int32 count, then (key, value) pairs in key order.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

class MemoryTransferBase
{
public:
    explicit MemoryTransferBase(int flags) : m_Flags(flags) {}
    int GetFlags() const { return m_Flags; }
    // Binary streams do not record the class version.
    void SetVersion(int) {}

protected:
    int m_Flags;
};

class MemoryBinaryWrite : public MemoryTransferBase
{
public:
    explicit MemoryBinaryWrite(int flags = 0) : MemoryTransferBase(flags) {}
    bool IsReading() const { return false; }
    bool IsWriting() const { return true; }

    template <class T>
    void Transfer(T& data, const char*, int = 0)
    {
        if constexpr (std::is_arithmetic_v<T>)
        {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&data);
            buffer.insert(buffer.end(), bytes, bytes + sizeof(T));
        }
        else
            data.Transfer(*this);
    }
    void Transfer(std::string& text, const char*, int = 0)
    {
        int32_t length = static_cast<int32_t>(text.size());
        Transfer(length, "size");
        buffer.insert(buffer.end(), text.begin(), text.end());
    }
    template <class T>
    void Transfer(std::vector<T>& items, const char*, int = 0)
    {
        int32_t count = static_cast<int32_t>(items.size());
        Transfer(count, "size");
        for (T& item : items)
            Transfer(item, "data");
    }
    template <class K, class V>
    void Transfer(std::map<K, V>& items, const char*, int = 0)
    {
        int32_t count = static_cast<int32_t>(items.size());
        Transfer(count, "size");
        for (auto& item : items)
        {
            K key = item.first;
            Transfer(key, "first");
            Transfer(item.second, "second");
        }
    }
    void Align()
    {
        while (buffer.size() % 4 != 0)
            buffer.push_back(0);
    }

    std::vector<uint8_t> buffer;
};

class MemoryBinaryRead : public MemoryTransferBase
{
public:
    MemoryBinaryRead(const std::vector<uint8_t>& data, int flags = 0) : MemoryTransferBase(flags), m_Data(data) {}
    bool IsReading() const { return true; }
    bool IsWriting() const { return false; }

    template <class T>
    void Transfer(T& data, const char*, int = 0)
    {
        if constexpr (std::is_arithmetic_v<T>)
        {
            data = T();
            if (m_Position + sizeof(T) <= m_Data.size())
                std::memcpy(&data, m_Data.data() + m_Position, sizeof(T));
            m_Position += sizeof(T);
        }
        else
            data.Transfer(*this);
    }
    void Transfer(std::string& text, const char*, int = 0)
    {
        int32_t length = 0;
        Transfer(length, "size");
        text.clear();
        if (length > 0 && m_Position + length <= m_Data.size())
            text.assign(reinterpret_cast<const char*>(m_Data.data() + m_Position), length);
        m_Position += length > 0 ? length : 0;
    }
    template <class T>
    void Transfer(std::vector<T>& items, const char*, int = 0)
    {
        int32_t count = 0;
        Transfer(count, "size");
        items.assign(count > 0 && static_cast<size_t>(count) <= m_Data.size() ? count : 0, T());
        for (T& item : items)
            Transfer(item, "data");
    }
    template <class K, class V>
    void Transfer(std::map<K, V>& items, const char*, int = 0)
    {
        int32_t count = 0;
        Transfer(count, "size");
        items.clear();
        for (int32_t i = 0; i < count && m_Position < m_Data.size(); ++i)
        {
            std::pair<K, V> item;
            Transfer(item.first, "first");
            Transfer(item.second, "second");
            items.insert(item);
        }
    }
    void Align() { m_Position = (m_Position + 3) & ~size_t(3); }
    size_t GetPosition() const { return m_Position; }

private:
    std::vector<uint8_t> m_Data;
    size_t m_Position = 0;
};
