// The occlusion kit's query on damaged data against the same query on the
// clean data it was made from (the reference): two rooms joined by one
// doorway, once with its one gate and once with 3,000 gates of their own
// ids through the same doorway, the camera in the near room looking at
// it. Whatever the data, a query's work is bounded: the flood costs a
// bounded multiple of the clean query (it ends in no answer, and the
// camera culls by its frustum alone).
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"

namespace
{
using namespace OcclusionKit;

Vector3 V(float x, float y, float z)
{
    Vector3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

AABB Box(const Vector3& min, const Vector3& max)
{
    AABB box;
    box.min = min;
    box.max = max;
    return box;
}

// Room A (z 0 to 10), room B (z -10 to 0), a doorway from -1 to 1 in x and
// y at z 0 with the given number of gates, and 64 objects in each room.
std::vector<uint8_t> Rooms(int gates)
{
    TomeBuilder builder;
    builder.addCell(Box(V(-5, -5, 0), V(5, 5, 10)));
    builder.addCell(Box(V(-5, -5, -10), V(5, 5, 0)));
    const Vector3 doorway[4] = {V(-1, -1, 0), V(1, -1, 0), V(1, 1, 0), V(-1, 1, 0)};
    for (int g = 0; g < gates; ++g)
        builder.addGate(1000 + uint32_t(g), 0, 1, doorway);
    for (int i = 0; i < 128; ++i)
    {
        const float x = float(i % 8) - 4.0f, y = float(i / 8 % 8) - 4.0f, z = i < 64 ? 5.0f : -5.0f;
        builder.addObject(uint32_t(i), Box(V(x, y, z), V(x + 0.5f, y + 0.5f, z + 0.5f)));
    }
    return builder.build();
}

// At (0, 0, 8) looking down -z, 60 degrees, square.
CameraTransform Camera()
{
    const float n = 0.5f, f = 50.0f, cot = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    float clip[16] = {};
    clip[0] = clip[5] = cot;
    clip[10] = (f + n) / (n - f);
    clip[11] = -1.0f;
    clip[14] = 2.0f * f * n / (n - f) - 8.0f * clip[10];
    clip[15] = 8.0f;
    CameraTransform camera;
    camera.set(clip, V(0, 0, 8));
    return camera;
}

void Query(benchmark::State& state, int gates, QueryExt::ErrorCode expected)
{
    const std::vector<uint8_t> bytes = Rooms(gates);
    const Tome* tome = TomeLoader::loadFromBuffer(bytes.data(), bytes.size());
    if (tome == nullptr)
    {
        state.SkipWithError("the rooms' data does not load");
        return;
    }
    std::vector<int> objectStore(size_t(tome->getObjectCount())), clusterStore(size_t(tome->getClusterCount()));
    IndexList objects(objectStore.data(), tome->getObjectCount());
    IndexList clusters(clusterStore.data(), tome->getClusterCount());
    OcclusionBuffer buffer;
    Visibility visibility(&objects, &buffer, &clusters);
    const QueryExt query(tome);
    const CameraTransform camera = Camera();
    for (auto _ : state)
    {
        const QueryExt::ErrorCode code =
            query.queryPortalVisibility(QueryExt::QUERYFLAG_PORTAL_CULLING, visibility, camera, 0.0f, -1.0f);
        if (code != expected)
        {
            state.SkipWithError("the query did not answer as expected");
            break;
        }
        benchmark::DoNotOptimize(objects.getSize());
    }
    TomeLoader::freeTome(tome);
}

void QueryThroughOneDoorway(benchmark::State& state) { Query(state, 1, QueryExt::ERROR_OK); }
BENCHMARK(QueryThroughOneDoorway);

void QueryThroughAFloodOf3000Gates(benchmark::State& state) { Query(state, 3000, QueryExt::ERROR_WORK_LIMIT); }
BENCHMARK(QueryThroughAFloodOf3000Gates);
}  // namespace

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(argc, argv,
                                       {{"Occlusion query, 3,000 gates / one gate",
                                         {"QueryThroughAFloodOf3000Gates"},
                                         {"QueryThroughOneDoorway"},
                                         100.0}});
}
