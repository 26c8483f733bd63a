// Loading a level of 1,000, 10,000 and 100,000 objects (half game objects,
// half their transforms, every node a child of one root, written by the
// data builder) the way the player does: the preload manager reads the file
// on the loading thread while the main thread runs player frames, each
// integrating loaded objects within its time budget; loading the level
// again unloads the one before, so each load pays for that too (a first,
// untimed load in each player leaves a level of the size to unload, on
// both sides). Reports
// the wall time of a load and the frames it took (load_ms, frames) and the
// time per object (us_per_object), and prints the growth: the time per
// object at 10,000 and 100,000 objects over that at 1,000. A loading path
// that grows linearly keeps these near 1. With the fixed cost of a load
// taken out, the marginal growth compares the time each object of the
// 90,000 from 10,000 to 100,000 adds with the time each of the 9,000 from
// 1,000 to 10,000 adds. The reference creates the same level directly in
// the same running player (each node named, placed under the root and
// activated, the level made before destroyed first), as the load leaves it.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"
#include "Benchmarks/Support/SteadyRepetitions.h"

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/SceneObjects.h"
#include "Tools/DataBuilder/ToolEngine.h"

namespace
{
// A load that has not finished after this many frames is reported as stuck.
constexpr int kMaxFrames = 1000000;

// A data folder whose "level1" is the large level, and the player started
// on it with its first scene loaded.
struct RunningPlayer
{
    explicit RunningPlayer(int gameObjectCount)
    {
        char pattern[] = "/tmp/vexel-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
        {
            error = "cannot create a temporary folder";
            return;
        }
        // The application folder's "Data", where the engine finds the
        // built-in resources.
        application = pattern;
        folder = application + "/Data";
        std::error_code failure;
        if (!std::filesystem::create_directory(folder, failure))
            error = "cannot create the data folder";
        if (error.empty())
        {
            ScopedToolEngine engine;
            error = WriteDataFolder(folder);
            if (error.empty())
                error = WriteGameObjectRowFile(folder + "/level1", gameObjectCount);
        }
        RuntimeInitialize();
        InstallEngineAreas();
        if (error.empty() && !(PlayerInitEngineNoGraphics(folder, application) && PlayerInitEngineGraphics(true)))
            error = "the player refused the data folder";
        if (error.empty())
            PlayerLoadFirstLevel();
    }
    ~RunningPlayer()
    {
        if (GetPersistentManagerPtr() != nullptr)
            PlayerCleanup(true, true);
        RuntimeCleanup();
        std::error_code ignored;
        std::filesystem::remove_all(application, ignored);
    }

    std::string application;
    std::string folder;
    std::string error;
};

// Empty when the loaded level is the row the data builder wrote: a root
// with every other node as its child, in the order written.
std::string CheckLoadedRow(int gameObjectCount)
{
    Transform* root = FindActiveTransformWithPath("/Root");
    if (root == nullptr)
        return "the loaded level has no root";
    if (root->GetChildrenCount() != gameObjectCount - 1)
        return "the root has " + std::to_string(root->GetChildrenCount()) + " children, not " +
               std::to_string(gameObjectCount - 1);
    for (int i = 0; i < root->GetChildrenCount(); ++i)
    {
        Transform* child = root->GetChild(i);
        if (child == nullptr || child->GetParent() != root || child->GetLocalPosition().x != float(i + 1))
            return "child " + std::to_string(i) + " of the root is not the node written there";
    }
    return std::string();
}

// Argument: the objects of the level (game objects and transforms).
void LoadLevelOnLoadingThread(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const int gameObjects = objects / 2;
    RunningPlayer player(gameObjects);
    if (!player.error.empty())
    {
        state.SkipWithError(player.error.c_str());
        return;
    }
    // The frames the load took, or -1 when it did not finish.
    const auto load = [] {
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
            "level1", "sharedassets2.assets", 2, PreloadLevelOperation::kLoadingModeLevel, false);
        int frame = 0;
        while (!operation->IsDone() && frame < kMaxFrames)
        {
            PlayerLoop(true, false, nullptr);
            ++frame;
        }
        const bool done = operation->IsDone();
        operation->Release();
        return done ? frame : -1;
    };
    // The first load grows the heap and the tables to the level's size; it
    // is not timed, so that every timed load unloads a level of its size.
    if (load() < 0)
    {
        state.SkipWithError("the load did not finish");
        return;
    }
    std::chrono::duration<double, std::milli> elapsed(0);
    int frames = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const int frame = load();
        if (frame < 0)
        {
            state.SkipWithError("the load did not finish");
            return;
        }
        elapsed += std::chrono::steady_clock::now() - start;
        frames += frame;
    }
    const std::string problem = CheckLoadedRow(gameObjects);
    if (!problem.empty())
    {
        state.SkipWithError(problem.c_str());
        return;
    }
    const double iterations = double(state.iterations());
    state.counters["load_ms"] = elapsed.count() / iterations;
    state.counters["frames"] = double(frames) / iterations;
    state.counters["us_per_object"] = elapsed.count() * 1e3 / iterations / double(objects);
    state.SetItemsProcessed(int64_t(state.iterations()) * objects);
}
// The smaller levels load more often in a run, so that a run of each size
// lasts about as long and a short stall of the machine weighs about alike
// on each size's time per load.
constexpr int LoadsPerRun(int objects)
{
    return objects == 1000 ? 40 : objects == 10000 ? 10 : 5;
}
BENCHMARK(LoadLevelOnLoadingThread)
    ->ArgName("objects")
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(LoadsPerRun(1000));
BENCHMARK(LoadLevelOnLoadingThread)
    ->ArgName("objects")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(LoadsPerRun(10000));
BENCHMARK(LoadLevelOnLoadingThread)
    ->ArgName("objects")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(LoadsPerRun(100000));

// Argument: the objects of the level (game objects and transforms).
void CreateLevelDirectly(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const int gameObjects = objects / 2;
    RunningPlayer player(gameObjects);
    if (!player.error.empty())
    {
        state.SkipWithError(player.error.c_str());
        return;
    }
    // The first scene's row goes first, as the first load unloads it.
    Object* previous = FindActiveTransformWithPath("/Root") != nullptr
                           ? &FindActiveTransformWithPath("/Root")->GetGameObject()
                           : nullptr;
    const auto create = [&previous, gameObjects] {
        if (previous != nullptr)
            Vexel::DestroyObjectHighLevel(previous);
        Vexel::GameObject& root = CreateSceneNode("Root", nullptr);
        Transform& parent = TransformOf(root);
        for (int i = 1; i < gameObjects; ++i)
            CreateSceneNode("Node " + std::to_string(i), &parent,
                            {Vector3f(float(i), 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1)});
        previous = &root;
    };
    // Untimed, as the first load is.
    create();
    std::chrono::duration<double, std::milli> elapsed(0);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        create();
        elapsed += std::chrono::steady_clock::now() - start;
    }
    const std::string problem = CheckLoadedRow(gameObjects);
    if (!problem.empty())
    {
        state.SkipWithError(problem.c_str());
        return;
    }
    const double iterations = double(state.iterations());
    state.counters["load_ms"] = elapsed.count() / iterations;
    state.counters["us_per_object"] = elapsed.count() * 1e3 / iterations / double(objects);
    state.SetItemsProcessed(int64_t(state.iterations()) * objects);
}
BENCHMARK(CreateLevelDirectly)->ArgName("objects")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The run of the size, named as registered above.
std::string LoadRun(const char* size)
{
    return std::string("LoadLevelOnLoadingThread/objects:") + size +
           "/iterations:" + std::to_string(LoadsPerRun(std::atoi(size)));
}

vexel::bench::MedianRatio Growth(const char* size, double goal)
{
    return {std::string("Loading, time per object at ") + size + " objects / at 1,000",
            {LoadRun(size), "us_per_object"},
            {LoadRun("1000"), "us_per_object"},
            goal};
}
}

int main(int argc, char** argv)
{
    using vexel::bench::Difference;
    using vexel::bench::Measure;
    // The sizes' repetitions interleaved: a slow spell of the machine falls
    // on all of them alike rather than on one size's runs. Nine of each:
    // the marginal growth is a ratio of two differences of medians, which
    // a single slow repetition moves far more than a plain ratio; with
    // five it swung from 0.86 to 1.25 between runs on a shared machine,
    // with nine from 0.91 to 1.06.
    return vexel::bench::RunInterleavedBenchmarks(
        argc, argv,
        {Growth("10000", 0.0),
         Growth("100000", 1.5),
         {"Loading, marginal time per object 10,000 -> 100,000 / 1,000 -> 10,000",
          Difference(Measure(LoadRun("100000"), "load_ms"), Measure(LoadRun("10000"), "load_ms"), 90000.0),
          Difference(Measure(LoadRun("10000"), "load_ms"), Measure(LoadRun("1000"), "load_ms"), 9000.0), 1.15},
         {"Loading 100,000 objects / creating them directly",
          {LoadRun("100000"), "load_ms"},
          {"CreateLevelDirectly/objects:100000/iterations:5", "load_ms"},
          1.2}},
        nullptr, vexel::bench::kSteadyRepetitions);
}
