// The path request queue.
#include "Runtime/Navigation/PathQueue.h"

#include <cstring>

#include "Runtime/Navigation/NavMeshMath.h"

dtPathQueue::dtPathQueue() : m_nextHandle(1), m_maxPathSize(0), m_queueHead(0), m_navQuery(nullptr), m_navMesh(nullptr)
{
    // A ref of 0 marks a free slot and a null path one that has no buffer yet, so request returns
    // 0 until init has run.
    for (PathQuery& q : m_queue)
    {
        q.ref = 0;
        q.path = nullptr;
        q.npath = 0;
        q.status = 0;
        q.keepAlive = 0;
        q.timeStamp = 0;
        q.startRef = q.endRef = 0;
        q.recordInfo = 0;
    }
}

dtPathQueue::~dtPathQueue() { purge(); }

// Pending requests and uncollected results are dropped. With m_navQuery null, update returns at
// once. m_nextHandle is not reset, so numbering goes on after another init.
void dtPathQueue::purge()
{
    dtFreeNavMeshQuery(m_navQuery);
    m_navQuery = nullptr;
    for (PathQuery& q : m_queue)
    {
        dtFree(q.path);
        q.path = nullptr;
        q.ref = 0;
        q.status = 0;
    }
}

bool dtPathQueue::init(int maxPathSize, int maxSearchNodeCount, const dtNavMesh* navMesh)
{
    purge();
    m_navMesh = navMesh;
    m_navQuery = dtAllocNavMeshQuery(navMesh, maxSearchNodeCount);
    if (m_navQuery == nullptr || maxPathSize <= 0)
        return false;
    m_maxPathSize = maxPathSize;
    for (PathQuery& q : m_queue)
    {
        q.ref = 0;
        q.path = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * static_cast<size_t>(m_maxPathSize)));
        if (q.path == nullptr)
            return false;
    }
    m_queueHead = 0;
    return true;
}

dtPathQueue::PathQuery* dtPathQueue::FindSlot(unsigned int handle)
{
    // Free slots hold 0, so without this test a handle of 0 would match one of them.
    if (handle == 0)
        return nullptr;
    for (PathQuery& q : m_queue)
        if (q.ref == handle)
            return &q;
    return nullptr;
}

// Stores a copy of the ends and the filter in a free slot and returns; the search itself starts in
// a later update.
unsigned int dtPathQueue::request(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                                  const dtQueryFilter* filter, bool recordInfo)
{
    PathQuery* slot = nullptr;
    for (PathQuery& q : m_queue)
        if (q.ref == 0 && q.path != nullptr)
        {
            slot = &q;
            break;
        }
    if (slot == nullptr)
        return 0;
    const unsigned int handle = m_nextHandle;
    // The counter wraps from 0xffffffff to 1 and skips 0, which stands for no request.
    m_nextHandle = m_nextHandle == 0xffffffffu ? 1u : m_nextHandle + 1;
    slot->ref = handle;
    dtVcopy(slot->startPos, startPos);
    dtVcopy(slot->endPos, endPos);
    slot->startRef = startRef;
    slot->endRef = endRef;
    slot->npath = 0;
    slot->status = 0;
    slot->filter = *filter;
    slot->keepAlive = 0;
    slot->timeStamp = 0;
    slot->recordInfo = recordInfo ? 1 : 0;
    slot->info.purge();
    return handle;
}

bool dtPathQueue::HasRoom() const
{
    for (const PathQuery& q : m_queue)
        if (q.ref == 0 && q.path != nullptr)
            return true;
    return false;
}

// Slots are served in turn from m_queueHead, and one search at a time lives in m_navQuery. With a
// budget of 100, a first search that uses 60 leaves 40 for the next. If that one runs out, the
// loop stops with the head still on its slot, and the next update resumes it first.
void dtPathQueue::update(int maxIters)
{
    if (m_navQuery == nullptr)
        return;
    for (int i = 0; i < MAX_QUEUE; ++i)
    {
        PathQuery& q = m_queue[m_queueHead % MAX_QUEUE];
        if (q.ref == 0)
        {
            m_queueHead++;
            continue;
        }
        if (dtStatusSucceed(q.status) || dtStatusFailed(q.status))
        {
            // Counts the visits since the search ended: a result survives two of them and is
            // dropped on the third. The slot keeps its path buffer.
            q.keepAlive++;
            // Results nobody collects are dropped so the slot can serve again.
            if (q.keepAlive > 2)
            {
                q.ref = 0;
                q.status = 0;
            }
            m_queueHead++;
            continue;
        }
        if (q.status == 0)
        {
            // Status 0 means requested but not started. The stamp is taken at the start, so a mesh
            // change between slices leaves the result with an older stamp than the mesh.
            q.status = m_navQuery->initSlicedFindPath(q.startRef, q.endRef, q.startPos, q.endPos, &q.filter);
            q.timeStamp = m_navMesh->getTimeStamp();
        }
        if (dtStatusInProgress(q.status))
        {
            int iters = 0;
            q.status = m_navQuery->updateSlicedFindPath(maxIters, &iters);
            maxIters -= iters;
        }
        if (dtStatusSucceed(q.status))
        {
            q.status = m_navQuery->finalizeSlicedFindPath(q.path, &q.npath, m_maxPathSize);
            // The record has to be taken now, because the next search run by m_navQuery reuses the
            // node pool it is read from.
            if (q.recordInfo)
                q.info.set(q.startRef, q.endRef, q.startPos, q.endPos, m_navQuery);
        }
        // Leaving before the head advances is what lets an unfinished search continue in the next
        // update.
        if (maxIters <= 0)
            break;
        m_queueHead++;
    }
}

dtStatus dtPathQueue::getRequestStatus(unsigned int handle) const
{
    for (const PathQuery& q : m_queue)
        if (handle != 0 && q.ref == handle)
            return q.status;
    // An unknown, collected or dropped handle reads as failed, while a request still waiting to
    // start returns 0.
    return DT_FAILURE;
}

void dtPathQueue::setStaleInProgress(unsigned int handle)
{
    PathQuery* q = FindSlot(handle);
    // A stamp of 0 is what the corridor treats as stale. Requests that have not started are left
    // out, since they take a fresh stamp when they do.
    if (q != nullptr && dtStatusInProgress(q->status))
        q->timeStamp = 0;
}

// Frees the slot, so a handle yields its result once. Success means just that the handle was
// found; whether the search succeeded has to be asked of getRequestStatus beforehand.
dtStatus dtPathQueue::getPathResult(unsigned int handle, dtPolyRef* path, int* pathSize, unsigned int* timeStamp,
                                    dtPathQueryInfo* info, int maxPath)
{
    PathQuery* q = FindSlot(handle);
    if (q == nullptr)
        return DT_FAILURE;
    q->ref = 0;
    q->status = 0;
    // A path longer than the caller's buffer loses its end, and a negative maxPath counts as 0.
    // The slot's own buffer stays intact after ref is cleared, until a new request is searched
    // into it.
    const int n = dtMax(0, dtMin(q->npath, maxPath));
    if (n > 0)
        std::memcpy(path, q->path, sizeof(dtPolyRef) * static_cast<size_t>(n));
    *pathSize = n;
    if (timeStamp != nullptr)
        *timeStamp = q->timeStamp;
    if (info != nullptr)
    {
        // The copy followed by the purge amounts to a move. Without info the record stays in the
        // slot until request reuses it.
        info->copyFrom(q->info);
        q->info.purge();
    }
    return DT_SUCCESS;
}
