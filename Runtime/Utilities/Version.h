// The engine version string: written into every serialized file the data
// builder makes and compared by the reader, and printed at start-up.
#pragma once

#define VEXEL_VERSION "3.1.0f2"

constexpr const char kVexelVersion[] = VEXEL_VERSION;
