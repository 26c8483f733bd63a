// Up to eight path requests searched in slices under one shared iteration
// budget per update, their results handed out by handle; a request may ask
// for a record of its search (the nodes it visited).
#pragma once

#include "Runtime/Navigation/NavMeshQuery.h"
#include "Runtime/Navigation/PathQueryInfo.h"

class dtPathQueue
{
public:
    dtPathQueue();
    ~dtPathQueue();
    dtPathQueue(const dtPathQueue&) = delete;
    dtPathQueue& operator=(const dtPathQueue&) = delete;

    bool init(int maxPathSize, int maxSearchNodeCount, const dtNavMesh* navMesh);
    void update(int maxIters);
    unsigned int request(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                         const dtQueryFilter* filter, bool recordInfo = false);
    // A request made now would get a slot: request returns 0, and changes
    // nothing, while this is false.
    bool HasRoom() const;
    dtStatus getRequestStatus(unsigned int handle) const;
    void setStaleInProgress(unsigned int handle);
    // With info, the request's search record moves there.
    dtStatus getPathResult(unsigned int handle, dtPolyRef* path, int* pathSize, unsigned int* timeStamp,
                           dtPathQueryInfo* info, int maxPath);
    void purge();
    void setHeightQuery(const dtHeightQuery* q)
    {
        if (m_navQuery != nullptr)
            m_navQuery->setHeightQuery(q);
    }

    static const int MAX_QUEUE = 8;

private:
    struct PathQuery
    {
        unsigned int ref;
        float startPos[3], endPos[3];
        dtPolyRef startRef, endRef;
        dtPolyRef* path;
        int npath;
        dtStatus status;
        int keepAlive;
        unsigned int timeStamp;
        dtQueryFilter filter;
        unsigned char recordInfo;
        dtPathQueryInfo info;
    };
    PathQuery* FindSlot(unsigned int handle);

    PathQuery m_queue[MAX_QUEUE];
    unsigned int m_nextHandle;
    int m_maxPathSize;
    int m_queueHead;
    dtNavMeshQuery* m_navQuery;
    const dtNavMesh* m_navMesh;
};
