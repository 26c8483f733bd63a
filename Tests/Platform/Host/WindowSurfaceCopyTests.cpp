// A finished frame copied into a window surface's own pixels: rows turned
// from bottom-up to top-down, each channel at the surface's place, alpha
// kept opaque where the surface has one, the row padding left alone.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

#include "Platform/Host/WindowSurfaceCopy.h"

namespace
{
// A frame whose pixels all differ, channel from channel too.
std::vector<uint8_t> Frame(int width, int height)
{
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = uint8_t(10 + x * 7 + y);
            p[1] = uint8_t(100 + x + y * 13);
            p[2] = uint8_t(200 + x * 3 + y * 5);
            p[3] = uint8_t(x * 40);  // the frame's own alpha is not shown
        }
    return rgba;
}
}  // namespace

TEST(WindowSurfaceCopyTest, EachSurfaceFormatGetsTheFrameUprightWithItsChannelsInPlace)
{
    const Uint32 formats[] = {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_ARGB8888,
                              SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_BGRA8888};
    // Widths that are and are not a whole number of four-pixel groups.
    for (const int width : {1, 8, 9, 11})
        for (const Uint32 formatName : formats)
        {
            SCOPED_TRACE(testing::Message() << SDL_GetPixelFormatName(formatName) << ", " << width << " wide");
            SDL_PixelFormat* format = SDL_AllocFormat(formatName);
            ASSERT_NE(nullptr, format);
            SurfacePixelLayout layout;
            ASSERT_TRUE(SurfaceLayoutOf(*format, layout));
            const int height = 3, pitch = width * 4 + 12;
            const std::vector<uint8_t> rgba = Frame(width, height);
            std::vector<uint8_t> rows(size_t(pitch) * height, 0xCD);
            CopyFrameIntoSurfaceRows(rgba.data(), width, height, rows.data(), pitch, layout);
            int wrong = 0, padding = 0;
            for (int y = 0; y < height; ++y)
            {
                for (int x = 0; x < width; ++x)
                {
                    Uint32 pixel = 0;
                    std::memcpy(&pixel, &rows[size_t(y) * size_t(pitch) + size_t(x) * 4], 4);
                    Uint8 r = 0, g = 0, b = 0, a = 0;
                    SDL_GetRGBA(pixel, format, &r, &g, &b, &a);
                    const uint8_t* expected = &rgba[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
                    wrong += r != expected[0] || g != expected[1] || b != expected[2] || a != 255 ? 1 : 0;
                }
                for (int i = width * 4; i < pitch; ++i)
                    padding += rows[size_t(y) * size_t(pitch) + size_t(i)] != 0xCD ? 1 : 0;
            }
            EXPECT_EQ(0, wrong);
            EXPECT_EQ(0, padding);
            SDL_FreeFormat(format);
        }
}

TEST(WindowSurfaceCopyTest, FormatsWithoutByteChannelsAreNotCopiedInto)
{
    for (const Uint32 formatName : {SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_ARGB2101010,
                                    SDL_PIXELFORMAT_RGB332})
    {
        SCOPED_TRACE(SDL_GetPixelFormatName(formatName));
        SDL_PixelFormat* format = SDL_AllocFormat(formatName);
        ASSERT_NE(nullptr, format);
        SurfacePixelLayout layout;
        EXPECT_FALSE(SurfaceLayoutOf(*format, layout));
        SDL_FreeFormat(format);
    }
}
