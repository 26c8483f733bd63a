// Navigation: 1,000 path searches with their straight paths across a mesh
// of 8 × 8 tiles with scattered walls, and one crowd update of 500 (and of
// 1,500) agents walking across it, inline and on four workers. The
// searches and the updates are printed over a time budget, the update on
// workers also over the same update inline (both sides are first checked
// to leave every agent in the same state, bit for bit).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/Support/MedianRatio.h"
#include "Runtime/Navigation/Crowd.h"
#include "Runtime/Navigation/NavMeshQuery.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Runtime/Navigation/NavTestMeshes.h"

namespace
{
constexpr int kQueryCount = 1000;
constexpr int kAgentCount = 500;
constexpr int kLargeAgentCount = 1500;
// The digest of the 1,000 searches' paths as they were found when the
// search was first timed here (see Fold).
constexpr unsigned long long kPathDigest = 0x03705835c5a207f4ull;

struct NavMeshFree
{
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct NavQueryFree
{
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

// 64 × 64 cells in 8 × 8 tiles; every seventh cell of every third row is
// a wall, so searches cross tile borders and turn round walls.
const navtest::GridMap& BenchMap()
{
    static const navtest::GridMap map = []
    {
        navtest::GridMap m;
        m.rows.assign(64, std::string(64, '.'));
        for (int z = 1; z < 64; z += 3)
            for (int x = (z * 5) % 7; x < 64; x += 7)
                m.rows[z][x] = '#';
        m.cellsPerTileX = 8;
        m.cellsPerTileZ = 8;
        return m;
    }();
    return map;
}

dtNavMesh* BenchMesh()
{
    static std::unique_ptr<dtNavMesh, NavMeshFree> mesh(navtest::BuildMesh(BenchMap()));
    return mesh.get();
}

// A fixed sequence of open cells (a linear congruential walk).
std::vector<int> OpenCells(int count, unsigned int seed)
{
    const navtest::GridMap& map = BenchMap();
    std::vector<int> cells;
    unsigned int s = seed;
    while (static_cast<int>(cells.size()) < count)
    {
        s = s * 1664525u + 1013904223u;
        const int x = static_cast<int>((s >> 8) % 64u), z = static_cast<int>((s >> 20) % 64u);
        if (map.Open(x, z))
            cells.push_back(z * 64 + x);
    }
    return cells;
}

struct Search
{
    dtPolyRef start, end;
    float a[3], b[3];
};

const std::vector<Search>& Searches()
{
    static const std::vector<Search> searches = []
    {
        const navtest::GridMap& map = BenchMap();
        const std::vector<int> from = OpenCells(kQueryCount, 7u), to = OpenCells(kQueryCount, 1234567u);
        std::vector<Search> out(kQueryCount);
        for (int i = 0; i < kQueryCount; ++i)
        {
            Search& s = out[static_cast<size_t>(i)];
            navtest::CellCenter(map, from[i] % 64, from[i] / 64, s.a);
            navtest::CellCenter(map, to[i] % 64, to[i] / 64, s.b);
            s.start = navtest::CellRef(*BenchMesh(), map, from[i] % 64, from[i] / 64);
            s.end = navtest::CellRef(*BenchMesh(), map, to[i] % 64, to[i] / 64);
        }
        return out;
    }();
    return searches;
}

// Folds bytes into a running FNV-1a digest.
void Fold(unsigned long long& digest, const void* data, size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        digest = (digest ^ bytes[i]) * 1099511628211ull;
}

// The digest of every search's polygon path and straight path (points,
// flags and references), so that a faster search is seen to find the same
// paths as before, bit for bit.
// Runs every search; the number that reached their goal in full.
int RunSearches(dtNavMeshQuery& query, long long& corners, unsigned long long* digest = nullptr)
{
    const dtQueryFilter filter;
    static dtPolyRef path[2048];
    static float straight[256 * 3];
    static unsigned char flags[256];
    static dtPolyRef refs[256];
    int reached = 0;
    corners = 0;
    for (const Search& s : Searches())
    {
        int count = 0, ncorners = 0;
        if (dtStatusFailed(query.initSlicedFindPath(s.start, s.end, s.a, s.b, &filter)))
            continue;
        query.updateSlicedFindPath(1 << 30, nullptr);
        const dtStatus status = query.finalizeSlicedFindPath(path, &count, 2048);
        if (status != DT_SUCCESS || count == 0 || path[count - 1] != s.end)
            continue;
        query.findStraightPath(s.a, s.b, path, count, straight, flags, refs, &ncorners, 256);
        if (digest != nullptr)
        {
            Fold(*digest, path, sizeof(dtPolyRef) * static_cast<size_t>(count));
            Fold(*digest, straight, sizeof(float) * 3 * static_cast<size_t>(ncorners));
            Fold(*digest, flags, static_cast<size_t>(ncorners));
            Fold(*digest, refs, sizeof(dtPolyRef) * static_cast<size_t>(ncorners));
        }
        corners += ncorners;
        ++reached;
    }
    return reached;
}

dtNavMeshQuery& BenchQuery()
{
    static std::unique_ptr<dtNavMeshQuery, NavQueryFree> query(dtAllocNavMeshQuery(BenchMesh(), 4096));
    return *query;
}

void BM_PathQueries(benchmark::State& state)
{
    long long corners = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(RunSearches(BenchQuery(), corners));
    state.counters["corners"] = static_cast<double>(corners);
}

// Agents spread over the mesh, each sent to another open cell, with their
// paths planned before timing starts.
std::unique_ptr<dtCrowd> MakeCrowd(JobScheduler* scheduler, int agentCount = kAgentCount)
{
    std::unique_ptr<dtCrowd> crowd(new dtCrowd());
    if (!crowd->init(agentCount, 100) || !crowd->setNavMesh(BenchMesh(), 4.0f))
        return nullptr;
    dtCrowdAgentParams params;
    std::memset(&params, 0, sizeof(params));
    params.radius = 0.3f;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = 2.0f;
    params.updateFlags = DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_AUTO_BRAKING;
    params.obstacleAvoidanceType = 0;
    params.walkableMask = 1;
    const std::vector<int> from = OpenCells(agentCount, 99u), to = OpenCells(agentCount, 4242u);
    const dtQueryFilter filter;
    const float ext[3] = {1, 1, 1};
    for (int i = 0; i < agentCount; ++i)
    {
        float pos[3], goal[3], nearest[3];
        navtest::CellCenter(BenchMap(), from[i] % 64, from[i] / 64, pos);
        navtest::CellCenter(BenchMap(), to[i] % 64, to[i] / 64, goal);
        dtCrowdHandle handle = -1;
        dtPolyRef ref = 0;
        if (!crowd->addAgent(handle, pos, &params))
            return nullptr;
        crowd->getNavMeshQuery()->findNearestPoly(goal, ext, &filter, &ref, nearest);
        if (ref == 0 || !crowd->requestMoveTarget(handle, ref, nearest))
            return nullptr;
    }
    // The path queue plans a share of the requests per update.
    for (int i = 0; i < 20; ++i)
        crowd->update(0.1f, scheduler);
    return crowd;
}

int MovingAgents(dtCrowd& crowd)
{
    int moving = 0;
    for (int i = 0; i < crowd.getAgentCapacity(); ++i)
    {
        const dtCrowdAgent* agent = crowd.getAgent(i);
        if (agent->active && agent->state == 1 && agent->corridor.getPathCount() > 0)
            ++moving;
    }
    return moving;
}

void CrowdUpdate(benchmark::State& state, JobScheduler* scheduler, int agentCount = kAgentCount)
{
    std::unique_ptr<dtCrowd> crowd = MakeCrowd(scheduler, agentCount);
    if (!crowd)
    {
        state.SkipWithError("the crowd could not be set up");
        return;
    }
    int updates = 0;
    for (auto _ : state)
    {
        crowd->update(0.1f, scheduler);
        // A fresh crowd every 40 updates, so the agents are still walking.
        if (++updates % 40 == 0)
        {
            state.PauseTiming();
            crowd = MakeCrowd(scheduler, agentCount);
            state.ResumeTiming();
        }
    }
}

void BM_CrowdUpdateInline(benchmark::State& state) { CrowdUpdate(state, nullptr); }

void BM_CrowdUpdateFourWorkers(benchmark::State& state)
{
    JobScheduler scheduler(4, 4);
    CrowdUpdate(state, &scheduler);
}

void BM_LargeCrowdUpdateInline(benchmark::State& state) { CrowdUpdate(state, nullptr, kLargeAgentCount); }

void BM_LargeCrowdUpdateFourWorkers(benchmark::State& state)
{
    JobScheduler scheduler(4, 4);
    CrowdUpdate(state, &scheduler, kLargeAgentCount);
}

BENCHMARK(BM_PathQueries)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrowdUpdateInline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrowdUpdateFourWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LargeCrowdUpdateInline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LargeCrowdUpdateFourWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every agent's state after 30 updates (from a crowd whose paths are
// planned), compared between the update inline and on workers: the
// positions, velocities, corners, neighbours, corridors and the states.
bool SameCrowdOnWorkers(int agentCount)
{
    JobScheduler scheduler(4, 4);
    std::unique_ptr<dtCrowd> alone = MakeCrowd(nullptr, agentCount);
    std::unique_ptr<dtCrowd> shared = MakeCrowd(&scheduler, agentCount);
    if (!alone || !shared)
    {
        std::printf("the crowd of %d agents could not be set up\n", agentCount);
        return false;
    }
    for (int step = 0; step < 30; ++step)
    {
        alone->update(0.1f, nullptr);
        shared->update(0.1f, &scheduler);
    }
    for (int i = 0; i < alone->getAgentCapacity(); ++i)
    {
        const dtCrowdAgent& a = *alone->getAgent(i);
        const dtCrowdAgent& b = *shared->getAgent(i);
        const bool same =
            a.active == b.active && a.state == b.state && a.ncorners == b.ncorners && a.nneis == b.nneis &&
            std::memcmp(a.npos, b.npos, sizeof(a.npos)) == 0 && std::memcmp(a.vel, b.vel, sizeof(a.vel)) == 0 &&
            std::memcmp(a.dvel, b.dvel, sizeof(a.dvel)) == 0 && std::memcmp(a.nvel, b.nvel, sizeof(a.nvel)) == 0 &&
            std::memcmp(a.cornerVerts, b.cornerVerts, sizeof(float) * 3 * static_cast<size_t>(a.ncorners)) == 0 &&
            std::memcmp(a.neis, b.neis, sizeof(dtCrowdNeighbour) * static_cast<size_t>(a.nneis)) == 0 &&
            a.corridor.getPathCount() == b.corridor.getPathCount() &&
            std::memcmp(a.corridor.getPath(), b.corridor.getPath(),
                        sizeof(dtPolyRef) * static_cast<size_t>(a.corridor.getPathCount())) == 0;
        if (!same)
        {
            std::printf("agent %d of %d differs between the update inline and on four workers\n", i, agentCount);
            return false;
        }
    }
    return true;
}

bool CheckResults()
{
    if (BenchMesh() == nullptr || BenchMesh()->getTileCount() != 64)
    {
        std::printf("the mesh of 64 tiles was not built\n");
        return false;
    }
    long long corners = 0;
    unsigned long long digest = 14695981039346656037ull;
    const int reached = RunSearches(BenchQuery(), corners, &digest);
    if (reached != kQueryCount)
    {
        std::printf("%d of %d searches reached their goal\n", reached, kQueryCount);
        return false;
    }
    if (digest != kPathDigest)
    {
        std::printf("the paths differ from the stored ones (digest %016llx, stored %016llx)\n", digest,
                    kPathDigest);
        return false;
    }
    for (const int agentCount : {kAgentCount, kLargeAgentCount})
    {
        std::unique_ptr<dtCrowd> crowd = MakeCrowd(nullptr, agentCount);
        if (!crowd || MovingAgents(*crowd) < agentCount * 9 / 10)
        {
            std::printf("the crowd of %d agents is not under way (%d moving)\n", agentCount,
                        crowd ? MovingAgents(*crowd) : 0);
            return false;
        }
        if (!SameCrowdOnWorkers(agentCount))
            return false;
    }
    return true;
}
}

int main(int argc, char** argv)
{
    // Budgets: a 60 Hz frame for the crowd step, ten frames for the searches.
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"1,000 path searches and straight paths, 64 tiles / budget",
          {"BM_PathQueries/real_time"},
          {"", "", 0.1667},
          1.0},
         {"Crowd update of 500 agents, inline / budget", {"BM_CrowdUpdateInline/real_time"}, {"", "", 0.01667}, 1.0},
         {"Crowd update of 500 agents, four workers / budget",
          {"BM_CrowdUpdateFourWorkers/real_time"},
          {"", "", 0.01667},
          1.0},
         {"crowd update, 4 workers / inline",
          {"BM_CrowdUpdateFourWorkers/real_time"},
          {"BM_CrowdUpdateInline/real_time"},
          0.0},
         {"crowd update of 1,500 agents, 4 workers / inline",
          {"BM_LargeCrowdUpdateFourWorkers/real_time"},
          {"BM_LargeCrowdUpdateInline/real_time"},
          0.0}},
        &CheckResults);
}
