// The game's random source: the engine's value (never 1.0 as the game
// uses it), the seeded mode that reads a server seed three digits at a
// time, and the random key helpers.
#include <cmath>
#include <map>
#include <set>

#include "GameTestSupport.h"

namespace
{
using PubFRandom = GameTest;

TEST_F(PubFRandom, UnseededPassesTheEngineValueThrough)
{
    PlayRandomValues({0.0f, 0.25f, 0.75f});
    EXPECT_EQ(PubF::Rnd(), 0.0f);
    EXPECT_EQ(PubF::Rnd(), 0.25f);
    EXPECT_EQ(PubF::Rnd(), 0.75f);
}

TEST_F(PubFRandom, AnEngineValueOfOneStaysBelowOne)
{
    PlayRandomValues({1.0f, 1.0f, 1.0f});
    const float r = PubF::Rnd();
    EXPECT_LT(r, 1.0f);
    EXPECT_GT(r, 0.9999f);
    // Picking the game's way then stays within 1 to n.
    EXPECT_EQ(PubF::Int(PubF::Rnd() * 50.0f) + 1.0f, 50.0f);
    EXPECT_EQ(PubF::Int(PubF::Rnd() * 62.0f) + 1.0f, 62.0f);
}

TEST_F(PubFRandom, NinetyNineDigitsLeaveTheSourceUnseeded)
{
    PubF::gRndSeed = DigitSeed(99, "5");
    PlayRandomValues({0.125f});
    EXPECT_EQ(PubF::Rnd(), 0.125f);
    EXPECT_EQ(PubF::gRndSeed, DigitSeed(99, "5"));

    PubF::gRndSeed = DigitSeed(100, "5");
    EXPECT_EQ(PubF::Rnd(), 0.555f);
}

TEST_F(PubFRandom, SeededModeReadsThreeDigitsAndRotates)
{
    const vx::String seed = vx::String("000") + DigitSeed(96, "7") + vx::String("9");
    PubF::gRndSeed = seed;
    EXPECT_EQ(PubF::Rnd(), 0.001f);  // 000 reads as 001
    EXPECT_EQ(PubF::Rnd(), 0.007f);  // 007
    EXPECT_EQ(PubF::Rnd(), 0.077f);
    EXPECT_EQ(U8(PubF::Left(PubF::gRndSeed, 3)), "777");
    EXPECT_EQ(U8(PubF::Right(PubF::gRndSeed, 4)), "9000");
}

TEST_F(PubFRandom, SeededDrawsWrapAroundTheSeed)
{
    // The k-th draw reads digits k, k+1, k+2, taken cyclically.
    const vx::String seed = vx::String("99") + DigitSeed(97, "3") + vx::String("8");
    PubF::gRndSeed = seed;
    const int n = PubF::Len(seed);
    for (int k = 1; k < n - 1; ++k)
        PubF::Rnd();
    EXPECT_EQ(PubF::Rnd(), 0.389f);  // digits n-1, n, 1
    EXPECT_EQ(PubF::Rnd(), 0.899f);  // digits n, 1, 2
    EXPECT_EQ(PubF::gRndSeed, seed);
}

TEST_F(PubFRandom, SeedStartingWith999GivesPoint999AndPicksStayInRange)
{
    PubF::gRndSeed = DigitSeed(120, "9");
    EXPECT_EQ(PubF::Rnd(), 0.999f);
    EXPECT_EQ(PubF::Int(PubF::Rnd() * 50.0f) + 1.0f, 50.0f);
}

TEST_F(PubFRandom, NonDigitsInTheSeedReadAsOneThousandth)
{
    PubF::gRndSeed = vx::String("ab1") + DigitSeed(100);
    EXPECT_EQ(PubF::Rnd(), 0.001f);
}

TEST_F(PubFRandom, ADamagedSeedStillDrawsWithinTheSeededRange)
{
    // Windows that Val reads as negative, huge, fractional or not a number:
    // each draw stays within 0.001 to 0.999, and every pick within 1 to n.
    struct Case
    {
        const char* head;
        float first;
    };
    const Case cases[] = {{"-99", 0.001f}, {"1e9", 0.999f}, {"NaN", 0.001f}, {"-1e", 0.001f},
                          {".5.", 0.001f}, {"1.5", 0.0015f}, {"+12", 0.012f}, {"   ", 0.001f}};
    for (const Case& c : cases)
    {
        PubF::gRndSeed = vx::String(c.head) + DigitSeed(100, "-1e9NaN.5");
        EXPECT_EQ(PubF::Rnd(), c.first) << c.head;
        for (int i = 0; i < 300; ++i)
        {
            const float r = PubF::Rnd();
            ASSERT_TRUE(r >= 0.001f && r <= 0.999f) << c.head << " draw " << i << " " << r;
            const float pick = PubF::Int(PubF::Rnd() * 62.0f) + 1.0f;
            ASSERT_TRUE(pick >= 1.0f && pick <= 62.0f) << c.head << " draw " << i;
        }
        EXPECT_EQ(PubF::RndKey(20).Length(), 20);
    }
    // The engine's value below 0 or NaN gives 0.
    PubF::gRndSeed = "";
    PlayRandomValues({-0.5f, std::nanf(""), -1e30f});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PubF::Rnd(), 0.0f);
}

TEST_F(PubFRandom, AfterNSeededCallsTheSeedIsBack)
{
    const vx::String seed = DigitSeed(137, "31415926535");
    PubF::gRndSeed = seed;
    for (int i = 0; i < 137; ++i)
        PubF::Rnd();
    EXPECT_EQ(PubF::gRndSeed, seed);
}

TEST_F(PubFRandom, KeyHelpersAdvanceTheSeedByTheirDraws)
{
    const vx::String seed = DigitSeed(200, "8264019375");
    PubF::gRndSeed = seed;
    const vx::String key = PubF::RndKey(10);
    EXPECT_EQ(PubF::Len(key), 10);
    EXPECT_EQ(PubF::gRndSeed, PubF::Right(seed, 190) + PubF::Left(seed, 10));

    const vx::String before = PubF::gRndSeed;
    const vx::String name = PubF::RndStrNo();
    const int32_t draws = 1 + PubF::Len(name);
    EXPECT_EQ(PubF::gRndSeed, PubF::Right(before, 200 - draws) + PubF::Left(before, draws));
}

TEST_F(PubFRandom, SameSeedSameDraws)
{
    const vx::String seed = DigitSeed(150, "1902837465");
    PubF::gRndSeed = seed;
    const vx::String first = PubF::RndKey(8) + PubF::RndStrNo() + PubF::RndShortStrNo();
    PubF::gRndSeed = seed;
    EXPECT_EQ(PubF::RndKey(8) + PubF::RndStrNo() + PubF::RndShortStrNo(), first);
}

TEST_F(PubFRandom, RndKeyUsesSixtyTwoCharactersEvenly)
{
    // Values at the middle of each of the 62 buckets pick each character
    // once, in set order; a 63rd draw of 1.0 never reaches the spare "1".
    std::deque<float> values;
    for (int i = 0; i < 62; ++i)
        values.push_back((float(i) + 0.5f) / 62.0f);
    values.push_back(1.0f);
    PlayRandomValues(values);
    EXPECT_EQ(U8(PubF::RndKey(63)), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz12345678900");
    EXPECT_EQ(U8(PubF::RndKey(0)), "");
    EXPECT_EQ(U8(PubF::RndKey(-4)), "");
}

TEST_F(PubFRandom, RndStrNoGivesThreeToNineteenLetters)
{
    std::deque<float> values = {0.0f};
    for (int i = 0; i < 3; ++i)
        values.push_back(0.999f);
    values.push_back(1.0f);
    for (int i = 0; i < 19; ++i)
        values.push_back(1.0f);
    PlayRandomValues(values);
    EXPECT_EQ(U8(PubF::RndStrNo()), "zzz");
    EXPECT_EQ(U8(PubF::RndStrNo()), std::string(19, 'z'));
}

TEST_F(PubFRandom, RndShortStrNoGivesTwoToFourLetters)
{
    PlayRandomValues({0.0f, 0.0f, 0.0f, 0.999f, 0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_EQ(U8(PubF::RndShortStrNo()), "AA");
    EXPECT_EQ(U8(PubF::RndShortStrNo()), "aaaa");
}

TEST_F(PubFRandom, TheEngineDefaultSourceCoversTheKeySetWithLettersOnlyNames)
{
    std::map<char, int> seen;
    for (int i = 0; i < 200; ++i)
        for (char c : U8(PubF::RndKey(31)))
            ++seen[c];
    EXPECT_EQ(seen.size(), 62u);
    std::set<int32_t> lengths;
    for (int i = 0; i < 2000; ++i)
    {
        const std::string name = U8(PubF::RndStrNo());
        lengths.insert(int32_t(name.size()));
        for (char c : name)
            ASSERT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << name;
    }
    EXPECT_EQ(*lengths.begin(), 3);
    EXPECT_EQ(*lengths.rbegin(), 19);
}
}
