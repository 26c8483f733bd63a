// The crowd's per-frame update: active lists, move requests and the
// proximity grid on the main thread, then seven phases. Phases 1, 3, 4 and
// 7 only write their own agents and read the others', so from 50 agents
// up they run as jobs over chunks of the active list; the phases that
// touch other agents or shared sets (links, collision) stay on the main
// thread between them.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Navigation/Crowd.h"
#include "Runtime/Navigation/NavMeshMath.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
const int CROWD_MIN_AGENTS_PER_JOB = 50;
const int CROWD_MAX_GRID_QUERY = 64;

float CrowdDistanceToGoal(const dtCrowdAgent& ag, float range)
{
    if (ag.ncorners == 0)
        return dtMin(dtVdist2D(ag.npos, ag.corridor.getTarget()), range);
    const bool endOfPath = (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
    if (endOfPath)
        return dtMin(dtVdist2D(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]), range);
    return range;
}

void CrowdSweptBounds(const float* pos, const float* vel, float r, float* b)
{
    b[0] = dtMin(pos[0], pos[0] + 2 * vel[0]) - r;
    b[1] = dtMin(pos[2], pos[2] + 2 * vel[2]) - r;
    b[2] = dtMax(pos[0], pos[0] + 2 * vel[0]) + r;
    b[3] = dtMax(pos[2], pos[2] + 2 * vel[2]) + r;
}

// Position, velocity, radius, height and priority of a grid item.
struct CrowdItem
{
    const float* pos;
    const float* vel;
    const float* dvel;
    float radius;
    float height;
    int priority;
    bool isAgent;
};

CrowdItem CrowdItemAt(const ReadonlyCrowdInfo& info, int idx)
{
    if (idx < info.activeAgentCount)
    {
        const dtCrowdAgent& a = info.agents[info.activeAgentIds[idx]];
        return {a.npos, a.vel, a.dvel, a.params.radius, a.params.height, a.params.priority, true};
    }
    const dtCrowdObstacle& o = info.obstacles[info.activeObstacleIds[idx - info.activeAgentCount]];
    return {o.pos, o.vel, o.vel, o.radius, o.height, 255, false};
}

void CollectNeighbourObstacles(dtCrowdAgent& ag, int selfIdx, const ReadonlyCrowdInfo& info)
{
    ag.nneis = 0;
    float bounds[4];
    CrowdSweptBounds(ag.npos, ag.vel, ag.params.radius, bounds);
    unsigned short ids[CROWD_MAX_GRID_QUERY];
    const int flags = (ag.vel[0] < 0 ? 1 : 0) | (ag.vel[2] < 0 ? 2 : 0);
    const int n = info.grid->queryItems(bounds, ids, CROWD_MAX_GRID_QUERY, flags);
    for (int i = 0; i < n; ++i)
    {
        const int idx = ids[i];
        if (idx == selfIdx)
            continue;
        const CrowdItem other = CrowdItemAt(info, idx);
        if (other.priority < ag.params.priority)
            continue;
        if (ag.npos[1] > other.pos[1] + other.height || other.pos[1] > ag.npos[1] + ag.params.height)
            continue;
        const float dx = other.pos[0] - ag.npos[0], dz = other.pos[2] - ag.npos[2];
        const float d = std::sqrt(dx * dx + dz * dz);
        const float gap = d - ag.params.radius - other.radius;
        float toc = 0.0f;
        if (gap > 1e-5f)
        {
            const float closing = dx * (ag.vel[0] - other.vel[0]) + dz * (ag.vel[2] - other.vel[2]);
            toc = d * gap / closing;
            if (!(toc >= 0.0f && toc <= 2.0f))
                continue;
        }
        // Keep the eight nearest in time, sorted.
        int pos = ag.nneis;
        while (pos > 0 && ag.neis[pos - 1].dist > toc)
            --pos;
        if (pos >= DT_CROWD_MAX_NEIGHBOURS)
            continue;
        const int last = dtMin(ag.nneis, DT_CROWD_MAX_NEIGHBOURS - 1);
        for (int k = last; k > pos; --k)
            ag.neis[k] = ag.neis[k - 1];
        ag.neis[pos].idx = idx;
        ag.neis[pos].dist = toc;
        ag.nneis = dtMin(ag.nneis + 1, DT_CROWD_MAX_NEIGHBOURS);
    }
}

void ValidateLocalPath(const dtNavMeshQuery* query, dtCrowdAgent& ag, const dtQueryFilter* filter)
{
    if (!ag.corridor.isPathValid())
        return;
    const dtPolyRef* path = ag.corridor.getPath();
    const int npath = ag.corridor.getPathCount();
    dtPolyRef lookAhead = 0;
    if (ag.ncorners > 0)
        lookAhead = ag.cornerPolys[0];
    else if (npath > 0)
        lookAhead = npath > 1 ? path[1] : path[0];
    if (lookAhead == 0)
        return;
    bool valid = true;
    for (int i = 0; i < npath; ++i)
    {
        if (!query->passRef(path[i], filter))
        {
            valid = false;
            break;
        }
        if (path[i] == lookAhead)
        {
            // A run-time link that was dropped and made again may no longer
            // be reachable from the polygon before it.
            if (i > 0)
                valid = query->getAttachedNavMesh()->IsPolyConnectedToDynamicOffMeshLink(path[i - 1], lookAhead);
            break;
        }
    }
    ag.corridor.SetPathValid(valid);
}

// What the job functions work on during one update.
struct CrowdJobContext
{
    const ReadonlyCrowdInfo* info;
    UpdateCrowdInfo* jobs;
    dtNavMeshQuery* const* queries;
    float dt;
};
} // namespace

float CalculateKnownPathLength(const float* pos, int ncorners, const unsigned char* cornerFlags,
                               const float* cornerVerts, const dtPathCorridor& corridor)
{
    const float inf = std::numeric_limits<float>::infinity();
    if (ncorners > 0)
    {
        if (!(cornerFlags[ncorners - 1] & DT_STRAIGHTPATH_END))
            return inf;
        float len = dtVdist(pos, cornerVerts);
        for (int i = 1; i < ncorners; ++i)
            len += dtVdist(&cornerVerts[(i - 1) * 3], &cornerVerts[i * 3]);
        return len;
    }
    return corridor.getPathCount() == 1 ? dtVdist(pos, corridor.getTarget()) : inf;
}

int CalculateNumberOfJobs(const UpdateCrowdInfo& all, const JobScheduler* scheduler)
{
    const int w = scheduler ? scheduler->GetWorkerCount() : 0;
    if (w <= 0 || all.count < CROWD_MIN_AGENTS_PER_JOB)
        return 1;
    return dtMin(dtMin(all.count / CROWD_MIN_AGENTS_PER_JOB, 4 * w + 4), DT_CROWD_MAX_JOBS);
}

struct CrowdJobs
{
    static CrowdJobContext s_ctx; // set on the main thread before each phase's group

    static void Phase1(int k)
    {
        const ReadonlyCrowdInfo& info = *s_ctx.info;
        UpdateCrowdInfo& job = s_ctx.jobs[k];
        const dtNavMeshQuery* query = s_ctx.queries[k];
        for (int i = 0; i < job.count; ++i)
        {
            const int slot = job.activeIds[i];
            dtCrowdAgent& ag = job.agents[slot];
            if (ag.state == DT_CROWDAGENT_STATE_OFFMESH || !(ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE))
            {
                ag.nneis = 0;
                continue;
            }
            // Grid items number the agents by their place in the active list.
            const int self = static_cast<int>(job.activeIds - info.activeAgentIds) + i;
            CollectNeighbourObstacles(ag, self, info);
            const int npath = ag.corridor.getPathCount();
            if (npath == 0 || ag.corridor.getFirstPoly() == ag.corridor.getLastPoly() ||
                (ag.ncorners > 0 && (ag.cornerFlags[0] & (DT_STRAIGHTPATH_END | DT_STRAIGHTPATH_OFFMESH_CONNECTION))))
            {
                ag.boundary.reset();
                continue;
            }
            const float range = ag.params.radius + 2.0f * dtVlen(ag.vel);
            if (dtVdist2DSqr(ag.npos, ag.boundary.getCenter()) >= dtSqr(range * 0.25f) ||
                ag.boundary.getCenter()[0] == FLT_MAX)
                ag.boundary.update(ag.corridor.getFirstPoly(), ag.npos, range, query, &info.filters[slot]);
        }
        for (int i = 0; i < job.count; ++i)
        {
            const int slot = job.activeIds[i];
            dtCrowdAgent& ag = job.agents[slot];
            const dtQueryFilter* filter = &info.filters[slot];
            if (ag.state != DT_CROWDAGENT_STATE_WALKING)
                continue;
            const dtStatus status = ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys,
                                                            &ag.ncorners, 3, query);
            if (ag.ncorners == 1)
            {
                if (dtStatusDetail(status, DT_PARTIAL_RESULT))
                    ag.corridor.SetPathValid(false);
                else if (dtVdist2DSqr(ag.cornerVerts, ag.npos) >= 1e-4f)
                    ag.corridor.optimizePathVisibilitySimple(ag.cornerVerts, query, filter);
            }
            else if (ag.ncorners >= 2)
            {
                const float* second = &ag.cornerVerts[3];
                if (dtVdist2DSqr(second, ag.npos) >= 1e-4f)
                {
                    float t = 0, normal[3], cost = 0, legA = 0, legB = 0;
                    unsigned int hitFlags = 0;
                    query->simpleRaycast(ag.corridor.getFirstPoly(), ag.corridor.getPos(), second, filter, &t,
                                         normal, &hitFlags, &cost, nullptr);
                    if (t == 1.0f)
                    {
                        float ta = 0, tb = 0;
                        query->simpleRaycast(ag.corridor.getFirstPoly(), ag.corridor.getPos(), ag.cornerVerts,
                                             filter, &ta, normal, &hitFlags, &legA, nullptr);
                        if (ag.cornerPolys[0] != 0)
                            query->simpleRaycast(ag.cornerPolys[0], ag.cornerVerts, second, filter, &tb, normal,
                                                 &hitFlags, &legB, nullptr);
                        if (cost < legA + legB)
                            ag.corridor.optimizePathVisibilitySimple(second, query, filter);
                    }
                }
            }
        }
        for (int i = 0; i < job.count; ++i)
        {
            const int slot = job.activeIds[i];
            ValidateLocalPath(query, job.agents[slot], &info.filters[slot]);
        }
    }

    static void Phase3(int k)
    {
        const ReadonlyCrowdInfo& info = *s_ctx.info;
        UpdateCrowdInfo& job = s_ctx.jobs[k];
        const float dt = s_ctx.dt;
        for (int i = 0; i < job.count; ++i)
        {
            const int slot = job.activeIds[i];
            dtCrowdAgent& ag = job.agents[slot];
            ag.braking = 0;
            ag.arrived = 0;
            if (ag.state == DT_CROWDAGENT_STATE_IDLE || ag.state == DT_CROWDAGENT_STATE_OFFMESH)
            {
                ag.desiredSpeed = 0;
                dtVset(ag.dvel, 0, 0, 0);
                continue;
            }
            float dir[3] = {0, 0, 0};
            if (ag.state == DT_CROWDAGENT_STATE_WALKING)
            {
                if (ag.ncorners > 0)
                    dtVsub(dir, ag.cornerVerts, ag.npos);
                else if (ag.corridor.getPathCount() > 0)
                    dtVsub(dir, ag.corridor.getTarget(), ag.npos);
            }
            dir[1] = 0;
            dtVnormalize(dir);
            ag.desiredSpeed = (ag.stopped || ag.state == DT_CROWDAGENT_STATE_WAITING_OFFMESH) ? 0.0f : ag.params.maxSpeed;
            if (ag.params.updateFlags & DT_CROWD_AUTO_BRAKING)
            {
                const float s = dtVlen(ag.vel);
                const float step = s * dt;
                const float r2 = 2.0f * ag.params.radius;
                const float g = CrowdDistanceToGoal(ag, r2);
                if ((g < step + 1e-4f && g < r2) || (r2 < step && CrowdDistanceToGoal(ag, step) < step))
                {
                    ag.desiredSpeed = 0;
                    ag.corridor.setToEnd();
                    ag.arrived = 1;
                    ag.boundary.reset();
                    ag.braking = 1;
                }
                else if (g < r2 && g * ag.params.maxSpeed < r2 * s)
                {
                    ag.desiredSpeed = s - s * s * dt / (2.0f * g);
                    ag.boundary.reset();
                    ag.braking = 1;
                }
            }
            dtVscale(ag.dvel, dir, ag.desiredSpeed);
            ag.dvel[1] = 0;
            const float sepRange = 2.5f * ag.params.radius;
            float sep[3] = {0, 0, 0};
            float w = 0;
            for (int j = 0; j < ag.nneis; ++j)
            {
                const int idx = ag.neis[j].idx;
                if (idx >= info.activeAgentCount)
                    continue;
                const dtCrowdAgent& nei = info.agents[info.activeAgentIds[idx]];
                const float dx = ag.npos[0] - nei.npos[0], dz = ag.npos[2] - nei.npos[2];
                const float d2 = dx * dx + dz * dz;
                if (d2 < 1e-5f || d2 > dtSqr(sepRange))
                    continue;
                const float d = std::sqrt(d2);
                float f = 1.0f;
                if (ag.params.priority < nei.params.priority)
                    f = 2.0f;
                else if (ag.params.priority > nei.params.priority)
                    f = 0.0f;
                const float weight = (1.0f - dtSqr(d / sepRange)) * 0.7f * f / d;
                sep[0] += dx * weight;
                sep[2] += dz * weight;
                w += 1.0f;
            }
            if (w > 1e-4f)
            {
                ag.dvel[0] += sep[0] / w;
                ag.dvel[2] += sep[2] / w;
                const float speedSqr = dtVlenSqr(ag.dvel);
                const float desiredSqr = dtSqr(ag.desiredSpeed);
                if (speedSqr > desiredSqr)
                    dtVscale(ag.dvel, ag.dvel, desiredSqr / speedSqr);
            }
        }
    }

    static void Phase4(int k)
    {
        const ReadonlyCrowdInfo& info = *s_ctx.info;
        UpdateCrowdInfo& job = s_ctx.jobs[k];
        dtObstacleAvoidanceQuery avoid;
        for (int i = 0; i < job.count; ++i)
        {
            dtCrowdAgent& ag = job.agents[job.activeIds[i]];
            if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
                continue;
            if (!(ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE))
            {
                dtVcopy(ag.nvel, ag.dvel);
                continue;
            }
            avoid.reset();
            for (int j = 0; j < ag.nneis; ++j)
            {
                const int idx = ag.neis[j].idx;
                const CrowdItem other = CrowdItemAt(info, idx);
                float weight = 1.0f;
                if (other.isAgent)
                    weight = ag.params.priority == other.priority ? 0.5f
                                                                    : (ag.params.priority < other.priority ? 1.0f : 0.0f);
                avoid.addCircle(other.pos, other.radius, weight, other.vel, other.dvel);
            }
            for (int j = 0; j < ag.boundary.getSegmentCount(); ++j)
            {
                const float* s = ag.boundary.getSegment(j);
                const float* p = ag.npos;
                if ((s[2] - p[2]) * (s[3] - p[0]) - (s[0] - p[0]) * (s[5] - p[2]) < 0.0f)
                    continue;
                avoid.addSegment(s, s + 3);
            }
            const float* target = ag.ncorners > 0 ? ag.cornerVerts : ag.corridor.getTarget();
            const int type = dtClamp(static_cast<int>(ag.params.obstacleAvoidanceType), 0,
                                     DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS - 1);
            avoid.sampleVelocityAdaptive(ag.npos, ag.params.radius, ag.desiredSpeed, ag.vel, ag.dvel, target, ag.nvel,
                                         &info.obstacleAvoidanceParams[type]);
        }
    }

    // Integration runs as a phase of its own: planning reads the others'
    // velocities, which integration writes.
    static void Phase4Integrate(int k)
    {
        UpdateCrowdInfo& job = s_ctx.jobs[k];
        const float dt = s_ctx.dt;
        for (int i = 0; i < job.count; ++i)
        {
            dtCrowdAgent& ag = job.agents[job.activeIds[i]];
            dtVcopy(ag.prevPos, ag.npos);
            if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
                continue;
            dtVmad(ag.npos, ag.npos, ag.vel, dt);
            const float maxDelta = ag.params.maxAcceleration * dt;
            auto approach = [&](const float* goal) {
                float dv[3];
                dtVsub(dv, goal, ag.vel);
                const float ds = dtVlen(dv);
                if (ds > maxDelta)
                    dtVscale(dv, dv, maxDelta / ds);
                dtVadd(ag.vel, ag.vel, dv);
            };
            if (!ag.braking)
                approach(ag.nvel);
            else if (dtVlen(ag.dvel) <= dtVlen(ag.vel))
            {
                dtVcopy(ag.vel, ag.dvel);
                dtVcopy(ag.nvel, ag.dvel);
            }
            else
            {
                approach(ag.dvel);
                dtVcopy(ag.dvel, ag.vel);
                dtVcopy(ag.nvel, ag.vel);
            }
        }
    }

    static void Phase7(int k)
    {
        const ReadonlyCrowdInfo& info = *s_ctx.info;
        UpdateCrowdInfo& job = s_ctx.jobs[k];
        const dtNavMeshQuery* query = s_ctx.queries[k];
        const float dt = s_ctx.dt;
        for (int i = 0; i < job.count; ++i)
        {
            dtCrowdAgent& ag = job.agents[job.activeIds[i]];
            float v[3];
            dtVsub(v, ag.npos, ag.prevPos);
            dtVscale(ag.prevPos, v, dt > 0.0f ? 1.0f / dt : 0.0f);
        }
        for (int i = 0; i < job.count; ++i)
        {
            const int slot = job.activeIds[i];
            dtCrowdAgent& ag = job.agents[slot];
            if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
            {
                ag.remainingDistance = std::numeric_limits<float>::infinity();
                continue;
            }
            ag.corridor.movePosition(ag.npos, query, &info.filters[slot]);
            dtVcopy(ag.npos, ag.corridor.getPos());
            ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys, &ag.ncorners,
                                    DT_CROWDAGENT_MAX_CORNERS, query);
            ag.remainingDistance =
                CalculateKnownPathLength(ag.npos, ag.ncorners, ag.cornerFlags, ag.cornerVerts, ag.corridor);
        }
    }

    template <void (*Phase)(int)> static void* Run(void* arg)
    {
        Phase(static_cast<int>(reinterpret_cast<intptr_t>(arg)));
        return nullptr;
    }
};

CrowdJobContext CrowdJobs::s_ctx = {nullptr, nullptr, nullptr, 0.0f};

int dtCrowd::prepareUpdate(float dt)
{
    m_numActiveAgents = 0;
    for (int i = 0; i < m_maxAgents; ++i)
        if (m_agents[i].active)
            m_activeAgentIds[m_numActiveAgents++] = i;
    if (m_numActiveAgents == 0)
        return 0;
    m_numActiveObstacles = 0;
    for (int i = 0; i < m_maxObstacles; ++i)
        if (m_obstacleUsed[i])
            m_activeObstacleIds[m_numActiveObstacles++] = i;
    m_occupiedLinks.reset(m_numActiveAgents);
    for (int i = 0; i < m_numActiveAgents; ++i)
        if (m_links[m_activeAgentIds[i]].polyRef != 0)
            m_occupiedLinks.insert(m_links[m_activeAgentIds[i]].polyRef);

    updateMoveRequest();
    updateTopologyOptimization(dt);

    const int A = dtMin(m_numActiveAgents, 65535);
    const int O = dtMin(m_numActiveObstacles, 65535 - A);
    float cellX = 0, cellZ = 0;
    for (int i = 0; i < A; ++i)
    {
        const dtCrowdAgent& ag = m_agents[m_activeAgentIds[i]];
        cellX = dtMax(cellX, 2 * ag.params.radius + 2 * std::fabs(ag.vel[0]));
        cellZ = dtMax(cellZ, 2 * ag.params.radius + 2 * std::fabs(ag.vel[2]));
    }
    for (int j = 0; j < O; ++j)
    {
        const dtCrowdObstacle& ob = m_obstacles[m_activeObstacleIds[j]];
        cellX = dtMax(cellX, 2 * ob.radius + 2 * std::fabs(ob.vel[0]));
        cellZ = dtMax(cellZ, 2 * ob.radius + 2 * std::fabs(ob.vel[2]));
    }
    m_grid->resetCellSize(cellX, cellZ);
    float b[4];
    for (int i = 0; i < A; ++i)
    {
        const dtCrowdAgent& ag = m_agents[m_activeAgentIds[i]];
        CrowdSweptBounds(ag.npos, ag.vel, ag.params.radius, b);
        m_grid->addItem(static_cast<unsigned short>(i), b);
    }
    for (int j = 0; j < O; ++j)
    {
        const dtCrowdObstacle& ob = m_obstacles[m_activeObstacleIds[j]];
        CrowdSweptBounds(ob.pos, ob.vel, ob.radius, b);
        m_grid->addItem(static_cast<unsigned short>(A + j), b);
    }
    return m_numActiveAgents;
}

void dtCrowd::update(float dt, JobScheduler* scheduler)
{
    if (m_navquery == nullptr || prepareUpdate(dt) == 0)
        return;
    CrowdUpdateMultiThreaded(dt, scheduler);
}

void dtCrowd::CrowdUpdateMultiThreaded(float dt, JobScheduler* scheduler)
{
    const ReadonlyCrowdInfo info = {m_obstacleQueryParams, m_grid,        m_filters,          m_agents,
                                    m_obstacles,          m_activeAgentIds, m_activeObstacleIds, m_numActiveAgents,
                                    m_numActiveObstacles};
    UpdateCrowdInfo all = {m_agents, m_links, m_activeAgentIds, m_numActiveAgents};
    const int n = CalculateNumberOfJobs(all, scheduler);
    UpdateCrowdInfo jobs[DT_CROWD_MAX_JOBS];
    int remaining = m_numActiveAgents;
    const int* next = m_activeAgentIds;
    for (int k = 0; k < n; ++k)
    {
        const int count = remaining / (n - k);
        jobs[k] = {m_agents, m_links, next, count};
        next += count;
        remaining -= count;
    }
    CrowdJobs::s_ctx = {&info, jobs, m_jobQueries, dt};

    auto phase = [&](JobFunc func) {
        if (n == 1)
        {
            func(reinterpret_cast<void*>(static_cast<intptr_t>(0)));
            return;
        }
        const JobGroupID group = scheduler->BeginGroup(n);
        for (int k = 0; k < n; ++k)
            scheduler->SubmitJob(group, func, reinterpret_cast<void*>(static_cast<intptr_t>(k)), nullptr);
        scheduler->WaitForGroup(group);
    };

    phase(&CrowdJobs::Run<&CrowdJobs::Phase1>);

    // Entering off-mesh links.
    for (int i = 0; i < m_numActiveAgents; ++i)
    {
        const int slot = m_activeAgentIds[i];
        dtCrowdAgent& ag = m_agents[slot];
        if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
            continue;
        const bool atLink = ag.ncorners > 0 &&
                            (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) &&
                            dtVdist2DSqr(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]) <
                                dtSqr(2.25f * ag.params.radius);
        if (atLink)
        {
            ag.state = DT_CROWDAGENT_STATE_WAITING_OFFMESH;
            const dtPolyRef ref = ag.cornerPolys[ag.ncorners - 1];
            if (!m_occupiedLinks.contains(ref))
            {
                dtCrowdLinkTraversal& link = m_links[slot];
                if (ag.corridor.moveOverOffmeshConnection(ref, link.startPos, link.endPos, m_navquery))
                {
                    m_occupiedLinks.insert(ref);
                    dtVcopy(link.initPos, ag.npos);
                    link.polyRef = ref;
                    link.t = 0;
                    link.tmax = dtVdist2D(link.startPos, link.endPos);
                    ag.state = DT_CROWDAGENT_STATE_OFFMESH;
                    ag.ncorners = 0;
                    ag.nneis = 0;
                }
                else
                    ag.corridor.SetPathValid(false);
            }
        }
        else if (ag.state == DT_CROWDAGENT_STATE_WAITING_OFFMESH)
            ag.state = DT_CROWDAGENT_STATE_WALKING;
    }

    phase(&CrowdJobs::Run<&CrowdJobs::Phase3>);
    for (int i = 0; i < m_numActiveAgents; ++i)
    {
        dtCrowdAgent& ag = m_agents[m_activeAgentIds[i]];
        if (!ag.arrived)
            continue;
        dtVcopy(ag.npos, ag.corridor.getPos());
        dtVset(ag.vel, 0, 0, 0);
    }
    phase(&CrowdJobs::Run<&CrowdJobs::Phase4>);
    phase(&CrowdJobs::Run<&CrowdJobs::Phase4Integrate>);

    // Collision: four passes of pushing overlapping agents apart.
    for (int pass = 0; pass < 4; ++pass)
    {
        for (int i = 0; i < m_numActiveAgents; ++i)
        {
            dtCrowdAgent& ag = m_agents[m_activeAgentIds[i]];
            if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
                continue;
            dtVset(ag.disp, 0, 0, 0);
            float w = 0;
            for (int j = 0; j < ag.nneis; ++j)
            {
                const int idx = ag.neis[j].idx;
                const CrowdItem other = CrowdItemAt(info, idx);
                const float dx = ag.npos[0] - other.pos[0], dz = ag.npos[2] - other.pos[2];
                const float d2 = dx * dx + dz * dz;
                const float rsum = ag.params.radius + other.radius;
                if (d2 > rsum * rsum)
                    continue;
                const float d = std::sqrt(d2);
                if (d < 1e-4f)
                {
                    const int otherIndex = other.isAgent ? idx : m_numActiveAgents;
                    const float s = otherIndex < i ? 0.01f : -0.01f;
                    ag.disp[0] += -ag.dvel[2] * s;
                    ag.disp[2] += ag.dvel[0] * s;
                }
                else
                {
                    float f = 0.5f;
                    if (ag.params.priority < other.priority)
                        f = 1.0f;
                    else if (ag.params.priority > other.priority)
                        f = 0.0f;
                    const float k = (rsum - d) * f * 0.7f / d;
                    ag.disp[0] += dx * k;
                    ag.disp[2] += dz * k;
                }
                w += 1.0f;
            }
            if (w > 1e-4f)
                dtVscale(ag.disp, ag.disp, 1.0f / w);
        }
        for (int i = 0; i < m_numActiveAgents; ++i)
        {
            dtCrowdAgent& ag = m_agents[m_activeAgentIds[i]];
            if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
                continue;
            ag.npos[0] += ag.disp[0];
            ag.npos[2] += ag.disp[2];
        }
    }

    // Moving along links.
    for (int i = 0; i < m_numActiveAgents; ++i)
    {
        const int slot = m_activeAgentIds[i];
        dtCrowdAgent& ag = m_agents[slot];
        dtCrowdLinkTraversal& link = m_links[slot];
        if (ag.stopped || link.polyRef == 0 || !(ag.params.updateFlags & DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK))
            continue;
        link.t += dt * 2.0f * ag.params.maxSpeed;
        if (link.t > link.tmax)
            completeOffMeshLink(slot);
        const float ta = dtMin(2.25f * ag.params.radius, 0.15f * link.tmax);
        float heading[3];
        if (link.t < ta)
        {
            dtVlerp(ag.npos, link.initPos, link.startPos, ta > 0 ? link.t / ta : 1.0f);
            dtVsub(heading, link.startPos, link.initPos);
        }
        else
        {
            const float span = link.tmax - ta;
            dtVlerp(ag.npos, link.startPos, link.endPos, span > 0 ? (link.t - ta) / span : 1.0f);
            dtVsub(heading, link.endPos, link.startPos);
        }
        heading[1] = 0;
        dtVnormalize(heading);
        dtVscale(ag.vel, heading, ag.params.maxSpeed);
        ag.vel[1] = 0;
    }

    phase(&CrowdJobs::Run<&CrowdJobs::Phase7>);
}
