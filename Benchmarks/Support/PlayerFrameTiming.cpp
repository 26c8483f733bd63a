// Timing a frame of the running player in its stages (see
// PlayerFrameTiming.h).
#include "Benchmarks/Support/PlayerFrameTiming.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/VexelAppController.h"
#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"
#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/ToolEngine.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/VexelEngine/GameObject.h"

namespace PlayerFrameScripts
{
// Empty except while RunPlayerOverDataFolder runs the player: it is filled before the run and
// cleared after it.
std::function<void(int frame)> gFrame;

void PlayerFrameDriver::Start()
{
    // Keeping the object across scene loads also keeps m_Frame, so the numbering does not restart
    // at 1 in a new scene.
    VexelEngine::Object::DontDestroyOnLoad(vx::RefCast<VexelEngine::Object>(get_gameObject()));
}

void PlayerFrameDriver::Update()
{
    // The count advances only when a callback is set, and it is raised before the call, so the
    // first callback receives 1.
    if (gFrame)
        gFrame(++m_Frame);
}

// The class, namespace and assembly here must match the entries of kDriver, which name this script
// in the data folder's first scene.
VX_REGISTER_CLASS(PlayerFrameDriver, "Benchmarks", "PlayerFrameBenchmarks.dll")
{
    VX_METHOD(Start);
    VX_METHOD(Update);
}
}  // namespace PlayerFrameScripts

namespace playerframe
{
double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int64_t DeviceDrawCalls()
{
    // Without a device each reading is 0, so a difference of two is 0 as well, and
    // SetRenderCounters turns a total of 0 into an error.
    return IsGfxDevice() ? GetGfxDevice().GetFrameStats().GetDrawStats().calls : 0;
}

double TimeAnimationPass()
{
    const auto start = std::chrono::steady_clock::now();
    if (gPlayerLoopCallbacks.LegacyAnimationUpdate != nullptr)
        gPlayerLoopCallbacks.LegacyAnimationUpdate();
    return Seconds(start);
}

RenderTimes TimeRender()
{
    RenderTimes times;
    PlayerLoopGfxDevice* device = GetPlayerLoopGfxDevice();
    const PlayerLoopServices& services = GetPlayerLoopServices();
    // The update half's last steps come before the drawing step, as in
    // the loop.
    auto start = std::chrono::steady_clock::now();
    for (void (*update)() : {services.BeginUpdateAllParticleSystems, services.UpdateAllLegacyParticleSystems,
                             services.EndUpdateAllParticleSystems})
        if (update != nullptr)
            update();
    times.skinning = Seconds(start);

    start = std::chrono::steady_clock::now();
    Vexel::Scene& scene = Vexel::GetScene();
    scene.NotifyInvisible();
    RenderManager::UpdateAllRenderers();
    times.culling = Seconds(start);

    start = std::chrono::steady_clock::now();
    if (services.UpdateAllSkinnedMeshes != nullptr)
        services.UpdateAllSkinnedMeshes();
    // Added rather than assigned, since skinning already holds the particle systems' time from the
    // first step.
    times.skinning += Seconds(start);

    const int64_t drawsBefore = DeviceDrawCalls();
    start = std::chrono::steady_clock::now();
    if (device != nullptr && !device->IsInsideFrame())
        device->BeginFrame();
    if (services.RenderOffscreenCameras != nullptr)
        services.RenderOffscreenCameras();
    // Assigned here to begin the stage; the cameras below and the overlay pass add to it.
    times.drawing = Seconds(start);
    RenderManager& manager = GetRenderManager();
    for (const PPtr<Camera>& entry : manager.GetOnscreenCameras())
    {
        // The entry can resolve to null. Skipping such a camera, or a disabled one, before
        // BeginCameraRender keeps the begin and end calls paired.
        Camera* camera = entry;
        if (camera == nullptr || !camera->GetEnabled())
            continue;
        // BeginCameraRender and EndCameraRender run outside both clocks, so their cost is in no
        // stage and Sum() comes out a little below the elapsed time of the whole call.
        scene.BeginCameraRender();
        start = std::chrono::steady_clock::now();
        // Fresh results for each camera: Cull fills them and Render below draws from the same
        // object, so the two calls cannot be swapped.
        CullResults results;
        camera->Cull(results);
        times.culling += Seconds(start);
        start = std::chrono::steady_clock::now();
        camera->Render(results, kRenderFlagSetTarget);
        times.drawing += Seconds(start);
        scene.EndCameraRender();
    }
    start = std::chrono::steady_clock::now();
    manager.EndCameraPass();
    if (gPlayerLoopCallbacks.CanvasManagerRenderOverlays != nullptr)
        gPlayerLoopCallbacks.CanvasManagerRenderOverlays();
    times.drawing += Seconds(start);

    // A second mark inside the span that drawsBefore opened, so the GUI's draws are part of draws.
    // With readings of 100 at drawsBefore, 140 here and 150 after the GUI pass, draws is 50 and
    // guiDraws 10.
    const int64_t guiDrawsBefore = DeviceDrawCalls();
    start = std::chrono::steady_clock::now();
    if (services.RepaintGUI != nullptr)
        services.RepaintGUI();
    times.gui = Seconds(start);
    // Read before the device frame ends, because the device's count is cleared between frames.
    times.draws = DeviceDrawCalls() - drawsBefore;
    times.guiDraws = DeviceDrawCalls() - guiDrawsBefore;

    start = std::chrono::steady_clock::now();
    if (device != nullptr)
    {
        device->EndFrame();
        device->PresentFrame();
    }
    times.present = Seconds(start);

    start = std::chrono::steady_clock::now();
    // glFinish blocks until the queued GL commands are complete. It has its own clock, so that
    // wait is not charged to the present.
    gGL.glFinish();
    times.raster = Seconds(start);
    scene.ClearIntermediateRenderers();
    return times;
}

RenderTimes& RenderTimes::operator+=(const RenderTimes& other)
{
    skinning += other.skinning;
    culling += other.culling;
    drawing += other.drawing;
    gui += other.gui;
    present += other.present;
    raster += other.raster;
    draws += other.draws;
    guiDraws += other.guiDraws;
    return *this;
}

void SetRenderCounters(benchmark::State& state, const RenderTimes& total)
{
    // Turns a total in seconds into mean milliseconds: 0.6 s over 30 iterations gives 20. It
    // divides by the iteration count, so call it after the benchmark's loop has run.
    const double milliseconds = 1e3 / double(state.iterations());
    state.counters["skinning_ms"] = total.skinning * milliseconds;
    state.counters["culling_ms"] = total.culling * milliseconds;
    state.counters["drawing_ms"] = total.drawing * milliseconds;
    state.counters["gui_ms"] = total.gui * milliseconds;
    state.counters["present_ms"] = total.present * milliseconds;
    state.counters["raster_ms"] = total.raster * milliseconds;
    state.counters["draws"] = double(total.draws) / double(state.iterations());
    state.counters["gui_draws"] = double(total.guiDraws) / double(state.iterations());
    // One draw in the whole repetition is enough to pass. The error also makes RunBenchmarks
    // return 1.
    if (total.draws == 0)
        state.SkipWithError("the frames drew nothing on the device");
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    // Sorts the function's own copy, so the caller's frames keep their order.
    std::sort(values.begin(), values.end());
    // Always picks an existing sample, never an average: the 50th of 4 values has rank 2, the
    // lower of the two middle ones, and of 5 values rank 3.
    const double rank = std::ceil(p / 100.0 * double(values.size()));
    // A rank below 1 (p of 0) is caught before the subtraction, which would wrap around in size_t;
    // the upper bound keeps the index on the last value.
    const size_t index = rank < 1.0 ? 0 : std::min(values.size() - 1, size_t(rank) - 1);
    return values[index];
}

void SetFrameCounters(benchmark::State& state, const std::vector<double>& frames)
{
    double total = 0.0;
    for (double frame : frames)
        total += frame;
    const double p90 = Percentile(frames, 90.0);
    state.counters["frame_p50_ms"] = Percentile(frames, 50.0) * 1e3;
    state.counters["frame_p90_ms"] = p90 * 1e3;
    state.counters["frame_p90_s"] = p90;
    // Frames over their summed time, so slow frames weigh in: 20, 20 and 60 ms give 30 fps
    // although the median is 20 ms. No frames, or only zero times, give 0 instead of a division by
    // zero.
    state.counters["fps"] = total > 0.0 ? double(frames.size()) / total : 0.0;
}

void ReplaySampledFrames(benchmark::State& state, const std::vector<double>& samples, size_t first, size_t needed,
                         const char* missing)
{
    std::vector<double> frames;
    for (auto _ : state)
    {
        // The frames gathered so far serve as the iteration number: with first at 30, the third
        // iteration reads sample 32.
        const size_t next = first + frames.size();
        frames.push_back(next < samples.size() ? samples[next] : 0.0);
        // Google Benchmark uses this time only for a benchmark registered with UseManualTime.
        state.SetIterationTime(frames.back());
    }
    SetFrameCounters(state, frames);
    // needed is compared with all samples, those before first included: skipping 30 and replaying
    // 150 takes a needed of 180.
    if (samples.size() < needed)
        state.SkipWithError(missing);
}

std::vector<vexel::bench::MedianValue> StageMedians(const char* run, const std::vector<Stage>& stages)
{
    std::vector<vexel::bench::MedianValue> medians;
    for (const Stage& stage : stages)
        medians.push_back({stage.label, {run, stage.counter}, stage.unit});
    // The counter names here must stay the same as those SetFrameCounters sets.
    medians.push_back({"Frame, median", {run, "frame_p50_ms"}, "ms"});
    medians.push_back({"Frame, 90th percentile", {run, "frame_p90_ms"}, "ms"});
    medians.push_back({"Frames per second", {run, "fps"}, "fps"});
    return medians;
}

std::vector<vexel::bench::MedianRatio> FrameBudgets(const char* run, const std::string& label)
{
    const vexel::bench::Measure budget("", "", kFrameBudgetSeconds);
    // An empty counter selects the benchmark's time per iteration, which for replayed frames is
    // their mean. A 90th percentile of 0.040 s gives a ratio of 1.2, over the goal of 1.
    return {{label + ", 90th-percentile frame / 33.3 ms of 30 frames a second", {run, "frame_p90_s"}, budget, 1.0},
            {label + ", mean frame / 33.3 ms of 30 frames a second", {run, ""}, budget, 1.0}};
}

bool DisplayForWindow(const char* program)
{
    // Either variable is enough, and one set to an empty string counts as missing. No connection
    // to the display is tried.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* display = std::getenv(name); display != nullptr && display[0] != '\0')
            return true;
    std::fprintf(stderr, "no display: run it on one, or under a virtual one (xvfb-run -a -s \"-screen 0 "
                         "1280x800x24\" %s)\n",
                 program);
    return false;
}

std::optional<int> RunPlayerOverDataFolder(const char* folderPattern, long frames, int width, int height,
                                           const std::function<void(int frame)>& frame, bool window,
                                           std::string* host)
{
    std::string pattern = folderPattern;
    // mkdtemp writes the chosen name over the X's in place, hence the writable copy of
    // folderPattern.
    if (mkdtemp(pattern.data()) == nullptr)
    {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return std::nullopt;
    }
    const std::string folder = pattern;
    const std::string data = folder + "/data", prefs = folder + "/prefs";
    std::filesystem::create_directories(prefs);
    // The game's preferences stay in the run's own folder.
    setenv("VEXEL_PERSISTENT_DATA_PATH", prefs.c_str(), 1);
    std::string error;
    {
        // The block ends the tool engine's life before RuntimeInitialize starts the runtime for
        // the player.
        ScopedToolEngine engine;
        error = WriteDataFolder(data, {{kDriver[0], kDriver[1], kDriver[2], kDriver[3]}});
    }
    // Stays empty unless RunPlayer is reached, which is how the caller tells a run that never
    // began from one with a non-zero exit code.
    std::optional<int> exitCode;
    if (!error.empty())
        std::fprintf(stderr, "the data folder was not written: %s\n", error.c_str());
    RuntimeInitialize();
    InstallEngineAreas();
    // Set before RunPlayer, since the driver's Update calls it from inside the player's loop.
    PlayerFrameScripts::gFrame = frame;
    if (error.empty())
    {
        // What the player's process entry reads of the system before its
        // run: the device it emulates picks its OpenGL ES version.
        InitSystemVersionFlags();
        PlayerRunOptions options;
        options.dataFolder = data;
        options.batchMode = !window;
        options.mute = true;
        options.frames = frames;
        options.screenWidth = width;
        options.screenHeight = height;
        PlayerRunResult result;
        exitCode = RunPlayer(options, data, &result);
        if (host != nullptr)
            *host = result.host;
    }
    // Dropped once the player has returned, so that nothing the caller's callback captured is held
    // or reached after this call.
    PlayerFrameScripts::gFrame = nullptr;
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, so the exit code is still
    // returned.
    std::filesystem::remove_all(folder, ignored);
    return exitCode;
}
}  // namespace playerframe
