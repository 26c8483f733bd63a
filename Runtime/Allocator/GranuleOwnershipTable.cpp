// The radix tree of owned 16-byte granules.
#include "Runtime/Allocator/GranuleOwnershipTable.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
// Shifts the level's field of the address down and masks it to the width of that level, giving an
// index below EntryCount(level).
size_t IndexAt(uintptr_t address, int level)
{
    return (address >> GranuleOwnershipTable::kUpperShift[level]) &
           ((size_t(1) << GranuleOwnershipTable::kUpperBits[level]) - 1);
}

size_t EntryCount(int level)
{
    return size_t(1) << GranuleOwnershipTable::kUpperBits[level];
}

size_t LeafWordIndex(uintptr_t address)
{
    // A word's 32 bits cover 512 bytes, and the 16 words of a leaf cover 8 KiB. Address 0x1230
    // falls in word 9, and LeafBit picks its bit 3.
    return (address >> 9) & 15;
}

uint32_t LeafBit(uintptr_t address)
{
    return 1u << ((address >> 4) & 31);
}

// Frees the children before the table that points to them. At level kUpperLevels the table is a
// leaf, whose words are bits and a count, so they must not be followed as pointers.
void ReleaseTable(uintptr_t table, int level)
{
    if (table == 0)
        return;
    if (level < GranuleOwnershipTable::kUpperLevels)
    {
        const std::atomic<uintptr_t>* entries = reinterpret_cast<const std::atomic<uintptr_t>*>(table);
        for (size_t i = 0; i < EntryCount(level); ++i)
            ReleaseTable(entries[i].load(std::memory_order_relaxed), level + 1);
    }
    MemoryManager::LowLevelFree(reinterpret_cast<void*>(table));
}
}

static_assert(sizeof(std::atomic<uintptr_t>) == sizeof(uintptr_t) && sizeof(std::atomic<uint32_t>) == sizeof(uint32_t),
              "table words are plain words");

GranuleOwnershipTable::~GranuleOwnershipTable()
{
    // The relaxed loads order nothing, so no other thread may still be using the tree.
    ReleaseTable(m_Root.load(std::memory_order_relaxed), 0);
}

GranuleOwnershipTable::Entry* GranuleOwnershipTable::ChildSlot(uintptr_t table, int level, uintptr_t address) const
{
    return reinterpret_cast<Entry*>(table) + IndexAt(address, level);
}

// The table in slot, made (zero-filled) and published when missing; 0 when
// it cannot be had. A thread that loses the race to publish drops its copy.
uintptr_t GranuleOwnershipTable::MakeTable(Entry& slot, size_t bytes, bool& made)
{
    made = false;
    uintptr_t table = slot.load(std::memory_order_acquire);
    if (table != 0)
        return table;
    // Zero-filled memory is a valid empty table: no children in an upper table, no bits and a zero
    // count in a leaf.
    void* fresh = MemoryManager::LowLevelCAllocate(1, bytes);
    if (fresh == nullptr)
        return 0;
    uintptr_t expected = 0;
    // The release half makes the zeroed contents visible to threads that load the pointer with
    // acquire. On failure, expected receives the table the other thread published, which is
    // returned below.
    if (slot.compare_exchange_strong(expected, reinterpret_cast<uintptr_t>(fresh), std::memory_order_acq_rel,
                                     std::memory_order_acquire))
    {
        made = true;
        return reinterpret_cast<uintptr_t>(fresh);
    }
    MemoryManager::LowLevelFree(fresh);
    return expected;
}

// Walks down without making tables. Null means some table on the path, or the leaf itself, does
// not exist yet.
GranuleOwnershipTable::LeafWord* GranuleOwnershipTable::FindLeaf(uintptr_t address) const
{
    uintptr_t table = m_Root.load(std::memory_order_acquire);
    for (int level = 0; level < kUpperLevels; ++level)
    {
        if (table == 0)
            return nullptr;
        table = ChildSlot(table, level, address)->load(std::memory_order_acquire);
    }
    return reinterpret_cast<LeafWord*>(table);
}

// Marks the granule holding p. False means the address is out of range or a table could not be
// had; tables made before such a failure stay in the tree and stay counted in tableBytesMade.
bool GranuleOwnershipTable::Set(const void* p, size_t* tableBytesMade)
{
    *tableBytesMade = 0;
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    if (address >= kAddressLimit)
        return false;

    Entry* slot = &m_Root;
    // The last pass makes the leaf but does not move slot, so after the loop slot still refers to
    // the entry that holds the leaf.
    for (int level = 0; level <= kUpperLevels; ++level)
    {
        const size_t bytes = level < kUpperLevels ? UpperTableBytes(level) : kLeafBytes;
        bool made = false;
        const uintptr_t table = MakeTable(*slot, bytes, made);
        if (table == 0)
            return false;
        // A leaf's bytes are left out here, as they are reported when its first bit is set.
        if (made && level < kUpperLevels)
        {
            *tableBytesMade += bytes;
            m_UpperTableBytes.fetch_add(bytes, std::memory_order_relaxed);
        }
        if (level < kUpperLevels)
            slot = ChildSlot(table, level, address);
    }

    LeafWord* leaf = reinterpret_cast<LeafWord*>(slot->load(std::memory_order_acquire));
    const uint32_t bit = LeafBit(address);
    // fetch_or returns the old word, so only the call that turns the bit on raises the count, kept
    // in the word after the bits. Setting a granule twice counts it once, and a count leaving 0
    // reports the leaf's bytes.
    if ((leaf[LeafWordIndex(address)].fetch_or(bit, std::memory_order_acq_rel) & bit) == 0 &&
        leaf[kLeafWords].fetch_add(1, std::memory_order_relaxed) == 0)
        *tableBytesMade += kLeafBytes;
    return true;
}

void GranuleOwnershipTable::Clear(const void* p, size_t* tableBytesReleased)
{
    *tableBytesReleased = 0;
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    LeafWord* leaf = FindLeaf(address);
    if (leaf == nullptr)
        return;
    const uint32_t bit = LeafBit(address);
    // A bit that was already clear leaves the count alone, so the count matches the bits set.
    if ((leaf[LeafWordIndex(address)].fetch_and(~bit, std::memory_order_acq_rel) & bit) == 0)
        return;
    // The last bit to go reports the leaf's bytes as released, but the leaf stays in the tree
    // until the destructor. Pointers from LeafFor thus remain valid, and a later Set reports the
    // same bytes again.
    if (leaf[kLeafWords].fetch_sub(1, std::memory_order_relaxed) == 1)
        *tableBytesReleased = kLeafBytes;
}

bool GranuleOwnershipTable::Test(const void* p) const
{
    const LeafWord* leaf = LeafFor(p);
    return leaf != nullptr && TestInLeaf(leaf, p);
}

// A leaf that exists may have no bits set, so a non-null result does not mean p is owned; Test
// also checks the bit.
const std::atomic<uint32_t>* GranuleOwnershipTable::LeafFor(const void* p) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    if (address >= kAddressLimit)
        return nullptr;
    return FindLeaf(address);
}
