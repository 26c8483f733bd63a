// Process entry of the player. Without arguments it starts the engine
// runtime, reports the engine version and ends. With "--data DIR" it runs
// the game on the data folder DIR (PlayerRun.h): in a window when a display
// exists, else headless (also with --batchmode), and ends with one line
// that says what happened.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Classes/VexelAppController.h"
#include "PlatformDependent/rEvudoVaveri/LibEntryPoint.h"
#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Version.h"

namespace
{
// The start-up trace names this marker's address.
const char kStartupMarker[] = "vexel";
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
    PlayerRunOptions options;
    std::string error;
    if (!ParsePlayerOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "vexel-player: %s\n%s\n", error.c_str(), kPlayerUsage);
        return 2;
    }
    VexelInitTrampoline();
    if (!VexelParseCommandLine(argc, argv))
        return -1;
    InitializeScriptingBackend();
    std::fprintf(stderr, "-> started (%p)\n", static_cast<const void*>(kStartupMarker));
    RegisterFeatures();
    std::signal(SIGPIPE, SIG_IGN);

    std::error_code failure;
    const std::string bundle = std::filesystem::absolute(argv[0], failure).parent_path().string();
    PlayerRunResult result;
    const int status = RunPlayer(options, bundle, &result);
    std::printf("%s\n", ClosingLine(options, result).c_str());
    std::fflush(stdout);
    RuntimeCleanup();
    return status;
}
