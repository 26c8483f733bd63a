// PNG and JPEG files for the image tests, written with libpng and libjpeg
// directly in every form the decoders must take: colour types, bit depths,
// palettes with transparency, gamma, interlacing, baseline and progressive
// JPEG, grey and colour.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace imagefiles
{
struct PngOptions
{
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    double gamma = 0.0;                 // a gAMA chunk when not 0
    std::vector<png_color> palette;     // for palette images
    std::vector<png_byte> transparency;  // a tRNS chunk for palette images
};

inline void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline void NoFlush(png_structp) {}

// rows: the file's rows top first, each already in the file's sample layout
// (big-endian for 16-bit samples, packed for depths below 8).
inline std::vector<uint8_t> WritePng(int width, int height, const std::vector<std::vector<uint8_t>>& rows,
                                     const PngOptions& options)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, width, height, options.bitDepth, options.colorType,
                 options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!options.palette.empty())
        png_set_PLTE(png, info, options.palette.data(), static_cast<int>(options.palette.size()));
    if (!options.transparency.empty())
        png_set_tRNS(png, info, options.transparency.data(), static_cast<int>(options.transparency.size()), nullptr);
    if (options.gamma != 0.0)
        png_set_gAMA(png, info, options.gamma);
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (const auto& row : rows)
        pointers.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An RGBA PNG of the pixels (top row first, 4 bytes each).
inline std::vector<uint8_t> WriteRgbaPng(int width, int height, const std::vector<uint8_t>& rgba)
{
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < height; ++y)
        rows.emplace_back(rgba.begin() + y * width * 4, rgba.begin() + (y + 1) * width * 4);
    return WritePng(width, height, rows, PngOptions());
}

// Decodes a PNG to 8-bit RGBA rows, top first (for checking encoders).
inline bool ReadPngRgba(const std::vector<uint8_t>& bytes, int& width, int& height, int& colorType,
                        std::vector<uint8_t>& rgba)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return false;
    colorType = (image.format & PNG_FORMAT_FLAG_ALPHA) ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    image.format = PNG_FORMAT_RGBA;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

struct JpegError
{
    jpeg_error_mgr manager;
    jmp_buf jump;
};

inline void JumpOnError(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// A JPEG of 1 (grey), 3 (RGB) or 4 (CMYK, which the texture decoder
// refuses) components, top row first.
inline std::vector<uint8_t> WriteJpeg(int width, int height, int components, const std::vector<uint8_t>& samples,
                                      bool progressive, int quality = 95)
{
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JumpOnError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump))
    {
        jpeg_destroy_compress(&info);
        free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + info.next_scanline * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

inline std::vector<uint8_t> WriteCmykJpeg(int width, int height)
{
    return WriteJpeg(width, height, 4, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 100), false);
}

// A gradient test picture: pixel (x, y) top first, RGBA.
inline std::vector<uint8_t> Gradient(int width, int height)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            rgba.push_back(static_cast<uint8_t>(x * 255 / std::max(width - 1, 1)));
            rgba.push_back(static_cast<uint8_t>(y * 255 / std::max(height - 1, 1)));
            rgba.push_back(static_cast<uint8_t>((x + y) * 7));
            rgba.push_back(static_cast<uint8_t>(255 - x * 3));
        }
    return rgba;
}
} // namespace imagefiles
