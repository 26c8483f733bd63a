// The crowd's per-frame update: the active lists, the move requests and
// the proximity grid on the main thread, then seven phases. The four whose
// agents write only themselves (neighbours and corners, steering, velocity
// planning with integration, moving on the mesh) run as jobs over
// consecutive chunks of the active list once the crowd is large; entering
// links, collision and moving along links touch other agents and the
// crowd's shared sets, and stay on the main thread between them.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Runtime/Navigation/Crowd.h"
#include "Runtime/Navigation/NavMeshMath.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
// Divides the crowd into jobs as well as setting the size where jobs begin: under 50 agents one
// job does all the work, and 120 agents ask for 120 / 50 = 2 jobs.
const int CROWD_MIN_AGENTS_PER_JOB = 50;
// Size of the stack buffer a neighbour query fills. Items beyond the 64 a query returns are not
// considered for that agent in this update.
const int CROWD_MAX_GRID_QUERY = 64;
// The grid numbers items in 16 bits: agents first, then obstacles.
const int CROWD_MAX_GRID_ITEMS = 65535;

// Flat distance to the goal, capped at range. A result equal to range means "at least this far, or
// not known", so callers test for less than range. With range 1, a goal 0.4 away gives 0.4, and
// one 7 away gives 1.
float GetDistanceToGoal(const dtCrowdAgent& ag, float range)
{
    // Without corners the straight line to the corridor's target stands in for the path.
    if (ag.ncorners == 0)
        return dtMin(dtVdist2D(ag.npos, ag.corridor.getTarget()), range);
    // Only a last corner flagged as the end of the path is the goal itself. Otherwise the path
    // goes on past the known corners and the goal counts as out of range.
    const bool endOfPath = (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
    if (endOfPath)
        return dtMin(dtVdist2D(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]), range);
    return range;
}

// Rectangle on the ground plane, as min x, min z, max x, max z, that a circle of radius r covers
// in the next two seconds. At x = 10 with velocity 3 and r = 0.5 it spans 9.5 to 16.5; with
// velocity -3 it spans 3.5 to 10.5.
void CrowdSweptBounds(const float* pos, const float* vel, float r, float* b)
{
    b[0] = dtMin(pos[0], pos[0] + 2 * vel[0]) - r;
    b[1] = dtMin(pos[2], pos[2] + 2 * vel[2]) - r;
    b[2] = dtMax(pos[0], pos[0] + 2 * vel[0]) + r;
    b[3] = dtMax(pos[2], pos[2] + 2 * vel[2]) + r;
}

// The active agents the grid holds; item numbers from there on name
// obstacles.
int GridAgentCount(const ReadonlyCrowdInfo& info)
{
    // Has to give the same split as the agent count prepareUpdate uses when it fills the grid, or
    // item numbers would be looked up in the wrong list.
    return dtMin(info.activeAgentCount, CROWD_MAX_GRID_ITEMS);
}

// Position, velocity, size and priority of a grid item.
struct CrowdItem
{
    // Both pointers lead into the live agent or obstacle, not to a copy, so they show whatever the
    // current phase has written there. Velocity planning therefore takes an agent's motion from
    // the context instead.
    const float* pos;
    const float* vel;
    float radius;
    float height;
    int priority;
    bool isAgent;
};

// Turns a grid item number back into its agent or obstacle. With 3 active agents, item 2 is the
// third active agent and item 4 is obstacle entry 4 - 3 = 1.
CrowdItem CrowdItemAt(const ReadonlyCrowdInfo& info, int idx)
{
    const int agents = GridAgentCount(info);
    if (idx < agents)
    {
        const dtCrowdAgent& a = info.agents[info.activeAgentIds[idx]];
        return {a.npos, a.vel, a.params.radius, a.params.height, a.params.priority, true};
    }
    const dtCrowdObstacle& o = info.obstacles[info.activeObstacleIds[idx - agents]];
    // Obstacles get priority 255, so an agent with a lower number gives way to them in full, and
    // one with up to 255 still keeps them as neighbours.
    return {o.pos, o.vel, o.radius, o.height, 255, false};
}

// The agent's neighbours: the grid items its swept rectangle meets that it
// may reach within two seconds, the eight soonest first.
void CollectNeighbourObstacles(dtCrowdAgent& ag, int selfIdx, const ReadonlyCrowdInfo& info)
{
    ag.nneis = 0;
    float bounds[4];
    CrowdSweptBounds(ag.npos, ag.vel, ag.params.radius, bounds);
    unsigned short ids[CROWD_MAX_GRID_QUERY];
    // One bit for each ground axis on which the agent moves towards the negative side: 1 for x, 2
    // for z.
    const int flags = (ag.vel[0] < 0 ? 1 : 0) | (ag.vel[2] < 0 ? 2 : 0);
    const int n = info.grid->queryItems(bounds, ids, CROWD_MAX_GRID_QUERY, flags);
    for (int i = 0; i < n; ++i)
    {
        const int idx = ids[i];
        // The agent is in the grid too and would otherwise be its own neighbour at distance zero.
        if (idx == selfIdx)
            continue;
        const CrowdItem other = CrowdItemAt(info, idx);
        // A lower number yields to a higher one. An agent of priority 50 ignores a neighbour of
        // 20, but keeps those of 50 and 99.
        if (other.priority < ag.params.priority)
            continue;
        // The height spans do not overlap, as with agents on two floors of a building.
        if (ag.npos[1] > other.pos[1] + other.height || other.pos[1] > ag.npos[1] + ag.params.height)
            continue;
        const float dx = other.pos[0] - ag.npos[0], dz = other.pos[2] - ag.npos[2];
        const float d = std::sqrt(dx * dx + dz * dz);
        const float gap = d - ag.params.radius - other.radius;
        // Items that already touch or overlap count as met now, so they sort ahead of every later
        // contact.
        float toc = 0.0f;
        if (gap > 1e-5f)
        {
            // This is the approach speed multiplied by d, hence the d in the next line. With dx =
            // 5, both radii 0.5 and an approach speed of 4, closing is 20, gap is 4 and toc is 5 *
            // 4 / 20 = 1 second.
            const float closing = dx * (ag.vel[0] - other.vel[0]) + dz * (ag.vel[2] - other.vel[2]);
            toc = d * gap / closing;
            // Written as a negated range so that everything outside it drops out: a negative time
            // (moving apart), infinity (no approach, closing is 0) and NaN.
            if (!(toc >= 0.0f && toc <= 2.0f))
                continue;
        }
        // Keep the eight nearest in time, sorted.
        int pos = ag.nneis;
        // The strict comparison places an item with an equal time after those already kept.
        while (pos > 0 && ag.neis[pos - 1].dist > toc)
            --pos;
        // Slower to arrive than all eight kept ones, so the list stays as it is.
        if (pos >= DT_CROWD_MAX_NEIGHBOURS)
            continue;
        // With room left, last is the first free slot. With eight kept it is slot 7, whose entry
        // the shift overwrites, so the latest contact falls out.
        const int last = dtMin(ag.nneis, DT_CROWD_MAX_NEIGHBOURS - 1);
        for (int k = last; k > pos; --k)
            ag.neis[k] = ag.neis[k - 1];
        ag.neis[pos].idx = idx;
        ag.neis[pos].dist = toc;
        ag.nneis = dtMin(ag.nneis + 1, DT_CROWD_MAX_NEIGHBOURS);
    }
}

// At the last corner, an off-mesh connection, close enough to enter it.
bool AtOffMeshLink(const dtCrowdAgent& ag)
{
    // The entry distance is 2.25 radii, compared as squares: an agent of radius 0.4 enters within
    // 0.9 of the connection's corner. A connection can only be the last known corner here.
    return ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) &&
           dtVdist2DSqr(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]) < dtSqr(2.25f * ag.params.radius);
}

// The link moves have something to do for the agent.
bool MovesAlongLink(const dtCrowdAgent& ag, const dtCrowdLinkTraversal& link)
{
    // A non-zero polyRef marks an agent that is inside a link. A stopped agent stays where it is
    // on the link and keeps it occupied until it is resumed.
    return !ag.stopped && link.polyRef != 0 && (ag.params.updateFlags & DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK);
}

// Checks the corridor only as far as the polygon the agent is heading for, which bounds the work
// per frame. A path already marked invalid stays so; this function does not revive it.
void ValidateLocalPath(const dtNavMeshQuery* query, dtCrowdAgent& ag, const dtQueryFilter* filter)
{
    if (!ag.corridor.isPathValid())
        return;
    const dtPolyRef* path = ag.corridor.getPath();
    const int npath = ag.corridor.getPathCount();
    dtPolyRef lookAhead = 0;
    // The first corner's polygon is the limit of the check. Without corners it is the polygon
    // after the current one, or the current one when it is the last.
    if (ag.ncorners > 0)
        lookAhead = ag.cornerPolys[0];
    else if (npath > 0)
        lookAhead = npath > 1 ? path[1] : path[0];
    // No polygon to look ahead to: the path keeps the validity it had.
    if (lookAhead == 0)
        return;
    bool valid = true;
    for (int i = 0; i < npath; ++i)
    {
        // One polygon the filter refuses before the look-ahead is reached, or the look-ahead
        // itself, makes the whole path invalid.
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

// One job of a job phase: its index and what the phase works on.
struct CrowdJobArg
{
    // The phase and data are the same for all jobs of a group; k alone tells a job which chunk is
    // its own.
    CrowdJobPhase phase;
    void* data;
    int k;
};

// Adapts a phase to the function signature the scheduler takes. Phases leave their results in the
// agents and the context, so there is nothing to return.
void* RunCrowdJob(void* arg)
{
    const CrowdJobArg& job = *static_cast<const CrowdJobArg*>(arg);
    job.phase(job.data, job.k);
    return nullptr;
}

}  // namespace

// Returns only when every chunk is done, so a following phase may read what any job of this one
// wrote.
void RunCrowdJobPhase(JobScheduler* scheduler, int n, CrowdJobPhase phase, void* data)
{
    n = dtClamp(n, 1, DT_CROWD_MAX_JOBS);
    if (n == 1 || scheduler == nullptr)
    {
        // All n chunks still run here, in order, so data split for several jobs is fully covered
        // even without a scheduler.
        for (int k = 0; k < n; ++k)
            phase(data, k);
        return;
    }
    // The jobs point into this array on the stack, so the function must not return before the
    // group has been waited for.
    CrowdJobArg jobs[DT_CROWD_MAX_JOBS];
    const JobGroupID group = scheduler->BeginGroup(n);
    for (int k = 0; k < n; ++k)
    {
        jobs[k] = {phase, data, k};
        // A job the scheduler refuses runs here: no chunk is left out.
        if (!scheduler->SubmitJob(group, &RunCrowdJob, &jobs[k], nullptr))
            phase(data, k);
    }
    scheduler->WaitForGroup(group);
}

// Length in three dimensions of the way through the known corners, or infinity while the end is
// not among them. From (0,0,0) through (3,0,4) to an end at (3,0,10) it gives 5 + 6 = 11.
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
    // In a corridor of a single polygon the way to the target is a straight line. With more
    // polygons, or none, the length is unknown without corners.
    return corridor.getPathCount() == 1 ? dtVdist(pos, corridor.getTarget()) : inf;
}

// Takes the smallest of three limits: one job per 50 agents, four per worker plus four, and
// DT_CROWD_MAX_JOBS. With 3 workers, 120 agents give min(2, 16) = 2 jobs, and 1000 agents give
// min(20, 16) = 16.
int CalculateNumberOfJobs(const UpdateCrowdInfo& all, const JobScheduler* scheduler)
{
    const int w = scheduler ? scheduler->GetWorkerCount() : 0;
    if (w <= 0 || all.count < CROWD_MIN_AGENTS_PER_JOB)
        return 1;
    return dtMin(dtMin(all.count / CROWD_MIN_AGENTS_PER_JOB, 4 * w + 4), DT_CROWD_MAX_JOBS);
}

void PrepareJobData(const UpdateCrowdInfo& all, int n, UpdateCrowdInfo* jobs)
{
    n = dtMax(n, 1);
    int start = 0;
    for (int k = 0; k < n; ++k)
    {
        // Dividing what is left by the jobs left spreads the remainder over the later chunks: 10
        // ids in 4 jobs become 2, 2, 3 and 3. The last job divides by 1 and takes all that
        // remains.
        const int size = (all.count - start) / (n - k);
        jobs[k] = {all.agents, all.links, all.activeIds + start, size};
        start += size;
    }
}

// What the job phases of one update work on: job k takes chunk jobs[k]
// of the active list with local query queries[k].
struct CrowdJobContext
{
    // Seen as constant here, yet its agents are the same ones the jobs change through their
    // chunks. A phase may read from a neighbour only fields that no job of that phase writes.
    const ReadonlyCrowdInfo* info;
    const UpdateCrowdInfo* jobs;
    // Indexed by job, so no two jobs of a phase use one query at the same time.
    dtNavMeshQuery* const* queries;
    // By active index: each agent's motion once steering is done, which
    // velocity planning reads of its neighbours (integration, in the same
    // phase, changes the agents themselves).
    dtCrowdNeighbourMotion* motion;
    float dt;
};

// The job phases are static so that their addresses fit CrowdJobPhase, and dtCrowd names this
// struct as a friend. Each job writes the agents of its own chunk and, in steering, their entries
// in motion.
struct CrowdJobs
{
    // The active index of the first agent of job k's chunk.
    static int FirstIndex(const CrowdJobContext& ctx, int k)
    {
        // Every chunk's ids point into the one active list, so the pointer difference is the
        // chunk's offset in it. This index plus j is both the agent's grid number and its place in
        // motion.
        return static_cast<int>(ctx.jobs[k].activeIds - ctx.info->activeAgentIds);
    }

    // The agent avoids its neighbours and the walls near it: it has
    // neighbours and a boundary.
    static bool KeepsClearOfOthers(const dtCrowdAgent& ag)
    {
        // An agent inside a link follows the link alone, whatever its flags say.
        return ag.state != DT_CROWDAGENT_STATE_OFFMESH && (ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0;
    }

    // Neighbours and local boundaries, then corners and path checks.
    static void UpdateCrowd1(void* data, int k)
    {
        // Works in three loops over the chunk. The first still reads the corners that the previous
        // update left; the second replaces them for walking agents; the third checks the path
        // against the new ones.
        const CrowdJobContext& ctx = *static_cast<const CrowdJobContext*>(data);
        const ReadonlyCrowdInfo& info = *ctx.info;
        const UpdateCrowdInfo& job = ctx.jobs[k];
        const dtNavMeshQuery* query = ctx.queries[k];
        const int first = FirstIndex(ctx, k);
        for (int j = 0; j < job.count; ++j)
        {
            const int slot = job.activeIds[j];
            dtCrowdAgent& ag = job.agents[slot];
            if (!KeepsClearOfOthers(ag))
            {
                // Drops last frame's neighbours, so steering and the collision passes find none
                // and do not push this agent. Other agents can still have it as a neighbour, as it
                // stays in the grid.
                ag.nneis = 0;
                continue;
            }
            // Grid items number the agents by their place in the active list.
            CollectNeighbourObstacles(ag, first + j, info);
            const int npath = ag.corridor.getPathCount();
            // No walls are gathered for an agent without a path, on the last polygon of its path,
            // or whose next corner is the goal or a link.
            if (npath == 0 || ag.corridor.getFirstPoly() == ag.corridor.getLastPoly() ||
                (ag.ncorners > 0 && (ag.cornerFlags[0] & (DT_STRAIGHTPATH_END | DT_STRAIGHTPATH_OFFMESH_CONNECTION))))
            {
                ag.boundary.reset();
                continue;
            }
            // The boundary reaches two seconds ahead and is rebuilt once the agent has moved a
            // quarter of that from its centre. Radius 0.5 at speed 3 gives a range of 6.5 and a
            // rebuild after 1.625. A centre at FLT_MAX always brings a rebuild.
            const float range = ag.params.radius + 2.0f * dtVlen(ag.vel);
            if (dtVdist2DSqr(ag.npos, ag.boundary.getCenter()) >= dtSqr(range * 0.25f) ||
                ag.boundary.getCenter()[0] == FLT_MAX)
                ag.boundary.update(ag.corridor.getFirstPoly(), ag.npos, range, query, &info.filters[slot]);
        }
        for (int j = 0; j < job.count; ++j)
        {
            const int slot = job.activeIds[j];
            dtCrowdAgent& ag = job.agents[slot];
            // Agents waiting at a link keep the corners from the end of the previous update, and
            // the link entry step judges them by those.
            if (ag.state == DT_CROWDAGENT_STATE_WALKING)
                FindAndShortenCorners(ag, query, &info.filters[slot]);
        }
        for (int j = 0; j < job.count; ++j)
        {
            const int slot = job.activeIds[j];
            ValidateLocalPath(query, job.agents[slot], &info.filters[slot]);
        }
    }

    // Up to three corners, and the corridor shortened towards the first or
    // the second where a straight way there costs less.
    static void FindAndShortenCorners(dtCrowdAgent& ag, const dtNavMeshQuery* query, const dtQueryFilter* filter)
    {
        const dtStatus status =
            ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys, &ag.ncorners, 3, query);
        if (ag.ncorners == 1)
        {
            // With a partial result the single corner is not a full answer to the search, so the
            // path is marked invalid and not shortened towards it.
            if (dtStatusDetail(status, DT_PARTIAL_RESULT))
                ag.corridor.SetPathValid(false);
            else if (dtVdist2DSqr(ag.cornerVerts, ag.npos) >= 1e-4f)
                ag.corridor.optimizePathVisibilitySimple(ag.cornerVerts, query, filter);
            return;
        }
        if (ag.ncorners < 2)
            return;
        // Each corner takes three floats, so the second one starts at index 3.
        const float* second = &ag.cornerVerts[3];
        if (dtVdist2DSqr(second, ag.npos) < 1e-4f)
            return;
        float t = 0, normal[3], cost = 0, legA = 0, legB = 0;
        unsigned int hitFlags = 0;
        query->simpleRaycast(ag.corridor.getFirstPoly(), ag.corridor.getPos(), second, filter, &t, normal, &hitFlags,
                             &cost, nullptr);
        // Only a ray that gets all the way to the second corner can replace the bend through the
        // first.
        if (t != 1.0f)
            return;
        // Prices the way through the first corner leg by leg, since area costs can make the
        // straight way dearer than the bend. Without a polygon for the first corner the second leg
        // counts as 0, and the straight way has to beat the first leg alone.
        float ta = 0, tb = 0;
        query->simpleRaycast(ag.corridor.getFirstPoly(), ag.corridor.getPos(), ag.cornerVerts, filter, &ta, normal,
                             &hitFlags, &legA, nullptr);
        if (ag.cornerPolys[0] != 0)
            query->simpleRaycast(ag.cornerPolys[0], ag.cornerVerts, second, filter, &tb, normal, &hitFlags, &legB,
                                 nullptr);
        // With a straight cost of 8 against legs of 5 and 4 the corridor is shortened; at 9 or
        // more it stays.
        if (cost < legA + legB)
            ag.corridor.optimizePathVisibilitySimple(second, query, filter);
    }

    // Steering: each agent's desired velocity, its arrival and braking,
    // and its motion as the planning of the others reads it.
    static void UpdateCrowd2(void* data, int k)
    {
        const CrowdJobContext& ctx = *static_cast<const CrowdJobContext*>(data);
        const UpdateCrowdInfo& job = ctx.jobs[k];
        const int first = FirstIndex(ctx, k);
        for (int j = 0; j < job.count; ++j)
        {
            dtCrowdAgent& ag = job.agents[job.activeIds[j]];
            // Both flags hold for one frame only. Planning reads them for every agent, so they are
            // cleared before any branch.
            ag.braking = 0;
            ag.arrived = 0;
            if (ag.state == DT_CROWDAGENT_STATE_IDLE || ag.state == DT_CROWDAGENT_STATE_OFFMESH)
            {
                // Idle agents and those in a link want no velocity, but still get a motion entry
                // below, because others may have them as neighbours.
                ag.desiredSpeed = 0;
                dtVset(ag.dvel, 0, 0, 0);
            }
            else
                SteerTowardsCorner(ctx, ag);
            // An agent that arrived stops where its corridor ends: the
            // planning of the others sees it there, standing. It moves in
            // the next phase, as the separation of the others in this one
            // reads where it stood.
            dtCrowdNeighbourMotion& motion = ctx.motion[first + j];
            dtVcopy(motion.dvel, ag.dvel);
            if (ag.arrived)
            {
                // Relies on steering having already moved the corridor to its end. The agent's own
                // npos still holds the old place, which other jobs may be reading.
                dtVcopy(motion.pos, ag.corridor.getPos());
                dtVset(motion.vel, 0, 0, 0);
            }
            else
            {
                dtVcopy(motion.pos, ag.npos);
                dtVcopy(motion.vel, ag.vel);
            }
        }
    }

    // A moving agent's desired velocity: towards its next corner, braking
    // near its goal, kept apart from its neighbours.
    static void SteerTowardsCorner(const CrowdJobContext& ctx, dtCrowdAgent& ag)
    {
        const ReadonlyCrowdInfo& info = *ctx.info;
        const float dt = ctx.dt;
        float dir[3] = {0, 0, 0};
        // A waiting agent keeps the zero direction, and so does one with neither corners nor a
        // path.
        if (ag.state == DT_CROWDAGENT_STATE_WALKING)
        {
            if (ag.ncorners > 0)
                dtVsub(dir, ag.cornerVerts, ag.npos);
            else if (ag.corridor.getPathCount() > 0)
                dtVsub(dir, ag.corridor.getTarget(), ag.npos);
        }
        // Flattened before normalizing, so that a corner above or below does not take away from
        // the horizontal speed.
        dir[1] = 0;
        dtVnormalize(dir);
        ag.desiredSpeed = (ag.stopped || ag.state == DT_CROWDAGENT_STATE_WAITING_OFFMESH) ? 0.0f : ag.params.maxSpeed;
        if (ag.params.updateFlags & DT_CROWD_AUTO_BRAKING)
        {
            const float s = dtVlen(ag.vel);
            const float step = s * dt;
            const float r2 = 2.0f * ag.params.radius;
            // The goal distance is capped at two radii, so g < r2 means the goal is known and
            // near.
            const float g = GetDistanceToGoal(ag, r2);
            // Arrives when this frame's step would reach the goal. The second test is for steps
            // longer than two radii, where the cap hides the goal: with r2 = 0.5, a step of 1 and
            // the goal at 0.8, g is only 0.5, but asking again up to 1 finds 0.8 < 1.
            if ((g < step + 1e-4f && g < r2) || (r2 < step && GetDistanceToGoal(ag, step) < step))
            {
                ag.desiredSpeed = 0;
                ag.corridor.setToEnd();
                ag.arrived = 1;
                // The walls were gathered around the place the agent is leaving.
                ag.boundary.reset();
                ag.braking = 1;
            }
            else if (g < r2 && g * ag.params.maxSpeed < r2 * s)
            {
                // Constant deceleration s * s / (2g) brings the agent to rest after the distance
                // g. At s = 3, g = 0.5 and dt = 0.02 the speed becomes 3 - 0.18 = 2.82. g is not
                // zero here, as the branch above takes any g below 1e-4.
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
            const CrowdItem nei = CrowdItemAt(info, ag.neis[j].idx);
            // Separation acts between agents only; obstacles are left to velocity planning and the
            // collision passes.
            if (!nei.isAgent)
                continue;
            const float dx = ag.npos[0] - nei.pos[0], dz = ag.npos[2] - nei.pos[2];
            const float d2 = dx * dx + dz * dz;
            // Leaves out agents on the same point, where there is no direction to part in and d
            // would divide by nearly zero, and those beyond the separation range.
            if (d2 < 1e-5f || d2 > dtSqr(sepRange))
                continue;
            const float d = std::sqrt(d2);
            // Between equals both sides push alike. An agent gives way twice as strongly to a
            // neighbour with a higher priority number.
            float f = 1.0f;
            if (ag.params.priority < nei.priority)
                f = 2.0f;
            else if (ag.params.priority > nei.priority)
                f = 0.0f;
            // The push fades to zero at sepRange, and dividing by d makes a unit direction of dx
            // and dz. With sepRange 1, d = 0.5 and equal priorities its size is (1 - 0.25) * 0.7 =
            // 0.525.
            const float weight = (1.0f - dtSqr(d / sepRange)) * 0.7f * f / d;
            sep[0] += dx * weight;
            sep[2] += dz * weight;
            w += 1.0f;
        }
        // The average keeps a crowd of neighbours from adding up to an outsized push.
        if (w > 1e-4f)
        {
            ag.dvel[0] += sep[0] / w;
            ag.dvel[2] += sep[2] / w;
            const float speedSqr = dtVlenSqr(ag.dvel);
            const float desiredSqr = dtSqr(ag.desiredSpeed);
            // With a desired speed of 0 this gives zero, so separation does not set a stopped or
            // arrived agent moving.
            if (speedSqr > desiredSqr)
                dtVscale(ag.dvel, ag.dvel, desiredSqr / speedSqr);
        }
    }

    // Velocity planning, then integration.
    static void UpdateCrowd3(void* data, int k)
    {
        const CrowdJobContext& ctx = *static_cast<const CrowdJobContext*>(data);
        const ReadonlyCrowdInfo& info = *ctx.info;
        const UpdateCrowdInfo& job = ctx.jobs[k];
        for (int j = 0; j < job.count; ++j)
        {
            dtCrowdAgent& ag = job.agents[job.activeIds[j]];
            // Arrived agents move to the corridor's end before this chunk plans, so its planning
            // starts from where they now stand. Other jobs read the same place from motion and
            // never this npos.
            if (ag.arrived)
            {
                dtVcopy(ag.npos, ag.corridor.getPos());
                dtVset(ag.vel, 0, 0, 0);
            }
        }
        // One query serves the whole chunk, so it must be reset for each agent or it would still
        // hold the circles and segments of the one before.
        dtObstacleAvoidanceQuery avoid;
        for (int j = 0; j < job.count; ++j)
        {
            dtCrowdAgent& ag = job.agents[job.activeIds[j]];
            if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
                continue;
            if (!(ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE))
            {
                dtVcopy(ag.nvel, ag.dvel);
                continue;
            }
            avoid.reset();
            for (int n = 0; n < ag.nneis; ++n)
            {
                const int idx = ag.neis[n].idx;
                const CrowdItem other = CrowdItemAt(info, idx);
                if (other.isAgent)
                {
                    // The share of the avoiding this agent does: half between equals, all of it
                    // towards a higher priority number.
                    const float weight = ag.params.priority == other.priority
                                             ? 0.5f
                                             : (ag.params.priority < other.priority ? 1.0f : 0.0f);
                    // Read from motion because another job may already be integrating that
                    // neighbour. The index fits, as grid numbers and motion entries both follow
                    // the active list.
                    const dtCrowdNeighbourMotion& motion = ctx.motion[idx];
                    avoid.addCircle(motion.pos, other.radius, weight, motion.vel, motion.dvel);
                }
                else  // An obstacle's desired velocity is its velocity.
                    avoid.addCircle(other.pos, other.radius, 1.0f, other.vel, other.vel);
            }
            for (int n = 0; n < ag.boundary.getSegmentCount(); ++n)
            {
                const float* s = ag.boundary.getSegment(n);
                const float* p = ag.npos;
                // Keeps only walls that face the agent, by the sign of a cross product on the
                // ground plane. For a segment from (0, 0) to (2, 0) in x and z, an agent at (1,
                // -1) gives 2 and keeps it, while one at (1, 1) gives -2 and skips it.
                if ((s[2] - p[2]) * (s[3] - p[0]) - (s[0] - p[0]) * (s[5] - p[2]) < 0.0f)
                    continue;
                avoid.addSegment(s, s + 3);
            }
            const float* target = ag.ncorners > 0 ? ag.cornerVerts : ag.corridor.getTarget();
            // The type is a byte from the agent's parameters and may exceed the last parameter
            // set; such values use the last one.
            const int type = dtClamp(static_cast<int>(ag.params.obstacleAvoidanceType), 0,
                                     DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS - 1);
            avoid.sampleVelocityAdaptive(ag.npos, ag.params.radius, ag.desiredSpeed, ag.vel, ag.dvel, target, ag.nvel,
                                         &info.obstacleAvoidanceParams[type]);
        }
        const float dt = ctx.dt;
        for (int j = 0; j < job.count; ++j)
        {
            dtCrowdAgent& ag = job.agents[job.activeIds[j]];
            // Saved ahead of the check for links, so the movement along a link is measured as
            // well. An arrived agent has already jumped, so its jump does not count as velocity.
            dtVcopy(ag.prevPos, ag.npos);
            if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
                continue;
            // The position moves with the velocity from before this frame's planning; the newly
            // planned one first moves the agent in the next update.
            dtVmad(ag.npos, ag.npos, ag.vel, dt);
            const float maxDelta = ag.params.maxAcceleration * dt;
            // Moves the velocity towards goal by at most maxDelta. With acceleration 8 and dt =
            // 0.05 the limit is 0.4, so a speed of 1 with a goal of 3 becomes 1.4.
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
                // The braking speed lies above the current one, so the limit applies, and the
                // velocity reached is recorded as both the desired and the planned one.
                approach(ag.dvel);
                dtVcopy(ag.dvel, ag.vel);
                dtVcopy(ag.nvel, ag.vel);
            }
        }
    }

    // Moving on the mesh: the measured velocity of the frame, the corridor
    // moved to the new position, its corners and the distance left.
    static void UpdateCrowd4(void* data, int k)
    {
        const CrowdJobContext& ctx = *static_cast<const CrowdJobContext*>(data);
        const ReadonlyCrowdInfo& info = *ctx.info;
        const UpdateCrowdInfo& job = ctx.jobs[k];
        const dtNavMeshQuery* query = ctx.queries[k];
        const float dt = ctx.dt;
        // A step of no time measures no velocity.
        const float inverseDt = dt > 0.0f ? 1.0f / dt : 0.0f;
        for (int j = 0; j < job.count; ++j)
        {
            dtCrowdAgent& ag = job.agents[job.activeIds[j]];
            float v[3];
            dtVsub(v, ag.npos, ag.prevPos);
            // From here on prevPos holds the frame's measured velocity, no longer a position. It
            // includes the collision passes and link movement, but not the correction by the
            // corridor below.
            dtVscale(ag.prevPos, v, inverseDt);
        }
        for (int j = 0; j < job.count; ++j)
        {
            const int slot = job.activeIds[j];
            dtCrowdAgent& ag = job.agents[slot];
            if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
            {
                // The agent's way through the link is not part of its corridor's corners, so no
                // length is known.
                ag.remainingDistance = std::numeric_limits<float>::infinity();
                continue;
            }
            // The corridor has the last word on where the agent stands: it moves towards npos over
            // the mesh, and npos then takes the place it reached. This undoes any push off the
            // mesh by the collision passes.
            ag.corridor.movePosition(ag.npos, query, &info.filters[slot]);
            dtVcopy(ag.npos, ag.corridor.getPos());
            // Found again from the new position. The next update reads these corners before it
            // searches anew, and waiting agents are judged by them at their link.
            ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys, &ag.ncorners,
                                    DT_CROWDAGENT_MAX_CORNERS, query);
            ag.remainingDistance =
                CalculateKnownPathLength(ag.npos, ag.ncorners, ag.cornerFlags, ag.cornerVerts, ag.corridor);
        }
    }

    // One collision pass over every active agent: each one's displacement
    // from the neighbours it overlaps, from where they all stood before
    // the pass, then every agent moved by its own.
    static void CollidePass(const ReadonlyCrowdInfo& info, dtCrowdAgent* agents)
    {
        const int A = info.activeAgentCount;
        for (int i = 0; i < A; ++i)
        {
            dtCrowdAgent& ag = agents[info.activeAgentIds[i]];
            if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
                continue;
            float disp[3] = {0, 0, 0};
            float w = 0;
            for (int j = 0; j < ag.nneis; ++j)
            {
                const int idx = ag.neis[j].idx;
                const CrowdItem other = CrowdItemAt(info, idx);
                const float dx = ag.npos[0] - other.pos[0], dz = ag.npos[2] - other.pos[2];
                const float d2 = dx * dx + dz * dz;
                const float rsum = ag.params.radius + other.radius;
                // The circles do not overlap, so this neighbour adds neither a push nor to the
                // average.
                if (d2 > rsum * rsum)
                    continue;
                const float d = std::sqrt(d2);
                if (d < 1e-4f)
                {
                    // Agents on one point part sideways, the later one in
                    // the active list to the other side.
                    const int otherIndex = other.isAgent ? idx : A;
                    // The push is at right angles to the agent's desired velocity. Of agents 2 and
                    // 5 on one point, agent 2 uses -0.01 and agent 5 uses 0.01, so with the same
                    // desired velocity they part in opposite directions.
                    const float s = otherIndex < i ? 0.01f : -0.01f;
                    disp[0] += -ag.dvel[2] * s;
                    disp[2] += ag.dvel[0] * s;
                }
                else
                {
                    float f = 0.5f;
                    if (ag.params.priority < other.priority)
                        f = 1.0f;
                    else if (ag.params.priority > other.priority)
                        f = 0.0f;
                    // Moves each agent by 0.7 of its share of the overlap. With radii of 0.5 and d
                    // = 0.8 the overlap is 0.2 and each of two equals moves 0.07; the next pass
                    // works on what is left.
                    const float k = (rsum - d) * f * 0.7f / d;
                    disp[0] += dx * k;
                    disp[2] += dz * k;
                }
                w += 1.0f;
            }
            if (w > 1e-4f)
                dtVscale(disp, disp, 1.0f / w);
            // Only stored here. Moving the agent at once would let those later in the list see a
            // half-finished pass, and the result would depend on their order.
            dtVcopy(ag.disp, disp);
        }
        for (int i = 0; i < A; ++i)
        {
            dtCrowdAgent& ag = agents[info.activeAgentIds[i]];
            if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
                continue;
            // Height is left alone; moving on the mesh settles it afterwards.
            ag.npos[0] += ag.disp[0];
            ag.npos[2] += ag.disp[2];
        }
    }
};

namespace
{
// Gives array room for wanted elements (its contents are not kept): false,
// with no room at all, when the room cannot be had.
template <class T>
bool ReserveNeighbourRoom(T*& array, int& capacity, int wanted)
{
    if (wanted <= capacity)
        return true;
    // The old block goes first, and capacity drops to 0 with it, so a failed allocation leaves an
    // empty array that the next call tries to fill again.
    dtFree(array);
    capacity = 0;
    array = static_cast<T*>(dtAlloc(sizeof(T) * static_cast<size_t>(wanted)));
    if (array == nullptr)
        return false;
    capacity = wanted;
    return true;
}
}  // namespace

// The order matters: the active lists come first because the link set, the grid and all phases
// index through them, and the grid comes last, before any agent moves.
int dtCrowd::prepareUpdate(float dt)
{
    m_numActiveAgents = 0;
    // The list is in ascending slot order. That order numbers the grid items and decides which
    // agent gets a free link first.
    for (int i = 0; i < m_maxAgents; ++i)
        if (m_agents[i].active)
            m_activeAgentIds[m_numActiveAgents++] = i;
    if (m_numActiveAgents == 0)
        return 0;
    m_numActiveObstacles = 0;
    for (int i = 0; i < m_maxObstacles; ++i)
        if (m_obstacleUsed[i])
            m_activeObstacleIds[m_numActiveObstacles++] = i;
    // Refilled every update from the agents that are inside a link now.
    m_occupiedLinks.reset(m_numActiveAgents);
    for (int i = 0; i < m_numActiveAgents; ++i)
        if (m_links[m_activeAgentIds[i]].polyRef != 0)
            m_occupiedLinks.insert(m_links[m_activeAgentIds[i]].polyRef);

    updateMoveRequest();
    updateTopologyOptimization(dt);

    // Agents have first claim on the grid's numbers. With 65000 agents and 1000 obstacles, only
    // 535 obstacles go in; what does not fit is nobody's neighbour in this update.
    const int A = dtMin(m_numActiveAgents, CROWD_MAX_GRID_ITEMS);
    const int O = dtMin(m_numActiveObstacles, CROWD_MAX_GRID_ITEMS - A);
    float cellX = 0, cellZ = 0;
    for (int i = 0; i < A; ++i)
    {
        const dtCrowdAgent& ag = m_agents[m_activeAgentIds[i]];
        // The width of the item's swept rectangle, so the cell size asked for is at least that of
        // the largest one. Radius 0.5 at velocity 3 gives 1 + 6 = 7, the span from 9.5 to 16.5.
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
        // The item number is the agent's index in the active list, not its slot. Neighbour search
        // recognizes the agent itself by this number.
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
    // Without a query there is no mesh to walk on yet, and nothing is advanced.
    if (m_navquery == nullptr)
        return;
    if (prepareUpdate(dt) == 0)
        return;
    // The agents' motion for velocity planning: without room for it the
    // agents keep their places this frame (their requests are served).
    if (!ReserveNeighbourRoom(m_neighbourMotion, m_neighbourMotionCapacity, m_numActiveAgents))
        return;
    const ReadonlyCrowdInfo info = {m_obstacleQueryParams, m_grid,        m_filters,          m_agents,
                                    m_obstacles,          m_activeAgentIds, m_activeObstacleIds, m_numActiveAgents,
                                    m_numActiveObstacles};
    const UpdateCrowdInfo all = {m_agents, m_links, m_activeAgentIds, m_numActiveAgents};
    CrowdUpdateMultiThreaded(info, all, dt, scheduler);
}

void dtCrowd::CrowdUpdateMultiThreaded(const ReadonlyCrowdInfo& info, const UpdateCrowdInfo& all, float dt,
                                       JobScheduler* scheduler)
{
    // The split is made once and holds for all four job phases, so chunk k keeps the same agents
    // and the same query throughout.
    const int n = CalculateNumberOfJobs(all, scheduler);
    PrepareJobData(all, n, m_jobData);
    // Lives on this stack frame, which outlasts the jobs because each phase is waited for.
    CrowdJobContext ctx = {&info, m_jobData, m_jobQueries, m_neighbourMotion, dt};

    RunCrowdJobPhase(scheduler, n, &CrowdJobs::UpdateCrowd1, &ctx);

    // Entering off-mesh links, in active-list order: the first agent to
    // reach a free link takes it.
    for (int i = 0; i < all.count; ++i)
    {
        const int slot = m_activeAgentIds[i];
        dtCrowdAgent& ag = m_agents[slot];
        if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
            continue;
        if (AtOffMeshLink(ag))
        {
            // Set before the link is tried, so an agent that finds it occupied is left waiting.
            // Steering then gives it no speed, and it tries again in the next update.
            ag.state = DT_CROWDAGENT_STATE_WAITING_OFFMESH;
            const dtPolyRef ref = ag.cornerPolys[ag.ncorners - 1];
            if (m_occupiedLinks.contains(ref))
                continue;
            dtCrowdLinkTraversal& link = m_links[slot];
            // Also fills in the link's start and end positions. When it fails the agent stays in
            // the waiting state with its path marked invalid.
            if (ag.corridor.moveOverOffmeshConnection(ref, link.startPos, link.endPos, m_navquery))
            {
                // Claimed at once, so agents later in this loop already find the link taken.
                m_occupiedLinks.insert(ref);
                dtVcopy(link.initPos, ag.npos);
                link.polyRef = ref;
                // t counts distance covered, not time, and runs from 0 to tmax, the flat length of
                // the link.
                link.t = 0;
                link.tmax = dtVdist2D(link.startPos, link.endPos);
                ag.state = DT_CROWDAGENT_STATE_OFFMESH;
                // Corners and neighbours belong to the walk on the mesh. Clearing them keeps later
                // steps from acting on stale ones.
                ag.ncorners = 0;
                ag.nneis = 0;
            }
            else
                ag.corridor.SetPathValid(false);
        }
        else if (ag.state == DT_CROWDAGENT_STATE_WAITING_OFFMESH)
            ag.state = DT_CROWDAGENT_STATE_WALKING;
    }

    // Has to be complete for all chunks before planning starts, because planning reads the motion
    // entries of neighbours in other chunks.
    RunCrowdJobPhase(scheduler, n, &CrowdJobs::UpdateCrowd2, &ctx);
    RunCrowdJobPhase(scheduler, n, &CrowdJobs::UpdateCrowd3, &ctx);

    // Each pass removes only part of an overlap and can create new ones, so four passes let the
    // crowd settle. The neighbour lists stay those found at the start of the update.
    for (int pass = 0; pass < 4; ++pass)
        CrowdJobs::CollidePass(info, m_agents);

    for (int i = 0; i < all.count; ++i)
        MoveAlongLink(m_activeAgentIds[i], dt);

    RunCrowdJobPhase(scheduler, n, &CrowdJobs::UpdateCrowd4, &ctx);
}

void dtCrowd::MoveAlongLink(int slot, float dt)
{
    dtCrowdAgent& ag = m_agents[slot];
    dtCrowdLinkTraversal& link = m_links[slot];
    if (!MovesAlongLink(ag, link))
        return;
    // Progress is made at twice the agent's maximum speed: at maxSpeed 3.5 and dt = 0.02, t grows
    // by 0.14.
    link.t += dt * 2.0f * ag.params.maxSpeed;
    if (link.t > link.tmax)
        completeOffMeshLink(slot);
    // The first part of the traversal leads from where the agent stood to the link's start: 2.25
    // radii, but at most 15 percent of the length. Radius 0.4 and tmax 4 give min(0.9, 0.6) = 0.6.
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
        // The rest runs from the link's start to its end. With ta = 0.6 and tmax = 4, t = 2.3 is
        // 1.7 / 3.4, or half way. A link without flat length puts the agent at its end.
        dtVlerp(ag.npos, link.startPos, link.endPos, span > 0 ? (link.t - ta) / span : 1.0f);
        dtVsub(heading, link.endPos, link.startPos);
    }
    heading[1] = 0;
    dtVnormalize(heading);
    // The position does not come from this velocity. It shows the agents around where this one is
    // heading, since the grid and neighbour search read it.
    dtVscale(ag.vel, heading, ag.params.maxSpeed);
    ag.vel[1] = 0;
}
