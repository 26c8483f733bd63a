// The hash of instance ids for the tables keyed by them.
#pragma once

#include <cstddef>
#include <cstdint>

// Ids are even and handed out in runs: a file's objects one after another,
// the objects made at run time one after another. Those are walked in id
// order (a level's objects are entered, repaired and awoken that way, and
// a game object's components and a transform's children sit beside it), so
// eight neighbouring ids keep eight neighbouring buckets and such a walk
// touches each cache line of the table once instead of once per id. The
// runs of eight are spread over the table by Jenkins' 32-bit integer mix.
struct InstanceIDHashFunctor
{
    size_t operator()(int id) const
    {
        const uint32_t bits = static_cast<uint32_t>(id);
        uint32_t a = bits >> 4;
        a = (a + 0x7ed55d16) + (a << 12);
        a = (a ^ 0xc761c23c) ^ (a >> 19);
        a = (a + 0x165667b1) + (a << 5);
        a = (a + 0xd3a2646c) ^ (a << 9);
        a = (a + 0xfd7046c5) + (a << 3);
        a = (a ^ 0xb55a4f09) ^ (a >> 16);
        return (static_cast<size_t>(a) << 3) | ((bits >> 1) & 7u);
    }
};
