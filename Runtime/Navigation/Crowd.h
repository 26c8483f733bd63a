// The crowd: agents walking on one navigation mesh, obstacles, move
// requests served by a shared path queue, and the per-frame update whose
// larger phases are split over the job scheduler.
#pragma once

#include "Runtime/Navigation/LocalSteering.h"
#include "Runtime/Navigation/PathCorridor.h"
#include "Runtime/Navigation/PathQueue.h"

class JobScheduler;
class CrowdPhaseTeam;
struct CrowdGatherGate;

typedef int dtCrowdHandle;

static const int DT_CROWD_MAX_NEIGHBOURS = 8;
static const int DT_CROWDAGENT_MAX_CORNERS = 4;
static const int DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS = 5;
static const int DT_CROWD_MAX_JOBS = 16;

enum UpdateFlags
{
    DT_CROWD_OBSTACLE_AVOIDANCE = 1,
    DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK = 2,
    DT_CROWD_AUTO_BRAKING = 4,
};

enum CrowdAgentState
{
    DT_CROWDAGENT_STATE_IDLE = 0,
    DT_CROWDAGENT_STATE_WALKING = 1,
    DT_CROWDAGENT_STATE_OFFMESH = 2,
    DT_CROWDAGENT_STATE_WAITING_OFFMESH = 3,
};

struct dtCrowdAgentParams
{
    float radius;
    float height;
    float maxAcceleration;
    float maxSpeed;
    int priority;
    unsigned char updateFlags;
    unsigned char obstacleAvoidanceType;
    unsigned int walkableMask;
};

struct dtCrowdNeighbour
{
    int idx;
    float dist;
};

// Agents sit on cache lines of their own, and the fields the main thread
// reads and writes between the shared phases (the active list, the move
// requests, the topology step) on a line the phases never write: a phase
// then finds the lines of the agents it works on in its own processor's
// cache, rather than pulling them from the main thread's or a neighbour's.
struct alignas(64) dtCrowdAgent
{
    unsigned char state;
    unsigned char active;
    unsigned char stopped;
    unsigned char requestPending;
    float topologyOptTime;

    alignas(64) dtPathCorridor corridor;
    dtLocalBoundary boundary;
    dtCrowdAgentParams params;
    dtCrowdNeighbour neis[DT_CROWD_MAX_NEIGHBOURS];
    int nneis;
    dtPolyRef cornerPolys[DT_CROWDAGENT_MAX_CORNERS];
    float cornerVerts[DT_CROWDAGENT_MAX_CORNERS * 3];
    unsigned char cornerFlags[DT_CROWDAGENT_MAX_CORNERS];
    int ncorners;
    float npos[3];
    float disp[3];
    float dvel[3];
    float vel[3];
    float nvel[3];
    float prevPos[3];
    float remainingDistance;
    float desiredSpeed;
    unsigned char braking;
    // Arrived by braking this frame: its position and velocity are set
    // after the steering phase, which others' separation reads.
    unsigned char arrived;
};

struct dtCrowdLinkTraversal
{
    float initPos[3];
    float startPos[3];
    float endPos[3];
    dtPolyRef polyRef;
    float t;
    float tmax;
};

struct dtCrowdObstacle
{
    float pos[3];
    float vel[3];
    float radius;
    float height;
};

class dtOccupiedOffMeshLinks
{
public:
    dtOccupiedOffMeshLinks() : m_refs(nullptr), m_capacity(0), m_count(0) {}
    ~dtOccupiedOffMeshLinks();
    dtOccupiedOffMeshLinks(const dtOccupiedOffMeshLinks&) = delete;
    dtOccupiedOffMeshLinks& operator=(const dtOccupiedOffMeshLinks&) = delete;
    void reset(int n);
    void insert(dtPolyRef ref);
    bool contains(dtPolyRef ref) const;
    void remove(dtPolyRef ref);
    int count() const { return m_count; }

private:
    dtPolyRef* m_refs;
    int m_capacity;
    int m_count;
};

// What the phases read of a grid item (an agent or an obstacle), copied
// when the grid is built.
struct dtCrowdNeighbourItem
{
    float pos[3];
    float vel[3];
    float radius;
    float height;
    int priority;
    int isAgent;
};

// An agent as the avoidance of the others sees it once steering is done:
// where it stands (an agent that arrived stands still, at its corridor's
// position), its velocity and its desired velocity. Written by the agent's
// own steering, read as a neighbour by velocity planning.
struct dtCrowdNeighbourMotion
{
    float pos[3];
    float vel[3];
    float dvel[3];
};

// What every job of one update reads.
struct ReadonlyCrowdInfo
{
    const dtObstacleAvoidanceParams* obstacleAvoidanceParams;
    const dtProximityGrid* grid;
    const dtQueryFilter* filters;
    const dtCrowdAgent* agents;
    const dtCrowdObstacle* obstacles;
    const int* activeAgentIds;
    const int* activeObstacleIds;
    int activeAgentCount;
    int activeObstacleCount;
};

// The agents one job works on.
struct UpdateCrowdInfo
{
    dtCrowdAgent* agents;
    dtCrowdLinkTraversal* links;
    const int* activeIds;
    int count;
};

float CalculateKnownPathLength(const float* pos, int ncorners, const unsigned char* cornerFlags,
                               const float* cornerVerts, const dtPathCorridor& corridor);
int CalculateNumberOfJobs(const UpdateCrowdInfo& all, const JobScheduler* scheduler);
// Splits all's active ids into n consecutive chunks, one per job: chunk k
// takes (ids left) / (n - k), so no chunk is larger than a later one and
// every id is in exactly one chunk. jobs holds n entries; n below 1 counts
// as 1.
void PrepareJobData(const UpdateCrowdInfo& all, int n, UpdateCrowdInfo* jobs);
// The threads that share an update's phases: 1 (inline) for a small crowd
// or no workers, else at most the jobs CalculateNumberOfJobs allows and no
// more than the workers and the calling thread have processors for.
int CrowdParticipantCount(const UpdateCrowdInfo& all, const JobScheduler* scheduler);
// The agents of one span of a shared phase (the whole list inline).
int CrowdSpanSize(int count, int participants);

// Whether an update shares its phases with helpers or runs inline, from
// what the recent updates of each kind took per agent. Helpers pay only
// while they have processors: on a machine busy with other work a helper
// loses its processor in the middle of a phase, every thread waits for
// it, and the update on helpers takes several times the inline one. The
// kind that took less runs; the other is tried again now and then (less
// often while each try confirms the choice), so that a change of the
// machine's load shows. Which kind runs changes nothing in the result.
class CrowdTeamChoice
{
public:
    // The participants for the next update: wanted, or 1 to run inline.
    int Choose(int wanted);
    // Off: every update runs with the participants wanted (tests of the
    // shared phases against the inline ones).
    void FollowLoad(bool follow) { m_followsLoad = follow; }
    // What the update that ran with participants took, in seconds, over
    // its active agents.
    void Record(int participants, double seconds, int agents);

    // Shared updates before the first inline one; updates between tries
    // after a change of choice, and at most.
    static constexpr int kFirstTry = 8;
    static constexpr int kFirstRetry = 64;
    static constexpr int kLongestRetry = 512;

private:
    // What the recent updates of one kind took, in seconds per agent.
    static constexpr int kKept = 8;
    struct Kind
    {
        double recent[kKept] = {};
        int next = 0;
        int count = 0;
        double Estimate() const;
    };
    Kind m_kinds[2];  // inline, shared
    // Updates until the kind not chosen is tried, and the interval after.
    int m_untilRetry = kFirstTry;
    int m_retryInterval = kFirstRetry;
    // The kind that runs, but for tries: inline once a try or a lasting
    // load showed it takes less.
    bool m_preferInline = false;
    // The last Choose ran the kind not preferred.
    bool m_retrying = false;
    bool m_followsLoad = true;
};

class dtCrowd
{
public:
    dtCrowd();
    ~dtCrowd();
    dtCrowd(const dtCrowd&) = delete;
    dtCrowd& operator=(const dtCrowd&) = delete;

    bool init(int agents, int pathQueueIterations);
    void purge();
    bool ReserveAgents(int n);
    bool ReserveObstacles(int n);
    bool setNavMesh(const dtNavMesh* navMesh, float r);
    // The height source of the crowd's query, its job queries and its path
    // queue's query; kept for the queries a later setNavMesh makes.
    void setHeightMeshQuery(const dtHeightQuery* q);
    void setObstacleAvoidanceParams(int idx, const dtObstacleAvoidanceParams* params);
    const dtObstacleAvoidanceParams* getObstacleAvoidanceParams(int idx) const;

    bool addAgent(dtCrowdHandle& handle, const float* pos, const dtCrowdAgentParams* params);
    void removeAgent(dtCrowdHandle& handle);
    const dtCrowdAgent* getAgent(dtCrowdHandle handle) const;
    dtCrowdAgent* getAgent(dtCrowdHandle handle);
    const dtQueryFilter* getAgentFilter(int i) const { return &m_filters[i]; }
    const dtCrowdLinkTraversal* getAgentAnimation(dtCrowdHandle handle) const { return &m_links[handle]; }
    // Points an agent that is inside a link at the link's new reference
    // after the mesh renumbered it; the link stays occupied under it.
    void setAgentAnimationPolyRef(dtCrowdHandle handle, dtPolyRef ref);
    int getAgentCapacity() const { return m_maxAgents; }
    void updateAgentParameters(dtCrowdHandle handle, const dtCrowdAgentParams* params);
    void initializeAgentFilter(dtCrowdHandle handle, const float* costs, int count);
    void updateAgentPosition(dtCrowdHandle handle, const float* pos);
    void stopAgent(dtCrowdHandle handle) { m_agents[handle].stopped = 1; }
    void resumeAgent(dtCrowdHandle handle) { m_agents[handle].stopped = 0; }
    void resetAgentPath(dtCrowdHandle handle);
    bool requestMoveTarget(dtCrowdHandle handle, dtPolyRef ref, const float* pos);
    bool adjustMoveTarget(dtCrowdHandle handle, dtPolyRef ref, const float* pos);
    float CalculateRemainingPath(dtCrowdHandle handle);
    // Re-seats an agent after the mesh under it changed.
    bool remapAgentPathStart(dtCrowdHandle handle);
    bool IsRefOccupied(dtPolyRef ref) const { return m_occupiedLinks.contains(ref); }
    void OccupyRef(dtPolyRef ref) { m_occupiedLinks.insert(ref); }

    bool AddObstacle(dtCrowdHandle& handle);
    void RemoveObstacle(dtCrowdHandle& handle);
    void SetObstaclePosition(dtCrowdHandle handle, const float* pos);
    void SetObstacleVelocity(dtCrowdHandle handle, const float* vel);
    void SetObstacleDimensions(dtCrowdHandle handle, const float* radiusAndHeight);
    int getObstacleCapacity() const { return m_maxObstacles; }
    const dtCrowdObstacle* getObstacle(dtCrowdHandle handle) const { return &m_obstacles[handle]; }

    // Advances every active agent by dt; the larger phases run as jobs on
    // scheduler when it has workers and the crowd is large (null: inline).
    void update(float dt, JobScheduler* scheduler);
    // On by default: an update on helpers that takes longer than inline
    // (helpers that lose their processors to other work) leaves the updates
    // inline for a while (CrowdTeamChoice).
    void setTeamFollowsLoad(bool follow) { m_teamChoice.FollowLoad(follow); }

    // Records of the agents' path searches, one per agent that searched
    // since recording was switched on (for debugging tools; off by
    // default). Switching it off drops them.
    void setRecordPathSearches(bool record);
    bool getRecordPathSearches() const { return m_recordPathSearches != 0; }
    int getPathQueryInfoCount() const { return m_numPathQueryInfos; }
    const dtPathQueryInfo* getPathQueryInfo(int i) const { return m_pathQueryInfos[i]; }
    // The agent's record, null when it has none.
    const dtPathQueryInfo* getAgentPathQueryInfo(int agentIdx) const;

    const float* getQueryExtents() const { return m_ext; }
    const dtNavMeshQuery* getNavMeshQuery() const { return m_navquery; }

private:
    struct dtCrowdPathRequest
    {
        unsigned char state;
        int agentIndex;
        dtPolyRef targetRef;
        float targetPos[3];
        unsigned int pathqRef;
        dtPolyRef adjustRef;
        float adjustPos[3];
        dtPolyRef path[32];
        int npath;
    };
    friend struct CrowdJobs;

    void markPathStale(int idx);
    void completeOffMeshLink(int idx);
    dtCrowdPathRequest* FindOrAddRequest(int idx, bool& added);
    // The agent's request (appended when it has none) with the agent set
    // walking and pending; null when refused.
    dtCrowdPathRequest* BeginMoveRequest(dtCrowdHandle handle, dtPolyRef ref, bool& added);
    void updateMoveRequest();
    // The two halves of updateMoveRequest: nudged targets and the requests
    // put in the path queue; then the queue's searches and their paths
    // given to the agents. Between them, only the agents of requests in
    // the queue (state 3) may have their corridors changed by the second.
    void QueueMoveRequests();
    void ServeMoveRequests();
    // Takes info as the agent's record (replacing an earlier one); false
    // when it could not be kept.
    bool KeepPathQueryInfo(int agentIdx, dtPathQueryInfo* info);
    dtPathQueryInfo* FindPathQueryInfo(int agentIdx) const;
    void FreePathQueryInfos();
    void updateTopologyOptimization(float dt);
    // The topology step's pick among the agents by slot, the slots in skip
    // (count of them) left out: their timers advanced, and the walking
    // agent whose timer is highest above bestTime (the first such slot on
    // a tie), or best when none is; bestTime is then its timer.
    int PickTopologyAgent(float dt, const int* skip, int count, int best, float& bestTime);
    // The same pick over only the slots given, merged with an earlier pick
    // over the others as the one pass over every slot would make it.
    int PickTopologyAgentAmong(float dt, const int* slots, int count, int best, float& bestTime);
    void OptimizeTopologyOf(int best);
    bool ResizeProximityGrid();
    // Room for the neighbour copies of agents active agents and items grid
    // items; false when it cannot be had.
    bool ReserveNeighbourItems(int agents, int items);
    void FreeJobQueries();
    // Lists the active agents and obstacles and the links occupied; returns
    // the active agents.
    int CollectActive();
    // Sizes the proximity grid's cells, copies the grid items and fills the
    // grid, from the agents' positions, velocities and sizes.
    void BuildNeighbourGrid();
    // BuildNeighbourGrid in two steps: the agents' copies of the active
    // positions [begin, end), which threads may make side by side, then
    // the obstacles' copies and the grid, filled from the copies.
    void CopyNeighbourAgents(int begin, int end);
    void BuildGridFromCopies();
    // Participant's own copies of the built grid and its items; false, and
    // the shared ones to be read, when their room cannot be had.
    bool CopyGridFor(int participant);
    void FreeParticipantGrids();
    // The update on participants threads (1: inline).
    void UpdateWith(float dt, JobScheduler* scheduler, int participants);
    // The update with helpers: the grid and the neighbour phase run while
    // this thread serves the path queue and the topology step; the agents
    // those may change (gate's deferred ones) are left to this thread.
    void UpdateWithHelpers(float dt, CrowdPhaseTeam& team, CrowdGatherGate& gate);
    // The phases from the neighbour phase on (gathered: from the link step
    // on, the neighbour phase being done).
    void CrowdUpdateMultiThreaded(float dt, CrowdPhaseTeam& team, bool gathered = false);
    // Moves the agent along the off-mesh link it is on, and completes the
    // link at its end.
    void MoveAlongLink(int slot, float dt);

    int m_maxAgents;
    int m_agentFreelist;
    int m_pathQueueIterations;
    dtCrowdAgent* m_agents;
    dtCrowdLinkTraversal* m_links;
    dtQueryFilter* m_filters;
    dtPathQueue m_pathq;
    dtObstacleAvoidanceParams m_obstacleQueryParams[DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS];
    dtProximityGrid* m_grid;
    dtPolyRef* m_pathResult;
    dtOccupiedOffMeshLinks m_occupiedLinks;
    int* m_activeAgentIds;
    int* m_activeObstacleIds;
    int m_numActiveAgents;
    int m_numActiveObstacles;
    int m_maxObstacles;
    int m_numObstacles;
    unsigned char* m_obstacleUsed;
    dtCrowdObstacle* m_obstacles;
    unsigned char m_recordPathSearches = 0;
    dtPathQueryInfo** m_pathQueryInfos = nullptr;
    int m_numPathQueryInfos = 0;
    float m_ext[3];
    dtCrowdPathRequest* m_requests;
    int m_numRequests;
    const dtNavMesh* m_navMesh;
    dtNavMeshQuery* m_navquery;
    // Local queries for the jobs, one per job index: a crowd's own, so two
    // crowds on two meshes never share them.
    dtNavMeshQuery* m_jobQueries[DT_CROWD_MAX_JOBS];
    const dtHeightQuery* m_heightQuery = nullptr;
    // The grid items as the phases read them, and the agents' motion after
    // steering by active index: copies, so that reading a neighbour never
    // touches the cache lines its own thread is writing.
    dtCrowdNeighbourItem* m_neighbourItems = nullptr;
    dtCrowdNeighbourMotion* m_neighbourMotion = nullptr;
    int m_neighbourItemCount = 0;
    int m_neighbourItemCapacity = 0;
    int m_neighbourMotionCapacity = 0;
    // Per participant of a shared update: its own copy of the grid and of
    // the grid items, made once the grid is built. The neighbour search
    // walks the grid's chains item by item, and on the copies other
    // threads just wrote each step would wait for a line from another
    // processor; the copy streams them in once.
    dtProximityGrid* m_participantGrids[DT_CROWD_MAX_JOBS] = {};
    dtCrowdNeighbourItem* m_participantItems[DT_CROWD_MAX_JOBS] = {};
    int m_participantItemCapacity[DT_CROWD_MAX_JOBS] = {};
    // Two ground positions (x, z) per active agent: the collision passes'
    // positions before and after a pass.
    float* m_collisionPos = nullptr;
    int m_collisionPosCapacity = 0;
    CrowdTeamChoice m_teamChoice;
};
