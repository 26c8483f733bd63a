// MemoryStream: the physics kit's stream in memory, which mesh cooking
// writes (on the loading thread) and kit mesh creation reads (on the main
// thread). It either wraps a caller's buffer, whose bytes are all readable,
// or owns a buffer that grows as bytes are stored.
#pragma once

#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"

class MemoryStream : public PhysicsKit::Stream
{
public:
    // With a buffer: wraps it (not owned). Without: owns an empty buffer of
    // the given capacity.
    MemoryStream(unsigned char* buffer, unsigned size);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    uint8_t readByte() const override;
    uint16_t readWord() const override;
    uint32_t readDword() const override;
    float readFloat() const override;
    double readDouble() const override;
    // Nothing is copied, and the position stays, when fewer than size bytes
    // are left to read.
    void readBuffer(void* buffer, uint32_t size) const override;

    PhysicsKit::Stream& storeByte(uint8_t value) override;
    PhysicsKit::Stream& storeWord(uint16_t value) override;
    PhysicsKit::Stream& storeDword(uint32_t value) override;
    PhysicsKit::Stream& storeFloat(float value) override;
    PhysicsKit::Stream& storeDouble(double value) override;
    PhysicsKit::Stream& storeBuffer(const void* buffer, uint32_t size) override;

    const unsigned char* GetBuffer() const { return m_Buffer; }
    unsigned GetReadPosition() const { return m_ReadPosition; }
    unsigned GetWritePosition() const { return m_WritePosition; }
    unsigned GetCapacity() const { return m_Capacity; }

private:
    template <class T>
    T ReadValue() const;
    // The end of the bytes that hold data: a wrapped buffer's whole size,
    // else what was written. Reads stop there, so the unwritten part of an
    // owned buffer is never handed out.
    unsigned DataEnd() const { return m_WritePosition > m_WrappedSize ? m_WritePosition : m_WrappedSize; }

    bool m_OwnsBuffer = false;
    mutable unsigned m_ReadPosition = 0;
    unsigned m_WritePosition = 0;
    unsigned m_Capacity = 0;
    unsigned m_WrappedSize = 0;
    unsigned char* m_Buffer = nullptr;
};
