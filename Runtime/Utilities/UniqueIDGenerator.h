// A recycling allocator of small integer ids (1 and up): freed ids are
// handed out again last-freed-first, fresh ids in increasing order.
#pragma once

#include <cstdint>
#include <vector>

class UniqueIDGenerator
{
public:
    UniqueIDGenerator();

    uint32_t AllocateID();
    // Gives an id back. An id that is not currently handed out (never
    // allocated, 0, or already given back) is refused with an error.
    void RemoveID(uint32_t id);

private:
    // Entry i of a free id is the next free id after it: a free list
    // threaded through the array. Entry 0 is never handed out. Entries of
    // ids in use hold kInUse, which no free entry can hold because every
    // free-list link is an id of 1 or more.
    static const uint32_t kInUse = 0;
    std::vector<uint32_t> m_FreeList;
    uint32_t m_NextFree;
};
