// Whole runs of the player through the application shell: scripted touches
// reach a behaviour, the frame the engine's device draws reaches the
// player's screenshot and a script's screenshot, losing the focus pauses
// the engine and writes the preferences, a full-screen movie pauses the
// game while it shows and gives it back, a script's quit ends the run after
// its frame, bad input scripts are refused, and (under a display server) a
// real window opens, draws, and closes on the window system's close event
// and every other way a window can go.
#include "Tests/Player/PlayerTestSupport.h"
#include "Tests/Player/WindowEnding.h"
#include "Tests/Player/WindowPixels.h"

#include <SDL.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

#include <csignal>
#include <functional>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Classes/UI/SplashScreen.h"
#include "Classes/Vexel/GlesHelper.h"
#include "Classes/Vexel/MoviePlayerContext.h"
#include "Classes/Vexel/VideoPlayer.h"
#include "Classes/VexelAppController.h"
#include "Platform/Host/GameArea.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostGL.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/SDLHost.h"
#include "Platform/Host/TouchInput.h"
#include "Platform/Prefs/PlayerPrefs.h"
#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Utilities/File.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/PlayerPrefs.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"
#include "Tests/Runtime/Scripting/ScriptManagerTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/Media/MovieMaker.h"

namespace ShellScripts
{
const char* const kAssembly = "PlayerTests.dll";
const char* const kPrefix = "Probe: ";

void Trace(const std::string& what) { VexelEngine::Debug::Log(vx::String(kPrefix + what)); }

const char* PhaseName(VexelEngine::TouchPhase phase)
{
    const char* const names[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    return names[int(phase)];
}

// Logs every touch of every frame, keeps where finger 0 was last seen, and
// asks for a screenshot in a given frame.
class TouchProbe : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(TouchProbe, ScriptManagerTest::ScriptMonoBehaviour)
    void Update()
    {
        ++m_Frame;
        for (int i = 0; i < VexelEngine::Input::touchCount(); ++i)
        {
            const VexelEngine::Touch touch = VexelEngine::Input::GetTouch(i);
            Trace("frame " + std::to_string(m_Frame) + " touch " + std::to_string(touch.fingerId()) + " " +
                  PhaseName(touch.phase()) + " " + std::to_string(int(touch.position().x)) + " " +
                  std::to_string(int(touch.position().y)));
            if (touch.fingerId() == 0)
            {
                s_LastX = int(touch.position().x);
                s_LastY = int(touch.position().y);
            }
        }
        if (m_Frame == s_ScreenshotAt)
            VexelEngine::Application::CaptureScreenshot(vx::String(s_ScreenshotName));
    }
    int m_Frame = 0;

public:
    static inline int s_LastX = -1;
    static inline int s_LastY = -1;
    static inline int s_ScreenshotAt = -1;
    static inline std::string s_ScreenshotName;
};

// Keeps a preference from its start, logs the frame in which the
// preferences file first holds it, and asks to quit at a given frame.
class LifeProbe : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(LifeProbe, ScriptManagerTest::ScriptMonoBehaviour)
    void Start() { VexelEngine::PlayerPrefs::SetString(vx::String("probe"), vx::String("kept")); }
    void Update()
    {
        ++m_Frame;
        std::string stored;
        if (!m_OnDisk && ReadStringFromFile(&stored, s_PrefsFile) && stored.find("probe") != std::string::npos)
        {
            m_OnDisk = true;
            Trace("on disk in frame " + std::to_string(m_Frame));
        }
        if (m_Frame == s_QuitAt)
        {
            Trace("quit in frame " + std::to_string(m_Frame));
            VexelEngine::Application::Quit();
        }
    }

    int m_Frame = 0;
    bool m_OnDisk = false;
    static inline int s_QuitAt = -1;
    static inline std::string s_PrefsFile;
};

// Ends the window from outside in a given frame: sends the process a
// signal, as Ctrl-C in the terminal, a kill or a lost terminal would, or
// has another client of the display close or destroy the window.
class EndingProbe : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(EndingProbe, ScriptManagerTest::ScriptMonoBehaviour)
    void Update()
    {
        if (++m_Frame == s_EndAt && s_End)
            s_End();
    }
    int m_Frame = 0;

public:
    static inline int s_EndAt = -1;
    static inline std::function<void()> s_End;
};

// Resizes the window in a given frame, as dragging its border would.
class ResizeProbe : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(ResizeProbe, ScriptManagerTest::ScriptMonoBehaviour)
    void Update()
    {
        if (++m_Frame == s_ResizeAt)
            SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), s_Width, s_Height);
    }
    int m_Frame = 0;

public:
    static inline int s_ResizeAt = -1;
    static inline int s_Width = 0;
    static inline int s_Height = 0;
};

// Clicks the window as a person would (through the window system's mouse
// events) and keeps what the window shows and the screen size the game
// sees, at given frames.
class WindowShotProbe : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(WindowShotProbe, ScriptManagerTest::ScriptMonoBehaviour)
    void Update()
    {
        ++m_Frame;
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        if (m_Frame == s_ClickAt || m_Frame == s_ClickAt + 2)
        {
            SDL_Event event = {};
            event.type = m_Frame == s_ClickAt ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.windowID = SDL_GetWindowID(window);
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = m_Frame == s_ClickAt ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = s_ClickX;
            event.button.y = s_ClickY;
            SDL_PushEvent(&event);
        }
        if (m_Frame == s_ShotAt)
        {
            s_Read = ReadWindowPixels(window, s_Pixels);
            s_ScreenWidth = VexelEngine::Screen::width();
            s_ScreenHeight = VexelEngine::Screen::height();
        }
    }
    int m_Frame = 0;

public:
    static inline int s_ClickAt = -1, s_ClickX = 0, s_ClickY = 0;
    static inline int s_ShotAt = -1;
    static inline bool s_Read = false;
    static inline WindowPixels s_Pixels;
    static inline int s_ScreenWidth = 0, s_ScreenHeight = 0;
};

// Logs how many accelerometer samples the input queue holds in each frame.
class AccelerationProbe : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(AccelerationProbe, ScriptManagerTest::ScriptMonoBehaviour)
    void Update() { Trace("frame " + std::to_string(++m_Frame) + " samples " + std::to_string(iphone::GetAccelerations().size())); }
    int m_Frame = 0;
};

// Logs each frame and each pause message, starts a full-screen movie in a
// given frame, and from then on counts the refreshes whose shown frame is
// one of the movie's pictures.
class MovieProbe : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(MovieProbe, ScriptManagerTest::ScriptMonoBehaviour)
    void Update()
    {
        Trace("frame " + std::to_string(++m_Frame));
        if (m_Frame != s_MovieAt)
            return;
        s_Watch = std::make_unique<DisplayLink>([] {
            std::vector<uint8_t> rgba;
            int width = 0, height = 0;
            if (!GetLastFrame(rgba, width, height))
                return;
            const uint8_t* middle = &rgba[(size_t(height / 2) * size_t(width) + size_t(width / 2)) * 4];
            if (moviemaker::FrameFromColour(middle[0], middle[1], middle[2]) >= 0)
                ++s_MovieFramesShown;
        });
        s_Watch->AddToRunLoop();
        MoviePlayerContext::initAndPlay("file://" + s_Movie, ColorRGBAf(0, 0, 0, 1), 0, 1, false);
    }
    void OnApplicationPause(bool paused) { Trace(paused ? "pause true" : "pause false"); }
    int m_Frame = 0;

public:
    static inline int s_MovieAt = -1;
    static inline std::string s_Movie;
    static inline int s_MovieFramesShown = 0;
    static inline std::unique_ptr<DisplayLink> s_Watch;
};

// Plays a movie into a texture, pauses it once it is ready, then has the
// window system announce a sound device plugged in and one taken out (as
// SDL delivers them), and on the next frame asks the paused player for its
// frame, as a texture's user does each frame; then quits.
class RouteProbe : public ScriptManagerTest::ScriptMonoBehaviour, VideoPlayerDelegate
{
    VX_SCRIPT_CLASS(RouteProbe, ScriptManagerTest::ScriptMonoBehaviour)
    void Update()
    {
        ++m_Frame;
        if (m_Frame == 1)
        {
            s_Player = std::make_unique<VideoPlayer>();
            s_Player->setDelegate(this);
            s_Player->loadVideo("file://" + s_Movie);
            return;
        }
        if (s_Step == 0 && s_Player->readyToPlay())
        {
            s_Player->playToTexture();
            s_Player->pause();
            s_Player->curFrameTexture();
            s_PausedBefore = !s_Player->isPlaying();
            s_ChangesBefore = s_Changes;
            for (const Uint32 type : {Uint32(SDL_AUDIODEVICEADDED), Uint32(SDL_AUDIODEVICEREMOVED)})
            {
                SDL_Event event = {};
                event.type = type;
                event.adevice.which = 7;
                SDL_PushEvent(&event);
            }
            s_Step = 1;
        }
        else if (s_Step == 1)
        {
            s_Player->curFrameTexture();
            s_ResumedAfter = s_Player->isPlaying();
            s_Step = 2;
            VexelEngine::Application::Quit();
        }
    }
    void onPlayerReady() override {}
    void onPlayerDidFinishPlayingVideo() override {}
    int m_Frame = 0;

public:
    static inline std::string s_Movie;
    static inline std::unique_ptr<VideoPlayer> s_Player;
    static inline int s_Step = 0;
    static inline int s_Changes = 0, s_ChangesBefore = -1;
    static inline bool s_PausedBefore = false, s_ResumedAfter = false;
};

VX_REGISTER_CLASS(RouteProbe, "Tests", kAssembly)
{
    VX_METHOD(Update);
}
VX_REGISTER_CLASS(MovieProbe, "Tests", kAssembly)
{
    VX_METHOD(Update);
    VX_METHOD(OnApplicationPause);
}
VX_REGISTER_CLASS(AccelerationProbe, "Tests", kAssembly)
{
    VX_METHOD(Update);
}
VX_REGISTER_CLASS(EndingProbe, "Tests", kAssembly)
{
    VX_METHOD(Update);
}
VX_REGISTER_CLASS(ResizeProbe, "Tests", kAssembly)
{
    VX_METHOD(Update);
}
VX_REGISTER_CLASS(WindowShotProbe, "Tests", kAssembly)
{
    VX_METHOD(Update);
}
VX_REGISTER_CLASS(TouchProbe, "Tests", kAssembly)
{
    VX_METHOD(Update);
}
VX_REGISTER_CLASS(LifeProbe, "Tests", kAssembly)
{
    VX_METHOD(Start);
    VX_METHOD(Update);
}
}  // namespace ShellScripts

namespace
{
// The colours of the frames drawTouch draws.
constexpr uint8_t kBackground[3] = {0, 64, 255};
constexpr uint8_t kMark[3] = {255, 128, 0};
constexpr int kMarkHalf = 4;

// Stands in for the cameras (the engine draws nothing else yet): clears the
// frame through the engine's device and marks where finger 0 was last seen
// with a square of 2 * kMarkHalf pixels.
void DrawTouch()
{
    GfxDevice& device = GetGfxDevice();
    const float background[4] = {kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1};
    const float mark[4] = {kMark[0] / 255.0f, kMark[1] / 255.0f, kMark[2] / 255.0f, 1};
    device.Clear(kGfxClearAll, background, 1.0f, 0);
    if (ShellScripts::TouchProbe::s_LastX < 0)
        return;
    device.SetScissorRect(ShellScripts::TouchProbe::s_LastX - kMarkHalf, ShellScripts::TouchProbe::s_LastY - kMarkHalf,
                          2 * kMarkHalf, 2 * kMarkHalf);
    device.Clear(kGfxClearColor, mark, 1.0f, 0);
    device.DisableScissor();
}

const SceneScript kTouchProbe = {"TouchProbe", "TouchProbe", "Tests", ShellScripts::kAssembly};
const SceneScript kLifeProbe = {"LifeProbe", "LifeProbe", "Tests", ShellScripts::kAssembly};
const SceneScript kAccelerationProbe = {"AccelerationProbe", "AccelerationProbe", "Tests", ShellScripts::kAssembly};
const SceneScript kEndingProbe = {"EndingProbe", "EndingProbe", "Tests", ShellScripts::kAssembly};
const SceneScript kResizeProbe = {"ResizeProbe", "ResizeProbe", "Tests", ShellScripts::kAssembly};
const SceneScript kMovieProbe = {"MovieProbe", "MovieProbe", "Tests", ShellScripts::kAssembly};
const SceneScript kWindowShotProbe = {"WindowShotProbe", "WindowShotProbe", "Tests", ShellScripts::kAssembly};
const SceneScript kRouteProbe = {"RouteProbe", "RouteProbe", "Tests", ShellScripts::kAssembly};

class ShellRunTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        // What the process entry reads of the system before any run.
        InitSystemVersionFlags();
        ShellScripts::LifeProbe::s_QuitAt = -1;
        ShellScripts::TouchProbe::s_LastX = ShellScripts::TouchProbe::s_LastY = -1;
        ShellScripts::TouchProbe::s_ScreenshotAt = -1;
        GetPlayerLoopServices().RenderCameras = &DrawTouch;
    }

    void TearDown() override
    {
        GetPlayerLoopServices().RenderCameras = nullptr;
        PlayerTest::TearDown();
    }

    void WriteScripts(const std::vector<SceneScript>& scripts)
    {
        WriteData([&scripts](const std::string& folder) { ASSERT_EQ("", WriteDataFolder(folder, scripts)); });
    }

    std::string WriteInput(const std::string& text)
    {
        const std::string path = m_Files.Path() + "/input.txt";
        EXPECT_TRUE(WriteBytesToFile(text.data(), int(text.size()), path));
        return path;
    }

    // The probes' lines, without the prefix and anything after the first line.
    static std::vector<std::string> Trace(const ScopedLogCapture& log)
    {
        std::vector<std::string> trace;
        for (const std::string& line : log.Lines())
        {
            const size_t start = line.find(ShellScripts::kPrefix);
            if (start == std::string::npos)
                continue;
            const std::string message = line.substr(start + std::string(ShellScripts::kPrefix).size());
            trace.push_back(message.substr(0, message.find('\n')));
        }
        return trace;
    }

    // The PNG holds the frame DrawTouch drew: the mark centred on (x, y)
    // (bottom-left origin), the background everywhere else.
    static void ExpectTouchPicture(const std::string& path, int width, int height, int x, int y)
    {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(ReadPNGFileAsRGBA(path, rgba, w, h)) << path;
        ASSERT_EQ(width, w);
        ASSERT_EQ(height, h);
        int wrong = 0, marked = 0;
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column)
            {
                const uint8_t* pixel = &rgba[(size_t(row) * size_t(w) + size_t(column)) * 4];
                const bool inMark = column >= x - kMarkHalf && column < x + kMarkHalf && row >= y - kMarkHalf &&
                                    row < y + kMarkHalf;
                const uint8_t* expected = inMark ? kMark : kBackground;
                marked += inMark ? 1 : 0;
                wrong += pixel[0] != expected[0] || pixel[1] != expected[1] || pixel[2] != expected[2] ||
                                 pixel[3] != 255
                             ? 1
                             : 0;
            }
        EXPECT_EQ(4 * kMarkHalf * kMarkHalf, marked);
        EXPECT_EQ(0, wrong) << path;
    }

    PlayerRunOptions Options(long frames) const
    {
        PlayerRunOptions options;
        options.dataFolder = m_Data.Path();
        options.batchMode = true;
        options.frames = frames;
        return options;
    }

    // A window of 480 x 320 that runs the input script to its close.
    PlayerRunOptions WindowOptions(const std::string& input)
    {
        PlayerRunOptions options = Options(-1);
        options.batchMode = false;
        options.inputScript = WriteInput(input);
        options.screenWidth = 480;
        options.screenHeight = 320;
        return options;
    }

    // A run whose console is not looked at.
    int RunQuietly(const PlayerRunOptions& options, PlayerRunResult& result)
    {
        testing::internal::CaptureStdout();
        const int status = RunPlayer(options, m_Data.Path(), &result);
        testing::internal::GetCapturedStdout();
        return status;
    }

    // The bundle's launch image as a screen of width x height pixels shows
    // it: stretched over the screen, rows from the bottom.
    std::vector<uint8_t> LaunchPictureOnScreen(int width, int height)
    {
        const std::string name = GetSystemVersionFlags().ios70orNewer ? "LaunchImage-700" : "LaunchImage";
        std::vector<uint8_t> image, screen(size_t(width) * size_t(height) * 4);
        int w = 0, h = 0;
        EXPECT_TRUE(ReadPNGFileAsRGBA(m_Data.Path() + "/" + name + ".png", image, w, h)) << name;
        for (int y = 0; y < height && w > 0; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint8_t* from = &image[(size_t(y * h / height) * size_t(w) + size_t(x * w / width)) * 4];
                std::copy(from, from + 4, &screen[(size_t(y) * size_t(width) + size_t(x)) * 4]);
            }
        return screen;
    }

    ScopedTempFolder m_Files;
};
}

TEST_F(ShellRunTest, ScriptedTouchesReachABehaviourAndTheScreenshotHoldsTheFrame)
{
    WriteScripts({kTouchProbe});
    PlayerRunOptions options = Options(8);
    options.inputScript = WriteInput(
        "# one finger: down, across, held, up\n"
        "3 touch 0 began 100 200\n"
        "4 touch 0 moved 150 200\n"
        "6 touch 0 ended 150 100\n"
        "6 touch 1 began 10 630\n");
    options.screenshot = m_Files.Path() + "/shot.png";
    options.screenWidth = 400;
    options.screenHeight = 320;
    // The script's own screenshot of frame 5 goes to the persistent data.
    ScopedEnvironment persistent("VEXEL_PERSISTENT_DATA_PATH", m_Files.Path().c_str());
    ShellScripts::TouchProbe::s_ScreenshotAt = 5;
    ShellScripts::TouchProbe::s_ScreenshotName = "frame5.png";
    ScopedLogCapture log;
    PlayerRunResult result;
    ASSERT_EQ(0, RunPlayer(options, m_Data.Path(), &result));
    EXPECT_EQ(8, result.frames);
    EXPECT_EQ("headless", result.host);
    // Positions are screen pixels with the origin at the bottom left.
    EXPECT_EQ((std::vector<std::string>{"frame 3 touch 0 Began 100 120", "frame 4 touch 0 Moved 150 120",
                                        "frame 5 touch 0 Stationary 150 120", "frame 6 touch 0 Ended 150 220",
                                        "frame 6 touch 1 Began 10 -310", "frame 7 touch 1 Stationary 10 -310",
                                        "frame 8 touch 1 Stationary 10 -310"}),
              Trace(log));
    EXPECT_EQ(0, log.Count("OpenGLES error"));
    // A system before 7 (the run of these tests with an emulated older
    // system) gets the OpenGL ES 2 device, any later one OpenGL ES 3.
    const char* system = std::getenv("VEXEL_SYSTEM_VERSION");
    const bool olderSystem = system != nullptr && std::atoi(system) < 7;
    EXPECT_EQ(1, log.Count(olderSystem ? "Creating OpenGLES2.0 graphics device"
                                       : "Creating OpenGL ES 3.0 graphics device"));
    ASSERT_TRUE(result.screenshotWritten);
    // The last frame marks where finger 0 ended; frame 5 where it was held.
    ExpectTouchPicture(options.screenshot, 400, 320, 150, 220);
    FinishAllCaptureScreenshot();
    ExpectTouchPicture(m_Files.Path() + "/frame5.png", 400, 320, 150, 120);
    EXPECT_EQ("vexel-player: ran 8 frames in headless mode; screenshot written to " + options.screenshot +
                  "; exit status 0",
              ClosingLine(options, result));
}

// The closing line says what ended a run that did not run out of frames:
// the input script's close; one that ran its frames needs no reason.
TEST_F(ShellRunTest, TheClosingLineSaysWhatEndedTheRun)
{
    WriteScripts({kTouchProbe});
    const struct
    {
        long frames;
        const char* input;
        const char* line;
    } cases[] = {
        {-1, "4 close\n", "vexel-player: ran 3 frames in headless mode; its input script ended; exit status 0"},
        {5, "", "vexel-player: ran 5 frames in headless mode; exit status 0"},
    };
    for (const auto& c : cases)
    {
        PlayerRunOptions options = Options(c.frames);
        if (c.input[0] != '\0')
            options.inputScript = WriteInput(c.input);
        PlayerRunResult result;
        testing::internal::CaptureStdout();
        EXPECT_EQ(0, RunPlayer(options, m_Data.Path(), &result));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.line, ClosingLine(options, result));
    }
    // A lost display is said once, whatever else was noted.
    PlayerRunOptions options = Options(-1);
    PlayerRunResult lost;
    lost.host = "window";
    lost.frames = 7;
    lost.status = 1;
    lost.displayLost = true;
    lost.endReason = "the window was closed";
    EXPECT_EQ("vexel-player: ran 7 frames in a window; the display went away; exit status 1",
              ClosingLine(options, lost));
}

// With --threaded-device the engine draws through the client while the
// worker replays its commands on the real device on a render thread: the
// same touches arrive, nothing reports a GL error, and the screenshot holds
// the same picture.
TEST_F(ShellRunTest, TheThreadedDeviceRunsTheFramesAndTheScreenshotHoldsTheFrame)
{
    WriteScripts({kTouchProbe});
    const char* const arguments[] = {"vexel-player", "--data", "folder", "--threaded-device"};
    PlayerRunOptions parsed;
    std::string error;
    ASSERT_TRUE(ParsePlayerOptions(4, arguments, parsed, error)) << error;
    EXPECT_TRUE(parsed.threadedDevice);
    PlayerRunOptions options = Options(8);
    options.threadedDevice = true;
    options.inputScript = WriteInput("3 touch 0 began 100 200\n6 touch 0 ended 150 100\n");
    options.screenshot = m_Files.Path() + "/threaded.png";
    options.screenWidth = 400;
    options.screenHeight = 320;
    ShellScripts::TouchProbe::s_ScreenshotAt = -1;
    ScopedLogCapture log;
    PlayerRunResult result;
    ASSERT_EQ(0, RunPlayer(options, m_Data.Path(), &result));
    EXPECT_EQ(8, result.frames);
    EXPECT_EQ(1, log.Count("GfxDevice: creating device client; threaded=1"));
    EXPECT_EQ(0, log.Count("OpenGLES error"));
    EXPECT_EQ(0, log.Count("Gfx command not handled"));
    const std::vector<std::string> trace = Trace(log);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ("frame 3 touch 0 Began 100 120", trace.front());
    ASSERT_TRUE(result.screenshotWritten);
    ExpectTouchPicture(options.screenshot, 400, 320, 150, 220);
}

TEST_F(ShellRunTest, LosingTheFocusPausesAfterWritingThePreferencesAndRegainingItResumes)
{
    ScopedEnvironment data("VEXEL_PERSISTENT_DATA_PATH", m_Files.Path().c_str());
    ShellScripts::LifeProbe::s_PrefsFile = m_Files.Path() + "/" + PlayerPrefs::kFileName;
    PlayerPrefs::StaticDestroy();
    WriteScripts({kLifeProbe});
    PlayerRunOptions options = Options(10);
    options.inputScript = WriteInput("5 focus lost\n9 focus gained\n");
    ScopedLogCapture log;
    PlayerRunResult result;
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, RunPlayer(options, m_Data.Path(), &result));
    const std::string printed = testing::internal::GetCapturedStdout();
    // Frames 1 to 4 run; resigning pauses the engine, which writes the
    // preferences, and runs one forced frame (5) that already finds them
    // on disk; turns 6 to 8 run no frame; after the focus comes back
    // frames run again up to the tenth.
    EXPECT_EQ(std::vector<std::string>{"on disk in frame 5"}, Trace(log));
    EXPECT_EQ(10, result.frames);
    const size_t resign = printed.find("-> applicationWillResignActive()");
    ASSERT_NE(std::string::npos, resign);
    EXPECT_NE(std::string::npos, printed.find("-> applicationDidBecomeActive()", resign));
    EXPECT_EQ(3, GetFramesSkipped());
    PlayerPrefs::StaticDestroy();
}

TEST_F(ShellRunTest, AFullScreenMoviePausesTheGameWhileItShowsAndGivesItBack)
{
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    recipe.frames = 10;  // one second
    ShellScripts::MovieProbe::s_Movie = m_Files.Path() + "/intro.mkv";
    ASSERT_EQ("", moviemaker::MakeMovie(ShellScripts::MovieProbe::s_Movie, recipe));
    ShellScripts::MovieProbe::s_MovieAt = 3;
    ShellScripts::MovieProbe::s_MovieFramesShown = 0;
    ScopedEnvironment data("VEXEL_PERSISTENT_DATA_PATH", m_Files.Path().c_str());
    WriteScripts({kMovieProbe});
    PlayerRunOptions options = Options(6);
    options.screenshot = m_Files.Path() + "/shot.png";
    options.screenWidth = 160;
    options.screenHeight = 120;
    ScopedLogCapture log;
    PlayerRunResult result;
    ASSERT_EQ(0, RunPlayer(options, m_Data.Path(), &result));
    ShellScripts::MovieProbe::s_Watch.reset();
    // The game stops in its third frame as the movie starts, and goes on
    // from its fourth once the movie's view has gone.
    EXPECT_EQ((std::vector<std::string>{"frame 1", "frame 2", "frame 3", "pause true", "pause false", "frame 4",
                                        "frame 5", "frame 6"}),
              Trace(log));
    EXPECT_EQ(6, result.frames);
    // The second of the movie is what the screen showed meanwhile: the
    // game's frame rate (30) of skipped frames, and each refresh a picture.
    EXPECT_GE(GetFramesSkipped(), 28);
    EXPECT_GE(ShellScripts::MovieProbe::s_MovieFramesShown, 50);
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(0, log.Count("OpenGLES error"));
    // The game's own frame is the last one shown.
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPNGFileAsRGBA(options.screenshot, rgba, width, height));
    ASSERT_EQ(160, width);
    EXPECT_EQ(kBackground[2], rgba[(60 * 160 + 80) * 4 + 2]);
    EXPECT_EQ(kBackground[1], rgba[(60 * 160 + 80) * 4 + 1]);
}

TEST_F(ShellRunTest, TheIdleGuardWaitsForScriptedInputAndEndsAStalledRunAsAFailure)
{
    WriteScripts({});
    // Ten minutes of the virtual clock are 36000 turns; a turn skips a
    // frame or two while the focus is lost.
    struct Case
    {
        const char* script;
        int status;
        bool guardEnds;
    };
    const Case cases[] = {
        // Under ten minutes without focus: the focus coming back is input,
        // and the run goes on to its frame count.
        {"2 focus lost\n12000 focus gained\n", 0, false},
        // Over ten minutes: once ended on the turn the focus came back,
        // reporting success with three of the ten frames run.
        {"2 focus lost\n39600 focus gained\n", 1, true},
        // A close 190 days of turns away once kept the run spinning through
        // every one of them.
        {"2 focus lost\n1000000000 close\n", 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        PlayerRunOptions options = Options(10);
        options.inputScript = WriteInput(c.script);
        PlayerRunResult result;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.status, RunPlayer(options, m_Data.Path(), &result));
        testing::internal::GetCapturedStdout();
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.guardEnds, printed.find("no frame ran and no scripted input came for ten minutes") !=
                                   std::string::npos)
            << printed;
        // The frame before the focus went and the forced one that shows
        // the pause.
        EXPECT_EQ(c.guardEnds ? 3 : 10, result.frames);
        EXPECT_EQ(c.guardEnds ? std::string::npos : 0u, ClosingLine(options, result).find("vexel-player: ran 10 frames"));
    }
}

TEST_F(ShellRunTest, NoAccelerometerSamplesPileUpWhileTheFocusIsLost)
{
    WriteScripts({kAccelerationProbe});
    PlayerRunOptions options = Options(8);
    // A minute without focus: one sample a refresh would be 3600 samples
    // in the first frame after it comes back.
    options.inputScript = WriteInput("4 focus lost\n3604 focus gained\n");
    ScopedLogCapture log;
    PlayerRunResult result;
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, RunPlayer(options, m_Data.Path(), &result));
    testing::internal::GetCapturedStdout();
    const std::vector<std::string> trace = Trace(log);
    ASSERT_EQ(8u, trace.size());
    int delivered = 0;
    for (const std::string& line : trace)
    {
        const int samples = std::atoi(line.substr(line.find("samples ") + 8).c_str());
        delivered += samples;
        EXPECT_LE(samples, 2) << line;
    }
    // The accelerometer runs: samples do reach the frames.
    EXPECT_GE(delivered, 6);
}

TEST_F(ShellRunTest, AScriptsQuitEndsTheRunAfterItsFrameThroughTheCleanUpWithStatusZero)
{
    ScopedEnvironment data("VEXEL_PERSISTENT_DATA_PATH", m_Files.Path().c_str());
    ShellScripts::LifeProbe::s_PrefsFile = m_Files.Path() + "/" + PlayerPrefs::kFileName;
    PlayerPrefs::StaticDestroy();
    WriteScripts({kLifeProbe});
    ShellScripts::LifeProbe::s_QuitAt = 4;
    ScopedLogCapture log;
    PlayerRunResult result;
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, RunPlayer(Options(50), m_Data.Path(), &result));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(4, result.frames);
    // The clean-up of the quit path wrote the preferences.
    EXPECT_EQ(std::vector<std::string>{"quit in frame 4"}, Trace(log));
    // The quit path is not the termination path.
    EXPECT_EQ(std::string::npos, printed.find("applicationWillTerminate"));
    EXPECT_TRUE(IsFileCreated(ShellScripts::LifeProbe::s_PrefsFile));
    PlayerPrefs::StaticDestroy();
}

TEST_F(ShellRunTest, ABadInputScriptStopsTheRunWithStatusTwoBeforeTheEngineStarts)
{
    WriteScripts({});
    struct Case
    {
        const char* script;
        const char* reason;
    };
    const Case cases[] = {
        {"2 touch 0 began 1 2\n3 tuch 0 began 1 2\n", "line 2: unknown command 'tuch'"},
        {"# fine\n\n0 close\n", "line 3: the frame must be a number from 1"},
        {"1 touch 0 began nan 2\n", "line 1: the position must be two numbers from -1000000 to 1000000"},
        {"\xEF\xBB\xBF" "1 touch 0 began 1 2\n\f\n2 key f1 down\n", "line 3: unknown key 'f1'"},
        {"1 key f1 down\n", "line 1: unknown key 'f1'"},
        {"1 text \"unterminated\n", "line 1: expected: <frame> text"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        PlayerRunOptions options = Options(5);
        options.inputScript = WriteInput(c.script);
        testing::internal::CaptureStderr();
        PlayerRunResult result;
        EXPECT_EQ(2, RunPlayer(options, m_Data.Path(), &result));
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, printed.find(c.reason)) << printed;
        EXPECT_EQ(0, result.frames);
    }
    PlayerRunOptions missing = Options(5);
    missing.inputScript = m_Files.Path() + "/none.txt";
    testing::internal::CaptureStderr();
    EXPECT_EQ(2, RunPlayer(missing, m_Data.Path()));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("cannot read the file"));
    // /dev/null is the empty script, as an empty file is: the run goes on.
    PlayerRunOptions empty = Options(3);
    empty.inputScript = "/dev/null";
    PlayerRunResult result;
    EXPECT_EQ(0, RunPlayer(empty, m_Data.Path(), &result));
    EXPECT_EQ(3, result.frames);
}

// From the launch to the game's first frame the screen shows the bundle's
// launch image, stretched over it: read back from its framebuffer when the
// application has finished launching (before the engine loads its first
// scene). An indicator shown on it draws its spokes in the middle, white
// or grey by its style; the picture elsewhere stays as it is. Image and
// indicator are gone once the game is shown.
TEST_F(ShellRunTest, TheLaunchImageCoversTheScreenUntilTheGameIsShown)
{
    WriteScripts({kTouchProbe});
    const int width = 480, height = 320, box = 40;
    const std::vector<uint8_t> expected = LaunchPictureOnScreen(width, height);
    struct Case
    {
        int style;
        uint8_t shade;  // of the spokes
    };
    for (const Case& c : {Case{-1, 0}, Case{0, 0xFF}, Case{2, 0x80}})
    {
        SCOPED_TRACE(testing::Message() << "indicator style " << c.style);
        std::string name;
        std::vector<uint8_t> shown;
        int w = 0, h = 0;
        bool read = false, indicator = false;
        NotificationCenter::Default().AddObserver(this, UIApplicationDidFinishLaunchingNotification, [&](const Notification&) {
            name = ShownLaunchImageName();
            ShowActivityIndicator(c.style);
            indicator = IsActivityIndicatorShown();
            read = ReadSplashScreenPixels(shown, w, h);
        });
        PlayerRunOptions options = Options(3);
        options.screenWidth = width;
        options.screenHeight = height;
        PlayerRunResult result;
        ASSERT_EQ(0, RunQuietly(options, result));
        EXPECT_EQ(name, GetSystemVersionFlags().ios70orNewer ? "LaunchImage-700" : "LaunchImage");
        EXPECT_EQ(indicator, c.style >= 0);
        ASSERT_TRUE(read);
        ASSERT_EQ(width, w);
        ASSERT_EQ(height, h);
        // The spokes reach 18.5 pixels from the middle at style 0 (37
        // points), 10 at the others (20 points), on a screen of one pixel
        // per point.
        const float reach = c.style == 0 ? 18.5f : 10.0f;
        int wrong = 0, spokes = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const size_t at = (size_t(y) * size_t(w) + size_t(x)) * 4;
                const bool middle = std::abs(x - w / 2) < box && std::abs(y - h / 2) < box;
                const bool same = std::equal(&shown[at], &shown[at] + 3, &expected[at]) && shown[at + 3] == 255;
                if (same || !middle || c.style < 0)
                {
                    wrong += same ? 0 : 1;
                    continue;
                }
                // A spoke's pixel: the picture laid over with the shade,
                // within the indicator's reach.
                bool towards = std::hypot(float(x - w / 2) + 0.5f, float(y - h / 2) + 0.5f) <= reach + 1.5f;
                for (size_t k = 0; k < 3; ++k)
                    towards = towards && std::abs(int(shown[at + k]) - c.shade) <= std::abs(int(expected[at + k]) - c.shade);
                spokes += towards ? 1 : 0;
                wrong += towards ? 0 : 1;
            }
        EXPECT_EQ(0, wrong);
        if (c.style >= 0)
        {
            EXPECT_GT(spokes, c.style == 0 ? 100 : 30);
        }
        EXPECT_FALSE(IsSplashScreenShown());
        EXPECT_FALSE(IsActivityIndicatorShown());
        EXPECT_EQ(nullptr, GetSplashScreenController());
    }
}

// What the window shows, read back from its display: the launch image from
// the launch, and the game's frame instead once the game is shown.
TEST_F(ShellRunTest, WindowShowsTheLaunchImageUntilTheGameReplacesIt)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && display[0] != '\0') << "this test needs a display server (xvfb-run)";
    WriteScripts({kTouchProbe, kWindowShotProbe});
    const std::vector<uint8_t> expected = LaunchPictureOnScreen(480, 320);
    WindowPixels launch;
    bool read = false;
    NotificationCenter::Default().AddObserver(this, UIApplicationDidFinishLaunchingNotification, [&](const Notification&) {
        auto* host = dynamic_cast<SDLHost*>(&HostApplication::Shared()->Host());
        read = host != nullptr && ReadWindowPixels(host->Window(), launch);
    });
    using Probe = ShellScripts::WindowShotProbe;
    Probe::s_ShotAt = 4;
    Probe::s_Read = false;
    Probe::s_Pixels = WindowPixels();
    PlayerRunResult result;
    const int status = RunQuietly(WindowOptions("8 close\n"), result);
    Probe::s_ShotAt = -1;
    ASSERT_EQ(0, status);
    ASSERT_TRUE(read) << "the window's pixels could not be read at the launch";
    ASSERT_EQ(480, launch.width);
    ASSERT_EQ(320, launch.height);
    // The window's rows run from the top.
    int wrong = 0;
    for (int y = 0; y < launch.height; ++y)
        for (int x = 0; x < launch.width; ++x)
            wrong += std::equal(launch.At(x, y), launch.At(x, y) + 3,
                                &expected[(size_t(launch.height - 1 - y) * 480 + size_t(x)) * 4])
                         ? 0
                         : 1;
    EXPECT_EQ(0, wrong);
    ASSERT_TRUE(Probe::s_Read);
    int background = 0;
    for (int y = 0; y < Probe::s_Pixels.height; ++y)
        for (int x = 0; x < Probe::s_Pixels.width; ++x)
            background += std::equal(Probe::s_Pixels.At(x, y), Probe::s_Pixels.At(x, y) + 3, kBackground) ? 1 : 0;
    EXPECT_GT(background, 480 * 320 * 9 / 10);
}

namespace
{
// Holds the loading thread for a while, as a first scene with much to read
// does, and tells while it does.
class SlowRead final : public PreloadManagerOperation
{
public:
    explicit SlowRead(std::atomic<bool>& reading) : m_Reading(reading) {}
    void Perform() override
    {
        m_Reading.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        m_Reading.store(false);
        SetProgress(1.0f);
        SetDone(true);
    }
    bool IntegrateMainThread() override { return true; }
    bool HasIntegrateMainThread() override { return false; }
    bool MustCompleteNextFrame() override { return false; }

private:
    std::atomic<bool>& m_Reading;
};
}  // namespace

// While the first scene loads, the launch image's activity indicator
// turns: screenshots of the window taken by another client during the
// load differ from each other, and only in the indicator's square; outside
// it each is the launch image. The load used to hold the main thread,
// which draws the indicator, until it ended: every screenshot was the same.
TEST_F(ShellRunTest, WindowTurnsTheLaunchImagesIndicatorWhileTheFirstSceneLoads)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && display[0] != '\0') << "this test needs a display server (xvfb-run)";
    WriteScripts({kTouchProbe});
    const int width = 480, height = 320, box = 40;
    const std::vector<uint8_t> expected = LaunchPictureOnScreen(width, height);
    std::atomic<bool> reading{false}, stop{false};
    std::atomic<unsigned long> window{0};
    NotificationCenter::Default().AddObserver(this, UIApplicationDidFinishLaunchingNotification, [&](const Notification&) {
        ShowActivityIndicator(0);
        if (auto* host = dynamic_cast<SDLHost*>(&HostApplication::Shared()->Host()))
            window.store(X11WindowOf(host->Window()));
        PreloadManagerOperation* slow = new SlowRead(reading);
        GetPreloadManager().AddToQueue(slow);
        slow->Release();
    });
    std::vector<WindowPixels> shots;
    std::thread camera([&] {
        while (!stop.load())
        {
            WindowPixels shot;
            if (reading.load() && window.load() != 0 && ReadX11WindowPixels(window.load(), shot) &&
                (shots.empty() || shot.rgb != shots.back().rgb))
                shots.push_back(std::move(shot));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    PlayerRunResult result;
    const int status = RunQuietly(WindowOptions("4 close\n"), result);
    stop.store(true);
    camera.join();
    NotificationCenter::Default().RemoveObserver(this);
    ASSERT_EQ(0, status);
    ASSERT_NE(0u, window.load());
    // At a spoke a twelfth of a second, 1.2 s of loading shows many turns.
    EXPECT_GE(shots.size(), 3u) << "the indicator did not turn while the scene loaded";
    for (size_t i = 0; i < shots.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "screenshot " << i);
        const WindowPixels& shot = shots[i];
        ASSERT_EQ(width, shot.width);
        ASSERT_EQ(height, shot.height);
        int outside = 0, spokes = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // The window's rows run from the top.
                const uint8_t* launch = &expected[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
                const bool same = std::equal(shot.At(x, y), shot.At(x, y) + 3, launch);
                const bool middle = std::abs(x - width / 2) < box && std::abs(y - height / 2) < box;
                outside += !middle && !same ? 1 : 0;
                spokes += middle && !same ? 1 : 0;
            }
        EXPECT_EQ(0, outside);
        EXPECT_GT(spokes, 100);
    }
    EXPECT_FALSE(IsActivityIndicatorShown());
}

// What the window shows is the frame it was given, pixel for pixel: a
// picture whose pixels all differ, shown at 1:1 in windows of the game's
// shape and with bars beside or above it, reads back from the display as
// the framebuffer holds it, its rows from the top; a frame of another size
// than the game's area (a window resized since the frame was drawn) is
// stretched over the area (a smaller or a larger one), the bars black. One window resized from case
// to case, as its user would.
TEST_F(ShellRunTest, WindowShowsTheFramePixelForPixel)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && display[0] != '\0') << "this test needs a display server (xvfb-run)";
    std::string error;
    std::unique_ptr<SDLHost> host = SDLHost::Create(480, 320, error);
    ASSERT_NE(nullptr, host) << error;
    host->ShowWindow();
    HostGLBackend& gl = host->GL();
    std::unique_ptr<HostGLContext> context = gl.CreateContext(3, nullptr);
    ASSERT_NE(nullptr, context);
    ASSERT_TRUE(gl.MakeCurrent(context.get()));
    struct Case
    {
        int width, height;  // the window's
        int eighths;        // the frame's size in eighths of the area's; one colour unless 8
    };
    const Case cases[] = {{480, 320, 8}, {560, 320, 7}, {560, 320, 8}, {720, 320, 8},
                          {400, 480, 8}, {400, 480, 7}, {400, 480, 9}};
    const uint8_t kFlat[3] = {30, 160, 220};
    for (const Case& c : cases)
    {
        const bool stretched = c.eighths != 8;
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << ", frame " << c.eighths << "/8");
        SDL_SetWindowSize(host->Window(), c.width, c.height);
        SDL_PumpEvents();
        const GameArea area = GameAreaInWindow(c.width, c.height);
        const int width = area.width * c.eighths / 8;
        const int height = area.height * c.eighths / 8;
        std::vector<uint8_t> frame(size_t(width) * size_t(height) * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t* p = &frame[(size_t(y) * size_t(width) + size_t(x)) * 4];
                p[0] = stretched ? kFlat[0] : uint8_t(x * 7 + y);
                p[1] = stretched ? kFlat[1] : uint8_t(x + y * 13);
                p[2] = stretched ? kFlat[2] : uint8_t(x * 3 + y * 5 + 90);
                p[3] = 255;
            }
        GLuint texture = 0, framebuffer = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
        ASSERT_EQ(GLenum(GL_NO_ERROR), glGetError());
        const int presented = gl.PresentedFrameCount();
        gl.PresentToScreen(framebuffer, width, height);
        EXPECT_EQ(presented + 1, gl.PresentedFrameCount());
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        WindowPixels pixels;
        ASSERT_TRUE(ReadWindowPixels(host->Window(), pixels));
        ASSERT_EQ(c.width, pixels.width);
        ASSERT_EQ(c.height, pixels.height);
        int wrong = 0;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
            {
                const bool inArea =
                    x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
                const uint8_t kBlack[3] = {0, 0, 0};
                const uint8_t* expected = !inArea      ? kBlack
                                          : stretched ? kFlat
                                                        : &frame[(size_t(area.y + area.height - 1 - y) * size_t(width) +
                                                                  size_t(x - area.x)) *
                                                                 4];
                wrong += std::equal(expected, expected + 3, pixels.At(x, y)) ? 0 : 1;
            }
        EXPECT_EQ(0, wrong);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
    gl.MakeCurrent(nullptr);
    context.reset();
    host.reset();
}

// A display named but not answering (a server still starting, or one
// resetting as its last client leaves) used to give a "window" of SDL's
// off-screen driver: the game ran, drew, and nobody saw it. It is refused,
// after a few tries, so the player can run headless and say why.
TEST_F(ShellRunTest, ADisplayThatDoesNotAnswerOpensNoWindow)
{
    struct SavedVariable
    {
        const char* name;
        std::optional<std::string> value;
        explicit SavedVariable(const char* n) : name(n)
        {
            if (const char* v = std::getenv(n))
                value = v;
        }
        ~SavedVariable()
        {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    };
    SavedVariable display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
    setenv("DISPLAY", ":9999", 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_TRUE(SDLHost::DisplayAvailable());
    std::string error;
    std::unique_ptr<SDLHost> host = SDLHost::Create(480, 320, error);
    EXPECT_EQ(nullptr, host);
    EXPECT_NE(std::string::npos, error.find("the display did not answer")) << error;
}

// Runs only under a display server (the window test's CTest entry starts
// one); without a display it fails rather than pass unseen.
TEST_F(ShellRunTest, WindowOpensDrawsFramesTakesAScreenshotAndClosesOnTheCloseEvent)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && display[0] != '\0') << "this test needs a display server (xvfb-run)";
    WriteScripts({kTouchProbe});
    PlayerRunOptions options = Options(-1);
    options.batchMode = false;
    options.inputScript = WriteInput("3 touch 0 began 20 20\n5 touch 0 ended 20 20\n12 close\n");
    options.screenshot = m_Files.Path() + "/window.png";
    options.screenWidth = 480;
    options.screenHeight = 320;
    ScopedLogCapture log;
    PlayerRunResult result;
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, RunPlayer(options, m_Data.Path(), &result));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ("window", result.host);
    EXPECT_EQ(11, result.frames);  // the close came before frame 12
    EXPECT_EQ("its input script ended", result.endReason) << "the script's close, not the person's";
    EXPECT_NE(std::string::npos, printed.find("-> applicationWillTerminate()"));
    const std::vector<std::string> trace = Trace(log);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ("frame 3 touch 0 Began 20 300", trace.front());
    ASSERT_TRUE(result.screenshotWritten);
    ExpectTouchPicture(options.screenshot, 480, 320, 20, 300);
}

// A window made wider (still a shape the game was made for) shows the
// frame in its new shape, drawn at its new size: the mark keeps its square
// and its place from the bottom-left corner, and the background fills the
// window (the frame used to stay at the size of the start and be
// stretched over the window).
TEST_F(ShellRunTest, WindowResizedDrawsTheFrameInItsNewShape)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && display[0] != '\0') << "this test needs a display server (xvfb-run)";
    WriteScripts({kTouchProbe, kResizeProbe});
    ShellScripts::ResizeProbe::s_ResizeAt = 5;
    ShellScripts::ResizeProbe::s_Width = 560;
    ShellScripts::ResizeProbe::s_Height = 320;
    PlayerRunOptions options = WindowOptions("3 touch 0 began 20 20\n5 touch 0 ended 20 20\n12 close\n");
    options.screenshot = m_Files.Path() + "/resized.png";
    PlayerRunResult result;
    const int status = RunQuietly(options, result);
    ShellScripts::ResizeProbe::s_ResizeAt = -1;
    ASSERT_EQ(0, status);
    EXPECT_EQ(11, result.frames);
    ASSERT_TRUE(result.screenshotWritten);
    // The touch was seen at (20, 20) from the top of the 320-row window:
    // 300 rows up from its bottom, where it stays.
    ExpectTouchPicture(options.screenshot, 560, 320, 20, 300);
}

// What the window shows after it was resized to three shapes, read back
// from the display: a shape the game was made for is the game's screen as
// it is; a window wider than 16:9 or taller than 4:3 shows the game at the
// nearest of its shapes, centred between black bars, nothing stretched.
// The game sees that area as its screen, and a click lands where it was
// made.
TEST_F(ShellRunTest, WindowKeepsTheGamesShapesAndLetterboxesBeyondThem)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && display[0] != '\0') << "this test needs a display server (xvfb-run)";
    WriteScripts({kTouchProbe, kResizeProbe, kWindowShotProbe});
    struct Case
    {
        int width, height;
        GameArea area;
    };
    const Case cases[] = {
        {560, 320, {0, 0, 560, 320}},    // 7:4, inside the game's shapes
        {720, 320, {75, 0, 569, 320}},   // 9:4, wider than 16:9
        {400, 480, {0, 90, 400, 300}},   // 5:6, taller than 4:3
    };
    using Probe = ShellScripts::WindowShotProbe;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        ASSERT_EQ(c.area, GameAreaInWindow(c.width, c.height));
        ShellScripts::ResizeProbe::s_ResizeAt = 3;
        ShellScripts::ResizeProbe::s_Width = c.width;
        ShellScripts::ResizeProbe::s_Height = c.height;
        // A click 30 points right and 40 down from the game area's corner.
        Probe::s_ClickAt = 6;
        Probe::s_ClickX = c.area.x + 30;
        Probe::s_ClickY = c.area.y + 40;
        Probe::s_ShotAt = 14;
        Probe::s_Read = false;
        Probe::s_Pixels = WindowPixels();
        ShellScripts::TouchProbe::s_LastX = ShellScripts::TouchProbe::s_LastY = -1;
        PlayerRunResult result;
        const int status = RunQuietly(WindowOptions("16 close\n"), result);
        ShellScripts::ResizeProbe::s_ResizeAt = -1;
        Probe::s_ClickAt = Probe::s_ShotAt = -1;
        ASSERT_EQ(0, status);
        ASSERT_TRUE(Probe::s_Read) << "the window's pixels could not be read";
        EXPECT_EQ(c.area.width, Probe::s_ScreenWidth);
        EXPECT_EQ(c.area.height, Probe::s_ScreenHeight);
        // The click, in the game's pixels from its bottom left.
        EXPECT_EQ(30, ShellScripts::TouchProbe::s_LastX);
        EXPECT_EQ(c.area.height - 40, ShellScripts::TouchProbe::s_LastY);
        const WindowPixels& pixels = Probe::s_Pixels;
        ASSERT_EQ(c.width, pixels.width);
        ASSERT_EQ(c.height, pixels.height);
        int wrong = 0, marked = 0, left = pixels.width, right = -1, top = pixels.height, bottom = -1;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
            {
                const uint8_t* p = pixels.At(x, y);
                const bool inArea = x >= c.area.x && x < c.area.x + c.area.width && y >= c.area.y &&
                                    y < c.area.y + c.area.height;
                const bool isMark = p[0] == kMark[0] && p[1] == kMark[1] && p[2] == kMark[2];
                const bool isBackground = p[0] == kBackground[0] && p[1] == kBackground[1] && p[2] == kBackground[2];
                const bool isBlack = p[0] == 0 && p[1] == 0 && p[2] == 0;
                if (inArea && isMark)
                {
                    ++marked;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
                else if (inArea ? !isBackground : !isBlack)
                    ++wrong;
            }
        EXPECT_EQ(0, wrong);
        // The mark is square, where the click was.
        EXPECT_EQ(4 * kMarkHalf * kMarkHalf, marked);
        EXPECT_EQ(2 * kMarkHalf - 1, right - left);
        EXPECT_EQ(2 * kMarkHalf - 1, bottom - top);
        EXPECT_NEAR(c.area.x + 30, (left + right + 1) / 2, 1);
        EXPECT_NEAR(c.area.y + 40, (top + bottom + 1) / 2, 1);
    }
}

// Every way a window can go while the display stays closes it as its
// close button does: a window manager's close (the close message from
// another client), another client destroying the window (which used to
// abort the process: Xlib's own handling of the request that then failed
// on the window called exit() under the running threads), Ctrl-C, SIGTERM
// and a lost terminal (SIGHUP, which used to kill the process). Each run
// ends through the termination with exit status 0, its screenshot, and the
// preferences on disk; the signals are the process's own again afterwards.
TEST_F(ShellRunTest, WindowClosesEveryWayItCanGoAndKeepsThePreferences)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && display[0] != '\0') << "this test needs a display server (xvfb-run)";
    ScopedEnvironment data("VEXEL_PERSISTENT_DATA_PATH", m_Files.Path().c_str());
    ShellScripts::LifeProbe::s_PrefsFile = m_Files.Path() + "/" + PlayerPrefs::kFileName;
    WriteScripts({kLifeProbe, kEndingProbe});
    const auto fromAnotherClient = [](WindowEnding ending) {
        return [ending] {
            std::string error;
            EXPECT_TRUE(EndX11Window(nullptr, X11WindowOf(SDL_GL_GetCurrentWindow()), ending, error)) << error;
        };
    };
    const auto signalled = [](int signal) { return [signal] { std::raise(signal); }; };
    struct Case
    {
        const char* name;
        std::function<void()> end;
        int signal;  // 0: none
    };
    const Case cases[] = {
        {"asked to close", fromAnotherClient(WindowEnding::kAskToClose), 0},
        {"destroyed", fromAnotherClient(WindowEnding::kDestroy), 0},
        {"SIGINT", signalled(SIGINT), SIGINT},
        {"SIGTERM", signalled(SIGTERM), SIGTERM},
        {"SIGHUP", signalled(SIGHUP), SIGHUP},
    };
    constexpr int kEndAt = 4, kFrameLimit = 600;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::remove(ShellScripts::LifeProbe::s_PrefsFile.c_str());
        PlayerPrefs::StaticDestroy();
        ShellScripts::EndingProbe::s_EndAt = kEndAt;
        ShellScripts::EndingProbe::s_End = c.end;
        PlayerRunOptions options = Options(kFrameLimit);
        options.batchMode = false;
        options.screenshot = m_Files.Path() + "/ended.png";
        std::remove(options.screenshot.c_str());
        ScopedLogCapture log;
        PlayerRunResult result;
        testing::internal::CaptureStdout();
        const int status = RunPlayer(options, m_Data.Path(), &result);
        const std::string printed = testing::internal::GetCapturedStdout();
        ShellScripts::EndingProbe::s_EndAt = -1;
        ShellScripts::EndingProbe::s_End = nullptr;
        EXPECT_EQ(0, status);
        EXPECT_EQ("window", result.host);
        // Ended by its ending, within a few frames of it, not by the limit.
        EXPECT_GE(result.frames, kEndAt);
        EXPECT_LE(result.frames, kEndAt + 30);
        EXPECT_NE(std::string::npos, printed.find("-> applicationWillTerminate()"));
        EXPECT_TRUE(result.screenshotWritten);
        EXPECT_EQ(0, log.Count("A request to the X display failed"));
        std::string stored;
        EXPECT_TRUE(ReadStringFromFile(&stored, ShellScripts::LifeProbe::s_PrefsFile));
        EXPECT_NE(std::string::npos, stored.find("probe")) << "the preferences did not reach the disk";
        if (c.signal != 0)
        {
            struct sigaction action = {};
            sigaction(c.signal, nullptr, &action);
            EXPECT_EQ(SIG_DFL, action.sa_handler);
        }
    }
    PlayerPrefs::StaticDestroy();
}

// A sound device plugged in or taken out while the game runs in a window
// (SDL's device events) is an audio route change: each is posted to the
// application, the route-changed flag is set, and a movie playing into a
// texture that was paused resumes at its next frame request. The devices
// the sound driver announces as the sound starts are the route it starts
// on, not changes: none is reported before the events come. Nothing on
// this host used to report a route change.
TEST_F(ShellRunTest, WindowReportsASoundDeviceComingOrGoingAsAnAudioRouteChange)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && display[0] != '\0') << "this test needs a display server (xvfb-run)";
    using Probe = ShellScripts::RouteProbe;
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    recipe.frames = 20;
    Probe::s_Movie = m_Files.Path() + "/movie.mkv";
    ASSERT_EQ("", moviemaker::MakeMovie(Probe::s_Movie, recipe));
    Probe::s_Step = 0;
    Probe::s_Changes = 0;
    Probe::s_ChangesBefore = -1;
    Probe::s_PausedBefore = Probe::s_ResumedAfter = false;
    VideoPlayer::ResetAudioRouteWasChanged();
    NotificationCenter::Default().AddObserver(this, AVAudioSessionRouteChangeNotification,
                                              [](const Notification&) { ++Probe::s_Changes; });
    WriteScripts({kRouteProbe});
    // With the sound on, as a window plays it, through SDL's sound driver
    // that discards what it plays: it announces an output and an input
    // device as its sound starts. A run that never gets there ends at its
    // frame limit.
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    PlayerRunOptions options = Options(600);
    options.batchMode = false;
    PlayerRunResult result;
    const int status = RunQuietly(options, result);
    NotificationCenter::Default().RemoveObserver(this);
    Probe::s_Player.reset();
    ASSERT_EQ(0, status);
    ASSERT_EQ(2, Probe::s_Step) << "the movie never became ready";
    EXPECT_EQ(0, Probe::s_ChangesBefore);
    EXPECT_EQ(2, Probe::s_Changes);
    EXPECT_TRUE(VideoPlayer::AudioRouteWasChanged());
    EXPECT_TRUE(Probe::s_PausedBefore);
    EXPECT_TRUE(Probe::s_ResumedAfter);
    VideoPlayer::ResetAudioRouteWasChanged();
}
