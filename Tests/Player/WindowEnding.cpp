// Ending a desktop window from outside the program (see WindowEnding.h).
#include "Tests/Player/WindowEnding.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
// Another client's requests on a window that may be gone fail; the
// failure is the news, not a reason to end this process.
int gFailures = 0;
int CountFailure(Display*, XErrorEvent*)
{
    ++gFailures;
    return 0;
}
}

unsigned long X11WindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

namespace
{
// The window of that name at or under the window (a window manager puts
// the program's window in a frame of its own).
::Window FindNamed(Display* display, ::Window window, const std::string& name, int depth)
{
    char* title = nullptr;
    if (XFetchName(display, window, &title) != 0 && title != nullptr)
    {
        const bool same = name == title;
        XFree(title);
        if (same)
            return window;
    }
    ::Window root = 0, parent = 0, found = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (depth == 0 || XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = FindNamed(display, children[i], name, depth - 1);
    if (children != nullptr)
        XFree(children);
    return found;
}
}

unsigned long FindX11Window(const char* displayName, const std::string& name)
{
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr)
        return 0;
    XErrorHandler previous = XSetErrorHandler(&CountFailure);
    const ::Window found = FindNamed(display, DefaultRootWindow(display), name, 3);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
}

bool EndX11Window(const char* displayName, unsigned long window, WindowEnding ending, std::string& error)
{
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr)
    {
        error = "the display cannot be opened";
        return false;
    }
    XErrorHandler previous = XSetErrorHandler(&CountFailure);
    gFailures = 0;
    switch (ending)
    {
        case WindowEnding::kAskToClose:
        {
            XEvent message = {};
            message.xclient.type = ClientMessage;
            message.xclient.window = window;
            message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            message.xclient.format = 32;
            message.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
            message.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, window, False, NoEventMask, &message);
            break;
        }
        case WindowEnding::kDestroy: XDestroyWindow(display, window); break;
        case WindowEnding::kKillConnection: XKillClient(display, window); break;
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    if (gFailures != 0)
    {
        error = "the display refused the request (no such window?)";
        return false;
    }
    return true;
}
