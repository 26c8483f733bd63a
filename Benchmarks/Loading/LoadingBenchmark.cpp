// Loading a level of 10,000 objects (5,000 game objects with a transform
// each, written by the data builder) the way the player does: the preload
// manager reads the file on the loading thread while the main thread runs
// player frames, each integrating loaded objects within its time budget.
// Reports the wall time of the load and the frames it took (load_ms,
// frames); both are also printed once.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/ToolEngine.h"

namespace
{
constexpr int kGameObjectCount = 5000;
// A load that has not finished after this many frames is reported as stuck.
constexpr int kMaxFrames = 100000;

// A data folder whose "level1" is the large level, and the player started
// on it with its first scene loaded.
struct RunningPlayer
{
    RunningPlayer()
    {
        char pattern[] = "/tmp/vexel-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
        {
            error = "cannot create a temporary folder";
            return;
        }
        folder = pattern;
        {
            ScopedToolEngine engine;
            error = WriteDataFolder(folder);
            if (error.empty())
                error = WriteGameObjectRowFile(folder + "/level1", kGameObjectCount);
        }
        RuntimeInitialize();
        InstallEngineAreas();
        if (error.empty() && !(PlayerInitEngineNoGraphics(folder, folder) && PlayerInitEngineGraphics(true)))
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
        std::filesystem::remove_all(folder, ignored);
    }

    std::string folder;
    std::string error;
};

void LoadLevelOnLoadingThread(benchmark::State& state)
{
    RunningPlayer player;
    if (!player.error.empty())
    {
        state.SkipWithError(player.error.c_str());
        return;
    }
    std::chrono::duration<double, std::milli> elapsed(0);
    int frames = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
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
        if (!done)
        {
            state.SkipWithError("the load did not finish");
            return;
        }
        elapsed += std::chrono::steady_clock::now() - start;
        frames += frame;
    }
    const double iterations = double(state.iterations());
    state.counters["load_ms"] = elapsed.count() / iterations;
    state.counters["frames"] = double(frames) / iterations;
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * kGameObjectCount);
    static bool printed = false;
    if (!printed)
    {
        printed = true;
        printf("Loading %d objects: %.2f ms over %.1f frames on average\n", 2 * kGameObjectCount,
               elapsed.count() / iterations, double(frames) / iterations);
    }
}
BENCHMARK(LoadLevelOnLoadingThread)->Unit(benchmark::kMillisecond)->Iterations(5);
}

int main(int argc, char** argv) { return vexel::bench::RunBenchmarks(argc, argv, {}); }
