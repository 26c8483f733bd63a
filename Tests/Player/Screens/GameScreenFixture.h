// The fixture of the game's screen tests: the headless (or window) player
// run in a child process on the built data folder, with a driver behaviour
// that stays across scene changes and runs each test's scenario frame by
// frame; taps in the 960 x 640 layout; the last frame's pixels; the horse
// and purse a test gives the player. Each screen's tests are in a file of
// their own beside this one. Each player run has a process of its own (a
// child of the test's): the engine is started once per process, as the
// player executable does.
#pragma once

#include "Tests/Player/PlayerTestSupport.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Game/ComHorseF.h"
#include "Game/DataProcF.h"
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/LogoScrF.h"
#include "Game/MainF.h"
#include "Game/MsgBoxF.h"
#include "Game/NetF.h"
#include "Game/PubF.h"
#include "Game/RaceCardF.h"
#include "Game/RaceListF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/SoundF.h"
#include "Game/TxtF.h"
#include "Game/UserInfoF.h"
#include "Game/WinHorseF.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/KeyboardDelegate.h"
#include "Platform/Host/OpenURL.h"
#include "Platform/Prefs/PlayerPrefs.h"
#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeSinceStartup.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "ScriptAPI/VexelEngine/Animation.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/TimeInputBindings.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "Tests/Game/TestHorses.h"
#include "Tests/Support/ReadWholeFile.h"
#include "Tools/GameServer/ServerDatabase.h"

namespace GameScreenScripts
{
// What the driver does in each frame (counting from 1), and what it saw:
// for each frame, the names of the marker objects that existed.
extern std::function<void(int frame)> gScenario;
extern std::vector<std::string> gSeen;
}  // namespace GameScreenScripts

using GameScreenScripts::gScenario;
using GameScreenScripts::gSeen;

inline void Load(const char* scene) { VexelEngine::Application::LoadLevel(vx::String(scene)); }

// The first frame whose markers include name, else 0.
int FirstFrameWith(const std::string& name);

// Whether the segment from a to b passes through the box (slab test).
bool SegmentCrossesBox(const Vector3f& a, const Vector3f& b, const AABB& box);

// The racecourse's buildings and trees whose boxes the sight line from a
// to b crosses, by name.
std::vector<std::string> SceneryBetween(const Vector3f& a, const Vector3f& b);

// Turns every renderer at and below the object (none: nothing) on or off:
// a picture with and one without an object show where it is drawn.
void ShowRenderers(Vexel::GameObject* go, bool shown);

struct Rgb
{
    int r, g, b;
};

// How far apart two RGBA pixels lie in colour: the sum of their red, green
// and blue differences.
inline int ColourDistance(const uint8_t* a, const uint8_t* b)
{
    return std::abs(int(a[0]) - int(b[0])) + std::abs(int(a[1]) - int(b[1])) + std::abs(int(a[2]) - int(b[2]));
}

class GameScreenTest : public PlayerTest
{
protected:
    // Each test's game saves into a folder of its own: what an earlier test
    // (or the machine's user) saved must not steer this one.
    void SetUp() override
    {
        PlayerTest::SetUp();
        m_Preferences = std::make_unique<ScopedEnvironment>("VEXEL_PERSISTENT_DATA_PATH", m_SavedGames.Path().c_str());
        PlayerPrefs::StaticDestroy();
    }
    void TearDown() override
    {
        gScenario = nullptr;
        gSeen.clear();
        MsgBoxF::ClassInit();
        DataProcF::gShowConnectBar = false;
        PlayerTest::TearDown();
        m_Preferences.reset();
        PlayerPrefs::StaticDestroy();
    }

    // Runs body in a child process and expects it to end without a failed
    // check (the child reports its failures as they happen).
    template <class Body>
    void InChild(Body body)
    {
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            // A start of the game is a process of its own, whose script
            // random numbers are seeded when it starts: a child would
            // otherwise draw the parent's, the same as every other child
            // (the same check keys, which the server takes once).
            SeedRandomGenerator(std::random_device{}());
            body();
            std::fflush(stdout);
            std::fflush(stderr);
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the player run's checks failed (above)";
    }

    // Runs the player for frames frames at 960 x 640 with the touches
    // given (an input script's lines); keeps the last frame as
    // screen-<shot>.png when shot is given.
    void Run(long frames, const std::string& touches = "", const char* shot = nullptr)
    {
        gSeen.clear();
        WriteData([](const std::string& folder) {
            ASSERT_EQ("", WriteDataFolder(folder, {{"ScreenDriver", "ScreenDriver", "Tests", "PlayerTests.dll"}}));
        });
        PlayerRunOptions options;
        options.dataFolder = m_Data.Path();
        options.batchMode = m_BatchMode;
        options.frames = frames;
        options.screenWidth = m_ScreenWidth;
        options.screenHeight = m_ScreenHeight;
        if (!touches.empty())
        {
            options.inputScript = m_Files.Path() + "/touches.txt";
            std::ofstream(options.inputScript) << touches;
        }
        if (shot != nullptr)
            options.screenshot = m_Files.Path() + "/shot.png";
        PlayerRunResult result;
        ASSERT_EQ(0, RunPlayer(options, m_Data.Path(), &result));
        m_Host = result.host;
        if (shot == nullptr)
            return;
        ASSERT_TRUE(result.screenshotWritten);
        ASSERT_TRUE(ReadPNGFileAsRGBA(options.screenshot, m_Pixels, m_Width, m_Height));
        std::filesystem::copy_file(options.screenshot, std::string("screen-") + shot + ".png",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // A tap at design point (x, y) (the screen is 960 x 640): pressed in
    // one frame, released in the next.
    static std::string Tap(int frame, int x, int y)
    {
        return std::to_string(frame) + " touch 0 began " + std::to_string(x) + " " + std::to_string(y) + "\n" +
               std::to_string(frame + 1) + " touch 0 ended " + std::to_string(x) + " " + std::to_string(y) + "\n";
    }

    // y counts from the top (the file's rows are bottom first).
    Rgb At(int x, int y) const
    {
        const uint8_t* p = &m_Pixels[(size_t(m_Height - 1 - y) * size_t(m_Width) + size_t(x)) * 4];
        return Rgb{p[0], p[1], p[2]};
    }
    template <class Test>
    int Count(int left, int top, int right, int bottom, Test test) const
    {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += test(At(x, y)) ? 1 : 0;
        return count;
    }
    static bool Gold(const Rgb& c) { return c.r > 180 && c.g > 120 && c.b < 120; }
    static bool Navy(const Rgb& c) { return c.b > c.r + 20 && c.b > 50 && c.r < 90; }
    static bool Bright(const Rgb& c) { return c.r > 200 && c.g > 200 && c.b > 200; }

    // onFrame runs first in every frame (a window run sets its clock there).
    void MakeContactSheet(const std::string& sheetName, const std::string& touches,
                          const std::vector<int32_t>& languages, const std::function<void(int)>& onFrame = nullptr);
    int StableHorseChangedPixels(const std::function<void(int)>& onFrame = nullptr);

    // The card of a watched race: the racing horse entered with a hired
    // jockey in the given race, or in the first race of the distance on the
    // surface (turf unless given) when race is 0; the field drawn from a
    // seed of the digit.
    static void CardForAWatchedRace(int32_t race, float distance, char seedDigit, int32_t land = 1)
    {
        GiveRacingHorse();
        PubF::gLang = 1;
        HorseInfoF::ChangeLang();
        ComHorseF::LoadAll();
        RunV::gRaceListSelectJockeyAI = 1;
        for (int32_t r = race > 0 ? race : 1; r <= 60; ++r)
        {
            RunV::gRacNo = r;
            RaceListF::gRaceNoListValue = r;
            MainF::StartSinglePlayRun();
            if (race > 0 || (RunV::gRacDistance == distance && RunV::gRacLand == land))
                break;
        }
        PubF::gRndSeed = vx::String(std::string(120, seedDigit));
        MainF::StartSinglePlayRun();
        Load("RaceCard");
    }

    // The card of the programme's first race with the player's horse entered
    // to be ridden; with a seed digit, the racing horse, the field drawn from
    // a seed of the digit.
    static void CardForTheFirstRace(char seedDigit = 0)
    {
        if (seedDigit != 0)
            GiveRacingHorse();
        else
            GiveHorse();
        RunV::gRacNo = 1;
        RaceListF::gRaceNoListValue = 1;
        RunV::gRaceListSelectJockeyAI = 2;
        PubF::gLang = 1;
        HorseInfoF::ChangeLang();
        ComHorseF::LoadAll();
        if (seedDigit != 0)
            PubF::gRndSeed = vx::String(std::string(120, seedDigit));
        MainF::StartSinglePlayRun();
        Load("RaceCard");
    }

    // A stable of the racing horse with its purse, saved as a player's is
    // (the entry pays from the saved credits).
    static void SaveRacingStable()
    {
        HorseInfoF::ClassInit();
        PubF::gDeviceType = 1;
        HorseInfoF::getUIKey();
        GiveRacingHorse();
        HorseInfoF::gUserNoofHorse = 1;
        HorseInfoF::SaveHorseInfo(1);
        HorseInfoF::SaveUserInfo();
        HorseInfoF::ReEncodeData();
        HorseInfoF::SaveSecurityInfo();
        HorseInfoF::SaveSystemInfo();
        HorseInfoF::DataSave();
        PubF::gLang = 1;
        HorseInfoF::ChangeLang();
        ComHorseF::LoadAll();
    }

    // The card of a tournament race: a schedule of one tournament of the
    // description given, over 1400 m of turf, its race dealt with computer
    // runners only (or with the player's horse at gate 1, its record sent
    // as the registration sends it, when playerRuns), while the race
    // list's last race (race 6) is still in the race values.
    static void CardForATournamentRace(const char* description, bool playerRuns = false)
    {
        using W = WinHorseF;
        GiveRacingHorse();
        PubF::gLang = 1;
        HorseInfoF::ChangeLang();
        ComHorseF::LoadAll();
        RunV::gRacNo = 6;
        RaceListF::gRaceNoListValue = 6;
        W::NewSchedule(1);
        (*W::gWHSNo)[1] = 3;
        (*W::gWHSDesc)[1] = description;
        (*W::gWHSDistance)[1] = 1400;
        (*W::gWHSLand)[1] = 1;
        (*W::gWHSClass)[1] = 8;
        (*W::gWHSINT)[1] = 0;
        W::gSelectWinHorse = 1;
        W::gSelectRaceType = 1;
        W::gWinHorseScreen = 2;
        for (int32_t gate = 1; gate <= 8; ++gate)
        {
            (*RaceListF::gOnlineUserID)[gate] = 0;
            (*RaceListF::gOnlineHorseStr)[gate] = "";
        }
        if (playerRuns)
        {
            (*RaceListF::gOnlineUserID)[1] = HorseInfoF::gUserID;
            (*RaceListF::gOnlineHorseStr)[1] = PubF::EncodeStr(HorseInfoF::getOnlineHorseStr());
        }
        PubF::gRndSeed = vx::String(std::string(120, '4'));
        MainF::StartWinHorse();
        Load("RaceCard");
    }

    // A stable scenario's first steps, for every frame: in frame 1 the
    // racing horse as the stable's only horse (with a region and the
    // promotion card already seen, when settled) and the stable loaded; no
    // server here, so every frame a request ends as a lost connection would.
    static void StableWithTheRacingHorse(int frame, bool settled)
    {
        if (frame == 1)
        {
            GiveRacingHorse();
            HorseInfoF::gUserNoofHorse = 1;
            if (settled)
            {
                HorseInfoF::gUserLOCID = 1;
                HorseInfoF::gDrawAdvFirst = false;
            }
            Load("HorseInfo");
        }
        DataProcF::gShowConnectBar = false;
    }

    // The player's horse and purse for the race entry.
    static void GiveHorse() { testhorses::GivePlayer(); }

    // The player's horse as the stable keeps one ready to race.
    static void GiveRacingHorse() { testhorses::GiveRacingHorse(); }

    ScopedTempFolder m_Files;
    ScopedTempFolder m_SavedGames;
    std::unique_ptr<ScopedEnvironment> m_Preferences;
    std::vector<uint8_t> m_Pixels;
    int m_Width = 0, m_Height = 0;
    int m_ScreenWidth = 960, m_ScreenHeight = 640;
    // Off: a window when a display exists. The host the last run had.
    bool m_BatchMode = true;
    std::string m_Host;
};

