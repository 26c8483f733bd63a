// The recording scene's records of a runner's frame step (its place, whether
// a clip may play, the paired fade and the paired clip speeds), in line: the
// recording scene's own calls (Game/MainF.cpp) are these bodies, and the
// frame step makes them in line when the race's scene is the plain recording
// scene and keeps every gate of the field, so that the headless race's every
// runner of every frame calls no scene out of line for them. One body for
// both, so the record is the same either way.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Game/MainF.h"

namespace recording
{
// Clip names are short: one of eight to sixteen bytes is compared as two
// overlapping words inside it, without a call.
[[gnu::always_inline]] inline bool SameClipBytes(const char* a, const char* b, size_t size)
{
    if (size < 8 || size > 16)
        return std::memcmp(a, b, size) == 0;
    uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 8);
    std::memcpy(&b0, b, 8);
    std::memcpy(&a1, a + size - 8, 8);
    std::memcpy(&b1, b + size - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}
// Nearly every frame fades a runner to the clip it already holds: the held
// name is compared, and copied only when it changes.
inline bool HoldsClip(const std::string& held, const std::string& clip)
{
    return held.size() == clip.size() && SameClipBytes(held.data(), clip.data(), clip.size());
}
// The same test in line for names of eight to sixteen bytes, without a
// call: false for any other length, and the paired fade then compares in
// full (so the usual fade, to the names held, saves no register).
[[gnu::always_inline]] inline bool HoldsShortClip(const std::string& held, const std::string& clip)
{
    const size_t size = clip.size();
    return held.size() == size && size >= 8 && size <= 16 && SameClipBytes(held.data(), clip.data(), size);
}
inline void HoldClip(std::string& held, const std::string& clip)
{
    if (!HoldsClip(held, clip))
        held.assign(clip);
}
// The paired fade's copies, a call of their own: both names are compared
// first, and a fade to the names held returns without a register saved.
[[gnu::noinline]] void HoldClips(std::string& heldHorse, const std::string& horse, std::string& heldRider,
                                 const std::string& rider);

// The bodies below check the gate against what the scene keeps unless the
// caller knows that it keeps the gate (kHeld): the frame step, for the
// gates of a field that HoldsGates found the scene to keep at the frame's
// start (the scene's own calls change elements, never a vector's length).
// A gate is kept where both vectors of a pair hold it (place and yaw, the
// horse's and the rider's clip, their speeds): a test may shorten one of a
// pair, and a call then stores and reads nothing beyond it.
inline bool Keeps(size_t gates, int32_t gate) { return gate >= 0 && size_t(gate) < gates; }
inline bool KeepsClips(const RecordingRaceScene& scene, int32_t gate)
{
    return Keeps(std::min(scene.horseClip.size(), scene.riderClip.size()), gate);
}
inline bool KeepsSpeeds(const RecordingRaceScene& scene, int32_t gate)
{
    return Keeps(std::min(scene.horseSpeed.size(), scene.riderSpeed.size()), gate);
}
// Whether a vector holds element gate, by its bytes: the frame step asks it
// of six vectors on every frame, and a vector's length in elements is a
// division of its bytes (by twelve for the points).
template <class T>
[[gnu::always_inline]] inline bool HoldsElement(const std::vector<T>& values, size_t gate)
{
    const auto* first = reinterpret_cast<const char*>(values.data());
    const auto* end = reinterpret_cast<const char*>(values.data() + values.size());
    return (gate + 1) * sizeof(T) <= size_t(end - first);
}
inline bool HoldsGates(const RecordingRaceScene& scene, int32_t last)
{
    const size_t gate = size_t(last);
    return last >= 0 && HoldsElement(scene.runnerPosition, gate) && HoldsElement(scene.runnerYaw, gate) &&
           HoldsElement(scene.horseClip, gate) && HoldsElement(scene.riderClip, gate) &&
           HoldsElement(scene.horseSpeed, gate) && HoldsElement(scene.riderSpeed, gate);
}

template <bool kHeld = false>
[[gnu::always_inline]] inline void PlaceRunner(RecordingRaceScene& scene, int32_t gate,
                                               const VexelEngine::Vector3& position, float yaw)
{
    if (!kHeld)
    {
        // The gates held compared by their bytes (every runner of every
        // frame comes here): no division by a position's size.
        const auto* first = reinterpret_cast<const char*>(scene.runnerPosition.data());
        const auto* end = reinterpret_cast<const char*>(scene.runnerPosition.data() + scene.runnerPosition.size());
        if (gate < 0 || size_t(gate) * sizeof(VexelEngine::Vector3) >= size_t(end - first) ||
            size_t(gate) >= scene.runnerYaw.size())
            return;
    }
    scene.runnerPosition[size_t(gate)] = position;
    scene.runnerYaw[size_t(gate)] = yaw;
}

template <bool kHeld = false>
[[gnu::always_inline]] inline bool MayBePlaying(const RecordingRaceScene& scene, int32_t gate, bool rider)
{
    return scene.clipsPlaying && (kHeld || KeepsClips(scene, gate)) &&
           !(rider ? scene.riderClip : scene.horseClip)[size_t(gate)].empty();
}

template <bool kHeld = false>
[[gnu::always_inline]] inline void CrossFadeRunners(RecordingRaceScene& scene, int32_t gate,
                                                    const std::string& horse, const std::string& rider)
{
    if (!kHeld && !KeepsClips(scene, gate))
        return;
    std::string& heldHorse = scene.horseClip[size_t(gate)];
    std::string& heldRider = scene.riderClip[size_t(gate)];
    if (!HoldsShortClip(heldHorse, horse) || !HoldsShortClip(heldRider, rider))
        HoldClips(heldHorse, horse, heldRider, rider);
}

template <bool kHeld = false>
[[gnu::always_inline]] inline void SetRunnerClipSpeeds(RecordingRaceScene& scene, int32_t gate,
                                                       const std::string* horse, const std::string* rider,
                                                       float speed)
{
    if (!kHeld && !KeepsSpeeds(scene, gate))
        return;
    if (horse)
        scene.horseSpeed[size_t(gate)] = speed;
    if (rider)
        scene.riderSpeed[size_t(gate)] = speed;
}
}  // namespace recording
