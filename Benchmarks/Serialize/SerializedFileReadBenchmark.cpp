// Read throughput of a serialized file of 10,000 objects (5,000 game
// objects with a transform each, written by the data builder): opening it
// through the player's serialized-file reader and reading every object,
// against its peer, making the same objects through the class registry and
// setting their fields directly (names, the component list, local poses,
// parents), timed in the same iterations; the ratio is of the two sides'
// medians. Reading the file's bytes raw is timed beside them to show the
// share of the file system (vs_raw), not as a peer. Before timing, the
// objects read and the objects made must agree in classes, names, local
// positions and children.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Graphics/Transform.h"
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

// The file's objects made without the file: what reading them costs beyond
// making them. The names are at hand, as the reader has them in its buffer.
struct DirectObjects
{
    DirectObjects()
    {
        names.reserve(kGameObjectCount);
        names.push_back("Root");
        for (int i = 1; i < kGameObjectCount; ++i)
            names.push_back("Node " + std::to_string(i));
    }

    void Create(std::vector<Object*>& objects) const
    {
        Transform* root = nullptr;
        for (int i = 0; i < kGameObjectCount; ++i)
        {
            auto& gameObject = *static_cast<Vexel::GameObject*>(
                Object::Produce(Vexel::GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            auto& transform =
                *static_cast<Transform*>(Object::Produce(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            gameObject.SetName(names[i].c_str());
            gameObject.SetLayer(0);
            Vexel::GameObject::AddComponentInternal(gameObject, transform);
            transform.SetLocalPositionOnCompareWithoutNotification(Vector3f(float(i), 0, 0));
            transform.SetLocalRotationOnCompareWithoutNotification(Quaternionf(0, 0, 0, 1));
            transform.SetLocalScaleOnCompareWithoutNotification(Vector3f(1, 1, 1));
            if (root == nullptr)
                root = &transform;
            else
                transform.SetParent(root, Transform::kDisableTransformMessage);
            objects.push_back(&gameObject);
            objects.push_back(&transform);
        }
    }

    std::vector<std::string> names;
};

void DeleteObjects(std::vector<Object*>& objects)
{
    LockObjectCreation();
    for (Object* object : objects)
        delete_object_internal(object);
    UnlockObjectCreation();
    objects.clear();
}

// Reads every object of the file; false when the reader refused it.
bool ReadAll(const SampleFile& sample, std::vector<Object*>& objects)
{
    SerializedFile file;
    ResourceImageGroup images;
    if (!file.InitializeRead(sample.path, images, 7168, 2, 0))
        return false;
    for (const auto& entry : file.GetObjectTable())
    {
        Object* object = nullptr;
        bool typeTreeChanged = false;
        file.ReadObject(entry.first, 0, kCreateObjectDefault, false, nullptr, &typeTreeChanged, object);
        objects.push_back(object);
    }
    return true;
}

// What both sides must agree on, in an order of its own: each object's
// class, a game object's name, and a transform's local x and number of
// children.
typedef std::vector<std::tuple<int, std::string, float, int>> Summary;

Summary Summarize(const std::vector<Object*>& objects)
{
    Summary summary;
    for (const Object* object : objects)
    {
        if (object == nullptr)
        {
            summary.emplace_back(-1, "", 0.0f, 0);
            continue;
        }
        float x = 0.0f;
        int children = 0;
        if (object->GetClassID() == Transform::kClassID)
        {
            const Transform& transform = *static_cast<const Transform*>(object);
            x = transform.GetLocalPosition().x;
            children = transform.GetChildrenCount();
        }
        const bool named = object->GetClassID() == Vexel::GameObject::kClassID;
        summary.emplace_back(object->GetClassID(), named ? object->GetName() : "", x, children);
    }
    std::sort(summary.begin(), summary.end());
    return summary;
}

bool SameObjects()
{
    SampleFile& sample = Sample();
    if (!sample.error.empty())
    {
        std::printf("The sample file was not written: %s\n", sample.error.c_str());
        return false;
    }
    std::vector<Object*> objects;
    if (!ReadAll(sample, objects))
    {
        std::printf("The reader refused the sample file\n");
        return false;
    }
    const Summary read = Summarize(objects);
    DeleteObjects(objects);
    DirectObjects().Create(objects);
    const Summary made = Summarize(objects);
    DeleteObjects(objects);
    if (read.size() != size_t(2 * kGameObjectCount) || read != made)
    {
        std::printf("The file gave %zu objects and the direct creation %zu, or others\n", read.size(), made.size());
        return false;
    }
    return true;
}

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
    const DirectObjects direct;
    // The ratios count only the timed parts of each iteration.
    std::chrono::duration<double, std::nano> elapsed(0), directElapsed(0);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!ReadAll(sample, objects))
        {
            state.SkipWithError("the reader refused the file");
            return;
        }
        elapsed += std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        const size_t readCount = objects.size();
        DeleteObjects(objects);
        const auto directStart = std::chrono::steady_clock::now();
        direct.Create(objects);
        directElapsed += std::chrono::steady_clock::now() - directStart;
        if (objects.size() != readCount)
        {
            state.SkipWithError("the reference made another number of objects than the file holds");
            return;
        }
        DeleteObjects(objects);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sample.size));
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * kGameObjectCount);
    if (gRawNanosecondsPerRead > 0)
        state.counters["vs_raw"] = elapsed.count() / double(state.iterations()) / gRawNanosecondsPerRead;
    state.counters["vs_direct"] = elapsed / directElapsed;
    // The two sides' times per iteration, for the ratio of their medians.
    state.counters["read_ms"] = elapsed.count() * 1e-6 / double(state.iterations());
    state.counters["direct_ms"] = directElapsed.count() * 1e-6 / double(state.iterations());
    state.counters["ns_per_object"] = elapsed.count() / double(state.iterations() * 2 * kGameObjectCount);
}
BENCHMARK(SerializedFileReadAllObjects)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Reading 10,000 serialized objects / making them directly",
          {"SerializedFileReadAllObjects", "read_ms"},
          {"SerializedFileReadAllObjects", "direct_ms"}}},
        SameObjects);
}
