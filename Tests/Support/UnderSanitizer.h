#pragma once

// Whether the program runs under a sanitizer: their run-times define these,
// a program without one leaves them null. A test's own code need not be
// instrumented for this to hold: the run-time is linked into the program.
extern "C" void __asan_init() __attribute__((weak));
extern "C" void __tsan_init() __attribute__((weak));

inline bool UnderAddressSanitizer()
{
    return __asan_init != nullptr;
}

inline bool UnderAnySanitizer()
{
    return __asan_init != nullptr || __tsan_init != nullptr;
}
