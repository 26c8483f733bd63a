// Random: the xorshift generator from a known seed checked against a second
// implementation of the algorithm written here, the Range rules for both
// orders and the int32 extremes, and the [0, 1] range of value.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>

#include "ScriptAPI/VexelEngine/TimeInput.h"
#include "ScriptAPI/VexelEngine/TimeInputBindings.h"
#include "Tests/ScriptAPI/VexelEngine/ServiceTestSupport.h"

using VexelEngine::Random;

namespace
{
// The generator as the algorithm states it, kept in 64-bit words and masked.
struct ReferenceXorshift
{
    // The state runs from the oldest word, s[0], to the newest, s[3], which is also the latest
    // output.
    uint64_t s[4];
    explicit ReferenceXorshift(uint32_t seed)
    {
        // Each further word is the previous one times the multiplier plus 1, modulo 2^32. Seed 0
        // gives 0, 1, 1812433254 and so on. A zero word is followed by 1, so the state never
        // starts as all zeros, from which the generator could not move.
        s[0] = seed;
        for (int i = 1; i < 4; ++i)
            s[i] = (s[i - 1] * 1812433253ull + 1ull) & 0xFFFFFFFFull;
    }
    uint32_t Next()
    {
        // The mask has to come before the next shift. Otherwise t >> 8 would pull down bits above
        // bit 31 that a 32-bit word has already lost.
        uint64_t t = (s[0] ^ (s[0] << 11)) & 0xFFFFFFFFull;
        t ^= t >> 8;
        s[0] = s[1];
        s[1] = s[2];
        s[2] = s[3];
        s[3] = (s[3] ^ (s[3] >> 19) ^ t) & 0xFFFFFFFFull;
        return uint32_t(s[3]);
    }
};

bool SameState(const RandomState& a, const RandomState& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
}

TEST(RandomTest, SeedingFillsTheFourWordsFromTheSeed)
{
    SeedRandomGenerator(1700000000u);
    const RandomState state = GetRandomState();
    const ReferenceXorshift reference(1700000000u);
    EXPECT_EQ(reference.s[0], state.x);
    EXPECT_EQ(reference.s[1], state.y);
    EXPECT_EQ(reference.s[2], state.z);
    EXPECT_EQ(reference.s[3], state.w);
}

TEST(RandomTest, RangeAndValueFollowTheXorshiftSequenceOfTheSeed)
{
    // The same seed (two processes started within one second) gives the
    // same numbers, and each call takes exactly one step.
    for (uint32_t seed : {0u, 1u, 1700000000u, 0xFFFFFFFFu})
    {
        SeedRandomGenerator(seed);
        ReferenceXorshift reference(seed);
        for (int i = 0; i < 200; ++i)
        {
            // One reference step is paired with one call, and the two kinds of call alternate. If
            // either took no step or two, the sequences would drift apart from the next draw on.
            // Range(3, 100) takes r modulo its width of 97, and value uses the low 23 bits over
            // 8388607.
            const uint32_t r = reference.Next();
            if (i % 2 == 0)
                ASSERT_EQ(int32_t(3 + r % 97u), Random::Range(3, 100)) << "seed " << seed << " draw " << i;
            else
                ASSERT_EQ(float(r & 0x7FFFFFu) * (1.0f / 8388607.0f), Random::value()) << "seed " << seed << " draw " << i;
        }
    }
}

TEST(RandomTest, RangeEdgeCases)
{
    struct Case
    {
        int32_t min, max;
        bool advances;
    };
    // Equal bounds return at once without drawing. Bounds one apart still take a step although
    // just one result is possible, so the sequence moves on for later calls.
    const Case cases[] = {{5, 5, false}, {0, 1, true}, {-7, -7, false}, {1, 0, true}, {INT_MIN, INT_MAX, true}, {INT_MAX, INT_MIN, true}};
    for (const Case& c : cases)
    {
        SeedRandomGenerator(12345u);
        ReferenceXorshift reference(12345u);
        const int32_t result = Random::Range(c.min, c.max);
        const RandomState after = GetRandomState();
        // Seeding again restores the starting state, which equals the saved one only if Range took
        // no step.
        SeedRandomGenerator(12345u);
        EXPECT_EQ(!c.advances, SameState(GetRandomState(), after)) << c.min << ", " << c.max;
        int32_t expected = c.min;
        if (c.advances)
        {
            const uint32_t r = reference.Next();
            // Unsigned subtraction gives the width without signed overflow: INT_MIN to INT_MAX
            // yields 4294967295. With the bounds in reverse order the remainder is taken away from
            // min, so the result counts downwards.
            const uint32_t umin = uint32_t(c.min), umax = uint32_t(c.max);
            expected = c.min < c.max ? int32_t(umin + r % (umax - umin)) : int32_t(umin - r % (umin - umax));
        }
        EXPECT_EQ(expected, result) << c.min << ", " << c.max;
    }
    SeedRandomGenerator(99u);
    // A width of 1 leaves the remainder 0 for every draw, so the first argument comes back in both
    // orders.
    EXPECT_EQ(0, Random::Range(0, 1));
    EXPECT_EQ(1, Random::Range(1, 0));
}

TEST(RandomTest, ExtremesUseTheUnsignedWidthAndWrapIntoTheSignedRange)
{
    SeedRandomGenerator(4242u);
    ReferenceXorshift reference(4242u);
    for (int i = 0; i < 100; ++i)
    {
        const uint32_t r = reference.Next();
        // Width 4294967295: every r but the all-ones one is kept as it is.
        const int64_t expected = int64_t(INT_MIN) + int64_t(r % 4294967295u);
        // An r of 0 gives INT_MIN and 4294967294 gives INT_MAX - 1. The all-ones r wraps to
        // remainder 0, so INT_MAX itself is never returned. The sum is formed in 64 bits because
        // the remainder may not fit an int32.
        ASSERT_EQ(expected, Random::Range(INT_MIN, INT_MAX));
    }
}

TEST(RandomTest, BothOrdersStayInsideTheirHalfOpenRanges)
{
    struct Case
    {
        // The fields low and high are the inclusive limits of the results. The first argument can
        // be returned and the second cannot: (10, 0) computes 10 - r % 10, which runs from 1 to
        // 10.
        int32_t min, max, low, high;
    };
    const Case cases[] = {{0, 10, 0, 9}, {10, 0, 1, 10}, {-3, 3, -3, 2}, {3, -3, -2, 3}};
    for (const Case& c : cases)
    {
        SeedRandomGenerator(777u);
        std::set<int32_t> seen;
        for (int i = 0; i < 2000; ++i)
        {
            const int32_t value = Random::Range(c.min, c.max);
            ASSERT_GE(value, c.low) << c.min << ", " << c.max;
            ASSERT_LE(value, c.high) << c.min << ", " << c.max;
            seen.insert(value);
        }
        // All values were already checked against the limits, so a set of this size means that
        // each possible value turned up at least once.
        EXPECT_EQ(size_t(c.high - c.low + 1), seen.size()) << c.min << ", " << c.max;
    }
}

TEST(RandomTest, ValueReachesBothEndsExactly)
{
    // Find seeds whose first step has the 23 low bits all ones or all zeros.
    struct Case
    {
        uint32_t lowBits;
        float expected;
    };
    for (const Case& c : {Case{0x7FFFFFu, 1.0f}, Case{0u, 0.0f}})
    {
        uint32_t seed = 0;
        bool found = false;
        // If the outputs are evenly spread, a given 23-bit pattern turns up about once in 8388608
        // seeds, so 2^28 candidates hold around 32 matches and the search normally stops early.
        for (uint32_t candidate = 0; candidate < (1u << 28) && !found; ++candidate)
        {
            ReferenceXorshift reference(candidate);
            if ((reference.Next() & 0x7FFFFFu) == c.lowBits)
            {
                seed = candidate;
                found = true;
            }
        }
        // Without a match seed would still be 0, and the comparison below would test an unrelated
        // draw.
        ASSERT_TRUE(found);
        SeedRandomGenerator(seed);
        // Exact equality is meant: 8388607 times the float nearest to 1/8388607 has to round to
        // 1.0 itself.
        EXPECT_EQ(c.expected, Random::value()) << "seed " << seed;
    }
}
