// Read throughput of a serialized file of 10,000 objects (5,000 game
// objects with a transform each, written by the data builder): opening it
// through the player's serialized-file reader and reading every object,
// beside the reference, reading the same file's bytes raw into memory.
// Both report bytes per second; the reader's run also reports how many
// times the raw read its time is (vs_raw).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializedFile.h"
#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/ToolEngine.h"

namespace
{
constexpr int kGameObjectCount = 5000;

struct SampleFile
{
    SampleFile()
    {
        char pattern[] = "/tmp/vexel-bench-XXXXXX";
        folder = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        path = folder + "/level1";
        error = WriteGameObjectRowFile(path, kGameObjectCount);
        size = std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
    }
    ~SampleFile()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    ScopedToolEngine engine;
    std::string folder;
    std::string path;
    std::string error;
    size_t size = 0;
};

SampleFile& Sample()
{
    static SampleFile sample;
    return sample;
}

// Nanoseconds per raw read, measured by the reference for the ratio.
double gRawNanosecondsPerRead = 0;

void RawFileRead(benchmark::State& state)
{
    SampleFile& sample = Sample();
    if (!sample.error.empty())
    {
        state.SkipWithError(sample.error.c_str());
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        std::ifstream stream(sample.path, std::ios::binary);
        std::vector<char> bytes(sample.size);
        stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    gRawNanosecondsPerRead = elapsed.count() / double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sample.size));
}
BENCHMARK(RawFileRead)->Unit(benchmark::kMillisecond);

void SerializedFileReadAllObjects(benchmark::State& state)
{
    SampleFile& sample = Sample();
    if (!sample.error.empty())
    {
        state.SkipWithError(sample.error.c_str());
        return;
    }
    std::vector<Object*> objects;
    objects.reserve(2 * kGameObjectCount);
    // The ratio counts only the timed part of each iteration.
    std::chrono::duration<double, std::nano> elapsed(0);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        SerializedFile file;
        ResourceImageGroup images;
        if (!file.InitializeRead(sample.path, images, 7168, 2, 0))
        {
            state.SkipWithError("the reader refused the file");
            return;
        }
        for (const auto& entry : file.GetObjectTable())
        {
            Object* object = nullptr;
            bool typeTreeChanged = false;
            file.ReadObject(entry.first, 0, kCreateObjectDefault, false, nullptr, &typeTreeChanged, object);
            objects.push_back(object);
        }
        elapsed += std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        LockObjectCreation();
        for (Object* object : objects)
            delete_object_internal(object);
        UnlockObjectCreation();
        objects.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sample.size));
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * kGameObjectCount);
    if (gRawNanosecondsPerRead > 0)
        state.counters["vs_raw"] = elapsed.count() / double(state.iterations()) / gRawNanosecondsPerRead;
}
BENCHMARK(SerializedFileReadAllObjects)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
