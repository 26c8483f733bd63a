// SHA-1 over a byte string held in memory: 64-byte blocks, big-endian
// words, the message padded with 0x80, zeros and its bit length.
#include "Runtime/Misc/SHA1Hash.h"

#include <cstring>

namespace
{
inline uint32_t RotateLeft(uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}

void ProcessBlock(uint32_t state[5], const uint8_t block[64])
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = (uint32_t(block[i * 4]) << 24) | (uint32_t(block[i * 4 + 1]) << 16) |
               (uint32_t(block[i * 4 + 2]) << 8) | uint32_t(block[i * 4 + 3]);
    for (int i = 16; i < 80; ++i)
        w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i)
    {
        uint32_t f, k;
        if (i < 20)
        {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        }
        else if (i < 40)
        {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        }
        else if (i < 60)
        {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        }
        else
        {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const uint32_t next = RotateLeft(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}
}  // namespace

void ComputeSHA1(const void* data, size_t length, uint8_t digest[20])
{
    uint32_t state[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    size_t offset = 0;
    for (; offset + 64 <= length; offset += 64)
        ProcessBlock(state, bytes + offset);

    // The tail, the 0x80 marker and the 64-bit bit length fill one or two
    // last blocks.
    uint8_t tail[128] = {};
    const size_t rest = length - offset;
    if (rest > 0)
        std::memcpy(tail, bytes + offset, rest);
    tail[rest] = 0x80;
    const size_t tailLength = rest + 9 <= 64 ? 64 : 128;
    const uint64_t bitLength = static_cast<uint64_t>(length) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailLength - 1 - i] = static_cast<uint8_t>(bitLength >> (i * 8));
    for (size_t block = 0; block < tailLength; block += 64)
        ProcessBlock(state, tail + block);

    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            digest[i * 4 + j] = static_cast<uint8_t>(state[i] >> (24 - j * 8));
}

std::string ComputeSHA1Hex(const std::string& text)
{
    uint8_t digest[20];
    ComputeSHA1(text.data(), text.size(), digest);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex(40, '0');
    for (int i = 0; i < 20; ++i)
    {
        hex[i * 2] = kDigits[digest[i] >> 4];
        hex[i * 2 + 1] = kDigits[digest[i] & 15];
    }
    return hex;
}
