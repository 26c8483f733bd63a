// MainF field hand-over: the race set-up writes every runner's entrant
// values into its hand-over text (RunV.gRacHORCheckStr, in the scrambled
// form of the game's records), and the race scene's start takes the
// entrants back from those texts. Values changed in memory between the
// set-up and the race (a memory editor's work) are thereby not raced, and
// a text that was changed no longer unscrambles.
//
// The plain text: the gate number, then one field per entrant array of the
// table below, each after the records' separator. Numbers in decimal
// (floats in their shortest exact form), flags as 0 or 1, texts in the
// game's UTF-8 digit form ("~" for a text that is unset). A text is
// scrambled with a key and start taken from the text itself, not drawn:
// a draw would turn a seeded race's random source, and with it every race
// run after its set-up.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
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
    if (fields.size() != kFieldCount + 1)
        return "holds " + std::to_string(fields.size()) + " fields, not " + std::to_string(kFieldCount + 1);
    if (fields[0] != std::to_string(g))
        return "is the text of another gate";
    size_t k = 1;
#define VX_HANDOVER_READ(type, name) \
    if (!Read(fields[k++], runner.name)) \
        return "holds no value of " #name;
    VX_HANDED_OVER(VX_HANDOVER_READ)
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
