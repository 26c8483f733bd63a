// The profiler clock over CLOCK_MONOTONIC.
#include "Runtime/Profiler/ProfileTime.h"

#include <time.h>

namespace
{
struct Timebase
{
    uint64_t numerator;
    uint64_t denominator;
};

// The monotonic clock counts in nanoseconds, so its ratio is 1/1.
const Timebase& GetTimebase()
{
    static const Timebase timebase{1, 1};
    return timebase;
}
}

uint64_t GetProfilerTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
}

uint64_t GetProfileTime(uint64_t ticks)
{
    const Timebase& timebase = GetTimebase();
    return ticks * timebase.numerator / timebase.denominator;
}
