// GranuleOwnershipTable: which 16-byte granules of the address space hold a
// block an allocator handed out. A radix tree over the 48-bit user address
// space, one bit per granule:
//
//   level 0  bits 47..36  4096 pointers + 1 word
//   level 1  bits 35..25  2048 pointers + 1 word
//   level 2  bits 24..18   128 pointers + 1 word
//   level 3  bits 17..13    32 pointers + 1 word
//   leaf     bits 12..4     16 words of 32 bits + 1 count of set bits
//
// The extra word of an upper table would count the blocks below it, to
// free tables as they empty; upper tables are never freed, so it stays 0.
//
// Tables come zero-filled from the low-level layer. Every operation is
// lock-free: a missing table is made and published with a compare-and-swap,
// and no table is freed while the table lives, so a look-up never reads a
// released one. A leaf whose last bit is cleared stays for reuse; Clear
// still reports its bytes as released (and Set as made again when it is
// reused), which is what the owner's overhead statistic counts. Destroying
// the table releases every table.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class GranuleOwnershipTable
{
public:
    GranuleOwnershipTable() = default;
    ~GranuleOwnershipTable();
    GranuleOwnershipTable(const GranuleOwnershipTable&) = delete;
    GranuleOwnershipTable& operator=(const GranuleOwnershipTable&) = delete;

    static constexpr int kUpperLevels = 4;
    static constexpr int kUpperShift[kUpperLevels] = {36, 25, 18, 13};
    static constexpr int kUpperBits[kUpperLevels] = {12, 11, 7, 5};
    static constexpr int kLeafWords = 16;
    static constexpr size_t kLeafBytes = (kLeafWords + 1) * sizeof(uint32_t);
    static constexpr uintptr_t kAddressLimit = uintptr_t(1) << 48;
    static constexpr uintptr_t kLeafSpan = uintptr_t(1) << kUpperShift[kUpperLevels - 1];

    static constexpr size_t UpperTableBytes(int level)
    {
        return ((size_t(1) << kUpperBits[level]) + 1) * sizeof(uintptr_t);
    }

    // Marks the granule of p. False when p lies outside the covered space or a
    // table could not be had; *tableBytesMade gets the bytes of tables made
    // (a kept leaf that gets its first bit again counts as made).
    bool Set(const void* p, size_t* tableBytesMade);
    // Clears the granule of p; *tableBytesReleased gets the bytes of a leaf
    // whose last bit this cleared.
    void Clear(const void* p, size_t* tableBytesReleased);
    bool Test(const void* p) const;

    // The leaf covering p (its kLeafSpan bytes), or null; a leaf stays valid
    // while the table lives, so a caller may keep it for later tests.
    const std::atomic<uint32_t>* LeafFor(const void* p) const;
    __attribute__((always_inline)) static bool TestInLeaf(const std::atomic<uint32_t>* leaf, const void* p)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(p);
        return (leaf[(address >> 9) & 15].load(std::memory_order_acquire) & (1u << ((address >> 4) & 31))) != 0;
    }

    // Bytes of the upper tables made so far (they are never released).
    size_t GetUpperTableBytes() const { return m_UpperTableBytes.load(std::memory_order_relaxed); }

    // Calls visit(leafBase, words) for every leaf with a set bit: leafBase is
    // the address of the leaf's first granule, words its 16 bit words.
    template <class Visit>
    void ForEachUsedLeaf(Visit visit) const
    {
        VisitLevel(m_Root.load(std::memory_order_acquire), 0, 0, visit);
    }

private:
    typedef std::atomic<uintptr_t> Entry;
    typedef std::atomic<uint32_t> LeafWord;

    Entry* ChildSlot(uintptr_t table, int level, uintptr_t address) const;
    LeafWord* FindLeaf(uintptr_t address) const;
    static uintptr_t MakeTable(Entry& slot, size_t bytes, bool& made);

    template <class Visit>
    static void VisitLevel(uintptr_t table, int level, uintptr_t base, Visit& visit)
    {
        if (table == 0)
            return;
        if (level == kUpperLevels)
        {
            const LeafWord* words = reinterpret_cast<const LeafWord*>(table);
            if (words[kLeafWords].load(std::memory_order_relaxed) != 0)
                visit(base, words);
            return;
        }
        const Entry* entries = reinterpret_cast<const Entry*>(table);
        for (uintptr_t i = 0; i < (uintptr_t(1) << kUpperBits[level]); ++i)
            VisitLevel(entries[i].load(std::memory_order_acquire), level + 1, base | (i << kUpperShift[level]),
                       visit);
    }

    Entry m_Root{0};
    std::atomic<size_t> m_UpperTableBytes{0};
};
