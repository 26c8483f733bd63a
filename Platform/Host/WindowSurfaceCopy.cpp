// A finished frame copied into a window's own pixels (see WindowSurfaceCopy.h).
#include "Platform/Host/WindowSurfaceCopy.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace
{
// The shift of a byte-wide, byte-aligned channel mask; -1 for any other.
int ByteShift(uint32_t mask)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (mask == 0xFFu << shift)
            return shift;
    return -1;
}

// Four pixels at a time: the copy is a large share of the present, and the
// build's optimisation level does not make vector code of a plain loop.
using Pixels = uint32_t __attribute__((vector_size(16)));

template <typename Word>
Word Convert(Word p, const SurfacePixelLayout& layout)
{
    // OpenGL's bytes read as a little-endian word: red lowest.
    const Word red = p & 0xFFu, green = (p >> 8) & 0xFFu, blue = (p >> 16) & 0xFFu;
    return (red << layout.redShift) | (green << layout.greenShift) | (blue << layout.blueShift) | layout.opaque;
}
}  // namespace

bool SurfaceLayoutOf(const SDL_PixelFormat& format, SurfacePixelLayout& layout)
{
    if (format.BytesPerPixel != 4)
        return false;
    const int red = ByteShift(format.Rmask), green = ByteShift(format.Gmask), blue = ByteShift(format.Bmask);
    if (red < 0 || green < 0 || blue < 0 || red == green || green == blue || red == blue)
        return false;
    layout.redShift = red;
    layout.greenShift = green;
    layout.blueShift = blue;
    layout.opaque = format.Amask;
    return true;
}

void CopyFrameIntoSurfaceRows(const uint8_t* rgba, int width, int height, uint8_t* rows, int pitch,
                              const SurfacePixelLayout& layout)
{
    static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN, "the words are read as little-endian");
    const size_t rowBytes = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* from = rgba + size_t(height - 1 - y) * rowBytes;
        uint8_t* to = rows + size_t(y) * size_t(pitch);
        int x = 0;
        for (; x + 4 <= width; x += 4)
        {
            Pixels p;
            std::memcpy(&p, from + size_t(x) * 4, sizeof p);
            p = Convert(p, layout);
            std::memcpy(to + size_t(x) * 4, &p, sizeof p);
        }
        for (; x < width; ++x)
        {
            uint32_t p;
            std::memcpy(&p, from + size_t(x) * 4, sizeof p);
            p = Convert(p, layout);
            std::memcpy(to + size_t(x) * 4, &p, sizeof p);
        }
    }
}
