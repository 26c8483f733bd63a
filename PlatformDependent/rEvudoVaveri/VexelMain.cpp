// Process entry of the player on this host. Without arguments it starts
// the engine runtime, reports the engine version and shuts down again.
// With "--data DIR" it is a headless player (HeadlessPlayer.h): it starts
// the engine without a graphics device on the data folder DIR, loads the
// first scene, runs the player loop ("--frames N" frames, else until a
// script asks to quit or the process is interrupted) and shuts the player
// down.
#include <cstdio>
#include <filesystem>
#include <string>

#include "PlatformDependent/rEvudoVaveri/HeadlessPlayer.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Version.h"

int main(int argc, char** argv)
{
    RuntimeInitialize();
    int status = 0;
    if (argc == 1)
        printf_console("Initialize engine version: %s\n", kVexelVersion);
    else
    {
        HeadlessPlayerOptions options;
        std::string error;
        if (ParseHeadlessPlayerOptions(argc, argv, options, error))
        {
            std::error_code failure;
            const std::string applicationFolder =
                std::filesystem::absolute(argv[0], failure).parent_path().string();
            status = RunHeadlessPlayer(options, applicationFolder);
        }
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
