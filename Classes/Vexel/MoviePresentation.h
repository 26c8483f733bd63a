// A movie view controller presented over the root view controller: one at
// a time. While presented, its view lies over the window (its touches go
// to it) and the application controller draws it in place of the game's
// frame; dismissed, it leaves the window at once and its view disappears
// on the next turn of the main run loop, when it is told so. The
// presentation keeps the controller until then. The game's main view goes
// out of sight when the controller is presented and is back in sight once
// its view has disappeared: the main-view listeners hear of both.
#pragma once

#include <memory>

class MoviePlayerViewController;
struct VexelDisplaySurfaceGLES;

void PresentMoviePlayerViewController(std::shared_ptr<MoviePlayerViewController> controller);
void DismissMoviePlayerViewController();
// The application goes: the presented controller leaves the window and is
// let go, its view never told it disappeared (there is no run loop left).
void ForgetPresentedMovie();
// The presented controller (null: none, also while one is being dismissed).
MoviePlayerViewController* PresentedMoviePlayerViewController();
// One frame of the presented movie on the display; false when none is.
bool DrawPresentedMovie(VexelDisplaySurfaceGLES& surface);
// The screen took the other shape (landscape or portrait): the presented
// controller hears of the rotation.
void RotatePresentedMovie(int fromOrientation, int toOrientation);
