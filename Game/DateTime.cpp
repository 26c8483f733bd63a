// DateTime: conversions between ticks and the proleptic Gregorian
// calendar.
#include "Game/DateTime.h"

#include "Game/GameEngine.h"

namespace
{
bool IsLeap(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must already be 1 to 12, as it indexes the table unchecked; FromParts tests it first.
int32_t DaysInMonth(int32_t year, int32_t month)
{
    static const int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days from 0001-01-01 to the first of the month.
int64_t DaysBefore(int32_t year, int32_t month)
{
    // Only whole years before this one count: for 2001, y is 2000, giving 730000 + 500 - 20 + 5 =
    // 730485 days.
    const int64_t y = year - 1;
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int32_t m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    return days;
}
}

std::optional<DateTime> DateTime::FromParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                            int32_t second, int32_t millisecond)
{
    // The month is tested before the day, so that DaysInMonth never sees a month outside its
    // table.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return std::nullopt;
    const int64_t days = DaysBefore(year, month) + day - 1;
    const int64_t seconds = int64_t(hour) * 3600 + minute * 60 + second;
    return DateTime{days * kTicksPerDay + seconds * kTicksPerSecond + int64_t(millisecond) * 10000};
}

DateTime DateTime::Now() { return DateTime{GetGameEngine().localNowTicks()}; }

DateTime DateTime::UtcNow()
{
    const GameEngine& engine = GetGameEngine();
    // An engine table without an offset function counts as no offset, so UTC then equals local
    // time.
    return DateTime{engine.localNowTicks() - (engine.utcOffsetTicks ? engine.utcOffsetTicks() : 0)};
}

DateTime::CivilDate DateTime::Civil() const
{
    int64_t days = ticks / kTicksPerDay;
    // 400, 100, 4 and 1 year periods from 0001-01-01.
    const int64_t n400 = days / 146097;
    days %= 146097;
    // The last day of a 400 year period, day 146096, divides to 4 and would open a fifth century;
    // held at 3, it stays 31 December of year 400.
    int64_t n100 = days / 36524;
    if (n100 == 4)
        n100 = 3;
    days -= n100 * 36524;
    const int64_t n4 = days / 1461;
    days %= 1461;
    // Likewise day 1460 of a four year period, the leap year's last, would give 4.
    int64_t n1 = days / 365;
    if (n1 == 4)
        n1 = 3;
    days -= n1 * 365;
    CivilDate date{int32_t(n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1), 1, 0};
    // days counts from 0 here, so 31 leaves January and becomes 1 February.
    while (days >= DaysInMonth(date.year, date.month))
        days -= DaysInMonth(date.year, date.month++);
    date.day = int32_t(days) + 1;
    return date;
}
