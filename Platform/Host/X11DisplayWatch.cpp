// Watching the X display under the desktop window (see X11DisplayWatch.h).
#include "Platform/Host/X11DisplayWatch.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
int gSocket = -1;
// The window's id stays known until the failures are released: SDL's
// closing reads the failures of what it sent the window last.
::Window gWindow = 0;
std::atomic<bool> gWindowDestroyed{false};
void (*gLost)() = nullptr;
XIOErrorHandler gPrevious = nullptr;
XErrorHandler gPreviousErrorHandler = nullptr;
bool gInstalled = false;
bool gTakingFailures = false;
std::atomic<bool> gStopWatch{false};

// A process that ends through exit() while the watch runs (a library's own
// exit) must not abort on a thread left joinable.
struct WatchThread
{
    std::thread thread;
    ~WatchThread()
    {
        gStopWatch.store(true);
        if (thread.joinable())
            thread.join();
    }
} gWatch;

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

void NoteWindowGone()
{
    if (!gWindowDestroyed.exchange(true))
        printf_console("The window was destroyed by another program: the game closes\n");
}

int OnConnectionBroken(Display*)
{
    if (gLost != nullptr)
        gLost();
    // Xlib ends the process when the handler returns.
    return 0;
}

// Xlib calls this for every request that failed, on the thread that made
// the call that read the failure, with its connection locked: no request
// may be made here.
int OnRequestFailed(Display* display, XErrorEvent* error)
{
    // A request naming the window fails as a bad window or drawable only
    // once the window is gone. What the window's pictures and surfaces
    // still send after that fails the same way and is no news.
    const bool windowGone = error->resourceid == gWindow && gWindow != 0 &&
                            (error->error_code == BadWindow || error->error_code == BadDrawable);
    if (windowGone)
    {
        NoteWindowGone();
        return 0;
    }
    if (gWindowDestroyed.load())
        return 0;
    char text[128] = {};
    XGetErrorText(display, error->error_code, text, int(sizeof text));
    ErrorString("A request to the X display failed: " + std::string(text) + " (request " +
                std::to_string(int(error->request_code)) + "." + std::to_string(int(error->minor_code)) +
                ", resource " + std::to_string(error->resourceid) + ")");
    return 0;
}
}

void TakeX11RequestFailures()
{
    if (gTakingFailures)
        return;
    gPreviousErrorHandler = XSetErrorHandler(&OnRequestFailed);
    gTakingFailures = true;
}

void ReleaseX11RequestFailures()
{
    if (gTakingFailures)
        XSetErrorHandler(gPreviousErrorHandler);
    gTakingFailures = false;
    gPreviousErrorHandler = nullptr;
    gWindow = 0;
    gWindowDestroyed.store(false);
}

bool WatchX11Display(SDL_Window* window, void (*lost)())
{
    StopWatchingX11Display();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr)
        return false;
    gWindow = info.info.x11.window;
    gWindowDestroyed.store(false);
    gSocket = ConnectionNumber(info.info.x11.display);
    gLost = lost;
    gPrevious = XSetIOErrorHandler(&OnConnectionBroken);
    gInstalled = true;
    gStopWatch.store(false);
    gWatch.thread = std::thread(&Watch, gSocket, lost);
    return true;
}

void StopWatchingX11Display()
{
    gStopWatch.store(true);
    if (gWatch.thread.joinable())
        gWatch.thread.join();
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

void NoteX11WindowEvent(const SDL_SysWMmsg* message)
{
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11 || gWindow == 0)
        return;
    const XEvent& event = message->msg.x11.event;
    if (event.type == DestroyNotify && event.xdestroywindow.window == gWindow)
        NoteWindowGone();
}

bool X11WindowDestroyed() { return gWindowDestroyed.load(); }
