// The path corridor and its merges. A merge finds the polygon the path and
// a local search share and splices the search's polygons in at that point.
#include "Runtime/Navigation/PathCorridor.h"

#include <cstring>

#include "Runtime/Navigation/NavMeshMath.h"

namespace
{
// The path scanned in the given direction; for each entry every visited
// entry from the last to the first, so the earliest visited index of the
// first matching path entry wins.
bool NavFindCommon(const dtPolyRef* path, int npath, const dtPolyRef* visited, int nvisited, bool fromEnd,
                   int& furthestPath, int& furthestVisited)
{
    // Both indices stay at -1 when the two lists share nothing, so the merges must test the return
    // value before they use them.
    furthestPath = -1;
    furthestVisited = -1;
    for (int k = 0; k < npath; ++k)
    {
        // With path {A,B,C,D} and visited {B,C,E}, scanning from the end skips D and stops at C,
        // giving path index 2 and visited index 1; scanning from the front would stop at B with 1
        // and 0.
        const int i = fromEnd ? npath - 1 - k : k;
        bool found = false;
        // There is no break on a match: the loop runs on down to 0 and overwrites the result,
        // which is how a polygon visited twice yields its lower index.
        for (int j = nvisited - 1; j >= 0; --j)
            if (path[i] == visited[j])
            {
                furthestPath = i;
                furthestVisited = j;
                found = true;
            }
        if (found)
            return true;
    }
    return false;
}

// The path from orig on moved to start at req (as much as the buffer
// holds), room made for req polygons in front; how many were kept.
int NavMoveKeptTail(dtPolyRef* path, int npath, int maxPath, int req, int orig)
{
    // An orig at npath gives a size of 0, the case where nothing of the old path is kept.
    int size = dtMax(0, npath - orig);
    // What does not fit is cut from the far end, towards the target. The callers cap req at
    // maxPath, so this size cannot become negative.
    if (req + size > maxPath)
        size = maxPath - req;
    // Source and destination can overlap, hence memmove. The callers fill the first req entries
    // after this call; filling them earlier would overwrite polygons that are still to be moved.
    if (size > 0)
        std::memmove(path + req, path + orig, static_cast<size_t>(size) * sizeof(dtPolyRef));
    return size;
}
} // namespace

// The agent walked off along visited, so that run goes in front in reverse order. With path
// {A,B,C} and visited {A,D,E} the shared polygon is A, and the result is {E,D,A,B,C}. With visited
// {A,B} the agent moved forward, B is shared, and the path shrinks to {B,C}. Without a shared
// polygon the path stays as it is.
int dtMergeCorridorStartMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited)
{
    int furthestPath, furthestVisited;
    if (!NavFindCommon(path, npath, visited, nvisited, true, furthestPath, furthestVisited))
        return npath;
    // A visited run longer than the buffer keeps the polygons nearest the
    // agent (the end of the visited list) and drops the rest of the path.
    const int req = dtMin(nvisited - furthestVisited, maxPath);
    // The kept part starts one past the shared polygon, because the reversed run written below
    // ends with that polygon and it would otherwise appear twice.
    const int size = NavMoveKeptTail(path, npath, maxPath, req, dtMin(furthestPath + 1, npath));
    for (int i = 0; i < req; ++i)
        path[i] = visited[(nvisited - 1) - i];
    return req + size;
}

// The front of the path stays in place, and what was visited after the shared polygon is appended.
// With path {A,B,C} and visited {C,D} the result is {A,B,C,D}. If the target moves back, visited
// {C,B} shares B first from the front, nothing is appended and the path becomes {A,B}.
int dtMergeCorridorEndMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited)
{
    int furthestPath, furthestVisited;
    if (!NavFindCommon(path, npath, visited, nvisited, false, furthestPath, furthestVisited))
        return npath;
    const int ppos = furthestPath + 1;
    const int vpos = furthestVisited + 1;
    // A full buffer drops the last visited polygons, so the path can then end before the polygon
    // the target is in.
    const int count = dtMax(0, dtMin(nvisited - vpos, maxPath - ppos));
    if (count > 0)
        std::memcpy(path + ppos, visited + vpos, sizeof(dtPolyRef) * static_cast<size_t>(count));
    return ppos + count;
}

// Here visited runs forward from the start of the path and replaces the stretch before the shared
// polygon. With path {A,B,C,D} and visited {A,E,D} the shared polygon is D at visited index 2, and
// the result is {A,E,D}. A shared index of 0 leaves nothing to put in front, so the path is
// returned unchanged.
int dtMergeCorridorStartShortcut(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited)
{
    int furthestPath, furthestVisited;
    if (!NavFindCommon(path, npath, visited, nvisited, true, furthestPath, furthestVisited) || furthestVisited <= 0)
        return npath;
    const int req = dtMin(furthestVisited, maxPath);
    // Unlike the start-moved merge, the kept part includes the shared polygon, since the entries
    // copied below stop just before it.
    const int size = NavMoveKeptTail(path, npath, maxPath, req, furthestPath);
    for (int i = 0; i < req; ++i)
        path[i] = visited[i];
    return req + size;
}

// A new corridor has no buffer and a stamp of 0, so it counts as stale and not valid until init
// succeeds.
dtPathCorridor::dtPathCorridor()
    : m_navMesh(nullptr), m_path(nullptr), m_npath(0), m_maxPath(0), m_flags(0), m_timeStamp(0)
{
    dtVset(m_pos, 0, 0, 0);
    dtVset(m_target, 0, 0, 0);
}

dtPathCorridor::~dtPathCorridor() { dtFree(m_path); }

dtPathCorridor& dtPathCorridor::operator=(dtPathCorridor&& other) noexcept
{
    // Without this test a self-move would free the buffer it is about to keep.
    if (this == &other)
        return *this;
    dtFree(m_path);
    dtVcopy(m_pos, other.m_pos);
    dtVcopy(m_target, other.m_target);
    m_navMesh = other.m_navMesh;
    m_path = other.m_path;
    m_npath = other.m_npath;
    m_maxPath = other.m_maxPath;
    m_flags = other.m_flags;
    m_timeStamp = other.m_timeStamp;
    // The buffer now has one owner. Clearing the source's pointer keeps its destructor from
    // freeing the same memory again, and the zero counts leave it with an empty path.
    other.m_path = nullptr;
    other.m_npath = 0;
    other.m_maxPath = 0;
    return *this;
}

// Can be called again, since the previous buffer is freed first. The mesh must not be null once
// the allocation succeeds, because its time stamp is read. On failure both counts are zero, which
// turns later calls such as reset into no-ops.
bool dtPathCorridor::init(const dtNavMesh* navMesh, int maxPath)
{
    m_navMesh = navMesh;
    dtFree(m_path);
    m_path = maxPath > 0 ? static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * static_cast<size_t>(maxPath)))
                         : nullptr;
    if (m_path == nullptr)
    {
        m_maxPath = 0;
        m_npath = 0;
        return false;
    }
    m_npath = 0;
    m_maxPath = maxPath;
    m_flags = DT_PATHCORRIDOR_VALID;
    m_timeStamp = navMesh->getTimeStamp();
    return true;
}

// Starts over with a path of one polygon and the target at the agent's own position. It needs the
// buffer from init.
void dtPathCorridor::reset(dtPolyRef ref, const float* pos)
{
    if (m_maxPath < 1)
        return;
    dtVcopy(m_pos, pos);
    dtVcopy(m_target, pos);
    m_path[0] = ref;
    m_npath = 1;
    m_flags = DT_PATHCORRIDOR_VALID;
    m_timeStamp = m_navMesh->getTimeStamp();
}

// Jumps the agent to the target and keeps just the last polygon. The flags and the time stamp are
// left alone.
void dtPathCorridor::setToEnd()
{
    if (m_npath < 1)
        return;
    dtVcopy(m_pos, m_target);
    m_path[0] = m_path[m_npath - 1];
    m_npath = 1;
}

// Takes over a search result; a path longer than the buffer loses its end. The flags are replaced
// as a whole, but m_timeStamp is not touched, so isPathStale still goes by the earlier stamp until
// SetPathStale changes it.
void dtPathCorridor::setCorridor(const float* target, const dtNavMeshQuery* query, const dtPolyRef* path,
                                 int npath, bool partial)
{
    dtVcopy(m_target, target);
    npath = dtClamp(npath, 0, m_maxPath);
    if (npath > 0)
        std::memmove(m_path, path, sizeof(dtPolyRef) * static_cast<size_t>(npath));
    m_npath = npath;
    m_flags = static_cast<unsigned char>((npath > 0 ? DT_PATHCORRIDOR_VALID : 0) |
                                         (partial ? DT_PATHCORRIDOR_PARTIAL : 0));
    if (npath > 0)
    {
        // The target takes the surface height of the last polygon; when the height query fails it
        // keeps the height it was given.
        float h = 0;
        if (dtStatusSucceed(query->getPolyHeight(m_path[npath - 1], m_target, &h)))
            m_target[1] = h;
    }
}

dtStatus dtPathCorridor::findCorners(float* cornerVerts, unsigned char* cornerFlags, dtPolyRef* cornerPolys,
                                     int* cornerCount, int maxCorners, const dtNavMeshQuery* query) const
{
    *cornerCount = 0;
    if (m_npath == 0)
        return DT_SUCCESS;
    int ncorners = 0;
    const dtStatus status = query->findStraightPath(m_pos, m_target, m_path, m_npath, cornerVerts, cornerFlags,
                                                    cornerPolys, &ncorners, maxCorners);
    // A failed search is reported as success with no corners, so callers have to look at
    // cornerCount rather than the status.
    if (dtStatusFailed(status) || ncorners == 0)
        return DT_SUCCESS;
    // Corners within 0.01 of the agent in the ground plane are dropped from the front, as they
    // give no direction to steer in. An off-mesh connection stops the skipping even when the agent
    // stands on it, because the caller must still see it to cross it.
    const float minDistSqr = dtSqr(0.01f);
    int skip = 0;
    while (skip < ncorners)
    {
        if ((cornerFlags[skip] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) ||
            dtVdist2DSqr(&cornerVerts[skip * 3], m_pos) > minDistSqr)
            break;
        ++skip;
    }
    if (skip > 0)
    {
        // The three arrays are shifted together so that index i keeps describing the same corner.
        // With three corners and skip 1, corners 1 and 2 move to 0 and 1.
        ncorners -= skip;
        std::memmove(cornerVerts, cornerVerts + skip * 3, sizeof(float) * 3 * static_cast<size_t>(ncorners));
        std::memmove(cornerFlags, cornerFlags + skip, static_cast<size_t>(ncorners));
        std::memmove(cornerPolys, cornerPolys + skip, sizeof(dtPolyRef) * static_cast<size_t>(ncorners));
    }
    // The list ends with the first off-mesh connection: corners beyond it can be reached only
    // after crossing.
    for (int i = 0; i < ncorners; ++i)
        if (cornerFlags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION)
        {
            ncorners = i + 1;
            break;
        }
    *cornerCount = ncorners;
    return DT_SUCCESS | (status & DT_PARTIAL_RESULT);
}

void dtPathCorridor::optimizePathVisibilitySimple(const float* next, const dtNavMeshQuery* query,
                                                  const dtQueryFilter* filter)
{
    if (m_npath == 0)
        return;
    const int MAX_RES = 32;
    dtPolyRef res[MAX_RES];
    float t, norm[3], hit[3];
    int nres = 0;
    // The merge below runs when the ray got at least 99% of the way to next and crossed more than
    // one polygon. nres starts at 0 and is tested first, so t is not read when the ray reported no
    // polygons.
    query->raycast(m_path[0], m_pos, next, filter, &t, hit, norm, res, &nres, MAX_RES);
    if (nres > 1 && t > 0.99f)
        m_npath = dtMergeCorridorStartShortcut(m_path, m_npath, m_maxPath, res, nres);
}

bool dtPathCorridor::optimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    // With fewer than three polygons there is nothing between the two ends to improve.
    if (m_npath < 3)
        return false;
    const int MAX_ITER = 8;
    const int MAX_RES = 8;
    dtPolyRef res[MAX_RES];
    int nres = 0;
    dtStatus status = query->initSlicedFindPath(m_path[0], m_path[m_npath - 1], m_pos, m_target, filter);
    if (!dtStatusFailed(status))
        status = query->updateSlicedFindPath(MAX_ITER, nullptr);
    if (!dtStatusSucceed(status))
        return false;
    status = query->finalizeSlicedFindPathPartial(m_path, m_npath, res, &nres, MAX_RES);
    if (!dtStatusSucceed(status) || nres == 0)
        return false;
    // The result covers at most MAX_RES polygons from the start; the merge joins it to the rest of
    // the old path at the furthest polygon both share.
    m_npath = dtMergeCorridorStartShortcut(m_path, m_npath, m_maxPath, res, nres);
    return true;
}

// Drops the path up to and including the connection and puts the agent at its far end. With path
// {A,B,L,C} and connection L, prevRef is B and {C} remains. prevRef tells the mesh from which side
// the connection is entered; it stays 0 when the connection is the first entry.
bool dtPathCorridor::moveOverOffmeshConnection(dtPolyRef offMeshConRef, float* startPos, float* endPos,
                                               const dtNavMeshQuery* query)
{
    dtPolyRef prevRef = 0;
    int npos = 0;
    while (npos < m_npath && m_path[npos] != offMeshConRef)
    {
        prevRef = m_path[npos];
        npos++;
    }
    // One test covers two cases: the connection is not in the path (npos equals m_npath), or it is
    // the last entry and no polygon follows to land on. The path is unchanged in both.
    if (npos >= m_npath - 1)
        return false;
    for (int i = npos + 1; i < m_npath; ++i)
        m_path[i - npos - 1] = m_path[i];
    m_npath -= npos + 1;
    // The path is already shortened here, so a false return from this point differs from the one
    // above: the polygons are gone while m_pos has not moved.
    const dtStatus status =
        query->getAttachedNavMesh()->getOffMeshConnectionPolyEndPoints(prevRef, offMeshConRef, startPos, endPos);
    if (dtStatusSucceed(status))
    {
        dtVcopy(m_pos, endPos);
        return true;
    }
    return false;
}

void dtPathCorridor::movePosition(const float* npos, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    // Height is ignored in this comparison: a change in y alone does not count as a move.
    if (m_npath == 0 || (npos[0] == m_pos[0] && npos[2] == m_pos[2]))
        return;
    float result[3];
    const int MAX_VISITED = 16;
    dtPolyRef visited[MAX_VISITED];
    int nvisited = 0;
    const dtStatus status =
        query->moveAlongSurface(m_path[0], m_pos, npos, filter, result, visited, &nvisited, MAX_VISITED);
    if (dtStatusFailed(status))
    {
        // A failed move keeps the position and the path and just clears the valid flag for the
        // caller to notice through isPathValid.
        SetPathValid(false);
        return;
    }
    // The merge has to come before the height query: it puts the polygon the move ended in at the
    // front, and the height is then asked of m_path[0].
    m_npath = dtMergeCorridorStartMoved(m_path, m_npath, m_maxPath, visited, nvisited);
    float h = m_pos[1];
    // The old height is put back on failure, whatever the query left in h.
    if (dtStatusFailed(query->getPolyHeight(m_path[0], result, &h)))
        h = m_pos[1];
    result[1] = h;
    dtVcopy(m_pos, result);
}

// The mirror of movePosition: the move starts in the last polygon and the merge works on the end
// of the path. The agent's position and the front of the path stay put.
void dtPathCorridor::moveTargetPosition(const float* npos, const dtNavMeshQuery* query,
                                        const dtQueryFilter* filter)
{
    if (m_npath == 0)
        return;
    float result[3];
    const int MAX_VISITED = 16;
    dtPolyRef visited[MAX_VISITED];
    int nvisited = 0;
    const dtStatus status =
        query->moveAlongSurface(m_path[m_npath - 1], m_target, npos, filter, result, visited, &nvisited, MAX_VISITED);
    if (dtStatusFailed(status))
    {
        SetPathValid(false);
        return;
    }
    m_npath = dtMergeCorridorEndMoved(m_path, m_npath, m_maxPath, visited, nvisited);
    float h = m_target[1];
    if (dtStatusFailed(query->getPolyHeight(m_path[m_npath - 1], result, &h)))
        h = m_target[1];
    result[1] = h;
    dtVcopy(m_target, result);
}

void dtPathCorridor::SetPathValid(bool valid)
{
    // The operands are promoted to int, hence the cast. The partial flag keeps its value.
    m_flags = static_cast<unsigned char>(valid ? (m_flags | DT_PATHCORRIDOR_VALID) : (m_flags & ~DT_PATHCORRIDOR_VALID));
}

void dtPathCorridor::SetPathPartial(bool partial)
{
    m_flags = static_cast<unsigned char>(partial ? (m_flags | DT_PATHCORRIDOR_PARTIAL)
                                                 : (m_flags & ~DT_PATHCORRIDOR_PARTIAL));
}

// A stamp of 0 is reserved to mean stale; clearing the mark takes the mesh's current stamp, which
// needs the mesh from init.
void dtPathCorridor::SetPathStale(bool stale) { m_timeStamp = stale ? 0 : m_navMesh->getTimeStamp(); }

// Testing for 0 first lets a corridor without a mesh answer without following its null pointer.
bool dtPathCorridor::isPathStale() const { return m_timeStamp == 0 || m_timeStamp != m_navMesh->getTimeStamp(); }

// Zeroing the counts with the pointer makes the getters report an empty path and reset do nothing
// until init is called again.
void dtPathCorridor::freePath()
{
    dtFree(m_path);
    m_path = nullptr;
    m_npath = 0;
    m_maxPath = 0;
}
