// vexel-end-window close|destroy|kill NAME: ends the top-level window named
// NAME on $DISPLAY from outside the program that shows it (WindowEnding.h),
// waiting up to ten seconds for the window to appear. For the play script's
// window tests, which end the game's window every way a window can go.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "Tests/Player/WindowEnding.h"

int main(int argc, char** argv)
{
    const std::string how = argc == 3 ? argv[1] : "";
    WindowEnding ending = WindowEnding::kAskToClose;
    if (how == "destroy")
        ending = WindowEnding::kDestroy;
    else if (how == "kill")
        ending = WindowEnding::kKillConnection;
    else if (how != "close")
    {
        std::fprintf(stderr, "usage: vexel-end-window close|destroy|kill NAME\n");
        return 2;
    }
    unsigned long window = 0;
    for (int i = 0; i < 200 && window == 0; ++i)
    {
        window = FindX11Window(nullptr, argv[2]);
        if (window == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (window == 0)
    {
        std::fprintf(stderr, "vexel-end-window: no window named '%s'\n", argv[2]);
        return 1;
    }
    std::string error;
    if (!EndX11Window(nullptr, window, ending, error))
    {
        std::fprintf(stderr, "vexel-end-window: %s\n", error.c_str());
        return 1;
    }
    std::printf("vexel-end-window: %s 0x%lx\n", how.c_str(), window);
    return 0;
}
