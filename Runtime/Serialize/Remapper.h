// The two-way map between the instance ids of stored objects and the
// (path id, file id) that names each of them in its file. An id is handed
// out the first time an identifier is seen, before the object is loaded, so
// that references to objects not yet in memory can be held as ids. A
// whole-file load may instead reserve a block of ids computed from the file
// ids, entering nothing in the maps.
//
// Ids of stored objects are positive and even, each handed out once for the
// life of the process. No lock of its own: the persistent manager calls it
// under its mutex. Both maps take their nodes from one pool: a level hands
// out ids for thousands of objects, and each would otherwise be a heap
// allocation of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Serialize/PoolNodeAllocator.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"

class Remapper
{
public:
    Remapper();
    Remapper(const Remapper&) = delete;
    Remapper& operator=(const Remapper&) = delete;

    // False, with (-1, 0), for an id that is neither reserved nor mapped.
    bool InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier) const;
    // 0 for path id -1 and for a file id whose id would lie outside the
    // reserved block of its path id.
    int GetOrGenerateMemoryID(const SerializedObjectIdentifier& identifier);
    void Remove(int instanceID);

    // Reserves ids begin + 2 × fileID for every file id up to the largest of
    // fileIDs (0 when none is positive) for a whole-file load of pathID.
    // False, reserving nothing, when the block would pass the largest int.
    bool ReserveBlock(int pathID, const std::vector<int>& fileIDs);
    // After the load: the block's ids map back to nothing.
    void ReleaseBlock();
    bool HasReservedBlock() const { return m_ReservedFileIndex != -1; }
    int GetReservedBegin() const { return m_ReservedBegin; }
    int GetReservedEnd() const { return m_ReservedEnd; }

    // The start-up mark: ids handed out after the global managers load lie
    // above 10000.
    void RaiseLastGeneratedID(int atLeast);
    int GetLastGeneratedID() const { return m_LastGeneratedID; }

    size_t GetMappedCount() const { return m_InstanceIDToIdentifier.size(); }
    // The pool the maps' nodes come from.
    const MemoryPool& GetNodePool() const { return m_NodePool; }

private:
    typedef std::map<SerializedObjectIdentifier, int, std::less<SerializedObjectIdentifier>,
                     PoolNodeAllocator<std::pair<const SerializedObjectIdentifier, int>>>
        IdentifierToInstanceIDMap;
    typedef std::map<int, SerializedObjectIdentifier, std::less<int>,
                     PoolNodeAllocator<std::pair<const int, SerializedObjectIdentifier>>>
        InstanceIDToIdentifierMap;

    MemoryPool m_NodePool;
    IdentifierToInstanceIDMap m_IdentifierToInstanceID;
    InstanceIDToIdentifierMap m_InstanceIDToIdentifier;
    int m_LastGeneratedID = 0;
    int m_ReservedBegin = 0;
    int m_ReservedEnd = 0;
    int m_ReservedFileIndex = -1;
};
