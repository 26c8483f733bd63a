// One whole frame of the race scene "PlayGround_HK_SaiTin" as the headless
// player on the Mesa OpenGL ES device draws it at 1136x640: a field of
// eight set up for a single player who rides (race 3, 1,200 m of turf with
// a bend, a fixed seed), the scene loaded by the name the race card
// starts, run by the player until the field is running. Then, from inside
// a player frame (the player's loop times none of its stages on its own),
// each iteration runs one frame's stages as the loop does and times each:
//   model      the race behaviour's step (its state machine, the model's
//              ticks, the runners placed and their actions chosen);
//   animation  the engine's animation pass (eight horses, eight riders);
//   skinning   the particle systems' update and the skinned meshes';
//   culling    the renderers brought up to date and each camera's cull;
//   drawing    each camera's render and the overlays, as the main thread
//              hands them to the rasteriser;
//   gui        the GUI pass (the race's buttons, bars and plates);
//   present    the device frame ended and presented;
//   raster     the wait for the rasteriser's threads to finish the frame.
// Before timing, the run checks that the race moves, that every horse is
// placed apart from the others and that the frame drawn is not only the
// clear colour. Counters: each stage's mean in milliseconds per
// repetition, the repetition's median and 90th-percentile frame and its
// frames per second; the program prints the medians of the repetitions
// and the 90th-percentile frame against the 30 frames a second budget.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"
#include "Benchmarks/Support/PlayerFrameTiming.h"
#include "Benchmarks/RaceFrame/RaceField.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Classes/VexelAppController.h"
#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/MainF.h"
#include "Game/PubF.h"
#include "Game/RaceCardF.h"
#include "Game/RaceListF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Platform/Host/HostApplication.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Transform.h"

namespace
{
constexpr int kWidth = 1136;
constexpr int kHeight = 640;
// The time each frame advances the race by: one frame at 30 frames a
// second (the animation pass takes the player frame's own time, which
// stays as it was while the frames are timed).
constexpr float kFrameMilliseconds = float(playerframe::kFrameBudgetSeconds * 1000.0);
// Frames the player may take to load the scene and reach the running
// field before the run counts as stuck.
constexpr long kMaxFrames = 3000;
constexpr int kIterations = 30;

MainF* gMain = nullptr;

using playerframe::Seconds;

struct StageTimes
{
    double model = 0, animation = 0;
    playerframe::RenderTimes render;
    double Frame() const { return model + animation + render.Sum(); }
};

// One whole frame's stages after the behaviours' update, as the player's
// loop runs them.
StageTimes RunFrame(MainF& main)
{
    StageTimes times;
    const auto start = std::chrono::steady_clock::now();
    main.Step(kFrameMilliseconds);
    times.model = Seconds(start);
    times.animation = playerframe::TimeAnimationPass();
    times.render = playerframe::TimeRender();
    return times;
}

// The checks of the running scene before anything is timed: the race
// moves, every horse is placed and apart from the others, and the frame
// drawn holds more than the clear colour. False with the reason printed.
bool CheckScene(MainF& main)
{
    const float before = racefield::Lead();
    for (int i = 0; i < 10; ++i)
        RunFrame(main);
    const float after = racefield::Lead();
    if (!(after > before) || !std::isfinite(after))
    {
        std::fprintf(stderr, "the race did not move in ten frames (lead %g, then %g)\n", before, after);
        return false;
    }
    const int32_t runners = RunV::gNoofRacingHorse;
    if (runners != 8 || main.gRunHorse.size() <= size_t(runners) || main.gRunJockey.size() <= size_t(runners))
    {
        std::fprintf(stderr, "the field has %d runners, not eight\n", runners);
        return false;
    }
    std::vector<VexelEngine::Vector3> places;
    for (int32_t g = 1; g <= runners; ++g)
    {
        if (!main.gRunHorse[size_t(g)] || !main.gRunJockey[size_t(g)])
        {
            std::fprintf(stderr, "runner %d has no horse or no rider in the scene\n", g);
            return false;
        }
        const VexelEngine::Vector3 p = main.gRunHorse[size_t(g)]->get_transform()->get_position();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        {
            std::fprintf(stderr, "horse %d is placed nowhere\n", g);
            return false;
        }
        for (size_t other = 0; other < places.size(); ++other)
        {
            const float dx = p.x - places[other].x, dz = p.z - places[other].z;
            if (dx * dx + dz * dz < 1e-6f)
            {
                std::fprintf(stderr, "horses %d and %zu stand on the same spot\n", g, other + 1);
                return false;
            }
        }
        places.push_back(p);
        if (!main.CheckHorseAnimationIsPlay(g))
        {
            std::fprintf(stderr, "horse %d plays none of its actions\n", g);
            return false;
        }
    }
    const size_t animated = GetAnimationManagerPtr() != nullptr ? GetAnimationManager().GetAnimations().size() : 0;
    if (animated < size_t(2 * runners))
    {
        std::fprintf(stderr, "the animation pass has %zu models, not one for each horse and rider\n", animated);
        return false;
    }

    // The last frame, read back from the screen the cameras drew into.
    RenderManager& manager = GetRenderManager();
    Camera* first = manager.GetOnscreenCameras().empty() ? nullptr : static_cast<Camera*>(manager.GetOnscreenCameras().front());
    if (first == nullptr)
    {
        std::fprintf(stderr, "the scene has no camera drawing to the screen\n");
        return false;
    }
    RunFrame(main);
    while (gGL.glGetError() != GL_NO_ERROR)
    {
    }
    std::vector<uint8_t> pixels(size_t(kWidth) * size_t(kHeight) * 4);
    gGL.glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const GLenum error = gGL.glGetError();
    if (error != GL_NO_ERROR)
    {
        std::fprintf(stderr, "reading the frame back failed (OpenGL error 0x%x)\n", unsigned(error));
        return false;
    }
    const ColorRGBAf clear = first->GetBackgroundColor();
    const int target[3] = {int(std::lround(clear.r * 255)), int(std::lround(clear.g * 255)), int(std::lround(clear.b * 255))};
    size_t drawn = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(pixels[i + size_t(c)]) - target[c]) > 2)
            {
                ++drawn;
                break;
            }
    // A picture of the course has many colours; a buffer that was never
    // drawn into (or not read back) has one.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < pixels.size(); i += 4)
        colours.insert(uint32_t(pixels[i] >> 3) << 10 | uint32_t(pixels[i + 1] >> 3) << 5 | uint32_t(pixels[i + 2] >> 3));
    const size_t all = size_t(kWidth) * size_t(kHeight);
    if (drawn < all / 4 || colours.size() < 32)
    {
        std::fprintf(stderr, "only %zu of %zu pixels differ from the clear colour, in %zu colours\n", drawn, all,
                     colours.size());
        return false;
    }
    std::printf("checked: the lead moved from %.0f to %.0f cm in ten frames; %zu of %zu pixels drawn, in %zu "
                "colours; %zu animated models; %zu cameras\n",
                double(before), double(after), drawn, all, colours.size(), animated,
                manager.GetOnscreenCameras().size());
    return true;
}

void BM_RaceFrame(benchmark::State& state)
{
    if (gMain == nullptr)
    {
        state.SkipWithError("the race scene is not running");
        return;
    }
    MainF& main = *gMain;
    StageTimes total;
    std::vector<double> frames, mainThread;
    int32_t running = 0;
    for (auto _ : state)
    {
        const StageTimes times = RunFrame(main);
        total.model += times.model;
        total.animation += times.animation;
        total.render += times.render;
        frames.push_back(times.Frame());
        mainThread.push_back(times.Frame() - times.render.raster);
        running += RunV::gRacStatus == 8 ? 1 : 0;
        state.SetIterationTime(times.Frame());
    }
    const double milliseconds = 1e3 / double(state.iterations());
    state.counters["model_ms"] = total.model * milliseconds;
    state.counters["animation_ms"] = total.animation * milliseconds;
    playerframe::SetRenderCounters(state, total.render);
    playerframe::SetFrameCounters(state, frames);
    // The main thread's share: the median frame but for its wait on the
    // rasteriser.
    state.counters["main_thread_ms"] = playerframe::Percentile(mainThread, 50.0) * 1e3;
    if (running != int32_t(state.iterations()))
        state.SkipWithError("the field stopped running while it was timed");
}
}  // namespace

BENCHMARK(BM_RaceFrame)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const auto host = [](const std::function<void()>& run) {
        bool checked = false, ran = false, started = false;
        const auto onFrame = [&](int frame) {
            if (frame == 1)
            {
                racefield::SetUpField();
                VexelEngine::Application::LoadLevel(vx::String("RaceCard"));
                return;
            }
            // The card's run button, pressed once the card is up: its
            // loading bar loads the race scene.
            if (!started && VexelEngine::GameObject::Find(vx::String("RaceCardF")))
            {
                started = true;
                ScreenKit::GoTo(RaceCardF::gRaceScene);
                return;
            }
            const vx::Ref<VexelEngine::GameObject> scene = VexelEngine::GameObject::Find(vx::String("MainF"));
            if (ran || !scene || RunV::gRacMode != 1 || RunV::gRacStatus != 8 || !(racefield::Lead() > 0.0f))
                return;
            ran = true;
            const vx::Ref<MainF> main = scene->GetComponent<MainF>();
            if (main)
            {
                gMain = main.Get();
                std::printf("race %d: %g m, course %d, %d runners; running at player frame %d\n", RunV::gRacNo,
                            double(RunV::gRacDistance), RunV::gRacLand, RunV::gNoofRacingHorse, frame);
                checked = CheckScene(*main);
                if (checked)
                    run();
            }
            gMain = nullptr;
            RequestApplicationExit(0);
        };
        const std::optional<int> exitCode =
            playerframe::RunPlayerOverDataFolder("/tmp/vexel-race-frame-XXXXXX", kMaxFrames, kWidth, kHeight, onFrame);
        if (exitCode && !ran)
            std::fprintf(stderr, "the field was not running after %ld player frames\n", kMaxFrames);
        return exitCode == 0 && ran && checked;
    };
    const char* const kRun = "BM_RaceFrame/iterations:30/manual_time";
    return vexel::bench::RunHostedBenchmarks(argc, argv, host, playerframe::StageMedians(kRun, {
                                                 {"Model step", "model_ms"},
                                                 {"Animation", "animation_ms"},
                                                 {"Particles and skinning", "skinning_ms"},
                                                 {"Culling", "culling_ms"},
                                                 {"Drawing (main thread)", "drawing_ms"},
                                                 {"GUI pass", "gui_ms"},
                                                 {"Present", "present_ms"},
                                                 {"Rasteriser wait", "raster_ms"},
                                                 {"Main thread, median frame without the rasteriser wait", "main_thread_ms"},
                                                 {"Draw calls per frame", "draws", "draws"},
                                                 {"GUI draw calls per frame", "gui_draws", "draws"},
                                             }),
                                             playerframe::FrameBudgets(kRun, "Race frame of eight at 1136x640"));
}
