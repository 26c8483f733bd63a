// The game's screens run by the headless player on the built data folder:
// the logo scene moving on to the stable, the race list offering the
// programme and leading, once the entry is accepted, to the race card,
// whose run button starts the race scene (or, for a scene the game does
// not have, gives an error box); the settings and system screens opening
// and closing; the profile screen opening on the owner and leaving for the
// stable; and screenshots of the logo, the race list, the race card,
// a message box in each of the four languages and the loading bar, kept
// in the test's folder as screen-<name>.png. Each player run has a process
// of its own (a child of the test's): the engine is started once per
// process, as the player executable does.
#include "Tests/Player/PlayerTestSupport.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <fstream>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <iterator>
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
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Animation.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "Tools/GameServer/ServerDatabase.h"
#include "Tests/Support/ReadWholeFile.h"

namespace GameScreenScripts
{
// What the driver does in each frame (counting from 1), and what it saw:
// for each frame, the names of the marker objects that existed.
std::function<void(int frame)> gScenario;
std::vector<std::string> gSeen;
const char* const kMarkers[] = {"LogoScrF",  "RaceListF",       "RaceCardF",   "SettingF",   "SysInfoF", "BuyHorseF",
                                "WinHorseF", "StableHorseBody", "MainF",       "HorseInfoF", "UserInfoF"};

// Stays across scene changes and runs the scenario.
class ScreenDriver : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(ScreenDriver, VexelEngine::MonoBehaviour)
    void Start() { VexelEngine::Object::DontDestroyOnLoad(vx::RefCast<VexelEngine::Object>(get_gameObject())); }
    void Update()
    {
        ++m_Frame;
        std::string seen;
        for (const char* marker : kMarkers)
            if (VexelEngine::GameObject::Find(vx::String(marker)))
                seen += std::string(seen.empty() ? "" : ",") + marker;
        gSeen.push_back(seen);
        if (gScenario)
            gScenario(m_Frame);
    }
    int m_Frame = 0;
};
VX_REGISTER_CLASS(ScreenDriver, "Tests", "PlayerTests.dll")
{
    VX_METHOD(Start);
    VX_METHOD(Update);
}
}  // namespace GameScreenScripts

namespace
{
using GameScreenScripts::gScenario;
using GameScreenScripts::gSeen;

void Load(const char* scene) { VexelEngine::Application::LoadLevel(vx::String(scene)); }

// The first frame whose markers include name, else 0.
int FirstFrameWith(const std::string& name)
{
    for (size_t i = 0; i < gSeen.size(); ++i)
        if (("," + gSeen[i] + ",").find("," + name + ",") != std::string::npos)
            return int(i) + 1;
    return 0;
}

// Whether the segment from a to b passes through the box (slab test).
bool SegmentCrossesBox(const Vector3f& a, const Vector3f& b, const AABB& box)
{
    float enter = 0.0f, leave = 1.0f;
    const Vector3f lo = box.GetMin(), hi = box.GetMax();
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = b[axis] - a[axis];
        if (std::fabs(d) < 1e-6f)
        {
            if (a[axis] < lo[axis] || a[axis] > hi[axis])
                return false;
            continue;
        }
        float t0 = (lo[axis] - a[axis]) / d, t1 = (hi[axis] - a[axis]) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    return true;
}

void CollectSceneryBetween(Transform& node, const Vector3f& a, const Vector3f& b, std::vector<std::string>& out)
{
    Vexel::GameObject& go = node.GetGameObject();
    if (go.IsActive())
        if (Renderer* renderer = go.QueryComponent<Renderer>())
        {
            // Posts and poles thinner than a metre hide the runners for a
            // frame as the camera passes them, as at any course.
            const AABB& box = renderer->GetWorldAABB();
            const bool thin = box.m_Extent.x < 0.5f && box.m_Extent.z < 0.5f;
            if (renderer->GetEnabled() && !thin && SegmentCrossesBox(a, b, box))
                out.push_back(go.GetName());
        }
    for (int i = 0; i < node.GetChildrenCount(); ++i)
        CollectSceneryBetween(*node.GetChild(i), a, b, out);
}

// The racecourse's buildings and trees whose boxes the sight line from a
// to b crosses, by name.
std::vector<std::string> SceneryBetween(const Vector3f& a, const Vector3f& b)
{
    std::vector<std::string> names;
    for (const char* root : {"PlayGround_HK_SaiTin_Building", "PlayGround_HK_SaiTin_Tree"})
        if (Vexel::GameObject* go = FindGameObject(root))
            if (Transform* transform = go->QueryComponent<Transform>())
                CollectSceneryBetween(*transform, a, b, names);
    return names;
}

struct Rgb
{
    int r, g, b;
};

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
    // jockey in the given race, or in the first turf race of the distance
    // when race is 0; the field drawn from a seed of the digit.
    static void CardForAWatchedRace(int32_t race, float distance, char seedDigit)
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
            if (race > 0 || (RunV::gRacDistance == distance && RunV::gRacLand == 1))
                break;
        }
        PubF::gRndSeed = vx::String(std::string(120, seedDigit));
        MainF::StartSinglePlayRun();
        Load("RaceCard");
    }

    // The card of the programme's first race with the player's horse entered.
    static void CardForTheFirstRace()
    {
        GiveHorse();
        RunV::gRacNo = 1;
        RaceListF::gRaceNoListValue = 1;
        RunV::gRaceListSelectJockeyAI = 2;
        PubF::gLang = 1;
        HorseInfoF::ChangeLang();
        ComHorseF::LoadAll();
        MainF::StartSinglePlayRun();
        Load("RaceCard");
    }

    // The player's horse and purse for the race entry.
    static void GiveHorse()
    {
        HorseInfoF::gCurHORNo = 1;
        HorseInfoF::gUserID = 4242;
        (*HorseInfoF::gHORName)[1] = "1Thunder Bolt";
        HorseInfoF::gCredits = 100000;
        HorseInfoF::gUserName = "1Rider";
    }

    // The player's horse as the stable keeps one ready to race.
    static void GiveRacingHorse()
    {
        GiveHorse();
        using H = HorseInfoF;
        (*H::gHORID)[1] = 77;
        (*H::gHORAge)[1] = 3;
        (*H::gHORGrade)[1] = 4;
        (*H::gHORPoint)[1] = 80;
        (*H::gHORStarting)[1] = 70;
        (*H::gHORTurnRound)[1] = 60;
        (*H::gHORControl)[1] = 70;
        (*H::gHORBMaxSpeed)[1] = 1150;
        (*H::gHORMaxSpeed)[1] = 1140;
        (*H::gHORBTopPower)[1] = 450;
        (*H::gHORTopPower)[1] = 440;
        (*H::gHORMinDistance)[1] = 1000;
        (*H::gHORMaxDistance)[1] = 1600;
        (*H::gHORDistance)[1] = 1200;
        (*H::gHORRunningMethod)[1] = 2;
        (*H::gHORGoodRM)[1] = "23";
        (*H::gHORRMPos)[1] = 4;
        (*H::gHORHR)[1] = 3;
        (*H::gHORHair)[1] = 2;
        (*H::gHORAllowTrain)[1] = 8;
        (*H::gHORBAllowTrain)[1] = 10;
        (*H::gHORBWeight1)[1] = 450;
        (*H::gHORBWeight2)[1] = 480;
        (*H::gHORWeight)[1] = 465;
    }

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

TEST_F(GameScreenTest, TheLogoShowsThenTheStableFollows)
{
    gScenario = [](int frame) {
        if (frame == 1)
            Load("Logo");
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(3, "", "logo"));
        // The icon's blue tile in the middle, the gold logo words at the top left.
        EXPECT_GT(Count(380, 220, 580, 420, [](const Rgb& c) { return c.b > c.r + 40; }), 8000);
        EXPECT_GT(Count(0, 0, 512, 160, Gold), 500);
    });
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(12));
        const int logo = FirstFrameWith("LogoScrF"), stable = FirstFrameWith("StableHorseBody");
        ASSERT_GT(logo, 0);
        // 100 ms at a thirtieth of a second a frame: the logo's fourth GUI
        // pass asks for the stable, which is there two frames later (the
        // load is queued for the next frame's start).
        EXPECT_GT(stable, logo + 3);
        EXPECT_LE(stable, logo + 6);
    });
}

TEST_F(GameScreenTest, TheStableSceneRunsItsScreen)
{
    gScenario = [](int frame) {
        if (frame == 1)
            Load("HorseInfo");
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(6));
        const int stable = FirstFrameWith("HorseInfoF");
        ASSERT_GT(stable, 0);
        EXPECT_GT(FirstFrameWith("StableHorseBody"), 0);
        // The screen started: its first start-up in the process is done.
        EXPECT_FALSE(LogoScrF::gHorseInfoFirstLoad);
    });
    // With a horse: the stable's horse in front of the building, the
    // action column and the bars around it.
    gScenario = [](int frame) {
        if (frame == 1)
        {
            GiveRacingHorse();
            HorseInfoF::gUserNoofHorse = 1;
            Load("HorseInfo");
        }
        // No server here: the automatic log-in ends as a reply would.
        DataProcF::gShowConnectBar = false;
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(30, "", "stable"));
        EXPECT_GT(FirstFrameWith("HorseInfoF"), 0);
    });
}

// The stable's horse is alive: two pictures of the stable two seconds
// apart differ on the horse (its idle breathes, looks about, swishes its
// tail), while the building behind it stays as it was.
TEST_F(GameScreenTest, TheStableHorseMovesBetweenTwoFramesTwoSecondsApart)
{
    EXPECT_GT(StableHorseChangedPixels(), 200) << "the stable horse stood still for two seconds";
}

// A finger held on the stable horse's head for two seconds: the horse
// answers with one of its head actions (idle A's second, third or fourth
// clip). Its first random idle, taken as the screen starts, has ended
// before the finger comes (the clips last at most three seconds).
TEST_F(GameScreenTest, AFingerHeldOnTheStableHorsesHeadMakesItReact)
{
    const std::string log = m_Files.Path() + "/reaction.txt";
    InChild([&] {
        int reacted = 0;
        bool idleBefore = true;
        gScenario = [&](int frame) {
            if (frame == 1)
            {
                GiveRacingHorse();
                HorseInfoF::gUserNoofHorse = 1;
                Load("HorseInfo");
            }
            DataProcF::gShowConnectBar = false;
            auto body = VexelEngine::GameObject::Find(vx::String("StableHorseBody"));
            auto animation = body ? vx::RefCast<VexelEngine::AnimationComponent>(body->get_animation()) : nullptr;
            bool headAction = false;
            for (const char* clip : {"idleA02", "idleA03", "idleA04"})
                headAction = headAction || (animation && animation->IsPlaying(vx::String(clip)));
            if (frame == 119)
                idleBefore = !headAction;
            if (frame >= 120 && headAction && reacted == 0)
                reacted = frame;
        };
        // The head's touch area in the 960 x 640 layout, held from frame 120
        // for 60 frames (two seconds at thirty frames a second).
        ASSERT_NO_FATAL_FAILURE(Run(200, "120 touch 0 began 350 232\n180 touch 0 ended 350 232\n"));
        std::ofstream(log) << idleBefore << " " << reacted << "\n";
    });
    bool idleBefore = false;
    int reacted = 0;
    std::ifstream(log) >> idleBefore >> reacted;
    ASSERT_TRUE(idleBefore) << "the horse's first random idle still played when the finger came";
    // The first reaction needs a second of touching.
    EXPECT_GT(reacted, 145) << "the horse did not answer the touch on its head";
    EXPECT_LT(reacted, 185);
}

// The first detail press of a run also brings the promotion card: its
// close mark and its download button are drawn where they are pressed;
// the download button opens the configured page and leaves the card up,
// the close mark takes it down. While the card is up the detail window's
// RECORD tab does nothing; once it is down the tab turns the page.
std::vector<std::string> gOpenedPages;
void RecordOpenedPage(const std::string& url) { gOpenedPages.push_back(url); }

TEST_F(GameScreenTest, ThePromotionCardShowsItsButtonsWhereTheyArePressed)
{
    const std::string log = m_Files.Path() + "/promotion.txt";
    ScopedEnvironment link(HorseInfoF::kPromotionLinkVariable, "http://127.0.0.1:9/more-games");
    InChild([&] {
        SetURLOpener(&RecordOpenedPage);
        bool shown = false, afterDownload = false, afterClose = true;
        int pageUnderCard = 0, pageAfter = 0;
        gScenario = [&](int frame) {
            if (frame == 1)
            {
                GiveRacingHorse();
                HorseInfoF::gUserNoofHorse = 1;
                Load("HorseInfo");
            }
            DataProcF::gShowConnectBar = false;
            if (frame == 45)
            {
                shown = HorseInfoF::gDrawAdv;
                QueueScreenshotPath(m_Files.Path() + "/promotion.png", 1);
            }
            if (frame == 70)
                afterDownload = HorseInfoF::gDrawAdv;
            if (frame == 70)
                pageUnderCard = HorseInfoF::gHorseDetailScreen;
            if (frame == 95)
                afterClose = HorseInfoF::gDrawAdv;
            if (frame == 115)
                pageAfter = HorseInfoF::gHorseDetailScreen;
        };
        // DETAIL, then the card's download button, the RECORD tab under the
        // card, the card's close mark and the RECORD tab again.
        ASSERT_NO_FATAL_FAILURE(Run(120, Tap(30, 762, 139) + Tap(55, 190, 410) + Tap(62, 253, 512) + Tap(80, 585, 152) +
                                             Tap(100, 253, 512)));
        std::ofstream(log) << shown << afterDownload << afterClose << " " << gOpenedPages.size() << " "
                           << (gOpenedPages.empty() ? "-" : gOpenedPages[0]) << " pages " << pageUnderCard << pageAfter
                           << "\n";
        SetURLOpener(nullptr);
    });
    EXPECT_EQ(ReadWholeFile(log), "110 1 http://127.0.0.1:9/more-games pages 12\n")
        << "card shown, up after the download button, down after the close mark; the page opened once; the "
           "record page only once the card is down";
    ASSERT_TRUE(ReadPNGFileAsRGBA(m_Files.Path() + "/promotion.png", m_Pixels, m_Width, m_Height));
    // The red close mark over (558, 128, 54, 48) and the green download
    // button over (134, 370, 119, 81).
    EXPECT_GT(Count(558, 128, 612, 176, [](const Rgb& c) { return c.r > 110 && c.r > c.g + 50 && c.r > c.b + 50; }), 54 * 48 / 4);
    EXPECT_GT(Count(134, 370, 253, 451, [](const Rgb& c) { return c.g > 130 && c.r < 120 && c.b < 120; }), 119 * 81 / 3);
}

TEST_F(GameScreenTest, TheRaceListOffersTheProgrammeAndLeadsToTheRaceCard)
{
    int accepted = 0;
    gScenario = [&](int frame) {
        if (frame == 1)
        {
            GiveHorse();
            Load("RaceList");
        }
        // The racing server accepts the entry's data check.
        if (DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String("D01"))
        {
            DataProcF::gShowConnectBar = false;
            accepted = frame;
            RaceListF::ConfirmCheckData();
        }
    };
    InChild([&] {
        // Race 2 (second row), then RIDE: the player rides.
        ASSERT_NO_FATAL_FAILURE(Run(24, Tap(6, 400, 168) + Tap(10, 540, 534), "racecard"));
        EXPECT_EQ(RaceListF::gRaceNoListValue, 2);
        EXPECT_EQ(RunV::gRaceListSelectJockeyAI, 2);
        EXPECT_GT(accepted, 0);
        EXPECT_GT(FirstFrameWith("RaceCardF"), accepted);
        // The field of eight on the card, the player's horse among them.
        int mine = 0;
        for (int gate = 1; gate <= 8; ++gate)
        {
            EXPECT_GT(PubF::Len((*RunV::gRacHORName)[gate]), 0) << gate;
            mine += (*RunV::gRacHORName)[gate] == vx::String("1Thunder Bolt") ? 1 : 0;
        }
        EXPECT_EQ(mine, 1);
        EXPECT_GT(Count(40, 110, 820, 520, Navy), 40000);
    });
}

// The hired jockey's picker: its three rows lie on its board, so the race
// list beside the board stays in view, the chosen race's gold row among it.
TEST_F(GameScreenTest, TheJockeyPickersRowsStayOnItsBoard)
{
    gScenario = [](int frame) {
        if (frame == 1)
        {
            GiveHorse();
            Load("RaceList");
        }
        // The racing server accepts the entry's data check.
        if (DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String("D01"))
        {
            DataProcF::gShowConnectBar = false;
            RaceListF::ConfirmCheckData();
        }
    };
    InChild([&] {
        // Race 5 (its row at 300 to 348, under the picker's second row),
        // then JOCKEY: a jockey is hired.
        ASSERT_NO_FATAL_FAILURE(Run(16, Tap(5, 400, 324) + Tap(9, 730, 534), "jockey-picker"));
        EXPECT_EQ(RaceListF::gRaceNoListValue, 5);
        ASSERT_TRUE(RaceListF::gSelectChooseJockey);
        // The picker's rows with the jockeys' names, on the board.
        EXPECT_GT(Count(300, 224, 660, 400, Navy), 40000);
        EXPECT_GT(Count(300, 224, 660, 400, Bright), 300);
        // Right of the board (which ends at 700) the chosen race's row.
        EXPECT_GT(Count(710, 304, 810, 344, Gold), 3000);
        // The entry is paid and a jockey is to be chosen: BACK, pressed and
        // held under the picker, neither lights up nor leaves the list.
        const std::vector<uint8_t> still = m_Pixels;
        ASSERT_NO_FATAL_FAILURE(Run(16, Tap(5, 400, 324) + Tap(9, 730, 534) + "15 touch 0 began 908 50\n",
                                    "jockey-picker-back"));
        EXPECT_TRUE(RaceListF::gSelectChooseJockey);
        EXPECT_EQ(FirstFrameWith("HorseInfoF"), 0);
        ASSERT_EQ(m_Pixels.size(), still.size());
        int changed = 0;
        for (int y = 20; y < 80; ++y)
            for (int x = 860; x < 956; ++x)
            {
                const size_t at = (size_t(m_Height - 1 - y) * size_t(m_Width) + size_t(x)) * 4;
                changed += std::memcmp(&m_Pixels[at], &still[at], 3) != 0 ? 1 : 0;
            }
        EXPECT_EQ(changed, 0) << "the BACK button lit under the jockey picker";
    });
}

TEST_F(GameScreenTest, RaceListScreenshot)
{
    gScenario = [](int frame) {
        if (frame == 1)
            Load("RaceList");
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(8, Tap(5, 400, 220), "racelist"));
        EXPECT_EQ(RaceListF::gRaceNoListValue, 3);
        // The board, its rows and the chosen row's gold.
        EXPECT_GT(Count(40, 92, 820, 500, Navy), 60000);
        EXPECT_GT(Count(40, 196, 820, 244, Gold), 5000);
        // Texts on the rows.
        EXPECT_GT(Count(100, 92, 400, 500, Bright), 500);
    });
}

TEST_F(GameScreenTest, TheRaceCardStartsTheRaceSceneOrSaysItIsMissing)
{
    gScenario = [](int frame) {
        if (frame == 1)
            CardForTheFirstRace();
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(14, Tap(5, 730, 538)));
        EXPECT_GT(FirstFrameWith("MainF"), FirstFrameWith("RaceCardF"));
        EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    });
    InChild([&] {
        RaceCardF::gRaceScene = "PlayGround_Missing";
        ASSERT_NO_FATAL_FAILURE(Run(14, Tap(5, 730, 538), "racecard-missing-scene"));
        EXPECT_EQ(FirstFrameWith("MainF"), 0);
        EXPECT_FALSE(MsgBoxF::gShowLoadingBar);
        EXPECT_EQ(MsgBoxF::gMessageMode, 1);
        EXPECT_NE((*MsgBoxF::gMessage)[1].ToUTF8().find("PlayGround_Missing"), std::string::npos);
        // The box is up, over the card.
        EXPECT_GT(Count(300, 400, 800, 540, Navy), 20000);
    });
}

// The scenery beyond the course (the background trees, the skyline, the
// buildings and boards beyond the back straight) shows on the low display
// level only while it is within 250 metres of the camera, and always on the
// high level.
TEST_F(GameScreenTest, TheLowDisplayLevelHidesTheFarSceneryAndTheHighLevelShowsIt)
{
    static const char* const kFar[] = {"BGTree",        "SPBuilding",       "OutsideBdg_Brown", "OutsideBgd_White",
                                       "OutsideBoardA", "RotateHighLugger", "SHighLugger"};
    for (const int32_t level : {0, 1})
    {
        SCOPED_TRACE(testing::Message() << "display level " << level);
        InChild([&] {
            m_ScreenWidth = 480;
            m_ScreenHeight = 320;
            int raceScene = 0, far = 0, hidden = 0, wrong = 0;
            gScenario = [&](int frame) {
                if (frame == 1)
                    CardForTheFirstRace();
                if (raceScene == 0 && FirstFrameWith("MainF") > 0 && RunV::gRacStatus == 6)
                    raceScene = frame;
                // The run's first screen (the card) sets the device's level
                // up; the level given stands for the player's choice.
                if (raceScene == 0)
                    PubF::gDisplayLevel = level;
                if (raceScene == 0 || frame != raceScene + 3)
                    return;
                Vexel::GameObject* building = FindGameObject("PlayGround_HK_SaiTin_Building");
                ASSERT_NE(building, nullptr);
                const Transform& group = *building->QueryComponent<Transform>();
                const Vector3f camera(RunV::gMainCamPos.x, RunV::gMainCamPos.y, RunV::gMainCamPos.z);
                for (int i = 0; i < group.GetChildrenCount(); ++i)
                {
                    Vexel::GameObject& go = group.GetChild(i)->GetGameObject();
                    const std::string name = go.GetName();
                    bool isFar = false;
                    for (const char* stem : kFar)
                        isFar = isFar || name.rfind(stem, 0) == 0;
                    Renderer* renderer = go.QueryComponent<Renderer>();
                    if (!isFar || renderer == nullptr)
                        continue;
                    ++far;
                    hidden += renderer->GetEnabled() ? 0 : 1;
                    // The camera moves in the frame: at about 250 m either
                    // state is the rule's.
                    const float d = Magnitude(group.GetChild(i)->GetPosition() - camera);
                    const bool shown = level != 0 || d < 245;
                    if (std::fabs(d - 250) > 5 && renderer->GetEnabled() != shown)
                    {
                        ++wrong;
                        ADD_FAILURE() << name << " at " << d << " m is " << (renderer->GetEnabled() ? "shown" : "hidden");
                    }
                }
            };
            // The card's start, on a screen of half the layout's size.
            ASSERT_NO_FATAL_FAILURE(Run(24, Tap(5, 365, 269)));
            ASSERT_GT(raceScene, 0) << "the race scene did not start";
            EXPECT_GT(far, 60);
            EXPECT_EQ(wrong, 0);
            if (level == 0)
                EXPECT_GT(hidden, far / 2);
            else
                EXPECT_EQ(hidden, 0);
        });
    }
}

TEST_F(GameScreenTest, AMessageBoxInEachLanguage)
{
    const char* const names[] = {"english", "traditional-chinese", "japanese", "simplified-chinese"};
    for (int32_t language = 1; language <= 4; ++language)
    {
        gScenario = [language](int frame) {
            if (frame == 1)
                Load("RaceList");
            if (frame == 3)
            {
                PubF::gLang = language;
                HorseInfoF::ChangeLang();
                MsgBoxF::ShowInfo(TxtF::MSG_NoCredit);
                (*MsgBoxF::gMessage)[2] = TxtF::TXT_FindPlayer;
            }
        };
        InChild([&] {
            ASSERT_NO_FATAL_FAILURE(Run(14, "", (std::string("msgbox-") + names[language - 1]).c_str()));
            EXPECT_EQ(MsgBoxF::gMessageMode, 1) << language;
            // The panel in its resting place, the secretary beside it, words on it.
            EXPECT_GT(Count(0, 400, 830, 540, Navy), 30000) << language;
            EXPECT_GT(Count(240, 410, 800, 500, Bright), 300) << language;
            EXPECT_GT(Count(0, 336, 150, 420, [](const Rgb& c) { return !Navy(c); }), 2000) << language;
        });
    }
}

TEST_F(GameScreenTest, TheLoadingBarOverTheDimmedScreen)
{
    gScenario = [](int frame) {
        if (frame == 1)
            Load("RaceList");
        if (frame == 5)
        {
            MsgBoxF::gLoadingScene = "Setting";
            MsgBoxF::gShowLoadingBar = true;
        }
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(5, "", "loading"));
        // The picture in the middle of the upper band keeps its own colours
        // (its white words); the screen around it is dimmed.
        EXPECT_GT(Count(380, 250, 580, 290, Bright), 300);
        EXPECT_EQ(Count(40, 92, 280, 240, Bright), 0);
        EXPECT_EQ(Count(40, 92, 280, 240, Gold), 0);
    });
}

// The graphics level a player picks in the settings holds on the screens
// that follow (every screen's start used to put the device's level back, so
// the other level never reached the stable or a race).
TEST_F(GameScreenTest, TheGraphicsLevelPickedInTheSettingsHoldsOnTheScreensAfterThem)
{
    InChild([&] {
        int32_t before = -1, onSettings = -1, onStable = -1, onList = -1;
        int stable = 0, list = 0;
        gScenario = [&](int frame) {
            if (frame == 1)
                Load("Setting");
            if (frame == 8)
                before = PubF::gDisplayLevel;
            if (frame == 20)
                onSettings = PubF::gDisplayLevel;
            if (frame == 22)
                Load("HorseInfo");
            if (stable == 0 && frame > 22 && FirstFrameWith("HorseInfoF") > 0)
                stable = frame;
            if (stable > 0 && frame == stable + 5)
            {
                onStable = PubF::gDisplayLevel;
                Load("RaceList");
            }
            if (list == 0 && FirstFrameWith("RaceListF") > 0)
                list = frame;
            if (list > 0 && frame == list + 5)
                onList = PubF::gDisplayLevel;
        };
        // LOW, the first of the graphics options, in the settings' frame 10.
        ASSERT_NO_FATAL_FAILURE(Run(90, Tap(10, 150, 440)));
        ASSERT_EQ(before, 1) << "the test's device has the high level";
        EXPECT_EQ(onSettings, 0) << "the tap picked LOW";
        ASSERT_GT(stable, 0);
        ASSERT_GT(list, 0);
        EXPECT_EQ(onStable, 0);
        EXPECT_EQ(onList, 0);
    });
}

TEST_F(GameScreenTest, TheSmallScreensOpenAndClose)
{
    for (const char* screen : {"Setting", "SysInfo", "BuyHorse"})
    {
        gScenario = [screen](int frame) {
            if (frame == 1)
            {
                Load(screen);
                // Three events for the system screen: one running, two to come.
                const int64_t day = DateTime::kTicksPerDay, now = DateTime::Now().ticks;
                const char* const starts[] = {"", "2026/12/01 00:00:00", "2027/01/05 00:00:00", "2027/02/10 00:00:00"};
                const char* const ends[] = {"", "2027/12/31 00:00:00", "2027/01/20 00:00:00", "2027/02/28 00:00:00"};
                for (int32_t n = 1; n <= 3; ++n)
                {
                    (*HorseInfoF::gEventStartDate)[n] = starts[n];
                    (*HorseInfoF::gEventEndDate)[n] = ends[n];
                    (*HorseInfoF::gEventEvent)[n] = n;
                    (*HorseInfoF::gEventActualStartDate)[n].ticks = n == 1 ? now - day : now + n * 30 * day;
                    (*HorseInfoF::gEventActualEndDate)[n].ticks = now + (n + 1) * 40 * day;
                }
            }
            // No server here: the system screen's request for the events
            // ends as a reply would.
            if (DataProcF::gShowConnectBar)
                DataProcF::gShowConnectBar = false;
        };
        InChild([&] {
            ASSERT_NO_FATAL_FAILURE(Run(24, "", screen));
            EXPECT_GT(FirstFrameWith(std::string(screen) + "F"), 0) << screen;
            // The screen's board with its gold frame; the back button's red,
            // or on the system screen (whose back button is the bar's own top
            // slot) the teal refresh button below it.
            EXPECT_GT(Count(20, 12, 840, 560, Navy), 100000) << screen;
            if (std::string(screen) == "SysInfo")
                EXPECT_GT(Count(860, 75, 956, 135, [](const Rgb& c) { return c.g > c.r + 60 && c.b > c.r + 40; }), 1000);
            else
                EXPECT_GT(Count(860, 20, 956, 80, [](const Rgb& c) { return c.r > c.g + 60; }), 1000) << screen;
        });
        InChild([&] {
            // Back: the column's top button, once the screen takes touches
            // (half a second after it starts).
            ASSERT_NO_FATAL_FAILURE(Run(60, Tap(45, 908, 50)));
            const int opened = FirstFrameWith(std::string(screen) + "F");
            EXPECT_GT(opened, 0) << screen;
            EXPECT_GT(FirstFrameWith("StableHorseBody"), opened) << screen;
        });
    }
}
TEST_F(GameScreenTest, TheProfileScreenShowsTheOwnerAndGoesBackToTheStable)
{
    gScenario = [](int frame) {
        if (frame == 1)
        {
            HorseInfoF::gUserName = "1Sam Rider";
            HorseInfoF::gUserRegInfoCoin = 0;
            HorseInfoF::gUserRegFBCoin = 0;
            Load("UserInfo");
        }
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(24, "", "userinfo"));
        EXPECT_GT(FirstFrameWith("UserInfoF"), 0);
        EXPECT_EQ(MsgBoxF::gMessageMode, 0) << (*MsgBoxF::gMessage)[1].ToUTF8();
        // The page's background over most of the screen.
        EXPECT_GT(Count(20, 12, 840, 560, Navy), 100000);
    });
    InChild([&] {
        // Back: the column's top button, once the input hold has passed.
        ASSERT_NO_FATAL_FAILURE(Run(40, Tap(30, 908, 40)));
        const int opened = FirstFrameWith("UserInfoF");
        EXPECT_GT(opened, 0);
        EXPECT_GT(FirstFrameWith("StableHorseBody"), opened);
    });
}

// A member id typed for longer than the screen's input hold, finished
// with Return, and OK tapped at once: the add request goes out. (The hold
// that opening the box set runs down while the keyboard is up.)
TEST_F(GameScreenTest, OKRightAfterTypingAMemberIdSendsTheFriendRequest)
{
    const std::string log = m_Files.Path() + "/invite.txt";
    InChild([&] {
        std::string sent;
        gScenario = [&](int frame) {
            if (frame == 1)
            {
                HorseInfoF::gUserName = "1Sam Rider";
                HorseInfoF::gUserRegInfoCoin = 0;
                HorseInfoF::gUserRegFBCoin = 0;
                Load("UserInfo");
            }
            if (DataProcF::gShowConnectBar && frame > 100)
                sent += DataProcF::gConnectType.ToUTF8();
            // No server here: a request ends as a lost connection would.
            DataProcF::gShowConnectBar = false;
        };
        // The friends page, INVITE, the id typed over a second, Return and
        // OK two frames later.
        const std::string typing = Tap(30, 911, 300) + Tap(60, 911, 238) + "70 text \"ZZZZZ\"\n" +
                                   "100 text \".9\"\n" + "102 key return down\n103 key return up\n" + Tap(105, 699, 287);
        ASSERT_NO_FATAL_FAILURE(Run(120, typing));
        std::ofstream(log) << sent << " " << UserInfoF::gInputMemberID.ToUTF8() << "\n";
    });
    EXPECT_EQ(ReadWholeFile(log), "G03 ZZZZZ.9\n") << "the request of the typed member id";
}

TEST_F(GameScreenTest, TheTournamentScreenListsStagesAndGoesBack)
{
    gScenario = [](int frame) {
        if (frame == 1)
        {
            // Two tournaments: one open for registration, one at its semi-finals.
            WinHorseF::NewSchedule(2);
            const char* const names[] = {"", "Spring Knockout Cup", "Autumn Sprint Knockout"};
            for (int32_t n = 1; n <= 2; ++n)
            {
                (*WinHorseF::gWHSDesc)[n] = names[n];
                (*WinHorseF::gWHSDistance)[n] = n == 1 ? 1600 : 1200;
            }
            (*WinHorseF::gWHSRegisterDate)[1] = "2999/01/01 00:00:00";
            (*WinHorseF::gWHSBeginRaceDate)[2] = "2000/01/01 00:00:00";
            (*WinHorseF::gWHSSemiRaceDate1)[2] = "2000/01/02 00:00:00";
            WinHorseF::gWinHorseScreen = 1;
            Load("WinHorse");
        }
        // No server here: the schedule request ends as a reply would.
        if (DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String("W01"))
            DataProcF::gShowConnectBar = false;
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(14, "", "winhorse"));
        EXPECT_GT(FirstFrameWith("WinHorseF"), 0);
        EXPECT_GT(Count(40, 110, 790, 200, Navy), 20000);
        // The rows' green ENTER buttons.
        EXPECT_GT(Count(740, 100, 830, 180, [](const Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 20; }), 1000);
    });
    InChild([&] {
        // The second tournament's ENTER: its stages; then back to the
        // list, and back again to the user information scene. Each tap
        // waits out the half second in which the screen takes no touch.
        ASSERT_NO_FATAL_FAILURE(
            Run(140, Tap(40, 785, 161) + Tap(80, 908, 50) + Tap(120, 908, 50), "winhorse-back"));
        EXPECT_EQ(WinHorseF::gSelectWinHorse, 2);
        EXPECT_EQ(WinHorseF::gWinHorseScreen, 1);
        EXPECT_GT(FirstFrameWith("UserInfoF"), FirstFrameWith("WinHorseF"));
        EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    });
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(50, Tap(40, 785, 161), "winhorse-stages"));
        EXPECT_EQ(WinHorseF::gWinHorseScreen, 2);
        EXPECT_EQ(WinHorseF::getWinHorseStatus(2), 3);
    });
}
}  // namespace

// Every screen once (the scenario below, on the screen size and host the
// test has set), laid out on one sheet, sheetName in the test's folder, to
// look over: the logo, the stable with its training and equipment windows
// (opened by touches, which the caller gives for its screen size), the race
// list, the race card, the profile, the tournament list, the settings,
// system and purchase screens and a message box. The data is what the
// replies would have left (no server here).
void GameScreenTest::MakeContactSheet(const std::string& sheetName, const std::string& touches,
                                      const std::vector<int32_t>& languages, const std::function<void(int)>& onFrame)
{
    // Each picture beside the sheet: "contact-sheet-stable-1.png" and so on.
    const std::string tilePrefix = sheetName.substr(0, sheetName.rfind('.')) + "-";
    struct Shot
    {
        int frame;
        const char* name;
    };
    // Loads at the frame before each picture's stretch; the stable's
    // windows through its buttons.
    static const Shot kShots[] = {{3, "logo"},       {45, "stable"},      {80, "stable-train"}, {115, "stable-equip"},
                                  {150, "racelist"}, {190, "racecard"},   {230, "profile"},     {270, "tournaments"},
                                  {310, "settings"}, {350, "system"},     {390, "purchase"},    {430, "message"}};
    constexpr int kFrames = 432;
    const auto scenario = [&tilePrefix, &onFrame](int32_t language) {
        return [language, tilePrefix, onFrame](int frame) {
            using H = HorseInfoF;
            if (onFrame)
                onFrame(frame);
            if (frame == 1)
            {
                GiveRacingHorse();
                H::gUserNoofHorse = 1;
                H::gUserLOCID = 1;
                H::gDrawAdvFirst = false;
                // The owner has taken the free diamonds: no offer box.
                H::gUserRegInfoCoin = 0;
                H::gUserRegFBCoin = 0;
                PubF::gLang = language;
                H::ChangeLang();
                ComHorseF::LoadAll();
                Load("Logo");
            }
            // No server: every request ends as a reply would.
            DataProcF::gShowConnectBar = false;
            // A screen's start reads the saved language: the pass's wins.
            if (PubF::gLang != language)
            {
                PubF::gLang = language;
                H::ChangeLang();
            }
            if (frame == 10)
                Load("HorseInfo");
            if (frame == 120)
                Load("RaceList");
            if (frame == 160)
            {
                RunV::gRacNo = 1;
                RaceListF::gRaceNoListValue = 1;
                RunV::gRaceListSelectJockeyAI = 2;
                MainF::StartSinglePlayRun();
                Load("RaceCard");
            }
            if (frame == 200)
                Load("UserInfo");
            if (frame == 240)
            {
                WinHorseF::NewSchedule(1);
                (*WinHorseF::gWHSDesc)[1] = "Tour Cup";
                (*WinHorseF::gWHSDistance)[1] = 1600;
                (*WinHorseF::gWHSRegisterDate)[1] = "2999/01/01 00:00:00";
                WinHorseF::gWinHorseScreen = 1;
                Load("WinHorse");
            }
            if (frame == 280)
                Load("Setting");
            if (frame == 320)
                Load("SysInfo");
            if (frame == 360)
                Load("BuyHorse");
            if (frame == 400)
            {
                Load("RaceList");
            }
            if (frame == 410)
                MsgBoxF::ShowInfo(TxtF::MSG_NoCredit);
            for (const Shot& shot : kShots)
                if (frame == shot.frame)
                    QueueScreenshotPath(tilePrefix + shot.name + "-" + std::to_string(language) + ".png", 1);
        };
    };
    for (int32_t language : languages)
    {
        gScenario = scenario(language);
        InChild([&] { ASSERT_NO_FATAL_FAILURE(Run(kFrames, touches)); });
    }

    // The sheet: a band of four pictures a row for each language, in the
    // order given.
    constexpr int kColumns = 4, kRows = int(std::size(kShots) + kColumns - 1) / kColumns;
    const int bands = int(languages.size());
    const int tileW = m_ScreenWidth, tileH = m_ScreenHeight, sheetW = tileW * kColumns, sheetH = tileH * kRows * bands;
    std::vector<uint8_t> sheet(size_t(sheetW) * size_t(sheetH) * 4, 0);
    std::map<std::string, std::vector<uint8_t>> tiles;
    for (int pass = 0; pass < bands; ++pass)
        for (size_t k = 0; k < std::size(kShots); ++k)
        {
            const std::string name = std::string(kShots[k].name) + "-" + std::to_string(languages[size_t(pass)]);
            std::vector<uint8_t> rgba;
            int w = 0, h = 0;
            ASSERT_TRUE(ReadPNGFileAsRGBA(tilePrefix + name + ".png", rgba, w, h)) << name;
            ASSERT_EQ(w, tileW) << name;
            ASSERT_EQ(h, tileH) << name;
            // Something drawn: more than a few colours' worth of change.
            std::set<uint32_t> colours;
            for (size_t i = 0; i + 3 < rgba.size() && colours.size() < 64; i += 4 * 97)
                colours.insert(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
            EXPECT_GE(colours.size(), 16u) << name << " looks blank";
            const int column = int(k) % kColumns, row = pass * kRows + int(k) / kColumns;
            // The pictures' rows are bottom first, as the sheet's are.
            for (int y = 0; y < tileH; ++y)
                std::copy_n(&rgba[size_t(y) * size_t(tileW) * 4], size_t(tileW) * 4,
                            &sheet[(size_t(sheetH - (row + 1) * tileH + y) * size_t(sheetW) + size_t(column * tileW)) * 4]);
            tiles[name] = std::move(rgba);
        }
    ASSERT_TRUE(WriteRGBAImageAsPNGFile(sheetName, sheet.data(), sheetW, sheetH));
    // TRAIN and EQUIP opened their windows over the stable's left side.
    for (int32_t language : languages)
    {
        const std::string suffix = "-" + std::to_string(language);
        const std::vector<uint8_t>& stable = tiles["stable" + suffix];
        for (const char* name : {"stable-train", "stable-equip"})
        {
            const std::vector<uint8_t>& opened = tiles[name + suffix];
            int differ = 0;
            for (int y = 0; y < tileH; ++y)
                for (int x = 0; x < tileW / 3; ++x)
                {
                    const size_t at = (size_t(y) * size_t(tileW) + size_t(x)) * 4;
                    differ += std::abs(int(stable[at]) - int(opened[at])) + std::abs(int(stable[at + 1]) - int(opened[at + 1])) > 60
                                  ? 1
                                  : 0;
                }
            EXPECT_GT(differ, tileW / 3 * tileH / 4) << name << suffix << ": no window over the stable";
        }
    }
    // The screens that write words show them in the other language once
    // it is chosen.
    if (languages.size() != 2)
        return;
    for (const char* name : {"racelist", "racecard", "profile", "tournaments", "settings", "message"})
    {
        const std::vector<uint8_t>&first = tiles[std::string(name) + "-" + std::to_string(languages[0])],
                                 &second = tiles[std::string(name) + "-" + std::to_string(languages[1])];
        int differ = 0;
        for (size_t i = 0; i < first.size(); i += 4)
            differ += first[i] != second[i] || first[i + 1] != second[i + 1] ? 1 : 0;
        EXPECT_GT(differ, 300) << name << ": the same picture in both languages";
    }
}

// Two pictures of the stable with one horse, two seconds of the game's
// thirty frames a second apart, on the host the test has set (onFrame runs
// first in every frame): how many pixels of the horse's part of the view
// differ. The action column's buttons blink and are left out.
int GameScreenTest::StableHorseChangedPixels(const std::function<void(int)>& onFrame)
{
    const std::string first = m_Files.Path() + "/stable-1.png", second = m_Files.Path() + "/stable-2.png";
    InChild([&] {
        gScenario = [&](int frame) {
            if (onFrame)
                onFrame(frame);
            if (frame == 1)
            {
                GiveRacingHorse();
                HorseInfoF::gUserNoofHorse = 1;
                Load("HorseInfo");
            }
            DataProcF::gShowConnectBar = false;
            if (frame == 60)
                QueueScreenshotPath(first, 1);
            if (frame == 120)
                QueueScreenshotPath(second, 1);
        };
        ASSERT_NO_FATAL_FAILURE(Run(124));
        EXPECT_EQ(m_Host, m_BatchMode ? "headless" : "window");
    });
    std::vector<uint8_t> a, b;
    int width = 0, height = 0, width2 = 0, height2 = 0;
    if (!ReadPNGFileAsRGBA(first, a, width, height) || !ReadPNGFileAsRGBA(second, b, width2, height2) ||
        width != width2 || height != height2)
    {
        ADD_FAILURE() << "the stable's two pictures";
        return 0;
    }
    int changed = 0;
    for (int y = height / 8; y < height * 7 / 8; ++y)
        for (int x = width / 5; x < width * 7 / 10; ++x)
        {
            const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
            changed += std::abs(int(a[i]) - int(b[i])) + std::abs(int(a[i + 1]) - int(b[i + 1])) +
                               std::abs(int(a[i + 2]) - int(b[i + 2])) > 24
                           ? 1
                           : 0;
        }
    return changed;
}

// A race ridden in the player: the race list and the card through touches,
// the gate stop, the faster, slower, lane and whip buttons at set frames,
// the replay and the result board, the result request, and back to the
// stable; the finish saves the horse, which a new process reads back. The
// same touches with the same seed give the same race.
class RiddenRaceTest : public GameScreenTest
{
protected:
    // The script on a screen scale times the 960 x 640 layout: the first
    // race on the list, ride it, start it from the card, stop the gate's
    // marker, then ride: faster through the race, a lane in and out, the
    // whip in the final furlong; close the result board.
    static std::string Touches(float scale)
    {
        const auto tap = [scale](int frame, int x, int y) {
            return Tap(frame, int(float(x) * scale), int(float(y) * scale));
        };
        std::string touches = tap(40, 400, 116) + tap(50, 540, 534) + tap(80, 730, 538) + tap(230, 799, 451);
        for (int frame = 420; frame < 1700; frame += 24)
            touches += tap(frame, 827, 450);
        touches += tap(801, 343, 375) + tap(1001, 621, 375);
        for (int frame = 1700; frame < 2000; frame += 12)
            touches += tap(frame, 827, 450);
        touches += tap(kCloseFrame, 887, 51);
        return touches;
    }
    static constexpr int kCloseFrame = 2440;
    static constexpr long kFrames = 2470;

    // One ridden race in a child process, its preferences in folder; the
    // race's result (every gate's place and time) written to resultFile.
    void RideOnce(const std::string& folder, const std::string& resultFile, bool shots, float scale)
    {
        // This process's preferences live in the folder from now on.
        setenv("VEXEL_PERSISTENT_DATA_PATH", folder.c_str(), 1);
        PlayerPrefs::StaticDestroy();
        m_ScreenWidth = int(960 * scale);
        m_ScreenHeight = int(640 * scale);
        int raceScene = 0, result = 0, requested = 0, stableAgain = 0;
        gScenario = [&](int frame) {
            if (frame == 1)
            {
                // A stable of one horse, saved as a player's is.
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
                Load("RaceList");
            }
            // The racing server accepts the entry; the field is drawn from
            // the seed it would send.
            if (DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String("D01"))
            {
                DataProcF::gShowConnectBar = false;
                PubF::gRndSeed = vx::String(std::string(120, '7'));
                RaceListF::ConfirmCheckData();
            }
            if (raceScene == 0 && RunV::gRacStatus == 6 && FirstFrameWith("MainF") > 0)
                raceScene = frame;
            // The result request goes out once; no server answers here.
            if (DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String("D02"))
            {
                DataProcF::gShowConnectBar = false;
                ++requested;
                if (result == 0)
                    result = frame;
            }
            if (shots && raceScene > 0)
            {
                const int after = frame - raceScene;
                const char* name = after == 150 ? "countdown" : after == 900 ? "mid-race" : nullptr;
                if (RunV::gRacMode == 1 && RunV::gRacStatus == 8 && (*RunV::gRacRunHor)[RunV::gRacUserControlHorse] > 97000 &&
                    (*RunV::gRacRunHor)[RunV::gRacUserControlHorse] < 98000)
                    name = "finish";
                if (result > 0 && frame == result + 20)
                    name = "result";
                if (name != nullptr)
                    QueueScreenshotPath(std::string("screen-race-") + name + ".png", 1);
            }
            if (stableAgain == 0 && frame > kCloseFrame && VexelEngine::GameObject::Find(vx::String("HorseInfoF")))
                stableAgain = frame;
            if (frame == int(kFrames) - 1 && result > 0)
            {
                std::ofstream out(resultFile);
                for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
                    out << g << " " << (*RunV::gRacRunTime)[g] << " " << RunF::SortHorseHOR(g) << "\n";
            }
        };
        ASSERT_NO_FATAL_FAILURE(Run(kFrames, Touches(scale)));
        std::printf("race scene at frame %d, result at %d, stable at %d\n", raceScene, result, stableAgain);
        EXPECT_GT(raceScene, 0) << "the card's start never loaded the race";
        EXPECT_GT(result, raceScene) << "the race never reached its result board";
        EXPECT_EQ(requested, 1) << "the result request";
        EXPECT_GT(stableAgain, kCloseFrame) << "closing the board did not lead back to the stable";
    }

    static std::string Read(const std::string& path) { return ReadWholeFile(path); }
};

TEST_F(RiddenRaceTest, ARaceRiddenFromTheCardIsSavedAndTheSameTouchesRideItAgain)
{
    ScopedTempFolder first, second;
    const std::string a = m_Files.Path() + "/first.txt", b = m_Files.Path() + "/second.txt";
    // Half the layout's size, with pictures of the race (the software
    // renderer's time grows with the pixels).
    InChild([&] { RideOnce(first.Path(), a, true, 0.5f); });
    {
        // The gate's timing bar shows its zones where they rate a stop:
        // red where a stop is bad, yellow from 572 (good), green from 587
        // (great) round the perfect 593 to 595 the pointer shows; the bar
        // lies in the layout's rows 214 to 246. Here at half size.
        ASSERT_TRUE(ReadPNGFileAsRGBA("screen-race-countdown.png", m_Pixels, m_Width, m_Height));
        const auto yellow = [](const Rgb& c) { return c.r > 170 && c.g > 150 && c.b < 120; };
        const auto green = [](const Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 40; };
        const auto red = [](const Rgb& c) { return c.r > c.g + 60 && c.r > c.b + 60; };
        EXPECT_GT(Count(160, 110, 280, 120, red), 120 * 10 * 3 / 4) << "the bad zone";
        EXPECT_GT(Count(287, 110, 292, 120, yellow), 5 * 10 * 3 / 4) << "the good zone below 587";
        EXPECT_GT(Count(294, 110, 300, 120, green), 6 * 10 / 2) << "the great zone round the perfect stop";
    }
    {
        // The board's close button is drawn where it is pressed: a red
        // button in the layout's (829, 7, 120, 85), here at half size.
        ASSERT_TRUE(ReadPNGFileAsRGBA("screen-race-result.png", m_Pixels, m_Width, m_Height));
        const int red = Count(416, 5, 474, 45, [](const Rgb& c) { return c.r > 150 && c.g < 110 && c.b < 110; });
        EXPECT_GT(red, 58 * 40 / 4) << "no close button on the result board";
    }
    // Again on a screen of three eighths of the layout's size: the same race.
    InChild([&] { RideOnce(second.Path(), b, false, 0.375f); });
    const std::string resultA = Read(a);
    EXPECT_FALSE(resultA.empty());
    EXPECT_EQ(resultA, Read(b)) << "the same touches and seed rode another race";

    // A new process reads the first run's stable back: the horse has run
    // one race and still is the player's.
    const std::string record = m_Files.Path() + "/record.txt";
    InChild([&] {
        setenv("VEXEL_PERSISTENT_DATA_PATH", first.Path().c_str(), 1);
        PlayerPrefs::StaticDestroy();
        gScenario = [&](int frame) {
            if (frame == 1)
                Load("HorseInfo");
            if (frame == 10)
            {
                // The stable's start read the settings and the keys; the
                // log-in reads the records.
                using H = HorseInfoF;
                H::getSystemInfo();
                H::getSecurityInfo();
                H::getUserInfo();
                H::getUserCredits();
                H::getAllHorse();
                std::ofstream(record) << H::gUserNoofHorse << " " << (*H::gHORName)[1].ToUTF8() << " "
                                      << (*H::gHORFirst)[1] + (*H::gHORSecond)[1] + (*H::gHORThird)[1] +
                                             (*H::gHORFourth)[1] + (*H::gHORLost)[1]
                                      << "\n";
            }
        };
        ASSERT_NO_FATAL_FAILURE(Run(12));
    });
    EXPECT_EQ(Read(record), "1 1Thunder Bolt 1\n");
}

// A race watched with a hired jockey: the gate, the field round the first
// bend, down the straight and at the finish, each frame kept as a picture;
// the runners placed on the course in lanes of their own, galloping, and
// the camera with the field.
TEST_F(GameScreenTest, AWatchedRaceFollowsTheFieldRoundTheBendToTheFinish)
{
    struct Seen
    {
        std::string shot;
        float leaderX = 0, spreadZ = 0, cameraToLeader = 0;
        bool galloping = false;
    };
    const std::string log = m_Files.Path() + "/watched.txt";
    InChild([&] {
        m_ScreenWidth = 480;
        m_ScreenHeight = 320;
        int raceScene = 0, finished = 0;
        std::vector<Seen> seen;
        std::set<std::string> taken;
        gScenario = [&](int frame) {
            if (frame == 1)
            {
                // The first turf race of 1200 m: from the back straight round
                // the near bend.
                CardForAWatchedRace(0, 1200.0f, '3');
            }
            if (raceScene == 0 && FirstFrameWith("MainF") > 0 && RunV::gRacStatus == 6)
                raceScene = frame;
            if (raceScene == 0)
                return;
            // The finish's picture is written by the frame after it is
            // asked for: the rest of the race has nothing more to show.
            if (finished > 0 && frame == finished + 3)
                RequestApplicationExit(0);
            const float leader = (*RunV::gRacRunHor)[(*RunV::gRacRunSortHor)[1]];
            const char* shot = nullptr;
            if (frame == raceScene + 40)
                shot = "gate";
            else if (RunV::gRacMode == 1 && RunV::gRacStatus == 8 && leader > 45000 && !taken.count("bend"))
                shot = "bend";
            else if (RunV::gRacMode == 1 && RunV::gRacStatus == 8 && leader > 95000 && !taken.count("straight"))
                shot = "straight";
            else if (RunV::gRacMode == 1 && RunV::gRacStatus == 8 && leader > 119500 && !taken.count("finish"))
                shot = "finish";
            if (shot == nullptr || taken.count(shot))
                return;
            taken.insert(shot);
            if (std::string(shot) == "finish")
                finished = frame;
            QueueScreenshotPath(std::string("screen-watched-") + shot + ".png", 1);
            Seen s;
            s.shot = shot;
            float minZ = 1e9f, maxZ = -1e9f;
            VexelEngine::Vector3 front;
            for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
                if (auto horse = VexelEngine::GameObject::Find(vx::String("Horse_Model" + std::to_string(g))))
                {
                    const VexelEngine::Vector3 p = horse->get_transform()->get_position();
                    minZ = std::min(minZ, p.z);
                    maxZ = std::max(maxZ, p.z);
                    // The leader (before the field is sorted, gate 1).
                    const int32_t first = std::max((*RunV::gRacRunSortHor)[1], 1);
                    if (g == first)
                    {
                        front = p;
                        // One of the running clips (the pace picks which).
                        auto animation = vx::RefCast<VexelEngine::AnimationComponent>(horse->get_animation());
                        for (const char* clip : {"HRRunSp01", "HRAddSp02", "HRBigAddSp03", "HRTurnLASp01", "HRTurnLBSp01",
                                                 "HRTurnRASp01", "HRTurnRBSp01"})
                            s.galloping = s.galloping || (animation && animation->IsPlaying(vx::String(clip)));
                    }
                }
            s.leaderX = front.x;
            s.spreadZ = maxZ - minZ;
            if (auto camera = VexelEngine::GameObject::Find(vx::String("Main Camera")))
                s.cameraToLeader = VexelEngine::Vector3::Distance(camera->get_transform()->get_position(), front);
            seen.push_back(s);
        };
        // The card's start, on a screen of half the layout's size.
        ASSERT_NO_FATAL_FAILURE(Run(2600, Tap(5, 365, 269)));
        std::ofstream out(log);
        for (const Seen& s : seen)
            out << s.shot << " " << s.leaderX << " " << s.spreadZ << " " << s.cameraToLeader << " " << s.galloping << "\n";
    });
    std::ifstream in(log);
    std::map<std::string, Seen> shots;
    Seen s;
    while (in >> s.shot >> s.leaderX >> s.spreadZ >> s.cameraToLeader >> s.galloping)
        shots[s.shot] = s;
    ASSERT_EQ(shots.size(), 4u) << "the race did not reach every shot";
    // The 1200 m start is on the back straight, the bend round x = 550, the
    // straight towards the line at x = 1000.
    EXPECT_GT(shots["gate"].leaderX, 800);
    EXPECT_LT(shots["bend"].leaderX, 560);
    EXPECT_GT(shots["straight"].leaderX, 600);
    for (const char* name : {"bend", "straight", "finish"})
    {
        EXPECT_TRUE(shots[name].galloping) << name;
        EXPECT_GT(shots[name].spreadZ, 0.5f) << name << ": the runners in one lane";
        EXPECT_LT(shots[name].cameraToLeader, 150) << name << ": the camera lost the field";
    }
}

// The watching camera keeps the leader in sight: in every frame of the
// race and of its replay (where the finish photo is taken) the line from
// the camera to the leading horse passes no building and no tree of the
// course: the straight 1000 m down the chute and past the stands, and
// 2000 m round the whole course.
TEST_F(GameScreenTest, TheWatchingCameraSeesTheLeaderPastEveryBuildingAndTree)
{
    const std::string log = m_Files.Path() + "/sight.txt";
    for (const float distance : {1000.0f, 2000.0f})
    {
        SCOPED_TRACE(testing::Message() << distance << " m");
        InChild([&] {
            m_ScreenWidth = 240;
            m_ScreenHeight = 160;
            int raceScene = 0, checked = 0, replayed = 0;
            std::map<std::string, int> blocked;
            gScenario = [&](int frame) {
                if (frame == 1)
                {
                    CardForAWatchedRace(0, distance, '3');
                }
                if (raceScene == 0 && FirstFrameWith("MainF") > 0 && RunV::gRacStatus == 6)
                    raceScene = frame;
                if (raceScene == 0 || RunV::gRacStatus != 8 || RunV::gRacControlView)
                    return;
                const int32_t leader = std::max((*RunV::gRacRunSortHor)[1], 1);
                auto horse = VexelEngine::GameObject::Find(vx::String("Horse_Model" + std::to_string(leader)));
                if (!horse)
                    return;
                const VexelEngine::Vector3 h = horse->get_transform()->get_position();
                const VexelEngine::Vector3 c = RunV::gMainCamPos;
                for (const std::string& name : SceneryBetween(Vector3f(c.x, c.y, c.z), Vector3f(h.x, h.y + 1.2f, h.z)))
                    ++blocked[name + (RunV::gRacMode == 2 ? " (replay)" : "")];
                ++checked;
                replayed += RunV::gRacMode == 2 ? 1 : 0;
            };
            // The card's start, on a screen of a quarter of the layout.
            ASSERT_NO_FATAL_FAILURE(Run(distance > 1500 ? 4800 : 3400, Tap(5, 182, 134)));
            std::ofstream out(log);
            out << checked << " " << replayed << "\n";
            for (const auto& [name, frames] : blocked)
                out << name << ": " << frames << " frames\n";
        });
        std::ifstream in(log);
        int checked = 0, replayed = 0;
        in >> checked >> replayed;
        std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_GT(checked, 600) << "the race was not watched";
        EXPECT_GT(replayed, 30) << "no replay was watched";
        EXPECT_EQ(rest, "\n") << "scenery in the way of the watching camera:" << rest;
    }
}

// ---- The player in a window, against the headless player ----------------

// The window host and the headless host draw the same game: a race watched
// from the card, started by a tap on the card's START at the default
// 1136 x 640, at both display levels, on the game's clock of a thirtieth
// of a second a frame. At a frame at the gate and one in the running,
// each picture is taken twice: as it is, and on the next frame with the
// clock held and the runners hidden. What differs between the two is what
// each runner covers; in the window every runner covers what it covers
// headless, and the two hosts' pictures agree over the runners' boxes.
double gWindowClock = 0;
double WindowClock() { return gWindowClock; }

class WindowPlayTest : public GameScreenTest
{
protected:
    struct Box
    {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool Empty() const { return right <= left || bottom <= top; }
    };
    struct Shot
    {
        std::string path, hiddenPath;
        std::vector<Box> runners;  // gates 1 to 8
    };

    // The screen box of the horse and rider of gate g (y from the top).
    static Box RunnerBox(int32_t g, int width, int height)
    {
        Box box{width, height, 0, 0};
        Vexel::GameObject* cameraObject = FindGameObject("Main Camera");
        Camera* camera = cameraObject != nullptr ? cameraObject->QueryComponent<Camera>() : nullptr;
        if (camera == nullptr)
            return Box();
        for (const std::string& name : {"Horse" + std::to_string(g), "Ridder" + std::to_string(g)})
        {
            Vexel::GameObject* go = FindGameObject(name);
            Renderer* renderer = go != nullptr ? go->QueryComponent<Renderer>() : nullptr;
            if (renderer == nullptr)
                continue;
            Vector3f corners[8];
            renderer->GetWorldAABB().GetVertices(corners);
            for (const Vector3f& corner : corners)
            {
                bool ok = false;
                const Vector3f p = camera->WorldToScreenPoint(corner, &ok);
                if (!ok || p.z <= 0)
                    return Box();
                box.left = std::min(box.left, int(p.x));
                box.right = std::max(box.right, int(p.x) + 1);
                box.top = std::min(box.top, height - 1 - int(p.y));
                box.bottom = std::max(box.bottom, height - int(p.y));
            }
        }
        box.left = std::max(box.left, 0);
        box.top = std::max(box.top, 0);
        box.right = std::min(box.right, width);
        box.bottom = std::min(box.bottom, height);
        return box;
    }

    static void ShowRunners(bool shown)
    {
        for (int32_t g = 1; g <= 8; ++g)
            for (const std::string& name : {"Horse" + std::to_string(g), "Ridder" + std::to_string(g)})
                if (Vexel::GameObject* go = FindGameObject(name))
                    if (Renderer* renderer = go->QueryComponent<Renderer>())
                        renderer->SetEnabled(shown);
    }

    // One watched race in a child process on the given host; its pictures
    // in folder, the runners' boxes in the file boxes.
    void WatchOnce(bool window, int displayLevel, const std::string& folder, const std::string& boxes)
    {
        InChild([&] {
            m_BatchMode = !window;
            m_ScreenWidth = 1136;
            m_ScreenHeight = 640;
            SetTimeSinceStartupFunction(&WindowClock);
            int raceScene = 0, held = 0;
            std::ofstream out(boxes);
            gScenario = [&](int frame) {
                if (held == 0)
                    gWindowClock = frame / 30.0;
                if (frame == 1)
                    CardForAWatchedRace(3, 0, '5');
                if (raceScene == 0 && FirstFrameWith("MainF") > 0 && RunV::gRacStatus == 6)
                    raceScene = frame;
                // The run's first screen sets the device's level up; the
                // level given stands for the player's choice from then on.
                if (raceScene == 0)
                {
                    PubF::gDisplayLevel = displayLevel;
                    return;
                }
                for (int at : {raceScene + 40, raceScene + 200})
                {
                    if (frame == at)
                    {
                        const std::string name = folder + "/shot-" + std::to_string(at - raceScene);
                        QueueScreenshotPath(name + ".png", 1);
                        out << name;
                        for (int32_t g = 1; g <= 8; ++g)
                        {
                            const Box b = RunnerBox(g, m_ScreenWidth, m_ScreenHeight);
                            out << " " << b.left << " " << b.top << " " << b.right << " " << b.bottom;
                        }
                        out << "\n";
                        // The next frame: the clock held, the runners hidden.
                        held = frame;
                    }
                    else if (frame == at + 1)
                    {
                        ShowRunners(false);
                        QueueScreenshotPath(folder + "/shot-" + std::to_string(at - raceScene) + "-hidden.png", 1);
                    }
                    else if (frame == at + 2)
                    {
                        ShowRunners(true);
                        held = 0;
                    }
                }
            };
            // The card's START in the 1136 x 640 layout.
            ASSERT_NO_FATAL_FAILURE(Run(300, Tap(5, 862, 537)));
            EXPECT_GT(raceScene, 0) << "the card's start did not load the race";
            EXPECT_EQ(m_Host, window ? "window" : "headless");
        });
    }

    static std::vector<Shot> ReadShots(const std::string& boxes)
    {
        std::vector<Shot> shots;
        std::istringstream in(ReadWholeFile(boxes));
        for (std::string line; std::getline(in, line);)
        {
            std::istringstream fields(line);
            Shot shot;
            fields >> shot.path;
            shot.hiddenPath = shot.path + "-hidden.png";
            shot.path += ".png";
            for (int g = 0; g < 8; ++g)
            {
                Box b;
                fields >> b.left >> b.top >> b.right >> b.bottom;
                shot.runners.push_back(b);
            }
            shots.push_back(shot);
        }
        return shots;
    }

    struct Picture
    {
        std::vector<uint8_t> pixels;
        int width = 0, height = 0;
        bool Read(const std::string& path) { return ReadPNGFileAsRGBA(path, pixels, width, height); }
        const uint8_t* At(int x, int y) const { return &pixels[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4]; }
    };

    static int Difference(const uint8_t* a, const uint8_t* b)
    {
        return std::abs(int(a[0]) - int(b[0])) + std::abs(int(a[1]) - int(b[1])) + std::abs(int(a[2]) - int(b[2]));
    }

    // The pixels of the box that the runners make: those that differ from
    // the picture without them.
    static int Covered(const Picture& shown, const Picture& hidden, const Box& box)
    {
        int covered = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                covered += Difference(shown.At(x, y), hidden.At(x, y)) > 30 ? 1 : 0;
        return covered;
    }

    void CompareHosts(int displayLevel)
    {
        ScopedTempFolder headlessFolder, windowFolder;
        const std::string headlessBoxes = m_Files.Path() + "/headless.txt", windowBoxes = m_Files.Path() + "/window.txt";
        WatchOnce(false, displayLevel, headlessFolder.Path(), headlessBoxes);
        WatchOnce(true, displayLevel, windowFolder.Path(), windowBoxes);
        const std::vector<Shot> headless = ReadShots(headlessBoxes), window = ReadShots(windowBoxes);
        ASSERT_EQ(headless.size(), 2u);
        ASSERT_EQ(window.size(), 2u);
        int runnersSeen = 0;
        for (size_t k = 0; k < headless.size(); ++k)
        {
            SCOPED_TRACE(headless[k].path);
            Picture hShown, hHidden, wShown, wHidden;
            ASSERT_TRUE(hShown.Read(headless[k].path) && hHidden.Read(headless[k].hiddenPath));
            ASSERT_TRUE(wShown.Read(window[k].path) && wHidden.Read(window[k].hiddenPath));
            ASSERT_EQ(hShown.width, 1136);
            ASSERT_EQ(wShown.width, 1136);
            // The window's pictures stay beside the other screens' pictures.
            std::filesystem::copy_file(window[k].path,
                                       "screen-window-level" + std::to_string(displayLevel) + "-" + std::to_string(k) + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
            long differenceSum = 0, boxPixels = 0;
            for (int g = 0; g < 8; ++g)
            {
                const Box& box = headless[k].runners[size_t(g)];
                const Box& windowBox = window[k].runners[size_t(g)];
                EXPECT_EQ(box.left, windowBox.left) << "gate " << g + 1 << ": the hosts ran another race";
                if (box.Empty())
                    continue;
                const int headlessCover = Covered(hShown, hHidden, box);
                const int windowCover = Covered(wShown, wHidden, box);
                if (headlessCover < 100)
                    continue;  // hidden behind another runner, or far away
                ++runnersSeen;
                EXPECT_GE(windowCover, headlessCover * 9 / 10) << "gate " << g + 1 << " is missing in the window";
                for (int y = box.top; y < box.bottom; ++y)
                    for (int x = box.left; x < box.right; ++x, ++boxPixels)
                        differenceSum += Difference(hShown.At(x, y), wShown.At(x, y));
            }
            if (boxPixels > 0)
            {
                EXPECT_LT(double(differenceSum) / double(boxPixels), 6.0) << "the hosts' pictures differ over the runners";
            }
        }
        EXPECT_GE(runnersSeen, 6) << "the runners were not in the pictures";
    }
};

// In the window: the stable's horse moves between two pictures two
// seconds apart, and a watched race skipped to its last 400 m ends on the
// result board, whose close button is drawn and leads to the stable.
TEST_F(WindowPlayTest, WindowTheStableHorseMovesAndTheResultBoardClosesOnItsButton)
{
    m_BatchMode = false;
    m_ScreenWidth = 1136;
    m_ScreenHeight = 640;
    SetTimeSinceStartupFunction(&WindowClock);
    EXPECT_GT(StableHorseChangedPixels([](int frame) { gWindowClock = frame / 30.0; }), 200)
        << "the stable horse stood still in the window";

    const std::string board = m_Files.Path() + "/board.png", log = m_Files.Path() + "/board.txt";
    InChild([&] {
        m_BatchMode = false;
        m_ScreenWidth = 1136;
        m_ScreenHeight = 640;
        SetTimeSinceStartupFunction(&WindowClock);
        int raceScene = 0, running = 0, result = 0, stable = 0;
        float skippedTo = 0, lastStretch = 0;
        gScenario = [&](int frame) {
            gWindowClock = frame / 30.0;
            if (frame == 1)
            {
                CardForAWatchedRace(1, 0, '5');
            }
            if (raceScene == 0 && FirstFrameWith("MainF") > 0 && RunV::gRacStatus == 6)
                raceScene = frame;
            // LAST 400M once the field runs (the button shows from the
            // leader's first metre), in the 1136 x 640 layout.
            const float leader = raceScene > 0 ? (*RunV::gRacRunHor)[(*RunV::gRacRunSortHor)[1]] : 0.0f;
            if (raceScene > 0 && running == 0 && RunV::gRacStatus == 8 && leader > 0)
                running = frame;
            if (running > 0 && frame == running + 10)
                HostInput::PointerPress(0, Vector2f(1035, 41));
            if (running > 0 && frame == running + 11)
                HostInput::PointerRelease(0, Vector2f(1035, 41));
            if (running > 0 && frame == running + 13)
            {
                skippedTo = leader;
                lastStretch = (*RunV::gRacLastDistance)[4];
            }
            // No server here: the result's request ends as a lost reply would.
            if (DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String("D02") && result == 0)
                result = frame;
            DataProcF::gShowConnectBar = false;
            if (result > 0 && frame == result + 30)
                QueueScreenshotPath(board, 1);
            // The board's close button, in the 1136 x 640 layout.
            if (result > 0 && frame == result + 40)
                HostInput::PointerPress(0, Vector2f(1050, 51));
            if (result > 0 && frame == result + 41)
                HostInput::PointerRelease(0, Vector2f(1050, 51));
            if (result > 0 && stable == 0 && frame > result + 41 && VexelEngine::GameObject::Find(vx::String("HorseInfoF")))
                stable = frame;
            if (stable > 0 && frame == stable + 1)
                RequestApplicationExit(0);
        };
        // The card's START in the 1136 x 640 layout.
        ASSERT_NO_FATAL_FAILURE(Run(2400, Tap(5, 862, 537)));
        std::ofstream(log) << raceScene << " " << result << " " << stable << " " << skippedTo << " " << lastStretch
                           << "\n";
    });
    int raceScene = 0, result = 0, stable = 0;
    float skippedTo = 0, lastStretch = 0;
    std::istringstream(ReadWholeFile(log)) >> raceScene >> result >> stable >> skippedTo >> lastStretch;
    ASSERT_GT(raceScene, 0) << "the card's start did not load the race";
    EXPECT_GT(lastStretch, 0.0f);
    EXPECT_GE(skippedTo, lastStretch) << "LAST 400M did not skip the field to the last 400 m";
    ASSERT_GT(result, raceScene) << "the race did not reach its result board";
    EXPECT_GT(stable, result + 41) << "the close button did not lead to the stable";
    Picture shot;
    ASSERT_TRUE(shot.Read(board));
    std::filesystem::copy_file(board, "screen-window-result.png", std::filesystem::copy_options::overwrite_existing);
    int red = 0;
    for (int y = 10; y < 90; ++y)
        for (int x = 985; x < 1120; ++x)
        {
            const uint8_t* p = shot.At(x, y);
            red += p[0] > 150 && p[1] < 110 && p[2] < 110 ? 1 : 0;
        }
    EXPECT_GT(red, 135 * 80 / 4) << "no close button on the result board";
}

// A window made narrower while a screen shows: its buttons are laid out
// again for the new size, so BACK is taken where it is now drawn (the game
// lays its buttons out once per screen start, for a phone's screen).
TEST_F(WindowPlayTest, WindowAScreensButtonsFollowTheWindowsNewSize)
{
    const std::string log = m_Files.Path() + "/resized.txt";
    InChild([&] {
        m_BatchMode = false;
        m_ScreenWidth = 1136;
        m_ScreenHeight = 640;
        SetTimeSinceStartupFunction(&WindowClock);
        int width = 0, stable = 0;
        gScenario = [&](int frame) {
            gWindowClock = frame / 30.0;
            if (frame == 1)
                Load("RaceList");
            if (frame == 20)
                SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 1000, 640);
            if (frame == 35)
                width = VexelEngine::Screen::width();
            if (stable == 0 && frame > 40 && VexelEngine::GameObject::Find(vx::String("HorseInfoF")))
                stable = frame;
        };
        // BACK, (860, 20, 96, 60) in the layout, where a 1000 point wide
        // screen draws it; the 1136 point wide layout had it further right.
        ASSERT_NO_FATAL_FAILURE(Run(80, Tap(40, 946, 50)));
        std::ofstream(log) << width << " " << stable << "\n";
    });
    int width = 0, stable = 0;
    std::istringstream(ReadWholeFile(log)) >> width >> stable;
    ASSERT_EQ(width, 1000) << "the window did not take its new size";
    EXPECT_GT(stable, 40) << "BACK was not taken where the narrower window draws it";
}

// Every screen in a window at the default 1136 x 640, on one sheet
// (contact-sheet-window.png) to look over.
TEST_F(WindowPlayTest, WindowAContactSheetOfEveryScreenAtTheDefaultSize)
{
    m_BatchMode = false;
    m_ScreenWidth = 1136;
    m_ScreenHeight = 640;
    // The game's clock runs at thirty frames a second, as the headless
    // player's does: the taps come when the stable takes them.
    SetTimeSinceStartupFunction(&WindowClock);
    // TRAIN and EQUIP in the 1136 x 640 layout.
    MakeContactSheet("contact-sheet-window.png", Tap(55, 938, 231) + Tap(90, 938, 323), {1},
                     [](int frame) { gWindowClock = frame / 30.0; });
}

TEST_F(WindowPlayTest, WindowRunnersAreDrawnAsTheHeadlessPlayerDrawsThemAtTheHighDisplayLevel) { CompareHosts(1); }
TEST_F(WindowPlayTest, WindowRunnersAreDrawnAsTheHeadlessPlayerDrawsThemAtTheLowDisplayLevel) { CompareHosts(0); }

// The stable of three horses tapped through in one run: the horse list,
// the detail window's three pages, the training and equipment windows,
// the region picker, and the detail window again in Traditional Chinese,
// each kept as a picture and checked where its window lies.
// A training started in the real player through the training window's own
// buttons (the training list, its first item: a ten-second run): the horse
// gallops along the training track, and when the clock passes the finish
// the training ends and is saved once.
TEST_F(GameScreenTest, ATrainingStartedFromTheTrainingWindowRunsTheHorseOnTheTrack)
{
    struct Seen
    {
        int32_t item = -1, itemAfter = -1, ageTrainBefore = -1, ageTrainAfter = -1;
        float xStart = 0, xLater = 0;
        bool inTraining = false;
    };
    static Seen seen;
    seen = Seen();
    gScenario = [](int frame) {
        using H = HorseInfoF;
        if (frame == 1)
        {
            GiveRacingHorse();
            H::gUserNoofHorse = 1;
            H::gUserLOCID = 1;
            H::gDrawAdvFirst = false;
            PubF::gLang = 1;
            H::ChangeLang();
            Load("HorseInfo");
        }
        DataProcF::gShowConnectBar = false;
        if (frame == 100)
        {
            seen.item = (*H::gHORCurTrain)[1];
            seen.xStart = H::gRunHorsePos[1].x;
            seen.ageTrainBefore = (*H::gHORAgeTrain)[1];
        }
        if (frame == 130)
        {
            seen.xLater = H::gRunHorsePos[1].x;
            seen.inTraining = (*H::gHORCurTrain)[1] == 8;
            QueueScreenshotPath("screen-training-run.png", 1);
        }
        // The clock reaches the finish (a finish that is no date has passed).
        if (frame == 140)
            (*H::gHORTrainFinishTime)[1] = "";
        if (frame == 150)
        {
            seen.itemAfter = (*H::gHORCurTrain)[1];
            seen.ageTrainAfter = (*H::gHORAgeTrain)[1];
        }
    };
    InChild([&] {
        // The training button, the training list, its first item.
        ASSERT_NO_FATAL_FAILURE(Run(155, Tap(30, 794, 234) + Tap(55, 245, 86) + Tap(80, 155, 165)));
        EXPECT_EQ(8, seen.item);
        EXPECT_TRUE(seen.inTraining);
        // A frame of a thirtieth of a second moves the horse 320 m / 15 s
        // along the track: thirty frames about 21 units.
        EXPECT_GT(seen.xLater, seen.xStart + 10);
        EXPECT_LT(seen.xLater, seen.xStart + 40);
        EXPECT_EQ(0, seen.itemAfter);
        EXPECT_EQ(seen.ageTrainBefore + 1, seen.ageTrainAfter);
        ASSERT_TRUE(ReadPNGFileAsRGBA("screen-training-run.png", m_Pixels, m_Width, m_Height));
        ASSERT_EQ(960, m_Width);
        // The camera is out on the track's turf (the stable's floor is
        // sand), the training's bars at the top left.
        EXPECT_GT(Count(0, 260, 700, 560, [](const Rgb& c) { return c.g > c.r + 30 && c.g > c.b + 30; }), 150000);
        EXPECT_GT(Count(0, 60, 160, 200, [](const Rgb& c) { return c.g > c.r + 30 && c.g > c.b + 30; }), 4000);
    });
}

TEST_F(GameScreenTest, TheStableWindowsOpenOneAfterAnother)
{
    // Frames at which the pictures are taken, each well after the tap
    // before it (the screen ignores touches for 500 ms after its start and
    // after a sub-page switch; a window slides in within 200 ms).
    struct Shot
    {
        int frame;
        const char* name;
    };
    static const Shot kShots[] = {{50, "stable-list"},      {105, "stable-detail-1"}, {135, "stable-detail-2"},
                                  {170, "stable-detail-3"}, {210, "stable-train"},    {245, "stable-equip"},
                                  {285, "stable-flags"},    {350, "stable-detail-zh"}};
    gScenario = [](int frame) {
        using H = HorseInfoF;
        if (frame == 1)
        {
            GiveRacingHorse();
            // Two more horses of other coats and manes.
            const struct
            {
                int32_t slot, id, coat, mane, point;
                const char* name;
            } others[] = {{2, 78, 7, 4, 65, "1Silver Arrow"}, {3, 79, 10, 6, 52, "1Red Comet"}};
            for (const auto& o : others)
            {
                for (auto* field : {&H::gHORAge, &H::gHORGrade, &H::gHORStarting, &H::gHORTurnRound, &H::gHORControl,
                                    &H::gHORBMaxSpeed, &H::gHORMaxSpeed, &H::gHORBTopPower, &H::gHORTopPower,
                                    &H::gHORMinDistance, &H::gHORMaxDistance, &H::gHORDistance,
                                    &H::gHORRunningMethod, &H::gHORRMPos, &H::gHORAllowTrain, &H::gHORBAllowTrain,
                                    &H::gHORBWeight1, &H::gHORBWeight2, &H::gHORWeight})
                    (**field)[o.slot] = (**field)[1];
                (*H::gHORGoodRM)[o.slot] = (*H::gHORGoodRM)[1];
                (*H::gHORID)[o.slot] = o.id;
                (*H::gHORHR)[o.slot] = o.coat;
                (*H::gHORHair)[o.slot] = o.mane;
                (*H::gHORPoint)[o.slot] = o.point;
                (*H::gHORName)[o.slot] = o.name;
            }
            // A record to show on the record and championship pages.
            (*H::gHORFirst)[1] = 3;
            (*H::gHORSecond)[1] = 2;
            (*H::gHORThird)[1] = 1;
            (*H::gHORLost)[1] = 4;
            // Gear: some levels bought, some still to buy, one at the top.
            (*H::gHORHA)[1] = 1;
            (*H::gHORItemALevel)[1] = 3;
            (*H::gHORItemBLevel)[1] = 1;
            (*H::gHORHC)[1] = 5;
            (*H::gHORItemCLevel)[1] = 5;
            (*H::gHORItemDLevel)[1] = 2;
            (*H::gHORHorseChampJStr1)[1] = "0102000000";
            (*H::gHORHorseChampJStr2)[1] = "0000030000";
            H::gUserNoofHorse = 3;
            // A player with a region (no picker) and the promotion card
            // already seen, so the taps reach the stable's windows.
            H::gUserLOCID = 1;
            H::gDrawAdvFirst = false;
            PubF::gLang = 1;
            H::ChangeLang();
            Load("HorseInfo");
        }
        DataProcF::gShowConnectBar = false;
        // A championship the first horse runs in (its check needs the
        // server's event list, which is absent here).
        if (frame == 140)
        {
            H::gHorseChamp = 1;
            H::gHorseDetailChamp = 0;
        }
        // No region yet, after a log-in that went through (no refresh
        // button): the picker comes up over the stable.
        if (frame == 275)
        {
            H::gUserLOCID = 0;
            H::gRefreshButton = false;
        }
        if (frame == 290)
        {
            H::gUserLOCID = 1;
            PubF::gLang = 2;
            H::ChangeLang();
        }
        for (const Shot& shot : kShots)
            if (frame == shot.frame)
                QueueScreenshotPath(std::string("screen-") + shot.name + ".png", 1);
    };
    InChild([&] {
        // List open and closed; detail window; page 2; the championship
        // page; training (closing the detail window); equipment; equipment
        // closed; detail again, on page 1.
        const std::string touches = Tap(30, 542, 21) + Tap(60, 542, 21) + Tap(85, 794, 141) + Tap(115, 253, 512) +
                                    Tap(145, 256, 475) + Tap(185, 794, 234) + Tap(220, 794, 326) +
                                    Tap(250, 794, 326) + Tap(300, 794, 141) + Tap(325, 165, 512);
        ASSERT_NO_FATAL_FAILURE(Run(360, touches));
        const auto yellow = [](const Rgb& c) { return c.r > 190 && c.g > 170 && c.b < 110; };
        const auto white = [](const Rgb& c) { return c.r > 200 && c.g > 200 && c.b > 200; };
        const auto navy = [](const Rgb& c) { return Navy(c); };
        const auto purple = [](const Rgb& c) { return c.r > 110 && c.b > 170 && c.g < 130; };
        const auto teal = [](const Rgb& c) { return c.g > 120 && c.b > 110 && c.r < 110; };
        // The boards' gold: their frames and title bands (not the light
        // yellow of a name, nor the pale gold of a light).
        const auto ochre = [](const Rgb& c) { return c.r > 120 && c.b < 110 && c.r > c.b + 60 && c.g < 215; };
        // Each picture's regions, with the pixels of a kind they must hold
        // at least (or, with a negative bound, at most) many of.
        struct Check
        {
            const char* shot;
            int left, top, right, bottom;
            bool (*test)(const Rgb&);
            int atLeast;
        };
        const Check checks[] = {
            // The list board slid down over the stable: its rows, three of
            // them with a horse's name, the fourth empty.
            {"stable-list", 365, 100, 700, 450, navy, 60000},
            {"stable-list", 403, 62, 618, 172, yellow, 300},
            {"stable-list", 403, 182, 618, 212, yellow, -0},
            // The horse counter's light box above it.
            {"stable-list", 380, 4, 500, 38, white, 2000},
            // The board's title band ends above the first row (59 to 95),
            // and the board reaches below its foot buttons (460 to 502).
            {"stable-list", 665, 60, 705, 94, ochre, -0},
            {"stable-list", 365, 503, 715, 508, navy, 1200},
            // The detail window in place at the left, its labels.
            {"stable-detail-1", 10, 60, 330, 520, navy, 60000},
            {"stable-detail-1", 4, 60, 110, 480, white, 800},
            {"stable-detail-1", 380, 60, 730, 520, navy, -2000},
            // The page tabs at the bottom: this page's lit.
            {"stable-detail-1", 126, 498, 204, 527, teal, 800},
            // The record page: the placings row in white.
            {"stable-detail-2", 39, 61, 299, 87, white, 60},
            {"stable-detail-2", 4, 140, 110, 480, white, -50},
            // The chosen class tab (international) lit, the next one veiled.
            {"stable-detail-2", 8, 96, 40, 138, purple, 250},
            {"stable-detail-2", 83, 96, 115, 138, purple, -40},
            // The championship page: counts in the first two columns of
            // the first row and the third of the second, none in the fourth
            // column, the total in yellow.
            {"stable-detail-3", 6, 178, 42, 214, white, 8},
            {"stable-detail-3", 67, 178, 103, 214, white, 8},
            {"stable-detail-3", 128, 255, 164, 291, white, 8},
            {"stable-detail-3", 189, 178, 225, 214, white, -0},
            {"stable-detail-3", 11, 455, 125, 477, yellow, 15},
            // The player's version shown, the computer's tab veiled.
            {"stable-detail-3", 10, 66, 145, 124, teal, 3000},
            {"stable-detail-3", 160, 66, 295, 124, teal, -500},
            // Training: the item list's times in yellow.
            {"stable-train", 240, 150, 290, 400, yellow, 100},
            {"stable-train", 10, 60, 330, 520, navy, 60000},
            // The trainer's message, dark on its light card.
            {"stable-train", 20, 445, 290, 540, white, 15000},
            {"stable-train", 30, 455, 280, 485, [](const Rgb& c) { return c.r < 90 && c.g < 90 && c.b < 90; }, 150},
            // Equipment: the items' levels in white.
            {"stable-equip", 200, 105, 270, 125, white, 40},
            {"stable-equip", 10, 60, 330, 520, navy, 60000},
            // The prices of the next levels in yellow (A: level 2 for 5, B:
            // level 1 for 2), none for the item at its top.
            {"stable-equip", 186, 134, 280, 170, yellow, 15},
            {"stable-equip", 186, 252, 280, 288, yellow, 15},
            // The picker's box in the middle; no window at the left.
            {"stable-flags", 206, 175, 650, 440, navy, 30000},
            {"stable-flags", 10, 60, 200, 520, navy, -2000},
            // The side flags' frames run round their names (278 to 306),
            // their feet below the names, not through them.
            {"stable-flags", 246, 280, 354, 306, ochre, -20},
            {"stable-flags", 502, 280, 610, 306, ochre, -20},
            {"stable-flags", 246, 307, 354, 315, ochre, 150},
            {"stable-flags", 502, 307, 610, 315, ochre, 150},
            // One "OK" on the confirm button: the screen's, in yellow.
            {"stable-flags", 388, 370, 468, 410, yellow, 60},
            {"stable-flags", 388, 370, 468, 410, white, -10},
            // The detail window again, its labels now in the other script.
            {"stable-detail-zh", 10, 60, 330, 520, navy, 60000},
            {"stable-detail-zh", 4, 60, 60, 480, white, 800},
        };
        std::string loaded;
        for (const Check& check : checks)
        {
            SCOPED_TRACE(std::string(check.shot) + " at " + std::to_string(check.left) + "," + std::to_string(check.top));
            if (loaded != check.shot)
            {
                ASSERT_TRUE(ReadPNGFileAsRGBA(std::string("screen-") + check.shot + ".png", m_Pixels, m_Width, m_Height));
                ASSERT_EQ(m_Width, 960);
                ASSERT_EQ(m_Height, 640);
                loaded = check.shot;
            }
            const int count = Count(check.left, check.top, check.right, check.bottom, check.test);
            std::printf("%s %d,%d: %d\n", check.shot, check.left, check.top, count);
            if (check.atLeast > 0)
                EXPECT_GE(count, check.atLeast);
            else
                EXPECT_LE(count, -check.atLeast);
        }
    });
}

// --- Every page of the tournament and profile screens, in English and Japanese ---
//
// Each screen is tapped through in one player run, twice: in English,
// then after the language change in Japanese. The data is what the
// replies' parsers would have left (set before the scene loads, or where a
// reply would come, when its request goes out); each page is kept as
// screen-<page>-<language>.png and checked where its tables, titles and
// highlights lie.

namespace
{
// A region of a page's picture and the least number of pixels of a kind
// it holds (or, for a negative bound, the most).
struct PageRegion
{
    const char* page;
    int left, top, right, bottom;
    bool (*test)(const Rgb&);
    int atLeast;
};

bool PageWhite(const Rgb& c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool PageYellow(const Rgb& c) { return c.r > 190 && c.g > 170 && c.b < 110; }
bool PageRed(const Rgb& c) { return c.r > 170 && c.g < 90 && c.b < 90; }
bool PageNavy(const Rgb& c) { return c.b > c.r + 20 && c.b > 50 && c.r < 90; }
bool PageGrey(const Rgb& c) { return c.r > 110 && c.r < 190 && std::abs(c.r - c.g) < 16 && std::abs(c.g - c.b) < 16; }
// The boards' column headings, in light gold.
bool PageHeading(const Rgb& c) { return c.r > 180 && c.g > 140 && c.r > c.b + 60; }
bool PageLight(const Rgb& c) { return c.r > 170 && c.g > 170 && c.b > 170; }
bool PageGreen(const Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 20; }
bool PagePurple(const Rgb& c) { return c.r > 110 && c.b > 170 && c.g < 130; }
bool PageBlue(const Rgb& c) { return c.b > 180 && c.r < 140 && c.g > 100; }
// A pale bluish grey: a bar's sheen, on which grey text is lost.
bool PageSheen(const Rgb& c) { return c.b > 140 && c.b > c.r + 15 && c.r > 90; }
// The gold band under the player's own row.
bool PageGold(const Rgb& c) { return c.r > c.b + 30 && c.g > c.b + 10 && c.r > 90; }
// A strong colour that no board, text or button of the page has: the
// social network stand-in's pictures.
bool PageVivid(const Rgb& c)
{
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 90 && !PageNavy(c) && !PageYellow(c) && !PageBlue(c);
}

// The two languages the pages are shown in: the game's codes and the
// pictures' suffixes.
struct PageLanguage
{
    int32_t code;
    const char* suffix;
};
const PageLanguage kPageLanguages[] = {{1, "en"}, {3, "ja"}};

// A stored name: the language digit, then the name.
vx::String PageName(int32_t language, const char* english, const char* japanese)
{
    return vx::String(std::to_string(language) + (language == 3 ? japanese : english));
}

// Rows 1 to 12 of a ranking or history table as its reply leaves them:
// counts falling with the rank, the player at rank 3 (the table's first
// 64-bit column is the user id), names in their language digit (a second
// name column is the horse's), horse lists, and a history's season dates.
void FillPageTable(UserInfoF::Ranking ranking, int32_t slots, bool history, int32_t language)
{
    static const char* const owners[][2] = {{"Sam Rider", "佐藤 翔"},   {"Kate Hill", "鈴木 花"},
                                            {"Ann Moor", "高橋 健"},    {"Joe Park", "田中 陽"},
                                            {"Lee Stone", "伊藤 海"},   {"Max Ford", "渡辺 空"}};
    static const char* const horses[][2] = {{"Thunder Bolt", "サンダー"}, {"Silver Arrow", "シルバー"},
                                            {"Red Comet", "レッド"}};
    UserInfoF::NewTable(ranking, slots);
    const UserInfoF::Table& table = UserInfoF::TableOf(ranking);
    for (int32_t row = 1; row <= 12; ++row)
    {
        bool idDone = false;
        int32_t names = 0;
        for (int32_t c = 0; c < table.count; ++c)
        {
            const UserInfoF::Column& column = table.columns[c];
            const int32_t value = (13 - row) * (c + 2) + c;
            if (column.wide != nullptr)
            {
                (**column.wide)[row] = idDone ? value : row == 3 ? HorseInfoF::gUserID : 5000 + row;
                idDone = true;
            }
            else if (column.narrow != nullptr)
                (**column.narrow)[row] = value;
            else if (column.kind == 'N')
            {
                const auto& list = names++ == 0 ? owners[(row - 1) % 6] : horses[(row - 1) % 3];
                (**column.text)[row] = PageName(language, list[0], list[1]);
            }
            else if (history && c == 0)
                (**column.text)[row] = vx::String("2026/" + std::to_string(12 - (row - 1) % 12));
            else
                (**column.text)[row] = "3~8~15~";
        }
    }
}

// The friend table: the player and five friends, each with a social
// network id (the stand-in paints their pictures), and the friends' best
// times on the jockey side.
void FillPageFriends(int32_t language)
{
    static const char* const friends[][2] = {{"Sam Rider", "サム"}, {"Kate Hill", "鈴木 花"}, {"Ann Moor", "高橋 健"},
                                             {"Joe Park", "田中 陽"}, {"Lee Stone", "伊藤 海"}, {"Max Ford", "渡辺 空"}};
    using U = UserInfoF;
    const U::Table& row = U::FriendRow();
    for (int32_t r = 1; r <= 6; ++r)
    {
        for (int32_t c = 0; c < row.count; ++c)
        {
            const U::Column& column = row.columns[c];
            if (column.wide != nullptr)
                (**column.wide)[r] = c == 0 ? (r == 1 ? HorseInfoF::gUserID : 6000 + r) : (7 - r) * 3 + c % 5;
            else if (column.kind == 'N')
                (**column.text)[r] = PageName(language, friends[r - 1][0], friends[r - 1][1]);
            else
                (**column.text)[r] = vx::String("fb-" + std::to_string(6000 + r));
        }
        (*U::gFBRecordCupChampTotal)[r] = (7 - r) * 11;
        (*U::gFBRecordCupChampJTotal)[r] = (7 - r) * 13;
    }
    U::gFDListReady = true;
    U::gFBRecordRefreshTime = "2999/01/01 00:00:00";
    U::gFDRecordMode = 1;
    U::SortFriendRecord();
    (*U::gFBCupWinDataGet)[0] = true;
    for (int32_t race = 1; race <= 60; ++race)
    {
        const int32_t at = U::CupWinAt(0, race), who = 2 + race % 5;
        (*U::gFBCupWinUserID)[at] = 6000 + who;
        (*U::gFBCupWinFBID)[at] = vx::String("fb-" + std::to_string(6000 + who));
        (*U::gFBCupWinHORID)[at] = race;
        (*U::gFBCupWinJockeyID)[at] = 1 + race % 10;
        (*U::gFBCupWinTime)[at] = race % 4 == 0 ? 0 : 70000 + 397 * race;
    }
}

// A date n days from now, as the schedule and the records store dates.
vx::String PageDate(int days)
{
    DateTime date = DateTime::Now();
    date.ticks += int64_t(days) * DateTime::kTicksPerDay;
    return PubF::DateToStr(date);
}
}  // namespace

class PageShotsTest : public GameScreenTest
{
protected:
    // Loads each page's picture once and checks its regions.
    void CheckPages(const std::vector<PageRegion>& regions, const std::string& suffix)
    {
        std::string loaded;
        for (const PageRegion& region : regions)
        {
            const std::string page = std::string(region.page) + "-" + suffix;
            SCOPED_TRACE(page + " at " + std::to_string(region.left) + "," + std::to_string(region.top));
            if (loaded != page)
            {
                ASSERT_TRUE(ReadPNGFileAsRGBA("screen-" + page + ".png", m_Pixels, m_Width, m_Height));
                ASSERT_EQ(m_Width, 960);
                ASSERT_EQ(m_Height, 640);
                loaded = page;
            }
            const int count = Count(region.left, region.top, region.right, region.bottom, region.test);
            std::printf("%s %d,%d: %d\n", page.c_str(), region.left, region.top, count);
            if (region.atLeast > 0)
                EXPECT_GE(count, region.atLeast);
            else
                EXPECT_LE(count, -region.atLeast);
        }
    }

    struct PageShot
    {
        int frame;
        const char* page;
    };
    static void ShootPages(int frame, const std::vector<PageShot>& shots, const char* suffix)
    {
        for (const PageShot& shot : shots)
            if (frame == shot.frame)
                QueueScreenshotPath(std::string("screen-") + shot.page + "-" + suffix + ".png", 1);
    }
};

// The tournament screen: the list of three tournaments (registration
// open, at the first semi-finals, at the final), the first one's stage
// rows with the entry fee, the third one's rows all open with the
// player's horse named, both semi-finals' group tiles with the player's
// group lit (reached through their stage rows, the groups given where the
// group replies would give them) and the tapped group's race asked for,
// and the final's stage row asking for the final's race; in one run, the
// second pass in Japanese.
TEST_F(PageShotsTest, TheTournamentPagesInEnglishAndJapanese)
{
    // Each pass's frames, counted from its start.
    constexpr int kPass = 260;
    static const std::vector<PageShot> shots = {
        {20, "wh-list"}, {44, "wh-schedule"}, {88, "wh-final"}, {112, "wh-semi1"}, {174, "wh-semi2"}};
    // Each pass's group requests, and its race requests: stage and group.
    static int32_t semiAsked[2];
    static std::vector<std::pair<int32_t, int64_t>> races[2];
    for (int pass = 0; pass < 2; ++pass)
    {
        semiAsked[pass] = 0;
        races[pass].clear();
    }
    gScenario = [](int frame) {
        using W = WinHorseF;
        const int pass = std::min((frame - 1) / kPass, 1), local = frame - pass * kPass;
        const PageLanguage& language = kPageLanguages[pass];
        const char* const names[][2] = {{"", ""},
                                        {"Spring Knockout Cup", "春のノックアウト杯"},
                                        {"Summer Mile Knockout", "夏のマイル杯"},
                                        {"Autumn Sprint Knockout", "秋のスプリント杯"}};
        if (frame == 1)
        {
            GiveRacingHorse();
            W::NewSchedule(3);
            // Days from now of each stage's race card and race: the first
            // tournament still takes entries, the second is at its first
            // semi-finals, the third has run its final.
            const int offsets[] = {0, 20, -12, -30};
            for (int32_t n = 1; n <= 3; ++n)
            {
                const int d = offsets[n];
                (*W::gWHSNo)[n] = 100 + n;
                (*W::gWHSDistance)[n] = n == 3 ? 1200 : 1600;
                (*W::gWHSLand)[n] = n == 2 ? 2 : 1;
                (*W::gWHSRegisterDate)[n] = PageDate(d - 5);
                (*W::gWHSBeginRaceCard)[n] = PageDate(d - 1);
                (*W::gWHSBeginRaceDate)[n] = PageDate(d);
                (*W::gWHSSemiRaceCard1)[n] = PageDate(d + 3);
                (*W::gWHSSemiRaceDate1)[n] = PageDate(d + 4);
                (*W::gWHSSemiRaceCard2)[n] = PageDate(d + 7);
                (*W::gWHSSemiRaceDate2)[n] = PageDate(d + 8);
                (*W::gWHSFinalRaceCard)[n] = PageDate(d + 11);
                (*W::gWHSFinalDate)[n] = PageDate(d + 12);
                (*W::gWHSPayGiftDate)[n] = PageDate(d + 14);
            }
            (*W::gWHRegisterName)[3] = "1Thunder Bolt";
            W::gWinHorseScreen = 1;
            Load("WinHorse");
        }
        // The screen's start reads the saved settings, the language among
        // them: each pass's language is chosen after it, with the schedule
        // as the server sends it in that language.
        if (local == 5)
        {
            PubF::gLang = language.code;
            HorseInfoF::ChangeLang();
            for (int32_t n = 1; n <= 3; ++n)
                (*W::gWHSDesc)[n] = names[n][language.code == 3 ? 1 : 0];
        }
        // No server here: each request ends where its reply would, the
        // group requests with the player's group and its page.
        if (DataProcF::gShowConnectBar)
        {
            const vx::String code = DataProcF::gConnectType;
            if (code == vx::String("W05"))
            {
                W::gSemi1Group = 37;
                W::gWinHorseScreen = 3;
                ++semiAsked[pass];
            }
            if (code == vx::String("W06"))
            {
                W::gSemi2Group = 6;
                W::gWinHorseScreen = 4;
                ++semiAsked[pass];
            }
            if (code == vx::String("W03"))
                races[pass].emplace_back(W::gSelectRaceType, W::gSelectRaceGroup);
            DataProcF::gShowConnectBar = false;
        }
        ShootPages(local, shots, language.suffix);
    };
    InChild([&] {
        // The screens' starts save settings: into a folder of this run's.
        ScopedTempFolder prefs;
        setenv("VEXEL_PERSISTENT_DATA_PATH", prefs.Path().c_str(), 1);
        PlayerPrefs::StaticDestroy();
        // The first tournament's ENTER, back; the third's ENTER; its first
        // semi-finals, the player's group's race, back; its second
        // semi-finals, the group's race, back; the final; back to the list
        // for the next pass.
        const int taps[][3] = {{24, 785, 115},  {48, 908, 40},   {68, 785, 207},  {92, 431, 280},
                               {116, 480, 336}, {134, 908, 40},  {154, 431, 367}, {178, 325, 349},
                               {196, 908, 40},  {216, 431, 454}, {236, 908, 40}};
        std::string touches;
        for (int at = 0; at < 2 * kPass; at += kPass)
            for (const auto& tap : taps)
                touches += Tap(at + tap[0], tap[1], tap[2]);
        ASSERT_NO_FATAL_FAILURE(Run(2 * kPass, touches));
        // The semi-finals' races of the groups tapped, then the final's.
        const std::vector<std::pair<int32_t, int64_t>> expected = {{2, 37}, {3, 6}, {4, 1}};
        for (int pass = 0; pass < 2; ++pass)
        {
            EXPECT_EQ(semiAsked[pass], 2) << pass;
            EXPECT_EQ(races[pass], expected) << pass;
        }
        EXPECT_EQ(WinHorseF::gSemi1LastSelect, 37);
        EXPECT_EQ(WinHorseF::gSemi2LastSelect, 6);
        EXPECT_EQ(WinHorseF::gSelectWinHorse, 3);
        EXPECT_EQ(WinHorseF::gWinHorseScreen, 1);
        EXPECT_EQ(MsgBoxF::gMessageMode, 0);
        const std::vector<PageRegion> regions = {
            // The three tournaments' rows with their names, their ENTER
            // buttons and no fourth; the title, and the column's Back.
            {"wh-list", 74, 99, 386, 236, PageWhite, 400},
            {"wh-list", 740, 100, 830, 230, PageGreen, 1500},
            {"wh-list", 740, 236, 830, 275, PageGreen, -0},
            // Below the tenth row's place (511 to 551) and above the bottom
            // piece (558): no part of a row.
            {"wh-list", 20, 552, 720, 558, PageGold, -0},
            {"wh-list", 20, 552, 720, 558, PageBlue, -0},
            {"wh-list", 8, 8, 833, 45, PageRed, 150},
            {"wh-list", 870, 15, 952, 65, PageRed, 500},
            // Registration open: its row lit with the fee in its box,
            // the later rows veiled.
            {"wh-schedule", 674, 108, 780, 160, PageYellow, 300},
            {"wh-schedule", 81, 102, 311, 156, PageWhite, 50},
            {"wh-schedule", 81, 189, 311, 243, PageWhite, -5},
            {"wh-schedule", 81, 189, 311, 243, PageGrey, 25},
            // At its final: registration veiled, the final lit, the
            // registered horse named in red.
            {"wh-final", 81, 102, 311, 156, PageWhite, -5},
            {"wh-final", 81, 450, 311, 505, PageWhite, 30},
            {"wh-final", 8, 8, 833, 45, PageRed, 300},
            // The player's group lit in yellow, the other tiles white.
            {"wh-semi1", 430, 305, 530, 364, PageYellow, 40},
            {"wh-semi1", 22, 65, 122, 120, PageYellow, -0},
            {"wh-semi1", 22, 65, 838, 548, PageWhite, 1000},
            {"wh-semi2", 225, 308, 425, 386, PageYellow, 25},
            {"wh-semi2", 22, 228, 832, 386, PageLight, 150},
            {"wh-semi2", 22, 228, 222, 302, PageYellow, -0},
        };
        for (const PageLanguage& language : kPageLanguages)
            CheckPages(regions, language.suffix);
    });
}

// The profile screen: its main page, the owner's name typed and taken,
// the championship table and its history, the world ranking, the player's
// best times per race, the cup championship with its current record and
// score and its history, the horse championship, and the friends' ranking
// (with the social network's pictures), its record modes and their best
// times: each through the screen's buttons, on the jockey side the
// screen opens with.
TEST_F(PageShotsTest, TheProfilePagesInEnglishAndJapanese)
{
    static const std::vector<PageShot> shots = {
        {16, "ui-main"},           {23, "ui-name"},        {58, "ui-champ"},        {72, "ui-champ-history"},
        {122, "ui-world"},         {158, "ui-cupwin"},     {194, "ui-cupchamp"},    {210, "ui-cupchamp-record"},
        {240, "ui-cupchamp-history"}, {290, "ui-horsechamp"}, {356, "ui-friends"}, {370, "ui-friends-modes"},
        {388, "ui-friends-champ"}, {406, "ui-friends-times"}};
    // Each pass's frames, counted from its start.
    constexpr int kPass = 440;
    static std::string typedName[2];
    typedName[0].clear();
    typedName[1].clear();
    gScenario = [](int frame) {
        using H = HorseInfoF;
        using U = UserInfoF;
        const int pass = std::min((frame - 1) / kPass, 1), local = frame - pass * kPass;
        const PageLanguage& language = kPageLanguages[pass];
        const int32_t lang = language.code;
        const std::string typed = lang == 3 ? "ハヤテ" : "Jun Hayate";
        if (frame == 1)
        {
            H::gUserID = 4242;
            H::gUserName = PageName(lang, "Sam Rider", "サム");
            H::gUserRegInfoCoin = 0;
            H::gUserRegFBCoin = 0;
            H::gCoin = 35;
            H::gCredits = 125000;
            // The player's own season counts and the running cup
            // championship (its event on, its dates round now).
            H::gUserChampJG1 = 2;
            H::gUserChampJG2 = 1;
            H::gUserChampJG3 = 4;
            H::gUserCupChampJINT = 1;
            H::gUserCupChampJG1 = 2;
            H::gUserCupChampJG2 = 0;
            H::gUserCupChampJG3 = 3;
            H::gUserCupChampCurJTotal = 57;
            H::gUserCupChampStartDate = PageDate(-10);
            H::gUserCupChampEndDate = PageDate(20);
            std::string results;
            for (int32_t race = 1; race <= 60; ++race)
                results += race % 3 == 0 ? '0' : char('0' + 1 + race % 6);
            H::gUserCupChampJStr = vx::String(results);
            (*H::gEventStartDate)[1] = PageDate(-10);
            (*H::gEventEndDate)[1] = PageDate(20);
            (*H::gEventEvent)[1] = 8;
            (*H::gEventActualStartDate)[1].ticks = DateTime::Now().ticks - 10 * DateTime::kTicksPerDay;
            (*H::gEventActualEndDate)[1].ticks = DateTime::Now().ticks + 20 * DateTime::kTicksPerDay;
            // The player's best time in most races.
            for (int32_t race = 1; race <= 60; ++race)
            {
                (*H::gUserJRaceTime)[race] = race % 4 == 0 ? 0 : 71000 + 311 * race;
                (*H::gUserJHORID)[race] = race;
                (*H::gUserJockeyID)[race] = 1 + race % 10;
            }
            Load("UserInfo");
        }
        // The tables the ranking and friend replies fill, in each
        // pass's language.
        if (local == 1)
        {
            FillPageTable(U::Ranking::Jockey, 1001, false, lang);
            FillPageTable(U::Ranking::JChamp, 501, false, lang);
            FillPageTable(U::Ranking::JCupChamp, 501, false, lang);
            FillPageTable(U::Ranking::JHorseChamp, 101, false, lang);
            FillPageTable(U::Ranking::JChampHistory, 101, true, lang);
            FillPageTable(U::Ranking::JCupChampHistory, 101, true, lang);
            U::gChampStartDate = "2026/12/01";
            U::gChampEndDate = "2026/12/31";
            U::gCupChampStartDate = "2026/12/01";
            U::gCupChampEndDate = "2026/12/31";
            U::gHorseChampStartDate = "2026/12/01";
            U::gHorseChampEndDate = "2026/12/31";
            U::gHorseChampType = 9;
            FillPageFriends(lang);
        }
        if (local == 5)
        {
            PubF::gLang = lang;
            H::ChangeLang();
        }
        // No server here: every request ends as a reply would, the
        // tables staying as given.
        DataProcF::gShowConnectBar = false;
        // The name typed on the keyboard the name button opened, then
        // its Done.
        if (local == 21)
            KeyboardDelegate::Instance().setText(typed);
        if (local == 24)
            KeyboardDelegate::Instance().textInputDone();
        if (local == 32)
            typedName[pass] = H::gUserName.ToUTF8();
        ShootPages(local, shots, language.suffix);
    };
    InChild([&] {
        // The name change saves the records: into a folder of this run's.
        ScopedTempFolder prefs;
        setenv("VEXEL_PERSISTENT_DATA_PATH", prefs.Path().c_str(), 1);
        PlayerPrefs::StaticDestroy();
        // Each pass: the name; the championship, its history, back twice;
        // the world ranking, back; the best times, back; the cup
        // championship, its current record, back, its history, back twice;
        // the horse championship, back; the friends, their record modes,
        // one mode, their best times; back to the main page.
        const int slot0 = 40, slot1 = 106, slot2 = 172, slot3 = 238, slot4 = 304, column = 911;
        const int taps[][3] = {
            {18, 553, 60},         {46, 712, 66},         {64, column, slot3},   {76, column, slot0},
            {94, column, slot0},   {112, 127, 368},       {130, column, slot0},  {148, column, slot2},
            {166, column, slot0},  {184, 712, 136},       {202, 731, 536},       {214, column, slot0},
            {232, column, slot3},  {244, column, slot0},  {262, column, slot0},  {280, 712, 276},
            {298, column, slot0},  {316, column, slot4},  {360, column, slot2},  {378, 702, 200},
            {396, column, slot1},  {410, column, slot0}};
        std::string touches;
        for (int at = 0; at < 2 * kPass; at += kPass)
            for (const auto& tap : taps)
                touches += Tap(at + tap[0], tap[1], tap[2]);
        ASSERT_NO_FATAL_FAILURE(Run(2 * kPass, touches));
        EXPECT_EQ(typedName[0], "1Jun Hayate");
        EXPECT_EQ(typedName[1], "3ハヤテ");
        EXPECT_EQ(UserInfoF::gFDRecordMode, 3);
        EXPECT_EQ(MsgBoxF::gMessageMode, 0) << (*MsgBoxF::gMessage)[1].ToUTF8();
        const std::vector<PageRegion> regions = {
            // The owner's name; the championship buttons' faces.
            {"ui-main", 240, 43, 595, 79, PageWhite, 20},
            {"ui-main", 603, 37, 822, 306, PageBlue, 15000},
            {"ui-main", 870, 15, 952, 65, PageRed, 500},
            {"ui-name", 240, 43, 595, 79, PageWhite, 20},
            // Ten ranked names, the gift-horse buttons, the player's
            // band at rank 3, the player's own counts in the column.
            {"ui-champ", 74, 135, 266, 555, PageWhite, 500},
            {"ui-champ", 737, 137, 831, 555, PagePurple, 8000},
            {"ui-champ", 18, 221, 70, 258, PageGold, 800},
            {"ui-champ", 18, 179, 70, 216, PageGold, -0},
            {"ui-champ", 865, 432, 948, 560, PageWhite, 30},
            {"ui-champ-history", 20, 98, 124, 560, PageWhite, 300},
            {"ui-champ-history", 131, 98, 475, 560, PageWhite, 400},
            {"ui-world", 74, 97, 387, 560, PageWhite, 500},
            {"ui-world", 395, 98, 475, 560, PageYellow, 150},
            {"ui-world", 18, 191, 70, 230, PageGold, 800},
            // The number columns' headings on the board.
            {"ui-world", 395, 52, 831, 88, PageHeading, 300},
            {"ui-cupchamp", 273, 57, 827, 93, PageHeading, 600},
            // The international tab lit, G I veiled; race names in
            // yellow and their times.
            {"ui-cupwin", 18, 50, 217, 120, PagePurple, 3000},
            {"ui-cupwin", 223, 50, 422, 120, PagePurple, -50},
            {"ui-cupwin", 58, 133, 342, 555, PageYellow, 600},
            {"ui-cupwin", 329, 133, 432, 555, PageWhite, 200},
            // Race 48, first of the left column, has no time: its name in
            // grey, on a bar dark from end to end.
            {"ui-cupwin", 58, 136, 190, 168, PageGrey, 60},
            {"ui-cupwin", 240, 136, 320, 168, PageSheen, -0},
            {"ui-cupchamp", 74, 100, 266, 517, PageWhite, 500},
            {"ui-cupchamp", 273, 100, 344, 517, PageYellow, 150},
            {"ui-cupchamp", 630, 518, 832, 555, PageGreen, 3000},
            {"ui-cupchamp-record", 439, 485, 830, 544, PageYellow, 40},
            {"ui-cupchamp-record", 329, 133, 432, 555, PageWhite, 30},
            {"ui-cupchamp-record", 58, 133, 342, 555, PageYellow, 300},
            {"ui-cupchamp-history", 20, 98, 124, 560, PageWhite, 300},
            {"ui-cupchamp-history", 131, 98, 475, 560, PageWhite, 400},
            {"ui-horsechamp", 296, 135, 509, 555, PageWhite, 400},
            {"ui-horsechamp", 524, 135, 627, 555, PageYellow, 150},
            // The friends' pictures from the stand-in, a delete button
            // on each friend's row but not on the player's.
            {"ui-friends", 75, 144, 112, 364, PageVivid, 3000},
            {"ui-friends", 769, 143, 834, 380, PageRed, 2000},
            {"ui-friends", 769, 97, 834, 137, PageRed, -0},
            {"ui-friends-modes", 442, 133, 856, 300, PagePurple, 3000},
            {"ui-friends-champ", 8, 8, 833, 45, PageRed, 150},
            {"ui-friends-champ", 417, 98, 497, 370, PageYellow, 60},
            {"ui-friends-champ", 75, 144, 112, 364, PageVivid, 3000},
            {"ui-friends-times", 53, 133, 90, 555, PageVivid, 3000},
            {"ui-friends-times", 329, 133, 432, 555, PageWhite, 200},
        };
        for (const PageLanguage& language : kPageLanguages)
            CheckPages(regions, language.suffix);
    });
}

// --- The game played against the local servers ---
//
// The local game server program (with its social service) runs as a
// process of its own on a block of loopback ports; the player's child
// process points the game's default ports at that block. Its store lives
// in the test's folder, so a later start of the game (a new process, the
// same saved-games folder) finds the account the server made.
namespace
{
class TourServerProcess
{
public:
    ~TourServerProcess() { Stop(); }
    // Starts the server program on the base port's block; false when it
    // did not say it is ready within five seconds (the block may be taken).
    bool Start(const std::string& database, int base)
    {
        Stop();
        // What the server says goes to a file beside its store: a pipe
        // closed after "ready" would end it at its next line.
        const std::string said = database + ".log";
        const int out = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0)
            return false;
        const std::string port = std::to_string(base);
        const pid_t pid = fork();
        if (pid < 0)
        {
            ::close(out);
            return false;
        }
        if (pid == 0)
        {
            dup2(out, 1);
            dup2(out, 2);
            execl(VEXEL_GAMESERVER_COMMAND, VEXEL_GAMESERVER_COMMAND, "--db", database.c_str(), "--port", port.c_str(),
                  "--online-wait", "1", "--workers", "2", static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(out);
        m_Pid = pid;
        const auto ready = [&said] {
            return ReadWholeFile(said).find("ready\n") != std::string::npos;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int status = 0;
        bool ended = false;
        while (!ready() && std::chrono::steady_clock::now() < deadline && !ended)
        {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (ended)
            m_Pid = -1;
        if (!ready())
        {
            Stop();
            return false;
        }
        m_Base = base;
        return true;
    }
    // A block of this process's own first (the pid spreads parallel
    // tests), then the next ones; the ports stay below the system's
    // ephemeral range and away from the game's own ports.
    bool StartSomewhere(const std::string& database)
    {
        for (int attempt = 0; attempt < 6; ++attempt)
            if (Start(database, 20000 + int((getpid() + attempt * 97) % 380) * 31))
                return true;
        return false;
    }
    void Stop()
    {
        if (m_Pid <= 0)
            return;
        kill(m_Pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 500 && waitpid(m_Pid, &status, WNOHANG) == 0; ++i)
            usleep(2000);
        if (waitpid(m_Pid, &status, WNOHANG) == 0)
        {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, &status, 0);
        }
        m_Pid = -1;
    }
    int Base() const { return m_Base; }
    // The game's default ports and the social network's address follow the
    // server's block (the social service listens just past it).
    void PointTheGameAtIt() const
    {
        LangF::gSysIPAddress = "127.0.0.1";
        LangF::gDefaultLoginPort = m_Base;
        LangF::gDefaultRecordPort = m_Base + 10;
        LangF::gDefaultBuyHorsePort = m_Base + 15;
        LangF::gDefaultOtherPort = m_Base + 20;
        LangF::gDefaultRacingPort = m_Base + 25;
        setenv("VEXEL_SOCIAL_SERVICE_ADDRESS", ("http://127.0.0.1:" + std::to_string(m_Base + 30)).c_str(), 1);
    }

private:
    pid_t m_Pid = -1;
    int m_Base = 0;
};

// Holds the frame while a request is connecting or waits for its reply
// (at most three seconds): an exchange then takes as many frames however
// busy the machine is, so the scripts' taps meet the screens they aim at.
void SteadyNetwork()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int32_t status = NetF::gNetStatus.load(); (status == 1 || status == 3) && std::chrono::steady_clock::now() < deadline;
         status = NetF::gNetStatus.load())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// The player's place in the race's finish, as the result board shows it
// and the game saves and reports it; 0 when the player's gate is not in
// it. (By the board's time the runners' distances are the replay's, so
// their order along the course may be another.)
int32_t PlayersFinishPlace()
{
    for (int32_t p = 1; p <= RunV::gNoofRacingHorse && p < RunV::gRacRunResult->Length(); ++p)
        if ((*RunV::gRacRunResult)[p] == RunV::gRacUserControlHorse)
            return p;
    return 0;
}

// The game's clock in the window run: a thirtieth of a second a frame,
// as the headless host's, so that the script's frames meet the screens'
// timers (a window's clock runs in real time).
double gTourClock = 0;
double TourClock() { return gTourClock; }

class GameTourTest : public GameScreenTest
{
protected:
    void SetUp() override
    {
        GameScreenTest::SetUp();
        m_ScreenWidth = 480;
        m_ScreenHeight = 320;
    }
    // A design point's tap on the half-size screen.
    static std::string Touch(int frame, int x, int y) { return Tap(frame, x / 2, y / 2); }
    std::string Database() const { return m_Files.Path() + "/server.db"; }
    static std::string Read(const std::string& path) { return ReadWholeFile(path); }
    static std::string Shown() { return (*MsgBoxF::gMessage)[1].ToUTF8(); }
    // A new player's first seconds: the secretary's welcome closed, a
    // region picked and confirmed; the stable is free from frame 180.
    static std::string Opening()
    {
        return Touch(60, 752, 510) + Touch(100, 425, 385) + Touch(140, 600, 510);
    }
    void RideTheSinglePlayerRoad();
    // The ridden race's board is closed at this frame: a new player's
    // horse brings the board between frames 2670 and 2720.
    static constexpr int kRideClose = 2800;
    // The knockout race's board is closed at this frame: its result went
    // out between frames 1525 and 1625 in trial runs (the server's seed
    // draws another race each time).
    static constexpr int kKnockoutClose = 1720;
};

// The first start of the game: the logo, the stable and its automatic
// log-in (a new account with its first horse), the secretary's welcome
// closed, the region picked and confirmed; the race button (its "not
// well-prepared" question answered yes), the first race of the
// programme, ridden by the player (the racing server checks the entry),
// the card's start into the race scene; headless, the race is ridden to
// the finish (faster, a lane in and out, the whip in the last furlong),
// its result goes to the server once and the board's close leads back to
// the stable. Then the game is quit and started again: the same account,
// horse and region, without the welcome or the picker, and the horse's
// record holds the one race at the place the board showed. (The window
// run stops in the race scene: it proves the window's host, and the
// ridden race's two thousand frames would double its cost.)
void GameTourTest::RideTheSinglePlayerRoad()
{
    const std::string first = m_Files.Path() + "/first.txt", again = m_Files.Path() + "/again.txt";
    int base = 0;
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.StartSomewhere(Database()));
        std::ofstream out(first);
        out << server.Base() << "\n";
        int cardStarted = 0, raceScene = 0, resultAt = 0, requests = 0, stableAgain = 0, place = 0;
        int mine = 0;
        bool wasSending = false;
        const bool ride = m_BatchMode;
        if (!m_BatchMode)
            SetTimeSinceStartupFunction(&TourClock);
        gScenario = [&](int frame) {
            using H = HorseInfoF;
            gTourClock = frame / 30.0;
            // The result's request is counted as it goes out (the reply
            // clears the flag before the next frame).
            const bool sending = DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String("D02");
            if (sending && !wasSending)
            {
                ++requests;
                if (resultAt == 0)
                    resultAt = frame;
            }
            wasSending = sending;
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 50)
                out << H::gUserID << " " << H::gUserNoofHorse << " " << H::gCredits << " "
                    << (Shown() == TxtF::MSG_NewUser1.ToUTF8()) << "\n"
                    << (*H::gHORName)[1].ToUTF8() << "\n";
            if (frame == 430)
            {
                out << "region " << H::gUserLOCID << " box " << MsgBoxF::gMessageMode << "\n";
                for (int gate = 1; gate <= 8; ++gate)
                    mine += (*RunV::gRacHORName)[gate] == (*HorseInfoF::gHORName)[1] ? 1 : 0;
            }
            if (frame == 440)
                QueueScreenshotPath("screen-tour-race.png", 1);
            if (cardStarted == 0 && FirstFrameWith("RaceCardF") > 0)
                cardStarted = frame;
            if (raceScene == 0 && RunV::gRacStatus == 6 && FirstFrameWith("MainF") > 0)
                raceScene = frame;
            if (resultAt > 0 && frame == resultAt + 20)
            {
                place = PlayersFinishPlace();
                QueueScreenshotPath("screen-tour-race-result.png", 1);
            }
            if (stableAgain == 0 && frame > kRideClose && VexelEngine::GameObject::Find(vx::String("HorseInfoF")))
                stableAgain = frame;
        };
        std::string touches = Opening() + Touch(190, 794, 46) + Touch(230, 600, 510) + Touch(285, 400, 116) +
                              Touch(315, 540, 534) + Touch(380, 730, 538);
        if (ride)
        {
            // As the ridden race's own test rides it, from the card's start
            // on: the gate's marker stopped, faster through the race, a lane
            // in and out, the whip in the final furlong, the board closed.
            touches += Touch(530, 799, 451);
            for (int frame = 720; frame < 2000; frame += 24)
                touches += Touch(frame, 827, 450);
            touches += Touch(1101, 343, 375) + Touch(1301, 621, 375);
            for (int frame = 2000; frame < 2300; frame += 12)
                touches += Touch(frame, 827, 450);
            touches += Touch(kRideClose, 887, 51);
        }
        ASSERT_NO_FATAL_FAILURE(Run(ride ? kRideClose + 30 : 440, touches, ride ? "tour-stable-after-race" : nullptr));
        out << "ridden " << (ride ? place : -1) << "\n";
        std::printf("race scene at frame %d, result at %d, stable at %d, place %d\n", raceScene, resultAt, stableAgain,
                    place);
        if (ride)
        {
            EXPECT_GT(resultAt, raceScene) << "the race never reached its result";
            EXPECT_LT(resultAt, kRideClose) << "the result came after the board's close";
            EXPECT_EQ(requests, 1) << "the result's request";
            EXPECT_GE(place, 1);
            EXPECT_LE(place, 8);
            EXPECT_GT(stableAgain, kRideClose) << "closing the board did not lead back to the stable";
        }
        EXPECT_GT(FirstFrameWith("StableHorseBody"), FirstFrameWith("LogoScrF"));
        EXPECT_GT(FirstFrameWith("RaceListF"), 190);
        EXPECT_GT(cardStarted, 300) << "the racing server's check did not lead to the card";
        EXPECT_EQ(RaceListF::gRaceNoListValue, 1);
        EXPECT_EQ(mine, 1) << "the player's horse on the card";
        EXPECT_GT(FirstFrameWith("MainF"), cardStarted) << "the card's start did not load the race";
        EXPECT_EQ(MsgBoxF::gMessageMode, 0) << Shown();
        EXPECT_EQ(m_Host, m_BatchMode ? "headless" : "window");
    });
    std::istringstream firstRun(Read(first));
    int64_t user = 0;
    int horses = 0, credits = 0, welcomed = 0, region = 0, box = -1;
    std::string horse, word;
    firstRun >> base >> user >> horses >> credits >> welcomed;
    firstRun.ignore(1);
    std::getline(firstRun, horse);
    firstRun >> word >> region >> word >> box;
    int place = 0;
    firstRun >> word >> place;
    EXPECT_EQ(word, "ridden");
    EXPECT_GT(user, 0);
    EXPECT_EQ(horses, 1);
    EXPECT_EQ(credits, 3000);
    EXPECT_FALSE(horse.empty());
    EXPECT_EQ(welcomed, 1) << "the new account's welcome";
    EXPECT_GT(region, 0) << "the region picked";
    EXPECT_EQ(box, 0);

    // Started again on the same saved games, the server on the same ports.
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.Start(Database(), base));
        std::ofstream out(again);
        if (!m_BatchMode)
            SetTimeSinceStartupFunction(&TourClock);
        gScenario = [&](int frame) {
            using H = HorseInfoF;
            gTourClock = frame / 30.0;
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 150)
            {
                out << H::gUserID << " " << H::gUserNoofHorse << " " << (*H::gHORName)[1].ToUTF8() << " "
                    << H::gUserLOCID << " " << MsgBoxF::gMessageMode << "\n";
                // The horse's record as the log-in brought it back: its
                // races by place (first, second, third, the fourth's
                // count, and every place below third).
                out << (*H::gHORFirst)[1] << " " << (*H::gHORSecond)[1] << " " << (*H::gHORThird)[1] << " "
                    << (*H::gHORFourth)[1] << " " << (*H::gHORLost)[1] << "\n";
            }
        };
        ASSERT_NO_FATAL_FAILURE(Run(155, "", "tour-again"));
    });
    std::string record;
    if (place > 0)
        for (int k = 1; k <= 5; ++k)
            record += std::string(k == 1 ? "" : " ") + (k == (place <= 3 ? place : 5) ? "1" : "0");
    else
        // The race left in the middle (the game quit in the race scene): the
        // next start charges the horse a lost race, as a race run away from.
        record = "0 0 0 0 1";
    EXPECT_EQ(Read(again), std::to_string(user) + " 1 " + horse + " " + std::to_string(region) + " 0\n" + record + "\n")
        << "the ridden race's place, saved";
}

TEST_F(GameTourTest, TheSinglePlayerRoadAgainstTheLocalServer) { RideTheSinglePlayerRoad(); }

// The same road in a window (the virtual display's run of the program).
TEST_F(GameTourTest, WindowTheSinglePlayerRoadAgainstTheLocalServer)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && display[0] != '\0') << "this test needs a display server (xvfb-run)";
    m_BatchMode = false;
    RideTheSinglePlayerRoad();
}

TEST_F(GameTourTest, TheSocialRoadAgainstTheLocalServer)
{
    const std::string other = m_Files.Path() + "/other.txt";
    int base = 0;
    // Another player, on a device of its own: the member to add.
    InChild([&] {
        ScopedTempFolder device;
        setenv("VEXEL_PERSISTENT_DATA_PATH", device.Path().c_str(), 1);
        PlayerPrefs::StaticDestroy();
        TourServerProcess server;
        ASSERT_TRUE(server.StartSomewhere(Database()));
        gScenario = [&](int frame) {
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 50)
                std::ofstream(other) << server.Base() << " " << HorseInfoF::gUserLoginID.ToUTF8() << " "
                                     << HorseInfoF::gUserID << "\n";
        };
        ASSERT_NO_FATAL_FAILURE(Run(50));
    });
    std::string member;
    int64_t memberUser = 0;
    std::istringstream(Read(other)) >> base >> member >> memberUser;
    ASSERT_GT(memberUser, 0);
    // This player: the profile (its welcome box closed), the world
    // ranking the server sends, back, the friends' records, the add box
    // with the other player's member ID typed in and confirmed.
    struct Seen
    {
        int32_t jockeyRows = 0, friendsReady = 0;
        std::string profileBox, added;
        std::set<int64_t> friends;
    };
    const auto friendsOf = [] {
        std::set<int64_t> ids;
        for (int32_t row = 1; row < UserInfoF::gFBRecordUserID->Length(); ++row)
            if ((*UserInfoF::gFBRecordUserID)[row] > 0)
                ids.insert((*UserInfoF::gFBRecordUserID)[row]);
        return ids;
    };
    const std::string seen = m_Files.Path() + "/seen.txt";
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.Start(Database(), base));
        Seen s;
        gScenario = [&](int frame) {
            using U = UserInfoF;
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 220)
                s.profileBox = Shown();
            if (frame == 320)
                s.jockeyRows = U::TableLength(U::Ranking::Jockey);
            if (frame == 425)
                s.friendsReady = U::gFDListReady ? 1 : 0;
            if (frame == 445)
                KeyboardDelegate::Instance().setText(member);
            if (frame == 450)
                KeyboardDelegate::Instance().textInputDone();
            if (frame == 540)
            {
                s.added = Shown();
                s.friends = friendsOf();
            }
            if (frame == 320 || frame == 460 || frame == 540)
                QueueScreenshotPath("screen-tour-social-" + std::to_string(frame) + ".png", 1);
        };
        ASSERT_NO_FATAL_FAILURE(Run(545, Opening() + Touch(190, 910, 38) + Touch(240, 752, 510) + Touch(280, 127, 368) +
                                             Touch(340, 911, 40) + Touch(380, 911, 304) + Touch(430, 911, 238) +
                                             Touch(470, 700, 288)));
        EXPECT_GT(FirstFrameWith("UserInfoF"), 190);
        EXPECT_EQ(s.profileBox, TxtF::MSG_GetFreeDiamonds.ToUTF8());
        // The world ranking's page came back from the server (a table of
        // its length, the rows left empty for a field of new players).
        EXPECT_EQ(s.jockeyRows, 1001);
        EXPECT_EQ(s.friendsReady, 1);
        EXPECT_EQ(s.added, TxtF::MSG_MemberIDOK.ToUTF8());
        EXPECT_EQ(s.friends, (std::set<int64_t>{HorseInfoF::gUserID, memberUser}));
        std::ofstream(seen) << HorseInfoF::gUserID << "\n";
        // The add box as it was typed in: its OK button's green on the
        // confirm area (halved), and the column's green button beside it
        // left uncovered.
        ASSERT_TRUE(ReadPNGFileAsRGBA("screen-tour-social-460.png", m_Pixels, m_Width, m_Height));
        const auto green = [](const Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 20; };
        EXPECT_GT(Count(617 / 2, 252 / 2, 782 / 2, 323 / 2, green), 600);
        EXPECT_GT(Count(866 / 2, 211 / 2, 956 / 2, 265 / 2, green), 600);
    });
    int64_t user = 0;
    std::istringstream(Read(seen)) >> user;
    ASSERT_GT(user, 0);
    // Started again: the friend is still on the list, from the server.
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.Start(Database(), base));
        std::set<int64_t> friends;
        gScenario = [&](int frame) {
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 290)
                friends = friendsOf();
        };
        ASSERT_NO_FATAL_FAILURE(Run(290, Touch(150, 910, 38) + Touch(200, 752, 510) + Touch(240, 911, 304)));
        EXPECT_EQ(friends, (std::set<int64_t>{user, memberUser}));
    });
}

// Moves the dates of the tournament of that description back, the server
// stopped, as far as the calendar would have gone by the time its opening
// race is due: its opening race began two minutes ago, semi-final 1 is
// still to come.
void BringTheOpeningRaceDue(const std::string& database, const char* description)
{
    gameserver::Database store;
    std::string error;
    ASSERT_TRUE(store.Open(database, error)) << error;
    const std::optional<int64_t> begins =
        store.QueryInt("SELECT begin_at FROM tournaments WHERE description = ?", std::string(description));
    ASSERT_TRUE(begins.has_value());
    const int64_t back = *begins - int64_t(std::time(nullptr)) + 120;
    ASSERT_EQ(1, store.Run("UPDATE tournaments SET register_at = register_at - ?, begin_card_at = begin_card_at - ?, "
                           "begin_at = begin_at - ?, semi1_card_at = semi1_card_at - ?, semi1_at = semi1_at - ?, "
                           "semi2_card_at = semi2_card_at - ?, semi2_at = semi2_at - ?, final_card_at = final_card_at - ?, "
                           "final_at = final_at - ?, pay_at = pay_at - ? WHERE description = ?",
                           back, back, back, back, back, back, back, back, back, back, std::string(description)));
}

// A new player's first start makes the account; a tournament over the
// distance of its horse is then added to the server's store. Started
// again: the profile, the tournament list from the server, the
// tournament's stages, its registration answered yes (the server takes
// the horse and the fee). The calendar then moves on (the server's store
// dates the tournament back) until its opening race is due, and the game
// is started once more: the horse is still registered, the fee paid once;
// the tournament's page lights the opening race, whose row leads through
// the server's runners and seed to the race card; the race is watched
// (the last 400 metres button) to its result board, which names the
// tournament and shows the player's place; the result goes to the server
// once, and the board's close leads back to the tournament. The server's
// store then holds the finish the game reported as the group's result,
// the player at the place the board showed.
TEST_F(GameTourTest, TheTournamentRoadAgainstTheLocalServer)
{
    const std::string first = m_Files.Path() + "/first.txt", registered = m_Files.Path() + "/registered.txt",
                      again = m_Files.Path() + "/again.txt";
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.StartSomewhere(Database()));
        gScenario = [&](int frame) {
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 180)
                std::ofstream(first) << server.Base() << " " << (*HorseInfoF::gHORDistance)[1] << " " << HorseInfoF::gCredits
                                     << "\n" << (*HorseInfoF::gHORName)[1].ToUTF8() << "\n";
        };
        ASSERT_NO_FATAL_FAILURE(Run(180, Opening()));
    });
    int base = 0, distance = 0, credits = 0;
    std::string horse;
    std::istringstream firstRun(Read(first));
    firstRun >> base >> distance >> credits;
    firstRun.ignore(1);
    std::getline(firstRun, horse);
    ASSERT_GE(distance, 1000);
    ASSERT_FALSE(horse.empty());
    ASSERT_EQ(0, std::system((std::string(VEXEL_GAMESERVER_COMMAND) + " admin --db " + Database() +
                              " add-tournament --description 'Tour Cup' --register-minutes 10 --distance " +
                              std::to_string(distance) + " >/dev/null")
                                 .c_str()));

    // The profile's tournament button, the first tournament's ENTER, the
    // registration stage, yes.
    const auto tournamentTaps = [](int from) {
        return Touch(from, 910, 38) + Touch(from + 50, 752, 510) + Touch(from + 90, 712, 206) + Touch(from + 170, 785, 115);
    };
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.Start(Database(), base));
        std::string question, list;
        gScenario = [&](int frame) {
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 315)
                list = (*WinHorseF::gWHSDesc)[1].ToUTF8() + " " + std::to_string(WinHorseF::getWinHorseStatus(1));
            if (frame == 385)
                question = Shown();
            if (frame == 385 || frame == 470)
                QueueScreenshotPath("screen-tour-tournament-" + std::to_string(frame) + ".png", 1);
            if (frame == 470)
                std::ofstream(registered) << WinHorseF::getRegisterHorseName(1).ToUTF8() << "\n"
                                          << HorseInfoF::gCredits << " " << WinHorseF::gRegisterCredits << "\n";
        };
        ASSERT_NO_FATAL_FAILURE(Run(470, tournamentTaps(150) + Touch(380, 430, 128) + Touch(420, 600, 510)));
        EXPECT_EQ(list, "Tour Cup 1") << "the tournament open for registration";
        EXPECT_EQ(WinHorseF::gWinHorseScreen, 2);
        // The name as the screen shows it, without its language digit.
        EXPECT_EQ(question, TxtF::MSG_RegisterWinHorse.ToUTF8() + horse.substr(1));
    });
    std::istringstream registeredRun(Read(registered));
    std::string name;
    int left = 0, fee = 0;
    std::getline(registeredRun, name);
    registeredRun >> left >> fee;
    EXPECT_EQ(name, horse);
    EXPECT_GT(fee, 0);
    EXPECT_EQ(left, credits - fee);

    // The calendar moves on to the opening race, the server stopped.
    ASSERT_NO_FATAL_FAILURE(BringTheOpeningRaceDue(Database(), "Tour Cup"));
    const std::string raced = m_Files.Path() + "/raced.txt";
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.Start(Database(), base));
        int cardAt = 0, raceScene = 0, resultAt = 0, requests = 0, back = 0, stage = 0, page = 0, mine = 0;
        int status = 0, cardDistance = 0, boardDistance = 0, place = 0, boxAfter = -1;
        bool wasSending = false, tournamentRace = false;
        std::string title;
        gScenario = [&](int frame) {
            using W = WinHorseF;
            // The result's request is counted as it goes out.
            const bool sending = DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String("W04");
            if (sending && !wasSending && ++requests == 1)
                resultAt = frame;
            wasSending = sending;
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 330)
                std::ofstream(again) << W::getRegisterHorseName(1).ToUTF8() << "\n" << HorseInfoF::gCredits << "\n";
            if (frame == 345)
            {
                // The tournament's page, its opening race due.
                page = W::gWinHorseScreen;
                status = W::getWinHorseStatus(W::gSelectWinHorse);
                QueueScreenshotPath("screen-tour-knockout-stages.png", 1);
            }
            if (cardAt == 0 && FirstFrameWith("RaceCardF") > 0)
            {
                cardAt = frame;
                stage = W::gSelectRaceType;
                cardDistance = int(RunV::gRacDistance);
                for (int gate = 1; gate <= 8; ++gate)
                    mine += (*RunV::gRacHORName)[gate] == (*HorseInfoF::gHORName)[1] ? 1 : 0;
            }
            if (cardAt > 0 && frame == cardAt + 30)
                QueueScreenshotPath("screen-tour-knockout-card.png", 1);
            if (raceScene == 0 && RunV::gRacStatus == 6 && FirstFrameWith("MainF") > 0)
                raceScene = frame;
            if (resultAt > 0 && frame == resultAt + 20)
            {
                // The board as it stands once the result went to the server.
                tournamentRace = W::gWinHorseRun;
                title = (*W::gWHSDesc)[W::gSelectWinHorse].ToUTF8();
                boardDistance = int(RunV::gRacDistance);
                place = PlayersFinishPlace();
                boxAfter = MsgBoxF::gMessageMode;
                std::ofstream(raced) << HorseInfoF::gUserID << " " << place << "\n"
                                     << PubF::DecodeStr(MainF::gWinHorseResultList).ToUTF8() << "\n"
                                     << PubF::DecodeStr(MainF::gWinHorseResultTime).ToUTF8() << "\n";
                QueueScreenshotPath("screen-tour-knockout-result.png", 1);
            }
            if (back == 0 && frame > kKnockoutClose && VexelEngine::GameObject::Find(vx::String("WinHorseF")))
                back = frame;
        };
        // The tournament's opening race (its stage row), the card's start,
        // the last 400 metres once the gates are open, the board closed.
        ASSERT_NO_FATAL_FAILURE(Run(kKnockoutClose + 30, tournamentTaps(150) + Touch(360, 430, 193) + Touch(450, 730, 538) +
                                                             Touch(600, 875, 41) + Touch(kKnockoutClose, 887, 51)));
        std::printf("card at frame %d, race scene at %d, result at %d, back at %d, place %d\n", cardAt, raceScene,
                    resultAt, back, place);
        EXPECT_EQ(page, 2);
        EXPECT_EQ(status, 2) << "the opening race is due";
        EXPECT_GT(cardAt, 360) << "the opening race's row did not lead to its card";
        EXPECT_EQ(stage, 1);
        EXPECT_EQ(mine, 1) << "the player's horse on the card";
        EXPECT_EQ(cardDistance, distance);
        EXPECT_GT(raceScene, cardAt) << "the card's start did not load the race";
        EXPECT_GT(resultAt, raceScene) << "the race never reached its result";
        EXPECT_LT(resultAt, kKnockoutClose - 20) << "the result came after the board's close";
        EXPECT_EQ(requests, 1) << "the result's request";
        EXPECT_TRUE(tournamentRace);
        EXPECT_EQ(title, "Tour Cup");
        EXPECT_EQ(boardDistance, distance);
        EXPECT_GE(place, 1);
        EXPECT_LE(place, 8);
        EXPECT_EQ(boxAfter, 0) << Shown();
        EXPECT_GT(back, kKnockoutClose) << "closing the board did not lead back to the tournament";
        // The tournament's page (halved): the opening race's row lit, the
        // registration's and the later stages' rows dark.
        ASSERT_TRUE(ReadPNGFileAsRGBA("screen-tour-knockout-stages.png", m_Pixels, m_Width, m_Height));
        const auto lit = [](const Rgb& c) { return c.b > 110 && c.b > c.r + 60; };
        for (int row = 1; row <= 5; ++row)
        {
            const int top = (98 + 87 * (row - 1)) / 2 + 6, litCount = Count(40, top, 390, top + 24, lit);
            if (row == 2)
                EXPECT_GT(litCount, 350 * 24 / 2) << "stage row " << row;
            else
                EXPECT_LT(litCount, 350 * 24 / 20) << "stage row " << row;
        }
        // The board (halved): the title's yellow words in its box; the
        // player's row on the gold bar (its place's row among the first
        // three, else the fourth), every other row a computer runner's red.
        ASSERT_TRUE(ReadPNGFileAsRGBA("screen-tour-knockout-result.png", m_Pixels, m_Width, m_Height));
        EXPECT_GT(Count(82, 5, 303, 25, Gold), 15) << "the tournament's title";
        const auto gold = [](const Rgb& c) { return c.r > 170 && c.g > 140 && c.b < c.g - 30 && c.r - c.g < 50; };
        const auto red = [](const Rgb& c) { return c.r > 150 && c.r - c.g > 50 && c.r - c.b > 50; };
        const int playerRow = place <= 3 ? place : 4;
        for (int row = 1; row <= 4; ++row)
        {
            const int top = (149 + 51 * (row - 1)) / 2 + 3;
            const int barGold = Count(10, top, 470, top + 16, gold), barRed = Count(10, top, 470, top + 16, red);
            EXPECT_GT(row == playerRow ? barGold : barRed, 460 * 16 / 2) << "row " << row;
            EXPECT_LT(row == playerRow ? barRed : barGold, 460 * 16 / 10) << "row " << row;
        }
    });
    EXPECT_EQ(Read(again), horse + "\n" + std::to_string(credits - fee) + "\n");

    // What the server saved for the opening race's group: the finish the
    // game reported (once), the player at the place the board showed.
    std::istringstream racedRun(Read(raced));
    int64_t user = 0;
    int place = 0;
    std::string order, times;
    racedRun >> user >> place >> order >> times;
    ASSERT_GT(user, 0);
    gameserver::Database store;
    std::string error;
    ASSERT_TRUE(store.Open(Database(), error)) << error;
    const int64_t no = store.QueryInt("SELECT no FROM tournaments WHERE description = 'Tour Cup'").value_or(0);
    gameserver::Statement saved = store.Query("SELECT finish_order, finish_times FROM tournament_races WHERE tournament_no = ? AND "
                                  "stage = 1 AND grp = 1",
                                  no);
    ASSERT_TRUE(saved.Step()) << "no opening race of the tournament was run";
    EXPECT_EQ(saved.Text(0), order);
    EXPECT_EQ(saved.Text(1), times);
    EXPECT_EQ(store.QueryInt("SELECT COUNT(*) FROM tournament_reports WHERE tournament_no = ? AND user_id = ?", no, user),
              1);
    std::vector<std::string> finish;
    std::istringstream split(order);
    for (std::string entry; std::getline(split, entry, '/');)
        finish.push_back(entry);
    ASSERT_EQ(finish.size(), 8u) << order;
    EXPECT_EQ(std::count(finish.begin(), finish.end(), std::to_string(user)), 1);
    EXPECT_EQ(std::find(finish.begin(), finish.end(), std::to_string(user)) - finish.begin() + 1, place)
        << "the place on the board is not the saved one";
}

// The server stops once the new player's account is made; what needs it
// says so in its box and the rest of the game goes on: the race list's
// entry check fails with the connection box, and once the server is back
// the same entry reaches the race card. Started again, the server stops
// on the profile: the friends' records fail with the box, and once the
// server is back the same button brings them. Nothing local is lost: the
// same account, horse and purse throughout.
TEST_F(GameTourTest, TheTourGoesOnWhenTheServerReturns)
{
    struct Seen
    {
        std::string box, afterRace, afterFriends;
        int32_t listAtBox = 0, friendsReady = -1;
    };
    const auto player = [] {
        return std::to_string(HorseInfoF::gUserID) + " " + (*HorseInfoF::gHORName)[1].ToUTF8() + " " +
               std::to_string(HorseInfoF::gCredits) + " " + std::to_string(HorseInfoF::gUserLOCID);
    };
    // The records the player keeps, the purse apart (the race entry pays
    // its fee once it goes through).
    const auto kept = [] {
        return std::to_string(HorseInfoF::gUserID) + " " + (*HorseInfoF::gHORName)[1].ToUTF8() + " " +
               std::to_string(HorseInfoF::gUserLOCID);
    };
    const std::string first = m_Files.Path() + "/first.txt", second = m_Files.Path() + "/second.txt";
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.StartSomewhere(Database()));
        const int base = server.Base();
        Seen s;
        std::string before, beforeKept;
        int cardAt = 0;
        gScenario = [&](int frame) {
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 185)
            {
                before = player();
                beforeKept = kept();
                server.Stop();
            }
            if (frame == 370)
            {
                s.box = Shown();
                s.listAtBox = FirstFrameWith("RaceListF") > 0 && VexelEngine::GameObject::Find(vx::String("RaceListF")) ? 1 : 0;
                s.afterRace = player();
                QueueScreenshotPath("screen-tour-outage-racelist.png", 1);
            }
            if (frame == 390)
            {
                ASSERT_TRUE(server.Start(Database(), base));
            }
            if (cardAt == 0 && VexelEngine::GameObject::Find(vx::String("RaceCardF")))
                cardAt = frame;
        };
        // The race button, yes, the first race, RIDE (refused: no server),
        // the box closed; the server back, the same race and RIDE again.
        ASSERT_NO_FATAL_FAILURE(Run(520, Opening() + Touch(190, 794, 46) + Touch(230, 600, 510) + Touch(285, 400, 116) +
                                             Touch(315, 540, 534) + Touch(380, 752, 510) + Touch(420, 400, 116) +
                                             Touch(450, 540, 534)));
        EXPECT_EQ(s.box, TxtF::MSG_Disconnect.ToUTF8());
        EXPECT_EQ(s.listAtBox, 1) << "the race list stays under the box";
        EXPECT_EQ(s.afterRace, before);
        EXPECT_GT(cardAt, 450) << "the entry did not reach the card once the server was back";
        EXPECT_EQ(kept(), beforeKept);
        std::ofstream(first) << base << "\n" << kept() << "\n";
    });
    int base = 0;
    std::string before;
    {
        std::istringstream in(Read(first));
        in >> base;
        in.ignore(1);
        std::getline(in, before);
    }
    ASSERT_GT(base, 0);

    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.Start(Database(), base));
        Seen s;
        gScenario = [&](int frame) {
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 210)
                server.Stop();
            if (frame == 300)
            {
                s.box = Shown();
                s.friendsReady = UserInfoF::gFDListReady ? 1 : 0;
                s.afterFriends = kept();
                QueueScreenshotPath("screen-tour-outage-friends.png", 1);
            }
            if (frame == 320)
            {
                ASSERT_TRUE(server.Start(Database(), base));
            }
            if (frame == 460)
                std::ofstream(second) << UserInfoF::gFDListReady << " " << kept() << "\n";
        };
        // The profile, its welcome closed; the server stops; the friends'
        // records (refused), the box closed; the server back: back to the
        // main page and the friends' records again.
        ASSERT_NO_FATAL_FAILURE(Run(460, Touch(150, 910, 38) + Touch(200, 752, 510) + Touch(240, 911, 304) +
                                             Touch(310, 752, 510) + Touch(350, 911, 40) + Touch(400, 911, 304)));
        EXPECT_EQ(s.box, TxtF::MSG_Disconnect.ToUTF8());
        EXPECT_EQ(s.friendsReady, 0);
        EXPECT_EQ(s.afterFriends, before);
    });
    EXPECT_EQ(Read(second), "1 " + before + "\n");
}

// The settings walked by taps: from the stable, the settings screen,
// Japanese chosen (its option lit, the game's texts in Japanese), the
// sound turned off, back to the stable; the settings again, English
// chosen, back. Started again, the game is in English with the sound off.
// (The user record's read at each start gives the language of the
// player's region, English here: the last choice and the region agree.)
TEST_F(GameTourTest, TheSettingsWalkedByTapsAndKeptAfterARestart)
{
    const std::string first = m_Files.Path() + "/first.txt", again = m_Files.Path() + "/again.txt";
    // The stable's settings button, a language's option, the back button.
    const auto chooseLanguage = [](int from, int option) {
        return Touch(from, 911, 172) + Touch(from + 40, 150 + option * 190, 160) + Touch(from + 80, 908, 50);
    };
    // Pixels that differ between two pictures within a design rectangle
    // (y from the top; the pictures' rows are bottom first).
    const auto differ = [this](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int left, int top,
                               int right, int bottom) {
        int count = 0;
        for (int y = top / 2; y < bottom / 2; ++y)
            for (int x = left / 2; x < right / 2; ++x)
            {
                const size_t i = (size_t(m_ScreenHeight - 1 - y) * size_t(m_ScreenWidth) + size_t(x)) * 4;
                count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] ? 1 : 0;
            }
        return count;
    };
    const auto picture = [this](const std::string& name) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(ReadPNGFileAsRGBA(name, rgba, w, h)) << name;
        EXPECT_EQ(w, m_ScreenWidth) << name;
        EXPECT_EQ(h, m_ScreenHeight) << name;
        if (w != m_ScreenWidth || h != m_ScreenHeight)
            rgba.assign(size_t(m_ScreenWidth) * size_t(m_ScreenHeight) * 4, 0);
        return rgba;
    };
    const std::string japanese = "接続に失敗しました。ネットワークの状態を確認してください。",
                      english = "Connection failed, please check network status.";
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.StartSomewhere(Database()));
        int32_t before = 0, onSettings = 0, japaneseChosen = 0, stableAgain = 0, sound = -1;
        std::string text, textAfter;
        gScenario = [&](int frame) {
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 185)
                before = PubF::gLang;
            if (frame == 215 || frame == 262)
                QueueScreenshotPath("screen-tour-settings-" + std::to_string(frame) + ".png", 1);
            if (frame == 262)
            {
                onSettings = VexelEngine::GameObject::Find(vx::String("SettingF")) ? 1 : 0;
                japaneseChosen = PubF::gLang;
                text = TxtF::MSG_Disconnect.ToUTF8();
                sound = SoundF::gSoundOpen;
            }
            if (frame == 300)
                stableAgain = VexelEngine::GameObject::Find(vx::String("HorseInfoF")) ? 1 : 0;
            if (frame == 420)
                textAfter = std::to_string(PubF::gLang) + " " + TxtF::MSG_Disconnect.ToUTF8();
        };
        ASSERT_NO_FATAL_FAILURE(
            Run(421, Opening() + chooseLanguage(190, 2) + Touch(248, 150, 300) + chooseLanguage(310, 0)));
        EXPECT_EQ(before, 1) << "a new player starts in English";
        EXPECT_EQ(onSettings, 1) << "the stable's button did not open the settings";
        EXPECT_EQ(japaneseChosen, 3);
        EXPECT_EQ(text, japanese);
        EXPECT_EQ(sound, 0) << "the sound's OFF";
        EXPECT_EQ(stableAgain, 1) << "the back button did not reach the stable";
        EXPECT_EQ(textAfter, "1 " + english);
        // The Japanese option lit and English's put out; the sound's two
        // options swapped; the graphics' left alone.
        const std::vector<uint8_t> settingsBefore = picture("screen-tour-settings-215.png"),
                                   settingsAfter = picture("screen-tour-settings-262.png");
        EXPECT_GT(differ(settingsBefore, settingsAfter, 440, 130, 620, 190), 300);
        EXPECT_GT(differ(settingsBefore, settingsAfter, 60, 130, 240, 190), 300);
        EXPECT_GT(differ(settingsBefore, settingsAfter, 60, 270, 430, 330), 300);
        // The graphics' options' left ends, where no word is drawn.
        EXPECT_EQ(differ(settingsBefore, settingsAfter, 64, 414, 100, 466) + differ(settingsBefore, settingsAfter, 254, 414, 290, 466), 0)
            << "the graphics' options changed";
        std::ofstream(first) << server.Base() << "\n";
    });
    int base = 0;
    std::istringstream(Read(first)) >> base;
    ASSERT_GT(base, 0);

    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.Start(Database(), base));
        gScenario = [&](int frame) {
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            if (frame == 140)
                std::ofstream(again) << PubF::gLang << " " << SoundF::gSoundOpen << " " << TxtF::MSG_Disconnect.ToUTF8()
                                     << "\n";
        };
        ASSERT_NO_FATAL_FAILURE(Run(141));
    });
    EXPECT_EQ(Read(again), "1 0 " + english + "\n");
}

// Every screen in English and in Japanese, each a picture of the small
// screen, laid out on one sheet (contact-sheet.png in the test's folder)
// to look over: the logo, the stable with its training and equipment
// windows, the race list, the race card, the profile, the tournament
// list, the settings, system and purchase screens and a message box. The
// data is what the replies would have left (no server here).
// The sheet of every screen in English and Japanese, at the tour's size.
TEST_F(GameTourTest, AContactSheetOfEveryScreenInEnglishAndJapanese)
{
    // The training and equipment buttons once the stable takes touches.
    MakeContactSheet("contact-sheet.png", Touch(55, 794, 234) + Touch(90, 794, 326), {1, 3});
}
}  // namespace
