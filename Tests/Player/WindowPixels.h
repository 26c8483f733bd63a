// The pixels a desktop window shows, read back from its X display (the
// virtual display of the window tests): what a person sees of the window,
// bars and all, not the frame the engine drew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Window;

struct WindowPixels
{
    int width = 0, height = 0;
    // Red, green, blue per pixel, rows from the top.
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

// False when the window is not on an X display or cannot be read.
bool ReadWindowPixels(SDL_Window* window, WindowPixels& pixels);
// The same of an X window read through a connection of its own to the
// display ($DISPLAY), as another program takes a screenshot: usable from
// any thread, while the program that shows the window is busy.
bool ReadX11WindowPixels(unsigned long window, WindowPixels& pixels);
