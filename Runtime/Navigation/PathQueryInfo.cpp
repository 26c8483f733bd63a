// The record of a path search, taken from the search's node pool.
#include "Runtime/Navigation/PathQueryInfo.h"

#include <cstring>
#include <new>

#include "Runtime/Navigation/NavMeshMath.h"
#include "Runtime/Navigation/NavMeshQuery.h"

// The object is built in memory from dtAlloc, so it has to go back through dtFreePathQueryInfo and
// not through delete.
dtPathQueryInfo* dtAllocPathQueryInfo()
{
    void* memory = dtAlloc(sizeof(dtPathQueryInfo));
    return memory != nullptr ? new (memory) dtPathQueryInfo : nullptr;
}

void dtFreePathQueryInfo(dtPathQueryInfo* info)
{
    if (info == nullptr)
        return;
    // The destructor runs first because it releases the record, which is reached through the
    // object's own memory.
    info->~dtPathQueryInfo();
    dtFree(info);
}

// Needs an existing record. The agent index and the two ends stay; the cleared pointers and zero
// count leave a record without nodes.
void dtPathQueryInfo::FreeNodes()
{
    dtFree(m_record->parents);
    dtFree(m_record->nodePositions);
    m_record->parents = nullptr;
    m_record->nodePositions = nullptr;
    m_record->nodeCount = 0;
}

void dtPathQueryInfo::purge()
{
    if (m_record == nullptr)
        return;
    FreeNodes();
    dtFree(m_record);
    m_record = nullptr;
}

dtPathQueryInfo::Record* dtPathQueryInfo::EnsureRecord()
{
    if (m_record != nullptr)
        return m_record;
    m_record = static_cast<Record*>(dtAlloc(sizeof(Record)));
    if (m_record == nullptr)
        return nullptr;
    // The zero fill makes both array pointers null before FreeNodes first sees them. An agent
    // index of -1 means none, the same answer getAgentIdx gives without a record.
    std::memset(m_record, 0, sizeof(Record));
    m_record->agentIdx = -1;
    return m_record;
}

void dtPathQueryInfo::setAgentIdx(int agentIdx)
{
    if (Record* record = EnsureRecord())
        record->agentIdx = agentIdx;
}

// The ends are stored before the nodes are read, so an empty pool or a failed allocation still
// leaves a record with its ends and a node count of 0.
void dtPathQueryInfo::set(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                          const dtNavMeshQuery* query)
{
    Record* record = EnsureRecord();
    if (record == nullptr)
        return;
    FreeNodes();
    record->startRef = startRef;
    record->endRef = endRef;
    dtVcopy(record->startPos, startPos);
    dtVcopy(record->endPos, endPos);
    const dtNodePool* pool = query != nullptr ? query->getNodePool() : nullptr;
    const int count = pool != nullptr ? pool->getNodeCount() : 0;
    if (count <= 0)
        return;
    record->parents = static_cast<int*>(dtAlloc(sizeof(int) * static_cast<size_t>(count)));
    record->nodePositions = static_cast<float*>(dtAlloc(sizeof(float) * 3 * static_cast<size_t>(count)));
    // Where each pool node lands in the record, so that parents can be
    // given as record indices.
    int* slotOf = static_cast<int*>(dtAlloc(sizeof(int) * static_cast<size_t>(count)));
    if (record->parents == nullptr || record->nodePositions == nullptr || slotOf == nullptr)
    {
        // slotOf is local and must be freed separately; FreeNodes releases whichever of the two
        // record arrays was obtained.
        dtFree(slotOf);
        FreeNodes();
        return;
    }
    // -1 marks pool nodes that no hash chain reaches; they are left out of the record.
    for (int i = 0; i < count; ++i)
        slotOf[i] = -1;
    // Buckets in order, each chain in order.
    int n = 0;
    // This pass must finish before parents are written, since a parent can get its slot after its
    // child. If the chains yield nodes 2, 0, 1, slotOf becomes {1,2,0}.
    for (int bucket = 0; bucket < pool->getHashSize(); ++bucket)
        for (unsigned short i = pool->getFirst(bucket); i != DT_NULL_IDX && n < count; i = pool->getNext(i))
            slotOf[i] = n++;
    for (int i = 0; i < count; ++i)
    {
        const int at = slotOf[i];
        if (at < 0)
            continue;
        // Chain indices count from 0, while getNodeAtIdx and pidx count from 1.
        const dtNode* node = pool->getNodeAtIdx(static_cast<unsigned int>(i) + 1);
        dtVcopy(&record->nodePositions[at * 3], node->pos);
        const unsigned int parent = node->pidx();
        // A parent index of 0 means no parent and becomes -1. With slotOf {1,2,0}, node 0 with
        // parent index 3 gives parents[1] = slotOf[2] = 0.
        record->parents[at] = parent >= 1 && parent <= static_cast<unsigned int>(count) ? slotOf[parent - 1] : -1;
    }
    // Set last, so a count above zero implies that both arrays exist and are filled.
    record->nodeCount = n;
    dtFree(slotOf);
}

void dtPathQueryInfo::copyFrom(const dtPathQueryInfo& other)
{
    if (&other == this)
        return;
    // An empty source empties this one too, including its agent index; otherwise the agent index
    // here is kept.
    if (other.m_record == nullptr)
    {
        purge();
        return;
    }
    Record* record = EnsureRecord();
    if (record == nullptr)
        return;
    FreeNodes();
    const Record& source = *other.m_record;
    record->startRef = source.startRef;
    record->endRef = source.endRef;
    dtVcopy(record->startPos, source.startPos);
    dtVcopy(record->endPos, source.endPos);
    const int count = source.nodeCount;
    if (count <= 0)
        return;
    record->parents = static_cast<int*>(dtAlloc(sizeof(int) * static_cast<size_t>(count)));
    record->nodePositions = static_cast<float*>(dtAlloc(sizeof(float) * 3 * static_cast<size_t>(count)));
    // If either array is missing, both are dropped and the copy holds the ends without nodes.
    if (record->parents == nullptr || record->nodePositions == nullptr)
    {
        FreeNodes();
        return;
    }
    std::memcpy(record->parents, source.parents, sizeof(int) * static_cast<size_t>(count));
    std::memcpy(record->nodePositions, source.nodePositions, sizeof(float) * 3 * static_cast<size_t>(count));
    record->nodeCount = count;
}
