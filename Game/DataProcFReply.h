// Reply layouts of DataProcF's parsers: a table row per reply position
// names its field and how it is read, so that each layout is written once
// and read by one loop. Shared by the DataProcF sources only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <type_traits>

#include "Game/DataProcF.h"
#include "Game/HorseInfoF.h"
#include "Game/RaceListF.h"
#include "Game/Messages/MessageLayout.h"
#include "Game/TxtF.h"
#include "Game/UserInfoF.h"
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

// The player's cup championship record, both sides: counts, score and
// record text (Apply it from the record's first field).
inline const Position kCupRecord[] = {
    I(messages::CupRecord::kINT, H::gUserCupChampINT),
    I(messages::CupRecord::kG1, H::gUserCupChampG1),
    I(messages::CupRecord::kG2, H::gUserCupChampG2),
    I(messages::CupRecord::kG3, H::gUserCupChampG3),
    I(messages::CupRecord::kScore, H::gUserCupChampCurTotal),
    T(messages::CupRecord::kRecord, H::gUserCupChampStr),
    I(messages::CupRecord::kJockeySide + messages::CupRecord::kINT, H::gUserCupChampJINT),
    I(messages::CupRecord::kJockeySide + messages::CupRecord::kG1, H::gUserCupChampJG1),
    I(messages::CupRecord::kJockeySide + messages::CupRecord::kG2, H::gUserCupChampJG2),
    I(messages::CupRecord::kJockeySide + messages::CupRecord::kG3, H::gUserCupChampJG3),
    I(messages::CupRecord::kJockeySide + messages::CupRecord::kScore, H::gUserCupChampCurJTotal),
    T(messages::CupRecord::kJockeySide + messages::CupRecord::kRecord, H::gUserCupChampJStr)};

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

// The sixteen career totals or championship counters read from the fields
// from first on, in their order.
inline void ReadCareerTotals(int32_t first)
{
    for (int32_t k = 0; k < messages::kCareerTotals; ++k)
        *kCareerTotals[k] = DataProcF::FieldLong(first + k);
}
inline void ReadChampCounters(int32_t first)
{
    for (int32_t k = 0; k < messages::kChampCounters; ++k)
        *kChampCounters[k] = DataProcF::FieldInt(first + k);
}

// The eight runners of a race card from the fields from first on: their
// user ids and online horse strings into the race list's online arrays.
inline void ReadRunners(int32_t first)
{
    using Runner = messages::RunnerPair;
    for (int32_t k = 1, at = first; k <= Runner::kRunners; ++k, at += Runner::kFields)
    {
        (*RaceListF::gOnlineUserID)[k] = DataProcF::FieldLong(at + Runner::kUserId);
        (*RaceListF::gOnlineHorseStr)[k] = PubF::EncodeStr(DataProcF::FieldText(at + Runner::kHorse));
    }
}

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

// Whether a race seed of a reply can be taken. One of 100 characters or
// more steers every random draw of the race, three digits at a time, so
// it must hold digits and nothing else; a shorter one (none included)
// steers nothing: the race is run on the unseeded random source.
inline bool RaceSeed(const vx::String& text)
{
    const std::u16string_view seed = text.View();
    return PubF::Len(text) < 100 ||
           std::all_of(seed.begin(), seed.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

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

// A horse of the server's form from start on, whose number fields a kept
// horse cannot do without are numbers.
inline bool HorseComplete(int64_t start)
{
    using F = messages::HorseForm;
    static const int32_t kHorseNumbers[] = {
        F::kGrade,        F::kPoint,     F::kAge,          F::kWeight,   F::kBaseWeight1, F::kBaseWeight2,
        F::kStarting,     F::kTurnRound, F::kControl,      F::kBaseMaxSpeed, F::kMaxSpeed, F::kBaseTopPower,
        F::kTopPower,     F::kDistance,  F::kMinDistance,  F::kMaxDistance, F::kRunningMethod,
        F::kRunningPosition, F::kTableNo};
    if (start < 0 || start + F::kFields > PubF::gArr->Count())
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

// A 64-bit field position as a reply field index: beyond 32 bits it is
// past every reply's end.
inline int32_t FieldAt(int64_t position)
{
    return position > std::numeric_limits<int32_t>::max() ? -1 : int32_t(position);
}

// Stores the first count columns of a table's row, read from the fields
// from first on, into slot; a column too short for the slot is left alone.
inline void StoreColumns(const UserInfoF::Table& table, int32_t count, int32_t slot, int64_t first)
{
    for (int32_t c = 0; c < count && c < table.count; ++c)
    {
        const UserInfoF::Column& column = table.columns[c];
        const int32_t at = FieldAt(first + c);
        if (column.wide != nullptr)
        {
            if (*column.wide && slot >= 0 && slot < (*column.wide)->Length())
                (**column.wide)[slot] = DataProcF::FieldLong(at);
        }
        else if (column.narrow != nullptr)
        {
            if (*column.narrow && slot >= 0 && slot < (*column.narrow)->Length())
                (**column.narrow)[slot] = DataProcF::FieldInt(at);
        }
        else if (*column.text && slot >= 0 && slot < (*column.text)->Length())
            (**column.text)[slot] = column.kind == 'N' ? DataProcF::FieldName(at) : DataProcF::FieldText(at);
    }
}

// A sum that wraps as the game's integer arithmetic does, of the width of
// T, instead of overflowing.
template <class T>
T WrapSum(std::initializer_list<T> values)
{
    using Unsigned = std::make_unsigned_t<T>;
    Unsigned sum = 0;
    for (T value : values)
        sum += Unsigned(value);
    return T(sum);
}
}
