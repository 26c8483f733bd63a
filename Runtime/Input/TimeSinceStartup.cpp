// The monotonic application clock and its replaceable reading function.
#include "Runtime/Input/TimeSinceStartup.h"

#include <cstdint>
#include <ctime>

namespace
{
int64_t ReadMonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before multiplying, so the product cannot overflow a narrower tv_sec.
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double MonotonicTimeSinceStartup()
{
    // Set once, before the second reading below, so the first result is never negative. It
    // survives a clock replacement: restoring this clock resumes the old count.
    static const int64_t first = ReadMonotonicNanoseconds();
    return static_cast<double>(ReadMonotonicNanoseconds() - first) * 1e-9;
}

TimeSinceStartupFunction* gClock = &MonotonicTimeSinceStartup;
}  // namespace

double GetTimeSinceStartup() { return gClock(); }

void SetTimeSinceStartupFunction(TimeSinceStartupFunction* function)
{
    gClock = function != nullptr ? function : &MonotonicTimeSinceStartup;
}
