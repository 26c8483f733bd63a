// The bundle's pictures of the web-page view's controls, painted as the
// game's buttons are, at the size the view draws them on the default
// screen (a bar a tenth of 640 pixels high): back, forward, reload and
// "Close". The shell draws them over its bar of the game's navy.
#pragma once

#include <string>

// Writes control n's picture (0 back, 1 forward, 2 reload, 3 "Close") as
// a PNG file; an error, or "".
std::string WriteWebViewControlFile(const std::string& path, int control);
