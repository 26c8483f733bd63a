// DateTime's calendar (the proleptic Gregorian one), its clock, its text
// and its script registration.
#include "Platform/ScriptRuntime/DateTime.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace vx
{
namespace
{
// Days from 1 January of year 1 to the date (the civil-calendar count
// shifted to start in March, so leap days come last in a year).
int64_t DaysFromCivilDate(int64_t year, int month, int day)
{
    // January and February count as months 10 and 11 of the year before. FromParts admits year 1
    // at the earliest, so the shifted year is never negative and plain division finds the era.
    year -= month <= 2;
    const int64_t era = year / 400;
    const int64_t yearOfEra = year - era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 0, 31, 61 and
    // so on. 1 January of year 1 has m = 10, giving 306, which the final subtraction turns into
    // day 0.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 306: days from 1 March of year 0 to 1 January of year 1.
    return era * 146097 + dayOfEra - 306;
}

// Undoes DaysFromCivilDate through the same March-based year. Day 0 becomes 306, which gives
// shifted month 10 of year 0, day 1, and so 1 January of year 1.
void CivilDateFromDays(int64_t days, int& year, int& month, int& day)
{
    days += 306;
    const int64_t era = days / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on an era's last day:
    // 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    year = int(yearOfEra + era * 400 + (month <= 2));
}
}

std::optional<DateTime> DateTime::FromParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                            int32_t second, int32_t millisecond)
{
    static const int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    // The month is tested before it indexes the table. February's entry is 29, so common years are
    // refused separately: 29 February passes in 2000 but not in 1900.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > kDaysInMonth[month - 1] ||
        (month == 2 && day == 29 && !leap) || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59 || millisecond < 0 || millisecond > 999)
        return std::nullopt;
    DateTime result;
    result.ticks = DaysFromCivilDate(year, month, day) * kTicksPerDay +
                   ((int64_t(hour) * 60 + minute) * 60 + second) * kTicksPerSecond + int64_t(millisecond) * 10000;
    return result;
}

int64_t DateTime::SystemLocalNowTicks()
{
    using namespace std::chrono;
    // One reading serves both the ticks and the offset lookup, so the two belong to the same
    // moment.
    const auto now = system_clock::now();
    // Ticks from 0001-01-01 to 1970-01-01.
    constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
    const int64_t unixTicks = duration_cast<microseconds>(now.time_since_epoch()).count() * 10;
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    return kUnixEpochTicks + unixTicks + int64_t(local.tm_gmtoff) * kTicksPerSecond;
}

int64_t DateTime::SystemUtcOffsetTicks()
{
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    return int64_t(local.tm_gmtoff) * kTicksPerSecond;
}

namespace
{
// Relaxed order publishes only the pointer values; memory that a clock function reads needs its
// own synchronisation.
std::atomic<DateTime::ClockFunction> gLocalNowTicks{nullptr};
std::atomic<DateTime::ClockFunction> gUtcOffsetTicks{nullptr};
}

void DateTime::SetClock(ClockFunction localNowTicks, ClockFunction utcOffsetTicks)
{
    gLocalNowTicks.store(localNowTicks, std::memory_order_relaxed);
    gUtcOffsetTicks.store(utcOffsetTicks, std::memory_order_relaxed);
}

DateTime DateTime::Now()
{
    // Loaded once, so the null test and the call use the same pointer even if SetClock runs in
    // between.
    const ClockFunction clock = gLocalNowTicks.load(std::memory_order_relaxed);
    return DateTime{clock != nullptr ? clock() : SystemLocalNowTicks()};
}

DateTime DateTime::UtcNow()
{
    const ClockFunction clock = gLocalNowTicks.load(std::memory_order_relaxed);
    // Without an installed clock the machine's offset applies, even if an offset function was
    // installed alone.
    if (clock == nullptr)
        return DateTime{SystemLocalNowTicks() - SystemUtcOffsetTicks()};
    const ClockFunction offset = gUtcOffsetTicks.load(std::memory_order_relaxed);
    return DateTime{clock() - (offset != nullptr ? offset() : 0)};
}

DateTime DateTime::AddSeconds(int64_t seconds) const
{
    DateTime result;
    // The first count of seconds longer than the whole range, 315537897600. Anything that large is
    // clamped before multiplying; below it, the product plus a valid tick count stays under 6.4e18
    // and fits in 64 bits.
    const int64_t limit = kMaxTicks / kTicksPerSecond + 1;
    if (seconds >= limit)
        result.ticks = kMaxTicks;
    else if (seconds <= -limit)
        result.ticks = 0;
    else
    {
        const int64_t moved = ticks + seconds * kTicksPerSecond;
        result.ticks = moved < 0 ? 0 : (moved > kMaxTicks ? kMaxTicks : moved);
    }
    return result;
}

int32_t DateTime::Year() const
{
    int year, month, day;
    CivilDateFromDays(ticks / kTicksPerDay, year, month, day);
    return year;
}

int32_t DateTime::Month() const
{
    int year, month, day;
    CivilDateFromDays(ticks / kTicksPerDay, year, month, day);
    return month;
}

int32_t DateTime::Day() const
{
    int year, month, day;
    CivilDateFromDays(ticks / kTicksPerDay, year, month, day);
    return day;
}

std::string DateTime::ToString() const
{
    int year, month, day;
    // One conversion yields all three parts, where Year, Month and Day would each repeat it.
    // Fractions of a second are cut, not rounded.
    CivilDateFromDays(ticks / kTicksPerDay, year, month, day);
    char text[32];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, Hour(), Minute(), Second());
    return text;
}

VX_REGISTER_CLASS(DateTime, "System", kCoreLibraryName)
{
    VX_FIELD(ticks, kFieldPrivate);
}
}
