// Watching the X display under the desktop window (see X11DisplayWatch.h).
#include "Platform/Host/X11DisplayWatch.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
int gSocket = -1;
void (*gLost)() = nullptr;
XIOErrorHandler gPrevious = nullptr;
bool gInstalled = false;
std::thread gWatch;
std::atomic<bool> gStopWatch{false};

constexpr short kHungUp = POLLHUP | POLLRDHUP | POLLERR | POLLNVAL;

// The main thread ends the run itself at its next refresh or Xlib call; a
// second later it is stuck (in the driver's present), and the run is ended
// from here.
void Watch(int socket, void (*lost)())
{
    while (!gStopWatch.load())
    {
        pollfd watch = {socket, POLLRDHUP, 0};
        if (::poll(&watch, 1, 100) <= 0 || (watch.revents & kHungUp) == 0)
            continue;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!gStopWatch.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!gStopWatch.load())
            lost();
        return;
    }
}

int OnConnectionBroken(Display*)
{
    if (gLost != nullptr)
        gLost();
    // Xlib ends the process when the handler returns.
    return 0;
}
}

bool WatchX11Display(SDL_Window* window, void (*lost)())
{
    StopWatchingX11Display();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr)
        return false;
    gSocket = ConnectionNumber(info.info.x11.display);
    gLost = lost;
    gPrevious = XSetIOErrorHandler(&OnConnectionBroken);
    gInstalled = true;
    gStopWatch.store(false);
    gWatch = std::thread(&Watch, gSocket, lost);
    return true;
}

void StopWatchingX11Display()
{
    gStopWatch.store(true);
    if (gWatch.joinable())
        gWatch.join();
    if (gInstalled)
        XSetIOErrorHandler(gPrevious);
    gInstalled = false;
    gPrevious = nullptr;
    gSocket = -1;
    gLost = nullptr;
}

bool X11DisplayHungUp()
{
    if (gSocket < 0)
        return false;
    // A peer that closed its end shows as a read hang-up on a local socket
    // and on TCP alike (a display named host:N).
    pollfd watch = {gSocket, POLLRDHUP, 0};
    return ::poll(&watch, 1, 0) > 0 && (watch.revents & kHungUp) != 0;
}
