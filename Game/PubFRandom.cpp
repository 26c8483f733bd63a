// PubF random source: the engine's random value, or while a server-sent
// seed of 100 or more digits is set, three digits of the seed at a time
// so that every device of an online race draws the same values.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "Game/GameEngine.h"
#include "Game/PubF.h"

namespace
{
// The largest float below 1. The engine's Random.value can return exactly
// 1.0, and Int(Rnd() * n) + 1 would then pick n + 1, one past every table
// the game indexes with it.
constexpr float kBelowOne = 0.99999994f;

bool IsSeedDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }
int32_t SeedDigit(char16_t unit) { return int32_t(unit - u'0'); }
// Whether the seed opens with three digits, whose Val is their number.
bool OpensWithThreeDigits(std::u16string_view seed)
{
    return seed.size() >= 3 && IsSeedDigit(seed[0]) && IsSeedDigit(seed[1]) && IsSeedDigit(seed[2]);
}

// A seed window that is not three digits (a seed damaged on its way in)
// still gives a draw inside the seeded range, 0.001 to 0.999: Val would
// read "-99" as a negative draw, "1e9" as a huge one and "NaN" as NaN,
// and every pick made of them would fall outside its table.
float SeedWindow(double value)
{
    const float v = float(value);
    if (!(v >= 1.0f))
        return 1.0f;
    return v > 999.0f ? 999.0f : v;
}

// The turns held back while a HeldSeedTurns is alive: the seed they are
// of (kept, so that no other text can take its place unnoticed) and how
// many draws it has given since.
struct HeldTurns
{
    int32_t depth = 0;
    vx::Ref<vx::StringObject> seed;
    size_t turns = 0;
};

HeldTurns& Held()
{
    static HeldTurns held;
    return held;
}

// The turns held for the seed in force, given to it as one text; turns
// held for a seed no longer in force are gone with it, as that seed would
// have been turned and then replaced.
void ApplyHeldTurns(HeldTurns& held)
{
    if (held.seed && held.seed.Get() == PubF::gRndSeed.Object().Get() && held.turns % held.seed->Units().size() != 0)
    {
        const std::u16string_view seed = PubF::gRndSeed.View();
        const size_t turns = held.turns % seed.size();
        std::u16string turned;
        turned.reserve(seed.size());
        turned.append(seed.substr(turns)).append(seed.substr(0, turns));
        PubF::gRndSeed = vx::String(std::move(turned));
    }
    held.seed = nullptr;
    held.turns = 0;
}

// A seeded draw while turns are held: the window the seed in force opens
// with once turned by the turns held, and one more turn held.
float HeldDraw(HeldTurns& held)
{
    if (held.seed.Get() != PubF::gRndSeed.Object().Get())
    {
        held.seed = PubF::gRndSeed.Object();
        held.turns = 0;
    }
    const std::u16string_view seed = PubF::gRndSeed.View();
    const size_t n = seed.size(), at = held.turns % n;
    const char16_t units[3] = {seed[at], seed[(at + 1) % n], seed[(at + 2) % n]};
    const std::u16string_view head(units, 3);
    const double window = OpensWithThreeDigits(head)
                              ? double(SeedDigit(units[0]) * 100 + SeedDigit(units[1]) * 10 + SeedDigit(units[2]))
                              : PubF::Val(vx::String(std::u16string(head)));
    held.turns = at + 1;
    return SeedWindow(window) / 1000.0f;
}
}

PubF::HeldSeedTurns::HeldSeedTurns() { ++Held().depth; }

PubF::HeldSeedTurns::~HeldSeedTurns()
{
    HeldTurns& held = Held();
    if (--held.depth == 0)
        ApplyHeldTurns(held);
}

float PubF::Rnd()
{
    if (Len(gRndSeed) > 99)
    {
        if (HeldTurns& held = Held(); held.depth > 0)
            return HeldDraw(held);
        // The window the seed opens with, then the seed turned by one unit
        // (the seeded races draw on every speed round).
        const std::u16string_view seed = gRndSeed.View();
        const double window = OpensWithThreeDigits(seed)
                                  ? double(SeedDigit(seed[0]) * 100 + SeedDigit(seed[1]) * 10 + SeedDigit(seed[2]))
                                  : Val(Left(gRndSeed, 3));
        const float v = SeedWindow(window);
        if (std::u16string* const units = gRndSeed.UnitsIfOnlyHolder())
        {
            // Nobody else holds the seed's text: it is turned where it is.
            std::rotate(units->begin(), units->begin() + 1, units->end());
            return v / 1000.0f;
        }
        std::u16string turned;
        turned.reserve(seed.size());
        turned.append(seed.substr(1)).push_back(seed[0]);
        gRndSeed = vx::String(std::move(turned));
        return v / 1000.0f;
    }
    const float r = GetGameEngine().randomValue();
    return r >= 0.0f ? std::min(r, kBelowOne) : 0.0f;
}

int32_t PubF::RndPick(int32_t n) { return int32_t(Int(Rnd() * float(n)) + 1.0f); }

vx::String PubF::RndChars(const char* charset, int32_t setSize, int32_t count)
{
    std::u16string text;
    for (int32_t i = 0; i < count; ++i)
        text += char16_t(charset[RndPick(setSize) - 1]);
    return vx::String(std::move(text));
}

vx::String PubF::RndKey(int32_t lLen)
{
    return RndChars("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz12345678901", 62, lLen);
}

namespace
{
const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1";
}

vx::String PubF::RndStrNo()
{
    const int32_t length = RndPick(17) + 2;
    return RndChars(kLetters, 52, length);
}

vx::String PubF::RndShortStrNo()
{
    const int32_t length = RndPick(3) + 1;
    return RndChars(kLetters, 52, length);
}
