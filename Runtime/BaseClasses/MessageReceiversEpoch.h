// A number that changes whenever the components a message can reach may
// have changed: a game object's component list, or a class taking or
// dropping a message. While it stays the same, a finding about who hears
// a message on an object still holds, so a walk can skip objects it found
// deaf before without asking them again.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint64_t> gMessageReceiversEpoch;

inline uint64_t GetMessageReceiversEpoch()
{
    return gMessageReceiversEpoch.load(std::memory_order_relaxed);
}

inline void RaiseMessageReceiversEpoch()
{
    gMessageReceiversEpoch.fetch_add(1, std::memory_order_relaxed);
}
