// Timing a frame of the running player in its stages, as the player's loop
// runs them: the animation pass, then every on-screen camera's culling and
// drawing inside a device frame, the GUI pass, the present, and the wait
// for the rasteriser to finish what the frame queued. The frame benchmarks
// of the game's scenes share it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include <string>

#include "Benchmarks/Support/MedianRatio.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"

// A behaviour that stays across scene changes and runs gFrame in every
// player frame (counting from 1): a benchmark's data folder puts it on an
// object of the first scene (DriverScript) and sets the benchmark up from
// it.
namespace PlayerFrameScripts
{
extern std::function<void(int frame)> gFrame;

class PlayerFrameDriver : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(PlayerFrameDriver, VexelEngine::MonoBehaviour)
    void Start();
    void Update();
    int m_Frame = 0;
};
}  // namespace PlayerFrameScripts

namespace playerframe
{
// The driver's entry of a data folder's scene scripts: object, class,
// namespace, assembly.
inline const char* const kDriver[4] = {"PlayerFrameDriver", "PlayerFrameDriver", "Benchmarks",
                                       "PlayerFrameBenchmarks.dll"};

// Seconds since start.
double Seconds(std::chrono::steady_clock::time_point start);

// The device's draw calls so far (a span's are the difference; the count
// is cleared only between frames).
int64_t DeviceDrawCalls();

// The legacy animation pass; its seconds.
double TimeAnimationPass();

// The end of a player frame's update and its drawing half, in the order
// of the player's loop (the particle systems' update, the renderers
// brought up to date, the skinned meshes; then the drawing step: a device
// frame begun when none is, the off-screen cameras, the on-screen ones,
// the overlay canvases, the GUI pass, the device frame ended and
// presented), each stage's seconds:
//   skinning the particle systems' update and the skinned meshes' (the
//            horses' and riders' skins, made on the device);
//   culling  the renderers brought up to date and each on-screen camera's
//            cull;
//   drawing  the cameras' render calls (off-screen ones with their cull),
//            the camera pass ended, the overlay canvases: what the main
//            thread spends handing the rasteriser its work;
//   gui      the GUI pass (layout and repaint);
//   present  the device frame ended and presented (the shell's present);
//   raster   glFinish after the present: the rasteriser's threads finishing
//            what the frame queued, which the main thread would otherwise
//            meet at the next frame's first wait.
// Beside the times, the device's draw calls of the drawing step (the
// cameras', the overlays' and the GUI's) and of the GUI pass alone.
struct RenderTimes
{
    double skinning = 0, culling = 0, drawing = 0, gui = 0, present = 0, raster = 0;
    int64_t draws = 0, guiDraws = 0;
    double Sum() const { return skinning + culling + drawing + gui + present + raster; }
    RenderTimes& operator+=(const RenderTimes& other);
};
RenderTimes TimeRender();

// The stages' total over a repetition as its counters, each the mean in
// milliseconds per iteration: skinning_ms, culling_ms, drawing_ms, gui_ms,
// present_ms and raster_ms; and the draw calls per frame, all (draws) and
// the GUI's (gui_draws).
void SetRenderCounters(benchmark::State& state, const RenderTimes& total);

// The p-th percentile (0 to 100) of values by the nearest rank (0 for
// none): of 30 frames the 90th is the fourth slowest.
double Percentile(std::vector<double> values, double p);

// One frame at 30 frames a second: the budget a frame is held against.
constexpr double kFrameBudgetSeconds = 1.0 / 30.0;

// A repetition's frames (seconds each) as its counters: the median and
// the 90th-percentile frame in milliseconds (frame_p50_ms, frame_p90_ms),
// the 90th percentile in seconds for the budget (frame_p90_s), and the
// frames per second over the repetition (fps).
void SetFrameCounters(benchmark::State& state, const std::vector<double>& frames);

// One repetition of frames sampled inside the player (whose loop cannot
// run inside the benchmark's) as the benchmark's iterations: each
// iteration's time is the next sample from first on (0 past the end), and
// the frames' counters are set (SetFrameCounters). With fewer than needed
// samples the run fails with the message missing.
void ReplaySampledFrames(benchmark::State& state, const std::vector<double>& samples, size_t first, size_t needed,
                         const char* missing);

// The medians a frame benchmark prints: its stages (label, counter in
// milliseconds), then the median frame, the 90th-percentile frame and the
// frames per second.
struct Stage
{
    const char* label;
    const char* counter;
    const char* unit = "ms";
};
std::vector<vexel::bench::MedianValue> StageMedians(const char* run, const std::vector<Stage>& stages);

// The ratios a frame benchmark prints against the budget: the
// 90th-percentile frame and the mean frame, goal at most 1 each.
std::vector<vexel::bench::MedianRatio> FrameBudgets(const char* run, const std::string& label);

// Whether a display is there for a benchmark of frames in a window; when
// none is, says so and how to run the program under a virtual one.
bool DisplayForWindow(const char* program);

// The headless player at width x height for at most `frames` frames over a
// data folder written (with the driver) into a fresh temporary folder
// named from `folderPattern` (mkdtemp's, ending in XXXXXX), the game's
// preferences kept inside it; `frame` is the driver's gFrame for the run.
// The folder is removed afterwards. The player's exit code; none when the
// folder or the data folder could not be written (what failed is printed)
// and the player did not run.
//
// With window set the player runs as `./run` starts it on a display: in a
// window (SDL host), with its sound off; without a display it runs
// headless, and host (when given) names the host it ran on ("window" or
// "headless").
std::optional<int> RunPlayerOverDataFolder(const char* folderPattern, long frames, int width, int height,
                                           const std::function<void(int frame)>& frame, bool window = false,
                                           std::string* host = nullptr);
}  // namespace playerframe
