// The ridden race's frames in a real window, as a person plays it: the
// player as `./run` starts it on a display (the SDL host at the default
// 1136x640, sound off), on the data folder the build writes, the same
// field and seed as the headless race frame benchmark (RaceField.h),
// started from the race card. Run it on a display; without one, under a
// virtual display:
//   xvfb-run -a -s "-screen 0 1280x800x24" taskset -c 8-11 RaceWindowFrameBenchmark
// Once the field runs and a second has passed, two things are sampled for
// each player frame:
//   interval  the time from one player frame's start to the next: what the
//             window shows, paced by the display link to the game's own
//             30 frames a second when the work fits;
//   work      the time from the frame's start to the end of its present
//             into the window (which waits for the rasteriser): the
//             scripts, the race, animation, skinning, culling, drawing,
//             the GUI pass and the present, without the wait for the next
//             tick. Work over 33.3 ms makes the window miss a tick.
//   present   the part of the work from the present's start to its end:
//             the finish of the frame's drawing, the copy into the window
//             and the hand-over to the display, which a headless player
//             does not do;
//   hand-over the part of the present after the rasteriser has finished
//             the frame (the run waits for it as the present starts): the
//             copy into the window and the hand-over alone, the window's
//             own cost.
// Beside them, each sampled frame's device draw calls from its start to
// its present, and the GUI pass's alone.
// Five repetitions of 30 frames are sampled inside the player (the
// player's loop cannot run inside the benchmark's), each repetition
// reporting its 30 frames as its iterations' times, its median and
// 90th-percentile frame and its frames per second. Before the numbers
// count, the run checks that the player ran in a window and that the field
// was running in every sampled frame. The program prints the medians and
// the 90th-percentile and mean frames of both against the 30 frames a
// second budget.
#include <benchmark/benchmark.h>

#include "Benchmarks/RaceFrame/RaceField.h"
#include "Benchmarks/Support/MedianRatio.h"
#include "Benchmarks/Support/PlayerFrameTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Classes/VexelAppController.h"
#include "Game/RaceCardF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Platform/Host/HostApplication.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/GameObject.h"

namespace
{
constexpr int kWidth = 1136;
constexpr int kHeight = 640;
constexpr int kSamples = 30;
constexpr int kRepetitions = 5;
// Frames of the running field before sampling: the first ones after the
// gate opens still load and make shader variants.
constexpr int kSettleFrames = 30;
// Frames the player may take to load the scene and sample the field.
constexpr long kMaxFrames = 3000;

// Each player frame's start and the end of its present; the samples of
// both measures, kRepetitions * kSamples each once sampled.
using Clock = std::chrono::steady_clock;
Clock::time_point gFrameStart, gPresentStart, gRasterEnd, gPresentEnd;
bool gSampling = false;
std::vector<double> gIntervals, gWork, gPresent, gHandOver;
int gRepetition[4] = {};
// The device's draw calls at the frame's start and at the GUI pass's; the
// samples of a frame's and of its GUI pass's draws.
int64_t gFrameDraws = 0, gGUIDraws = 0;
std::vector<double> gDraws, gGUIDrawSamples;

// The loop's first step of a frame marks its start.
void RecordStep(const char* step)
{
    if (std::string_view(step) == "TimeManager::Update")
    {
        const Clock::time_point now = Clock::now();
        if (gSampling && gIntervals.size() < gWork.size())
            gIntervals.push_back(std::chrono::duration<double>(now - gFrameStart).count());
        gFrameStart = now;
        gFrameDraws = gGUIDraws = playerframe::DeviceDrawCalls();
    }
    else if (std::string_view(step) == "RepaintGUI")
        gGUIDraws = playerframe::DeviceDrawCalls();
}

void AroundPresent(int beforePresent)
{
    if (beforePresent != 0)
    {
        gPresentStart = Clock::now();
        if (gSampling)
        {
            const int64_t draws = playerframe::DeviceDrawCalls();
            gDraws.push_back(double(draws - gFrameDraws));
            gGUIDrawSamples.push_back(double(draws - gGUIDraws));
        }
        gGL.glFinish();
        gRasterEnd = Clock::now();
        return;
    }
    gPresentEnd = Clock::now();
    if (gSampling)
    {
        gWork.push_back(std::chrono::duration<double>(gPresentEnd - gFrameStart).count());
        gPresent.push_back(std::chrono::duration<double>(gPresentEnd - gPresentStart).count());
        gHandOver.push_back(std::chrono::duration<double>(gPresentEnd - gRasterEnd).count());
    }
}

void BM_RaceWindowFrame(benchmark::State& state)
{
    const int measure = int(state.range(0));
    const std::vector<double>& samples = measure == 0   ? gIntervals
                                         : measure == 1 ? gWork
                                         : measure == 2 ? gPresent
                                                        : gHandOver;
    const size_t first = size_t(gRepetition[measure]++ % kRepetitions) * kSamples;
    playerframe::ReplaySampledFrames(state, samples, first, size_t(kRepetitions * kSamples),
                                     "the field's frames were not all sampled");
    // The work's repetitions carry the draws of the same frames.
    if (measure == 1)
    {
        double draws = 0, guiDraws = 0;
        const size_t end = std::min(gDraws.size(), first + size_t(kSamples));
        for (size_t i = first; i < end; ++i)
        {
            draws += gDraws[i];
            guiDraws += gGUIDrawSamples[i];
        }
        const double frames = end > first ? double(end - first) : 1.0;
        state.counters["draws"] = draws / frames;
        state.counters["gui_draws"] = guiDraws / frames;
        if (end == first || draws == 0)
            state.SkipWithError("the sampled frames drew nothing on the device");
    }
}
}  // namespace

BENCHMARK(BM_RaceWindowFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->UseManualTime()->Iterations(kSamples)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!playerframe::DisplayForWindow(argv[0]))
        return 1;
    const auto host = [](const std::function<void()>& run) {
        bool started = false, ran = false, checked = true;
        int running = 0;
        const auto onFrame = [&](int frame) {
            if (frame == 1)
            {
                racefield::SetUpField();
                VexelEngine::Application::LoadLevel(vx::String("RaceCard"));
            }
            // The card's run button, pressed once the card is up: its
            // loading bar loads the race scene.
            if (!started && VexelEngine::GameObject::Find(vx::String("RaceCardF")))
            {
                started = true;
                ScreenKit::GoTo(RaceCardF::gRaceScene);
            }
            const bool fieldRuns = VexelEngine::GameObject::Find(vx::String("MainF")) && RunV::gRacMode == 1 &&
                                   RunV::gRacStatus == 8 && racefield::Lead() > 0.0f;
            if (running > 0 || fieldRuns)
                ++running;
            if (running == kSettleFrames)
                gSampling = true;
            if (gSampling && !fieldRuns && checked)
            {
                std::fprintf(stderr, "the field stopped running at player frame %d\n", frame);
                checked = false;
            }
            if (gSampling && !ran && gIntervals.size() >= size_t(kRepetitions * kSamples))
            {
                ran = true;
                gSampling = false;
                std::printf("race %d: %g m, %d runners; %zu frames sampled up to player frame %d in a window\n",
                            RunV::gRacNo, double(RunV::gRacDistance), RunV::gNoofRacingHorse, gIntervals.size(),
                            frame);
                if (checked)
                    run();
                RequestApplicationExit(0);
            }
        };
        SetPlayerLoopRecorder(&RecordStep);
        g_PresentCallback = &AroundPresent;
        std::string kind;
        const std::optional<int> exitCode = playerframe::RunPlayerOverDataFolder(
            "/tmp/vexel-race-window-XXXXXX", kMaxFrames, kWidth, kHeight, onFrame, true, &kind);
        SetPlayerLoopRecorder(nullptr);
        g_PresentCallback = nullptr;
        if (exitCode && kind != "window")
            std::fprintf(stderr, "the player ran %s, not in a window\n", kind.c_str());
        else if (exitCode && !ran)
            std::fprintf(stderr, "the field was not sampled after %ld player frames\n", kMaxFrames);
        return exitCode == 0 && ran && checked && kind == "window";
    };
    const char* const kInterval = "BM_RaceWindowFrame/0/iterations:30/manual_time";
    const char* const kWorkRun = "BM_RaceWindowFrame/1/iterations:30/manual_time";
    const char* const kPresentRun = "BM_RaceWindowFrame/2/iterations:30/manual_time";
    const char* const kHandOverRun = "BM_RaceWindowFrame/3/iterations:30/manual_time";
    std::vector<vexel::bench::MedianValue> medians;
    for (const auto& [run, label] : {std::pair{kInterval, "Interval: "}, std::pair{kWorkRun, "Work: "},
                                     std::pair{kPresentRun, "Present: "}, std::pair{kHandOverRun, "Hand-over: "}})
        for (vexel::bench::MedianValue value : playerframe::StageMedians(run, {}))
        {
            // A present's rate says nothing: only its times are shown.
            if ((run == kPresentRun || run == kHandOverRun) && value.unit == std::string("fps"))
                continue;
            value.label = label + value.label;
            medians.push_back(value);
        }
    medians.push_back({"Draw calls per frame", {kWorkRun, "draws"}, "draws"});
    medians.push_back({"GUI draw calls per frame", {kWorkRun, "gui_draws"}, "draws"});
    // The interval is paced to the budget itself while the work fits, so
    // it is shown against the budget without a goal: the goal is the work's.
    std::vector<vexel::bench::MedianRatio> ratios =
        playerframe::FrameBudgets(kInterval, "Ridden race in a 1136x640 window, interval");
    for (vexel::bench::MedianRatio& ratio : ratios)
        ratio.goal = 0.0;
    for (const vexel::bench::MedianRatio& ratio :
         playerframe::FrameBudgets(kWorkRun, "Ridden race in a 1136x640 window, work"))
        ratios.push_back(ratio);
    return vexel::bench::RunHostedBenchmarks(argc, argv, host, medians, ratios);
}
