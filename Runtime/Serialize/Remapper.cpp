// Instance id <-> stored-object identifier maps and the reserved id block
// of a whole-file load.
#include "Runtime/Serialize/Remapper.h"

#include <algorithm>
#include <climits>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/LogAssert.h"

// One counter, m_LastGeneratedID, feeds both single ids and reserved blocks and only moves up, so
// the two cannot overlap. Lookups in either direction try the reserved block first, by arithmetic,
// then the maps, whose entries are added and removed in pairs. The pool is constructed before the
// maps because their allocators point to it, and it outlives them.
Remapper::Remapper()
    : m_NodePool(false, "Remapper pool", PoolNodeAllocator<int>::kNodeBlockSize, PoolNodeAllocator<int>::kBubbleSize,
                 kMemPoolAlloc),
      m_IdentifierToInstanceID(IdentifierToInstanceIDMap::key_compare(),
                               IdentifierToInstanceIDMap::allocator_type(m_NodePool)),
      m_InstanceIDToIdentifier(InstanceIDToIdentifierMap::key_compare(),
                               InstanceIDToIdentifierMap::allocator_type(m_NodePool))
{
}

bool Remapper::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier) const
{
    if (m_ReservedFileIndex != -1 && instanceID >= m_ReservedBegin && instanceID <= m_ReservedEnd)
    {
        // Inverts begin + 2 × fileID: in a block starting at 102, id 108 gives file id 3.
        identifier = SerializedObjectIdentifier(m_ReservedFileIndex, (instanceID - m_ReservedBegin) / 2);
        return true;
    }
    auto found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == m_InstanceIDToIdentifier.end())
    {
        identifier = SerializedObjectIdentifier(-1, 0);
        return false;
    }
    identifier = found->second;
    return true;
}

int Remapper::GetOrGenerateMemoryID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.fileIndex == -1)
        return 0;
    if (m_ReservedFileIndex != -1 && identifier.fileIndex == m_ReservedFileIndex)
    {
        // An id outside the block was never reserved: later it goes to
        // another object, and a reference through it would bind to that one.
        const long long id = static_cast<long long>(m_ReservedBegin) + 2LL * identifier.fileID;
        // The sum is 64-bit, so no file id can wrap back into range. In a block 102 to 110, file
        // id 4 gives 110, while 5 gives 112 and is refused.
        if (id < m_ReservedBegin || id > m_ReservedEnd)
            return 0;
        return static_cast<int>(id);
    }
    auto found = m_IdentifierToInstanceID.find(identifier);
    if (found != m_IdentifierToInstanceID.end())
        return found->second;
    // Tested before adding, as signed overflow is undefined; the last id possible is 2147483646.
    if (m_LastGeneratedID > INT_MAX - 2)
    {
        ErrorString("Out of instance ids for stored objects");
        return 0;
    }
    m_LastGeneratedID += 2;
    m_IdentifierToInstanceID.emplace(identifier, m_LastGeneratedID);
    m_InstanceIDToIdentifier.emplace(m_LastGeneratedID, identifier);
    return m_LastGeneratedID;
}

void Remapper::Remove(int instanceID)
{
    auto found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == m_InstanceIDToIdentifier.end())
        return;
    // This erase reads its key from the entry the next one destroys, so the order matters.
    m_IdentifierToInstanceID.erase(found->second);
    m_InstanceIDToIdentifier.erase(found);
}

bool Remapper::ReserveBlock(int pathID, const std::vector<int>& fileIDs)
{
    int largest = 0;
    for (int fileID : fileIDs)
        largest = std::max(largest, fileID);
    const long long begin = static_cast<long long>(m_LastGeneratedID) + 2;
    // Inclusive end: with the counter at 100 and a largest file id of 4, the block is 102 to 110.
    const long long end = begin + 2LL * largest;
    if (end > INT_MAX)
    {
        ErrorString("Out of instance ids for stored objects");
        return false;
    }
    m_ReservedBegin = static_cast<int>(begin);
    m_ReservedEnd = static_cast<int>(end);
    // Ids generated for other files during the load start above the block.
    m_LastGeneratedID = m_ReservedEnd;
    m_ReservedFileIndex = pathID;
    return true;
}

// The counter stays at or above the block's end, so released ids are not handed out again.
void Remapper::ReleaseBlock()
{
    m_ReservedBegin = 0;
    m_ReservedEnd = 0;
    m_ReservedFileIndex = -1;
}

void Remapper::RaiseLastGeneratedID(int atLeast)
{
    // A lower mark changes nothing. An odd mark above the counter would make later ids odd.
    m_LastGeneratedID = std::max(m_LastGeneratedID, atLeast);
}
