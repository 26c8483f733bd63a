// RadixSorter: a stable least-significant-byte-first radix sort of 32-bit
// values that sorts indices (ranks), not the values. Ranks are kept between
// calls on the same number of values, so sorting by a minor key and then by
// a major key gives a multi-key order.
#pragma once

#include <cstdint>
#include <memory>

class RadixSorter
{
public:
    // Sorts the ranks of count values in ascending order, treating the values
    // as signed when signedValues is set. GetRanks() then lists the value
    // indices in that order.
    RadixSorter& Sort(const uint32_t* values, uint32_t count, bool signedValues = true);

    const uint32_t* GetRanks() const { return m_Ranks.get(); }

private:
    uint32_t m_Counters[4 * 256];
    uint32_t m_Offsets[256];
    uint32_t m_Capacity = 0;
    // The count the ranks belong to: ranks of another count are not an order
    // of these values and would index past them.
    uint32_t m_RankedCount = 0;
    std::unique_ptr<uint32_t[]> m_Ranks;
    std::unique_ptr<uint32_t[]> m_Ranks2;
};
