// Where the game is drawn in a desktop window (see GameArea.h).
#include "Platform/Host/GameArea.h"

#include <algorithm>
#include <cmath>

// Fits the largest centred rectangle of an allowed shape into the window by shortening whichever
// side is too long.
GameArea GameAreaInWindow(int width, int height)
{
    GameArea area;
    if (width <= 0 || height <= 0)
        return area;
    area.width = width;
    area.height = height;
    const double shape = double(width) / double(height);
    // A 2560 x 1080 window keeps its height and gets width 1920, so x is 320 and y 0.
    if (shape > kWidestGameShape)
        area.width = std::min(width, std::max(1, int(std::lround(double(height) * kWidestGameShape))));
    else if (shape < kNarrowestGameShape)
        area.height = std::min(height, std::max(1, int(std::lround(double(width) / kNarrowestGameShape))));
    area.x = (width - area.width) / 2;
    area.y = (height - area.height) / 2;
    return area;
}
