// The 32- and 64-bit hashes against a reference written here from the
// hashes' definitions, one byte at a time, and against values derived by
// hand for the empty input.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "External/MurmurHash/MurmurHash2.h"

namespace
{
// Both multipliers are odd, so multiplying by them modulo 2^32 or 2^64 can be undone and no two
// values are merged by that step.
const uint32_t kM32 = 0x5bd1e995u;
const uint64_t kM64 = 0xc6a4a7935bd1e995ull;

// The mixing step the 32-bit hash applies to every word, the tail word and
// the length alike.
uint32_t ReferenceMix32(uint32_t h, uint32_t k)
{
    k = k * kM32;
    k = k ^ (k >> 24);
    k = k * kM32;
    return (h * kM32) ^ k;
}

// Takes the input as little-endian 32-bit words, then mixes the tail and the length, then runs the
// closing shifts. For 13 bytes, whole is 12, so three words are mixed, the last byte becomes the
// tail word and 13 is mixed last.
uint32_t ReferenceHash2A(const std::vector<uint8_t>& bytes, uint32_t seed)
{
    uint32_t h = seed;
    const size_t whole = bytes.size() / 4 * 4;
    for (size_t i = 0; i < whole; i += 4)
    {
        // Built by shifts rather than a memory read, so the result depends neither on the host's
        // byte order nor on alignment.
        const uint32_t word = uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                              uint32_t(bytes[i + 3]) << 24;
        h = ReferenceMix32(h, word);
    }
    uint32_t tail = 0;
    for (size_t i = whole; i < bytes.size(); ++i)
        tail |= uint32_t(bytes[i]) << (8 * (i - whole));
    // Unconditional: when the length is a multiple of four, a zero tail is still mixed in.
    // ReferenceHash64A differs here, as it skips its tail step when nothing is left over.
    h = ReferenceMix32(h, tail);
    h = ReferenceMix32(h, uint32_t(bytes.size()));
    h = h ^ (h >> 13);
    h = h * kM32;
    return h ^ (h >> 15);
}

uint64_t ReferenceHash64A(const std::vector<uint8_t>& bytes, uint64_t seed)
{
    // The length enters with the seed here, before the data, so there is no length step at the
    // end. With no bytes h is just the seed.
    uint64_t h = seed ^ (uint64_t(bytes.size()) * kM64);
    const size_t whole = bytes.size() / 8 * 8;
    for (size_t i = 0; i < whole; i += 8)
    {
        uint64_t k = 0;
        // Counts down so that the byte at offset 0 is shifted in last and ends up lowest, which
        // makes this a little-endian read. The counter is signed so that the loop can end below
        // zero.
        for (int b = 7; b >= 0; --b)
            k = (k << 8) | bytes[i + size_t(b)];
        k = k * kM64;
        k = k ^ (k >> 47);
        k = k * kM64;
        h = (h ^ k) * kM64;
    }
    // The leftover one to seven bytes are xored straight into h without the k mixing, followed by
    // a single multiply. That multiply must not run when the length is a multiple of eight.
    if (whole != bytes.size())
    {
        for (size_t i = whole; i < bytes.size(); ++i)
            h ^= uint64_t(bytes[i]) << (8 * (i - whole));
        h = h * kM64;
    }
    h = h ^ (h >> 47);
    h = h * kM64;
    return h ^ (h >> 47);
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Inputs of every length from 0 to 40 over all byte values, so each tail
// length and both byte halves occur.
std::vector<std::vector<uint8_t>> SampleInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    for (size_t length = 0; length <= 40; ++length)
    {
        std::vector<uint8_t> input(length);
        // The length term gives inputs of different lengths different first bytes, so a shorter
        // one is not just the start of the next. Length 1 holds 0x8B; length 2 holds 0x96, 0xBB.
        for (size_t i = 0; i < length; ++i)
            input[i] = uint8_t(i * 37 + length * 11 + 0x80);
        inputs.push_back(input);
    }
    inputs.push_back(Bytes("ClassNotFound"));
    inputs.push_back(Bytes("VexelEngine.MonoBehaviour"));
    return inputs;
}
}

TEST(MurmurHash2A, MatchesTheReferenceForTheCallersSeeds)
{
    const uint32_t seeds[] = {0x9747B28Cu, 0xD00DD00Du, 0u, 0xFFFFFFFFu};
    for (uint32_t seed : seeds)
    {
        for (const std::vector<uint8_t>& input : SampleInputs())
            EXPECT_EQ(MurmurHash2A(input.data(), input.size(), seed), ReferenceHash2A(input, seed))
                << "seed " << std::hex << seed << " length " << std::dec << input.size();
    }
}

TEST(MurmurHash2A, EmptyInputStillMixesTheZeroTailAndTheLength)
{
    // Zero is left out because each step maps zero to zero: a zero seed comes back unchanged and
    // would fail the check below that the hash differs from the seed. It has its own check after
    // the loop.
    const uint32_t seeds[] = {0x9747B28Cu, 0xD00DD00Du, 1u};
    for (uint32_t seed : seeds)
    {
        // A zero word mixes as h * m ^ 0, so both mixes multiply by m.
        uint32_t h = seed * kM32 * kM32;
        h ^= h >> 13;
        h *= kM32;
        h ^= h >> 15;
        EXPECT_EQ(MurmurHash2A(nullptr, 0, seed), h) << std::hex << seed;
        EXPECT_NE(MurmurHash2A(nullptr, 0, seed), seed);
    }
    EXPECT_EQ(MurmurHash2A("", 0, 0), 0u);
}

TEST(MurmurHash2A, LengthAndTailAreBothPartOfTheHash)
{
    const char data[8] = {'a', 0, 0, 0, 0, 0, 0, 0};
    // The same tail word with a different length, and zero padding.
    EXPECT_NE(MurmurHash2A(data, 1, 0x9747B28Cu), MurmurHash2A(data, 2, 0x9747B28Cu));
    // Both inputs start with the same word. The 8-byte one mixes an extra zero word and the length
    // 8 instead of 4.
    EXPECT_NE(MurmurHash2A(data, 4, 0x9747B28Cu), MurmurHash2A(data, 8, 0x9747B28Cu));
    EXPECT_NE(MurmurHash2A("ClassNotFound", 13, 0xD00DD00Du), MurmurHash2A("ClassNotFound", 13, 0x9747B28Cu));
}

TEST(MurmurHash64A, MatchesTheReference)
{
    const uint64_t seeds[] = {0xDEADBEEF186726FEull, 0ull, 0x9747B28Cull, ~0ull};
    for (uint64_t seed : seeds)
    {
        for (const std::vector<uint8_t>& input : SampleInputs())
            EXPECT_EQ(MurmurHash64A(input.data(), input.size(), seed), ReferenceHash64A(input, seed))
                << "seed " << std::hex << seed << " length " << std::dec << input.size();
    }
}

// A length of zero adds nothing to the seed, and neither the word loop nor the tail multiply runs,
// so only the closing shifts and multiply remain.
TEST(MurmurHash64A, EmptyInputIsTheFinalMixOfTheSeed)
{
    const uint64_t seed = 0xDEADBEEF186726FEull;
    uint64_t h = seed;
    h ^= h >> 47;
    h *= kM64;
    h ^= h >> 47;
    EXPECT_EQ(MurmurHash64A(nullptr, 0, seed), h);
    EXPECT_EQ(MurmurHash64A(nullptr, 0, 0), 0u);
}

TEST(MurmurHashes, DoNotDependOnTheDataAlignment)
{
    // The base is aligned to 16, so offsets 1 to 7 are each truly misaligned for an 8-byte read.
    alignas(16) uint8_t buffer[64];
    for (size_t i = 0; i < sizeof(buffer); ++i)
        buffer[i] = uint8_t(i * 13 + 1);
    for (size_t offset = 1; offset < 8; ++offset)
    {
        // 29 bytes leave a tail for both hashes: seven words and one byte for the 32-bit one,
        // three words and five bytes for the 64-bit one. The furthest read ends at byte 36 of 64.
        const std::vector<uint8_t> copy(buffer + offset, buffer + offset + 29);
        EXPECT_EQ(MurmurHash2A(buffer + offset, 29, 7u), ReferenceHash2A(copy, 7u)) << offset;
        EXPECT_EQ(MurmurHash64A(buffer + offset, 29, 7u), ReferenceHash64A(copy, 7u)) << offset;
    }
}
