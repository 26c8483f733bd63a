// The stable screen's frames for the stable frame benchmarks (see
// StableScreenFrames.h): the stable, its checks and the timed frames.
#include "Benchmarks/StableFrame/StableScreenFrames.h"

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"
#include "Benchmarks/Support/PlayerFrameTiming.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Classes/VexelAppController.h"
#include "Game/DataProcF.h"
#include "Game/HorseInfoF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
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
#include "Tests/Game/TestHorses.h"

namespace
{
constexpr int kWidth = 1136;
constexpr int kHeight = 640;
constexpr int32_t kHorses = 50;
// Frames the player may take to load the scene, start the screen and let
// the list slide down before the run counts as stuck.
constexpr long kMaxFrames = 600;
// One pass through the whole stable per repetition.
constexpr int kIterations = kHorses;

HorseInfoF* gScreen = nullptr;

using playerframe::Seconds;

// Slot n as the stable tests keep an idle horse, with a point count, a
// weight and no training of its own; the names differ in words as well as
// numbers, so each page of the list reads differently.
void MakeStableHorse(int32_t n)
{
    using H = HorseInfoF;
    testhorses::MakeIdleHorse(n, 1000 + n);
    static const char* const kNames[] = {"Thunder", "Silver", "Golden", "Lucky", "Royal",
                                         "Storm",   "Crimson", "Swift", "Noble", "Wild"};
    char name[48];
    std::snprintf(name, sizeof name, "1%s %s %02d", kNames[n % 10], kNames[(n / 10) % 10], int(n));
    (*H::gHORName)[n] = name;
    (*H::gHORAge)[n] = 2 + n % 4;
    (*H::gHORPoint)[n] = 40 + n;
    (*H::gHORWeight)[n] = 465;
    (*H::gHORCurTrain)[n] = 0;
}

// The owner (a region chosen, so the region picker stays away) and the
// fifty horses, the first one current.
void SetUpStable()
{
    using H = HorseInfoF;
    H::ClassInit();
    PubF::gDeviceType = 1;
    PubF::gLang = 1;
    H::ChangeLang();
    H::gUserID = 4242;
    H::gUserName = "1Rider";
    H::gUserLOCID = 1;
    H::gCredits = 100000;
    for (int32_t n = 1; n <= kHorses; ++n)
        MakeStableHorse(n);
    H::gUserNoofHorse = kHorses;
    H::gCurHORNo = 1;
    H::CalHorseListStartNo();
}

// The list's board as its button opens it: up above its place, sliding
// down from the next GUI pass on.
void OpenHorseList(HorseInfoF& screen)
{
    int32_t width = 0, height = 0;
    PubF::TextureSize(screen.TexHL_board, width, height);
    HorseInfoF::gHorseListScreen = 1;
    HorseInfoF::gHorseListTop = -height;
    HorseInfoF::gHorseListClose = false;
}

// The next horse, as the list's arrow steps (the last one leads back to
// the first, as the arrow beside the first would be pressed).
void ScrollStep()
{
    const int32_t cur = HorseInfoF::gCurHORNo;
    HorseInfoF::ChangeCurHORNo(cur < HorseInfoF::gUserNoofHorse ? cur + 1 : 1);
    HorseInfoF::CalHorseListStartNo();
}

struct StageTimes
{
    double scroll = 0, update = 0, animation = 0;
    playerframe::RenderTimes render;
    double Frame() const { return scroll + update + animation + render.Sum(); }
};

// One whole frame's stages as the player's loop runs them.
StageTimes RunFrame(HorseInfoF& screen)
{
    StageTimes times;
    auto start = std::chrono::steady_clock::now();
    ScrollStep();
    times.scroll = Seconds(start);

    start = std::chrono::steady_clock::now();
    screen.Update();
    times.update = Seconds(start);
    times.animation = playerframe::TimeAnimationPass();
    times.render = playerframe::TimeRender();
    return times;
}

// Why the stable screen is not at rest with its list down (empty when it
// is): a connection bar, a message box, a scene change or a closed list
// would change what a frame draws.
std::string NotAtRest()
{
    if (DataProcF::gShowConnectBar)
        return "a connection was started";
    if (MsgBoxF::gMessageMode != 0)
        return "a message box is up";
    if (MsgBoxF::gShowLoadingBar)
        return "another scene is loading";
    if (HorseInfoF::gHorseListScreen != 1 || HorseInfoF::gHorseListClose)
        return "the horse list is closed";
    if (HorseInfoF::gHorseListTop != 0)
        return "the horse list is not all the way down";
    return {};
}

bool ReadFrame(std::vector<uint8_t>& pixels)
{
    while (gGL.glGetError() != GL_NO_ERROR)
    {
    }
    pixels.assign(size_t(kWidth) * size_t(kHeight) * 4, 0);
    gGL.glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const GLenum error = gGL.glGetError();
    if (error != GL_NO_ERROR)
    {
        std::fprintf(stderr, "reading the frame back failed (OpenGL error 0x%x)\n", unsigned(error));
        return false;
    }
    return true;
}

// The screen pixels of a rectangle of the screen's layout (top-left
// origin), as rows of the read-back (bottom-left origin), clipped.
struct PixelBox
{
    int left = 0, top = 0, right = 0, bottom = 0;
};
PixelBox LayoutBox(int32_t left, int32_t top, int32_t width, int32_t height)
{
    const VexelEngine::Rect r = PubF::ARect(left, top, width, height);
    PixelBox box;
    box.left = std::clamp(int(std::floor(r.m_XMin)), 0, kWidth);
    box.top = std::clamp(int(std::floor(r.m_YMin)), 0, kHeight);
    box.right = std::clamp(int(std::ceil(r.m_XMin + r.m_Width)), 0, kWidth);
    box.bottom = std::clamp(int(std::ceil(r.m_YMin + r.m_Height)), 0, kHeight);
    return box;
}
const uint8_t* PixelAt(const std::vector<uint8_t>& pixels, int x, int y)
{
    return &pixels[(size_t(kHeight - 1 - y) * size_t(kWidth) + size_t(x)) * 4];
}

// The checks of the stable before anything is timed: the fifty horses,
// the list open and down, the steps visiting every horse and page, the
// frame drawn with the list's names, another page drawing other names.
// False with the reason printed.
bool CheckStable(HorseInfoF& screen)
{
    using H = HorseInfoF;
    if (H::gUserNoofHorse != kHorses || H::HorseSlots() <= kHorses)
    {
        std::fprintf(stderr, "the stable has %d horses in %d slots, not %d\n", H::gUserNoofHorse, H::HorseSlots() - 1,
                     kHorses);
        return false;
    }
    for (int32_t n = 1; n <= kHorses; ++n)
        if (PubF::Len((*H::gHORName)[n]) < 2 || (*H::gHORID)[n] != 1000 + n)
        {
            std::fprintf(stderr, "slot %d holds no named horse\n", n);
            return false;
        }
    int32_t boardWidth = 0, boardHeight = 0;
    if (!PubF::TextureSize(screen.TexHL_board, boardWidth, boardHeight) || boardHeight <= 0)
    {
        std::fprintf(stderr, "the list's board picture is not loaded\n");
        return false;
    }
    if (const std::string why = NotAtRest(); !why.empty())
    {
        std::fprintf(stderr, "before timing: %s\n", why.c_str());
        return false;
    }

    // One pass through the stable: every horse current once, every page
    // shown, the list's start always the page of the current horse.
    std::set<int32_t> horses, pages;
    for (int32_t i = 0; i < kHorses; ++i)
    {
        RunFrame(screen);
        const int32_t cur = H::gCurHORNo, first = H::gHorseListStartNo;
        if (cur < 1 || cur > kHorses || first > cur || cur > first + 9 || (first - 1) % 10 != 0)
        {
            std::fprintf(stderr, "step %d: horse %d on the page from %d\n", i + 1, cur, first);
            return false;
        }
        horses.insert(cur);
        pages.insert(first);
    }
    if (horses.size() != size_t(kHorses) || pages.size() != size_t(kHorses / 10) || H::gCurHORNo != 1)
    {
        std::fprintf(stderr, "fifty steps showed %zu horses on %zu pages, ending on horse %d\n", horses.size(),
                     pages.size(), H::gCurHORNo);
        return false;
    }

    // Horse 10 on the first page, then horse 11 on the second.
    std::vector<uint8_t> first, second;
    while (H::gCurHORNo != 10)
        RunFrame(screen);
    if (!ReadFrame(first))
        return false;
    RunFrame(screen);
    if (H::gHorseListStartNo != 11 || !ReadFrame(second))
        return false;
    if (const std::string why = NotAtRest(); !why.empty())
    {
        std::fprintf(stderr, "after the checking frames: %s\n", why.c_str());
        return false;
    }

    RenderManager& manager = GetRenderManager();
    Camera* camera = manager.GetOnscreenCameras().empty() ? nullptr : static_cast<Camera*>(manager.GetOnscreenCameras().front());
    if (camera == nullptr)
    {
        std::fprintf(stderr, "the scene has no camera drawing to the screen\n");
        return false;
    }
    const ColorRGBAf clear = camera->GetBackgroundColor();
    const int target[3] = {int(std::lround(clear.r * 255)), int(std::lround(clear.g * 255)), int(std::lround(clear.b * 255))};
    size_t drawn = 0;
    std::set<uint32_t> colours;
    for (size_t i = 0; i < first.size(); i += 4)
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(first[i + size_t(c)]) - target[c]) > 2)
            {
                ++drawn;
                break;
            }
        colours.insert(uint32_t(first[i] >> 3) << 10 | uint32_t(first[i + 1] >> 3) << 5 | uint32_t(first[i + 2] >> 3));
    }
    const size_t all = size_t(kWidth) * size_t(kHeight);
    if (drawn < all / 4 || colours.size() < 32)
    {
        std::fprintf(stderr, "only %zu of %zu pixels differ from the clear colour, in %zu colours\n", drawn, all,
                     colours.size());
        return false;
    }

    // The names' column of the ten rows: the names are written in yellow,
    // and the second page's names are not the first page's.
    const PixelBox names = LayoutBox(403, 59, 215, 400);
    size_t yellow = 0, changed = 0;
    for (int y = names.top; y < names.bottom; ++y)
        for (int x = names.left; x < names.right; ++x)
        {
            const uint8_t* a = PixelAt(first, x, y);
            const uint8_t* b = PixelAt(second, x, y);
            yellow += a[0] > 200 && a[1] > 170 && a[2] < 110 ? 1 : 0;
            changed += std::abs(int(a[0]) - int(b[0])) + std::abs(int(a[1]) - int(b[1])) +
                               std::abs(int(a[2]) - int(b[2])) >
                               48
                           ? 1
                           : 0;
        }
    const size_t area = size_t(names.right - names.left) * size_t(names.bottom - names.top);
    if (yellow < area / 100 || changed < area / 100)
    {
        std::fprintf(stderr, "the list's names column (%zu pixels) has %zu yellow pixels and %zu that change with the page\n",
                     area, yellow, changed);
        return false;
    }
    std::printf("checked: %d horses, %zu pages in one pass; %zu of %zu pixels drawn, in %zu colours; names column: %zu "
                "of %zu pixels yellow, %zu change with the page; %zu cameras, %zu animated models\n",
                H::gUserNoofHorse, pages.size(), drawn, all, colours.size(), yellow, area, changed,
                manager.GetOnscreenCameras().size(),
                GetAnimationManagerPtr() != nullptr ? GetAnimationManager().GetAnimations().size() : size_t(0));
    return true;
}

void BM_StableFrame(benchmark::State& state)
{
    if (gScreen == nullptr)
    {
        state.SkipWithError("the stable screen is not running");
        return;
    }
    HorseInfoF& screen = *gScreen;
    StageTimes total;
    std::vector<double> frames, mainThread;
    std::set<int32_t> horses;
    bool atRest = true;
    for (auto _ : state)
    {
        const StageTimes times = RunFrame(screen);
        total.scroll += times.scroll;
        total.update += times.update;
        total.animation += times.animation;
        total.render += times.render;
        frames.push_back(times.Frame());
        mainThread.push_back(times.Frame() - times.render.raster);
        horses.insert(HorseInfoF::gCurHORNo);
        atRest = atRest && NotAtRest().empty();
        state.SetIterationTime(times.Frame());
    }
    const double milliseconds = 1e3 / double(state.iterations());
    state.counters["scroll_ms"] = total.scroll * milliseconds;
    state.counters["update_ms"] = total.update * milliseconds;
    state.counters["animation_ms"] = total.animation * milliseconds;
    playerframe::SetRenderCounters(state, total.render);
    playerframe::SetFrameCounters(state, frames);
    // The main thread's share: the median frame but for its wait on the
    // rasteriser.
    state.counters["main_thread_ms"] = playerframe::Percentile(mainThread, 50.0) * 1e3;
    if (!atRest)
        state.SkipWithError("the list closed or the screen left its rest while it was timed");
    else if (horses.size() != size_t(std::min<int64_t>(state.iterations(), kHorses)))
        state.SkipWithError("the steps did not show a different horse each frame");
}
}  // namespace

BENCHMARK(BM_StableFrame)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);

int RunStableFrameBenchmarks(int argc, char** argv, bool window)
{
    const auto host = [window](const std::function<void()>& run) {
        bool checked = false, ran = false, opened = false;
        int openedAt = 0;
        const auto onFrame = [&](int frame) {
            if (frame == 1)
            {
                SetUpStable();
                VexelEngine::Application::LoadLevel(vx::String("HorseInfo"));
                return;
            }
            // No server here: the log-in the screen starts on its first
            // entry ends at once, and the next is an hour away.
            DataProcF::gShowConnectBar = false;
            const vx::Ref<VexelEngine::GameObject> object = VexelEngine::GameObject::Find(vx::String("HorseInfoF"));
            const vx::Ref<HorseInfoF> screen = object ? object->GetComponent<HorseInfoF>() : nullptr;
            if (ran || !screen || !screen->lFirstLoadingFinish)
                return;
            if (!opened)
            {
                HorseInfoF::gAutoConnectTime =
                    PubF::DateToStr(DateTime{DateTime::Now().ticks + 3600 * DateTime::kTicksPerSecond});
                OpenHorseList(*screen);
                opened = true;
                openedAt = frame;
                return;
            }
            if (HorseInfoF::gHorseListTop != 0)
                return;
            ran = true;
            gScreen = screen.Get();
            std::printf("stable of %d horses, list down at player frame %d (opened at %d)\n", HorseInfoF::gUserNoofHorse,
                        frame, openedAt);
            checked = CheckStable(*screen);
            if (checked)
                run();
            gScreen = nullptr;
            RequestApplicationExit(0);
        };
        std::string kind;
        const std::optional<int> exitCode = playerframe::RunPlayerOverDataFolder(
            "/tmp/vexel-stable-frame-XXXXXX", kMaxFrames, kWidth, kHeight, onFrame, window, &kind);
        const bool inPlace = kind == (window ? "window" : "headless");
        if (exitCode && !inPlace)
            std::fprintf(stderr, "the player ran %s, not %s\n", kind.c_str(), window ? "in a window" : "headless");
        else if (exitCode && !ran)
            std::fprintf(stderr, "the stable's list was not down after %ld player frames\n", kMaxFrames);
        return exitCode == 0 && ran && checked && inPlace;
    };
    const char* const kRun = "BM_StableFrame/iterations:50/manual_time";
    return vexel::bench::RunHostedBenchmarks(argc, argv, host, playerframe::StageMedians(kRun, {
                                                 {"List step", "scroll_ms"},
                                                 {"Screen update", "update_ms"},
                                                 {"Animation", "animation_ms"},
                                                 {"Particles and skinning", "skinning_ms"},
                                                 {"Culling", "culling_ms"},
                                                 {"Drawing (main thread)", "drawing_ms"},
                                                 {"GUI pass (layout and repaint)", "gui_ms"},
                                                 {"Present", "present_ms"},
                                                 {"Rasteriser wait", "raster_ms"},
                                                 {"Main thread, median frame without the rasteriser wait", "main_thread_ms"},
                                                 {"Draw calls per frame", "draws", "draws"},
                                                 {"GUI draw calls per frame", "gui_draws", "draws"},
                                             }),
                                             playerframe::FrameBudgets(kRun, window ? "Stable frame of 50 horses, list open, in a 1136x640 window"
                                                                                    : "Stable frame of 50 horses, list open, at 1136x640"));
}
