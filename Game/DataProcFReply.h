// Reply layouts of DataProcF's parsers: a table row per reply position
// names its field and how it is read, so that each layout is written once
// and read by one loop. Shared by the DataProcF sources only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>

#include "Game/DataProcF.h"
#include "Game/HorseInfoF.h"
#include "Game/TxtF.h"
#include "Runtime/Utilities/LogAssert.h"

namespace dataprocf
{
// A reply position and where it goes: 'L' a 64-bit number, 'I' a 32-bit
// number, 'T' a text as sent, 'N' a name in UTF-8 digit form, 'M' a count
// of minutes from now kept as a date text.
struct Position
{
    int32_t pos;
    char kind;
    int64_t* wide;
    int32_t* narrow;
    vx::String* text;
};
constexpr Position L(int32_t p, int64_t& v) { return {p, 'L', &v, nullptr, nullptr}; }
constexpr Position I(int32_t p, int32_t& v) { return {p, 'I', nullptr, &v, nullptr}; }
constexpr Position T(int32_t p, vx::String& v) { return {p, 'T', nullptr, nullptr, &v}; }
constexpr Position N(int32_t p, vx::String& v) { return {p, 'N', nullptr, nullptr, &v}; }
constexpr Position M(int32_t p, vx::String& v) { return {p, 'M', nullptr, nullptr, &v}; }

// Reads every position of the table from PubF.gArr, from offset on.
template <size_t Count>
void Apply(const Position (&table)[Count], int32_t offset = 0)
{
    for (const Position& p : table)
    {
        const int32_t at = p.pos + offset;
        switch (p.kind)
        {
            case 'L': *p.wide = DataProcF::FieldLong(at); break;
            case 'I': *p.narrow = DataProcF::FieldInt(at); break;
            case 'T': *p.text = DataProcF::FieldText(at); break;
            case 'N': *p.text = DataProcF::FieldName(at); break;
            case 'M': *p.text = DataProcF::FieldMinutes(at); break;
        }
    }
}

using H = HorseInfoF;

// The sixteen career totals, owner side then jockey side.
inline int64_t* const kCareerTotals[] = {&H::gUserINT,    &H::gUserG1,      &H::gUserG2,     &H::gUserG3,
                                         &H::gUserFirst,  &H::gUserSecond,  &H::gUserThird,  &H::gUserLost,
                                         &H::gUserJINT,   &H::gUserJG1,     &H::gUserJG2,    &H::gUserJG3,
                                         &H::gUserJFirst, &H::gUserJSecond, &H::gUserJThird, &H::gUserJLost};

// The sixteen championship counters in the same order.
inline int32_t* const kChampCounters[] = {
    &H::gUserChampINT,  &H::gUserChampG1,     &H::gUserChampG2,     &H::gUserChampG3,
    &H::gUserChampFirst, &H::gUserChampSecond, &H::gUserChampThird, &H::gUserChampLost,
    &H::gUserChampJINT, &H::gUserChampJG1,    &H::gUserChampJG2,    &H::gUserChampJG3,
    &H::gUserChampJFirst, &H::gUserChampJSecond, &H::gUserChampJThird, &H::gUserChampJLost};

// Totals above 999999 become 999999; the others stay.
inline void ClampCareerTotals()
{
    for (int64_t* total : kCareerTotals)
        if (*total > 999999)
            *total = 999999;
}

// Saves the per-race best-time records marked as changed (jockey side,
// then owner side) and clears their marks.
inline void SaveMarkedRaceRecords()
{
    for (int32_t i = 1; i < H::gUserJRaceTime->Length() && i < H::gUserJRaceTimeUpdate->Length(); ++i)
        if ((*H::gUserJRaceTimeUpdate)[i] == 1)
        {
            (*H::gUserJRaceTimeUpdate)[i] = 0;
            H::SaveUserJRecord(i, false);
        }
    for (int32_t i = 1; i < H::gUserRaceTime->Length() && i < H::gUserRaceTimeUpdate->Length(); ++i)
        if ((*H::gUserRaceTimeUpdate)[i] == 1)
        {
            (*H::gUserRaceTimeUpdate)[i] = 0;
            H::SaveUserRecord(i, false);
        }
}

inline bool Is(const vx::String& text, const char* value) { return text == vx::String(value); }

// The refusal codes that every account and horse message knows: a blocked
// account and a system error.
inline void ShowRefusal(const vx::String& code)
{
    if (Is(code, "B"))
        DataProcF::ShowMessage(TxtF::MSG_AccountBlock);
    else if (Is(code, "1"))
        DataProcF::ShowMessage(TxtF::MSG_SystemError);
}

// A failed exchange of a parser that shows the plain failure text.
inline void ShowDisconnect(bool logTimeOut)
{
    if (logTimeOut)
        LogString("Connecting Time out");
    DataProcF::ShowMessage(TxtF::MSG_Disconnect);
}

// Whether every listed field of PubF.gArr is a number.
inline bool NumbersAt(std::initializer_list<int32_t> positions)
{
    return std::all_of(positions.begin(), positions.end(), [](int32_t i) { return DataProcF::FieldIsNumber(i); });
}

// The position after a dated-event list whose count is at p, without
// reading the list (64 bits: a count of any size).
inline int64_t AfterEventList(int32_t p)
{
    const int64_t n = std::clamp<int64_t>(DataProcF::FieldLong(p), 0, int64_t(1) << 40);
    return int64_t(p) + 1 + 5 * n;
}

// A horse of the server's form, 32 fields from start, whose number fields
// a kept horse cannot do without are numbers.
inline bool HorseComplete(int64_t start)
{
    static const int32_t kHorseNumbers[] = {1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 28};
    if (start < 0 || start + 32 > PubF::gArr->Count())
        return false;
    return std::all_of(std::begin(kHorseNumbers), std::end(kHorseNumbers),
                       [start](int32_t offset) { return DataProcF::FieldIsNumber(int32_t(start) + offset); });
}

// A credit amount of a reply held within what any account could hold, so
// that adding it to the credits cannot overflow.
inline int64_t CreditAmount(int64_t amount)
{
    constexpr int64_t kLimit = 1000000000000000LL;
    return std::clamp(amount, -kLimit, kLimit);
}

// The social posting's second credit time: the first plus 100, held within
// 32 bits.
inline int32_t PlusHundred(int32_t value)
{
    return int32_t(std::min<int64_t>(int64_t(value) + 100, std::numeric_limits<int32_t>::max()));
}
}
