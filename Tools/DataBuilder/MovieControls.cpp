// The movie controls' labels (see MovieControls.h).
#include "Tools/DataBuilder/MovieControls.h"

#include <cstdint>
#include <vector>

#include "Classes/Vexel/MovieControlsSheet.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Tools/DataBuilder/Canvas.h"

// Paints text labels and two signs in white on one black strip and writes it as a PNG, taking the
// column of each label from CellOf so that the picture follows the shared layout.
std::string WriteMovieControlsFile(const std::string& path)
{
    using namespace moviecontrols;
    const int width = kSheetWidth, height = kCellHeight;
    Art::Canvas sheet(width, height, Art::Hex(0x000000));
    const Art::Color white = Art::Hex(0xFFFFFF);
    auto text = [&](int label, const char* utf8, float size) {
        const Cell cell = CellOf(label);
        Art::TextStyle style;
        style.pixelSize = size;
        sheet.Fill(Art::Text(width, height, utf8, float(cell.x), 0, float(cell.width), float(height), style), white);
    };
    text(kDone, "Done", 24);
    for (int digit = 0; digit < 10; ++digit)
    {
        // A one-character string with its closing zero. Adding the digit to kDigit0 needs the ten
        // digit labels to be numbered in a row.
        const char glyph[2] = {char('0' + digit), 0};
        text(kDigit0 + digit, glyph, 24);
    }
    text(kColon, ":", 24);
    text(kMinus, "-", 24);
    // Play: a triangle pointing right; pause: two bars.
    const Cell play = CellOf(kPlay);
    // The sign is 20 wide and 20 high, its tip at row 16, halfway between rows 6 and 26.
    sheet.Fill(Art::Polygon(width, height,
                            {{float(play.x) + 12, 6}, {float(play.x) + 32, 16}, {float(play.x) + 12, 26}}),
               white);
    const Cell pause = CellOf(kPause);
    // Bars 6 wide, starting at 11 and 23, leave a gap of 6 and span the same rows as the triangle.
    for (float left : {float(pause.x) + 11, float(pause.x) + 23})
        sheet.Fill(Art::RoundBox(width, height, left, 6, 6, 20, 1), white);
    const std::vector<uint8_t> rgba = Art::FlipRows(sheet.Bytes(), width, height);
    return WriteRGBAImageAsPNGFile(path, rgba.data(), width, height) ? "" : path + ": cannot write the file";
}
