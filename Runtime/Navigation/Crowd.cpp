// The crowd's pools, agents, obstacles and move requests: everything that
// runs on the main thread between updates.
#include "Runtime/Navigation/Crowd.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Runtime/Navigation/NavMeshMath.h"

namespace
{
// Keeps agents, their filters and their link records in parallel arrays indexed by the agent
// handle, with free slots chained through nneis. init sizes the pools and setNavMesh then builds
// the queries; until both have run, addAgent fails. A new target becomes a request, which
// updateMoveRequest passes to the path queue and whose result it later joins to the agent's
// corridor. Obstacles live in a pool of their own with a used flag per slot. Pools grow by
// reallocation, so handles stay valid but pointers into them do not.
const int CROWD_MAX_PATHQUEUE_NODES = 4096;
// Bounds the agents' corridors, the path queue's results and m_pathResult alike, so they have to
// change together.
const int CROWD_MAX_PATH_RESULT = 256;
// Holds until init puts the caller's value in its place.
const int CROWD_MAX_ITERS_PER_UPDATE = 100;

// Returns a new block with the first oldCount elements copied bytewise and the rest uninitialised.
// The old block is neither changed nor freed, so a caller that grows several arrays can drop the
// new ones if any allocation fails and still have its old state.
template <class T> T* CrowdGrowArray(T* old, int oldCount, int newCount)
{
    T* grown = static_cast<T*>(dtAlloc(sizeof(T) * static_cast<size_t>(newCount)));
    if (grown == nullptr)
        return nullptr;
    if (old != nullptr && oldCount > 0)
        std::memcpy(static_cast<void*>(grown), old, sizeof(T) * static_cast<size_t>(oldCount));
    return grown;
}

// The agents' pool, on the agents' own alignment (a cache line), so that no
// line holds parts of two agents.
dtCrowdAgent* AllocateAgents(int n)
{
    // Raw memory: the caller constructs the agents. The nothrow form returns null on failure,
    // which ReserveAgents tests for.
    return static_cast<dtCrowdAgent*>(::operator new(sizeof(dtCrowdAgent) * static_cast<size_t>(n),
                                                     std::align_val_t(alignof(dtCrowdAgent)), std::nothrow));
}

void FreeAgents(dtCrowdAgent* agents)
{
    // An aligned new needs the matching aligned delete. No destructors run here; the caller has
    // run them already.
    if (agents != nullptr)
        ::operator delete(agents, std::align_val_t(alignof(dtCrowdAgent)));
}
} // namespace

dtOccupiedOffMeshLinks::~dtOccupiedOffMeshLinks() { dtFree(m_refs); }

// Empties the set and makes room for n refs, reusing the buffer if it is large enough. Nothing
// needs copying, as the count is already 0. If the allocation fails, the smaller buffer stays in
// use.
void dtOccupiedOffMeshLinks::reset(int n)
{
    m_count = 0;
    if (n <= m_capacity)
        return;
    dtPolyRef* grown = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * static_cast<size_t>(n)));
    if (grown == nullptr)
        return;
    dtFree(m_refs);
    m_refs = grown;
    m_capacity = n;
}

// A ref is stored once at most, so a single remove frees it. When the set is full the ref is not
// stored; reset decides the capacity.
void dtOccupiedOffMeshLinks::insert(dtPolyRef ref)
{
    if (contains(ref) || m_count >= m_capacity)
        return;
    m_refs[m_count++] = ref;
}

bool dtOccupiedOffMeshLinks::contains(dtPolyRef ref) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_refs[i] == ref)
            return true;
    return false;
}

void dtOccupiedOffMeshLinks::remove(dtPolyRef ref)
{
    for (int i = 0; i < m_count; ++i)
        if (m_refs[i] == ref)
        {
            // Order has no meaning, so the last ref fills the gap: removing 7 from 7, 8, 9 leaves
            // 9, 8.
            m_refs[i] = m_refs[m_count - 1];
            m_count--;
            return;
        }
}

dtCrowd::dtCrowd()
    : m_maxAgents(0), m_agentFreelist(-1), m_pathQueueIterations(CROWD_MAX_ITERS_PER_UPDATE), m_agents(nullptr),
      m_links(nullptr), m_filters(nullptr), m_grid(nullptr), m_pathResult(nullptr), m_activeAgentIds(nullptr),
      m_activeObstacleIds(nullptr), m_numActiveAgents(0), m_numActiveObstacles(0), m_maxObstacles(0),
      m_numObstacles(0), m_obstacleUsed(nullptr), m_obstacles(nullptr), m_requests(nullptr), m_numRequests(0),
      m_navMesh(nullptr), m_navquery(nullptr)
{
    dtVset(m_ext, 0, 0, 0);
    std::memset(m_obstacleQueryParams, 0, sizeof(m_obstacleQueryParams));
    for (dtNavMeshQuery*& q : m_jobQueries)
        q = nullptr;
}

dtCrowd::~dtCrowd() { purge(); }

void dtCrowd::FreeJobQueries()
{
    for (dtNavMeshQuery*& q : m_jobQueries)
    {
        dtFreeNavMeshQuery(q);
        q = nullptr;
    }
}

// Brings the pools back to zero capacity, for the destructor and for a new init. Pointers are
// nulled and counts zeroed as their memory goes, so a repeated call finds nothing left to release.
void dtCrowd::purge()
{
    // The element destructors, here and for the filters, still need the old m_maxAgents; it is
    // zeroed only after both loops.
    for (int i = 0; i < m_maxAgents; ++i)
        m_agents[i].~dtCrowdAgent();
    FreeAgents(m_agents);
    m_agents = nullptr;
    dtFree(m_links);
    m_links = nullptr;
    if (m_filters != nullptr)
        for (int i = 0; i < m_maxAgents; ++i)
            m_filters[i].~dtQueryFilter();
    dtFree(m_filters);
    m_filters = nullptr;
    dtFree(m_activeAgentIds);
    m_activeAgentIds = nullptr;
    dtFree(m_requests);
    m_requests = nullptr;
    m_maxAgents = 0;
    m_agentFreelist = -1;
    m_numActiveAgents = 0;
    m_numRequests = 0;
    dtFree(m_obstacleUsed);
    m_obstacleUsed = nullptr;
    dtFree(m_obstacles);
    m_obstacles = nullptr;
    dtFree(m_activeObstacleIds);
    m_activeObstacleIds = nullptr;
    dtFree(m_neighbourMotion);
    m_neighbourMotion = nullptr;
    m_neighbourMotionCapacity = 0;
    m_maxObstacles = 0;
    m_numObstacles = 0;
    m_numActiveObstacles = 0;
    dtFree(m_pathResult);
    m_pathResult = nullptr;
    dtFreeProximityGrid(m_grid);
    m_grid = nullptr;
    dtFreeNavMeshQuery(m_navquery);
    m_navquery = nullptr;
    FreePathQueryInfos();
    FreeJobQueries();
}

void dtCrowd::FreePathQueryInfos()
{
    for (int i = 0; i < m_numPathQueryInfos; ++i)
        dtFreePathQueryInfo(m_pathQueryInfos[i]);
    dtFree(m_pathQueryInfos);
    m_pathQueryInfos = nullptr;
    m_numPathQueryInfos = 0;
}

// Switching recording off frees all records, which also ends the life of pointers obtained from
// getAgentPathQueryInfo.
void dtCrowd::setRecordPathSearches(bool record)
{
    m_recordPathSearches = record ? 1 : 0;
    if (!record)
        FreePathQueryInfos();
}

dtPathQueryInfo* dtCrowd::FindPathQueryInfo(int agentIdx) const
{
    for (int i = 0; i < m_numPathQueryInfos; ++i)
        if (m_pathQueryInfos[i]->getAgentIdx() == agentIdx)
            return m_pathQueryInfos[i];
    return nullptr;
}

const dtPathQueryInfo* dtCrowd::getAgentPathQueryInfo(int agentIdx) const
{
    return FindPathQueryInfo(agentIdx);
}

// Keeps one record per agent by replacing an earlier one. On true the crowd owns info; on false it
// still belongs to the caller, who has to free it.
bool dtCrowd::KeepPathQueryInfo(int agentIdx, dtPathQueryInfo* info)
{
    info->setAgentIdx(agentIdx);
    for (int i = 0; i < m_numPathQueryInfos; ++i)
        if (m_pathQueryInfos[i]->getAgentIdx() == agentIdx)
        {
            dtFreePathQueryInfo(m_pathQueryInfos[i]);
            m_pathQueryInfos[i] = info;
            return true;
        }
    void* grown = dtRealloc(m_pathQueryInfos, sizeof(dtPathQueryInfo*) * static_cast<size_t>(m_numPathQueryInfos + 1));
    if (grown == nullptr)
        return false;
    // Assigned only after the null check, so that a failed growth does not lose the pointer to the
    // existing records.
    m_pathQueryInfos = static_cast<dtPathQueryInfo**>(grown);
    m_pathQueryInfos[m_numPathQueryInfos++] = info;
    return true;
}

// Starts with a purge, so earlier agents, obstacles and queries are gone and setNavMesh has to be
// called again afterwards.
bool dtCrowd::init(int agents, int pathQueueIterations)
{
    purge();
    m_pathQueueIterations = pathQueueIterations;
    // All avoidance slots begin with the same settings; setObstacleAvoidanceParams replaces them
    // one at a time.
    for (dtObstacleAvoidanceParams& p : m_obstacleQueryParams)
    {
        p.velBias = 0.7f;
        p.weightDesVel = 0.2f;
        p.weightCurVel = 0.1f;
        p.weightSide = 0.8f;
        p.weightToi = 1.0f;
        p.unusedByQuery = 0.0f;
        p.horizTime = 2.0f;
        p.unusedBySampler = 0;
        p.adaptiveDivs = 7;
        p.adaptiveRings = 3;
        p.adaptiveDepth = 3;
    }
    // The obstacle pool begins at the size of the agent pool, and each grows separately from then
    // on.
    if (!ReserveAgents(agents) || !ReserveObstacles(agents))
        return false;
    m_pathResult = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * CROWD_MAX_PATH_RESULT));
    return m_pathResult != nullptr;
}

// Only grows: a size not above the present one changes nothing and returns false. All five blocks
// are obtained before a member is touched, so a failed allocation leaves the crowd as it was.
bool dtCrowd::ReserveAgents(int n)
{
    if (n <= m_maxAgents)
        return false;
    const int old = m_maxAgents;
    dtCrowdAgent* agents = AllocateAgents(n);
    dtCrowdLinkTraversal* links = CrowdGrowArray(m_links, old, n);
    dtQueryFilter* filters = CrowdGrowArray(m_filters, old, n);
    int* ids = CrowdGrowArray(m_activeAgentIds, old, n);
    // Requests are packed at the front, so only those in use are copied, not one per old agent.
    dtCrowdPathRequest* requests = CrowdGrowArray(m_requests, m_numRequests, n);
    if (agents == nullptr || links == nullptr || filters == nullptr || ids == nullptr || requests == nullptr)
    {
        FreeAgents(agents);
        dtFree(links);
        dtFree(filters);
        dtFree(ids);
        dtFree(requests);
        return false;
    }
    // All slots are constructed first, because the old agents are then moved in by assignment,
    // which needs a live object on the receiving side.
    for (int i = 0; i < n; ++i)
        new (&agents[i]) dtCrowdAgent();
    for (int i = 0; i < old; ++i)
    {
        agents[i] = static_cast<dtCrowdAgent&&>(m_agents[i]);
        m_agents[i].~dtCrowdAgent();
    }
    FreeAgents(m_agents);
    dtFree(m_links);
    // The old filters were taken over bytewise and live on in the new block, so their old memory
    // is freed without running destructors.
    dtFree(m_filters);
    dtFree(m_activeAgentIds);
    dtFree(m_requests);
    m_agents = agents;
    m_links = links;
    m_filters = filters;
    m_activeAgentIds = ids;
    m_requests = requests;
    for (int i = old; i < n; ++i)
    {
        new (&m_filters[i]) dtQueryFilter();
        dtCrowdAgent& ag = m_agents[i];
        std::memset(&ag.params, 0, sizeof(ag.params));
        std::memset(ag.neis, 0, sizeof(ag.neis));
        ag.active = 0;
        ag.state = 0;
        ag.nneis = i + 1; // the free list runs through nneis
        std::memset(&m_links[i], 0, sizeof(dtCrowdLinkTraversal));
        m_activeAgentIds[i] = -1;
    }
    // Ends the chain of new slots with the previous free list. Growing from 2 to 4 slots with an
    // empty list gives 2, then 3, then -1.
    m_agents[n - 1].nneis = m_agentFreelist;
    m_agentFreelist = old;
    m_maxAgents = n;
    // Has to follow the new m_maxAgents, from which the grid is sized.
    ResizeProximityGrid();
    return true;
}

// Succeeds at once if the capacity already suffices. New obstacle records stay uninitialised,
// since AddObstacle zeroes a record when it gives out the slot; the used flags must be 0 from the
// start, because its search reads them.
bool dtCrowd::ReserveObstacles(int n)
{
    if (n <= m_maxObstacles)
        return true;
    unsigned char* used = CrowdGrowArray(m_obstacleUsed, m_maxObstacles, n);
    dtCrowdObstacle* obstacles = CrowdGrowArray(m_obstacles, m_maxObstacles, n);
    int* ids = CrowdGrowArray(m_activeObstacleIds, m_maxObstacles, n);
    if (used == nullptr || obstacles == nullptr || ids == nullptr)
    {
        dtFree(used);
        dtFree(obstacles);
        dtFree(ids);
        return false;
    }
    std::memset(used + m_maxObstacles, 0, static_cast<size_t>(n - m_maxObstacles));
    for (int i = m_maxObstacles; i < n; ++i)
        ids[i] = -1;
    dtFree(m_obstacleUsed);
    dtFree(m_obstacles);
    dtFree(m_activeObstacleIds);
    m_obstacleUsed = used;
    m_obstacles = obstacles;
    m_activeObstacleIds = ids;
    m_maxObstacles = n;
    ResizeProximityGrid();
    return true;
}

// Builds the new grid before freeing the old one, so that a failure keeps the old grid in place.
// With 100 agents and 20 obstacles the grid is initialised with 480.
bool dtCrowd::ResizeProximityGrid()
{
    dtProximityGrid* grid = dtAllocProximityGrid();
    if (grid == nullptr || !grid->init(4 * (m_maxAgents + m_maxObstacles)))
    {
        dtFreeProximityGrid(grid);
        return false;
    }
    dtFreeProximityGrid(m_grid);
    m_grid = grid;
    return true;
}

// Rebuilds what is bound to the mesh: the path queue, the main query and the job queries. The
// radius r also sets the search box for finding nearest polygons; 0.5 gives extents of 1, 0.75 and
// 1.
bool dtCrowd::setNavMesh(const dtNavMesh* navMesh, float r)
{
    m_navMesh = navMesh;
    if (!m_pathq.init(CROWD_MAX_PATH_RESULT, CROWD_MAX_PATHQUEUE_NODES, navMesh))
        return false;
    dtFreeNavMeshQuery(m_navquery);
    m_navquery = dtAllocNavMeshQuery(navMesh, 512);
    FreeJobQueries();
    for (dtNavMeshQuery*& q : m_jobQueries)
    {
        q = dtAllocNavMeshQuery(navMesh, 0);
        if (q == nullptr)
            return false;
    }
    dtVset(m_ext, 2.0f * r, 1.5f * r, 2.0f * r);
    if (m_navquery == nullptr)
        return false;
    // The queries just made do not know a height query that was set earlier, so it is handed out
    // again.
    setHeightMeshQuery(m_heightQuery);
    return true;
}

// Only the pointer is kept, so q has to stay alive while the crowd uses it. It may be set before
// setNavMesh, which passes it to the queries it creates.
void dtCrowd::setHeightMeshQuery(const dtHeightQuery* q)
{
    m_heightQuery = q;
    if (m_navquery != nullptr)
        m_navquery->setHeightQuery(q);
    for (dtNavMeshQuery* job : m_jobQueries)
        if (job != nullptr)
            job->setHeightQuery(q);
    m_pathq.setHeightQuery(q);
}

// Changes the link polygon on record for an agent. If the old one is marked occupied, the mark
// moves along; removing it first makes room for the insert even in a full set.
void dtCrowd::setAgentAnimationPolyRef(dtCrowdHandle handle, dtPolyRef ref)
{
    if (handle < 0 || handle >= m_maxAgents)
        return;
    dtCrowdLinkTraversal& link = m_links[handle];
    if (link.polyRef != 0 && link.polyRef != ref && m_occupiedLinks.contains(link.polyRef))
    {
        m_occupiedLinks.remove(link.polyRef);
        m_occupiedLinks.insert(ref);
    }
    link.polyRef = ref;
}

void dtCrowd::setObstacleAvoidanceParams(int idx, const dtObstacleAvoidanceParams* params)
{
    if (idx >= 0 && idx < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS)
        m_obstacleQueryParams[idx] = *params;
}

const dtObstacleAvoidanceParams* dtCrowd::getObstacleAvoidanceParams(int idx) const
{
    return idx >= 0 && idx < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS ? &m_obstacleQueryParams[idx] : nullptr;
}

// Null only for a handle outside the pool. A free slot still gives a pointer, so callers have to
// look at active, and growth of the pool invalidates the pointer.
const dtCrowdAgent* dtCrowd::getAgent(dtCrowdHandle handle) const
{
    return handle >= 0 && handle < m_maxAgents ? &m_agents[handle] : nullptr;
}

dtCrowdAgent* dtCrowd::getAgent(dtCrowdHandle handle)
{
    return handle >= 0 && handle < m_maxAgents ? &m_agents[handle] : nullptr;
}

// Places the agent on the nearest polygon that lies within m_ext and matches the walkable mask. On
// failure handle is -1 and a slot already taken returns to the free list.
bool dtCrowd::addAgent(dtCrowdHandle& handle, const float* pos, const dtCrowdAgentParams* params)
{
    handle = -1;
    if (m_navquery == nullptr)
        return false;
    // Doubles the pool, 8 to 16 for example; dtMax lets an empty pool grow to 1.
    if (m_agentFreelist == -1 && !ReserveAgents(dtMax(2 * m_maxAgents, 1)))
        return false;
    // Read after the growth above, which replaces both the free list and the agent array.
    const int idx = m_agentFreelist;
    dtCrowdAgent* ag = &m_agents[idx];
    // nneis is the free-list link only while the slot is free; further down it becomes the
    // neighbour count and starts at 0.
    m_agentFreelist = ag->nneis;
    dtQueryFilter filter;
    filter.setIncludeFlags(params->walkableMask);
    float nearest[3];
    dtPolyRef ref = 0;
    m_navquery->findNearestPoly(pos, m_ext, &filter, &ref, nearest);
    if (ref == 0 || !ag->corridor.init(m_navMesh, CROWD_MAX_PATH_RESULT))
    {
        ag->nneis = m_agentFreelist;
        m_agentFreelist = idx;
        return false;
    }
    ag->corridor.reset(ref, nearest);
    ag->boundary.reset();
    handle = idx;
    updateAgentParameters(idx, params);
    ag->topologyOptTime = 0;
    ag->nneis = 0;
    ag->ncorners = 0;
    dtVcopy(ag->npos, nearest);
    dtVset(ag->disp, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->prevPos, 0, 0, 0);
    // A negative distance means not known, and makes CalculateRemainingPath measure the corridor.
    ag->remainingDistance = -1.0f;
    ag->desiredSpeed = 0;
    ag->state = DT_CROWDAGENT_STATE_IDLE;
    ag->active = 1;
    ag->stopped = 0;
    ag->braking = 0;
    ag->arrived = 0;
    ag->requestPending = 0;
    return true;
}

// A handle that is out of range or no longer active is ignored, and handle is -1 afterwards in
// either case.
void dtCrowd::removeAgent(dtCrowdHandle& handle)
{
    if (handle < 0 || handle >= m_maxAgents || !m_agents[handle].active)
    {
        handle = -1;
        return;
    }
    // Releases a link the agent is on, so that it does not stay occupied and the slot's next agent
    // does not inherit the traversal.
    completeOffMeshLink(handle);
    // Requests are found by slot: one left behind would be taken for a
    // request of the next agent given this slot, and a nudge of that
    // agent's target would move this agent's old target instead.
    for (int i = 0; i < m_numRequests; ++i)
        if (m_requests[i].agentIndex == handle)
        {
            // Shifting instead of swapping keeps the remaining requests in their order. The search
            // can stop here, as an agent has one request at most.
            for (int k = i + 1; k < m_numRequests; ++k)
                m_requests[k - 1] = m_requests[k];
            --m_numRequests;
            break;
        }
    dtCrowdAgent& ag = m_agents[handle];
    ag.active = 0;
    ag.requestPending = 0;
    ag.corridor.freePath();
    ag.nneis = m_agentFreelist;
    m_agentFreelist = handle;
    handle = -1;
}

void dtCrowd::updateAgentParameters(dtCrowdHandle handle, const dtCrowdAgentParams* params)
{
    m_agents[handle].params = *params;
    // A new walkable mask may forbid polygons of the present path, so the path is marked stale.
    // Other parameters do not affect which polygons are allowed.
    if (m_filters[handle].getIncludeFlags() != params->walkableMask)
    {
        m_filters[handle].setIncludeFlags(params->walkableMask);
        markPathStale(handle);
    }
}

void dtCrowd::initializeAgentFilter(dtCrowdHandle handle, const float* costs, int count)
{
    if (count < 1)
        return;
    // Areas from count onwards keep their costs, and costs beyond DT_MAX_AREAS are not read.
    for (int i = 0; i < dtMin(count, DT_MAX_AREAS); ++i)
        m_filters[handle].setAreaCost(i, costs[i]);
}

// Any agent gets the new position and loses its known distance. Only an idle one has its corridor
// moved as well: it slides to pos, shrinks to the polygon reached, and its own position, which may
// differ from pos, is copied back to npos.
void dtCrowd::updateAgentPosition(dtCrowdHandle handle, const float* pos)
{
    dtCrowdAgent& ag = m_agents[handle];
    dtVcopy(ag.npos, pos);
    ag.remainingDistance = -1.0f;
    if (ag.state != DT_CROWDAGENT_STATE_IDLE)
        return;
    ag.corridor.movePosition(pos, m_navquery, &m_filters[handle]);
    ag.corridor.reset(ag.corridor.getFirstPoly(), ag.corridor.getPos());
    dtVcopy(ag.npos, ag.corridor.getPos());
    ag.ncorners = 0;
}

// Leaves the agent idle on its first polygon. With requestPending cleared, a request still in the
// list is dropped by the next updateMoveRequest.
void dtCrowd::resetAgentPath(dtCrowdHandle handle)
{
    // Comes first, because it may set npos to the link's end and the state to walking: the
    // corridor reset needs that npos, and the idle state has to be written afterwards.
    completeOffMeshLink(handle);
    dtCrowdAgent& ag = m_agents[handle];
    ag.ncorners = 0;
    ag.requestPending = 0;
    ag.corridor.reset(ag.corridor.getFirstPoly(), ag.npos);
    ag.state = DT_CROWDAGENT_STATE_IDLE;
    ag.remainingDistance = -1.0f;
    dtVset(ag.dvel, 0, 0, 0);
}

void dtCrowd::markPathStale(int idx)
{
    dtCrowdAgent& ag = m_agents[idx];
    // A lone polygon without corners or partial mark is no path that could go stale.
    if (ag.ncorners > 0 || ag.corridor.getPathCount() > 1 || ag.corridor.isPathPartial())
        ag.corridor.SetPathStale(true);
    if (!ag.requestPending)
        return;
    for (int i = 0; i < m_numRequests; ++i)
        if (m_requests[i].agentIndex == idx)
        {
            m_pathq.setStaleInProgress(m_requests[i].pathqRef);
            break;
        }
}

// Ends a traversal at once: the link is released and the agent stands at its end, walking. A
// polyRef of 0 means no traversal, so a second call does nothing.
void dtCrowd::completeOffMeshLink(int idx)
{
    dtCrowdLinkTraversal& link = m_links[idx];
    if (link.polyRef == 0)
        return;
    m_occupiedLinks.remove(link.polyRef);
    link.polyRef = 0;
    m_agents[idx].state = DT_CROWDAGENT_STATE_WALKING;
    dtVcopy(m_agents[idx].npos, link.endPos);
}

// Returns the known distance if there is one, infinity while the agent is on a link, and otherwise
// a length measured from freshly found corners. The measured value is not stored, so each such
// call repeats the work.
float dtCrowd::CalculateRemainingPath(dtCrowdHandle handle)
{
    dtCrowdAgent& ag = m_agents[handle];
    if (ag.remainingDistance >= 0.0f)
        return ag.remainingDistance;
    if (m_links[handle].polyRef != 0)
        return std::numeric_limits<float>::infinity();
    float verts[DT_CROWDAGENT_MAX_CORNERS * 3];
    unsigned char flags[DT_CROWDAGENT_MAX_CORNERS];
    dtPolyRef polys[DT_CROWDAGENT_MAX_CORNERS];
    int n = 0;
    ag.corridor.findCorners(verts, flags, polys, &n, DT_CROWDAGENT_MAX_CORNERS, m_navquery);
    return CalculateKnownPathLength(ag.npos, n, flags, verts, ag.corridor);
}

// Puts the agent back on the mesh at the polygon nearest to its corridor position. Without one in
// reach the path is reset and marked invalid, and the result is false.
bool dtCrowd::remapAgentPathStart(dtCrowdHandle handle)
{
    dtCrowdAgent& ag = m_agents[handle];
    const dtQueryFilter* filter = &m_filters[handle];
    dtPolyRef ref = 0;
    float nearest[3];
    m_navquery->findNearestPoly(ag.corridor.getPos(), m_ext, filter, &ref, nearest);
    if (ref == 0)
    {
        resetAgentPath(handle);
        ag.corridor.SetPathValid(false);
        ag.ncorners = 0;
        return false;
    }
    dtVcopy(ag.npos, nearest);
    ag.corridor.reset(ref, nearest);
    // The new corridor holds only the start polygon, so it is marked as both stale and partial.
    ag.corridor.SetPathStale(true);
    ag.corridor.SetPathPartial(true);
    if (ag.ncorners == 0)
        return true;
    const int MAX_RES = 32;
    dtPolyRef res[MAX_RES];
    int nres = 0;
    float t = 0, hit[3], normal[3];
    // Gives the agent a short way to walk on: the polygons in a straight line towards its next
    // corner become the corridor.
    m_navquery->raycast(ref, nearest, ag.cornerVerts, filter, &t, hit, normal, res, &nres, MAX_RES);
    if (nres > 0)
    {
        float point[3];
        // t is the fraction of the way to the corner, so 0.25 stops after a quarter. A ray that
        // meets no wall gives a t above 1, and the clamp then selects the corner itself.
        dtVlerp(point, nearest, ag.cornerVerts, dtMin(t, 1.0f));
        ag.corridor.setCorridor(point, m_navquery, res, nres, true);
        dtVcopy(ag.cornerVerts, point);
        ag.cornerPolys[0] = res[nres - 1];
    }
    else
    {
        dtVcopy(ag.cornerVerts, nearest);
        ag.cornerPolys[0] = ref;
    }
    // The point found is the only corner left and is therefore the end of the path.
    ag.cornerFlags[0] = DT_STRAIGHTPATH_END;
    ag.ncorners = 1;
    return true;
}

// An agent has at most one request, so m_maxAgents entries are enough and a later target reuses
// the entry. A new one is zeroed, which makes adjustRef 0 and so means that no nudge is waiting.
dtCrowd::dtCrowdPathRequest* dtCrowd::FindOrAddRequest(int idx, bool& added)
{
    added = false;
    for (int i = 0; i < m_numRequests; ++i)
        if (m_requests[i].agentIndex == idx)
            return &m_requests[i];
    if (m_numRequests >= m_maxAgents)
        return nullptr;
    dtCrowdPathRequest* req = &m_requests[m_numRequests++];
    std::memset(req, 0, sizeof(*req));
    req->agentIndex = idx;
    added = true;
    return req;
}

dtCrowd::dtCrowdPathRequest* dtCrowd::BeginMoveRequest(dtCrowdHandle handle, dtPolyRef ref, bool& added)
{
    added = false;
    if (handle < 0 || handle >= m_maxAgents || ref == 0)
        return nullptr;
    dtCrowdPathRequest* req = FindOrAddRequest(handle, added);
    if (req == nullptr)
        return nullptr;
    dtCrowdAgent& ag = m_agents[handle];
    // An agent crossing an off-mesh link keeps that state, so a new target does not break off the
    // crossing.
    if (ag.state != DT_CROWDAGENT_STATE_OFFMESH)
        ag.state = DT_CROWDAGENT_STATE_WALKING;
    ag.requestPending = 1;
    return req;
}

bool dtCrowd::requestMoveTarget(dtCrowdHandle handle, dtPolyRef ref, const float* pos)
{
    bool added = false;
    dtCrowdPathRequest* req = BeginMoveRequest(handle, ref, added);
    if (req == nullptr)
        return false;
    req->targetRef = ref;
    dtVcopy(req->targetPos, pos);
    // Starts over even if a search is running: without its reference, the older result is never
    // fetched.
    req->pathqRef = 0;
    // State 2 waits for the path queue, 3 has a search running and 4 is a nudge without a search.
    // 1 is done and 0 given up; ServeMoveRequests removes both.
    req->state = 2;
    // This path collects the polygons the target crosses when nudged, starting with its own.
    req->path[0] = ref;
    req->npath = 1;
    // A nudge of the target this replaces would move the new target
    // toward the old one.
    req->adjustRef = 0;
    dtVset(req->adjustPos, 0, 0, 0);
    return true;
}

bool dtCrowd::adjustMoveTarget(dtCrowdHandle handle, dtPolyRef ref, const float* pos)
{
    bool added = false;
    dtCrowdPathRequest* req = BeginMoveRequest(handle, ref, added);
    if (req == nullptr)
        return false;
    // Without an earlier request there is no search to correct, and the nudge goes to the
    // corridor's target. Otherwise the state stays as it is and the request's own target is moved.
    if (added)
        req->state = 4;
    req->adjustRef = ref;
    dtVcopy(req->adjustPos, pos);
    return true;
}

void dtCrowd::updateMoveRequest()
{
    // Queueing comes first, so that a request accepted now can already be worked on by the queue
    // update in ServeMoveRequests.
    QueueMoveRequests();
    ServeMoveRequests();
}

void dtCrowd::QueueMoveRequests()
{
    // Once the path queue is full it stays full until its update: the
    // requests waiting for it are then passed over without reading their
    // agents' corridors (lines the phases write on other processors).
    bool queueHasRoom = m_pathq.HasRoom();
    for (int i = 0; i < m_numRequests; ++i)
    {
        dtCrowdPathRequest& req = m_requests[i];
        dtCrowdAgent& ag = m_agents[req.agentIndex];
        if (!ag.active || !ag.requestPending)
        {
            // The agent was reset or is gone; state 0 has the entry removed at the end of
            // ServeMoveRequests.
            req.state = 0;
            continue;
        }
        const dtQueryFilter* filter = &m_filters[req.agentIndex];
        if (req.adjustRef)
        {
            if (req.state == 4)
            {
                ag.corridor.moveTargetPosition(req.adjustPos, m_navquery, filter);
                req.state = 1;
            }
            else
            {
                float result[3];
                dtPolyRef visited[16];
                int nvisited = 0;
                // Slides the target over the mesh from its last polygon. The polygons crossed are
                // merged into the request's path, so that a result for the earlier target can be
                // extended to the new one.
                m_navquery->moveAlongSurface(req.path[req.npath - 1], req.targetPos, req.adjustPos, filter, result,
                                             visited, &nvisited, 16);
                req.npath = dtMergeCorridorEndMoved(req.path, req.npath, 32, visited, nvisited);
                dtVcopy(req.targetPos, result);
                req.targetRef = req.path[req.npath - 1];
            }
            req.adjustRef = 0;
            dtVset(req.adjustPos, 0, 0, 0);
        }
        if (req.state == 2 && queueHasRoom)
        {
            const dtPolyRef start = ag.corridor.getFirstPoly();
            req.pathqRef = m_pathq.request(start, req.targetRef, ag.corridor.getPos(), req.targetPos, filter,
                                           m_recordPathSearches != 0);
            if (req.pathqRef)
            {
                // The old path is dropped and the corridor is the start polygon alone. Polygons
                // the agent enters during the search are added in front of it, so start stays
                // last, which is where the result is joined on.
                ag.corridor.setCorridor(ag.corridor.getPos(), m_navquery, &start, 1, false);
                req.state = 3;
            }
            else
                queueHasRoom = false;
        }
    }
}

void dtCrowd::ServeMoveRequests()
{
    m_pathq.update(m_pathQueueIterations);

    for (int i = 0; i < m_numRequests; ++i)
    {
        dtCrowdPathRequest& req = m_requests[i];
        dtCrowdAgent& ag = m_agents[req.agentIndex];
        if (req.state != 3)
            continue;
        const dtStatus status = m_pathq.getRequestStatus(req.pathqRef);
        if (dtStatusFailed(status))
        {
            // A failed search ends the request and leaves the agent with an invalid path.
            req.pathqRef = 0;
            req.state = 0;
            ag.corridor.SetPathValid(false);
            continue;
        }
        // Neither failed nor finished: the request stays in state 3 and is looked at again in the
        // next update.
        if (!dtStatusSucceed(status))
            continue;
        int nres = 0;
        unsigned int stamp = 0;
        dtPathQueryInfo* info = m_recordPathSearches ? dtAllocPathQueryInfo() : nullptr;
        const dtStatus fetched =
            m_pathq.getPathResult(req.pathqRef, m_pathResult, &nres, &stamp, info, CROWD_MAX_PATH_RESULT);
        if (info != nullptr && !KeepPathQueryInfo(req.agentIndex, info))
            dtFreePathQueryInfo(info);
        req.pathqRef = 0;
        // More than one polygon means that the target was nudged; the polygons it crossed are
        // joined to the end of the path found.
        if (req.npath > 1)
            nres = dtMergeCorridorEndMoved(m_pathResult, nres, CROWD_MAX_PATH_RESULT, req.path, req.npath);
        const dtPolyRef* path = ag.corridor.getPath();
        const int npath = ag.corridor.getPathCount();
        // The result fits only if it begins at the corridor's last polygon, where the search
        // started. If the corridor has been replaced since, the result is discarded.
        if (nres > 0 && !dtStatusFailed(fetched) && npath > 0 && m_pathResult[0] == path[npath - 1])
        {
            // The agent walked on while the search ran: keep its steps.
            if (npath > 1)
            {
                const int keep = npath - 1;
                // The agent's own steps take precedence: 10 kept polygons and 250 found exceed
                // 256, so the found part is cut to 246.
                if (nres + keep > CROWD_MAX_PATH_RESULT)
                    nres = CROWD_MAX_PATH_RESULT - keep;
                // Makes room and puts the steps in front. With corridor C, B, A and result A, X,
                // Y, keep is 2 and the path becomes C, B, A, X, Y.
                std::memmove(m_pathResult + keep, m_pathResult, sizeof(dtPolyRef) * static_cast<size_t>(nres));
                std::memcpy(m_pathResult, path, sizeof(dtPolyRef) * static_cast<size_t>(keep));
                nres += keep;
            }
            float targetPos[3];
            dtVcopy(targetPos, req.targetPos);
            bool ok = true;
            // A partial or shortened path ends elsewhere, so the target becomes the point on its
            // last polygon closest to the one wanted.
            if (m_pathResult[nres - 1] != req.targetRef)
            {
                float nearest[3];
                if (dtStatusSucceed(m_navquery->closestPointOnPoly(m_pathResult[nres - 1], targetPos, nearest)))
                    dtVcopy(targetPos, nearest);
                else
                    ok = false;
            }
            if (ok)
            {
                ag.corridor.setCorridor(targetPos, m_navquery, m_pathResult, nres,
                                        dtStatusDetail(status, DT_PARTIAL_RESULT));
                ag.corridor.SetPathStale(false);
                // Different stamps mean the mesh changed after the search: the path is used for
                // now, but counts as stale already.
                if (stamp != m_navMesh->getTimeStamp())
                    ag.corridor.SetPathStale(true);
                req.state = 1;
            }
            else
                req.state = 0;
        }
        else
            req.state = 0;
    }

    // Closes the gaps in place, keeping the order. Finished requests also clear their agent's
    // requestPending, while those in state 2 or 3 stay for the next update.
    int j = 0;
    for (int i = 0; i < m_numRequests; ++i)
    {
        if (m_requests[i].state < 2)
        {
            m_agents[m_requests[i].agentIndex].requestPending = 0;
            continue;
        }
        if (i != j)
            m_requests[j] = m_requests[i];
        ++j;
    }
    m_numRequests = j;
}

// Optimizes at most one agent per call, the one with the highest waiting time above 0.5. Of two
// agents at 0.6 and 0.8 the second is chosen, and the first keeps its time for a later call. Paths
// of two polygons or fewer are passed over.
void dtCrowd::updateTopologyOptimization(float dt)
{
    float bestTime = 0.5f;
    int best = -1;
    for (int i = 0; i < m_maxAgents; ++i)
    {
        dtCrowdAgent& ag = m_agents[i];
        if (!ag.active || ag.state != DT_CROWDAGENT_STATE_WALKING || ag.corridor.getPathCount() <= 2)
            continue;
        ag.topologyOptTime += dt;
        if (ag.topologyOptTime > bestTime)
        {
            bestTime = ag.topologyOptTime;
            best = i;
        }
    }
    if (best >= 0)
        OptimizeTopologyOf(best);
}

void dtCrowd::OptimizeTopologyOf(int best)
{
    dtPathCorridor& corridor = m_agents[best].corridor;
    corridor.optimizePathTopology(m_navquery, &m_filters[best]);
    // Back to 0, so that the other waiting agents get their turn before this one.
    m_agents[best].topologyOptTime = 0;
    // The agent's record now shows the shortcut search.
    dtPathQueryInfo* info = m_recordPathSearches ? FindPathQueryInfo(best) : nullptr;
    if (info == nullptr)
        return;
    const dtPolyRef* path = corridor.getPath();
    info->set(path[0], path[corridor.getPathCount() - 1], corridor.getPos(), corridor.getTarget(), m_navquery);
}

// Takes the lowest free slot and returns it zeroed, so position, velocity and size still have to
// be set. False, with handle -1, if the pool is full and cannot grow.
bool dtCrowd::AddObstacle(dtCrowdHandle& handle)
{
    handle = -1;
    int slot = -1;
    for (int i = 0; i < m_maxObstacles; ++i)
        if (!m_obstacleUsed[i])
        {
            slot = i;
            break;
        }
    if (slot < 0)
    {
        const int old = m_maxObstacles;
        if (!ReserveObstacles(dtMax(2 * m_maxObstacles, 1)))
            return false;
        // The first slot of the added part is free for certain: with 8 slots in use the pool grows
        // to 16 and slot 8 is taken.
        slot = old;
    }
    m_obstacleUsed[slot] = 1;
    std::memset(&m_obstacles[slot], 0, sizeof(dtCrowdObstacle));
    m_numObstacles++;
    handle = slot;
    return true;
}

// Checks the used flag, so that a repeated removal does not lower the count twice. The record
// keeps its contents until AddObstacle reuses the slot.
void dtCrowd::RemoveObstacle(dtCrowdHandle& handle)
{
    if (handle >= 0 && handle < m_maxObstacles && m_obstacleUsed[handle])
    {
        m_obstacleUsed[handle] = 0;
        m_numObstacles--;
    }
    handle = -1;
}

// This setter and the two below do no range check, so handle has to come from AddObstacle and not
// have been removed.
void dtCrowd::SetObstaclePosition(dtCrowdHandle handle, const float* pos) { dtVcopy(m_obstacles[handle].pos, pos); }

void dtCrowd::SetObstacleVelocity(dtCrowdHandle handle, const float* vel) { dtVcopy(m_obstacles[handle].vel, vel); }

void dtCrowd::SetObstacleDimensions(dtCrowdHandle handle, const float* radiusAndHeight)
{
    // Expects two floats, the radius first and then the height.
    m_obstacles[handle].radius = radiusAndHeight[0];
    m_obstacles[handle].height = radiusAndHeight[1];
}
