// The crowd: agents walking on one navigation mesh, obstacles, move
// requests served by a shared path queue, and the per-frame update whose
// larger phases are split over the job scheduler.
#pragma once

#include "Runtime/Navigation/LocalSteering.h"
#include "Runtime/Navigation/PathCorridor.h"
#include "Runtime/Navigation/PathQueue.h"

class JobScheduler;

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
    // Arrived by braking this frame: it moves to its corridor's end and
    // stops in the planning phase, after the steering of the others has
    // read where it stood.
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
// A job phase: runs phase (data, k) for job k = 0 ... n - 1, n at most
// DT_CROWD_MAX_JOBS, as a group of n jobs on scheduler that is waited for;
// with n = 1 (or no scheduler) on the calling thread.
typedef void (*CrowdJobPhase)(void* data, int k);
void RunCrowdJobPhase(JobScheduler* scheduler, int n, CrowdJobPhase phase, void* data);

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

    // Advances every active agent by dt; four of the phases run as jobs on
    // scheduler when it has workers and the crowd is large (null: inline).
    void update(float dt, JobScheduler* scheduler);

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
    void OptimizeTopologyOf(int best);
    bool ResizeProximityGrid();
    void FreeJobQueries();
    // Lists the active agents and obstacles and the links occupied, serves
    // the move requests and the topology step, and fills the proximity
    // grid; returns the active agents (0: nothing else is prepared).
    int prepareUpdate(float dt);
    // The phases over the active agents: job phases over n chunks of all
    // (CalculateNumberOfJobs), the others on this thread.
    void CrowdUpdateMultiThreaded(const ReadonlyCrowdInfo& info, const UpdateCrowdInfo& all, float dt,
                                  JobScheduler* scheduler);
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
    // Each job's chunk of the active list in the current update.
    UpdateCrowdInfo m_jobData[DT_CROWD_MAX_JOBS] = {};
    // The agents' motion after steering, by active index.
    dtCrowdNeighbourMotion* m_neighbourMotion = nullptr;
    int m_neighbourMotionCapacity = 0;
};
