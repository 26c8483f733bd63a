/*
 * Keeps a byte stream in one block of memory with separate read and write positions. The typed
 * calls all go through readBuffer and storeBuffer, which copy raw bytes with no type tag or
 * padding, so values must be read in the order and widths they were stored.
 */
#include "Runtime/Dynamics/MemoryStream.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
constexpr int kStreamAlignment = 16;
// Small stores grow the buffer by a page; a large one by twice its size,
// so that a run of large stores does not copy on every call.
constexpr uint32_t kStreamPageGrowth = 4096;
}  // namespace

MemoryStream::MemoryStream(unsigned char* buffer, unsigned size)
{
    m_Capacity = size;
    if (buffer != nullptr)
    {
        // The write position stays 0, so stores into a wrapped buffer overwrite it from the start.
        m_Buffer = buffer;
        m_WrappedSize = size;
        return;
    }
    m_OwnsBuffer = true;
    if (size > 0)
        m_Buffer = static_cast<unsigned char*>(VX_MALLOC_ALIGNED(kMemFile, size, kStreamAlignment));
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Buffer != nullptr)
        VX_FREE(kMemFile, m_Buffer);
}

template <class T>
T MemoryStream::ReadValue() const
{
    // A read past the end copies nothing, so the caller then gets this zero.
    T value{};
    readBuffer(&value, sizeof(T));
    return value;
}

uint8_t MemoryStream::readByte() const { return ReadValue<uint8_t>(); }
uint16_t MemoryStream::readWord() const { return ReadValue<uint16_t>(); }
uint32_t MemoryStream::readDword() const { return ReadValue<uint32_t>(); }
float MemoryStream::readFloat() const { return ReadValue<float>(); }
double MemoryStream::readDouble() const { return ReadValue<double>(); }

void MemoryStream::readBuffer(void* buffer, uint32_t size) const
{
    // Summed in 64 bits: position 16 plus size 0xFFFFFFFF would wrap to 15 in 32 bits and pass the
    // test.
    if (static_cast<uint64_t>(m_ReadPosition) + size > DataEnd())
        return;
    if (size > 0)
        std::memcpy(buffer, m_Buffer + m_ReadPosition, size);
    m_ReadPosition += size;
}

PhysicsKit::Stream& MemoryStream::storeByte(uint8_t value) { return storeBuffer(&value, sizeof(value)); }
PhysicsKit::Stream& MemoryStream::storeWord(uint16_t value) { return storeBuffer(&value, sizeof(value)); }
PhysicsKit::Stream& MemoryStream::storeDword(uint32_t value) { return storeBuffer(&value, sizeof(value)); }
PhysicsKit::Stream& MemoryStream::storeFloat(float value) { return storeBuffer(&value, sizeof(value)); }
PhysicsKit::Stream& MemoryStream::storeDouble(double value) { return storeBuffer(&value, sizeof(value)); }

PhysicsKit::Stream& MemoryStream::storeBuffer(const void* buffer, uint32_t size)
{
    // An exact fit also grows: capacity 8 with 4 bytes written and 4 more to store moves to 4104.
    // The growth is at least size, so one step is enough.
    if (static_cast<uint64_t>(m_WritePosition) + size >= m_Capacity)
    {
        const uint64_t growth = size <= kStreamPageGrowth ? kStreamPageGrowth : 2ull * size;
        const uint64_t capacity = m_Capacity + growth;
        // Past 4 GiB the positions would wrap; the store is dropped.
        if (capacity > 0xFFFFFFFFull)
            return *this;
        auto* grown = static_cast<unsigned char*>(
            VX_MALLOC_ALIGNED(kMemFile, static_cast<size_t>(capacity), kStreamAlignment));
        if (m_WritePosition > 0)
            std::memcpy(grown, m_Buffer, m_WritePosition);
        // A wrapped buffer is left to its owner, and later stores no longer reach it.
        if (m_OwnsBuffer && m_Buffer != nullptr)
            VX_FREE(kMemFile, m_Buffer);
        m_Buffer = grown;
        m_OwnsBuffer = true;
        m_Capacity = static_cast<unsigned>(capacity);
        // The wrapped bytes beyond what was written are not carried over.
        m_WrappedSize = 0;
    }
    if (size > 0)
        std::memcpy(m_Buffer + m_WritePosition, buffer, size);
    m_WritePosition += size;
    return *this;
}
