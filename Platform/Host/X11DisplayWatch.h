// Watching the X display under the desktop window: Xlib ends the process
// when one of its calls finds the connection broken, without a word of the
// program's own; the watch puts a function of the program's in its place,
// and tells whether the connection's socket has hung up, so that a display
// gone between two calls is seen before the next call spins on it. A
// display that goes while the driver presents a frame leaves the driver
// spinning on the dead connection for half a minute: a thread of the watch
// sees the socket hang up and, when the program has not ended within a
// second, calls the same function.
//
// The window itself can also go while the display stays: another client
// may destroy it (a window manager that destroys rather than asks, a
// script's "windowclose"). Xlib's own handling of the request that then
// fails on it ends the process with exit() while the program's threads
// run, which aborts it. The watch takes every failed request in Xlib's
// place: one that names the window after it went (or that shows it gone)
// marks the window destroyed, which the host closes on as on the close
// button; any other is logged as an error and the run goes on.
// Kept apart from the window host: Xlib's headers define macros (Status,
// Bool, None) that no other source should see.
#pragma once

struct SDL_Window;
struct SDL_SysWMmsg;

// Takes the failures of X requests in Xlib's place from now on. Called
// before SDL opens its connections: SDL keeps the handling it found and
// puts it back before it closes them, and the failures that closing reads
// (what SDL sent to a window already gone) must still come here.
void TakeX11RequestFailures();
// After SDL closed its connections: puts Xlib's own handling back and
// forgets the window.
void ReleaseX11RequestFailures();
// Starts watching the display of the window's connection when SDL opened
// it on X11 (false otherwise: nothing is watched). lost is called when an
// Xlib call finds the connection broken, or from the watch's thread; it
// must not return.
bool WatchX11Display(SDL_Window* window, void (*lost)());
// Ends the watch's thread and puts Xlib's own handling of a broken
// connection back.
void StopWatchingX11Display();
// Whether the watched connection's socket has hung up (false when none is
// watched).
bool X11DisplayHungUp();
// Takes the window system's event that SDL passes on (the message of an
// SDL_SYSWMEVENT): the watched window's destruction is noted.
void NoteX11WindowEvent(const SDL_SysWMmsg* message);
// Whether the watched window was destroyed under the program.
bool X11WindowDestroyed();
