// The system information screen's frames in a real window, without and
// with the web-page view open over it: the player as `./run` starts it on a
// display (the SDL host at the default 1136x640, sound off), on the data
// folder the build writes, the screen's pages served by the game server's
// HTTP service on loopback and drawn by the system's web engine, as in the
// player. Run it on a display; without one, under a virtual display:
//   xvfb-run -a -s "-screen 0 1280x800x24" taskset -c 8-11 WebViewWindowFrameBenchmark
// The screen runs for a second, then its frames are sampled; then the
// questions page is shown in the view (as QUESTION shows it), and once it
// has loaded and come to rest the view's frames are sampled the same way. While the view shows, the game is paused under it and each
// frame shown is the view's. For each frame shown, measured from one frame
// to the next on the main loop's turns:
//   interval  the wall time: what the window shows, paced by the display
//             link to the game's 30 frames a second when the work fits;
//   main      the main thread's processor time: the game's frame (scripts,
//             the screen's GUI, drawing, the present into the window) or
//             the view's (its picture of the page, its bar, the present);
//   process   the player process's processor time, its other threads with
//             it (the rasteriser's, the web engine's, which copies each of
//             the page's frames out of shared memory);
//   web       the page's web process's processor time (its layout, its
//             painting); 0 without the view.
// Five repetitions of 30 frames are sampled for each, each repetition
// reporting its frames as its iterations' times. The program prints the
// medians and, side by side, the ratios of the view's frames to the
// screen's.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"
#include "Benchmarks/Support/PlayerFrameTiming.h"

#include <dirent.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Vexel/WebViewController.h"
#include "Game/DataProcF.h"
#include "Game/PubF.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/WebPagePlugin.h"
#include "PlatformDependent/CommonWebPlugin/WPEWebPage.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "Tools/GameServer/SocialService.h"

namespace
{
constexpr int kWidth = 1136;
constexpr int kHeight = 640;
constexpr int kSamples = 30;
constexpr int kRepetitions = 5;
constexpr int kFrames = kSamples * kRepetitions;
// Frames the player may run on the screen: the view's frames are not the
// player's, so this bounds the part before the view only.
constexpr long kMaxFrames = 3000;
// A page that has not loaded by then fails the run.
constexpr double kPageSeconds = 30.0;

enum Measure
{
    kInterval,
    kMain,
    kProcess,
    kWeb,
    kMeasureCount
};
const char* const kMeasureNames[kMeasureCount] = {"interval", "main", "process", "web"};

double CpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The processor time of every thread of a process (the scheduler's own
// count, in nanoseconds: finer than the clock ticks of its statistics).
double ProcessSeconds(int pid)
{
    double seconds = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (folder == nullptr)
        return 0;
    while (dirent* entry = readdir(folder))
    {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        double nanoseconds = 0;
        if (stat >> nanoseconds)
            seconds += nanoseconds * 1e-9;
    }
    closedir(folder);
    return seconds;
}

double WebProcessSeconds()
{
    double seconds = 0;
    for (int pid : RunningWebProcesses())
        seconds += ProcessSeconds(pid);
    return seconds;
}

// The samples of the screen alone (0) and with the view open (1).
std::vector<double> gSamples[2][kMeasureCount];
int gRepetition[2][kMeasureCount] = {};

// Samples one phase on the main loop's turns: a frame is shown on each
// turn that repainted (the game's frame or the view's).
class FrameSampler
{
public:
    void Start(int phase, std::function<void()> done)
    {
        m_Phase = phase;
        m_Done = std::move(done);
        m_Last = -1;
        PerformOnNextTurn([this] { Turn(); });
    }

private:
    struct Point
    {
        std::chrono::steady_clock::time_point wall;
        double main, process, web;
    };
    static Point Now()
    {
        return {std::chrono::steady_clock::now(), CpuSeconds(CLOCK_THREAD_CPUTIME_ID),
                CpuSeconds(CLOCK_PROCESS_CPUTIME_ID), WebProcessSeconds()};
    }
    void Turn()
    {
        const int frame = GetScriptFrame();
        if (frame != m_Last)
        {
            const Point now = Now();
            if (m_Last >= 0)
            {
                std::vector<double>* samples = gSamples[m_Phase];
                samples[kInterval].push_back(std::chrono::duration<double>(now.wall - m_From.wall).count());
                samples[kMain].push_back(now.main - m_From.main);
                samples[kProcess].push_back(now.process - m_From.process);
                samples[kWeb].push_back(now.web - m_From.web);
                if (samples[kInterval].size() >= size_t(kFrames))
                {
                    m_Done();
                    return;
                }
            }
            m_Last = frame;
            // After the reading: the reading's own cost goes to the next
            // frame evenly in both phases.
            m_From = Now();
        }
        PerformOnNextTurn([this] { Turn(); });
    }
    int m_Phase = 0;
    int m_Last = -1;
    Point m_From;
    std::function<void()> m_Done;
};

void BM_SysInfoWindowFrame(benchmark::State& state)
{
    const int phase = int(state.range(0)), measure = int(state.range(1));
    const std::vector<double>& samples = gSamples[phase][measure];
    const size_t first = size_t(gRepetition[phase][measure]++ % kRepetitions) * kSamples;
    playerframe::ReplaySampledFrames(state, samples, first, size_t(kFrames), "the frames were not all sampled");
}

std::string RunName(int phase, int measure)
{
    return "BM_SysInfoWindowFrame/" + std::to_string(phase) + "/" + std::to_string(measure) +
           "/iterations:30/manual_time";
}
}  // namespace

BENCHMARK(BM_SysInfoWindowFrame)
    ->ArgsProduct({{0, 1}, {kInterval, kMain, kProcess, kWeb}})
    ->UseManualTime()
    ->Iterations(kSamples)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!playerframe::DisplayForWindow(argv[0]))
        return 1;
    const auto host = [](const std::function<void()>& run) {
        gameserver::SocialService pages;
        std::string error;
        if (!pages.Start("127.0.0.1", 0, error))
        {
            std::fprintf(stderr, "the pages' server did not start: %s\n", error.c_str());
            return false;
        }
        InstallWPEWebPages();
        const std::string link = "http://127.0.0.1:" + std::to_string(pages.Port()) + "/pages/1/";
        FrameSampler sampler;
        bool ran = false, viewShown = false, failed = false;
        std::chrono::steady_clock::time_point asked;
        std::optional<std::chrono::steady_clock::time_point> loaded;
        // The page loaded, then five seconds: after a load the engine
        // paints the page some 60 times a second for about three seconds
        // while its scroll indicator fades; the view over a page at rest
        // is sampled.
        std::function<void()> waitForThePage = [&] {
            WebViewController* view = PresentedWebViewController();
            const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
            if (view != nullptr && !view->State().loading && !view->State().showsError && !loaded)
                loaded = std::chrono::steady_clock::now();
            if (loaded && std::chrono::steady_clock::now() - *loaded > std::chrono::seconds(5))
            {
                viewShown = true;
                sampler.Start(1, [&] {
                    ran = true;
                    run();
                    RequestApplicationExit(0);
                });
                return;
            }
            if (waited > kPageSeconds || (view != nullptr && view->State().showsError))
            {
                std::fprintf(stderr, "the questions page did not show in the view\n");
                failed = true;
                RequestApplicationExit(1);
                return;
            }
            PerformOnNextTurn(waitForThePage);
        };
        const auto onFrame = [&](int frame) {
            if (frame == 1)
            {
                PubF::gInfoLink = vx::String(link);
                PubF::gStopIOSZera = 0;
                VexelEngine::Application::LoadLevel(vx::String("SysInfo"));
            }
            // No game server here: the screen's request for the events
            // ends as a reply would.
            DataProcF::gShowConnectBar = false;
            if (frame == 30 && !VexelEngine::GameObject::Find(vx::String("SysInfoF")))
            {
                std::fprintf(stderr, "the system information screen did not open\n");
                failed = true;
                RequestApplicationExit(1);
            }
            if (frame == 30 && !failed)
                sampler.Start(0, [&] {
                    std::printf("%zu frames of the system information screen sampled up to player frame %d\n",
                                gSamples[0][kInterval].size(), GetFramesRun());
                    // As the screen's QUESTION shows it.
                    ShowWebPage(link + "?mod=faq", true);
                    asked = std::chrono::steady_clock::now();
                    PerformOnNextTurn(waitForThePage);
                });
        };
        std::string kind;
        const std::optional<int> exitCode = playerframe::RunPlayerOverDataFolder(
            "/tmp/vexel-webview-window-XXXXXX", kMaxFrames, kWidth, kHeight, onFrame, true, &kind);
        pages.Stop();
        if (exitCode && kind != "window")
            std::fprintf(stderr, "the player ran %s, not in a window\n", kind.c_str());
        else if (exitCode && !ran && !failed)
            std::fprintf(stderr, "the frames were not sampled (the view %s)\n", viewShown ? "showed" : "never showed");
        return exitCode == 0 && ran && !failed && kind == "window";
    };
    std::vector<vexel::bench::MedianValue> medians;
    std::vector<vexel::bench::MedianRatio> ratios;
    for (int measure = 0; measure < kMeasureCount; ++measure)
        for (int phase = 0; phase < 2; ++phase)
        {
            const std::string label =
                std::string(phase == 0 ? "Screen alone, " : "View open, ") + kMeasureNames[measure] + ", ";
            const std::string run = RunName(phase, measure);
            medians.push_back({label + "frame, median", {run, "frame_p50_ms"}, "ms"});
            medians.push_back({label + "frame, 90th percentile", {run, "frame_p90_ms"}, "ms"});
        }
    for (const int measure : {int(kInterval), int(kMain), int(kProcess)})
        ratios.push_back({std::string("System information screen, view open / screen alone, ") + kMeasureNames[measure] +
                              " per frame",
                          {RunName(1, measure), "frame_p50_ms"},
                          {RunName(0, measure), "frame_p50_ms"}});
    return vexel::bench::RunHostedBenchmarks(argc, argv, host, medians, ratios);
}
