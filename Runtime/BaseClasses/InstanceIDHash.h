// The hash of instance ids for the tables keyed by them.
#pragma once

#include <cstddef>
#include <cstdint>

// Jenkins' 32-bit integer mix: ids are even and handed out in runs, so the
// id itself would fill every other bucket of a run's neighbourhood and
// leave long probe chains where runs of two files meet.
struct InstanceIDHashFunctor
{
    size_t operator()(int id) const
    {
        uint32_t a = static_cast<uint32_t>(id);
        a = (a + 0x7ed55d16) + (a << 12);
        a = (a ^ 0xc761c23c) ^ (a >> 19);
        a = (a + 0x165667b1) + (a << 5);
        a = (a + 0xd3a2646c) ^ (a << 9);
        a = (a + 0xfd7046c5) + (a << 3);
        a = (a ^ 0xb55a4f09) ^ (a >> 16);
        return a;
    }
};
