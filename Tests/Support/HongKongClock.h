// A moment (seconds since 1970) as a date text on Hong Kong's clock (UTC+8,
// no summer time), "yyyy/MM/dd HH:mm:ss": the form the game shows the
// dated events' times in, worked out apart from the code under test.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

inline std::string HongKongClockText(int64_t seconds)
{
    const std::time_t when = std::time_t(seconds + 8 * 3600);
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &parts);
    return text;
}
