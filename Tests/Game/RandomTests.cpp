// The game's random source: the engine's value (never 1.0 as the game
// uses it), the seeded mode that reads a server seed three digits at a
// time, and the random key helpers.
#include <cmath>
#include <memory>
#include <stdexcept>
#include <map>
#include <set>
#include <vector>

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

// A seed whose text only the source holds draws and turns as one held
// elsewhere too: the same draws, and after every draw the seed turned by
// one more unit; a copy of the seed taken between draws keeps the text it
// was taken with. Over the shortest seeded length, a longer seed and one
// whose windows are no three digits, past two rounds of the seed.
TEST_F(PubFRandom, ASeedHeldOnlyByTheSourceDrawsAndTurnsAsASharedOne)
{
    const vx::String seeds[] = {DigitSeed(100, "31415"), DigitSeed(157, "2718281828"),
                                vx::String("-1e") + DigitSeed(120, "9NaN.5")};
    for (const vx::String& seed : seeds)
    {
        const std::u16string units(seed.View());
        const auto turned = [&](size_t turns) {
            const size_t k = turns % units.size();
            return units.substr(k) + units.substr(0, k);
        };
        std::vector<float> alone, shared;
        PubF::gRndSeed = vx::String(units);
        for (size_t i = 1; i <= 2 * units.size() + 7; ++i)
        {
            alone.push_back(PubF::Rnd());
            ASSERT_EQ(turned(i), PubF::gRndSeed.View()) << U8(seed) << " draw " << i;
        }
        PubF::gRndSeed = vx::String(units);
        for (size_t i = 1; i <= 2 * units.size() + 7; ++i)
        {
            const vx::String aside = PubF::gRndSeed;
            shared.push_back(PubF::Rnd());
            ASSERT_EQ(turned(i - 1), aside.View()) << U8(seed) << " draw " << i;
            ASSERT_EQ(turned(i), PubF::gRndSeed.View()) << U8(seed) << " draw " << i;
        }
        EXPECT_EQ(alone, shared) << U8(seed);
    }
}

// Draws made while the seed's turns are held give the values and leave
// the seed that the same draws give one by one: over seeds of the
// shortest seeded length and longer, windows that are no three digits,
// any number of draws up to and past several rounds of the seed, held
// turns opened inside others, another seed set or the seed emptied
// between draws, and a fault that ends the holding early.
TEST_F(PubFRandom, HeldTurnsGiveTheDrawsAndTheSeedOfDrawsOneByOne)
{
    const std::vector<vx::String> seeds = {DigitSeed(100, "0123456789"), DigitSeed(211, "9081726354"),
                                           vx::String("-99") + DigitSeed(120, "1e9NaN"),
                                           DigitSeed(150, "12") + vx::String(" x+")};
    const vx::String other = DigitSeed(137, "31415926535");
    // A step between draws: what it does to the seed in force.
    enum Step
    {
        kDraw,
        kOpen,
        kClose,
        kReplace,
        kEmpty
    };
    const std::vector<std::vector<Step>> plans = {
        {kOpen, kClose},
        {kOpen, kDraw, kClose},
        {kOpen, kDraw, kDraw, kOpen, kDraw, kClose, kDraw, kClose, kDraw},
        {kOpen, kDraw, kReplace, kDraw, kDraw, kClose},
        {kOpen, kDraw, kReplace, kClose, kDraw},
        {kOpen, kDraw, kEmpty, kDraw, kReplace, kDraw, kClose},
        {kOpen, kDraw, kEmpty, kClose, kDraw},
        {kDraw, kOpen, kReplace, kClose, kDraw, kOpen, kDraw, kClose},
    };
    for (const vx::String& seed : seeds)
        for (const int32_t count : {1, 2, 99, seed.Length() - 1, seed.Length(), seed.Length() + 1,
                                    3 * seed.Length() + 2})
            for (size_t p = 0; p < plans.size(); ++p)
            {
                // The plan run twice: draws one by one, then with turns held.
                std::vector<float> values[2];
                vx::String left[2];
                for (int held = 0; held < 2; ++held)
                {
                    PubF::gRndSeed = vx::String(std::u16string(seed.View()));
                    std::vector<std::unique_ptr<PubF::HeldSeedTurns>> open;
                    PlayRandomValues(std::deque<float>(size_t(4 * count), 0.5f));
                    for (const Step step : plans[p])
                        switch (step)
                        {
                            case kDraw:
                                for (int32_t k = 0; k < count; ++k)
                                    values[held].push_back(PubF::Rnd());
                                break;
                            case kOpen:
                                if (held)
                                    open.push_back(std::make_unique<PubF::HeldSeedTurns>());
                                break;
                            case kClose:
                                if (held)
                                    open.pop_back();
                                break;
                            case kReplace: PubF::gRndSeed = vx::String(std::u16string(other.View())); break;
                            case kEmpty: PubF::gRndSeed = ""; break;
                        }
                    open.clear();
                    left[held] = PubF::gRndSeed;
                }
                ASSERT_EQ(values[1], values[0]) << U8(PubF::Left(seed, 5)) << " " << count << " plan " << p;
                ASSERT_EQ(U8(left[1]), U8(left[0])) << U8(PubF::Left(seed, 5)) << " " << count << " plan " << p;
            }

    // A fault inside: the seed is left turned by the draws made before it.
    const vx::String seed = DigitSeed(211, "27182818");
    PubF::gRndSeed = seed;
    try
    {
        const PubF::HeldSeedTurns held;
        for (int k = 0; k < 7; ++k)
            PubF::Rnd();
        throw std::runtime_error("fault");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(PubF::gRndSeed, PubF::Right(seed, 204) + PubF::Left(seed, 7));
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
