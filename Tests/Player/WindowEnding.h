// Ending a desktop window from outside the program, as another client of
// its X display does: asking it to close as a window manager's close
// button does (the WM_DELETE_WINDOW message), destroying it (as a script's
// "windowclose" or a window manager that does not ask), or cutting the
// program's connection to the display (as xkill does). Each opens a
// connection of its own to the display (null: $DISPLAY) and waits until
// the display has done it.
#pragma once

#include <string>

struct SDL_Window;

enum class WindowEnding
{
    kAskToClose,
    kDestroy,
    kKillConnection,
};

// The X window of an SDL window (0 when it is not on X11).
unsigned long X11WindowOf(SDL_Window* window);
// The top-level window of that name on the display (0 when none).
unsigned long FindX11Window(const char* display, const std::string& name);
// False with a reason when the display or the window cannot be reached.
bool EndX11Window(const char* display, unsigned long window, WindowEnding ending, std::string& error);
