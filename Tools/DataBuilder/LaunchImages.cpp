// The bundle's launch images (see LaunchImages.h).
#include "Tools/DataBuilder/LaunchImages.h"

#include <cstdint>
#include <vector>

#include "Runtime/Misc/CaptureScreenshot.h"
#include "Tools/DataBuilder/Canvas.h"
#include "Tools/DataBuilder/GameTexturePainters.h"

// Paints a gradient over a whole 1136 x 640 canvas, stamps the logo in its middle and encodes the
// result as a PNG.
std::string WriteLaunchImageFile(const std::string& path)
{
    // The default window's size.
    const int width = 1136, height = 640;
    Art::Canvas picture(width, height);
    picture.Fill(Art::RoundBox(width, height, 0, 0, float(width), float(height), 0),
                 Art::Vertical(Art::Hex(0x1B2F57), Art::Hex(0x0C1630), 0, float(height)));
    const int logoWidth = 768, logoHeight = 240;
    // The margins are (1136 - 768) / 2 = 184 columns and (640 - 240) / 2 = 200 rows on either
    // side.
    GamePainters::Stamp(picture, GamePainters::Logo(logoWidth, logoHeight, false), (width - logoWidth) / 2,
                        (height - logoHeight) / 2);
    // The writer gets a bare pointer, so the flipped bytes are held in a named buffer until it
    // returns.
    const std::vector<uint8_t> rgba = Art::FlipRows(picture.Bytes(), width, height);
    return WriteRGBAImageAsPNGFile(path, rgba.data(), width, height) ? "" : path + ": cannot write the file";
}
