// Where the game is drawn in a desktop window. The game lays its screens
// out in units of a 960 x 640 screen and scales them to the screen's width
// and height apart, a rule made for the landscape shapes of phones and
// tablets: from 4:3 to 16:9. A window of such a shape is the game's screen
// as it is; a wider or a taller one shows the game at the nearest of those
// shapes, centred, the rest of the window black, so that nothing is ever
// stretched past the shapes the game was made for.
#pragma once

struct GameArea
{
    int x = 0, y = 0;  // from the window's top left
    int width = 0, height = 0;
    bool operator==(const GameArea& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// The shapes the game takes as they are: width over height.
constexpr double kNarrowestGameShape = 4.0 / 3.0;
constexpr double kWidestGameShape = 16.0 / 9.0;

// The game's area in a window of that size (the same units in and out); a
// window without area has none.
GameArea GameAreaInWindow(int width, int height);
