// DateTime: a date and time of day, counted in ticks of 100 ns from
// 1 January of year 1, 00:00:00, with no time-zone kind. Its text is
// "yyyy-MM-dd HH:mm:ss", the same on every machine. The script class
// System.DateTime is the game's (it registers it with its own clock), so
// this one is not registered: the engine's records hold it natively.
#pragma once

#include <cstdint>
#include <string>


namespace vx
{
struct DateTime
{
    static constexpr int64_t kTicksPerSecond = 10000000;
    // 31 December 9999, 23:59:59.9999999.
    static constexpr int64_t kMaxTicks = 3155378975999999999;

    int64_t ticks = 0;

    static DateTime MinValue() { return DateTime(); }
    // Parts out of their ranges give MinValue.
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // The machine's local date and time.
    static DateTime Now();
    // Stays within MinValue and the largest value.
    DateTime AddSeconds(int64_t seconds) const;

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return int(ticks / (3600 * kTicksPerSecond) % 24); }
    int Minute() const { return int(ticks / (60 * kTicksPerSecond) % 60); }
    int Second() const { return int(ticks / kTicksPerSecond % 60); }

    std::string ToString() const;
    bool operator==(const DateTime& other) const { return ticks == other.ticks; }
};
}
