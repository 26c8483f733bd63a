// GranuleOwnershipTable: which 16-byte granules of the address space hold a
// block an allocator handed out. A radix tree over the 48-bit user address
// space, one bit per granule:
//
//   level 0  bits 47..36  4096 pointers + 1 counter
//   level 1  bits 35..25  2048 pointers + 1 counter
//   level 2  bits 24..18   128 pointers + 1 counter
//   level 3  bits 17..13    32 pointers + 1 counter
//   leaf     bits 12..4     16 words of 32 bits + 1 count of set bits
//
// Tables come zero-filled from the low-level layer. Upper tables stay for the
// life of the table's owner; a leaf goes as soon as its last bit is cleared.
// Destroying the table releases every table. The owner serialises all calls.
#pragma once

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

    static constexpr size_t UpperTableBytes(int level)
    {
        return ((size_t(1) << kUpperBits[level]) + 1) * sizeof(uintptr_t);
    }

    // Marks the granule of p. False when p lies outside the covered space or a
    // table could not be had; *tableBytesMade gets the bytes of tables made.
    bool Set(const void* p, size_t* tableBytesMade);
    // Clears the granule of p; *tableBytesReleased gets the bytes of a
    // released leaf.
    void Clear(const void* p, size_t* tableBytesReleased);
    bool Test(const void* p) const;

private:
    uint32_t* FindLeaf(uintptr_t address, uintptr_t** path) const;

    uintptr_t m_Root = 0;
};
