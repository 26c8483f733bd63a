// WinHorseF's record of the player's own tournament races whose results
// the server took: for each, the player, the tournament, the stage and the
// place the player's horse finished in. It is kept in the store under a
// fixed key of its own, so that a stage whose race the player has run
// keeps its place, and its race is not run again, after the game starts
// anew. No message of the server says which races a player has run: the
// record is the game's own.
#include <algorithm>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/WinHorseF.h"

namespace
{
using W = WinHorseF;

// The record: two fillers, then the entries one after another, each of
// these fields in this order (a whole number within its bounds), each
// field followed by the separator. Reading and writing both go by it.
struct RunPlaceField
{
    int64_t W::RunPlace::*value;
    int64_t least, most;
};
const RunPlaceField kRunPlaceFields[] = {
    {&W::RunPlace::user, 0, std::numeric_limits<int64_t>::max()},
    {&W::RunPlace::tournament, 1, std::numeric_limits<int32_t>::max()},
    {&W::RunPlace::raceType, 1, 4},
    // A field of eight runners.
    {&W::RunPlace::place, 1, 8},
};
constexpr size_t kFillers = 2;
constexpr size_t kEntryFields = std::size(kRunPlaceFields);
// The schedule lists ten tournaments of four stages each: older entries
// name races no page shows any more.
constexpr size_t kMostRunPlaces = 40;

// A field as a number within its bounds: decimal digits only (a damaged
// field is no number, not the number its first digits make).
bool ReadField(std::u16string_view text, const RunPlaceField& field, W::RunPlace& entry)
{
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
        return false;
    int64_t value = 0;
    for (char16_t c : text)
        value = value * 10 + (c - u'0');
    if (value < field.least || value > field.most)
        return false;
    entry.*field.value = value;
    return true;
}

bool Storable(const W::RunPlace& entry)
{
    return std::all_of(std::begin(kRunPlaceFields), std::end(kRunPlaceFields), [&](const RunPlaceField& field) {
        return entry.*field.value >= field.least && entry.*field.value <= field.most;
    });
}

void KeepTheLatest()
{
    if (W::gRunPlaces.size() > kMostRunPlaces)
        W::gRunPlaces.erase(W::gRunPlaces.begin(), W::gRunPlaces.end() - long(kMostRunPlaces));
}
}

void WinHorseF::getRunPlaces()
{
    gRunPlaces.clear();
    const vx::String key(kRunPlaceKey);
    if (!HorseInfoF::StoreHasKey(key))
        return;
    const vx::String stored = HorseInfoF::StoreGetString(key);
    if (stored.Length() == 0)
        return;
    const vx::String plain = PubF::DecodeStr(stored);
    const std::u16string_view text = plain.View();
    const char16_t separator = PubF::gSep.View()[0];
    std::vector<std::u16string_view> fields;
    for (size_t start = 0, end; (end = text.find(separator, start)) != std::u16string_view::npos; start = end + 1)
        fields.push_back(text.substr(start, end - start));
    if (fields.size() < kFillers || text.back() != separator)
    {
        // Kept aside, where no later write can destroy it.
        HorseInfoF::SetAside(key, "The record of the tournament races run", "does not read back whole");
        return;
    }
    // Each entry stands alone: a damaged one is left out, the others kept.
    int32_t damaged = 0;
    for (size_t first = kFillers; first < fields.size(); first += kEntryFields)
    {
        RunPlace entry{};
        bool whole = first + kEntryFields <= fields.size();
        for (size_t f = 0; whole && f < kEntryFields; ++f)
            whole = ReadField(fields[first + f], kRunPlaceFields[f], entry);
        if (whole)
            gRunPlaces.push_back(entry);
        else
            ++damaged;
    }
    KeepTheLatest();
    if (damaged > 0)
        HorseInfoF::NoteStoreDamage("The record of the tournament races run has " + std::to_string(damaged) +
                                    " damaged entries; they were left out");
}

void WinHorseF::SaveRunPlaces()
{
    const std::u16string_view separator = PubF::gSep.View();
    std::u16string line;
    for (size_t f = 0; f < kFillers; ++f)
    {
        line += PubF::RndShortStrNo().View();
        line += separator;
    }
    for (const RunPlace& run : gRunPlaces)
        for (const RunPlaceField& field : kRunPlaceFields)
        {
            line += PubF::CStr(run.*field.value).View();
            line += separator;
        }
    HorseInfoF::StoreSetString(vx::String(kRunPlaceKey), PubF::EncodeStr(vx::String(std::move(line))));
    HorseInfoF::DataSave();
}

int32_t WinHorseF::getRunPlace(int32_t n, int32_t lRaceType)
{
    if (!gWHSNo || n < 1 || n >= gWHSNo->Length())
        return 0;
    for (const RunPlace& run : gRunPlaces)
        if (run.user == HorseInfoF::gUserID && run.tournament == (*gWHSNo)[n] && run.raceType == lRaceType)
            return int32_t(run.place);
    return 0;
}

void WinHorseF::NoteRunPlace(int32_t lPlace)
{
    const int32_t k = gSelectWinHorse;
    if (lPlace < 1 || !gWHSNo || k < 1 || k >= gWHSNo->Length())
        return;
    const RunPlace noted{HorseInfoF::gUserID, (*gWHSNo)[k], gSelectRaceType, lPlace};
    if (!Storable(noted))
        return;
    // Taken from the store first: it, not what this process read before,
    // is the record.
    getRunPlaces();
    const auto same = std::find_if(gRunPlaces.begin(), gRunPlaces.end(), [&](const RunPlace& run) {
        return run.user == noted.user && run.tournament == noted.tournament && run.raceType == noted.raceType;
    });
    if (same != gRunPlaces.end())
        same->place = noted.place;
    else
        gRunPlaces.push_back(noted);
    KeepTheLatest();
    SaveRunPlaces();
}
