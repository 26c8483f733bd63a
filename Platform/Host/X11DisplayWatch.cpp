// Watching the X display under the desktop window (see X11DisplayWatch.h).
#include "Platform/Host/X11DisplayWatch.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace
{
int gSocket = -1;
void (*gLost)() = nullptr;
XIOErrorHandler gPrevious = nullptr;
bool gInstalled = false;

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
    return true;
}

void StopWatchingX11Display()
{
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
    pollfd watch = {gSocket, POLLIN | POLLRDHUP, 0};
    return ::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0;
}
