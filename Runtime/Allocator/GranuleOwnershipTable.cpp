// The radix tree of owned 16-byte granules.
#include "Runtime/Allocator/GranuleOwnershipTable.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
// Each registration moves the counter word of every upper table on its path.
constexpr uintptr_t kCounterStep = 4;

size_t IndexAt(uintptr_t address, int level)
{
    return (address >> GranuleOwnershipTable::kUpperShift[level]) &
           ((size_t(1) << GranuleOwnershipTable::kUpperBits[level]) - 1);
}

uintptr_t& CounterOf(uintptr_t* table, int level)
{
    return table[size_t(1) << GranuleOwnershipTable::kUpperBits[level]];
}

size_t LeafWordIndex(uintptr_t address)
{
    return (address >> 9) & 15;
}

uint32_t LeafBit(uintptr_t address)
{
    return 1u << ((address >> 4) & 31);
}
}

namespace
{
void ReleaseTable(uintptr_t table, int level)
{
    if (table == 0)
        return;
    if (level < GranuleOwnershipTable::kUpperLevels)
    {
        uintptr_t* entries = reinterpret_cast<uintptr_t*>(table);
        for (size_t i = 0; i < (size_t(1) << GranuleOwnershipTable::kUpperBits[level]); ++i)
            ReleaseTable(entries[i], level + 1);
    }
    MemoryManager::LowLevelFree(reinterpret_cast<void*>(table));
}
}

GranuleOwnershipTable::~GranuleOwnershipTable()
{
    ReleaseTable(m_Root, 0);
}

uint32_t* GranuleOwnershipTable::FindLeaf(uintptr_t address, uintptr_t** path) const
{
    uintptr_t* table = reinterpret_cast<uintptr_t*>(m_Root);
    for (int level = 0; level < kUpperLevels; ++level)
    {
        if (table == nullptr)
            return nullptr;
        if (path)
            path[level] = table;
        table = reinterpret_cast<uintptr_t*>(table[IndexAt(address, level)]);
    }
    return reinterpret_cast<uint32_t*>(table);
}

bool GranuleOwnershipTable::Set(const void* p, size_t* tableBytesMade)
{
    *tableBytesMade = 0;
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    if (address >= kAddressLimit)
        return false;

    uintptr_t* path[kUpperLevels];
    uintptr_t* slot = &m_Root;
    for (int level = 0; level <= kUpperLevels; ++level)
    {
        if (*slot == 0)
        {
            const size_t bytes = level < kUpperLevels ? UpperTableBytes(level) : kLeafBytes;
            void* table = MemoryManager::LowLevelCAllocate(1, bytes);
            if (table == nullptr)
                return false;
            *slot = reinterpret_cast<uintptr_t>(table);
            *tableBytesMade += bytes;
        }
        if (level < kUpperLevels)
        {
            path[level] = reinterpret_cast<uintptr_t*>(*slot);
            slot = &path[level][IndexAt(address, level)];
        }
    }

    uint32_t* leaf = reinterpret_cast<uint32_t*>(*slot);
    uint32_t& word = leaf[LeafWordIndex(address)];
    if ((word & LeafBit(address)) == 0)
    {
        word |= LeafBit(address);
        leaf[kLeafWords] += 1;
        for (int level = 0; level < kUpperLevels; ++level)
            CounterOf(path[level], level) += kCounterStep;
    }
    return true;
}

void GranuleOwnershipTable::Clear(const void* p, size_t* tableBytesReleased)
{
    *tableBytesReleased = 0;
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    uintptr_t* path[kUpperLevels];
    uint32_t* leaf = FindLeaf(address, path);
    if (leaf == nullptr)
        return;
    uint32_t& word = leaf[LeafWordIndex(address)];
    if ((word & LeafBit(address)) == 0)
        return;
    word &= ~LeafBit(address);
    for (int level = 0; level < kUpperLevels; ++level)
        CounterOf(path[level], level) -= kCounterStep;
    if (--leaf[kLeafWords] == 0)
    {
        path[kUpperLevels - 1][IndexAt(address, kUpperLevels - 1)] = 0;
        MemoryManager::LowLevelFree(leaf);
        *tableBytesReleased = kLeafBytes;
    }
}

bool GranuleOwnershipTable::Test(const void* p) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    if (address >= kAddressLimit)
        return false;
    const uint32_t* leaf = FindLeaf(address, nullptr);
    return leaf != nullptr && (leaf[LeafWordIndex(address)] & LeafBit(address)) != 0;
}
