// Process entry of the player. Without arguments it starts the engine
// runtime, reports the engine version and ends. With "--data DIR" it runs
// the game on the data folder DIR (PlayerRun.h): in a window when a display
// exists, else headless (also with --batchmode), and ends with one line
// that says what happened.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/ConsoleLog.h"
#include "Classes/Vexel/GlesHelper.h"
#include "Classes/VexelAppController.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/SDLHost.h"
#include "PlatformDependent/CommonWebPlugin/WPEWebPage.h"
#include "PlatformDependent/rEvudoVaveri/LibEntryPoint.h"
#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Version.h"

namespace
{
// The start-up trace names this marker's address.
const char kStartupMarker[] = "vexel";

PlayerRunOptions gOptions;

void PrintClosingLine(const PlayerRunResult& result)
{
    const std::string closing = ClosingLine(gOptions, result) + "\n";
    ConsoleLogTake(ConsoleSource::kPlayer, LogType_Log, closing);
    std::fputs(closing.c_str(), stdout);
    std::fflush(stdout);
}

// The window's display went away: the run ends at once, with the frame
// last shown and its closing line. Nothing of the window or the engine can
// be taken down without the display's connection.
[[noreturn]] void EndOnLostDisplay(const char* reason)
{
    PlayerRunResult result;
    result.status = 1;
    result.host = "window";
    result.frames = GetFramesRun();
    result.displayLost = true;
    std::vector<uint8_t> frame;
    int width = 0, height = 0;
    if (!gOptions.screenshot.empty() && GetLastFrame(frame, width, height))
        result.screenshotWritten = WriteRGBAImageAsPNGFile(gOptions.screenshot, frame.data(), width, height);
    ReportOnConsole(std::string("vexel-player: ") + reason);
    PrintClosingLine(result);
    CloseConsoleLogFile();
    _exit(result.status);
}
}

int main(int argc, char** argv)
{
    if (argc == 1)
    {
        RuntimeInitialize();
        printf_console("Initialize engine version: %s\n", kVexelVersion);
        RuntimeCleanup();
        return 0;
    }
    PlayerRunOptions& options = gOptions;
    std::string error;
    if (!ParsePlayerOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "vexel-player: %s\n%s\n", error.c_str(), kPlayerUsage);
        return 2;
    }
    if (options.help)
    {
        std::printf("%s\n", kPlayerUsage);
        return 0;
    }
    if (!options.logFile.empty() && !OpenConsoleLogFile(options.logFile, error))
    {
        std::fprintf(stderr, "vexel-player: the log file '%s' cannot be written: %s\n", options.logFile.c_str(),
                     error.c_str());
        return 2;
    }
    SetConsoleKeepsEveryLine(options.verbose);
    // The game's web pages show in the view over the game, drawn by the
    // system's web engine.
    InstallWPEWebPages();
    VexelInitTrampoline();
    if (!VexelParseCommandLine(argc, argv))
        return -1;
    InitializeScriptingBackend();
    char started[64];
    std::snprintf(started, sizeof started, "-> started (%p)\n", static_cast<const void*>(kStartupMarker));
    if (ConsoleLogTake(ConsoleSource::kShellTrace, LogType_Log, started))
        std::fputs(started, stderr);
    RegisterFeatures();
    std::signal(SIGPIPE, SIG_IGN);
    SDLHost::SetDisplayLostHandler(&EndOnLostDisplay);

    std::error_code failure;
    const std::string bundle = std::filesystem::absolute(argv[0], failure).parent_path().string();
    PlayerRunResult result;
    const int status = RunPlayer(options, bundle, &result);
    PrintClosingLine(result);
    RuntimeCleanup();
    CloseConsoleLogFile();
    return status;
}
