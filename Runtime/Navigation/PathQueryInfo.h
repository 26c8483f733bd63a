// A record of one path search for debugging tools: the agent, the two ends
// and every node the search visited with its parent, read from the search's
// node pool right after the search. The path queue keeps one per request
// that asks for it, and the crowd one per agent while it records.
#pragma once

#include "Runtime/Navigation/NavMesh.h"

class dtNavMeshQuery;

class dtPathQueryInfo
{
public:
    dtPathQueryInfo() = default;
    ~dtPathQueryInfo() { purge(); }
    dtPathQueryInfo(const dtPathQueryInfo&) = delete;
    dtPathQueryInfo& operator=(const dtPathQueryInfo&) = delete;

    // Frees the record: nothing is recorded afterwards.
    void purge();
    void setAgentIdx(int agentIdx);
    // A fresh record of the search query just made (the agent index stays).
    void set(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
             const dtNavMeshQuery* query);
    // A deep copy of other's record (the caller sets the agent index).
    void copyFrom(const dtPathQueryInfo& other);

    bool isEmpty() const { return m_record == nullptr; }
    int getAgentIdx() const { return m_record != nullptr ? m_record->agentIdx : -1; }
    dtPolyRef getStartRef() const { return m_record != nullptr ? m_record->startRef : 0; }
    dtPolyRef getEndRef() const { return m_record != nullptr ? m_record->endRef : 0; }
    const float* getStartPos() const { return m_record != nullptr ? m_record->startPos : nullptr; }
    const float* getEndPos() const { return m_record != nullptr ? m_record->endPos : nullptr; }
    int getNodeCount() const { return m_record != nullptr ? m_record->nodeCount : 0; }
    const float* getNodePos(int i) const { return &m_record->nodePositions[i * 3]; }
    // The index of the node's parent among the recorded nodes, -1 for none.
    int getNodeParent(int i) const { return m_record->parents[i]; }

private:
    struct Record
    {
        int agentIdx;
        dtPolyRef startRef;
        dtPolyRef endRef;
        float startPos[3];
        float endPos[3];
        int* parents;
        float* nodePositions;
        int nodeCount;
    };
    // The record, made when missing; null when it cannot be had.
    Record* EnsureRecord();
    void FreeNodes();

    Record* m_record = nullptr;
};

dtPathQueryInfo* dtAllocPathQueryInfo();
void dtFreePathQueryInfo(dtPathQueryInfo* info);
