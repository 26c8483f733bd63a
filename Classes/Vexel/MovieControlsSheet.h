// The full-screen movie controls' labels: the data builder draws them into
// the bundle's picture "MovieControls.png" (white on black, the white a
// label's coverage, at two pixels a point), and the movie player lays them
// over its bars and buttons. One row of cells, in the order of Label.
#pragma once

namespace moviecontrols
{
constexpr const char* kSheetName = "MovieControls";
constexpr int kCellHeight = 32;

enum Label
{
    kDone,
    kPlay,
    kPause,
    kDigit0,  // to kDigit0 + 9
    kColon = kDigit0 + 10,
    kMinus,
    kLabelCount
};

struct Cell
{
    int x, width;
};

// Where each label lies in the row.
constexpr Cell CellOf(int label)
{
    if (label == kDone)
        return {0, 96};
    if (label == kPlay || label == kPause)
        return {96 + (label - kPlay) * 40, 40};
    if (label >= kDigit0 && label < kColon)
        return {176 + (label - kDigit0) * 20, 20};
    return {376 + (label - kColon) * 12, 12};
}
constexpr int kSheetWidth = CellOf(kMinus).x + CellOf(kMinus).width;
}  // namespace moviecontrols
