// The profiler clock: the platform's high-resolution tick count converted
// into nanoseconds (scene unloading and unused-asset collection are timed
// with it).
#pragma once

#include <cstdint>

// The tick count now: CLOCK_MONOTONIC.
uint64_t GetProfilerTicks();
// ticks × numerator ÷ denominator of the platform's timebase, read once.
uint64_t GetProfileTime(uint64_t ticks);
