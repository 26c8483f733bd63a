// The application clock: seconds since its first reading, from the
// monotonic system clock. The clock can be replaced (a headless player's
// virtual clock, a test's fake) by installing another reading function.
#pragma once

typedef double TimeSinceStartupFunction();

// Seconds since the first reading, as a double.
double GetTimeSinceStartup();

// Installs the function that GetTimeSinceStartup answers with; null puts
// the monotonic clock back.
void SetTimeSinceStartupFunction(TimeSinceStartupFunction* function);
