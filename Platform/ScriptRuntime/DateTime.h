// DateTime: a date and time of day, counted in ticks of 100 ns from
// 1 January of year 1, 00:00:00, with no time-zone kind; the script value
// type System.DateTime. Its text is "yyyy-MM-dd HH:mm:ss", the same on
// every machine. The clock behind Now and UtcNow is the machine's until a
// host installs its own (the game reads it through its engine table, so
// that tests can move it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/ScriptRuntime/ScriptClass.h"

namespace vx
{
struct DateTime
{
    VX_SCRIPT_STRUCT(DateTime)

    static constexpr int64_t kTicksPerSecond = 10000000;
    static constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;
    // 31 December 9999, 23:59:59.9999999.
    static constexpr int64_t kMaxTicks = 3155378975999999999;

    int64_t ticks = 0;

    static DateTime MinValue() { return DateTime(); }
    // The value of these fields, or nothing when they do not form a valid
    // date and time (year 1 to 9999, month 1 to 12, day within the month,
    // hour 0 to 23, minute and second 0 to 59, millisecond 0 to 999).
    static std::optional<DateTime> FromParts(int32_t year, int32_t month, int32_t day, int32_t hour = 0,
                                             int32_t minute = 0, int32_t second = 0, int32_t millisecond = 0);
    // The local date and time now, from the installed clock.
    static DateTime Now();
    // The date and time now in UTC: local time less the clock's offset
    // from UTC (a clock without an offset takes local time for UTC).
    static DateTime UtcNow();

    // The clock: local ticks now, and the offset of local time from UTC in
    // ticks (may be null). Null restores the machine's clock.
    typedef int64_t (*ClockFunction)();
    static void SetClock(ClockFunction localNowTicks, ClockFunction utcOffsetTicks);
    // The machine's clock.
    static int64_t SystemLocalNowTicks();
    static int64_t SystemUtcOffsetTicks();

    // Stays within MinValue and the largest value.
    DateTime AddSeconds(int64_t seconds) const;

    int32_t Year() const;
    int32_t Month() const;
    int32_t Day() const;
    int32_t Hour() const { return int32_t(ticks / (3600 * kTicksPerSecond) % 24); }
    int32_t Minute() const { return int32_t(ticks / (60 * kTicksPerSecond) % 60); }
    int32_t Second() const { return int32_t(ticks / kTicksPerSecond % 60); }

    std::string ToString() const;
    bool operator==(const DateTime&) const = default;
};
}
