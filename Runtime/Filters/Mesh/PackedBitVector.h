// Bit-packed arrays: floats quantised over their range, unsigned integers
// in the fewest bits their maximum needs, and unit quaternions in 32 bits.
// Items follow one another least significant bit first with no alignment.
// All three store themselves under the type name "PackedBitVector"; a
// vector read from a file whose byte count does not match its item count
// and bit size is invalid and unpacks nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Math/Quaternion.h"

class PackedFloatVector
{
public:
    // chunkCount chunks of itemCountInChunk floats, chunkStride bytes apart.
    void PackFloats(const float* data, int itemCountInChunk, int chunkStride, int chunkCount, int bitSize,
                    bool adjustBitSize);
    // chunkCount -1: every item.
    void UnpackFloats(float* data, int itemCountInChunk, int chunkStride, int start = 0, int chunkCount = -1) const;

    uint32_t Count() const { return m_NumItems; }
    bool IsEmpty() const { return m_NumItems == 0; }
    bool IsValid() const;
    uint8_t GetBitSize() const { return m_BitSize; }
    float GetRange() const { return m_Range; }
    float GetStart() const { return m_Start; }
    const std::vector<uint8_t>& GetData() const { return m_Data; }

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }

private:
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    std::vector<uint8_t> m_Data;
    uint8_t m_BitSize = 0;
};

class PackedIntVector
{
public:
    void PackInts(const uint32_t* data, int count);
    void PackInts(const uint16_t* data, int count);
    // Writes Count() values.
    void UnpackInts(uint32_t* data) const;
    void UnpackInts(uint16_t* data) const;

    uint32_t Count() const { return m_NumItems; }
    bool IsEmpty() const { return m_NumItems == 0; }
    bool IsValid() const;
    uint8_t GetBitSize() const { return m_BitSize; }
    const std::vector<uint8_t>& GetData() const { return m_Data; }

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }

private:
    template <class T>
    void Pack(const T* data, int count);
    template <class T>
    void Unpack(T* data) const;

    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;
    uint8_t m_BitSize = 0;
};

class PackedQuatVector
{
public:
    void PackQuats(const Quaternionf* data, int count);
    void UnpackQuats(Quaternionf* data) const;

    uint32_t Count() const { return m_NumItems; }
    bool IsValid() const { return m_Data.size() == static_cast<uint64_t>(m_NumItems) * 4; }
    const std::vector<uint8_t>& GetData() const { return m_Data; }

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
    }

private:
    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;
};

// Key times of a compressed curve in hundredths of a second, each stored
// as the difference to the previous key's code.
void CompressTimeKeys(const float* times, int count, PackedIntVector& out);
// Count() times measured from min(0, earliest time) of the packed keys.
void DecompressTimeKeys(const PackedIntVector& packed, std::vector<float>& times);
