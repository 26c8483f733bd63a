// The picture widths the conversion tests take: every width up to four
// whole groups of the picture converter's 16 pixels (each remainder of a
// group, at every count of whole ones), and a movie's 426.
#pragma once

#include <vector>

inline std::vector<int> PictureWidthsOfEveryGroupRemainder()
{
    std::vector<int> widths;
    for (int width = 1; width <= 64; ++width)
        widths.push_back(width);
    widths.push_back(426);
    return widths;
}
