// A number that changes whenever an object leaves the object table or the
// table itself is made or dropped. While it stays the same, every object
// found by its id earlier is still that id's object: code that reaches the
// same reference many times a frame can keep the pointer it found and look
// again only when the number moved.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint64_t> gObjectTableEpoch;

inline uint64_t GetObjectTableEpoch()
{
    return gObjectTableEpoch.load(std::memory_order_relaxed);
}
