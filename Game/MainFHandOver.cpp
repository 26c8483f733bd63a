// MainF field hand-over: the race set-up writes every runner's entrant
// values into its hand-over text (RunV.gRacHORCheckStr, in the scrambled
// form of the game's records), and the race scene's start takes the
// entrants back from those texts. Values changed in memory between the
// set-up and the race (a memory editor's work) are thereby not raced, and
// a text that was changed no longer reads as one.
//
// The plain text: the gate number, then one field per entrant array of the
// table below, each after the records' separator, then the text's digest.
// Numbers in decimal (floats in their shortest exact form), flags as 0 or
// 1, texts in the game's UTF-8 digit form ("~" for a text that is unset).
// A text is scrambled with a key and start taken from the text itself, not
// drawn: a draw would turn a seeded race's random source, and with it every
// race run after its set-up.
//
// Reading checks every number against the range the set-up's own values
// keep to (kRanges), so that no text, however made, gives the race a
// value its sums were not made for; and the digest, 64 bits of the plain
// text before it, so that a changed text does not read as valid: the
// scramble's code sum alone passes any change that raises one character
// and lowers another by as much. The texts live in memory between two
// steps of one race and are neither stored nor sent, so the digest could
// be added without a change of any stored or exchanged form.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Game/MainF.h"
#include "Game/MainFSupport.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
using mainf::At;

// Every value the set-up leaves for a runner and the race reads from it:
// the entrants, the computer rider's plan and the top power the race
// starts from.
#define VX_HANDED_OVER(ROW) VX_RUNV_ENTRANTS(ROW) VX_RUNV_RIDING_PLAN(ROW) ROW(int32_t, gRacRunTopPower)

constexpr char kSeparator = '\x1F';
constexpr std::string_view kUnsetText = "~";

#define VX_HANDOVER_COUNT(type, name) +1
constexpr size_t kFieldCount = 0 VX_HANDED_OVER(VX_HANDOVER_COUNT);

// One runner's values read from its text, before any is stored.
struct HandedOver
{
#define VX_HANDOVER_MEMBER(type, name) type name{};
    VX_HANDED_OVER(VX_HANDOVER_MEMBER)
};

// The values the set-up gives each number (MainFSetup.cpp, MainFComputer.cpp
// and RunF's computer horse): a stable's and another player's horse held to
// its record's ranges (HorseInfoF::HeldHorseValue), with the bonuses and
// the handicap's cut added; the computer tables' horses and jockeys with
// the single-player tuning (at most -10 speed, -30 or +20 top power); the
// set-up's own draws. Identifiers are only compared: any value is one.
struct Range
{
    std::string_view name;
    double low, high;
};
constexpr double kAnyId = 1e19;
constexpr Range kRanges[] = {
    {"gRacUserID", -kAnyId, kAnyId},
    {"gRacUserJockeyID", -kAnyId, kAnyId},
    {"gRacHORID", -kAnyId, kAnyId},
    // The jockey table's grades 2 to 5 and ratings 0 to 2; grade and
    // ratings 1 when the player rides; 0 for a jockey the table lacks.
    {"gRacUserJockeyGrade", 0, 5},
    {"gRacUserJockeyRM1", 0, 2},
    {"gRacUserJockeyRM2", 0, 2},
    {"gRacUserJockeyRM3", 0, 2},
    {"gRacUserJockeyRM4", 0, 2},
    // The race table's classes.
    {"gRacHORClass", 0, 9},
    {"gRacHORGrade", 3, 6},
    {"gRacHORPoint", 0, 9999},
    {"gRacHORWT", 116, 135},
    {"gRacHORRunningMethod", 1, 4},
    {"gRacHORRMPos", 1, 99},
    {"gRacHORFoot", 0, 1},
    {"gRacHORBlueFire", 0, 1},
    {"gRacHORDistance", 1000, 2400},
    {"gRacHORMinDistance", 0, 2400},
    {"gRacHORMaxDistance", 0, 2400},
    // 0 to 990 and a bonus of -990 to 2; the tables' 975 to 989 tuned.
    {"gRacHORMaxSpeed", -990, 992},
    {"gRacHORBMaxSpeed", 0, 992},
    // 0 to 382, a bonus of -382 to 50 and the handicap's cut of 10; the
    // tables' 310 to 372 tuned, the drawn horse's 280 to 399.
    {"gRacHORTopPower", -392, 432},
    {"gRacHORBTopPower", 0, 399},
    {"gRacRunTopPower", -392, 432},
    // The stamina of the race's distance, 0 for a distance without one.
    {"gRacHORMaxPower", 0, 265000},
    {"gRacHORAge", 0, 99},
    {"gRacHORWeight", 0, 9999},
    {"gRacHORBWeight1", 0, 9999},
    {"gRacHORBWeight2", 0, 9999},
    {"gRacHORNoofRace", 0, 9999},
    {"gRacHORG1", 0, 99999},
    {"gRacHORG2", 0, 99999},
    {"gRacHORG3", 0, 99999},
    {"gRacHORStarting", 0, 100},
    {"gRacHORControl", 0, 100},
    {"gRacHORTurnRound", 0, 100},
    {"gRacHORBoomLR", 0, 100},
    {"gRacHORAcceptHit", 0, 100},
    {"gRacHORGreen", 0, 3},
    {"gRacHORDirt", 0, 3},
    {"gRacHORRain", 0, 3},
    {"gRacHORHR", 1, 12},
    {"gRacHORHair", 1, 6},
    {"gRacHORHA", 0, 5},
    {"gRacHORHB", 0, 5},
    {"gRacHORHC", 0, 5},
    {"gRacHORHD", 0, 5},
    {"gRacHORChance", 1, 5},
    {"gRacUserBodyStyle", -mainf::kSilkLimit, mainf::kSilkLimit},
    {"gRacUserBodyColour0", -mainf::kSilkLimit, mainf::kSilkLimit},
    {"gRacUserBodyColour1", -mainf::kSilkLimit, mainf::kSilkLimit},
    {"gRacUserBodyColour2", -mainf::kSilkLimit, mainf::kSilkLimit},
    {"gRacUserCapStyle", -mainf::kSilkLimit, mainf::kSilkLimit},
    {"gRacUserCapColour0", -mainf::kSilkLimit, mainf::kSilkLimit},
    {"gRacUserCapColour1", -mainf::kSilkLimit, mainf::kSilkLimit},
    {"gRacUserCapColour2", -mainf::kSilkLimit, mainf::kSilkLimit},
    {"gRacUserSleeveStyle", -mainf::kSilkLimit, mainf::kSilkLimit},
    {"gRacUserSleeveColour0", -mainf::kSilkLimit, mainf::kSilkLimit},
    {"gRacUserSleeveColour1", -mainf::kSilkLimit, mainf::kSilkLimit},
    {"gRacUserSleeveColour2", -mainf::kSilkLimit, mainf::kSilkLimit},
    // The set-up plans nothing (0); a plan is a place in the field, a lane
    // band or a whip count.
    {"gRacRunFirst400Pos", 0, 8},
    {"gRacRunLast800Pos", 0, 8},
    {"gRacRunTRPos", 0, 8},
    {"gRacRunLast400Click", 0, 8},
    {"gRacRunLast300Click", 0, 8},
    {"gRacRunLast200Click", 0, 8},
    {"gRacRunLast100Click", 0, 8},
};

constexpr const Range* RangeOf(std::string_view name)
{
    for (const Range& range : kRanges)
        if (range.name == name)
            return &range;
    return nullptr;
}

// Every number handed over has its range.
#define VX_HANDOVER_RANGED(type, name) \
    static_assert(!std::is_arithmetic_v<type> || std::is_same_v<type, bool> || RangeOf(#name) != nullptr, \
                  #name " has no range");
VX_HANDED_OVER(VX_HANDOVER_RANGED)

template <class T>
bool InRange(std::string_view name, T value)
{
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
    {
        const Range* range = RangeOf(name);
        // Compared in double: NaN is in no range.
        return double(value) >= range->low && double(value) <= range->high;
    }
    return true;
}

// 64 bits of the plain text (FNV-1a), in 16 hexadecimal digits.
std::string DigestOf(std::string_view plain)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : plain)
        hash = (hash ^ c) * 1099511628211ull;
    char digits[17];
    for (int i = 15; i >= 0; --i, hash >>= 4)
        digits[i] = "0123456789abcdef"[hash & 15];
    return std::string(digits, 16);
}

template <class T>
std::string FieldOf(T value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}
std::string FieldOf(bool value) { return value ? "1" : "0"; }
std::string FieldOf(const vx::String& value)
{
    return value.IsNull() ? std::string(kUnsetText) : PubF::gStrToUTF8(value).ToUTF8();
}

// Each reading takes the whole field or fails.
template <class T>
bool Read(std::string_view field, T& value)
{
    const char* end = field.data() + field.size();
    const auto [ptr, error] = std::from_chars(field.data(), end, value);
    return error == std::errc() && ptr == end && !field.empty();
}
bool Read(std::string_view field, bool& value)
{
    value = field == "1";
    return field == "1" || field == "0";
}
bool Read(std::string_view field, vx::String& value)
{
    if (field == kUnsetText)
    {
        value = vx::String();
        return true;
    }
    const vx::String digits(std::string(field).c_str());
    value = PubF::gUTF8ToStr(digits);
    // Only the digit form of a text is taken: anything else would read as
    // a text the writer never wrote.
    return PubF::gStrToUTF8(value).ToUTF8() == field;
}

// The scramble's key (1 to 50) and start (1 to 60) from the text's bytes.
vx::String Scrambled(const std::string& plain)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : plain)
        hash = (hash ^ c) * 16777619u;
    const vx::String text(plain.c_str(), plain.size());
    return PubF::EncodeWith(text, int32_t(hash % 50) + 1, int32_t(hash / 50 % 60) + 1);
}

std::vector<std::string_view> Split(std::string_view text)
{
    std::vector<std::string_view> fields;
    size_t from = 0;
    for (size_t at = text.find(kSeparator); at != std::string_view::npos; at = text.find(kSeparator, from))
    {
        fields.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    fields.push_back(text.substr(from));
    return fields;
}

// Gate g's values from its text; what is wrong with the text, else "".
std::string ReadGate(int32_t g, HandedOver& runner)
{
    const vx::String& text = At(RunV::gRacHORCheckStr, g);
    if (text.Length() == 0)
        return "is missing";
    const std::string plain = PubF::DecodeStr(text).ToUTF8();
    if (plain.empty())
        return "does not unscramble (it was changed)";
    const std::vector<std::string_view> fields = Split(plain);
    if (fields.size() != kFieldCount + 2)
        return "holds " + std::to_string(fields.size()) + " fields, not " + std::to_string(kFieldCount + 2);
    if (fields[0] != std::to_string(g))
        return "is the text of another gate";
    size_t k = 1;
#define VX_HANDOVER_READ(type, name) \
    if (!Read(fields[k++], runner.name)) \
        return "holds no value of " #name; \
    if (!InRange(#name, runner.name)) \
        return "holds " #name " " + std::string(fields[k - 1]) + ", outside what the set-up gives";
    VX_HANDED_OVER(VX_HANDOVER_READ)
    const std::string_view body(plain.data(), plain.size() - fields.back().size() - 1);
    if (fields.back() != DigestOf(body))
        return "does not match its digest (it was changed)";
    return "";
}
}  // namespace

void MainF::setRacingHorseToCheckStr()
{
    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
    {
        std::string plain = std::to_string(g);
#define VX_HANDOVER_WRITE(type, name) (plain += kSeparator) += FieldOf(At(RunV::name, g));
        VX_HANDED_OVER(VX_HANDOVER_WRITE)
        (plain += kSeparator) += DigestOf(plain);
        At(RunV::gRacHORCheckStr, g) = Scrambled(plain);
    }
}

bool MainF::getRacingHorseFromCheckStr()
{
    std::vector<HandedOver> field(size_t(std::max(RunV::gNoofRacingHorse, 0)) + 1);
    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
    {
        const std::string fault = ReadGate(g, field[size_t(g)]);
        if (!fault.empty())
        {
            ErrorString("The race field was not taken over: the hand-over text of gate " + std::to_string(g) + " " +
                        fault);
            return false;
        }
    }
    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
    {
#define VX_HANDOVER_STORE(type, name) At(RunV::name, g) = field[size_t(g)].name;
        VX_HANDED_OVER(VX_HANDOVER_STORE)
    }
    return true;
}

void MainF::ClearRacingHorseCheckStr()
{
    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
        At(RunV::gRacHORCheckStr, g) = "";
}
