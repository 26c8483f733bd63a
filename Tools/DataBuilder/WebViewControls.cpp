// The web-page view's control pictures (see WebViewControls.h).
#include "Tools/DataBuilder/WebViewControls.h"

#include <vector>

#include "Runtime/Misc/CaptureScreenshot.h"
#include "Tools/DataBuilder/GameTexturePainters.h"

std::string WriteWebViewControlFile(const std::string& path, int control)
{
    struct Look
    {
        const char* label;
        unsigned colour;
    };
    // The game's blue for moving through pages, teal for reloading (its
    // refresh button's), red for "Close" (its close boxes').
    static const Look looks[4] = {{"BACK", 0x3A8EE6}, {"FORWARD", 0x3A8EE6}, {"RELOAD", 0x23A6A0}, {"Close", 0xE0453A}};
    if (control < 0 || control > 3)
        return path + ": no such control";
    const int width = 96, height = 52;
    const Art::Canvas picture = GamePainters::Button(width, height, looks[control].label, Art::Hex(looks[control].colour));
    const std::vector<uint8_t> rgba = Art::FlipRows(picture.Bytes(), width, height);
    return WriteRGBAImageAsPNGFile(path, rgba.data(), width, height) ? "" : path + ": cannot write the file";
}
