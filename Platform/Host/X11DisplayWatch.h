// Watching the X display under the desktop window: Xlib ends the process
// when one of its calls finds the connection broken, without a word of the
// program's own; the watch puts a function of the program's in its place,
// and tells whether the connection's socket has hung up, so that a display
// gone between two calls is seen before the next call spins on it. A
// display that goes while the driver presents a frame leaves the driver
// spinning on the dead connection for half a minute: a thread of the watch
// sees the socket hang up and, when the program has not ended within a
// second, calls the same function.
// Kept apart from the window host: Xlib's headers define macros (Status,
// Bool, None) that no other source should see.
#pragma once

struct SDL_Window;

// Starts watching the display of the window's connection when SDL opened
// it on X11 (false otherwise: nothing is watched). lost is called when an
// Xlib call finds the connection broken, or from the watch's thread; it
// must not return.
bool WatchX11Display(SDL_Window* window, void (*lost)());
// Puts Xlib's own handling back and ends the watch's thread.
void StopWatchingX11Display();
// Whether the watched connection's socket has hung up (false when none is
// watched).
bool X11DisplayHungUp();
