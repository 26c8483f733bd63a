// Bit packing of floats, integers and quaternions, and curve time keys.
#include "Runtime/Filters/Mesh/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Appends the low bits of value at bit position.
void WriteBits(std::vector<uint8_t>& data, uint64_t& position, uint32_t value, int bits)
{
    // Each pass fills what is left of one byte, lowest bits first. Five bits at position 6 put two
    // into byte 0 and three into byte 1. Bits are ORed in, so the caller must have sized and
    // zeroed the data.
    for (int written = 0; written < bits;)
    {
        const uint64_t byte = position >> 3;
        const int shift = static_cast<int>(position & 7);
        const int take = std::min(8 - shift, bits - written);
        const uint32_t part = (value >> written) & ((1u << take) - 1u);
        data[byte] = static_cast<uint8_t>(data[byte] | (part << shift));
        written += take;
        position += take;
    }
}

uint32_t ReadBits(const std::vector<uint8_t>& data, uint64_t& position, int bits)
{
    // Mirrors WriteBits and does no bounds check of its own; the unpackers call IsValid first.
    uint32_t value = 0;
    for (int read = 0; read < bits;)
    {
        const uint64_t byte = position >> 3;
        const int shift = static_cast<int>(position & 7);
        const int take = std::min(8 - shift, bits - read);
        const uint32_t part = (data[byte] >> shift) & ((1u << take) - 1u);
        value |= part << read;
        read += take;
        position += take;
    }
    return value;
}

uint32_t MaxCode(int bits)
{
    // Shifting a 32-bit value by 32 is undefined, hence the separate case. Three bits give 7.
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

size_t ByteCount(uint64_t items, int bits)
{
    // Rounds up to whole bytes, so 3 items of 5 bits take 2. The product is 64-bit because items
    // times bits can exceed 32 bits.
    return static_cast<size_t>((items * static_cast<uint64_t>(bits) + 7) / 8);
}

bool BytesMatch(uint32_t items, uint8_t bits, size_t bytes)
{
    // Demands the exact size, which keeps every later read of the counted items inside the data.
    return bits <= 32 && bytes == ByteCount(items, bits);
}
}

bool PackedFloatVector::IsValid() const
{
    return BytesMatch(m_NumItems, m_BitSize, m_Data.size());
}

void PackedFloatVector::PackFloats(const float* data, int itemCountInChunk, int chunkStride, int chunkCount,
                                   int bitSize, bool adjustBitSize)
{
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -std::numeric_limits<float>::infinity();
    const uint8_t* base = reinterpret_cast<const uint8_t*>(data);
    auto item = [&](int chunk, int i) {
        float value;
        // The stride is in bytes and need not keep floats aligned, so they are copied out rather
        // than read through a float pointer.
        std::memcpy(&value, base + static_cast<size_t>(chunk) * chunkStride + i * sizeof(float), sizeof(value));
        return value;
    };
    for (int c = 0; c < chunkCount; ++c)
        for (int i = 0; i < itemCountInChunk; ++i)
        {
            minimum = std::min(minimum, item(c, i));
            maximum = std::max(maximum, item(c, i));
        }
    m_Range = maximum - minimum;
    m_Start = minimum;
    if (adjustBitSize)
    {
        // Bits relative to a unit range. A range below one step (zero
        // included) needs no bits at all: every item decodes as m_Start.
        const float adjust = std::ceil(std::log2(m_Range));
        // With 16 bits asked for, a range of 4 takes 18 and a range of 0.25 takes 14, which keeps
        // the step near the same absolute size. A range of 0 has an infinite logarithm and drops
        // to 0 bits.
        bitSize += std::isfinite(adjust) ? static_cast<int>(adjust) : -bitSize;
    }
    bitSize = std::clamp(bitSize, 0, 32);
    m_NumItems = static_cast<uint32_t>(itemCountInChunk * chunkCount);
    m_BitSize = static_cast<uint8_t>(bitSize);
    m_Data.assign(ByteCount(m_NumItems, bitSize), 0);
    if (bitSize == 0)
        return;
    const float scale = 1.0f / m_Range;
    const uint32_t maxq = MaxCode(bitSize);
    uint64_t position = 0;
    for (int c = 0; c < chunkCount; ++c)
        for (int i = 0; i < itemCountInChunk; ++i)
        {
            float v = (item(c, i) - m_Start) * scale;
            // A zero range without bit adjustment makes scale infinite and the product NaN. Code 0
            // is stored then, and UnpackFloats returns m_Start for it because its divisor is
            // infinite too.
            v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
            // The product is taken in double because a float rounds the 32-bit maximum up to 2^32,
            // which no longer fits the integer.
            const uint32_t q = static_cast<uint32_t>(static_cast<double>(v) * maxq);
            WriteBits(m_Data, position, q, bitSize);
        }
}

void PackedFloatVector::UnpackFloats(float* data, int itemCountInChunk, int chunkStride, int start,
                                     int chunkCount) const
{
    if (!IsValid() || itemCountInChunk <= 0)
        return;
    // A negative count asks for as many whole chunks as the items hold: 10 items in chunks of 3
    // give 3.
    if (chunkCount < 0)
        chunkCount = static_cast<int>(m_NumItems / itemCountInChunk);
    // start counts items, not chunks. A request reaching past the last item writes nothing to the
    // output.
    const uint64_t last = static_cast<uint64_t>(start) + static_cast<uint64_t>(chunkCount) * itemCountInChunk;
    if (start < 0 || last > m_NumItems)
        return;
    const uint32_t maxq = MaxCode(m_BitSize);
    const float divisor = (1.0f / m_Range) * static_cast<float>(maxq);
    // Items have a fixed width, so decoding can begin anywhere: item 5 at 12 bits starts at bit
    // 60.
    uint64_t position = static_cast<uint64_t>(start) * m_BitSize;
    uint8_t* base = reinterpret_cast<uint8_t*>(data);
    for (int c = 0; c < chunkCount; ++c)
        for (int i = 0; i < itemCountInChunk; ++i)
        {
            const uint32_t q = m_BitSize == 0 ? 0u : ReadBits(m_Data, position, m_BitSize) & maxq;
            // With start 1, range 2 and 8 bits the divisor is 127.5, so code 255 decodes to 3.
            const float value = m_BitSize == 0 ? m_Start : m_Start + static_cast<float>(q) / divisor;
            std::memcpy(base + static_cast<size_t>(c) * chunkStride + i * sizeof(float), &value, sizeof(value));
        }
}

bool PackedIntVector::IsValid() const
{
    return BytesMatch(m_NumItems, m_BitSize, m_Data.size());
}

template <class T>
void PackedIntVector::Pack(const T* data, int count)
{
    uint32_t maximum = 0;
    for (int i = 0; i < count; ++i)
        maximum = std::max<uint32_t>(maximum, data[i]);
    int bits = 0;
    // Finds the width of the largest value: 5 needs 3 bits. If every value is 0 the width is 0 and
    // no data is stored; the item count alone restores the zeros.
    while (bits < 32 && (maximum >> bits) != 0)
        ++bits;
    m_NumItems = static_cast<uint32_t>(std::max(count, 0));
    m_BitSize = static_cast<uint8_t>(bits);
    m_Data.assign(ByteCount(m_NumItems, bits), 0);
    uint64_t position = 0;
    for (int i = 0; i < count; ++i)
        WriteBits(m_Data, position, data[i], bits);
}

template <class T>
void PackedIntVector::Unpack(T* data) const
{
    // Data that fails the check leaves the output untouched.
    if (!IsValid())
        return;
    const uint32_t mask = MaxCode(m_BitSize);
    uint64_t position = 0;
    for (uint32_t i = 0; i < m_NumItems; ++i)
        data[i] = static_cast<T>(m_BitSize == 0 ? 0u : ReadBits(m_Data, position, m_BitSize) & mask);
}

void PackedIntVector::PackInts(const uint32_t* data, int count)
{
    Pack(data, count);
}
void PackedIntVector::PackInts(const uint16_t* data, int count)
{
    Pack(data, count);
}
void PackedIntVector::UnpackInts(uint32_t* data) const
{
    Unpack(data);
}
void PackedIntVector::UnpackInts(uint16_t* data) const
{
    Unpack(data);
}

// Stores each quaternion in 32 bits: a 3-bit header, then the three smaller components in 9, 10
// and 10 bits. The largest is left out, since UnpackQuats recovers it from unit length; input of
// another length does not survive the trip.
void PackedQuatVector::PackQuats(const Quaternionf* data, int count)
{
    m_NumItems = static_cast<uint32_t>(std::max(count, 0));
    m_Data.assign(static_cast<size_t>(m_NumItems) * 4, 0);
    uint64_t position = 0;
    for (int q = 0; q < count; ++q)
    {
        const float components[4] = {data[q].x, data[q].y, data[q].z, data[q].w};
        int largest = 0;
        for (int i = 1; i < 4; ++i)
            if (std::fabs(components[i]) > std::fabs(components[largest]))
                largest = i;
        // The low two bits name the omitted component and the third holds its sign: a negative w
        // as the largest gives 3 | 4 = 7.
        const uint32_t header = static_cast<uint32_t>(largest) | (components[largest] < 0.0f ? 4u : 0u);
        WriteBits(m_Data, position, header, 3);
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            // The component after the largest, wrapping from w to x, gets the 9 bits. UnpackQuats
            // must make the same choice or the bit positions drift apart.
            const int bits = i == (largest + 1) % 4 ? 9 : 10;
            // Maps -1..1 to 0..1 before scaling. At 10 bits 0.5 becomes 0.75, then code 767, which
            // decodes to about 0.4995.
            const float v = std::clamp((components[i] + 1.0f) * 0.5f, 0.0f, 1.0f);
            WriteBits(m_Data, position, static_cast<uint32_t>(v * static_cast<float>(MaxCode(bits))), bits);
        }
    }
}

void PackedQuatVector::UnpackQuats(Quaternionf* data) const
{
    if (!IsValid())
        return;
    uint64_t position = 0;
    for (uint32_t q = 0; q < m_NumItems; ++q)
    {
        const uint32_t header = ReadBits(m_Data, position, 3);
        const int largest = static_cast<int>(header & 3);
        float components[4] = {0, 0, 0, 0};
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            const int bits = i == (largest + 1) % 4 ? 9 : 10;
            const uint32_t code = ReadBits(m_Data, position, bits);
            components[i] = static_cast<float>(code / (MaxCode(bits) * 0.5) - 1.0);
            sum += components[i] * components[i];
        }
        // Quantisation can push the sum past 1; the largest is then 0, not NaN.
        const float rest = std::max(1.0f - sum, 0.0f);
        components[largest] = std::sqrt(rest) * ((header & 4) != 0 ? -1.0f : 1.0f);
        data[q] = Quaternionf(components[0], components[1], components[2], components[3]);
    }
}

// Stores times as differences between successive hundredths, which are small and pack tightly:
// 0.5, 0.75, 1.0 become 50, 25, 25 and take 6 bits each.
void CompressTimeKeys(const float* times, int count, PackedIntVector& out)
{
    // Starting from 0 means times are shifted only if one is negative. The shift is not stored, so
    // -1 and 0 come back as 0 and 1.
    float start = 0.0f;
    for (int i = 0; i < count; ++i)
        start = std::min(start, times[i]);
    std::vector<uint32_t> differences(static_cast<size_t>(std::max(count, 0)));
    uint32_t previous = 0;
    for (int i = 0; i < count; ++i)
    {
        const float product = (times[i] - start) * 100.0f;
        // Converting a float beyond the 32-bit range is undefined, so large products are capped
        // first.
        const uint32_t code = product >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(product);
        // A time lower than its predecessor wraps around here, and the unsigned sum in
        // DecompressTimeKeys wraps back to the right code; the price is a width of up to 32 bits
        // for every key.
        differences[i] = code - previous;
        previous = code;
    }
    out.PackInts(differences.data(), count);
}

void DecompressTimeKeys(const PackedIntVector& packed, std::vector<float>& times)
{
    // Invalid data gives an empty list of times, which also clears what the caller passed in.
    std::vector<uint32_t> differences(packed.IsValid() ? packed.Count() : 0);
    packed.UnpackInts(differences.data());
    times.resize(differences.size());
    uint32_t sum = 0;
    for (size_t i = 0; i < differences.size(); ++i)
    {
        sum += differences[i];
        times[i] = static_cast<float>(sum * 0.01);
    }
}
