// Rand: the xorshift128 generator every particle draw comes from. Its
// seeding and draws are fixed, so a particle seeded alike draws the same
// values on every machine and every step.
#pragma once

#include <cstdint>

class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = 1812433253u * x + 1u;
        z = 1812433253u * y + 1u;
        w = 1812433253u * z + 1u;
    }

    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // The scale is the float nearest 1 / 8388607 rather than 2^-23, so that
    // all 23 bits set give exactly 1: both ends of [0, 1] are reachable.
    static float GetFloatFromInt(uint32_t value) { return static_cast<float>(value & 0x007FFFFFu) * 1.1920930e-07f; }
    // The top 8 of the 23 bits a float draw uses.
    static uint8_t GetByteFromInt(uint32_t value) { return static_cast<uint8_t>((value >> 15) & 0xFFu); }

    float GetFloat() { return GetFloatFromInt(Get()); }

    uint32_t x, y, z, w;
};

// The first float draw of a generator seeded with a particle's seed plus
// the constant of one use: the same value for that use over the whole life.
inline float GenerateRandom(uint32_t randomSeed)
{
    Rand rand(randomSeed);
    return rand.GetFloat();
}

// Three draws of one seeding, for the three axes of a vector.
inline void GenerateRandom3(float out[3], uint32_t randomSeed)
{
    Rand rand(randomSeed);
    out[0] = rand.GetFloat();
    out[1] = rand.GetFloat();
    out[2] = rand.GetFloat();
}
