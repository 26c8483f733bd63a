// One run of the player (see PlayerRun.h).
#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Classes/ConsoleLog.h"
#include "Classes/Vexel/GlesHelper.h"
#include "Classes/VexelAppController.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/InputScript.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/SDLHost.h"
#include "Platform/Host/ScreenManagerIPhone.h"
#include "Platform/Host/TouchInput.h"
#include "PlatformDependent/rEvudoVaveri/LibEntryPoint.h"
#include "PlatformDependent/rEvudoVaveri/PlayerGfxDevice.h"
#include "Runtime/Camera/CameraPlayerLoop.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/Misc/CaptureScreenshot.h"

// scripts/player-arguments prints the same text, and takes the arguments
// as this parser does, so that ./run answers before it builds anything.
const char* const kPlayerUsage =
    "usage: vexel-player [--data DIR [--batchmode] [--mute] [--threaded-device] [--frames N] [--input FILE]\n"
    "                    [--screenshot FILE.png] [--size WxH] [--level SCENE] [--log FILE] [--verbose]] | --help";

namespace
{
// Digits only: no sign, no spaces.
bool ParseCount(const char* text, long maximum, long& value)
{
    // Without this test an empty string would count as 0, since strtol reads no digits and leaves
    // end on the terminator. ParseSize can pass one: "x640" has an empty width.
    if (text == nullptr || *text == '\0')
        return false;
    // strtol alone would skip leading spaces and take a sign, so " 5" and "+5" would get through.
    for (const char* c = text; *c != '\0'; ++c)
        if (*c < '0' || *c > '9')
            return false;
    // strtol reports overflow through errno but does not clear it on success, so a value left by
    // an earlier call would look like a failure.
    errno = 0;
    char* end = nullptr;
    // The output is written before the range check: 2000000000 against a maximum of 1000000000
    // returns false but leaves the number in value. Callers must use it only after true.
    value = std::strtol(text, &end, 10);
    return errno == 0 && *end == '\0' && value >= 0 && value <= maximum;
}

// Splits at the first lowercase x, so "1136x640" gives 1136 and 640, while "800x600x2" fails
// because "600x2" is not all digits.
bool ParseSize(const std::string& text, int& width, int& height)
{
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    // Parsing goes into locals so that width and height keep their old values when either half is
    // refused. Each side must lie in 16 to 16384.
    long w = 0, h = 0;
    if (!ParseCount(text.substr(0, x).c_str(), 16384, w) || !ParseCount(text.substr(x + 1).c_str(), 16384, h) ||
        w < 16 || h < 16)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

// Tries a window first and falls back to headless, so null comes back only when the headless host
// cannot be made either. The script is taken by value and moved into the host that is finally
// used.
std::unique_ptr<HostPlatform> MakeHost(const PlayerRunOptions& options, std::vector<InputScriptEvent> script)
{
    std::string error;
    if (!options.batchMode && SDLHost::DisplayAvailable())
    {
        if (std::unique_ptr<SDLHost> window = SDLHost::Create(options.screenWidth, options.screenHeight, error))
        {
            // Only a window with sound on opens a sound device.
            AudioKit::System::SetDeviceOutputAllowed(!options.mute);
            // Moved only once the window exists; a failed attempt leaves the script whole for the
            // headless host.
            window->SetInputScript(std::move(script));
            return window;
        }
        ReportOnConsole("vexel-player: " + error + "; running headless");
    }
    // Set explicitly because the switch is shared by the process: an earlier run in a window may
    // have left sound on.
    AudioKit::System::SetDeviceOutputAllowed(false);
    std::unique_ptr<HeadlessHost> headless =
        HeadlessHost::Create(float(options.screenWidth), float(options.screenHeight), error);
    if (!headless)
    {
        ReportOnConsole("vexel-player: " + error);
        return nullptr;
    }
    headless->SetInputScript(std::move(script));
    return headless;
}
}

// Options are written as they are read, so after a false return some are already changed. A
// repeated option takes its last value.
bool ParsePlayerOptions(int argc, const char* const* argv, PlayerRunOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        // Only a look ahead: i moves when an option takes the value. The next argument is taken as
        // it stands, so "--data --mute" names a folder "--mute".
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (argument == "--help")
        {
            // Returns before the check for --data, so --help works alone. Arguments in front of it
            // are still judged: "--bogus --help" fails, "--help --bogus" succeeds.
            options.help = true;
            return true;
        }
        if (argument == "--batchmode")
            options.batchMode = true;
        else if (argument == "--verbose")
            options.verbose = true;
        else if (argument == "--mute")
            options.mute = true;
        else if (argument == "--threaded-device")
            options.threadedDevice = true;
        else if (value == nullptr &&
                 (argument == "--data" || argument == "--frames" || argument == "--input" ||
                  argument == "--screenshot" || argument == "--size" || argument == "--level" ||
                  argument == "--log"))
        {
            // An option that takes a value must be in the list above; otherwise, as the last
            // argument, it would reach argv[++i] and build a string from the null at argv[argc].
            error = argument + " needs a value";
            return false;
        }
        else if (argument == "--data")
            options.dataFolder = argv[++i];
        else if (argument == "--frames")
        {
            // Zero is accepted, but -1, the default for no limit, cannot be typed because the
            // digits check refuses the sign.
            if (!ParseCount(value, 1000000000L, options.frames))
            {
                error = "--frames needs a number of frames, got '" + std::string(value) + "'";
                return false;
            }
            ++i;
        }
        else if (argument == "--input")
            options.inputScript = argv[++i];
        else if (argument == "--screenshot")
        {
            options.screenshot = argv[++i];
            // An empty name means "no screenshot" to the rest of the run, so it is refused here
            // instead of silently switching the option off. --log and --level do likewise.
            if (options.screenshot.empty())
            {
                error = "--screenshot needs a file name";
                return false;
            }
        }
        else if (argument == "--log")
        {
            options.logFile = argv[++i];
            if (options.logFile.empty())
            {
                error = "--log needs a file name";
                return false;
            }
        }
        else if (argument == "--level")
        {
            options.level = argv[++i];
            if (options.level.empty())
            {
                error = "--level needs a scene name";
                return false;
            }
        }
        else if (argument == "--size")
        {
            if (!ParseSize(value, options.screenWidth, options.screenHeight))
            {
                error = "--size needs WIDTHxHEIGHT from 16x16 to 16384x16384, got '" + std::string(value) + "'";
                return false;
            }
            ++i;
        }
        else
        {
            error = "unknown argument '" + argument + "'";
            return false;
        }
    }
    // Tested after the loop because the options come in any order; it also catches an empty --data
    // value.
    if (options.dataFolder.empty())
    {
        error = "--data DIR is required";
        return false;
    }
    return true;
}

int RunPlayer(const PlayerRunOptions& options, const std::string& bundlePath, PlayerRunResult* result)
{
    PlayerRunResult local;
    PlayerRunResult& out = result != nullptr ? *result : local;
    // Clears what a reused result still holds, so the early returns below report only this run.
    out = PlayerRunResult();

    std::error_code failure;
    // The error_code form does not throw; a path that cannot be examined counts as missing.
    if (!std::filesystem::is_directory(options.dataFolder, failure))
    {
        ReportOnConsole("vexel-player: the data folder '" + options.dataFolder + "' does not exist");
        return out.status = 1;
    }
    std::vector<InputScriptEvent> script;
    if (!options.inputScript.empty())
    {
        std::string error;
        // Loaded before the host is made, so a bad script ends the run with 2 before any window
        // opens.
        if (!LoadInputScript(options.inputScript, script, error))
        {
            ReportOnConsole("vexel-player: input script '" + options.inputScript + "', " + error);
            return out.status = 2;
        }
    }
    // The engine names its files by absolute path.
    std::string dataFolder = std::filesystem::absolute(options.dataFolder, failure).lexically_normal().string();
    // Normalising keeps a final slash, so "/games/demo/" becomes "/games/demo" here; the size test
    // leaves the root "/" alone.
    while (dataFolder.size() > 1 && dataFolder.back() == '/')
        dataFolder.pop_back();
    SetPlayerDataFolder(dataFolder);
    // The shell picks its graphics interface by the system's version: every
    // run reads the version flags, so a run inside a test draws through the
    // same device as the player's process does.
    InitSystemVersionFlags();

    // Declared outside the block below so that it outlives the controller and application, which
    // are built on a reference to it.
    std::unique_ptr<HostPlatform> host = MakeHost(options, std::move(script));
    if (!host)
        return out.status = 1;
    out.host = host->Kind();
    // From here on state shared by the process is set for this run; the early returns all lie
    // above, so they have nothing of it to undo.
    ResetFramesRun();
    HostInput::Reset();
    ResetViewInfo();
    SetKeepLastFrame(!options.screenshot.empty());
    SetLogGLExtensions(options.verbose);
    // Must come before the engine starts, as the flag is read when the device is made.
    SetPlayerThreadedGfxDevice(options.threadedDevice);
    SetPlayerStartLevel(options.level);
    {
        // A start that fails after the engine put its camera passes into
        // the frame never reaches the engine's shut-down; the passes must
        // not outlive the run either way.
        struct CameraPassesOut
        {
            // Being the first object in the block it is destroyed last, after the application and
            // the controller.
            ~CameraPassesOut() { UninstallCameraPlayerLoopServices(); }
        } cameraPassesOut;
        VexelAppController controller(*host, bundlePath);
        controller.setDataFolder(dataFolder);
        HostApplication application(*host, controller);
        application.SetFrameLimit(options.frames);
        out.status = application.Run();
        out.endReason = application.EndReason();
        // A start that failed half way leaves the engine to clean up.
        VexelCleanup();
        out.frames = GetFramesRun();
        std::vector<uint8_t> frame;
        int width = 0, height = 0;
        // Read after the engine's clean-up but before frame keeping is switched off below. If no
        // frame was kept, screenshotWritten stays false.
        if (!options.screenshot.empty() && GetLastFrame(frame, width, height))
            out.screenshotWritten = WriteRGBAImageAsPNGFile(options.screenshot, frame.data(), width, height);
    }
    // Back to the defaults, since another run may follow in the same process.
    SetKeepLastFrame(false);
    SetLogGLExtensions(false);
    SetPlayerThreadedGfxDevice(false);
    SetPlayerStartLevel(std::string());
    ClearPendingTurnWork();
    NotificationCenter::Default().Clear();
    HostInput::Reset();
    return out.status;
}

// Builds text only; printing is the caller's. With 300 frames, host "headless", no end reason and
// no files it gives "vexel-player: ran 300 frames in headless mode; exit status 0".
std::string ClosingLine(const PlayerRunOptions& options, const PlayerRunResult& result)
{
    std::string line = "vexel-player: ran " + std::to_string(result.frames) + " frames";
    if (!result.host.empty())
        line += " in " + std::string(result.host == "window" ? "a window" : "headless mode");
    // A lost display takes precedence: endReason is then left out.
    if (result.displayLost)
        line += "; the display went away";
    else if (!result.endReason.empty())
        line += "; " + result.endReason;
    if (!options.screenshot.empty())
        line += result.screenshotWritten ? "; screenshot written to " + options.screenshot
                                         : "; no screenshot written (no frame was shown)";
    if (!options.logFile.empty())
        line += "; log written to " + options.logFile;
    line += "; exit status " + std::to_string(result.status);
    return line;
}
