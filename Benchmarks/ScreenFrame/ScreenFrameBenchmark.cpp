// The whole frame of each of the game's screens as the headless player on
// the Mesa OpenGL ES device runs it at 1136x640: the stable with one horse,
// the race list, the race card, the profile, the tournament list, the
// settings, the system screen and the purchase screen, each loaded by its
// name with the data its replies would have left (no server here), then
// left to settle for a second and a half. The headless player does not
// pace its frames, so the time from one frame's driver call to the next
// (the driver waits for the device's queued draws first) is that whole
// frame: the scripts' updates, the GUI pass, animation, culling and
// drawing. Each screen's frames are sampled inside the
// player (the player's loop cannot run inside the benchmark's), five
// repetitions of 30 frames each; each repetition of a screen's benchmark
// reports its own 30 frames as its iterations' times. Before timing, the
// run checks that every sampled frame had the screen's behaviour and no
// message box. The program prints each screen's median against the
// 30 frames a second budget.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"
#include "Benchmarks/Support/PlayerFrameTiming.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Classes/VexelAppController.h"
#include "Game/ComHorseF.h"
#include "Game/DataProcF.h"
#include "Game/HorseInfoF.h"
#include "Game/MainF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RaceListF.h"
#include "Game/RunV.h"
#include "Game/WinHorseF.h"
#include "Platform/Host/HostApplication.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/GameObject.h"

namespace
{
constexpr int kWidth = 1136;
constexpr int kHeight = 640;
constexpr double kBudgetSeconds = 1.0 / 30.0;
constexpr int kSettleFrames = 45;
constexpr int kSamples = 30;
constexpr int kRepetitions = 5;

struct Screen
{
    const char* scene;
    const char* behaviour;
    const char* label;
};
const Screen kScreens[] = {{"HorseInfo", "HorseInfoF", "Stable"},       {"RaceList", "RaceListF", "Race list"},
                           {"RaceCard", "RaceCardF", "Race card"},      {"UserInfo", "UserInfoF", "Profile"},
                           {"WinHorse", "WinHorseF", "Tournaments"},    {"Setting", "SettingF", "Settings"},
                           {"SysInfo", "SysInfoF", "System"},           {"BuyHorse", "BuyHorseF", "Purchase"}};
constexpr int kScreenCount = int(sizeof kScreens / sizeof kScreens[0]);

// Each screen's frame times in seconds, kRepetitions * kSamples of them,
// and the repetition its benchmark reports next.
std::vector<double> gSamples[kScreenCount];
int gRepetition[kScreenCount] = {};

// A player with one horse ready to race, a region and the promotion card
// seen, and the free diamonds taken (no boxes over the screens).
void SetUpPlayer()
{
    using H = HorseInfoF;
    H::gCurHORNo = 1;
    H::gUserID = 4242;
    H::gUserName = "1Rider";
    H::gCredits = 100000;
    H::gUserNoofHorse = 1;
    H::gUserLOCID = 1;
    H::gDrawAdvFirst = false;
    H::gUserRegInfoCoin = 0;
    H::gUserRegFBCoin = 0;
    (*H::gHORName)[1] = "1Thunder Bolt";
    (*H::gHORID)[1] = 77;
    (*H::gHORAge)[1] = 3;
    (*H::gHORGrade)[1] = 4;
    (*H::gHORPoint)[1] = 80;
    (*H::gHORMaxSpeed)[1] = 1140;
    (*H::gHORBMaxSpeed)[1] = 1150;
    (*H::gHORTopPower)[1] = 440;
    (*H::gHORBTopPower)[1] = 450;
    (*H::gHORMinDistance)[1] = 1000;
    (*H::gHORMaxDistance)[1] = 1600;
    (*H::gHORDistance)[1] = 1200;
    (*H::gHORRunningMethod)[1] = 2;
    (*H::gHORGoodRM)[1] = "23";
    (*H::gHORHR)[1] = 3;
    (*H::gHORHair)[1] = 2;
    PubF::gLang = 1;
    H::ChangeLang();
    ComHorseF::LoadAll();
}

// What the screen's scene needs before it loads.
void PrepareScreen(int index)
{
    const std::string scene = kScreens[index].scene;
    if (scene == "RaceCard")
    {
        RunV::gRacNo = 1;
        RaceListF::gRaceNoListValue = 1;
        RunV::gRaceListSelectJockeyAI = 2;
        MainF::StartSinglePlayRun();
    }
    if (scene == "WinHorse")
    {
        WinHorseF::NewSchedule(1);
        (*WinHorseF::gWHSDesc)[1] = "Local Cup";
        (*WinHorseF::gWHSDistance)[1] = 1600;
        (*WinHorseF::gWHSRegisterDate)[1] = "2999/01/01 00:00:00";
        WinHorseF::gWinHorseScreen = 1;
    }
}

void BM_ScreenFrame(benchmark::State& state)
{
    const int screen = int(state.range(0));
    const std::vector<double>& samples = gSamples[screen];
    const int repetition = gRepetition[screen]++ % kRepetitions;
    size_t next = size_t(repetition) * kSamples;
    for (auto _ : state)
        state.SetIterationTime(next < samples.size() ? samples[next++] : 0.0);
    if (samples.size() != size_t(kRepetitions * kSamples))
        state.SkipWithError("the screen's frames were not all sampled");
}
}  // namespace

BENCHMARK(BM_ScreenFrame)
    ->DenseRange(0, kScreenCount - 1)
    ->UseManualTime()
    ->Iterations(kSamples)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const auto host = [](const std::function<void()>& run) {
        // Each screen's stretch of frames: its load, the settling, then
        // the sampled frames (each one's time taken at the next frame's
        // start).
        constexpr int kStretch = kSettleFrames + kRepetitions * kSamples + 1;
        bool ran = false, checked = true;
        std::chrono::steady_clock::time_point last;
        const auto onFrame = [&](int frame) {
            // The driver queues the last frame's draws without waiting
            // for them: the wait belongs to that frame.
            gGL.glFinish();
            const auto now = std::chrono::steady_clock::now();
            // No server here: every request ends as a reply would.
            DataProcF::gShowConnectBar = false;
            const int index = (frame - 1) / kStretch, local = (frame - 1) % kStretch;
            if (frame == 1)
                SetUpPlayer();
            if (index >= kScreenCount)
            {
                if (!ran)
                {
                    ran = true;
                    if (checked)
                        run();
                    RequestApplicationExit(0);
                }
                return;
            }
            if (local == 0)
            {
                PrepareScreen(index);
                VexelEngine::Application::LoadLevel(vx::String(kScreens[index].scene));
            }
            if (local > kSettleFrames)
                gSamples[index].push_back(std::chrono::duration<double>(now - last).count());
            if (local >= kSettleFrames)
            {
                const bool there = bool(VexelEngine::GameObject::Find(vx::String(kScreens[index].behaviour)));
                if (!there || MsgBoxF::gMessageMode != 0)
                {
                    if (checked)
                        std::fprintf(stderr, "%s: %s at player frame %d\n", kScreens[index].label,
                                     there ? "a message box is up" : "the screen is not there", frame);
                    checked = false;
                }
            }
            last = std::chrono::steady_clock::now();
        };
        const std::optional<int> exitCode = playerframe::RunPlayerOverDataFolder(
            "/tmp/vexel-screen-frame-XXXXXX", long(kScreenCount) * kStretch + 10, kWidth, kHeight, onFrame);
        if (exitCode && !ran)
            std::fprintf(stderr, "the player ended before every screen was sampled\n");
        return exitCode == 0 && ran && checked;
    };
    std::vector<vexel::bench::MedianRatio> ratios;
    for (int i = 0; i < kScreenCount; ++i)
        ratios.push_back({std::string(kScreens[i].label) + " frame at 1136x640 / 33.3 ms of 30 frames a second",
                          {"BM_ScreenFrame/" + std::to_string(i) + "/iterations:30/manual_time", ""},
                          {"", "", kBudgetSeconds},
                          1.0});
    return vexel::bench::RunHostedBenchmarks(argc, argv, host, {}, ratios);
}
