// Seconds on the monotonic clock, for measuring waits and bounding them.
#pragma once

#include <ctime>

inline double GetMonotonicTimeInSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
