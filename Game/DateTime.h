// DateTime: a calendar date (years 1 to 9999) and time of day as a count
// of 100-nanosecond ticks since 0001-01-01 00:00:00, without a time zone;
// the game's date helpers build, split and subtract these values.
#pragma once

#include <cstdint>
#include <optional>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

struct DateTime
{
    VX_SCRIPT_STRUCT(DateTime)

    static constexpr int64_t kTicksPerSecond = 10000000;
    static constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;

    int64_t ticks = 0;

    // The value of these fields, or nothing when they do not form a valid
    // date and time (month 1 to 12, day within the month, hour 0 to 23,
    // minute and second 0 to 59, millisecond 0 to 999).
    static std::optional<DateTime> FromParts(int32_t year, int32_t month, int32_t day, int32_t hour,
                                             int32_t minute, int32_t second, int32_t millisecond = 0);
    // The local date and time now (through the game's engine table).
    static DateTime Now();
    // The date and time now in UTC: the clock the game and its server
    // both tell request and reply times by, whatever their time zones (a
    // table without the offset entry takes local time for UTC).
    static DateTime UtcNow();

    int32_t Year() const { return Civil().year; }
    int32_t Month() const { return Civil().month; }
    int32_t Day() const { return Civil().day; }
    int32_t Hour() const { return int32_t(TimeOfDay() / (3600 * kTicksPerSecond)); }
    int32_t Minute() const { return int32_t(TimeOfDay() / (60 * kTicksPerSecond) % 60); }
    int32_t Second() const { return int32_t(TimeOfDay() / kTicksPerSecond % 60); }

    bool operator==(const DateTime&) const = default;

private:
    int64_t TimeOfDay() const { return ticks % kTicksPerDay; }
    struct CivilDate
    {
        int32_t year, month, day;
    };
    CivilDate Civil() const;
};
