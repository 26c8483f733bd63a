// Resolving persistent pointers through the object table, for ids that are
// present (hit) and ids of destroyed objects (miss), against a plain
// std::unordered_map<int, Object*> lookup of the same ids (the reference).
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <unordered_map>
#include <vector>

#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Containers/ConstantString.h"

namespace
{
struct World
{
    std::vector<int> liveIDs;
    std::vector<int> deadIDs;
    std::unordered_map<int, Object*> reference;

    explicit World(int count)
    {
        ConstantStringManager::StaticInitialize();
        EventManager::StaticInitialize();
        BaseObjectManager::StaticInitialize();
        RegisterAllClasses();
        Object::InitializeAllClasses();
        for (int i = 0; i < count; ++i)
        {
            Object* live = Object::Produce(EditorExtension::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
            Object* dead = Object::Produce(EditorExtension::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
            liveIDs.push_back(live->GetInstanceID());
            deadIDs.push_back(dead->GetInstanceID());
            reference[live->GetInstanceID()] = live;
            DestroySingleObject(dead);
        }
    }
    ~World()
    {
        for (int id : liveIDs)
            DestroySingleObject(Object::IDToPointerNoThreadCheck(id));
        Object::CleanupAllClasses();
        BaseObjectManager::StaticDestroy();
        EventManager::StaticDestroy();
        ConstantStringManager::StaticCleanup();
    }
};

const std::vector<int>& IDs(const World& world, bool hit) { return hit ? world.liveIDs : world.deadIDs; }

void ResolvePPtr(benchmark::State& state)
{
    World world(static_cast<int>(state.range(0)));
    const std::vector<int>& ids = IDs(world, state.range(1) != 0);
    for (auto _ : state)
        for (int id : ids)
            benchmark::DoNotOptimize(static_cast<EditorExtension*>(PPtr<EditorExtension>(id)));
    state.SetItemsProcessed(state.iterations() * ids.size());
}

void ReferenceUnorderedMap(benchmark::State& state)
{
    World world(static_cast<int>(state.range(0)));
    const std::vector<int>& ids = IDs(world, state.range(1) != 0);
    for (auto _ : state)
        for (int id : ids)
        {
            std::unordered_map<int, Object*>::const_iterator it = world.reference.find(id);
            benchmark::DoNotOptimize(it == world.reference.end() ? nullptr : it->second);
        }
    state.SetItemsProcessed(state.iterations() * ids.size());
}

// Arguments: object count, 1 for hits / 0 for misses.
BENCHMARK(ResolvePPtr)->ArgsProduct({{1000, 50000}, {1, 0}});
BENCHMARK(ReferenceUnorderedMap)->ArgsProduct({{1000, 50000}, {1, 0}});
}  // namespace

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Resolving 1,000 persistent pointers (1), engine / unordered_map", {"ResolvePPtr/1000/1"}, {"ReferenceUnorderedMap/1000/1"}},
         {"Resolving 1,000 persistent pointers (0), engine / unordered_map", {"ResolvePPtr/1000/0"}, {"ReferenceUnorderedMap/1000/0"}},
         {"Resolving 50,000 persistent pointers (1), engine / unordered_map", {"ResolvePPtr/50000/1"}, {"ReferenceUnorderedMap/50000/1"}},
         {"Resolving 50,000 persistent pointers (0), engine / unordered_map", {"ResolvePPtr/50000/0"}, {"ReferenceUnorderedMap/50000/0"}}});
}
