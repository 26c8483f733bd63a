// The pixels a desktop window shows (see WindowPixels.h).
#include "Tests/Player/WindowPixels.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// The channel of a pixel value under its mask, as 8 bits.
uint8_t Channel(unsigned long value, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const unsigned long top = mask >> shift;
    return uint8_t(((value & mask) >> shift) * 255 / top);
}
}

namespace
{
bool ReadPixels(Display* display, ::Window window, WindowPixels& pixels)
{
    XSync(display, False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    XImage* image =
        XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    pixels.width = attributes.width;
    pixels.height = attributes.height;
    pixels.rgb.resize(size_t(pixels.width) * size_t(pixels.height) * 3);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const unsigned long value = XGetPixel(image, x, y);
            uint8_t* out = &pixels.rgb[(size_t(y) * size_t(pixels.width) + size_t(x)) * 3];
            out[0] = Channel(value, image->red_mask);
            out[1] = Channel(value, image->green_mask);
            out[2] = Channel(value, image->blue_mask);
        }
    XDestroyImage(image);
    return true;
}
}

bool ReadWindowPixels(SDL_Window* window, WindowPixels& pixels)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    return ReadPixels(info.info.x11.display, info.info.x11.window, pixels);
}

bool ReadX11WindowPixels(unsigned long window, WindowPixels& pixels)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    const bool read = ReadPixels(display, window, pixels);
    XCloseDisplay(display);
    return read;
}
