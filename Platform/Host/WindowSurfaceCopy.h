// A finished frame copied into a window's own pixels: the frame as OpenGL
// reads it back (red, green, blue, alpha bytes, rows from the bottom) into
// the rows of a window surface (rows from the top, 32-bit pixels whose
// channels are bytes at the surface's shifts). When the rasteriser runs on
// the processor the frame already lies in memory, and this copy with the
// window system's shared-memory upload costs a fraction of the GL copy
// into the window and the window surface's swap.
#pragma once

#include <cstdint>

struct SDL_PixelFormat;

// Where a surface's 32-bit pixel keeps each channel, and the bits set in
// every pixel (an alpha channel kept opaque).
struct SurfacePixelLayout
{
    int redShift = 16, greenShift = 8, blueShift = 0;
    uint32_t opaque = 0;
};

// False when the format's pixels are not 32 bits with byte-wide, byte-aligned
// colour channels.
bool SurfaceLayoutOf(const SDL_PixelFormat& format, SurfacePixelLayout& layout);

// Copies width x height pixels of rgba (rows from the bottom, tightly
// packed) into rows (rows from the top, pitch bytes apart).
void CopyFrameIntoSurfaceRows(const uint8_t* rgba, int width, int height, uint8_t* rows, int pitch,
                              const SurfacePixelLayout& layout);
