// Process entry of the player on this host. Without arguments it starts
// the engine runtime, reports the engine version and shuts down again.
// With "--data DIR" it is a headless player: it starts the engine without
// a graphics device on the data folder DIR, loads the first scene, runs the
// player loop ("--frames N" frames, else until a script asks to quit or the
// process is interrupted) and shuts the player down.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Platform/Prefs/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Version.h"

namespace
{
volatile std::sig_atomic_t gInterrupted = 0;

void OnInterrupt(int) { gInterrupted = 1; }

struct PlayerOptions
{
    std::string dataFolder;
    bool batchMode = false;
    // -1: run until asked to stop.
    long frames = -1;
};

// False with a reason for arguments the player does not understand.
bool ParseOptions(int argc, char** argv, PlayerOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--batchmode")
            options.batchMode = true;
        else if ((argument == "--data" || argument == "--frames") && i + 1 < argc)
        {
            const char* value = argv[++i];
            if (argument == "--data")
                options.dataFolder = value;
            else
            {
                char* end = nullptr;
                options.frames = std::strtol(value, &end, 10);
                if (*value == '\0' || *end != '\0' || options.frames < 0)
                {
                    error = "--frames needs a number of frames, got '" + std::string(value) + "'";
                    return false;
                }
            }
        }
        else
        {
            error = "unknown or incomplete argument '" + argument + "'";
            return false;
        }
    }
    if (options.dataFolder.empty())
    {
        error = "--data DIR is required";
        return false;
    }
    return true;
}

bool ScriptAskedToQuit()
{
    const InputManager* input = static_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager));
    return input != nullptr && input->ShouldQuit();
}

int RunPlayer(const PlayerOptions& options, const char* executable)
{
    std::error_code failure;
    if (!std::filesystem::is_directory(options.dataFolder, failure))
    {
        fprintf(stderr, "vexel-player: the data folder '%s' does not exist\n", options.dataFolder.c_str());
        return 1;
    }
    const std::string applicationFolder =
        std::filesystem::absolute(executable, failure).parent_path().string();
    // The engine names its files by absolute path; a folder given relative
    // to the working folder is resolved once here.
    std::string dataFolder = std::filesystem::absolute(options.dataFolder, failure).lexically_normal().string();
    while (dataFolder.size() > 1 && dataFolder.back() == '/')
        dataFolder.pop_back();

    PlayerPrefs::RegisterAsGlobalPreferencesStore();
    SetPlayerPrefsSyncFunction(&PlayerPrefs::Sync);
    if (!PlayerInitEngineNoGraphics(dataFolder, applicationFolder) ||
        !PlayerInitEngineGraphics(options.batchMode))
    {
        fprintf(stderr, "vexel-player: cannot start the player on the data folder '%s'\n",
                options.dataFolder.c_str());
        return 1;
    }
    PlayerLoadFirstLevel();

    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    for (long frame = 0; options.frames < 0 || frame < options.frames; ++frame)
    {
        if (gInterrupted != 0 || ScriptAskedToQuit())
            break;
        PlayerLoop(options.batchMode, !options.batchMode, nullptr);
    }
    PlayerCleanup(true, true);
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    RuntimeInitialize();
    int status = 0;
    if (argc == 1)
        printf_console("Initialize engine version: %s\n", kVexelVersion);
    else
    {
        PlayerOptions options;
        std::string error;
        if (ParseOptions(argc, argv, options, error))
            status = RunPlayer(options, argv[0]);
        else
        {
            fprintf(stderr, "vexel-player: %s\nusage: vexel-player [--data DIR [--batchmode] [--frames N]]\n",
                    error.c_str());
            status = 2;
        }
    }
    RuntimeCleanup();
    return status;
}
