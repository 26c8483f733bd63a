// Per data-folder shader: the text parsed and built into its run-time shader
// for an OpenGL ES 3 device (states, program variants with their GLSL
// compiled by the driver, passes), against the reference of parsing the
// same text into its records alone. Each iteration times one of each back
// to back; the counters give the fastest of each and "ratio", build over
// parse. The argument is the shader's index; the label its file.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/IntShader.h"
#include "External/facetry/Library/ParseDriver.h"
#include "External/facetry/Library/ShaderErrors.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLES/GLESTestContext.h"
#include "Tests/Support/GLESShell/TestShellGLES.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"

namespace
{
// The device the built programs belong to, made once for the run.
struct DeviceOnContext
{
    DeviceOnContext() : context(3)
    {
        if (!context.IsValid())
            return;
        testshell::Reset();
        testshell::SetSelectedGLESVersion(3);
        gGraphicsCaps = GraphicsCaps();
        device = CreateRealGfxDevice(kGfxRendererOpenGLES30, true);
        SetGfxDevice(device);
        Facetry::InitFacetry();
    }
    GLESTestContext context;
    GfxDevice* device = nullptr;
};

DeviceOnContext& Device()
{
    static DeviceOnContext* device = new DeviceOnContext();
    return *device;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BuildOverParse(benchmark::State& state)
{
    if (Device().device == nullptr)
    {
        state.SkipWithError("no OpenGL ES 3 context");
        return;
    }
    const DataFolderShader& source = kDataFolderShaders[state.range(0)];
    const std::string text = source.text;
    const int length = static_cast<int>(text.size());
    state.SetLabel(source.path);
    double bestParse = 1e30, bestBuild = 1e30;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        {
            ShaderErrors errors;
            Facetry::ParserShader* parsed = Facetry::PreParseShader(text.data(), length, kGfxRendererOpenGLES30, errors);
            benchmark::DoNotOptimize(parsed);
            Facetry::DestroyParserShader(parsed);
        }
        const double parse = Seconds(start);

        start = std::chrono::steady_clock::now();
        {
            ShaderErrors errors;
            std::vector<PPtr<Shader>> dependencies;
            Facetry::ParserShader* parsed = nullptr;
            Facetry::IntShader* runtime = Facetry::ParseShader(text.data(), length, dependencies, false, parsed,
                                                               errors, kGfxRendererOpenGLES30, nullptr);
            if (runtime == nullptr)
                state.SkipWithError("the shader did not build");
            benchmark::DoNotOptimize(runtime);
            delete runtime;
            Facetry::DestroyParserShader(parsed);
        }
        const double build = Seconds(start);
        state.SetIterationTime(build);
        bestParse = std::min(bestParse, parse);
        bestBuild = std::min(bestBuild, build);
    }
    state.counters["parse_us"] = bestParse * 1e6;
    state.counters["build_us"] = bestBuild * 1e6;
    state.counters["ratio"] = bestBuild / bestParse;
}
}  // namespace

BENCHMARK(BM_BuildOverParse)
    ->DenseRange(0, static_cast<int>(kDataFolderShaderCount) - 1)
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return vexel::bench::RunBenchmarks(argc, argv, {}); }
