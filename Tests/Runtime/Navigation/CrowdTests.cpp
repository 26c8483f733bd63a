// The crowd: pools that grow, obstacles, the job split, a hundred agents
// crossing a room head-on, inline and as jobs, and crowds of every size
// shared with helpers while agents come and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>

#include "Runtime/Navigation/Crowd.h"
#include "Runtime/Navigation/NavMeshMath.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Runtime/Navigation/NavTestMeshes.h"
#include "Tests/Support/LogCapture.h"

namespace file_Tests_Runtime_Navigation_CrowdTests
{
struct MeshDeleter
{
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};

navtest::GridMap Room()
{
    navtest::GridMap map;
    map.rows.assign(20, std::string(20, '.'));
    map.cellsPerTileX = 5;
    map.cellsPerTileZ = 5;
    return map;
}

// rows rows of two 8 × 8 tiles, a wall down the eighth column between
// them.
navtest::GridMap WalledRoom(int rows)
{
    navtest::GridMap map;
    map.rows.assign(static_cast<size_t>(rows), ".......#........");
    map.cellsPerTileX = 8;
    map.cellsPerTileZ = 8;
    return map;
}

// A two-way link over the wall of a WalledRoom at z.
bool AddLinkOverTheWall(dtNavMesh& mesh, float z)
{
    const float a[3] = {6.5f, 0, z}, b[3] = {8.5f, 0, z};
    return mesh.AddDynamicOffMeshLink(a, b, 1, false, 0) != 0u;
}

dtCrowdAgentParams AgentParams()
{
    dtCrowdAgentParams p;
    std::memset(&p, 0, sizeof(p));
    p.radius = 0.3f;
    p.height = 2.0f;
    p.maxAcceleration = 8.0f;
    p.maxSpeed = 2.0f;
    p.priority = 0;
    p.updateFlags = DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_AUTO_BRAKING;
    p.obstacleAvoidanceType = 0;
    p.walkableMask = 1;
    return p;
}

// Sends an agent to the mesh point nearest goal (left in target when
// asked); whether the crowd took the request.
bool SendTo(dtCrowd& crowd, dtCrowdHandle agent, const float* goal, float* target = nullptr)
{
    const dtQueryFilter filter;
    const float ext[3] = {1, 1, 1};
    dtPolyRef ref = 0;
    float nearest[3];
    crowd.getNavMeshQuery()->findNearestPoly(goal, ext, &filter, &ref, nearest);
    if (target != nullptr)
        dtVcopy(target, nearest);
    return crowd.requestMoveTarget(agent, ref, nearest);
}

// A crowd of four agents at first on the mesh of map, with the mesh it
// reads (destroyed after the crowd); its path queue searches for
// iterations steps an update.
struct CrowdOnMap
{
    explicit CrowdOnMap(const navtest::GridMap& map, int iterations = 100) : mesh(navtest::BuildMesh(map))
    {
        ready = crowd.init(4, iterations) && crowd.setNavMesh(mesh.get(), 4.0f);
    }
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
    dtCrowd crowd;
    bool ready = false;
};

// Half a second of crowd steps, after which the agent's corridor leads to
// point and ends on poly.
void ExpectCorridorAfterSteps(dtCrowd& crowd, dtCrowdHandle agent, const float* point, dtPolyRef poly)
{
    for (int step = 0; step < 5; ++step)
        crowd.update(0.1f, nullptr);
    const float* target = crowd.getAgent(agent)->corridor.getTarget();
    EXPECT_NEAR(target[0], point[0], 1e-4f);
    EXPECT_NEAR(target[2], point[2], 1e-4f);
    EXPECT_EQ(crowd.getAgent(agent)->corridor.getLastPoly(), poly);
}

struct Crossing
{
    std::vector<float> finalPositions;
    float worstOverlap = 0;
    int arrived = 0;
    int steps = 0;
};

// Fifty agents on each side of a 20 × 20 room walk to the mirrored place
// on the other side.
Crossing CrossTheRoom(JobScheduler* scheduler)
{
    Crossing out;
    CrowdOnMap on(Room());
    EXPECT_TRUE(on.ready);
    dtCrowd& crowd = on.crowd;
    const dtCrowdAgentParams params = AgentParams();
    std::vector<dtCrowdHandle> handles;
    std::vector<float> goals;
    for (int side = 0; side < 2; ++side)
        for (int column = 0; column < 2; ++column)
            for (int row = 0; row < 25; ++row)
            {
                const float x = side == 0 ? 1.0f + column : 19.0f - column;
                const float pos[3] = {x, 0, 0.6f + row * 0.78f};
                dtCrowdHandle h = -1;
                EXPECT_TRUE(crowd.addAgent(h, pos, &params));
                const float goal[3] = {20.0f - x, 0, pos[2]};
                float nearest[3];
                EXPECT_TRUE(SendTo(crowd, h, goal, nearest));
                handles.push_back(h);
                goals.insert(goals.end(), nearest, nearest + 3);
            }
    EXPECT_EQ(crowd.getAgentCapacity(), 128);
    for (out.steps = 0; out.steps < 400; ++out.steps)
    {
        crowd.update(0.1f, scheduler);
        for (size_t i = 0; i < handles.size(); ++i)
            for (size_t j = i + 1; j < handles.size(); ++j)
            {
                const float d = dtVdist2D(crowd.getAgent(handles[i])->npos, crowd.getAgent(handles[j])->npos);
                out.worstOverlap = dtMax(out.worstOverlap, 0.6f - d);
            }
        out.arrived = 0;
        for (size_t i = 0; i < handles.size(); ++i)
            out.arrived += dtVdist2D(crowd.getAgent(handles[i])->npos, &goals[i * 3]) < 0.3f ? 1 : 0;
        if (out.arrived == static_cast<int>(handles.size()))
            break;
    }
    for (dtCrowdHandle h : handles)
        out.finalPositions.insert(out.finalPositions.end(), crowd.getAgent(h)->npos, crowd.getAgent(h)->npos + 3);
    return out;
}

TEST(CrowdTests, HundredAgentsCrossARoomWithoutOverlapping)
{
    const Crossing run = CrossTheRoom(nullptr);
    EXPECT_EQ(run.arrived, 100) << "after " << run.steps << " steps";
    // Contacts are resolved by pushing apart after the move, so agents may
    // overlap briefly in the head-on crush: never by a whole radius.
    EXPECT_LT(run.worstOverlap, 0.3f);
    EXPECT_LT(run.steps, 300);
    const Crossing again = CrossTheRoom(nullptr);
    EXPECT_EQ(again.finalPositions, run.finalPositions);
    EXPECT_EQ(again.steps, run.steps);
}

TEST(CrowdJobsTests, JobsGiveTheSameCrossingAsInline)
{
    const Crossing inlineRun = CrossTheRoom(nullptr);
    JobScheduler scheduler(3, 4);
    const Crossing jobRun = CrossTheRoom(&scheduler);
    EXPECT_EQ(jobRun.finalPositions, inlineRun.finalPositions);
    EXPECT_EQ(jobRun.steps, inlineRun.steps);
    EXPECT_EQ(jobRun.arrived, 100);
}

TEST(CrowdTests, JobCountFollowsAgentsAndWorkers)
{
    struct Case
    {
        int agents, workers, jobs;
    } cases[] = {{120, 1, 2}, {130, 8, 2},   {49, 8, 1},    {50, 8, 1},    {99, 8, 1},    {100, 8, 2}, {0, 8, 1},
                 {500, 0, 1}, {1000, 8, 16}, {1000, 2, 12}, {1000, 3, 16}, {850, 15, 16}, {600, 1, 8}, {5000, 1, 8}};
    for (const Case& c : cases)
    {
        std::vector<int> ids(static_cast<size_t>(c.agents));
        UpdateCrowdInfo all = {nullptr, nullptr, ids.data(), c.agents};
        if (c.workers == 0)
        {
            EXPECT_EQ(CalculateNumberOfJobs(all, nullptr), c.jobs);
            continue;
        }
        JobScheduler scheduler(c.workers, 1);
        EXPECT_EQ(CalculateNumberOfJobs(all, &scheduler), c.jobs) << c.agents << " agents, " << c.workers;
    }
}

TEST(CrowdTests, JobDataSplitsTheActiveListIntoConsecutiveChunks)
{
    struct Case
    {
        int agents, jobs;
        std::vector<int> sizes;
    } cases[] = {{120, 2, {60, 60}}, {130, 2, {65, 65}}, {131, 2, {65, 66}}, {103, 4, {25, 26, 26, 26}},
                 {49, 1, {49}},      {0, 1, {0}},        {0, 0, {0}},        {3, 5, {0, 0, 1, 1, 1}}};
    for (const Case& c : cases)
    {
        std::vector<int> ids(static_cast<size_t>(c.agents));
        for (int i = 0; i < c.agents; ++i)
            ids[static_cast<size_t>(i)] = 1000 + i;
        UpdateCrowdInfo all = {nullptr, nullptr, ids.data(), c.agents};
        std::vector<UpdateCrowdInfo> jobs(c.sizes.size());
        PrepareJobData(all, c.jobs, jobs.data());
        int next = 0;
        for (size_t k = 0; k < c.sizes.size(); ++k)
        {
            EXPECT_EQ(jobs[k].count, c.sizes[k]) << c.agents << " agents, chunk " << k;
            EXPECT_EQ(jobs[k].activeIds, ids.data() + next) << c.agents << " agents, chunk " << k;
            next += jobs[k].count;
        }
        EXPECT_EQ(next, c.agents);
    }
}

// What the jobs of one phase ran: how often each job index came (the
// last entry counts indices out of range), and how many runs were not on
// the calling thread.
struct PhaseRecord
{
    std::atomic<int> runs[DT_CROWD_MAX_JOBS + 1];
    std::atomic<int> offCaller{0};
    std::thread::id caller = std::this_thread::get_id();
    PhaseRecord()
    {
        for (std::atomic<int>& r : runs)
            r.store(0);
    }
};

void RecordJob(void* data, int k)
{
    PhaseRecord& record = *static_cast<PhaseRecord*>(data);
    record.runs[k >= 0 && k < DT_CROWD_MAX_JOBS ? k : DT_CROWD_MAX_JOBS].fetch_add(1);
    if (std::this_thread::get_id() != record.caller)
        record.offCaller.fetch_add(1);
}

TEST(CrowdJobsTests, AJobPhaseRunsEachJobIndexOnce)
{
    JobScheduler workers(3, 2), busy(3, 1);
    const JobGroupID held = busy.BeginGroup(1);
    ASSERT_NE(held, JobScheduler::kNoGroup);
    struct Case
    {
        JobScheduler* scheduler;
        int n, jobs;
        bool onCaller;
    } cases[] = {{nullptr, 1, 1, true},     {&workers, 1, 1, true},    {&workers, 0, 1, true},
                 {&workers, -3, 1, true},   {&workers, 2, 2, false},   {&workers, 7, 7, false},
                 {&workers, 16, 16, false}, {&workers, 40, 16, false}, {&busy, 5, 5, true}};
    for (const Case& c : cases)
    {
        PhaseRecord record;
        {
            // The busy scheduler has no group to give: its jobs run at once.
            ScopedLogCapture log;
            RunCrowdJobPhase(c.scheduler, c.n, &RecordJob, &record);
        }
        for (int k = 0; k < DT_CROWD_MAX_JOBS; ++k)
            EXPECT_EQ(record.runs[k].load(), k < c.jobs ? 1 : 0) << c.n << " jobs, index " << k;
        EXPECT_EQ(record.runs[DT_CROWD_MAX_JOBS].load(), 0) << c.n << " jobs";
        if (c.onCaller)
            EXPECT_EQ(record.offCaller.load(), 0) << c.n << " jobs";
    }
    busy.WaitForGroup(held);
}

// A room crowd of count agents in a grid, each sent across the room; the
// same agents every time.
void FillRoom(dtCrowd& crowd, int count, int seed, std::vector<dtCrowdHandle>& handles)
{
    const dtCrowdAgentParams params = AgentParams();
    for (int i = 0; i < count; ++i)
    {
        const int k = i * 7 + seed;
        const float pos[3] = {0.7f + static_cast<float>(k % 23) * 0.8f, 0,
                              0.7f + static_cast<float>((k / 23) % 23) * 0.8f};
        dtCrowdHandle h = -1;
        ASSERT_TRUE(crowd.addAgent(h, pos, &params));
        const float goal[3] = {19.3f - pos[0], 0, 19.3f - pos[2]};
        ASSERT_TRUE(SendTo(crowd, h, goal));
        handles.push_back(h);
    }
}

// Appends a corridor's polygons and target to a compared state.
void AppendCorridor(std::vector<unsigned char>& state, const dtPathCorridor& corridor)
{
    const unsigned char* path = reinterpret_cast<const unsigned char*>(corridor.getPath());
    state.insert(state.end(), path, path + sizeof(dtPolyRef) * static_cast<size_t>(corridor.getPathCount()));
    const unsigned char* target = reinterpret_cast<const unsigned char*>(corridor.getTarget());
    state.insert(state.end(), target, target + 3 * sizeof(float));
}

// Every agent's position, velocities, corners and neighbours, bit for bit.
std::vector<unsigned char> CrowdState(const dtCrowd& crowd)
{
    std::vector<unsigned char> state;
    auto add = [&](const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        state.insert(state.end(), b, b + n);
    };
    for (int i = 0; i < crowd.getAgentCapacity(); ++i)
    {
        const dtCrowdAgent& a = *crowd.getAgent(i);
        add(&a.active, 1);
        if (!a.active)
            continue;
        add(&a.state, 1);
        add(a.npos, sizeof(a.npos));
        add(a.vel, sizeof(a.vel));
        add(a.dvel, sizeof(a.dvel));
        add(a.nvel, sizeof(a.nvel));
        add(a.disp, sizeof(a.disp));
        add(&a.ncorners, sizeof(a.ncorners));
        add(a.cornerVerts, sizeof(float) * 3 * static_cast<size_t>(a.ncorners));
        add(&a.nneis, sizeof(a.nneis));
        for (int j = 0; j < a.nneis; ++j)
            add(&a.neis[j].idx, sizeof(int));
        add(&a.remainingDistance, sizeof(float));
    }
    return state;
}

// Twenty steps of a crowd that starts with count agents, loses all but a
// few of them after five steps and gains count again after ten: the size
// the helpers are asked for by (the last update's) is then wrong twice.
std::vector<std::vector<unsigned char>> ChangingCrowd(int count, JobScheduler* scheduler)
{
    std::vector<std::vector<unsigned char>> states;
    CrowdOnMap on(Room());
    EXPECT_TRUE(on.ready);
    std::vector<dtCrowdHandle> handles;
    FillRoom(on.crowd, count, 0, handles);
    for (int step = 0; step < 20; ++step)
    {
        if (step == 5)
            for (size_t i = 3; i < handles.size(); ++i)
                on.crowd.removeAgent(handles[i]);
        if (step == 10)
        {
            handles.resize(3);
            FillRoom(on.crowd, count, 5, handles);
        }
        on.crowd.update(0.1f, scheduler);
        states.push_back(CrowdState(on.crowd));
    }
    return states;
}

// The states a crowd of count agents run on one, three and eight workers
// left after each step are those of the same crowd run inline (alone).
template <class RunCrowd>
void ExpectTheInlineCrowdOnWorkers(int count, const std::vector<std::vector<unsigned char>>& alone, RunCrowd run)
{
    JobScheduler one(1, 2), three(3, 2), many(8, 2);
    for (JobScheduler* scheduler : {&one, &three, &many})
    {
        const std::vector<std::vector<unsigned char>> shared = run(count, scheduler);
        ASSERT_EQ(shared.size(), alone.size());
        for (size_t step = 0; step < alone.size(); ++step)
            ASSERT_TRUE(shared[step] == alone[step])
                << count << " agents, " << scheduler->GetWorkerCount() << " workers, step " << step;
    }
}

TEST(CrowdJobsTests, SharedPhasesGiveTheInlineCrowdAtEverySize)
{
    for (const int count : {0, 1, 5, 49, 50, 51, 130, 400})
        ExpectTheInlineCrowdOnWorkers(count, ChangingCrowd(count, nullptr),
                                      [](int n, JobScheduler* scheduler) { return ChangingCrowd(n, scheduler); });
}

// count agents of which every second one starts on the very point of the
// one before it (the collision passes meet distance 0), every third one of
// a higher priority, among obstacles that stand, walk and overlap agents;
// the state after each of twelve steps. spread: how far apart across
// their way the two agents of a starting point ended, at most.
std::vector<std::vector<unsigned char>> StackedCrowd(int count, JobScheduler* scheduler, float* spread = nullptr)
{
    std::vector<std::vector<unsigned char>> states;
    CrowdOnMap on(Room());
    EXPECT_TRUE(on.ready);
    dtCrowdAgentParams params = AgentParams();
    for (int i = 0; i < count; ++i)
    {
        const int k = i / 2;
        const float pos[3] = {1.1f + static_cast<float>(k % 20) * 0.9f, 0,
                              1.1f + static_cast<float>((k / 20) % 20) * 0.9f};
        params.priority = i % 3 == 0 ? 2 : 0;
        dtCrowdHandle h = -1;
        EXPECT_TRUE(on.crowd.addAgent(h, pos, &params));
        const float goal[3] = {i % 2 ? 18.9f : 1.1f, 0, pos[2]};
        EXPECT_TRUE(SendTo(on.crowd, h, goal));
    }
    for (int j = 0; j < 6; ++j)
    {
        dtCrowdHandle o = -1;
        EXPECT_TRUE(on.crowd.AddObstacle(o));
        // Obstacles 0 and 3 stand on an agent's point exactly.
        const float pos[3] = {1.1f + static_cast<float>(j * 3) * 0.9f, 0, j % 3 == 0 ? 1.1f : 1.5f};
        const float vel[3] = {j % 2 ? 0.5f : 0.0f, 0, j % 2 ? -0.25f : 0.0f};
        const float size[2] = {0.4f, 2.0f};
        on.crowd.SetObstaclePosition(o, pos);
        on.crowd.SetObstacleVelocity(o, vel);
        on.crowd.SetObstacleDimensions(o, size);
    }
    for (int step = 0; step < 12; ++step)
    {
        on.crowd.update(0.1f, scheduler);
        states.push_back(CrowdState(on.crowd));
    }
    if (spread != nullptr)
    {
        *spread = 0;
        for (int i = 0; i + 1 < count; i += 2)
            *spread = dtMax(*spread, std::fabs(on.crowd.getAgent(i)->npos[2] - on.crowd.getAgent(i + 1)->npos[2]));
    }
    return states;
}

TEST(CrowdJobsTests, StackedAgentsAndObstaclesGiveTheInlineCrowdOnWorkers)
{
    for (const int count : {2, 60, 300})
    {
        float spread = 0;
        const auto alone = StackedCrowd(count, nullptr, &spread);
        // The agents of one point were pushed apart across their way.
        EXPECT_GT(spread, 0.005f) << count << " agents";
        ExpectTheInlineCrowdOnWorkers(count, alone,
                                      [](int n, JobScheduler* scheduler) { return StackedCrowd(n, scheduler); });
    }
}

// A room crowd of count agents whose every third agent is sent elsewhere
// at steps 3, 7 and 11 and every fifth one's target nudged at step 9, while
// the path queue still serves the first requests: path searches run in the
// updates while the grid is built. The state after each of twenty steps,
// with the agents' corridors. searched: how many searches' paths were
// given to their agents' corridors.
std::vector<std::vector<unsigned char>> RedirectedCrowd(int count, JobScheduler* scheduler, int* searched = nullptr)
{
    std::vector<std::vector<unsigned char>> states;
    CrowdOnMap on(Room());
    EXPECT_TRUE(on.ready);
    std::vector<dtCrowdHandle> handles;
    FillRoom(on.crowd, count, 3, handles);
    const dtQueryFilter filter;
    const float ext[3] = {1, 1, 1};
    std::vector<char> pending(handles.size(), 1);
    int served = 0;
    for (int step = 0; step < 20; ++step)
    {
        for (size_t i = 0; i < handles.size(); ++i)
        {
            const float k = static_cast<float>((i * 5 + static_cast<size_t>(step)) % 17);
            const float goal[3] = {1.2f + k, 0, 18.1f - k * 0.9f};
            float nearest[3];
            dtPolyRef ref = 0;
            if ((step == 3 || step == 7 || step == 11) && i % 3 == 0)
            {
                on.crowd.getNavMeshQuery()->findNearestPoly(goal, ext, &filter, &ref, nearest);
                EXPECT_TRUE(ref != 0 && on.crowd.requestMoveTarget(handles[i], ref, nearest));
            }
            else if (step == 9 && i % 5 == 0)
            {
                const float* at = on.crowd.getAgent(handles[i])->corridor.getTarget();
                const float nudged[3] = {at[0] + 0.3f, at[1], at[2] - 0.3f};
                on.crowd.getNavMeshQuery()->findNearestPoly(nudged, ext, &filter, &ref, nearest);
                EXPECT_TRUE(ref != 0 && on.crowd.adjustMoveTarget(handles[i], ref, nearest));
            }
        }
        on.crowd.update(0.1f, scheduler);
        std::vector<unsigned char> state = CrowdState(on.crowd);
        for (size_t i = 0; i < handles.size(); ++i)
        {
            const dtPathCorridor& corridor = on.crowd.getAgent(handles[i])->corridor;
            const char now = on.crowd.getAgent(handles[i])->requestPending;
            if (pending[i] && !now && corridor.getPathCount() > 1)
                ++served;
            AppendCorridor(state, corridor);
        }
        states.push_back(state);
        for (size_t i = 0; i < handles.size(); ++i)
            pending[i] = on.crowd.getAgent(handles[i])->requestPending;
    }
    if (searched != nullptr)
        *searched = served;
    return states;
}

TEST(CrowdJobsTests, RedirectedAgentsGiveTheInlineCrowdOnWorkers)
{
    for (const int count : {60, 300})
    {
        int searched = 0;
        const auto alone = RedirectedCrowd(count, nullptr, &searched);
        // Searches ran and their paths were applied in the compared steps.
        EXPECT_GE(searched, 3) << count << " agents";
        ExpectTheInlineCrowdOnWorkers(count, alone,
                                      [](int n, JobScheduler* scheduler) { return RedirectedCrowd(n, scheduler); });
    }
}

// A room crowd of count agents, every third one sent elsewhere at steps 3,
// 7 and 11 and every fifth one's target nudged at steps 9 and 12 (some of
// them with a request still in the path queue, some without one), while
// the topology step keeps picking walkers: in many updates a search's path
// or a nudge reaches an agent's corridor in the update in which the step
// picks an agent. Before every second update from step 4 on, every agent's
// topology timer is set to one time, so that the step picks among equal
// times: the first walker in slot order, whether its request was served in
// that update or not. The state after each step, with the corridors and
// the topology timers. overlapped: the updates with both.
std::vector<std::vector<unsigned char>> ServedAndShortcutCrowd(int count, JobScheduler* scheduler,
                                                               int* overlapped = nullptr)
{
    std::vector<std::vector<unsigned char>> states;
    CrowdOnMap on(Room());
    EXPECT_TRUE(on.ready);
    std::vector<dtCrowdHandle> handles;
    FillRoom(on.crowd, count, 4, handles);
    const dtQueryFilter filter;
    const float ext[3] = {1, 1, 1};
    const float dt = 0.1f;
    int both = 0;
    for (int step = 0; step < 20; ++step)
    {
        bool served = false;
        for (size_t i = 0; i < handles.size(); ++i)
        {
            const float k = static_cast<float>((i * 3 + static_cast<size_t>(step)) % 13);
            const float goal[3] = {18.4f - k, 0, 1.3f + k * 1.1f};
            float nearest[3];
            dtPolyRef ref = 0;
            if ((step == 3 || step == 7 || step == 11) && i % 3 == 0)
            {
                on.crowd.getNavMeshQuery()->findNearestPoly(goal, ext, &filter, &ref, nearest);
                EXPECT_TRUE(ref != 0 && on.crowd.requestMoveTarget(handles[i], ref, nearest));
            }
            else if ((step == 9 || step == 12) && i % 5 == 0)
            {
                const float* at = on.crowd.getAgent(handles[i])->corridor.getTarget();
                const float nudged[3] = {at[0] - 0.4f, at[1], at[2] + 0.3f};
                on.crowd.getNavMeshQuery()->findNearestPoly(nudged, ext, &filter, &ref, nearest);
                EXPECT_TRUE(ref != 0 && on.crowd.adjustMoveTarget(handles[i], ref, nearest));
                served = true;
            }
        }
        std::vector<float> timers(handles.size());
        std::vector<char> pending(handles.size());
        for (size_t i = 0; i < handles.size(); ++i)
        {
            if (step >= 4 && step % 2 == 0)
                on.crowd.getAgent(handles[i])->topologyOptTime = 0.7f;
            timers[i] = on.crowd.getAgent(handles[i])->topologyOptTime;
            pending[i] = on.crowd.getAgent(handles[i])->requestPending;
        }
        on.crowd.update(dt, scheduler);
        bool picked = false;
        std::vector<unsigned char> state = CrowdState(on.crowd);
        for (size_t i = 0; i < handles.size(); ++i)
        {
            const dtCrowdAgent& ag = *on.crowd.getAgent(handles[i]);
            picked = picked || (ag.topologyOptTime == 0.0f && timers[i] + dt > 0.5f);
            served = served || (pending[i] && !ag.requestPending && ag.corridor.getPathCount() > 1);
            AppendCorridor(state, ag.corridor);
            const unsigned char* timer = reinterpret_cast<const unsigned char*>(&ag.topologyOptTime);
            state.insert(state.end(), timer, timer + sizeof(float));
        }
        states.push_back(state);
        both += served && picked ? 1 : 0;
    }
    if (overlapped != nullptr)
        *overlapped = both;
    return states;
}

TEST(CrowdJobsTests, RequestsServedWithATopologyPickGiveTheInlineCrowdOnWorkers)
{
    for (const int count : {60, 200})
    {
        int overlapped = 0;
        const auto alone = ServedAndShortcutCrowd(count, nullptr, &overlapped);
        EXPECT_GE(overlapped, 3) << count << " agents";
        ExpectTheInlineCrowdOnWorkers(
            count, alone, [](int n, JobScheduler* scheduler) { return ServedAndShortcutCrowd(n, scheduler); });
    }
}

// A room crowd of count agents that gather on the room's middle and then
// spread to its corners, among agents of their own: every fourth one
// stands with no target, and every third of the others asks for its path
// only at step 6, so walking agents (which weigh most in a span of the
// shared phases) sit between waiting and standing ones, and the spans
// change from update to update; at step 30 the gathered ones leave for the
// corners of their quarters. The state after each of fifty-five steps, with the corridors.
// start, closest and widest: the gathering agents' mean distance to the
// middle after the first step, at its smallest before they leave, and at
// its largest after.
std::vector<std::vector<unsigned char>> GatheringCrowd(int count, JobScheduler* scheduler, float* start = nullptr,
                                                       float* closest = nullptr, float* widest = nullptr)
{
    std::vector<std::vector<unsigned char>> states;
    // Searches enough to serve most of the requests within a few updates.
    CrowdOnMap on(Room(), 2000);
    EXPECT_TRUE(on.ready);
    const dtCrowdAgentParams params = AgentParams();
    std::vector<dtCrowdHandle> handles;
    for (int i = 0; i < count; ++i)
    {
        const int k = i * 11 + 3;
        const float pos[3] = {0.7f + static_cast<float>(k % 23) * 0.8f, 0,
                              0.7f + static_cast<float>((k / 23) % 23) * 0.8f};
        dtCrowdHandle h = -1;
        EXPECT_TRUE(on.crowd.addAgent(h, pos, &params));
        handles.push_back(h);
    }
    const float middle[3] = {10.0f, 0, 10.0f};
    auto gathering = [](size_t i) {
        return i % 4 != 0;
    };
    auto late = [](size_t i) {
        return i % 3 == 0;
    };
    float first = 0, nearest = 1e9f, farthest = 0;
    for (int step = 0; step < 55; ++step)
    {
        for (size_t i = 0; i < handles.size(); ++i)
        {
            if (!gathering(i))
                continue;
            if ((step == 0 && !late(i)) || (step == 6 && late(i)))
            {
                const float jitter = static_cast<float>(i % 5) * 0.2f;
                const float goal[3] = {middle[0] + jitter, 0, middle[2] - jitter};
                EXPECT_TRUE(SendTo(on.crowd, handles[i], goal));
            }
            else if (step == 30)
            {
                // Out to the corner of the agent's quarter.
                const float* at = on.crowd.getAgent(handles[i])->npos;
                const float goal[3] = {at[0] < middle[0] ? 1.2f : 18.8f, 0, at[2] < middle[2] ? 1.2f : 18.8f};
                EXPECT_TRUE(SendTo(on.crowd, handles[i], goal));
            }
        }
        on.crowd.update(0.1f, scheduler);
        std::vector<unsigned char> state = CrowdState(on.crowd);
        float sum = 0;
        int n = 0;
        for (size_t i = 0; i < handles.size(); ++i)
        {
            AppendCorridor(state, on.crowd.getAgent(handles[i])->corridor);
            if (gathering(i))
            {
                sum += dtVdist2D(on.crowd.getAgent(handles[i])->npos, middle);
                ++n;
            }
        }
        states.push_back(state);
        const float mean = n > 0 ? sum / static_cast<float>(n) : 0.0f;
        if (step == 0)
            first = mean;
        if (step < 30)
            nearest = dtMin(nearest, mean);
        else
            farthest = dtMax(farthest, mean);
    }
    if (start != nullptr)
        *start = first;
    if (closest != nullptr)
        *closest = nearest;
    if (widest != nullptr)
        *widest = farthest;
    return states;
}

TEST(CrowdJobsTests, AgentsThatGatherAndSpreadGiveTheInlineCrowdOnWorkers)
{
    for (const int count : {120, 200})
    {
        float start = 0, closest = 0, widest = 0;
        const auto alone = GatheringCrowd(count, nullptr, &start, &closest, &widest);
        // The agents came together, and then moved apart again.
        EXPECT_LT(closest, start - 1.0f) << count << " agents";
        EXPECT_GT(widest, closest + 0.25f) << count << " agents";
        ExpectTheInlineCrowdOnWorkers(count, alone,
                                      [](int n, JobScheduler* scheduler) { return GatheringCrowd(n, scheduler); });
    }
}

// count agents left of a wall, each sent to the point as far right of it,
// over the one link across the wall: they queue at the link, wait there,
// cross it one by one and walk on. The state after each step; crossed and
// onLink count the agents right of the wall at the end and the steps that
// had an agent on the link. After every step each agent that waits at the
// link or is on it has been steered after its link step (it wants no
// speed), and each other one stands where its corridor starts (its
// corridor was moved after its move along the link).
std::vector<std::vector<unsigned char>> CrowdOverALink(int count, JobScheduler* scheduler, int* crossed = nullptr,
                                                       int* onLink = nullptr)
{
    std::vector<std::vector<unsigned char>> states;
    CrowdOnMap on(WalledRoom(8));
    EXPECT_TRUE(on.ready);
    EXPECT_TRUE(AddLinkOverTheWall(*on.mesh, 3.5f));
    dtCrowdAgentParams params = AgentParams();
    params.updateFlags |= DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK;
    for (int i = 0; i < count; ++i)
    {
        const float pos[3] = {0.5f + static_cast<float>(i % 8) * 0.8f, 0,
                              0.5f + static_cast<float>((i / 8) % 8) * 0.9f};
        dtCrowdHandle h = -1;
        EXPECT_TRUE(on.crowd.addAgent(h, pos, &params));
        const float goal[3] = {pos[0] + 9.0f, 0, pos[2]};
        EXPECT_TRUE(SendTo(on.crowd, h, goal));
    }
    int linkSteps = 0;
    for (int step = 0; step < 80; ++step)
    {
        on.crowd.update(0.1f, scheduler);
        states.push_back(CrowdState(on.crowd));
        bool linkUsed = false;
        for (int i = 0; i < on.crowd.getAgentCapacity(); ++i)
        {
            const dtCrowdAgent& ag = *on.crowd.getAgent(i);
            if (!ag.active)
                continue;
            if (ag.state == DT_CROWDAGENT_STATE_OFFMESH || ag.state == DT_CROWDAGENT_STATE_WAITING_OFFMESH)
            {
                linkUsed = linkUsed || ag.state == DT_CROWDAGENT_STATE_OFFMESH;
                EXPECT_EQ(ag.desiredSpeed, 0.0f) << "agent " << i << ", step " << step;
                EXPECT_EQ(dtVlenSqr(ag.dvel), 0.0f) << "agent " << i << ", step " << step;
            }
            else
                EXPECT_EQ(std::memcmp(ag.npos, ag.corridor.getPos(), sizeof(ag.npos)), 0)
                    << "agent " << i << ", step " << step;
        }
        linkSteps += linkUsed ? 1 : 0;
    }
    if (crossed != nullptr)
    {
        *crossed = 0;
        for (int i = 0; i < on.crowd.getAgentCapacity(); ++i)
            *crossed += on.crowd.getAgent(i)->active && on.crowd.getAgent(i)->npos[0] > 8.0f ? 1 : 0;
    }
    if (onLink != nullptr)
        *onLink = linkSteps;
    return states;
}

TEST(CrowdJobsTests, AgentsQueueingForALinkGiveTheInlineCrowdOnWorkers)
{
    for (const int count : {4, 64})
    {
        int crossed = 0, onLink = 0;
        const auto alone = CrowdOverALink(count, nullptr, &crossed, &onLink);
        // Some agents crossed, one after the other.
        EXPECT_GE(crossed, 2) << count << " agents";
        EXPECT_GE(onLink, 10) << count << " agents";
        ExpectTheInlineCrowdOnWorkers(count, alone,
                                      [](int n, JobScheduler* scheduler) { return CrowdOverALink(n, scheduler); });
    }
}

TEST(CrowdJobsTests, ABusySchedulerLeavesTheUpdateInline)
{
    // The scheduler's only group is held: the job phases get no group, and
    // their jobs run at once on the updating thread.
    const auto alone = ChangingCrowd(130, nullptr);
    JobScheduler scheduler(3, 1);
    const JobGroupID held = scheduler.BeginGroup(1);
    ASSERT_NE(held, JobScheduler::kNoGroup);
    std::vector<std::vector<unsigned char>> shared;
    {
        ScopedLogCapture log;
        shared = ChangingCrowd(130, &scheduler);
        EXPECT_GT(log.Count("too many job groups"), 0);
    }
    scheduler.WaitForGroup(held);
    EXPECT_TRUE(shared == alone);
}

// Holds a worker until opened.
struct WorkerHold
{
    std::atomic<int> started{0};
    std::atomic<bool> open{false};
};

void* HoldWorker(void* data)
{
    WorkerHold* hold = static_cast<WorkerHold*>(data);
    hold->started.fetch_add(1);
    while (!hold->open.load())
        sched_yield();
    return nullptr;
}

// The crowd of 400 that shrinks and grows, updated on three workers of
// which heldWorkers run a job of another group for the crowd's whole life,
// against the same crowd updated inline.
void ExpectTheInlineCrowdWithWorkersHeld(int heldWorkers)
{
    const auto alone = ChangingCrowd(400, nullptr);
    JobScheduler scheduler(3, 2);
    WorkerHold hold;
    const JobGroupID held = scheduler.BeginGroup(heldWorkers);
    ASSERT_NE(held, JobScheduler::kNoGroup);
    for (int i = 0; i < heldWorkers; ++i)
        ASSERT_TRUE(scheduler.SubmitJob(held, &HoldWorker, &hold, nullptr));
    for (int round = 0; hold.started.load() != heldWorkers && round < 1000000; ++round)
        sched_yield();
    ASSERT_EQ(hold.started.load(), heldWorkers);
    const auto shared = ChangingCrowd(400, &scheduler);
    hold.open.store(true);
    scheduler.WaitForGroup(held);
    ASSERT_EQ(shared.size(), alone.size());
    for (size_t step = 0; step < alone.size(); ++step)
        EXPECT_TRUE(shared[step] == alone[step]) << "step " << step;
}

TEST(CrowdJobsTests, WorkersAllBusyLeaveTheJobsToTheMainThread)
{
    // No worker takes the jobs: the wait for each phase runs them.
    ExpectTheInlineCrowdWithWorkersHeld(3);
}

TEST(CrowdJobsTests, OneFreeWorkerAndTheMainThreadGiveTheInlineCrowd)
{
    // The third worker and the waiting thread share every phase's jobs.
    ExpectTheInlineCrowdWithWorkersHeld(2);
}

// A crowd of 120 updated as jobs for many frames, agents arriving and
// braking among the others, still gives the inline crowd.
TEST(CrowdJobsTests, ALongRunOnWorkersGivesTheInlineCrowd)
{
    JobScheduler scheduler(3, 2);
    CrowdOnMap alone(Room()), shared(Room());
    ASSERT_TRUE(alone.ready && shared.ready);
    const dtCrowdAgentParams params = AgentParams();
    for (int k = 0; k < 120; ++k)
    {
        const float pos[3] = {1.0f + (k % 10) * 1.8f, 0, 1.0f + (k / 10) * 1.5f};
        const float goal[3] = {19.0f - (k % 10) * 1.8f, 0, 19.0f - (k / 10) * 1.5f};
        for (dtCrowd* crowd : {&alone.crowd, &shared.crowd})
        {
            dtCrowdHandle h = -1;
            ASSERT_TRUE(crowd->addAgent(h, pos, &params));
            ASSERT_TRUE(SendTo(*crowd, h, goal, nullptr));
        }
    }
    for (int step = 0; step < 140; ++step)
    {
        alone.crowd.update(0.1f, nullptr);
        shared.crowd.update(0.1f, &scheduler);
    }
    for (int i = 0; i < alone.crowd.getAgentCapacity(); ++i)
    {
        const dtCrowdAgent& a = *alone.crowd.getAgent(i);
        const dtCrowdAgent& b = *shared.crowd.getAgent(i);
        ASSERT_EQ(a.active, b.active) << i;
        EXPECT_EQ(std::memcmp(a.npos, b.npos, sizeof(a.npos)), 0) << "agent " << i;
        EXPECT_EQ(std::memcmp(a.vel, b.vel, sizeof(a.vel)), 0) << "agent " << i;
        EXPECT_EQ(a.corridor.getPathCount(), b.corridor.getPathCount()) << "agent " << i;
    }
}

TEST(CrowdTests, PoolsDoubleAndFarAgentsAreRefused)
{
    CrowdOnMap on(Room());
    ASSERT_TRUE(on.ready);
    dtCrowd& crowd = on.crowd;
    const dtCrowdAgentParams params = AgentParams();
    std::vector<dtCrowdHandle> handles;
    for (int i = 0; i < 5; ++i)
    {
        const float pos[3] = {1.0f + i, 0, 1.0f};
        dtCrowdHandle h = -1;
        ASSERT_TRUE(crowd.addAgent(h, pos, &params));
        handles.push_back(h);
    }
    EXPECT_EQ(handles, (std::vector<dtCrowdHandle>{0, 1, 2, 3, 4}));
    EXPECT_EQ(crowd.getAgentCapacity(), 8);
    EXPECT_NEAR(crowd.getAgent(3)->npos[0], 4.0f, 1e-5f);  // moved with the pool

    const float far[3] = {200, 0, 200};
    dtCrowdHandle h = 7;
    EXPECT_FALSE(crowd.addAgent(h, far, &params));
    EXPECT_EQ(h, -1);
    const float near[3] = {5, 0, 5};
    ASSERT_TRUE(crowd.addAgent(h, near, &params));
    EXPECT_EQ(h, 5);  // the refused slot served the next agent

    crowd.removeAgent(handles[1]);
    EXPECT_EQ(handles[1], -1);
    EXPECT_FALSE(crowd.getAgent(1)->active);
    ASSERT_TRUE(crowd.addAgent(h, near, &params));
    EXPECT_EQ(h, 1);

    dtCrowdHandle a = -1, b = -1, c = -1;
    for (int i = 0; i < 5; ++i)
    {
        dtCrowdHandle o = -1;
        ASSERT_TRUE(crowd.AddObstacle(o));
        EXPECT_EQ(o, i);
        if (i == 1)
            a = o;
        if (i == 3)
            b = o;
    }
    EXPECT_EQ(crowd.getObstacleCapacity(), 8);
    crowd.RemoveObstacle(b);
    crowd.RemoveObstacle(a);
    EXPECT_EQ(a, -1);
    ASSERT_TRUE(crowd.AddObstacle(c));
    EXPECT_EQ(c, 1);
}

// The occupied links keep each reference once, up to their capacity; a
// removal fills the hole with the last entry.
TEST(CrowdTests, OccupiedLinksHoldEachReferenceOnce)
{
    dtOccupiedOffMeshLinks links;
    links.reset(3);
    links.insert(11);
    links.insert(11);
    EXPECT_EQ(links.count(), 1);
    links.insert(12);
    links.insert(13);
    links.insert(14);  // past the capacity
    EXPECT_EQ(links.count(), 3);
    EXPECT_FALSE(links.contains(14));
    links.remove(11);
    EXPECT_EQ(links.count(), 2);
    EXPECT_FALSE(links.contains(11));
    EXPECT_TRUE(links.contains(12));
    EXPECT_TRUE(links.contains(13));
    links.remove(99);
    EXPECT_EQ(links.count(), 2);
    links.reset(2);
    EXPECT_EQ(links.count(), 0);
}

// Parameters with the walkable mask the filter already has leave the path
// alone; another mask makes it stale.
TEST(CrowdTests, OnlyANewWalkableMaskMakesThePathStale)
{
    CrowdOnMap on(Room());
    ASSERT_TRUE(on.ready);
    dtCrowd& crowd = on.crowd;
    const dtCrowdAgentParams params = AgentParams();
    const float start[3] = {1, 0, 1}, goal[3] = {8, 0, 8};
    dtCrowdHandle h = -1;
    ASSERT_TRUE(crowd.addAgent(h, start, &params));
    dtPolyRef goalRef = 0;
    float nearest[3];
    crowd.getNavMeshQuery()->findNearestPoly(goal, crowd.getQueryExtents(), crowd.getAgentFilter(h), &goalRef, nearest);
    ASSERT_NE(goalRef, 0u);
    ASSERT_TRUE(crowd.requestMoveTarget(h, goalRef, nearest));
    crowd.update(0.1f, nullptr);
    dtCrowdAgent* agent = crowd.getAgent(h);
    ASSERT_GT(agent->corridor.getPathCount(), 1);
    ASSERT_FALSE(agent->corridor.isPathStale());
    crowd.updateAgentParameters(h, &params);
    EXPECT_FALSE(agent->corridor.isPathStale());
    dtCrowdAgentParams other = params;
    other.walkableMask = params.walkableMask ^ 2u;
    crowd.updateAgentParameters(h, &other);
    EXPECT_TRUE(agent->corridor.isPathStale());
    EXPECT_EQ(crowd.getAgentFilter(h)->getIncludeFlags(), other.walkableMask);
}

TEST(CrowdTests, AgentsOnOnePointArePushedApartSideways)
{
    CrowdOnMap on(Room());
    ASSERT_TRUE(on.ready);
    dtCrowd& crowd = on.crowd;
    const dtCrowdAgentParams params = AgentParams();
    const float pos[3] = {10.5f, 0, 10.5f};
    dtCrowdHandle a = -1, b = -1;
    ASSERT_TRUE(crowd.addAgent(a, pos, &params));
    ASSERT_TRUE(crowd.addAgent(b, pos, &params));
    const float goal[3] = {15.5f, 0, 10.5f};
    ASSERT_TRUE(SendTo(crowd, a, goal));
    const float otherGoal[3] = {15.5f, 0, 6.5f};
    ASSERT_TRUE(SendTo(crowd, b, otherGoal));
    for (int i = 0; i < 3; ++i)
        crowd.update(0.1f, nullptr);
    const float za = crowd.getAgent(a)->npos[2] - 10.5f, zb = crowd.getAgent(b)->npos[2] - 10.5f;
    EXPECT_GT(std::fabs(za - zb), 0.005f);
    EXPECT_LT(za * zb, 0.0f);  // opposite ways

    // Walking on to the goal, auto-braking stops it there.
    for (int i = 0; i < 100; ++i)
        crowd.update(0.1f, nullptr);
    EXPECT_NEAR(crowd.getAgent(a)->npos[0], 15.5f, 0.3f);
    EXPECT_NEAR(crowd.getAgent(a)->npos[2], 10.5f, 0.3f);
    EXPECT_EQ(dtVlen(crowd.getAgent(a)->vel), 0.0f);
    EXPECT_EQ(crowd.getAgent(a)->corridor.getPathCount(), 1);
}
}  // namespace file_Tests_Runtime_Navigation_CrowdTests

namespace file_Tests_Runtime_Navigation_CrowdTests
{
TEST(CrowdTests, RemappingReseatsAnAgentAfterItsTileWasRebuilt)
{
    const navtest::GridMap map = Room();
    CrowdOnMap on(map);
    ASSERT_TRUE(on.ready);
    dtCrowd& crowd = on.crowd;
    const dtCrowdAgentParams params = AgentParams();
    const float pos[3] = {2.5f, 0, 2.5f};
    dtCrowdHandle h = -1;
    ASSERT_TRUE(crowd.addAgent(h, pos, &params));
    const float goal[3] = {12.5f, 0, 2.5f};
    ASSERT_TRUE(SendTo(crowd, h, goal));
    for (int i = 0; i < 3; ++i)
        crowd.update(0.1f, nullptr);
    const dtPolyRef before = crowd.getAgent(h)->corridor.getFirstPoly();
    ASSERT_NE(before, 0u);

    // Rebuild the agent's tile: its polygons get new references.
    const dtMeshTile* tile = on.mesh->getTileAt(0, 0, 0);
    ASSERT_EQ(on.mesh->removeTile(on.mesh->getTileRef(tile), nullptr, nullptr), DT_SUCCESS);
    std::vector<unsigned char> data = navtest::BuildTile(map, 0, 0);
    unsigned char* copy = static_cast<unsigned char*>(dtAlloc(data.size()));
    std::memcpy(copy, data.data(), data.size());
    ASSERT_EQ(on.mesh->addTile(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA, 0, nullptr), DT_SUCCESS);
    EXPECT_FALSE(on.mesh->isValidPolyRef(before));

    ASSERT_TRUE(crowd.remapAgentPathStart(h));
    const dtCrowdAgent* ag = crowd.getAgent(h);
    EXPECT_TRUE(on.mesh->isValidPolyRef(ag->corridor.getFirstPoly()));
    EXPECT_TRUE(ag->corridor.isPathStale());
    EXPECT_TRUE(ag->corridor.isPathPartial());
    EXPECT_EQ(ag->ncorners, 1);
    EXPECT_EQ(ag->cornerFlags[0], DT_STRAIGHTPATH_END);
}
}  // namespace file_Tests_Runtime_Navigation_CrowdTests

namespace file_Tests_Runtime_Navigation_CrowdTests
{
TEST(CrowdTests, ANewMoveRequestDropsTheAdjustmentOfTheOneItReplaces)
{
    // In one frame: a request, a nudge of its target, then a request for
    // another place (a script setting three destinations, the second in
    // the first one's polygon). The agent goes to the last place asked for.
    CrowdOnMap on(Room());
    ASSERT_TRUE(on.ready);
    dtCrowd& crowd = on.crowd;
    const dtCrowdAgentParams params = AgentParams();
    const float start[3] = {2.5f, 0, 2.5f};
    dtCrowdHandle agent = -1;
    ASSERT_TRUE(crowd.addAgent(agent, start, &params));
    const dtQueryFilter filter;
    const float ext[3] = {1, 1, 1};
    const float first[3] = {15.5f, 0, 15.5f}, nudged[3] = {15.8f, 0, 15.2f}, last[3] = {4.5f, 0, 17.5f};
    dtPolyRef firstRef = 0, lastRef = 0;
    float nearest[3];
    crowd.getNavMeshQuery()->findNearestPoly(first, ext, &filter, &firstRef, nearest);
    ASSERT_TRUE(crowd.requestMoveTarget(agent, firstRef, first));
    ASSERT_TRUE(crowd.adjustMoveTarget(agent, firstRef, nudged));
    crowd.getNavMeshQuery()->findNearestPoly(last, ext, &filter, &lastRef, nearest);
    ASSERT_NE(lastRef, firstRef);
    ASSERT_TRUE(crowd.requestMoveTarget(agent, lastRef, last));
    ExpectCorridorAfterSteps(crowd, agent, last, lastRef);
}
}  // namespace file_Tests_Runtime_Navigation_CrowdTests

namespace file_Tests_Runtime_Navigation_CrowdTests
{
TEST(CrowdTests, AnAgentMadeInTheSlotOfOneJustRemovedTakesNoneOfItsRequest)
{
    // In one frame: an agent is sent beyond a wall and removed, and a new
    // agent, given its slot, is sent to a point of its own polygon (a
    // nudge of its target). The new agent goes to its point, not to where
    // the removed agent's request would lead it: a slide from there
    // toward the point ends at the wall.
    navtest::GridMap map;
    map.rows.assign(9, std::string(".....#...."));
    map.rows.push_back(std::string(10, '.'));
    map.cellsPerTileX = 5;
    map.cellsPerTileZ = 5;
    CrowdOnMap on(map);
    ASSERT_TRUE(on.ready);
    dtCrowd& crowd = on.crowd;
    const dtCrowdAgentParams params = AgentParams();
    const float first[3] = {7.5f, 0, 2.5f};
    dtCrowdHandle removed = -1;
    ASSERT_TRUE(crowd.addAgent(removed, first, &params));
    const float beyond[3] = {8.5f, 0, 0.5f};
    ASSERT_TRUE(SendTo(crowd, removed, beyond));
    const dtCrowdHandle slot = removed;
    crowd.removeAgent(removed);

    const float start[3] = {2.5f, 0, 0.5f};
    dtCrowdHandle agent = -1;
    ASSERT_TRUE(crowd.addAgent(agent, start, &params));
    ASSERT_EQ(agent, slot);
    const float point[3] = {2.3f, 0, 0.7f};
    const dtPolyRef own = crowd.getAgent(agent)->corridor.getFirstPoly();
    ASSERT_TRUE(crowd.adjustMoveTarget(agent, own, point));
    ExpectCorridorAfterSteps(crowd, agent, point, own);
}
}  // namespace file_Tests_Runtime_Navigation_CrowdTests

namespace file_Tests_Runtime_Navigation_CrowdTests
{
TEST(CrowdTests, RecordedSearchesAreKeptPerAgentOnlyWhileRecording)
{
    CrowdOnMap on(Room());
    ASSERT_TRUE(on.ready);
    dtCrowd& crowd = on.crowd;
    EXPECT_FALSE(crowd.getRecordPathSearches());
    const dtCrowdAgentParams params = AgentParams();
    const float a[3] = {1, 0, 1}, b[3] = {18, 0, 18}, c[3] = {1, 0, 18};
    dtCrowdHandle first = -1, second = -1;
    ASSERT_TRUE(crowd.addAgent(first, a, &params));
    ASSERT_TRUE(crowd.addAgent(second, c, &params));
    // Off: searches leave no record.
    ASSERT_TRUE(SendTo(crowd, first, b));
    for (int step = 0; step < 3; ++step)
        crowd.update(0.1f, nullptr);
    EXPECT_EQ(crowd.getPathQueryInfoCount(), 0);

    // The polygon under a point: where a search sent there ends.
    const auto polyAt = [&](const float* point) {
        const dtQueryFilter filter;
        const float ext[3] = {1, 1, 1};
        dtPolyRef ref = 0;
        float nearest[3];
        crowd.getNavMeshQuery()->findNearestPoly(point, ext, &filter, &ref, nearest);
        return ref;
    };
    crowd.setRecordPathSearches(true);
    for (int round = 0; round < 2; ++round)
    {
        const float* goals[2] = {round == 0 ? c : b, round == 0 ? a : b};
        ASSERT_TRUE(SendTo(crowd, first, goals[0]));
        ASSERT_TRUE(SendTo(crowd, second, goals[1]));
        for (int step = 0;
             step < 20 && (crowd.getAgent(first)->requestPending || crowd.getAgent(second)->requestPending); ++step)
            crowd.update(0.1f, nullptr);
        EXPECT_FALSE(crowd.getAgent(first)->requestPending || crowd.getAgent(second)->requestPending);
        // One record per agent: a new search replaces the agent's last.
        ASSERT_EQ(crowd.getPathQueryInfoCount(), 2) << round;
        for (const dtCrowdHandle agent : {first, second})
        {
            const dtPathQueryInfo* info = crowd.getAgentPathQueryInfo(agent);
            ASSERT_NE(info, nullptr) << agent;
            EXPECT_EQ(info->getAgentIdx(), agent);
            EXPECT_GT(info->getNodeCount(), 0);
            EXPECT_EQ(info->getEndRef(), polyAt(goals[agent == first ? 0 : 1])) << agent << " " << round;
        }
    }
    crowd.setRecordPathSearches(false);
    EXPECT_EQ(crowd.getPathQueryInfoCount(), 0);
    EXPECT_EQ(crowd.getAgentPathQueryInfo(first), nullptr);
}
}  // namespace file_Tests_Runtime_Navigation_CrowdTests

namespace file_Tests_Runtime_Navigation_CrowdTests
{
TEST(CrowdTests, RequestsBeyondTheQueueAreServedEightAnUpdateInTheOrderMade)
{
    // Sixty agents sent in one frame, one of them into a walled-in box it
    // cannot reach, with a budget that lets every queued search finish in
    // the update it is queued: the path queue takes eight requests an
    // update, the earliest made first, and an agent removed while it waits
    // gives its place to the next. Inline and on workers alike.
    navtest::GridMap map = Room();
    for (int k = 13; k <= 17; ++k)
        map.rows[13][k] = map.rows[17][k] = map.rows[k][13] = map.rows[k][17] = '#';
    for (JobScheduler* scheduler : {static_cast<JobScheduler*>(nullptr), new JobScheduler(3, 2)})
    {
        std::unique_ptr<JobScheduler> owned(scheduler);
        CrowdOnMap on(map, 1 << 20);
        ASSERT_TRUE(on.ready);
        dtCrowd& crowd = on.crowd;
        const dtCrowdAgentParams params = AgentParams();
        const int count = 60, boxed = 3, removed = 12;
        std::vector<dtCrowdHandle> handles(count, -1);
        std::vector<float> targets(3 * count);
        for (int i = 0; i < count; ++i)
        {
            const float column = static_cast<float>(i % 20), row = static_cast<float>(i / 20);
            const float pos[3] = {0.5f + 0.6f * column, 0, 0.5f + 1.5f * row};
            ASSERT_TRUE(crowd.addAgent(handles[i], pos, &params));
            const float across[3] = {12.5f - 0.6f * column, 0, 9.5f + row};
            const float inBox[3] = {15.5f, 0, 15.5f};
            ASSERT_TRUE(SendTo(crowd, handles[i], i == boxed ? inBox : across, &targets[3 * i]));
        }
        // The agents still waiting, in the order their requests were made.
        std::vector<int> waiting;
        for (int i = 0; i < count; ++i)
            waiting.push_back(i);
        for (int update = 1; update <= 8; ++update)
        {
            if (update == 2)
            {
                crowd.removeAgent(handles[removed]);
                waiting.erase(std::find(waiting.begin(), waiting.end(), removed));
            }
            crowd.update(0.1f, scheduler);
            const size_t served = std::min<size_t>(8, waiting.size());
            for (size_t w = 0; w < waiting.size(); ++w)
            {
                const int i = waiting[w];
                const dtCrowdAgent& ag = *crowd.getAgent(handles[i]);
                ASSERT_EQ(ag.requestPending != 0, w >= served)
                    << "agent " << i << ", update " << update << (scheduler ? ", on workers" : ", inline");
                if (w >= served)
                    continue;
                ASSERT_GT(ag.corridor.getPathCount(), 1) << "agent " << i;
                // Only the boxed agent's path stops short of its target.
                EXPECT_EQ(ag.corridor.isPathPartial(), i == boxed) << "agent " << i;
                if (i != boxed)
                {
                    EXPECT_NEAR(ag.corridor.getTarget()[0], targets[3 * i], 1e-4f) << "agent " << i;
                    EXPECT_NEAR(ag.corridor.getTarget()[2], targets[3 * i + 2], 1e-4f) << "agent " << i;
                }
            }
            waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(served));
        }
        EXPECT_TRUE(waiting.empty());
    }
}
}  // namespace file_Tests_Runtime_Navigation_CrowdTests

namespace file_Tests_Runtime_Navigation_CrowdTests
{
// A room crowd of count agents with a budget that finishes every queued
// search in its update: the queue serves eight an update, so all walk
// their paths by step count / 8 + 1. At step count / 8 + 5 the agent of
// slot 0 is sent across the room, slot 7 to a polygon that is no more (its
// search fails) and slot 9 elsewhere, and every agent's topology timer is
// set to one time: the three are served in that update, and the topology
// step must pick among equal timers the first walker in slot order, slot
// 0, whose path arrived in the same update. Slot 9 is removed after it. The state after each step, with corridors and timers; picked:
// whether slot 0 was the pick of that step.
std::vector<std::vector<unsigned char>> ServedAndTiedCrowd(int count, JobScheduler* scheduler, bool* picked = nullptr)
{
    std::vector<std::vector<unsigned char>> states;
    CrowdOnMap on(Room(), 1 << 20);
    EXPECT_TRUE(on.ready);
    std::vector<dtCrowdHandle> handles;
    FillRoom(on.crowd, count, 2, handles);
    const int sent = count / 8 + 5;
    for (int step = 0; step < sent + 4; ++step)
    {
        if (step == sent)
        {
            const float far[3] = {19.2f, 0, 19.2f}, other[3] = {1.1f, 0, 18.7f};
            EXPECT_TRUE(SendTo(on.crowd, handles[0], far));
            EXPECT_TRUE(SendTo(on.crowd, handles[9], other));
            const dtPolyRef gone = on.crowd.getAgent(handles[7])->corridor.getFirstPoly() ^ 0xfffu;
            EXPECT_FALSE(on.mesh->isValidPolyRef(gone));
            EXPECT_TRUE(on.crowd.requestMoveTarget(handles[7], gone, far));
            for (const dtCrowdHandle h : handles)
                on.crowd.getAgent(h)->topologyOptTime = 0.7f;
        }
        if (step == sent + 1)
        {
            dtCrowdHandle removed = handles[9];
            on.crowd.removeAgent(removed);
        }
        on.crowd.update(0.1f, scheduler);
        if (step == sent && picked != nullptr)
        {
            const dtCrowdAgent& first = *on.crowd.getAgent(handles[0]);
            *picked = first.topologyOptTime == 0.0f && first.corridor.getPathCount() > 2 &&
                      on.crowd.getAgent(handles[1])->topologyOptTime > 0.7f;
        }
        std::vector<unsigned char> state = CrowdState(on.crowd);
        for (const dtCrowdHandle h : handles)
        {
            const dtCrowdAgent& ag = *on.crowd.getAgent(h);
            if (!ag.active)
                continue;
            AppendCorridor(state, ag.corridor);
            state.push_back(ag.corridor.isPathValid() ? 1 : 0);
            const unsigned char* timer = reinterpret_cast<const unsigned char*>(&ag.topologyOptTime);
            state.insert(state.end(), timer, timer + sizeof(float));
        }
        states.push_back(state);
    }
    return states;
}

TEST(CrowdJobsTests, APathServedInTheUpdateOfATiedTopologyPickGivesTheInlineCrowdOnWorkers)
{
    for (const int count : {100, 200})
    {
        bool picked = false;
        const auto alone = ServedAndTiedCrowd(count, nullptr, &picked);
        EXPECT_TRUE(picked) << count << " agents";
        ExpectTheInlineCrowdOnWorkers(count, alone,
                                      [](int n, JobScheduler* scheduler) { return ServedAndTiedCrowd(n, scheduler); });
    }
}

// A room split by a wall with one link across it. Slots 0 and 1 stand
// left of the wall, mirrored about the link, the lower slot on the far
// side (in z) of the one above, and walk over the link, which both reach
// in one update (they avoid no one, so their ways stay mirrored); more
// than a hundred others walk about right of the wall.
// After a few steps most of those are removed and the crowd runs with a
// few agents, then as many are made again, some in the removed ones'
// slots, some left of the wall. The state after each step; first names
// the slot that took the link when both reached it (-1: it was not so),
// waited whether the other then waited for it.
std::vector<std::vector<unsigned char>> TwoAtOneLinkCrowd(int count, JobScheduler* scheduler, int* first = nullptr,
                                                          bool* waited = nullptr)
{
    std::vector<std::vector<unsigned char>> states;
    CrowdOnMap on(WalledRoom(16));
    EXPECT_TRUE(on.ready);
    EXPECT_TRUE(AddLinkOverTheWall(*on.mesh, 8.0f));
    dtCrowdAgentParams params = AgentParams();
    params.updateFlags |= DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK;
    std::vector<dtCrowdHandle> handles;
    auto add = [&](const float* pos, const float* goal, const dtCrowdAgentParams& with) {
        dtCrowdHandle h = -1;
        EXPECT_TRUE(on.crowd.addAgent(h, pos, &with));
        EXPECT_TRUE(SendTo(on.crowd, h, goal));
        handles.push_back(h);
    };
    // The two keep their mirrored ways: they avoid no one.
    dtCrowdAgentParams direct = params;
    direct.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
    for (const float z : {11.0f, 5.0f})
    {
        const float pos[3] = {4.0f, 0, z}, goal[3] = {12.0f, 0, 8.0f};
        add(pos, goal, direct);
    }
    auto addWalkers = [&](int n, int seed) {
        for (int i = 0; i < n; ++i)
        {
            const int k = i * 5 + seed;
            const float pos[3] = {9.0f + static_cast<float>(k % 9) * 0.75f, 0,
                                  0.5f + static_cast<float>((k / 9) % 19) * 0.8f};
            const float goal[3] = {24.5f - pos[0], 0, 16.0f - pos[2]};
            add(pos, goal, params);
        }
    };
    addWalkers(count, 0);
    if (first != nullptr)
        *first = -1;
    bool both = false;
    for (int step = 0; step < 60; ++step)
    {
        if (step == 25)
            for (size_t i = 5; i < handles.size(); ++i)
                on.crowd.removeAgent(handles[i]);
        if (step == 32)
        {
            handles.resize(5);
            addWalkers(count, 3);
            // Two more left of the wall, after the slots given back.
            for (const float z : {2.0f, 14.0f})
            {
                const float pos[3] = {1.0f, 0, z}, goal[3] = {5.0f, 0, 16.0f - z};
                add(pos, goal, params);
            }
        }
        on.crowd.update(0.1f, scheduler);
        states.push_back(CrowdState(on.crowd));
        const dtCrowdAgent& low = *on.crowd.getAgent(0);
        const dtCrowdAgent& high = *on.crowd.getAgent(1);
        const bool lowAt = low.state == DT_CROWDAGENT_STATE_OFFMESH || low.state == DT_CROWDAGENT_STATE_WAITING_OFFMESH;
        const bool highAt =
            high.state == DT_CROWDAGENT_STATE_OFFMESH || high.state == DT_CROWDAGENT_STATE_WAITING_OFFMESH;
        if (!both && (lowAt || highAt))
        {
            both = true;
            if (lowAt && highAt && first != nullptr)
                *first =
                    low.state == DT_CROWDAGENT_STATE_OFFMESH ? 0 : (high.state == DT_CROWDAGENT_STATE_OFFMESH ? 1 : -1);
            if (waited != nullptr)
                *waited = low.state == DT_CROWDAGENT_STATE_WAITING_OFFMESH ||
                          high.state == DT_CROWDAGENT_STATE_WAITING_OFFMESH;
        }
    }
    return states;
}

TEST(CrowdJobsTests, TwoAgentsAtOneLinkInOneUpdateAsTheCrowdShrinksAndGrowsGiveTheInlineCrowd)
{
    int first = -1;
    bool waited = false;
    const auto alone = TwoAtOneLinkCrowd(120, nullptr, &first, &waited);
    // Both reached the link in one update: the first in the active list
    // took it, the other waited.
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(waited);
    ExpectTheInlineCrowdOnWorkers(120, alone,
                                  [](int n, JobScheduler* scheduler) { return TwoAtOneLinkCrowd(n, scheduler); });
}
}  // namespace file_Tests_Runtime_Navigation_CrowdTests

namespace file_Tests_Runtime_Navigation_CrowdTests
{
TEST(CrowdTests, AHigherPriorityAgentKeepsItsWayAndTheOthersYield)
{
    CrowdOnMap on(Room());
    ASSERT_TRUE(on.ready);
    dtCrowd& crowd = on.crowd;
    dtCrowdAgentParams high = AgentParams(), low = AgentParams();
    high.priority = 5;
    dtCrowdHandle lead = -1;
    const float start[3] = {5.0f, 0, 10.5f}, goal[3] = {15.0f, 0, 10.5f};
    ASSERT_TRUE(crowd.addAgent(lead, start, &high));
    ASSERT_TRUE(SendTo(crowd, lead, goal));
    std::vector<dtCrowdHandle> others;
    for (const float z : {10.9f, 10.1f})
    {
        const float pos[3] = {8.0f, 0, z}, away[3] = {2.0f, 0, z};
        dtCrowdHandle h = -1;
        ASSERT_TRUE(crowd.addAgent(h, pos, &low));
        ASSERT_TRUE(SendTo(crowd, h, away));
        others.push_back(h);
    }
    int seenByOthers = 0, separated = 0;
    for (int step = 0; step < 20; ++step)
    {
        crowd.update(0.1f, nullptr);
        const dtCrowdAgent& a = *crowd.getAgent(lead);
        // It lists none of them, so nothing turns it from its corner.
        ASSERT_EQ(a.nneis, 0) << "step " << step;
        if (a.ncorners > 0 && a.desiredSpeed > 0)
        {
            float dir[3];
            dtVsub(dir, crowd.getAgent(lead)->cornerVerts, a.npos);
            dir[1] = 0;
            dtVnormalize(dir);
            EXPECT_NEAR(a.dvel[0], dir[0] * a.desiredSpeed, 1e-4f) << "step " << step;
            EXPECT_NEAR(a.dvel[2], dir[2] * a.desiredSpeed, 1e-4f) << "step " << step;
        }
        for (const dtCrowdHandle h : others)
        {
            const dtCrowdAgent& o = *crowd.getAgent(h);
            for (int j = 0; j < o.nneis; ++j)
                seenByOthers += o.neis[j].idx == 0 ? 1 : 0;
            // Steered off its way (x) by the one it yields to.
            separated += std::fabs(o.dvel[2]) > 0.05f ? 1 : 0;
        }
    }
    EXPECT_GT(seenByOthers, 0);
    EXPECT_GT(separated, 0);
}

TEST(CrowdTests, AnAgentAtAnOccupiedLinkWaitsStillAndEntersOnceItIsFree)
{
    CrowdOnMap on(WalledRoom(16));
    ASSERT_TRUE(on.ready);
    ASSERT_TRUE(AddLinkOverTheWall(*on.mesh, 8.0f));
    dtCrowdAgentParams params = AgentParams();
    params.updateFlags = DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK;
    dtCrowdHandle first = -1, second = -1;
    const float p0[3] = {4.0f, 0, 11.0f}, p1[3] = {4.0f, 0, 5.0f}, goal[3] = {12.0f, 0, 8.0f};
    ASSERT_TRUE(on.crowd.addAgent(first, p0, &params));
    ASSERT_TRUE(on.crowd.addAgent(second, p1, &params));
    ASSERT_TRUE(SendTo(on.crowd, first, goal));
    ASSERT_TRUE(SendTo(on.crowd, second, goal));
    int waited = 0, freedAt = -1, enteredAt = -1;
    bool firstOnLink = false;
    for (int step = 0; step < 80 && enteredAt < 0; ++step)
    {
        on.crowd.update(0.1f, nullptr);
        const dtCrowdAgent& f = *on.crowd.getAgent(first);
        const dtCrowdAgent& w = *on.crowd.getAgent(second);
        if (f.state == DT_CROWDAGENT_STATE_OFFMESH)
            firstOnLink = true;
        else if (firstOnLink && freedAt < 0)
            freedAt = step;
        if (w.state == DT_CROWDAGENT_STATE_WAITING_OFFMESH)
        {
            ++waited;
            EXPECT_EQ(w.desiredSpeed, 0.0f) << "step " << step;
            EXPECT_EQ(dtVlen(w.dvel), 0.0f) << "step " << step;
        }
        else if (w.state == DT_CROWDAGENT_STATE_OFFMESH && waited > 0)
            enteredAt = step;
    }
    EXPECT_GT(waited, 0);
    ASSERT_GE(freedAt, 0);
    // The link is freed at the end of an update; the next one takes it.
    EXPECT_EQ(enteredAt, freedAt + 1);
}
}  // namespace file_Tests_Runtime_Navigation_CrowdTests
