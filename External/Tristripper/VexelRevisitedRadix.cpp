// The four counting passes of RadixSorter, with the early outs for values
// already in order and for bytes that all values share.
#include "External/Tristripper/VexelRevisitedRadix.h"

#include <cstring>
#include <utility>

RadixSorter& RadixSorter::Sort(const uint32_t* values, uint32_t count, bool signedValues)
{
    if (count > m_Capacity)
    {
        m_Ranks = std::make_unique<uint32_t[]>(count);
        m_Ranks2 = std::make_unique<uint32_t[]>(count);
        m_Capacity = count;
        m_RankedCount = 0;
    }
    if (count != m_RankedCount)
    {
        for (uint32_t i = 0; i < count; ++i)
            m_Ranks[i] = i;
        m_RankedCount = count;
    }
    if (count == 0)
        return *this;

    // One pass over the values in the current order counts all four bytes
    // and finds out whether the order is already right.
    std::memset(m_Counters, 0, sizeof(m_Counters));
    bool sorted = true;
    uint32_t previous = values[m_Ranks[0]];
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t value = values[m_Ranks[i]];
        if (sorted && i > 0)
        {
            sorted = signedValues ? static_cast<int32_t>(previous) <= static_cast<int32_t>(value) : previous <= value;
            previous = value;
        }
        for (int byte = 0; byte < 4; ++byte)
            ++m_Counters[byte * 256 + ((value >> (byte * 8)) & 0xFF)];
    }
    if (sorted)
        return *this;

    for (int byte = 0; byte < 4; ++byte)
    {
        const uint32_t* counters = m_Counters + byte * 256;
        // All values share this byte: the pass would not move anything.
        if (counters[(values[0] >> (byte * 8)) & 0xFF] == count)
            continue;

        if (byte == 3 && signedValues)
        {
            // Negative values (top byte 128-255) come first.
            uint32_t negatives = 0;
            for (int i = 128; i < 256; ++i)
                negatives += counters[i];
            m_Offsets[0] = negatives;
            for (int i = 1; i < 128; ++i)
                m_Offsets[i] = m_Offsets[i - 1] + counters[i - 1];
            m_Offsets[128] = 0;
            for (int i = 129; i < 256; ++i)
                m_Offsets[i] = m_Offsets[i - 1] + counters[i - 1];
        }
        else
        {
            m_Offsets[0] = 0;
            for (int i = 1; i < 256; ++i)
                m_Offsets[i] = m_Offsets[i - 1] + counters[i - 1];
        }

        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t rank = m_Ranks[i];
            m_Ranks2[m_Offsets[(values[rank] >> (byte * 8)) & 0xFF]++] = rank;
        }
        std::swap(m_Ranks, m_Ranks2);
    }
    return *this;
}
