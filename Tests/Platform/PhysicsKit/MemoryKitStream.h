// A growing in-memory stream for the kit's cooked data: writes append;
// a read past the end answers zeros and leaves the stream at its end, so
// that a cut-short record stays cut short.
#pragma once

#include <cstring>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

// Typed stores funnel through storeBuffer, which appends to bytes, and typed reads go through
// Read, which copies out from readPos. Values lie unpadded in the machine's own byte order, so
// they must be read back in the order and widths they were stored. Storing leaves readPos alone,
// so a freshly written stream reads from its start.
class MemoryKitStream : public PhysicsKit::Stream
{
public:
    std::vector<unsigned char> bytes;
    // Mutable because the read overrides are const yet must advance it.
    mutable size_t readPos = 0;

    uint8_t readByte() const override { return Read<uint8_t>(); }
    uint16_t readWord() const override { return Read<uint16_t>(); }
    uint32_t readDword() const override { return Read<uint32_t>(); }
    float readFloat() const override { return Read<float>(); }
    double readDouble() const override { return Read<double>(); }
    void readBuffer(void* buffer, uint32_t size) const override
    {
        if (readPos + size > bytes.size())
            return;
        std::memcpy(buffer, bytes.data() + readPos, size);
        readPos += size;
    }
    Stream& storeByte(uint8_t v) override { return storeBuffer(&v, 1); }
    Stream& storeWord(uint16_t v) override { return storeBuffer(&v, 2); }
    Stream& storeDword(uint32_t v) override { return storeBuffer(&v, 4); }
    Stream& storeFloat(float v) override { return storeBuffer(&v, 4); }
    Stream& storeDouble(double v) override { return storeBuffer(&v, 8); }
    Stream& storeBuffer(const void* buffer, uint32_t size) override
    {
        const auto* p = static_cast<const unsigned char*>(buffer);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }

private:
    template <typename T>
    T Read() const
    {
        T value{};
        // With 10 bytes and readPos 8, a dword would need 12: it answers 0 and readPos becomes 10,
        // so a later readByte cannot pick up the two leftover bytes.
        if (readPos + sizeof(T) <= bytes.size())
        {
            // Copied rather than cast, since readPos may not be aligned for T.
            std::memcpy(&value, bytes.data() + readPos, sizeof(T));
            readPos += sizeof(T);
        }
        else
            readPos = bytes.size();
        return value;
    }
};
