// Whole runs of the player through the application shell: scripted touches
// reach a behaviour, the screenshot holds the frame, losing the focus pauses
// the engine and writes the preferences, a script's quit ends the run after
// its frame, bad input scripts are refused, and (under a display server) a
// real window opens, draws and closes on the window system's close event.
#include "Tests/Player/PlayerTestSupport.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Host/HostApplication.h"
#include "Platform/Prefs/PlayerPrefs.h"
#include "PlatformDependent/rEvudoVaveri/PlaceholderGfxDevice.h"
#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Utilities/File.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/PlayerPrefs.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"
#include "Tests/Runtime/Scripting/ScriptManagerTestSupport.h"
#include "Tests/Support/LogCapture.h"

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

// Logs every touch of every frame.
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
        }
    }
    int m_Frame = 0;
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
const SceneScript kTouchProbe = {"TouchProbe", "TouchProbe", "Tests", ShellScripts::kAssembly};
const SceneScript kLifeProbe = {"LifeProbe", "LifeProbe", "Tests", ShellScripts::kAssembly};

class ShellRunTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        ShellScripts::LifeProbe::s_QuitAt = -1;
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

    // Every pixel of the PNG has the placeholder frame's colour.
    static void ExpectPlaceholderPicture(const std::string& path, int width, int height)
    {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(ReadPNGFileAsRGBA(path, rgba, w, h)) << path;
        EXPECT_EQ(width, w);
        EXPECT_EQ(height, h);
        int wrong = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            wrong += rgba[i] != kPlaceholderClearColor[0] || rgba[i + 1] != kPlaceholderClearColor[1] ||
                             rgba[i + 2] != kPlaceholderClearColor[2] || rgba[i + 3] != 255
                         ? 1
                         : 0;
        EXPECT_EQ(0, wrong);
    }

    PlayerRunOptions Options(long frames) const
    {
        PlayerRunOptions options;
        options.dataFolder = m_Data.Path();
        options.batchMode = true;
        options.frames = frames;
        return options;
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
    ASSERT_TRUE(result.screenshotWritten);
    ExpectPlaceholderPicture(options.screenshot, 400, 320);
    EXPECT_EQ("vexel-player: ran 8 frames in headless mode; screenshot written to " + options.screenshot +
                  "; exit status 0",
              ClosingLine(options, result));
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
        {"1 touch 0 began nan 2\n", "line 1: the position must be two finite numbers"},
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
    EXPECT_NE(std::string::npos, printed.find("-> applicationWillTerminate()"));
    const std::vector<std::string> trace = Trace(log);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ("frame 3 touch 0 Began 20 300", trace.front());
    ASSERT_TRUE(result.screenshotWritten);
    ExpectPlaceholderPicture(options.screenshot, 480, 320);
}
