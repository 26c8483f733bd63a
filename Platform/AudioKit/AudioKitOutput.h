// The device output: rendered blocks go to the sound device through the
// window library's audio, whose callback thread is the kit's mixer thread.
// Only this output touches a device, and only when the kit allows it.
#pragma once

#include <memory>

#include "Platform/AudioKit/AudioKit.h"

namespace AudioKit
{
// The number of playback devices; opens the library's audio part.
int CountDeviceDrivers();
// A device output, or null when the library has no audio.
std::unique_ptr<Output> CreateDeviceOutput();
}  // namespace AudioKit
